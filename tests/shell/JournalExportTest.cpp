#include "RenderedPicture.h"
#include "SampleMainFrameFixture.h"

#include "../evaluations/ExportTestUtil.h"
#include "../evaluations/Musterbuchhaltung.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalDlg.h"
#include "cashbook/JournalFilter.h"
#include "controls/ListPrinter.h"
#include "controls/MeasureText.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "documents/PdfWriter.h"
#include "evaluations/PreviewDlg.h"
#include "dialogs/PageHost.h"
#include "dialogs/ZeitraumUi.h"
#include "evaluations/DruckDokument.h"
#include "foundation/Workstation.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/UniDruckenDlg.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/OptionTable.h"
#include "resources/resource.h"
#include "MainFrameFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

namespace {

// A booking text that a careless export breaks: an ampersand (XML), a quote
// (CSV and XML), the separator and umlauts (encoding).
const char* const kSonderText = "M\xFCller & S\xF6hne \"Spezial\"; Rest";

// One column of a table as index.xml describes it.
struct Spalte {
    std::string name;
    std::string typ;   // "Numeric", "AlphaNumeric" or "Date"
    int accuracy = 0;
};

// One table of index.xml.
struct Tabelle {
    std::string url, decimal, delimiter = ";", encapsulator = "\"";
    bool utf8 = false;
    std::vector<Spalte> spalten;
};

// The tables as index.xml describes them.
std::vector<Tabelle> LeseIndex(const std::string& path)
{
    std::string text;
    ReadWholeFile(CString(path), text);
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    std::vector<Tabelle> tabellen;
    std::vector<std::string> pfad;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            pfad.pop_back();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const std::string name = xml.name().toString().toStdString();
        const std::string parent = pfad.empty() ? "" : pfad.back();
        pfad.push_back(name);
        if (name == "Table") {
            tabellen.emplace_back();
            continue;
        }
        if (tabellen.empty())
            continue;
        Tabelle& t = tabellen.back();
        if (name == "VariableColumn" || name == "VariablePrimaryKey") {
            t.spalten.emplace_back();
        } else if (name == "UTF8") {
            t.utf8 = true;
        } else if (name == "Numeric" || name == "AlphaNumeric" || name == "Date") {
            t.spalten.back().typ = name;
        } else {
            auto text = [&] {
                const std::string s = xml.readElementText().toStdString();
                pfad.pop_back();
                return s;
            };
            if (name == "URL")
                t.url = text();
            else if (name == "DecimalSymbol")
                t.decimal = text();
            else if (name == "ColumnDelimiter")
                t.delimiter = text();
            else if (name == "TextEncapsulator")
                t.encapsulator = text();
            else if (name == "Accuracy")
                t.spalten.back().accuracy = std::stoi(text());
            else if (name == "Name" && (parent == "VariableColumn" || parent == "VariablePrimaryKey"))
                t.spalten.back().name = text();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return tabellen;
}

// A line of a data file split by the delimiter, quoted cells unquoted ("" a quote).
std::vector<std::string> CsvZellen(const std::string& line, char delimiter, char quote)
{
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == quote && i + 1 < line.size() && line[i + 1] == quote) {
            cells.back() += quote;
            ++i;
        } else if (c == quote) {
            quoted = !quoted;
        } else if (!quoted && c == delimiter) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

std::string FileText(const QString& path)
{
    std::string s;
    ReadWholeFile(CString(path.toStdString()), s);
    return s;
}

// Hundredths of an amount cell with the decimal symbol \p dec; false when it is not one.
bool Hundertstel(const std::string& cell, const std::string& dec, int64_t& out)
{
    const QRegularExpression form(QStringLiteral("^-?\\d+") + QRegularExpression::escape(QString::fromStdString(dec)) +
                                  QStringLiteral("\\d\\d$"));
    if (!form.match(QString::fromStdString(cell)).hasMatch())
        return false;
    std::string digits = cell;
    digits.erase(digits.size() - 3, 1);
    out = std::stoll(digits);
    return true;
}

// The journal of the sample bookkeeping (January to April 2024) in the real
// main window, dark colour scheme, with one booking whose text holds an
// ampersand, a quote, the separator and umlauts. The rent account merges
// its bookings for the tax adviser.
class JournalExportTest : public SampleMainFrameTest
{
protected:
    void SetUp() override
    {
        SampleMainFrameTest::SetUp();
        // The program's symbols of the output and search buttons.
        SetCommandImage(ID_JOURNAL_AUSGABE, UINT(FindSymbolName("printer")));
        SetCommandImage(ID_JOURNAL_SUCHEN, UINT(FindSymbolName("view")));
        GetBuchungSuche().Reset();
        GetReportZeitraum().InitDMY(1, 1, 2024, 30, 4, 2024);
        ASSERT_NO_FATAL_FAILURE(MergeRentBookings());
        CBuchung sonder;
        sonder.m_datum = CDatum(20, 4, 2024);
        sonder.m_finanzkonto = 1200;
        sonder.m_gegenkonto = 8400;
        sonder.m_betrag = 5950;
        sonder.m_ustSatz = 1900;
        sonder.m_belegnummer = 42;
        sonder.m_text = kSonderText;
        sonder.m_erfassungsdatum = CDatum(22, 4, 2024);
        ASSERT_TRUE(GetMainStore().InsertRecord(sonder, true));
        m_sonderId = sonder.GetId();
        // The installed program's files hold the DTD the export copies.
        ASSERT_TRUE(CopyFileOver(CString(TV_RESOURCES_DIR "/gdpdu-01-08-2002.dtd"),
                                 m_folders.Path("install/gdpdu-01-08-2002.dtd")));

        m_altHandler = SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            m_texts.emplace_back(html.GetString(), size_t(html.GetLength()));
            if (html.Find("Datei ersetzen?") >= 0) {
                ++m_ersetzenFragen;
                return m_ersetzen ? IDYES : IDNO;
            }
            return IDOK;
        });

        ASSERT_NO_FATAL_FAILURE(OpenMainFrame());
        ASSERT_TRUE(OpenPage<CJournalDlg>(32790, kPageJournal));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        SetHtmlMessageHandler(m_altHandler);
        SampleMainFrameTest::TearDown();
    }

    CJournalDlg* Page() { return ShownPage<CJournalDlg>(); }
    /// Clicks the page's bar button \p button and chooses \p command from its drop-down.
    void ClickBarMenu(UINT button, UINT menuId, UINT command)
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(button);
        ASSERT_GE(i, 0) << button;
        EXPECT_EQ(bar.m_buttons[i].menuId, menuId);
        // The program's idle time updates the bar.
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            m_app.OnIdle(0);
            return bar.m_buttons[i].enabled != 0;
        })) << button;
        if (menuId != 0)
            TestDriver::PushPopupMenuAnswer(command);
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    }
    bool Shown(const char* part) const
    {
        for (const std::string& text : m_texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    int32_t JournalSumme()
    {
        CNewListCtrl6* list = Page()->GetList();
        return list->SumColumn(Page()->FindSpalte(CJournalDlg::kBetrag), FALSE);
    }

    DWORD m_sonderId = 0;
    HtmlMessageHandler m_altHandler;
    std::vector<std::string> m_texts;
    bool m_ersetzen = false;
    int m_ersetzenFragen = 0;
};

}  // namespace

// The tax-audit export from the journal's export button: index.xml is valid
// by the shipped DTD, each data file reads by its description, the amounts
// add up to the journal's sum and the awkward text arrives as it was typed.
TEST_F(JournalExportTest, GdpduThroughTheCommand)
{
    // The journal's bar: period, export, "Bearbeiten", the output button.
    const QImage picture = RenderedPng(m_mainFrame, "png/journal_export_bar_dark.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
    const CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    for (UINT id : {UINT(ID_JOURNAL_EXPORT), UINT(ID_JOURNAL_BEARBEITEN), UINT(ID_JOURNAL_AUSGABE)})
        EXPECT_GE(bar.m_buttons.Find(id), 0) << id;
    EXPECT_EQ(bar.m_buttons[bar.m_buttons.Find(ID_JOURNAL_BEARBEITEN)].text, CString("Bearbeiten"));
    // The output button is a symbol: its middle is drawn, not the bar's colour.
    const CRect ausgabe = bar.m_buttons[bar.m_buttons.Find(ID_JOURNAL_AUSGABE)].rect;
    ASSERT_GT(ausgabe.Width(), 20);
    const QColor flaeche = ColourAt(picture, m_mainFrame, const_cast<CMetroBarCtrl*>(&bar), CPoint(ausgabe.left + 1, ausgabe.top + 1));
    bool symbol = false;
    for (int y = ausgabe.top + 8; y < ausgabe.bottom - 8 && !symbol; ++y)
        for (int x = ausgabe.left + 8; x < ausgabe.right - 8 && !symbol; ++x)
            symbol = ColourAt(picture, m_mainFrame, const_cast<CMetroBarCtrl*>(&bar), CPoint(x, y)) != flaeche;
    EXPECT_TRUE(symbol);

    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Another name typed: only the folder counts.
    TestDriver::PushFileDialogAnswer(CString(folder + "/pruefung.xml"));
    ClickBarMenu(ID_JOURNAL_EXPORT, IDR_JOURNAL_EXPORT_MENU, ID_JOURNAL_GDPDU);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("Buchungen wurden exportiert"); }));
    EXPECT_TRUE(Shown("Konten.csv<br>Buchungen.csv<br>index.xml<br>gdpdu-01-08-2002.dtd"));
    EXPECT_TRUE(Shown(Cp(GetReportZeitraum().GetCaption()).c_str()));
    bool xmlFilter = false;
    CString startFolder;
    for (const auto& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::FileDialog) {
            xmlFilter = e.caption == "index.xml" && e.filter.Find("XML-Dateien (*.xml)") >= 0;
            startFolder = e.folder;
        }
    EXPECT_TRUE(xmlFilter);
    // The dialog starts beside the bookkeeping, not in the program's data folder.
    EXPECT_EQ(startFolder, GetFolderPart(GetCurrentDataFile()));
    EXPECT_NE(startFolder, GetDataFile(""));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pruefung.xml")));

    const std::string command = "xmllint --noout --dtdvalid '" + folder + "/gdpdu-01-08-2002.dtd' '" + folder +
                                "/index.xml' 2>'" + folder + "/xmllint.txt'";
    EXPECT_EQ(std::system(command.c_str()), 0) << Cp(CString(folder.c_str()));

    const std::vector<Tabelle> tabellen = LeseIndex(folder + "/index.xml");
    ASSERT_EQ(tabellen.size(), 2u);
    std::map<std::string, std::vector<std::vector<std::string>>> daten;
    for (const Tabelle& t : tabellen) {
        ASSERT_TRUE(t.utf8) << t.url;
        ASSERT_EQ(t.decimal, ",");
        ASSERT_EQ(t.delimiter.size(), 1u);
        ASSERT_EQ(t.encapsulator.size(), 1u);
        std::string raw;
        ASSERT_TRUE(ReadWholeFile(CString((folder + "/" + t.url).c_str()), raw)) << t.url;
        EXPECT_TRUE(QString::fromUtf8(raw).toUtf8().toStdString() == raw) << t.url << ": not UTF-8";
        for (const std::string& line : ReadCrLfLines(folder + "/" + t.url)) {
            const std::vector<std::string> cells = CsvZellen(line, t.delimiter[0], t.encapsulator[0]);
            ASSERT_EQ(cells.size(), t.spalten.size()) << line;
            for (size_t c = 0; c < cells.size(); ++c) {
                const Spalte& s = t.spalten[c];
                int64_t betrag = 0;
                if (s.typ == "Numeric" && s.accuracy == 2)
                    EXPECT_TRUE(Hundertstel(cells[c], t.decimal, betrag)) << s.name << ": " << cells[c];
                else if (s.typ == "Numeric")
                    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+$"))
                                    .match(QString::fromStdString(cells[c])).hasMatch())
                        << s.name << ": " << cells[c];
                else if (s.typ == "Date")
                    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"))
                                    .match(QString::fromStdString(cells[c])).hasMatch())
                        << s.name << ": " << cells[c];
                // Text cells: plain text, never an entity.
                else
                    EXPECT_EQ(cells[c].find("&amp;"), std::string::npos) << cells[c];
            }
            daten[t.url].push_back(cells);
        }
    }

    const Tabelle& buchungen = tabellen[1];
    ASSERT_EQ(buchungen.url, "Buchungen.csv");
    auto spalte = [&](const char* name) {
        for (size_t c = 0; c < buchungen.spalten.size(); ++c)
            if (buchungen.spalten[c].name == name)
                return c;
        ADD_FAILURE() << name;
        return size_t(0);
    };
    const auto& rows = daten["Buchungen.csv"];
    ASSERT_EQ(int(rows.size()), Page()->GetList()->m_store.GetRowCount());
    EXPECT_EQ(daten["Konten.csv"].size(), 15u);   // every account, used or not
    int64_t summe = 0;
    bool sonderGefunden = false;
    for (const auto& row : rows) {
        int64_t betrag = 0;
        ASSERT_TRUE(Hundertstel(row[spalte("Betrag")], ",", betrag));
        summe += row[spalte("Soll/Haben")] == "H" ? -betrag : betrag;
        if (row[spalte("Id")] != std::to_string(m_sonderId))
            continue;
        sonderGefunden = true;
        EXPECT_EQ(row[spalte("Buchungstext")], "M\xC3\xBCller & S\xC3\xB6hne \"Spezial\"; Rest");
        EXPECT_EQ(row[spalte("MwSt")], "9,50");   // the VAT in 59,50, as the index says
        EXPECT_EQ(row[spalte("MwSt-Satz")], "19,00");
        EXPECT_EQ(row[spalte("Eingabedatum")], "2024-04-22");
        EXPECT_EQ(row[spalte("Datum")], "2024-04-20");
    }
    EXPECT_TRUE(sonderGefunden);
    EXPECT_EQ(summe, JournalSumme());

    // A folder that is not there: the file error box names index.xml, and no
    // success is claimed.
    m_texts.clear();
    TestDriver::PushFileDialogAnswer(CString(folder + "/fehlt/index.xml"));
    ClickBarMenu(ID_JOURNAL_EXPORT, IDR_JOURNAL_EXPORT_MENU, ID_JOURNAL_GDPDU);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("Dateifehler"); }));
    EXPECT_TRUE(Shown("fehlt/index.xml"));
    EXPECT_FALSE(Shown("Buchungen wurden exportiert"));
    EXPECT_EQ(m_texts.size(), 1u);
}

// The text export writes into the file the user named, quoting the cells
// that need it; an existing file is replaced only after the user agreed,
// and a file that cannot be written is reported.
TEST_F(JournalExportTest, TextExportIntoATypedNameAsksBeforeReplacing)
{
    QTemporaryDir dir;
    const QString typed = dir.filePath("Meine Buchungen.txt");
    auto answerDialog = [this](const char* png) {
        TestDriver::PushDialogAnswer([this, png](CDialog& d) {
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_HEAD)), CString("Text/CSV-Export"));
            EXPECT_FALSE(d.GetDlgItem(IDC_DATEV_BERATER)->IsWindowVisible());
            // The panel speaks of the text export: no DATEV paragraph, whole sentences.
            const CString hinweis = GetPlainWindowText(d.GetDlgItem(IDC_DATEV_HINWEIS));
            EXPECT_EQ(hinweis.Right(12), CString("importieren.")) << hinweis;
            const CString optionen = GetPlainWindowText(d.GetDlgItem(IDC_DATEV_OPTIONEN));
            EXPECT_EQ(optionen.Find("Datev"), -1) << optionen;
            EXPECT_NE(optionen.Find("den Text-Export"), -1) << optionen;
            EXPECT_NE(optionen.Find("Exportoptionen..."), -1) << optionen;
            TestDriver::PushPopupMenuChoice("Semikolon-getrennt");
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DATEV_LAENGE, BN_CLICKED),
                          LPARAM(d.GetDlgItem(IDC_DATEV_LAENGE)->GetSafeHwnd()));
            EXPECT_EQ(GetPlainWindowText(d.GetDlgItem(IDC_DATEV_LAENGE)), CString("Semikolon-getrennt"));
            if (png) {
                const QImage picture = RenderedPng(&d, png);
                ExpectDialogPicture(picture, d);
                // The separator is a link: some pixel of its control is not the background.
                CWnd* link = d.GetDlgItem(IDC_DATEV_LAENGE);
                CRect r;
                link->GetClientRect(&r);
                const QColor back = ColourAt(picture, &d, link, CPoint(r.right - 2, r.bottom - 2));
                bool text = false;
                for (int y = r.top; y < r.bottom && !text; ++y)
                    for (int x = r.left; x < r.right / 2 && !text; ++x)
                        text = ColourAt(picture, &d, link, CPoint(x, y)) != back;
                EXPECT_TRUE(text);
            }
            d.PostMessage(WM_COMMAND, IDOK);
        });
    };
    answerDialog("png/journal_textexport_dialog_dark.png");
    TestDriver::PushFileDialogAnswer(CString(typed.toStdString()));
    ClickBarMenu(ID_JOURNAL_EXPORT, IDR_JOURNAL_EXPORT_MENU, ID_JOURNAL_TEXT);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("erfolgreich exportiert"); }));
    EXPECT_TRUE(Shown(Cp(CString(dir.path().toStdString())).c_str()));
    EXPECT_EQ(m_ersetzenFragen, 0);

    std::string raw;
    ASSERT_TRUE(ReadWholeFile(CString(typed.toStdString()), raw));
    EXPECT_NE(raw.find("M\xFCller"), std::string::npos);   // Windows-1252
    const std::vector<std::string> lines = ReadCrLfLines(typed.toStdString());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DATUM;BELEG;KONTO;GEGENKTO.;BETRAG;MWST.;BUCHUNGSTEXT");
    const std::string sonder = "20.04.2024;42;1200;8400;59,50;19,00 %;\"M\xFC" "ller & S\xF6hne \"\"Spezial\"\"; Rest\"";
    EXPECT_NE(std::find(lines.begin(), lines.end(), sonder), lines.end()) << raw;
    EXPECT_NE(raw.find("Sammelbuchung (2 Buchungen)"), std::string::npos);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(CsvZellen(lines[i], ';', '"').size(), 7u) << lines[i];
    // Two rents merged: one line fewer than the list has rows, and a header.
    EXPECT_EQ(int(lines.size()), Page()->GetList()->m_store.GetRowCount());

    // The same name again: the question comes; No keeps the file, and the
    // dialog comes again, where Cancel ends the run.
    { QFile f(typed); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("alt"); }
    m_texts.clear();
    answerDialog(nullptr);
    TestDriver::PushFileDialogAnswer(CString(typed.toStdString()));
    TestDriver::PushFileDialogAnswer("");
    ClickBarMenu(ID_JOURNAL_EXPORT, IDR_JOURNAL_EXPORT_MENU, ID_JOURNAL_TEXT);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::UnansweredCount() == 0; }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_ersetzenFragen == 1; }));
    std::string alt;
    ASSERT_TRUE(ReadWholeFile(CString(typed.toStdString()), alt));
    EXPECT_EQ(alt, "alt");
    EXPECT_FALSE(Shown("erfolgreich exportiert"));

    // Yes replaces it.
    m_ersetzen = true;
    answerDialog(nullptr);
    TestDriver::PushFileDialogAnswer(CString(typed.toStdString()));
    ClickBarMenu(ID_JOURNAL_EXPORT, IDR_JOURNAL_EXPORT_MENU, ID_JOURNAL_TEXT);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("erfolgreich exportiert"); }));
    EXPECT_EQ(m_ersetzenFragen, 2);
    ASSERT_TRUE(ReadWholeFile(CString(typed.toStdString()), alt));
    EXPECT_EQ(alt, raw);

    // A folder that is not there: the file error box, no success.
    m_texts.clear();
    answerDialog(nullptr);
    TestDriver::PushFileDialogAnswer(CString(dir.filePath("fehlt/x.txt").toStdString()));
    ClickBarMenu(ID_JOURNAL_EXPORT, IDR_JOURNAL_EXPORT_MENU, ID_JOURNAL_TEXT);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Shown("Dateifehler"); }));
    EXPECT_TRUE(Shown("fehlt/x.txt"));
    EXPECT_FALSE(Shown("erfolgreich exportiert"));
}

// "CSV-Datei" of the output button: the list as shown, every cell quoted,
// a quote inside doubled.
TEST_F(JournalExportTest, CsvOfTheListAsShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("liste.csv");
    TestDriver::PushFileDialogAnswer(CString(path.toStdString()));
    ClickBarMenu(ID_JOURNAL_AUSGABE, IDR_JOURNAL_AUSGABE_MENU, ID_JOURNAL_CSV);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return QFileInfo::exists(path); }));
    EXPECT_EQ(TestDriver::Shown().back().caption, CString("journal.csv"));
    // Records end at a CR LF outside quotes; a quoted cell may hold a line break.
    const std::string raw = FileText(path);
    std::vector<std::string> records(1);
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"')
            quoted = !quoted;
        if (!quoted && raw.compare(i, 2, "\r\n") == 0) {
            records.emplace_back();
            ++i;
            continue;
        }
        records.back() += raw[i];
    }
    ASSERT_TRUE(records.back().empty());
    records.pop_back();
    ASSERT_EQ(int(records.size()), Page()->GetList()->m_store.GetRowCount() + 1) << raw;
    EXPECT_EQ(records[0].rfind("\"Datum\"\t\"Beleg\"", 0), 0u) << records[0];   // a tab unless ";" was chosen
    bool sonder = false;
    for (const std::string& record : records) {
        const std::vector<std::string> cells = CsvZellen(record, '\t', '"');
        EXPECT_EQ(cells.size(), 9u) << record;
        sonder = sonder || cells.back() == "M\xFC" "ller & S\xF6hne \"Spezial\"; Rest";
    }
    EXPECT_TRUE(sonder);
}

// "Drucken" of the output button fills the print documents and shows the
// preview; its PDF has the document's page count and the bookings' texts.
TEST_F(JournalExportTest, PrintTheJournalIntoThePrintDocument)
{
    // Enough bookings for more than one page.
    for (int i = 1; i <= 90; ++i) {
        CBuchung b;
        b.m_datum = CDatum(1 + i % 28, 2, 2024);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = 8400;
        b.m_betrag = 100 * i;
        b.m_ustSatz = 1900;
        b.m_text.Format("Posten %d", i);
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && Page()->GetList()->m_store.GetRowCount() > 100; }));
    g_DruckHoch.Clear();
    ClickBarMenu(ID_JOURNAL_AUSGABE, IDR_JOURNAL_AUSGABE_MENU, ID_JOURNAL_DRUCKEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
    const int seiten = g_DruckHoch.GetPageCount();
    EXPECT_GE(seiten, 2);
    EXPECT_GE(g_DruckQuer.GetPageCount(), 2);
    auto* preview = dynamic_cast<CUniDruckenDlg*>(GetPageHost()->GetShownPage());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(GetDruckVorschauState().querformat, 0);
    CString seitenText;
    seitenText.Format("Seite 1 von %d", seiten);
    EXPECT_EQ(GetPlainWindowText(preview->GetPageText()), seitenText);
    const QImage picture = RenderedPng(m_mainFrame, "png/journal_print_preview_dark.png");
    EXPECT_EQ(picture.size(), ClientSize(m_mainFrame));

    QTemporaryDir dir;
    const CString pdf(dir.filePath("journal.pdf").toStdString());
    TestDriver::PushFileDialogAnswer(pdf);
    m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PDF, 0);
    const std::vector<std::string> pages = ReadPdfPages(pdf.GetString());
    ASSERT_EQ(int(pages.size()), seiten);
    CString titel;
    titel.Format("Journal %s", GetReportZeitraum().GetCaption().GetString());
    EXPECT_TRUE(Contains(pages[0], Cp(titel))) << pages[0];
    EXPECT_TRUE(Contains(pages[0], "Verkauf")) << pages[0];
    std::string alle;
    for (const std::string& p : pages)
        alle += p;
    EXPECT_TRUE(Contains(alle, "Posten 90"));
    EXPECT_TRUE(Contains(alle, "M\xC3\xBCller & S\xC3\xB6hne"));
}

// The print command reads the list once and lays the landscape document
// out only when the preview turns to it, after the journal page is gone,
// and then only the page shown: both documents then hold exactly the items
// of a layout made at once.
TEST_F(JournalExportTest, TheLandscapeDocumentLaidOutLateHoldsTheSameRows)
{
    for (int i = 1; i <= 90; ++i) {
        CBuchung b;
        b.m_datum = CDatum(1 + i % 28, 3, 2024);
        b.m_finanzkonto = 1000;
        b.m_gegenkonto = 8400;
        b.m_betrag = 100 * i;
        b.m_ustSatz = 1900;
        b.m_text.Format("Quer %d", i);
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && Page()->GetList()->m_store.GetRowCount() > 100; }));
    // The layouts made at once while the list is shown, as each print did.
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    const CNewListCtrl6& list = *Page()->GetList();
    CDruckDokument hoch, quer;
    ASSERT_TRUE(list.PrintList(hoch, Page()->GetDruckTitel(), list.GetColumnCount() - 1, false, left, top, right,
                               bottom));
    ASSERT_TRUE(list.PrintList(quer, Page()->GetDruckTitel(), list.GetColumnCount() - 1, true, left, top, right,
                               bottom));
    quer.m_items.MakeDeferred();
    hoch.m_items.MakeDeferred();
    ASSERT_GE(quer.GetPageCount(), 2);

    ClickBarMenu(ID_JOURNAL_AUSGABE, IDR_JOURNAL_AUSGABE_MENU, ID_JOURNAL_DRUCKEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
    EXPECT_EQ(Page(), nullptr);                       // the journal page is gone
    EXPECT_TRUE(g_DruckQuer.m_items.IsDeferred());    // not laid out for the portrait preview
    auto* preview = dynamic_cast<CUniDruckenDlg*>(GetPageHost()->GetShownPage());
    ASSERT_NE(preview, nullptr);
    m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_LANDSCAPE, 0);
    ASSERT_EQ(GetDruckVorschauState().querformat, 1);
    CString seitenText;
    seitenText.Format("Seite 1 von %d", quer.GetPageCount());
    EXPECT_EQ(GetPlainWindowText(preview->GetPageText()), seitenText);
    EXPECT_TRUE(g_DruckQuer.m_items.IsPaged());   // counted, the rest not laid out
    EXPECT_EQ(g_DruckQuer.GetPageItems(0).size(), quer.GetPageItems(0).size());

    for (const auto& [late, once] : {std::pair<CDruckDokument*, CDruckDokument*>{&g_DruckQuer, &quer},
                                     std::pair<CDruckDokument*, CDruckDokument*>{&g_DruckHoch, &hoch}}) {
        ASSERT_EQ(late->m_items.size(), once->m_items.size());
        EXPECT_EQ(late->m_pageBox, once->m_pageBox);
        EXPECT_EQ(late->GetPageCount(), once->GetPageCount());
        for (size_t i = 0; i < once->m_items.size(); ++i) {
            const CDruckItem& a = *late->m_items[i];
            const CDruckItem& b = *once->m_items[i];
            ASSERT_EQ(a.kind, b.kind) << i;
            EXPECT_EQ(a.rect, b.rect) << i;
            EXPECT_EQ(a.text, b.text) << i;
            EXPECT_EQ(a.color, b.color) << i;
            EXPECT_EQ(a.size, b.size) << i;
            EXPECT_EQ(a.bold, b.bold) << i;
            EXPECT_EQ(a.format, b.format) << i;
            EXPECT_EQ(a.penWidth, b.penWidth) << i;
        }
    }
    const auto row = std::find_if(g_DruckQuer.m_items.begin(), g_DruckQuer.m_items.end(),
                                  [](const auto& item) { return item->text == "Quer 90"; });
    EXPECT_NE(row, g_DruckQuer.m_items.end());
    EXPECT_EQ(g_DruckQuer.m_pageBox, CRect(0, 0, 2970, 2100));
}

// The documents page: "Speichern" copies the selected booking's document
// into the file chosen; "Anzeigen" shows the booking's card.
TEST_F(JournalExportTest, DocumentsPageSavesADocumentAndShowsTheCard)
{
    CreateFolder(GetDocumentsFolder());
    const CString dokument = GetDocumentsPath("beleg-42.pdf");
    { QFile f(QString::fromStdString(dokument.GetString())); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("%PDF-1.4 beleg"); }
    CBuchung b;
    ASSERT_TRUE(GetMainStore().LoadRecord(b, m_sonderId));
    b.SetDokument("beleg-42.pdf");
    ASSERT_TRUE(GetMainStore().SaveRecord(b));
    // A second booking with a document, for saving several at once.
    const CString zweites = GetDocumentsPath("miete.pdf");
    { QFile f(QString::fromStdString(zweites.GetString())); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("%PDF-1.4 miete"); }
    CBuchung miete;
    while (miete.ReadNext())
        if (miete.m_text == "Miete Januar")
            break;
    ASSERT_EQ(miete.m_text, CString("Miete Januar"));
    miete.SetDokument("miete.pdf");
    ASSERT_TRUE(GetMainStore().SaveRecord(miete));
    m_mainFrame->PostMessage(WM_COMMAND, 33101, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        return Page() && Page()->GetModus() == 3 && Page()->GetList()->m_store.GetRowCount() == 2;
    }));
    CNewListCtrl6* list = Page()->GetList();
    list->SelectOnly(list->m_store.FindItemData(m_sonderId));
    m_app.OnIdle(0);
    // The bar of the documents: period, "Buchung" and "Dokumente", then the output button.
    const QImage picture = RenderedPng(m_mainFrame, "png/journal_documents_bar_dark.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
    const CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
    for (UINT id : {UINT(ID_JOURNAL_BUCHUNG), UINT(ID_JOURNAL_DOKUMENTE), UINT(ID_JOURNAL_AUSGABE)})
        EXPECT_GE(bar.m_buttons.Find(id), 0) << id;
    EXPECT_EQ(bar.m_buttons[bar.m_buttons.Find(ID_JOURNAL_DOKUMENTE)].text, CString("Dokumente"));
    EXPECT_EQ(bar.m_buttons.Find(ID_JOURNAL_EXPORT), -1);   // the exports belong to the journal

    QTemporaryDir dir;
    const QString ziel = dir.filePath("kopie.pdf");
    TestDriver::PushFileDialogAnswer(CString(ziel.toStdString()));
    ClickBarMenu(ID_JOURNAL_DOKUMENTE, IDR_JOURNAL_DOKUMENTE_MENU, ID_JOURNAL_DOK_SPEICHERN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return QFileInfo::exists(ziel); }));
    std::string kopie;
    ASSERT_TRUE(ReadWholeFile(CString(ziel.toStdString()), kopie));
    EXPECT_EQ(kopie, "%PDF-1.4 beleg");

    // Both rows: a folder is asked for, and each document lands there under its name.
    list->SetItemState(list->m_store.FindItemData(miete.GetId()), LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(list->GetSelectedCount(), 2u);
    QTemporaryDir ordner;
    TestDriver::PushFileDialogAnswer(CString(ordner.path().toStdString()));
    ClickBarMenu(ID_JOURNAL_DOKUMENTE, IDR_JOURNAL_DOKUMENTE_MENU, ID_JOURNAL_DOK_SPEICHERN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return QFileInfo::exists(ordner.filePath("miete.pdf")); }));
    EXPECT_TRUE(QFileInfo::exists(ordner.filePath("beleg-42.pdf")));
    EXPECT_TRUE(m_texts.empty());
    list->SelectOnly(list->m_store.FindItemData(m_sonderId));

    EXPECT_EQ(list->GetSelectedCount(), 1u);
    bool karte = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        karte = true;
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    ClickBarMenu(ID_JOURNAL_BUCHUNG, IDR_JOURNAL_BUCHUNG_MENU, ID_JOURNAL_ANZEIGEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return karte; }));
    bool dialog = false;
    for (const auto& e : TestDriver::Shown())
        dialog = dialog || (e.kind == TestDriver::ModalKind::Dialog && e.id == IDD_BUCHEN_SHOW);
    EXPECT_TRUE(dialog);
}

// The search result: its printouts keep 40 characters of the search, and its
// "Suchen" button opens the search dialog for a new search.
TEST_F(JournalExportTest, TheSearchResultSearchesAgainAndCutsItsPrintTitle)
{
    GetBuchungSuche().SetSuchtext("eine sehr lange Suche nach einem Buchungstext, den es nicht gibt");
    m_mainFrame->PostMessage(WM_COMMAND, 32897, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Page() && Page()->GetModus() == 1; }));
    const CString beschreibung = GetBuchungSuche().Describe();
    ASSERT_GT(beschreibung.GetLength(), 40);
    CString titel;
    titel.Format("%s...   (%s)", beschreibung.Left(40).GetString(), GetCurrentDataFileBase().GetString());
    EXPECT_EQ(Page()->GetDruckTitel(), titel);

    int gefragt = 0;
    const SuchenDialogFn alt = SetSuchenDialog([&](CWnd*, SuchenDialogWerte&) {
        ++gefragt;
        return false;
    });
    ClickBarMenu(ID_JOURNAL_SUCHEN, 0, ID_JOURNAL_SUCHEN);
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return gefragt == 1; }));
    SetSuchenDialog(alt);
}

// A double click on a row shows the booking's card; a mark chosen there is
// stored and colours the row.
TEST_F(JournalExportTest, ADoubleClickShowsTheCardAndKeepsItsMark)
{
    CNewListCtrl6& list = *Page()->GetList();
    const int row = list.m_store.FindItemData(m_sonderId);
    ASSERT_GE(row, 0);
    bool karte = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        karte = true;
            TestDriver::PushPopupMenuChoice("Rot");
        TestDriver::Click(d.GetDlgItem(IDC_SHOW_MARKIEREN));
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    CRect cell;
    list.GetSubItemRect(row, 0, LVIR_LABEL, cell);
    TestDriver::DoubleClickAt(&list, cell.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return karte; }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        CBuchung b;
        return GetMainStore().LoadRecord(b, m_sonderId) && b.m_markierung == 1;
    }));
    EXPECT_EQ(list.m_store.GetRowColor(list.m_store.FindItemData(m_sonderId)), GetMarkColor(1));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The documents page: a double click on a row shows the booking's card, as
// on every journal page; a click on the preview beside the list shows its
// PDF document in the program's preview dialog.
TEST_F(JournalExportTest, TheDocumentsPageShowsTheCardAndThePreviewTheDocument)
{
    CreateFolder(GetDocumentsFolder());
    const CString dokument = GetDocumentsPath("beleg-7.pdf");
    {
        CPdfWriter w;
        w.BeginDocument(595, 842);
        RECT r{60, 760, 500, 772};
        w.WriteText("Beleg 7", r, 0);
        w.ClosePage();
        ASSERT_TRUE(w.WritePdf14() && w.SaveToFile(dokument));
    }
    CBuchung b;
    ASSERT_TRUE(GetMainStore().LoadRecord(b, m_sonderId));
    b.SetDokument("beleg-7.pdf");
    ASSERT_TRUE(GetMainStore().SaveRecord(b));
    m_mainFrame->PostMessage(WM_COMMAND, 33101, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        return Page() && Page()->GetModus() == 3 && Page()->GetList()->m_store.GetRowCount() == 1;
    }));
    CNewListCtrl6& list = *Page()->GetList();
    const int row = list.m_store.FindItemData(m_sonderId);
    ASSERT_GE(row, 0);
    list.SelectOnly(row);
    CString gezeigt;
    int seiten = 0;
    UINT karte = 0;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        karte = d.m_nIDTemplate;
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    CRect cell;
    list.GetSubItemRect(row, 0, LVIR_LABEL, cell);
    TestDriver::DoubleClickAt(&list, cell.CenterPoint());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return karte != 0; }));
    EXPECT_EQ(karte, UINT(IDD_BUCHEN_SHOW));

    CWnd* vorschau = Page()->GetDlgItem(IDC_JOURNAL_VORSCHAU);
    ASSERT_NE(vorschau, nullptr);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return vorschau->IsWindowVisible() != FALSE; }));
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        if (auto* preview = dynamic_cast<CPreviewDlg*>(&d)) {
            gezeigt = preview->m_path;
            seiten = preview->m_view.m_pageCount;
        }
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    CRect r;
    vorschau->GetClientRect(&r);
    TestDriver::ClickAt(vorschau, CPoint(r.Width() / 2, 40));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !gezeigt.IsEmpty(); }));
    EXPECT_EQ(gezeigt, dokument);
    EXPECT_EQ(seiten, 1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

namespace {

/// A journal cell as the print shows it: its colour from the mark-up in
/// front, the text without it.
struct GedruckteZelle {
    CString text;
    COLORREF farbe = 0;
};

GedruckteZelle AlsGedruckt(CString text)
{
    const std::pair<const char*, COLORREF> kFarben[] = {
        {"<red>", 0x0000A4}, {"<green>", 0x209000}, {"<gray>", 0x6E6E6E}};
    GedruckteZelle zelle;
    for (const auto& [tag, farbe] : kFarben)
        if (text.Find(tag) == 0) {
            zelle.farbe = farbe;
            text = text.Mid(int(std::strlen(tag)));
        }
    zelle.text = text;
    return zelle;
}

}  // namespace

// What a printed journal shows is what the journal's cells say, row for row
// and column for column. A journal over three years of bookings of every
// kind (long texts, negative amounts, a booking of 0,00, texts with line
// breaks and VAT ids, documents, marks) printed by its command shows on
// every page of both orientations, as the preview lays them out, the rows
// in the journal's order, each cell in its column of the title band and
// its row's line, in the cell's colour; every column but the text, which
// gives way, is as wide as its widest cell or title.
TEST_F(JournalExportTest, ThePrintedPagesShowTheJournalsCellsInPlace)
{
    GetReportZeitraum().InitDMY(1, 1, 2022, 31, 12, 2024);
    const int32_t kGegen[] = {8400, 4400, 0, 4210, 1800};
    const int32_t kSaetze[] = {1900, 700, 0, 750};
    for (int i = 0; i < 150; ++i) {
        CBuchung b;
        b.m_datum = CDatum(1 + i % 28, 1 + i % 12, 2022 + i % 3);
        b.m_finanzkonto = i % 4 ? 1200 : 1000;
        b.m_gegenkonto = kGegen[i % 5];
        b.m_betrag = i % 17 == 0 ? 0 : (i % 3 ? -1 : 1) * (i * 12345 % 9000000 + 5);
        b.m_ustSatz = kSaetze[i % 4];
        b.m_belegnummer = i % 6 ? i * 37 : 0;
        b.m_markierung = i % 5;
        if (i % 7 == 0)
            b.m_text.Format("Rechnung %d\r\nID:ATU%08d", i, i * 7919);
        else if (i == 40)
            b.m_text = CString('W', 150) + " Sonderposten";   // wider than any page
        else
            b.m_text.Format("Posten %d B\xFCrobedarf", i);
        if (i % 9 == 0)
            b.SetDokument(CString("beleg-") + CString(std::to_string(i)) + ".pdf");
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }
    const CJournalDlg* alt = Page();
    m_mainFrame->PostMessage(WM_COMMAND, 32790, 0);
    ASSERT_TRUE(TestDriver::WaitUntil(
        [&] { return Page() && Page() != alt && Page()->GetList()->m_store.GetRowCount() > 150; }));
    // The cells as the journal makes them, read without keeping them.
    const CNewListCtrl6& list = *Page()->GetList();
    const int zeilen = list.m_store.GetRowCount(), spalten = list.GetColumnCount();
    std::vector<CString> titel;
    std::vector<UINT> ausrichtung;
    std::vector<std::vector<GedruckteZelle>> zellen(static_cast<size_t>(zeilen));
    for (int c = 0; c < spalten; ++c) {
        titel.push_back(list.GetColumnTitle(c));
        LVCOLUMN col{};
        col.mask = LVCF_FMT;
        list.GetColumn(c, &col);
        ausrichtung.push_back(PrintAlignmentOf(col.fmt));
    }
    for (int r = 0; r < zeilen; ++r)
        for (int c = 0; c < spalten; ++c) {
            CString gemacht;
            zellen[size_t(r)].push_back(AlsGedruckt(list.m_store.PeekText(r, c, gemacht)));
        }
    const int textSpalte = spalten - 1;

    ClickBarMenu(ID_JOURNAL_AUSGABE, IDR_JOURNAL_AUSGABE_MENU, ID_JOURNAL_DRUCKEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
    for (CDruckDokument* doc : {&g_DruckHoch, &g_DruckQuer}) {
        SCOPED_TRACE(doc == &g_DruckHoch ? "hoch" : "quer");
        const int seiten = doc->GetPageCount();
        ASSERT_GE(seiten, 2);
        int zeile = 0;   // the next journal row
        std::vector<int> links, breiten;
        int groesse = 0, rand = 0, oben = -1, hoehe = -1;
        for (int seite = 0; seite < seiten; ++seite) {
            SCOPED_TRACE(seite + 1);
            const auto items = doc->GetPageItems(seite);
            // The title band: the columns' places, the same on every page.
            size_t i = 0;
            while (i < items.size() && !(items[i]->bold && items[i]->text == titel[0]))
                ++i;
            ASSERT_LE(i + size_t(spalten), items.size());
            if (links.empty()) {
                groesse = items[i]->size;
                rand = MeasureText("Arial", groesse, FALSE, "0").cx;
                for (int c = 0; c < spalten; ++c) {
                    links.push_back(items[i + size_t(c)]->rect.left - rand);
                    breiten.push_back(items[i + size_t(c)]->rect.right + rand - links.back());
                }
                EXPECT_EQ(links[0], doc->m_pageBox.left + 100);   // the margin of 10 mm
            }
            for (int c = 0; c < spalten; ++c) {
                EXPECT_EQ(items[i + size_t(c)]->text, titel[size_t(c)]);
                EXPECT_EQ(items[i + size_t(c)]->rect.left, links[size_t(c)] + rand);
                if (c > 0) {
                    EXPECT_EQ(links[size_t(c)], links[size_t(c) - 1] + breiten[size_t(c) - 1]);   // side by side
                }
            }
            // The lines under the band: the texts of one top each.
            std::vector<std::vector<const CDruckItem*>> linien;
            for (i += size_t(spalten); i < items.size(); ++i)
                if (items[i]->kind == CDruckItem::kText) {
                    if (linien.empty() || linien.back().front()->rect.top != items[i]->rect.top)
                        linien.emplace_back();
                    linien.back().push_back(items[i].get());
                }
            ASSERT_FALSE(linien.empty());
            if (oben < 0)
                oben = linien.front().front()->rect.top;
            EXPECT_EQ(linien.front().front()->rect.top, oben);   // each page's rows start alike
            for (size_t l = 0; l < linien.size() && zeile < zeilen; ++l, ++zeile) {
                const int top = linien[l].front()->rect.top;
                if (l > 0) {
                    if (hoehe < 0)
                        hoehe = top - linien[l - 1].front()->rect.top;
                    EXPECT_EQ(top - linien[l - 1].front()->rect.top, hoehe);   // one row under the other
                }
                // The row's cells that are not empty, in their columns.
                size_t k = 0;
                for (int c = 0; c < spalten; ++c) {
                    const GedruckteZelle& z = zellen[size_t(zeile)][size_t(c)];
                    if (z.text.IsEmpty())
                        continue;
                    ASSERT_LT(k, linien[l].size()) << "row " << zeile << ", column " << c;
                    const CDruckItem& item = *linien[l][k++];
                    const UINT a = ausrichtung[size_t(c)];
                    const int x = links[size_t(c)], rechts = x + breiten[size_t(c)];
                    EXPECT_EQ(item.text, z.text) << "row " << zeile << ", column " << c;
                    EXPECT_EQ(item.color, z.farbe) << item.text.GetString();
                    EXPECT_EQ(item.size, groesse);
                    EXPECT_FALSE(item.bold);
                    EXPECT_EQ(item.format, a | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                    EXPECT_EQ(item.rect.left, a == DT_LEFT ? x + rand : x) << item.text.GetString();
                    EXPECT_EQ(item.rect.right, a == DT_RIGHT ? rechts - rand : rechts) << item.text.GetString();
                    EXPECT_EQ(item.rect.bottom, top + (hoehe > 0 ? hoehe : item.rect.Height()));
                }
                EXPECT_EQ(k, linien[l].size()) << "row " << zeile;   // nothing else on the line
            }
        }
        EXPECT_EQ(zeile, zeilen);   // every row printed once, in order
        // Each column but the text as wide as its widest cell or title, bold, and its margins.
        for (int c = 0; c < spalten; ++c) {
            if (c == textSpalte)
                continue;
            int breitester = MeasureText("Arial", groesse, TRUE, titel[size_t(c)]).cx;
            for (const auto& soll : zellen)
                breitester = std::max<int>(breitester, MeasureText("Arial", groesse, TRUE, soll[size_t(c)].text).cx);
            EXPECT_EQ(breiten[size_t(c)], breitester + 2 * rand) << titel[size_t(c)].GetString();
        }
    }
}
