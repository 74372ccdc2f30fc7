// TAN procedures and media, and the TAN step with its decoupled status poll.
#include "fints/FinApi.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "fints/FinHttp.h"
#include "fints/FinLog.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"
#include "foundation/MyArrays.h"
#include "foundation/WorkerThread.h"

// Rebuilds the list from the comma-separated codes in "3920". Each code is looked up under
// "hitans<code>_...", the values StoreHitansProcedure wrote from the bank's HITANS segments, so
// those must be in the table first. A code without a stored name is dropped.
void CFinApi::BuildTanVerfahren(FinTanArray& list, FinVariableTable& t)
{
    DeleteAllFinTanItems(list);
    CStringArray codes;
    SplitToArray(codes, t.GetText("3920"), ",");
    for (const CString& part : codes) {
        const int32_t c = FinDecimal(part);
        FinTanItem item;
        item.Nummer = c;
        item.Id = t.GetTextF("hitans%d_id", c);
        item.Name = t.GetTextF("hitans%d_name", c);
        // Both conditions must hold: a value of 2 with a single medium still gives 0, as there is
        // nothing to choose.
        item.MediumNoetig = t.GetIntF("hitans%d_mediumerforderlich", c) == 2
                                    && t.GetIntF("hitans%d_medienanzahl", c) > 1
                                ? 1
                                : 0;
        item.Version = t.GetIntF("hitans%d_version", c);
        if (item.Version < 1)
            item.Version = 6;
        item.ZkaName = t.GetTextF("hitans%d_zka", c);
        if (!item.Name.IsEmpty())
            list.Add(item);
    }
    // A stored choice stays choosable when the bank's list leaves it out.
    const int32_t i = t.GetInt("itan");
    // The range leaves out 999, and Contains prevents a second entry for a code the bank did list.
    // With "3920" = "910,911" and a stored 912 that has an id, 912 is appended as a third item.
    if (i >= 900 && i <= 998 && !list.Contains(i) && !t.GetText("itanid").IsEmpty()) {
        FinTanItem item;
        item.Nummer = i;
        item.Name = t.GetText("itanname");
        item.Id = t.GetText("itanid");
        item.ZkaName = t.GetText("itanverfahren");
        item.MediumNoetig = t.GetText("tanmedium").IsEmpty() ? 0 : 1;
        item.Version = t.GetInt("itanversion");
        if (item.Version < 1)
            item.Version = 6;
        list.Add(item);
    }
}

// Runs a complete dialog of its own: login with at most one repeat, media query, end of dialog.
// The list is filled before the bank's messages are evaluated, so it can hold entries even when
// the result is false.
bool CFinApi::GetTanMedien(FinKontoDaten& s, FinTanMediumList& media)
{
    media.RemoveAll();
    if (!s.IsValid())
        return false;
    KontoName = s.GetAnzeigeName();
    s.m_geaendert = 0;
    auto t = std::make_unique<FinVariableTable>();
    FinHttp http;
    // Run before each login, because the repeat below first changes settings in s that the table
    // has to be built from again.
    auto prepare = [&] {
        InitVariablen(s, *t);
        t->SetInt("hibpa", 0);
        t->SetText("hktaninit", "HKTAB");
    };
    prepare();
    if (!Login(http, *t) && t->GetInt("hirmg") > 10000) {
        s.m_meldungen.Add(t->GetText("hirmg"));
        return false;
    }
    // A refused login goes on with the query all the same.
    bool again = false;
    // The two reply codes lead to opposite settings for the second login: 9180 together with
    // "hktan6" switches m_psd2 off, 9075 switches it on and raises the HBCI version to at least
    // 300. If both are present, the first branch wins.
    if (t->GetInt("9180") == 1 && t->GetInt("hktan6") == 1) {
        s.m_psd2 = 0;
        again = true;
    } else if (t->GetInt("9075") == 1) {
        s.m_psd2 = 1;
        if (s.m_hbciVersion < 300)
            s.m_hbciVersion = 300;
        again = true;
    }
    if (again) {
        prepare();
        Login(http, *t);
    }
    t->SetText("hktaninit", "HKIDN");
    FinTanArray procedures;
    BuildTanVerfahren(procedures, *t);
    t->SetText("mediumklasse", GetMediumKlasse(procedures.Find(t->GetInt("itan"))));

    FinStream message, reply;
    if (!m_builder.BuildTanMedienRequest(message, *t)) {
        t->SetText("hirmg", kFinErrTab);
        return false;
    }
    if (!SendJob(http, message, reply)) {
        t->SetText("hirmg", FinSendErrorText(http));
        http.CloseConnection();
        http.Close();
        return false;
    }
    // Raised only after a successful send, since the next message of the dialog must carry the
    // following number.
    t->Find("nachrichtnr").AddInt(1);
    const bool found = m_parser.ParseTanMedien(reply, *t);
    CStringArray entries;
    // "tabs" holds name=class pairs, for example "Phone=M;Card=G" for two media. An entry without
    // "=" gives fewer than two parts and is skipped.
    SplitToArray(entries, t->GetText("tabs"), ";");
    for (const CString& entry : entries) {
        CStringArray parts;
        if (SplitToArray(parts, entry, "=") < 2)
            continue;
        auto* medium = new FinTanMediumItem;
        medium->Name = parts[0];
        medium->Klasse = parts[1];
        AddFinTanMediumItem(media, medium);
    }
    if (!EvaluateMeldungen(s, *t)) {
        http.CloseConnection();
        http.Close();
        return false;
    }
    EndDialog(http, *t);
    return found;
}

// Settles which procedure the account uses and copies its number, version, ZKA name and id into s.
// False means that no procedure was usable or that the user cancelled. TanRequest is cleared and
// refilled on the way, so earlier contents are lost.
bool CFinApi::ChooseTanVerfahren(FinKontoDaten& s, FinVariableTable& t)
{
    CStringArray parts;
    SplitToArray(parts, t.GetText("3920"), ",");
    // With 999 as the only offer there is nothing to ask; the stored version, id and medium stay
    // as they were.
    if (parts.GetSize() == 1 && parts[0] == "999") {
        s.m_tanVerfahren = 999;
        return true;
    }
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (int i = parts.GetSize() - 1; i >= 0; --i)
        if (parts[i].CompareNoCase("999") == 0)
            parts.RemoveAt(i);
    TanRequest.Clear();
    BuildTanVerfahren(TanRequest.VerfahrenListe, t);
    // Needed although parts was cleaned above, because BuildTanVerfahren reads the unfiltered
    // "3920" again.
    TanRequest.VerfahrenListe.Remove(999);
    FinTanArray& list = TanRequest.VerfahrenListe;
    if (list.IsEmpty())
        return false;
    // m_verfahrenWaehlen set to 1 brings up the dialog even when just one procedure is listed.
    if (list.GetSize() > 1 || s.m_verfahrenWaehlen == 1) {
        KontoDaten.CopyFrom(s);
        if (!SelectiTan())
            return false;
        s.m_tanVerfahren = TanRequest.Verfahren;
        const FinTanItem& chosen = list.Find(s.m_tanVerfahren);
        s.m_tanVerfahrenVersion = chosen.Version;
        // Without a dialog the procedure is taken over only if the bank named a single code
        // besides 999: "910,999" leaves one part, and the list's first item is used.
        s.m_tanVerfahrenZka = chosen.ZkaName;
    } else if (parts.GetSize() == 1) {
        const FinTanItem& only = list.GetAt(0);
        s.m_tanVerfahren = only.Nummer;
        s.m_tanVerfahrenVersion = only.Version;
        s.m_tanVerfahrenZka = only.ZkaName;
    }
    const FinTanItem& current = list.Find(s.m_tanVerfahren);
    CString line;
    line.Format("\n\niTAN-Verfahren: %s (%d)\niTan-Version: %d\n\n", current.Name.GetString(), s.m_tanVerfahren,
                s.m_tanVerfahrenVersion);
    LogFinText(line);
    // A medium belongs to the procedure it was chosen for, so the old one must not survive the
    // choice; ChooseTanMedium can set a new one.
    s.m_tanMedium.Empty();
    s.m_tanVerfahrenId = list.Find(s.m_tanVerfahren).Id;
    return true;
}

bool CFinApi::ChooseTanMedium(FinKontoDaten& s, FinVariableTable& /*t*/)
{
    if (!GetTanMedien(s, TanRequest.MedienListe))
        return false;
    FinTanMediumList& media = TanRequest.MedienListe;
    CString choice;
    if (media.IsEmpty())
        return false;
    if (media.GetSize() == 1) {
        choice = media.GetAt(0).Name;
    } else {
        KontoDaten.CopyFrom(s);
        if (!SelectiMedium())
            return false;
        choice = TanRequest.TanMedium;
    }
    s.m_tanMedium = choice;
    LogFinText("\n\nTAN-Medium: " + choice + "\n\n");
    return true;
}

// What the status worker shares with the job thread while it waits for the
// user: the job thread does not touch these while the worker runs.
struct CFinApi::StatusPoll {
    CFinApi* api;
    FinHttp* http;
    FinStream* reply;
    FinVariableTable* table;
    int intervalMs;
};

// Polls the bank until the order is no longer pending, an exchange fails or a stop is requested.
// Status carries the outcome to the other thread: 1 still pending, 2 no longer pending, 0 failed.
int32_t CFinApi::TanStatusWorker(void* data, const std::atomic<bool>* stop)
{
    using Clock = std::chrono::steady_clock;
    // Only the struct is copied. The objects behind its pointers belong to the job thread, which
    // must keep them alive until this function has returned.
    const StatusPoll p = *static_cast<StatusPoll*>(data);
    FinTanRequest& request = p.api->TanRequest;
    FinVariableTable& t = *p.table;
    FinReplyParser parser;
    // A separate parser lets reply logging be switched off here without changing the job's
    // m_parser.
    parser.parsers = p.api->m_parser.parsers;
    parser.logReplies = false;
    auto next = Clock::now();  // the first request goes out at once
    // A stop can come from two sides, through TanRequest or through the CWorkerThread that runs
    // this function.
    auto stopped = [&] { return request.StatusStop.load() != 0 || stop->load(); };
    while (!stopped() && request.Status.load() == 1) {
        const auto now = Clock::now();
        if (now < next) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
            // Sleeping in slices of at most 250 ms keeps a stop request from waiting out the whole
            // interval; 2000 ms are slept in about eight slices.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(250)));
            continue;
        }
        // Reset before each request, otherwise the 1 of an earlier reply could pass for a fresh
        // "still pending".
        t.SetInt("3956", 0);
        FinStream message;
        if (!p.api->m_builder.createTanStatus(message, t)) {
            t.SetText("tan", "");
            LogFinText("\ncreateTanStatus failed");
            p.http->CloseConnection();
            p.http->Close();
            request.Status = 0;
        } else if (p.reply->Truncate(), !p.http->Send(message, *p.reply)) {
            LogFinText("\nTanStatus SendMessage failed");
            p.http->CloseConnection();
            p.http->Close();
            request.Status = 0;
        } else {
            t.Find("nachrichtnr").AddInt(1);
            parser.ParseTanStatus(*p.reply, t);
            CString line;
            line.Format("\n3956: %d", t.GetInt("3956"));
            LogFinText(line);
            // 2 says only that the reply no longer reported 3956 as 1, not that the order was
            // approved.
            request.Status = t.GetInt("3956") == 1 ? 1 : 2;
        }
        // The pause counts from the end of the exchange, so slow replies do not lead to requests
        // back to back.
        next = Clock::now() + std::chrono::milliseconds(p.intervalMs);
    }
    // Must stay the last step, after the final use of the shared objects, because the TAN dialog
    // waits for this flag when it closes.
    request.StatusLaeuft = 0;
    return 0;
}

// Gets the user's approval for a pending order. With "tandecoupled" set, the status worker polls
// while the dialog is open; otherwise the entered TAN is sent in a message of its own. On true the
// dialog with the bank is still open and reply holds the last answer. Cancelling ends the dialog
// and returns false.
bool CFinApi::RunTanProzess(FinHttp& http, FinStream& reply, FinVariableTable& t)
{
    const int32_t c = t.GetInt("itan");
    TanRequest.Clear();
    TanRequest.Challenge.Set(t.GetText("challenge"), t.GetText("challenge_uc"));
    TanRequest.Challenge.HhdVersion = FinHhdVersion(t.GetTextF("hitans%d_id", c), t.GetTextF("hitans%d_zka", c),
                                                    t.GetTextF("hitans%d_zkaver", c));
    TanRequest.TanMedium = t.GetText("tanmedium");
    TanRequest.TanLaenge = t.GetIntF("hitans%d_len", c);
    TanRequest.TanLabel = t.GetTextF("hitans%d_backname", c);
    TanRequest.Verfahren = c;
    TanRequest.VerfahrenVersion = t.GetInt("itanversion");
    BuildTanVerfahren(TanRequest.VerfahrenListe, t);
    TanRequest.StatusStop = 0;
    TanRequest.Status = 1;
    // Set only while a status poller really runs: the TAN dialog waits for
    // a running poller when it closes, and must not wait for none.
    TanRequest.StatusLaeuft = 0;

    bool entered = false;
    if (t.GetInt("tandecoupled") != 0) {
        // Set before the start, because the worker clears it when it ends; setting it afterwards
        // could overwrite that 0 and leave the dialog waiting for good.
        TanRequest.StatusLaeuft = 1;
        StatusPoll poll{this, &http, &reply, &t, m_pollIntervalMs};
        CWorkerThread worker;
        if (!worker.Start(&CFinApi::TanStatusWorker, &poll)) {
            TanRequest.StatusLaeuft = 0;
            LogFinText("running TanStatusWorker failed");
            http.CloseConnection();
            http.Close();
            return false;
        }
        entered = GetTan();
        // The worker shares transport, reply and table: it must have ended.
        TanRequest.StatusStop = 1;
        // Repeated until the worker has really ended, since one wait may run out during an
        // exchange. poll lies on this stack frame, and EndDialog below uses the same connection
        // and table.
        while (worker.IsRunning())
            worker.StopAndWait(5000, 20);
        if (entered)
            return true;
        EndDialog(http, t);
    } else {
        entered = GetTan();
        if (entered) {
            // The TAN stays in the table just long enough to build the message and is removed
            // before sending, whether or not building succeeded.
            t.SetText("tan", TanRequest.Tan);
            FinStream message;
            const bool built = m_builder.BuildTanProcess2(message, t);
            t.SetText("tan", "");
            TanRequest.Tan.Empty();  // the TAN is spent; keep no copy
            if (!built || !SendJob(http, message, reply)) {
                http.CloseConnection();
                http.Close();
                return false;
            }
            t.Find("nachrichtnr").AddInt(1);
            return true;
        }
        EndDialog(http, t);
    }
    // A cancelled dialog may have switched procedure or medium.
    if (t.GetInt("itan") != TanRequest.Verfahren || t.GetText("tanmedium").CompareNoCase(TanRequest.TanMedium) != 0) {
        // "itan" keeps the old procedure; the new one goes into "newitan", and "changeitan" tells
        // the caller that the choice differs.
        t.SetInt("newitan", TanRequest.Verfahren);
        t.SetText("tanmedium", TanRequest.TanMedium);
        t.SetInt("changeitan", 1);
    }
    return false;
}
