#pragma once
// CDatumZeit: a date with time of day and seconds, for change stamps of
// records, times from servers and the trusted time. All six fields 0 is the
// empty value.
#include <cstdint>
#include <ctime>

#include "foundation/Datum.h"
#include "platform/CString.h"

class CDatumZeit {
public:
    constexpr CDatumZeit() = default;
    /// Stores the six values as given, unchecked (IsValid tells).
    constexpr CDatumZeit(int day, int month, int year, int hour, int minute, int second)
        : m_day(day), m_month(month), m_year(year), m_hour(hour), m_minute(minute), m_second(second) {}

    void Clear() { *this = CDatumZeit(); }
    CDatumZeit& Reset() { Clear(); return *this; }
    bool IsEmpty() const { return m_day == 0; }
    /// True for the empty value, or for year 1600..3000, month 1..12,
    /// day 1..31, hour 0..23, minute 0..59 and second 0..59.
    bool IsValid() const;
    /// Copies all six fields; the result becomes empty when it is not valid.
    void CopyFrom(const CDatumZeit& other);

    int GetDay() const { return m_day; }
    int GetMonth() const { return m_month; }
    int GetYear() const { return m_year; }
    int GetHour() const { return m_hour; }
    int GetMinute() const { return m_minute; }
    int GetSecond() const { return m_second; }

    /// By year, month, day, hour, minute, second.
    bool IsAfter(const CDatumZeit& o) const { return Compare(o) > 0; }
    bool IsNotBefore(const CDatumZeit& o) const { return Compare(o) >= 0; }
    friend bool operator==(const CDatumZeit& a, const CDatumZeit& b) { return a.Compare(b) == 0; }

    /// "yyyy-mm-dd hh:mm:ss", also for the empty value.
    CString Format() const;
    /// The date in the user's format and the time as "hh:mm Uhr", joined by a
    /// blank; a part that is no date or no time is empty.
    CString FormatUser() const;
    /// The date part; no date when the calendar refuses it.
    CDatum GetDatum() const;

    /// The packed forms of stored data: date = day | month << 8 | year << 16,
    /// time = hour | minute << 8 | second << 16. Zero parts stay zero.
    void FromPacked(uint32_t date, uint32_t time);
    uint32_t ToPackedDate() const;
    uint32_t ToPackedTime() const;

    /// A moment (seconds since 1970) in local time. When it cannot be
    /// converted, the date fields become 0 and the time fields -1.
    void SetFromTime(std::time_t time);
    /// The clock in local time.
    void SetNow();
    /// The clock in UTC.
    void SetNowUtc();
    /// Takes the fields as UTC and replaces them by the local time of the
    /// computer's time-zone rules (daylight saving included). False, value
    /// unchanged, for an empty or invalid value or a failed conversion.
    bool UtcToLocal();
    /// The current date-time as the maker's time service reports it, in
    /// local time. False when the service gave no usable answer; the value
    /// is then the local clock's. See TrustedTime.h.
    bool FetchTrusted();

    /// Adds \p seconds (0 or more) with carry into minutes, hours and days.
    void AddSeconds(int64_t seconds);
    /// Goes \p minutes and then \p days back with borrow. A negative minute
    /// count goes forward.
    void SubtractMinutes(int days, int64_t minutes);

    /// Fixed positions: "yyyy-mm-dd", "yyyy-mm-dd hh:mm" or
    /// "yyyy-mm-dd hh:mm:ss" (longer texts are read by the first 19
    /// characters). A read that is not valid empties the value; a text of
    /// any other length below 19 leaves it unchanged. True when a date-time
    /// was set.
    bool ParseFixed(const char* text);
    /// Free form "y-m-d[ h[:m[:s]]]". Anything unreadable or not valid
    /// leaves the value empty; true when a date-time was set.
    bool Parse(const char* text);

private:
    int Compare(const CDatumZeit& o) const;
    void SetFromTm(const std::tm& tm);
    void SetDatePart(const CDatum& d);

    int32_t m_day = 0;
    int32_t m_month = 0;
    int32_t m_year = 0;
    int32_t m_hour = 0;
    int32_t m_minute = 0;
    int32_t m_second = 0;
};

/// Minutes between local time and UTC now, from the computer's time-zone
/// rules: half-hour zones, zones west of UTC and daylight saving included
/// (Berlin in summer 120, Kolkata 330, New York in winter -300).
int GetUtcOffsetMinutes();
/// The same for the moment \p at (seconds since 1970).
int GetUtcOffsetMinutes(std::time_t at);
