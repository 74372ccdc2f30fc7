/*
 * Pins down the stored bytes of an account and the behaviour of the account directory built from
 * such records. The first tests run records through an archive in memory, without a store; the
 * fixture-based test goes through the main store and reloads the directory from it. The directory
 * is one shared object that outlives a test, so the tests that fill it by hand empty it first and
 * again at the end.
 */
#include "store/Konto.h"

#include <gtest/gtest.h>

#include "MainStoreFixture.h"
#include "foundation/Today.h"
#include "store/KontenVerzeichnis.h"
#include "foundation/MyArrays.h"
#include "store/VarArchiv.h"

namespace {

// Serialize() works in both directions; the archive's constructor flag decides: true here collects
// bytes, false in ReadBack() consumes them.
std::vector<uint8_t> Stored(CVarData& rec)
{
    auto ar = std::make_unique<CVarArchiv>(true);
    rec.Serialize(*ar);
    return std::vector<uint8_t>(ar->GetData(), ar->GetData() + ar->GetByteCount());
}

template <typename Rec>
void ReadBack(const std::vector<uint8_t>& bytes, Rec& rec)
{
    auto ar = std::make_unique<CVarArchiv>(false);
    ar->SetReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    rec.Serialize(*ar);
}

CKonto Konto(int32_t nummer, int32_t art, const char* name, const char* gruppe = "")
{
    CKonto k;
    k.m_nummer = nummer;
    k.m_art = art;
    k.m_bezeichnung = name;
    k.m_gruppe = gruppe;
    return k;
}

} // namespace

TEST(Konto, ByteLayoutWithTheExtension)
{
    CKonto k = Konto(8400, CKonto::ART_EINNAHME, "Erl\xF6se");
    EXPECT_EQ(k.m_symbol, -1);
    EXPECT_EQ(k.m_datum, GetToday());
    k.m_ustSatz = 1900;
    k.m_anfangsbestand = -5;
    k.m_zusammenfassen = 1;
    k.m_privat = 1;
    k.m_standardtext = "T";
    k.m_ersatzNummer = 8401;
    k.m_datum = CDatum(31, 12, 2025);
    k.m_euUstAnderesLand = 1;
    k.m_euSatzArt = 1;
    k.m_reserviertNummer = 77;
    k.m_gruppe = "G";
    // Numbers are little-endian and texts end in a zero byte: 8400 is 0xD0 0x20, the year 2025 is
    // 233 + 7 * 256. The symbol comes first, and everything from the version on belongs to the
    // extension.
    const std::vector<uint8_t> want = {
        0xFF, 0xFF, 0xFF, 0xFF, 'E', 'r', 'l', 0xF6, 's', 'e', 0, 0xD0, 0x20, 0, 0, 1, 0, 0, 0,
        0x6C, 0x07, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF,
        0xC2,  // merge (bit 1), private (bit 6), extension (bit 7)
        'T', 0, 0xD1, 0x20, 0, 0, 31, 12, 233, 7,
        6, 0, 0, 0,  // version
        0x01, 1, 0, 0, 0, 77, 0, 0, 0, 'G', 0};
    EXPECT_EQ(Stored(k), want);

    CKonto back;
    ReadBack(want, back);
    EXPECT_EQ(Stored(back), want);
    EXPECT_EQ(back.m_gruppe, "G");
    EXPECT_EQ(back.m_euSatzArt, 1);
}

TEST(Konto, AnOlderRecordReadsWithoutGroupAndEuSettings)
{
    CKonto k = Konto(4400, CKonto::ART_AUSGABE, "Miete");
    std::vector<uint8_t> bytes = Stored(k);
    // Cut after the date and clear bit 7: a record of an older writer.
    const size_t flags = 4 + 6 + 4 * 4;
    // The flags byte sits at 26: symbol 4, "Miete" with its zero 6, then number, kind, rate and
    // opening balance at 4 each. The 14 bytes cut below are version, EU flag, rate kind, reserved
    // number and the zero of the empty group.
    bytes[flags] &= 0x7F;
    bytes.resize(bytes.size() - (4 + 1 + 4 + 4 + 1));
    CKonto back;
    // Filled beforehand to show that reading resets fields the record lacks instead of leaving old
    // values.
    back.m_gruppe = "stale";
    back.m_euSatzArt = 1;
    ReadBack(bytes, back);
    EXPECT_EQ(back.m_bezeichnung, "Miete");
    EXPECT_EQ(back.m_gruppe, "");
    EXPECT_EQ(back.m_euSatzArt, 0);

    // Version 5: the extension is there but too old for the new fields.
    bytes = Stored(k);
    // Past the flags byte, the empty standard text, the replacement number and the date lies the
    // version's low byte, at 36.
    bytes[flags + 1 + 1 + 4 + 4] = 5;
    back.m_gruppe = "stale";
    ReadBack(bytes, back);
    EXPECT_EQ(back.m_gruppe, "");
}

TEST(KontenVerzeichnis, LookupAndDigitWidth)
{
    CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    dir.RemoveAll();
    EXPECT_EQ(FormatKontonummer(5), "005");
    EXPECT_EQ(FormatKontonummer(0), "000");
    EXPECT_EQ(FormatKontonummer(-5), "-05");
    // 70000 widens the padding from the minimum of three digits to five.
    for (int32_t n : {70000, 1000, 8400})
        ASSERT_TRUE(dir.Add(Konto(n, 1, "x")));
    EXPECT_EQ(FormatKontonummer(8400), "08400");
    ASSERT_TRUE(dir.Add(Konto(1234567, 1, "long")));
    // The padding stops at six digits even with a seven-digit account present; that longer number
    // is still printed whole.
    EXPECT_EQ(FormatKontonummer(8400), "008400");
    EXPECT_EQ(FormatKontonummer(1234567), "1234567");
    dir.Sort();
    EXPECT_EQ(dir.GetAt(0).m_nummer, 1000);
    EXPECT_EQ(dir.GetAt(3).m_nummer, 1234567);
    EXPECT_EQ(dir.FindIndex(8400), 1);
    EXPECT_EQ(dir.FindIndex(9999), -1);
    // A miss gives back the number asked for with otherwise empty fields, so callers must not take
    // a matching number as proof that the account exists.
    const CKontoInfo miss = dir.Get(9999);
    EXPECT_EQ(miss.m_nummer, 9999);
    EXPECT_EQ(miss.m_bezeichnung, "");
    EXPECT_EQ(miss.m_art, 0);
    EXPECT_EQ(dir.GetAt(99).m_nummer, 0);
    dir.RemoveAll();
    ASSERT_TRUE(dir.Add(Konto(-5, 1, "neg")));
    EXPECT_EQ(dir.GetDigitWidth(), 3);  // "-5" counts two characters
    dir.RemoveAll();
}

class KontoStoreTest : public MainStoreTest {};

TEST_F(KontoStoreTest, AccountsAreStoredFoundByNumberAndRenumbered)
{
    for (int32_t n : {8400, 1000, 4400}) {
        CKonto k = Konto(n, n == 1000 ? 0 : 1, "Konto");
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    ASSERT_TRUE(dir.Reload());
    ASSERT_EQ(dir.GetCount(), 3);
    EXPECT_EQ(dir.GetAt(0).m_nummer, 1000);
    const CKontoInfo info = dir.Get(4400);
    EXPECT_EQ(info.m_art, 1);

    CKonto k;
    ASSERT_TRUE(GetMainStore().LoadRecord(k, info.m_id));
    k.m_nummer = 4410;
    k.m_gruppe = CString(std::string(400, 'g'));  // grows to two blocks: moves
    ASSERT_TRUE(GetMainStore().SaveRecord(k));
    // The entry still carries 4400, so it is found by record id. 4410 keeps its place between 1000
    // and 8400, so the order holds without a new sort.
    dir.GetEditable(dir.FindIndexById(k.GetId()))->SetFromKonto(k);
    EXPECT_EQ(dir.Get(4410).m_id, k.GetId());
    ASSERT_TRUE(dir.Reload());
    EXPECT_EQ(dir.Get(4410).m_gruppe.GetLength(), 400);
    EXPECT_EQ(dir.FindIndex(4400), -1);
    EXPECT_EQ(Log(), "");
}

TEST(KontenVerzeichnis, MergeGroups)
{
    CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    dir.RemoveAll();
    dir.Add(Konto(4400, 2, "Miete", "Raum"));
    dir.Add(Konto(4410, 2, "Nebenkosten", "RAUM"));  // the group compares without case
    dir.Add(Konto(4500, 2, "Porto"));
    CDWordMap sums;
    sums.Set(4400, 100);
    sums.Set(4500, 7);
    sums.Set(4410, 50);
    sums.Set(9999, 1);  // an account that is not there stays alone
    // 4400 and 4410 share a group, so 100 + 50 ends up under 4400 and the key 4410 disappears. An
    // empty group joins nothing: 4500 keeps its 7.
    MergeKontoGruppen(sums);
    ASSERT_EQ(sums.GetCount(), 3);
    EXPECT_EQ(sums.Get(4400), 150);
    EXPECT_EQ(sums.Get(4500), 7);
    EXPECT_EQ(sums.Get(9999), 1);
    EXPECT_EQ(sums.GetKeyAt(1), 4500);  // order kept
    dir.RemoveAll();
}
