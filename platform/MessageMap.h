#pragma once
// Command targets and message maps.
//
// Every class that handles messages lists them in a message map:
//
//   class CMyDlg : public CDialog {
//       void OnKalender();
//       void OnUpdateKopieren(CCmdUI* pCmdUI);
//       LRESULT OnProgress(WPARAM, LPARAM);
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_COMMAND(32855, &CMyDlg::OnKalender)
//       ON_UPDATE_COMMAND_UI(33107, &CMyDlg::OnUpdateKopieren)
//       ON_EN_KILLFOCUS(1042, &CMyDlg::OnBetragKillFocus)
//       ON_MESSAGE(WM_USER + 10, &CMyDlg::OnProgress)
//       ON_WM_SIZE()
//   END_MESSAGE_MAP()
//
// An entry binds a message (and for commands and notifications an id range
// and a code) to a member function; the entry's small adapter unpacks the
// message parameters and checks the handler's signature at compile time.
// A message not in a class's map is looked up in its base class's map, then
// goes to the window's default handling.
#include "platform/WinUser.h"

class CCmdTarget;
class CCmdUI;
class CDC;
class CScrollBar;
class CWnd;

/// What ON_WM_CTLCOLOR handlers get: every WM_CTLCOLOR* message arrives as
/// the one pseudo message WM_CTLCOLOR with this record.
struct CtlColorParams {
    CDC* pDC;
    CWnd* pWnd;
    UINT nCtlColor;
};

/// Codes of the command pseudo-notifications in a WM_COMMAND entry.
inline constexpr UINT CN_COMMAND = 0;
inline constexpr UINT CN_UPDATE_COMMAND_UI = 0xFFFFFFFFu;

/// Adapter of one map entry: runs the handler and tells through \p handled
/// whether it took the message (the _EX handlers may decline).
using MsgHandlerFn = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam,
                                 CCmdUI* cmdUI, bool* handled);

struct MsgMapEntry {
    UINT message;   ///< WM_*; WM_COMMAND and WM_NOTIFY for commands and notifications
    UINT code;      ///< notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI; 0 otherwise
    UINT idFirst;   ///< id range of commands and notifications
    UINT idLast;
    MsgHandlerFn fn;
};

struct MsgMap {
    const MsgMap* (*base)();      ///< the base class's map; null for CCmdTarget
    const MsgMapEntry* entries;   ///< ends with an entry whose fn is null
};

/// Finds the entry for a message in \p map or its bases; null when none.
const MsgMapEntry* FindMessageEntry(const MsgMap* map, UINT message, UINT code, UINT id);

/// Base of every object that receives commands.
class CCmdTarget
{
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    /// Routes a command (nCode CN_COMMAND or a control notification) or its
    /// update (CN_UPDATE_COMMAND_UI, pExtra = the CCmdUI) to this object's map.
    /// With \p pHandlerInfo set it only tells whether a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    virtual const MsgMap* GetMessageMap() const { return GetThisMessageMap(); }

protected:
    static const MsgMap* GetThisMessageMap();
};

/// The enabled, checked and text state of one command, asked from its
/// handler at idle time. Subclasses apply the state to a control, a menu item
/// or a command-bar button.
class CCmdUI
{
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
    virtual void SetText(LPCTSTR lpszText);
    /// The handler leaves the decision to the next target in the routing.
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    /// Asks \p pTarget; without a handler and with \p bDisableIfNoHndler the
    /// command is disabled unless a command handler exists. Returns whether a
    /// handler decided.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;         ///< the control or bar being updated, if any
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    // What the handlers set (for callers that apply it themselves).
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bCheckChanged = FALSE;
};

// ---- declaring a map ---------------------------------------------------------

#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const MsgMap* GetThisMessageMap();                   \
    const MsgMap* GetMessageMap() const override;               \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
    const MsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MsgMap* theClass::GetThisMessageMap()                                 \
    {                                                                           \
        using ThisClass = theClass;                                             \
        using TheBaseClass = baseClass;                                         \
        static_assert(sizeof(ThisClass) > 0);                                   \
        static const MsgMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                       \
        {0, 0, 0, 0, nullptr}};                                                 \
        static const MsgMap map = {&TheBaseClass::GetThisMessageMap, entries};  \
        return &map;                                                            \
    }

/// One entry; the body sees self_ (ThisClass*), wParam, lParam, pCmdUI, handled_.
#define TV_MSG_ENTRY(msg, code, id1, id2, ...)                                              \
    {UINT(msg), UINT(code), UINT(id1), UINT(id2),                                          \
     [](CCmdTarget* target_, WPARAM wParam, LPARAM lParam, CCmdUI* pCmdUI,                 \
        bool* handled_) -> LRESULT {                                                       \
         ThisClass* self_ = static_cast<ThisClass*>(target_);                              \
         (void)self_; (void)wParam; (void)lParam; (void)pCmdUI; (void)handled_;            \
         __VA_ARGS__                                                                        \
     }},

// ---- commands and notifications ------------------------------------------------

#define ON_COMMAND(id, fn) TV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (self_->*(fn))(); return 0;)
#define ON_COMMAND_RANGE(id1, id2, fn) \
    TV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id1, id2, (self_->*(fn))(UINT(LOWORD(wParam))); return 0;)
/// Handler BOOL fn(UINT id): FALSE passes the command on.
#define ON_COMMAND_EX(id, fn) \
    TV_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, *handled_ = (self_->*(fn))(UINT(LOWORD(wParam))) != 0; return 0;)
#define ON_UPDATE_COMMAND_UI(id, fn) \
    TV_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, (self_->*(fn))(pCmdUI); return 0;)
#define ON_UPDATE_COMMAND_UI_RANGE(id1, id2, fn) \
    TV_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id1, id2, (self_->*(fn))(pCmdUI); return 0;)
#define ON_CONTROL(code, id, fn) TV_MSG_ENTRY(WM_COMMAND, code, id, id, (self_->*(fn))(); return 0;)
#define ON_CONTROL_RANGE(code, id1, id2, fn) \
    TV_MSG_ENTRY(WM_COMMAND, code, id1, id2, (self_->*(fn))(UINT(LOWORD(wParam))); return 0;)

#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)

/// Handler void fn(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn) \
    TV_MSG_ENTRY(WM_NOTIFY, code, id, id, LRESULT r_ = 0; (self_->*(fn))(reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)
#define ON_NOTIFY_RANGE(code, id1, id2, fn) \
    TV_MSG_ENTRY(WM_NOTIFY, code, id1, id2, LRESULT r_ = 0; \
                 (self_->*(fn))(UINT(reinterpret_cast<NMHDR*>(lParam)->idFrom), reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)

// ---- reflected notifications: the control handles what it told its parent ----

#define ON_CONTROL_REFLECT(code, fn) \
    TV_MSG_ENTRY(WM_COMMAND + WM_REFLECT_BASE, code, 0, 0, (self_->*(fn))(); return 0;)
/// Handler BOOL fn(): FALSE lets the parent see the notification too.
#define ON_CONTROL_REFLECT_EX(code, fn) \
    TV_MSG_ENTRY(WM_COMMAND + WM_REFLECT_BASE, code, 0, 0, *handled_ = (self_->*(fn))() != 0; return 0;)
#define ON_NOTIFY_REFLECT(code, fn) \
    TV_MSG_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, code, 0, 0, LRESULT r_ = 0; (self_->*(fn))(reinterpret_cast<NMHDR*>(lParam), &r_); return r_;)
#define ON_NOTIFY_REFLECT_EX(code, fn) \
    TV_MSG_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, code, 0, 0, LRESULT r_ = 0; \
                 *handled_ = (self_->*(fn))(reinterpret_cast<NMHDR*>(lParam), &r_) != 0; return r_;)
#define ON_BN_CLICKED_REFLECT(fn) ON_CONTROL_REFLECT(BN_CLICKED, fn)
/// Handler HBRUSH CtlColor(CDC*, UINT nCtlColor); a null brush lets the parent decide.
#define ON_WM_CTLCOLOR_REFLECT() \
    TV_MSG_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, \
                 HBRUSH b_ = self_->CtlColor(reinterpret_cast<CDC*>(wParam), UINT(lParam)); *handled_ = b_ != nullptr; \
                 return reinterpret_cast<LRESULT>(b_);)

// ---- any message -----------------------------------------------------------------

/// Handler LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn) TV_MSG_ENTRY(msg, 0, 0, 0, return (self_->*(fn))(wParam, lParam);)

// ---- window messages with unpacked parameters -------------------------------------

#define ON_WM_CREATE() TV_MSG_ENTRY(WM_CREATE, 0, 0, 0, return self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));)
#define ON_WM_DESTROY() TV_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self_->OnDestroy(); return 0;)
#define ON_WM_CLOSE() TV_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self_->OnClose(); return 0;)
#define ON_WM_SIZE() \
    TV_MSG_ENTRY(WM_SIZE, 0, 0, 0, self_->OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;)
#define ON_WM_MOVE() \
    TV_MSG_ENTRY(WM_MOVE, 0, 0, 0, self_->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;)
#define ON_WM_PAINT() TV_MSG_ENTRY(WM_PAINT, 0, 0, 0, self_->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND() \
    TV_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0, return self_->OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));)
#define ON_WM_TIMER() TV_MSG_ENTRY(WM_TIMER, 0, 0, 0, self_->OnTimer(UINT_PTR(wParam)); return 0;)
#define ON_WM_SHOWWINDOW() \
    TV_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, self_->OnShowWindow(BOOL(wParam), UINT(lParam)); return 0;)
#define ON_WM_ENABLE() TV_MSG_ENTRY(WM_ENABLE, 0, 0, 0, self_->OnEnable(BOOL(wParam)); return 0;)
#define ON_WM_SETFOCUS() \
    TV_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0, self_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define ON_WM_KILLFOCUS() \
    TV_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0, self_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return 0;)
#define TV_MOUSE_ENTRY(msg, fn) \
    TV_MSG_ENTRY(msg, 0, 0, 0, self_->fn(UINT(wParam), CPoint(lParam)); return 0;)
#define ON_WM_MOUSEMOVE() TV_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() TV_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() TV_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() TV_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() TV_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() TV_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() TV_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() TV_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() TV_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL() \
    TV_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, \
                 return self_->OnMouseWheel(UINT(LOWORD(wParam)), short(HIWORD(wParam)), CPoint(lParam));)
#define ON_WM_MOUSELEAVE() TV_MSG_ENTRY(WM_MOUSELEAVE, 0, 0, 0, self_->OnMouseLeave(); return 0;)
#define ON_WM_KEYDOWN() \
    TV_MSG_ENTRY(WM_KEYDOWN, 0, 0, 0, self_->OnKeyDown(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;)
#define ON_WM_KEYUP() \
    TV_MSG_ENTRY(WM_KEYUP, 0, 0, 0, self_->OnKeyUp(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;)
#define ON_WM_CHAR() \
    TV_MSG_ENTRY(WM_CHAR, 0, 0, 0, self_->OnChar(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16)); return 0;)
#define ON_WM_SETCURSOR() \
    TV_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0, \
                 return self_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));)
#define ON_WM_CTLCOLOR() \
    TV_MSG_ENTRY(WM_CTLCOLOR, 0, 0, 0, \
                 const auto* c_ = reinterpret_cast<const CtlColorParams*>(lParam); \
                 return reinterpret_cast<LRESULT>(self_->OnCtlColor(c_->pDC, c_->pWnd, c_->nCtlColor));)
#define ON_WM_DRAWITEM() \
    TV_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0, self_->OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); return TRUE;)
#define ON_WM_MEASUREITEM() \
    TV_MSG_ENTRY(WM_MEASUREITEM, 0, 0, 0, self_->OnMeasureItem(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); return TRUE;)
#define ON_WM_HSCROLL() \
    TV_MSG_ENTRY(WM_HSCROLL, 0, 0, 0, \
                 self_->OnHScroll(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))); return 0;)
#define ON_WM_VSCROLL() \
    TV_MSG_ENTRY(WM_VSCROLL, 0, 0, 0, \
                 self_->OnVScroll(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))); return 0;)
#define ON_WM_CONTEXTMENU() \
    TV_MSG_ENTRY(WM_CONTEXTMENU, 0, 0, 0, \
                 self_->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam)); return 0;)
#define ON_WM_CAPTURECHANGED() \
    TV_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, self_->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return 0;)
#define ON_WM_GETDLGCODE() TV_MSG_ENTRY(WM_GETDLGCODE, 0, 0, 0, return self_->OnGetDlgCode();)
#define ON_WM_ACTIVATE() \
    TV_MSG_ENTRY(WM_ACTIVATE, 0, 0, 0, \
                 self_->OnActivate(UINT(LOWORD(wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), BOOL(HIWORD(wParam))); return 0;)
#define ON_WM_TIMECHANGE() TV_MSG_ENTRY(WM_TIMECHANGE, 0, 0, 0, self_->OnTimeChange(); return 0;)
#define ON_WM_SYSCOMMAND() TV_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, self_->OnSysCommand(UINT(wParam), lParam); return 0;)
