#pragma once
// Sums of amounts kept apart by currency: dollars added to euros make no
// figure. An amount without a currency, or in the book's (the open file's,
// GetWaehrung), counts in the book's currency; currencies compare as their
// codes do (WaehrungsCode: "EUR", "eur", "Euro" and the euro sign alike).
// Sums are taken in 64 bits and shown held to the range of an amount.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/CString.h"

/// True when \p waehrung is the book's currency or none ("").
bool IstBuchWaehrung(const CString& waehrung);

class CWaehrungsSummen
{
public:
    CWaehrungsSummen();

    /// Adds \p betrag in \p waehrung ("" for the book's currency).
    void Add(int32_t betrag, const CString& waehrung);
    /// The book's currency first (also without an amount), then every other
    /// currency an amount was added in, by code.
    std::vector<CString> GetWaehrungen() const;
    /// The sum in currency \p code (one of GetWaehrungen).
    int32_t GetSumme(const CString& code) const;
    /// The code of the book's currency (the first of GetWaehrungen).
    const CString& GetBuchCode() const { return m_buchCode; }

private:
    CString m_buchCode;                    ///< the book's currency when the sums began
    std::map<CString, int64_t> m_fremde;   ///< code -> sum, without the book's
    int64_t m_buch = 0;
    // A list adds row after row in the same currency text: its code is
    // looked up once for the run.
    CString m_zuletzt;              ///< "": the book's, as the code of "" is
    CString m_zuletztCode;
    bool m_zuletztBuch = true;
};

/// The cell of a totals bar: one line per currency of \p waehrungen (as
/// GetWaehrungen gives them), each sum of \p summen with its currency
/// (FormatBetrag: grouped, "<red>" when negative), the book's currency as
/// the file names it; the lines joined by "\n". With \p nurGenannte a
/// currency other than the book's whose sum is 0 leaves its line empty.
CString FormatWaehrungsSummen(const CWaehrungsSummen& summen, const std::vector<CString>& waehrungen,
                              bool nurGenannte = false);
