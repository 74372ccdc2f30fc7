#pragma once
// printf-style formatting with a format text that is not a literal (string
// resources and their translations). The compiler cannot check such a
// format, so every conversion is checked against the arguments at run time:
// a format whose conversions do not fit the arguments is refused instead of
// reading arguments that are not there.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/CString.h"

/// One printf argument, captured with its kind.
class FormatArg {
public:
    enum Kind : uint8_t { Integer, Unsigned, Double, String, Pointer };

    template <typename T>
        requires(std::is_integral_v<T> || std::is_enum_v<T>)
    FormatArg(T v)
    {
        using U = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        const U u = static_cast<U>(v);
        m_kind = std::is_signed_v<U> ? Integer : Unsigned;
        m_wide = sizeof(U) > 4;
        m_int = std::is_signed_v<U> ? static_cast<int64_t>(u) : static_cast<int64_t>(static_cast<uint64_t>(u));
    }
    template <typename T>
        requires std::is_floating_point_v<T>
    FormatArg(T v) : m_kind(Double), m_double(static_cast<double>(v)) {}
    FormatArg(const char* s) : m_kind(String), m_str(s) {}
    FormatArg(char* s) : m_kind(String), m_str(s) {}
    FormatArg(const CString& s) : m_kind(String), m_str(s.GetString()) {}
    FormatArg(const void* p) : m_kind(Pointer), m_ptr(p) {}
    FormatArg(std::nullptr_t) : m_kind(Pointer), m_ptr(nullptr) {}

    Kind kind() const { return m_kind; }
    bool wide() const { return m_wide; }
    int64_t integer() const { return m_int; }
    double real() const { return m_double; }
    const char* str() const { return m_str; }
    const void* ptr() const { return m_ptr; }

private:
    Kind m_kind;
    bool m_wide = false;
    int64_t m_int = 0;
    double m_double = 0;
    const char* m_str = nullptr;
    const void* m_ptr = nullptr;
};

/// What a format's conversions consume, in order: 'i' integer (also a
/// '*' width or precision), 'f' floating, 's' text, 'p' pointer.
/// Returns false for a format we never run: %n, positional arguments,
/// wide characters, long double or an unknown conversion.
bool GetFormatSignature(const char* fmt, std::vector<char>& signature);

/// True when both formats are valid and consume the same kinds of
/// arguments in the same order (a translation must fit its source text).
bool SameConversions(const char* a, const char* b);

/// Formats \p fmt with \p args into \p out. Returns false, leaving \p out
/// unchanged, when the format is refused or asks for more or other
/// arguments than given. Integers print with their own width whatever
/// length modifier the format names, so "%ld" and "%d" both take int32.
bool FormatChecked(CString& out, const char* fmt, std::span<const FormatArg> args);

/// The same with the arguments listed in place:
///   CString s; if (!FormatSafe(s, text, name, count)) ...
template <typename... Args>
bool FormatSafe(CString& out, const char* fmt, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatChecked(out, fmt, std::span<const FormatArg>(list, sizeof...(Args)));
}
