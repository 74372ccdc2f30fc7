// A transaction stored by an earlier reading of its statement is known
// again when the exact comparison left it without its new one; one that
// surely is another transaction stays new.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/UmsatzAbgleich.h"

namespace {

struct Texte {
    const char* name;
    const char* verwendung;
    const char* buchungstext = "";
    const char* bank = "";
    const char* kontonummer = "";
    const char* endToEnd = "";
};

CBankingItem Umsatz(const Texte& texte, int32_t betrag = -4500, CDatum datum = {4, 12, 2025},
                    const char* waehrung = "EUR")
{
    CBankingItem t;
    t.m_datum = datum;
    t.m_betrag = betrag;
    t.m_waehrung = waehrung;
    t.m_name = texte.name;
    t.m_verwendung = texte.verwendung;
    t.m_buchungstext = texte.buchungstext;
    t.m_bank = texte.bank;
    t.m_kontonummer = texte.kontonummer;
    t.m_endToEndId = texte.endToEnd;
    return t;
}

/// Whether the one stored transaction \p alt makes \p neu known.
bool Bekannt(const CBankingItem& alt, const CBankingItem& neu, bool mt940)
{
    CUmsatzAbgleich abgleich(mt940);
    abgleich.AddOffen(alt);
    std::vector<bool> bekannt(1, false);
    abgleich.Abgleichen(1, [&neu](size_t) -> const CBankingItem& { return neu; }, bekannt);
    EXPECT_EQ(abgleich.HasOffene(), !bekannt[0]);
    return bekannt[0];
}

}  // namespace

TEST(UmsatzAbgleich, WhatAnEarlierReadingStoredIsKnownAgain)
{
    struct Case {
        const char* what;
        bool mt940;
        Texte alt, neu;
    };
    const Case kCases[] = {
        // CSV cells: "" in a quoted cell was kept doubled and the closing
        // quote lost; an unquoted cell lost its last quote; apostrophes
        // were taken off a cell's ends.
        {"doubled quotes", false, {"M\xFCller GmbH", "Honorar \"\"Nov"}, {"M\xFCller GmbH", "Honorar \"Nov\""}},
        {"a name ending in a doubled quote", false, {"Versand \"\"Blitz", "Paket"}, {"Versand \"Blitz\"", "Paket"}},
        {"an unquoted cell's last quote", false, {"Kiosk \"Zur Ecke", "Zeitung"}, {"Kiosk \"Zur Ecke\"", "Zeitung"}},
        {"apostrophes", false, {"s Gaertle", "Essen"}, {"'s Gaertle", "Essen"}},
        // A note of several lines, its line ends as another reading joined them.
        {"line ends", false, {"Hausverwaltung", "Nebenkosten\r\nAbrechnung 2024"},
         {"Hausverwaltung", "Nebenkosten\nAbrechnung\r\n2024"}},
        {"blanks", false, {"Hausverwaltung", "Neben kosten  2024"}, {"Hausverwaltung", "Nebenkosten 2024"}},
        // MT940 details: a line end at a page join, a text cut at a page
        // end or at a line read as a field, a turnover whose details an
        // older reading lost, a field tag run on into the text above it.
        {"a page join's line end", true, {"Stadtwerke", "SVWZ+Strom Dez\r\nember"},
         {"Stadtwerke", "SVWZ+Strom Dezember"}},
        {"a purpose cut before a time", true, {"", "SVWZ+Kiosk 2025-12-04T16", "KARTENZAHLUNG"},
         {"Kiosk am Bahnhof", "SVWZ+Kiosk 2025-12-04T16:26:37 Folgenr. 007", "KARTENZAHLUNG"}},
        {"name, bank and account lost", true, {"", "SVWZ+2025-12-05T09", "KARTENZAHLUNG"},
         {"Tankstelle Nord", "SVWZ+2025-12-05T09:21:00 KFN 1", "KARTENZAHLUNG", "BYLADEM1001", "DE0212030000000020"}},
        {"details lost", true, {"", ""}, {"Kunde Nord OHG", "SVWZ+RE 2025-114", "GUTSCHRIFT"}},
        {"the next turnover run on into the name", true,
         {"Kunde Nord OHG:6\r\n1:2512021202DR11,37NMSCNONREF", "SVWZ+RE 2025-114"},
         {"Kunde Nord OHG", "SVWZ+RE 2025-114"}},
        {"an end-to-end id cut short", true, {"Stadtwerke", "SVWZ+Strom EREF+2025", "", "", "", "2025"},
         {"Stadtwerke", "SVWZ+Strom EREF+2025120100417", "", "", "", "2025120100417"}},
    };
    for (const Case& c : kCases)
        EXPECT_TRUE(Bekannt(Umsatz(c.alt), Umsatz(c.neu), c.mt940)) << c.what;
}

TEST(UmsatzAbgleich, AnotherTransactionStaysNew)
{
    const Texte honorar{"M\xFCller GmbH", "Honorar \"\"Nov"};
    const CBankingItem alt = Umsatz(honorar);
    const CBankingItem kiosk = Umsatz({"", "SVWZ+Kiosk 2025-12-04T16", "KARTENZAHLUNG"});
    struct Case {
        const char* what;
        bool mt940;
        CBankingItem alt, neu;
    };
    const Case kCases[] = {
        {"another amount", false, alt, Umsatz({"M\xFCller GmbH", "Honorar \"Nov\""}, -4501)},
        {"another day", false, alt, Umsatz({"M\xFCller GmbH", "Honorar \"Nov\""}, -4500, {5, 12, 2025})},
        {"another currency", false, alt, Umsatz({"M\xFCller GmbH", "Honorar \"Nov\""}, -4500, {4, 12, 2025}, "USD")},
        {"another party", false, alt, Umsatz({"Meier GmbH", "Honorar \"Nov\""})},
        {"another month in the text", false, alt, Umsatz({"M\xFCller GmbH", "Honorar \"Dez\""})},
        {"letter case", false, Umsatz({"Baecker", "brot"}), Umsatz({"Baecker", "Brot"})},
        // A CSV text is never taken for cut short.
        {"a file's shorter text", false, Umsatz({"Markt", ""}), Umsatz({"Markt", "Einkauf"})},
        {"a file's empty texts", false, Umsatz({"", ""}), Umsatz({"Markt", "Einkauf"})},
        // MT940: a stored text that is not the beginning of the new one, a
        // longer one without a field tag where the new one ends, another
        // end-to-end id.
        {"another time", true, kiosk, Umsatz({"Kiosk", "SVWZ+Kiosk 2025-12-04T18:05:11", "KARTENZAHLUNG"})},
        {"another booking text", true, kiosk, Umsatz({"Kiosk", "SVWZ+Kiosk 2025-12-04T16:26:37", "GUTSCHRIFT"})},
        {"a longer stored text", true, Umsatz({"Kunde Nord OHG GmbH", "RE 1"}), Umsatz({"Kunde Nord OHG", "RE 1"})},
        {"another end-to-end id", true, Umsatz({"Stadtwerke", "SVWZ+Strom", "", "", "", "A-1"}),
         Umsatz({"Stadtwerke", "SVWZ+Strom", "", "", "", "A-2"})},
    };
    for (const Case& c : kCases)
        EXPECT_FALSE(Bekannt(c.alt, c.neu, c.mt940)) << c.what;
}

// Each stored transaction is one new one: two equal turnovers of a day
// stay two, and a text cut short goes to the new one it begins when a
// longer stored one fits the other.
TEST(UmsatzAbgleich, EachStoredTransactionIsOneNewOne)
{
    CUmsatzAbgleich abgleich(true);
    abgleich.AddOffen(Umsatz({"", ""}));                                   // details lost
    abgleich.AddOffen(Umsatz({"Kiosk", "SVWZ+Karte T16"}));                // cut before a time
    abgleich.AddOffen(Umsatz({"Kiosk", "SVWZ+Karte T16"}));
    const std::vector<CBankingItem> neu = {
        Umsatz({"Kiosk", "SVWZ+Karte T16:26:37"}), Umsatz({"Kiosk", "SVWZ+Karte T18:05:11"}),
        Umsatz({"Kiosk", "SVWZ+Karte T16:45:02"}), Umsatz({"Kiosk", "SVWZ+Karte T19:00:00"}),
        Umsatz({"Kiosk", "SVWZ+Karte T16:26:37"}, -4500, {5, 12, 2025})};
    std::vector<bool> bekannt(neu.size(), false);
    abgleich.Abgleichen(neu.size(), [&neu](size_t i) -> const CBankingItem& { return neu[i]; }, bekannt);
    // The two cut at "T16" are the two of 16 o'clock; the one that lost its
    // details is one of the others of that day.
    EXPECT_EQ(bekannt, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_FALSE(abgleich.HasOffene());
}
