#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"
#include "ShellTestHost.h"

#include "cashbook/JournalFilter.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/Stammdaten.h"
#include "foundation/Workstation.h"
#include "foundation/Today.h"
#include "shell/HomeDlg.h"
#include "shell/ShellValues.h"

namespace {

class HomePageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetHomeColorFlag(1);
        GetHomeTileImages().DeleteImageList();
        GetHomeTileHoverImages().DeleteImageList();
    }
    void TearDown() override
    {
        CloseHost();
        SetHomeBankingSource({});
        SetHomeColorFlag(1);
        ShellTest::TearDown();
    }
    CHomeDlg* OpenHost(bool leftBar = false)
    {
        m_host = std::make_unique<CShellTestHost>();
        EXPECT_TRUE(m_host->Open());
        m_host->ShowLeftBar(leftBar);
        m_app.m_pMainWnd = m_host.get();
        auto* page = new CHomeDlg;
        EXPECT_TRUE(m_host->Show(page));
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
    std::vector<UINT>& Heard() { return m_host->m_frame.m_heard; }
    /// Waits until the frame heard exactly \p want.
    [[nodiscard]] bool WaitHeard(const std::vector<UINT>& want)
    {
        return TestDriver::WaitUntil([this, &want] { return Heard() == want; });
    }
    /// Waits until what was posted so far, and what its handlers posted, was handled.
    [[nodiscard]] static bool Settle() { return WaitForPostedMessages() && WaitForPostedMessages(); }
    static int Popups()
    {
        int n = 0;
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            n += e.kind == TestDriver::ModalKind::PopupMenu ? 1 : 0;
        return n;
    }
    static CPoint TileCentre(CHomeDlg* page, int tile)
    {
        const CMetroStartItem t = page->m_tiles.GetTile(tile);
        return CPoint(t.x + page->m_tiles.m_tileWidth / 2, t.y + page->m_tiles.m_tileHeight / 2);
    }
    static CPoint MessageCentre(CHomeDlg* page, int row)
    {
        return CPoint(30, row * page->m_messages.m_rowHeight + page->m_messages.m_rowHeight / 2);
    }
    /// Two bank accounts with unbooked transactions: 1 of account 7, 2 of account 9.
    void InstallBanking(std::vector<std::pair<int, int>>* selected)
    {
        HomeBankingSource source;
        source.countOpenTransactions = [](CDWordMap& open) {
            open.Add(9, 1);
            open.Add(7, 1);
            open.Add(9, 1);
        };
        source.listBankAccounts = [](CNameValueList& names) {
            names.Add("Girokonto", 7);
            names.Add("Sparkasse", 9);
        };
        source.selectBankingPage = [selected](int32_t tab, int32_t id) { selected->emplace_back(tab, id); };
        SetHomeBankingSource(source);
    }

    std::unique_ptr<CShellTestHost> m_host;
};

// The main tiles; "Auswertungen" and "Einstellungen" switch to their tile
// sets, "Zurück" back; a page tile asks the main window for its page.
TEST_F(HomePageTest, TilesLeadToPagesAndTileSets)
{
    CHomeDlg* page = OpenHost();
    const char* kTexts[] = {"Kasse",     "Bank",   "Banking",      "E-Mails",    "Journal",
                            "Dokumente", "Suchen", "Auswertungen", "Kontenplan", "Einstellungen"};
    ASSERT_EQ(page->m_tiles.GetCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(page->m_tiles.GetTile(i).text, CString(kTexts[i])) << i;
    EXPECT_EQ(page->m_tiles.m_style, 1);   // outlined on the white page

    TestDriver::ClickAt(&page->m_tiles, TileCentre(page, 0));
    EXPECT_TRUE(WaitHeard({32782}));

    TestDriver::ClickAt(&page->m_tiles, TileCentre(page, 7));
    ASSERT_TRUE(TestDriver::WaitUntil([page] { return page->m_tileMode == CHomeDlg::kTilesEvaluations; }));
    ASSERT_EQ(page->m_tiles.GetCount(), 10);
    EXPECT_EQ(page->m_tiles.GetTile(0).command, 0);
    EXPECT_EQ(page->m_tiles.GetTile(3).text, CString("Berichte"));
    EXPECT_EQ(page->m_tiles.GetTile(7).text, CString("Kontensummen"));
    TestDriver::ClickAt(&page->m_tiles, TileCentre(page, 0));   // an empty cell
    TestDriver::ClickAt(&page->m_tiles, TileCentre(page, 1));   // "Zurück"
    ASSERT_TRUE(TestDriver::WaitUntil([page] { return page->m_tileMode == CHomeDlg::kTilesMain; }));
    TestDriver::ClickAt(&page->m_tiles, TileCentre(page, 9));
    ASSERT_TRUE(TestDriver::WaitUntil([page] { return page->m_tileMode == CHomeDlg::kTilesSettings; }));
    EXPECT_EQ(page->m_tiles.GetTile(5).text, CString("Handbuch"));
    // None of the tile-set commands went past the page.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard(), std::vector<UINT>{32782});
}

// Without option 45 nothing is counted; with it the marked, doubtful and
// unbooked ones become messages in this order.
TEST_F(HomePageTest, MessagesFollowOption45)
{
    const CDatum today = GetToday();
    CDatum tomorrow = today;
    tomorrow.AddDays(1);
    AddBuchung(today, 100, 2);              // marked yellow
    AddBuchung(CDatum(1, 1, 2000), 100, 1); // marked red; first good date
    AddBuchung(CDatum(31, 12, 1999), 100);  // doubtful: before 2000
    AddBuchung(tomorrow, 100);              // doubtful: in the future
    AddBuchung(CDatum(), 100);              // no date: not doubtful
    std::vector<std::pair<int, int>> selected;
    InstallBanking(&selected);

    CHomeDlg* page = OpenHost();
    EXPECT_EQ(page->m_messages.GetCount(), 0);
    EXPECT_EQ(page->m_markedCount, 0);
    CloseHost();

    ASSERT_TRUE(GetOptionTable().SetInt(45, 1));
    page = OpenHost();
    EXPECT_EQ(page->m_markedCount, 2);
    EXPECT_EQ(page->m_doubtfulCount, 2);
    struct Row { const char* text; int value; };
    const Row kRows[] = {{"Markierte Buchungen\n<gray>2 markierte Buchung(en) vorhanden", 1},
                         {"Fehlerhafte Buchungen?\n<gray>2 Buchung(en) ggf. mit falschem Datum...", 2},
                         {"Sparkasse\n<gray>2 Bankumsätze müssen noch gebucht werden", 3},
                         {"Girokonto\n<gray>1 Bankumsatz muss noch gebucht werden", 4}};
    ASSERT_EQ(page->m_messages.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(page->m_messages.GetItem(i).texts[0], Cp(kRows[i].text)) << i;
        EXPECT_EQ(page->m_messages.GetItem(i).value, kRows[i].value) << i;
    }
    EXPECT_EQ(page->m_messages.GetItem(0).color, GetMarkColor(2));
    EXPECT_EQ(page->m_messages.GetItem(3).color, GetMarkColor(4));
}

// A double click opens what the message is about.
TEST_F(HomePageTest, DoubleClickOpensTheMessage)
{
    AddBuchung(GetToday(), 100, 3);
    AddBuchung(CDatum(1, 1, 1998), 100);
    std::vector<std::pair<int, int>> selected;
    InstallBanking(&selected);
    ASSERT_TRUE(GetOptionTable().SetInt(45, 1));
    CHomeDlg* page = OpenHost();
    ASSERT_EQ(page->m_messages.GetCount(), 4);
    CJournalFilter& filter = GetJournalFilter();

    TestDriver::DoubleClickAt(&page->m_messages, MessageCentre(page, 0));
    ASSERT_TRUE(WaitHeard({33012}));
    EXPECT_EQ(filter.m_markierung, 5);
    EXPECT_EQ(filter.m_titel, CString("Markierte Buchungen"));
    EXPECT_FALSE(filter.IsZeitraumAktiv());

    Heard().clear();
    TestDriver::DoubleClickAt(&page->m_messages, MessageCentre(page, 1));
    ASSERT_TRUE(WaitHeard({33012}));
    EXPECT_EQ(filter.m_markierung, -1);
    EXPECT_TRUE(filter.m_ausserhalb);
    EXPECT_EQ(filter.m_zeitraum.GetFrom(), CDatum(1, 1, 2000));
    EXPECT_EQ(filter.m_zeitraum.GetTo(), GetToday());

    Heard().clear();
    TestDriver::DoubleClickAt(&page->m_messages, MessageCentre(page, 3));
    ASSERT_TRUE(WaitHeard({32785}));
    EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{0, 7}}));

    Heard().clear();
    CRect client;
    page->m_messages.GetClientRect(&client);
    TestDriver::DoubleClickAt(&page->m_messages, CPoint(30, client.bottom - 2));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Heard().empty());
}

// The appearance link: another colour is stored and rebuilds the page, the
// current one only rebuilds it, "Meldungen anzeigen" toggles option 45.
TEST_F(HomePageTest, AppearancePopup)
{
    CHomeDlg* page = OpenHost();
    auto* link = dynamic_cast<CHtmlTextCtrl*>(page->GetDlgItem(IDC_HOME_CUSTOMIZE));
    ASSERT_NE(link, nullptr);
    ASSERT_FALSE(link->m_linkRects.empty());
    const CPoint at = link->m_linkRects[0].CenterPoint();

    TestDriver::PushPopupMenuChoice("Blau");
    TestDriver::ClickAt(link, at);
    ASSERT_TRUE(WaitHeard({33020}));
    EXPECT_EQ(GetHomeColorFlag(), 3);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("HomeColor", -1), 3);

    Heard().clear();
    CStammdaten().WriteGlobalInt("HomeColor", 7);   // so a rewrite would show
    TestDriver::PushPopupMenuChoice("Blau");
    TestDriver::ClickAt(link, at);
    ASSERT_TRUE(WaitHeard({33020}));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("HomeColor", -1), 7);

    Heard().clear();
    TestDriver::PushPopupMenuChoice("Meldungen anzeigen");
    TestDriver::ClickAt(link, at);
    ASSERT_TRUE(WaitHeard({33020}));
    EXPECT_EQ(GetOptionTable().GetInt(45, 0), 1);

    Heard().clear();
    const int popups = Popups();
    TestDriver::PushPopupMenuAnswer(0);   // closed without a choice
    TestDriver::ClickAt(link, at);
    ASSERT_TRUE(TestDriver::WaitUntil([popups] { return Popups() > popups; }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Heard().empty());
}

// The file link's popup offers the file commands and the recent files.
TEST_F(HomePageTest, FileLinkPopup)
{
    AddRecentFile(m_folders.Path("books/Verein.tvl"));
    CHomeDlg* page = OpenHost();
    auto* file = dynamic_cast<CHtmlTextCtrl*>(page->GetDlgItem(IDC_HOME_FILE));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetWindowTextString(), CString("<h1>Aktuelle Buchhaltung</h1><br><link>Meine Buchhaltung.tvl</link>"));
    ASSERT_FALSE(file->m_linkRects.empty());
    for (const char* item : {"Neue Buchhaltung", "Verein.tvl"}) {
        const size_t heard = Heard().size();
        TestDriver::PushPopupMenuChoice(item);
        TestDriver::ClickAt(file, file->m_linkRects[0].CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([this, heard] { return Heard().size() > heard; })) << item;
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Heard(), (std::vector<UINT>{32815, 32806}));
}

// Names that look like mark-up are shown as they are: the book's name as the
// file link, letter for letter and in the link's own weight, whatever tags
// and entities it holds; a bank account's name as the heading of its
// message, in the text colour and with its detail line below; a recent
// file's name in the file popup, where "&" marks a key.
TEST_F(HomePageTest, NamesLikeMarkUpAreShownAsTheyAre)
{
    struct Case {
        const char* book;
        const char* account;
    };
    const Case kCases[] = {
        {"<b>Kasse &amp; Co.tvl", "Konto <red>Privat</red>"},
        {"Verein <red>2024 &lt;neu&gt;.tvl", "<gray>Sparen & Anlegen"},
        {"Kasse <br>Halle <h1>A.tvl", "Giro &amp; Co <ps>1"},
        {"Ende <link>x & <1.tvl", "Tagesgeld <1"},
    };
    int row = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.book);
        GetRecentFiles().RemoveAll();
        OpenBook(c.book);
        AddRecentFile(m_folders.Path("books/") + c.book);
        ASSERT_TRUE(GetOptionTable().SetInt(45, 1));
        HomeBankingSource source;
        source.countOpenTransactions = [](CDWordMap& open) { open.Add(7, 1); };
        const CString account = c.account;
        source.listBankAccounts = [account](CNameValueList& names) { names.Add(account, 7); };
        SetHomeBankingSource(source);

        CHomeDlg* page = OpenHost();
        CString png;
        png.Format("home_markup_names_%d.png", row++);
        const QImage picture = RenderedPng(m_host.get(), png.GetString());
        ASSERT_FALSE(picture.isNull());

        // The file text: the heading, then the name as the link, plain.
        auto* file = dynamic_cast<CHtmlTextCtrl*>(page->GetDlgItem(IDC_HOME_FILE));
        ASSERT_NE(file, nullptr);
        CString link, after;
        int heavy = 0;
        for (const MarkupRun& run : file->m_runs) {
            if (run.kind != MarkupRun::Word)
                continue;
            if (run.link == 0) {
                link += run.text;
                heavy += run.weight > 400 || run.color == file->m_red ? 1 : 0;
            } else if (!link.IsEmpty()) {
                after += run.text;
            }
        }
        link.TrimRight();
        EXPECT_EQ(link, CString(c.book));
        EXPECT_EQ(heavy, 0);
        EXPECT_EQ(after, "");
        EXPECT_EQ(file->m_linkRects.size(), 1u);

        // The message: the account's name in the text colour, the detail below.
        ASSERT_EQ(page->m_messages.GetCount(), 1);
        const std::vector<CMListLine> lines = page->m_messages.ShownCellLines(0, 0);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, CString(c.account));
        EXPECT_EQ(lines[0].tag, 0);
        EXPECT_EQ(lines[1].text, Cp("1 Bankumsatz muss noch gebucht werden"));
        EXPECT_EQ(lines[1].tag, 3);

        // The popup offers the recent file by its name.
        const size_t heard = Heard().size();
        png.Format("home_markup_names_popup_%d.png", row - 1);
        TestDriver::SetModalHook([&png](const TestDriver::ModalEvent& e) {
            if (e.kind == TestDriver::ModalKind::PopupMenu && e.popup)
                EXPECT_TRUE(TestDriver::RenderToPng(e.popup, png.GetString()));
        });
        TestDriver::PushPopupMenuChoice(GetFileNamePart(c.book));
        TestDriver::ClickAt(file, file->m_linkRects[0].CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([this, heard] { return Heard().size() > heard; }));
        TestDriver::SetModalHook(nullptr);
        EXPECT_EQ(Heard().back(), 32806u);
        // The recent file, last, as the popup shows it.
        const CString items = TestDriver::Shown().back().text;
        const CString last = CString("|") + c.book;
        EXPECT_EQ(items.Right(last.GetLength()), last) << items;
        CloseHost();
    }
    GetRecentFiles().RemoveAll();
}

// A logo takes the version's place; its row is 37 to 90 dialog units high.
TEST_F(HomePageTest, LogoRowHeight)
{
    CHomeDlg* page = OpenHost();
    CWnd* version = page->GetDlgItem(IDC_HOME_VERSION);
    EXPECT_TRUE(version->IsWindowVisible());
    EXPECT_NE(version->GetWindowTextString().Find(GetVersionText()), -1);
    const int du = page->m_lineHeight;   // 8 vertical dialog units
    struct Case { int height; int row; };
    const Case kCases[] = {{10, 37 * du / 8}, {2000, 90 * du / 8}};
    for (const Case& c : kCases) {
        QImage image(60, c.height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        ASSERT_TRUE(GetOptionTable().SetString(49, bytes.toBase64().constData()));
        page->ShowFileText();
        EXPECT_EQ(page->m_innerGrid.m_rowSizes[1], c.row) << c.height;
        EXPECT_FALSE(version->IsWindowVisible());
        EXPECT_TRUE(page->m_logo.IsWindowVisible());
    }
    ASSERT_TRUE(GetOptionTable().SetString(49, ""));
    page->ShowFileText();
    EXPECT_TRUE(version->IsWindowVisible());
    EXPECT_FALSE(page->m_logo.IsWindowVisible());
}

// The colour schemes of the page; out-of-range values paint black.
TEST_F(HomePageTest, ColourSchemes)
{
    struct Case { int scheme; COLORREF page; COLORREF text; };
    const Case kCases[] = {{0, 0x3C3C3C, 0xFFFFFF}, {1, 0xFFFFFF, 0x141414}, {2, 0x0A0A50, 0xFFFFFF},
                           {3, 0x5A321E, 0xFFFFFF}, {9, 0x3C3C3C, 0xFFFFFF}};
    for (const Case& c : kCases) {
        SetHomeColorFlag(c.scheme);
        CHomeDlg page;
        EXPECT_EQ(page.m_pageColor, c.page) << c.scheme;
        EXPECT_EQ(page.m_pageTextColor, c.text) << c.scheme;
    }
}

// The home page beside the navigation bar, white, black and blue, with
// messages: the page in its scheme's colour, the tile under the mouse in the
// hover colour, the tile beside it in its own.
TEST_F(HomePageTest, Rendered)
{
    AddBuchung(GetToday(), 100, 2);
    AddBuchung(CDatum(1, 1, 1998), 100);
    std::vector<std::pair<int, int>> selected;
    InstallBanking(&selected);
    ASSERT_TRUE(GetOptionTable().SetInt(45, 1));
    struct Look { int scheme; const char* file; };
    for (const Look& look : {Look{1, "home_white.png"}, Look{0, "home_black.png"}, Look{3, "home_blue.png"}}) {
        SetHomeColorFlag(look.scheme);
        GetHomeTileImages().DeleteImageList();
        GetHomeTileHoverImages().DeleteImageList();
        CHomeDlg* page = OpenHost(true);
        TestDriver::MoveMouse(&page->m_tiles, TileCentre(page, 4));
        ASSERT_TRUE(TestDriver::WaitUntil([page] { return page->m_tiles.m_hover == 4; })) << look.file;
        CWnd* host = m_host.get();
        const QImage picture = RenderedPng(host, look.file);
        ASSERT_EQ(picture.size(), ClientSize(host)) << look.file;
        EXPECT_EQ(ColourAt(picture, host, page, CPoint(2, 2)), ToQColor(page->m_pageColor)) << look.file;
        const CMetroStartItem hovered = page->m_tiles.GetTile(4);
        const CMetroStartItem plain = page->m_tiles.GetTile(5);
        const COLORREF hoverFill = page->m_tiles.m_style == 1 ? page->m_tiles.m_hoverFill : hovered.ownColor;
        EXPECT_EQ(ColourAt(picture, host, &page->m_tiles, CPoint(hovered.x + 5, hovered.y + 5)), ToQColor(hoverFill))
            << look.file;
        EXPECT_EQ(ColourAt(picture, host, &page->m_tiles, CPoint(plain.x + 5, plain.y + 5)), ToQColor(plain.baseColor))
            << look.file;
        EXPECT_NE(hoverFill, plain.baseColor);
        CloseHost();
    }
}

}  // namespace
