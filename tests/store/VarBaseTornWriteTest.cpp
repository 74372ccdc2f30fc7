// A writer killed inside a long write: the kernel has copied the write only
// up to a page boundary, so the file holds the new bytes before it and the
// old ones after it. A child process runs a fixed list of changes of records
// over several pages and dies at each page boundary of each of its writes in
// turn. Reopened, the file is a data file, and every record is whole in its
// version before or after the change that was running: never a mixture,
// never lost, never twice.
#include <map>
#include <optional>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"

namespace {

constexpr int64_t kPage = 4096;

struct Change {
    enum Kind { Save, Delete } kind;
    int key;
    int size;  // serialised bytes after the change
};

// Keys 0-3 exist with 10000 bytes (41 blocks, over two page boundaries or more).
constexpr int kKeys = 4;
constexpr int kStartSize = 10000;
const Change kChanges[] = {
    {Change::Save, 0, 10000},  // the same size, in place
    {Change::Save, 1, 5200},   // shrinks in place
    {Change::Save, 2, 18000},  // grows: moves
    {Change::Save, 0, 9990},   // in place again
    {Change::Delete, 3, 0},
    {Change::Save, 1, 5200},   // in place after a shrink
};
constexpr int kChangeCount = static_cast<int>(sizeof kChanges / sizeof kChanges[0]);

// Version and size of each key after the first \p done changes; none when deleted.
std::map<int, std::optional<std::pair<int, int>>> After(int done)
{
    std::map<int, std::optional<std::pair<int, int>>> s;
    for (int key = 0; key < kKeys; ++key)
        s[key] = std::pair{0, kStartSize};
    for (int i = 0; i < done; ++i) {
        const Change& c = kChanges[i];
        if (c.kind == Change::Delete)
            s[c.key].reset();
        else
            s[c.key] = std::pair{s[c.key]->first + 1, c.size};
    }
    return s;
}

CString TextOf(int key, int version)
{
    CString t;
    t.Format("K%d v%d ", key, version);
    CString text;
    while (text.GetLength() < 600)
        text += t;
    return text;
}

void Fill(CTestRecord& r, int key, int version, int size)
{
    r.m_value = key * 1000 + version;
    r.SetSize(size, TextOf(key, version));
}

// --- the child --------------------------------------------------------------

int g_write = 0;     // the write to tear
int g_boundary = 0;  // the page boundary inside it to tear at

size_t TearAtBoundary(int64_t offset, size_t count)
{
    if (g_write-- != 0)
        return count;
    const int64_t firstBoundary = (offset / kPage + 1) * kPage;
    const int64_t at = firstBoundary + g_boundary * kPage;
    if (at >= offset + static_cast<int64_t>(count))
        ::_exit(1);  // the write has no such boundary
    return static_cast<size_t>(at - offset);
}

[[noreturn]] void RunChild(const CString& path, int write, int boundary)
{
    g_write = write;
    g_boundary = boundary;
    CStoreFile::SetWriteHook(TearAtBoundary);
    CVarBase store(path);
    std::map<int, DWORD> ids;
    {
        CTestRecord r(10, &store);
        while (r.ReadNext())
            ids[r.m_value / 1000] = r.GetId();
    }
    auto state = After(0);
    for (int i = 0; i < kChangeCount; ++i) {
        const Change& c = kChanges[i];
        CTestRecord r(10, &store);
        if (!store.LoadRecord(r, ids[c.key]))
            ::_exit(3);
        if (c.kind == Change::Delete)
            r.SetStatus(0);
        else
            Fill(r, c.key, state[c.key]->first + 1, c.size);
        if (!store.SaveRecord(r))
            ::_exit(3);
        state = After(i + 1);
    }
    ::_exit(2);  // every change done: the write count is past the last write
}

// Reads every record of \p path; a failure when one is a mixture, twice,
// or in a version that no number of finished changes gives.
void CheckRecords(const CString& path, const char* when)
{
    CVarBase store(path);
    store.SetReadOnly(true);
    std::map<int, std::pair<int, int>> seen;  // key -> version, size
    CTestRecord r(10, &store);
    for (r.m_padOk = true; r.ReadNext(); r.m_padOk = true) {
        const int key = r.m_value / 1000, version = r.m_value % 1000;
        EXPECT_TRUE(r.m_padOk) << "record " << key << " is a mixture, " << when;
        EXPECT_EQ(r.m_text, TextOf(key, version)) << when;
        EXPECT_TRUE(seen.emplace(key, std::pair{version, 9 + r.m_text.GetLength() + r.m_pad}).second)
            << "record " << key << " twice, " << when;
    }
    // The changes are done in order: the file holds the state after some
    // number of them, and each record is in the one version or the next.
    bool matches = false;
    for (int done = 0; done <= kChangeCount && !matches; ++done) {
        const auto want = After(done);
        matches = true;
        for (const auto& [key, v] : want) {
            const auto it = seen.find(key);
            matches = matches && (v ? it != seen.end() && it->second == *v : it == seen.end());
        }
    }
    EXPECT_TRUE(matches) << "a record is lost or in a wrong version, " << when;
}

}  // namespace

TEST(VarBaseTornWrite, EveryPageBoundaryOfEveryWrite)
{
    CTempPath path("torn");
    {
        CVarBase store(path.Path());
        for (int key = 0; key < kKeys; ++key) {
            CTestRecord r(10, &store);
            Fill(r, key, 0, kStartSize);
            ASSERT_TRUE(store.InsertRecord(r, true));
        }
    }
    const std::vector<uint8_t> start = ReadFileBytes(path.c_str());
    int kills = 0;
    bool allDone = false;
    for (int write = 0; write < 200 && !allDone; ++write) {
        for (int boundary = 0;; ++boundary) {
            WriteFileBytes(path.c_str(), start);
            std::fflush(nullptr);
            const pid_t child = ::fork();
            if (child == 0)
                RunChild(path.Path(), write, boundary);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            ASSERT_NE(code, 3) << "a change failed, write " << write << " boundary " << boundary;
            if (code == 2)
                allDone = true;
            if (code != 0)
                break;  // no such boundary (or no such write)
            ++kills;
            std::string when = "write " + std::to_string(write) + ", boundary " + std::to_string(boundary);
            using State = CVarBase::FileCheck::State;
            const CVarBase::FileCheck check = CVarBase::CheckFile(path.Path());
            ASSERT_TRUE(check.state == State::Sound || check.state == State::Damaged) << when;
            CheckRecords(path.Path(), when.c_str());
            if (check.state == State::Damaged) {
                CVarBase store(path.Path());
                EXPECT_GE(store.Repair(), 0) << when;
                EXPECT_EQ(CVarBase::CheckFile(path.Path()).state, State::Sound) << when;
                CheckRecords(path.Path(), (when + ", repaired").c_str());
            }
            // Work goes on: every record saved again stays single and whole.
            {
                CVarBase store(path.Path());
                std::vector<CTestRecord> all;
                CTestRecord r(10, &store);
                while (r.ReadNext())
                    all.push_back(r);
                for (CTestRecord& rec : all)
                    EXPECT_TRUE(store.SaveRecord(rec)) << when;
            }
            CheckRecords(path.Path(), (when + ", saved again").c_str());
            if (testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_TRUE(allDone);
    EXPECT_GT(kills, 2 * kChangeCount);
    std::printf("[ torn ] %d kills at page boundaries\n", kills);
}
