/*
 * Tests the small option dialogs (backup, receipt program, number block, list font size, design)
 * by driving each as a user would and then reading back what was stored. Each test first queues an
 * answer with TestDriver, then calls the modal function of the dialog; the queued lambda runs
 * while the dialog is open, clicks in it, checks it and closes it. After the call returns, the
 * test compares the return value with the settings, read through CStammdaten or straight from the
 * ini file. Dialogs opened from within a dialog need their own answer queued before the click that
 * opens them. Within a test, later steps build on what earlier ones stored.
 */
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "controls/NewCheckBox.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "platform/FileDialog.h"
#include "shell/DesignDlg.h"
#include "shell/ListFontsizeDlg.h"
#include "shell/OptionBackupDlg.h"
#include "shell/OptionQuittungDlg.h"
#include "shell/ZiffernblockDlg.h"
#include "resources/resource.h"

#include <fstream>

namespace {

// Returns the BM_GETCHECK state, 1 for ticked and 0 for not. The id must belong to a control of
// the dialog, as the pointer is used unchecked.
int OptionChecked(CDialog& d, int id) { return int(d.GetDlgItem(id)->SendMessage(BM_GETCHECK)); }

/// Clicks a check box or radio button that changes its state, and waits
/// until it did and what the click posted was handled.
void ClickOptionBox(CDialog& d, int id)
{
    // Read before the click, since the wait below ends only when the state differs from this
    // value. Clicking a radio button that is already ticked would therefore fail the expectation.
    const int before = OptionChecked(d, id);
    TestDriver::Click(d.GetDlgItem(id));
    EXPECT_TRUE(TestDriver::WaitUntil([&d, id, before] { return OptionChecked(d, id) != before; })) << id;
    EXPECT_TRUE(WaitForPostedMessages());
}

bool Visible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible() != FALSE; }

// Counts the recorded modal events of one kind. The record grows as a test goes on, so callers
// compare a count taken before a click with a later one.
int Shown(TestDriver::ModalKind kind)
{
    int n = 0;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        n += e.kind == kind ? 1 : 0;
    return n;
}

class SmallOptionDialogsTest : public ShellTest
{
protected:
    void TearDown() override
    {
        // Runs after every test while the base fixture is still up, so that a receipt folder found
        // or chosen in one test is not left for the next.
        ResetQuittungFolder();
        ShellTest::TearDown();
    }
    CString Settings() const { return GetSettingsFile("settings.ini"); }
};

// Unticking the backup disables the folder; OK stores 0 and keeps the folder.
TEST_F(SmallOptionDialogsTest, Backup)
{
    CStammdaten settings;
    // Read before the dialog opens, to prove afterwards that unticking the backup left the folder
    // as it was.
    const CString defaultFolder = settings.GetBackupFolder();
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(OptionChecked(d, IDC_BACKUP_USE), 1);
        EXPECT_TRUE(d.GetDlgItem(IDC_BACKUP_FOLDER)->IsWindowEnabled());
        ClickOptionBox(d, IDC_BACKUP_USE);
        EXPECT_FALSE(d.GetDlgItem(IDC_BACKUP_FOLDER)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDC_BACKUP_LABEL)->IsWindowEnabled());
        ExpectDialogPicture(RenderedPng(&d, "option_backup.png"), d);
        // Posted, not sent: the message is handled after this lambda has returned, so the dialog
        // does not close under the code that is still using it.
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(EditBackupOptions(&m_frame));
    // The default of -1 tells a stored 0 from a value that was never written.
    EXPECT_EQ(settings.ReadLocalInt("AutoBackup", -1), 0);
    EXPECT_FALSE(settings.GetAutoBackup());
    EXPECT_EQ(settings.GetBackupFolder(), defaultFolder);

    // The folder link: the folder of the chosen name becomes the folder.
    const CString folder = m_folders.Path("books/");
    TestDriver::PushDialogAnswer([&folder](CDialog& d) {
        // The box starts unticked here because the first dialog stored 0, so this click switches
        // the backup on again.
        ClickOptionBox(d, IDC_BACKUP_USE);
        // Must be queued before the next line: SendMessage returns only when the click has been
        // handled, save dialog included. That is also why the link text can be checked right after
        // it without waiting.
        TestDriver::PushFileDialogAnswer(folder + "AutoBackup");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_FOLDER, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_BACKUP_FOLDER)->GetSafeHwnd()));
        EXPECT_NE(d.GetDlgItem(IDC_BACKUP_FOLDER)->GetWindowTextString().Find("books"), -1);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(EditBackupOptions(&m_frame));
    EXPECT_TRUE(settings.GetAutoBackup());
    // Both sides get a trailing separator, so the comparison does not depend on whether the
    // setting is stored with one.
    EXPECT_EQ(AddBackslash(settings.GetBackupFolder()), AddBackslash(folder));
    // Cancel changes nothing.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        // The backup is on at this point, so the click unticks it and gives Cancel a real change
        // to drop.
        ClickOptionBox(d, IDC_BACKUP_USE);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(EditBackupOptions(&m_frame));
    EXPECT_TRUE(settings.GetAutoBackup());

    // The link's save dialog only names a folder: it proposes "AutoBackup",
    // asks nothing about replacing it, and a name in a folder that does not
    // exist chooses no folder.
    TestDriver::PushDialogAnswer([&folder](CDialog& d) {
        TestDriver::PushFileDialogAnswer(folder + "nowhere/AutoBackup");
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_FOLDER, BN_CLICKED), LPARAM(d.GetDlgItem(IDC_BACKUP_FOLDER)->GetSafeHwnd()));
        EXPECT_EQ(d.GetDlgItem(IDC_BACKUP_FOLDER)->GetWindowTextString().Find("nowhere"), -1);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(EditBackupOptions(&m_frame));
    EXPECT_EQ(AddBackslash(settings.GetBackupFolder()), AddBackslash(folder));
    // The save dialog opened after the option dialog, so it is the last event in the record.
    const TestDriver::ModalEvent& asked = TestDriver::Shown().back();
    EXPECT_EQ(asked.kind, TestDriver::ModalKind::FileDialog);
    EXPECT_EQ(asked.fileMode, int(FileDialogMode::Save));
    EXPECT_EQ(asked.caption, CString("AutoBackup"));
    EXPECT_FALSE(asked.confirmOverwrite);
}

// The receipt program: "Schliessen" stores nothing, Enter stores; the
// folder shows whether the program is there.
TEST_F(SmallOptionDialogsTest, Quittung)
{
    CStammdaten settings;
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_QUITTUNG_FOLDER)->GetWindowTextString(), CString("<b>wird automatisch ermittelt"));
        EXPECT_TRUE(d.GetDlgItem(IDC_QUITTUNG_MISSING)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(IDC_QUITTUNG_FOUND)->IsWindowVisible());
        EXPECT_NE(d.GetDlgItem(IDC_QUITTUNG_TEXT)->GetWindowTextString().Find("<link>https://www.pelmarot.de/quittung.php</link>"), -1);
        ClickOptionBox(d, IDC_QUITTUNG_AUTOPDF);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(EditQuittungOptions(&m_frame));
    // Still the default of -1: the click before Cancel did not write the key.
    EXPECT_EQ(settings.ReadGlobalInt("QuittungAutoPdf", -1), -1);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        ClickOptionBox(d, IDC_QUITTUNG_AUTOPDF);
        // Enter closes the dialog here, so no IDOK is posted. The box was ticked on opening, and
        // the one click makes the stored value 0.
        TestDriver::PressKey(VK_RETURN, false, false, false, &d);
    });
    EXPECT_TRUE(EditQuittungOptions(&m_frame));
    EXPECT_EQ(settings.ReadGlobalInt("QuittungAutoPdf", -1), 0);

    // A folder set by hand that holds the program (its native name): found, stored at once.
    const CString folder = m_folders.Path("books/zettora");
    CreateFolder(folder);
    // The temporary stream is closed at the end of the statement, so the file is on disk before a
    // dialog looks for it. The folder has to be created first.
    std::ofstream(std::string((folder + "/zettora4").GetString())) << "x";
    // Two answers are queued and used in order: this one for the receipt dialog, the next for the
    // folder dialog that its click opens. The wait lasts until the inner dialog has done its work
    // and the outer one shows the program as found.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDC_QUITTUNG_CHOOSE));
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return Visible(d, IDC_QUITTUNG_FOUND); }));
        EXPECT_FALSE(Visible(d, IDC_QUITTUNG_MISSING));
        ExpectDialogPicture(RenderedPng(&d, "option_quittung.png"), d);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    TestDriver::PushDialogAnswer([&folder](CDialog& d) {
        EXPECT_EQ(OptionChecked(d, IDC_INSTALL_AUTO), 1);
        EXPECT_FALSE(d.GetDlgItem(IDC_INSTALL_FOLDER)->IsWindowEnabled());
        ClickOptionBox(d, IDC_INSTALL_MANUAL);
        EXPECT_EQ(OptionChecked(d, IDC_INSTALL_AUTO), 0);
        EXPECT_TRUE(d.GetDlgItem(IDC_INSTALL_FOLDER)->IsWindowEnabled());
        // The answer names the program file, but the folder holding it is what gets stored, as the
        // checks after the dialogs show.
        TestDriver::PushFileDialogAnswer(folder + "/zettora4");
        const int files = Shown(TestDriver::ModalKind::FileDialog);
        TestDriver::Click(d.GetDlgItem(IDC_INSTALL_CHOOSE));
        ASSERT_TRUE(TestDriver::WaitUntil([files] { return Shown(TestDriver::ModalKind::FileDialog) > files; }));
        // The file dialog having been shown is not enough: what it posted must be handled too
        // before the picture is taken.
        ASSERT_TRUE(WaitForPostedMessages());
        ExpectDialogPicture(RenderedPng(&d, "install_waehlen.png"), d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    // False because the outer dialog ended with Cancel; the manual choice and its path are stored
    // all the same, by OK in the inner dialog.
    EXPECT_FALSE(EditQuittungOptions(&m_frame));
    EXPECT_EQ(settings.GetQuittungManuell(), 1);
    EXPECT_EQ(AddBackslash(settings.GetQuittungPath()), AddBackslash(folder));
    EXPECT_EQ(GetQuittungFolder(), AddBackslash(folder));

    // Back to the automatic search: the folder of the registry, if any.
    WriteRegistryString(GetUserRegistryPath("Zettora4"), "path", m_folders.Path("books/auto"));
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        const CString want = "<b>" + AddBackslash(m_folders.Path("books/auto"));
        TestDriver::Click(d.GetDlgItem(IDC_QUITTUNG_CHOOSE));
        EXPECT_TRUE(TestDriver::WaitUntil(
            [&d, &want] { return d.GetDlgItem(IDC_QUITTUNG_FOLDER)->GetWindowTextString() == want; }));
        // The folder from the registry is shown although this test puts no program there, so the
        // "missing" mark stays.
        EXPECT_TRUE(d.GetDlgItem(IDC_QUITTUNG_MISSING)->IsWindowVisible());
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        // The manual choice was stored by the previous step, so this click does change the state.
        ClickOptionBox(d, IDC_INSTALL_AUTO);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_FALSE(EditQuittungOptions(&m_frame));
    EXPECT_EQ(settings.GetQuittungManuell(), 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    // The text opens the maker's page about the program.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_QUITTUNG_TEXT));
        ASSERT_NE(text, nullptr);
        // The control is grabbed before its link rectangles are read; the click below needs the
        // first of them.
        TestDriver::Grab(text);
        ASSERT_FALSE(text->m_linkRects.empty());
        TestDriver::ClickAt(text, text->m_linkRects[0].CenterPoint());
        EXPECT_TRUE(TestDriver::WaitUntil([] { return !TestDriver::OpenedUrls().empty(); }));
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EditQuittungOptions(&m_frame);
    EXPECT_EQ(TestDriver::OpenedUrls(), std::vector<CString>{"https://www.pelmarot.de/quittung.php"});
}

// The box starts unticked; ticking it and pressing OK stores 1 as a global setting, read back
// through a new CStammdaten.
TEST_F(SmallOptionDialogsTest, Ziffernblock)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(OptionChecked(d, IDC_ZIFFERNBLOCK_USE), 0);
        ClickOptionBox(d, IDC_ZIFFERNBLOCK_USE);
        ExpectDialogPicture(RenderedPng(&d, "ziffernblock.png"), d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_TRUE(EditZiffernblockOption(&m_frame));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("Ziffernblock", -1), 1);
}

// 95 ticks the box of 90; a click leaves exactly one box ticked.
TEST_F(SmallOptionDialogsTest, ListFontSize)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(OptionChecked(d, IDC_FONTSIZE_80), 0);
        EXPECT_EQ(OptionChecked(d, IDC_FONTSIZE_90), 1);
        ClickOptionBox(d, IDC_FONTSIZE_110);
        EXPECT_EQ(OptionChecked(d, IDC_FONTSIZE_90), 0);
        EXPECT_EQ(OptionChecked(d, IDC_FONTSIZE_110), 1);
        ExpectDialogPicture(RenderedPng(&d, "list_fontsize.png"), d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    // The return value is the chosen size, or 0 after Cancel. Here 95 opened with 90 ticked and
    // the click moved it to 110; further down, 85 with OK and no click gives 80, the lower
    // neighbour.
    EXPECT_EQ(ChooseListFontSize(&m_frame, 95), 110);
    TestDriver::PushDialogResult(IDCANCEL);
    EXPECT_EQ(ChooseListFontSize(&m_frame, 100), 0);
    TestDriver::PushDialogResult(IDOK);
    EXPECT_EQ(ChooseListFontSize(&m_frame, 85), 80);
}

// Which design changes need a restart and which apply at once.
TEST_F(SmallOptionDialogsTest, Design)
{
    // A restart is expected when the symbols change or when exactly one of the two schemes is 0.
    // So 1 to 3 applies at once, 5 to 0 and 0 to 2 restart, and 5 to 5 restarts only because the
    // symbols switch.
    struct Case { int oldScheme, newScheme; bool oldClassic, newClassic; bool restart; };
    const Case kCases[] = {{1, 3, false, false, false},   // between colours: at once
                           {5, 0, false, false, true},    // to white
                           {0, 2, false, false, true},    // from white
                           {5, 5, false, true, true},     // only the symbols
                           {4, 4, false, false, false}};  // nothing changed
    for (const Case& c : kCases) {
        WriteIniString("design", "color", CString(std::to_string(c.oldScheme).c_str()), Settings());
        WriteIniString("design", "classicsymbols", c.oldClassic ? "1" : "0", Settings());
        InitDesignTable(false, 5);
        // Emptied for each case, so that the counts checked at the end of the loop belong to this
        // case alone.
        m_frame.m_heard.clear();
        m_messages.clear();
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            EXPECT_EQ(OptionChecked(d, c.oldClassic ? IDC_DESIGN_CLASSIC : IDC_DESIGN_MODERN), 1);
            // Clicked only on a real change, because ClickOptionBox waits for the state to differ.
            if (c.newClassic != c.oldClassic)
                ClickOptionBox(d, c.newClassic ? IDC_DESIGN_CLASSIC : IDC_DESIGN_MODERN);
            if (c.newScheme != c.oldScheme) {
                auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_DESIGN_COLOR));
                TestDriver::Grab(link);
                CString name;
                // The scheme names have consecutive string ids starting at 4632, so scheme 3 is
                // string 4635. The same text picks the menu entry and is expected in the link
                // afterwards.
                LoadStringTranslated(name, 4632 + UINT(c.newScheme));
                TestDriver::PushPopupMenuChoice(name);
                TestDriver::ClickAt(link, link->m_linkRects[0].CenterPoint());
                EXPECT_TRUE(TestDriver::WaitUntil(
                    [link, &name] { return link->GetWindowTextString() == "<link>" + name + "</link>"; }));
            }
            d.PostMessage(WM_COMMAND, IDOK);
        });
        EXPECT_TRUE(EditDesignOptions(&m_frame));
        ASSERT_TRUE(WaitForPostedMessages());   // the restart command is posted to the main window
        EXPECT_EQ(ReadIniInt("design", "color", -1, Settings()), c.newScheme) << c.oldScheme;
        EXPECT_EQ(ReadIniInt("design", "classicsymbols", -1, Settings()), c.newClassic ? 1 : 0);
        EXPECT_EQ(m_frame.Heard(53333), c.restart ? 1 : 0) << c.oldScheme << " -> " << c.newScheme;
        EXPECT_EQ(m_messages.size(), c.restart ? 1u : 0u);
        // Only the case from 1 to 3 gets here: the new colour must already be in the design table
        // without a restart.
        if (!c.restart && c.newScheme != c.oldScheme) {
            EXPECT_EQ(GetDesignColor(35), GetDesignColorChoice(c.newScheme).color);
        }
    }
}

// The dialog as it opens: modern symbols ticked, the scheme of the settings as the link.
TEST_F(SmallOptionDialogsTest, DesignRendered)
{
    // Only the colour is written; the test sets no symbol choice, so the ticked modern box is what
    // the dialog shows without one.
    WriteIniString("design", "color", "3", Settings());
    TestDriver::PushDialogAnswer([](CDialog& d) {
        ExpectDialogPicture(RenderedPng(&d, "design.png"), d);
        EXPECT_EQ(OptionChecked(d, IDC_DESIGN_MODERN), 1);
        EXPECT_EQ(OptionChecked(d, IDC_DESIGN_CLASSIC), 0);
        CString name;
        LoadStringTranslated(name, 4632 + 3);
        // Guards the next check: with an empty name it would merely compare the link with empty
        // markup.
        EXPECT_FALSE(name.IsEmpty());
        EXPECT_EQ(d.GetDlgItem(IDC_DESIGN_COLOR)->GetWindowTextString(), "<link>" + name + "</link>");
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(EditDesignOptions(&m_frame));
}

}  // namespace
