// The plain message box of the layer (the program's own mark-up message box
// is a dialog of its own); answered by the test driver in headless runs.
#include "platform/App.h"
#include "platform/QtBridge.h"
#include "platform/TestDriver.h"
#include "platform/WndPrivate.h"

#include <QMessageBox>

namespace {

// Picks the id that the default button returns: the row is the button kind in the numeric order of
// the MB_* types, the column the default position. Rows with fewer than three buttons repeat their
// last id, so a position past the end still names a button of the box. MB_YESNO | MB_DEFBUTTON2
// gives kind 4, position 1 and so IDNO.
int DefaultButton(UINT type)
{
    const UINT kind = type & MB_TYPEMASK;
    const int def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    static const int buttons[6][3] = {{IDOK, IDOK, IDOK},        {IDOK, IDCANCEL, IDCANCEL},
                                      {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                      {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL}};
    return kind < 6 ? buttons[kind][def] : IDOK;
}

}  // namespace

int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType)
{
    TestDriver::ModalEvent e;
    e.kind = TestDriver::ModalKind::MessageBox;
    e.window = CWnd::FromHandle(hWnd);
    e.text = lpText ? lpText : "";
    e.caption = lpCaption ? lpCaption : "";
    e.type = uType;
    int answer = 0;
    // The driver gets the filled event before any widget exists, and an answer from it also wins
    // outside headless runs. Without one, a headless run takes the default button instead of
    // blocking in exec().
    if (TestDriver::TakeMessageBoxAnswer(e, &answer))
        return answer;
    if (TestDriver::IsHeadless())
        return DefaultButton(uType);
    WndState* s = StateOf(hWnd);
    QMessageBox box(s && s->widget ? s->widget->window() : nullptr);
    box.setText(ToQt(e.text));
    box.setWindowTitle(ToQt(e.caption));
    switch (uType & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B {
        int id;
        QMessageBox::StandardButton qt;
    };
    // Same order as the rows in DefaultButton; a change to one table needs the other.
    static const std::vector<B> kinds[6] = {
        {{IDOK, QMessageBox::Ok}},
        {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}},
        {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}},
        {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}},
        {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}},
        {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}}};
    const auto& list = kinds[std::min<UINT>(uType & MB_TYPEMASK, 5)];
    for (const B& b : list) {
        box.addButton(b.qt);
        if (b.id == DefaultButton(uType))
            box.setDefaultButton(b.qt);
    }
    CancelMouseCapture();
    // exec() blocks in its own event loop, so the owner's handle stays on the stack just that
    // long.
    ModalStack().push_back(hWnd);
    const int pressed = box.exec();
    ModalStack().pop_back();
    for (const B& b : list)
        if (pressed == b.qt)
            return b.id;
    return (uType & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

// Without a main window the box has no owner, without an application object an empty caption. The
// third argument is ignored.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT)
{
    CWnd* main = AfxGetMainWnd();
    const CString caption = AfxGetApp() ? AfxGetApp()->m_strAppName : CString();
    return MessageBox(main ? main->m_hWnd : nullptr, lpszText, caption, nType);
}
