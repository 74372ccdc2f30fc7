// Data files of the first program generation opened through the program:
// the question, the conversion dialog with its worker, the records of the
// new file and the reports over them; damaged files; and the takeover of
// older installations on the first start.
#include "AppFixture.h"
#include "RenderedPicture.h"

#include <map>
#include <vector>

#include "../store/OldTextWriter.h"
#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "cashbook/Buchung.h"
#include "evaluations/BuchungsReport.h"
#include "evaluations/GuvReport.h"
#include "evaluations/KontenSummen.h"
#include "evaluations/ReportModel.h"
#include "evaluations/ReportParameter.h"
#include "evaluations/UstReport.h"
#include "fints/FinKontoDaten.h"
#include "foundation/FilePath.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "resources/resource.h"
#include "shell/UebernahmeDlg.h"
#include "store/DataFileCreate.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OldInstallations.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/TextRecord.h"
#include "store/TextTabellen.h"

namespace {

// The bookkeeping of the old file, as a table.
struct OldKonto {
    const char* id;
    int32_t symbol;
    const char* name;
    int32_t nummer, art, ust, anfang, flags, ersatz;
    const char* text;
};
const OldKonto kKonten[] = {
    {"1", 30, "Kasse", 1000, 0, 0, 50000, 0, 0, ""},
    {"2", 7, "Girokonto", 1200, 0, 0, 1000000, 0, 0, ""},
    {"3", 44, "Erl\xF6se 19 %", 8400, 1, 1900, 0, 4, 0, "Verkauf"},
    {"4", -1, "Erl\xF6se 7 %", 8300, 1, 700, 0, 2, 0, ""},
    {"5", 12, "B\xFCrobedarf", 4930, 2, 1900, 0, 9, 4931, "Papier\r\nund Toner"},
    {"6", -1, "Miete", 4210, 2, 0, 0, 0, 0, "Miete"},
};

struct OldBuchung {
    const char* id;
    const char* text;
    const char* datum;
    int32_t fin, gegen, beleg, betrag, ust, umsatz;
};
const OldBuchung kBuchungen[] = {
    {"1", "Verkauf Ware", "03.01.2024", 1000, 8400, 1, 11900, 1900, 0},
    {"2", "Buch\r\nmit Widmung", "05.01.2024", 1000, 8300, 2, 10700, 700, 0},
    {"3", "Druckerpapier", "10.02.2024", 1000, 4930, 3, -2380, 1900, 0},
    {"4", "Miete Februar", "01.02.2024", 1200, 4210, 1, -80000, 0, 10},
    {"5", "\xDC" "berweisung Kunde", "15.03.2024", 1200, 8400, 2, 59500, 1900, 11},
    {"6", "Einzahlung", "31.03.2024", 1000, 1200, 4, -20000, 0, 0},
};

CString Num(int32_t n)
{
    CString text;
    text.Format("%d", n);
    return text;
}

void WriteKonto(OldTextWriter& w, const OldKonto& k)
{
    w.Record("KONTO", {k.id, Num(k.symbol), k.name, Num(k.nummer), Num(k.art), Num(k.ust), Num(k.anfang),
                       Num(k.flags), Num(k.ersatz), k.text});
}

void WriteBuchung(OldTextWriter& w, const OldBuchung& b)
{
    w.Record("BUCHUNG", {b.id, "-1", b.text, b.datum, Num(b.fin), Num(b.gegen), Num(b.beleg), Num(b.betrag),
                         Num(b.ust), Num(b.umsatz)});
}

/// The old bookkeeping with every kind of record, the kinds interleaved,
/// empty lines, a line with two "=", values with line breaks, and the EU
/// countries, which the first generation did not keep as records of its own.
OldTextWriter OldBook()
{
    OldTextWriter w;
    w.Record("OPTION", {"1", "-1", "WAEHRUNG", "EUR"});
    w.Record("OPTION", {"2", "-1", "KASSEKONTO", "1000"});
    WriteKonto(w, kKonten[0]);
    WriteBuchung(w, kBuchungen[0]);
    w.EmptyLine();
    w.Record("OPTION", {"3", "-1", "MWSTANZEIGEN", "1"});
    w.Record("OPTION", {"4", "-1", "BELEGNUMMERN", "1"});
    w.Record("OPTION", {"5", "-1", "DATEVBERATER", "4711"});
    w.Record("OPTION", {"6", "-1", "DATEVMANDANT", "815"});
    w.Record("OPTION", {"7", "-1", "DATEVKONTENLAENGE", "5"});
    w.Record("OPTION", {"8", "-1", "ZIFFERNBLOCK", "1"});
    w.Line("OPTION=9;-1;KASSEKONTO=2000;1");   // two "=": not read
    for (size_t i = 1; i < std::size(kKonten); ++i) {
        WriteKonto(w, kKonten[i]);
        if (i < std::size(kBuchungen))
            WriteBuchung(w, kBuchungen[i]);
    }
    w.EmptyLine();
    w.Record("EULAND", {"1", "-1", "\xD6sterreich", "AT", "2000", "1000"});
    w.Record("EULAND", {"2", "-1", "Italien", "IT", "2200", "1000"});
    w.Record("BANKKONTO", {"1", "7", "Girokonto", "0", "12030000", "", "1234567890", "Giro", "K100", "U100", "",
                           "https://banking.example/fints", "28.12.2023", "1200", "1", "SYS-1", "921", "6", "7", "3",
                           "4"});
    w.Record("BANKKONTO", {"2", "-1", "Tagesgeld", "2"});
    w.Record("UMSATZ", {"10", "-1", "DAUERAUFTRAG", "117", "01.02.2024", "-80000", "1", "DE02100100100006820101",
                        "PBNKDEFF", "Vermieter GmbH", "Miete\r\nFebruar 2024", "", "", "0", "2", "0", "0",
                        "4210"});
    w.Record("UMSATZ", {"11", "-1", "GUTSCHRIFT", "166", "15.03.2024", "59500", "1", "", "", "Kunde AG",
                        "Rechnung 17", "", "USD", "0", "4", "150", "0", "8400"});
    w.Record("REGEL", {"1", "-1", "Miete", "1", "24", "0", "0", "0", "Vermieter", "Miete", "", "0", "0", "4210",
                       "0", "Miete <a>", "", "0", "0"});
    return w;
}

/// The same bookkeeping entered directly into the open (empty) file.
void EnterDirectly()
{
    COptionTable& options = GetOptionTable();
    ASSERT_TRUE(options.SetInt(OPT_KASSENKONTO, 1000));
    ASSERT_TRUE(options.SetInt(OPT_UMSATZSTEUER, 1));
    ASSERT_TRUE(options.SetString(OPT_WAEHRUNG, "EUR"));
    for (const OldKonto& o : kKonten) {
        CKonto k;
        k.Init();
        k.m_nummer = o.nummer;
        k.m_bezeichnung = o.name;
        k.m_art = o.art;
        k.m_ustSatz = o.ust;
        k.m_anfangsbestand = o.anfang;
        k.m_symbol = MapOldSymbol(o.symbol);
        k.m_standardtext = o.text;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    for (const OldBuchung& o : kBuchungen) {
        CBuchung b;
        b.Init();
        b.m_text = o.text;
        b.m_datum.ParseDotted(o.datum);
        b.m_finanzkonto = o.fin;
        b.m_gegenkonto = o.gegen;
        b.m_belegnummer = o.beleg;
        b.m_betrag = o.betrag;
        b.m_ustSatz = o.ust;
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }
    ActivateDataFile(GetCurrentDataFile());
}

/// Every report of the first quarter of 2024 over the open file, row by row.
std::vector<CString> AllReports()
{
    std::vector<CString> rows;
    auto add = [&](const CReportModel& model, const char* name) {
        rows.push_back(CString("== ") + name);
        for (int i = 0; i < model.GetRowCount(); ++i)
            rows.push_back(model.GetRow(i));
    };
    for (int art : {kReportEinnahmen, kReportAusgaben, kReportKomplett}) {
        CReportParameter p;
        p.LoadOptions(art);
        p.m_zeitraum.InitDMY(1, 1, 2024, 31, 3, 2024);
        CBuchungsReport report;
        CReportModel model;
        report.Build(art, p, model);
        add(model, "Buchungen");
    }
    CReportParameter p;
    p.LoadOptions(kReportUst);
    p.m_zeitraum.InitDMY(1, 1, 2024, 31, 3, 2024);
    {
        CUstReport report;
        CReportModel model;
        report.Build(p, model);
        add(model, "USt");
    }
    {
        CGuvReport report;
        CReportModel model;
        report.Build(p, model);
        add(model, "GuV");
    }
    for (int art : {kSummenEinnahmen, kSummenAusgaben}) {
        CKontenSummen summen;
        CReportModel model;
        summen.Compute(p.m_zeitraum, 0, CMyDWordArray());
        summen.BuildColumns(art, true, false, model);
        summen.BuildReport(art, false, ";", model);
        add(model, "Summen");
    }
    return rows;
}

template <class Record>
std::vector<Record> All()
{
    std::vector<Record> out;
    Record r;
    while (r.ReadNext())
        out.push_back(r);
    return out;
}

/// The message boxes shown so far that begin like string \p id.
std::vector<CString> BoxesLike(UINT id)
{
    std::vector<CString> out;
    const CString start = LoadStringId(id).Left(30);
    for (const TestDriver::ModalEvent& e : TestDriver::Shown())
        if (e.kind == TestDriver::ModalKind::MessageBox && e.text.Left(30) == start)
            out.push_back(e.text);
    return out;
}

}  // namespace

class OldFileConversionTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ForgetOldInstallPaths();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        ForgetOldInstallPaths();
    }
    /// Starts on the default file with the cash book shown.
    void StartNormally()
    {
        CStammdaten settings;
        settings.WriteGlobalInt("Fullscreen", 0);
        settings.WriteLocalInt("LastChild", int(kPageCash));
        ASSERT_TRUE(Start());
    }
    /// The open command choosing \p path; the conversion question answered
    /// with \p answer; the conversion dialog runs on its own (its pointer
    /// goes to m_dialog).
    void OpenThroughTheProgram(const CString& path, int answer = IDOK)
    {
        QueueOpening(path, answer);
        Command(32804);
    }
    /// The answers of OpenThroughTheProgram, for a test that queues more.
    void QueueOpening(const CString& path, int answer = IDOK)
    {
        ChooseInOpenDlg(path);
        TestDriver::PushMessageBoxAnswer(answer);   // message 185
        if (answer == IDOK)
            TestDriver::PushDialogAnswer([this](CDialog& d) { m_dialog = dynamic_cast<CUebernahmeDlg*>(&d); });
    }

    /// Converts the old file \p text into the new open file \p name
    /// through the conversion dialog, as opening does; the dialog's result.
    /// Its message boxes take their default answers.
    int Convert(const std::string& text, const char* name, bool readOnly = false)
    {
        const CString old = m_folders.Path(name) + ".wmr";
        EXPECT_TRUE(WriteFileAtomic(old, text));
        RegisterTextTables();
        EXPECT_TRUE(ReadOldTextFile(old));
        ActivateDataFile(m_folders.Path(name) + ".tvl");   // made empty
        if (readOnly) {
            EXPECT_TRUE(GetOptionTable().SetInt(OPT_LINIENFARBE, 1));   // a sound file with a header
            ActivateDataFile(GetCurrentDataFile(), true);
        }
        CUebernahmeDlg dlg(Frame());
        dlg.m_oldFileName = GetFileNamePart(old);
        TestDriver::PushDialogAnswer([](CDialog&) {});
        const int result = int(dlg.DoModal());
        ActivateDataFile(GetCurrentDataFile(), readOnly);
        return result;
    }

    CUebernahmeDlg* m_dialog = nullptr;
};

// The whole way a user takes: open the old file, agree, watch the dialog;
// the new file holds every record of the old one and reports the same
// figures as the same bookkeeping entered by hand.
TEST_F(OldFileConversionTest, AnOldFileOpensAsANewDataFileWithEveryRecord)
{
    StartNormally();
    const CString old = m_folders.Path("Verein 2024.wmr");
    ASSERT_TRUE(OldBook().Write(old));
    std::string oldBytes;
    ASSERT_TRUE(ReadWholeFile(old, oldBytes));

    // What was left out is told while the dialog still shows its end state.
    QueueOpening(old);
    QImage dialogPicture;
    CString dialogFile, dialogStep;
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        if (m_dialog) {
            dialogPicture = RenderedPng(m_dialog, "png/uebernahme_ende.png");
            dialogFile = m_dialog->GetDlgItem(IDC_UEBERNAHME_DATEI)->GetWindowTextString();
            dialogStep = m_dialog->GetDlgItem(IDC_UEBERNAHME_SCHRITT)->GetWindowTextString();
        }
        RenderedPng(&box, "png/uebernahme_uebersprungen.png");
        box.PostMessage(WM_COMMAND, IDOK);
    });
    Command(32804);

    const CString converted = m_folders.Path("Verein 2024.tvl");
    EXPECT_TRUE(BoxShown(185));
    ASSERT_EQ(GetCurrentDataFile(), converted);
    EXPECT_EQ(GetRecentFiles()[0], converted);
    EXPECT_EQ(Frame()->GetWindowTextString(), "Verein 2024.tvl");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    // The source is kept, byte for byte, under its old name with ".old".
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(old + ".old", kept));
    EXPECT_EQ(kept, oldBytes);

    // The dialog: its file name, its last step, its picture.
    ASSERT_FALSE(dialogPicture.isNull());
    EXPECT_EQ(dialogFile, "<big><b>Verein 2024.wmr");
    EXPECT_EQ(dialogStep, "Buchungen anpassen...");
    ASSERT_NE(m_dialog, nullptr);
    // The report names what was skipped: the line with two "=" and the EU countries.
    const std::vector<CString> skipped = BoxesLike(IDS_ALTFORMAT_UEBERSPRUNGEN);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_GE(skipped[0].Find("unlesbare Zeilen: 1<br>"), 0) << skipped[0];
    EXPECT_GE(skipped[0].Find("Zeilen der unbekannten Art 'EULAND': 2<br>"), 0) << skipped[0];
    EXPECT_EQ(skipped[0].Find("BUCHUNG"), -1);

    // Options.
    const COptionTable& options = GetOptionTable();
    EXPECT_EQ(options.GetInt(OPT_KASSENKONTO, 0), 1000);
    EXPECT_EQ(options.GetInt(OPT_UMSATZSTEUER, 0), 1);
    EXPECT_EQ(options.GetInt(OPT_BELEGMODUS, 0), 2);
    EXPECT_EQ(options.GetString(OPT_DATEV_BERATER), "4711");
    EXPECT_EQ(options.GetString(OPT_DATEV_MANDANT), "815");
    EXPECT_EQ(options.GetInt(OPT_DATEV_KONTENLAENGE, 0), 5);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("Ziffernblock", 0), 1);

    // Ledger accounts with every field.
    std::map<int32_t, CKonto> konten;
    for (const CKonto& k : All<CKonto>())
        konten[k.m_nummer] = k;
    ASSERT_EQ(konten.size(), std::size(kKonten));
    for (const OldKonto& o : kKonten) {
        const CKonto& k = konten[o.nummer];
        EXPECT_EQ(k.m_bezeichnung, o.name);
        EXPECT_EQ(k.m_art, o.art);
        EXPECT_EQ(k.m_ustSatz, o.ust);
        EXPECT_EQ(k.m_anfangsbestand, o.anfang);
        EXPECT_EQ(k.m_symbol, MapOldSymbol(o.symbol));
        EXPECT_EQ(k.m_standardtext, o.text);
        EXPECT_EQ(k.m_reserviert0, (o.flags & 1) != 0) << o.nummer;
        EXPECT_EQ(k.m_zusammenfassen, (o.flags & 2) != 0) << o.nummer;
        EXPECT_EQ(k.m_datevAutomatik, (o.flags & 4) != 0) << o.nummer;
        EXPECT_EQ(k.m_ersetzen, (o.flags & 8) != 0) << o.nummer;
        EXPECT_EQ(k.m_ersatzNummer, o.ersatz);
    }
    EXPECT_EQ(konten[1000].m_symbol, 57);

    // Bank accounts, their transactions and the rule refer to each other by
    // the new record ids.
    const std::vector<CBankingKonto> banken = All<CBankingKonto>();
    ASSERT_EQ(banken.size(), 2u);
    EXPECT_EQ(banken[0].GetBezeichnung(), "Girokonto");
    EXPECT_EQ(banken[0].m_art, int(CBankingKonto::ART_FINTS));
    EXPECT_EQ(banken[0].m_buchungskonto, 1200);
    EXPECT_EQ(banken[0].m_symbol, MapOldSymbol(7));
    FinKontoDaten fin;
    ASSERT_TRUE(fin.LoadFromList(banken[0].m_finTsDaten));
    EXPECT_EQ(fin.m_bankleitzahl, "12030000");
    EXPECT_EQ(fin.m_kontonummer, "1234567890");
    EXPECT_EQ(fin.m_benutzerkennung, "U100");
    EXPECT_EQ(fin.m_serverUrl, "https://banking.example/fints");
    EXPECT_EQ(fin.m_hbciVersion, 300);
    EXPECT_EQ(fin.m_tanVerfahren, 921);
    EXPECT_EQ(banken[1].m_art, int(CBankingKonto::ART_CSV));
    EXPECT_TRUE(banken[1].m_einrichtungOffen);
    const std::vector<CBankingItem> umsaetze = All<CBankingItem>();
    ASSERT_EQ(umsaetze.size(), 2u);
    EXPECT_EQ(umsaetze[0].m_kontoId, int32_t(banken[0].GetId()));
    EXPECT_EQ(umsaetze[0].GetName(), "Vermieter GmbH");
    EXPECT_EQ(umsaetze[0].GetVerwendung(), "Miete\r\nFebruar 2024");
    EXPECT_EQ(umsaetze[0].m_betrag, -80000);
    EXPECT_EQ(umsaetze[0].GetWaehrung(), "EUR");   // the file's currency stands in
    EXPECT_TRUE(umsaetze[0].IsGebucht());
    EXPECT_EQ(umsaetze[0].GetGebuchtAuf(), "4210");
    EXPECT_EQ(umsaetze[1].GetWaehrung(), "USD");
    EXPECT_EQ(umsaetze[1].m_gebuehr, 150);
    const std::vector<CRegel> regeln = All<CRegel>();
    ASSERT_EQ(regeln.size(), 1u);
    EXPECT_EQ(regeln[0].m_kontoId, int32_t(banken[0].GetId()));
    EXPECT_TRUE(regeln[0].m_nameAktiv);
    EXPECT_EQ(regeln[0].GetNameMuster(), "Vermieter");
    EXPECT_EQ(regeln[0].m_hauptTextArt, int(CRegel::TEXT_FEST_AUFTRAGGEBER));
    EXPECT_EQ(regeln[0].GetBuchungsText(), "Miete ");

    // Bookings with every field.
    const std::vector<CBuchung> buchungen = All<CBuchung>();
    ASSERT_EQ(buchungen.size(), std::size(kBuchungen));
    for (size_t i = 0; i < buchungen.size(); ++i) {
        const CBuchung& b = buchungen[i];
        const OldBuchung& o = kBuchungen[i];
        EXPECT_EQ(b.m_text, o.text);
        EXPECT_EQ(b.m_datum.FormatDotted(), o.datum);
        EXPECT_EQ(b.m_finanzkonto, o.fin);
        EXPECT_EQ(b.m_gegenkonto, o.gegen);
        EXPECT_EQ(b.m_belegnummer, o.beleg);
        EXPECT_EQ(b.m_betrag, o.betrag);
        EXPECT_EQ(b.m_ustSatz, o.ust);
    }
    EXPECT_EQ(buchungen[3].m_umsatzId, int32_t(umsaetze[0].GetId()));
    EXPECT_EQ(buchungen[4].m_umsatzId, int32_t(umsaetze[1].GetId()));
    EXPECT_EQ(buchungen[0].m_umsatzId, 0);

    // The reports over the converted file equal those over the same
    // bookkeeping entered directly.
    CUstReport ust;
    {
        CReportParameter p;
        p.LoadOptions(kReportUst);
        p.m_zeitraum.InitDMY(1, 1, 2024, 31, 3, 2024);
        CReportModel model;
        ust.Build(p, model);
    }
    EXPECT_EQ(ust.m_zahllast, 1900 + 700 + 9500 - 380);
    const std::vector<CString> fromConversion = AllReports();
    const CString direct = m_folders.Path("direkt.tvl");
    ActivateDataFile(direct);
    EnterDirectly();
    const std::vector<CString> fromDirect = AllReports();
    EXPECT_GT(fromDirect.size(), 40u);
    EXPECT_EQ(fromConversion, fromDirect);
}

// Bad input: a file cut off inside a record, kinds the program does not
// know, rows without a number, a bank account of an unknown kind and a rule
// that cannot be taken over. Everything else arrives; the user is told what
// was left out; nothing crashes. The dark scheme.
TEST_F(OldFileConversionTest, ADamagedOldFileConvertsWhatCanBeReadAndSaysWhatNot)
{
    WriteIniString("design", "color", "6", GetSettingsFile("settings.ini"));
    StartNormally();
    OldTextWriter w;
    w.Record("UNBEKANNT", {"1", "x"});
    for (int i = 1; i <= 250; ++i)
        w.Record("BUCHUNG", {Num(i), "-1", "Posten " + Num(i), "02.01.2024", "1000", "8400", Num(i), "100", "1900", "0"});
    w.Record("KONTO", {"0", "-1", "ohne Nummer", "9999"});
    w.Record("KONTO", {"1", "-1", "Kasse", "1000", "0", "0", "0", "0", "0", ""});
    w.Record("BANKKONTO", {"5", "-1", "Depot", "7"});
    w.Record("REGEL", {"1", "-1", "Kleinbetraege", "0", "2", "0", "500", "0", "", "", "", "0", "0", "4930", "0", "",
                       "", "0", "0"});
    w.Record("ZAHLUNG", {"1", "x", "y"});
    w.Record("ZAHLUNG", {"2", "x", "y"});
    w.Record("BUCHUNG", {"251", "-1", "abgeschnitten", "03.01.2024", "1000"});
    std::string text = w.Text();
    text.resize(text.size() - 2);   // the file ends inside its last line
    const CString old = m_folders.Path("kaputt.wmr");
    ASSERT_TRUE(WriteFileAtomic(old, text));

    CString barText;
    int barPos = -1;
    QueueOpening(old);
    TestDriver::PushMessageBoxAnswer(IDOK);   // message 253
    TestDriver::PushMessageBoxAction([&](CDialog& box) {
        if (m_dialog) {
            const QImage picture = RenderedPng(m_dialog, "png/uebernahme_dunkel.png");
            EXPECT_FALSE(picture.isNull());
            CWnd* bar = m_dialog->GetDlgItem(IDC_UEBERNAHME_BALKEN);
            barPos = int(bar->SendMessage(PBM_GETPOS, 0, 0));
            barText = m_dialog->GetDlgItem(IDC_UEBERNAHME_SCHRITT)->GetWindowTextString();
            // The dialog's own background; the picture's frame colour is
            // transparent; the bar is full.
            const QColor back = ToQColor(DialogBackground(*m_dialog));
            EXPECT_EQ(ColourAt(picture, m_dialog, m_dialog, CPoint(2, 2)), back);
            EXPECT_EQ(ColourAt(picture, m_dialog, m_dialog->GetDlgItem(IDC_UEBERNAHME_BILD), CPoint(0, 0)), back);
            CRect r;
            bar->GetClientRect(&r);
            const QColor filled = ColourAt(picture, m_dialog, bar, CPoint(r.right - 4, r.Height() / 2));
            EXPECT_NE(filled, back);
            EXPECT_EQ(filled, ColourAt(picture, m_dialog, bar, CPoint(4, r.Height() / 2)));
        }
        box.PostMessage(WM_COMMAND, IDOK);
    });
    Command(32804);

    ASSERT_EQ(GetCurrentDataFile(), m_folders.Path("kaputt.tvl"));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(BoxesLike(253).size(), 1u);
    const std::vector<CString> skipped = BoxesLike(IDS_ALTFORMAT_UEBERSPRUNGEN);
    ASSERT_EQ(skipped.size(), 1u);
    for (const char* told : {"die letzte Zeile", "Zeilen der unbekannten Art 'UNBEKANNT': 1<br>",
                             "Zeilen der unbekannten Art 'ZAHLUNG': 2<br>",
                             "Zeilen der Art 'KONTO' ohne g\xFCltige Nummer: 1<br>",
                             "Bankkonten einer unbekannten Art: 1<br>", "'kaputt.wmr'"})
        EXPECT_GE(skipped[0].Find(told), 0) << told << "\n" << skipped[0];
    EXPECT_EQ(barPos, 2);   // 251 rows, moved in hundreds
    EXPECT_EQ(barText, "Buchungen anpassen...");

    EXPECT_EQ(All<CBuchung>().size(), 250u);
    ASSERT_EQ(All<CKonto>().size(), 1u);
    EXPECT_EQ(All<CBankingKonto>().size(), 0u);
    EXPECT_EQ(All<CRegel>().size(), 0u);
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 1);
}

// Cancelling while the worker runs: the new file goes, the old file and
// the file open before stay.
TEST_F(OldFileConversionTest, CancellingTheConversionKeepsEverythingAsItWas)
{
    StartNormally();
    const CString before = GetCurrentDataFile();
    OldTextWriter w;
    for (int i = 1; i <= 3000; ++i)
        w.Record("BUCHUNG", {Num(i), "-1", "Posten", "02.01.2024", "1000", "8400", Num(i), "100", "1900", "0"});
    const CString old = m_folders.Path("gross.wmr");
    ASSERT_TRUE(w.Write(old));
    ChooseInOpenDlg(old);
    TestDriver::PushMessageBoxAnswer(IDOK);
    TestDriver::PushDialogAnswer([&](CDialog& d) { TestDriver::Click(d.GetDlgItem(IDCANCEL)); });
    Command(32804);
    EXPECT_EQ(GetCurrentDataFile(), before);
    EXPECT_FALSE(FileExists(m_folders.Path("gross.tvl")));
    EXPECT_TRUE(FileExists(old));
    EXPECT_FALSE(FileExists(old + ".old"));

    // Declining the question converts nothing.
    OpenThroughTheProgram(old, IDCANCEL);
    EXPECT_EQ(GetCurrentDataFile(), before);
    EXPECT_FALSE(FileExists(m_folders.Path("gross.tvl")));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// --- older installations ------------------------------------------------------

namespace {

/// Registers version \p product in \p folder with the recent files \p files.
void InstallOld(const char* product, const CString& folder, const CStringArray& files)
{
    CString key;
    key.Format("HKEY_CURRENT_USER/Software/Pelmarot/%s/%s", product, product);
    ASSERT_TRUE(WriteRegistryString(key, "Path", folder));
    std::error_code ec;
    std::filesystem::create_directories(ToFsPath(folder + "/daten"), ec);
    ASSERT_FALSE(ec);
    for (int i = 0; i < files.GetSize(); ++i) {
        CString name;
        name.Format("LastFile%d", i + 1);
        WriteIniString("TESTPC", name, files[i], folder + "/daten/data.ini");
    }
    WriteIniString("GLOBAL", "Fullscreen", "0", folder + "/daten/data.ini");
}

void MakeBook(const CString& path)
{
    ASSERT_TRUE(CreateDefaultDataFile(path));
    SetDataFileChanged(false);
    GetRecentFiles().RemoveAll();
    CStammdaten().SetLastFiles(CStringArray());
}

}  // namespace

TEST_F(OldFileConversionTest, TheFirstStartTakesOverTheNewestOlderInstallationOnce)
{
    const CString sieben1 = m_folders.Path("v7buecher/Verein.tvl");
    const CString sieben2 = m_folders.Path("v7buecher/Privat.tvl");
    const CString fuenf = m_folders.Path("v5buecher/Alt.tvl");
    CreateFolder(m_folders.Path("v7buecher"));
    CreateFolder(m_folders.Path("v5buecher"));
    MakeBook(sieben1);
    MakeBook(sieben2);
    MakeBook(fuenf);
    CStringArray files7;
    files7.Add(sieben1);
    files7.Add(sieben2);
    files7.Add(sieben1);   // the same file twice
    InstallOld("Tarvelio7", m_folders.Path("programme/tarvelio7"), files7);
    CStringArray files5;
    files5.Add(fuenf);
    InstallOld("Tarvelio5", m_folders.Path("programme/tarvelio5"), files5);
    CStammdaten().WriteGlobalInt("Fullscreen", 0);

    ASSERT_TRUE(Start());
    EXPECT_EQ(GetCurrentDataFile(), sieben1);
    ASSERT_EQ(GetRecentFiles().GetSize(), 2);
    EXPECT_EQ(GetRecentFiles()[1], sieben2);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("Uebernahme9", 0), 1);
    EXPECT_FALSE(FileExists(DataFolderFile("meinbuch.tvl")));
    // The program's own list now holds them.
    EXPECT_EQ(CStammdaten().GetLastFiles().GetSize(), 2);
    EXPECT_EQ(TestDriver::Shown().size(), 0u);
    Stop();

    // Once only: a later start keeps its own list, whatever the old
    // installation holds now, and an emptied list is not filled again.
    WriteIniString("TESTPC", "LastFile1", fuenf, m_folders.Path("programme/tarvelio7/daten/data.ini"));
    GetRecentFiles().RemoveAll();
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetCurrentDataFile(), sieben1);
    Stop();
    CStammdaten().SetLastFiles(CStringArray());
    GetRecentFiles().RemoveAll();
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetCurrentDataFile(), DataFolderFile("meinbuch.tvl"));
}

TEST_F(OldFileConversionTest, TheFirstVersionsLastFileIsCopiedAndConvertedAfterAsking)
{
    const CString v1 = m_folders.Path("programme/tarvelio");
    InstallOld("Tarvelio", v1, CStringArray());
    const CString old = v1 + "/daten/KASSE.wmr";
    OldTextWriter w;
    WriteKonto(w, kKonten[0]);
    WriteBuchung(w, kBuchungen[0]);
    ASSERT_TRUE(w.Write(old));
    WriteIniString("GLOBAL", "lastfile", old + "," + v1 + "/daten/anderes.wmr", v1 + "/daten/global.ini");
    CStammdaten().WriteGlobalInt("Fullscreen", 0);

    TestDriver::PushMessageBoxAnswer(IDOK);             // message 401
    TestDriver::PushDialogAnswer([](CDialog&) {});      // the conversion runs to its end
    ASSERT_TRUE(Start());
    EXPECT_TRUE(BoxShown(401));
    EXPECT_FALSE(BoxShown(185));   // asked once, by the welcome
    EXPECT_EQ(GetCurrentDataFile(), DataFolderFile("KASSE.tvl"));
    EXPECT_EQ(All<CBuchung>().size(), 1u);
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 1);
    // The old installation's file is untouched; its copy was converted.
    EXPECT_TRUE(FileExists(old));
    EXPECT_TRUE(FileExists(DataFolderFile("KASSE.wmr.old")));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(CStammdaten().ReadGlobalInt("Uebernahme9", 0), 1);
}

TEST_F(OldFileConversionTest, DecliningTheFirstVersionsConversionStartsOnTheDefaultFile)
{
    const CString v1 = m_folders.Path("programme/tarvelio");
    InstallOld("Tarvelio", v1, CStringArray());
    const CString old = v1 + "/daten/kasse.wmr";
    ASSERT_TRUE(OldBook().Write(old));
    WriteIniString("GLOBAL", "lastfile", old, v1 + "/daten/global.ini");
    TestDriver::PushMessageBoxAnswer(IDCANCEL);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(BoxShown(401));
    EXPECT_EQ(GetCurrentDataFile(), DataFolderFile("meinbuch.tvl"));
    EXPECT_FALSE(FileExists(DataFolderFile("kasse.wmr")));
    EXPECT_EQ(CStammdaten().ReadGlobalInt("Uebernahme9", 0), 1);
}

// The old settings and rules keep their meaning in the new file.
TEST_F(OldFileConversionTest, OldSettingsAndRulesKeepTheirMeaning)
{
    StartNormally();
    OldTextWriter w;
    w.Record("OPTION", {"1", "-1", "kassekonto", "1200"});
    w.Record("OPTION", {"2", "-1", "WAEHRUNG", "CHF"});
    w.Record("OPTION", {"3", "-1", "WAEHRUNG", "USD"});
    w.Record("OPTION", {"4", "-1", "BELEGNUMMERN", "2"});
    w.Record("OPTION", {"5", "-1", "MWSTANZEIGEN", "0"});
    w.Record("OPTION", {"6", "-1", "UNBEKANNT", "1"});
    w.Record("BANKKONTO", {"3", "-1", "Karte", "5"});
    w.Record("UMSATZ", {"1", "-1", "", "0", "02.01.2024", "-500", "3", "", "", "Laden", "", "", "", "0", "0", "0",
                        "0", ""});
    struct Rule {
        const char* name;
        int flags;
        int betrag, kleiner, groesser, art;
        const char* haupt;
        const char* gebuehr;
        // Expected; richtung -1: not converted.
        int richtung, hauptArt;
        const char* hauptText;
        int gebuehrArt;
        const char* gebuehrText;
    };
    const Rule rules[] = {
        {"Kleiner0", 2, 0, 0, 0, 0, "", "", CRegel::RICHTUNG_AUSGABEN, CRegel::TEXT_AUFTRAGGEBER, "", 0, ""},
        {"Kleiner500", 2, 0, 500, 0, 0, "", "", -1, 0, "", 0, ""},
        {"Groesser0", 4, 0, 0, 0, 0, "", "", CRegel::RICHTUNG_EINNAHMEN, CRegel::TEXT_AUFTRAGGEBER, "", 0, ""},
        {"Groesser9", 4, 0, 0, 9, 0, "", "", -1, 0, "", 0, ""},
        {"Betrag", 1, -1500, 0, 0, 0, "Abo <a>", "", CRegel::RICHTUNG_AUSGABEN, CRegel::TEXT_FEST_AUFTRAGGEBER,
         "Abo ", 0, ""},
        {"Vorlagen", 16, 0, 0, 0, 1, "<a><v>", "<v> Geb\xFChr", CRegel::RICHTUNG_ALLE,
         CRegel::TEXT_AUFTRAGGEBER_VERWENDUNG, "", CRegel::TEXT_VERWENDUNG, " Geb\xFChr"},
        {"Fest", 0, 0, 0, 0, 0, "Bankgeb\xFChr", "nicht genommen", CRegel::RICHTUNG_ALLE, CRegel::TEXT_FEST,
         "Bankgeb\xFChr", 0, ""},
        {"Name", 8, 0, 0, 0, 0, "<a>", "", CRegel::RICHTUNG_ALLE, CRegel::TEXT_AUFTRAGGEBER, "", 0, ""},
    };
    int id = 1;
    for (const Rule& r : rules)
        w.Record("REGEL", {Num(id++), "-1", r.name, "3", Num(r.flags), Num(r.betrag), Num(r.kleiner),
                           Num(r.groesser), "Laden", "Abo", "", Num(r.art), "250", "4930", "4970", r.haupt,
                           r.gebuehr, "1900", "700"});
    TestDriver::PushMessageBoxAnswer(IDOK);   // message 253
    TestDriver::PushMessageBoxAnswer(IDOK);   // what was left out
    ASSERT_EQ(Convert(w.Text(), "regeln"), IDOK);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(BoxesLike(253).size(), 1u);

    const COptionTable& options = GetOptionTable();
    EXPECT_EQ(options.GetInt(OPT_KASSENKONTO, 0), 1200);
    EXPECT_EQ(options.GetString(OPT_WAEHRUNG), "USD");
    EXPECT_EQ(options.GetInt(OPT_BELEGMODUS, -1), 1);
    EXPECT_EQ(options.GetInt(OPT_UMSATZSTEUER, -1), 0);
    // A transaction of a bank account that was left out keeps no link to it.
    const std::vector<CBankingItem> umsaetze = All<CBankingItem>();
    ASSERT_EQ(umsaetze.size(), 1u);
    EXPECT_EQ(umsaetze[0].m_kontoId, 0);
    EXPECT_EQ(umsaetze[0].m_quelle, 0);
    EXPECT_EQ(umsaetze[0].GetWaehrung(), "USD");

    std::map<CString, CRegel> regeln;
    for (const CRegel& r : All<CRegel>())
        regeln[r.m_name] = r;
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.name);
        if (r.richtung < 0) {
            EXPECT_EQ(regeln.count(r.name), 0u);
            continue;
        }
        ASSERT_EQ(regeln.count(r.name), 1u);
        const CRegel& n = regeln[r.name];
        EXPECT_EQ(n.m_richtung, r.richtung);
        EXPECT_EQ(n.m_kontoId, 0);   // its bank account was left out
        EXPECT_EQ(n.m_hauptTextArt, r.hauptArt);
        EXPECT_EQ(n.GetBuchungsText(), r.hauptText);
        EXPECT_EQ(n.m_hauptKonto, 4930);
        EXPECT_EQ(n.m_hauptUstSatz, 1900);
        EXPECT_EQ(n.m_gebuehrTextArt, r.gebuehrArt);
        EXPECT_EQ(n.GetGebuehrText(), r.gebuehrText);
        EXPECT_EQ(n.m_gebuehrKonto, r.art > 0 ? 4970 : 0);
        EXPECT_EQ(n.m_festBetrag, r.art > 0 ? 250 : 0);
        EXPECT_EQ(n.m_betragAktiv, (r.flags & 1) != 0);
        EXPECT_EQ(n.m_betrag, (r.flags & 1) ? -r.betrag : 0);
        EXPECT_EQ(n.m_nameAktiv, (r.flags & 8) != 0);
        EXPECT_EQ(n.m_zweckAktiv, (r.flags & 16) != 0);
        EXPECT_EQ(n.m_zweckMuster, (r.flags & 16) ? "Abo" : "");
    }
}

// Whatever part of an old file arrives, the conversion ends and the new
// file holds at most what the whole file holds.
TEST_F(OldFileConversionTest, EveryTruncationOfAnOldFileConvertsSafely)
{
    StartNormally();
    const std::string full = OldBook().Text();
    for (int step = 0; step <= 24; ++step) {
        const size_t length = full.size() * size_t(step) / 24;
        CString name;
        name.Format("teil%02d", step);
        ASSERT_EQ(Convert(full.substr(0, length), name), IDOK) << length;
        EXPECT_LE(All<CBuchung>().size(), std::size(kBuchungen)) << length;
        EXPECT_LE(All<CKonto>().size(), std::size(kKonten)) << length;
        for (const CBuchung& b : All<CBuchung>())
            EXPECT_TRUE(b.m_datum.IsSet()) << length;
    }
    EXPECT_EQ(All<CBuchung>().size(), std::size(kBuchungen));
}

// A new file that refuses its records is no conversion: the file error is
// shown and the conversion ends as cancelled (the caller removes the file).
TEST_F(OldFileConversionTest, ANewFileThatCannotBeWrittenEndsTheConversionWithAnError)
{
    StartNormally();
    SetDataFilePrompts(nullptr);   // the read-only notice is not what is tested here
    TestDriver::PushMessageBoxAnswer(IDOK);   // the file error
    EXPECT_EQ(Convert(OldBook().Text(), "gesperrt", true), IDCANCEL);
    EXPECT_TRUE(BoxShown(29022));
    EXPECT_EQ(All<CBuchung>().size(), 0u);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An old file named on the command line is converted at start and opened.
TEST_F(OldFileConversionTest, AnOldFileNamedAtStartIsConvertedAndOpened)
{
    const CString old = m_folders.Path("start.wmr");
    ASSERT_TRUE(OldBook().Write(old));
    TestDriver::PushMessageBoxAnswer(IDOK);          // message 185
    TestDriver::PushDialogAnswer([](CDialog&) {});   // the conversion
    TestDriver::PushMessageBoxAnswer(IDOK);          // what was left out
    ASSERT_TRUE(Start("/open:\"" + old + "\""));
    EXPECT_EQ(GetCurrentDataFile(), m_folders.Path("start.tvl"));
    EXPECT_EQ(All<CBuchung>().size(), std::size(kBuchungen));
    EXPECT_EQ(Frame()->GetWindowTextString(), "start.tvl");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}
