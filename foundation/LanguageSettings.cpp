/*
 * Brings the interface language, date format and toolkit texts in line with the stored profile.
 * ApplyLanguageSettings reads the profile, fills gaps from the user's locale and loads the
 * translation table; ApplyChosenLanguage first stores a choice, then runs the same path.
 */
#include "foundation/LocaleDefaults.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Translate.h"
#include "platform/App.h"

namespace {

/// The toolkit's own texts (file dialogs, buttons) follow the interface
/// language; German when its translation cannot be had.
void ApplyToolkitLanguage()
{
    // Indexed by language number, so a new language needs its code here at the same position; a
    // missing entry would be null.
    static const char* const kIsoCodes[kSprachCount] = {"de", "nl", "en", "fr", "es", "it", "pl"};
    const int language = GetSprachIndex();
    const char* code = language >= 0 && language < kSprachCount ? kIsoCodes[language] : "de";
    if (!SetToolkitLanguage(code))
        SetToolkitLanguage("de");
}

}  // namespace

bool ApplyLanguageSettings(const char* languageFile)
{
    const LanguageServices& services = GetLanguageServices();
    const int oldLanguage = GetSprachIndex();
    const int oldFormat = GetDatumFormat();

    int language = services.getProfileInt("Language", -1);
    if (language < 0) {
        CLocaleDefaults locale;
        locale.FromUserLocale();
        language = locale.m_language;
        services.writeProfileInt("Language", language);
    }
    CSprachTabelle& table = GetSprachTabelle();
    table.Clear();
    if (language >= 0 && language < kSprachCount)
        SetSprachIndex(language);
    // Only the running index falls back; the stored number stays, so the next call tries the file
    // again.
    if (language != 0 && !table.Load(languageFile))
        SetSprachIndex(0);      // no language file: the interface stays German

    int format = services.getProfileInt("DateFormat", -1);
    if (format < 0) {
        CLocaleDefaults locale;
        format = locale.FromUserLocale() ? locale.m_dateFormat : 0;
        services.writeProfileInt("DateFormat", format);
    }
    SetDatumFormat(format);
    // Comes last, because a failed load may have set the index back to 0.
    ApplyToolkitLanguage();
    return GetSprachIndex() != oldLanguage || GetDatumFormat() != oldFormat;
}

bool ApplyChosenLanguage(const char* languageFile, int language, int dateFormat)
{
    if (language >= 0 && language < kSprachCount)
        SetSprachIndex(language);
    SetDatumFormat(dateFormat);
    const LanguageServices& services = GetLanguageServices();
    // Writes the index in force, not the argument: an out-of-range choice stores the current
    // language again.
    services.writeProfileInt("Language", GetSprachIndex());
    services.writeProfileInt("DateFormat", GetDatumFormat());
    ApplyLanguageSettings(languageFile);
    return true;
}
