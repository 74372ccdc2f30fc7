/*
 * Turns a locale into the regional defaults of a new data file. FromUserLocale and FromLocaleName
 * reduce POSIX names to their base, ask QLocale for the date pattern and decimal mark, and hand
 * everything to FromLocaleInfo. That method first resets the record to the German values, then
 * sets date format and language, and finally lets ApplyLcid lay the matching row of kRegions over
 * them. The reset has to come first because a row replaces just the values it names.
 */
#include "foundation/LocaleDefaults.h"

#include <QLocale>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct LcidName {
    const char* name;
    int lcid;
};

// The locales with a row of their own below, and Germany.
const LcidName kLcids[] = {
    {"de_DE", 1031}, {"da_DK", 1030}, {"fr_BE", 2060}, {"nl_BE", 2067}, {"nl_NL", 1043},
    {"fy_NL", 1122}, {"en_AU", 3081}, {"en_BZ", 10249}, {"fr_CA", 3084}, {"en_CA", 4105},
    {"en_029", 9225}, {"en_IN", 16393}, {"en_IE", 6153}, {"en_JM", 8201}, {"en_MY", 17417},
    {"en_NZ", 5129}, {"en_PH", 13321}, {"en_SG", 18441}, {"en_ZA", 7177}, {"en_TT", 11273},
    {"en_GB", 2057}, {"en_US", 1033}, {"fr_FR", 1036}, {"lb_LU", 1134}, {"de_LU", 4103},
    {"fr_LU", 5132}, {"de_CH", 2055}, {"it_CH", 2064}, {"fr_CH", 4108}, {"de_AT", 3079},
    {"de_LI", 5127}, {"el_GR", 1032}, {"it_IT", 1040}, {"nb_NO", 1044}, {"no_NO", 1044},
    {"nn_NO", 2068}, {"pl_PL", 1045}, {"fi_FI", 1035}, {"es_ES", 3082}, {"sv_SE", 1053},
    {"tr_TR", 1055},
};

// One row of regional values that differ from the German defaults. Unused places in lcids are
// zero: {1030} becomes {1030, 0, 0}, and ApplyLcid skips the zeros.
struct Region {
    int lcids[3];
    // The number stored in m_country. 0 is not used in the table, as it stands for Germany and for
    // a locale without a row.
    int country;
    const char* currency;       // nullptr: the default stays
    // In hundredths of a percent, so 2100 is 21 %. The 0 also keeps the default reduced rate,
    // because ApplyLcid takes both rates or neither.
    int standardVat;            // 0: the default stays
    int reducedVat;
    // nullptr: "Europe/Berlin", which ApplyLcid sets before it searches the table.
    const char* timeZone;
};

// Each id stands in one row only, so the order of the rows does not matter. Germany (1031) has no
// row and keeps the defaults.
const Region kRegions[] = {
    {{1030}, 1, "DKK", 2500, 2500, nullptr},
    {{2060, 2067}, 2, nullptr, 2100, 600, "Europe/Brussels"},
    {{1043, 1122}, 3, nullptr, 1900, 600, "Europe/Amsterdam"},
    {{3081}, 4, "AUD", 1000, 1000, nullptr},
    {{10249}, 5, "USD", 0, 0, nullptr},
    {{3084, 4105}, 6, "CAD", 500, 500, nullptr},
    {{9225}, 7, nullptr, 0, 0, nullptr},
    {{16393}, 8, "INR", 0, 0, nullptr},
    {{6153}, 9, nullptr, 2100, 1350, nullptr},
    {{8201}, 10, "JMD", 0, 0, nullptr},
    {{17417}, 11, "MYR", 0, 0, nullptr},
    {{5129}, 12, "NZD", 0, 0, nullptr},
    {{13321}, 13, "PHP", 0, 0, nullptr},
    {{18441}, 14, "SGD", 0, 0, nullptr},
    {{7177}, 15, "ZAR", 0, 0, nullptr},
    {{11273}, 16, "TTD", 0, 0, nullptr},
    {{2057}, 17, "GBP", 1500, 500, nullptr},
    {{1033}, 18, "USD", 900, 700, nullptr},
    {{1036}, 19, nullptr, 1960, 550, "Europe/Paris"},
    {{1134, 4103, 5132}, 20, nullptr, 1500, 600, nullptr},
    {{2055, 2064, 4108}, 21, "CHF", 760, 360, "Europe/Zurich"},
    {{3079}, 22, nullptr, 2000, 1000, "Europe/Vienna"},
    {{5127}, 23, "CHF", 760, 240, nullptr},
    {{1032}, 24, nullptr, 1900, 900, nullptr},
    {{1040}, 25, nullptr, 2000, 600, nullptr},
    {{1044, 2068}, 26, "NKR", 2500, 1100, nullptr},
    {{1045}, 27, "PLN", 2300, 800, nullptr},
    {{1035}, 28, nullptr, 2200, 1700, nullptr},
    {{1034, 3082}, 29, nullptr, 1800, 800, "Europe/Madrid"},
    {{1053}, 30, "SEK", 2500, 1200, nullptr},
    {{1055}, 31, "TRY", 1800, 800, nullptr},
};

// Regions whose first week of the year is the first with four days (the
// common European rule); elsewhere it is the week of 1 January.
const char* const kFourDayWeekRegions[] = {
    "AD", "AT", "AX", "BE", "BG", "CH", "CZ", "DE", "DK", "EE", "ES", "FI", "FJ", "FO", "FR",
    "GB", "GF", "GG", "GI", "GP", "GR", "HU", "IE", "IM", "IS", "IT", "JE", "LI", "LT", "LU",
    "MC", "MQ", "NL", "NO", "PL", "PT", "RE", "RU", "SE", "SJ", "SK", "SM", "VA",
};

// "de_AT.UTF-8@euro" -> "de_AT"; "" for the C and POSIX locales.
std::string BaseName(const char* name)
{
    // A std::string must not be built from a null pointer, so null counts as an empty name.
    std::string s = name ? name : "";
    s = s.substr(0, s.find_first_of(".@"));
    // Compared after the cut, so "C.UTF-8" also gives "".
    if (s == "C" || s == "POSIX")
        return std::string();
    return s;
}

// The locale of a category as POSIX resolves it.
std::string EnvLocale(const char* category)
{
    for (const char* var : {"LC_ALL", category, "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as not set, and the next one is asked.
        if (v && *v)
            return v;
    }
    return std::string();
}

// The first-week rule by the two letters after the underscore: "de_AT" gives "AT" and 2, "en_US"
// gives "US" and 0. A name without a region gets 2, the same as the default.
int FirstWeekOf(const std::string& base)
{
    const size_t us = base.find('_');
    if (us == std::string::npos)
        return 2;
    const std::string region = base.substr(us + 1, 2);
    for (const char* r : kFourDayWeekRegions)
        if (region == r)
            return 2;
    return 0;
}

} // namespace

void CLocaleDefaults::Reset()
{
    m_country = 0;
    m_language = 0;
    m_dateFormat = 0;
    m_currency = "EUR";
    m_decimal = ",";
    m_firstWeek = 2;
    m_reducedVat = 700;
    m_standardVat = 1900;
    m_timeZone = "Europe/Berlin";
}

// The whole base name must match, including its case. "de_CH.UTF-8" is cut to "de_CH" and gives
// 2055, while "de" alone gives 0.
int CLocaleDefaults::LcidOfLocaleName(const char* name)
{
    const std::string base = BaseName(name);
    for (const LcidName& l : kLcids)
        if (base == l.name)
            return l.lcid;
    return 0;
}

// The first letter tells the order of day, month and year, the separator the variant: "dd.MM.yyyy"
// gives 0, "dd-MM-yyyy" 1, "dd/MM/yyyy" 2, "M/d/yyyy" 3, "MM-dd-yyyy" 4, and a pattern that begins
// with the year 5 whatever its separator.
int CLocaleDefaults::DateFormatOfPattern(const char* pattern)
{
    const std::string p = pattern ? pattern : "";
    if (p.size() < 4)
        return -1;
    // A slash wins over a dash; a pattern with neither is treated as written with points.
    const char sep = p.find('/') != std::string::npos ? '/' : p.find('-') != std::string::npos ? '-' : '.';
    switch (p[0]) {
    case 'y': case 'Y':
        return 5;
    case 'm': case 'M':
        return sep == '-' ? 4 : sep == '/' ? 3 : 0;
    default:
        return sep == '.' ? 0 : sep == '-' ? 1 : 2;
    }
}

// Sets country and time zone in any case, but currency and VAT only where the row has them. Those
// must therefore hold the defaults already, which FromLocaleInfo ensures through Reset.
void CLocaleDefaults::ApplyLcid(int lcid)
{
    m_country = 0;
    m_timeZone = "Europe/Berlin";
    for (const Region& r : kRegions) {
        bool hit = false;
        // Without the test for 0 an unknown locale (id 0) would match the filler zeros of the
        // first row and become Denmark.
        for (int id : r.lcids)
            hit |= id != 0 && id == lcid;
        if (!hit)
            continue;
        m_country = r.country;
        if (r.currency)
            m_currency = r.currency;
        if (r.standardVat) {
            m_standardVat = r.standardVat;
            m_reducedVat = r.reducedVat;
        }
        if (r.timeZone)
            m_timeZone = r.timeZone;
        return;
    }
}

// On failure the record holds the defaults, plus the date format if only the language was lacking.
bool CLocaleDefaults::FromLocaleInfo(const char* shortDate, const char* isoLanguage, int lcid,
                                     const char* decimal, int firstWeek)
{
    Reset();
    const int format = DateFormatOfPattern(shortDate);
    if (format < 0)
        return false;
    m_dateFormat = format;
    CString lang(isoLanguage);
    if (lang.IsEmpty())
        return false;
    lang.MakeLower();
    // The position in this list is the number stored in m_language. German and languages not
    // listed stay 0, so the search starts at 1.
    const char* const codes[] = {"", "nl", "en", "fr", "es", "it", "pl"};
    m_language = 0;
    for (int i = 1; i < 7; ++i)
        if (lang == codes[i])
            m_language = i;
    ApplyLcid(lcid);
    // Only exactly "." selects the point; null and other separators give the comma.
    m_decimal = decimal && std::strcmp(decimal, ".") == 0 ? "." : ",";
    m_firstWeek = firstWeek >= 0 && firstWeek <= 2 ? firstWeek : 2;
    return true;
}

bool CLocaleDefaults::FromLocaleName(const char* name)
{
    const std::string base = BaseName(name);
    if (base.empty()) {
        Reset();
        return false;
    }
    const QLocale locale(QString::fromStdString(base));
    const std::string pattern = locale.dateFormat(QLocale::ShortFormat).toStdString();
    const std::string decimal = locale.decimalPoint().toStdString();
    return FromLocaleInfo(pattern.c_str(), base.substr(0, base.find('_')).c_str(),
                          LcidOfLocaleName(base.c_str()), decimal.c_str(), FirstWeekOf(base));
}

// Each part follows its own category: date format and first week LC_TIME, language LC_MESSAGES,
// decimal mark LC_NUMERIC, and country with currency and VAT LC_MONETARY. Time and messages are
// required, the other two have a fallback.
bool CLocaleDefaults::FromUserLocale()
{
    const std::string time = BaseName(EnvLocale("LC_TIME").c_str());
    const std::string messages = BaseName(EnvLocale("LC_MESSAGES").c_str());
    const std::string numeric = BaseName(EnvLocale("LC_NUMERIC").c_str());
    const std::string monetary = BaseName(EnvLocale("LC_MONETARY").c_str());
    Reset();
    if (time.empty() || messages.empty())
        return false;
    const QLocale timeLocale(QString::fromStdString(time));
    const std::string pattern = timeLocale.dateFormat(QLocale::ShortFormat).toStdString();
    std::string decimal = ",";
    if (!numeric.empty())
        decimal = QLocale(QString::fromStdString(numeric)).decimalPoint().toStdString();
    // Without a monetary locale the region of the date format decides the country.
    const std::string region = monetary.empty() ? time : monetary;
    return FromLocaleInfo(pattern.c_str(), messages.substr(0, messages.find('_')).c_str(),
                          LcidOfLocaleName(region.c_str()), decimal.c_str(), FirstWeekOf(time));
}
