#pragma once
// Helpers of the export tests: a temporary folder, file lines, CSV fields,
// captured messages and the bookings of a year as the journal lists them.
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../documents/PdfTestUtil.h"
#include "cashbook/Buchung.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "platform/CString.h"

/// The lines of a file split at CR LF (the last, empty piece dropped).
inline std::vector<std::string> ReadCrLfLines(const std::string& path)
{
    std::string content;
    std::vector<std::string> lines;
    if (!ReadWholeFile(CString(path), content))
        return lines;
    size_t start = 0;
    for (size_t pos; (pos = content.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(content.substr(start, pos - start));
    if (start < content.size())
        lines.push_back(content.substr(start));
    return lines;
}

/// The fields of a line split at ';' (quotes are not interpreted: the
/// writers never put a ';' into a field).
inline std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t pos; (pos = line.find(';', start)) != std::string::npos; start = pos + 1)
        fields.push_back(line.substr(start, pos - start));
    fields.push_back(line.substr(start));
    return fields;
}

/// Records the messages shown while it lives; every box answers OK.
class MessageCapture {
public:
    MessageCapture()
    {
        m_old = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            m_texts.emplace_back(html.GetString(), size_t(html.GetLength()));
            return IDOK;
        });
    }
    ~MessageCapture() { SetHtmlMessageHandler(m_old); }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    HtmlMessageHandler m_old;
    std::vector<std::string> m_texts;
};

/// The bookings of the main store dated in \p year, by date (the order of a
/// journal sorted by date; the store order among bookings of one day).
inline std::vector<std::unique_ptr<CBuchung>> LoadBuchungenOfYear(int year)
{
    std::vector<std::unique_ptr<CBuchung>> list;
    CBuchung b;
    while (b.ReadNext())
        if (b.m_datum.GetYear() == year)
            list.push_back(std::make_unique<CBuchung>(b));
    std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x->m_datum < y->m_datum; });
    return list;
}

inline std::string Cp(const CString& s)
{
    return std::string(s.GetString(), size_t(s.GetLength()));
}
