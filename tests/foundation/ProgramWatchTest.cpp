/*
 * Starts short shell programs under a watch and checks what reaches a Qt object when they end: one
 * command event, or nothing if the watch was stopped or lacks a window or a command id. Events
 * arrive only while RunEventsUntil runs the loop. Sink and watch are locals, so each started watch
 * is waited for until running is false.
 */
#include "foundation/ProgramWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtTestApp.h"
#include "foundation/CommandEvent.h"

namespace {
class CommandSink : public QObject {
public:
    std::vector<UINT> commands;
    bool event(QEvent* e) override
    {
        // Other events go on to QObject, so only command events are counted.
        if (e->type() != CCommandEvent::EventType())
            return QObject::event(e);
        commands.push_back(static_cast<CCommandEvent*>(e)->GetCommandId());
        return true;
    }
};
} // namespace

TEST(ProgramWatch, EndOfProgramPostsTheCommandWithTheExitCode)
{
    TestApp();
    CommandSink sink;
    CProgramWatch watch;
    watch.window = &sink;
    watch.commandId = 32997;
    // The sleep keeps the shell alive while the next line tries to start a second program on the
    // same watch.
    ASSERT_TRUE(RunProgramWatched("/bin/sh", "", "-c \"sleep 0.3; exit 7\"", watch));
    EXPECT_FALSE(RunProgramWatched("/bin/sh", "", "-c true", watch));  // still watching
    ASSERT_TRUE(RunEventsUntil([&] { return !sink.commands.empty(); }));
    EXPECT_EQ(sink.commands, std::vector<UINT>{32997});
    EXPECT_EQ(watch.exitCode.load(), 7u);
    ASSERT_TRUE(RunEventsUntil([&] { return !watch.running; }));
}

TEST(ProgramWatch, StopEndsTheWatchWithoutACommand)
{
    TestApp();
    CommandSink sink;
    CProgramWatch watch;
    watch.window = &sink;
    watch.commandId = 1;
    ASSERT_TRUE(RunProgramWatched("/bin/sh", "", "-c \"sleep 2\"", watch));
    watch.stop = true;
    // The shell would end by itself within this limit, so the exit code below is what tells a
    // stopped watch from a finished program.
    ASSERT_TRUE(RunEventsUntil([&] { return !watch.running; }, 3000));
    // The condition never holds, so the loop runs its full 100 ms and a late command would still
    // be seen.
    RunEventsUntil([] { return false; }, 100);
    EXPECT_TRUE(sink.commands.empty());
    EXPECT_EQ(watch.exitCode.load(), STILL_ACTIVE);
}

TEST(ProgramWatch, NoWindowOrNoCommandEndsSilently)
{
    TestApp();
    // The first pass has no window, the second a window without a command id; the exit code is
    // stored in both.
    for (int withWindow = 0; withWindow < 2; ++withWindow) {
        CommandSink sink;
        CProgramWatch watch;
        if (withWindow)
            watch.window = &sink;  // but command id 0
        ASSERT_TRUE(RunProgramWatched("/bin/sh", "", "-c \"exit 3\"", watch));
        ASSERT_TRUE(RunEventsUntil([&] { return !watch.running; }));
        RunEventsUntil([] { return false; }, 50);
        EXPECT_TRUE(sink.commands.empty());
        EXPECT_EQ(watch.exitCode.load(), 3u);
    }
}

TEST(ProgramWatch, RunsInTheGivenFolderAndRefusesMissingPrograms)
{
    TestApp();
    QTemporaryDir dir;
    CProgramWatch watch;
    const CString folder(dir.path().toStdString());
    ASSERT_TRUE(RunProgramWatched("/bin/sh", folder, "-c \"pwd > where.txt\"", watch));
    ASSERT_TRUE(RunEventsUntil([&] { return !watch.running; }));
    QFile f(dir.filePath("where.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Canonical paths compare equal even if the temporary folder is reached through a link.
    EXPECT_EQ(QDir(QString::fromUtf8(f.readAll().trimmed())).canonicalPath(),
              QDir(dir.path()).canonicalPath());

    CProgramWatch untouched;
    EXPECT_FALSE(RunProgramWatched("/no/such/program", "", "", untouched));
    EXPECT_FALSE(untouched.running);
}
