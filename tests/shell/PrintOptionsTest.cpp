#include "DialogItems.h"
#include "RenderedPicture.h"
#include "SampleMainFrameFixture.h"

#include "../evaluations/Musterbuchhaltung.h"
#include "cashbook/JournalFilter.h"
#include "controls/NewListCtrl3.h"
#include "controls/OptionCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/ZeitraumUi.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/GuvReport.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Stammdaten.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/OptionDlg.h"
#include "shell/OptionDruckenDlg.h"
#include "shell/OptionGuVDlg.h"
#include "shell/PageRegistry.h"
#include "shell/ReportDlg.h"
#include "shell/ShellValues.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "controls/MetroBarCtrl.h"
#include "evaluations/ReportCtrl.h"
#include "store/OptionTable.h"
#include "resources/resource.h"
#include "MainFrameFixture.h"

#include <QDir>

#include <algorithm>
#include <climits>

namespace {

CString ItemText(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

/// Replaces the text of edit \p id by typing, then leaves it with Tab.
void TypeIntoOption(CDialog& d, int id, const CString& text)
{
    CWnd* edit = d.GetDlgItem(id);
    d.GotoDlgCtrl(edit);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == edit; })) << id;
    edit->SendMessage(EM_SETSEL, 0, -1);
    TestDriver::TypeText(edit, text);
    TestDriver::PressKey(VK_TAB);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() != edit; })) << id;
}

/// The frame of everything drawn in \p doc (0.1 mm), the smallest text size
/// (the extra header line aside) and whether the header line is printed.
struct DocExtent {
    int left = INT_MAX, top = INT_MAX, smallest = INT_MAX;
    bool header = false;
};
DocExtent ExtentOf(const CDruckDokument& doc)
{
    DocExtent e;
    for (const auto& entry : doc.m_items) {
        const CDruckItem& item = *entry;
        if (item.kind == CDruckItem::kPageBreak || item.kind == CDruckItem::kNone || item.color == kDruckHilfsfarbe)
            continue;
        e.left = std::min(e.left, int(std::min(item.rect.left, item.rect.right)));
        e.top = std::min(e.top, int(std::min(item.rect.top, item.rect.bottom)));
        if (item.kind != CDruckItem::kText)
            continue;
        if (item.text == "Muster GmbH")
            e.header = true;
        else
            e.smallest = std::min(e.smallest, item.size);
    }
    return e;
}

// The options page and the report page of the real main window over the
// sample bookkeeping (tests/evaluations/Musterbuchhaltung.h).
class PrintOptionsTest : public SampleReportFrameTest
{
protected:
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        GetPrintHeaderText().Empty();
        SampleReportFrameTest::TearDown();
    }
    /// Clicks the link of the options page's print tile.
    void ClickPrintTile()
    {
        COptionDlg* page = ShownPage<COptionDlg>();
        ASSERT_NE(page, nullptr);
        COptionCtrl* tiles = page->GetTiles();
        ASSERT_NE(tiles, nullptr);
        TestDriver::Grab(tiles);
        const CRect link = tiles->m_tiles[1].link;
        ASSERT_EQ(tiles->m_tiles[1].commandId, ID_OPT_DRUCK);
        TestDriver::ClickAt(tiles, CPoint(link.left + 4, link.CenterPoint().y - tiles->m_scrollPos));
    }
    [[nodiscard]] bool OpenReportPage() { return OpenPage<CReportDlg>(32792, kPageReports); }
    /// "Drucken" on the report page; true once the preview shows.
    [[nodiscard]] bool PrintReport()
    {
        g_DruckHoch.Clear();
        g_DruckQuer.Clear();
        ShownPage<CReportDlg>()->SendMessage(WM_COMMAND, 32777, 0);
        return TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; });
    }
    [[nodiscard]] bool BackToReport()
    {
        m_mainFrame->PostMessage(WM_COMMAND, 53262, 0);
        return TestDriver::WaitUntil([&] { return ShownPage<CReportDlg>() && m_mainFrame->GetCurrentPageId() == kPageReports; });
    }
};

// The print options tile: margins typed, font size and line colour chosen
// with keys, receipt numbers switched off, separator and header set; OK
// stores everything, and the report's print preview shows the new margins
// and font size.
TEST_F(PrintOptionsTest, ThePrintOptionsChangeTheMarginsAndFontSizeSeenInThePreview)
{
    // Before: the report printed with the default margins of 10 mm.
    ASSERT_TRUE(OpenReportPage());
    ASSERT_TRUE(PrintReport());
    const DocExtent guvBefore = ExtentOf(g_DruckHoch);
    EXPECT_GE(guvBefore.left, 100);
    EXPECT_LT(guvBefore.left, 200);
    ASSERT_TRUE(BackToReport());
    // The months table is too wide for 12 pt and shrinks to the smallest size.
    ShownPage<CReportDlg>()->ShowKind(kReportMonate);
    ASSERT_TRUE(PrintReport());
    const DocExtent monateBefore = ExtentOf(g_DruckHoch);
    EXPECT_LT(monateBefore.smallest, 12);
    EXPECT_GE(monateBefore.smallest, 8);
    ASSERT_TRUE(BackToReport());
    ShownPage<CReportDlg>()->ShowKind(kReportGuv);
    ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));

    bool answered = false;
    TestDriver::PushDialogAnswer([&answered](CDialog& d) {
        answered = true;
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_OPTION_DRUCKEN));
        EXPECT_EQ(ItemText(d, IDC_DRUCK_LINKS), CString("10 mm"));
        EXPECT_EQ(ItemText(d, IDC_DRUCK_UNTEN), CString("10 mm"));
        EXPECT_EQ(ItemText(d, IDC_DRUCK_MINDEST), CString("8"));
        EXPECT_EQ(Checked(d, IDC_DRUCK_BELEG), 1);
        EXPECT_TRUE(d.GetDlgItem(IDC_DRUCK_BELEG_GROESSE)->IsWindowEnabled());
        EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DRUCK_TRENNZEICHEN)), CString("TAB-getrennt"));
        TypeIntoOption(d, IDC_DRUCK_LINKS, "25");
        EXPECT_EQ(ItemText(d, IDC_DRUCK_LINKS), CString("25 mm"));
        TypeIntoOption(d, IDC_DRUCK_OBEN, "30");
        EXPECT_EQ(ItemText(d, IDC_DRUCK_OBEN), CString("30 mm"));
        // The smallest font size: the last item, 12.
        auto* size = static_cast<CComboBox*>(d.GetDlgItem(IDC_DRUCK_MINDEST));
        size->SetFocus();
        TestDriver::PressKey(VK_END, false, false, false, size);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return size->GetCurSel() == 6; }));
        // The line colour: two down from light grey is black.
        auto* colour = static_cast<CComboBox*>(d.GetDlgItem(IDC_DRUCK_LINIENFARBE));
        EXPECT_EQ(colour->GetCount(), 4);
        EXPECT_EQ(colour->GetItemData(3), DWORD_PTR(3 + 3 * 256));
        colour->SetFocus();
        TestDriver::PressKey(VK_DOWN, false, false, false, colour);
        TestDriver::PressKey(VK_DOWN, false, false, false, colour);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return colour->GetCurSel() == 2; }));
        // Receipt numbers off: their size is disabled but kept.
        TestDriver::Click(d.GetDlgItem(IDC_DRUCK_BELEG));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return !d.GetDlgItem(IDC_DRUCK_BELEG_GROESSE)->IsWindowEnabled(); }));
        EXPECT_FALSE(d.GetDlgItem(IDC_DRUCK_BELEG_GROESSE_LABEL)->IsWindowEnabled());
        TypeIntoOption(d, IDC_DRUCK_KOPFZEILE, "Muster GmbH");
        TestDriver::PushPopupMenuChoice("Semikolon-getrennt");
        CWnd* link = d.GetDlgItem(IDC_DRUCK_TRENNZEICHEN);
        CRect linkRect;
        link->GetClientRect(&linkRect);
        TestDriver::ClickAt(link, CPoint(4, linkRect.CenterPoint().y));
        EXPECT_TRUE(TestDriver::WaitUntil(
            [&] { return GetPlainWindowText(d.GetDlgItem(IDC_DRUCK_TRENNZEICHEN)) == "Semikolon-getrennt"; }));

        const QImage picture = RenderedPng(&d, "png/option_drucken.png");
        ExpectDialogPicture(picture, d);
        // The chosen colour's swatch in the line colour field is black.
        CRect field;
        colour->GetClientRect(&field);
        int dark = 0;
        for (int x = field.left + 2; x < field.left + field.Height() + 4; ++x) {
            const QColor c = ColourAt(picture, &d, colour, CPoint(x, field.CenterPoint().y));
            dark += c.red() < 30 && c.green() < 30 && c.blue() < 30 ? 1 : 0;
        }
        EXPECT_GE(dark, 3);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ClickPrintTile();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return answered && TestDriver::Shown().size() >= 1; }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return GetOptionTable().GetDruckKopf() == "Muster GmbH"; }));

    COptionTable& options = GetOptionTable();
    options.Load();   // as stored in the file
    EXPECT_EQ(options.GetString(2), CString("25,30,10,10"));
    EXPECT_EQ(options.GetInt(23, 0), 12);
    EXPECT_EQ(options.GetInt(24, 0), 2);
    EXPECT_EQ(options.GetInt(32, -1), 0);
    EXPECT_EQ(options.GetInt(33, 0), 20);
    EXPECT_EQ(options.GetDruckKopf(), CString("Muster GmbH"));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("Trennzeichen", -1), 1);
    EXPECT_EQ(GetDruckSchriftgroesse(), 12);
    EXPECT_EQ(GetDruckLinienfarbe(), COLORREF(0));
    EXPECT_EQ(GetPrintHeaderText(), CString("Muster GmbH"));

    // The report's preview: the page content moved by the new margins.
    ASSERT_TRUE(OpenReportPage());
    ASSERT_TRUE(PrintReport());
    const DocExtent guvAfter = ExtentOf(g_DruckHoch);
    EXPECT_EQ(guvAfter.left - guvBefore.left, 150);
    EXPECT_EQ(guvAfter.top - guvBefore.top, 200);
    ASSERT_TRUE(BackToReport());
    // ... and the months table keeps the new smallest size, 12 pt, with black lines.
    ShownPage<CReportDlg>()->ShowKind(kReportMonate);
    ASSERT_TRUE(PrintReport());
    const DocExtent monateAfter = ExtentOf(g_DruckHoch);
    EXPECT_EQ(monateAfter.smallest, 12);
    EXPECT_FALSE(monateBefore.header);
    EXPECT_TRUE(monateAfter.header);

    EXPECT_EQ(monateAfter.left - monateBefore.left, 150);
    bool blackLine = false;
    for (const auto& item : g_DruckHoch.m_items)
        blackLine = blackLine || (item->kind == CDruckItem::kLine && item->color == 0);
    EXPECT_TRUE(blackLine);
    ASSERT_TRUE(BackToReport());
}

// Cancel leaves every print option as it was.
TEST_F(PrintOptionsTest, CancelKeepsThePrintOptions)
{
    // The line colours by index; any unknown index prints light grey.
    const std::pair<int, COLORREF> kColours[] = {{0, RGB(230, 230, 230)}, {1, RGB(127, 127, 127)}, {2, RGB(0, 0, 0)},
                                                 {3, RGB(100, 180, 230)}, {7, RGB(230, 230, 230)},
                                                 {-1, RGB(230, 230, 230)}};
    for (const auto& [index, colour] : kColours) {
        SetDruckLinienfarbe(index);
        EXPECT_EQ(GetDruckLinienfarbe(), colour) << index;
    }

    GetOptionTable().SetInt(24, 7);   // an unknown colour prints light grey
    HWND dialog = nullptr;
    TestDriver::PushDialogAnswer([&dialog](CDialog& d) {
        dialog = d.GetSafeHwnd();
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_DRUCK_LINIENFARBE))->GetCurSel(), -1);
        TypeIntoOption(d, IDC_DRUCK_RECHTS, "abc");
        // The header takes at most 100 characters.
        TypeIntoOption(d, IDC_DRUCK_KOPFZEILE, CString('x', 120));
        EXPECT_EQ(ItemText(d, IDC_DRUCK_KOPFZEILE).GetLength(), 100);
        EXPECT_EQ(ItemText(d, IDC_DRUCK_RECHTS), CString("0 mm"));
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    ClickPrintTile();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return dialog && !IsWindow(dialog); }));
    GetOptionTable().Load();
    EXPECT_EQ(GetOptionTable().GetString(2, "absent"), CString("absent"));
    EXPECT_EQ(GetOptionTable().GetInt(24, 0), 7);
    EXPECT_EQ(GetOptionTable().GetString(23, "absent"), CString("absent"));
}

/// Clicks the link text at the left of the owner-drawn link \p id.
void ClickLink(CDialog& d, int id)
{
    CWnd* link = d.GetDlgItem(id);
    CRect r;
    link->GetClientRect(&r);
    TestDriver::ClickAt(link, CPoint(4, r.CenterPoint().y));
}

// "Optionen" of the profit and loss on the report page: the options dialog
// with its account choice and headings; OK stores them and the report is
// built anew with them; unticking the account choice stores no accounts.
TEST_F(PrintOptionsTest, TheProfitAndLossOptionsAreStoredAndRebuildTheReport)
{
    ASSERT_TRUE(OpenReportPage());
    m_app.OnIdle(0);
    const MetroBarButtonArray& buttons = m_mainFrame->GetCommandBar()->m_pageHalf.m_buttons;
    bool enabled = false;
    for (int i = 0; i < buttons.GetSize(); ++i)
        enabled = enabled || (buttons[i].command == ID_REPORT_KONTEN_WAEHLEN && buttons[i].enabled && buttons[i].visible);
    EXPECT_TRUE(enabled);
    const int accounts = GetKontenVerzeichnis().GetSize();

    TestDriver::PushDialogAnswer([accounts](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_OPTION_GUV));
        for (int id : {IDC_GUV_UST, IDC_GUV_PRIVAT, IDC_GUV_VORJAHR, IDC_GUV_GRUPPEN})
            EXPECT_EQ(Checked(d, id), 1) << id;
        EXPECT_EQ(Checked(d, IDC_GUV_KONTEN), 0);
        EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_GUV_KONTEN_LINK)), CString("Alle Konten anzeigen"));
        EXPECT_FALSE(d.GetDlgItem(IDC_GUV_KONTEN_LINK)->IsWindowEnabled());
        ClickBox(d, IDC_GUV_UST);
        ClickBox(d, IDC_GUV_VORJAHR);
        ClickBox(d, IDC_GUV_KONTEN);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_GUV_KONTEN_LINK)->IsWindowEnabled(); }));
        // The account choice: 8400 unticked.
        TestDriver::PushDialogAnswer([](CDialog& k) {
            auto* list = dynamic_cast<CNewListCtrl3*>(k.GetDlgItem(IDC_WAEHLEN_LIST));
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->GetItemCount(); ++row)
                if (list->GetItemData(row) == 8400)
                    list->SetCheck(row, 0);
            k.PostMessage(WM_COMMAND, IDOK);
        });
        ClickLink(d, IDC_GUV_KONTEN_LINK);
        CString expected;
        expected.Format("%d Konten gew\xe4hlt", accounts - 1);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return GetPlainWindowText(d.GetDlgItem(IDC_GUV_KONTEN_LINK)) == expected; }))
            << GetPlainWindowText(d.GetDlgItem(IDC_GUV_KONTEN_LINK)).GetString();
        // The headings: the first only in capitals (no change), the second renamed.
        TestDriver::PushDialogAnswer([](CDialog& t) {
            EXPECT_EQ(ItemText(t, IDC_TITEL_1), CString("Betriebseinnahmen"));
            EXPECT_EQ(ItemText(t, IDC_TITEL_6), CString("Gesamtergebnis"));
            TypeIntoOption(t, IDC_TITEL_1, "BETRIEBSEINNAHMEN");
            TypeIntoOption(t, IDC_TITEL_2, "Kosten");
            ExpectDialogPicture(RenderedPng(&t, "png/option_titel.png"), t);
            t.PostMessage(WM_COMMAND, IDOK);
        });
        ClickLink(d, IDC_GUV_TITEL);
        EXPECT_TRUE(TestDriver::WaitUntil([] { return TestDriver::Shown().size() >= 3; }));
        const QImage picture = RenderedPng(&d, "png/option_guv.png");
        ExpectDialogPicture(picture, d);
        // The check boxes' texts are blue headings.
        CWnd* box = d.GetDlgItem(IDC_GUV_GRUPPEN);
        CRect r;
        box->GetClientRect(&r);
        int blue = 0;
        for (int x = r.left; x < r.right; ++x) {
            const QColor c = ColourAt(picture, &d, box, CPoint(x, r.CenterPoint().y));
            blue += c.blue() > c.red() + 60 ? 1 : 0;
        }
        EXPECT_GE(blue, 5);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ShownPage<CReportDlg>()->SendMessage(WM_COMMAND, ID_REPORT_KONTEN_WAEHLEN, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ShownPage<CReportDlg>()->GetOhneKonten().GetSize() == 1; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    COptionTable& options = GetOptionTable();
    options.Load();
    EXPECT_EQ(options.GetInt(29, -1), 0);
    EXPECT_EQ(options.GetInt(28, -1), 1);
    EXPECT_EQ(options.GetInt(31, -1), 0);
    EXPECT_EQ(options.GetInt(41, -1), 1);
    EXPECT_EQ(options.GetString(30), CString("8400"));
    EXPECT_EQ(options.GetGuVHeading(0), CString());
    EXPECT_EQ(options.GetGuVHeading(1), CString("Kosten"));
    // The report: 8400 left out, the renamed heading, no previous-year column.
    const CReportModel& model = ShownPage<CReportDlg>()->GetReport().m_model;
    bool kosten = false, erloese = false;
    for (int i = 0; i < model.m_rows.GetSize(); ++i) {
        kosten = kosten || model.m_rows[i].Find("Kosten") >= 0;
        erloese = erloese || model.m_rows[i].Find("8400") >= 0;
    }
    EXPECT_TRUE(kosten);
    EXPECT_FALSE(erloese);

    // Unticking the account choice stores no accounts.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(Checked(d, IDC_GUV_KONTEN), 1);
        ClickBox(d, IDC_GUV_KONTEN);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return !d.GetDlgItem(IDC_GUV_KONTEN_LINK)->IsWindowEnabled(); }));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ShownPage<CReportDlg>()->SendMessage(WM_COMMAND, ID_REPORT_KONTEN_WAEHLEN, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ShownPage<CReportDlg>()->GetOhneKonten().GetSize() == 0; }));
    options.Load();
    EXPECT_EQ(options.GetString(30, "absent"), CString());
    EXPECT_EQ(options.GetGuVHeading(1), CString("Kosten"));
}

// A heading given its built-in name again is stored empty, so that it
// follows the language; Cancel in either dialog changes nothing.
TEST_F(PrintOptionsTest, AHeadingBackToItsBuiltInNameIsStoredEmpty)
{
    GetOptionTable().SetString(35, "Erloese");
    ASSERT_TRUE(OpenReportPage());
    TestDriver::PushDialogAnswer([](CDialog& d) {
        ClickBox(d, IDC_GUV_PRIVAT);
        TestDriver::PushDialogAnswer([](CDialog& t) {
            EXPECT_EQ(ItemText(t, IDC_TITEL_1), CString("Erloese"));
            TypeIntoOption(t, IDC_TITEL_1, "Umsatz");
            t.PostMessage(WM_COMMAND, IDCANCEL);
        });
        ClickLink(d, IDC_GUV_TITEL);
        EXPECT_TRUE(TestDriver::WaitUntil([] { return TestDriver::Shown().size() >= 2; }));
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    ShownPage<CReportDlg>()->SendMessage(WM_COMMAND, ID_REPORT_KONTEN_WAEHLEN, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::Shown().size() >= 2; }));
    GetOptionTable().Load();
    EXPECT_EQ(GetOptionTable().GetString(28, "absent"), CString("absent"));
    EXPECT_EQ(GetOptionTable().GetGuVHeading(0), CString("Erloese"));

    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& t) {
            EXPECT_EQ(ItemText(t, IDC_TITEL_1), CString("Erloese"));
            TypeIntoOption(t, IDC_TITEL_1, "betriebseinnahmen");
            t.PostMessage(WM_COMMAND, IDOK);
        });
        ClickLink(d, IDC_GUV_TITEL);
        EXPECT_TRUE(TestDriver::WaitUntil([] { return TestDriver::Shown().size() >= 4; }));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ShownPage<CReportDlg>()->SendMessage(WM_COMMAND, ID_REPORT_KONTEN_WAEHLEN, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return GetOptionTable().GetGuVHeading(0).IsEmpty(); }));
    GetOptionTable().Load();
    EXPECT_EQ(GetOptionTable().GetString(35, "absent"), CString());
    EXPECT_EQ(COptionGuVDlg::GetStandardTitel(0), CString("Betriebseinnahmen"));
    EXPECT_EQ(COptionGuVDlg::GetStandardTitel(9), CString("Gesamtergebnis"));
}

}  // namespace
