#pragma once
// What the user is told when a connection to a server fails: what failed
// and what to check, in the interface language, instead of the transport
// library's English text. The technical text goes to the program's log.
#include <cstdint>

#include "platform/CString.h"

/// The message for a connection to \p host (shown in the text) that failed
/// with libcurl's code \p code; \p what names the service for the log line
/// ("IMAP", "HTTP"), \p detail is the library's own text, logged with it.
CString NetworkErrorMessage(long code, const CString& host, const char* what, const CString& detail);

/// The message for a reply of \p host that was ended past \p limit bytes:
/// the server's answer is too large, nothing of it was taken. Logged like
/// the others, with \p what naming the service.
CString ReplyTooLargeMessage(const CString& host, const char* what, int64_t limit);
/// The same without its heading, for a list of messages (the banking run's).
CString ReplyTooLargeText(const CString& host, const char* what, int64_t limit);
