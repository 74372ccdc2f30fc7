/*
 * Checks how a date pattern, a region number, a POSIX locale name and the environment are turned
 * into language, date format, decimal sign, country, currency, VAT rates and time zone. The table
 * tests feed values straight into CLocaleDefaults. The last two tests go through process-wide
 * state, the environment variables and the language services, and put it back when they end.
 * ApplyLanguageSettings closes the chain: what the locale yields is applied and stored in the
 * profile.
 */
#include "foundation/LocaleDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "foundation/SprachTabelle.h"
#include "foundation/Translate.h"

TEST(LocaleDefaults, DateFormatOfPattern)
{
    struct Case { const char* pattern; int want; };
    // Day first gives 0, 1 or 2 for dot, hyphen or slash; month first gives 3 for a slash and 4
    // for a hyphen; year first gives 5 with either separator. A dot gives 0 even when the month
    // leads, as in M.d.yy.
    const Case cases[] = {
        {"M/d/yyyy", 3}, {"yyyy-MM-dd", 5}, {"dd.MM.yy", 0}, {"d-M-yyyy", 1},
        {"dd/MM/yyyy", 2}, {"MM-dd-yy", 4}, {"M.d.yy", 0}, {"Y/M/d", 5},
        {"d/M", -1},                            // fewer than four characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLocaleDefaults::DateFormatOfPattern(c.pattern), c.want) << c.pattern;
}

TEST(LocaleDefaults, RegionRows)
{
    struct Case { int lcid; int country; const char* currency; int standard, reduced; const char* zone; };
    const Case cases[] = {
        {1031, 0, "EUR", 1900, 700, "Europe/Berlin"},   // Germany: the defaults
        {9999, 0, "EUR", 1900, 700, "Europe/Berlin"},   // unknown: the defaults
        {2055, 21, "CHF", 760, 360, "Europe/Zurich"},
        {3079, 22, "EUR", 2000, 1000, "Europe/Vienna"},
        {10249, 5, "USD", 1900, 700, "Europe/Berlin"},  // currency only
        {1044, 26, "NKR", 2500, 1100, "Europe/Berlin"},
        {1036, 19, "EUR", 1960, 550, "Europe/Paris"},
        {2067, 2, "EUR", 2100, 600, "Europe/Brussels"},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, so a value set for one region cannot pass for the next
        // one's. The other arguments stay the same: differences come from the number alone.
        CLocaleDefaults d;
        ASSERT_TRUE(d.FromLocaleInfo("dd.MM.yyyy", "de", c.lcid, ",", 2));
        EXPECT_EQ(d.m_country, c.country) << c.lcid;
        EXPECT_EQ(d.m_currency, c.currency) << c.lcid;
        EXPECT_EQ(d.m_standardVat, c.standard) << c.lcid;
        EXPECT_EQ(d.m_reducedVat, c.reduced) << c.lcid;
        EXPECT_EQ(d.m_timeZone, c.zone) << c.lcid;
    }
    CLocaleDefaults d;
    EXPECT_TRUE(d.FromLocaleInfo("M/d/yyyy", "EN", 1033, ".", 7));
    EXPECT_EQ(d.m_language, 2);
    EXPECT_EQ(d.m_decimal, ".");
    EXPECT_EQ(d.m_firstWeek, 2);                // out of range: 2
    EXPECT_FALSE(d.FromLocaleInfo("dd.MM.yyyy", "", 1031, ",", 2));   // no language
    EXPECT_FALSE(d.FromLocaleInfo("d/M", "de", 1031, ",", 2));
}

TEST(LocaleDefaults, FromPosixLocaleNames)
{
    struct Case { const char* name; int language, format; const char* decimal; int country; int firstWeek; };
    // Codeset and modifier do not matter. The region outweighs the language: de_CH has a decimal
    // point where de_DE has a comma, and sv_SE falls back to language 0 but keeps its own format 5
    // and country 30.
    const Case cases[] = {
        {"de_DE.UTF-8", 0, 0, ",", 0, 2},
        {"de_CH.UTF-8", 0, 0, ".", 21, 2},
        {"en_US.UTF-8", 2, 3, ".", 18, 0},
        {"nl_NL", 1, 1, ",", 3, 2},
        {"sv_SE.UTF-8@euro", 0, 5, ",", 30, 2},
        {"fr_FR.UTF-8", 3, 2, ",", 19, 2},
    };
    for (const Case& c : cases) {
        CLocaleDefaults d;
        ASSERT_TRUE(d.FromLocaleName(c.name)) << c.name;
        EXPECT_EQ(d.m_language, c.language) << c.name;
        EXPECT_EQ(d.m_dateFormat, c.format) << c.name;
        EXPECT_EQ(d.m_decimal, c.decimal) << c.name;
        EXPECT_EQ(d.m_country, c.country) << c.name;
        EXPECT_EQ(d.m_firstWeek, c.firstWeek) << c.name;
    }
    CLocaleDefaults d;
    EXPECT_FALSE(d.FromLocaleName("C"));
    EXPECT_FALSE(d.FromLocaleName("POSIX"));
    EXPECT_EQ(d.m_currency, "EUR");
}

namespace {

// Sets environment variables for one test and restores them after.
class EnvGuard {
public:
    void Set(const char* name, const char* value)
    {
        // Only the first Set of a name saves its value. The environment test sets LC_ALL three
        // times; saving again would restore the test's own value.
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            // nullopt marks a variable that did not exist, so the destructor removes it instead of
            // leaving it empty. The string is copied because setenv may invalidate the pointer
            // from getenv.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace

TEST(LocaleDefaults, FromEnvironmentCategories)
{
    EnvGuard env;
    // These outrank LANG, so one left over from the machine would decide the result.
    for (const char* v : {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LC_NUMERIC", "LC_MONETARY"})
        env.Set(v, nullptr);
    env.Set("LANG", "de_AT.UTF-8");
    env.Set("LC_TIME", "en_US.UTF-8");      // dates month first, the rest Austrian
    CLocaleDefaults d;
    ASSERT_TRUE(d.FromUserLocale());
    EXPECT_EQ(d.m_dateFormat, 3);
    EXPECT_EQ(d.m_language, 0);
    EXPECT_EQ(d.m_country, 22);
    EXPECT_EQ(d.m_decimal, ",");

    env.Set("LC_ALL", "nl_BE.UTF-8");       // LC_ALL wins over every category
    ASSERT_TRUE(d.FromUserLocale());
    EXPECT_EQ(d.m_language, 1);
    EXPECT_EQ(d.m_country, 2);

    env.Set("LC_ALL", nullptr);
    env.Set("LC_TIME", nullptr);
    env.Set("LANG", "C.UTF-8");
    EXPECT_FALSE(d.FromUserLocale());
}

TEST(LocaleDefaults, ApplyLanguageSettings)
{
    const LanguageServices saved = GetLanguageServices();
    std::map<std::string, int> profile;
    LanguageServices services;
    services.getProfileInt = [&](const char* key, int fallback) {
        const auto it = profile.find(key);
        return it == profile.end() ? fallback : it->second;
    };
    services.writeProfileInt = [&](const char* key, int value) { profile[key] = value; };
    SetLanguageServices(services);

    const CString file = CString(TV_TEST_DATA_DIR) + "/lang_test_de.ini";
    EnvGuard env;
    env.Set("LC_ALL", "nl_NL.UTF-8");
    // Unset profile: language and date format from the locale, then stored.
    EXPECT_TRUE(ApplyLanguageSettings(file));
    EXPECT_EQ(GetSprachIndex(), 1);
    EXPECT_EQ(GetDatumFormat(), 1);
    EXPECT_EQ(profile["Language"], 1);
    EXPECT_EQ(profile["DateFormat"], 1);
    EXPECT_EQ(LoadStringId(60001), "Bestand");
    EXPECT_FALSE(ApplyLanguageSettings(file));     // nothing changed

    // French has no file: German is used.
    EXPECT_TRUE(ApplyChosenLanguage(file, 3, 5));
    EXPECT_EQ(GetSprachIndex(), 0);
    EXPECT_EQ(GetDatumFormat(), 5);
    // The profile keeps the chosen 3 although German, index 0, is in use.
    EXPECT_EQ(profile["Language"], 3);
    EXPECT_EQ(LoadStringId(60001), "Datei");

    ApplyChosenLanguage(file, 0, 0);
    EXPECT_EQ(GetSprachIndex(), 0);
    EXPECT_EQ(GetDatumFormat(), 0);
    // The installed services refer to the local profile map, so the saved ones must return before
    // it goes out of scope. The checks above are EXPECTs, which do not leave the test early and
    // skip this.
    SetLanguageServices(saved);
    GetSprachTabelle().Init();
}
