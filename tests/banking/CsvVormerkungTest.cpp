// Lines the bank has not booked yet: a state column told by its heading, and
// the words of its cells that say pending; every other word is booked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banking/CsvImportDef.h"
#include "banking/CsvVormerkung.h"
#include "foundation/TokenList.h"

// Bank lines are sorted into bookings, pending, declined and balance lines by what their cells
// say. The tests first take the single decisions: the words of a state cell, an open date, the
// heading of a state column and the word that names a balance. The last test joins them: it lays
// out the columns in a CsvFormat, splits whole lines at the semicolons and asks GetCsvZeilenArt,
// which takes the state columns as a list of indices like the one FindCsvStatusSpalten returns.
TEST(CsvVormerkung, StateCellsSayPendingOnlyInWordsOfAPendingLine)
{
    // The cell has to match as a whole once letter case and extra blanks are set aside: "nicht
    // vorgemerkt" and "vorgemerkt am 03.03." contain the word and are still not pending.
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
    // The same word that says nothing in a state cell does mean pending where a date is expected.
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
        // Indices into the split heading, counted from 0; an empty list means that no state column
        // is found.
        std::vector<int> status;
    };
    // "Info" is a state heading, "Infos zum Umsatz" is not, so a heading that merely begins with a
    // known word does not count.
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
        // Each pass writes the same slot, so only the last index would remain; the rows name one
        // at most.
        for (const int spalte : f.gelesen)
            format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = spalte;
        EXPECT_EQ(FindCsvStatusSpalten(kopf, format), f.status) << f.kopf;
    }
}

TEST(CsvVormerkung, StateCellsSayDeclinedOnlyInWordsOfALineNeverBooked)
{
    // Words for a reversal such as "Storno" are not declined. The literals are split after \xFC
    // because a hex escape takes in every hex digit that follows, and the "c" of the next part is
    // one.
    const std::pair<const char*, bool> zellen[] = {
        {"DECLINED", true},   {"Reverted", true},        {"failed", true},       {"Abgelehnt", true},
        {" Fehlgeschlagen ", true}, {"zur\xFC" "ckgewiesen", true}, {"COMPLETED", false}, {"Gebucht", false},
        {"Storno", false},    {"Storniert", false},      {"R\xFC" "ckbuchung", false}, {"PENDING", false},
        {"declined card", false}, {"", false},
    };
    for (const auto& [zelle, abgelehnt] : zellen)
        EXPECT_EQ(IsAbgelehntZelle(zelle), abgelehnt) << zelle;
}

TEST(CsvVormerkung, ABalanceIsNamedByACellOfItsWordAlone)
{
    // A date may follow the word, directly or after "am" or "per"; other words make the cell
    // ordinary text. "Kontostand am Markt" therefore fails for want of a date, and a date without
    // the word fails too.
    const std::pair<const char*, bool> zellen[] = {
        {"Anfangssaldo", true},          {"Endsaldo", true},          {"ENDSALDO", true},
        {"Saldo", true},                 {"Kontostand", true},        {"Alter Kontostand", true},
        {"Neuer Kontostand:", true},     {"Kontostand am 17.12.2026", true}, {"Saldo per 31.12.2026", true},
        {"Endsaldo 17.12.2026", true},   {"Closing balance", true},   {"Opening Balance", true},
        {"Saldo GmbH", false},           {"Saldo Rechnung 17", false}, {"Kontostand Service", false},
        {"Saldo der Abschlussposten", false}, {"Balance transfer", false}, {"", false},
        {"Kontostand am Markt", false},  {"17.12.2026", false},
    };
    for (const auto& [zelle, saldo] : zellen)
        EXPECT_EQ(IsSaldoWort(zelle), saldo) << zelle;
}

// A line is held back or left out by what its cells say of it, never by
// the words of a text the account reads from it.
TEST(CsvVormerkung, ALineIsABalanceOnlyWhereItHoldsNothingButTheBalance)
{
    CsvFormat format;
    format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    format.m_spalten[CsvFormat::SLOT_NAME] = 1;
    format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 2;
    format.m_spalten[CsvFormat::SLOT_WAEHRUNG] = 4;
    format.m_spalten[CsvFormat::SLOT_BETRAG] = 5;
    format.m_spalten[CsvFormat::SLOT_KENNZEICHEN] = 6;
    // Index 7 is the cell after the seventh semicolon, so a line that ends with that semicolon has
    // an empty state.
    const std::vector<int> status = {7};   // column 3 is read by none
    using A = CsvZeilenArt;
    // In the first line cells 1 and 2 are empty and cell 3 holds "Anfangssaldo", which leaves the
    // balance as its only text. The state comes before the balance word: "Endsaldo" with REVERTED
    // is declined, while with "Gebucht" it stays a balance. The last line has an empty state and
    // is pending through its date cell alone.
    const std::pair<const char*, A> zeilen[] = {
        {"01.12.2026;;;Anfangssaldo;EUR;1.000,00;H;", A::Saldo},
        {"17.12.2026;;Endsaldo;;EUR;460,33;S;", A::Saldo},             // in the purpose's column
        {"17.12.2026;;;Kontostand am 17.12.2026;EUR;460,33;S;", A::Saldo},
        {"17.12.2026;;;Endsaldo;EUR;460,33;S;Gebucht", A::Saldo},
        {"17.12.2026;Saldo GmbH;Rechnung;;EUR;460,33;S;", A::Buchung},
        {"17.12.2026;B\xE4" "ckerei;Saldo;;EUR;12,00;S;", A::Buchung},  // a party's purpose
        {"17.12.2026;;Saldo Rechnung 17;;EUR;12,00;S;", A::Buchung},
        {"17.12.2026;;;Saldo;EUR;12,00;S;", A::Saldo},
        {"17.12.2026;;Saldo;Saldo;EUR;12,00;S;", A::Buchung},          // two cells
        {"17.12.2026;;;Endsaldo DE12500105170000123456;EUR;460,33;S;", A::Buchung},
        {"17.12.2026;;;;EUR;12,00;S;", A::Buchung},                      // no word: a line to read
        {"17.12.2026;Kiosk;Zeitung;;EUR;2,80;S;PENDING", A::Vorgemerkt},
        {"17.12.2026;Kiosk;Zeitung;;EUR;2,80;S;DECLINED", A::Abgelehnt},
        {"17.12.2026;;;Endsaldo;EUR;2,80;S;REVERTED", A::Abgelehnt},
        {"offen;Kiosk;Zeitung;;EUR;2,80;S;", A::Vorgemerkt},
    };
    for (const auto& [zeile, art] : zeilen) {
        CTokenList fields;
        fields.Split(zeile, ";");
        EXPECT_EQ(GetCsvZeilenArt(fields, status, format), art) << zeile;
    }
    // An unread cell of words is no balance line's.
    CsvFormat nurBetrag;
    // With only date and amount assigned, cells 1 and 3 of the lines below are both unread, and no
    // state column is passed.
    nurBetrag.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    nurBetrag.m_spalten[CsvFormat::SLOT_BETRAG] = 2;
    CTokenList fields;
    fields.Split("17.12.2026;Saldo;-12,00;Kartenzahlung", ";");
    EXPECT_EQ(GetCsvZeilenArt(fields, {}, nurBetrag), A::Buchung);
    // The currency code in cell 3 does not count as words of a booking, unlike "Kartenzahlung" in
    // the same place, so "Saldo" decides here.
    fields.Split("17.12.2026;Saldo;-12,00;EUR", ";");
    EXPECT_EQ(GetCsvZeilenArt(fields, {}, nurBetrag), A::Saldo);
}
