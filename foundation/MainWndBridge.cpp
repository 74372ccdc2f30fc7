/*
 * Carries JSON values to the one registered handler as calls queued on a relay object that lives
 * on the main window's thread. The queued call holds the request, so running it and destroying it
 * unrun both release a waiting sender. One process-wide Bridge ties relay, handler and watch
 * together, and its mutex guards them.
 */
#include "foundation/MainWndBridge.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <new>

#include "foundation/JsonValue.h"

namespace {

/// The answer of a sent request; finished once, by the handler or, when the
/// request is dropped unhandled, with 0.
struct Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    LRESULT result = 0;

    void Finish(LRESULT r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The first answer stands: after a handler's 6, ~Request still calls Finish(0), which must
        // not replace it.
        if (done)
            return;
        result = r;
        done = true;
        cv.notify_all();
    }
    LRESULT Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers an answer that came before the wait began, and spurious wake-ups.
        cv.wait(lock, [this] { return done; });
        return result;
    }
};

/// Lives in the queued call; finishes the request with 0 when the call is
/// destroyed without having run.
struct Request {
    std::unique_ptr<XJsonValue> value;
    // Null for a posted request, which has no waiting sender.
    std::shared_ptr<Pending> pending;
    ~Request()
    {
        if (pending)
            pending->Finish(0);
    }
};

struct Bridge {
    std::mutex mutex;
    QObject* relay = nullptr;  // on the main window's thread; deleted only under the mutex's watch
    std::shared_ptr<MainWndHandler> handler;
    QMetaObject::Connection watch;
};

Bridge& TheBridge()
{
    static Bridge bridge;
    return bridge;
}

/// Queues \p request for the handler; false when there is none.
bool Queue(WPARAM code, std::shared_ptr<Request> request)
{
    Bridge& b = TheBridge();
    // Held across invokeMethod, so ClearMainWndHandler, which takes the relay out under this
    // mutex, cannot delete it meanwhile. The queued call itself runs later, without the lock.
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!b.relay)
        return false;
    std::shared_ptr<MainWndHandler> handler = b.handler;
    return QMetaObject::invokeMethod(b.relay, [handler, code, request] {
        const LRESULT r = (*handler)(code, std::move(request->value));
        if (request->pending)
            request->pending->Finish(r);
    }, Qt::QueuedConnection);
}

std::unique_ptr<XJsonValue> CopyOf(const XJsonValue& value)
{
    try {
        return std::make_unique<XJsonValue>(value);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

void SetMainWndHandler(QObject* mainWnd, MainWndHandler handler)
{
    // Comes before the lock below, because it takes the same non-recursive mutex.
    ClearMainWndHandler();
    if (!mainWnd || !handler)
        return;
    auto* relay = new QObject;
    relay->moveToThread(mainWnd->thread());
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.relay = relay;
    b.handler = std::make_shared<MainWndHandler>(std::move(handler));
    b.watch = QObject::connect(mainWnd, &QObject::destroyed, relay, [] { ClearMainWndHandler(); },
                               Qt::DirectConnection);
}

void ClearMainWndHandler()
{
    Bridge& b = TheBridge();
    // Taken out under the lock, so only one caller gets the pointer to delete.
    QObject* relay = nullptr;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        relay = b.relay;
        b.relay = nullptr;
        b.handler.reset();
        QObject::disconnect(b.watch);
    }
    // Deleting the relay drops its queued calls; their senders get 0.
    delete relay;
}

bool HasMainWndHandler()
{
    Bridge& b = TheBridge();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.relay != nullptr;
}

bool PostJsonToMainWnd(const XJsonValue& value, WPARAM code)
{
    // Saves the copy when there is no handler; Queue checks again, as the handler may go in
    // between.
    if (!HasMainWndHandler())
        return false;
    auto request = std::make_shared<Request>();
    request->value = CopyOf(value);
    if (!request->value)
        return false;
    return Queue(code, std::move(request));
}

LRESULT SendJsonToMainWnd(const XJsonValue& value, WPARAM code)
{
    std::shared_ptr<MainWndHandler> handler;
    bool onUiThread = false;
    {
        Bridge& b = TheBridge();
        std::lock_guard<std::mutex> lock(b.mutex);
        if (!b.relay)
            return 0;
        // The local reference lets the handler run without the mutex, so it may use the bridge
        // itself.
        handler = b.handler;
        onUiThread = b.relay->thread() == QThread::currentThread();
    }
    std::unique_ptr<XJsonValue> copy = CopyOf(value);
    if (!copy)
        return 0;
    // Queuing here and then waiting would block the very thread that has to run the call.
    if (onUiThread)
        return (*handler)(code, std::move(copy));

    auto pending = std::make_shared<Pending>();
    {
        // No reference to the request may outlive this block: it would keep ~Request from running
        // when the call is dropped, and Wait would never return.
        auto request = std::make_shared<Request>();
        request->value = std::move(copy);
        request->pending = pending;
        if (!Queue(code, std::move(request)))
            return 0;
    }
    return pending->Wait();
}
