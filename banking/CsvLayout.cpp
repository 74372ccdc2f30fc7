#include "banking/CsvLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "banking/CsvImportDef.h"
#include "foundation/CodePage.h"
#include "foundation/FileSystem.h"
#include "foundation/TokenList.h"
#include "foundation/UniStdioFile.h"
#include "platform/Cp1252.h"

bool ReadTextLines(CStringArray& lines, const char* path, int zeichensatz)
{
    lines.RemoveAll();
    CUniStdioFile file;
    if (!file.Open(path, CUniStdioFile::modeRead | CUniStdioFile::shareExclusive))
        return false;
    if (zeichensatz == CsvImportDef::ZEICHENSATZ_UTF8)
        file.m_readEncoding = CUniStdioFile::encUtf8;
    // Banks and spreadsheets write UTF-8 without a mark as often as the
    // code page: its letters would read as two characters each. Such a file
    // is told by its lines as they are read (a line end cannot lie inside
    // a UTF-8 character), unless a line was cut: the bytes dropped count too.
    const bool erkennen = file.m_readEncoding == CUniStdioFile::encAnsi;
    bool valid = true, beyondAscii = false, cut = false;
    file.m_maxLine = kMaxCsvLineBytes;
    CString line;
    while (file.ReadString(line)) {
        if (erkennen) {
            const std::string_view bytes = line.view();
            valid = valid && IsValidUtf8(bytes);
            beyondAscii = beyondAscii || std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
            cut = cut || bytes.size() + 1 >= kMaxCsvLineBytes;   // its CR may be gone
        }
        lines.Add(line);
    }
    file.Close();
    const bool utf8 = erkennen && (cut ? IsUtf8TextFile(path) : valid && beyondAscii);
    for (int i = 0; i < lines.GetSize(); ++i) {
        CString& text = lines.ElementAt(i);
        if (utf8)
            text = WideToAnsi(Utf8ToWide(text));
        text.Remove('\r');
    }
    return true;
}

bool IsUtf8TextFile(const char* path)
{
    std::FILE* file = std::fopen(ToFsPath(path).c_str(), "rb");
    if (!file)
        return false;
    std::string bytes;   // what is read and not looked at yet
    char chunk[1 << 16];
    bool first = true, valid = true, beyondAscii = false;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        const bool end = n < sizeof chunk;
        bytes.append(chunk, n);
        if (first && bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            std::fclose(file);
            return true;
        }
        first = false;
        size_t i = 0;
        while (valid && i < bytes.size()) {
            if (static_cast<unsigned char>(bytes[i]) < 0x80) {
                ++i;
                continue;
            }
            char32_t cp = 0;
            const size_t length = DecodeUtf8(bytes, i, cp);
            if (length == 0) {
                // A sequence cut by the chunk's end is looked at with the next.
                if (!end && bytes.size() - i < 4)
                    break;
                valid = false;
                break;
            }
            beyondAscii = true;
            i += length;
        }
        bytes.erase(0, i);
        if (!valid || end)
            break;
    }
    std::fclose(file);
    return valid && beyondAscii && bytes.empty();
}

int CountSeparators(const char* line, const char* text)
{
    if (!line || !text || !*text)
        return 0;
    int n = 0;
    for (const char* p = std::strstr(line, text); p; p = std::strstr(p + 1, text))
        ++n;
    return n;
}

int CountCsvColumns(const CStringArray& lines, const char* separator)
{
    int most = 0;
    CTokenList fields;
    for (int i = 0; i < lines.GetSize(); ++i)
        most = std::max(most, fields.SplitCsvText(lines.GetAt(i), separator));
    return most;
}

bool GuessCsvLayout(const CStringArray& lines, CString& separator, int& kopfzeilen, int& spaltenzahl)
{
    separator = "\t";
    kopfzeilen = 0;
    spaltenzahl = 0;
    if (lines.GetSize() == 0)
        return false;
    CString candidate;
    separator.Empty();
    const int examined = std::min(lines.GetSize(), 15);
    int decided = -1;
    for (int k = 0; k < examined && separator.IsEmpty(); ++k) {
        const CString& line = lines.GetAt(k);
        const int s = CountSeparators(line, ";");
        const int q = CountSeparators(line, "\",\"");
        const int t = CountSeparators(line, "\t");
        if (candidate.IsEmpty()) {
            if (t > s && t > q)
                candidate = "\t";
            else if (s > t && s > q)
                candidate = ";";
            else if (q > t && q > s)
                candidate = ",";
        }
        if (t >= 3)
            separator = "\t";
        else if (s > 2)
            separator = ";";
        else if (q > 2)
            separator = ",";
        if (separator.IsEmpty())
            continue;
        // A separator stands only on a line of at least four filled fields.
        CTokenList fields;
        fields.SplitCsvText(line, separator);
        int filled = 0;
        for (int i = 0; i < fields.GetCount(); ++i) {
            CString f = fields.GetAt(i);
            if (!f.Trim().IsEmpty())
                ++filled;
        }
        if (filled >= 4)
            decided = k;
        else
            separator.Empty();
    }
    if (decided >= 0)
        kopfzeilen = decided + 1;
    else
        separator = candidate;
    if (!separator.IsEmpty())
        spaltenzahl = CountCsvColumns(lines, separator);
    return !separator.IsEmpty();
}
