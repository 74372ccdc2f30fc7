#include <gtest/gtest.h>

#include "../evaluations/ExportTestUtil.h"
#include "../evaluations/Musterbuchhaltung.h"
#include "evaluations/ExportText.h"
#include "shell/JournalExportRows.h"
#include "shell/JournalTextExport.h"
#include "store/KontenVerzeichnis.h"

namespace {

// The journal rows of the sample's May 2024 with "Erloese EU-Laender" (8320)
// merging its bookings, and a booking of 0 on it.
class JournalExportRowsTest : public MusterBuchhaltungTest
{
protected:
    void SetUp() override
    {
        MusterBuchhaltungTest::SetUp();
        CKonto konto;
        while (konto.ReadNext())
            if (konto.m_nummer == 8320)
                break;
        ASSERT_EQ(konto.m_nummer, 8320);
        konto.m_zusammenfassen = 1;
        konto.m_ersetzen = 1;
        konto.m_ersatzNummer = 8338;
        ASSERT_TRUE(GetMainStore().SaveRecord(konto));
        Buchung(31, 5, 2024, 1200, 4930, 0, 1900, "Storno\r\nzweite\tZeile");
        m_mai.InitDMY(1, 5, 2024, 31, 5, 2024);
        for (const auto& b : LoadBuchungenOfYear(2024))
            if (m_mai.Contains(b->m_datum))
                m_ids.push_back(b->GetId());
        m_ids.push_back(99999);   // a row whose booking is gone
    }

    CZeitraum m_mai;
    std::vector<DWORD> m_ids;
};

std::vector<std::string> Texte(const std::vector<CBuchung>& rows)
{
    std::vector<std::string> out;
    for (const CBuchung& b : rows)
        out.push_back(Cp(b.m_text));
    return out;
}

}  // namespace

// The text export merges bookings of one account and rate whatever their
// EU country and keeps bookings of 0; the DATEV export keeps the countries
// apart and leaves 0 out.
TEST_F(JournalExportRowsTest, TextAndDatevMergeDifferently)
{
    const JournalExportKonten konten = ReadJournalExportKonten();
    EXPECT_TRUE(konten.IsZusammen(8320));
    EXPECT_EQ(konten.ersatz.Map(8320), 8338);

    JournalExportArt text;
    text.nullBetraege = true;
    text.euLandTrennt = false;
    const std::vector<CBuchung> t = CollectJournalExportRows(m_ids, m_mai, konten, text);
    // Shop AT (AT, 20 %) and Shop ohne Land (20 %) are one; Shop AT Buch (10 %)
    // and Shop IT (22 %) stay alone.
    EXPECT_EQ(Texte(t), (std::vector<std::string>{"Sammelbuchung (2 Buchungen)", "Shop AT Buch", "Shop IT",
                                                   "Storno\r\nzweite\tZeile"}));
    EXPECT_EQ(t[0].m_betrag, 30000);
    EXPECT_EQ(t[0].m_datum, CDatum(21, 5, 2024));   // the latest date of the group

    const std::vector<CBuchung> d = CollectJournalExportRows(m_ids, m_mai, konten, JournalExportArt{});
    EXPECT_EQ(Texte(d), (std::vector<std::string>{"Shop AT", "Shop AT Buch", "Shop IT", "Shop ohne Land"}));
}

// The lines of the text file: upper-cased titles, the numbers replaced, the
// rate with its unit, a line break as a blank, a cell with the separator
// or a quote quoted.
TEST_F(JournalExportRowsTest, TextLinesQuoteWhatNeedsIt)
{
    GetDecimalMark(",");
    const JournalExportKonten konten = ReadJournalExportKonten();
    JournalExportArt art;
    art.nullBetraege = true;
    art.euLandTrennt = false;
    std::vector<CBuchung> rows = CollectJournalExportRows(m_ids, m_mai, konten, art);
    rows[1].m_text = "Er sagte \"ja\"";
    CStringArray lines;
    BuildJournalTextLines(rows, konten.ersatz, "\t", lines);
    ASSERT_EQ(lines.GetSize(), 5);
    const std::string k = Cp(FormatKontonummer(1200));
    EXPECT_EQ(Cp(lines[0]), "DATUM\tBELEG\tKONTO\tGEGENKTO.\tBETRAG\tMWST.\tBUCHUNGSTEXT");
    EXPECT_EQ(Cp(lines[1]), "21.05.2024\t\t" + k + "\t8338\t300,00\t20,00 %\tSammelbuchung (2 Buchungen)");
    EXPECT_EQ(Cp(lines[2]), "16.05.2024\t\t" + k + "\t8338\t110,00\t10,00 %\t\"Er sagte \"\"ja\"\"\"");
    // 0 is written, the two lines are one, and the tab inside keeps its cell.
    EXPECT_EQ(Cp(lines[4]), "31.05.2024\t\t" + k + "\t4930\t0,00\t19,00 %\t\"Storno zweite\tZeile\"");

    struct Case { const char* cell; const char* sep; const char* want; };
    const Case kCases[] = {
        {"schlicht", ";", "schlicht"},
        {"a;b", ";", "\"a;b\""},          // the separator
        {"a;b", "\t", "a;b"},             // not the separator here
        {"\"x\"", ";", "\"\"\"x\"\"\""},  // quotes doubled
        {"a\nb", ";", "\"a\nb\""},        // a line break
        {"", ";", ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Cp(QuoteExportCell(c.cell, c.sep)), c.want) << c.cell;
}
