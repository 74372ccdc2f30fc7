/*
 * Gathers small lookups that turn stored settings into values ready for use: an export path, a
 * separator, a folder, colours. Two function-local statics hold state between calls, the
 * receipt-pad folder and the copied booking ids, and both are handed out by reference. The folder
 * stays cached until ResetQuittungFolder, so a changed setting shows only after that call.
 */
#include "foundation/Workstation.h"

#include "foundation/FileDialogs.h"

#include <algorithm>

#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/FileDialog.h"

namespace {

CString& QuittungCache()
{
    static CString folder;
    return folder;
}

}  // namespace

CString ChooseCsvSaveFile(const CString& proposedName, const CString& startFolder)
{
    CString csvFiles, allFiles;
    LoadStringTranslated(csvFiles, 152);
    LoadStringTranslated(allFiles, 29081);
    CString filter;
    // Label and pattern alternate between bars, and the double bar ends the list; both patterns of
    // the first entry share one field, split by a semicolon.
    filter.Format("%s|*.csv;*.txt|%s (*.*)|*.*||", csvFiles.GetString(), allFiles.GetString());
    const CString folder = startFolder.IsEmpty() ? GetDataFile("") : startFolder;
    CString name = proposedName, path;
    if (!ChooseSaveFile(filter, folder, "csv", name, path))
        return CString();
    return path;
}

CString GetCsvSeparator()
{
    return CStammdaten().GetTrennzeichen() == 1 ? ";" : "\t";
}

const CString& GetQuittungFolder()
{
    CString& cache = QuittungCache();
    if (!cache.IsEmpty())
        return cache;
    CStammdaten settings;
    if (settings.GetQuittungManuell() != 0)
        cache = settings.GetQuittungPath();
    // Also reached when the manual setting is on but its path is empty.
    if (cache.IsEmpty())
        cache = ReadRegistryString(GetUserRegistryPath("Zettora4"), "path");
    AddBackslashInPlace(cache);
    return cache;
}

void ResetQuittungFolder()
{
    // Empties the string that earlier callers of GetQuittungFolder still refer to; the next call
    // fills it again.
    QuittungCache().Empty();
}

CDWordArray& GetCopiedBuchungIds()
{
    static CDWordArray ids;
    return ids;
}

DWORD GetFirstCopiedBuchungId()
{
    const CDWordArray& ids = GetCopiedBuchungIds();
    return ids.IsEmpty() ? 0 : ids[0];
}

CString ShortenText(const CString& text)
{
    if (text.GetLength() <= 20)
        return text;
    return text.Left(23) + "...";
}

COLORREF GetMarkColor(int mark)
{
    static const COLORREF kColors[] = {RGB(255, 255, 255), RGB(255, 200, 200), RGB(255, 230, 180),
                                       RGB(220, 255, 200), RGB(190, 220, 255)};
    return mark >= 0 && mark < 5 ? kColors[mark] : 0;
}

DesignColorChoice GetDesignColorChoice(int storedValue)
{
    static const COLORREF kSchemes[] = {RGB(255, 255, 255), RGB(80, 100, 150), RGB(120, 50, 50),
                                        RGB(50, 120, 20),   RGB(220, 140, 70),  RGB(60, 60, 60),
                                        RGB(60, 40, 100)};
    DesignColorChoice choice;
    // Keeps the table index in range: a stored 9 becomes 6, and -2 becomes 0.
    choice.scheme = std::clamp(storedValue, 0, 6);
    choice.color = kSchemes[choice.scheme];
    choice.light = GetLuminance(choice.color) >= 240;
    choice.notBlack = choice.color != 0;
    choice.colorText = GetContrastTextColor(choice.color);
    // White (0) and dark grey (5) have no hue of their own, so a blue stands in as accent. The
    // accent's text colour is therefore worked out separately below.
    choice.accent = choice.scheme == 0 || choice.scheme == 5 ? RGB(70, 110, 160) : choice.color;
    choice.accentText = GetContrastTextColor(choice.accent);
    return choice;
}

DesignColorChoice LoadDesignColorChoice()
{
    return GetDesignColorChoice(ReadIniInt("design", "color", 5, GetSettingsFile("settings.ini")));
}
