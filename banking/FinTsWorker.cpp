#include "banking/BankingRun.h"

// The FinTS worker, apart from the clients' workers: it reaches the FinTS
// access operations of the bank account, which the user interface brings.
#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/CsvLayout.h"
#include "banking/NeuMarken.h"
#include "banking/UmsatzAbgleich.h"
#include "fints/CamtFrueher.h"
#include "fints/FinApi.h"
#include "fints/FinKontoDaten.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinUmsatz.h"
#include "fints/Mt940Frueher.h"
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

// The turnovers an earlier version stored that none fetched is may be one
// that version read otherwise: a camt entry as it took it (a batch by its
// last transaction, texts before XML was read as XML, a report of
// ISO-8859-15 read as Windows-1252), or MT940 details read from the same
// bytes as it read them.
void LiesFrueher(const FinUmsatzArray& umsaetze, const std::vector<const FinUmsatz*>& geholt,
                 const CString& waehrung, CFinAbgleich& abgleich, const std::atomic<bool>& abbruch)
{
    const std::vector<size_t> offen = abgleich.GetOffene();
    if (offen.empty())
        return;
    const auto add = [&](size_t i, FinUmsatz u, int lesart, int32_t bis = CBankingItem::kLesartCamtLatin1) {
        CBankingItem t;
        FinUmsatzToBankingItem(u, t);
        if (t.m_waehrung.IsEmpty())
            t.m_waehrung = waehrung;
        abgleich.AddGelesen(i, std::move(u), std::move(t), lesart, bis);
    };
    // The readings of each, the next one behind the last.
    std::unordered_map<size_t, int> lesarten;
    for (const size_t i : offen) {
        int& lesart = lesarten[i];
        for (const FinUmsatz* f = geholt[i]->frueher.get(); f; f = f->frueher.get())
            add(i, *f, lesart++, f->vorige ? CBankingItem::kLesart : CBankingItem::kLesartCamtLatin1);
    }
    // camt: the entries of a kept document read again, each over its own
    // bytes, as the versions that read it otherwise read it.
    std::map<int32_t, std::vector<size_t>> nachDokument;
    for (const size_t i : offen)
        if (const int32_t d = geholt[i]->camtDokument; d >= 0 && size_t(d) < umsaetze.camt.size())
            nachDokument[d].push_back(i);
    for (const auto& [dokument, imDokument] : nachDokument) {
        const std::vector<size_t>& eintraege = imDokument;   // a lambda cannot take a binding
        std::vector<const FinUmsatz*> gesucht;
        for (const size_t i : eintraege)
            gesucht.push_back(geholt[i]);
        const auto gelesen = [&](size_t k, FinUmsatz u, CamtFrueher::Art art) {
            const size_t i = eintraege[k];
            add(i, std::move(u), lesarten[i]++,
                art == CamtFrueher::Art::Vorige ? CBankingItem::kLesart : CBankingItem::kLesartCamtLatin1);
        };
        // The reading before the XML reader only for lines stored before the
        // reading marks: no other line takes it.
        CamtFrueher::Lies(umsaetze.camt[size_t(dokument)].view(), gesucht, gelesen, &abbruch,
                          abgleich.HasFruehere(CBankingItem::kLesartCamtLatin1));
    }
    if (!umsaetze.mt940.empty()) {
        // The turnovers by where their ":61:" begins, and the record after
        // each (the records are in the statement's order).
        std::vector<std::pair<size_t, size_t>> nachStelle;
        for (const size_t i : offen)
            nachStelle.emplace_back(geholt[i]->mt940At, i);
        std::sort(nachStelle.begin(), nachStelle.end());
        std::vector<Mt940Stelle> gesucht;
        for (const auto& [at, i] : nachStelle) {
            const size_t nach = size_t(geholt[i] - umsaetze.records.data()) + 1;
            gesucht.push_back({at, nach < umsaetze.records.size() ? umsaetze.records[nach].mt940At : std::string::npos});
        }
        const std::vector<Mt940Lesart> lesarten = GetMt940Lesarten(!umsaetze.mt940Seiten.empty());
        for (size_t lesart = 0; lesart < lesarten.size(); ++lesart) {
            const auto gelesen = [&](size_t k, const Mt940Satz& satz) {
                const size_t i = nachStelle[k].second;
                FinUmsatz u = *geholt[i];
                Mt940Satz details = satz;
                TakeMt940Details(details, u);
                add(i, std::move(u), int(lesart));
            };
            LiesMt940Frueher(umsaetze.mt940, umsaetze.mt940Seiten, lesarten[lesart], gesucht, gelesen);
        }
    }
    abgleich.AbgleichenGelesen();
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
    // The bank sends the days from this one on whole again.
    const CDatum ab = daten.GetUmsatzAb();
    FinUmsatzArray umsaetze;
    if (!api.FetchUmsaetze(daten, umsaetze)) {
        failed();
        return;
    }
    // Whether the run is cancelled, looked at \p halt.
    const auto abgebrochen = [&run](CBankingRun::Halt halt) {
        if (run.VorHalt)
            run.VorHalt(halt);
        return run.Abbruch.load();
    };
    // Cancelled after the last exchange: nothing of it is stored, the
    // fetch point stays.
    if (abgebrochen(CBankingRun::Halt::Abruf))
        return;
    daten.SaveToList(konto.m_finTsDaten);

    CZeitraum zeitraum;
    zeitraum.InitLast30Days();
    GetUmsatzZeitraum(umsaetze, zeitraum);
    // The fetched turnovers as they are stored.
    std::vector<const FinUmsatz*> geholt;
    std::vector<CBankingItem> neue;
    geholt.reserve(size_t(umsaetze.count));
    neue.reserve(size_t(umsaetze.count));
    for (int i = 0; i < umsaetze.count; ++i) {
        // Cancelled from here on: nothing of the fetch is stored.
        if (i % 4096 == 4095 && abgebrochen(CBankingRun::Halt::Umsaetze))
            return;
        const FinUmsatz& u = umsaetze[i];
        if (u.kind != 2 || u.date.IsEmpty())
            continue;
        geholt.push_back(&u);
        CBankingItem& n = neue.emplace_back();   // made empty
        FinUmsatzToBankingItem(u, n);
        if (n.m_waehrung.IsEmpty())
            n.m_waehrung = daten.m_waehrung;
    }
    CNeuMarken marken(konto.GetId(), CBankingItem::QUELLE_FINTS, &RedateTo2021);
    CFinAbgleich abgleich(geholt, neue);
    abgleich.SetUmsatzAb(ab);
    abgleich.SetStopFlag(&run.Abbruch);
    // Turnovers every version before this one read otherwise (a report of
    // ISO-8859-15 read as Windows-1252, a purpose without its structured
    // remittance): what they stored is compared as they read it too.
    const bool vorige = std::any_of(geholt.begin(), geholt.end(), [](const FinUmsatz* u) {
        for (const FinUmsatz* f = u->frueher.get(); f; f = f->frueher.get())
            if (f->vorige)
                return true;
        return false;
    });
    if (vorige || CamtFrueher::HasLatin1Lesart(umsaetze.camt))
        abgleich.SetFruehereBis(CBankingItem::kLesart);
    CBankingItem t;
    for (size_t gelesen = 1; t.ReadNext(); ++gelesen) {
        if (gelesen % 4096 == 0 && abgebrochen(CBankingRun::Halt::Gespeicherte))
            return;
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
        if (umsaetze.count > 0 && zeitraum.Contains(t.m_datum))
            abgleich.Gespeichert(t);
    }
    if (abgleich.HasFruehere())
        LiesFrueher(umsaetze, geholt, daten.m_waehrung, abgleich, run.Abbruch);
    umsaetze.camt = std::vector<CString>();
    // Cancelled while they were read: nothing of the fetch is stored.
    if (abgebrochen(CBankingRun::Halt::Frueher))
        return;
    // What is still without its turnover came again in another shape.
    abgleich.AbgleichenAehnlich();
    if (abgebrochen(CBankingRun::Halt::Aehnlich))
        return;
    umsaetze.mt940 = std::string();
    const std::vector<bool>& bekannt = abgleich.GetBekannt();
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
