// What the bank account pages read without a window: the automatic column
// detection of a CSV sample, the required-field rule, and the open
// transactions per account.
#include "ShellFixture.h"

#include "banking/BankingItem.h"
#include "banking/CsvImportDef.h"
#include "foundation/MyArrays.h"
#include "shell/BankKonten.h"

namespace {

// One sample file with the layout handed to the detection and the result it must give. The rows of
// kDetect are positional aggregates, so a member added or moved here shifts the meaning of each
// initialiser below it.
struct DetectCase {
    // Describes the sample and is printed with each failed check, so it should tell the row apart
    // from its neighbours.
    const char* what;
    // The heading, if there is one, comes first, then the data lines. Umlauts and the euro sign
    // are single Windows-1252 bytes written as hex escapes, not UTF-8. Such an escape swallows any
    // hex digit behind it, so a letter from a to f straight after one needs the literal split in
    // two.
    std::vector<const char*> lines;
    // Must match the separator used inside the lines, since the test passes it on as given and
    // does not derive it from them.
    const char* trenner;
    int kopfzeilen;            ///< as the layout guess gave it
    // Number of fields in a line, counting empty ones. It is input only: the test sets it before
    // the call and does not check it afterwards.
    int spalten;
    // Stays 1 where the first line holds column titles and becomes 0 where that line is already a
    // booking.
    int wantKopfzeilen;
    // The index is the slot of CsvFormat, the value the zero-based column in the sample, and -1
    // means that no column was taken. In the first row slot 0 is column 0 (date), slot 1 column 4
    // (amount), slot 6 column 5 (currency), slot 8 column 3 (purpose) and slot 9 column 2 (name).
    // Write out all the slots in a new row: C++ fills missing initialisers with 0, which here
    // would mean the first column and not an empty slot.
    int want[CsvFormat::SLOT_COUNT];
    // The text that marks a debit. The Dutch row, with its marker column in slot 7, expects the
    // word from that column; the rows without such a column expect "S".
    const char* soll;
};

// Each row pins one choice between columns. A partial result counts as success too: the sample
// without a heading yields just its date column, and the detection must still return true for it.
// So true does not mean that the required fields are filled. Where two amount columns compete,
// values weigh more than the title: with "Betrag" empty in both data lines, slot 1 goes to column
// 4, "Betrag (EUR)", while with values in both columns the plain "Betrag" in column 2 wins.
const DetectCase kDetect[] = {
    {"German savings bank: date, name, purpose, amount and the currency of the data line",
     {"Buchungstag;Valuta;Auftraggeber/Empf\xE4nger;Verwendungszweck;Betrag;W\xE4hrung",
      "15.03.2024;15.03.2024;Stadtwerke;Abschlag;-84,50;EUR"},
     ";", 1, 6, 1, {0, 4, -1, -1, -1, -1, 5, -1, 3, 2, -1, -1, -1, -1}, "S"},
    {"no heading: the first line is data, the header count drops to 0, no keyword column",
     {"15.03.2024;Stadtwerke;Abschlag;-84,50", "16.03.2024;Meier;Rechnung;100,00"},
     ";", 1, 4, 0, {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, "S"},
    {"Dutch bank: Naam, Mededelingen, Bedrag and the Af Bij marker column",
     {"Datum,Naam,Rekening,Af Bij,Bedrag (EUR),Mededelingen", "20240315,Energie BV,NL01,Af,84.50,Maart"},
     ",", 1, 6, 1, {0, 4, -1, -1, -1, -1, -1, 3, 5, 1, -1, -1, -1, -1}, "Af"},
    {"savings bank's CSV-CAMT export: the amount is \"Betrag\", not the original amount of a returned debit "
     "before it, the name the \"Beguenstigter/Zahlungspflichtiger\"",
     {"\"Auftragskonto\";\"Buchungstag\";\"Valutadatum\";\"Buchungstext\";\"Verwendungszweck\";\"Glaeubiger ID\";"
      "\"Mandatsreferenz\";\"Kundenreferenz (End-to-End)\";\"Sammlerreferenz\";\"Lastschrift Ursprungsbetrag\";"
      "\"Auslagenersatz Ruecklastschrift\";\"Beguenstigter/Zahlungspflichtiger\";\"Kontonummer/IBAN\";"
      "\"BIC (SWIFT-Code)\";\"Betrag\";\"Waehrung\";\"Info\"",
      "\"DE12500105170000123456\";\"03.03.25\";\"03.03.25\";\"FOLGELASTSCHRIFT\";\"Abschlag\";\"DE98ZZZ09999999999\";"
      "\"M-1\";\"NOTPROVIDED\";\"\";\"\";\"\";\"Stadtwerke\";\"DE02100100100006820101\";\"PBNKDEFFXXX\";\"-84,50\";"
      "\"EUR\";\"Umsatz gebucht\"",
      "\"DE12500105170000123456\";\"27.02.25\";\"27.02.25\";\"RUECKLASTSCHRIFT\";\"Beitrag\";\"\";\"\";\"\";\"\";"
      "\"12,00\";\"3,00\";\"Sportverein\";\"DE89370400440532013000\";\"COBADEFFXXX\";\"-15,00\";\"EUR\";"
      "\"Umsatz gebucht\""},
     ";", 1, 17, 1, {1, 14, -1, -1, -1, -1, 15, -1, 4, 11, -1, -1, -1, -1}, "S"},
    {"the name as Beg\xFCnstigter/Zahlungspflichtiger",
     {"Buchungstag;Beg\xFCnstigter/Zahlungspflichtiger;Verwendungszweck;Betrag (EUR)",
      "03.03.2025;Stadtwerke;Abschlag;-84,50"},
     ";", 1, 4, 1, {0, 3, -1, -1, -1, -1, -1, -1, 2, 1, -1, -1, -1, -1}, "S"},
    {"of two amounts the one whose lines hold values, though the other is the word too",
     {"Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag;Betrag (EUR)", "03.03.2025;Stadtwerke;Abschlag;;-84,50",
      "28.02.2025;Kunde Meier;Rechnung 17;;1.190,00"},
     ";", 1, 5, 1, {0, 4, -1, -1, -1, -1, -1, -1, 2, 1, -1, -1, -1, -1}, "S"},
    {"of two amounts with values the one that is the word alone",
     {"Buchungstag;Buchungsbetrag;Betrag;Auftraggeber;Verwendungszweck", "03.03.2025;-84,50;-84,50;Stadtwerke;Abschlag"},
     ";", 1, 5, 1, {0, 2, -1, -1, -1, -1, -1, -1, 4, 3, -1, -1, -1, -1}, "S"},
    {"of two purposes the one that names the purpose alone, not the booking text too",
     {"Buchung;Valuta;Auftraggeber/Empf\xE4nger;Buchungstext;Verwendungszweck;Betrag;W\xE4hrung",
      "03.03.2025;03.03.2025;Stadtwerke;Lastschrift;Abschlag;-84,50;EUR"},
     ";", 1, 7, 1, {0, 5, -1, -1, -1, -1, 6, -1, 4, 2, -1, -1, -1, -1}, "S"},
    // A payer's and a payee's column told apart: the payee's, whose import
    // reads each line's other party from both; never the first of the two
    // alone, which holds the account holder's own name on every debit.
    {"a direct bank's payer and payee apart",
     {"Buchungsdatum;Wertstellung;Status;Zahlungspflichtige*r;Zahlungsempf\xE4nger*in;Verwendungszweck;Umsatztyp;"
      "IBAN;Betrag (\x80)",
      "03.03.25;03.03.25;Gebucht;Erika Mustermann;Stadtwerke;Abschlag;Ausgang;DE02100100100006820101;-84,5",
      "28.02.25;03.03.25;Gebucht;Kunde Meier;Erika Mustermann;Rechnung 17;Eingang;DE44500105175407324931;1.190"},
     ";", 1, 9, 1, {0, 8, -1, -1, -1, -1, -1, -1, 5, 4, -1, -1, -1, -1}, "S"},
    {"payer and payee in English, the payee first",
     {"Date,Payee,Payer,Reference,Amount", "2025-03-03,Stadtwerke,Erika Mustermann,Abschlag,-84.50"},
     ",", 1, 5, 1, {0, -1, -1, -1, -1, -1, -1, -1, 3, 1, -1, -1, -1, -1}, "S"},
    {"Sender and Empf\xE4nger apart, a column between them",
     {"Datum;Sender;Kategorie;Empf\xE4nger;Zweck;Betrag", "03.03.2025;Erika Mustermann;Wohnen;Stadtwerke;Abschlag;-84,50"},
     ";", 1, 6, 1, {0, 5, -1, -1, -1, -1, -1, -1, 4, 3, -1, -1, -1, -1}, "S"},
    // Columns of names whose roles cannot be told: none is taken.
    {"two names each of payer and payee, one of them the holder's",
     {"Buchungstag;Auftraggeber/Zahlungsempf\xE4nger;Empf\xE4nger/Zahlungspflichtiger;Verwendungszweck;Betrag",
      "03.03.2025;Erika Mustermann;Stadtwerke;Abschlag;-84,50"},
     ";", 1, 5, 1, {0, 4, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, -1, -1}, "S"},
    {"two payees",
     {"Buchungstag;Empf\xE4nger;Beg\xFCnstigter;Verwendungszweck;Betrag", "03.03.2025;Stadtwerke;Kasse;Abschlag;-84,50"},
     ";", 1, 5, 1, {0, 4, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, -1, -1}, "S"},
    // A line the bank has not booked yet, on top, shows its value date
    // alone: the date is guessed from the booked lines below it, where
    // both dates stand, and is the booking date.
    {"a pending line on top without its booking date, Status Vorgemerkt",
     {"Buchungsdatum;Wertstellung;Status;Zahlungspflichtige*r;Zahlungsempf\xE4nger*in;Verwendungszweck;Umsatztyp;"
      "IBAN;Betrag (\x80)",
      ";09.12.25;Vorgemerkt;Erika Mustermann;REWE Markt;Einkauf;Ausgang;DE44200400600200300400;-23,47",
      "10.12.25;09.12.25;Gebucht;Erika Mustermann;REWE Markt;Einkauf;Ausgang;DE44200400600200300400;-41,10",
      "08.12.25;08.12.25;Gebucht;Kunde Meier;Erika Mustermann;Rechnung 17;Eingang;DE44500105175407324931;1.190"},
     ";", 1, 9, 1, {0, 8, -1, -1, -1, -1, -1, -1, 5, 4, -1, -1, -1, -1}, "S"},
    {"a pending line on top without its booking date and without a state column",
     {"Buchungstag;Valuta;Auftraggeber/Empf\xE4nger;Verwendungszweck;Betrag;W\xE4hrung",
      ";09.12.2025;REWE Markt;Einkauf;-23,47;EUR", "10.12.2025;09.12.2025;REWE Markt;Einkauf;-41,10;EUR"},
     ";", 1, 6, 1, {0, 4, -1, -1, -1, -1, 5, -1, 3, 2, -1, -1, -1, -1}, "S"},
    {"comdirect's pending lines: offen in place of the date",
     {"Buchungstag;Wertstellung (Valuta);Vorgang;Buchungstext;Umsatz in EUR",
      "offen;--;Lastschrift / Belastung;AMAZON EU Bestellung 302;-29,99",
      "04.03.2025;04.03.2025;Lastschrift / Belastung;SHELL Kartenzahlung;-61,20"},
     ";", 1, 5, 1, {0, -1, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, -1, -1}, "S"},
    {"a savings bank's pending line on top: Info Umsatz vorgemerkt",
     {"Auftragskonto;Buchungstag;Valutadatum;Buchungstext;Verwendungszweck;Beguenstigter/Zahlungspflichtiger;Betrag;"
      "Waehrung;Info",
      "DE12;;05.03.25;KARTENZAHLUNG;Tankstelle;SHELL;-61,20;EUR;Umsatz vorgemerkt",
      "DE12;03.03.25;03.03.25;FOLGELASTSCHRIFT;Abschlag;Stadtwerke;-84,50;EUR;Umsatz gebucht"},
     ";", 1, 9, 1, {1, 6, -1, -1, -1, -1, 7, -1, 4, 5, -1, -1, -1, -1}, "S"},
    // So does a line the bank declined, also where the booked lines show
    // one day alone, their booking day.
    {"a declined line on top with its value date alone, Status Abgelehnt",
     {"Buchungsdatum;Wertstellung;Status;Zahlungspflichtige*r;Zahlungsempf\xE4nger*in;Verwendungszweck;Umsatztyp;"
      "IBAN;Betrag (\x80)",
      ";09.12.25;Abgelehnt;Erika Mustermann;REWE Markt;Einkauf;Ausgang;DE44200400600200300400;-23,47",
      "10.12.25;;Gebucht;Erika Mustermann;REWE Markt;Einkauf;Ausgang;DE44200400600200300400;-41,10",
      "08.12.25;;Gebucht;Kunde Meier;Erika Mustermann;Rechnung 17;Eingang;DE44500105175407324931;1.190"},
     ";", 1, 9, 1, {0, 8, -1, -1, -1, -1, -1, -1, 5, 4, -1, -1, -1, -1}, "S"},
    // An ultimate payee is no line's other party.
    {"the name beside an ultimate payee",
     {"Buchungstag;Name;Abweichender Empf\xE4nger;Verwendungszweck;Betrag",
      "03.03.2025;Stadtwerke;Stadtwerke Netz GmbH;Abschlag;-84,50"},
     ";", 1, 5, 1, {0, 4, -1, -1, -1, -1, -1, -1, 3, 1, -1, -1, -1, -1}, "S"},
};

TEST(BankKonten, AutoDetectFindsTheColumnsOfASample)
{
    // The checks in this loop are EXPECT and not ASSERT, so one failing sample does not hide the
    // results of those after it.
    for (const DetectCase& c : kDetect) {
        CStringArray lines;
        for (const char* l : c.lines)
            lines.Add(l);
        // A new definition per sample, so that no column or header count found for one row can
        // leak into the next.
        CsvImportDef def;
        def.m_musterDatei = "muster.def";
        def.m_feldtrenner = c.trenner;
        // The header count goes in as a guess and is read back after the call, because the
        // detection may correct it in place.
        def.m_kopfzeilen = c.kopfzeilen;
        def.m_spaltenzahl = c.spalten;
        def.m_format.Reset();
        EXPECT_TRUE(AutoDetectCsvColumns(def, lines)) << c.what;
        EXPECT_EQ(def.m_kopfzeilen, c.wantKopfzeilen) << c.what;
        // Compares the empty slots as well, so a column taken by mistake fails the row just as a
        // missed one does.
        for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
            EXPECT_EQ(def.m_format.GetSpalte(slot), c.want[slot]) << c.what << " slot " << slot;
        EXPECT_EQ(def.m_format.m_sollKennzeichen, c.soll) << c.what;
    }
}

TEST(BankKonten, RequiredFieldsAreDateAnAmountAndPurposeOrName)
{
    // belegt lists the slot numbers that get a column; ok is the verdict expected for that set.
    struct Case { std::vector<int> belegt; bool ok; };
    const Case kCases[] = {{{0, 1, 8}, true},    // date, amount, purpose
                           {{0, 4, 9}, true},    // amount with its marker, name
                           {{0, 1}, false},      // no text
                           {{1, 8, 9}, false},   // no date
                           {{0, 5, 8}, false}};  // a fee is no amount
    for (const Case& c : kCases) {
        // No Reset here: the cases expecting false rely on a newly constructed format having its
        // slots unassigned.
        CsvFormat f;
        // The position in the list serves as the column number: {0, 4, 9} puts column 0 in slot 0,
        // column 1 in slot 4 and column 2 in slot 9. As the date thus sits in column 0, the
        // accepted cases also show that 0 counts as assigned and is not taken for empty.
        for (size_t i = 0; i < c.belegt.size(); ++i)
            f.m_spalten[c.belegt[i]] = int32_t(i);
        EXPECT_EQ(HasRequiredCsvFields(f), c.ok) << c.belegt.size();
    }
}

class OpenUmsaetzeTest : public ShellTest
{
protected:
    // Stores one transaction with just the account and the booked flag set. A failed ASSERT leaves
    // this helper alone, not the calling test, which then goes on and fails at its counts.
    void Add(int32_t konto, bool gebucht)
    {
        CBankingItem t;
        t.m_kontoId = konto;
        t.SetGebucht(gebucht);
        ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
    }
};

// Accounts in the order first met; booked transactions do not count; a
// recount of one account leaves the others and drops an account with none.
TEST_F(OpenUmsaetzeTest, CountsPerAccountAndRecountsOne)
{
    // Account 9 gets two open transactions, account 7 one open and one booked. The higher number
    // goes in first so that the order of the result can be told from a sorted one.
    Add(9, false);
    Add(7, false);
    Add(9, false);
    Add(7, true);
    CDWordMap open;
    // Without an account number the count covers the whole store.
    CountOpenUmsaetze(open);
    // ASSERT, because the lines below read entries 0 and 1 by position.
    ASSERT_EQ(open.GetCount(), 2);
    EXPECT_EQ(open.GetKeyAt(0), 9);
    EXPECT_EQ(open.GetValueAt(0), 2);
    // The second entry is account 7: two transactions stored, one of them booked, leaves 1.
    EXPECT_EQ(open.GetValueAt(1), 1);

    CBankingItem t;
    std::vector<DWORD> siebener;
    // Reads through the stored transactions and notes the matching ids only; the change is made
    // after the loop, so the records are not altered while they are being read.
    while (t.ReadNext())
        if (t.m_kontoId == 7 && !t.IsGebucht())
            siebener.push_back(t.GetId());
    ASSERT_EQ(siebener.size(), 1u);
    // The loop read on past the match, so t has to be loaded again by id before it is changed.
    ASSERT_TRUE(GetMainStore().LoadRecord(t, siebener[0]));
    t.SetGebucht(true);
    // Must come before the recount, which receives only the map and the account number and so can
    // learn of the change from the store alone.
    ASSERT_TRUE(GetMainStore().SaveRecord(t));
    // Works on the map filled above. Account 7 now has no open transaction, so its entry has to
    // disappear and not stay with a count of 0.
    CountOpenUmsaetze(open, 7);
    ASSERT_EQ(open.GetCount(), 1);
    // Looked up by account, not by position. The value is still 2: the recount neither added to it
    // nor cleared it.
    EXPECT_EQ(open.Get(9), 2);
}

}  // namespace
