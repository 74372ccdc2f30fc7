// The heading of a bank's CSV export as the import finds it: banks rename
// its cells now and then, and write a line more or less before it. Exports
// of ten banks' layouts, each read by an account set up from its sample,
// come in whole with every heading a bank might write instead, before a
// shorter or longer preamble; what is refused still is refused: columns
// moved, another bank's layout, no heading.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BankingFixture.h"
#include "banking/CsvLayout.h"
#include "banking/UmsatzImport.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"

namespace csvkopftest {

using Zellen = std::vector<std::string>;
using Lines = std::vector<std::string>;

/// A bank's export as its account's set-up saw it.
struct Bank {
    const char* name;
    char trenner;
    bool zitiert;                 // its cells in double quotes
    Lines vorspann;               // the lines before the heading, as written
    Zellen kopf;
    std::vector<Zellen> umsaetze;
    Lines schluss;                // the lines after the transactions
    std::vector<std::pair<int, int>> spalten;   // slot, column
    int datumsFormat;
    bool utf8;
    Lines gespeichert;            // "date amount name|purpose|currency"
};

const char kLastschrift[] = "2025-03-03 -8450 Stadtwerke|Abschlag M\xE4rz|EUR";
const char kGutschrift[] = "2025-02-28 119000 Kunde Meier|Rechnung 17|EUR";

const Bank kBanken[] = {
    {"savings bank, camt layout: all quoted, no preamble, two-digit years",
     ';', true, {},
     {"Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext", "Verwendungszweck",
      "Beguenstigter/Zahlungspflichtiger", "Kontonummer/IBAN", "BIC (SWIFT-Code)", "Betrag", "Waehrung", "Info"},
     {{"DE12500105170000123456", "03.03.25", "03.03.25", "FOLGELASTSCHRIFT", "Abschlag M\xE4rz", "Stadtwerke",
       "DE02100100100006820101", "PBNKDEFFXXX", "-84,50", "EUR", "Umsatz gebucht"},
      {"DE12500105170000123456", "28.02.25", "28.02.25", "GUTSCHR. UEBERWEISUNG", "Rechnung 17", "Kunde Meier",
       "DE44500105175407324931", "INGDDEFFXXX", "1190,00", "EUR", "Umsatz gebucht"}},
     {},
     {{CsvFormat::SLOT_DATUM, 1}, {CsvFormat::SLOT_BUCHUNGSTEXT, 3}, {CsvFormat::SLOT_VERWENDUNG, 4},
      {CsvFormat::SLOT_NAME, 5}, {CsvFormat::SLOT_KONTONUMMER, 6}, {CsvFormat::SLOT_BANK, 7},
      {CsvFormat::SLOT_BETRAG, 8}, {CsvFormat::SLOT_WAEHRUNG, 9}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}},
    {"cooperative bank: a long preamble, the debit or credit in an unnamed last column",
     ';', false,
     {"Volksbank Musterstadt eG", "", "Umsatzanzeige", "", "BLZ:;10090000;;Datum:;03.03.2025",
      "Konto:;1234567;;Uhrzeit:;10:15:00", "Abfrage von:;Erika Mustermann;;Kontoinhaber:;Erika Mustermann", "",
      "Zeitraum:;;;von:;01.02.2025", ";;;bis:;03.03.2025", ""},
     {"Buchungstag", "Valuta", "Auftraggeber/Zahlungsempf\xE4nger", "Empf\xE4nger/Zahlungspflichtiger", "Konto-Nr.",
      "IBAN", "BLZ", "BIC", "Vorgang/Verwendungszweck", "Kundenreferenz", "W\xE4hrung", "Umsatz", ""},
     {{"03.03.2025", "03.03.2025", "Erika Mustermann", "Stadtwerke", "", "DE02100100100006820101", "", "PBNKDEFFXXX",
       "Abschlag M\xE4rz", "", "EUR", "84,50", "S"},
      {"28.02.2025", "28.02.2025", "Erika Mustermann", "Kunde Meier", "", "DE44500105175407324931", "", "INGDDEFFXXX",
       "Rechnung 17", "", "EUR", "1.190,00", "H"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 3}, {CsvFormat::SLOT_KONTONUMMER, 5},
      {CsvFormat::SLOT_BANK, 7}, {CsvFormat::SLOT_VERWENDUNG, 8}, {CsvFormat::SLOT_WAEHRUNG, 10},
      {CsvFormat::SLOT_BETRAG, 11}, {CsvFormat::SLOT_KENNZEICHEN, 12}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}},
    {"direct bank: quoted cells, its balance before, a separator after the last cell",
     ';', true,
     {"\"Kontonummer:\";\"DE98 1203 0000 0012 3456 78 / Girokonto\";", "", "\"Von:\";\"01.02.2025\";",
      "\"Bis:\";\"03.03.2025\";", "\"Kontostand vom 03.03.2025:\";\"1.059,60 EUR\";", ""},
     {"Buchungstag", "Wertstellung", "Buchungstext", "Auftraggeber / Beg\xFCnstigter", "Verwendungszweck",
      "Kontonummer", "BLZ", "Betrag (EUR)", "Gl\xE4ubiger-ID", "Mandatsreferenz", "Kundenreferenz", ""},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Stadtwerke", "Abschlag M\xE4rz", "DE02100100100006820101",
       "PBNKDEFFXXX", "-84,50", "DE98ZZZ09999999999", "M-123", "", ""},
      {"28.02.2025", "28.02.2025", "Gutschrift", "Kunde Meier", "Rechnung 17", "DE44500105175407324931",
       "INGDDEFFXXX", "1.190,00", "", "", "", ""}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_NAME, 3},
      {CsvFormat::SLOT_VERWENDUNG, 4}, {CsvFormat::SLOT_KONTONUMMER, 5}, {CsvFormat::SLOT_BANK, 6},
      {CsvFormat::SLOT_BETRAG, 7}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}},
    {"direct bank, newest first: balance and amount, each with its currency",
     ';', false,
     {"Umsatzanzeige;Datei erstellt am: 03.03.2025 10:15", ";Letztes Update: aktuell", "",
      "IBAN;DE12 5001 0517 0000 1234 56", "Kontoname;Girokonto", "Bank;Direktbank", "Kunde;Erika Mustermann",
      "Zeitraum;01.02.2025 - 03.03.2025", "Saldo;1.059,60;EUR", "", "Sortierung;Datum absteigend", "",
      "In der CSV-Datei finden Sie alle bereits gebuchten Ums\xE4tze.", ""},
     {"Buchung", "Valuta", "Auftraggeber/Empf\xE4nger", "Buchungstext", "Verwendungszweck", "Saldo", "W\xE4hrung",
      "Betrag", "W\xE4hrung"},
     {{"03.03.2025", "03.03.2025", "Stadtwerke", "Lastschrift", "Abschlag M\xE4rz", "1.059,60", "EUR", "-84,50", "EUR"},
      {"28.02.2025", "28.02.2025", "Kunde Meier", "Gutschrift", "Rechnung 17", "1.144,10", "EUR", "1.190,00", "EUR"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 2}, {CsvFormat::SLOT_BUCHUNGSTEXT, 3},
      {CsvFormat::SLOT_VERWENDUNG, 4}, {CsvFormat::SLOT_SALDO, 5}, {CsvFormat::SLOT_WAEHRUNG, 6},
      {CsvFormat::SLOT_BETRAG, 7}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}},
    {"commercial bank: no preamble, the purpose alone, amounts without grouping",
     ';', false, {},
     {"Buchungstag", "Wertstellung", "Umsatzart", "Buchungstext", "Betrag", "W\xE4hrung", "Auftraggeberkonto",
      "Bankleitzahl Auftraggeberkonto", "IBAN Auftraggeberkonto", "Kategorie"},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Stadtwerke Abschlag M\xE4rz", "-84,5", "EUR", "", "",
       "DE02100100100006820101", "Wohnen"},
      {"28.02.2025", "28.02.2025", "Gutschrift", "Kunde Meier Rechnung 17", "1190", "EUR", "", "",
       "DE44500105175407324931", "Einnahmen"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_VERWENDUNG, 3},
      {CsvFormat::SLOT_BETRAG, 4}, {CsvFormat::SLOT_WAEHRUNG, 5}, {CsvFormat::SLOT_KONTONUMMER, 8}},
     CsvFormat::DATUM_BENUTZER, false,
     {"2025-03-03 -8450 |Stadtwerke Abschlag M\xE4rz|EUR", "2025-02-28 119000 |Kunde Meier Rechnung 17|EUR"}},
    {"big bank: debit and credit columns, the period before, the balance after",
     ';', false,
     {"Ums\xE4tze Girokonto;;;;Kundennummer: 123 4567890 00", "01.02.2025 - 03.03.2025",
      "Letzter Kontostand;;;;1.059,60;EUR", ""},
     {"Buchungstag", "Wert", "Umsatzart", "Beg\xFCnstigter / Auftraggeber", "Verwendungszweck", "IBAN", "BIC",
      "Kundenreferenz", "Mandatsreferenz ", "Gl\xE4ubiger ID", "Fremde Geb\xFChren", "Betrag", "Abweichender Empf\xE4nger",
      "Anzahl der Auftr\xE4ge", "Anzahl der Schecks", "Soll", "Haben", "W\xE4hrung"},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Stadtwerke", "Abschlag M\xE4rz", "DE02100100100006820101",
       "PBNKDEFFXXX", "", "M-123", "DE98ZZZ09999999999", "", "", "", "", "", "-84,50", "", "EUR"},
      {"28.02.2025", "28.02.2025", "Gutschrift", "Kunde Meier", "Rechnung 17", "DE44500105175407324931",
       "INGDDEFFXXX", "", "", "", "", "", "", "", "", "", "1.190,00", "EUR"}},
     {"Kontostand;03.03.2025;;;1.059,60;EUR"},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 3}, {CsvFormat::SLOT_VERWENDUNG, 4},
      {CsvFormat::SLOT_KONTONUMMER, 5}, {CsvFormat::SLOT_BANK, 6}, {CsvFormat::SLOT_SOLL, 15},
      {CsvFormat::SLOT_HABEN, 16}, {CsvFormat::SLOT_WAEHRUNG, 17}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}},
    {"online broker's bank: quoted, the balances before and after, one amount column in euros",
     ';', true,
     {";", "\"Ums\xE4tze Girokonto\";\"Zeitraum: 30 Tage\";", "\"Neuer Kontostand\";\"1.059,60 EUR\";", ""},
     {"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungstext", "Umsatz in EUR", ""},
     {{"03.03.2025", "03.03.2025", "Lastschrift / Belastung", "Stadtwerke Abschlag M\xE4rz", "-84,50", ""},
      {"28.02.2025", "28.02.2025", "\xDC" "bertrag / \xDC" "berweisung", "Kunde Meier Rechnung 17", "1.190,00", ""}},
     {"", "\"Alter Kontostand\";\"1.144,10 EUR\";"},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_VERWENDUNG, 3},
      {CsvFormat::SLOT_BETRAG, 4}},
     CsvFormat::DATUM_BENUTZER, false,
     {"2025-03-03 -8450 |Stadtwerke Abschlag M\xE4rz|EUR", "2025-02-28 119000 |Kunde Meier Rechnung 17|EUR"}},
    {"postal bank: amounts and balance with the euro sign",
     ';', false,
     {"Umsatzauskunft - gebuchte Ums\xE4tze", "Konto;Girokonto DE12 1001 0010 0123 4567 89",
      "Filter;Zeitraum: 01.02.2025 - 03.03.2025", "Kontostand;1.059,60 \x80", ""},
     {"Buchungstag", "Wert", "Umsatzart", "Buchungsdetails", "Auftraggeber", "Empf\xE4nger", "Betrag (\x80)",
      "Saldo (\x80)"},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Abschlag M\xE4rz", "Erika Mustermann", "Stadtwerke",
       "-84,50 \x80", "1.059,60 \x80"},
      {"28.02.2025", "28.02.2025", "Gutschrift", "Rechnung 17", "Kunde Meier", "Erika Mustermann", "1.190,00 \x80",
       "1.144,10 \x80"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_VERWENDUNG, 3},
      {CsvFormat::SLOT_NAME, 5}, {CsvFormat::SLOT_BETRAG, 6}, {CsvFormat::SLOT_SALDO, 7}},
     CsvFormat::DATUM_BENUTZER, false,
     {kLastschrift, "2025-02-28 119000 Erika Mustermann|Rechnung 17|EUR"}},
    {"smartphone bank: UTF-8, commas, ISO dates, points, a purpose of two lines",
     ',', true, {},
     {"Datum", "Empf\xE4nger", "Kontonummer", "Transaktionstyp", "Verwendungszweck", "Betrag (EUR)",
      "Betrag (Fremdw\xE4hrung)", "Fremdw\xE4hrung", "Wechselkurs"},
     {{"2025-03-03", "Stadtwerke", "DE02100100100006820101", "Lastschrift", "Abschlag M\xE4rz", "-84.5", "", "", ""},
      {"2025-02-28", "Kunde Meier", "DE44500105175407324931", "Gutschrift", "Rechnung 17\r\nKundennr. 4711",
       "1190.0", "", "", ""}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 1}, {CsvFormat::SLOT_KONTONUMMER, 2},
      {CsvFormat::SLOT_BUCHUNGSTEXT, 3}, {CsvFormat::SLOT_VERWENDUNG, 4}, {CsvFormat::SLOT_BETRAG, 5}},
     CsvFormat::DATUM_ISO, true,
     {kLastschrift, "2025-02-28 119000 Kunde Meier|Rechnung 17\r\nKundennr. 4711|EUR"}},
    {"payment service's activity export: commas, time of day, fee and currency columns",
     ',', true, {},
     {"Datum", "Uhrzeit", "Zeitzone", "Name", "Typ", "Status", "W\xE4hrung", "Brutto", "Geb\xFChr", "Netto",
      "Absender E-Mail-Adresse", "Transaktionscode", "Betreff"},
     {{"03.03.2025", "10:15:00", "CET", "Stadtwerke", "Lastschrift", "Abgeschlossen", "EUR", "-84,50", "0,00",
       "-84,50", "info@stadtwerke.example", "5XY12345AB", "Abschlag M\xE4rz"},
      {"28.02.2025", "16:40:12", "CET", "Kunde Meier", "Zahlung erhalten", "Abgeschlossen", "EUR", "1.190,00",
       "-34,86", "1.155,14", "meier@kunde.example", "7AB98765CD", "Rechnung 17"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 3}, {CsvFormat::SLOT_BUCHUNGSTEXT, 4},
      {CsvFormat::SLOT_WAEHRUNG, 6}, {CsvFormat::SLOT_BETRAG, 7}, {CsvFormat::SLOT_GEBUEHR, 8},
      {CsvFormat::SLOT_KONTONUMMER, 10}, {CsvFormat::SLOT_VERWENDUNG, 12}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}},
};

/// The column of \p slot in \p bank; -1 when it reads none there.
int Spalte(const Bank& bank, int slot)
{
    for (const auto& [s, spalte] : bank.spalten)
        if (s == slot)
            return spalte;
    return -1;
}

/// The first of \p slots that \p bank reads.
int ErsteSpalte(const Bank& bank, std::initializer_list<int> slots)
{
    for (int slot : slots)
        if (Spalte(bank, slot) >= 0)
            return Spalte(bank, slot);
    return -1;
}

int BetragSpalte(const Bank& bank)
{
    return ErsteSpalte(bank, {CsvFormat::SLOT_BETRAG, CsvFormat::SLOT_SOLL, CsvFormat::SLOT_HABEN});
}

/// A record as the bank writes it: its cells joined, quoted when the bank
/// quotes them (an empty one stays empty), CR LF at its end.
std::string Satz(const Bank& bank, const Zellen& zellen)
{
    std::string s;
    for (size_t i = 0; i < zellen.size(); ++i) {
        if (i > 0)
            s += bank.trenner;
        s += bank.zitiert && !zellen[i].empty() ? "\"" + zellen[i] + "\"" : zellen[i];
    }
    return s + "\r\n";
}

/// The bank's export: \p vorspann, \p kopf (none when empty), the transactions.
std::string Export(const Bank& bank, const Lines& vorspann, const Zellen& kopf, const std::vector<Zellen>& umsaetze)
{
    std::string s;
    for (const std::string& line : vorspann)
        s += line + "\r\n";
    if (!kopf.empty())
        s += Satz(bank, kopf);
    for (const Zellen& umsatz : umsaetze)
        s += Satz(bank, umsatz);
    for (const std::string& line : bank.schluss)
        s += line + "\r\n";
    return bank.utf8 ? Cp1252ToUtf8(s) : s;
}

std::string Sample(const Bank& bank)
{
    return Export(bank, bank.vorspann, bank.kopf, bank.umsaetze);
}

/// \p zellen with columns \p a and \p b exchanged.
Zellen Getauscht(Zellen zellen, int a, int b)
{
    std::swap(zellen[size_t(a)], zellen[size_t(b)]);
    return zellen;
}

/// A heading as a bank writes it after renaming some of its cells.
struct Umbenennung {
    const char* what;
    Zellen (*kopf)(const Bank& bank);
};

Zellen MitEinheit(const Bank& bank)   // "Betrag (EUR)" for "Betrag", and back
{
    Zellen k = bank.kopf;
    std::string& zelle = k[size_t(BetragSpalte(bank))];
    const size_t klammer = zelle.find(" (");
    zelle = klammer == std::string::npos ? zelle + " (EUR)" : zelle.substr(0, klammer);
    return k;
}

Zellen Buchungsdatum(const Bank& bank)   // "Buchungsdatum" for "Buchungstag", "Buchung", "Datum"
{
    Zellen k = bank.kopf;
    std::string& zelle = k[size_t(Spalte(bank, CsvFormat::SLOT_DATUM))];
    zelle = zelle == "Buchungsdatum" ? "Buchungstag" : "Buchungsdatum";
    return k;
}

Zellen Buchungsinfo(const Bank& bank)   // "Verwendungszweck/Buchungsinfo"
{
    Zellen k = bank.kopf;
    k[size_t(ErsteSpalte(bank, {CsvFormat::SLOT_VERWENDUNG, CsvFormat::SLOT_BUCHUNGSTEXT}))] += "/Buchungsinfo";
    return k;
}

Zellen AlsUmsatz(const Bank& bank)   // "Umsatz" for "Betrag", "Betrag" for "Umsatz"
{
    Zellen k = bank.kopf;
    std::string& zelle = k[size_t(BetragSpalte(bank))];
    zelle = zelle.find("Umsatz") == std::string::npos ? "Umsatz" : "Betrag";
    return k;
}

Zellen Gross(const Bank& bank)
{
    Zellen k = bank.kopf;
    for (std::string& zelle : k)
        std::transform(zelle.begin(), zelle.end(), zelle.begin(), [](char c) { return char(std::toupper(c)); });
    return k;
}

Zellen Klein(const Bank& bank)
{
    Zellen k = bank.kopf;
    for (std::string& zelle : k)
        std::transform(zelle.begin(), zelle.end(), zelle.begin(), [](char c) { return char(std::tolower(c)); });
    return k;
}

Zellen LeereZelleAmEnde(const Bank& bank)   // one added, or the one there dropped
{
    Zellen k = bank.kopf;
    if (k.back().empty())
        k.pop_back();
    else
        k.emplace_back();
    return k;
}

Zellen AlleAnders(const Bank& bank)   // "Feld A", "Feld B", ...
{
    Zellen k = bank.kopf;
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = std::string("Feld ") + char('A' + i);
    return k;
}

const Umbenennung kUmbenennungen[] = {
    {"the sample's own heading", [](const Bank& bank) { return bank.kopf; }},
    {"the amount's unit added or dropped", MitEinheit},
    {"the date as Buchungsdatum", Buchungsdatum},
    {"the purpose with /Buchungsinfo", Buchungsinfo},
    {"the amount named Umsatz", AlsUmsatz},
    {"in capitals", Gross},
    {"in small letters", Klein},
    {"a trailing empty cell added or dropped", LeereZelleAmEnde},
    {"every cell named otherwise", AlleAnders},
};

/// The preamble of the next export: as in the sample, a line shorter, or
/// two lines and a blank one longer.
Lines Vorspann(const Bank& bank, int wie)
{
    Lines v = bank.vorspann;
    if (wie < 0 && !v.empty())
        v.erase(v.begin());
    if (wie > 0)
        v.insert(v.begin(), {"Hinweis;Ums\xE4tze ohne Gew\xE4hr", "Stand;aktuell", ""});
    return v;
}

}  // namespace csvkopftest

using namespace csvkopftest;

class CsvBankLayoutTest : public BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        SetDatumFormat(0);
    }

    /// A new account of \p bank as its set-up leaves it: the definition and
    /// the copy of the sample in the data folder.
    CBankingKonto Einrichten(const Bank& bank, const char* muster)
    {
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, bank.name);
        CsvImportDef& def = konto.m_csvImport;
        def.m_musterDatei = muster;
        def.m_feldtrenner = std::string(1, bank.trenner).c_str();
        def.m_kopfzeilen = int32_t(bank.vorspann.size() + 1);
        def.m_zeichensatz = bank.utf8 ? CsvImportDef::ZEICHENSATZ_UTF8 : CsvImportDef::ZEICHENSATZ_ANSI;
        def.m_format.Reset();
        def.m_format.m_datumsFormat = bank.datumsFormat;
        for (const auto& [slot, spalte] : bank.spalten)
            def.m_format.m_spalten[slot] = spalte;
        const CString pfad = GetDataFile(muster);
        EXPECT_TRUE(WriteFileAtomic(pfad, Sample(bank)));
        CStringArray lines;
        EXPECT_TRUE(ReadTextLines(lines, pfad, def.m_zeichensatz));
        def.m_spaltenzahl = CountCsvColumns(lines, def.m_feldtrenner);
        return konto;
    }

    bool Run(CBankingKonto& konto, const std::string& bytes)
    {
        m_messages.clear();
        CUmsatzImport import(konto);
        import.SetPath(WriteFile("export.csv", bytes));
        const bool ok = import.Import();
        m_zeilen = import.GetUebersprungeneZeilen();
        return ok;
    }

    /// The account's stored transactions as "date amount name|purpose|currency".
    Lines Stored(const CBankingKonto& konto)
    {
        Lines out;
        for (const CBankingItem& t : All<CBankingItem>()) {
            if (DWORD(t.m_kontoId) != konto.GetId())
                continue;
            CString s;
            s.Format("%s %d %s|%s|%s", t.m_datum.FormatIso().GetString(), t.m_betrag, t.m_name.GetString(),
                     t.m_verwendung.GetString(), t.m_waehrung.GetString());
            out.push_back(s.str());
        }
        return out;
    }

    /// The message of a file refused for the heading of \p bank's sample.
    static CString KopfFehlt(const Bank& bank)
    {
        CString zellen;
        for (size_t i = 0; i < bank.kopf.size(); ++i) {
            CString zelle(bank.kopf[i].c_str());
            zellen += (i > 0 ? "; " : "") + zelle.Trim();
        }
        CString grund, want;
        FormatStringId(grund, 29101, zellen.Left(160).GetString());
        FormatStringId(want, 29962, grund);
        return want;
    }

    std::vector<int> m_zeilen;
};

// Every bank's next export, its heading renamed as banks do and its
// preamble a line shorter or longer than the sample's, comes in whole:
// each transaction stored once, none taken for the heading, no line told
// as one that gave no transaction.
TEST_F(CsvBankLayoutTest, ARenamedHeadingRefusesNothingThatStillReads)
{
    int n = 0;
    for (const Bank& bank : kBanken) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("muster") + CString(std::to_string(n++).c_str()) + ".def";
        for (const Umbenennung& u : kUmbenennungen) {
            SCOPED_TRACE(u.what);
            for (int wie : {0, -1, 1}) {
                SCOPED_TRACE(wie);
                CBankingKonto konto = Einrichten(bank, muster);
                ASSERT_TRUE(Run(konto, Export(bank, Vorspann(bank, wie), u.kopf(bank), bank.umsaetze)))
                    << (m_messages.empty() ? "" : m_messages.back().str());
                EXPECT_EQ(Stored(konto), bank.gespeichert);
                CString want;
                FormatStringId(want, 29124, int(bank.gespeichert.size()));
                EXPECT_EQ(m_messages, std::vector<CString>{want});
            }
        }
    }
}

// What does not read in the account's columns is still refused, naming
// the sample's heading, and nothing is stored: a column inserted before
// the others, the amount's column exchanged with the purpose's or with
// another amount's (a balance, a fee, debit and credit), another bank's
// export, an export without its heading. Without the sample, another
// bank's layout is refused naming the line where its transactions begin.
TEST_F(CsvBankLayoutTest, WhatNoLongerReadsInTheAccountsColumnsIsRefused)
{
    const size_t banken = std::size(kBanken);
    int gelesen = 0;   // other banks' exports that read
    for (size_t b = 0; b < banken; ++b) {
        const Bank& bank = kBanken[b];
        SCOPED_TRACE(bank.name);
        std::vector<std::pair<const char*, std::string>> faelle;
        // A column put in front: each read column holds its neighbour's.
        std::vector<Zellen> verschoben = bank.umsaetze;
        for (Zellen& z : verschoben)
            z.insert(z.begin(), "Sonstiges");
        Zellen kopf = bank.kopf;
        kopf.insert(kopf.begin(), "Kategorie");
        faelle.emplace_back("a column inserted in front", Export(bank, bank.vorspann, kopf, verschoben));
        // The amount and the purpose exchanged.
        const int betrag = BetragSpalte(bank);
        const int text = ErsteSpalte(bank, {CsvFormat::SLOT_VERWENDUNG, CsvFormat::SLOT_BUCHUNGSTEXT});
        std::vector<Zellen> getauscht;
        for (const Zellen& z : bank.umsaetze)
            getauscht.push_back(Getauscht(z, betrag, text));
        faelle.emplace_back("the amount and the purpose exchanged",
                            Export(bank, bank.vorspann, Getauscht(bank.kopf, betrag, text), getauscht));
        // Two amounts exchanged, whose lines still read: only the heading
        // tells.
        const int andere = ErsteSpalte(bank, {CsvFormat::SLOT_HABEN, CsvFormat::SLOT_GEBUEHR, CsvFormat::SLOT_SALDO});
        if (andere >= 0) {
            getauscht.clear();
            for (const Zellen& z : bank.umsaetze)
                getauscht.push_back(Getauscht(z, betrag, andere));
            faelle.emplace_back("two amount columns exchanged",
                                Export(bank, bank.vorspann, Getauscht(bank.kopf, betrag, andere), getauscht));
        }
        faelle.emplace_back("no heading", Export(bank, bank.vorspann, {}, bank.umsaetze));
        for (const auto& [what, datei] : faelle) {
            SCOPED_TRACE(what);
            CBankingKonto konto = Einrichten(bank, "muster.def");
            EXPECT_FALSE(Run(konto, datei));
            EXPECT_EQ(m_messages, std::vector<CString>{KopfFehlt(bank)});
            EXPECT_TRUE(Stored(konto).empty());
        }
        // Every other bank's export is refused, or read as what it is where
        // its lines hold in the account's columns just what they feed (two
        // banks of one layout but for the names of their columns).
        for (size_t a = 1; a < banken; ++a) {
            const Bank& andere = kBanken[(b + a) % banken];
            SCOPED_TRACE(andere.name);
            CBankingKonto konto = Einrichten(bank, "muster.def");
            if (Run(konto, Sample(andere))) {
                EXPECT_EQ(Stored(konto), andere.gespeichert);
                ++gelesen;
            } else {
                EXPECT_EQ(m_messages, std::vector<CString>{KopfFehlt(bank)});
                EXPECT_TRUE(Stored(konto).empty());
            }
        }
    }
    EXPECT_LE(gelesen, 2);

    // The copy gone: the direct bank's account reads the other direct
    // bank's export, date and amount where it reads them, but an account
    // number where it reads the balance and a bank code where the currency.
    CBankingKonto konto = Einrichten(kBanken[3], "weg.def");
    ASSERT_EQ(std::remove(GetDataFile("weg.def").GetString()), 0);
    const Bank& andere = kBanken[2];
    EXPECT_FALSE(Run(konto, Sample(andere)));
    CString grund, want;
    FormatStringId(grund, 29106, int(andere.vorspann.size() + 2));
    FormatStringId(want, 29962, grund);
    EXPECT_EQ(m_messages, std::vector<CString>{want});
    EXPECT_TRUE(Stored(konto).empty());
}
