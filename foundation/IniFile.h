#pragma once
// The program's ini files (data.ini, settings.ini, local.ini, the settings of
// older installations): Windows-1252 text with CR LF, "[section]" lines and
// "key=value" lines. Reading and writing follow the Windows profile rules the
// program relies on:
// - section and key names are compared ignoring case (first match wins);
// - a value is trimmed, and a value wrapped in matching quotes loses them;
// - a missing file, section or key gives the default;
// - a write creates the file and the section, a null value deletes the key,
//   a null key deletes the whole section.
// Every write replaces the file through a temporary file and a rename, so a
// crash leaves the old or the new file, never half of one; the temporary
// file a killed writer left beside it goes at the next program's first
// write of the file. Nothing is cached.
#include <functional>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// The value of \p key in \p section of \p file, or \p def (trimmed at its
/// end). Values of \p bufferSize characters or more are cut to
/// bufferSize - 1 characters.
CString ReadIniString(const char* section, const char* key, const char* def, const char* file,
                      int bufferSize = 60000);

/// The leading decimal number of the value; \p def when the key is missing,
/// 0 when its value does not begin with a number.
int ReadIniInt(const char* section, const char* key, int def, const char* file);

/// Writes \p value (null deletes the key; a null key deletes the section).
/// False when the file cannot be written (for example its folder is missing)
/// or a name or value holds a line break, which would break the file apart.
bool WriteIniString(const char* section, const char* key, const char* value, const char* file);

/// The section names of the file in file order.
CStringArray ReadIniSections(const char* file);
/// The key names of \p section in file order.
CStringArray ReadIniKeys(const char* section, const char* file);

/// An ini file's text while EditIniFile holds its lock: read and changed as
/// ReadIniString and WriteIniString read and change the file.
class CIniEdit {
public:
    virtual CString Read(const char* section, const char* key, const char* def) const = 0;
    /// Null \p value deletes the key. False, nothing changed, for what
    /// WriteIniString refuses.
    virtual bool Write(const char* section, const char* key, const char* value) = 0;

protected:
    ~CIniEdit() = default;
};

/// Reads \p file, lets \p edit read and change its text and writes it back
/// whole, in one step under the lock of WriteIniString: no write of another
/// program or thread comes between what \p edit read and what it wrote.
/// Nothing is written when \p edit returns false or changed nothing. False
/// when the file cannot be read or written, or \p edit returned false.
/// \p edit must write no ini file itself.
bool EditIniFile(const char* file, const std::function<bool(CIniEdit&)>& edit);
