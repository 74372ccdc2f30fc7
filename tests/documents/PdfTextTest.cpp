/*
 * Checks how dates, gross amounts and VAT rates are read from the text of receipts. Some tests
 * write a receipt with the program's PDF writer and extract its text again; others feed page text
 * or bare strings into CPdfText and so reach single rules without a file. CPdfText holds its runs
 * in parallel lists of text, packed position and page, which the search methods then go through.
 * Date order and decimal mark are settings outside these objects, so tests that depend on them set
 * them before they read anything.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "documents/PdfReader.h"
#include "documents/PdfText.h"
#include "documents/PdfWriter.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"

namespace {

// One text of a receipt: left edge and base line from the page's top.
struct Item { int x, y; const char* text; };

// Writes a one-page A4 receipt with the program's own PDF writer.
bool WriteReceipt(const std::string& path, const std::vector<Item>& items)
{
    // Turns distances from the top into PDF coordinates, which count from the bottom of the
    // 842-point page.
    CPdfWriter w;
    w.BeginDocument(595, 842);
    for (const Item& item : items) {
        // Items less than 60 from the top, such as the sender at 40, get font 1 and the others
        // font 0, so the receipts mix two fonts.
        w.SetFont(item.y < 60 ? 1 : 0, 10);
        // The second value is the base line and the fourth lies 12 points above it: an item at y =
        // 100 gets 742 and 754. The position test below relies on that 742.
        RECT r{item.x, 842 - item.y, 560, 842 - item.y + 12};
        w.WriteText(item.text, r, 0);
    }
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path.c_str());
}

// One receipt with the values that must be recognised in it; "what" appears in the message when a
// check fails.
struct Receipt {
    const char* what;
    std::vector<Item> items;
    CDatum datum;
    // In cents and signed: 148750 stands for 1.487,50 and the credit note's -5950 for -59,50.
    int brutto;
    // In hundredths of a percent, so 1900 is 19 % and 700 is 7 %.
    int satz;
};

// Receipts as invoicing programs lay them out: labels and values in
// columns, delivery and due dates beside the invoice date, net, VAT and
// gross lines.
const Receipt kReceipts[] = {
    {"German invoice, due and delivery date later than the invoice date",
     {{50, 40, "Muster Software GmbH"}, {50, 100, "Rechnung Nr. 2024-117"},
      {350, 100, "Rechnungsdatum:"}, {460, 100, "12.03.2024"}, {350, 114, "Lieferdatum:"}, {460, 114, "15.03.2024"},
      {350, 128, "F\xE4llig am:"}, {460, 128, "11.04.2024"},
      {50, 200, "Beratung 10 Std."}, {460, 200, "1.250,00 EUR"},
      {50, 230, "Nettobetrag"}, {460, 230, "1.250,00 EUR"},
      {50, 244, "zzgl. 19 % MwSt."}, {460, 244, "237,50 EUR"},
      {50, 258, "Gesamtbetrag"}, {460, 258, "1.487,50 EUR"},
      {50, 300, "Zahlbar bis 11.04.2024 ohne Abzug. Skonto 2 % bei Zahlung bis 20.03.2024"}},
     {12, 3, 2024}, 148750, 1900},
    {"English invoice, day first, pound sign and comma thousands",
     {{50, 40, "Harbour Supplies Ltd"}, {50, 100, "Invoice date 05/02/2024"}, {50, 114, "Due date 05/03/2024"},
      {50, 200, "Subtotal"}, {460, 200, "\xA3" "1,200.00"}, {50, 214, "VAT 20%"}, {460, 214, "\xA3" "240.00"},
      {50, 228, "Amount due"}, {460, 228, "\xA3" "1,440.00"}},
     {5, 2, 2024}, 144000, 2000},
    {"shop receipt with a plain date, 7 % written without a blank",
     {{50, 40, "B\xE4" "ckerei Korn"}, {50, 80, "Datum 07.11.2023 10:42"},
      {50, 100, "2 Br\xF6tchen"}, {200, 100, "1,20"}, {50, 114, "Kaffee"}, {200, 114, "2,80"},
      {50, 140, "Summe EUR"}, {200, 140, "4,00"}, {50, 160, "enth. 7% MwSt 0,26"}},
     {7, 11, 2023}, 400, 700},
    {"mixed rates: the rate with the larger VAT amount",
     {{50, 40, "B\xFC" "robedarf Lenz"}, {50, 90, "Rechnung vom 28.02.2024"},
      {50, 200, "Netto 7 %"}, {300, 200, "100,00"}, {50, 214, "Netto 19 %"}, {300, 214, "200,00"},
      {50, 228, "MwSt 7 %"}, {300, 228, "7,00"}, {50, 242, "MwSt 19 %"}, {300, 242, "38,00"},
      {50, 262, "Rechnungsbetrag"}, {300, 262, "345,00 EUR"}},
     {28, 2, 2024}, 34500, 1900},
    {"credit note with a negative total",
     {{50, 40, "Gutschrift G-0042"}, {50, 90, "Datum: 14.06.2024"}, {50, 104, "zur Rechnung vom 02.06.2024"},
      {50, 200, "Netto"}, {300, 200, "-50,00 EUR"}, {50, 214, "19 % USt"}, {300, 214, "-9,50 EUR"},
      {50, 234, "Total"}, {300, 234, "-59,50 EUR"}},
     {14, 6, 2024}, -5950, 1900},
    {"French invoice, Montant TTC, due date",
     {{50, 40, "Atelier Dubois SARL"}, {50, 90, "Date de facture : 02/09/2024"},
      {50, 104, "Date d'\xE9" "ch\xE9" "ance : 02/10/2024"},
      {50, 200, "Total HT"}, {300, 200, "500,00 \x80"}, {50, 214, "TVA 20 %"}, {300, 214, "100,00 \x80"},
      {50, 234, "Montant TTC"}, {300, 234, "600,00 \x80"}},
     {2, 9, 2024}, 60000, 2000},
    {"Dutch invoice, Te betalen",
     {{50, 40, "Van Dijk B.V."}, {50, 90, "Factuurdatum 15-01-2024"}, {50, 104, "Vervaldatum 29-01-2024"},
      {50, 200, "Subtotaal"}, {300, 200, "\x80 80,00"}, {50, 214, "BTW 21%"}, {300, 214, "\x80 16,80"},
      {50, 234, "Te betalen"}, {300, 234, "\x80 96,80"}},
     {15, 1, 2024}, 9680, 2100},
    {"label above its value, total without thousands mark but above a larger item count",
     {{50, 40, "Elektro Brandt"}, {350, 90, "Rechnungsdatum"}, {450, 90, "Kunde"},
      {350, 104, "30.04.2024"}, {450, 104, "10.234"},
      {50, 200, "Kabel 3x1,5 100 m"}, {300, 200, "89,90"},
      {50, 214, "zu zahlen"}, {300, 214, "106,98 EUR"}, {50, 228, "inkl. 19 % MwSt. 17,08 EUR"}},
     {30, 4, 2024}, 10698, 1900},
};

}  // namespace

// Takes each receipt through writing, extraction and the three searches. The layouts hold rival
// values on purpose: later due dates, net sums, a second VAT rate. With 7,00 at 7 % and 38,00 at
// 19 %, for example, the expected rate is 1900.
TEST(PdfText, ReceiptsWrittenAsPdfAreRecognised)
{
    // Date order and decimal mark outlive a test, so they are set here and not taken as another
    // test left them.
    SetDatumFormat(0);
    GetDecimalMark(",");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Receipt& r : kReceipts) {
        // A new name for each receipt, so no case can read the file of the one before.
        const std::string path = dir.filePath(QString("beleg%1.pdf").arg(++n)).toStdString();
        ASSERT_TRUE(WriteReceipt(path, r.items)) << r.what;
        CPdfText text;
        ASSERT_TRUE(ExtractPdfText(path.c_str(), text)) << r.what;
        EXPECT_EQ(text.FindRechnungsDatum(), r.datum) << r.what << ": " << text.FindRechnungsDatum().FormatDotted();
        EXPECT_EQ(text.FindBruttoBetrag(), r.brutto) << r.what;
        EXPECT_EQ(text.FindUstSatz(), r.satz) << r.what;
    }
}

TEST(PdfText, PageTextRunsKeepTheirPosition)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("pos.pdf").toStdString();
    ASSERT_TRUE(WriteReceipt(path, {{72, 100, "Gesamtbetrag"}, {400, 100, "119,00 EUR"}}));
    CPdfText text;
    ASSERT_TRUE(ExtractPdfText(path.c_str(), text));
    ASSERT_EQ(text.GetRunCount(), 2);
    EXPECT_STREQ(text.m_texts.GetAt(0), "Gesamtbetrag");
    // A position packs x into the low 16 bits and y into the high 16 bits. The tolerance allows
    // for small shifts between writing and extraction.
    EXPECT_NEAR(int(text.m_positions.GetAt(0) & 0xFFFF), 72, 2);
    // The item was placed 100 from the top, and 842 - 100 = 742.
    EXPECT_NEAR(int(text.m_positions.GetAt(0) >> 16), 742, 3);  // base line, from the bottom
    // The point lies 5 to the right of the second run's start and 3 above its base line, so a hit
    // need not match the stored position exactly.
    EXPECT_STREQ(text.GetTextAt(0, 405, 745), "119,00 EUR");
    EXPECT_TRUE(text.GetTextAt(1, 405, 745).IsEmpty());  // no runs on page 2
    CPdfText none;
    EXPECT_FALSE(ExtractPdfText(dir.filePath("missing.pdf").toStdString().c_str(), none));
}

// Feeds page text in the line form x, y, three further fields and a quoted text. Lines are dropped
// when they have no quoted text, just blanks or nothing but quotes in it, or are empty. The last
// line counts although no line end follows it.
TEST(PdfText, PageTextLines)
{
    CPdfText t;
    t.AddPageText("10,20,a,b,c\n10,20,a,b,c,\"Summe\"\n5,6,a,b,c,\"  \"\n7,8,a,b,c,\"\"\"\"\n\n"
                  "123.45,70000,a,b,c,\"Gr\xC3\xBC\xC3\x9F" "e\"", 2);
    ASSERT_EQ(t.GetRunCount(), 2);
    EXPECT_STREQ(t.m_texts.GetAt(0), "Summe");
    EXPECT_EQ(t.m_positions.GetAt(0), DWORD(20 << 16 | 10));
    EXPECT_STREQ(t.m_texts.GetAt(1), "Gr\xFC\xDF" "e");         // UTF-8 in, Windows-1252 kept
    // 70000 is 65536 + 4464, so 4464 remains as y; the fraction of 123.45 is dropped as well.
    EXPECT_EQ(t.m_positions.GetAt(1), DWORD(70000u << 16 | 123));  // y cut to 16 bits by the shift
    EXPECT_EQ(t.m_pages.GetAt(1), 2u);
}

TEST(PdfText, RulesOfTheSimpleReadings)
{
    SetDatumFormat(0);
    GetDecimalMark(",");
    // Fills the three lists directly, one run per string, without passing through AddPageText.
    // They must grow together, because a run is the entries at the same index. Position and page
    // are 0, so these checks rest on the words alone.
    auto make = [](std::vector<const char*> texts) {
        CPdfText t;
        for (const char* s : texts)
            t.m_texts.Add(s), t.m_positions.Add(0), t.m_pages.Add(0);
        return t;
    };
    // Dates: the latest wins; the Part's words only.
    EXPECT_EQ(FindBelegDatum(make({"Rechnung vom 03.04.2023 Lieferung 05.04.2023"})), CDatum(5, 4, 2023));
    EXPECT_EQ(FindBelegDatum(make({"Datum 1.2.3"})).IsSet(), false);
    struct DateCase { const char* word; bool ok; CDatum want; };
    // A day past the end of its month is moved back to the last one: 31.02.2023 becomes the 28th,
    // and in the leap year 2024 the 30th becomes the 29th. Year-first order, a trailing point and
    // 1.2.24 are refused, although 01/02/24 with two digits throughout is accepted.
    const DateCase kDates[] = {{"01.02.2024", true, {1, 2, 2024}}, {"1.2.2024", true, {1, 2, 2024}},
                               {"01/02/24", true, {1, 2, 2024}},   {"31.02.2023", true, {28, 2, 2023}},
                               {"30.02.2024", true, {29, 2, 2024}}, {"2024-02-01", false, {}},
                               {"01.02.2024.", false, {}},          {"1.2.24", false, {}}};
    for (const DateCase& c : kDates) {
        CDatum d;
        EXPECT_EQ(ParseDatumWord(c.word, d), c.ok) << c.word;
        if (c.ok) {
            EXPECT_EQ(d, c.want) << c.word;
        }
    }
    // Format 3 reads the month first: 04.05.2023 is the 5th of April, and CDatum takes day, month,
    // year. Format 0 is put back afterwards for the checks and tests that follow.
    SetDatumFormat(3);
    CDatum us;
    EXPECT_TRUE(ParseDatumWord("04.05.2023", us));
    EXPECT_EQ(us, CDatum(5, 4, 2023));
    SetDatumFormat(0);

    // Amounts.
    CPdfText sum = make({"Summe 12,50 EUR Gesamt 1.234,56"});
    EXPECT_EQ(sum.FindMaxBetrag(), 123456);
    // After the search the object itself lists the amounts found, in reading order and as digits
    // without marks.
    ASSERT_EQ(sum.GetSize(), 2);
    EXPECT_STREQ(sum.GetAt(0), "1250");
    EXPECT_STREQ(sum.GetAt(1), "123456");
    EXPECT_EQ(make({"12.345.678,90"}).FindMaxBetrag(), 67890);
    // With a decimal comma set, 1,234.56 is no amount and gives 0, the result for nothing found.
    EXPECT_EQ(make({"1,234.56"}).FindMaxBetrag(), 0);
    EXPECT_EQ(make({"1.234,56"}).FindRechnungsBetrag(), 123456);
    EXPECT_EQ(make({"1,234.56"}).FindRechnungsBetrag(), 0);
    // An amount needs two decimals here, so 12,5 does not count; a blank between the thousands, as
    // in the next check, does.
    EXPECT_EQ(make({"12,5"}).FindRechnungsBetrag(), 0);
    EXPECT_EQ(make({"1 234,56"}).FindRechnungsBetrag(), 123456);

    // Rates.
    EXPECT_EQ(make({"16 %", "7 %"}).FindMwStSatz(), 700);
    // Both spellings occur, with and without a blank before the sign. A lone 7% gives 0 and so
    // does 30 %, while 5,5 % becomes 550.
    EXPECT_EQ(make({"19%", "7%"}).FindMwStSatz(), 1900);
    EXPECT_EQ(make({"7%"}).FindMwStSatz(), 0);
    EXPECT_EQ(make({"5,5 %"}).FindMwStSatz(), 550);
    EXPECT_EQ(make({"30 %"}).FindMwStSatz(), 0);

    // Words.
    CString rest = "  ab  cd ";
    // Each call cuts the word it returns off rest, so the three calls walk through the string; the
    // empty result marks its end.
    EXPECT_STREQ(TakeNextWord(rest), "ab");
    EXPECT_STREQ(TakeNextWord(rest), "cd");
    EXPECT_STREQ(TakeNextWord(rest), "");
}

TEST(PdfText, TextAtPrefersTheNearestRun)
{
    // The three runs overlap around the point asked for. "X" starts 3 below it, "Mitte" 10 to the
    // left and 4 below, and the long run 60 to the left.
    CPdfText t;
    t.AddPageText("0,100,a,b,c,\"Gesamtbetrag und mehr\"\n50,100,a,b,c,\"Mitte\"\n60,101,a,b,c,\"X\"", 0);
    // (60, 104) lies in the boxes of the first two runs; "X" is nearest.
    EXPECT_STREQ(t.GetTextAt(0, 60, 104), "X");
    EXPECT_STREQ(t.GetTextAt(-1, 0, 100), "Gesamtbetrag und mehr");
}

TEST(PdfText, TypesetMinusSignsAndThinBlanksReadAsAmounts)
{
    // The run is UTF-8, as extraction delivers it, and want is the amount in cents. Literals are
    // split after an escape where the next character is a digit, which would otherwise be read as
    // part of it.
    struct Case { const char* what; const char* run; int want; };
    const Case cases[] = {
        {"minus sign", "\xE2\x88\x92" "8,79 \xE2\x82\xAC", -879},
        {"minus sign behind", "8,79\xE2\x88\x92", -879},
        {"fullwidth hyphen-minus", "\xEF\xBC\x8D" "8,79", -879},
        {"narrow no-break space in thousands", "1\xE2\x80\xAF" "234,56", 123456},
        {"no-break space in thousands", "1\xC2\xA0" "234,56", 123456},
        {"thin space in thousands", "12\xE2\x80\x89" "345,00", 1234500},
        {"plain hyphen", "-8,79", -879},
    };
    for (const Case& c : cases) {
        CPdfText t;
        // Label and value are two runs on the same base line, 300 apart, so the amount is found
        // through its label as on a real receipt.
        const std::string page = std::string("100,700,a,b,c,\"Gesamtbetrag\"\n400,700,a,b,c,\"") + c.run + "\"\n";
        t.AddPageText(page.c_str(), 0);
        EXPECT_EQ(t.FindBruttoBetrag(), c.want) << c.what;
    }
}
