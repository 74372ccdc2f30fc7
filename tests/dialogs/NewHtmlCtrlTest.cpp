#include "data/dialogs_test.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/NewDialog.h"
#include "dialogs/NewHtmlCtrl.h"
#include "foundation/HtmlMessage.h"
#include "platform/Dc.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "resources/resource.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace {

// ---- tokens and tags ---------------------------------------------------------------------

TEST(HtmlViewTokens, WordsKeepTheirBlanksTagsEndAtTheirBracket)
{
    struct Case {
        const char* input;
        std::vector<const char*> want;
    } const cases[] = {
        {"Wort   x", {"Wort   ", "x"}},             // all trailing blanks
        {"a<br>b", {"a", "<br>", "b"}},
        {"<tab45>Text", {"<tab45>", "Text"}},
        {"<b x", {"<b", " ", "x"}},                  // a blank ends a tag; it stays in the rest
        {"<offen", {"<offen"}},
    };
    for (const Case& c : cases) {
        CString rest = c.input, token;
        std::vector<CString> got;
        while (CNewHtmlCtrl::NextToken(token, rest))
            got.push_back(token);
        ASSERT_EQ(got.size(), c.want.size()) << c.input;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.want[i]) << c.input;
    }
}

TEST(HtmlViewTokens, TagCodesAndNumbers)
{
    struct Case {
        const char* token;
        int code, value;
    } const cases[] = {
        {"<BR>", 0, 0},        {"<Strong>", 1, 0},    {"</green>", 23, 0},  {"<hbmp>", 15, 0},
        {"<tab45>", 7, 45},    {"<tab0>", -1, 0},     {"<table>", -1, 0},   // a tab needs a number of at least 1
        {"<img3>", 8, 3},      {"<img-1>", 8, -1},    {"<image>", -1, 0},   // images take any number
        {"<bmp24695>", 9, 24695}, {"<rtab200>", 12, 200}, {"<newline6>", 14, 6}, {"<newline0>", -1, 0},
        {"<foo>", -1, 0},      {"Wort", -1, 0},       {"<tabx>", 7, 0},
    };
    for (const Case& c : cases) {
        int value = 99;
        EXPECT_EQ(CNewHtmlCtrl::TagCode(c.token, &value), c.code) << c.token;
        if (c.code >= 0) {
            EXPECT_EQ(value, c.value) << c.token;
        }
    }
}

// ---- layout ------------------------------------------------------------------------------

class HtmlViewLayout : public ::testing::Test
{
protected:
    void SetUp() override { ResetDesignTable(); }
    int Lay(const char* text, int width = 300)
    {
        return view.MeasureText(text, CRect(0, 0, width, 400));
    }
    /// Index of the word whose rectangle starts the \p n-th word of the layout.
    CRect Word(int n) { return view.m_wordRects.at(size_t(n)); }
    CNewHtmlCtrl view;
};

TEST_F(HtmlViewLayout, LinesTabsAndWrapping)
{
    const int one = Lay("Wort");
    EXPECT_EQ(one, 2 + view.m_lineHeight);                  // top margin and one line
    EXPECT_EQ(Word(0).left, 3);                             // left margin
    EXPECT_EQ(Lay("a<br>b"), 2 + 2 * view.m_lineHeight);
    EXPECT_EQ(Lay("a<newline7>b"), 2 + 7 + view.m_lineHeight);

    // A long word at the start of a line is not wrapped.
    Lay("Donaudampfschifffahrtsgesellschaftskapitaen und", 60);
    EXPECT_EQ(Word(0).top, 2);
    EXPECT_GT(Word(1).top, 2);

    // After "<tab45>" the wrapped lines of the paragraph start at 45, until "<br>".
    Lay("<tab45>eins zwei drei vier fuenf sechs sieben acht<br>neun", 140);
    std::vector<int> lefts;
    for (const CRect& r : view.m_wordRects)
        if (r.left < 3 + 45 + 2)
            lefts.push_back(r.left);
    ASSERT_GE(lefts.size(), 3u);
    for (size_t i = 0; i + 1 < lefts.size(); ++i)
        EXPECT_EQ(lefts[i], 3 + 45);
    EXPECT_EQ(lefts.back(), 3);                             // "neun" after the break

    // A right tab ends the next word at the stop; the word after it follows.
    Lay("Betrag<rtab200>12,50 danach");
    EXPECT_EQ(Word(1).right, 3 + 200);
    EXPECT_EQ(Word(2).left, 3 + 200);
    EXPECT_EQ(view.m_printDoc.m_items.size(), 2u);          // right-tabbed words are not printed

    // Rules take a line of their own.
    const int ruled = Lay("oben<hr>unten");
    EXPECT_EQ(ruled, 2 + 3 * view.m_lineHeight);
    EXPECT_EQ(Lay("oben<smallhr>unten") - Lay("oben unten"), 5);
}

TEST_F(HtmlViewLayout, LinksButtonsAndThePrintDocument)
{
    Lay("Siehe www.example.de und mailto:info@example.de dann Ende");
    EXPECT_EQ(view.m_regions[0].kind, CNewHtmlCtrl::kWebLink);
    EXPECT_EQ(view.m_regions[0].target, "www.example.de");
    EXPECT_EQ(view.m_regions[1].kind, CNewHtmlCtrl::kMailLink);
    EXPECT_EQ(view.m_regions[1].target, "info@example.de");  // only the address shows
    EXPECT_TRUE(view.m_regions[2].rect.IsRectEmpty());
    // The mail link is as wide as the address: the next word follows at once.
    EXPECT_EQ(Word(4).left, Word(3).right);
    EXPECT_EQ(view.m_regions[1].rect.left, Word(3).left);

    CString many;
    for (int i = 0; i < 12; ++i)
        many += "https://example.de/" + CString(char('a' + i)) + " ";
    Lay(many, 2000);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(view.m_regions[i].kind, CNewHtmlCtrl::kWebLink) << i;
    EXPECT_TRUE(view.m_regions[10].rect.IsRectEmpty());      // the eleventh is a plain word

    Lay("http:// allein");                                   // nothing after the prefix: a word
    EXPECT_TRUE(view.m_regions[0].rect.IsRectEmpty());

    Lay("vor <button>Klick mich</button> nach");
    EXPECT_EQ(view.m_regions[0].kind, CNewHtmlCtrl::kButtonRegion);
    EXPECT_EQ(view.m_regions[0].rect.left, Word(1).left);
    EXPECT_EQ(view.m_regions[0].rect.right, Word(2).right);
    EXPECT_EQ(view.m_regions[0].rect.Height(), view.m_lineHeight);

    Lay("<b>Fett</b> <red>rot</red> normal");
    ASSERT_EQ(view.m_printDoc.m_items.size(), 3u);
    const CDruckItem& fett = *view.m_printDoc.m_items[0];
    EXPECT_EQ(fett.kind, CDruckItem::kText);
    EXPECT_EQ(fett.text, "Fett");
    EXPECT_TRUE(fett.bold);
    EXPECT_EQ(fett.size, 10);
    EXPECT_EQ(fett.rect.left, MulDiv(Word(0).left, 254, 72));   // 0.1 mm, one pixel a point
    EXPECT_EQ(view.m_printDoc.m_items[1]->color, view.m_red);
    EXPECT_EQ(view.m_printDoc.m_items[2]->color, RGB(0, 0, 0));
}

// A text written with MarkupText (a file name, a path) is shown as it is,
// letter for letter, whatever tags or entities it looks like, and changes
// nothing of how the words around it are drawn.
TEST_F(HtmlViewLayout, ATextWrittenAsTextIsShownAsItIs)
{
    const char* kTexts[] = {
        "<b>a&b</b>.pdf",
        "x<br>y",
        "<red>rot</red>",
        "&amp; &lt;b&gt; &",
        "<tab45><img3><button>k",
        "a>b<c",
        "Rechnung & Co.pdf",
    };
    for (const char* text : kTexts) {
        Lay("vor " + MarkupText(text) + " nach");
        CString shown;
        for (const auto& item : view.m_printDoc.m_items) {
            CString word = item->text;
            word.Trim();
            shown += (shown.IsEmpty() ? "" : " ") + word;
            EXPECT_FALSE(item->bold) << text;
            EXPECT_EQ(item->color, RGB(0, 0, 0)) << text;
        }
        EXPECT_EQ(shown, "vor " + CString(text) + " nach");
        EXPECT_EQ(view.m_regions[0].kind == CNewHtmlCtrl::kButtonRegion, false) << text;
    }
}

// A word wider than a line is broken: after the last slash (or backslash)
// that fits where there is one, else where the line ends. The pieces stay
// inside the width, each starts a line at the paragraph's indent, and
// together they make the word again. At the width the layout reports as
// unbroken no word is broken; a pixel less breaks the widest.
TEST_F(HtmlViewLayout, LongWordsAreBrokenInsideTheWidth)
{
    struct Case {
        const char* word;
        bool atSlashes;   // every piece but the last ends with a slash
    } const cases[] = {
        {"/home/kasse/Buchhaltungen/Verein/Unterlagen/Hauptbuch2027.tvl", true},
        {"C:\\Daten\\Buchhaltungen\\Verein\\Unterlagen\\Hauptbuch2027.tvl", true},
        {"Rindfleischetikettierungsueberwachungsaufgabenuebertragungsgesetz", false},
        // a part between two slashes longer than a line is broken too
        {"/a/Rindfleischetikettierungsueberwachungsaufgabenuebertragungsgesetz/b.tvl", false},
    };
    const int width = 220;
    for (const Case& c : cases) {
        const CString text = CString("<tab20>") + c.word;
        Lay(text, width);
        ASSERT_GE(view.m_wordRects.size(), 2u) << c.word;
        ASSERT_EQ(view.m_printDoc.m_items.size(), view.m_wordRects.size()) << c.word;
        CString joined;
        for (size_t i = 0; i < view.m_wordRects.size(); ++i) {
            const CRect& r = view.m_wordRects[i];
            EXPECT_LE(r.right, width) << c.word << " piece " << i;
            EXPECT_EQ(r.left, Word(0).left) << c.word << " piece " << i;
            if (i > 0) {
                EXPECT_GT(r.top, view.m_wordRects[i - 1].top) << c.word << " piece " << i;
            }
            const CString piece = view.m_printDoc.m_items[i]->text;
            if (c.atSlashes && i + 1 < view.m_wordRects.size()) {
                EXPECT_TRUE(piece.Right(1) == "/" || piece.Right(1) == "\\") << c.word << ": " << piece.GetString();
            }
            joined += piece;
        }
        EXPECT_EQ(joined, CString(c.word));

        Lay(text, 2000);
        ASSERT_EQ(view.m_wordRects.size(), 1u) << c.word;
        const int unbroken = view.m_unbrokenWidth;
        EXPECT_EQ(unbroken, view.m_wordRects[0].right) << c.word;
        Lay(text, unbroken);
        EXPECT_EQ(view.m_wordRects.size(), 1u) << c.word;
        Lay(text, unbroken - 1);
        EXPECT_GE(view.m_wordRects.size(), 2u) << c.word;
    }
}

// A word that starts a line and fits, but whose blank would not, stays
// inside the width: the blank at the end of a line takes no room past it.
// Every width from the word's own to the word with its blank, plain and
// bold, behind an indent, as a path fills a message box of its widest.
TEST_F(HtmlViewLayout, AWordThatEndsALineStaysInsideWithItsBlank)
{
    const char* const cases[] = {
        "Buchhaltungen danach",
        "<tab45><b>/tmp/tvtest-Wq8ZiM/home/kasse/Buchhaltungen/Verein f\xFCr</b>",
        "<tab20>Gesch\xE4""ftsbedarf\xDC""bersicht <b>fett</b>",
    };
    for (const char* text : cases) {
        Lay(text, 2000);
        const size_t words = view.m_wordRects.size();
        const int unbroken = view.m_unbrokenWidth;
        const int withBlank = view.m_wordRects.at(0).right;
        ASSERT_GT(withBlank, unbroken) << text;   // the first word's blank
        for (int width = unbroken; width <= withBlank; ++width) {
            Lay(text, width);
            EXPECT_EQ(view.m_wordRects.size(), words) << text << " at " << width;   // no word broken
            for (size_t i = 0; i < view.m_wordRects.size(); ++i)
                EXPECT_LE(view.m_wordRects[i].right, width) << text << " at " << width << ", word " << i;
        }
    }
}

TEST(HtmlViewShell, OnlyWebAndMailAddressesOpen)
{
    struct Case {
        const char* url;
        bool openable;
    } const cases[] = {
        {"http://www.example.de", true},   {"https://example.de/a?b=1", true}, {"mailto:info@example.de", true},
        {"HTTPS://example.de", true},      {"file:///etc/passwd", false},       {"javascript:alert(1)", false},
        {"http://", false},                {"mailto:", false},                  {"C:\\Programme\\x.exe", false},
        {"/usr/bin/xterm", false},         {"http://a b.de", false},            {"ftp://example.de", false},
        {"www.example.de", false},         // the view puts "http://" in front itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
    TestDriver::Reset();
    EXPECT_FALSE(OpenUrlOnDesktop("file:///etc/passwd"));
    EXPECT_TRUE(OpenUrlOnDesktop("https://example.de"));
    ASSERT_EQ(TestDriver::OpenedUrls().size(), 1u);
    EXPECT_EQ(TestDriver::OpenedUrls()[0], "https://example.de");
}

// ---- the view in a dialog ----------------------------------------------------------------

class HtmlViewDialog : public CNewDialog
{
public:
    explicit HtmlViewDialog(UINT id) : CNewDialog(id, nullptr) {}
    std::vector<std::pair<int, int>> clicks;   // id, pressed region
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (auto* v = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(LOWORD(wParam))))
            clicks.emplace_back(LOWORD(wParam), v->m_pressedRegion);
        return CNewDialog::OnCommand(wParam, lParam);
    }
};

class HtmlViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
    }
    void TearDown() override { ResetDesignTable(); }
    static CNewHtmlCtrl* View(CWnd& d)
    {
        return dynamic_cast<CNewHtmlCtrl*>(CWnd::FromHandle(::GetDlgItem(d.GetSafeHwnd(), IDC_M_HTML)));
    }
    static CString LongText()
    {
        CString text = "<h1>Kontoumsatz</h1><br>";
        for (int i = 1; i <= 30; ++i)
            text += "Zeile " + CString(std::to_string(i).c_str()) + "<br>";
        return text;
    }
};

TEST_F(HtmlViewTest, FactoryScrollBarAndScrolling)
{
    HtmlViewDialog dlg(IDD_DLG_MARKUP);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CNewHtmlCtrl* view = View(d);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->m_autoDelete);
        EXPECT_EQ(view->GetWindowTextString(), "<h1>Titel</h1><br>Text");
        TestDriver::Grab(view);
        EXPECT_EQ(view->GetStyle() & WS_VSCROLL, 0u);       // short: no scroll bar
        EXPECT_EQ(view->m_scrollMax, 0);

        view->SetWindowText(LongText());
        TestDriver::Grab(view);
        EXPECT_NE(view->GetStyle() & WS_VSCROLL, 0u);       // long: the bar shows
        CRect client;
        view->GetClientRect(&client);
        EXPECT_EQ(view->m_scrollMax, view->m_contentRect.Height() - client.Height());
        EXPECT_GT(view->m_scrollMax, 0);
        EXPECT_EQ(view->GetContentHeight(), view->m_contentRect.Height());

        const int line = view->m_lineHeight;
        view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
        EXPECT_EQ(view->m_scrollPos, line);
        view->SendMessage(WM_VSCROLL, SB_LINEDOWN);
        EXPECT_EQ(view->m_scrollPos, line + 1);
        EXPECT_EQ(view->GetScrollPos(SB_VERT), line + 1);
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30000));
        EXPECT_EQ(view->m_scrollPos, view->m_scrollMax);     // kept within the range
        view->SendMessage(WM_VSCROLL, SB_LINEDOWN);
        EXPECT_EQ(view->m_scrollPos, view->m_scrollMax);
        QDir().mkpath(QStringLiteral("png"));
        TestDriver::Grab(view).save(QStringLiteral("png/html_view_end.png"));

        // The wheel: a notch scrolls a line; half notches add up.
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0));
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)));
        EXPECT_EQ(view->m_scrollPos, line);
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-60)));
        EXPECT_EQ(view->m_scrollPos, line);
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-60)));
        EXPECT_EQ(view->m_scrollPos, 2 * line);
        view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
        EXPECT_EQ(view->m_scrollPos, line);

        // A new text starts at the top again.
        view->SetWindowText(LongText() + "Ende");
        TestDriver::Grab(view);
        EXPECT_EQ(view->m_scrollPos, 0);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(HtmlViewTest, LinksOpenOnTheDesktopButtonsNotifyTheParent)
{
    HtmlViewDialog dlg(IDD_DLG_MARKUP);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CNewHtmlCtrl* view = View(d);
        view->SetWindowText("Web www.example.de Mail mailto:info@example.de <button>Weiter</button>");
        TestDriver::Grab(view);
        auto centre = [&](int region) {
            const CRect r = view->m_regions[region].rect;
            return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 - view->m_scrollPos);
        };
        TestDriver::ClickAt(view, centre(0));
        TestDriver::ClickAt(view, centre(1));
        ASSERT_EQ(TestDriver::OpenedUrls().size(), 2u);
        EXPECT_EQ(TestDriver::OpenedUrls()[0], "http://www.example.de");
        EXPECT_EQ(TestDriver::OpenedUrls()[1], "mailto:info@example.de");
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_TRUE(dlg.clicks.empty());                    // links do not click the button

        TestDriver::ClickAt(view, centre(2));
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_EQ(dlg.clicks.size(), 1u);
        EXPECT_EQ(dlg.clicks[0].second, 2);                 // the region pressed
        TestDriver::ClickAt(view, CPoint(5, 50));            // elsewhere: a click with no region
        ASSERT_TRUE(PostedMessagesHandled());
        ASSERT_EQ(dlg.clicks.size(), 2u);
        EXPECT_EQ(dlg.clicks[1].second, -1);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(HtmlViewTest, SelectAndCopy)
{
    HtmlViewDialog dlg(IDD_DLG_MARKUP);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CNewHtmlCtrl* view = View(d);
        view->m_selectable = TRUE;
        view->SetWindowText("eins zwei drei vier");
        TestDriver::Grab(view);
        ASSERT_EQ(view->m_wordRects.size(), 4u);
        const CRect first = view->m_wordRects[1];
        const CRect last = view->m_wordRects[3];
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left + 2, first.top + 3));
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(last.left + 2, last.top + 5));
        TestDriver::Grab(view);   // headless windows paint when asked
        EXPECT_EQ(view->m_selectedText, "zwei drei vier");
        QGuiApplication::clipboard()->setText(QString());
        TestDriver::PressKey('C', false, true, false, view);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("zwei drei vier"));
        QDir().mkpath(QStringLiteral("png"));
        const QImage selected = TestDriver::Grab(view);
        selected.save(QStringLiteral("png/html_view_selection.png"));
        EXPECT_FALSE(HasColourNear(selected, view->m_wordRects[0], view->m_selectionBack, 0));
        EXPECT_TRUE(HasColourNear(selected, view->m_wordRects[2], view->m_selectionBack, 0));

        // The context menu copies too.
        QGuiApplication::clipboard()->setText(QString());
        TestDriver::PushPopupMenuChoice("Text kopieren");
        TestDriver::ClickAt(view, CPoint(first.left + 2, first.top + 3), true);
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("zwei drei vier"));

        // A click beside the words clears the selection.
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 60));
        TestDriver::Grab(view);
        EXPECT_EQ(view->m_selectedText, "");

        // Selecting in a scrolled view keeps the place.
        view->SetWindowText(LongText());
        TestDriver::Grab(view);
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40));
        ASSERT_EQ(view->m_scrollPos, 40);
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 30));
        TestDriver::Grab(view);
        EXPECT_EQ(view->m_scrollPos, 40);
        EXPECT_FALSE(view->m_selectedText.IsEmpty());
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// On a dark background red, links and headings turn light at the first paint only.
TEST_F(HtmlViewTest, DarkBackgroundAtTheFirstPaint)
{
    HtmlViewDialog dlg(IDD_DLG_MARKUP);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CNewHtmlCtrl* view = View(d);
        ASSERT_TRUE(view->m_darkCheckPending);
        view->m_background = RGB(30, 30, 30);
        view->m_textColor = RGB(240, 240, 240);
        view->SetWindowText("<h1>Titel</h1><br><red>rot</red> www.example.de");
        TestDriver::Grab(view);
        EXPECT_EQ(view->m_red, RGB(255, 200, 200));
        EXPECT_EQ(view->m_linkColor, RGB(200, 200, 255));
        EXPECT_EQ(view->m_headingColor, RGB(240, 240, 240));
        view->m_red = RGB(1, 2, 3);
        view->Invalidate();
        TestDriver::Grab(view);
        EXPECT_EQ(view->m_red, RGB(1, 2, 3));   // not checked again
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(HtmlViewTest, RendersTheShowcase)
{
    HtmlViewDialog dlg(IDD_DLG_MARKUP);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CNewHtmlCtrl* view = View(d);
        view->SetWindowPos(nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
        view->SetSymbolBitmap(kSymbolsDark);
        view->SetWindowText(
            "<h1>Umsatzdetails</h1><br><yellowline>Buchungstag<tab120>14.03.2025<br>Betrag<rtab200><b>119,00</b>"
            "<br><hr><img8> Gutschrift von <b>Muster GmbH</b>, Rechnung <red>R-2025-0042</red>, bitte beachten "
            "Sie die Hinweise auf www.example.de oder schreiben Sie an mailto:buchhaltung@example.de<br>"
            "<smallhr><blue>Blau</blue> <green>gr\xFCn</green> und <button><b>Weiter ...</b></button>");
        QDir().mkpath(QStringLiteral("png"));
        EXPECT_TRUE(TestDriver::RenderToPng(view, "png/html_view.png"));
        EXPECT_EQ(view->m_regions[0].kind, CNewHtmlCtrl::kWebLink);
        EXPECT_EQ(view->m_regions[1].kind, CNewHtmlCtrl::kMailLink);
        EXPECT_EQ(view->m_regions[2].kind, CNewHtmlCtrl::kButtonRegion);
        // The links are drawn in the link colour inside their regions; the
        // red text is red; nothing is drawn below the content.
        const QImage shown = TestDriver::Grab(view);
        for (int i : {0, 1}) {
            CRect r = view->m_regions[i].rect;
            r.OffsetRect(0, -view->m_scrollPos);
            EXPECT_TRUE(HasColourNear(shown, r, view->m_linkColor)) << i;
        }
        EXPECT_TRUE(HasColourNear(shown, CRect(0, 0, shown.width(), view->m_contentRect.bottom), view->m_red));
        const CRect below(0, view->m_contentRect.bottom + 4, shown.width() - 20, shown.height());
        EXPECT_EQ(InkIn(shown, below, view->m_background), 0);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

}  // namespace
