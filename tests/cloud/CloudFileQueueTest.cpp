#include "cloud/CloudFileQueue.h"

#include "foundation/ProgramFolders.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(CloudFileQueue, FilesFolder)
{
    EXPECT_EQ(GetCloudFilesPath("beleg.pdf"), GetProgramFolder() + "files/beleg.pdf");
    EXPECT_EQ(GetCloudFilesPath(""), GetProgramFolder() + "files");
}

// Without a worker the stop returns at once and leaves "stop" clear; a
// worker that polls "stop" is ended; one that never ends is left after the
// wait with "stop" still set.
TEST(CloudFileQueue, StopAndWait)
{
    CloudFileWorker& queue = InitCloudFileQueue();
    EXPECT_EQ(&queue, GetCloudFileQueue());
    queue.StopAndWait();
    EXPECT_FALSE(queue.stop);

    queue.running = true;
    std::thread worker([&] {
        while (!queue.stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue.running = false;
    });
    queue.StopAndWait();
    worker.join();
    EXPECT_FALSE(queue.running);
    EXPECT_FALSE(queue.stop);

    queue.running = true;   // a worker that does not answer
    queue.StopAndWait(400);
    EXPECT_TRUE(queue.stop);
    EXPECT_TRUE(queue.running);

    queue.running = false;
    queue.names.Add("a.pdf");
    CloudFileQueue::Clear();
    EXPECT_EQ(queue.names.GetSize(), 0);
    EXPECT_FALSE(queue.stop);
    FreeCloudFileQueue();
    EXPECT_EQ(GetCloudFileQueue(), nullptr);
}
