#include "foundation/MailOAuth.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <string>

#include "foundation/HtmlMessage.h"
#include "foundation/IniFile.h"
#include "foundation/MailSecret.h"
#include "foundation/MyHttp.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplyLimit.h"
#include "foundation/SecretStore.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "platform/Shell.h"
#include "platform/WinUser.h"

namespace {

constexpr UINT kIdsNoProvider = 31950;
constexpr UINT kIdsNotConfigured = 31951;
constexpr UINT kIdsNoBrowser = 31952;
constexpr UINT kIdsRefused = 31953;
constexpr UINT kIdsWrongState = 31954;
constexpr UINT kIdsTimeout = 31955;
constexpr UINT kIdsTokenFailed = 31956;
constexpr UINT kIdsBrowserDone = 31959;
constexpr UINT kIdsBrowserFailed = 31960;

constexpr const char* kValidUntilFormat = "yyyy-MM-dd HH:mm:ss";

CString& CaFile()
{
    static CString path;
    return path;
}

int& WaitMs()
{
    static int ms = 90000;
    return ms;
}

QString ToQ(const CString& text) { return QString::fromStdString(Cp1252ToUtf8(text.GetString())); }

CString FromQ(const QString& text) { return CString(Utf8ToCp1252(text.toStdString()).c_str()); }

/// \p bytes random bytes as base64url without padding.
QByteArray RandomUrlText(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray Challenge(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray FormValue(const QString& value) { return QUrl::toPercentEncoding(value); }

bool IsHttps(const CString& url) { return url.GetLength() > 8 && url.Left(8).CompareNoCase("https://") == 0; }

/// What came back to the listener.
struct RedirectAnswer {
    QString code;
    QString state;
    QString error;
};

/// The one-shot listener on 127.0.0.1 that the browser is sent back to.
class LoopbackListener
{
public:
    ~LoopbackListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    bool Open()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket < 0)
            return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;  // the system picks a free port
        socklen_t length = sizeof addr;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_socket, 4) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            return false;
        m_port = ntohs(addr.sin_port);
        return true;
    }
    int Port() const { return m_port; }

    /// Waits up to \p ms for the browser's request to "/"; true with \p
    /// answer filled when it came. Requests for other paths get a 404.
    bool Take(RedirectAnswer& answer, int ms)
    {
        pollfd p{m_socket, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return false;
        timeval timeout{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
        }
        bool taken = false;
        const size_t lineEnd = request.find("\r\n");
        const std::string line = request.substr(0, lineEnd == std::string::npos ? 0 : lineEnd);
        if (line.rfind("GET ", 0) == 0) {
            const size_t end = line.find(' ', 4);
            const QUrl target(QString::fromStdString("http://127.0.0.1" + line.substr(4, end - 4)));
            if (target.path() == QLatin1String("/")) {
                const QUrlQuery query(target);
                answer.code = query.queryItemValue("code", QUrl::FullyDecoded);
                answer.state = query.queryItemValue("state", QUrl::FullyDecoded);
                answer.error = query.queryItemValue("error", QUrl::FullyDecoded);
                if (const QString description = query.queryItemValue("error_description", QUrl::FullyDecoded);
                    !description.isEmpty())
                    answer.error += QStringLiteral(": ") + description;
                taken = true;
            }
        }
        m_client = client;
        if (!taken)
            Reply(404, "");
        return taken;
    }
    /// Answers the browser with a short page and closes the connection.
    void Reply(int status, const CString& text)
    {
        if (m_client < 0)
            return;
        const std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tarvelio</title></head>"
                                 "<body><p>" + Cp1252ToUtf8(text.GetString()) + "</p></body></html>";
        const std::string reply = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                                  "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store"
                                  "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t n = ::send(m_client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(m_client, SHUT_WR);
        ::close(m_client);
        m_client = -1;
    }

private:
    int m_socket = -1;
    int m_client = -1;
    int m_port = 0;
};

/// POSTs \p form to the token endpoint; the reply's JSON object in \p reply.
/// False with \p error set when there is no reply, an error status or no
/// access token in it; with \p tooLarge and the user's message in \p error
/// when the answer went past its limit.
bool PostToken(const MailOAuthSettings& settings, const QByteArray& form, QJsonObject& reply, CString& error,
               bool& tooLarge)
{
    tooLarge = false;
    if (!IsHttps(settings.tokenUrl)) {
        error = "no https";
        return false;
    }
    MyHttp http;
    if (!http.Open(true)) {
        error = "no session";
        return false;
    }
    http.SetCaFile(CaFile().GetString());
    http.SetTimeouts(15000, 30000);
    http.SetReplyLimit(ReplyLimit::kOAuthToken);
    const bool ok = http.Request(settings.tokenUrl.GetString(), CString(form.toStdString().c_str()).GetString(), "POST",
                                 "application/x-www-form-urlencoded", "Accept: application/json\r\n");
    if (http.IsReplyTooLarge()) {
        tooLarge = true;
        error = http.GetErrorMessage();
        return false;
    }
    const CString& text = http.GetReply();
    reply = QJsonDocument::fromJson(QByteArray(text.GetString(), text.GetLength())).object();
    if (ok && !reply.value("access_token").toString().isEmpty())
        return true;
    if (const QString code = reply.value("error").toString(); !code.isEmpty())
        error = FromQ(code);
    else if (http.GetStatus() != 0)
        error.Format("HTTP %lu", static_cast<unsigned long>(http.GetStatus()));
    else
        error = http.GetErrorText().IsEmpty() ? CString("no reply") : http.GetErrorText();
    return false;
}

QString ValidUntil(qint64 expiresIn)
{
    return QDateTime::currentDateTime().addSecs(expiresIn - 60).toString(kValidUntilFormat);
}

qint64 ExpiresIn(const QJsonValue& value)
{
    if (value.isString())
        return value.toString().toLongLong();
    return value.toInteger(3600);
}

}  // namespace

bool IsGoogleMailAddress(const CString& address)
{
    CString text = address;
    text.Trim();
    text.MakeLower();
    for (const char* domain : {"@gmail.com", "@googlemail.com"}) {
        const int n = int(std::strlen(domain));
        if (text.GetLength() > n && text.Right(n) == domain)
            return true;
    }
    return false;
}

CString GetMailProviderKey(int provider) { return provider == 1 ? CString("gmail") : CString(); }

bool MailOAuthSettings::IsComplete() const
{
    return IsHttps(authUrl) && IsHttps(tokenUrl) && !scope.IsEmpty() && !clientId.IsEmpty() &&
           !clientSecret.IsEmpty();
}

MailOAuthSettings GetMailOAuthSettings(const CString& key)
{
    MailOAuthSettings settings;
    if (key.IsEmpty())
        return settings;
    const CString file = GetSettingsFile("settings.ini");
    auto read = [&](const char* name) {
        return ReadIniString("mail", (key + "_" + name).GetString(), "", file.GetString());
    };
    settings.authUrl = read("authurl");
    settings.tokenUrl = read("tokenurl");
    settings.scope = read("scope");
    settings.clientId = read("clientid");
    settings.clientSecret = GetMailOAuthSecret(key);
    return settings;
}

void SetMailOAuthCaFile(const CString& path) { CaFile() = path; }

void SetMailOAuthWaitMs(int ms) { WaitMs() = ms; }

namespace MyMail {

CString AuthMail::SecretKey(const CString& address)
{
    CString key = address;
    key.Trim();
    key.MakeLower();
    return "oauth:" + key;
}

bool AuthMail::HasStoredToken(const CString& address) { return !ReadSecret("mail", SecretKey(address)).IsEmpty(); }

void AuthMail::Forget(const CString& address) { DeleteSecret("mail", SecretKey(address)); }

bool AuthMail::Fail(Failure failure, const CString& detail)
{
    m_failure = failure;
    m_detail = detail;
    if (failure == kReplyTooLarge)
        return false;   // the program's own message
    // The detail may come from the browser's request: no mark-up of its own.
    m_detail.Remove('<');
    m_detail.Remove('>');
    return false;
}

bool AuthMail::ReadStored()
{
    const CString text = ReadSecret("mail", SecretKey(m_address));
    const std::string utf8 = Cp1252ToUtf8(text.GetString());
    m_token = QJsonDocument::fromJson(QByteArray::fromStdString(utf8)).object();
    return !m_token.isEmpty();
}

bool AuthMail::Save() const
{
    const QByteArray json = QJsonDocument(m_token).toJson(QJsonDocument::Compact);
    return WriteSecret("mail", SecretKey(m_address), CString(Utf8ToCp1252(json.toStdString()).c_str()));
}

bool AuthMail::Load(const CString& address)
{
    m_failure = kNone;
    m_token = QJsonObject();
    m_address = address;
    m_address.Trim();
    m_provider = IsGoogleMailAddress(m_address) ? 1 : 0;
    if (m_provider == 0)
        return Fail(kNoProvider, m_address);
    if (ReadStored()) {
        const QDateTime until = QDateTime::fromString(m_token.value("valid_until").toString(), kValidUntilFormat);
        if (until.isValid() && until > QDateTime::currentDateTime())
            return true;
        if (!RefreshToken())
            m_token = QJsonObject();  // the refresh token is no longer good: sign in again
    }
    if (m_token.isEmpty() && !Authorize())
        return false;
    Save();
    return true;
}

bool AuthMail::SignIn(const CString& address)
{
    m_failure = kNone;
    m_address = address;
    m_address.Trim();
    m_provider = IsGoogleMailAddress(m_address) ? 1 : 0;
    if (m_provider == 0)
        return Fail(kNoProvider, m_address);
    if (!Authorize())
        return false;
    Save();
    return true;
}

bool AuthMail::Authorize()
{
    m_token = QJsonObject();
    const MailOAuthSettings settings = GetMailOAuthSettings(GetMailProviderKey(m_provider));
    if (!settings.IsComplete())
        return Fail(kNotConfigured);
    LoopbackListener listener;
    if (!listener.Open())
        return Fail(kNoBrowser);
    const QByteArray verifier = RandomUrlText(48);
    const QByteArray state = RandomUrlText(24);
    const QString redirect = QStringLiteral("http://127.0.0.1:%1/").arg(listener.Port());
    QByteArray url = QByteArray::fromStdString(Cp1252ToUtf8(settings.authUrl.GetString()));
    url += url.contains('?') ? '&' : '?';
    url += "response_type=code&client_id=" + FormValue(ToQ(settings.clientId)) +
           "&redirect_uri=" + FormValue(redirect) + "&scope=" + FormValue(ToQ(settings.scope)) +
           "&state=" + state + "&code_challenge=" + Challenge(verifier) +
           "&code_challenge_method=S256&access_type=offline&prompt=consent";
    if (!OpenUrlOnDesktop(CString(Utf8ToCp1252(url.toStdString()).c_str())))
        return Fail(kNoBrowser);

    // The user signs in in the browser; the window stays painted meanwhile
    // but takes no input.
    RedirectAnswer answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs());
    while (!listener.Take(answer, 100)) {
        if (std::chrono::steady_clock::now() > end)
            return Fail(kTimeout);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    if (answer.state.toUtf8() != state) {
        // Not the browser of this sign-in: its code is never used.
        listener.Reply(200, LoadStringId(kIdsBrowserFailed));
        return Fail(kWrongState);
    }
    if (!answer.error.isEmpty() || answer.code.isEmpty()) {
        listener.Reply(200, LoadStringId(kIdsBrowserFailed));
        return Fail(kRefused, answer.error.isEmpty() ? CString("no code") : FromQ(answer.error));
    }
    listener.Reply(200, LoadStringId(kIdsBrowserDone));

    const QByteArray form = "grant_type=authorization_code&code=" + FormValue(answer.code) +
                            "&redirect_uri=" + FormValue(redirect) + "&client_id=" + FormValue(ToQ(settings.clientId)) +
                            "&client_secret=" + FormValue(ToQ(settings.clientSecret)) + "&code_verifier=" + verifier;
    QJsonObject reply;
    CString error;
    bool tooLarge = false;
    if (!PostToken(settings, form, reply, error, tooLarge))
        return Fail(tooLarge ? kReplyTooLarge : kTokenFailed, error);
    m_token = reply;
    m_token.insert("valid_until", ValidUntil(ExpiresIn(reply.value("expires_in"))));
    return true;
}

bool AuthMail::RefreshToken()
{
    const QString refresh = m_token.value("refresh_token").toString();
    if (refresh.isEmpty())
        return Fail(kTokenFailed, "no refresh token");
    const MailOAuthSettings settings = GetMailOAuthSettings(GetMailProviderKey(m_provider));
    if (!settings.IsComplete())
        return Fail(kNotConfigured);
    const QByteArray form = "grant_type=refresh_token&refresh_token=" + FormValue(refresh) +
                            "&client_id=" + FormValue(ToQ(settings.clientId)) +
                            "&client_secret=" + FormValue(ToQ(settings.clientSecret));
    QJsonObject reply;
    CString error;
    bool tooLarge = false;
    if (!PostToken(settings, form, reply, error, tooLarge))
        return Fail(tooLarge ? kReplyTooLarge : kTokenFailed, error);
    m_token.insert("access_token", reply.value("access_token"));
    // A provider that rotates refresh tokens sends a new one.
    if (const QString next = reply.value("refresh_token").toString(); !next.isEmpty())
        m_token.insert("refresh_token", next);
    const QJsonValue expires = reply.contains("expires_in") ? reply.value("expires_in") : m_token.value("expires_in");
    m_token.insert("valid_until", ValidUntil(ExpiresIn(expires)));
    return true;
}

CString AuthMail::GetAccessToken() const { return FromQ(m_token.value("access_token").toString()); }

void AuthMail::ShowFailure() const
{
    CString text;
    switch (m_failure) {
    case kNone:
        return;
    case kNoProvider:
        text.Format(LoadStringId(kIdsNoProvider).GetString(), m_detail.GetString());
        break;
    case kNotConfigured:
        text = LoadStringId(kIdsNotConfigured);
        break;
    case kNoBrowser:
        text = LoadStringId(kIdsNoBrowser);
        break;
    case kRefused:
        text.Format(LoadStringId(kIdsRefused).GetString(), m_detail.GetString());
        break;
    case kWrongState:
        text = LoadStringId(kIdsWrongState);
        break;
    case kTimeout:
        text.Format(LoadStringId(kIdsTimeout).GetString(), std::max(1, WaitMs() / 1000));
        break;
    case kTokenFailed:
        text.Format(LoadStringId(kIdsTokenFailed).GetString(), m_detail.GetString());
        break;
    case kReplyTooLarge:
        text = m_detail;
        break;
    }
    ShowHtmlMessage(text, MB_ICONEXCLAMATION);
}

}  // namespace MyMail
