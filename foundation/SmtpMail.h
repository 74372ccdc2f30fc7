#pragma once
// One mail built as MIME (GMime) and handed to an SMTP server (libcurl).
// The connection is always encrypted: implicit TLS or STARTTLS, which the
// server must offer, with the server's certificate and host name verified.
// A login is therefore never sent in the clear, whatever the account says.
#include <string>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// The parts of an outgoing mail. Texts are Windows-1252; paths the
/// program's own (FromFsPath form).
struct SmtpMailContent {
    CString fromAddress;
    CString fromName;       ///< "" : the address alone
    CString to;
    CString bcc;            ///< "" : none; never shown in the headers
    CString subject;
    CString text;
    CStringArray attachments;
};

/// Where and how to connect.
struct SmtpConnection {
    CString host;
    int port = 587;
    bool implicitTls = false;   ///< TLS from the first byte (smtps); else STARTTLS
    CString user;
    CString password;
    CString bearer;             ///< an OAuth 2.0 access token: XOAUTH2 instead of the password
    CString caFile;             ///< "" : the system's certificates
    long timeoutMs = 60000;
};

/// The MIME form (CRLF lines) of \p mail: UTF-8 headers encoded, the text
/// as a UTF-8 plain part, every attachment base64 with its file name. ""
/// with \p missing set to the first attachment that cannot be read; "" with
/// \p missing empty when the MIME module is missing (MimeModuleMissingText).
std::string BuildMimeMail(const SmtpMailContent& mail, CString& missing);

/// Outcome of one send.
struct SmtpResult {
    bool ok = false;
    int smtpStatus = 0;     ///< last SMTP reply code (0 when none)
    CString errorText;      ///< the transport's error text
    bool tooLarge = false;  ///< the server's answer lines went past ReplyLimit::kMailAnswerLines; errorText says so
    std::string log;        ///< the session, passwords and AUTH lines masked
};

/// Sends \p mime to \p to (and \p bcc when set) as \p from.
SmtpResult SendSmtpMail(const SmtpConnection& connection, const CString& from, const CString& to,
                        const CString& bcc, const std::string& mime);

/// \p line with everything after an AUTH command, every client line that
/// answers an AUTH challenge, and every occurrence of \p secret (also in
/// base64) replaced by "***".
std::string MaskSmtpLogLine(const std::string& line, bool fromClient, bool& inAuth, const std::string& secret);
