#pragma once
// What the SMTP and IMAP transfers share on libcurl: the encrypted
// connection and its login, the upload of a message held in memory, the protocol log, line by line through the protocol's own
// masking of secrets, and the error text of a failed transfer.
#include <curl/curl.h>

#include <string>

#include "foundation/CurlEngine.h"
#include "platform/CString.h"
#include "platform/Cp1252.h"

/// Whether \p line holds \p prefix at \p at, in any case.
bool MailLineStartsWith(const std::string& line, size_t at, const char* prefix);
/// Replaces every occurrence of \p secret, also in base64, in \p line by "***".
void MaskMailSecret(std::string& line, const std::string& secret);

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

/// The connection of one mail transfer.
struct MailCurlConnection {
    std::string url;
    const char* protocols = "";   ///< e.g. "imap,imaps"
    CString caFile;               ///< "" : the system's certificates
    std::string user;
    std::string secret;           ///< the password, or with \p oauth the access token
    bool oauth = false;
    bool loginWithoutUser = false; ///< sends the password even when the user name is empty
    long timeoutMs = 30000;
};
/// The login, certificates and timeout of \p mail (an IMAP or SMTP
/// connection), texts in UTF-8; the URL is the caller's.
template <typename Connection>
MailCurlConnection MailCurlConnectionOf(const Connection& mail, const char* protocols)
{
    MailCurlConnection connection;
    connection.protocols = protocols;
    connection.caFile = mail.caFile;
    connection.user = Cp1252ToUtf8(mail.user.GetString());
    connection.oauth = !mail.bearer.IsEmpty();
    connection.secret = Cp1252ToUtf8((connection.oauth ? mail.bearer : mail.password).GetString());
    connection.timeoutMs = mail.timeoutMs;
    return connection;
}
/// Sets up the transfer of \p set for \p connection: encrypted or not at all (STARTTLS
/// must succeed before anything else), TLS 1.2 at least, the server's
/// certificate and host name verified; the login with the password, or the
/// access token over XOAUTH2 only; the timeouts (connecting 30 s at most),
/// \p errorBuffer (CURL_ERROR_SIZE) and the protocol log through \p debug
/// with \p debugData. False when libcurl refuses an option.
bool SetMailCurlOptions(CurlOptions& set, const MailCurlConnection& connection, char* errorBuffer,
                        curl_debug_callback debug, void* debugData);
/// The Windows-1252 text of the failure \p rc: \p errorBuffer when libcurl
/// wrote it, else libcurl's text of the code.
CString MailCurlErrorText(const ICurlEngine& curl, CURLcode rc, const char* errorBuffer);
