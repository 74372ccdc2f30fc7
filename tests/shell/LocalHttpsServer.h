#pragma once
// An HTTPS server on 127.0.0.1 for the tests of the HTTPS clients (update,
// banking, TLS), with a self-signed CA certificate (for 127.0.0.1 unless
// told otherwise) made when the server is made. It serves one connection at
// a time through a handler, given the path or the whole request (method,
// path, headers and the body by its Content-Length); the listening socket
// is bound before the constructor returns, so the server is ready at once.
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/foundation/LocalHttpServer.h"
#include "tests/foundation/LoopbackListener.h"
#include "tests/foundation/PortalPage.h"
#include "tests/foundation/TestCertificate.h"

/// A reply in place of the answer, as a proxy or a network's login sends it.
enum class HttpsNonAnswer {
    None,
    StatusLine,    ///< "HTTP/1.1 200 OK" alone, then the connection ends
    HtmlPage,      ///< status 200 with kPortalPageInstead as text/html
    UntypedPage,   ///< the same page without a Content-Type
    MarkedPage,    ///< the page behind a UTF-8 byte-order mark and blank lines, without a type
    Utf16LePage,   ///< the page in UTF-16 little-endian behind its mark, as application/octet-stream
    Utf16BePage,   ///< the page in UTF-16 big-endian behind its mark, without a type
    PlainNotice,   ///< a proxy's notice as text/plain
};

/// \p text (ASCII) in UTF-16 behind its byte-order mark.
inline std::string Utf16WithMark(const std::string& text, bool littleEndian)
{
    std::string out = littleEndian ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    for (const char c : text) {
        out += littleEndian ? c : '\0';
        out += littleEndian ? '\0' : c;
    }
    return out;
}

struct HttpsTestReply {
    int status = 200;
    std::string body;
    long long claimedLength = -1;   // a Content-Length above the body's: the reply breaks off
    bool hang = false;              // answer only once the server is released
    std::string location{};         // a redirect's target (Location header)
    HttpsNonAnswer nonAnswer = HttpsNonAnswer::None;   // sent instead of the above
    std::string contentType{};      // the Content-Type; none when empty
};

class LocalHttpsServer {
public:
    using Handler = std::function<HttpsTestReply(const std::string& path)>;

    using RequestHandler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    /// \p altName is the certificate's subject alternative name.
    explicit LocalHttpsServer(Handler handler, const char* altName = "IP:127.0.0.1") : m_handler(std::move(handler))
    {
        Start(altName);
    }
    explicit LocalHttpsServer(RequestHandler handler) : m_requestHandler(std::move(handler)) { Start("IP:127.0.0.1"); }
    void Start(const char* altName)
    {
        // A client that refuses the certificate closes the socket while the
        // server still writes its alert; that must not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        m_certificate = std::make_unique<TestCertificate>(altName);
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
        SSL_CTX_use_certificate(m_ctx, m_certificate->Cert());
        SSL_CTX_use_PrivateKey(m_ctx, m_certificate->Key());
        m_listen = ListenOnLoopback(8, m_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~LocalHttpsServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
        SSL_CTX_free(m_ctx);
    }
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/update/"; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }
    /// Writes the certificate (its own CA) as PEM to \p path.
    void WriteCa(const std::string& path) const { m_certificate->WriteCa(path); }
    void Release() { m_released = true; }
    int Requests() const { return m_requests; }
    int Port() const { return m_port; }
    /// Every request so far as it came: request line, headers and body.
    std::vector<std::string> RequestTexts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    void Run()
    {
        while (WaitReadable(m_listen, m_stop)) {
            const int fd = accept(m_listen, nullptr, nullptr);
            timeval tv{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1)
                Serve(ssl);
            SSL_free(ssl);
            close(fd);
        }
    }
    void Serve(SSL* ssl)
    {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0)
                return;
            request.append(buf, static_cast<size_t>(n));
        }
        // The body, as long as its Content-Length says.
        const size_t headEnd = request.find("\r\n\r\n") + 4;
        size_t want = 0;
        for (const char* name : {"Content-Length:", "content-length:"})
            if (const size_t at = request.find(name); at != std::string::npos && at < headEnd)
                want = std::stoul(request.substr(at + 15));
        while (request.size() < headEnd + want) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0)
                break;
            request.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_texts.push_back(request);
        }
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        ++m_requests;
        HttpsTestReply reply;
        if (m_requestHandler) {
            HttpTestRequest full;
            const size_t headEnd = request.find("\r\n\r\n");
            full.method = request.substr(0, start - 1);
            full.path = path;
            full.headers = request.substr(request.find("\r\n") + 2, headEnd - request.find("\r\n"));
            full.body = request.substr(headEnd + 4);
            const size_t want = ContentLength(full.headers);
            while (full.body.size() < want) {
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0)
                    return;
                full.body.append(buf, static_cast<size_t>(n));
            }
            const HttpTestResponse answer = m_requestHandler(full);
            reply.status = answer.status;
            reply.body = answer.body;
            reply.hang = answer.silent;
            reply.claimedLength = answer.claimedLength;
        } else {
            reply = m_handler(path);
        }
        while (reply.hang && !m_released && !m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (reply.nonAnswer == HttpsNonAnswer::StatusLine) {
            const std::string line = "HTTP/1.1 200 OK\r\n";
            SSL_write(ssl, line.data(), static_cast<int>(line.size()));
            SSL_shutdown(ssl);
            return;
        }
        std::string type = reply.contentType.empty() ? std::string() : "\r\nContent-Type: " + reply.contentType;
        if (reply.nonAnswer != HttpsNonAnswer::None) {
            reply.status = 200;
            reply.body = kPortalPageInstead;
            reply.claimedLength = -1;
            type.clear();
            switch (reply.nonAnswer) {
            case HttpsNonAnswer::HtmlPage: type = "\r\nContent-Type: text/html; charset=utf-8"; break;
            case HttpsNonAnswer::MarkedPage: reply.body = "\xEF\xBB\xBF\r\n\r\n" + reply.body; break;
            case HttpsNonAnswer::Utf16LePage:
                reply.body = Utf16WithMark(reply.body, true);
                type = "\r\nContent-Type: application/octet-stream";
                break;
            case HttpsNonAnswer::Utf16BePage: reply.body = Utf16WithMark("\n " + reply.body, false); break;
            case HttpsNonAnswer::PlainNotice:
                reply.body = "Zugriff verweigert: Downloads sind in diesem Netz gesperrt.\n";
                type = "\r\nContent-Type: text/plain; charset=iso-8859-1";
                break;
            default: break;
            }
        }
        const long long length = reply.claimedLength >= 0 ? reply.claimedLength : static_cast<long long>(reply.body.size());
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " + std::to_string(length)
                           + type + (reply.location.empty() ? "" : "\r\nLocation: " + reply.location)
                           + "\r\nConnection: close\r\n\r\n";
        SSL_write(ssl, head.data(), static_cast<int>(head.size()));
        // In blocks, so that the client reports progress along the way.
        for (size_t at = 0; at < reply.body.size(); at += 16384) {
            const size_t n = std::min<size_t>(16384, reply.body.size() - at);
            if (SSL_write(ssl, reply.body.data() + at, static_cast<int>(n)) <= 0)
                return;
        }
        SSL_shutdown(ssl);
    }

    static size_t ContentLength(const std::string& headers)
    {
        for (size_t p = 0; p < headers.size();) {
            const size_t e = headers.find("\r\n", p);
            const std::string line = headers.substr(p, e == std::string::npos ? std::string::npos : e - p);
            if (line.size() > 15 && strncasecmp(line.c_str(), "content-length:", 15) == 0)
                return std::stoul(line.substr(15));
            p = e == std::string::npos ? headers.size() : e + 2;
        }
        return 0;
    }

    Handler m_handler;
    RequestHandler m_requestHandler;
    std::unique_ptr<TestCertificate> m_certificate;
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::atomic<int> m_requests{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::thread m_thread;
};
