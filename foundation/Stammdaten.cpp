/*
 * Reads and writes typed settings as text entries of an ini file. The typed methods of
 * CUniStammdaten convert numbers and dates and go through the Global or Local methods, which add
 * the section and end in ReadString and WriteString. These and GetIniPath are virtual, so a
 * derived class that overrides them redirects every accessor at once. CStammdaten puts key names,
 * defaults and a few rules for lists and folders on top.
 */
#include "foundation/Stammdaten.h"

#include <algorithm>

#include "foundation/ComputerName.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/LeadingInt.h"
#include "foundation/ProgramFolders.h"

namespace {

CString KeyWithNumber(const char* format, int n)
{
    CString key;
    key.FormatDynamic(format, n);
    return key;
}

CString IntText(int32_t value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

/// Splits at ',' keeping empty pieces ("10,,30" has three).
CStringArray SplitAtComma(const CString& text)
{
    CStringArray pieces;
    int start = 0;
    for (;;) {
        // For "10,,30" the commas found are at 2 and 3, which gives "10", "" and, with no comma
        // left, "30". An empty text gives one empty piece.
        const int comma = text.Find(',', start);
        pieces.Add(comma < 0 ? text.Mid(start) : text.Mid(start, comma - start));
        if (comma < 0)
            return pieces;
        start = comma + 1;
    }
}

}  // namespace

CUniStammdaten::CUniStammdaten(const char* iniPath) : m_iniPath(iniPath ? iniPath : "")
{
    m_localSection = MakeSafeName(GetComputerNameCached());
    // In this case local and global keys share a section, and the same key name means the same
    // entry for both.
    if (m_localSection.IsEmpty())
        m_localSection = "GLOBAL";
}

// The default path is worked out at the first call and kept in m_iniPath for the life of the
// object.
CString CUniStammdaten::GetIniPath()
{
    if (m_iniPath.IsEmpty())
        m_iniPath = GetDataFile("data.ini");
    return m_iniPath;
}

CString CUniStammdaten::ReadString(const char* section, const char* key, const char* def)
{
    return ReadIniString(section, key, def, GetIniPath());
}

bool CUniStammdaten::WriteString(const char* section, const char* key, const char* value)
{
    return WriteIniString(section, key, value, GetIniPath());
}

CString CUniStammdaten::ReadGlobal(const char* key, const char* def)
{
    return ReadString(m_globalSection, key, def);
}

bool CUniStammdaten::WriteGlobal(const char* key, const char* value)
{
    return WriteString(m_globalSection, key, value);
}

CString CUniStammdaten::ReadLocal(const char* key, const char* def)
{
    return ReadString(m_localSection, key, def);
}

bool CUniStammdaten::WriteLocal(const char* key, const char* value)
{
    return WriteString(m_localSection, key, value);
}

bool CUniStammdaten::DeleteGlobal(const char* key)
{
    // Null asks WriteString for removal, so an override of WriteString must accept a null value.
    return WriteString(m_globalSection, key, nullptr);
}

bool CUniStammdaten::DeleteLocal(const char* key)
{
    return WriteString(m_localSection, key, nullptr);
}

void CUniStammdaten::WriteGlobalInt(const char* key, int32_t value)
{
    WriteGlobal(key, IntText(value));
}

int32_t CUniStammdaten::ReadGlobalInt(const char* key, int32_t def)
{
    // Asking with "" as default makes a missing key and an empty value look alike; both give def.
    const CString text = ReadGlobal(key, "");
    return text.IsEmpty() ? def : ReadLeadingInt(text.view());
}

int32_t CUniStammdaten::ReadLocalInt(const char* key, int32_t def)
{
    const CString text = ReadLocal(key, "");
    return text.IsEmpty() ? def : ReadLeadingInt(text.view());
}

void CUniStammdaten::WriteLocalInt(const char* key, int32_t value)
{
    WriteLocal(key, IntText(value));
}

CDatum CUniStammdaten::ReadGlobalDatum(const char* key, const CDatum& def)
{
    const CString text = ReadGlobal(key, "");
    if (text.IsEmpty())
        return def;
    CDatum datum;
    // The default no longer applies once there is text: the caller gets the date as ParseDotted
    // left it.
    datum.ParseDotted(text);
    return datum;
}

void CUniStammdaten::WriteGlobalDatum(const char* key, const CDatum& datum)
{
    WriteGlobal(key, datum.FormatDotted());
}

CDatum CUniStammdaten::ReadLocalDatum(const char* key)
{
    const CString text = ReadLocal(key, "");
    CDatum datum;
    if (!text.IsEmpty())
        datum.ParseDotted(text);
    return datum;
}

void CUniStammdaten::WriteLocalDatum(const char* key, const CDatum& datum)
{
    WriteLocal(key, datum.FormatDotted());
}

// --- CStammdaten ----------------------------------------------------------

int CStammdaten::GetFontSize()
{
    // A stored 150 gives 110. Text without a number reads as 0 and so gives 80, not the default
    // 100.
    return std::clamp(ReadLocalInt("FontSize", 100), 80, 110);
}

// Defaults 100, 50, 80 with "120,60" stored give 120, 60, 80. An empty piece is not skipped: it
// reads as 0 and replaces the default.
void CStammdaten::GetListWidths(int list, CArray<int>& result, const CArray<int>& defaults)
{
    result.Copy(defaults);
    const CString stored = ReadLocal(KeyWithNumber("ListWidth%d", list), "");
    if (stored.IsEmpty())
        return;
    const CStringArray pieces = SplitAtComma(stored);
    for (int i = 0; i < pieces.GetSize(); ++i) {
        const int width = ReadLeadingInt(pieces[i].view());
        // The result starts as long as the defaults, so past their end each Add lands exactly at
        // index i.
        if (i < defaults.GetSize())
            result.SetAt(i, width);
        else
            result.Add(width);
    }
}

// Widths 120 and 60 are stored as "120,60". An empty array stores "", which GetListWidths takes as
// nothing stored, so the defaults return.
void CStammdaten::SetListWidths(int list, const CArray<int>& widths)
{
    CString text;
    for (int i = 0; i < widths.GetSize(); ++i)
        text.AppendFormat(i == 0 ? "%d" : ",%d", widths[i]);
    WriteLocal(KeyWithNumber("ListWidth%d", list), text);
}

int CStammdaten::GetListSortCol(int list)
{
    return ReadLocalInt(KeyWithNumber("ListSortcol%d", list), 0);
}

void CStammdaten::SetListSortCol(int list, int column)
{
    WriteLocalInt(KeyWithNumber("ListSortcol%d", list), column);
}

void CStammdaten::SetLastFiles(const CStringArray& paths)
{
    // All five keys are written each time, so a shorter list leaves no old paths behind: with two
    // paths, 3 to 5 become empty.
    for (int n = 1; n <= 5; ++n)
        WriteLocal(KeyWithNumber("LastFile%d", n), n - 1 < paths.GetSize() ? paths[n - 1] : CString());
}

// The first of several equal paths is kept. Since gaps close up, a position in the result need not
// match the number in the key.
CStringArray CStammdaten::GetLastFiles()
{
    CStringArray paths;
    for (int n = 1; n <= 5; ++n) {
        const CString path = ReadLocal(KeyWithNumber("LastFile%d", n), "");
        if (path.IsEmpty())
            continue;
        const bool known = std::any_of(paths.begin(), paths.end(),
                                       [&](const CString& p) { return p.CompareNoCase(path) == 0; });
        if (!known)
            paths.Add(path);
    }
    return paths;
}

CString CStammdaten::GetBackupFolder()
{
    const CString folder = ReadLocal("backup", "");
    // Checked at each call, so a folder that is gone for a while only switches to the fallback;
    // the stored setting stays.
    if (!folder.IsEmpty() && FolderExists(folder))
        return AddBackslash(folder);
    // The leading :: is needed: without it the name would mean this method, which would call
    // itself without end.
    return ::GetBackupFolder();
}

bool CStammdaten::GetAutoBackup()
{
    // Text without a number also reads as 0 and turns the backup off; a missing or empty entry
    // leaves it on.
    return ReadLocalInt("AutoBackup", 1) != 0;
}

// Comes back as stored, without a range check like the one in GetFontSize, so callers must cope
// with any number.
int CStammdaten::GetLastChild() { return ReadLocalInt("LastChild", 3); }

int CStammdaten::GetUebernahme9() { return ReadGlobalInt("Uebernahme9", 0); }

int CStammdaten::GetShowHelp() { return ReadLocalInt("ShowHelp", 1); }

CString CStammdaten::GetMailKonto() { return ReadLocal("MailKonto", ""); }

int CStammdaten::GetFullscreen() { return ReadGlobalInt("Fullscreen", 1); }

int CStammdaten::GetHomeColor() { return ReadGlobalInt("HomeColor", 1); }

int CStammdaten::GetMsgMailOk()
{
    return ReadLocalInt("MsgMailOk", 1);
}

CString CStammdaten::GetQuittungPath()
{
    // Returned as stored: unlike GetBackupFolder, this neither checks that the path exists nor
    // adds a separator.
    return ReadLocal("QuittungPath", "");
}

int CStammdaten::GetQuittungManuell()
{
    return ReadLocalInt("QuittungManuell", 0);
}

int CStammdaten::GetForgetMonth()
{
    // Negative numbers are passed on unchanged.
    return ReadGlobalInt("ForgetMonth", 0);
}

int CStammdaten::GetTrennzeichen()
{
    return ReadGlobalInt("Trennzeichen", 0);
}
