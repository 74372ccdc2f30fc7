#pragma once
// A loopback HTTPS server that speaks the older cloud protocol, written with
// Qt's network classes for the cloud tests. It runs its own event loop on a
// thread of its own (the client under test blocks the test's thread while
// it waits for a reply), which has ended when the server is gone, and holds
// a small database:
//
//   login   user, pw (the MD5 hex of the password) -> the account row
//   select  table, offset, limit -> "names" and "data" rows, "now"
//   insert  table, name, ort -> the new id in "ids"
//   update  table, id, name, ort -> "ids"
//   ping    -> result 1
//   anything else -> result 501 with an "errormsg"
//
// A test can make the next requests fail: answered by a dropped connection,
// by a code of its choice, or held until it releases them. The TLS
// certificate (its own CA, for 127.0.0.1) is made when the server starts.
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "ServerThread.h"
#include "tests/foundation/PortalPage.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct OldCloudRow {
    int id = 0;
    std::string name;
    std::string ort;
};

class OldCloudServer {
public:
    OldCloudServer()
    {
        MakeCertificate();
        m_thread.Run([this] { Listen(); });
    }
    ~OldCloudServer()
    {
        m_thread.Run([this] { Close(); });
        m_thread.Stop();
    }
    /// Runs \p job on the server's thread and waits for it (tests of the
    /// server itself).
    void RunOnServerThread(const std::function<void()>& job) { m_thread.Run(job); }

    std::string Url(const char* script = "sqlphp/sqlphplogin.php") const
    {
        return "https://127.0.0.1:" + std::to_string(m_port) + "/" + script;
    }
    /// Writes the CA certificate as PEM to \p path, for the client to trust.
    void WriteCa(const std::string& path) const
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fwrite(m_certPem.data(), 1, m_certPem.size(), f);
        std::fclose(f);
    }

    // --- the database -----------------------------------------------------
    void AddUser(const std::string& user, const std::string& md5Hex)
    {
        std::lock_guard g(m_mutex);
        m_users[user] = md5Hex;
    }
    void AddRow(const std::string& name, const std::string& ort)
    {
        std::lock_guard g(m_mutex);
        m_rows.push_back({++m_lastId, name, ort});
    }
    std::vector<OldCloudRow> Rows() const
    {
        std::lock_guard g(m_mutex);
        return m_rows;
    }

    // --- what happened ----------------------------------------------------
    /// Every request body in arrival order.
    std::vector<std::string> Bodies() const
    {
        std::lock_guard g(m_mutex);
        return m_bodies;
    }
    int RequestCount() const { return static_cast<int>(Bodies().size()); }
    /// Connections a client holds open (kept alive between requests).
    int OpenConnections() const { return m_open; }

    // --- failures -----------------------------------------------------------
    /// The next \p n requests get no reply: the connection is dropped.
    void DropNext(int n) { m_drop = n; }
    /// The next \p n requests get an HTTP error 500 with a short page.
    void HttpErrorNext(int n) { m_httpError = n; }
    /// The next \p n requests are answered with the server code \p code.
    void AnswerNext(int n, int code) { m_failCode = code; m_fail = n; }
    /// The next \p n requests get a reply that announces 10^12 bytes.
    void HugeNext(int n) { m_huge = n; }
    /// The next \p n requests get what a proxy or a network's login sends
    /// in place of the answer: the status line "200" alone (then the
    /// connection ends), or else a page for a browser.
    void NonAnswerNext(int n, bool statusLineOnly) { m_statusLineOnly = statusLineOnly; m_nonAnswer = n; }
    /// How a reply is no whole answer: "200" with a Content-Length the
    /// connection's end cuts short, or a redirect without a target (302) or
    /// to a plain http address (301).
    enum class Break { CutShort, RedirectWithoutTarget, RedirectToPlain };
    /// The next \p n requests get a reply that breaks as \p how.
    void BreakNext(int n, Break how) { m_break = how; m_breakCount = n; }

private:
    // Values in replies are escaped as the protocol wants: C escapes, "=" as "&#61;".
    static std::string Escape(const std::string& text)
    {
        std::string out;
        for (unsigned char c : text) {
            if (c == '\t') out += "\\t";
            else if (c == '\n') out += "\\n";
            else if (c == '\\') out += "\\\\";
            else if (c == '=') out += "&#61;";
            else if (c < 32 || c > 126) { char hex[8]; std::snprintf(hex, sizeof hex, "\\x%02x", c); out += hex; }
            else out += static_cast<char>(c);
        }
        return out;
    }
    static std::string Unescape(const std::string& text)
    {
        std::string in = text, out;
        for (size_t at; (at = in.find("&#61;")) != std::string::npos;)
            in.replace(at, 5, "=");
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '\\' || i + 1 == in.size()) { out += in[i]; continue; }
            const char e = in[++i];
            if (e == 'n') out += '\n';
            else if (e == 't') out += '\t';
            else if (e == 'r') out += '\r';
            else if (e == 'x' && i + 2 < in.size()) { out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16)); i += 2; }
            else out += e;
        }
        return out;
    }

    std::string Answer(const std::string& body)
    {
        std::map<std::string, std::string> f;
        size_t start = 0;
        while (start <= body.size()) {
            size_t end = body.find('\n', start);
            if (end == std::string::npos) end = body.size();
            const std::string line = body.substr(start, end - start);
            const size_t eq = line.find("==");
            if (eq != std::string::npos && eq > 0)
                f[line.substr(0, eq)] = Unescape(line.substr(eq + 2));
            start = end + 1;
        }
        const std::string cmd = f["cmd"];
        if (cmd == "ping" && !f.count("count"))
            return "result==1\n";
        if (!f.count("count") || std::stoul(f["count"]) != body.size())
            return "result==508\n";
        if (cmd == "ping")
            return "result==1\n";
        std::lock_guard g(m_mutex);
        if (cmd == "login") {
            const auto user = m_users.find(f["user"]);
            if (user == m_users.end())
                return "result==502\n";
            if (user->second != f["pw"])
                return "result==503\nerrormsg==Kennwort falsch\n";
            return "result==1\nitem==id:=1\tuser:=" + Escape(f["user"]) + "\tsperren:=0\n";
        }
        if (cmd == "select") {
            const size_t offset = std::stoul(f["offset"]), limit = std::stoul(f["limit"]);
            std::string reply = "result==1\nnow==2026-12-14 10:11:12\nnames==id,name,ort\n";
            for (size_t i = offset; i < m_rows.size() && i < offset + limit; ++i)
                reply += "data==" + std::to_string(m_rows[i].id) + "\t" + Escape(m_rows[i].name) + "\t"
                         + Escape(m_rows[i].ort) + "\n";
            return reply;
        }
        if (cmd == "insert") {
            m_rows.push_back({++m_lastId, f["name"], f["ort"]});
            return "result==1\nids==" + std::to_string(m_lastId) + "\n";
        }
        if (cmd == "update") {
            for (OldCloudRow& row : m_rows)
                if (row.id == std::stoi(f["id"])) {
                    row.name = f["name"];
                    row.ort = f["ort"];
                    return "result==1\nids==" + f["id"] + "\n";
                }
            return "result==501\nerrormsg==Keine Zeile " + f["id"] + "\n";
        }
        return "result==501\nerrormsg==Unbekannter Befehl\n";
    }

    // One HTTP/1.1 request after the other on a kept-alive connection.
    void Serve(QSslSocket* socket, QByteArray& buffer)
    {
        for (;;) {
            const int headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buffer.left(headEnd).toLower();
            int length = 0;
            const int at = head.indexOf("content-length:");
            if (at >= 0)
                length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
            if (buffer.size() < headEnd + 4 + length)
                return;
            const std::string body = buffer.mid(headEnd + 4, length).toStdString();
            buffer.remove(0, headEnd + 4 + length);
            {
                std::lock_guard g(m_mutex);
                m_bodies.push_back(body);
            }
            if (m_drop > 0) {
                --m_drop;
                socket->abort();
                return;
            }
            if (m_huge > 0) {
                --m_huge;
                const std::string http = "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\nresult==1\n";
                socket->write(http.data(), static_cast<qint64>(http.size()));
                socket->disconnectFromHost();
                return;
            }
            if (m_breakCount > 0) {
                --m_breakCount;
                const Break how = m_break.load();
                const std::string http =
                    how == Break::CutShort ? "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nresult==1\n"
                    : how == Break::RedirectWithoutTarget
                        ? "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"
                        : "HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:" + std::to_string(m_port) +
                              "/sqlphp/sqlphplogin.php\r\nContent-Length: 0\r\n\r\n";
                socket->write(http.data(), static_cast<qint64>(http.size()));
                if (how == Break::CutShort) {
                    socket->disconnectFromHost();
                    return;
                }
                continue;
            }
            if (m_nonAnswer > 0 && m_statusLineOnly) {
                --m_nonAnswer;
                socket->write("HTTP/1.1 200 OK\r\n");
                socket->disconnectFromHost();
                return;
            }
            std::string reply;
            std::string statusLine = "HTTP/1.1 200 OK";
            if (m_nonAnswer > 0) {
                --m_nonAnswer;
                reply = kPortalPageInstead;
            } else if (m_httpError > 0) {
                --m_httpError;
                statusLine = "HTTP/1.1 500 Internal Server Error";
                reply = "Skriptfehler in Zeile 12\n";
            } else if (m_fail > 0) {
                --m_fail;
                reply = "result==" + std::to_string(m_failCode.load()) + "\n";
            } else {
                reply = Answer(body);
            }
            const std::string http = statusLine + "\r\nContent-Type: text/html\r\nContent-Length: "
                                     + std::to_string(reply.size()) + "\r\n\r\n" + reply;
            socket->write(http.data(), static_cast<qint64>(http.size()));
        }
    }

    void Listen()
    {
        m_server = new QSslServer;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(m_certPem)));
        config.setPrivateKey(QSslKey(QByteArray::fromStdString(m_keyPem), QSsl::Ec));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(config);
        QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, m_server, [this] {
            while (QTcpSocket* next = m_server->nextPendingConnection()) {
                auto* socket = static_cast<QSslSocket*>(next);
                m_buffers[socket];
                ++m_open;
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    QByteArray& buffer = m_buffers[socket];
                    buffer.append(socket->readAll());
                    Serve(socket, buffer);
                });
                QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
                    m_buffers.erase(socket);
                    --m_open;
                    socket->deleteLater();
                });
            }
        });
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
    }

    // The server and its connections go on its thread (the sockets are its
    // children).
    void Close()
    {
        for (auto& [socket, buffer] : m_buffers)
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
        m_buffers.clear();
        delete m_server;
        m_server = nullptr;
    }

    void MakeCertificate()
    {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("cloud test"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(cert, key, EVP_sha256());
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        m_certPem.assign(data, static_cast<size_t>(n));
        BIO_free(bio);
        bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        n = BIO_get_mem_data(bio, &data);
        m_keyPem.assign(data, static_cast<size_t>(n));
        BIO_free(bio);
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    std::string m_certPem;
    std::string m_keyPem;
    ServerThread m_thread;
    QSslServer* m_server = nullptr;                    // on the server's thread only
    std::map<QSslSocket*, QByteArray> m_buffers;       // on the server's thread only
    int m_port = 0;
    std::atomic<int> m_open{0};
    std::atomic<int> m_drop{0};
    std::atomic<int> m_fail{0};
    std::atomic<int> m_httpError{0};
    std::atomic<int> m_failCode{0};
    std::atomic<int> m_huge{0};
    std::atomic<int> m_nonAnswer{0};
    std::atomic<bool> m_statusLineOnly{false};
    std::atomic<int> m_breakCount{0};
    std::atomic<Break> m_break{Break::CutShort};
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_users;
    std::vector<OldCloudRow> m_rows;
    std::vector<std::string> m_bodies;
    int m_lastId = 0;
};
