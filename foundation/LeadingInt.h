#pragma once
// Reading the number at the front of a typed or imported text, the way the
// C library's atoi reads it, but without its undefined overflow.
#include <cstdint>
#include <string_view>

/// The leading decimal integer of \p text: blanks and tabs are skipped, an
/// optional "+" or "-" follows, then digits up to the first other character.
/// A text without such digits gives 0. A number beyond the 32-bit range
/// saturates at INT32_MIN or INT32_MAX and sets \p overflow (when given) to
/// true; otherwise \p overflow is set to false.
int32_t ReadLeadingInt(std::string_view text, bool* overflow = nullptr);
/// The same in 64 bits: beyond their range the value saturates and sets
/// \p overflow.
int64_t ReadLeadingInt64(std::string_view text, bool* overflow = nullptr);
