// The main frame: page switching, the back history, command routing, the
// window's bridge and pictures of the window.
#include "AppFixture.h"

#include <QImage>
#include <QWidget>
#include <atomic>
#include <thread>

#include "PostedMessages.h"
#include "RenderedPicture.h"

#include "cashbook/BuchungSuche.h"
#include "controls/NewListCtrl3.h"
#include "controls/OptionCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewDialogBar.h"
#include "dialogs/NewHelpCtrl.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonValue.h"
#include "foundation/MainWndBridge.h"
#include "resources/resource.h"
#include "shell/HomeDlg.h"
#include "shell/OptionDlg.h"
#include "shell/DocumentsDlg.h"
#include "shell/PlaceholderPage.h"
#include "shell/ShellValues.h"

namespace {

/// A page that takes the journal command itself and says when it is left.
class CJournalTakingPage : public CMainChildDlg
{
public:
    CJournalTakingPage() : CMainChildDlg(IDD_PLACEHOLDER_PAGE) { AddBarCommand(53262); }
    static inline int s_journal = 0;
    static inline int s_left = 0;
    void OnLeave() override { ++s_left; }

protected:
    void OnJournal() { ++s_journal; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CJournalTakingPage, CMainChildDlg)
    ON_COMMAND(32790, &CJournalTakingPage::OnJournal)
END_MESSAGE_MAP()

/// Registers the test page as page \p page while it lives.
struct PageRegistration {
    UINT page;
    explicit PageRegistration(UINT p) : page(p) { RegisterPage(p, [] { return new CJournalTakingPage; }); }
    ~PageRegistration() { RegisterPage(page, nullptr); }
};

/// Whether the command bar would enable \p id now.
bool IsEnabled(CWnd* frame, UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, TRUE);
    return ui.m_bEnabled != FALSE;
}

}  // namespace

class FrameTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        Frame()->ClearHistory();
    }
};

TEST_F(FrameTest, SwitchingRecordsTheHistoryAndBackReturns)
{
    ASSERT_EQ(Page(), UINT(kPageOptions));
    Command(32792);   // 5
    Command(32791);   // 6
    Command(32792);   // 5
    EXPECT_EQ(History(), (std::vector<UINT>{1, 5, 6}));
    Command(53262);
    EXPECT_EQ(Page(), 6u);
    EXPECT_EQ(History(), (std::vector<UINT>{1, 5}));

    // The same page again is built anew and records nothing.
    CMainChildDlg* before = Frame()->GetShownPage();
    EXPECT_TRUE(Frame()->ShowView(6, false));
    EXPECT_NE(Frame()->GetShownPage(), before);
    EXPECT_EQ(History(), (std::vector<UINT>{1, 5}));

    // A number outside the page table fails, but the page left is recorded.
    EXPECT_FALSE(Frame()->ShowView(19, false));
    EXPECT_FALSE(Frame()->ShowView(kPrintPreviewPage, false));
    EXPECT_EQ(Page(), 6u);
    EXPECT_EQ(History(), (std::vector<UINT>{1, 5, 6, 6}));
}

TEST_F(FrameTest, HomeClearsTheHistoryAndBackStopsAtItsEnd)
{
    Command(32782);   // 3
    Command(32790);   // 7
    Command(33020);   // home
    EXPECT_EQ(Page(), UINT(kPageHome));
    EXPECT_EQ(History(), (std::vector<UINT>{7}));
    EXPECT_TRUE(IsEnabled(Frame(), 53262));
    Command(53262);
    EXPECT_EQ(Page(), 7u);
    EXPECT_TRUE(History().empty());
    EXPECT_FALSE(IsEnabled(Frame(), 53262));
    Command(53262);
    EXPECT_EQ(Page(), 7u);
}

TEST_F(FrameTest, ThePrintPreviewIsRecordedOnceAndBackLeavesIt)
{
    PageRegistration registration(kPrintPreviewPage);
    Command(32792);
    EXPECT_TRUE(Frame()->ShowPrintPage());
    EXPECT_TRUE(Frame()->ShowPrintPage());
    EXPECT_EQ(Page(), UINT(kPrintPreviewPage));
    EXPECT_EQ(History(), (std::vector<UINT>{1, 5}));
    // From the preview to another page and back: the preview is not built again.
    Command(32791);
    EXPECT_EQ(History(), (std::vector<UINT>{1, 5, kPrintPreviewPage}));
    Command(53262);
    EXPECT_EQ(Page(), UINT(kPageTotals));
    EXPECT_EQ(History(), (std::vector<UINT>{1, 5}));
    Command(53262);
    EXPECT_EQ(Page(), UINT(kPageReports));
}

TEST_F(FrameTest, IdleTimeUpdatesTheCommandBar)
{
    CMetroBarCtrl& bar = Frame()->GetCommandBar()->m_pageHalf;
    auto backEnabled = [&bar] {
        const int i = bar.m_buttons.Find(53262);
        return i >= 0 && bar.m_buttons[i].enabled != 0;
    };
    Command(32792);
    RunIdleProcessing();
    EXPECT_TRUE(backEnabled());
    Frame()->ClearHistory();   // the bar learns it at idle time
    EXPECT_TRUE(backEnabled());
    RunIdleProcessing();
    EXPECT_FALSE(backEnabled());
}

TEST_F(FrameTest, ManualAndAboutCommands)
{
    // The manual command shows the manual page (design id 14).
    Command(53258);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageManual); }));
    TestDriver::PushDialogResult(IDOK);
    Command(53301);   // info: the about box
    ASSERT_TRUE(TestDriver::WaitUntil([] { return Count(TestDriver::ModalKind::Dialog) > 0; }));
    ASSERT_TRUE(WaitForPostedMessages());
    ASSERT_EQ(Count(TestDriver::ModalKind::Dialog), 1);
    EXPECT_EQ(TestDriver::Shown()[0].id, UINT(IDD_ABOUT));
}

// Every page of the table is one of the program's own: a page whose
// registration got lost would show the placeholder.
TEST_F(FrameTest, EveryPageOfTheTableCanBeShown)
{
    for (UINT page = 0; page <= kLastPage; ++page) {
        const int command = int(GetPageCommand(page));
        Command(UINT(command));
        EXPECT_EQ(Page(), page) << command;
        EXPECT_TRUE(HasRegisteredPage(page)) << page;
        CMainChildDlg* shown = Frame()->GetShownPage();
        ASSERT_NE(shown, nullptr) << page;
        EXPECT_EQ(dynamic_cast<CPlaceholderPage*>(shown), nullptr) << "page " << page << " shows the placeholder";
        EXPECT_NE(shown->m_nIDTemplate, UINT(IDD_PLACEHOLDER_PAGE)) << page;
    }
    // A number without a page shows the placeholder that names it.
    RegisterPage(kPageOther, nullptr);
    Command(GetPageCommand(kPageOther));
    auto* placeholder = dynamic_cast<CPlaceholderPage*>(Frame()->GetShownPage());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->m_page, UINT(kPageOther));
    RegisterProgramPages();
    EXPECT_EQ(CPlaceholderPage::PageName(kPageCash), "Kasse");
    EXPECT_EQ(CPlaceholderPage::PageName(kPageJournalChoose), "Buchung w\xe4hlen");
}

TEST_F(FrameTest, CommandsReachTheShownPageFirst)
{
    PageRegistration registration(kPageReports);
    CJournalTakingPage::s_journal = 0;
    CJournalTakingPage::s_left = 0;
    Command(32792);
    ASSERT_NE(dynamic_cast<CJournalTakingPage*>(Frame()->GetShownPage()), nullptr);
    Command(32790);   // the page takes it: no switch to the journal
    EXPECT_EQ(CJournalTakingPage::s_journal, 1);
    EXPECT_EQ(Page(), UINT(kPageReports));
    Command(32791);   // not the page's: the frame shows the totals
    EXPECT_EQ(Page(), UINT(kPageTotals));
    EXPECT_EQ(CJournalTakingPage::s_left, 1);
}

TEST_F(FrameTest, TheLeftBarAndTheCommandBarFollowThePage)
{
    CNewDialogBar* left = Frame()->GetLeftBar();
    ASSERT_NE(left, nullptr);
    CMetroBar* bar = Frame()->GetCommandBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->m_pageHalf.m_buttons.Find(53262), 0);
    auto shown = [](CWnd* w) { return (w->GetStyle() & WS_VISIBLE) != 0; };

    // Split view: the bar on the left, the page right of it below the command bar.
    Command(32782);
    EXPECT_TRUE(shown(left));
    CRect barRect, leftRect, pageRect;
    bar->GetWindowRect(&barRect);
    left->GetWindowRect(&leftRect);
    Frame()->GetShownPage()->GetWindowRect(&pageRect);
    EXPECT_EQ(pageRect.top, barRect.bottom);
    EXPECT_EQ(pageRect.left, leftRect.right);
    EXPECT_EQ(leftRect.top, barRect.bottom);

    // The manual and the home page never show it; full screen hides it.
    Command(32920);
    EXPECT_FALSE(shown(left));
    Command(32782);
    EXPECT_TRUE(shown(left));
    Command(33026);
    EXPECT_FALSE(shown(left));
    Frame()->GetShownPage()->GetWindowRect(&pageRect);
    EXPECT_EQ(pageRect.left, barRect.left);
    // The tab bar at the bottom went at the first page change.
    ASSERT_NE(Frame()->GetBottomBar(), nullptr);
    EXPECT_FALSE(shown(Frame()->GetBottomBar()));
}

TEST_F(FrameTest, FullScreenAndSplitViewKeepThePage)
{
    Command(32782);
    Command(33026);
    EXPECT_EQ(GetFullscreenFlag(), 1);
    EXPECT_EQ(CStammdaten().GetFullscreen(), 1);
    EXPECT_EQ(Page(), UINT(kPageCash));
    Command(33025);
    EXPECT_EQ(GetFullscreenFlag(), 0);
    EXPECT_EQ(CStammdaten().GetFullscreen(), 0);
    EXPECT_EQ(Page(), UINT(kPageCash));
}

TEST_F(FrameTest, KeysReachTheAcceleratorsWhileThePageIsActive)
{
    Frame()->SetActiveWindow();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return IsInActiveWindow(Frame()->GetShownPage()) != FALSE; }));
    TestDriver::PressKey(VK_F1, false, false, false, Frame()->GetShownPage());
    EXPECT_EQ(Page(), UINT(kPageManual));
    // F2 and Ctrl+F open the search; Cancel stays, OK shows the results.
    GetBuchungSuche().Reset();
    TestDriver::PushDialogResult(IDCANCEL);
    TestDriver::PressKey(VK_F2, false, false, false, Frame()->GetShownPage());
    EXPECT_EQ(Page(), UINT(kPageManual));
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SUCHEN_TEXT, "45,78");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PressKey('F', false, true, false, Frame()->GetShownPage());
    EXPECT_EQ(Page(), UINT(kPageSearchResult));
    EXPECT_EQ(GetBuchungSuche().m_betrag, 4578);
    ASSERT_EQ(Count(TestDriver::ModalKind::Dialog), 2);
    EXPECT_EQ(TestDriver::Shown().back().id, UINT(IDD_SUCHEN));
    GetBuchungSuche().Reset();
}

// "Konto wählen..." in the search opens the account chooser; the account
// double-clicked there narrows the search.
TEST_F(FrameTest, TheSearchChoosesItsAccountInTheAccountChooser)
{
    Frame()->SetActiveWindow();
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return IsInActiveWindow(Frame()->GetShownPage()) != FALSE; }));
    GetBuchungSuche().Reset();
    CString chosen;
    TestDriver::PushDialogAnswer([&chosen](CDialog& d) {
        TestDriver::PushDialogAnswer([&chosen](CDialog& k) {
            auto* list = dynamic_cast<CNewListCtrl3*>(k.GetDlgItem(IDC_AUSWAHL_LIST));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(TestDriver::WaitUntil([list] { return list->GetItemCount() > 0; }));
            chosen = list->GetItemText(0, 0);
            CRect r;
            list->GetItemRect(0, &r, LVIR_BOUNDS);
            TestDriver::DoubleClickAt(list, r.CenterPoint());
        });
        auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_SUCHEN_KONTO));
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(TestDriver::WaitUntil([link] { return !link->m_linkRects.empty(); }));
        TestDriver::PushPopupMenuChoice("Konto w\xe4hlen...");
        TestDriver::ClickAt(link, link->m_linkRects.front().CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&chosen, link] {
            return !chosen.IsEmpty() && link->GetWindowTextString().Find(chosen.Left(4)) >= 0;
        }));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PressKey(VK_F2, false, false, false, Frame()->GetShownPage());
    EXPECT_EQ(Page(), UINT(kPageSearchResult));
    ASSERT_GT(atoi(chosen), 0);
    EXPECT_EQ(GetBuchungSuche().m_kontoAktiv, 1);
    EXPECT_EQ(GetBuchungSuche().m_konto, atoi(chosen));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    GetBuchungSuche().Reset();
}

TEST_F(FrameTest, AWorkerThreadsMessageBoxIsShownByTheMainWindow)
{
    ASSERT_TRUE(HasMainWndHandler());
    TestDriver::PushMessageBoxAnswer(IDNO);
    std::atomic<int> answer = 0;
    std::thread worker([&answer] {
        answer = ShowHtmlQuestion("<h1>Weiter?</h1>", CString(), MB_YESNO | MB_ICONQUESTION);
    });
    const bool answered = TestDriver::WaitUntil([&answer] { return answer != 0; });
    if (!answered)
        ClearMainWndHandler();   // a question still queued is answered: the worker ends
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(Count(TestDriver::ModalKind::MessageBox), 1);
    // A request without a value is answered with 0.
    EXPECT_EQ(Frame()->OnUiCommand(4711, nullptr), 0);
}

TEST_F(FrameTest, TheWindowRendersWithTheOptionsAndTheDocumentsPage)
{
    QWidget* w = Frame()->GetWidget();
    w->showNormal();
    Frame()->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER);
    ASSERT_TRUE(TestDriver::WaitUntil([w] { return w->isVisible() && w->size() == QSize(1280, 800); }));
    Command(32800);
    // The options page below the command bar: the bar and the tiles in their colours.
    const QImage options = RenderedPng(Frame(), "main_options.png");
    ASSERT_EQ(options.size(), QSize(1280, 800));
    ASSERT_NE(Frame()->GetCommandBar(), nullptr);
    ExpectCommandBar(options, Frame(), *Frame()->GetCommandBar());
    auto* optionPage = dynamic_cast<COptionDlg*>(Frame()->GetShownPage());
    ASSERT_NE(optionPage, nullptr);
    ASSERT_NE(optionPage->GetTiles(), nullptr);
    EXPECT_EQ(ColourAtBottomRight(options, Frame(), optionPage->GetTiles()),
              ToQColor(optionPage->GetTiles()->m_background));

    // The documents page, the last one that was a placeholder, in the page's background.
    Command(33123);
    const QImage documents = RenderedPng(Frame(), "main_documents.png");
    ASSERT_EQ(documents.size(), QSize(1280, 800));
    auto* shown = dynamic_cast<DocumentsDlg*>(Frame()->GetShownPage());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(ColourAtBottomRight(documents, Frame(), shown), ToQColor(DialogBackground(*shown)));

    // Full screen, the home page: it covers the whole window in its colour.
    Command(33026);
    Command(33020);
    const QImage home = RenderedPng(Frame(), "main_home.png");
    ASSERT_EQ(home.size(), QSize(1280, 800));
    auto* homePage = dynamic_cast<CHomeDlg*>(Frame()->GetShownPage());
    ASSERT_NE(homePage, nullptr);
    EXPECT_EQ(ColourAt(home, Frame(), Frame(), CPoint(2, 2)), ToQColor(homePage->m_pageColor));
    EXPECT_EQ(ColourAt(home, Frame(), Frame(), CPoint(2, 797)), ToQColor(homePage->m_pageColor));
}
