#include "banking/BankingRun.h"

// The FinTS worker, apart from the clients' workers: it reaches the FinTS
// access operations of the bank account, which the user interface brings.
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvLayout.h"
#include "banking/NeuMarken.h"
#include "banking/UmsatzAbgleich.h"
#include "fints/FinApi.h"
#include "fints/FinKontoDaten.h"
#include "fints/FinUmsatz.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "store/VarBase.h"

// A fetch holds at most what a statement file holds.
static_assert(CFinApi::kMaxUmsaetze == kMaxAuszugUmsaetze);
static_assert(CFinApi::kMaxBytes == kMaxAuszugBytes);

namespace {

constexpr UINT kHeadingAbruf = 29098;
constexpr UINT kHeadingSync = 29099;
constexpr UINT kMsgKontodaten = 29094;
constexpr UINT kMsgNichtGespeichert = 30830;

void RedateTo2021(CBankingItem& t)
{
    CDatum d;
    d.SetRaw(t.m_datum.GetStoredDay(), 1, 2021);
    t.m_datum = d.GetClamped();
}

}  // namespace

void FinTsWorker(CBankingRun& run, CFinApi& api)
{
    CBankingKonto& konto = *run.Konto;
    FinKontoDaten daten;
    if (!konto.LoadFinKontoDaten(daten) || !daten.IsValid()) {
        run.Fail(10001, LoadStringAsItStands(kMsgKontodaten));
        return;
    }
    // A cancel ends the exchange on the way and the job with it; the run
    // then ends as cancelled, not as failed.
    api.SetStopFlag(&run.Abbruch);
    const auto failed = [&run, &daten] {
        if (run.Abbruch)
            return;
        CString text;
        const int code = GetFinFehlerText(daten, text);
        run.Fail(code, text);
    };
    if (!konto.IsSynchronised()) {
        run.Heading(kHeadingSync);
        if (!api.Synchronise(daten)) {
            failed();
            return;
        }
        daten.SaveToList(konto.m_finTsDaten);
    }
    if (run.NurSynchronisieren || run.Abbruch)
        return;
    run.Heading(kHeadingAbruf);
    FinUmsatzArray umsaetze;
    if (!api.FetchUmsaetze(daten, umsaetze)) {
        failed();
        return;
    }
    // Cancelled after the last exchange: nothing of it is stored, the
    // fetch point stays.
    if (run.Abbruch)
        return;
    daten.SaveToList(konto.m_finTsDaten);

    CZeitraum zeitraum;
    zeitraum.InitLast30Days();
    GetUmsatzZeitraum(umsaetze, zeitraum);
    CNeuMarken marken(konto.GetId(), CBankingItem::QUELLE_FINTS, &RedateTo2021);
    // The stored ones no fetched turnover is may be one read another way.
    CUmsatzAbgleich abgleich(true);
    CBankingItem t;
    while (t.ReadNext()) {
        if (t.m_quelle != CBankingItem::QUELLE_FINTS || DWORD(t.m_kontoId) != konto.GetId())
            continue;
        // Dated in January 1921 by an old fault: shown as new with its date
        // in 2021, and recognised by that date.
        if (t.m_datum.GetYear() == 1921 && t.m_datum.GetMonth() == 1) {
            marken.Renew(t);
            RedateTo2021(t);
        } else {
            marken.Note(t);
        }
        if (umsaetze.count == 0 || !zeitraum.Contains(t.m_datum))
            continue;
        bool gleich = false;
        for (int i = 0; i < umsaetze.count && !gleich; ++i)
            if (IsSameFinUmsatz(umsaetze[i], t)) {
                umsaetze[i].date.Empty();   // known: neither stored nor matched again
                gleich = true;
            }
        if (!gleich)
            abgleich.AddOffen(t);
    }
    std::vector<CBankingItem> neue;
    neue.reserve(size_t(umsaetze.count));
    for (int i = 0; i < umsaetze.count; ++i) {
        const FinUmsatz& u = umsaetze[i];
        if (u.kind != 2 || u.date.IsEmpty())
            continue;
        CBankingItem& n = neue.emplace_back();   // made empty
        FinUmsatzToBankingItem(u, n);
        if (n.m_waehrung.IsEmpty())
            n.m_waehrung = daten.m_waehrung;
    }
    std::vector<bool> bekannt(neue.size(), false);
    abgleich.Abgleichen(neue.size(), [&neue](size_t i) -> const CBankingItem& { return neue[i]; }, bekannt);
    size_t ziel = 0;
    for (size_t i = 0; i < neue.size(); ++i) {
        if (bekannt[i])
            continue;
        if (ziel != i)
            neue[ziel] = std::move(neue[i]);
        ++ziel;
    }
    neue.resize(ziel);
    // Only a statement stored whole moves the fetch point, and the balance
    // with it.
    const CStringArray waehrungen = konto.m_waehrungen;
    konto.AddWaehrung(daten.m_waehrung);
    if (!StoreRunUmsaetze(marken, neue, konto)) {
        konto.m_waehrungen = waehrungen;
        run.Fail(10003, LoadStringId(kMsgNichtGespeichert));
        return;
    }
    konto.m_salden.RemoveAll();
    konto.m_salden.Add(daten.m_waehrung, daten.m_saldo);
    konto.m_abrufDatum = GetToday().GetClamped();
}
