// Window registry, message dispatch, Qt event translation and the
// cross-thread sending and posting of messages.
#include "platform/WndPrivate.h"

#include "platform/App.h"
#include "platform/DcPrivate.h"
#include "platform/QtBridge.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Guards both window maps and the two counters below. SendMessage calls IsWindow while it holds
// g_sendMutex, so the order is g_sendMutex first, then this one. Taking g_sendMutex with this lock
// held can deadlock.
std::mutex g_regMutex;
std::unordered_map<HWND, WndState*> g_live;    // windows that exist
std::unordered_map<HWND, WndState*> g_all;     // also those being torn down
// Counts up and is not wound back when a window goes, so an old handle finds nothing instead of
// some newer window.
uintptr_t g_nextHandle = 0x1000;
uint64_t g_creation = 0;
HWND g_capture = nullptr;

// One entry for each Dispatch in progress. DefaultOf compares its arguments with the innermost
// entry to learn whether a Qt event stands behind the message.
struct CurrentMessage {
    MSG msg;
    WndState* state;
    QEvent* event;   // the Qt event whose default handling is this message's default
};
// Innermost message last. A nested Dispatch pushes here and may move the storage, so a reference
// or pointer to an entry must not be used across one.
std::vector<CurrentMessage> g_current;
int g_focusByMouse = 0;   // depth of focus changes being told that a mouse press made
// Windows inside TranslatePaint, innermost last. BindWindowDc searches it for a painter that may
// be used at this moment.
std::vector<WndState*> g_painting;

bool OnUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// ---- the posting target on the user-interface thread ----

const QEvent::Type kPostedMessage = QEvent::Type(QEvent::User + 0x3A1);

// Carries the handle and not the state, because the window may be gone by the time the event is
// delivered.
struct PostedMessage : QEvent {
    PostedMessage(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(kPostedMessage), msg{h, m, w, l, 0, {}} {}
    MSG msg;
};

class Dispatcher : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedMessage)
            return QObject::event(e);
        const MSG& m = static_cast<PostedMessage*>(e)->msg;
        NoteActivity();
        // The window is looked up at delivery. If it has been unregistered since the post, the
        // message is dropped and the event still counts as handled.
        if (WndState* s = StateOf(m.hwnd))
            Dispatch(s, m.message, m.wParam, m.lParam);
        return true;
    }
};

// ---- messages sent from other threads ----
//
// A worker's SendMessage waits until the user-interface thread has handled
// the message. A call that has not started when its window begins to close
// is answered with 0 at once: the owner of the worker may be waiting for the
// worker right then (a dialog stopping its job in OnDestroy), and the window
// could not answer anything useful any more. A call being handled runs to
// its end, as its parameters (text buffers of the worker) are in use.
// g_sendMutex guards the dispatcher pointer, the waiting calls and the set of
// closing windows.

struct SentCall {
    // Shared by the waiting worker and the queued lambda, so it outlives whichever of them
    // finishes first. The fields done and result change under g_sendMutex.
    HWND hwnd = nullptr;
    bool done = false;
    LRESULT result = 0;
};

std::mutex g_sendMutex;
std::condition_variable g_sendDone;
std::vector<std::shared_ptr<SentCall>> g_waitingCalls;   // queued, not started
std::unordered_set<HWND> g_closing;                        // windows being destroyed

Dispatcher* g_dispatcher = nullptr;

/// Answers the waiting calls that \p drop picks with 0. Holds g_sendMutex.
template <typename Pred>
void AnswerWaitingCalls(Pred drop)
{
    // Removing an entry does not free the call, as its worker holds a reference too. The workers
    // are not woken here: the caller must notify g_sendDone after it has released the lock.
    auto it = std::remove_if(g_waitingCalls.begin(), g_waitingCalls.end(), [&](const std::shared_ptr<SentCall>& c) {
        if (!drop(*c))
            return false;
        c->result = 0;
        c->done = true;
        return true;
    });
    g_waitingCalls.erase(it, g_waitingCalls.end());
}

// Runs as a Qt post routine while the application object is being destroyed. The pointer is
// cleared and the waiting calls are answered under one lock, so a later sender sees no dispatcher
// and returns instead of waiting for an event loop that has ended.
void DropDispatcher()
{
    Dispatcher* dispatcher = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        dispatcher = g_dispatcher;
        g_dispatcher = nullptr;
        AnswerWaitingCalls([](const SentCall&) { return true; });
    }
    g_sendDone.notify_all();
    delete dispatcher;   // posted messages still queued go with it
}

// Creates the dispatcher on first use, and only on the user-interface thread: a QObject belongs to
// the thread that makes it, and queued calls run there. A worker that comes earlier gets null.
Dispatcher* GetDispatcher()
{
    std::lock_guard<std::mutex> lock(g_sendMutex);
    if (!g_dispatcher && OnUiThread()) {
        g_dispatcher = new Dispatcher;
        qAddPostRoutine(DropDispatcher);
    }
    return g_dispatcher;
}

/// Handles a call sent from a worker, on the user-interface thread.
void RunSentCall(SentCall& call, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        // AnswerWaitingCalls may have answered the call while it sat in the event queue. The
        // worker may then have returned already, so the buffers its parameters point to must not
        // be touched.
        if (call.done)
            return;   // answered already: its window closed
        // Started: a closing window no longer answers it early.
        g_waitingCalls.erase(std::remove_if(g_waitingCalls.begin(), g_waitingCalls.end(),
                                            [&](const std::shared_ptr<SentCall>& c) { return c.get() == &call; }),
                             g_waitingCalls.end());
    }
    // The lock is released before the handler runs. A handler may itself post a message or close a
    // window, and both take g_sendMutex, which is not recursive.
    LRESULT result = 0;
    NoteActivity();
    if (WndState* s = StateOf(call.hwnd))
        result = Dispatch(s, message, wParam, lParam);
    {
        // The result is stored before done is seen, under the lock the worker reads them with. It
        // stays 0 if the window was unregistered before the call started.
        std::lock_guard<std::mutex> lock(g_sendMutex);
        call.result = result;
        call.done = true;
    }
    // All workers share one condition variable, so all are woken and each checks its own call.
    g_sendDone.notify_all();
}

// Deletes the state of a destroyed window once no dispatch, paint event or painter user needs it.
// Each place that ends such a use calls this, and the last one frees. The pointer may be dangling
// afterwards, so callers go back to a saved handle and StateOf.
void FreeIfDone(WndState* s)
{
    if (!s->destroyed || s->dispatchDepth > 0 || s->inPaint || s->painterUsers > 0)
        return;
    {
        std::lock_guard<std::mutex> lock(g_regMutex);
        // Leaves the map before the delete, so that StateOfAny cannot hand out a freed state.
        g_all.erase(s->hwnd);
    }
    g_painting.erase(std::remove(g_painting.begin(), g_painting.end(), s), g_painting.end());
    delete s;
}

// ---- keys -------------------------------------------------------------------------

struct KeyInfo {
    int vk;
    bool extended;
};

// Maps a Qt key to a virtual key code and the extended flag, which tells twin keys apart. A code
// of 0 means there is no mapping, and callers then create no key message. For example Key_C gives
// 'A' + 2 = 'C', and a 5 gives '5' or, on the keypad, VK_NUMPAD0 + 5.
KeyInfo VirtualKey(const QKeyEvent* k)
{
    const int key = k->key();
    const bool keypad = k->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return {'A' + (key - Qt::Key_A), false};
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return {keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0), false};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return {VK_F1 + (key - Qt::Key_F1), false};
    switch (key) {
    case Qt::Key_Return: return {VK_RETURN, false};
    // Qt reports the keypad's Enter as Key_Enter. It shares VK_RETURN with the main key and
    // differs by the extended flag alone.
    case Qt::Key_Enter: return {VK_RETURN, true};
    case Qt::Key_Escape: return {VK_ESCAPE, false};
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {VK_TAB, false};
    case Qt::Key_Backspace: return {VK_BACK, false};
    case Qt::Key_Space: return {VK_SPACE, false};
    // From here to the arrows the separate keys are extended and their keypad twins are not.
    // Keypad 7 with Num Lock off arrives as Key_Home with the keypad modifier and gives VK_HOME,
    // not extended.
    case Qt::Key_Insert: return {VK_INSERT, !keypad};
    case Qt::Key_Delete: return {VK_DELETE, !keypad};
    case Qt::Key_Home: return {VK_HOME, !keypad};
    case Qt::Key_End: return {VK_END, !keypad};
    case Qt::Key_PageUp: return {VK_PRIOR, !keypad};
    case Qt::Key_PageDown: return {VK_NEXT, !keypad};
    case Qt::Key_Left: return {VK_LEFT, !keypad};
    case Qt::Key_Up: return {VK_UP, !keypad};
    case Qt::Key_Right: return {VK_RIGHT, !keypad};
    case Qt::Key_Down: return {VK_DOWN, !keypad};
    case Qt::Key_Shift: return {VK_SHIFT, false};
    case Qt::Key_Control: return {VK_CONTROL, false};
    case Qt::Key_Alt: return {VK_MENU, false};
    case Qt::Key_Pause: return {VK_PAUSE, false};
    case Qt::Key_CapsLock: return {VK_CAPITAL, false};
    case Qt::Key_NumLock: return {VK_NUMLOCK, true};
    case Qt::Key_ScrollLock: return {VK_SCROLL, false};
    case Qt::Key_Print: return {VK_SNAPSHOT, false};
    case Qt::Key_Menu: return {VK_APPS, true};
    case Qt::Key_Help: return {VK_HELP, false};
    case Qt::Key_Asterisk: return {keypad ? VK_MULTIPLY : VK_OEM_PLUS, false};
    case Qt::Key_Plus: return {keypad ? VK_ADD : VK_OEM_PLUS, false};
    case Qt::Key_Minus: return {keypad ? VK_SUBTRACT : VK_OEM_MINUS, false};
    case Qt::Key_Slash: return {keypad ? VK_DIVIDE : VK_OEM_2, keypad};
    case Qt::Key_Period: return {keypad ? VK_DECIMAL : VK_OEM_PERIOD, false};
    case Qt::Key_Comma: return {keypad ? VK_DECIMAL : VK_OEM_COMMA, false};
    default: break;
    }
    // Letters outside A to Z use the low byte of their upper-case code: for 'é' (U+00E9) the
    // capital is U+00C9, which gives 0xC9.
    const QString t = k->text();
    if (t.size() == 1 && t[0].isLetter())
        return {t[0].toUpper().unicode() & 0xFF, false};
    return {0, false};
}

// Qt's buttons() no longer contains a button that is just being released, so a button-up message
// comes without that button's own flag.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Each coordinate is cut to 16 bits, so x = -5 is stored as 0xFFFB. Receivers must read the halves
// as signed values.
LPARAM PackPoint(QPoint p) { return MAKELPARAM(p.x(), p.y()); }

// ---- painting of a window ---------------------------------------------------------

bool PaintsItself(WndKind k)
{
    return k == WndKind::Generic || k == WndKind::Dialog || k == WndKind::Button || k == WndKind::Static ||
           k == WndKind::ListView;
}

bool TranslatePaint(WndState* s, QPaintEvent* e)
{
    const HWND h = s->hwnd;
    // Must be set before any message is sent: AcquirePainter refuses a window that is not
    // painting, and FreeIfDone keeps the state while the flag is on. That is why s can still be
    // read below even if a handler destroys the window.
    s->inPaint = true;
    s->paintRect = e->rect();
    g_painting.push_back(s);
    if (PaintsItself(s->kind)) {
        CDC dc;
        if (BindWindowDc(dc, s))
            Dispatch(s, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
    }
    else
        PrepareControlColors(s);
    // The erase handler may have destroyed the window, hence the new lookup. The event goes along
    // so that the default of WM_PAINT is the widget's own Qt painting.
    if (StateOf(h))
        Dispatch(s, WM_PAINT, 0, 0, e);
    // A single-line edit with a client area smaller than its window draws
    // its frame around it (GetWindowDC while the message is handled).
    if (StateOf(h) && s->kind == WndKind::Edit && !s->ncInset.isNull())
        Dispatch(s, WM_NCPAINT, 1, 0);
    g_painting.erase(std::remove(g_painting.begin(), g_painting.end(), s), g_painting.end());
    s->inPaint = false;
    // A painter that still has users is left alone here; ReleasePainter ends it with the last of
    // them.
    if (s->painter && s->painterUsers == 0) {
        s->painter->end();
        delete s->painter;
        s->painter = nullptr;
    }
    // Frees a window that was destroyed while it painted. This works only after inPaint has been
    // cleared, and s must not be used afterwards.
    FreeIfDone(s);
    return true;
}

/// True when \p popup is a drop-down of \p owner, as a combo box's list is:
/// a popup window whose parents lead to it.
bool IsOwnPopup(const QWidget* owner, const QWidget* popup)
{
    // A null popup is the ordinary case of no popup being open. The walk below starts at the
    // popup's parent, so a widget is not its own drop-down.
    if (!owner || !popup)
        return false;
    for (const QWidget* w = popup->parentWidget(); w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

}  // namespace

// ---- registry ---------------------------------------------------------------------

WndState* StateOf(HWND h)
{
    // The lock covers the lookup, not the later use of the state. Null means that the window is
    // unknown or already unregistered.
    std::lock_guard<std::mutex> lock(g_regMutex);
    auto it = g_live.find(h);
    return it == g_live.end() ? nullptr : it->second;
}

// Also finds windows that are unregistered but not yet freed. The release of a device context
// needs this, as its window may have been destroyed in the meantime.
WndState* StateOfAny(HWND h)
{
    std::lock_guard<std::mutex> lock(g_regMutex);
    auto it = g_all.find(h);
    return it == g_all.end() ? nullptr : it->second;
}

// Climbs from the widget through its parents, so an inner part of a control leads to the window
// that hosts it. Hosts without a state, or with a destroyed one, are passed over in favour of a
// parent.
WndState* StateOfWidget(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (const auto* host = dynamic_cast<const HostBase*>(w))
            if (host->state && !host->state->destroyed)
                return host->state;
    }
    return nullptr;
}

HWND NewHandle(WndState* s)
{
    GetDispatcher();   // outside the registry's lock: a sending worker takes the two the other way round
    std::lock_guard<std::mutex> lock(g_regMutex);
    s->hwnd = reinterpret_cast<HWND>(g_nextHandle++);
    s->created = ++g_creation;
    g_live[s->hwnd] = s;
    g_all[s->hwnd] = s;
    return s->hwnd;
}

// Takes the window out of g_live but leaves it in g_all, where it stays until FreeIfDone deletes
// the state.
void UnregisterWindow(WndState* s)
{
    {
        std::lock_guard<std::mutex> lock(g_regMutex);
        g_live.erase(s->hwnd);
    }
    // The closing mark goes last, and the two locks are not nested. In the opposite order a worker
    // could find the window not closing yet still live, and queue a call to it.
    std::lock_guard<std::mutex> lock(g_sendMutex);
    g_closing.erase(s->hwnd);
}

void ReleaseWindowState(WndState* s) { FreeIfDone(s); }

void ForEachWindow(const std::function<void(WndState*)>& f)
{
    // The states are copied first and f runs without the lock, because f may look up windows and
    // the mutex is not recursive.
    std::vector<WndState*> all;
    {
        std::lock_guard<std::mutex> lock(g_regMutex);
        for (auto& [h, s] : g_live)
            all.push_back(s);
    }
    // The map has no order of its own; the creation counter gives oldest first.
    std::sort(all.begin(), all.end(), [](WndState* a, WndState* b) { return a->created < b->created; });
    for (WndState* s : all)
        if (!s->destroyed)
            f(s);
}

HWND CaptureWindow() { return g_capture; }
void SetCaptureWindow(HWND h) { g_capture = h; }

// ---- dispatch -------------------------------------------------------------------

LRESULT Dispatch(WndState* s, UINT msg, WPARAM w, LPARAM l, QEvent* fromEvent)
{
    if (!s || s->destroyed)
        return 0;
    MSG m{s->hwnd, msg, w, l, 0, {}};
    g_current.push_back({m, s, fromEvent});
    // Keeps the state alive while the handler runs, even if the handler destroys its own window.
    // The depth is a count because messages nest.
    ++s->dispatchDepth;
    CWnd* obj = s->wnd;
    // A window with a CWnd object gets the message there first. One without goes straight to the
    // default.
    const LRESULT r = obj ? obj->WindowProc(msg, w, l) : DefaultOf(s, msg, w, l);
    --s->dispatchDepth;
    g_current.pop_back();
    // If the window was destroyed in the handler and this was the outermost use, s is freed here.
    // Callers that go on must check StateOf with a handle saved before the call.
    FreeIfDone(s);
    return r;
}

/// The default of the message being handled: the Qt event's own handling when
/// the message came from one, else the class default.
LRESULT DefaultOf(WndState* s, UINT msg, WPARAM w, LPARAM l)
{
    if (!g_current.empty()) {
        CurrentMessage& cur = g_current.back();
        // The Qt event is used only if the default is asked for exactly the message being handled.
        // A handler that passes on a changed wParam or lParam gets the class default, since the
        // event still holds the old values.
        if (cur.state == s && cur.msg.message == msg && cur.msg.wParam == w && cur.msg.lParam == l && cur.event) {
            QEvent* e = cur.event;
            cur.event = nullptr;   // once only
            if (msg == WM_KEYDOWN && e->type() == QEvent::KeyPress) {
                // The typed character comes as WM_CHAR; its default types it.
                const QString text = static_cast<QKeyEvent*>(e)->text();
                if (text.size() == 1) {
                    const CString c = FromQt(text);
                    // A '?' that was not typed as one is taken as a character the conversion could
                    // not represent. It gets no WM_CHAR; the event goes to the widget below, which
                    // sees the original text.
                    if (c.GetLength() == 1 && (text[0] != QLatin1Char('?') ? c[0] != '?' : true))
                        return Dispatch(s, WM_CHAR, WPARAM(static_cast<unsigned char>(c[0])), l, e);
                }
            }
            if (s->host && !s->destroyed)
                return s->host->BaseEvent(e) ? 1 : 0;
            return 0;
        }
    }
    return ClassDefault(s, msg, w, l);
}

bool IsFocusMovedByMouse() { return g_focusByMouse > 0; }

// The pointer refers into g_current and holds only until the next message starts or the current
// one ends. Copy the record to keep it longer.
const MSG* CurrentMessageRecord()
{
    return g_current.empty() ? nullptr : &g_current.back().msg;
}

// ---- painters ----------------------------------------------------------------------

QPainter* AcquirePainter(WndState* s)
{
    // Qt allows painting on a widget only within its paint event, so outside one there is no
    // painter. Callers must expect null.
    if (!s || !s->inPaint || !s->widget)
        return nullptr;
    // One painter serves all users of the window, since a widget cannot have two active at once.
    // Each successful call needs one ReleasePainter.
    if (!s->painter)
        s->painter = new QPainter(s->widget);
    ++s->painterUsers;
    return s->painter;
}

void ReleasePainter(WndState* s)
{
    if (!s || s->painterUsers <= 0)
        return;
    if (--s->painterUsers == 0 && s->painter) {
        s->painter->end();
        delete s->painter;
        s->painter = nullptr;
    }
}

// Returns true only when dc draws through a live painter. With false, dc is still bound with size
// and font but no painter, or left untouched if there is no window or widget.
bool BindWindowDc(CDC& dc, WndState* s)
{
    if (!s || !s->widget)
        return false;
    const QSize size = s->widget->size();
    // The window itself, or one of its descendants, is painting right now.
    for (auto it = g_painting.rbegin(); it != g_painting.rend(); ++it) {
        WndState* p = *it;
        if (!p->widget || p->destroyed)
            continue;
        // A painting descendant serves too: what is drawn for s then goes to that child's painter.
        if (p != s && !s->widget->isAncestorOf(p->widget))
            continue;
        QPainter* painter = AcquirePainter(p);
        if (!painter)
            continue;
        painter->save();
        // Moves the origin from the child to s. For a child at (10, 20) in s the shift is (-10,
        // -20), so drawing at (10, 20) lands on the child's top left corner.
        if (p != s)
            painter->translate(-p->widget->mapTo(s->widget, QPoint(0, 0)));
        const HWND ph = p->hwnd;
        // Holds the handle and not the pointer. The order inside matters: restore undoes the save
        // above while the painter exists, ReleasePainter may delete it, and FreeIfDone comes last
        // because this use may have been what kept a destroyed window's state.
        BindDcToPainter(dc, painter, size, s->font, [ph]() {
            if (WndState* ps = StateOfAny(ph)) {
                if (ps->painter)
                    ps->painter->restore();
                ReleasePainter(ps);
                FreeIfDone(ps);
            }
        });
        return true;
    }
    BindDcToPainter(dc, nullptr, size, s->font, {});
    return false;
}

HBRUSH QueryCtlColor(WndState* s, UINT message, CDC& dc)
{
    const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    // The defaults are set before the parent is asked, so a parent that changes only one colour
    // keeps the others. Without a live parent they stand, with the matching system brush.
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
    dc.SetBkMode(OPAQUE);
    HWND parent = ::GetParent(s->hwnd);
    WndState* ps = StateOf(parent);
    if (!ps)
        return GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
    return reinterpret_cast<HBRUSH>(
        Dispatch(ps, message, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(s->hwnd)));
}

// ---- Qt events to messages ----------------------------------------------------------

bool HostEvent(HostBase* host, QEvent* e)
{
    WndState* s = host->state;
    if (!s || s->destroyed)
        return host->BaseEvent(e);
    // Saved because any Dispatch below can destroy the window and free s. After one, StateOf(h) is
    // the test before s or host is used again.
    const HWND h = s->hwnd;
    switch (e->type()) {
    case QEvent::Paint:
        return TranslatePaint(s, static_cast<QPaintEvent*>(e));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        NoteActivity();
        const bool press = e->type() == QEvent::MouseButtonPress;
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        UINT msg = WM_MOUSEMOVE;
        if (e->type() != QEvent::MouseMove) {
            const bool up = e->type() == QEvent::MouseButtonRelease;
            switch (m->button()) {
            case Qt::LeftButton: msg = up ? WM_LBUTTONUP : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; break;
            case Qt::RightButton: msg = up ? WM_RBUTTONUP : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; break;
            case Qt::MiddleButton: msg = up ? WM_MBUTTONUP : dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; break;
            default: return host->BaseEvent(e);
            }
        }
        const QPoint p = m->position().toPoint();
        // The cursor message goes ahead of moves and single presses, not of releases or double
        // clicks. Its lParam holds the hit code in the low half and the mouse message in the high
        // half.
        if (msg == WM_MOUSEMOVE || press) {
            const LRESULT handled = Dispatch(s, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, msg));
            (void)handled;
            if (!StateOf(h))
                return true;
        }
        Dispatch(s, msg, MouseFlags(m->buttons(), m->modifiers()), PackPoint(p), e);
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        NoteActivity();
        const int delta = w->angleDelta().y();
        // The wheel delta sits in the high word as a signed value: -120 becomes 0xFF88. Unlike the
        // other mouse messages, this one carries the position in screen coordinates.
        const WPARAM wp = MAKEWPARAM(MouseFlags(w->buttons(), w->modifiers()), delta);
        Dispatch(s, WM_MOUSEWHEEL, wp, PackPoint(w->globalPosition().toPoint()), e);
        return true;
    }
    case QEvent::Leave:
        // No event is attached, so Qt's own leave handling runs below whether or not the handler
        // calls the default. It is skipped if the window is gone.
        Dispatch(s, WM_MOUSELEAVE, 0, 0);
        return StateOf(h) ? host->BaseEvent(e) : true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        NoteActivity();
        const KeyInfo info = VirtualKey(k);
        const bool down = e->type() == QEvent::KeyPress;
        // The low word is a repeat count of 1. Bit 30 says the key was already down, which is so
        // for auto-repeat and for every release; bit 31 marks a release.
        LPARAM lp = 1 | (info.extended ? KF_EXTENDED_BIT : 0);
        if (k->isAutoRepeat())
            lp |= LPARAM(1) << 30;
        if (!down)
            lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        if (info.vk == 0)
            return host->BaseEvent(e);
        // The character message follows the key-down inside its default handling.
        Dispatch(s, down ? WM_KEYDOWN : WM_KEYUP, WPARAM(info.vk), lp, e);
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool in = e->type() == QEvent::FocusIn;
        WndState* other = StateOfWidget(QApplication::focusWidget());
        const WPARAM wp = other && other != s ? reinterpret_cast<WPARAM>(other->hwnd) : 0;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        auto* le = s->kind == WndKind::Edit ? qobject_cast<QLineEdit*>(s->widget) : nullptr;
        // Saved before BaseEvent, because a QLineEdit can drop its selection on losing focus. A
        // start of -1 means that nothing was selected.
        if (le && !in) {
            s->keptSelStart = le->hasSelectedText() ? le->selectionStart() : -1;
            s->keptSelLength = int(le->selectedText().size());
            s->keptSelText = le->text();
        }
        host->BaseEvent(e);
        const bool byTab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (in && s->kind == WndKind::Edit) {
            if (byTab) {
                // A field entered with Tab has its text selected, as the dialog
                // manager does for every edit (a multi-line one included).
                if (auto* pe = qobject_cast<QPlainTextEdit*>(s->widget))
                    pe->selectAll();
            } else if (le && reason != Qt::MouseFocusReason && s->keptSelStart >= 0 && le->text() == s->keptSelText) {
                // Puts the old selection back if the text is unchanged, as the positions would not
                // fit another text. In "abcdef" with start 2 and length 3, "cde" is selected
                // again. After a mouse click the click decides instead.
                le->setSelection(s->keptSelStart, s->keptSelLength);
            }
            s->keptSelStart = -1;
        }
        // Opening its list does not take a combo box's focus: its field is
        // not left, and its handlers read nothing while the user types on.
        if (!in && IsOwnPopup(s->widget, QApplication::activePopupWidget())) {
            s->focusInOwnList = true;
            return true;
        }
        // The flag is cleared by whichever focus change comes next. A return to the field stays
        // silent, while a real loss of focus after the list still sends WM_KILLFOCUS.
        if (std::exchange(s->focusInOwnList, false) && in)
            return true;   // back from the list: it never left
        if (StateOf(h)) {
            const bool byMouse = reason == Qt::MouseFocusReason;
            // A depth and not a flag, because a focus handler can move the focus again and nest
            // another change inside this one.
            g_focusByMouse += byMouse ? 1 : 0;
            Dispatch(s, in ? WM_SETFOCUS : WM_KILLFOCUS, wp, 0);
            g_focusByMouse -= byMouse ? 1 : 0;
        }
        return true;
    }
    case QEvent::Resize: {
        host->BaseEvent(e);
        RecalcNonClient(s);
        if (!StateOf(h))
            return true;
        // The size is read from the widget after RecalcNonClient, not from the event, so WM_SIZE
        // reports what holds now.
        const QSize sz = s->widget ? s->widget->size() : QSize();
        Dispatch(s, WM_SIZE, SIZE_RESTORED, MAKELPARAM(sz.width(), sz.height()));
        return true;
    }
    case QEvent::Move: {
        host->BaseEvent(e);
        const QPoint p = s->widget ? s->widget->pos() : QPoint();
        Dispatch(s, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
        return true;
    }
    case QEvent::Timer: {
        auto* t = static_cast<QTimerEvent*>(e);
        auto it = s->timersByQt.find(t->timerId());
        // Timers missing from the map were not started through this window's table; they are left
        // to the widget itself.
        if (it == s->timersByQt.end())
            return host->BaseEvent(e);
        NoteActivity();
        Dispatch(s, WM_TIMER, it->second, 0);
        return true;
    }
    case QEvent::Close:
        e->ignore();   // a window closes only through DestroyWindow
        Dispatch(s, WM_CLOSE, 0, 0);
        return true;
    case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(e);
        Dispatch(s, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), PackPoint(c->globalPos()), e);
        return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        host->BaseEvent(e);
        // Qt sends activation events to child widgets as well, but only a top-level window gets
        // WM_ACTIVATE.
        if (s->widget && s->widget->isWindow() && StateOf(h))
            Dispatch(s, WM_ACTIVATE, e->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
        return true;
    }
    default:
        return host->BaseEvent(e);
    }
}

// Builds the record of a key message without dispatching it, and fills out only when it returns
// true. Unlike HostEvent it gives the WM_SYSKEY forms while Alt is held, and it does not mark
// auto-repeat.
bool KeyMessageFromEvent(const QEvent* e, HWND h, MSG& out)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    const KeyInfo info = VirtualKey(k);
    if (info.vk == 0)
        return false;
    const bool down = e->type() == QEvent::KeyPress;
    const bool alt = k->modifiers() & Qt::AltModifier;
    out = MSG{};
    out.hwnd = h;
    out.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    out.wParam = WPARAM(info.vk);
    out.lParam = 1 | (info.extended ? KF_EXTENDED_BIT : 0) | (down ? 0 : (LPARAM(3) << 30));
    return true;
}

// ---- sending and posting ------------------------------------------------------------

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!QCoreApplication::instance())
        return 0;
    if (OnUiThread()) {
        // On the user-interface thread this is a direct nested call: the handler has finished when
        // it returns.
        WndState* s = StateOf(hWnd);
        return s ? Dispatch(s, message, wParam, lParam) : 0;
    }
    // From a worker: wait for the user-interface thread to handle it, or for
    // the window to begin closing.
    auto call = std::make_shared<SentCall>();
    call->hwnd = hWnd;
    std::unique_lock<std::mutex> lock(g_sendMutex);
    // Closing is checked before existing: a window leaves the registry
    // before it leaves the closing set.
    if (!g_dispatcher || g_closing.count(hWnd) || !IsWindow(hWnd))
        return 0;
    // Queued before it is listed, which works because the lock is held until the wait: RunSentCall
    // needs the same mutex and so cannot look for the entry before it is there.
    const bool queued = QMetaObject::invokeMethod(
        g_dispatcher, [call, message, wParam, lParam]() { RunSentCall(*call, message, wParam, lParam); },
        Qt::QueuedConnection);
    if (!queued)
        return 0;
    g_waitingCalls.push_back(call);
    // Waiting releases the lock. The condition is needed because the wake-up may be meant for
    // another worker.
    g_sendDone.wait(lock, [&] { return call->done; });
    return call->result;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Held over the check and the post, so DropDispatcher cannot delete the dispatcher in between.
    // TRUE means queued, not handled: the window may close first.
    std::lock_guard<std::mutex> lock(g_sendMutex);
    if (!g_dispatcher || !IsWindow(hWnd))
        return FALSE;
    QCoreApplication::postEvent(g_dispatcher, new PostedMessage(hWnd, message, wParam, lParam));
    return TRUE;
}

void AnswerSendsToClosing(const std::vector<HWND>& windows)
{
    {
        std::lock_guard<std::mutex> lock(g_sendMutex);
        // Marking the windows and answering their calls happen under one lock, so no new call can
        // slip in between and wait for a closing window.
        g_closing.insert(windows.begin(), windows.end());
        AnswerWaitingCalls([](const SentCall& c) { return g_closing.count(c.hwnd) > 0; });
    }
    g_sendDone.notify_all();
}

// Counts calls that are queued but not started; one whose handler is running has already left the
// list.
int WaitingSendsTo(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_sendMutex);
    return int(std::count_if(g_waitingCalls.begin(), g_waitingCalls.end(),
                             [&](const std::shared_ptr<SentCall>& c) { return c->hwnd == hWnd; }));
}

BOOL IsWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> lock(g_regMutex);
    return g_live.count(hWnd) ? TRUE : FALSE;
}
