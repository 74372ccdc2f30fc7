#pragma once
// Reading a statement file into lines and guessing its layout (field
// separator, header lines, column count) from a sample, for the CSV import
// definition.
#include <cstddef>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// The bytes of a line that are read; the rest of a longer line is dropped.
/// No record holds more than 60000 bytes, and a character of UTF-8 takes up
/// to four: a line cut here still fills every field that can be stored.
constexpr size_t kMaxCsvLineBytes = 256 * 1024;

/// The file's lines as program text (Windows-1252), CRs removed, empty
/// lines kept, each cut to kMaxCsvLineBytes. A byte-order mark decides the
/// encoding; \p zeichensatz 1 reads UTF-8 whatever the mark says. False,
/// \p lines empty, when the file cannot be opened.
bool ReadTextLines(CStringArray& lines, const char* path, int zeichensatz);

/// Occurrences of \p text in \p line, overlapping ones included.
int CountSeparators(const char* line, const char* text);
/// The largest field count of any line, split at the separator's first
/// character outside double quotes (tab for an empty separator); 0 without
/// lines.
int CountCsvColumns(const CStringArray& lines, const char* separator);
/// Guesses the separator (tab, ";" or quoted ","), the header lines (the
/// line that decided counts as the heading) and the column count from the
/// first 15 lines. False when no separator could be chosen.
bool GuessCsvLayout(const CStringArray& lines, CString& separator, int& kopfzeilen, int& spaltenzahl);
