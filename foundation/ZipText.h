#pragma once
// Texts that are kept either as a plain file or packed alone in a zip
// archive: a path ending in ".zip" (any case) means an archive with one
// entry named like the archive without ".zip" (rechnung.xml.zip holds
// rechnung.xml). Encrypted archives open with a password derived from the
// archive's name; it is never stored.
#include "platform/CString.h"

/// The text; every line ends with "\n" (carriage returns are dropped). ""
/// when the file or the entry cannot be read.
CString ReadTextOrZip(const CString& path);
/// Writes the text (plain files with CR LF line ends); an archive gets no
/// password. False, with a message, when an archive cannot be written.
bool WriteTextOrZip(const CString& path, const CString& text);
/// The password of an encrypted text archive: SHA-256 (hex) of the
/// scrambled name before its first '.'; "" when that name is empty.
CString DeriveZipPassword(const CString& path);
