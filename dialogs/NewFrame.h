#pragma once
// CNewFrame: the base of the program's main window. It owns the window's
// furniture and the mechanics of page switching:
//   - the single child frame (CMainChildFrame) that hosts the shown page;
//   - the command bar at the top (CMetroBar), the cloud status bar at the
//     bottom when the cloud module provides one (dialogs/CloudFrameServices.h),
//     and optionally a left navigation bar from template 24606;
//   - the page history: the page being left is recorded on every switch
//     unless asked not to; "Zurück" (53262) pops it;
//   - frame-wide commands: language, exit, restart, about box, homepage,
//     manual, command bar on/off;
//   - the main-window bridge (foundation/MainWndBridge.h) through which
//     worker threads show message boxes and live-sync data arrives.
//
// Pages are numbered by the derived frame, which builds them in CreatePage
// (or overrides ShowPage and keeps its steps). Commands reach the shown page
// first, then the application object (ids 0x8000..0xEFFF), then the frame.
//
// Bars are placed like docked control bars: in the order they were added,
// each visible bar takes its strip (top, bottom, left or right) of what is
// left of the client area; the child frame gets the rest.
#include <memory>
#include <vector>

#include "controls/MetroBar.h"
#include "dialogs/MainChildDlg.h"
#include "dialogs/MainChildFrame.h"
#include "dialogs/PageHost.h"
#include "foundation/MyArrays.h"
#include "platform/DialogBar.h"
#include "platform/Wnd.h"

class CNewDialogBar;
class XJsonValue;

// Commands of the frame.
inline constexpr UINT ID_FRAME_CHOOSE_LANGUAGE = 53252;
inline constexpr UINT ID_FRAME_EXIT = 53256;
inline constexpr UINT ID_FRAME_MANUAL = 53258;
inline constexpr UINT ID_CHANGELANGUAGE = 53260;
inline constexpr UINT ID_FRAME_BACK = 53262;
inline constexpr UINT ID_FRAME_INFO = 53301;
inline constexpr UINT ID_FRAME_VIEW_TOOLBAR = 53302;
inline constexpr UINT ID_FRAME_VIEW_STATUSBAR = 53304;
inline constexpr UINT ID_FRAME_ONLINE = 53318;
inline constexpr UINT ID_APP_EXIT_RESTART = 53333;
/// F10 or Alt alone: the keys go to the command bar.
inline constexpr UINT ID_FRAME_COMMAND_BAR_KEYS = 53336;
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;
/// The smallest main window (pixels at 96 dpi) in which every page lays out
/// without overlap or loss.
inline constexpr int kMinFrameWidth = 800;
inline constexpr int kMinFrameHeight = 560;
/// The print preview page, shown by ShowPrintPage.
inline constexpr UINT kPrintPreviewPage = 101;
/// Control ids of the bars.
inline constexpr UINT IDC_FRAME_COMMAND_BAR = 59392;
inline constexpr UINT IDC_FRAME_LEFT_BAR = 59397;
inline constexpr UINT IDC_FRAME_CLOUD_BAR = 24716;
inline constexpr UINT IDD_FRAME_LEFT_BAR = 24606;

/// The restart command asks for the program to start again after it ended;
/// the application reads the flag at exit.
void SetRestartRequested(bool on);
bool IsRestartRequested();

class CNewFrame : public CWnd, public CPageHost
{
public:
    CNewFrame();
    ~CNewFrame() override;

    /// Creates the top-level window with the title \p title (the application
    /// title when null) and the window style \p style; WM_CREATE builds the
    /// bars and the child frame. False when any of that fails.
    virtual BOOL CreateFrame(const char* title, DWORD style = WS_OVERLAPPEDWINDOW);

    // ---- pages ----
    /// Shows page \p id: records the current page in the history (when the
    /// id differs and \p noHistory is false; also when the switch then
    /// fails), builds the page (CreatePage) and hosts it. False when the
    /// page cannot be built or its window cannot be made; the shown page
    /// stays then.
    virtual bool ShowPage(UINT id, bool noHistory);
    /// A new page object for \p id (not yet a window), or null; the base has none.
    virtual CMainChildDlg* CreatePage(UINT id);
    /// The print preview page object; the base has none.
    virtual CMainChildDlg* CreatePrintPage();
    /// Shows the print preview page (101), recording the page before it once.
    bool ShowPrintPage();
    /// An application message for the shown page: offered to the page and
    /// the dialogs it owns. False without a page.
    virtual bool OnAppMessage(UINT id, XJsonValue* value);
    /// A request of the main-window bridge: message boxes of worker threads,
    /// live-sync data, messages for the shown page. Returns the answer.
    LRESULT OnUiCommand(WPARAM id, std::unique_ptr<XJsonValue> value);

    UINT GetCurrentPageId() const { return m_currentPage; }
    const CDWordArray& GetHistory() const { return m_history; }
    void ClearHistory();
    CMainChildFrame* GetChildFrame() const { return m_childFrame.get(); }

    /// Sets the command bar's colours again from design colour 35.
    void ApplyMetroColor();
    /// Adds \p bar to the docked bars (placed by its CBRS_ALIGN_* style);
    /// not owned.
    void AddDockedBar(CDialogBar* bar);
    /// Shows or hides a docked bar and places the bars again when that changed.
    void ShowDockedBar(CDialogBar* bar, bool show);

    // CPageHost
    CMainChildDlg* GetShownPage() override;
    CMetroBar* GetCommandBar() override;
    void RecalcLayout() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    // Settings of the derived frame, read by OnCreate.
    int m_leftBarWanted = 1;       ///< create the left bar from template 24606
    int m_cloudBarShown = 0;       ///< show state of the cloud bar after creation
    int m_commandBarWanted = 1;
    DWORD m_commandBarStyle = CBRS_TOP;
    /// The frame deletes itself when its window is gone.
    BOOL m_bAutoDelete = TRUE;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* pDC);
    void PostNcDestroy() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    /// Sets the window title: the translated application title (57344).
    virtual void UpdateTitle();

    void OnChooseLanguage();
    void OnLanguageChanged();
    void OnExit();
    void OnAppExit();
    void OnRestart();
    void OnAbout();
    void OnInfo();
    void OnHomepage();
    void OnManual();
    void OnBack();
    void OnCommandBarKeys();
    void OnUpdateBack(CCmdUI* pCmdUI);
    void OnViewToolbar();
    void OnUpdateViewToolbar(CCmdUI* pCmdUI);
    void OnToggleCommandBar();
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    void OnUpdateOnline(CCmdUI* pCmdUI);
    LRESULT OnGetHotKey(WPARAM wParam, LPARAM lParam);
    /// Records the shown page in the history, with what the user made of
    /// its lists: "Back" shows it again sorted and marked as it was left.
    void RecordCurrentPage();
    DECLARE_MESSAGE_MAP()

protected:
    std::unique_ptr<CMainChildFrame> m_childFrame;
    UINT m_currentPage = 0;
    CDWordArray m_history;
    std::vector<PageAnsicht> m_historyAnsicht;   ///< by history entry
    CMetroBar m_commandBar;
    std::unique_ptr<CDialogBar> m_cloudBar;
    std::unique_ptr<CNewDialogBar> m_leftBar;
    std::vector<CDialogBar*> m_dockedBars;
};
