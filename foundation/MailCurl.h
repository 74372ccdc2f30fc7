#pragma once
// What the SMTP and IMAP transfers share on libcurl: the upload of a message
// held in memory and the protocol log, line by line through the protocol's
// own masking of secrets.
#include <curl/curl.h>

#include <string>

/// A message handed to libcurl as the upload (CURLOPT_READDATA).
struct MailUpload {
    const std::string* data;
    size_t pos = 0;
};
/// CURLOPT_READFUNCTION for a MailUpload.
size_t ReadMailUpload(char* buffer, size_t size, size_t count, void* user);

/// Masks one protocol line: \p fromClient for what the program sent;
/// \p inAuth follows an authentication exchange; \p secret is replaced
/// wherever it appears.
using MailLogMask = std::string (*)(const std::string& line, bool fromClient, bool& inAuth, const std::string& secret);

/// The protocol log of one transfer (CURLOPT_DEBUGDATA).
struct MailLogSink {
    std::string* text;
    std::string secret;
    MailLogMask mask;
    bool inAuth = false;
};
/// CURLOPT_DEBUGFUNCTION for a MailLogSink: the protocol lines, each masked
/// and marked "> " (sent), "< " (received) or "* " (libcurl's own); the
/// mail itself and the TLS records are not logged.
int LogMailProtocol(CURL*, curl_infotype type, char* data, size_t size, void* user);
