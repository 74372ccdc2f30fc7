/*
 * Keeps the calculator's numbers as text between key presses and turns them into doubles just for
 * one operation. Type collects the entry; ApplyOperator first works off the operation left
 * pending, with the result on the left and the entry on the right, and then stores the new one, so
 * an operator takes effect one step later. Computed values pass through SetResult and
 * FormatResult, so the next step starts from the rounded text. GetBetrag reads that same text
 * through GetHundredths, without a double in between.
 */
#include "dialogs/RechnerLogik.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

/// The leading number of a text with a point as decimal mark ("1.2.3" reads
/// 1.2); 0 for a text without one. Independent of the process locale.
double ReadNumber(const CString& text)
{
    const char* begin = text.GetString();
    const char* end = begin + text.GetLength();
    double value = 0;
    const auto r = std::from_chars(begin, end, value, std::chars_format::fixed);
    return r.ec == std::errc() ? value : 0.0;
}

/// Rounds the digits "int.frac" (no sign) to two decimals, half up.
std::string RoundToHundredths(const std::string& digits)
{
    const size_t point = digits.find('.');
    std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : digits.substr(point + 1);
    // The third decimal alone decides, and it must be looked at before resize cuts it off.
    const bool up = frac.size() > 2 && frac[2] >= '5';
    frac.resize(2, '0');
    std::string all = whole + frac;
    if (up) {
        // Carries over a run of nines: 9.995 gives "999", which turns into "000"; i then falls
        // below 0 and a leading 1 makes it "10.00".
        int i = int(all.size()) - 1;
        while (i >= 0 && all[size_t(i)] == '9')
            all[size_t(i--)] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[size_t(i)];
    }
    return all.substr(0, all.size() - 2) + "." + all.substr(all.size() - 2);
}

}  // namespace

CString CRechnerLogik::FormatResult(double value)
{
    if (!std::isfinite(value))
        return "0";
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    // Fifteen significant digits are what a double holds exactly; rounding
    // the decimal text of those (not the binary value) gives 2.68 for 2.675.
    const int intDigits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    // Up to 12 whole digits leave at least three decimals, which RoundToHundredths needs to round;
    // from 13 on, to_chars itself rounds to two.
    const int decimals = intDigits < 13 ? 15 - intDigits : 2;
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return "0";
    std::string text = RoundToHundredths(std::string(buffer, r.ptr));
    // The text ends in a point and two digits here, so the point stops the loop and "100.00" keeps
    // the zeros of its whole part.
    while (text.size() >= 2 && text.back() == '0')
        text.pop_back();
    if (text.size() >= 2 && text.back() == '.')
        text.pop_back();
    // -0.001 has become "0" by now and must not show as "-0".
    if (negative && text != "0")
        text.insert(text.begin(), '-');
    return CString(text.c_str());
}

void CRechnerLogik::SetResult(double value)
{
    m_result = FormatResult(value);
}

void CRechnerLogik::Type(char c)
{
    if (m_entry.GetLength() > 11)
        return;
    m_entry += c;
    m_entering = 1;
    m_display = m_entry;
}

void CRechnerLogik::ApplyOperator(int op)
{
    // With nothing typed since the last operation the result stays, and a second operator merely
    // replaces the pending one.
    if (m_entering) {
        const double r = ReadNumber(m_result);
        const double e = ReadNumber(m_entry);
        switch (m_pending) {
        case kNone:
        case kEquals: SetResult(e); break;
        case kAdd: SetResult(e + r); break;
        case kSubtract: SetResult(r - e); break;
        case kMultiply: SetResult(e * r); break;
        case kDivide: SetResult(e == 0 ? 0.0 : r / e); break;
        case kPercent: {
            // A tenth of the result in hundredths, rounded half away from
            // zero; read from the result text, so no binary rounding enters.
            int64_t hundredths = 0;
            double t = std::trunc(r * 10);
            // 12.5 gives 1250 hundredths, so t is 125, then 130, and the result 0.13.
            if (GetHundredths(m_result, hundredths))
                t = double(hundredths / 10);
            t += t >= 0 ? 5 : -5;
            SetResult(std::trunc(t / 10) / 100);
            break;
        }
        default: break;
        }
    }
    m_entering = 0;
    m_pending = op;
    m_entry.Empty();
    m_display = m_result.IsEmpty() ? CString("0") : m_result;
}

void CRechnerLogik::Percent()
{
    // For 200 x 15 the first call multiplies to 3000 and leaves kPercent pending; m_entering is
    // then set by hand so that the second call works it off, giving 30.
    ApplyOperator(kPercent);
    m_entering = 1;
    ApplyOperator(kEquals);
}

void CRechnerLogik::Clear()
{
    m_pending = kNone;
    // Must come before m_result is emptied; a number half typed is dropped here.
    m_entry = m_result;
    m_entering = 1;
    m_result.Empty();
    m_display = m_entry.IsEmpty() ? CString("0") : m_entry;
}

void CRechnerLogik::ClearAll()
{
    m_result.Empty();
    m_entry.Empty();
    m_entering = 0;
    m_pending = kNone;
    m_display = "0";
}

bool CRechnerLogik::GetHundredths(const CString& text, int64_t& out)
{
    out = 0;
    std::string t = text.GetString();
    const size_t point = t.find('.');
    // Brings the text to exactly two decimals, so that dropping the point multiplies by 100: "7"
    // becomes "700", "12.5" becomes "12.50"; further decimals are cut, not rounded.
    if (point == std::string::npos || point + 1 == t.size())
        t = t.substr(0, point) + "00";
    else if (t.size() - point - 1 == 1)
        t += "0";
    else
        t = t.substr(0, point + 3);
    std::string digits;
    for (char c : t)
        if (c != '.')
            digits += c;
    if (digits.empty() || digits == "-")
        return true;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

bool CRechnerLogik::GetBetrag(int32_t& betrag) const
{
    betrag = 0;
    int64_t hundredths = 0;
    // The largest amount that fits is 21474836.47.
    if (!GetHundredths(m_result, hundredths) || hundredths < std::numeric_limits<int32_t>::min() ||
        hundredths > std::numeric_limits<int32_t>::max())
        return false;
    betrag = int32_t(hundredths);
    return true;
}

int32_t CRechnerLogik::GetBetrag() const
{
    int32_t betrag = 0;
    GetBetrag(betrag);
    return betrag;
}
