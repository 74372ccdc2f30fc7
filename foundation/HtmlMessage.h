#pragma once
// The one way every message, warning and question reaches the user: a
// mark-up text, a style code in the layout of the Windows MessageBox flags
// (low four bits the buttons: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No;
// 0x100 second button default) and optional auto-close seconds.
//
// The box itself belongs to the user interface, which installs a handler at
// start-up; tests install one that records the texts and answers. Without a
// handler the text goes to the standard error stream and the answer is the
// cautious one: OK for a plain message, Cancel or No for a question.
#include <functional>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "platform/WinUser.h"   // the MB_ style bits and the ID results

class XJsonValue;

/// Shows \p html with \p buttons (labels separated by '|', may be empty) and
/// returns the Windows dialog result (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7).
/// It may be called from any thread; the handler moves the box to the
/// user-interface thread.
using HtmlMessageHandler =
    std::function<int(const CString& html, const CString& buttons, UINT style, int autoCloseSeconds)>;

/// Installs \p handler (an empty one restores the default) and returns the
/// one installed before.
HtmlMessageHandler SetHtmlMessageHandler(HtmlMessageHandler handler);

int ShowHtmlMessage(const CString& html, UINT style, int autoCloseSeconds = 0);

/// \p text (a file name, a path, what another program said) as it stands in
/// a mark-up text to be shown as it is: "&", "<" and ">" as "&amp;", "&lt;"
/// and "&gt;", so that none of it is taken for a tag.
CString MarkupText(const CString& text);
/// A word of a mark-up text as the user reads it: "&amp;", "&lt;" and
/// "&gt;" read back; any other "&" stays as it is.
CString ShownMarkupWord(const CString& word);
/// ShowHtmlMessage of string \p id.
int ShowHtmlMessageId(UINT id, UINT style, int autoCloseSeconds = 0);
int ShowHtmlQuestion(const CString& html, const CString& buttons, UINT style, int autoCloseSeconds = 0);
/// ShowHtmlQuestion with the labels of string \p buttonsId.
int ShowHtmlQuestionButtonsId(const CString& html, UINT buttonsId, UINT style, int autoCloseSeconds = 0);
/// ShowHtmlQuestion of string \p textId with the labels of string
/// \p buttonsId, without countdown.
int ShowHtmlQuestionIds(UINT textId, UINT buttonsId, UINT style);

/// The file error box: string 29022 with the system's text of the last
/// error and \p path. Call it right after the failing file call.
int ShowFileErrorBox(const CString& path);

/// The user-interface side of a box asked for by a worker thread (the main
/// window's bridge hands it over): "html", "style" (48 when missing),
/// "buttons" and "autoclose"; text members count by their decimal value.
/// A question when "buttons" is given, else a message. Call it on the
/// user-interface thread only; \p request stays the caller's.
int ShowHtmlMessageFromJson(const XJsonValue& request);
