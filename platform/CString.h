#pragma once
// CString: the program's text, single-byte Windows-1252, with the members the
// program's code calls. It holds its bytes in a std::string; embedded NUL
// bytes are kept but texts that pass through const char* end at the first one.
#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int len) : m_s(s ? std::string(s, len > 0 ? len : 0) : std::string()) {}
    CString(char c, int repeat = 1) : m_s(repeat > 0 ? repeat : 0, c) {}
    /// A flag is no text: without this, true would become the text "\x01".
    CString(bool) = delete;
    explicit CString(std::string s) : m_s(std::move(s)) {}
    explicit CString(std::string_view s) : m_s(s) {}

    CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
    CString& operator=(char c) { m_s.assign(1, c); return *this; }

    // --- access ---------------------------------------------------------
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    /// Byte at \p i; 0 when \p i is out of range (never undefined).
    char GetAt(int i) const { return i >= 0 && i < GetLength() ? m_s[i] : '\0'; }
    char operator[](int i) const { return GetAt(i); }
    void SetAt(int i, char c) { if (i >= 0 && i < GetLength()) m_s[i] = c; }
    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string_view view() const { return m_s; }

    /// Writable buffer of at least \p minLength bytes (plus a NUL). Call
    /// ReleaseBuffer afterwards; -1 takes the length up to the first NUL.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Truncate(int length) { if (length >= 0 && length < GetLength()) m_s.resize(length); }

    // --- parts ----------------------------------------------------------
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    /// Next token after \p start delimited by any of \p delims; \p start
    /// becomes -1 when no token is left (then the result is empty).
    CString Tokenize(const char* delims, int& start) const;

    // --- search ---------------------------------------------------------
    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* set) const;

    // --- change ---------------------------------------------------------
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);
    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char c);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* set);

    // --- compare --------------------------------------------------------
    /// Byte comparison: <0, 0 or >0.
    int Compare(const char* s) const;
    /// Comparison with the Windows-1252 case rules (Ä equals ä).
    int CompareNoCase(const char* s) const;
    int Collate(const char* s) const { return Compare(s); }
    int CollateNoCase(const char* s) const { return CompareNoCase(s); }

    // --- format ---------------------------------------------------------
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
    void AppendFormatV(const char* fmt, va_list args);
    /// Format with a format text that is not a literal (a translated text).
    /// The caller vouches that its conversions match the arguments.
    void FormatDynamic(const char* fmt, ...);

    // --- append ---------------------------------------------------------
    void Append(const char* s) { if (s) m_s += s; }
    void Append(const char* s, int len) { if (s && len > 0) m_s.append(s, len); }
    void AppendChar(char c) { m_s += c; }
    CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
    CString& operator+=(const char* s) { Append(s); return *this; }
    CString& operator+=(char c) { m_s += c; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
    friend CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
    friend CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
    friend CString operator+(char a, const CString& b) { CString r(a); r += b; return r; }

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.m_s <=> b.m_s; }
    friend std::strong_ordering operator<=>(const CString& a, const char* b) { return a.Compare(b) <=> 0; }

private:
    std::string m_s;
};

/// Hash for unordered containers keyed by CString.
struct CStringHash {
    size_t operator()(const CString& s) const { return std::hash<std::string>()(s.str()); }
};
