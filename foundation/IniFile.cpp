#include "foundation/IniFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/LeadingInt.h"
#include "foundation/ReplacingFile.h"
#include "platform/Cp1252.h"

namespace {

// Serialises read-modify-write cycles of this process; the rename makes
// every reader see a whole file.
std::mutex& WriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

/// Keeps other processes' writes of the same folder's ini files out while
/// this one reads, changes and replaces its file (the lock is on the folder,
/// as the file itself is replaced by the rename).
class FolderWriteLock {
public:
    explicit FolderWriteLock(const char* file)
    {
        CString folder = GetFolderPart(file);
        if (folder == file)
            folder = ".";
        m_fd = ::open(ToFsPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderWriteLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

private:
    int m_fd = -1;
};

enum class LineKind { Other, Section, Key };

struct IniLine {
    std::string raw;
    LineKind kind = LineKind::Other;
    CString name;   // section or key name, trimmed
    CString value;  // key value, trimmed
};

CString Trimmed(std::string_view text)
{
    CString s(text);
    s.Trim(" \t");
    return s;
}

IniLine Classify(std::string raw)
{
    IniLine line;
    line.raw = std::move(raw);
    const std::string_view text(line.raw);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return line;
    if (text[first] == '[') {
        const size_t close = text.find(']', first + 1);
        line.kind = LineKind::Section;
        line.name = Trimmed(text.substr(first + 1, close == std::string_view::npos ? std::string_view::npos
                                                                                      : close - first - 1));
        return line;
    }
    if (text[first] == ';')
        return line;
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = LineKind::Key;
    line.name = Trimmed(text.substr(0, eq));
    line.value = Trimmed(text.substr(eq + 1));
    return line;
}

/// The file's text in Windows-1252; a UTF-8 or UTF-16 file (with its byte
/// order mark) is converted.
std::string DecodeIniText(std::string bytes)
{
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return Utf8ToCp1252(std::string_view(bytes).substr(3));
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return Utf16ToCp1252(wide);
    }
    return bytes;
}

/// Reads and splits the file. A missing file gives no lines and true;
/// false only when an existing file cannot be read.
bool LoadLines(const char* file, std::vector<IniLine>& lines)
{
    lines.clear();
    std::string bytes;
    if (!ReadWholeFile(file, bytes))
        return errno == ENOENT;
    const std::string text = DecodeIniText(std::move(bytes));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        lines.push_back(Classify(std::move(raw)));
        start = end + 1;
    }
    return true;
}

/// True at this program's first write of \p file: only then does it look
/// beside the file for what a killed writer left, as that lists the whole
/// folder, which may hold many other files. A child made by fork is another
/// program. Called under WriteMutex.
bool FirstWriteOf(const char* file)
{
    static pid_t program = 0;
    static std::set<std::string> written;
    if (program != ::getpid()) {
        program = ::getpid();
        written.clear();
    }
    return written.insert(file).second;
}

bool SaveLines(const char* file, const std::vector<IniLine>& lines)
{
    // What a writer killed while it replaced the file left beside it goes;
    // a file another writer holds stays.
    if (FirstWriteOf(file))
        RemoveLeftReplacementsOf(file);
    std::string text;
    for (const IniLine& line : lines) {
        text += line.raw;
        text += "\r\n";
    }
    return WriteFileAtomic(file, text);
}

bool SameName(const CString& a, const char* b)
{
    CString other(b);
    other.Trim(" \t");
    return a.CompareNoCase(other) == 0;
}

/// Index of the first line of \p section, or -1.
int FindSection(const std::vector<IniLine>& lines, const char* section)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section))
            return static_cast<int>(i);
    return -1;
}

/// One past the last line of the section that starts at \p header.
int SectionEnd(const std::vector<IniLine>& lines, int header)
{
    int i = header + 1;
    while (i < static_cast<int>(lines.size()) && lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

bool HasLineBreak(const char* text)
{
    if (!text)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p == '\r' || *p == '\n')
            return true;
    return false;
}

/// The value of \p key in \p section of \p lines, or \p def (trimmed at its
/// end).
CString FindValue(const std::vector<IniLine>& lines, const char* section, const char* key, const char* def)
{
    CString result(def ? def : "");
    result.TrimRight(" \t");
    const int header = FindSection(lines, section);
    if (header < 0)
        return result;
    const int end = SectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i) {
        if (lines[i].kind != LineKind::Key || !SameName(lines[i].name, key))
            continue;
        result = lines[i].value;
        const int len = result.GetLength();
        if (len >= 2 && (result[0] == '"' || result[0] == '\'') && result[len - 1] == result[0])
            result = result.Mid(1, len - 2);
        break;
    }
    return result;
}

/// False for a write that would break the file apart or read back as
/// something else.
bool WriteAccepted(const char* section, const char* key, const char* value)
{
    if (!section || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    if (key) {
        CString name(key);
        name.Trim(" \t");
        if (name.IsEmpty() || name.Find('=') >= 0 || name[0] == '[' || name[0] == ';')
            return false;
    }
    return CString(section).Find(']') < 0;
}

/// Writes \p value to \p key of \p section in \p lines (null deletes the
/// key, a null key the section; WriteAccepted took them). True when the
/// lines changed.
bool ApplyWrite(std::vector<IniLine>& lines, const char* section, const char* key, const char* value)
{
    int header = FindSection(lines, section);
    if (header < 0) {
        if (!key || !value)
            return false;  // nothing to delete
        if (!lines.empty() && !lines.back().raw.empty())
            lines.push_back(Classify(""));
        lines.push_back(Classify("[" + std::string(section) + "]"));
        header = static_cast<int>(lines.size()) - 1;
    }
    const int end = SectionEnd(lines, header);
    if (!key) {
        lines.erase(lines.begin() + header, lines.begin() + end);
        return true;
    }
    const std::string newLine = std::string(key) + "=" + (value ? value : "");
    for (int i = header + 1; i < end; ++i) {
        if (lines[i].kind != LineKind::Key || !SameName(lines[i].name, key))
            continue;
        if (!value)
            lines.erase(lines.begin() + i);
        else if (lines[i].raw == newLine)
            return false;
        else
            lines[i] = Classify(newLine);
        return true;
    }
    if (!value)
        return false;
    // New keys go after the section's last non-blank line.
    int at = end;
    while (at > header + 1 && lines[at - 1].kind == LineKind::Other &&
           CString(lines[at - 1].raw).Trim().IsEmpty())
        --at;
    lines.insert(lines.begin() + at, Classify(newLine));
    return true;
}

/// The text EditIniFile hands to its caller.
class IniText final : public CIniEdit {
public:
    CString Read(const char* section, const char* key, const char* def) const override
    {
        return section && key ? FindValue(lines, section, key, def) : FindValue({}, "", "", def);
    }
    bool Write(const char* section, const char* key, const char* value) override
    {
        if (!WriteAccepted(section, key, value))
            return false;
        changed = ApplyWrite(lines, section, key, value) || changed;
        return true;
    }

    std::vector<IniLine> lines;
    bool changed = false;
};

}  // namespace

CString ReadIniString(const char* section, const char* key, const char* def, const char* file, int bufferSize)
{
    std::vector<IniLine> lines;
    if (!section || !key || !file || !LoadLines(file, lines))
        return FindValue({}, "", "", def);
    CString result = FindValue(lines, section, key, def);
    if (bufferSize > 0 && result.GetLength() >= bufferSize)
        result.Truncate(bufferSize - 1);
    return result;
}

int ReadIniInt(const char* section, const char* key, int def, const char* file)
{
    const CString marker("\x01");  // a value no file can hold: the key is missing
    const CString value = ReadIniString(section, key, marker, file);
    if (value == marker)
        return def;
    return ReadLeadingInt(value.view());
}

bool WriteIniString(const char* section, const char* key, const char* value, const char* file)
{
    if (!file || !WriteAccepted(section, key, value))
        return false;
    std::lock_guard<std::mutex> lock(WriteMutex());
    FolderWriteLock folderLock(file);
    std::vector<IniLine> lines;
    if (!LoadLines(file, lines))
        return false;
    if (!ApplyWrite(lines, section, key, value))
        return true;   // unchanged: spare the disk
    return SaveLines(file, lines);
}

bool EditIniFile(const char* file, const std::function<bool(CIniEdit&)>& edit)
{
    if (!file)
        return false;
    std::lock_guard<std::mutex> lock(WriteMutex());
    FolderWriteLock folderLock(file);
    IniText text;
    if (!LoadLines(file, text.lines) || !edit(text))
        return false;
    return !text.changed || SaveLines(file, text.lines);
}

CStringArray ReadIniSections(const char* file)
{
    CStringArray names;
    std::vector<IniLine> lines;
    if (file && LoadLines(file, lines))
        for (const IniLine& line : lines)
            if (line.kind == LineKind::Section)
                names.Add(line.name);
    return names;
}

CStringArray ReadIniKeys(const char* section, const char* file)
{
    CStringArray names;
    std::vector<IniLine> lines;
    if (!section || !file || !LoadLines(file, lines))
        return names;
    const int header = FindSection(lines, section);
    if (header < 0)
        return names;
    const int end = SectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i)
        if (lines[i].kind == LineKind::Key)
            names.Add(lines[i].name);
    return names;
}
