/*
 * Switches the main window between its numbered pages and carries out the commands on the open
 * data file. The message map leads a command to its handler, and page changes end in ShowView,
 * which records the page being left, has the registry build the new one and hands it to the child
 * frame. Handlers that open another file call OpenDataFile or a dialog first and then rebuild the
 * current page, so that page, title and left bar follow the new file. Bars and several dialogs
 * come in as callbacks: the bar callbacks are read in OnCreate and must be set by then, while the
 * dialog callbacks are looked up when a command runs or is updated.
 */
#include "shell/MainFrame.h"

#include "cloud/CloudService.h"   // the cloud module: bar, live sync, exit work, option
#include "shell/OptionActions.h"

#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/MainChildDlg.h"
#include "dialogs/NewDialogBar.h"
#include "dialogs/NewHelpCtrl.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "platform/FileDialog.h"
#include "shell/DataFileChoice.h"
#include "shell/DateienSuchenDlg.h"
#include "shell/NeuDlg.h"
#include "shell/PageRegistry.h"
#include "shell/PlaceholderPage.h"
#include "shell/ShellValues.h"
#include "store/DataFile.h"
#include "store/Package.h"

namespace {

constexpr UINT ID_OPEN = 32804;
constexpr UINT ID_RECENT_FIRST = 32806;
// Listed one by one because the numbers have gaps: OnRecentFile turns a command into a list
// position by searching here, so 32812 gives entry 3. The order is the order of the recent files,
// and each number also needs its ON_RECENT_FILE line in the message map.
constexpr UINT ID_RECENT_IDS[5] = {32806, 32808, 32810, 32812, 32813};
constexpr UINT ID_NEW = 32815;
constexpr UINT ID_SAVE_AS = 32818;
constexpr UINT ID_SAVE_COPY = 32819;
constexpr UINT ID_SEARCH = 32893;
constexpr UINT ID_LIST_FONTSIZE = 32912;
constexpr UINT ID_FIND_FILES = 32915;
constexpr UINT ID_BOOK = 33008;
constexpr UINT ID_VIEW_MENU = 33010;
constexpr UINT ID_SCREEN = 33016;
constexpr UINT ID_TABCTRL = 33018;
constexpr UINT ID_HOME = 33020;
constexpr UINT ID_SPLIT_VIEW = 33025;
constexpr UINT ID_FULLSCREEN = 33026;
constexpr UINT ID_SEND_FILE = 33086;
// The same number as the ON_SHOW_PAGE entry for kPageBank, which is how the command posted by
// OnBook reaches that page.
constexpr UINT ID_SHOW_BANK = 32783;

constexpr UINT IDC_BOTTOM_BAR = 59422;
/// The commands of the tab bar at the bottom.
constexpr UINT kBottomBarCommands[] = {32782, 32783, 32785, 32790, 32791, 32792, 32793, 32800, 32920};

}  // namespace

// A navigation command shows its page (recorded in the history).
#define ON_SHOW_PAGE(command, page) \
    TV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, command, command, self_->ShowView(page, false); return 0;)

// The five recent-file commands.
#define ON_RECENT_FILE(command) \
    TV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, command, command, self_->OnRecentFile(command); return 0;)

// The ON_SHOW_PAGE entries pass false for doNotRecord, so a page reached by command leaves the
// previous one in the history. ID_SCREEN, ID_TABCTRL and ID_VIEW_MENU have an update entry but no
// command entry in this map.
BEGIN_MESSAGE_MAP(CMainFrame, CNewFrame)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_SHOW_PAGE(32772, kPageAccounts)
    ON_SHOW_PAGE(32800, kPageOptions)
    ON_SHOW_PAGE(32783, kPageBank)
    ON_SHOW_PAGE(32782, kPageCash)
    ON_SHOW_PAGE(32784, kPageOther)
    ON_SHOW_PAGE(32792, kPageReports)
    ON_SHOW_PAGE(32791, kPageTotals)
    ON_SHOW_PAGE(32790, kPageJournal)
    ON_SHOW_PAGE(32897, kPageSearchResult)
    ON_SHOW_PAGE(32785, kPageBanking)
    ON_SHOW_PAGE(32793, kPageStatistics)
    ON_SHOW_PAGE(32920, kPageManual)
    ON_SHOW_PAGE(33003, kPageEuCountries)
    ON_SHOW_PAGE(33012, kPageJournalBookings)
    ON_SHOW_PAGE(33047, kPageBankAccounts)
    ON_SHOW_PAGE(33101, kPageJournalDocuments)
    ON_SHOW_PAGE(33123, kPageDocuments)
    ON_SHOW_PAGE(33134, kPageJournalChoose)
    ON_COMMAND(ID_HOME, &CMainFrame::OnHome)
    ON_COMMAND(ID_BOOK, &CMainFrame::OnBook)
    ON_UPDATE_COMMAND_UI(ID_RECENT_FIRST, &CMainFrame::OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_SCREEN, &CMainFrame::OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_TABCTRL, &CMainFrame::OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MENU, &CMainFrame::OnUpdateFullscreenButton)
    ON_UPDATE_COMMAND_UI(ID_HOME, &CMainFrame::OnUpdateFullscreenButton)
    ON_COMMAND(ID_OPEN, &CMainFrame::OnOpen)
    ON_RECENT_FILE(32806)
    ON_RECENT_FILE(32808)
    ON_RECENT_FILE(32810)
    ON_RECENT_FILE(32812)
    ON_RECENT_FILE(32813)
    ON_COMMAND(ID_NEW, &CMainFrame::OnNewFile)
    ON_COMMAND(ID_READONLY_NOTICE, &CMainFrame::OnReadOnlyNotice)
    ON_COMMAND(ID_SEARCH, &CMainFrame::OnSearch)
    ON_COMMAND(ID_LIST_FONTSIZE, &CMainFrame::OnListFontSize)
    ON_UPDATE_COMMAND_UI(ID_LIST_FONTSIZE, &CMainFrame::OnUpdateListFontSize)
    ON_COMMAND(ID_FIND_FILES, &CMainFrame::OnFindFiles)
    ON_UPDATE_COMMAND_UI(ID_FIND_FILES, &CMainFrame::OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_SAVE_COPY, &CMainFrame::OnSaveCopy)
    ON_UPDATE_COMMAND_UI(ID_SAVE_COPY, &CMainFrame::OnUpdateFileCommand)
    ON_COMMAND(ID_SAVE_AS, &CMainFrame::OnSaveAs)
    ON_UPDATE_COMMAND_UI(ID_SAVE_AS, &CMainFrame::OnUpdateFileCommand)
    ON_COMMAND(ID_SPLIT_VIEW, &CMainFrame::OnSplitView)
    ON_UPDATE_COMMAND_UI(ID_SPLIT_VIEW, &CMainFrame::OnUpdateSplitView)
    ON_COMMAND(ID_FULLSCREEN, &CMainFrame::OnFullscreen)
    ON_UPDATE_COMMAND_UI(ID_FULLSCREEN, &CMainFrame::OnUpdateFullscreen)
    ON_COMMAND(ID_SEND_FILE, &CMainFrame::OnSendFile)
    ON_UPDATE_COMMAND_UI(ID_SEND_FILE, &CMainFrame::OnUpdateSendFile)
END_MESSAGE_MAP()

CMainFrame::CMainFrame()
{
    // The navigation bar comes from the navigation module, not the base's template.
    m_leftBarWanted = 0;
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The cloud module first: the base makes the cloud bar through it.
    InstallCloudFrameServices();
    SetOptionAction(ID_OPT_CLOUDDRIVE, [](CWnd* parent) { RunCloudDriveOption(parent); });
    // The base goes before the bars, because the left bar is handed to m_childFrame below.
    if (CNewFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A callback that is not set just leaves its bar pointer null, which the other methods check
    // for. A callback that is set but yields no window fails the creation of the whole frame
    // through -1.
    const MainFrameBars& bars = GetMainFrameBars();
    if (bars.createLeftBar) {
        m_leftBar = bars.createLeftBar(this);
        if (!m_leftBar || !m_leftBar->GetSafeHwnd())
            return -1;
        AddDockedBar(m_leftBar.get());
        m_childFrame->SetLeftBar(m_leftBar.get());
    }
    if (bars.createBottomBar) {
        m_bottomBar = bars.createBottomBar(this, kBottomBarCommands, int(std::size(kBottomBarCommands)));
        if (!m_bottomBar || !m_bottomBar->GetSafeHwnd())
            return -1;
        AddDockedBar(m_bottomBar.get());
    }
    // One layout pass after both bars are docked, so the child frame gets the space that is left
    // over.
    RecalcLayout();
    return 0;
}

void CMainFrame::OnDestroy()
{
    StoreShowHelp();
    // Pages that depend on how they were reached are not started with.
    const UINT page = m_currentPage;
    // Leaves the stored number untouched for the excluded pages and for numbers above 14, so
    // "LastChild" keeps the value written by an earlier run.
    if (page <= 14 && page != kPageOther && page != kPageSearchResult && page != kPageEuCountries &&
        page != kPageJournalBookings)
        CStammdaten().WriteLocalInt("LastChild", int32_t(page));
    CNewFrame::OnDestroy();
}

// The history entry is made before the page number is checked, so a failed call can still have
// recorded one. Showing the current page once more never records it, which lets callers rebuild
// the page by passing m_currentPage.
bool CMainFrame::ShowView(UINT page, bool doNotRecord)
{
    // The page being left is recorded before the new one exists.
    if (page != m_currentPage && !doNotRecord)
        RecordCurrentPage();

    // Read afresh on every call: the full-screen commands set the flag first and then call
    // ShowView to bring the left bar into line with it.
    bool leftBarWanted = GetFullscreenFlag() == 0;
    if (page == kPageManual || page == kPageHome)
        leftBarWanted = false;

    if (page > kLastPage || !m_childFrame)
        return false;
    // An unregistered number within the page table gives null and gets a placeholder instead, so
    // only numbers above kLastPage are refused here.
    CMainChildDlg* view = CreateRegisteredPage(page);
    if (!view)
        view = new CPlaceholderPage(page);

    bool layoutChanged = false;
    // Compares the bar's own style bit and not its visibility on screen, which would also be false
    // while the frame itself is still hidden. Bars already in the wanted state cause no new
    // layout.
    if (m_leftBar && m_leftBar->GetSafeHwnd() && bool(m_leftBar->GetStyle() & WS_VISIBLE) != leftBarWanted) {
        m_leftBar->ShowWindow(leftBarWanted ? SW_SHOWNOACTIVATE : SW_HIDE);
        layoutChanged = true;
    }
    // The bottom bar is hidden on any page switch, whichever page is shown, and nothing in this
    // method shows it again.
    if (m_bottomBar && m_bottomBar->GetSafeHwnd() && (m_bottomBar->GetStyle() & WS_VISIBLE)) {
        m_bottomBar->ShowWindow(SW_HIDE);
        layoutChanged = true;
    }
    if (layoutChanged)
        RecalcLayout();

    // The child frame takes over the page only on success; after a failure it still belongs to
    // this method and is deleted. m_currentPage changes only after success, so it keeps naming the
    // page that was shown before.
    if (!m_childFrame->SetPage(view, "", this)) {
        delete view;
        return false;
    }
    m_currentPage = page;
    UpdateTitle();
    return true;
}

CMainChildDlg* CMainFrame::CreatePrintPage() { return CreateRegisteredPage(kPrintPreviewPage); }

void CMainFrame::UpdateTitle()
{
    // Without a file the title is string 128, else the file name. For a read-only file, string
    // 30465 with the name put in replaces that title.
    const CString file = GetCurrentDataFile();
    CString title = file.IsEmpty() ? LoadStringId(128) : GetFileNamePart(file);
    if (IsDataFileReadOnly())
        FormatStringResource(title, 30465, GetFileNamePart(file));
    SetWindowText(title);
}

void CMainFrame::OnReadOnlyNotice() { ShowReadOnlyNotice(); }

void CMainFrame::ShowCurrentFile()
{
    const MainFrameBars& bars = GetMainFrameBars();
    if (bars.showCurrentFile && m_leftBar && m_leftBar->GetSafeHwnd())
        bars.showCurrentFile(m_leftBar.get());
}

void CMainFrame::ShowCurrentPageAgain()
{
    // False records nothing here, because the page equals m_currentPage. ShowView also renews the
    // title, so only the left bar remains to be told about the file.
    ShowView(m_currentPage, false);
    ShowCurrentFile();
}

// ---- navigation ---------------------------------------------------------------------------

void CMainFrame::OnHome()
{
    // Cleared before the switch, so that the page ShowView records on leaving stays in the
    // history; the other order would wipe it too.
    ClearHistory();
    ShowView(kPageHome, false);
}

// Posted, not called, so the page changes only after the current message has been handled.
void CMainFrame::OnBook() { PostMessage(WM_COMMAND, ID_SHOW_BANK, 0); }

void CMainFrame::OnUpdateFullscreenButton(CCmdUI* pCmdUI)
{
    // The view and home buttons of the command bar exist in full-screen mode only.
    if (auto* bar = dynamic_cast<CMetroBarCtrl*>(pCmdUI->m_pOther))
        bar->ShowButton(pCmdUI->m_nID, GetFullscreenFlag() == 1);
}

// ---- file commands ------------------------------------------------------------------------

bool CMainFrame::OpenFile(const CString& path)
{
    if (!FileExists(path)) {
        CString text;
        FormatStringId(text, 131, path);
        ShowHtmlMessage(text, MB_ICONWARNING);
        return false;
    }
    // OpenDataFile gets a modifiable copy, since the caller's path is const.
    CString opened = path;
    if (!OpenDataFile(opened, true))
        return false;
    ShowCurrentPageAgain();
    return true;
}

void CMainFrame::OnOpen()
{
    const CString path = ChooseDataFileToOpen(this);
    if (!path.IsEmpty())
        OpenFile(path);
}

void CMainFrame::OnRecentFile(UINT id)
{
    // Stays -1 for a command outside the table. The list may hold fewer than five files: with two
    // entries, command 32810 gives position 2 and is ignored.
    int entry = -1;
    for (int i = 0; i < 5; ++i)
        if (ID_RECENT_IDS[i] == id)
            entry = i;
    CMyStringArray& recent = GetRecentFiles();
    if (entry < 0 || entry >= recent.GetSize())
        return;
    // Copied out of the list, as a reference into it would not survive if the list were rearranged
    // during opening.
    const CString path = recent[entry];
    OpenFile(path);
}

void CMainFrame::OnNewFile()
{
    if (RunNeuDlg(this))
        ShowCurrentPageAgain();
}

void CMainFrame::OnSearch()
{
    // Without a registered dialog the result page is shown directly; a dialog that returns false
    // keeps the current page.
    if (const auto& dialog = GetMainFrameDialogs().searchBookings)
        if (!dialog(this))
            return;
    ShowView(kPageSearchResult, false);
}

void CMainFrame::OnListFontSize()
{
    const auto& dialog = GetMainFrameDialogs().listFontSize;
    if (!dialog)
        return;
    CStammdaten settings;
    const int size = dialog(this, settings.GetFontSize());
    // Zero or less means that no size was chosen, and neither the setting nor the lists change.
    if (size <= 0)
        return;
    settings.WriteLocalInt("FontSize", size);
    // The setting is written in any case, but the page is rebuilt only when the size differs from
    // the one the lists use now.
    if (size != CNewListCtrl6::GetListFontSize()) {
        CNewListCtrl6::SetListFontSize(size);
        ShowView(m_currentPage, false);
    }
}

void CMainFrame::OnUpdateListFontSize(CCmdUI* pCmdUI) { pCmdUI->Enable(bool(GetMainFrameDialogs().listFontSize)); }

void CMainFrame::OnFindFiles()
{
    const CString path = RunDataFileSearch(this);
    if (!path.IsEmpty())
        OpenFile(path);
}

void CMainFrame::OnUpdateFileCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(!GetCurrentDataFile().IsEmpty()); }

void CMainFrame::OnSaveCopy()
{
    const CString current = GetCurrentDataFile();
    if (current.IsEmpty())
        return;
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.filter.Format("%s (*.tvlx)|*.tvlx|%s (*.tvl)|*.tvl|%s (*.*)|*.*||", LoadStringId(418).GetString(),
                          LoadStringId(352).GetString(), LoadStringId(29081).GetString());
    CString name;
    name.Format("Kopie %s", GetFileNamePart(current).GetString());   // string 353, not translated
    request.proposedName = ChangeExtToTvlx(name);
    request.folder = GetFolderPart(current);
    request.defaultExt = "tvlx";
    request.confirmOverwrite = false;  // asked below, with a safety copy
    const CString target = RunFileDialog(this, request);
    // An empty target means the file dialog gave no path. The overwrite question comes last, so it
    // is asked only for a real target.
    if (target.IsEmpty() || !ConfirmOverwritingFile(target))
        return;
    if (!SaveDataFileCopy(current, target))
        ShowFileErrorBox(target);
}

void CMainFrame::OnSaveAs()
{
    const CString current = GetCurrentDataFile();
    if (current.IsEmpty())
        return;
    FileDialogRequest request;
    request.mode = FileDialogMode::Save;
    request.filter.Format("%s (*.tvl)|*.tvl|%s (*.*)|*.*||", LoadStringId(352).GetString(),
                          LoadStringId(29081).GetString());
    request.proposedName = GetFileNamePart(current);
    request.folder = GetFolderPart(current);
    request.defaultExt = "tvl";
    request.confirmOverwrite = false;  // asked below, with a safety copy
    const CString target = RunFileDialog(this, request);
    // Choosing the open file itself ends the command before the overwrite question, so the file is
    // not copied onto itself.
    if (target.IsEmpty() || target == current || !ConfirmOverwritingFile(target))
        return;
    if (!SaveDataFileCopy(current, target))
        return;
    // A package is no data file: it is written like a copy, and the open file stays.
    if (GetExtension(target).CompareNoCase("tvlx") == 0)
        return;
    // The top entry is removed before the new file is opened; afterwards the top entry could
    // already be the new file.
    CMyStringArray& recent = GetRecentFiles();
    if (recent.GetSize() > 0)
        recent.RemoveAt(0);
    CString opened = target;
    if (!OpenDataFile(opened, false))
        return;
    ShowCurrentPageAgain();
}

void CMainFrame::OnSplitView()
{
    // Acts only on flag 1, as OnFullscreen acts only on 0, so choosing the mode already in use
    // neither writes the setting nor rebuilds the page.
    if (GetFullscreenFlag() != 1)
        return;
    SetFullscreenFlag(0);
    CStammdaten().WriteGlobalInt("Fullscreen", 0);
    ShowView(m_currentPage, false);
}

void CMainFrame::OnUpdateSplitView(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetFullscreenFlag() == 0 ? 1 : 0);
}

void CMainFrame::OnFullscreen()
{
    if (GetFullscreenFlag() != 0)
        return;
    // The flag must change before ShowView, which reads it to decide on the left bar; the setting
    // is stored as well.
    SetFullscreenFlag(1);
    CStammdaten().WriteGlobalInt("Fullscreen", 1);
    ShowView(m_currentPage, false);
}

void CMainFrame::OnUpdateFullscreen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetFullscreenFlag() == 1 ? 1 : 0);
}

void CMainFrame::OnSendFile()
{
    // The callback is the one RegisterMailCommands provides. While it is not set, this does
    // nothing and OnUpdateSendFile disables the command.
    if (const auto& send = GetMainFrameDialogs().sendBookkeeping)
        send(this);
}

void CMainFrame::OnUpdateSendFile(CCmdUI* pCmdUI) { pCmdUI->Enable(bool(GetMainFrameDialogs().sendBookkeeping)); }
