#pragma once
// CLocaleDefaults: the regional defaults taken from the user's locale: the
// first interface language and date format, and the currency, decimal mark
// and VAT rates a new data file starts with. On Linux the locale comes from
// the environment (LC_ALL, then the category's LC_* variable, then LANG).
#include "platform/CString.h"

class CLocaleDefaults {
public:
    CLocaleDefaults() { Reset(); }

    /// Germany: country 0, language 0, date format 0, "EUR", ",", first
    /// week 2, VAT 700 / 1900, "Europe/Berlin".
    void Reset();
    /// Fills the record from the environment's locale. False when it gives
    /// no usable short date format or no language (what was read stays).
    bool FromUserLocale();
    /// The same for one POSIX locale name ("de_AT.UTF-8") for all parts.
    bool FromLocaleName(const char* name);
    /// The same from the locale's values as Windows names them: the short
    /// date pattern ("dd.MM.yyyy"), the ISO 639 language ("de"), the
    /// locale id (1031), the decimal separator and the first-week rule.
    bool FromLocaleInfo(const char* shortDate, const char* isoLanguage, int lcid,
                        const char* decimal, int firstWeek);

    /// Windows locale id of a POSIX locale name ("de_CH" -> 2055); 0 when
    /// the name is unknown.
    static int LcidOfLocaleName(const char* name);
    /// Date format index 0..5 of a short date pattern; -1 when shorter than
    /// four characters.
    static int DateFormatOfPattern(const char* pattern);

    int m_country = 0;
    int m_language = 0;
    int m_dateFormat = 0;
    CString m_currency;
    CString m_decimal;
    int m_firstWeek = 2;        ///< 0 week of 1 January, 1 first full week, 2 first four-day week
    int m_reducedVat = 700;     ///< hundredths of a percent
    int m_standardVat = 1900;
    CString m_timeZone;

private:
    void ApplyLcid(int lcid);
};
