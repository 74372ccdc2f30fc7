/*
 * Shows mouse events to installed hook procedures before Qt delivers them. One event filter on the
 * application turns each mouse event of a widget into a message and calls the newest hook; older
 * hooks run only if that one calls CallNextHookEx with its own handle. The filter and the install,
 * remove and chain functions share one list of hooks.
 */
#include "platform/Hooks.h"

#include "platform/WndPrivate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct Hook {
    HOOKPROC proc;
    HHOOK handle;
};

// The order matters: the filter calls the front entry, and CallNextHookEx steps toward the back.
std::vector<Hook>& Hooks()   // newest first
{
    static std::vector<Hook> hooks;
    return hooks;
}

// Buttons other than right and middle are reported as the left one.
UINT MouseMessage(const QMouseEvent* m)
{
    switch (m->type()) {
    case QEvent::MouseMove: return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
        return m->button() == Qt::RightButton ? WM_RBUTTONDOWN
             : m->button() == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease:
        return m->button() == Qt::RightButton ? WM_RBUTTONUP
             : m->button() == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick:
        return m->button() == Qt::RightButton ? WM_RBUTTONDBLCLK
             : m->button() == Qt::MiddleButton ? WM_MBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    default: return 0;
    }
}

/// Watches the mouse messages of all windows while a hook is installed.
class MouseHookFilter : public QObject
{
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // An application filter sees the events of all objects, so this check also makes the cast
        // to QWidget below valid.
        if (!o->isWidgetType() || Hooks().empty())
            return false;
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: break;
        default: return false;
        }
        auto* m = static_cast<QMouseEvent*>(e);
        MOUSEHOOKSTRUCT info;
        const QPoint g = m->globalPosition().toPoint();
        info.pt.x = g.x();
        info.pt.y = g.y();
        WndState* s = StateOfWidget(static_cast<QWidget*>(o));
        info.hwnd = s ? s->hwnd : nullptr;
        // A copy, so the procedure may unhook itself while it runs. The info record lives on the
        // stack and is valid only during the call.
        const Hook first = Hooks().front();
        first.proc(HC_ACTION, MouseMessage(m), reinterpret_cast<LPARAM>(&info));
        return false;   // the message goes on to its window
    }
};

MouseHookFilter* g_filter = nullptr;
uintptr_t g_nextHandle = 1;

}  // namespace

DWORD GetCurrentThreadId()
{
    return DWORD(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF);
}

HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (idHook != WH_MOUSE || !lpfn || !app || QThread::currentThread() != app->thread())
        return nullptr;
    if (dwThreadId != 0 && dwThreadId != GetCurrentThreadId())
        return nullptr;
    // Made once and kept; with no hooks installed it returns early.
    if (!g_filter) {
        g_filter = new MouseHookFilter;
        app->installEventFilter(g_filter);
    }
    // The handle is a running number, not an address, and must not be dereferenced. Counting from
    // 1 keeps it distinct from null.
    const HHOOK h = reinterpret_cast<HHOOK>(g_nextHandle++);
    Hooks().insert(Hooks().begin(), Hook{lpfn, h});
    return h;
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    auto& hooks = Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [hhk](const Hook& k) { return k.handle == hhk; });
    if (it == hooks.end())
        return FALSE;
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam)
{
    auto& hooks = Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [hhk](const Hook& k) { return k.handle == hhk; });
    // With two hooks installed, the second one's handle leads to the first, and the first one's
    // handle yields 0, as does an unknown handle.
    if (it == hooks.end() || ++it == hooks.end())
        return 0;
    return it->proc(nCode, wParam, lParam);
}
