#pragma once
// The cloud tests' world: the shell tests' folders and data file, a cloud
// drive on loopback (tests/cloud/CloudTestServer.h) whose authority the
// program trusts, the real main window on the options page, and the
// synchronised records and tables in the manner of the table module: one
// record type "buchungen" whose download writes a local file, and a table
// list that keeps a cache file per table and applies live changes.
#include <QDir>
#include <deque>
#include <filesystem>
#include <fstream>

#include "../shell/ShellFixture.h"
#include "CloudTestServer.h"

#include "cloud/CloudService.h"
#include "cloud/CloudSettings.h"
#include "cloud/SqlClient.h"
#include "cloud/VarData3.h"
#include "cloud/DriveClient.h"
#include "cloud/XCloudBar.h"
#include "controls/MetroBar.h"
#include "dialogs/CloudFrameServices.h"
#include "dialogs/XProgress.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"

inline CString Cs(const QString& text) { return CString(Utf8ToCp1252(text.toStdString()).c_str()); }

/// A record type: its download copies the drive table into a local file.
class TestRecordType : public ICloudRecordType {
public:
    explicit TestRecordType(const char* name) : m_name(name) {}
    CString LocalPath() const { return GetDataFile(m_name + ".local.json"); }
    bool UploadFirstCopy(XProgress*) override { return true; }
    void ClearLocal() override { DeleteFileQuiet(LocalPath()); }
    bool DownloadToLocal(XProgress* dialog) override
    {
        if (dialog)
            dialog->SetText(m_name);
        XJsonValue result;
        if (!GetDriveClient().QueryItems(m_name, result, 2, ""))
            return false;
        return result["items"].Save(LocalPath());
    }
    bool RebuildNextId() override
    {
        ++m_rebuilt;
        return true;
    }
    CString m_name;
    int m_rebuilt = 0;
};

/// The table list: items per table, a cache file each, live changes applied.
class TestTables : public ICloudTables {
public:
    struct Table {
        CString name;
        XJsonValue items;   // array
    };
    static CString CachePath(const CString& name) { return GetDataFile(name + ".cache.json"); }
    void RemoveAll() override { m_tables.clear(); }
    void AddTableFor(ICloudRecordType& type) override
    {
        m_tables.push_back({static_cast<TestRecordType&>(type).m_name, XJsonValue()});
    }
    bool LoadAll() override
    {
        for (Table& t : m_tables) {
            t.items.Clear();
            t.items.Load(CachePath(t.name));
            if (GetDriveClient().m_offline)
                continue;
            XJsonValue result;
            if (!GetDriveClient().QueryItems(t.name, result, 0, ""))
                return false;
            t.items = result["items"];
            t.items.Save(CachePath(t.name));
        }
        return true;
    }
    bool WriteCaches() override { return true; }
    bool ApplyChange(const XJsonValue& change) override
    {
        for (Table& t : m_tables) {
            if (t.name != change["class"].ToString())
                continue;
            const XJsonValue& items = change["items"];
            for (int i = 0; i < items.GetCount(); ++i)
                t.items.Append(items[i]);
            t.items.Save(CachePath(t.name));
            ++m_applied;
            return true;
        }
        return false;
    }
    /// The ids of table \p name, in order.
    std::vector<int> Ids(const char* name) const
    {
        std::vector<int> ids;
        for (const Table& t : m_tables)
            if (t.name == name)
                for (int i = 0; i < t.items.GetCount(); ++i)
                    ids.push_back(t.items[i]["id"].GetInt());
        return ids;
    }
    std::vector<Table> m_tables;
    std::atomic<int> m_applied{0};
};

class CloudTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Any test may run first: it makes the folder of the pictures.
        QDir().mkpath(QStringLiteral("png"));
        SetHtmlMessageHandler([this](const CString& html, const CString& buttons, UINT, int) {
            m_boxes.push_back(html);
            m_boxButtons.push_back(buttons);
            if (m_boxAnswers.empty())
                return IDCANCEL;
            const int answer = m_boxAnswers.front();
            m_boxAnswers.pop_front();
            return answer;
        });
        SetFullscreenFlag(0);
        RegisterProgramPages();
        m_server = std::make_unique<CloudTestServer>();
        ASSERT_TRUE(m_server->IsListening());
        m_ca = m_folders.Path("ca.pem");
        m_server->WriteCa(m_ca.GetString());
        SetCloudEndpoints({Cs(m_server->Base()), Cs(m_server->LiveUrl()), m_ca, ""});
        XWebSocket::s_retryMs = 500;
        g_cloudPollMs = 30000;
    }
    void TearDown() override
    {
        CloseFrame();
        DestroyCloudService();
        SetCloudFrameServices({});
        // The main window installed the table module's hooks: the next test starts without.
        SetCloudLegacyHooks({});
        SetSqlCacheWriter(nullptr);
        SetDriveRequests(nullptr);
        SetVarData3Context(nullptr);
        m_server.reset();
        g_cloudPollMs = 30000;
        XWebSocket::s_retryMs = 10000;
        ShellTest::TearDown();
    }
    /// The main window on the options page, the cloud module in it, the
    /// record type and tables registered with the service.
    void OpenFrame()
    {
        OpenMainFrame();
        CCloudService& service = GetCloudService();
        auto type = std::make_unique<TestRecordType>("buchungen");
        m_type = type.get();
        service.AddRecordType(std::move(type));
        auto tables = std::make_unique<TestTables>();
        m_tables = tables.get();
        service.SetTables(std::move(tables));
    }
    /// The main window on the options page, with the cloud module as the
    /// program installs it.
    void OpenMainFrame()
    {
        m_mainFrame = new CMainFrame;
        m_app.m_pMainWnd = m_mainFrame;
        ASSERT_TRUE(m_mainFrame->CreateFrame("Tarvelio", WS_POPUP));
        m_mainFrame->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
        m_mainFrame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    /// The program ends: the window goes, then the cloud's exit work.
    void CloseFrame()
    {
        m_app.m_pMainWnd = nullptr;
        if (m_mainFrame && m_mainFrame->GetSafeHwnd())
            m_mainFrame->DestroyWindow();
        m_mainFrame = nullptr;
        if (const auto& shutdown = GetCloudFrameServices().shutdown)
            shutdown();
        m_type = nullptr;
        m_tables = nullptr;
    }
    /// Clicks the command bar's button of \p command.
    void ClickBarCommand(UINT command)
    {
        m_app.OnIdle(0);
        CMetroBar* bar = m_mainFrame->GetCommandBar();
        ASSERT_NE(bar, nullptr);
        const MetroBarButtonArray& buttons = bar->m_pageHalf.m_buttons;
        for (int i = 0; i < buttons.GetSize(); ++i)
            if (buttons[i].command == command) {
                EXPECT_TRUE(buttons[i].visible && buttons[i].enabled) << command;
                EXPECT_GE(buttons[i].image, 0) << command;
                TestDriver::ClickAt(&bar->m_pageHalf, buttons[i].rect.CenterPoint());
                return;
            }
        ADD_FAILURE() << "no button " << command;
    }
    bool BoxShown(UINT id) const
    {
        const CString start = LoadStringId(id).Left(40);
        for (const CString& box : m_boxes)
            if (box.Left(40) == start)
                return true;
        return false;
    }
    static std::string ReadAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<CloudTestServer> m_server;
    CString m_ca;
    CMainFrame* m_mainFrame = nullptr;
    TestRecordType* m_type = nullptr;
    TestTables* m_tables = nullptr;
    std::vector<CString> m_boxes;
    std::vector<CString> m_boxButtons;
    std::deque<int> m_boxAnswers;
};
