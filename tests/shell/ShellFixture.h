#pragma once
// The shell tests' world: program folders in a temporary folder, a fresh
// data file made the open one, the default design with the command images
// of the navigation, and a main window that records the commands it hears.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "../foundation/TestFolders.h"
#include "../store/StoreTestUtil.h"
#include "cashbook/Buchung.h"
#include "controls/DesignTable.h"
#include "foundation/AppInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/SymbolNames.h"
#include "platform/App.h"
#include "platform/Cp1252.h"
#include "platform/TestDriver.h"

#include <QBuffer>
#include <QImage>
#include "store/DataFile.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

/// A UTF-8 text of the test source as the program's Windows-1252 text.
inline CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

/// A main window that records the commands reaching it.
class CRecordingFrame : public CWnd
{
public:
    std::vector<UINT> m_heard;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override
    {
        if (nCode == int(CN_COMMAND) && !pHandlerInfo) {
            m_heard.push_back(nID);
            return TRUE;
        }
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    int Heard(UINT id) const { return int(std::count(m_heard.begin(), m_heard.end(), id)); }
};

/// The symbols of the main commands, as the start-up sets them.
inline void SetShellCommandImages()
{
    ClearCommandImages();
    const std::pair<UINT, const char*> kImages[] = {
        {32782, "Table"},   {32783, "Environment"}, {33047, "Import"},         {33123, "Mail"},
        {32893, "view"},    {32790, "Book"},        {33101, "FolderDocument"}, {32791, "Notebook"},
        {32792, "printer"}, {32793, "Color"},       {32815, "document"},       {32804, "FolderDocument"},
        {32800, "Gear"},    {32920, "Question"},    {53256, "Exit"},           {32818, "Disk"},
        {32819, "copy"},    {33086, "Mail"},        {32806, "FolderInto"},     {32777, "printer"},
        {57664, "info"},    {33016, "WindowWidth"}};
    for (const auto& [command, name] : kImages)
        SetCommandImage(command, UINT(FindSymbolName(name)));
}

class ShellTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        CAppInfo::Get().FillForTarvelio();
        InitDesignTable(false, 5);
        SetShellCommandImages();
        m_oldHandler = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            m_messages.push_back(html);
            return m_answer;
        });
        GetMainStore().SetTiming(FastTiming());
        SetDataFileChanged(false);
        CreateFolder(m_folders.Path("books"));
        OpenBook("Meine Buchhaltung.tvl");
        ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "Tarvelio", WS_POPUP, CRect(0, 0, 1280, 800), nullptr, 0));
        m_frame.ShowWindow(SW_SHOW);
        m_app.m_pMainWnd = &m_frame;
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        if (m_frame.GetSafeHwnd())
            m_frame.DestroyWindow();
        SetDataFileChanged(false);
        GetMainStore().SetFileName("daten.vdt");
        SetHtmlMessageHandler(m_oldHandler);
    }

    /// Makes a new data file named \p name the open one.
    void OpenBook(const char* name)
    {
        ActivateDataFile(m_folders.Path("books/") + name);
        GetOptionTable().Load();
    }
    DWORD AddBuchung(const CDatum& datum, int32_t betrag, int mark = 0)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = 8400;
        b.m_betrag = betrag;
        b.m_markierung = mark;
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }

    TestFolders m_folders;
    CWinApp m_app;
    CRecordingFrame m_frame;
    std::vector<CString> m_messages;
    int m_answer = 1;   ///< the button every message box answers with
    HtmlMessageHandler m_oldHandler;
};
