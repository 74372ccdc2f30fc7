#pragma once
// CUhrzeit: a time of day without seconds (booking times, logs, mail
// stamps). Hour -1 is "no time"; a new value starts as no time.
#include <cstdint>

#include "platform/CString.h"

class CUhrzeit {
public:
    constexpr CUhrzeit() = default;

    void Clear() { m_hour = -1; m_minute = 0; }
    /// Sets hour 0..23 and minute 0..59, or no time as (-1, 0). Anything
    /// else is refused: false, value unchanged.
    bool Set(int hour, int minute);
    /// Copies a valid time or no time; an invalid source changes nothing.
    void CopyFrom(const CUhrzeit& other);
    /// Hour and minute of the clock in local time; -1 for both when the
    /// clock cannot be read.
    void SetNow();
    /// The same clock: the program keeps no correction of its own.
    void SetNowCorrected() { SetNow(); }

    bool IsSet() const { return m_hour >= 0; }
    int GetHour() const { return m_hour; }
    int GetMinute() const { return m_minute; }

    /// By hour, then minute; no time lies before 00:00.
    bool IsAfter(const CUhrzeit& o) const;
    bool IsBefore(const CUhrzeit& o) const { return o.IsAfter(*this); }
    friend bool operator==(const CUhrzeit&, const CUhrzeit&) = default;

    /// "07:05 Uhr" (translated); empty for no time.
    CString FormatUhr() const;
    /// "07:05", or "7h05" when the interface language is French; empty for
    /// no time.
    CString Format() const;
    /// Reads 9, 930, 0930, 9:30 or 9.30. An empty text gives no time and
    /// succeeds; an unreadable or out-of-range time returns false and
    /// leaves the value unchanged.
    bool Parse(const char* text);

private:
    int32_t m_hour = -1;
    int32_t m_minute = 0;
};
