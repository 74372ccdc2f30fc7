#include "RenderedPicture.h"
#include "SampleMainFrameFixture.h"

#include "../evaluations/ExportTestUtil.h"
#include "../evaluations/Musterbuchhaltung.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalDlg.h"
#include "cashbook/JournalFilter.h"
#include "controls/NewListCtrl6.h"
#include "controls/NewTextCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/ZeitraumUi.h"
#include "foundation/FilePath.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/EuLand.h"
#include "MainFrameFixture.h"
#include "tests/dialogs/WholeTextChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <functional>

namespace {

// The journal of the sample bookkeeping (tests/evaluations/Musterbuchhaltung.h)
// in the real main window, dark colour scheme, January to April 2024: 19, 7
// and 0 %, a refund, private bookings, an EU delivery, an EU acquisition,
// transfers, and the rent of January and February, which the rent account
// merges into one collective booking. The file uses DATEV closing.
class DatevExportRunTest : public SampleMainFrameTest
{
protected:
    void SetUp() override
    {
        SampleMainFrameTest::SetUp();
        GetBuchungSuche().Reset();
        GetReportZeitraum().InitDMY(1, 1, 2024, 30, 4, 2024);
        ASSERT_TRUE(GetOptionTable().SetInt(26, 2));   // DATEV closing, nothing closed yet
        ASSERT_TRUE(GetOptionTable().SetString(15, ""));
        ASSERT_TRUE(GetOptionTable().SetString(16, ""));
        ASSERT_NO_FATAL_FAILURE(MergeRentBookings());

        ASSERT_NO_FATAL_FAILURE(OpenMainFrame());
        ASSERT_TRUE(OpenPage<CJournalDlg>(32790, kPageJournal));
    }

    CJournalDlg* Page() { return ShownPage<CJournalDlg>(); }
    /// "Datev-Export" from the export button of the journal's command bar.
    void ClickDatevExport()
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int button = bar.m_buttons.Find(ID_JOURNAL_EXPORT);
        ASSERT_GE(button, 0);
        EXPECT_EQ(bar.m_buttons[button].menuId, UINT(IDR_JOURNAL_EXPORT_MENU));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return bar.m_buttons[button].enabled != 0; }));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return bar.m_buttons[button].text == CString("Datev-Export"); }));
        TestDriver::PushPopupMenuAnswer(ID_JOURNAL_DATEV);
        TestDriver::ClickAt(&bar, bar.m_buttons[button].rect.CenterPoint());
    }
    /// Queues the export dialog's answer: the numbers typed, the lock chosen,
    /// "Speichern...".
    /// \p danach queues what follows the dialog, once its own questions are done.
    void AnswerDialog(const char* png, std::function<void()> danach)
    {
        TestDriver::PushDialogAnswer([this, png, danach](CDialog& d) {
            const int rows = Page()->GetList()->m_store.GetRowCount();
            CString anzahl;
            anzahl.Format(rows == 1 ? "%d Buchung" : "%d Buchungen", rows);
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_ANZAHL)), anzahl);
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_ZEITRAUM)),
                      GetReportZeitraum().GetCaption());
            // "Speichern..." without numbers only says what is missing.
            d.SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(Shown("Bitte geben Sie die Beraternummer an"));
            EXPECT_TRUE(GetOptionTable().GetDatevBerater().IsEmpty());
            TestDriver::TypeText(d.GetDlgItem(IDC_DATEV_BERATER), "1234567");
            TestDriver::TypeText(d.GetDlgItem(IDC_DATEV_MANDANT), "54321");
            TestDriver::PushPopupMenuChoice("5-stellig");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATEV_LAENGE, BN_CLICKED),
                          LPARAM(d.GetDlgItem(IDC_DATEV_LAENGE)->GetSafeHwnd()));
            TestDriver::PushPopupMenuChoice("Buchungen festschreiben");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATEV_FEST, BN_CLICKED),
                          LPARAM(d.GetDlgItem(IDC_DATEV_FEST)->GetSafeHwnd()));
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_FEST)), CString("Buchungen festschreiben"));
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_LAENGE)), CString("5-stellig"));
            if (png) {
                const QImage picture = RenderedPng(&d, png);
                ExpectDialogPicture(picture, d);
                // The count is written in green: some pixel of its control is.
                CWnd* anzahl = d.GetDlgItem(IDC_DATEV_ANZAHL);
                CRect r;
                anzahl->GetClientRect(&r);
                bool gruen = false;
                for (int y = r.top; y < r.bottom && !gruen; ++y)
                    for (int x = r.left; x < r.right && !gruen; ++x) {
                        const QColor c = ColourAt(picture, &d, anzahl, CPoint(x, y));
                        gruen = c.isValid() && c.green() > 90 && c.green() > c.red() + 50 && c.green() > c.blue() + 50;
                    }
                EXPECT_TRUE(gruen);
                // The help's link opens the accounts' export options.
                EXPECT_NE(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_OPTIONEN)).Find("Exportoptionen..."), -1);
                TestDriver::PushDialogAnswer([](CDialog& o) { o.PostMessage(WM_COMMAND, IDCANCEL); });
                d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATEV_OPTIONEN, BN_CLICKED),
                              LPARAM(d.GetDlgItem(IDC_DATEV_OPTIONEN)->GetSafeHwnd()));
                bool optionen = false;
                for (const auto& e : TestDriver::Shown())
                    optionen = optionen || (e.kind == TestDriver::ModalKind::Dialog && e.id == IDD_EXPORT_OPTIONEN);
                EXPECT_TRUE(optionen);
            }
            danach();
            d.PostMessage(WM_COMMAND, IDOK);
        });
    }
    /// Queues OK for the closing question, checking what it asks about.
    static void AnswerClosing(const CDatum& want)
    {
        TestDriver::PushDialogAnswer([want](CDialog& d) {
            EXPECT_EQ(d.GetDlgItem(IDC_FESTSCHREIBEN_HEAD) != nullptr, true);
            EXPECT_NE(GetPlainWindowText(d.GetDlgItem(IDC_FESTSCHREIBEN_TEXT)).Find("Datevexport"), -1);
            CString frage = GetPlainWindowText(d.GetDlgItem(IDC_FESTSCHREIBEN_HEAD));
            EXPECT_NE(frage.Find(want.GetMonthName()), -1) << frage.GetString();
            d.PostMessage(WM_COMMAND, IDOK);
        });
    }
    /// True when a message containing \p part was shown (all are answered OK).
    bool Shown(const char* part)
    {
        for (const std::string& text : m_messages->Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<MessageCapture> m_messages = std::make_unique<MessageCapture>();
};

}  // namespace

// The whole run from the journal: dialog, closing question, save dialog; the
// batch is right and the books are closed to 30 April only afterwards.
TEST_F(DatevExportRunTest, TheJournalWritesTheBatchAndClosesTheBooksAfterwards)
{
    const QImage page = RenderedPng(m_mainFrame, "png/datev_export_journal_dark.png");
    ASSERT_EQ(page.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(page, m_mainFrame, *m_mainFrame->GetCommandBar());
    ASSERT_EQ(Page()->GetList()->m_store.GetRowCount(), 16);   // the dialog says "16 Buchungen"

    QTemporaryDir dir;
    const CString path(dir.filePath("EXTF_Januar_April_2024.csv").toStdString());
    AnswerDialog("png/datev_export_dialog_dark.png", [&] {
        AnswerClosing(CDatum(30, 4, 2024));
        TestDriver::PushFileDialogAnswer(path);
    });
    ClickDatevExport();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("erfolgreich exportiert"); }));
    EXPECT_EQ(GetOptionTable().GetFestschreibDatum(), CDatum(30, 4, 2024));
    EXPECT_EQ(GetOptionTable().GetDatevBerater(), CString("1234567"));
    EXPECT_EQ(GetOptionTable().GetInt(14, 0), 5);
    EXPECT_EQ(GetOptionTable().GetInt(50, 0), 1);
    // The file dialog offered the proposed name in the CSV filter.
    bool offered = false;
    for (const auto& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::FileDialog)
            offered = e.caption.Left(5) == "EXTF_" && e.filter.Find("*.csv") >= 0;
    EXPECT_TRUE(offered);

    // Windows-1252 with CR LF; 31 header fields, 116 in every other line.
    std::ifstream in(path.GetString(), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(raw.find("BU-Schl\xFCssel"), std::string::npos);
    EXPECT_EQ(raw.find("\xC3\xBC"), std::string::npos);
    const std::vector<std::string> lines = ReadCrLfLines(path.GetString());
    ASSERT_GE(lines.size(), 3u);
    const std::vector<std::string> header = SplitFields(lines[0]);
    ASSERT_EQ(header.size(), 31u);
    EXPECT_EQ(header[10], "1234567");
    EXPECT_EQ(header[11], "54321");
    EXPECT_EQ(header[13], "5");
    EXPECT_EQ(header[14], "20240101");
    EXPECT_EQ(header[15], "20240430");
    EXPECT_EQ(header[20], "1");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(SplitFields(lines[i]).size(), 116u) << i;

    // Umsatz; S/H; Konto; Gegenkonto; BU; Belegdatum; Belegfeld 1; Festschreibung
    struct Row { const char* text; std::vector<std::string> want; };
    const Row kRows[] = {
        {"\"Verkauf\"", {"119,00", "\"S\"", "10000", "84000", "\"3\"", "0501", "\"1\"", "1"}},
        {"\"Buecher\"", {"107,00", "\"S\"", "10000", "83000", "\"2\"", "1001", "\"2\"", "1"}},
        {"\"Papier\"", {"23,80", "\"H\"", "10000", "49300", "\"9\"", "1501", "\"3\"", "1"}},
        {"\"Gutschrift\"", {"11,90", "\"H\"", "10000", "84000", "\"3\"", "1503", "\"7\"", "1"}},
        {"\"Entnahme\"", {"300,00", "\"H\"", "10000", "18000", "\"\"", "2002", "\"5\"", "1"}},
        {"\"Einlage\"", {"200,00", "\"S\"", "10000", "18900", "\"\"", "0103", "\"6\"", "1"}},
        {"\"Ware ermaessigt\"", {"535,00", "\"H\"", "12000", "33000", "\"8\"", "2003", "\"\"", "1"}},
        {"\"Einkauf Oesterreich\"", {"1000,00", "\"H\"", "12000", "34250", "\"19\"", "0804", "\"\"", "1"}},
        {"\"Sammelbuchung (2 Buchungen)\"", {"1600,00", "\"H\"", "12000", "42100", "\"\"", "0302", "\"\"", "1"}},
    };
    const int kColumns[] = {1, 2, 7, 8, 9, 10, 11, 114};
    for (const Row& r : kRows) {
        const auto it = std::find_if(lines.begin() + 2, lines.end(),
                                     [&](const std::string& l) { return SplitFields(l)[13] == r.text; });
        ASSERT_NE(it, lines.end()) << r.text;
        const std::vector<std::string> row = SplitFields(*it);
        for (size_t i = 0; i < r.want.size(); ++i)
            EXPECT_EQ(row[size_t(kColumns[i] - 1)], r.want[i]) << r.text << ", column " << kColumns[i];
    }
    // The two rents are one row now; every other booking of the list is one row.
    const auto miete = std::count_if(lines.begin() + 2, lines.end(), [](const std::string& l) {
        return SplitFields(l)[13].find("Miete") != std::string::npos;
    });
    EXPECT_EQ(miete, 0);
    EXPECT_EQ(lines.size(), 2u + 15u);
    // A safety copy of the data file was made before closing.
    EXPECT_EQ(QDir(QFileInfo(QString::fromStdString(GetCurrentDataFile().GetString())).absolutePath())
                  .entryList({QStringLiteral("* Kopie*.tvl"), QStringLiteral("*Kopie*")}, QDir::Files)
                  .size() > 0,
              true);
}

// The closing question before the export shows its whole text, above its
// buttons: the user decides on a step that cannot be undone ("Nachträgliche
// Änderungen sind dann nicht mehr möglich."). Every word lies inside its
// text control, and the last one is drawn. Cancel closes nothing.
TEST_F(DatevExportRunTest, TheClosingQuestionShowsItsWholeText)
{
    bool gefragt = false;
    AnswerDialog(nullptr, [&gefragt] {
        TestDriver::PushDialogAnswer([&gefragt](CDialog& d) {
            gefragt = true;
            EXPECT_NE(GetPlainWindowText(d.GetDlgItem(IDC_FESTSCHREIBEN_TEXT))
                          .Find("Nachtr\xE4gliche \xC4nderungen sind dann nicht mehr m\xF6glich."),
                      -1);
            const QImage picture = RenderedPng(&d, "png/datev_closing_question.png");
            ExpectDialogPicture(picture, d);
            const CRect ok = ClientRectOf(&d, d.GetDlgItem(IDOK));
            const CRect cancel = ClientRectOf(&d, d.GetDlgItem(IDCANCEL));
            const CRect bar = static_cast<CNewDialog&>(d).m_bottomBar;
            for (int id : {IDC_FESTSCHREIBEN_HEAD, IDC_FESTSCHREIBEN_TEXT, IDC_FESTSCHREIBEN_FRAGE}) {
                auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
                ASSERT_NE(text, nullptr) << id;
                EXPECT_TRUE(RunsInside(*text)) << id;
                const CRect r = ClientRectOf(&d, text);
                EXPECT_LE(r.bottom, ok.top) << id;
                EXPECT_LE(r.bottom, cancel.top) << id;
                if (!bar.IsRectEmpty()) {
                    EXPECT_LE(r.bottom, bar.top) << id;
                }
            }
            // The last word of the explanation is drawn where it was laid out.
            auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_FESTSCHREIBEN_TEXT));
            ASSERT_FALSE(text->m_runs.empty());
            const MarkupRun& last = text->m_runs.back();
            EXPECT_EQ(last.text, CString("m\xF6glich."));
            const COLORREF back = text->m_background == kTransparentBack
                                      ? DialogBackground(static_cast<CNewDialog&>(d))
                                      : text->m_background;
            EXPECT_GT(InkIn(picture, InDialog(&d, text, last.rect), back), 0);
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
    });
    ClickDatevExport();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return gefragt; }));
    EXPECT_FALSE(GetOptionTable().GetFestschreibDatum().IsSet());
}

// A file that cannot be written: the writer says so, and the books stay open
// with a message that nothing was closed.
TEST_F(DatevExportRunTest, AWriteErrorLeavesTheBooksOpenAndSaysSo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("datei");
    { QFile f(file); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    AnswerDialog(nullptr, [&] {
        AnswerClosing(CDatum(30, 4, 2024));
        TestDriver::PushFileDialogAnswer(CString((file + "/EXTF_x.csv").toStdString()));
    });
    ClickDatevExport();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("nicht festgeschrieben"); }));
    EXPECT_TRUE(Shown("Fehler beim Datev-Export"));
    EXPECT_FALSE(Shown("erfolgreich exportiert"));
    EXPECT_FALSE(GetOptionTable().GetFestschreibDatum().IsSet());

    // Cancelling the save dialog after agreeing to close: still open, and said.
    TestDriver::Reset();
    ASSERT_TRUE(GetOptionTable().SetString(15, ""));
    AnswerDialog(nullptr, [] {
        AnswerClosing(CDatum(30, 4, 2024));
        TestDriver::PushFileDialogAnswer("");
    });
    ClickDatevExport();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("abgebrochen"); }));
    EXPECT_FALSE(GetOptionTable().GetFestschreibDatum().IsSet());
}

// A period across 31 December is refused before anything is asked or
// written: no batch can date January into the old year.
TEST_F(DatevExportRunTest, APeriodAcrossTheYearEndIsRefused)
{
    GetReportZeitraum().InitDMY(1, 12, 2024, 31, 1, 2025);
    Page()->FillList();
    ClickDatevExport();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("Ende eines Wirtschaftsjahres"); }));
    for (const auto& e : TestDriver::Shown())
        EXPECT_TRUE(e.kind == TestDriver::ModalKind::MessageBox || e.kind == TestDriver::ModalKind::PopupMenu);
    EXPECT_FALSE(GetOptionTable().GetFestschreibDatum().IsSet());
}

// The file name must begin with "EXTF_" in any case: another name is refused
// with message 463 and the save dialog comes again; a new folder is kept.
TEST_F(DatevExportRunTest, TheFileNameKeepsItsPrefixAndTheFolderIsKept)
{
    ASSERT_TRUE(GetOptionTable().SetInt(26, 0));   // no closing in this file
    QTemporaryDir dir;
    const CString folder(dir.path().toStdString());
    const CString path(dir.filePath("extf_klein.csv").toStdString());
    AnswerDialog(nullptr, [&] {
        TestDriver::PushFileDialogAnswer(CString(dir.filePath("Export.csv").toStdString()));
        TestDriver::PushFileDialogAnswer(path);
    });
    ClickDatevExport();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("erfolgreich exportiert"); }));
    EXPECT_TRUE(Shown("Datev-Exportdatei kann nicht umbenannt werden"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path.GetString())));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Export.csv")));
    int dialoge = 0;
    for (const auto& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::FileDialog) {
            ++dialoge;
            EXPECT_EQ(e.caption.Left(5), CString("EXTF_"));   // proposed again after the refusal
        }
    EXPECT_EQ(dialoge, 2);
    EXPECT_EQ(AddBackslash(GetOptionTable().GetDatevOrdner()), AddBackslash(folder));
    EXPECT_FALSE(GetOptionTable().GetFestschreibDatum().IsSet());
}

// The dialog shows option 14 clamped to 4..8; Cancel ends the run.
TEST_F(DatevExportRunTest, TheDialogClampsTheAccountLength)
{
    const std::pair<int, const char*> kCases[] = {{3, "4-stellig (Standard)"}, {12, "8-stellig"}, {6, "6-stellig"}};
    for (const auto& [laenge, text] : kCases) {
        ASSERT_TRUE(GetOptionTable().SetInt(14, laenge));
        bool gezeigt = false;
        TestDriver::PushDialogAnswer([&, want = CString(text)](CDialog& d) {
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_LAENGE)), want);
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_FEST)), CString("nicht festschreiben"));
            gezeigt = true;
            d.PostMessage(WM_COMMAND, IDCANCEL);
        });
        ClickDatevExport();
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return gezeigt; })) << laenge;
        EXPECT_EQ(GetOptionTable().GetInt(14, 0), laenge);   // Cancel stores nothing
    }
    EXPECT_TRUE(m_messages->Texts().empty());
    EXPECT_FALSE(GetOptionTable().GetFestschreibDatum().IsSet());
}

// A booking whose rate has no DATEV tax key (20 % of another EU country
// without the country) is listed in the run's report, not written without
// its tax; the batch is incomplete, so the books stay open.
TEST_F(DatevExportRunTest, ABookingWithoutATaxKeyIsReportedAndNothingIsClosed)
{
    GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
    Page()->FillList();
    ASSERT_EQ(Page()->GetList()->m_store.GetRowCount(), 4);
    QTemporaryDir dir;
    const CString path(dir.filePath("EXTF_Mai_2024.csv").toStdString());
    AnswerDialog(nullptr, [&] {
        AnswerClosing(CDatum(31, 5, 2024));
        TestDriver::PushFileDialogAnswer(path);
    });
    ClickDatevExport();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("nicht festgeschrieben"); }));
    EXPECT_TRUE(Shown("'Shop ohne Land': kein Datev-Steuerschl"));
    EXPECT_FALSE(Shown("erfolgreich exportiert"));
    EXPECT_FALSE(GetOptionTable().GetFestschreibDatum().IsSet());
    const std::vector<std::string> lines = ReadCrLfLines(path.GetString());
    ASSERT_EQ(lines.size(), 2u + 3u);
    for (size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(SplitFields(lines[i])[13].find("Shop ohne Land"), std::string::npos);
}
