#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"
#include "ShellTestHost.h"

#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl2.h"
#include "foundation/Translate.h"
#include "shell/HandbuchDlg.h"
#include "shell/ManualPdf.h"
#include "shell/ManualText.h"
#include "../documents/PdfTestUtil.h"
#include "../documents/PdfToolCheck.h"
#include "documents/PdfReader.h"
#include "foundation/ProgramFolders.h"

#include <filesystem>
#include <fstream>

namespace {

// Taken apart by name: the test's data folder need not exist.
const std::string kShippedManual =
    (std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "resources/manual/").string();

/// A small manual: three chapters, links between them, a web link and a
/// word that looks like a file address.
const char* const kSmallManual =
    "# Test manual\n"
    "== eins | Erstes Kapitel\n"
    "Hier beginnt es. Weiter mit [[zwei|Kapitel zwei]] oder [[drei|Kapitel drei]].\n"
    "\n"
    "Mehr auf https://www.example.org/hilfe und file:///etc/passwd\n"
    "== zwei | Zweites Kapitel\n"
    "### Ein Zwischentitel\n"
    "- erster Punkt\n"
    "- zweiter Punkt\n"
    "Zurück zu [[eins|Kapitel eins]], nirgendwohin: [[fehlt|Verweis ohne Ziel]].\n"
    "== drei | Drittes Kapitel\n"
    "Das Ende.\n";

class ManualTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_manualFolder = std::string(m_folders.Path("install/manual/").GetString());
        std::filesystem::create_directories(m_manualFolder);
        GetManualPageState() = ManualPageState();
    }
    void TearDown() override
    {
        CloseHost();
        SetSprachIndex(0);
        GetManualPageState() = ManualPageState();
        ShellTest::TearDown();
    }
    void WriteFile(const char* name, const char* text)
    {
        std::ofstream(m_manualFolder + name, std::ios::binary) << text;
    }
    void CopyShipped()
    {
        for (const char* name : {"manual_de.txt", "update_de.txt"})
            std::filesystem::copy_file(kShippedManual + name, m_manualFolder + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    CHandbuchDlg* OpenHost()
    {
        m_host = std::make_unique<CShellTestHost>();
        EXPECT_TRUE(m_host->Open());
        m_host->ShowLeftBar(false);
        m_app.m_pMainWnd = m_host.get();
        auto* page = new CHandbuchDlg;
        EXPECT_TRUE(m_host->Show(page));
        // The page loads the manual after it is shown, then sizes the list's
        // columns: until then a row has no width and a click meets nothing.
        EXPECT_TRUE(TestDriver::WaitUntil([page] {
            CNewListCtrl2* list = page->GetChapterList();
            return list && list->GetColumnWidth(0) > 0;
        }));
        TestDriver::Grab(m_host.get());
        return page;
    }
    void CloseHost()
    {
        m_app.m_pMainWnd = nullptr;
        if (m_host)
            m_host->Close();
        m_host.reset();
    }
    /// The small manual as the page's PDF in the install folder.
    void WriteSmallManualPdf()
    {
        CManualText manual;
        CStringArray lines;
        SplitToArray(lines, Cp(kSmallManual), "\n");
        manual.Parse(lines);
        ASSERT_TRUE(WriteManualPdf(manual, m_folders.Path("install/manual/manual_de.pdf")));
    }

    std::string m_manualFolder;
    std::unique_ptr<CShellTestHost> m_host;
};

// The manual we ship: every chapter has a title and text, every link leads
// to a chapter, and no chapter has more links than the view makes clickable.
TEST_F(ManualTest, ShippedManualIsWhole)
{
    CManualText manual;
    ASSERT_TRUE(manual.Load((kShippedManual + "manual_de.txt").c_str()));
    EXPECT_GE(manual.GetCount(), 10);
    for (int i = 0; i < manual.GetCount(); ++i) {
        const ManualChapter& chapter = manual.GetChapter(i);
        EXPECT_FALSE(chapter.title.IsEmpty()) << i;
        EXPECT_GT(chapter.lines.GetSize(), 0) << chapter.id;
        std::vector<CString> links;
        const CString text = manual.ToViewText(i, links);
        for (const CString& id : links)
            EXPECT_GE(manual.FindChapter(id), 0) << chapter.id << " -> " << id;
        const int webLinks = text.Find("https://") >= 0 ? 1 : 0;
        EXPECT_LE(int(links.size()) + webLinks + (text.Find("mailto:") >= 0 ? 1 : 0), CNewHtmlCtrl::kActiveRegions)
            << chapter.id;
        EXPECT_EQ(manual.FindChapter(chapter.id), i) << "ids are unique";
    }
    CStringArray notes;
    ASSERT_TRUE(ReadTextLines((kShippedManual + "update_de.txt").c_str(), notes));
    EXPECT_EQ(NotesToViewText(notes).Left(22), CString("<h1>Neu in Tarvelio 10"));
}

// How the file's lines become the view's text.
TEST_F(ManualTest, ChapterText)
{
    CManualText manual;
    CStringArray lines;
    SplitToArray(lines, Cp(kSmallManual), "\n");
    manual.Parse(lines);
    ASSERT_EQ(manual.GetCount(), 3);
    EXPECT_EQ(manual.FindChapter("ZWEI"), 1);
    EXPECT_EQ(manual.FindChapter("fehlt"), -1);
    std::vector<CString> links;
    EXPECT_EQ(manual.ToViewText(1, links),
              Cp("<h1>Zweites Kapitel</h1><br><newline8><b>Ein Zwischentitel</b><br><newline2>"
                 "<tab18>\u2022 erster Punkt <br><tab18>\u2022 zweiter Punkt <br>Zurück zu "
                 "<blue><button>Kapitel eins</button></blue>, nirgendwohin: "
                 "<blue><button>Verweis ohne Ziel</button></blue>. "));
    EXPECT_EQ(links, (std::vector<CString>{"eins", "fehlt"}));
    EXPECT_TRUE(manual.ToViewText(7, links).IsEmpty());
    EXPECT_TRUE(links.empty());
}

// Another interface language uses its own manual when there is one, else the German.
TEST_F(ManualTest, LanguageFallsBackToGerman)
{
    WriteFile("manual_de.txt", kSmallManual);
    SetSprachIndex(2);   // English: code "com"
    EXPECT_EQ(GetManualFile("manual"), m_folders.Path("install/manual/manual_de.txt"));
    WriteFile("manual_com.txt", "== a | Welcome\nText\n");
    EXPECT_EQ(GetManualFile("manual"), m_folders.Path("install/manual/manual_com.txt"));
    SetSprachIndex(0);
    EXPECT_EQ(GetManualFile("manual"), m_folders.Path("install/manual/manual_de.txt"));
}

// The manual PDF the build makes from the shipped manual text: readers
// accept it, its outline names every chapter with the page it begins on,
// and a program run from the build tree finds it.
TEST_F(ManualTest, BuiltManualHasTheChaptersAsOutline)
{
    const std::string built = std::string(TV_BUILD_MANUAL_DIR) + "/manual_de.pdf";
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    std::string report;
    EXPECT_TRUE(QpdfAccepts(built, &report)) << report;

    CManualText text;
    ASSERT_TRUE(text.Load((kShippedManual + "manual_de.txt").c_str()));
    CPdfDocument pdf;
    ASSERT_TRUE(pdf.Load(built.c_str()));
    CIdNameList outline;
    ASSERT_EQ(pdf.ReadOutlines(outline), text.GetCount());
    int last = 0;
    for (int i = 0; i < text.GetCount(); ++i) {
        EXPECT_EQ(outline.m_names.GetAt(i), text.GetChapter(i).title) << i;
        const int page = int(outline.m_ids.GetAt(i));
        EXPECT_GT(page, last) << "every chapter begins a page of its own";
        last = page;
    }
    EXPECT_EQ(outline.m_ids.GetAt(0), 1u);
    EXPECT_LE(last, pdf.GetPageCount());
    const std::vector<std::string> pages = ReadPdfPages(built);
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(Contains(pages[0], "Willkommen bei Tarvelio")) << pages[0].substr(0, 200);
    EXPECT_FALSE(Contains(pages[0], "[[")) << "links are plain text on paper";
    EXPECT_FALSE(Contains(pages[0], "<b>"));

    // Run from the build tree, the program's files are the sources'.
    EXPECT_EQ(GetManualPdfFile(), "") << "not in the install folder, no fallback";
    SetProgramFolders(m_folders.Path("user").GetString(), TV_RESOURCES_DIR);
    const CString found = GetManualPdfFile();
    SetProgramFolders(m_folders.Path("user").GetString(), m_folders.Path("install").GetString());
    EXPECT_EQ(std::string(found.GetString()), built);
}

// The page lists the chapters from the PDF's outline with their pages and
// shows page 1; a manual in the install folder comes before the build's.
TEST_F(ManualTest, ChaptersComeFromTheOutline)
{
    WriteSmallManualPdf();
    WriteFile("update_de.txt", "Neu\nEine Zeile\n");
    CHandbuchDlg* page = OpenHost();
    CNewListCtrl2* list = page->GetChapterList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 0), CString("Erstes Kapitel"));
    EXPECT_EQ(list->GetItemText(1, 0), CString("Zweites Kapitel"));
    EXPECT_EQ(list->GetItemText(2, 1), CString("3"));
    EXPECT_EQ(page->m_viewer.m_fileName, m_folders.Path("install/manual/manual_de.pdf"));
    EXPECT_EQ(page->m_viewer.m_pageCount, 3);
    EXPECT_EQ(page->m_viewer.m_scrollPos, 0);
}

// A double click on a chapter shows its page, also from the notes tab; the
// tab and the place are kept when the page is left and shown again.
TEST_F(ManualTest, ChaptersAndTabs)
{
    WriteSmallManualPdf();
    WriteFile("update_de.txt", "Neu in dieser Version\nEine Zeile\n");
    CHandbuchDlg* page = OpenHost();
    CMyTabCtrl* tabs = page->GetTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->m_count, 2);
    TestDriver::ClickAt(tabs, tabs->m_rects[1].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([] { return GetManualPageState().tab == 1; }));
    EXPECT_TRUE(page->m_notes.IsWindowVisible());
    EXPECT_FALSE(page->m_viewer.IsWindowVisible());
    EXPECT_EQ(page->m_notes.GetWindowTextString(), CString("<h1>Neu in dieser Version</h1><br><newline8>Eine Zeile<br>"));

    CloseHost();
    page = OpenHost();
    EXPECT_EQ(page->GetTabs()->m_selected, 1);
    EXPECT_TRUE(page->m_notes.IsWindowVisible());

    // The list is hidden on the notes tab: choose the chapter as a double click would.
    CNewListCtrl2* list = page->GetChapterList();
    list->SelectOnly(1);
    NMHDR nm{list->GetSafeHwnd(), UINT_PTR(IDC_MANUAL_CHAPTERS), UINT(NM_DBLCLK)};
    page->SendMessage(WM_NOTIFY, IDC_MANUAL_CHAPTERS, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(GetManualPageState().tab, 0);
    EXPECT_TRUE(page->m_viewer.IsWindowVisible());
    CPdfViewer2& viewer = page->m_viewer;
    ASSERT_GT(viewer.m_stripHeight, 0);
    EXPECT_EQ(viewer.m_scrollPos, std::min(viewer.m_stripHeight, viewer.m_scrollMax));

    // The point comes from the list's own geometry: the middle of row 0's
    // title, which the list's hit test must place on that row.
    CRect row;
    ASSERT_TRUE(list->GetItemRect(0, &row, LVIR_LABEL));
    ASSERT_GT(row.Width(), 0);
    const CPoint at = row.CenterPoint();
    ASSERT_EQ(list->HitTest(at), 0);
    TestDriver::DoubleClickAt(list, at);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return viewer.m_scrollPos == 0; }));

    page->ShowPage(2);
    const int kept = viewer.m_scrollPos;
    CloseHost();
    page = OpenHost();
    EXPECT_EQ(page->m_viewer.m_scrollPos, kept);
}

// Without a manual the page lists nothing and shows no page.
TEST_F(ManualTest, MissingManual)
{
    CHandbuchDlg* page = OpenHost();
    EXPECT_EQ(page->GetChapterList()->GetItemCount(), 0);
    EXPECT_EQ(page->m_viewer.m_pageCount, 0);
    EXPECT_FALSE(page->m_viewer.m_document.IsLoaded());
}

// The page with the manual the build made, on both tabs: the tab of what
// is shown in its colour, the chapters in the list, page 1 on its grey
// background with the first chapter's title.
TEST_F(ManualTest, Rendered)
{
    CopyShipped();
    std::filesystem::copy_file(std::string(TV_BUILD_MANUAL_DIR) + "/manual_de.pdf", m_manualFolder + "manual_de.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    CHandbuchDlg* page = OpenHost();
    CWnd* host = m_host.get();
    CNewListCtrl2* list = page->GetChapterList();
    ASSERT_GE(list->GetItemCount(), 10);
    EXPECT_EQ(list->GetItemText(0, 0), CString("Willkommen bei Tarvelio"));
    EXPECT_EQ(list->GetItemText(0, 1), CString("1"));
    const QImage manual = RenderedPng(host, "manual_page.png");
    ASSERT_EQ(manual.size(), ClientSize(host));

    CMyTabCtrl* tabs = page->GetTabs();
    auto inside = [](const CRect& r) { return CPoint(r.left + 2, r.top + 2); };
    EXPECT_EQ(ColourAt(manual, host, tabs, inside(tabs->m_rects[0])), ToQColor(tabs->m_colors[0]));
    EXPECT_NE(ColourAt(manual, host, tabs, inside(tabs->m_rects[1])), ToQColor(tabs->m_colors[1]));

    // Page 1: grey beside it, white paper, the title in its blue near the top.
    CPdfViewer2& viewer = page->m_viewer;
    CRect view;
    viewer.GetClientRect(&view);
    ASSERT_GT(view.Width(), viewer.m_stripWidth);
    const int left = (view.Width() - viewer.m_stripWidth) / 2;
    EXPECT_EQ(ColourAt(manual, host, &viewer, CPoint(2, 40)), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(ColourAt(manual, host, &viewer, CPoint(left + viewer.m_stripWidth - 8, 8)), QColor(Qt::white));
    const double scale = double(viewer.m_stripWidth) / viewer.m_pageWidth;
    CPoint origin(0, 0);
    viewer.ClientToScreen(&origin);
    host->ScreenToClient(&origin);
    int blue = 0;
    for (int y = int(60 * scale); y < int(90 * scale); ++y)
        for (int x = left + int(64 * scale); x < left + int(300 * scale); ++x) {
            const QColor c = manual.pixelColor(origin.x + x, origin.y + y);
            blue += c.blue() > c.red() + 40 ? 1 : 0;
        }
    EXPECT_GT(blue, 20) << "the chapter title";

    page->ShowTab(1);
    const QImage notes = RenderedPng(host, "manual_notes.png");
    ASSERT_EQ(notes.size(), ClientSize(host));
    EXPECT_EQ(ColourAt(notes, host, tabs, inside(tabs->m_rects[1])), ToQColor(tabs->m_colors[1]));
    EXPECT_NE(ColourAt(notes, host, tabs, inside(tabs->m_rects[0])), ToQColor(tabs->m_colors[0]));
    EXPECT_EQ(page->m_notes.GetWindowTextString().Left(22), CString("<h1>Neu in Tarvelio 10"));
}

}  // namespace
