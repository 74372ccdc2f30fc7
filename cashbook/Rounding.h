#pragma once
// Money arithmetic in whole hundredths. Shares of an amount (VAT, net, a
// change in percent) are computed exactly on 64-bit integers and rounded
// half away from zero, as a tax office computes them: 1,50 at 19 % on top
// is 0,285 and gives 0,29. Doubles miss such halves now and then.
#include <cstdint>
#include <limits>
#include <optional>

/// \p num / \p den rounded half away from zero; \p den must not be 0. A
/// result beyond the 32-bit range is held at its end.
inline int32_t DivideRounded(int64_t num, int64_t den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    int64_t q = num / den;
    const int64_t r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        q += num < 0 ? -1 : 1;
    if (q > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (q < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

/// \p betrag × \p satz (hundredths of a percent), rounded to the hundredth:
/// the VAT on top of a net amount.
inline int32_t ApplyRate(int32_t betrag, int32_t satz)
{
    return DivideRounded(static_cast<int64_t>(betrag) * satz, 10000);
}

/// The change from \p previous to \p current in hundredths of a percent,
/// rounded half away from zero; 100,00 % for a rise from 0, 0 when both
/// are 0. A rise always reads positive, also from a negative figure.
inline int32_t ChangePercent(int32_t current, int32_t previous)
{
    if (previous == 0)
        return current != 0 ? 10000 : 0;
    const int64_t diff = static_cast<int64_t>(current) - previous;
    int32_t h = DivideRounded(diff * 10000, previous);
    if (diff > 0 && h < 0)
        h = -h;
    return h;
}

/// ChangePercent as a report shows it: none against a previous figure of 0,
/// a change against nothing says nothing.
inline std::optional<int32_t> PercentAgainst(int32_t current, int32_t previous)
{
    if (previous == 0)
        return std::nullopt;
    return ChangePercent(current, previous);
}
