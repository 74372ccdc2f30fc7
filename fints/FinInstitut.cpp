/*
 * Finds one bank's entry by reading a semicolon-separated text file line by line. The header line
 * gives the column positions first; then the code field of the data lines is compared until one
 * matches, and only then is the caller's entry filled. The first matching line wins, and an opened
 * file is closed on every way out.
 */
#include "fints/FinInstitut.h"

#include <cstdio>
#include <string>

#include "foundation/ByteArray.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TokenList.h"

namespace {

// One line without its line end; false at the end of the file.
bool ReadLine(std::FILE* f, CString& line)
{
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n')
        s += static_cast<char>(c);
    // A last line without a line end still counts: false comes only when nothing stood before the
    // end. An empty line gives true with empty text.
    if (c == EOF && s.empty())
        return false;
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    line = CString(std::move(s));
    return true;
}

int FindColumn(const CTokenList& header, const char* name)
{
    int found = -1;
    for (int i = 0; i < header.GetCount(); ++i)
        if (header.GetAt(i).CompareNoCase(name) == 0)
            found = i;  // a name given twice: the later column counts
    return found;
}

} // namespace

CString GetFinInstitutePath()
{
    return GetProgramFile("fints_institute.csv");
}

bool FindInstitut(const char* bankleitzahl, FinInstitut& entry, const char* path)
{
    const CString code(bankleitzahl);
    if (code.IsEmpty())
        return false;
    std::FILE* f = OpenFileAnsi(path ? CString(path) : GetFinInstitutePath(), "rb");
    if (!f)
        return false;
    CString line;
    CTokenList header;
    if (!ReadLine(f, line) || header.Split(line, ";") < 3) {
        std::fclose(f);
        return false;
    }
    const int blz = FindColumn(header, "BLZ");
    const int institut = FindColumn(header, "Institut");
    const int url = FindColumn(header, "PIN/TAN-Zugang URL");
    const int version = FindColumn(header, "VERSION");
    bool found = false;
    if (blz >= 0 && url >= 0 && version >= 0) {
        CTokenList fields;
        while (!found && ReadLine(f, line)) {
            // Spares the split for lines without the code at all. The code may also stand inside
            // another field, so the exact compare below decides.
            if (line.Find(code) < 0)
                continue;
            fields.Split(line, ";");
            if (fields.GetAt(blz).CompareNoCase(code) != 0)
                continue;
            entry.bankleitzahl = fields.GetAt(blz);
            // This column is optional: without it the name keeps what the caller had in it.
            if (institut >= 0)
                entry.name = fields.GetAt(institut);
            entry.serverUrl = fields.GetAt(url);
            entry.version = fields.GetAt(version).Find("3.0") >= 0 ? 300 : 220;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}
