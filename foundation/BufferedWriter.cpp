/*
 * Gathers small writes in a heap block and passes them to the descriptor in order. Write flushes
 * what is pending before it takes bytes that no longer fit. WriteToFile does the actual output and
 * advances m_written, which also gives the next position for positional writes.
 */
#include "foundation/BufferedWriter.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

CBufferedWriter::CBufferedWriter(int fd, size_t capacity, int64_t offset)
    : m_fd(fd), m_offset(offset)
{
    // At least one byte is requested, so a null buffer means a failed allocation, not capacity 0.
    m_buffer.reset(new (std::nothrow) uint8_t[capacity > 0 ? capacity : 1]);
    m_capacity = m_buffer ? capacity : 0;
}

bool CBufferedWriter::Write(const void* bytes, size_t count)
{
    if (!m_buffer)
        return false;
    if (m_used + count > m_capacity && !Flush())
        return false;
    if (m_used + count <= m_capacity) {
        std::memcpy(m_buffer.get() + m_used, bytes, count);
        m_used += count;
        return true;
    }
    // Larger than the whole buffer: straight to the file.
    return WriteToFile(static_cast<const uint8_t*>(bytes), count);
}

bool CBufferedWriter::Flush()
{
    if (m_used == 0)
        return true;
    const size_t count = m_used;
    // Reset before writing, so a failed block is dropped, not repeated.
    m_used = 0;
    return WriteToFile(m_buffer.get(), count);
}

void CBufferedWriter::FreeBuffer()
{
    m_buffer.reset();
    m_capacity = 0;
    m_used = 0;
}

bool CBufferedWriter::WriteToFile(const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = m_offset >= 0 ? ::pwrite(m_fd, bytes, count, m_offset + m_written)
                                        : ::write(m_fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without progress the loop would never end.
        if (n == 0)
            return false;
        bytes += n;
        count -= static_cast<size_t>(n);
        m_written += n;
    }
    return true;
}
