#include "dialogs/UniBoxDlg.h"

#include "controls/DesignTable.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonValue.h"
#include "foundation/MainWndBridge.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Gdi.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "tests/dialogs/WholeTextChecks.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

QString PngPath(const char* name)
{
    QDir().mkpath(QStringLiteral("png"));
    return QStringLiteral("png/") + QString::fromLatin1(name);
}

CRect WindowRect(CWnd* w)
{
    CRect r;
    w->GetWindowRect(&r);
    return r;
}

CUniBoxDlg& Box(CDialog& d) { return dynamic_cast<CUniBoxDlg&>(d); }

class UniBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        m_old = SetHtmlMessageHandler(nullptr);
        InstallHtmlMessageBox();
    }
    void TearDown() override
    {
        SetHtmlMessageHandler(m_old);
        ClearMainWndHandler();
        ResetDesignTable();
    }
    HtmlMessageHandler m_old;
};

// What the user does in the box: a click on one of the buttons, or a key.
enum Action { kClick1, kClick2, kClick3, kEnter, kEscape };

void Act(CDialog& d, Action action)
{
    switch (action) {
    case kClick1: TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON1)); break;
    case kClick2: TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON2)); break;
    case kClick3: TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON3)); break;
    case kEnter: TestDriver::PressKey(VK_RETURN); break;
    case kEscape: TestDriver::PressKey(VK_ESCAPE); break;
    }
}

// Every style code the program uses gives the Windows result of each button
// and of Enter (the default button) and Escape (always Cancel).
TEST_F(UniBoxTest, EachStyleAnswersLikeTheWindowsBox)
{
    struct Case {
        UINT style;
        Action action;
        int want;
    };
    const Case cases[] = {
        {64, kClick1, IDOK},     {64, kEnter, IDOK},      {64, kEscape, IDCANCEL},
        {48, kClick1, IDOK},     {48, kEnter, IDOK},      {48, kEscape, IDCANCEL},
        {33, kClick1, IDOK},     {33, kClick2, IDCANCEL}, {33, kEnter, IDOK},      {33, kEscape, IDCANCEL},
        {35, kClick1, IDYES},    {35, kClick2, IDNO},     {35, kClick3, IDCANCEL}, {35, kEnter, IDYES},
        {35, kEscape, IDCANCEL}, {36, kClick1, IDYES},    {36, kClick2, IDNO},     {36, kEnter, IDYES},
        {36, kEscape, IDCANCEL}, {0x121, kClick1, IDOK},  {0x121, kClick2, IDCANCEL},
        {0x121, kEnter, IDCANCEL},  // the second button is the default
        {0x121, kEscape, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, kEnter, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, kEnter, IDYES},   // a hidden default falls back to the first
    };
    for (const Case& c : cases) {
        TestDriver::PushMessageBoxAction([&](CDialog& d) { Act(d, c.action); });
        EXPECT_EQ(ShowHtmlMessage("<h1>Frage</h1><br>Wirklich?", c.style), c.want)
            << std::hex << c.style << " action " << int(c.action);
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Buttons by style: which are shown, their captions, focus on the default,
// all right-aligned with 10 pixels between them and at the right edge.
TEST_F(UniBoxTest, ButtonSetsCaptionsAndLayout)
{
    struct Case {
        UINT style;
        const char* captions[3];   // null: hidden
        UINT focused;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, {"OK", nullptr, nullptr}, IDC_UNIBOX_BUTTON1},
        {MB_OKCANCEL, {"OK", "Abbrechen", nullptr}, IDC_UNIBOX_BUTTON1},
        {MB_YESNO | MB_ICONQUESTION, {"Ja", "Nein", nullptr}, IDC_UNIBOX_BUTTON1},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {"Ja", "Nein", "Abbrechen"}, IDC_UNIBOX_BUTTON3},
        {MB_OKCANCEL | MB_DEFBUTTON2, {"OK", "Abbrechen", nullptr}, IDC_UNIBOX_BUTTON2},
        {0x7, {"OK", nullptr, nullptr}, IDC_UNIBOX_BUTTON1},   // unknown set: OK alone
    };
    const UINT ids[3] = {IDC_UNIBOX_BUTTON1, IDC_UNIBOX_BUTTON2, IDC_UNIBOX_BUTTON3};
    for (const Case& c : cases) {
        TestDriver::PushMessageBoxAction([&](CDialog& d) {
            CRect client;
            d.GetClientRect(&client);
            int lastRight = -1;
            for (int i = 0; i < 3; ++i) {
                CWnd* b = d.GetDlgItem(int(ids[i]));
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->IsWindowVisible() != FALSE, c.captions[i] != nullptr) << c.style << " button " << i;
                if (!c.captions[i])
                    continue;
                EXPECT_STREQ(b->GetWindowTextString().GetString(), c.captions[i]);
                const CRect r = ClientRectOf(&d, b);
                if (lastRight >= 0) {
                    EXPECT_EQ(r.left, lastRight + 10);
                }
                lastRight = r.right;
            }
            EXPECT_EQ(lastRight, client.right - 10) << c.style;
            EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(int(c.focused))) << c.style;
            EXPECT_EQ(LOWORD(d.GetDefID()), c.focused);
            d.EndDialog(IDOK);
        });
        ShowHtmlMessage("Text", c.style);
    }
}

// Labels of a question replace the captions (a fourth is ignored); a caption
// wider than its button widens the button; a row too wide for the box
// widens the box rather than cutting the last button off.
TEST_F(UniBoxTest, QuestionLabelsReplaceAndWidenCaptions)
{
    TestDriver::PushMessageBoxAction([](CDialog& d) {
        EXPECT_STREQ(d.GetDlgItem(IDC_UNIBOX_BUTTON1)->GetWindowTextString().GetString(), "Speichern");
        EXPECT_STREQ(d.GetDlgItem(IDC_UNIBOX_BUTTON2)->GetWindowTextString().GetString(),
                     "Nicht speichern und die \xC4nderungen verwerfen");
        EXPECT_STREQ(d.GetDlgItem(IDC_UNIBOX_BUTTON3)->GetWindowTextString().GetString(), "Zur\xFC" "ck");
        const CRect first = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_BUTTON1));
        const CRect second = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_BUTTON2));
        const CRect third = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_BUTTON3));
        EXPECT_GT(second.Width(), first.Width() * 2);   // widened for its caption
        EXPECT_EQ(third.Width(), first.Width());
        CRect client;
        d.GetClientRect(&client);
        EXPECT_EQ(third.right, client.right - 10);
        EXPECT_EQ(first.left, 10);
        QDir().mkpath(QStringLiteral("png"));
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/unibox_labels.png"));
        // The widened button shows its caption across its width.
        const QImage shown = TestDriver::Grab(&d);
        CRect wide = second;
        wide.DeflateRect(4, 4);
        const COLORREF face = PixelAt(shown, wide.left + 1, wide.CenterPoint().y);
        const CRect leftQuarter(wide.left, wide.top, wide.left + wide.Width() / 4, wide.bottom);
        const CRect rightQuarter(wide.right - wide.Width() / 4, wide.top, wide.right, wide.bottom);
        EXPECT_GT(InkIn(shown, leftQuarter, face), 0);
        EXPECT_GT(InkIn(shown, rightQuarter, face), 0);
        TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON2));
    });
    EXPECT_EQ(ShowHtmlQuestion("Die Buchung wurde ge\xE4ndert.",
                               "Speichern|Nicht speichern und die \xC4nderungen verwerfen|Zur\xFC" "ck|Vierter",
                               MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
}

// The box grows with its text, by at most 250 pixels; beyond that the view
// scrolls. A short text keeps the template's size.
TEST_F(UniBoxTest, GrowsToFitItsTextWithinALimit)
{
    CString longText = "<h1>Viele Zeilen</h1>";
    for (int i = 0; i < 60; ++i)
        longText += "<br>Zeile mit etwas Text, damit der Kasten wachsen muss.";
    const CString texts[3] = {"Kurz.", "Erste Zeile<br>Zweite Zeile<br>Dritte Zeile<br>Vierte Zeile<br>F\xFCnfte",
                              longText};
    int heights[3] = {};
    for (int i = 0; i < 3; ++i) {
        TestDriver::PushMessageBoxAction([&heights, i](CDialog& d) {
            heights[i] = WindowRect(&d).Height();
            // The buttons stay below the view.
            const CRect view = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_TEXT));
            EXPECT_GT(ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_BUTTON1)).top, view.bottom);
            d.EndDialog(IDOK);
        });
        ShowHtmlMessage(texts[i], MB_OK);
    }
    ASSERT_GT(heights[0], 0);
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_LT(heights[1] - heights[0], DpiScale(250));
    EXPECT_EQ(heights[2] - heights[0], DpiScale(250));
}

// The box shows its whole text, whatever it is: a word too long for the text
// (a path) widens the box by at most 250 pixels and never past the screen's
// free area, and what still does not fit is broken, a path after a slash;
// more lines make it taller, a text taller than the screen scrolls in a box
// that fits on the screen. Every word lies inside the text, the buttons
// below it, and the last word is drawn. Look at the pictures.
TEST_F(UniBoxTest, ShowsItsWholeTextWithinTheScreen)
{
    enum Growth { kSame, kGrows, kAny };
    struct Case {
        const char* png;
        CString text;
        UINT style;
        Growth wider, taller;
        bool scrolls;
        const char* lastWordEnd;   // the end of the word that must be drawn; null: the last word
        bool brokenPath;           // the path of pfad is broken after slashes
        CSize screen;              // {0, 0}: the usual screen
    };
    const CString langerPfad = "/home/kasse/.local/share/Tarvelio/daten/Buchhaltungen/"
                               "VereinFuerHeimatpflegeUndBrauchtum2027/Unterlagen/HauptbuchDesVereins2027Entwurf.tvl";
    CString angelegt, pfad;
    FormatStringId(angelegt, 29643,
                   "/home/kasse/Buchhaltungen/Verein f\xFCr Heimatpflege und Brauchtum 2027/Unterlagen/"
                   "Hauptbuch des Vereins 2027 Entwurf.tvl");
    FormatStringId(pfad, 29643, langerPfad.GetString());
    CString absatz = "<h1>Monatsabschluss M\xE4rz 2027</h1><br>";
    for (int i = 0; i < 2; ++i)
        absatz += "Bevor Sie den Datevexport durchf\xFChren k\xF6nnen, muss der Monat abgeschlossen werden. "
                  "Nachtr\xE4gliche \xC4nderungen sind dann nicht mehr m\xF6glich. ";
    CString wort = "<h1>Ein langes Wort</h1><br>";
    for (int i = 0; i < 4; ++i)
        wort += "Rindfleischetikettierungs\xFC" "berwachungsaufgaben\xFC" "bertragungsgesetz";
    CString hoch = "<h1>Viele Zeilen</h1>";
    for (int i = 0; i < 80; ++i)
        hoch += "<br>Eine Zeile von vielen, mehr als der Bildschirm fasst.";
    const Case cases[] = {
        {"unibox_whole_short.png", "Kurz.", MB_ICONINFORMATION, kSame, kSame, false, nullptr, false, {}},
        {"unibox_whole_paragraph.png", absatz, MB_OKCANCEL | MB_ICONQUESTION, kSame, kGrows, false, nullptr, false, {}},
        // "Neue Buchhaltung angelegt" with a long path: ".tvl" is drawn.
        {"unibox_whole_angelegt.png", angelegt, MB_ICONINFORMATION, kAny, kGrows, false, ".tvl", false, {}},
        // A path without blanks: wider, and broken after a slash.
        {"unibox_whole_path.png", pfad, MB_ICONINFORMATION, kGrows, kGrows, false, ".tvl", true, {}},
        // A word without a slash is broken where it must.
        {"unibox_whole_word.png", wort, MB_ICONWARNING, kGrows, kGrows, false, nullptr, false, {}},
        {"unibox_whole_tall.png", hoch, MB_YESNO | MB_ICONWARNING, kSame, kGrows, true, nullptr, false, {}},
        // On a small screen the box stops at the screen's free area: it
        // scrolls, and the path is broken sooner.
        {"unibox_whole_small_tall.png", hoch, MB_YESNO | MB_ICONWARNING, kSame, kGrows, true, nullptr, false,
         {1024, 360}},
        {"unibox_whole_small_path.png", pfad, MB_ICONINFORMATION, kAny, kGrows, false, ".tvl", true, {640, 700}},
    };
    const CSize usualScreen = GetScreenSize();
    for (const Case& c : cases) {
        if (c.screen.cx > 0)
            SetScreenSize(c.screen);
        TestDriver::PushMessageBoxAction([&c, &langerPfad](CDialog& d) {
            auto* view = dynamic_cast<CNewHtmlCtrl*>(d.GetDlgItem(IDC_UNIBOX_TEXT));
            ASSERT_NE(view, nullptr);
            const QImage shown = TestDriver::Grab(&d);
            shown.save(PngPath(c.png));
            CRect work;
            ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
            const CRect box = WindowRect(&d);
            EXPECT_LE(box.Width(), work.Width()) << c.png;
            EXPECT_LE(box.Height(), work.Height()) << c.png;

            // Against the view of the template: wider and taller as the text needs.
            CRect templ(0, 0, 243, 25);
            d.MapDialogRect(&templ);
            const CRect text = ClientRectOf(&d, view);
            const struct { Growth growth; int now, was; const char* what; } sizes[] = {
                {c.wider, text.Width(), templ.Width(), "width"}, {c.taller, text.Height(), templ.Height(), "height"}};
            for (const auto& s : sizes) {
                if (s.growth == kSame) {
                    EXPECT_EQ(s.now, s.was) << c.png << " " << s.what;
                } else if (s.growth == kGrows) {
                    EXPECT_GT(s.now, s.was) << c.png << " " << s.what;
                }
            }
            EXPECT_LE(text.Width() - templ.Width(), DpiScale(250)) << c.png;
            EXPECT_LE(text.Height() - templ.Height(), DpiScale(250)) << c.png;
            EXPECT_EQ(view->m_scrollMax > 0, c.scrolls) << c.png;

            // Every word inside the text, the buttons below it.
            EXPECT_TRUE(ViewWordsInside(*view)) << c.png;
            for (UINT id : {IDC_UNIBOX_BUTTON1, IDC_UNIBOX_BUTTON2}) {
                CWnd* button = d.GetDlgItem(int(id));
                if (button->IsWindowVisible()) {
                    EXPECT_GE(ClientRectOf(&d, button).top, text.bottom) << c.png;
                }
            }
            // The word that ends the text (or the path) is drawn, inside the box.
            const int last = c.lastWordEnd ? ViewWordEndingWith(*view, c.lastWordEnd)
                                           : int(view->m_wordRects.size()) - 1;
            ASSERT_GE(last, 0) << c.png;
            ASSERT_EQ(ViewWordTexts(*view).size(), view->m_wordRects.size()) << c.png;
            if (!c.scrolls) {
                const CRect word = InDialog(&d, view, view->m_wordRects[size_t(last)]);
                EXPECT_TRUE(text.PtInRect(word.TopLeft()) && word.right <= text.right && word.bottom <= text.bottom)
                    << c.png;
                EXPECT_GT(InkIn(shown, word, view->m_background), 0) << c.png;
            }
            // A path too long for a line is broken after a slash: its pieces
            // end with "/" and make the path again.
            if (c.brokenPath) {
                const std::vector<CString> words = ViewWordTexts(*view);
                CString path = words[size_t(last)];
                int first = last;
                while (first > 0 && words[size_t(first - 1)].Right(1) == "/")
                    path = words[size_t(--first)] + path;
                EXPECT_LT(first, last) << c.png << ": the path is not broken";
                EXPECT_EQ(path, langerPfad) << c.png;
            }
            d.EndDialog(IDOK);
        });
        ShowHtmlMessage(c.text, c.style);
        SetScreenSize(usualScreen);
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The countdown counts 3, 2, then the singular, and at 0 presses the
// default button.
TEST_F(UniBoxTest, CountdownPressesTheDefaultButton)
{
    TestDriver::PushMessageBoxAction([](CDialog& d) {
        CUniBoxDlg& box = Box(d);
        CWnd* line = d.GetDlgItem(IDC_UNIBOX_COUNTDOWN);
        ASSERT_TRUE(line->IsWindowVisible());
        EXPECT_STREQ(GetPlainWindowText(line).GetString(), "Automatisch in 3 Sekunden");
        // The line sits under the buttons, indented beside the icon.
        EXPECT_GT(ClientRectOf(&d, line).top, ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_BUTTON1)).top);
        QDir().mkpath(QStringLiteral("png"));
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "png/unibox_countdown.png"));
        const QImage shown = TestDriver::Grab(&d);
        const CRect lineRect = ClientRectOf(&d, line);
        EXPECT_GT(InkIn(shown, lineRect, PixelAt(shown, lineRect.right - 2, lineRect.top + 1)), 0);
        d.SendMessage(WM_TIMER, box.m_timerId);
        EXPECT_STREQ(GetPlainWindowText(line).GetString(), "Automatisch in 2 Sekunden");
        d.SendMessage(WM_TIMER, box.m_timerId);
        EXPECT_STREQ(GetPlainWindowText(line).GetString(), "Automatisch in 1 Sekunde");
        d.SendMessage(WM_TIMER, box.m_timerId);   // posts the default button's command
        EXPECT_EQ(box.m_timerId, 0u);
    });
    EXPECT_EQ(ShowHtmlMessage("Wird gleich geschlossen.", MB_YESNO | MB_DEFBUTTON2, 3), IDNO);

    // The real timer closes it too, with the default of the first button.
    TestDriver::PushMessageBoxAction([](CDialog&) {});
    EXPECT_EQ(ShowHtmlMessage("Schliesst sich selbst.", MB_OKCANCEL | MB_ICONINFORMATION, 1), IDOK);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A box that presses its button by itself keeps the countdown line under
// the buttons and on the screen, also when its text makes it as tall as the
// screen's free area allows.
TEST_F(UniBoxTest, TheCountdownLineStaysUnderTheButtonsOnTheScreen)
{
    CString hoch = "<h1>Viele Zeilen</h1>";
    for (int i = 0; i < 80; ++i)
        hoch += "<br>Eine Zeile von vielen, mehr als der Bildschirm fasst.";
    const CSize usualScreen = GetScreenSize();
    for (const CSize screen : {usualScreen, CSize(1024, 360)}) {
        SetScreenSize(screen);
        TestDriver::PushMessageBoxAction([](CDialog& d) {
            CRect work;
            ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
            EXPECT_LE(WindowRect(&d).Height(), work.Height());
            CRect client;
            d.GetClientRect(&client);
            CWnd* line = d.GetDlgItem(IDC_UNIBOX_COUNTDOWN);
            ASSERT_TRUE(line->IsWindowVisible());
            const CRect text = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_TEXT));
            const CRect button = ClientRectOf(&d, d.GetDlgItem(IDC_UNIBOX_BUTTON1));
            const CRect countdown = ClientRectOf(&d, line);
            EXPECT_GT(text.Height(), 100);
            EXPECT_GE(button.top, text.bottom);
            EXPECT_GE(countdown.top, button.bottom);
            EXPECT_LE(countdown.bottom, client.bottom);
            d.EndDialog(IDYES);
        });
        EXPECT_EQ(ShowHtmlMessage(hoch, MB_YESNO | MB_ICONWARNING, 10), IDYES);
    }
    SetScreenSize(usualScreen);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// A click on the countdown line stops it: the box waits for a button.
TEST_F(UniBoxTest, ClickOnTheCountdownStopsIt)
{
    TestDriver::PushMessageBoxAction([](CDialog& d) {
        CUniBoxDlg& box = Box(d);
        CWnd* line = d.GetDlgItem(IDC_UNIBOX_COUNTDOWN);
        const UINT_PTR timer = box.m_timerId;
        ASSERT_NE(timer, 0u);
        TestDriver::ClickAt(line, CPoint(10, ClientRectOf(&d, line).Height() / 2));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return box.m_timerId == 0; }));
        EXPECT_FALSE(line->IsWindowVisible());
        d.SendMessage(WM_TIMER, timer);   // a late tick changes nothing
        EXPECT_TRUE(d.IsWindowVisible());
        EXPECT_EQ(box.m_autoClose, 2);
        TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON1));
    });
    EXPECT_EQ(ShowHtmlMessage("Bleibt offen.", MB_YESNO | MB_DEFBUTTON2, 2), IDYES);
}

// The test driver's plain answers work with the box, and an unanswered box
// ends with its default button and is counted.
TEST_F(UniBoxTest, TestDriverAnswersAndDefaults)
{
    TestDriver::PushMessageBoxAnswer(IDNO);
    EXPECT_EQ(ShowHtmlMessage("Frage?", MB_YESNOCANCEL), IDNO);
    ASSERT_EQ(TestDriver::Shown().size(), 1u);
    EXPECT_EQ(TestDriver::Shown()[0].kind, TestDriver::ModalKind::MessageBox);
    EXPECT_STREQ(TestDriver::Shown()[0].text.GetString(), "Frage?");
    EXPECT_EQ(TestDriver::Shown()[0].type, UINT(MB_YESNOCANCEL));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    EXPECT_EQ(ShowHtmlMessage("Ohne Antwort", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(ShowHtmlMessage("Ohne Antwort", MB_OKCANCEL), IDOK);
    EXPECT_EQ(TestDriver::UnansweredCount(), 2);
}

// A bold first line becomes the heading; the rule is the message's, not the
// question's.
TEST_F(UniBoxTest, BoldFirstLineBecomesTheHeading)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"<strong>Titel</strong><br>Text", "<h1>Titel</h1><br><br>Text"},
        {"<strong>Titel</strong>", "<strong>Titel</strong>"},                        // one line only
        {"Titel<br><strong>Text</strong>", "Titel<br><strong>Text</strong>"},        // not the first line
        {"<strong>A</strong> <strong>B</strong><br>x<br>y", "<h1>A</h1><br> <h1>B</h1><br><br>x<br>y"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MakeHeadingOfFirstLine(c.in).GetString(), c.out) << c.in;

    CString seen;
    TestDriver::PushMessageBoxAction([&](CDialog& d) { seen = Box(d).m_text; d.EndDialog(IDOK); });
    ShowHtmlMessage("<strong>Titel</strong><br>Text", MB_OK);
    EXPECT_STREQ(seen.GetString(), "<h1>Titel</h1><br><br>Text");
    TestDriver::PushMessageBoxAction([&](CDialog& d) { seen = Box(d).m_text; d.EndDialog(IDOK); });
    ShowHtmlQuestion("<strong>Titel</strong><br>Text", "Ja|Nein", MB_YESNO);
    EXPECT_STREQ(seen.GetString(), "<strong>Titel</strong><br>Text");
}

// A worker's box is shown on the user-interface thread through the main
// window's bridge, and the worker gets the answer. Without a main window
// the worker gets Cancel at once.
TEST_F(UniBoxTest, WorkerThreadBoxRunsOnTheUserInterfaceThread)
{
    QObject mainWnd;
    SetMainWndHandler(&mainWnd, [](WPARAM code, std::unique_ptr<XJsonValue> value) -> LRESULT {
        return code == UICMD_MESSAGEBOX && value ? ShowHtmlMessageFromJson(*value) : 0;
    });
    std::atomic<bool> onUiThread{false};
    CString captions[2], text;
    UINT style = 0;
    TestDriver::PushMessageBoxAction([&](CDialog& d) {
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        captions[0] = d.GetDlgItem(IDC_UNIBOX_BUTTON1)->GetWindowTextString();
        captions[1] = d.GetDlgItem(IDC_UNIBOX_BUTTON2)->GetWindowTextString();
        text = Box(d).m_text;
        style = Box(d).m_style;
        TestDriver::Click(d.GetDlgItem(IDC_UNIBOX_BUTTON2));
    });
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = ShowHtmlQuestion("Vom <b>Hintergrund</b>", "Behalten|Verwerfen", MB_YESNO | MB_ICONQUESTION);
        done = true;
    });
    bool answered = TestDriver::WaitUntil([&] { return done.load(); });
    if (!answered)
        ClearMainWndHandler();   // a question still queued is answered: the worker ends
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(answer, IDNO);
    EXPECT_STREQ(captions[0].GetString(), "Behalten");
    EXPECT_STREQ(captions[1].GetString(), "Verwerfen");
    EXPECT_STREQ(text.GetString(), "Vom <b>Hintergrund</b>");
    EXPECT_EQ(style, UINT(MB_YESNO | MB_ICONQUESTION));

    // A plain message from a worker: the heading rule runs on the UI side.
    TestDriver::PushMessageBoxAction([&](CDialog& d) { text = Box(d).m_text; d.EndDialog(IDOK); });
    done = false;
    std::thread worker2([&] {
        answer = ShowHtmlMessage("<strong>Kopf</strong><br>Rumpf", MB_OK, 0);
        done = true;
    });
    answered = TestDriver::WaitUntil([&] { return done.load(); });
    if (!answered)
        ClearMainWndHandler();
    worker2.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer, IDOK);
    EXPECT_STREQ(text.GetString(), "<h1>Kopf</h1><br><br>Rumpf");

    ClearMainWndHandler();
    std::thread worker3([&] { answer = ShowHtmlMessage("Niemand da", MB_OK); });
    worker3.join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The request of the bridge: defaults and text members.
TEST_F(UniBoxTest, RequestFromJson)
{
    XJsonValue request;
    request.SetMemberString("html", "Text");
    UINT style = 0;
    int seconds = -1;
    TestDriver::PushMessageBoxAction([&](CDialog& d) {
        style = Box(d).m_style;
        seconds = Box(d).m_autoClose;
        d.EndDialog(IDOK);
    });
    ShowHtmlMessageFromJson(request);
    EXPECT_EQ(style, 48u);   // no style: the warning
    EXPECT_EQ(seconds, 0);

    request.SetMemberString("style", "36");
    request.SetMemberString("autoclose", "5");
    TestDriver::PushMessageBoxAction([&](CDialog& d) {
        style = Box(d).m_style;
        seconds = Box(d).m_autoClose;
        d.EndDialog(IDNO);
    });
    EXPECT_EQ(ShowHtmlMessageFromJson(request), IDNO);
    EXPECT_EQ(style, 36u);
    EXPECT_EQ(seconds, 5);
}

// Pictures of the box with each icon and a mark-up text, and of a text too
// long for the box: look at them.
TEST_F(UniBoxTest, RenderedWithEachIcon)
{
    struct Case {
        UINT style;
        const char* png;
        int image;
    };
    const Case cases[] = {{MB_ICONINFORMATION, "unibox_info.png", 2},
                          {MB_ICONWARNING | MB_OKCANCEL, "unibox_warning.png", 30},
                          {MB_ICONQUESTION | MB_YESNOCANCEL, "unibox_question.png", 28},
                          {MB_ICONERROR, "unibox_error.png", 29},
                          {0x80 | MB_YESNO, "unibox_checked.png", 27}};
    for (const Case& c : cases) {
        TestDriver::PushMessageBoxAction([&](CDialog& d) {
            auto* view = dynamic_cast<CNewHtmlCtrl*>(d.GetDlgItem(IDC_UNIBOX_TEXT));
            ASSERT_NE(view, nullptr);
            CString want;
            want.Format("<img%d><tab45>", c.image);
            EXPECT_EQ(view->GetWindowTextString().Find(want), 0) << c.png;
            // Every line break keeps the indent beside the icon.
            EXPECT_GE(view->GetWindowTextString().Find("<br><tab45>Die"), 0) << c.png;
            // A title bar, where the desktop draws one, names the program.
            EXPECT_EQ(d.GetWindowTextString(), "Tarvelio") << c.png;
            const QImage shown = TestDriver::Grab(&d);
            shown.save(PngPath(c.png));
            // The icon stands left of the indent; the red amount is red.
            const CRect text = ClientRectOf(&d, view);
            const CRect icon(text.left, text.top, text.left + 40, text.top + 40);
            EXPECT_GT(InkIn(shown, icon, view->m_background), 0) << c.png;
            EXPECT_TRUE(HasColourNear(shown, text, view->m_red)) << c.png;
            d.EndDialog(IDOK);
        });
        ShowHtmlMessage("<h1>Buchung speichern</h1><br>Die Buchung vom <b>05.03.2026</b> \xFC" "ber <red>119,00 EUR</red> "
                        "wurde noch nicht gespeichert. Wollen Sie die \xC4nderungen jetzt \xFC" "bernehmen?",
                        c.style);
    }
    // On a dark area the symbols are recoloured for it.
    SetDesignColor(4, RGB(45, 45, 48));
    SetDesignColor(5, RGB(235, 235, 235));
    TestDriver::PushMessageBoxAction([](CDialog& d) {
        const QImage image = TestDriver::Grab(&d);
        image.save(PngPath("unibox_dark.png"));
        const QColor back = image.pixelColor(3, 3);
        EXPECT_EQ(RGB(back.red(), back.green(), back.blue()), RGB(45, 45, 48));
        d.EndDialog(IDOK);
    });
    ShowHtmlMessage("<h1>Dunkel</h1><br>Der Kasten auf dunklem Grund.", MB_ICONINFORMATION);
    InitDesignTable(false, 5);

    CString longText = "<h1>Lange Meldung</h1>";
    for (int i = 1; i <= 40; ++i)
        longText += "<br>Zeile einer sehr langen Meldung, die im Kasten bl\xE4ttert.";
    TestDriver::PushMessageBoxAction([](CDialog& d) {
        TestDriver::Grab(&d).save(PngPath("unibox_long.png"));
        auto* view = dynamic_cast<CNewHtmlCtrl*>(d.GetDlgItem(IDC_UNIBOX_TEXT));
        ASSERT_NE(view, nullptr);
        EXPECT_NE(view->GetStyle() & WS_VSCROLL, 0u);   // the text scrolls
        EXPECT_GT(view->m_scrollMax, 0);
        d.EndDialog(IDOK);
    });
    ShowHtmlMessage(longText, MB_ICONWARNING);
}

}  // namespace
