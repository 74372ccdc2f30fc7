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
/// encoding; \p zeichensatz 1 reads UTF-8 whatever the mark says. Without
/// a mark, \p zeichensatz 0 reads a UTF-8 text file (IsUtf8TextFile) as
/// UTF-8, any other as Windows-1252. False, \p lines empty, when the file
/// cannot be opened.
bool ReadTextLines(CStringArray& lines, const char* path, int zeichensatz);

/// True when the file is UTF-8 text: it begins with UTF-8's byte-order
/// mark, or all its bytes are well-formed UTF-8 and some of them stand for
/// characters outside ASCII. False for a file of plain ASCII, for one in a
/// single-byte code page (whose letters are no UTF-8) and for a file that
/// cannot be read.
bool IsUtf8TextFile(const char* path);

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
