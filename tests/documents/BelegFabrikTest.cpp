// The receipt recognition over the receipts of a second maker: one family
// for each trap a receipt sets (a weak "vom", labels cut inside a word, a
// total's label over an item column, a sum followed by its tax, invoice
// corrections, a discount column under a far VAT id, a credit note's long
// title line) and the pages e-invoice viewers print, each written as a PDF
// by its producer and read back through the text layer; and receipts that
// other programs wrote (tests/documents/data/belege, see its README).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

#include "BelegFabrik.h"
#include "documents/PdfText.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"

namespace {

constexpr uint32_t kPerFamily = 12;

class BelegFabrik : public testing::Test {
protected:
    void SetUp() override
    {
        SetDatumFormat(0);
        GetDecimalMark(",");
        ASSERT_TRUE(m_dir.isValid());
    }

    // Every receipt of the family is read as the booking from a PDF reads
    // it: its own date, the amount to be paid and its VAT rate.
    void CheckFamily(beleg_fab::Kind kind)
    {
        for (uint32_t seed = 1; seed <= kPerFamily; ++seed) {
            const beleg_fab::Beleg b = beleg_fab::Make(kind, seed);
            const std::string path = m_dir.filePath(QString("fabrik%1_%2.pdf").arg(int(kind)).arg(seed)).toStdString();
            ASSERT_TRUE(beleg_fab::WriteBeleg(path, b)) << b.what;
            BelegWerte werte;
            ASSERT_TRUE(ReadBelegWerte(path.c_str(), werte)) << b.what;
            EXPECT_EQ(werte.datum, b.datum) << b.what << ": " << werte.datum.FormatDotted().GetString();
            EXPECT_EQ(werte.brutto, b.brutto) << b.what;
            EXPECT_EQ(werte.ustSatzGelesen ? werte.ustSatz : -1, b.satz) << b.what;
        }
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(BelegFabrik, AWeakVomNeitherStandsForTheInvoiceDateNorBeatsALabel) { CheckFamily(beleg_fab::kWeakDate); }

TEST_F(BelegFabrik, LabelsCutInsideAWordAreRead) { CheckFamily(beleg_fab::kCutLabel); }

TEST_F(BelegFabrik, ATotalsLabelOverAnItemColumnIsNoTotal) { CheckFamily(beleg_fab::kColumnHead); }

TEST_F(BelegFabrik, TheSumAfterTheTaxIsToBePaid) { CheckFamily(beleg_fab::kTaxAfterSum); }

TEST_F(BelegFabrik, ACorrectionProposesItsTotal) { CheckFamily(beleg_fab::kCorrection); }

TEST_F(BelegFabrik, ADiscountColumnGivesNoRate) { CheckFamily(beleg_fab::kDiscountColumn); }

TEST_F(BelegFabrik, TheWordsOfTheTitleMakeACreditNote) { CheckFamily(beleg_fab::kCreditTitle); }

TEST_F(BelegFabrik, EInvoiceViewerPages) { CheckFamily(beleg_fab::kViewer); }

TEST_F(BelegFabrik, ReceiptsOfOtherProducers)
{
    struct File { const char* name; CDatum datum; int brutto; int satz; };
    const File kFiles[] = {
        {"version_vom.pdf", {12, 3, 2024}, 117929, 1900},       // a format's "vom" above the title's
        {"lieferschein_datum.pdf", {9, 6, 2023}, 42800, 700},   // labels cut inside words
        {"schnitte.pdf", {23, 9, 2022}, 346528, 1900},          // the same, set word by word
        {"spalte_endbetrag.pdf", {14, 11, 2022}, 107340, 1900}, // "Endbetrag" heads the item column
        {"versicherung.pdf", {2, 1, 2024}, 20825, -1},          // premium, insurance tax, total
        {"korrektur.pdf", {21, 5, 2024}, -879, 1900},           // an invoice correction
        {"rabatt.pdf", {7, 8, 2023}, 35450, 1900},              // a discount column under the VAT id
        {"gutschrift.pdf", {18, 4, 2024}, -52987, 1900},        // a credit note's long title line
    };
    for (const File& f : kFiles) {
        BelegWerte werte;
        ASSERT_TRUE(ReadBelegWerte(CString(TV_TEST_DATA_DIR "/belege/") + f.name, werte)) << f.name;
        EXPECT_EQ(werte.datum, f.datum) << f.name << ": " << werte.datum.FormatDotted().GetString();
        EXPECT_EQ(werte.brutto, f.brutto) << f.name;
        EXPECT_EQ(werte.ustSatzGelesen ? werte.ustSatz : -1, f.satz) << f.name;
    }
}
