#pragma once
// Collects many small writes to an open file in a buffer of fixed size and
// hands them to the file in large blocks. The writer never opens or closes
// the file; its owner calls Flush once at the end.
#include <cstddef>
#include <cstdint>
#include <memory>

class CBufferedWriter {
public:
    /// Writes to the open descriptor \p fd. With \p offset at 0 or above the
    /// bytes go to that position onwards (positional writes that leave the
    /// file position alone); with -1 they go to the current file position.
    /// When the buffer cannot be allocated the capacity is 0 and every write
    /// is refused.
    CBufferedWriter(int fd, size_t capacity, int64_t offset = -1);
    ~CBufferedWriter() = default;
    CBufferedWriter(const CBufferedWriter&) = delete;
    CBufferedWriter& operator=(const CBufferedWriter&) = delete;

    /// True when the bytes were buffered or written; false without a buffer
    /// or when the file refused them.
    bool Write(const void* bytes, size_t count);
    /// Writes the buffered bytes. The buffer is empty afterwards also when
    /// the write failed (false).
    bool Flush();
    void FreeBuffer();

    size_t GetCapacity() const { return m_capacity; }
    size_t GetUsed() const { return m_used; }
    /// Bytes handed to the file so far (not counting the buffer).
    int64_t GetWritten() const { return m_written; }

private:
    bool WriteToFile(const uint8_t* bytes, size_t count);

    int m_fd;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_used = 0;
    int64_t m_offset;
    int64_t m_written = 0;
};
