// The banking log lives where it is named, also in a folder with umlauts.
#include <gtest/gtest.h>

#include "../foundation/FsNames.h"
#include "../foundation/TestFolders.h"
#include "banking/BankingLog.h"
#include "fints/FinLog.h"

// A log with umlauts in its folder and file name is created and deleted again, judged by the
// folder's listing before and after each step.
TEST(BankingFsPaths, TheLogIsWrittenAndDeletedUnderItsName)
{
    TestFolders folders;
    const CString folder = folders.Path(Cp1252("Verein Müller"));
    ASSERT_TRUE(CreateFolder(folder));
    SetFinLogPath(folder + Cp1252("/Protokoll ä.txt"));
    const std::set<std::string> before = FsNames(folder);
    {
        // The path must be set before this, as Open and DeleteBankingLog take none.
        CBankingLog log;
        ASSERT_TRUE(log.Open());
        log.WriteLine("Zeile");
    }
    std::set<std::string> want = before;
    want.insert("Protokoll ä.txt");
    EXPECT_EQ(FsNames(folder), want);
    DeleteBankingLog();
    EXPECT_EQ(FsNames(folder), before);
    SetFinLogPath(nullptr);
}
