/*
 * Names the record types, keeps the registry of record classes, and gives records their base
 * state, their fit into a fixed capacity and their copies in memory. Registry calls share one map
 * behind one mutex. ReadNext hands the record to its store, while the record itself owns the
 * iteration state in m_iter; assigning to, clearing or destroying a record ends that iteration
 * first. Copies take one path: SerializeToFit writes the record into an archive, AddRecordCopy
 * keeps the bytes with id and type code, and GetRecordCopyAt reads them back through the same
 * virtual Serialize.
 */
#include "store/VarData.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>

#include "foundation/Translate.h"
#include "store/VarArchiv.h"
#include "store/VarBase.h"

namespace {

std::mutex& KindMutex()
{
    // Built on the first call, so a registration made by another file's static initialiser already
    // finds it; the same holds for the map below.
    static std::mutex m;
    return m;
}

std::map<int, CRecordKind>& Kinds()
{
    static std::map<int, CRecordKind> kinds;
    return kinds;
}

}  // namespace

const char* GetRecordTypeName(int typeCode)
{
    switch (typeCode) {
    case VT_SYNC: return "VarData3";
    case VT_KONTO: return "CKonto";
    case VT_BUCHUNG: return "CBuchung";
    case VT_OPTION: return "COptionItem";
    case VT_REGEL: return "CRegel";
    case VT_EULAND: return "EuLand";
    case VT_IMAPMAIL: return "ImapMail";
    case VT_IMAPFILTER: return "ImapFilter";
    case VT_BANKINGKONTO: return "CBankingKonto";
    case VT_BANKINGITEM: return "CBankingItem";
    default: return "";
    }
}

CString GetRecordKindName(int typeCode)
{
    switch (typeCode) {
    case VT_SYNC: return TranslateText("Cloud-Datensatz");
    case VT_KONTO: return TranslateText("Konto");
    case VT_BUCHUNG: return TranslateText("Buchung");
    case VT_OPTION: return TranslateText("Einstellung");
    case VT_REGEL: return TranslateText("Regel");
    case VT_EULAND: return TranslateText("EU-Land");
    case VT_IMAPMAIL: return TranslateText("E-Mail-Dokument");
    case VT_IMAPFILTER: return TranslateText("Blockierter Absender");
    case VT_BANKINGKONTO: return TranslateText("Bankkonto");
    case VT_BANKINGITEM: return TranslateText("Bankumsatz");
    default: return TranslateText("Datensatz");
    }
}

void RegisterRecordKind(int typeCode, CRecordKind kind)
{
    std::lock_guard<std::mutex> g(KindMutex());
    if (kind.make)
        Kinds()[typeCode] = std::move(kind);
    else
        Kinds().erase(typeCode);
}

std::vector<std::pair<int, CRecordKind>> GetRecordKinds()
{
    std::lock_guard<std::mutex> g(KindMutex());
    // The list is copied before the guard is released, so a caller can run make and describe
    // without holding the lock.
    return {Kinds().begin(), Kinds().end()};
}

CVarData::CVarData(int typeCode) : m_typeCode(typeCode) {}

CVarData::CVarData(const CVarData& other)
    : m_typeCode(other.m_typeCode), m_firstBlock(other.m_firstBlock), m_blockCount(other.m_blockCount),
      m_status(other.m_status), m_id(other.m_id)
{
}

CVarData& CVarData::operator=(const CVarData& other)
{
    // Without this test, assigning a record to itself would end its own running iteration.
    if (this == &other)
        return *this;
    EndIteration();
    m_typeCode = other.m_typeCode;
    m_firstBlock = other.m_firstBlock;
    m_blockCount = other.m_blockCount;
    m_status = other.m_status;
    m_id = other.m_id;
    return *this;
}

CVarData::~CVarData()
{
    EndIteration();
}

void CVarData::ClearBase()
{
    EndIteration();
    m_firstBlock = 0;
    m_blockCount = 0;
    m_status = 0;
    m_id = 0;
}

void CVarData::Init()
{
    ClearBase();
}

void CVarData::Serialize(CVarArchiv&) {}

CVarBase* CVarData::GetStore() const
{
    return &GetMainStore();
}

bool CVarData::ReadNext()
{
    // A running iteration stays with the store it began on; GetStore is asked just when none runs.
    CVarBase* store = m_iter ? m_iter->store : GetStore();
    return store && store->ReadNextRecord(*this);
}

void CVarData::EndIteration()
{
    if (m_iter)
        m_iter->store->EndIteration(*this);
}

int SerializeToFit(CVarData& rec, CVarArchiv& ar)
{
    ar.BeginStore();
    rec.Serialize(ar);
    if (!ar.HasOverflowed())
        return 0;
    auto fits = [&](uint32_t limit) {
        ar.BeginStore(limit);
        rec.Serialize(ar);
        return !ar.HasOverflowed();
    };
    if (!fits(0))
        return -1;
    // The largest text length at which everything fits: [lo] fits, [hi] not.
    uint32_t lo = 0, hi = CVarArchiv::kCapacity;
    // Halves the gap while lo fits and hi does not. With lo 0, hi 8 and a true limit of 5: 4 fits,
    // 6 does not, 5 fits, and the loop stops at lo 5, hi 6.
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    // The last probe may have been one that overflowed, so the archive is filled once more with
    // the limit found.
    ar.BeginStore(lo, true);
    rec.Serialize(ar);
    return ar.GetCutTexts();
}

bool FitToRecordCapacity(CVarData& rec)
{
    const auto ar = std::make_unique<CVarArchiv>(true);
    return SerializeToFit(rec, *ar) >= 0;
}

// --- record copies ------------------------------------------------------------

int CRecordCopyArray::Add(std::unique_ptr<CRecordCopy> copy)
{
    // Taken before the move, which leaves copy empty; the id is still needed for the index.
    const CRecordCopy* added = copy.get();
    try {
        m_copies.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (added) {
        try {
            // emplace leaves an existing entry alone, so a repeated id keeps its first index: ids
            // 7, 9, 7 give 7 at 0 and 9 at 1, while the third Add still returns 2.
            m_firstById.emplace(added->id, GetSize() - 1);
        } catch (const std::bad_alloc&) {
            m_copies.pop_back();   // a copy the index does not know would never be found
            return -1;
        }
    }
    return GetSize() - 1;
}

int CRecordCopyArray::Find(DWORD id) const
{
    const auto it = m_firstById.find(id);
    return it == m_firstById.end() ? -1 : it->second;
}

int AddRecordCopy(CRecordCopyArray& copies, CVarData& record)
{
    CVarArchiv ar(true);
    if (SerializeToFit(record, ar) < 0)
        return -1;
    auto copy = std::unique_ptr<CRecordCopy>(new (std::nothrow) CRecordCopy);
    if (!copy)
        return -1;
    copy->id = record.GetId();
    copy->typeCode = record.GetTypeCode();
    copy->byteCount = static_cast<int32_t>(ar.GetByteCount());
    // At least one byte is allocated, while byteCount keeps the true length, 0 included.
    copy->bytes.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(ar.GetByteCount(), 1)]);
    if (!copy->bytes)
        return -1;
    std::copy(ar.GetData(), ar.GetData() + ar.GetByteCount(), copy->bytes.get());
    return copies.Add(std::move(copy));
}

bool GetRecordCopyAt(const CRecordCopyArray& copies, int index, CVarData& record)
{
    const CRecordCopy* copy = copies.GetAt(index);
    if (!copy || !copy->bytes)
        return false;
    CVarArchiv ar(false);
    ar.SetReadBytes(copy->bytes.get(), static_cast<uint32_t>(copy->byteCount));
    record.Serialize(ar);
    // The id travels beside the serialised bytes, so it is set separately after the fields are
    // read.
    record.SetId(copy->id);
    return true;
}

bool GetRecordCopyById(const CRecordCopyArray& copies, DWORD id, CVarData& record)
{
    const int i = copies.Find(id);
    return i >= 0 && GetRecordCopyAt(copies, i, record);
}
