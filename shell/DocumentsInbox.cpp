/*
 * Takes mail documents from their arrival in the inbox to a booking. LoadAndAssignDocuments
 * fetches missing files and passes on to the analysis; MatchDocuments then derives a candidate
 * booking from amount and date, which AutoAssignDocuments attaches, while CreateBooking and
 * ChooseBooking serve the user's own decision. The state lives in the records of the main store,
 * so the steps share ids rather than objects. Functions that change stored documents first collect
 * ids in a walk, then load each record again by id and save it. A finished document stays stored
 * as removed, and DeleteVanishedDocuments drops it once its mail has left the server.
 */
#include "shell/DocumentsInbox.h"

#include <algorithm>
#include <cstdlib>

#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/BuchungDocArray.h"
#include "cashbook/JournalFilter.h"
#include "dialogs/ProgressDlg.h"
#include "documents/ImapKonto.h"
#include "documents/ImapMail.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "shell/SelectKontoDlg.h"
#include "store/DataFile.h"
#include "store/VarBase.h"

namespace {

constexpr UINT kIdsLaden = 540;
constexpr UINT kIdsAnalysieren = 542;
constexpr UINT kShowJournalChoose = 33134;

bool SameFolder(const ImapMail& mail, const CImapKonto& konto)
{
    return mail.m_folder.CompareNoCase(konto.m_folder) == 0;
}

bool OfAccount(const ImapMail& mail, const CImapKonto& konto)
{
    return SameFolder(mail, konto) && mail.m_konto.CompareNoCase(konto.m_name) == 0;
}

void Sorted(std::vector<DWORD>& ids) { std::sort(ids.begin(), ids.end()); }

bool Among(const std::vector<DWORD>& sorted, DWORD id) { return std::binary_search(sorted.begin(), sorted.end(), id); }

}  // namespace

// The month after December is January of the next year: 15 December 2023 gives 15 January 2024.
// The day is passed on unchecked, so 31 January gives day 31 of February, and whoever compares the
// result must cope with such a day.
CDatum OneMonthLater(const CDatum& datum)
{
    int month = datum.GetMonth() + 1, year = datum.GetYear();
    if (month > 12) {
        month = 1;
        ++year;
    }
    return CDatum(datum.GetDay(), month, year);
}

// Works in three steps: find the earliest date that matters, gather the bookings that could match,
// then look up each document among them. The same mail object is walked twice, which relies on
// ReadNext starting over after it has returned false.
void MatchDocuments()
{
    CDatum earliest;
    ImapMail mail;
    while (mail.ReadNext())
        if (mail.IsNew() && mail.m_buchungId == 0 && mail.m_betrag != 0 && mail.m_datum.IsSet() &&
            (!earliest.IsSet() || mail.m_datum.IsBefore(earliest)))
            earliest = mail.m_datum;
    BuchungDocArray candidates;
    CBuchung b;
    while (b.ReadNext()) {
        // Bookings before the earliest open document cannot fall into any such document's month,
        // so they are left out. If no date was found, only the missing document counts.
        if (!b.GetDokument().IsEmpty() || (earliest.IsSet() && b.GetDatum().IsBefore(earliest)))
            continue;
        candidates.Add(b.GetId(), b.GetDatum(), b.m_betrag);
    }
    std::vector<DWORD> changed;
    std::vector<DWORD> newCandidate;
    while (mail.ReadNext()) {
        if (!mail.IsNew() || mail.m_betrag == 0)
            continue;
        // The sign is dropped because document and booking carry opposite ones, see CreateBooking.
        const int32_t betrag = std::abs(mail.m_betrag);
        const CDatum limit = OneMonthLater(mail.m_datum);
        std::vector<DWORD> found;
        // Stopping at the first other amount or late date only works because equal amounts lie
        // together in date order. The limit itself is excluded: for a mail of 10 March, a booking
        // of 9 April still counts and one of 10 April does not.
        for (int i = candidates.FindByBuchung(betrag, mail.m_datum);
             i >= 0 && i < candidates.GetSize() && candidates.GetAt(i).m_betrag == betrag &&
             candidates.GetAt(i).m_datum.IsBefore(limit);
             ++i)
            found.push_back(candidates.GetAt(i).m_id);
        // Two or more hits are as good as none: the candidate becomes 0, which also clears one
        // from an earlier run that is no longer unique.
        const DWORD candidate = found.size() == 1 ? found[0] : 0;
        if (candidate != static_cast<DWORD>(mail.m_candidateId)) {
            changed.push_back(mail.GetId());
            newCandidate.push_back(candidate);
        }
    }
    // Saved after the walk: a record that grows moves, and the walk would
    // meet it again.
    for (size_t i = 0; i < changed.size(); ++i) {
        ImapMail doc;
        if (!GetMainStore().LoadRecord(doc, changed[i]))
            continue;
        doc.m_candidateId = static_cast<int32_t>(newCandidate[i]);
        GetMainStore().SaveRecord(doc);
    }
}

// Relies on the candidates MatchDocuments has saved. Two documents may name the same booking; the
// first one processed gets it, and the second finds it occupied and loses its candidate.
int AutoAssignDocuments()
{
    std::vector<DWORD> ids;
    ImapMail mail;
    while (mail.ReadNext())
        if (mail.IsNew() && mail.m_buchungId == 0 && static_cast<uint32_t>(mail.m_candidateId) > 0)
            ids.push_back(mail.GetId());
    int n = 0;
    for (DWORD id : ids) {
        ImapMail doc;
        if (!GetMainStore().LoadRecord(doc, id))
            continue;
        CBuchung b;
        // The order matters: the booking must have taken the document and been saved before the
        // file is deleted below. If any step fails, the file stays and only the candidate is
        // reset.
        const bool assigned = GetMainStore().LoadRecord(b, static_cast<DWORD>(doc.m_candidateId)) &&
                              b.GetDokument().IsEmpty() && b.AttachDokument(doc.GetFilePath(), nullptr) &&
                              GetMainStore().SaveRecord(b);
        if (assigned) {
            doc.m_buchungId = doc.m_candidateId;
            doc.m_removed = 1;
            DeleteFileQuiet(doc.GetFilePath());
            SetDataFileChanged(true);
            ++n;
        } else {
            doc.m_candidateId = 0;
        }
        GetMainStore().SaveRecord(doc);
    }
    return n;
}

std::vector<DWORD> ApplyBlockedSenders()
{
    BlockedMailArray blocked;
    blocked.Load();
    std::vector<DWORD> ids;
    ImapMail mail;
    while (mail.ReadNext())
        if (mail.IsNew() && blocked.IsBlocked(mail.m_sender))
            ids.push_back(mail.GetId());
    for (DWORD id : ids) {
        ImapMail doc;
        if (!GetMainStore().LoadRecord(doc, id))
            continue;
        doc.m_removed = 1;
        GetMainStore().SaveRecord(doc);
    }
    return ids;
}

// The ids are taken by value because they are sorted here for the binary search in Among.
void BlockSendersOf(std::vector<DWORD> ids)
{
    Sorted(ids);
    BlockedMailArray blocked;
    blocked.Load();
    std::vector<CString> senders;
    ImapMail mail;
    while (mail.ReadNext())
        if (Among(ids, mail.GetId()))
            senders.push_back(NormaliseMailAddress(mail.m_sender));
    for (const CString& sender : senders) {
        // Each stored sender also goes into the sorted array, so a second document from the same
        // address adds no second filter. A sender without a usable address is skipped.
        if (sender.IsEmpty() || ContainsSortedText(blocked, sender))
            continue;
        ImapFilter filter;
        filter.m_address = sender;
        if (GetMainStore().InsertRecord(filter, true))
            InsertSortedText(blocked, sender);
    }
}

// Removed and booked documents count as well, since their mails may still be on the server. The
// result is sorted.
std::vector<uint32_t> KnownUids(const CImapKonto& konto)
{
    // A uid names a mail only in its own folder: the documents of other
    // accounts and folders do not hide a mail of this one.
    std::vector<uint32_t> uids;
    ImapMail mail;
    while (mail.ReadNext())
        if (OfAccount(mail, konto))
            uids.push_back(static_cast<uint32_t>(mail.m_uid));
    std::sort(uids.begin(), uids.end());
    return uids;
}

void DropRenumberedDocuments(const CImapKonto& konto)
{
    std::vector<DWORD> stale;
    ImapMail mail;
    while (mail.ReadNext())
        if (OfAccount(mail, konto))
            stale.push_back(mail.GetId());
    for (DWORD id : stale) {
        ImapMail doc;
        if (!GetMainStore().LoadRecord(doc, id))
            continue;
        // Status 0 followed by saving is how a record is deleted here.
        doc.SetStatus(0);
        GetMainStore().SaveRecord(doc);
    }
}

// With server uids 4 and 9, a removed document with uid 7 is deleted, while a new one with uid 7
// stays. An incomplete list would make existing mails look gone, hence the early return. The
// binary search needs the server's uids in ascending order.
void DeleteVanishedDocuments(const CImapKonto& konto)
{
    if (!konto.IsServerUidListComplete())
        return;
    const std::vector<uint32_t>& server = konto.GetServerUids();
    std::vector<DWORD> gone;
    ImapMail mail;
    while (mail.ReadNext())
        if (!mail.IsNew() && OfAccount(mail, konto) &&
            !std::binary_search(server.begin(), server.end(), static_cast<uint32_t>(mail.m_uid)))
            gone.push_back(mail.GetId());
    for (DWORD id : gone) {
        ImapMail doc;
        if (!GetMainStore().LoadRecord(doc, id))
            continue;
        doc.SetStatus(0);
        GetMainStore().SaveRecord(doc);
    }
}

// Attaches nothing to bookings itself. Only files not yet on disk are fetched, so a stopped
// refresh can be resumed by the next one.
int LoadAndAssignDocuments(void* userData, const std::atomic<bool>* stop, ProgressDlg* dlg)
{
    auto& konto = *static_cast<CImapKonto*>(userData);
    dlg->SetHead(LoadStringId(kIdsLaden));
    if (!konto.IsLoggedIn() || !konto.SelectMailbox(konto.m_folder))
        return 0;
    std::vector<DWORD> ids;
    ImapMail mail;
    while (mail.ReadNext())
        if (mail.IsNew() && OfAccount(mail, konto) && !FileExists(mail.GetFilePath()))
            ids.push_back(mail.GetId());
    Sorted(ids);
    if (!ids.empty()) {
        dlg->SetRange(static_cast<int>(ids.size()));
        int handled = 0;
        for (DWORD id : ids) {
            ImapMail doc;
            if (!GetMainStore().LoadRecord(doc, id))
                continue;
            dlg->SetText(doc.m_attachment);
            dlg->SetPos(handled++);
            konto.DownloadAttachments(doc.m_uid, doc.m_attachment);
            // Checked after the download, so the attachment in progress is finished first.
            if (*stop)
                break;
        }
        dlg->SetText("");
    }
    return AnalyseMailDocuments(konto, stop, dlg);
}

// Compares the folder alone, unlike the download, so documents of another account with an equally
// named folder are analysed too. Returns 1 even when stopped or when there is nothing to do.
int AnalyseMailDocuments(CImapKonto& konto, const std::atomic<bool>* stop, ProgressDlg* dlg)
{
    dlg->SetHead(LoadStringId(kIdsAnalysieren));
    std::vector<DWORD> ids;
    ImapMail mail;
    while (mail.ReadNext())
        if (mail.IsNew() && mail.m_buchungId == 0 && SameFolder(mail, konto))
            ids.push_back(mail.GetId());
    Sorted(ids);
    if (ids.empty())
        return 1;
    dlg->SetRange(static_cast<int>(ids.size()));
    dlg->SetPos(0);
    int handled = 0;
    for (DWORD id : ids) {
        ImapMail doc;
        if (!GetMainStore().LoadRecord(doc, id))
            continue;
        dlg->SetText(doc.m_attachment);
        dlg->SetPos(handled++);
        if (doc.Analyse())
            GetMainStore().SaveRecord(doc);
        if (*stop)
            break;
    }
    return 1;
}

// Changes this document in memory only: after true, the caller still has to save it to keep the
// booking id and the removed mark. False means that the user cancelled or the booking could not be
// stored; the file is then untouched.
bool ImapMail::CreateBooking(CWnd* parent)
{
    if (m_finanzKonto == 0) {
        CSelectKontoDlg choose(parent);
        choose.m_mitKasse = 1;
        choose.m_mitFinanzkonten = 1;
        if (choose.DoModal() != IDOK || choose.m_result == 0)
            return false;
        m_finanzKonto = choose.m_result;
    }
    if (m_betrag == 0)
        Analyse();
    CBuchung b;
    b.m_finanzkonto = m_finanzKonto;
    b.SetPendingDokument(GetFilePath());
    if (m_belegDatum.IsSet())
        b.m_datum = CDatum(m_belegDatum.GetDay(), m_belegDatum.GetMonth(), m_belegDatum.GetYear());
    else
        b.m_datum.Clear();
    // The booking takes the opposite sign: a document amount of 500 is booked as -500.
    b.m_betrag = -m_betrag;
    b.m_ustSatz = m_mwst;
    b.SetText(m_subject + "\r\n" + m_sender);
    if (!b.EditDialog(parent, m_finanzKonto))
        return false;
    b.m_erfassungsdatum = GetToday();
    if (!GetMainStore().InsertRecord(b, true))
        return false;
    SetDataFileChanged(true);
    // Needs the id that the booking received on insertion, so it cannot run earlier.
    if (b.m_nachfolgendeErhoehen)
        RenumberFollowingBelege(b.GetId());
    m_buchungId = static_cast<int32_t>(b.GetId());
    m_removed = 1;
    DeleteFileQuiet(GetFilePath());
    return true;
}

// Sets the journal filter to bookings without a document, with this amount and within the month
// MatchDocuments also searches. The choice itself comes later: the command is only posted, and
// true does not mean that a booking was found.
bool ImapMail::ChooseBooking()
{
    CJournalFilter& filter = GetJournalFilter();
    filter.Reset();
    filter.m_ohneDokument = 1;
    filter.m_zeitraum.SetFrom(CDatum(m_datum.GetDay(), m_datum.GetMonth(), m_datum.GetYear()));
    const CDatum later = OneMonthLater(m_datum);
    filter.m_zeitraum.SetTo(CDatum(later.GetDay(), later.GetMonth(), later.GetYear()));
    filter.m_betrag = std::abs(m_betrag);
    // The journal gets the stored state of this document through the global record, so unsaved
    // changes in this object are not part of it.
    if (GetMainStore().LoadRecord(g_AuswahlImapMail, GetId()))
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, kShowJournalChoose, 0);
    return true;
}
