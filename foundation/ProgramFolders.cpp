#include "foundation/ProgramFolders.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "platform/Cp1252.h"

#ifndef TV_SOURCE_RESOURCES_DIR
#define TV_SOURCE_RESOURCES_DIR ""
#endif
// The build's own folder (canonical), whose programs may use the build tree.
#ifndef TV_BUILD_DIR
#define TV_BUILD_DIR ""
#endif

namespace {

struct Folders {
    std::mutex mutex;
    CString user;
    CString install;
    bool installFallback = false;   ///< the executable's folder, share/tarvelio missing
    bool leaveUnmade = false;       ///< the user folder is not created (a run that writes nothing)
    std::string unusable;   ///< the user folder's name when it cannot be held
};

Folders& State()
{
    static Folders folders;
    return folders;
}

CString FromEnv(const char* name, std::string& unusable)
{
    return FromSystemPath(std::getenv(name), unusable);
}

/// The user folder by the rules; "" with \p unusable set when the chosen
/// folder's name cannot be held in Windows-1252.
CString DefaultUserFolder(std::string& unusable)
{
    unusable.clear();
    if (CString home = FromEnv("TARVELIO_HOME", unusable); !home.IsEmpty() || !unusable.empty())
        return unusable.empty() ? AddBackslash(home) : CString();
    if (CString xdg = FromEnv("XDG_DATA_HOME", unusable); (!xdg.IsEmpty() && xdg[0] == '/') || !unusable.empty())
        return unusable.empty() ? AddBackslash(xdg) + "Tarvelio/" : CString();
    CString home = FromEnv("HOME", unusable);
    if (home.IsEmpty() && unusable.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = FromSystemPath(pw->pw_dir, unusable);
    }
    return unusable.empty() ? AddBackslash(home) + ".local/share/Tarvelio/" : CString();
}

/// The install folder by the rules; \p fallback tells the last rule.
CString DefaultInstallFolder(bool& fallback)
{
    fallback = false;
    // Only read from: a name that cannot be held falls to the next rule.
    std::string unusable;
    if (CString dir = FromEnv("TARVELIO_INSTALL_DIR", unusable); !dir.IsEmpty())
        return AddBackslash(dir);
    const CString exeFolder = FindProgramFolder();
    if (!exeFolder.IsEmpty() && FolderExists(exeFolder + "../share/tarvelio"))
        return exeFolder + "../share/tarvelio/";
    const CString source(TV_SOURCE_RESOURCES_DIR);
    if (!source.IsEmpty() && RunsFromBuildTree() && FolderExists(source))
        return AddBackslash(source);
    fallback = !exeFolder.IsEmpty();
    return exeFolder;
}

/// Creates the folder and each missing parent (mode 0700).
void CreateFolderTree(const CString& folder)
{
    CString path;
    int start = 0;
    for (;;) {
        const int sep = folder.Find('/', start);
        path = sep < 0 ? folder : folder.Left(sep);
        if (!path.IsEmpty())
            CreateFolder(path);
        if (sep < 0)
            break;
        start = sep + 1;
    }
}

void PrepareUserFolder(const CString& user)
{
    CreateFolderTree(user);
    for (const char* sub : {"daten", "tmp", "backup"})
        CreateFolder(user + sub);
}

/// The user folder. When its name cannot be held, a folder that cannot be
/// made (below a device file, not even by root), so that nothing lands in a
/// look-alike folder before the start-up refuses to go on.
CString ChooseUserFolder(std::string& unusable, bool leaveUnmade)
{
    const CString folder = DefaultUserFolder(unusable);
    if (!unusable.empty())
        return "/dev/null/Tarvelio/";
    if (!leaveUnmade)
        PrepareUserFolder(folder);
    return folder;
}

}  // namespace

bool IsBuildTreeProgramFolder(const std::string& programFolder, const std::string& buildFolder)
{
    if (buildFolder.empty() || buildFolder[0] != '/' || programFolder.size() <= buildFolder.size() + 1 ||
        programFolder.compare(0, buildFolder.size(), buildFolder) != 0 || programFolder[buildFolder.size()] != '/')
        return false;
    const std::string inside = programFolder.substr(buildFolder.size() + 1);
    if (inside == "shell" || inside == "bench")
        return true;
    // One folder down, never deeper: an install below the build folder is
    // no program of the build.
    for (const char* parent : {"tests/", "tools/"}) {
        const size_t length = std::char_traits<char>::length(parent);
        if (inside.size() > length && inside.compare(0, length, parent) == 0 &&
            inside.find('/', length) == std::string::npos)
            return true;
    }
    return false;
}

bool RunsFromBuildTree()
{
    // The compiled-in folder is taken as it is, never resolved at run time:
    // links placed there later cannot make another folder the build's.
    static const bool fromBuild = [] {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return false;
        const std::string program(self, size_t(n));
        return IsBuildTreeProgramFolder(program.substr(0, program.rfind('/')), TV_BUILD_DIR);
    }();
    return fromBuild;
}

CString GetProgramFolder()
{
    Folders& f = State();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.user.IsEmpty())
        f.user = ChooseUserFolder(f.unusable, f.leaveUnmade);
    return f.user;
}

std::string GetUnusableProgramFolder()
{
    GetProgramFolder();
    Folders& f = State();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.unusable;
}

void LeaveUserFolderUnmade()
{
    Folders& f = State();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.leaveUnmade = true;
}

CString GetStartFolder()
{
    return GetProgramFolder();
}

CString GetInstallFolder()
{
    Folders& f = State();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.install.IsEmpty())
        f.install = DefaultInstallFolder(f.installFallback);
    return f.install;
}

CString GetInstallFile(const char* name)
{
    return GetInstallFolder() + name;
}

CString GetShippedFilesFolder()
{
    const CString install = GetInstallFolder();
    Folders& f = State();
    std::lock_guard<std::mutex> lock(f.mutex);
    return f.installFallback ? install + "../share/tarvelio/" : install;
}

CString GetProgramFile(const char* name)
{
    const CString user = GetProgramFolder() + name;
    if (FileExists(user))
        return user;
    const CString shipped = GetInstallFile(name);
    return FileExists(shipped) ? shipped : user;
}

CString GetSettingsFile(const char* name)
{
    return GetProgramFile(name);
}

CString GetDataFile(const char* name)
{
    return GetProgramFolder() + "daten/" + name;
}

CString GetTempFile(const char* name)
{
    if (!name || !*name)
        return GetProgramFolder() + "tmp";
    return GetProgramFolder() + "tmp/" + name;
}

CString GetBackupFolder()
{
    return GetProgramFolder() + "backup/";
}

void SetProgramFolders(const char* userFolder, const char* installFolder)
{
    Folders& f = State();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.unusable.clear();
    if (userFolder && *userFolder) {
        f.user = AddBackslash(CString(userFolder));
        PrepareUserFolder(f.user);
    } else {
        f.user = ChooseUserFolder(f.unusable, f.leaveUnmade);
    }
    f.installFallback = false;
    f.install = installFolder && *installFolder ? AddBackslash(CString(installFolder))
                                                : DefaultInstallFolder(f.installFallback);
}
