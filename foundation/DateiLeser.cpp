/*
 * Reads a regular file in passes over one open descriptor and decides whether it held still
 * meanwhile. Open notes size and modification time; Read feeds what it delivers to a checksum and,
 * at the end of a pass, compares with the first complete one. IsUnveraendert joins this with a
 * fresh look at the file, so it has to be asked after the last pass has ended and before Close. A
 * read error lasts until the next successful Open.
 */
#include "foundation/DateiLeser.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "foundation/FileSystem.h"

namespace {

DateiLeserHook& LeserHook()
{
    static DateiLeserHook hook;
    return hook;
}

}  // namespace

void SetDateiLeserHook(DateiLeserHook hook)
{
    LeserHook() = std::move(hook);
}

CDateiLeser::~CDateiLeser()
{
    Close();
}

bool CDateiLeser::Open(const CString& path)
{
    Close();
    m_keineDatei = false;
    const std::filesystem::path fsPath = ToFsPath(path);
    struct stat st {};
    // A pipe or a device is not even opened: that may wait for a writer or
    // act on the device.
    if (::stat(fsPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        m_keineDatei = true;
        return false;
    }
    // Not waiting, should a pipe have taken the name since.
    const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool gelesen = ::fstat(fd, &st) == 0;
    if (!gelesen || !S_ISREG(st.st_mode)) {
        // close may overwrite errno, so the reason is kept across it. A failed fstat is an
        // ordinary error and leaves IsKeineDatei false.
        const int error = errno;
        m_keineDatei = gelesen;
        ::close(fd);
        errno = error;
        return false;
    }
    // O_NONBLOCK was wanted for the opening alone.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_path = path;
    m_error = false;
    m_groesse = uint64_t(st.st_size);
    m_geaendert = st.st_mtim;
    m_nummer = 1;
    m_pass = Durchgang();
    m_verglichen = false;
    m_abweichung = false;
    return true;
}

void CDateiLeser::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CDateiLeser::Rewind()
{
    // The pass over an empty file ends with 0 bytes and still counts as begun, hence the test of
    // ende.
    if (m_fd < 0 || (m_pass.bytes == 0 && !m_pass.ende))
        return;   // the pass has not begun: it is the next
    m_pass = Durchgang();
    ++m_nummer;
}

size_t CDateiLeser::Read(char* buffer, size_t size)
{
    if (m_fd < 0 || m_error || m_pass.ende || size == 0)
        return 0;
    if (LeserHook())
        LeserHook()(m_path, m_nummer, m_pass.bytes);
    size_t got = 0;
    bool ende = false;
    while (got < size) {
        // The offset comes from the pass itself, so Rewind needs no seek.
        const ssize_t n = ::pread(m_fd, buffer + got, size - got, off_t(m_pass.bytes + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = true;
            return 0;
        }
        // The end shows only in a read that gives nothing. A buffer of exactly the file's size is
        // filled without noticing it; the next call then returns 0 and ends the pass.
        if (n == 0) {
            ende = true;
            break;
        }
        got += size_t(n);
    }
    if (!m_pass.summe->Update(buffer, got)) {
        m_error = true;
        return 0;
    }
    m_pass.bytes += got;
    if (!ende)
        return got;
    m_pass.ende = true;
    if (!m_pass.summe->Final()) {
        m_error = true;
        return 0;
    }
    Summe summe;
    std::copy_n(m_pass.summe->GetDigest(), summe.size(), summe.begin());
    if (!m_verglichen) {
        m_verglichen = true;
        m_ersteBytes = m_pass.bytes;
        m_ersteSumme = summe;
    } else if (m_pass.bytes != m_ersteBytes || summe != m_ersteSumme) {
        // Stays set until the next successful Open; a later pass that matches does not undo it.
        m_abweichung = true;
    }
    return got;
}

bool CDateiLeser::IsUnveraendert() const
{
    if (m_fd < 0 || m_error || !m_pass.ende || m_abweichung || m_pass.bytes != m_groesse)
        return false;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return false;
    return uint64_t(st.st_size) == m_pass.bytes && st.st_mtim.tv_sec == m_geaendert.tv_sec &&
           st.st_mtim.tv_nsec == m_geaendert.tv_nsec;
}
