#pragma once
// The profit and loss report: net income per income account and net
// expenses per expense account, optionally the VAT collected and the input
// VAT, the operating result, and the private income and expenses with the
// overall result; each figure next to the same period one year earlier.
#include <cstdint>

#include "foundation/MyArrays.h"
#include "foundation/Zeitraum.h"
#include "platform/CString.h"

class CReportModel;
struct CReportParameter;

class CGuvReport {
public:
    enum { kAktuell = 0, kVorjahr = 1 };

    /// Reads the bookings of the period and of the previous-year period
    /// into the figures.
    void Compute(const CReportParameter& p);
    /// Compute, then the rows into \p model.
    void Build(const CReportParameter& p, CReportModel& model);

    // Figures per year (kAktuell, kVorjahr): account number -> net sum.
    // Expenses are held positive.
    CDWordMap m_einnahmen[2];
    CDWordMap m_ausgaben[2];
    CDWordMap m_privatEinnahmen[2];
    CDWordMap m_privatAusgaben[2];
    int32_t m_ustEinnahmen[2] = {0, 0};  // VAT collected (EU purchases' VAT included)
    int32_t m_vorsteuer[2] = {0, 0};     // input VAT, positive

    // The totals as the report shows them.
    int32_t m_summeEinnahmen[2] = {0, 0};
    int32_t m_summeAusgaben[2] = {0, 0};
    int32_t m_ergebnis[2] = {0, 0};
    int32_t m_summePrivatEinnahmen[2] = {0, 0};
    int32_t m_summePrivatAusgaben[2] = {0, 0};
    int32_t m_gesamtergebnis[2] = {0, 0};

    CZeitraum m_vorjahr;  // the previous-year period of the last build
    CString m_printTitle;

private:
    void AddSection(CReportModel& model, const CReportParameter& p, int index, UINT defaultHeading) const;
    void AddFigureRows(CReportModel& model, const CReportParameter& p, const CDWordMap& current,
                       const CDWordMap& previous, bool groups) const;
    void AddGuvRow(CReportModel& model, const CReportParameter& p, int32_t konto, const CString& label,
                   int32_t current, int32_t previous, bool group, bool bold) const;
    void AddSeparator(CReportModel& model, const CReportParameter& p) const;
};
