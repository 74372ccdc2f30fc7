// Every record type of the data file goes through the store's whole life
// cycle: insert, load, save grown (moved), shrunk and in place, delete and
// iterate, next to records of the other types.
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "../store/StoreTestUtil.h"
#include "cashbook/Buchung.h"
#include "store/EuLand.h"
#include "store/Konto.h"
#include "store/OptionItem.h"

namespace {

std::vector<uint8_t> Stored(CVarData& rec)
{
    auto ar = std::make_unique<CVarArchiv>(true);
    rec.Serialize(*ar);
    return std::vector<uint8_t>(ar->GetData(), ar->GetData() + ar->GetByteCount());
}

CString Long(int n, char c) { return CString(std::string(static_cast<size_t>(n), c)); }

// How each type is filled and made to grow or shrink; EuLand has a fixed size.
struct KontoTraits {
    using T = CKonto;
    static void Fill(T& r, int i) { r.m_nummer = 1000 + i; r.m_bezeichnung.Format("Konto %d", i); }
    static void Resize(T& r, int bytes) { r.m_gruppe = Long(bytes, 'g'); }
};
struct BuchungTraits {
    using T = CBuchung;
    static void Fill(T& r, int i) { r.m_betrag = -i * 100; r.m_text.Format("Buchung %d", i); r.m_datum = CDatum(1, 2, 2025); }
    static void Resize(T& r, int bytes) { r.m_text = Long(bytes, 't'); }
};
struct OptionTraits {
    using T = COptionItem;
    static void Fill(T& r, int i) { r.m_optionId = 100 + i; r.m_value.Format("%d", i); }
    static void Resize(T& r, int bytes) { r.m_value = Long(bytes, 'v'); }
};
struct EuLandTraits {
    using T = EuLand;
    static void Fill(T& r, int i) { r.m_index = i % 28; r.m_standard = 1000 + i; r.m_ermaessigt = i; }
    static void Resize(T& r, int) { r.m_standard += 1; }
};

template <typename Traits>
class RecordTypes : public testing::Test {
protected:
    void SetUp() override
    {
        GetMainStore().SetFileName(m_path.Path());
        // Records of every other type around the ones under test.
        CKonto k;
        CBuchung b;
        COptionItem o(3, "EUR");
        EuLand e;
        const int type = typename Traits::T().GetTypeCode();
        for (CVarData* r : std::initializer_list<CVarData*>{&k, &b, &o, &e}) {
            if (r->GetTypeCode() != type) {
                ASSERT_TRUE(GetMainStore().InsertRecord(*r, true));
            }
        }
    }
    void TearDown() override { GetMainStore().SetFileName("daten.vdt"); }
    CTempPath m_path{"types"};
};

using AllTypes = testing::Types<KontoTraits, BuchungTraits, OptionTraits, EuLandTraits>;
TYPED_TEST_SUITE(RecordTypes, AllTypes);

} // namespace

TYPED_TEST(RecordTypes, LifeCycle)
{
    using T = typename TypeParam::T;
    CVarBase& store = GetMainStore();
    std::map<DWORD, std::vector<uint8_t>> want;
    std::vector<DWORD> ids;
    for (int i = 0; i < 12; ++i) {
        T r;
        TypeParam::Fill(r, i);
        ASSERT_TRUE(store.InsertRecord(r, true));
        ids.push_back(r.GetId());
        want[r.GetId()] = Stored(r);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        T r;
        ASSERT_TRUE(store.LoadRecord(r, ids[i]));
        ASSERT_EQ(Stored(r), want[ids[i]]);
        switch (i % 4) {
        case 0:  // grows past one block and moves
            TypeParam::Resize(r, 900);
            break;
        case 1:  // grows, then shrinks again in place
            TypeParam::Resize(r, 600);
            ASSERT_TRUE(store.SaveRecord(r));
            TypeParam::Resize(r, 3);
            break;
        case 2:
            r.SetStatus(0);
            break;
        default:  // saved unchanged in place
            break;
        }
        ASSERT_TRUE(store.SaveRecord(r));
        if (r.GetStatus() == 0)
            want.erase(ids[i]);
        else
            want[ids[i]] = Stored(r);
    }
    std::map<DWORD, std::vector<uint8_t>> seen;
    T r;
    while (r.ReadNext())
        EXPECT_TRUE(seen.emplace(r.GetId(), Stored(r)).second);
    EXPECT_EQ(seen, want);
    for (DWORD id : ids) {
        T back;
        EXPECT_EQ(store.LoadRecord(back, id), want.count(id) == 1) << id;
    }
    T fresh;
    ASSERT_TRUE(store.InsertRecord(fresh, true));
    EXPECT_GT(fresh.GetId(), ids.back());  // ids only grow
    EXPECT_EQ(ReadText(this->m_path.Log()), "");
    EXPECT_FALSE(store.IsOpen());
}
