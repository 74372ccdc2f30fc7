#pragma once
// What stands behind an HWND (internal to platform/).
#include "platform/Wnd.h"
#include "platform/GdiPrivate.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QEvent;
class QEventLoop;
class QPainter;
class QScrollBar;
class HostBase;

/// The window classes the layer knows; everything else is Generic.
enum class WndKind { Generic, Dialog, Button, Static, Edit, ComboBox, ListBox, Progress, ListView, Header };

struct WndState {
    HWND hwnd = nullptr;
    QPointer<QWidget> widget;
    HostBase* host = nullptr;
    CWnd* wnd = nullptr;               ///< attached object; null until someone asks for one
    bool layerOwnsWnd = false;         ///< the layer made wnd (FromHandle) and deletes it
    WndKind kind = WndKind::Generic;
    CString className;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND owner = nullptr;              ///< owner of a top-level window
    /// A single-line edit's selection when it lost the focus (start, length,
    /// the text then); as in the system's edits it is there again when the
    /// program gives the focus back. Start -1: none kept.
    int keptSelStart = -1;
    int keptSelLength = 0;
    QString keptSelText;
    /// The focus went into the window's own drop-down list: as with the
    /// system's combo box the window keeps it, nothing is told either way.
    bool focusInOwnList = false;
    std::shared_ptr<GdiData> font;
    std::shared_ptr<GdiData> classBrush;   ///< background erased by default (null: none)
    HCURSOR classCursor = nullptr;
    CString text;                      ///< the text of kinds whose widget keeps none
    std::map<int, UINT_PTR> timersByQt;
    std::map<UINT_PTR, int> timers;
    bool ready = false;                ///< created: notifications may go out
    bool destroyed = false;
    bool destroying = false;
    int dispatchDepth = 0;
    bool redraw = true;
    uint64_t created = 0;              ///< creation order, for EnumWindows
    // painting
    bool inPaint = false;
    QRect paintRect;
    QPainter* painter = nullptr;
    int painterUsers = 0;
    // buttons
    int check = 0;
    std::shared_ptr<GdiData> image;
    // list and combo boxes, progress bars
    int itemHeight = 0;
    int fieldHeight = 0;
    int progressStep = 10;
    // dialogs
    int modalResult = -1;
    bool endDialog = false;
    CSize baseUnits{6, 13};
    UINT defId = IDOK;
    QEventLoop* modalLoop = nullptr;
    // layered windows
    COLORREF layeredKey = 0;
    BYTE layeredAlpha = 255;
    DWORD layeredFlags = 0;
    // client area inside the window (WM_NCCALCSIZE of single-line edits)
    QMargins ncInset;
    QMargins rectMargins;              ///< EM_SETRECT margins inside the client area
    // scroll bars of WS_VSCROLL/WS_HSCROLL windows
    QPointer<QScrollBar> scroll[2];
    int scrollTrack[2] = {0, 0};       ///< full thumb position of the last SB_THUMBTRACK/POSITION
};

/// Mixin of every host widget: the window behind it and the Qt class's own
/// handling of an event (the default of the message made from it).
class HostBase
{
public:
    virtual ~HostBase() = default;
    virtual bool BaseEvent(QEvent* e) = 0;
    virtual QWidget* Widget() = 0;
    WndState* state = nullptr;
};

template <class Base>
class HostWidget : public Base, public HostBase
{
public:
    using Base::Base;
    bool event(QEvent* e) override;
    bool BaseEvent(QEvent* e) override { return Base::event(e); }
    QWidget* Widget() override { return this; }
};

/// Translates a Qt event of a host widget into messages.
bool HostEvent(HostBase* host, QEvent* e);

template <class Base>
bool HostWidget<Base>::event(QEvent* e)
{
    return HostEvent(this, e);
}

// ---- registry (user-interface thread) ----
WndState* StateOf(HWND h);                 ///< live windows only
WndState* StateOfAny(HWND h);              ///< also windows being destroyed
WndState* StateOfWidget(const QWidget* w); ///< the nearest host widget at or above \p w
HWND NewHandle(WndState* s);
void ForEachWindow(const std::function<void(WndState*)>& f);

/// Dispatches a message to the window's object (or its class default).
/// \p fromEvent: the Qt event whose default handling is the message's default.
LRESULT Dispatch(WndState* s, UINT msg, WPARAM w, LPARAM l, QEvent* fromEvent = nullptr);
/// The class's default handling of a message.
LRESULT ClassDefault(WndState* s, UINT msg, WPARAM w, LPARAM l);
/// Default handling of the control kinds; false when the kind has none for \p msg.
bool ControlDefault(WndState* s, UINT msg, WPARAM w, LPARAM l, LRESULT* result);
/// The object attached to a window, made on first use for a plain window.
CWnd* WndObject(WndState* s);
/// Makes the widget for a window of \p kind under \p parent (null: top level).
QWidget* MakeWidget(WndState* s, QWidget* parent);
/// Applies the style bits to the widget (after creation and ModifyStyle).
void ApplyStyle(WndState* s);
/// How a window's widget takes the keys, as the system's windows do: a
/// control that is a tab stop by Tab and by a click, another control by a
/// click only. A plain window, a dialog or a page, and a control of
/// WS_EX_NOACTIVATE (a command bar), never by a click: the keys stay where
/// the user works, and only the program's SetFocus gives them to it.
Qt::FocusPolicy FocusPolicyOf(const WndState* s);
void ApplyControlStyle(WndState* s);
/// Sends a WM_COMMAND notification from a control to its parent.
void NotifyParent(WndState* s, UINT code);
/// The window kind for a class name.
WndKind KindOfClass(const char* className);
/// Makes the layer's default object for a window of \p kind.
CWnd* MakeDefaultObject(WndKind kind);

// ---- painting ----
QPainter* AcquirePainter(WndState* s);
void ReleasePainter(WndState* s);
/// Binds \p dc to the window's painter while the window (or a child of it) paints.
bool BindWindowDc(CDC& dc, WndState* s);
/// Asks the parent for the colours of a control (WM_CTLCOLOR*); fills \p dc and
/// returns the brush (may be null).
HBRUSH QueryCtlColor(WndState* s, UINT message, CDC& dc);

/// Windows the mouse is captured by and the window whose mouse message is handled.
HWND CaptureWindow();
void SetCaptureWindow(HWND h);

/// A modal window or a menu takes over the mouse: whatever window held the
/// capture loses it (WM_CAPTURECHANGED), and no widget keeps a grab that
/// would send the clicks meant for the new window to one it blocks.
void CancelMouseCapture();

/// Focuses a control of a dialog as the dialog manager does (opening, Tab,
/// WM_NEXTDLGCTL, GotoDlgCtrl): an edit gets its whole text selected.
void FocusDialogControl(HWND control);

/// Modal dialogs whose loops run, innermost last.
std::vector<HWND>& ModalStack();
/// A dialog or popup opened over a running modal dialog has ended: that
/// dialog is the active window again, with its focused control, as on the
/// desktop (headless platforms do not activate windows by themselves).
void ReactivateRunningDialog();
/// The message record of a Qt key event; false when the key has no code.
bool KeyMessageFromEvent(const QEvent* e, HWND h, MSG& out);
/// The message being handled on the user-interface thread, null outside handlers.
const MSG* CurrentMessageRecord();
/// The default of the message being handled (the Qt event's handling or the class default).
LRESULT DefaultOf(WndState* s, UINT msg, WPARAM w, LPARAM l);
void UnregisterWindow(WndState* s);
/// For windows that begin to close: messages other threads have sent them
/// and that wait to be handled get 0 at once, and so do all sent later.
void AnswerSendsToClosing(const std::vector<HWND>& windows);
/// Messages other threads have sent to \p hWnd that wait to be handled.
int WaitingSendsTo(HWND hWnd);
void ReleaseWindowState(WndState* s);
void PrepareControlColors(WndState* s);
void MeasureOwnerDrawItems(WndState* s);
/// Asks a single-line edit for its client area (WM_NCCALCSIZE) and applies it.
void RecalcNonClient(WndState* s);
/// Creates the window behind \p obj (may be null) from \p cs; null on failure.
HWND CreateWindowState(CWnd* obj, const CREATESTRUCT& cs, UINT id);

// ---- scroll bars of a window (WS_VSCROLL/WS_HSCROLL windows, list views) ----
/// The window's bar \p bar (SB_VERT, SB_HORZ), made hidden on first use.
QScrollBar* EnsureScrollBar(WndState* s, int bar);
/// Places the visible bars along the right and bottom edges.
void LayoutScrollBars(WndState* s);

// ---- list views (ListView.cpp) ----
QWidget* MakeListViewWidget(WndState* s, QWidget* parent, HostBase** host);
void ApplyListViewStyle(WndState* s);
LRESULT ListViewMessage(WndState* s, UINT msg, WPARAM w, LPARAM l, bool* handled);
