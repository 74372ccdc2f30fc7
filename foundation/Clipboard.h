#pragma once
// Texts for the system clipboard.
#include "platform/CString.h"

/// Puts the text on the clipboard; false when there is no clipboard (no
/// user interface is running).
bool CopyTextToClipboard(const CString& text);
/// The same (kept for the callers that name it).
bool CopyTextToClipboardZ(const CString& text);
