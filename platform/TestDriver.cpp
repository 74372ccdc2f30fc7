/*
 * Lets a test operate the user interface: it answers modal windows from queues, sends mouse and
 * key events to widgets, and records what would have left the program. A test pushes answers first
 * and then triggers the action; when the dialog, box or menu comes up, the layer calls
 * OnDialogLoopStarted or a Take function, which logs the event and uses up the front answer.
 * Dialog answers run from timers inside the dialog's own loop. In headless runs a missing answer
 * is counted and printed rather than left to block. Queues, logs and hooks live in one static
 * object that Reset replaces.
 */
#include "platform/TestDriver.h"

#include "platform/App.h"
#include "platform/Cp1252.h"
#include "platform/Dialog.h"
#include "platform/QtBridge.h"
#include "platform/WndPrivate.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <deque>
#include <iostream>

namespace TestDriver {
namespace {

/// A message-box answer: a button, or an action run inside a box that is a dialog.
struct BoxAnswer {
    // Used only when there is no action.
    int button = 0;
    std::function<void(CDialog&)> action;
};

/// A dialog that declared itself a message box, until its loop starts.
struct BoxDialog {
    // The key by which OnDialogLoopStarted recognises the dialog.
    HWND hwnd = nullptr;
    CString text;
    UINT type = 0;
    int defaultResult = 0;
};

/// A popup menu answer: a command (0 closes it), an item's text, or an action.
struct MenuAnswer {
    UINT command = 0;
    CString itemText;
    std::function<void(CWnd&)> action;
};

/// A dialog answer, and whether the program ends that dialog by itself.
struct DialogAnswer {
    std::function<void(CDialog&)> action;
    bool endsItself = false;
};

// Each kind of window has its own queue, so the order of pushes matters only within a kind. The
// lists of shown windows, addresses and programs grow until Reset.
struct Queues {
    std::deque<DialogAnswer> dialogs;
    std::deque<BoxAnswer> boxes;
    std::vector<BoxDialog> boxDialogs;
    std::deque<MenuAnswer> menus;
    std::deque<std::string> files;   ///< as the toolkit hands them over: UTF-8
    std::deque<std::function<void(QWidget&)>> shownFiles;
    std::function<void(const ModalEvent&)> hook;
    std::vector<ModalEvent> shown;
    std::vector<CString> urls;
    std::function<void(const CString&)> urlHook;
    std::vector<CString> programs;
    int unanswered = 0;
};

Queues& Q()
{
    static Queues q;
    return q;
}

void Record(const ModalEvent& e)
{
    // Logged before the hook runs, so the hook finds its own event last in Shown(). The entry
    // holds a plain pointer to the dialog, good only while that dialog exists.
    Q().shown.push_back(e);
    if (Q().hook)
        Q().hook(e);
}

/// A click's press is being delivered and its release is still to come.
bool g_heldClick = false;

/// How long an answered dialog may stay open after its answer returned.
constexpr int kLeftOpenMs = 60000;
int g_leftOpenMs = kLeftOpenMs;

void Unanswered(const char* what, const CString& text)
{
    // Counted as well as printed, so a test can check UnansweredCount instead of reading the error
    // output.
    ++Q().unanswered;
    std::cerr << "TestDriver: unanswered " << what << " '" << text.GetString() << "'\n";
}

// Letters, digits and function keys are mapped by offset, as both key sets number them
// consecutively: 'C' is 'A' + 2 and becomes Key_A + 2. Keypad digits are not covered here and give
// Key_unknown; PressKeypadKey maps them itself.
Qt::Key QtKey(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key(Qt::Key_A + (vk - 'A'));
    if (vk >= '0' && vk <= '9')
        return Qt::Key(Qt::Key_0 + (vk - '0'));
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_TAB: return Qt::Key_Tab;
    case VK_MENU: return Qt::Key_Alt;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_SPACE: return Qt::Key_Space;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: return Qt::Key_unknown;
    }
}

/// True when the window system would not deliver a click on \p target: a
/// widget of another window grabs the mouse while a modal window blocks that
/// window. The system hands every click (and move) to the grabber's window,
/// which drops them, so no movement of the mouse can end the grab.
bool LostToBlockedGrab(QWidget* target)
{
    QWidget* grabber = QWidget::mouseGrabber();
    QWidget* modal = QApplication::activeModalWidget();
    if (!grabber || !modal || grabber == target || grabber->isAncestorOf(target))
        return false;
    // A grabber inside the modal window is not blocked and the click counts as delivered; only a
    // grab held by some other window swallows it.
    return grabber->window() != modal;
}

void SendMouse(QWidget* top, QPoint local, QEvent::Type type, Qt::MouseButton button)
{
    // The event goes to the innermost child under the point, in that child's coordinates: for a
    // direct child at (10, 20), the point (15, 25) becomes (5, 5). Without a child there, the
    // widget itself takes it.
    QWidget* target = top->childAt(local);
    if (!target)
        target = top;
    if (LostToBlockedGrab(target))
        return;
    const QPoint p = target->mapFrom(top, local);
    const QPointF global = target->mapToGlobal(QPointF(p));
    // Qt expects the buttons held after the event: the pressed one for a press, none for a
    // release.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), global, button, buttons, QGuiApplication::keyboardModifiers());
    // Delivered synchronously: all handlers, including a menu or dialog loop they open, finish
    // before this returns.
    QApplication::sendEvent(target, &e);
}

}  // namespace

void NoteUnanswered(const char* what, const CString& text) { Unanswered(what, text); }

// An answer is expected to close its dialog; one still open after the deadline is cancelled.
// PushDialogWatch only looks on, so its dialog has no deadline.
void PushDialogAnswer(std::function<void(CDialog&)> answer) { Q().dialogs.push_back({std::move(answer), false}); }
void PushDialogWatch(std::function<void(CDialog&)> look) { Q().dialogs.push_back({std::move(look), true}); }

void PushDialogResult(int result)
{
    // Sent as a command, like a click on the button with that id, so the dialog's own handlers run
    // and may refuse to close. EndDialog would bypass them.
    PushDialogAnswer([result](CDialog& d) { d.SendMessage(WM_COMMAND, WPARAM(result), 0); });
}

void PushMessageBoxAnswer(int button) { Q().boxes.push_back({button, nullptr}); }
void PushMessageBoxAction(std::function<void(CDialog&)> action) { Q().boxes.push_back({0, std::move(action)}); }

void DeclareMessageBoxDialog(CDialog& dlg, const CString& text, UINT type, int defaultResult)
{
    // The dialog's window must exist already, because its handle is stored here, and its loop must
    // not have started, because that is when the entry is looked up.
    Q().boxDialogs.push_back({dlg.m_hWnd, text, type, defaultResult});
}
void PushPopupMenuAnswer(UINT command) { Q().menus.push_back({command, CString(), nullptr}); }
void PushPopupMenuChoice(const CString& itemText) { Q().menus.push_back({0, itemText, nullptr}); }
void PushPopupMenuAction(std::function<void(CWnd&)> action) { Q().menus.push_back({0, CString(), std::move(action)}); }
// The queue holds UTF-8, so the Windows-1252 path is converted on the way in.
void PushFileDialogAnswer(const CString& path) { Q().files.push_back(Cp1252ToUtf8(path.view())); }
void PushFileDialogAnswerUtf8(const std::string& path) { Q().files.push_back(path); }
void PushFileDialogShown(std::function<void(QWidget&)> action) { Q().shownFiles.push_back(std::move(action)); }
void SetModalHook(std::function<void(const ModalEvent&)> hook) { Q().hook = std::move(hook); }
const std::vector<ModalEvent>& Shown() { return Q().shown; }
int UnansweredCount() { return Q().unanswered; }

// The value is read after an answer has returned, so a change made inside the answer already
// applies to its dialog.
void SetLeftOpenDeadline(int ms) { g_leftOpenMs = ms; }
const std::vector<CString>& OpenedUrls() { return Q().urls; }
void OnUrlOpened(const CString& url)
{
    // Stored before the hook runs, so the hook sees the address in OpenedUrls().
    Q().urls.push_back(url);
    if (Q().urlHook)
        Q().urlHook(url);
}
void SetUrlOpenedHook(std::function<void(const CString&)> hook) { Q().urlHook = std::move(hook); }
const std::vector<CString>& StartedPrograms() { return Q().programs; }
void OnProgramStarted(const CString& path) { Q().programs.push_back(path); }

void Reset()
{
    // Drops unused answers, logs and hooks together. References obtained earlier from Shown() or
    // OpenedUrls() stay valid but now show empty lists. Print dialog answers are not part of
    // Queues and remain.
    Q() = Queues{};
    g_heldClick = false;
    g_leftOpenMs = kLeftOpenMs;
    ForgetHeldKeys();
}

bool IsHeadless()
{
    // Both are Qt platforms that show no windows on a screen.
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

namespace {

/// The loop of a dialog that declared itself a message box.
void MessageBoxDialogStarted(CDialog& dlg, const BoxDialog& box)
{
    ModalEvent e;
    e.kind = ModalKind::MessageBox;
    e.window = &dlg;
    e.id = dlg.m_nIDTemplate;
    e.text = box.text;
    e.type = box.type;
    Record(e);
    // The timers keep the handle next to the pointer: the pointer may be used only after IsWindow
    // has confirmed that the dialog still exists.
    const HWND h = dlg.m_hWnd;
    CDialog* target = &dlg;
    if (!Q().boxes.empty()) {
        // Taken off the queue before it runs, so a further box opened by the action gets the next
        // answer.
        BoxAnswer answer = std::move(Q().boxes.front());
        Q().boxes.pop_front();
        // A zero delay postpones the answer until the dialog's loop handles events; the dialog is
        // then fully up and can be ended.
        QTimer::singleShot(0, [answer, h, target]() {
            if (!IsWindow(h))
                return;
            if (answer.action)
                answer.action(*target);
            else
                target->EndDialog(answer.button);
        });
        return;
    }
    // In a visible run the box simply waits for the user. A headless run has none, so the box is
    // reported and closed with the result its declaration gave.
    if (IsHeadless()) {
        Unanswered("message box", e.text);
        const int result = box.defaultResult;
        QTimer::singleShot(0, [h, target, result]() {
            if (IsWindow(h))
                target->EndDialog(result);
        });
    }
}

}  // namespace

void OnDialogLoopStarted(CDialog& dlg)
{
    // Declared message boxes are sorted out first; they draw on the box answers and leave the
    // dialog answers untouched.
    auto& declared = Q().boxDialogs;
    for (auto it = declared.begin(); it != declared.end(); ++it) {
        if (it->hwnd != dlg.m_hWnd)
            continue;
        // Copied, since erasing the entry destroys it. Erasing also ensures that a declaration
        // serves one loop only.
        const BoxDialog box = *it;
        declared.erase(it);
        MessageBoxDialogStarted(dlg, box);
        return;
    }
    ModalEvent e;
    e.kind = ModalKind::Dialog;
    e.window = &dlg;
    e.id = dlg.m_nIDTemplate;
    e.caption = dlg.GetWindowTextString();
    Record(e);
    const HWND h = dlg.m_hWnd;
    CDialog* target = &dlg;
    if (!Q().dialogs.empty()) {
        // Removed before it runs: if the answer to the first dialog opens a second one, that one
        // takes the second answer.
        DialogAnswer answer = std::move(Q().dialogs.front());
        Q().dialogs.pop_front();
        const CString caption = e.caption;
        QTimer::singleShot(0, [answer, h, target, caption]() {
            if (!IsWindow(h))
                return;
            // The action may close the dialog or run nested loops, so the handle is checked again
            // afterwards.
            answer.action(*target);
            // An answer that leaves its dialog open would hold the test in the
            // dialog's loop for good: after a minute it counts as unanswered
            // and the dialog is cancelled. (Handles are never reused, so a
            // live handle still means this dialog.) A dialog the program ends
            // itself stays as long as its work runs.
            if (IsWindow(h) && !answer.endsItself)
                QTimer::singleShot(g_leftOpenMs, [h, target, caption]() {
                    if (!IsWindow(h))
                        return;
                    Unanswered("dialog left open by its answer", caption);
                    target->EndDialog(IDCANCEL);
                });
        });
        return;
    }
    // Cancelling keeps a headless test from hanging in a dialog nobody will close.
    if (IsHeadless()) {
        Unanswered("dialog", e.caption);
        QTimer::singleShot(0, [h, target]() {
            if (IsWindow(h))
                target->EndDialog(IDCANCEL);
        });
    }
}

bool TakeMessageBoxAnswer(const ModalEvent& e, int* button)
{
    Record(e);
    if (Q().boxes.empty()) {
        if (IsHeadless())
            Unanswered("message box", e.text);
        return false;
    }
    const BoxAnswer answer = Q().boxes.front();
    // The entry is used up whether it holds a button or an action, so the next box moves on to the
    // next answer.
    Q().boxes.pop_front();
    if (answer.action)
        return false;   // an action needs a dialog: the plain box takes its default
    *button = answer.button;
    return true;
}

bool TakePopupMenuAnswer(const ModalEvent& e, UINT* command, CString* itemText, std::function<void(CWnd&)>* action)
{
    // The menu is up: the click whose press opened it lets go over the menu.
    g_heldClick = false;
    Record(e);
    // False tells the caller that nothing was queued; its three outputs are then left unchanged.
    if (Q().menus.empty()) {
        if (IsHeadless())
            Unanswered("popup menu", e.text);
        return false;
    }
    MenuAnswer answer = std::move(Q().menus.front());
    Q().menus.pop_front();
    *command = answer.command;
    *itemText = answer.itemText;
    *action = std::move(answer.action);
    return true;
}

bool TakeFileDialogAnswer(const ModalEvent& e, std::string* path)
{
    // Logged whether or not an answer follows, so Shown() also lists unanswered dialogs.
    Record(e);
    if (Q().files.empty()) {
        if (IsHeadless())
            Unanswered("file dialog", e.text);
        return false;
    }
    *path = Q().files.front();
    Q().files.pop_front();
    return true;
}

bool TakeFileDialogShown(const ModalEvent& e, std::function<void(QWidget&)>* action)
{
    // An empty queue is neither logged nor counted as unanswered here. A caller that goes on to
    // TakeFileDialogAnswer thus gets the dialog logged once, not twice.
    if (Q().shownFiles.empty())
        return false;
    Record(e);
    *action = std::move(Q().shownFiles.front());
    Q().shownFiles.pop_front();
    return true;
}

void ClickAt(CWnd* wnd, CPoint client, bool right)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return;
    const QPoint p(client.x, client.y);
    const Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
    // The press may close and delete the widget; the guarded pointer then turns null and no
    // release is sent to it.
    QPointer<QWidget> guard(w);
    // A popup menu that the press opens takes the release while it is up
    // (TakePopupMenuAnswer): the menu's grab has the mouse, and a release
    // where the press was, over none of its items, chooses nothing.
    g_heldClick = true;
    SendMouse(w, p, QEvent::MouseButtonPress, b);
    // Still set if no menu took the release during the press, as the press has been handled
    // completely by now.
    const bool released = !g_heldClick;
    g_heldClick = false;
    if (guard && !released)
        SendMouse(w, p, QEvent::MouseButtonRelease, b);
}

void DoubleClickAt(CWnd* wnd, CPoint client)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return;
    QPointer<QWidget> guard(w);
    const QPoint p(client.x, client.y);
    // Qt reports a double click as press, release, double click, release: the second press is
    // replaced by the double click. Each step may delete the widget, so the guard is asked before
    // the next.
    SendMouse(w, p, QEvent::MouseButtonPress, Qt::LeftButton);
    if (guard)
        SendMouse(w, p, QEvent::MouseButtonRelease, Qt::LeftButton);
    if (guard)
        SendMouse(w, p, QEvent::MouseButtonDblClick, Qt::LeftButton);
    if (guard)
        SendMouse(w, p, QEvent::MouseButtonRelease, Qt::LeftButton);
}

void MoveMouse(CWnd* wnd, CPoint client)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return;
    const QPoint local(client.x, client.y);
    QWidget* target = w->childAt(local);
    if (!target)
        target = w;
    const QPoint p = target->mapFrom(w, local);
    // The real cursor moves too, so code that asks for the cursor position during the event gets
    // the same place as the event itself.
    QCursor::setPos(target->mapToGlobal(p));
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(target->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(target, &e);
}

void Wheel(CWnd* wnd, CPoint client, int notches)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w)
        return;
    const QPoint local(client.x, client.y);
    QWidget* target = w->childAt(local);
    if (!target)
        target = w;
    const QPoint p = target->mapFrom(w, local);
    // Qt counts 120 units per wheel notch: 2 notches give 240, scrolling up, and -1 gives -120,
    // scrolling down.
    QWheelEvent e(QPointF(p), QPointF(target->mapToGlobal(p)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

void Click(CWnd* wnd)
{
    if (!wnd)
        return;
    CRect r;
    wnd->GetClientRect(&r);
    // The centre is taken in client coordinates, which ClickAt expects. A child lying there
    // receives the click in place of the window.
    ClickAt(wnd, r.CenterPoint());
}

void PressKey(int vk, bool shift, bool ctrl, bool alt, CWnd* target)
{
    // Without a target the key goes to the focused widget, as with a real keyboard. A focus proxy
    // takes the keys on behalf of its owner, so it is followed one step.
    QWidget* w = target ? target->GetWidget() : QApplication::focusWidget();
    if (w && w->focusProxy())
        w = w->focusProxy();
    if (!w)
        return;
    Qt::KeyboardModifiers mods;
    if (shift)
        mods |= Qt::ShiftModifier;
    if (ctrl)
        mods |= Qt::ControlModifier;
    if (alt)
        mods |= Qt::AltModifier;
    const Qt::Key key = QtKey(vk);
    QString text;
    // With Ctrl or Alt the event carries no text, so a shortcut is not also typed into an edit
    // field.
    if (!ctrl && !alt) {
        // Upper-case key codes lie 32 below the small letters: 'A' is 65 and, without shift, types
        // 97, 'a'.
        if (vk >= 'A' && vk <= 'Z')
            text = QChar(shift ? vk : vk + 32);
        else if (vk >= '0' && vk <= '9')
            text = QChar(vk);
        else if (vk == VK_RETURN)
            text = QStringLiteral("\r");
        else if (vk == VK_SPACE)
            text = QStringLiteral(" ");
    }
    QPointer<QWidget> guard(w);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    // A press such as Escape may destroy the window that received it, and no release can then be
    // delivered.
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    } else {
        ForgetHeldKeys();   // the key went up, but its window had gone
    }
}

void PressKeypadKey(int vk, CWnd* target)
{
    QWidget* w = target ? target->GetWidget() : QApplication::focusWidget();
    if (w && w->focusProxy())
        w = w->focusProxy();
    if (!w)
        return;
    Qt::Key key = QtKey(vk);
    QString text;
    // The keypad's Enter has a key code of its own in Qt, but the same "\r" text as Return.
    if (vk == VK_RETURN) {
        key = Qt::Key_Enter;
        text = QStringLiteral("\r");
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        // VK_NUMPAD7 becomes Key_7 with the text "7"; only the keypad modifier below tells it from
        // the 7 of the main row.
        key = Qt::Key(Qt::Key_0 + (vk - VK_NUMPAD0));
        text = QChar('0' + (vk - VK_NUMPAD0));
    } else if (key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Asterisk || key == Qt::Key_Slash) {
        // Qt's codes for these four keys equal their characters, so the key doubles as the text.
        text = QChar(key);
    }
    QPointer<QWidget> guard(w);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier, text);
    QApplication::sendEvent(w, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeypadModifier, text);
        QApplication::sendEvent(w, &release);
    } else {
        ForgetHeldKeys();
    }
}

void TypeText(CWnd* target, const CString& text)
{
    QWidget* w = target ? target->GetWidget() : QApplication::focusWidget();
    if (w && w->focusProxy())
        w = w->focusProxy();
    if (!w)
        return;
    // Characters travel as event text with an unknown key code, so letters outside the virtual key
    // range, such as umlauts, can be typed. Handlers that look at the key code alone see nothing
    // they recognise.
    for (QChar c : ToQt(text)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void ProcessEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    // At least one round runs, even for 0 ms. The time is tested only between rounds, so a slow
    // handler can stretch the call beyond ms.
    do {
        // Objects released with deleteLater may not be freed by processEvents alone, so their
        // deletion is requested explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Tested before any event is handled, so a condition that already holds returns at once.
        if (done())
            return true;
        // One last test at the deadline counts a condition that a worker thread has fulfilled
        // since the test above. With a time-out of 0 no events are processed at all.
        if (t.elapsed() >= timeoutMs)
            return done();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Leaves the cores to workers the condition may be waiting for.
        QThread::msleep(1);
    }
}

int WaitingSends(CWnd* wnd)
{
    return wnd ? WaitingSendsTo(wnd->m_hWnd) : 0;
}

QImage Grab(CWnd* wnd)
{
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    // The null image for a missing widget is what RenderToPng takes as failure.
    return w ? w->grab().toImage() : QImage();
}

bool RenderToPng(CWnd* wnd, const CString& path)
{
    const QImage img = Grab(wnd);
    if (img.isNull())
        return false;
    // Written beside and then renamed: a reader never sees half a picture.
    const QString target = ToQt(path);
    // The process id keeps two programs writing the same picture from sharing one partial file.
    // The format is named in save because the suffix ".part" does not reveal it.
    const QString part = target + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    if (!img.save(part, "PNG")) {
        QFile::remove(part);
        return false;
    }
    // The partial file lies in the target's folder, so the rename stays within one file system and
    // needs no copying.
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
}

}  // namespace TestDriver
