#pragma once
// The real main window over the hand-made sample bookkeeping
// (tests/evaluations/Musterbuchhaltung.h), made the open data file as after
// opening it, in colour scheme m_scheme.
#include "MainFrameFixture.h"
#include "ShellFixture.h"

#include "../evaluations/Musterbuchhaltung.h"
#include "cashbook/JournalFilter.h"
#include "controls/DesignTable.h"
#include "dialogs/PageHost.h"
#include "dialogs/ZeitraumUi.h"
#include "evaluations/ReportParameter.h"
#include "foundation/AppInfo.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ReportDlg.h"
#include "shell/ShellValues.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/Konto.h"

#include <QDir>

class SampleMainFrameTest : public MusterBuchhaltungTest
{
protected:
    /// The sample file as the open data file and the program's settings as
    /// at start-up; the main window is not open yet (OpenMainFrame).
    void SetUp() override
    {
        TestDriver::Reset();
        MusterBuchhaltungTest::SetUp();
        ActivateDataFile(GetMainStore().GetFileName());
        GetEuLandArray().Load();
        CAppInfo::Get().FillForTarvelio();
        InitDesignTable(false, m_scheme);
        SetShellCommandImages();
        SetFullscreenFlag(0);
        InstallZeitraumUi();
        GetJournalFilter().Reset();
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        GetJournalFilter().Reset();
        MusterBuchhaltungTest::TearDown();
    }

    /// Opens the main window with the program's pages on the options page.
    void OpenMainFrame()
    {
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    /// The page shown, if it is a \p T.
    template <class T> T* ShownPage()
    {
        return GetPageHost() ? dynamic_cast<T*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    /// Sends \p command to the main window; true once page \p pageId, a \p T, shows.
    template <class T> [[nodiscard]] bool OpenPage(UINT command, UINT pageId)
    {
        m_mainFrame->PostMessage(WM_COMMAND, command, 0);
        return TestDriver::WaitUntil([&] { return ShownPage<T>() && m_mainFrame->GetCurrentPageId() == pageId; });
    }
    /// The rent account (4210) merges its bookings into one collective booking.
    static void MergeRentBookings()
    {
        CKonto miete;
        while (miete.ReadNext())
            if (miete.m_nummer == 4210)
                break;
        ASSERT_EQ(miete.m_nummer, 4210);
        miete.m_zusammenfassen = 1;
        ASSERT_TRUE(GetMainStore().SaveRecord(miete));
    }

    int m_scheme = 6;   // dark
    TestFolders m_folders;
    CWinApp m_app;
    CMainFrame* m_mainFrame = nullptr;
};

/// The same, open on the options page, with the report page's choices as at
/// start-up: the profit and loss account over 2024.
class SampleReportFrameTest : public SampleMainFrameTest
{
protected:
    void SetUp() override
    {
        SampleMainFrameTest::SetUp();
        CReportDlg::s_kind = kReportGuv;
        CReportDlg::s_monateRichtung = 2;
        CReportDlg::s_monateJahr = 2024;
        CReportDlg::s_finanzkonto = 0;
        GetReportZeitraum().InitDMY(1, 1, 2024, 31, 12, 2024);
        ASSERT_NO_FATAL_FAILURE(OpenMainFrame());
    }
};
