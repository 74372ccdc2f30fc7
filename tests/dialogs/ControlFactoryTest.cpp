#include "data/dialogs_test.h"

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/NewTextCtrl.h"
#include "controls/UiFonts.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/NewDialog.h"
#include "dialogs/NewHelpCtrl.h"
#include "foundation/UiUtil.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

namespace {

CNewTextCtrl* TextCtrl(CWnd& dlg, int id)
{
    return dynamic_cast<CNewTextCtrl*>(CWnd::FromHandle(::GetDlgItem(dlg.GetSafeHwnd(), id)));
}

class ControlFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
    }
    void TearDown() override { ResetDesignTable(); }
};

TEST_F(ControlFactoryTest, TextAndHeadFields)
{
    CNewDialog dlg(IDD_DLG_FACTORY, nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CNewTextCtrl* caps = TextCtrl(d, IDC_F_TEXT_CAPS);   // prefixes ignore case
        ASSERT_NE(caps, nullptr);
        EXPECT_EQ(caps->GetWindowTextString(), "Gro\xDF geschrieben");
        EXPECT_EQ(caps->m_background, GetDesignColor(4));
        EXPECT_TRUE(caps->m_autoDelete);
        ASSERT_NE(TextCtrl(d, IDC_F_TEXT_EMPTY), nullptr);
        EXPECT_EQ(TextCtrl(d, IDC_F_TEXT_EMPTY)->GetWindowTextString(), "");
        CNewTextCtrl* outside = TextCtrl(d, IDC_F_TEXT_OUTSIDE);
        ASSERT_NE(outside, nullptr);
        EXPECT_EQ(outside->m_background, kTransparentBack);
        EXPECT_EQ(outside->m_textColor, GetDesignColor(60));

        CNewTextCtrl* head = TextCtrl(d, IDC_F_HEAD);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->GetWindowTextString(), "<big>Kopf");
        EXPECT_EQ(head->m_background, GetDesignColor(39));
        EXPECT_EQ(head->m_textColor, GetDesignColor(40));
        EXPECT_EQ(head->m_leftMargin, 10);
        EXPECT_EQ(TextCtrl(d, IDC_F_HEAD_MARKUP)->GetWindowTextString(), "<b>Kopf");   // no extra "<big>"

        EXPECT_EQ(TextCtrl(d, IDC_F_PLAIN), nullptr);
        EXPECT_EQ(d.GetDlgItem(IDC_F_UNKNOWN)->GetWindowTextString(), "<unbekannt>Rest");   // no rule: untouched
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(ControlFactoryTest, StaticsEditsAndCombos)
{
    CNewDialog dlg(IDD_DLG_FACTORY, nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& k = static_cast<CNewDialog&>(d);
        EXPECT_EQ(d.GetDlgItem(IDC_F_STATIC_LEFT)->GetStyle() & SS_TYPEMASK, SS_OWNERDRAW);
        EXPECT_EQ(d.GetDlgItem(IDC_F_STATIC_FRAME)->GetStyle() & SS_TYPEMASK, SS_BLACKFRAME);
        CRect edit;
        d.GetDlgItem(IDC_F_EDIT)->GetWindowRect(&edit);
        EXPECT_EQ(edit.Height(), MulDiv(14, k.m_lineHeight, 8));
        TEXTMETRIC tm;
        CClientDC dc(&d);
        LOGFONT lf;
        d.GetFont()->GetLogFont(&lf);
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.GetTextMetrics(&tm);
        EXPECT_EQ(d.GetDlgItem(IDC_F_COMBO)->SendMessage(CB_GETITEMHEIGHT, WPARAM(-1)), tm.tmHeight + DpiScale(4));
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

// Without area rectangles no control is outside, so text fields never get
// the transparent background.
TEST_F(ControlFactoryTest, WithoutAreasNothingIsOutside)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_DLG_FACTORY, nullptr));
    CControlFactoryParams params;
    params.insideBack = RGB(1, 200, 3);
    params.outsideBack = RGB(4, 5, 6);
    EXPECT_TRUE(ConvertDialogControls(&host, &params));
    ASSERT_NE(TextCtrl(host, IDC_F_TEXT_OUTSIDE), nullptr);
    EXPECT_EQ(TextCtrl(host, IDC_F_TEXT_OUTSIDE)->m_background, RGB(1, 200, 3));
    params.Reset();
    EXPECT_TRUE(params.areas.IsEmpty());
    EXPECT_EQ(params.frameColor, RGB(160, 160, 160));
    host.DestroyWindow();
}

// The help panel's own mark-up: line heights, links and their colours.
class HelpPanelTest : public ControlFactoryTest
{
protected:
    void SetUp() override
    {
        ControlFactoryTest::SetUp();
        ASSERT_TRUE(m_host.Create(IDD_DLG_FIXED, nullptr));
        ASSERT_TRUE(m_help.SubclassDlgItem(IDC_HELP_PANEL, &m_host));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        ControlFactoryTest::TearDown();
    }
    int Height(const char* text)
    {
        m_help.SetWindowText(text);
        CBitmapDC dc(nullptr, 200, 300);
        m_help.m_linkRects.RemoveAll();
        return m_help.DrawMarkup(&dc, CRect(0, 0, 200, 300));
    }
    CDialog m_host;
    CNewHelpCtrl m_help;
};

TEST_F(HelpPanelTest, LineBreaks)
{
    TEXTMETRIC normal;
    GetUiTextMetrics(&normal, 90);
    const int one = Height("Wort");
    const int two = Height("Wort<br>Wort");
    const int three = Height("Wort<br><br>Wort");
    const int four = Height("Wort<br><br><br>Wort");
    const int normalLine = two - one;   // the line after the big first line
    EXPECT_GT(normalLine, 0);
    EXPECT_EQ(three - two, normalLine / 2);   // a second break: half a line
    EXPECT_EQ(four - three, normalLine / 2);
    EXPECT_EQ(Height("<B>Wort</b>"), one);    // tags ignore case
    // A word longer than the line is broken onto the next lines, none cut off.
    EXPECT_GT(Height("Donaudampfschifffahrtsgesellschaftskapitaenskajuetentuer"), one);
    CString joined;
    for (const CNewHelpCtrl::Run& run : m_help.m_runs) {
        EXPECT_LE(run.rect.right, 200) << run.text;
        joined += run.text;
    }
    EXPECT_EQ(joined, "Donaudampfschifffahrtsgesellschaftskapitaenskajuetentuer");
    // A compound breaks after its hyphen.
    Height("Standard-Mehrwertsteuersatzsteuersatzsteuersatz");
    ASSERT_GE(m_help.m_runs.size(), 2u);
    EXPECT_EQ(m_help.m_runs[0].text, "Standard-");
    // Words that do not fit start a new line.
    EXPECT_GT(Height("ein zwei drei vier fuenf sechs sieben acht neun zehn elf"), one);
}

// The collapse symbol stands in the panel's top corner: the heading's line
// ends before it. A word that does not fit beside it goes below it whole
// when it fits a line, and one longer than a line is broken; no word runs
// under the symbol or out of the panel.
TEST_F(HelpPanelTest, HeadingsKeepClearOfTheSymbol)
{
    int s = 16, unused = 0;
    DpiScaleSize(s, unused);
    // A panel as wide as a word of the heading's font fits a whole line of
    // it but not the room beside the symbol.
    int between = 0;
    {
        CBitmapDC dc(nullptr, 10, 10);
        CFont big;
        CreateUiPointFont(big, GetDesignFlag(2));
        dc.SelectObject(&big);
        const int word = int(dc.GetTextExtent(CString("Sammelbuchungsregel")).cx);
        const int margins = DpiScale(14) + DpiScale(4);   // a whole line: the width less these
        between = word + margins + (s + 2) / 2;           // beside the symbol: s + 2 less again
    }
    struct Case {
        const char* text;
        int width;
        const char* drawn;   // the runs joined
        size_t runs;         // 0: not counted
    };
    const Case kCases[] = {
        {"<h1>Sammelbuchung</h1><br><br>Alle markierten Umsaetze", 200, "SammelbuchungAlle markierten Umsaetze", 0},
        {"<h1>Collective booking</h1><br><br>All marked transactions", 200,
         "Collective bookingAll marked transactions", 0},
        {"<h1>Collective booking</h1>", 150, "Collective booking", 2},
        {"<h1>Sammelbuchungsregel</h1>", between, "Sammelbuchungsregel", 1},
        {"<h1>Sammelbuchungsregelsammelbuchungsregel</h1>", between, "Sammelbuchungsregelsammelbuchungsregel", 0},
    };
    for (const Case& c : kCases) {
        m_help.SetWindowText(c.text);
        CBitmapDC dc(nullptr, c.width, 300);
        m_help.DrawMarkup(&dc, CRect(0, 0, c.width, 300));
        const CRect symbol(c.width - s - 2, 1, c.width - 1, 1 + s);
        CString drawn;
        for (const CNewHelpCtrl::Run& run : m_help.m_runs) {
            drawn += run.text;
            EXPECT_LE(run.rect.right, c.width) << c.text << ": " << run.text;
            EXPECT_TRUE((run.rect & symbol).IsRectEmpty())
                << c.text << ": '" << run.text << "' ends at x " << run.rect.right << " under the symbol from x "
                << symbol.left;
        }
        EXPECT_EQ(drawn, c.drawn) << c.text;
        if (c.runs) {
            EXPECT_EQ(m_help.m_runs.size(), c.runs) << c.text << " in " << c.width;
        }
    }
}

TEST_F(HelpPanelTest, LinksAndTheirColours)
{
    Height("Vor <link>dem Link</link> und danach");
    ASSERT_EQ(m_help.m_linkRects.GetSize(), 1);
    const CRect link = m_help.m_linkRects.GetAt(0);
    EXPECT_EQ(m_help.HitTestLink(link.left + 1, link.top + 1), 0);
    EXPECT_EQ(m_help.HitTestLink(link.left - 3, link.top + 1), -1);

    // A link that wraps: from its start to the right edge, then from the left edge.
    m_help.m_linkRects.RemoveAll();
    m_help.m_lineStep = 20;
    AddRect(m_help.m_linkRects, CRect(100, 0, 40, 40));
    CRect client;
    m_help.GetClientRect(&client);
    ASSERT_GT(client.right, 110);
    EXPECT_EQ(m_help.HitTestLink(110, 5), 0);
    EXPECT_EQ(m_help.HitTestLink(60, 5), -1);
    EXPECT_EQ(m_help.HitTestLink(10, 25), 0);
    EXPECT_EQ(m_help.HitTestLink(60, 25), -1);

    auto hasColour = [&](COLORREF wanted) {
        m_help.SetWindowText("<link>Verweis</link>");
        CBitmapDC dc(nullptr, 200, 60);
        dc.FillSolidRect(0, 0, 200, 60, RGB(255, 255, 255));
        m_help.DrawMarkup(&dc, CRect(0, 0, 200, 60));
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if ((dc.GetPixel(x, y) & 0xFFFFFF) == wanted)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(GetDesignColor(44)));
    m_help.EnableWindow(FALSE);
    EXPECT_TRUE(hasColour(RGB(192, 192, 192)));
    EXPECT_FALSE(hasColour(GetDesignColor(44)));
}

}  // namespace
