#include "foundation/DateiLeser.h"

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

// Eight bytes as one word, the first the lowest, on any machine.
uint64_t LoadWord(const unsigned char* p)
{
    uint64_t word = 0;
    for (int k = 7; k >= 0; --k)
        word = (word << 8) | p[k];
    return word;
}

uint64_t RotateLeft(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

constexpr uint64_t kPrim1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrim2 = 0xC2B2AE3D27D4EB4FULL;

}  // namespace

void SetDateiLeserHook(DateiLeserHook hook)
{
    LeserHook() = std::move(hook);
}

void CDateiLeser::CPruefsumme::Mix(uint64_t word)
{
    m_hash = RotateLeft(m_hash ^ (word * kPrim2), 31) * kPrim1;
}

void CDateiLeser::CPruefsumme::Add(const char* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    // The word begun by the last piece first: the sum does not depend on
    // where the pieces end.
    for (; m_filled > 0 && i < size; ++i) {
        m_word |= uint64_t(bytes[i]) << (8 * m_filled);
        if (++m_filled == 8) {
            Mix(m_word);
            m_word = 0;
            m_filled = 0;
        }
    }
    for (; i + 8 <= size; i += 8)
        Mix(LoadWord(bytes + i));
    for (; i < size; ++i)
        m_word |= uint64_t(bytes[i]) << (8 * m_filled++);
}

uint64_t CDateiLeser::CPruefsumme::Get() const
{
    uint64_t h = m_hash;
    if (m_filled > 0)
        h = RotateLeft(h ^ ((m_word ^ (uint64_t(m_filled) << 59)) * kPrim2), 31) * kPrim1;
    h ^= h >> 33;
    h *= kPrim2;
    h ^= h >> 29;
    return h;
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
        const int error = errno;
        m_keineDatei = gelesen;
        ::close(fd);
        errno = error;
        return false;
    }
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
        const ssize_t n = ::pread(m_fd, buffer + got, size - got, off_t(m_pass.bytes + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = true;
            return 0;
        }
        if (n == 0) {
            ende = true;
            break;
        }
        got += size_t(n);
    }
    m_pass.summe.Add(buffer, got);
    m_pass.bytes += got;
    if (!ende)
        return got;
    m_pass.ende = true;
    const uint64_t summe = m_pass.summe.Get();
    if (!m_verglichen) {
        m_verglichen = true;
        m_ersteBytes = m_pass.bytes;
        m_ersteSumme = summe;
    } else if (m_pass.bytes != m_ersteBytes || summe != m_ersteSumme) {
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
