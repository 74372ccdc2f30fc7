// The account settings: list form, stored PIN, validation and the FinTS
// character set.
#include "fints/FinApiConfig.h"
#include "fints/FinKontoDaten.h"
#include "foundation/Stammdaten.h"
#include "tests/foundation/TestFolders.h"

#include <gtest/gtest.h>

namespace {

// Takes the account settings through their list form and back, through validation, name clean-up
// and copying, and checks that the secret behind stored PINs survives a second load. The
// configuration holding that secret is global: SetUp installs one before each fixture test, some
// tests swap it midway, and TearDown puts the default back so that nothing leaks into the next
// test. List() supplies a minimal list of a chosen length, to which a test adds the entries it is
// about.
class FinKonto : public ::testing::Test {
protected:
    void SetUp() override
    {
        FinApiConfig c;
        c.pinSecret = "0123456789ABCDEF0123456789ABCDEF";
        SetFinApiConfig(c);
    }
    void TearDown() override { SetFinApiConfig(FinApiConfig()); }

    // Needs n of at least 17, since entry 16 is written whatever the length; entries not set here
    // stay empty.
    static CStringArray List(int n)
    {
        CStringArray list;
        for (int i = 0; i < n; ++i)
            list.Add(CString());
        list[0] = "10099901";
        list[1] = "1234567";
        list[3] = "USER1";
        list[10] = "300";
        list[11] = "942";
        list[16] = "01.03.2025";
        return list;
    }
};

} // namespace

TEST_F(FinKonto, ListFormRoundTrip)
{
    FinKontoDaten s;
    s.m_bankleitzahl = "10099901";
    s.m_kontonummer = "1234567";
    s.m_kundenId = "KD1";
    s.m_benutzerkennung = "USER1";
    s.m_kundensystemId = "SYS9";
    s.m_pin = "geheim1";
    s.m_serverUrl = "https://bank.example/fints";
    s.m_hbciVersion = 300;
    s.m_tanVerfahren = 942;
    s.m_umsatzVon = CDatum(1, 3, 2025);
    s.m_saldo = -12345;
    s.m_waehrung = "EUR";
    s.m_tanMedium = "Handy";
    s.m_tanVerfahrenName = "chipTAN";
    s.m_psd2 = 0;
    s.m_tanVerfahrenVersion = 7;
    s.m_umsatzFormat = "940";
    CStringArray list;
    ASSERT_TRUE(s.SaveToList(list));
    ASSERT_EQ(list.GetSize(), 30);
    EXPECT_EQ(list[5], "");             // the oldest PIN form is never written
    EXPECT_EQ(list[21], "Handy");       // medium, then procedure name
    EXPECT_EQ(list[22], "chipTAN");
    // Looks through the whole list, not just entry 23, so a PIN that slips into some other field
    // is caught too.
    for (const CString& entry : list)
        EXPECT_EQ(entry.Find("geheim1"), -1) << "PIN stored in the clear";

    FinKontoDaten back;
    ASSERT_TRUE(back.LoadFromList(list));
    EXPECT_EQ(back.m_pin, "geheim1");
    EXPECT_EQ(back.m_kundensystemId, "SYS9");
    EXPECT_EQ(back.m_tanVerfahren, 942);
    EXPECT_EQ(back.m_umsatzVon, CDatum(1, 3, 2025));
    EXPECT_EQ(back.m_saldo, -12345);
    EXPECT_EQ(back.m_psd2, 0);
    EXPECT_EQ(back.m_tanVerfahrenVersion, 7);
    EXPECT_EQ(back.m_umsatzFormat, "940");

    // Two stored forms of one PIN differ; another installation cannot read them.
    CStringArray again;
    s.SaveToList(again);
    EXPECT_NE(list[23], again[23]);
    // The list was written under the secret from SetUp; only the secret changes here, so it alone
    // decides whether entry 23 can be read.
    FinApiConfig other;
    other.pinSecret = "FFFF";
    SetFinApiConfig(other);
    FinKontoDaten foreign;
    foreign.LoadFromList(list);
    EXPECT_NE(foreign.m_pin, "geheim1");
    // Without a secret no PIN is stored at all.
    SetFinApiConfig(FinApiConfig());
    // The list still holds a stored PIN from the save before, so this also shows that saving
    // replaces old entries.
    s.SaveToList(again);
    EXPECT_EQ(again[23], "");
}

TEST_F(FinKonto, OlderListForms)
{
    FinKontoDaten s;
    EXPECT_FALSE(s.LoadFromList(List(17)));
    EXPECT_FALSE(s.IsValid());  // the defaults: no bank code

    CStringArray oldest = List(18);
    // With 18 entries there is no entry 23, so the PIN has to come from the scrambled form in
    // entry 5. Settings whose entries lie past the end take defaults, such as 1 for entry 28 and
    // "camt" for entry 29.
    oldest[5] = ScrambleOldPin("12345", 1);
    ASSERT_TRUE(s.LoadFromList(oldest));
    EXPECT_EQ(s.m_pin, "12345");
    EXPECT_EQ(s.m_umsatzFormat, "camt");
    EXPECT_EQ(s.m_einstellung28, 1);
    EXPECT_EQ(s.m_psd2, 1);
    EXPECT_EQ(s.m_tanVerfahren, 942);

    CStringArray list29 = List(29);
    list29[28] = "3";
    ASSERT_TRUE(s.LoadFromList(list29));
    EXPECT_EQ(s.m_einstellung28, 3);
    EXPECT_EQ(s.m_umsatzFormat, "camt");
    CStringArray list30 = List(30);
    list30[29] = "940";
    // Text that is no amount counts as 0 and does not make the load fail.
    list30[17] = "kein Betrag";
    ASSERT_TRUE(s.LoadFromList(list30));
    EXPECT_EQ(s.m_umsatzFormat, "940");
    EXPECT_EQ(s.m_saldo, 0);
}

TEST_F(FinKonto, Validation)
{
    struct Case { const char *blz, *konto, *pin, *eingabe; bool ok; };
    // The bounds: a bank code of exactly 8 digits, an account number of at most 10, a PIN of at
    // least 5 characters, stored or typed in.
    const Case cases[] = {
        {"10099901", "1234567", "12345", "", true},
        {"1009990", "1234567", "12345", "", false},     // 7 digits
        {"100999011", "1234567", "12345", "", false},   // 9 digits
        {"1009990A", "1234567", "12345", "", false},    // a letter
        {"10099901", "12345678901", "12345", "", false},  // 11 digits
        {"10099901", "", "12345", "", true},           // no account number
        {"10099901", "1", "1234", "", false},          // PIN too short
        {"10099901", "1", "1234", "54321", true},      // the typed-in one is enough
    };
    for (const Case& c : cases) {
        FinKontoDaten s;
        s.m_bankleitzahl = c.blz;
        s.m_kontonummer = c.konto;
        s.m_pin = c.pin;
        s.m_eingabePin = c.eingabe;
        EXPECT_EQ(s.IsValid(), c.ok) << c.blz << " " << c.konto;
    }
    FinKontoDaten s;
    s.m_bankleitzahl = "10099901";
    s.m_pin = "12345";
    s.m_kontoName = "abcdefghijklmnopqrstuvwxyz12";  // 28: cut to 26
    s.m_hbciVersion = 250;
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.m_kontoName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");  // the adjustment stays
    // Cleaning comes before cutting: 25 letters, the colon and the 1 make 27, and without the
    // colon 26 fit. Cut first, the name would lose its 1.
    s.m_kontoName = "abcdefghijklmnopqrstuvwxy:1";  // 27: only cleaned
    s.m_hbciVersion = 300;
    EXPECT_TRUE(s.IsValid());
    EXPECT_EQ(s.m_kontoName, "ABCDEFGHIJKLMNOPQRSTUVWXY1");
}

TEST_F(FinKonto, FinTsCharacterSet)
{
    // Single-byte characters: \xFC, \xF6 and \xE4 become their capitals, \xDF and \xA7 stay.
    // Colon, plus, tilde and bar go without leaving a blank, the ampersand stays, and the outer
    // blanks are trimmed.
    CString text = "  M\xFCller & S\xF6hne: Konto+Giro\x7E |\xE4\xDF\xA7 ";
    NormalizeFinText(text);
    EXPECT_EQ(text, "M\xDCLLER & S\xD6HNE KONTOGIRO \xC4\xDF\xA7");
}

TEST_F(FinKonto, CopyKeepsThePinAndTheDate)
{
    FinKontoDaten s;
    s.m_bankleitzahl = "10099901";
    s.m_eingabePin = "typed";
    s.m_pin = "stored";
    s.m_umsatzVon = CDatum(5, 2, 2025);
    s.m_meldungen.Add("9000,x");
    FinKontoDaten c;
    c.CopyFrom(s);
    EXPECT_EQ(c.m_eingabePin, "typed");
    EXPECT_EQ(c.m_pin, "stored");
    EXPECT_EQ(c.m_umsatzVon, CDatum(5, 2, 2025));
    // Messages belong to the object that received them; a copy takes the settings only.
    EXPECT_EQ(c.m_meldungen.GetSize(), 0);
}

TEST(FinApiSettings, SecretIsMadeOnce)
{
    TestFolders folders;
    CUniStammdaten store(folders.Path("data.ini"));
    ASSERT_TRUE(LoadFinApiConfig(store));
    const CString secret = GetFinApiConfig().pinSecret;
    EXPECT_EQ(secret.GetLength(), 64);
    // The second load must find the secret the first one left in the store. A new one each time
    // would make PINs stored earlier unreadable.
    ASSERT_TRUE(LoadFinApiConfig(store));
    EXPECT_EQ(GetFinApiConfig().pinSecret, secret);
    EXPECT_FALSE(ContainsSetting("https://a.example", ""));
    // There is no fixture here to undo what the loads put into the global configuration.
    SetFinApiConfig(FinApiConfig());
}
