#pragma once
// The income, expense and complete reports: the bookings of the period
// grouped by ledger account in date order, with amount and, when the file
// keeps VAT, rate, VAT and net, each group with its sums and the report
// with its totals.
#include <cstdint>
#include <vector>

#include "cashbook/Buchung.h"
#include "foundation/MyArrays.h"
#include "platform/CString.h"

class CReportModel;
struct CReportParameter;

class CBuchungsReport {
public:
    /// The sums of one account group as shown.
    struct Gruppe {
        int32_t m_konto = 0;
        int32_t m_betrag = 0;
        int32_t m_ust = 0;
        int32_t m_netto = 0;
        int m_buchungen = 0;  // rows of bookings (counter entries included)
    };

    /// Reads the bookings of the period and builds report kind \p art (0
    /// income, 1 expenses, 2 complete) into \p model.
    void Build(int art, const CReportParameter& p, CReportModel& model);

    std::vector<Gruppe> m_gruppen;  // the shown groups, by account
    int32_t m_betrag = 0;           // totals over the shown groups
    int32_t m_ust = 0;
    int32_t m_netto = 0;
    CString m_printTitle;

private:
    void Collect(int art, const CReportParameter& p);
    void AddBuchungInfo(int art, const CBuchungInfo& info);
    void AddBuchungRow(const CBuchungInfo& b, bool ust, CReportModel& model) const;

    CMyDWordArray m_konten;
    CBuchungArray m_buchungen;
};
