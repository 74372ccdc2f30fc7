// CDatum's texts and parsers.
#include "foundation/Datum.h"

#include <string>

#include "foundation/Translate.h"
#include "foundation/LeadingInt.h"
#include "foundation/Today.h"
#include "foundation/TokenList.h"

namespace {

constexpr UINT kMonthNameFirstId = 29001;   // 29001 "Januar" .. 29012 "Dezember"
constexpr UINT kWeekdayNameFirstId = 29013; // 29013 "Montag" .. 29019 "Sonntag"

// Set while a date typed by the user is read: a day beyond its month's
// length is then refused instead of being made the month's last day, and a
// year that is no year is refused instead of becoming the current one.
thread_local bool t_typed = false;

// Whether a reader must refuse \p day of \p month in \p year (a two-digit
// year has the leap years of its expansion).
bool Refused(int day, int month, int year)
{
    return t_typed && month >= 1 && month <= 12 && day > CDatum::MonthLength(month, year);
}

// A typed date holds digits in parts between the separators a date is
// typed with; only parts at its end may be empty ("5.3.").
bool HasDateShape(std::string_view text)
{
    if (text.empty())
        return false;
    bool emptyPart = false;
    size_t digits = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (emptyPart)
                return false;   // an empty part in the middle
            ++digits;
        } else if (c == '.' || c == '-' || c == '/' || c == ',') {
            if (digits == 0)
                emptyPart = true;
            digits = 0;
        } else {
            return false;
        }
    }
    return text.front() >= '0' && text.front() <= '9';
}

CTokenList SplitAt(std::string_view text, char sep)
{
    const char separator[2] = {sep, '\0'};
    return CTokenList(std::string(text).c_str(), separator);
}

int ToInt(std::string_view text)
{
    return ReadLeadingInt(text);
}

int ToInt(const CString& text)
{
    return ReadLeadingInt(text.view());
}

// The part at \p i read as a number, or \p missing when there is none.
int PartOr(const CTokenList& parts, int i, int missing)
{
    return i < parts.GetCount() ? ToInt(parts.GetAt(i)) : missing;
}

// The parsers' common test before SetDate: day 1..31, month 1..12 and a
// year of 1800..2100 or a two-digit year.
bool PartsPass(int day, int month, int year)
{
    const unsigned y = static_cast<unsigned>(year);
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 && ((y >= 1800 && y <= 2100) || y <= 99);
}

bool IsIsoShape(std::string_view text)
{
    return text.size() == 10 && text[4] == '-' && text[7] == '-';
}

// "dd.mm.yyyy" of digits with a year from 1000 on: the form the program
// writes itself, which a reader meets for every row of a statement.
bool IsDottedShape(std::string_view text)
{
    if (text.size() != 10 || text[2] != '.' || text[5] != '.' || text[6] == '0')
        return false;
    for (const size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int DottedPart(std::string_view text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The separator of user-format and CSV dates.
char UserSeparator(std::string_view text)
{
    for (char sep : {'/', '-', ','}) {
        if (text.find(sep) != std::string_view::npos)
            return sep;
    }
    return '.';
}

/// "dd.mm" or "dd.mm.yyyy" (\p y < 0: none) without printf, which the
/// lists would pay for in every row; false for values printf would write
/// wider.
bool DottedFast(int d, int m, int y, CString& text)
{
    if (d < 0 || d > 99 || m < 0 || m > 99 || y > 9999)
        return false;
    char out[10] = {char('0' + d / 10), char('0' + d % 10), '.', char('0' + m / 10), char('0' + m % 10), '.'};
    if (y < 0) {
        text = CString(out, 5);
        return true;
    }
    for (int i = 9; i >= 6; --i, y /= 10)
        out[i] = char('0' + y % 10);
    text = CString(out, 10);
    return true;
}

} // namespace

// --- texts ------------------------------------------------------------------

CString FormatDatum(const CDatum& datum)
{
    if (!datum.IsSet())
        return CString();
    const int d = datum.GetDay();
    const int m = datum.GetMonth();
    const int y = datum.GetYear();
    CString text;
    switch (GetDatumFormat()) {
    case 1: text.Format("%02d-%02d-%04d", d, m, y); break;
    case 2: text.Format("%02d/%02d/%04d", d, m, y); break;
    case 3: text.Format("%02d/%02d/%04d", m, d, y); break;
    case 4: text.Format("%02d-%02d-%04d", m, d, y); break;
    case 5: text.Format("%04d-%02d-%02d", y, m, d); break;
    default:
        if (y < 0 || !DottedFast(d, m, y, text))
            text.Format("%02d.%02d.%04d", d, m, y);
        break;
    }
    return text;
}

CString CDatum::FormatDotted() const
{
    CString text;
    if (IsSet())
        text.Format("%02d.%02d.%04d", GetDay(), m_month, m_year);
    return text;
}

CString IsoText(int year, int month, int day)
{
    if (year < 0 || year > 9999 || month < 0 || month > 99 || day < 0 || day > 99) {
        CString text;
        text.Format("%04d-%02d-%02d", year, month, day);
        return text;
    }
    char out[10] = {'0', '0', '0', '0', '-', char('0' + month / 10), char('0' + month % 10), '-',
                    char('0' + day / 10), char('0' + day % 10)};
    for (int i = 3; i >= 0; --i, year /= 10)
        out[i] = char('0' + year % 10);
    return CString(out, 10);
}

CString CDatum::FormatIso() const
{
    if (!IsSet())
        return CString("0000-00-00");
    return IsoText(m_year, m_month, GetDay());
}

CString CDatum::FormatCompact() const
{
    CString text;
    if (IsSet())
        text.Format("%04d%02d%02d", m_year, m_month, GetDay());
    else
        text = "00000000";
    return text;
}

CString CDatum::FormatDayMonth() const
{
    if (!IsSet())
        return CString();
    const int d = GetDay();
    CString text;
    switch (GetDatumFormat()) {
    case 1: text.Format("%02d-%02d", d, m_month); break;
    case 2: text.Format("%02d/%02d", d, m_month); break;
    case 3: text.Format("%02d/%02d", m_month, d); break;
    case 4:
    case 5: text.Format("%02d-%02d", m_month, d); break;
    default:
        if (!DottedFast(d, m_month, -1, text))
            text.Format("%02d.%02d", d, m_month);
        break;
    }
    return text;
}

CString CDatum::FormatLong() const
{
    if (!IsSet())
        return CString();
    const CString weekday = GetWeekdayNameByIndex(GetWeekday());
    const CString month = GetMonthName();
    CString text;
    const int format = GetDatumFormat();
    if (format == 3 || format == 4)
        text.Format("%s, %s %d, %04d", weekday.GetString(), month.GetString(), GetDay(), m_year);
    // The day first as the interface language writes it ("15 December" in English).
    else if (!FormatSafe(text, TranslateText("%s, %d. %s %04d").GetString(), weekday, GetDay(), month, m_year))
        text.Format("%s, %d. %s %04d", weekday.GetString(), GetDay(), month.GetString(), m_year);
    return text;
}

CString CDatum::GetMonthName() const
{
    if (!IsSet() || m_month < 1 || m_month > 12)
        return CString();
    return GetMonthNameByIndex(m_month - 1);
}

CString GetMonthNameByIndex(int index)
{
    if (index < 0 || index > 11)
        index = 0;
    return LoadStringId(kMonthNameFirstId + index);
}

CString GetWeekdayNameByIndex(int index)
{
    if (index < 0 || index > 6)
        index = 0;
    return LoadStringId(kWeekdayNameFirstId + index);
}

// --- parsing ----------------------------------------------------------------

bool CDatum::Parse(const char* text)
{
    if (GetDatumFormat() != 0)
        return ParseUserFormat(text);
    std::string_view whole(text ? text : "");
    // An ISO date the calendar refuses keeps the old value; report that as
    // a failure, not as the old date being "parsed".
    if (IsIsoShape(whole))
        return ParseIso(text);
    // Read as the dotted form below reads it, without splitting it first.
    if (IsDottedShape(whole)) {
        const int day = DottedPart(whole, 0, 2), month = DottedPart(whole, 3, 2), year = DottedPart(whole, 6, 4);
        return !Refused(day, month, year) && SetDate(day, month, year);
    }
    whole = whole.substr(0, 78);
    const CDatum today = GetToday();

    // A typed range (1.3.2024-31.3.2024, 15.12-15.1.2025) gives its start.
    if (whole.find('-') != std::string_view::npos) {
        const CTokenList halves = SplitAt(whole, '-');
        if (halves.GetCount() == 2) {
            const CTokenList from = SplitAt(halves.GetAt(0).view(), '.');
            const CTokenList to = SplitAt(halves.GetAt(1).view(), '.');
            int day = 0, month = 0, year = -1;
            if (from.GetCount() >= 3) {
                day = ToInt(from.GetAt(0));
                month = ToInt(from.GetAt(1));
                year = ToInt(from.GetAt(2));
            } else if (from.GetCount() == 2 && to.GetCount() >= 3) {
                day = ToInt(from.GetAt(0));
                month = ToInt(from.GetAt(1));
                year = ToInt(to.GetAt(2));
                if (ToInt(to.GetAt(1)) == 1 && month == 12)
                    --year; // the range crosses the turn of the year
            }
            if (PartsPass(day, month, year))
                return !Refused(day, month, year) && SetDate(day, month, year);
        }
    }

    if (whole.find('.') != std::string_view::npos) {
        const CTokenList parts = SplitAt(whole, '.');
        const int day = ToInt(parts.GetAt(0));
        const int month = PartOr(parts, 1, today.GetMonth());
        int year = PartOr(parts, 2, today.GetYear());
        if (year == 0)
            year = today.GetYear();
        else if (year >= 1 && year <= 49)
            year += 2000;
        else if (year >= 50 && year <= 99)
            year += 1900;
        else if (year >= 190 && year <= 299)
            year += 1800; // 199 is 1999, 210 is 2010
        if (year < 1000) {
            if (t_typed)
                return false;
            year = today.GetYear();
        }
        return !Refused(day, month, year) && SetDate(day, month, year);
    }

    // Digits only: d, dd, ddmm, ddmmyy, ddmmyyyy.
    int day = 0, month = today.GetMonth(), year = today.GetYear();
    if (whole.size() <= 2) {
        day = ToInt(whole);
    } else if (whole.size() == 4) {
        day = ToInt(whole.substr(0, 2));
        month = ToInt(whole.substr(2));
    } else if (whole.size() == 6 || whole.size() == 8) {
        day = ToInt(whole.substr(0, 2));
        month = ToInt(whole.substr(2, 2));
        year = ToInt(whole.substr(4));
    } else {
        return false;
    }
    return PartsPass(day, month, year) && !Refused(day, month, year) && SetDate(day, month, year);
}

bool CDatum::ParseTyped(const char* text)
{
    std::string_view whole(text ? text : "");
    while (!whole.empty() && whole.front() == ' ')
        whole.remove_prefix(1);
    while (!whole.empty() && whole.back() == ' ')
        whole.remove_suffix(1);
    if (!HasDateShape(whole))
        return false;
    CDatum parsed;
    t_typed = true;
    const bool ok = parsed.Parse(std::string(whole).c_str()) && parsed.IsSet();
    t_typed = false;
    if (ok)
        *this = parsed;
    return ok;
}

bool CDatum::ParseUserFormat(const char* text)
{
    std::string_view whole(text ? text : "");
    if (whole.empty())
        return false;
    if (IsIsoShape(whole))
        return ParseIso(text);
    const size_t blank = whole.find(' ');
    if (blank != std::string_view::npos && blank >= 8)
        whole = whole.substr(0, blank); // a time after the date is dropped

    const CDatum today = GetToday();
    const CTokenList parts = SplitAt(whole, UserSeparator(whole));
    int day = 0, month = 0, year = 0;
    bool dayTyped = true;   // else today's day, which may be limited to the month
    switch (GetDatumFormat()) {
    case 3:
    case 4:
        month = ToInt(parts.GetAt(0));
        day = PartOr(parts, 1, today.GetDay());
        dayTyped = parts.GetCount() > 1;
        year = PartOr(parts, 2, today.GetYear());
        break;
    case 5:
        if (parts.GetCount() < 3)
            return false;
        year = ToInt(parts.GetAt(0));
        month = ToInt(parts.GetAt(1));
        day = ToInt(parts.GetAt(2));
        break;
    default:
        day = ToInt(parts.GetAt(0));
        month = PartOr(parts, 1, today.GetMonth());
        year = PartOr(parts, 2, today.GetYear());
        break;
    }
    if (year == 0)
        year = today.GetYear();
    return PartsPass(day, month, year) && !(dayTyped && Refused(day, month, year)) && SetDate(day, month, year);
}

bool CDatum::ParseMonthFirst(const char* text)
{
    const std::string_view whole(text ? text : "");
    if (whole.empty())
        return false;
    const CDatum today = GetToday();
    const CTokenList parts = SplitAt(whole, UserSeparator(whole));
    const int month = ToInt(parts.GetAt(0));
    const int day = PartOr(parts, 1, today.GetDay());
    const int year = PartOr(parts, 2, today.GetYear());
    return PartsPass(day, month, year) && SetDate(day, month, year);
}

bool CDatum::ParseDotted(const char* text)
{
    const CDatum today = GetToday();
    const CTokenList parts = SplitAt(text ? text : "", '.');
    const int day = ToInt(parts.GetAt(0));
    const int month = PartOr(parts, 1, today.GetMonth());
    const int year = PartOr(parts, 2, today.GetYear());
    return PartsPass(day, month, year) && SetDate(day, month, year);
}

bool CDatum::ParseIso(const char* text)
{
    const std::string_view whole(text ? text : "");
    if (whole.size() == 8) {
        const int year = ToInt(whole.substr(0, 4));
        const int month = ToInt(whole.substr(4, 2));
        const int day = ToInt(whole.substr(6, 2));
        if (year < 1901 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) {
            Clear();
            return false;
        }
        return !Refused(day, month, year) && SetDate(day, month, year);
    }
    if (whole.empty()) {
        Clear();
        return false;
    }
    const CTokenList parts = SplitAt(whole, '-');
    if (parts.GetCount() != 3 || ToInt(parts.GetAt(0)) < 1) {
        Clear();
        return false;
    }
    const int day = ToInt(parts.GetAt(2)), month = ToInt(parts.GetAt(1)), year = ToInt(parts.GetAt(0));
    return !Refused(day, month, year) && SetDate(day, month, year); // refused: old value stays
}

bool CDatum::ParseIsoOrCompact(const char* text)
{
    const std::string_view whole(text ? text : "");
    if (whole.size() == 8) {
        SetRaw(ToInt(whole.substr(6, 2)), ToInt(whole.substr(4, 2)), ToInt(whole.substr(0, 4)));
        return IsSet();
    }
    if (whole.size() == 10 || whole.size() == 19) {
        const int day = ToInt(whole.substr(8, 2));
        if (day < 1 || day > 31) {
            Clear();
            return false;
        }
        SetRaw(day, ToInt(whole.substr(5, 2)), ToInt(whole.substr(0, 4)));
        return IsSet();
    }
    Clear();
    return false;
}
