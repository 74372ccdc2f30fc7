// The receipt recognition over a corpus of generated invoices: every one is
// written as a PDF, read back through the text layer and recognised the way
// the booking from a PDF and the documents inbox read it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "BelegGenerator.h"
#include "documents/ImapCache.h"
#include "documents/ImapMail.h"
#include "documents/PdfText.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"

namespace {

// The corpus runs over the seeds 1 to 240. The floors at the end of the generated test are
// percentages of this number, so changing it moves them along.
constexpr int kCorpusSize = 240;

// Hand-made receipts beside the generated ones: a till receipt, an
// e-invoice viewer's page, a US invoice and a French one.
beleg_gen::Beleg HandMade(int n)
{
    // Each return fills the description, the items to print, the expected invoice date, the gross
    // in cents and the VAT rate in hundredths of a percent, where -1 stands for no rate read.
    switch (n) {
    case 0:
        // The items add up to 6,97 (1,19 + 3,49 + 2,29), while the larger 10,00 is the cash handed
        // over. Rate A is expected although B has the larger turnover, because its tax of 0,37
        // exceeds B's 0,31. "R\xFC" and "ckgeld" are separate literals because the c would
        // otherwise be taken as a further hex digit.
        return {"till receipt, two-digit year, two rates",
                {{60, 40, "Markt am Eck", 12, true}, {60, 54, "Bahnhofstr. 3, 30159 Hannover", 8},
                 {60, 90, "Milch 1,5%"}, {240, 90, "1,19 B", 10, false, true}, {60, 102, "Brot"},
                 {240, 102, "3,49 B", 10, false, true}, {60, 114, "Sp\xFClmittel"}, {240, 114, "2,29 A", 10, false, true},
                 {60, 130, "SUMME EUR", 11, true}, {240, 130, "6,97", 11, true, true}, {60, 144, "Geg. Bar"},
                 {240, 144, "10,00", 10, false, true}, {60, 156, "R\xFC" "ckgeld"}, {240, 156, "3,03", 10, false, true},
                 {60, 176, "Steuer  %   Netto  Steuer  Brutto", 8}, {60, 186, "A=  19,0%   1,92   0,37   2,29", 8},
                 {60, 196, "B=   7,0%   4,37   0,31   4,68", 8}, {60, 216, "12.03.24 14:33  Bon 4711  Kasse 2", 8}},
                {12, 3, 2024}, 697, 1900};
    case 1:
        // 2.500,00 net and 475,00 tax make 2.975,00; less the 1.000,00 prepaid, 1.975,00 is left
        // and expected. The stylesheet's date stands above the invoice date, and the service
        // period and due date stand below it.
        return {"e-invoice viewer page",
                {{40, 22, "Visualisierung der XML-Daten", 7}, {40, 32, "XRechnung Stylesheet Version 2.0 (2023-05-12)", 7},
                 {40, 70, "Rechnung", 16, true}, {40, 100, "Rechnungsnummer:"}, {220, 100, "RE-2024-0815"},
                 {40, 114, "Rechnungsdatum:"}, {220, 114, "2024-04-02"}, {40, 128, "Leistungszeitraum:"},
                 {220, 128, "2024-03-01 bis 2024-03-31"}, {40, 142, "F\xE4lligkeitsdatum:"}, {220, 142, "2024-04-16"},
                 {40, 300, "Summe aller Positionen"}, {540, 300, "2.500,00", 10, false, true},
                 {40, 314, "Gesamtbetrag der Rechnung ohne Umsatzsteuer"}, {540, 314, "2.500,00", 10, false, true},
                 {40, 328, "Summe Umsatzsteuer"}, {540, 328, "475,00", 10, false, true},
                 {40, 342, "Gesamtbetrag der Rechnung einschlie\xDFlich Umsatzsteuer"},
                 {540, 342, "2.975,00", 10, false, true}, {40, 356, "Vorauszahlungsbetrag"},
                 {540, 356, "1.000,00", 10, false, true}, {40, 370, "F\xE4lliger Zahlungsbetrag"},
                 {540, 370, "1.975,00", 10, false, true}, {40, 400, "Umsatzsteuerkategorie: Umsatzsteuer (S)"},
                 {40, 414, "Umsatzsteuersatz: 19,00 %"}},
                {2, 4, 2024}, 197500, 1900};
    case 2:
        // Neither 04/07 nor 05/07 has a number above 12, so the page's dates cannot settle their
        // own order; 7 April is expected. The sales tax of 7.25 % must not come back as a VAT
        // rate, hence -1.
        return {"US invoice, balance due",
                {{40, 60, "Greenfield Office Inc.", 14, true}, {400, 60, "INVOICE", 16, true},
                 {400, 90, "Invoice #"}, {480, 90, "10233"}, {400, 104, "Date"}, {480, 104, "04/07/2023"},
                 {400, 118, "Due"}, {480, 118, "05/07/2023"}, {40, 200, "Office chairs (4)"},
                 {540, 200, "$1,396.00", 10, false, true}, {350, 260, "Subtotal"}, {540, 260, "$1,396.00", 10, false, true},
                 {350, 274, "Sales Tax (7.25%)"}, {540, 274, "$101.21", 10, false, true}, {350, 288, "Total"},
                 {540, 288, "$1,497.21", 10, false, true}, {350, 302, "Paid"}, {540, 302, "-$500.00", 10, false, true},
                 {350, 316, "Balance Due", 10, true}, {540, 316, "$997.21", 10, true, true}},
                {7, 4, 2023}, 99721, -1};
    default:
        // Any n from 3 upwards ends here. 1 020,00 groups its thousands with a space, and less the
        // 300,00 deposit it leaves 720,00. The later date in the last line is the payment term.
        return {"French invoice, month name, Net \xE0 payer",
                {{40, 60, "Atelier Dubois SARL", 14, true}, {40, 200, "FACTURE N\xB0 2017-031", 14, true},
                 {350, 200, "Paris, le 11 mars 2017"}, {40, 260, "Restauration d'un fauteuil"},
                 {540, 260, "850,00 \x80", 10, false, true}, {350, 320, "Total HT"}, {540, 320, "850,00 \x80", 10, false, true},
                 {350, 334, "TVA 20 %"}, {540, 334, "170,00 \x80", 10, false, true}, {350, 348, "Total TTC"},
                 {540, 348, "1 020,00 \x80", 10, false, true}, {350, 362, "Acompte re\xE7u"},
                 {540, 362, "-300,00 \x80", 10, false, true}, {350, 376, "Net \xE0 payer", 10, true},
                 {540, 376, "720,00 \x80", 10, true, true}, {40, 420, "Paiement \xE0 r\xE9" "ception, au plus tard le 25 mars 2017.", 8}},
                {11, 3, 2017}, 72000, 2000};
    }
}

// Three cases and the default. A new case is reached by the loop below once this count is raised
// too.
constexpr int kHandMade = 4;

}  // namespace

TEST(BelegKorpus, HandMadeReceiptsAreRecognised)
{
    // These are the same two settings that the BelegLesen fixture makes, set here because this
    // test has no fixture.
    SetDatumFormat(0);
    GetDecimalMark(",");
    // The directory and the PDFs in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int n = 0; n < kHandMade; ++n) {
        const beleg_gen::Beleg b = HandMade(n);
        const std::string path = dir.filePath(QString("hand%1.pdf").arg(n)).toStdString();
        // Without a written file there is nothing to read, so a failure here ends the test, while
        // the EXPECTs below let the remaining receipts run.
        ASSERT_TRUE(beleg_gen::WriteBelegPdf(path, b.items)) << b.what;
        BelegWerte werte;
        ASSERT_TRUE(ReadBelegWerte(path.c_str(), werte)) << b.what;
        EXPECT_EQ(werte.datum, b.datum) << b.what << ": " << werte.datum.FormatDotted().GetString();
        EXPECT_EQ(werte.brutto, b.brutto) << b.what;
        // A rate of 0 is a valid reading, so the flag decides whether one was found; no rate is
        // turned into the -1 that HandMade uses.
        EXPECT_EQ(werte.ustSatzGelesen ? werte.ustSatz : -1, b.satz) << b.what;
    }
}

TEST(BelegKorpus, GeneratedInvoicesAreRecognised)
{
    SetDatumFormat(0);
    GetDecimalMark(",");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One mail object serves all seeds; within the loop the test itself changes just its uid.
    ImapMail mail;
    mail.m_konto = "korpus@example.de";
    mail.m_folder = "INBOX";
    mail.m_attachment = "Rechnung.pdf";
    SetImapCacheValidity(mail.m_konto, mail.m_folder, 1);
    int booking = 0, inbox = 0, dates = 0, amounts = 0, rates = 0;
    for (int seed = 1; seed <= kCorpusSize; ++seed) {
        const beleg_gen::Beleg b = beleg_gen::GenerateBeleg(uint32_t(seed));
        const std::string path = dir.filePath(QString("beleg%1.pdf").arg(seed)).toStdString();
        // A file that cannot be written or read ends the run at once, whereas a wrong value is
        // merely counted.
        ASSERT_TRUE(beleg_gen::WriteBelegPdf(path, b.items)) << b.what;

        BelegWerte werte;
        ASSERT_TRUE(ReadBelegWerte(path.c_str(), werte)) << b.what;
        const bool dateRight = werte.datum == b.datum, amountRight = werte.brutto == b.brutto;
        dates += dateRight;
        amounts += amountRight;
        // Date and gross must be right on the same receipt. With 230 right dates and 225 right
        // amounts, booking could lie anywhere from 215 to 225.
        booking += dateRight && amountRight;
        const int satz = werte.ustSatzGelesen ? werte.ustSatz : -1;
        rates += satz == b.satz;
        if (satz != b.satz)
            printf("rate miss %s: %d (want %d)\n", b.what.c_str(), satz, b.satz);
        if (!dateRight || !amountRight)
            printf("booking miss %s: %s %d (want %s %d)\n", b.what.c_str(), werte.datum.FormatDotted().GetString(),
                   werte.brutto, CDatum(b.datum).FormatDotted().GetString(), b.brutto);

        // The uid is set before the path is asked for, so that the PDF is written for the mail
        // that Analyse() then reads.
        mail.m_uid = uint32_t(seed);
        ASSERT_TRUE(beleg_gen::WriteBelegPdf(mail.GetFilePath().GetString(), b.items));
        mail.Analyse();
        inbox += mail.m_belegDatum == b.datum && mail.m_betrag == b.brutto;
    }
    printf("corpus of %d: booking date and gross %d, dates %d, gross %d, rates %d; inbox date and gross %d\n",
           kCorpusSize, booking, dates, amounts, rates, inbox);
    // Floors well below what the reading reaches, so that a change of the
    // generator alone does not fail the test; a fall below them is a fault.
    EXPECT_GE(booking, kCorpusSize * 85 / 100);
    // The product is formed before the division: 240 * 85 / 100 is 204, whereas 85 / 100 first
    // would give 0. Dates and amounts need no floors of their own, since neither count can be
    // below booking.
    EXPECT_GE(inbox, kCorpusSize * 85 / 100);
    EXPECT_GE(rates, kCorpusSize * 85 / 100);
}
