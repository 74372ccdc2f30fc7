#pragma once
// A zip archive (libzip) with the few operations the program needs: create
// one from files and texts, open one, find and extract entries.
//
// Archives arrive by mail, so extraction trusts no entry name: only entries
// whose name is a plain file name (no folder part, no "..", not absolute)
// and that are ordinary files (no links, no folders) are ever written, and
// only to the place the caller names. Other entries are "unsafe" and are
// neither found nor extracted. An entry whose mode carries no file type at
// all (as many zip writers leave it: only permission bits, or nothing) is an
// ordinary file.
//
// Nor does it trust sizes: an entry is read up to its stated size only (a
// longer one fails its checksum), and callers check the stated sizes
// against kMaxEntrySize and kMaxTotalSize before they write anything.
//
// A file added to a new archive is read from disk while Close writes the
// archive, a block at a time: packing takes no more memory for a file of
// gigabytes than for a small one. Until Close the file must stay where it
// is, and as it should be packed. A new archive is written beside its path
// as a replacing file (foundation/ReplacingFile.h) from Create on, and put
// in its place whole by Close.
#include <cstdint>
#include <deque>
#include <string>

#include "platform/Arrays.h"
#include "platform/CString.h"

struct zip;
struct zip_source;

class CZipArchive {
public:
    /// The largest entry the program reads (1 GiB) ...
    static constexpr uint64_t kMaxEntrySize = 1ull << 30;
    /// ... and the most it unpacks from one archive (2 GiB).
    static constexpr uint64_t kMaxTotalSize = 2ull << 30;

    CZipArchive() = default;
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    /// Starts a new archive that Close writes to \p path (replacing a file
    /// there only when Close succeeds). False when its file cannot be made
    /// beside the path.
    bool Create(const CString& path);
    /// Opens an existing archive for reading.
    bool Open(const CString& path);

    /// Adds a file under \p entryName (by default its file-name part). False,
    /// and nothing added, when it cannot be opened or is no regular file;
    /// its bytes are read by Close, as they stand then.
    bool AddFile(const CString& filePath, const CString& entryName = CString());
    /// Adds every file matching \p pattern (folder and wildcard, not
    /// recursive) under its file name; returns how many were added. Files
    /// whose names Windows-1252 cannot hold are not added: they go to
    /// \p unusable (see FindFiles).
    int AddFilesMatching(const CString& pattern, CStringArray* unusable = nullptr);
    /// Adds \p data under \p entryName.
    bool AddData(const CString& entryName, std::string data);
    /// Writes a created archive and closes it, reading the added files;
    /// true when written. Otherwise (a file that cannot be read by then, a
    /// full disk) nothing is written and a file at the path stays as it was.
    bool Close();

    int GetEntryCount() const;
    /// The entry's name in Windows-1252.
    CString GetEntryName(int index) const;
    /// True when the entry may be extracted (see above).
    bool IsSafeEntry(int index) const;
    /// The entry's stated unpacked size; UINT64_MAX when it is unknown.
    uint64_t GetEntrySize(int index) const;
    bool HasEncryptedEntries() const;
    /// Password for encrypted entries.
    void SetPassword(const CString& password);

    /// Index of the first safe entry whose name matches \p pattern
    /// (wildcards, ignoring case); -1 when none.
    int FindFirstEntry(const CString& pattern) const;
    /// The entry's content; false on failure or when it is unsafe or larger
    /// than the program accepts (1 GiB).
    bool ReadEntry(int index, std::string& data) const;
    /// Writes the entry's content to exactly \p targetPath (through a
    /// temporary file, so a failure leaves an older file whole).
    bool ExtractEntryTo(int index, const CString& targetPath) const;
    /// Extracts every safe entry matching \p pattern into \p folder under its
    /// own name; returns how many were written. \p skipped (when given)
    /// counts the matching entries refused as unsafe. An entry whose name
    /// Windows-1252 cannot hold is refused too (never written under a mangled
    /// name) and goes to \p unusable, with '?' for those characters.
    int ExtractMatching(const CString& pattern, const CString& folder, int* skipped = nullptr,
                        CStringArray* unusable = nullptr) const;

    /// Text of the last libzip error.
    CString GetLastError() const { return m_lastError; }

    /// A file that made Create or Close fail: an added file that could not
    /// be read by then, or the archive's own path that could not be written,
    /// with the system's error number. Empty when no file did.
    struct Failure {
        CString file;
        int error = 0;
    };
    const Failure& GetFailure() const { return m_failure; }

private:
    /// The entry's name; false in \p exact when Windows-1252 cannot hold it.
    CString GetEntryName(int index, bool* exact) const;
    /// Adds \p source under \p entryName; frees it when refused.
    bool AddSource(const CString& entryName, zip_source* source);
    void Discard();
    void NoteError();

    zip* m_zip = nullptr;
    bool m_writing = false;
    std::deque<std::string> m_buffers;  // data of AddData, alive until Close
    Failure m_failure;                  // filled by the files' sources
    mutable CString m_lastError;
};
