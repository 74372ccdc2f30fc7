#pragma once
// The websocket under XWebSocket. Qt's websocket and network libraries (with
// Kerberos and the proxy library behind them) are needed only while the
// cloud is connected, so they live in the module "tarvelio-websocket.so"
// beside the program, loaded at the first connection, not at start. This
// interface is all the program and the module share.
#include <atomic>
#include <memory>
#include <string>

#include <QByteArray>
#include <QString>

/// One websocket, used on the thread that made it (its events run there).
class IWebSocketConnection {
public:
    virtual ~IWebSocketConnection() = default;
    /// Opens \p url, the server's certificate verified (against \p caFile
    /// when given, else the system's authorities), and runs the thread's
    /// events until it is open, failed, \p stop is set or 15 s passed.
    /// False with the reason in \p error.
    virtual bool Open(const QString& url, const QString& caFile, const std::atomic<bool>* stop, QString& error) = 0;
    virtual bool IsOpen() const = 0;
    /// The next text message received, in order; false when none waits.
    virtual bool TakeMessage(QString& text) = 0;
    virtual void Send(const QString& text) = 0;
    virtual void Ping(const QByteArray& payload) = 0;
    /// Closes normally and waits up to 3 s; false when it had to be aborted.
    virtual bool Close() = 0;
    virtual void Abort() = 0;
};

class IWebSocketEngine {
public:
    /// The module and the program must be of one build.
    static constexpr int kInterfaceVersion = 1;
    virtual std::unique_ptr<IWebSocketConnection> NewConnection() const = 0;

protected:
    ~IWebSocketEngine() = default;
};

/// The module's entry, const IWebSocketEngine* (int interfaceVersion): its
/// engine for kInterfaceVersion, else null.
inline constexpr char kWebSocketModuleEntry[] = "TarvelioWebSocketEngine";
inline constexpr char kWebSocketModuleName[] = "tarvelio-websocket.so";

/// The engine, the module loaded at the first call; null when it is
/// missing or of another build (said on standard error, and once to the
/// user when asked from the user interface's thread).
const IWebSocketEngine* GetWebSocketEngine();
