/*
 * Talks JSON to a web service, keeps its settings and password, and logs the exchanges. A client
 * takes address and login when it is constructed; Get builds the URL and calls Request, which
 * calls Login, which opens the session when no token is held yet. The token is then reused until a
 * 408 reply drops it. Credentials of the run and the state of the log are shared by all clients in
 * the process. Log text passes through MaskWebApiLogText before it is written.
 */
#include "evaluations/VarWebApi.h"

#include <cstring>
#include <fstream>
#include <string>

#include "foundation/FileSystem.h"
#include "foundation/JsonValue.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplyLimit.h"
#include "foundation/SecretStore.h"
#include "platform/Cp1252.h"

namespace {

struct Credentials {
    CString user;
    CString password;
};

// Clients copy these values in their constructor, so a change reaches only clients made
// afterwards.
Credentials& RunCredentials()
{
    static Credentials credentials;
    return credentials;
}

// Shared by all clients, so a second client appends to the log instead of emptying it.
bool& LogStarted()
{
    static bool started = false;
    return started;
}

bool StartsWithNoCase(const CString& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return text.GetLength() >= int(n) && strncasecmp(text.GetString(), prefix, n) == 0;
}

/// From \p at on: the end of a JSON string that starts at the quote \p at.
int StringEnd(const CString& text, int at)
{
    for (int i = at + 1; i < text.GetLength(); ++i) {
        // Skips the escaped character, so a quote written as \" does not end the string.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"' || text[i] == '\'')
            return i;
    }
    // Without a closing quote the string runs to the end of the text, and the caller then masks
    // all of the rest.
    return text.GetLength();
}

/// Replaces the string value of every member \p name (quoted with " or ')
/// by "***".
void MaskMember(CString& text, const char* name)
{
    const int n = int(std::strlen(name));
    // The bound leaves room for the name and both its quotes, so the accesses at i + 1 and i + n +
    // 1 stay inside the text.
    for (int i = 0; i + n + 2 <= text.GetLength(); ++i) {
        const char q = text[i];
        if ((q != '"' && q != '\'') || strncasecmp(text.GetString() + i + 1, name, size_t(n)) != 0
            || text[i + n + 1] != q)
            continue;
        int j = i + n + 2;
        // The comma is skipped as well because the line Login writes to the log has one between
        // 'password' and its value.
        while (j < text.GetLength() && (text[j] == ' ' || text[j] == ':' || text[j] == ','))
            ++j;
        if (j >= text.GetLength() || (text[j] != '"' && text[j] != '\''))
            continue;
        const int end = StringEnd(text, j);
        text = text.Left(j + 1) + "***" + text.Mid(end);
        // Continues behind the new value. In "name":"Meier" the value's quote is at j = 7, the
        // stars take 8 to 10 and i becomes 11, the closing quote; the loop's increment steps past
        // it, so it is not taken for the start of another name.
        i = j + 4;
    }
}

}  // namespace

CString GetWebApiSettingsFile()
{
    return GetProgramFolder() + "webapi.json";
}

WebApiSettings LoadWebApiSettings()
{
    WebApiSettings settings;
    std::string content;
    XJsonValue json;
    // A missing file, invalid JSON or a root that is no object all give the default settings; the
    // members are read only once the root is known to be an object.
    if (!ReadWholeFile(GetWebApiSettingsFile(), content) || !json.Parse(content) || json.GetType() != JSON_OBJECT)
        return settings;
    settings.server = json["server"].GetText();
    settings.user = json["user"].GetText();
    settings.caFile = json["cafile"].GetText();
    settings.server.Trim();
    settings.user.Trim();
    settings.caFile.Trim();
    return settings;
}

bool SaveWebApiSettings(const WebApiSettings& settings, const CString& password)
{
    XJsonValue json;
    json.MakeContainer(JSON_OBJECT);
    json.SetMemberString("server", settings.server);
    json.SetMemberString("user", settings.user);
    json.SetMemberString("cafile", settings.caFile);
    const bool written = WriteFileAtomic(GetWebApiSettingsFile(), json.ToJsonUtf8());
    // Runs even if the file could not be written, so false can mean that one of the two was stored
    // all the same.
    const bool kept = WriteSecret(kWebApiSecretService, settings.user, password);
    return written && kept;
}

CString LoadWebApiPassword(const CString& user)
{
    // The user name is the key in the secret store, so without one there is nothing to look up.
    return user.IsEmpty() ? CString() : ReadSecret(kWebApiSecretService, user);
}

void SetWebApiCredentials(const CString& user, const CString& password)
{
    RunCredentials() = {user, password};
}

void ResetWebApiCredentials()
{
    RunCredentials() = {};
}

CString GetWebApiLogFile()
{
    return GetProgramFolder() + "pmlog.txt";
}

CString MaskWebApiLogText(const CString& text)
{
    CString masked = text;
    for (const char* name : {"password", "token", "apikey", "name", "taxid"})
        MaskMember(masked, name);
    // A header line "apikey:<token>".
    for (int at = 0; (at = masked.Find("apikey:", at)) >= 0;) {
        int end = at + 7;
        while (end < masked.GetLength() && masked[end] != '\r' && masked[end] != '\n')
            ++end;
        masked = masked.Left(at + 7) + "***" + masked.Mid(end);
        // Moves past "apikey:" (7) and the stars (3). Without this step Find would hit the same
        // place again and the loop would not end.
        at += 10;
    }
    return masked;
}

CVarWebApi::CVarWebApi()
{
    const WebApiSettings settings = LoadWebApiSettings();
    m_server = settings.server;
    m_caFile = settings.caFile;
    m_user = RunCredentials().user;
    m_password = RunCredentials().password;
    // User and password are replaced as a pair: if either is missing for this run, both come from
    // the stored settings, so a name is not combined with another login's password.
    if (m_user.IsEmpty() || m_password.IsEmpty()) {
        m_user = settings.user;
        m_password = LoadWebApiPassword(settings.user);
    }
}

CVarWebApi::~CVarWebApi()
{
    // The password and the token go with the client.
    for (CString* secret : {&m_password, &m_token})
        for (int i = 0; i < secret->GetLength(); ++i)
            secret->SetAt(i, '\0');
}

CString CVarWebApi::MakeUrl(const CString& path) const
{
    // Plain joining: the slash between the two has to be at the end of m_server.
    return m_server + path;
}

void CVarWebApi::Log(const CString& text)
{
    // The first entry of a run replaces the old log.
    const auto mode = LogStarted() ? std::ios::binary | std::ios::app : std::ios::binary | std::ios::trunc;
    std::ofstream out(ToFsPath(GetWebApiLogFile()), mode);
    if (!out)
        return;
    // Set only once the file is open, so after a failed attempt the next entry still empties the
    // old log.
    LogStarted() = true;
    const CString line = MaskWebApiLogText(text) + "\r\n";
    out.write(line.GetString(), line.GetLength());
}

bool CVarWebApi::Open()
{
    // Only an https address with a verified server is spoken to.
    if (!StartsWithNoCase(m_server, "https://")) {
        m_error = "Die Adresse der Webschnittstelle muss mit https:// beginnen.";
        Log("-- Http::Open(" + m_server + ") refused: not https");
        return false;
    }
    // The CA file and the reply limit are set before the session is opened.
    m_http.SetCaFile(m_caFile);
    m_http.SetReplyLimit(ReplyLimit::kWebInterface);
    if (m_http.Open(true))
        return true;
    Log("-- Http::Open(true) failed");
    return false;
}

bool CVarWebApi::TellReplyTooLarge()
{
    // Both callers ask this before they handle the status, so that the message about the size is
    // not replaced by a general one.
    if (!m_http.IsReplyTooLarge())
        return false;
    m_error = m_http.GetReplyTooLargeText("HTTP");
    Log("<< reply too large");
    return true;
}

bool CVarWebApi::Login()
{
    // A held token is taken as valid without asking the server; Request finds out by a 408 that it
    // has run out.
    if (!m_token.IsEmpty())
        return true;
    if (m_user.IsEmpty() || m_password.IsEmpty()) {
        m_error = "user/password nicht angegeben";
        return false;
    }
    if (!Open())
        return false;
    XJsonValue body;
    body.MakeContainer(JSON_OBJECT);
    body.SetMemberString("user", m_user);
    body.SetMemberString("password", m_password);
    const CString url = MakeUrl("login");
    // A fixed text takes the place of the body, which holds the password.
    Log(">> POST " + url + "\n{'user':'...', 'password', '...'}");
    std::string utf8 = body.ToJsonUtf8();
    const bool ok = m_http.Request(url, utf8.c_str(), "post", "application/json", nullptr);
    for (char& c : utf8)   // the password goes with the request
        c = '\0';
    CString line;
    if (TellReplyTooLarge())
        return false;
    if (!ok) {
        m_error.Format("Login-Fehler<br>StatusCode:%d", int(m_http.GetStatus()));
        // Status 0 means that no reply came; the log then gets the client's own error text.
        line.Format("<< %d %s", int(m_http.GetStatus()),
                    m_http.GetStatus() ? m_http.GetReply().GetString() : m_http.GetErrorText().GetString());
        Log(line);
        return false;
    }
    // The reply holds the token: it is never logged.
    Log("<< 200 \n");
    XJsonValue reply;
    if (reply.Parse(std::string(m_http.GetReply().GetString())))
        m_token = reply["token"].GetText();
    // Also catches a reply that is not JSON, since m_token stays empty then.
    if (m_token.IsEmpty()) {
        m_error = "Login-Fehler<br>Kein Token erhalten";
        return false;
    }
    return true;
}

bool CVarWebApi::Request(const CString& url, const char* method, const CString& body)
{
    for (;;) {
        // Has to be noted before Login, which fills the token. It tells a token from an earlier
        // call, which may have run out, from one just received.
        const bool hadToken = !m_token.IsEmpty();
        if (!Login())
            return false;
        CString line;
        line.Format(">> %s %s\n%s", method, url.GetString(), body.GetString());
        Log(line);
        CString header;
        // Built anew in each pass, as the token differs after a new login.
        header.Format("apikey:%s\r\n", m_token.GetString());
        // Texts are held in code page 1252, while the request body goes out as UTF-8.
        const std::string utf8 = Cp1252ToUtf8(body.view());
        const bool ok = m_http.Request(url, utf8.c_str(), method, "application/json", header);
        const int status = int(m_http.GetStatus());
        if (ok) {
            line.Format("<< 200 %s\n", m_http.GetReply().GetString());
            Log(line);
            return true;
        }
        if (TellReplyTooLarge())
            return false;
        // An expired token: one new login and one more try.
        if (status == 408 && hadToken) {
            line.Format("<< 408 %s", m_http.GetReply().GetString());
            Log(line);
            // Makes Login fetch a new token in the next pass. There hadToken is false, so a second
            // 408 ends in the error below and a request is sent at most twice.
            m_token.Empty();
            continue;
        }
        m_error.Format("Fehler beim Aufruf der URL:<br>%s<br>StatusCode:%d", url.GetString(), status);
        line.Format("<< %d %s", status, status ? m_http.GetReply().GetString() : m_http.GetErrorText().GetString());
        Log(line);
        return false;
    }
}

CString CVarWebApi::Get(const CString& path)
{
    if (!Request(MakeUrl(path), "get", CString()))
        return CString();
    return m_http.GetReply();
}
