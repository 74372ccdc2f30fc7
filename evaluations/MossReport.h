#pragma once
// The EU sales report: the income of the period taxed at other EU
// countries' rates, per country of consumption and rate, with the VAT due,
// and the lines of the MOSS file ("#v1.0", the column titles, one line per
// country and rate) that the report page saves.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"
#include "store/EuLand.h"

class CReportModel;
struct CReportParameter;

class CMossReport {
public:
    /// The index under which bookings without a country are summed.
    static constexpr int32_t kOhneLand = 28;

    /// One rate of one country as shown.
    struct Zeile {
        int32_t m_land = 0;   // country index, kOhneLand for none
        int32_t m_satz = 0;
        int32_t m_netto = 0;
        int32_t m_ust = 0;    // net × rate, rounded to the hundredth
    };

    /// Reads the bookings of the period into the country sums.
    void Compute(const CReportParameter& p);
    /// Compute, then the rows into \p model and the lines of the MOSS file.
    void Build(const CReportParameter& p, CReportModel& model);

    std::unique_ptr<EuSummeArray> m_summen;
    std::vector<Zeile> m_zeilen;  // in report order
    int32_t m_netto = 0;          // grand totals
    int32_t m_ust = 0;
    CStringArray m_mossLines;     // the lines of the file, without line ends
    CString m_printTitle;
};

/// "<name>-moss-<period>.csv": the name proposed for the MOSS file of the
/// data file \p dataFile and the period caption \p caption.
CString GetMossFileName(const CString& dataFile, const CString& caption);
