#include "foundation/Translate.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/SprachTabelle.h"
#include "foundation/TokenList.h"

namespace {

const CString kData = TV_TEST_DATA_DIR;

// Puts the process-wide language back to German with an empty table.
class TranslateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetSprachIndex(0);
        GetSprachTabelle().Init();
    }
    // Loads the Dutch sample through its German file name.
    void LoadDutch()
    {
        SetSprachIndex(1);
        ASSERT_TRUE(GetSprachTabelle().Load(kData + "/lang_test_de.ini"));
    }
};

} // namespace

TEST_F(TranslateTest, GermanPassesThrough)
{
    CString text("alt");
    EXPECT_TRUE(LoadStringTranslated(text, 60001));
    EXPECT_EQ(text, "Datei");
    EXPECT_EQ(LoadStringId(60005), "\xDC" "bersicht");   // Windows-1252 Ü
    EXPECT_EQ(LoadStringId(0), "");

    CString missing("bleibt");
    EXPECT_FALSE(LoadStringTranslated(missing, 59999));
    EXPECT_EQ(missing, "bleibt");

    CString out("bleibt");
    FormatStringId(out, 59999, 1);          // missing resource: out unchanged
    EXPECT_EQ(out, "bleibt");
    FormatStringId(out, 60003, 3, 7);
    EXPECT_EQ(out, "Buchung 3 von 7");
    FormatStringResource(out, 59999, 1);    // missing resource: empty text
    EXPECT_EQ(out, "");
}

TEST_F(TranslateTest, SingleLanguageFileTranslates)
{
    LoadDutch();
    const CSprachTabelle& t = GetSprachTabelle();
    // Every entry fills one row of all seven columns, only column 1 translated.
    EXPECT_EQ(t.GetCell(0, 0), "Datei");
    EXPECT_EQ(t.GetCell(1, 0), "Bestand");
    for (int lang = 2; lang < kSprachCount; ++lang)
        EXPECT_EQ(t.GetCell(lang, 0), "") << lang;

    struct Case { UINT id; const char* want; };
    const Case cases[] = {
        {60001, "Bestand"},
        {60005, "Overzicht \x80 \xE4"},         // numeric references, UTF-8 to Windows-1252
        {60007, "Nur Deutsch"},                 // no entry: German
        {60004, "Regel een\nRegel twee\nRegel drie"},   // "\n" in the file is a line break
    };
    for (const Case& c : cases) {
        CString text;
        EXPECT_TRUE(LoadStringTranslated(text, c.id)) << c.id;
        EXPECT_EQ(text, c.want) << c.id;
    }
    EXPECT_EQ(CTokenList::FromStringId(60004).GetAt(2), "Regel drie");
    EXPECT_EQ(TranslateText("DATEI"), "Bestand");           // found ignoring case
    EXPECT_EQ(t.Translate("Datei", 0), "Datei");            // German is never translated
    EXPECT_EQ(t.Translate("Datei", 7), "Datei");
    EXPECT_EQ(t.Translate("", 1), "");
    EXPECT_EQ(t.Translate("#Fichier", 1), "#Fichier");      // entry without translation

    CString replaced("Datei");
    EXPECT_TRUE(TranslateReplace(replaced, "and", "AND"));
    EXPECT_EQ(replaced, "BestAND");

    CString out;
    FormatStringId(out, 60002, "a.tvl");
    EXPECT_EQ(out, "Het bestand a.tvl is niet gevonden.");
    FormatStringId(out, 60008, 50);
    EXPECT_EQ(out, "Voortgang 50%");
}

TEST_F(TranslateTest, TranslationWithOtherConversionsFallsBackToGerman)
{
    LoadDutch();
    // "%s%s%n" would read two strings and write through a third argument.
    CString text;
    EXPECT_TRUE(LoadStringTranslated(text, 60003));
    EXPECT_EQ(text, "Buchung %d von %d");
    CString out;
    FormatStringId(out, 60003, 1, 2);
    EXPECT_EQ(out, "Buchung 1 von 2");
    // Swapped kinds (%s where the German text has %ld) are dropped too.
    FormatStringId(out, 60006, 4711, "Kasse");
    EXPECT_EQ(out, "Betrag 4711, Konto Kasse");
}

TEST_F(TranslateTest, FormatStringIdRefusesArgumentsThatDoNotFit)
{
    CString out;
    FormatStringId(out, 60002, 42);             // %s given an int: shown unformatted
    EXPECT_EQ(out, "Die Datei %s wurde nicht gefunden.");
    FormatStringId(out, 60003, 1);              // too few arguments
    EXPECT_EQ(out, "Buchung %d von %d");
    const CString name("b.tvl");
    FormatStringId(out, 60002, name);           // a CString argument is taken as text
    EXPECT_EQ(out, "Die Datei b.tvl wurde nicht gefunden.");
}

TEST_F(TranslateTest, FormatStringIdIsReentrant)
{
    // The output may be an argument of the same call.
    CString out("x.tvl");
    FormatStringId(out, 60002, out);
    EXPECT_EQ(out, "Die Datei x.tvl wurde nicht gefunden.");

    // Calls from several threads at once keep their own results.
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                CString s;
                FormatStringId(s, 60003, t, i);
                CString want;
                want.Format("Buchung %d von %d", t, i);
                wrong[t] += s != want;
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(TranslateTest, SevenColumnFile)
{
    SetSprachIndex(2);
    ASSERT_TRUE(GetSprachTabelle().Load(kData + "/lang_seven.ini"));
    const CSprachTabelle& t = GetSprachTabelle();
    // item=Datei#Bestand#File: columns 0 to 2, the rest empty.
    EXPECT_EQ(t.GetCell(1, 0), "Bestand");
    EXPECT_EQ(t.GetCell(2, 0), "File");
    EXPECT_EQ(t.GetCell(3, 0), "");
    EXPECT_EQ(t.GetRowCount(), 4);   // "#Fichier" and the "foo" key are ignored
    EXPECT_EQ(t.Translate("Speichern", 6), "Zapisz");
    EXPECT_EQ(t.Translate("speichern", 3), "Enregistrer");
    // After utf8=1 the cells are split at TAB and read as UTF-8.
    EXPECT_EQ(t.Translate("\xDC" "bersicht", 2), "Overview");
    EXPECT_EQ(t.Translate("\xDC" "bersicht", 3), "\xDC" "bersicht");  // empty cell
    EXPECT_EQ(t.Translate("\xDC" "bersicht", 4), "\xDC" "bersicht-es");
    EXPECT_EQ(t.Translate("A#B", 1), "C");                              // '#' is no separator now
    EXPECT_EQ(TranslateText("Datei"), "File");
}

TEST_F(TranslateTest, MissingFileKeepsGerman)
{
    SetSprachIndex(3);
    EXPECT_FALSE(GetSprachTabelle().Load(kData + "/lang_test_de.ini"));   // no _fr file
    EXPECT_FALSE(GetSprachTabelle().IsLoaded());
    EXPECT_EQ(LoadStringId(60001), "Datei");
}

TEST(Translate, LanguageCodesAndFileNames)
{
    struct Case { const char* name; int want; };
    const Case cases[] = {
        {"lang_x_com.ini", 2}, {"lang.ini", -1}, {"a_d.ini", -1},
        {"lang_tarvel10_de.ini", 0}, {"lang_tarvel10_NL.ini", 1},
        {"lang_pl.ini", 6}, {"lang_xx.ini", -1}, {"lang_de", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLanguageIndexOfFile(c.name), c.want) << c.name;
    EXPECT_EQ(GetLanguageCode(7), "de");
    EXPECT_EQ(GetLanguageCode(2), "com");
    EXPECT_EQ(GetLanguageCode(-1), "de");
}
