#pragma once
// A cloud drive for the tests on 127.0.0.1: an HTTPS REST server (login,
// health, files, tables, items with paging, writes and deletes) and a WSS
// live-sync server, both written with Qt's network and websocket classes
// and running on a thread of their own (ended when the server is gone),
// with a certificate (its own
// authority, for 127.0.0.1) made when the server is made. Stop takes both
// servers down: a client is refused, while a bound socket keeps each port
// from the connections and servers of other tests running beside, so that
// Start listens on the same ports again. A test can make the next requests
// fail with a status or drop the connection without reply.
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "ServerThread.h"
#include "tests/foundation/PortalPage.h"

class CloudTestServer {
public:
    CloudTestServer()
    {
        MakeCert();
        m_context.moveToThread(m_thread.Thread());
        Run([this] { m_listening = Listen(); });
    }
    ~CloudTestServer()
    {
        Run([this] { Close(); });
        Release();
        m_thread.Stop();
        X509_free(m_x509);  // the certificate holds its key as well
    }

    // ---- the account and the data --------------------------------------
    std::string m_user = "anna";
    std::string m_password = "geheim";          ///< UTF-8
    std::string m_token = "tok-5f1e9a7c2b";
    int m_driveId = 7;

    /// Items of \p table: "id", "stamp" and the record's members.
    void AddItem(const std::string& table, QJsonObject item)
    {
        std::lock_guard lock(m_mutex);
        item["id"] = ++m_nextId;
        item["stamp"] = Stamp();
        m_tables[table].push_back(item);
    }
    std::vector<QJsonObject> Items(const std::string& table)
    {
        std::lock_guard lock(m_mutex);
        return m_tables[table];
    }
    void AddFile(const std::string& name, const QByteArray& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_files.emplace_back(name, bytes);
    }
    /// The next \p count requests of the drive, after \p after more that are
    /// answered as ever, answer \p status.
    void FailNext(int status, int count = 1, int after = 0)
    {
        std::lock_guard lock(m_mutex);
        m_failStatus = status;
        m_failCount = count;
        m_failAfter = after;
    }
    /// The next request is read and the connection closed without reply.
    void DropNext() { m_drop = true; }
    /// The next request is answered with a reply that announces 10^12 bytes.
    void HugeNext() { m_huge = true; }
    /// Every answer that is an object carries \p values tiny values more
    /// (a member "pad" of as many zeros) beside its own members, from now on
    /// (0: none again).
    void PadReplies(int values) { m_pad = values; }
    /// How a reply breaks off after its status line "200": before its
    /// Content-Length is reached, in the middle of a body that has no length
    /// (the connection's end ends it), or right after the head.
    enum class Cut { None, ShortOfLength, MidBody, NoBody };
    /// Every reply from now on breaks off as \p cut (None: whole again).
    void CutReplies(Cut cut) { m_cut = cut; }
    /// What a proxy or a network's login sends in place of the drive's
    /// answer: the status line "200" alone, a page for a browser, or a
    /// redirect - without a target (302), to a plain http address (301), or
    /// back to the same address, again and again (307).
    enum class NonAnswer { None, StatusLine, HtmlPage, RedirectWithoutTarget, RedirectToPlain, RedirectToItself };
    /// Every reply from now on is \p instead (None: the drive's again).
    void SendInstead(NonAnswer instead) { m_instead = instead; }
    /// How the item queries page from now on: \p found is announced in
    /// place of the table's count (-1: the count), every page begins at the
    /// first item whatever offset was asked (\p fromStart: a server that
    /// does not page), and holds at most \p cap items (0: as many as asked).
    void PageAs(qint64 found, bool fromStart = false, int cap = 0)
    {
        std::lock_guard lock(m_mutex);
        m_found = found;
        m_fromStart = fromStart;
        m_pageCap = cap;
    }
    /// The size in bytes the tables' status gives from now on.
    void TableSizeAs(qint64 size) { m_tableSize = size; }

    // ---- servers --------------------------------------------------------
    void Stop()
    {
        Run([this] { Close(); });
        Reserve();
    }
    /// False when a port could not be taken again.
    [[nodiscard]] bool Start()
    {
        Release();
        bool listening = false;
        Run([this, &listening] { listening = Listen(); });
        return listening;
    }
    QString Base() const { return QString("https://127.0.0.1:%1/api").arg(m_httpsPort); }
    QString LiveUrl() const { return QString("wss://127.0.0.1:%1/live").arg(m_wssPort); }
    QString DriveUrl() const { return QString("https://127.0.0.1:%1/drive/").arg(m_httpsPort); }
    void WriteCa(const std::string& path) const
    {
        FILE* f = fopen(path.c_str(), "w");
        PEM_write_X509(f, m_x509);
        fclose(f);
    }
    /// Sends a change {"channelName", "data"} to every subscribed socket.
    void PushChange(const QJsonObject& data, int channel = -1)
    {
        QJsonObject message{{"channelName", QString::number(channel < 0 ? m_driveId : channel)}, {"data", data}};
        const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        Run([this, text] {
            for (QWebSocket* s : m_subscribed)
                s->sendTextMessage(text);
        });
    }
    /// Closes every live-sync connection (the server stays up).
    void DropLiveConnections()
    {
        Run([this] {
            for (QWebSocket* s : m_sockets)
                s->abort();
        });
    }
    /// Runs \p job on the servers' thread and waits for it (tests of the
    /// server itself).
    void RunOnServerThread(const std::function<void()>& job) { Run(job); }
    /// True when both servers listened when the server was made.
    bool IsListening() const { return m_listening; }
    int Subscribed() const { return m_subscribedCount; }
    int Requests() const { return m_requests; }
    std::vector<std::string> Paths()
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    template <class F>
    void Run(F f)
    {
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }
    static QString Stamp() { return "2026-12-01 10:00:00"; }

    void MakeCert()
    {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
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
        m_x509 = cert;
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        const QByteArray pem(data, int(n));
        BIO_free(bio);
        EVP_PKEY_free(key);
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl.setLocalCertificate(QSslCertificate(pem));
        m_ssl.setPrivateKey(QSslKey(pem, QSsl::Ec));
        m_ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    }

    /// Binds a socket to each port without listening: a connection is
    /// refused, and no other socket of this computer takes the port.
    void Reserve()
    {
        for (const quint16 port : {m_httpsPort, m_wssPort}) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);   // past the closed connections' TIME_WAIT
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                m_reserved.push_back(fd);
            else
                ::close(fd);
        }
    }
    void Release()
    {
        for (const int fd : m_reserved)
            ::close(fd);
        m_reserved.clear();
    }

    bool Listen()
    {
        m_https = new QSslServer(&m_context);
        m_https->setSslConfiguration(m_ssl);
        QObject::connect(m_https, &QTcpServer::pendingConnectionAvailable, &m_context, [this] {
            while (QTcpSocket* s = m_https->nextPendingConnection())
                Serve(static_cast<QSslSocket*>(s));
        });
        const bool https = m_https->listen(QHostAddress::LocalHost, m_httpsPort);
        m_httpsPort = m_https->serverPort();
        m_wss = new QWebSocketServer("cloud test", QWebSocketServer::SecureMode, &m_context);
        m_wss->setSslConfiguration(m_ssl);
        QObject::connect(m_wss, &QWebSocketServer::newConnection, &m_context, [this] {
            while (QWebSocket* s = m_wss->nextPendingConnection())
                Accept(s);
        });
        const bool wss = m_wss->listen(QHostAddress::LocalHost, m_wssPort);
        m_wssPort = m_wss->serverPort();
        return https && wss;
    }
    void Close()
    {
        for (QWebSocket* s : m_sockets) {
            s->abort();
            s->deleteLater();
        }
        m_sockets.clear();
        m_subscribed.clear();
        m_subscribedCount = 0;
        for (QSslSocket* s : m_connections) {
            s->abort();
            s->deleteLater();
        }
        m_connections.clear();
        delete m_https;
        m_https = nullptr;
        delete m_wss;
        m_wss = nullptr;
    }

    void Accept(QWebSocket* s)
    {
        m_sockets.push_back(s);
        QObject::connect(s, &QWebSocket::textMessageReceived, &m_context, [this, s](const QString& text) {
            const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
            if (m["op"].toString() != "subscribe")
                return;
            if (m["token"].toString().toStdString() != m_token) {
                s->sendTextMessage(R"({"operation":"unsubscribe"})");
                return;
            }
            m_subscribed.push_back(s);
            m_subscribedCount = int(m_subscribed.size());
            s->sendTextMessage(R"({"operation":"subscribe"})");
        });
        QObject::connect(s, &QWebSocket::disconnected, &m_context, [this, s] {
            std::erase(m_sockets, s);
            std::erase(m_subscribed, s);
            m_subscribedCount = int(m_subscribed.size());
            s->deleteLater();
        });
    }

    void Serve(QSslSocket* s)
    {
        m_connections.push_back(s);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(s, &QSslSocket::readyRead, &m_context, [this, s, buffer] {
            buffer->append(s->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer->size() < end + 4 + length)
                return;
            const QByteArray body = buffer->mid(end + 4, length);
            buffer->clear();
            Answer(s, head, body);
        });
        QObject::connect(s, &QSslSocket::disconnected, &m_context, [this, s] {
            std::erase(m_connections, s);
            s->deleteLater();
        });
    }

    void Reply(QSslSocket* s, int status, const QJsonValue& value)
    {
        QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                          : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        if (const int pad = value.isObject() ? m_pad.load() : 0; pad > 0) {
            body.chop(1);
            body += QByteArray(body.size() > 1 ? "," : "") + "\"pad\":[0" + QByteArray(",0").repeated(pad - 1) + "]}";
        }
        const NonAnswer instead = m_instead.load();
        if (instead == NonAnswer::RedirectWithoutTarget || instead == NonAnswer::RedirectToPlain ||
            instead == NonAnswer::RedirectToItself) {
            const QByteArray address = "127.0.0.1:" + QByteArray::number(m_httpsPort) + "/api/drive/login";
            const QByteArray head = instead == NonAnswer::RedirectWithoutTarget ? "HTTP/1.1 302 Found\r\n"
                                    : instead == NonAnswer::RedirectToPlain
                                        ? "HTTP/1.1 301 Moved Permanently\r\nLocation: http://" + address + "\r\n"
                                        : "HTTP/1.1 307 Temporary Redirect\r\nLocation: https://" + address + "\r\n";
            s->write(head + "Content-Type: text/html\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        if (instead != NonAnswer::None) {
            const QByteArray page(kPortalPageInstead);
            s->write(instead == NonAnswer::StatusLine
                         ? QByteArray("HTTP/1.1 200 OK\r\n")
                         : "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(page.size()) +
                               "\r\nConnection: close\r\n\r\n" + page);
            s->disconnectFromHost();
            return;
        }
        const Cut cut = m_cut.load();
        if (cut != Cut::None) {
            // The status says all is well; the connection ends early.
            QByteArray head = "HTTP/1.1 200 X\r\nContent-Type: application/json\r\n";
            if (cut == Cut::ShortOfLength)
                head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            s->write(head + "Connection: close\r\n\r\n" + (cut == Cut::NoBody ? QByteArray() : body.left(body.size() / 2)));
            s->disconnectFromHost();
            return;
        }
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        s->write(text);
        s->disconnectFromHost();
    }

    void Answer(QSslSocket* s, const QByteArray& head, const QByteArray& body)
    {
        ++m_requests;
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        const QString method = QString::fromLatin1(first.value(0));
        const QUrl url(QString::fromLatin1(first.value(1)));
        QByteArray apikey;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("apikey:"))
                apikey = line.mid(7).trimmed();
        const QString path = url.path();
        std::lock_guard lock(m_mutex);
        m_paths.push_back((method + " " + url.toString()).toStdString());
        if (m_drop.exchange(false)) {
            s->abort();
            return;
        }
        if (m_huge.exchange(false)) {
            s->write("HTTP/1.1 200 X\r\nContent-Type: application/json\r\nContent-Length: 1000000000000\r\n\r\n[");
            s->disconnectFromHost();
            return;
        }
        if (m_failCount > 0 && m_failAfter > 0) {
            --m_failAfter;
        } else if (m_failCount > 0) {
            --m_failCount;
            Reply(s, m_failStatus, QJsonObject{{"error", "injected failure"}});
            return;
        }
        const QJsonDocument json = QJsonDocument::fromJson(body);
        if (path == "/api/drive/login") {
            const QJsonObject in = json.object();
            if (in["user"].toString().toStdString() != m_user || in["password"].toString().toStdString() != m_password) {
                Reply(s, 401, QJsonObject{{"error", "login failed"}});
                return;
            }
            Reply(s, 200, QJsonObject{{"token", QString::fromStdString(m_token)},
                                      {"drive", QJsonObject{{"id", m_driveId}, {"url", DriveUrl()}}}});
            return;
        }
        if (!path.startsWith("/drive/") || apikey.toStdString() != m_token) {
            Reply(s, 401, QJsonObject{{"error", "not logged in"}});
            return;
        }
        const QString rest = path.mid(7);
        if (rest == "health") {
            Reply(s, 200, QJsonObject{{"success", 1}});
        } else if (rest.startsWith("files/")) {
            const QStringList parts = rest.mid(6).split('/');
            if (parts.size() == 1) {
                QJsonArray list;
                for (const auto& [name, bytes] : m_files)
                    list.append(QJsonObject{{"name", QString::fromStdString(name)}});
                Reply(s, 200, list);
                return;
            }
            const std::string name = QUrl::fromPercentEncoding(parts.value(1).toLatin1()).toStdString();
            for (const auto& [n, bytes] : m_files)
                if (n == name) {
                    Reply(s, 200, QJsonObject{{"data64", QString::fromLatin1(bytes.toBase64())}, {"stamp", Stamp()}});
                    return;
                }
            Reply(s, 404, QJsonObject{{"error", "no such file"}});
        } else if (rest == "tables") {
            QJsonObject out;
            for (const QString& table : json.object().keys()) {
                const auto& items = m_tables[table.toStdString()];
                out[table] = QJsonObject{{"status", QJsonObject{{"rows", int(items.size())}, {"size", m_tableSize.load()}, {"time", Stamp()}}}};
            }
            Reply(s, 200, out);
        } else if (rest.startsWith("items/")) {
            Items(s, method, rest.mid(6), QUrlQuery(url), json);
        } else {
            Reply(s, 404, QJsonObject{{"error", "unknown"}});
        }
    }

    void Items(QSslSocket* s, const QString& method, const QString& table, const QUrlQuery& query, const QJsonDocument& json)
    {
        if (const int slash = int(table.indexOf('/')); slash > 0) {   // one item
            const int id = table.mid(slash + 1).toInt();
            for (const QJsonObject& item : m_tables[table.left(slash).toStdString()])
                if (item["id"].toInt() == id) {
                    Reply(s, 200, item);
                    return;
                }
            Reply(s, 404, QJsonObject{{"error", "no such item"}});
            return;
        }
        auto& items = m_tables[table.toStdString()];
        if (method == "GET") {
            int offset = 0, count = int(items.size());
            if (query.hasQueryItem("limit")) {
                const QStringList limit = query.queryItemValue("limit").split(',');
                offset = m_fromStart ? 0 : limit.value(0).toInt();
                count = limit.value(1).toInt();
            }
            if (m_pageCap > 0)
                count = std::min(count, m_pageCap);
            QJsonArray page;
            for (int i = offset; i < int(items.size()) && i < offset + count; ++i)
                page.append(items[size_t(i)]);
            const qint64 found = m_found >= 0 ? m_found : qint64(items.size());
            Reply(s, 200, QJsonObject{{"found", found}, {"rows", QString::number(items.size())},
                                      {"now", Stamp()}, {"items", page}});
        } else if (method == "POST" || method == "PUT") {
            QJsonArray answer;
            for (const QJsonValue& v : json.array()) {
                QJsonObject item = v.toObject();
                if (method == "POST" || !item.contains("id"))
                    item["id"] = ++m_nextId;
                item["stamp"] = Stamp();
                bool replaced = false;
                for (auto& old : items)
                    if (old["id"].toInt() == item["id"].toInt()) {
                        for (const QString& k : item.keys())
                            old[k] = item[k];
                        replaced = true;
                    }
                if (!replaced)
                    items.push_back(item);
                answer.append(QJsonObject{{"id", item["id"]}, {"stamp", item["stamp"]}});
            }
            Reply(s, 200, answer);
        } else if (method == "DELETE") {
            QJsonArray deleted;
            for (const QJsonValue& v : json.array())
                if (std::erase_if(items, [&](const QJsonObject& o) { return o["id"].toInt() == v.toInt(); }) > 0)
                    deleted.append(v);
            Reply(s, 200, deleted);
        }
    }

    ServerThread m_thread;
    QObject m_context;
    QSslConfiguration m_ssl;
    X509* m_x509 = nullptr;
    QSslServer* m_https = nullptr;
    QWebSocketServer* m_wss = nullptr;
    quint16 m_httpsPort = 0;
    quint16 m_wssPort = 0;
    bool m_listening = false;
    std::vector<int> m_reserved;   // the bound sockets while stopped
    std::vector<QSslSocket*> m_connections;
    std::vector<QWebSocket*> m_sockets;
    std::vector<QWebSocket*> m_subscribed;
    std::atomic<int> m_subscribedCount{0};
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_drop{false};
    std::atomic<Cut> m_cut{Cut::None};
    std::atomic<NonAnswer> m_instead{NonAnswer::None};
    std::atomic<bool> m_huge{false};
    std::atomic<int> m_pad{0};
    std::atomic<qint64> m_tableSize{100};
    std::mutex m_mutex;
    std::map<std::string, std::vector<QJsonObject>> m_tables;
    std::vector<std::pair<std::string, QByteArray>> m_files;
    std::vector<std::string> m_paths;
    int m_nextId = 100;
    qint64 m_found = -1;
    bool m_fromStart = false;
    int m_pageCap = 0;
    int m_failStatus = 0;
    int m_failCount = 0;
    int m_failAfter = 0;
};
