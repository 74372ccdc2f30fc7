#pragma once
// Reversible scramblers for passwords and similar values the program keeps.
// They hide a value from a casual look at a file; they are not encryption.
// Their output is a storage format: the alphabets must never change.
#include "platform/CString.h"

/// Scrambles \p text with the per-value \p offset (1 to 99; 0 draws one at
/// random, so two calls give different results). The result holds
/// 2 + 2 × length symbols of the first private alphabet.
CString ScrambleText(const CString& text, int offset = 0);

/// Reverses ScrambleText. Characters outside the alphabet pass unchanged.
CString UnscrambleText(const CString& scrambled);

/// Same result as UnscrambleText, through a lookup table (used for whole
/// files of records).
void UnscrambleTextFast(const CString& scrambled, CString& out);

/// Position-dependent substitution of letters and digits into the second
/// private alphabet; \p direction non-zero scrambles, 0 unscrambles. The
/// text is lower-cased first, so the round trip yields the lower-case text.
CString ScrambleOptionValue(const CString& text, int direction);
