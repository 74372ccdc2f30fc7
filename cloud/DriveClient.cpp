#include "cloud/DriveClient.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "cloud/CloudService.h"
#include "cloud/XCloudBar.h"
#include "dialogs/NewFrame.h"
#include "foundation/AppInfo.h"
#include "foundation/ByteArray.h"
#include "foundation/ComputerName.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonText.h"
#include "foundation/NetworkError.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplyLimit.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"

namespace {

// The transport's codes for "timed out" and "cannot connect".
constexpr DWORD kErrorTimedOut = 28;
constexpr DWORD kErrorCannotConnect = 7;

uint64_t Ticks()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CloudEndpoints& Endpoints()
{
    static CloudEndpoints endpoints = ReadCloudEndpoints();
    return endpoints;
}

void MaskInPlace(XJsonValue& value)
{
    const int n = value.GetCount();
    for (int i = 0; i < n; ++i) {
        XJsonValue& child = value.GetAt(i);
        const CString& name = child.GetName();
        if (name == "password" || name == "token") {
            child.SetString("****");
        } else if (name == "data64") {
            CString text;
            text.Format("...(%d Bytes)...", child.GetText().GetLength());
            child.SetString(text);
        } else {
            MaskInPlace(child);
        }
    }
}

bool IsCloudSecret(const CString& name)
{
    return name == "password" || name == "token" || name == "data64";
}

/// The scalar at \p in's cursor appended to \p out as it stands in the
/// text; \p text receives its text (of a string, or a number's digits).
bool CopyJsonScalar(XJsonParser& in, std::string* out, CString& text)
{
    const char* start = in.Cursor();
    XJsonValue value;
    if (*start == '"' ? !in.ReadString(text) : !in.ReadValue(value))
        return false;
    if (*start != '"')
        text = value.GetText();
    if (out)
        out->append(start, size_t(in.Cursor() - start));
    return true;
}

/// The value at \p in's cursor appended to \p out as it stands in the text,
/// without the blanks between its parts and with every secret masked as
/// MaskInPlace masks it (null \p out: only read). No tree of the text is
/// built, and the text does not grow by escapes written anew. False when
/// the text is no JSON there.
bool CopyMaskedJson(XJsonParser& in, std::string* out, int depth)
{
    in.SkipWhite();
    const char open = *in.Cursor();
    CString text;
    if (open != '[' && open != '{')
        return CopyJsonScalar(in, out, text);
    if (depth >= XJsonParser::kMaxDepth)
        return false;
    const char close = open == '[' ? ']' : '}';
    const auto put = [out](char c) {
        if (out)
            *out += c;
    };
    in.Take(open);
    put(open);
    in.SkipWhite();
    if (in.Take(close)) {
        put(close);
        return true;
    }
    for (;;) {
        in.SkipWhite();
        CString name;
        if (open == '{') {
            if (*in.Cursor() != '"' || !CopyJsonScalar(in, out, name))
                return false;
            in.SkipWhite();
            if (!in.Take(':'))
                return false;
            put(':');
            in.SkipWhite();
            if (in.AtEnd())
                return false;
        }
        if (open == '{' && IsCloudSecret(name)) {
            const bool container = *in.Cursor() == '[' || *in.Cursor() == '{';
            if (container ? !CopyMaskedJson(in, nullptr, depth + 1) : !CopyJsonScalar(in, nullptr, text))
                return false;
            CString masked = "****";
            if (name == "data64")
                masked.Format("...(%d Bytes)...", container ? 0 : text.GetLength());
            if (out)
                *out += JsonQuote(masked).str();
        } else if (!CopyMaskedJson(in, out, depth + 1)) {
            return false;
        }
        in.SkipWhite();
        if (in.Take(close)) {
            put(close);
            return true;
        }
        if (!in.Take(','))
            return false;
        put(',');
    }
}

/// The text as it stands inside a JSON string (quotes and backslashes escaped).
CString JsonEscaped(const CString& text)
{
    XJsonValue value(text);
    CString json = value.ToJson();
    return json.GetLength() >= 2 ? json.Mid(1, json.GetLength() - 2) : json;
}

}  // namespace

CString CloudNoAnswerMessage(const CString& host)
{
    CString text;
    FormatStringId(text, IDS_CLOUD_KEINE_ANTWORT, host.GetString());
    return text;
}

CloudEndpoints ReadCloudEndpoints()
{
    CStammdaten settings;
    CloudEndpoints e;
    e.server = settings.ReadGlobal("clouddriveserver", "https://cloud.pelmarot.de/api");
    e.liveSync = settings.ReadGlobal("clouddrivelive", "wss://live.pelmarot.de/sync");
    e.caFile = settings.ReadGlobal("clouddriveca", "");
    e.sqlLogin = settings.ReadGlobal("cloudsqllogin", "https://cloud.pelmarot.de/sqlphp/sqlphplogin.php");
    return e;
}

const CloudEndpoints& GetCloudEndpoints() { return Endpoints(); }

void SetCloudEndpoints(const CloudEndpoints& endpoints) { Endpoints() = endpoints; }

bool HasSecureScheme(const CString& url, const char* scheme)
{
    CString start = url;
    start.Trim();
    start.MakeLower();
    return start.Find(scheme) == 0;
}

XJsonValue MaskCloudSecrets(const XJsonValue& value)
{
    XJsonValue copy(value);
    MaskInPlace(copy);
    return copy;
}

CString MaskCloudJsonText(const CString& text, bool utf8)
{
    const std::string ansi = utf8 ? Utf8ToCp1252(text.view()) : std::string();
    // Nothing is kept of what is read, so no bound of what a read builds.
    XJsonParser in(utf8 ? ansi.c_str() : text.GetString(), XJsonLimit{SIZE_MAX, SIZE_MAX});
    in.SkipWhite();
    if (*in.Cursor() != '[' && *in.Cursor() != '{')
        return text;
    std::string masked;
    if (!CopyMaskedJson(in, &masked, 0))
        return text;
    return CString(std::move(masked));
}

CString GetDriveLogPath()
{
    return GetProgramFile(MakeAsciiText(CAppInfo::Get().m_productName + "-" + GetComputerNameCached() + "-log.txt"));
}

bool SetFileStamp(const CString& path, const CDatumZeit& stamp)
{
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) != 0)
        return false;
    std::tm tm{};
    tm.tm_year = stamp.GetYear() - 1900;
    tm.tm_mon = stamp.GetMonth() - 1;
    tm.tm_mday = stamp.GetDay();
    tm.tm_hour = stamp.GetHour();
    tm.tm_min = stamp.GetMinute();
    tm.tm_sec = stamp.GetSecond();
    tm.tm_isdst = -1;   // the system decides on daylight saving time
    const std::time_t when = std::mktime(&tm);
    if (when == std::time_t(-1))
        return true;
    std::error_code ec;
    const auto fileNow = std::filesystem::file_time_type::clock::now();
    const auto sysNow = std::chrono::system_clock::now();
    const auto target = fileNow + (std::chrono::system_clock::from_time_t(when) - sysNow);
    std::filesystem::last_write_time(ToFsPath(path), std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(target), ec);
    return true;
}

CDriveClient& GetDriveClient() { return GetCloudService().GetClient(); }

CDriveClient::CDriveClient(CCloudService* owner) : m_owner(owner) { Reset(); }

CDriveClient::~CDriveClient() { m_liveSocket.Stop(); }

void CDriveClient::Reset()
{
    m_driveId = 0;
    m_token.Empty();
    m_driveAddress.Empty();
    m_status = 0;
    m_errorText.Empty();
    m_offline = false;
    m_quiet = false;
    m_liveSocket.Stop();
}

void CDriveClient::CopyConnection(const CDriveClient& other)
{
    m_user = other.m_user;
    m_password = other.m_password;
    m_token = other.m_token;
    m_driveAddress = other.m_driveAddress;
    m_driveId = other.m_driveId;
    m_status = other.m_status;
    m_errorText = other.m_errorText;
    m_offline = other.m_offline;
    m_quiet = other.m_quiet;
}

void CDriveClient::RefuseInsecure(const CString& url)
{
    WriteLog("-- refused, not encrypted: " + url);
    if (m_quiet)
        return;
    XJsonValue address(url);
    CString text = LoadStringId(IDS_CLOUD_UNSICHER) + address.ToString();
    ShowHtmlMessage(text, MB_ICONWARNING);
}

int CDriveClient::Request(const CString& url, const char* method, XJsonValue& json, bool retryFirst, bool askUser)
{
    CString lower = url;
    lower.MakeLower();
    if (!HasSecureScheme(url, "https://")) {
        WriteLog("-- refused, not https: " + lower);
        m_status = 500;
        return 500;
    }
    m_http.SetCaFile(GetCloudEndpoints().caFile);
    m_http.SetReplyLimit(ReplyLimit::kCloud);
    if (!m_http.Open(true)) {
        m_status = 500;
        return 500;
    }
    std::string body;
    CString logBlock;
    logBlock.Format(">> %s %s", method, lower.GetString());
    if (json.GetType() != JSON_EMPTY && !json.IsInvalid()) {
        body = json.ToJsonUtf8();
        logBlock += "\n   " + MaskCloudSecrets(json).ToJson();
    }
    m_status = 0;
    m_errorText.Empty();
    m_replyBuilt = 0;
    int attempt = 0;
    bool again = true;
    while (m_status != 200 && again) {
        again = attempt == 0 && retryFirst;
        WriteLog(logBlock);
        CString headers;
        if (!m_token.IsEmpty())
            headers = "apikey:" + m_token + "\r\n";
        const uint64_t start = Ticks();
        const bool answered = m_http.Request(url, body.c_str(), method, "application/json", headers);
        const unsigned long ms = static_cast<unsigned long>(Ticks() - start);
        if (m_http.IsReplyTooLarge()) {
            // A cut answer is no answer, whatever its status said: nothing of
            // it is read, and the same request would only fetch it again.
            json.Clear();
            m_status = 0;
            m_errorText = m_http.GetErrorMessage();
            WriteLog("<< reply larger than the limit, transfer ended\n");
            if (askUser && !m_quiet)
                ShowHtmlMessage(m_errorText, MB_ICONWARNING);
            return m_status;
        }
        // A transfer that failed on the way has no status (MyHttp), whatever
        // status line came first: it is no answer.
        m_status = int32_t(m_http.GetStatus());
        // Converted without a copy more than needed: the reply may be large.
        std::string ansi = Utf8ToCp1252(m_http.GetReply().view());
        ansi.resize(std::strlen(ansi.c_str()));
        const CString replyText(std::move(ansi));
        CString line;
        line.Format("<< %d (%lums) ", m_status, ms);
        WriteLog(line, MaskCloudJsonText(replyText, false), "\n");
        if (m_status == 0 && (m_http.GetError() == kErrorTimedOut || m_http.GetError() == kErrorCannotConnect))
            m_status = 501;
        json.Clear();
        bool whole = answered;
        // The drive answers every request whole and in JSON: a reply that
        // broke off, or a redirect that was not followed (the drive never
        // sends one), is no answer; so is a text that is no JSON, cut off on
        // the way (a reply without a length ends with the connection), or
        // the status line alone or a page of a proxy or of a network's login.
        // So is one that holds more than the reader builds of one answer.
        XJsonLimit limit;
        const bool isJson = !replyText.IsEmpty() && json.ParseAnsi(replyText, limit);
        m_replyBuilt = limit.built;
        if (!isJson)
            json.Clear();
        const bool broken = m_status != 501 && m_http.IsAnswerIncomplete();
        const bool noAnswer = broken || limit.reached || (m_status == 200 && !isJson);
        if (noAnswer) {
            WriteLog(broken          ? "-- the reply broke off or led elsewhere: no whole answer\n"
                     : limit.reached ? "-- the reply holds more than any answer of the drive: not read\n"
                                     : "-- the reply is no JSON: no whole answer\n");
            m_status = 0;
            whole = false;
        }
        if (m_status != 200) {
            if (noAnswer)
                m_errorText = CloudNoAnswerMessage(m_http.GetHost());
            else
                m_errorText = json.HasMember("error") ? json["error"].ToString() : CString();
            CString error;
            error.Format("-- WindowsError: %lu\n", static_cast<unsigned long>(m_http.GetError()));
            WriteLog(error);
            if (askUser) {
                // A new login inside the decision leaves its own status:
                // this request's status decides whether it is sent again.
                const int32_t failed = m_status;
                const CString error = m_errorText;
                again = HandleError(attempt);
                m_status = failed;
                m_errorText = error;
            }
            ++attempt;
        }
        if (whole)
            break;
    }
    return m_status;
}

bool CDriveClient::AskQuestion(UINT textId, bool withCountdown)
{
    CString text;
    if (textId == IDS_CLOUD_FEHLER && m_status == 0 && !m_errorText.IsEmpty()) {
        text = m_errorText;   // a message of its own: the drive did not answer whole
    } else if (textId == IDS_CLOUD_FEHLER) {
        CString number;
        number.Format("%d", m_status);
        text = LoadStringId(IDS_CLOUD_FEHLER);
        text.Replace("[NUMBER]", number);
        text += "<br><br>" + m_errorText;
    } else {
        text = LoadStringId(textId);
    }
    const UINT style = withCountdown ? 563 : 51;
    const int answer = ShowHtmlQuestionButtonsId(text, IDS_CLOUD_BUTTONS, style, withCountdown ? 10 : 0);
    if (answer == IDYES)
        return true;
    if (answer == IDNO)
        GoOffline();
    return false;
}

bool CDriveClient::HandleError(int attempt)
{
    switch (m_status) {
    case 0:
        if (attempt == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return true;
        }
        if (m_quiet)
            return false;
        {
            CString line;
            line.Format("-- WinErrorCode: %lu", static_cast<unsigned long>(m_http.GetError()));
            WriteLog(line);
        }
        return AskQuestion(IDS_CLOUD_FEHLER, true);
    case 408:
        if (attempt == 0 && Login())
            return true;
        if (m_quiet)
            return false;
        {
            const int answer = ShowHtmlQuestionButtonsId(LoadStringId(IDS_CLOUD_KEINE_VERBINDUNG), IDS_CLOUD_BUTTONS, 51);
            if (answer == IDYES)
                return Login();
            if (answer == IDNO)
                GoOffline();
        }
        return false;
    case 404:
    case 429:
        return false;
    case 501:
        if (attempt == 0)
            return true;
        if (m_quiet)
            return false;
        return AskQuestion(IDS_CLOUD_KEINE_VERBINDUNG, false);
    default:
        if (m_quiet)
            return false;
        return AskQuestion(IDS_CLOUD_FEHLER, false);
    }
}

void CDriveClient::GoOffline()
{
    m_offline = true;
    m_liveSocket.Stop();
    // The bar is a window of the user-interface thread.
    auto show = [] { ShowCloudBarOffline(); };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    else
        show();
}

bool CDriveClient::Login()
{
    m_liveSocket.Stop();
    m_status = 0;
    m_errorText.Empty();
    m_token.Empty();
    m_offline = false;
    const CString server = GetCloudEndpoints().server;
    if (server.IsEmpty() || m_user.IsEmpty() || m_password.IsEmpty())
        return false;
    if (!HasSecureScheme(server, "https://")) {
        m_status = 500;
        RefuseInsecure(server);
        return false;
    }
    XJsonValue body;
    body.SetMemberString("user", m_user);
    body.SetMemberString("password", m_password);
    body.SetMemberString("from", GetCloudClientId());
    if (Request(server + "/drive/login", "POST", body, true, false) != 200)
        return false;
    if (body.GetType() != JSON_OBJECT) {
        // JSON, but not the login's object: no answer, not a refusal.
        m_status = 0;
        m_errorText = CloudNoAnswerMessage(m_http.GetHost());
        return false;
    }
    if (!body.HasMember("token")) {
        m_status = 403;
        return false;
    }
    const CString address = body["drive"]["url"].ToString();
    if (!HasSecureScheme(address, "https://")) {
        m_status = 500;
        RefuseInsecure(address);
        return false;
    }
    m_offline = false;
    m_token = body["token"].ToString();
    m_driveId = body["drive"]["id"].GetInt();
    m_driveAddress = address;
    const CString live = GetCloudEndpoints().liveSync;
    if (HasSecureScheme(live, "wss://"))
        m_liveSocket.StartSession(m_driveId, m_token);
    else
        RefuseInsecure(live);
    return true;
}

bool CDriveClient::LoginWith(const CString& user, const CString& password)
{
    Reset();
    m_user = user;
    m_password = password;
    DeleteFileQuiet(GetDriveLogPath());
    return Login();
}

bool CDriveClient::CheckHealth()
{
    XJsonValue reply;
    return Request(m_driveAddress + "health", "GET", reply, true, true) == 200 && reply["success"].GetInt() == 1;
}

bool CDriveClient::ListFiles(const CString& folder, CStringArray& list)
{
    list.RemoveAll();
    if (m_offline)
        return false;
    XJsonValue reply;
    if (Request(m_driveAddress + "files/" + folder, "GET", reply, true, true) != 200)
        return false;
    for (int i = 0; i < reply.GetCount(); ++i)
        list.Add(reply[i]["name"].ToString());
    return true;
}

bool CDriveClient::DownloadFile(const CString& folder, const CString& name, const CString& localPath)
{
    if (m_offline)
        return false;
    const CString path = folder + "/" + UrlEncode(name);
    if (IsMissingCloudFile(path)) {
        WriteLog("-- 404 " + path + "\n");
        return false;
    }
    XJsonValue reply;
    const int status = Request(m_driveAddress + "files/" + path, "GET", reply, false, false);
    if (status == 404)
        AddMissingCloudFile(path);
    else if (status != 200)
        return false;
    if (!reply.HasMember("data64"))
        return false;
    ByteArray bytes;
    if (!bytes.FromBase64(reply["data64"].GetText()) || !bytes.WriteFile(localPath))
        return false;
    if (reply.HasMember("stamp")) {
        CDatumZeit stamp;
        if (stamp.ParseFixed(reply["stamp"].GetText()))
            SetFileStamp(localPath, stamp);
    }
    return true;
}

bool CDriveClient::CreateTables(XJsonValue& definition)
{
    if (m_offline)
        return false;
    return Request(m_driveAddress + "tables", "POST", definition, true, true) == 200;
}

bool CDriveClient::GetItem(const CString& table, unsigned long id, XJsonValue& reply)
{
    CString path;
    path.Format("items/%s/%lu", table.GetString(), id);
    reply.Clear();
    return Request(m_driveAddress + path, "GET", reply, true, true) == 200 &&
           static_cast<unsigned long>(reply["id"].GetInt()) == id;
}

namespace {

CString QueryUrl(const CString& base, const CString& table, const CString& q, int offset, int count, const CString& fields)
{
    CStringArray params;
    if (!q.IsEmpty())
        params.Add(q);
    if (count > 0) {
        CString limit;
        limit.Format("limit=%d,%d", offset, count);
        params.Add(limit);
    }
    if (!fields.IsEmpty())
        params.Add("fields=" + UrlEncode(fields));
    CString url = base + "items/" + table;
    for (int i = 0; i < params.GetSize(); ++i)
        url += (i == 0 ? "?" : "&") + params[i];
    return url;
}

CString QueryParameter(const XJsonValue& query)
{
    if (!query.HasMember("q"))
        return CString();
    const std::string json = query["q"].ToJsonUtf8();
    return "q=" + UrlEncode(CString(json.c_str()));
}

void StartResult(XJsonValue& result)
{
    result.Clear();
    result.SetMemberString("now", CDatumZeit().Format());
    result.SetMemberInt("rows", 0);
    result.SetMember("items", XJsonValue());
}

/// The page's items moved over into \p result: a large page is not held twice.
void TakePage(XJsonValue& result, XJsonValue& reply)
{
    result.SetMemberInt("rows", reply["rows"].GetInt());
    result.SetMemberString("now", reply["now"].ToString());
    XJsonValue& items = result.GetMember("items");
    XJsonValue& page = reply["items"];
    for (int i = 0; i < page.GetCount(); ++i)
        items.Append(std::move(page[i]));
}

/// The items the drive announces for the whole query; a count past 64 bits
/// counts as more than any query holds.
int64_t FoundItems(const XJsonValue& reply)
{
    int64_t found = 0;
    return reply["found"].GetInt64(found) ? found : INT64_MAX;
}

}  // namespace

static_assert(ReplyLimit::kCloudQueryBytes == int64_t(XJsonLimit::kDefaultBytes));

bool CDriveClient::QueryItems(const CString& table, XJsonValue& query, int pageSize, const CString& fields)
{
    const CString q = QueryParameter(query);
    StartResult(query);
    // Every page adds to what the query holds: a drive that announces more
    // without end, or pages an item at a time, ends at these bounds instead
    // of being asked for ever (a page of fewer items counts as a full one).
    const int64_t maxPages = pageSize > 0 ? m_queryItems / pageSize + 1 : 1;
    int64_t pages = 0, items = 0, bytes = 0;
    for (;;) {
        const int have = query["items"].GetCount();
        XJsonValue reply;
        // A page without its count is no answer of the drive (one cut off
        // right after its head): taken as empty it would empty the table.
        if (Request(QueryUrl(m_driveAddress, table, q, have, pageSize, fields), "GET", reply, true, true) != 200 ||
            !reply.HasMember("found")) {
            query.Clear();   // the pages before are no whole answer either
            return false;
        }
        ++pages;
        const int64_t found = FoundItems(reply);
        // Counted before the page is kept: nothing beyond is held.
        items += reply["items"].GetCount();
        bytes += int64_t(m_replyBuilt);
        if (found > m_queryItems || items > m_queryItems || bytes > m_queryBytes)
            return RefuseQuery(query, "the items are more than a query holds");
        TakePage(query, reply);
        const int now = query["items"].GetCount();
        // A page without new items ends the reading: it would never end else.
        if (now >= found || now == have || pageSize <= 0)
            return true;
        if (pages >= maxPages)
            return RefuseQuery(query, "more pages than the items of a query need");
    }
}

bool CDriveClient::RefuseQuery(XJsonValue& query, const char* why)
{
    // Nothing of it is used, and the same query would only fetch it again:
    // told as an answer too large is.
    query.Clear();
    m_status = 0;
    m_errorText = ReplyTooLargeMessage(m_http.GetHost(), "HTTP", m_queryBytes);
    WriteLog(CString("-- query refused: ") + why + "\n");
    if (!m_quiet)
        ShowHtmlMessage(m_errorText, MB_ICONWARNING);
    return false;
}

int CDriveClient::QueryItemsPage(const CString& table, XJsonValue& query, int offset, int count, const CString& fields)
{
    const CString q = QueryParameter(query);
    StartResult(query);
    XJsonValue reply;
    if (Request(QueryUrl(m_driveAddress, table, q, offset, count, fields), "GET", reply, true, true) != 200 ||
        !reply.HasMember("found"))
        return -1;
    TakePage(query, reply);
    return reply["found"].GetInt();
}

namespace {

/// The server's numbering of the written items put back into \p items.
void TakeNumbering(XJsonValue& items, const XJsonValue& reply)
{
    const int n = std::min(items.GetCount(), reply.GetCount());
    for (int i = 0; i < n; ++i) {
        if (!reply[i].HasMember("id"))
            continue;
        items[i].SetMemberInt("id", reply[i]["id"].GetInt());
        items[i].SetMemberString("stamp", reply[i]["stamp"].ToString());
    }
}

}  // namespace

bool CDriveClient::InsertItems(const CString& table, XJsonValue& items)
{
    if (m_offline)
        return false;
    XJsonValue sent(items);
    if (Request(m_driveAddress + "items/" + table, "POST", sent, true, true) != 200)
        return false;
    TakeNumbering(items, sent);
    return true;
}

bool CDriveClient::UpdateItems(const CString& table, XJsonValue& items)
{
    if (m_offline)
        return false;
    XJsonValue sent(items);
    if (Request(m_driveAddress + "items/" + table, "PUT", sent, true, true) != 200)
        return false;
    TakeNumbering(items, sent);
    return true;
}

bool CDriveClient::DeleteItems(const CString& table, XJsonValue& ids)
{
    if (ids.GetCount() == 0)
        return true;
    if (m_offline)
        return false;
    return Request(m_driveAddress + "items/" + table, "DELETE", ids, true, true) == 200 && ids.GetCount() > 0;
}

bool CDriveClient::DeleteItem(const CString& path)
{
    if (m_offline)
        return false;
    XJsonValue none;
    return Request(m_driveAddress + "items/" + path, "DELETE", none, true, true) == 200;
}

void CDriveClient::MaskText(CString& text) const
{
    const CString secrets[] = {m_password, m_token};
    for (const CString& secret : secrets) {
        if (secret.IsEmpty())
            continue;
        text.Replace(secret, "****");
        const CString escaped = JsonEscaped(secret);
        if (escaped != secret)
            text.Replace(escaped, "****");
        const CString utf8(Cp1252ToUtf8(secret.GetString()).c_str());
        if (utf8 != secret)
            text.Replace(utf8, "****");
    }
}

void CDriveClient::WriteLog(const CString& text)
{
    WriteLog(text, CString(), "");
}

void CDriveClient::WriteLog(CString head, CString rest, const char* tail)
{
    // Masked in place and written in parts: a reply's line is not copied
    // once more for it.
    MaskText(head);
    MaskText(rest);
    AppendLog(head, rest, tail);
}

void CDriveClient::AppendLog(const CString& head, const CString& rest, const char* tail)
{
    FILE* f = std::fopen(ToFsPath(GetDriveLogPath()).c_str(), "ab");
    if (!f)
        return;
    std::fwrite(head.GetString(), 1, size_t(head.GetLength()), f);
    std::fwrite(rest.GetString(), 1, size_t(rest.GetLength()), f);
    std::fputs(tail, f);
    std::fputc('\n', f);
    std::fclose(f);
}
