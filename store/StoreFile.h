#pragma once
// The data file as the record store sees it: positional reads and writes on
// one file descriptor, and byte-range locks that belong to this open file
// description. Those locks exclude every other descriptor of the file, also
// other stores of the same process, and they stay held when some other
// descriptor of the file is closed.
#include <cstddef>
#include <cstdint>

#include "platform/CString.h"

class CStoreFile {
public:
    CStoreFile() = default;
    ~CStoreFile() { Close(); }
    CStoreFile(const CStoreFile&) = delete;
    CStoreFile& operator=(const CStoreFile&) = delete;

    /// Opens \p path for reading and writing, creating it (empty) when it
    /// does not exist. False on failure; GetError() then holds errno.
    bool Open(const CString& path);
    /// Opens an existing \p path for reading only; nothing is created and
    /// every write fails. Its locks are shared read locks.
    bool OpenReadOnly(const CString& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int GetFd() const { return m_fd; }

    /// File length in bytes; -1 on failure.
    int64_t GetLength() const;
    /// Reads up to \p count bytes at \p offset; a short file leaves the rest
    /// of \p out unchanged. Returns the bytes read, -1 on failure.
    int64_t ReadAt(int64_t offset, void* out, size_t count);
    /// Writes all \p count bytes at \p offset. False on failure.
    bool WriteAt(int64_t offset, const void* bytes, size_t count);
    /// Hands written data to the disk. False on failure.
    bool Sync();
    /// Syncs of every store file of the process so far (tests count them).
    static uint64_t GetSyncCount();

    /// Tries once to lock [offset, offset + length) for this descriptor alone;
    /// a length of 0 locks to the end of the file and beyond. False when
    /// another descriptor holds a part of it (GetError() is then 0) or on
    /// failure.
    bool TryLock(int64_t offset, int64_t length);
    bool Unlock(int64_t offset, int64_t length);

    /// errno of the last failure, 0 when the last call succeeded or only
    /// met another holder's lock.
    int GetError() const { return m_error; }

    /// Length of a file by name without opening it; -1 when it does not exist.
    static int64_t GetFileLength(const CString& path);

    /// Tests only: \p hook runs before every write of every store file of
    /// the process and returns how many of its bytes reach the file. Fewer
    /// than all: that many are written and the process ends at once, as a
    /// kill inside the kernel's copy of a long write would leave the file (a
    /// hook may also end the process itself, before the write). An empty
    /// hook removes it.
    using WriteHook = size_t (*)(int64_t offset, size_t count);
    static void SetWriteHook(WriteHook hook);

private:
    int m_fd = -1;
    int m_error = 0;
    bool m_readOnly = false;
};
