#include "shell/BankKonten.h"

#include <cctype>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvImportDef.h"
#include "banking/CsvLayout.h"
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

bool AutoDetectCsvColumns(CsvImportDef& def, const CStringArray& lines)
{
    if (def.m_musterDatei.IsEmpty() || def.m_feldtrenner.IsEmpty() || def.m_spaltenzahl <= 0)
        return false;
    if (def.m_kopfzeilen < 0 || def.m_kopfzeilen >= lines.GetSize())
        return false;
    CsvFormat& f = def.m_format;
    bool changed = false;
    // The first record as the import reads it: a cell of several lines
    // keeps the cells after it in their columns.
    const char trenner = CsvTrenner(def.m_feldtrenner);
    CCsvSatzLeser erster(lines, trenner, def.m_kopfzeilen);
    CString satz;
    erster.ReadSatz(satz);
    CTokenList fields;
    SplitCsvZellen(satz, trenner, fields);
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
    SplitCsvZellen(lines.GetAt(def.m_kopfzeilen - 1), trenner, heads);
    const CString dateHead = heads.GetAt(f.GetSpalte(CsvFormat::SLOT_DATUM));
    if (dateHead.IsEmpty())
        return changed;
    if (std::isdigit(static_cast<unsigned char>(dateHead[0]))) {
        // The "heading" holds data: the file has one header line less.
        --def.m_kopfzeilen;
        return true;
    }
    for (int i = 0; i < heads.GetCount(); ++i) {
        CString lower = heads.GetAt(i);
        lower.MakeLower();
        if (!f.IsAssigned(CsvFormat::SLOT_VERWENDUNG) &&
            ContainsKeyword(lower, {"verwendung", "buchungshinweis", "mededelingen"})) {
            f.m_spalten[CsvFormat::SLOT_VERWENDUNG] = i;
            changed = true;
        } else if (!f.IsAssigned(CsvFormat::SLOT_NAME) && ContainsKeyword(lower, {"auftraggeber", "naam"})) {
            f.m_spalten[CsvFormat::SLOT_NAME] = i;
            changed = true;
        } else if (!f.IsAssigned(CsvFormat::SLOT_BETRAG) && ContainsKeyword(lower, {"betrag", "bedrag"})) {
            f.m_spalten[CsvFormat::SLOT_BETRAG] = i;
            changed = true;
        } else if (!f.IsAssigned(CsvFormat::SLOT_KENNZEICHEN) && Squeezed(lower) == "afbij") {
            f.m_spalten[CsvFormat::SLOT_KENNZEICHEN] = i;
            f.m_sollKennzeichen = "Af";
            f.m_habenKennzeichen = "Bij";
            changed = true;
        }
    }
    return changed;
}
