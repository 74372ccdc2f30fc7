/*
 * Looks up the install folders of older versions in the registry, opens settings stores on the ini
 * files below them and, once, takes over their recent files or last data file. Each lookup goes
 * through a cache that the whole process shares, and an ini path built from it is fixed in a store
 * when that store is constructed. TakeOverOldInstallation asks the folders from newest to oldest,
 * creates the store for the first one found, and finally sets the marker that makes later calls
 * return at once.
 */
#include "store/OldInstallations.h"

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "foundation/TokenList.h"
#include "store/DataFile.h"

namespace {

enum { kVersionCount = 10 };

CString& InstallPathCache(int version)
{
    // Indexed directly by version number, so a version 10 would need a larger kVersionCount.
    static CString paths[kVersionCount];
    return paths[version];
}

/// The install folder of \p version (0: the first version, whose product
/// key has no number).
CString OldInstallPath(int version)
{
    CString& cached = InstallPathCache(version);
    if (!cached.IsEmpty())
        return cached;
    CString product = "Tarvelio";
    // Versions 0 and 1 use the bare name, version 9 appends 9; the key then contains the result
    // twice.
    if (version > 1)
        product.AppendFormat("%d", version);
    const CString key = "HKEY_CURRENT_USER/Software/Pelmarot/" + product + "/" + product;
    cached = ReadRegistryString(key, "Path");
    // Stays empty when nothing was found, because callers take an empty path as not installed.
    if (!cached.IsEmpty())
        cached = AddBackslash(cached);
    return cached;
}

CString OldIniPath(int version, const char* name)
{
    const CString folder = OldInstallPath(version);
    if (folder.IsEmpty())
        return CString();   // a store over no file reads only defaults
    return folder + "daten" + kPathSeparator + name;
}

/// An ini path no file can have: the store then reads only defaults and
/// never writes into the data folder of this version.
CString IniOrNothing(const CString& path)
{
    return path.IsEmpty() ? CString("/nonexistent/old-installation/data.ini") : path;
}

}  // namespace

CString GetOldInstallPath1() { return OldInstallPath(1); }
CString GetOldInstallPath4() { return OldInstallPath(4); }
CString GetOldInstallPath5() { return OldInstallPath(5); }
CString GetOldInstallPath6() { return OldInstallPath(6); }
CString GetOldInstallPath7() { return OldInstallPath(7); }
CString GetOldInstallPath8() { return OldInstallPath(8); }
CString GetOldInstallPath9() { return OldInstallPath(9); }

void ForgetOldInstallPaths()
{
    for (int v = 0; v < kVersionCount; ++v)
        InstallPathCache(v).Empty();
}

CStammdaten4::CStammdaten4() : CUniStammdaten(IniOrNothing(OldIniPath(4, "data.ini"))) {}
CStammdaten5::CStammdaten5() : CUniStammdaten(IniOrNothing(OldIniPath(5, "data.ini"))) {}
CStammdaten6::CStammdaten6() : CUniStammdaten(IniOrNothing(OldIniPath(6, "data.ini"))) {}
CStammdaten7::CStammdaten7() : CUniStammdaten(IniOrNothing(OldIniPath(7, "data.ini"))) {}
// The base constructor has already chosen the ini file of version 7, so the path is replaced here.
CStammdaten8::CStammdaten8() { m_iniPath = IniOrNothing(OldIniPath(8, "data.ini")); }
CStammdaten9::CStammdaten9() { m_iniPath = IniOrNothing(OldIniPath(9, "data.ini")); }
CGlobalStammdaten1::CGlobalStammdaten1() : CUniStammdaten(IniOrNothing(OldIniPath(1, "global.ini"))) {}

void ReadOldRecentFiles(CUniStammdaten& store, CMyStringArray& list)
{
    list.RemoveAll();
    for (int i = 1; i <= 5; ++i) {
        CString key;
        key.Format("LastFile%d", i);
        const CString path = store.ReadLocal(key, "");
        if (!path.IsEmpty() && FindStringNoCase(list, path) < 0)
            list.Add(path);
    }
}

CString TakeOverOldInstallation(CStammdaten& settings, CMyStringArray& recent, const CString& openPath)
{
    if (settings.ReadGlobalInt("Uebernahme9", 0) != 0)
        return CString();
    CString converted;
    // Fixed before the list is filled, so that the check near the end can tell taken-over entries
    // from the caller's own.
    const bool search = openPath.IsEmpty() && recent.GetSize() == 0;
    if (search) {
        // Only the newest installation found is read: if version 9 is there with an empty list,
        // version 8 is not tried.
        if (!GetOldInstallPath9().IsEmpty()) {
            CStammdaten9 old;
            ReadOldRecentFiles(old, recent);
        } else if (!GetOldInstallPath8().IsEmpty()) {
            CStammdaten8 old;
            ReadOldRecentFiles(old, recent);
        } else if (!GetOldInstallPath7().IsEmpty()) {
            CStammdaten7 old;
            ReadOldRecentFiles(old, recent);
        } else if (!GetOldInstallPath6().IsEmpty()) {
            CStammdaten6 old;
            ReadOldRecentFiles(old, recent);
        } else if (!GetOldInstallPath5().IsEmpty()) {
            CStammdaten5 old;
            ReadOldRecentFiles(old, recent);
        } else if (!GetOldInstallPath4().IsEmpty()) {
            CStammdaten4 old;
            ReadOldRecentFiles(old, recent);
        } else if (!GetOldInstallPath1().IsEmpty()) {
            CGlobalStammdaten1 old;
            const CString lastFile = old.ReadGlobal("lastfile", "");
            const CString oldFile = CTokenList(lastFile, ",").GetAt(0);
            if (!oldFile.IsEmpty() && ShowHtmlMessageId(401, MB_OKCANCEL | MB_ICONINFORMATION) == IDOK) {
                // The old installation's file stays as it is: a copy is
                // converted, unless one of that name is there already.
                CString source = GetDataFile(GetFileNamePart(oldFile));
                // When the name is taken or the copy fails, the original path itself goes to the
                // conversion.
                if (FileExists(source) || !CopyFileOver(oldFile, source))
                    source = oldFile;
                if (ConvertOldDataFile(source, false))
                    converted = source;
            }
        }
    }
    // A taken-over list is the program's own from now on.
    if (search && recent.GetSize() > 0)
        settings.SetLastFiles(recent);
    // Set even when nothing was found, the user declined or the conversion failed, so the offer is
    // not repeated.
    settings.WriteGlobalInt("Uebernahme9", 1);
    return converted;
}
