#include "banking/CsvKopf.h"

#include "banking/CsvImportDef.h"
#include "banking/CsvLayout.h"
#include "foundation/TokenList.h"
#include "platform/Arrays.h"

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

CCsvKopfSuche::CCsvKopfSuche(const CsvFormat& format, int kopfzeilen, const CTokenList* kopf)
    : m_format(format), m_kopfzeilen(kopfzeilen), m_kopf(kopf)
{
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

int CCsvKopfSuche::GetAehnlichkeit(const CTokenList& zellen, bool& verschoben, bool& gleich) const
{
    verschoben = false;
    gleich = m_kopf != nullptr;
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
        // The set-up's name of another column over this one, or a balance
        // over an amount: the bank moved its columns, or this is another
        // bank's layout, and the column no longer holds what the account
        // reads.
        if (slot >= CsvFormat::SLOT_BETRAG && slot <= CsvFormat::SLOT_GEBUEHR && NenntSaldo(zelle) &&
            !NenntSaldo(m_kopf->GetAt(spalte)))
            verschoben = true;
        for (int i = 0; i < m_kopf->GetCount() && IsBenannt(zelle) && !verschoben; ++i)
            verschoben = i != spalte && GleicheKopfZelle(zelle, m_kopf->GetAt(i));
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
    if (!IsKandidat(zellen))
        return true;
    bool verschoben = false, gleich = false;
    const int aehnlichkeit = GetAehnlichkeit(zellen, verschoben, gleich);
    // The most like the set-up's heading, the last of equals: the one
    // right before the data.
    if (aehnlichkeit >= m_aehnlichkeit) {
        m_aehnlichkeit = aehnlichkeit;
        m_verschoben = verschoben;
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
    if (IsWieEingerichtet())
        return m_kopfzeilen + 1;
    if (m_verschoben || IsAndereSpalten())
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
