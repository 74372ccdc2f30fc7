/*
 * Formats in two passes over the same parser. The first reduces the format to a list of argument
 * kinds and compares it with the arguments given; the second prints each conversion with its own
 * snprintf call, from a specification rebuilt out of the parsed parts. So snprintf is not handed
 * the caller's format itself, and each call gets one value of a type that fits. The text grows in
 * a local string and reaches the caller's only at the end.
 */
#include "foundation/SafeFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One conversion of a format, as parsed.
struct Spec {
    std::string flags;
    int width = -1;         // -1: none
    bool widthStar = false;
    int precision = -1;     // -1: none
    bool precisionStar = false;
    char length = 0;        // 'h' (also hh) or 0; other modifiers are dropped
    bool hh = false;
    char conv = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number at \p p; false on overflow or a following '$'.
bool ReadNumber(const char*& p, int& value)
{
    // The limit is tested after each digit, so v stays at or below 1000009 and cannot overflow. In
    // "%1$s" the 1 is read as a number, then the '$' marks a positional argument and the format is
    // refused.
    long long v = 0;
    while (IsDigit(*p)) {
        v = v * 10 + (*p++ - '0');
        if (v > 100000)
            return false;   // no field is that wide; refuse rather than overflow
    }
    value = static_cast<int>(v);
    return *p != '$';
}

// Parses the conversion after the '%' at \p p; \p p ends after it.
bool ParseSpec(const char*& p, Spec& s)
{
    // The test of *p is needed because strchr also finds the closing NUL of its list; without it
    // the end of the format would pass as a flag and the loop would run on past it.
    while (*p && std::strchr("-+ #0'", *p))
        s.flags += *p++;
    if (*p == '*') {
        s.widthStar = true;
        ++p;
    } else if (IsDigit(*p) && !ReadNumber(p, s.width)) {
        return false;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            s.precisionStar = true;
            ++p;
        } else {
            // A point without digits means precision 0, as printf has it: "%.f" prints no
            // decimals.
            s.precision = 0;
            if (IsDigit(*p) && !ReadNumber(p, s.precision))
                return false;
        }
    }
    // Only h and hh are remembered, since they narrow the value that is printed. The others are
    // skipped because AppendInteger puts in its own "ll".
    switch (*p) {
    case 'h':
        s.length = 'h';
        if (*++p == 'h') {
            s.hh = true;
            ++p;
        }
        break;
    case 'l':
        if (*++p == 'l')
            ++p;
        if (*p == 'c' || *p == 's')
            return false;   // wide characters: not in our texts
        break;
    case 'j': case 'z': case 't': case 'q':
        ++p;
        break;
    case 'L':
        return false;       // long double: never passed
    default:
        break;
    }
    s.conv = *p;
    if (!s.conv || !std::strchr("diuoxXcsfFeEgGaAp", s.conv))
        return false;       // %n, %m, unknown or cut off
    ++p;
    return true;
}

// Relies on ParseSpec having let through only known letters: what is left for the default is d, i,
// u, o, x, X and c, all of which take an integer.
char KindOf(char conv)
{
    switch (conv) {
    case 's': return 's';
    case 'p': return 'p';
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': return 'f';
    default: return 'i';
    }
}

// Integers and doubles are not converted into each other: a variadic call would read the wrong
// kind of value. A text also fits %p, which then prints its address.
bool Fits(char kind, const FormatArg& a)
{
    switch (kind) {
    case 'i': return a.kind() == FormatArg::Integer || a.kind() == FormatArg::Unsigned;
    case 'f': return a.kind() == FormatArg::Double;
    case 's': return a.kind() == FormatArg::String;
    case 'p': return a.kind() == FormatArg::Pointer || a.kind() == FormatArg::String;
    default: return false;
    }
}

// The value passes through a variadic call, so T must be exactly the type that the conversion in
// spec reads; the callers see to that. snprintf returns the full length even when the buffer is
// too short, which gives the size for the second run. A text of 255 characters still fits the
// small buffer; one of 256 does not, because of the closing NUL.
template <typename T>
void Append(std::string& out, const std::string& spec, T value)
{
    char small[256];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return;
    if (n < static_cast<int>(sizeof small)) {
        out.append(small, n);
        return;
    }
    std::string big(n + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    out.append(big.data(), n);
}

// Prints one integer conversion; the value keeps its own width.
void AppendInteger(std::string& out, std::string spec, const Spec& s, const FormatArg& a)
{
    const bool isSigned = s.conv == 'd' || s.conv == 'i';
    if (s.conv == 'c') {
        Append(out, spec + 'c', static_cast<int>(a.integer()));
        return;
    }
    if (isSigned) {
        long long v = a.integer();
        if (a.kind() == FormatArg::Unsigned && !a.wide())
            v = static_cast<uint32_t>(v);
        // Narrowing is done here, as "ll" replaces the modifier: 200 under %hhd prints -56.
        if (s.length == 'h')
            v = s.hh ? static_cast<signed char>(v) : static_cast<short>(v);
        Append(out, spec + "ll" + s.conv, v);
        return;
    }
    unsigned long long v = static_cast<unsigned long long>(a.integer());
    // A negative 32-bit value is stored sign-extended to 64 bits. Cutting it back makes -1 under
    // %x print ffffffff instead of sixteen f's.
    if (!a.wide())
        v = static_cast<uint32_t>(v);
    if (s.length == 'h')
        v = s.hh ? static_cast<unsigned char>(v) : static_cast<unsigned short>(v);
    Append(out, spec + "ll" + s.conv, v);
}

} // namespace

bool GetFormatSignature(const char* fmt, std::vector<char>& signature)
{
    signature.clear();
    if (!fmt)
        return true;
    for (const char* p = fmt; *p;) {
        if (*p++ != '%')
            continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        Spec s;
        if (!ParseSpec(p, s))
            return false;
        // A star takes its argument before the value does, width first: "%*.*f" gives i, i, f.
        // FormatChecked consumes its arguments in this same order.
        if (s.widthStar)
            signature.push_back('i');
        if (s.precisionStar)
            signature.push_back('i');
        signature.push_back(KindOf(s.conv));
    }
    return true;
}

// Compares kinds only, so "%d" and "%x" count as the same, while "%d" and "%s" do not. Two null
// formats match as well.
bool SameConversions(const char* a, const char* b)
{
    std::vector<char> sa, sb;
    return GetFormatSignature(a, sa) && GetFormatSignature(b, sb) && sa == sb;
}

bool FormatChecked(CString& out, const char* fmt, std::span<const FormatArg> args)
{
    std::vector<char> signature;
    // Surplus arguments are allowed and ignored; too few are refused before anything is printed.
    if (!GetFormatSignature(fmt, signature) || signature.size() > args.size())
        return false;
    for (size_t i = 0; i < signature.size(); ++i)
        if (!Fits(signature[i], args[i]))
            return false;

    std::string result;
    size_t next = 0;
    for (const char* p = fmt ? fmt : ""; *p;) {
        if (*p != '%') {
            const char* lit = std::strchr(p, '%');
            const size_t n = lit ? static_cast<size_t>(lit - p) : std::strlen(p);
            result.append(p, n);
            p += n;
            continue;
        }
        ++p;
        if (*p == '%') {
            result += '%';
            ++p;
            continue;
        }
        Spec s;
        ParseSpec(p, s);    // cannot fail: checked above
        std::string spec = "%" + s.flags;
        // A negative star width needs no special case: -5 gives "%-5d", which printf reads as
        // left-aligned in 5 columns. The clamp keeps the number within what snprintf can take as a
        // width.
        if (s.widthStar)
            spec += std::to_string(std::clamp<int64_t>(args[next++].integer(), -100000, 100000));
        else if (s.width >= 0)
            spec += std::to_string(s.width);
        if (s.precisionStar) {
            const int64_t precision = args[next++].integer();
            if (precision >= 0)     // a negative precision counts as none
                spec += "." + std::to_string(std::min<int64_t>(precision, 100000));
        }
        else if (s.precision >= 0)
            spec += "." + std::to_string(s.precision);
        const FormatArg& a = args[next++];
        switch (KindOf(s.conv)) {
        // A null text prints as empty, because handing null to %s is undefined.
        case 's': Append(result, spec + 's', a.str() ? a.str() : ""); break;
        case 'p': Append(result, spec + 'p', a.kind() == FormatArg::String ? static_cast<const void*>(a.str()) : a.ptr()); break;
        case 'f': Append(result, spec + s.conv, a.real()); break;
        default: AppendInteger(result, spec, s, a); break;
        }
    }
    out = CString(std::move(result));
    return true;
}
