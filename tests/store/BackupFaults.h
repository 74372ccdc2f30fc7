#pragma once
// Faults a backup meets as a user's computer has them, made for real: a
// file this program may not read (also when the tests run as root), and a
// job run in a process of its own, so that it can meet a full disk, be
// killed or be held while another process looks at what it writes. And what
// a backup wrote, read back, and what data.ini owes.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/Stammdaten.h"
#include "foundation/ZipArchive.h"

/// The whole file; "" when it cannot be read.
inline std::string FileContent(const CString& path)
{
    std::string content;
    ReadWholeFile(path, content);
    return content;
}

/// The entry of \p package matching \p pattern; "" when there is none.
inline std::string PackageEntry(const CString& package, const char* pattern)
{
    CZipArchive zip;
    std::string data;
    if (zip.Open(package))
        zip.ReadEntry(zip.FindFirstEntry(pattern), data);
    return data;
}

/// Keys of data.ini that note an owed backup.
inline int OwedBackupKeys()
{
    CStammdaten settings;
    int keys = 0;
    for (const CString& key : ReadIniKeys(settings.GetLocalSection(), settings.GetIniPath()))
        keys += key.Left(10) == "AutoBackup" && key != "AutoBackup" ? 1 : 0;
    return keys;
}

/// The names of the entries of \p package; none when it cannot be opened.
inline std::set<CString> PackageEntryNames(const CString& package)
{
    CZipArchive zip;
    std::set<CString> names;
    if (zip.Open(package))
        for (int i = 0; i < zip.GetEntryCount(); ++i)
            names.insert(zip.GetEntryName(i));
    return names;
}

/// While it lives, this thread reads and writes files by their modes even
/// as root: the capabilities that pass over them are dropped from the
/// thread's effective set (and given back at the end). So "chmod 000" makes
/// a file unreadable for the code under test, whoever runs the tests.
class FileModesHold {
public:
    FileModesHold()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_header, m_data) != 0)
            return;
        __user_cap_data_struct dropped[2] = {m_data[0], m_data[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            dropped[cap / 32].effective &= ~(1u << (cap % 32));
        m_dropped = ::syscall(SYS_capset, &m_header, dropped) == 0;
    }
    ~FileModesHold()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_data);
    }
    FileModesHold(const FileModesHold&) = delete;
    FileModesHold& operator=(const FileModesHold&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_data[2]{};
    bool m_dropped = false;
};

/// Runs \p job in a child process and waits for it: 0 when the job returned
/// true, 1 when false, 128 + the signal when it was killed, -1 when the
/// child could not be made. The child ends without the test's clean-up.
inline int RunInChild(const std::function<bool()>& job)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(job() ? 0 : 1);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
