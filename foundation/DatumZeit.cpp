/*
 * Keeps a date and a time of day as six plain fields and converts them to and from packed
 * integers, std::tm, time_t and text. A day of 0 counts as valid whatever the time fields hold, so
 * code that needs a real date must also test for emptiness. Copying and the two parsers finish
 * with the range check, while unpacking and the clock setters store what they get. Arithmetic
 * carries seconds, minutes and hours here, then hands whole days to CDatum and takes the result
 * back through SetDatePart.
 */
#include "foundation/DatumZeit.h"

#include <string_view>

#include "foundation/LeadingInt.h"
#include "foundation/Today.h"
#include "foundation/TokenList.h"
#include "foundation/Uhrzeit.h"

namespace {

int ToInt(std::string_view text)
{
    return ReadLeadingInt(text);
}

int ToInt(const CString& text)
{
    return ReadLeadingInt(text.view());
}

} // namespace

bool CDatumZeit::IsValid() const
{
    if (m_day == 0)
        return true;
    // The day is tested against 31, not against the month's length, so 31 April passes here and is
    // limited only by GetDatum.
    return m_year >= 1600 && m_year <= 3000 && m_month >= 1 && m_month <= 12 && m_day >= 1 && m_day <= 31 &&
           m_hour >= 0 && m_hour <= 23 && m_minute >= 0 && m_minute <= 59 && m_second >= 0 && m_second <= 59;
}

void CDatumZeit::CopyFrom(const CDatumZeit& other)
{
    *this = other;
    if (!IsValid())
        Clear();
}

// Compares from year down to second, and the first difference decides. The stored day counts as it
// is, unlike in CDatum, which compares effective days.
int CDatumZeit::Compare(const CDatumZeit& o) const
{
    const int32_t a[] = {m_year, m_month, m_day, m_hour, m_minute, m_second};
    const int32_t b[] = {o.m_year, o.m_month, o.m_day, o.m_hour, o.m_minute, o.m_second};
    for (int i = 0; i < 6; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

CString CDatumZeit::Format() const
{
    CString text;
    text.Format("%04d-%02d-%02d %02d:%02d:%02d", m_year, m_month, m_day, m_hour, m_minute, m_second);
    return text;
}

CString CDatumZeit::FormatUser() const
{
    CUhrzeit time;
    // A refused time is cleared rather than shown as it stands.
    if (!time.Set(m_hour, m_minute))
        time.Clear();
    CString text;
    text.Format("%s %s", FormatDatum(GetDatum()).GetString(), time.FormatUhr().GetString());
    return text;
}

CDatum CDatumZeit::GetDatum() const
{
    CDatum d;
    // SetDate limits 31 April to 30 April and refuses years above 2100, which leaves d without a
    // date although IsValid accepts years up to 3000.
    d.SetDate(m_day, m_month, m_year);
    return d;
}

// Unpacks without a range check. The date uses CDatum's layout, so 14 March 2025 is 0x07E9030E;
// the time holds the hour in the low byte, then the minute, with the second from bit 16.
void CDatumZeit::FromPacked(uint32_t date, uint32_t time)
{
    Clear();
    if (date != 0) {
        m_day = static_cast<int32_t>(date & 0xFF);
        m_month = static_cast<int32_t>((date >> 8) & 0xFF);
        m_year = static_cast<int32_t>(date >> 16);
    }
    if (time != 0) {
        m_hour = static_cast<int32_t>(time & 0xFF);
        m_minute = static_cast<int32_t>((time >> 8) & 0xFF);
        m_second = static_cast<int32_t>(time >> 16);
    }
}

uint32_t CDatumZeit::ToPackedDate() const
{
    return static_cast<uint32_t>(m_day & 0xFF) | static_cast<uint32_t>(m_month & 0xFF) << 8 |
           static_cast<uint32_t>(m_year & 0xFFFF) << 16;
}

uint32_t CDatumZeit::ToPackedTime() const
{
    // The masks keep a field of -1 from spilling into its neighbours; an hour of -1 is packed as
    // 255.
    return static_cast<uint32_t>(m_hour & 0xFF) | static_cast<uint32_t>(m_minute & 0xFF) << 8 |
           static_cast<uint32_t>(m_second & 0xFFFF) << 16;
}

void CDatumZeit::SetFromTm(const std::tm& tm)
{
    *this = CDatumZeit(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (m_second > 59)
        m_second = 59; // a leap second reads as the last second of the minute
}

void CDatumZeit::SetFromTime(std::time_t time)
{
    std::tm tm{};
    // On failure the day is 0 and the time fields are -1, which IsValid still accepts because it
    // looks no further than the day.
    if (time == static_cast<std::time_t>(-1) || !localtime_r(&time, &tm)) {
        *this = CDatumZeit(0, 0, 0, -1, -1, -1);
        return;
    }
    SetFromTm(tm);
}

void CDatumZeit::SetNow()
{
    SetFromTime(GetClockTime());
}

void CDatumZeit::SetNowUtc()
{
    // Straight from the clock rather than local time minus an offset: the
    // offset may change within the hour that daylight saving switches.
    const std::time_t now = GetClockTime();
    std::tm tm{};
    if (now == static_cast<std::time_t>(-1) || !gmtime_r(&now, &tm)) {
        *this = CDatumZeit(0, 0, 0, -1, -1, -1);
        return;
    }
    SetFromTm(tm);
}

bool CDatumZeit::UtcToLocal()
{
    // Emptiness is tested separately because IsValid lets day 0 through. Every false return leaves
    // the value unchanged.
    if (IsEmpty() || !IsValid())
        return false;
    std::tm utc{};
    utc.tm_year = m_year - 1900;
    utc.tm_mon = m_month - 1;
    utc.tm_mday = m_day;
    utc.tm_hour = m_hour;
    utc.tm_min = m_minute;
    utc.tm_sec = m_second;
    // timegm reads the fields as UTC and normalises them, so 31 April becomes 1 May.
    const std::time_t at = timegm(&utc);
    std::tm local{};
    if (at == static_cast<std::time_t>(-1) || !localtime_r(&at, &local))
        return false;
    SetFromTm(local);
    return true;
}

void CDatumZeit::SetDatePart(const CDatum& d)
{
    m_day = d.GetDay();
    m_month = d.GetMonth();
    m_year = d.GetYear();
}

// Zero and negative spans do nothing. 23:59:50 plus 15 seconds gives second 65, so 5 with a carry,
// minute 60, so 0 with a carry, and hour 24, which becomes 0 on the next day.
void CDatumZeit::AddSeconds(int64_t seconds)
{
    if (seconds <= 0)
        return;
    int64_t second = m_second + seconds;
    int64_t minute = m_minute + second / 60;
    second %= 60;
    int64_t hour = m_hour + minute / 60;
    minute %= 60;
    m_second = static_cast<int32_t>(second);
    m_minute = static_cast<int32_t>(minute);
    if (hour >= 24) {
        CDatum d;
        d.Assign(m_day, m_month, m_year);
        const int64_t days = hour / 24;
        // The day count is capped because CDatum takes an int.
        d.AddDaysYears(days > INT32_MAX ? INT32_MAX : static_cast<int>(days), 0);
        SetDatePart(d);
        hour %= 24;
    }
    m_hour = static_cast<int32_t>(hour);
}

void CDatumZeit::SubtractMinutes(int days, int64_t minutes)
{
    if (minutes < 0) {
        // Going back a negative span is going forward; without this the
        // minutes would pass 59 with nothing to carry them.
        AddSeconds(-minutes * 60);
        minutes = 0;
    }
    int64_t second = m_second;
    int64_t minute = m_minute;
    int64_t hour = m_hour;
    int64_t dayCount = days;
    while (second < 0) {
        second += 60;
        --minute;
    }
    minute -= minutes;
    if (minute < 0) {
        // Rounds up to whole hours: 01:10 less 75 minutes gives minute -65, borrows 2 hours and
        // leaves minute 55. The hour is then -1, which borrows a day below and ends at 23:55 the
        // day before.
        const int64_t borrow = (-minute + 59) / 60;
        minute += borrow * 60;
        hour -= borrow;
    }
    if (hour < 0) {
        const int64_t borrow = (-hour + 23) / 24;
        hour += borrow * 24;
        dayCount += borrow;
    }
    m_second = static_cast<int32_t>(second);
    m_minute = static_cast<int32_t>(minute);
    m_hour = static_cast<int32_t>(hour);
    if (dayCount > 0) {
        CDatum d;
        d.Assign(m_day, m_month, m_year);
        d.Subtract(dayCount > INT32_MAX ? INT32_MAX : static_cast<int>(dayCount), 0, 0);
        SetDatePart(d);
    }
}

// Reads by position, without looking at the separators: 10 characters give a date at midnight, 16
// add hour and minute, 19 or more add the second.
bool CDatumZeit::ParseFixed(const char* text)
{
    const std::string_view t(text ? text : "");
    if (t.size() == 10) {
        *this = CDatumZeit(ToInt(t.substr(8, 2)), ToInt(t.substr(5, 2)), ToInt(t.substr(0, 4)), 0, 0, 0);
    } else if (t.size() == 16 || t.size() >= 19) {
        const int year = ToInt(t.substr(0, 4));
        if (year < 1 || year > 2998) {
            Clear();
            return false;
        }
        const int second = t.size() >= 19 ? ToInt(t.substr(17, 2)) : 0;
        *this = CDatumZeit(ToInt(t.substr(8, 2)), ToInt(t.substr(5, 2)), year, ToInt(t.substr(11, 2)),
                           ToInt(t.substr(14, 2)), second);
    } else {
        return false; // not a form of this reader: the value stays
    }
    if (!IsValid())
        Clear();
    return !IsEmpty();
}

bool CDatumZeit::Parse(const char* text)
{
    // Cleared first, so any failure loses the old value, unlike an unknown length in ParseFixed.
    // Parts are split at separators and need no fixed width, and a missing minute or second stays
    // as Clear left it.
    Clear();
    const std::string_view t(text ? text : "");
    if (t.empty())
        return false;
    const CTokenList words(text, " ");
    const CTokenList date(words.GetAt(0), "-");
    if (date.GetCount() != 3)
        return false;
    m_year = ToInt(date.GetAt(0));
    m_month = ToInt(date.GetAt(1));
    m_day = ToInt(date.GetAt(2));

    if (words.GetCount() > 1) {
        const CTokenList time(words.GetAt(1), ":");
        m_hour = ToInt(time.GetAt(0));
        if (time.GetCount() > 1)
            m_minute = ToInt(time.GetAt(1));
        if (time.GetCount() > 2)
            m_second = ToInt(time.GetAt(2));
    }
    if (!IsValid())
        Clear();
    return !IsEmpty();
}

int GetUtcOffsetMinutes(std::time_t at)
{
    std::tm local{};
    if (!localtime_r(&at, &local))
        return 0;
    // tm_gmtoff is in seconds, positive east of UTC, and includes daylight saving in force at that
    // moment: 7200 gives 120. A failed conversion also returns 0, the same as UTC.
    return static_cast<int>(local.tm_gmtoff / 60);
}

int GetUtcOffsetMinutes()
{
    // Holds for the present moment; a date in another season may need the overload with its own
    // time.
    return GetUtcOffsetMinutes(GetClockTime());
}
