/*
 * Implements CWnd and the Win32-style window functions on top of Qt widgets. A WndState, looked up
 * from its HWND, ties a widget to an optional CWnd object. CWnd::WindowProc offers a message to
 * the message maps through OnWndMsg and passes what is left to DefWindowProc, while ClassDefault
 * holds the common default answers. CreateWindowState and DestroyState begin and end a window's
 * life. A handler may destroy windows while a message is being dispatched, so much of the code
 * keeps the HWND and looks the state up again afterwards.
 */
#include "platform/Wnd.h"

#include "platform/App.h"
#include "platform/DataExchange.h"
#include "platform/Dc.h"
#include "platform/Menu.h"
#include "platform/DcPrivate.h"
#include "platform/QtBridge.h"
#include "platform/WndPrivate.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QCursor>
#include <QEventLoop>
#include <QResizeEvent>
#include <QScreen>
#include <QMoveEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <map>

// These four own no window. CWnd::SetWindowPos recognises them by address, so pass the objects
// themselves and not copies.
const CWnd wndTop;
const CWnd wndBottom;
const CWnd wndTopMost;
const CWnd wndNoTopMost;

namespace {

// What a new window takes from its registered class. The shared pointer keeps the brush data alive
// as long as the entry exists.
struct RegisteredClass {
    std::shared_ptr<GdiData> brush;
    HCURSOR cursor = nullptr;
};
// A function-local static is built on first use, so it is ready even when called during static
// initialisation. The ordering ignores case, which makes names differing only in case the same
// class.
std::map<CString, RegisteredClass, bool (*)(const CString&, const CString&)>& Classes()
{
    static std::map<CString, RegisteredClass, bool (*)(const CString&, const CString&)> classes(
        [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return classes;
}

// Returns the direct child windows in Qt's child order, leaving out Qt children that are not
// hosts, such as the scroll bars, and windows already torn down. The result is a snapshot of
// handles: callers may send messages that destroy children while walking it, but must look each
// handle up again. A null state or a widget that is gone gives an empty list.
std::vector<HWND> ChildHandles(const WndState* s)
{
    std::vector<HWND> out;
    if (!s || !s->widget)
        return out;
    for (QObject* o : s->widget->children()) {
        auto* host = dynamic_cast<HostBase*>(o);
        if (host && host->state && !host->state->destroyed)
            out.push_back(host->state->hwnd);
    }
    return out;
}

/// \p s and every window inside it, the outermost first.
void CollectTree(const WndState* s, std::vector<HWND>& out)
{
    out.push_back(s->hwnd);
    for (HWND c : ChildHandles(s))
        if (const WndState* cs = StateOf(c))
            CollectTree(cs, out);
}

// Sends WM_DESTROY to the window first and then downwards to its children, so a parent's handler
// still finds its controls alive. Nothing is released here; Teardown does that afterwards.
void SendDestroy(WndState* s)
{
    const HWND h = s->hwnd;
    Dispatch(s, WM_DESTROY, 0, 0);
    // The handler may have removed the window, so the old pointer is not used again.
    WndState* again = StateOf(h);
    if (!again)
        return;
    for (HWND c : ChildHandles(again)) {
        WndState* cs = StateOf(c);
        // Setting the flag before the call makes a DestroyWindow from the child's own handler
        // return at once, and keeps the child from receiving WM_DESTROY twice.
        if (cs && !cs->destroying) {
            cs->destroying = true;
            SendDestroy(cs);
        }
    }
}

// Releases a window after WM_DESTROY has gone out, children before parents. Each step cuts one
// link (timers, capture, modal loop, registry, widget, CWnd object) before the state itself is
// given up.
void Teardown(WndState* s)
{
    for (HWND c : ChildHandles(s))
        if (WndState* cs = StateOf(c))
            Teardown(cs);
    if (s->widget)
        for (auto& [qtId, id] : s->timersByQt)
            s->widget->killTimer(qtId);
    s->timersByQt.clear();
    s->timers.clear();
    // Without this the mouse would stay grabbed for a window that no longer exists.
    if (CaptureWindow() == s->hwnd) {
        if (s->widget)
            s->widget->releaseMouse();
        SetCaptureWindow(nullptr);
    }
    // A modal loop running for this window has to end, or its caller would never get control back.
    if (s->modalLoop)
        s->modalLoop->quit();
    UnregisterWindow(s);
    s->destroyed = true;
    // The widget outlives the state until Qt deletes it; clearing the link keeps later Qt events
    // from reaching a released state.
    if (s->host)
        s->host->state = nullptr;
    // Both values are copied and the links cut first, because PostNcDestroy is a common place for
    // an object to delete itself. After that call obj is touched only if the layer owns it.
    CWnd* obj = s->wnd;
    const bool layerOwned = s->layerOwnsWnd;
    s->wnd = nullptr;
    if (obj) {
        // With the handle cleared, the CWnd destructor returns early and does not try to destroy
        // the window again.
        obj->m_hWnd = nullptr;
        obj->PostNcDestroy();
        if (layerOwned)
            delete obj;
    }
    ReleaseWindowState(s);
}

// Destroys a window in a fixed order: owned windows, waiting senders, hiding, WM_DESTROY,
// Teardown, and the widget last. Returns false for null or for a window already being destroyed,
// so nested calls from handlers end here.
bool DestroyState(WndState* s)
{
    if (!s || s->destroyed || s->destroying)
        return false;
    s->destroying = true;
    const HWND h = s->hwnd;
    // Handles are collected first, because destroying a window changes the registry that
    // ForEachWindow is walking. An owned window that disappears meanwhile gives a null state,
    // which the call below accepts.
    std::vector<HWND> owned;
    ForEachWindow([&](WndState* o) {
        if (o->owner == h)
            owned.push_back(o->hwnd);
    });
    for (HWND o : owned)
        DestroyState(StateOf(o));
    // A worker waiting in a message sent to the window or a control in it is
    // answered now: WM_DESTROY may wait for that worker.
    std::vector<HWND> tree;
    CollectTree(s, tree);
    AnswerSendsToClosing(tree);
    // A QPointer turns null if a handler deletes the widget, so the later uses can check for that.
    QPointer<QWidget> widget = s->widget;
    if (widget)
        widget->hide();
    SendDestroy(s);
    if (WndState* again = StateOf(h))
        Teardown(again);
    // Deletion is deferred since this may run inside one of the widget's own event handlers.
    if (widget)
        widget->deleteLater();
    return true;
}

/// Sends the resize and move messages a hidden widget would only get when shown.
void DeliverGeometry(QWidget* w, QRect old)
{
    // A visible widget gets these events from Qt by itself, so sending them here would deliver
    // them twice.
    if (!w || w->isVisible())
        return;
    if (old.size() != w->size()) {
        QResizeEvent e(w->size(), old.size());
        QApplication::sendEvent(w, &e);
        // Clears Qt's note that a resize is still due; otherwise the same event would come again
        // when the widget is shown.
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    if (old.topLeft() != w->pos()) {
        QMoveEvent e(w->pos(), old.topLeft());
        QApplication::sendEvent(w, &e);
        w->setAttribute(Qt::WA_PendingMoveEvent, false);
    }
}

// Maps a cursor id carried in the handle to the Qt shape, for example 32513 (IDC_IBEAM) to
// IBeamCursor. IDC_ARROW, null and unknown ids give the arrow.
Qt::CursorShape CursorShape(HCURSOR h)
{
    switch (reinterpret_cast<uintptr_t>(h)) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
    }
}

// The cursor last passed to SetCursor, kept only so that the next call can return it as the
// previous one.
HCURSOR g_cursor = nullptr;

/// Makes a top-level window the active one (headless platforms included,
/// which do not activate windows by themselves).
void ActivateTopLevel(QWidget* w)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
    w->activateWindow();
    // If activation has not taken effect at once, the window is made active within Qt, so that
    // GetActiveWindow answers correctly straight away.
    if (QApplication::activeWindow() != w)
        QApplication::setActiveWindow(w);
}

}  // namespace

// ---- scroll bars ----------------------------------------------------------------

void LayoutScrollBars(WndState* s)
{
    // Places the visible bars along the right and bottom edges and leaves the corner free when
    // both show. With a 200x100 widget and an extent of 17, the vertical bar gets (183, 0, 17, 83)
    // and the horizontal one (0, 83, 183, 17).
    if (!s->widget)
        return;
    const int extent = GetSystemMetrics(SM_CXVSCROLL);
    const QSize sz = s->widget->size();
    // isVisibleTo also counts a bar whose window is still hidden, so the layout is right before
    // the first show.
    const bool v = s->scroll[SB_VERT] && s->scroll[SB_VERT]->isVisibleTo(s->widget);
    const bool hz = s->scroll[SB_HORZ] && s->scroll[SB_HORZ]->isVisibleTo(s->widget);
    if (v)
        s->scroll[SB_VERT]->setGeometry(sz.width() - extent, 0, extent, sz.height() - (hz ? extent : 0));
    if (hz)
        s->scroll[SB_HORZ]->setGeometry(0, sz.height() - extent, sz.width() - (v ? extent : 0), extent);
}

// Returns the window's own bar for SB_VERT or SB_HORZ, creating it on first use, or null for
// another bar value or a window without a widget. The signal handlers turn Qt's slider actions
// into WM_VSCROLL and WM_HSCROLL.
QScrollBar* EnsureScrollBar(WndState* s, int bar)
{
    if (!s->widget || (bar != SB_VERT && bar != SB_HORZ))
        return nullptr;
    if (!s->scroll[bar]) {
        auto* sb = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, s->widget);
        sb->setRange(0, 100);
        sb->setFocusPolicy(Qt::NoFocus);
        // The handlers capture the handle and not the state, because the state may be gone by the
        // time a signal arrives.
        const HWND h = s->hwnd;
        const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [h, msg, sb](int action) {
            UINT code = SB_ENDSCROLL;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: break;
            }
            // The window decides the position, as with system scroll bars: the
            // bar stays where it is and the message tells where it was moved.
            const int wanted = sb->sliderPosition();
            // Qt commits the slider position once this signal returns. Putting the old value back
            // means the bar moves only if the window calls SetScrollPos while handling the
            // message.
            sb->setSliderPosition(sb->value());
            // The message has room for just 16 bits of position; the full value is stored here and
            // read again on release.
            if (WndState* st = StateOf(h))
                st->scrollTrack[msg == WM_VSCROLL ? SB_VERT : SB_HORZ] = wanted;
            SendMessage(h, msg, MAKEWPARAM(code, wanted), 0);
        });
        // Releasing the thumb sends the final position taken from scrollTrack, since the slider
        // itself was put back, and then SB_ENDSCROLL to close the gesture.
        QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [h, msg]() {
            WndState* st = StateOf(h);
            const int pos = st ? st->scrollTrack[msg == WM_VSCROLL ? SB_VERT : SB_HORZ] : 0;
            SendMessage(h, msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
            SendMessage(h, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        });
        s->scroll[bar] = sb;
    }
    return s->scroll[bar];
}

// ---- creation -------------------------------------------------------------------

/// Creates the window behind \p obj (may be null) from \p cs.
HWND CreateWindowState(CWnd* obj, const CREATESTRUCT& cs, UINT id)
{
    // Widgets cannot exist without a QApplication, so creation fails cleanly when there is none or
    // only a core application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    InstallWindowLayer();
    const bool child = cs.style & WS_CHILD;
    WndState* parent = cs.hwndParent ? StateOf(cs.hwndParent) : nullptr;
    // A child without a live parent is refused before anything has been allocated.
    if (child && !parent)
        return nullptr;
    auto* s = new WndState;
    s->className = cs.lpszClass && *cs.lpszClass ? CString(cs.lpszClass) : CString("TvWnd");
    s->kind = KindOfClass(s->className);
    s->style = DWORD(cs.style);
    s->exStyle = cs.dwExStyle;
    // The id argument counts only for children; a top-level window gets 0.
    s->id = child ? int(id) : 0;
    if (!child && parent) {
        WndState* top = parent;
        // An owner has to be a top-level window. If the given parent is a control, this climbs to
        // the window around it.
        while (top && (top->style & WS_CHILD))
            top = StateOf(::GetParent(top->hwnd));
        s->owner = top ? top->hwnd : nullptr;
    }
    auto cls = Classes().find(s->className);
    if (cls != Classes().end()) {
        s->classBrush = cls->second.brush;
        s->classCursor = cls->second.cursor;
    }
    s->font = DefaultGuiFont();
    // The handle is made before the widget and before the first message, so everything that
    // follows can refer to the window by it.
    const HWND h = NewHandle(s);

    QWidget* parentWidget = nullptr;
    if (child)
        parentWidget = parent->widget;
    else if (WndState* o = StateOf(s->owner))
        parentWidget = o->widget;
    QWidget* w = MakeWidget(s, parentWidget);
    if (!child) {
        Qt::WindowFlags flags = s->kind == WndKind::Dialog || parentWidget ? Qt::Dialog : Qt::Window;
        if (!(s->style & WS_CAPTION))
            flags |= Qt::FramelessWindowHint;
        // A tool window replaces the Dialog or Window type chosen above and has no system frame.
        if (s->exStyle & WS_EX_TOOLWINDOW)
            flags = (flags & ~Qt::Dialog & ~Qt::Window) | Qt::Tool | Qt::FramelessWindowHint;
        if (s->exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        // A window with this style lets mouse input through, takes no focus and does not become
        // active when shown.
        if (s->exStyle & WS_EX_TRANSPARENT) {
            flags |= Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus;
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            w->setAttribute(Qt::WA_ShowWithoutActivating);
        }
        // Set before the geometry and before showing, because changing the flags of a visible Qt
        // widget hides it.
        w->setWindowFlags(flags);
    }
    w->setFont(s->font->font);
    // Linked before any message is sent, so the object's own handlers already receive WM_CREATE.
    if (obj) {
        s->wnd = obj;
        obj->m_hWnd = h;
    }
    // The size before placement is remembered so that DeliverGeometry can tell whether resize and
    // move events are owed.
    const QRect old = w->geometry();
    w->setGeometry(cs.x, cs.y, std::max(cs.cx, 0), std::max(cs.cy, 0));
    ClassDefault(s, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs.lpszName ? cs.lpszName : ""));
    ApplyStyle(s);
    if (s->classCursor)
        w->setCursor(CursorShape(s->classCursor));
    CREATESTRUCT c = cs;
    // A handler returns -1 to refuse creation. The state is looked up by handle, since the handler
    // may have destroyed the window itself; DestroyState accepts null.
    if (Dispatch(s, WM_CREATE, 0, reinterpret_cast<LPARAM>(&c)) == -1) {
        DestroyState(StateOf(h));
        return nullptr;
    }
    // WM_CREATE may also have destroyed the window without returning -1; from here on s would be
    // invalid.
    if (!IsWindow(h))
        return nullptr;
    s->ready = true;
    // Runs after WM_CREATE, so controls made in that handler exist when the first resize arrives.
    DeliverGeometry(w, old);
    if (s->style & WS_VISIBLE)
        w->show();
    else if (child)
        w->hide();
    return h;
}

// Brings the widget in line with the style bits: enabled state, scroll bars, focus policy, and
// then the control's own styles. Call it after changing style or exStyle, as SetWindowLong does.
void ApplyStyle(WndState* s)
{
    QWidget* w = s->widget;
    if (!w)
        return;
    w->setEnabled(!(s->style & WS_DISABLED));
    if (s->kind == WndKind::Generic || s->kind == WndKind::Dialog || s->kind == WndKind::Button) {
        for (int bar : {SB_VERT, SB_HORZ}) {
            const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
            if (s->style & bit)
                EnsureScrollBar(s, bar)->show();
            else if (s->scroll[bar])
                s->scroll[bar]->hide();
        }
        // Comes after the bars were shown or hidden, because the layout depends on which ones are
        // visible.
        LayoutScrollBars(s);
        w->setFocusPolicy(FocusPolicyOf(s));
    }
    ApplyControlStyle(s);
}

Qt::FocusPolicy FocusPolicyOf(const WndState* s)
{
    // A top-level window's WS_TABSTOP bit is its maximize box.
    const bool tab = (s->style & WS_CHILD) && (s->style & WS_TABSTOP);
    // Plain windows and dialogs do not take the focus from a mouse click; controls do, unless
    // WS_EX_NOACTIVATE is set.
    const bool control = s->kind != WndKind::Generic && s->kind != WndKind::Dialog;
    if (!control || (s->exStyle & WS_EX_NOACTIVATE))
        return tab ? Qt::TabFocus : Qt::NoFocus;
    return tab ? Qt::StrongFocus : Qt::ClickFocus;
}

// Compares without regard to case, so "EDIT" and "Edit" both give WndKind::Edit. A name not in the
// table, including those made by AfxRegisterWndClass, is a Generic window. The name must not be
// null.
WndKind KindOfClass(const char* c)
{
    struct Name {
        const char* name;
        WndKind kind;
    };
    static const Name names[] = {{"Button", WndKind::Button},   {"Static", WndKind::Static},
                                 {"Edit", WndKind::Edit},       {"ComboBox", WndKind::ComboBox},
                                 {"ListBox", WndKind::ListBox}, {"msctls_progress32", WndKind::Progress},
                                 {"#32770", WndKind::Dialog},   {"SysListView32", WndKind::ListView},
                                 {"SysHeader32", WndKind::Header}};
    for (const Name& n : names)
        if (strcasecmp(n.name, c) == 0)
            return n.kind;
    return WndKind::Generic;
}

// Returns the window's CWnd object and makes a default one if the program attached none. Such an
// object is marked layerOwnsWnd: Teardown deletes it, and SubclassWindow may replace it.
CWnd* WndObject(WndState* s)
{
    if (!s)
        return nullptr;
    if (!s->wnd) {
        CWnd* obj = MakeDefaultObject(s->kind);
        obj->m_hWnd = s->hwnd;
        s->wnd = obj;
        s->layerOwnsWnd = true;
    }
    return s->wnd;
}

// ---- the common class defaults ----------------------------------------------------

LRESULT ClassDefault(WndState* s, UINT msg, WPARAM w, LPARAM l)
{
    LRESULT r = 0;
    // The control's own implementation has the first say; the switch below handles what it leaves.
    if (ControlDefault(s, msg, w, l, &r))
        return r;
    switch (msg) {
    case WM_SETTEXT:
        s->text = l ? reinterpret_cast<LPCTSTR>(l) : "";
        if (s->widget) {
            if (s->widget->isWindow())
                s->widget->setWindowTitle(ToQt(s->text));
            s->widget->update();
        }
        return TRUE;
    case WM_GETTEXTLENGTH:
        return s->text.GetLength();
    case WM_GETTEXT: {
        if (w == 0 || !l)
            return 0;
        // One byte is reserved for the terminator: with w = 5 and the text "Hello" it copies
        // "Hell", writes the zero and returns 4.
        const int n = std::min<int>(int(w) - 1, s->text.GetLength());
        std::memcpy(reinterpret_cast<char*>(l), s->text.GetString(), size_t(n));
        reinterpret_cast<char*>(l)[n] = 0;
        return n;
    }
    case WM_SETFONT: {
        // A null or unknown handle falls back to the default GUI font, so s->font stays usable for
        // the setFont call below.
        auto font = SharedGdi(reinterpret_cast<HFONT>(w));
        s->font = font ? font : DefaultGuiFont();
        if (s->widget) {
            s->widget->setFont(s->font->font);
            if (l)
                s->widget->update();
        }
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font.get());
    case WM_SETREDRAW:
        s->redraw = w != 0;
        if (s->widget) {
            s->widget->setUpdatesEnabled(s->redraw);
            // Painting asked for while updates were off has been lost, so switching them on
            // repaints the whole widget.
            if (s->redraw)
                s->widget->update();
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(w);
        if (!dc || !s->widget)
            return 0;
        HBRUSH brush = s->classBrush.get();
        // A dialog asks for its background through WM_CTLCOLORDLG, which lets the program's
        // handler supply another brush than the class brush.
        if (s->kind == WndKind::Dialog) {
            dc->SetBkColor(GetSysColor(COLOR_3DFACE));
            brush = reinterpret_cast<HBRUSH>(
                Dispatch(s, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(s->hwnd)));
        }
        // Zero tells the sender that the background was not erased.
        if (!brush)
            return 0;
        const CRect rc(0, 0, s->widget->width(), s->widget->height());
        dc->FillRect(&rc, CBrush::FromHandle(brush));
        return 1;
    }
    case WM_CLOSE:
        // Closing a dialog acts like its Cancel button, so the dialog's own handler decides
        // whether it ends.
        if (s->kind == WndKind::Dialog)
            SendMessage(s->hwnd, WM_COMMAND, IDCANCEL, 0);
        else
            DestroyState(s);
        return 0;
    case WM_SIZE:
        LayoutScrollBars(s);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Not taken here: the parent gets it.
        if (s->style & WS_CHILD)
            return SendMessage(::GetParent(s->hwnd), msg, w, l);
        return 0;
    case WM_NEXTDLGCTL:
        if (s->kind == WndKind::Dialog) {
            CWnd* dlg = WndObject(s);
            CWnd* target = nullptr;
            // The low word of l selects the meaning of w: nonzero makes w the handle of the
            // control to focus, zero makes w the direction, nonzero for the previous tab stop.
            if (LOWORD(l))
                target = CWnd::FromHandle(reinterpret_cast<HWND>(w));
            else
                target = dlg->GetNextDlgTabItem(CWnd::GetFocus(), w != 0);
            if (target)
                FocusDialogControl(target->m_hWnd);
        }
        return 0;
    default:
        return 0;
    }
}

// ---- CWnd ----------------------------------------------------------------------------

CWnd::CWnd() = default;

// Destroys the window if the object still has one. During destruction, virtual calls reach the
// CWnd versions and not those of the derived class, so a class that must see WM_DESTROY has to
// destroy its window earlier.
CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    WndState* s = StateOf(m_hWnd);
    if (s && s->wnd == this) {
        // The window is already on its way out and is only detached, so that Teardown does not
        // touch a deleted object.
        if (s->destroying) {
            s->wnd = nullptr;
        } else {
            DestroyState(s);
            if (WndState* again = StateOfAny(m_hWnd); again && again->wnd == this)
                again->wnd = nullptr;
        }
    }
    m_hWnd = nullptr;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return WndObject(StateOf(hWnd));
}

// Always adds WS_CHILD, so a live parent is required; top-level windows go through CreateEx.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    const CRect r(rect);
    // The control id travels in the menu argument, as in the Win32 call, and is turned back into a
    // number by the overload below.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, r.left, r.top, r.Width(), r.Height(),
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, reinterpret_cast<HMENU>(uintptr_t(nID)), lpParam);
}

// Gathers the arguments in a CREATESTRUCT, lets PreCreateWindow change or refuse them, and hands
// the result to CreateWindowState. An object that already has a window is refused.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs;
    cs.lpCreateParams = lpParam;
    cs.hMenu = nIDorHMenu;
    cs.hwndParent = hWndParent;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = LONG(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    // The id comes from the argument and not from cs.hMenu, so a change to that field in
    // PreCreateWindow does not alter the id.
    return CreateWindowState(this, cs, UINT(reinterpret_cast<uintptr_t>(nIDorHMenu))) != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    return ::DestroyWindow(m_hWnd);
}

// Attaches this object to an existing window so that its message map takes part. Fails if the
// window is gone, if this object already has a window, or if another program object is attached.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    WndState* s = StateOf(hWnd);
    if (!s || m_hWnd)
        return FALSE;
    if (s->wnd && !s->layerOwnsWnd)
        return FALSE;   // already has the program's object
    if (s->wnd) {
        // The default object is replaced. Its handle is cleared first so that its destructor
        // leaves the window alone; pointers obtained for this window from FromHandle earlier
        // become invalid.
        CWnd* old = s->wnd;
        old->m_hWnd = nullptr;
        delete old;
    }
    s->wnd = this;
    s->layerOwnsWnd = false;
    m_hWnd = hWnd;
    // Called once both links are in place, so an override can already send messages to the window.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    return SubclassWindow(::GetDlgItem(pParent->m_hWnd, int(nID)));
}

// Detaches without destroying the window; a later FromHandle then makes a default object for it.
HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd;
    if (WndState* s = StateOf(h); s && s->wnd == this)
        s->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

// Sends to each direct child and, with bDeep, to the levels below it. FromHandle is asked after
// the send because the child may have gone while handling the message.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND c : ChildHandles(StateOf(m_hWnd))) {
        ::SendMessage(c, message, wParam, lParam);
        if (bDeep)
            if (CWnd* child = FromHandle(c))
                child->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

const MSG* CWnd::GetCurrentMessage() { return CurrentMessageRecord(); }

DWORD CWnd::GetStyle() const
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return 0;
    // WS_VISIBLE is taken from the widget and not from the stored bits, so it stays right after
    // the widget was shown or hidden by Qt calls.
    DWORD style = s->style & ~WS_VISIBLE;
    if (s->widget && !s->widget->isHidden())
        style |= WS_VISIBLE;
    return style;
}

DWORD CWnd::GetExStyle() const
{
    WndState* s = StateOf(m_hWnd);
    return s ? s->exStyle : 0;
}

// Returns FALSE both for a window that is gone and when the bits would not change; in neither case
// is anything redrawn. With nFlags, a SetWindowPos that neither moves, resizes nor restacks
// follows, for example to pass SWP_FRAMECHANGED.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return FALSE;
    const DWORD old = GetStyle();
    const DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    SetWindowLong(m_hWnd, GWL_STYLE, LONG(now));
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return FALSE;
    const DWORD now = (s->exStyle & ~dwRemove) | dwAdd;
    if (now == s->exStyle)
        return FALSE;
    SetWindowLong(m_hWnd, GWL_EXSTYLE, LONG(now));
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int nID)
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return 0;
    return std::exchange(s->id, nID);
}

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const { rString = GetWindowTextString(); }

CString CWnd::GetWindowTextString() const
{
    // The buffer has one byte more than the reported length for the terminator. The number
    // actually copied decides the result, as the text may have changed between the two messages.
    const int n = GetWindowTextLength();
    if (n <= 0)
        return CString();
    std::string buf(size_t(n) + 1, '\0');
    const int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    return CString(buf.data(), std::max(got, 0));
}

int CWnd::GetWindowTextLength() const
{
    return int(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

CString CWnd::GetClassName() const
{
    WndState* s = StateOf(m_hWnd);
    return s ? s->className : CString();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    WndState* s = StateOf(m_hWnd);
    WndState* p = pWndNewParent ? StateOf(pWndNewParent->m_hWnd) : nullptr;
    if (!s || !s->widget)
        return nullptr;
    CWnd* old = GetParent();
    // Qt hides a widget when its parent changes, so the visible state is noted here and restored
    // below.
    const bool visible = !s->widget->isHidden();
    s->widget->setParent(p ? p->widget.data() : nullptr);
    if (p)
        s->style |= WS_CHILD;
    if (visible)
        s->widget->show();
    return old;
}

// Falls back to the parent when no owner is set, so controls report their dialog.
CWnd* CWnd::GetOwner() const
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return nullptr;
    return s->owner ? FromHandle(s->owner) : GetParent();
}

// The link does more than inform: GetParent returns it for windows without WS_CHILD, and
// DestroyState destroys every window whose owner is the one being destroyed.
void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    if (WndState* s = StateOf(m_hWnd))
        s->owner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
}

// Climbs while the window has WS_CHILD. A window that is itself top-level gives its own object.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    for (WndState* s = StateOf(h); s && (s->style & WS_CHILD); s = StateOf(h))
        h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetParentOwner() const
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return nullptr;
    return (s->style & WS_CHILD) ? GetParent() : GetOwner();
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }

// Collects the tab stops at all depths below this window, in child order, and steps from pWndCtl
// with wrap-around. If pWndCtl is null or is not a tab stop, the first one is returned, or the
// last when going backwards; with no stops the result is null.
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    std::vector<HWND> stops;
    EnumChildWindows(
        m_hWnd,
        [](HWND h, LPARAM p) -> BOOL {
            WndState* s = StateOf(h);
            // Disabled and hidden controls are skipped, as the focus could not stay on them.
            if (s && (s->style & WS_TABSTOP) && !(s->style & WS_DISABLED) && s->widget && !s->widget->isHidden())
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&stops));
    if (stops.empty())
        return nullptr;
    const HWND cur = pWndCtl ? pWndCtl->m_hWnd : nullptr;
    auto it = std::find(stops.begin(), stops.end(), cur);
    if (it == stops.end())
        return FromHandle(bPrevious ? stops.back() : stops.front());
    if (bPrevious)
        return FromHandle(it == stops.begin() ? stops.back() : *(it - 1));
    return FromHandle(it + 1 == stops.end() ? stops.front() : *(it + 1));
}

// True at any depth below this window, not only for direct children; a window is not its own
// child.
BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    if (!pWnd)
        return FALSE;
    WndState* me = StateOf(m_hWnd);
    WndState* other = StateOf(pWnd->m_hWnd);
    return me && other && me->widget && other->widget && me != other && me->widget->isAncestorOf(other->widget);
}

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

CWnd* CWnd::SetActiveWindow()
{
    CWnd* old = GetActiveWindow();
    // Works on the top-level window around the widget, so it can be called on a control too.
    if (WndState* s = StateOf(m_hWnd); s && s->widget)
        ActivateTopLevel(s->widget->window());
    return old;
}

BOOL CWnd::SetForegroundWindow()
{
    SetActiveWindow();
    return TRUE;
}

CWnd* CWnd::GetDesktopWindow() { return nullptr; }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

BOOL CWnd::SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    return ::SetLayeredWindowAttributes(m_hWnd, crKey, bAlpha, dwFlags);
}

BOOL CWnd::IsIconic() const
{
    WndState* s = StateOf(m_hWnd);
    return s && s->widget && s->widget->isMinimized();
}

BOOL CWnd::IsZoomed() const
{
    WndState* s = StateOf(m_hWnd);
    return s && s->widget && s->widget->isMaximized();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    const CRect r(lpRect);
    MoveWindow(r.left, r.top, r.Width(), r.Height(), bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Turns the marker objects into their handle values. A null pointer has to add SWP_NOZORDER,
    // because a null handle equals HWND_TOP and would raise the window.
    HWND after = nullptr;
    if (pWndInsertAfter == &wndTop)
        after = HWND_TOP;
    else if (pWndInsertAfter == &wndBottom)
        after = HWND_BOTTOM;
    else if (pWndInsertAfter == &wndTopMost)
        after = HWND_TOPMOST;
    else if (pWndInsertAfter == &wndNoTopMost)
        after = HWND_NOTOPMOST;
    else if (pWndInsertAfter)
        after = pWndInsertAfter->m_hWnd;
    else
        nFlags |= SWP_NOZORDER;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

// The rectangle is passed as two points, its upper left and lower right corners, so one call
// shifts both.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
}

// Centres the window over the given window or its owner, or over the whole screen if that one is
// hidden or absent. With an area starting at 100 and 800 wide, a window 200 wide gets x = 100 +
// (800 - 200) / 2 = 400.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    WndState* s = StateOf(m_hWnd);
    if (!s || !s->widget)
        return;
    CRect area(0, 0, GetScreenSize().cx, GetScreenSize().cy);
    CWnd* over = pAlternateOwner ? pAlternateOwner : GetOwner();
    if (over && over->IsWindowVisible())
        over->GetWindowRect(&area);
    CRect me;
    GetWindowRect(&me);
    int x = area.left + (area.Width() - me.Width()) / 2;
    int y = area.top + (area.Height() - me.Height()) / 2;
    // The position was worked out in screen coordinates, but a child is placed relative to its
    // parent.
    if (s->style & WS_CHILD) {
        CPoint p(x, y);
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop()
{
    if (WndState* s = StateOf(m_hWnd); s && s->widget)
        s->widget->raise();
}

void CWnd::Invalidate(BOOL) { ::InvalidateRect(m_hWnd, nullptr, TRUE); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

// Acts on RDW_INVALIDATE, RDW_UPDATENOW and RDW_ERASENOW; the other flags have no effect. A
// region, if given, takes precedence over the rectangle, and with neither the whole widget is
// used.
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    WndState* s = StateOf(m_hWnd);
    if (!s || !s->widget)
        return FALSE;
    QRegion region = lpRectUpdate ? QRegion(ToQRect(*lpRectUpdate)) : QRegion(s->widget->rect());
    if (prgnUpdate && prgnUpdate->GetSafeHandle())
        region = prgnUpdate->GetSafeHandle()->region;
    if (flags & RDW_INVALIDATE)
        s->widget->update(region);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        s->widget->repaint(region);
    return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw, 0); }

// Starts or restarts the timer with this id and returns the id, or 0 on failure. Two maps are kept
// in step: timers leads from the program's id to Qt's, and timersByQt leads back.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    WndState* s = StateOf(m_hWnd);
    if (!s || !s->widget)
        return 0;
    // Stops a timer already running under the id; otherwise its Qt timer would go on with no entry
    // in timers to stop it by.
    KillTimer(nIDEvent);
    // At least 1 ms, since Qt treats an interval of 0 as "whenever the event loop is idle".
    const int qtId = s->widget->startTimer(std::max<int>(int(nElapse), 1));
    if (qtId == 0)
        return 0;
    s->timers[nIDEvent] = qtId;
    s->timersByQt[qtId] = nIDEvent;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    WndState* s = StateOf(m_hWnd);
    if (!s)
        return FALSE;
    auto it = s->timers.find(nIDEvent);
    if (it == s->timers.end())
        return FALSE;
    if (s->widget)
        s->widget->killTimer(it->second);
    s->timersByQt.erase(it->second);
    s->timers.erase(it);
    return TRUE;
}

// The DC is allocated here and belongs to the caller, who must give it back through ReleaseDC,
// where it is deleted.
CDC* CWnd::GetDC() { return new CClientDC(this); }

int CWnd::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}

// Converts dialog units to pixels: x by a quarter of the base width, y by an eighth of the base
// height. With the fallback base of 6x13, x = 40 becomes 60 and y = 16 becomes 26.
void CWnd::MapDialogRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    WndState* s = StateOf(m_hWnd);
    // The base units belong to the dialog, so a control climbs to the nearest dialog around it.
    while (s && s->kind != WndKind::Dialog && (s->style & WS_CHILD))
        s = StateOf(::GetParent(s->hwnd));
    const CSize base = s ? s->baseUnits : CSize(6, 13);
    lpRect->left = MulDiv(lpRect->left, base.cx, 4);
    lpRect->right = MulDiv(lpRect->right, base.cx, 4);
    lpRect->top = MulDiv(lpRect->top, base.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, base.cy, 8);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetWindowText(::GetDlgItem(m_hWnd, nID), lpszString); }

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    CWnd* item = GetDlgItem(nID);
    rString = item ? item->GetWindowTextString() : CString();
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    return ::GetWindowText(::GetDlgItem(m_hWnd, nID), lpStr, nMaxCount);
}

// Reads the control's text as a whole number. lpTrans starts as FALSE and becomes TRUE only at the
// end, which lets a caller tell a real 0 from empty, malformed or out-of-range text.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString text;
    GetDlgItemText(nID, text);
    text.Trim();
    if (lpTrans)
        *lpTrans = FALSE;
    const char* p = text.GetString();
    bool negative = false;
    if (bSigned && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 0;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Checked after every digit, so v cannot overflow however long the text is.
        if (v > 0xFFFFFFFFLL)
            return 0;
    }
    // Anything after the digits rejects the whole text, so "12a" gives 0 and not 12.
    if (*p)
        return 0;
    // Signed limits are not symmetric: "-2147483648" is accepted, "2147483648" is not.
    if (bSigned && (negative ? -v < INT32_MIN : v > INT32_MAX))
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    return negative ? UINT(-v) : UINT(v);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString s;
    if (bSigned)
        s.Format("%d", int(nValue));
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return UINT(SendDlgItemMessage(nIDButton, BM_GETCHECK));
}

// Ids in the range that belong to no control are skipped, so gaps are allowed.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id))
            CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id) && IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    return 0;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) { return UpdateField(0, bSaveAndValidate); }

// Runs DoDataExchange for one control id, or with 0 as UpdateData does. A failure recorded in the
// exchange object becomes the FALSE result.
BOOL CWnd::UpdateField(int nIDC, BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate, nIDC);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

namespace {
/// Enables and checks a dialog's button from the command handlers.
class ControlCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        // The focus moves on before the button is disabled. A disabled button is no longer among
        // the tab stops, so the search for the next one would start from the beginning.
        if (m_pOther && !bOn && ::GetFocus() == m_pOther->m_hWnd)
            m_pOther->GetParent()->SendMessage(WM_NEXTDLGCTL, 0, 0);
        if (m_pOther)
            m_pOther->EnableWindow(bOn);
    }
    void SetCheck(int nCheck) override
    {
        CCmdUI::SetCheck(nCheck);
        if (m_pOther)
            m_pOther->SendMessage(BM_SETCHECK, WPARAM(nCheck));
    }
    void SetText(LPCTSTR lpszText) override
    {
        if (m_pOther)
            m_pOther->SetWindowText(lpszText);
    }
};
}  // namespace

// Asks the command handlers about each direct child button and applies their answer through
// ControlCmdUI. Group boxes are left out, being buttons by class but sending no commands. Each
// handle is looked up again because a handler may destroy a control.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    for (HWND c : ChildHandles(StateOf(m_hWnd))) {
        WndState* cs = StateOf(c);
        if (!cs || cs->kind != WndKind::Button)
            continue;
        const DWORD kind = cs->style & BS_TYPEMASK;
        if (kind == BS_GROUPBOX)
            continue;
        ControlCmdUI ui;
        ui.m_nID = UINT(cs->id);
        ui.m_pOther = FromHandle(c);
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL)
{
    WndState* s = StateOf(m_hWnd);
    QScrollBar* sb = s ? EnsureScrollBar(s, nBar) : nullptr;
    if (!sb)
        return 0;
    const int old = sb->value();
    // Blocked so that moving the bar from code raises no Qt signals, and the return value is the
    // position before the move.
    QSignalBlocker block(sb);
    sb->setValue(nPos);
    return old;
}

int CWnd::GetScrollPos(int nBar) const
{
    WndState* s = StateOf(m_hWnd);
    return s && (nBar == SB_VERT || nBar == SB_HORZ) && s->scroll[nBar] ? s->scroll[nBar]->value() : 0;
}

// Sets the bar's limits exactly as given, without the page adjustment that SetScrollInfo makes.
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL)
{
    WndState* s = StateOf(m_hWnd);
    if (QScrollBar* sb = s ? EnsureScrollBar(s, nBar) : nullptr) {
        QSignalBlocker block(sb);
        sb->setRange(nMinPos, nMaxPos);
    }
}

// Applies the parts selected by fMask and then shows or hides the bar depending on whether there
// is anything to scroll.
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO info, BOOL)
{
    WndState* s = StateOf(m_hWnd);
    QScrollBar* sb = s && info ? EnsureScrollBar(s, nBar) : nullptr;
    if (!sb)
        return FALSE;
    {
        QSignalBlocker block(sb);
        // Page comes before range because the range calculation reads the page step, and position
        // comes last so that it is held against the new limits.
        if (info->fMask & SIF_PAGE)
            sb->setPageStep(std::max(1, int(info->nPage)));
        if (info->fMask & SIF_RANGE) {
            // The thumb's last position leaves a page of the range in view.
            const int page = std::max(1, sb->pageStep());
            // With nMin 0, nMax 99 and a page of 10, the last position is 99 - 10 + 1 = 90. If the
            // page covers the whole range, the maximum falls back to nMin and the bar cannot move.
            sb->setRange(info->nMin, std::max(info->nMin, info->nMax - page + 1));
        }
        if (info->fMask & SIF_POS)
            sb->setValue(info->nPos);
    }
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // Rebuilds the span from the stored values: 90 - 0 + 10 - 1 = 99, and a page of 10 fits,
        // so the bar is needed. With nMax 9 the span is 9 and it is not.
        const int span = sb->maximum() - sb->minimum() + sb->pageStep() - 1;
        const bool needed = sb->pageStep() <= span;
        if (!(info->fMask & SIF_DISABLENOSCROLL)) {
            const DWORD bit = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
            // Style and layout are touched only on a real change, which avoids needless relayouts
            // on every call.
            if (bool(GetStyle() & bit) != needed)
                ShowScrollBar(UINT(nBar), needed);
        } else {
            sb->setEnabled(needed);
        }
    }
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO info, UINT) const
{
    WndState* s = StateOf(m_hWnd);
    if (!s || !info || (nBar != SB_VERT && nBar != SB_HORZ) || !s->scroll[nBar])
        return FALSE;
    const QScrollBar* sb = s->scroll[nBar];
    info->nMin = sb->minimum();
    info->nPage = UINT(sb->pageStep());
    // Reverses the page adjustment of SetScrollInfo: a stored maximum of 90 and a page of 10 give
    // back nMax 99. The fields are filled whatever mask was passed.
    info->nMax = sb->maximum() + sb->pageStep() - 1;
    info->nPos = sb->value();
    info->nTrackPos = sb->sliderPosition();
    return TRUE;
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    WndState* s = StateOf(m_hWnd);
    const bool has = s && (nBar == SB_VERT || nBar == SB_HORZ) && s->scroll[nBar];
    if (lpMinPos)
        *lpMinPos = has ? s->scroll[nBar]->minimum() : 0;
    if (lpMaxPos)
        *lpMaxPos = has ? s->scroll[nBar]->maximum() : 0;
}

// Any value other than SB_VERT or SB_HORZ means both bars. The style change leads through
// SetWindowLong to ApplyStyle, which creates, shows or hides them.
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    const DWORD bits = nBar == SB_VERT ? WS_VSCROLL : nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL;
    ModifyStyle(bShow ? 0 : bits, bShow ? bits : 0);
}

// Entry point for a message to this object: the message map first, then the default. An override
// that neither handles a message nor calls this one cuts off both.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Looks for a handler and returns TRUE only if one took the message; pResult is written only then.
// Commands, notifications and colour requests need extra routing, the rest are found by message
// number.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    case WM_NOTIFY: {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        *pResult = r;
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        // All seven colour messages are looked up under the single WM_CTLCOLOR entry. The handler
        // gets the kind as the distance from the first: 0x0135 - 0x0132 = 3, CTLCOLOR_BTN.
        const MsgMapEntry* e = FindMessageEntry(GetMessageMap(), WM_CTLCOLOR, 0, 0);
        if (!e)
            return FALSE;
        CtlColorParams p{reinterpret_cast<CDC*>(wParam), FromHandle(reinterpret_cast<HWND>(lParam)),
                         message - WM_CTLCOLORMSGBOX};
        // An entry function can set this to false to decline, and the message then goes to the
        // default as if no entry existed.
        bool handled = true;
        const LRESULT r = e->fn(this, wParam, reinterpret_cast<LPARAM>(&p), nullptr, &handled);
        if (handled)
            *pResult = r;
        return handled;
    }
    default: {
        const MsgMapEntry* e = FindMessageEntry(GetMessageMap(), message, 0, 0);
        if (!e)
            return FALSE;
        bool handled = true;
        const LRESULT r = e->fn(this, wParam, lParam, nullptr, &handled);
        if (handled)
            *pResult = r;
        return handled;
    }
    }
}

// Uses StateOfAny so that a window already being taken down can still be found, while one marked
// destroyed gets 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WndState* s = StateOfAny(m_hWnd);
    return s && !s->destroyed ? DefaultOf(s, message, wParam, lParam) : 0;
}

// Repeats the message now being handled with its unchanged parameters. It depends on the current
// message record, so it belongs inside a handler; without a record it returns 0.
LRESULT CWnd::Default()
{
    const MSG* m = CurrentMessageRecord();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

// Offers a notification back to the control that sent it before the parent looks at its own map.
// Controls with no program object are skipped.
BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    HWND from = nullptr;
    if (message == WM_COMMAND)
        from = reinterpret_cast<HWND>(lParam);
    else if (message == WM_NOTIFY)
        from = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    WndState* cs = StateOf(from);
    if (!cs || !cs->wnd || cs->layerOwnsWnd)
        return FALSE;
    return cs->wnd->OnChildNotify(message, wParam, lParam, pResult);
}

// A nonzero lParam is the sending control, which may take the command itself. Otherwise, or if it
// declines, the command is routed by id and code through OnCmdMsg.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (lParam) {
        LRESULT r = 0;
        if (ReflectToChild(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
    } else {
        // The high word of a menu or accelerator command is not a notification code, so it is
        // replaced by the command code that the maps use.
        code = int(CN_COMMAND);   // menus and accelerators
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// The sending control gets the first chance, then this window's map is searched by both code and
// control id. A null record is declined.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm)
        return FALSE;
    if (ReflectToChild(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    const MsgMapEntry* e = FindMessageEntry(GetMessageMap(), WM_NOTIFY, nm->code, UINT(nm->idFrom));
    if (!e)
        return FALSE;
    bool handled = true;
    const LRESULT r = e->fn(this, nm->idFrom, lParam, nullptr, &handled);
    if (handled && pResult)
        *pResult = r;
    return handled;
}

// Runs in the control's own object. Reflected messages have their own numbers in the map, so
// WM_COMMAND (0x0111) is looked up as 0xBD11 and cannot be confused with a command from the
// control's own children.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT code = 0;
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message == WM_NOTIFY)
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    // Looked up with id 0, since the control is the receiver and its own id carries no
    // information.
    const MsgMapEntry* e = FindMessageEntry(GetMessageMap(), message + WM_REFLECT_BASE, code, 0);
    if (!e)
        return FALSE;
    bool handled = true;
    const LRESULT r = e->fn(this, wParam, lParam, nullptr, &handled);
    if (pResult)
        *pResult = r;
    return handled;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

QWidget* CWnd::GetWidget() const
{
    WndState* s = StateOf(m_hWnd);
    return s ? s->widget.data() : nullptr;
}

// Asks the control for a brush first. A null brush counts as no answer, and the default for the
// message then supplies one.
HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    WndState* cs = pWnd ? StateOf(pWnd->m_hWnd) : nullptr;
    if (cs && cs->wnd && !cs->layerOwnsWnd) {
        LRESULT r = 0;
        if (cs->wnd->OnChildNotify(WM_CTLCOLOR, reinterpret_cast<WPARAM>(pDC), nCtlColor, &r) && r)
            return reinterpret_cast<HBRUSH>(r);
    }
    // The message record still holds the specific WM_CTLCOLOR* number, so the default can choose
    // between the window and the dialog face colour.
    return reinterpret_cast<HBRUSH>(Default());
}

// Passes drawing on to whoever owns the item: the menu object for menu items, the control's own
// object otherwise. Default handling follows if neither takes it.
void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_MENU) {
        // Menu items go to the menu object of the menu they belong to.
        if (CMenu* m = CMenu::FindDrawingMenu(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem))) {
            m->DrawItem(lpDrawItemStruct);
            return;
        }
    }
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType != ODT_MENU) {
        WndState* cs = StateOf(lpDrawItemStruct->hwndItem);
        if (cs && cs->wnd) {
            LRESULT r = 0;
            if (cs->wnd->OnChildNotify(WM_DRAWITEM, WPARAM(nIDCtl), reinterpret_cast<LPARAM>(lpDrawItemStruct), &r))
                return;
        }
    }
    Default();
}

// Works like OnDrawItem, but the record has no handle: the menu is asked for through
// GetMeasuredMenu, and the control is found by its id.
void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_MENU) {
        if (CMenu* m = CMenu::FindDrawingMenu(GetMeasuredMenu())) {
            m->MeasureItem(lpMeasureItemStruct);
            return;
        }
    }
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType != ODT_MENU) {
        WndState* cs = StateOf(::GetDlgItem(m_hWnd, nIDCtl));
        if (cs && cs->wnd) {
            LRESULT r = 0;
            if (cs->wnd->OnChildNotify(WM_MEASUREITEM, WPARAM(nIDCtl), reinterpret_cast<LPARAM>(lpMeasureItemStruct),
                                       &r))
                return;
        }
    }
    Default();
}

// ---- handle functions ------------------------------------------------------------------

BOOL DestroyWindow(HWND hWnd) { return DestroyState(StateOf(hWnd)) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hWnd)
{
    WndState* s = StateOf(hWnd);
    return s && s->widget && s->widget->isVisible();
}

BOOL IsWindowEnabled(HWND hWnd)
{
    WndState* s = StateOf(hWnd);
    return s && !(s->style & WS_DISABLED);
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
// WM_ENABLE is sent only when the state changes.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    WndState* s = StateOf(hWnd);
    if (!s)
        return FALSE;
    const BOOL wasDisabled = (s->style & WS_DISABLED) ? TRUE : FALSE;
    if (bEnable == !wasDisabled)
        return wasDisabled;
    if (bEnable)
        s->style &= ~WS_DISABLED;
    else
        s->style |= WS_DISABLED;
    if (s->widget)
        s->widget->setEnabled(bEnable != 0);
    Dispatch(s, WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

// Returns the visibility from before the call. WM_SHOWWINDOW goes out before the widget changes,
// and only if the visible state will really change.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    WndState* s = StateOf(hWnd);
    if (!s || !s->widget)
        return FALSE;
    const BOOL wasVisible = !s->widget->isHidden();
    const bool show = nCmdShow != SW_HIDE;
    if (show != bool(wasVisible))
        Dispatch(s, WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    if (!StateOf(hWnd) || !s->widget)
        return wasVisible;
    switch (nCmdShow) {
    case SW_HIDE: s->widget->hide(); break;
    case SW_SHOWMAXIMIZED: s->widget->showMaximized(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: s->widget->showMinimized(); break;
    case SW_RESTORE: s->widget->showNormal(); break;
    default:
        s->widget->show();
        // Only top-level windows are activated, and not for the two commands that ask to show
        // without activation.
        if (s->widget->isWindow() && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE)
            ActivateTopLevel(s->widget);
        break;
    }
    if (show)
        s->style |= WS_VISIBLE;
    else
        s->style &= ~WS_VISIBLE;
    return wasVisible;
}

// For a window without WS_CHILD the result is its owner and not a parent, so callers that need a
// true parent must check the style.
HWND GetParent(HWND hWnd)
{
    WndState* s = StateOf(hWnd);
    if (!s)
        return nullptr;
    if (!(s->style & WS_CHILD))
        return s->owner;
    WndState* p = s->widget ? StateOfWidget(s->widget->parentWidget()) : nullptr;
    return p ? p->hwnd : nullptr;
}

// Searches the direct children only, so a control inside a nested page is found through that page.
// If ids repeat, the first match in child order is taken and then remembered.
HWND GetDlgItem(HWND hDlg, int nID)
{
    const WndState* s = StateOf(hDlg);
    if (!s || !s->widget)
        return nullptr;
    // Pages look their controls up for every row they fill: the last answer
    // is kept while that window is still a live child of the dialog with
    // the id, and no list of the children is built.
    struct Last {
        HWND dialog = nullptr, item = nullptr;
        int id = 0;
    };
    // One entry per thread, so no lock is needed. It is checked again on each use, which makes a
    // destroyed, renumbered or moved control fall through to the search.
    thread_local Last last;
    if (last.dialog == hDlg && last.id == nID && last.item) {
        const WndState* cs = StateOf(last.item);
        if (cs && !cs->destroyed && cs->id == nID && cs->widget && cs->widget->parent() == s->widget.data())
            return last.item;
    }
    for (QObject* o : s->widget->children()) {
        auto* host = dynamic_cast<HostBase*>(o);
        if (host && host->state && !host->state->destroyed && host->state->id == nID) {
            last = {hDlg, host->state->hwnd, nID};
            return host->state->hwnd;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    WndState* s = StateOf(hWnd);
    return s ? s->id : 0;
}

// For a child, the siblings are the other children of its parent; for a top-level window, they are
// all windows without WS_CHILD, in registry order. Stepping past either end gives null.
HWND GetWindow(HWND hWnd, UINT nCmd)
{
    WndState* s = StateOf(hWnd);
    if (!s)
        return nullptr;
    if (nCmd == GW_CHILD) {
        auto kids = ChildHandles(s);
        return kids.empty() ? nullptr : kids.front();
    }
    if (nCmd == GW_OWNER)
        return s->owner;
    std::vector<HWND> siblings;
    if (s->style & WS_CHILD) {
        siblings = ChildHandles(StateOf(GetParent(hWnd)));
    } else {
        ForEachWindow([&](WndState* o) {
            if (!(o->style & WS_CHILD))
                siblings.push_back(o->hwnd);
        });
    }
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    switch (nCmd) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT: return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.end() || it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

LONG GetWindowLong(HWND hWnd, int nIndex)
{
    WndState* s = StateOf(hWnd);
    if (!s)
        return 0;
    switch (nIndex) {
    // Goes through the CWnd method to get the live WS_VISIBLE bit, which creates a default object
    // if the window has none.
    case GWL_STYLE: return LONG(CWnd::FromHandle(hWnd)->GetStyle());
    case GWL_EXSTYLE: return LONG(s->exStyle);
    case GWL_ID: return s->id;
    default: return 0;
    }
}

// Stores the new value and applies it to the widget at once, returning the previous one. The style
// write replaces all bits, so callers start from the current style and change what they need, as
// ModifyStyle does.
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong)
{
    WndState* s = StateOf(hWnd);
    if (!s)
        return 0;
    switch (nIndex) {
    case GWL_STYLE: {
        const LONG old = GetWindowLong(hWnd, GWL_STYLE);
        const DWORD now = DWORD(dwNewLong);
        s->style = now;
        // The visible bit is compared with the widget first, so a change of other bits does not
        // show or hide it again.
        if (s->widget && bool(now & WS_VISIBLE) != !s->widget->isHidden())
            s->widget->setVisible(now & WS_VISIBLE);
        ApplyStyle(s);
        if (s->widget)
            s->widget->update();
        return old;
    }
    case GWL_EXSTYLE: {
        const LONG old = LONG(s->exStyle);
        s->exStyle = DWORD(dwNewLong);
        ApplyStyle(s);
        return old;
    }
    case GWL_ID: return std::exchange(s->id, dwNewLong);
    default: return 0;
    }
}

int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount)
{
    WndState* s = StateOf(hWnd);
    if (!s || !lpClassName || nMaxCount <= 0)
        return 0;
    const int n = std::min(nMaxCount - 1, s->className.GetLength());
    std::memcpy(lpClassName, s->className.GetString(), size_t(n));
    lpClassName[n] = 0;
    return n;
}

int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // Leaves an empty string in the buffer if the window is gone or does not answer.
    lpString[0] = 0;
    return int(SendMessage(hWnd, WM_GETTEXT, WPARAM(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

BOOL SetWindowText(HWND hWnd, LPCTSTR lpString)
{
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    WndState* s = StateOf(hWnd);
    if (!s || !s->widget || !lpRect)
        return FALSE;
    // Covers the widget's own area in screen coordinates, without the frame the system puts around
    // a top-level window. Right and bottom lie one past the last pixel.
    const QPoint tl = s->widget->mapToGlobal(QPoint(0, 0));
    *lpRect = CRect(tl.x(), tl.y(), tl.x() + s->widget->width(), tl.y() + s->widget->height());
    return TRUE;
}

// The origin stays at (0, 0) and only the size shrinks, by the insets from RecalcNonClient and by
// the bars that are showing. It is held at zero for very small windows.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    WndState* s = StateOf(hWnd);
    if (!s || !s->widget || !lpRect)
        return FALSE;
    CRect r(0, 0, s->widget->width(), s->widget->height());
    r.right -= s->ncInset.left() + s->ncInset.right();
    r.bottom -= s->ncInset.top() + s->ncInset.bottom();
    if (s->scroll[SB_VERT] && s->scroll[SB_VERT]->isVisibleTo(s->widget))
        r.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (s->scroll[SB_HORZ] && s->scroll[SB_HORZ]->isVisibleTo(s->widget))
        r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    r.right = std::max(r.right, LONG(0));
    r.bottom = std::max(r.bottom, LONG(0));
    *lpRect = r;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    // The mapping returns the offset, which is 0 for a window exactly at the screen origin; the
    // second test keeps that case from being reported as a failure.
    return MapWindowPoints(hWnd, nullptr, lpPoint, 1) != 0 || StateOf(hWnd);
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    return MapWindowPoints(nullptr, hWnd, lpPoint, 1) != 0 || StateOf(hWnd);
}

// Shifts points by the difference of the two origins; a null handle stands for the screen. From a
// window at (100, 50) to one at (30, 20) each point moves by (70, 30), and the result is
// 0x001E0046 with x in the low word.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    QPoint offset(0, 0);
    if (WndState* f = StateOf(hWndFrom); f && f->widget)
        offset += f->widget->mapToGlobal(QPoint(0, 0));
    if (WndState* t = StateOf(hWndTo); t && t->widget)
        offset -= t->widget->mapToGlobal(QPoint(0, 0));
    for (UINT i = 0; i < cPoints && lpPoints; ++i) {
        lpPoints[i].x += offset.x();
        lpPoints[i].y += offset.y();
    }
    return MAKELONG(WORD(offset.x()), WORD(offset.y()));
}

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL)
{
    WndState* s = StateOf(hWnd);
    if (!s || !s->widget)
        return FALSE;
    if (lpRect)
        s->widget->update(ToQRect(*lpRect));
    else
        s->widget->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    WndState* s = StateOf(hWnd);
    if (!s || !s->widget)
        return FALSE;
    if (s->widget->isVisible())
        s->widget->repaint();
    return TRUE;
}

// Applies geometry, stacking, frame and visibility in this order, so that a window shown by the
// call appears at its final place.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    WndState* s = StateOf(hWnd);
    if (!s || !s->widget)
        return FALSE;
    QWidget* w = s->widget;
    const QRect old = w->geometry();
    QRect g = old;
    if (!(uFlags & SWP_NOMOVE))
        g.moveTo(x, y);
    if (!(uFlags & SWP_NOSIZE))
        g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
    if (g != old)
        w->setGeometry(g);
    // A hidden widget gets no events from setGeometry, and without this its WM_SIZE handling would
    // wait until it is shown.
    DeliverGeometry(w, old);
    if (!(uFlags & SWP_NOZORDER)) {
        // HWND_TOP is null, so a null argument without SWP_NOZORDER raises the window.
        if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST)
            w->raise();
        else if (hWndInsertAfter == HWND_BOTTOM)
            w->lower();
        else if (WndState* a = StateOf(hWndInsertAfter); a && a->widget)
            w->stackUnder(a->widget);
    }
    if (uFlags & SWP_FRAMECHANGED) {
        ApplyStyle(s);
        RecalcNonClient(s);
    }
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (uFlags & SWP_HIDEWINDOW)
        ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL)
{
    return SetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND GetFocus()
{
    WndState* s = StateOfWidget(QApplication::focusWidget());
    return s ? s->hwnd : nullptr;
}

// Returns the window that had the focus before. A widget that delegates its focus is replaced by
// its proxy.
HWND SetFocus(HWND hWnd)
{
    const HWND old = GetFocus();
    WndState* s = StateOf(hWnd);
    if (s && s->widget) {
        QWidget* target = s->widget->focusProxy() ? s->widget->focusProxy() : s->widget.data();
        // A combo box whose list is open closes it first, as a click
        // elsewhere does: it then loses the focus as any field does, and
        // the list keeps no keys meant for the field that takes it.
        for (QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget()) {
            auto* combo = qobject_cast<QComboBox*>(w);
            if (combo && combo != target) {
                combo->hidePopup();
                break;
            }
        }
        target->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

// The stored handle can outlast its window, so it is checked before being returned.
HWND GetCapture() { return IsWindow(CaptureWindow()) ? CaptureWindow() : nullptr; }

HWND SetCapture(HWND hWnd)
{
    const HWND old = GetCapture();
    WndState* s = StateOf(hWnd);
    if (!s || !s->widget || old == hWnd)
        return old;
    if (WndState* o = StateOf(old)) {
        if (o->widget)
            o->widget->releaseMouse();
        // Cleared before the old window is told, so that GetCapture inside its handler no longer
        // names it.
        SetCaptureWindow(nullptr);
        Dispatch(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    // Qt can grab the mouse only for a visible widget; the capture is still recorded for a hidden
    // one.
    if (s->widget->isVisible())
        s->widget->grabMouse();
    SetCaptureWindow(hWnd);
    return old;
}

BOOL ReleaseCapture()
{
    const HWND old = GetCapture();
    // Cleared first, so a ReleaseCapture from the WM_CAPTURECHANGED handler finds no window and
    // does not send the message again.
    SetCaptureWindow(nullptr);
    if (WndState* o = StateOf(old)) {
        if (o->widget)
            o->widget->releaseMouse();
        Dispatch(o, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

void FocusDialogControl(HWND control)
{
    ::SetFocus(control);
    // Selects all the text of an edit field that gets the focus this way, so that typing replaces
    // it; 0 to -1 means everything.
    if (WndState* cs = StateOf(control); cs && cs->kind == WndKind::Edit)
        ::SendMessage(control, EM_SETSEL, 0, -1);
}

// Drops the capture known to this layer and then any mouse grab Qt still holds, which may belong
// to a widget that never called SetCapture.
void CancelMouseCapture()
{
    if (GetCapture())
        ReleaseCapture();
    else
        SetCaptureWindow(nullptr);
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

HWND GetActiveWindow()
{
    WndState* s = StateOfWidget(QApplication::activeWindow());
    return s ? s->hwnd : nullptr;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND WindowFromPoint(POINT pt)
{
    WndState* s = StateOfWidget(QApplication::widgetAt(pt.x, pt.y));
    return s ? s->hwnd : nullptr;
}

// Takes a snapshot of the top-level windows and calls back in reverse registry order. The callback
// may destroy windows, so each is checked before its turn; returning 0 from it stops the walk.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    std::vector<HWND> tops;
    ForEachWindow([&](WndState* s) {
        if (!(s->style & WS_CHILD))
            tops.push_back(s->hwnd);
    });
    std::reverse(tops.begin(), tops.end());
    for (HWND h : tops)
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            return FALSE;
    return TRUE;
}

namespace {
// Visits each child before the child's own children. A false result is passed up through all
// levels, so one refusal ends the whole walk.
bool EnumChildren(HWND parent, WNDENUMPROC f, LPARAM l)
{
    for (HWND c : ChildHandles(StateOf(parent))) {
        if (!IsWindow(c))
            continue;
        if (!f(c, l) || !EnumChildren(c, f, l))
            return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    return EnumChildren(hWndParent, lpEnumFunc, lParam) ? TRUE : FALSE;
}

HCURSOR LoadCursor(HINSTANCE, LPCTSTR lpCursorName)
{
    // Nothing is loaded: the id itself becomes the handle, which CursorShape later reads back.
    // That works only for names made with MAKEINTRESOURCE.
    return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(lpCursorName));
}

// Sets the shape on the window that has the capture, else on the one whose message is being
// handled, else on the one under the pointer. A null cursor hides the pointer over that window.
HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR old = g_cursor;
    g_cursor = hCursor;
    HWND target = GetCapture();
    if (!target)
        if (const MSG* m = CurrentMessageRecord())
            target = m->hwnd;
    WndState* s = StateOf(target);
    if (!s)
        s = StateOfWidget(QApplication::widgetAt(QCursor::pos()));
    if (s && s->widget) {
        if (hCursor)
            s->widget->setCursor(CursorShape(hCursor));
        else
            s->widget->setCursor(Qt::BlankCursor);
    }
    return old;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    const QPoint p = QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}

BOOL MessageBeep(UINT) { return TRUE; }

// Builds the class name from the style, cursor and brush, so equal arguments give the same name
// and one entry. The returned pointer stays valid because the map lives until exit, its nodes do
// not move and nothing is erased here.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON)
{
    CString name;
    name.Format("TvWnd:%x:%p:%p", nClassStyle, static_cast<void*>(hCursor), static_cast<void*>(hbrBackground));
    auto it = Classes().find(name);
    if (it == Classes().end())
        it = Classes().emplace(name, RegisteredClass{SharedGdi(hbrBackground), hCursor}).first;
    return it->first.GetString();
}

// ---- window DCs -------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    WndState* s = StateOf(m_hWnd);
    BindWindowDc(*this, s);
    // The update rectangle exists only while a paint is in progress; a CPaintDC made at another
    // time gets an empty one.
    m_ps.rcPaint = s && s->inPaint ? FromQRect(s->paintRect) : CRect();
    m_ps.fErase = FALSE;
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    BindWindowDc(*this, StateOf(m_hWnd));
}

CClientDC::~CClientDC() = default;

// ---- layered windows and client areas ---------------------------------------------------

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    WndState* s = StateOf(hwnd);
    // Opacity belongs to top-level windows that carry WS_EX_LAYERED, so children are refused.
    if (!s || !s->widget || !(s->exStyle & WS_EX_LAYERED) || (s->style & WS_CHILD))
        return FALSE;
    s->layeredKey = crKey;
    s->layeredFlags = dwFlags;
    // Without LWA_ALPHA the window is fully opaque whatever bAlpha says. An alpha of 128 gives an
    // opacity of about 0.5.
    s->layeredAlpha = (dwFlags & LWA_ALPHA) ? bAlpha : BYTE(255);
    s->widget->setWindowOpacity(s->layeredAlpha / 255.0);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
    WndState* s = StateOf(hwnd);
    if (!s || !(s->exStyle & WS_EX_LAYERED))
        return FALSE;
    if (pcrKey)
        *pcrKey = s->layeredKey;
    if (pbAlpha)
        *pbAlpha = s->layeredAlpha;
    if (pdwFlags)
        *pdwFlags = s->layeredFlags;
    return TRUE;
}

// Lets a single-line edit field reserve room at its edges through WM_NCCALCSIZE. The handler
// shrinks the first rectangle, and the difference becomes ncInset, which GetClientRect subtracts
// and the line edit uses as text margins.
void RecalcNonClient(WndState* s)
{
    if (!s || !s->widget || s->kind != WndKind::Edit || (s->style & ES_MULTILINE))
        return;
    const HWND h = s->hwnd;
    const QRect g = s->widget->geometry();
    NCCALCSIZE_PARAMS p;
    p.rgrc[0] = FromQRect(g);
    p.rgrc[1] = p.rgrc[0];
    p.rgrc[2] = p.rgrc[0];
    Dispatch(s, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    // The handler may have destroyed the window, so the state is fetched again before use.
    if (!(s = StateOf(h)) || !s->widget)
        return;
    const RECT& c = p.rgrc[0];
    // Each side is held at zero, so a handler cannot enlarge the area. If the field starts at x =
    // 10 and the returned left edge is 14, the left inset is 4.
    QMargins inset(std::max(0, int(c.left) - g.left()), std::max(0, int(c.top) - g.top()),
                   std::max(0, g.left() + g.width() - int(c.right)),
                   std::max(0, g.top() + g.height() - int(c.bottom)));
    // Insets that together exceed the field's size are dropped altogether rather than cut down.
    if (inset.left() + inset.right() > g.width() || inset.top() + inset.bottom() > g.height())
        inset = QMargins();   // a client area larger than nothing is not possible
    s->ncInset = inset;
    // Adds the margins kept in rectMargins, so recalculating the insets does not wipe them out.
    if (auto* le = qobject_cast<QLineEdit*>(s->widget.data()))
        le->setTextMargins(s->ncInset + s->rectMargins);
}

// Answers a handful of queries, mostly with fixed values, and returns FALSE for others. pvParam
// must point to the type that belongs to the query, as it is cast without a check.
BOOL SystemParametersInfo(UINT uiAction, UINT, void* pvParam, UINT)
{
    if (!pvParam)
        return FALSE;
    switch (uiAction) {
    case SPI_GETKEYBOARDDELAY: *static_cast<int*>(pvParam) = 1; return TRUE;
    case SPI_GETKEYBOARDSPEED: *static_cast<int*>(pvParam) = 31; return TRUE;
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(pvParam) = 3; return TRUE;
    case SPI_GETWORKAREA: {
        const CSize screen = GetScreenSize();
        // Keeps a strip of 40 units at the bottom free, scaled by the screen's resolution: 40
        // pixels at 96 dpi, 60 at 144 dpi.
        QRect area(0, 0, screen.cx, screen.cy - MulDiv(40, GetScreenDpi(), 96));
        if (const QScreen* desktop = QGuiApplication::primaryScreen()) {
            // Narrowed to what the desktop really leaves available, but only if the two areas
            // overlap; otherwise the calculated one stands.
            const QRect free = area & desktop->availableGeometry();
            if (!free.isEmpty())
                area = free;
        }
        *static_cast<RECT*>(pvParam) = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
        return TRUE;
    }
    default: return FALSE;
    }
}
