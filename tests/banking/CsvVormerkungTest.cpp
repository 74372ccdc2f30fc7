// Lines the bank has not booked yet: a state column told by its heading, and
// the words of its cells that say pending; every other word is booked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banking/CsvImportDef.h"
#include "banking/CsvVormerkung.h"
#include "foundation/TokenList.h"

TEST(CsvVormerkung, StateCellsSayPendingOnlyInWordsOfAPendingLine)
{
    const std::pair<const char*, bool> zellen[] = {
        {"Vorgemerkt", true},       {"vorgemerkt", true},       {" Umsatz  vorgemerkt ", true},
        {"Umsatz vorgemerkt", true}, {"Pending", true},          {"PENDING", true},
        {"Ausstehend", true},       {"Gebucht", false},         {"Umsatz gebucht", false},
        {"Completed", false},       {"COMPLETED", false},       {"Abgeschlossen", false},
        {"", false},                {"nicht vorgemerkt", false}, {"vorgemerkt am 03.03.", false},
        {"Offen", false},   // a state word of other meanings: never alone
    };
    for (const auto& [zelle, vorgemerkt] : zellen)
        EXPECT_EQ(IsVorgemerktZelle(zelle), vorgemerkt) << zelle;
    for (const char* datum : {"offen", "Offen", " OFFEN "})
        EXPECT_TRUE(IsOffenesDatum(datum)) << datum;
    for (const char* datum : {"", "03.03.2025", "offen bis 03.03."})
        EXPECT_FALSE(IsOffenesDatum(datum)) << datum;
}

TEST(CsvVormerkung, AStateColumnIsToldByItsHeadingAndNeverOneTheAccountReads)
{
    struct Fall {
        const char* kopf;
        std::vector<int> gelesen;   // columns the account reads (as the purpose)
        std::vector<int> status;
    };
    const Fall faelle[] = {
        {"Buchungsdatum;Wertstellung;Status;Verwendungszweck;Betrag (\x80)", {}, {2}},
        {"Buchungstag;Verwendungszweck;Betrag;Waehrung;Info", {}, {4}},
        {"Booking Date;State;Reference;Amount", {}, {1}},
        {"Datum;Buchungsstatus;Betrag", {}, {1}},
        {"Datum;Status;Betrag", {1}, {}},                    // read as the purpose: no state
        {"Datum;Infos zum Umsatz;Statusmeldung;Betrag", {}, {}},   // no state's heading
        {"Datum;Verwendungszweck;Betrag", {}, {}},
    };
    for (const Fall& f : faelle) {
        CTokenList kopf;
        kopf.Split(f.kopf, ";");
        CsvFormat format;
        for (const int spalte : f.gelesen)
            format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = spalte;
        EXPECT_EQ(FindCsvStatusSpalten(kopf, format), f.status) << f.kopf;
    }
}
