/*
 * Turns German source texts into the texts to show and holds the process-wide language and date
 * format. A resource is loaded in German first and then looked up in the language table; with
 * index 0 or no loaded table the German text is shown. Formatted texts also pass a check of their
 * conversions before a translation is used. Settings path, file errors and profile access go
 * through replaceable services. These are replaced without a lock, so they have to be installed
 * before other threads use them.
 */
#include "foundation/Translate.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/SprachTabelle.h"
#include "platform/Resources.h"

namespace {

// Relaxed access is enough for both settings: each stands alone and announces no other data.
std::atomic<int> g_sprachIndex{0};
std::atomic<int> g_datumFormat{0};

// The position is the language index, so the order must match the numbering used by the table and
// the profile.
const char* const kCodes[kSprachCount] = {"de", "nl", "com", "fr", "es", "it", "pl"};

// The in-memory profile used until the shell installs the real one.
struct MemoryProfile {
    std::mutex lock;
    std::map<std::string, int> values;
};

MemoryProfile& GetMemoryProfile()
{
    static MemoryProfile p;
    return p;
}

CString DefaultSettingsFile(const char* name)
{
    // The program folder is the current directory at the first call.
    static const CString folder = [] {
        // With an error_code a failure gives an empty path instead of an exception.
        std::error_code ec;
        return AddBackslash(FromFsPath(std::filesystem::current_path(ec)));
    }();
    return folder + (name ? name : "");
}

LanguageServices DefaultServices()
{
    LanguageServices s;
    s.settingsFile = DefaultSettingsFile;
    s.showFileError = [](const char* path) {
        std::fprintf(stderr, "Tarvelio: cannot open %s\n", path ? path : "");
    };
    s.getProfileInt = [](const char* key, int fallback) {
        MemoryProfile& p = GetMemoryProfile();
        std::lock_guard guard(p.lock);
        // find instead of operator[] keeps a mere read from creating the key with value 0, which
        // would hide the fallback next time.
        const auto it = p.values.find(key ? key : "");
        return it == p.values.end() ? fallback : it->second;
    };
    s.writeProfileInt = [](const char* key, int value) {
        MemoryProfile& p = GetMemoryProfile();
        std::lock_guard guard(p.lock);
        p.values[key ? key : ""] = value;
    };
    return s;
}

LanguageServices& Services()
{
    // Built on first use, so code running during static initialisation already finds the defaults.
    static LanguageServices s = DefaultServices();
    return s;
}

// The resource's German text and the text to show, for the current language.
bool LoadBoth(UINT id, CString& german, CString& shown)
{
    if (!LoadResourceString(id, german))
        return false;
    shown = german;
    const int lang = GetSprachIndex();
    const CSprachTabelle& table = GetSprachTabelle();
    if (lang != 0 && table.IsLoaded())
        shown = table.Translate(german, lang);
    return true;
}

} // namespace

int GetSprachIndex() { return g_sprachIndex.load(std::memory_order_relaxed); }
void SetSprachIndex(int index) { g_sprachIndex.store(index, std::memory_order_relaxed); }
int GetDatumFormat() { return g_datumFormat.load(std::memory_order_relaxed); }
void SetDatumFormat(int format) { g_datumFormat.store(format, std::memory_order_relaxed); }

bool LoadStringTranslated(CString& text, UINT id)
{
    // The locals keep text unchanged when the resource is missing.
    CString german, shown;
    if (!LoadBoth(id, german, shown))
        return false;
    text = shown;
    return true;
}

CString LoadStringId(UINT id)
{
    CString text;
    if (id != 0)
        LoadStringTranslated(text, id);
    return text;
}

CString TranslateText(const char* text)
{
    const int lang = GetSprachIndex();
    const CSprachTabelle& table = GetSprachTabelle();
    if (lang != 0 && table.IsLoaded())
        return table.Translate(text, lang);
    return CString(text);
}

bool TranslateReplace(CString& text, const char* find, const char* replace)
{
    // Translation comes first, so the table is asked for the text with its placeholder, and the
    // inserted value is not translated.
    text = TranslateText(text);
    if (find && *find)
        text.Replace(find, replace ? replace : "");
    return true;
}

bool FormatStringIdArgs(CString& out, UINT id, std::span<const FormatArg> args)
{
    // Local texts instead of one shared buffer: two calls at once, or a
    // call whose arguments point into \p out, cannot spoil each other.
    CString german, shown;
    if (!LoadBoth(id, german, shown))
        return false;
    // With "%s: %d" in German and "%d: %s" in the translation, the arguments would meet the wrong
    // conversions. Falling back here makes both texts equal, which also spares the second attempt
    // below.
    if (shown != german && !SameConversions(german, shown))
        shown = german;     // a translation must take the German arguments
    CString result;
    if (FormatChecked(result, shown, args) || (shown != german && FormatChecked(result, german, args)))
        out = result;
    else
        out = shown;        // does not fit the arguments: shown as it stands
    return true;
}

CString QuoteForMessage(const CString& text, int length)
{
    // The cut comes before the brackets go, so they count towards length: "<b>abc" with length 4
    // becomes "<b>a" and then "ba".
    CString t = text.Left(length);
    t.Remove('<');
    t.Remove('>');
    return t;
}

CString GetLanguageCode(int index)
{
    if (index < 0)
        index = GetSprachIndex();
    // A negative index was replaced by the current language above; this catches a current language
    // that is itself out of range.
    if (index < 0 || index >= kSprachCount)
        return CString("de");
    return CString(kCodes[index]);
}

int GetLanguageIndexOfFile(const char* name)
{
    const CString s(name);
    const int underscore = s.ReverseFind('_');
    const int dot = s.ReverseFind('.');
    // The code needs at least two characters, and a dot before the underscore fails the same test.
    // In "lang_x_com.ini" the positions 6 and 10 leave three characters, "com".
    if (underscore < 0 || dot < 0 || dot - underscore - 1 < 2)
        return -1;
    const CString code = s.Mid(underscore + 1, dot - underscore - 1);
    for (int i = 0; i < kSprachCount; ++i)
        if (code.CompareNoCase(kCodes[i]) == 0)
            return i;
    return -1;
}

void SetLanguageServices(const LanguageServices& services)
{
    LanguageServices& s = Services();
    // An empty member leaves the service in place, so all four stay callable without a check.
    if (services.settingsFile)
        s.settingsFile = services.settingsFile;
    if (services.showFileError)
        s.showFileError = services.showFileError;
    if (services.getProfileInt)
        s.getProfileInt = services.getProfileInt;
    if (services.writeProfileInt)
        s.writeProfileInt = services.writeProfileInt;
}

const LanguageServices& GetLanguageServices() { return Services(); }
