#pragma once
// The application object: idle processing with command-UI updates, key
// pre-translation (accelerators, dialog keys) and the main window.
//
// The Qt application object (QApplication) is made by main() before any
// window; the layer's message loop is Qt's. Keys pass through
// CWinApp::PreTranslateMessage before they reach the focused control, and when
// the queue is empty after user input or a message, OnIdle runs (in a modal
// dialog's loop the dialog gets WM_KICKIDLE instead).
#include "platform/Wnd.h"

/// Sent at idle time to every window (wParam TRUE): update command states.
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
/// Sent to a modal dialog when its loop is idle.
inline constexpr UINT WM_KICKIDLE = 0x036A;

class CWinApp : public CCmdTarget
{
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;
    CString m_strAppName;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    /// Runs the event loop until the program quits; returns ExitInstance().
    virtual int Run();
    /// Idle work; \p lCount counts the calls since the last message. Returns
    /// TRUE for another call. The base updates the command states of every
    /// visible top-level window (WM_IDLEUPDATECMDUI) on the first call.
    virtual BOOL OnIdle(LONG lCount);
    /// Sees key messages first; the base offers them to the focused window and
    /// its parents up to the top-level window (CWnd::PreTranslateMessage).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    CWnd* GetMainWnd() const { return m_pMainWnd; }
    HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
/// Offers a key message to \p pMsg->hwnd and its parents up to the top-level window.
BOOL WalkPreTranslateTree(MSG* pMsg);
/// Input or a message arrived: idle processing runs again when the queue empties.
void NoteActivity();
/// Runs the idle processing now, as the loop does when it has nothing to do.
void RunIdleProcessing();
/// Forgets the keys GetKeyState reports held because their release never
/// arrived (the window that had them went between press and release).
void ForgetHeldKeys();
/// Connects the layer to the running Qt application (called when the first window is made).
void InstallWindowLayer();
/// Speaks the toolkit's own texts (file dialogs, message box buttons, edit
/// menus) in language \p isoCode ("de", "en", "fr" ...): loads Qt's
/// translation for it in place of the one before. English needs none. False
/// when there is no translation for that language (the texts stay English).
bool SetToolkitLanguage(const char* isoCode);
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
/// Quits the event loop of Run() (what WM_QUIT does); before Run() has
/// started its loop, Run() returns at once when it is called.
void PostQuitMessage(int nExitCode);
