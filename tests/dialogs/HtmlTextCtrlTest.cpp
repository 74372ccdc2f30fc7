#include "data/dialogs_test.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/NewTextCtrl.h"
#include "controls/UiFonts.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewDialog.h"
#include "foundation/HtmlMessage.h"
#include "platform/Dc.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace {

// ---- tokens ------------------------------------------------------------------------------

struct TokenCase {
    const char* input;
    std::vector<std::pair<const char*, int>> want;   // token, kind
};

TEST(MarkupTokens, CutsWordsAndTags)
{
    const TokenCase cases[] = {
        {"Hallo Welt", {{"Hallo ", 0}, {"Welt", 0}}},              // a word keeps one blank
        {"x  y", {{"x ", 0}, {" ", 0}, {"y", 0}}},                   // a second blank is a word
        {"<B>fett</b>", {{"<B>", kTagBold}, {"fett", 0}, {"</b>", kTagBoldEnd}}},   // any case
        {"a<br>b", {{"a", 0}, {"<br>", kTagBreak}, {"b", 0}}},       // "<" ends a word
        {"<br.5><TAB><strike>", {{"<br.5>", kTagHalfBreak}, {"<TAB>", kTagTab}, {"<strike>", kTagStrike}}},
        {"<foo>x", {{"<foo", 0}, {"x", 0}}},                         // unknown: text without ">"
        {"< b", {{"<", 0}, {"b", 0}}},                               // the blank is dropped
        {"<link", {{"<link", 0}}},                                   // no ">" before the end
        {"<>", {{"<", 0}}},
    };
    for (const TokenCase& c : cases) {
        CString rest = c.input, token;
        int kind = -1;
        std::vector<std::pair<CString, int>> got;
        while (CHtmlTextCtrl::NextToken(token, rest, kind))
            got.emplace_back(token, kind);
        ASSERT_EQ(got.size(), c.want.size()) << c.input;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.want[i].first) << c.input << " #" << i;
            EXPECT_EQ(got[i].second, c.want[i].second) << c.input << " #" << i;
        }
    }
    CString empty, token;
    int kind = 5;
    EXPECT_FALSE(CHtmlTextCtrl::NextToken(token, empty, kind));
    EXPECT_EQ(kind, 0);
}

// ---- layout ------------------------------------------------------------------------------

/// A control without a window, laid out into 300 x 200 pixels.
class MarkupLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDesignTable();
        ctrl = std::make_unique<CHtmlTextCtrl>();
        ctrl->m_margin = 0;
    }
    int Lay(const char* text, int mode = 1, int width = 300)
    {
        CBitmapDC dc(nullptr, 400, 300);
        return ctrl->RenderMarkup(&dc, mode, text, CRect(10, 20, 10 + width, 220));
    }
    /// The run whose text begins with \p word.
    const MarkupRun& Run(const char* word)
    {
        for (const MarkupRun& r : ctrl->m_runs)
            if (r.text.Left(int(std::strlen(word))) == word)
                return r;
        ADD_FAILURE() << "no run " << word;
        static MarkupRun none;
        return none;
    }
    std::unique_ptr<CHtmlTextCtrl> ctrl;
};

struct StyleCase {
    const char* text;
    const char* word;
    int weight;
    bool underline, strike;
    int colorField;   // 0 text, 1 red, 2 green, 3 blue, 4 link, 5 grey, 6 orange, 7 light grey
};

TEST_F(MarkupLayout, TagsSetWeightLinesAndColours)
{
    const StyleCase cases[] = {
        {"<b>fett</b> normal", "fett", 700, false, false, 0},
        {"<b>fett</b> normal", "normal", 400, false, false, 0},      // closed again
        {"<B>fett", "fett", 700, false, false, 0},                   // capitals
        {"<u>unter</u>", "unter", 400, true, false, 0},
        {"<strike>durch</strike> x", "durch", 400, false, true, 0},
        {"<red>rot</red> n", "rot", 400, false, false, 1},
        {"<red>rot</red> n", "n", 400, false, false, 0},
        {"<green>gr", "gr", 400, false, false, 2},
        {"<blue>bl", "bl", 400, false, false, 3},
        {"<link>ver</link>", "ver", 400, true, false, 4},
        {"<gray>g", "g", 400, false, false, 5},
        {"<orange>o", "o", 400, false, false, 6},
        {"<ltgray>l", "l", 400, false, false, 7},
        {"<red><green>x", "x", 400, false, false, 2},                // no nesting: the last one wins
        {"<b><u>x</b>", "x", 700, true, false, 0},
    };
    for (const StyleCase& c : cases) {
        Lay(c.text);
        const MarkupRun& r = Run(c.word);
        const COLORREF colours[] = {ctrl->m_textColor, ctrl->m_red,       ctrl->m_green,  ctrl->m_blue,
                                    ctrl->m_linkColor, ctrl->m_gray,      ctrl->m_orange, ctrl->m_lightGray};
        EXPECT_EQ(r.weight, c.weight) << c.text;
        EXPECT_EQ(r.underline, c.underline) << c.text;
        EXPECT_EQ(r.strike, c.strike) << c.text;
        EXPECT_EQ(r.color, colours[c.colorField]) << c.text;
    }
    ctrl->m_underlineLinks = FALSE;
    Lay("<link>ver</link>");
    EXPECT_FALSE(Run("ver").underline);
}

// A text written with MarkupText (a file name, a path) is drawn as it is,
// letter for letter, whatever tags or entities it looks like, and changes
// nothing of how the words around it are drawn; its plain text is the text.
TEST_F(MarkupLayout, ATextWrittenAsTextIsDrawnAsItIs)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_DLG_PLAIN, nullptr));
    CWnd* w = host.GetDlgItem(IDC_BEZEICHNUNG);
    const char* kTexts[] = {
        "<b>a&b</b>.pdf", "x<br>y", "<red>rot</red>", "&amp; &lt;b&gt; &", "<tab45><hr><link>k", "a>b<c",
        "Rechnung & Co.pdf",
    };
    for (const char* text : kTexts) {
        const CString marked = "vor " + MarkupText(text) + " nach";
        Lay(marked);
        CString drawn;
        for (const MarkupRun& r : ctrl->m_runs) {
            EXPECT_EQ(r.kind, MarkupRun::Word) << text;
            EXPECT_EQ(r.weight, 400) << text;
            EXPECT_EQ(r.color, ctrl->m_textColor) << text;
            EXPECT_EQ(r.link, -1) << text;
            drawn += r.text;
        }
        EXPECT_EQ(drawn, "vor " + CString(text) + " nach");
        w->SetWindowText(marked);
        EXPECT_EQ(GetPlainWindowText(w), "vor " + CString(text) + " nach");
    }
    host.DestroyWindow();
}

TEST_F(MarkupLayout, LinesBreaksAndSizes)
{
    const int one = Lay("Wort");
    EXPECT_EQ(one, ctrl->m_lineHeight);
    EXPECT_EQ(Lay("a<br>b"), 2 * one);
    EXPECT_EQ(Run("b").rect.left, 10);
    EXPECT_EQ(Run("b").rect.top - Run("a").rect.top, one);
    EXPECT_EQ(Lay("a<br.5>b"), one + one / 2);                        // half a line
    EXPECT_EQ(Lay("a<br><br>b"), 3 * one);

    Lay("normal <big>gross</big> normal2");
    EXPECT_GT(Run("gross").fontHeight, Run("normal ").fontHeight);
    EXPECT_EQ(Run("normal2").fontHeight, Run("normal ").fontHeight);
    EXPECT_EQ(Run("gross").rect.top, 20);                             // big words sit at the line top
    EXPECT_GT(Run("normal ").rect.top, 20);                           // others on the baseline offset

    // "<h1>" later in a text starts again at the top and draws over the first line.
    Lay("erste<br>zweite <h1>Titel</h1>");
    EXPECT_EQ(Run("Titel").rect.top, 20);
    EXPECT_EQ(Run("Titel").rect.left, 10);
    // A heading at the start: the line after it is as tall as the heading.
    const int withHeading = Lay("<h1>Titel</h1><br>Text");
    EXPECT_GT(withHeading, 2 * one - 1);
}

TEST_F(MarkupLayout, WrappingTabsAndRightAlignment)
{
    // A word longer than the whole line stays on the line (clipped).
    const char* longWord = "Donaudampfschifffahrtsgesellschaftskapitaenskajuetentuerschloss";
    EXPECT_EQ(Lay(longWord, 1, 80), ctrl->m_lineHeight);
    // Words that do not fit the rest of the line move to the next.
    Lay("eins zwei drei vier fuenf sechs sieben", 1, 80);
    int lines = 0, lastTop = -1;
    for (const MarkupRun& r : ctrl->m_runs) {
        EXPECT_LE(r.rect.right, 10 + 80 + 4) << r.text.GetString();   // a trailing blank may hang over
        if (r.rect.top != lastTop)
            ++lines, lastTop = r.rect.top;
    }
    EXPECT_GT(lines, 2);
    EXPECT_EQ(Lay("eins zwei drei vier fuenf sechs sieben", 2, 80) <= 80, true);   // widest line

    ctrl->m_tabOffset = 120;
    Lay("a<tab>b");
    EXPECT_EQ(Run("b").rect.left, 10 + 120);
    EXPECT_EQ(Run("b").rect.top, Run("a").rect.top);

    // "<right>" right-aligns the next word only; the word after it starts a new line.
    Lay("links <right>rechts danach");
    EXPECT_EQ(Run("danach").rect.left, 10);
    EXPECT_GT(Run("danach").rect.top, Run("rechts").rect.top);
    EXPECT_EQ(Run("links").rect.top, Run("rechts").rect.top);
    EXPECT_EQ(Run("rechts").rect.right, 10 + 300);                   // at the end of the line
}

TEST_F(MarkupLayout, RulesIconsAndWidth)
{
    Lay("oben<line>daneben<br>unten");
    ASSERT_EQ(ctrl->m_runs[1].kind, MarkupRun::Rule);
    const CRect strip = ctrl->m_runs[1].rect;
    EXPECT_EQ(strip.left, 10 - 4);
    EXPECT_EQ(strip.Height(), 4);
    EXPECT_EQ(Run("daneben").rect.left, 10 - 4);                     // text continues on the strip
    EXPECT_EQ(Run("unten").rect.top - Run("daneben").rect.top, strip.Height());   // the next line starts below it

    Lay("<iblue><ired>x<iwhite>");
    ASSERT_EQ(ctrl->m_runs.size(), 4u);
    EXPECT_EQ(ctrl->m_runs[0].image, 1);
    EXPECT_EQ(ctrl->m_runs[1].image, 4);
    EXPECT_EQ(ctrl->m_runs[3].image, 0);
    EXPECT_EQ(ctrl->m_runs[1].rect.left, 10 + 20);
    EXPECT_EQ(Run("x").rect.left, 10 + 40);

    Lay("<iview>a<igear><itablet>");
    ASSERT_EQ(ctrl->m_runs.size(), 4u);
    EXPECT_EQ(ctrl->m_runs[0].kind, MarkupRun::Icon);
    EXPECT_EQ(ctrl->m_runs[3].image, 2);
    const int size = ctrl->m_runs[0].rect.Width();
    EXPECT_GE(size, 8);
    EXPECT_EQ(Run("a").rect.left, 10 + size + std::max(2, size / 4));

    EXPECT_EQ(Lay("<iblue><iblue>", 2), 40);
    EXPECT_EQ(Lay("", 1), ctrl->m_lineHeight);   // no window: an empty text lays out nothing
}

// ---- links -------------------------------------------------------------------------------

TEST_F(MarkupLayout, LinkRectanglesAndHitTest)
{
    Lay("vor <link>dem Link</link> nach");
    ASSERT_EQ(ctrl->m_linkRects.size(), 1u);
    const CRect link = ctrl->m_linkRects[0];
    EXPECT_EQ(link.left, Run("dem").rect.left);
    EXPECT_EQ(link.right, Run("Link").rect.right);
    EXPECT_EQ(link.top, 20);
    EXPECT_EQ(Run("dem").link, 0);
    EXPECT_EQ(Run("nach").link, -1);
    EXPECT_EQ(ctrl->HitTestLink(link.left + 1, link.top + 2), 0);
    EXPECT_EQ(ctrl->HitTestLink(link.left - 1, link.top + 2), -1);
    EXPECT_EQ(ctrl->HitTestLink(link.right, link.top + 2), -1);
    CRect out;
    EXPECT_TRUE(ctrl->GetLinkRect(0, &out));
    EXPECT_EQ(out, link);
    EXPECT_FALSE(ctrl->GetLinkRect(1, &out));
    EXPECT_FALSE(ctrl->GetLinkRect(-1, &out));

    // A link over two lines answers from its start to the right edge on both.
    Lay("Anfang <link>ein langer Verweis</link>", 1, 110);
    ASSERT_EQ(ctrl->m_linkRects.size(), 1u);
    const CRect two = ctrl->m_linkRects[0];
    EXPECT_EQ(two.right, 10 + 110);
    EXPECT_EQ(two.Height(), 2 * ctrl->m_lineHeight);
    EXPECT_EQ(ctrl->HitTestLink(two.left + 1, two.bottom - 2), 0);
    EXPECT_EQ(ctrl->HitTestLink(10, two.bottom - 2), -1);            // not left of its start

    // A link whose first word moves to the next line takes its start along.
    Lay("Anfang und <link>Verweis</link>", 1, 90);
    ASSERT_EQ(ctrl->m_linkRects.size(), 1u);
    EXPECT_EQ(ctrl->m_linkRects[0].left, 10);
    EXPECT_EQ(ctrl->m_linkRects[0].top, Run("Verweis").rect.top - (Run("Verweis").rect.top - 20) % ctrl->m_lineHeight);
    EXPECT_GT(ctrl->m_linkRects[0].top, 20);

    Lay("<link>a</link> und <link>b</link>");
    EXPECT_EQ(ctrl->m_linkRects.size(), 2u);
    EXPECT_EQ(Run("b").link, 1);
}

TEST(MarkupPlainText, TagsRemovedBlanksJoined)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_DLG_PLAIN, nullptr));
    CWnd* w = host.GetDlgItem(IDC_BEZEICHNUNG);
    struct Case {
        const char* text;
        const char* want;
    } const cases[] = {
        {"<h1>Titel</h1>  <blue>Wort</blue>", "Titel Wort"},
        {"a <b> b", "a b"},                 // a tag between two blanks does not separate them
        {"ohne < Ende", "ohne "},           // "<" without ">" drops the rest
        {"<<b>>x", ">x"},
    };
    for (const Case& c : cases) {
        w->SetWindowText(c.text);
        EXPECT_EQ(GetPlainWindowText(w), c.want) << c.text;
    }
    EXPECT_EQ(GetPlainWindowText(nullptr), "");
    host.DestroyWindow();
}

// ---- the control in a dialog -------------------------------------------------------------

/// A dialog that records the commands its controls send.
class RecordingDialog : public CNewDialog
{
public:
    explicit RecordingDialog(UINT id) : CNewDialog(id, nullptr) {}
    std::vector<std::pair<int, int>> commands;   // control id, pressed arrow
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        if (auto* c = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(id)))
            commands.emplace_back(id, c->m_pressedArrow);
        else if (id != IDOK && id != IDCANCEL)
            commands.emplace_back(id, -2);
        return CNewDialog::OnCommand(wParam, lParam);
    }
};

class MarkupControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
    }
    void TearDown() override { ResetDesignTable(); }
    static CHtmlTextCtrl* Ctrl(CWnd& d, int id)
    {
        return dynamic_cast<CHtmlTextCtrl*>(CWnd::FromHandle(::GetDlgItem(d.GetSafeHwnd(), id)));
    }
    static CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

TEST_F(MarkupControlTest, FactoryMakesTheVariants)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_DLG_MARKUP, nullptr));
    CControlFactoryParams params;
    params.frameColor = RGB(1, 2, 3);
    EXPECT_TRUE(ConvertDialogControls(&host, &params));
    CHtmlTextCtrl* h = Ctrl(host, IDC_M_HTEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetWindowTextString(), "Gro<b>\xDF</b>");   // capitals in the prefix
    EXPECT_TRUE(h->m_autoDelete);
    EXPECT_EQ(h->m_frameColor, RGB(1, 2, 3));
    EXPECT_FALSE(h->m_alignBottom || h->m_centerVertically);
    EXPECT_EQ(h->m_sideSymbol, -1);
    EXPECT_STREQ(h->m_baseFont.lfFaceName, GetUiFontName().GetString());

    CHtmlTextCtrl* c = Ctrl(host, IDC_M_CTEXT);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->m_centerVertically);
    EXPECT_EQ(c->m_sideSymbol, 12);                      // "SYM:12"
    EXPECT_EQ(c->GetWindowTextString(), "Wort");
    CHtmlTextCtrl* s = Ctrl(host, IDC_M_STEXT);
    EXPECT_EQ(s->m_sideSymbol, -1);                      // "sym:" without digits
    EXPECT_EQ(s->GetWindowTextString(), "Wort");
    EXPECT_EQ(s->m_sideStrip, UINT(GetDesignId(3)));
    EXPECT_EQ(s->m_sideSymbolSize, 16);
    EXPECT_TRUE(Ctrl(host, IDC_M_BTEXT)->m_alignBottom);
    EXPECT_EQ(Ctrl(host, IDC_M_BTEXT)->GetWindowTextString(), "");
    EXPECT_EQ(Ctrl(host, IDC_M_ITEXT)->m_sideStrip, UINT(GetDesignId(8)));
    EXPECT_EQ(Ctrl(host, IDC_M_XTEXT)->m_sideStrip, UINT(GetDesignId(6)));
    EXPECT_EQ(Ctrl(host, IDC_M_PTEXT)->m_sideStrip, UINT(GetDesignId(15)));
    EXPECT_EQ(Ctrl(host, IDC_M_PTEXT)->m_sideSymbolSize, 24);
    EXPECT_EQ(Ctrl(host, IDC_M_OUTSIDE)->m_background, params.insideBack);   // no areas: nothing outside
    host.DestroyWindow();

    // With areas the control outside them is transparent.
    CNewDialog dlg(IDD_DLG_MARKUP, nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(Ctrl(d, IDC_M_OUTSIDE)->m_background, kTransparentBack);
        EXPECT_NE(Ctrl(d, IDC_M_HTEXT)->m_background, kTransparentBack);
        TestDriver::Grab(Ctrl(d, IDC_M_OUTSIDE));   // a transparent control paints
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(MarkupControlTest, ClicksOnLinksAndTexts)
{
    RecordingDialog dlg(IDD_DLG_MARKUP_SHOW);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CHtmlTextCtrl* links = Ctrl(d, IDC_S_LINKS);
        ASSERT_NE(links, nullptr);
        TestDriver::Grab(links);   // lays the links out
        ASSERT_EQ(links->m_linkRects.size(), 2u);
        const CRect first = links->m_linkRects[0];
        const CRect second = links->m_linkRects[1];

        TestDriver::ClickAt(links, Centre(first));
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_EQ(dlg.commands.size(), 1u);
        EXPECT_EQ(dlg.commands[0], std::make_pair(int(IDC_S_LINKS), -1));

        dlg.commands.clear();
        TestDriver::ClickAt(links, CPoint(first.left - 3, first.top + 2));   // beside the links
        links->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 2, first.top + 2));
        links->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(second.left + 2, second.top + 2));   // another link
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_TRUE(dlg.commands.empty());

        CHtmlTextCtrl* plain = Ctrl(d, IDC_S_HEADING);   // no links: a click anywhere
        TestDriver::ClickAt(plain, CPoint(250, 30));
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_EQ(dlg.commands.size(), 1u);
        EXPECT_EQ(dlg.commands[0].first, IDC_S_HEADING);

        // Keyboard activation: Enter and Down click, other keys go on.
        dlg.commands.clear();
        plain->m_keyboardActivation = TRUE;
        MSG msg{};
        msg.hwnd = plain->GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        EXPECT_TRUE(plain->PreTranslateMessage(&msg));
        msg.wParam = VK_DOWN;
        EXPECT_TRUE(plain->PreTranslateMessage(&msg));
        msg.wParam = VK_UP;
        EXPECT_FALSE(plain->PreTranslateMessage(&msg));
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(dlg.commands.size(), 2u);

        // A link with a menu opens it under the link; the choice goes to the target.
        dlg.commands.clear();
        links->SetLinkTarget(IDR_S_LINK_MENU, &d);
        TestDriver::PushPopupMenuChoice("Februar");
        links->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 2, first.top + 2));
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_FALSE(TestDriver::Shown().empty());
        EXPECT_EQ(TestDriver::Shown().back().kind, TestDriver::ModalKind::PopupMenu);
        ASSERT_EQ(dlg.commands.size(), 1u);
        EXPECT_EQ(dlg.commands[0].first, ID_S_MONTH2);
        links->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));

        POINT p;
        links->GetLinkPopupPoint(&p, 0, FALSE);
        CPoint want(first.left, first.bottom + 4);
        links->ClientToScreen(&want);
        EXPECT_EQ(CPoint(p), want);
        links->GetLinkPopupPoint(&p, 7, TRUE);
        CPoint origin(0, 0);
        links->ClientToScreen(&origin);
        EXPECT_EQ(CPoint(p), origin);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A disabled control draws "<blue>" in the disabled blue unless its text has
// links, and its links in grey.
TEST_F(MarkupControlTest, DisabledColours)
{
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_DLG_MARKUP, nullptr));
    CControlFactoryParams params;
    ConvertDialogControls(&host, &params);
    CHtmlTextCtrl* c = Ctrl(host, IDC_M_HTEXT);
    CBitmapDC dc(nullptr, 200, 40);
    auto colourOf = [&](const char* text, size_t run) {
        c->RenderMarkup(&dc, 1, text, CRect(0, 0, 200, 40));
        return c->m_runs.at(run).color;
    };
    EXPECT_EQ(colourOf("<blue>b", 0), c->m_blue);
    c->EnableWindow(FALSE);
    EXPECT_EQ(colourOf("<blue>b", 0), c->m_disabledBlue);
    EXPECT_EQ(colourOf("<blue>b <link>l</link>", 0), c->m_blue);
    EXPECT_EQ(colourOf("<blue>b <link>l</link>", 1), c->m_gray);
    host.DestroyWindow();
}

TEST_F(MarkupControlTest, StepArrowsRepeatWhileHeld)
{
    RecordingDialog dlg(IDD_DLG_MARKUP_SHOW);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CHtmlTextCtrl* arrows = Ctrl(d, IDC_S_ARROWS);
        arrows->m_showArrows = TRUE;
        TestDriver::Grab(arrows);
        ASSERT_EQ(arrows->m_arrowRects.size(), 2u);
        const CRect forward = arrows->m_arrowRects[1];
        CPoint screen = Centre(forward);
        arrows->ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);

        arrows->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(forward.left + 2, forward.top + 2));
        EXPECT_EQ(arrows->m_repeatPhase, 1);
        EXPECT_EQ(CWnd::GetCapture(), arrows);
        arrows->SendMessage(WM_TIMER, 97);   // the first delay is over
        EXPECT_EQ(arrows->m_repeatPhase, 2);
        arrows->SendMessage(WM_TIMER, 96);
        arrows->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(forward.left + 2, forward.top + 2));
        EXPECT_EQ(arrows->m_repeatPhase, 0);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_EQ(dlg.commands.size(), 3u);   // at once, after the delay, once repeating
        for (const auto& c : dlg.commands)
            EXPECT_EQ(c, std::make_pair(int(IDC_S_ARROWS), 1));

        dlg.commands.clear();
        const CRect back = arrows->m_arrowRects[0];
        TestDriver::ClickAt(arrows, Centre(back));
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_EQ(dlg.commands.size(), 1u);
        EXPECT_EQ(dlg.commands[0].second, 0);

        // Inactive arrows do not react; the text is then a plain click.
        dlg.commands.clear();
        arrows->m_arrowsActiveState = FALSE;
        TestDriver::Grab(arrows);
        TestDriver::ClickAt(arrows, Centre(back));
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_EQ(dlg.commands.size(), 1u);
        EXPECT_EQ(dlg.commands[0].second, -1);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

/// Whether some pixel of the image has exactly \p colour.
bool HasColour(const QImage& img, COLORREF colour)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (RGB(c.red(), c.green(), c.blue()) == colour)
                return true;
        }
    return false;
}

TEST_F(MarkupControlTest, RendersTheShowcase)
{
    RecordingDialog dlg(IDD_DLG_MARKUP_SHOW);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CHtmlTextCtrl* arrows = Ctrl(d, IDC_S_ARROWS);
        arrows->m_showArrows = TRUE;
        CHtmlTextCtrl* side = Ctrl(d, IDC_S_SIDE);
        side->m_sideStrip = kSymbolsAuto;
        Ctrl(d, IDC_S_LINKS)->m_tabOffset = 90;
        QDir().mkpath(QStringLiteral("png"));
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/markup_text.png"));
        // The inline icons are there from the first paint, also on white.
        CHtmlTextCtrl* icons = Ctrl(d, IDC_S_ICONS);
        icons->m_background = RGB(255, 255, 255);
        const QImage shown = TestDriver::Grab(icons);
        EXPECT_TRUE(HasColour(shown, RGB(170, 204, 255)));   // the blue icon box
        EXPECT_TRUE(HasColour(shown, RGB(20, 20, 20)));      // icon symbols on a light background
        EXPECT_TRUE(icons->m_iconStrip.GetSafeHandle() != nullptr);
        EXPECT_TRUE(HasColour(TestDriver::Grab(Ctrl(d, IDC_S_LINKS)), RGB(255, 220, 120)));   // the mark
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

}  // namespace
