#pragma once
// CSqlClient: the client of the maker's older cloud server, a web script
// that takes and returns plain text lines "name==value". One exchange posts
// a block of command lines over HTTPS and reads the reply into rows of named
// text fields. A failed exchange is repeated once by itself; then the user
// may be asked whether to retry (the question answers itself after a
// countdown). After the user gives up, the client reports "no connection",
// writes the cloud table caches once and tells the main window.
//
// The login sends the MD5 digest of the password, because that is what the
// server checks; the client therefore speaks only HTTPS with a verified
// server and refuses any other address, so the digest never travels in clear.
#include <cstdint>
#include <functional>

#include "cloud/SqlResult.h"
#include "foundation/MyHttp.h"
#include "platform/CString.h"
#include "platform/WinUser.h"

/// Posted to the main window after the user gave up a cloud connection.
constexpr UINT WM_CLOUD_STATECHANGED = WM_USER + 107;

/// Statuses of an exchange (the server's codes mapped).
enum SqlStatus : int32_t {
    SQLST_UNKNOWN = 0,
    SQLST_OK = 1,
    SQLST_NO_CONNECTION = 2,
    SQLST_NO_ACCESS = 3,
    SQLST_QUERY_ERROR = 4,
    SQLST_UNKNOWN_USER = 5,
    SQLST_WRONG_PASSWORD = 6,
    SQLST_DB_CONNECT = 7,
    SQLST_DOWNLOAD = 8,
    SQLST_FILE_TOO_LARGE = 9,
    SQLST_TRANSFER = 10,
    SQLST_NO_SPACE = 11,
    SQLST_MAINTENANCE = 12,
    SQLST_TOO_MANY_FILES = 13,
    SQLST_UPLOAD = 14,
};

class CSqlClient {
public:
    CSqlClient();
    CSqlClient(const CSqlClient&) = delete;
    CSqlClient& operator=(const CSqlClient&) = delete;

    /// Clears password, the extra texts and errorText (user stays), sets
    /// quiet, clears the flags and status, closes the connection and
    /// switches its keep-alive on.
    void Reset();
    /// One exchange with \p url (https only): the count line and
    /// \p commands are posted, the reply read into \p result. True when
    /// the status is 1.
    bool Request(const char* url, const CString& commands, CSqlResult& result, bool isRetry = false);
    /// Reads \p reply into \p result; returns the status.
    int ParseReply(const CString& reply, CSqlResult& result);
    /// Logs in with \p user and the MD5 hex digest \p passwordHash of the
    /// password; \p row gets the account row. False when refused or when no
    /// row came back (loggedIn is then cleared).
    bool Login(const char* user, const char* passwordHash, CSqlItem& row);
    /// The message of the status, below the error title as a heading unless
    /// \p messageOnly, with errorText appended; empty for a status up to 1.
    CString FormatError(bool messageOnly) const;
    /// Shows the error while logged in.
    void ShowError();
    /// The HTTP error line of the exchange log.
    void LogHttpError();

    MyHttp& GetConnection() { return m_connection; }

    bool logging = false;
    CString user;
    CString password;   ///< replaced by "ppppp" in every log line
    CString extra1;
    CString extra2;
    CString extra3;
    bool quiet = true;
    bool loggedIn = false;
    bool writeCaches = false;
    bool offline = false;
    int32_t reserved = 0;
    int32_t status = 0;
    CString errorText;
    /// The server whose answer to the last exchange broke off (a reply cut
    /// short, a redirect that is not followed); empty when none did.
    CString noWholeAnswerFrom;
    int32_t version = 2;

private:
    bool SendAttempt(const CString& request, bool& pingFirst, CString& reply);
    void WriteLastReply(const char* url, const CString& commands, const CString& reply);
    bool GiveUp();

    MyHttp m_connection;
};

/// The process-wide client; made on first use.
CSqlClient& GetSqlClient();
/// Makes the client when it does not exist yet.
void InitSqlClient();
/// Frees the client (exit and tests).
void FreeSqlClient();

/// Replaces the address of the cloud login script for this run (a private
/// server, the tests); empty goes back to the setting.
void SetSqlLoginUrl(const CString& url);
/// The address of the cloud login script: the one set for this run, else
/// data.ini's "cloudsqllogin" (GetCloudEndpoints). Only https is used.
CString GetSqlLoginUrl();

/// Process-wide state of the connection shared by every exchange.
struct SqlConnectionState {
    int32_t lastStatus = 1;
    uint32_t lastErrorTick = 0;
    bool cachesWritten = false;
};
SqlConnectionState& GetSqlConnectionState();

/// Writes the cloud table caches when the user gave up a connection; set by
/// the cloud settings (empty: nothing is written).
void SetSqlCacheWriter(std::function<bool()> writer);

/// The value escaped C-style, then every "=" as "&#61;".
CString EscapeSqlValue(const char* text);
/// Milliseconds of a steady clock, in 32 bits as the tick count.
uint32_t SqlTickCount();
