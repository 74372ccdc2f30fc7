// Damaged data files: any bytes as a data file are checked, every record
// type is read from it, the file is repaired and read again, without a
// crash, undefined behaviour or unbounded memory. A repaired file checks
// sound (also a record whose fields could not all be read is then whole),
// and the records read after the repair are read again the same.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "cashbook/Buchung.h"
#include "documents/ImapMail.h"
#include "store/EuLand.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/StoreFile.h"
#include "store/VarBase.h"
#include "store/VarData.h"

namespace {

const std::string& FilePath()
{
    static const std::string path = "/tmp/tv_fuzz_data_" + std::to_string(::getpid()) + ".tvl";
    return path;
}

template <typename Record>
void ReadAll(std::vector<uint32_t>& ids)
{
    Record r;
    while (r.ReadNext()) {
        ids.push_back(r.GetId());
        Record again;
        (void)GetMainStore().LoadRecord(again, r.GetId());
    }
}

template <typename Record>
void Register(int type)
{
    RegisterRecordKind(type, {[] { return std::make_unique<Record>(); }, nullptr});
}

// The check and the repair read every record through its class, as in the program.
void RegisterEveryType()
{
    Register<CKonto>(VT_KONTO);
    Register<CBuchung>(VT_BUCHUNG);
    Register<COptionItem>(VT_OPTION);
    Register<CRegel>(VT_REGEL);
    Register<EuLand>(VT_EULAND);
    Register<ImapMail>(VT_IMAPMAIL);
    Register<ImapFilter>(VT_IMAPFILTER);
    Register<CBankingKonto>(VT_BANKINGKONTO);
    Register<CBankingItem>(VT_BANKINGITEM);
}

// The ids of every record of every type, in the order they were read.
std::vector<uint32_t> ReadEveryType()
{
    std::vector<uint32_t> ids;
    ReadAll<CKonto>(ids);
    ReadAll<CBuchung>(ids);
    ReadAll<COptionItem>(ids);
    ReadAll<CRegel>(ids);
    ReadAll<EuLand>(ids);
    ReadAll<ImapMail>(ids);
    ReadAll<ImapFilter>(ids);
    ReadAll<CBankingKonto>(ids);
    ReadAll<CBankingItem>(ids);
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FilePath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    static const bool registered = (RegisterEveryType(), true);
    (void)registered;
    CVarBase::SetFileErrorHandler([](const CString&, const CString&) {});
    using State = CVarBase::FileCheck::State;
    const CVarBase::FileCheck check = CVarBase::CheckFile(path.c_str());
    if (check.state == State::Sound || check.state == State::Damaged) {
        CVarBase& store = GetMainStore();
        store.SetReadOnly(true);
        store.SetFileName(path.c_str());
        (void)ReadEveryType();
        store.SetReadOnly(false);
        store.SetFileName("");

        CVarBase repair(path.c_str());
        if (repair.Repair() >= 0 && CVarBase::CheckFile(path.c_str()).state != State::Sound)
            std::abort();  // a repair never leaves a file the program refuses
        store.SetFileName(path.c_str());
        const std::vector<uint32_t> first = ReadEveryType();
        store.SetFileName(path.c_str());
        if (ReadEveryType() != first)
            std::abort();
        store.SetFileName("");
    }
    ::unlink(path.c_str());
    ::unlink((path + "-log.txt").c_str());
    return 0;
}
