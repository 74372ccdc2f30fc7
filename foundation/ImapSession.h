#pragma once
// One session with an IMAP server (libcurl) and the reading of a fetched
// mail (GMime). The connection is always encrypted: implicit TLS or
// STARTTLS, which the server must then offer, with the server's certificate
// and host name verified; a login is never sent in the clear. The session's
// log masks the password and every line of a login. A fetched mail is held
// to its limit (ReplyLimit::kImap), the answer lines to
// ReplyLimit::kMailAnswerLines; past either the request fails and nothing of
// the answer is used.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ReplyLimit.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class ICurlEngine;

/// Where and how to connect.
struct ImapConnection {
    CString host;
    int port = 993;
    bool implicitTls = true;   ///< TLS from the first byte (imaps); else STARTTLS
    CString user;
    CString password;
    CString bearer;            ///< an OAuth access token: signs in with XOAUTH2 instead of the password
    CString caFile;            ///< "" : the system's certificates
    long timeoutMs = 30000;
    int64_t replyLimit = ReplyLimit::kImap;   ///< the most one fetched mail may hold
};

/// One mail of a folder: its uid and whether it was read.
struct ImapUidFlags {
    uint32_t uid = 0;
    bool seen = false;
};

/// A part of a mail that has a file name, as its body structure tells.
struct ImapPartOutline {
    std::string section;       ///< the part's number for BODY[...] ("2", "1.3")
    std::string header;        ///< the part's MIME header, rebuilt (names still encoded)
    CString name;              ///< the file name only, Windows-1252
};
/// What the header and the body structure of a mail tell.
struct ImapMailOutline {
    uint32_t uid = 0;
    bool seen = false;         ///< read already
    CString fromAddress;
    CString subject;
    bool hasDate = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    std::vector<ImapPartOutline> parts;
};
class CImapSession {
public:
    CImapSession();
    ~CImapSession();
    CImapSession(const CImapSession&) = delete;
    CImapSession& operator=(const CImapSession&) = delete;

    /// Takes effect at the next connection; an open one is kept.
    void SetConnection(const ImapConnection& connection);
    /// Connects and logs in unless that is done; false with the last error
    /// set when the server cannot be reached or refuses the login.
    bool Login();
    bool IsLoggedIn() const { return m_loggedIn; }
    void Disconnect();

    /// The names of all folders in the server's order.
    bool ListFolders(CStringArray& names);
    /// Selects \p folder; its UIDVALIDITY is then GetUidValidity().
    bool SelectMailbox(const CString& folder);
    uint32_t GetUidValidity() const { return m_uidValidity; }
    const CString& GetSelected() const { return m_selected; }
    /// Uid and read state of every mail of the selected folder, ascending.
    bool FetchUids(std::vector<ImapUidFlags>& mails);
    /// The whole mail \p uid of the selected folder. With \p keepUnread a
    /// mail that was unread is marked unread again afterwards. False when
    /// there is no such mail or the folder's UIDVALIDITY changed meanwhile.
    bool FetchMail(uint32_t uid, bool keepUnread, std::string& raw);
    /// The uids of the selected folder, ascending (one answer line).
    bool SearchUids(std::vector<uint32_t>& uids);
    /// Envelope (sender, subject, date), read state and body structure of
    /// the mails \p uids of the selected folder in one exchange, without
    /// reading a body and without marking a mail read; each named part's
    /// header is rebuilt from the structure. Mails the server no longer has
    /// are missing from \p outlines. False when the exchange failed. Keep
    /// \p uids to a few dozen: libcurl refuses long answers.
    bool FetchOutlines(const std::vector<uint32_t>& uids, std::vector<ImapMailOutline>& outlines);
    /// The contents of the parts \p parts of mail \p uid, transfer encoding
    /// removed, in the order asked for; a mail that was not \p wasSeen is
    /// marked unread again. False when the mail or a part is missing.
    bool FetchParts(uint32_t uid, const std::vector<ImapPartOutline>& parts, std::vector<std::string>& contents,
                    bool wasSeen);
    /// Files \p mime in \p folder (IMAP APPEND), marked as read.
    bool AppendMail(const CString& folder, const std::string& mime);

    /// The text of the last failure ("" after success).
    const CString& GetLastError() const { return m_lastError; }
    /// Whether the last request failed because the server's answer went past
    /// the connection's limit; GetLastError then says so, naming the server.
    bool IsReplyTooLarge() const { return m_replyTooLarge; }
    /// The exchanges so far, passwords and logins masked.
    const std::string& GetLog() const { return m_log; }

private:
    struct Request;
    bool Perform(Request& request);
    /// Marks mail \p uid of the selected folder unread; the last failure stays.
    void MarkUnread(uint32_t uid);
    std::string BaseUrl() const;
    std::string FolderUrl(const CString& folder) const;

    const ICurlEngine* m_engine = nullptr;   ///< the one m_curl comes from
    void* m_curl = nullptr;
    ImapConnection m_connection;
    bool m_loggedIn = false;
    CString m_selected;
    uint32_t m_uidValidity = 0;
    CString m_lastError;
    bool m_replyTooLarge = false;
    std::string m_log;
};

/// A login or password line of an IMAP client with the secret part replaced
/// by "***", and every occurrence of \p secret (also in base64).
std::string MaskImapLogLine(const std::string& line, bool fromClient, bool& inAuth, const std::string& secret);

/// The outlines of the FETCH answers in \p answer (UID, FLAGS, ENVELOPE
/// and BODYSTRUCTURE). Exposed for the tests.
std::vector<ImapMailOutline> ParseFetchOutlines(const std::string& answer);

/// What the documents inbox needs of a mail.
struct ParsedMailAttachment {
    CString name;              ///< file name only (no folder part), Windows-1252
    std::string content;       ///< decoded bytes
};
struct ParsedMail {
    CString fromAddress;       ///< address only
    CString subject;
    bool hasDate = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;   ///< in the mail's own zone
    std::vector<ParsedMailAttachment> attachments;
};
/// Reads \p raw (RFC 5322 with MIME). Every part with a file name counts as
/// an attachment; its content only with \p withContent. False when it is no mail.
bool ParseMail(const std::string& raw, bool withContent, ParsedMail& mail);
