#include "cloud/XWebSocket.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <chrono>
#include <cstdio>
#include <thread>

#include "cloud/DriveClient.h"
#include "foundation/DatumZeit.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"

int XWebSocket::s_pingMs = 60000;
int XWebSocket::s_retryMs = 10000;

namespace {

std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

/// The log starts empty once per program run.
bool g_logNotCleared = true;

uint64_t Now()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QString ToQ(const CString& text) { return QString::fromStdString(Cp1252ToUtf8(text.GetString())); }

CString FromQ(const QString& text) { return CString(Utf8ToCp1252(text.toStdString()).c_str()); }

/// Runs the thread's events until \p done or \p ms passed or \p stop is set.
void RunEventsUntil(const std::function<bool()>& done, int ms, const std::atomic<bool>* stop)
{
    QEventLoop loop;
    const uint64_t end = Now() + uint64_t(ms);
    while (!done() && Now() < end && !(stop && *stop)) {
        loop.processEvents(QEventLoop::AllEvents);
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

XWebSocket::XWebSocket() = default;

XWebSocket::~XWebSocket()
{
    if (m_worker.IsRunning()) {
        m_worker.StopAndWait(5000, 50);
        if (m_worker.IsRunning()) {
            Log("-- Worker not abortet");
            m_worker.StopAndWait(5000, 50);
        }
    }
}

bool XWebSocket::Start(const CString& url)
{
    if (m_connected)
        Stop();
    if (m_logPath.IsEmpty())
        m_logPath = GetProgramFile("ws-log.txt");
    if (!HasSecureScheme(url, "wss://")) {
        Log("-- Connect refused: only wss:// addresses are used: " + url);
        return false;
    }
    if (m_worker.IsRunning()) {
        m_worker.StopAndWait(5000, 50);
        if (m_worker.IsRunning()) {
            Log("-- Connect failed - worker is already running");
            return false;
        }
    }
    if (m_queueMutex.try_lock_for(std::chrono::milliseconds(500))) {
        m_queue.clear();
        m_queueMutex.unlock();
    }
    m_url = url;
    return m_worker.Start(&XWebSocket::ServiceWorker, this);
}

bool XWebSocket::Stop()
{
    if (!m_worker.IsRunning())
        return true;
    m_worker.StopAndWait(5000, 50);
    if (m_worker.IsRunning()) {
        Log("-- Worker not abortet");
        return false;
    }
    return true;
}

bool XWebSocket::Send(const CString& text)
{
    if (!m_queueMutex.try_lock_for(std::chrono::milliseconds(500)))
        return false;
    m_queue.push_back(text);
    m_queueMutex.unlock();
    return true;
}

bool XWebSocket::TakeQueued(CString& text)
{
    if (!m_queueMutex.try_lock_for(std::chrono::milliseconds(500)))
        return false;
    const bool any = !m_queue.empty();
    if (any) {
        text = m_queue.front();
        m_queue.pop_front();
    }
    m_queueMutex.unlock();
    return any;
}

void XWebSocket::Log(const CString& text)
{
    std::lock_guard lock(LogMutex());
    const CString path = m_logPath.IsEmpty() ? GetProgramFile("ws-log.txt") : m_logPath;
    if (g_logNotCleared) {
        DeleteFileQuiet(path);
        g_logNotCleared = false;
    }
    FILE* f = std::fopen(ToFsPath(path).c_str(), "ab");
    if (!f)
        return;
    std::fwrite(text.GetString(), 1, size_t(text.GetLength()), f);
    std::fputc('\n', f);
    std::fclose(f);
}

CString XWebSocket::MaskForLog(const CString& text) const { return MaskCloudJsonText(text, false); }

bool XWebSocket::ConnectSocket(QWebSocket& ws, const std::atomic<bool>* stop)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (const CString& ca = GetCloudEndpoints().caFile; !ca.IsEmpty())
        ssl.setCaCertificates(QSslCertificate::fromPath(ToQ(ca)));
    ws.setSslConfiguration(ssl);
    QNetworkRequest request{QUrl(ToQ(m_url))};
    bool ended = false;
    QString error;
    QObject::connect(&ws, &QWebSocket::connected, [&] { ended = true; });
    QObject::connect(&ws, &QWebSocket::disconnected, [&] { ended = true; });
    QObject::connect(&ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), [&](QAbstractSocket::SocketError) {
        error = ws.errorString();
        ended = true;
    });
    QObject::connect(&ws, &QWebSocket::sslErrors, [&](const QList<QSslError>& errors) {
        error = errors.isEmpty() ? QString("TLS") : errors.first().errorString();
    });
    ws.open(request);
    RunEventsUntil([&] { return ended; }, 15000, stop);
    QObject::disconnect(&ws, nullptr, nullptr, nullptr);
    if (ws.state() == QAbstractSocket::ConnectedState)
        return true;
    if (error.isEmpty())
        error = ws.errorString();
    Log("-- Connect failed: " + m_url);
    Log(FromQ(error) + "\n");
    ws.abort();
    return false;
}

bool XWebSocket::CloseSocket(QWebSocket& ws)
{
    bool closed = false;
    QObject::connect(&ws, &QWebSocket::disconnected, [&] { closed = true; });
    ws.close(QWebSocketProtocol::CloseCodeNormal, "Closing this websocket");
    RunEventsUntil([&] { return closed || ws.state() == QAbstractSocket::UnconnectedState; }, 3000, nullptr);
    if (ws.state() != QAbstractSocket::UnconnectedState) {
        Log("-- no data available, closing aborted");
        ws.abort();
        return false;
    }
    return true;
}

int32_t XWebSocket::ServiceWorker(void* data, const std::atomic<bool>* stop)
{
    auto* self = static_cast<XWebSocket*>(data);
    // The thread's event dispatcher must exist before the first socket.
    QEventLoop events;
    self->Log("-- WebSocket-Service startet");
    while (!*stop) {
        QWebSocket ws;
        for (;;) {
            if (*stop) {
                self->Log("-- WebSocket-Service abortet");
                return 0;
            }
            if (self->ConnectSocket(ws, stop))
                break;
            for (int waited = 0; waited < s_retryMs; waited += 500) {
                if (*stop) {
                    self->Log("-- WebSocket-Service abortet");
                    return 0;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(500, s_retryMs)));
            }
        }
        if (*stop) {
            self->Log("-- WebSocket-Service abortet");
            ws.abort();
            return 0;
        }
        CDatumZeit now;
        now.SetNow();
        self->Log("-- WebSocket connected " + now.FormatUser());
        std::deque<QString> inbox;
        QObject::connect(&ws, &QWebSocket::textMessageReceived, [&](const QString& text) { inbox.push_back(text); });
        self->m_connected = true;
        self->OnConnected();

        QEventLoop& loop = events;
        uint64_t nextPing = 0, lastPing = 0;
        int pingCounter = 1;
        while (!*stop) {
            loop.processEvents(QEventLoop::AllEvents);
            if (ws.state() != QAbstractSocket::ConnectedState)
                break;
            if (!inbox.empty()) {
                const CString text = FromQ(inbox.front());
                inbox.pop_front();
                if (!self->m_paused) {
                    self->Log(">> " + self->MaskForLog(text));
                    if (!*stop)
                        self->OnMessage(text);
                }
                continue;
            }
            CString out;
            if (self->TakeQueued(out)) {
                self->Log("<< " + self->MaskForLog(out));
                ws.sendTextMessage(ToQ(out));
                ws.flush();
                continue;
            }
            const uint64_t t = Now();
            if (t > nextPing || t < lastPing) {
                ws.ping(QByteArray::number(pingCounter++));
                lastPing = t;
                nextPing = t + uint64_t(s_pingMs);
                continue;
            }
            // Nothing to do: a short rest, then the socket's events again.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        self->m_connected = false;
        if (ws.state() == QAbstractSocket::ConnectedState) {
            self->OnClosing();
            self->CloseSocket(ws);
        }
        self->Log("-- WebSocket closed");
        self->OnClosed();
    }
    self->Log("-- WebSocket-Service stopped");
    return 1;
}
