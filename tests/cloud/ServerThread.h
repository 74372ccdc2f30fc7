#pragma once
// The thread of a test server's Qt objects, with an event loop. Unlike a
// QThread, whose wait() returns before the thread has run its thread-local
// destructors, it is joined when it stops: what the thread holds (OpenSSL's
// state of the thread above all) is freed before the server is gone, so a
// test program that ends right after a test never ends in the middle of it.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <future>
#include <thread>

class ServerThread {
public:
    ServerThread()
    {
        std::promise<void> ready;
        auto started = ready.get_future();
        m_thread = std::thread([this, &ready] {
            QEventLoop loop;
            m_loop = &loop;
            m_qthread = QThread::currentThread();
            ready.set_value();
            loop.exec();
            // What was let go with deleteLater goes on this thread too.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        started.get();
    }
    ~ServerThread() { Stop(); }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    /// The thread, for objects moved to it.
    QThread* Thread() const { return m_qthread; }
    /// Runs \p f on the thread and waits until it has run.
    template <typename F>
    void Run(F f)
    {
        QMetaObject::invokeMethod(m_loop, f, Qt::BlockingQueuedConnection);
    }
    /// Ends the event loop and the thread; it has ended on return.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        QEventLoop* loop = m_loop;
        QMetaObject::invokeMethod(loop, [loop] { loop->quit(); }, Qt::QueuedConnection);
        m_thread.join();
    }

private:
    std::thread m_thread;
    QEventLoop* m_loop = nullptr;
    QThread* m_qthread = nullptr;
};
