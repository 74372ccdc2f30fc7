/*
 * Tests the export of bookkeeping data as semicolon-separated files described by an index.xml,
 * working from the smallest piece to the whole. First come escaping and length limits, then the
 * XML block and CSV rows of one sample table, then an index of tables, and last a full export of
 * the sample bookkeeping's year. The index is judged both by literal text and by running xmllint
 * against the DTD. The decimal mark and the program folders are shared state that outlives a test,
 * so the tests that change them set them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ExportTestUtil.h"
#include "Musterbuchhaltung.h"
#include "evaluations/GdpduExport.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SqlItem.h"

namespace {

// The source tree's resources/ (the program's files when it runs from the build tree).
const char* const kResources = TV_RESOURCES_DIR;

// A user folder for the rest of the run (the program's folders stay fixed).
const char* UserFolder()
{
    // Both statics live until the process ends: the folder is created on the first call, and the
    // returned pointer stays valid for every later use.
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path.c_str();
}

// xmllint's verdict on index.xml against the shipped DTD beside it.
bool ValidatesAgainstDtd(const std::string& folder)
{
    // The error output goes to xmllint.txt in the same folder, which the callers print when
    // validation fails. The single quotes keep a path with blanks in one piece.
    const std::string command = "xmllint --noout --dtdvalid '" + folder + "/gdpdu-01-08-2002.dtd' '" + folder +
                                "/index.xml' 2>'" + folder + "/xmllint.txt'";
    // Only exit status 0 counts as valid, so a machine without xmllint fails these tests instead
    // of skipping them.
    return std::system(command.c_str()) == 0;
}

std::string FileText(const std::string& path)
{
    std::string s;
    ReadWholeFile(CString(path), s);
    return s;
}

// One column each for key, text, number, date and amount. The order of the AddColumn calls is the
// order of the CSV cells and, within the plain columns, of the XML. The table's description holds
// characters that XML must escape.
GdpuTable SampleTable()
{
    GdpuTable t;
    t.m_name = "Posten";
    t.m_description = "Ein & das <Andere>";
    t.m_validity.InitDMY(1, 1, 2024, 31, 12, 2024);
    // The third argument ends up as an XML comment inside the column's block, converted to UTF-8.
    t.AddColumn("Nr", kGdpduPrimaryKey, "Schl\xFC" "ssel");
    t.AddColumn("Text", kGdpduText);
    t.AddColumn("Anzahl", kGdpduNumber);
    t.AddColumn("Tag", kGdpduDate);
    // The fourth argument names the table this column refers to and yields a ForeignKey element
    // after all columns.
    t.AddColumn("Summe", kGdpduBetrag, "", "Konten");
    return t;
}

}  // namespace

TEST(GdpduExport, Escape)
{
    // The limit is 250 bytes of the finished UTF-8 text, not 250 characters of the input.
    const std::string ascii300(300, 'a');
    std::string umlauts(248, 'a');
    umlauts += "\xE4\xF6";   // 248 + 2 + 2 bytes as UTF-8: the second umlaut does not fit whole
    // 247 bytes plus the 5 of the entity make 252, so the entity is dropped whole. The text ends
    // there: the b is not moved up, though it alone would still fit.
    std::string ampAtEnd(247, 'a');
    ampAtEnd += "&b";        // "&amp;" would straddle the limit
    struct Case { std::string in; std::string want; };
    const Case kCases[] = {
        {"A & B <c> \"d\"", "A &amp; B &lt;c&gt; &quot;d&quot;"},
        {"&amp;", "&amp;amp;"},                     // escaped once more
        {"Zeile\r\nzwei", "Zeilezwei"},             // no blank for the break
        {"M\xFCller", "M\xC3\xBCller"},             // UTF-8
        {ascii300, std::string(250, 'a')},
        {umlauts, std::string(248, 'a') + "\xC3\xA4"},
        {ampAtEnd, std::string(247, 'a')},          // no broken entity
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Cp(GdpduXmlEscape(c.in.c_str())), c.want) << c.in.substr(0, 20);
    EXPECT_EQ(Cp(GdpduColumnType(-3)), "<Numeric/>");

    // The data files' text cells are plain text: only the quote is doubled.
    std::string quoteAtEnd(249, 'a');
    // 249 bytes plus the doubled quote make 251, so both quotes go. A single one left over would
    // close the cell too early for a reader.
    quoteAtEnd += "\"b";       // the pair "" would straddle the limit
    const Case kCsv[] = {
        {"A & B <c> \"d\"; e", "A & B <c> \"\"d\"\"; e"},   // no entity, the separator inside quotes
        {"&amp;", "&amp;"},                               // written as it was typed
        {"Zeile\r\nzwei", "Zeilezwei"},
        {"M\xFCller", "M\xC3\xBCller"},
        {ascii300, std::string(250, 'a')},
        {umlauts, std::string(248, 'a') + "\xC3\xA4"},
        {quoteAtEnd, std::string(249, 'a')},             // no lone quote
    };
    for (const Case& c : kCsv)
        EXPECT_EQ(Cp(GdpduCsvText(c.in.c_str())), c.want) << c.in.substr(0, 20);
    EXPECT_EQ(Cp(GdpduColumnType(9)), "<Numeric><Accuracy>2</Accuracy></Numeric>");
}

TEST(GdpduExport, TableBlockAndDecimalMarks)
{
    // The block has to name the mark that the amounts are written with, and the digit grouping
    // symbol has to be the other of the two.
    for (const char* mark : {",", "."}) {
        GetDecimalMark(mark);
        CStringArray lines;
        ASSERT_EQ(SampleTable().WriteTableXml(lines), 1);
        // Joining the lines lets one expected string span several elements, so their order and
        // adjacency are checked along with their text.
        std::string xml;
        for (int i = 0; i < lines.GetSize(); ++i)
            xml += Cp(lines[i]) + "\n";
        const bool comma = std::string(mark) == ",";
        EXPECT_TRUE(Contains(xml, std::string("<DecimalSymbol>") + mark + "</DecimalSymbol>\n<DigitGroupingSymbol>" +
                                      (comma ? "." : ",") + "</DigitGroupingSymbol>"))
            << xml;
        EXPECT_TRUE(Contains(xml, "<Table>\n<URL>Posten.csv</URL>\n<Name>Posten</Name>\n"
                                  "<Description>Ein &amp; das &lt;Andere&gt;</Description>\n"));
        EXPECT_TRUE(Contains(xml, "<Validity>\n<Range>\n<From>2024-01-01</From>\n<To>2024-12-31</To>\n</Range>\n"
                                  "<Format>YYYY-MM-DD</Format>\n</Validity>\n<UTF8/>\n"));
        EXPECT_TRUE(Contains(xml, "<VariableLength>\n<ColumnDelimiter>;</ColumnDelimiter>\n"
                                  "<TextEncapsulator>&quot;</TextEncapsulator>\n<VariablePrimaryKey>\n"));
        EXPECT_TRUE(Contains(xml, "<VariablePrimaryKey>\n<Name>Nr</Name>\n<Numeric/>\n<!-- Schl\xC3\xBCssel -->\n"
                                  "</VariablePrimaryKey>\n<VariableColumn>\n<Name>Text</Name>\n<AlphaNumeric/>\n"
                                  "</VariableColumn>\n"));
        EXPECT_TRUE(Contains(xml, "<ForeignKey>\n<Name>Summe</Name>\n<References>Konten</References>\n</ForeignKey>\n"
                                  "</VariableLength>\n</Table>\n"));
    }
    // Back to the comma: the export of the year further down expects amounts such as 119,00
    // without setting the mark in its own body.
    GetDecimalMark(",");

    GdpuTable empty;
    CStringArray lines;
    // A table without columns reports 0 and adds no line, which lets an index leave it out.
    EXPECT_EQ(empty.WriteTableXml(lines), 0);
    EXPECT_TRUE(lines.IsEmpty());
    EXPECT_TRUE(Contains(Cp(empty.m_validity.GetFrom().FormatIso()), "0000-00-00"));
}

TEST(GdpduExport, CsvCellsByKind)
{
    QTemporaryDir dir;
    GetDecimalMark(",");
    CSqlItemArray rows;
    CSqlItem row;
    row.SetInt("Nr", 7);
    row.SetText("Text", "Er sagte \"Hallo\" & ging\r\nweg; sofort");
    row.SetInt("Anzahl", -3);
    row.SetDatum("Tag", CDatum(5, 4, 2024));
    // Amounts are held in cents: -1250 is written as -12,50, whereas the plain number -3 above
    // stays as it is.
    row.SetInt("Summe", -1250);
    rows.AddCopy(row);
    // Each kind has its own form for a missing field: nothing for key and number, an empty pair of
    // quotes for text, 0000-00-00 for a date and 0,00 for an amount.
    rows.AddCopy(CSqlItem());   // every field missing
    const std::string path = dir.filePath("Posten.csv").toStdString();
    ASSERT_TRUE(SampleTable().WriteCsv(CString(path), rows));
    EXPECT_EQ(FileText(path), "7;\"Er sagte \"\"Hallo\"\" & gingweg; sofort\";-3;2024-04-05;-12,50\r\n"
                              ";\"\";;0000-00-00;0,00\r\n");

    MessageCapture messages;
    // The folder does not exist, so the file cannot be created. The capture answers the error box,
    // and the text it keeps must name the path.
    EXPECT_FALSE(SampleTable().WriteCsv(CString(dir.filePath("fehlt/Posten.csv").toStdString()), rows));
    ASSERT_EQ(messages.Texts().size(), 1u);   // the file error box
    EXPECT_TRUE(Contains(messages.Texts()[0], "fehlt/Posten.csv"));
}

TEST(GdpduExport, IndexValidatesAgainstTheDtd)
{
    QTemporaryDir dir;
    GdpuTableArray tables;
    EXPECT_EQ(Cp(tables.m_location), "Deutschland");
    EXPECT_EQ(Cp(tables.m_comment), "GDPDU-Export");
    tables.m_supplierName = "Vereinskasse M\xFCller & S\xF6hne";
    EXPECT_EQ(tables.AddTable(SampleTable()), 0);
    // The empty table still takes position 1 in the array; the count of Table elements at the end
    // shows that it is missing from the file only.
    EXPECT_EQ(tables.AddTable(GdpuTable()), 1);   // no columns: no block
    // The search ignores case. An unknown name gives a table with an empty name, so a caller can
    // test the name.
    EXPECT_EQ(tables.FindTable("posten").m_name, CString("Posten"));
    EXPECT_TRUE(tables.FindTable("Fehlt").m_name.IsEmpty());
    const std::string folder = dir.path().toStdString();
    ASSERT_TRUE(tables.WriteIndexXml(CString(folder + "/index.xml")));
    // WriteIndexXml is given only the index path here, so the test puts the DTD beside it, where
    // both the DOCTYPE line and the xmllint command look for it.
    ASSERT_TRUE(CopyFileOver(CString(kResources) + "/gdpdu-01-08-2002.dtd", CString(folder + "/gdpdu-01-08-2002.dtd")));
    EXPECT_TRUE(ValidatesAgainstDtd(folder)) << FileText(folder + "/xmllint.txt");

    const std::vector<std::string> lines = ReadCrLfLines(folder + "/index.xml");
    // Guards the access by index below, which reads the first 12 lines and the last two.
    ASSERT_GE(lines.size(), 12u);
    const std::vector<std::string> kHead = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<!DOCTYPE DataSet SYSTEM \"gdpdu-01-08-2002.dtd\">",
        "<DataSet>", "<Version>1.0</Version>", "<DataSupplier>",
        "<Name>Vereinskasse M\xC3\xBCller &amp; S\xC3\xB6hne</Name>", "<Location>Deutschland</Location>",
        "<Comment>GDPDU-Export</Comment>", "</DataSupplier>", "<Media>", "<Name>Datei 1</Name>", "<Table>"};
    for (size_t i = 0; i < kHead.size(); ++i)
        EXPECT_EQ(lines[i], kHead[i]) << "line " << i + 1;
    EXPECT_EQ(lines[lines.size() - 2], "</Media>");
    EXPECT_EQ(lines.back(), "</DataSet>");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<Table>"), 1);
}

// The hand-made bookkeeping's year 2024: index, accounts and bookings, and
// the DTD copied from the program's files.
TEST_F(MusterBuchhaltungTest, GdpduExportOfTheYear)
{
    SetProgramFolders(UserFolder(), kResources);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();

    // Copies of the stored bookings, sorted by date; the changes to the entry dates below touch
    // only these. The export gets bare pointers, so this list has to outlive the call.
    const auto owned = LoadBuchungenOfYear(2024);
    owned[0]->m_erfassungsdatum = CDatum(7, 1, 2024);   // entered two days after the sale
    owned[1]->m_erfassungsdatum.Clear();
    std::vector<const CBuchung*> buchungen;
    for (const auto& b : owned)
        buchungen.push_back(b.get());
    // Dated one day after the period ends. The later comparison of the row count with the 29
    // loaded bookings proves that it was dropped.
    CBuchung spaet;   // outside the period: left out
    spaet.m_datum = CDatum(1, 1, 2025);
    buchungen.push_back(&spaet);
    const CZeitraum jahr = Jahr(2024).m_zeitraum;

    MessageCapture messages;
    // The supplier name comes from the last argument: the folder and the ending .2024.tvl are cut
    // off, leaving Meine Firma.
    ASSERT_TRUE(WriteGdpduExport(CString(folder + "/index.xml"), buchungen, jahr, "/daten/Meine Firma.2024.tvl"));
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(ValidatesAgainstDtd(folder)) << FileText(folder + "/xmllint.txt");
    EXPECT_EQ(FileText(folder + "/gdpdu-01-08-2002.dtd"), FileText(std::string(kResources) + "/gdpdu-01-08-2002.dtd"));

    const std::string index = FileText(folder + "/index.xml");
    EXPECT_TRUE(Contains(index, "<Name>Meine Firma</Name>"));
    EXPECT_TRUE(Contains(index, "<Comment>Buchhaltungsdateien " + Cp(jahr.GetCaption()) + "</Comment>"));
    EXPECT_TRUE(Contains(index, "<URL>Konten.csv</URL>"));
    EXPECT_TRUE(Contains(index, "<URL>Buchungen.csv</URL>"));

    const std::vector<std::string> konten = ReadCrLfLines(folder + "/Konten.csv");
    ASSERT_EQ(konten.size(), 15u);
    EXPECT_EQ(konten.front(), "1000;\"Kasse\"");
    EXPECT_EQ(konten[1], "1200;\"Bank\"");
    EXPECT_EQ(konten.back(), "8400;\"Erloese 19 %\"");

    const std::vector<std::string> rows = ReadCrLfLines(folder + "/Buchungen.csv");
    ASSERT_EQ(rows.size(), owned.size());
    ASSERT_EQ(rows.size(), 29u);
    // Row i is booking i of the list: id, date and text agree.
    for (size_t i = 0; i < rows.size(); ++i) {
        // SplitFields knows nothing of quotes, so the count of 14 holds only while no text in the
        // sample bookings contains a semicolon.
        const std::vector<std::string> f = SplitFields(rows[i]);
        ASSERT_EQ(f.size(), 14u) << rows[i];
        EXPECT_EQ(f[0], std::to_string(owned[i]->GetId()));
        EXPECT_EQ(f[1], Cp(owned[i]->m_datum.FormatIso()));
        EXPECT_EQ(f[12], Cp(owned[i]->m_erfassungsdatum.FormatIso()));   // the day it was entered
    }
    EXPECT_EQ(SplitFields(rows[0])[12], "2024-01-07");
    EXPECT_EQ(SplitFields(rows[1])[12], "0000-00-00");
    // Id left out: the fields from Datum on.
    // Id left out: the fields from Datum to Buchungstext; MwSt is the VAT
    // amount (on top of the amount for an EU acquisition), the rate follows
    // the entry date.
    struct Row { const char* text; const char* want; const char* satz; };
    // VAT is contained in a gross amount: 119,00 at 19 % holds 19,00, and 100,00 holds 15,97. For
    // the EU acquisition it is added on top: 19 % of 1,50 is 0,285, rounded to 0,29.
    const Row kRows[] = {
        {"\"Verkauf\"", "2024-01-05;1000;8400;119,00;\"S\";\"EUR\";19,00;1;\"\";\"\";\"Verkauf\"", "19,00"},
        {"\"Gutschrift\"", "2024-03-15;1000;8400;11,90;\"H\";\"EUR\";1,90;7;\"\";\"\";\"Gutschrift\"", "19,00"},
        {"\"Ohne Konto\"", "2024-04-10;1000;0;50,00;\"S\";\"EUR\";0,00;8;\"\";\"\";\"Ohne Konto\"", "0,00"},
        {"\"Lieferung Frankreich\"", "2024-04-05;1200;8125;1500,00;\"S\";\"EUR\";0,00;0;\"\";\"FR12345678901\";"
                                     "\"Lieferung Frankreich\"", "0,00"},
        {"\"Shop AT\"", "2024-05-15;1200;8320;240,00;\"S\";\"EUR\";40,00;0;\"AT\";\"\";\"Shop AT\"", "20,00"},
        {"\"Kleinteil EU\"", "2024-06-20;1200;3425;1,50;\"H\";\"EUR\";0,29;0;\"\";\"ATU1\";\"Kleinteil EU\"", "19,00"},
        {"\"Umbuchung\"", "2024-06-30;4930;3400;100,00;\"H\";\"EUR\";15,97;0;\"\";\"\";\"Umbuchung\"", "19,00"},
    };
    for (const Row& r : kRows) {
        // Field 11 still carries its quotes, which is why the texts in the table above have them
        // too. The first match is taken, so each text should occur once among the bookings.
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const std::string& l) { return SplitFields(l)[11] == r.text; });
        ASSERT_NE(it, rows.end()) << r.text;
        const std::string line = it->substr(it->find(';') + 1);
        // The inner rfind finds the last semicolon, and the outer one starts just before it to
        // find the one before. Cutting there removes the entry date and the rate, which are
        // compared on their own.
        EXPECT_EQ(line.substr(0, line.rfind(';', line.rfind(';') - 1)), r.want);
        EXPECT_EQ(SplitFields(*it)[13], r.satz) << r.text;
    }
}

TEST_F(MusterBuchhaltungTest, GdpduExportFailsWithoutTheDtd)
{
    QTemporaryDir install, dir;
    // The install folder is new and empty, so the export finds no DTD to copy.
    SetProgramFolders(UserFolder(), install.path().toUtf8().constData());
    MessageCapture messages;
    const std::string folder = dir.path().toStdString();
    EXPECT_FALSE(WriteGdpduExport(CString(folder + "/index.xml"), {}, Jahr(2024).m_zeitraum, "x.tvl"));
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would then look in a temporary folder that is already deleted.
    SetProgramFolders(UserFolder(), kResources);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(Contains(messages.Texts()[0], "gdpdu-01-08-2002.dtd"));
    EXPECT_TRUE(FileExists(CString(folder + "/Buchungen.csv")));   // the data files come first
}
