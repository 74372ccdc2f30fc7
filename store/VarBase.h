#pragma once
// The record store over one data file. The file is a sequence of 256-byte
// blocks: block 0 holds {1, next record id}; every record is one contiguous
// run of blocks with an 8-byte header each (status, index in the run, run
// length, type code, record id) and 248 bytes of its serialised fields.
// Byte-range locks keep several processes on one file apart; a recursive
// mutex, held by every public operation, keeps the threads of this process
// apart. Consistency failures go to a plain-text log beside the data file.
// A store must outlive the record objects that iterate over it.
//
// A process may die between any two writes. The header's next id is written
// before the run that uses it, so it never falls behind a stored id. A
// record that grows is written anew before its old run is cleared; a crash
// in between leaves two whole runs of one id, of which the longer one is the
// record (a record only moves to grow): reading hides the other and writes
// nothing, and the record's next save clears it. A record of more than one
// block that is rewritten in place goes through a copy (blocks with status
// 2) written to a free place first and cleared last, since a long write may
// be torn at any page boundary: a whole copy beside the record is the
// record. A change that touches one block of a longer record writes only
// that block in place: the other blocks are the same in both versions, so
// the record is whole in the one or the other. Record ids run from 1 to
// 0xFFFFFFFE; a header next id of 0xFFFFFFFF means none is left.
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/CString.h"
#include "store/StoreFile.h"

class CVarData;

/// Waits of the store, in milliseconds.
struct CVarBaseTiming {
    int lockTimeoutMs = 5000;  // a byte-range lock is tried this long ...
    int lockRetryMs = 500;     // ... in steps of this length
    int writeMutexMs = 2000;   // wait for the write mutex of a raw write
    int operationMutexMs = 7000;  // wait of a public operation for another thread
};

class CVarBase {
public:
    static constexpr uint32_t kBlockSize = 256;
    static constexpr uint32_t kCacheBlocks = 1024;

    /// A closed store on \p fileName; nothing is opened or created.
    explicit CVarBase(const CString& fileName = "daten.vdt");
    virtual ~CVarBase();
    CVarBase(const CVarBase&) = delete;
    CVarBase& operator=(const CVarBase&) = delete;

    // --- file --------------------------------------------------------------
    /// Nested open; the first level opens the file (creating it empty when it
    /// does not exist). False when the file cannot be opened (reported).
    virtual bool Open();
    virtual bool IsOpen() const;
    /// Releases one level; false when the store was not open.
    virtual bool Close();
    virtual CString GetFileName() const;
    /// Blocks of the file, a partial last block included; also while closed
    /// (0 when the file does not exist; nothing is created).
    virtual uint32_t GetBlockCount();
    /// Closes the store completely and deletes the file. True also when the
    /// file did not exist.
    virtual bool DeleteFile();
    /// Points the store at another file: closes it whatever the nesting and
    /// forgets the index. Nothing is written.
    void SetFileName(const CString& fileName);
    /// The store's log: the file name with "-log.txt" appended.
    CString GetLogFileName() const;
    // --- checking, read-only use and repair -----------------------------------
    /// What a file holds, found by reading it alone: nothing is written, not
    /// even the log.
    /// A record whose run is whole but whose fields cannot all be read
    /// (an element count that cannot lie in its bytes).
    struct DamagedRecord {
        int type = 0;
        DWORD id = 0;
        DWORD firstBlock = 0;
        CString description;  // from its record kind ("'Girokonto'"), may be ""
    };
    struct FileCheck {
        enum class State { Missing, Unreadable, Foreign, Damaged, Sound, TooLarge };
        State state = State::Missing;
        uint32_t blocks = 0;         // blocks of the file, a cut last block included
        uint32_t damagedBlocks = 0;  // the stray blocks, a cut whole run's block, a lost next id
        uint32_t strayBlocks = 0;    // blocks outside every consistent run
        bool cutLastBlock = false;   // the file ends inside the last block of a whole run
        bool lostNextId = false;     // the header lost its next id
        std::vector<DamagedRecord> damagedRecords;
    };
    /// Checks the store's file. A data file starts with a whole header block
    /// {1, next id >= 1}; any other file (empty, too short, other contents)
    /// is Foreign. Damaged: blocks that belong to no consistent run, a file
    /// that ends inside a block, a header that lost its next id, or a record
    /// of a registered kind (RegisterRecordKind) whose fields cannot all be
    /// read. TooLarge: more blocks than 32 bits count (the store refuses to
    /// open it). Nothing is created or written. Without \p readRecords the
    /// records are not read through their classes: damagedRecords stays
    /// empty, and a file whose only damage is there is Sound.
    FileCheck Check(bool readRecords = true);
    /// Check() of the file \p path through a store of its own.
    static FileCheck CheckFile(const CString& path, bool readRecords = true);
    /// Read-only: the file is opened for reading only and never created, and
    /// every write (records, header, deletion, repair) is refused with false.
    /// Kept when the store is pointed at another file.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    /// What a repair did.
    struct RepairReport {
        uint32_t clearedBlocks = 0;       // stray blocks written as zeros
        bool completedLastBlock = false;  // a cut last block made whole and kept
        bool nextIdSet = false;           // the header's next id set anew
        std::vector<DamagedRecord> keptRecords;  // rewritten with what could be read
    };
    /// Clears every stray block (zeros; a cut last block is made whole
    /// first, and kept when its run is then whole), rewrites each damaged
    /// record of a registered kind with the fields that can be read (the
    /// others as its class starts them), and raises the next id past every
    /// stored id. The number of blocks cleared, \p report what was done;
    /// -1 when refused (read-only, not a data file) or failed.
    int Repair(RepairReport* report = nullptr);
    /// Called for each write that reached the file (true) and for each write
    /// refused because the store is read-only (false), on the writing thread
    /// inside the store's operation: it must not read or write records.
    using WriteObserver = std::function<void(bool written)>;
    void SetWriteObserver(WriteObserver observer);

    /// Runs \p job while no thread of this process and no other process
    /// can write the file (the store's mutex, the header lock and a lock over
    /// all blocks), e.g. to copy a consistent file. False when the file
    /// cannot be opened or locked (the job then does not run), else the
    /// job's result.
    bool RunLocked(const std::function<bool()>& job);

    // --- records -----------------------------------------------------------
    /// Writes \p rec as a new run; with \p newId it first gets the next
    /// record id, otherwise it keeps its id. Sets the record's block fields
    /// and status 1. False when nothing was written, also when no record id
    /// is left or the record cannot fit (both logged, the first reported).
    bool InsertRecord(CVarData& rec, bool newId);
    /// Reads the stored record \p id of \p rec's type into \p rec. False
    /// when there is none or it cannot be read; \p rec is then unchanged.
    bool LoadRecord(CVarData& rec, DWORD id);
    /// Reads the run that starts at \p block when its type matches.
    bool LoadRecordAt(CVarData& rec, DWORD block);
    /// Writes \p rec back over its run, in place or moved when it grew; with
    /// status 0 it deletes the record. False when the stored run does not
    /// match the object or the write failed (the old run then stays).
    bool SaveRecord(CVarData& rec);
    /// A stored record: its id and the first block of its run.
    struct RunRef {
        DWORD first;
        DWORD id;
    };
    /// Changes a batch of stored records where they stand, under one open,
    /// one header lock and one lock over all blocks instead of one of each
    /// per record: each run of \p runs is read into \p rec (of the records'
    /// type), \p change changes the object (false gives the batch up) and
    /// it is saved back over its run. Only the blocks that changed are
    /// written: a record that changed in one block gets that block written
    /// where it stands (a block lies within one page and one disk sector, so
    /// its write is never torn); one that changed in more goes through a copy,
    /// as in SaveRecord. All or nothing: nothing is written (but hidden older
    /// runs of its records, cleared first as in SaveRecord) when a run does
    /// not hold its record, a record would grow or be deleted, a run is in
    /// the batch twice or a lock cannot be had; what a failed write left is
    /// written back. False then, and every record keeps its stored version.
    /// \p change runs inside the store's operation: it must not read or
    /// write records itself.
    bool ChangeRecords(CVarData& rec, const std::vector<RunRef>& runs, const std::function<bool(CVarData&)>& change);
    /// Appends a batch of records at the end of the file; records without an
    /// id get new ids. Takes the same locks as the other writes.
    bool AppendRecords(const std::vector<CVarData*>& records);
    /// The header's next record id; 0 when the header cannot be read.
    DWORD GetNextId();
    /// Rebuilds the index and sets the next record id past every stored id.
    bool RebuildNextId();

    // --- internals (used by the store and its bulk append) -------------------
    bool LockHeader(uint8_t* header);
    void UnlockHeader(const uint8_t* header, bool writeBack);
    bool LockRegion(int64_t offset, int64_t length, bool force);
    bool UnlockRegion(int64_t offset, int64_t length, bool force);
    /// Reads \p count blocks from \p first into \p buffer (count × 256 bytes,
    /// zeroed first; blocks past the end of the file stay zero).
    bool ReadBlocks(DWORD first, DWORD count, uint8_t* buffer);
    /// Writes a run. Refused (logged) when a target block holds another
    /// record than \p expectedId (0: when it holds any record).
    bool WriteBlocks(DWORD first, DWORD count, const uint8_t* data, DWORD expectedId);
    bool BuildIndex();
    /// First block of a free run of \p n blocks (first fit), the block count
    /// to append, or 0 on failure.
    DWORD FindFreeRun(DWORD n);
    /// Appends \p text and a line break to the log; failures are silent.
    void WriteLog(const CString& text);
    /// One log entry: the lines, a time-stamp line and an empty line.
    void WriteLogEntry(std::initializer_list<CString> lines);
    bool IsIndexValid() const;
    /// Takes over the index \p other built of the same file (which then has
    /// none), so that a second reader of a file just read does not read it
    /// all again. Like every index it is a hint checked at each use. False,
    /// nothing taken, when \p other has no index or holds another file.
    bool TakeIndexFrom(CVarBase& other);

    void SetTiming(const CVarBaseTiming& timing);
    CVarBaseTiming GetTiming() const;

    /// Receives file errors (system text, file name): the program shows them
    /// to the user. Without a handler they go to standard error.
    using FileErrorHandler = std::function<void(const CString& systemText, const CString& fileName)>;
    static void SetFileErrorHandler(FileErrorHandler handler);

private:
    friend class CVarData;
    class OperationLock;

    bool ReadNextRecord(CVarData& rec);
    bool NextFromWindow(CVarData& rec);
    void EndIteration(CVarData& rec);
    bool OpenLocked();
    bool CloseLocked();
    void ForceClose();
    uint32_t BlockCountLocked();
    void ReportFileError(int error);
    // Logs and reports that every record id has been given out.
    void ReportNoIdLeft(DWORD headerNext);
    // After a write reached the file: marks the store dirty, tells the observer.
    void NoteWrite();
    // True (and the observer told) when the store is read-only.
    bool RefuseWrite();
    void DiscardIndex();
    void InvalidateIndex() { m_indexValid = false; }
    void SetIndex(DWORD first, DWORD count, DWORD id, int type);
    DWORD FindInIndex(DWORD id, int type) const;
    // FindFreeRun; with \p toTheEnd a free run may also end at the last block.
    DWORD FindFreeRun(DWORD n, bool toTheEnd);
    // Rewrites the run of \p m blocks at \p first in place with the \p n
    // packed blocks of \p rec, through a copy beside it (see SaveRecord).
    bool RewriteInPlace(CVarData& rec, const std::vector<uint8_t>& packed, int n, int m);
    // Points \p rec at the newer run when it was read from the older run of
    // a cut-short move that the index hides.
    void FollowNewerRun(CVarData& rec);
    // Clears the hidden older runs of record \p id; false when one stays.
    bool ClearStaleRuns(DWORD id);
    bool WriteBlocksChecked(DWORD first, DWORD count, const uint8_t* data, DWORD expectedId, bool checkTarget);
    // Reads and checks the run at \p first into \p blocks; kind says why it failed.
    enum class RunRead { Ok, ReadFailed, WrongType, WrongId, Damaged };
    RunRead ReadRun(DWORD first, int type, DWORD id, std::vector<uint8_t>& blocks, int& n);
    void ReportDamage(DWORD block, DWORD id, const char* what);
    // The id the next new record gets; 0 when every id has been given out.
    DWORD NextFreeId(DWORD headerNext) const;
    // Writes the header while the header lock is held (it stays held).
    bool WriteHeader(const uint8_t* header);
    // Writes \p rec, read as far as its damaged fields let it be from the
    // run of record \p id at \p first (\p count blocks, status
    // \p status), anew with those fields: over its run when it fits, else
    // at block \p end (raised past it) first and then the old run cleared,
    // as of two whole runs of one id the longer one is the record. Only for
    // the repair, which holds the whole file. Its first block; 0 when it
    // failed.
    DWORD KeepReadableFields(CVarData& rec, DWORD id, DWORD first, int count, uint8_t status, DWORD& end);
    // Serialises \p rec into \p blocks as a run with status 1; the block
    // count, 0 when the record cannot be stored (logged). Texts that would
    // pass the record's capacity are cut, in \p rec too (logged).
    int PackRecord(CVarData& rec, std::vector<uint8_t>& blocks);

    mutable std::recursive_timed_mutex m_mutex;
    CVarBaseTiming m_timing;
    std::atomic<int> m_operationWaitMs{CVarBaseTiming().operationMutexMs};  // read before the mutex is held
    mutable std::mutex m_nameMutex;  // the file name is also read by the log
    CString m_fileName;
    int m_depth = 0;                  // nesting of public operations
    std::vector<CString> m_pendingErrors; // file errors to report after the operation
    CStoreFile m_file;
    int m_openCount = 0;
    std::atomic<uint64_t> m_generation{0};  // raised whenever the file is closed by force
    bool m_dirty = false;
    std::atomic<bool> m_readOnly{false};
    WriteObserver m_writeObserver;
    uint8_t m_header[kBlockSize] = {};
    int m_headerLocks = 0;

    // Index: one id and one type code per block (0 for a free block).
    std::vector<DWORD> m_ids;
    std::vector<uint8_t> m_types;
    bool m_indexValid = false;
    bool m_staleType = false;
    DWORD m_freeHint = 1;  // every block in [1, m_freeHint) is in use
    DWORD m_maxId = 0;     // largest record id in the index
    std::unordered_map<DWORD, DWORD> m_firstBlockOf;  // id -> first block (a hint)
    // Runs the index hides: the older, shorter one of two complete runs of
    // one record that a move left when it was cut short (first block -> id
    // and length). The next save of the record clears them.
    struct StaleRun {
        DWORD id;
        DWORD count;
    };
    std::unordered_map<DWORD, StaleRun> m_staleRuns;
    std::unordered_set<DWORD> m_reportedDamage;       // blocks already logged
};

/// The process's two stores: the main store holds the open data file; the
/// second store only reads the options of a file that is not open.
CVarBase& GetMainStore();
CVarBase& GetSecondStore();
