#pragma once
// Signing in to a mail provider with OAuth 2.0 instead of a password: the
// authorisation-code flow with PKCE (S256) and a random state in the user's
// browser, the answer taken by a listener on 127.0.0.1 on a port chosen at
// run time, then the code exchanged for tokens at the provider's token
// endpoint (https only, server verified). The tokens of an address live in
// the user's secret store (service "mail", key "oauth:<address>"), never in
// data.ini, a data file or a log; an expired access token is renewed with
// the refresh token before it is used.
//
// The provider's endpoints, scope, client id and client secret are
// settings, not code: settings.ini, section [mail], keys "<provider>_authurl",
// "<provider>_tokenurl", "<provider>_scope", "<provider>_clientid" and
// "<provider>_oauthsecret" (base64; else the general "oauthsecret").
#include <QJsonObject>

#include "platform/CString.h"

/// True for an address of Google's two mail domains (case and surrounding
/// blanks do not matter).
bool IsGoogleMailAddress(const CString& address);
/// The provider's key in the provider list and the settings: "gmail" for 1,
/// "" for every other number.
CString GetMailProviderKey(int provider);

/// The sign-in settings of one provider.
struct MailOAuthSettings {
    CString authUrl;
    CString tokenUrl;
    CString scope;
    CString clientId;
    CString clientSecret;
    /// Every value present and both endpoints https.
    bool IsComplete() const;
};
/// The settings of provider \p key; empty values when it has none.
MailOAuthSettings GetMailOAuthSettings(const CString& key);

/// Certificates the token endpoint may be signed by besides the system's
/// (tests with a server of their own). "" : the system's only.
void SetMailOAuthCaFile(const CString& path);
/// How long the browser sign-in is waited for; 90000 ms unless a test
/// shortens it.
void SetMailOAuthWaitMs(int ms);

namespace MyMail {

/// The access token of one address, for one send.
class AuthMail
{
public:
    /// Why the last Load, SignIn, Authorize or RefreshToken failed.
    enum Failure {
        kNone = 0,
        kNoProvider,       ///< the address has no OAuth provider
        kNotConfigured,    ///< settings missing
        kNoBrowser,        ///< the browser (or the listener) could not be started
        kRefused,          ///< the provider or the user refused the sign-in
        kWrongState,       ///< an answer that does not belong to this sign-in
        kTimeout,          ///< no answer in time (browser closed)
        kTokenFailed,      ///< the token endpoint gave no usable token
        kReplyTooLarge,    ///< the token endpoint's answer went past ReplyLimit::kOAuthToken
    };

    AuthMail() = default;
    virtual ~AuthMail() = default;

    /// A valid access token for \p address: the stored one, renewed when it
    /// has expired, else a new sign-in in the browser. False with Failure set.
    bool Load(const CString& address);
    /// A new sign-in in the browser for \p address, stored on success.
    bool SignIn(const CString& address);
    /// The browser flow for the address of Load or SignIn.
    bool Authorize();
    /// Renews the access token with the refresh token.
    bool RefreshToken();
    CString GetAccessToken() const;

    Failure GetFailure() const { return m_failure; }
    /// The message box for the last failure; nothing when there is none.
    void ShowFailure() const;

    /// True when a token for \p address is stored.
    static bool HasStoredToken(const CString& address);
    /// Removes the stored token of \p address.
    static void Forget(const CString& address);
    /// The secret store's key of \p address.
    static CString SecretKey(const CString& address);

private:
    bool Fail(Failure failure, const CString& detail = CString());
    bool Save() const;
    bool ReadStored();

    CString m_address;
    QJsonObject m_token;
    int m_provider = 0;
    Failure m_failure = kNone;
    CString m_detail;
};

}  // namespace MyMail
