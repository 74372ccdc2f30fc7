/*
 * Converts text between Windows-1252 bytes and Qt strings, by way of UTF-16.
 */
#include "platform/QtBridge.h"

#include "platform/Cp1252.h"

#include <string_view>

QString ToQt(const char* s, int len)
{
    if (!s)
        return QString();
    // A negative length means the text runs to its terminating zero.
    const std::u16string u = Cp1252ToUtf16(len < 0 ? std::string_view(s) : std::string_view(s, size_t(len)));
    return QString::fromUtf16(u.data(), qsizetype(u.size()));
}

CString FromQt(const QString& s)
{
    const std::string c = Utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
    return CString(c.data(), int(c.size()));
}
