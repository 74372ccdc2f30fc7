// Which new transactions are stored already: each stored one is one new
// one, compared exactly; one an earlier version stored is also the new one
// whose line an earlier reading gives equal to it, and only where that
// tells which new one it is.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/UmsatzAbgleich.h"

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
