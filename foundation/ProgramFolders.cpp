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

namespace {

struct Folders {
    std::mutex mutex;
    CString user;
    CString install;
};

Folders& State()
{
    static Folders folders;
    return folders;
}

CString FromEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? CString(Utf8ToCp1252(value)) : CString();
}

CString DefaultUserFolder()
{
    if (CString home = FromEnv("TARVELIO_HOME"); !home.IsEmpty())
        return AddBackslash(home);
    if (CString xdg = FromEnv("XDG_DATA_HOME"); !xdg.IsEmpty() && xdg[0] == '/')
        return AddBackslash(xdg) + "Tarvelio/";
    CString home = FromEnv("HOME");
    if (home.IsEmpty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            home = CString(Utf8ToCp1252(pw->pw_dir));
    }
    return AddBackslash(home) + ".local/share/Tarvelio/";
}

CString DefaultInstallFolder()
{
    if (CString dir = FromEnv("TARVELIO_INSTALL_DIR"); !dir.IsEmpty())
        return AddBackslash(dir);
    const CString exeFolder = FindProgramFolder();
    if (!exeFolder.IsEmpty() && FolderExists(exeFolder + "../share/tarvelio"))
        return exeFolder + "../share/tarvelio/";
    const CString source(TV_SOURCE_RESOURCES_DIR);
    if (!source.IsEmpty() && FolderExists(source))
        return AddBackslash(source);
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

}  // namespace

CString GetProgramFolder()
{
    Folders& f = State();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.user.IsEmpty()) {
        f.user = DefaultUserFolder();
        PrepareUserFolder(f.user);
    }
    return f.user;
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
        f.install = DefaultInstallFolder();
    return f.install;
}

CString GetInstallFile(const char* name)
{
    return GetInstallFolder() + name;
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
    f.user = userFolder && *userFolder ? AddBackslash(CString(userFolder)) : DefaultUserFolder();
    PrepareUserFolder(f.user);
    f.install = installFolder && *installFolder ? AddBackslash(CString(installFolder)) : DefaultInstallFolder();
}
