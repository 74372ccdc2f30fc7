#include "CommandHost.h"
#include "data/bars_test.h"

#include "controls/DesignTable.h"
#include "controls/GroupCtrl2.h"
#include "foundation/SymbolNames.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

namespace {

/// Disables one command for the group's command update.
class CBankOff : public CCmdTarget
{
protected:
    void OnUpdateBank(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBankOff, CCmdTarget)
    ON_UPDATE_COMMAND_UI(ID_GS_BANK, &CBankOff::OnUpdateBank)
END_MESSAGE_MAP()

class GroupCtrl2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ClearCommandImages();
        SetCommandImage(ID_GS_KASSE, UINT(FindSymbolName("Table")));
        SetCommandImage(ID_GS_JOURNAL, UINT(FindSymbolName("Book")));
        ASSERT_TRUE(m_host.Open());
        ASSERT_TRUE(m_group.SubclassDlgItem(IDC_GS_GROUP, &m_host));
    }
    void TearDown() override { m_host.Close(); }

    /// Paints the control (which lays the entries out) and returns the picture.
    QImage Paint() { return TestDriver::Grab(&m_group); }
    int Find(UINT command) const
    {
        for (int i = 0; i < m_group.GetCount(); ++i)
            if (m_group.GetItem(i)->command == command)
                return i;
        return -1;
    }
    CPoint Middle(UINT command) const { return m_group.GetItem(Find(command))->rect.CenterPoint(); }

    CCommandHost m_host{IDD_GS_HOST};
    CGroupCtrl2 m_group;
};

// Pop-ups become headers, their commands entries; separators and nested
// pop-ups are left out; colours go by group unless one is given.
TEST_F(GroupCtrl2Test, LoadsGroupsFromTheMenu)
{
    struct Item { const char* text; UINT command; int colorByGroup; bool image; };
    const Item kItems[] = {
        {"Buchhaltung", 0, -1, false}, {"Kasse", ID_GS_KASSE, 1, true}, {"<b><red>Bank", ID_GS_BANK, 1, false},
        {"<green>Banking", ID_GS_BANKING, 1, false}, {"Leer", 0, -1, false}, {"Auswertung", 0, -1, false},
        {"Journal", ID_GS_JOURNAL, 3, true}, {"Bericht", ID_GS_BERICHT, 3, false},
    };
    for (int color : {-1, 0, 5}) {
        m_group.LoadFromMenu(IDR_GS_MENU, color);
        ASSERT_EQ(m_group.GetCount(), int(std::size(kItems)));
        for (int i = 0; i < m_group.GetCount(); ++i) {
            const GroupItem& g = *m_group.GetItem(i);
            EXPECT_STREQ(g.text.GetString(), kItems[i].text);
            EXPECT_EQ(g.command, kItems[i].command);
            EXPECT_EQ(g.image >= 0, kItems[i].image) << i;
            const int want = kItems[i].command == 0 ? -1 : color >= 0 ? color : kItems[i].colorByGroup;
            EXPECT_EQ(g.colorIndex, want) << i << " colour " << color;
        }
    }
    const int total = 2 + 3 * m_group.m_headerHeight + 5 * m_group.m_entryHeight + 5;
    EXPECT_EQ(m_group.GetTotalHeight(), total);
    CRect r;
    m_group.GetClientRect(&r);
    EXPECT_EQ(r.Height(), total);
}

// Clicks on entries post their commands to the parent; headers and the
// space below post nothing; an entry may post the control's own id.
TEST_F(GroupCtrl2Test, ClicksReportTheChosenEntry)
{
    m_group.LoadFromMenu(IDR_GS_MENU, -1);
    Paint();
    EXPECT_EQ(m_group.HitTest(Middle(ID_GS_KASSE).x, Middle(ID_GS_KASSE).y), Find(ID_GS_KASSE));
    TestDriver::ClickAt(&m_group, Middle(ID_GS_JOURNAL));
    TestDriver::ClickAt(&m_group, m_group.GetItem(0)->rect.CenterPoint());   // a header
    TestDriver::ClickAt(&m_group, CPoint(20, m_group.GetTotalHeight() - 2));   // below the entries
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(ID_GS_JOURNAL), 1);
    EXPECT_EQ(m_host.Count(ID_GS_KASSE) + m_host.Count(ID_GS_BANK), 0);
    EXPECT_EQ(m_group.HitTest(m_group.GetItem(0)->rect.left + 2, m_group.GetItem(0)->rect.top + 2), -1);

    m_group.GetItem(Find(ID_GS_KASSE))->postOwnId = 1;
    const int before = m_host.Count(IDC_GS_GROUP);
    TestDriver::ClickAt(&m_group, Middle(ID_GS_KASSE));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_host.Count(IDC_GS_GROUP) > before; }));
    EXPECT_EQ(m_host.Count(ID_GS_KASSE), 0);
}

// The command update disables entries: grey, no highlight, no command.
TEST_F(GroupCtrl2Test, DisabledEntriesPostNothing)
{
    m_group.LoadFromMenu(IDR_GS_MENU, 0);
    CBankOff target;
    m_group.m_commandUpdate = 0;
    m_group.UpdateCommandUI(&target);
    EXPECT_EQ(m_group.GetItem(Find(ID_GS_BANK))->enabled, 1);
    m_group.m_commandUpdate = 1;
    m_group.UpdateCommandUI(&target);
    EXPECT_EQ(m_group.GetItem(Find(ID_GS_BANK))->enabled, 0);
    EXPECT_EQ(m_group.GetItem(Find(ID_GS_KASSE))->enabled, 1);   // no handler: unchanged
    m_group.GetItem(Find(ID_GS_BANK))->text = "Bank";            // without the red mark
    Paint();
    TestDriver::MoveMouse(&m_group, Middle(ID_GS_BANK));
    TestDriver::ClickAt(&m_group, Middle(ID_GS_BANK));
    ASSERT_TRUE(HandlePostedMessages());
    EXPECT_EQ(m_host.Count(ID_GS_BANK), 0);
    const QImage image = Paint();
    const CRect r = m_group.GetItem(Find(ID_GS_BANK))->rect;
    EXPECT_EQ(PixelAt(image, r.left + 2, r.top + 3), GetRowColor(0));   // not highlighted
    // Text pixels in the disabled colour.
    EXPECT_TRUE(HasColourNear(image, r, m_group.m_disabledText, 12));
}

// Colour 0: white entries in a grey-framed panel, the hover colour under the
// pointer; an empty group's panel is a thin strip; marks colour the text.
TEST_F(GroupCtrl2Test, PaintsPanelsHoverAndMarks)
{
    m_group.LoadFromMenu(IDR_GS_MENU, 0);
    QImage image = Paint();
    const CRect kasse = m_group.GetItem(Find(ID_GS_KASSE))->rect;
    EXPECT_EQ(PixelAt(image, kasse.right - 3, kasse.top + 3), RGB(255, 255, 255));
    const CRect empty = m_group.GetItem(Find(0) + 4)->rect;   // the header "Leer"
    ASSERT_STREQ(m_group.GetItem(Find(0) + 4)->text.GetString(), "Leer");
    EXPECT_EQ(PixelAt(image, empty.CenterPoint().x, empty.bottom - DpiScale(3)), m_group.m_panelBorder);   // panel top edge
    EXPECT_EQ(PixelAt(image, empty.CenterPoint().x, empty.bottom + 2), m_group.m_panelBorder);             // its bottom edge
    const CRect bank = m_group.GetItem(Find(ID_GS_BANK))->rect;
    EXPECT_TRUE(HasColourNear(image, bank, RGB(0xCD, 0x0A, 0x00)));
    TestDriver::MoveMouse(&m_group, kasse.CenterPoint());
    EXPECT_EQ(m_group.m_hovered, Find(ID_GS_KASSE));
    image = Paint();
    EXPECT_EQ(PixelAt(image, kasse.right - 3, kasse.top + 3), COLORREF(0xE4C2AB));
    TestDriver::MoveMouse(&m_group, m_group.GetItem(0)->rect.CenterPoint());
    EXPECT_EQ(m_group.m_hovered, -1);
}

// The looks: panels in the group colours, bands, large and flat entries on
// the background. The entry under the pointer is highlighted (in its
// group's mark colour in panels); headers show their text, flat ones are
// a line; every entry shows its text after its symbol.
TEST_F(GroupCtrl2Test, RenderedInItsStyles)
{
    struct Style { const char* file; int large, flat, band, color; };
    const Style kStyles[] = {{"group_panels.png", 0, 0, 0, -1}, {"group_bands.png", 0, 0, 1, 0},
                             {"group_large.png", 1, 0, 0, -1}, {"group_flat.png", 0, 1, 0, -1}};
    for (const Style& s : kStyles) {
        m_group.m_largeStyle = s.large;
        m_group.m_flatStyle = BYTE(s.flat);
        m_group.m_bandHeaders = s.band;
        m_group.m_images.DeleteImageList();
        m_group.m_smallImages.DeleteImageList();
        m_group.LoadFromMenu(IDR_GS_MENU, s.color);
        Paint();   // lays the entries out
        TestDriver::MoveMouse(&m_group, Middle(ID_GS_JOURNAL));
        ASSERT_EQ(m_group.m_hovered, Find(ID_GS_JOURNAL)) << s.file;
        const QImage image = Paint();

        const bool plain = s.large || s.flat;
        const int group = s.color >= 0 ? s.color : 3;   // "Auswertung" is the third group
        const CRect journal = m_group.GetItem(Find(ID_GS_JOURNAL))->rect;
        const CRect bericht = m_group.GetItem(Find(ID_GS_BERICHT))->rect;
        const COLORREF hover = !plain && group > 0 ? GetDesignMarkColor(group) : m_group.m_hoverBack;
        const COLORREF fill = plain ? m_group.m_background : GetRowColor(group);
        EXPECT_EQ(PixelAt(image, journal.right - 3, journal.top + 3), hover) << s.file;
        EXPECT_EQ(PixelAt(image, bericht.right - 3, bericht.top + 3), fill) << s.file;
        // "Kasse": its symbol and, right of it, its text.
        const CRect kasse = m_group.GetItem(Find(ID_GS_KASSE))->rect;
        const COLORREF kasseFill = PixelAt(image, kasse.right - 3, kasse.top + 3);
        const CRect ink = InkIn(image, CRect(kasse.left, kasse.top + 2, kasse.right, kasse.bottom - 2), kasseFill);
        EXPECT_GT(ink.Width(), kasse.Width() / 6) << s.file;
        // The header "Auswertung": its text, or in the flat look a line one pixel high.
        const CRect header = m_group.GetItem(Find(ID_GS_JOURNAL) - 1)->rect;
        ASSERT_STREQ(m_group.GetItem(Find(ID_GS_JOURNAL) - 1)->text.GetString(), "Auswertung");
        CRect text = header;
        if (!s.flat)
            text.DeflateRect(0, DpiScale(4));   // within the panel's or band's lines
        const CRect headerInk = InkIn(image, text, PixelAt(image, text.left + 1, text.top + 1));
        if (s.flat) {
            EXPECT_EQ(headerInk.Height(), 1) << s.file;
            EXPECT_GT(headerInk.Width(), header.Width() / 2) << s.file;
        } else {
            EXPECT_GT(headerInk.Height(), 4) << s.file;
            EXPECT_LT(headerInk.Width(), header.Width() * 3 / 4) << s.file;
        }
        EXPECT_TRUE(TestDriver::RenderToPng(&m_group, s.file));
    }
}

}  // namespace
