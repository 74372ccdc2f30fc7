#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client tests: it answers
// every request through a handler, keeps connections alive, and can be told
// to accept and then never answer, or to go on sending after its reply as a
// hostile server does.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/foundation/LoopbackListener.h"

struct HttpTestRequest {
    std::string method, path, headers, body;
};

struct HttpTestResponse {
    int status = 200;
    std::string body;
    std::string raw;       // when set, sent as it is instead of a built reply
    bool silent = false;   // read the request, then never answer
    long long claimedLength = -1;   // a Content-Length other than the body's
    // After the reply, filler in blocks until the client goes or this many
    // bytes are out (a stop for a client that would take them all); then the
    // connection ends. Each block framed as a chunk when streamChunked.
    long long streamUpTo = 0;
    bool streamChunked = false;
    // The reply goes out in two parts: its first holdAfter bytes, then,
    // once *holdUntil is set (or the server ends), the rest.
    size_t holdAfter = 0;
    const std::atomic<bool>* holdUntil = nullptr;
};

class LocalHttpServer {
public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    explicit LocalHttpServer(Handler handler) : m_handler(std::move(handler))
    {
        m_listen = ListenOnLoopback(16, m_port);
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~LocalHttpServer()
    {
        m_stop = true;
        m_acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            workers.swap(m_workers);
        }
        for (std::thread& t : workers)
            t.join();
        close(m_listen);
    }

    int Port() const { return m_port; }
    int Connections() const { return m_connections; }
    int Requests() const { return m_requests; }
    /// The filler bytes that went out so far (the rest the client refused).
    long long Streamed() const { return m_streamed; }
    /// The replies that went out as far as their hold.
    int Held() const { return m_held; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    bool WaitReadable(int fd) const { return ::WaitReadable(fd, m_stop); }

    void AcceptLoop()
    {
        while (WaitReadable(m_listen)) {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++m_connections;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_workers.emplace_back([this, fd] { Serve(fd); close(fd); });
        }
    }

    bool ReadRequest(int fd, std::string& buffer, HttpTestRequest& req)
    {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!ReadMore(fd, buffer))
                return false;
        const std::string head = buffer.substr(0, end + 2);
        buffer.erase(0, end + 4);
        const size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        req.method = head.substr(0, sp1);
        req.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        req.headers = head.substr(head.find("\r\n") + 2);
        size_t length = 0;
        for (size_t p = 0; p < req.headers.size();) {
            const size_t e = req.headers.find("\r\n", p);
            const std::string line = req.headers.substr(p, e - p);
            if (strncasecmp(line.c_str(), "content-length:", 15) == 0)
                length = std::stoul(line.substr(15));
            p = e + 2;
        }
        while (buffer.size() < length)
            if (!ReadMore(fd, buffer))
                return false;
        req.body = buffer.substr(0, length);
        buffer.erase(0, length);
        return true;
    }

    bool ReadMore(int fd, std::string& buffer)
    {
        if (!WaitReadable(fd))
            return false;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
        return true;
    }

    void Serve(int fd)
    {
        std::string buffer;
        HttpTestRequest req;
        while (ReadRequest(fd, buffer, req)) {
            ++m_requests;
            const HttpTestResponse res = m_handler(req);
            if (res.silent) {
                while (WaitReadable(fd) && ReadMore(fd, buffer)) {
                }
                return;
            }
            std::string out = res.raw;
            if (out.empty())
                out = "HTTP/1.1 " + std::to_string(res.status) + " X\r\nContent-Length: "
                      + std::to_string(res.claimedLength >= 0 ? static_cast<unsigned long long>(res.claimedLength)
                                                              : res.body.size())
                      + "\r\nContent-Type: text/plain\r\n\r\n" + res.body;
            if (res.holdUntil && res.holdAfter < out.size()) {
                if (!SendAll(fd, out.substr(0, res.holdAfter)))
                    return;
                ++m_held;
                while (!*res.holdUntil && !m_stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                out.erase(0, res.holdAfter);
            }
            if (!SendAll(fd, out))
                return;
            if (res.streamUpTo > 0) {
                Stream(fd, res);
                return;
            }
            if (!res.raw.empty())
                return;  // a raw reply ends the connection
        }
    }

    bool SendAll(int fd, const std::string& out)
    {
        for (size_t sent = 0; sent < out.size();) {
            const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    void Stream(int fd, const HttpTestResponse& res)
    {
        // A client that neither reads nor closes must not hold the server.
        timeval patience{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        const std::string block(16384, 'x');
        const std::string chunk = "4000\r\n" + block + "\r\n";
        for (long long out = 0; out < res.streamUpTo && !m_stop; out += static_cast<long long>(block.size())) {
            if (!SendAll(fd, res.streamChunked ? chunk : block))
                return;
            m_streamed += static_cast<long long>(block.size());
        }
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_requests{0};
    std::atomic<long long> m_streamed{0};
    std::atomic<int> m_held{0};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
};
