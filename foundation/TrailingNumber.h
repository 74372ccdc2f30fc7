#pragma once
#include <cstdint>

/// The number at the end of a text: trailing non-digits are skipped, then up
/// to 10 digits or blanks taken from the back ("Beleg 17" gives 17,
/// "Rechnung 2023 (Kopie)" 2023, "12 34" 12); 0 when there is none.
int32_t GetTrailingNumber(const char* text);
