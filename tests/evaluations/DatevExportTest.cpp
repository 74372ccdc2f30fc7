#include <gtest/gtest.h>

#include <regex>

#include "ExportTestUtil.h"
#include "Musterbuchhaltung.h"
#include "evaluations/DatevExport.h"
#include "foundation/Zeitraum.h"
#include "store/KontenVerzeichnis.h"

namespace {

// A writer for the year 2024 into a temporary folder.
struct DatevFile {
    // The order of the fields matters: path is built from dir, so dir has to come first.
    // Destruction runs backwards, so the writer is gone before the folder is removed.
    QTemporaryDir dir;
    std::string path = dir.filePath("EXTF_2024.csv").toStdString();
    CDatevExport2 writer;

    DatevFile()
    {
        // Only a default: tests for other years overwrite both dates before they call Open.
        writer.m_von = CDatum(1, 1, 2024);
        writer.m_bis = CDatum(31, 12, 2024);
    }
    std::vector<std::string> Lines()
    {
        // Closing comes before reading, so that the file is complete. Because success is expected
        // here, this helper fits only batches in which nothing is left out; tests with rejected
        // bookings call Close themselves and read the file with ReadCrLfLines.
        EXPECT_TRUE(writer.Close());
        return ReadCrLfLines(path);
    }
};

// Amounts are in cents and rates in hundredths of a percent: -123456 with 1900 is 1234,56 going
// out at 19 %. The sign is seen from the finance account. The defaults stand for no receipt number
// and no EU country; 0 would not do for the country, as -1 is the value for none.
CBuchung MakeBuchung(const CDatum& datum, int32_t fin, int32_t other, int32_t betrag, int32_t satz, const char* text,
                     int32_t beleg = 0, int32_t euLand = -1)
{
    CBuchung b;
    b.m_datum = datum;
    b.m_finanzkonto = fin;
    b.m_gegenkonto = other;
    b.m_betrag = betrag;
    b.m_ustSatz = satz;
    b.m_text = text;
    b.m_belegnummer = beleg;
    b.m_euLand = euLand;
    return b;
}

}  // namespace

class DatevExportTest : public MainStoreTest {
protected:
    void SetUp() override
    {
        // The store of the base fixture has to be set up before currency and countries are
        // fetched.
        MainStoreTest::SetUp();
        GetWaehrung("EUR");
        // The bookings name an EU country by number; the row cases expect 16 to come out as AT in
        // column 40.
        GetEuLandArray().Load();
    }
};

TEST_F(DatevExportTest, HeaderFieldByField)
{
    DatevFile f;
    f.writer.m_berater = "12345678";   // cut to 7
    f.writer.m_mandant = "98;765\r\n4";  // nothing that ends a field or the line
    f.writer.m_festschreibung = 1;
    // Passed in small letters on purpose: header field 22 is still expected as "EUR".
    GetWaehrung("eur");
    ASSERT_TRUE(f.writer.Open(CString(f.path)));
    const std::vector<std::string> lines = f.Lines();
    // A batch without bookings still has its header and its headings.
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> h = SplitFields(lines[0]);
    ASSERT_EQ(h.size(), 31u);

    CZeitraum jahr;
    jahr.InitDMY(1, 1, 2024, 31, 12, 2024);
    // The caption is taken from CZeitraum instead of being spelled out, so the test pins the cut
    // to 27 characters and the quotes but not the wording.
    const std::string caption = "\"" + Cp(jahr.GetCaption().Left(27)) + "\"";
    struct Field { int no; std::string want; };
    // Fields are numbered from 1, so field n is h[n - 1]. Field 6 is absent because it holds the
    // creation time, which is matched by pattern further down. Quoted and bare empty cells are
    // told apart: "\"\"" is an empty text, "" an empty cell without quotes. Field 21 is the 1 set
    // as m_festschreibung above, field 14 the account length of 4 that the writer has by default.
    const Field kFields[] = {
        {1, "\"EXTF\""}, {2, "510"}, {3, "21"}, {4, "\"Buchungsstapel\""}, {5, "7"}, {7, ""},
        {8, "\"\""}, {9, "\"\""}, {10, "\"\""}, {11, "1234567"}, {12, "98765"}, {13, "20240101"}, {14, "4"},
        {15, "20240101"}, {16, "20241231"}, {17, caption}, {18, "\"\""}, {19, "1"}, {20, "0"}, {21, "1"},
        {22, "\"EUR\""}, {23, ""}, {24, "\"\""}, {25, ""}, {26, ""}, {27, "\"\""}, {28, ""}, {29, ""},
        {30, "\"\""}, {31, "\"\""},
    };
    for (const Field& field : kFields)
        EXPECT_EQ(h[field.no - 1], field.want) << "header field " << field.no;
    // Creation time: year to second and three zeros (the value itself is not checked).
    EXPECT_TRUE(std::regex_match(h[5], std::regex("20[0-9]{2}[01][0-9][0-3][0-9][0-2][0-9][0-5][0-9][0-6][0-9]000")))
        << h[5];

    const std::vector<std::string> headings = SplitFields(lines[1]);
    ASSERT_EQ(headings.size(), 116u);
    struct Heading { int no; const char* text; };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // in "\xE4" "ftspartnerbank" the f, and in "\xFC" "ck" the c, would otherwise become part of
    // the escape. "\xF6skonto" needs no split, as s is no hex digit.
    const Heading kHeadings[] = {
        {1, "Umsatz (ohne Soll/Haben-Kz)"}, {8, "Gegenkonto (ohne BU-Schl\xFCssel)"}, {17, "Gesch\xE4" "ftspartnerbank"},
        {40, "EU-Land u. UStID"}, {49, "Zusatzinformation- Inhalt 1"}, {88, "St\xFC" "ck"},
        {101, "Erl\xF6skonto (Anzahlungen)"}, {114, "Festschreibung"}, {116, "Datum Zuord.Steuerperiode"},
    };
    for (const Heading& heading : kHeadings)
        EXPECT_EQ(headings[heading.no - 1], heading.text) << "heading " << heading.no;  // Windows-1252 bytes
}

TEST_F(DatevExportTest, FiscalYearOfTwoDigitAndFarYears)
{
    // Two-digit years turn over between 50 and 51: 50 becomes 2050, 51 becomes 1951. A year beyond
    // the range, such as 2101, leaves 0000 in the header instead of a wrong century.
    struct Case { int year; const char* want; };
    const Case kCases[] = {{24, "20240101"}, {50, "20500101"}, {51, "19510101"}, {99, "19990101"},
                           {2101, "00000101"}};
    for (const Case& c : kCases) {
        DatevFile f;
        f.writer.m_von = CDatum(1, 1, c.year);
        f.writer.m_bis = CDatum(31, 12, c.year);
        ASSERT_TRUE(f.writer.Open(CString(f.path)));
        // Index 12 is header field 13, the start of the fiscal year.
        EXPECT_EQ(SplitFields(f.Lines()[0])[12], c.want) << c.year;
    }
}

TEST_F(DatevExportTest, Rows)
{
    // The income and automatic-account flags are given per case because the writer gets them from
    // its caller. Each case lists only the cells it is about; column numbers count from 1.
    struct Case {
        const char* what;
        CBuchung b;
        BOOL einnahme, automatik;
        int laenge;
        // column number -> expected cell
        std::vector<std::pair<int, std::string>> cells;
    };
    const CDatum d(15, 3, 2024);
    // Twelve characters more than the 58 that the posting text may keep.
    const std::string text70(70, 'x');
    // The amount is written without sign and column 2 carries the direction: -123456 gives 1234,56
    // with H, a positive amount S. A longer account length appends zeros (1200 becomes 12000 at
    // length 5), while a number that is too short is filled from the left (99 becomes 0099). A
    // line with a VAT id is taken out of the posting text, and the id is put in capitals without
    // spaces into column 40, ahead of the country. Account 3425 gets key 9 here, but 19 in the
    // tests with the sample bookkeeping.
    const std::vector<Case> kCases = {
        {"expense with 19 %", MakeBuchung(d, 1200, 4930, -123456, 1900, "Toner"), 0, 0, 4,
         {{1, "1234,56"}, {2, "\"H\""}, {3, "\"\""}, {4, ""}, {7, "1200"}, {8, "4930"}, {9, "\"9\""}, {10, "1503"},
          {11, "\"\""}, {14, "\"Toner\""}, {40, "\"\""}, {41, ""}, {114, "0"}, {116, ""}}},
        {"account length 5", MakeBuchung(d, 1200, 4930, -123456, 1900, "Toner"), 0, 0, 5,
         {{7, "12000"}, {8, "49300"}}},
        {"short numbers are padded left", MakeBuchung(d, 99, 0, 5, 0, "x"), 1, 0, 4,
         {{1, "0,05"}, {2, "\"S\""}, {7, "0099"}, {8, "0001"}, {9, "\"\""}}},  // account 0 becomes 1
        {"EU country without VAT id", MakeBuchung(d, 1200, 8320, 24000, 2000, "Shop", 0, 16), 1, 0, 4,
         {{9, "\"44\""}, {40, "\"AT\""}, {41, "20,00"}}},
        {"VAT id wins over the country", MakeBuchung(d, 1200, 8320, 24000, 0, "Shop\r\nid: atu 123 456", 0, 16), 1,
         0, 4, {{9, "\"\""}, {14, "\"Shop\""}, {40, "\"ATU123456\""}, {41, ""}}},
        {"VAT id and 19 %", MakeBuchung(d, 1200, 3425, -100000, 1900, "Einkauf\nID=ATU12345678"), 0, 0, 4,
         {{9, "\"9\""}, {40, "\"ATU12345678\""}}},
        {"income keys", MakeBuchung(d, 1000, 8300, 10700, 700, "B\xFC" "cher", 2), 1, 0, 4,
         {{9, "\"2\""}, {11, "\"2\""}, {14, "\"B\xFC" "cher\""}}},
        {"16 % income", MakeBuchung(d, 1000, 8400, 100, 1600, "a"), 1, 0, 4, {{9, "\"5\""}}},
        {"16 % expense", MakeBuchung(d, 1000, 4930, -100, 1600, "a"), 0, 0, 4, {{9, "\"7\""}}},
        {"5 % income", MakeBuchung(d, 1000, 8400, 100, 500, "a"), 1, 0, 4, {{9, "\"4\""}}},
        {"automatic account", MakeBuchung(d, 1200, 8320, 24000, 1900, "a", 0, 16), 1, 1, 4,
         {{9, "\"\""}, {40, "\"AT\""}, {41, ""}}},
        {"quotes, lines and length", MakeBuchung(d, 1000, 8400, 100, 1900, " Er sagte \"Hallo\" \r\n\r\n zweite "), 1,
         0, 4, {{14, "\"Er sagte 'Hallo' zweite\""}}},
        {"text cut to 58", MakeBuchung(d, 1000, 8400, 100, 1900, text70.c_str()), 1, 0, 4,
         {{14, "\"" + std::string(58, 'x') + "\""}}},
        {"invalid day clamped", MakeBuchung(CDatum(31, 4, 2024), 1000, 8400, 100, 0, "a"), 1, 0, 4, {{10, "3004"}}},
        {"29 February", MakeBuchung(CDatum(30, 2, 2024), 1000, 8400, 100, 0, "a"), 1, 0, 4, {{10, "2902"}}},
        {"receipt number", MakeBuchung(d, 1000, 8400, 100, 0, "a", 2147483647), 1, 0, 4, {{11, "\"2147483647\""}}},
    };
    for (const Case& c : kCases) {
        DatevFile f;
        f.writer.m_kontoLaenge = c.laenge;
        ASSERT_TRUE(f.writer.Open(CString(f.path)));
        // The empty map leaves the account numbers as they are in the booking.
        ASSERT_TRUE(f.writer.WriteBuchung(c.b, c.einnahme, c.automatik, CDatevKontoMap()));
        const std::vector<std::string> lines = f.Lines();
        // Stops the test before lines[2] is read: a booking that was left out would give only two
        // lines.
        ASSERT_EQ(lines.size(), 3u) << c.what;
        const std::vector<std::string> row = SplitFields(lines[2]);
        ASSERT_EQ(row.size(), 116u) << c.what;
        for (const auto& [column, want] : c.cells)
            EXPECT_EQ(row[column - 1], want) << c.what << ", column " << column;
    }
}

TEST_F(DatevExportTest, RowTemplateAndNumberMapAndLock)
{
    DatevFile f;
    f.writer.m_festschreibung = 1;
    // The map replaces numbers on both sides of the booking: 4930 is written as 6815, and 1000
    // goes by way of 0 and 1 to the padded 0001.
    CDatevKontoMap map;
    map.Add(4930, 6815);
    map.Add(1000, 0);   // a replacement of 0 becomes 1 as well
    ASSERT_TRUE(f.writer.Open(CString(f.path)));
    ASSERT_TRUE(f.writer.WriteBuchung(MakeBuchung(CDatum(1, 2, 2024), 1000, 4930, -100, 0, "a"), 0, 0, map));
    const std::vector<std::string> row = SplitFields(f.Lines()[2]);
    ASSERT_EQ(row.size(), 116u);
    EXPECT_EQ(row[6], "0001");
    EXPECT_EQ(row[7], "6815");
    EXPECT_EQ(row[113], "1");
    // Columns that are empty without quotes; the remaining unset ones must hold a pair of quotes.
    // The booking has no VAT, receipt number or country, so columns 9, 11 and 40 are checked as
    // quoted and 41 as bare. A column moved from one kind to the other in the row template has to
    // be changed here too.
    const std::vector<int> kEmpty = {4,  5,  13, 15, 17, 18, 19, 39, 41, 43, 44, 45, 46,  47,  88,  89,  90, 92,
                                     93, 94, 97, 99, 100, 101, 104, 106, 108, 111, 113, 115, 116};
    for (int column = 1; column <= 116; ++column) {
        if (column == 1 || column == 2 || column == 7 || column == 8 || column == 10 || column == 14 || column == 114)
            continue;  // set by the row
        const bool empty = std::find(kEmpty.begin(), kEmpty.end(), column) != kEmpty.end();
        EXPECT_EQ(row[column - 1], empty ? "" : "\"\"") << "column " << column;
    }
}

TEST_F(DatevExportTest, FileNamesAndFailures)
{
    QTemporaryDir dir;
    // A null message goes with a name that is accepted, and is not touched because the loop
    // continues before the message checks.
    struct Case { std::string name; bool ok; const char* message; };
    const Case kCases[] = {
        {"extf_klein.CSV", true, nullptr},            // any case
        {"EXPORT.csv", false, "Der Dateiname muss mit 'EXTF_' beginnen."},
        {"EXTF_2024.txt", false, "Die Datei muss mit der Endung '.csv' gespeichert werden."},
        {"fehlt/EXTF_2024.csv", false, "Fehler beim Speichern der Daten."},
    };
    for (const Case& c : kCases) {
        // One capture per case, so that the count of one message below belongs to this name alone.
        // The missing folder "fehlt" has a valid file name behind it, which makes the saving
        // itself fail and not the name check.
        MessageCapture messages;
        CDatevExport2 writer;
        EXPECT_EQ(writer.Open(CString(dir.filePath(QString::fromStdString(c.name)).toStdString())), c.ok) << c.name;
        // Close runs after a refused Open as well and must not add a second message.
        writer.Close();
        if (c.ok) {
            EXPECT_TRUE(messages.Texts().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(messages.Texts().size(), 1u) << c.name;
        EXPECT_TRUE(messages.Texts()[0].find("Fehler beim Datev-Export") != std::string::npos);
        EXPECT_TRUE(messages.Texts()[0].find(c.message) != std::string::npos) << messages.Texts()[0];
    }

    // The suggested name needs only the period; this writer is never opened.
    CDatevExport2 writer;
    writer.m_von = CDatum(1, 1, 2024);
    writer.m_bis = CDatum(31, 1, 2024);
    EXPECT_EQ(Cp(writer.DefaultFileName()), "EXTF_Januar_2024.csv");
    writer.m_von = CDatum(1, 3, 2024);
    writer.m_bis = CDatum(31, 3, 2024);
    EXPECT_EQ(Cp(writer.DefaultFileName()), "EXTF_Marz_2024.csv");   // umlaut folded
    EXPECT_TRUE(writer.Supports(7, 0));
    EXPECT_FALSE(writer.Supports(0, 1));
    EXPECT_TRUE(writer.ShowErrorNumber(12));   // the batch writer reports nothing by number

    // The capture starts after the batch writer's calls, so it sees the base class alone. Number 0
    // means no error and stays silent, hence the single message comes from 12.
    MessageCapture messages;
    CDatevExport base;
    EXPECT_TRUE(base.ShowErrorNumber(0));
    EXPECT_FALSE(base.ShowErrorNumber(12));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].find("Fehlernummer: 12") != std::string::npos);
}

// The hand-made bookkeeping's year 2024 as the journal hands it over: the
// income flag from the other account's kind, bookings of amount 0 skipped.
TEST_F(MusterBuchhaltungTest, DatevBatchOfTheYear)
{
    DatevFile f;
    // Has to be in place before Close, which reports the booking that was left out.
    MessageCapture messages;
    ASSERT_TRUE(f.writer.Open(CString(f.path)));
    const auto buchungen = LoadBuchungenOfYear(2024);
    for (const auto& b : buchungen) {
        if (b->m_betrag == 0)
            continue;
        const int art = GetKontenVerzeichnis().Get(b->m_gegenkonto).m_art;
        // Kind 1 is income and 2 expense whatever the sign, any other kind goes by the sign. So
        // the refund "Gutschrift" on 8400, -11,90, keeps the income key 3 and is written with H,
        // instead of turning into an expense with key 9.
        const BOOL einnahme = art == 1 ? 1 : art == 2 ? 0 : (b->m_betrag >= 0);
        // True also for the booking that gets no row: the loop must run to the end, and the
        // failure is seen at Close.
        ASSERT_TRUE(f.writer.WriteBuchung(*b, einnahme, 0, CDatevKontoMap()));
    }
    // 20 % of another EU country without a country has no BU key: left out
    // and reported, so the batch does not count as complete.
    EXPECT_FALSE(f.writer.Close());
    // Read directly, since Lines() would expect Close to succeed.
    const std::vector<std::string> lines = ReadCrLfLines(f.path);
    // 9 + 19 + 1 bookings less the one left out make 28, after the two heading lines.
    ASSERT_EQ(lines.size(), 2u + 28u);   // C1-C9, B1-B19 and O1 but "Shop ohne Land"
    ASSERT_EQ(f.writer.GetFehler().GetSize(), 1);
    EXPECT_EQ(Cp(f.writer.GetFehler()[0]), "21.05.2024 60,00 'Shop ohne Land': kein Datev-Steuerschl\xFCssel f\xFCr 20,00 %");
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Shop ohne Land"), std::string::npos);

    // Umsatz; S/H; Konto; Gegenkonto; BU; Belegdatum; Belegfeld 1; Buchungstext; EU-Land u. UStID; EU-Steuersatz
    struct Row { const char* text; std::vector<std::string> want; };
    // Each row is found by its posting text, quotes included, so the text must occur only once in
    // the year. The ten cells follow the order of kColumns. "Ohne Konto" has the other account 0,
    // written as 0001, and "Umbuchung" shows that the first account need not be cash or bank.
    const Row kRows[] = {
        {"\"Verkauf\"", {"119,00", "\"S\"", "1000", "8400", "\"3\"", "0501", "\"1\"", "\"Verkauf\"", "\"\"", ""}},
        {"\"Papier\"", {"23,80", "\"H\"", "1000", "4930", "\"9\"", "1501", "\"3\"", "\"Papier\"", "\"\"", ""}},
        {"\"Gutschrift\"", {"11,90", "\"H\"", "1000", "8400", "\"3\"", "1503", "\"7\"", "\"Gutschrift\"", "\"\"", ""}},
        {"\"Ohne Konto\"", {"50,00", "\"S\"", "1000", "0001", "\"\"", "1004", "\"8\"", "\"Ohne Konto\"", "\"\"", ""}},
        {"\"Ware ermaessigt\"",
         {"535,00", "\"H\"", "1200", "3300", "\"8\"", "2003", "\"\"", "\"Ware ermaessigt\"", "\"\"", ""}},
        {"\"Lieferung Frankreich\"",
         {"1500,00", "\"S\"", "1200", "8125", "\"\"", "0504", "\"\"", "\"Lieferung Frankreich\"", "\"FR12345678901\"",
          ""}},
        {"\"Einkauf Oesterreich\"",
         {"1000,00", "\"H\"", "1200", "3425", "\"19\"", "0804", "\"\"", "\"Einkauf Oesterreich\"", "\"ATU12345678\"",
          ""}},
        {"\"Shop AT\"", {"240,00", "\"S\"", "1200", "8320", "\"44\"", "1505", "\"\"", "\"Shop AT\"", "\"AT\"", "20,00"}},
        {"\"Shop IT\"", {"122,00", "\"S\"", "1200", "8320", "\"44\"", "2005", "\"\"", "\"Shop IT\"", "\"IT\"", "22,00"}},
        {"\"Grossauftrag\"",
         {"1234,56", "\"S\"", "1200", "8400", "\"3\"", "1006", "\"\"", "\"Grossauftrag\"", "\"\"", ""}},
        {"\"Umbuchung\"", {"100,00", "\"H\"", "4930", "3400", "\"9\"", "3006", "\"\"", "\"Umbuchung\"", "\"\"", ""}},
        {"\"Miete Dezember\"",
         {"800,00", "\"H\"", "1200", "4210", "\"\"", "3112", "\"\"", "\"Miete Dezember\"", "\"\"", ""}},
    };
    // Same order and length as the cells in kRows; a column added here needs a value in every row
    // there.
    const int kColumns[] = {1, 2, 7, 8, 9, 10, 11, 14, 40, 41};
    for (const Row& r : kRows) {
        // The search skips header and headings, and takes the first match. Index 13 is column 14,
        // the posting text.
        const auto it = std::find_if(lines.begin() + 2, lines.end(),
                                     [&](const std::string& l) { return SplitFields(l)[13] == r.text; });
        // The iterator is dereferenced next, so a missing row has to end the test here.
        ASSERT_NE(it, lines.end()) << r.text;
        const std::vector<std::string> row = SplitFields(*it);
        ASSERT_EQ(row.size(), 116u);
        for (size_t i = 0; i < r.want.size(); ++i)
            EXPECT_EQ(row[size_t(kColumns[i] - 1)], r.want[i]) << r.text << ", column " << kColumns[i];
    }
    // In the journal's order: the first and the last row of the year.
    EXPECT_EQ(SplitFields(lines[2])[13], "\"Miete Januar\"");
    EXPECT_EQ(SplitFields(lines.back())[13], "\"Miete Dezember\"");
}

// The BU keys as DATEV's key table gives them, written out here once more:
// every row of the writer's table must be one of these, and each is written
// as such. From 1.7. to 31.12.2020 the usual keys stood for the lowered
// rates (16 %, 5 %) and the full rates had keys of their own.
TEST_F(MusterBuchhaltungTest, DatevKeyTableRowByRow)
{
    struct Want { int32_t satz; DatevVorgang vorgang; CDatum datum; std::string key; };
    // The last day before and the first day after the change at both ends of the half year, so a
    // limit that is off by one day is caught.
    const CDatum vorher(30, 6, 2020), senkung(1, 7, 2020), ende(31, 12, 2020), danach(1, 1, 2021);
    using V = DatevVorgang;
    // The same key means different rates depending on the date: 7 % income has key 2 on 30.6.2020,
    // 4 on 1.7.2020 and 2 again on 1.1.2021, while 5 % has no key at first, then 2, then 4. Nine
    // rows apply before the change, twelve during it and twelve after it.
    const Want kWant[] = {
        {700, V::Umsatz, vorher, "2"},       {1900, V::Umsatz, vorher, "3"},      {1600, V::Umsatz, vorher, "5"},
        {700, V::Vorsteuer, vorher, "8"},    {1900, V::Vorsteuer, vorher, "9"},   {1600, V::Vorsteuer, vorher, "7"},
        {700, V::Erwerb, vorher, "18"},      {1900, V::Erwerb, vorher, "19"},     {1600, V::Erwerb, vorher, "17"},
        {700, V::Umsatz, danach, "2"},       {1900, V::Umsatz, danach, "3"},      {1600, V::Umsatz, danach, "5"},
        {500, V::Umsatz, danach, "4"},       {700, V::Vorsteuer, danach, "8"},    {1900, V::Vorsteuer, danach, "9"},
        {1600, V::Vorsteuer, danach, "7"},   {500, V::Vorsteuer, danach, "6"},    {700, V::Erwerb, danach, "18"},
        {1900, V::Erwerb, danach, "19"},     {1600, V::Erwerb, danach, "17"},     {500, V::Erwerb, danach, "16"},
        {500, V::Umsatz, senkung, "2"},      {1600, V::Umsatz, ende, "3"},        {700, V::Umsatz, senkung, "4"},
        {1900, V::Umsatz, ende, "5"},        {500, V::Vorsteuer, senkung, "8"},   {1600, V::Vorsteuer, ende, "9"},
        {700, V::Vorsteuer, senkung, "6"},   {1900, V::Vorsteuer, ende, "7"},     {500, V::Erwerb, senkung, "18"},
        {1600, V::Erwerb, ende, "19"},       {700, V::Erwerb, senkung, "16"},     {1900, V::Erwerb, ende, "17"},
    };
    const auto table = GetDatevSteuerSchluessel();
    // With equal sizes, a row added to the writer's table fails the test until its expected key is
    // written here as well.
    ASSERT_EQ(table.size(), std::size(kWant));
    for (const Want& w : kWant) {
        const std::string what = std::to_string(w.satz) + " " + std::to_string(int(w.vorgang)) + " on " +
                                 std::string(w.datum.FormatDotted().GetString());
        const char* key = FindDatevSteuerSchluessel(w.satz, w.vorgang, w.datum);
        // Must stop on null, because the next line builds a string from the pointer.
        ASSERT_NE(key, nullptr) << what;
        EXPECT_EQ(std::string(key), w.key) << what;

        // Income on 8400, a purchase on 4930, an acquisition from Austria on
        // the tax-free EU account 3425 (VAT charged on top by the buyer).
        const bool einnahme = w.vorgang == V::Umsatz;
        const int32_t konto = einnahme ? 8400 : w.vorgang == V::Erwerb ? 3425 : 4930;
        DatevFile f;
        // The batch takes the year of the booking; in any other year the booking would be left out
        // and no key could be read.
        f.writer.m_von = CDatum(1, 1, w.datum.GetYear());
        f.writer.m_bis = CDatum(31, 12, w.datum.GetYear());
        ASSERT_TRUE(f.writer.Open(CString(f.path)));
        // Country 16 is passed for the acquisition only; income and purchase have none. Only
        // income is positive.
        ASSERT_TRUE(f.writer.WriteBuchung(MakeBuchung(w.datum, 1200, konto, einnahme ? 10000 : -10000, w.satz, "x", 0,
                                                      w.vorgang == V::Erwerb ? 16 : -1),
                                          einnahme, 0, CDatevKontoMap()));
        const std::vector<std::string> lines = f.Lines();
        ASSERT_EQ(lines.size(), 3u) << what;
        const std::vector<std::string> row = SplitFields(lines[2]);
        EXPECT_EQ(row[8], "\"" + w.key + "\"") << what << " on " << konto;
    }
    // One side is a std::string, so the characters are compared and not the pointers.
    EXPECT_EQ(FindDatevSteuerSchluessel(1900, V::Erwerb, danach), std::string("19"));   // not the purchase key 9
    // No key for the lowered rates before they came, none for 15 %.
    EXPECT_EQ(FindDatevSteuerSchluessel(500, V::Umsatz, vorher), nullptr);
    EXPECT_EQ(FindDatevSteuerSchluessel(1500, V::Umsatz, danach), nullptr);
}

// A rate without a key, a rate other than the one DATEV books on the
// booking's automatic account, or a booking outside the batch's year, is
// never written silently: it is left out and listed, and Close reports
// failure.
TEST_F(MusterBuchhaltungTest, DatevErrorReport)
{
    // The reason is searched for as a part of the reported text, and jahr is the batch's year,
    // which in the last case is not the booking's.
    struct Case { const char* what; CBuchung b; BOOL einnahme, automatik; int jahr; const char* grund; };
    const CDatum d(3, 2, 2024), senkung(3, 9, 2020);
    // On an automatic account the rate to compare with depends on the booking's date: for 8400 it
    // is 19,00 % in February 2024 but 16,00 % in September 2020, so 19 % is right in one case and
    // reported in the other.
    const Case kCases[] = {
        {"20 % income", MakeBuchung(d, 1200, 8400, 12000, 2000, "Zwanzig"), 1, 0, 2024,
         "kein Datev-Steuerschl\xFCssel f\xFCr 20,00 %"},
        {"15 % purchase", MakeBuchung(d, 1200, 4930, -11500, 1500, "Fuenfzehn"), 0, 0, 2024,
         "kein Datev-Steuerschl\xFCssel f\xFCr 15,00 %"},
        {"5 % before July 2020", MakeBuchung(CDatum(3, 2, 2020), 1200, 4400, 10500, 500, "Fuenf"), 1, 0, 2020,
         "kein Datev-Steuerschl\xFCssel f\xFCr 5,00 %"},
        {"7 % on the 19 % automatic account", MakeBuchung(d, 1200, 8400, 5350, 700, "Buch"), 1, 1, 2024,
         "Satz 7,00 % weicht vom Satz des Datev-Automatikkontos ab (19,00 %)"},
        {"19 % on it in the half year of 16 %", MakeBuchung(senkung, 1200, 8400, 11900, 1900, "Alt"), 1, 1, 2020,
         "Satz 19,00 % weicht vom Satz des Datev-Automatikkontos ab (16,00 %)"},
        {"next year", MakeBuchung(CDatum(2, 1, 2025), 1200, 8400, 11900, 1900, "Neujahr"), 1, 0, 2024,
         "liegt nicht im Wirtschaftsjahr 2024"},
    };
    for (const Case& c : kCases) {
        DatevFile f;
        f.writer.m_von = CDatum(1, 1, c.jahr);
        f.writer.m_bis = CDatum(31, 12, c.jahr);
        // Lies in the batch's year in every case, so the two accompanying bookings are never left
        // out for their date.
        const CDatum tag(3, 2, c.jahr);
        MessageCapture messages;
        ASSERT_TRUE(f.writer.Open(CString(f.path)));
        ASSERT_TRUE(f.writer.WriteBuchung(c.b, c.einnahme, c.automatik, CDatevKontoMap())) << c.what;
        // Without VAT, and a booking of VAT alone, need no key.
        ASSERT_TRUE(f.writer.WriteBuchung(MakeBuchung(tag, 1200, 4210, -80000, 0, "Miete"), 0, 0, CDatevKontoMap()));
        // A rate of 10000, that is 100 %, marks a booking of VAT alone.
        ASSERT_TRUE(f.writer.WriteBuchung(MakeBuchung(tag, 1200, 1780, -5000, 10000, "USt"), 0, 0, CDatevKontoMap()));
        EXPECT_FALSE(f.writer.Close()) << c.what;
        const std::vector<std::string> lines = ReadCrLfLines(f.path);
        // Header, headings and the two accompanying bookings: the reported one has no row, and it
        // does not keep later ones from being written.
        ASSERT_EQ(lines.size(), 4u) << c.what;
        EXPECT_EQ(SplitFields(lines[2])[13], "\"Miete\"");
        EXPECT_EQ(SplitFields(lines[3])[8], "\"\"");
        ASSERT_EQ(f.writer.GetFehler().GetSize(), 1) << c.what;
        EXPECT_NE(Cp(f.writer.GetFehler()[0]).find(c.grund), std::string::npos) << Cp(f.writer.GetFehler()[0]);
        // One message for the whole batch, which names the booking by its text.
        ASSERT_EQ(messages.Texts().size(), 1u) << c.what;
        EXPECT_NE(messages.Texts()[0].find(c.b.m_text.GetString()), std::string::npos) << c.what;
    }

    // The rates DATEV books there are written, with the key left empty.
    DatevFile f;
    ASSERT_TRUE(f.writer.Open(CString(f.path)));
    // The same account and flag as in the rejected cases, now with the matching 19 %; 8300 follows
    // with its 7 %. Nothing is reported, so Lines() can be used.
    ASSERT_TRUE(f.writer.WriteBuchung(MakeBuchung(d, 1200, 8400, 11900, 1900, "Verkauf"), 1, 1, CDatevKontoMap()));
    ASSERT_TRUE(f.writer.WriteBuchung(MakeBuchung(d, 1200, 8300, 5350, 700, "Buch"), 1, 1, CDatevKontoMap()));
    const std::vector<std::string> lines = f.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(SplitFields(lines[2])[8], "\"\"");
    EXPECT_EQ(SplitFields(lines[3])[8], "\"\"");
}

// A period across 31 December would date January's bookings into the old
// year: the writer refuses it with a message that says why, and no file.
TEST_F(DatevExportTest, PeriodAcrossTheYearEndIsRefused)
{
    DatevFile f;
    MessageCapture messages;
    // Both dates are valid and in order; only the change of year between them is the ground for
    // refusal. The rows carry day and month alone, such as 1503, so the year has to come from the
    // header.
    f.writer.m_von = CDatum(1, 12, 2024);
    f.writer.m_bis = CDatum(31, 1, 2025);
    EXPECT_FALSE(f.writer.Open(CString(f.path)));
    // Not even an empty file may be left behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(f.path)));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("Ende eines Wirtschaftsjahres"), std::string::npos);
}
