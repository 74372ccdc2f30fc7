/*
 * Turns recognised bank transactions into bookings and keeps the tags and the stock of rules up to
 * date. ApplyRegeln reads the rules, tags the open transactions of one account and then deletes
 * stale rules. CreateBuchungFromRegel builds one or two bookings through CRegel, whose two Create
 * methods share FillBuchungFromUmsatz and differ in the amount. Each booking then passes
 * PruefeBankBuchung before the first is stored, and the follow-up work on receipt numbers and
 * locking waits until storing has succeeded.
 */
#include "banking/RegelBuchung.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/EingabePruefung.h"
#include "cashbook/Festschreibung.h"
#include "cashbook/KontoText.h"
#include "foundation/InternModus.h"
#include "foundation/MyArrays.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/VarBase.h"

// Works in three passes: read the rules, compare the transactions, then write. A rule stays in
// candidates only until it is the first match of an open transaction.
int ApplyRegeln(DWORD kontoId, CNameValueList& regeln, CDWordMap& symbole)
{
    const int months = CStammdaten().GetForgetMonth();
    CDatum cutoff = GetToday();
    if (months > 0)
        cutoff.SubMonths(months);
    regeln.RemoveAll();
    symbole.RemoveAll();

    CMyDWordArray candidates;  // stale rules that may be forgotten
    std::vector<CRegel> rules;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    CRegel r;
    while (r.ReadNext()) {
        // With 0 months nothing is ever a candidate, and neither is a rule without a date.
        if (months >= 1 && r.m_datum.IsSet() && r.m_datum.IsBefore(cutoff) && candidates.Find(r.GetId()) < 0)
            candidates.Add(r.GetId());
        // Names may repeat: every rule gets its own entry.
        regeln.m_names.Add(r.m_name);
        regeln.m_values.Add(r.GetId());
        rules.push_back(r);
        const int k = r.m_hauptKonto > 0 ? dir.FindIndex(r.m_hauptKonto) : -1;
        if (k >= 0)
            symbole.Set(static_cast<int32_t>(r.GetId()), dir.GetAt(k).m_symbol);
    }

    // The new tags are written after the walk, so no save disturbs it.
    std::vector<std::pair<DWORD, int32_t>> changed;
    if (!rules.empty()) {
        CBankingItem t;
        while (t.ReadNext()) {
            // Booked transactions keep their tag and do not save a rule from being forgotten.
            if (static_cast<DWORD>(t.m_kontoId) != kontoId || t.IsGebucht())
                continue;
            int32_t regelId = 0;
            for (const CRegel& rule : rules) {
                if (!rule.Matches(t))
                    continue;
                regelId = static_cast<int32_t>(rule.GetId());
                // Only the first matching rule counts as used; a later one that would fit as well
                // remains a candidate.
                candidates.RemoveValue(rule.GetId());
                break;
            }
            if (regelId != t.m_regelId)
                changed.emplace_back(t.GetId(), regelId);
        }
    }
    CVarBase& store = GetMainStore();
    int result = 0;
    // Only ids were kept, so each record is loaded afresh. One that cannot be loaded is skipped,
    // and the result turns 1 only after a successful save.
    for (const auto& [id, regelId] : changed) {
        CBankingItem t;
        if (!store.LoadRecord(t, id))
            continue;
        t.m_regelId = regelId;
        if (store.SaveRecord(t))
            result = 1;
    }
    for (int i = 0; i < candidates.GetSize(); ++i) {
        CRegel stale;
        if (!store.LoadRecord(stale, candidates.GetAt(i)))
            continue;
        stale.SetStatus(0);  // saving with status 0 deletes
        store.SaveRecord(stale);
    }
    return result;
}

// With the fixed text "Miete" and the payer "Muster", TEXT_FEST gives "Miete",
// TEXT_FEST_AUFTRAGGEBER "Miete Muster" and TEXT_AUFTRAGGEBER just "Muster".
int FillBuchungFromUmsatz(const CBankingItem& t, CBuchung& b, int32_t gegenkonto, const CString& festText,
                          int32_t textArt, int32_t ustSatz)
{
    b.m_ustSatz = ustSatz;
    CString text;
    if (textArt == CRegel::TEXT_FEST || textArt == CRegel::TEXT_FEST_AUFTRAGGEBER)
        text = festText;
    const char* separator = textArt == CRegel::TEXT_AUFTRAGGEBER_VERWENDUNG ? "\r\n" : " ";
    // Adds the separator only when some text is already there, so a missing fixed text or payer
    // leaves no leading blank or line break.
    const auto append = [&](const CString& part) {
        if (!text.IsEmpty())
            text += separator;
        text += part;
    };
    if (textArt == CRegel::TEXT_AUFTRAGGEBER || textArt == CRegel::TEXT_AUFTRAGGEBER_VERWENDUNG ||
        textArt == CRegel::TEXT_FEST_AUFTRAGGEBER) {
        if (!t.m_name.IsEmpty())
            append(t.m_name);
    }
    if (textArt == CRegel::TEXT_VERWENDUNG || textArt == CRegel::TEXT_AUFTRAGGEBER_VERWENDUNG)
        append(t.m_verwendung);
    b.m_text = text;
    b.m_gegenkonto = gegenkonto;
    b.m_datum = CDatum(t.m_datum.GetStoredDay(), t.m_datum.GetMonth(), t.m_datum.GetYear());
    b.m_umsatzId = static_cast<int32_t>(t.GetId());
    return 1;
}

namespace {

// Amount method 1 splits a debit into the payment and its charges when the
// SEPA amounts add up to it.
bool SplitApplies(const CBankingItem& t)
{
    // For -1035 with m_oamt 1000 and m_coam 35 the sum fits, giving bookings of -1000 and -35. If
    // it does not fit, the main booking takes the whole amount.
    return t.m_betrag < 0 && t.m_coam != 0 && std::abs(t.m_betrag) == t.m_oamt + t.m_coam;
}

// The fixed amount of method 2 with the transaction's sign.
int32_t SignedFestBetrag(const CRegel& r, const CBankingItem& t)
{
    // A fixed amount of 3000 becomes -3000 for a debit. One already negative stays as it is.
    return t.m_betrag < 0 && r.m_festBetrag > 0 ? -r.m_festBetrag : r.m_festBetrag;
}

}  // namespace

int CRegel::CreateHauptBuchung(const CBankingItem& t, CBuchung& b, bool internModus) const
{
    b.Init();
    FillBuchungFromUmsatz(t, b, m_hauptKonto, m_buchungsText, m_hauptTextArt, m_hauptUstSatz);
    switch (m_betragsArt) {
    case BETRAG_UMSATZ: b.m_betrag = t.m_betrag; break;
    case BETRAG_MIT_GEBUEHR: b.m_betrag = SplitApplies(t) ? -std::abs(t.m_oamt) : t.m_betrag; break;
    case BETRAG_SPLIT: b.m_betrag = SignedFestBetrag(*this, t); break;
    default: b.m_betrag = 0; break;
    }
    // Tests the amount just booked, not that of the transaction, so this must follow the switch.
    if (internModus && b.m_betrag > 0)
        b.m_belegnummer = ExtractBelegNummer(t.m_verwendung);
    return 1;
}

// Complements the main booking. Without a split by SEPA amounts, the two together give m_betrag
// plus m_gebuehr; with one, they give m_betrag alone.
bool CRegel::CreateGebuehrBuchung(const CBankingItem& t, CBuchung& b) const
{
    b.Init();
    FillBuchungFromUmsatz(t, b, m_gebuehrKonto, m_gebuehrText, m_gebuehrTextArt, m_gebuehrUstSatz);
    switch (m_betragsArt) {
    case BETRAG_MIT_GEBUEHR: b.m_betrag = SplitApplies(t) ? -std::abs(t.m_coam) : t.m_gebuehr; break;
    // What the fixed amount leaves over: -5000 with a fixed 3000 and no fee gives 0 - 5000 + 3000
    // = -2000.
    case BETRAG_SPLIT: b.m_betrag = t.m_gebuehr + t.m_betrag - SignedFestBetrag(*this, t); break;
    default: b.m_betrag = 0; break;
    }
    return b.m_betrag != 0;
}

bool PruefeBankBuchung(CBuchung& b, CBuchungFragen& fragen, bool* nachfolgendeErhoehen)
{
    CBuchungEingabe e;
    e.m_datum = b.m_datum;
    e.m_kontoText = b.m_gegenkonto > 0 ? FormatKontoText(b.m_gegenkonto) : CString();
    e.m_gegenkonto = b.m_gegenkonto;
    e.m_finanzkonto = b.m_finanzkonto;
    e.m_id = b.GetId();
    e.m_text = b.m_text;
    // The entry holds the amount without sign and the direction in m_ausgabe. The amount is not
    // copied back, so the booking keeps its sign.
    e.m_betrag = std::abs(b.m_betrag);
    e.m_ustSatz = b.m_ustSatz;
    e.m_belegnummer = b.m_belegnummer;
    e.m_belegnummerAlt = b.m_belegnummer;
    e.m_euLand = b.m_euLand;
    e.m_ausgabe = b.m_betrag < 0 ? 1 : 0;
    CEingabePruefung pruefung(e, fragen);
    if (!pruefung.Run())
        return false;
    // Reached only when the checks passed; a refused booking is left unchanged.
    b.m_gegenkonto = e.m_gegenkonto;
    b.m_ustSatz = e.m_ustSatz;
    b.m_text = e.m_text;
    b.m_euLand = e.m_euLand;
    if (nachfolgendeErhoehen)
        *nachfolgendeErhoehen = e.m_nachfolgendeErhoehen != 0;
    return true;
}

bool CreateBuchungFromRegel(const CRegel& regel, const CBankingKonto& konto, const CBankingItem& t,
                            CBuchungFragen& fragen)
{
    CBuchung haupt, gebuehr;
    regel.CreateHauptBuchung(t, haupt, IsInternModus());
    // Must come after CreateHauptBuchung, which resets the booking first.
    haupt.m_finanzkonto = konto.m_buchungskonto;
    bool mitGebuehr = false;
    if (regel.m_betragsArt == CRegel::BETRAG_MIT_GEBUEHR || regel.m_betragsArt == CRegel::BETRAG_SPLIT) {
        mitGebuehr = regel.CreateGebuehrBuchung(t, gebuehr);
        gebuehr.m_finanzkonto = konto.m_buchungskonto;
    }
    // Both bookings pass the checks before either is stored.
    bool erhoehen = false;
    if (!PruefeBankBuchung(haupt, fragen, &erhoehen))
        return false;
    // No pointer is passed here: whether the following receipt numbers rise is decided by the main
    // booking alone.
    if (mitGebuehr && !PruefeBankBuchung(gebuehr, fragen))
        return false;

    CVarBase& store = GetMainStore();
    if (!store.InsertRecord(haupt, true))
        return false;
    if (mitGebuehr && !store.InsertRecord(gebuehr, true)) {
        // Half a booking is worse than none: take the main booking back.
        haupt.SetStatus(0);
        store.SaveRecord(haupt);
        return false;
    }
    // Done only once both bookings are stored, since taking back the main booking would not undo a
    // renumbering.
    if (erhoehen)
        RenumberFollowingBelege(haupt.GetId());
    AdvanceFestschreibung(haupt);
    if (mitGebuehr)
        AdvanceFestschreibung(gebuehr);
    SetDataFileChanged();
    return true;
}
