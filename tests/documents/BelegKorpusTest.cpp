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

constexpr int kCorpusSize = 240;

}  // namespace

TEST(BelegKorpus, GeneratedInvoicesAreRecognised)
{
    SetDatumFormat(0);
    GetDecimalMark(",");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ImapMail mail;
    mail.m_konto = "korpus@example.de";
    mail.m_folder = "INBOX";
    mail.m_attachment = "Rechnung.pdf";
    SetImapCacheValidity(mail.m_konto, mail.m_folder, 1);
    int booking = 0, inbox = 0, dates = 0, amounts = 0, rates = 0;
    for (int seed = 1; seed <= kCorpusSize; ++seed) {
        const beleg_gen::Beleg b = beleg_gen::GenerateBeleg(uint32_t(seed));
        const std::string path = dir.filePath(QString("beleg%1.pdf").arg(seed)).toStdString();
        ASSERT_TRUE(beleg_gen::WriteBelegPdf(path, b.items)) << b.what;

        BelegWerte werte;
        ASSERT_TRUE(ReadBelegWerte(path.c_str(), werte)) << b.what;
        const bool dateRight = werte.datum == b.datum, amountRight = werte.brutto == b.brutto;
        dates += dateRight;
        amounts += amountRight;
        booking += dateRight && amountRight;
        const int satz = werte.ustSatzGelesen ? werte.ustSatz : -1;
        rates += satz == b.satz;
        if (satz != b.satz)
            printf("rate miss %s: %d (want %d)\n", b.what.c_str(), satz, b.satz);
        if (!dateRight || !amountRight)
            printf("booking miss %s: %s %d (want %s %d)\n", b.what.c_str(), werte.datum.FormatDotted().GetString(),
                   werte.brutto, CDatum(b.datum).FormatDotted().GetString(), b.brutto);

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
    EXPECT_GE(inbox, kCorpusSize * 85 / 100);
    EXPECT_GE(rates, kCorpusSize * 85 / 100);
}
