#pragma once
// CDriveClient: the client of the cloud drive's REST service. It logs in
// with the drive account, keeps the login token and the address of the
// user's drive, and sends every table, item and file request of the cloud
// module as one JSON request. After a login it starts its live-sync socket.
// For each failed request it decides whether to send again, to ask the user
// (retry, work offline, cancel) or to give up.
//
// Only encrypted connections: the server address, the drive address of the
// login reply and the live-sync address must be https:// and wss://, and the
// server's certificate is verified (against the system's authorities or the
// configured authority file). An address of another kind is refused with a
// message and no request is sent.
//
// The request log masks every "password", "token" and "data64" member of
// the bodies it writes by parsing them, so neither escaped characters nor
// blanks after the colon leave a secret in it; the password and token texts
// themselves are also replaced wherever they still appear in a line.
#include <memory>

#include "cloud/XLiveSocket.h"
#include "foundation/DatumZeit.h"
#include "foundation/JsonValue.h"
#include "foundation/MyHttp.h"
#include "foundation/ReplyLimit.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CCloudService;

/// Where the cloud drive lives: the maker's API server (without trailing
/// slash; "/drive/login" is appended), the live-sync server, an optional
/// PEM file of authorities to trust instead of the system's, and the login
/// script of the older cloud protocol. Read from data.ini
/// ("clouddriveserver", "clouddrivelive", "clouddriveca", "cloudsqllogin")
/// on first use; the defaults are the maker's servers, the login script on
/// the API server's host.
struct CloudEndpoints {
    CString server;
    CString liveSync;
    CString caFile;
    CString sqlLogin;
};
/// The endpoints as data.ini holds them now.
CloudEndpoints ReadCloudEndpoints();
const CloudEndpoints& GetCloudEndpoints();
/// Replaces the endpoints for this run (a private server, the tests).
void SetCloudEndpoints(const CloudEndpoints& endpoints);
/// True when \p url begins with \p scheme ("https://", "wss://"), ignoring case.
bool HasSecureScheme(const CString& url, const char* scheme);

/// What the user is told when \p host sent no whole answer: a reply that
/// broke off, a redirect that was not followed, the status line alone, a
/// body that is no JSON (a page of a proxy or of a network's login), or a
/// login reply that is no object.
CString CloudNoAnswerMessage(const CString& host);

/// A copy of \p value in which every member named "password" or "token" (at
/// any depth) reads "****" and every "data64" member "...(n Bytes)...".
XJsonValue MaskCloudSecrets(const XJsonValue& value);
/// \p text masked for a log: read as JSON (\p utf8: UTF-8, else the
/// program's code page) and written as it stands without the blanks between
/// its parts, every member masked as MaskCloudSecrets masks it; a text that
/// is no JSON stays as it is. No tree of the text is built: the log of a
/// large reply costs no more than its text.
CString MaskCloudJsonText(const CString& text, bool utf8);

class CDriveClient {
public:
    explicit CDriveClient(CCloudService* owner = nullptr);
    ~CDriveClient();
    CDriveClient(const CDriveClient&) = delete;
    CDriveClient& operator=(const CDriveClient&) = delete;

    /// The one request routine: \p json is the body on the way in (none
    /// when empty or invalid) and the parsed reply on the way out. Returns
    /// the final status (also in m_status): the HTTP status, 0 without
    /// reply (also one that broke off, a redirect that was not followed, or
    /// a 200 reply that is no JSON or empty: then m_errorText says so,
    /// CloudNoAnswerMessage),
    /// 501 when the server could not be reached, 500 when no request could
    /// be made (also for an address that is not https://).
    int Request(const CString& url, const char* method, XJsonValue& json, bool retryFirst, bool askUser);
    /// Reset, takes the account over, starts a fresh request log, Login.
    bool LoginWith(const CString& user, const CString& password);
    /// Logs in at the server; true with a token. Status stays 0 when the
    /// server, user or password is empty; 403 when a 200 reply is an object
    /// without token; 0 with CloudNoAnswerMessage in m_errorText when the
    /// reply was no whole answer (broken off, a redirect, the status line
    /// alone, no JSON object).
    bool Login();
    /// Forgets the login and stops the live socket.
    void Reset();
    /// The decision after failed send \p attempt (0 for the first); true:
    /// send again.
    bool HandleError(int attempt);
    /// Works without the drive from now on: stops the live socket and shows
    /// the cloud bar of the main window.
    void GoOffline();

    bool CheckHealth();
    bool ListFiles(const CString& folder, CStringArray& list);
    bool DownloadFile(const CString& folder, const CString& name, const CString& localPath);
    bool CreateTables(XJsonValue& definition);
    bool GetItem(const CString& table, unsigned long id, XJsonValue& reply);
    /// Reads a table page by page; \p query becomes {"now","rows","items"}.
    /// False, \p query holding nothing, when a page failed or came without
    /// its count "found", and when the query goes past m_queryItems items
    /// (also as announced), past m_queryBytes of items in memory or past the
    /// pages those items need: then the user is told that the server's
    /// answer is too large (unless quiet) and the status is 0. The tables
    /// page through the drive by this alone.
    bool QueryItems(const CString& table, XJsonValue& query, int pageSize, const CString& fields);
    /// One page; the reply's "found", -1 on failure or without it.
    int QueryItemsPage(const CString& table, XJsonValue& query, int offset, int count, const CString& fields);
    bool InsertItems(const CString& table, XJsonValue& items);
    bool UpdateItems(const CString& table, XJsonValue& items);
    bool DeleteItems(const CString& table, XJsonValue& ids);
    bool DeleteItem(const CString& path);

    /// Appends \p text, masked, as a line of the request log.
    void WriteLog(const CString& text);
    /// Takes over the account, login and flags of \p other (not its socket
    /// or connection).
    void CopyConnection(const CDriveClient& other);

    bool IsOnline() const { return !m_offline && !m_token.IsEmpty(); }
    XLiveSocket& GetLiveSocket() { return m_liveSocket; }
    MyHttp& GetHttp() { return m_http; }

    CCloudService* m_owner = nullptr;
    bool m_offline = false;
    bool m_quiet = false;
    CString m_user;
    CString m_password;
    CString m_token;
    CString m_driveAddress;
    int32_t m_driveId = 0;
    int32_t m_status = 0;
    CString m_errorText;
    /// What one QueryItems may hold, all its pages together (tests lower them).
    int64_t m_queryBytes = ReplyLimit::kCloudQueryBytes;
    int64_t m_queryItems = ReplyLimit::kCloudQueryItems;

private:
    /// Ends a query beyond its bounds (QueryItems); false.
    bool RefuseQuery(XJsonValue& query, const char* why);
    /// The refusal of an address that is not encrypted: a message unless quiet.
    void RefuseInsecure(const CString& url);
    /// \p head, \p rest and \p tail, masked, as one line of the log.
    void WriteLog(CString head, CString rest, const char* tail);
    /// Appends \p head, \p rest and \p tail with a line end.
    void AppendLog(const CString& head, const CString& rest, const char* tail);
    /// Replaces the password and the token wherever they stand in \p text.
    void MaskText(CString& text) const;
    bool AskQuestion(UINT textId, bool withCountdown);

    XLiveSocket m_liveSocket;
    MyHttp m_http;
    size_t m_replyBuilt = 0;   ///< the bytes the last reply built (XJsonLimit::built)
};

/// The request log: "<short name>-<computer>-log.txt" in the program folder.
CString GetDriveLogPath();
/// Sets the file's modification time to \p stamp (local time); false when
/// the file's status can't be read.
bool SetFileStamp(const CString& path, const CDatumZeit& stamp);
/// The client of the cloud service.
CDriveClient& GetDriveClient();
