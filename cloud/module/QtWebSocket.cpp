// The module "tarvelio-websocket.so": the websocket of the cloud
// (cloud/WebSocketEngine.h) on Qt WebSockets. Loaded by the program at the
// cloud's first connection; shares nothing with it but that interface and Qt.
#include <QEventLoop>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

#include "cloud/WebSocketEngine.h"
#include "foundation/ReplyLimit.h"

namespace {

/// Runs the thread's events until \p done or \p ms passed or \p stop is set.
void RunEventsUntil(const std::function<bool()>& done, int ms, const std::atomic<bool>* stop)
{
    QEventLoop loop;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end && !(stop && *stop)) {
        loop.processEvents(QEventLoop::AllEvents);
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class QtConnection final : public IWebSocketConnection {
public:
    QtConnection()
    {
        // A live-sync message is one write's changes at most: a larger one
        // closes the connection instead of filling the memory, and so do
        // messages that pile up faster than they are taken.
        m_ws.setMaxAllowedIncomingMessageSize(quint64(ReplyLimit::kLiveSyncMessage));
        m_ws.setMaxAllowedIncomingFrameSize(quint64(ReplyLimit::kLiveSyncMessage));
        QObject::connect(&m_ws, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const int64_t size = text.size();
            if (m_waiting + size > ReplyLimit::kLiveSyncMessage) {
                m_ws.abort();
                return;
            }
            m_waiting += size;
            m_inbox.push_back(text);
        });
    }

    bool Open(const QString& url, const QString& caFile, const std::atomic<bool>* stop, QString& error) override
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!caFile.isEmpty())
            ssl.setCaCertificates(QSslCertificate::fromPath(caFile));
        m_ws.setSslConfiguration(ssl);
        bool ended = false;
        QObject guard;   // the connections below end with the wait
        QObject::connect(&m_ws, &QWebSocket::connected, &guard, [&] { ended = true; });
        QObject::connect(&m_ws, &QWebSocket::disconnected, &guard, [&] { ended = true; });
        QObject::connect(&m_ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &guard,
                         [&](QAbstractSocket::SocketError) {
                             error = m_ws.errorString();
                             ended = true;
                         });
        QObject::connect(&m_ws, &QWebSocket::sslErrors, &guard, [&](const QList<QSslError>& errors) {
            error = errors.isEmpty() ? QString("TLS") : errors.first().errorString();
        });
        m_ws.open(QNetworkRequest{QUrl(url)});
        RunEventsUntil([&] { return ended; }, 15000, stop);
        if (m_ws.state() == QAbstractSocket::ConnectedState)
            return true;
        if (error.isEmpty())
            error = m_ws.errorString();
        m_ws.abort();
        return false;
    }

    bool IsOpen() const override { return m_ws.state() == QAbstractSocket::ConnectedState; }

    bool TakeMessage(QString& text) override
    {
        if (m_inbox.empty())
            return false;
        text = m_inbox.front();
        m_inbox.pop_front();
        m_waiting -= text.size();
        return true;
    }

    void Send(const QString& text) override
    {
        m_ws.sendTextMessage(text);
        m_ws.flush();
    }

    void Ping(const QByteArray& payload) override { m_ws.ping(payload); }

    bool Close() override
    {
        bool closed = false;
        QObject guard;
        QObject::connect(&m_ws, &QWebSocket::disconnected, &guard, [&] { closed = true; });
        m_ws.close(QWebSocketProtocol::CloseCodeNormal, "Closing this websocket");
        RunEventsUntil([&] { return closed || m_ws.state() == QAbstractSocket::UnconnectedState; }, 3000, nullptr);
        if (m_ws.state() == QAbstractSocket::UnconnectedState)
            return true;
        m_ws.abort();
        return false;
    }

    void Abort() override { m_ws.abort(); }

private:
    QWebSocket m_ws;
    std::deque<QString> m_inbox;
    int64_t m_waiting = 0;   ///< characters of the messages in m_inbox
};

class QtEngine final : public IWebSocketEngine {
public:
    std::unique_ptr<IWebSocketConnection> NewConnection() const override { return std::make_unique<QtConnection>(); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const IWebSocketEngine* TarvelioWebSocketEngine(int interfaceVersion)
{
    static const QtEngine engine;
    return interfaceVersion == IWebSocketEngine::kInterfaceVersion ? &engine : nullptr;
}
