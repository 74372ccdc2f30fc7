/*
 * Wraps one file descriptor for positional reads, complete writes, syncs and byte-range locks.
 * Open or OpenReadOnly comes first; both drop the previous descriptor and its locks. Reads and
 * writes carry their own offset, so no file position is shared between calls. The write hook and
 * the sync counter are shared by the whole process and therefore atomic.
 */
#include "store/StoreFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileSystem.h"

namespace {
std::atomic<CStoreFile::WriteHook> g_writeHook{nullptr};
}  // namespace

void CStoreFile::SetWriteHook(WriteHook hook)
{
    g_writeHook = hook;
}

bool CStoreFile::Open(const CString& path)
{
    Close();
    do {
        m_fd = ::open(ToFsPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    m_error = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

bool CStoreFile::OpenReadOnly(const CString& path)
{
    Close();
    do {
        m_fd = ::open(ToFsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    m_error = m_fd < 0 ? errno : 0;
    // TryLock picks the lock type by this flag, because the system refuses a write lock on a
    // descriptor that is not open for writing.
    m_readOnly = m_fd >= 0;
    return m_fd >= 0;
}

void CStoreFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);  // releases every lock of this descriptor
    // Makes a second Close, or the destructor after it, do nothing; the system may already have
    // given the old number to another file.
    m_fd = -1;
    m_readOnly = false;
}

int64_t CStoreFile::GetLength() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

// Repeats pread until count bytes are there or the file ends. With 100 bytes in the file, offset
// 90 and count 20, the first read gives 10, the next gives 0, and the result is 10 with error 0.
int64_t CStoreFile::ReadAt(int64_t offset, void* out, size_t count)
{
    auto* dst = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, dst + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return -1;
        }
        if (n == 0)
            break;  // end of file
        done += static_cast<size_t>(n);
    }
    m_error = 0;
    return static_cast<int64_t>(done);
}

// Continues after partial writes, so true means that all bytes were handed to the system. After a
// failure an earlier part may already be in the file.
bool CStoreFile::WriteAt(int64_t offset, const void* bytes, size_t count)
{
    const auto* src = static_cast<const uint8_t*>(bytes);
    if (const WriteHook hook = g_writeHook.load(std::memory_order_relaxed)) {
        const size_t reach = hook(offset, count);
        if (reach < count) {
            // A torn write: only the first bytes reach the file, then the
            // process is gone.
            for (size_t done = 0; done < reach;) {
                const ssize_t n = ::pwrite(m_fd, src + done, reach - done, offset + static_cast<int64_t>(done));
                if (n <= 0 && errno != EINTR)
                    break;
                done += n > 0 ? static_cast<size_t>(n) : 0;
            }
            ::_exit(0);
        }
    }
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(m_fd, src + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        // Without progress and without an errno the loop could run forever, so this counts as an
        // I/O error.
        if (n == 0) {
            m_error = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_error = 0;
    return true;
}

namespace {
std::atomic<uint64_t> g_syncCount{0};
}  // namespace

uint64_t CStoreFile::GetSyncCount() { return g_syncCount.load(); }

bool CStoreFile::Sync()
{
    if (m_fd < 0)
        return false;
    // Counted before the call, so failed syncs count too.
    ++g_syncCount;
    if (::fdatasync(m_fd) != 0) {
        m_error = errno;
        return false;
    }
    return true;
}

static bool SetLock(int fd, short type, int64_t offset, int64_t length, int& error)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    fl.l_pid = 0;  // required for open-file-description locks
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
            error = 0;
            return true;
        }
        if (errno == EINTR)
            continue;
        // Another holder's lock is no failure: false with error 0 tells the caller that trying
        // again later may work.
        error = (errno == EAGAIN || errno == EACCES) ? 0 : errno;
        return false;
    }
}

bool CStoreFile::TryLock(int64_t offset, int64_t length)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    // A descriptor that cannot write takes shared locks: they keep writers out.
    return SetLock(m_fd, m_readOnly ? F_RDLCK : F_WRLCK, offset, length, m_error);
}

bool CStoreFile::Unlock(int64_t offset, int64_t length)
{
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    return SetLock(m_fd, F_UNLCK, offset, length, m_error);
}

int64_t CStoreFile::GetFileLength(const CString& path)
{
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) != 0)
        return -1;
    return st.st_size;
}
