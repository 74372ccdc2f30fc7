#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"
#include "ShellTestHost.h"

#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl2.h"
#include "foundation/Translate.h"
#include "shell/HandbuchDlg.h"
#include "shell/ManualText.h"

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
            return list && list->GetColumnWidth(0) > 0 && !page->m_view.GetWindowTextString().IsEmpty();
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
    /// Clicks region \p index of the manual's view and waits until \p done;
    /// then paints the view, which places the regions of what it shows now.
    static void ClickRegion(CHandbuchDlg* page, int index, const std::function<bool()>& done)
    {
        const CRect r = page->m_view.m_regions[index].rect;
        ASSERT_FALSE(r.IsRectEmpty()) << index;
        TestDriver::ClickAt(&page->m_view, CPoint(r.left + 2, r.CenterPoint().y - page->m_view.m_scrollPos));
        EXPECT_TRUE(TestDriver::WaitUntil(done)) << index;
        TestDriver::Grab(&page->m_view);
    }
    static std::function<bool()> ChapterIs(int chapter)
    {
        return [chapter] { return GetManualPageState().chapter == chapter; };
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

// The page lists the chapters, shows the first, and its links lead to
// other chapters; a link without a chapter and a file address open nothing.
TEST_F(ManualTest, FollowsLinks)
{
    WriteFile("manual_de.txt", kSmallManual);
    WriteFile("update_de.txt", "Neu\nEine Zeile\n");
    CHandbuchDlg* page = OpenHost();
    CNewListCtrl2* list = page->GetChapterList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 0), CString("Zweites Kapitel"));
    EXPECT_EQ(list->GetItemText(2, 1), CString("3"));
    EXPECT_EQ(GetManualPageState().chapter, 0);
    EXPECT_EQ(page->m_links, (std::vector<CString>{"zwei", "drei"}));
    // The file was written as UTF-8 without a byte-order mark: its umlauts arrive.
    EXPECT_EQ(page->m_manual.GetChapter(1).lines[3].Left(9), Cp("Zurück zu"));

    // Regions of chapter one: the two chapter links, then the web address.
    ASSERT_EQ(page->m_view.m_regions[2].kind, CNewHtmlCtrl::kWebLink);
    EXPECT_TRUE(page->m_view.m_regions[3].rect.IsRectEmpty());   // the file address is no link
    ClickRegion(page, 2, [] { return !TestDriver::OpenedUrls().empty(); });
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(TestDriver::OpenedUrls(), std::vector<CString>{"https://www.example.org/hilfe"});
    EXPECT_EQ(GetManualPageState().chapter, 0);

    ClickRegion(page, 1, ChapterIs(2));
    EXPECT_EQ(list->GetNextSelected(nullptr), 2);
    page->ShowChapter(1);
    TestDriver::Grab(&page->m_view);
    ClickRegion(page, 1, [] { return true; });   // "Verweis ohne Ziel": it leads nowhere
    ASSERT_TRUE(WaitForPostedMessages());
    EXPECT_EQ(GetManualPageState().chapter, 1);
    ClickRegion(page, 0, ChapterIs(0));
}

// A double click on a chapter shows it, also from the notes tab; the tab is
// kept when the page is left and shown again.
TEST_F(ManualTest, ChaptersAndTabs)
{
    WriteFile("manual_de.txt", kSmallManual);
    WriteFile("update_de.txt", "Neu in dieser Version\nEine Zeile\n");
    CHandbuchDlg* page = OpenHost();
    CMyTabCtrl* tabs = page->GetTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->m_count, 2);
    TestDriver::ClickAt(tabs, tabs->m_rects[1].CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([] { return GetManualPageState().tab == 1; }));
    EXPECT_TRUE(page->m_notes.IsWindowVisible());
    EXPECT_FALSE(page->m_view.IsWindowVisible());
    EXPECT_EQ(page->m_notes.GetWindowTextString(), CString("<h1>Neu in dieser Version</h1><br><newline8>Eine Zeile<br>"));

    CloseHost();
    page = OpenHost();
    EXPECT_EQ(page->GetTabs()->m_selected, 1);
    EXPECT_TRUE(page->m_notes.IsWindowVisible());

    // The list is hidden on the notes tab: choose the chapter as a double click would.
    CNewListCtrl2* list = page->GetChapterList();
    list->SelectOnly(2);
    NMHDR nm{list->GetSafeHwnd(), UINT_PTR(IDC_MANUAL_CHAPTERS), UINT(NM_DBLCLK)};
    page->SendMessage(WM_NOTIFY, IDC_MANUAL_CHAPTERS, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(GetManualPageState().tab, 0);
    EXPECT_EQ(GetManualPageState().chapter, 2);
    EXPECT_TRUE(page->m_view.IsWindowVisible());

    // The point comes from the list's own geometry: the middle of row 1's
    // title, which the list's hit test must place on that row.
    CRect row;
    ASSERT_TRUE(list->GetItemRect(1, &row, LVIR_LABEL));
    ASSERT_GT(row.Width(), 0);
    const CPoint at = row.CenterPoint();
    ASSERT_EQ(list->HitTest(at), 1);
    TestDriver::DoubleClickAt(list, at);
    EXPECT_TRUE(TestDriver::WaitUntil(ChapterIs(1)));
    EXPECT_EQ(list->GetNextSelected(nullptr), 1);
}

// Without a manual the page says so and lists nothing.
TEST_F(ManualTest, MissingManual)
{
    CHandbuchDlg* page = OpenHost();
    EXPECT_EQ(page->GetChapterList()->GetItemCount(), 0);
    EXPECT_NE(page->m_view.GetWindowTextString().Find("nicht gefunden"), -1);
    EXPECT_TRUE(page->m_links.empty());
}

// The page with the shipped manual, on both tabs: the tab of what is shown
// in its colour, the shown chapter's row marked in the list, the view's
// background around the text.
TEST_F(ManualTest, Rendered)
{
    CopyShipped();
    CHandbuchDlg* page = OpenHost();
    CWnd* host = m_host.get();
    const int chapter = page->m_manual.FindChapter("einstellungen");
    ASSERT_GT(chapter, 0);
    page->ShowChapter(chapter);
    const QImage manual = RenderedPng(host, "manual_page.png");
    ASSERT_EQ(manual.size(), ClientSize(host));
    EXPECT_EQ(page->m_view.GetWindowTextString().Find("<h1>Einstellungen</h1>"), 0);

    CMyTabCtrl* tabs = page->GetTabs();
    auto inside = [](const CRect& r) { return CPoint(r.left + 2, r.top + 2); };
    EXPECT_EQ(ColourAt(manual, host, tabs, inside(tabs->m_rects[0])), ToQColor(tabs->m_colors[0]));
    EXPECT_NE(ColourAt(manual, host, tabs, inside(tabs->m_rects[1])), ToQColor(tabs->m_colors[1]));

    CNewListCtrl2* list = page->GetChapterList();
    CRect shown, other;
    ASSERT_TRUE(list->GetItemRect(chapter, &shown, LVIR_BOUNDS));
    ASSERT_TRUE(list->GetItemRect(0, &other, LVIR_BOUNDS));
    const QColor listBack = ToQColor(list->GetBkColor());
    EXPECT_EQ(ColourAt(manual, host, list, CPoint(other.left + 2, other.CenterPoint().y)), listBack);
    const QColor marked = ColourAt(manual, host, list, CPoint(shown.left + 2, shown.CenterPoint().y));
    EXPECT_TRUE(marked.isValid());
    EXPECT_NE(marked, listBack);

    CRect view;
    page->m_view.GetClientRect(&view);
    EXPECT_EQ(ColourAt(manual, host, &page->m_view, CPoint(view.right - 3, view.bottom - 3)),
              ToQColor(page->m_view.m_background));

    page->ShowTab(1);
    const QImage notes = RenderedPng(host, "manual_notes.png");
    ASSERT_EQ(notes.size(), ClientSize(host));
    EXPECT_EQ(ColourAt(notes, host, tabs, inside(tabs->m_rects[1])), ToQColor(tabs->m_colors[1]));
    EXPECT_NE(ColourAt(notes, host, tabs, inside(tabs->m_rects[0])), ToQColor(tabs->m_colors[0]));
    EXPECT_EQ(page->m_notes.GetWindowTextString().Left(22), CString("<h1>Neu in Tarvelio 10"));
    CRect notesRect;
    page->m_notes.GetClientRect(&notesRect);
    EXPECT_EQ(ColourAt(notes, host, &page->m_notes, CPoint(notesRect.right - 3, notesRect.bottom - 3)),
              ToQColor(page->m_notes.m_background));
}

}  // namespace
