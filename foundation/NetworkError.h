#pragma once
// What the user is told when a connection to a server fails: what failed
// and what to check, in the interface language, instead of the transport
// library's English text. The technical text goes to the program's log.
#include "platform/CString.h"

/// The message for a connection to \p host (shown in the text) that failed
/// with libcurl's code \p code; \p what names the service for the log line
/// ("IMAP", "HTTP"), \p detail is the library's own text, logged with it.
CString NetworkErrorMessage(long code, const CString& host, const char* what, const CString& detail);
