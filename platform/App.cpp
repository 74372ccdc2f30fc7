#include "platform/App.h"

#include "platform/WndPrivate.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QThread>
#include <QTranslator>

#include <set>

namespace {

CWinApp* g_app = nullptr;
bool g_idlePending = true;
bool g_installed = false;
bool g_loopRunning = false;   // Run() is in the event loop
bool g_quitPending = false;   // PostQuitMessage came before the loop ran
std::set<int> g_keysDown;

/// Sees every key before the widget that has the focus.
class KeyFilter : public QObject
{
public:
    explicit KeyFilter(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::Wheel)
            NoteActivity();
        // A drop-down list that is already closed may still be made the
        // active window by a late activation (headless platforms): the
        // running dialog takes the keyboard back.
        if (t == QEvent::WindowActivate) {
            auto* activated = qobject_cast<QWidget*>(o);
            if (activated && activated->isWindow() && !activated->isVisible())
                ReactivateRunningDialog();
            return false;
        }
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        NoteActivity();
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        // The same event travelling up to a parent has been seen already.
        if (e == m_last && m_lastWidget && w != m_lastWidget && w->isAncestorOf(m_lastWidget))
            return false;
        m_last = e;
        m_lastWidget = w;
        WndState* s = StateOfWidget(w);
        MSG msg;
        if (!KeyMessageFromEvent(e, s ? s->hwnd : nullptr, msg))
            return false;
        // A release counts even where the window has gone meanwhile.
        if (t == QEvent::KeyRelease)
            g_keysDown.erase(int(msg.wParam));
        if (!s)
            return false;
        // A window of the toolkit's own (a file dialog, a message box) over
        // one of the program's takes its keys itself: Esc and Enter must not
        // reach the program's dialog behind it.
        if (s->widget && s->widget->window() != w->window())
            return false;
        if (t == QEvent::KeyPress)
            g_keysDown.insert(int(msg.wParam));
        // A drop-down list that is open takes its keys itself.
        if (QApplication::activePopupWidget())
            return false;
        if (g_app)
            return g_app->PreTranslateMessage(&msg);
        return WalkPreTranslateTree(&msg);
    }

private:
    const QEvent* m_last = nullptr;
    QPointer<QWidget> m_lastWidget;
};

void OnAboutToBlock()
{
    if (!g_idlePending)
        return;
    g_idlePending = false;
    RunIdleProcessing();
}

}  // namespace

bool SetToolkitLanguage(const char* isoCode)
{
    static QTranslator* current = nullptr;
    if (!QCoreApplication::instance())
        return false;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    const QString code = QString::fromLatin1(isoCode ? isoCode : "");
    if (code.isEmpty() || code == QLatin1String("en"))
        return true;
    auto* translator = new QTranslator;
    if (!translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    current = translator;
    return true;
}

std::vector<HWND>& ModalStack()
{
    static std::vector<HWND> stack;
    return stack;
}

void ReactivateRunningDialog()
{
    if (ModalStack().empty())
        return;
    WndState* top = StateOf(ModalStack().back());
    if (!top || !top->widget || !top->widget->isVisible() || QApplication::activeWindow() == top->widget)
        return;
    // At once, not through the window system: an activation arriving later
    // would take the keyboard from a window opened meanwhile.
    QApplication::setActiveWindow(top->widget);
}

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_strAppName(lpszAppName ? lpszAppName : "")
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run()
{
    if (QCoreApplication::instance() && !g_quitPending) {
        g_loopRunning = true;
        QCoreApplication::exec();
        g_loopRunning = false;
    }
    g_quitPending = false;
    return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount > 0)
        return FALSE;
    ForEachWindow([](WndState* s) {
        if (!s->widget || !s->widget->isWindow() || !s->widget->isVisible())
            return;
        const HWND h = s->hwnd;
        SendMessage(h, WM_IDLEUPDATECMDUI, TRUE, 0);
        if (CWnd* w = CWnd::FromHandle(h))
            w->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    });
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    return WalkPreTranslateTree(pMsg);
}

BOOL WalkPreTranslateTree(MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h;) {
        WndState* s = StateOf(h);
        if (!s)
            return FALSE;
        if (s->wnd && s->wnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (!IsWindow(h))   // the handler may have closed the window
            return TRUE;
        if (!(s->style & WS_CHILD))
            break;
        h = ::GetParent(h);
    }
    return FALSE;
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void NoteActivity() { g_idlePending = true; }

void RunIdleProcessing()
{
    if (!ModalStack().empty()) {
        SendMessage(ModalStack().back(), WM_KICKIDLE, 0, 0);
        return;
    }
    if (!g_app)
        return;
    for (LONG n = 0; n < 50 && g_app->OnIdle(n); ++n) {
    }
}

void InstallWindowLayer()
{
    if (g_installed || !QCoreApplication::instance())
        return;
    g_installed = true;
    // The application owns the filter and deletes it when it ends.
    QCoreApplication::instance()->installEventFilter(new KeyFilter(QCoreApplication::instance()));
    if (auto* disp = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        QObject::connect(disp, &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(), &OnAboutToBlock);
}

short GetKeyState(int nVirtKey)
{
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    switch (nVirtKey) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: down = g_keysDown.count(nVirtKey) > 0; break;
    }
    return down ? short(0x8000) : 0;
}

short GetAsyncKeyState(int nVirtKey) { return GetKeyState(nVirtKey); }

void ForgetHeldKeys() { g_keysDown.clear(); }

void PostQuitMessage(int nExitCode)
{
    // Qt ends every event loop of the thread at once and refuses to start
    // new ones until the main loop runs again; so only the running main loop
    // is told. Before it runs, the quit waits for it (as a queued WM_QUIT does).
    if (!QCoreApplication::instance())
        return;
    if (g_loopRunning)
        QCoreApplication::exit(nExitCode);
    else
        g_quitPending = true;
}
