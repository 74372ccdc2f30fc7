#include "banking/CsvVormerkung.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "banking/CsvImportDef.h"
#include "banking/CsvKopf.h"
#include "foundation/TextFunctions.h"
#include "foundation/TokenList.h"

namespace {

// The headings of a state column, as KopfName leaves them.
constexpr std::string_view kStatusKoepfe[] = {
    "status", "state", "info", "zustand", "buchungsstatus", "umsatzstatus", "transaktionsstatus",
    "zahlungsstatus", "transactionstatus", "bookingstatus", "paymentstatus",
};

// What a state cell says of a pending line, in small letters.
constexpr std::string_view kVorgemerkt[] = {
    "vorgemerkt", "umsatz vorgemerkt", "vormerkung", "vorgemerkte buchung", "pending", "ausstehend",
    "nicht gebucht", "noch nicht gebucht",
};

// What a state cell says of a line the bank declined, reverted or failed,
// in small letters. A booked reversal ("Storno") is no state of a line.
constexpr std::string_view kAbgelehnt[] = {
    "declined", "reverted", "failed", "rejected", "abgelehnt", "fehlgeschlagen", "zur\xFC" "ckgewiesen",
    "zurueckgewiesen", "nicht ausgef\xFChrt", "nicht ausgefuehrt",
};

// The words of a cell that names the bank's balance, in small letters.
constexpr std::string_view kSaldoWoerter[] = {
    "saldo", "anfangssaldo", "endsaldo", "schlusssaldo", "schlu\xDFsaldo", "abschlusssaldo", "startsaldo",
    "er\xF6" "ffnungssaldo", "tagessaldo", "saldovortrag", "saldo alt", "saldo neu", "alter saldo", "neuer saldo",
    "aktueller saldo", "kontostand", "alter kontostand", "neuer kontostand", "aktueller kontostand",
    "kontostand alt", "kontostand neu", "anfangsbestand", "endbestand", "balance", "opening balance",
    "closing balance", "starting balance", "start balance", "ending balance", "end balance", "old balance",
    "new balance", "current balance", "account balance", "available balance", "booked balance",
    "balance brought forward", "balance carried forward",
};

// The words that may stand between a balance's word and its day.
constexpr std::string_view kSaldoTagWoerter[] = {"am", "per", "vom", "zum", "on", "at", "as of"};

bool IsOneOf(std::string_view wort, const std::string_view* begin, const std::string_view* end)
{
    for (const std::string_view* k = begin; k != end; ++k)
        if (wort == *k)
            return true;
    return false;
}

template <size_t N>
bool IsOneOf(std::string_view wort, const std::string_view (&tabelle)[N])
{
    return IsOneOf(wort, tabelle, tabelle + N);
}

bool IsTagZeichen(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '/' || c == '-';
}

// Whether a cell holds only what a balance line writes beside its word: a
// number (an amount, a date, a time), perhaps with a currency's sign or
// three-letter code, or a currency's code alone.
bool IsZahlOderWaehrung(const CString& zelle)
{
    std::string rest;
    bool ziffer = false;
    for (const char c : zelle.view()) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            ziffer = true;
        else if (c != ' ' && c != '.' && c != ',' && c != ':' && c != '/' && c != '-' && c != '+' && c != '\x80')
            rest += c;
    }
    if (rest.empty())
        return ziffer;
    return rest.size() == 3 && std::all_of(rest.begin(), rest.end(), [](char c) {
               return std::isalpha(static_cast<unsigned char>(c));
           });
}

// Whether \p zelle is the debit or credit marker of \p format.
bool IsKennzeichen(const CString& zelle, const CsvFormat& format)
{
    CString z = zelle;
    z.Trim();
    return !z.IsEmpty() && (z.CompareNoCase(format.m_sollKennzeichen) == 0 ||
                            z.CompareNoCase(format.m_habenKennzeichen) == 0);
}

bool IsLeerOderBlank(const CString& zelle)
{
    for (const char c : zelle.view())
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

}  // namespace

std::vector<int> FindCsvStatusSpalten(const CTokenList& kopf, const CsvFormat& format)
{
    std::vector<int> spalten;
    for (int i = 0; i < kopf.GetCount(); ++i) {
        bool gelesen = false;
        for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
            gelesen |= format.GetSpalte(slot) == i;
        if (gelesen)
            continue;
        if (IsOneOf(KopfName(kopf.GetAt(i)).view(), kStatusKoepfe))
            spalten.push_back(i);
    }
    return spalten;
}

bool IsVorgemerktZelle(const CString& zelle)
{
    return IsOneOf(ZellenWort(zelle).view(), kVorgemerkt);
}

bool IsAbgelehntZelle(const CString& zelle)
{
    return IsOneOf(ZellenWort(zelle).view(), kAbgelehnt);
}

bool IsOffenesDatum(const CString& zelle)
{
    return ZellenWort(zelle) == "offen";
}

bool IsSaldoWort(const CString& zelle)
{
    // Every word of the table holds one of these: most cells are passed
    // without a copy.
    if (FindNoCase(zelle.GetString(), "saldo") < 0 && FindNoCase(zelle.GetString(), "stand") < 0 &&
        FindNoCase(zelle.GetString(), "balance") < 0)
        return false;
    const auto ohneEnde = [](std::string_view w) {
        while (!w.empty() && (w.back() == ':' || w.back() == ' ' || w.back() == ','))
            w.remove_suffix(1);
        return w;
    };
    const CString ganz = ZellenWort(zelle);
    std::string_view wort = ohneEnde(ganz.view());
    if (IsOneOf(wort, kSaldoWoerter))
        return true;
    // The balance's day after its word, perhaps after "am" or "per":
    // "Kontostand am 17.12.2026".
    size_t tag = wort.size();
    while (tag > 0 && IsTagZeichen(wort[tag - 1]))
        --tag;
    if (tag == wort.size() || tag == 0 || wort[tag - 1] != ' ' ||
        wort.find_first_of("0123456789", tag) == std::string_view::npos)
        return false;
    wort = ohneEnde(wort.substr(0, tag));
    if (IsOneOf(wort, kSaldoWoerter))
        return true;
    for (const std::string_view vor : kSaldoTagWoerter)
        if (wort.size() > vor.size() && wort.substr(wort.size() - vor.size()) == vor &&
            wort[wort.size() - vor.size() - 1] == ' ' &&
            IsOneOf(ohneEnde(wort.substr(0, wort.size() - vor.size())), kSaldoWoerter))
            return true;
    return false;
}

bool IsVorgemerkt(const CTokenList& fields, const std::vector<int>& status, const CsvFormat& format)
{
    for (const int spalte : status)
        if (IsVorgemerktZelle(fields.GetAt(spalte)))
            return true;
    return format.IsAssigned(CsvFormat::SLOT_DATUM) &&
           IsOffenesDatum(fields.GetAt(format.GetSpalte(CsvFormat::SLOT_DATUM)));
}

CsvZeilenArt GetCsvZeilenArt(const CTokenList& fields, const std::vector<int>& status, const CsvFormat& format)
{
    for (const int spalte : status)
        if (IsAbgelehntZelle(fields.GetAt(spalte)))
            return CsvZeilenArt::Abgelehnt;
    if (IsVorgemerkt(fields, status, format))
        return CsvZeilenArt::Vorgemerkt;
    // A balance line: first the texts the account reads, which a booking
    // mostly has, then the balance's word.
    const int texte[] = {format.GetSpalte(CsvFormat::SLOT_VERWENDUNG), format.GetSpalte(CsvFormat::SLOT_NAME),
                         format.GetSpalte(CsvFormat::SLOT_KONTONUMMER), format.GetSpalte(CsvFormat::SLOT_BANK),
                         format.GetSpalte(CsvFormat::SLOT_BUCHUNGSTEXT), format.m_zahlerSpalte,
                         format.m_empfaengerSpalte};
    const auto istText = [&](int spalte) {
        for (const int t : texte)
            if (t == spalte)
                return true;
        return false;
    };
    const auto gelesen = [&](int spalte) {
        for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
            if (format.GetSpalte(slot) == spalte)
                return true;
        return istText(spalte);
    };
    int wort = -1;
    for (const int spalte : texte) {
        if (spalte < 0 || IsLeerOderBlank(fields.GetAt(spalte)))
            continue;
        if (wort >= 0 && spalte != wort)
            return CsvZeilenArt::Buchung;
        if (!IsSaldoWort(fields.GetAt(spalte)))
            return CsvZeilenArt::Buchung;
        wort = spalte;
    }
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CString& zelle = fields.GetAt(i);
        if (i == wort || IsLeerOderBlank(zelle))
            continue;
        if (wort < 0 && IsSaldoWort(zelle)) {
            wort = i;
            continue;
        }
        // What the account reads as a date, an amount, a currency or a
        // marker is read as such, whatever the cell holds, and a state is
        // no text.
        if ((gelesen(i) && !istText(i)) || std::find(status.begin(), status.end(), i) != status.end())
            continue;
        if (!IsZahlOderWaehrung(zelle) && !IsKennzeichen(zelle, format))
            return CsvZeilenArt::Buchung;
    }
    return wort >= 0 ? CsvZeilenArt::Saldo : CsvZeilenArt::Buchung;
}
