#include "data/dialogs_test.h"

#include "controls/DarkWnd.h"
#include "controls/DesignTable.h"
#include "dialogs/NewDialog.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "platform/Controls.h"
#include "platform/DataExchange.h"
#include "platform/Dc.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

namespace {

/// A dialog of the test script with the usual members and validation.
class CKontoTestDlg : public CNewDialog
{
public:
    explicit CKontoTestDlg(CWnd* parent, UINT id = IDD_DLG_KONTO) : CNewDialog(id, parent) {}
    CString m_nummer = "1000";
    CString m_name = "Kasse";

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CNewDialog::DoDataExchange(pDX);
        if (GetDlgItem(IDC_NUMMER))
            DDX_Text(pDX, IDC_NUMMER, m_nummer);
        if (GetDlgItem(IDC_NAME))
            DDX_Text(pDX, IDC_NAME, m_name);
    }
};

QString PngPath(const char* name)
{
    QDir().mkpath(QStringLiteral("png"));
    return QStringLiteral("png/") + QString::fromLatin1(name);
}

COLORREF PixelAt(const QImage& image, CPoint p)
{
    const QColor c = image.pixelColor(p.x, p.y);
    return RGB(c.red(), c.green(), c.blue());
}

/// A point of the dialog in dialog units, in client pixels.
CPoint Du(CWnd& dlg, int x, int y)
{
    CRect r(x, y, x, y);
    dlg.MapDialogRect(&r);
    return r.TopLeft();
}

CRect WindowRect(CWnd* w)
{
    CRect r;
    w->GetWindowRect(&r);
    return r;
}

class NewDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetShowHelp(1);
        SetSprachIndex(0);
    }
    void TearDown() override
    {
        SetSprachIndex(0);
        GetSprachTabelle().Init();
        ResetDesignTable();
        SetShowHelp(1);
        EXPECT_EQ(CDarkWnd::GetCount(), 0);
    }
};

// The background: the surround colour between the rounded area boxes, the
// area colour inside them; rendered for the compiled-in design and for every
// colour scheme so the pictures can be looked at.
TEST_F(NewDialogTest, AreaBoxesInTheDesignColours)
{
    struct Case {
        const char* png;
        int scheme;   // -1: the compiled-in design before start-up
    };
    const Case cases[] = {{"konto_compiled.png", -1}, {"konto_scheme0.png", 0}, {"konto_scheme1.png", 1},
                          {"konto_scheme2.png", 2},   {"konto_scheme3.png", 3}, {"konto_scheme4.png", 4},
                          {"konto_scheme5.png", 5},   {"konto_scheme6.png", 6}};
    for (const Case& c : cases) {
        if (c.scheme < 0)
            ResetDesignTable();
        else
            InitDesignTable(false, c.scheme);
        CKontoTestDlg dlg(nullptr);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            const QImage image = TestDriver::Grab(&d);
            image.save(PngPath(c.png));
            EXPECT_EQ(PixelAt(image, Du(d, 220, 15)), GetDesignColor(4)) << c.png;    // inside box 1
            EXPECT_EQ(PixelAt(image, Du(d, 120, 72)), GetDesignColor(3)) << c.png;    // between the boxes
            // The frame of box 1 on its left edge, half way down.
            EXPECT_EQ(PixelAt(image, Du(d, 7, 40)), GetDesignColor(6)) << c.png;
            d.EndDialog(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

TEST_F(NewDialogTest, WithoutAreaBoxesTheAreaColourAlone)
{
    ResetDesignTable();   // surround and area differ here
    CKontoTestDlg dlg(nullptr, IDD_DLG_PLAIN);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        const QImage image = TestDriver::Grab(&d);
        image.save(PngPath("plain.png"));
        EXPECT_EQ(PixelAt(image, CPoint(3, 3)), GetDesignColor(4));
        EXPECT_EQ(PixelAt(image, CPoint(image.width() - 3, image.height() - 3)), GetDesignColor(4));
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_FALSE(dlg.m_gradientSurround);   // no content area
}

// Placeholders are read and hidden; statics become owner-drawn; texts that
// do not fit are widened, never narrowed; a text-less check box gets room
// for its box.
TEST_F(NewDialogTest, PlaceholdersAndWidening)
{
    CKontoTestDlg dlg(nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& k = static_cast<CKontoTestDlg&>(d);
        EXPECT_EQ(k.m_areaRects.GetSize(), 2);
        EXPECT_TRUE(k.m_hasHelpPanel);
        EXPECT_FALSE(k.m_helpTextFixed);
        EXPECT_FALSE(k.m_bottomBar.IsRectEmpty());
        EXPECT_FALSE(d.GetDlgItem(IDC_BOTTOM_BAR)->IsWindowVisible());
        EXPECT_TRUE(k.m_initialised);
        EXPECT_EQ(d.GetDlgItem(IDC_BEZEICHNUNG)->GetStyle() & SS_TYPEMASK, SS_OWNERDRAW);

        CClientDC dc(&d);
        dc.SelectObject(d.GetFont());
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        const int labelNeed = dc.GetTextExtent(CString("Bezeichnung:")).cx + dc.GetTextExtent(CString("0")).cx;
        EXPECT_EQ(WindowRect(d.GetDlgItem(IDC_BEZEICHNUNG)).Width(), labelNeed);
        EXPECT_GE(WindowRect(d.GetDlgItem(IDC_LEER)).Width(), tm.tmHeight);
        const int checkNeed = dc.GetTextExtent(CString("Gesperrt")).cx + dc.GetTextExtent(CString("0")).cx +
                              tm.tmHeight + 2 * tm.tmAveCharWidth;
        EXPECT_EQ(WindowRect(d.GetDlgItem(IDC_GESPERRT)).Width(), checkNeed);
        // A wide static keeps its width.
        CRect hint(14, 116, 214, 124);
        d.MapDialogRect(&hint);
        EXPECT_EQ(WindowRect(d.GetDlgItem(IDC_HINWEIS)).Width(), hint.Width());
        EXPECT_EQ(k.m_lineHeight, tm.tmHeight);
        EXPECT_EQ(k.m_avgCharWidth, tm.tmAveCharWidth);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(NewDialogTest, AnEmbeddedPageNeverWidensNorDims)
{
    SetDesignFlag(7, 1);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Rahmen", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    CKontoTestDlg page(nullptr, IDD_DLG_PAGE);
    page.m_embedded = TRUE;
    ASSERT_TRUE(page.Create(IDD_DLG_PAGE, &frame));
    CRect label(7, 9, 27, 17);
    page.MapDialogRect(&label);
    EXPECT_EQ(WindowRect(page.GetDlgItem(IDC_BEZEICHNUNG)).Width(), label.Width());
    EXPECT_EQ(CDarkWnd::GetCount(), 0);
    page.DestroyWindow();
    frame.DestroyWindow();
}

// The focused field shows the focus colour, the faulty one the error colour
// while it has the focus; the others keep the window colour.
TEST_F(NewDialogTest, FocusAndErrorColours)
{
    CKontoTestDlg dlg(nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& k = static_cast<CKontoTestDlg&>(d);
        CWnd* nummer = d.GetDlgItem(IDC_NUMMER);
        CWnd* name = d.GetDlgItem(IDC_NAME);
        auto inside = [](CWnd* w) {
            CRect r;
            w->GetClientRect(&r);
            return PixelAt(TestDriver::Grab(w), CPoint(r.right - 6, r.Height() / 2));
        };
        nummer->SetFocus();
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return inside(nummer) == GetDesignColor(63); }));
        EXPECT_EQ(inside(name), RGB(255, 255, 255));

        k.m_errorCtrlId = IDC_NUMMER;
        name->SetFocus();
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return inside(name) == GetDesignColor(63); }));
        EXPECT_EQ(inside(nummer), RGB(255, 255, 255));   // faulty, but without the focus
        nummer->SetFocus();
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return inside(nummer) == RGB(255, 214, 214); }));
        EXPECT_EQ(inside(name), RGB(255, 255, 255));
        TestDriver::Grab(&d).save(PngPath("konto_error.png"));
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

// The help panel shows the help text of the focused field and collapses to
// a 20-pixel strip; expanding restores both widths exactly.
TEST_F(NewDialogTest, HelpPanelTextsAndWidths)
{
    CKontoTestDlg dlg(nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& k = static_cast<CKontoTestDlg&>(d);
        const int dialogWidth = WindowRect(&d).Width();
        const int panelWidth = WindowRect(&k.m_helpCtrl).Width();
        EXPECT_EQ(dialogWidth, k.m_dialogWidth);
        EXPECT_EQ(panelWidth, k.m_helpPanelWidth);
        CString expected;
        LoadStringTranslated(expected, IDC_NUMMER);
        EXPECT_EQ(k.m_helpCtrl.GetWindowTextString(), expected);   // the first field has the focus

        d.GetDlgItem(IDC_NAME)->SetFocus();
        LoadStringTranslated(expected, IDC_NAME);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return k.m_helpCtrl.GetWindowTextString() == expected; }));
        TestDriver::Grab(&d).save(PngPath("konto_help.png"));

        d.SendMessage(WM_COMMAND, IDC_HELP_PANEL);
        EXPECT_EQ(GetShowHelp(), 0);
        EXPECT_TRUE(k.m_helpCtrl.m_collapsed);
        EXPECT_EQ(WindowRect(&k.m_helpCtrl).Width(), 20);
        EXPECT_EQ(WindowRect(&d).Width(), dialogWidth - (panelWidth - 20));
        const QImage collapsed = TestDriver::Grab(&d);
        collapsed.save(PngPath("konto_help_collapsed.png"));
        EXPECT_EQ(k.m_helpCtrl.HitTestLink(5, 5), 0);   // the symbol at the top left

        // Clicking the symbol toggles the panel through the dialog.
        TestDriver::ClickAt(&k.m_helpCtrl, CPoint(6, 6));
        EXPECT_TRUE(TestDriver::WaitUntil([] { return GetShowHelp() == 1; }));
        EXPECT_EQ(WindowRect(&k.m_helpCtrl).Width(), panelWidth);
        EXPECT_EQ(WindowRect(&d).Width(), dialogWidth);

        // A click beside every link does nothing.
        TestDriver::ClickAt(&k.m_helpCtrl, CPoint(30, 120));
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(GetShowHelp(), 1);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(NewDialogTest, AFixedHelpTextStays)
{
    CKontoTestDlg dlg(nullptr, IDD_DLG_FIXED);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& k = static_cast<CKontoTestDlg&>(d);
        EXPECT_TRUE(k.m_helpTextFixed);
        EXPECT_EQ(k.m_helpCtrl.GetWindowTextString(), "<h1>Immer da</h1><br>Dieser Text bleibt.");
        // The field gets the focus anew: from the OK button.
        CWnd* ok = d.GetDlgItem(IDOK);
        CWnd* nummer = d.GetDlgItem(IDC_NUMMER);
        ok->SetFocus();
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == ok; }));
        nummer->SetFocus();
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == nummer; }));
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(k.m_helpCtrl.GetWindowTextString(), "<h1>Immer da</h1><br>Dieser Text bleibt.");
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

// In another language a fixed help text is looked up as the template
// writes it, with its "<help>" mark, and shows without the mark; without a
// translation it stays German.
TEST_F(NewDialogTest, AFixedHelpTextInEnglish)
{
    struct Case {
        const char* line;   // the language file's line
        const char* shown;
    };
    const Case kCases[] = {
        {"item=<help><h1>Immer da</h1><br>Dieser Text bleibt.\t<help><h1>Always there</h1><br>This text stays.",
         "<h1>Always there</h1><br>This text stays."},
        // An English text written without the mark shows the same.
        {"item=<help><h1>Immer da</h1><br>Dieser Text bleibt.\t<h1>Always there</h1><br>This text stays.",
         "<h1>Always there</h1><br>This text stays."},
        {"item=Abbrechen\tCancel", "<h1>Immer da</h1><br>Dieser Text bleibt."},   // none
    };
    SetSprachIndex(2);
    for (const Case& c : kCases) {
        GetSprachTabelle().Init();
        GetSprachTabelle().LoadLines({c.line}, 2);
        CKontoTestDlg dlg(nullptr, IDD_DLG_FIXED);
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            auto& k = static_cast<CKontoTestDlg&>(d);
            EXPECT_TRUE(k.m_helpTextFixed) << c.line;
            EXPECT_EQ(k.m_helpCtrl.GetWindowTextString(), c.shown) << c.line;
            TestDriver::Grab(&d).save(PngPath("fixed_help_english.png"));
            d.EndDialog(IDOK);
        });
        dlg.DoModal();
    }
}

// In another language the caption, the control texts and the help texts
// are translated; texts without a translation stay German.
TEST_F(NewDialogTest, TranslatedIntoEnglish)
{
    SetSprachIndex(2);
    GetSprachTabelle().LoadLines({"item=Konto bearbeiten\tEdit account", "item=Nummer:\tNumber:",
                                  "item=Bezeichnung:\tName:", "item=<head>Stammdaten\t<head>Master data",
                                  "item=Gesperrt\tLocked", "item=Abbrechen\tCancel",
                                  "item=<h1>Nummer</h1><br><br>Geben Sie die gewünschte Kontonummer für dieses "
                                  "Konto an.<br><br>z.B. '1000'\t<h1>Number</h1><br><br>Enter the account's "
                                  "number.<br><br>e.g. '1000'"},
                                 2);
    CKontoTestDlg dlg(nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& k = static_cast<CKontoTestDlg&>(d);
        EXPECT_EQ(d.GetWindowTextString(), "Edit account");
        EXPECT_EQ(d.GetDlgItem(IDC_BEZEICHNUNG)->GetWindowTextString(), "Name:");
        EXPECT_EQ(d.GetDlgItem(IDC_HEAD)->GetWindowTextString(), "<big>Master data");
        EXPECT_EQ(d.GetDlgItem(IDC_GESPERRT)->GetWindowTextString(), "Locked");
        EXPECT_EQ(d.GetDlgItem(IDCANCEL)->GetWindowTextString(), "Cancel");
        EXPECT_EQ(d.GetDlgItem(IDC_HINWEIS)->GetWindowTextString(), "Ein Hinweis im Kasten");
        d.GetDlgItem(IDC_NUMMER)->SetFocus();
        EXPECT_TRUE(TestDriver::WaitUntil([&] {
            return k.m_helpCtrl.GetWindowTextString() ==
                   "<h1>Number</h1><br><br>Enter the account's number.<br><br>e.g. '1000'";
        }));
        TestDriver::Grab(&d).save(PngPath("konto_english.png"));
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

// A modal dialog with the dimming switch lays a layer over the main window
// while it is open, also when nested; closing takes each layer away.
TEST_F(NewDialogTest, ModalDialogsDimTheirOwner)
{
    CWinApp app;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Tarvelio", WS_OVERLAPPEDWINDOW, CRect(40, 30, 840, 630), nullptr, 0));
    main.ShowWindow(SW_SHOW);
    app.m_pMainWnd = &main;
    SetDesignFlag(7, 1);

    CKontoTestDlg outer(&main);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ASSERT_EQ(CDarkWnd::GetCount(), 1);
        CDarkWnd* first = CDarkWnd::GetAt(0);
        EXPECT_TRUE(first->IsWindowVisible());
        EXPECT_EQ(WindowRect(first), WindowRect(&main));
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(first->GetSafeHwnd(), nullptr, &alpha, &flags));
        EXPECT_EQ(alpha, 160);
        EXPECT_EQ(flags, DWORD(LWA_COLORKEY | LWA_ALPHA));

        // What the user sees: the main window, the layer at its opacity, the dialog.
        QImage screen(WindowRect(&main).Width(), WindowRect(&main).Height(), QImage::Format_RGB32);
        {
            QPainter p(&screen);
            p.drawImage(0, 0, TestDriver::Grab(&main));
            p.setOpacity(alpha / 255.0);
            p.drawImage(0, 0, TestDriver::Grab(first));
            p.setOpacity(1);
            const CRect dr = WindowRect(&d);
            p.drawImage(dr.left - WindowRect(&main).left, dr.top - WindowRect(&main).top, TestDriver::Grab(&d));
        }
        screen.save(PngPath("dimmed.png"));
        // Beside the dialog the main window shows darkened.
        const QImage plain = TestDriver::Grab(&main);
        EXPECT_LT(screen.pixelColor(4, 4).lightness() + 40, plain.pixelColor(4, 4).lightness());

        CKontoTestDlg inner(&d, IDD_DLG_FIXED);
        TestDriver::PushDialogAnswer([&](CDialog& i) {
            EXPECT_EQ(CDarkWnd::GetCount(), 2);
            EXPECT_FALSE(CDarkWnd::GetAt(0)->IsWindowVisible());
            EXPECT_TRUE(CDarkWnd::GetAt(1)->IsWindowVisible());
            EXPECT_EQ(WindowRect(CDarkWnd::GetAt(1)), WindowRect(&main));   // whatever the owner
            i.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(inner.DoModal(), IDCANCEL);
        EXPECT_EQ(CDarkWnd::GetCount(), 1);
        EXPECT_TRUE(CDarkWnd::GetAt(0)->IsWindowVisible());
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(CDarkWnd::GetCount(), 0);
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(NewDialogTest, PopOnAnEmptyStackChangesNothing)
{
    EXPECT_FALSE(CDarkWnd::Pop());
    EXPECT_EQ(CDarkWnd::GetCount(), 0);
}

// Application messages go to the visible dialogs a dialog owns, and on to theirs.
TEST_F(NewDialogTest, ForwardsToOwnedDialogs)
{
    struct Taker : CKontoTestDlg {
        using CKontoTestDlg::CKontoTestDlg;
        UINT seen = 0;
        BOOL ForwardToOwnedDialogs(UINT nID, XJsonValue* data) override
        {
            seen = nID;
            return nID == 53357 ? TRUE : CKontoTestDlg::ForwardToOwnedDialogs(nID, data);
        }
    };
    CKontoTestDlg page(nullptr, IDD_DLG_PLAIN);
    ASSERT_TRUE(page.Create(IDD_DLG_PLAIN, nullptr));
    page.ShowWindow(SW_SHOW);
    Taker owned(&page, IDD_DLG_FIXED);
    ASSERT_TRUE(owned.Create(IDD_DLG_FIXED, &page));
    owned.m_pParentWnd = &page;
    owned.ShowWindow(SW_SHOW);
    EXPECT_TRUE(page.ForwardToOwnedDialogs(53357, nullptr));
    EXPECT_EQ(owned.seen, 53357u);
    EXPECT_FALSE(page.ForwardToOwnedDialogs(1, nullptr));
    owned.ShowWindow(SW_HIDE);
    owned.seen = 0;
    EXPECT_FALSE(page.ForwardToOwnedDialogs(53357, nullptr));   // hidden dialogs are not asked
    EXPECT_EQ(owned.seen, 0u);
    owned.DestroyWindow();
    page.DestroyWindow();
}

}  // namespace
