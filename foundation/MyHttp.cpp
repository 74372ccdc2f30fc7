#include "foundation/MyHttp.h"
#include "foundation/NetworkError.h"

#include <chrono>
#include <cstring>
#include <new>
#include <string>

#include "foundation/ByteArray.h"
#include "foundation/CurlEngine.h"
#include "foundation/ReplyBudget.h"

namespace {

bool StartsWithNoCase(const CString& s, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return s.GetLength() >= static_cast<int>(n) && strncasecmp(s.GetString(), prefix, n) == 0;
}

/// Removes every occurrence of \p what.
void RemoveAll(CString& s, const char* what)
{
    s.Replace(what, "");
}

class HeaderList {
public:
    explicit HeaderList(const ICurlEngine& engine) : m_engine(engine) {}
    ~HeaderList() { m_engine.SlistFreeAll(m_list); }
    bool Add(const std::string& line)
    {
        curl_slist* next = m_engine.SlistAppend(m_list, line.c_str());
        if (!next)
            return false;
        m_list = next;
        return true;
    }
    curl_slist* get() const { return m_list; }

private:
    const ICurlEngine& m_engine;
    curl_slist* m_list = nullptr;
};

/// What the progress function of a transfer watches: the reply's budget
/// and the caller's stop flag.
struct TransferWatch {
    ReplyBudget* budget;
    const std::atomic<bool>* stop;
};

// Called by the transfer as it goes: a set stop flag ends the transfer there
// (the write function and PerformWatched look at it as well).
int WatchTransfer(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    const auto* watch = static_cast<const TransferWatch*>(user);
    if (watch->stop && watch->stop->load())
        return 1;
    return CheckAnnouncedReplySize(watch->budget, dltotal, dlnow, ultotal, ulnow);
}

// While a transfer waits for the server, the stop flag is looked at this
// often.
constexpr int kStopWatchMs = 100;

/// Runs the transfer of \p curl in \p multi to its end; a set \p stop
/// (null: none) ends it with CURLE_ABORTED_BY_CALLBACK, also while the
/// server keeps silent, within kStopWatchMs.
CURLcode PerformWatched(const ICurlEngine& engine, CURLM* multi, CURL* curl, const std::atomic<bool>* stop)
{
    if (engine.MultiAddHandle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode rc = CURLE_FAILED_INIT;
    for (bool ended = false; !ended;) {
        int running = 0;
        CURLMcode step = engine.MultiPerform(multi, &running);
        while (const CURLMsg* note = engine.MultiInfoRead(multi)) {
            if (note->msg == CURLMSG_DONE && note->easy_handle == curl) {
                rc = note->data.result;
                ended = true;
            }
        }
        if (ended)
            break;
        if (step == CURLM_OK && stop && stop->load()) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (step == CURLM_OK)
            step = running > 0 ? engine.MultiPoll(multi, kStopWatchMs) : CURLM_INTERNAL_ERROR;
        if (step != CURLM_OK) {
            rc = step == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
    }
    engine.MultiRemoveHandle(multi, curl);
    return rc;
}

/// The body of a reply kept whole as a text, its room taken at once when
/// the server announced its size.
class TextReply final : public IHttpReplySink {
public:
    void Announce(int64_t bytes) override
    {
        try {
            text.reserve(static_cast<size_t>(bytes));
        } catch (const std::bad_alloc&) {
            // It grows as it comes instead, as far as memory allows.
        }
    }
    bool Take(const char* data, size_t n) override
    {
        try {
            text.append(data, n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::string text;
};

/// What the write function of a transfer hands the caller's sink, and why
/// it ended the transfer.
struct SinkFeed {
    IHttpReplySink* sink;
    ReplyBudget* budget;
    const std::atomic<bool>* stop;
    const ICurlEngine* engine;
    CURL* curl;
    bool announced = false;
    bool stopped = false;
    bool outOfMemory = false;
};

// The write function: a set stop flag ends the transfer before the block is
// taken, a block past the budget ends it too, and the sink gets the rest.
size_t FeedSink(char* data, size_t size, size_t count, void* user)
{
    auto* feed = static_cast<SinkFeed*>(user);
    const size_t n = size * count;
    if (feed->stop && feed->stop->load(std::memory_order_relaxed)) {
        feed->stopped = true;
        return 0;
    }
    if (!feed->budget->Take(n))
        return 0;
    if (!feed->announced) {
        // The size of this reply's body, which libcurl held to the budget.
        feed->announced = true;
        curl_off_t length = -1;
        if (feed->engine->GetOffset(feed->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK
            && length > 0 && length <= feed->budget->GetLimit())
            feed->sink->Announce(static_cast<int64_t>(length));
    }
    if (!feed->sink->Take(data, n)) {
        feed->outOfMemory = true;
        return 0;
    }
    return n;
}

} // namespace

MyHttp::MyHttp() = default;

MyHttp::~MyHttp()
{
    Close();
}

bool MyHttp::Open(bool secure)
{
    if (m_keepAlive && m_session && m_secure == secure)
        return true;
    m_secure = secure;
    m_errorStage = 0;
    m_error = 0;
    m_errorText.Empty();
    m_elapsed = 0;
    m_noEngine = false;
    Close();
    m_engine = GetCurlEngine();
    if (!m_engine) {
        // Every request fails, told as the missing part of the program.
        m_noEngine = true;
        m_errorStage = STAGE_OPEN_REQUEST;
        m_error = CURLE_FAILED_INIT;
        m_errorText = "no network module";
        return false;
    }
    m_session = m_engine->EasyInit();
    m_transfers = m_session ? m_engine->MultiInit() : nullptr;
    if (!m_transfers) {
        Close();
        m_error = CURLE_FAILED_INIT;
        m_errorText = "no session";
    }
    m_freshConnection = true;
    return m_session != nullptr;
}

void MyHttp::Close()
{
    Disconnect();
    if (m_transfers) {
        m_engine->MultiCleanup(m_transfers);
        m_transfers = nullptr;
    }
    if (m_session) {
        m_engine->EasyCleanup(m_session);
        m_session = nullptr;
    }
    m_path.Empty();
}

void MyHttp::Disconnect()
{
    m_connected = false;
    m_freshConnection = true;
    m_host.Empty();
    m_port = 0;
}

bool MyHttp::Connect(const char* url)
{
    if (!m_session)
        return false;
    CString text(url);
    RemoveAll(text, "https://");
    RemoveAll(text, "http://");
    const int slash = text.Find('/');
    CString host = slash < 0 ? text : text.Left(slash);
    m_path = slash < 0 ? CString() : text.Mid(slash + 1);
    int port = m_secure ? 443 : 80;
    const int colon = host.Find(':');
    if (colon >= 0) {
        port = static_cast<uint16_t>(std::strtoul(host.Mid(colon + 1).GetString(), nullptr, 10));
        host = host.Left(colon);
    }
    // A kept-alive connection serves only the same host and port.
    if (m_keepAlive && m_connected && host == m_host && port == m_port)
        return true;
    m_host = host;
    m_port = port;
    m_freshConnection = true;
    m_connected = !m_host.IsEmpty();
    return m_connected;
}

bool MyHttp::Send(const CString& body, CString& reply)
{
    reply.Empty();
    TextReply sink;
    bool dropped = false;
    const bool ok = Transfer(body, sink, dropped);
    if (!dropped)
        reply = CString(std::move(sink.text));
    return ok;
}

bool MyHttp::Send(const CString& body, IHttpReplySink& sink)
{
    bool dropped = false;
    return Transfer(body, sink, dropped);
}

bool MyHttp::Transfer(const CString& body, IHttpReplySink& sink, bool& dropped)
{
    const auto start = std::chrono::steady_clock::now();
    m_status = 0;
    m_error = 0;
    m_errorText.Empty();
    m_elapsed = 0;
    m_errorStage = STAGE_NONE;
    m_answerIncomplete = false;
    dropped = false;
    if (!m_session || !m_connected) {
        m_errorStage = STAGE_NOT_CONNECTED;
        return false;
    }
    if (m_stop && m_stop->load()) {
        m_errorStage = STAGE_STOPPED;
        m_errorText = "stopped";
        return false;
    }
    ::CURL* curl = m_session;
    const ICurlEngine& engine = *m_engine;
    engine.EasyReset(curl);  // keeps the connection cache

    CString url;
    url.Format("%s://%s:%d/%s", m_secure ? "https" : "http", m_host.GetString(), m_port,
               m_path.GetString());

    HeaderList headers(engine);
    bool headersOk = headers.Add(m_contentType.IsEmpty()
                                     ? std::string("Content-type:")
                                     : "Content-type: " + m_contentType.str());
    headersOk = headersOk && headers.Add("Expect:") && headers.Add("Pragma: no-cache")
                && headers.Add("Cache-Control: no-cache");
    int pos = 0;
    while (headersOk) {
        const CString line = m_extraHeaders.Tokenize("\r\n", pos);
        if (pos < 0)
            break;
        if (!line.IsEmpty())
            headersOk = headers.Add(line.str());
    }

    ReplyBudget budget(m_replyLimit);
    SinkFeed feed{&sink, &budget, m_stop, &engine, curl};   // binary bodies keep their NUL bytes
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlOptions set(engine, curl, headersOk);
    set(CURLOPT_URL, url.GetString());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, but never from a secure address to a plain one.
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 10L);
    set(CURLOPT_REDIR_PROTOCOLS_STR, m_secure ? "https" : "http,https");
    set(CURLOPT_USERAGENT, "FinHttp/100");
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.IsEmpty())
        set(CURLOPT_CAINFO, m_caFile.GetString());
    set(CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, m_totalTimeoutMs);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_WRITEFUNCTION, &FeedSink);
    set(CURLOPT_WRITEDATA, &feed);
    RefuseAnnouncedPastBudget(set, budget);
    TransferWatch watch{&budget, m_stop};
    set(CURLOPT_XFERINFOFUNCTION, &WatchTransfer);   // in place of the budget's own
    set(CURLOPT_XFERINFODATA, &watch);
    set(CURLOPT_HTTPHEADER, headers.get());
    if (!m_keepAlive || m_freshConnection)
        set(CURLOPT_FRESH_CONNECT, 1L);
    if (!m_keepAlive)
        set(CURLOPT_FORBID_REUSE, 1L);

    CString method(m_method);
    method.MakeUpper();
    if (method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else if ((method == "GET" || method.IsEmpty()) && body.IsEmpty()) {
        set(CURLOPT_HTTPGET, 1L);
    } else {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.GetLength()));
        set(CURLOPT_POSTFIELDS, body.GetString());
        if (method != "POST" && !method.IsEmpty())
            set(CURLOPT_CUSTOMREQUEST, method.GetString());
    }
    if (!set.ok()) {
        m_errorStage = STAGE_OPEN_REQUEST;
        m_errorText = "request set-up failed";
        return false;
    }

    const CURLcode rc = PerformWatched(engine, m_transfers, curl, m_stop);
    m_freshConnection = false;
    long status = 0;
    engine.GetLong(curl, CURLINFO_RESPONSE_CODE, &status);

    if (budget.EndedTransfer(rc)) {
        // A part of a reply is no reply: nothing of it is handed on.
        dropped = true;
        m_error = static_cast<DWORD>(rc);
        m_errorText.Format("reply larger than %lld bytes", static_cast<long long>(m_replyLimit));
        m_status = status > 0 ? static_cast<DWORD>(status) : 0;
        m_errorStage = STAGE_TOO_LARGE;
        m_freshConnection = true;
        return false;
    }
    const bool stopped = rc == CURLE_ABORTED_BY_CALLBACK || (rc == CURLE_WRITE_ERROR && feed.stopped);
    if (stopped && m_stop && m_stop->load()) {
        // Stopped on the way: nothing of it is a reply.
        dropped = true;
        m_error = static_cast<DWORD>(rc);
        m_errorText = "stopped";
        m_status = 0;
        m_errorStage = STAGE_STOPPED;
        m_freshConnection = true;
        return false;
    }
    if (rc != CURLE_OK) {
        // A transfer that failed is no reply, whatever status line came
        // first: neither the status nor a part of the body is handed on.
        dropped = true;
        m_error = static_cast<DWORD>(rc);
        m_errorText = errorBuffer[0] ? errorBuffer : engine.StrError(rc);
        m_status = 0;
        curl_off_t pretransfer = 0, uploaded = 0;
        engine.GetOffset(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        engine.GetOffset(curl, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        if (feed.outOfMemory || rc == CURLE_OUT_OF_MEMORY)
            m_errorStage = STAGE_NO_MEMORY;
        else if (rc == CURLE_URL_MALFORMAT || rc == CURLE_BAD_FUNCTION_ARGUMENT
                 || rc == CURLE_FAILED_INIT || (rc == CURLE_UNSUPPORTED_PROTOCOL && pretransfer == 0))
            m_errorStage = STAGE_OPEN_REQUEST;
        else if (status > 0)
            m_errorStage = STAGE_READ;  // the status came, the body did not
        else if (pretransfer > 0)
            m_errorStage = !body.IsEmpty() && uploaded < body.GetLength() ? STAGE_WRITE_BODY
                                                                          : STAGE_RECEIVE;
        else
            m_errorStage = STAGE_SEND;
        // The server had the request and began to answer, or ended the
        // connection without one, or sent a redirect that is not followed:
        // no whole answer, unlike no server or no answer in time.
        m_answerIncomplete = rc != CURLE_OPERATION_TIMEDOUT && rc != CURLE_COULDNT_CONNECT &&
                             (m_errorStage == STAGE_READ || m_errorStage == STAGE_RECEIVE);
        // A failed transfer leaves the connection in an unknown state.
        m_freshConnection = true;
        return false;
    }
    if (status <= 0) {
        // No readable status line: not a reply this program can trust.
        m_errorStage = STAGE_RECEIVE;
        m_errorText = "no status";
        m_answerIncomplete = true;
        m_freshConnection = true;
        return false;
    }
    m_status = static_cast<DWORD>(status);
    // Redirects with a secure target are followed: one that is left had none.
    m_answerIncomplete = status >= 300 && status < 400;
    m_elapsed = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start).count());
    return m_status < 400;
}

bool MyHttp::Request(const char* url, const char* body, const char* method,
                     const char* contentType, const char* extraHeaders)
{
    SetMethod(method);
    SetExtraHeaders(extraHeaders);
    SetContentType(contentType);
    m_reply.Empty();
    m_errorStage = STAGE_NONE;
    if (!Connect(url ? url : ""))
        return false;
    return Send(CString(body), m_reply);
}

CString ExtractHtmlBody(const CString& html)
{
    const int open = html.Find("<body>");
    if (open < 0)
        return CString();
    const int start = open + 6;
    const int close = html.Find("</body>", start + 1);
    if (close < 0)
        return CString();
    return html.Mid(start, close - start);
}

CString UrlEncode(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
            || c == '/' || c == ':' || c == '_')
            out += static_cast<char>(c);
        else
            out.AppendFormat("%%%02x", c);
    }
    return out;
}


CString UrlDecode(const CString& text)
{
    CString out;
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < n) {
            // Read like a two-digit hex number: it stops at the first non-hex.
            const int hi = HexDigitValue(text[i + 1]);
            const int lo = HexDigitValue(text[i + 2]);
            out += static_cast<char>(hi < 0 ? 0 : lo < 0 ? hi : hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

CString FormatIban(const CString& iban)
{
    CString s(iban);
    s.Remove(' ');
    if (s.GetLength() <= 4)
        return s;
    for (int i = 4; i < s.GetLength(); i += 5)
        s.Insert(i, ' ');
    return s;
}

CString HttpGetUrl(const CString& url, long connectTimeoutMs, long totalTimeoutMs, int64_t replyLimit,
                   const CString& caFile)
{
    MyHttp http;
    http.SetTimeouts(connectTimeoutMs, totalTimeoutMs);
    http.SetReplyLimit(replyLimit);
    http.SetCaFile(caFile);
    if (!http.Open(StartsWithNoCase(url, "https://")))
        return CString();
    if (!http.Request(url.GetString(), "", "GET", "text/html charset=utf-8", "")) {
        if (http.IsReplyTooLarge())
            http.GetErrorMessage();   // the reason goes to the log
        return CString();
    }
    return http.GetReply();
}

CString MyHttp::GetErrorMessage() const
{
    if (m_noEngine)
        return MissingCurlModuleMessage();
    if (IsReplyTooLarge())
        return ReplyTooLargeMessage(m_host, "HTTP", m_replyLimit);
    CString detail = m_errorText;
    if (detail.IsEmpty() && m_status >= 400)
        detail.Format("HTTP status %lu", static_cast<unsigned long>(m_status));
    return NetworkErrorMessage(long(m_error), m_host, "HTTP", detail);
}

CString MyHttp::GetReplyTooLargeText(const char* what) const
{
    return ReplyTooLargeText(m_host, what, m_replyLimit);
}
