#include "cloud/SqlClient.h"

#include "cloud/DriveClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>

#include "foundation/AppInfo.h"
#include "foundation/ByteArray.h"
#include "foundation/CodePage.h"
#include "foundation/DatumZeit.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonValue.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplyLimit.h"
#include "foundation/TokenList.h"
#include "foundation/ZipText.h"
#include "platform/App.h"
#include "platform/Wnd.h"
#include "resources/resource.h"

namespace {

std::unique_ptr<CSqlClient> g_client;
CString g_loginUrl;
SqlConnectionState g_state;
std::function<bool()> g_cacheWriter;

constexpr uint32_t kForgetErrorMs = 15000;

/// What a line of a reply builds, as its rows count it: a row and its
/// place, each of its \p parts a token while the line is split and a field
/// of the row, and its \p textBytes.
size_t SqlLineBytes(size_t parts, size_t textBytes)
{
    return sizeof(CSqlItem) + 64 + parts * (2 * sizeof(CString) + 96) + textBytes;
}

/// Server code to status; every code not listed gives 0.
int32_t MapServerCode(int code)
{
    switch (code) {
    case 1: return SQLST_OK;
    case 501: return SQLST_QUERY_ERROR;
    case 502: return SQLST_UNKNOWN_USER;
    case 503: return SQLST_WRONG_PASSWORD;
    case 504: return SQLST_DB_CONNECT;
    case 505: return SQLST_UPLOAD;
    case 507: return SQLST_DOWNLOAD;
    case 508: return SQLST_TRANSFER;
    case 509: return SQLST_NO_SPACE;
    case 510: return SQLST_MAINTENANCE;
    case 511: return SQLST_TOO_MANY_FILES;
    default: return SQLST_UNKNOWN;
    }
}

bool IsHttpsUrl(const char* url)
{
    return url && CString(url).Left(8).CompareNoCase("https://") == 0;
}

/// Appends \p text and a line break to the exchange log "sqlprot.txt".
void WriteSqlProtocol(const CString& text)
{
    std::FILE* f = OpenFileAnsi(GetProgramFolder() + "sqlprot.txt", "ab");
    if (!f)
        return;
    std::fputs(text.GetString(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

CString Masked(CString text, const CString& password)
{
    if (!password.IsEmpty())
        text.Replace(password, "ppppp");
    return text;
}

}  // namespace

uint32_t SqlTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CString EscapeSqlValue(const char* text)
{
    CString escaped = EscapeCText(text);
    escaped.Replace("=", "&#61;");
    return escaped;
}

CSqlClient::CSqlClient()
{
    Reset();
    version = 2;
}

void CSqlClient::Reset()
{
    password.Empty();
    extra1.Empty();
    extra2.Empty();
    extra3.Empty();
    errorText.Empty();
    quiet = true;
    loggedIn = writeCaches = offline = false;
    reserved = 0;
    status = 0;
    m_connection.Close();
    m_connection.SetKeepAlive(true);
    m_connection.SetReplyLimit(ReplyLimit::kCloud);
}

bool CSqlClient::Login(const char* userName, const char* passwordHash, CSqlItem& row)
{
    row.Clear();
    CString commands;
    commands.Format("user==%s\npw==%s\nver==%d\ncmd==login", EscapeSqlValue(userName).GetString(),
                    EscapeSqlValue(passwordHash).GetString(), version);
    CSqlResult result;
    if (!Request(GetSqlLoginUrl(), commands, result) || result.GetSize() == 0) {
        loggedIn = false;
        return false;
    }
    row.Assign(*result.GetAt(0));
    return true;
}

bool CSqlClient::SendAttempt(const CString& request, bool& pingFirst, CString& reply)
{
    if (pingFirst) {
        CString pong;
        if (!m_connection.Send("cmd==ping\n", pong))
            return false;
        pingFirst = false;
    }
    return m_connection.Send(request, reply);
}

void CSqlClient::WriteLastReply(const char* url, const CString& commands, const CString& reply)
{
    CString lines;
    CTokenList list(commands, "\n");
    for (int i = 0; i < list.GetCount(); ++i) {
        CString line = list.GetAt(i);
        if (line.Left(4) == "pw==")
            line = "pw==ppppp";
        lines += line + "\n";
    }
    // Joined by line breaks; the file writer ends every line with CR LF.
    CString text;
    text.Format(">> %s\n%s\n<< %lu\n%s\n", url, lines.GetString(),
                static_cast<unsigned long>(m_connection.GetStatus()), Masked(reply, password).GetString());
    WriteTextOrZip(GetDataFile("lastreply.txt"), text);
}

bool CSqlClient::GiveUp()
{
    if (!g_state.cachesWritten && writeCaches && g_cacheWriter)
        g_state.cachesWritten = g_cacheWriter();
    status = SQLST_NO_CONNECTION;
    g_state.lastErrorTick = SqlTickCount();
    g_state.lastStatus = SQLST_NO_CONNECTION;
    m_connection.Disconnect();
    m_connection.Close();
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOUD_STATECHANGED, 0, 0);
    return false;
}

bool CSqlClient::Request(const char* url, const CString& commands, CSqlResult& result, bool isRetry)
{
    if (g_state.lastStatus != SQLST_OK && SqlTickCount() > g_state.lastErrorTick + kForgetErrorMs)
        g_state.lastStatus = SQLST_OK;
    CString request;
    request.Format("count==%010lu\n", static_cast<unsigned long>(commands.GetLength() + 18));
    request += commands;
    status = SQLST_UNKNOWN;
    errorText.Empty();
    noWholeAnswerFrom.Empty();
    if (offline)
        return false;
    if (!IsHttpsUrl(url)) {
        // The login sends the password digest: never over plain HTTP.
        if (logging)
            WriteSqlProtocol(CString("Refused (not https): ") + (url ? url : ""));
        status = SQLST_NO_CONNECTION;
        return false;
    }
    if (!m_connection.Open(true)) {
        if (logging)
            WriteSqlProtocol("HttpClient Open(true) failed");
        status = SQLST_NO_CONNECTION;
        LogHttpError();
        return false;
    }
    if (logging)
        WriteSqlProtocol(CString(">> ") + url);
    if (!m_connection.Connect(url)) {
        m_connection.Close();
        if (logging) {
            CString line;
            line.Format("Connect to '%s' failed", url);
            WriteSqlProtocol(line);
        }
        status = SQLST_NO_CONNECTION;
        LogHttpError();
        return false;
    }

    bool pingFirst = !isRetry && commands.Find("cmd==insert") >= 0;
    int countdowns[] = {180, 60};
    int countdownsLeft = 2;
    int failedAttempts = 0;
    for (;;) {
        CString reply;
        if (SendAttempt(request, pingFirst, reply)) {
            noWholeAnswerFrom.Empty();
            if (logging) {
                const int cmd = request.Find("cmd==");
                CString line;
                line.Format("%s%s (%lu ms)\n%s\n\n%s", isRetry ? "RETRY: " : "", url,
                            static_cast<unsigned long>(m_connection.GetElapsed()),
                            (cmd >= 0 ? request.Mid(cmd) : request).GetString(), reply.GetString());
                WriteSqlProtocol(Masked(line, password));
            }
            status = ParseReply(reply, result);
            if ((status == SQLST_UNKNOWN || status == SQLST_TRANSFER) && !isRetry)
                return Request(url, commands, result, true);
            g_state.cachesWritten = false;
            if (status > SQLST_OK && status != SQLST_DOWNLOAD && status != SQLST_TRANSFER && !quiet
                && status != g_state.lastStatus) {
                ShowError();
                g_state.lastErrorTick = SqlTickCount();
            }
            g_state.lastStatus = status;
            return status == SQLST_OK;
        }
        LogHttpError();
        // The server had the request, but its answer broke off: no missing
        // connection, which the user would look for in vain.
        noWholeAnswerFrom = m_connection.IsAnswerIncomplete() ? m_connection.GetHost() : CString();
        if (m_connection.IsReplyTooLarge()) {
            // Nothing of a cut answer is read; asking again would fetch it again.
            status = SQLST_NO_CONNECTION;
            errorText = m_connection.GetErrorMessage();
            m_connection.Disconnect();
            if (!quiet)
                ShowHtmlMessage(errorText, MB_ICONWARNING);
            return false;
        }
        if (!reply.IsEmpty())
            WriteLastReply(url, commands, reply);
        if (++failedAttempts < 2)
            continue;   // the first failure is repeated at once

        if (quiet || g_state.lastStatus == SQLST_NO_CONNECTION) {
            status = SQLST_NO_CONNECTION;
            m_connection.Disconnect();
            m_connection.Close();
            return false;
        }
        CString text = BrandString(IDS_SQL_NO_CONNECTION);
        if (CAppInfo::Get().m_cloudSwitch)
            text += "<br><br>" + BrandString(IDS_SQL_RESTRICTED_WORK);
        const int seconds = countdownsLeft > 0 ? countdowns[--countdownsLeft] : 0;
        if (ShowHtmlQuestionButtonsId(text, IDS_SQL_RETRY_BUTTONS, MB_OKCANCEL | MB_ICONWARNING, seconds) == IDOK)
            continue;   // one more attempt, then the question again
        return GiveUp();
    }
}

int CSqlClient::ParseReply(const CString& replyText, CSqlResult& result)
{
    status = SQLST_UNKNOWN;
    errorText.Empty();
    result.Clear();
    std::string_view reply = replyText.view();
    CString fileData;
    const size_t filePart = reply.find("filedata==");
    const bool hasFile = filePart != std::string_view::npos;
    if (hasFile) {
        fileData = CString(reply.substr(filePart + 10));
        reply = reply.substr(0, filePart);
    }
    const bool hasNames = reply.find("names") != std::string_view::npos;
    reply = reply.substr(0, reply.find('\0'));   // the lines end at a NUL byte
    CStringArray names;
    int code = 0;
    // Bounded as the JSON reader is, counted before each line is taken:
    // a reply of millions of short lines would take many times its bytes.
    const size_t most = XJsonLimit{}.maxBytes;
    size_t built = 0;
    for (size_t start = 0; start <= reply.size();) {
        const size_t end = std::min(reply.find('\n', start), reply.size());
        const std::string_view text = reply.substr(start, end - start);
        start = end + 1;
        const size_t eq = text.find("==");
        if (eq == 0 || eq == std::string_view::npos)
            continue;
        const CString name(text.substr(0, eq));
        const std::string_view rest = text.substr(eq + 2);
        const bool isNames = name == "names", isData = name == "data", isItem = name.CompareNoCase("item") == 0;
        const size_t parts = 1 + size_t(std::count(rest.begin(), rest.end(), isNames ? ',' : '\t'));
        if (isNames || isData || isItem || name.CompareNoCase("ids") == 0) {
            built += SqlLineBytes(parts, text.size() + (isData ? size_t(names.GetSize()) * sizeof(CString) : 0));
            if (built > most) {
                if (logging)
                    WriteSqlProtocol("Refused: the reply holds more than any answer of the cloud");
                result.Clear();
                return status = SQLST_UNKNOWN;
            }
        }
        const CString value(rest);
        if (isNames) {
            if (hasNames) {
                CTokenList split(value, ",");
                names = split.m_tokens;
            }
        } else if (isData) {
            if (hasNames)
                result.Rows().AddRow(names, value);
        } else if (isItem) {
            result.Rows().AddPairs(value);
        } else if (name.CompareNoCase("result") == 0) {
            code = atoi(value);
        } else if (name.CompareNoCase("now") == 0) {
            result.Now().Parse(value);
        } else if (name.CompareNoCase("errormsg") == 0) {
            errorText = value;
        } else if (name.CompareNoCase("ids") == 0) {
            auto row = std::make_unique<CSqlItem>();
            row->SetText("ids", value);
            result.Rows().Put(std::move(row));
        }
    }
    if (hasFile)
        result.GetFirstOrCurrent().SetText("filedata", fileData);
    status = MapServerCode(code);
    return status;
}

CString CSqlClient::FormatError(bool messageOnly) const
{
    if (status <= SQLST_OK)
        return CString();
    const int s = status < 0 ? 0 : (status > 14 ? 14 : status);
    const CString message = BrandString(IDS_SQL_STATUS_0 + s);
    CString text;
    if (messageOnly)
        text = message;
    else
        text.Format("<h1><red>%s</red></h1><br><br>%s", BrandString(IDS_SQL_ERROR_TITLE).GetString(),
                    message.GetString());
    if (!errorText.IsEmpty())
        text += "<br><br>" + errorText;
    return text;
}

void CSqlClient::ShowError()
{
    if (loggedIn && status > SQLST_OK)
        ShowHtmlMessage(FormatError(false), MB_ICONINFORMATION, 0);
}

void CSqlClient::LogHttpError()
{
    if (!logging)
        return;
    CDatumZeit now;
    now.SetNow();
    CString line;
    line.Format("%s   http-error: %d   win-error: %d\n", now.Format().GetString(),
                static_cast<int>(m_connection.GetErrorStage()), static_cast<int>(m_connection.GetError()));
    WriteSqlProtocol(line);
}

CSqlClient& GetSqlClient()
{
    InitSqlClient();
    return *g_client;
}

void InitSqlClient()
{
    if (!g_client)
        g_client = std::make_unique<CSqlClient>();
}

void FreeSqlClient()
{
    g_client.reset();
}

void SetSqlLoginUrl(const CString& url)
{
    g_loginUrl = url;
}

CString GetSqlLoginUrl()
{
    return g_loginUrl.IsEmpty() ? GetCloudEndpoints().sqlLogin : g_loginUrl;
}

SqlConnectionState& GetSqlConnectionState()
{
    return g_state;
}

void SetSqlCacheWriter(std::function<bool()> writer)
{
    g_cacheWriter = std::move(writer);
}
