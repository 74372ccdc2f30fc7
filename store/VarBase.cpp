#include "store/VarBase.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <optional>
#include <thread>
#include <unistd.h>

#include "foundation/BufferedWriter.h"
#include "foundation/FileSystem.h"
#include "store/VarArchiv.h"
#include "store/VarData.h"

namespace {

constexpr uint32_t kBS = CVarBase::kBlockSize;
// A header whose next id is this has no id left to give out: ids run from 1
// to 0xFFFFFFFE, and 0 never names a record.
constexpr DWORD kNoIdLeft = 0xFFFFFFFF;
// Status of the blocks of a stored run.
constexpr uint8_t kStored = 1;
// Status of the blocks of a copy that a rewrite in place puts beside the
// record first and clears last: while it is whole, it is the record.
constexpr uint8_t kCopy = 2;

DWORD Get32(const uint8_t* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}

void Put32(uint8_t* p, DWORD v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The next id after \p id; stays at kNoIdLeft instead of wrapping to 0.
DWORD IdAfter(DWORD id) { return id >= kNoIdLeft - 1 ? kNoIdLeft : id + 1; }

int64_t Offset(DWORD block) { return static_cast<int64_t>(block) * kBS; }

// The longest file whose blocks can be counted (and numbered) in 32 bits.
constexpr int64_t kMaxFileLength = static_cast<int64_t>(0xFFFFFFFFu) * kBS;

// Whether the n blocks at \p run form the run of one record: index k in
// block k, the same run length, type code and id, and a status throughout.
bool IsConsistentRun(const uint8_t* run, int n)
{
    if (n < 1 || run[0] == 0 || run[1] != 0 || run[2] != n)
        return false;
    for (int k = 1; k < n; ++k) {
        const uint8_t* b = run + static_cast<size_t>(k) * kBS;
        if (b[0] == 0 || b[1] != k || b[2] != n || b[3] != run[3] || Get32(b + 4) != Get32(run + 4))
            return false;
    }
    return true;
}

// Whether an iteration skips the run of \p n blocks of \p id at \p first:
// the index hides it as the older run of a move that was cut short.
template <typename Iteration>
bool IsHiddenRun(const Iteration& it, DWORD first, DWORD id, int n)
{
    for (const auto& h : it.hidden)
        if (h.first == first && h.id == id && h.count == static_cast<DWORD>(n))
            return true;
    return false;
}

// The header lock of a store for a scope, when it could be taken.
class HeaderHold {
public:
    explicit HeaderHold(CVarBase& store) : m_store(store), m_held(store.LockHeader(m_header)) {}
    ~HeaderHold() { Release(); }
    HeaderHold(const HeaderHold&) = delete;
    HeaderHold& operator=(const HeaderHold&) = delete;
    bool IsHeld() const { return m_held; }
    void Release()
    {
        if (m_held)
            m_store.UnlockHeader(m_header, false);
        m_held = false;
    }

private:
    CVarBase& m_store;
    uint8_t m_header[kBS];
    bool m_held;
};

// Reads the run's fields into \p rec; false when they are damaged (an
// element count that cannot lie in the record).
bool ReadInto(CVarData& rec, const uint8_t* blocks, int n)
{
    CVarArchiv ar(false);
    ar.UnpackBlocks(blocks, n);
    rec.Serialize(ar);
    return !ar.IsDamaged();
}

// The registered record classes by the type byte of a block, each with an
// object to read records into.
class RecordReaders {
public:
    RecordReaders()
    {
        for (auto& [type, kind] : GetRecordKinds()) {
            if (type < 0 || type > 255)
                continue;
            m_objects[type] = kind.make();
            m_kinds[type] = std::move(kind);
        }
    }
    // Reads the run of \p n blocks at \p blocks through the class of
    // \p type. The object read into when its fields cannot all be read (a
    // new one takes its place); null when they can or no class reads \p type.
    std::unique_ptr<CVarData> ReadDamaged(uint8_t type, const uint8_t* blocks, int n)
    {
        CVarData* rec = m_objects[type].get();
        if (!rec)
            return nullptr;
        rec->Init();
        if (ReadInto(*rec, blocks, n))
            return nullptr;
        std::unique_ptr<CVarData> damaged = std::move(m_objects[type]);
        m_objects[type] = m_kinds[type].make();
        return damaged;
    }
    CString Describe(uint8_t type, const CVarData& rec) const
    {
        return m_kinds[type].describe ? m_kinds[type].describe(rec) : CString();
    }

private:
    std::array<CRecordKind, 256> m_kinds;
    std::array<std::unique_ptr<CVarData>, 256> m_objects;
};

// A consistent run: where it lies and what its first block says.
struct RunInfo {
    DWORD first;
    DWORD id;
    uint8_t count;
    uint8_t type;
    uint8_t status;
};

// Walks the \p blocks blocks of \p file from block 1 in windows of
// CVarBase::kCacheBlocks blocks (a cut last block reads as zeros): an empty
// block is passed over, a block outside every consistent run goes to
// \p stray, a consistent run with its blocks to \p run. False when the file
// cannot be read.
bool WalkRuns(CStoreFile& file, DWORD blocks, const std::function<void(DWORD)>& stray,
              const std::function<void(const RunInfo&, const uint8_t*)>& run)
{
    std::vector<uint8_t> window;
    try {
        window.assign(static_cast<size_t>(CVarBase::kCacheBlocks) * kBS, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD windowFirst = 0, windowSize = 0;
    // The n blocks at first (within the file), the window moved to first
    // when it does not hold them all; null when they cannot be read.
    auto at = [&](DWORD first, DWORD n) -> const uint8_t* {
        if (first < windowFirst || first + n > windowFirst + windowSize) {
            windowFirst = first;
            windowSize = std::min<DWORD>(CVarBase::kCacheBlocks, blocks - first);
            std::fill(window.begin(), window.end(), 0);
            if (file.ReadAt(Offset(windowFirst), window.data(), static_cast<size_t>(windowSize) * kBS) < 0) {
                windowSize = 0;
                return nullptr;
            }
        }
        return window.data() + static_cast<size_t>(first - windowFirst) * kBS;
    };
    for (DWORD i = 1; i < blocks;) {
        const uint8_t* b = at(i, 1);
        if (!b)
            return false;
        if (b[0] == 0) {
            ++i;
            continue;
        }
        const int n = b[2];
        // The window may move to i here: b is not read after it.
        const uint8_t* r = nullptr;
        if (n >= 1 && i + static_cast<DWORD>(n) <= blocks) {
            r = at(i, static_cast<DWORD>(n));
            if (!r)
                return false;
        }
        if (!r || !IsConsistentRun(r, n)) {
            stray(i++);
            continue;
        }
        run({i, Get32(r + 4), static_cast<uint8_t>(n), r[3], r[0]}, r);
        i += static_cast<DWORD>(n);
    }
    return true;
}

// Whether \p header is the header block of a data file.
bool IsDataFileHeader(const uint8_t* header)
{
    return Get32(header) == 1 && Get32(header + 4) >= 1;
}

// Whether \p header is the header block of a data file whose next id was
// lost (0): the rest of the block is zero as in every header.
bool IsHeaderWithoutNextId(const uint8_t* header)
{
    return Get32(header) == 1 && Get32(header + 4) == 0 &&
           std::all_of(header + 8, header + kBS, [](uint8_t b) { return b == 0; });
}

CString Line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
CString Line(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    CString s;
    s.FormatV(fmt, args);
    va_end(args);
    return s;
}

CString TimeStampLine()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = 0;
    return Line("%04d-%02d-%02d %02d:%02d:%02d %s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, host);
}

std::mutex& HandlerMutex()
{
    static std::mutex m;
    return m;
}

CVarBase::FileErrorHandler& Handler()
{
    static CVarBase::FileErrorHandler h;
    return h;
}

} // namespace

// Holds the store's mutex for one public operation. File errors met inside
// are reported after the outermost operation has let the mutex go, so that a
// handler that waits for another thread cannot block the store.
class CVarBase::OperationLock {
public:
    explicit OperationLock(CVarBase& store, bool wait = false)
        : m_store(store), m_lock(store.m_mutex, std::defer_lock)
    {
        if (wait)
            m_lock.lock();
        else if (!m_lock.try_lock())  // the usual case costs no clock reading
            m_lock.try_lock_for(std::chrono::milliseconds(store.m_operationWaitMs.load(std::memory_order_relaxed)));
        if (m_lock.owns_lock())
            ++m_store.m_depth;
        else
            m_store.WriteLogEntry({"LOCK - STORE BUSY"});
    }
    ~OperationLock()
    {
        if (!m_lock.owns_lock())
            return;
        std::vector<CString> errors;
        if (--m_store.m_depth == 0 && !m_store.m_pendingErrors.empty())
            errors.swap(m_store.m_pendingErrors);
        if (errors.empty()) {
            m_lock.unlock();
            return;
        }
        const CString name = m_store.GetFileName();
        m_lock.unlock();
        for (const CString& e : errors)
            CallHandler(e, name);
    }
    explicit operator bool() const { return m_lock.owns_lock(); }

    static void CallHandler(const CString& text, const CString& name)
    {
        FileErrorHandler h;
        {
            std::lock_guard<std::mutex> g(HandlerMutex());
            h = Handler();
        }
        if (h)
            h(text, name);
        else
            std::fprintf(stderr, "Dateifehler: %s: %s\n", name.GetString(), text.GetString());
    }

private:
    CVarBase& m_store;
    std::unique_lock<std::recursive_timed_mutex> m_lock;
};

void CVarBase::SetFileErrorHandler(FileErrorHandler handler)
{
    std::lock_guard<std::mutex> g(HandlerMutex());
    Handler() = std::move(handler);
}

CVarBase::CVarBase(const CString& fileName) : m_fileName(fileName) {}

CVarBase::~CVarBase()
{
    OperationLock lock(*this, true);
    ForceClose();
}

void CVarBase::SetTiming(const CVarBaseTiming& timing)
{
    std::lock_guard<std::recursive_timed_mutex> g(m_mutex);
    m_timing = timing;
    m_operationWaitMs = timing.operationMutexMs;
}

CVarBaseTiming CVarBase::GetTiming() const
{
    std::lock_guard<std::recursive_timed_mutex> g(m_mutex);
    return m_timing;
}

void CVarBase::ReportFileError(int error)
{
    m_pendingErrors.push_back(GetFileErrorText(error));
}

void CVarBase::ReportNoIdLeft(DWORD headerNext)
{
    WriteLogEntry({Line("INSERT - NO RECORD ID LEFT (NEXT ID %lu)", static_cast<unsigned long>(headerNext))});
    m_pendingErrors.push_back("Die Datensatznummern dieser Datei sind aufgebraucht; "
                              "es kann kein neuer Datensatz gespeichert werden.");
}

// --- file -------------------------------------------------------------------

bool CVarBase::Open()
{
    OperationLock lock(*this);
    return lock && OpenLocked();
}

bool CVarBase::OpenLocked()
{
    if (m_openCount > 0) {
        ++m_openCount;
        return true;
    }
    const bool opened = m_readOnly ? m_file.OpenReadOnly(m_fileName) : m_file.Open(m_fileName);
    if (!opened) {
        ReportFileError(m_file.GetError());
        return false;
    }
    if (m_file.GetLength() > kMaxFileLength) {
        // Its block numbers would wrap: the file would read as another one.
        m_file.Close();
        ReportFileError(EFBIG);
        return false;
    }
    m_openCount = 1;
    return true;
}

bool CVarBase::IsOpen() const
{
    std::lock_guard<std::recursive_timed_mutex> g(m_mutex);
    return m_openCount > 0;
}

bool CVarBase::Close()
{
    OperationLock lock(*this, true);
    return CloseLocked();
}

bool CVarBase::CloseLocked()
{
    if (m_openCount <= 0)
        return false;
    if (--m_openCount > 0)
        return true;
    m_openCount = 0;
    // The books matter more than speed: what was written reaches the disk
    // before the file is let go.
    if (m_dirty && !m_file.Sync())
        ReportFileError(m_file.GetError());
    m_dirty = false;
    m_headerLocks = 0;
    m_file.Close();  // also drops every range lock of this store
    return true;
}

void CVarBase::ForceClose()
{
    if (m_openCount > 0) {
        m_openCount = 1;
        CloseLocked();
    }
    ++m_generation;  // iterations that still count a level must not close again
}

CString CVarBase::GetFileName() const
{
    std::lock_guard<std::mutex> g(m_nameMutex);
    return m_fileName;
}

CString CVarBase::GetLogFileName() const
{
    return GetFileName() + "-log.txt";
}

uint32_t CVarBase::GetBlockCount()
{
    OperationLock lock(*this);
    return lock ? BlockCountLocked() : 0;
}

uint32_t CVarBase::BlockCountLocked()
{
    const int64_t len = m_openCount > 0 ? m_file.GetLength() : CStoreFile::GetFileLength(m_fileName);
    if (len <= 0)
        return 0;
    return static_cast<uint32_t>((std::min(len, kMaxFileLength) + kBS - 1) / kBS);
}

bool CVarBase::DeleteFile()
{
    OperationLock lock(*this, true);
    if (RefuseWrite())
        return false;
    ForceClose();
    if (::unlink(ToFsPath(m_fileName).c_str()) != 0 && errno != ENOENT)
        return false;
    DiscardIndex();
    return true;
}

void CVarBase::SetFileName(const CString& fileName)
{
    OperationLock lock(*this, true);
    ForceClose();
    DiscardIndex();
    std::lock_guard<std::mutex> g(m_nameMutex);
    m_fileName = fileName;
}

void CVarBase::DiscardIndex()
{
    m_indexValid = false;
    m_staleType = false;
    m_ids.clear();
    m_types.clear();
    m_firstBlockOf.clear();
    m_staleRuns.clear();
    m_freeHint = 1;
    m_maxId = 0;
    m_reportedDamage.clear();
}

bool CVarBase::TakeIndexFrom(CVarBase& other)
{
    if (&other == this)
        return false;
    OperationLock otherLock(other, true);
    OperationLock lock(*this, true);
    if (!otherLock || !lock || !other.m_indexValid || other.GetFileName() != GetFileName() || GetFileName().IsEmpty())
        return false;
    m_ids = std::move(other.m_ids);
    m_types = std::move(other.m_types);
    m_firstBlockOf = std::move(other.m_firstBlockOf);
    m_staleRuns = std::move(other.m_staleRuns);
    m_reportedDamage = std::move(other.m_reportedDamage);
    m_freeHint = other.m_freeHint;
    m_maxId = other.m_maxId;
    m_staleType = other.m_staleType;
    m_indexValid = true;
    other.DiscardIndex();
    return true;
}

bool CVarBase::IsIndexValid() const
{
    std::lock_guard<std::recursive_timed_mutex> g(m_mutex);
    return m_indexValid;
}

// --- locks ------------------------------------------------------------------

bool CVarBase::LockRegion(int64_t offset, int64_t length, bool force)
{
    OperationLock lock(*this);
    if (!lock)
        return false;
    // Block 0 is held by the header lock; byte-range locks do not nest, so
    // only the rest of the range is locked (and later unlocked).
    if (m_headerLocks > 0 && !force && offset < kBS) {
        if (length != 0 && offset + length <= kBS)
            return true;
        if (length != 0)
            length = offset + length - kBS;
        offset = kBS;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (m_file.TryLock(offset, length))
            return true;
        if (m_file.GetError() != 0) {
            ReportFileError(m_file.GetError());
            return false;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed >= std::chrono::milliseconds(m_timing.lockTimeoutMs))
            return false;  // another process holds it: no message
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.lockRetryMs));
    }
}

bool CVarBase::UnlockRegion(int64_t offset, int64_t length, bool force)
{
    OperationLock lock(*this, true);
    if (m_headerLocks > 0 && !force && offset < kBS) {
        if (length != 0 && offset + length <= kBS)
            return true;
        if (length != 0)
            length = offset + length - kBS;
        offset = kBS;
    }
    if (m_file.Unlock(offset, length))
        return true;
    ReportFileError(m_file.GetError());
    return false;
}

bool CVarBase::LockHeader(uint8_t* header)
{
    std::fill(header, header + kBS, 0);
    OperationLock lock(*this);
    if (!lock)
        return false;
    if (m_headerLocks > 0) {
        ++m_headerLocks;
        std::copy(m_header, m_header + kBS, header);
        return true;
    }
    if (!LockRegion(0, kBS, true))
        return false;
    const int64_t len = m_file.GetLength();
    bool ok = len >= 0;
    if (ok && len == 0) {
        // A new, empty file gets its header now.
        Put32(header, 1);
        Put32(header + 4, 1);
        ok = !RefuseWrite() && m_file.WriteAt(0, header, kBS);
        if (ok)
            NoteWrite();
    } else if (ok) {
        ok = m_file.ReadAt(0, header, kBS) >= 0;
    }
    if (!ok) {
        const int error = m_file.GetError();
        UnlockRegion(0, kBS, true);
        ReportFileError(error);
        return false;
    }
    std::copy(header, header + kBS, m_header);
    m_headerLocks = 1;
    return true;
}

void CVarBase::UnlockHeader(const uint8_t* header, bool writeBack)
{
    OperationLock lock(*this, true);
    if (m_headerLocks <= 0)
        return;  // not held: nothing may be written
    if (writeBack && !RefuseWrite()) {
        if (!m_file.WriteAt(0, header, kBS)) {
            const int error = m_file.GetError();
            m_headerLocks = 0;
            m_file.Unlock(0, kBS);
            ReportFileError(error);
            return;
        }
        NoteWrite();
        std::copy(header, header + kBS, m_header);
    }
    if (--m_headerLocks <= 0) {
        m_headerLocks = 0;
        UnlockRegion(0, kBS, true);
    }
}

// --- raw blocks -------------------------------------------------------------

bool CVarBase::ReadBlocks(DWORD first, DWORD count, uint8_t* buffer)
{
    const size_t size = static_cast<size_t>(count) * kBS;
    OperationLock lock(*this);
    if (!lock || !OpenLocked()) {
        std::fill(buffer, buffer + size, 0);
        return false;
    }
    const uint32_t blocks = BlockCountLocked();
    if (first >= blocks) {
        std::fill(buffer, buffer + size, 0);
        CloseLocked();
        return false;
    }
    count = std::min<DWORD>(count, blocks - first);
    const int64_t offset = Offset(first);
    const int64_t length = Offset(count);
    if (!LockRegion(offset, length, false)) {
        std::fill(buffer, buffer + size, 0);
        CloseLocked();
        return false;
    }
    const int64_t got = m_file.ReadAt(offset, buffer, static_cast<size_t>(length));
    const bool ok = got >= 0;
    // What the file did not fill (a short last block, blocks past the end) reads as zeros.
    std::fill(buffer + (ok ? got : 0), buffer + size, 0);
    const int error = m_file.GetError();
    UnlockRegion(offset, length, false);
    CloseLocked();
    if (!ok)
        ReportFileError(error);
    return ok;
}

bool CVarBase::WriteBlocks(DWORD first, DWORD count, const uint8_t* data, DWORD expectedId)
{
    return WriteBlocksChecked(first, count, data, expectedId, true);
}

bool CVarBase::WriteBlocksChecked(DWORD first, DWORD count, const uint8_t* data, DWORD expectedId,
                                  bool checkTarget)
{
    OperationLock lock(*this);
    if (!lock)
        return false;
    if (RefuseWrite())
        return false;
    const unsigned long dataId = count > 0 ? Get32(data + 4) : 0;
    if (count >= 256) {
        WriteLogEntry({Line("SAVERAW(%lu) - OVERFLOW blockcount: %d", dataId, static_cast<int>(count))});
        return false;
    }
    if (count == 0)
        return true;
    if (first == 0) {
        // Only the header lock writes block 0.
        WriteLogEntry({Line("SAVERAW(%lu) - HEADER BLOCK REFUSED", dataId)});
        return false;
    }
    if (!OpenLocked())
        return false;
    const int64_t offset = Offset(first);
    const int64_t length = Offset(count);
    if (!LockRegion(offset, length, false)) {
        CloseLocked();
        return false;
    }
    auto fail = [&](int error) {
        UnlockRegion(offset, length, false);
        CloseLocked();
        if (error != 0)
            ReportFileError(error);
        return false;
    };
    if (checkTarget) {
        // Nothing is written over another record: every target block that
        // exists must be free or belong to the expected record.
        const uint32_t blocks = BlockCountLocked();
        const DWORD existing = first < blocks ? std::min<DWORD>(count, blocks - first) : 0;
        if (existing > 0) {
            std::vector<uint8_t> current;
            try {
                current.assign(static_cast<size_t>(existing) * kBS, 0);
            } catch (const std::bad_alloc&) {
                return fail(0);
            }
            if (m_file.ReadAt(offset, current.data(), current.size()) < 0)
                return fail(m_file.GetError());
            for (DWORD k = 0; k < existing; ++k) {
                const uint8_t* b = current.data() + static_cast<size_t>(k) * kBS;
                const DWORD id = Get32(b + 4);
                if (b[0] != 0 && id != 0 && id != expectedId) {
                    WriteLogEntry({Line("SAVERAW(%lu) - CHECK BLOCK FOUND DIFFERENT ID", dataId)});
                    return fail(0);
                }
            }
        }
    }
    std::unique_lock<std::recursive_timed_mutex> writeLock(m_mutex, std::defer_lock);
    if (!writeLock.try_lock_for(std::chrono::milliseconds(m_timing.writeMutexMs))) {
        WriteLogEntry({Line("SAVERAW(%lu) - LOCK MUTEX FAILED", dataId)});
        return fail(0);
    }
    if (!m_file.WriteAt(offset, data, static_cast<size_t>(length)))
        return fail(m_file.GetError());
    NoteWrite();
    writeLock.unlock();
    UnlockRegion(offset, length, false);
    CloseLocked();
    return true;
}

// --- index ------------------------------------------------------------------

void CVarBase::ReportDamage(DWORD block, DWORD id, const char* what)
{
    // Each damaged block is logged once per file, not at every iteration.
    if (!m_reportedDamage.insert(block).second)
        return;
    WriteLogEntry({Line("READ(%lu) - %s AT BLOCK %lu", static_cast<unsigned long>(id), what,
                        static_cast<unsigned long>(block))});
}

bool CVarBase::BuildIndex()
{
    OperationLock lock(*this);
    if (!lock)
        return false;
    m_indexValid = false;
    m_ids.clear();
    m_types.clear();
    m_firstBlockOf.clear();
    m_staleRuns.clear();
    std::vector<uint8_t> cache, status, runIndex, runLength;
    if (!OpenLocked())
        return false;
    if (BlockCountLocked() == 0) {
        CloseLocked();
        return false;
    }
    // Records are appended and moved under the header lock: holding it, the
    // index sees neither a run that is still being appended (it would look
    // cut off) nor both runs of a move that is under way. Without it (another
    // process holds it too long) the index is built all the same.
    HeaderHold hold(*this);
    const uint32_t blocks = BlockCountLocked();
    try {
        cache.assign(static_cast<size_t>(kCacheBlocks) * kBS, 0);
        m_ids.assign(blocks, 0);
        m_types.assign(blocks, 0);
        status.assign(blocks, 0);
        runIndex.assign(blocks, 0);
        runLength.assign(blocks, 0);
    } catch (const std::bad_alloc&) {
        m_ids.clear();
        m_types.clear();
        CloseLocked();
        return false;
    }
    for (DWORD w = 0; w < blocks; w += kCacheBlocks) {
        const DWORD n = std::min<DWORD>(kCacheBlocks, blocks - w);
        if (!ReadBlocks(w, n, cache.data())) {
            m_ids.clear();
            m_types.clear();
            CloseLocked();
            return false;
        }
        for (DWORD i = 0; i < n; ++i) {
            const uint8_t* b = cache.data() + static_cast<size_t>(i) * kBS;
            if (b[0] == 0)
                continue;
            m_ids[w + i] = Get32(b + 4);
            m_types[w + i] = b[3];
            status[w + i] = b[0];
            runIndex[w + i] = b[1];
            runLength[w + i] = b[2];
        }
    }
    const int64_t length = m_file.GetLength();
    hold.Release();
    CloseLocked();

    // Check the runs, learn where each id starts, the largest id and the
    // first free block; report what does not add up.
    if (length % kBS != 0 && m_reportedDamage.insert(0x80000000u | (blocks - 1)).second)
        WriteLogEntry({Line("READ - FILE ENDS INSIDE BLOCK %lu (%d BYTES)", static_cast<unsigned long>(blocks - 1),
                            static_cast<int>(length % kBS))});
    m_maxId = 0;
    m_freeHint = blocks;
    for (DWORD i = 1; i < blocks;) {
        if (m_ids[i] == 0) {
            m_freeHint = std::min(m_freeHint, i);
            ++i;
            continue;
        }
        const DWORD id = m_ids[i];
        const int n = runLength[i];
        bool ok = status[i] != 0 && runIndex[i] == 0 && n >= 1 && i + n <= blocks;
        for (int k = 1; ok && k < n; ++k)
            ok = status[i + k] != 0 && m_ids[i + k] == id && m_types[i + k] == m_types[i] &&
                 runIndex[i + k] == k && runLength[i + k] == n;
        if (!ok) {
            ReportDamage(i, id, "DAMAGED RUN");
            ++i;
            continue;
        }
        m_maxId = std::max(m_maxId, id);
        const auto emplaced = m_firstBlockOf.emplace(id, i);   // no structured binding: clang 14 cannot capture one
        const auto it = emplaced.first;
        const bool added = emplaced.second;
        const DWORD other = it->second;
        const bool copyHere = status[i] == kCopy, copyOther = status[other] == kCopy;
        // Of two versions of the record, the index keeps the newer run and
        // hides the older one until the next save clears it.
        const auto hideOlder = [&](DWORD older, bool copyKept) {
            const DWORD newer = older == i ? other : i;
            m_staleRuns[older] = StaleRun{id, runLength[older]};
            it->second = newer;
            if (!m_reportedDamage.insert(older).second)
                return;
            const auto idL = static_cast<unsigned long>(id), newerL = static_cast<unsigned long>(newer),
                       olderL = static_cast<unsigned long>(older);
            WriteLogEntry({copyKept ? Line("READ(%lu) - UNFINISHED SAVE: COPY AT BLOCK %lu KEPT, RUN AT BLOCK %lu HIDDEN",
                                           idL, newerL, olderL)
                                    : Line("READ(%lu) - UNFINISHED MOVE: RUN AT BLOCK %lu KEPT, OLDER RUN AT BLOCK %lu HIDDEN",
                                           idL, newerL, olderL)});
        };
        if (!added && m_types[other] == m_types[i] && copyHere != copyOther) {
            // A rewrite in place cut short: its copy is whole, so it is the
            // record; the run in place is the old version or a torn one.
            hideOlder(copyHere ? other : i, true);
        } else if (!added && m_types[other] == m_types[i] && runLength[other] != n) {
            // Two whole runs of one record that differ in length: a move cut
            // short after writing the new run, before clearing the old one.
            // A record only moves when it grows, so the longer run is the
            // newer one; both are complete versions, so either would be
            // sound, and this choice is the same at every reading. The older
            // run is only hidden here; the next save of the record clears it.
            hideOlder(runLength[other] < n ? other : i, false);
        } else if (!added && m_reportedDamage.insert(i).second) {
            WriteLogEntry({Line("READ(%lu) - ID CLASH AT BLOCKS %lu AND %lu", static_cast<unsigned long>(id),
                                static_cast<unsigned long>(other), static_cast<unsigned long>(i))});
        }
        i += n;
    }
    m_indexValid = true;
    return true;
}

void CVarBase::SetIndex(DWORD first, DWORD count, DWORD id, int type)
{
    if (count == 0)
        return;
    if (first + count > m_ids.size()) {
        // Grow in steps of 1024 entries; the new entries are free blocks.
        const size_t size = (first + count + kCacheBlocks - 1) / kCacheBlocks * kCacheBlocks;
        const size_t old = m_ids.size();
        m_ids.resize(size, 0);
        m_types.resize(size, 0);
        if (m_freeHint >= old)
            m_freeHint = static_cast<DWORD>(old);
    }
    for (DWORD k = 0; k < count; ++k) {
        m_ids[first + k] = id;
        m_types[first + k] = static_cast<uint8_t>(id != 0 ? type : 0);
    }
    if (id == 0) {
        m_freeHint = std::min(m_freeHint, std::max<DWORD>(first, 1));
        return;
    }
    m_maxId = std::max(m_maxId, id);
    auto it = m_firstBlockOf.find(id);
    if (it == m_firstBlockOf.end() || it->second >= m_ids.size() || m_ids[it->second] != id || it->second > first)
        m_firstBlockOf[id] = first;
    while (m_freeHint < m_ids.size() && (m_freeHint == 0 || m_ids[m_freeHint] != 0))
        ++m_freeHint;
}

DWORD CVarBase::FindInIndex(DWORD id, int type) const
{
    const auto it = m_firstBlockOf.find(id);
    if (it != m_firstBlockOf.end() && it->second > 0 && it->second < m_ids.size() && m_ids[it->second] == id &&
        m_types[it->second] == type)
        return it->second;
    for (size_t i = 1; i < m_ids.size(); ++i) {
        if (m_ids[i] != id || m_types[i] != type)
            continue;
        const auto stale = m_staleRuns.find(static_cast<DWORD>(i));
        if (stale == m_staleRuns.end())
            return static_cast<DWORD>(i);
        i += stale->second.count - 1;
    }
    return 0;
}

bool CVarBase::ClearStaleRuns(DWORD id)
{
    for (auto it = m_staleRuns.begin(); it != m_staleRuns.end();) {
        if (it->second.id != id) {
            ++it;
            continue;
        }
        const DWORD first = it->first, count = it->second.count;
        const std::vector<uint8_t> zeros(static_cast<size_t>(count) * kBS, 0);
        if (!WriteBlocks(first, count, zeros.data(), id)) {
            WriteLogEntry({Line("SAVE(%lu) - CLEAR OLDER RUN AT BLOCK %lu FAILED", static_cast<unsigned long>(id),
                                static_cast<unsigned long>(first))});
            return false;
        }
        WriteLogEntry({Line("SAVE(%lu) - OLDER RUN AT BLOCK %lu CLEARED", static_cast<unsigned long>(id),
                            static_cast<unsigned long>(first))});
        it = m_staleRuns.erase(it);
        SetIndex(first, count, 0, 0);
    }
    return true;
}

DWORD CVarBase::FindFreeRun(DWORD n)
{
    return FindFreeRun(n, false);
}

DWORD CVarBase::FindFreeRun(DWORD n, bool toTheEnd)
{
    OperationLock lock(*this);
    if (!lock)
        return 0;
    if (!m_indexValid)
        BuildIndex();
    const uint32_t blocks = BlockCountLocked();
    if (!m_indexValid)
        return blocks;
    const DWORD limit = std::min<DWORD>(static_cast<DWORD>(m_ids.size()), blocks);
    DWORD runStart = 0, runLength = 0;
    bool found = false;
    // Every block below the hint is in use, so the first fit lies at or above it.
    const DWORD end = toTheEnd ? limit + 1 : limit;
    for (DWORD i = std::max<DWORD>(1, m_freeHint); i + n < end; ++i) {
        if (m_ids[i] != 0) {
            runLength = 0;
            continue;
        }
        if (runLength == 0)
            runStart = i;
        if (++runLength == n) {
            found = true;
            break;
        }
    }
    if (!found)
        return blocks;
    std::vector<uint8_t> check;
    try {
        check.assign(static_cast<size_t>(n) * kBS, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Another process may have used the run since the index was built.
    bool free = ReadBlocks(runStart, n, check.data());
    for (DWORD k = 0; free && k < n; ++k)
        free = check[static_cast<size_t>(k) * kBS] == 0;
    if (!free) {
        InvalidateIndex();
        return blocks;
    }
    return runStart;
}

// --- records ----------------------------------------------------------------

int CVarBase::PackRecord(CVarData& rec, std::vector<uint8_t>& blocks)
{
    CVarArchiv ar(true);
    const int cut = SerializeToFit(rec, ar);
    const unsigned long id = rec.m_id;
    if (cut < 0) {
        WriteLogEntry({Line("SAVE(%lu) - RECORD TOO LARGE, NOT SAVED", id)});
        return 0;
    }
    if (cut > 0)
        WriteLogEntry({Line("SAVE(%lu) - %d TEXT(S) CUT TO %lu BYTES", id, cut,
                            static_cast<unsigned long>(ar.GetTextLimit()))});
    const int n = std::max(1, ar.GetPackedBlockCount());
    blocks.assign(static_cast<size_t>(n) * kBS, 0);
    ar.PackBlocks(blocks.data());
    for (int k = 0; k < n; ++k) {
        uint8_t* b = blocks.data() + static_cast<size_t>(k) * kBS;
        b[0] = kStored;
        b[1] = static_cast<uint8_t>(k);
        b[2] = static_cast<uint8_t>(n);
        b[3] = static_cast<uint8_t>(rec.m_typeCode);
        Put32(b + 4, rec.m_id);
    }
    return n;
}

DWORD CVarBase::NextFreeId(DWORD headerNext) const
{
    DWORD next = std::max<DWORD>(headerNext, 1);
    // A damaged header must not hand out an id that a stored record has.
    if (m_indexValid && m_maxId >= next)
        next = IdAfter(m_maxId);
    return next == kNoIdLeft ? 0 : next;
}

bool CVarBase::WriteHeader(const uint8_t* header)
{
    if (m_headerLocks <= 0 || RefuseWrite())
        return false;  // only the holder of the header lock writes it
    if (!m_file.WriteAt(0, header, kBS)) {
        ReportFileError(m_file.GetError());
        return false;
    }
    NoteWrite();
    std::copy(header, header + kBS, m_header);
    return true;
}

bool CVarBase::InsertRecord(CVarData& rec, bool newId)
{
    OperationLock lock(*this);
    if (!lock || !OpenLocked())
        return false;
    uint8_t header[kBS];
    if (!LockHeader(header)) {
        CloseLocked();
        return false;
    }
    if (!m_indexValid)
        BuildIndex();
    const DWORD oldId = rec.m_id;
    const DWORD headerNext = Get32(header + 4);
    auto fail = [&] {
        rec.m_id = oldId;
        UnlockHeader(header, false);
        CloseLocked();
        return false;
    };
    bool writeHeader = false;
    if (newId || rec.m_id == 0) {
        // A record without id is never stored as id 0.
        rec.m_id = NextFreeId(headerNext);
        if (rec.m_id == 0) {
            ReportNoIdLeft(headerNext);
            return fail();
        }
        if (rec.m_id != std::max<DWORD>(headerNext, 1))
            WriteLogEntry({Line("INSERT(%lu) - NEXT ID %lu BELOW STORED IDS, RAISED",
                                static_cast<unsigned long>(rec.m_id), static_cast<unsigned long>(headerNext))});
        Put32(header + 4, IdAfter(rec.m_id));
        writeHeader = true;
    } else if (rec.m_id >= headerNext) {
        Put32(header + 4, IdAfter(rec.m_id));  // the next id stays above every stored id
        writeHeader = true;
    }
    std::vector<uint8_t> blocks;
    int n = 0;
    try {
        const int savedStatus = rec.m_status;
        rec.m_status = 1;
        n = PackRecord(rec, blocks);
        rec.m_status = savedStatus;
    } catch (const std::bad_alloc&) {
        return fail();
    }
    if (n == 0)
        return fail();
    const DWORD first = FindFreeRun(static_cast<DWORD>(n));
    if (first == 0)
        return fail();
    // The header goes first: a crash between the two writes leaves an id
    // unused, never a stored id at or above the next one.
    if (writeHeader && !WriteHeader(header))
        return fail();
    if (!WriteBlocks(first, static_cast<DWORD>(n), blocks.data(), 0))
        return fail();
    UnlockHeader(header, false);
    rec.m_blockCount = n;
    rec.m_firstBlock = first;
    rec.m_status = 1;
    SetIndex(first, static_cast<DWORD>(n), rec.m_id, rec.m_typeCode);
    CloseLocked();
    return true;
}

CVarBase::RunRead CVarBase::ReadRun(DWORD first, int type, DWORD id, std::vector<uint8_t>& blocks, int& n)
{
    uint8_t head[kBS];
    if (first == 0 || !ReadBlocks(first, 1, head))
        return RunRead::ReadFailed;
    if (head[0] == 0 || head[3] != static_cast<uint8_t>(type)) {
        m_staleType = true;
        return RunRead::WrongType;
    }
    if (id != 0 && Get32(head + 4) != id)
        return RunRead::WrongId;
    n = head[2];
    if (n < 1 || head[1] != 0 || first + static_cast<DWORD>(n) > BlockCountLocked())
        return RunRead::Damaged;
    try {
        blocks.assign(static_cast<size_t>(n) * kBS, 0);
    } catch (const std::bad_alloc&) {
        return RunRead::ReadFailed;
    }
    if (n == 1)
        std::copy(head, head + kBS, blocks.begin());
    else if (!ReadBlocks(first, static_cast<DWORD>(n), blocks.data()))
        return RunRead::ReadFailed;
    return IsConsistentRun(blocks.data(), n) ? RunRead::Ok : RunRead::Damaged;
}

bool CVarBase::LoadRecordAt(CVarData& rec, DWORD block)
{
    OperationLock lock(*this);
    if (!lock || !OpenLocked())
        return false;
    std::vector<uint8_t> blocks;
    int n = 0;
    const RunRead r = ReadRun(block, rec.m_typeCode, 0, blocks, n);
    if (r == RunRead::Damaged)
        ReportDamage(block, 0, "DAMAGED RUN");
    CloseLocked();
    if (r != RunRead::Ok)
        return false;
    if (!ReadInto(rec, blocks.data(), n)) {
        ReportDamage(block, Get32(blocks.data() + 4), "DAMAGED RECORD");
        return false;
    }
    rec.m_blockCount = n;
    rec.m_id = Get32(blocks.data() + 4);
    rec.m_firstBlock = block;
    rec.m_status = 1;
    return true;
}

bool CVarBase::LoadRecord(CVarData& rec, DWORD id)
{
    OperationLock lock(*this);
    if (!lock || !OpenLocked())
        return false;
    for (int pass = 0; pass < 2; ++pass) {
        if (!m_indexValid && !BuildIndex())
            break;
        const DWORD block = FindInIndex(id, rec.m_typeCode);
        if (block != 0) {
            m_staleType = false;
            std::vector<uint8_t> blocks;
            int n = 0;
            const RunRead r = ReadRun(block, rec.m_typeCode, id, blocks, n);
            if (r == RunRead::Ok) {
                CloseLocked();
                if (!ReadInto(rec, blocks.data(), n)) {
                    ReportDamage(block, id, "DAMAGED RECORD");
                    return false;
                }
                rec.m_blockCount = n;
                rec.m_id = id;
                rec.m_firstBlock = block;
                rec.m_status = 1;  // a copy is the record as well
                return true;
            }
            if (r == RunRead::ReadFailed)
                break;
            if (r == RunRead::Damaged && pass == 1)
                ReportDamage(block, id, "DAMAGED RUN");
        }
        InvalidateIndex();  // not found or stale: one rebuild
    }
    CloseLocked();
    return false;
}

void CVarBase::FollowNewerRun(CVarData& rec)
{
    const auto stale = m_staleRuns.find(rec.m_firstBlock);
    if (stale == m_staleRuns.end() || stale->second.id != rec.m_id)
        return;
    // The object was read from the older run of a cut-short move before
    // the index knew it: the save goes over the newer run.
    uint8_t newer[kBS] = {};
    const DWORD block = FindInIndex(rec.m_id, rec.m_typeCode);
    if (block != 0 && ReadBlocks(block, 1, newer)) {
        rec.m_firstBlock = block;
        rec.m_blockCount = newer[2];
    }
}

bool CVarBase::SaveRecord(CVarData& rec)
{
    OperationLock lock(*this);
    if (!lock)
        return false;
    std::vector<uint8_t> packed;
    int n = 1;  // a deleted record needs no bytes: it is cleared where it is
    try {
        if (rec.m_status != 0)
            n = PackRecord(rec, packed);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (n == 0 || !OpenLocked())
        return false;
    FollowNewerRun(rec);
    const DWORD first = rec.m_firstBlock;
    const int m = rec.m_blockCount;
    const unsigned long id = rec.m_id;

    uint8_t test[kBS] = {};
    const bool read = first != 0 && ReadBlocks(first, 1, test);
    if (!read || Get32(test + 4) != rec.m_id || test[2] != m || test[3] != static_cast<uint8_t>(rec.m_typeCode)) {
        WriteLogEntry({Line("SAVE(%lu) - TEST BLOCK FAILED", id),
                       Line("Block Id: %lu / Test Id: %lu", id, static_cast<unsigned long>(Get32(test + 4))),
                       Line("Blockcount: %d / Testcount: %d", m, static_cast<int>(test[2])),
                       Line("Block Object: %d / Test Object: %d", rec.m_typeCode, static_cast<int>(test[3]))});
        CloseLocked();
        InvalidateIndex();
        return false;
    }

    // An older run that a cut-short move left behind goes first: once this
    // save has made the record shorter or deleted it, that run would be the
    // longer one and be taken for the newer.
    if (!ClearStaleRuns(rec.m_id)) {
        CloseLocked();
        InvalidateIndex();
        return false;
    }

    if (n <= m && m > 1 && rec.m_status != 0)
        return RewriteInPlace(rec, packed, n, m);
    if (n <= m) {
        // In place; the blocks the record no longer needs become free. One
        // block lies within one page and one disk sector, so its write is
        // never torn; a delete torn short leaves the record gone.
        std::vector<uint8_t> run(static_cast<size_t>(m) * kBS, 0);
        if (rec.m_status != 0)
            std::copy(packed.begin(), packed.end(), run.begin());
        const bool ok = WriteBlocks(first, static_cast<DWORD>(m), run.data(), rec.m_id);
        CloseLocked();
        if (!ok) {
            InvalidateIndex();
            return false;
        }
        const DWORD used = rec.m_status != 0 ? static_cast<DWORD>(n) : 0;
        if (used > 0)
            SetIndex(first, used, rec.m_id, rec.m_typeCode);
        SetIndex(first + used, static_cast<DWORD>(m) - used, 0, 0);
        if (rec.m_status != 0)
            rec.m_blockCount = n;
        return true;
    }

    // Moved (a deleted record never gets here). The new run is written
    // before the old one is cleared, so a crash in between leaves two whole
    // runs of the record, the new one the longer (see BuildIndex), never none.
    const CString lineId = Line("Block Id: %lu", id);
    const CString lineCount = Line("Blockcount: %d", m);
    const CString lineType = Line("Block Object: %d", rec.m_typeCode);
    std::vector<uint8_t> old(static_cast<size_t>(m) * kBS, 0);
    bool clearable = ReadBlocks(first, static_cast<DWORD>(m), old.data());
    for (int k = 0; clearable && k < m; ++k) {
        const uint8_t* b = old.data() + static_cast<size_t>(k) * kBS;
        clearable = b[0] == 0 || Get32(b + 4) == 0 || Get32(b + 4) == rec.m_id;
    }
    if (!clearable) {
        // A second run would give two records one id: write nothing.
        WriteLogEntry({Line("SAVE(%lu) - CLEAR OLD DATA FAILED", id), lineId, lineCount, lineType});
        CloseLocked();
        InvalidateIndex();
        return false;
    }
    const std::vector<uint8_t> zeros(static_cast<size_t>(n) * kBS, 0);
    // The header lock is held over the whole move, so that an index built
    // meanwhile by another process never sees both runs.
    HeaderHold hold(*this);
    if (!hold.IsHeld() || !InsertRecord(rec, false)) {
        WriteLogEntry({Line("SAVE(%lu) - INSERT NEW DATA FAILED", id), lineId, lineCount, lineType});
        CloseLocked();
        InvalidateIndex();
        return false;
    }
    if (WriteBlocks(first, static_cast<DWORD>(m), zeros.data(), rec.m_id)) {
        SetIndex(first, static_cast<DWORD>(m), 0, 0);
        m_firstBlockOf[rec.m_id] = rec.m_firstBlock;
        CloseLocked();
        return true;
    }
    WriteLogEntry({Line("SAVE(%lu) - CLEAR OLD DATA FAILED", id), lineId, lineCount, lineType});
    // Take the new run back; should that fail too, the new run is the
    // record (the longer one) and the old one is hidden until the next save.
    const DWORD moved = rec.m_firstBlock;
    const bool undone = WriteBlocks(moved, static_cast<DWORD>(n), zeros.data(), rec.m_id);
    WriteLogEntry({Line("RESTORE(%lu) - %s", id, undone ? "NEW DATA REMOVED" : "NEW DATA KEPT, OLD DATA HIDDEN")});
    CloseLocked();
    if (!undone) {
        m_staleRuns[first] = StaleRun{rec.m_id, static_cast<DWORD>(m)};
        m_firstBlockOf[rec.m_id] = moved;
        return true;
    }
    SetIndex(moved, static_cast<DWORD>(n), 0, 0);
    m_firstBlockOf[rec.m_id] = first;
    rec.m_firstBlock = first;
    rec.m_blockCount = m;
    return false;
}

bool CVarBase::RewriteInPlace(CVarData& rec, const std::vector<uint8_t>& packed, int n, int m)
{
    // A long write that the process dies in may reach the file only up to a
    // page boundary: the run in place would then be new up to there and old
    // after it, with block headers that still fit together. So the new
    // version goes to a free place first as a copy, then over the run, and
    // the copy is cleared last. While the copy is whole it is the record
    // (BuildIndex); a torn copy is debris beside the old record.
    const DWORD first = rec.m_firstBlock;
    const unsigned long id = rec.m_id;
    auto fail = [&](const char* what) {
        WriteLogEntry({Line("SAVE(%lu) - %s", id, what)});
        CloseLocked();
        InvalidateIndex();
        return false;
    };
    // The header lock is held throughout, so that an index built meanwhile
    // by another process never sees the copy.
    HeaderHold hold(*this);
    if (!hold.IsHeld())
        return fail("LOCK HEADER FAILED");
    // Nothing is written, not even the copy, when the run cannot be
    // written over: one of its blocks holds another record.
    std::vector<uint8_t> old(static_cast<size_t>(m) * kBS, 0);
    if (!ReadBlocks(first, static_cast<DWORD>(m), old.data()))
        return fail("READ OLD DATA FAILED");
    for (int k = 0; k < m; ++k) {
        const uint8_t* b = old.data() + static_cast<size_t>(k) * kBS;
        if (b[0] != 0 && Get32(b + 4) != 0 && Get32(b + 4) != rec.m_id) {
            WriteLogEntry({Line("SAVERAW(%lu) - CHECK BLOCK FOUND DIFFERENT ID", id)});
            CloseLocked();
            InvalidateIndex();
            return false;
        }
    }
    std::vector<uint8_t> copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n) * kBS);
    for (int k = 0; k < n; ++k)
        copy[static_cast<size_t>(k) * kBS] = kCopy;
    const DWORD at = FindFreeRun(static_cast<DWORD>(n), true);
    if (at == 0 || (at < first + static_cast<DWORD>(m) && at + static_cast<DWORD>(n) > first))
        return fail("NO ROOM FOR A COPY");
    if (!WriteBlocks(at, static_cast<DWORD>(n), copy.data(), 0))
        return fail("WRITE COPY FAILED");
    std::vector<uint8_t> run(static_cast<size_t>(m) * kBS, 0);
    std::copy(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n) * kBS, run.begin());
    const std::vector<uint8_t> zeros(static_cast<size_t>(n) * kBS, 0);
    if (!WriteBlocks(first, static_cast<DWORD>(m), run.data(), rec.m_id)) {
        // The copy would be taken for the record: it goes again.
        WriteBlocks(at, static_cast<DWORD>(n), zeros.data(), rec.m_id);
        return fail("WRITE IN PLACE FAILED");
    }
    SetIndex(first, static_cast<DWORD>(n), rec.m_id, rec.m_typeCode);
    SetIndex(first + static_cast<DWORD>(n), static_cast<DWORD>(m - n), 0, 0);
    rec.m_blockCount = n;
    if (!WriteBlocks(at, static_cast<DWORD>(n), zeros.data(), rec.m_id)) {
        // Both runs hold the new version; the copy is the record until the
        // next save clears it.
        WriteLogEntry({Line("SAVE(%lu) - CLEAR COPY AT BLOCK %lu FAILED", id, static_cast<unsigned long>(at))});
        InvalidateIndex();
    }
    CloseLocked();
    return true;
}

bool CVarBase::ChangeRecords(CVarData& rec, const std::vector<RunRef>& runs,
                             const std::function<bool(CVarData&)>& change)
{
    OperationLock lock(*this);
    if (!lock || RefuseWrite())
        return false;
    if (runs.empty())
        return true;
    if (!OpenLocked())
        return false;
    std::vector<RunRef> order;
    try {
        order = runs;
    } catch (const std::bad_alloc&) {
        CloseLocked();
        return false;
    }
    // Older runs that a cut-short move left go first, as in SaveRecord; they
    // are hidden, so clearing them changes no record.
    if (!m_staleRuns.empty()) {
        for (RunRef& run : order) {
            rec.m_firstBlock = run.first;
            rec.m_id = run.id;
            FollowNewerRun(rec);
            run.first = rec.m_firstBlock;
            if (!ClearStaleRuns(run.id)) {
                CloseLocked();
                InvalidateIndex();
                return false;
            }
        }
    }
    std::sort(order.begin(), order.end(), [](const RunRef& a, const RunRef& b) { return a.first < b.first; });
    // The header lock keeps every other writer from allocating (so the end
    // of the file is free for the copies), the lock over all blocks keeps
    // readers and writers of the runs out. Inside, the file is read and
    // written directly: a lock or unlock of a part of the range would give
    // up that part of the whole.
    uint8_t header[kBS];
    if (!LockHeader(header)) {
        CloseLocked();
        return false;
    }
    if (!LockRegion(kBS, 0, true)) {
        UnlockHeader(header, false);
        CloseLocked();
        return false;
    }
    auto release = [&] {
        UnlockRegion(kBS, 0, true);
        UnlockHeader(header, false);
        CloseLocked();
    };
    auto refuse = [&](DWORD id, const char* what) {
        WriteLogEntry({Line("SAVE(%lu) - %s, BATCH NOT SAVED", static_cast<unsigned long>(id), what)});
        release();
        InvalidateIndex();
        return false;
    };

    // What is to be written, found before anything is: per record the
    // blocks from the first to the last changed byte, and those bytes old
    // and new (so that the batch holds little more than what changed); the
    // copies of the records that changed in more than one block; the run
    // length of each record before and after.
    struct Patch {
        DWORD block;    // the first block written
        DWORD count;    // blocks written
        uint32_t from;  // the first changed byte, counted from the first block
        uint32_t length;
        size_t data;    // where its bytes lie in newBytes and oldBytes
    };
    std::vector<Patch> patches;
    std::vector<uint8_t> newBytes, oldBytes, copies;
    std::vector<std::pair<uint8_t, uint8_t>> sizes;
    const uint32_t blocks = BlockCountLocked();
    std::vector<uint8_t> window, packed;
    DWORD windowFirst = 0, windowSize = 0, end = 1;
    auto load = [&](DWORD first) {
        const DWORD size = std::min<DWORD>(kCacheBlocks, blocks - first);
        windowSize = 0;
        const int64_t got = m_file.ReadAt(Offset(first), window.data(), static_cast<size_t>(size) * kBS);
        if (got < 0) {
            ReportFileError(m_file.GetError());
            return false;
        }
        std::fill(window.begin() + got, window.begin() + static_cast<std::ptrdiff_t>(size) * kBS, 0);
        windowFirst = first;
        windowSize = size;
        return true;
    };
    try {
        sizes.assign(order.size(), {0, 0});
        window.assign(static_cast<size_t>(kCacheBlocks) * kBS, 0);
        for (size_t r = 0; r < order.size(); ++r) {
            const DWORD first = order[r].first, id = order[r].id;
            if (first < end || first >= blocks)
                return refuse(id, "RUN OUTSIDE THE FILE OR TWICE");
            // The window of blocks that holds the run, read anew at its first block when needed.
            if (first >= windowFirst + windowSize && !load(first))
                return refuse(id, "READ OLD DATA FAILED");
            const int m = window[static_cast<size_t>(first - windowFirst) * kBS + 2];
            if (m < 1 || first + static_cast<DWORD>(m) > blocks)
                return refuse(id, "TEST BLOCK FAILED");
            if (first + static_cast<DWORD>(m) > windowFirst + windowSize && !load(first))
                return refuse(id, "READ OLD DATA FAILED");
            end = first + static_cast<DWORD>(m);
            const uint8_t* old = window.data() + static_cast<size_t>(first - windowFirst) * kBS;
            if (!IsConsistentRun(old, m) || Get32(old + 4) != id || old[3] != static_cast<uint8_t>(rec.m_typeCode))
                return refuse(id, "TEST BLOCK FAILED");
            if (!ReadInto(rec, old, m)) {
                ReportDamage(first, id, "DAMAGED RECORD");
                return refuse(id, "DAMAGED RECORD");
            }
            rec.m_id = id;
            rec.m_firstBlock = first;
            rec.m_blockCount = m;
            rec.m_status = 1;
            if (!change(rec))
                return refuse(id, "CHANGE GIVEN UP");
            if (rec.m_status == 0 || rec.m_id != id || rec.m_firstBlock != first || rec.m_blockCount != m)
                return refuse(id, "RECORD DELETED OR MOVED");
            const int n = PackRecord(rec, packed);
            if (n == 0)
                return refuse(id, "NOT PACKED");
            if (n > m)
                return refuse(id, "RECORD GROWS");
            sizes[r] = {static_cast<uint8_t>(m), static_cast<uint8_t>(n)};
            packed.resize(static_cast<size_t>(m) * kBS, 0);  // the blocks it no longer needs become free
            const size_t runBytes = static_cast<size_t>(m) * kBS;
            const auto lo = std::mismatch(packed.begin(), packed.end(), old).first - packed.begin();
            if (static_cast<size_t>(lo) == runBytes)
                continue;  // nothing changed
            size_t hi = runBytes - 1;
            while (packed[hi] == old[hi])
                --hi;
            const DWORD fromBlock = static_cast<DWORD>(lo / kBS), toBlock = static_cast<DWORD>(hi / kBS);
            if (toBlock > fromBlock) {
                // More than one block changes: they are written after a copy
                // of the new version beside the run.
                const size_t at = copies.size();
                copies.insert(copies.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n) * kBS);
                for (int k = 0; k < n; ++k)
                    copies[at + static_cast<size_t>(k) * kBS] = kCopy;
            }
            patches.push_back({first + fromBlock, toBlock - fromBlock + 1, static_cast<uint32_t>(lo - fromBlock * kBS),
                               static_cast<uint32_t>(hi + 1 - lo), newBytes.size()});
            newBytes.insert(newBytes.end(), packed.begin() + lo, packed.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
            oldBytes.insert(oldBytes.end(), old + lo, old + hi + 1);
        }
    } catch (const std::bad_alloc&) {
        return refuse(0, "OUT OF MEMORY");
    }

    // Writes the patches [0, upTo) with their new bytes, or with their old
    // ones (\p back), as whole blocks, adjacent ones in one write: each
    // record has one block in it or a whole copy beside it, so a write torn
    // at a page boundary leaves every record whole in one version. The new
    // bytes stop at the first failure (\p failedAt: the end of the patches
    // that may have reached the file); the old ones are all tried.
    auto writePatches = [&](bool back, size_t upTo, size_t* failedAt) {
        const std::vector<uint8_t>& bytes = back ? oldBytes : newBytes;
        bool ok = true;
        for (size_t i = 0; i < upTo;) {
            size_t j = i + 1;
            DWORD count = patches[i].count;
            while (j < upTo && patches[j].block == patches[j - 1].block + patches[j - 1].count &&
                   count + patches[j].count <= kCacheBlocks) {
                count += patches[j].count;
                ++j;
            }
            if (failedAt)
                *failedAt = j;
            const int64_t offset = Offset(patches[i].block);
            const size_t length = static_cast<size_t>(count) * kBS;
            bool written = m_file.ReadAt(offset, window.data(), length) == static_cast<int64_t>(length);
            for (size_t k = i; written && k < j; ++k) {
                const Patch& p = patches[k];
                const auto src = bytes.begin() + static_cast<std::ptrdiff_t>(p.data);
                std::copy(src, src + p.length, window.begin() + Offset(p.block - patches[i].block) + p.from);
            }
            written = written && m_file.WriteAt(offset, window.data(), length);
            if (written)
                NoteWrite();
            ok = ok && written;
            if (!ok && !back)
                return false;
            i = j;
        }
        return ok;
    };
    const DWORD copyAt = blocks;
    const DWORD copyBlocks = static_cast<DWORD>(copies.size() / kBS);
    auto clearCopies = [&] {
        const std::vector<uint8_t> zeros(copies.size(), 0);
        const bool ok = m_file.WriteAt(Offset(copyAt), zeros.data(), zeros.size());
        if (ok)
            NoteWrite();
        else
            WriteLogEntry({Line("SAVE - CLEAR COPIES AT BLOCK %lu FAILED", static_cast<unsigned long>(copyAt))});
        return ok;
    };
    if (copyBlocks > 0) {
        if (static_cast<int64_t>(copyAt) + copyBlocks > kMaxFileLength / kBS)
            return refuse(0, "NO ROOM FOR COPIES");
        if (!m_file.WriteAt(Offset(copyAt), copies.data(), copies.size())) {
            const int error = m_file.GetError();
            clearCopies();
            ReportFileError(error);
            return refuse(0, "WRITE COPIES FAILED");
        }
        NoteWrite();
    }
    size_t failedAt = 0;
    if (!writePatches(false, patches.size(), &failedAt)) {
        const int error = m_file.GetError() != 0 ? m_file.GetError() : EIO;
        // Every record goes back to its stored version; a copy would then
        // be taken for its record, so the copies go after that.
        const bool undone = writePatches(true, failedAt, nullptr);
        if (undone && copyBlocks > 0)
            clearCopies();
        WriteLogEntry({Line("SAVE - WRITE IN PLACE FAILED, %s",
                            undone ? "STORED VERSIONS WRITTEN BACK" : "NEW VERSIONS KEPT IN PART")});
        ReportFileError(error);
        release();
        InvalidateIndex();
        return false;
    }
    if (copyBlocks > 0 && !clearCopies())
        InvalidateIndex();  // each copy holds the new version: it is the record until its next save
    release();
    for (size_t r = 0; r < order.size(); ++r) {
        const DWORD first = order[r].first, m = sizes[r].first, n = sizes[r].second;
        SetIndex(first, n, order[r].id, rec.m_typeCode);
        SetIndex(first + n, m - n, 0, 0);
    }
    return true;
}

bool CVarBase::AppendRecords(const std::vector<CVarData*>& records)
{
    if (records.empty())
        return true;
    OperationLock lock(*this);
    if (!lock || RefuseWrite() || !OpenLocked())
        return false;
    uint8_t header[kBS];
    if (!LockHeader(header)) {
        CloseLocked();
        return false;
    }
    if (!m_indexValid)
        BuildIndex();
    const DWORD headerNext = Get32(header + 4);
    // The ids are given out, and the header written, before any record: a
    // crash in between leaves ids unused, never a stored id at or above the
    // next one.
    uint64_t next = NextFreeId(headerNext);
    bool idsLeft = true;
    std::vector<CVarData*> gotId;
    for (CVarData* rec : records) {
        if (!rec)
            continue;
        if (rec->m_id == 0) {
            idsLeft = idsLeft && next != 0 && next < kNoIdLeft;
            rec->m_id = static_cast<DWORD>(next);  // refused below when none was left
            ++next;
            gotId.push_back(rec);
        } else if (rec->m_id >= next) {
            next = static_cast<uint64_t>(rec->m_id) + 1;
        }
    }
    // Records that were given an id here but are not written lose it again.
    auto takeBackIds = [&] {
        for (CVarData* rec : gotId)
            if (rec->m_firstBlock == 0)
                rec->m_id = 0;
    };
    for (CVarData* rec : gotId)
        rec->m_firstBlock = 0;
    if (!idsLeft) {
        takeBackIds();
        ReportNoIdLeft(headerNext);
        UnlockHeader(header, false);
        CloseLocked();
        return false;
    }
    Put32(header + 4, static_cast<DWORD>(std::min<uint64_t>(next, kNoIdLeft)));
    if (Get32(header + 4) != headerNext && !WriteHeader(header)) {
        takeBackIds();
        UnlockHeader(header, false);
        CloseLocked();
        return false;
    }
    // The header lock keeps other writers of the file from allocating; the
    // open-ended range lock keeps readers out of the blocks being appended.
    const DWORD start = BlockCountLocked();
    const int64_t offset = Offset(start);
    if (!LockRegion(offset, 0, true)) {
        takeBackIds();
        UnlockHeader(header, false);
        CloseLocked();
        return false;
    }
    bool ok = true;
    bool writeFailed = false;
    {
        CBufferedWriter writer(m_file.GetFd(), 60000, offset);
        DWORD block = start;
        std::vector<uint8_t> blocks;
        for (CVarData* rec : records) {
            if (!rec)
                continue;
            const int savedStatus = rec->m_status;
            rec->m_status = 1;
            int n = 0;
            try {
                n = PackRecord(*rec, blocks);
            } catch (const std::bad_alloc&) {
                n = 0;
            }
            if (n == 0 || !writer.Write(blocks.data(), blocks.size())) {
                rec->m_status = savedStatus;
                writeFailed = n != 0;
                ok = false;
                break;
            }
            rec->m_firstBlock = block;
            rec->m_blockCount = n;
            block += static_cast<DWORD>(n);
        }
        if (!writer.Flush()) {
            ok = false;
            writeFailed = true;
        }
        NoteWrite();
    }
    if (writeFailed)
        ReportFileError(errno != 0 ? errno : EIO);
    if (!ok)
        takeBackIds();
    UnlockRegion(offset, 0, true);
    UnlockHeader(header, false);
    BuildIndex();
    CloseLocked();
    return ok;
}

DWORD CVarBase::GetNextId()
{
    OperationLock lock(*this);
    if (!lock || !OpenLocked())
        return 0;
    uint8_t header[kBS];
    if (!LockHeader(header)) {
        CloseLocked();
        return 0;
    }
    UnlockHeader(header, false);
    CloseLocked();
    return Get32(header + 4);
}

bool CVarBase::RebuildNextId()
{
    OperationLock lock(*this);
    if (!lock || RefuseWrite() || !OpenLocked())
        return false;
    uint8_t header[kBS];
    if (!LockHeader(header)) {
        CloseLocked();
        return false;
    }
    if (!BuildIndex()) {
        // Without the index the new value would be 1: keep the old one.
        UnlockHeader(header, false);
        CloseLocked();
        return false;
    }
    DWORD next = 1;
    for (DWORD id : m_ids)
        if (id >= next)
            next = IdAfter(id);
    Put32(header + 4, next);
    UnlockHeader(header, true);
    CloseLocked();
    return true;
}

// --- log --------------------------------------------------------------------

void CVarBase::WriteLog(const CString& text)
{
    const CString path = GetLogFileName();
    const int fd = ::open(ToFsPath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const CString line = text + "\n";
    // One write per entry: appends of two processes do not interleave.
    const ssize_t written = ::write(fd, line.GetString(), static_cast<size_t>(line.GetLength()));
    (void)written;
    ::close(fd);
}

void CVarBase::WriteLogEntry(std::initializer_list<CString> lines)
{
    CString text;
    for (const CString& l : lines) {
        text += l;
        text += "\n";
    }
    text += TimeStampLine();
    text += "\n";
    WriteLog(text);
}

// --- iteration --------------------------------------------------------------


void CVarBase::EndIteration(CVarData& rec)
{
    OperationLock lock(*this, true);
    if (!rec.m_iter)
        return;
    if (rec.m_iter->generation == m_generation)
        CloseLocked();
    rec.m_iter.reset();
}

// One step of an iteration without the store's mutex. The window belongs to
// the record object, not to the store, so while the next record lies inside
// it and needs neither a repair nor a damage report nothing shared is
// touched. False sends the caller the locked way.
bool CVarBase::NextFromWindow(CVarData& rec)
{
    CVarData::Iteration& it = *rec.m_iter;
    if (it.generation != m_generation.load(std::memory_order_acquire))
        return false;
    const DWORD windowEnd = it.cacheFirst + it.cacheSize;
    while (it.cursor < it.blockCount && it.cursor >= it.cacheFirst && it.cursor < windowEnd) {
        const uint8_t* b = it.cache.get() + static_cast<size_t>(it.cursor - it.cacheFirst) * kBS;
        if (b[0] == 0) {
            ++it.cursor;
            continue;
        }
        const int n = b[2];
        if (b[0] > 1 || it.cursor + static_cast<DWORD>(n) > windowEnd || !IsConsistentRun(b, n))
            return false;
        if (b[3] != static_cast<uint8_t>(rec.m_typeCode) || IsHiddenRun(it, it.cursor, Get32(b + 4), n)) {
            it.cursor += static_cast<DWORD>(n);
            continue;
        }
        std::unique_ptr<CVarData::Iteration> keep = std::move(rec.m_iter);
        const bool read = ReadInto(rec, b, n);
        rec.m_iter = std::move(keep);
        if (!read)
            return false;  // the locked way reports and skips it
        rec.m_status = 1;
        rec.m_id = Get32(b + 4);
        rec.m_blockCount = n;
        rec.m_firstBlock = it.cursor;
        it.cursor += static_cast<DWORD>(n);
        return true;
    }
    return false;
}

bool CVarBase::ReadNextRecord(CVarData& rec)
{
    if (rec.m_iter && NextFromWindow(rec))
        return true;
    OperationLock lock(*this);
    if (!lock)
        return false;
    if (!rec.m_iter) {
        auto it = std::make_unique<CVarData::Iteration>();
        it->cache.reset(new (std::nothrow) uint8_t[static_cast<size_t>(kCacheBlocks) * kBS]);
        if (!it->cache || !OpenLocked())
            return false;
        it->store = this;
        it->generation = m_generation;
        it->blockCount = BlockCountLocked();
        it->cursor = 1;
        // The index knows which runs to hide; it is built once when missing.
        if (!m_indexValid)
            BuildIndex();
        for (const auto& [first, stale] : m_staleRuns)
            it->hidden.push_back({first, stale.id, stale.count});
        rec.m_iter = std::move(it);
    }
    CVarData::Iteration& it = *rec.m_iter;
    if (it.generation != m_generation) {
        rec.m_iter.reset();  // the store was closed under it: no level left to give back
        return false;
    }
    // The window holding [first, first + n), reloaded at first when needed.
    auto window = [&](DWORD first, DWORD n) -> const uint8_t* {
        if (first + n > it.blockCount)
            return nullptr;
        if (first < it.cacheFirst || first + n > it.cacheFirst + it.cacheSize) {
            const DWORD size = std::min<DWORD>(kCacheBlocks, it.blockCount - first);
            it.cacheSize = 0;
            if (n > size || !ReadBlocks(first, size, it.cache.get()))
                return nullptr;
            it.cacheFirst = first;
            it.cacheSize = size;
        }
        return it.cache.get() + static_cast<size_t>(first - it.cacheFirst) * kBS;
    };
    while (it.cursor < it.blockCount) {
        const uint8_t* b = window(it.cursor, 1);
        if (!b)
            break;
        // Reading never writes: debris of a torn write is skipped like any
        // damaged block and stays until the user has the file repaired.
        const DWORD id = Get32(b + 4);
        if (b[0] == 0) {
            ++it.cursor;
            continue;
        }
        const int n = b[2];
        const int type = b[3];
        const uint8_t status = b[0];
        const uint8_t* run = n >= 1 ? window(it.cursor, static_cast<DWORD>(n)) : nullptr;
        if (!run || !IsConsistentRun(run, n)) {
            // Skip only this block: the records around it stay readable.
            ReportDamage(it.cursor, id, "DAMAGED RUN");
            ++it.cursor;
            continue;
        }
        if (type != static_cast<uint8_t>(rec.m_typeCode) || IsHiddenRun(it, it.cursor, id, n)) {
            it.cursor += static_cast<DWORD>(n);
            continue;
        }
        // The iteration leaves the object while its Serialize runs, so that
        // an Init inside cannot end it.
        std::unique_ptr<CVarData::Iteration> keep = std::move(rec.m_iter);
        const bool read = ReadInto(rec, run, n);
        rec.m_iter = std::move(keep);
        if (!read) {
            ReportDamage(it.cursor, id, "DAMAGED RECORD");
            it.cursor += static_cast<DWORD>(n);
            continue;
        }
        rec.m_status = status != 0 ? 1 : 0;
        rec.m_id = id;
        rec.m_blockCount = n;
        rec.m_firstBlock = it.cursor;
        it.cursor += static_cast<DWORD>(n);
        return true;
    }
    if (it.generation == m_generation)
        CloseLocked();
    rec.m_iter.reset();
    return false;
}

// --- consistent copies -------------------------------------------------------

bool CVarBase::RunLocked(const std::function<bool()>& job)
{
    OperationLock lock(*this, true);
    if (!OpenLocked())
        return false;
    uint8_t header[kBS];
    bool ok = false;
    if (LockHeader(header)) {
        if (LockRegion(kBS, 0, true)) {
            ok = job();
            UnlockRegion(kBS, 0, true);
        }
        UnlockHeader(header, false);
    }
    CloseLocked();
    return ok;
}

// --- checking, read-only use and repair ---------------------------------------

void CVarBase::NoteWrite()
{
    m_dirty = true;
    if (m_writeObserver)
        m_writeObserver(true);
}

bool CVarBase::RefuseWrite()
{
    if (!m_readOnly)
        return false;
    if (m_writeObserver)
        m_writeObserver(false);
    return true;
}

void CVarBase::SetWriteObserver(WriteObserver observer)
{
    OperationLock lock(*this, true);
    m_writeObserver = std::move(observer);
}

void CVarBase::SetReadOnly(bool readOnly)
{
    OperationLock lock(*this, true);
    if (m_readOnly == readOnly)
        return;
    ForceClose();  // the file is opened anew in the other mode
    m_readOnly = readOnly;
}

bool CVarBase::IsReadOnly() const
{
    return m_readOnly;
}

CVarBase::FileCheck CVarBase::Check(bool readRecords)
{
    FileCheck result;
    OperationLock lock(*this, true);
    if (CStoreFile::GetFileLength(GetFileName()) < 0)
        return result;  // missing: a writable store would create it
    if (CStoreFile::GetFileLength(GetFileName()) > kMaxFileLength) {
        result.state = FileCheck::State::TooLarge;
        return result;
    }
    result.state = FileCheck::State::Unreadable;
    const size_t errors = m_pendingErrors.size();
    auto done = [&] {
        m_pendingErrors.resize(errors);  // the caller says why, not a file error box
        return result;
    };
    if (!OpenLocked())
        return done();
    // Another process may be writing: a lock over the whole file keeps it
    // steady; when it is not had in time the file is read as it is.
    const bool locked = LockRegion(0, 0, true);
    const int64_t length = m_file.GetLength();
    uint8_t header[kBS] = {};
    bool read = length >= 0;
    if (read && length >= kBS)
        read = m_file.ReadAt(0, header, kBS) == kBS;
    const uint32_t blocks = read ? static_cast<uint32_t>((length + kBS - 1) / kBS) : 0;
    const bool noNextId = read && length >= kBS && IsHeaderWithoutNextId(header);
    const bool dataFile = read && length >= kBS && (IsDataFileHeader(header) || noNextId);
    std::vector<DWORD> stray;
    if (dataFile) {
        // Every record of a known kind is read through its class: a record
        // whose fields cannot all be read would otherwise go unseen.
        std::optional<RecordReaders> readers;
        if (readRecords)
            readers.emplace();
        read = WalkRuns(m_file, blocks, [&](DWORD block) { stray.push_back(block); },
                        [&](const RunInfo& run, const uint8_t* at) {
                            if (!readers)
                                return;
                            if (const auto rec = readers->ReadDamaged(run.type, at, run.count))
                                result.damagedRecords.push_back(
                                    {run.type, run.id, run.first, readers->Describe(run.type, *rec)});
                        });
    }
    if (locked)
        UnlockRegion(0, 0, true);
    CloseLocked();
    if (!read) {
        result.damagedRecords.clear();
        return done();
    }
    result.blocks = blocks;
    if (!dataFile) {
        result.state = FileCheck::State::Foreign;
        return done();
    }
    result.strayBlocks = static_cast<uint32_t>(stray.size());
    // A header without its next id and a cut last block are damage too,
    // which the repair mends without clearing anything.
    result.lostNextId = noNextId;
    result.cutLastBlock = length % kBS != 0 && (stray.empty() || stray.back() != blocks - 1);
    result.damagedBlocks = result.strayBlocks + (result.lostNextId ? 1 : 0) + (result.cutLastBlock ? 1 : 0);
    const bool damaged = result.damagedBlocks > 0 || !result.damagedRecords.empty();
    result.state = damaged ? FileCheck::State::Damaged : FileCheck::State::Sound;
    return done();
}

CVarBase::FileCheck CVarBase::CheckFile(const CString& path, bool readRecords)
{
    CVarBase probe(path);
    probe.SetReadOnly(true);
    return probe.Check(readRecords);
}

int CVarBase::Repair(RepairReport* report)
{
    RepairReport done;
    OperationLock lock(*this, true);
    if (RefuseWrite() || CStoreFile::GetFileLength(GetFileName()) < kBS || !OpenLocked())
        return -1;
    uint8_t header[kBS];
    if (!LockHeader(header)) {
        CloseLocked();
        return -1;
    }
    if ((!IsDataFileHeader(header) && !IsHeaderWithoutNextId(header)) || !LockRegion(kBS, 0, true)) {
        UnlockHeader(header, false);
        CloseLocked();
        return -1;
    }
    // Only the file itself is used while the region is locked: the store's
    // own reads would unlock parts of it.
    const int64_t length = m_file.GetLength();
    const uint32_t blocks = length > 0 ? static_cast<uint32_t>((length + kBS - 1) / kBS) : 0;
    int cleared = -1;
    bool raised = false;
    static const uint8_t zeros[kBS] = {};
    // A cut last block is made whole with the zeros it lost; a run that is
    // then consistent stays (often only the padding was lost).
    bool whole = length >= kBS;
    const bool cut = whole && length % kBS != 0;
    if (cut) {
        whole = m_file.WriteAt(length, zeros, static_cast<size_t>(Offset(blocks) - length));
        if (whole)
            NoteWrite();
        else
            ReportFileError(m_file.GetError());
    }
    RecordReaders readers;
    std::vector<DWORD> stray;
    DWORD maxId = 0;
    // Each damaged record, read as far as it can be, is kept once the stray
    // blocks (none of them in a consistent run) are cleared.
    std::vector<std::pair<RunInfo, std::unique_ptr<CVarData>>> damaged;
    if (whole && WalkRuns(m_file, blocks, [&](DWORD block) { stray.push_back(block); },
                          [&](const RunInfo& run, const uint8_t* at) {
                              maxId = std::max(maxId, run.id);
                              if (auto rec = readers.ReadDamaged(run.type, at, run.count))
                                  damaged.emplace_back(run, std::move(rec));
                          })) {
        done.completedLastBlock = cut && (stray.empty() || stray.back() != blocks - 1);
        cleared = 0;
        for (DWORD block : stray) {
            if (!m_file.WriteAt(Offset(block), zeros, kBS)) {
                ReportFileError(m_file.GetError());
                cleared = -1;
                break;
            }
            NoteWrite();
            ++cleared;
            WriteLogEntry({Line("REPAIR - DAMAGED BLOCK %lu CLEARED", static_cast<unsigned long>(block))});
        }
        // A record whose fields cannot all be read keeps what can.
        DWORD end = blocks;
        for (auto& [run, rec] : damaged) {
            if (cleared < 0)
                break;
            const DWORD at = KeepReadableFields(*rec, run.id, run.first, run.count, run.status, end);
            if (at == 0)
                cleared = -1;
            else
                done.keptRecords.push_back({run.type, run.id, at, readers.Describe(run.type, *rec)});
        }
        // The next id goes past every stored id; it never wraps to 0 (a
        // record with the last id leaves no id to give out: kNoIdLeft).
        if (cleared >= 0 && (maxId >= Get32(header + 4) || Get32(header + 4) == 0)) {
            Put32(header + 4, IdAfter(maxId));
            raised = true;
        }
    }
    UnlockRegion(kBS, 0, true);
    UnlockHeader(header, cleared >= 0 && raised);
    DiscardIndex();
    CloseLocked();
    done.clearedBlocks = cleared > 0 ? static_cast<uint32_t>(cleared) : 0;
    done.nextIdSet = cleared >= 0 && raised;
    if (report)
        *report = std::move(done);
    return cleared;
}

DWORD CVarBase::KeepReadableFields(CVarData& rec, DWORD id, DWORD first, int count, uint8_t status, DWORD& end)
{
    rec.m_id = id;
    std::vector<uint8_t> packed;
    const int n = PackRecord(rec, packed);
    if (n == 0)
        return 0;
    for (int k = 0; k < n; ++k)
        packed[static_cast<size_t>(k) * kBS] = status;  // a copy stays a copy
    const bool inPlace = n <= count;
    const DWORD at = inPlace ? first : end;
    if (inPlace)
        packed.resize(static_cast<size_t>(count) * kBS, 0);  // the rest of the run becomes free
    const std::vector<uint8_t> old(inPlace ? 0 : static_cast<size_t>(count) * kBS, 0);
    if (!m_file.WriteAt(Offset(at), packed.data(), packed.size()) ||
        (!inPlace && !m_file.WriteAt(Offset(first), old.data(), old.size()))) {
        ReportFileError(m_file.GetError());
        return 0;
    }
    NoteWrite();
    if (!inPlace)
        end += static_cast<DWORD>(n);
    WriteLogEntry({Line("REPAIR(%lu) - DAMAGED RECORD AT BLOCK %lu KEPT AT BLOCK %lu", static_cast<unsigned long>(id),
                        static_cast<unsigned long>(first), static_cast<unsigned long>(at))});
    return at;
}

// --- process-wide stores -----------------------------------------------------

CVarBase& GetMainStore()
{
    static CVarBase store("daten.vdt");
    return store;
}

CVarBase& GetSecondStore()
{
    // It only reads the options of files that are not open.
    static CVarBase& store = [] () -> CVarBase& {
        static CVarBase s("");
        s.SetReadOnly(true);
        return s;
    }();
    return store;
}
