/*
 * Drives CBufferedWriter against a real temporary file and reads that file after the steps, which
 * tells bytes still buffered from bytes written. A second writer on descriptor -1 shows when a
 * refused write is reported.
 */
#include "foundation/BufferedWriter.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {
std::string FileText(int fd)
{
    // Reading with pread leaves the file position alone, so looking does not move the place of the
    // writer's next bytes.
    std::string s(4096, '\0');
    const ssize_t n = ::pread(fd, s.data(), s.size(), 0);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}
} // namespace

TEST(BufferedWriter, BuffersFlushesAndWritesLargeBlocksStraight)
{
    const std::string path = testing::TempDir() + "tv_writer_" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        // With room for 8 bytes, 5 fit, another 5 would make 10, and 20 exceed even an empty
        // buffer.
        CBufferedWriter w(fd, 8, 0);
        EXPECT_TRUE(w.Write("aaaaa", 5));
        EXPECT_EQ(w.GetUsed(), 5u);
        EXPECT_EQ(FileText(fd), "");
        EXPECT_TRUE(w.Write("bbbbb", 5));  // flushes the first five first
        EXPECT_EQ(FileText(fd), "aaaaa");
        EXPECT_EQ(w.GetUsed(), 5u);
        const std::string twenty(20, 'c');
        EXPECT_TRUE(w.Write(twenty.data(), twenty.size()));  // flush, then straight to the file
        EXPECT_EQ(FileText(fd), "aaaaabbbbb" + twenty);
        EXPECT_TRUE(w.Write("d", 1));
        EXPECT_TRUE(w.Flush());
        EXPECT_TRUE(w.Flush());  // nothing buffered
        EXPECT_EQ(FileText(fd), "aaaaabbbbb" + twenty + "d");
        w.FreeBuffer();
        EXPECT_FALSE(w.Write("e", 1));  // without a buffer every write is refused
    }
    {
        CBufferedWriter bad(-1, 4, 0);
        // This succeeds because the two bytes only reach the buffer; the failure comes out at
        // Flush, which drops them.
        EXPECT_TRUE(bad.Write("ab", 2));
        EXPECT_FALSE(bad.Flush());  // the file refuses
        EXPECT_EQ(bad.GetUsed(), 0u);
    }
    ::close(fd);
    ::unlink(path.c_str());
}
