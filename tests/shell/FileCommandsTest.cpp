// The main frame's commands on the bookkeeping as a whole: open, recent
// files, new, save as, save a copy, search.
#include "AppFixture.h"

#include "foundation/FilePath.h"
#include "shell/DataFileChoice.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "resources/resource.h"
#include "store/Package.h"

namespace {

/// A data file at \p path; afterwards no file counts as changed.
void MakeBook(const CString& path)
{
    // A failed ASSERT only leaves this helper, so the calling test still runs on. The new file
    // becomes the open one and heads the recent files, which the tests below build on.
    ASSERT_TRUE(CreateDefaultDataFile(path));
    SetDataFileChanged(false);
}

/// The file dialogs shown so far.
std::vector<TestDriver::ModalEvent> FileDialogs()
{
    std::vector<TestDriver::ModalEvent> out;
    // Events stay in the order shown and earlier ones are not dropped, so index 0 is the first
    // file dialog of the test even after further commands.
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::FileDialog)
            out.push_back(e);
    return out;
}

}  // namespace

// Starts each test with the program running on meinbuch.tvl and the cash page in front; a fatal
// failure in SetUp skips the test body.
class FileCommandsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        // Both settings have to be stored before Start(), because the page checks below expect the
        // program to come up on the cash page.
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageCash));
        ASSERT_TRUE(Start());
        m_book = DataFolderFile("meinbuch.tvl");
        ASSERT_EQ(GetCurrentDataFile(), m_book);
    }
    CString m_book;
};

TEST_F(FileCommandsTest, RecentFileCommandsOpenTheirEntry)
{
    const CString second = m_folders.Path("zwei.tvl");
    const CString third = m_folders.Path("drei.tvl");
    // The oldest entry is made first: each file that becomes current moves to the front, so drei,
    // zwei, meinbuch ends up reversed in the list.
    MakeBook(third);
    MakeBook(second);
    ASSERT_TRUE(Frame()->OpenFile(m_book));
    // Newest first: meinbuch, zwei, drei.
    ASSERT_EQ(GetRecentFiles().GetSize(), 3);
    // Picks the third entry, index 2, which is drei.tvl; opening it moves it to the front, and the
    // list still has three entries.
    Command(32810);
    EXPECT_EQ(GetCurrentDataFile(), third);
    EXPECT_EQ(GetRecentFiles()[0], third);
    EXPECT_EQ(Frame()->GetWindowTextString(), "drei.tvl");
    EXPECT_EQ(Page(), UINT(kPageCash));
    EXPECT_EQ(History(), (std::vector<UINT>{0, kPageOptions}));   // re-showing records nothing
    Command(32812);   // only three entries
    EXPECT_EQ(GetCurrentDataFile(), third);
}

TEST_F(FileCommandsTest, OpeningAMissingFileShowsWhyAndKeepsTheOpenFile)
{
    EXPECT_FALSE(Frame()->OpenFile(m_folders.Path("fehlt.tvl")));
    EXPECT_TRUE(BoxShown(131));
    EXPECT_EQ(GetCurrentDataFile(), m_book);
}

TEST_F(FileCommandsTest, OpenAsksForTheFileAndItsPassword)
{
    const CString other = m_folders.Path("verein.tvl");
    MakeBook(other);
    // The password goes into verein.tvl, which MakeBook left open. Switching back to meinbuch.tvl
    // afterwards means the next open has to ask for it.
    ASSERT_TRUE(GetOptionTable().SetString(OPT_KENNWORT, "sesam"));
    ASSERT_TRUE(Frame()->OpenFile(m_book));

    // A cancelled password keeps the open file.
    ChooseInOpenDlg(other);
    // Answers are queued before the command, since the command does not return until its dialogs
    // are closed.
    TestDriver::PushDialogResult(IDCANCEL);
    Command(32804);
    EXPECT_EQ(GetCurrentDataFile(), m_book);

    ChooseInOpenDlg(other);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_KENNWORT_EINGABE, "sesam");
        // Posted rather than sent, so that OK is handled only after this callback has returned.
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Command(32804);
    EXPECT_EQ(GetCurrentDataFile(), other);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

TEST_F(FileCommandsTest, SaveCopyProposesACopyPackageBesideTheFile)
{
    const CString target = m_folders.Path("sicherung.tvlx");
    TestDriver::PushFileDialogAnswer(target);
    Command(32819);
    ASSERT_EQ(FileDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs()[0].caption, "Kopie meinbuch.tvlx");
    EXPECT_TRUE(FileExists(target));
    EXPECT_EQ(GetCurrentDataFile(), m_book);

    // A plain copy as well; a target that cannot be written shows the error.
    TestDriver::PushFileDialogAnswer(m_folders.Path("kopie.tvl"));
    Command(32819);
    EXPECT_TRUE(FileExists(m_folders.Path("kopie.tvl")));
    // The folder gibtsnicht is never created, so writing the copy has to fail.
    TestDriver::PushFileDialogAnswer(m_folders.Path("gibtsnicht/kopie.tvl"));
    Command(32819);
    EXPECT_TRUE(BoxShown(29022));
    EXPECT_EQ(GetCurrentDataFile(), m_book);
}

TEST_F(FileCommandsTest, SaveAsOpensTheCopyInPlaceOfTheFile)
{
    // The same path does nothing.
    TestDriver::PushFileDialogAnswer(m_book);
    Command(32818);
    EXPECT_EQ(GetCurrentDataFile(), m_book);

    const CString renamed = m_folders.Path("umbenannt.tvl");
    TestDriver::PushFileDialogAnswer(renamed);
    Command(32818);
    EXPECT_EQ(GetCurrentDataFile(), renamed);
    // Guards the access to index 0 below, which would be invalid on an empty list.
    ASSERT_GE(GetRecentFiles().GetSize(), 1);
    EXPECT_EQ(GetRecentFiles()[0], renamed);
    // The old path must be gone from the whole list, not just pushed down to second place.
    for (const CString& entry : GetRecentFiles())
        EXPECT_NE(entry, m_book);

    // A package is written like a copy; the open file stays.
    const CString package = m_folders.Path("paket.tvlx");
    TestDriver::PushFileDialogAnswer(package);
    Command(32818);
    EXPECT_TRUE(FileExists(package));
    EXPECT_EQ(GetCurrentDataFile(), renamed);
}

TEST_F(FileCommandsTest, SearchShowsTheResultsWhenConfirmed)
{
    int asked = 0;
    bool confirm = false;
    MainFrameDialogs dialogs;
    // Captured by reference, so setting confirm later changes the answer without installing the
    // dialogs again.
    dialogs.searchBookings = [&](CWnd*) {
        ++asked;
        return confirm;
    };
    SetMainFrameDialogs(dialogs);
    Command(32893);
    EXPECT_EQ(Page(), UINT(kPageCash));
    confirm = true;
    Command(32893);
    EXPECT_EQ(Page(), UINT(kPageSearchResult));
    // Two calls prove that the first command did ask and stayed on the cash page because of the
    // refusal.
    EXPECT_EQ(asked, 2);
    // The lambda refers to locals of this test, so it must be replaced before they go out of
    // scope.
    SetMainFrameDialogs(MainFrameDialogs());
}
