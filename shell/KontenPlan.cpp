/*
 * Changes stored bookings and accounts by noting what has to change during one walk, then loading
 * each noted record again by its id and saving it. A move of bookings is settled in full before
 * the first write, and the old numbers are kept so that it can be taken back. Removing repeated
 * numbers ends in the same routine as deleting chosen accounts. The other functions only read
 * records or format text.
 */
#include "shell/KontenPlan.h"

#include <algorithm>

#include "foundation/Datum.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/VarBase.h"

namespace {

/// Whether \p b, with the accounts it has now, lies in a closed period.
bool IsGesperrt(const CBuchung& b)
{
    // The closing date depends on both accounts, so the same booking can be open under one pair
    // and closed under another. An unset date closes nothing; a booking dated on the closing day
    // itself counts as closed.
    const CDatum bis = GetFestschreibDatumFuerBuchung(b.m_finanzkonto, b.m_gegenkonto);
    return bis.IsSet() && b.m_datum.IsNotAfter(bis);
}

/// A booking's two numbers before and after the move.
struct Plan {
    DWORD id = 0;
    int32_t finanzVorher = 0, gegenVorher = 0;
    int32_t finanz = 0, gegen = 0;
};

bool WriteNumbers(DWORD id, int32_t finanz, int32_t gegen)
{
    CBuchung b;
    if (!GetMainStore().LoadRecord(b, id))
        return false;
    b.m_finanzkonto = finanz;
    b.m_gegenkonto = gegen;
    return GetMainStore().SaveRecord(b);
}

}  // namespace

KontoUmbuchung UmbuchenKonten(const std::map<int32_t, int32_t>& ersatz)
{
    KontoUmbuchung result;
    std::vector<Plan> plans;
    // Read everything first: records are not rewritten while the file is walked.
    CBuchung b;
    while (b.ReadNext()) {
        // Both lookups below use the stored numbers, so one replacement does not feed the other:
        // with 1000 to 1200 and 1200 to 1000 in the map, a booking 1000/1200 becomes 1200/1000.
        Plan p{b.GetId(), b.m_finanzkonto, b.m_gegenkonto, b.m_finanzkonto, b.m_gegenkonto};
        if (auto it = ersatz.find(b.m_finanzkonto); it != ersatz.end())
            p.finanz = it->second;
        if (auto it = ersatz.find(b.m_gegenkonto); it != ersatz.end() && it->first > 0)
            p.gegen = it->second;
        // Skipped before the closed-period check, so a closed booking on accounts outside the map
        // does not block the move.
        if (p.finanz == p.finanzVorher && p.gegen == p.gegenVorher)
            continue;
        CBuchung moved = b;
        moved.m_finanzkonto = p.finanz;
        moved.m_gegenkonto = p.gegen;
        if (IsGesperrt(b) || IsGesperrt(moved)) {
            b.EndIteration();
            result.ergebnis = KontoUmbuchung::kGesperrt;
            result.gesperrt = b;
            return result;
        }
        plans.push_back(p);
    }
    for (size_t i = 0; i < plans.size(); ++i) {
        if (WriteNumbers(plans[i].id, plans[i].finanz, plans[i].gegen))
            continue;
        // If the third write fails (i = 2), records 0 and 1 get their earlier numbers back.
        for (size_t k = 0; k < i; ++k)
            WriteNumbers(plans[k].id, plans[k].finanzVorher, plans[k].gegenVorher);
        result.ergebnis = KontoUmbuchung::kFehler;
        return result;
    }
    result.geaendert = int(plans.size());
    return result;
}

std::set<int32_t> GetVerwendeteKonten()
{
    std::set<int32_t> used;
    CBuchung b;
    while (b.ReadNext()) {
        used.insert(b.m_finanzkonto);
        used.insert(b.m_gegenkonto);
    }
    return used;
}

CString UmbuchungFehlerText(const KontoUmbuchung& u)
{
    CString text;
    if (u.ergebnis == KontoUmbuchung::kGesperrt)
        FormatStringId(text, 507, DescribeBuchung(u.gesperrt).GetString());
    else if (u.ergebnis == KontoUmbuchung::kFehler)
        text = LoadStringId(508);
    return text;
}

CString DescribeBuchung(const CBuchung& b)
{
    CString text;
    text.Format("%s  %s  %s", b.m_datum.FormatDotted().GetString(),
                FormatBetragWaehrung(b.m_betrag).GetString(), b.m_text.GetString());
    text.TrimRight();
    return text;
}

bool LoescheKonten(const std::vector<DWORD>& ids)
{
    bool ok = true;
    for (DWORD id : ids) {
        CKonto konto;
        if (!GetMainStore().LoadRecord(konto, id)) {
            ok = false;
            continue;
        }
        konto.SetStatus(0);
        // The save stands left of &&, so an earlier failure does not keep the remaining records
        // from being saved.
        ok = GetMainStore().SaveRecord(konto) && ok;
    }
    return ok;
}

int LoescheDoppelteKonten()
{
    std::set<int32_t> seen;
    std::vector<DWORD> doppelt;
    CKonto konto;
    while (konto.ReadNext()) {
        if (konto.m_nummer <= 0)
            continue;
        // insert reports false for a number already seen: of 1000, 1200, 1000 only the third
        // record is noted.
        if (!seen.insert(konto.m_nummer).second)
            doppelt.push_back(konto.GetId());
    }
    std::sort(doppelt.begin(), doppelt.end());
    int count = 0;
    for (DWORD id : doppelt)
        if (LoescheKonten({id}))
            ++count;
    return count;
}

std::vector<CString> KontoZeile(const CKonto& konto, bool mitUst)
{
    std::vector<CString> cells;
    cells.push_back(FormatKontonummer(konto.m_nummer));
    cells.push_back(konto.m_bezeichnung);
    if (mitUst) {
        CString ust;
        if (konto.m_ustSatz > 0) {
            ust = FormatBetragPlain(konto.m_ustSatz, "%");
            if (konto.m_euSteuerfrei)
                ust = "<gray>" + ust;
        }
        cells.push_back(ust);
    }
    // A kind outside 0 to 2 is shown as the nearest one: 5 becomes 2 and takes text 4114.
    cells.push_back(LoadStringId(UINT(4112 + std::clamp(konto.m_art, 0, 2))));
    cells.push_back(konto.m_art == CKonto::ART_FINANZ ? FormatBetrag(konto.m_anfangsbestand, GetWaehrung()) : CString());
    return cells;
}
