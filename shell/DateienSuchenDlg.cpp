/*
 * Runs a data file search on a worker thread while a modal dialog shows the hits as they come in.
 * OnStart empties the lists and starts the job; the job leaves files and folder names in Shared
 * and posts WM_SEARCH_REPORT, and TakeReports moves them into the process-wide lists and the list
 * control on the user-interface thread. The job's last message is a posted IDC_SUCHEN_FERTIG
 * command, which runs OnFinished. Every row carries its index into the found or the refused list,
 * so those lists may only grow while rows exist.
 */
#include "shell/DateienSuchenDlg.h"

#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "controls/BitmapCombo.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/Datum.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/SymbolNames.h"
#include "foundation/Translate.h"
#include "resources/resource.h"

namespace {

/// Item data of a refused row: this bit and the index in the refused list.
constexpr DWORD kRefusedRow = 0x40000000;

}  // namespace

/// What the worker hands to the user-interface thread. The worker holds its
/// own reference, so this outlives the dialog when the worker does.
struct CDateienSuchenDlg::Shared {
    // Guards found, folder and folderChanged; the atomics below are used without it.
    std::mutex mutex;
    std::vector<FoundDataFile> found;   ///< not yet shown
    CString folder;                     ///< the folder being searched
    bool folderChanged = false;
    std::atomic<HWND> target{nullptr};  ///< the dialog; null once it is gone
    std::atomic<bool> reportPending{false};
    std::atomic<bool> complete{false};  ///< the last search walked every place
    std::atomic<bool> jobDone{false};   ///< the job has posted its last message

    /// Posts one report message unless one is already on its way.
    void Wake()
    {
        // Of many calls between two reports only the first sees false and posts, so a burst of
        // finds puts one message in the queue instead of hundreds.
        if (reportPending.exchange(true))
            return;
        const HWND h = target.load();
        // Without a window, or when posting fails, the flag must drop again; left at true it would
        // silence every later call.
        if (!h || !::PostMessage(h, WM_SEARCH_REPORT, 0, 0))
            reportPending = false;
    }
};

BEGIN_MESSAGE_MAP(CDateienSuchenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_SUCHEN_STARTEN, &CDateienSuchenDlg::OnStart)
    ON_BN_CLICKED(IDC_SUCHEN_ABBRECHEN, &CDateienSuchenDlg::OnStop)
    ON_BN_CLICKED(IDC_SUCHEN_FERTIG, &CDateienSuchenDlg::OnFinished)
    ON_MESSAGE(WM_SEARCH_REPORT, &CDateienSuchenDlg::OnSearchReport)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CDateienSuchenDlg::OnListSelChange)
    ON_NOTIFY(NM_DBLCLK, IDC_SUCHEN_LIST, &CDateienSuchenDlg::OnDblClk)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CDateienSuchenDlg::CDateienSuchenDlg(CWnd* parent)
    : CNewDialog(IDD_DATEIEN_SUCHEN, parent), m_shared(std::make_shared<Shared>())
{
}

CDateienSuchenDlg::~CDateienSuchenDlg()
{
    // Catches a job that outlasted the wait in OnDestroy. The other members still exist while this
    // runs.
    m_worker.StopIfRunning(10000, 20);
}

CNewListCtrl3* CDateienSuchenDlg::GetList()
{
    // Null before the window exists or when the control has another class, so callers test the
    // result.
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_SUCHEN_LIST)) : nullptr;
}

BOOL CDateienSuchenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    m_shared->target = m_hWnd;
    if (CNewListCtrl3* list = GetList()) {
        list->ModifyStyle(WS_BORDER, 0);
        UseSymbolStrip(list, GetSymbolStripId());
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_GRIDLINES);
        list->SetColumnCount(4);
        list->SetColumn(0, "", LVCFMT_LEFT, 0);
        list->SetColumn(1, "", LVCFMT_LEFT, 6);    // dates
        list->SetColumn(2, "", LVCFMT_RIGHT, 5);   // numbers
        list->SetColumn(3, "", LVCFMT_LEFT, 0);
        list->SetColumnTitles(4392);
    }
    m_places = GetSearchPlaces();
    if (auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_SUCHEN_LAUFWERK))) {
        if (auto* bitmapCombo = dynamic_cast<CBitmapCombo*>(box))
            bitmapCombo->m_images.DeleteImageList();
        // The bits above the low byte hold the choice that OnStart reads with >> 8: 255 gives 0,
        // all places.
        box->SetItemData(box->AddString(LoadStringId(296)), 255);
        for (size_t i = 0; i < m_places.roots.size(); ++i) {
            // A network volume is searched only when chosen on its own.
            CString text = FsPathForMessage(m_places.roots[i]);
            if (i >= m_places.localCount)
                FormatStringId(text, 4397, FsPathForMessage(m_places.roots[i]));
            // Place 0 gets 256 * 1 + 255 = 511, and 511 >> 8 is 1, the i + 1 that m_driveChoice
            // expects.
            box->SetItemData(box->AddString(text), DWORD_PTR(256 * (i + 1) + 255));
        }
        box->SetCurSel(0);
    }
    // Both lists outlive the dialog, so the results of an earlier search are shown again on
    // opening.
    for (int i = 0; i < GetFoundDataFiles().GetSize(); ++i)
        AddRow(i, false);
    for (size_t i = 0; i < GetRefusedDataFiles().size(); ++i)
        AddRow(int(i), true);
    if (CNewListCtrl3* list = GetList()) {
        list->SortByColumn(1);
        list->AutoSizeColumns(3);
    }
    EnableSearchControls(true);
    return TRUE;
}

void CDateienSuchenDlg::AddRow(int index, bool refused)
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    std::filesystem::path fsPath;
    CString path;
    if (refused) {
        // The refused list keeps the file system's own spelling. It is used for the status query,
        // while path is only the text to show.
        fsPath = std::filesystem::path(GetRefusedDataFiles()[size_t(index)]);
        path = FsPathForMessage(fsPath);
    } else {
        path = GetFoundDataFiles()[index];
        fsPath = ToFsPath(path);
    }
    const int slash = path.ReverseFind('/');
    // For "/home/a/x.tvl" the last slash is at 7 and the name is "x.tvl"; a path without a slash,
    // or ending in one, is shown whole.
    const CString name = slash >= 0 && slash + 1 < path.GetLength() ? path.Mid(slash + 1) : path;
    const bool tvl = path.Right(4).CompareNoCase(".tvl") == 0;
    const int image = FindSymbolName(refused ? "Warning" : tvl ? "Book" : "document");
    const int row = list->InsertItem(list->GetItemCount(), name, image);
    // The index travels with the row because sorting changes row numbers. Refused entry 3 becomes
    // 0x40000003, found entry 3 stays 3.
    list->SetItemData(row, refused ? kRefusedRow | DWORD(index) : DWORD(index));
    struct stat st;
    // When the status cannot be read the row is still added, with date and size left blank.
    if (::stat(fsPath.c_str(), &st) == 0) {   // status only: the file is never opened
        std::tm local{};
        // tm_mon counts from 0 and tm_year from 1900: March 2024 arrives as 2 and 124.
        const std::time_t changed = st.st_mtime;
        if (::localtime_r(&changed, &local))
            list->SetItemText(row, 1, FormatDatum(CDatum(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900)));
        CString size;
        // Whole kilobytes, rounded down: 2500 bytes show as 2, 1023 bytes as 0.
        FormatStringId(size, 344, (unsigned long)(st.st_size / 1024));
        list->SetItemText(row, 2, size);
    }
    list->SetItemText(row, 3, refused ? path + " - " + LoadStringId(4396) : path);
}

void CDateienSuchenDlg::EnableSearchControls(bool idle)
{
    for (int id : {IDC_SUCHEN_STARTEN, IDCANCEL, IDC_SUCHEN_LAUFWERK})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(idle);
    UpdateButtons();
    // UpdateButtons goes by IsRunning, which can still be true when the closing message is
    // handled, so the stop button is switched off explicitly.
    if (idle)
        if (CWnd* stop = GetDlgItem(IDC_SUCHEN_ABBRECHEN))
            stop->EnableWindow(FALSE);
}

void CDateienSuchenDlg::UpdateButtons()
{
    CNewListCtrl3* list = GetList();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(list && list->GetSelectedCount() > 0);
    if (CWnd* stop = GetDlgItem(IDC_SUCHEN_ABBRECHEN))
        stop->EnableWindow(m_worker.IsRunning() && !m_stopRequested);
}

void CDateienSuchenDlg::OnStart()
{
    // The last job may still be returning after its closing message.
    while (m_worker.IsRunning() && m_shared->jobDone)
        std::this_thread::yield();
    if (auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_SUCHEN_LAUFWERK)); box && box->GetCurSel() >= 0)
        m_driveChoice = int(box->GetItemData(box->GetCurSel()) >> 8);
    m_foundCount = 0;
    // Rows are indexes into these two lists, so lists and rows are emptied together.
    GetFoundDataFiles().RemoveAll();
    GetRefusedDataFiles().clear();
    if (CNewListCtrl3* list = GetList())
        list->DeleteAllItems();
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Reports of an earlier search that nobody took would otherwise appear among the new
        // results.
        m_shared->found.clear();
        m_shared->folderChanged = false;
    }
    m_shared->complete = false;
    m_shared->jobDone = false;
    m_stopRequested = false;

    // The job gets copies and its own reference to Shared and touches no dialog member, so it can
    // run on after the dialog has gone.
    const std::shared_ptr<Shared> shared = m_shared;
    const SearchPlaces places = m_places;
    const int choice = m_driveChoice;
    const bool started = m_worker.Start(
        [shared, places, choice](void*, const std::atomic<bool>* stop) -> int32_t {
            CDataFileSearch search;
            search.onFolder = [&shared](const std::filesystem::path& folder) {
                {
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    // Only the latest folder is kept; those passed between two reports are never
                    // shown.
                    shared->folder = FsPathForMessage(folder);
                    shared->folderChanged = true;
                }
                shared->Wake();
            };
            search.onFound = [&shared](const FoundDataFile& file) {
                {
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    shared->found.push_back(file);
                }
                // The lock is released first, so the user-interface thread does not wait for it
                // when the message arrives.
                shared->Wake();
            };
            const bool complete = search.Run(places, choice, stop);
            // Order matters: OnFinished reads complete, and OnStart waits on jobDone, so both are
            // set before the closing message is posted.
            shared->complete = complete;
            shared->jobDone = true;
            if (const HWND h = shared->target.load())
                ::PostMessage(h, WM_COMMAND, IDC_SUCHEN_FERTIG, 0);
            return complete ? 1 : 0;
        },
        nullptr);
    if (!started)
        return;
    EnableSearchControls(false);
}

void CDateienSuchenDlg::OnStop()
{
    if (CWnd* stop = GetDlgItem(IDC_SUCHEN_ABBRECHEN))
        stop->EnableWindow(FALSE);
    if (!m_worker.IsRunning())
        return;
    // Keeps UpdateButtons, which runs at each selection change, from enabling the stop button
    // again while the worker is still winding down.
    m_stopRequested = true;
    m_worker.StopAndWait(0);   // only asks: the search ends with its closing message
}

LRESULT CDateienSuchenDlg::OnSearchReport(WPARAM, LPARAM)
{
    TakeReports();
    return 0;
}

void CDateienSuchenDlg::TakeReports()
{
    // Cleared before the data is taken: a file added after the swap then posts a new message.
    // Cleared afterwards, that file could wait unseen.
    m_shared->reportPending = false;
    std::vector<FoundDataFile> found;
    CString folder;
    bool folderChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Swapping keeps the lock short; the rows, each with a file status query, are built
        // without it.
        found.swap(m_shared->found);
        folder = m_shared->folder;
        folderChanged = m_shared->folderChanged;
        m_shared->folderChanged = false;
    }
    for (const FoundDataFile& file : found) {
        if (file.refused) {
            GetRefusedDataFiles().push_back(file.fsPath.string());
            AddRow(int(GetRefusedDataFiles().size()) - 1, true);
        } else {
            AddRow(int(GetFoundDataFiles().Add(file.path)), false);
        }
        // Refused files count too, so the closing message gives the sum of both kinds.
        ++m_foundCount;
    }
    if (folderChanged)
        ShowFolder(folder);
}

void CDateienSuchenDlg::ShowFolder(const CString& folder)
{
    if (CWnd* line = GetDlgItem(IDC_SUCHEN_ORDNER)) {
        line->SetWindowText(FolderLineText(folder));
        line->Invalidate();
    }
}

void CDateienSuchenDlg::OnFinished()
{
    // Picks up what is still waiting, so the sort and the count below cover every file.
    TakeReports();
    ShowFolder("");
    m_stopRequested = false;
    if (CNewListCtrl3* list = GetList()) {
        list->SortByColumn(1);
        list->AutoSizeColumns(3);
    }
    // Only a search that ran to its end is announced, and exchange makes sure it is announced
    // once; a stopped one ends silently.
    if (m_shared->complete.exchange(false)) {
        CString text;
        FormatStringId(text, 343, m_foundCount);
        ShowHtmlMessage(text, MB_ICONINFORMATION);
    }
    EnableSearchControls(true);
}

LRESULT CDateienSuchenDlg::OnListSelChange(WPARAM, LPARAM)
{
    UpdateButtons();
    return 0;
}

void CDateienSuchenDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted, so the list control finishes handling the double click before OnOK runs.
    PostMessage(WM_COMMAND, IDOK, 0);
    *pResult = 0;
}

void CDateienSuchenDlg::OnOK()
{
    CNewListCtrl3* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    // OK without a selected row, for example after a double click on empty space, ends like
    // Cancel.
    if (row < 0) {
        EndDialog(IDCANCEL);
        return;
    }
    const DWORD data = DWORD(list->GetItemData(row));
    if (data & kRefusedRow) {
        // Opening a look-alike name would open another file or none.
        const size_t index = data & ~kRefusedRow;
        // Removing the marker bit gives the index back: 0x40000003 becomes 3. The dialog stays
        // open after the message so that another file can be picked.
        if (index < GetRefusedDataFiles().size())
            ShowUnusablePathBox(GetRefusedDataFiles()[index]);
        return;
    }
    if (int(data) >= GetFoundDataFiles().GetSize()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_chosenPath = GetFoundDataFiles()[int(data)];
    EndDialog(IDOK);
}

void CDateienSuchenDlg::OnDestroy()
{
    // The worker posts nothing more; it is asked to stop and given time to
    // return (it tests the stop flag before every folder entry).
    m_shared->target = nullptr;
    m_worker.StopIfRunning(10000, 20);
    CNewDialog::OnDestroy();
}

CString RunDataFileSearch(CWnd* parent)
{
    CDateienSuchenDlg dlg(parent);
    return dlg.DoModal() == IDOK ? dlg.m_chosenPath : CString();
}
