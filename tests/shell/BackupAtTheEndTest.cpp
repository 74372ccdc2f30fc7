// The automatic backup at the program's end, as a user meets it: a start
// while the ending program still writes the backup says so and waits, then
// opens the book; one who does not wait chooses the file again; a receipt
// that cannot be read at the end leaves the bookings backed up without it,
// which the next start tells, and the next end writes the backup whole.
#include "AppFixture.h"
#include "RenderedPicture.h"

#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../foundation/FsNames.h"
#include "../store/BackupFaults.h"
#include "controls/DruckDokumentBasis.h"
#include "dialogs/NewHtmlCtrl.h"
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
#include "tests/dialogs/WholeTextChecks.h"

namespace {

/// The ending program's backup holds at its first write until told to go on.
int g_ready = -1;
int g_hold = -1;

int HoldTheBackup(const char* target, int64_t, size_t)
{
    if (g_ready < 0 || std::string(target).rfind(ToFsPath(GetBackupFolder()).string(), 0) != 0)
        return 0;
    (void)!::write(g_ready, "r", 1);
    char go = 0;
    (void)!::read(g_hold, &go, 1);
    g_ready = -1;
    return 0;
}

}  // namespace

class BackupAtTheEndTest : public AppTest
{
protected:
    /// A book with a receipt, written by an earlier run; nothing open.
    void MakeBook(const char* name = "Verein.tvl")
    {
        m_book = m_folders.Path(name);
        ASSERT_TRUE(CreateDefaultDataFile(m_book));
        ASSERT_TRUE(WriteFileAtomic(m_book + ".files/Rechnung 7.pdf", std::string(50000, 'R')));
        ForgetOpenDataFile();
        GetRecentFiles().RemoveAll();
        CStammdaten().SetLastFiles(CStringArray());
        CStammdaten().WriteGlobalInt("Fullscreen", 0);
    }
    CString Package() const { return GetBackupFolder() + GetFileNamePart(ChangeExtToTvlx(m_book)); }
    CString Partial() const
    {
        return GetBackupFolder() + "unvollst\xE4ndig/" + GetFileNamePart(ChangeExtToTvlx(m_book));
    }
    /// A program that ends with the book open and changed, its window gone:
    /// it writes the book's backup and holds at its first write until Go.
    void StartEndingProgram()
    {
        ASSERT_EQ(::pipe(m_ready), 0);
        ASSERT_EQ(::pipe(m_hold), 0);
        std::fflush(nullptr);
        m_ending = ::fork();
        if (m_ending == 0) {
            ::close(m_ready[0]);
            ::close(m_hold[1]);
            ActivateDataFile(m_book);
            g_ready = m_ready[1];
            g_hold = m_hold[0];
            CReplacingFile::SetWriteHook(&HoldTheBackup);
            SetDataFileChanged(true);
            ::_exit(AutoBackupDataFile() ? 0 : 1);
        }
        // Only the ending program writes and reads these: its end is seen as theirs.
        ::close(m_ready[1]);
        ::close(m_hold[0]);
        char byte = 0;
        ASSERT_EQ(::read(m_ready[0], &byte, 1), 1);
        ASSERT_TRUE(IsAutoBackupRunning(m_book));
    }
    /// Lets the ending program write its backup to the end (once).
    void Go()
    {
        if (m_hold[1] < 0)
            return;
        ::close(m_hold[1]);
        m_hold[1] = -1;
    }
    /// The ending program's exit status, once it has ended.
    int EndingProgramEnded()
    {
        Go();
        int status = -1;
        EXPECT_EQ(::waitpid(m_ending, &status, 0), m_ending);
        ::close(m_ready[0]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// Ends the program as its process ends: the next start is a new one.
    void End()
    {
        Stop();
        ForgetOpenDataFile();
    }

    CString m_book;
    int m_ready[2] = {-1, -1};
    int m_hold[2] = {-1, -1};
    pid_t m_ending = -1;
};

// The program that ends writes the book's backup; meanwhile the user starts
// it again. The new start shows that the file is still being backed up and
// waits (Cancel would give up), then opens the book once the backup is
// written, without any other question.
TEST_F(BackupAtTheEndTest, AStartWhileTheEndingProgramBacksUpSaysSoAndWaits)
{
    MakeBook();
    StartEndingProgram();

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
        Go();
    });
    const bool started = Start("/open:" + m_book);
    EXPECT_EQ(EndingProgramEnded(), 0);   // also when the start never waited
    ASSERT_TRUE(started);
    EXPECT_TRUE(waited);
    EXPECT_EQ(GetCurrentDataFile(), m_book);
    EXPECT_EQ(Frame()->GetWindowTextString(), "Verein.tvl");
    EXPECT_EQ(PackageEntry(Package(), "*.tvl"), FileContent(m_book));
    EXPECT_EQ(Count(TestDriver::ModalKind::MessageBox), 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The user does not wait for the ending program's backup: Cancel or Escape
// in "Die Datei wird noch gesichert …" leads back to the choice of the file,
// which says that the file is still being backed up and can be opened once
// that ends, and asks for no password. Once the backup is written,
// "Wiederholen" opens the book; another book can be chosen meanwhile.
TEST_F(BackupAtTheEndTest, WhoDoesNotWaitForTheBackupChoosesTheFileAgain)
{
    MakeBook();
    const CString other = m_folders.Path("Andere.tvl");
    ASSERT_TRUE(CreateDefaultDataFile(other));
    ForgetOpenDataFile();
    struct Case {
        const char* what;
        std::function<void(CDialog&)> stop;   // in the wait window
        bool another;                         // chooses the other book, else waits and retries
        const char* png;
    };
    const Case kCases[] = {
        {"Abbrechen", [](CDialog& d) { TestDriver::Click(d.GetDlgItem(IDCANCEL)); }, false,
         "png/backup_still_running.png"},
        {"Escape", [](CDialog& d) { TestDriver::PressKey(VK_ESCAPE, false, false, false, &d); }, true, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TestDriver::Reset();
        StartEndingProgram();
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_EQ(d.m_nIDTemplate, UINT(IDD_PROGRESS));
            c.stop(d);
        });
        CString told;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_EQ(d.m_nIDTemplate, UINT(IDD_NEU_ODER_OEFFNEN));
            CWnd* view = d.GetDlgItem(IDC_WAHL_TEXT);
            told = view->GetWindowTextString();
            if (c.png) {
                const QImage picture = RenderedPng(&d, c.png);
                ExpectDialogPicture(picture, d);
                const COLORREF background = DialogBackground(dynamic_cast<CNewDialog&>(d));
                EXPECT_GT(InkIn(picture, ClientRectOf(&d, view), background), 400);
            }
            if (c.another) {
                ChooseInOpenDlg(other);
                TestDriver::Click(d.GetDlgItem(IDC_WAHL_ANDERE));
                return;
            }
            Go();
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return !IsAutoBackupRunning(m_book); }));
            TestDriver::Click(d.GetDlgItem(IDOK));   // "Wiederholen"
        });
        const bool started = Start("/open:" + m_book);
        EXPECT_EQ(EndingProgramEnded(), 0);
        ASSERT_TRUE(started);
        EXPECT_EQ(told.Find(LoadStringId(IDS_SICHERUNG_LAEUFT).Left(40)), 0) << told;
        EXPECT_GE(told.Find("'" + m_book + "'"), 0) << told;
        EXPECT_EQ(told.Find("Kennwort"), -1) << told;
        EXPECT_EQ(GetCurrentDataFile(), c.another ? other : m_book);
        EXPECT_EQ(PackageEntry(Package(), "*.tvl"), FileContent(m_book));
        EXPECT_EQ(OwedBackupKeys(), 0);
        EXPECT_EQ(Count(TestDriver::ModalKind::MessageBox), 0);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        End();
    }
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

// Receipts whose names look like mark-up, left out at the end: the next
// start's message shows each name as it is, letter for letter, and none of
// it changes how the message is drawn.
TEST_F(BackupAtTheEndTest, ReceiptNamesLikeMarkUpAreShownAsTheyAre)
{
    MakeBook();
    // A file name holds no "/": no closing tags.
    const char* kNames[] = {"<b>a&b.pdf", "x<br>y &amp; <h1>z.pdf", "<red>&lt;rot&gt;.pdf", "<big><img3>.pdf"};
    for (const char* name : kNames)
        ASSERT_TRUE(WriteFileAtomic(m_book + ".files/" + name, "%PDF-1 " + std::string(name)));
    ASSERT_TRUE(Start("/open:" + m_book));
    SetDataFileChanged(true);
    for (const char* name : kNames)
        ASSERT_EQ(::chmod(ToFsPath(m_book + ".files/" + name).c_str(), 0), 0);
    {
        FileModesHold modes;
        End();
    }
    for (const char* name : kNames)
        ASSERT_EQ(::chmod(ToFsPath(m_book + ".files/" + name).c_str(), 0644), 0);

    CString shown;
    int boldWords = 0, redWords = 0;
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        auto* view = dynamic_cast<CNewHtmlCtrl*>(box.GetDlgItem(IDC_UNIBOX_TEXT));
        ASSERT_NE(view, nullptr);
        const QImage picture = RenderedPng(&box, "png/backup_receipt_names_as_text.png");
        ASSERT_FALSE(picture.isNull());
        // The words as the view laid them out, in order; past the red
        // heading in bold none is bold or red.
        CString heading = LoadStringId(IDS_SICHERUNG_OHNE_BELEGE);
        heading = heading.Left(heading.Find("</h1>"));
        int headingWords = 1;
        for (int i = 0; i < heading.GetLength(); ++i)
            headingWords += heading[i] == ' ' ? 1 : 0;
        int words = 0;
        for (const auto& item : view->m_printDoc.m_items) {
            if (item->kind != CDruckItem::kText)
                continue;
            CString word = item->text;
            word.Trim();
            shown += (shown.IsEmpty() ? "" : " ") + word;
            if (words++ < headingWords)
                continue;
            boldWords += item->bold ? 1 : 0;
            redWords += item->color == view->m_red ? 1 : 0;
        }
        box.EndDialog(IDOK);
    });
    ASSERT_TRUE(Start());
    for (const char* name : kNames) {
        EXPECT_GE(shown.Find("'" + CString(name) + "'"), 0) << name << "\n" << shown;
    }
    EXPECT_GE(shown.Find("'" + m_book + ".files'"), 0) << shown;
    EXPECT_EQ(boldWords, 0) << shown;
    EXPECT_EQ(redWords, 0) << shown;
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    End();
}

namespace {

/// The words \p view shows after the heading of \p heading (a string
/// with "<h1>...</h1>"), run together without blanks; and how many of them
/// are bold or red.
struct ShownWords {
    CString joined;
    int marked = 0;
};
ShownWords WordsAfterHeading(CNewHtmlCtrl& view, UINT heading)
{
    CString head = LoadStringId(heading);
    head = head.Left(head.Find("</h1>"));
    int headingWords = 1;
    for (int i = 0; i < head.GetLength(); ++i)
        headingWords += head[i] == ' ' ? 1 : 0;
    ShownWords shown;
    int words = 0;
    for (const auto& item : view.m_printDoc.m_items) {
        if (item->kind != CDruckItem::kText)
            continue;
        CString word = item->text;
        word.Remove(' ');
        shown.joined += word;
        if (words++ < headingWords)
            continue;
        shown.marked += item->bold || item->color == view.m_red ? 1 : 0;
    }
    return shown;
}

/// \p text without blanks.
CString Unblanked(CString text)
{
    text.Remove(' ');
    return text;
}

}  // namespace

// A book whose name looks like mark-up: the wait window, the choice of the
// file while its backup is written, and the message at the next start of a
// backup that left a receipt out show the name and the paths of the
// packages as they are, letter for letter, and none of it is drawn as a
// tag (no bold, no red word, no line broken there); so does the message of
// a backup that failed. The wait window's sentence, two lines long with
// this name, is drawn whole.
TEST_F(BackupAtTheEndTest, ABookNamedLikeMarkUpIsShownAsItIsInTheBackupWindows)
{
    MakeBook("<b>Verein &amp; <red>Co &lt;2<br> Kasse.tvl");
    const CString name = GetFileNamePart(m_book);
    StartEndingProgram();

    CString waitText;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ASSERT_EQ(d.m_nIDTemplate, UINT(IDD_PROGRESS));
        CWnd* text = d.GetDlgItem(IDC_PROGRESS_TEXT);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !text->GetWindowTextString().IsEmpty(); }));
        // A plain text: drawn as it is.
        waitText = text->GetWindowTextString();
        const QImage picture = RenderedPng(&d, "png/backup_markup_name_waits.png");
        const COLORREF background = DialogBackground(dynamic_cast<CNewDialog&>(d));
        EXPECT_GT(InkIn(picture, ClientRectOf(&d, text), background), 50);
        // The second line, below the first.
        CRect line(0, 0, 0, 10);
        d.MapDialogRect(&line);
        CRect second = ClientRectOf(&d, text);
        second.top += line.Height();
        EXPECT_GT(InkIn(picture, second, background), 20);
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    ShownWords running;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ASSERT_EQ(d.m_nIDTemplate, UINT(IDD_NEU_ODER_OEFFNEN));
        auto* view = dynamic_cast<CNewHtmlCtrl*>(d.GetDlgItem(IDC_WAHL_TEXT));
        ASSERT_NE(view, nullptr);
        const QImage picture = RenderedPng(&d, "png/backup_markup_name_running.png");
        ASSERT_FALSE(picture.isNull());
        running = WordsAfterHeading(*view, IDS_SICHERUNG_LAEUFT);
        Go();
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !IsAutoBackupRunning(m_book); }));
        TestDriver::Click(d.GetDlgItem(IDOK));   // "Wiederholen"
    });
    const bool started = Start("/open:\"" + m_book + "\"");
    EXPECT_EQ(EndingProgramEnded(), 0);
    ASSERT_TRUE(started);
    EXPECT_EQ(GetCurrentDataFile(), m_book);
    CString wanted;
    FormatStringResource(wanted, IDS_SICHERUNG_WARTEN_TEXT, name);
    EXPECT_EQ(waitText, wanted);
    EXPECT_GE(running.joined.Find(Unblanked("'" + m_book + "'")), 0) << running.joined;
    EXPECT_EQ(running.marked, 0) << running.joined;

    // The end leaves the receipt out: the next start tells it.
    const CString receipt = m_book + ".files/Rechnung 7.pdf";
    SetDataFileChanged(true);
    ASSERT_EQ(::chmod(ToFsPath(receipt).c_str(), 0), 0);
    {
        FileModesHold modes;
        End();
    }
    ASSERT_EQ(::chmod(ToFsPath(receipt).c_str(), 0644), 0);
    ASSERT_TRUE(FileExists(Partial()));
    ShownWords told;
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        auto* view = dynamic_cast<CNewHtmlCtrl*>(box.GetDlgItem(IDC_UNIBOX_TEXT));
        ASSERT_NE(view, nullptr);
        const QImage picture = RenderedPng(&box, "png/backup_markup_name_told.png");
        ASSERT_FALSE(picture.isNull());
        told = WordsAfterHeading(*view, IDS_SICHERUNG_OHNE_BELEGE);
        box.EndDialog(IDOK);
    });
    ASSERT_TRUE(Start());
    for (const CString& shown : {"'" + name + "'", "'" + Partial() + "'", "'" + Package() + "'"})
        EXPECT_GE(told.joined.Find(Unblanked(shown)), 0) << shown << "\n" << told.joined;
    EXPECT_EQ(told.marked, 0) << told.joined;

    // The end may not write the backup folder: the next start tells it.
    SetDataFileChanged(true);
    const std::string folder = ToFsPath(GetBackupFolder()).string();
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    {
        FileModesHold modes;
        End();
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ShownWords failed;
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        auto* view = dynamic_cast<CNewHtmlCtrl*>(box.GetDlgItem(IDC_UNIBOX_TEXT));
        ASSERT_NE(view, nullptr);
        const QImage picture = RenderedPng(&box, "png/backup_markup_name_failed.png");
        ASSERT_FALSE(picture.isNull());
        failed = WordsAfterHeading(*view, IDS_SICHERUNG_FEHLER);
        box.EndDialog(IDOK);
    });
    ASSERT_TRUE(Start());
    for (const CString& shown : {"'" + name + "'", "'" + Package() + "'"})
        EXPECT_GE(failed.joined.Find(Unblanked(shown)), 0) << shown << "\n" << failed.joined;
    EXPECT_EQ(failed.marked, 0) << failed.joined;
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    End();
}
