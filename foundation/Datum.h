#pragma once
// CDatum: the program's calendar date, a small value of day, month and year.
//
// A day of 0 or less is "no date". Every year divisible by 4 is a leap year
// (1900 and 2100 included), so dates of the stored range behave the same
// in every file. The stored day may exceed the month's length after month
// arithmetic (31 March minus a month keeps day 31 in April); comparisons,
// texts and the other readings use the effective day, limited to the
// month's length, while ToNumber and AddDays work on the stored day.
#include <compare>
#include <cstdint>

#include "platform/CString.h"

class CDatum {
public:
    constexpr CDatum() = default;
    /// Stores the three values as given, unchecked (SetDate checks).
    constexpr CDatum(int32_t day, int32_t month, int32_t year) : m_day(day), m_month(month), m_year(year) {}

    // --- setting and reading -------------------------------------------
    void Clear() { *this = CDatum(); }
    /// Today's date from the clock (no date when it cannot be read).
    void SetToday();
    /// Validated set. Refused (false, value unchanged) for a month outside
    /// 1..12, a day below 1 or a year outside 0..2100. A day beyond the
    /// month's length becomes its last day; years 0..50 mean 2000..2050,
    /// 51..99 mean 1951..1999.
    bool SetDate(int day, int month, int year);
    /// Clears, then takes \p a as yyyymmdd without check when it is above
    /// 10000000 and \p b and \p c are 0; otherwise SetDate(a, b, c).
    /// Returns whether a date is set.
    bool Assign(int a, int b = 0, int c = 0);
    /// Sets the values when day is 1..32, month 1..12 and year 1..2999;
    /// otherwise clears. Readings limit day 32 to the month's length.
    void SetRaw(int day, int month, int year);
    /// The packed form of records: day | month << 8 | year << 16, 0 = no date.
    void FromPacked(uint32_t value);
    uint32_t ToPacked() const;
    /// yyyymmdd from the stored fields; 0 for no date or a negative result.
    int32_t ToNumber() const;
    /// Only on a set date: limited to 1..the month's length.
    void SetDay(int day);
    void CopyFrom(const CDatum& other) { *this = other; }
    /// A copy whose stored day is the effective day.
    CDatum GetClamped() const;

    bool IsSet() const { return m_day > 0; }
    /// The effective day (the stored day limited to the month's length).
    int GetDay() const;
    int GetStoredDay() const { return m_day; }
    int GetMonth() const { return m_month; }
    int GetYear() const { return m_year; }
    /// The length of the date's month; 30 when no date is set.
    int DaysInMonth() const;
    /// True for no date, or for a date with effective day 1..31, month
    /// 1..12 and year 0..2100.
    bool IsValid() const;

    /// Length of \p month in \p year; 30 for a month outside 1..12.
    static int MonthLength(int month, int year);
    static bool IsLeapYear(int year) { return year % 4 == 0; }

    // --- comparison: year, month, effective day; no date is all zero -----
    bool IsEqual(const CDatum& o) const { return Compare(o) == 0; }
    bool IsNotEqual(const CDatum& o) const { return Compare(o) != 0; }
    bool IsBefore(const CDatum& o) const { return Compare(o) < 0; }
    bool IsAfter(const CDatum& o) const { return Compare(o) > 0; }
    bool IsNotBefore(const CDatum& o) const { return Compare(o) >= 0; }
    bool IsNotAfter(const CDatum& o) const { return Compare(o) <= 0; }
    friend bool operator==(const CDatum& a, const CDatum& b) { return a.IsEqual(b); }
    friend std::strong_ordering operator<=>(const CDatum& a, const CDatum& b) { return a.Compare(b) <=> 0; }

    // --- arithmetic ----------------------------------------------------
    /// Adds \p n days to the stored day, carrying into later months.
    void AddDays(int n);
    /// Goes \p n days back from the effective day, borrowing earlier months.
    void SubDays(int n);
    /// Days from \p earlier to this date; \p earlier must not be later
    /// (a later one gives the plain difference of the days).
    int DaysSince(const CDatum& earlier) const;
    /// Whole months between the two dates in either order; the last day of
    /// a month to the last day of another counts whole months.
    int MonthsBetween(const CDatum& other) const;
    /// Goes \p n months back; the stored day is kept.
    void SubMonths(int n);
    /// Goes back the given years and months, then \p days days from the
    /// effective day; the day ends limited to the month's length.
    void Subtract(int days, int months, int years);
    /// Adds \p years, then \p days days from the effective day.
    void AddDaysYears(int days, int years);
    /// 1 for 1 January.
    int DayOfYear() const;

    // --- calendar ------------------------------------------------------
    /// 0 = Monday .. 6 = Sunday; -1 for no date; 0 for years before 1900.
    int GetWeekday() const;
    /// ISO 8601 week number (week 1 holds the year's first Thursday).
    int GetWeekNumber() const;
    /// Moves to the Monday of week \p week of the date's year. Returns the
    /// result of SetDate.
    bool SetWeekStart(int week);

    // --- texts: empty for no date unless said otherwise ------------------
    /// "%02d.%02d.%04d" whatever the user's format (settings files).
    CString FormatDotted() const;
    /// "%04d-%02d-%02d"; "0000-00-00" for no date.
    CString FormatIso() const;
    /// "%04d%02d%02d"; all zeros for no date.
    CString FormatCompact() const;
    /// Day and month in the user's format (14.03, 03/14, ...).
    CString FormatDayMonth() const;
    /// "Freitag, 14. März 2025" (month first for the month-first formats).
    CString FormatLong() const;
    /// The translated name of the date's month; empty outside 1..12.
    CString GetMonthName() const;

    // --- parsing: true when a date was set --------------------------------
    /// Everything a user types into a date field: 14.3.2025, 14.3., 14,
    /// 1403, 140325, 14032025, a range 1.3.2025-31.3.2025 (its start), ISO
    /// dates, or the user's own format when that is not 0. False when the
    /// text gives no date; an ISO date the calendar refuses (2024-13-01)
    /// leaves the old value in place, the other failures may change it.
    bool Parse(const char* text);
    /// A date the user typed into a date field, read as Parse reads it but
    /// strictly: only digits and date separators, and a day beyond its
    /// month (32.12., 31.4.) or a year that is none is refused rather than
    /// made into another date. False, the value unchanged, when refused.
    bool ParseTyped(const char* text);
    /// Dates in the user's format (and CSV dates in the day-first formats).
    bool ParseUserFormat(const char* text);
    /// Month-first dates (m/d/y) of bank statement files.
    bool ParseMonthFirst(const char* text);
    /// d.m.y as written to settings files.
    bool ParseDotted(const char* text);
    /// yyyy-mm-dd and yyyymmdd. The dash form keeps the previous value when
    /// the date is refused; the other failures clear it.
    bool ParseIso(const char* text);
    /// The date part of a server result row: yyyymmdd, yyyy-mm-dd or
    /// yyyy-mm-dd hh:mm:ss; anything else clears.
    bool ParseIsoOrCompact(const char* text);

private:
    int Compare(const CDatum& o) const;
    void CarryForward(int64_t day);
    void BorrowBack(int64_t day);

    int32_t m_day = 0;
    int32_t m_month = 0;
    int32_t m_year = 0;
};

/// The date in the user's format (GetDatumFormat); empty for no date.
CString FormatDatum(const CDatum& datum);
/// "%04d-%02d-%02d" of the three numbers (exports write it for every row).
CString IsoText(int year, int month, int day);
/// 53 when 1 January is a Thursday, or a Wednesday in a leap year; else 52.
/// Two-digit years are expanded as by CDatum::SetDate.
int GetWeeksInYear(int year);
/// Translated month name, 0 = January; any other index gives January.
CString GetMonthNameByIndex(int index);
/// Translated weekday name, 0 = Monday; any other index gives Monday.
CString GetWeekdayNameByIndex(int index);
