#include "foundation/MyHttp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "foundation/ProgramLog.h"

#include <QFile>

namespace {

// Requests to 127.0.0.1 must never be sent to a proxy of the environment.
struct NoProxy {
    NoProxy() { setenv("no_proxy", "127.0.0.1,localhost", 1); }
} g_noProxy;

HttpTestResponse Answer(const HttpTestRequest& req)
{
    if (req.path == "/ok")
        return {200, "hello", "", false};
    if (req.path == "/binary")
        return {200, std::string("a\0b\0\0c", 6), "", false};
    if (req.path == "/missing")
        return {404, "<html>not here</html>", "", false};
    if (req.path == "/odd")
        return {399, "odd", "", false};
    if (req.path == "/boom")
        return {500, "server error", "", false};
    if (req.path == "/silent")
        return {0, "", "", true};
    if (req.path == "/nostatus")
        return {0, "", "garbage without a status line\r\n\r\n", false};
    if (req.path == "/cut")
        return {0, "", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part", false};
    if (req.path == "/nowhere")
        return {0, "", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", false};
    if (req.path == "/moved")
        return {0, "", "HTTP/1.1 301 Moved\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n", false};
    if (req.path == "/circle")
        return {0, "", "HTTP/1.1 307 Again\r\nLocation: /circle\r\nContent-Length: 0\r\n\r\n", false};
    // Echo: method, content type line and body.
    std::string type;
    const size_t p = req.headers.find("Content-type: ");
    if (p != std::string::npos)
        type = req.headers.substr(p + 14, req.headers.find("\r\n", p) - p - 14);
    const bool extra = req.headers.find("X-Test: 1\r\n") != std::string::npos;
    return {200, req.method + "|" + type + "|" + (extra ? "x" : "-") + "|" + req.body, "", false};
}

} // namespace

TEST(MyHttp, RequestReturnsStatusBodyAndTime)
{
    LocalHttpServer server(Answer);
    MyHttp http;
    ASSERT_TRUE(http.Open(false));
    ASSERT_TRUE(http.Request(server.Url("/ok").c_str(), "", "GET", "text/plain", ""));
    EXPECT_EQ(http.GetStatus(), 200u);
    EXPECT_EQ(http.GetReply(), "hello");
    EXPECT_EQ(http.GetErrorStage(), 0);
    EXPECT_EQ(http.GetError(), 0u);
    EXPECT_EQ(http.GetHost(), "127.0.0.1");
    EXPECT_EQ(http.GetPath(), "ok");
}

TEST(MyHttp, BinaryBodyKeepsItsNulBytes)
{
    LocalHttpServer server(Answer);
    MyHttp http;
    ASSERT_TRUE(http.Open(false));
    ASSERT_TRUE(http.Request(server.Url("/binary").c_str(), "", "GET", "", ""));
    EXPECT_EQ(http.GetReply().str(), std::string("a\0b\0\0c", 6));
}

TEST(MyHttp, BodyMethodContentTypeAndHeadersReachTheServer)
{
    LocalHttpServer server(Answer);
    MyHttp http;
    ASSERT_TRUE(http.Open(false));
    const std::string body("{\"a\":1}\0tail", 12);  // sent byte for byte, NUL included
    ASSERT_TRUE(http.Request(server.Url("/echo").c_str(), nullptr, "PUT", "application/json",
                             "X-Test: 1\r\n"));
    EXPECT_EQ(http.GetReply(), "PUT|application/json|x|");
    http.SetMethod("POST");
    CString reply;
    ASSERT_TRUE(http.Connect(server.Url("/echo").c_str()));
    ASSERT_TRUE(http.Send(CString(body), reply));
    EXPECT_EQ(reply.str(), "POST|application/json|x|" + body);
    // A large body goes out without waiting for a "continue" answer.
    const std::string big(100000, 'z');
    ASSERT_TRUE(http.Send(CString(big), reply));
    EXPECT_EQ(reply.GetLength(), static_cast<int>(big.size()) + 24);
}

TEST(MyHttp, ErrorStatusesFailButKeepTheBody)
{
    LocalHttpServer server(Answer);
    struct Case { const char* path; bool ok; DWORD status; const char* body; };
    const Case cases[] = {
        {"/missing", false, 404, "<html>not here</html>"},  // the error page stays readable
        {"/boom", false, 500, "server error"},
        {"/odd", true, 399, "odd"},                         // below 400 is success
    };
    MyHttp http;
    ASSERT_TRUE(http.Open(false));
    for (const Case& c : cases) {
        EXPECT_EQ(http.Request(server.Url(c.path).c_str(), "", "GET", "", ""), c.ok) << c.path;
        EXPECT_EQ(http.GetStatus(), c.status) << c.path;
        EXPECT_EQ(http.GetReply(), c.body) << c.path;
    }
}

TEST(MyHttp, BrokenRepliesFailWithAStage)
{
    LocalHttpServer server(Answer);
    struct Case { const char* path; int stage; };
    const Case cases[] = {
        {"/nostatus", MyHttp::STAGE_RECEIVE},  // no readable status is no success
        {"/cut", MyHttp::STAGE_READ},          // the body ends early
    };
    for (const Case& c : cases) {
        MyHttp http;
        ASSERT_TRUE(http.Open(false));
        EXPECT_FALSE(http.Request(server.Url(c.path).c_str(), "", "GET", "", "")) << c.path;
        EXPECT_EQ(http.GetErrorStage(), c.stage) << c.path;
        EXPECT_NE(http.GetError(), 0u) << c.path;
        // Whatever status line came first, a broken reply has none, and
        // nothing of its body is handed on.
        EXPECT_EQ(http.GetStatus(), 0u) << c.path;
        EXPECT_TRUE(http.GetReply().IsEmpty()) << c.path;
    }
}

// A server that had the request but sent no whole answer is told apart
// from one that answered whole (an error status too), from no answer in
// time and from no server at all.
TEST(MyHttp, AnAnswerThatIsNotWholeIsToldApart)
{
    LocalHttpServer server(Answer);
    int gonePort;
    {
        LocalHttpServer gone(Answer);
        gonePort = gone.Port();
    }
    struct Case { std::string url; bool incomplete; };
    const Case cases[] = {
        {server.Url("/ok"), false},
        {server.Url("/boom"), false},        // an error, but whole
        {server.Url("/moved"), false},       // a redirect followed to its answer
        {server.Url("/silent"), false},      // no answer in time
        {"http://127.0.0.1:" + std::to_string(gonePort) + "/ok", false},   // no server
        {server.Url("/cut"), true},          // short of its length
        {server.Url("/nostatus"), true},     // no status line
        {server.Url("/nowhere"), true},      // a redirect without a target
        {server.Url("/circle"), true},       // a redirect round in a circle
    };
    for (const Case& c : cases) {
        MyHttp http;
        http.SetTimeouts(500, 800);
        ASSERT_TRUE(http.Open(false));
        http.Request(c.url.c_str(), "", "GET", "", "");
        EXPECT_EQ(http.IsAnswerIncomplete(), c.incomplete) << c.url;
    }
}

TEST(MyHttp, SilentServerEndsInTheTimeout)
{
    LocalHttpServer server(Answer);
    MyHttp http;
    http.SetTimeouts(500, 800);
    ASSERT_TRUE(http.Open(false));
    EXPECT_FALSE(http.Request(server.Url("/silent").c_str(), "", "GET", "", ""));
    EXPECT_EQ(http.GetErrorStage(), MyHttp::STAGE_RECEIVE);
    EXPECT_EQ(http.GetStatus(), 0u);
}

// The caller's stop flag ends a request the server keeps silent on within
// about a second, long before its time-out, and leaves no reply; the next
// request does not go out. A flag that is not set changes nothing.
TEST(MyHttp, StopFlagEndsTheRequestOnItsWay)
{
    using namespace std::chrono;
    LocalHttpServer server(Answer);
    std::atomic<bool> stop{false};
    MyHttp http;
    http.SetTimeouts(30000, 30000);
    http.SetStopFlag(&stop);
    ASSERT_TRUE(http.Open(false));
    ASSERT_TRUE(http.Request(server.Url("/ok").c_str(), "", "GET", "", ""));
    EXPECT_EQ(http.GetReply(), "hello");
    std::thread cancel([&] {
        // Once the silent request has arrived.
        const auto deadline = steady_clock::now() + seconds(20);
        while (server.Requests() < 2 && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(5));
        stop = true;
    });
    const auto start = steady_clock::now();
    EXPECT_FALSE(http.Request(server.Url("/silent").c_str(), "", "GET", "", ""));
    const auto took = steady_clock::now() - start;
    cancel.join();
    EXPECT_LT(took, seconds(10));   // the time-out is 30 s
    EXPECT_TRUE(http.IsStopped());
    EXPECT_EQ(http.GetErrorStage(), MyHttp::STAGE_STOPPED);
    EXPECT_EQ(http.GetStatus(), 0u);
    EXPECT_TRUE(http.GetReply().IsEmpty());

    EXPECT_FALSE(http.Request(server.Url("/ok").c_str(), "", "GET", "", ""));
    EXPECT_TRUE(http.IsStopped());
    EXPECT_EQ(server.Requests(), 2);
}

TEST(MyHttp, UnreachableServerFailsAtSending)
{
    int port;
    {
        LocalHttpServer gone(Answer);
        port = gone.Port();
    }  // nobody listens there any more
    MyHttp http;
    http.SetTimeouts(500, 800);
    ASSERT_TRUE(http.Open(false));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/ok";
    EXPECT_FALSE(http.Request(url.c_str(), "", "GET", "", ""));
    EXPECT_EQ(http.GetErrorStage(), MyHttp::STAGE_SEND);
}

TEST(MyHttp, SendWithoutConnectionIsStageTwo)
{
    MyHttp http;
    CString reply;
    EXPECT_FALSE(http.Send("x", reply));
    EXPECT_EQ(http.GetErrorStage(), MyHttp::STAGE_NOT_CONNECTED);
    EXPECT_FALSE(http.Connect("http://127.0.0.1/"));  // no session yet
}

TEST(MyHttp, KeepAliveReusesOnlyTheSameHostAndPort)
{
    LocalHttpServer a(Answer), b(Answer);
    MyHttp http;
    http.SetKeepAlive(true);
    ASSERT_TRUE(http.Open(false));
    ASSERT_TRUE(http.Request(a.Url("/ok").c_str(), "", "GET", "", ""));
    ASSERT_TRUE(http.Request(a.Url("/echo").c_str(), "", "GET", "", ""));
    EXPECT_EQ(a.Connections(), 1);  // kept alive
    ASSERT_TRUE(http.Request(b.Url("/ok").c_str(), "", "GET", "", ""));
    EXPECT_EQ(b.Requests(), 1);     // the other port got its own connection
    EXPECT_EQ(a.Requests(), 2);
    EXPECT_TRUE(http.Open(false));  // same kind of session: kept

    MyHttp fresh;  // without keep-alive every request connects anew
    ASSERT_TRUE(fresh.Open(false));
    ASSERT_TRUE(fresh.Request(b.Url("/ok").c_str(), "", "GET", "", ""));
    ASSERT_TRUE(fresh.Request(b.Url("/ok").c_str(), "", "GET", "", ""));
    EXPECT_EQ(b.Connections(), 3);
}

TEST(MyHttp, ConnectSplitsHostPortAndPath)
{
    struct Case { bool secure; const char* url; const char* host; int port; const char* path; };
    const Case cases[] = {
        {true, "https://bank.example:8443/a/b/c", "bank.example", 8443, "a/b/c"},
        {true, "https://bank.example/a/b/c", "bank.example", 443, "a/b/c"},
        {false, "http://bank.example/a", "bank.example", 80, "a"},
        {false, "bank.example", "bank.example", 80, ""},   // no slash: empty path
        {false, "bank.example/", "bank.example", 80, ""},  // ends in its first slash
    };
    for (const Case& c : cases) {
        MyHttp http;
        ASSERT_TRUE(http.Open(c.secure));
        ASSERT_TRUE(http.Connect(c.url)) << c.url;
        EXPECT_EQ(http.GetHost(), c.host) << c.url;
        EXPECT_EQ(http.GetPort(), c.port) << c.url;
        EXPECT_EQ(http.GetPath(), c.path) << c.url;
    }
}

TEST(MyHttp, HttpGetUrlGivesTheBodyOrNothing)
{
    LocalHttpServer server(Answer);
    EXPECT_EQ(HttpGetUrl(server.Url("/ok").c_str()), "hello");
    EXPECT_EQ(HttpGetUrl(server.Url("/missing").c_str()), "");
    EXPECT_EQ(HttpGetUrl(server.Url("/echo").c_str()), "GET|text/html charset=utf-8|-|");
}

TEST(WebTexts, HtmlBodyUrlCodingAndIban)
{
    EXPECT_EQ(ExtractHtmlBody("<html><body>Version 10</body></html>"), "Version 10");
    EXPECT_EQ(ExtractHtmlBody("<body>never closed"), "");
    EXPECT_EQ(ExtractHtmlBody("no body"), "");

    EXPECT_EQ(UrlEncode("a b-c\xe4/x:y._Z9"), "a%20b%2dc%e4/x:y._Z9");
    EXPECT_EQ(UrlDecode("a%20b+c%2"), "a b+c%2");  // a final %2 is copied
    EXPECT_EQ(UrlDecode("%e4"), "\xe4");

    EXPECT_EQ(FormatIban("DE89370400440532013000"), "DE89 3704 0044 0532 0130 00");
    EXPECT_EQ(FormatIban("DE89 3704 0044 0532 0130 00"), "DE89 3704 0044 0532 0130 00");
    EXPECT_EQ(FormatIban("DE8937040044053201"), "DE89 3704 0044 0532 01");
    EXPECT_EQ(FormatIban("DE8 9"), "DE89");
}

// A failed connection is told in German with what to check; libcurl's own
// English text goes only to the program's log.
TEST(MyHttp, FailuresAreToldInGermanWithTheTechnicalTextInTheLog)
{
    int port;
    {
        LocalHttpServer gone(Answer);
        port = gone.Port();
    }  // nobody listens there any more
    LocalHttpServer silent(Answer);
    struct Case { std::string url; const char* title; const char* check; };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(port) + "/ok", "<h1>Keine Verbindung zum Server</h1>", "Firewall"},
        {silent.Url("/silent"), "<h1>Der Server antwortet nicht</h1>", "Internetverbindung"},
    };
    for (const Case& c : cases) {
        MyHttp http;
        http.SetTimeouts(500, 800);
        ASSERT_TRUE(http.Open(false));
        EXPECT_FALSE(http.Request(c.url.c_str(), "", "GET", "", ""));
        const CString message = http.GetErrorMessage();
        EXPECT_EQ(message.Find(c.title), 0) << message.GetString();
        EXPECT_GE(message.Find("127.0.0.1"), 0) << message.GetString();
        EXPECT_GE(message.Find(c.check), 0) << message.GetString();
        EXPECT_LT(message.Find(http.GetErrorText()), 0) << "no libcurl text for the user";
        QFile log(QString::fromUtf8(GetProgramLogFile().GetString()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        EXPECT_TRUE(logged.contains("HTTP 127.0.0.1: ")) << logged.constData();
        EXPECT_TRUE(logged.contains(http.GetErrorText().GetString())) << logged.constData();
    }
}

// A server that sends more than a reply of its service can hold ends the
// transfer at the limit: a body without end, a Content-Length of 10^12, chunks
// without end, an error page without end. Nothing of it is kept, the user is
// told in German naming the server, and the server got out hardly more than
// the socket buffers hold before the client went.
TEST(MyHttp, RepliesPastTheLimitEndTheTransfer)
{
    constexpr int64_t kLimit = 64 * 1024;
    constexpr long long kStop = 64LL * 1024 * 1024;   // the server's own stop for a client without a limit
    struct Case {
        const char* name;
        const char* head;
        bool chunked;
    };
    const Case kCases[] = {
        {"without end", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false},
        {"Content-Length 10^12", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n", false},
        {"chunks without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
        {"error page without end", "HTTP/1.1 500 X\r\nConnection: close\r\n\r\n", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&c](const HttpTestRequest&) {
            HttpTestResponse res;
            res.raw = c.head;
            res.streamUpTo = kStop;
            res.streamChunked = c.chunked;
            return res;
        });
        MyHttp http;
        http.SetReplyLimit(kLimit);
        ASSERT_TRUE(http.Open(false));
        EXPECT_FALSE(http.Request(server.Url("/big").c_str(), "", "GET", "", ""));
        EXPECT_TRUE(http.IsReplyTooLarge());
        EXPECT_EQ(http.GetErrorStage(), MyHttp::STAGE_TOO_LARGE);
        EXPECT_TRUE(http.GetReply().IsEmpty());
        const CString message = http.GetErrorMessage();
        EXPECT_EQ(message.Find("<h1>Die Antwort des Servers ist zu gro\xDF</h1>"), 0) << message.GetString();
        EXPECT_GE(message.Find("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 64 KB"), 0) << message.GetString();
        EXPECT_LT(server.Streamed(), 16LL * 1024 * 1024);
    }
}

// A reply of exactly the limit comes through whole, one byte more does not;
// the same request on the same object works again afterwards.
TEST(MyHttp, RepliesUpToTheLimitComeThrough)
{
    constexpr int kLimit = 64 * 1024;
    const std::string full(kLimit, 'a');
    LocalHttpServer server([&full](const HttpTestRequest& req) {
        HttpTestResponse res;
        if (req.path == "/full")
            res.body = full;
        else if (req.path == "/over")
            res.body = full + "b";
        else   // chunked, in two chunks
            res.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8000\r\n" + full.substr(0, 0x8000)
                      + "\r\n8000\r\n" + full.substr(0x8000) + "\r\n0\r\n\r\n";
        return res;
    });
    struct Case {
        const char* path;
        bool ok;
    };
    const Case kCases[] = {{"/full", true}, {"/chunked", true}, {"/over", false}, {"/full", true}};
    MyHttp http;
    http.SetReplyLimit(kLimit);
    ASSERT_TRUE(http.Open(false));
    for (const Case& c : kCases) {
        EXPECT_EQ(http.Request(server.Url(c.path).c_str(), "", "GET", "", ""), c.ok) << c.path;
        EXPECT_EQ(http.IsReplyTooLarge(), !c.ok) << c.path;
        EXPECT_EQ(http.GetReply().GetLength(), c.ok ? kLimit : 0) << c.path;
    }
}

// A sink takes the body block by block as it comes, after the size the
// server announced (none for chunks). A block it cannot take ends the
// transfer there, and so does the stop flag, looked at before every block:
// once the user has cancelled, not one more block is taken.
TEST(MyHttp, ASinkTakesTheBodyAsItComes)
{
    std::string body(300000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7 + i / 251);
    LocalHttpServer server([&body](const HttpTestRequest& req) {
        HttpTestResponse res;
        if (req.path == "/chunked")
            res.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n493e0\r\n" + body + "\r\n0\r\n\r\n";
        else
            res.body = body;
        return res;
    });
    struct Sink final : IHttpReplySink {
        std::vector<int64_t> announced;
        std::string taken;
        int blocks = 0;
        int refuseAt = 0;                     // this block is not taken
        std::atomic<bool>* stopAt = nullptr;  // set while the first block is taken
        void Announce(int64_t bytes) override { announced.push_back(bytes); }
        bool Take(const char* data, size_t n) override
        {
            if (++blocks == refuseAt)
                return false;
            if (stopAt)
                *stopAt = true;
            taken.append(data, n);
            return true;
        }
    };
    struct Case {
        const char* name;
        const char* path;
        int refuseAt;
        bool stop;
        int32_t stage;
    };
    const Case kCases[] = {
        {"announced", "/full", 0, false, MyHttp::STAGE_NONE},
        {"in chunks", "/chunked", 0, false, MyHttp::STAGE_NONE},
        {"a block the sink cannot take", "/full", 2, false, MyHttp::STAGE_NO_MEMORY},
        {"cancelled", "/full", 0, true, MyHttp::STAGE_STOPPED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> stop{false};
        Sink sink;
        sink.refuseAt = c.refuseAt;
        sink.stopAt = c.stop ? &stop : nullptr;
        MyHttp http;
        http.SetMethod("GET");
        http.SetStopFlag(&stop);
        ASSERT_TRUE(http.Open(false));
        ASSERT_TRUE(http.Connect(server.Url(c.path).c_str()));
        EXPECT_EQ(http.Send(CString(), sink), c.stage == MyHttp::STAGE_NONE);
        EXPECT_EQ(http.GetErrorStage(), c.stage);
        if (c.stage == MyHttp::STAGE_NONE) {
            EXPECT_EQ(sink.taken, body);
            EXPECT_GT(sink.blocks, 1);
        } else {
            EXPECT_EQ(sink.blocks, c.stop ? 1 : c.refuseAt);
        }
        const std::vector<int64_t> announced = std::string(c.path) == "/chunked" ? std::vector<int64_t>{}
                                                                                  : std::vector<int64_t>{300000};
        EXPECT_EQ(sink.announced, announced);
    }
}
