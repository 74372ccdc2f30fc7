#pragma once
// A job that writes the open data file, killed at each of its writes in
// turn: it runs in a child process that ends before its n-th write to a
// store file, or inside it at its first page boundary; and what it appends
// past the store's hook (a batch of records goes out as one stream) is cut
// at every page and every appending write it had reached. After each kill
// the test looks at what its next run makes of the file the child left.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"
#include "store/DataFile.h"
#include "store/StoreFile.h"
#include "store/VarBase.h"

namespace killed_writes {

inline int g_writesLeft = 0;  // writes of the child before it is killed
inline bool g_tear = false;   // killed inside that write, at its first page boundary

inline size_t KillAtWrite(int64_t offset, size_t count)
{
    if (g_writesLeft-- > 0)
        return count;
    if (!g_tear)
        ::_exit(0);
    const int64_t boundary = (offset / 4096 + 1) * 4096;
    if (boundary >= offset + static_cast<int64_t>(count))
        ::_exit(3);   // the write lies within one page: nothing to tear
    return static_cast<size_t>(boundary - offset);
}

}  // namespace killed_writes

struct KillPoints {
    int kills = 0;       ///< files left by a killed job that were looked at
    bool ended = false;  ///< the job ran to its end before a write it had
};

/// Runs \p job (in a child process) on the main store's file as it is now,
/// killed before its first write, then its second ..., each also torn
/// inside that write; \p next gets a description of the kill point after
/// the file the child left was put in place and the main store pointed at
/// it again. Stops at the first failure of the test or when the job ends
/// before the write it was to be killed at.
inline KillPoints KillAtEveryWrite(const std::function<void()>& job,
                                   const std::function<void(const std::string& when)>& next)
{
    const CString path = GetMainStore().GetFileName();
    const std::string file = path.GetString();
    const std::vector<uint8_t> start = ReadFileBytes(file);
    const auto use = [&](const std::vector<uint8_t>& bytes) {
        WriteFileBytes(file, bytes);
        GetMainStore().SetFileName(path);
    };
    KillPoints points;
    size_t reached = start.size();   // the file's length at the kill point before
    for (int writes = 0; writes < 400 && !points.ended; ++writes) {
        for (const bool tear : {false, true}) {
            const std::string when = "write " + std::to_string(writes) + (tear ? ", torn" : "");
            use(start);
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0) {
                killed_writes::g_writesLeft = writes;
                killed_writes::g_tear = tear;
                CStoreFile::SetWriteHook(killed_writes::KillAtWrite);
                job();
                ::_exit(2);
            }
            int status = 0;
            if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
                ADD_FAILURE() << when << ": the child did not end by itself";
                return points;
            }
            const int code = WEXITSTATUS(status);
            if (code == 2) {
                points.ended = true;   // the job ended before this write
                break;
            }
            if (code == 3)
                continue;
            if (code != 0) {
                ADD_FAILURE() << when << ": the child ended with " << code;
                return points;
            }
            const std::vector<uint8_t> left = ReadFileBytes(file);
            if (!tear) {
                // The file grew since the kill point before: killed on the
                // way, it ends at a page or at one of the store's appending
                // writes of 60000 bytes.
                for (size_t cut = reached + 1; cut < left.size(); ++cut) {
                    if (cut % 4096 != 0 && (cut - reached) % 60000 != 0)
                        continue;
                    ++points.kills;
                    use(std::vector<uint8_t>(left.begin(), left.begin() + std::ptrdiff_t(cut)));
                    next(when + ", cut at " + std::to_string(cut));
                }
                reached = left.size();
            }
            ++points.kills;
            use(left);
            next(when);
            if (testing::Test::HasFailure())
                return points;
        }
    }
    return points;
}
