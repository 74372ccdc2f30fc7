/*
 * Builds the main window's bars and page area, switches pages and answers the frame-wide commands.
 * OnCreate makes the child frame, then the bars, then registers the frame as page host and as
 * receiver of main-window requests; OnDestroy takes these back. ShowPage and ShowPrintPage record
 * the page being left, host a new one and only then change the current page id, while OnBack pops
 * the record. RecalcLayout runs on size changes and bar toggles and hands the child frame what the
 * visible bars leave. Several menu commands just post another command, which is routed again from
 * the shown page on.
 */
#include "dialogs/NewFrame.h"

#include "controls/DarkWnd.h"
#include "controls/DesignTable.h"
#include "dialogs/CloudFrameServices.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/MainChildDlg.h"
#include "dialogs/NewDialogBar.h"
#include "dialogs/UniInfoDlg.h"
#include "dialogs/UniSpracheWaehlenDlg.h"
#include "foundation/AppInfo.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonValue.h"
#include "foundation/MainWndBridge.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"

#include <QWidget>
#include "platform/App.h"
#include "platform/Dc.h"
#include "platform/Shell.h"

namespace {
bool g_restartRequested = false;

/// Whether a bar is shown itself (also while the frame is still hidden).
bool IsShown(const CWnd* wnd) { return wnd->GetSafeHwnd() && (wnd->GetStyle() & WS_VISIBLE); }
}  // namespace

void SetRestartRequested(bool on) { g_restartRequested = on; }
bool IsRestartRequested() { return g_restartRequested; }

BEGIN_MESSAGE_MAP(CNewFrame, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_FRAME_CHOOSE_LANGUAGE, &CNewFrame::OnChooseLanguage)
    ON_COMMAND(ID_CHANGELANGUAGE, &CNewFrame::OnLanguageChanged)
    ON_COMMAND(ID_FRAME_EXIT, &CNewFrame::OnExit)
    ON_COMMAND(ID_APP_EXIT, &CNewFrame::OnAppExit)
    ON_COMMAND(ID_APP_ABOUT, &CNewFrame::OnAbout)
    ON_COMMAND(ID_PELMAROT, &CNewFrame::OnHomepage)
    ON_COMMAND(ID_FRAME_MANUAL, &CNewFrame::OnManual)
    ON_COMMAND(ID_FRAME_BACK, &CNewFrame::OnBack)
    ON_COMMAND(ID_FRAME_COMMAND_BAR_KEYS, &CNewFrame::OnCommandBarKeys)
    ON_UPDATE_COMMAND_UI(ID_FRAME_BACK, &CNewFrame::OnUpdateBack)
    ON_COMMAND(ID_FRAME_INFO, &CNewFrame::OnInfo)
    ON_COMMAND(ID_FRAME_VIEW_TOOLBAR, &CNewFrame::OnViewToolbar)
    ON_UPDATE_COMMAND_UI(ID_FRAME_VIEW_TOOLBAR, &CNewFrame::OnUpdateViewToolbar)
    ON_COMMAND(ID_VIEW_TOOLBAR, &CNewFrame::OnToggleCommandBar)
    ON_COMMAND(ID_FRAME_VIEW_STATUSBAR, &CNewFrame::OnViewStatusBar)
    ON_UPDATE_COMMAND_UI(ID_FRAME_VIEW_STATUSBAR, &CNewFrame::OnUpdateViewStatusBar)
    ON_UPDATE_COMMAND_UI(ID_FRAME_ONLINE, &CNewFrame::OnUpdateOnline)
    ON_COMMAND(ID_APP_EXIT_RESTART, &CNewFrame::OnRestart)
    ON_MESSAGE(WM_GETHOTKEY, &CNewFrame::OnGetHotKey)
END_MESSAGE_MAP()

CNewFrame::CNewFrame() = default;

CNewFrame::~CNewFrame()
{
    if (GetPageHost() == this)
        SetPageHost(nullptr);
}

BOOL CNewFrame::CreateFrame(const char* title, DWORD style)
{
    CString text = title ? CString(title) : LoadStringId(57344);
    // WM_CREATE runs inside this call, so a derived frame sets m_leftBarWanted, m_commandBarWanted
    // and the other settings before it.
    return CreateEx(0, nullptr, text, style, CRect(0, 0, 1024, 700), nullptr, 0);
}

int CNewFrame::OnCreate(LPCREATESTRUCT)
{
    // The child frame first: the bars' set-up may already ask for the page.
    m_childFrame = std::make_unique<CMainChildFrame>();
    if (!m_childFrame->Create(this)) {
        m_childFrame.reset();
        return -1;
    }
    if (m_leftBarWanted) {
        m_leftBar = std::make_unique<CNewDialogBar>();
        if (!m_leftBar->Create(this, IDD_FRAME_LEFT_BAR, CBRS_LEFT, IDC_FRAME_LEFT_BAR))
            return -1;
        // The child frame gets a plain pointer; m_leftBar stays the owner.
        m_childFrame->SetLeftBar(m_leftBar.get());
    }
    if (m_commandBarWanted) {
        if (!m_commandBar.Create(this, IDD_METROBAR, m_commandBarStyle, IDC_FRAME_COMMAND_BAR))
            return -1;
        AddDockedBar(&m_commandBar);
        // The cloud bar is optional: without the factory function, or when the bar comes without a
        // window, nothing is docked and creation goes on.
        if (const auto& make = GetCloudFrameServices().createStatusBar) {
            m_cloudBar = make(this);
            if (m_cloudBar && m_cloudBar->GetSafeHwnd()) {
                m_cloudBar->ShowWindow(m_cloudBarShown ? SW_SHOWNOACTIVATE : SW_HIDE);
                AddDockedBar(m_cloudBar.get());
            }
        }
    }
    // Docked last though created before the command bar, since RecalcLayout serves the bars in
    // this order: a command bar at the top takes the full width, and the left bar begins below it.
    if (m_leftBar)
        AddDockedBar(m_leftBar.get());
    SetPageHost(this);
    // Below this every page would have to drop or overlap what it shows.
    if (QWidget* widget = GetWidget())
        widget->setMinimumSize(DpiScale(kMinFrameWidth), DpiScale(kMinFrameHeight));
    SetMainWndHandler(GetWidget(), [this](WPARAM code, std::unique_ptr<XJsonValue> value) {
        return OnUiCommand(code, std::move(value));
    });
    return 0;
}

void CNewFrame::OnDestroy()
{
    CDarkWnd::RemoveAll();
    // The handler set in OnCreate captures this. It is cleared before the page and the bars go, so
    // that no request meets a half-dismantled frame.
    ClearMainWndHandler();
    if (m_commandBar.GetSafeHwnd())
        m_commandBar.DestroyWindow();
    if (m_childFrame) {
        m_childFrame->ClosePage();
        m_currentPage = 0;
    }
    m_dockedBars.clear();
    if (GetPageHost() == this)
        SetPageHost(nullptr);
    CWnd::OnDestroy();
}

// Only the application's main window ends the message loop here. With m_bAutoDelete set, the frame
// must have been made with new, and nothing may use a member after the delete.
void CNewFrame::PostNcDestroy()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    if (m_bAutoDelete)
        delete this;
}

void CNewFrame::AddDockedBar(CDialogBar* bar)
{
    if (bar)
        m_dockedBars.push_back(bar);
}

void CNewFrame::ShowDockedBar(CDialogBar* bar, bool show)
{
    if (!bar || !bar->GetSafeHwnd() || IsShown(bar) == show)
        return;
    bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
}

// rest starts as the whole client area and shrinks by one strip per visible bar. With 1000 by 600,
// a top bar 90 high and then a left bar 200 wide, the top bar gets 1000 by 90, the left bar 200 by
// 510 and the child frame 800 by 510 at (200, 90).
void CNewFrame::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect rest;
    GetClientRect(&rest);
    for (CDialogBar* bar : m_dockedBars) {
        if (!IsShown(bar))
            continue;
        CRect own;
        bar->GetWindowRect(&own);
        const DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
        CRect place = rest;
        if (align & CBRS_ALIGN_TOP) {
            place.bottom = std::min(rest.bottom, rest.top + own.Height());
            rest.top = place.bottom;
        } else if (align & CBRS_ALIGN_BOTTOM) {
            place.top = std::max(rest.top, rest.bottom - own.Height());
            rest.bottom = place.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            // A bar with no width yet falls back on its default width; otherwise it would take no
            // strip.
            const int width = own.Width() > 0 ? own.Width() : bar->m_sizeDefault.cx;
            place.right = std::min(rest.right, rest.left + width);
            rest.left = place.right;
        } else if (align & CBRS_ALIGN_RIGHT) {
            const int width = own.Width() > 0 ? own.Width() : bar->m_sizeDefault.cx;
            place.left = std::max(rest.left, rest.right - width);
            rest.right = place.left;
        } else {
            // A bar with none of the four alignments is neither moved nor given room.
            continue;
        }
        bar->SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_childFrame && m_childFrame->GetSafeHwnd())
        m_childFrame->SetWindowPos(nullptr, rest.left, rest.top, std::max(0, int(rest.Width())),
                                   std::max(0, int(rest.Height())), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CNewFrame::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

BOOL CNewFrame::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetDesignColor(0));
    return TRUE;
}

// ---- pages ------------------------------------------------------------------------------

CMainChildDlg* CNewFrame::CreatePage(UINT) { return nullptr; }
CMainChildDlg* CNewFrame::CreatePrintPage() { return nullptr; }

// Showing the current id again builds a fresh page without a history entry, as OnLanguageChanged
// does. The current id and the title change only after the page is hosted.
bool CNewFrame::ShowPage(UINT id, bool noHistory)
{
    // The page being left is recorded first; a failed switch keeps the entry.
    if (id != m_currentPage && !noHistory)
        RecordCurrentPage();
    if (!m_childFrame)
        return false;
    CMainChildDlg* page = CreatePage(id);
    if (!page)
        return false;
    if (!m_childFrame->SetPage(page, "", this)) {
        // The child frame takes the page over only on success; after a failure it still belongs to
        // this method.
        delete page;
        return false;
    }
    m_currentPage = id;
    UpdateTitle();
    return true;
}

bool CNewFrame::ShowPrintPage()
{
    // Repeating the preview records nothing. Leaving it through the ShowPage above records 101,
    // and OnBack then gets the page from CreatePage, not from CreatePrintPage.
    if (m_currentPage != kPrintPreviewPage)
        RecordCurrentPage();
    if (!m_childFrame)
        return false;
    CMainChildDlg* page = CreatePrintPage();
    if (!page)
        return false;
    if (!m_childFrame->SetPage(page, "", this)) {
        delete page;
        return false;
    }
    m_currentPage = kPrintPreviewPage;
    UpdateTitle();
    return true;
}

void CNewFrame::UpdateTitle()
{
    SetWindowText(LoadStringId(57344));
}

bool CNewFrame::OnAppMessage(UINT id, XJsonValue* value)
{
    CMainChildDlg* page = GetShownPage();
    if (!page || !page->GetSafeHwnd())
        return false;
    return page->ForwardToOwnedDialogs(id, value) != FALSE;
}

// Message boxes are answered here and need no page. Live-sync data is applied when the cloud
// functions are there and sync is on, and then goes on to the shown page too. value is freed on
// return, so receivers get a pointer that is good for the length of the call.
LRESULT CNewFrame::OnUiCommand(WPARAM id, std::unique_ptr<XJsonValue> value)
{
    if (!value)
        return 0;
    if (id == UICMD_MESSAGEBOX)
        return ShowHtmlMessageFromJson(*value);
    if (id == UICMD_LIVESYNC) {
        const CloudFrameServices& cloud = GetCloudFrameServices();
        if (cloud.liveSyncOn && cloud.applyLiveSync && cloud.liveSyncOn())
            cloud.applyLiveSync(*value);
    }
    return OnAppMessage(UINT(id), value.get()) ? 1 : 0;
}

LRESULT CNewFrame::OnGetHotKey(WPARAM wParam, LPARAM lParam)
{
    // The same request posted to the window directly: lParam is a heap value
    // that this side deletes.
    return OnUiCommand(wParam, std::unique_ptr<XJsonValue>(reinterpret_cast<XJsonValue*>(lParam)));
}

CMainChildDlg* CNewFrame::GetShownPage() { return m_childFrame ? m_childFrame->GetPage() : nullptr; }

CMetroBar* CNewFrame::GetCommandBar() { return m_commandBar.GetSafeHwnd() ? &m_commandBar : nullptr; }

BOOL CNewFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The shown page first (and for its commands the application), then the
    // frame's own map, then the application object.
    if (m_childFrame && m_childFrame->GetSafeHwnd() && m_childFrame->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp())
        return app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

BOOL CNewFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (CMetroBarCtrl::HandleDropDownNotify(this, lParam, pResult))
        return TRUE;
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CNewFrame::ApplyMetroColor()
{
    if (!m_commandBar.GetSafeHwnd() || !m_commandBar.m_pageHalf.GetSafeHwnd())
        return;
    // New colours first, then the images, then the repaint. No RDW_ALLCHILDREN is passed, so the
    // inner control gets a RedrawWindow call of its own.
    m_commandBar.m_pageHalf.SetColors(GetDesignColor(35));
    m_commandBar.m_pageHalf.RebuildImages();
    m_commandBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_commandBar.m_pageHalf.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---- frame commands -----------------------------------------------------------------------

void CNewFrame::RecordCurrentPage()
{
    CMainChildDlg* page = GetShownPage();
    // The two lists run in parallel by index. The resize fills in default entries should m_history
    // have grown alone, so the new pair lands at the same index. A page without a window is
    // recorded with a default state.
    m_historyAnsicht.resize(size_t(m_history.GetSize()));
    m_historyAnsicht.push_back(page && page->GetSafeHwnd() ? page->GetAnsicht() : PageAnsicht());
    m_history.Add(m_currentPage);
}

void CNewFrame::ClearHistory()
{
    m_history.RemoveAll();
    m_historyAnsicht.clear();
}

void CNewFrame::OnBack()
{
    const int count = m_history.GetSize();
    if (count == 0)
        return;
    // With history 10, 11 and page 12 shown, 11 is taken off and shown, and 10 remains. The entry
    // is gone even when ShowPage then fails.
    const UINT id = UINT(m_history[count - 1]);
    m_history.RemoveAt(count - 1);
    // Brings the second list to the old entry count, so back() exists and belongs to the popped
    // id.
    m_historyAnsicht.resize(size_t(count));
    const PageAnsicht ansicht = std::move(m_historyAnsicht.back());
    m_historyAnsicht.pop_back();
    // The page is filled anew; the sort and the marks the user left it
    // with come back.
    if (ShowPage(id, true) && m_currentPage == id)
        if (CMainChildDlg* page = GetShownPage(); page && page->GetSafeHwnd())
            page->SetAnsicht(ansicht);
}

void CNewFrame::OnCommandBarKeys()
{
    CMetroBar* bar = GetCommandBar();
    if (bar && bar->IsWindowVisible() && bar->m_pageHalf.GetSafeHwnd())
        bar->m_pageHalf.SetFocus();
}

void CNewFrame::OnUpdateBack(CCmdUI* pCmdUI) { pCmdUI->Enable(m_history.GetSize() > 0); }

void CNewFrame::OnChooseLanguage()
{
    const CString& file = CAppInfo::Get().m_languageFile;
    if (file.IsEmpty())
        return;
    // Posted, so the page is rebuilt after the dialog has returned and this handler is done.
    if (ChooseLanguage(file, this))
        PostMessage(WM_COMMAND, ID_CHANGELANGUAGE, 0);
}

void CNewFrame::OnLanguageChanged()
{
    // The page is built again with the new texts; nothing is recorded.
    ShowPage(m_currentPage, true);
    if (m_leftBar && m_leftBar->GetSafeHwnd())
        m_leftBar->Reinitialize();
    UpdateTitle();
}

// The exit runs in steps: this posts ID_APP_EXIT, whose handler here posts WM_CLOSE, so a page can
// handle ID_APP_EXIT before the frame does.
void CNewFrame::OnExit() { PostMessage(WM_COMMAND, ID_APP_EXIT, 0); }

void CNewFrame::OnAppExit() { PostMessage(WM_CLOSE, 0, 0); }

void CNewFrame::OnRestart()
{
    SetRestartRequested(true);
    PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
}

void CNewFrame::OnAbout()
{
    CUniInfoDlg dlg(this);
    dlg.DoModal();
}

void CNewFrame::OnInfo() { PostMessage(WM_COMMAND, ID_APP_ABOUT, 0); }

void CNewFrame::OnHomepage() { OpenUrlOnDesktop(GetHomepageUrl(GetLanguageCode())); }

void CNewFrame::OnManual()
{
    // Design id 14 chooses the manual: 0 does nothing, another command is posted in its place, and
    // ID_FRAME_MANUAL itself opens the local files, as posting it would end up here again.
    const UINT command = UINT(GetDesignId(14));
    if (command != ID_FRAME_MANUAL) {
        if (command)
            PostMessage(WM_COMMAND, command, 0);
        return;
    }
    // Language index 0 uses handbuch/index.htm; another one with the code en uses
    // handbuch_en/index.htm.
    CString folder = "handbuch";
    if (GetSprachIndex() != 0)
        folder += "_" + GetLanguageCode();
    OpenLocalFileOnDesktop(GetProgramFile(folder + "/index.htm"));
}

void CNewFrame::OnViewToolbar() { PostMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0); }

void CNewFrame::OnToggleCommandBar()
{
    if (m_commandBar.GetSafeHwnd())
        ShowDockedBar(&m_commandBar, !IsShown(&m_commandBar));
}

void CNewFrame::OnUpdateViewToolbar(CCmdUI* pCmdUI)
{
    if (!m_commandBar.GetSafeHwnd()) {
        // Without a command bar the item's state is left to the next handler in the route.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(IsShown(&m_commandBar) ? 1 : 0);
}

// There is no status bar: the window shows no command prompts.
void CNewFrame::OnViewStatusBar() {}

void CNewFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }

void CNewFrame::OnUpdateOnline(CCmdUI* pCmdUI)
{
    const auto& online = GetCloudFrameServices().isOnline;
    // An empty function counts as offline and disables the item.
    pCmdUI->Enable(online && online());
}
