#include "foundation/Registry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "platform/Arrays.h"
#include "platform/Cp1252.h"

namespace {

struct RegistryFiles {
    std::mutex mutex;
    CString user;
    CString machine;
    std::string unusable;   ///< the config folder's name when it cannot be held
    bool unwritten = false;   ///< a run that writes nothing
};

RegistryFiles& Files()
{
    static RegistryFiles files;
    return files;
}

/// The config folder; "" with \p unusable set when its name cannot be held.
CString ConfigHome(std::string& unusable)
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return FromSystemPath(xdg, unusable);
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "";
    }
    const CString folder = FromSystemPath(home, unusable);
    return unusable.empty() ? folder + "/.config" : CString();
}

/// The first folder of $XDG_CONFIG_DIRS, else /etc/xdg.
CString MachineConfigDir()
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (!dirs || *dirs != '/')
        return "/etc/xdg";
    const char* end = std::strchr(dirs, ':');
    return CString(Utf8ToCp1252(end ? std::string(dirs, end) : std::string(dirs)));
}

CString UserFile()
{
    RegistryFiles& f = Files();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.user.IsEmpty()) {
        const CString home = ConfigHome(f.unusable);
        // A file that cannot be made (below a device file, also for root)
        // rather than one in a look-alike folder.
        f.user = f.unusable.empty() ? home + "/Pelmarot/registry.ini" : CString("/dev/null/Pelmarot/registry.ini");
    }
    return f.user;
}

bool IsUnwritten()
{
    RegistryFiles& f = Files();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.unwritten;
}

CString MachineFile()
{
    RegistryFiles& f = Files();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.machine.IsEmpty())
        f.machine = MachineConfigDir() + "/Pelmarot/registry.ini";
    return f.machine;
}

CStringArray SplitPath(const char* keyPath)
{
    CStringArray parts;
    const CString path(keyPath ? keyPath : "");
    int start = 0;
    for (;;) {
        const int slash = path.Find('/', start);
        parts.Add(slash < 0 ? path.Mid(start) : path.Mid(start, slash - start));
        if (slash < 0)
            break;
        start = slash + 1;
    }
    return parts;
}

/// The section of the key below the root: the second part and every
/// further non-empty part joined by "\". Empty when a part cannot be a
/// section name.
CString SectionOf(const CStringArray& parts)
{
    CString section;
    for (int i = 1; i < parts.GetSize(); ++i) {
        CString part = parts[i];
        if (i > 1 && part.IsEmpty())
            continue;
        if (part.FindOneOf("[]\r\n\\") >= 0 || part.IsEmpty())
            return CString();
        if (!section.IsEmpty())
            section += '\\';
        section += part;
    }
    return section;
}

bool IsValueName(const char* name)
{
    const CString n(name ? name : "");
    return n.FindOneOf("=\r\n") < 0 && !n.IsEmpty() && n[0] != '[' && n[0] != ';';
}

/// True when the key \p top directly under the root exists in \p file.
bool TopKeyExists(const CString& top, const CString& file)
{
    if (top.CompareNoCase("Software") == 0)
        return true;
    for (const CString& section : ReadIniSections(file)) {
        const int sep = section.Find('\\');
        if ((sep < 0 ? section : section.Left(sep)).CompareNoCase(top) == 0)
            return true;
    }
    return false;
}

}  // namespace

CString ReadRegistryString(const char* keyPath, const char* valueName)
{
    const CStringArray parts = SplitPath(keyPath);
    if (parts.GetSize() < 2 || !IsValueName(valueName))
        return CString();
    const CString section = SectionOf(parts);
    if (section.IsEmpty())
        return CString();
    const bool user = parts[0].CompareNoCase("HKEY_CURRENT_USER") == 0;
    const CString file = user ? UserFile() : MachineFile();
    // A value of 4096 bytes or more does not fit the reader's buffer.
    const CString value = ReadIniString(section, valueName, "", file, 1 << 20);
    return value.GetLength() > 4095 ? CString() : value;
}

bool WriteRegistryString(const char* keyPath, const char* valueName, const char* text)
{
    const CStringArray parts = SplitPath(keyPath);
    if (parts.GetSize() < 2 || parts[0].CompareNoCase("HKEY_CURRENT_USER") != 0)
        return false;
    const CString section = SectionOf(parts);
    if (section.IsEmpty() || !IsValueName(valueName))
        return false;
    if (IsUnwritten())
        return false;
    const CString file = UserFile();
    if (!TopKeyExists(parts[1], file))
        return false;
    const CString folder = GetFolderPart(file);
    if (!FolderExists(folder)) {
        // The config folder may be missing on a fresh account.
        CreateFolder(GetFolderPart(folder.Left(folder.GetLength() - 1)));
        CreateFolder(folder);
    }
    // Quoted, so blanks and quotes at either end survive the ini reader.
    const CString quoted = CString("\"") + (text ? text : "") + "\"";
    return WriteIniString(section, valueName, quoted, file);
}

void LeaveRegistryUnwritten()
{
    RegistryFiles& f = Files();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.unwritten = true;
}

std::string GetUnusableConfigFolder()
{
    UserFile();
    RegistryFiles& f = Files();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.unusable;
}

void SetRegistryFiles(const char* userFile, const char* machineFile)
{
    RegistryFiles& f = Files();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.unusable.clear();
    f.user = userFile ? userFile : "";
    f.machine = machineFile ? machineFile : "";
}
