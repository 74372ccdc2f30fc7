/*
 * Holds a time of day as hour and minute, filled from numbers, the program's clock or typed text,
 * and writes it out again. Set and Parse check both values before storing either, so a refused
 * input leaves the old time standing. Besides 0:00 to 23:59 they let the pair -1 and 0 through.
 */
#include "foundation/Uhrzeit.h"

#include <string_view>

#include "foundation/LeadingInt.h"
#include "foundation/Today.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"

namespace {

constexpr UINT kUhrFormatId = 29020; // "%02d:%02d Uhr"
constexpr int kFrench = 3;

bool InRange(int hour, int minute)
{
    // The cast turns negative values into huge ones, so one comparison rejects both sides.
    return static_cast<unsigned>(hour) <= 23u && static_cast<unsigned>(minute) <= 59u;
}

} // namespace

bool CUhrzeit::Set(int hour, int minute)
{
    if (!(hour == -1 && minute == 0) && !InRange(hour, minute))
        return false;
    m_hour = hour;
    m_minute = minute;
    return true;
}

void CUhrzeit::CopyFrom(const CUhrzeit& other)
{
    Set(other.m_hour, other.m_minute);
}

void CUhrzeit::SetNow()
{
    std::tm now{};
    if (!GetLocalClock(now)) {
        m_hour = -1;
        m_minute = -1;
        return;
    }
    m_hour = now.tm_hour;
    m_minute = now.tm_min;
}

bool CUhrzeit::IsAfter(const CUhrzeit& o) const
{
    // Minutes count only when the hours are equal; an hour of -1 lies before every real time.
    return m_hour != o.m_hour ? m_hour > o.m_hour : m_minute > o.m_minute;
}

CString CUhrzeit::FormatUhr() const
{
    CString text;
    if (!IsSet())
        return text;
    FormatStringResource(text, kUhrFormatId, m_hour, m_minute);
    return text;
}

CString CUhrzeit::Format() const
{
    CString text;
    if (!IsSet())
        return text;
    // Five past nine is "9h05" in French and "09:05" otherwise.
    if (GetSprachIndex() == kFrench)
        text.Format("%dh%02d", m_hour, m_minute);
    else
        text.Format("%02d:%02d", m_hour, m_minute);
    return text;
}

bool CUhrzeit::Parse(const char* text)
{
    const std::string_view t(text ? text : "");
    if (t.empty()) {
        Clear();
        return true;
    }
    const char* sep = ":";
    // A dot separates only when there is no colon, as in "8.30".
    if (t.find(':') == std::string_view::npos && t.find('.') != std::string_view::npos)
        sep = ".";
    const CTokenList parts(text, sep);

    int hour = 0;
    int minute = 0;
    if (parts.GetCount() == 1) {
        if (t.size() == 3 || t.size() == 4) { // hmm or hhmm
            // The last two characters are the minutes: "830" gives 8 and 30, "1745" gives 17 and
            // 45. Other lengths are read as an hour alone.
            hour = ReadLeadingInt(t.substr(0, t.size() - 2));
            minute = ReadLeadingInt(t.substr(t.size() - 2));
        } else {
            hour = ReadLeadingInt(t);
        }
        if (!InRange(hour, minute))
            return false;
    } else {
        // Parts after the second are ignored: "12:30:45" gives 12:30.
        hour = ReadLeadingInt(parts.GetAt(0).view());
        minute = ReadLeadingInt(parts.GetAt(1).view());
        if (!(hour == -1 && minute == 0) && !InRange(hour, minute))
            return false;
    }
    m_hour = hour;
    m_minute = minute;
    return true;
}
