#include "banking/CsvKopf.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banking/CsvImportDef.h"
#include "banking/CsvLayout.h"
#include "foundation/TextFunctions.h"
#include "foundation/TokenList.h"
#include "platform/Arrays.h"
#include "platform/Cp1252.h"

namespace {

// How far below the line where the set-up saw it a heading is looked for:
// a preamble grows by a line or a few, not by pages.
constexpr int kKopfSpielraum = 100;

// A cell of a heading as headings compare: its blanks aside ("Auftraggeber
// / Empf\xE4nger"), in any letter case.
bool GleicheKopfZelle(CString a, CString b)
{
    for (CString* t : {&a, &b}) {
        t->Remove(' ');
        t->Remove('\t');
    }
    return a.CompareNoCase(b) == 0;
}

// Whether a record is the heading \p kopf, cell by cell (GleicheKopfZelle).
bool IsGleicherKopf(const CTokenList& zellen, const CTokenList& kopf)
{
    if (zellen.GetCount() != kopf.GetCount())
        return false;
    for (int i = 0; i < kopf.GetCount(); ++i)
        if (!GleicheKopfZelle(zellen.GetAt(i), kopf.GetAt(i)))
            return false;
    return true;
}

// Whether a heading's cell holds the other's name or is held in it, as a
// bank renames a heading: "Betrag (EUR)" for "Betrag", "Buchungsdatum" for
// "Buchung" (blanks and letter case aside).
bool AehnlicheKopfZelle(CString a, CString b)
{
    for (CString* t : {&a, &b}) {
        t->Remove(' ');
        t->Remove('\t');
        t->MakeLower();
    }
    return !a.IsEmpty() && !b.IsEmpty() && (a.Find(b) >= 0 || b.Find(a) >= 0);
}

// How a word of a heading weighs beside the others of its cell: a date's
// word makes the cell a date ("Buchungsdatum"), a word of a field the
// import does not read makes it that field ("Mandatsreferenz"), an
// account's or bank's word makes it the party's account or bank ("IBAN
// Empf\xE4nger"), an amount's word wins over a currency ("Betrag
// (Fremdw\xE4hrung)"), and the names and texts weigh least.
enum KopfRang : int {
    RANG_SCHWACH = 0,   // "Buchung": the booking date when nothing else is said
    RANG_TEXT = 1,
    RANG_WAEHRUNG = 2,
    RANG_BETRAG_SCHWACH = 3,   // "Lastschrift": the debit, unless an amount's word says more
    RANG_BETRAG = 4,
    RANG_KONTO = 5,
    RANG_ANDERES = 6,
    RANG_DATUM = 7,
};

// A word's flags: it counts only as a word of its own ("Tag", not the
// "tag" of "Tags"; "Name", not that of "Bankname"); it makes an amount
// one in another currency ("Fremdw\xE4hrung", "Ursprungs-", "Original");
// it names the one who pays or the one who is paid ("Zahlungspflichtiger",
// "Empf\xE4nger"), or makes a name one of neither ("Abweichender Empf\xE4nger",
// the ultimate payee).
constexpr unsigned WORT_GANZ = 1u << 0;
constexpr unsigned WORT_FREMD = 1u << 1;
constexpr unsigned WORT_ZAHLER = 1u << 2;
constexpr unsigned WORT_EMPFAENGER = 1u << 3;
constexpr unsigned WORT_KEINE_ROLLE = 1u << 4;

// A date's word that names neither date on its own ("Datum", "Date"): the
// booking date, unless another word says which.
constexpr unsigned KOPF_DATUM_OFFEN = KOPF_BUCHUNGSTAG | KOPF_VALUTA;

// The words of the names banks give their columns, as KopfName leaves them
// (small letters, umlauts spelt out), German and English; a longer word is
// looked for first, so that "buchungstext" is no "buchung" and "guthaben"
// no "haben".
struct KopfWort {
    const char* wort;
    unsigned arten;
    int rang;
    unsigned flags;
};
constexpr KopfWort kKopfWoerter[] = {
    // Dates.
    {"datum", KOPF_DATUM_OFFEN, RANG_DATUM, 0},
    {"date", KOPF_DATUM_OFFEN, RANG_DATUM, WORT_GANZ},
    {"dates", KOPF_DATUM_OFFEN, RANG_DATUM, WORT_GANZ},
    {"tag", KOPF_DATUM_OFFEN, RANG_DATUM, WORT_GANZ},
    {"tage", KOPF_DATUM_OFFEN, RANG_DATUM, WORT_GANZ},
    {"buchungstag", KOPF_BUCHUNGSTAG, RANG_DATUM, 0},
    {"booking", KOPF_BUCHUNGSTAG, RANG_SCHWACH, WORT_GANZ},
    {"bookings", KOPF_BUCHUNGSTAG, RANG_SCHWACH, WORT_GANZ},
    {"posting", KOPF_BUCHUNGSTAG, RANG_SCHWACH, WORT_GANZ},
    {"posted", KOPF_BUCHUNGSTAG, RANG_SCHWACH, WORT_GANZ},
    {"buchung", KOPF_BUCHUNGSTAG, RANG_SCHWACH, 0},
    {"valuta", KOPF_VALUTA, RANG_DATUM, 0},
    {"wertstellung", KOPF_VALUTA, RANG_DATUM, 0},
    {"wertdatum", KOPF_VALUTA, RANG_DATUM, 0},
    // "Wert" alone is the value date; beside other words it may be any value
    // ("Option 1 Wert").
    {"wert", KOPF_VALUTA, RANG_SCHWACH, WORT_GANZ},
    {"valuedate", KOPF_VALUTA, RANG_DATUM, 0},
    {"valuation", KOPF_VALUTA, RANG_SCHWACH, WORT_GANZ},
    // Amounts.
    {"betrag", KOPF_BETRAG, RANG_BETRAG, 0},
    {"betraege", KOPF_BETRAG, RANG_BETRAG, 0},
    {"umsatz", KOPF_BETRAG, RANG_BETRAG, 0},
    {"umsaetze", KOPF_BETRAG, RANG_BETRAG, 0},
    {"amount", KOPF_BETRAG, RANG_BETRAG, 0},
    {"brutto", KOPF_BETRAG, RANG_BETRAG, 0},
    {"gross", KOPF_BETRAG, RANG_BETRAG, WORT_GANZ},
    {"summe", KOPF_BETRAG, RANG_BETRAG, 0},
    {"bedrag", KOPF_BETRAG, RANG_BETRAG, 0},
    {"soll", KOPF_SOLL, RANG_BETRAG, 0},
    {"debit", KOPF_SOLL, RANG_BETRAG, 0},
    {"debet", KOPF_SOLL, RANG_BETRAG, WORT_GANZ},
    {"debets", KOPF_SOLL, RANG_BETRAG, WORT_GANZ},
    {"ausgang", KOPF_SOLL, RANG_BETRAG, 0},
    {"ausgaenge", KOPF_SOLL, RANG_BETRAG, 0},
    {"ausgabe", KOPF_SOLL, RANG_BETRAG, 0},
    {"ausgaben", KOPF_SOLL, RANG_BETRAG, 0},
    {"abgang", KOPF_SOLL, RANG_BETRAG, 0},
    {"abgaenge", KOPF_SOLL, RANG_BETRAG, 0},
    {"abbuchung", KOPF_SOLL, RANG_BETRAG, 0},
    {"lastschrift", KOPF_SOLL, RANG_BETRAG_SCHWACH, 0},
    {"belastung", KOPF_SOLL, RANG_BETRAG, 0},
    {"auszahlung", KOPF_SOLL, RANG_BETRAG, 0},
    {"paidout", KOPF_SOLL, RANG_BETRAG, 0},
    {"moneyout", KOPF_SOLL, RANG_BETRAG, 0},
    {"withdrawal", KOPF_SOLL, RANG_BETRAG, 0},
    {"haben", KOPF_HABEN, RANG_BETRAG, 0},
    {"credit", KOPF_HABEN, RANG_BETRAG, 0},
    {"kredit", KOPF_HABEN, RANG_BETRAG, WORT_GANZ},
    {"kredite", KOPF_HABEN, RANG_BETRAG, WORT_GANZ},
    {"eingang", KOPF_HABEN, RANG_BETRAG, 0},
    {"eingaenge", KOPF_HABEN, RANG_BETRAG, 0},
    {"einnahme", KOPF_HABEN, RANG_BETRAG, 0},
    {"einnahmen", KOPF_HABEN, RANG_BETRAG, 0},
    {"zugang", KOPF_HABEN, RANG_BETRAG, 0},
    {"zugaenge", KOPF_HABEN, RANG_BETRAG, 0},
    {"zubuchung", KOPF_HABEN, RANG_BETRAG, 0},
    {"gutschrift", KOPF_HABEN, RANG_BETRAG, 0},
    {"einzahlung", KOPF_HABEN, RANG_BETRAG, 0},
    {"paidin", KOPF_HABEN, RANG_BETRAG, 0},
    {"moneyin", KOPF_HABEN, RANG_BETRAG, 0},
    {"deposit", KOPF_HABEN, RANG_BETRAG, 0},
    {"netto", KOPF_NETTO, RANG_BETRAG, 0},
    {"net", KOPF_NETTO, RANG_BETRAG, WORT_GANZ},
    {"gebuehr", KOPF_GEBUEHR, RANG_BETRAG, 0},
    {"entgelt", KOPF_GEBUEHR, RANG_BETRAG, 0},
    {"kosten", KOPF_GEBUEHR, RANG_BETRAG, 0},
    {"spesen", KOPF_GEBUEHR, RANG_BETRAG, 0},
    {"auslagenersatz", KOPF_GEBUEHR, RANG_BETRAG, 0},
    {"fee", KOPF_GEBUEHR, RANG_BETRAG, WORT_GANZ},
    {"fees", KOPF_GEBUEHR, RANG_BETRAG, WORT_GANZ},
    {"charge", KOPF_GEBUEHR, RANG_BETRAG, 0},
    {"charges", KOPF_GEBUEHR, RANG_BETRAG, 0},
    {"saldo", KOPF_SALDO, RANG_BETRAG, 0},
    {"salden", KOPF_SALDO, RANG_BETRAG, 0},
    {"kontostand", KOPF_SALDO, RANG_BETRAG, 0},
    {"kontostaende", KOPF_SALDO, RANG_BETRAG, 0},
    {"guthaben", KOPF_SALDO, RANG_BETRAG, 0},
    {"balance", KOPF_SALDO, RANG_BETRAG, 0},
    // What makes an amount one in another currency.
    {"fremd", 0, RANG_SCHWACH, WORT_FREMD},
    {"ursprung", 0, RANG_SCHWACH, WORT_FREMD},
    {"urspruenglich", 0, RANG_SCHWACH, WORT_FREMD},
    {"original", 0, RANG_SCHWACH, WORT_FREMD},
    {"orig", 0, RANG_SCHWACH, WORT_FREMD | WORT_GANZ},
    {"foreign", 0, RANG_SCHWACH, WORT_FREMD},
    // What makes a name that of an ultimate party, of neither role in the line.
    {"abweichend", 0, RANG_SCHWACH, WORT_KEINE_ROLLE},
    {"ultimate", 0, RANG_SCHWACH, WORT_KEINE_ROLLE},
    // Currencies.
    {"waehrung", KOPF_WAEHRUNG, RANG_WAEHRUNG, 0},
    {"fremdwaehrung", KOPF_WAEHRUNG, RANG_WAEHRUNG, WORT_FREMD},
    {"kontowaehrung", KOPF_WAEHRUNG, RANG_WAEHRUNG, 0},
    {"currency", KOPF_WAEHRUNG, RANG_WAEHRUNG, 0},
    {"currencies", KOPF_WAEHRUNG, RANG_WAEHRUNG, 0},
    // Debit or credit in words or marks.
    {"kennzeichen", KOPF_KENNZEICHEN, RANG_KONTO, 0},
    {"sollhaben", KOPF_KENNZEICHEN, RANG_KONTO, 0},
    {"sh", KOPF_KENNZEICHEN, RANG_KONTO, WORT_GANZ},
    {"debitcredit", KOPF_KENNZEICHEN, RANG_KONTO, 0},
    {"afbij", KOPF_KENNZEICHEN, RANG_KONTO, 0},
    {"auswirkung", KOPF_KENNZEICHEN, RANG_KONTO, 0},
    {"balanceimpact", KOPF_KENNZEICHEN, RANG_KONTO, 0},
    // The other party's account and bank.
    {"iban", KOPF_KONTO, RANG_KONTO, 0},
    {"konto", KOPF_KONTO, RANG_KONTO, 0},
    {"konten", KOPF_KONTO, RANG_KONTO, 0},
    {"kontonr", KOPF_KONTO, RANG_KONTO, 0},
    {"kontonummer", KOPF_KONTO, RANG_KONTO, 0},
    {"account", KOPF_KONTO, RANG_KONTO, WORT_GANZ},
    {"accounts", KOPF_KONTO, RANG_KONTO, WORT_GANZ},
    {"accountnumber", KOPF_KONTO, RANG_KONTO, 0},
    {"rekening", KOPF_KONTO, RANG_KONTO, 0},
    {"bic", KOPF_BANK, RANG_KONTO, 0},
    {"blz", KOPF_BANK, RANG_KONTO, 0},
    {"bankleitzahl", KOPF_BANK, RANG_KONTO, 0},
    {"bank", KOPF_BANK, RANG_KONTO, 0},
    {"swift", KOPF_BANK, RANG_KONTO, 0},
    {"sortcode", KOPF_BANK, RANG_KONTO, 0},
    {"kreditinstitut", KOPF_BANK, RANG_KONTO, 0},
    // The other party; the one who pays, the one who is paid, or either.
    {"name", KOPF_NAME, RANG_TEXT, WORT_GANZ},
    {"namen", KOPF_NAME, RANG_TEXT, WORT_GANZ},
    {"names", KOPF_NAME, RANG_TEXT, WORT_GANZ},
    {"naam", KOPF_NAME, RANG_TEXT, WORT_GANZ},
    {"empfaenger", KOPF_NAME, RANG_TEXT, WORT_EMPFAENGER},
    {"auftraggeber", KOPF_NAME, RANG_TEXT, WORT_ZAHLER},
    {"zahlungsbeteiligt", KOPF_NAME, RANG_TEXT, 0},
    {"zahlungspflichtig", KOPF_NAME, RANG_TEXT, WORT_ZAHLER},
    {"beguenstigt", KOPF_NAME, RANG_TEXT, WORT_EMPFAENGER},
    {"absender", KOPF_NAME, RANG_TEXT, WORT_ZAHLER},
    {"sender", KOPF_NAME, RANG_TEXT, WORT_ZAHLER},
    {"zahler", KOPF_NAME, RANG_TEXT, WORT_ZAHLER},
    {"gegenseite", KOPF_NAME, RANG_TEXT, 0},
    {"gegenpartei", KOPF_NAME, RANG_TEXT, 0},
    {"partner", KOPF_NAME, RANG_TEXT, 0},
    {"inhaber", KOPF_NAME, RANG_TEXT, 0},
    {"kontoinhaber", KOPF_NAME, RANG_TEXT, 0},
    {"haendler", KOPF_NAME, RANG_TEXT, 0},
    {"counterparty", KOPF_NAME, RANG_TEXT, 0},
    {"counterparties", KOPF_NAME, RANG_TEXT, 0},
    {"payee", KOPF_NAME, RANG_TEXT, WORT_EMPFAENGER},
    {"payer", KOPF_NAME, RANG_TEXT, WORT_ZAHLER},
    {"from", KOPF_NAME, RANG_TEXT, WORT_ZAHLER | WORT_GANZ},   // "From" and "To" of a payment service
    {"to", KOPF_NAME, RANG_TEXT, WORT_EMPFAENGER | WORT_GANZ},
    {"beneficiary", KOPF_NAME, RANG_TEXT, WORT_EMPFAENGER},
    {"beneficiaries", KOPF_NAME, RANG_TEXT, WORT_EMPFAENGER},
    {"recipient", KOPF_NAME, RANG_TEXT, WORT_EMPFAENGER},
    {"merchant", KOPF_NAME, RANG_TEXT, 0},
    // The purpose.
    {"verwendungszweck", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"verwendung", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"zweck", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"betreff", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"mitteilung", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"nachricht", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"buchungsdetails", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"detail", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"buchungsinformation", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"buchungsinfo", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"buchungshinweis", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"details", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"referenz", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"reference", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"memo", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"subject", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"purpose", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"remittance", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"artikelbezeichnung", KOPF_VERWENDUNG, RANG_TEXT, 0},
    {"mededeling", KOPF_VERWENDUNG, RANG_TEXT, 0},
    // The purpose at some banks, the kind of booking at others.
    {"buchungstext", KOPF_VERWENDUNG | KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"text", KOPF_VERWENDUNG | KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"beschreibung", KOPF_VERWENDUNG | KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"description", KOPF_VERWENDUNG | KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"omschrijving", KOPF_VERWENDUNG | KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    // The kind of booking.
    {"umsatzart", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"umsatztyp", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"buchungsart", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"transaktionsart", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"transaktionstyp", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"zahlungsart", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"vorgang", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"vorgaenge", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"geschaeftsvorfall", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"geschaeftsvorfaelle", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"mutatiesoort", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    // The kind of an amount is a kind, no amount.
    {"betragsart", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"betragstyp", KOPF_BUCHUNGSTEXT, RANG_TEXT, 0},
    {"art", KOPF_BUCHUNGSTEXT, RANG_TEXT, WORT_GANZ},
    {"arten", KOPF_BUCHUNGSTEXT, RANG_TEXT, WORT_GANZ},
    {"typ", KOPF_BUCHUNGSTEXT, RANG_TEXT, WORT_GANZ},
    {"typen", KOPF_BUCHUNGSTEXT, RANG_TEXT, WORT_GANZ},
    {"type", KOPF_BUCHUNGSTEXT, RANG_TEXT, WORT_GANZ},
    {"types", KOPF_BUCHUNGSTEXT, RANG_TEXT, WORT_GANZ},
    // Fields the import does not read.
    {"kategorie", KOPF_ANDERES, RANG_ANDERES, 0},
    {"category", KOPF_ANDERES, RANG_ANDERES, 0},
    {"categories", KOPF_ANDERES, RANG_ANDERES, 0},
    {"status", KOPF_ANDERES, RANG_ANDERES, 0},
    {"state", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"states", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"uhrzeit", KOPF_ANDERES, RANG_ANDERES, 0},
    {"zeitzone", KOPF_ANDERES, RANG_ANDERES, 0},
    {"time", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"times", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"timezone", KOPF_ANDERES, RANG_ANDERES, 0},
    {"info", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"infos", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"bemerkung", KOPF_ANDERES, RANG_ANDERES, 0},
    {"notiz", KOPF_ANDERES, RANG_ANDERES, 0},
    {"note", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"notes", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"hinweis", KOPF_ANDERES, RANG_ANDERES, 0},
    {"tags", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"stichwort", KOPF_ANDERES, RANG_ANDERES, 0},
    {"stichwoerter", KOPF_ANDERES, RANG_ANDERES, 0},
    {"bezeichnung", KOPF_ANDERES, RANG_ANDERES, 0},
    {"kontoname", KOPF_ANDERES, RANG_ANDERES, 0},
    {"auftragskonto", KOPF_ANDERES, RANG_ANDERES, 0},   // the account's own
    {"auftragskonten", KOPF_ANDERES, RANG_ANDERES, 0},
    {"accountname", KOPF_ANDERES, RANG_ANDERES, 0},
    {"kundenreferenz", KOPF_ANDERES, RANG_ANDERES, 0},
    {"mandat", KOPF_ANDERES, RANG_ANDERES, 0},
    {"sammler", KOPF_ANDERES, RANG_ANDERES, 0},
    {"endtoend", KOPF_ANDERES, RANG_ANDERES, 0},
    {"endezuende", KOPF_ANDERES, RANG_ANDERES, 0},
    {"buchungsreferenz", KOPF_ANDERES, RANG_ANDERES, 0},
    {"transaktionsreferenz", KOPF_ANDERES, RANG_ANDERES, 0},
    {"glaeubigerid", KOPF_ANDERES, RANG_ANDERES, 0},
    {"creditor", KOPF_ANDERES, RANG_ANDERES, 0},
    {"wechselkurs", KOPF_ANDERES, RANG_ANDERES, 0},
    {"exchange", KOPF_ANDERES, RANG_ANDERES, 0},
    {"anzahl", KOPF_ANDERES, RANG_ANDERES, 0},
    {"transaktionscode", KOPF_ANDERES, RANG_ANDERES, 0},
    {"id", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"ids", KOPF_ANDERES, RANG_ANDERES, WORT_GANZ},
    {"email", KOPF_ANDERES, RANG_ANDERES, 0},
    {"adresse", KOPF_ANDERES, RANG_ANDERES, 0},
    {"address", KOPF_ANDERES, RANG_ANDERES, 0},
    {"steuer", KOPF_ANDERES, RANG_ANDERES, 0},
    {"geteilt", KOPF_ANDERES, RANG_ANDERES, 0},
    {"gekennzeichnet", KOPF_ANDERES, RANG_ANDERES, 0},
    {"versicherung", KOPF_ANDERES, RANG_ANDERES, 0},
    {"wallet", KOPF_ANDERES, RANG_ANDERES, 0},
    {"produkt", KOPF_ANDERES, RANG_ANDERES, 0},
    {"product", KOPF_ANDERES, RANG_ANDERES, 0},
    {"karte", KOPF_ANDERES, RANG_ANDERES, 0},
    {"nummer", KOPF_ANDERES, RANG_ANDERES, 0},
    {"schluessel", KOPF_ANDERES, RANG_ANDERES, 0},
    {"option", KOPF_ANDERES, RANG_ANDERES, 0},   // a payment service's item options ("Option 1 Wert")
};

// The words of a heading's cell as KopfName reads them, with where each
// begins in their concatenation.
struct KopfWoerter {
    std::string name;           // KopfName
    std::vector<size_t> grenzen;   // the words' beginnings and the end
};

KopfWoerter LiesKopfWoerter(const CString& zelle);

// The table's words, longest first.
const std::vector<const KopfWort*>& KopfWoerterNachLaenge()
{
    static const std::vector<const KopfWort*> woerter = [] {
        std::vector<const KopfWort*> v;
        for (const KopfWort& w : kKopfWoerter)
            v.push_back(&w);
        std::stable_sort(v.begin(), v.end(), [](const KopfWort* a, const KopfWort* b) {
            return std::strlen(a->wort) > std::strlen(b->wort);
        });
        return v;
    }();
    return woerter;
}

// The table's words in a cell's name, longest first, each letter in one
// word at most.
std::vector<const KopfWort*> FindKopfWoerter(const KopfWoerter& k)
{
    std::string rest = k.name;
    std::vector<const KopfWort*> gefunden;
    const auto grenze = [&k](size_t pos) { return std::find(k.grenzen.begin(), k.grenzen.end(), pos) != k.grenzen.end(); };
    for (const KopfWort* w : KopfWoerterNachLaenge()) {
        const std::string_view wort(w->wort);
        for (size_t pos = rest.find(wort); pos != std::string::npos; pos = rest.find(wort, pos + 1)) {
            if ((w->flags & WORT_GANZ) != 0 && !(grenze(pos) && grenze(pos + wort.size())))
                continue;
            rest.replace(pos, wort.size(), wort.size(), '|');
            gefunden.push_back(w);
        }
    }
    return gefunden;
}

// What a read column of \p slot holds, as KopfArten names it.
unsigned SlotArten(int slot)
{
    switch (slot) {
    case CsvFormat::SLOT_DATUM:
        return KOPF_DATEN;
    case CsvFormat::SLOT_BETRAG:
    case CsvFormat::SLOT_BETRAG_KZ:
        return KOPF_BETRAG;
    case CsvFormat::SLOT_SOLL:
        return KOPF_SOLL;
    case CsvFormat::SLOT_HABEN:
        return KOPF_HABEN;
    case CsvFormat::SLOT_GEBUEHR:
        return KOPF_GEBUEHR;
    case CsvFormat::SLOT_WAEHRUNG:
        return KOPF_WAEHRUNG;
    case CsvFormat::SLOT_KENNZEICHEN:
        return KOPF_KENNZEICHEN;
    case CsvFormat::SLOT_VERWENDUNG:
        return KOPF_VERWENDUNG;
    case CsvFormat::SLOT_NAME:
        return KOPF_NAME;
    case CsvFormat::SLOT_KONTONUMMER:
        return KOPF_KONTO;
    case CsvFormat::SLOT_BANK:
        return KOPF_BANK;
    case CsvFormat::SLOT_BUCHUNGSTEXT:
        return KOPF_BUCHUNGSTEXT;
    case CsvFormat::SLOT_SALDO:
        return KOPF_SALDO;
    default:
        return 0;
    }
}

// The kinds of columns (dates, amounts, texts, the currency, the marker)
// of what a column holds.
unsigned Sorten(unsigned arten)
{
    unsigned sorten = 0;
    for (const unsigned sorte : {KOPF_DATEN, KOPF_BETRAEGE, KOPF_TEXTE, unsigned(KOPF_WAEHRUNG), unsigned(KOPF_KENNZEICHEN)})
        if ((arten & sorte) != 0)
            sorten |= sorte;
    return sorten;
}

// Whether two cells, as KopfName leaves them, name one column: equal, or
// the one holds the other of at least three letters ("betrag" in
// "betragfremdwaehrung" does, "s" in "saldo" does not).
bool AehnlicherName(const CString& a, const CString& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    if (a == b)
        return true;
    const CString& kurz = a.GetLength() < b.GetLength() ? a : b;
    const CString& lang = a.GetLength() < b.GetLength() ? b : a;
    return kurz.GetLength() >= 3 && lang.Find(kurz) >= 0;
}

// Whether a cell named \p name, as KopfName leaves both, names what a
// column named \p andere holds: alike, though not a longer name that only
// begins with the other ("Buchungsart" and "Buchungsdetails" name no date
// "Buchung", "Umsatzart" no amount "Umsatz"; "Empf\xE4nger-IBAN" does name
// an "IBAN").
bool NenntAuch(const CString& name, const CString& andere)
{
    return AehnlicherName(name, andere) &&
           (name.GetLength() <= andere.GetLength() || name.Right(andere.GetLength()) == andere);
}

// Whether cells hold a transaction as some layout writes one: a date in
// one cell and an amount written with its decimal mark in another
// ("-84,50"; not an account number, not a bank code).
bool HatFremdenUmsatz(const CTokenList& zellen)
{
    int datum = -1;
    CDatum d;
    int art = 0;
    for (int i = 0; i < zellen.GetCount() && datum < 0; ++i) {
        CString zelle = zellen.GetAt(i);
        if (ParseCsvDatum(zelle.Trim(), d, art))
            datum = i;
    }
    if (datum < 0)
        return false;
    for (int i = 0; i < zellen.GetCount(); ++i) {
        const CString zelle = zellen.GetAt(i);
        int32_t betrag = 0;
        CString waehrung;
        if (i != datum && ShownCsvDecimalMark(zelle) != 0 && ParseCsvBetrag(zelle, betrag, waehrung) && betrag != 0)
            return true;
    }
    return false;
}

// Whether a record holds a transaction as some layout writes one, its
// cells \p zellen split at the account's separator \p trenner or, for a
// file of another separator, at that one.
bool IsFremderUmsatz(const CTokenList& zellen, char trenner)
{
    if (HatFremdenUmsatz(zellen))
        return true;
    CString satz;
    for (int i = 0; i < zellen.GetCount(); ++i) {
        if (i > 0)
            satz += CString(std::string(1, trenner));
        satz += zellen.GetAt(i);
    }
    CTokenList andere;
    for (const char t : {';', ',', '\t'})
        if (t != trenner && SplitCsvZellen(satz, t, andere) > 2 && HatFremdenUmsatz(andere))
            return true;
    return false;
}

// Whether a record holds a date where \p format reads it.
bool HatDatum(const CsvFormat& format, const CTokenList& zellen)
{
    CDatum datum;
    CString zelle = zellen.GetAt(format.GetSpalte(CsvFormat::SLOT_DATUM));
    return format.IsAssigned(CsvFormat::SLOT_DATUM) && format.ParseDatum(zelle.Trim(), datum);
}

// Whether a record holds a date and an amount where the format reads them,
// though perhaps one that cannot be read ("12,50 S" beside the amount), and
// in its other columns what they feed: a transaction of the account's
// layout.
bool IsEigenerSatz(const CsvFormat& format, const CTokenList& zellen)
{
    if (!HatDatum(format, zellen))
        return false;
    if (!format.MatchesLayout(zellen))
        return false;
    for (int slot = CsvFormat::SLOT_BETRAG; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
        if (format.IsAssigned(slot) && ShownCsvDecimalMark(zellen.GetAt(format.GetSpalte(slot))) != 0)
            return true;
    return false;
}

// Whether a heading's cell names a balance, which no amount column is.
bool NenntSaldo(const CString& zelle)
{
    return (KopfArten(zelle) & KOPF_SALDO) != 0;
}

// Whether a cell names a column in words, as a heading's cells do: no
// value, no date, no period.
bool IsBenannt(CString zelle)
{
    return !zelle.Trim().IsEmpty() && zelle.FindOneOf("0123456789") < 0;
}

// Whether a record gives a transaction, as the import takes one.
bool IsUmsatz(const CsvFormat& format, const CTokenList& zellen, CBankingItem& item)
{
    return zellen.GetCount() >= 3 && format.ParseLine(zellen, item);
}

KopfWoerter LiesKopfWoerter(const CString& zelle)
{
    // The words of the cell, each with whether a blank or the cell's
    // beginning stands before it ("in" of "Umsatz in EUR" does, that of
    // "Empf\xE4nger*in" does not).
    std::vector<std::pair<std::string, bool>> woerter;
    std::string wort;
    bool vorn = true;       // of the word being read
    bool nachBlank = true;  // a word beginning now stands after a blank
    CString klein(zelle);
    klein.MakeLower();
    TransliterateUmlauts(klein);
    for (const char c : klein.view()) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80 ? std::isalnum(b) != 0 : Cp1252IsAlpha(b)) {
            if (wort.empty())
                vorn = nachBlank;
            wort += c;
            continue;
        }
        if (!wort.empty())
            woerter.emplace_back(std::move(wort), vorn);
        wort.clear();
        if (b == 0x80)   // the euro sign
            woerter.emplace_back("eur", nachBlank);
        nachBlank = b == ' ' || b == '\t';
    }
    if (!wort.empty())
        woerter.emplace_back(std::move(wort), vorn);
    const auto waehrung = [](const std::string& w) { return w == "eur" || w == "euro" || w == "chf" || w == "usd"; };
    KopfWoerter k;
    for (size_t i = 0; i < woerter.size(); ++i) {
        const auto& [w, frei] = woerter[i];
        if (waehrung(w))
            continue;
        if (w == "in" && i + 1 < woerter.size() && waehrung(woerter[i + 1].first) && woerter[i + 1].second)
            continue;   // "Umsatz in EUR", not "Paid In (EUR)"
        if (!frei && i > 0 && (w == "r" || w == "in" || w == "innen" || w == "n"))
            continue;   // "Empf\xE4nger*in", "Beg\xFCnstigte*r"
        k.grenzen.push_back(k.name.size());
        k.name += w;
    }
    k.grenzen.push_back(k.name.size());
    return k;
}

}  // namespace

CString KopfName(const CString& zelle)
{
    return CString(LiesKopfWoerter(zelle).name);
}

unsigned KopfArten(const CString& zelle)
{
    int rang = -1;
    unsigned arten = 0;    // of the words of the highest rank
    unsigned genau = 0;    // which date the words of dates say
    bool fremd = false;
    bool name = false;     // "Name" as a word of its own
    for (const KopfWort* w : FindKopfWoerter(LiesKopfWoerter(zelle))) {
        fremd |= (w->flags & WORT_FREMD) != 0;
        name |= w->arten == KOPF_NAME && (w->flags & WORT_GANZ) != 0;
        if (w->arten == 0)
            continue;
        if ((w->rang == RANG_DATUM && w->arten != KOPF_DATUM_OFFEN) || w->rang == RANG_SCHWACH)
            genau |= w->arten & KOPF_DATEN;
        if (w->rang > rang) {
            rang = w->rang;
            arten = 0;
        }
        if (w->rang == rang)
            arten |= w->arten;
    }
    switch (rang) {
    case RANG_DATUM:
        // "Datum" alone is the booking date; "Valutadatum" the value date.
        return genau != 0 ? genau : unsigned(KOPF_BUCHUNGSTAG);
    case RANG_BETRAG:
        // "Soll-Betrag" is the debit; "Betrag (Fremdw\xE4hrung)" no amount
        // of the account's currency.
        if ((arten & ~unsigned(KOPF_BETRAG)) != 0)
            return arten & ~unsigned(KOPF_BETRAG);
        return fremd ? unsigned(KOPF_FREMDBETRAG) : arten;
    case RANG_KONTO:
        // "Bankleitzahl Auftraggeberkonto" is the bank; "Name Gegenkonto"
        // the name of the one whose account it is.
        if ((arten & KOPF_BANK) != 0)
            return arten & ~unsigned(KOPF_KONTO);
        return arten == KOPF_KONTO && name ? unsigned(KOPF_NAME) : arten;
    default:
        return arten;
    }
}

unsigned KopfRollen(const CString& zelle)
{
    if (KopfArten(zelle) != KOPF_NAME)
        return 0;
    unsigned rollen = 0;
    for (const KopfWort* w : FindKopfWoerter(LiesKopfWoerter(zelle))) {
        if ((w->flags & WORT_KEINE_ROLLE) != 0)
            return ROLLE_ABWEICHEND;
        if ((w->flags & WORT_ZAHLER) != 0)
            rollen |= ROLLE_ZAHLER;
        if ((w->flags & WORT_EMPFAENGER) != 0)
            rollen |= ROLLE_EMPFAENGER;
    }
    return rollen;
}

namespace {

// The payer's and the payee's columns of heading \p kopf by the roles its
// cells name alone, one of them \p nameSpalte: exactly one column of the
// other role than the name's single one, none more of its own.
bool FindRollenPaar(const CTokenList& kopf, int nameSpalte, int& zahler, int& empfaenger)
{
    const unsigned rolle = KopfRollen(kopf.GetAt(nameSpalte));
    if (rolle != ROLLE_ZAHLER && rolle != ROLLE_EMPFAENGER)
        return false;
    const unsigned andere = rolle ^ (ROLLE_ZAHLER | ROLLE_EMPFAENGER);
    int partner = -1;
    for (int i = 0; i < kopf.GetCount(); ++i) {
        if (i == nameSpalte)
            continue;
        const unsigned r = KopfRollen(kopf.GetAt(i));
        if (r == rolle || (r == andere && partner >= 0))
            return false;
        if (r == andere)
            partner = i;
    }
    if (partner < 0)
        return false;
    zahler = rolle == ROLLE_ZAHLER ? nameSpalte : partner;
    empfaenger = rolle == ROLLE_ZAHLER ? partner : nameSpalte;
    return true;
}

// The roles of the pair \p zahler and \p empfaenger as the cells of
// heading \p kopf over them name them: a bank that exchanged the two
// columns heads each by what it holds now ("Recipient" over what the
// sample headed "Payer"). Where neither cell names one role alone, or both
// the same, the pair stays as given.
void RollenDerZellen(const CTokenList& kopf, int& zahler, int& empfaenger)
{
    const auto allein = [](unsigned r) { return r == ROLLE_ZAHLER || r == ROLLE_EMPFAENGER; };
    const unsigned a = KopfRollen(kopf.GetAt(zahler)), b = KopfRollen(kopf.GetAt(empfaenger));
    const bool getauscht = allein(a) && allein(b) ? a == ROLLE_EMPFAENGER && b == ROLLE_ZAHLER
                           : allein(a)             ? a == ROLLE_EMPFAENGER
                           : allein(b)             ? b == ROLLE_ZAHLER
                                                   : false;
    if (getauscht)
        std::swap(zahler, empfaenger);
}

}  // namespace

Gegenpartei FindGegenpartei(const CTokenList& kopf, const CTokenList* muster, int nameSpalte, int& zahler,
                            int& empfaenger)
{
    zahler = empfaenger = -1;
    if (nameSpalte < 0 || nameSpalte >= kopf.GetCount())
        return Gegenpartei::Keine;
    if (!muster)
        return FindRollenPaar(kopf, nameSpalte, zahler, empfaenger) ? Gegenpartei::Paar : Gegenpartei::Keine;
    // The set-up's heading tells the roles; this one only where its
    // partner stands: at its place while a name is written over it, else in
    // the one column named for its role alone.
    int z = -1, e = -1;
    if (!FindRollenPaar(*muster, nameSpalte, z, e))
        return Gegenpartei::Keine;
    const int partner = z == nameSpalte ? e : z;
    const CString zelle = kopf.GetAt(partner);
    if (KopfName(zelle) == KopfName(muster->GetAt(partner)) || KopfArten(zelle) == KOPF_NAME) {
        zahler = z;
        empfaenger = e;
        RollenDerZellen(kopf, zahler, empfaenger);
        return Gegenpartei::Paar;
    }
    const unsigned rolle = KopfRollen(muster->GetAt(partner));
    int neu = -1;
    for (int i = 0; i < kopf.GetCount(); ++i) {
        if (i == nameSpalte || KopfRollen(kopf.GetAt(i)) != rolle)
            continue;
        if (neu >= 0)
            return Gegenpartei::Unklar;
        neu = i;
    }
    if (neu < 0)
        return Gegenpartei::Unklar;
    zahler = z == nameSpalte ? z : neu;
    empfaenger = z == nameSpalte ? neu : e;
    RollenDerZellen(kopf, zahler, empfaenger);
    return Gegenpartei::Paar;
}

bool IsKopfWort(const CString& zelle)
{
    const KopfWoerter k = LiesKopfWoerter(zelle);
    const std::vector<const KopfWort*> woerter = FindKopfWoerter(k);
    return woerter.size() == 1 && std::strlen(woerter[0]->wort) == k.name.size();
}

namespace {

// The sample's lines and the cells of its heading, when the copy is the
// sample the set-up of \p def saw and its heading names the date and the
// amounts in words.
bool ReadMusterZeilen(const CsvImportDef& def, const CString& musterPfad, CStringArray& lines, CTokenList& kopf)
{
    const int k = def.m_kopfzeilen;
    if (k < 1 || def.m_musterDatei.IsEmpty())
        return false;
    // The lines the set-up read: their columns are those it counted, or
    // another sample has taken the copy's place (an account set up before
    // each had a copy of its own shared one name with others).
    if (!ReadTextLines(lines, musterPfad, def.m_zeichensatz, kCsvMusterZeilen, kCsvMusterBytes) ||
        lines.GetSize() < k || CountCsvColumns(lines, def.m_feldtrenner) != def.m_spaltenzahl)
        return false;
    const CsvFormat& format = def.m_format;
    SplitCsvZellen(lines.GetAt(k - 1), CsvTrenner(def.m_feldtrenner), kopf);
    // A heading names the date and the amounts it stands over; a bank's
    // last preamble line before data without a heading (the period) does
    // not, and changes with every export.
    for (int slot = CsvFormat::SLOT_DATUM; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
        if (format.IsAssigned(slot) && !IsBenannt(kopf.GetAt(format.GetSpalte(slot))))
            return false;
    return true;
}

// Whether a record holds a digit in a column \p format reads an amount from.
bool HatBetrag(const CsvFormat& format, const CTokenList& zellen)
{
    for (int slot = CsvFormat::SLOT_BETRAG; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
        if (format.IsAssigned(slot) && zellen.GetAt(format.GetSpalte(slot)).FindOneOf("0123456789") >= 0)
            return true;
    return false;
}

}  // namespace

bool ReadMusterKopf(const CsvImportDef& def, const CString& musterPfad, CTokenList& kopf)
{
    CStringArray lines;
    if (!ReadMusterZeilen(def, musterPfad, lines, kopf))
        return false;
    // And its data read as transactions.
    const CsvFormat& format = def.m_format;
    const char trenner = CsvTrenner(def.m_feldtrenner);
    CCsvSatzLeser saetze(lines, trenner, def.m_kopfzeilen);
    CTokenList zellen;
    CString satz;
    CBankingItem item;
    while (saetze.ReadSatz(satz)) {
        SplitCsvZellen(satz, trenner, zellen);
        // A line without its date yet (a pending one) tells nothing: its
        // date cell is empty, or says so in words ("offen").
        CString datum = zellen.GetAt(format.GetSpalte(CsvFormat::SLOT_DATUM));
        if (!saetze.IsOffen() && (IsLeererSatz(zellen) || datum.FindOneOf("0123456789") < 0))
            continue;
        return !saetze.IsOffen() && IsUmsatz(format, zellen, item);
    }
    return false;
}

int GetLeereBetragSpalte(const CsvImportDef& def, const CStringArray& lines)
{
    const CsvFormat& format = def.m_format;
    int spalte = -1;
    for (int slot = CsvFormat::SLOT_BETRAG; slot <= CsvFormat::SLOT_BETRAG_KZ && spalte < 0; ++slot)
        spalte = format.GetSpalte(slot);
    if (spalte < 0 || def.m_kopfzeilen < 0)
        return -1;
    const char trenner = CsvTrenner(def.m_feldtrenner);
    CCsvSatzLeser saetze(lines, trenner, def.m_kopfzeilen);
    CTokenList zellen;
    CString satz;
    bool datum = false;
    while (saetze.ReadSatz(satz)) {
        SplitCsvZellen(satz, trenner, zellen);
        if (saetze.IsOffen() || !HatDatum(format, zellen))
            continue;
        if (HatBetrag(format, zellen))
            return -1;
        datum = true;
    }
    return datum ? spalte : -1;
}

int ReadMusterOhneBetrag(const CsvImportDef& def, const CString& musterPfad, CTokenList& kopf)
{
    CStringArray lines;
    if (!ReadMusterZeilen(def, musterPfad, lines, kopf))
        return -1;
    return GetLeereBetragSpalte(def, lines);
}

CCsvKopfSuche::CCsvKopfSuche(const CsvFormat& format, char trenner, int kopfzeilen, const CTokenList* kopf)
    : m_format(format), m_trenner(trenner), m_kopfzeilen(kopfzeilen), m_kopf(kopf)
{
    if (!kopf)
        return;
    const int n = kopf->GetCount();
    m_namen.resize(size_t(n));
    m_arten.assign(size_t(n), 0);
    m_auch.assign(size_t(n), 0);
    m_gelesen.assign(size_t(n), false);
    m_genannt.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        m_namen[size_t(i)] = KopfName(kopf->GetAt(i));
        m_genannt[size_t(i)] = KopfArten(kopf->GetAt(i));
        m_arten[size_t(i)] = m_genannt[size_t(i)] & ~unsigned(KOPF_ANDERES);
    }
    // A column the format reads holds what the account reads from it,
    // whatever its name says ("Buchungstext" read as the purpose); the
    // date is the one its name says.
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        const int spalte = format.GetSpalte(slot);
        if (spalte < 0 || spalte >= n)
            continue;
        unsigned arten = SlotArten(slot);
        if (slot == CsvFormat::SLOT_DATUM)
            arten = (m_arten[size_t(spalte)] & KOPF_DATEN) != 0 ? m_arten[size_t(spalte)] & KOPF_DATEN
                                                                 : unsigned(KOPF_BUCHUNGSTAG);
        m_arten[size_t(spalte)] = m_gelesen[size_t(spalte)] ? m_arten[size_t(spalte)] | arten : arten;
        m_gelesen[size_t(spalte)] = true;
        // The debit and the credit are amounts too ("Umsatz" over "Soll").
        if (slot == CsvFormat::SLOT_SOLL || slot == CsvFormat::SLOT_HABEN)
            m_auch[size_t(spalte)] |= KOPF_BETRAG;
    }
}

bool CCsvKopfSuche::IsKandidat(const CTokenList& zellen) const
{
    // Without the set-up's heading: no date, nor a date that cannot be read;
    // nor a line the bank has not booked yet, which holds an amount and
    // "offen" or nothing where its date will stand.
    if (!m_kopf) {
        const int datum = m_format.GetSpalte(CsvFormat::SLOT_DATUM);
        if (datum >= 0 && zellen.GetAt(datum).FindOneOf("0123456789") >= 0)
            return false;
        for (int slot = CsvFormat::SLOT_BETRAG; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
            if (m_format.IsAssigned(slot) && ShownCsvDecimalMark(zellen.GetAt(m_format.GetSpalte(slot))) != 0)
                return false;
        return true;
    }
    // A heading names the date and the amounts it stands over, as the
    // set-up's did; a bank's preamble line (its balance, the period) does not.
    for (int slot = CsvFormat::SLOT_DATUM; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
        if (m_format.IsAssigned(slot) && !IsBenannt(zellen.GetAt(m_format.GetSpalte(slot))))
            return false;
    return true;
}

int CCsvKopfSuche::GetAndereSpalte(const CString& zelle, int spalte) const
{
    constexpr int kUmbenannt = -2;
    const int n = int(m_namen.size());
    if (spalte >= n)
        return -1;
    // Its own name, or none: a bank that leaves a cell empty moves nothing.
    const CString name = KopfName(zelle);
    if (name == m_namen[size_t(spalte)] || name.IsEmpty())
        return -1;
    // The name of another column.
    for (int i = 0; i < n; ++i)
        if (i != spalte && name == m_namen[size_t(i)])
            return i;
    const unsigned alle = KopfArten(zelle);
    const unsigned arten = alle & ~unsigned(KOPF_ANDERES);
    const unsigned eigene = m_arten[size_t(spalte)];
    if (arten != 0) {
        // Named as what this column holds ("Umsatz" over "Betrag"), though
        // a word that names what another column holds as well tells
        // nothing ("Text" beside "Buchungstext", "Umsatz" over "Soll"
        // beside "Betrag").
        if ((arten & (eigene | m_auch[size_t(spalte)])) != 0) {
            const unsigned mehr = arten & ~eigene;
            for (int i = 0; i < n; ++i)
                if (i != spalte && (m_arten[size_t(i)] & mehr) != 0)
                    return kUmbenannt;
            return -1;
        }
        // Named as what another column holds ("Haben" over the debit,
        // "Zahlungsbeteiligter" over the purpose); the columns the account
        // reads first.
        for (const bool gelesen : {true, false})
            for (int i = 0; i < n; ++i)
                if (i != spalte && m_gelesen[size_t(i)] == gelesen && (m_arten[size_t(i)] & arten) != 0)
                    return i;
        return kUmbenannt;
    }
    if (alle != 0)
        return kUmbenannt;   // a field the import does not read
    // A word of no field: like its own name or another's ("Feld B (EUR)"
    // for "Feld B"), a longer one only when it ends in the other's.
    if (AehnlicherName(name, m_namen[size_t(spalte)]))
        return -1;
    for (const bool gelesen : {true, false})
        for (int i = 0; i < n; ++i)
            if (i != spalte && m_gelesen[size_t(i)] == gelesen && m_arten[size_t(i)] != 0 &&
                NenntAuch(name, m_namen[size_t(i)]))
                return i;
    return kUmbenannt;
}

CCsvKopfSuche::Umbenannt CCsvKopfSuche::GetZweiUmbenannt(const CTokenList& zellen) const
{
    std::vector<int> anders;   // columns of a kind whose cells name nothing of their own
    for (int i = 0; i < int(m_namen.size()); ++i)
        if (Sorten(m_arten[size_t(i)]) != 0 && GetAndereSpalte(zellen.GetAt(i), i) != -1)
            anders.push_back(i);
    for (size_t a = 0; a < anders.size(); ++a) {
        for (size_t b = a + 1; b < anders.size(); ++b) {
            const int erste = anders[a], zweite = anders[b];
            if ((Sorten(m_arten[size_t(erste)]) & Sorten(m_arten[size_t(zweite)])) != 0 &&
                (m_gelesen[size_t(erste)] || m_gelesen[size_t(zweite)]))
                return {erste, zweite, zellen.GetAt(erste), zellen.GetAt(zweite)};
        }
    }
    return {};
}

int CCsvKopfSuche::GetAehnlichkeit(const CTokenList& zellen, bool& verschoben, bool& gleich,
                                   Verschoben& spalteVerschoben, Umbenannt& umbenannt) const
{
    verschoben = false;
    gleich = m_kopf != nullptr;
    spalteVerschoben = Verschoben();
    umbenannt = Umbenannt();
    if (!m_kopf)
        return 0;
    int punkte = 0;
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        const int spalte = m_format.GetSpalte(slot);
        if (spalte < 0)
            continue;
        const CString zelle = zellen.GetAt(spalte);
        if (GleicheKopfZelle(zelle, m_kopf->GetAt(spalte))) {
            punkte += 2;
            continue;
        }
        gleich = false;
        if (AehnlicheKopfZelle(zelle, m_kopf->GetAt(spalte)))
            ++punkte;
        if (verschoben)
            continue;
        // The set-up's name of another column over this one, or a balance
        // over an amount: the bank moved its columns, or this is another
        // bank's layout, and the column no longer holds what the account
        // reads.
        const int andere = GetAndereSpalte(zelle, spalte);
        if (andere >= 0) {
            verschoben = true;
            spalteVerschoben = {spalte, andere, zelle, Verschoben::Benannt, CString()};
        } else if (slot >= CsvFormat::SLOT_BETRAG && slot <= CsvFormat::SLOT_GEBUEHR && NenntSaldo(zelle) &&
                   !NenntSaldo(m_kopf->GetAt(spalte))) {
            verschoben = true;
        }
    }
    // Two columns of one kind both renamed: exchanged, perhaps.
    if (!verschoben && !gleich) {
        umbenannt = GetZweiUmbenannt(zellen);
        verschoben = umbenannt.erste >= 0;
    }
    // A read column's name, or what it holds, over a column that the
    // set-up's heading named otherwise: the read one may hold that
    // column's values now, however it is headed.
    if (!verschoben) {
        std::vector<CString> namen(size_t(zellen.GetCount()));
        for (int i = 0; i < zellen.GetCount(); ++i)
            namen[size_t(i)] = KopfName(zellen.GetAt(i));
        spalteVerschoben = GetWoanders(zellen, namen);
        verschoben = spalteVerschoben.spalte >= 0;
    }
    return punkte;
}

CCsvKopfSuche::Verschoben CCsvKopfSuche::GetWoanders(const CTokenList& zellen, const std::vector<CString>& namen) const
{
    const int n = int(m_namen.size());
    const int m = int(namen.size());
    // A column after the sample's last one is one the bank appended, unless
    // a column of the sample stands elsewhere now while its place holds
    // another: one put between them moved those after it, the last beyond
    // the sample's. Where a read column still has its sample's cell over
    // it, in its place, an appended column took nothing from it, whatever
    // it is headed ("Buchungstext", a second "Betrag"); only a read column
    // whose own cell changed may have gone there. The cells compare as
    // written, blanks and letter case aside: "Betrag" before "Betrag in
    // EUR" is no "Betrag in EUR" in its place.
    const auto wieImMuster = [&](int i, int j) { return GleicheKopfZelle(zellen.GetAt(j), m_kopf->GetAt(i)); };
    bool verrueckt = false;
    for (int i = 0; i < n && !verrueckt; ++i) {
        if (m_namen[size_t(i)].IsEmpty() || wieImMuster(i, i))
            continue;
        for (int j = 0; j < m && !verrueckt; ++j)
            verrueckt = j != i && wieImMuster(i, j) &&
                        (j >= n || !GleicheKopfZelle(m_kopf->GetAt(j), m_kopf->GetAt(i)));
    }
    const auto angehaengt = [&](int j, int spalte) { return !verrueckt && j >= n && wieImMuster(spalte, spalte); };
    // The set-up's name of a read column over another column that the
    // set-up named otherwise ("W\xE4hrung" twice in the sample stays).
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        const int spalte = m_format.GetSpalte(slot);
        if (spalte < 0 || spalte >= n || m_namen[size_t(spalte)].IsEmpty())
            continue;
        const CString& name = m_namen[size_t(spalte)];
        for (int j = 0; j < m; ++j) {
            if (j == spalte || namen[size_t(j)] != name || (j < n && m_namen[size_t(j)] == name) ||
                angehaengt(j, spalte))
                continue;
            // Its own name still over it as well: two columns named so.
            const Verschoben::Art art =
                spalte < m && namen[size_t(spalte)] == name ? Verschoben::Doppelt : Verschoben::Gewandert;
            return {spalte, j, zellen.GetAt(spalte), art, zellen.GetAt(j)};
        }
    }
    // What a read column holds, named in more columns than the set-up's
    // heading named it: a cell counts that names it alone, and a column
    // the format reads it from; a cell as the set-up named it counts as
    // it did.
    std::vector<unsigned> arten(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i)
        arten[size_t(i)] = KopfArten(zellen.GetAt(i));
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        const int spalte = m_format.GetSpalte(slot);
        if (spalte < 0 || spalte >= n)
            continue;
        const unsigned feld =
            slot == CsvFormat::SLOT_DATUM ? m_arten[size_t(spalte)] & KOPF_DATEN : SlotArten(slot);
        if (feld == 0 || (feld & (feld - 1)) != 0)
            continue;   // "Buchungstag / Wertstellung": which cannot be told
        const auto imMuster = [&](int i) {
            return i < n && ((m_gelesen[size_t(i)] && (m_arten[size_t(i)] & feld) != 0) || m_genannt[size_t(i)] == feld);
        };
        int muster = 0, datei = 0, neu = -1;
        for (int i = 0; i < std::max(n, m); ++i) {
            muster += imMuster(i) ? 1 : 0;
            if (i >= m || angehaengt(i, spalte))
                continue;
            const bool gleich = i < n && namen[size_t(i)] == m_namen[size_t(i)];
            if (gleich ? imMuster(i) : arten[size_t(i)] == feld) {
                ++datei;
                if (!imMuster(i) && neu < 0)
                    neu = i;
            }
        }
        if (datei > muster && neu >= 0)
            return {spalte, neu, zellen.GetAt(spalte), Verschoben::Doppelt, zellen.GetAt(neu)};
    }
    return {};
}

bool CCsvKopfSuche::Add(const CTokenList& zellen, int zeile, int anzahl, bool offen)
{
    if (m_fertig || zeile > m_kopfzeilen + kKopfSpielraum) {
        m_fertig = true;
        return false;
    }
    if (offen || IsLeererSatz(zellen))
        return true;
    ++m_saetze;
    // Below the sample's heading whose amount column is empty: the dated
    // records with and without an amount where the account reads it.
    if (m_kopfOhneBetrag && !m_ohneBetragKopf) {
        m_ohneBetragKopf = IsGleicherKopf(zellen, *m_kopfOhneBetrag);
    } else if (m_ohneBetragKopf && HatDatum(m_format, zellen)) {
        if (HatBetrag(m_format, zellen))
            m_mitBetrag = true;
        else
            ++m_ohneBetrag;
    }
    if (IsUmsatz(m_format, zellen, m_item)) {
        m_ersterUmsatz = zeile;
        m_umsatzPasst = m_format.MatchesLayout(zellen);
        if (anzahl == 1)
            m_umsatzZellen = zellen.GetCount();
        m_fertig = true;
        return false;
    }
    if (zeile == m_kopfzeilen) {
        m_gesehenZellen = zellen.GetCount();
        if (anzahl == 1)
            m_gesehenKopf = zellen;
    }
    // Without the set-up's heading only the records tell a file of
    // another layout from one of the account's whose lines cannot be read.
    if (!m_kopf) {
        if (IsEigenerSatz(m_format, zellen)) {
            if (m_eigeneZeile == 0)
                m_eigeneZeile = zeile;
        } else if (m_fremdeZeile == 0 && IsFremderUmsatz(zellen, m_trenner)) {
            m_fremdeZeile = zeile;
        }
    }
    if (!IsKandidat(zellen))
        return true;
    bool verschoben = false, gleich = false;
    Verschoben spalte;
    Umbenannt umbenannt;
    const int aehnlichkeit = GetAehnlichkeit(zellen, verschoben, gleich, spalte, umbenannt);
    // The most like the set-up's heading, the last of equals: the one
    // right before the data.
    if (aehnlichkeit >= m_aehnlichkeit) {
        m_aehnlichkeit = aehnlichkeit;
        m_verschoben = verschoben;
        m_verschobenSpalte = spalte;
        m_umbenannt = umbenannt;
        m_gleich = gleich;
        m_daten = zeile + anzahl;
        m_kopfZellen = zellen.GetCount();
        m_gewaehlt = zellen;
    }
    return true;
}

bool CCsvKopfSuche::IsWieEingerichtet() const
{
    // A file of blank lines has nothing to find. Without the set-up's
    // heading, only a transaction tells where the data begin.
    return (m_saetze == 0 && !m_fertig) || (!m_kopf && m_ersterUmsatz == 0);
}

int CCsvKopfSuche::GetDatenZeile() const
{
    if (IsAndereSpalten())
        return 0;
    // Lines of the account's transactions that cannot be read are read
    // as such, not passed over as the lines before the heading.
    if (IsWieEingerichtet())
        return m_eigeneZeile > 0 && m_eigeneZeile <= m_kopfzeilen ? m_eigeneZeile : m_kopfzeilen + 1;
    if (m_verschoben)
        return 0;
    // Without a transaction nothing tells that a heading named otherwise
    // stands over the account's columns: only the set-up's own does.
    if (m_ersterUmsatz == 0 && !m_gleich)
        return 0;
    return m_daten;
}

const CTokenList& CCsvKopfSuche::GetKopf() const
{
    static const CTokenList keiner;
    const int daten = GetDatenZeile();
    if (daten == 0)
        return keiner;
    if (!IsWieEingerichtet() && daten == m_daten)
        return m_gewaehlt;
    return daten == m_kopfzeilen + 1 ? m_gesehenKopf : keiner;
}

int CCsvKopfSuche::GetSatzZellen() const
{
    if (m_umsatzZellen >= 0)
        return m_umsatzZellen;
    return IsWieEingerichtet() ? m_gesehenZellen : m_kopfZellen;
}
