// The print preview page as the program shows it: a report laid out into
// the print documents, the preview shown through the main frame, paged,
// zoomed, turned to landscape and written as PDF.
#include "RenderedPicture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ShellFixture.h"

#include "../documents/PdfTestUtil.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/Stammdaten.h"
#include "evaluations/DruckDokument.h"
#include "platform/Printer.h"
#include "evaluations/ReportDruck.h"
#include "evaluations/ReportModel.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/UniDruckenDlg.h"
#include "MainFrameFixture.h"

namespace {

/// Whether the command bar would enable \p id now, and whether it is checked.
std::pair<bool, bool> CommandState(CWnd* frame, UINT id)
{
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, TRUE);
    return {ui.m_bEnabled != FALSE, ui.m_nCheck != 0};
}

/// Environment values set for one test; the old ones come back at its end.
class Umgebung
{
public:
    Umgebung() = default;
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;
    ~Umgebung()
    {
        for (auto it = m_alt.rbegin(); it != m_alt.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }
    void Set(const char* name, const CString& value)
    {
        const char* alt = std::getenv(name);
        m_alt.emplace_back(name, alt ? std::optional<std::string>(alt) : std::nullopt);
        setenv(name, value.GetString(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_alt;
};

class PrintPreviewTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        GetDruckVorschauState() = DruckVorschauState();
        // A report of 80 rows: two portrait pages.
        CReportModel model;
        model.AddRow("<b>Konto\t<b>Betrag", 0);
        for (int i = 0; i < 80; ++i) {
            CString row;
            row.Format("Zeile %d\t%d,00", i + 1, i + 1);
            model.AddRow(row, i + 1);
        }
        model.m_alignments.Add(0);
        model.m_alignments.Add(2);
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        PrintReport(model, g_DruckHoch, false, m_title, 10, 10, 10, 10);
        PrintReport(model, g_DruckQuer, true, m_title, 10, 10, 10, 10);

        RegisterProgramPages();
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageReports, false) || m_mainFrame->ShowView(kPageOptions, false));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        GetDruckVorschauState() = DruckVorschauState();
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    /// Shows the preview as a page that printed does; the page shown then.
    CUniDruckenDlg* ShowPreview()
    {
        EXPECT_TRUE(ShowPrintPagePortrait());
        EXPECT_EQ(m_mainFrame->GetCurrentPageId(), UINT(kPrintPreviewPage));
        return dynamic_cast<CUniDruckenDlg*>(m_mainFrame->GetShownPage());
    }
    void Command(UINT id) { m_mainFrame->SendMessage(WM_COMMAND, id, 0); }
    static CString PageText(CUniDruckenDlg* page) { return GetPlainWindowText(page->GetPageText()); }
    /// Clicks the page text's arrow \p arrow (0 back, 1 forward).
    static void ClickArrow(CUniDruckenDlg* page, int arrow)
    {
        CHtmlTextCtrl* text = page->GetPageText();
        TestDriver::Grab(text);   // the arrows are placed by painting
        ASSERT_EQ(text->m_arrowRects.size(), 2u);
        TestDriver::ClickAt(text, text->m_arrowRects[size_t(arrow)].CenterPoint());
    }

    const CString m_title = Cp("Einnahmen der Gärtnerei\nJanuar 2025");
    CMainFrame* m_mainFrame = nullptr;
};

TEST_F(PrintPreviewTest, PagesZoomsAndTurnsToLandscape)
{
    ASSERT_EQ(g_DruckHoch.GetPageCount(), 2);
    CUniDruckenDlg* page = ShowPreview();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageText(page), CString("Seite 1 von 2"));
    EXPECT_TRUE(page->m_hoch.IsWindowVisible());
    EXPECT_FALSE(page->m_quer.IsWindowVisible());
    EXPECT_EQ(CommandState(m_mainFrame, ID_PREVIEW_LANDSCAPE), std::make_pair(true, false));
    EXPECT_EQ(CommandState(m_mainFrame, ID_PREVIEW_PDF), std::make_pair(true, false));

    // Forward to the last page and no further; back to the first and no further.
    ClickArrow(page, 1);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return PageText(page) == "Seite 2 von 2"; }));
    EXPECT_EQ(page->m_hoch.m_page, 1);
    ClickArrow(page, 1);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return page->m_page == 1 && PageText(page) == "Seite 2 von 2"; }));
    ClickArrow(page, 0);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return PageText(page) == "Seite 1 von 2"; }));
    ClickArrow(page, 0);
    EXPECT_EQ(page->m_page, 0);

    // Zoom: the page is as wide as the preview and scrolls.
    Command(ID_PREVIEW_ZOOM);
    EXPECT_EQ(CommandState(m_mainFrame, ID_PREVIEW_ZOOM), std::make_pair(true, true));
    TestDriver::Grab(&page->m_hoch);
    CRect client;
    page->m_hoch.GetClientRect(&client);
    EXPECT_EQ(page->m_hoch.m_pageRect.Width(), client.Width());
    EXPECT_GT(page->m_hoch.GetScrollMax(), 0);
    page->m_hoch.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(page->m_hoch.m_scrollPos, 10);

    // Landscape switches zoom off and starts at its first page; back in
    // portrait zoom stays off.
    Command(ID_PREVIEW_LANDSCAPE);
    EXPECT_TRUE(page->m_quer.IsWindowVisible());
    EXPECT_FALSE(page->m_hoch.IsWindowVisible());
    EXPECT_EQ(GetDruckVorschauState().zoom, 0);
    EXPECT_EQ(CommandState(m_mainFrame, ID_PREVIEW_ZOOM), std::make_pair(false, false));
    EXPECT_EQ(CommandState(m_mainFrame, ID_PREVIEW_LANDSCAPE), std::make_pair(true, true));
    EXPECT_TRUE(CommandState(m_mainFrame, ID_PREVIEW_PDF).first);   // the own writer does landscape too
    EXPECT_TRUE(TestDriver::RenderToPng(m_mainFrame, "print_preview_quer.png"));
    CString expected;
    expected.Format("Seite 1 von %d", g_DruckQuer.GetPageCount());
    EXPECT_EQ(PageText(page), expected);
    Command(ID_PREVIEW_LANDSCAPE);
    EXPECT_EQ(GetDruckVorschauState().zoom, 0);
    EXPECT_FALSE(page->m_hoch.m_fitWidth);

    // "Zurück" leaves the preview for the page that printed.
    const UINT before = m_mainFrame->GetHistory()[m_mainFrame->GetHistory().GetSize() - 1];
    Command(53262);
    EXPECT_EQ(m_mainFrame->GetCurrentPageId(), before);
}

TEST_F(PrintPreviewTest, OnePageWithoutLandscape)
{
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    g_DruckHoch.AddText("Nur eine Seite", CRect(100, 100, 2000, 200), 0, 12, FALSE);
    CUniDruckenDlg* page = ShowPreview();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageText(page), CString("Seite 1 von 1"));
    EXPECT_FALSE(page->GetPageText()->m_arrowsActiveState);
    EXPECT_EQ(CommandState(m_mainFrame, ID_PREVIEW_LANDSCAPE).first, false);
}

TEST_F(PrintPreviewTest, PdfAndPrintGoToFiles)
{
    CUniDruckenDlg* page = ShowPreview();
    ASSERT_NE(page, nullptr);
    const CString pdf = m_folders.Path("Bericht.pdf");
    TestDriver::PushFileDialogAnswer(pdf);
    Command(ID_PREVIEW_PDF);
    const std::vector<std::string> pages = ReadPdfPages(std::string(pdf.GetString()));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(Contains(pages[0], "Einnahmen der Gärtnerei")) << pages[0];
    EXPECT_TRUE(Contains(pages[1], "Zeile 80")) << pages[1];
    // The save dialog proposed the report's title as the name, in the
    // data file's folder.
    const auto& shown = TestDriver::Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, TestDriver::ModalKind::FileDialog);
    EXPECT_EQ(shown.back().caption, Cp("Einnahmen der Gärtnerei Januar 2025.pdf"));
    EXPECT_EQ(shown.back().folder, m_folders.Path("books/"));

    // A file that cannot be written is said so; a cancelled dialog says nothing.
    TestDriver::PushFileDialogAnswer(m_folders.Path("fehlt/Bericht.pdf"));
    Command(ID_PREVIEW_PDF);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].Find("<h1>Fehler beim Erstellen der Pdf-Datei</h1>"), 0);
    TestDriver::PushFileDialogAnswer("");
    Command(ID_PREVIEW_PDF);
    EXPECT_EQ(m_messages.size(), 1u);

    // Printing the landscape document: the print dialog's printer is a PDF file.
    Command(ID_PREVIEW_LANDSCAPE);
    const CString printed = m_folders.Path("gedruckt.pdf");
    TestDriver::PushPrintDialogAnswer({true, printed, 0, 0});
    Command(ID_PREVIEW_PRINT);
    const std::vector<std::string> printedPages = ReadPdfPages(std::string(printed.GetString()));
    ASSERT_EQ(int(printedPages.size()), g_DruckQuer.GetPageCount());
    EXPECT_TRUE(Contains(printedPages[0], "Januar 2025"));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The page rendered in the default and in the dark scheme: the page of the
// document is white on the page's own background, its text dark.
TEST_F(PrintPreviewTest, Rendered)
{
    for (int scheme : {5, 6}) {
        InitDesignTable(false, scheme);
        CUniDruckenDlg* page = ShowPreview();
        ASSERT_NE(page, nullptr);
        const CString file = scheme == 5 ? "print_preview.png" : "print_preview_dark.png";
        const QImage picture = RenderedPng(m_mainFrame, file);
        ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
        ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
        CNewDCPreview& preview = page->m_hoch;
        const CRect r = preview.m_pageRect;
        // Beside the page: the page's background; inside its margin: white paper.
        EXPECT_EQ(ColourAt(picture, m_mainFrame, &preview, CPoint(2, r.CenterPoint().y)),
                  ToQColor(page->m_areaColor));
        EXPECT_EQ(ColourAt(picture, m_mainFrame, &preview, CPoint(r.CenterPoint().x, r.bottom - 8)),
                  QColor(255, 255, 255));
        // Some dark text lies on the paper.
        int dark = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const QColor c = ColourAt(picture, m_mainFrame, &preview, CPoint(x, y));
                dark += c.isValid() && qGray(c.rgb()) < 100 ? 1 : 0;
            }
        EXPECT_GT(dark, 50);
    }
}

}  // namespace

// "Pdf erstellen" opens where a user keeps files, never among the
// program's own folders: where the last PDF went (also after the program
// started again), else the data file's folder, else the documents folder
// the desktop names. A document without a title is "dokument.pdf".
TEST_F(PrintPreviewTest, PdfGoesWhereTheLastOneWent)
{
    // A home of its own, whose desktop names its documents folder in German.
    const CString home = m_folders.Path("home/");
    ASSERT_TRUE(CreateFolder(home) && CreateFolder(home + ".config") && CreateFolder(home + "Dokumente"));
    ASSERT_TRUE(WriteFileAtomic(home + ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
    Umgebung umgebung;
    umgebung.Set("HOME", home.Left(home.GetLength() - 1));
    umgebung.Set("XDG_CONFIG_HOME", home + ".config");
    const auto proposed = [&] {
        CUniDruckenDlg* page = ShowPreview();
        EXPECT_NE(page, nullptr);
        TestDriver::PushFileDialogAnswer("");   // cancelled: nothing written, nothing kept
        Command(ID_PREVIEW_PDF);
        const auto& shown = TestDriver::Shown();
        return shown.empty() ? std::pair<CString, CString>() : std::pair(shown.back().folder, shown.back().caption);
    };
    const CString name = Cp("Einnahmen der Gärtnerei Januar 2025.pdf");
    EXPECT_EQ(proposed(), std::pair(m_folders.Path("books/"), name));

    // Written elsewhere: that folder is proposed from now on, kept for the
    // computer in data.ini.
    ASSERT_TRUE(CreateFolder(m_folders.Path("berichte")));
    const CString pdf = m_folders.Path("berichte/Januar.pdf");
    TestDriver::PushFileDialogAnswer(pdf);
    Command(ID_PREVIEW_PDF);
    ASSERT_TRUE(FileExists(pdf));
    EXPECT_EQ(CStammdaten().ReadLocal("PdfSavePath", ""), m_folders.Path("berichte/"));
    EXPECT_EQ(proposed(), std::pair(m_folders.Path("berichte/"), name));
    // A failed or cancelled export keeps the folder before.
    TestDriver::PushFileDialogAnswer(m_folders.Path("fehlt/Bericht.pdf"));
    Command(ID_PREVIEW_PDF);
    EXPECT_EQ(CStammdaten().ReadLocal("PdfSavePath", ""), m_folders.Path("berichte/"));

    // The folder gone: the data file's again. A data file in the program's
    // own data folder: the documents folder, never the program's.
    ASSERT_TRUE(std::filesystem::remove_all(m_folders.Path("berichte").GetString()) > 0);
    EXPECT_EQ(proposed(), std::pair(m_folders.Path("books/"), name));
    ActivateDataFile(GetDataFile("meinbuch.tvl"));
    EXPECT_EQ(proposed(), std::pair(home + "Dokumente/", name));

    // A document without a title: "dokument.pdf".
    g_DruckHoch.Clear();
    g_DruckHoch.AddText("Ohne Titel", CRect(100, 100, 2000, 200), 0, 12, FALSE);
    EXPECT_EQ(proposed(), std::pair(home + "Dokumente/", CString("dokument.pdf")));
}
