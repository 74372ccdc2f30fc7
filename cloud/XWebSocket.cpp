#include "cloud/XWebSocket.h"

#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <thread>

#include "cloud/DriveClient.h"
#include "cloud/WebSocketEngine.h"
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
    if (!GetWebSocketEngine()) {
        Log("-- Connect refused: the websocket module cannot be loaded");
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

bool XWebSocket::ConnectSocket(IWebSocketConnection& ws, const std::atomic<bool>* stop)
{
    QString error;
    if (ws.Open(ToQ(m_url), ToQ(GetCloudEndpoints().caFile), stop, error))
        return true;
    Log("-- Connect failed: " + m_url);
    Log(FromQ(error) + "\n");
    return false;
}

int32_t XWebSocket::ServiceWorker(void* data, const std::atomic<bool>* stop)
{
    auto* self = static_cast<XWebSocket*>(data);
    // The thread's event dispatcher must exist before the first socket.
    QEventLoop events;
    self->Log("-- WebSocket-Service startet");
    const IWebSocketEngine* engine = GetWebSocketEngine();
    while (engine && !*stop) {
        const std::unique_ptr<IWebSocketConnection> socket = engine->NewConnection();
        IWebSocketConnection& ws = *socket;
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
            ws.Abort();
            return 0;
        }
        CDatumZeit now;
        now.SetNow();
        self->Log("-- WebSocket connected " + now.FormatUser());
        self->m_connected = true;
        self->OnConnected();

        QEventLoop& loop = events;
        uint64_t nextPing = 0, lastPing = 0;
        int pingCounter = 1;
        while (!*stop) {
            loop.processEvents(QEventLoop::AllEvents);
            if (!ws.IsOpen())
                break;
            if (QString received; ws.TakeMessage(received)) {
                const CString text = FromQ(received);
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
                ws.Send(ToQ(out));
                continue;
            }
            const uint64_t t = Now();
            if (t > nextPing || t < lastPing) {
                ws.Ping(QByteArray::number(pingCounter++));
                lastPing = t;
                nextPing = t + uint64_t(s_pingMs);
                continue;
            }
            // Nothing to do: a short rest, then the socket's events again.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        self->m_connected = false;
        if (ws.IsOpen()) {
            self->OnClosing();
            if (!ws.Close())
                self->Log("-- no data available, closing aborted");
        }
        self->Log("-- WebSocket closed");
        self->OnClosed();
    }
    self->Log("-- WebSocket-Service stopped");
    return 1;
}
