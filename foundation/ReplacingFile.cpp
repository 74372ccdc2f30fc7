#include "foundation/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/SavedErrno.h"

namespace fs = std::filesystem;

namespace {

std::atomic<CReplacingFile::WriteHook> g_replacingWriteHook{nullptr};

// Then six letters or digits. Earlier versions of the program wrote
// "<target>.tmp" and six (without a lock), and their zip library
// "<target>." and six: a file of theirs may be being written by such a
// version (on another computer, in a shared folder), so those names are
// never taken for ours.
constexpr const char kTempMark[] = ".tvpart-";
constexpr size_t kTempEnding = sizeof kTempMark - 1 + 6;

/// Takes (\p take) or looks for a lock over the whole file: 1 when taken or
/// held by nobody, 0 when another holds it, -1 when the file system has no
/// locks.
int WholeFileLock(int fd, bool take, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, take ? F_OFD_SETLK : F_OFD_GETLK, &fl) == 0)
            return take || fl.l_type == F_UNLCK ? 1 : 0;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? 0 : -1;
    }
}

/// True when \p path still names the file open as \p fd.
bool StillNamed(const std::string& path, int fd)
{
    struct stat named {}, open {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

/// The target's name when \p name is that of a replacing file
/// ("<target>.tvpart-" and six letters or digits), else "".
std::string ReplacedName(const std::string& name)
{
    if (name.size() <= kTempEnding || name.compare(name.size() - kTempEnding, sizeof kTempMark - 1, kTempMark) != 0)
        return std::string();
    for (size_t i = name.size() - 6; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return std::string();
    }
    return name.substr(0, name.size() - kTempEnding);
}

/// Calls \p visit(path) for each replacing file in the folder of \p target
/// (a program path) whose target's name \p wanted takes (a name
/// Windows-1252 cannot hold never: the program never wrote it).
template <typename Wanted, typename Visit>
void ForEachReplacement(const CString& target, Wanted wanted, Visit visit)
{
    const fs::path folder = ToFsPath(target).parent_path();
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string replaced = ReplacedName(it->path().filename().string());
        if (replaced.empty())
            continue;
        bool exact = true;
        const CString name = FromFsPath(fs::path(replaced), &exact);
        if (exact && wanted(name))
            visit(it->path().string());
    }
}

/// The file-name part of a program path.
CString NameOf(const CString& path)
{
    return FromFsPath(ToFsPath(path).filename());
}

}  // namespace

CReplacingFile::~CReplacingFile()
{
    SavedErrno keep;
    Abort();
}

void CReplacingFile::SetWriteHook(WriteHook hook)
{
    g_replacingWriteHook = hook;
}

bool CReplacingFile::Begin(const CString& target)
{
    Abort();
    m_target = ToFsPath(target).string();
    // A program clearing left files may just have found this one unheld:
    // then it goes, and another name is taken.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string temp = m_target + kTempMark + "XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        if (WholeFileLock(fd, true, F_WRLCK) != 0 && StillNamed(temp, fd)) {
            m_temp = std::move(temp);
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return false;
}

bool CReplacingFile::Write(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    if (const WriteHook hook = g_replacingWriteHook.load(std::memory_order_relaxed)) {
        if (const int error = hook(m_target.c_str(), ::lseek(m_fd, 0, SEEK_CUR), size)) {
            errno = error;
            return false;
        }
    }
    while (size > 0) {
        const ssize_t n = ::write(m_fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CReplacingFile::Commit(mode_t mode)
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    if (::fchmod(m_fd, mode) != 0 || ::fsync(m_fd) != 0 || ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        SavedErrno keep;
        Abort();
        return false;
    }
    // The rename itself made durable; the lock goes with the descriptor.
    const std::string folder = fs::path(m_target).parent_path().string();
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    ::close(m_fd);
    m_fd = -1;
    m_temp.clear();
    return true;
}

void CReplacingFile::Abort()
{
    if (m_fd < 0)
        return;
    // Removed while still held: nobody else takes it for a left one meanwhile.
    ::unlink(m_temp.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_temp.clear();
}

namespace {

/// Removes the files ForEachReplacement finds for \p target and \p wanted
/// that no writer holds.
template <typename Wanted>
int RemoveUnheld(const CString& target, Wanted wanted)
{
    int removed = 0;
    ForEachReplacement(target, wanted, [&removed](const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat st {};
        // Only a file nobody holds, and only while this program holds it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WholeFileLock(fd, true, F_WRLCK) == 1 &&
            StillNamed(path, fd) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    });
    return removed;
}

}  // namespace

int RemoveLeftReplacements(const CString& targetPattern)
{
    const CString wildcard = NameOf(targetPattern);
    return RemoveUnheld(targetPattern, [&wildcard](const CString& name) { return MatchesWildcard(name, wildcard); });
}

int RemoveLeftReplacementsOf(const CString& target)
{
    const CString name = NameOf(target);
    return RemoveUnheld(target, [&name](const CString& found) { return found == name; });
}

bool IsReplacementBeingWritten(const CString& target)
{
    const CString name = NameOf(target);
    const auto wanted = [&name](const CString& found) { return found == name; };
    bool writing = false;
    ForEachReplacement(target, wanted, [&writing](const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            return;
        writing = writing || WholeFileLock(fd, false, F_RDLCK) == 0;
        ::close(fd);
    });
    return writing;
}
