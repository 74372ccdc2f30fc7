// A writer that dies between two writes of the data file: a child process
// runs a fixed list of changes and ends itself before its n-th write, for
// every n. Reopened, the file holds every record the child had saved, each
// once, in the version before or after the change that was running, and the
// header's next id lies above every stored id.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "StoreTestUtil.h"

namespace {

struct Op {
    enum Kind { Insert, Save, Delete } kind;
    int key;
    int size;  // serialised bytes after the change
};

// Keys 0-5 exist with 300 bytes (2 blocks) before the child starts.
constexpr int kStartKeys = 6;
constexpr int kStartSize = 300;
const Op kOps[] = {
    {Op::Save, 0, 900},     // grows: moves to the end
    {Op::Insert, 6, 200},
    {Op::Save, 1, 100},     // shrinks in place
    {Op::Delete, 2, 0},
    {Op::Save, 3, 2000},    // grows over several pages
    {Op::Save, 0, 1500},    // moves a second time
    {Op::Insert, 7, 500},   // into the run record 2 left
    {Op::Save, 4, 300},     // same size, in place
    {Op::Save, 5, 700},
    {Op::Delete, 0, 0},     // a record that moved twice
    {Op::Save, 3, 300},     // shrinks after its move
    {Op::Save, 6, 800},
    {Op::Insert, 8, 60000}, // the largest record
    {Op::Save, 8, 100},
};
constexpr int kOpCount = static_cast<int>(sizeof kOps / sizeof kOps[0]);

struct Version {
    int version;
    int size;
    bool operator==(const Version&) const = default;
};
using KeyVersions = std::map<int, std::optional<Version>>;  // key -> version, none when absent

// The state after the first \p done changes.
KeyVersions StateAfter(int done)
{
    KeyVersions s;
    for (int key = 0; key < kStartKeys; ++key)
        s[key] = Version{0, kStartSize};
    for (int i = 0; i < done; ++i) {
        const Op& op = kOps[i];
        if (op.kind == Op::Delete)
            s[op.key].reset();
        else
            s[op.key] = Version{s[op.key] ? s[op.key]->version + 1 : 0, op.size};
    }
    return s;
}

CString VersionText(int key, int version)
{
    CString t;
    t.Format("K%d v%d", key, version);
    return t;
}

void Fill(CTestRecord& r, int key, const Version& v)
{
    r.m_value = key * 1000 + v.version;
    r.SetSize(v.size, VersionText(key, v.version));
}

// --- the child --------------------------------------------------------------

int g_writesLeft = 0;

size_t EndBeforeWrite(int64_t, size_t count)
{
    if (g_writesLeft-- <= 0)
        ::_exit(0);  // no destructor, no flush: as if killed
    return count;
}

// Runs the changes, writing one byte to \p progress after each that succeeded.
[[noreturn]] void RunChild(const CString& path, int writes, int progress)
{
    g_writesLeft = writes;
    CStoreFile::SetWriteHook(EndBeforeWrite);
    CVarBase store(path);
    std::map<int, DWORD> ids;
    {
        CTestRecord r(10, &store);
        while (r.ReadNext())
            ids[r.m_value / 1000] = r.GetId();
    }
    KeyVersions state = StateAfter(0);
    for (int i = 0; i < kOpCount; ++i) {
        const Op& op = kOps[i];
        CTestRecord r(10, &store);
        bool ok = false;
        if (op.kind == Op::Insert) {
            Fill(r, op.key, Version{0, op.size});
            ok = store.InsertRecord(r, true);
            ids[op.key] = r.GetId();
        } else if (store.LoadRecord(r, ids[op.key])) {
            if (op.kind == Op::Delete)
                r.SetStatus(0);
            else
                Fill(r, op.key, Version{state[op.key]->version + 1, op.size});
            ok = store.SaveRecord(r);
        }
        if (!ok)
            ::_exit(2);
        state = StateAfter(i + 1);
        const char done = 1;
        if (::write(progress, &done, 1) != 1)
            ::_exit(3);
    }
    ::_exit(0);
}

// --- the checks --------------------------------------------------------------

struct Outcome {
    int done = 0;  // changes the child finished
    int lost = 0;  // saved records missing or in a wrong version
};

Outcome RunAndCheck(const CTempPath& path, const std::vector<uint8_t>& start, int writes)
{
    WriteFileBytes(path.c_str(), start);
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        RunChild(path.Path(), writes, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    Outcome out;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1)
        ++out.done;
    ::close(pipeFds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed a change, writes " << writes;

    // The change that was running may have happened or not.
    const KeyVersions before = StateAfter(out.done);
    const KeyVersions after = StateAfter(std::min(out.done + 1, kOpCount));
    CVarBase store(path.Path());
    std::map<int, CTestRecord> seen;
    std::set<DWORD> ids;
    CTestRecord r(10, &store);
    while (r.ReadNext()) {
        EXPECT_TRUE(r.m_padOk) << r.GetId();
        EXPECT_TRUE(ids.insert(r.GetId()).second) << "id twice: " << r.GetId() << ", writes " << writes;
        EXPECT_TRUE(seen.emplace(r.m_value / 1000, r).second) << "record twice: " << r.m_value << ", writes " << writes;
    }
    for (const auto& [key, want] : before) {
        const auto it = seen.find(key);
        std::optional<Version> got;
        if (it != seen.end())
            got = Version{it->second.m_value % 1000, 9 + it->second.m_text.GetLength() + it->second.m_pad};
        const auto later = after.find(key);
        const std::optional<Version> wantAfter = later != after.end() ? later->second : std::nullopt;
        if (got != want && got != wantAfter) {
            ++out.lost;
            ADD_FAILURE() << "record " << key << " lost or wrong after " << writes << " writes";
            continue;
        }
        if (got) {
            EXPECT_EQ(it->second.m_text, VersionText(key, got->version));
            CTestRecord back(10, &store);  // the index agrees with the iteration
            EXPECT_TRUE(store.LoadRecord(back, it->second.GetId()));
            EXPECT_EQ(back.m_value, it->second.m_value);
        }
    }
    for (const auto& [key, rec] : seen)
        EXPECT_TRUE(before.count(key) || after.count(key)) << "unknown record " << key;
    if (!ids.empty()) {
        EXPECT_GT(store.GetNextId(), *ids.rbegin()) << "header behind, writes " << writes;
    }

    // Work goes on: every record grows once more and stays single.
    for (auto& [key, rec] : seen) {
        rec.SetSize(std::min(rec.m_pad + 9 + rec.m_text.GetLength() + 600, 60000), rec.m_text);
        EXPECT_TRUE(store.SaveRecord(rec)) << key;
    }
    std::set<int> keys;
    CTestRecord again(10, &store);
    while (again.ReadNext())
        EXPECT_TRUE(keys.insert(again.m_value / 1000).second) << "record twice after saving: " << again.m_value;
    EXPECT_EQ(keys.size(), seen.size());
    return out;
}

} // namespace

TEST(VarBaseCrash, EveryWriteCanBeTheLast)
{
    CTempPath path("crash");
    {
        CVarBase store(path.Path());
        for (int key = 0; key < kStartKeys; ++key) {
            CTestRecord r(10, &store);
            Fill(r, key, Version{0, kStartSize});
            ASSERT_TRUE(store.InsertRecord(r, true));
        }
    }
    const std::vector<uint8_t> start = ReadFileBytes(path.c_str());
    int lost = 0, runs = 0;
    for (int writes = 0; writes < 1000; ++writes) {
        const Outcome o = RunAndCheck(path, start, writes);
        lost += o.lost;
        ++runs;
        if (o.done == kOpCount || testing::Test::HasFatalFailure())
            break;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_GT(runs, kOpCount);
    // Some crash fell between the two writes of a move; the next save cleared the older run.
    const std::string log = ReadText(path.Log());
    EXPECT_NE(log.find("UNFINISHED MOVE: RUN AT BLOCK"), std::string::npos) << log;
    EXPECT_NE(log.find("CLEARED"), std::string::npos) << log;
    std::printf("[ crash ] %d runs, %d records lost\n", runs, lost);
}
