#pragma once
// XWebSocket: a small websocket client on a worker thread of its own. It
// connects to a "wss://" address (the server's certificate verified),
// reconnects every 10 seconds while the server can't be reached (at once
// after a lost connection), hands every received text message to OnMessage,
// sends the texts other threads queue with Send, pings the server every 60
// seconds and writes "ws-log.txt" in the program folder (emptied once per
// program run). A "ws://" address is refused: the worker is not started.
//
// OnConnected, OnMessage, OnClosing and OnClosed run on the worker thread.
#include <atomic>
#include <deque>
#include <mutex>

#include "foundation/WorkerThread.h"
#include "platform/CString.h"

class IWebSocketConnection;

class XWebSocket {
public:
    XWebSocket();
    virtual ~XWebSocket();
    XWebSocket(const XWebSocket&) = delete;
    XWebSocket& operator=(const XWebSocket&) = delete;

    /// (Re)starts the worker on \p url. False when the address is not
    /// wss://, a worker still runs after the wait, or no thread can be made.
    virtual bool Start(const CString& url);
    /// Asks the worker to stop and waits up to 5 s; true when it ended.
    virtual bool Stop();
    virtual void OnConnected() {}
    virtual void OnMessage(const CString& /*text*/) {}
    virtual void OnClosing() {}
    virtual void OnClosed() {}

    /// Queues \p text (the program's code page; sent as UTF-8); false when the queue's lock did
    /// not come within 500 ms (the text is then lost).
    bool Send(const CString& text);
    /// Appends \p text and a line end to the log.
    void Log(const CString& text);
    /// The log file; "" before the first Start.
    const CString& GetLogPath() const { return m_logPath; }
    bool IsRunning() const { return m_worker.IsRunning(); }

    /// True while the worker holds an open connection.
    std::atomic<bool> m_connected{false};
    /// While set, received texts are dropped without log line.
    std::atomic<bool> m_paused{false};

    /// The ping period in milliseconds (60 000); the time between
    /// connection attempts (10 000).
    static int s_pingMs;
    static int s_retryMs;

protected:
    /// \p text as it may stand in the log: secrets masked.
    virtual CString MaskForLog(const CString& text) const;

private:
    static int32_t ServiceWorker(void* socket, const std::atomic<bool>* stop);
    bool ConnectSocket(IWebSocketConnection& ws, const std::atomic<bool>* stop);
    bool TakeQueued(CString& text);

    std::timed_mutex m_queueMutex;
    std::deque<CString> m_queue;
    CString m_url;
    CString m_logPath;
    CWorkerThread m_worker;   // last: the worker has ended before the rest goes
};
