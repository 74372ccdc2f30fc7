#pragma once
// The program's message box behind ShowHtmlMessage and ShowHtmlQuestion
// (foundation/HtmlMessage.h). On the user-interface thread the box runs at
// once; a worker thread's box is handed to the main window through its
// bridge (foundation/MainWndBridge.h) and the worker waits for the answer.
// The main window's bridge handler passes UICMD_MESSAGEBOX requests to
// ShowHtmlMessageFromJson.
#include "platform/CString.h"
#include "platform/WinTypes.h"

/// Makes the message box the handler of every message and question. Call
/// once at start-up, on the user-interface thread.
void InstallHtmlMessageBox();

/// The handler: shows \p html with the captions of \p labels ('|'-separated,
/// at most three), the style word and the countdown; returns the pressed
/// button. Off the user-interface thread it returns IDCANCEL when there is
/// no main window (or it went away before answering).
int ShowHtmlMessageBox(const CString& html, const CString& labels, UINT style, int autoCloseSeconds);

/// A bold first line of a message becomes its heading: when \p html has a
/// "<br>" and its first line holds "<strong>", that line's "<strong>" turns
/// into "<h1>" and "</strong>" into "</h1><br>".
CString MakeHeadingOfFirstLine(const CString& html);
