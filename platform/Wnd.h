#pragma once
// CWnd: a window of the program over a Qt widget.
//
// A window (HWND) has a class ("Button", "Edit", "#32770" for dialogs, or a
// name the program chose), style bits, an id, a text, a parent or owner and
// children. Its C++ object (this class or a derived one) receives the
// window's messages through its message map; what no handler takes goes to
// the default handling of the window's class, which is also what a handler
// reaches by calling the base class's handler (Default()).
//
// Messages come from Qt events (mouse, keys, painting, focus, size, timers)
// and from SendMessage/PostMessage. SendMessage from a worker thread waits
// until the user-interface thread has handled the message, and answers 0 when
// the window no longer exists. A window may be destroyed while one of its
// messages is handled: the layer checks liveness after every dispatch, and
// handlers must touch no members after a call that may close the window.
#include "platform/CString.h"
#include "platform/Gdi.h"
#include "platform/MessageMap.h"

using LPINT = int*;

class CDC;
class CDataExchange;
class CFont;
class CMenu;
class CScrollBar;
class QWidget;
struct WndState;

struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;
enum : UINT { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_DISABLENOSCROLL = 0x8, SIF_TRACKPOS = 0x10,
              SIF_ALL = 0x17 };

class CWnd : public CCmdTarget
{
public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    /// The object attached to a live window; null for null or a dead handle.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

    // ---- creation and destruction ----
    /// Creates a child (WS_CHILD) or top-level window of class \p lpszClassName
    /// (null: a plain window); \p rect in the parent's client coordinates.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                  LPVOID lpParam = nullptr);
    /// Destroys the window and its children: WM_DESTROY goes to each (children
    /// after their parent), then PostNcDestroy. False when there is no window.
    virtual BOOL DestroyWindow();
    /// Attaches this object to an existing window (e.g. a template control);
    /// the window's messages come here from now on.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    BOOL Attach(HWND hWnd) { return SubclassWindow(hWnd); }
    HWND Detach() { return UnsubclassWindow(); }

    // ---- messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    /// The message being handled on this thread (null outside a handler).
    static const MSG* GetCurrentMessage();

    // ---- attributes ----
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    /// Changes style bits; SWP_* flags in \p nFlags are applied afterwards
    /// (SWP_FRAMECHANGED re-reads the border). The control follows the new bits.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    CString GetWindowTextString() const;
    int GetWindowTextLength() const;
    CString GetClassName() const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    void SetIcon(HICON, BOOL) {}

    // ---- hierarchy ----
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetTopLevelParent() const;
    CWnd* GetParentOwner() const;
    CWnd* GetDlgItem(int nID) const;
    /// GW_CHILD, GW_HWNDFIRST/LAST/NEXT/PREV (siblings in creation order), GW_OWNER.
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return GetWindow(nFlag); }
    CWnd* GetTopWindow() const { return GetWindow(GW_CHILD); }
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    BOOL IsChild(const CWnd* pWnd) const;
    static CWnd* GetFocus();
    CWnd* SetFocus();
    static CWnd* GetCapture();
    CWnd* SetCapture();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow() { return GetActiveWindow(); }
    static CWnd* GetDesktopWindow();

    // ---- state and geometry ----
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    /// See ::SetLayeredWindowAttributes.
    BOOL SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    /// \p pWndInsertAfter: &wndTop, &wndBottom or a sibling; SWP_* flags.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    /// In screen coordinates.
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop();
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT) {}
    /// Paints pending invalid parts now.
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL bRedraw = TRUE);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    /// A DC for measuring, or for drawing while the window paints; release with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC() { return GetDC(); }
    int ReleaseDC(CDC* pDC);
    /// Dialog units of this dialog's font to pixels.
    void MapDialogRect(LPRECT lpRect) const;
    /// Shows a message box (answered by the test driver in headless runs).
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // ---- dialog items ----
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    /// Data exchange: FALSE fills the controls from the members, TRUE reads
    /// them back (FALSE returned when a field is invalid; the focus is on it).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    /// The same for the one control \p nIDC (0: all of them): the DDX_ calls
    /// of the other controls pass over theirs, so a refusal can only be this
    /// field's. Code between the calls runs as well and sees their members
    /// unchanged.
    BOOL UpdateField(int nIDC, BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    /// Enables the child buttons by their command handlers in \p pTarget.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // ---- scroll bars of WS_VSCROLL / WS_HSCROLL windows ----
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    /// Range, page and position as the masks say. Without SIF_DISABLENOSCROLL
    /// the bar shows only while the range is larger than a page (the window's
    /// WS_VSCROLL / WS_HSCROLL follows); with it the bar is disabled instead.
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;

    // ---- overridables ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    /// The class's default handling of a message.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    /// A notification or drawing request this control sent its parent, handed
    /// back to it first (reflected entries, DrawItem of the control classes).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    /// Sees key messages before the focused control; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    /// Last call after the window is gone; classes that delete themselves do it here.
    virtual void PostNcDestroy();
    /// Offers a command to this window's map (and derived routing).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    /// The Qt widget of the window, null when there is none. For layer code and tests.
    QWidget* GetWidget() const;

protected:
    /// Runs the class's default handling of the message being handled.
    LRESULT Default();

    // Handlers reached through ON_WM_* entries; each runs the default handling.
    int OnCreate(LPCREATESTRUCT) { return int(Default()); }
    void OnDestroy() { Default(); }
    void OnClose() { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return BOOL(Default()); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnEnable(BOOL) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnRButtonDblClk(UINT, CPoint) { Default(); }
    void OnMButtonDown(UINT, CPoint) { Default(); }
    void OnMButtonUp(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
    void OnMouseLeave() { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
    /// Default: the control's own reflected CtlColor, else the class default.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    /// Default: hands the request to the control (its DrawItem).
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
    void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    void OnCaptureChanged(CWnd*) { Default(); }
    UINT OnGetDlgCode() { return UINT(Default()); }
    void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    void OnTimeChange() { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }

    DECLARE_MESSAGE_MAP()

private:
    friend struct WndAccess;
    BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

/// Sentinels of SetWindowPos.
extern const CWnd wndTop;
extern const CWnd wndBottom;
extern const CWnd wndTopMost;
extern const CWnd wndNoTopMost;

enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : UINT { SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
              SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
              SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8 };

class CScrollBar : public CWnd
{
};

// ---- the same operations on handles ----------------------------------------------

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Queues the message for the user-interface thread; safe from any thread.
/// False when the window does not exist (at the time of posting).
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL DestroyWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nID);
int GetDlgCtrlID(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT nCmd);
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);
int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount);
int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount);
BOOL SetWindowText(HWND hWnd, LPCTSTR lpString);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
/// While a change of the focus is told (WM_SETFOCUS, WM_KILLFOCUS and the
/// notifications sent from them): true when a mouse press moved the focus,
/// false for keys, code and windows coming and going.
bool IsFocusMovedByMouse();
HWND GetCapture();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetActiveWindow();
HWND GetForegroundWindow();
HWND WindowFromPoint(POINT pt);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
/// Top-level windows, the most recently activated first.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
/// All descendants, each parent before its children, siblings in creation order.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
/// Sets the cursor of the window whose mouse message is being handled (or
/// of the window under the mouse); returns the previous one.
HCURSOR SetCursor(HCURSOR hCursor);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int x, int y);
/// State of a key as of the message being handled: bit 15 set while it is down.
short GetKeyState(int nVirtKey);
short GetAsyncKeyState(int nVirtKey);
BOOL MessageBeep(UINT uType);
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);
/// Registers a window class name for Create; returns the name.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
/// Layered top-level windows (WS_EX_LAYERED): the whole window is shown with
/// a constant opacity (LWA_ALPHA). A colour key is kept but only reported.
/// WS_EX_TRANSPARENT windows take no mouse input; WS_EX_TOOLWINDOW and
/// WS_EX_TOPMOST stay above their owner. A WS_EX_NOACTIVATE child takes no
/// keys from a click, as a toolbar; SetFocus still gives them to it.
enum : DWORD { LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2 };
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);

/// WM_NCCALCSIZE with wParam TRUE carries this record: rgrc[0] is the new
/// window rectangle (parent client coordinates); a handler that shrinks it
/// sets the client area within the window. The layer asks single-line edits
/// when their size or frame changes; the default keeps the whole window.
struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    void* lppos = nullptr;
};
using LPNCCALCSIZE_PARAMS = NCCALCSIZE_PARAMS*;

enum : UINT { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8, CS_OWNDC = 0x20,
              CS_CLASSDC = 0x40, CS_PARENTDC = 0x80, CS_NOCLOSE = 0x200, CS_SAVEBITS = 0x800,
              CS_DROPSHADOW = 0x20000 };

/// The user settings the controls ask for. SPI_GETKEYBOARDDELAY: 0..3 (the
/// first repeat after 250 ms per step plus 250), SPI_GETKEYBOARDSPEED: 0..31
/// (repeats from about 2.5 to 30 per second), SPI_GETWHEELSCROLLLINES; each
/// written as an int (UINT for the wheel lines) to \p pvParam. This desktop
/// gives the usual values 1, 31 and 3. SPI_GETWORKAREA writes the RECT
/// that windows may cover: the fixed screen (GetScreenSize) less a task bar,
/// within the free area of the desktop's screen where there is one. FALSE
/// for other actions.
enum : UINT { SPI_GETKEYBOARDSPEED = 0x000A, SPI_GETKEYBOARDDELAY = 0x0016, SPI_GETWORKAREA = 0x0030,
              SPI_GETWHEELSCROLLLINES = 0x0068 };
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
