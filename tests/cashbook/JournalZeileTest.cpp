#include "CashbookFixture.h"

#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalFilter.h"
#include "cashbook/JournalZeile.h"
#include "foundation/Zeitraum.h"
#include "store/KontenVerzeichnis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using JZ = CJournalZeile;

class JournalZeileTest : public CashbookTest {
protected:
    /// The cells of every kind of a booking of 14 March 2024 on account
    /// \p fin, joined by "|".
    static CString Cells(int32_t fin, int32_t other, int32_t betrag, int32_t satz, int32_t beleg, const char* text,
                         const char* dokument = "")
    {
        CBuchung b;
        b.m_datum = CDatum(14, 3, 2024);
        b.m_finanzkonto = fin;
        b.m_gegenkonto = other;
        b.m_betrag = betrag;
        b.m_ustSatz = satz;
        b.m_belegnummer = beleg;
        b.m_text = text;
        b.SetDokument(dokument);
        CString out;
        for (int k = 0; k < JZ::kSpaltenArten; ++k)
            out += (k ? "|" : "") + JZ::FormatZelle(k, b);
        return out;
    }
};

// One row per kind of booking; the columns are Datum, Beleg, Konto,
// Gegenkto., Betrag, MwSt., Netto, Steuer, Buchungstext, Dokument.
TEST_F(JournalZeileTest, CellsOfOneBooking)
{
    struct Case { int32_t fin, other, betrag, satz, beleg; const char* text; const char* dok; const char* want; };
    const Case kCases[] = {
        // income with 19 %: the receipt with a blank, net and VAT of the gross
        {1000, 8400, 11900, 1900, 7, "Verkauf", "", "14.03.2024|7 |1000|8400|119,00|19%|100,00|19,00|Verkauf|"},
        // expense with 7,50 %: red amounts, the rate keeps its decimals
        {1000, 4400, -1075, 750, 0, "Buch", "b.pdf",
         "14.03.2024||1000|4400|<red>-10,75|7,50%|<red>-10,00|<red>-0,75|Buch|b.pdf"},
        // amount 0: green text, no net and no VAT
        {1000, 8400, 0, 1900, 0, "Null", "", "14.03.2024||1000|8400|0,00|19%|||<green>Null|"},
        // no counter account, no rate: those cells stay empty; net is the gross
        {1200, 0, 2500, 0, 0, "Zinsen", "", "14.03.2024||1200||25,00||25,00||Zinsen|"},
        // thousands are grouped; the text loses its line break
        {1200, 8400, 119000, 1900, 12, "Rechnung\n12", "",
         "14.03.2024|12 |1200|8400|1.190,00|19%|1.000,00|190,00|Rechnung 12|"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Cells(c.fin, c.other, c.betrag, c.satz, c.beleg, c.text, c.dok), c.want) << c.text;
}

// The documents mode shows its own five columns; the others follow VAT and
// the net switch, which counts only with VAT.
TEST_F(JournalZeileTest, ColumnsOfTheModes)
{
    struct Case { int modus; bool ust, netto; std::vector<int> want; };
    const Case kCases[] = {
        {JZ::kJournal, true, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {JZ::kSuche, true, false, {0, 1, 2, 3, 4, 5, 8}},
        {JZ::kFilter, false, true, {0, 1, 2, 3, 4, 8}},
        {JZ::kWaehlen, false, false, {0, 1, 2, 3, 4, 8}},
        {JZ::kDokumente, true, true, {0, 2, 3, 4, 9}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(JZ::GetSpalten(c.modus, c.ust, c.netto), c.want) << c.modus;
    EXPECT_EQ(JZ::GetBreite(JZ::kDatum), 13u);
    EXPECT_EQ(JZ::GetBreite(JZ::kBetrag), 14u);
    EXPECT_EQ(JZ::GetBreite(JZ::kSpaltenArten), 0u);
}

// Which bookings each mode lists.
TEST_F(JournalZeileTest, WhatEachModeLists)
{
    CZeitraum mai;
    mai.InitDMY(1, 5, 2024, 31, 5, 2024);
    CBuchungSuche suche;
    suche.SetSuchtext("119,00");
    CJournalFilter filter;
    filter.m_konten.Add(4400);

    CBuchung inMai;
    inMai.m_datum = CDatum(2, 5, 2024);
    inMai.m_finanzkonto = 1000;
    inMai.m_gegenkonto = 8400;
    inMai.m_betrag = 11900;
    CBuchung mitDokument = inMai;
    mitDokument.m_gegenkonto = 4400;
    mitDokument.m_betrag = -500;
    mitDokument.SetDokument("x.pdf");
    CBuchung imJuni = mitDokument;
    imJuni.m_datum = CDatum(1, 6, 2024);

    struct Case { const CBuchung* b; bool journal, suche, filter, dokumente; const char* name; };
    const Case kCases[] = {
        {&inMai, true, true, false, false, "May, 119,00, no document"},
        {&mitDokument, true, false, true, true, "May, account 4400, document"},
        {&imJuni, false, false, true, false, "June: out of the period"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(JZ::Zeigt(JZ::kJournal, *c.b, mai, suche, filter), c.journal) << c.name;
        EXPECT_EQ(JZ::Zeigt(JZ::kSuche, *c.b, mai, suche, filter), c.suche) << c.name;
        EXPECT_EQ(JZ::Zeigt(JZ::kFilter, *c.b, mai, suche, filter), c.filter) << c.name;
        EXPECT_EQ(JZ::Zeigt(JZ::kWaehlen, *c.b, mai, suche, filter), c.filter) << c.name;
        EXPECT_EQ(JZ::Zeigt(JZ::kDokumente, *c.b, mai, suche, filter), c.dokumente) << c.name;
    }
}

// The rows' texts stay as they were kept while more are kept after them:
// short ones fill a block end to end, one longer than a block gets its own,
// an empty one costs nothing.
TEST_F(JournalZeileTest, KeptTextsStayAsTheyWere)
{
    JZ::Texte texte;
    std::vector<std::string> originale;
    std::vector<std::string_view> behalten;
    for (int i = 0; i < 20000; ++i) {
        std::string text = "Rechnung " + std::to_string(i) + (i % 7 == 0 ? std::string("\r\nID:ATU1234") : "");
        if (i == 5000)
            text.assign(100000, 'x');
        if (i % 1000 == 1)
            text.clear();
        originale.push_back(text);
        behalten.push_back(texte.Behalte(originale.back()));
    }
    for (size_t i = 0; i < originale.size(); ++i) {
        EXPECT_EQ(behalten[i], originale[i]) << i;
        if (originale[i].empty())
            EXPECT_EQ(behalten[i].data(), nullptr) << i;
        else
            EXPECT_NE(behalten[i].data(), originale[i].data()) << i;
    }
    // A booking's texts become the row's through it; the cells read the same.
    CBuchung b;
    b.m_datum = CDatum(14, 3, 2024);
    b.m_finanzkonto = 1000;
    b.m_betrag = 500;
    b.m_text = "Miete\nM\xe4rz";
    b.SetDokument("m.pdf");
    CBuchungInfo info;
    b.GetInfo(0, info);
    JZ::Werte w = JZ::Werte::Aus(b, info);
    w.text = texte.Behalte(w.text);
    w.dokument = texte.Behalte(w.dokument);
    b.m_text = "anders";
    b.SetDokument("");
    EXPECT_EQ(JZ::FormatZelle(JZ::kText, w), "Miete M\xe4rz");
    EXPECT_EQ(JZ::FormatZelle(JZ::kDokument, w), "m.pdf");
}

// What a row keeps gives the same cells as the booking's values: its texts,
// either or both empty, stay as they were while more rows keep theirs, and
// both empty cost no room.
TEST_F(JournalZeileTest, KeptRowGivesTheCellsOfItsValues)
{
    struct Case { const char* text; const char* dokument; };
    const Case kCases[] = {
        {"Miete\nM\xe4rz", "m.pdf"}, {"Porto\r\nID:DE1", ""}, {"", "beleg.pdf"}, {"", ""},
    };
    JZ::Texte texte;
    std::vector<JZ::Zeile> zeilen;
    std::vector<CString> erwartet;
    for (int i = 0; i < 3000; ++i) {
        const Case& c = kCases[i % 4];
        CBuchung b;
        b.m_datum = CDatum(1 + i % 28, 1 + i % 12, 2024);
        b.m_belegnummer = i;
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = i % 2 ? 8400 : 0;
        b.m_betrag = (i % 3 - 1) * 1190;
        b.m_ustSatz = i % 5 ? 1900 : 0;
        b.m_text = c.text;
        b.SetDokument(c.dokument);
        CBuchungInfo info;
        b.GetBetraege(info);
        const JZ::Werte w = JZ::Werte::Aus(b, info);
        zeilen.push_back(JZ::Zeile::Aus(w, texte));
        CString cells;
        for (int kind = 0; kind < JZ::kSpaltenArten; ++kind)
            cells += JZ::FormatZelle(kind, b) + "|";
        erwartet.push_back(cells);
        EXPECT_EQ(zeilen.back().texte == nullptr, !*c.text && !*c.dokument) << i;
    }
    for (size_t i = 0; i < zeilen.size(); ++i) {
        const JZ::Zeile& z = zeilen[i];
        CString cells;
        for (int kind = 0; kind < JZ::kSpaltenArten; ++kind)
            cells += JZ::FormatZelle(kind, z.GetWerte()) + "|";
        EXPECT_EQ(cells, erwartet[i]) << i;
        EXPECT_EQ(z.Text(), kCases[i % 4].text) << i;
        EXPECT_EQ(z.Dokument(), kCases[i % 4].dokument) << i;
        for (int kind : {JZ::kBetrag, JZ::kNetto, JZ::kSteuer, JZ::kText})
            EXPECT_EQ(z.Betrag(kind), z.GetWerte().Betrag(kind)) << i;
    }
}

// The print makes one cell for all rows of a key: two bookings whose cells
// of a kind have equal keys show the same cell, and equal values have equal
// keys. The text and the document have none, nor has a date whose key
// could not hold it.
TEST_F(JournalZeileTest, CellKeysTellTheCellsApart)
{
    struct Case { CDatum datum; int32_t beleg, konto, gegenkonto, betrag, satz; };
    const Case kCases[] = {
        {CDatum(14, 3, 2024), 7, 1000, 8400, 11900, 1900},
        {CDatum(14, 3, 2023), 7, 1000, 8400, -11900, 1900},   // another year, a negative amount
        {CDatum(31, 2, 2024), 0, 1200, 0, 0, 0},              // shows 29.02.2024
        {CDatum(29, 2, 2024), 12345, 1200, -1, 119000, 750},  // so does this; no counter account either
        {CDatum(), 1, 1000, 4400, 5, 700},                    // no date
        {CDatum(1, 12, 1999), -3, 99999, 8400, -119000, 1600},
    };
    std::vector<JZ::Werte> werte;
    for (const Case& c : kCases) {
        CBuchung b;
        b.m_datum = c.datum;
        b.m_belegnummer = c.beleg;
        b.m_finanzkonto = c.konto;
        b.m_gegenkonto = c.gegenkonto;
        b.m_betrag = c.betrag;
        b.m_ustSatz = c.satz;
        b.m_text = "Text";
        CBuchungInfo info;
        b.GetBetraege(info);
        JZ::Werte w = JZ::Werte::Aus(b, info);
        w.text = w.dokument = {};   // they stay in the booking
        werte.push_back(w);
    }
    for (int kind = 0; kind < JZ::kSpaltenArten; ++kind) {
        const bool keyed = kind != JZ::kText && kind != JZ::kDokument;
        for (const JZ::Werte& a : werte) {
            ASSERT_EQ(JZ::CellKey(kind, a).has_value(), keyed) << kind;
            for (const JZ::Werte& b : werte) {
                if (keyed && JZ::CellKey(kind, a) == JZ::CellKey(kind, b)) {
                    EXPECT_EQ(JZ::FormatZelle(kind, a), JZ::FormatZelle(kind, b)) << kind;
                }
            }
        }
    }
    // One key for both dates of 29 February; keys of equal values are equal.
    EXPECT_EQ(JZ::CellKey(JZ::kDatum, werte[2]), JZ::CellKey(JZ::kDatum, werte[3]));
    EXPECT_NE(JZ::CellKey(JZ::kDatum, werte[0]), JZ::CellKey(JZ::kDatum, werte[1]));
    for (int kind : {JZ::kKonto, JZ::kGegenkonto, JZ::kMwSt, JZ::kBeleg})
        EXPECT_EQ(JZ::CellKey(kind, werte[0]), JZ::CellKey(kind, werte[1])) << kind;
    JZ::Werte fern = werte.front();
    fern.datum = CDatum(1, 70000, 2024);   // a month of a damaged record
    EXPECT_FALSE(JZ::CellKey(JZ::kDatum, fern).has_value());
}

}  // namespace
