/*
 * Implements searching, cutting, editing, case mapping and formatting on the one std::string m_s.
 * Positions and counts are clamped or tested before they reach the string, so a bad one gives an
 * empty part, -1 or no change. Cutting methods return new strings; the trim and case methods work
 * in place and return the object for chaining. All formatting ends in AppendFormatV. A caller
 * writing through GetBuffer has to call ReleaseBuffer before relying on the length again.
 */
#include "platform/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Cp1252.h"

namespace {

bool InSet(char c, const char* set)
{
    // strchr also finds the terminating NUL of the set, so without the test of c an embedded NUL
    // byte would belong to every set. A null set contains nothing.
    return set && c != '\0' && std::strchr(set, c) != nullptr;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

char* CString::GetBuffer(int minLength)
{
    // The added bytes are NUL, so ReleaseBuffer can later find the end of a shorter text written
    // here. The buffer never shrinks in this call.
    if (minLength > GetLength())
        m_s.resize(minLength);
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(length > 0 ? length : 0);
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_s.c_str()));
    // The cap lets this call shorten the text but never lengthen it.
    m_s.resize(std::min(newLength, GetLength()));
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(0, count));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(m_s.size() - count));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // The start is clamped first so that the length left over cannot be negative. On "abcde",
    // Mid(3, 10) gives "de" and Mid(9, 2) gives an empty string.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(first, count));
}

CString CString::SpanIncluding(const char* set) const
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], set))
        ++n;
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const
{
    size_t n = 0;
    while (n < m_s.size() && !InSet(m_s[n], set))
        ++n;
    return CString(m_s.substr(0, n));
}

// A run of delimiters counts as one, so no empty token is returned between them. With "a,,b" and
// "," the first call gives "a" and sets start to 2, the second gives "b" and sets it to 4, and the
// third sets it to -1. The last token therefore still leaves start at 0 or above; only the call
// after it reports the end.
CString CString::Tokenize(const char* delims, int& start) const
{
    if (start < 0)
        return CString();
    int i = start;
    while (i < GetLength() && InSet(m_s[i], delims))
        ++i;
    if (i >= GetLength()) {
        start = -1;
        return CString();
    }
    int end = i;
    while (end < GetLength() && !InSet(m_s[end], delims))
        ++end;
    start = end < GetLength() ? end + 1 : end;
    return CString(m_s.substr(i, end - i));
}

int CString::Find(char c, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const size_t pos = m_s.find(c, start);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the search for a character, a start equal to the length is allowed, where an empty
    // sub is found.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const size_t pos = m_s.find(sub, start);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char c) const
{
    const size_t pos = m_s.rfind(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const char* set) const
{
    if (!set || !*set)
        return -1;
    const size_t pos = m_s.find_first_of(set);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m_s) {
        if (c == from) {
            c = to;
            ++n;
        }
    }
    return n;
}

// Builds the result in a second string, so inserted text is not searched again: replacing "a" by
// "aa" in "aba" gives "aabaa" and returns 2. A null replacement deletes the matches.
int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    const std::string f(from);
    const std::string t(to ? to : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (size_t hit; (hit = m_s.find(f, pos)) != std::string::npos; pos = hit + f.size()) {
        out.append(m_s, pos, hit - pos);
        out += t;
        ++n;
    }
    if (n == 0)
        return 0;
    out.append(m_s, pos, std::string::npos);
    m_s = std::move(out);
    return n;
}

int CString::Remove(char c)
{
    const size_t before = m_s.size();
    std::erase(m_s, c);
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char c)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(m_s.begin() + index, c);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    if (s)
        m_s.insert(index, s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // The count is cut to what remains after index; an index outside the text changes nothing.
    if (index >= 0 && index < GetLength() && count > 0)
        m_s.erase(index, std::min(count, GetLength() - index));
    return GetLength();
}

CString& CString::MakeLower()
{
    for (char& c : m_s)
        c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeUpper()
{
    for (char& c : m_s)
        c = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

// Cutting the right end first leaves TrimLeft fewer bytes to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft()
{
    size_t n = 0;
    while (n < m_s.size() && IsSpace(m_s[n]))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(char c)
{
    size_t n = 0;
    while (n < m_s.size() && m_s[n] == c)
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    size_t n = 0;
    while (n < m_s.size() && InSet(m_s[n], set))
        ++n;
    m_s.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_s.empty() && IsSpace(m_s.back()))
        m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(char c)
{
    while (!m_s.empty() && m_s.back() == c)
        m_s.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    while (!m_s.empty() && InSet(m_s.back(), set))
        m_s.pop_back();
    return *this;
}

int CString::Compare(const char* s) const
{
    return std::strcmp(m_s.c_str(), s ? s : "");
}

int CString::CompareNoCase(const char* s) const
{
    const auto* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const auto* b = reinterpret_cast<const unsigned char*>(s ? s : "");
    for (;; ++a, ++b) {
        const int ca = Cp1252ToLower(*a);
        const int cb = Cp1252ToLower(*b);
        // The shorter text ends the loop through its NUL, which differs from the other's byte, so
        // neither pointer runs past its end. "Ab" against "abc" gives 0 - 99 = -99.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

void CString::FormatV(const char* fmt, va_list args)
{
    // The old text goes before the arguments are read, so none of them, nor fmt, may point into
    // this string.
    m_s.clear();
    AppendFormatV(fmt, args);
}

void CString::AppendFormatV(const char* fmt, va_list args)
{
    if (!fmt)
        return;
    // Measuring uses up an argument list, so it runs on a copy and leaves args for the real
    // output.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A failed conversion (negative) or empty output leaves the text as it was.
    if (n <= 0)
        return;
    const size_t old = m_s.size();
    // vsnprintf also writes a NUL, which needs one byte more and is cut off afterwards. Appending
    // 42 with "%d" to "ab" resizes to 5, then to 4.
    m_s.resize(old + n + 1);
    std::vsnprintf(m_s.data() + old, n + 1, fmt, args);
    m_s.resize(old + n);
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    AppendFormatV(fmt, args);
    va_end(args);
}

// Works as Format does, but its declaration lacks the printf attribute, so the compiler does not
// check the arguments against fmt.
void CString::FormatDynamic(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}
