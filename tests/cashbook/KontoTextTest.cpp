#include "cashbook/KontoText.h"

#include <gtest/gtest.h>

#include "CashbookFixture.h"
#include "ScriptedFragen.h"
#include "store/EuLand.h"

TEST_F(CashbookTest, AccountTextsAreLookedUp)
{
    AddKonto(100, 0, "Kasse alt");
    CKonto eu;
    eu.m_nummer = 8320;
    eu.m_art = 1;
    eu.m_bezeichnung = "EU-Shop";
    eu.m_ustSatz = 1900;
    eu.m_euUstAnderesLand = 1;
    eu.m_euSatzArt = 1;
    eu.m_standardtext = "Verkauf";
    GetMainStore().InsertRecord(eu, true);
    GetKontenVerzeichnis().Reload();
    GetEuLandArray().Load();

    struct Case { const char* text; int32_t euLand; bool found; const char* after; int32_t nummer, satz; };
    const Case cases[] = {
        {"100 Barkasse", -1, true, "0100 Kasse alt", 100, 0},        // the directory's own text
        {"8400", -1, true, "8400 Erloese", 8400, 1900},
        {"Erloese 8400", -1, true, "8400 Erloese", 8400, 1900},      // the number as the last word
        {"8320 EU", 16, true, "8320 EU-Shop", 8320, 1000},           // Austria's reduced rate
        {"8320 EU", -1, true, "8320 EU-Shop", 8320, 0},              // no country: no rate
        {"0", -1, false, "0", 0, 0},
        {"-5 Kasse", -1, false, "-5 Kasse", 0, 0},
        {"9999 Neu", -1, false, "9999 Neu", 9999, 0},                // not there: its number
        {"Kasse", -1, false, "Kasse", 0, 0},
    };
    for (const Case& c : cases) {
        CString text = c.text;
        int32_t nummer = -1, satz = -1;
        CString standard = "x";
        EXPECT_EQ(ParseKontoText(text, nummer, satz, standard, c.euLand), c.found) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
        EXPECT_EQ(nummer, c.nummer) << c.text;
        EXPECT_EQ(satz, c.satz) << c.text;
    }
    CString text = "8320";
    int32_t nummer = 0, satz = 0;
    CString standard;
    ParseKontoText(text, nummer, satz, standard, 16);
    EXPECT_EQ(standard, "Verkauf");
}

TEST_F(CashbookTest, AccountTextsCreateMissingAccounts)
{
    ScriptedFragen fragen;
    CString text;
    int32_t nummer = -1;
    EXPECT_TRUE(ResolveKontoText(text, nummer, 2, fragen));  // empty: no account
    EXPECT_EQ(nummer, 0);
    EXPECT_TRUE(fragen.messages.empty());

    text = "4400 Ware";
    EXPECT_TRUE(ResolveKontoText(text, nummer, 2, fragen));
    EXPECT_EQ(text, "4400 Wareneingang");

    // Declined at message 153, then cancelled in the account dialog.
    text = "4500 Porto";
    fragen.answers = {2};
    EXPECT_FALSE(ResolveKontoText(text, nummer, 2, fragen));
    EXPECT_TRUE(fragen.edited.empty());
    fragen.answers = {1};
    fragen.editOk = false;
    EXPECT_FALSE(ResolveKontoText(text, nummer, 2, fragen));
    ASSERT_EQ(fragen.edited.size(), 1u);
    EXPECT_EQ(fragen.edited[0].m_nummer, 4500);
    EXPECT_EQ(fragen.edited[0].m_bezeichnung, "Porto");
    EXPECT_EQ(fragen.edited[0].m_art, 2);
    EXPECT_EQ(GetKontenVerzeichnis().FindIndex(4500), -1);

    // Created: stored and in the directory, the text normalised.
    fragen.answers = {1};
    fragen.editOk = true;
    EXPECT_TRUE(ResolveKontoText(text, nummer, 2, fragen));
    EXPECT_EQ(nummer, 4500);
    EXPECT_EQ(text, "4500 Porto");
    GetKontenVerzeichnis().Reload();
    EXPECT_GE(GetKontenVerzeichnis().FindIndex(4500), 0);

    // A name alone offers number 0 and the name.
    text = "Spenden Sonstiges";
    fragen.answers = {1};
    fragen.editNummer = 4600;
    EXPECT_TRUE(ResolveKontoText(text, nummer, 1, fragen));
    EXPECT_EQ(fragen.edited.back().m_nummer, 0);
    EXPECT_EQ(fragen.edited.back().m_bezeichnung, "Spenden Sonstiges");
    EXPECT_EQ(nummer, 4600);
    EXPECT_EQ(fragen.messages, (std::vector<UINT>{153, 153, 153, 153}));
}
