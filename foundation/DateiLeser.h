#pragma once
// CDateiLeser: reads a file from one open descriptor, in passes from its
// beginning, and tells whether it changed while it was read. An import that
// reads a file twice (count, then read) or once and looks again (a copy, a
// load) must not take a file that another program cut, rewrote or extended
// meanwhile for a whole one: every pass that reaches the end is compared
// with the first that did (its bytes and a checksum of them), and the file
// must still have the size and the modification time it was opened with. A
// file renamed over the path meanwhile changes nothing: the descriptor
// reads the one that was opened.
//
// Only a regular file is read: a named pipe, a device or a folder is refused
// by Open, without waiting for a writer or reading an endless stream.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "foundation/CredentialCipher.h"
#include "platform/CString.h"

class CDateiLeser {
public:
    CDateiLeser() = default;
    ~CDateiLeser();
    CDateiLeser(const CDateiLeser&) = delete;
    CDateiLeser& operator=(const CDateiLeser&) = delete;

    /// Opens \p path and starts the first pass. False when it cannot be
    /// opened (errno tells why) or is no regular file (IsKeineDatei).
    bool Open(const CString& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    /// The last Open refused the path: it names no regular file.
    bool IsKeineDatei() const { return m_keineDatei; }
    /// The file's size when it was opened.
    uint64_t GetGroesse() const { return m_groesse; }

    /// Starts the next pass at the file's beginning; nothing while the
    /// current one has read nothing.
    void Rewind();
    /// The next bytes of the pass into \p buffer: \p size of them, fewer
    /// only at the end of the file; 0 at the end and after a read error
    /// (HasError), which ends every pass.
    size_t Read(char* buffer, size_t size);
    bool HasError() const { return m_error; }
    /// The bytes of the pass so far.
    uint64_t GetGelesen() const { return m_pass.bytes; }

    /// After a pass read to the end: whether every pass that reached the
    /// end read the same bytes, as many as the file had when it was opened,
    /// and the file has still that size and its modification time. False
    /// when the last pass has not reached the end, and after a read error.
    bool IsUnveraendert() const;

private:
    /// A digest of what a pass read (MD5: a change of the file is looked
    /// for, no attacker).
    using Summe = std::array<uint8_t, 16>;
    struct Durchgang {
        uint64_t bytes = 0;
        std::unique_ptr<CMd5> summe = std::make_unique<CMd5>();
        bool ende = false;
    };

    int m_fd = -1;
    CString m_path;
    bool m_keineDatei = false;
    bool m_error = false;
    uint64_t m_groesse = 0;
    timespec m_geaendert{};   // the modification time when opened
    int m_nummer = 0;         // the pass, from 1
    Durchgang m_pass;
    bool m_verglichen = false;   // a pass reached the end: the others compare with it
    uint64_t m_ersteBytes = 0;
    Summe m_ersteSumme{};
    bool m_abweichung = false;   // a pass read other bytes than the first
};

/// For tests: called before each read of a CDateiLeser with its path, the
/// pass (from 1) and where in the file the read begins, so that a test can
/// change the file at that moment. An empty function removes it.
using DateiLeserHook = std::function<void(const CString& path, int durchgang, uint64_t offset)>;
void SetDateiLeserHook(DateiLeserHook hook);
