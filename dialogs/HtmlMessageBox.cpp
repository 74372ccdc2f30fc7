/*
 * Shows an HTML message box from either kind of thread and gives the caller a button id back. On
 * the user-interface thread the dialog is filled and run here; elsewhere the same values travel as
 * a JSON request and the reply is the result. Both ways turn an answer of 0 or below into
 * IDCANCEL.
 */
#include "dialogs/HtmlMessageBox.h"

#include <QCoreApplication>
#include <QThread>

#include "dialogs/UniBoxDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonValue.h"
#include "foundation/MainWndBridge.h"

namespace {

bool OnUserInterfaceThread()
{
    // Without an application object the answer is false, so the box then takes the worker's way.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

/// A worker's box: the main window shows it and answers.
int AskMainWindow(const CString& html, const CString& labels, UINT style, int seconds)
{
    if (!HasMainWndHandler())
        return IDCANCEL;
    XJsonValue request;
    request.SetMemberString("html", html);
    if (!labels.IsEmpty())
        request.SetMemberString("buttons", labels);
    request.SetMemberInt("style", int32_t(style));
    request.SetMemberInt("autoclose", seconds);
    const LRESULT answer = SendJsonToMainWnd(request, UICMD_MESSAGEBOX);
    // 0 means nobody answered (the window went away): the cautious answer.
    return answer > 0 ? int(answer) : IDCANCEL;
}

}  // namespace

// The break itself stays in the text: "<strong>A</strong><br>B" becomes "<h1>A</h1><br><br>B".
CString MakeHeadingOfFirstLine(const CString& html)
{
    const int br = html.Find("<br>");
    if (br < 0)
        return html;
    CString first = html.Left(br);
    if (first.Find("<strong>") < 0)
        return html;
    first.Replace("<strong>", "<h1>");
    first.Replace("</strong>", "</h1><br>");
    return first + html.Mid(br);
}

int ShowHtmlMessageBox(const CString& html, const CString& labels, UINT style, int autoCloseSeconds)
{
    if (!OnUserInterfaceThread())
        return AskMainWindow(html, labels, style, autoCloseSeconds);
    CUniBoxDlg box;
    box.m_text = labels.IsEmpty() ? MakeHeadingOfFirstLine(html) : html;
    box.m_style = style;
    box.m_autoClose = autoCloseSeconds;
    if (!labels.IsEmpty()) {
        CString rest = labels;
        // "Ja|Nein" fills the first two captions and leaves the third as it was; of "A|B|C|D" the
        // last is dropped.
        for (int i = 0; i < 3; ++i) {
            const int bar = rest.Find('|');
            box.m_captions[i] = bar < 0 ? rest : rest.Left(bar);
            if (bar < 0)
                break;
            rest = rest.Mid(bar + 1);
        }
    }
    const INT_PTR result = box.DoModal();
    return result > 0 ? int(result) : IDCANCEL;
}

void InstallHtmlMessageBox()
{
    SetHtmlMessageHandler(&ShowHtmlMessageBox);
}
