#pragma once
// A file written beside its target under a name of its own,
// "<target>.tvpart-" and six letters or digits, and put in the target's
// place whole: a crash or a kill leaves the old target or the new one,
// never a mix. While the file is written its writer holds a lock on it (the
// lock goes with the writer, however it ends), so that whoever finds such a
// file can tell one being written from one that a killed writer left behind,
// and removes only the latter. Without locks (a file system that has none)
// nothing found is ever removed, nor are the temporary files of earlier
// versions of the program, which wrote them under other names and without
// a lock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/CString.h"

class CReplacingFile {
public:
    CReplacingFile() = default;
    /// A file that was not committed goes again.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    /// Creates the temporary file beside \p target, empty and locked. False
    /// (errno set) when it cannot be created.
    bool Begin(const CString& target);
    /// Writes all \p size bytes at the file's offset; false (errno set)
    /// when they could not all be written.
    bool Write(const void* data, size_t size);
    /// The open file (to seek in); -1 before Begin and after the end.
    int GetFd() const { return m_fd; }
    /// Gives the file \p mode, flushes it to disk and renames it over the
    /// target. False (errno set) when that fails; the file is gone then.
    bool Commit(mode_t mode);
    /// Removes the file; nothing when there is none.
    void Abort();

    /// Tests only: runs before every write of every replacing file of the
    /// process with the target's file-system path and the offset and size
    /// of the write; it may end the process there, or wait. It returns 0,
    /// or an error number the write then fails with, as a full disk makes
    /// it fail. Null removes it.
    using WriteHook = int (*)(const char* target, int64_t offset, size_t count);
    static void SetWriteHook(WriteHook hook);

private:
    std::string m_target;   // file-system paths
    std::string m_temp;
    int m_fd = -1;
};

/// Removes in the folder of \p targetPattern (a folder, a separator and a
/// wildcard such as "*.tvlx") every file that a CReplacingFile of a target
/// matching the pattern left behind: named as such a file, and held by no
/// writer. Nothing else is touched. The number of files removed.
int RemoveLeftReplacements(const CString& targetPattern);

/// Removes every file that a CReplacingFile of exactly \p target left
/// behind: named as such a file of that target, and held by no writer.
/// The number of files removed.
int RemoveLeftReplacementsOf(const CString& target);

/// True when a CReplacingFile of \p target is being written now, by this
/// or another process.
bool IsReplacementBeingWritten(const CString& target);
