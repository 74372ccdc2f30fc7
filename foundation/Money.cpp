#include "foundation/Money.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/LeadingInt.h"
#include "foundation/TokenList.h"

namespace {

// The two texts are set on the user-interface thread; the lock only keeps a
// stray reader on another thread from seeing a half-written text.
std::mutex g_moneyLock;

CString& DecimalMark()
{
    static CString mark(",");
    return mark;
}

CString& Waehrung()
{
    static CString waehrung("EUR");
    return waehrung;
}

// "%03d" / "%04d" with \p mark before the last two digits: 0,05 / -0,05.
CString PlainText(int32_t betrag, const CString& mark)
{
    // The digits without printf (exports write one amount per booking),
    // zero-padded to three digits after the sign.
    char digits[16];
    std::string text(digits, std::to_chars(digits, digits + sizeof digits, betrag).ptr);
    const size_t sign = betrag < 0 ? 1 : 0;
    if (text.size() < sign + 3)
        text.insert(sign, sign + 3 - text.size(), '0');
    text.insert(text.size() - 2, mark.view());
    return CString(text);
}

CString WithUnit(CString text, const char* unit)
{
    if (unit && *unit) {
        text += ' ';
        text += unit;
    }
    return text;
}

CString WrapRed(const CString& text)
{
    return "<red>" + text;
}

// The grouped amount with its unit, behind "<red>" when \p red. Written
// in one piece without printf: the lists format an amount for every cell.
CString GroupedText(int32_t betrag, const char* unit, bool red)
{
    const CString mark = GetDecimalMark();
    const char grouping = mark == "," ? '.' : ',';
    // The whole part from the end. 64 bits: the smallest amount has no
    // 32-bit absolute value.
    uint64_t rest = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(betrag)));
    char whole[32];
    char* p = whole + sizeof whole;
    const int cents = static_cast<int>(rest % 100);
    rest /= 100;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            *--p = grouping;
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
        ++digits;
    } while (rest > 0);
    if (betrag < 0)
        *--p = '-';

    std::string text;
    if (red)
        text += "<red>";
    text.append(p, whole + sizeof whole);
    text += mark.view();
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    if (unit && *unit) {
        text += ' ';
        text += unit;
    }
    return CString(std::move(text));
}

} // namespace

CString GetDecimalMark(const char* newMark)
{
    std::lock_guard guard(g_moneyLock);
    CString& mark = DecimalMark();
    if (mark.IsEmpty())
        mark = ',';
    if (newMark && *newMark)
        mark = newMark;
    return mark;
}

CString GetWaehrung()
{
    std::lock_guard guard(g_moneyLock);
    return Waehrung();
}

CString GetWaehrung(const char* newWaehrung)
{
    std::lock_guard guard(g_moneyLock);
    if (newWaehrung)
        Waehrung() = newWaehrung;
    return Waehrung();
}

CString FormatBetragPlain(int32_t betrag, const char* unit)
{
    return WithUnit(PlainText(betrag, GetDecimalMark()), unit);
}

CString FormatBetragWaehrung(int32_t betrag)
{
    return PlainText(betrag, GetDecimalMark()) + ' ' + GetWaehrung();
}

CString FormatBetragPunkt(int32_t betrag)
{
    return PlainText(betrag, ".");
}

CString FormatZahlEinheit(int32_t zahl, const char* unit)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, zahl).ptr;
    return WithUnit(CString(digits, int(end - digits)), unit);
}

CString FormatSigned(int32_t zahl, const char* unit)
{
    const int64_t absolute = std::llabs(static_cast<int64_t>(zahl));
    CString text;
    text.Format("%s%lld", zahl > 0 ? "+" : zahl < 0 ? "-" : "", static_cast<long long>(absolute));
    return WithUnit(text, unit);
}

CString FormatBetragKurz(int32_t betrag, const char* unit)
{
    if (betrag % 100 == 0)
        return FormatZahlEinheit(betrag / 100, unit);
    return FormatBetragPlain(betrag, unit);
}

CString FormatBetragRot(int32_t betrag)
{
    const CString text = FormatBetragPlain(betrag);
    return betrag < 0 ? WrapRed(text) : text;
}

CString FormatBetragGrouped(int32_t betrag, const char* unit)
{
    return GroupedText(betrag, unit, false);
}

CString FormatBetragGroupedWaehrung(int32_t betrag)
{
    return FormatBetragGrouped(betrag, GetWaehrung());
}

CString FormatBetrag(int32_t betrag, const char* unit)
{
    return GroupedText(betrag, unit, betrag < 0);
}

int32_t ParseBetrag(const char* text, bool* tooLarge)
{
    std::string kept;
    for (const char* p = text ? text : ""; *p; ++p) {
        if ((*p >= '0' && *p <= '9') || *p == ',' || *p == '-' || *p == '.')
            kept += *p;
    }
    if (!kept.empty() && kept.back() == '.')
        kept.pop_back(); // "12." and "12.-" as typed

    const size_t comma = kept.find(',');
    const size_t dot = kept.find('.');
    char mark = 0;
    if (comma != std::string::npos && (dot == std::string::npos || dot < comma)) {
        mark = ',';
        if (dot != 0)
            std::erase(kept, '.');
    } else if (dot != std::string::npos) {
        mark = '.';
        if (comma != 0)
            std::erase(kept, ',');
    }

    bool overflow = false;
    int64_t result = 0;
    if (!mark) {
        result = int64_t{ReadLeadingInt(kept, &overflow)} * 100;
    } else {
        // The whole part is the first piece, the fraction the first two
        // characters of the second; further pieces are ignored.
        const char separator[2] = {mark, '\0'};
        const CTokenList pieces(kept.c_str(), separator);
        const CString first = pieces.GetAt(0);
        const CString second = pieces.GetAt(1);

        const int64_t whole = ReadLeadingInt(first.view(), &overflow);
        int64_t fraction = ReadLeadingInt(second.Left(2).view());
        if (second.GetLength() == 1)
            fraction *= 10; // 12,5 means 12,50
        const bool negative = whole < 0 || (whole == 0 && first.GetAt(0) == '-');
        result = negative ? whole * 100 - fraction : whole * 100 + fraction;
    }
    const bool beyond =
        overflow || result > std::numeric_limits<int32_t>::max() || result < -std::numeric_limits<int32_t>::max();
    if (tooLarge)
        *tooLarge = beyond;
    if (beyond)
        return 0;
    return static_cast<int32_t>(result);
}

namespace {

bool IsBetragDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether \p whole is grouped by \p mark as written: a first group of one
// to three digits not starting with 0, then groups of exactly three, each
// after one mark ("1.234.567", "12 345").
bool IsBetragGrouped(std::string_view whole, char mark)
{
    const size_t first = whole.find(mark);
    if (first == 0 || first > 3 || first == std::string_view::npos || whole[0] == '0')
        return false;
    for (size_t i = 0; i < first; ++i)
        if (!IsBetragDigit(whole[i]))
            return false;
    for (size_t i = first; i < whole.size(); i += 4) {
        if (whole[i] != mark || i + 4 > whole.size())
            return false;
        for (size_t k = i + 1; k < i + 4; ++k)
            if (!IsBetragDigit(whole[k]))
                return false;
    }
    return true;
}

// Whether a mark that stands alone groups in a file that shows \p file:
// a "." where the file never writes it as its decimal mark, a "," only
// where the file writes "." and never ",".
bool GroupsAlone(char mark, DateiDezimalzeichen file)
{
    if (mark == '.')
        return file == DateiDezimalzeichen::Keines || file == DateiDezimalzeichen::Komma;
    return file == DateiDezimalzeichen::Punkt;
}

}  // namespace

char ShownDecimalMark(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && (text.back() == '-' || text.back() == '+'))
        text.remove_suffix(1);   // a sign behind the amount
    const size_t mark = text.find_last_of(",.");
    if (mark == std::string_view::npos)
        return 0;
    const std::string_view after = text.substr(mark + 1);
    if (after.empty() || after.size() > 2 || !IsBetragDigit(after[0]) || !IsBetragDigit(after.back()))
        return 0;
    return text[mark];
}

DateiDezimalzeichen AddShownMark(DateiDezimalzeichen file, char shown)
{
    const int bit = shown == ',' ? int(DateiDezimalzeichen::Komma) : shown == '.' ? int(DateiDezimalzeichen::Punkt) : 0;
    return DateiDezimalzeichen(int(file) | bit);
}

BetragLesung ReadBetragText(std::string_view text, BetragHerkunft herkunft, int32_t& betrag, DateiDezimalzeichen file,
                            bool* nachDatei)
{
    const bool datei = herkunft == BetragHerkunft::Datei;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string s(text);
    bool negative = false;
    const bool signFirst = !s.empty() && (s[0] == '-' || s[0] == '+');
    if (signFirst) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    // "12,-" and "12,--": whole units, as written on receipts.
    const size_t beforeDashes = s.find_last_not_of('-');
    const size_t dashes = beforeDashes == std::string::npos ? 0 : s.size() - beforeDashes - 1;
    if (dashes >= 1 && dashes <= 2 && beforeDashes > 0 && (s[beforeDashes] == ',' || s[beforeDashes] == '.') &&
        IsBetragDigit(s[beforeDashes - 1])) {
        s.erase(beforeDashes + 1);
    } else if (datei && !signFirst && dashes == 1) {
        negative = true;   // "12,50-" as some banks write a debit
        s.pop_back();
    } else if (datei && !signFirst && dashes == 0 && !s.empty() && s.back() == '+') {
        s.pop_back();      // "12,50+", a credit
    }
    // Digits, marks and single blanks between digits; no two marks in a row.
    bool digit = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (IsBetragDigit(c)) {
            digit = true;
            continue;
        }
        if (c != ',' && c != '.' && c != ' ')
            return BetragLesung::KeinBetrag;
        if (i + 1 < s.size() && !IsBetragDigit(s[i + 1]))
            return BetragLesung::KeinBetrag;
        if (c == ' ' && (i == 0 || !IsBetragDigit(s[i - 1])))
            return BetragLesung::KeinBetrag;
    }
    if (!digit)
        return BetragLesung::KeinBetrag;

    // Which mark is the decimal mark, which one groups.
    const size_t comma = s.find(','), dot = s.find('.');
    char decimal = 0;
    char group = s.find(' ') != std::string::npos ? ' ' : 0;
    if (comma != std::string::npos && dot != std::string::npos) {
        if (datei)
            decimal = s.rfind(',') > s.rfind('.') ? ',' : '.';
        else
            decimal = GetDecimalMark() == "," ? ',' : '.';
        if (group)
            return BetragLesung::KeinBetrag;   // grouped by a blank and a mark
        group = decimal == ',' ? '.' : ',';
    } else if (comma != std::string::npos || dot != std::string::npos) {
        const char mark = comma != std::string::npos ? ',' : '.';
        const bool several = s.find(mark) != s.rfind(mark);
        if (nachDatei && datei && !group && (several || IsBetragGrouped(s, mark)))
            *nachDatei = true;
        if (several) {
            // Only marks that group: a file's "1.234.567"; typed, the
            // amount might be meant as 1.234,567 as well, and a file
            // groups by a mark alone only where it never writes it as its
            // decimal mark ("1,234,567" in a file of "12.50").
            if (!datei || group || !GroupsAlone(mark, file))
                return BetragLesung::KeinBetrag;
            group = mark;
        } else if (datei && !group && GroupsAlone(mark, file) && IsBetragGrouped(s, mark)) {
            group = mark;   // "1.234" of a German file, "1,000" of an English one
        } else {
            decimal = mark;
        }
    }
    const size_t at = decimal ? s.find(decimal) : s.size();
    const std::string_view whole = std::string_view(s).substr(0, at);
    const std::string_view fraction = decimal ? std::string_view(s).substr(at + 1) : std::string_view();
    for (const char c : fraction)
        if (!IsBetragDigit(c))
            return BetragLesung::KeinBetrag;   // a mark after the decimal mark
    if (whole.find_first_not_of("0123456789") != std::string_view::npos &&
        (!group || !IsBetragGrouped(whole, group)))
        return BetragLesung::KeinBetrag;
    // A third fraction digit cannot be held in hundredths. Not even a 0:
    // "1,000" may be a thousand whose file groups by ",".
    if (fraction.size() > 2)
        return BetragLesung::KeinBetrag;

    std::string digits;
    for (const char c : whole)
        if (IsBetragDigit(c))
            digits += c;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > 8)
        return BetragLesung::ZuGross;   // counted before converting: no number of digits overflows
    int64_t value = digits.empty() ? 0 : std::stoll(digits);
    int64_t cents = 0;
    if (!fraction.empty())
        cents = (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
    value = value * 100 + cents;
    if (value > std::numeric_limits<int32_t>::max())
        return BetragLesung::ZuGross;
    betrag = static_cast<int32_t>(negative ? -value : value);
    return BetragLesung::Gelesen;
}
