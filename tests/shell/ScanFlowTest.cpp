// User flow: a paper receipt scanned into a booking. SANE's own "test"
// backend is the scanner (no stand-in for SANE): the test writes the
// backend's configuration into a folder of its own and points
// SANE_CONFIG_DIR there. The scan dialog is reached from the entry dialog's
// document menu; the scanner is chosen, each page comes behind the progress
// window, and the PDF that OK writes becomes the booking's document.
#include "EntryFlow.h"
#include "SaneTestBackend.h"

#include "RenderedPicture.h"
#include "../documents/PdfTestUtil.h"
#include "../documents/PdfToolCheck.h"

#include "controls/DesignTable.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/ProgressDlg.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"
#include "shell/ScanDlg.h"
#include "store/DataFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>

namespace {

CString ScanText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

/// The middle of row \p row of \p list, in the list's client coordinates.
CPoint RowPoint(CListCtrl* list, int row)
{
    CRect r;
    list->GetItemRect(row, &r, LVIR_BOUNDS);
    return CPoint(r.left + 40, r.CenterPoint().y);
}

/// Pixels of \p control in \p picture (of \p wnd), every second one in
/// each direction: strongly coloured, white, black, and dark (ink).
struct Farben { int bunt = 0; int weiss = 0; int dunkel = 0; int tinte = 0; };
Farben CountColours(const QImage& picture, CWnd* wnd, CWnd* control)
{
    CRect r;
    control->GetClientRect(&r);
    Farben f;
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) {
            const QColor c = ColourAt(picture, wnd, control, CPoint(x, y));
            if (!c.isValid())
                continue;
            const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
            f.bunt += hi - lo > 120 ? 1 : 0;
            f.weiss += lo > 245 ? 1 : 0;
            f.dunkel += hi < 40 ? 1 : 0;
            f.tinte += hi < 160 ? 1 : 0;
        }
    return f;
}

/// The page folders of scan runs left in the temporary folder.
QStringList RunFolders()
{
    return QDir(QString::fromStdString(Cp1252ToUtf8(GetTempFile("").GetString())))
        .entryList({QStringLiteral("scan-*")}, QDir::Dirs);
}

/// Page \p index of the PDF rendered; its colour in the middle.
QColor PdfMiddle(const std::string& pdf, int index)
{
    const std::string png = "png/scan_pdf_page.png";
    if (!RenderPdfPageToPng(pdf, index, png, 50))
        return QColor();
    const QImage page(QString::fromStdString(png));
    return page.pixelColor(page.width() / 2, page.height() / 2);
}

class ScanFlowTest : public EntryFlowTest
{
protected:
    void SetUp() override
    {
        EntryFlowTest::SetUp();
        QDir().mkpath(QStringLiteral("png"));
    }
    void TearDown() override
    {
        InitDesignTable(false, 5);
        qunsetenv("SANE_CONFIG_DIR");
        EntryFlowTest::TearDown();
    }
};

// Two scanners: the user picks the second; the first page comes, "Weitere
// Seite scannen?" Yes brings the second from the same scanner, No ends the
// run. The dialog shows "Seite 1 von 2" with the scan on the page; OK puts
// both pages into one PDF, which the entry dialog attaches to the booking.
TEST_F(ScanFlowTest, TwoScannedPagesBecomeTheBookingsReceipt)
{
    UseSaneTest(2);
    InitDesignTable(false, 6);   // the dark scheme for the pictures
    std::vector<CString> scanners;
    CString caption, label, link, seite;
    QImage picture;
    Farben vorschau;
    bool okEnabled = false;

    TestDriver::PushDialogAnswer([&](CDialog& d) {   // the entry dialog
        Type(nullptr, nullptr, "8400", "11,90", "Gescannter Beleg");
        TestDriver::PushPopupMenuAnswer(ID_BE_DOKUMENT_SCANNEN);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_DOKUMENT, BN_CLICKED), 0);
        EXPECT_TRUE(TestDriver::WaitUntil(
            [&] { return GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT)) != "Dokument..."; }, 30000));
        link = GetPlainWindowText(d.GetDlgItem(IDC_BE_DOKUMENT));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {   // the scan dialog
        auto& scan = dynamic_cast<CUniScanDlg&>(d);
        const HWND h = d.m_hWnd;
        WhenReady([&scan, h] { return !IsWindow(h) || (!scan.IsScanning() && scan.GetPageCount() == 2); },
                  [&, h] {
                      if (!IsWindow(h))
                          return;
                      seite = GetPlainWindowText(scan.GetDlgItem(IDC_SCAN_SEITE));
                      okEnabled = scan.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
                      picture = RenderedPng(&scan, "png/scan_dialog_two_pages.png");
                      ExpectDialogPicture(picture, scan);
                      if (!picture.isNull())
                          vorschau = CountColours(picture, &scan, scan.GetDlgItem(IDC_SCAN_VORSCHAU));
                      TestDriver::Click(scan.GetDlgItem(IDOK));
                  });
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {   // the choice of scanner
        caption = d.GetWindowTextString();
        auto* list = dynamic_cast<CNewListCtrl6*>(d.GetDlgItem(IDC_UNISELECT_LIST));
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->GetItemCount(); ++row)
            scanners.push_back(list->GetCellText(row, 0));
        TestDriver::ClickAt(list, RowPoint(list, 1));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    TestDriver::PushDialogAnswer([](CDialog&) {});   // progress of page 1: runs to its end
    TestDriver::PushDialogAnswer([](CDialog&) {});   // page 2
    TestDriver::PushDialogAnswer([](CDialog&) { TestDriver::PressKey(VK_ESCAPE); });   // the next, empty one
    TestDriver::PushMessageBoxAnswer(IDYES);         // "Weitere Seite scannen?"
    TestDriver::PushMessageBoxAnswer(IDNO);

    Book()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);

    EXPECT_EQ(caption, ScanText("Scanner wählen"));
    ASSERT_EQ(scanners.size(), 2u);
    EXPECT_NE(scanners[0].Find("(test:0)"), -1) << scanners[0];
    EXPECT_NE(scanners[1].Find("(test:1)"), -1) << scanners[1];
    EXPECT_EQ(seite, "Seite 1 von 2");
    EXPECT_TRUE(okEnabled);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(vorschau.bunt, 200) << "the scan's colour pattern is on the page";
    EXPECT_GT(vorschau.weiss, 200) << "the A4 page around it is white";

    const std::vector<CBuchung> all = Buchungen();
    ASSERT_EQ(all.size(), 1u);
    const CString dokument = all[0].GetDokument();
    EXPECT_EQ(link, dokument);
    EXPECT_EQ(dokument.Right(8), "_tmp.pdf") << dokument;
    const std::string pdf = Cp1252ToUtf8(GetDocumentsPath(dokument).GetString());
    std::string report;
    EXPECT_TRUE(QpdfAccepts(pdf, &report)) << report;
    EXPECT_EQ(ReadPdfPages(pdf).size(), 2u);
    for (int page = 0; page < 2; ++page) {
        const QColor middle = PdfMiddle(pdf, page);
        ASSERT_TRUE(middle.isValid());
        EXPECT_NE(middle, QColor(Qt::white)) << "page " << page << " carries the scan";
    }
    EXPECT_TRUE(RunFolders().isEmpty()) << RunFolders().join(' ').toStdString();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// One scanner, three runs in one dialog. Run 1: the first page comes, the
// second fails to read - it is reported and not counted. Run 2 is cancelled
// in the progress window while the page comes: the page of run 1 stays.
// Run 3 brings a black page in a new folder of its own; OK writes only that
// page, never the earlier one, and the page folders go with the dialog.
TEST_F(ScanFlowTest, AFailedPageIsReportedAndACancelledRunKeepsTheEarlierPages)
{
    UseSaneTest(1);
    struct Lauf { int pages = -1; CString folder; Farben vorschau; };
    Lauf eins, zwei, drei;
    CString fortschritt;
    QImage fortschrittBild;
    auto merke = [](CUniScanDlg& scan, Lauf& lauf, const char* png) {
        lauf.pages = scan.GetPageCount();
        lauf.folder = scan.GetRunFolder();
        const QImage picture = RenderedPng(&scan, png);
        if (!picture.isNull())
            lauf.vorschau = CountColours(picture, &scan, scan.GetDlgItem(IDC_SCAN_VORSCHAU));
    };
    auto klick = [](CUniScanDlg& scan) { scan.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCAN_SCANNEN, BN_CLICKED), 0); };

    TestDriver::PushDialogAnswer([&](CDialog& d) {   // the scan dialog
        auto& scan = dynamic_cast<CUniScanDlg&>(d);
        const HWND h = d.m_hWnd;
        WhenReady([&scan, h] { return !IsWindow(h) || !scan.IsScanning(); }, [&, h] {
            if (!IsWindow(h))
                return;
            merke(scan, eins, "png/scan_dialog_run1.png");
            UseSaneTest(1, "Solid black", kSlowly);
            klick(scan);   // run 2: cancelled
            merke(scan, zwei, "png/scan_dialog_run2.png");
            UseSaneTest(1, "Solid black");
            klick(scan);   // run 3
            merke(scan, drei, "png/scan_dialog_run3.png");
            TestDriver::Click(scan.GetDlgItem(IDOK));
        });
    });
    TestDriver::PushDialogAnswer([](CDialog&) {});   // run 1, page 1
    TestDriver::PushMessageBoxAction([](CDialog& box) {   // "Weitere Seite scannen?": the scanner fails now
        UseSaneTest(1, "Color pattern", "read-status-code \"SANE_STATUS_IO_ERROR\"\n");
        box.EndDialog(IDYES);
    });
    TestDriver::PushDialogAnswer([](CDialog&) {});   // run 1, page 2
    TestDriver::PushMessageBoxAnswer(IDOK);          // "Seite nicht übernommen"
    TestDriver::PushDialogAnswer([&](CDialog& d) {   // run 2: Cancel while the page comes
        ASSERT_TRUE(TestDriver::WaitUntil(
            [&] { return GetPlainWindowText(d.GetDlgItem(IDC_PROGRESS_TEXT)).Find("fertig") >= 0; }));
        fortschritt = GetPlainWindowText(d.GetDlgItem(IDC_PROGRESS_TEXT));
        fortschrittBild = RenderedPng(&d, "png/scan_progress.png");
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    TestDriver::PushDialogAnswer([](CDialog&) {});   // run 3, page 1
    TestDriver::PushMessageBoxAnswer(IDNO);          // no further page

    const CString pdf = ScanDocument(Frame());

    EXPECT_EQ(eins.pages, 1);
    EXPECT_GT(eins.vorschau.bunt, 200);
    std::vector<CString> boxes;
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::MessageBox)
            boxes.push_back(e.text);
    ASSERT_EQ(boxes.size(), 3u);   // further page? - page 2 not taken - further page? (run 3)
    EXPECT_NE(boxes[1].Find(ScanText("nicht übernommen")), -1) << boxes[1];
    EXPECT_NE(boxes[1].Find("Seite 2 "), -1) << boxes[1];
    EXPECT_NE(boxes[2].Find("Weitere Seite"), -1) << boxes[2];

    EXPECT_NE(fortschritt.Find(ScanText("Daten werden übertragen")), -1) << fortschritt;
    ASSERT_FALSE(fortschrittBild.isNull());
    EXPECT_EQ(zwei.pages, 1) << "a cancelled run leaves the earlier page";
    EXPECT_EQ(zwei.folder, eins.folder);
    EXPECT_GT(zwei.vorschau.bunt, 200);

    EXPECT_EQ(drei.pages, 1);
    EXPECT_NE(drei.folder, eins.folder) << "every run has a folder of its own";
    EXPECT_EQ(drei.vorschau.bunt, 0);
    EXPECT_GT(drei.vorschau.dunkel, 200);

    ASSERT_FALSE(pdf.IsEmpty());
    const std::string file = Cp1252ToUtf8(pdf.GetString());
    std::string report;
    EXPECT_TRUE(QpdfAccepts(file, &report)) << report;
    ASSERT_EQ(ReadPdfPages(file).size(), 1u);
    const QColor middle = PdfMiddle(file, 0);
    EXPECT_LT(std::max({middle.red(), middle.green(), middle.blue()}), 40) << "the black page of run 3";
    EXPECT_TRUE(RunFolders().isEmpty()) << RunFolders().join(' ').toStdString();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Cancel pressed once the page has come, while the progress window is still
// open, cancels the run as one pressed while the page comes: no further page
// is asked for and the run leaves no page.
TEST_F(ScanFlowTest, CancelPressedAsThePageEndsCancelsTheRun)
{
    UseSaneTest(1);
    int pages = -1;
    bool ended = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {   // the scan dialog
        auto& scan = dynamic_cast<CUniScanDlg&>(d);
        const HWND h = d.m_hWnd;
        WhenReady([&scan, h] { return !IsWindow(h) || !scan.IsScanning(); }, [&, h] {
            if (!IsWindow(h))
                return;
            pages = scan.GetPageCount();
            TestDriver::Click(scan.GetDlgItem(IDCANCEL));
        });
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {   // the progress window
        auto& progress = dynamic_cast<ProgressDlg&>(d);
        // The scan's end is waited for without handling events: the window
        // stays open until Cancel is pressed.
        const QDeadlineTimer deadline(60000);
        while (progress.IsRunning() && !deadline.hasExpired())
            QThread::msleep(5);
        ended = !progress.IsRunning();
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });

    EXPECT_EQ(ScanDocument(Frame()), "");
    EXPECT_TRUE(ended);
    EXPECT_EQ(pages, 0);
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        EXPECT_NE(e.kind, TestDriver::ModalKind::MessageBox) << e.text;
    EXPECT_TRUE(RunFolders().isEmpty()) << RunFolders().join(' ').toStdString();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// Without a scanner the dialog says so: the notice and its symbol show, the
// scan command and OK are off, and Cancel gives no document.
TEST_F(ScanFlowTest, WithoutScannerTheDialogSaysSo)
{
    UseSaneTest(0);
    bool notice = false, scanOn = true, okOn = true;
    QImage picture;
    Farben symbol;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& scan = dynamic_cast<CUniScanDlg&>(d);
        const HWND h = d.m_hWnd;
        WhenReady([&scan, h] { return !IsWindow(h) || (!scan.IsScanning() && scan.m_noScanner); }, [&, h] {
            if (!IsWindow(h))
                return;
            notice = scan.GetDlgItem(IDC_SCAN_KEIN)->IsWindowVisible() && scan.GetDlgItem(IDC_SCAN_KEIN_BILD)->IsWindowVisible();
            scanOn = scan.GetDlgItem(IDC_SCAN_SCANNEN)->IsWindowEnabled();
            okOn = scan.GetDlgItem(IDOK)->IsWindowEnabled();
            picture = RenderedPng(&scan, "png/scan_dialog_no_scanner.png");
            if (!picture.isNull())
                symbol = CountColours(picture, &scan, scan.GetDlgItem(IDC_SCAN_KEIN_BILD));
            TestDriver::Click(scan.GetDlgItem(IDCANCEL));
        });
    });
    EXPECT_EQ(ScanDocument(Frame()), "");
    EXPECT_TRUE(notice);
    EXPECT_FALSE(scanOn);
    EXPECT_FALSE(okOn);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(symbol.tinte, 5) << "the notice's symbol is drawn";
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

}  // namespace
