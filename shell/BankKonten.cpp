#include "shell/BankKonten.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvImportDef.h"
#include "banking/CsvKopf.h"
#include "banking/CsvLayout.h"
#include "banking/CsvVormerkung.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/MyArrays.h"
#include "foundation/Stammdaten.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/VarBase.h"

namespace {

constexpr UINT kArtTexte = 4280;
/// data.ini, the computer's section: the folder of the last statement file chosen.
constexpr const char* kAuszugOrdner = "AuszugPath";

bool ContainsKeyword(const CString& lowerField, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (lowerField.Find(w) >= 0)
            return true;
    return false;
}

/// The field without blanks, commas and slashes: "Af Bij" and "Af/Bij" read "afbij".
CString Squeezed(const CString& lower)
{
    CString out;
    for (int i = 0; i < lower.GetLength(); ++i) {
        const char c = lower[i];
        if (c != ' ' && c != ',' && c != '/')
            out += c;
    }
    return out;
}

}  // namespace

void CountOpenUmsaetze(CDWordMap& open, int32_t kontoId)
{
    CDWordMap counted;
    if (kontoId != 0)
        for (int i = 0; i < open.GetCount(); ++i)
            if (open.GetKeyAt(i) != kontoId)
                counted.Set(open.GetKeyAt(i), open.GetValueAt(i));
    CBankingItem t;
    while (t.ReadNext())
        if (!t.IsGebucht() && (kontoId == 0 || t.m_kontoId == kontoId))
            counted.Add(t.m_kontoId, 1);
    open = counted;
}

void ListBankKonten(CNameValueList& names)
{
    names.RemoveAll();
    CBankingKonto konto;
    while (konto.ReadNext())
        names.Add(konto.m_bezeichnung, int32_t(konto.GetId()));
}

bool DeleteBankKonten(const std::vector<DWORD>& ids)
{
    bool ok = true;
    CVarBase& store = GetMainStore();
    for (DWORD id : ids) {
        CBankingKonto konto;
        if (id == 0 || !store.LoadRecord(konto, id))
            continue;
        konto.SetStatus(0);
        if (!store.SaveRecord(konto)) {
            ok = false;
            continue;
        }
        konto.DeleteSecrets();
        // Its sample's copy stays: another data file may name it.
    }
    // Collected first: deleting while iterating would move the cursor.
    std::vector<DWORD> umsaetze;
    CBankingItem t;
    while (t.ReadNext())
        for (DWORD id : ids)
            if (t.GetId() != 0 && DWORD(t.m_kontoId) == id)
                umsaetze.push_back(t.GetId());
    for (DWORD id : umsaetze) {
        if (!store.LoadRecord(t, id))
            continue;
        t.SetStatus(0);
        ok = store.SaveRecord(t) && ok;
    }
    return ok;
}

bool StoreBankKonto(CBankingKonto& konto)
{
    CVarBase& store = GetMainStore();
    const bool ok = konto.GetId() == 0 ? store.InsertRecord(konto, true) : store.SaveRecord(konto);
    if (ok)
        konto.MusterGespeichert();
    else
        konto.MusterVerworfen();
    return ok;
}

CString GetAuszugOrdner(const CString& importDatei)
{
    return GetStartOrdner({importDatei.IsEmpty() ? CString() : GetFolderPart(importDatei),
                           CStammdaten().ReadLocal(kAuszugOrdner, ""), GetFolderPart(GetCurrentDataFile())});
}

void SetAuszugOrdner(const CString& pfad)
{
    CStammdaten().WriteLocal(kAuszugOrdner, GetFolderPart(pfad));
}

CString GetBankKontoArtText(int art)
{
    return art >= 0 && art <= 4 ? LoadStringId(kArtTexte + UINT(art)) : CString();
}

bool HasRequiredCsvFields(const CsvFormat& f)
{
    const bool betrag = f.IsAssigned(CsvFormat::SLOT_BETRAG) || f.IsAssigned(CsvFormat::SLOT_SOLL) ||
                        f.IsAssigned(CsvFormat::SLOT_HABEN) || f.IsAssigned(CsvFormat::SLOT_BETRAG_KZ);
    const bool text = f.IsAssigned(CsvFormat::SLOT_VERWENDUNG) || f.IsAssigned(CsvFormat::SLOT_NAME);
    return f.IsAssigned(CsvFormat::SLOT_DATUM) && betrag && text;
}

namespace {

// The columns whose sample records hold values: texts, and amounts with a digit.
void ReadBelegt(const CsvImportDef& def, const CStringArray& lines, int n, std::vector<bool>& belegt,
                std::vector<bool>& ziffer)
{
    belegt.assign(size_t(n), false);
    ziffer.assign(size_t(n), false);
    const char trenner = CsvTrenner(def.m_feldtrenner);
    CCsvSatzLeser saetze(lines, trenner, def.m_kopfzeilen);
    CTokenList fields;
    CString satz;
    while (saetze.ReadSatz(satz)) {
        SplitCsvZellen(satz, trenner, fields);
        for (int i = 0; i < n; ++i) {
            CString zelle = fields.GetAt(i);
            belegt[size_t(i)] = belegt[size_t(i)] || !zelle.Trim().IsEmpty();
            ziffer[size_t(i)] = ziffer[size_t(i)] || zelle.FindOneOf("0123456789") >= 0;
        }
    }
}

// Of \p heads, the columns of names that may be a line's other party (no
// ultimate party's) and hold values in the sample.
std::vector<int> NamensSpalten(const CTokenList& heads, const std::vector<bool>& belegt)
{
    std::vector<int> namen;
    for (int i = 0; i < heads.GetCount() && i < int(belegt.size()); ++i)
        if ((KopfArten(heads.GetAt(i)) & KOPF_NAME) != 0 && (KopfRollen(heads.GetAt(i)) & ROLLE_ABWEICHEND) == 0 &&
            belegt[size_t(i)])
            namen.push_back(i);
    return namen;
}

// The record the date and the currency are guessed from, as the import
// reads records (a cell of several lines keeps the cells after it in their
// columns): the first booked one with as many cells that read as dates as
// any. A line the bank has not booked yet - its state says so, or its
// booking date is empty or "offen" - shows its value date alone, which
// would be taken for the booking date; so may a line it declined, and a
// line of its balance is no transaction at all.
void GuessRecord(const CsvImportDef& def, const CStringArray& lines, CTokenList& fields)
{
    const char trenner = CsvTrenner(def.m_feldtrenner);
    CTokenList heads;
    std::vector<int> status;
    if (SplitCsvKopf(lines, def.m_kopfzeilen, def.m_feldtrenner, heads))
        status = FindCsvStatusSpalten(heads, CsvFormat());
    CCsvSatzLeser saetze(lines, trenner, def.m_kopfzeilen);
    CString satz;
    CTokenList zellen;
    int beste = -1;
    bool erster = true;
    while (saetze.ReadSatz(satz)) {
        SplitCsvZellen(satz, trenner, zellen);
        const bool gebucht = !saetze.IsOffen() && !IsLeererSatz(zellen) &&
                             GetCsvZeilenArt(zellen, status, CsvFormat()) == CsvZeilenArt::Buchung;
        // The first record stands, whatever it holds, where no other does.
        if (!erster && !gebucht)
            continue;
        int daten = 0;
        for (int i = 0; i < def.m_spaltenzahl; ++i) {
            CString zelle = zellen.GetAt(i);
            CDatum datum;
            int kind = 0;
            daten += ParseCsvDatum(zelle, datum, kind) ? 1 : 0;
        }
        if (erster || daten > beste) {
            fields = zellen;
            beste = gebucht ? daten : -1;
        }
        erster = false;
    }
}

}  // namespace

std::vector<int> GetCsvNamensSpalten(const CsvImportDef& def, const CStringArray& lines)
{
    CTokenList heads;
    if (!SplitCsvKopf(lines, def.m_kopfzeilen, def.m_feldtrenner, heads))
        return {};
    std::vector<bool> belegt, ziffer;
    ReadBelegt(def, lines, std::max(heads.GetCount(), int(def.m_spaltenzahl)), belegt, ziffer);
    return NamensSpalten(heads, belegt);
}

bool AutoDetectCsvColumns(CsvImportDef& def, const CStringArray& lines)
{
    if (def.m_musterDatei.IsEmpty() || def.m_feldtrenner.IsEmpty() || def.m_spaltenzahl <= 0)
        return false;
    if (def.m_kopfzeilen < 0 || def.m_kopfzeilen >= lines.GetSize())
        return false;
    CsvFormat& f = def.m_format;
    bool changed = false;
    CTokenList fields;
    GuessRecord(def, lines, fields);
    for (int i = 0; i < def.m_spaltenzahl; ++i) {
        const CString field = fields.GetAt(i);
        CDatum datum;
        int kind = 0;
        if (!f.IsAssigned(CsvFormat::SLOT_DATUM) && ParseCsvDatum(field, datum, kind)) {
            f.m_spalten[CsvFormat::SLOT_DATUM] = i;
            f.m_datumsFormat = kind;
            changed = true;
        }
        if (!f.IsAssigned(CsvFormat::SLOT_WAEHRUNG) && (field == "EUR" || field == "CHF" || field == "USD")) {
            f.m_spalten[CsvFormat::SLOT_WAEHRUNG] = i;
            changed = true;
        }
    }
    if (def.m_kopfzeilen < 1 || !f.IsAssigned(CsvFormat::SLOT_DATUM))
        return changed;
    CTokenList heads;
    SplitCsvKopf(lines, def.m_kopfzeilen, def.m_feldtrenner, heads);
    const CString dateHead = heads.GetAt(f.GetSpalte(CsvFormat::SLOT_DATUM));
    if (dateHead.IsEmpty())
        return changed;
    if (std::isdigit(static_cast<unsigned char>(dateHead[0]))) {
        // The "heading" holds data: the file has one header line less.
        --def.m_kopfzeilen;
        return true;
    }
    // The columns whose sample records hold values: the texts, and the
    // amounts with a digit.
    const int n = std::max(heads.GetCount(), int(def.m_spaltenzahl));
    std::vector<bool> belegt, ziffer;
    ReadBelegt(def, lines, n, belegt, ziffer);
    // Purpose, name and amount by the words banks head them with, each
    // column once. Of several cells the one whose column holds values in
    // the sample, then the one that names nothing else, then the one that
    // is the word alone ("Betrag", not "Lastschrift Ursprungsbetrag"); the
    // first of equals.
    std::vector<bool> vergeben(size_t(n), false);
    const auto zuordnen = [&](int slot, const std::function<bool(const CString&, unsigned)>& nennt, unsigned genau,
                              const std::vector<bool>& werte) {
        int beste = -1, punkte = -1;
        for (int i = 0; i < heads.GetCount(); ++i) {
            const CString zelle = heads.GetAt(i);
            const unsigned arten = KopfArten(zelle);
            if (vergeben[size_t(i)] || !nennt(zelle, arten))
                continue;
            const int p = (werte[size_t(i)] ? 4 : 0) + (arten == genau ? 2 : 0) + (IsKopfWort(zelle) ? 1 : 0);
            if (p > punkte) {
                beste = i;
                punkte = p;
            }
        }
        if (beste < 0 || f.IsAssigned(slot))
            return;
        f.m_spalten[slot] = beste;
        vergeben[size_t(beste)] = true;
        changed = true;
    };
    zuordnen(CsvFormat::SLOT_VERWENDUNG,
             [](const CString&, unsigned arten) { return (arten & KOPF_VERWENDUNG) != 0; }, KOPF_VERWENDUNG, belegt);
    // The name from one column of names, or from a payer and a payee told
    // apart, whose import reads each line's other party; of others which is
    // the other party cannot be told, and none is taken.
    const std::vector<int> namen = NamensSpalten(heads, belegt);
    int zahler = -1, empfaenger = -1;
    for (const int i : namen)
        if (empfaenger < 0 && FindGegenpartei(heads, nullptr, i, zahler, empfaenger) == Gegenpartei::Paar &&
            !vergeben[size_t(empfaenger)] && !f.IsAssigned(CsvFormat::SLOT_NAME)) {
            f.m_spalten[CsvFormat::SLOT_NAME] = empfaenger;
            vergeben[size_t(empfaenger)] = true;
            changed = true;
        }
    if (namen.size() <= 1)
        zuordnen(CsvFormat::SLOT_NAME, [](const CString&, unsigned arten) { return (arten & KOPF_NAME) != 0; },
                 KOPF_NAME, belegt);
    zuordnen(CsvFormat::SLOT_BETRAG,
             [](const CString& zelle, unsigned arten) {
                 CString lower = zelle;
                 lower.MakeLower();
                 return arten == KOPF_BETRAG && ContainsKeyword(lower, {"betrag", "bedrag"});
             },
             KOPF_BETRAG, ziffer);
    for (int i = 0; i < heads.GetCount(); ++i) {
        CString lower = heads.GetAt(i);
        lower.MakeLower();
        if (!f.IsAssigned(CsvFormat::SLOT_KENNZEICHEN) && !vergeben[size_t(i)] && Squeezed(lower) == "afbij") {
            f.m_spalten[CsvFormat::SLOT_KENNZEICHEN] = i;
            f.m_sollKennzeichen = "Af";
            f.m_habenKennzeichen = "Bij";
            changed = true;
        }
    }
    return changed;
}
