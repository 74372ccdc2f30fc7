// The labelled readings of a receipt, one table per kind of label and
// value that invoices write: whole-word labels, the invoice's own date
// against dates it refers to, month names, month-first dates, qualifiers,
// values set lower than their label, totals and what is to be paid, split
// words, column heads, credit notes, VAT rates; and the documents inbox
// reading the same.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "BelegGenerator.h"
#include "documents/ImapCache.h"
#include "documents/ImapMail.h"
#include "documents/PdfText.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"

namespace {

// One run of the text layer: left edge and base line from the page's top.
struct TextRun { int x, y; const char* text; };

// Builds the text layer in memory, so that a case can place its words exactly and needs no PDF
// file. The order of the runs is kept as given, which lets a case list them in another order than
// they stand on the page.
CPdfText Page(const std::vector<TextRun>& runs)
{
    CPdfText t;
    for (const TextRun& r : runs) {
        // Texts, positions and pages are parallel arrays: the three Adds belong together, so that
        // one index means the same run in each.
        t.m_texts.Add(r.text);
        // The high word holds the height from the page's bottom, the low word the left edge. A run
        // at x 440, y 110 is stored as 732 and 440, 842 points being the height of an A4 page. A y
        // above 842 would wrap around, so cases must stay within it.
        t.m_positions.Add(DWORD(842 - r.y) << 16 | DWORD(r.x));
        t.m_pages.Add(0);
    }
    return t;
}

// The two settings are made anew before every test, so no test depends on what an earlier one left
// behind.
class BelegLesen : public testing::Test {
protected:
    void SetUp() override
    {
        SetDatumFormat(0);
        GetDecimalMark(",");
    }
};

// The description is printed when a case fails, and is the way to tell which row of a table it
// was.
struct DateCase { const char* what; std::vector<TextRun> runs; CDatum want; };

void CheckDates(const std::vector<DateCase>& cases)
{
    // EXPECT rather than ASSERT, so that one wrong case does not hide the ones after it.
    for (const DateCase& c : cases) {
        const CDatum got = Page(c.runs).FindRechnungsDatum();
        EXPECT_EQ(got, c.want) << c.what << ": " << got.FormatDotted().GetString();
    }
}

// The wanted amount is in cents and carries its sign: 12000 is 120,00, and a credit note is below
// zero.
struct AmountCase { const char* what; std::vector<TextRun> runs; int want; };

void CheckAmounts(const std::vector<AmountCase>& cases)
{
    for (const AmountCase& c : cases)
        EXPECT_EQ(Page(c.runs).FindBruttoBetrag(), c.want) << c.what;
}

}  // namespace

TEST_F(BelegLesen, DateLabelsAreWholeWords)
{
    // In the first four pages a date that is not the invoice's stands above the right one, so
    // taking the first date would fail. "Updatedatum" ends in "datum" just as "Belegdatum" does,
    // yet only the latter may count as a label; the last case keeps a strict whole-word rule from
    // losing such compounds.
    CheckDates({
        {"a viewer's \"XML-Daten\" over its stylesheet's date",
         {{40, 22, "Visualisierung der XML-Daten"}, {40, 32, "Stylesheet Version 1.2 (15.06.2021)"},
          {330, 110, "Datum:"}, {440, 110, "12.03.2024"}},
         {12, 3, 2024}},
        {"\"Updatedatum\" in the header",
         {{40, 22, "Updatedatum 01.03.2023"}, {330, 110, "Datum"}, {440, 110, "12.03.2024"}},
         {12, 3, 2024}},
        {"a hyphenated \"Update-Datum\"",
         {{40, 22, "Update-Datum: 2020-06-30"}, {330, 110, "Datum"}, {440, 110, "12.03.2024"}}, {12, 3, 2024}},
        {"\"Date\" inside \"Update\"",
         {{40, 22, "Update 2023-03-01"}, {40, 100, "Invoice"}, {330, 110, "Date:"}, {440, 110, "2024-03-12"}},
         {12, 3, 2024}},
        {"German compounds still are labels",
         {{330, 110, "Belegdatum"}, {440, 110, "05.02.2024"}, {330, 124, "Lieferdatum"}, {440, 124, "01.02.2024"}},
         {5, 2, 2024}},
    });
}

TEST_F(BelegLesen, TheInvoicesOwnDateWinsOverAReferencedOne)
{
    // "vom" introduces both the invoice's own date and that of the paper it refers to, so the word
    // alone cannot decide; the title line has to win. In the English case 02/20/2024 can only be
    // month first, which makes 03/12/2024 the 12th of March, while 20/02/2024 makes the French
    // 12/03/2024 the same day.
    CheckDates({
        {"title line against a prepayment invoice in the body",
         {{40, 215, "Rechnung Nr. 2024-117 vom 12.03.2024"},
          {40, 275, "Wir berechnen Ihnen gem\xE4\xDF unserer Abschlagsrechnung vom 05.01.2024:"}},
         {12, 3, 2024}},
        {"final invoice against a part invoice",
         {{40, 215, "Schlussrechnung Nr. 5 vom 12.03.2024"}, {300, 400, "abzgl. Teilrechnung vom 01.02.2024"}},
         {12, 3, 2024}},
        {"English title line",
         {{40, 215, "Invoice No. 4711 dated 03/12/2024"}, {40, 275, "Your order of 02/20/2024"}, {40, 300, "Total"}},
         {12, 3, 2024}},
        {"French title line",
         {{40, 215, "Facture n\xB0 88 du 12/03/2024"}, {40, 275, "Votre commande du 20/02/2024"}}, {12, 3, 2024}},
    });
}

TEST_F(BelegLesen, DatesWithMonthNames)
{
    // Covers full, accented and shortened month names with the day before or after them, the
    // French ordinal "1er", and an ISO date with a time joined to it by a T.
    CheckDates({
        {"German", {{330, 110, "Rechnungsdatum:"}, {440, 110, "24. Januar 2014"}}, {24, 1, 2014}},
        {"German umlaut", {{40, 110, "Datum 11. M\xE4rz 2014"}}, {11, 3, 2014}},
        {"English month first", {{40, 110, "Invoice date: March 11, 2017"}}, {11, 3, 2017}},
        {"English day first", {{40, 110, "Date of issue 3 February 2021"}}, {3, 2, 2021}},
        {"French", {{40, 110, "Date de facture : 11 mars 2017"}}, {11, 3, 2017}},
        {"French accent", {{40, 110, "Date : 1er f\xE9vrier 2019"}}, {1, 2, 2019}},
        {"cut month", {{40, 110, "Invoice date 11-Mar-2017"}}, {11, 3, 2017}},
        {"ISO with a time", {{40, 110, "Issue date 2017-03-11T09:30:00"}}, {11, 3, 2017}},
    });
}

TEST_F(BelegLesen, MonthFirstDatesFollowTheDocument)
{
    // The same 11/03/2017 is read as 3 November or 11 March, depending on the rest of the page.
    // Dollars speak for the month first and pounds for the day first, but another slashed date
    // outweighs the currency: 12/18 must be month first, 25/03 day first even beside a dollar
    // sign. A dotted date such as 15.06.2021 is no such evidence, as it is day first anyway.
    CheckDates({
        {"an English invoice in dollars",
         {{40, 100, "Invoice Date 11/03/2017"}, {300, 300, "Total"}, {500, 300, "$100.00"}}, {3, 11, 2017}},
        {"another date's day settles the order",
         {{40, 100, "Invoice Date 11/03/2017"}, {40, 114, "Due Date 12/18/2017"}, {300, 300, "Total \x80 100.00"}},
         {3, 11, 2017}},
        {"a British invoice in pounds",
         {{40, 100, "Invoice Date 11/03/2017"}, {300, 300, "Total"}, {500, 300, "\xA3" "100.00"}}, {11, 3, 2017}},
        {"an English invoice whose other date puts the day first",
         {{40, 100, "Invoice Date 11/03/2017"}, {40, 114, "Due Date 25/03/2017"}, {300, 300, "Total $100.00"}},
         {11, 3, 2017}},
        {"a German invoice", {{40, 100, "Rechnungsdatum 11/03/2017"}, {300, 300, "Gesamtbetrag 100,00"}},
         {11, 3, 2017}},
        {"a viewer's dotted stamp does not settle a US invoice's order",
         {{40, 22, "Stylesheet Version 1.2 (15.06.2021)"}, {40, 100, "Invoice Date 11/03/2017"},
          {300, 300, "Total $100.00"}},
         {3, 11, 2017}},
    });
}

TEST_F(BelegLesen, QualifiersAfterTheLabelAndValuesSetLower)
{
    // "Kunde seit 01.01.2015" stands above the label, so a label that finds no value would show up
    // as 2015. Where heads stand over values, the column counts before the line: Lieferdatum's
    // date on the label's own line must not be taken. In the last case the value at 440 is 40
    // points from both heads, Datum at 400 and Seite at 480, so the left edges' distance alone
    // does not decide.
    CheckDates({
        {"a delivery date's qualifier after \"Date\"",
         {{40, 100, "Date of delivery 2020-11-10"}, {40, 114, "Date 2020-11-12"}}, {12, 11, 2020}},
        {"\"Datum der Lieferung\"",
         {{40, 100, "Datum der Lieferung: 10.11.2020"}, {40, 114, "Datum: 12.11.2020"}}, {12, 11, 2020}},
        {"the value five points below the label's base line",
         {{40, 60, "Kunde seit 01.01.2015"}, {330, 110, "Rechnungsdatum"}, {440, 115, "12.03.2024"}},
         {12, 3, 2024}},
        {"a label over its value",
         {{40, 60, "Kunde seit 01.01.2015"}, {170, 240, "Rechnungsdatum"}, {300, 240, "Lieferdatum"},
          {170, 252, "12.03.2024"}, {300, 252, "10.03.2024"}},
         {12, 3, 2024}},
        {"a label over its value, another label's date beside it",
         {{40, 240, "Rechnungsdatum"}, {300, 240, "Lieferdatum 10.03.2024"}, {40, 252, "12.03.2024"}}, {12, 3, 2024}},
        {"a right-aligned value under its head",
         {{400, 240, "Datum"}, {480, 240, "Seite"}, {440, 252, "12.03.2024"}, {520, 252, "1"}}, {12, 3, 2024}},
    });
}

TEST_F(BelegLesen, TotalsAreWholeLabels)
{
    // The wrong candidate comes first on each page. 159,90 less 30 % (47,97) is 111,93, so the
    // largest amount is not the total there, and neither may "Gesamtbetrag" count when its
    // qualifier makes it a sum of charges and allowances.
    CheckAmounts({
        {"the sum of charges and allowances is no total",
         {{300, 400, "Gesamtbetrag der Zu-/Abschl\xE4ge"}, {540, 400, "-14,73"}, {300, 415, "Summe"},
          {540, 415, "120,00"}},
         12000},
        {"a unit price \"Bruttopreis\" is no total",
         {{40, 300, "Bruttopreis 159,90"}, {300, 400, "Rabatt 30 %"}, {540, 400, "-47,97"}, {300, 415, "Summe"},
          {540, 415, "111,93"}},
         11193},
        {"a label inside a word (\"Subtotal\") is none",
         {{300, 400, "Subtotal 200,00"}, {300, 415, "Total"}, {540, 415, "238,00"}}, 23800},
    });
}

TEST_F(BelegLesen, WordsSplitByTheTextLayerAreJoined)
{
    // If the cut label were missed, another amount would be returned: 1.380,00 from the intact
    // "Gesamtbetrag" in the first case, or the larger 250,00 of the positions in the second. That
    // is why each page carries such a rival.
    CheckAmounts({
        {"Zahlbetr ag",
         {{300, 400, "Gesamtbetrag"}, {540, 400, "1.380,00"}, {300, 415, "abzgl. Anzahlung"}, {540, 415, "-690,00"},
          {300, 430, "Zahlbetr ag"}, {540, 430, "690,00"}},
         69000},
        {"Br uttosumme",
         {{300, 400, "Summe Positionen"}, {540, 400, "250,00"}, {300, 415, "Br uttosumme"}, {540, 415, "238,00"}},
         23800},
    });
}

TEST_F(BelegLesen, TotalsUnderTheirColumnHead)
{
    // 168,07 net and 31,93 tax make the 200,00 under "Endbetrag", whose left edge lies 43 points
    // right of its head, so heads and values cannot be matched by equal x. "Gesamt" over an item's
    // 900,00 lines up exactly and still must lose to "Zu zahlen".
    CheckAmounts({
        {"Endbetrag over its amount, a larger item above",
         {{40, 300, "Beratung"}, {540, 300, "500,00"}, {40, 314, "Anzahlung"}, {540, 314, "-300,00"},
          {240, 400, "Nettobetrag"}, {340, 400, "USt 19 %"}, {440, 400, "Endbetrag"},
          {283, 414, "168,07 EUR"}, {395, 414, "31,93 EUR"}, {483, 414, "200,00 EUR"}},
         20000},
        {"an item table's \"Gesamt\" head is no total",
         {{300, 280, "Menge"}, {400, 280, "Einzelpreis"}, {510, 280, "Gesamt"}, {300, 294, "1"}, {375, 294, "900,00"},
          {510, 294, "900,00"}, {300, 400, "abzgl. Anzahlung"}, {540, 400, "-800,00"}, {300, 415, "Zu zahlen"},
          {540, 415, "100,00"}},
         10000},
    });
}

TEST_F(BelegLesen, EnglishAndFrenchTotals)
{
    // The amounts use a point or a comma for the cents and a comma or a space for the thousands,
    // although SetUp sets the comma as decimal mark. The separators therefore have to be judged
    // from the amount itself: 1,200.00 and 1 190,00 are both above a thousand.
    CheckAmounts({
        {"Due payable", {{40, 300, "Consulting 600.00"}, {40, 314, "Discount -28.96"}, {300, 400, "Due payable: 571.04 \x80"}},
         57104},
        {"Amount due", {{40, 300, "Licence 1,200.00"}, {300, 400, "Payment received -600.00"}, {300, 415, "Amount due"},
                        {540, 415, "$600.00"}},
         60000},
        {"Net \xE0 payer over Total TTC",
         {{300, 400, "Total TTC"}, {540, 400, "960,00 \x80"}, {300, 415, "Acompte vers\xE9"}, {540, 415, "-480,00 \x80"},
          {300, 430, "Net \xE0 payer"}, {540, 430, "480,00 \x80"}},
         48000},
        {"Total to pay", {{40, 300, "Service 1 300,00"}, {300, 400, "Total to pay"}, {540, 400, "1 190,00"}}, 119000},
    });
}

TEST_F(BelegLesen, WhatIsToBePaidWinsAndACreditNoteIsNegative)
{
    // After a prepayment the remainder counts: 1.190,00 less 500,00 is 690,00. A credit note turns
    // an unsigned 59,50 into -5950, but an amount already printed as -59.50 must not be turned
    // again. "Gutschrift" within an item line leaves the invoice positive.
    CheckAmounts({
        {"after a prepayment",
         {{300, 400, "Gesamtbetrag"}, {540, 400, "1.190,00 EUR"}, {300, 415, "abzgl. Anzahlung vom 01.02.2024"},
          {540, 415, "-500,00 EUR"}, {300, 430, "Zu zahlen"}, {540, 430, "690,00 EUR"}},
         69000},
        {"a credit note printed without signs",
         {{40, 215, "Gutschrift G-0042"}, {300, 400, "Gesamtbetrag"}, {540, 400, "59,50 EUR"}}, -5950},
        {"a credit note printed with signs",
         {{40, 215, "Credit note 17"}, {300, 400, "Total"}, {540, 400, "-59.50"}}, -5950},
        {"\"Gutschrift\" as an item of an invoice",
         {{40, 215, "Rechnung 17"}, {40, 300, "abzgl. Gutschrift aus Rechnung 12"}, {300, 400, "Gesamtbetrag"},
          {540, 400, "59,50 EUR"}},
         5950},
    });
}

TEST_F(BelegLesen, OnlyAPercentageOnAVatLineIsTheRate)
{
    struct Case { const char* what; std::vector<TextRun> runs; int want; };
    // Rates are in hundredths of a percent, and -1 means none found, which keeps 0 free for a true
    // 0 %. With several rates the larger tax amount decides, not the order or the larger
    // percentage: 38,00 at 19 % beats 7,00 at 7 %. A percentage needs a VAT word on its line, be
    // it in another run, and "Netto" or an insurance tax does not suffice.
    const Case kCases[] = {
        {"0 % is a rate", {{300, 400, "USt 0 %"}, {540, 400, "0,00"}}, 0},
        {"a tax-exempt delivery is 0 %",
         {{40, 500, "Steuerfreie innergemeinschaftliche Lieferung gem\xE4\xDF \xA7 4 Nr. 1b UStG"}}, 0},
        {"no rate at all", {{300, 400, "Summe"}, {540, 400, "100,00"}}, -1},
        {"a cash discount is no rate", {{40, 500, "Bei Zahlung bis 20.03.2024 3 % Skonto"}}, -1},
        {"a discount is no rate", {{40, 500, "2 % discount if paid within 10 days"}}, -1},
        {"an insurance tax is no VAT", {{300, 400, "Versicherungsteuer 19 %"}, {540, 400, "19,00"}}, -1},
        {"a net line's rate alone is none", {{300, 400, "Netto 19 %"}, {540, 400, "100,00"}}, -1},
        {"a rate in its own cell takes its line's words",
         {{300, 400, "MwSt"}, {400, 400, "7 %"}, {540, 400, "7,00"}}, 700},
        {"the rate with the larger VAT amount",
         {{300, 400, "MwSt 7 %"}, {540, 400, "7,00"}, {300, 414, "MwSt 19 %"}, {540, 414, "38,00"},
          {40, 500, "3 % Skonto bei Zahlung bis 20.03.2024"}},
         1900},
        {"VAT with a discount line beside", {{300, 400, "TVA 20 %"}, {540, 400, "20,00"}, {300, 414, "Remise 5 %"}},
         2000},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Page(c.runs).FindUstSatz(), c.want) << c.what;

    // What a receipt says for a booking: 0 % read is not "none read".
    BelegWerte werte;
    // The cases are picked by index: 0 must stay the page with "USt 0 %" and 2 the one without a
    // rate, so new cases belong at the end of the table.
    ReadBelegWerte(Page(kCases[0].runs), werte);
    EXPECT_TRUE(werte.ustSatzGelesen);
    EXPECT_EQ(werte.ustSatz, 0);
    // The same object is filled again on purpose: the flag is still true from the call before, so
    // it must be reset when no rate is found.
    ReadBelegWerte(Page(kCases[2].runs), werte);
    EXPECT_FALSE(werte.ustSatzGelesen);
    EXPECT_EQ(werte.ustSatz, 0);
}

TEST_F(BelegLesen, ADateIsNeverAnAmount)
{
    // Sets a single text on a page, since these checks need neither a label in another run nor a
    // column.
    auto make = [](const char* text) { return Page({{40, 100, text}}); };
    EXPECT_EQ(make("Datum 20.09.2018").FindMaxBetrag(), 0);
    EXPECT_EQ(make("vom 20.09.2018 bis 1.10.2018").FindMaxBetrag(), 0);
    // Taken as an amount, the date's 20.09 would be 2009 cents and beat the 1250 of the real sum,
    // so the maximum shows whether the date was left out.
    EXPECT_EQ(make("20.09.2018 Summe 12,50").FindMaxBetrag(), 1250);
    EXPECT_EQ(make("Datum 20.09.2018").FindBruttoBetrag(), 0);
}

// The documents inbox reads a mail's PDF as a booking from a PDF does: the
// invoice date, not the later cash-discount or due date, and the amount to
// be paid, not a date's digits or a larger line.
TEST_F(BelegLesen, TheInboxReadsLikeTheBooking)
{
    ImapMail mail;
    mail.m_konto = "lesen@example.de";
    mail.m_folder = "INBOX";
    mail.m_uid = 7;
    mail.m_attachment = "Rechnung.pdf";
    SetImapCacheValidity(mail.m_konto, mail.m_folder, 1);
    // The figures agree with each other: 1.200,00 plus 19 % is 1.428,00, half of it is prepaid,
    // and the remaining 714,00 contains 114,00 tax. The last line offers two later dates and a 2 %
    // discount, none of which may be taken for the invoice date or the rate.
    const std::vector<beleg_gen::Item> items = {
        {40, 60, "Elektro Brandt e.K.", 14, true},  {330, 110, "Rechnungsdatum"}, {440, 110, "20.09.2018"},
        {40, 300, "Kabel 3x1,5 mm\xB2"},           {540, 300, "1.200,00", 10, false, true},
        {300, 400, "Gesamtbetrag"},                 {540, 400, "1.428,00 EUR", 10, false, true},
        {300, 415, "abzgl. Anzahlung"},             {540, 415, "-714,00 EUR", 10, false, true},
        {300, 430, "Zu zahlen"},                    {540, 430, "714,00 EUR", 10, false, true},
        {300, 445, "enth. USt 19 %"},               {540, 445, "114,00 EUR", 10, false, true},
        {40, 480, "Bei Zahlung bis 30.09.2018 2 % Skonto, zahlbar bis 20.10.2018"}};
    // The PDF is written to the path the mail itself gives, so the attachment is in place before
    // Analyse() looks for it and no mail server is involved.
    ASSERT_TRUE(beleg_gen::WriteBelegPdf(mail.GetFilePath().GetString(), items));
    // The result tells whether the reading changed the mail, so it is true for this first call,
    // which fills the date, amount and rate checked below.
    EXPECT_TRUE(mail.Analyse());
    EXPECT_EQ(mail.m_belegDatum, CDatum(20, 9, 2018));
    EXPECT_EQ(mail.m_betrag, 71400);
    EXPECT_EQ(mail.m_mwst, 1900);
    EXPECT_FALSE(mail.Analyse());  // nothing changed the second time

    BelegWerte werte;
    // Reads the same file the way a booking does and compares the two results with each other, so
    // the two ways cannot drift apart unnoticed.
    ASSERT_TRUE(ReadBelegWerte(mail.GetFilePath(), werte));
    EXPECT_EQ(werte.datum, mail.m_belegDatum);
    EXPECT_EQ(werte.brutto, mail.m_betrag);
    EXPECT_EQ(werte.ustSatz, mail.m_mwst);
}

TEST_F(BelegLesen, AWeakVomDatesOnlyALineThatNamesTheReceipt)
{
    // A "vom" counts if its line names the receipt, even from a run of its own at the same height,
    // or if the title stands on the line above. A number before it is not enough: "Preisliste Nr.
    // 7 vom" loses even to a date without a label. A proper date label outranks the title's "vom",
    // and "zur Rechnung 4471" names the corrected paper, so the correction's own 21.05.2024 is
    // wanted.
    CheckDates({
        {"a format's version above the title's date in a run of its own",
         {{40, 24, "XRechnung-Version: 2.1 vom 24.03.2020"}, {40, 215, "Rechnung Nr. 117"}, {330, 215, "vom 12.03.2024"}},
         {12, 3, 2024}},
        {"a price list's date above an unlabelled date",
         {{340, 92, "Preisliste Nr. 7 vom 01.01.2023"}, {400, 110, "Leipzig, den 12.03.2024"}}, {12, 3, 2024}},
        {"the title set on two lines",
         {{40, 24, "Es gelten unsere AGB in der Fassung vom 01.04.2021."}, {40, 215, "Rechnung Nr. 117"},
          {40, 230, "vom 12.03.2024"}},
         {12, 3, 2024}},
        {"a line that opens with the receipt's number",
         {{40, 24, "Schema-Version 1.0.6 vom 05.12.2022"}, {40, 200, "RECHNUNG"},
          {40, 215, "Nr. 2024-117 vom 12.03.2024"}},
         {12, 3, 2024}},
        {"the title after a possessive",
         {{40, 24, "Tarifstand vom 01.07.2022"}, {40, 215, "Unsere Rechnung 117 vom 12.03.2024"}}, {12, 3, 2024}},
        {"a title naming an older paper loses to the date label",
         {{40, 200, "Rechnung zum Vertrag Nr. 17 vom 01.01.2020"}, {340, 220, "Rechnungsdatum"},
          {460, 220, "12.03.2024"}},
         {12, 3, 2024}},
        {"the paper a correction corrects",
         {{40, 200, "Rechnungskorrektur"}, {40, 214, "zur Rechnung 4471 vom 02.05.2024"},
          {40, 240, "Beleg Nr. 9 vom 21.05.2024"}},
         {21, 5, 2024}},
    });
}

TEST_F(BelegLesen, EveryKindOfLabelIsReadWhereTheTextLayerCutIt)
{
    // A cut can also produce a false label: in "Liefer schein-Datum" the rest would pass for a
    // plain "Datum" and yield 05.06.2023. The words have to be joined before the label is judged.
    CheckDates({
        {"a delivery note's date", {{340, 110, "Liefer schein-Datum:"}, {460, 110, "05.06.2023"}, {340, 124, "Datum:"},
                                    {460, 124, "09.06.2023"}},
         {9, 6, 2023}},
        {"a delivery date without a label of its own",
         {{340, 110, "Lie ferdatum 05.06.2023"}, {400, 130, "Kassel, 09.06.2023"}}, {9, 6, 2023}},
    });
    // Here the cut is in the words after the label, which must not stop "Gesamtbetrag" from
    // beating the net sum of 1.000,00.
    CheckAmounts({{"a total with a cut word after its label",
                   {{300, 386, "Summe"}, {540, 386, "1.000,00"}, {300, 400, "Umsatzsteuer 19 %"}, {540, 400, "190,00"},
                    {300, 414, "Gesamtbetrag einschlie\xDF lich Umsatzsteuer"}, {540, 414, "1.190,00"}},
                   119000}});
    // The joined words matter for the rate too: neither half of "Mehr wertsteuer" is the whole VAT
    // word.
    EXPECT_EQ(Page({{300, 400, "Mehr wertsteuer 7 %"}, {540, 400, "7,00"}}).FindUstSatz(), 700);
    EXPECT_EQ(Page({{300, 400, "zzgl. Um satzsteuer (19 %)"}, {540, 400, "19,00"}}).FindUstSatz(), 1900);
}

TEST_F(BelegLesen, AColumnOfSeveralRowsHasNoTotalUnderItsHead)
{
    // Two amounts under a head make it an item column, whose total stands elsewhere: 558,00 and
    // 372,00 add up to the 930,00 beside "Summe", and 900,00 plus 45,00 less the voucher leaves
    // 100,00. The last case guards the other side: a single value below "Endbetrag" is still its
    // total.
    CheckAmounts({
        {"an item column headed Endbetrag",
         {{40, 280, "Leistung"}, {330, 280, "Std."}, {510, 280, "Endbetrag"}, {40, 294, "Streichen"}, {330, 294, "9"},
          {520, 294, "558,00"}, {40, 308, "Tapezieren"}, {330, 308, "6"}, {520, 308, "372,00"}, {380, 340, "Summe"},
          {520, 340, "930,00"}},
         93000},
        {"an item column headed Gesamt over a voucher",
         {{40, 280, "Text"}, {510, 280, "Gesamt"}, {40, 294, "Fahrrad"}, {510, 294, "900,00"}, {40, 308, "Schloss"},
          {520, 308, "45,00"}, {380, 340, "abzgl. Gutschein"}, {510, 340, "-845,00"}, {380, 354, "Summe"},
          {520, 354, "100,00"}},
         10000},
        {"a label over the one value of its column still is a total",
         {{40, 300, "Beratung"}, {540, 300, "500,00"}, {240, 400, "Nettobetrag"}, {340, 400, "USt 19 %"},
          {440, 400, "Endbetrag"}, {283, 414, "420,17"}, {395, 414, "79,83"}, {483, 414, "500,00"}},
         50000},
    });
}

TEST_F(BelegLesen, TheSumAfterATaxLineIsTheGrossTotal)
{
    // A sum that follows a tax line replaces the total before it when the tax was added: 175,00
    // and 33,25 make 208,25. It does not when the tax was already included and the later sum is
    // smaller, as with 119,00 and 100,00, nor when the earlier amount is labelled as the one to be
    // paid.
    CheckAmounts({
        {"an insurance premium and its tax",
         {{40, 300, "Gesamtbeitrag"}, {540, 300, "175,00"}, {40, 314, "Versicherungsteuer 19 %"}, {540, 314, "33,25"},
          {40, 328, "Gesamt"}, {540, 328, "208,25"}},
         20825},
        {"a craftsman's net sum and VAT",
         {{300, 400, "Gesamtbetrag"}, {540, 400, "1.000,00 EUR"}, {300, 414, "zzgl. 19 % MwSt."}, {540, 414, "190,00 EUR"},
          {300, 428, "Summe"}, {540, 428, "1.190,00 EUR"}},
         119000},
        {"English", {{300, 400, "Total amount 100.00"}, {300, 414, "VAT 20% 20.00"}, {300, 428, "Total 120.00"}}, 12000},
        {"a tax the total includes, then a smaller sum",
         {{300, 400, "Gesamtbetrag"}, {540, 400, "119,00"}, {300, 414, "darin enthaltene USt 19 %"}, {540, 414, "19,00"},
          {300, 428, "Summe"}, {540, 428, "100,00"}},
         11900},
        {"what is to be paid stays",
         {{300, 400, "Zu zahlen"}, {540, 400, "119,00"}, {300, 414, "USt 19 %"}, {540, 414, "19,00"}, {300, 428, "Gesamt"},
          {540, 428, "238,00"}},
         11900},
    });
}

TEST_F(BelegLesen, ACorrectionsTotalIsItsOwn)
{
    // The partial lines -5,77 and -3,02 add up to the expected -8,79. Unlike a credit note, a
    // correction keeps the sign it prints, since it may also charge more: 12,40 stays positive.
    CheckAmounts({
        {"the correction's total after partial lines",
         {{40, 200, "Rechnungskorrektur"}, {40, 300, "R\xFC" "cksendung"}, {330, 300, "Betrag: -5,77 EUR"},
          {40, 314, "Versandkosten"}, {330, 314, "Betrag: -3,02 EUR"}, {300, 400, "Gesamtbetrag der Rechnungskorrektur"},
          {540, 400, "-8,79 EUR"}},
         -879},
        {"the corrected paper's amount is none",
         {{40, 200, "Korrekturrechnung"}, {40, 300, "Urspr\xFCnglicher Rechnungsbetrag 120,00 EUR"},
          {300, 400, "Korrekturbetrag"}, {540, 400, "-8,79 EUR"}},
         -879},
        {"a correction that charges more", {{40, 200, "Rechnungskorrektur"}, {300, 400, "Summe der Korrektur: 12,40 EUR"}},
         1240},
    });
}

TEST_F(BelegLesen, APercentageTakesOnlyTheHeadOfItsOwnColumn)
{
    struct Case { const char* what; std::vector<TextRun> runs; int want; };
    // A percentage belongs to the head of its column, not to any VAT word higher up or beside it:
    // 10% at 345 falls under "Rabatt %" at 330, 7 % at 430 under "USt %" at 420. In the last case
    // the item rows alone would favour 7 % with 900,00 net, but the tax table shows 63,00 against
    // 95,00. Its title is the last run yet stands above the table, so the position on the page has
    // to count, not the order of the runs.
    const Case kCases[] = {
        {"a discount column far under the VAT id",
         {{330, 80, "USt-IdNr.: DE 143 876 509"}, {40, 360, "Artikel"}, {380, 360, "Rabatt"}, {510, 360, "Gesamt"},
          {40, 376, "Handschuhe"}, {392, 376, "10%"}, {510, 376, "178,20"}, {300, 420, "zzgl. MwSt. 19%"},
          {510, 420, "33,86"}},
         1900},
        {"a discount column beside a VAT column",
         {{40, 360, "Artikel"}, {330, 360, "Rabatt %"}, {420, 360, "USt %"}, {510, 360, "Gesamt"}, {40, 376, "Papier"},
          {345, 376, "10%"}, {430, 376, "7 %"}, {510, 376, "45,00"}},
         700},
        {"a rate column headed Satz under the tax table's title",
         {{40, 500, "Umsatzsteueraufschl\xFCsselung"}, {40, 514, "Kategorie"}, {200, 514, "Satz"}, {420, 514, "Netto"},
          {510, 514, "Steuer"}, {40, 528, "S"}, {195, 528, "7,00 %"}, {420, 528, "100,00"}, {510, 528, "7,00"}},
         700},
        {"the tax table's rates before an item row's",
         {{40, 360, "Leistung"}, {420, 360, "USt"}, {510, 360, "Netto"}, {40, 376, "Wasser"}, {420, 376, "7 %"},
          {510, 376, "900,00"}, {40, 390, "Strom"}, {420, 390, "19 %"}, {510, 390, "500,00"}, {40, 500, "Satz"},
          {200, 500, "Netto"}, {300, 500, "Steuer"}, {40, 514, "7,00 %"}, {200, 514, "900,00"}, {300, 514, "63,00"},
          {40, 528, "19,00 %"}, {200, 528, "500,00"}, {300, 528, "95,00"}, {40, 480, "Umsatzsteuer"}},
         1900},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Page(c.runs).FindUstSatz(), c.want) << c.what;
}

TEST_F(BelegLesen, TheTitlesWordsMakeACreditNoteHoweverLongItsLine)
{
    // Whether "Gutschrift" is the title cannot be told from the length of its line. In the first
    // two cases the line opens with the word and goes on with the paper's own number and fields,
    // so 529,87 turns negative. Below a "Rechnung 17" title the word names an item or begins a
    // sentence, and 59,50 stays positive.
    CheckAmounts({
        {"a long title line",
         {{40, 215, "Gutschrift Nr. GS-2024-0042 vom 18.04.2024 zu Rechnung RE-3390, Kunden-Nr. 55120"},
          {300, 400, "Gesamtbetrag"}, {540, 400, "529,87 EUR"}},
         -52987},
        {"fields set after the title",
         {{40, 215, "GUTSCHRIFT   Nr. 4711   Datum 18.04.2024   Kundennummer 55120   Seite 1 von 1"},
          {300, 400, "Gesamtbetrag"}, {540, 400, "529,87 EUR"}},
         -52987},
        {"a returned item named Gutschrift",
         {{40, 215, "Rechnung 17"}, {40, 300, "Gutschrift Retoure vom 01.03.2024"}, {540, 300, "-10,00"},
          {300, 400, "Gesamtbetrag"}, {540, 400, "59,50 EUR"}},
         5950},
        {"a sentence about credits",
         {{40, 215, "Rechnung 17"}, {300, 400, "Gesamtbetrag"}, {540, 400, "59,50 EUR"},
          {40, 430, "Gutschriften werden mit der n\xE4" "chsten Rechnung verrechnet."}},
         5950},
    });
}
