/*
 * Turns bank transactions into cashbook bookings: by hand in one or more steps, many at once with
 * shared settings, or by the rule assigned to them. For manual entry it derives a proposed amount
 * and a text, checks a sum against the transaction, and adds up what was booked until the
 * transaction counts as done; these helpers change the record in memory and leave storing it to
 * the caller. The two runs first collect the open transactions of one account, then pass over
 * those the lock date covers, write the bookings and save the transaction as booked.
 */
#include "banking/UmsatzBuchen.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvImportDef.h"
#include "banking/Regel.h"
#include "banking/RegelBuchung.h"
#include "banking/WaehrungsSummen.h"
#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "foundation/InternModus.h"
#include "foundation/Money.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

namespace {

// The note of a transaction in another currency, and its fee beside its amount.
constexpr UINT kStrFremdwaehrung = 29370;
constexpr UINT kStrMitGebuehr = 29371;

/// The line of \p text that begins at \p start, without its CRs; \p start
/// moves past its LF (beyond the text after the last line).
CString ZeileAb(const CString& text, int& start)
{
    // Without a further LF the line runs to the end and start becomes length + 1. That tells a
    // missing next line from an empty one: "AB" leaves 3 with length 2, "AB\n" leaves 3 with
    // length 3.
    int end = text.Find('\n', start);
    if (end < 0)
        end = text.GetLength();
    CString line = text.Mid(start, end - start);
    line.Remove('\r');
    start = end + 1;
    return line;
}

}  // namespace

UmsatzTeile GetUmsatzTeile(const CBankingItem& t)
{
    // An outgoing amount with m_coam already contains its fee, so it is split: -1050 with m_oamt
    // 1000 and m_coam 50 gives -1000 and -50. Otherwise the fee stands beside the amount.
    if (t.m_betrag < 0 && t.m_coam != 0)
        return {-std::abs(t.m_oamt), -std::abs(t.m_coam)};
    return {t.m_betrag, t.m_gebuehr};
}

CString GetUmsatzZweck(const CBankingItem& t)
{
    return t.HasSepaVerwendung() ? t.m_sepaVerwendung : t.m_verwendung;
}

CString GetUmsatzZweckZelle(const CBankingItem& t) { return GetUmsatzZweckZelle(t.m_name, GetUmsatzZweck(t)); }

CString GetUmsatzZweckZelle(const CString& name, const CString& zweck)
{
    // Read a line at a time: the banking page sorts a hundred thousand of these.
    int start = 0;
    const CString erste = ZeileAb(zweck, start);
    if (!name.IsEmpty())
        return name + "\n" + erste;
    // Without a name the first two lines are joined with nothing between them: "AB\nCD" gives
    // "ABCD".
    return start <= zweck.GetLength() ? erste + ZeileAb(zweck, start) : erste;
}

// Proposes the next amount to book, in steps that follow m_gebuchterBetrag. Zero means no
// proposal, as for another currency, whose amount cannot be entered as it stands.
int32_t GetManuellerVorschlag(const CBankingItem& t)
{
    if (!IstBuchWaehrung(t.m_waehrung))
        return 0;
    int32_t v = t.m_betrag - t.m_gebuchterBetrag;
    // At -1050 made of 1000 and 50, the first proposal is -1000; once that is booked, the
    // remainder of -50 is the fee.
    if (v < 0 && t.m_gebuchterBetrag == 0 && t.m_coam != 0 && std::abs(t.m_betrag) == t.m_coam + t.m_oamt)
        v = -std::abs(t.m_oamt);
    // A fee beside the amount comes last: 10000 with a fee of -200 proposes 10000, then -200.
    if (v == 0 && t.m_gebuehr != 0)
        v = t.m_gebuehr;
    return v;
}

CString GetFremdwaehrungsHinweis(const CBankingItem& t)
{
    if (IstBuchWaehrung(t.m_waehrung))
        return CString();
    const CString code = WaehrungsCode(t.m_waehrung);
    const UmsatzTeile teile = GetUmsatzTeile(t);
    CString betrag = FormatBetragGrouped(teile.betrag, code);
    if (teile.gebuehr != 0) {
        CString mitGebuehr;
        // Formatted into a string of its own, because betrag is still read as an argument.
        FormatStringId(mitGebuehr, kStrMitGebuehr, betrag.GetString(), FormatBetragGrouped(teile.gebuehr, code).GetString());
        betrag = mitGebuehr;
    }
    CString text;
    FormatStringId(text, kStrFremdwaehrung, code.GetString(), betrag.GetString(), GetWaehrung().GetString());
    return text;
}

CString GetManuellerText(const CBankingItem& t)
{
    CString text = t.m_name;
    if (!text.IsEmpty())
        text += "\r\n";
    return text + GetUmsatzZweck(t);
}

void AppendGebuchtAuf(CBankingItem& t, int32_t konto)
{
    // No account leaves the list as it is. An account booked twice is listed twice.
    if (konto <= 0)
        return;
    if (!t.m_gebuchtAuf.IsEmpty())
        t.m_gebuchtAuf += ",";
    t.m_gebuchtAuf += FormatKontonummer(konto);
}

void NoteManuelleBuchung(CBankingItem& t, int32_t betrag, int32_t gegenkonto)
{
    t.m_gebuchterBetrag += betrag;
    AppendGebuchtAuf(t, gegenkonto);
    // The total must match exactly, fee included: 10000 and -200 close at 9800, a partial booking
    // stays open. In another currency the sums cannot be compared, so the first booking closes it.
    if (!IstBuchWaehrung(t.m_waehrung) || t.m_gebuchterBetrag == t.m_betrag + t.m_gebuehr)
        t.SetGebucht(true);
}

bool IstZuHoch(const CBankingItem& t, int32_t betrag)
{
    if (!IstBuchWaehrung(t.m_waehrung))
        return false;
    // Widened to 64 bits so that neither the sum nor the absolute value overflows. Reaching the
    // amount exactly is allowed: with -3000 of -5000 booked, -2000 passes and -2500 is too high.
    return std::llabs(int64_t(t.m_gebuchterBetrag) + betrag) > std::llabs(int64_t(t.m_betrag));
}

void FillRegelAusUmsatz(const CBankingItem& t, CRegel& r)
{
    r.Init();
    r.m_nameMuster = t.m_name;
    r.m_betrag = std::abs(t.m_betrag);
    r.m_kontoId = t.m_kontoId;
    CString zweck = GetUmsatzZweck(t);
    // Folded into one line before the cut, so that a CR LF takes one of the 54 characters.
    zweck.Remove('\r');
    zweck.Replace('\n', ' ');
    r.m_zweckMuster = zweck.Left(54);
    r.m_hauptTextArt = r.m_gebuehrTextArt = CRegel::TEXT_AUFTRAGGEBER;
    r.m_betragsArt = (t.m_gebuehr != 0 || t.m_coam != 0) ? CRegel::BETRAG_MIT_GEBUEHR : CRegel::BETRAG_UMSATZ;
    r.m_credIdText = t.m_credId;
    r.m_mandatText = t.m_kundenId;
}

CDatum GetSperrDatum()
{
    const COptionTable& options = GetOptionTable();
    return options.GetFestschreiben() != 0 ? options.GetFestschreibDatum() : CDatum();
}

bool IstGesperrt(const CDatum& datum, const CDatum& sperre)
{
    // The lock day itself is locked; an unset date, which GetSperrDatum gives without a lock,
    // locks nothing.
    return sperre.IsSet() && datum.IsNotAfter(sperre);
}

BuchungsErgebnis Sammelbuchen(DWORD kontoId, const std::vector<DWORD>& ids, const SammelEinstellungen& e)
{
    BuchungsErgebnis r;
    const CDatum sperre = GetSperrDatum();
    const bool intern = IsInternModus();
    // As a set, an id given twice is booked once.
    const std::set<DWORD> gewaehlt(ids.begin(), ids.end());
    std::vector<CBankingItem> treffer;
    CBankingItem t;
    // Copies are collected first, so that no record is written while ReadNext is still running.
    while (t.ReadNext())
        if (DWORD(t.m_kontoId) == kontoId && !t.IsGebucht() && gewaehlt.count(t.GetId()))
            treffer.push_back(t);
    for (CBankingItem& u : treffer) {
        if (IstGesperrt(u.m_datum, sperre)) {
            ++r.gesperrt;
            continue;
        }
        const UmsatzTeile teile = GetUmsatzTeile(u);
        CString text = e.auftraggeber ? u.m_name : CString();
        if (e.verwendung) {
            if (!text.IsEmpty())
                text += "\r\n";
            text += u.m_verwendung;
        }
        std::vector<CBuchung> gespeichert;
        const auto buchen = [&](int32_t betrag, int32_t konto, int32_t satz, int32_t euLand, int32_t beleg) {
            CBuchung b;
            b.Init();
            b.m_finanzkonto = e.finanzkonto;
            b.m_gegenkonto = konto;
            b.m_betrag = betrag;
            b.m_ustSatz = satz;
            b.m_euLand = euLand;
            b.m_text = text;
            b.m_datum = u.m_datum;
            b.m_umsatzId = int32_t(u.GetId());
            if (beleg > 0)
                b.m_belegnummer = beleg;
            if (!GetMainStore().InsertRecord(b, true))
                return false;
            gespeichert.push_back(b);
            return true;
        };
        const int32_t beleg = intern && teile.betrag > 0 ? ExtractBelegNummer(u.m_verwendung) : 0;
        // A zero part gets no booking, and the fee is not tried once the main booking has failed.
        bool ok = (teile.betrag == 0 || buchen(teile.betrag, e.hauptKonto, e.hauptUstSatz, e.euLand, beleg)) &&
                  (teile.gebuehr == 0 || buchen(teile.gebuehr, e.gebuehrKonto, e.gebuehrUstSatz, -1, 0));
        if (ok) {
            // Changed on a copy, so that u keeps its open state if saving fails.
            CBankingItem gebucht = u;
            for (const CBuchung& b : gespeichert)
                AppendGebuchtAuf(gebucht, b.m_gegenkonto);
            gebucht.SetGebucht(true);
            gebucht.m_gebuchterBetrag = teile.betrag + teile.gebuehr;
            ok = GetMainStore().SaveRecord(gebucht);
        }
        // Set before the outcome is known, since bookings taken back have touched the file too.
        if (!gespeichert.empty())
            SetDataFileChanged(true);
        if (!ok) {
            // A transaction is booked whole or not at all: what was stored
            // of it is taken back, and it stays open as it was.
            for (CBuchung& b : gespeichert) {
                b.SetStatus(0);
                GetMainStore().SaveRecord(b);
            }
            ++r.fehler;
            continue;
        }
        ++r.gebucht;
    }
    return r;
}

BuchungsErgebnis AutoBuchen(DWORD kontoId, CBuchungFragen& fragen)
{
    BuchungsErgebnis r;
    CBankingKonto konto;
    if (!GetMainStore().LoadRecord(konto, kontoId))
        return r;
    const CDatum sperre = GetSperrDatum();
    std::map<DWORD, CRegel> regeln;
    CRegel regel;
    while (regel.ReadNext())
        regeln[regel.GetId()] = regel;
    std::vector<CBankingItem> offen;
    CBankingItem t;
    while (t.ReadNext())
        if (DWORD(t.m_kontoId) == kontoId && !t.IsGebucht() && t.m_regelId != 0)
            offen.push_back(t);
    std::set<DWORD> benutzt;
    for (CBankingItem& u : offen) {
        if (IstGesperrt(u.m_datum, sperre)) {
            ++r.gesperrt;
            continue;
        }
        const auto it = regeln.find(DWORD(u.m_regelId));
        // A transaction whose rule no longer exists stays open and is not counted.
        if (it == regeln.end())
            continue;
        const CRegel& rg = it->second;
        // A booking the entry checks refuse leaves the transaction open.
        if (!CreateBuchungFromRegel(rg, konto, u, fragen))
            continue;
        ++r.gebucht;
        CString note = rg.m_hauptKonto > 0 ? FormatKontonummer(rg.m_hauptKonto) : CString();
        // The fee account is noted just where the rule splits off a fee and names an account for
        // it.
        if (rg.m_betragsArt > 0 && rg.m_gebuehrKonto > 0) {
            if (!note.IsEmpty())
                note += ",";
            note += FormatKontonummer(rg.m_gebuehrKonto);
        }
        benutzt.insert(rg.GetId());
        u.m_gebuchtAuf = note;
        u.SetGebucht(true);
        GetMainStore().SaveRecord(u);
    }
    for (DWORD id : benutzt) {
        CRegel rg;
        // Loaded afresh, so that the date goes into the rule as now stored, not into the copy read
        // at the start; a rule used repeatedly is saved once.
        if (!GetMainStore().LoadRecord(rg, id))
            continue;
        rg.m_datum = GetToday();
        GetMainStore().SaveRecord(rg);
    }
    if (r.gebucht > 0)
        SetDataFileChanged(true);
    return r;
}
