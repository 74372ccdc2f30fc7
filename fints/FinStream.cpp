/*
 * Moves bytes between callers and one std::string by way of a single position. Seek, the reads and
 * Write keep that position within 0..length, which is what keeps the memcpy offsets inside the
 * string. Reads shorten a count that is too large.
 */
#include "fints/FinStream.h"

#include <algorithm>
#include <cstring>

void FinStream::Seek(int pos)
{
    m_pos = std::clamp(pos, 0, GetLength());
}

void FinStream::Reserve(size_t bytes)
{
    if (bytes <= m_bytes.capacity())
        return;
    // A string's own reserve takes twice its room when that is more.
    std::string room;
    room.reserve(bytes);
    room.append(m_bytes);
    m_bytes.swap(room);
}

void FinStream::Free()
{
    // The temporary takes over the old buffer and frees it when destroyed; clear() could keep the
    // capacity.
    std::string().swap(m_bytes);
    m_pos = 0;
}

int FinStream::Read(void* out, int count)
{
    const int n = std::clamp(count, 0, GetRemaining());
    if (n > 0)
        std::memcpy(out, m_bytes.data() + m_pos, static_cast<size_t>(n));
    m_pos += n;
    return n;
}

int FinStream::ReadAppend(std::string& out, int count)
{
    const int n = std::clamp(count, 0, GetRemaining());
    out.append(m_bytes, static_cast<size_t>(m_pos), static_cast<size_t>(n));
    m_pos += n;
    return n;
}

void FinStream::Write(const void* bytes, int count)
{
    if (count <= 0)
        return;
    const size_t end = static_cast<size_t>(m_pos) + static_cast<size_t>(count);
    if (static_cast<size_t>(m_pos) == m_bytes.size()) {
        m_bytes.append(static_cast<const char*>(bytes), static_cast<size_t>(count));   // no zeros written first
        m_pos = static_cast<int>(end);
        return;
    }
    // Grows only for a write past the end: 4 bytes at position 8 of 10 make the length 12.
    if (end > m_bytes.size())
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_pos, bytes, static_cast<size_t>(count));
    m_pos = static_cast<int>(end);
}
