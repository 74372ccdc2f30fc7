#pragma once
// Base of every record kept in a data file: what the store needs of a
// record (type code, record id, where its run of blocks lies, whether it is
// stored) and the state of an iteration over the file. The store handles any
// record through the three virtual operations Init, Serialize and GetStore.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CVarArchiv;
class CVarBase;
class CVarData;

/// Record type codes: byte 3 of every block of a record.
enum VarRecordType : int {
    VT_SYNC = 0,           // synchronised cloud record
    VT_KONTO = 10,         // CKonto, ledger account
    VT_BUCHUNG = 11,       // CBuchung, booking
    VT_OPTION = 12,        // COptionItem, one per-file option
    VT_REGEL = 13,         // CRegel, recognition rule
    VT_EULAND = 14,        // EuLand, stored VAT rates of one EU country
    VT_IMAPMAIL = 15,      // ImapMail, mail document
    VT_IMAPFILTER = 16,    // ImapFilter, blocked sender
    VT_BANKINGKONTO = 101, // CBankingKonto, bank account
    VT_BANKINGITEM = 102,  // CBankingItem, bank transaction
};

/// Class name of a record type code; "" for a code that names no type.
const char* GetRecordTypeName(int typeCode);
/// What a record of \p typeCode is to the user ("Buchung", "Bankkonto"),
/// in the interface language; "Datensatz" for a code that names no type.
CString GetRecordKindName(int typeCode);

/// What the store needs to read records of a class it does not know (the
/// file check and the repair look into every record): an empty object of
/// the class, and what tells the user which record it is ("'Girokonto'",
/// "" when nothing does).
struct CRecordKind {
    std::function<std::unique_ptr<CVarData>()> make;
    std::function<CString(const CVarData&)> describe;
};
/// Registers the record class of \p typeCode; an empty make removes it.
/// The program registers its classes at start.
void RegisterRecordKind(int typeCode, CRecordKind kind);
/// The registered kinds by type code.
std::vector<std::pair<int, CRecordKind>> GetRecordKinds();

class CVarData {
public:
    explicit CVarData(int typeCode);
    /// Copies the record's fields; a running iteration is not copied.
    CVarData(const CVarData& other);
    CVarData& operator=(const CVarData& other);
    /// Ends a running iteration, giving back its cache and its open level
    /// of the store. Nothing is written.
    virtual ~CVarData();

    /// Resets the record to its empty state (a new record with id 0). The
    /// type code stays; a running iteration ends.
    virtual void Init();
    /// Exchanges the record's fields with \p ar. The base has none.
    virtual void Serialize(CVarArchiv& ar);
    /// The store that keeps the record: the main store.
    virtual CVarBase* GetStore() const;

    /// Next stored record of this type into this object. False at the end,
    /// on failure or when the store cannot be opened; the next call then
    /// starts again at the first block.
    bool ReadNext();
    /// Ends an iteration that its caller leaves before ReadNext returned false.
    void EndIteration();
    bool IsIterating() const { return m_iter != nullptr; }

    int GetTypeCode() const { return m_typeCode; }
    DWORD GetId() const { return m_id; }
    void SetId(DWORD id) { m_id = id; }
    DWORD GetFirstBlock() const { return m_firstBlock; }
    int GetBlockCount() const { return m_blockCount; }
    int GetStatus() const { return m_status; }
    /// Status 0 marks the record for deletion by the next SaveRecord.
    void SetStatus(int status) { m_status = status; }

protected:
    /// Clears the base fields (not the type code) and ends an iteration;
    /// every derived Init calls it first.
    void ClearBase();

private:
    friend class CVarBase;
    // State of a running ReadNext: the store with its open level, a window
    // of up to 1024 blocks and the cursor.
    struct Iteration {
        CVarBase* store = nullptr;
        uint64_t generation = 0;           // the store's, when it started
        std::unique_ptr<uint8_t[]> cache;
        DWORD blockCount = 0;              // blocks of the file when it started
        DWORD cacheFirst = 0;
        DWORD cacheSize = 0;
        DWORD cursor = 0;
        // Runs the store's index hides (see CVarBase): first block, id, length.
        struct Hidden {
            DWORD first, id, count;
        };
        std::vector<Hidden> hidden;
    };

    std::unique_ptr<Iteration> m_iter;  // none while no iteration runs
    int m_typeCode;
    DWORD m_firstBlock = 0;
    int m_blockCount = 0;
    int m_status = 0;
    DWORD m_id = 0;
};

/// Serialises \p rec into \p ar (store mode) so that every field fits the
/// record's capacity: when they do not, each text longer than the largest
/// length at which they would is cut to that length, in \p rec too, so
/// that the fields behind it keep their place. The number of texts cut, or
/// -1 when the record does not fit even with those texts empty (\p ar then
/// holds an incomplete record that must not be stored).
int SerializeToFit(CVarData& rec, CVarArchiv& ar);
/// Cuts \p rec's texts as SerializeToFit does, e.g. to compare a record
/// made from imported data with the stored ones. False when it cannot fit.
bool FitToRecordCapacity(CVarData& rec);

/// Serialised copy of one record held in memory.
struct CRecordCopy {
    DWORD id = 0;
    int32_t typeCode = 0;
    std::unique_ptr<uint8_t[]> bytes;
    int32_t byteCount = 0;
    /// Size of the copy: the three numbers and the bytes.
    size_t GetSize() const { return 12 + static_cast<size_t>(byteCount); }
};

/// A set of record copies; it owns them.
class CRecordCopyArray {
public:
    int GetSize() const { return static_cast<int>(m_copies.size()); }
    const CRecordCopy* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_copies[i].get() : nullptr;
    }
    int Add(std::unique_ptr<CRecordCopy> copy);
    void RemoveAll()
    {
        m_copies.clear();
        m_firstById.clear();
    }
    /// Index of the first copy with \p id; -1 when there is none.
    int Find(DWORD id) const;

private:
    std::vector<std::unique_ptr<CRecordCopy>> m_copies;
    std::unordered_map<DWORD, int> m_firstById;   ///< exports look every row up by its id
};

/// Serialises \p record (SerializeToFit) and appends a copy; index of the
/// copy, -1 when memory runs out or the record does not fit.
int AddRecordCopy(CRecordCopyArray& copies, CVarData& record);
/// Reads copy \p index into \p record (any class: the type code is not
/// compared) and gives it the copy's id. False for an index out of range.
bool GetRecordCopyAt(const CRecordCopyArray& copies, int index, CVarData& record);
/// GetRecordCopyAt of the first copy with \p id; false when there is none.
bool GetRecordCopyById(const CRecordCopyArray& copies, DWORD id, CVarData& record);
