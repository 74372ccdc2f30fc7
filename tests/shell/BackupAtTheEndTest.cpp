// The automatic backup at the program's end, as a user meets it: a start
// while the ending program still writes the backup says so and waits, then
// opens the book; a receipt that cannot be read at the end leaves the
// bookings backed up without it, which the next start tells, and the next
// end writes the backup whole.
#include "AppFixture.h"
#include "RenderedPicture.h"

#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../foundation/FsNames.h"
#include "../store/BackupFaults.h"
#include "dialogs/ProgressDlg.h"
#include "dialogs/UniBoxDlg.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplacingFile.h"
#include "foundation/ZipArchive.h"
#include "resources/resource.h"
#include "store/AutoBackup.h"
#include "store/Package.h"
#include "tests/dialogs/DialogChecks.h"

namespace {

/// The ending program's backup holds at its first write until told to go on.
int g_ready = -1;
int g_hold = -1;

void HoldTheBackup(const char* target, int64_t, size_t)
{
    if (g_ready < 0 || std::string(target).rfind(ToFsPath(GetBackupFolder()).string(), 0) != 0)
        return;
    (void)!::write(g_ready, "r", 1);
    char go = 0;
    (void)!::read(g_hold, &go, 1);
    g_ready = -1;
}

}  // namespace

class BackupAtTheEndTest : public AppTest
{
protected:
    /// A book with a receipt, written by an earlier run; nothing open.
    void MakeBook()
    {
        m_book = m_folders.Path("Verein.tvl");
        ASSERT_TRUE(CreateDefaultDataFile(m_book));
        ASSERT_TRUE(WriteFileAtomic(m_book + ".files/Rechnung 7.pdf", std::string(50000, 'R')));
        ForgetOpenDataFile();
        GetRecentFiles().RemoveAll();
        CStammdaten().SetLastFiles(CStringArray());
        CStammdaten().WriteGlobalInt("Fullscreen", 0);
    }
    CString Package() const { return GetBackupFolder() + "Verein.tvlx"; }
    CString Partial() const { return GetBackupFolder() + "unvollst\xE4ndig/Verein.tvlx"; }
    /// Ends the program as its process ends: the next start is a new one.
    void End()
    {
        Stop();
        ForgetOpenDataFile();
    }

    CString m_book;
};

// The program that ends writes the book's backup; meanwhile the user starts
// it again. The new start shows that the file is still being backed up and
// waits (Cancel would give up), then opens the book once the backup is
// written, without any other question.
TEST_F(BackupAtTheEndTest, AStartWhileTheEndingProgramBacksUpSaysSoAndWaits)
{
    MakeBook();
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    std::fflush(nullptr);
    const pid_t ending = ::fork();
    if (ending == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        // The ending program: its book open and changed, its window gone.
        ActivateDataFile(m_book);
        g_ready = ready[1];
        g_hold = hold[0];
        CReplacingFile::SetWriteHook(&HoldTheBackup);
        SetDataFileChanged(true);
        ::_exit(AutoBackupDataFile() ? 0 : 1);
    }
    // Only the ending program writes and reads these: its end is seen as theirs.
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_TRUE(IsAutoBackupRunning(m_book));

    bool waited = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ASSERT_EQ(d.m_nIDTemplate, UINT(IDD_PROGRESS));
        auto& progress = dynamic_cast<ProgressDlg&>(d);
        CWnd* head = d.GetDlgItem(IDC_PROGRESS_HEAD);
        CWnd* text = d.GetDlgItem(IDC_PROGRESS_TEXT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            return head->GetWindowTextString().Find(LoadStringId(IDS_SICHERUNG_WARTEN)) >= 0 &&
                   text->GetWindowTextString().Find("'Verein.tvl'") >= 0;
        }));
        const QImage picture = RenderedPng(&d, "png/backup_start_waits.png");
        ExpectDialogPicture(picture, d);
        const COLORREF background = DialogBackground(dynamic_cast<CNewDialog&>(d));
        EXPECT_GT(InkIn(picture, ClientRectOf(&d, head), background), 100);
        EXPECT_GT(InkIn(picture, ClientRectOf(&d, text), background), 50);
        EXPECT_TRUE(progress.IsRunning());   // still waiting: the backup goes on
        EXPECT_TRUE(IsAutoBackupRunning(m_book));
        waited = true;
        // The ending program writes its backup to the end; the window goes by itself.
        ASSERT_EQ(::write(hold[1], "g", 1), 1);
    });
    const bool started = Start("/open:" + m_book);
    ::close(hold[1]);   // lets the ending program go on, also when the start never waited
    int status = -1;
    ASSERT_EQ(::waitpid(ending, &status, 0), ending);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(ready[0]);
    ASSERT_TRUE(started);
    EXPECT_TRUE(waited);
    EXPECT_EQ(GetCurrentDataFile(), m_book);
    EXPECT_EQ(Frame()->GetWindowTextString(), "Verein.tvl");
    EXPECT_EQ(PackageEntry(Package(), "*.tvl"), FileContent(m_book));
    EXPECT_EQ(Count(TestDriver::ModalKind::MessageBox), 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A receipt the program may not read at the end: the bookings are backed up
// without it beside the older package, which holds it and stays. The next
// start names the receipt with its folder and both packages; the next end,
// with the receipt readable again and nothing changed, writes the package
// whole and removes the one without; the start after that says nothing.
TEST_F(BackupAtTheEndTest, AReceiptLeftOutIsToldAtTheNextStartAndPackedAtTheNextEnd)
{
    MakeBook();
    const CString receipt = m_book + ".files/Rechnung 7.pdf";
    ASSERT_TRUE(Start("/open:" + m_book));
    SetDataFileChanged(true);
    End();
    const std::string older = FileContent(Package());
    ASSERT_EQ(PackageEntry(Package(), "Rechnung 7.pdf"), FileContent(receipt));

    ASSERT_TRUE(Start());
    SetDataFileChanged(true);
    ASSERT_EQ(::chmod(ToFsPath(receipt).c_str(), 0), 0);
    {
        FileModesHold modes;
        End();
    }
    ASSERT_EQ(::chmod(ToFsPath(receipt).c_str(), 0644), 0);
    EXPECT_EQ(FileContent(Package()), older);
    EXPECT_EQ(PackageEntryNames(Partial()), std::set<CString>{"Verein.tvl"});
    EXPECT_EQ(PackageEntry(Partial(), "*.tvl"), FileContent(m_book));
    EXPECT_EQ(FsNames(GetBackupFolder()),
              (std::set<std::string>{"Verein.tvlx", "unvollst\xC3\xA4ndig/", "unvollst\xC3\xA4ndig/Verein.tvlx"}));
    EXPECT_GT(OwedBackupKeys(), 0);

    CString told;
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        told = dynamic_cast<CUniBoxDlg&>(box).m_text;
        const QImage picture = RenderedPng(&box, "png/backup_without_receipt_told.png");
        const CRect view = ClientRectOf(&box, box.GetDlgItem(IDC_UNIBOX_TEXT));
        EXPECT_GT(InkIn(picture, view, PixelAt(picture, view.right - 2, view.bottom - 2)), 100);
        EXPECT_TRUE(HasColourNear(picture, view, RGB(255, 0, 0), 90));   // the red heading
        box.EndDialog(IDOK);
    });
    ASSERT_TRUE(Start());
    EXPECT_EQ(told.Left(40), LoadStringId(IDS_SICHERUNG_OHNE_BELEGE).Left(40));
    EXPECT_GE(told.Find("'Verein.tvl'"), 0) << told;
    EXPECT_GE(told.Find(DescribeUnreadableDocument(receipt, EACCES)), 0) << told;
    EXPECT_GE(told.Find("'" + m_book + ".files'"), 0) << told;
    EXPECT_GE(told.Find("'" + Partial() + "'"), 0) << told;
    EXPECT_GE(told.Find("'" + Package() + "'"), 0) << told;
    EXPECT_FALSE(IsDataFileChanged());
    End();
    EXPECT_EQ(PackageEntry(Package(), "*.tvl"), FileContent(m_book));
    EXPECT_EQ(PackageEntry(Package(), "Rechnung 7.pdf"), FileContent(receipt));
    EXPECT_EQ(FsNames(GetBackupFolder()), std::set<std::string>{"Verein.tvlx"});
    EXPECT_EQ(OwedBackupKeys(), 0);

    TestDriver::Reset();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Count(TestDriver::ModalKind::MessageBox), 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}
