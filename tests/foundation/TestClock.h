#pragma once
// Test helpers that pin the program's clock and the process's time zone, so
// tests of "today" never depend on when or where they run.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "foundation/Translate.h"
#include "foundation/Today.h"

/// Sets the time zone of the process for the scope of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

/// Pins the clock to a UTC moment and the zone to Europe/Berlin (or \p tz)
/// for the scope of the object.
class PinnedClock {
public:
    PinnedClock(int year, int month, int day, int hour, int minute, int second = 0,
                const char* tz = "Europe/Berlin")
        : m_zone(tz)
    {
        std::tm utc{};
        utc.tm_year = year - 1900;
        utc.tm_mon = month - 1;
        utc.tm_mday = day;
        utc.tm_hour = hour;
        utc.tm_min = minute;
        utc.tm_sec = second;
        Now() = timegm(&utc);
        SetClockSource([] { return Now(); });
    }
    ~PinnedClock() { SetClockSource(nullptr); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

private:
    static std::time_t& Now()
    {
        static std::time_t now = 0;
        return now;
    }
    ScopedTimeZone m_zone;
};

/// Sets the user's date format for the scope of the object.
class ScopedDatumFormat {
public:
    explicit ScopedDatumFormat(int format) : m_old(GetDatumFormat()) { SetDatumFormat(format); }
    ~ScopedDatumFormat() { SetDatumFormat(m_old); }
    ScopedDatumFormat(const ScopedDatumFormat&) = delete;
    ScopedDatumFormat& operator=(const ScopedDatumFormat&) = delete;

private:
    int m_old;
};
