/*
 * Runs the booking search and the journal filter over one fixed set of seven bookings and compares
 * which of them match. The fixture builds the bookings in memory, then stores them, and a helper
 * turns a set of criteria into the names of the matching bookings. Two tests use that helper with
 * one criterion at a time; the others cover how typed text is interpreted and how a search is
 * described in words.
 */
#include "cashbook/BuchungSuche.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "CashbookFixture.h"
#include "cashbook/JournalFilter.h"

class SucheTest : public CashbookTest {
protected:
    // The private account is stored and the account directory reloaded before any booking is
    // built, so lookups during matching find 1890.
    void SetUp() override
    {
        CashbookTest::SetUp();
        CKonto privat;
        privat.m_nummer = 1890;
        privat.m_art = 1;
        privat.m_privat = 1;
        privat.m_bezeichnung = "Einlage";
        GetMainStore().InsertRecord(privat, true);
        GetKontenVerzeichnis().Reload();
        // Sale and goods carry the same 45,78 with opposite signs, so an amount search that
        // respected the sign would find only one of them. The CR LF in the sale's text serves the
        // line break cases.
        Add("sale", {10, 3, 2024}, 1000, 8400, 4578, 123, "Verkauf\r\nKunde Meier", 0, 1900);
        Add("goods", {11, 3, 2024}, 1200, 4400, -4578, 5, "Ware", 3, 1900).m_dokument = "beleg.pdf";
        Add("none", {12, 4, 2024}, 1000, 0, -1000, 0, "ohne Konto", 1);
        Add("transfer", {15, 3, 2024}, 1200, 1000, -500, 0, "Bank an Kasse");
        Add("eu", {16, 3, 2024}, 1200, 8400, 2400, 0, "Shop", 0, 2000).m_euLand = 16;
        Add("undated", {}, 1200, 4400, -100, 0, "ohne Datum");
        Add("private", {20, 3, 2024}, 1000, 1890, 700, 0, "Einlage");
        // Iterates by reference because inserting gives the record its id, and the journal filter
        // test reads that id from m_bookings.
        for (auto& b : m_bookings)
            ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }

    // Only remembers the booking; SetUp stores it later. The returned reference lets the caller
    // set further fields, but the next Add may reallocate the vector, so it must be used at once.
    CBuchung& Add(const char* name, const CDatum& datum, int32_t fin, int32_t other, int32_t betrag, int32_t beleg,
                  const char* text, int32_t mark = 0, int32_t satz = 0)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = fin;
        b.m_gegenkonto = other;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_text = text;
        b.m_markierung = mark;
        b.m_ustSatz = satz;
        m_bookings.push_back(b);
        m_names.push_back(name);
        return m_bookings.back();
    }

    // A template, since the search and the filter are used alike only through Matches. Names come
    // out in the order they were added, so expected strings must keep that order.
    template <typename Criteria>
    std::string Matching(const Criteria& c)
    {
        std::string out;
        for (size_t i = 0; i < m_bookings.size(); ++i)
            if (c.Matches(m_bookings[i]))
                out += (out.empty() ? "" : " ") + m_names[i];
        return out;
    }

    // Parallel to m_names: the same index means the same booking.
    std::vector<CBuchung> m_bookings;
    std::vector<std::string> m_names;
};

TEST_F(SucheTest, SearchTextBecomesAmountOrReceipt)
{
    struct Case { const char* typed; int32_t betrag, beleg; const char* shown; };
    // A comma makes the text an amount in cents: "45,7" becomes 4570, the sign is dropped, and the
    // search text is rewritten as "45,70 EUR". Plain digits become a receipt number and stay as
    // typed; "12 3" stops at the blank and gives 12.
    const Case cases[] = {
        {"45,78", 4578, 0, "45,78 EUR"},
        {"45,7", 4570, 0, "45,70 EUR"},
        {"-45,78", 4578, 0, "45,78 EUR"},
        {"0,50", 0, 0, "0,50"},        // leading number 0: a text search
        {"1.234,56", 123456, 0, "1234,56 EUR"},  // grouped units
        {"45,78 EUR", 4578, 0, "45,78 EUR"},     // as shown after an amount search
        {"123", 0, 123, "123"},
        {"#123", 0, 123, "#123"},
        {"12 3", 0, 12, "12 3"},
        {"1234567", 0, 0, "1234567"},  // seven characters: text only
        {"Miete", 0, 0, "Miete"},
    };
    for (const Case& c : cases) {
        CBuchungSuche s;
        s.SetSuchtext(c.typed);
        EXPECT_EQ(s.m_betrag, c.betrag) << c.typed;
        EXPECT_EQ(s.m_belegnummer, c.beleg) << c.typed;
        EXPECT_EQ(s.m_suchtext, c.shown) << c.typed;
    }
}

TEST_F(SucheTest, SearchMatches)
{
    struct Case { const char* what; std::function<void(CBuchungSuche&)> set; const char* want; };
    // Line breaks are removed from the booking's text but not from the typed text, so
    // "VERKAUFKUNDE" finds the sale while "Verkauf\nKunde" finds nothing. An account matches on
    // either side of a booking, and a second account requires both. Mark 0 means any colour here,
    // and an undated booking falls outside every active period.
    const Case cases[] = {
        {"nothing", [](CBuchungSuche&) {}, "sale goods none transfer eu undated private"},
        {"amount", [](CBuchungSuche& s) { s.SetSuchtext("45,78"); }, "sale goods"},
        {"text across a line break", [](CBuchungSuche& s) { s.SetSuchtext("VERKAUFKUNDE"); }, "sale"},
        {"text with a line break", [](CBuchungSuche& s) { s.SetSuchtext("Verkauf\nKunde"); }, ""},
        {"receipt or text", [](CBuchungSuche& s) { s.SetSuchtext("123"); }, "sale"},
        {"receipt 5 or text 5", [](CBuchungSuche& s) { s.SetSuchtext("5"); }, "goods"},
        {"account 0", [](CBuchungSuche& s) { s.m_kontoAktiv = 1; s.m_konto = 0; }, "none"},
        {"cash", [](CBuchungSuche& s) { s.m_kontoAktiv = 1; s.m_konto = 1000; }, "sale none transfer private"},
        {"cash and bank", [](CBuchungSuche& s) { s.m_kontoAktiv = 1; s.m_konto = 1000; s.m_zweitesKonto = 1200; },
         "transfer"},
        {"expenses", [](CBuchungSuche& s) { s.m_art = 2; }, "goods none transfer undated"},
        {"income", [](CBuchungSuche& s) { s.m_art = 1; }, "sale eu private"},
        {"any colour", [](CBuchungSuche& s) { s.m_markierung = 0; }, "goods none"},
        {"green", [](CBuchungSuche& s) { s.m_markierung = 3; }, "goods"},
        {"March", [](CBuchungSuche& s) { s.m_zeitraumAktiv = 1; s.m_zeitraum.InitDMY(1, 3, 2024, 31, 3, 2024); },
         "sale goods transfer eu private"},
    };
    for (const Case& c : cases) {
        CBuchungSuche s;
        // Must run before set, or it would clear the criterion under test. It also fills in the
        // current month, which filters nothing until m_zeitraumAktiv is set.
        s.Reset();
        c.set(s);
        EXPECT_EQ(Matching(s), c.want) << c.what;
    }
}

TEST_F(SucheTest, SearchDescribed)
{
    CBuchungSuche s;
    s.SetSuchtext("Miete");
    s.m_kontoAktiv = 1;
    s.m_konto = 1000;
    s.m_markierung = 3;
    // Active criteria are joined by commas. The umlaut is a single byte, and the hex escape ends
    // at the n because that is no hex digit.
    EXPECT_EQ(s.Describe(), "Suchen nach: Miete, 1000 Kasse, Gr\xfcn");
    s.m_suchtext.Empty();
    s.m_konto = 0;
    s.m_markierung = 0;
    EXPECT_EQ(s.Describe(), "0000 Ohne Kontoangabe, Markierte Buchungen");
    s.m_konto = 7777;
    s.m_markierung = -1;
    s.m_zeitraumAktiv = 1;
    s.m_zeitraum.InitDMY(1, 3, 2024, 31, 3, 2024);
    // An account missing from the directory shows its number alone, and a period covering a whole
    // month shows as the month's name.
    EXPECT_EQ(s.Describe(), "7777, M\xe4rz 2024");

    // Reset: the current month, criteria cleared.
    s.Reset();
    EXPECT_EQ(s.m_zeitraum.GetFrom().GetDay(), 1);
    EXPECT_EQ(s.m_kontoAktiv, 0);
    EXPECT_EQ(s.m_markierung, -1);
    // Both calls must return the same object, so criteria persist between callers.
    EXPECT_EQ(&GetBuchungSuche(), &GetBuchungSuche());
}

TEST_F(SucheTest, JournalFilterMatches)
{
    const DWORD goodsId = m_bookings[1].GetId();
    struct Case { const char* what; std::function<void(CJournalFilter&)> set; const char* want; };
    // Marks differ from the search: 0 means unmarked and 5 any colour. Country -1 selects bookings
    // without a country, so it is not the neutral value. Excluding account 1000 also drops the
    // transfer, which has it as counter account. The undated booking is neither inside nor outside
    // March, and an empty period filters nothing even with m_ausserhalb set.
    const Case cases[] = {
        {"reset", [](CJournalFilter&) {}, "sale goods none transfer eu undated private"},
        {"without country", [](CJournalFilter& f) { f.m_euLand = -1; }, "sale goods none transfer undated private"},
        {"Austria", [](CJournalFilter& f) { f.m_euLand = 16; }, "eu"},
        {"19 %", [](CJournalFilter& f) { f.m_ustSatz = 1900; }, "sale goods"},
        {"accounts", [](CJournalFilter& f) { f.m_konten.Add(4400); }, "goods undated"},
        {"not the cash", [](CJournalFilter& f) { f.m_ohneKonten.Add(1000); }, "goods eu undated"},
        {"March", [](CJournalFilter& f) { f.m_zeitraum.InitDMY(1, 3, 2024, 31, 3, 2024); },
         "sale goods transfer eu private"},
        {"outside March",
         [](CJournalFilter& f) { f.m_zeitraum.InitDMY(1, 3, 2024, 31, 3, 2024); f.m_ausserhalb = 1; }, "none"},
        {"empty period", [](CJournalFilter& f) { f.m_ausserhalb = 1; }, "sale goods none transfer eu undated private"},
        {"bookings", [goodsId](CJournalFilter& f) { f.m_buchungen.Add(goodsId); }, "goods"},
        {"income", [](CJournalFilter& f) { f.m_art = 1; }, "sale eu private"},
        {"no transfers", [](CJournalFilter& f) { f.m_umbuchung = 0; }, "sale goods none eu undated private"},
        {"transfers", [](CJournalFilter& f) { f.m_umbuchung = 1; }, "transfer"},
        {"not private", [](CJournalFilter& f) { f.m_privat = 0; }, "sale goods none transfer eu undated"},
        {"unmarked", [](CJournalFilter& f) { f.m_markierung = 0; }, "sale transfer eu undated private"},
        {"any colour", [](CJournalFilter& f) { f.m_markierung = 5; }, "goods none"},
        {"red", [](CJournalFilter& f) { f.m_markierung = 1; }, "none"},
        {"with document", [](CJournalFilter& f) { f.m_mitDokument = 1; }, "goods"},
        {"without document", [](CJournalFilter& f) { f.m_ohneDokument = 1; },
         "sale none transfer eu undated private"},
        {"amount", [](CJournalFilter& f) { f.m_betrag = -4578; }, "sale goods"},
    };
    for (const Case& c : cases) {
        CJournalFilter f;
        // Set beforehand so that the check after Reset proves the title was cleared.
        f.m_titel = "x";
        f.Reset();
        EXPECT_TRUE(f.m_titel.IsEmpty());
        c.set(f);
        EXPECT_EQ(Matching(f), c.want) << c.what;
    }
}
