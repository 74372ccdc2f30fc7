/*
 * Creates data files from the built-in charts and from the accounts of another file, then reads
 * back what arrived. CreateDataFile leaves the new file open as the current one, so the checks
 * after a call go through the main store, the option table and the account directory without
 * opening it first. These are shared by the whole program and move on to the next file with the
 * next call, so values of one file are checked before another is created. After the path come the
 * template, the value for OPT_UMSATZSTEUER, the source file for KP_UEBERNEHMEN and the standard
 * rate in hundredths of a percent.
 */
#include "store/DataFileCreate.h"

#include "LifecycleFixture.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"

using DataFileCreate = LifecycleTest;

// One row for each template. First and last mean the place in the chart, not the smallest and the
// largest number.
TEST_F(DataFileCreate, EveryTemplateGivesItsChart)
{
    struct Case { int vorlage; int count; int32_t kasse; int32_t first, last; };
    const Case cases[] = {
        {KP_LEER, 2, 1000, 1000, 1200},
        {KP_SKR03, 33, 1000, 1000, 8400},
        {KP_SKR04, 32, 1600, 1600, 5400},
        {KP_NIEDERLANDE, 22, 1000, 1000, 8000},
        {KP_GROSSBRITANNIEN, 21, 1000, 1000, 4000},
        {KP_FRANKREICH, 28, 5310, 5310, 7010},
        {KP_SPANIEN, 28, 1000, 1000, 4000},
        {42, 2, 1000, 1000, 1200},  // an unknown template is the empty chart
    };
    for (const Case& c : cases) {
        CString path;
        path.Format("%s/t%d.tvl", m_folders.Path("books").GetString(), c.vorlage);
        // Set by hand, so that the check below proves that creating a file clears the mark.
        SetDataFileChanged(true);
        EXPECT_EQ(CreateDataFile(path, c.vorlage, 1, "", 1900), 1);
        EXPECT_EQ(GetCurrentDataFile(), path);
        EXPECT_EQ(GetRecentFiles()[0], path);
        EXPECT_FALSE(IsDataFileChanged());

        // Accounts in chart order: ids rise with the list.
        std::vector<CKonto> inOrder;
        CKonto k;
        while (k.ReadNext())
            inOrder.push_back(k);
        // A wrong count must end the test here: front() and back() of an empty list are undefined.
        ASSERT_EQ(static_cast<int>(inOrder.size()), c.count) << c.vorlage;
        EXPECT_EQ(inOrder.front().m_nummer, c.first) << c.vorlage;
        EXPECT_EQ(inOrder.back().m_nummer, c.last) << c.vorlage;
        for (size_t i = 1; i < inOrder.size(); ++i)
            EXPECT_LT(inOrder[i - 1].GetId(), inOrder[i].GetId());
        EXPECT_EQ(GetKontenVerzeichnis().GetCount(), c.count);

        const COptionTable& options = GetOptionTable();
        EXPECT_EQ(options.GetInt(OPT_KASSENKONTO, 0), c.kasse) << c.vorlage;
        // The default -1 is no stored value, so a missing option fails instead of passing as 0 or
        // 1.
        EXPECT_EQ(options.GetInt(OPT_UMSATZSTEUER, -1), 1);
        EXPECT_EQ(options.GetString(OPT_WAEHRUNG), "EUR");
        // The bound lies in the yyyymmdd form: above 20141231 and below 20150101.
        EXPECT_GT(options.GetInt(OPT_NEUDATUM, 0), 20150000);
    }
}

TEST_F(DataFileCreate, AccountsCarryTheirValues)
{
    CreateDataFile(Book("skr03.tvl"), KP_SKR03, 0, "", 1900);
    auto konten = Konten();
    EXPECT_EQ(GetOptionTable().GetInt(OPT_UMSATZSTEUER, -1), 0);
    const CKonto& kasse = konten[1000];
    EXPECT_EQ(kasse.m_bezeichnung, "Kasse");
    EXPECT_EQ(kasse.m_art, CKonto::ART_FINANZ);
    EXPECT_EQ(kasse.m_symbol, 8);
    const CKonto& waren = konten[3400];
    EXPECT_EQ(waren.m_ustSatz, 1900);  // the standard rate
    EXPECT_TRUE(waren.m_datevAutomatik);
    EXPECT_EQ(konten[1800].m_standardtext, "Entnahme");
    EXPECT_TRUE(konten[1800].m_privat);
    EXPECT_TRUE(konten[1820].m_privat);
    EXPECT_TRUE(konten[8125].m_euSteuerfrei);
    EXPECT_TRUE(konten[8125].m_datevAutomatik);
    EXPECT_TRUE(konten[8331].m_euUstAnderesLand);
    // The byte FC is the u with two dots in Windows-1252; the escape ends before the h, which is
    // no hex digit.
    EXPECT_EQ(konten[4970].m_standardtext, "Bankgeb\xFChren");
    EXPECT_EQ(konten[4210].m_ustSatz, 0);
    EXPECT_EQ(konten[1780].m_bezeichnung, "UST-Vorauszahlungen");
    // Sales at the reduced rate have their own automatic account: DATEV books
    // the rate of the account, never 19 % of 8400.
    const CKonto& ermaessigt = konten[8300];
    EXPECT_EQ(ermaessigt.m_bezeichnung, "Erl\xF6se 7 % USt");
    EXPECT_EQ(ermaessigt.m_art, CKonto::ART_EINNAHME);
    EXPECT_EQ(ermaessigt.m_ustSatz, 700);
    EXPECT_TRUE(ermaessigt.m_datevAutomatik);
    EXPECT_EQ(konten[8400].m_ustSatz, 1900);

    CreateDataFile(Book("fr.tvl"), KP_FRANKREICH, 1, "", 2000);
    // The accounts are a copy and still those of the German chart until they are read again.
    konten = Konten();
    EXPECT_FALSE(konten[6780].m_privat);  // ordinary expenses in the French chart
    EXPECT_FALSE(konten[6710].m_privat);
    EXPECT_EQ(konten[7010].m_ustSatz, 2000);

    CreateDataFile(Book("es.tvl"), KP_SPANIEN, 1, "", 0);
    konten = Konten();
    EXPECT_TRUE(konten[1400].m_privat);
    EXPECT_EQ(konten[4000].m_ustSatz, 0);  // a rate of 0 is taken as given

    // Unlike the 0 above, -1 is not taken as a rate: 1900 comes out although it was not passed.
    CreateDataFile(Book("region.tvl"), KP_SKR03, 1, "", -1);
    EXPECT_EQ(Konten()[8400].m_ustSatz, 1900);  // the regional standard rate
}

TEST_F(DataFileCreate, LanguageDefaultTemplate)
{
    // The template follows the language index at the time of the call. The index is set for the
    // whole program, so it goes back to 0 at once.
    SetSprachIndex(2);
    CreateDataFile(Book("en.tvl"), KP_SPRACHE, 1, "", 1900);
    SetSprachIndex(0);
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 21);  // Great Britain
    EXPECT_EQ(GetSprachVorlage(0), KP_SKR03);
    EXPECT_EQ(GetSprachVorlage(4), KP_SPANIEN);
    EXPECT_EQ(GetSprachVorlage(6), KP_SKR03);
}

TEST_F(DataFileCreate, AccountsOfAnotherFile)
{
    // The source gets one more account and another cash account, to tell a copy from a fresh
    // chart: 22 + 1 = 23 accounts, and 1010 instead of 1000.
    const CString source = Book("quelle.tvl");
    CreateDataFile(source, KP_NIEDERLANDE, 1, "", 2100);
    GetOptionTable().SetInt(OPT_KASSENKONTO, 1010);
    CKonto extra;
    extra.m_nummer = 4711;
    extra.m_bezeichnung = "Eigenes Konto";
    extra.m_art = CKonto::ART_AUSGABE;
    ASSERT_TRUE(GetMainStore().InsertRecord(extra, true));

    CreateDataFile(Book("kopie.tvl"), KP_UEBERNEHMEN, 1, source, 1900);
    EXPECT_EQ(GetCurrentDataFile(), Book("kopie.tvl"));
    auto konten = Konten();
    EXPECT_EQ(konten.size(), 23u);
    EXPECT_EQ(konten[4711].m_bezeichnung, "Eigenes Konto");
    EXPECT_EQ(konten[8000].m_ustSatz, 2100);  // copied with all fields
    EXPECT_EQ(GetOptionTable().GetInt(OPT_KASSENKONTO, 0), 1010);

    // A source without option 4 gives 1000; an empty source the empty chart.
    CreateDataFile(Book("ohne.tvl"), KP_LEER, 1, "", 1900);
    GetMainStore().Open();
    COptionItem item;
    while (item.ReadNext())
        if (item.m_optionId == OPT_KASSENKONTO) {
            // Status 0 and a save take the option out of the file, past the option table.
            item.SetStatus(0);
            GetMainStore().SaveRecord(item);
        }
    GetMainStore().Close();
    CreateDataFile(Book("kopie2.tvl"), KP_UEBERNEHMEN, 1, Book("ohne.tvl"), 1900);
    EXPECT_EQ(GetOptionTable().GetInt(OPT_KASSENKONTO, 0), 1000);
    CreateDataFile(Book("kopie3.tvl"), KP_UEBERNEHMEN, 1, "", 1900);
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 2);
}

TEST_F(DataFileCreate, AnExistingFileIsReplacedNotExtended)
{
    // Were the new chart added to the old file, 33 + 2 = 35 accounts would be read and the print
    // header would still be there.
    const CString path = Book("alt.tvl");
    CreateDataFile(path, KP_SKR03, 1, "", 1900);
    GetOptionTable().SetString(OPT_DRUCKKOPF, "Alter Kopf");
    CreateDataFile(Book("other.tvl"), KP_LEER, 1, "", 1900);  // the old file is not open now

    CreateDataFile(path, KP_LEER, 0, "", 1900);
    EXPECT_EQ(Konten().size(), 2u);
    EXPECT_EQ(GetOptionTable().GetString(OPT_DRUCKKOPF), "");
    EXPECT_EQ(GetOptionTable().GetInt(OPT_UMSATZSTEUER, -1), 0);

    CreateDataFile(path, KP_NIEDERLANDE, 1, "", 1900);  // over the open file itself
    EXPECT_EQ(Konten().size(), 22u);
    // No more than the four options the first test reads: cash account, tax, currency and date.
    EXPECT_EQ(GetOptionTable().GetCount(), 4);
}
