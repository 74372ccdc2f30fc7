#pragma once
// The VAT report: net income and expenses per VAT rate with the VAT
// collected and the input VAT, split into ordinary bookings, bookings on
// tax-free EU accounts (EU deliveries and intra-community acquisitions) and
// income taxed at other EU countries' rates; it ends with the VAT to pay
// or to be refunded.
#include <cstdint>
#include <memory>

#include "foundation/MyArrays.h"
#include "platform/CString.h"
#include "store/EuLand.h"

class CReportModel;
struct CReportParameter;

class CUstReport {
public:
    /// Reads the bookings of the period into the tables.
    void Compute(const CReportParameter& p);
    /// Compute, then the rows into \p model.
    void Build(const CReportParameter& p, CReportModel& model);

    // VAT rate -> sum; expenses held positive.
    CDWordMap m_einNetto, m_einUst;        // ordinary income
    CDWordMap m_ausNetto, m_ausUst;        // ordinary expenses
    CDWordMap m_euEinNetto, m_euEinUst;    // income on tax-free EU accounts
    CDWordMap m_euAusNetto, m_euAusUst;    // expenses on tax-free EU accounts
    std::unique_ptr<EuSummeArray> m_euLaender;  // income at other EU countries' rates

    // The sum row and the balance as shown.
    int32_t m_summeEinnahmen = 0;  // net
    int32_t m_summeAusgaben = 0;   // net
    int32_t m_summeUst = 0;
    int32_t m_summeVst = 0;
    int32_t m_zahllast = 0;        // USt. - VSt.: > 0 to pay, < 0 refunded
    int32_t m_euLaenderNetto = 0;  // the other-EU-countries row
    int32_t m_euLaenderUst = 0;
    CString m_printTitle;
};
