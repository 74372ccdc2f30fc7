#pragma once
// Translation of the German interface texts into the chosen interface
// language, and the process-wide language and date-format settings. Every
// text that reaches the screen passes through here.
#include <functional>
#include <span>

#include "foundation/SafeFormat.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

/// Interface languages 0..6: de, nl, com (English), fr, es, it, pl.
constexpr int kSprachCount = 7;

/// The interface language, 0 (German) at start.
int GetSprachIndex();
void SetSprachIndex(int index);
/// The user's date format 0..5 ("%02d.%02d.%04d" ... "%04d-%02d-%02d").
int GetDatumFormat();
void SetDatumFormat(int format);

/// Loads string resource \p id in the interface language. False when there
/// is no such resource; \p text is then unchanged.
bool LoadStringTranslated(CString& text, UINT id);
/// The translated resource \p id; "" for id 0 or a missing resource.
CString LoadStringId(UINT id);
/// The German \p text in the interface language; itself when untranslated.
CString TranslateText(const char* text);
/// Translates \p text, then replaces every \p find by \p replace. True.
bool TranslateReplace(CString& text, const char* find, const char* replace);

/// Core of FormatStringId: formats the translated resource \p id with
/// \p args into \p out. A translation whose conversions differ from the
/// German text's is not used; a resource that does not fit the arguments
/// is given unformatted. A missing resource leaves \p out unchanged and
/// gives false.
bool FormatStringIdArgs(CString& out, UINT id, std::span<const FormatArg> args);

/// printf-style formatting of the translated string resource \p id:
///   FormatStringId(text, IDS_DATEI_FEHLT, (const char*)path, count);
/// CString arguments may be passed directly. When the resource does not
/// exist \p out is left unchanged. Safe to call from several threads.
template <typename... Args>
void FormatStringId(CString& out, UINT id, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    FormatStringIdArgs(out, id, std::span<const FormatArg>(list, sizeof...(Args)));
}

/// \p text quoted in a message: its first \p length characters, without
/// the mark-up brackets '<' and '>'.
CString QuoteForMessage(const CString& text, int length);

/// As FormatStringId, but a missing resource gives an empty text.
template <typename... Args>
void FormatStringResource(CString& out, UINT id, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    if (!FormatStringIdArgs(out, id, std::span<const FormatArg>(list, sizeof...(Args))))
        out.Empty();
}

/// Code of language \p index ("de", "nl", "com", "fr", "es", "it", "pl");
/// -1 means the current language. "de" above 6 or for a negative current
/// language.
CString GetLanguageCode(int index = -1);
/// The language named in a file name between its last '_' and last '.'
/// ("lang_x_com.ini" gives 2); -1 when none.
int GetLanguageIndexOfFile(const char* name);

/// Reads "Language" and "DateFormat" from the application profile (the
/// user's locale when unset, then stored), sets the interface language
/// and date format and loads \p languageFile for a language other than
/// German. True when the language or the date format changed.
bool ApplyLanguageSettings(const char* languageFile);

/// What the language dialog does after OK: sets the chosen language (when
/// it lies in 0..6) and date format, stores both in the profile and runs
/// ApplyLanguageSettings. True.
bool ApplyChosenLanguage(const char* languageFile, int language, int dateFormat);

/// What translation needs of the application shell. The defaults suit
/// tests and tools: the program folder is the current directory at first
/// use, file errors go to stderr, the profile lives in memory.
struct LanguageServices {
    std::function<CString(const char* name)> settingsFile;   ///< program folder + name
    std::function<void(const char* path)> showFileError;
    std::function<int(const char* key, int fallback)> getProfileInt;
    std::function<void(const char* key, int value)> writeProfileInt;
};
/// Replaces the services; members left empty keep their defaults.
void SetLanguageServices(const LanguageServices& services);
const LanguageServices& GetLanguageServices();
