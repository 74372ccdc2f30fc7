// The SEPA split of a transaction's purpose, the fee split with its return
// reasons, the stored line form of delivered texts and the fee search.
#include <gtest/gtest.h>

#include "banking/BankingItem.h"

namespace {

// Fills the item before it calls ParseSepaFields, because the parse reads the amount for the fee
// split and looks at account and bank to see whether they are still empty. Amounts are in cents
// and a debit is negative, so the default is a debit of 15,00.
CBankingItem Parsed(const char* verwendung, int32_t betrag = -1500, const char* konto = "", const char* bank = "")
{
    CBankingItem t;
    t.m_verwendung = verwendung;
    t.m_betrag = betrag;
    t.m_kontonummer = konto;
    t.m_bank = bank;
    t.ParseSepaFields();
    return t;
}

}  // namespace

TEST(SepaFields, KeysAndValues)
{
    // The expected results of one purpose text; what names the case when an expectation fails.
    struct Case {
        const char* what;
        const char* verwendung;
        bool geparst;
        const char* sepa;
        const char* cred;
        const char* kunde;
        const char* e2e;
    };
    // A purpose without an SVWZ+ at the start of a line leaves every result empty, even where
    // EREF+ has a value. Continuation lines depend on the key: SVWZ+ keeps the line break, while
    // EREF+ "AB", "12 34" is joined to "AB 12 34" and then loses its blanks, giving "AB1234".
    const Case kCases[] = {
        {"the four-line example", "EREF+AB 12\r\nSVWZ+Rechnung 47\r\nvom 01.02.\r\nCRED+XY12ABC", true,
         "Rechnung 47\nvom 01.02.", "XY12ABC", "", "AB12"},
        {"no SVWZ+ line: nothing", "EREF+AB 12\r\nIBAN+DE02120300000000202051", false, "", "", "", ""},
        {"SVWZ+ at the start of the second line", "Lastschrift\nSVWZ+Beitrag", true, "Beitrag", "", "", ""},
        {"a blank before the key makes it text", "EREF+X\n SVWZ+Beitrag", false, "", "", "", ""},
        {"keys are case-sensitive", "svwz+Beitrag", false, "", "", "", ""},
        {"EREF+ continued: joined with a blank, then blanks removed", "EREF+AB\n12 34\nSVWZ+Z", true, "Z", "", "",
         "AB1234"},
        {"DEBT+ and KREF+ when CRED+ and MREF+ are missing", "SVWZ+Z\nDEBT+D1\nKREF+K1", true, "Z", "D1", "K1", ""},
        {"MREF+ wins over KREF+", "SVWZ+Z\nKREF+K1\nMREF+M1", true, "Z", "", "M1", ""},
        {"an empty PURP+ adds nothing", "SVWZ+Z\nPURP+", true, "Z", "", "", ""},
        {"PURP+ is appended", "SVWZ+Z\nPURP+RENT", true, "Z\nRENT", "", "", ""},
        {"ABWA+ ends the purpose", "SVWZ+Z\nABWA+Andere Firma\nweiter", true, "Z", "", "", ""},
        {"a later key replaces an earlier value", "SVWZ+Erst\nSVWZ+Zweit", true, "Zweit", "", "", ""},
    };
    for (const Case& c : kCases) {
        const CBankingItem t = Parsed(c.verwendung);
        EXPECT_EQ(t.IsSepaGeparst(), c.geparst) << c.what;
        EXPECT_EQ(t.GetSepaVerwendung(), c.sepa) << c.what;
        EXPECT_EQ(t.GetCredId(), c.cred) << c.what;
        EXPECT_EQ(t.GetKundenId(), c.kunde) << c.what;
        EXPECT_EQ(t.m_endToEndId, c.e2e) << c.what;
    }
}

TEST(SepaFields, FeesAndReturnReasons)
{
    // oamt is the original amount and coam the fee, both in cents and without sign; where a fee is
    // found they add up to the absolute booked amount.
    struct Case {
        const char* what;
        const char* verwendung;
        int32_t betrag;
        int32_t oamt, coam;
        bool widerspruch, kontoFehler;
    };
    // With 1500 booked, OAMT+ 10,00 and COAM+ 3,00 make just 1300, so the original amount becomes
    // 1500 - 300 = 1200. OAMT+ 14,00 alone leaves a fee of 100. A fee in the text works the same
    // way: 1350 - 350 = 1000. A fee of 13,50 would leave nothing of 1350, so both stay 0.
    const Case kCases[] = {
        {"OAMT+ and COAM+ add up", "SVWZ+R\nOAMT+12,00\nCOAM+3,00", -1500, 1200, 300, false, false},
        {"a short OAMT+ is corrected by a plausible fee", "SVWZ+R\nOAMT+10,00\nCOAM+3,00", -1500, 1200, 300, false,
         false},
        {"OAMT+ alone: the fee is the rest", "SVWZ+R\nOAMT+14,00", -1500, 1400, 100, false, false},
        {"OAMT+ of 0 takes CAMT+", "SVWZ+R\nOAMT+0,00\nCAMT+2,50", -1500, 1250, 250, false, false},
        {"COAM+ alone", "SVWZ+R\nCOAM+4,00", -1500, 1100, 400, false, false},
        {"fee named in the text", "SVWZ+Ruecklastschrift\nFremdentgelte 3,50 EUR", -1350, 1000, 350, false, false},
        {"fee and objection", "SVWZ+Ruecklastschrift WIDERSPRUCH\nFremdentgelte 3,50 EUR", -1350, 1000, 350, true,
         false},
        {"fee and closed account", "SVWZ+RUECKLASTSCHRIFT KONTO ERLOSCHEN\nFremdentgelte 3,50 EUR", -1350, 1000, 350,
         false, true},
        {"an income gets no fee search", "SVWZ+Widerspruch\nFremdentgelte 3,50 EUR", 1350, 0, 0, false, false},
        {"a fee as large as the amount is none", "SVWZ+R\nFremdentgelte 13,50 EUR", -1350, 0, 0, false, false},
        {"COAM+ alone sets no return reason", "SVWZ+Widerspruch\nCOAM+4,00", -1500, 1100, 400, false, false},
    };
    for (const Case& c : kCases) {
        const CBankingItem t = Parsed(c.verwendung, c.betrag);
        EXPECT_EQ(t.m_oamt, c.oamt) << c.what;
        EXPECT_EQ(t.m_coam, c.coam) << c.what;
        EXPECT_EQ(t.IsWiderspruch(), c.widerspruch) << c.what;
        EXPECT_EQ(t.IsKontoFehler(), c.kontoFehler) << c.what;
    }
}

TEST(SepaFields, AccountAndBankFromKeys)
{
    CBankingItem t = Parsed("SVWZ+Z\nIBAN+DE02120300000000202051\nBIC+BYLADEM1001");
    EXPECT_EQ(t.m_kontonummer, "DE02120300000000202051");
    EXPECT_EQ(t.m_bank, "BYLADEM1001");
    // The same text with account and bank already set: the keys fill empty fields and do not
    // overwrite.
    t = Parsed("SVWZ+Z\nIBAN+DE02120300000000202051\nBIC+BYLADEM1001", -1500, "123", "BLZ");
    EXPECT_EQ(t.m_kontonummer, "123");  // filled ones stay
    EXPECT_EQ(t.m_bank, "BLZ");
}

TEST(SepaFields, ParseAgainClearsTheOldSplit)
{
    CBankingItem t = Parsed("SVWZ+Z\nCRED+C\nOAMT+1,00", -1500);
    // The new text has no key that could overwrite the first split, so "C" and 100 would survive
    // if the parse did not reset its results first.
    t.m_verwendung = "kein SEPA";
    t.ParseSepaFields();
    EXPECT_FALSE(t.IsSepaGeparst());
    EXPECT_EQ(t.GetCredId(), "");
    EXPECT_EQ(t.m_oamt, 0);
}

TEST(SepaFields, NeedsParse)
{
    CBankingItem t;
    // The check for a needed parse ignores letter case and the parse does not, so this text asks
    // for a parse again after each one.
    t.m_verwendung = "svwz+klein";
    EXPECT_TRUE(t.NeedsSepaParse());
    t.ParseSepaFields();
    EXPECT_TRUE(t.NeedsSepaParse());  // lower case is no key: still unparsed
    t.m_verwendung = "SVWZ+Gross";
    t.ParseSepaFields();
    EXPECT_FALSE(t.NeedsSepaParse());
    EXPECT_TRUE(t.HasSepaVerwendung());
    // No SVWZ+ in either case: the item ends up without a split, yet does not ask for another
    // parse.
    t.m_verwendung = "ohne";
    t.ParseSepaFields();
    EXPECT_FALSE(t.NeedsSepaParse());
}

TEST(PurposeText, Normalize)
{
    // Runs of blanks shrink to one, blanks at line ends go, empty lines are dropped and line ends
    // become CR LF. A final line end is kept, and tabs are left alone.
    const struct { const char* in; const char* out; } kCases[] = {
        {"  A   B \r\n\r\n C ", "A B\r\nC"},
        {"", ""},
        {"   ", ""},
        {"Zeile\n\n\nZweite\n", "Zeile\r\nZweite\r\n"},
        {"Tab\t\tbleibt", "Tab\t\tbleibt"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(NormalizePurposeText(c.in), c.out) << c.in;
}

TEST(PurposeText, FeeFromText)
{
    // The fee is in cents and 0 means none found. A single decimal counts as tens, so "3,5" is
    // 350.
    const struct { const char* text; int32_t fee; } kCases[] = {
        {"Fremdentgelte 3,00 EUR", 300},
        {"FREMDENTGELTE: 0,29 eur", 29},
        {"fremdentgelte 3,5EUR", 350},
        {"Fremdentgelte keine", 0},            // no digit
        {"Fremdentgelte 3", 0},                // the digit is the last character
        {"Fremdentgelte 3EUR", 0},             // "EUR" right after the digit
        {"Fremdentgelte 3,00 USD", 0},         // no "EUR"
        {"Fremdentgelte 3 x 2 EUR", 0},        // not a number
        {"Entgelt 3,00 EUR", 0},               // no keyword
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ParseFeeFromText("fremdentgelte", c.text), c.fee) << c.text;
    // C4 and E4 are the capital and small a umlaut in the Western code page, so plain ASCII
    // folding would miss this match. The 2 passed below is the number of keys and must follow the
    // array.
    const char* const keys[] = {"abc", "\xC4RGER"};
    EXPECT_TRUE(ContainsAnyNoCase("viel \xE4rger", keys, 2));  // code-page case folding
    EXPECT_FALSE(ContainsAnyNoCase("nichts", keys, 2));
}
