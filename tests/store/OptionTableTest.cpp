/*
 * Checks the option table against the file behind it. The base fixture points the main store at a
 * fresh temporary file and loads the table, which then answers from memory and writes changes
 * through to records. Stored() walks those records directly, so a test can compare the file with
 * what the table returns. Records inserted past the table become visible in it only after Load().
 */
#include "store/OptionTable.h"

#include <gtest/gtest.h>

#include "MainStoreFixture.h"
#include "foundation/Today.h"
#include "store/OptionItem.h"

class OptionTableTest : public MainStoreTest {
protected:
    COptionTable& T() { return GetOptionTable(); }
    // The stored value of the record of option \p id (the last one read).
    CString Stored(int32_t id)
    {
        // The marker tells a missing record from one with an empty value. The loop does not stop
        // at the first match, because with duplicates the later record is the valid one.
        CString value = "<none>";
        COptionItem item;
        while (item.ReadNext())
            if (item.m_optionId == id)
                value = item.m_value;
        return value;
    }
};

TEST_F(OptionTableTest, DefaultsOfAFileWithoutOptions)
{
    EXPECT_EQ(T().GetCount(), 0);
    EXPECT_EQ(T().GetInt(OPT_UMSATZSTEUER, 1), 1);
    EXPECT_EQ(T().GetBelegModus(), 1);
    EXPECT_EQ(T().GetKassenkonto(), 0);
    int l, t, r, b;
    T().GetDruckRand(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{10, 10, 10, 10}));
    EXPECT_FALSE(T().GetWaehrung().IsEmpty());
    EXPECT_TRUE(T().GetDezimalzeichen() == "," || T().GetDezimalzeichen() == ".");
    EXPECT_FALSE(T().GetFestschreibDatum().IsSet());
    // A missing file gives -1 and an empty one 0; both mean that no getter stored its default.
    EXPECT_LE(CStoreFile::GetFileLength(m_path.Path()), 0);  // reading wrote nothing
}

TEST_F(OptionTableTest, ValuesRoundTripThroughTheFile)
{
    ASSERT_TRUE(T().SetDruckRand(15, 20, 10, 25));
    ASSERT_TRUE(T().SetInt(OPT_KASSENKONTO, 1000));
    ASSERT_TRUE(T().SetString(OPT_WAEHRUNG, "CHF"));
    ASSERT_TRUE(T().SetString(OPT_DEZIMALZEICHEN, ";"));
    ASSERT_TRUE(T().SetFestschreibDatum(CDatum(31, 12, 2024)));
    ASSERT_TRUE(T().SetKasseFestschreibBis(CDatum(5, 3, 2025)));
    ASSERT_TRUE(T().SetString(OPT_KENNWORT, "Geheim42"));
    ASSERT_TRUE(T().SetInt(OPT_KASSENKONTO, 1600));  // rewrites the same record
    EXPECT_EQ(Stored(OPT_DRUCKRAND), "15,20,10,25");
    EXPECT_EQ(Stored(OPT_FESTSCHREIBDATUM), "132647967");  // 31 + 12 * 256 + 2024 * 65536
    // This date is stored as year, month and day in decimal digits, unlike the packed number of
    // the date above.
    EXPECT_EQ(Stored(OPT_KASSE_FESTSCHREIB_BIS), "20250305");
    EXPECT_EQ(T().GetKennwort(), "Geheim42");  // the cache holds it as set ...

    GetOptionTable().Load();
    // Eight writes, but seven options: the second value for OPT_KASSENKONTO replaced the first.
    EXPECT_EQ(T().GetCount(), 7);
    int l, t, r, b;
    T().GetDruckRand(l, t, r, b);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{15, 20, 10, 25}));
    EXPECT_EQ(T().GetKassenkonto(), 1600);
    EXPECT_EQ(T().GetWaehrung(), "CHF");
    EXPECT_EQ(T().GetDezimalzeichen(), ",");  // anything but "." reads as ","
    EXPECT_EQ(T().GetFestschreibDatum(), CDatum(31, 12, 2024));
    EXPECT_EQ(T().GetKasseFestschreibBis(), CDatum(5, 3, 2025));
    EXPECT_EQ(T().GetKennwort(), "geheim42");  // ... and the file in lower case

    // The password is not readable in the file.
    const std::vector<uint8_t> bytes = ReadFileBytes(m_path.c_str());
    const std::string text(bytes.begin(), bytes.end());
    // Searched in lower case, since that is the form the file gives back after Load().
    EXPECT_EQ(text.find("geheim42"), std::string::npos);
    EXPECT_EQ(Log(), "");
}

TEST_F(OptionTableTest, ListsAndMalformedValues)
{
    CDWordArray defaults, out;
    defaults.Add(5);
    defaults.Add(6);
    T().GetIntList(30, out, defaults);
    EXPECT_EQ(out, defaults);
    CDWordArray v;
    for (DWORD x : {7u, 8u, 9u})
        v.Add(x);
    ASSERT_TRUE(T().SetIntList(30, v));
    EXPECT_EQ(T().GetString(30), "7,8,9");
    T().GetIntList(30, out, defaults);
    EXPECT_EQ(out, v);
    // Three of four parts are not used in part: all four margins fall back to the defaults passed
    // in.
    ASSERT_TRUE(T().SetString(OPT_DRUCKRAND, "1,2,3"));  // not four parts: the defaults
    int l, t, r, b;
    T().GetDruckRand(l, t, r, b, 10, 11, 12, 13);
    EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{10, 11, 12, 13}));
    // Leading blanks are skipped, then sign and digits are read up to the first other character.
    // Text without digits gives 0, not the default 8, which is for an option that is not set.
    ASSERT_TRUE(T().SetString(OPT_SCHRIFTGROESSE, "  -12abc"));
    EXPECT_EQ(T().GetInt(OPT_SCHRIFTGROESSE, 8), -12);
    ASSERT_TRUE(T().SetString(OPT_SCHRIFTGROESSE, "abc"));
    EXPECT_EQ(T().GetInt(OPT_SCHRIFTGROESSE, 8), 0);
}

TEST_F(OptionTableTest, CreationDateIsCheckedAndRepaired)
{
    ASSERT_TRUE(T().SetUInt(OPT_NEUDATUM, 20230431));  // day past the month's end passes
    EXPECT_EQ(T().GetNeuDatum().GetMonth(), 4);
    ASSERT_TRUE(T().SetUInt(OPT_NEUDATUM, 20141231));  // before 2015: today, written back
    const CDatum today = GetToday();
    // This getter also writes: the rejected date is replaced in the file, as the stored value
    // shows.
    EXPECT_EQ(T().GetNeuDatum(), today);
    EXPECT_EQ(Stored(OPT_NEUDATUM).GetString(), std::to_string(today.ToNumber()));
}

TEST_F(OptionTableTest, TheLaterOfTwoRecordsWinsAndIsRewritten)
{
    COptionItem first(OPT_WAEHRUNG, "EUR"), second(OPT_WAEHRUNG, "USD");
    ASSERT_TRUE(GetMainStore().InsertRecord(first, true));
    ASSERT_TRUE(GetMainStore().InsertRecord(second, true));
    T().Load();
    EXPECT_EQ(T().GetWaehrung(), "USD");
    // The change has to go into the second record. Written to the first, it would be lost at the
    // next Load(), which would return "USD" again.
    ASSERT_TRUE(T().SetString(OPT_WAEHRUNG, "CHF"));
    COptionItem back;
    ASSERT_TRUE(GetMainStore().LoadRecord(back, second.GetId()));
    EXPECT_EQ(back.m_value, "CHF");
    ASSERT_TRUE(GetMainStore().LoadRecord(back, first.GetId()));
    EXPECT_EQ(back.m_value, "EUR");
}

TEST_F(OptionTableTest, AFailedInsertIsTriedAgainAtTheNextChange)
{
    // Creates the file first, so that the failure below comes from the lock and not from a missing
    // file.
    ASSERT_TRUE(T().SetInt(OPT_KASSENKONTO, 1000));  // the file exists
    // Another holder keeps the header: inserting a new option fails.
    CStoreFile other;
    ASSERT_TRUE(other.Open(m_path.Path()));
    ASSERT_TRUE(other.TryLock(0, 256));
    EXPECT_FALSE(T().SetString(OPT_BERATER_MAIL, "a@b.de"));
    EXPECT_EQ(T().GetBeraterMail(), "a@b.de");  // used until the next load
    other.Close();
    // The value is already in memory but has no record yet, so this call must insert one rather
    // than rewrite.
    ASSERT_TRUE(T().SetString(OPT_BERATER_MAIL, "c@d.de"));
    T().Load();
    EXPECT_EQ(T().GetBeraterMail(), "c@d.de");
    EXPECT_EQ(Stored(OPT_BERATER_MAIL), "c@d.de");
}

TEST_F(OptionTableTest, OptionsOfAFileThatIsNotOpen)
{
    CTempPath other("extern");
    {
        // The inner block ends this store's life before GetExternOption() opens the same file.
        CVarBase store(other.Path());
        COptionItem pw(OPT_KENNWORT, "Passwort"), cur(OPT_WAEHRUNG, "CHF");
        ASSERT_TRUE(store.InsertRecord(pw, true));
        ASSERT_TRUE(store.InsertRecord(cur, true));
    }
    EXPECT_EQ(GetExternOption(other.Path(), OPT_KENNWORT), "passwort");
    EXPECT_EQ(GetExternOption(other.Path(), OPT_WAEHRUNG), "CHF");
    EXPECT_EQ(GetExternOption(other.Path(), OPT_LOGO, "none"), "none");
    // The lookup leaves no file open in the second store.
    EXPECT_FALSE(GetSecondStore().IsOpen());
    EXPECT_EQ(GetMainStore().GetFileName(), m_path.Path());  // the open file stays the open one
    CTempPath missing("missing");
    EXPECT_EQ(GetExternOption(missing.Path(), OPT_KENNWORT, "x"), "x");
    EXPECT_EQ(CStoreFile::GetFileLength(missing.Path()), -1);  // not created
}
