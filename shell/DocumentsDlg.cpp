/*
 * Page that lists mail attachments, kept as ImapMail records in the main store, on two tabs: the
 * new mails of the configured account and folder, and the mails no longer new within the report
 * period. ShowTab rebuilds heading, columns and rows from s_tab. Commands find their record by the
 * id stored with the row, and those that settle a mail save it and take the row out. A refresh
 * fetches on a worker, which hands new mails to the user-interface thread with a sent message. The
 * static members outlive the page, so a reopened page starts on the same tab.
 */
#include "shell/DocumentsDlg.h"

#include <algorithm>

#include "cashbook/Buchung.h"
#include "controls/ColumnWnd.h"
#include "controls/MetroBarCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/ProgressDlg.h"
#include "dialogs/ZeitraumUi.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MimeEngine.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Zeitraum.h"
#include "shell/DocumentsDlgs.h"
#include "shell/DocumentsInbox.h"
#include "store/DataFile.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

int DocumentsDlg::s_tab = 0;
// 0 means that no row is remembered.
DWORD DocumentsDlg::s_selectedId = 0;

namespace {

constexpr UINT kAbout = 57664;
constexpr UINT kIdsLaden = 540;
/// Posted (sent) by the refresh's worker when the new mails are in: the
/// page stores them on the user-interface thread. lParam: the RefreshJob.
constexpr UINT WM_DOCUMENTS_FETCHED = WM_USER + 31;
constexpr UINT kIdsEinDokument = 532;
constexpr UINT kIdsDokumente = 533;
constexpr UINT kIdsEntfernteMails = 539;
constexpr UINT kIdsAutomatisch = 541;
constexpr UINT kIdsNichtVorhanden = 548;
constexpr UINT kIdsKontoEinrichten = 550;
constexpr UINT kIdsIgnorierenFrage = 547;
constexpr UINT kFirstColumnTitle = 4616;
constexpr int kGrau = 3;
constexpr UINT kCandidateImage = 59;
constexpr UINT kBookedImage = 27;

struct Column {
    int kind, width, format, sort;
};
// Indexed by kind, so the entries must stay in the order 0 to 6; a new kind also needs a case in
// CellText.
const Column kColumns[] = {{0, 14, LVCFMT_LEFT, kSortDate},  {1, 40, LVCFMT_LEFT, kSortText},
                           {2, 40, LVCFMT_LEFT, kSortText},  {3, 40, LVCFMT_LEFT, kSortText},
                           {4, 30, LVCFMT_LEFT, kSortText},  {5, 30, LVCFMT_LEFT, kSortText},
                           {6, 16, LVCFMT_RIGHT, kSortAmount}};

std::vector<int> KindsOf(int tab)
{
    // The tabs share date, attachment and sender. The first adds subject and amount, the second
    // folder and booking state, so the same column position can mean different kinds.
    return tab == 0 ? std::vector<int>{0, 1, 2, 3, 6} : std::vector<int>{0, 1, 2, 4, 5};
}

CString CellText(const ImapMail& mail, int kind)
{
    switch (kind) {
    case 0: return FormatDatum(mail.m_datum);
    case 1: return mail.m_attachment;
    case 2: return mail.m_sender;
    case 3: return mail.m_subject;
    case 4: return GetImapFolderTitle(mail.m_folder);
    case 5: return mail.m_buchungId != 0 ? CString("Gebucht") : CString();
    // An amount of 0 leaves the cell blank.
    case 6: return mail.m_betrag != 0 ? FormatBetragGrouped(mail.m_betrag) : CString();
    default: return CString();
    }
}

/// After a failed download: a server's answer too large for a mail is said;
/// true then (the other failures are the caller's to tell).
bool TellAnswerTooLarge(const CImapKonto& konto)
{
    if (!konto.WasReplyTooLarge())
        return false;
    ShowHtmlMessage(konto.GetLastError(), MB_ICONWARNING);
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(DocumentsDlg, CBasicDlg)
    ON_BN_CLICKED(IDC_DOCUMENTS_TABS, &DocumentsDlg::OnTab)
    ON_BN_CLICKED(IDC_DOCUMENTS_HEAD, &DocumentsDlg::OnHeadingLink)
    ON_BN_CLICKED(IDC_DOCUMENTS_SELECT, &DocumentsDlg::OnSelectRemembered)
    ON_COMMAND(ID_DOCUMENTS_SHOW, &DocumentsDlg::OnShow)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_SHOW, &DocumentsDlg::OnUpdateShow)
    ON_COMMAND(ID_DOCUMENTS_ACCOUNT, &DocumentsDlg::OnAccount)
    ON_COMMAND(ID_DOCUMENTS_REFRESH, &DocumentsDlg::OnRefresh)
    ON_MESSAGE(WM_DOCUMENTS_FETCHED, &DocumentsDlg::OnInboxFetched)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_REFRESH, &DocumentsDlg::OnUpdateRefresh)
    ON_COMMAND(ID_DOCUMENTS_REMOVE, &DocumentsDlg::OnRemove)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_REMOVE, &DocumentsDlg::OnUpdateNewTabSelected)
    ON_COMMAND(ID_DOCUMENTS_RESTORE, &DocumentsDlg::OnRestore)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_RESTORE, &DocumentsDlg::OnUpdateRestore)
    ON_COMMAND(ID_DOCUMENTS_NEW_BOOKING, &DocumentsDlg::OnNewBooking)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_NEW_BOOKING, &DocumentsDlg::OnUpdateNewTabOne)
    ON_COMMAND(ID_DOCUMENTS_CHOOSE_BOOKING, &DocumentsDlg::OnChooseBooking)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_CHOOSE_BOOKING, &DocumentsDlg::OnUpdateNewTabOne)
    ON_COMMAND(ID_DOCUMENTS_AUTO, &DocumentsDlg::OnAutoAssign)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_AUTO, &DocumentsDlg::OnUpdateAuto)
    ON_COMMAND(ID_DOCUMENTS_BLOCKED, &DocumentsDlg::OnBlockedSenders)
    ON_COMMAND(ID_DOCUMENTS_IGNORE, &DocumentsDlg::OnIgnoreSender)
    ON_UPDATE_COMMAND_UI(ID_DOCUMENTS_IGNORE, &DocumentsDlg::OnUpdateNewTabSelected)
    ON_NOTIFY(NM_DBLCLK, IDC_DOCUMENTS_LIST, &DocumentsDlg::OnDblClk)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

DocumentsDlg::DocumentsDlg() : CBasicDlg(IDD_DOCUMENTS)
{
    AddBarCommand(ID_DOCUMENTS_MAIL, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_DOCUMENTS_REFRESH, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_DOCUMENTS_AUTO, kBarTextOnly, 0);
    AddBarCommand(ID_DOCUMENTS_BLOCKED, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(ID_PAGE_SCREEN, kBarRightGroup, 1);
    AddBarCommand(ID_PAGE_PRINT_OUTPUT, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

DocumentsDlg::~DocumentsDlg() = default;

CNewListCtrl6* DocumentsDlg::GetList() const
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl6*>(GetDlgItem(IDC_DOCUMENTS_LIST)) : nullptr;
}

CHtmlTextCtrl* DocumentsDlg::GetHeading() const
{
    return GetSafeHwnd() ? dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_DOCUMENTS_HEAD)) : nullptr;
}

BOOL DocumentsDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    SetCommandMenu(ID_DOCUMENTS_MAIL, IDR_DOCUMENTS_MENU);
    m_konto.Load(GetOptionTable().GetImapKonto());
    if (CHtmlTextCtrl* head = GetHeading())
        head->m_fontSize = DpiUnscale(140, 120);
    if (CNewListCtrl6* list = GetList()) {
        list->ModifyStyle(WS_BORDER, 0);
        list->m_contextMenuId = IDR_DOCUMENTS_MENU;
        list->m_pCommandTarget = this;
        list->m_commandsThroughFrame = FALSE;
        if (auto* summen = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_DOCUMENTS_SUMMEN)))
            list->m_pColumnWnd = summen;
    }
    ShowTab(s_tab);
    if (s_selectedId != 0)
        PostMessage(WM_COMMAND, IDC_DOCUMENTS_SELECT, 0);
    return TRUE;
}

void DocumentsDlg::ApplyLayout()
{
    CRect client;
    GetClientRect(&client);
    // A page without any area, as before its first sizing, is left alone.
    if (client.Width() < 1 || client.Height() < 1)
        return;
    // Positions are given in dialog units: a quarter of the average character width across, an
    // eighth of the line height down. With a width of 8 the side margin is 7 * 8 / 4 = 14 pixels.
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    const CRect area(client.left + 7 * du / 4, client.top + 5 * lu / 8, client.right - 7 * du / 4,
                     client.bottom - 4 * lu / 8);
    const auto place = [this](int id, int x, int y, int w, int h) {
        if (CWnd* c = GetDlgItem(id))
            c->SetWindowPos(nullptr, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(IDC_DOCUMENTS_HEAD, area.left, area.top, area.Width(), 14 * lu / 8);
    const int tabTop = area.top + 17 * lu / 8;
    place(IDC_DOCUMENTS_TABS, area.left, tabTop, 260 * du / 4, 14 * lu / 8);
    place(IDC_DOCUMENTS_LINE, area.left, tabTop + 14 * lu / 8, area.Width(), 2);
    const int listTop = tabTop + 16 * lu / 8;
    const int summenHeight = 14 * lu / 8;
    // The list takes what is left between the tabs and the count line; on a very low page this
    // goes negative, and place turns it into 0.
    place(IDC_DOCUMENTS_LIST, area.left, listTop, area.Width(), area.bottom - summenHeight - listTop);
    place(IDC_DOCUMENTS_SUMMEN, area.left, area.bottom - summenHeight, area.Width(), summenHeight);
    if (CNewListCtrl6* list = GetList())
        list->FitColumns(-1, -1);
}

void DocumentsDlg::ShowTab(int tab)
{
    // Any value but 1 selects the first tab, so the rest of the code needs to tell only 0 and 1
    // apart.
    s_tab = tab == 1 ? 1 : 0;
    if (auto* tabs = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_DOCUMENTS_TABS)); tabs && tabs->m_selected != s_tab) {
        tabs->m_selected = s_tab;
        tabs->Invalidate();
    }
    if (CHtmlTextCtrl* head = GetHeading())
        head->m_showArrows = s_tab == 1;
    UpdateCaption();
    // The columns come before the rows, since AddMailRow fills its cells in the column order of
    // the current tab, and the count comes last because it reads the finished list.
    SetupColumns();
    FillList();
    UpdateCount();
}

void DocumentsDlg::UpdateCaption()
{
    CString text;
    // Three headings: the period as a link on the second tab, account and folder without a link,
    // or a link to set up an account. OnHeadingLink tells the same cases apart.
    if (s_tab == 1)
        text.Format("<h1>%s   <link>%s</link>", LoadStringId(kIdsEntfernteMails).GetString(),
                    GetReportZeitraum().GetCaption().GetString());
    else if (m_konto.HasServerData())
        text.Format("<h1>%s / %s", m_konto.m_name.GetString(), GetImapFolderTitle(m_konto.m_folder).GetString());
    else
        text.Format("<h1><link>%s</link></h1>", LoadStringId(kIdsKontoEinrichten).GetString());
    SetDlgItemText(IDC_DOCUMENTS_HEAD, text);
    if (CWnd* head = GetDlgItem(IDC_DOCUMENTS_HEAD))
        head->Invalidate();
}

void DocumentsDlg::SetupColumns()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    list->SetRedraw(FALSE);
    const std::vector<int> kinds = KindsOf(s_tab);
    list->SetColumnCount(static_cast<int>(kinds.size()));
    CUIntArray counts;
    for (size_t c = 0; c < kinds.size(); ++c) {
        // Looked up by kind, not by position: on the second tab column 3 is kind 4, with the title
        // 4616 + 4 = 4620.
        const Column& column = kColumns[kinds[c]];
        list->SetColumn(static_cast<int>(c), LoadStringId(kFirstColumnTitle + UINT(column.kind)), column.format,
                        column.sort);
        counts.Add(UINT(column.width));
    }
    list->SetColumnWidthsArray(s_tab == 0 ? 3 : 4, counts);
    // The list keeps its keys when the tab changes, so they are cleared first; otherwise Delete
    // would stay active on the second tab.
    list->m_keyCommands.RemoveAll();
    list->m_keyCommands.Set(VK_RETURN, ID_DOCUMENTS_SHOW);
    if (s_tab == 0)
        list->m_keyCommands.Set(VK_DELETE, ID_DOCUMENTS_REMOVE);
    list->SetRedraw(TRUE);
    list->FitColumns(-1, -1);
}

int DocumentsDlg::AddMailRow(const ImapMail& mail)
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return -1;
    const std::vector<int> kinds = KindsOf(s_tab);
    // The record's id is stored as row data. SelectedIds, RemoveRows and OnSelectRemembered
    // identify rows by it, so they do not depend on the sort order.
    const int row = list->m_store.AddRow(CellText(mail, kinds[0]), -1, mail.GetId(), -1);
    if (row < 0)
        return -1;
    for (size_t c = 1; c < kinds.size(); ++c)
        list->m_store.SetText(row, static_cast<int>(c), CellText(mail, kinds[c]));
    // A mail that was removed without being booked gets its own text colour.
    if (mail.m_removed != 0 && mail.m_buchungId == 0)
        list->m_store.SetColorIndex(row, kGrau);
    if (s_tab == 0 && mail.m_candidateId != 0)
        list->m_store.SetRowImage(row, kCandidateImage + 1);
    else if (s_tab == 1 && mail.IsBooked())
        list->m_store.SetRowImage(row, kBookedImage + 1);
    list->SyncItemCount();
    return row;
}

void DocumentsDlg::FillList()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    list->SetRedraw(FALSE);
    list->m_store.ClearRows();
    const CZeitraum& zeitraum = GetReportZeitraum();
    ImapMail mail;
    // Runs through all stored mails. The first tab takes new ones whose account and folder match
    // the current account, ignoring case; the second takes mails of every account, limited to the
    // report period.
    while (mail.ReadNext()) {
        const bool shown = s_tab == 0 ? mail.IsNew() && mail.m_konto.CompareNoCase(m_konto.m_name) == 0 &&
                                            mail.m_folder.CompareNoCase(m_konto.m_folder) == 0
                                      : !mail.IsNew() && zeitraum.Contains(mail.m_datum);
        if (shown)
            AddMailRow(mail);
    }
    list->SyncItemCount();
    // Rows were added in the order of the store; this brings back the sort the user had chosen.
    list->Resort(list->GetSortColumn());
    list->SetRedraw(TRUE);
    list->Invalidate();
}

void DocumentsDlg::UpdateCount()
{
    auto* summen = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_DOCUMENTS_SUMMEN));
    CNewListCtrl6* list = GetList();
    if (!summen || !list)
        return;
    for (CString& s : summen->m_texts)
        s.Empty();
    const int n = list->GetItemCount();
    // Text 532 for exactly one document, 533 with the number otherwise, also for 0.
    if (n == 1)
        summen->m_texts[0] = LoadStringId(kIdsEinDokument);
    else
        FormatStringId(summen->m_texts[0], kIdsDokumente, n);
    summen->Invalidate();
}

std::vector<DWORD> DocumentsDlg::SelectedIds() const
{
    std::vector<DWORD> ids;
    CNewListCtrl6* list = GetList();
    if (!list)
        return ids;
    // GetNextSelected moves this position on from before the first row, so the ids come in the
    // order of the rows shown.
    int position = -1;
    for (int row = list->GetNextSelected(&position); row >= 0; row = list->GetNextSelected(&position))
        ids.push_back(list->GetRowData(row));
    return ids;
}

int DocumentsDlg::SelectedCount() const
{
    CNewListCtrl6* list = GetList();
    return list ? static_cast<int>(list->GetSelectedCount()) : 0;
}

void DocumentsDlg::RemoveRows(const std::vector<DWORD>& ids)
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    int first = -1;
    // Goes from the last row up, because deleting a row shifts only those below it and the rows
    // still to be tested keep their numbers.
    for (int row = list->GetItemCount() - 1; row >= 0; --row)
        if (std::find(ids.begin(), ids.end(), list->GetRowData(row)) != ids.end()) {
            list->DeleteItem(row);
            first = row;
        }
    // first ends as the topmost deleted row. With rows 2 and 5 of six deleted, four remain and
    // min(2, 3) brings row 2 into view, so the user stays at the same place.
    if (first >= 0 && list->GetItemCount() > 0)
        list->EnsureVisible(std::min(first, list->GetItemCount() - 1), TRUE);
    list->Invalidate();
    UpdateCount();
}

void DocumentsDlg::OnTab()
{
    auto* tabs = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_DOCUMENTS_TABS));
    if (tabs && tabs->m_selected != s_tab)
        ShowTab(tabs->m_selected);
}

void DocumentsDlg::OnHeadingLink()
{
    CHtmlTextCtrl* head = GetHeading();
    if (!head)
        return;
    // On the first tab the heading is a link only while no account is set up; otherwise a click
    // does nothing.
    if (s_tab == 0) {
        if (!m_konto.HasServerData())
            PostMessage(WM_COMMAND, ID_DOCUMENTS_ACCOUNT, 0);
        return;
    }
    bool changed = false;
    // A pressed arrow steps the period directly; a negative value means the link itself was
    // clicked, which opens the period menu.
    if (head->m_pressedArrow >= 0) {
        changed = GetReportZeitraum().Step(head->m_pressedArrow == 1);
    } else {
        POINT at;
        head->GetLinkPopupPoint(&at, 0, FALSE);
        changed = GetReportZeitraum().ShowMenu(this, kZeitraumMenuQuarters | kZeitraumMenuDialog, at.x, at.y);
    }
    if (changed)
        ShowTab(s_tab);
}

void DocumentsDlg::OnSelectRemembered()
{
    CNewListCtrl6* list = GetList();
    for (int row = 0; list && row < list->GetItemCount(); ++row)
        if (list->GetRowData(row) == s_selectedId) {
            list->EnsureVisible(row, TRUE);
            break;
        }
    // Forgotten even when no row matched, so an id is looked for once only.
    s_selectedId = 0;
}

void DocumentsDlg::OnDestroy()
{
    // Read before the base class handles the message, while the list can still be asked.
    const std::vector<DWORD> ids = SelectedIds();
    s_selectedId = ids.empty() ? 0 : ids.front();
    CBasicDlg::OnDestroy();
}

bool DocumentsDlg::OpenFolder(const CString& folder)
{
    if (!m_konto.Connect() || !m_konto.SelectMailbox(folder))
        return false;
    if (m_konto.HasUidValidityChanged() && folder.CompareNoCase(m_konto.m_folder) == 0) {
        // The stored uids name other mails now: no document may be shown
        // or booked by them.
        DropRenumberedDocuments(m_konto);
        // The rows may carry ids of records just dropped, so the list is built anew. False then
        // tells the caller not to use the uid it holds.
        FillList();
        UpdateCount();
        return false;
    }
    return true;
}

void DocumentsDlg::OnShow()
{
    const std::vector<DWORD> ids = SelectedIds();
    if (ids.empty())
        return;
    ImapMail mail;
    if (!GetMainStore().LoadRecord(mail, ids.front()))
        return;
    // A booked mail opens its booking's card and needs no connection to the server.
    if (mail.IsBooked()) {
        CBuchung b;
        // Each step runs only if the one before succeeded, so the file error appears only when
        // Save itself fails.
        if (GetMainStore().LoadRecord(b, DWORD(mail.m_buchungId)) && b.ShowCard(this, b.m_finanzkonto) && !b.Save())
            ShowFileErrorBox(GetMainStore().GetFileName());
        return;
    }
    if (!OpenFolder(mail.m_folder) || !m_konto.DownloadAttachments(mail.m_uid, mail.m_attachment)) {
        if (TellAnswerTooLarge(m_konto))
            return;
        // A mail that cannot be read for want of the MIME module is still there.
        const CString noMime = MimeModuleMissingText();
        if (noMime.IsEmpty())
            ShowHtmlMessageId(kIdsNichtVorhanden, MB_ICONEXCLAMATION);
        else
            ShowHtmlMessage(noMime, MB_ICONWARNING);
        return;
    }
    // Saved only when the analysis returns true, before the document is shown.
    if (mail.Analyse())
        GetMainStore().SaveRecord(mail);
    // The returned button id decides what happens to the record. Creating, removing and restoring
    // also take the row out, as the mail no longer belongs on this tab.
    switch (mail.ShowDocument(this, true)) {
    case IDC_DOCSHOW_NEW:
        // If no booking comes about, the record is not saved and the row stays.
        if (mail.CreateBooking(this)) {
            GetMainStore().SaveRecord(mail);
            RemoveRows({mail.GetId()});
        }
        break;
    case IDC_DOCSHOW_REMOVE:
        mail.m_removed = 1;
        GetMainStore().SaveRecord(mail);
        RemoveRows({mail.GetId()});
        break;
    case IDC_DOCSHOW_RESTORE:
        mail.m_removed = 0;
        // The link to the booking goes as well, just as in OnRestore, so that the mail counts as
        // neither removed nor booked.
        mail.m_buchungId = 0;
        GetMainStore().SaveRecord(mail);
        RemoveRows({mail.GetId()});
        break;
    case IDC_DOCSHOW_CHOOSE:
        mail.ChooseBooking();
        break;
    default:
        break;
    }
}

void DocumentsDlg::OnAccount()
{
    // Copies taken before Edit changes the account, for the comparison below.
    const CString name = m_konto.m_name, folder = m_konto.m_folder;
    if (!m_konto.Edit(this))
        return;
    m_konto.SavePassword();
    GetOptionTable().SetString(52, m_konto.ToJsonText());
    // FillList selects by account name and folder alone, so other changes need no new rows.
    if (name.CompareNoCase(m_konto.m_name) != 0 || folder.CompareNoCase(m_konto.m_folder) != 0) {
        FillList();
        UpdateCount();
    }
    UpdateCaption();
}

// Lives on OnRefresh's stack while the worker runs. known is filled before the start, fresh by the
// worker, and OnInboxFetched receives the same object.
struct DocumentsDlg::RefreshJob {
    DocumentsDlg* page = nullptr;
    std::vector<uint32_t> known;
    ImapMailArray fresh;
};

int DocumentsDlg::RunRefresh(void* data, const std::atomic<bool>* stop, ProgressDlg* dlg)
{
    auto& job = *static_cast<RefreshJob*>(data);
    CImapKonto& konto = job.page->m_konto;
    dlg->SetHead(LoadStringId(kIdsLaden));
    int shown = -1;
    const bool fetched = konto.FetchNew(job.fresh, job.known, stop, [dlg, &shown](int done, int total) {
        // A report per step of a hundredth is enough for the bar.
        const int step = std::max(1, total / 100);
        if (done != 0 && done != total && done - shown < step)
            return;
        shown = done;
        // Keeps the range above 0 when there is nothing to fetch.
        dlg->SetRange(std::max(total, 1));
        dlg->SetPos(done);
    });
    if (!fetched)
        return 0;
    // Sent, not posted: the worker waits until OnInboxFetched has returned, so the job is not used
    // from both sides at once and the new mails have been handed to the store before documents are
    // loaded.
    job.page->SendMessage(WM_DOCUMENTS_FETCHED, 0, reinterpret_cast<LPARAM>(&job));
    // A stop at this point keeps the mails already handed over and only skips loading the
    // documents; the 0 also skips MatchAndShow.
    if (*stop)
        return 0;
    return LoadAndAssignDocuments(&konto, stop, dlg);
}

void DocumentsDlg::OnRefresh()
{
    // Without the MIME module no mail can be looked at: said before any is.
    if (const CString noMime = MimeModuleMissingText(); !noMime.IsEmpty()) {
        ShowHtmlMessage(noMime, MB_ICONWARNING);
        return;
    }
    if (!m_konto.Connect() || !m_konto.SelectMailbox(m_konto.m_folder))
        return;
    if (m_konto.HasUidValidityChanged()) {
        // Numbered anew: the folder's mails are all fetched again.
        DropRenumberedDocuments(m_konto);
        FillList();
        UpdateCount();
    }
    // The mails are looked at on a worker behind the progress dialog, which
    // can stop it; the page stays drawn and answers meanwhile.
    RefreshJob job;
    job.page = this;
    // Collected after renumbered documents were dropped, so that their old uids do not count as
    // known and their mails are fetched again.
    job.known = KnownUids(m_konto);
    // Matching waits for the worker's end and runs on the user-interface thread, because it
    // rebuilds the page.
    if (RunWithProgress(&DocumentsDlg::RunRefresh, &job, this) != 0)
        MatchAndShow();
}

LRESULT DocumentsDlg::OnInboxFetched(WPARAM, LPARAM lParam)
{
    ImapMailArray& fresh = reinterpret_cast<RefreshJob*>(lParam)->fresh;
    if (fresh.GetSize() > 0) {
        // Points into fresh, which must not change until the records have been appended.
        std::vector<CVarData*> records;
        for (int i = 0; i < fresh.GetSize(); ++i)
            records.push_back(&fresh.GetAt(i));
        GetMainStore().AppendRecords(records);   // what did not arrive comes again next time
        // Rows follow the storing, because AddMailRow takes each record's id as row data. The
        // second tab shows no new mails and gets none.
        if (s_tab == 0)
            for (int i = 0; i < fresh.GetSize(); ++i)
                AddMailRow(fresh.GetAt(i));
        if (CNewListCtrl6* list = GetList())
            list->Resort(list->GetSortColumn());
        UpdateCount();
        // The filter runs over the mails just stored, whose rows may already be in the list; if it
        // took any out, the list is filled again.
        if (!ApplyBlockedSenders().empty() && s_tab == 0)
            FillList();
    }
    // Runs even when no new mail has come.
    DeleteVanishedDocuments(m_konto);
    return 0;
}

void DocumentsDlg::MatchAndShow()
{
    MatchDocuments();
    ShowTab(s_tab);
}

void DocumentsDlg::OnRemove()
{
    if (s_tab != 0)
        return;
    const std::vector<DWORD> ids = SelectedIds();
    std::vector<CString> files;
    for (DWORD id : ids) {
        // Declared inside the loop, so no value of one mail is carried over to the next.
        ImapMail mail;
        if (!GetMainStore().LoadRecord(mail, id))
            continue;
        files.push_back(mail.GetFilePath());
        mail.m_removed = 1;
        // The values of the document go too, as its file is deleted below.
        mail.m_betrag = 0;
        mail.m_belegDatum.Clear();
        mail.m_mwst = 0;
        GetMainStore().SaveRecord(mail);
    }
    RemoveRows(ids);
    // Files are deleted last, after the records have been saved as removed and the rows are gone.
    for (const CString& file : files)
        DeleteFileQuiet(file);
}

void DocumentsDlg::OnRestore()
{
    if (s_tab != 1)
        return;
    const std::vector<DWORD> ids = SelectedIds();
    for (DWORD id : ids) {
        ImapMail mail;
        if (!GetMainStore().LoadRecord(mail, id))
            continue;
        // Both marks are cleared, so a booked mail also loses the link to its booking here; the
        // booking itself is not touched.
        mail.m_removed = 0;
        mail.m_buchungId = 0;
        GetMainStore().SaveRecord(mail);
    }
    RemoveRows(ids);
}

void DocumentsDlg::OnNewBooking()
{
    const std::vector<DWORD> ids = SelectedIds();
    ImapMail mail;
    // Repeats the test of OnUpdateNewTabOne and also stops when the record cannot be loaded.
    if (s_tab != 0 || ids.size() != 1 || !GetMainStore().LoadRecord(mail, ids.front()))
        return;
    OpenFolder(mail.m_folder);
    if (!m_konto.DownloadAttachments(mail.m_uid, mail.m_attachment)) {
        TellAnswerTooLarge(m_konto);
        return;
    }
    // When no booking is created, nothing is saved and the mail stays in the list as new.
    if (!mail.CreateBooking(this))
        return;
    GetMainStore().SaveRecord(mail);
    RemoveRows({mail.GetId()});
}

void DocumentsDlg::OnChooseBooking()
{
    const std::vector<DWORD> ids = SelectedIds();
    ImapMail mail;
    if (s_tab != 0 || ids.size() != 1 || !GetMainStore().LoadRecord(mail, ids.front()))
        return;
    OpenFolder(m_konto.m_folder);
    if (!m_konto.DownloadAttachments(mail.m_uid, mail.m_attachment)) {
        TellAnswerTooLarge(m_konto);
        return;
    }
    // The analysis needs the downloaded attachment, hence after the download; its result is stored
    // before a booking is chosen.
    if (mail.Analyse())
        GetMainStore().SaveRecord(mail);
    mail.ChooseBooking();
}

void DocumentsDlg::OnAutoAssign()
{
    const int n = AutoAssignDocuments();
    CString count;
    if (n == 1)
        count = LoadStringId(kIdsEinDokument);
    else
        FormatStringId(count, kIdsDokumente, n);
    // The page is rebuilt only if something was assigned; the message below appears in either
    // case.
    if (n > 0)
        ShowTab(s_tab);
    CString text = LoadStringId(kIdsAutomatisch);
    // The counted text replaces the placeholder: for 3 it is text 533 with the number 3, for 1 the
    // singular text 532.
    text.Replace("[XDOKUMENTE]", count);
    ShowHtmlMessage(text, MB_ICONINFORMATION);
}

void DocumentsDlg::OnBlockedSenders()
{
    ImapFilterListDlg dlg(this);
    dlg.DoModal();
    // Evaluated from left to right: an unchanged list skips the filter, while a changed one is
    // applied on either tab and only the first needs new rows.
    if (dlg.m_changed && !ApplyBlockedSenders().empty() && s_tab == 0) {
        FillList();
        UpdateCount();
    }
}

void DocumentsDlg::OnIgnoreSender()
{
    if (s_tab != 0 || SelectedCount() == 0)
        return;
    // Cancel is the default button, so pressing Enter by habit blocks nobody.
    if (ShowHtmlMessageId(kIdsIgnorierenFrage, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    BlockSendersOf(SelectedIds());
    // The filter can also take out mails of the same senders that were not selected, so the rows
    // go by the ids it returns and not by the selection.
    const std::vector<DWORD> removed = ApplyBlockedSenders();
    if (!removed.empty())
        RemoveRows(removed);
}

void DocumentsDlg::OnUpdateShow(CCmdUI* pCmdUI) { pCmdUI->Enable(SelectedCount() == 1); }

// Fetching needs a configured account, and its results belong to the first tab.
void DocumentsDlg::OnUpdateRefresh(CCmdUI* pCmdUI) { pCmdUI->Enable(s_tab == 0 && m_konto.HasServerData()); }

void DocumentsDlg::OnUpdateNewTabSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(s_tab == 0 && SelectedCount() > 0); }

void DocumentsDlg::OnUpdateNewTabOne(CCmdUI* pCmdUI) { pCmdUI->Enable(s_tab == 0 && SelectedCount() == 1); }

void DocumentsDlg::OnUpdateAuto(CCmdUI* pCmdUI)
{
    CNewListCtrl6* list = GetList();
    // Needs at least one row but no selection, since the assignment works without one.
    pCmdUI->Enable(s_tab == 0 && list && list->GetItemCount() > 0);
}

void DocumentsDlg::OnUpdateRestore(CCmdUI* pCmdUI) { pCmdUI->Enable(s_tab == 1 && SelectedCount() > 0); }

void DocumentsDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Goes through the same command as the menu, posted so that the list finishes the click first.
    // A double click on empty space finds no selection in OnShow and does nothing.
    PostMessage(WM_COMMAND, ID_DOCUMENTS_SHOW, 0);
    *pResult = 0;
}
