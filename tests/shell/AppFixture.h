#pragma once
// A test of the program as a whole, headless: the program's folders,
// registry and computer name in a temporary folder, the application object
// started with a command line, the user's answers queued in the test driver.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/TestFolders.h"
#include "../store/StoreTestUtil.h"
#include "dialogs/MainChildDlg.h"
#include "foundation/AppInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/Registry.h"
#include "foundation/Stammdaten.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "platform/TestDriver.h"
#include "shell/DataFileChoice.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/Tarvel2App.h"
#include "store/DataFile.h"
#include "store/VarBase.h"

class AppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        GetRecentFiles().RemoveAll();
        SetDataFileChanged(false);
        GetMainStore().SetTiming(FastTiming());
        GetSecondStore().SetTiming(FastTiming());
        // German interface and date format, whatever the machine's locale.
        const CString key = GetUserRegistryPath("Tarvelio10");
        WriteRegistryString(key, "Language", "0");
        WriteRegistryString(key, "DateFormat", "0");
        // No test asks the maker's update service at start-up.
        CStammdaten().WriteGlobal("AutoUpdateService", "0");
    }
    void TearDown() override
    {
        Stop();
        m_app.reset();
        SetDataFileChanged(false);
        GetRecentFiles().RemoveAll();
        SetDataFilePrompts(nullptr);
        GetMainStore().SetFileName("");
        TestDriver::Reset();
    }

    /// Runs the start-up with \p commandLine; its result. \p startFileUnusable:
    /// an argument named a file whose name the program cannot hold.
    bool Start(const CString& commandLine = CString(), bool startFileUnusable = false)
    {
        m_app = std::make_unique<Ctarvel2App>();
        m_app->m_commandLine = commandLine;
        // The arguments as a shell splits an unquoted line.
        const CTokenList words(commandLine, " ");
        for (int i = 0; i < words.GetCount(); ++i)
            if (!words.GetAt(i).IsEmpty())
                m_app->m_arguments.push_back(words.GetAt(i));
        m_app->m_startFileUnusable = startFileUnusable;
        return Run();
    }
    /// Runs the start-up with the program's arguments \p arguments (UTF-8),
    /// taken as the program's entry takes them.
    bool StartWithArguments(const std::vector<std::string>& arguments)
    {
        m_app = std::make_unique<Ctarvel2App>();
        std::vector<std::string> copies = arguments;
        std::string program = "tarvelio";
        std::vector<char*> argv{program.data()};
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        m_app->TakeArguments(int(argv.size()) - 1, argv.data());
        return Run();
    }
    bool Run()
    {
        m_app->m_versionFile = m_folders.Path("version.htm");
        m_started = true;
        return m_app->InitInstance() != FALSE;
    }
    /// Ends the program as its entry does: the main window goes, then the exit.
    void Stop()
    {
        if (!m_app || !m_started)
            return;
        m_started = false;
        if (CWnd* main = m_app->m_pMainWnd; main && main->GetSafeHwnd())
            main->DestroyWindow();
        m_app->ExitInstance();
    }

    CMainFrame* Frame() const { return m_app ? m_app->GetMainFrame() : nullptr; }
    UINT Page() const { return Frame() ? Frame()->GetCurrentPageId() : UINT(-1); }
    std::vector<UINT> History() const
    {
        std::vector<UINT> out;
        if (Frame())
            for (DWORD id : Frame()->GetHistory())
                out.push_back(UINT(id));
        return out;
    }
    /// Sends a command to the main window as a button or key would.
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }

    CString DataFolderFile(const char* name) const { return m_folders.Path("user/daten/") + name; }
    /// True when a message box showed a text beginning like string \p id.
    static bool BoxShown(UINT id)
    {
        CString start = LoadStringId(id).Left(40);
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            if (e.kind == TestDriver::ModalKind::MessageBox && e.text.Left(40) == start)
                return true;
        return false;
    }
    /// The open command choosing \p path in the file dialog: with recent
    /// files the open dialog shows them and opens its file dialog at once.
    static void ChooseInOpenDlg(const CString& path)
    {
        if (GetRecentFiles().GetSize() > 0)
            TestDriver::PushDialogAnswer([](CDialog&) {});
        TestDriver::PushFileDialogAnswer(path);
    }
    /// The open dialog that is cancelled after its file dialog (whose answers
    /// are queued separately).
    static void CancelOpenDlgAfterItsFileDialog()
    {
        TestDriver::PushDialogAnswer([](CDialog& d) { d.PostMessage(WM_COMMAND, IDCANCEL); });
    }
    /// The file step of a new bookkeeping where the data folder cannot be
    /// written: a name in the save dialog, then the file is made there.
    void NewFileInSaveDialog()
    {
        const CString path = ChooseNewDataFile(LoadStringId(132), Frame());
        if (!path.IsEmpty())
            CreateDefaultDataFile(path);
    }
    /// The next package is unpacked to \p target, typed into the unpack dialog.
    static void TypeUnpackTarget(const CString& target)
    {
        TestDriver::PushDialogAnswer([target](CDialog& d) {
            d.SetDlgItemText(1271, target);
            d.PostMessage(WM_COMMAND, IDOK);
        });
    }
    static int Count(TestDriver::ModalKind kind)
    {
        int n = 0;
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    TestFolders m_folders;
    std::unique_ptr<Ctarvel2App> m_app;
    bool m_started = false;
};
