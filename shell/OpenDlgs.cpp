/*
 * Lets the user pick the data file to work with: from the recent files, by file dialog or search,
 * after a failed opening, or as the target for unpacking a package. Each dialog leaves its result
 * in a path member, m_pfad or m_ziel, which the caller reads after IDOK; opening or unpacking is
 * not done here. In COpenDlg the rows carry indexes into the shared list from GetRecentFiles, so
 * the list control must be refilled whenever that list changes. Cancelling a dialog opened from
 * one of these returns to it with its window still open.
 */
#include "shell/OpenDlgs.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "controls/ListMessages.h"
#include "controls/NewListCtrl2.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/NewHtmlCtrl.h"
#include "foundation/Datum.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "platform/FileDialog.h"
#include "shell/DateienSuchenDlg.h"
#include "shell/DataFileChoice.h"
#include "shell/NeuDlg.h"
#include "shell/PageRegistry.h"
#include "store/DataFile.h"
#include "resources/resource.h"

namespace {

// Only the rows shown are limited; the recent list itself may be longer, and entries further down
// move up when one is removed.
constexpr int kShownRecent = 5;

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

/// The local date a file was last changed; an empty date when unknown.
CDatum ModificationDate(const CString& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(ToFsPath(path), error);
    if (error)
        return CDatum();
    // The file clock and the system clock may count from different starting points, so the time is
    // carried over by its distance from now: a file written 60 seconds before the file clock's now
    // lands 60 seconds before the system clock's now.
    const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        written - std::filesystem::file_time_type::clock::now() + std::chrono::system_clock::now());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return CDatum();
    // std::tm counts months from 0 and years from 1900, so month 2 and year 124 become March 2024.
    return CDatum(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

}  // namespace

// ---- COpenDlg --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COpenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_OPEN_WAEHLEN, &COpenDlg::OnWaehlen)
    ON_BN_CLICKED(IDC_OPEN_SUCHEN, &COpenDlg::OnSuchen)
    ON_COMMAND(ID_OPEN_DATEI_OEFFNEN, &COpenDlg::OnDateiOeffnen)
    ON_COMMAND(ID_OPEN_AUS_LISTE_ENTFERNEN, &COpenDlg::OnAusListeEntfernen)
    ON_UPDATE_COMMAND_UI(ID_OPEN_DATEI_OEFFNEN, &COpenDlg::OnUpdateSelected)
    ON_UPDATE_COMMAND_UI(ID_OPEN_AUS_LISTE_ENTFERNEN, &COpenDlg::OnUpdateSelected)
    ON_NOTIFY(NM_DBLCLK, IDC_OPEN_LIST, &COpenDlg::OnDblClk)
    ON_MESSAGE(WM_LIST_SELCHANGE, &COpenDlg::OnListSelChange)
END_MESSAGE_MAP()

COpenDlg::COpenDlg(CWnd* parent) : CNewDialog(IDD_OPEN, parent)
{
    m_replaceLists = FALSE;   // the recent list is the dialog's own two-line list
}

unsigned long COpenDlg::SizeInKb(int64_t bytes)
{
    // Rounds up, so a file with any content never shows as 0: 1 and 1024 bytes give 1, 1025 bytes
    // give 2. Zero and negative sizes give 0.
    return bytes <= 0 ? 0ul : static_cast<unsigned long>((bytes + 1023) / 1024);
}

CNewListCtrl3* COpenDlg::GetList()
{
    // Null before the window exists or when the control is of another class, so callers have to
    // test the result.
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_OPEN_LIST)) : nullptr;
}

BOOL COpenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_list.SubclassDlgItem(IDC_OPEN_LIST, this)) {
        m_list.m_symbols = 0;
        // A file's name and path are shown as they are, the path shortened in its middle.
        m_list.m_escapedText = true;
        m_list.m_pathColumn = 0;
        m_list.ModifyStyle(0, LVS_OWNERDRAWFIXED);
        InitReportListStyle(&m_list);
    }
    if (m_helpCtrl.GetSafeHwnd()) {
        m_helpCtrl.SetWindowText(m_helpCtrl.GetWindowTextString() + Str(345));
        m_helpCtrl.Invalidate();
    }
    if (CNewListCtrl3* list = GetList()) {
        list->ModifyStyle(WS_BORDER, 0);
        list->SetColumnCount(2);
        list->SetColumn(0, "", LVCFMT_LEFT, 0);
        list->SetColumn(1, "", LVCFMT_LEFT, 0);
        list->SetColumnTitles(4128);
        CUIntArray widths;
        widths.Add(32);
        widths.Add(16);
        list->SetColumnWidthsByCharsArray(1, widths);
        // The context menu, Enter and Delete send their commands to this dialog, where the message
        // map leads them to OnDateiOeffnen and OnAusListeEntfernen.
        list->m_contextMenuId = IDR_OPEN_CONTEXT;
        list->m_pCommandTarget = this;
        list->m_enterCommand = ID_OPEN_DATEI_OEFFNEN;
        list->m_deleteCommand = ID_OPEN_AUS_LISTE_ENTFERNEN;
    }
    // The columns must exist before rows are filled in. UpdateSelection then sets the OK button to
    // match, which stays disabled without a selected row.
    Fill();
    UpdateSelection();
    // The file dialog opens at once over the list; cancelling it leaves the list.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDC_OPEN_WAEHLEN, BN_CLICKED), 0);
    return TRUE;
}

void COpenDlg::Fill()
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    list->DeleteAllItems();
    const CMyStringArray& recent = GetRecentFiles();
    for (int i = 0; i < recent.GetSize() && i < kShownRecent; ++i) {
        const CString& path = recent[i];
        // -1 marks a file that is missing, as distinct from an empty one with size 0. Missing
        // files stay in the list, greyed and without a date, so that the user can remove them.
        const int64_t size = FileExists(path) ? GetFileSize(path) : -1;
        // The cell texts below contain markup tags, so names and paths are converted first;
        // otherwise characters in them could be taken for tags.
        const CString name = MarkupText(GetFileNamePart(path)), pfad = MarkupText(path);
        CString datei, geaendert;
        if (size >= 0) {
            datei.Format("<blue>%s\n%s", name.GetString(), pfad.GetString());
            geaendert.Format("%s\n<gray>(%lu %s)", FormatDatum(ModificationDate(path)).GetString(), SizeInKb(size),
                             Str(139).GetString());
        } else {
            datei.Format("<gray>%s\n<gray>%s", name.GetString(), pfad.GetString());
            geaendert = "-";
        }
        const int row = list->InsertItem(list->GetItemCount(), datei, size >= 0 ? 20 : -1);
        list->SetItemText(row, 1, geaendert);
        // The index into the recent list is what UpdateSelection and OnAusListeEntfernen use to
        // get from a row back to its path.
        list->SetItemData(row, DWORD_PTR(i));
    }
}

void COpenDlg::UpdateSelection()
{
    // Emptied first, so that without a valid selection no earlier path remains and OK is disabled.
    m_pfad.Empty();
    CNewListCtrl3* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    const CMyStringArray& recent = GetRecentFiles();
    if (row >= 0) {
        const int entry = int(list->GetItemData(row));
        if (entry >= 0 && entry < recent.GetSize())
            m_pfad = recent[entry];
    }
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_pfad.IsEmpty());
}

LRESULT COpenDlg::OnListSelChange(WPARAM, LPARAM)
{
    UpdateSelection();
    return 0;
}

void COpenDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted, so OnOK runs after the list has finished with the click. A double click beside the
    // rows does no harm, because OnOK returns when nothing is selected.
    PostMessage(WM_COMMAND, IDOK, 0);
    *pResult = 0;
}

void COpenDlg::OnDateiOeffnen()
{
    PostMessage(WM_COMMAND, IDOK, 0);
}

void COpenDlg::OnUpdateSelected(CCmdUI* pCmdUI)
{
    CNewListCtrl3* list = GetList();
    pCmdUI->Enable(list && list->GetSelectedCount() > 0);
}

void COpenDlg::OnOK()
{
    // Takes the path from the current row once more; with none, the dialog stays open.
    UpdateSelection();
    if (m_pfad.IsEmpty())
        return;
    CNewDialog::OnOK();
}

void COpenDlg::OnWaehlen()
{
    FileDialogRequest request;
    request.mode = FileDialogMode::Open;
    request.filter.Format("%s|*.tvl;*.tvlx;*.wmr|%s (*.*)|*.*||", Str(133).GetString(), Str(29081).GetString());
    const CString current = GetCurrentDataFile();
    // Starts in the folder of the open data file, or in the default data folder when none is open.
    request.folder = current.IsEmpty() ? GetDefaultDataFolder("") : GetFolderPart(current);
    const CString chosen = RunFileDialog(this, request);
    if (chosen.IsEmpty())
        return;
    m_pfad = chosen;
    // Ends the dialog directly. Going through OnOK would call UpdateSelection, which replaces the
    // chosen path with that of the selected row; OnSuchen does the same for this reason.
    EndDialog(IDOK);
}

void COpenDlg::OnSuchen()
{
    const CString found = RunDataFileSearch(this);
    if (found.IsEmpty())
        return;
    m_pfad = found;
    EndDialog(IDOK);
}

void COpenDlg::OnAusListeEntfernen()
{
    CNewListCtrl3* list = GetList();
    if (!list || list->GetSelectedCount() == 0)
        return;
    CMyStringArray& recent = GetRecentFiles();
    CMyStringArray copy;
    copy.Copy(recent);
    for (int row = list->GetNextSelected(nullptr); row >= 0; row = list->GetNextSelected(&row)) {
        const int entry = int(list->GetItemData(row));
        // Entries are blanked rather than removed, so the indexes stored in the other rows stay
        // valid during the loop. With rows 1 and 3 of five selected, entries 0, 2 and 4 are
        // written back in their old order.
        if (entry >= 0 && entry < copy.GetSize())
            copy[entry].Empty();
    }
    recent.RemoveAll();
    for (const CString& entry : copy)
        if (!entry.IsEmpty())
            recent.Add(entry);
    CStammdaten().SetLastFiles(recent);
    // The stored indexes refer to the old list, so the rows are rebuilt before the selection is
    // read again.
    Fill();
    UpdateSelection();
}

// ---- CErrorOpenDlg, CNeuOderOeffnenDlg -----------------------------------------------------

BEGIN_MESSAGE_MAP(CErrorOpenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_WAHL_ANDERE, &CErrorOpenDlg::OnAndere)
    ON_BN_CLICKED(IDC_WAHL_NEU, &CErrorOpenDlg::OnNeu)
END_MESSAGE_MAP()

CErrorOpenDlg::CErrorOpenDlg(CWnd* parent, UINT templateId) : CNewDialog(templateId, parent) {}

BOOL CErrorOpenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString text = m_text;
    // A text set by the caller takes precedence. The standard message with the path is made only
    // for the IDD_ERROR_OPEN template; others keep the text of their template.
    if (text.IsEmpty() && m_nIDTemplate == IDD_ERROR_OPEN)
        FormatStringResource(text, 131, m_pfad);
    if (!text.IsEmpty()) {
        if (CWnd* view = GetDlgItem(IDC_WAHL_TEXT)) {
            view->SetWindowText(text);
            view->Invalidate();
        }
    }
    // The user must read which file could not be opened: a long path widens
    // the dialog and more lines make it taller, as in the message box.
    FitTextView(IDC_WAHL_TEXT);
    return TRUE;
}

void CErrorOpenDlg::OnAndere()
{
    // The path of the file that failed is replaced only after a real choice; cancelling leaves it
    // and the dialog as they are.
    const CString chosen = ChooseDataFileToOpen(this);
    if (chosen.IsEmpty())
        return;
    m_pfad = chosen;
    EndDialog(IDOK);
}

void CErrorOpenDlg::OnNeu()
{
    CString created;
    if (!RunNeuDlg(this, &created))
        return;
    // The new file is already the open one at this point; the caller receives its path the same
    // way as for a chosen file.
    m_pfad = created;
    EndDialog(IDOK);
}

// ---- COpenTvlXDlg ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COpenTvlXDlg, CNewDialog)
    ON_BN_CLICKED(IDC_TVLX_ORDNER, &COpenTvlXDlg::OnOrdner)
END_MESSAGE_MAP()

COpenTvlXDlg::COpenTvlXDlg(CWnd* parent) : CNewDialog(IDD_OPEN_TVLX, parent) {}

BOOL COpenTvlXDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString head;
    head.Format("<h1><blue>%s", GetFileNamePart(m_paket).GetString());
    if (CWnd* w = GetDlgItem(IDC_TVLX_HEAD)) {
        w->SetWindowText(head);
        w->Invalidate();
    }
    // A target set by the caller is kept. The proposal has to be made before UpdateData, which
    // copies m_ziel into the field.
    if (m_ziel.IsEmpty())
        m_ziel = ProposeUnpackTarget(m_paket);
    UpdateData(FALSE);
    return TRUE;
}

void COpenTvlXDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TVLX_ZIEL, m_ziel);
}

void COpenTvlXDlg::OnOrdner()
{
    // Fetches what the user has typed, so the file dialog starts in that folder and cancelling
    // keeps the typed target.
    UpdateData(TRUE);
    CString name = GetFileNamePart(m_paket);
    // Replace distinguishes case, so the name is lowered first: "Firma.TVLX" is proposed as
    // "firma.tvl".
    name.MakeLower();
    name.Replace(".tvlx", ".tvl");
    CString filter;
    filter.Format("%s (*.tvl)|*.tvl|%s (*.*)|*.*||", Str(352).GetString(), Str(29081).GetString());
    // An existing file is asked about in the program's own words.
    CString chosen;
    if (!ChooseSaveFile(filter, GetFolderPart(m_ziel), "tvl", name, chosen))
        return;
    m_ziel = chosen;
    UpdateData(FALSE);
}
