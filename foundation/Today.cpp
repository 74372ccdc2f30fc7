/*
 * Reads the time through one atomic function pointer, so swapping the source shifts the seconds,
 * the local time and the date alike.
 */
#include "foundation/Today.h"

#include <atomic>

namespace {

std::time_t SystemClock()
{
    return std::time(nullptr);
}

std::atomic<ClockSource> g_clock{&SystemClock};

} // namespace

void SetClockSource(ClockSource source)
{
    g_clock.store(source ? source : &SystemClock);
}

std::time_t GetClockTime()
{
    return g_clock.load()();
}

bool GetLocalClock(std::tm& out)
{
    const std::time_t now = GetClockTime();
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &out) != nullptr;
}

void GetToday(CDatum& out)
{
    std::tm now{};
    if (!GetLocalClock(now)) {
        out.Clear();
        return;
    }
    // std::tm counts months from 0 and years from 1900: 4 and 100 become month 5 of 2000.
    out = CDatum(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
}

CDatum GetToday()
{
    CDatum today;
    GetToday(today);
    return today;
}
