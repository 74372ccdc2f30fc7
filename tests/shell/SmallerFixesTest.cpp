// Small things a person trips over in the main window: the logo of the
// settings in the navigation, the navigation's hover look, the receipt
// dialog's symbols.
#include "AppFixture.h"

#include "RenderedPicture.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include "controls/GroupCtrl2.h"
#include "controls/IconBtn.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewDialogBar.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Stammdaten.h"
#include "resources/resource.h"
#include "shell/MetroStartCtrl.h"
#include "shell/OptionQuittungDlg.h"
#include "store/OptionTable.h"

namespace {

class SmallerFixesTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == UINT(kPageOptions); }));
    }
    /// \p id of the navigation bar in the frame's client coordinates.
    CRect NavRect(int id)
    {
        CWnd* w = Frame()->GetLeftBar()->GetDlgItem(id);
        CRect r;
        w->GetWindowRect(&r);
        Frame()->ScreenToClient(&r);
        return r;
    }
    bool NavVisible(int id) { return Frame()->GetLeftBar()->GetDlgItem(id)->IsWindowVisible() != FALSE; }
};

}  // namespace

// A logo chosen in the settings shows in the navigation when they are
// saved, in the heading's place: the file name link stays free to click.
TEST_F(SmallerFixesTest, TheLogoShowsAtOnceBesideTheFileLink)
{
    ASSERT_TRUE(NavVisible(IDC_NAV_HEADING));
    const CString picture = m_folders.Path("logo.png");
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(QColor(30, 90, 160));
    ASSERT_TRUE(image.save(QString::fromUtf8(picture.GetString())));
    TestDriver::PushDialogAnswer([&picture](CDialog& d) {
        TestDriver::PushFileDialogAnswer(picture);
        auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_TVL_LOGO_LINK));
        ASSERT_NE(link, nullptr);
        TestDriver::Grab(link);
        ASSERT_FALSE(link->m_linkRects.empty());
        TestDriver::ClickAt(link, link->m_linkRects[0].CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_TVL_LOGO)->IsWindowVisible() != FALSE; }));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    Frame()->GetShownPage()->SendMessage(WM_COMMAND, 32902, 0);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_FALSE(GetOptionTable().GetLogo().IsEmpty());

    EXPECT_TRUE(NavVisible(IDC_NAV_LOGO));
    EXPECT_FALSE(NavVisible(IDC_NAV_HEADING));
    ASSERT_TRUE(NavVisible(IDC_NAV_FILELINK));
    CRect both;
    EXPECT_FALSE(both.IntersectRect(NavRect(IDC_NAV_LOGO), NavRect(IDC_NAV_FILELINK)))
        << "the logo covers the file name link";
    const QImage shown = RenderedPng(Frame(), "smaller_logo_in_navigation.png");
    ASSERT_FALSE(shown.isNull());
    // The picture stands at the left of its place, centred in height.
    const CRect logo = NavRect(IDC_NAV_LOGO);
    EXPECT_EQ(shown.pixelColor(logo.left + 4, logo.CenterPoint().y), QColor(30, 90, 160));
}

// The hover look of a navigation entry goes when the mouse leaves the bar,
// so that after a page change (by a click there, then "Zurück") no entry
// stays marked as if it were the page shown.
TEST_F(SmallerFixesTest, TheNavigationForgetsTheHoverWhenTheMouseLeaves)
{
    CGroupCtrl2& nav = Frame()->GetLeftBar()->m_groupCtrl;
    int bank = -1;
    for (int i = 0; i < nav.GetCount(); ++i)
        if (nav.GetItem(i)->command == 32783)
            bank = i;
    ASSERT_GE(bank, 0);
    TestDriver::Grab(&nav);
    TestDriver::MoveMouse(&nav, nav.GetItem(bank)->rect.CenterPoint());
    EXPECT_EQ(nav.m_hovered, bank);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(nav.GetWidget(), &leave);
    EXPECT_EQ(nav.m_hovered, -1);
}

// The receipt dialog shows a symbol for "found" and "not found", no coloured box.
TEST_F(SmallerFixesTest, TheReceiptDialogShowsItsSymbols)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        CWnd* missing = d.GetDlgItem(IDC_QUITTUNG_MISSING_PIC);
        ASSERT_TRUE(missing->IsWindowVisible());
        EXPECT_NE(dynamic_cast<XIconBtn*>(missing), nullptr);
        EXPECT_NE(dynamic_cast<XIconBtn*>(d.GetDlgItem(IDC_QUITTUNG_FOUND_PIC)), nullptr);
        const QImage picture = RenderedPng(&d, "smaller_receipt_missing.png");
        ASSERT_FALSE(picture.isNull());
        CRect r;
        missing->GetClientRect(&r);
        int pink = 0, drawn = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const QColor c = ColourAt(picture, &d, missing, CPoint(x, y));
                pink += c == QColor(255, 200, 200);
                drawn += c.lightness() < 200;
            }
        EXPECT_EQ(pink, 0);
        EXPECT_GT(drawn, 4) << "a symbol is drawn";
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_FALSE(EditQuittungOptions(Frame()));
}

namespace {

class ClassicSymbolsTest : public AppTest
{
};

/// Pixels of \p picture inside \p rect that are clearly blue.
int BluePixels(const QImage& picture, const CRect& rect)
{
    int n = 0;
    for (int y = std::max(0, int(rect.top)); y < std::min(picture.height(), int(rect.bottom)); ++y)
        for (int x = std::max(0, int(rect.left)); x < std::min(picture.width(), int(rect.right)); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += c.blue() > c.red() + 60 && c.blue() > 120;
        }
    return n;
}

}  // namespace

// "Klassische Symbole" draws the home tiles with the classic (blue) symbols;
// the modern set has none.
TEST_F(ClassicSymbolsTest, TheClassicSetLooksDifferent)
{
    struct Case {
        const char* classic;
        UINT strip;
        bool blue;
    };
    const Case kCases[] = {{"0", IDB_HOME_TILES_LIGHT, false}, {"1", IDB_HOME_TILES_CLASSIC_LIGHT, true}};
    for (const Case& c : kCases) {
        ASSERT_TRUE(WriteIniString("design", "classicsymbols", c.classic, GetSettingsFile("settings.ini")));
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageOptions));
        ASSERT_TRUE(Start());
        Command(33020);
        ASSERT_EQ(Page(), UINT(kPageHome));
        auto* tiles = dynamic_cast<CMetroStartCtrl*>(Frame()->GetShownPage()->GetDlgItem(IDC_HOME_TILES));
        ASSERT_NE(tiles, nullptr);
        EXPECT_EQ(tiles->m_stripId, c.strip);
        const QImage picture = RenderedPng(Frame(), c.blue ? "smaller_home_classic.png" : "smaller_home_modern.png");
        ASSERT_FALSE(picture.isNull());
        CRect first(tiles->GetTile(0).x, tiles->GetTile(0).y, tiles->GetTile(0).x + tiles->m_tileWidth,
                    tiles->GetTile(0).y + tiles->m_tileHeight);
        tiles->ClientToScreen(&first);
        Frame()->ScreenToClient(&first);
        EXPECT_EQ(BluePixels(picture, first) > 10, c.blue) << c.classic;
        Stop();
    }
}
