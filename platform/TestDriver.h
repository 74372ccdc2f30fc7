#pragma once
// Driving the user interface from tests, headless (QT_QPA_PLATFORM=offscreen).
//
// Modal UI never waits for a person in a headless run: a test queues the
// answers before the code under test opens a dialog, message box, popup menu
// or file dialog. A queued dialog answer runs inside the dialog's loop (set
// fields, click, post IDOK ...). Without an answer, a headless dialog ends
// with IDCANCEL and a message box returns its default button; both are
// counted in UnansweredCount() so a test can assert that nothing was missed.
#include "platform/CString.h"
#include "platform/Wnd.h"

#include <functional>
#include <string>
#include <vector>

class CDialog;
class QImage;
class QWidget;

namespace TestDriver {

enum class ModalKind { Dialog, MessageBox, PopupMenu, FileDialog };

struct ModalEvent {
    ModalKind kind = ModalKind::Dialog;
    CWnd* window = nullptr;   ///< the dialog (Dialog), else the owner
    UINT id = 0;              ///< dialog template id
    CString text;             ///< message box text, file dialog title
    CString caption;          ///< dialog caption; file dialog: the proposed name
    UINT type = 0;            ///< MB_* flags
    CWnd* popup = nullptr;    ///< the popup menu's own window (PopupMenu)
    // FileDialog: what the dialog was asked to offer.
    int fileMode = -1;        ///< FileDialogMode (platform/FileDialog.h)
    CString filter;           ///< in the program's form, "...|*.csv|...||"
    CString folder;           ///< starting folder
    CString defaultExt;       ///< appended to a typed name without extension
    bool confirmOverwrite = false;  ///< Save: the dialog itself asks before replacing
};

/// Runs \p answer inside the loop of the next dialog once it is up. An
/// answer that leaves its dialog open counts as unanswered after the
/// left-open deadline (SetLeftOpenDeadline), and the dialog is cancelled.
void PushDialogAnswer(std::function<void(CDialog&)> answer);
/// For the next dialog, one the program ends by itself when its work is
/// done (the banking run): \p look runs once it is up, and the dialog is
/// left to the program however long that work takes on a loaded machine,
/// without the left-open deadline; the test's own time limit bounds it.
void PushDialogWatch(std::function<void(CDialog&)> look);
/// Ends the next dialog by sending it WM_COMMAND \p result (IDOK runs OnOK).
void PushDialogResult(int result);
void PushMessageBoxAnswer(int button);
/// Runs inside the next message box that is a dialog of the program's own
/// (see DeclareMessageBoxDialog): press its keys, click it, render it. A
/// plain message box that meets it returns its default button.
void PushMessageBoxAction(std::function<void(CDialog&)> action);
/// Command chosen in the next popup menu; 0 = cancelled.
void PushPopupMenuAnswer(UINT command);
/// The item of the next popup menu (or one of its sub-menus) whose text,
/// as the menu shows it (the '&' that marks a key left out, "&&" one '&')
/// and without an accelerator after a tab, is \p itemText.
void PushPopupMenuChoice(const CString& itemText);
/// Runs inside the loop of the next popup menu once it is up, with the
/// menu's window: press its keys, move to or click its items. The action
/// closes the menu; one it leaves open is closed without a choice and
/// counted as unanswered.
void PushPopupMenuAction(std::function<void(CWnd& popup)> action);
/// Path chosen in the next file or folder dialog; "" = cancelled.
void PushFileDialogAnswer(const CString& path);
/// The same, given as the toolkit hands it over (UTF-8): also a name that
/// Windows-1252 cannot hold, which the dialog must refuse.
void PushFileDialogAnswerUtf8(const std::string& path);
/// The next file or folder dialog is really shown, as the toolkit's own
/// dialog, and \p action runs inside its loop once it is up (press its keys,
/// look at it, close it). For tests of the dialog itself.
void PushFileDialogShown(std::function<void(QWidget& dialog)> action);
/// Called whenever modal UI starts (after it is shown, before its answer).
void SetModalHook(std::function<void(const ModalEvent&)> hook);
/// Everything modal shown since the last Reset, in order.
const std::vector<ModalEvent>& Shown();
int UnansweredCount();
/// How long an answered dialog may stay open once its answer has returned
/// before it counts as unanswered and is cancelled (so that a test whose
/// answer forgot to close it fails instead of waiting for good). One minute
/// until the next Reset.
void SetLeftOpenDeadline(int ms);
/// Web and mail addresses handed to the desktop since the last Reset. A
/// headless run starts no browser or mail program: it only records them.
const std::vector<CString>& OpenedUrls();
/// Runs \p hook with every address handed to the desktop (after it is
/// recorded): a test plays the browser with it.
void SetUrlOpenedHook(std::function<void(const CString&)> hook);
/// Programs started detached since the last Reset (headless runs start none).
const std::vector<CString>& StartedPrograms();
/// Drops queued answers, the hook and the log, and forgets keys whose
/// release never arrived. The test mains call it before every test.
void Reset();
bool IsHeadless();

// Entry points of the layer (and of later menu code).
void OnDialogLoopStarted(CDialog& dlg);
bool TakeMessageBoxAnswer(const ModalEvent& e, int* button);
/// A dialog that is the program's message box declares itself before its
/// loop starts (from OnInitDialog). Its loop is then answered like a message
/// box: a queued message-box answer ends it with that button, a queued
/// message-box action runs inside it, and without either a headless run ends
/// it with \p defaultResult (counted as unanswered). It takes no dialog answer.
void DeclareMessageBoxDialog(CDialog& dlg, const CString& text, UINT type, int defaultResult);
/// An answer given as an item text comes back in \p itemText (\p command is
/// then 0) for the menu to look up; one given as an action comes back in
/// \p action (\p command is then 0 and \p itemText empty) for the menu to
/// run inside its loop.
bool TakePopupMenuAnswer(const ModalEvent& e, UINT* command, CString* itemText,
                         std::function<void(CWnd&)>* action);
bool TakeFileDialogAnswer(const ModalEvent& e, std::string* path);
/// True when the next file dialog is to be shown (PushFileDialogShown); it is
/// recorded then and \p action is what runs in it.
bool TakeFileDialogShown(const ModalEvent& e, std::function<void(QWidget&)>* action);
/// Counts modal UI that a headless run had to close without its answer.
void NoteUnanswered(const char* what, const CString& text);
void OnUrlOpened(const CString& url);
void OnProgramStarted(const CString& path);

// Input, delivered like a person's: through the key filter and the widgets.
/// A press and release at a point of the window. A popup menu that the
/// press opens has the mouse, as the window system's grab gives it: the
/// release of the click goes to the menu then, not to the window.
void ClickAt(CWnd* wnd, CPoint client, bool right = false);
void DoubleClickAt(CWnd* wnd, CPoint client);
/// Moves the mouse to a point of the window: a mouse move reaches the
/// window under it, as when a person moves the mouse there.
void MoveMouse(CWnd* wnd, CPoint client);
/// Clicks the middle of a control.
void Click(CWnd* wnd);
/// Turns the mouse wheel over a point of the window by \p notches (positive:
/// away from the user, which scrolls up); the window under the point gets it.
void Wheel(CWnd* wnd, CPoint client, int notches);
/// A key press and release on the window with the focus (or \p target).
void PressKey(int vk, bool shift = false, bool ctrl = false, bool alt = false, CWnd* target = nullptr);
/// A key of the numeric keypad (VK_RETURN for its Enter, VK_ADD, VK_SUBTRACT,
/// VK_MULTIPLY, VK_DIVIDE, VK_NUMPAD0..9) pressed and released.
void PressKeypadKey(int vk, CWnd* target = nullptr);
void TypeText(CWnd* target, const CString& text);
/// Runs pending events (and posted messages) for about \p ms milliseconds.
/// Tests do not assert after it: they wait for the condition with WaitUntil.
void ProcessEvents(int ms = 0);
/// Runs events until \p done returns true or \p timeoutMs have passed;
/// returns the last answer of \p done. A slow machine only makes the wait
/// longer, so the deadline is generous and never the expected outcome.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
/// Messages other threads have sent to \p wnd that wait for the
/// user-interface thread (not begun yet): a test can close a window exactly
/// while a worker waits in it.
int WaitingSends(CWnd* wnd);

/// What the window shows, painted now.
QImage Grab(CWnd* wnd);
bool RenderToPng(CWnd* wnd, const CString& path);

}  // namespace TestDriver
