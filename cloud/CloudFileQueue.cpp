#include "cloud/CloudFileQueue.h"

#include <chrono>
#include <thread>

#include "foundation/ProgramFolders.h"

namespace {
std::unique_ptr<CloudFileWorker> g_queue;
}

void CloudFileWorker::StopAndWait(int timeoutMs)
{
    if (!running)
        return;
    stop = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!running)
            break;
    }
    if (running)
        return;   // left running: the exit goes on
    stop = false;
}

void CloudFileQueue::Clear()
{
    CloudFileWorker& queue = InitCloudFileQueue();
    queue.StopAndWait();
    if (queue.mutex.try_lock_for(std::chrono::milliseconds(1000))) {
        queue.names.RemoveAll();
        queue.mutex.unlock();
    }
    queue.stop = false;
    queue.running = false;
}

CloudFileWorker* GetCloudFileQueue()
{
    return g_queue.get();
}

CloudFileWorker& InitCloudFileQueue()
{
    if (!g_queue) {
        g_queue = std::make_unique<CloudFileWorker>();
        CloudFileQueue::Clear();
    }
    return *g_queue;
}

void FreeCloudFileQueue()
{
    if (!g_queue)
        return;
    g_queue->StopAndWait();
    g_queue.reset();
}

CString GetCloudFilesPath(const char* name)
{
    CString path;
    if (!name || !*name)
        path.Format("%s%s", GetProgramFolder().GetString(), "files");
    else
        path.Format("%s%s/%s", GetProgramFolder().GetString(), "files", name);
    return path;
}
