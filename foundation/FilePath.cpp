/*
 * Works on the text of paths and names: splits them at separators and dots, and builds names fit
 * for the disk. GetFileNamePart, GetFolderPart and MakeUniquePath share SeparatorIndex, so they
 * cut at the same place. MakeUniqueName is the one that looks at the disk, through FindFiles.
 * Characters are single Windows-1252 bytes, which is why umlauts appear as hex codes.
 */
#include "foundation/FilePath.h"

#include "foundation/FileSystem.h"
#include "foundation/LeadingInt.h"
#include "foundation/Money.h"
#include "platform/Arrays.h"
#include "foundation/Translate.h"

#include <cstring>
#include <string>

namespace {

/// Index of the separator that splits \p path, or -1: the later of the last
/// "\" and "/", else the last ':'.
int SeparatorIndex(const CString& path)
{
    // ReverseFind gives -1 for a character that is absent, so the larger value is the later
    // separator. The ':' counts only when there is neither slash: "C:buch.txt" splits at index 1.
    int sep = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    if (sep < 0)
        sep = path.ReverseFind(':');
    // A closing separator leaves no file name behind it. For "/home/a/" the callers therefore
    // return the whole text as both folder and name.
    if (sep < 0 || sep == path.GetLength() - 1)
        return -1;
    return sep;
}

bool ContainsNoCase(const CStringArray& names, const CString& name)
{
    for (const CString& n : names)
        if (n.CompareNoCase(name) == 0)
            return true;
    return false;
}

}  // namespace

CString GetFileNamePart(const CString& path)
{
    const int sep = SeparatorIndex(path);
    return sep < 0 ? path : path.Mid(sep + 1);
}

CString GetFolderPart(const CString& path)
{
    const int sep = SeparatorIndex(path);
    return sep < 0 ? path : path.Left(sep + 1);
}

CString AddBackslash(const CString& path)
{
    CString result(path);
    AddBackslashInPlace(result);
    return result;
}

void AddBackslashInPlace(CString& path)
{
    // An empty path has to stay empty: with a separator added it would name the root folder.
    if (path.IsEmpty())
        return;
    const char last = path[path.GetLength() - 1];
    if (last != '\\' && last != '/')
        path += kPathSeparator;
}

CString GetExtension(const CString& name)
{
    // Expects a name without folder; for "/a.b/buch" the last dot lies in the folder and the
    // result would be "b/buch".
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

bool IsPdfDokument(const CString& path)
{
    // More than four characters are asked for, so a bare ".pdf" is not a PDF file.
    return path.GetLength() > 4 && path.Right(4).CompareNoCase(".pdf") == 0;
}

CString ChangeExtToTvlx(const CString& name)
{
    // Only a point inside the file-name part starts an extension, so a
    // folder such as "/home/a.b/buch" keeps its name.
    const int nameStart = name.GetLength() - GetFileNamePart(name).GetLength();
    // For "/home/a.b/buch" nameStart is 10 and the dot is at 7, so nothing is cut. The dot must
    // come after the first character of the name, so ".buch" becomes ".buch.tvlx".
    const int dot = name.ReverseFind('.');
    CString result = dot > nameStart ? name.Left(dot) : name;
    return result + ".tvlx";
}

CString MakeUniqueName(const CString& folder, const CString& name)
{
    CString base = name;
    CString ext;
    const int dot = name.ReverseFind('.');
    // A dot at either end starts no extension: ".profile" stays whole as the base and becomes
    // ".profile.tmp".
    if (dot > 0 && dot < name.GetLength() - 1) {
        base = name.Left(dot);
        ext = name.Mid(dot + 1);
    }
    if (ext.IsEmpty())
        ext = "tmp";

    CStringArray existing;
    // The folder is listed once, and all candidates are then compared with this list.
    FindFiles(AddBackslash(folder) + "*.*", existing);

    CString candidate;
    candidate.Format("%s.%s", base.GetString(), ext.GetString());
    // With "beleg.pdf" taken it tries "beleg2.pdf", "beleg3.pdf" and so on, at the latest
    // "beleg99998.pdf".
    for (int n = 2; n < 99999 && ContainsNoCase(existing, candidate); ++n)
        candidate.Format("%s%d.%s", base.GetString(), n, ext.GetString());
    return candidate;
}

CString MakeUniquePath(const CString& path)
{
    const int sep = SeparatorIndex(path);
    // A bare name or a path ending in a separator comes back unchanged.
    if (sep < 0)
        return path;
    return path.Left(sep + 1) + MakeUniqueName(path.Left(sep + 1), path.Mid(sep + 1));
}

CString MakeSafeName(const CString& text)
{
    CString result;
    for (int i = 0; i < text.GetLength(); ++i) {
        // Must be unsigned: as a signed char, the codes from 0x80 up would be negative and match
        // none of the cases.
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case 0xE4: c = 'a'; break;  // ä
        case 0xF6: c = 'o'; break;  // ö
        case 0xFC: c = 'u'; break;  // ü
        case 0xDF: c = 's'; break;  // ß
        case 0xC4: c = 'A'; break;  // Ä
        case 0xD6: c = 'O'; break;  // Ö
        case 0xDC: c = 'U'; break;  // Ü
        case 0xE9: case 0xE8: c = 'e'; break;  // é è
        default: break;
        }
        // Tested after the folding. What fails is dropped without a substitute, dots too, so
        // "Müller & Söhne" becomes "Muller  Sohne" with both blanks, and the result can be empty.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-' || c == ' ')
            result += static_cast<char>(c);
    }
    return result;
}

CString MakeFileNameOfTitle(const CString& title)
{
    constexpr int kLaengste = 100;
    std::string name;
    for (const char c : title.view()) {
        const bool leer = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        const bool verboten = static_cast<unsigned char>(c) < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c);
        if (leer) {
            // A blank is added only behind another character, so a run of blanks and line ends
            // shrinks to one and none comes first.
            if (!name.empty() && name.back() != ' ')
                name += ' ';
        } else {
            name += verboten ? '-' : c;
        }
    }
    // Cut before the trimming below, so a blank or dot that the cut leaves at the end still goes.
    // One byte is one character here, so none is split.
    if (name.size() > size_t(kLaengste))
        name.resize(size_t(kLaengste));
    // A leading dot would hide the file on Linux. A title of nothing but blanks and dots ends here
    // with "".
    const size_t von = name.find_first_not_of(" .");
    if (von == std::string::npos)
        return CString();
    name = name.substr(von, name.find_last_not_of(" .") - von + 1);
    return CString(name);
}

CString MakeAsciiText(const CString& text)
{
    CString result;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The continue statements go on with the next character of the text and so pass by the
        // test below. "Müller & Co" becomes "Mueller_&_Co".
        switch (c) {
        case 0xC4: result += "Ae"; continue;
        case 0xD6: result += "Oe"; continue;
        case 0xDC: result += "Ue"; continue;
        case 0xE4: result += "ae"; continue;
        case 0xF6: result += "oe"; continue;
        case 0xFC: result += "ue"; continue;
        case 0xDF: result += "ss"; continue;
        case 0xE9: case 0xE8: result += 'e'; continue;
        default: break;
        }
        const bool printable = c >= '!' && c <= 127;
        const bool forbidden = c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' ||
                               c == '?' || c == '\\' || c == '|';
        result += printable && !forbidden ? static_cast<char>(c) : '_';
    }
    return result;
}

bool IsAllDigits(const CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int GetTrailingNumber(const CString& text)
{
    // Characters behind the last digit are skipped first. From there it goes back over digits and
    // blanks, ten characters at most: in "Beleg 17" it stops at the 'g' and " 17" is read.
    int i = text.GetLength() - 1;
    while (i >= 0 && (text[i] < '0' || text[i] > '9'))
        --i;
    for (int taken = 0; i >= 0 && taken < 10; --i, ++taken) {
        const char c = text[i];
        if (!(c >= '0' && c <= '9') && c != ' ')
            break;
    }
    return ReadLeadingInt(text.Mid(i + 1).view());
}

CString FormatMegabytes(uint64_t bytes)
{
    // Both steps round down: 1572864 bytes are 1536 kilobytes and 150 hundredths. The largest
    // 32-bit kilobyte count gives 419430399 hundredths, which fits the signed type.
    const uint32_t kilobytes = static_cast<uint32_t>(bytes / 1024);
    const int32_t hundredths = static_cast<int32_t>(kilobytes / 1024.0 * 100);
    CString text = FormatBetragPlain(hundredths);
    // Zeros go before the decimal mark, and the mark stops the trimming: "10,00" becomes "10," and
    // then "10", never "1".
    text.TrimRight('0');
    const CString mark = GetDecimalMark();
    if (!mark.IsEmpty() && text.GetLength() >= mark.GetLength() &&
        text.Right(mark.GetLength()) == mark)
        text.Truncate(text.GetLength() - mark.GetLength());
    return text + " " + LoadStringId(29176);
}
