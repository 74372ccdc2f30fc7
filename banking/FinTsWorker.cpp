#include "banking/BankingRun.h"

// The FinTS worker, apart from the clients' workers: it reaches the FinTS
// access operations of the bank account, which the user interface brings.
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "fints/FinApi.h"
#include "fints/FinKontoDaten.h"
#include "fints/FinUmsatz.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "store/VarBase.h"

namespace {

constexpr UINT kHeadingAbruf = 29098;
constexpr UINT kHeadingSync = 29099;
constexpr UINT kMsgKontodaten = 29094;
constexpr UINT kMsgNichtGespeichert = 30830;

}  // namespace

void FinTsWorker(CBankingRun& run, CFinApi& api)
{
    CBankingKonto& konto = *run.Konto;
    FinKontoDaten daten;
    if (!konto.LoadFinKontoDaten(daten) || !daten.IsValid()) {
        run.Fail(10001, LoadStringAsItStands(kMsgKontodaten));
        return;
    }
    if (!konto.IsSynchronised()) {
        run.Heading(kHeadingSync);
        if (!api.Synchronise(daten)) {
            CString text;
            const int code = GetFinFehlerText(daten, text);
            run.Fail(code, text);
            return;
        }
        daten.SaveToList(konto.m_finTsDaten);
    }
    if (run.NurSynchronisieren)
        return;
    run.Heading(kHeadingAbruf);
    FinUmsatzArray umsaetze;
    if (!api.FetchUmsaetze(daten, umsaetze)) {
        CString text;
        const int code = GetFinFehlerText(daten, text);
        run.Fail(code, text);
        return;
    }
    daten.SaveToList(konto.m_finTsDaten);
    konto.m_salden.RemoveAll();
    konto.m_salden.Add(daten.m_waehrung, daten.m_saldo);
    konto.AddWaehrung(daten.m_waehrung);
    konto.m_abrufDatum = GetToday().GetClamped();

    CZeitraum zeitraum;
    zeitraum.InitLast30Days();
    GetUmsatzZeitraum(umsaetze, zeitraum);
    for (DWORD id : StoredBankingItemIds(konto, CBankingItem::QUELLE_FINTS)) {
        CBankingItem t;
        if (!GetMainStore().LoadRecord(t, id))
            continue;
        if (t.m_datum.GetYear() == 1921 && t.m_datum.GetMonth() == 1) {
            CDatum d;
            d.SetRaw(t.m_datum.GetStoredDay(), 1, 2021);
            t.m_datum = d.GetClamped();
            t.SetNeu(true);
            (void)GetMainStore().SaveRecord(t);
        } else if (t.IsNeu()) {
            t.SetNeu(false);
            (void)GetMainStore().SaveRecord(t);
        }
        if (umsaetze.count == 0 || !zeitraum.Contains(t.m_datum))
            continue;
        for (int i = 0; i < umsaetze.count; ++i)
            if (IsSameFinUmsatz(umsaetze[i], t)) {
                umsaetze[i].date.Empty();   // known: neither stored nor matched again
                break;
            }
    }
    for (int i = 0; i < umsaetze.count; ++i) {
        const FinUmsatz& u = umsaetze[i];
        if (u.kind != 2 || u.date.IsEmpty())
            continue;
        CBankingItem t;
        t.Init();
        t.m_quelle = CBankingItem::QUELLE_FINTS;
        t.m_kontoId = int32_t(konto.GetId());
        FinUmsatzToBankingItem(u, t);
        if (t.m_waehrung.IsEmpty())
            t.m_waehrung = daten.m_waehrung;
        t.SetNeu(true);
        if (!GetMainStore().InsertRecord(t, true)) {
            run.Fail(10003, LoadStringId(kMsgNichtGespeichert));
            return;
        }
        konto.AddWaehrung(t.m_waehrung);
    }
}
