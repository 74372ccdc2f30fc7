#include "banking/CsvLayout.h"

#include <algorithm>
#include <cstring>

#include "banking/CsvImportDef.h"
#include "foundation/TokenList.h"
#include "foundation/UniStdioFile.h"

bool ReadTextLines(CStringArray& lines, const char* path, int zeichensatz)
{
    lines.RemoveAll();
    CUniStdioFile file;
    if (!file.Open(path, CUniStdioFile::modeRead | CUniStdioFile::shareExclusive))
        return false;
    if (zeichensatz == CsvImportDef::ZEICHENSATZ_UTF8)
        file.m_readEncoding = CUniStdioFile::encUtf8;
    file.m_maxLine = kMaxCsvLineBytes;
    CString line;
    while (file.ReadString(line)) {
        line.Remove('\r');
        lines.Add(line);
    }
    file.Close();
    return true;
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
