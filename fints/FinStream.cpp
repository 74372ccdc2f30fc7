#include "fints/FinStream.h"

#include <algorithm>
#include <cstring>

void FinStream::Seek(int pos)
{
    m_pos = std::clamp(pos, 0, GetLength());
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
    if (end > m_bytes.size())
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_pos, bytes, static_cast<size_t>(count));
    m_pos = static_cast<int>(end);
}
