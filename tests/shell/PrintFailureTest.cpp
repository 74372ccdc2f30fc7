// Printing from the print preview when nothing can be printed: without a
// printer the user is told so (and no empty print dialog is shown), and a
// job the printer does not take is reported too; a cancelled print dialog
// says nothing.
#include "ShellFixture.h"

#include "MainFrameFixture.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/ReportDruck.h"
#include "evaluations/ReportModel.h"
#include "platform/Printer.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/UniDruckenDlg.h"

namespace {

class PrintFailureTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        GetDruckVorschauState() = DruckVorschauState();
        CReportModel model;
        model.AddRow("<b>Konto\t<b>Betrag", 0);
        model.AddRow("Kasse\t10,00", 1);
        model.m_alignments.Add(0);
        model.m_alignments.Add(2);
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        PrintReport(model, g_DruckHoch, false, "Bericht", 10, 10, 10, 10);
        RegisterProgramPages();
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(ShowPrintPagePortrait());
        ASSERT_EQ(m_mainFrame->GetCurrentPageId(), UINT(kPrintPreviewPage));
    }
    void TearDown() override
    {
        TestDriver::SetPrinterInstalled(true);
        CloseTestMainFrame(m_app, m_mainFrame);
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        GetDruckVorschauState() = DruckVorschauState();
        ShellTest::TearDown();
    }
    void Print() { m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PRINT, 0); }

    CMainFrame* m_mainFrame = nullptr;
};

TEST_F(PrintFailureTest, WithoutAPrinterTheUserIsTold)
{
    TestDriver::SetPrinterInstalled(false);
    const int dialogs = TestDriver::PrintDialogCount();
    Print();
    EXPECT_EQ(TestDriver::PrintDialogCount(), dialogs);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("<h1>Kein Drucker eingerichtet</h1>"), 0) << m_messages[0].GetString();
    // The preview stays.
    EXPECT_EQ(m_mainFrame->GetCurrentPageId(), UINT(kPrintPreviewPage));
}

TEST_F(PrintFailureTest, AJobThePrinterRefusesIsReportedACancelNot)
{
    TestDriver::PushPrintDialogAnswer({false, CString(), 0, 0});
    Print();
    EXPECT_TRUE(m_messages.empty());
    // The "printer" is a file in a folder that does not exist: the job cannot start.
    TestDriver::PushPrintDialogAnswer({true, m_folders.Path("fehlt/gedruckt.pdf"), 0, 0});
    Print();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("<h1>Drucken fehlgeschlagen</h1>"), 0) << m_messages[0].GetString();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
