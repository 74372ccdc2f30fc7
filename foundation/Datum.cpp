/*
 * Does the arithmetic, comparison and week counting on a date held as day, month and year. The
 * stored day may lie past the end of its month, for instance after SubMonths; GetDay cuts it to
 * the month's last day, and comparisons and differences go through GetDay. Steps by days end in
 * CarryForward or BorrowBack, which move month and year until the day number fits. Weekdays run
 * from 0 for Monday to 6 for Sunday, and the week functions rest on that.
 */
#include "foundation/Datum.h"

#include <algorithm>
#include <limits>

#include "foundation/Today.h"

namespace {

constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 0 to 50 become 2000 to 2050, 51 to 99 become 1951 to 1999; other years pass unchanged.
int ExpandTwoDigitYear(int year)
{
    if (year >= 0 && year <= 50)
        return year + 2000;
    if (year > 50 && year < 100)
        return year + 1900;
    return year;
}

// Day counts may come from callers far outside the calendar; keep the
// arithmetic in 64 bits and the stored day in 32.
int32_t ToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

int CDatum::MonthLength(int month, int year)
{
    if (month < 1 || month > 12)
        return 30;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kMonthLength[month - 1];
}

void CDatum::SetToday()
{
    GetToday(*this);
}

bool CDatum::SetDate(int day, int month, int year)
{
    // The cast turns a negative year into a huge number, so one comparison refuses both ends. A
    // day too large is cut below instead: 31.2.2024 becomes 29.2.2024. That needs the expanded
    // year, for the leap year test.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(year) > 2100u)
        return false; // refused: the old value stays
    year = ExpandTwoDigitYear(year);
    *this = CDatum(std::min(day, MonthLength(month, year)), month, year);
    return true;
}

bool CDatum::Assign(int a, int b, int c)
{
    // Cleared first, so here a refusal by SetDate leaves no date instead of the old one. A single
    // number is split by its digits: 20241231 gives 31, 12 and 2024.
    Clear();
    if (a > 10000000 && b == 0 && c == 0) {
        *this = CDatum(a % 100, a / 100 % 100, a / 10000);
        return IsSet();
    }
    return SetDate(a, b, c);
}

void CDatum::SetRaw(int day, int month, int year)
{
    // Day 32, or 31 in a short month, is kept as it is, where SetDate would cut it.
    if (day < 1 || day > 32 || month < 1 || month > 12 || year < 1 || year > 2999) {
        Clear();
        return;
    }
    *this = CDatum(day, month, year);
}

void CDatum::FromPacked(uint32_t value)
{
    Clear();
    if (value == 0)
        return;
    // The day is the low byte, the month the next one, the year the upper half: 31.12.2024 is
    // 0x07E80C1F.
    const int day = static_cast<int>(value & 0xFF);
    const int month = static_cast<int>((value >> 8) & 0xFF);
    const int year = static_cast<int>(value >> 16);
    if (day == 0 || (day <= 31 && month >= 1 && month <= 12 && value < (2101u << 16)))
        *this = CDatum(day, month, year);
}

uint32_t CDatum::ToPacked() const
{
    if (!IsSet())
        return 0;
    return static_cast<uint32_t>(m_day & 0xFF) | static_cast<uint32_t>(m_month & 0xFF) << 8 |
           static_cast<uint32_t>(m_year & 0xFFFF) << 16;
}

int32_t CDatum::ToNumber() const
{
    if (!IsSet())
        return 0;
    // Takes the stored day, not the one GetDay cuts. 64 bits, because the day arithmetic can push
    // the year to the 32-bit limits.
    const int64_t n = int64_t{m_year} * 10000 + int64_t{m_month} * 100 + m_day;
    return n < 0 ? 0 : ToInt32(n);
}

void CDatum::SetDay(int day)
{
    if (!IsSet())
        return;
    m_day = std::clamp(day, 1, DaysInMonth());
}

CDatum CDatum::GetClamped() const
{
    return CDatum(GetDay(), m_month, m_year);
}

int CDatum::GetDay() const
{
    return std::min(m_day, MonthLength(m_month, m_year));
}

int CDatum::DaysInMonth() const
{
    return IsSet() ? MonthLength(m_month, m_year) : 30;
}

bool CDatum::IsValid() const
{
    if (!IsSet())
        return true;
    const int day = GetDay();
    return day >= 1 && day <= 31 && m_month >= 1 && m_month <= 12 && static_cast<unsigned>(m_year) <= 2100u;
}

int CDatum::Compare(const CDatum& o) const
{
    if (m_year != o.m_year)
        return m_year < o.m_year ? -1 : 1;
    if (m_month != o.m_month)
        return m_month < o.m_month ? -1 : 1;
    // By GetDay a stored 31 and a stored 28 in February 2023 are equal.
    const int a = GetDay();
    const int b = o.GetDay();
    return a == b ? 0 : (a < b ? -1 : 1);
}

// --- arithmetic ---------------------------------------------------------

void CDatum::CarryForward(int64_t day)
{
    // Whole four-year blocks first, so a huge count needs no long loop.
    // A block has the same length from any starting month.
    if (day > 1461 * 2) {
        // 1461 days are four years with one leap day. One block is held back for the loop: 10000
        // gives 5 blocks, so 20 years go on and 2695 days remain.
        const int64_t blocks = day / 1461 - 1;
        day -= blocks * 1461;
        m_year = ToInt32(int64_t{m_year} + blocks * 4);
    }
    for (int len = MonthLength(m_month, m_year); day > len; len = MonthLength(m_month, m_year)) {
        day -= len;
        if (++m_month > 12) {
            m_month = 1;
            ++m_year;
        }
    }
    m_day = ToInt32(day);
}

void CDatum::BorrowBack(int64_t day)
{
    if (day < -1461 * 2) {
        const int64_t blocks = -day / 1461 - 1;
        day += blocks * 1461;
        m_year = ToInt32(int64_t{m_year} - blocks * 4);
    }
    // Day 0 is the last day of the month before, so the month steps back first and its length is
    // added: 5 March 2023 less 10 days is day -5, plus 28 is 23 February.
    while (day <= 0) {
        if (--m_month < 1) {
            m_month = 12;
            --m_year;
        }
        day += MonthLength(m_month, m_year);
    }
    m_day = ToInt32(day);
}

void CDatum::AddDays(int n)
{
    if (n < 0) {
        // The smallest int has no positive counterpart, so the largest one stands in for it.
        SubDays(n == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -n);
        return;
    }
    CarryForward(int64_t{m_day} + n);
}

void CDatum::SubDays(int n)
{
    BorrowBack(int64_t{GetDay()} - n);
}

int CDatum::DaysSince(const CDatum& earlier) const
{
    // The difference of the days may be negative until the months between are added: from 25
    // February to 10 March 2023 it is -15 + 28 = 13.
    int64_t days = int64_t{GetDay()} - earlier.GetDay();
    int month = earlier.m_month;
    int year = earlier.m_year;
    // A later argument has no meaning; the loop simply does not run then.
    while (year < m_year || (year == m_year && month < m_month)) {
        days += MonthLength(month, year);
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return ToInt32(days);
}

int CDatum::MonthsBetween(const CDatum& other) const
{
    const CDatum& e = IsBefore(other) ? *this : other;
    const CDatum& l = IsBefore(other) ? other : *this;
    int64_t months = (int64_t{l.m_year} - e.m_year) * 12 + (l.m_month - e.m_month);
    // Two month ends make a full month though the later day is smaller: 31 January to 28 February
    // 2023 is 1, while 15 January to 14 February is 0.
    const bool bothLastDays = e.GetDay() == e.DaysInMonth() && l.GetDay() == l.DaysInMonth();
    if (l.GetDay() < e.GetDay() && !bothLastDays)
        --months;
    return ToInt32(months);
}

// The stored day is left alone, so the month end survives a short month: 31 March 2023 less one
// month reads as 28 February, less another as 31 January.
void CDatum::SubMonths(int n)
{
    if (n > 11) {
        m_year -= n / 12;
        n %= 12;
    }
    m_month -= n;
    while (m_month <= 0) {
        m_month += 12;
        --m_year;
    }
    while (m_month > 12) { // a negative count goes forward
        m_month -= 12;
        ++m_year;
    }
}

void CDatum::Subtract(int days, int months, int years)
{
    m_year -= years;
    m_month -= months;
    if (m_month < 1) {
        // Month 0 is December of the year before. March 2024 less 15 months gives month -12, so
        // two years go off and December 2022 is left.
        m_year -= -m_month / 12 + 1;
        m_month = 12 - (-m_month) % 12;
    }
    if (days > 0) {
        BorrowBack(int64_t{GetDay()} - days);
        m_day = GetDay();
    }
}

void CDatum::AddDaysYears(int days, int years)
{
    if (years != 0)
        m_year += years;
    // The years come first, since GetDay depends on them: 29 February 2024 plus one year reads as
    // the 28th, and one day more is 1 March 2025.
    if (days > 0)
        CarryForward(int64_t{GetDay()} + days);
}

int CDatum::DayOfYear() const
{
    int days = GetDay();
    for (int m = 1; m < m_month && m <= 12; ++m)
        days += MonthLength(m, m_year);
    return days;
}

// --- calendar -------------------------------------------------------------

int CDatum::GetWeekday() const
{
    if (!IsSet())
        return -1;
    if (m_year < 1900 || m_month < 1 || m_month > 12)
        return 0;
    static constexpr int kT[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
    const int64_t y = int64_t{m_year} - 1900;
    // y / 4 already counts the leap day of the current year, which in January and February is
    // still to come. 1 January 2024 gives 0 + 124 + 31 + 1 - 1 - 1 = 154, a multiple of 7: Monday.
    const int64_t leapCorrection = (y % 4 == 0 && m_month <= 2) ? 1 : 0;
    const int64_t v = kT[m_month - 1] + y + y / 4 + GetDay() - 1 - leapCorrection;
    return static_cast<int>(((v % 7) + 7) % 7);
}

int CDatum::GetWeekNumber() const
{
    const int weekday = GetWeekday();
    if (weekday < 0)
        return 0;
    CDatum sunday = *this;
    sunday.AddDays(6 - weekday);
    // A week whose Sunday lies in the next year is numbered from there: 30 December 2024 belongs
    // to week 1 of 2025. A Sunday is its own week's Sunday, so the call goes one level deep.
    if (sunday.m_year > m_year)
        return sunday.GetWeekNumber();

    CDatum first(1, 1, m_year);
    const int firstWeekday = first.GetWeekday();
    CDatum firstSunday = first;
    firstSunday.AddDays(6 - firstWeekday);
    // Both are Sundays, so the division leaves no remainder. 15 January 2024: (21 - 7) / 7 = 2,
    // plus 1 is week 3.
    int week = (sunday.DayOfYear() - firstSunday.DayOfYear()) / 7;
    if (firstWeekday <= 3)
        ++week; // the first days up to Thursday make week 1
    return week == 0 ? GetWeeksInYear(m_year - 1) : week;
}

bool CDatum::SetWeekStart(int week)
{
    CDatum d(1, 1, m_year);
    int w = d.GetWeekNumber();
    if (w >= 52)
        w = 0; // 1 January still belongs to last year's last week
    if (w < week)
        d.AddDays(7 * (week - w));
    // Back to the Monday, which for week 1 may fall in the year before: week 1 of 2025 starts on
    // 30 December 2024, and the stored year changes with it.
    d.SubDays(d.GetWeekday());
    return SetDate(d.m_day, d.m_month, d.m_year);
}

int GetWeeksInYear(int year)
{
    year = ExpandTwoDigitYear(year);
    const int weekday = CDatum(1, 1, year).GetWeekday();
    // 53 weeks when 1 January is a Thursday, or a Wednesday in a leap year, as in 2020.
    return weekday == 3 || (weekday == 2 && CDatum::IsLeapYear(year)) ? 53 : 52;
}
