#include "foundation/LeadingInt.h"

#include <limits>

namespace {

/// Moves \p i past leading blanks and a sign; true for a minus.
bool SkipBlanksAndSign(std::string_view text, size_t& i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return text[i++] == '-';
    return false;
}

}  // namespace

int32_t ReadLeadingInt(std::string_view text, bool* overflow)
{
    if (overflow)
        *overflow = false;
    size_t i = 0;
    const bool negative = SkipBlanksAndSign(text, i);

    // Accumulate in 64 bits and stop growing once past the 32-bit range, so a
    // text of any length cannot wrap around.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= kLimit)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
        if (overflow)
            *overflow = true;
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

int64_t ReadLeadingInt64(std::string_view text, bool* overflow)
{
    if (overflow)
        *overflow = false;
    size_t i = 0;
    const bool negative = SkipBlanksAndSign(text, i);
    // Counted towards the negative end, which holds one more than the positive.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool beyond = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (beyond || value < (kMin + digit) / 10) {
            beyond = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (!negative && !beyond && value == kMin)
        beyond = true;
    if (beyond) {
        if (overflow)
            *overflow = true;
        return negative ? kMin : std::numeric_limits<int64_t>::max();
    }
    return negative ? value : -value;
}
