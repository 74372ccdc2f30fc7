/*
 * Reads the decimal integer at the start of a text: leading blanks, an optional sign, then digits
 * up to the first other character, so "12abc" gives 12 and "abc" gives 0. The 32-bit reader
 * narrows the result of the 64-bit one, and both clamp to the end of their range on overflow.
 */
#include "foundation/LeadingInt.h"

#include <limits>

int32_t ReadLeadingInt(std::string_view text, bool* overflow)
{
    bool beyond = false;
    const int64_t value = ReadLeadingInt64(text, &beyond);
    const bool outside =
        beyond || value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min();
    if (overflow)
        *overflow = outside;
    if (outside)
        return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int64_t ReadLeadingInt64(std::string_view text, bool* overflow)
{
    if (overflow)
        *overflow = false;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Counted towards the negative end, which holds one more than the positive.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool beyond = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tested before the step, since signed overflow is undefined: after 922337203685477580 the
        // digit 8 still fits, 9 does not.
        if (beyond || value < (kMin + digit) / 10) {
            beyond = true;
            continue;
        }
        value = value * 10 - digit;
    }
    // Without a minus, 9223372036854775808 is one past the positive end.
    if (!negative && !beyond && value == kMin)
        beyond = true;
    if (beyond) {
        if (overflow)
            *overflow = true;
        return negative ? kMin : std::numeric_limits<int64_t>::max();
    }
    return negative ? value : -value;
}
