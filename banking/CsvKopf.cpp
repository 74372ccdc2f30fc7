#include "banking/CsvKopf.h"

#include <cctype>
#include <cstdint>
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

// What a heading's cell names, as banks name their columns: one of the
// amounts, or the other party or the purpose.
enum KopfArt : unsigned {
    ART_BETRAG = 1u << 0,     // the amount, whichever way it goes
    ART_SOLL = 1u << 1,
    ART_HABEN = 1u << 2,
    ART_BRUTTO = 1u << 3,
    ART_NETTO = 1u << 4,
    ART_GEBUEHR = 1u << 5,
    ART_SALDO = 1u << 6,
    ART_NAME = 1u << 7,
    ART_VERWENDUNG = 1u << 8,
    ART_BUCHUNGSTEXT = 1u << 9,
};

// The words of such names, as KopfName leaves them; a longer one first, so
// that "guthaben" is a balance, not a credit.
struct KopfWort {
    const char* wort;
    unsigned art;
};
constexpr KopfWort kKopfWoerter[] = {
    {"zahlungsbeteiligt", ART_NAME},
    {"zahlungspflichtig", ART_NAME},
    {"auftraggeber", ART_NAME},
    {"buchungstext", ART_BUCHUNGSTEXT},
    {"beguenstigt", ART_NAME},
    {"empfaenger", ART_NAME},
    {"verwendung", ART_VERWENDUNG},
    {"kontostand", ART_SALDO},
    {"guthaben", ART_SALDO},
    {"gebuehr", ART_GEBUEHR},
    {"entgelt", ART_GEBUEHR},
    {"brutto", ART_BRUTTO},
    {"betrag", ART_BETRAG},
    {"umsatz", ART_BETRAG},
    {"netto", ART_NETTO},
    {"saldo", ART_SALDO},
    {"haben", ART_HABEN},
    {"name", ART_NAME},
    {"soll", ART_SOLL},
};

// Words that make a name one of another field: "Umsatzart" names no
// amount, "Auftraggeberkonto" no name.
constexpr const char* kAndereFelder[] = {"art", "typ", "konto", "iban", "bic", "blz", "bank", "nummer",
                                         "datum", "tag", "waehrung", "referenz", "kennzeichen", "anzahl",
                                         "valuta"};

// What a heading's cell, as KopfName leaves it, names; 0 when none of
// these or another field too.
unsigned KopfArten(const CString& name)
{
    std::string rest = name.str();
    unsigned arten = 0;
    for (const KopfWort& w : kKopfWoerter) {
        const std::string_view wort(w.wort);
        for (size_t pos = rest.find(wort); pos != std::string::npos; pos = rest.find(wort, pos)) {
            rest.replace(pos, wort.size(), "|");
            arten |= w.art;
        }
    }
    for (const char* feld : kAndereFelder)
        if (rest.find(feld) != std::string::npos)
            return 0;
    // "Soll-Betrag" names the debit, not any amount.
    if ((arten & (ART_SOLL | ART_HABEN | ART_BRUTTO | ART_NETTO | ART_GEBUEHR | ART_SALDO)) != 0)
        arten &= ~unsigned(ART_BETRAG);
    return arten;
}

// What the account reads from a column of \p slot.
unsigned SlotArten(int slot)
{
    switch (slot) {
    case CsvFormat::SLOT_BETRAG:
    case CsvFormat::SLOT_BETRAG_KZ:
        return ART_BETRAG;
    case CsvFormat::SLOT_SOLL:
        return ART_SOLL | ART_BETRAG;
    case CsvFormat::SLOT_HABEN:
        return ART_HABEN | ART_BETRAG;
    case CsvFormat::SLOT_GEBUEHR:
        return ART_GEBUEHR;
    case CsvFormat::SLOT_SALDO:
        return ART_SALDO;
    case CsvFormat::SLOT_NAME:
        return ART_NAME;
    case CsvFormat::SLOT_VERWENDUNG:
        return ART_VERWENDUNG;
    case CsvFormat::SLOT_BUCHUNGSTEXT:
        return ART_BUCHUNGSTEXT;
    default:
        return 0;
    }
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

// Whether a record holds a date and an amount where the format reads them,
// though perhaps one that cannot be read ("12,50 S" beside the amount), and
// in its other columns what they feed: a transaction of the account's
// layout.
bool IsEigenerSatz(const CsvFormat& format, const CTokenList& zellen)
{
    CDatum datum;
    CString zelle = zellen.GetAt(format.GetSpalte(CsvFormat::SLOT_DATUM));
    if (!format.IsAssigned(CsvFormat::SLOT_DATUM) || !format.ParseDatum(zelle.Trim(), datum))
        return false;
    if (!format.MatchesLayout(zellen))
        return false;
    for (int slot = CsvFormat::SLOT_BETRAG; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
        if (format.IsAssigned(slot) && ShownCsvDecimalMark(zellen.GetAt(format.GetSpalte(slot))) != 0)
            return true;
    return false;
}

// Whether a heading's cell names a balance, which no amount column is.
bool NenntSaldo(CString zelle)
{
    zelle.MakeLower();
    return zelle.Find("saldo") >= 0 || zelle.Find("kontostand") >= 0;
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

}  // namespace

CString KopfName(const CString& zelle)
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
            woerter.emplace_back("eur", false);
        nachBlank = b == ' ' || b == '\t';
    }
    if (!wort.empty())
        woerter.emplace_back(std::move(wort), vorn);
    const auto waehrung = [](const std::string& w) { return w == "eur" || w == "euro" || w == "chf" || w == "usd"; };
    std::string name;
    for (size_t i = 0; i < woerter.size(); ++i) {
        const auto& [w, frei] = woerter[i];
        if (waehrung(w))
            continue;
        if (w == "in" && i + 1 < woerter.size() && waehrung(woerter[i + 1].first))
            continue;   // "Umsatz in EUR"
        if (!frei && i > 0 && (w == "r" || w == "in" || w == "innen" || w == "n"))
            continue;   // "Empf\xE4nger*in", "Beg\xFCnstigte*r"
        name += w;
    }
    return CString(name);
}

bool ReadMusterKopf(const CsvImportDef& def, const CString& musterPfad, CTokenList& kopf)
{
    const int k = def.m_kopfzeilen;
    if (k < 1 || def.m_musterDatei.IsEmpty())
        return false;
    // The lines the set-up read: their columns are those it counted, or
    // another sample has taken the copy's place (an account set up before
    // each had a copy of its own shared one name with others).
    CStringArray lines;
    if (!ReadTextLines(lines, musterPfad, def.m_zeichensatz, kCsvMusterZeilen, kCsvMusterBytes) ||
        lines.GetSize() < k || CountCsvColumns(lines, def.m_feldtrenner) != def.m_spaltenzahl)
        return false;
    const CsvFormat& format = def.m_format;
    const char trenner = CsvTrenner(def.m_feldtrenner);
    SplitCsvZellen(lines.GetAt(k - 1), trenner, kopf);
    // A heading names the date and the amounts it stands over; a bank's
    // last preamble line before data without a heading (the period) does
    // not, and changes with every export.
    for (int slot = CsvFormat::SLOT_DATUM; slot <= CsvFormat::SLOT_BETRAG_KZ; ++slot)
        if (format.IsAssigned(slot) && !IsBenannt(kopf.GetAt(format.GetSpalte(slot))))
            return false;
    // And its data read as transactions.
    CCsvSatzLeser saetze(lines, trenner, k);
    CTokenList zellen;
    CString satz;
    CBankingItem item;
    while (saetze.ReadSatz(satz)) {
        SplitCsvZellen(satz, trenner, zellen);
        if (!saetze.IsOffen() && IsLeererSatz(zellen))
            continue;
        return !saetze.IsOffen() && IsUmsatz(format, zellen, item);
    }
    return false;
}

CCsvKopfSuche::CCsvKopfSuche(const CsvFormat& format, char trenner, int kopfzeilen, const CTokenList* kopf)
    : m_format(format), m_trenner(trenner), m_kopfzeilen(kopfzeilen), m_kopf(kopf)
{
    if (!kopf)
        return;
    const int n = kopf->GetCount();
    m_namen.resize(size_t(n));
    m_arten.assign(size_t(n), 0);
    m_beachtet.assign(size_t(n), false);
    m_gelesen.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        m_namen[size_t(i)] = KopfName(kopf->GetAt(i));
        m_arten[size_t(i)] = KopfArten(m_namen[size_t(i)]);
        m_beachtet[size_t(i)] = m_arten[size_t(i)] != 0;
    }
    for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot) {
        const int spalte = format.GetSpalte(slot);
        if (spalte < 0 || spalte >= n)
            continue;
        m_arten[size_t(spalte)] |= SlotArten(slot);
        m_beachtet[size_t(spalte)] = true;
        m_gelesen[size_t(spalte)] = true;
    }
}

bool CCsvKopfSuche::IsKandidat(const CTokenList& zellen) const
{
    // Without the set-up's heading: no date, nor a date that cannot be read.
    if (!m_kopf) {
        const int datum = m_format.GetSpalte(CsvFormat::SLOT_DATUM);
        return datum < 0 || zellen.GetAt(datum).FindOneOf("0123456789") < 0;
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
    const int n = int(m_namen.size());
    if (spalte >= n || !IsBenannt(zelle))
        return -1;
    const CString name = KopfName(zelle);
    if (name.IsEmpty() || AehnlicherName(name, m_namen[size_t(spalte)]))
        return -1;
    // The name of another column.
    for (int i = 0; i < n; ++i)
        if (i != spalte && name == m_namen[size_t(i)])
            return i;
    // Named as what this column holds: "Umsatz" over "Betrag" is the same
    // amount, though "Umsatzart" holds the cell.
    const unsigned arten = KopfArten(name);
    if ((arten & m_arten[size_t(spalte)]) != 0)
        return -1;
    // Named as a column the account reads or one of amounts or names
    // ("Haben (EUR)" for "Haben", "Empf\xE4nger-IBAN" for "IBAN"), or as
    // what such a column holds ("Verwendung" over the name,
    // "Zahlungsbeteiligter" over the purpose); the columns the account
    // reads first.
    for (const bool gelesen : {true, false}) {
        for (int i = 0; i < n; ++i)
            if (i != spalte && m_gelesen[size_t(i)] == gelesen && m_beachtet[size_t(i)] &&
                NenntAuch(name, m_namen[size_t(i)]))
                return i;
        for (int i = 0; i < n && arten != 0; ++i)
            if (i != spalte && m_gelesen[size_t(i)] == gelesen && (arten & m_arten[size_t(i)]) != 0)
                return i;
    }
    return -1;
}

int CCsvKopfSuche::GetAehnlichkeit(const CTokenList& zellen, bool& verschoben, bool& gleich,
                                   Verschoben& spalteVerschoben) const
{
    verschoben = false;
    gleich = m_kopf != nullptr;
    spalteVerschoben = Verschoben();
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
            spalteVerschoben = {spalte, andere, zelle};
        } else if (slot >= CsvFormat::SLOT_BETRAG && slot <= CsvFormat::SLOT_GEBUEHR && NenntSaldo(zelle) &&
                   !NenntSaldo(m_kopf->GetAt(spalte))) {
            verschoben = true;
        }
    }
    return punkte;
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
    if (IsUmsatz(m_format, zellen, m_item)) {
        m_ersterUmsatz = zeile;
        m_umsatzPasst = m_format.MatchesLayout(zellen);
        if (anzahl == 1)
            m_umsatzZellen = zellen.GetCount();
        m_fertig = true;
        return false;
    }
    if (zeile == m_kopfzeilen)
        m_gesehenZellen = zellen.GetCount();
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
    const int aehnlichkeit = GetAehnlichkeit(zellen, verschoben, gleich, spalte);
    // The most like the set-up's heading, the last of equals: the one
    // right before the data.
    if (aehnlichkeit >= m_aehnlichkeit) {
        m_aehnlichkeit = aehnlichkeit;
        m_verschoben = verschoben;
        m_verschobenSpalte = spalte;
        m_gleich = gleich;
        m_daten = zeile + anzahl;
        m_kopfZellen = zellen.GetCount();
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

int CCsvKopfSuche::GetSatzZellen() const
{
    if (m_umsatzZellen >= 0)
        return m_umsatzZellen;
    return IsWieEingerichtet() ? m_gesehenZellen : m_kopfZellen;
}
