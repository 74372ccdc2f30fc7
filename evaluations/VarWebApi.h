#pragma once
// CVarWebApi: the client of the maker's web interface in the internal mode.
// JSON over HTTPS: "login" with user and password returns a token, every
// further request carries it in an "apikey" header; a request answered
// with 408 (the token ran out) logs in again and is repeated once.
//
// The settings live in "webapi.json" in the user folder: "server" (an
// https address ending in "/"), "user" and "cafile" (a PEM file of the
// certificate authority of a private server; empty for the system's). The
// password is kept in the user's secret store (service "webapi", key the
// user name), never in the settings file or the log.
//
// Every exchange is written to "pmlog.txt" in the user folder, emptied by
// the first entry of a run. Passwords, tokens, customer names and VAT ids
// are masked there.
#include "foundation/MyHttp.h"
#include "platform/CString.h"

/// The secret store's service of the web interface's password.
inline constexpr const char* kWebApiSecretService = "webapi";

/// The client's settings as stored in "webapi.json".
struct WebApiSettings {
    CString server;   ///< https address ending in "/"
    CString user;
    CString caFile;   ///< "" for the system's certificate authorities
};

/// The path of "webapi.json".
CString GetWebApiSettingsFile();
/// The stored settings; empty texts when there is no (readable) file.
WebApiSettings LoadWebApiSettings();
/// Writes the settings and keeps \p password in the secret store (an empty
/// password removes it). False when either could not be written.
bool SaveWebApiSettings(const WebApiSettings& settings, const CString& password);
/// The stored password of \p user; "" when none.
CString LoadWebApiPassword(const CString& user);

/// Sets the user name and password of this run; they take precedence over
/// the stored ones.
void SetWebApiCredentials(const CString& user, const CString& password);
/// Forgets the credentials of this run.
void ResetWebApiCredentials();

/// The path of the log "pmlog.txt".
CString GetWebApiLogFile();
/// The text with the values of "password", "token", "apikey", "name" and
/// "taxid" members and of "apikey:" headers replaced by "***".
CString MaskWebApiLogText(const CString& text);

class CVarWebApi
{
public:
    /// Takes the stored settings and the credentials of this run (else the
    /// stored user and password).
    CVarWebApi();
    ~CVarWebApi();
    CVarWebApi(const CVarWebApi&) = delete;
    CVarWebApi& operator=(const CVarWebApi&) = delete;

    /// GET of base address + \p path; the reply text, "" on any failure.
    CString Get(const CString& path);
    /// Sends \p body to \p url with \p method after logging in; true when a
    /// reply below 400 came. The reply stays in the HTTP client.
    bool Request(const CString& url, const char* method, const CString& body);
    /// True when a token is held afterwards.
    bool Login();
    /// True when the HTTPS session is open. A base address that is not
    /// https is refused.
    bool Open();
    /// Appends \p text (masked) and CR LF to the log.
    void Log(const CString& text);
    /// Base address + \p path.
    CString MakeUrl(const CString& path) const;

    const CString& GetError() const { return m_error; }
    const CString& GetReply() const { return m_http.GetReply(); }
    bool HasToken() const { return !m_token.IsEmpty(); }

    CString m_server;
    CString m_caFile;

private:
    /// After a reply past its limit: the error text and the log line, and
    /// true; false for any other reply.
    bool TellReplyTooLarge();

    CString m_error;
    CString m_token;
    CString m_user;
    CString m_password;
    MyHttp m_http;
};
