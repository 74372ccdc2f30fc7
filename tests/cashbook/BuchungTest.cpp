#include "cashbook/Buchung.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "../store/StoreTestUtil.h"
#include "cashbook/Rounding.h"
#include "foundation/Today.h"
#include "store/Konto.h"
#include "store/KontenVerzeichnis.h"
#include "store/VarArchiv.h"

namespace {

std::vector<uint8_t> Stored(CVarData& rec)
{
    auto ar = std::make_unique<CVarArchiv>(true);
    rec.Serialize(*ar);
    return std::vector<uint8_t>(ar->GetData(), ar->GetData() + ar->GetByteCount());
}

void ReadBack(const std::vector<uint8_t>& bytes, CVarData& rec)
{
    auto ar = std::make_unique<CVarArchiv>(false);
    ar->SetReadBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    rec.Serialize(*ar);
}

void AddKonto(int32_t nummer, int32_t art, BOOL euSteuerfrei = 0, BOOL privat = 0, int32_t symbol = 3)
{
    CKonto k;
    k.m_nummer = nummer;
    k.m_art = art;
    k.m_euSteuerfrei = euSteuerfrei;
    k.m_privat = privat;
    k.m_symbol = symbol;
    GetKontenVerzeichnis().Add(k);
}

/// The numbers the lists read of every booking (GetBetraege) are those
/// GetInfo of no account gives, and no text is read for them.
void ExpectNumbersOfTheInfo(const CBuchung& b)
{
    CBuchungInfo voll, zahlen;
    b.GetInfo(0, voll);
    b.GetBetraege(zahlen);
    const auto name = ::testing::Message() << b.m_finanzkonto << "/" << b.m_gegenkonto << " " << b.m_betrag;
    EXPECT_EQ(zahlen.m_datum, voll.m_datum) << name;
    EXPECT_EQ(zahlen.m_belegnummer, voll.m_belegnummer) << name;
    EXPECT_EQ(zahlen.m_konto, voll.m_konto) << name;
    EXPECT_EQ(zahlen.m_gegenkonto, voll.m_gegenkonto) << name;
    EXPECT_EQ(zahlen.m_brutto, voll.m_brutto) << name;
    EXPECT_EQ(zahlen.m_ustSatz, voll.m_ustSatz) << name;
    EXPECT_EQ(zahlen.m_netto, voll.m_netto) << name;
    EXPECT_EQ(zahlen.m_ust, voll.m_ust) << name;
    EXPECT_EQ(zahlen.m_symbol, voll.m_symbol) << name;
    EXPECT_EQ(zahlen.m_ustAufschlag, voll.m_ustAufschlag) << name;
    EXPECT_EQ(zahlen.m_privat, voll.m_privat) << name;
    EXPECT_EQ(zahlen.m_euAnderesLand, voll.m_euAnderesLand) << name;
    EXPECT_EQ(zahlen.m_euLand, voll.m_euLand) << name;
    EXPECT_TRUE(zahlen.m_text.IsEmpty() && zahlen.m_volltext.IsEmpty()) << name;
}

} // namespace

TEST(Buchung, InitAndStoredForm)
{
    CBuchung b;
    EXPECT_EQ(b.GetTypeCode(), 11);
    EXPECT_EQ(b.m_erfassungsdatum, GetToday());
    EXPECT_FALSE(b.m_aenderungsdatum.IsSet());
    EXPECT_EQ(b.m_euLand, -1);
    EXPECT_EQ(b.m_reserviertA, 1);
    EXPECT_EQ(b.m_reserviertB, 1);

    b.m_text = "Miete";
    b.m_datum = CDatum(31, 12, 2025);
    b.m_finanzkonto = 1000;
    b.m_gegenkonto = 4400;
    b.m_belegnummer = 7;
    b.m_betrag = -11900;
    b.m_ustSatz = 1900;
    b.m_erfassungsdatum = CDatum(1, 1, 2025);
    const std::vector<uint8_t> want = {
        'M', 'i', 'e', 't', 'e', 0, 31, 12, 233, 7, 0xE8, 0x03, 0, 0, 0x30, 0x11, 0, 0,
        0, 0, 0, 0, 7, 0, 0, 0, 0x84, 0xD1, 0xFF, 0xFF, 0x6C, 0x07, 0, 0, 0, 0, 0, 0,
        0x1F,                                    // both reserved flags and bits 2, 3, 4
        0,                                       // empty document name
        0xFF, 0xFF, 0xFF, 0xFF,                  // no EU country
        1, 1, 233, 7, 0, 0, 0, 0, 0, 0, 0, 0};   // entry date, change date, mark
    EXPECT_EQ(Stored(b), want);
    CBuchung back;
    ReadBack(want, back);
    EXPECT_EQ(Stored(back), want);
}

TEST(Buchung, RecordsOfOlderWriters)
{
    CBuchung b;
    b.m_dokument = "beleg.pdf";
    b.m_euLand = 5;
    b.m_markierung = 2;
    b.m_aenderungsdatum = CDatum(2, 2, 2025);
    const std::vector<uint8_t> full = Stored(b);
    const size_t flags = 1 + 4 * 8;

    struct Case { uint8_t flags; const char* dokument; int32_t euLand; bool dates; int32_t mark; };
    const Case cases[] = {
        {0x1B, "", -1, false, 0},          // bit 2 clear: nothing after the flags
        {0x17, "beleg.pdf", -1, true, 2},  // bit 3 clear: no EU country, dates follow
        {0x0F, "beleg.pdf", 5, false, 0},  // bit 4 clear
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + flags + 1);
        bytes[flags] = c.flags;
        if (c.flags & 0x04)
            bytes.insert(bytes.end(), full.begin() + flags + 1, full.begin() + flags + 11);
        if ((c.flags & 0x04) && (c.flags & 0x08))
            bytes.insert(bytes.end(), full.begin() + flags + 11, full.begin() + flags + 15);
        if ((c.flags & 0x04) && (c.flags & 0x10))
            bytes.insert(bytes.end(), full.begin() + flags + 15, full.end());
        CBuchung back;
        back.m_dokument = "stale";
        ReadBack(bytes, back);
        EXPECT_EQ(back.m_dokument, c.dokument) << int(c.flags);
        EXPECT_EQ(back.m_euLand, c.euLand) << int(c.flags);
        EXPECT_EQ(back.m_aenderungsdatum.IsSet(), c.dates) << int(c.flags);
        EXPECT_EQ(back.m_erfassungsdatum.IsSet(), c.dates) << int(c.flags);
        EXPECT_EQ(back.m_markierung, c.mark) << int(c.flags);
    }
}

TEST(Buchung, VatSplit)
{
    // Net = gross / (1 + rate) and VAT on top = amount x rate, both rounded
    // half away from zero to the cent, exactly (a tax office checks cents).
    struct Case { int32_t gross, rate; BOOL onTop; int32_t net, vat; };
    const Case cases[] = {
        {11900, 1900, 0, 10000, 1900},
        {-11900, 1900, 0, -10000, -1900},    // negative: mirrored
        {10700, 700, 0, 10000, 700},
        {100, 700, 0, 93, 7},                // 0,9346 rounds down
        {200, 1900, 0, 168, 32},             // 1,6807 rounds up
        {123456, 1900, 0, 103745, 19711},
        {-123456, 1900, 0, -103745, -19711},
        {12000, 2000, 0, 10000, 2000},       // 20 % (Austria)
        {69, 2000, 0, 58, 11},               // net 0,575: an exact half rounds up
        {-69, 2000, 0, -58, -11},            // ... and away from zero below 0
        {15, 2000, 0, 13, 2},                // 0,125
        {12200, 2200, 0, 10000, 2200},
        {10550, 550, 0, 10000, 550},         // 5,5 %
        {11600, 1600, 0, 10000, 1600},
        {1, 1900, 0, 1, 0},
        {0, 1900, 0, 0, 0},
        {2147483647, 1900, 0, 1804608107, 342875540},  // largest amount: no overflow
        {500, 10000, 0, 0, 500},             // the whole amount is VAT
        {-500, 10000, 0, 0, -500},
        {500, 0, 0, 500, 0},
        {500, -5, 0, 500, 0},                // below 0: no VAT
        {500, 10001, 0, 250, 250},           // above 100 % still splits
        {10000, 1900, 1, 10000, 1900},       // VAT on top of the amount
        {-10000, 1900, 1, -10000, -1900},
        {1000, 700, 1, 1000, 70},
        {1, 1900, 1, 1, 0},
        {150, 1900, 1, 150, 29},             // 0,285 is 0,29
        {-150, 1900, 1, -150, -29},
        {1450, 700, 1, 1450, 102},           // 1,015 is 1,02
        {343650, 1900, 1, 343650, 65294},    // 652,935 is 652,94
        {500, 10000, 1, 0, 500},             // all VAT wins over on top
        {500, 0, 1, 500, 0},
    };
    for (const Case& c : cases) {
        CBuchungInfo info;
        info.m_brutto = c.gross;
        info.m_ustSatz = c.rate;
        info.m_ustAufschlag = c.onTop;
        info.SplitVat();
        EXPECT_EQ(info.m_netto, c.net) << c.gross << " at " << c.rate << (c.onTop ? " on top" : "");
        EXPECT_EQ(info.m_ust, c.vat) << c.gross << " at " << c.rate << (c.onTop ? " on top" : "");
    }
}

TEST(Buchung, NetAndVatAddUpAtEveryRate)
{
    // Without VAT on top net + VAT is the gross, and the net is the nearest
    // cent to gross / (1 + rate), for every amount of a range and the rates
    // in use in the EU.
    for (int32_t rate : {500, 550, 700, 800, 900, 1000, 1300, 1700, 1900, 2000, 2100, 2200, 2500, 2700}) {
        for (int32_t gross = -30000; gross <= 30000; gross += 7) {
            CBuchungInfo info;
            info.m_brutto = gross;
            info.m_ustSatz = rate;
            info.SplitVat();
            ASSERT_EQ(info.m_netto + info.m_ust, gross) << gross << " at " << rate;
            // |net x (1 + rate) - gross| is at most half a cent times (1 + rate).
            const int64_t diff = static_cast<int64_t>(info.m_netto) * (10000 + rate) - static_cast<int64_t>(gross) * 10000;
            ASSERT_LE(2 * (diff < 0 ? -diff : diff), 10000 + rate) << gross << " at " << rate;
        }
    }
}

TEST(Buchung, Rounding)
{
    struct Case { int64_t num, den; int32_t want; };
    const Case cases[] = {
        {5, 10, 1}, {-5, 10, -1}, {4, 10, 0}, {-4, 10, 0}, {15, 10, 2}, {25, 10, 3},
        {5, -10, -1}, {INT64_C(1) << 40, 1, 2147483647}, {-(INT64_C(1) << 40), 1, -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DivideRounded(c.num, c.den), c.want) << c.num << "/" << c.den;

    // Change in hundredths of a percent.
    struct Change { int32_t current, previous, want; };
    const Change changes[] = {
        {110000, 100000, 1000},   // +10,00 %
        {90000, 100000, -1000},   // -10,00 %
        {5000, 0, 10000},         // from 0: +100,00 %
        {0, 0, 0},
        {15000, 20000, -2500},
        {1, 3, -6667},            // -66,666 % rounds away from zero
        {-50, -100, 5000},        // a rise from a negative figure reads positive
        {0, -100, 10000},
    };
    for (const Change& c : changes)
        EXPECT_EQ(ChangePercent(c.current, c.previous), c.want) << c.current << " against " << c.previous;
    EXPECT_EQ(PercentAgainst(110000, 100000), std::optional<int32_t>(1000));
    EXPECT_EQ(PercentAgainst(5000, 0), std::nullopt);   // against nothing: no percentage
}

TEST(Buchung, InfoSeenFromAnAccount)
{
    GetKontenVerzeichnis().RemoveAll();
    AddKonto(1000, 0);  // cash
    AddKonto(1200, 0);  // bank
    AddKonto(8400, 1);
    AddKonto(8125, 1, 1, 0, 9);  // tax-free EU account
    AddKonto(1800, 2, 0, 1, 11);  // private

    struct Case { int32_t fin, other, amount, view; int32_t own, counter, gross, kind; BOOL transfer, noFin; };
    const Case cases[] = {
        {1000, 8400, 11900, 0, 1000, 8400, 11900, 1, 0, 0},
        {1000, 1200, -5000, 1200, 1200, 1000, 5000, 1, 1, 0},  // transfer seen from the bank
        {1000, 1200, -5000, 1000, 1000, 1200, -5000, 2, 1, 0},
        {1000, 0, -1000, 0, 1000, 0, -1000, 2, 0, 0},          // no counter account
        {8400, 8125, 300, 0, 8400, 8125, 300, 1, 1, 1},        // neither a finance account
        {1000, 9999, -2500, 0, 1000, 9999, -2500, 2, 0, 0},     // an account that is gone
        {1000, 1800, 700, 0, 1000, 1800, 700, 2, 0, 0},         // a private withdrawal account
    };
    for (const Case& c : cases) {
        CBuchung b;
        b.m_finanzkonto = c.fin;
        b.m_gegenkonto = c.other;
        b.m_betrag = c.amount;
        b.m_ustSatz = 1900;
        CBuchungInfo info;
        b.GetInfo(c.view, info);
        EXPECT_EQ(info.m_konto, c.own) << c.fin << "/" << c.other;
        EXPECT_EQ(info.m_gegenkonto, c.counter);
        EXPECT_EQ(info.m_brutto, c.gross);
        EXPECT_EQ(info.m_art, c.kind);
        EXPECT_EQ(info.m_umbuchung, c.transfer);
        EXPECT_EQ(info.m_keinFinanzkonto, c.noFin);
        ExpectNumbersOfTheInfo(b);
    }
    CBuchung eu;
    eu.m_finanzkonto = 1000;
    eu.m_gegenkonto = 8125;
    eu.m_betrag = 10000;
    eu.m_ustSatz = 1900;
    eu.m_text = "Miete\r\nID: DE 123 456 789";
    ExpectNumbersOfTheInfo(eu);
    CBuchungInfo info;
    eu.GetInfo(0, info);
    EXPECT_EQ(info.m_symbol, 9);
    EXPECT_TRUE(info.m_ustAufschlag);
    EXPECT_EQ(info.m_ust, 1900);
    EXPECT_EQ(info.m_netto, 10000);
    EXPECT_EQ(info.m_text, "Miete");
    EXPECT_EQ(info.m_ustId, " DE 123 456 789");
    EXPECT_EQ(GetUstIdFromText(eu.m_text), "DE123456789");
    EXPECT_EQ(eu.GetListText(), "Miete  DE 123 456 789");
    GetKontenVerzeichnis().RemoveAll();
}

TEST(Buchung, VatIdInTheText)
{
    struct Case { const char* text; const char* infoText; const char* infoId; const char* id; };
    const Case cases[] = {
        {"id: at u123", "id: at u123", "", "ATU123"},  // the info's search is case-sensitive
        {"A\nID=x1\nID: y 2", "A\nID=x1", " y 2", "Y2"},  // "ID:" first; the last line wins
        {"ID: 1234567890123456789", "", " 1234567890123456789", "123456789012345"},
        {"kein", "kein", "", ""},
    };
    for (const Case& c : cases) {
        CBuchung b;
        b.m_text = c.text;
        CBuchungInfo info;
        b.GetInfo(0, info);
        EXPECT_EQ(info.m_text, c.infoText) << c.text;
        EXPECT_EQ(info.m_ustId, c.infoId) << c.text;
        EXPECT_EQ(GetUstIdFromText(c.text), c.id) << c.text;
    }
}

// A list cell is one line, whatever line ends the text was stored with.
TEST(Buchung, ListTextIsOneLine)
{
    struct Case { const char* text; const char* want; };
    const Case cases[] = {
        {"Miete\r\nMai", "Miete Mai"},        // CR LF of a text typed on Windows: one blank
        {"Miete\nMai", "Miete Mai"},           // LF
        {"Miete\rMai", "Miete Mai"},           // a lone CR
        {"A\r\n\r\nB", "A  B"},              // an empty line between: two blanks
        {"Porto\r\nID=DE1", "Porto DE1"},     // the VAT-id marker goes, the id stays
        {"Inventur ID:AT1", "Inventur AT1"},   // also without a line break
        {"Inventur Mai", "Inventur Mai"},      // nothing to replace
    };
    for (const Case& c : cases) {
        CBuchung b;
        b.m_text = c.text;
        EXPECT_EQ(b.GetListText(), c.want) << c.text;
        EXPECT_EQ(b.GetListText().Find('\r'), -1) << c.text;
    }
}

TEST(Buchung, BookingsLiveInTheStore)
{
    CTempPath path("buchung");
    GetMainStore().SetFileName(path.Path());
    std::map<DWORD, int32_t> want;
    for (int i = 0; i < 500; ++i) {
        CBuchung b;
        b.m_text.Format("Buchung %d", i);
        b.m_betrag = i * 100 - 20000;
        b.m_datum = CDatum(1 + i % 28, 1 + i % 12, 2025);
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
        want[b.GetId()] = b.m_betrag;
    }
    // Every third booking gets a long text (it moves), every fifth is deleted.
    for (auto it = want.begin(); it != want.end();) {
        CBuchung b;
        ASSERT_TRUE(GetMainStore().LoadRecord(b, it->first));
        ASSERT_EQ(b.m_betrag, it->second);
        if (it->first % 5 == 0) {
            b.SetStatus(0);
            ASSERT_TRUE(GetMainStore().SaveRecord(b));
            it = want.erase(it);
            continue;
        }
        if (it->first % 3 == 0) {
            b.m_text = CString(std::string(600, 't'));
            ASSERT_TRUE(GetMainStore().SaveRecord(b));
        }
        ++it;
    }
    std::map<DWORD, int32_t> seen;
    CBuchung b;
    while (b.ReadNext()) {
        EXPECT_TRUE(seen.emplace(b.GetId(), b.m_betrag).second);
        EXPECT_EQ(b.m_text.GetLength() == 600, b.GetId() % 3 == 0);
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(ReadText(path.Log()), "");
    GetMainStore().SetFileName("daten.vdt");
}

TEST(Buchung, ReportListOwnsCopies)
{
    CBuchungArray list;
    CBuchungInfo info;
    info.m_brutto = 5;
    info.m_text = "a";
    EXPECT_TRUE(list.AddCopy(info));
    info.m_brutto = 6;
    EXPECT_TRUE(list.AddCopy(info));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0).m_brutto, 5);
    EXPECT_EQ(list.GetAt(1).m_text, "a");
}
