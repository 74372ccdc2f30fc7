// The heading of a bank's CSV export as the import finds it: banks rename
// its cells now and then, and write a line more or less before it. Exports
// of nineteen banks' layouts, each read by an account set up from its
// sample, come in whole with every heading a bank might write instead,
// before a shorter or longer preamble; what is refused still is refused:
// columns moved or exchanged, however the bank heads them, another bank's
// layout, no heading.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BankingFixture.h"
#include "banking/CsvKopf.h"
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
    const char* felder;           // what each column holds, by FeldCode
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
      {"DE12500105170000123456", "28.02.25", "03.03.25", "GUTSCHR. UEBERWEISUNG", "Rechnung 17", "Kunde Meier",
       "DE44500105175407324931", "INGDDEFFXXX", "1190,00", "EUR", "Umsatz gebucht"}},
     {},
     {{CsvFormat::SLOT_DATUM, 1}, {CsvFormat::SLOT_BUCHUNGSTEXT, 3}, {CsvFormat::SLOT_VERWENDUNG, 4},
      {CsvFormat::SLOT_NAME, 5}, {CsvFormat::SLOT_KONTONUMMER, 6}, {CsvFormat::SLOT_BANK, 7},
      {CsvFormat::SLOT_BETRAG, 8}, {CsvFormat::SLOT_WAEHRUNG, 9}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "-bvTPNKBaW-"},
    {"cooperative bank: a long preamble, the debit or credit in an unnamed last column",
     ';', false,
     {"Volksbank Musterstadt eG", "", "Umsatzanzeige", "", "BLZ:;10090000;;Datum:;03.03.2025",
      "Konto:;1234567;;Uhrzeit:;10:15:00", "Abfrage von:;Erika Mustermann;;Kontoinhaber:;Erika Mustermann", "",
      "Zeitraum:;;;von:;01.02.2025", ";;;bis:;03.03.2025", ""},
     {"Buchungstag", "Valuta", "Auftraggeber/Zahlungsempf\xE4nger", "Empf\xE4nger/Zahlungspflichtiger", "Konto-Nr.",
      "IBAN", "BLZ", "BIC", "Vorgang/Verwendungszweck", "Kundenreferenz", "W\xE4hrung", "Umsatz", ""},
     {{"03.03.2025", "03.03.2025", "Erika Mustermann", "Stadtwerke", "", "DE02100100100006820101", "", "PBNKDEFFXXX",
       "Abschlag M\xE4rz", "", "EUR", "84,50", "S"},
      {"28.02.2025", "03.03.2025", "Erika Mustermann", "Kunde Meier", "", "DE44500105175407324931", "", "INGDDEFFXXX",
       "Rechnung 17", "", "EUR", "1.190,00", "H"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 3}, {CsvFormat::SLOT_KONTONUMMER, 5},
      {CsvFormat::SLOT_BANK, 7}, {CsvFormat::SLOT_VERWENDUNG, 8}, {CsvFormat::SLOT_WAEHRUNG, 10},
      {CsvFormat::SLOT_BETRAG, 11}, {CsvFormat::SLOT_KENNZEICHEN, 12}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "bvNNKKBBP-WaM"},
    {"direct bank: quoted cells, its balance before, a separator after the last cell",
     ';', true,
     {"\"Kontonummer:\";\"DE98 1203 0000 0012 3456 78 / Girokonto\";", "", "\"Von:\";\"01.02.2025\";",
      "\"Bis:\";\"03.03.2025\";", "\"Kontostand vom 03.03.2025:\";\"1.059,60 EUR\";", ""},
     {"Buchungstag", "Wertstellung", "Buchungstext", "Auftraggeber / Beg\xFCnstigter", "Verwendungszweck",
      "Kontonummer", "BLZ", "Betrag (EUR)", "Gl\xE4ubiger-ID", "Mandatsreferenz", "Kundenreferenz", ""},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Stadtwerke", "Abschlag M\xE4rz", "DE02100100100006820101",
       "PBNKDEFFXXX", "-84,50", "DE98ZZZ09999999999", "M-123", "", ""},
      {"28.02.2025", "03.03.2025", "Gutschrift", "Kunde Meier", "Rechnung 17", "DE44500105175407324931",
       "INGDDEFFXXX", "1.190,00", "", "", "", ""}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_NAME, 3},
      {CsvFormat::SLOT_VERWENDUNG, 4}, {CsvFormat::SLOT_KONTONUMMER, 5}, {CsvFormat::SLOT_BANK, 6},
      {CsvFormat::SLOT_BETRAG, 7}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "bvTNPKBa----"},
    {"direct bank, newest first: balance and amount, each with its currency",
     ';', false,
     {"Umsatzanzeige;Datei erstellt am: 03.03.2025 10:15", ";Letztes Update: aktuell", "",
      "IBAN;DE12 5001 0517 0000 1234 56", "Kontoname;Girokonto", "Bank;Direktbank", "Kunde;Erika Mustermann",
      "Zeitraum;01.02.2025 - 03.03.2025", "Saldo;1.059,60;EUR", "", "Sortierung;Datum absteigend", "",
      "In der CSV-Datei finden Sie alle bereits gebuchten Ums\xE4tze.", ""},
     {"Buchung", "Valuta", "Auftraggeber/Empf\xE4nger", "Buchungstext", "Verwendungszweck", "Saldo", "W\xE4hrung",
      "Betrag", "W\xE4hrung"},
     {{"03.03.2025", "03.03.2025", "Stadtwerke", "Lastschrift", "Abschlag M\xE4rz", "1.059,60", "EUR", "-84,50", "EUR"},
      {"28.02.2025", "03.03.2025", "Kunde Meier", "Gutschrift", "Rechnung 17", "1.144,10", "EUR", "1.190,00", "EUR"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 2}, {CsvFormat::SLOT_BUCHUNGSTEXT, 3},
      {CsvFormat::SLOT_VERWENDUNG, 4}, {CsvFormat::SLOT_SALDO, 5}, {CsvFormat::SLOT_WAEHRUNG, 6},
      {CsvFormat::SLOT_BETRAG, 7}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "bvNTPSWaW"},
    {"commercial bank: no preamble, the purpose alone, amounts without grouping",
     ';', false, {},
     {"Buchungstag", "Wertstellung", "Umsatzart", "Buchungstext", "Betrag", "W\xE4hrung", "Auftraggeberkonto",
      "Bankleitzahl Auftraggeberkonto", "IBAN Auftraggeberkonto", "Kategorie"},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Stadtwerke Abschlag M\xE4rz", "-84,5", "EUR", "", "",
       "DE02100100100006820101", "Wohnen"},
      {"28.02.2025", "03.03.2025", "Gutschrift", "Kunde Meier Rechnung 17", "1190", "EUR", "", "",
       "DE44500105175407324931", "Einnahmen"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_VERWENDUNG, 3},
      {CsvFormat::SLOT_BETRAG, 4}, {CsvFormat::SLOT_WAEHRUNG, 5}, {CsvFormat::SLOT_KONTONUMMER, 8}},
     CsvFormat::DATUM_BENUTZER, false,
     {"2025-03-03 -8450 |Stadtwerke Abschlag M\xE4rz|EUR", "2025-02-28 119000 |Kunde Meier Rechnung 17|EUR"}, "bvTPaWKBK-"},
    {"big bank: debit and credit columns, the period before, the balance after",
     ';', false,
     {"Ums\xE4tze Girokonto;;;;Kundennummer: 123 4567890 00", "01.02.2025 - 03.03.2025",
      "Letzter Kontostand;;;;1.059,60;EUR", ""},
     {"Buchungstag", "Wert", "Umsatzart", "Beg\xFCnstigter / Auftraggeber", "Verwendungszweck", "IBAN", "BIC",
      "Kundenreferenz", "Mandatsreferenz ", "Gl\xE4ubiger ID", "Fremde Geb\xFChren", "Betrag", "Abweichender Empf\xE4nger",
      "Anzahl der Auftr\xE4ge", "Anzahl der Schecks", "Soll", "Haben", "W\xE4hrung"},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Stadtwerke", "Abschlag M\xE4rz", "DE02100100100006820101",
       "PBNKDEFFXXX", "", "M-123", "DE98ZZZ09999999999", "", "", "", "", "", "-84,50", "", "EUR"},
      {"28.02.2025", "03.03.2025", "Gutschrift", "Kunde Meier", "Rechnung 17", "DE44500105175407324931",
       "INGDDEFFXXX", "", "", "", "", "", "", "", "", "", "1.190,00", "EUR"}},
     {"Kontostand;03.03.2025;;;1.059,60;EUR"},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 3}, {CsvFormat::SLOT_VERWENDUNG, 4},
      {CsvFormat::SLOT_KONTONUMMER, 5}, {CsvFormat::SLOT_BANK, 6}, {CsvFormat::SLOT_SOLL, 15},
      {CsvFormat::SLOT_HABEN, 16}, {CsvFormat::SLOT_WAEHRUNG, 17}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "bvTNPKB---gaN--shW"},
    {"online broker's bank: quoted, the balances before and after, one amount column in euros",
     ';', true,
     {";", "\"Ums\xE4tze Girokonto\";\"Zeitraum: 30 Tage\";", "\"Neuer Kontostand\";\"1.059,60 EUR\";", ""},
     {"Buchungstag", "Wertstellung (Valuta)", "Vorgang", "Buchungstext", "Umsatz in EUR", ""},
     {{"03.03.2025", "03.03.2025", "Lastschrift / Belastung", "Stadtwerke Abschlag M\xE4rz", "-84,50", ""},
      {"28.02.2025", "03.03.2025", "\xDC" "bertrag / \xDC" "berweisung", "Kunde Meier Rechnung 17", "1.190,00", ""}},
     {"", "\"Alter Kontostand\";\"1.144,10 EUR\";"},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_VERWENDUNG, 3},
      {CsvFormat::SLOT_BETRAG, 4}},
     CsvFormat::DATUM_BENUTZER, false,
     {"2025-03-03 -8450 |Stadtwerke Abschlag M\xE4rz|EUR", "2025-02-28 119000 |Kunde Meier Rechnung 17|EUR"}, "bvTPa-"},
    {"postal bank: amounts and balance with the euro sign",
     ';', false,
     {"Umsatzauskunft - gebuchte Ums\xE4tze", "Konto;Girokonto DE12 1001 0010 0123 4567 89",
      "Filter;Zeitraum: 01.02.2025 - 03.03.2025", "Kontostand;1.059,60 \x80", ""},
     {"Buchungstag", "Wert", "Umsatzart", "Buchungsdetails", "Auftraggeber", "Empf\xE4nger", "Betrag (\x80)",
      "Saldo (\x80)"},
     {{"03.03.2025", "03.03.2025", "Lastschrift", "Abschlag M\xE4rz", "Erika Mustermann", "Stadtwerke",
       "-84,50 \x80", "1.059,60 \x80"},
      {"28.02.2025", "03.03.2025", "Gutschrift", "Rechnung 17", "Kunde Meier", "Erika Mustermann", "1.190,00 \x80",
       "1.144,10 \x80"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BUCHUNGSTEXT, 2}, {CsvFormat::SLOT_VERWENDUNG, 3},
      {CsvFormat::SLOT_NAME, 5}, {CsvFormat::SLOT_BETRAG, 6}, {CsvFormat::SLOT_SALDO, 7}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "bvTPNNaS"},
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
     {kLastschrift, "2025-02-28 119000 Kunde Meier|Rechnung 17\r\nKundennr. 4711|EUR"}, "bNKTPafW-"},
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
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "b--NT-Wagn--P"},
};

/// More banks' exports, as they head their columns today: a savings bank's
/// whole CSV-CAMT export, direct banks, a cooperative bank's new layout, a
/// smartphone bank's English and German exports with an amount in another
/// currency, a payment service's English export, and two exports of a
/// card bank with debit and credit or a fee.
const Bank kWeitereBanken[] = {
    {"savings bank, CSV-CAMT: all seventeen columns, an original amount and a fee of returned debits",
     ';', true, {},
     {"Auftragskonto", "Buchungstag", "Valutadatum", "Buchungstext", "Verwendungszweck", "Glaeubiger ID",
      "Mandatsreferenz", "Kundenreferenz (End-to-End)", "Sammlerreferenz", "Lastschrift Ursprungsbetrag",
      "Auslagenersatz Ruecklastschrift", "Beguenstigter/Zahlungspflichtiger", "Kontonummer/IBAN", "BIC (SWIFT-Code)",
      "Betrag", "Waehrung", "Info"},
     {{"DE12500105170000123456", "03.03.25", "03.03.25", "FOLGELASTSCHRIFT", "Abschlag M\xE4rz", "DE98ZZZ09999999999",
       "M-123", "NOTPROVIDED", "", "", "", "Stadtwerke", "DE02100100100006820101", "PBNKDEFFXXX", "-84,50", "EUR",
       "Umsatz gebucht"},
      {"DE12500105170000123456", "28.02.25", "03.03.25", "GUTSCHR. UEBERWEISUNG", "Rechnung 17", "", "", "RE-17", "", "",
       "", "Kunde Meier", "DE44500105175407324931", "INGDDEFFXXX", "1190,00", "EUR", "Umsatz gebucht"},
      {"DE12500105170000123456", "27.02.25", "27.02.25", "RUECKLASTSCHRIFT", "Beitrag 2025", "", "", "", "", "12,00",
       "3,00", "Sportverein", "DE89370400440532013000", "COBADEFFXXX", "-15,00", "EUR", "Umsatz gebucht"}},
     {},
     {{CsvFormat::SLOT_DATUM, 1}, {CsvFormat::SLOT_BUCHUNGSTEXT, 3}, {CsvFormat::SLOT_VERWENDUNG, 4},
      {CsvFormat::SLOT_NAME, 11}, {CsvFormat::SLOT_KONTONUMMER, 12}, {CsvFormat::SLOT_BANK, 13},
      {CsvFormat::SLOT_BETRAG, 14}, {CsvFormat::SLOT_WAEHRUNG, 15}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift, "2025-02-27 -1500 Sportverein|Beitrag 2025|EUR"},
     "-bvTP----fgNKBaW-"},
    {"direct bank, new layout: UTF-8, payer and payee, its balance before",
     ';', true,
     {"\"Girokonto\";\"DE12120300000012345678\"", "\"Zeitraum:\";\"01.02.2025 - 03.03.2025\"",
      "\"Kontostand vom 03.03.2025:\";\"1.059,60 \x80\"", ""},
     {"Buchungsdatum", "Wertstellung", "Status", "Zahlungspflichtige*r", "Zahlungsempf\xE4nger*in", "Verwendungszweck",
      "Umsatztyp", "IBAN", "Betrag (\x80)", "Gl\xE4ubiger-ID", "Mandatsreferenz", "Kundenreferenz"},
     {{"03.03.25", "03.03.25", "Gebucht", "Erika Mustermann", "Stadtwerke", "Abschlag M\xE4rz", "Ausgang",
       "DE02100100100006820101", "-84,5", "DE98ZZZ09999999999", "M-123", ""},
      {"28.02.25", "03.03.25", "Gebucht", "Kunde Meier", "Erika Mustermann", "Rechnung 17", "Eingang",
       "DE44500105175407324931", "1.190", "", "", "RE-17"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 4}, {CsvFormat::SLOT_VERWENDUNG, 5},
      {CsvFormat::SLOT_BUCHUNGSTEXT, 6}, {CsvFormat::SLOT_KONTONUMMER, 7}, {CsvFormat::SLOT_BETRAG, 8}},
     CsvFormat::DATUM_BENUTZER, true, {kLastschrift, kGutschrift}, "bv-NNPTKa---"},
    {"direct bank with a broker: account and bank code as IBAN / Konto-Nr. and BIC / BLZ",
     ';', false, {},
     {"Buchung", "Valuta", "Sender / Empf\xE4nger", "IBAN / Konto-Nr.", "BIC / BLZ", "Buchungstext", "Verwendungszweck",
      "Kategorie", "Stichw\xF6rter", "Umsatz geteilt", "Betrag in EUR"},
     {{"03.03.2025", "03.03.2025", "Stadtwerke", "DE02100100100006820101", "PBNKDEFFXXX", "Lastschrift",
       "Abschlag M\xE4rz", "Wohnen", "", "nein", "-84,50"},
      {"28.02.2025", "03.03.2025", "Kunde Meier", "DE44500105175407324931", "INGDDEFFXXX", "Gutschrift", "Rechnung 17",
       "Einnahmen", "", "nein", "1.190,00"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 2}, {CsvFormat::SLOT_KONTONUMMER, 3}, {CsvFormat::SLOT_BANK, 4},
      {CsvFormat::SLOT_BUCHUNGSTEXT, 5}, {CsvFormat::SLOT_VERWENDUNG, 6}, {CsvFormat::SLOT_BETRAG, 10}},
     CsvFormat::DATUM_BENUTZER, false, {kLastschrift, kGutschrift}, "bvNKBTP---a"},
    {"cooperative bank, new layout: the account's own columns first, the balance after each booking",
     ';', false, {},
     {"Bezeichnung Auftragskonto", "IBAN Auftragskonto", "BIC Auftragskonto", "Bankname Auftragskonto", "Buchungstag",
      "Valutadatum", "Name Zahlungsbeteiligter", "IBAN Zahlungsbeteiligter", "BIC (SWIFT-Code) Zahlungsbeteiligter",
      "Buchungstext", "Verwendungszweck", "Betrag", "Waehrung", "Saldo nach Buchung", "Bemerkung", "Kategorie",
      "Steuerrelevant", "Glaeubiger ID", "Mandatsreferenz"},
     {{"Girokonto", "DE12500105170000123456", "GENODEF1XXX", "Volksbank Musterstadt", "03.03.2025", "03.03.2025",
       "Stadtwerke", "DE02100100100006820101", "PBNKDEFFXXX", "Lastschrift", "Abschlag M\xE4rz", "-84,50", "EUR",
       "1.059,60", "", "", "", "DE98ZZZ09999999999", "M-123"},
      {"Girokonto", "DE12500105170000123456", "GENODEF1XXX", "Volksbank Musterstadt", "28.02.2025", "03.03.2025",
       "Kunde Meier", "DE44500105175407324931", "INGDDEFFXXX", "Gutschrift", "Rechnung 17", "1.190,00", "EUR",
       "1.144,10", "", "", "", "", ""}},
     {},
     {{CsvFormat::SLOT_DATUM, 4}, {CsvFormat::SLOT_NAME, 6}, {CsvFormat::SLOT_KONTONUMMER, 7}, {CsvFormat::SLOT_BANK, 8},
      {CsvFormat::SLOT_BUCHUNGSTEXT, 9}, {CsvFormat::SLOT_VERWENDUNG, 10}, {CsvFormat::SLOT_BETRAG, 11},
      {CsvFormat::SLOT_WAEHRUNG, 12}, {CsvFormat::SLOT_SALDO, 13}},
     CsvFormat::DATUM_BENUTZER, true, {kLastschrift, kGutschrift}, "----bvNKBTPaWS-----"},
    {"smartphone bank, English: a card payment in dollars, its amount in euros and as paid",
     ',', true, {},
     {"Booking Date", "Value Date", "Partner Name", "Partner Iban", "Type", "Payment Reference", "Account Name",
      "Amount (EUR)", "Original Amount", "Original Currency", "Exchange Rate"},
     {{"2025-03-03", "2025-03-04", "Coffee Shop NYC", "", "Presentment", "", "Hauptkonto", "-9.25", "-10.0", "USD",
       "1.0811"},
      {"2025-03-03", "2025-03-03", "Stadtwerke", "DE02100100100006820101", "Direct Debit", "Abschlag M\xE4rz",
       "Hauptkonto", "-84.5", "", "", ""},
      {"2025-02-28", "2025-03-03", "Kunde Meier", "DE44500105175407324931", "Credit Transfer", "Rechnung 17",
       "Hauptkonto", "1190.0", "", "", ""}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 2}, {CsvFormat::SLOT_KONTONUMMER, 3},
      {CsvFormat::SLOT_BUCHUNGSTEXT, 4}, {CsvFormat::SLOT_VERWENDUNG, 5}, {CsvFormat::SLOT_BETRAG, 7}},
     CsvFormat::DATUM_ISO, true, {"2025-03-03 -925 Coffee Shop NYC||EUR", kLastschrift, kGutschrift}, "bvNKTP-afW-"},
    {"smartphone bank, German: a card payment in dollars, a category",
     ',', true, {},
     {"Datum", "Empf\xE4nger", "Kontonummer", "Transaktionstyp", "Verwendungszweck", "Kategorie", "Betrag (EUR)",
      "Betrag (Fremdw\xE4hrung)", "Fremdw\xE4hrung", "Wechselkurs"},
     {{"2025-03-03", "Coffee Shop NYC", "", "MasterCard Zahlung", "", "Essen & Trinken", "-9.25", "-10.0", "USD",
       "1.0811"},
      {"2025-03-03", "Stadtwerke", "DE02100100100006820101", "Lastschrift", "Abschlag M\xE4rz", "Haushalt", "-84.5", "",
       "", ""},
      {"2025-02-28", "Kunde Meier", "DE44500105175407324931", "Gutschrift", "Rechnung 17", "Einkommen", "1190.0", "", "",
       ""}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 1}, {CsvFormat::SLOT_KONTONUMMER, 2},
      {CsvFormat::SLOT_BUCHUNGSTEXT, 3}, {CsvFormat::SLOT_VERWENDUNG, 4}, {CsvFormat::SLOT_BETRAG, 6}},
     CsvFormat::DATUM_ISO, true, {"2025-03-03 -925 Coffee Shop NYC||EUR", kLastschrift, kGutschrift}, "bNKTP-afW-"},
    {"payment service, English: gross, fee and net, the balance last",
     ',', true, {},
     {"Date", "Time", "TimeZone", "Name", "Type", "Status", "Currency", "Gross", "Fee", "Net", "From Email Address",
      "To Email Address", "Transaction ID", "Subject", "Balance"},
     {{"03/03/2025", "10:15:00", "CET", "Stadtwerke", "Direct Debit Payment", "Completed", "EUR", "-84.50", "0.00",
       "-84.50", "info@stadtwerke.example", "erika@example.org", "5XY12345AB", "Abschlag M\xE4rz", "1,059.60"},
      {"28/02/2025", "16:40:12", "CET", "Kunde Meier", "Payment Received", "Completed", "EUR", "1,190.00", "-34.86",
       "1,155.14", "meier@kunde.example", "erika@example.org", "7AB98765CD", "Rechnung 17", "1,144.10"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 3}, {CsvFormat::SLOT_BUCHUNGSTEXT, 4},
      {CsvFormat::SLOT_WAEHRUNG, 6}, {CsvFormat::SLOT_BETRAG, 7}, {CsvFormat::SLOT_GEBUEHR, 8},
      {CsvFormat::SLOT_KONTONUMMER, 10}, {CsvFormat::SLOT_VERWENDUNG, 13}},
     CsvFormat::DATUM_BENUTZER, true, {kLastschrift, kGutschrift}, "b--NT-Wagn---PS"},
    {"card bank, English: paid out and paid in, the balance after each",
     ';', false, {},
     {"Completed Date", "Reference", "Paid Out (EUR)", "Paid In (EUR)", "Exchange Out", "Exchange In", "Balance (EUR)",
      "Category"},
     {{"03.03.2025", "Stadtwerke Abschlag M\xE4rz", "84.50", "", "", "", "1059.60", "utilities"},
      {"28.02.2025", "Kunde Meier Rechnung 17", "", "1190.00", "", "", "1144.10", "transfers"}},
     {},
     {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_VERWENDUNG, 1}, {CsvFormat::SLOT_SOLL, 2}, {CsvFormat::SLOT_HABEN, 3}},
     CsvFormat::DATUM_BENUTZER, false,
     {"2025-03-03 -8450 |Stadtwerke Abschlag M\xE4rz|EUR", "2025-02-28 119000 |Kunde Meier Rechnung 17|EUR"},
     "bPsh--S-"},
    {"card bank, English: started and completed (their dates without the time), amount, fee and currency",
     ',', false, {},
     {"Type", "Product", "Started Date", "Completed Date", "Description", "Amount", "Fee", "Currency", "State", "Balance"},
     {{"CARD_PAYMENT", "Current", "2025-03-02", "2025-03-03", "Stadtwerke Abschlag M\xE4rz", "-84.50",
       "-0.50", "EUR", "COMPLETED", "1059.60"},
      {"TOPUP", "Current", "2025-02-27", "2025-02-28", "Kunde Meier Rechnung 17", "1190.00", "0.00",
       "EUR", "COMPLETED", "1144.10"}},
     {},
     {{CsvFormat::SLOT_BUCHUNGSTEXT, 0}, {CsvFormat::SLOT_DATUM, 3}, {CsvFormat::SLOT_VERWENDUNG, 4},
      {CsvFormat::SLOT_BETRAG, 5}, {CsvFormat::SLOT_GEBUEHR, 6}, {CsvFormat::SLOT_WAEHRUNG, 7}},
     CsvFormat::DATUM_BENUTZER, false,
     {"2025-03-03 -8450 |Stadtwerke Abschlag M\xE4rz|EUR", "2025-02-28 119000 |Kunde Meier Rechnung 17|EUR"},
     "T-bbPagW-S"},
};

/// Every bank's layout of both lists.
std::vector<Bank> AlleBanken()
{
    std::vector<Bank> banken(std::begin(kBanken), std::end(kBanken));
    banken.insert(banken.end(), std::begin(kWeitereBanken), std::end(kWeitereBanken));
    return banken;
}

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

/// \p zelle without the unit a bank writes after an amount's name.
std::string Grundname(std::string zelle)
{
    for (const char* einheit : {" (EUR)", " (\x80)", " in EUR"})
        if (const size_t pos = zelle.find(einheit); pos != std::string::npos)
            zelle.erase(pos);
    return zelle;
}

Zellen AlsUmsatzInEur(const Bank& bank)   // "Umsatz in EUR" for "Betrag", "Betrag (EUR)" for "Umsatz in EUR"
{
    Zellen k = bank.kopf;
    std::string& zelle = k[size_t(BetragSpalte(bank))];
    zelle = zelle.find("Umsatz") == std::string::npos ? "Umsatz in EUR" : "Betrag (EUR)";
    return k;
}

Zellen MitEuroZeichen(const Bank& bank)   // "Betrag (\x80)", "Soll (\x80)"
{
    Zellen k = bank.kopf;
    for (const int spalte : {BetragSpalte(bank), Spalte(bank, CsvFormat::SLOT_HABEN)})
        if (spalte >= 0)
            k[size_t(spalte)] = Grundname(k[size_t(spalte)]) + " (\x80)";
    return k;
}

Zellen MitGenderzeichen(const Bank& bank)   // "Empf\xE4nger*in", "Zahlungsbeteiligte*r"
{
    Zellen k = bank.kopf;
    const int name = Spalte(bank, CsvFormat::SLOT_NAME);
    if (name >= 0)
        k[size_t(name)] += k[size_t(name)].back() == 'r' ? "*in" : "*r";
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
    {"the amount named Umsatz in EUR", AlsUmsatzInEur},
    {"the amounts with the euro sign", MitEuroZeichen},
    {"the name with a gender mark", MitGenderzeichen},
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
    /// the copy of the sample in the data folder. The transactions of the
    /// cases before are gone from the book: each import and each look at
    /// what it stored goes through the stored transactions, which would
    /// otherwise grow with every case.
    CBankingKonto Einrichten(const Bank& bank, const char* muster)
    {
        std::vector<DWORD> ids;
        for (CBankingItem t; t.ReadNext();)
            ids.push_back(t.GetId());
        for (const DWORD id : ids) {
            CBankingItem t;
            EXPECT_TRUE(GetMainStore().LoadRecord(t, id));
            t.SetStatus(0);
            EXPECT_TRUE(GetMainStore().SaveRecord(t));
        }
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
        // Written only when it changes: most cases set up from the sample before.
        const CString pfad = GetDataFile(muster);
        const std::string sample = Sample(bank);
        std::ifstream alt(pfad.GetString(), std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(alt), std::istreambuf_iterator<char>()) != sample) {
            EXPECT_TRUE(WriteFileAtomic(pfad, sample));
        }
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
        // Read one by one: the store holds the transactions of every case before.
        for (CBankingItem t; t.ReadNext();) {
            if (DWORD(t.m_kontoId) != konto.GetId())
                continue;
            CString s;
            s.Format("%s %d %s|%s|%s", t.m_datum.FormatIso().GetString(), t.m_betrag, t.m_name.GetString(),
                     t.m_verwendung.GetString(), t.m_waehrung.GetString());
            out.push_back(s.str());
        }
        return out;
    }

    /// The message of a file refused for the heading of \p bank's sample:
    /// its cells whole, or as many as fit into 160 characters with "; \x85"
    /// after them.
    static CString KopfFehlt(const Bank& bank)
    {
        std::string zellen;
        for (size_t i = 0; i < bank.kopf.size(); ++i)
            zellen += (i > 0 ? "; " : "") + Trimmed(bank.kopf[i]);
        if (zellen.size() > 160) {
            std::string gekuerzt;
            for (size_t i = 0; i < bank.kopf.size(); ++i) {
                const std::string mehr = gekuerzt + Trimmed(bank.kopf[i]) + "; ";
                if (mehr.size() + 1 > 160)
                    break;
                gekuerzt = mehr;
            }
            zellen = gekuerzt + "\x85";
        }
        CString grund, want;
        FormatStringId(grund, 29101, zellen.c_str());
        FormatStringId(want, 29962, grund);
        return want;
    }

    static std::string Trimmed(const std::string& zelle)
    {
        const size_t a = zelle.find_first_not_of(' ');
        return a == std::string::npos ? std::string() : zelle.substr(a, zelle.find_last_not_of(' ') - a + 1);
    }

    /// The message of a file refused for a heading \p kopf that names
    /// over column \p spalte of \p bank's sample its column \p andere.
    static CString Verschoben(const Bank& bank, const Zellen& kopf, int spalte, int andere)
    {
        CString grund, want;
        FormatStringId(grund, 29107, spalte + 1, Zelle(bank.kopf, spalte).c_str(), Zelle(kopf, spalte).c_str(),
                       andere + 1, Zelle(bank.kopf, andere).c_str());
        FormatStringId(want, 29962, grund);
        return want;
    }

    /// The message of a file refused for a heading \p kopf that names over
    /// column \p andere the sample's name of column \p spalte, which the
    /// account reads and \p kopf names otherwise.
    static CString Gewandert(const Bank& bank, const Zellen& kopf, int spalte, int andere)
    {
        CString grund, want;
        FormatStringId(grund, 29171, spalte + 1, Zelle(bank.kopf, spalte).c_str(), Zelle(kopf, spalte).c_str(),
                       Zelle(kopf, andere).c_str(), andere + 1, Zelle(bank.kopf, andere).c_str());
        FormatStringId(want, 29962, grund);
        return want;
    }

    /// The message of a file refused for a heading \p kopf that names what
    /// the account reads from column \p spalte over column \p andere too.
    static CString Doppelt(const Bank& bank, const Zellen& kopf, int spalte, int andere)
    {
        CString grund, want;
        FormatStringId(grund, 29172, spalte + 1, Zelle(bank.kopf, spalte).c_str(), Zelle(kopf, spalte).c_str(),
                       andere + 1, Zelle(kopf, andere).c_str(), Zelle(bank.kopf, andere).c_str());
        FormatStringId(want, 29962, grund);
        return want;
    }

    /// Cell \p i of \p zellen trimmed; empty beyond them.
    static std::string Zelle(const Zellen& zellen, int i)
    {
        return i >= 0 && size_t(i) < zellen.size() ? Trimmed(zellen[size_t(i)]) : std::string();
    }

    /// Whether \p messages refuse a file of heading \p kopf for the heading
    /// of \p bank's sample: not found, or naming over a column the account
    /// reads another column of the sample.
    static bool KopfAbgelehnt(const Bank& bank, const Zellen& kopf, const std::vector<CString>& messages)
    {
        if (messages.size() != 1)
            return false;
        const CString& m = messages[0];
        if (m == KopfFehlt(bank))
            return true;
        // Each kind of refusal is known by words of its own before its
        // cells are compared: there are many to compare.
        using Meldung = CString (*)(const Bank&, const Zellen&, int, int);
        const std::pair<const char*, Meldung> arten[] = {
            {"Das ist in der Musterdatei die", Verschoben},
            {"hei\xDFt in dieser Datei die", Gewandert},
            {"nennt in dieser Datei aber auch", Doppelt},
        };
        const size_t breite = std::max(bank.kopf.size(), kopf.size());
        for (const auto& [worte, meldung] : arten) {
            if (m.Find(worte) < 0)
                continue;
            for (const auto& [slot, spalte] : bank.spalten)
                for (size_t andere = 0; andere < breite && size_t(spalte) < kopf.size(); ++andere)
                    if (m == meldung(bank, kopf, spalte, int(andere)))
                        return true;
        }
        if (m.Find("nur umbenannt oder ihre Pl\xE4tze") >= 0)
            for (size_t a = 0; a < bank.kopf.size() && a < kopf.size(); ++a)
                for (size_t b = a + 1; b < bank.kopf.size() && b < kopf.size(); ++b)
                    if (m == Umbenannt(bank, kopf, int(a), int(b)))
                        return true;
        return m == SpalteFehlt(bank, kopf);
    }

    /// The message of a file whose heading \p kopf (and lines) ends before
    /// a column \p bank's account reads a transaction's field from; "" when
    /// it does not.
    static CString SpalteFehlt(const Bank& bank, const Zellen& kopf)
    {
        std::pair<int, int> fehlt{-1, -1};   // column, slot
        for (const auto& [slot, spalte] : bank.spalten)
            if (slot != CsvFormat::SLOT_SALDO && spalte >= int(kopf.size()) && (fehlt.first < 0 || spalte < fehlt.first))
                fehlt = {spalte, slot};
        if (fehlt.first < 0)
            return CString();
        CString feld, grund, want;
        LoadStringTranslated(feld, 29900 + UINT(fehlt.second));
        FormatStringId(grund, 29179, fehlt.first + 1, feld.GetString(), int(kopf.size()));
        FormatStringId(want, 29962, grund);
        return want;
    }

    /// The message of a file refused for a heading \p kopf that renames the
    /// columns \p erste and \p zweite of \p bank's sample at once.
    static CString Umbenannt(const Bank& bank, const Zellen& kopf, int erste, int zweite)
    {
        CString grund, want;
        FormatStringId(grund, 29088, erste + 1, Trimmed(bank.kopf[size_t(erste)]).c_str(), zweite + 1,
                       Trimmed(bank.kopf[size_t(zweite)]).c_str(), Trimmed(kopf[size_t(erste)]).c_str(),
                       Trimmed(kopf[size_t(zweite)]).c_str());
        FormatStringId(want, 29962, grund);
        return want;
    }

    std::vector<int> m_zeilen;
};

namespace csvkopftest {

/// The account of one case: when the case ends, the transactions it
/// stored are deleted, and the account too where it was set up for the
/// case alone, so that the data file holds no more than it did before and
/// a case costs alike however many came before it (the import and the look
/// at what it stored read every transaction stored).
class KontoDesFalls {
public:
    /// \p konto is stored; with \p eigenes it goes with the case.
    explicit KontoDesFalls(CBankingKonto konto, bool eigenes = true) : konto(std::move(konto)), m_eigenes(eigenes) {}
    ~KontoDesFalls()
    {
        // Within one open of the store: one write to the disk for all.
        if (!GetMainStore().Open()) {
            ADD_FAILURE() << "the data file does not open";
            return;
        }
        std::vector<CBankingItem> weg;
        CBankingItem t;
        while (t.ReadNext())
            if (DWORD(t.m_kontoId) == konto.GetId())
                weg.push_back(t);
        for (CBankingItem& w : weg) {
            w.SetStatus(0);
            EXPECT_TRUE(GetMainStore().SaveRecord(w));
        }
        CBankingKonto gespeichert;
        if (m_eigenes && GetMainStore().LoadRecord(gespeichert, konto.GetId())) {
            gespeichert.SetStatus(0);
            EXPECT_TRUE(GetMainStore().SaveRecord(gespeichert));
        }
        GetMainStore().Close();
    }
    KontoDesFalls(const KontoDesFalls&) = delete;
    KontoDesFalls& operator=(const KontoDesFalls&) = delete;

    CBankingKonto konto;   // as it was set up; the case's import changes it

private:
    bool m_eigenes;
};

/// The data file held open over a test of many cases: what the cases write
/// reaches the disk once, when the test ends, not at the end of every
/// write. The cases are about headings, not the disk.
class DatenDateiOffen {
public:
    DatenDateiOffen() : m_offen(GetMainStore().Open()) { EXPECT_TRUE(m_offen); }
    ~DatenDateiOffen()
    {
        if (m_offen)
            GetMainStore().Close();
    }
    DatenDateiOffen(const DatenDateiOffen&) = delete;
    DatenDateiOffen& operator=(const DatenDateiOffen&) = delete;

private:
    bool m_offen;
};

/// A new account set up as \p vorlage was when it was set up: its
/// definition, over the sample the set-up left (which stays as it is). The
/// cases of a layout take their turns in it, each with the account as set
/// up: the import reads the account it is given, not its stored record.
CBankingKonto WieEingerichtet(CBankingKonto vorlage)
{
    EXPECT_TRUE(GetMainStore().InsertRecord(vorlage, true));
    return vorlage;
}

}  // namespace csvkopftest

// Every bank's next export, its heading renamed as banks do and its
// preamble a line shorter or longer than the sample's, comes in whole:
// each transaction stored once, none taken for the heading, no line told
// as one that gave no transaction.
TEST_F(CsvBankLayoutTest, ARenamedHeadingRefusesNothingThatStillReads)
{
    const DatenDateiOffen offen;
    int n = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("muster") + CString(std::to_string(n++).c_str()) + ".def";
        const KontoDesFalls vorlage(Einrichten(bank, muster));
        for (const Umbenennung& u : kUmbenennungen) {
            SCOPED_TRACE(u.what);
            for (int wie : {0, -1, 1}) {
                SCOPED_TRACE(wie);
                KontoDesFalls fall(vorlage.konto, false);
                CBankingKonto& konto = fall.konto;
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
// the sample's heading or a column whose heading names another of the
// sample's, and nothing is stored: a column inserted before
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
        std::vector<std::tuple<const char*, std::string, Zellen>> faelle;
        // A column put in front: each read column holds its neighbour's.
        std::vector<Zellen> verschoben = bank.umsaetze;
        for (Zellen& z : verschoben)
            z.insert(z.begin(), "Sonstiges");
        Zellen kopf = bank.kopf;
        kopf.insert(kopf.begin(), "Kategorie");
        faelle.emplace_back("a column inserted in front", Export(bank, bank.vorspann, kopf, verschoben), kopf);
        // The amount and the purpose exchanged.
        const int betrag = BetragSpalte(bank);
        const int text = ErsteSpalte(bank, {CsvFormat::SLOT_VERWENDUNG, CsvFormat::SLOT_BUCHUNGSTEXT});
        std::vector<Zellen> getauscht;
        for (const Zellen& z : bank.umsaetze)
            getauscht.push_back(Getauscht(z, betrag, text));
        faelle.emplace_back("the amount and the purpose exchanged",
                            Export(bank, bank.vorspann, Getauscht(bank.kopf, betrag, text), getauscht),
                            Getauscht(bank.kopf, betrag, text));
        // Two amounts exchanged, whose lines still read: only the heading
        // tells.
        const int andere = ErsteSpalte(bank, {CsvFormat::SLOT_HABEN, CsvFormat::SLOT_GEBUEHR, CsvFormat::SLOT_SALDO});
        if (andere >= 0) {
            getauscht.clear();
            for (const Zellen& z : bank.umsaetze)
                getauscht.push_back(Getauscht(z, betrag, andere));
            faelle.emplace_back("two amount columns exchanged",
                                Export(bank, bank.vorspann, Getauscht(bank.kopf, betrag, andere), getauscht),
                                Getauscht(bank.kopf, betrag, andere));
        }
        faelle.emplace_back("no heading", Export(bank, bank.vorspann, {}, bank.umsaetze), bank.kopf);
        for (const auto& [what, datei, kopf] : faelle) {
            SCOPED_TRACE(what);
            CBankingKonto konto = Einrichten(bank, "muster.def");
            EXPECT_FALSE(Run(konto, datei));
            EXPECT_TRUE(KopfAbgelehnt(bank, kopf, m_messages)) << (m_messages.empty() ? "" : m_messages[0].str());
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
                EXPECT_TRUE(KopfAbgelehnt(bank, andere.kopf, m_messages))
                    << (m_messages.empty() ? "" : m_messages[0].str());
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

namespace csvkopftest {

bool IsBetragSlot(int slot)
{
    return (slot >= CsvFormat::SLOT_BETRAG && slot <= CsvFormat::SLOT_GEBUEHR) || slot == CsvFormat::SLOT_SALDO;
}

/// The slot \p bank reads from column \p spalte; -1 when none.
int SlotVon(const Bank& bank, int spalte)
{
    for (const auto& [slot, s] : bank.spalten)
        if (s == spalte)
            return slot;
    return -1;
}

/// Whether a column the account does not read is named as an amount.
bool NenntBetrag(const std::string& zelle)
{
    for (const char* wort : {"Betrag", "Umsatz", "Soll", "Haben", "Brutto", "Netto", "Geb\xFChr", "Saldo", "Kontostand"})
        if (zelle.find(wort) != std::string::npos && zelle.find("Umsatzart") == std::string::npos)
            return true;
    return false;
}

/// A renaming of one heading cell as banks make them: \p zelle of a
/// column read by \p slot (-1: not read), \p betrag when it names an amount.
struct Zellumbenennung {
    const char* what;
    std::string (*zelle)(const std::string& zelle, int slot, bool betrag);
};

const Zellumbenennung kZellumbenennungen[] = {
    {"as it was", [](const std::string& z, int, bool) { return z; }},
    {"an amount with (EUR)", [](const std::string& z, int, bool b) { return b ? Grundname(z) + " (EUR)" : z; }},
    {"an amount in EUR", [](const std::string& z, int, bool b) { return b ? Grundname(z) + " in EUR" : z; }},
    {"an amount with the euro sign", [](const std::string& z, int, bool b) { return b ? Grundname(z) + " (\x80)" : z; }},
    {"in capitals",
     [](const std::string& z, int, bool) {
         std::string g = z;
         std::transform(g.begin(), g.end(), g.begin(), [](char c) { return char(std::toupper(c)); });
         return g;
     }},
    {"a name with its gender mark",
     [](const std::string& z, int slot, bool) { return slot == CsvFormat::SLOT_NAME ? z + "*in" : z; }},
    {"another word for what it holds",
     [](const std::string& z, int slot, bool) -> std::string {
         switch (slot) {
         case CsvFormat::SLOT_BETRAG:
         case CsvFormat::SLOT_BETRAG_KZ:
             return z.find("Umsatz") == std::string::npos ? "Umsatz in EUR" : "Betrag";
         case CsvFormat::SLOT_SOLL:
             return "Soll (EUR)";
         case CsvFormat::SLOT_HABEN:
             return "Haben (EUR)";
         case CsvFormat::SLOT_GEBUEHR:
             return "Geb\xFChren";
         case CsvFormat::SLOT_SALDO:
             return "Kontostand";
         case CsvFormat::SLOT_NAME:
             return "Zahlungsbeteiligter";
         case CsvFormat::SLOT_VERWENDUNG:
             return "Verwendung";
         case CsvFormat::SLOT_BUCHUNGSTEXT:
             return "Buchungstext";
         default:
             return z;
         }
     }},
};

}  // namespace csvkopftest

class CsvSpaltenTauschTest : public CsvBankLayoutTest {
protected:
    /// The account's stored transactions with every field the import fills.
    std::vector<std::string> Gelesen(const CBankingKonto& konto)
    {
        std::vector<std::string> out;
        for (CBankingItem t; t.ReadNext();) {
            if (DWORD(t.m_kontoId) != konto.GetId())
                continue;
            CString s;
            s.Format("%s %d %d %s|%s|%s|%s|%s|%s", t.m_datum.FormatIso().GetString(), t.m_betrag, t.m_gebuehr,
                     t.m_waehrung.GetString(), t.m_name.GetString(), t.m_verwendung.GetString(),
                     t.m_kontonummer.GetString(), t.m_bank.GetString(), t.m_buchungstext.GetString());
            out.push_back(s.str());
        }
        return out;
    }
};

// Two columns of a bank's export that changed places, whatever the bank
// renamed them to: in every layout, every two columns the account reads
// exchanged, and each one it reads exchanged with a column of amounts it
// does not read ("Netto" beside "Brutto"), each renamed as banks rename
// their headings. The file is refused, naming the heading or the column
// whose heading names another, or read as the bank's own export reads:
// nothing is ever stored under another column.
TEST_F(CsvSpaltenTauschTest, ColumnsThatChangedPlacesAreRefusedHoweverRenamed)
{
    const DatenDateiOffen offen;
    int n = 0, abgelehnt = 0, genannt = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("tausch") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        CBankingKonto& original = erstes.konto;
        const KontoDesFalls faelle(WieEingerichtet(original));   // as set up, before its import
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        ASSERT_EQ(want.size(), bank.umsaetze.size());

        std::vector<std::pair<int, int>> paare;
        for (size_t i = 0; i < bank.spalten.size(); ++i) {
            const int a = bank.spalten[i].second;
            for (size_t j = i + 1; j < bank.spalten.size(); ++j)
                paare.emplace_back(a, bank.spalten[j].second);
            for (size_t b = 0; b < bank.kopf.size(); ++b)
                if (SlotVon(bank, int(b)) < 0 && IsBetragSlot(bank.spalten[i].first) && NenntBetrag(bank.kopf[b]))
                    paare.emplace_back(a, int(b));
        }
        for (const auto& [a, b] : paare) {
            SCOPED_TRACE(bank.kopf[size_t(a)] + " <> " + bank.kopf[size_t(b)]);
            std::vector<Zellen> umsaetze;
            for (const Zellen& z : bank.umsaetze)
                umsaetze.push_back(Getauscht(z, a, b));
            for (const Zellumbenennung& u : kZellumbenennungen) {
                SCOPED_TRACE(u.what);
                Zellen kopf = Getauscht(bank.kopf, a, b);
                // Each cell renamed as what its column holds.
                for (const int spalte : {a, b}) {
                    const int von = spalte == a ? b : a;
                    const int slot = SlotVon(bank, von);
                    const bool betrag = IsBetragSlot(slot) || (slot < 0 && NenntBetrag(bank.kopf[size_t(von)]));
                    kopf[size_t(spalte)] = u.zelle(kopf[size_t(spalte)], slot, betrag);
                }
                KontoDesFalls fall(faelle.konto, false);
                CBankingKonto& konto = fall.konto;
                if (Run(konto, Export(bank, bank.vorspann, kopf, umsaetze))) {
                    EXPECT_EQ(Gelesen(konto), want);
                    continue;
                }
                ++abgelehnt;
                EXPECT_TRUE(Gelesen(konto).empty());
                EXPECT_TRUE(KopfAbgelehnt(bank, kopf, m_messages)) << (m_messages.empty() ? "" : m_messages[0].str());
                if (m_messages == std::vector<CString>{Verschoben(bank, kopf, a, b)} ||
                    m_messages == std::vector<CString>{Verschoben(bank, kopf, b, a)})
                    ++genannt;
            }
        }
    }
    // Nearly every exchange holds what the lines of the other column hold;
    // where only the heading tells, it names the two columns.
    EXPECT_GT(abgelehnt, 1000);
    EXPECT_GT(genannt, abgelehnt / 2);
}

// The exchanges of columns that were read silently once a bank renamed
// them, each refused naming the column the account reads and the one whose
// name now stands over it: debit and credit, gross and net, and name and
// purpose in every layout that reads both.
TEST_F(CsvSpaltenTauschTest, TheRefusalNamesBothColumns)
{
    struct Fall {
        size_t bank;
        int a, b;                 // exchanged
        const char* ueberA;       // the cell over a
        const char* ueberB;
    };
    std::vector<Fall> faelle = {
        {5, 15, 16, "Haben (EUR)", "Soll (EUR)"},   // the debit of 84,50 would be stored as +84,50
        {9, 7, 9, "Netto (EUR)", "Brutto (EUR)"},   // the net would be stored as the amount
    };
    for (size_t b = 0; b < std::size(kBanken); ++b) {
        const int verwendung = Spalte(kBanken[b], CsvFormat::SLOT_VERWENDUNG);
        const int name = Spalte(kBanken[b], CsvFormat::SLOT_NAME);
        if (verwendung >= 0 && name >= 0)
            faelle.push_back({b, verwendung, name, "Zahlungsbeteiligter", "Verwendung"});
    }
    ASSERT_EQ(faelle.size(), 2u + 8u);
    for (const Fall& f : faelle) {
        const Bank& bank = kBanken[f.bank];
        SCOPED_TRACE(bank.name);
        Zellen kopf = Getauscht(bank.kopf, f.a, f.b);
        kopf[size_t(f.a)] = f.ueberA;
        kopf[size_t(f.b)] = f.ueberB;
        std::vector<Zellen> umsaetze;
        for (const Zellen& z : bank.umsaetze)
            umsaetze.push_back(Getauscht(z, f.a, f.b));
        CBankingKonto konto = Einrichten(bank, "muster.def");
        EXPECT_FALSE(Run(konto, Export(bank, bank.vorspann, kopf, umsaetze)));
        EXPECT_EQ(m_messages, std::vector<CString>{Verschoben(bank, kopf, f.a, f.b)});
        EXPECT_TRUE(Gelesen(konto).empty());
    }
}

// The heading a refusal quotes is the sample's whole, or as many of its
// cells as fit and "\x85" after them, or its first cell cut and marked:
// never cut without a mark.
TEST_F(CsvSpaltenTauschTest, TheRefusalQuotesTheSamplesHeadingWholeOrMarkedAsCut)
{
    const std::string lang(170, 'x');
    struct Fall {
        Zellen kopf;
        const char* zitat;
    };
    const Fall faelle[] = {
        {{"Datum", "Betrag", "Name", "Verwendungszweck"}, "Datum; Betrag; Name; Verwendungszweck"},
        // 160 characters: whole.
        {{"Datum", "Betrag", "Name", std::string(160 - 21, 'v')}, nullptr},
        // The direct bank's heading with the cell that once was cut ("; K").
        {{"Buchungstag", "Wertstellung", "Buchungstext", "Auftraggeber / Beg\xFCnstigter", "Verwendungszweck",
          "Kontonummer", "BLZ", "Betrag (EUR)", "Gl\xE4ubiger-ID", "Mandatsreferenz", "Kundenreferenz", "Info"},
         "Buchungstag; Wertstellung; Buchungstext; Auftraggeber / Beg\xFCnstigter; Verwendungszweck; Kontonummer; "
         "BLZ; Betrag (EUR); Gl\xE4ubiger-ID; Mandatsreferenz; \x85"},
        {{"Datum " + lang, "Betrag", "Name", "Zweck"}, nullptr},
    };
    for (const Fall& f : faelle) {
        Bank bank = kBanken[4];   // the commercial bank, no preamble
        bank.kopf = f.kopf;
        bank.spalten = {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BETRAG, 1}, {CsvFormat::SLOT_NAME, 2},
                        {CsvFormat::SLOT_VERWENDUNG, 3}};
        for (std::vector<std::string>& z : bank.umsaetze) {
            z[1] = z[4];
            z[2] = "Stadtwerke";
        }
        std::string zellen;
        for (size_t i = 0; i < bank.kopf.size(); ++i)
            zellen += (i > 0 ? "; " : "") + bank.kopf[i];
        const std::string want = f.zitat ? f.zitat
                                 : zellen.size() <= 160 ? zellen
                                                        : zellen.substr(0, 159) + "\x85";
        SCOPED_TRACE(want);
        CBankingKonto konto = Einrichten(bank, "muster.def");
        EXPECT_FALSE(Run(konto, Export(bank, {}, {}, bank.umsaetze)));
        CString grund, text;
        FormatStringId(grund, 29101, want.c_str());
        FormatStringId(text, 29962, grund);
        EXPECT_EQ(m_messages, std::vector<CString>{text});
        EXPECT_LE(want.size(), 160u);
    }
}

// Without the copy of its sample an account still reads its bank's
// exports, and refuses another bank's, whose transactions are not where it
// reads them, naming the line where they begin: never as a file without
// transactions, never storing them.
TEST_F(CsvSpaltenTauschTest, WithoutItsSampleAnAccountRefusesAnotherBanksExportNamingItsFirstTransaction)
{
    const size_t banken = std::size(kBanken);
    int abgelehnt = 0;
    for (size_t b = 0; b < banken; ++b) {
        const Bank& bank = kBanken[b];
        SCOPED_TRACE(bank.name);
        for (size_t a = 0; a < banken; ++a) {
            const Bank& andere = kBanken[a];
            SCOPED_TRACE(andere.name);
            CBankingKonto konto = Einrichten(bank, "weg.def");
            ASSERT_EQ(std::remove(GetDataFile("weg.def").GetString()), 0);
            // Two banks of one layout but for the names of their columns
            // cannot be told apart without the sample's heading.
            if (Run(konto, Sample(andere))) {
                if (a == b) {
                    EXPECT_EQ(Stored(konto), andere.gespeichert);
                }
                continue;
            }
            EXPECT_NE(a, b);
            ++abgelehnt;
            CString grund, want;
            FormatStringId(grund, 29106, int(andere.vorspann.size() + 2));
            FormatStringId(want, 29962, grund);
            // Or the other bank's export has fewer columns than the account
            // reads, which says so: its lines would lack a field.
            ASSERT_EQ(m_messages.size(), 1u);
            if (m_messages[0] != want) {
                EXPECT_GE(m_messages[0].Find("fehlt in dieser Datei"), 0) << m_messages[0].str();
                EXPECT_LT(andere.kopf.size(), bank.kopf.size());
            }
            EXPECT_TRUE(Stored(konto).empty());
        }
    }
    EXPECT_GT(abgelehnt, int(banken * (banken - 1) / 2));
}

// Without the copy of its sample, an export of the account's own layout
// whose preamble grew shorter and whose amounts cannot be read is told as
// such, naming its lines: they are not passed over as lines before the
// heading, which would leave a file without transactions.
TEST_F(CsvSpaltenTauschTest, WithoutItsSampleUnreadableLinesOfItsOwnLayoutAreNamed)
{
    Bank bank = kBanken[1];   // the cooperative bank: its heading in line 12
    CBankingKonto konto = Einrichten(bank, "weg.def");
    ASSERT_EQ(std::remove(GetDataFile("weg.def").GetString()), 0);
    for (Zellen& z : bank.umsaetze)
        z[11] += " X";   // a word beside the amount that is no currency
    const Lines vorspann(bank.vorspann.begin() + 4, bank.vorspann.end());
    EXPECT_FALSE(Run(konto, Export(bank, vorspann, bank.kopf, bank.umsaetze)));
    const int erste = int(vorspann.size()) + 2;
    CString want;
    FormatStringId(want, 29946, 2, (std::to_string(erste) + ", " + std::to_string(erste + 1)).c_str());
    EXPECT_EQ(m_messages, std::vector<CString>{want});
    EXPECT_TRUE(Stored(konto).empty());
}

// A column the account reads renamed as banks name such columns, in its
// place: read as the sample reads, though the new name holds the sample's
// name of another column ("Buchungsdetails" beside the date "Buchung",
// "Umsatzart" beside the amount "Umsatz in EUR"). A name that is another
// column's of the sample is not tried.
TEST_F(CsvSpaltenTauschTest, AReadColumnRenamedAsBanksNameItIsStillRead)
{
    const DatenDateiOffen offen;
    const std::pair<int, std::vector<std::string>> namen[] = {
        {CsvFormat::SLOT_DATUM, {"Buchungsdatum", "Buchungstag", "Datum", "Buchung"}},
        {CsvFormat::SLOT_BETRAG,
         {"Betrag (EUR)", "Betrag in EUR", "Betrag in \x80", "Umsatz", "Umsatz (EUR)", "Buchungsbetrag"}},
        {CsvFormat::SLOT_NAME,
         {"Auftraggeber / Beg\xFCnstigter", "Beguenstigter/Zahlungspflichtiger", "Name Zahlungsbeteiligter",
          "Zahlungsempf\xE4nger", "Empf\xE4nger", "Auftraggeber", "Name"}},
        {CsvFormat::SLOT_VERWENDUNG,
         {"Verwendungszweck", "Vorgang/Verwendungszweck", "Verwendungszweck/Buchungsinfo", "Buchungsdetails",
          "Buchungsinformation"}},
        {CsvFormat::SLOT_BUCHUNGSTEXT, {"Buchungstext", "Umsatzart", "Umsatztyp", "Buchungsart", "Vorgang"}},
    };
    int n = 0, versucht = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("name") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        CBankingKonto& original = erstes.konto;
        const KontoDesFalls faelle(WieEingerichtet(original));   // as set up, before its import
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        for (const auto& [slot, liste] : namen) {
            const int spalte = Spalte(bank, slot);
            if (spalte < 0)
                continue;
            for (const std::string& name : liste) {
                bool andere = false;
                for (size_t i = 0; i < bank.kopf.size(); ++i)
                    andere |= int(i) != spalte && KopfName(CString(bank.kopf[i].c_str())) == KopfName(CString(name.c_str()));
                if (andere)
                    continue;
                SCOPED_TRACE(bank.kopf[size_t(spalte)] + " -> " + name);
                ++versucht;
                Zellen kopf = bank.kopf;
                kopf[size_t(spalte)] = name;
                KontoDesFalls fall(faelle.konto, false);
                CBankingKonto& konto = fall.konto;
                EXPECT_TRUE(Run(konto, Export(bank, bank.vorspann, kopf, bank.umsaetze)))
                    << (m_messages.empty() ? "" : m_messages[0].str());
                EXPECT_EQ(Gelesen(konto), want);
            }
        }
    }
    EXPECT_GT(versucht, 150);
}

namespace csvkopftest {

/// The field a column holds, by its code in Bank::felder.
char Feld(const Bank& bank, int spalte)
{
    return bank.felder[spalte];
}

/// The kind of a field, by what its cells hold: dates, amounts, texts, the
/// currency, the debit or credit marker; 0 for a field of none of these.
char Sorte(char feld)
{
    switch (feld) {
    case 'b': case 'v':
        return 'D';
    case 'a': case 's': case 'h': case 'f': case 'g': case 'n': case 'S':
        return 'B';
    case 'N': case 'P': case 'T': case 'K': case 'B':
        return 'T';
    case 'W':
        return 'W';
    case 'M':
        return 'M';
    default:
        return 0;
    }
}

/// What KopfArten says of a cell of field \p feld.
unsigned FeldArt(char feld)
{
    switch (feld) {
    case 'b': return KOPF_BUCHUNGSTAG;
    case 'v': return KOPF_VALUTA;
    case 'a': return KOPF_BETRAG;
    case 's': return KOPF_SOLL;
    case 'h': return KOPF_HABEN;
    case 'f': return KOPF_FREMDBETRAG;
    case 'g': return KOPF_GEBUEHR;
    case 'n': return KOPF_NETTO;
    case 'S': return KOPF_SALDO;
    case 'N': return KOPF_NAME;
    case 'P': return KOPF_VERWENDUNG;
    case 'T': return KOPF_BUCHUNGSTEXT;
    case 'K': return KOPF_KONTO;
    case 'B': return KOPF_BANK;
    case 'W': return KOPF_WAEHRUNG;
    case 'M': return KOPF_KENNZEICHEN;
    default: return 0;
    }
}

/// What banks head a column of field \p feld with, German and English.
const std::vector<std::string>& Woerter(char feld)
{
    static const std::vector<std::pair<char, std::vector<std::string>>> woerter = {
        {'b', {"Buchungstag", "Buchungsdatum", "Datum", "Buchung", "Belegdatum", "Booking Date", "Date",
               "Completed Date", "Transaction Date"}},
        {'v', {"Wertstellung", "Valuta", "Valutadatum", "Wert", "Wertstellungsdatum", "Wertstellung (Valuta)",
               "Value Date"}},
        {'a', {"Betrag", "Umsatz", "Betrag (EUR)", "Umsatz in EUR", "Buchungsbetrag", "Amount", "Betrag (\x80)",
               "Brutto", "Amount (EUR)", "Zahlungsbetrag"}},
        {'s', {"Soll", "Ausgang", "Ausgaben", "Belastung", "Debit", "Paid Out (EUR)", "Soll (EUR)", "Abgang",
               "Auszahlung", "Money out"}},
        {'h', {"Haben", "Eingang", "Einnahmen", "Gutschrift", "Credit", "Paid In (EUR)", "Haben (EUR)", "Zugang",
               "Einzahlung", "Money in"}},
        {'f', {"Betrag (Fremdw\xE4hrung)", "Fremdw\xE4hrungsbetrag", "Ursprungsbetrag", "Original Amount",
               "Originalbetrag", "Urspr\xFCnglicher Betrag", "Betrag in Fremdw\xE4hrung"}},
        {'g', {"Geb\xFChr", "Geb\xFChren", "Entgelt", "Fee", "Fremde Geb\xFChren", "Total fees", "Kosten"}},
        {'n', {"Netto", "Net", "Nettobetrag", "Net Amount"}},
        {'S', {"Saldo", "Kontostand", "Balance", "Saldo nach Buchung", "Saldo (\x80)", "Guthaben", "Running Balance"}},
        {'N', {"Name", "Empf\xE4nger", "Auftraggeber", "Zahlungsbeteiligter", "Beg\xFCnstigter/Zahlungspflichtiger",
               "Beguenstigter/Zahlungspflichtiger", "Auftraggeber/Empf\xE4nger", "Gegenseite", "Partner",
               "Partner Name", "Name Zahlungsbeteiligter", "Zahlungsempf\xE4nger*in", "Counterparty", "Payee",
               "Sender / Empf\xE4nger"}},
        {'P', {"Verwendungszweck", "Verwendung", "Mitteilung", "Buchungsdetails", "Betreff", "Payment Reference",
               "Reference", "Zweck", "Buchungsinformation", "Description", "Beschreibung", "Text"}},
        {'T', {"Umsatzart", "Buchungstext", "Vorgang", "Buchungsart", "Transaktionstyp", "Umsatztyp", "Type", "Typ",
               "Art", "Transaction Type"}},
        {'K', {"Kontonummer", "IBAN", "Konto-Nr.", "IBAN / Konto-Nr.", "Kontonummer/IBAN", "Empf\xE4nger-IBAN",
               "IBAN Zahlungsbeteiligter", "Partner Iban", "Gegenkonto", "IBAN Empf\xE4nger",
               "IBAN Auftraggeber / Beg\xFCnstigter", "Account Number"}},
        {'B', {"BLZ", "BIC", "Bankleitzahl", "BIC / BLZ", "BIC (SWIFT-Code)", "Bank", "BIC Zahlungsbeteiligter",
               "SWIFT"}},
        {'W', {"W\xE4hrung", "Waehrung", "Currency", "Kontow\xE4hrung"}},
        {'M', {"Soll/Haben", "Kennzeichen", "S/H", "Soll/Haben-Kennzeichen"}},
    };
    static const std::vector<std::string> keine;
    for (const auto& [f, w] : woerter)
        if (f == feld)
            return w;
    return keine;
}

/// Words that name the purpose at some banks and the kind of booking at
/// others: two of them over two such columns cannot tell which is which.
bool IsMehrdeutig(const std::string& wort)
{
    for (const char* w : {"Buchungstext", "Text", "Beschreibung", "Description"})
        if (wort == w)
            return true;
    return false;
}

/// Whether \p wort is the name of a column of \p bank's sample other than \p spalte.
bool NameEinerAnderen(const Bank& bank, int spalte, const std::string& wort)
{
    for (size_t i = 0; i < bank.kopf.size(); ++i)
        if (int(i) != spalte && KopfName(CString(bank.kopf[i].c_str())) == KopfName(CString(wort.c_str())))
            return true;
    return false;
}

/// The field of column \p spalte: what the account reads from it, else
/// what the bank holds in it.
char FeldVon(const Bank& bank, int spalte)
{
    switch (SlotVon(bank, spalte)) {
    case CsvFormat::SLOT_DATUM: return Feld(bank, spalte) == 'v' ? 'v' : 'b';
    case CsvFormat::SLOT_BETRAG: return 'a';
    case CsvFormat::SLOT_SOLL: return 's';
    case CsvFormat::SLOT_HABEN: return 'h';
    case CsvFormat::SLOT_GEBUEHR: return 'g';
    case CsvFormat::SLOT_SALDO: return 'S';
    case CsvFormat::SLOT_NAME: return 'N';
    case CsvFormat::SLOT_VERWENDUNG: return 'P';
    case CsvFormat::SLOT_BUCHUNGSTEXT: return 'T';
    case CsvFormat::SLOT_KONTONUMMER: return 'K';
    case CsvFormat::SLOT_BANK: return 'B';
    case CsvFormat::SLOT_WAEHRUNG: return 'W';
    case CsvFormat::SLOT_KENNZEICHEN: return 'M';
    default: return Feld(bank, spalte);
    }
}

}  // namespace csvkopftest

// Every heading cell of every bank's layout, and every word banks head a
// column with, is read for the field it names; a cell of a field the
// import does not read names none ("Mandatsreferenz", "Auftragskonto").
TEST(CsvKopfArten, EveryHeadingOfTheBanksIsReadForWhatItNames)
{
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        ASSERT_EQ(std::string(bank.felder).size(), bank.kopf.size());
        for (size_t i = 0; i < bank.kopf.size(); ++i) {
            SCOPED_TRACE(bank.kopf[i]);
            const unsigned arten = KopfArten(CString(bank.kopf[i].c_str())) & ~unsigned(KOPF_ANDERES);
            const char feld = Feld(bank, int(i));
            if (FeldArt(feld) == 0 || KopfName(CString(bank.kopf[i].c_str())).IsEmpty())
                EXPECT_EQ(arten, 0u);   // "Info", "Mandatsreferenz", the unnamed marker
            else
                EXPECT_NE(arten & FeldArt(feld), 0u);
            // A column the account reads holds the field of its slot (the
            // payment service's sender is read as the account).
            if (SlotVon(bank, int(i)) >= 0 && feld != '-') {
                EXPECT_EQ(FeldVon(bank, int(i)), feld);
            }
        }
    }
    for (const char feld : std::string("bvashfgnSNPTKBWM")) {
        for (const std::string& wort : Woerter(feld)) {
            SCOPED_TRACE(wort);
            const unsigned arten = KopfArten(CString(wort.c_str()));
            EXPECT_NE(arten & FeldArt(feld), 0u);
            // Only the words of the purpose and the kind of booking name two fields.
            if (IsMehrdeutig(wort))
                EXPECT_EQ(arten, unsigned(KOPF_VERWENDUNG | KOPF_BUCHUNGSTEXT));
            else
                EXPECT_EQ(arten, FeldArt(feld));
        }
    }
    // The words are read, not their parts.
    const std::pair<const char*, unsigned> teile[] = {
        {"Tags", KOPF_ANDERES},                          // no "Tag"
        {"Bankname Auftragskonto", KOPF_ANDERES},        // the account's own
        {"Kontostand", KOPF_SALDO},                      // no account
        {"Guthaben", KOPF_SALDO},                        // no credit
        {"Auswirkung auf Guthaben", KOPF_KENNZEICHEN},   // no balance
        {"Umsatzart", KOPF_BUCHUNGSTEXT},                // no amount
        {"Umsatzsteuer", KOPF_ANDERES},
        {"Statement", 0},                                // no state
        {"Update", 0},                                   // no date
        {"Kundenreferenz (End-to-End)", KOPF_ANDERES},   // no purpose
        {"Absender E-Mail-Adresse", KOPF_ANDERES},       // no name
        {"Bankleitzahl Auftraggeberkonto", KOPF_BANK},
        {"IBAN Kontoinhaber", KOPF_KONTO},
        {"Soll-Betrag", KOPF_SOLL},
        {"Lastschrift Ursprungsbetrag", KOPF_FREMDBETRAG},
        {"Fremdw\xE4hrung", KOPF_WAEHRUNG},
        {"Buchungstag / Wertstellung", KOPF_BUCHUNGSTAG | KOPF_VALUTA},
    };
    for (const auto& [zelle, arten] : teile)
        EXPECT_EQ(KopfArten(zelle), arten) << zelle;
}

// Each column the account reads exchanged with each other column of its
// kind (a date with the other date, an amount with another amount, a text
// with another text, read or not), in every layout, headed as the sample
// heads them, with words banks use for what each now holds, with words of
// no field, and each one way: the file is refused, naming the exchanged
// columns, with nothing stored, or stores exactly what the bank's own
// export stores.
TEST_F(CsvSpaltenTauschTest, AColumnExchangedWithOneOfItsKindIsRefusedOrReadAsBefore)
{
    const DatenDateiOffen offen;
    int n = 0, versucht = 0, abgelehnt = 0, genannt = 0, gleich = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("sorte") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        CBankingKonto& original = erstes.konto;
        const KontoDesFalls faelle(WieEingerichtet(original));   // as set up, before its import
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        ASSERT_EQ(want.size(), bank.umsaetze.size());
        for (const auto& [slot, a] : bank.spalten) {
            for (int b = 0; b < int(bank.kopf.size()); ++b) {
                const char fa = FeldVon(bank, a), fb = FeldVon(bank, b);
                if (b == a || Sorte(fa) == 0 || Sorte(fa) != Sorte(fb) || (SlotVon(bank, b) >= 0 && b < a))
                    continue;
                SCOPED_TRACE(bank.kopf[size_t(a)] + " <> " + bank.kopf[size_t(b)]);
                std::vector<Zellen> umsaetze;
                bool verschieden = false;
                for (const Zellen& z : bank.umsaetze) {
                    umsaetze.push_back(Getauscht(z, a, b));
                    verschieden |= z[size_t(a)] != z[size_t(b)];
                }
                // The cells over a and b: the words of what each holds now.
                std::vector<std::pair<std::string, std::string>> kopfe = {
                    {bank.kopf[size_t(b)], bank.kopf[size_t(a)]}, {"Spalte X", "Spalte Y"}, {"Feld 1", "Feld 2"}};
                const std::vector<std::string>& wa = Woerter(fb);   // a holds b's field
                const std::vector<std::string>& wb = Woerter(fa);
                if (fa != fb) {
                    for (size_t k = 0; k < std::max(wa.size(), wb.size()); ++k)
                        kopfe.emplace_back(wa[k % wa.size()], wb[k % wb.size()]);
                    kopfe.emplace_back(wa[0], "Spalte Y");
                    kopfe.emplace_back("Spalte X", wb[0]);
                }
                for (const auto& [ueberA, ueberB] : kopfe) {
                    // A cell that keeps its own name says it holds what it did.
                    if (KopfName(CString(ueberA.c_str())) == KopfName(CString(bank.kopf[size_t(a)].c_str())) ||
                        KopfName(CString(ueberB.c_str())) == KopfName(CString(bank.kopf[size_t(b)].c_str())))
                        continue;
                    SCOPED_TRACE(ueberA + " | " + ueberB);
                    Zellen kopf = bank.kopf;
                    kopf[size_t(a)] = ueberA;
                    kopf[size_t(b)] = ueberB;
                    ++versucht;
                    KontoDesFalls fall(faelle.konto, false);
                    CBankingKonto& konto = fall.konto;
                    if (Run(konto, Export(bank, bank.vorspann, kopf, umsaetze))) {
                        EXPECT_EQ(Gelesen(konto), want) << (m_messages.empty() ? "" : m_messages[0].str());
                        gleich += !verschieden;
                        continue;
                    }
                    ++abgelehnt;
                    EXPECT_TRUE(Gelesen(konto).empty());
                    ASSERT_EQ(m_messages.size(), 1u);
                    if (m_messages[0] == Verschoben(bank, kopf, a, b) || m_messages[0] == Verschoben(bank, kopf, b, a) ||
                        m_messages[0] == Umbenannt(bank, kopf, std::min(a, b), std::max(a, b)))
                        ++genannt;
                    else
                        EXPECT_TRUE(KopfAbgelehnt(bank, kopf, m_messages) || !verschieden) << m_messages[0].str();
                }
            }
        }
    }
    printf("%d exchanges: %d refused, %d of them naming both columns; %d read, %d of them of equal cells\n", versucht,
           abgelehnt, genannt, versucht - abgelehnt, gleich);
    // The rest name the column of the same field the account reads beside
    // the one exchanged ("Kontonummer" over the name: the IBAN column, not
    // the "Konto-Nr." exchanged), or a heading that names the date or an
    // amount with digits, which is no heading.
    EXPECT_GT(versucht, 2500);
    EXPECT_GT(genannt, abgelehnt * 4 / 5);
}

// Two columns of one kind, one of them read, each renamed at once with the
// words banks use for its own field: read as the sample reads, unless both
// words name the purpose and the kind of booking alike ("Text" and
// "Buchungstext": which is which cannot be told). A word that is the
// sample's name of another column is not tried.
TEST_F(CsvSpaltenTauschTest, ColumnsOfAKindRenamedAtOnceForWhatTheyHoldAreRead)
{
    const DatenDateiOffen offen;
    int n = 0, versucht = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("beide") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        CBankingKonto& original = erstes.konto;
        const KontoDesFalls faelle(WieEingerichtet(original));   // as set up, before its import
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        for (const auto& [slot, a] : bank.spalten) {
            for (int b = 0; b < int(bank.kopf.size()); ++b) {
                const char fa = FeldVon(bank, a), fb = FeldVon(bank, b);
                if (b == a || Sorte(fa) == 0 || Sorte(fa) != Sorte(fb) || (SlotVon(bank, b) >= 0 && b < a))
                    continue;
                const std::vector<std::string>& wa = Woerter(fa);
                const std::vector<std::string>& wb = Woerter(fb);
                for (size_t k = 0; k < std::max(wa.size(), wb.size()); ++k) {
                    const std::string& ueberA = wa[k % wa.size()];
                    const std::string& ueberB = wb[(k + 1) % wb.size()];
                    if (NameEinerAnderen(bank, a, ueberA) || NameEinerAnderen(bank, b, ueberB) ||
                        KopfName(CString(ueberA.c_str())) == KopfName(CString(ueberB.c_str())) ||
                        (IsMehrdeutig(ueberA) && IsMehrdeutig(ueberB)))
                        continue;
                    SCOPED_TRACE(bank.kopf[size_t(a)] + " -> " + ueberA + ", " + bank.kopf[size_t(b)] + " -> " + ueberB);
                    ++versucht;
                    Zellen kopf = bank.kopf;
                    kopf[size_t(a)] = ueberA;
                    kopf[size_t(b)] = ueberB;
                    KontoDesFalls fall(faelle.konto, false);
                    CBankingKonto& konto = fall.konto;
                    EXPECT_TRUE(Run(konto, Export(bank, bank.vorspann, kopf, bank.umsaetze)))
                        << (m_messages.empty() ? "" : m_messages[0].str());
                    EXPECT_EQ(Gelesen(konto), want);
                }
            }
        }
    }
    EXPECT_GT(versucht, 1000);
}

// Each column the account reads renamed alone, with every word banks use
// for its field and with words of no field: read as the sample reads.
TEST_F(CsvSpaltenTauschTest, AReadColumnRenamedAloneIsRead)
{
    const DatenDateiOffen offen;
    int n = 0, versucht = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("allein") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        CBankingKonto& original = erstes.konto;
        const KontoDesFalls faelle(WieEingerichtet(original));   // as set up, before its import
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        for (const auto& [slot, spalte] : bank.spalten) {
            // A heading names the date and the amounts in words, without digits.
            std::vector<std::string> namen = Woerter(FeldVon(bank, spalte));
            namen.insert(namen.end(), {"Spalte X", "Sonstiges"});
            if (slot > CsvFormat::SLOT_BETRAG_KZ)
                namen.push_back("Feld 7");
            for (const std::string& name : namen) {
                if (NameEinerAnderen(bank, spalte, name))
                    continue;
                SCOPED_TRACE(bank.kopf[size_t(spalte)] + " -> " + name);
                ++versucht;
                Zellen kopf = bank.kopf;
                kopf[size_t(spalte)] = name;
                KontoDesFalls fall(faelle.konto, false);
                CBankingKonto& konto = fall.konto;
                EXPECT_TRUE(Run(konto, Export(bank, bank.vorspann, kopf, bank.umsaetze)))
                    << (m_messages.empty() ? "" : m_messages[0].str());
                EXPECT_EQ(Gelesen(konto), want);
            }
        }
    }
    EXPECT_GT(versucht, 800);
}

// The exchanges that were read silently once the bank headed them with
// other words for what they hold, each refused naming the column the
// account reads and the one whose field its heading names; and the
// renames that were refused, read.
TEST_F(CsvSpaltenTauschTest, ExchangesHeadedWithOtherWordsAreRefusedAndHarmlessRenamesRead)
{
    const std::vector<Bank> banken = AlleBanken();
    const auto bank = [&banken](const char* anfang) -> const Bank& {
        for (const Bank& b : banken)
            if (std::string(b.name).rfind(anfang, 0) == 0)
                return b;
        ADD_FAILURE() << anfang;
        return banken[0];
    };
    struct Fall {
        const char* bank;
        int a, b;                // exchanged
        const char* ueberA;      // the cells over a and b
        const char* ueberB;
        int spalte, andere;      // the column the refusal names and the one named over it
    };
    const Fall faelle[] = {
        // Debit and credit: every sign turned round.
        {"big bank", 15, 16, "Eingang", "Ausgang", 15, 16},
        {"big bank", 15, 16, "Gutschrift", "Belastung", 15, 16},
        {"big bank", 15, 16, "Einnahmen", "Ausgaben", 15, 16},
        {"big bank", 15, 16, "Credit", "Debit", 15, 16},
        {"big bank", 15, 16, "Zugang", "Abgang", 15, 16},
        {"big bank", 15, 16, "Zubuchung", "Abbuchung", 15, 16},
        {"big bank", 15, 16, "Eing\xE4nge", "Ausg\xE4nge", 15, 16},
        {"big bank", 15, 16, "Einnahme", "Ausgabe", 15, 16},
        {"big bank", 15, 16, "Kredit", "Debet", 15, 16},
        {"big bank", 15, 16, "Gutschriften", "Lastschriften", 15, 16},
        {"card bank, English: paid out", 2, 3, "Paid In", "Paid Out", 2, 3},
        {"card bank, English: paid out", 2, 3, "Money in", "Money out", 2, 3},
        // The amount and the amount in another currency: dollars as euros.
        {"smartphone bank, German", 6, 7, "Betrag in Fremdw\xE4hrung", "Betrag in EUR", 6, 7},
        {"smartphone bank, English", 7, 8, "Original Amount", "Amount", 7, 8},
        {"smartphone bank, English", 7, 8, "Ursprungsbetrag", "Betrag", 7, 8},
        // The booking date and the value date: a line into another month.
        {"direct bank: quoted cells", 0, 1, "Wertstellung", "Buchungsdatum", 0, 1},
        {"commercial bank", 0, 1, "Valuta", "Datum", 0, 1},
        {"smartphone bank, English", 0, 1, "Value Date", "Booking Date", 0, 1},
        // The name and the purpose.
        {"direct bank: quoted cells", 3, 4, "Beschreibung", "Gegenseite", 4, 3},
        {"direct bank: quoted cells", 3, 4, "Mitteilung", "Partner", 4, 3},
        {"savings bank, CSV-CAMT", 4, 11, "Gegenseite", "Beschreibung", 4, 11},
        // The booking text and the purpose.
        {"direct bank: quoted cells", 2, 4, "Buchungsdetails", "Umsatzart", 4, 2},
        {"direct bank, newest first", 3, 4, "Buchungstext", "Vorgang", 4, 3},
        {"commercial bank", 2, 3, "Buchungsdetails", "Umsatzart", 3, 2},
        // The IBAN and the BIC.
        {"direct bank with a broker", 3, 4, "BIC / BLZ", "IBAN / Konto-Nr.", 3, 4},
        {"savings bank, CSV-CAMT", 12, 13, "BIC", "IBAN", 12, 13},
        {"cooperative bank, new layout", 7, 8, "BIC Zahlungsbeteiligter", "IBAN Zahlungsbeteiligter", 7, 8},
    };
    // A balance over the amount, in a layout without a balance column: the
    // balances would be stored as amounts.
    for (const char* saldo : {"Saldo", "Kontostand", "Guthaben", "Balance", "Running Balance"}) {
        const Bank& b = bank("direct bank with a broker");
        SCOPED_TRACE(std::string(b.name) + ": " + saldo);
        Zellen kopf = b.kopf;
        kopf[10] = saldo;   // "Betrag in EUR"
        CBankingKonto konto = Einrichten(b, "saldo.def");
        EXPECT_FALSE(Run(konto, Export(b, b.vorspann, kopf, b.umsaetze)));
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(Gelesen(konto).empty());
    }
    for (const Fall& f : faelle) {
        const Bank& b = bank(f.bank);
        SCOPED_TRACE(std::string(b.name) + ": " + f.ueberA + " | " + f.ueberB);
        Zellen kopf = b.kopf;
        kopf[size_t(f.a)] = f.ueberA;
        kopf[size_t(f.b)] = f.ueberB;
        std::vector<Zellen> umsaetze;
        for (const Zellen& z : b.umsaetze)
            umsaetze.push_back(Getauscht(z, f.a, f.b));
        CBankingKonto konto = Einrichten(b, "fall.def");
        EXPECT_FALSE(Run(konto, Export(b, b.vorspann, kopf, umsaetze)));
        EXPECT_EQ(m_messages, std::vector<CString>{Verschoben(b, kopf, f.spalte, f.andere)});
        EXPECT_TRUE(Gelesen(konto).empty());
    }

    struct Umbenennung {
        const char* bank;
        int spalte;
        const char* name;
    };
    const Umbenennung harmlos[] = {
        {"smartphone bank: UTF-8", 2, "IBAN Empf\xE4nger"},                     // "Kontonummer" beside "Empf\xE4nger"
        {"smartphone bank: UTF-8", 2, "IBAN Auftraggeber / Beg\xFCnstigter"},
        {"direct bank: quoted cells", 5, "IBAN Empf\xE4nger"},                  // beside "Auftraggeber / Beg\xFCnstigter"
        {"direct bank: quoted cells", 5, "IBAN Auftraggeber / Beg\xFCnstigter"},
        {"direct bank: quoted cells", 4, "Text"},                                // "Verwendungszweck" beside "Buchungstext"
        {"direct bank, newest first", 4, "Text"},
        {"savings bank, camt layout", 4, "Text"},
        {"cooperative bank, new layout", 10, "Text"},
        // The debit and the credit in other words for them, once read as dates.
        {"big bank", 15, "Abbuchung"},
        {"big bank", 16, "Zubuchung"},
        {"big bank", 15, "Lastschriften"},
        {"big bank", 16, "Zug\xE4nge"},
        {"card bank, English: paid out", 2, "Debet"},
    };
    for (const Umbenennung& u : harmlos) {
        const Bank& b = bank(u.bank);
        SCOPED_TRACE(std::string(b.name) + ": " + b.kopf[size_t(u.spalte)] + " -> " + u.name);
        CBankingKonto original = Einrichten(b, "harmlos.def");
        ASSERT_TRUE(Run(original, Sample(b)));
        const std::vector<std::string> want = Gelesen(original);
        Zellen kopf = b.kopf;
        kopf[size_t(u.spalte)] = u.name;
        CBankingKonto konto = Einrichten(b, "harmlos.def");
        EXPECT_TRUE(Run(konto, Export(b, b.vorspann, kopf, b.umsaetze)))
            << (m_messages.empty() ? "" : m_messages[0].str());
        EXPECT_EQ(Gelesen(konto), want);
    }
}

// A heading whose every cell is renamed into words of no field names
// nothing the sample's heading does: whether its columns were renamed or
// exchanged cannot be told. The file is refused, naming the first two
// columns of one kind it renames, and saying to set the account up again.
TEST_F(CsvBankLayoutTest, AHeadingRenamedThroughoutIsRefusedAsRenamedOrExchanged)
{
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const Zellen kopf = AlleAnders(bank);
        // The first column of a kind and the next of that kind, one read.
        int erste = -1, zweite = -1;
        for (int a = 0; a < int(bank.kopf.size()) && erste < 0; ++a)
            for (int b = a + 1; b < int(bank.kopf.size()) && erste < 0; ++b)
                if (Sorte(FeldVon(bank, a)) != 0 && Sorte(FeldVon(bank, a)) == Sorte(FeldVon(bank, b)) &&
                    (SlotVon(bank, a) >= 0 || SlotVon(bank, b) >= 0)) {
                    erste = a;
                    zweite = b;
                }
        ASSERT_GE(erste, 0);
        CBankingKonto konto = Einrichten(bank, "anders.def");
        EXPECT_FALSE(Run(konto, Export(bank, bank.vorspann, kopf, bank.umsaetze)));
        EXPECT_EQ(m_messages, std::vector<CString>{Umbenannt(bank, kopf, erste, zweite)});
        EXPECT_TRUE(Stored(konto).empty());
    }
}

// The column an account reads its amount from is empty in the records of
// its sample (the original amount of a returned debit taken for the
// amount): that column, and never one that holds an amount in any record
// (debit and credit each filled in some), nor one of a sample without a
// dated record.
TEST_F(CsvBankLayoutTest, AnAmountColumnEmptyInTheSampleIsFound)
{
    const Bank& camt = kWeitereBanken[0];   // the savings bank's CSV-CAMT export
    Bank ohneRueck = camt;                  // without its returned debit: no original amount
    ohneRueck.umsaetze.resize(2);
    const Bank& soll = kBanken[5];          // the big bank: debit, credit, and an empty "Betrag"
    struct Fall {
        const Bank* bank;
        std::vector<std::pair<int, int>> spalten;
        int want;
    };
    const Fall faelle[] = {
        {&camt, camt.spalten, -1},
        {&ohneRueck, {{CsvFormat::SLOT_DATUM, 1}, {CsvFormat::SLOT_BETRAG, 9}, {CsvFormat::SLOT_VERWENDUNG, 4}}, 9},
        {&camt, {{CsvFormat::SLOT_DATUM, 1}, {CsvFormat::SLOT_BETRAG, 9}, {CsvFormat::SLOT_VERWENDUNG, 4}}, -1},
        {&camt, {{CsvFormat::SLOT_DATUM, 1}, {CsvFormat::SLOT_BETRAG, 10}, {CsvFormat::SLOT_VERWENDUNG, 4}}, -1},
        {&camt, {{CsvFormat::SLOT_DATUM, 3}, {CsvFormat::SLOT_BETRAG, 9}, {CsvFormat::SLOT_VERWENDUNG, 4}}, -1},
        {&soll, soll.spalten, -1},
        {&soll, {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_BETRAG, 11}, {CsvFormat::SLOT_NAME, 3}}, 11},
        {&soll, {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_SOLL, 15}, {CsvFormat::SLOT_NAME, 3}}, -1},
        {&soll, {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_SOLL, 11}, {CsvFormat::SLOT_HABEN, 16}}, -1},
    };
    for (const Fall& f : faelle) {
        Bank bank = *f.bank;
        bank.spalten = f.spalten;
        SCOPED_TRACE(std::string(bank.name) + " " + std::to_string(f.want));
        CBankingKonto konto = Einrichten(bank, "leer.def");
        CStringArray lines;
        ASSERT_TRUE(ReadTextLines(lines, GetDataFile("leer.def"), konto.m_csvImport.m_zeichensatz));
        EXPECT_EQ(GetLeereBetragSpalte(konto.m_csvImport, lines), f.want);
        CTokenList kopf;
        EXPECT_EQ(ReadMusterOhneBetrag(konto.m_csvImport, GetDataFile("leer.def"), kopf), f.want);
    }
}

// An account that reads its amount from a column empty in its sample is
// given that very file, and the bank's next export of it: the refusal
// names the empty column and never says the file has another format.
// Nothing is stored. Another bank's export is still told as such.
TEST_F(CsvBankLayoutTest, TheImportOfASampleWithoutAmountsNamesTheEmptyColumn)
{
    Bank bank = kWeitereBanken[0];   // the savings bank's CSV-CAMT export, without a returned debit
    bank.umsaetze.resize(2);
    bank.spalten = {{CsvFormat::SLOT_DATUM, 1}, {CsvFormat::SLOT_VERWENDUNG, 4}, {CsvFormat::SLOT_BETRAG, 9}};
    CString grund, want;
    FormatStringId(grund, 29135, 10, "Lastschrift Ursprungsbetrag");
    FormatStringId(want, 29962, grund);
    std::vector<Zellen> naechste = bank.umsaetze;
    naechste.insert(naechste.begin(), {"DE12500105170000123456", "05.03.25", "05.03.25", "KARTENZAHLUNG", "Kiosk",
                                       "", "", "", "", "", "", "Kiosk am Markt", "", "", "-2,80", "EUR",
                                       "Umsatz vorgemerkt"});
    for (const std::string& datei : {Sample(bank), Export(bank, {}, bank.kopf, naechste)}) {
        CBankingKonto konto = Einrichten(bank, "leer.def");
        EXPECT_FALSE(Run(konto, datei));
        EXPECT_EQ(m_messages, std::vector<CString>{want});
        EXPECT_TRUE(Stored(konto).empty());
    }
    // The cooperative bank's export: not the heading of the account.
    CBankingKonto konto = Einrichten(bank, "leer.def");
    EXPECT_FALSE(Run(konto, Sample(kBanken[1])));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("Lastschrift Ursprungsbetrag"), -1) << m_messages[0].str();
    EXPECT_TRUE(Stored(konto).empty());
}

// Heading cells as banks and payment services write them, each with the
// field it names: the singular and the plural of every word, umlauts
// written or spelt out, English dates, debit and credit words that are no
// dates, and the cells of a payment service's export that name a kind, a
// name, a reference or an option's value.
TEST(CsvKopfArten, RealHeadingCellsNameTheirField)
{
    const std::pair<const char*, unsigned> zellen[] = {
        // Dates, German and English.
        {"Buchungstag", KOPF_BUCHUNGSTAG},
        {"Buchungstage", KOPF_BUCHUNGSTAG},
        {"Buchungsdatum", KOPF_BUCHUNGSTAG},
        {"Tag", KOPF_BUCHUNGSTAG},
        {"Tage", KOPF_BUCHUNGSTAG},
        {"Transaction date", KOPF_BUCHUNGSTAG},
        {"Posting date", KOPF_BUCHUNGSTAG},
        {"Posting Dates", KOPF_BUCHUNGSTAG},
        {"Booking date", KOPF_BUCHUNGSTAG},
        {"Bookings date", KOPF_BUCHUNGSTAG},
        {"Date posted", KOPF_BUCHUNGSTAG},
        {"Value date", KOPF_VALUTA},
        {"Value dates", KOPF_VALUTA},
        {"Valuation date", KOPF_VALUTA},
        {"Valutadatum", KOPF_VALUTA},
        {"Wert", KOPF_VALUTA},
        {"Wertdatum", KOPF_VALUTA},
        {"Wertstellungen", KOPF_VALUTA},
        // Debit and credit, each word alone and with its plural.
        {"Abbuchung", KOPF_SOLL},
        {"Abbuchungen", KOPF_SOLL},
        {"Zubuchung", KOPF_HABEN},
        {"Zubuchungen", KOPF_HABEN},
        {"Ausgabe", KOPF_SOLL},
        {"Ausgaben", KOPF_SOLL},
        {"Einnahme", KOPF_HABEN},
        {"Einnahmen", KOPF_HABEN},
        {"Ausgang", KOPF_SOLL},
        {"Ausg\xE4nge", KOPF_SOLL},
        {"Ausgaenge", KOPF_SOLL},
        {"Eingang", KOPF_HABEN},
        {"Eing\xE4nge", KOPF_HABEN},
        {"Eingaenge", KOPF_HABEN},
        {"Abgang", KOPF_SOLL},
        {"Abg\xE4nge", KOPF_SOLL},
        {"Abgaenge", KOPF_SOLL},
        {"Zugang", KOPF_HABEN},
        {"Zug\xE4nge", KOPF_HABEN},
        {"Zugaenge", KOPF_HABEN},
        {"Lastschrift", KOPF_SOLL},
        {"Lastschriften", KOPF_SOLL},
        {"Gutschrift", KOPF_HABEN},
        {"Gutschriften", KOPF_HABEN},
        {"Kredit", KOPF_HABEN},
        {"Kredite", KOPF_HABEN},
        {"Debet", KOPF_SOLL},
        {"Debit (EUR)", KOPF_SOLL},
        {"Debits", KOPF_SOLL},
        {"Credits", KOPF_HABEN},
        {"Belastungen", KOPF_SOLL},
        // What a word of a debit leaves to a more special amount.
        {"Lastschrift Ursprungsbetrag", KOPF_FREMDBETRAG},
        {"Auslagenersatz R\xFC" "cklastschrift", KOPF_GEBUEHR},
        {"Lastschriftmandat", KOPF_ANDERES},
        {"Kreditinstitut", KOPF_BANK},
        {"Kreditkarte", KOPF_ANDERES},
        // Amounts, balances, currencies.
        {"Betr\xE4ge", KOPF_BETRAG},
        {"Betraege (EUR)", KOPF_BETRAG},
        {"Ums\xE4tze", KOPF_BETRAG},
        {"Umsaetze in EUR", KOPF_BETRAG},
        {"Amounts", KOPF_BETRAG},
        {"Salden", KOPF_SALDO},
        {"Kontost\xE4nde", KOPF_SALDO},
        {"Geb\xFChren", KOPF_GEBUEHR},
        {"Charge", KOPF_GEBUEHR},
        {"Currencies", KOPF_WAEHRUNG},
        {"W\xE4hrungen", KOPF_WAEHRUNG},
        // Names, accounts, texts and kinds in the plural.
        {"Namen", KOPF_NAME},
        {"Names", KOPF_NAME},
        {"Recipient", KOPF_NAME},
        {"Recipients", KOPF_NAME},
        {"Beneficiaries", KOPF_NAME},
        {"Counterparties", KOPF_NAME},
        {"Konten", KOPF_KONTO},
        {"Accounts", KOPF_KONTO},
        {"Buchungsdetail", KOPF_VERWENDUNG},
        {"Mededeling", KOPF_VERWENDUNG},
        {"Vorg\xE4nge", KOPF_BUCHUNGSTEXT},
        {"Gesch\xE4" "ftsvorf\xE4lle", KOPF_BUCHUNGSTEXT},
        {"Typen", KOPF_BUCHUNGSTEXT},
        {"Types", KOPF_BUCHUNGSTEXT},
        {"Arten", KOPF_BUCHUNGSTEXT},
        {"Categories", KOPF_ANDERES},
        {"IDs", KOPF_ANDERES},
        // A payment service's export.
        {"Betragsart", KOPF_BUCHUNGSTEXT},   // a kind, no amount
        {"Name Gegenkonto", KOPF_NAME},       // a name, no account
        {"Gegenkonto", KOPF_KONTO},
        {"Ende-zu-Ende-Referenz", KOPF_ANDERES},
        {"Buchungsreferenz", KOPF_ANDERES},
        {"Option 1 Wert", KOPF_ANDERES},      // no value date
        {"Option 1 Name", KOPF_ANDERES},
        {"Abweichender Empf\xE4nger", KOPF_NAME},
    };
    for (const auto& [zelle, arten] : zellen)
        EXPECT_EQ(KopfArten(zelle), arten) << zelle;
}

// Whom a name's heading names: the one who pays, the one who is paid,
// both (the other party either way), or neither.
TEST(CsvKopfArten, NameCellsTellWhoPaysAndWhoIsPaid)
{
    constexpr unsigned Z = ROLLE_ZAHLER, E = ROLLE_EMPFAENGER;
    const std::pair<const char*, unsigned> zellen[] = {
        {"Zahlungspflichtige*r", Z},
        {"Zahlungspflichtiger", Z},
        {"Auftraggeber", Z},
        {"Zahler", Z},
        {"Einzahler", Z},
        {"Absender", Z},
        {"Payer", Z},
        {"Sender", Z},
        {"Zahlungsempf\xE4nger*in", E},
        {"Zahlungsempfaenger", E},
        {"Empf\xE4nger", E},
        {"Beg\xFCnstigter", E},
        {"Payee", E},
        {"Recipient", E},
        {"Beneficiary", E},
        {"From", Z},
        {"To", E},
        {"Paid to", E},
        {"Beguenstigter/Zahlungspflichtiger", Z | E},
        {"Auftraggeber / Beg\xFCnstigter", Z | E},
        {"Empf\xE4nger/Zahlungspflichtiger", Z | E},
        {"Sender / Empf\xE4nger", Z | E},
        {"Name", 0},
        {"Name Zahlungsbeteiligter", 0},
        {"Gegenseite", 0},
        {"Counterparty", 0},
        {"Abweichender Empf\xE4nger", ROLLE_ABWEICHEND},   // the ultimate payee, not the line's
        {"Ultimate Creditor Name", 0},                       // no name: a creditor's
        {"Ultimate Payee", ROLLE_ABWEICHEND},
        {"Absender E-Mail-Adresse", 0},     // no name
        {"IBAN Auftraggeber", 0},
    };
    for (const auto& [zelle, rollen] : zellen)
        EXPECT_EQ(KopfRollen(zelle), rollen) << zelle;
}

namespace csvkopftest {

/// A layout that heads its payer and its payee in columns of their own.
struct Paarlayout {
    const char* zahler;
    const char* empfaenger;
    bool zahlerZuerst;   // the payer's column before the payee's
    bool dazwischen;     // a column between them
    char trenner;
};

const Paarlayout kPaarlayouts[] = {
    {"Zahlungspflichtige*r", "Zahlungsempf\xE4nger*in", true, false, ';'},
    {"Auftraggeber", "Empf\xE4nger", true, true, ';'},
    {"Zahler", "Empf\xE4nger", false, false, ';'},
    {"Zahlungspflichtiger", "Beg\xFCnstigter", false, true, ';'},
    {"Absender", "Zahlungsempf\xE4nger", true, false, '\t'},
    {"Payer", "Payee", true, false, ','},
    {"Sender", "Recipient", false, true, ','},
    {"Payer Name", "Beneficiary", true, true, ','},
};

/// An export of \p layout: date, the two names, purpose, status, amount;
/// a debit of the account holder to the municipal utility and a credit of
/// a customer to the holder, a card payment and a refund.
Bank PaarBank(const Paarlayout& layout)
{
    Bank bank{};
    bank.name = layout.zahler;
    bank.trenner = layout.trenner;
    bank.zitiert = layout.trenner == ',';
    const std::string zahler = layout.zahler, empfaenger = layout.empfaenger;
    const std::string erste = layout.zahlerZuerst ? zahler : empfaenger;
    const std::string zweite = layout.zahlerZuerst ? empfaenger : zahler;
    bank.kopf = {"Buchungstag", erste};
    if (layout.dazwischen)
        bank.kopf.push_back("Status");
    bank.kopf.insert(bank.kopf.end(), {zweite, "Verwendungszweck", "Betrag"});
    struct Zeile {
        const char* datum;
        const char* zahler;
        const char* empfaenger;
        const char* zweck;
        const char* betrag;
    };
    const Zeile zeilen[] = {
        {"03.03.2025", "Erika Mustermann", "Stadtwerke", "Abschlag M\xE4rz", "-84,50"},
        {"28.02.2025", "Kunde Meier", "Erika Mustermann", "Rechnung 17", "1.190,00"},
        {"27.02.2025", "Erika Mustermann", "Kiosk am Markt", "Karte 2027", "-2,80"},
        {"26.02.2025", "Versandhaus", "Erika Mustermann", "Erstattung", "19,99"},
    };
    for (const Zeile& z : zeilen) {
        Zellen zellen = {z.datum, layout.zahlerZuerst ? z.zahler : z.empfaenger};
        if (layout.dazwischen)
            zellen.push_back("Gebucht");
        zellen.insert(zellen.end(), {layout.zahlerZuerst ? z.empfaenger : z.zahler, z.zweck, z.betrag});
        bank.umsaetze.push_back(zellen);
    }
    const int verschiebung = layout.dazwischen ? 1 : 0;
    bank.spalten = {{CsvFormat::SLOT_DATUM, 0}, {CsvFormat::SLOT_NAME, 1},
                    {CsvFormat::SLOT_VERWENDUNG, 3 + verschiebung}, {CsvFormat::SLOT_BETRAG, 4 + verschiebung}};
    bank.datumsFormat = CsvFormat::DATUM_BENUTZER;
    bank.gespeichert = {"2025-03-03 -8450 Stadtwerke|Abschlag M\xE4rz|EUR", "2025-02-28 119000 Kunde Meier|Rechnung 17|EUR",
                        "2025-02-27 -280 Kiosk am Markt|Karte 2027|EUR", "2025-02-26 1999 Versandhaus|Erstattung|EUR"};
    bank.felder = "";
    return bank;
}

/// The column of \p layout's payer or payee in its export.
int PaarSpalte(const Paarlayout& layout, bool zahler)
{
    return zahler == layout.zahlerZuerst ? 1 : 2 + (layout.dazwischen ? 1 : 0);
}

}  // namespace csvkopftest

// Where a layout heads the payer and the payee of a line in columns of
// their own, the name stored is the line's other party: the payee of a
// debit, the payer of a credit, never the account holder. So in German and
// English words, either column first, for an account that reads its name
// from either column, with the copy of its sample and without it (an
// account set up before), and for the bank's next export with the partner's
// cell renamed as banks rename.
TEST_F(CsvBankLayoutTest, TheNameOfALineIsItsOtherPartyWherePayerAndPayeeHaveColumnsOfTheirOwn)
{
    int n = 0;
    for (const Paarlayout& layout : kPaarlayouts) {
        SCOPED_TRACE(std::string(layout.zahler) + " / " + layout.empfaenger);
        for (const bool ueberZahler : {true, false}) {
            Bank bank = PaarBank(layout);
            const int name = PaarSpalte(layout, ueberZahler), partner = PaarSpalte(layout, !ueberZahler);
            for (auto& [slot, spalte] : bank.spalten)
                if (slot == CsvFormat::SLOT_NAME)
                    spalte = name;
            SCOPED_TRACE(ueberZahler ? "the name read over the payer" : "the name read over the payee");
            const CString muster = CString("paar") + CString(std::to_string(n++).c_str()) + ".def";
            // The partner renamed into another name's word, as banks rename.
            Zellen umbenannt = bank.kopf;
            umbenannt[size_t(partner)] = "Name Zahlungsbeteiligter";
            for (const bool kopie : {true, false}) {
                for (const Zellen& kopf : {bank.kopf, umbenannt}) {
                    if (!kopie && kopf != bank.kopf)
                        continue;   // without the sample only the file's own heading tells the roles
                    SCOPED_TRACE(std::string(kopie ? "with" : "without") + " the copy of its sample, heading " +
                                 kopf[size_t(partner)]);
                    CBankingKonto konto = Einrichten(bank, muster);
                    if (!kopie) {
                        ASSERT_EQ(std::remove(GetDataFile(muster).GetString()), 0);
                    }
                    ASSERT_TRUE(Run(konto, Export(bank, {}, kopf, bank.umsaetze)))
                        << (m_messages.empty() ? "" : m_messages[0].str());
                    EXPECT_EQ(Stored(konto), bank.gespeichert);
                }
            }
        }
    }
}

// Where the roles cannot be told, the name is read from the column the
// account reads it from, as it was set up: a column of both roles beside
// one of a single role, two payees, a name of no role. An account whose
// sample told payer and payee apart refuses a file whose partner column
// names neither any more, and which names no other column for it: which
// column holds the other names cannot be told, and none is stored.
TEST_F(CsvBankLayoutTest, WhereTheRolesCannotBeToldTheNameIsNotGuessed)
{
    struct Fall {
        Zellen namen;     // the cells over the name columns 1 and 2
        int name;         // where the account reads the name
        const char* lastschrift;
        const char* gutschrift;
    };
    const Fall faelle[] = {
        {{"Auftraggeber/Zahlungsempf\xE4nger", "Empf\xE4nger/Zahlungspflichtiger"}, 2, "Stadtwerke", "Erika Mustermann"},
        {{"Beguenstigter/Zahlungspflichtiger", "Auftraggeber"}, 1, "Erika Mustermann", "Kunde Meier"},
        {{"Empf\xE4nger", "Beg\xFCnstigter"}, 2, "Stadtwerke", "Erika Mustermann"},
        {{"Name", "Empf\xE4nger"}, 1, "Erika Mustermann", "Kunde Meier"},
        {{"Auftraggeber", "Abweichender Empf\xE4nger"}, 1, "Erika Mustermann", "Kunde Meier"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.namen[0] + " / " + f.namen[1]);
        Bank bank = PaarBank(kPaarlayouts[0]);
        bank.kopf[1] = f.namen[0];
        bank.kopf[2] = f.namen[1];
        bank.spalten[1].second = f.name;
        const std::string lastschrift = std::string("2025-03-03 -8450 ") + f.lastschrift + "|Abschlag M\xE4rz|EUR";
        const std::string gutschrift = std::string("2025-02-28 119000 ") + f.gutschrift + "|Rechnung 17|EUR";
        CBankingKonto konto = Einrichten(bank, "rollen.def");
        ASSERT_TRUE(Run(konto, Sample(bank)));
        const Lines stored = Stored(konto);
        ASSERT_EQ(stored.size(), 4u);
        EXPECT_EQ(stored[0], lastschrift);
        EXPECT_EQ(stored[1], gutschrift);
    }

    // The payer's column of the sample headed "Status" now, and none other
    // named for the payer.
    const Paarlayout& layout = kPaarlayouts[1];
    Bank bank = PaarBank(layout);
    for (auto& [slot, spalte] : bank.spalten)
        if (slot == CsvFormat::SLOT_NAME)
            spalte = PaarSpalte(layout, false);
    const int zahler = PaarSpalte(layout, true);
    for (const char* zelle : {"Status", "Kategorie", "", "Feld 2"}) {
        SCOPED_TRACE(zelle);
        Zellen kopf = bank.kopf;
        kopf[size_t(zahler)] = zelle;
        kopf[2] = "Bemerkung";   // the sample's "Status" between them
        CBankingKonto konto = Einrichten(bank, "rollen.def");
        EXPECT_FALSE(Run(konto, Export(bank, {}, kopf, bank.umsaetze)));
        CString grund, want;
        FormatStringId(grund, 29173, zahler + 1, layout.zahler, zelle);
        FormatStringId(want, 29962, grund);
        EXPECT_EQ(m_messages, std::vector<CString>{want});
        EXPECT_TRUE(Stored(konto).empty());
    }
}

// Each column the account reads exchanged with each column of its kind that
// it does not read, their cells going with them, and the cell over the read
// column's place then renamed into another word for what the account reads
// there ("Betrag (EUR)" exchanged with "Betrag (Fremdw\xE4hrung)" and headed
// "Umsatz", "Buchungstag" moved over the value dates headed "Buchungsdatum"):
// the cell moved with the column is the sample's name of the read one, or
// another word for its field. Refused in every layout, naming the read
// column and the other, with nothing stored; read only where the two
// columns hold the same in every line.
TEST_F(CsvSpaltenTauschTest, AReadColumnExchangedWithAnUnreadOneOfItsKindIsRefusedHoweverRenamed)
{
    int n = 0, versucht = 0, abgelehnt = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("ungelesen") + CString(std::to_string(n++).c_str()) + ".def";
        CBankingKonto original = Einrichten(bank, muster);
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        for (const auto& [slot, a] : bank.spalten) {
            const char fa = FeldVon(bank, a);
            for (int b = 0; b < int(bank.kopf.size()); ++b) {
                if (b == a || SlotVon(bank, b) >= 0 || Sorte(fa) == 0 || Sorte(FeldVon(bank, b)) != Sorte(fa))
                    continue;
                SCOPED_TRACE(bank.kopf[size_t(a)] + " <> " + bank.kopf[size_t(b)]);
                std::vector<Zellen> umsaetze;
                bool verschieden = false;
                for (const Zellen& z : bank.umsaetze) {
                    umsaetze.push_back(Getauscht(z, a, b));
                    verschieden |= z[size_t(a)] != z[size_t(b)];
                }
                // The words for the read field that are not the sample's name
                // of a column, each over the read place; over the other the
                // read one's own name, or the next such word where the other
                // column holds another field (two columns of one field, both
                // named for it, tell nothing of which is which).
                std::vector<std::string> woerter;
                for (const std::string& wort : Woerter(fa))
                    if (KopfName(CString(wort.c_str())) != KopfName(CString(bank.kopf[size_t(a)].c_str())) &&
                        !NameEinerAnderen(bank, a, wort) && !IsMehrdeutig(wort))
                        woerter.push_back(wort);
                for (size_t k = 0; k < woerter.size(); ++k) {
                    for (const std::string& ueberB : {bank.kopf[size_t(a)], woerter[(k + 1) % woerter.size()]}) {
                        if (ueberB == woerter[k] || (ueberB != bank.kopf[size_t(a)] && FeldVon(bank, b) == fa))
                            continue;
                        SCOPED_TRACE(woerter[k] + " | " + ueberB);
                        Zellen kopf = Getauscht(bank.kopf, a, b);
                        kopf[size_t(a)] = woerter[k];
                        kopf[size_t(b)] = ueberB;
                        ++versucht;
                        CBankingKonto konto = Einrichten(bank, muster);
                        if (Run(konto, Export(bank, bank.vorspann, kopf, umsaetze))) {
                            EXPECT_FALSE(verschieden);
                            EXPECT_EQ(Gelesen(konto), want);
                            continue;
                        }
                        ++abgelehnt;
                        EXPECT_TRUE(Gelesen(konto).empty());
                        ASSERT_EQ(m_messages.size(), 1u);
                        const std::vector<CString> nennen = {
                            Gewandert(bank, kopf, a, b), Doppelt(bank, kopf, a, b), Verschoben(bank, kopf, a, b),
                            Verschoben(bank, kopf, b, a), Umbenannt(bank, kopf, std::min(a, b), std::max(a, b))};
                        EXPECT_NE(std::find(nennen.begin(), nennen.end(), m_messages[0]), nennen.end())
                            << m_messages[0].str();
                    }
                }
            }
        }
    }
    printf("%d exchanges with an unread column: %d refused\n", versucht, abgelehnt);
    EXPECT_GT(versucht, 400);
}

// A layout with a status column whose pending line has no booking date
// yet, only its value date: the line is never stored as booked. The bank's
// own export stores its booked lines; one whose booking and value dates
// changed places, however the two are headed in German or English, is
// refused and stores nothing.
TEST_F(CsvSpaltenTauschTest, APendingLineIsNeverStoredAsBooked)
{
    Bank bank = kWeitereBanken[1];   // the direct bank's new layout: "Status" after the two dates
    ASSERT_EQ(bank.kopf[2], "Status");
    bank.umsaetze.insert(bank.umsaetze.begin(), {"", "05.03.25", "Vorgemerkt", "Erika Mustermann", "Kiosk am Markt",
                                                 "Zeitung", "Ausgang", "", "-2,80", "", "", ""});
    CBankingKonto konto = Einrichten(bank, "vorgemerkt.def");
    ASSERT_TRUE(Run(konto, Sample(bank)));
    EXPECT_EQ(Stored(konto), bank.gespeichert);

    std::vector<Zellen> getauscht;
    for (const Zellen& z : bank.umsaetze)
        getauscht.push_back(Getauscht(z, 0, 1));
    // The cells over the value dates, now where the account reads the
    // date, and over the booking dates: exchanged with their columns and
    // renamed, both named for the booking date, or the read one's name moved.
    const std::pair<const char*, const char*> koepfe[] = {
        {"Transaction date", "Posting date"}, {"Posting date", "Transaction date"}, {"Transaction Date", "Booking Date"},
        {"Value date", "Booking date"},       {"Buchungstag", "Buchungsdatum"},     {"Datum", "Buchungsdatum"},
        {"Wertstellung", "Buchungsdatum"},    {"Valuta", "Buchungstag"},            {"Date", "Booking date"},
        {"Buchungstag", "Buchung"},
    };
    for (const auto& [ueberBuchung, ueberWert] : koepfe) {
        SCOPED_TRACE(std::string(ueberBuchung) + " | " + ueberWert);
        Zellen kopf = bank.kopf;
        kopf[0] = ueberBuchung;   // over the value dates now
        kopf[1] = ueberWert;      // over the booking dates
        CBankingKonto tausch = Einrichten(bank, "vorgemerkt.def");
        EXPECT_FALSE(Run(tausch, Export(bank, bank.vorspann, kopf, getauscht)));
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(Stored(tausch).empty());
    }
}

namespace csvkopftest {

/// The online broker's bank's export with its pending line first, as the
/// bank writes it: "offen" where the booking date will stand.
Bank MitOffenerZeile()
{
    Bank bank = kBanken[6];
    bank.name = "online broker's bank with a pending line";
    bank.umsaetze.insert(bank.umsaetze.begin(),
                         {"offen", "05.03.2025", "Lastschrift / Belastung", "Kiosk am Markt Zeitung", "-2,80", ""});
    return bank;
}

/// A heading a bank appends after its last column, and what its cells hold
/// in a line of \p bank (\p umsatz: the line's cells).
struct Anhang {
    const char* kopf;
    std::string (*zelle)(const Bank& bank, const Zellen& umsatz);
};

/// Whether two heading cells are written alike, blanks and letter case aside.
bool GleicheKopfzelle(const std::string& a, const std::string& b)
{
    const auto ohne = [](std::string z) {
        std::erase(z, ' ');
        std::transform(z.begin(), z.end(), z.begin(), [](char c) { return char(std::tolower(c)); });
        return z;
    };
    return ohne(a) == ohne(b);
}

std::string DatumDerZeile(const Bank& bank, const Zellen& umsatz)
{
    return umsatz[size_t(Spalte(bank, CsvFormat::SLOT_DATUM))];
}

std::string BetragDerZeile(const Bank& bank, const Zellen& umsatz)
{
    return umsatz[size_t(BetragSpalte(bank))];
}

const Anhang kAnhaenge[] = {
    {"Verwendungszweck 2", [](const Bank&, const Zellen&) -> std::string { return "Kundennr. 4711"; }},
    {"Abweichender Empf\xE4nger", [](const Bank&, const Zellen&) -> std::string { return "Stadtwerke Netz GmbH"; }},
    {"IBAN Zahlungsbeteiligter", [](const Bank&, const Zellen&) -> std::string { return "DE02100100100006820101"; }},
    {"Buchungstext", [](const Bank&, const Zellen&) -> std::string { return "FOLGELASTSCHRIFT"; }},
    {"Saldo nach Buchung", BetragDerZeile},
    {"Belegdatum", DatumDerZeile},
    {"Datum", DatumDerZeile},
    {"Betrag", BetragDerZeile},
    {"Umsatz", BetragDerZeile},
    {"IBAN", [](const Bank&, const Zellen&) -> std::string { return "DE44500105175407324931"; }},
    {"W\xE4hrung", [](const Bank&, const Zellen&) -> std::string { return "EUR"; }},
    {"Verwendungszweck", [](const Bank&, const Zellen&) -> std::string { return "Abschlag"; }},
    {"Wertstellung", DatumDerZeile},
    {"Valuta", DatumDerZeile},
    {"Name", [](const Bank&, const Zellen&) -> std::string { return "Erika Mustermann"; }},
    {"Soll", BetragDerZeile},
    {"Haben", BetragDerZeile},
    {"BIC", [](const Bank&, const Zellen&) -> std::string { return "PBNKDEFFXXX"; }},
};

}  // namespace csvkopftest

// A column a bank appends after the last one, each read column keeping its
// sample's name and place: no reason to refuse the file, whatever the new
// column is headed, also with a word of a read field ("Buchungstext", a
// second "Betrag", "Datum"). Every layout, and the online broker's bank's
// with its pending line first, reads the same transactions as without it.
TEST_F(CsvSpaltenTauschTest, AColumnAppendedAfterTheLastIsReadAsWithoutIt)
{
    const DatenDateiOffen offen;
    int n = 0, versucht = 0, gelesen = 0;
    std::vector<Bank> banken = AlleBanken();
    banken.push_back(MitOffenerZeile());
    for (const Bank& bank : banken) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("anhang") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        CBankingKonto& original = erstes.konto;
        const KontoDesFalls faelle(WieEingerichtet(original));   // as set up, before its import
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        const std::vector<CString> meldungen = m_messages;
        for (const Anhang& a : kAnhaenge) {
            SCOPED_TRACE(a.kopf);
            Zellen kopf = bank.kopf;
            kopf.emplace_back(a.kopf);
            std::vector<Zellen> umsaetze;
            for (const Zellen& z : bank.umsaetze) {
                umsaetze.push_back(z);
                umsaetze.back().push_back(a.zelle(bank, z));
            }
            ++versucht;
            KontoDesFalls fall(faelle.konto, false);
            CBankingKonto& konto = fall.konto;
            const bool ok = Run(konto, Export(bank, bank.vorspann, kopf, umsaetze));
            gelesen += ok;
            EXPECT_TRUE(ok) << (m_messages.empty() ? "" : m_messages[0].str());
            EXPECT_EQ(Gelesen(konto), want);
            EXPECT_EQ(m_messages, meldungen);
        }
    }
    printf("%d columns appended: %d read, %d refused\n", versucht, gelesen, versucht - gelesen);
    EXPECT_EQ(versucht, int(banken.size() * std::size(kAnhaenge)));
}

namespace csvkopftest {


/// Two columns of one kind exchanged, each headed with a word of what it
/// holds now: over the first the word of the second's field.
struct Benennung {
    const char* ueberErste;
    const char* ueberZweite;
};

/// The booking date and the value date, German and English.
const Benennung kDatumsNamen[] = {
    {"Wertstellung", "Buchungstag"}, {"Valuta", "Buchungstag"}, {"Value date", "Booking date"},
    {"Valutadatum", "Buchungsdatum"}, {"Valuation date", "Posting date"},
};
/// The purpose and the kind of booking.
const Benennung kTextNamen[] = {
    {"Verwendungszweck", "Umsatzart"}, {"Payment reference", "Transaction type"}, {"Buchungsdetails", "Vorgang"},
};

}  // namespace csvkopftest

// The booking and the value date exchanged, and the booking text and the
// purpose, each headed with a word of what it holds now, in every layout
// that holds both (read or not, one of them read): the read column's cell
// names a field the sample held in the other column. Refused, naming the
// read column and the other, with nothing stored; so too in the online
// broker's bank's export whose first line is pending.
TEST_F(CsvSpaltenTauschTest, DatesOrTextsExchangedAndHeadedForWhatTheyHoldAreRefusedNamingTheColumn)
{
    const DatenDateiOffen offen;
    std::vector<Bank> banken = AlleBanken();
    banken.push_back(MitOffenerZeile());
    int n = 0, versucht = 0, abgelehnt = 0;
    for (const Bank& bank : banken) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("tauschname") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        const KontoDesFalls faelle(WieEingerichtet(erstes.konto));
        struct Paar {
            int a, b;   // exchanged; the first read
            const Benennung* namen;
            size_t anzahl;
        };
        std::vector<Paar> paare;
        const int datum = Spalte(bank, CsvFormat::SLOT_DATUM);
        for (int b = 0; b < int(bank.kopf.size()); ++b)
            if (b != datum && Sorte(Feld(bank, b)) == 'D' && Feld(bank, b) != FeldVon(bank, datum))
                paare.push_back({datum, b, kDatumsNamen, std::size(kDatumsNamen)});
        for (int t = 0; t < int(bank.kopf.size()); ++t)
            for (int p = 0; p < int(bank.kopf.size()); ++p)
                if (FeldVon(bank, t) == 'T' && FeldVon(bank, p) == 'P' &&
                    (SlotVon(bank, t) >= 0 || SlotVon(bank, p) >= 0))
                    paare.push_back({SlotVon(bank, t) >= 0 ? t : p, SlotVon(bank, t) >= 0 ? p : t, kTextNamen,
                                     std::size(kTextNamen)});
        for (const Paar& paar : paare) {
            std::vector<Zellen> umsaetze;
            for (const Zellen& z : bank.umsaetze)
                umsaetze.push_back(Getauscht(z, paar.a, paar.b));
            for (size_t i = 0; i < paar.anzahl; ++i) {
                // Over the date's (the booking text's) place the word of the
                // other; over the purpose's place the purpose's word.
                const bool erstesIstDatumOderText = paar.namen == kDatumsNamen ? FeldVon(bank, paar.a) == 'b'
                                                                               : FeldVon(bank, paar.a) == 'T';
                const char* ueberA = erstesIstDatumOderText ? paar.namen[i].ueberErste : paar.namen[i].ueberZweite;
                const char* ueberB = erstesIstDatumOderText ? paar.namen[i].ueberZweite : paar.namen[i].ueberErste;
                SCOPED_TRACE(bank.kopf[size_t(paar.a)] + " <> " + bank.kopf[size_t(paar.b)] + ": " + ueberA + " | " +
                             ueberB);
                Zellen kopf = bank.kopf;
                kopf[size_t(paar.a)] = ueberA;
                kopf[size_t(paar.b)] = ueberB;
                ++versucht;
                KontoDesFalls fall(faelle.konto, false);
                CBankingKonto& konto = fall.konto;
                const bool ok = Run(konto, Export(bank, bank.vorspann, kopf, umsaetze));
                abgelehnt += !ok;
                EXPECT_FALSE(ok);
                EXPECT_TRUE(Gelesen(konto).empty());
                const std::vector<CString> nennen = {Verschoben(bank, kopf, paar.a, paar.b),
                                                     Verschoben(bank, kopf, paar.b, paar.a)};
                ASSERT_EQ(m_messages.size(), 1u);
                EXPECT_NE(std::find(nennen.begin(), nennen.end(), m_messages[0]), nennen.end()) << m_messages[0].str();
            }
        }
    }
    printf("%d dates or texts exchanged and headed for what they hold: %d refused\n", versucht, abgelehnt);
    EXPECT_GT(versucht, 100);
}

// A column put between the others, with each heading of the appended
// ones, and each column removed, in every layout: read or refused as
// before columns appended at the end were read. A column moved by one put
// before it is no appended one, even where it ends up beyond the sample's
// last: refused where a read column moved, and where a moved one holds a
// read field's heading or name; read where only columns the account does
// not read moved. The one exception: a column headed as the sample's last
// one, put right before it, is in the heading what that column appended
// once more is ("W\xE4hrung;W\xE4hrung"), and reads as that. A removed
// column is refused where a read one moved; the last read column removed
// is read as before, without it (its field empty).
TEST_F(CsvSpaltenTauschTest, AColumnPutBetweenOrRemovedIsReadOrRefusedAsBefore)
{
    const DatenDateiOffen offen;
    int n = 0, eingefuegt = 0, eingefuegtGelesen = 0, entfernt = 0, entferntGelesen = 0, wieAngehaengt = 0,
        ohneLetzte = 0, fehltGenannt = 0;
    for (const Bank& bank : AlleBanken()) {
        SCOPED_TRACE(bank.name);
        const CString muster = CString("mitte") + CString(std::to_string(n++).c_str()) + ".def";
        KontoDesFalls erstes(Einrichten(bank, muster));
        CBankingKonto& original = erstes.konto;
        const KontoDesFalls faelle(WieEingerichtet(original));
        ASSERT_TRUE(Run(original, Sample(bank)));
        const std::vector<std::string> want = Gelesen(original);
        int letzte = 0;   // the last column the account reads
        for (const auto& [slot, spalte] : bank.spalten)
            letzte = std::max(letzte, spalte);
        // Whether the file \p kopf, \p umsaetze is read; refused, it
        // stores nothing, read as the sample is (\p wieMuster).
        const auto lesen = [&](const Zellen& kopf, const std::vector<Zellen>& umsaetze, bool wieMuster) {
            KontoDesFalls fall(faelle.konto, false);
            const bool ok = Run(fall.konto, Export(bank, bank.vorspann, kopf, umsaetze));
            if (!ok) {
                EXPECT_TRUE(Gelesen(fall.konto).empty());
                EXPECT_EQ(m_messages.size(), 1u);
            } else if (wieMuster) {
                EXPECT_EQ(Gelesen(fall.konto), want);
            }
            return ok;
        };
        for (int pos = 1; pos < int(bank.kopf.size()); ++pos) {
            for (const Anhang& a : kAnhaenge) {
                SCOPED_TRACE(std::string(a.kopf) + " before column " + std::to_string(pos + 1));
                Zellen kopf = bank.kopf;
                kopf.insert(kopf.begin() + pos, a.kopf);
                std::vector<Zellen> umsaetze;
                for (const Zellen& z : bank.umsaetze) {
                    umsaetze.push_back(z);
                    umsaetze.back().insert(umsaetze.back().begin() + pos, a.zelle(bank, z));
                }
                const bool angehaengt =
                    pos == int(bank.kopf.size()) - 1 && GleicheKopfzelle(a.kopf, bank.kopf.back());
                const bool ok = lesen(kopf, umsaetze, true);
                ++eingefuegt;
                eingefuegtGelesen += ok;
                wieAngehaengt += angehaengt;
                if (angehaengt) {
                    EXPECT_TRUE(ok);
                } else if (pos <= letzte) {
                    EXPECT_FALSE(ok);   // a read column moved
                }
            }
        }
        for (int pos = 0; pos < int(bank.kopf.size()); ++pos) {
            SCOPED_TRACE("column " + std::to_string(pos + 1) + " removed");
            Zellen kopf = bank.kopf;
            kopf.erase(kopf.begin() + pos);
            std::vector<Zellen> umsaetze;
            for (const Zellen& z : bank.umsaetze) {
                umsaetze.push_back(z);
                umsaetze.back().erase(umsaetze.back().begin() + pos);
            }
            const bool ok = lesen(kopf, umsaetze, pos != letzte);
            ++entfernt;
            entferntGelesen += ok;
            ohneLetzte += ok && pos == letzte;
            if (pos < letzte) {
                EXPECT_FALSE(ok);   // a read column moved
            } else if (pos == letzte && pos == int(bank.kopf.size()) - 1 &&
                       std::none_of(bank.spalten.begin(), bank.spalten.end(), [pos](const auto& s) {
                           return s.first == CsvFormat::SLOT_SALDO && s.second == pos;
                       })) {
                // The last column gone, and a read one with it: never read
                // as empty (a debit without its marker as a credit).
                EXPECT_FALSE(ok);
                fehltGenannt += !ok && m_messages.size() == 1 && m_messages[0] == SpalteFehlt(bank, kopf);
            }
        }
    }
    printf("%d columns put between: %d read (%d as one appended), %d refused; %d removed: %d read (%d of them the "
           "last read column), %d refused\n",
           eingefuegt, eingefuegtGelesen, wieAngehaengt, eingefuegt - eingefuegtGelesen, entfernt, entferntGelesen,
           ohneLetzte, entfernt - entferntGelesen);
    // As before appended columns were read, but for the two columns headed
    // as the sample's last "W\xE4hrung" put right before it.
    EXPECT_EQ(eingefuegtGelesen, 246 + 2);
    EXPECT_EQ(wieAngehaengt, 2);
    // The last column removed where the account reads a field of its lines
    // there is refused naming it where nothing else refused it before:
    // three layouts read it as empty. A balance column gone at the end only
    // gives no balance (the postal bank's).
    EXPECT_EQ(entferntGelesen, 37 - 3);
    EXPECT_EQ(ohneLetzte, 1);
    EXPECT_EQ(fehltGenannt, 3);
}
