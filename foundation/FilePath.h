#pragma once
// Taking paths and file names apart and making names that are safe on disk.
// Paths are Windows-1252 texts. Both "\" and "/" count as separators when a
// path is taken apart (texts typed by users and paths of older installations
// carry "\"); new separators are always the native "/".
#include <cstdint>

#include "platform/CString.h"

/// The separator appended by AddBackslash and used to build paths.
inline constexpr char kPathSeparator = '/';

/// The part after the last separator ("\", "/", else the last ':'); the whole
/// text when there is none or it is the last character.
CString GetFileNamePart(const CString& path);
/// The part up to and including the last separator; the whole text when there
/// is none or it is the last character.
CString GetFolderPart(const CString& path);
/// \p path with the native separator appended, unless it is empty or already
/// ends with "\" or "/".
CString AddBackslash(const CString& path);
void AddBackslashInPlace(CString& path);
/// The text after the last '.'; "" when the name holds no '.'.
CString GetExtension(const CString& name);
/// True for a file named *.pdf (any case).
bool IsPdfDokument(const CString& path);
/// The name with its extension replaced by "tvlx" (only the extension of the
/// file-name part; a '.' in a folder name is left alone).
CString ChangeExtToTvlx(const CString& name);
/// A file name not yet used in \p folder (compared ignoring case): the name
/// itself, else the base with 2, 3, ... before the extension. A name without
/// extension gets "tmp". Returns the last candidate tried when all are taken.
CString MakeUniqueName(const CString& folder, const CString& name);
/// \p path with its file-name part made unique in its folder.
CString MakeUniquePath(const CString& path);
/// The text reduced to letters a-z/A-Z, digits, '_', '-' and blanks, with
/// German umlauts, ß, é and è folded to one plain letter first.
CString MakeSafeName(const CString& text);
/// The text with umlauts spelled out ("Ae", "ss", ...) and every character
/// that is not allowed in file names (and the blank) replaced by "_".
CString MakeAsciiText(const CString& text);
/// A file name (without extension) made of a title as the user reads it:
/// its lines joined by blanks, every character a file name cannot hold on
/// the systems the file may go to (/ \ : * ? " < > | and control
/// characters) a "-", blanks run together, blanks and dots trimmed at both
/// ends, at most 100 characters. "" for a title without anything left.
CString MakeFileNameOfTitle(const CString& title);

/// True when every character is a digit (also for the empty text).
bool IsAllDigits(const CString& text);
/// The number at the end of a text ("Beleg 17" gives 17); 0 when none.
int GetTrailingNumber(const CString& text);
/// A byte count as megabytes with at most two decimals and "MB".
CString FormatMegabytes(uint64_t bytes);
