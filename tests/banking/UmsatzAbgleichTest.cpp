// Which new transactions are stored already: each stored one is one new
// one, compared exactly; one an earlier version stored is also the new one
// whose line an earlier reading gives equal to it, and only where that
// tells which new one it is. A FinTS fetch's stored transaction that no
// fetched turnover equals is the one alike in another shape, where that
// tells which one it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <string>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingRun.h"
#include "banking/UmsatzAbgleich.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinStream.h"
#include "tests/banking/AchtUmsaetze.h"

namespace {

CBankingItem Umsatz(const char* name, const char* verwendung, int32_t lesart = CBankingItem::kLesart,
                    int32_t betrag = -250)
{
    CBankingItem t;
    t.m_datum = CDatum(4, 12, 2025);
    t.m_betrag = betrag;
    t.m_waehrung = "EUR";
    t.m_name = name;
    t.m_verwendung = verwendung;
    t.m_lesart = lesart;
    return t;
}

/// Which of \p neue the stored \p gespeicherte are, \p gelesen giving for a
/// new one's index what an earlier reading made of its line.
std::vector<bool> Bekannt(const std::vector<CBankingItem>& gespeicherte, const std::deque<CBankingItem>& neue,
                          const std::vector<std::pair<size_t, CBankingItem>>& gelesen = {})
{
    CImportAbgleich abgleich(neue);
    for (const CBankingItem& t : gespeicherte)
        abgleich.Gespeichert(t);
    for (const auto& [i, t] : gelesen)
        abgleich.AddGelesen(i, t, 0);
    abgleich.AbgleichenGelesen();
    return abgleich.GetBekannt();
}

}  // namespace

// Two equal lines of a day are two, and one stored takes one of them. A
// stored line that lost its texts, or holds the beginning of a new one's,
// is none of them: only an earlier reading of the new line may give it.
TEST(UmsatzAbgleich, EachStoredTransactionIsOneNewOne)
{
    const std::deque<CBankingItem> neue = {Umsatz("Kiosk", "Karte T16:26:37"), Umsatz("Kiosk", "Karte T16:26:37"),
                                           Umsatz("Kiosk", "Karte T16:41:02")};
    EXPECT_EQ(Bekannt({Umsatz("Kiosk", "Karte T16:26:37")}, neue), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Bekannt({Umsatz("Kiosk", "Karte T16:26:37"), Umsatz("Kiosk", "Karte T16:26:37")}, neue),
              (std::vector<bool>{true, true, false}));
    for (const int32_t lesart : {0, CBankingItem::kLesart}) {
        EXPECT_EQ(Bekannt({Umsatz("", "", lesart)}, neue), (std::vector<bool>{false, false, false}));
        EXPECT_EQ(Bekannt({Umsatz("", "Karte T16", lesart)}, neue), (std::vector<bool>{false, false, false}));
        EXPECT_EQ(Bekannt({Umsatz("Kiosk", "Karte T16:26:37 ", lesart)}, neue), (std::vector<bool>{false, false, false}));
    }
}

// What an earlier reading made of a new line is compared with what an
// earlier version stored, and with nothing this version stored. Where it
// gives the stored line for two new ones that this version reads apart,
// which of them it is cannot be told: both are new. Alike, or as many
// stored as read so, they are taken in order.
TEST(UmsatzAbgleich, AnEarlierReadingTakesOnlyWhatItTells)
{
    const CBankingItem alt = Umsatz("", "Karte T16", 0);
    const CBankingItem heute = Umsatz("", "Karte T16");
    const std::deque<CBankingItem> zwei = {Umsatz("Kiosk", "Karte T16:41:02"), Umsatz("Kiosk", "Karte T16:26:37")};
    struct Case {
        const char* what;
        std::vector<CBankingItem> gespeichert;
        std::deque<CBankingItem> neue;
        std::vector<std::pair<size_t, CBankingItem>> gelesen;
        std::vector<bool> bekannt;
    };
    const Case kCases[] = {
        {"read so", {alt}, zwei, {{1, alt}}, {false, true}},
        {"read otherwise", {alt}, zwei, {{1, Umsatz("", "Karte T1", 0)}}, {false, false}},
        {"stored by this version", {heute}, zwei, {{1, alt}}, {false, false}},
        {"two new ones read so", {alt}, zwei, {{0, alt}, {1, alt}}, {false, false}},
        {"two stored, two read so", {alt, alt}, zwei, {{0, alt}, {1, alt}}, {true, true}},
        {"two new ones alike", {alt}, {zwei[1], zwei[1]}, {{0, alt}, {1, alt}}, {true, false}},
        {"another day", {Umsatz("", "Karte T16", 0, -251)}, zwei, {{1, alt}}, {false, false}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Bekannt(c.gespeichert, c.neue, c.gelesen), c.bekannt) << c.what;
}

// The exact comparison of a file import: every field; a currency by its code.
TEST(UmsatzAbgleich, AFilesLineIsStoredWhenEveryFieldIsEqual)
{
    const CBankingItem t = Umsatz("Markt", "Einkauf");
    struct Case {
        const char* what;
        void (*change)(CBankingItem&);
        bool gleich;
    };
    const Case kCases[] = {
        {"equal", [](CBankingItem&) {}, true},
        {"the currency as a word", [](CBankingItem& n) { n.m_waehrung = "Euro"; }, true},
        {"another currency", [](CBankingItem& n) { n.m_waehrung = "USD"; }, false},
        {"another day", [](CBankingItem& n) { n.m_datum = CDatum(5, 12, 2025); }, false},
        {"another amount", [](CBankingItem& n) { n.m_betrag = -251; }, false},
        {"a blank more", [](CBankingItem& n) { n.m_verwendung = "Ein kauf"; }, false},
        {"letter case", [](CBankingItem& n) { n.m_name = "markt"; }, false},
        {"another booking text", [](CBankingItem& n) { n.m_buchungstext = "Karte"; }, false},
        {"another bank", [](CBankingItem& n) { n.m_bank = "BYLADEM1001"; }, false},
        {"another account", [](CBankingItem& n) { n.m_kontonummer = "DE02"; }, false},
        {"a letter in the next text", [](CBankingItem& n) { n.m_name = "Mark", n.m_verwendung = "tEinkauf"; }, false},
    };
    // An earlier version's stored line, and a new line that an earlier
    // reading gives as n: compared the same way.
    CBankingItem alt = t;
    alt.m_lesart = 0;
    const CBankingItem zeile = Umsatz("Markt", "Einkauf 2");
    for (const Case& c : kCases) {
        CBankingItem n = t;
        c.change(n);
        EXPECT_EQ(CImportAbgleich::IsGleich(n, t), c.gleich) << c.what;
        EXPECT_EQ(Bekannt({t}, {n})[0], c.gleich) << c.what;
        EXPECT_EQ(Bekannt({alt}, {zeile}, {{0, n}})[0], c.gleich) << c.what;
    }
}

// Only an earlier version's stored line of a day and amount that a new line
// has waits for an earlier reading of the lines; one that a new line equals,
// or that this version stored, does not either.
TEST(UmsatzAbgleich, AnEarlierVersionsLineWaitsOnlyForLinesOfItsDayAndAmount)
{
    const std::deque<CBankingItem> neue = {Umsatz("Kiosk", "Karte T16:26:37")};
    CBankingItem andererTag = Umsatz("Kiosk", "Karte T16", 0);
    andererTag.m_datum = CDatum(5, 12, 2025);
    struct Case {
        const char* what;
        CBankingItem gespeichert;
        bool wartet;
    };
    const Case kCases[] = {
        {"its day and amount", Umsatz("Kiosk", "Karte T16", 0), true},
        {"another amount", Umsatz("Kiosk", "Karte T16", 0, -251), false},
        {"another day", andererTag, false},
        {"equal to the new line", Umsatz("Kiosk", "Karte T16:26:37", 0), false},
        {"stored by this version", Umsatz("Kiosk", "Karte T16"), false},
    };
    for (const Case& c : kCases) {
        CImportAbgleich abgleich(neue);
        abgleich.Gespeichert(c.gespeichert);
        EXPECT_EQ(abgleich.HasFruehere(), c.wartet) << c.what;
        EXPECT_EQ(abgleich.GetOffene().size(), c.wartet ? 1u : 0u) << c.what;
    }
}

// ---- a FinTS fetch's second pass -------------------------------------------------------------

namespace {

/// Which of the fetched \p umsaetze the stored \p gespeicherte are, by the
/// whole check of a fetch: the exact pass, then the second.
std::vector<bool> FinBekannt(const std::vector<CBankingItem>& gespeicherte, const std::vector<FinUmsatz>& umsaetze)
{
    std::vector<const FinUmsatz*> geholt;
    std::vector<CBankingItem> neue(umsaetze.size());
    for (size_t i = 0; i < umsaetze.size(); ++i) {
        geholt.push_back(&umsaetze[i]);
        FinUmsatzToBankingItem(umsaetze[i], neue[i]);
    }
    CFinAbgleich abgleich(geholt, neue);
    for (const CBankingItem& t : gespeicherte)
        abgleich.Gespeichert(t);
    abgleich.AbgleichenAehnlich();
    return abgleich.GetBekannt();
}

/// The turnovers of an MT940 statement as a fetch reads them.
std::vector<FinUmsatz> LiesMt940(const std::string& text)
{
    FinStream stream(text);
    std::vector<FinUmsatz> records, umsaetze;
    CString refusal;
    EXPECT_TRUE(GetDefaultFinStatementParsers()->ParseMt940(stream, FinAuszugKonto(), records, refusal, nullptr))
        << refusal.GetString();
    for (FinUmsatz& u : records)
        if (u.kind == 2)
            umsaetze.push_back(std::move(u));
    return umsaetze;
}

/// Each piece's first subfield \p p characters long (at most 27), the rest
/// of it in 27; with \p strom the pieces run on in one text, a blank
/// between them, so that a break may fall inside a key.
AchtZerlegung Bei(size_t p, bool strom)
{
    return [=](const std::vector<std::string>& stuecke) {
        std::vector<std::string> teile = stuecke;
        if (strom && !teile.empty()) {
            std::string eins = teile[0];
            for (size_t i = 1; i < teile.size(); ++i)
                eins += " " + teile[i];
            teile = {eins};
        }
        std::vector<std::string> felder;
        for (const std::string& s : teile) {
            const size_t erst = std::min({p, size_t(27), s.size()});
            felder.push_back(s.substr(0, erst));
            for (size_t at = erst; at < s.size(); at += 27)
                felder.push_back(s.substr(at, 27));
        }
        return felder;
    };
}

/// A name broken into its two subfields after \p p characters, as far as
/// both hold at most 27.
std::vector<std::string> NameBei(size_t p, const std::string& name)
{
    const size_t unten = name.size() > 27 ? name.size() - 27 : 1;
    const size_t erst = std::clamp(p, unten, std::min<size_t>(27, name.size()));
    if (erst >= name.size())
        return {name};
    return {name.substr(0, erst), name.substr(erst)};
}

}  // namespace

// The eight turnovers stored as the bank broke their subfields first, then
// fetched again broken anywhere else: at blanks, or first after every
// number of characters, each piece in its own subfields or all running on
// (a key broken too), the name broken anywhere between its two subfields.
// Each is known once, and nothing is left to be stored again.
TEST(UmsatzAbgleich, AFinTsTurnoverBrokenAnywhereElseIsKnown)
{
    const std::vector<AchtUmsatz>& acht = GetAchtUmsaetze();
    std::vector<CBankingItem> gespeichert;
    for (const FinUmsatz& u : LiesMt940(AchtMt940(acht)))
        FinUmsatzToBankingItem(u, gespeichert.emplace_back());
    ASSERT_EQ(gespeichert.size(), acht.size());
    const std::vector<bool> alle(acht.size(), true);
    EXPECT_EQ(FinBekannt(gespeichert, LiesMt940(AchtMt940(acht, AchtAnLeerzeichen, AchtAnLeerzeichen))), alle)
        << "broken at blanks";
    for (const bool strom : {false, true})
        for (size_t p = 1; p <= 27; ++p) {
            const auto name = [p](const std::vector<std::string>& n) { return NameBei(p, n[0]); };
            const std::vector<FinUmsatz> geholt = LiesMt940(AchtMt940(acht, Bei(p, strom), name));
            ASSERT_EQ(geholt.size(), acht.size());
            EXPECT_EQ(FinBekannt(gespeichert, geholt), alle) << "first break after " << p << (strom ? ", running on" : "");
        }
}

namespace {

FinUmsatz Geholt(const char* purpose, const char* name = "Markt", const char* id = "")
{
    FinUmsatz u;
    u.kind = 2;
    u.date = "04.12.2025";
    u.amount = -250;
    u.currency = "EUR";
    u.payerAccount = "DE44500105175407324931";
    u.payerName = name;
    u.purpose = purpose;
    u.endToEndId = id;
    return u;
}

CBankingItem Gespeichert(const char* purpose, const char* name = "Markt")
{
    CBankingItem t;
    FinUmsatzToBankingItem(Geholt(purpose, name), t);
    return t;
}

}  // namespace

// The second pass takes a fetched turnover only where it tells which one a
// stored transaction is: the stored ones alike take as many of those alike
// as they are; more that differ as the exact pass reads them are all new;
// a stored one its equal took takes no other.
TEST(UmsatzAbgleich, TheSecondPassTakesOnlyWhatItCanTell)
{
    const CBankingItem alt = Gespeichert("EREF+NOTPROVIDED\nSVWZ+Einkauf Nr 1");
    const auto mitKonto = [](FinUmsatz u, const char* konto) {
        u.payerAccount = konto;
        return u;
    };
    struct Case {
        const char* what;
        std::vector<CBankingItem> gespeichert;
        std::vector<FinUmsatz> geholt;
        std::vector<bool> bekannt;
    };
    const Case kCases[] = {
        {"one of another shape", {alt}, {Geholt("SVWZ+Einkauf Nr 1\nEREF+NOTPROVIDED")}, {true}},
        {"two that differ as the exact pass reads them", {alt},
         {Geholt("SVWZ+Einkauf Nr 1"), Geholt("SVWZ+EINKAUF NR 1")}, {false, false}},
        {"two stored alike, two fetched", {alt, Gespeichert("SVWZ+Einkauf\nNr 1")},
         {Geholt("SVWZ+Einkauf Nr 1"), Geholt("SVWZ+EINKAUF NR 1")}, {true, true}},
        {"two stored alike, one fetched", {alt, Gespeichert("SVWZ+Einkauf\nNr 1")}, {Geholt("SVWZ+EINKAUF NR 1")},
         {false}},
        {"two fetched alike", {alt}, {Geholt("SVWZ+Einkauf Nr 1"), Geholt("SVWZ+Einkauf Nr 1")}, {true, false}},
        {"the stored one's equal first, its like is a second payment", {alt},
         {Geholt("SVWZ+EINKAUF NR 1"), Geholt("EREF+NOTPROVIDED\nSVWZ+Einkauf Nr 1")}, {false, true}},
        {"another text", {alt}, {Geholt("SVWZ+Einkauf Nr 10")}, {false}},
        {"another name", {alt}, {Geholt("SVWZ+Einkauf Nr 1", "Markt 2")}, {false}},
        {"a real id on one side only", {alt}, {Geholt("SVWZ+Einkauf Nr 1\nEREF+E-1", "Markt", "E-1")}, {false}},
        {"the same real id, the texts otherwise",
         {Gespeichert("EREF+E-1\nSVWZ+Einkauf Nr 1")}, {Geholt("SVWZ+Kauf\nEREF+e-1", "Markt", "e-1")}, {true}},
        {"another real id, the texts alike",
         {Gespeichert("EREF+E-1\nSVWZ+Einkauf Nr 1")}, {Geholt("SVWZ+Einkauf Nr 1\nEREF+E-2", "Markt", "E-2")}, {false}},
        {"no texts as \"SVWZ+\" alone", {Gespeichert("", "")}, {Geholt("SVWZ+", "")}, {true}},
        {"its fields in another order", {Gespeichert("EREF+NOTPROVIDED\nMREF+M-7\nCRED+DE98ZZZ0999\nSVWZ+Beitrag")},
         {Geholt("SVWZ+Beitrag\nCRED+DE98ZZZ0999\nMREF+M-7\nEREF+NOTPROVIDED")}, {true}},
        {"the values of two fields exchanged", {Gespeichert("SVWZ+Einkauf Nr 1\nABWA+Markt Nord")},
         {Geholt("SVWZ+Markt Nord\nABWA+Einkauf Nr 1")}, {false}},
        {"a key in the text, the text after it another", {Gespeichert("SVWZ+Kauf BIC+ABC Nr 1")},
         {Geholt("SVWZ+Kauf BIC+ABC Nr 2")}, {false}},
        {"its account with blanks and in small letters", {alt},
         {mitKonto(Geholt("SVWZ+Einkauf Nr 1"), "de44 5001 0517 5407 3249 31")}, {true}},
        {"another account", {alt}, {mitKonto(Geholt("SVWZ+Einkauf Nr 1"), "DE02120300000000202051")}, {false}},
        // MT940 has no umlauts: a bank spells them out there.
        {"its umlauts spelt out", {Gespeichert("SVWZ+Danke f\xFCr den Einkauf", "B\xE4" "ckerei M\xFCller")},
         {Geholt("SVWZ+Danke fuer den Einkauf", "Baeckerei Mueller")}, {true}},
        {"\xDF spelt out, in capitals", {Gespeichert("SVWZ+Hauptstra\xDF" "e 1", "\xD6lhandel")},
         {Geholt("SVWZ+HAUPTSTRASSE 1", "OELHANDEL")}, {true}},
        {"an accent as its base letter", {Gespeichert("SVWZ+Caf\xE9 Cr\xE8me", "Fran\xE7ois")},
         {Geholt("SVWZ+Cafe Creme", "Francois")}, {true}},
        {"an umlaut left out", {Gespeichert("SVWZ+Einkauf", "M\xFCller")}, {Geholt("SVWZ+Einkauf", "Mller")}, {false}},
        {"an umlaut as its base letter", {Gespeichert("SVWZ+Einkauf", "M\xFCller")}, {Geholt("SVWZ+Einkauf", "Muller")},
         {false}},
        {"a euro sign against none", {Gespeichert("SVWZ+Beitrag 10 \x80")}, {Geholt("SVWZ+Beitrag 10")}, {false}},
        // MT940 has no euro sign: a bank writes "EUR" there.
        {"a euro sign as EUR", {Gespeichert("SVWZ+Miete 750 \x80", "Hausverwaltung")},
         {Geholt("SVWZ+MIETE 750 EUR", "Hausverwaltung")}, {true}},
        {"EUR as a euro sign", {Gespeichert("SVWZ+Miete 750,00EUR")}, {Geholt("SVWZ+Miete 750,00\x80")}, {true}},
        {"a euro sign against another currency", {Gespeichert("SVWZ+Miete 750 \x80")}, {Geholt("SVWZ+Miete 750 USD")},
         {false}},
        // camt gives a creditor's reference structured, MT940 its text alone.
        {"a creditor's reference behind the text, on one side only",
         {Gespeichert("SVWZ+Rechnung 4711\nRF18 5390 0754 7034\nEREF+NOTPROVIDED")},
         {Geholt("EREF+NOTPROVIDED\nSVWZ+Rechnung 4711")}, {true}},
        {"a creditor's reference before its text, on the other side only", {Gespeichert("SVWZ+Rechnung 4711")},
         {Geholt("SVWZ+RF71 4711\nRechnung 4711")}, {true}},
        {"the same reference, printed otherwise", {Gespeichert("SVWZ+Rechnung\nRF18539007547034")},
         {Geholt("SVWZ+RECHNUNG\nrf18 5390 0754 7034")}, {true}},
        {"another reference", {Gespeichert("SVWZ+Rechnung 4711\nRF18 5390 0754 7034")},
         {Geholt("SVWZ+Rechnung 4711\nRF71 4711")}, {false}},
        {"a reference on one side only, the text otherwise", {Gespeichert("SVWZ+Rechnung 4711\nRF71 4711")},
         {Geholt("SVWZ+Rechnung 4712")}, {false}},
        {"a reference in the fetched one's line, on one side only", {Gespeichert("SVWZ+Rechnung 4711")},
         {Geholt("SVWZ+Rechnung 4711 RF71 4711")}, {true}},
        // MT940 gives the reference at the head of its purpose's text, as
        // the payer wrote it; camt structured, beside the text.
        {"a reference at the head of the text, structured on the other side",
         {Gespeichert("SVWZ+RF18 5390 0754 7034 Rechnung 2025-0042 vielen Dank")},
         {Geholt("SVWZ+RF18 5390 0754 7034\nRechnung 2025-0042 vielen Dank")}, {true}},
        {"a reference at the head without blanks, structured on the other side",
         {Gespeichert("SVWZ+RF18539007547034 Rechnung 2025-0042")},
         {Geholt("SVWZ+RF18 5390 0754 7034\nRechnung 2025-0042")}, {true}},
        {"a reference at the head broken by the bank's lines, in capitals",
         {Gespeichert("SVWZ+RF18 5390 07\n54 7034 Rechnung 2025-0042")},
         {Geholt("SVWZ+RECHNUNG 2025-0042\nRF18 5390 0754 7034")}, {true}},
        {"a reference behind the purpose's key that a line end broke, after another field",
         {Gespeichert("EREF+NOTPROVIDED\nSV\nWZ+RF18 5390 0754 7034 Rechnung 4711")},
         {Geholt("SVWZ+RF18 5390 0754 7034\nRechnung 4711\nEREF+NOTPROVIDED")}, {true}},
        {"a reference inside the text", {Gespeichert("SVWZ+Rechnung RF71 4711 vom 3.12.")},
         {Geholt("SVWZ+RF71 4711\nRechnung vom 3.12.")}, {true}},
        {"a reference at the head, another structured", {Gespeichert("SVWZ+RF18 5390 0754 7034 Rechnung 4711")},
         {Geholt("SVWZ+RF71 4711\nRechnung 4711")}, {false}},
        {"a reference at the head, another at the head", {Gespeichert("SVWZ+RF18 5390 0754 7034 Rechnung 4711")},
         {Geholt("SVWZ+RF714711 Rechnung 4711")}, {false}},
        {"two with other references at the head, one stored with one",
         {Gespeichert("SVWZ+RF71 4711\nRechnung 4711")},
         {Geholt("SVWZ+RF18 5390 0754 7034 Rechnung 4711"), Geholt("SVWZ+RF71 4711 Rechnung 4711")},
         {false, true}},
        {"RF and digits at the head whose check digits do not hold: a text",
         {Gespeichert("SVWZ+RF99 4711 Rechnung 4711")}, {Geholt("SVWZ+Rechnung 4711")}, {false}},
        {"RF and digits that run on into a word: a text", {Gespeichert("SVWZ+RF714711Rechnung")},
         {Geholt("SVWZ+Rechnung")}, {false}},
        {"a reference in another field is that field's", {Gespeichert("SVWZ+Rechnung 4711\nKREF+RF71 4711")},
         {Geholt("SVWZ+Rechnung 4711")}, {false}},
        {"a reference without a text beside it: the text", {Gespeichert("", "Markt")},
         {Geholt("SVWZ+RF18 5390 0754 7034", "Markt")}, {false}},
        {"wrong check digits: a text", {Gespeichert("SVWZ+Rechnung 4711")}, {Geholt("SVWZ+Rechnung 4711\nRF99 4711")},
         {false}},
        {"two with other references, one stored without", {Gespeichert("SVWZ+Rechnung 4711")},
         {Geholt("SVWZ+Rechnung 4711\nRF18 5390 0754 7034"), Geholt("SVWZ+Rechnung 4711\nRF71 4711")},
         {false, false}},
        {"two stored with other references, two fetched without",
         {Gespeichert("SVWZ+Rechnung 4711\nRF18 5390 0754 7034"), Gespeichert("SVWZ+Rechnung 4711\nRF71 4711")},
         {Geholt("SVWZ+Rechnung 4711"), Geholt("SVWZ+Rechnung 4711")}, {true, true}},
        // MT940 gives the reference behind the text too, where a subfield
        // boundary may break it anywhere.
        {"a reference behind the text that a subfield broke in its digits, structured on the other side",
         {Gespeichert("SVWZ+Miete Dezember\nRF18 5390 0754 7034\nEREF+NOTPROVIDED")},
         {Geholt("EREF+NOTPROVIDED\nSVWZ+Miete Dezember RF18539\n007547034")}, {true}},
        {"a reference structured, then behind the text broken by a subfield in its digits",
         {Gespeichert("EREF+NOTPROVIDED\nSVWZ+Miete Dezember RF18539\n007547034")},
         {Geholt("SVWZ+Miete Dezember\nRF18 5390 0754 7034\nEREF+NOTPROVIDED")}, {true}},
        {"a reference behind the text that a subfield broke between R and F, structured on the other side",
         {Gespeichert("SVWZ+Geschenk Weihnachten\nRF18 5390 0754 7034\nEREF+NOTPROVIDED")},
         {Geholt("EREF+NOTPROVIDED\nSVWZ+Geschenk Weihnachten R\nF18539007547034")}, {true}},
        {"a reference structured, then behind the text broken by a subfield between R and F",
         {Gespeichert("EREF+NOTPROVIDED\nSVWZ+Geschenk Weihnachten R\nF18539007547034")},
         {Geholt("SVWZ+Geschenk Weihnachten\nRF18 5390 0754 7034\nEREF+NOTPROVIDED")}, {true}},
        {"broken between R and F, its check digits do not hold: a text", {Gespeichert("SVWZ+Miete Dezember")},
         {Geholt("SVWZ+Miete Dezember R\nF99539007547034")}, {false}},
        {"two broken between R and F, of other references, one stored structured",
         {Gespeichert("SVWZ+Miete Dezember\nRF18 5390 0754 7034")},
         {Geholt("SVWZ+Miete Dezember R\nF714711"), Geholt("SVWZ+Miete Dezember R\nF18539007547034")},
         {false, true}},
        {"a word R at a line's end, one of F and digits on the next: a text", {Gespeichert("SVWZ+Lager R\nF12 Nord")},
         {Geholt("SVWZ+LAGER R F12 NORD")}, {true}},
        {"a word R at a line's end, one of F on the next: a text", {Gespeichert("SVWZ+Kurs R\nFranzoesisch 2")},
         {Geholt("SVWZ+KURS R FRANZOESISCH 2")}, {true}},
        // "RF714711INTERNET" holds too: a reference whole at a line's end
        // ends there.
        {"a reference whole at a line's end, its text on the next line", {Gespeichert("SVWZ+RF71 4711\nInternet Juni")},
         {Geholt("SVWZ+Internet Juni\nRF71 4711")}, {true}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FinBekannt(c.gespeichert, c.geholt), c.bekannt) << c.what;
}

// A creditor's reference behind the purpose's text that the bank's lines
// broke after any of its characters, even between "R" and "F", printed in
// groups or not, is one reference where its check digits hold: broken by
// MT940's subfields or between camt's lines of text, the turnover is known
// again against camt's reference given structured, and back. With check
// digits that do not hold, broken so, it is a text: the turnover stays
// apart from the same purpose without a reference and from the reference.
TEST(UmsatzAbgleich, ACreditorsReferenceBrokenByTheBanksLinesAnywhereIsOne)
{
    // The credit of the eight as MT940 gives it, and as camt gives it with
    // the purpose's text \p text.
    const AchtUmsatz& gutschrift = GetAchtUmsaetze()[2];
    const std::vector<FinUmsatz> mt940 = LiesMt940(AchtMt940({gutschrift}));
    ASSERT_EQ(mt940.size(), 1u);
    const auto camt = [&](const std::string& text) {
        FinUmsatz u = mt940[0];
        u.purpose = CString("SVWZ+" + text + "\nEREF+NOTPROVIDED");
        return u;
    };
    const auto bekannt = [](const FinUmsatz& gespeichert, const FinUmsatz& geholt) -> bool {
        CBankingItem t;
        FinUmsatzToBankingItem(gespeichert, t);
        return FinBekannt({t}, {geholt})[0];
    };
    const std::string text = gutschrift.verwendung;
    const FinUmsatz ohne = camt(text);
    for (const std::string referenz : {"RF18 5390 0754 7034", "RF47 A1B2 C3", "RF76 MIET E032 025"}) {
        const FinUmsatz strukturiert = camt(text + "\n" + referenz);
        std::string elektronisch = referenz;
        elektronisch.erase(std::remove(elektronisch.begin(), elektronisch.end(), ' '), elektronisch.end());
        for (const std::string& form : {elektronisch, referenz}) {
            std::string falsch = form;   // its check digits one more: they do not hold
            ++falsch[3];
            for (size_t k = 1; k < form.size(); ++k) {
                SCOPED_TRACE(form.substr(0, k) + "|" + form.substr(k));
                const auto gebrochen = [&](const std::string& r) {
                    AchtUmsatz u = gutschrift;
                    u.verwendung += " " + r;
                    const std::vector<FinUmsatz> geholt = LiesMt940(AchtMt940({u}, AchtInReferenz(k)));
                    EXPECT_EQ(geholt.size(), 1u);
                    EXPECT_NE(geholt.at(0).purpose.Find((r.substr(0, k) + "\n" + r.substr(k)).c_str()), -1);
                    return std::vector<FinUmsatz>{geholt.at(0), camt(text + " " + r.substr(0, k) + "\n" + r.substr(k))};
                };
                for (const FinUmsatz& u : gebrochen(form)) {
                    EXPECT_TRUE(bekannt(strukturiert, u)) << u.purpose.GetString();
                    EXPECT_TRUE(bekannt(u, strukturiert)) << u.purpose.GetString();
                }
                for (const FinUmsatz& u : gebrochen(falsch)) {
                    EXPECT_FALSE(bekannt(ohne, u)) << u.purpose.GetString();
                    EXPECT_FALSE(bekannt(u, ohne)) << u.purpose.GetString();
                    EXPECT_FALSE(bekannt(strukturiert, u)) << u.purpose.GetString();
                }
            }
        }
    }
}

// An earlier reading of a fetched turnover is taken by an earlier version's
// stored transaction that waits for a turnover of its day, amount and
// account only where that one is equal to it: by the end-to-end id where
// both have one, else by purpose and name (as delivered where it is marked
// so), and only one of a reading mark below the versions the reading is
// of. Each reading of thousands of one day, amount and account is
// compared with the stored ones it may be, not with all that wait: a
// reading that is none of them with none.
TEST(UmsatzAbgleich, AnEarlierReadingOfAFetchedTurnoverIsComparedOnlyWithTheLinesItMayBe)
{
    const auto gespeichert = [](const char* purpose, const char* id = "", int32_t lesart = 0, bool roh = false) {
        CBankingItem t = Gespeichert(purpose);
        t.m_verwendung = purpose;   // as delivered
        t.m_endToEndId = id;
        t.m_lesart = lesart;
        t.SetFlag(CBankingItem::FLAG_ROHVERGLEICH, roh);
        return t;
    };
    // Which of \p geholt the stored \p alte take once \p gelesen (each a
    // reading of the fetched one of its index, counted round) are read as
    // the versions before \p bis read them; \p verglichen gets how many
    // times a reading was compared with a stored one.
    const auto bekannt = [](const std::vector<CBankingItem>& alte, const std::vector<FinUmsatz>& geholt,
                            const std::vector<FinUmsatz>& gelesen, int32_t bis, size_t* verglichen = nullptr) {
        std::vector<const FinUmsatz*> zeiger;
        std::vector<CBankingItem> neue(geholt.size());
        for (size_t i = 0; i < geholt.size(); ++i) {
            zeiger.push_back(&geholt[i]);
            FinUmsatzToBankingItem(geholt[i], neue[i]);
        }
        CFinAbgleich abgleich(zeiger, neue);
        abgleich.SetFruehereBis(CBankingItem::kLesart);
        for (const CBankingItem& t : alte)
            abgleich.Gespeichert(t);
        for (size_t k = 0; k < gelesen.size(); ++k) {
            if (!abgleich.Wartet(gelesen[k], bis))
                continue;
            CBankingItem t;
            FinUmsatzToBankingItem(gelesen[k], t);
            abgleich.AddGelesen(k % geholt.size(), gelesen[k], t, 0, bis);
        }
        abgleich.AbgleichenGelesen();
        if (verglichen)
            *verglichen = abgleich.GetVerglichen();
        return abgleich.GetBekannt();
    };
    struct Case {
        const char* what;
        CBankingItem alt;
        FinUmsatz gelesen;
        int32_t bis;
        bool bekannt;
    };
    const int32_t latin1 = CBankingItem::kLesartCamtLatin1, json = CBankingItem::kLesartZweckJson;
    const Case kCases[] = {
        {"read as stored", gespeichert("SVWZ+Kauf alt"), Geholt("SVWZ+Kauf alt"), latin1, true},
        {"read otherwise", gespeichert("SVWZ+Kauf alt"), Geholt("SVWZ+Kauf anders"), latin1, false},
        {"another name", gespeichert("SVWZ+Kauf alt"), Geholt("SVWZ+Kauf alt", "Markt 2"), latin1, false},
        {"its id, other texts", gespeichert("SVWZ+Kauf alt", "E-1"), Geholt("SVWZ+Kauf anders", "Markt", "E-1"),
         latin1, true},
        {"another id, its texts", gespeichert("SVWZ+Kauf alt", "E-1"), Geholt("SVWZ+Kauf alt", "Markt", "E-2"),
         latin1, false},
        {"an id read, none stored, its texts", gespeichert("SVWZ+Kauf alt"), Geholt("SVWZ+Kauf alt", "Markt", "E-2"),
         latin1, true},
        {"an id stored, none read, its texts", gespeichert("SVWZ+Kauf alt", "E-1"), Geholt("SVWZ+Kauf alt"), latin1,
         true},
        {"\"NOTPROVIDED\" stored, none read", gespeichert("SVWZ+Kauf alt", "NOTPROVIDED"), Geholt("SVWZ+Kauf alt"),
         latin1, true},
        {"marked to be compared as delivered, read so", gespeichert("SVWZ+Kauf  alt ", "", 0, true),
         Geholt("SVWZ+Kauf  alt "), latin1, true},
        {"compared as stored, read so as delivered", gespeichert("SVWZ+Kauf  alt "), Geholt("SVWZ+Kauf  alt "), latin1,
         false},
        {"stored by the version before, read as the versions before it", gespeichert("SVWZ+Kauf alt", "", json),
         Geholt("SVWZ+Kauf alt"), json, false},
        {"stored by the version before, read as it", gespeichert("SVWZ+Kauf alt", "", json), Geholt("SVWZ+Kauf alt"),
         CBankingItem::kLesart, true},
    };
    for (const Case& c : kCases) {
        // Beside stored ones of other texts and ids of that day, amount and account.
        const std::vector<CBankingItem> alte = {gespeichert("SVWZ+Kauf 1", "E-7"), c.alt, gespeichert("SVWZ+Kauf 2")};
        const std::vector<FinUmsatz> geholt = {Geholt("SVWZ+Kauf neu")};
        EXPECT_EQ(bekannt(alte, geholt, {c.gelesen}, c.bis)[0], c.bekannt) << c.what;
    }

    // Thousands of one day, amount and account.
    constexpr size_t kAnzahl = 2000;
    std::vector<CBankingItem> alte;
    std::vector<FinUmsatz> geholt, gelesen;
    std::vector<std::string> texte;
    for (size_t k = 0; k < kAnzahl; ++k)
        texte.push_back("SVWZ+Vertrag " + std::to_string(k));
    for (size_t k = 0; k < kAnzahl; ++k) {
        alte.push_back(gespeichert(texte[k].c_str()));
        geholt.push_back(Geholt((texte[k] + " neu").c_str()));
    }
    // Each fetched one read as no stored one, then every other one read as
    // its stored one, the rest as none again.
    for (size_t k = 0; k < kAnzahl; ++k)
        gelesen.push_back(Geholt((texte[k] + " anders").c_str()));
    for (size_t k = 0; k < kAnzahl; ++k)
        gelesen.push_back(Geholt(k % 2 == 0 ? texte[k].c_str() : "SVWZ+Vertrag"));
    size_t verglichen = 0;
    const std::vector<bool> gefunden = bekannt(alte, geholt, gelesen, latin1, &verglichen);
    for (size_t k = 0; k < kAnzahl; ++k)
        EXPECT_EQ(gefunden[k], k % 2 == 0) << k;
    EXPECT_LE(verglichen, kAnzahl);
}

// The second pass compares only stored transactions the bank booked from
// the first day the fetch asked for on: it sent those before not again.
// One dated by its value date by the day its statement said it was booked,
// whichever its value date; none whose booking day is not known, but where
// the fetch asked for no day; one stored before that day was noted (the
// mark of its value date alone) by its date, as then. The pass ends without
// a finding once the run is cancelled.
TEST(UmsatzAbgleich, TheSecondPassComparesOnlyTheDaysAskedForUntilCancelled)
{
    const std::vector<FinUmsatz> umsaetze = {Geholt("SVWZ+EINKAUF NR 1")};
    enum Valuta { Nein, Gebucht, Unbekannt, Ungenannt };
    struct Case {
        const char* what;
        CDatum ab;
        bool abgebrochen;
        bool bekannt;
        Valuta valuta = Nein;   // the stored one dated by its value date
        CDatum gebucht = CDatum();   // Gebucht: the day it was booked
    };
    const Case kCases[] = {
        {"asked from its day", CDatum(4, 12, 2025), false, true},
        {"asked from before it", CDatum(1, 11, 2025), false, true},
        {"asked from the day after", CDatum(5, 12, 2025), false, false},
        {"asked for no day", CDatum(), false, true},
        {"cancelled", CDatum(4, 12, 2025), true, false},
        {"dated by its value date, booked that day, asked from it", CDatum(4, 12, 2025), false, true, Gebucht,
         CDatum(4, 12, 2025)},
        {"dated by its value date, booked the day before, asked from its value date", CDatum(4, 12, 2025), false,
         false, Gebucht, CDatum(3, 12, 2025)},
        {"dated by its value date, booked the day before, asked from that day", CDatum(3, 12, 2025), false, true,
         Gebucht, CDatum(3, 12, 2025)},
        {"dated by its value date, booked later, asked from the day after its value date", CDatum(5, 12, 2025), false,
         true, Gebucht, CDatum(8, 12, 2025)},
        {"dated by its value date, booked later, asked from the day after that", CDatum(9, 12, 2025), false, false,
         Gebucht, CDatum(8, 12, 2025)},
        {"dated by its value date, booked later, asked for no day", CDatum(), false, true, Gebucht,
         CDatum(8, 12, 2025)},
        {"dated by its value date, booked on a day not known, asked from long before", CDatum(1, 1, 2025), false,
         false, Unbekannt},
        {"dated by its value date, booked on a day not known, asked for no day", CDatum(), false, true, Unbekannt},
        {"stored before the booking day was noted, asked from its day", CDatum(4, 12, 2025), false, true, Ungenannt},
        {"stored before the booking day was noted, asked from the day after", CDatum(5, 12, 2025), false, false,
         Ungenannt},
        {"stored before the booking day was noted, cancelled", CDatum(4, 12, 2025), true, false, Ungenannt},
    };
    for (const Case& c : kCases) {
        CBankingItem gespeichert = Gespeichert("SVWZ+Einkauf Nr 1");   // of 4 December
        if (c.valuta == Gebucht || c.valuta == Unbekannt)
            gespeichert.SetBuchungstag(c.gebucht);
        gespeichert.SetFlag(CBankingItem::FLAG_VALUTA, c.valuta != Nein);
        std::vector<const FinUmsatz*> geholt = {&umsaetze[0]};
        std::vector<CBankingItem> neue(1);
        FinUmsatzToBankingItem(umsaetze[0], neue[0]);
        std::atomic<bool> stop{c.abgebrochen};
        CFinAbgleich abgleich(geholt, neue);
        abgleich.SetUmsatzAb(c.ab);
        abgleich.SetStopFlag(&stop);
        abgleich.Gespeichert(gespeichert);
        abgleich.AbgleichenAehnlich();
        EXPECT_EQ(abgleich.GetBekannt()[0], c.bekannt) << c.what;
    }
}
