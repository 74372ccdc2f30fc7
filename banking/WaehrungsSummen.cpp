/*
 * Keeps one running total for the book's currency and a map of totals by currency code, which the
 * formatter then prints in the order of the list it is given. The book's code is taken once at
 * construction, so an object belongs to the file open at that moment.
 */
#include "banking/WaehrungsSummen.h"

#include <algorithm>
#include <limits>

#include "banking/CsvImportDef.h"
#include "foundation/Money.h"

namespace {

/// The code of the book's currency.
CString BuchCode() { return WaehrungsCode(GetWaehrung()); }

// Clamps before narrowing: a sum of 3000000000 becomes 2147483647 instead of wrapping to a
// negative amount.
int32_t Held(int64_t sum)
{
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool IstBuchWaehrung(const CString& waehrung)
{
    const CString code = WaehrungsCode(waehrung);
    return code.IsEmpty() || code == BuchCode();
}

CWaehrungsSummen::CWaehrungsSummen() : m_buchCode(BuchCode()) {}

void CWaehrungsSummen::Add(int32_t betrag, const CString& waehrung)
{
    // Compares the raw text, so "EUR" followed by "eur" costs a second lookup but still reaches
    // the same total.
    if (waehrung != m_zuletzt) {
        m_zuletzt = waehrung;
        m_zuletztCode = WaehrungsCode(waehrung);
        m_zuletztBuch = m_zuletztCode.IsEmpty() || m_zuletztCode == m_buchCode;
    }
    if (m_zuletztBuch)
        m_buch += betrag;
    else
        m_fremde[m_zuletztCode] += betrag;
}

std::vector<CString> CWaehrungsSummen::GetWaehrungen() const
{
    std::vector<CString> codes{m_buchCode};
    // Add never puts the book's code into the map, so it cannot appear twice here.
    for (const auto& [code, sum] : m_fremde)
        codes.push_back(code);
    return codes;
}

int32_t CWaehrungsSummen::GetSumme(const CString& code) const
{
    if (code == m_buchCode)
        return Held(m_buch);
    const auto it = m_fremde.find(code);
    return it == m_fremde.end() ? 0 : Held(it->second);
}

CString FormatWaehrungsSummen(const CWaehrungsSummen& summen, const std::vector<CString>& waehrungen,
                              bool nurGenannte)
{
    CString text;
    for (size_t i = 0; i < waehrungen.size(); ++i) {
        // The break depends on the position, not on text written, so a currency left out still
        // occupies its line: 5, 0 and 3 give three lines, the middle one empty.
        if (i > 0)
            text += "\n";
        const CString& code = waehrungen[i];
        const int32_t sum = summen.GetSumme(code);
        if (code == summen.GetBuchCode())
            text += FormatBetrag(sum, GetWaehrung());
        else if (sum != 0 || !nurGenannte)
            text += FormatBetrag(sum, code);
    }
    return text;
}
