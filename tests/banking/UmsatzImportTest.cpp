// The statement file import: CSV, PayPal CSV and MT940 files become new
// transactions of their account without duplicates, with balances, the
// fetch date and the number of new transactions reported; a failed import
// changes nothing.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "BankingFixture.h"
#include "../foundation/Deadline.h"
#include "../store/KillAtEveryWrite.h"
#include "banking/CsvLayout.h"
#include "banking/UmsatzImport.h"
#include "fints/Mt940Parser.h"
#include "foundation/DateiLeser.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "tests/fints/Mt940Beispiel.h"
#include "ZweiUmsaetze.h"

using namespace std::string_literals;   // "..."s holds NUL bytes

namespace {

CString Text(UINT id)
{
    return LoadStringId(id);
}

CString Formatted(UINT id, int n)
{
    CString s;
    FormatStringId(s, id, n);
    return s;
}

CString Formatted(UINT id, int n, const char* text)
{
    CString s;
    FormatStringId(s, id, n, text);
    return s;
}

/// The note of an import's message on the lines \p zeilen (ascending) that
/// gave no transaction: how many, and the first five by their number.
CString UebersprungenNote(const std::vector<int>& zeilen)
{
    if (zeilen.size() == 1)
        return Formatted(29947, zeilen[0]);
    std::string liste;
    for (size_t i = 0; i < zeilen.size() && i < 5; ++i)
        liste += (i ? ", " : "") + std::to_string(zeilen[i]);
    if (zeilen.size() > 5)
        liste += ", \x85";
    return zeilen.empty() ? CString() : Formatted(29950, int(zeilen.size()), liste.c_str());
}

/// The message of an import that stored \p neue lines and refused the
/// lines \p verworfen (ascending).
CString ImportMessage(int neue, const std::vector<int>& verworfen)
{
    return (neue == 1 ? Text(29123) : Formatted(29124, neue)) + UebersprungenNote(verworfen);
}

}  // namespace

class UmsatzImportTest : public BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        SetDatumFormat(0);
        // The messages are compared with the string table: it must be there.
        ASSERT_NE(Formatted(29124, 3).Find("3 neue"), -1);
        ASSERT_NE(Text(29951).Find("MT940"), -1);
        m_konto = AddBankKonto(CBankingKonto::ART_CSV, "CSV-Konto");
        CsvImportDef& def = m_konto.m_csvImport;
        def.m_feldtrenner = ";";
        def.m_kopfzeilen = 1;
        CsvFormat& f = def.m_format;
        f.m_spalten[CsvFormat::SLOT_DATUM] = 0;
        f.m_spalten[CsvFormat::SLOT_BETRAG] = 1;
        f.m_spalten[CsvFormat::SLOT_NAME] = 2;
        f.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 3;
        f.m_spalten[CsvFormat::SLOT_SALDO] = 4;
    }

    bool Run(CBankingKonto& konto, const CString& path)
    {
        m_messages.clear();
        CUmsatzImport import(konto);
        import.SetPath(path);
        const bool ok = import.Import();
        m_neue = import.GetNeue();
        m_uebersprungen = import.GetUebersprungen();
        m_zeilen = import.GetUebersprungeneZeilen();
        return ok;
    }

    /// The account's stored transactions as "date amount name purpose neu".
    std::vector<std::string> Stored(DWORD kontoId)
    {
        std::vector<std::string> out;
        for (const CBankingItem& t : All<CBankingItem>()) {
            if (static_cast<DWORD>(t.m_kontoId) != kontoId)
                continue;
            CString s;
            s.Format("%s %d %s|%s|%s q%d%s", t.m_datum.FormatIso().GetString(), t.m_betrag, t.m_name.GetString(),
                     t.m_verwendung.GetString(), t.m_waehrung.GetString(), t.m_quelle, t.IsNeu() ? " neu" : "");
            out.push_back(s.str());
        }
        return out;
    }

    /// A stored transaction of the account that is still marked new.
    CBankingItem AddMarked()
    {
        AddItem(m_konto.GetId(), CDatum(1, 3, 2025), -500, "Alt", "markiert");
        CBankingItem alt = All<CBankingItem>().back();
        alt.SetNeu(true);
        EXPECT_TRUE(GetMainStore().SaveRecord(alt));
        return alt;
    }

    /// An import that failed whole: the store's message, nothing new, the
    /// account's transactions as \p before, which hold AddMarked's one.
    void ExpectNothingStored(bool ok, const std::vector<std::string>& before)
    {
        EXPECT_FALSE(ok);
        EXPECT_EQ(m_neue, 0);
        ASSERT_FALSE(m_messages.empty());
        EXPECT_EQ(m_messages.back(), Text(29956));
        EXPECT_EQ(Stored(m_konto.GetId()), before);
        EXPECT_EQ(before, std::vector<std::string>{"2025-03-01 -500 Alt|markiert|EUR q2 neu"});
    }

    CBankingKonto m_konto;
    int m_neue = 0;
    int m_uebersprungen = 0;
    std::vector<int> m_zeilen;   // the lines that gave no transaction
};

using Lines = std::vector<std::string>;

TEST_F(UmsatzImportTest, CsvTwiceBringsNothingNew)
{
    const CString path = WriteFile("konto.csv",
                                   "Datum;Betrag;Name;Zweck;Saldo\r\n"
                                   "03.03.2025;-12,50;Tankstelle;Benzin;987,50\r\n"
                                   "01.03.2025;1.000,00;Kunde;RE 1;\r\n"
                                   "05.03.2025;-20,00;Markt;;\r\n");
    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 3);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], Formatted(29124, 3));
    EXPECT_EQ(Stored(m_konto.GetId()), (Lines{"2025-03-03 -1250 Tankstelle|Benzin|EUR q2 neu",
                                              "2025-03-01 100000 Kunde|RE 1|EUR q2 neu",
                                              "2025-03-05 -2000 Markt||EUR q2 neu"}));
    EXPECT_EQ(m_konto.m_abrufDatum, CDatum(5, 3, 2025));  // the latest date
    int32_t saldo = 0;
    EXPECT_TRUE(m_konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 98750);  // from the first data line
    EXPECT_EQ(m_konto.m_waehrungen.GetSize(), 1);
    EXPECT_EQ(m_konto.m_csvImport.m_importDatei, path);

    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 0);
    EXPECT_EQ(m_messages[0], Text(29122));
    // The first run's transactions are no longer new.
    EXPECT_EQ(Stored(m_konto.GetId()), (Lines{"2025-03-03 -1250 Tankstelle|Benzin|EUR q2",
                                              "2025-03-01 100000 Kunde|RE 1|EUR q2",
                                              "2025-03-05 -2000 Markt||EUR q2"}));
}

// An account left at "Standard (Ansi)" reads a statement written in UTF-8
// (with or without its mark) as UTF-8, and one in Windows-1252 as before.
TEST_F(UmsatzImportTest, CsvTextsAreReadInTheFilesOwnEncoding)
{
    const std::string kopf = "Datum;Betrag;Name;Zweck;Saldo\r\n";
    const std::string utf8 = "03.03.2025;-12,50;B\xC3\xA4" "ckerei M\xC3\xBCller;Br\xC3\xB6tchen \xE2\x82\xAC;\r\n";
    const std::string ansi = "03.03.2025;-12,50;B\xE4" "ckerei M\xFCller;Br\xF6tchen \x80;\r\n";
    // The heading padded so that the first letter's two bytes straddle the
    // end of the first 64 KiB read.
    const size_t vorDemUmlaut = std::string("03.03.2025;-12,50;B").size();
    const std::string langerKopf = std::string(65535 - vorDemUmlaut - 2, 'x') + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* stored;
    };
    const Case kCases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + kopf + utf8, "2025-03-03 -1250 B\xE4" "ckerei M\xFCller|Br\xF6tchen \x80|EUR q2 neu"},
        {"UTF-8 without a mark", kopf + utf8, "2025-03-03 -1250 B\xE4" "ckerei M\xFCller|Br\xF6tchen \x80|EUR q2 neu"},
        {"UTF-8 across the first read", langerKopf + utf8, "2025-03-03 -1250 B\xE4" "ckerei M\xFCller|Br\xF6tchen \x80|EUR q2 neu"},
        {"Windows-1252", kopf + ansi, "2025-03-03 -1250 B\xE4" "ckerei M\xFCller|Br\xF6tchen \x80|EUR q2 neu"},
        {"plain ASCII", kopf + "03.03.2025;-12,50;Baeckerei;Broetchen;\r\n", "2025-03-03 -1250 Baeckerei|Broetchen|EUR q2 neu"},
    };
    ASSERT_EQ(langerKopf.size() + vorDemUmlaut, 65535u);
    for (const Case& c : kCases) {
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, c.what);
        konto.m_csvImport = m_konto.m_csvImport;
        ASSERT_EQ(konto.m_csvImport.m_zeichensatz, CsvImportDef::ZEICHENSATZ_ANSI);
        ASSERT_TRUE(Run(konto, WriteFile("bank.csv", c.bytes))) << c.what;
        EXPECT_EQ(Stored(konto.GetId()), Lines{c.stored}) << c.what;
    }
}

// A statement that lost the last bytes of its UTF-8 mark on the way (EF BB,
// or EF alone, before its heading) would read as Windows-1252, "M\xFCller"
// stored as "M\xC3\xBCller": refused naming the bytes left, whatever the
// account says of its code page, asking for the bank's file again, with
// nothing stored and the account's balance and fetch date as they were.
// The whole mark reads.
TEST_F(UmsatzImportTest, ACsvFileWithAUtf8MarkCutShortIsRefusedNamingIt)
{
    const std::string utf8 = "Datum;Betrag;Name;Zweck;Saldo\r\n"
                             "03.03.2025;-12,50;B\xC3\xA4" "ckerei M\xC3\xBCller;Br\xC3\xB6tchen;100,00\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* rest;
    };
    const Case kCases[] = {
        {"EF BB", "\xEF\xBB" + utf8, "EF BB"},
        {"EF", "\xEF" + utf8, "EF"},
    };
    AddItem(m_konto.GetId(), CDatum(1, 3, 2025), -500, "Alt", "schon da");
    const std::vector<std::string> before = Stored(m_konto.GetId());
    for (const int zeichensatz : {CsvImportDef::ZEICHENSATZ_ANSI, CsvImportDef::ZEICHENSATZ_UTF8}) {
        m_konto.m_csvImport.m_zeichensatz = zeichensatz;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(zeichensatz));
            const CBankingKonto vorher = m_konto;
            EXPECT_FALSE(Run(m_konto, WriteFile("marke.csv", c.bytes)));
            CString marke, zeile, want;
            FormatStringId(marke, 29358, c.rest);
            FormatStringId(zeile, 29957, 1, marke.GetString());
            FormatStringId(want, 29357, zeile.GetString());
            EXPECT_EQ(m_messages, std::vector<CString>{want});
            EXPECT_NE(want.Find("Bitte laden Sie die Datei erneut bei Ihrer Bank herunter"), -1);
            EXPECT_EQ(Stored(m_konto.GetId()), before);
            EXPECT_EQ(m_konto.m_abrufDatum, vorher.m_abrufDatum);
            EXPECT_EQ(m_konto.m_salden.GetCount(), vorher.m_salden.GetCount());
        }
    }
    m_konto.m_csvImport.m_zeichensatz = CsvImportDef::ZEICHENSATZ_ANSI;
    ASSERT_TRUE(Run(m_konto, WriteFile("marke.csv", "\xEF\xBB\xBF" + utf8)));
    EXPECT_EQ(Stored(m_konto.GetId()).back(), "2025-03-03 -1250 B\xE4" "ckerei M\xFCller|Br\xF6tchen|EUR q2 neu");
}

// A file lacks a column the account reads where its heading lacks it, however
// far one of its lines reaches: a separator after a line's last cell or a
// closing line of more cells never stands in for the column, so that a
// cooperative bank's export without its debit marker is refused, never read
// with every debit as a credit. Where the heading holds the column, a line
// that leaves its empty last cells out is read. Where the heading cannot
// tell (the sample left the marker's heading empty, and the next export
// drops that empty cell), the lines do: most of its transactions hold the
// marker, or the column is missing.
TEST_F(UmsatzImportTest, AFileIsRefusedForAColumnItsHeadingLacksWhateverALineReaches)
{
    const auto refused = [](UINT id, int spalte, int slot, int zellen) {
        CString feld, grund, html;
        LoadStringTranslated(feld, 29900 + UINT(slot));
        FormatStringId(grund, id, spalte, feld.GetString(), zellen);
        FormatStringId(html, 29962, grund.GetString());
        return html;
    };
    struct Case {
        const char* what;
        std::string muster;   // the sample's heading; empty: no sample kept
        std::string bytes;
        CString message;      // empty: read
        std::vector<std::string> stored;
    };
    const CString zweck3 = refused(29179, 4, CsvFormat::SLOT_VERWENDUNG, 3);
    const CString zweckKopf3 = refused(29180, 4, CsvFormat::SLOT_VERWENDUNG, 3);
    const CString kz6 = refused(29179, 7, CsvFormat::SLOT_KENNZEICHEN, 6);
    const CString kzKopf6 = refused(29180, 7, CsvFormat::SLOT_KENNZEICHEN, 6);
    const std::string vr = "Buchungstag;Valuta;Name;Verwendungszweck;W\xE4hrung;Umsatz";
    const std::string vrKopf = vr + ";\"\"\r\n";
    const Case kCases[] = {
        {"no line holds it", "",
         "Datum;Betrag;Name\r\n02.03.2025;-3,00;B\xE4" "cker\r\n03.03.2025;-4,00;Kiosk\r\n", zweck3, {}},
        {"the heading lacks it, one line holds it", "",
         "Datum;Betrag;Name\r\n02.03.2025;-3,00;B\xE4" "cker\r\n03.03.2025;-4,00;Kiosk;Zeitung\r\n", zweckKopf3, {}},
        {"the heading lacks it, a line ends with a separator", "",
         "Datum;Betrag;Name\r\n02.03.2025;-3,00;B\xE4" "cker;\r\n03.03.2025;-4,00;Kiosk\r\n", zweckKopf3, {}},
        {"the heading lacks it, a closing line reaches it", "",
         "Datum;Betrag;Name\r\n02.03.2025;-3,00;B\xE4" "cker\r\nKontostand;;;1.000,00;EUR\r\n", zweckKopf3, {}},
        {"the heading names it", "", "Datum;Betrag;Name;Zweck\r\n02.03.2025;-3,00;B\xE4" "cker\r\n", "",
         {"2025-03-02 -300 B\xE4" "cker||EUR q2 neu"}},
        {"the heading names it, the first line leaves it out, the second holds it", "",
         "Datum;Betrag;Name;Zweck\r\n02.03.2025;-3,00;B\xE4" "cker\r\n03.03.2025;-4,00;Kiosk;Zeitung\r\n", "",
         {"2025-03-02 -300 B\xE4" "cker||EUR q2 neu", "2025-03-03 -400 Kiosk|Zeitung|EUR q2 neu"}},
        // The cooperative bank: unsigned amounts, "S" and "H" in a last
        // column whose heading is empty.
        {"cooperative: as set up", vrKopf,
         vrKopf + "02.03.2025;02.03.2025;Stadtwerke;Abschlag;EUR;84,50;S\r\n"
                  "03.03.2025;03.03.2025;Kunde Meier;Rechnung 17;EUR;1.190,00;H\r\n",
         "", {"2025-03-02 -8450 Stadtwerke|Abschlag|EUR q2 neu", "2025-03-03 119000 Kunde Meier|Rechnung 17|EUR q2 neu"}},
        {"cooperative: the heading's empty last cell dropped, the lines keep the marker", vrKopf,
         vr + "\r\n02.03.2025;02.03.2025;Stadtwerke;Abschlag;EUR;84,50;S\r\n"
              "03.03.2025;03.03.2025;Kunde Meier;Rechnung 17;EUR;1.190,00;H\r\n",
         "", {"2025-03-02 -8450 Stadtwerke|Abschlag|EUR q2 neu", "2025-03-03 119000 Kunde Meier|Rechnung 17|EUR q2 neu"}},
        {"cooperative: heading and lines without the marker", vrKopf,
         vr + "\r\n02.03.2025;02.03.2025;Stadtwerke;Abschlag;EUR;84,50\r\n"
              "03.03.2025;03.03.2025;Shop;Kauf;EUR;39,99\r\n",
         kz6, {}},
        {"cooperative: without the marker, a line ends with a separator", vrKopf,
         vr + "\r\n02.03.2025;02.03.2025;Stadtwerke;Abschlag;EUR;84,50;\r\n"
              "03.03.2025;03.03.2025;Shop;Kauf;EUR;39,99\r\n",
         kzKopf6, {}},
        {"cooperative: without the marker, every line ends with a separator", vrKopf,
         vr + "\r\n02.03.2025;02.03.2025;Stadtwerke;Abschlag;EUR;84,50;\r\n"
              "03.03.2025;03.03.2025;Shop;Kauf;EUR;39,99;\r\n",
         kzKopf6, {}},
        {"cooperative: without the marker, a closing line of more cells", vrKopf,
         vr + "\r\n02.03.2025;02.03.2025;Stadtwerke;Abschlag;EUR;84,50\r\n"
              "03.03.2025;03.03.2025;Shop;Kauf;EUR;39,99\r\n"
              "Kontostand;;;;EUR;1.000,00;H\r\n",
         kzKopf6, {}},
        {"cooperative: the marker's heading named in the sample, the file's heading drops it", vr + ";S/H\r\n",
         vr + "\r\n02.03.2025;02.03.2025;Stadtwerke;Abschlag;EUR;84,50;S\r\n"
              "03.03.2025;03.03.2025;Kunde Meier;Rechnung 17;EUR;1.190,00;H\r\n",
         kzKopf6, {}},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CBankingKonto k = AddBankKonto(CBankingKonto::ART_CSV, "Konto");
        k.m_csvImport = m_konto.m_csvImport;
        if (!c.muster.empty()) {
            CsvFormat& f = k.m_csvImport.m_format;
            f.Reset();
            f.m_spalten[CsvFormat::SLOT_DATUM] = 0;
            f.m_spalten[CsvFormat::SLOT_NAME] = 2;
            f.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 3;
            f.m_spalten[CsvFormat::SLOT_WAEHRUNG] = 4;
            f.m_spalten[CsvFormat::SLOT_BETRAG] = 5;
            f.m_spalten[CsvFormat::SLOT_KENNZEICHEN] = 6;
            const std::string muster = "genossen" + std::to_string(n) + ".def";
            ASSERT_TRUE(WriteFileAtomic(GetDataFile(muster.c_str()),
                                        c.muster + "01.03.2025;01.03.2025;Kiosk;Zeitung;EUR;2,80;S\r\n"));
            k.m_csvImport.m_musterDatei = muster.c_str();
            k.m_csvImport.m_spaltenzahl = 7;
        }
        const bool ok = Run(k, WriteFile(("kurz" + std::to_string(n++) + ".csv").c_str(), c.bytes));
        EXPECT_EQ(ok, c.message.IsEmpty());
        if (!c.message.IsEmpty()) {
            EXPECT_EQ(m_messages, std::vector<CString>{c.message});
        }
        EXPECT_EQ(Stored(k.GetId()), c.stored);
    }
}

// A statement in UTF-8 is read as the same text whether a mark begins it
// or not, also where its amounts tell the file's decimal mark: "€1,000" of
// a file whose amounts write "€12.50" is a thousand in either, as in the
// same file in Windows-1252.
TEST_F(UmsatzImportTest, AUtf8FileReadsTheSameWithOrWithoutItsMark)
{
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = -1;
    const std::string ansi = "Datum;Betrag;Name;Zweck\r\n"
                             "03.03.2025;\"\x80" "12.50\";M\xFCller;A\r\n"
                             "04.03.2025;\"\x80" "1,000\";B\xE4" "cker;B\r\n"
                             "05.03.2025;\"\x80 -7.25\";Carla;C\r\n";
    const std::pair<const char*, std::string> kDateien[] = {
        {"Windows-1252", ansi}, {"UTF-8 with its mark", "\xEF\xBB\xBF" + Cp1252ToUtf8(ansi)},
        {"UTF-8 without", Cp1252ToUtf8(ansi)}};
    for (const auto& [what, bytes] : kDateien) {
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, what);
        konto.m_csvImport = m_konto.m_csvImport;
        ASSERT_TRUE(Run(konto, WriteFile("utf8.csv", bytes))) << what;
        EXPECT_EQ(Stored(konto.GetId()), (Lines{"2025-03-03 1250 M\xFCller|A|EUR q2 neu",
                                                "2025-03-04 100000 B\xE4" "cker|B|EUR q2 neu",
                                                "2025-03-05 -725 Carla|C|EUR q2 neu"}))
            << what;
        EXPECT_EQ(m_uebersprungen, 0) << what;
    }
}

TEST_F(UmsatzImportTest, ALineLongerThanARecordIsCutAndKnownTheNextTime)
{
    // The purpose comes before the name in the record: cut, the name stays.
    const std::string zweck(70000, 'z');
    const CString path = WriteFile("lang.csv", "Datum;Betrag;Name;Zweck\r\n"
                                                   "03.03.2025;-12,50;Tankstelle;" + zweck + "\r\n"
                                                   "04.03.2025;-1,00;Kiosk;kurz\r\n");
    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 2);
    std::vector<CBankingItem> stored = All<CBankingItem>();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].m_name, "Tankstelle");
    EXPECT_EQ(stored[0].m_waehrung, "EUR");
    EXPECT_GT(stored[0].m_verwendung.GetLength(), 50000);
    EXPECT_LT(stored[0].m_verwendung.GetLength(), 60000);
    EXPECT_EQ(stored[0].m_betrag, -1250);
    EXPECT_EQ(stored[1].m_verwendung, "kurz");

    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 0);
    EXPECT_EQ(All<CBankingItem>().size(), 2u);
}

TEST_F(UmsatzImportTest, DuplicatesCompareEveryFieldExactly)
{
    AddItem(m_konto.GetId(), {3, 3, 2025}, -1250, "Tankstelle", "Benzin");             // one of two equal lines
    AddItem(m_konto.GetId(), {4, 3, 2025}, -500, "Baecker", "brot");                   // differs in letter case
    AddItem(m_konto.GetId(), {6, 3, 2025}, -700, "Kiosk", "Zeitung", CBankingItem::QUELLE_MT940);  // other source
    AddItem(m_konto.GetId() + 100, {7, 3, 2025}, -900, "Post", "Porto");               // other account
    const CString path = WriteFile("konto.csv",
                                   "Datum;Betrag;Name;Zweck\r\n"
                                   "03.03.2025;-12,50;Tankstelle;Benzin\r\n"
                                   "03.03.2025;-12,50;Tankstelle;Benzin\r\n"
                                   "04.03.2025;-5,00;Baecker;Brot\r\n"
                                   "06.03.2025;-7,00;Kiosk;Zeitung\r\n"
                                   "07.03.2025;-9,00;Post;Porto\r\n");
    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 4);
    EXPECT_EQ(m_messages[0], Formatted(29124, 4));
}

// Two real transactions of one day and amount whose texts differ in any
// one way a bank delivers are two, whichever comes first, whether the
// second comes in a file of its own or in one that holds the first again,
// and where an earlier version stored the first one: through a CSV file, a
// PayPal export and an MT940 file.
TEST_F(UmsatzImportTest, TwoTransactionsOfADayAndAmountStayTwo)
{
    enum Art { Csv, Paypal, Mt940 };
    const auto csvZelle = [](const std::string& text) {
        std::string zelle = "\"";
        for (const char c : text)
            zelle += c == '"' ? std::string("\"\"") : c == '\n' ? std::string("\r\n") : std::string(1, c);
        return zelle + "\"";
    };
    const auto datei = [&](Art art, const std::vector<ZweiUmsaetzeText>& umsaetze) {
        std::string text;
        if (art == Mt940)
            return ZweiUmsaetzeMt940(umsaetze);
        if (art == Csv) {
            text = "Datum;Betrag;Name;Verwendungszweck;Konto\r\n";
            for (const ZweiUmsaetzeText& u : umsaetze)
                text += "01.12.2025;-77,00;" + csvZelle(u.name) + ";" + csvZelle(u.verwendung) + ";" + csvZelle(u.konto) +
                        "\r\n";
            return text;
        }
        text = "\"Datum\",\"Name\",\"Typ\",\"W\xC3\xA4hrung\",\"Brutto\",\"Geb\xC3\xBChr\",\"Transaktionscode\","
               "\"Verwendungszweck\",\"Auswirkung auf Guthaben\",\"Guthaben\"\r\n";
        for (const ZweiUmsaetzeText& u : umsaetze)
            text += "\"01.12.2025\"," + Cp1252ToUtf8(csvZelle(u.name)) +
                    ",\"Zahlung\",\"EUR\",\"-77,00\",\"0,00\",\"1AB23456CD7890123\"," +
                    Cp1252ToUtf8(csvZelle(u.verwendung)) + ",\"Soll\",\"\"\r\n";
        return text;
    };
    const auto feld = [](const CBankingItem& t, ZweiUmsaetze::Feld f) {
        return (f == ZweiUmsaetze::Verwendung ? t.m_verwendung : f == ZweiUmsaetze::Name ? t.m_name : t.m_kontonummer).str();
    };
    for (const Art art : {Csv, Paypal, Mt940}) {
        for (const ZweiUmsaetze& paar : GetZweiUmsaetze()) {
            if (art == Paypal && paar.feld == ZweiUmsaetze::Konto)
                continue;   // an export names addresses, no accounts
            for (int fall = 0; fall < 8; ++fall) {
                const bool umgekehrt = fall & 1, mitErstem = fall & 2, frueher = fall & 4;
                SCOPED_TRACE(std::string(paar.what) + (art == Csv ? ", CSV" : art == Paypal ? ", PayPal" : ", MT940") +
                             (umgekehrt ? ", the second first" : "") + (mitErstem ? ", with the first again" : "") +
                             (frueher ? ", the first stored by an earlier version" : ""));
                CBankingKonto konto = AddBankKonto(art == Mt940 ? CBankingKonto::ART_MT940
                                                   : art == Paypal ? CBankingKonto::ART_PAYPAL
                                                                   : CBankingKonto::ART_CSV,
                                                   "Paar");
                if (art == Paypal)
                    konto.m_paypalDatei = 1;
                if (art == Csv) {
                    // The fixture's layout with the other party's account
                    // where its balance stands.
                    konto.m_csvImport = m_konto.m_csvImport;
                    konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = -1;
                    konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_KONTONUMMER] = 4;
                }
                const ZweiUmsaetzeText x(paar.feld, umgekehrt ? paar.b : paar.a);
                const ZweiUmsaetzeText y(paar.feld, umgekehrt ? paar.a : paar.b);
                const char* name = art == Paypal ? "Download.csv" : art == Mt940 ? "paar.sta" : "paar.csv";
                EXPECT_TRUE(Run(konto, WriteFile(name, datei(art, {x}))));
                EXPECT_EQ(m_neue, 1);
                if (frueher)
                    for (CBankingItem t : All<CBankingItem>())
                        if (static_cast<DWORD>(t.m_kontoId) == konto.GetId()) {
                            t.m_lesart = 0;
                            EXPECT_TRUE(GetMainStore().SaveRecord(t));
                        }
                EXPECT_TRUE(Run(konto, WriteFile(name, datei(art, mitErstem ? std::vector{x, y} : std::vector{y}))));
                EXPECT_EQ(m_neue, 1);
                std::vector<CBankingItem> stored;
                for (const CBankingItem& t : All<CBankingItem>())
                    if (static_cast<DWORD>(t.m_kontoId) == konto.GetId())
                        stored.push_back(t);
                EXPECT_EQ(stored.size(), 2u);
                if (stored.size() == 2) {
                    EXPECT_NE(feld(stored[0], paar.feld), feld(stored[1], paar.feld));
                }
            }
        }
    }
}

// Lines that earlier versions of the program imported into the data
// files of data/frueher (see its README): those versions read a CSV cell's
// quotes, a cell of several lines, a currency word and MT940 texts (tags a
// line end cut, a line that begins with a time's colon) otherwise and
// stored some lines with other texts. The same statements imported again,
// and statements that overlap them, bring nothing twice and lose nothing:
// the account then holds the lines an account that only ever knew this
// version's reading holds, its stored lines as they were, and the new ones
// as this version reads them. Only where an earlier reading lost or cut a
// line's texts and another statement holds that line otherwise (its tags or
// its purpose wrapped elsewhere) does it come again, whole: the bytes no
// longer tell that it is the stored one. A real new line of a stored line's
// day and amount whose text begins with the stored one's, or differs from
// it by a blank or a quote, is stored in every book.
TEST_F(UmsatzImportTest, LinesAnEarlierVersionStoredAreKnownAgain)
{
    const std::string daten = TV_TEST_DATA_DIR "/frueher/";
    // A line that comes again, whole, with a file of the same statement
    // wrapped otherwise: for the versions \p versionen (none: all).
    struct Wieder {
        const char* datei;
        const char* tag;   // as tage gives it
        std::vector<std::string> versionen = {};
    };
    // The files imported one after the other, into the old account and into
    // one that only ever knew this version's reading, then \p neu, whose
    // \p neue lines are all new.
    struct Konto {
        const char* name;
        std::vector<const char*> dateien;
        const char* neu;
        int neue;
        std::vector<const char*> ganz = {};   // turnovers (as texte gives them) read whole
        std::vector<Wieder> wieder = {};
    };
    const std::vector<std::string> kLiesZeilen = {"db649a3", "dfb8d8c"};   // cut tags read as text
    const Wieder kDetailsVerloren{"ganz-folge.sta", "2025-12-01 125000 EUR", kLiesZeilen};
    const Konto kKonten[] = {
        {"CSV-Konto", {"bank1.csv", "bank2.csv"}, "neu.csv", 5},
        {"PayPal-Datei", {"paypal1.csv", "paypal2.csv"}, "paypal-neu.csv", 3},
        {"tagsA.sta", {"tagsA.sta", "ganz-folge.sta"}, "neu.sta", 5, {}, {kDetailsVerloren}},
        {"tagsB.sta", {"tagsB.sta", "ganz-folge.sta"}, "neu.sta", 5},
        {"tagsC.sta", {"tagsC.sta", "ganz-folge.sta"}, "neu.sta", 5},
        // A purpose wrapped before a time's colon, read whole now; the same
        // statement wrapped elsewhere; both followed by the next day's.
        {"zeit.sta",
         {"zeit.sta", "zeit-ganz.sta", "zeit-folge.sta", "zeit-ganz-folge.sta"},
         "neu.sta",
         5,
         {"|Kiosk am Bahnhof|SVWZ+Kiosk am Bahnhof 2025-12-04T16:26:37 Folgenr. 007|KARTENZAHLUNG||",
          "|Tankstelle Nord|SVWZ+2025-12-05T09:21:00 KFN 1|KARTENZAHLUNG|BYLADEM1001|DE02120300000000202051"},
         {{"zeit-ganz.sta", "2025-12-04 -1137 EUR"}, {"zeit-ganz.sta", "2025-12-05 -2340 EUR"}}},
    };
    const auto umsaetze = [this](DWORD kontoId) {
        std::vector<CBankingItem> out;
        for (const CBankingItem& t : All<CBankingItem>())
            if (static_cast<DWORD>(t.m_kontoId) == kontoId)
                out.push_back(t);
        std::sort(out.begin(), out.end(),
                  [](const CBankingItem& a, const CBankingItem& b) { return a.GetId() < b.GetId(); });
        return out;
    };
    const auto texte = [](const CBankingItem& t) {
        return t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag) + " " +
               WaehrungsCode(t.m_waehrung).str() + "|" + t.m_name.str() + "|" + t.m_verwendung.str() + "|" +
               t.m_buchungstext.str() + "|" + t.m_bank.str() + "|" + t.m_kontonummer.str();
    };
    const auto tage = [](const std::vector<CBankingItem>& liste) {
        std::multiset<std::string> out;
        for (const CBankingItem& t : liste)
            out.insert(t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag) + " " +
                       WaehrungsCode(t.m_waehrung).str());
        return out;
    };
    for (const char* version : {"db649a3", "dfb8d8c", "035e6d4"}) {
        const CString buch = m_folders.Path((std::string("frueher-") + version + ".tvl").c_str());
        std::filesystem::copy_file(daten + "dateien-" + version + ".tvl", buch.GetString(),
                                   std::filesystem::copy_options::overwrite_existing);
        GetMainStore().SetFileName(buch);
        for (const Konto& k : kKonten) {
            CBankingKonto alt;
            for (const CBankingKonto& konto : All<CBankingKonto>())
                if (konto.m_bezeichnung == k.name)
                    alt = konto;
            ASSERT_NE(alt.GetId(), 0u) << version << " " << k.name;
            CBankingKonto frisch = AddBankKonto(alt.m_art, "frisch");
            frisch.m_csvImport = alt.m_csvImport;
            frisch.m_paypalDatei = alt.m_paypalDatei;
            frisch.m_gebuehrenIgnorieren = alt.m_gebuehrenIgnorieren;
            std::multiset<std::string> wieder;   // what came again so far
            for (const char* datei : k.dateien) {
                SCOPED_TRACE(std::string(version) + ", " + k.name + ", " + datei);
                ASSERT_TRUE(Run(frisch, (daten + datei).c_str()));
                const std::vector<CBankingItem> vorher = umsaetze(alt.GetId());
                ASSERT_TRUE(Run(alt, (daten + datei).c_str()));
                const std::vector<CBankingItem> nachher = umsaetze(alt.GetId());
                const std::vector<CBankingItem> soll = umsaetze(frisch.GetId());
                for (const char* text : k.ganz)
                    EXPECT_EQ(std::count_if(soll.begin(), soll.end(),
                                            [&](const CBankingItem& t) { return texte(t).find(text) != std::string::npos; }),
                              1)
                        << text;
                for (const Wieder& w : k.wieder)
                    if (std::string(w.datei) == datei &&
                        (w.versionen.empty() || std::count(w.versionen.begin(), w.versionen.end(), version)))
                        wieder.insert(w.tag);
                std::multiset<std::string> erwartet = tage(soll);
                erwartet.insert(wieder.begin(), wieder.end());
                EXPECT_EQ(tage(nachher), erwartet);
                ASSERT_GE(nachher.size(), vorher.size());
                EXPECT_EQ(m_neue, int(nachher.size() - vorher.size()));
                EXPECT_EQ(m_messages.front(),
                          m_neue == 0 ? Text(29122) : m_neue == 1 ? Text(29123) : Formatted(29124, m_neue));
                for (size_t i = 0; i < nachher.size(); ++i) {
                    EXPECT_EQ(nachher[i].IsNeu(), i >= vorher.size()) << texte(nachher[i]);
                    if (i < vorher.size()) {
                        EXPECT_EQ(texte(nachher[i]), texte(vorher[i]));   // a stored line stays as it was
                        continue;
                    }
                    const bool wieFrisch = std::any_of(
                        soll.begin(), soll.end(), [&](const CBankingItem& t) { return texte(t) == texte(nachher[i]); });
                    EXPECT_TRUE(wieFrisch) << texte(nachher[i]);
                }
            }
            // Real new lines beside the old ones: stored in both accounts.
            SCOPED_TRACE(std::string(version) + ", " + k.name + ", " + k.neu);
            const size_t frischVorher = umsaetze(frisch.GetId()).size();
            ASSERT_TRUE(Run(frisch, (daten + k.neu).c_str()));
            EXPECT_EQ(m_neue, k.neue);
            EXPECT_EQ(umsaetze(frisch.GetId()).size(), frischVorher + size_t(k.neue));
            const std::vector<CBankingItem> vorher = umsaetze(alt.GetId());
            ASSERT_TRUE(Run(alt, (daten + k.neu).c_str()));
            EXPECT_EQ(m_neue, k.neue);
            const std::vector<CBankingItem> nachher = umsaetze(alt.GetId());
            ASSERT_EQ(nachher.size(), vorher.size() + size_t(k.neue));
            for (size_t i = 0; i < vorher.size(); ++i)
                EXPECT_EQ(texte(nachher[i]), texte(vorher[i]));
        }
    }
}

TEST_F(UmsatzImportTest, CsvLinesThatAreNoTransactions)
{
    m_konto.m_salden.Set("EUR", 4711);
    const CDatum before(1, 1, 2025);
    m_konto.m_abrufDatum = before;
    // Too few fields, no date, amount 0: no transaction at all; each line
    // is counted and named.
    const CString path = WriteFile("leer.csv", "Datum;Betrag;Name;Zweck\r\nx;y\r\n;-1,00;A;B\r\n01.03.2025;0,00;A;B\r\n");
    EXPECT_FALSE(Run(m_konto, path));
    EXPECT_EQ(m_messages, std::vector<CString>{Formatted(29946, 3, "2, 3, 4")});
    // The failed import leaves the account as it was.
    int32_t saldo = 0;
    EXPECT_TRUE(m_konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 4711);
    EXPECT_EQ(m_konto.m_abrufDatum, before);
    EXPECT_EQ(m_konto.m_csvImport.m_importDatei, "");

    // Only the heading: no data lines.
    EXPECT_FALSE(Run(m_konto, WriteFile("kopf.csv", "Datum;Betrag;Name;Zweck\r\n")));
    EXPECT_EQ(m_messages, std::vector<CString>{Text(29121)});

    // A file that cannot be opened.
    EXPECT_FALSE(Run(m_konto, m_folders.Path("fehlt.csv")));
    EXPECT_EQ(m_messages, std::vector<CString>{Text(29120)});
    EXPECT_TRUE(Stored(m_konto.GetId()).empty());
}

TEST_F(UmsatzImportTest, SkippedLinesAreReported)
{
    struct Case {
        const char* file;
        CString note;
    };
    const Case kCases[] = {
        {"Datum;Betrag;Name;Zweck\r\n01.03.2025;1,00;A;B\r\n32.13.2025;2,00;C;D\r\nSumme;3,00;;\r\n",
         Formatted(29950, 2, "3, 4")},
        // One line has its own text, not "1 Zeilen ... enthielten".
        {"Datum;Betrag;Name;Zweck\r\n02.03.2025;1,00;A;B\r\nSumme;1,00;;\r\n", Formatted(29947, 3)},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(Run(m_konto, WriteFile("teil.csv", c.file)));
        EXPECT_EQ(m_neue, 1);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], Text(29123) + c.note);
    }
    EXPECT_EQ(Formatted(29947, 3), "<br><br>Zeile 3 der Datei enthielt keinen lesbaren Umsatz und wurde nicht \xFC" "bernommen.");
}

// The message of an import names where the lines that gave no transaction
// begin, by the file's line numbers, ascending, the first five and "..."
// for more: a line of a record after one of several lines by its own
// number, a record of several lines by its first, a line read again for
// the file's decimal mark in its place. Blank lines, the heading and a
// balance line that gives the balance are no such lines, also after a
// line read again.
TEST_F(UmsatzImportTest, TheMessageNamesTheLinesThatGaveNoTransaction)
{
    m_konto.m_csvImport.m_format.m_saldoPosition = CsvFormat::SALDO_LETZTE_ZEILE;
    const std::string csv = "Datum;Betrag;Name;Zweck;Saldo\r\n"          // 1
                            "01.03.2025;1,00;Anna;\"zwei\r\nZeilen\";\r\n"  // 2-3
                            "\r\n"                                          // 4: blank
                            "Summe;3\r\n"                                   // 5: too few cells
                            "02.03.2025;1,000;Bernd;x;\r\n"                 // 6: read again, a third digit
                            "03.03.2025;2,00;Carla;y;\r\n"                  // 7
                            "04.03.2025;zwei;\"Dora\r\nDrei\";z;\r\n"       // 8-9: no amount
                            "  \r\n"                                        // 10: blank
                            "05.03.2025;3,00\r\n"                           // 11: too few cells
                            "06.03.2025;4,00 S;Fritz;w;\r\n"                // 12: a marker beside the amount
                            "Endsaldo;;;;99,00\r\n";                        // 13: the balance
    ASSERT_TRUE(Run(m_konto, WriteFile("zeilen.csv", csv)));
    EXPECT_EQ(Stored(m_konto.GetId()),
              (Lines{"2025-03-01 100 Anna|zwei\r\nZeilen|EUR q2 neu", "2025-03-03 200 Carla|y|EUR q2 neu"}));
    EXPECT_EQ(m_zeilen, (std::vector<int>{5, 6, 8, 11, 12}));
    EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(2, {5, 6, 8, 11, 12})});
    EXPECT_NE(m_messages[0].Find("5 Zeilen der Datei enthielten keinen lesbaren Umsatz (Zeilen 5, 6, 8, 11, 12)"), -1);
    int32_t saldo = 0;
    EXPECT_TRUE(m_konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 9900);

    // More: the first five and "..." (the balance's line now one of them);
    // a PayPal export likewise.
    ASSERT_TRUE(Run(m_konto, WriteFile("sieben.csv", csv + "07.03.2025;;Gerd;v;\r\n")));
    EXPECT_EQ(m_zeilen, (std::vector<int>{5, 6, 8, 11, 12, 13, 14}));
    EXPECT_NE(m_messages.back().Find("7 Zeilen der Datei enthielten keinen lesbaren Umsatz (Zeilen 5, 6, 8, 11, 12, \x85)"),
              -1);
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    ASSERT_TRUE(Run(pp, WriteFile("Download.csv", "Datum,Name,W\xE4hrung,Brutto,Transaktionscode\r\n"
                                                  "03.03.2025,\"Anna\r\nAnders\",EUR,\"1,00\",T1\r\n"    // 2-3
                                                  "03.03.2025,Bernd,EUR,\"1,000\",T2\r\n"               // 4
                                                  "xx.03.2025,Carla,EUR,\"1,00\",T3\r\n"                // 5
                                                  "\r\n"
                                                  "03.03.2025,Dora,EUR,1,00,T4\r\n")));                 // 7
    EXPECT_EQ(m_zeilen, (std::vector<int>{4, 5, 7}));
    EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(1, {4, 5, 7})});
}

// Texts are stored as the file writes them and currencies as the amounts'
// currencies are read: a doubled quote in a quoted cell is one quote, a
// quote inside an unquoted cell stays, also an odd one, whose line is
// stored and counted like every other; the euro written as "Euro",
// "EURO", its sign or "eur" in a currency column is EUR, and a code is in
// capitals. The same file again brings nothing new, nor does a line whose
// currency an earlier import stored as the file wrote it.
TEST_F(UmsatzImportTest, TextsAndCurrenciesAreStoredAsWritten)
{
    CsvImportDef& def = m_konto.m_csvImport;
    def.m_format.Reset();
    def.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    def.m_format.m_spalten[CsvFormat::SLOT_NAME] = 1;
    def.m_format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 2;
    def.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 3;
    def.m_format.m_spalten[CsvFormat::SLOT_WAEHRUNG] = 4;
    // As an earlier import stored a line of dollars.
    CBankingItem frueher = AddItem(m_konto.GetId(), {7, 2, 2024}, -1000, "Shop", "Kauf");
    frueher.m_waehrung = "usd";
    ASSERT_TRUE(GetMainStore().SaveRecord(frueher));
    m_konto.AddWaehrung("usd");
    const CString path = WriteFile("texte.csv",
                                   "Buchungstag;Empf\xE4nger;Verwendungszweck;Betrag;W\xE4hrung\r\n"
                                   "01.02.2024;Gaststaette \"Zum Loewen;Essen;-45,00;EUR\r\n"
                                   "02.02.2024;\"Kunde \"\"Nord\"\"\";\"Honorar \"\"Nov\"\"\";1.200,00;Euro\r\n"
                                   "03.02.2024;Kiosk \"Zur Ecke\";Zeitung;-2,50;\x80\r\n"
                                   "04.02.2024;'B\xE4" "ckerei';\"Brot; Br\xF6tchen\";-4,20;eur\r\n"
                                   "05.02.2024;M\xFCller;Miete \"Feb\";-500,00;EURO\r\n"
                                   "06.02.2024;Shop;Kauf;-10,00;usd\r\n"
                                   "07.02.2024;Shop;Kauf;-10,00;usd\r\n");
    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(Stored(m_konto.GetId()), (Lines{"2024-02-07 -1000 Shop|Kauf|usd q2",
                                              "2024-02-01 -4500 Gaststaette \"Zum Loewen|Essen|EUR q2 neu",
                                              "2024-02-02 120000 Kunde \"Nord\"|Honorar \"Nov\"|EUR q2 neu",
                                              "2024-02-03 -250 Kiosk \"Zur Ecke\"|Zeitung|EUR q2 neu",
                                              "2024-02-04 -420 B\xE4" "ckerei|Brot; Br\xF6tchen|EUR q2 neu",
                                              "2024-02-05 -50000 M\xFCller|Miete \"Feb\"|EUR q2 neu",
                                              "2024-02-06 -1000 Shop|Kauf|USD q2 neu"}));
    EXPECT_TRUE(m_zeilen.empty());
    EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(6, {})});
    ASSERT_EQ(m_konto.m_waehrungen.GetSize(), 2);
    EXPECT_EQ(m_konto.m_waehrungen.GetAt(0), "usd");
    EXPECT_EQ(m_konto.m_waehrungen.GetAt(1), "EUR");
    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 0);
    EXPECT_EQ(Stored(m_konto.GetId()).size(), 7u);

    // A PayPal export the same: its quoted cells with doubled quotes.
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    ASSERT_TRUE(Run(pp, WriteFile("Download.csv",
                                  "\"Datum\",\"Name\",\"W\xE4hrung\",\"Brutto\",\"Transaktionscode\",\"Betreff\"\r\n"
                                  "\"03.03.2025\",\"Kunde \"\"Nord\"\"\",\"EUR\",\"1.200,00\",\"T1\",\"Honorar \"\"Nov\"\"\"\r\n")));
    EXPECT_EQ(Stored(pp.GetId()), (Lines{"2025-03-03 120000 Kunde \"Nord\"|Honorar \"Nov\"\r\nT1|EUR q1 neu"}));
}

TEST_F(UmsatzImportTest, BalanceInTheLastLine)
{
    m_konto.m_csvImport.m_format.m_saldoPosition = CsvFormat::SALDO_LETZTE_ZEILE;
    ASSERT_TRUE(Run(m_konto, WriteFile("a.csv", "Kopf\r\n01.03.2025;1,00;A;B;5,00\r\nEndsaldo;;;;123,45\r\n")));
    int32_t saldo = 0;
    EXPECT_TRUE(m_konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 12345);  // the last line, though no transaction
    EXPECT_EQ(m_neue, 1);
    // An empty last line gives no balance: the balances are emptied.
    ASSERT_TRUE(Run(m_konto, WriteFile("b.csv", "Kopf\r\n02.03.2025;1,00;A;B;5,00\r\n\r\n")));
    EXPECT_EQ(m_konto.m_salden.GetCount(), 0);
}

TEST_F(UmsatzImportTest, TabSeparatedWithEmptyFirstColumn)
{
    CsvImportDef& def = m_konto.m_csvImport;
    def.m_feldtrenner = "\t";
    def.m_format.Reset();
    def.m_format.m_spalten[CsvFormat::SLOT_BUCHUNGSTEXT] = 0;
    def.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 1;
    def.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 2;
    def.m_format.m_spalten[CsvFormat::SLOT_NAME] = 3;
    ASSERT_TRUE(Run(m_konto, WriteFile("t.txt", "Art\tDatum\tBetrag\tName\r\n\t01.03.2025\t-3,00\tA\r\n")));
    EXPECT_EQ(Stored(m_konto.GetId()), (Lines{"2025-03-01 -300 A||EUR q2 neu"}));
}

TEST_F(UmsatzImportTest, PaypalExport)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    pp.m_gebuehrenIgnorieren = 0;
    // UTF-8 export: the sniff finds the umlaut of "Währung".
    const CString path = WriteFile(
        "Download.CSV",
        "\"DATUM\",\"Name\",\"Typ\",\"W\xC3\xA4hrung\",\"Brutto\",\"Geb\xC3\xBChr\",\"Transaktionscode\","
        "\"Verwendungszweck\",\"Auswirkung auf Guthaben\",\"Guthaben\"\r\n"
        "\"03.03.2025\",\"Anna\",\"Zahlung\",\"EUR\",\"1.234,56\",\"-35,00\",\"T1\",\"Bestellung 5\",\"Haben\",\"2.000,00\"\r\n"
        "\"04.03.2025\",\"Bernd\",\"Zahlung\",\"EUR\",\"-12,30\",\"0,00\",\"T2\",\"\",\"Soll\",\"1.987,70\"\r\n"
        "\"04.03.2025\",\"Autorisierung\",\"x\",\"EUR\",\"-5,00\",\"0,00\",\"T3\",\"\",\"memo\",\"\"\r\n"
        "\"05.03.2025\",\"Carla\",\"x\",\"USD\",\"12\",\"0\",\"T4\",\"\",\"Memo\",\"\"\r\n"
        "\r\n");
    ASSERT_TRUE(Run(pp, path));
    EXPECT_EQ(m_neue, 3);
    EXPECT_EQ(Stored(pp.GetId()), (Lines{"2025-03-03 123456 Anna|Bestellung 5\r\nT1|EUR q1 neu",
                                         "2025-03-04 -1230 Bernd|T2|EUR q1 neu",
                                         "2025-03-05 1200 Carla|T4|USD q1 neu"}));   // "12" is twelve
    const std::vector<CBankingItem> items = All<CBankingItem>();
    EXPECT_EQ(items[0].m_gebuehr, -3500);
    EXPECT_EQ(items[0].m_buchungstext, "Zahlung");
    int32_t saldo = 0;
    EXPECT_TRUE(pp.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 200000);

    ASSERT_TRUE(Run(pp, path));
    EXPECT_EQ(m_neue, 0);
}

TEST_F(UmsatzImportTest, PaypalHeadingsAndBadFiles)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    // The fewest headings that import, in any letter case.
    ASSERT_TRUE(Run(pp, WriteFile("min.csv", "datum,NAME,W\xE4hrung,brutto,TransaktionsCode\r\n"
                                             "01.03.2025,A,EUR,\"1,00\",T9\r\n")));
    EXPECT_EQ(m_neue, 1);

    EXPECT_FALSE(Run(pp, WriteFile("ohne.csv", "Datum,Name,W\xE4hrung,Transaktionscode\r\n01.03.2025,A,EUR,T9\r\n")));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("- brutto"), -1);
    EXPECT_NE(m_messages[0].Find("- guthaben"), -1);  // every missing field is named
    EXPECT_EQ(m_messages[0].Find("- datum"), -1);

    EXPECT_FALSE(Run(pp, WriteFile("kurz.csv", "Datum,Name\r\n")));
    EXPECT_EQ(m_messages, std::vector<CString>{Text(29127)});
    EXPECT_FALSE(Run(pp, m_folders.Path("fehlt.csv")));
    EXPECT_EQ(m_messages, std::vector<CString>{Text(29120)});
    EXPECT_EQ(Stored(pp.GetId()).size(), 1u);
}

// A PayPal export's amount, fee or balance beyond what a booking holds
// refuses the file as the other statement files do, naming line and cell;
// nothing is stored cut or as 0, and the account keeps its balance.
TEST_F(UmsatzImportTest, PaypalAmountsReadOrTheFileRefused)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    pp.m_gebuehrenIgnorieren = 0;
    const std::string kopf = "Datum,Name,W\xE4hrung,Brutto,Geb\xFChr,Transaktionscode,Guthaben\r\n";
    ASSERT_TRUE(Run(pp, WriteFile("grenze.csv", kopf + "03.03.2025,A,EUR,\"-21.474.836,47\",\"0,00\",T1,\"21.474.836,47\"\r\n")));
    EXPECT_EQ(Stored(pp.GetId()), (Lines{"2025-03-03 -2147483647 A|T1|EUR q1 neu"}));
    const std::vector<std::string> stored = Stored(pp.GetId());
    struct Case {
        const char* what;
        std::string lines;
        int zeile;
        const char* zelle;
    };
    const Case kCases[] = {
        {"an amount beyond the range", "04.03.2025,B,EUR,\"1,00\",\"0,00\",T2,\"5,00\"\r\n"
                                       "05.03.2025,C,EUR,\"21.474.836,48\",\"0,00\",T3,\"\"\r\n", 3, "21.474.836,48"},
        {"a negative one beyond", "04.03.2025,B,EUR,\"-21.474.836,48\",\"0,00\",T2,\"5,00\"\r\n", 2, "-21.474.836,48"},
        {"a fee beyond", "04.03.2025,B,EUR,\"1,00\",\"-99.999.999.999,00\",T2,\"5,00\"\r\n", 2, "-99.999.999.999,00"},
        {"a balance beyond", "04.03.2025,B,EUR,\"1,00\",\"0,00\",T2,\"99999999999999999999,00\"\r\n", 2,
         "99999999999999999999,00"},
    };
    for (const Case& c : kCases) {
        CBankingKonto konto = pp;
        EXPECT_FALSE(Run(konto, WriteFile("falsch.csv", kopf + c.lines))) << c.what;
        CString grund, zeile, want;
        FormatStringId(grund, 29958, c.zelle);
        FormatStringId(zeile, 29957, c.zeile, grund);
        FormatStringId(want, 29962, zeile);
        ASSERT_EQ(m_messages.size(), 1u) << c.what;
        EXPECT_EQ(m_messages[0], want) << c.what;
        EXPECT_EQ(Stored(pp.GetId()), stored) << c.what;
        int32_t saldo = 0;
        EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 2147483647) << c.what;
    }
}

namespace {

std::string Mt940(const char* currency, const char* turnovers, const char* closing)
{
    std::string s = ":20:STARTUMSE\r\n:25:10020030/1234567\r\n:28C:1\r\n:60F:C250228";
    s += currency;
    s += "100,00\r\n";
    s += turnovers;
    s += ":62F:";
    s += closing;
    s += "\r\n-\r\n";
    return s;
}

}  // namespace

TEST_F(UmsatzImportTest, Mt940Statements)
{
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    const std::string file =
        Mt940("EUR",
              ":61:2503030303DR12,50NDDTNONREF\r\n"
              ":86:105?00FOLGELASTSCHRIFT?20EREF+4711?21SVWZ+Strom  Ma\r\nerz?32Stadtwerke?33  GmbH?30BANK?31DE02\r\n"
              ":61:2503040304CR20,00NMSCNONREF\r\n:86:166?00GUTSCHRIFT?20RE 1\r\n",
              "C250304EUR107,50") +
        Mt940("EUR", ":61:2503050305CR1,00NMSCNONREF\r\n:86:166?20RE 2\r\n", "C250305EUR108,50");
    const CString path = WriteFile("auszug.sta", file);
    ASSERT_TRUE(Run(mt, path));
    EXPECT_EQ(m_neue, 3);
    EXPECT_EQ(Stored(mt.GetId()), (Lines{"2025-03-03 -1250 Stadtwerke GmbH|EREF+4711\r\nSVWZ+Strom Maerz|EUR q3 neu",
                                         "2025-03-04 2000 |RE 1|EUR q3 neu",
                                         "2025-03-05 100 |RE 2|EUR q3 neu"}));
    const CBankingItem first = All<CBankingItem>()[0];
    EXPECT_EQ(first.m_buchungsschluessel, 105);
    EXPECT_EQ(first.m_buchungstext, "FOLGELASTSCHRIFT");
    EXPECT_EQ(first.m_bank, "BANK");
    EXPECT_EQ(first.m_kontonummer, "DE02");
    int32_t saldo = 0;
    EXPECT_TRUE(mt.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 10850);  // the second statement's closing balance
    EXPECT_EQ(mt.m_abrufDatum, CDatum(5, 3, 2025));

    ASSERT_TRUE(Run(mt, path));
    EXPECT_EQ(m_messages[0], Text(29122));
}

TEST_F(UmsatzImportTest, Mt940DamagedFileChangesNothing)
{
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    const std::string good = Mt940("EUR", ":61:250303C5,00NMSC\r\n:86:166?20A\r\n", "C250303EUR105,00");
    ASSERT_TRUE(Run(mt, WriteFile("gut.sta", good)));
    const CBankingKonto before = mt;
    const std::vector<std::string> stored = Stored(mt.GetId());

    const std::string next = Mt940("EUR", ":61:250304C6,00NMSC\r\n:86:166?20B\r\n:61:250305C7,00NMSC\r\n:86:166?20C\r\n",
                                   "C250305EUR118,00");
    const std::string cut = next.substr(0, next.find(":61:250305"));
    EXPECT_FALSE(Run(mt, WriteFile("abgebrochen.sta", cut)));
    ASSERT_EQ(m_messages.size(), 1u);
    CString detail, zeile, want;
    FormatStringId(detail, 29955);
    FormatStringId(zeile, 29957, 6, detail);   // the last line of the cut file
    FormatStringId(want, 29951, zeile);
    EXPECT_EQ(m_messages[0], want);
    EXPECT_EQ(Stored(mt.GetId()), stored);  // nothing inserted, the new marks kept
    EXPECT_EQ(mt.m_abrufDatum, before.m_abrufDatum);
    EXPECT_EQ(mt.m_salden.GetValueAt(0), before.m_salden.GetValueAt(0));
    EXPECT_EQ(mt.m_csvImport.m_importDatei, before.m_csvImport.m_importDatei);

    // Not an MT940 file at all.
    EXPECT_FALSE(Run(mt, WriteFile("falsch.sta", "Datum;Betrag\r\n01.03.2025;1,00\r\n")));
    EXPECT_NE(m_messages[0].Find("Datum;Betrag"), -1);
    EXPECT_EQ(Stored(mt.GetId()), stored);
}

TEST_F(UmsatzImportTest, Mt940CurrencyAndCodePage)
{
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "USD-Konto");
    mt.m_csvImport.m_zeichensatz = CsvImportDef::ZEICHENSATZ_UTF8;
    ASSERT_TRUE(Run(mt, WriteFile("usd.sta", Mt940("USD", ":61:250303D5,00NMSC\r\n:86:105?20Geb\xC3\xBChr?32M\xC3\xBCller\r\n",
                                                   "C250303USD95,00"))));
    // The turnover takes its statement's currency; UTF-8 texts are converted.
    EXPECT_EQ(Stored(mt.GetId()), (Lines{"2025-03-03 -500 M\xFCller|Geb\xFChr|USD q3 neu"}));
    EXPECT_EQ(mt.m_waehrungen.GetSize(), 1);
    EXPECT_EQ(mt.m_waehrungen.GetAt(0), "USD");
}

// A CSV file is read with German and English amounts and yyyymmdd dates of
// any year, or refused as a whole for an amount beyond what a booking holds
// or a balance that cannot be read, naming the line and the cell; a refused
// file changes nothing.
TEST_F(UmsatzImportTest, CsvAmountsReadOrTheFileRefused)
{
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = -1;
    ASSERT_TRUE(Run(m_konto, WriteFile("gut.csv", "Datum;Betrag;Name;Zweck\r\n"
                                                   "03.03.2025;1.234;Kunde;RE 1\r\n"
                                                   "04.03.2025;-21.474.836,47;Bank;Grenze\r\n")));
    EXPECT_EQ(Stored(m_konto.GetId()), (Lines{"2025-03-03 123400 Kunde|RE 1|EUR q2 neu",
                                              "2025-03-04 -2147483647 Bank|Grenze|EUR q2 neu"}));
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = 4;
    m_konto.m_salden.Set("EUR", 4711);
    const CBankingKonto before = m_konto;
    const std::vector<std::string> stored = Stored(m_konto.GetId());
    struct Case {
        const char* what;
        std::string file;
        int zeile;
        UINT grund;
        const char* zelle;
    };
    const Case kCases[] = {
        {"an amount beyond the range", "Datum;Betrag;Name;Zweck;Saldo\r\n05.03.2025;1,00;A;B;\r\n"
                                       "06.03.2025;21.474.836,48;C;D;\r\n", 3, 29958, "21.474.836,48"},
        {"a balance beyond the range", "Datum;Betrag;Name;Zweck;Saldo\r\n05.03.2025;1,00;A;B;99999999999999999999,00\r\n",
         2, 29958, "99999999999999999999,00"},
        {"a balance that is no amount", "Datum;Betrag;Name;Zweck;Saldo\r\n05.03.2025;1,00;A;B;7,125\r\n", 2, 29965,
         "7,125"},
        {"a damaged balance", "Datum;Betrag;Name;Zweck;Saldo\r\n05.03.2025;1,00;A;B;1\0" "00,00\r\n"s,
         2, 29965, "1?00,00"},   // its NUL byte shown
    };
    for (const Case& c : kCases) {
        EXPECT_FALSE(Run(m_konto, WriteFile("falsch.csv", c.file))) << c.what;
        CString grund, zeile, want;
        FormatStringId(grund, c.grund, c.zelle);
        FormatStringId(zeile, 29957, c.zeile, grund);
        FormatStringId(want, 29962, zeile);
        ASSERT_EQ(m_messages.size(), 1u) << c.what;
        EXPECT_EQ(m_messages[0], want) << c.what;
        EXPECT_EQ(Stored(m_konto.GetId()), stored) << c.what;
        int32_t saldo = 0;
        EXPECT_TRUE(m_konto.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 4711) << c.what;
        EXPECT_EQ(m_konto.m_abrufDatum, before.m_abrufDatum) << c.what;
    }
}

namespace {

constexpr int32_t kZeileVerworfen = INT32_MIN;   // the line is refused and counted

}  // namespace

// Every amount is stored as written, or its line is refused and counted in
// the import's message while the other lines come in: the same texts in a
// bank's CSV file and in a PayPal export, each line in euros by its
// currency column. A currency written beside the amount is the line's, or
// the line is refused: it would be stored in the line's. A mark alone before three digits
// is read by the decimal mark the file's other amounts show: in a German
// file "1.234" is a thousand and "1,000" has a third fraction digit, in an
// English one "1,000" is a thousand; a file that shows both or none guesses
// nothing.
TEST_F(UmsatzImportTest, AmountsAreStoredAsWrittenOrTheirLineCounted)
{
    enum Datei { Deutsch, Englisch, Ohne, Gemischt, kDateien };
    struct Case {
        std::string text;
        int32_t csv;
        int32_t paypal;
        Datei datei = Deutsch;
        bool ohneAnfuehrung = false;   // the PayPal export writes it without quotes
    };
    const int32_t X = kZeileVerworfen;
    const Case kCases[] = {
        // As banks and PayPal write them, read as before.
        {"12,50", 1250, 1250}, {"-1.234,56", -123456, -123456}, {"1234,56 EUR", 123456, 123456},
        {"1.234,56", 123456, 123456}, {"-12,30", -1230, -1230}, {"EUR -5,00", -500, -500},
        {"1,234.56", 123456, 123456, Englisch},   // an English export
        {"'+1.000,00'", 100000, 100000}, {"12,50-", -1250, -1250},
        {"USD 99,00", X, X},   // not the line's currency
        {"12,50 S", X, X},        // a marker beside a plain amount
        {"21.474.836,47", INT32_MAX, INT32_MAX},
        // As written, where the PayPal export was read as hundredths.
        {"12,5", 1250, 1250},   // a spreadsheet saves 12,50 so
        {"12", 1200, 1200},     // twelve, not 0,12
        {"1.234", 123400, 123400}, {"0,05", 5, 5},
        // As written, where a blank cut the amount.
        {"1 234,56", 123456, 123456}, {"-1 234,56 EUR", -123456, -123456},
        {"1'234.56", 123456, 123456, Englisch},   // grouped by an apostrophe
        // No amount: refused and counted, never another value.
        {"abc", X, X}, {"", X, X}, {"-", X, X}, {"0,00", X, 0},   // PayPal keeps a line of 0
        {"1.23,45", X, X}, {"12 50", X, X}, {"1O0", X, X}, {"12 EUR 50", X, X}, {"7,125", X, X},
        {"1,2,3", X, X}, {"(12,50)", X, X}, {"12?50", X, X}, {"- 12,50", X, X},
        {"-1\0" "234,56"s, X, X}, {"99\0" "9,00"s, X, X},   // a damaged file
        {"1\0" "234,56"s, X, X},
        // A word beside the number that is no currency: the debit it may
        // say is not passed over.
        {"12,50 DR", X, X}, {"12,50 Soll", X, X}, {"12.50 DR", X, X, Englisch},
        // A currency must be the line's.
        {"12,50 EUR", 1250, 1250}, {"12,50 USD", X, X}, {"12,50 eur", 1250, 1250}, {"CHF 5", X, X},
        // The euro as spreadsheets write it, in any case, and its sign
        // before or after the amount, with or without a blank.
        {"12,50 Euro", 1250, 1250}, {"1.234,56 EURO", 123456, 123456}, {"EURO 5", 500, 500},
        {"-7,25 euro", -725, -725}, {"\x80 12,50", 1250, 1250}, {"\x80" "12,50", 1250, 1250},
        {"12,50 \x80", 1250, 1250}, {"-1.234,56\x80", -123456, -123456}, {"12,50 Euros", X, X},
        {"\x80" "1,000", X, X}, {"1,000 \x80", 100000, 100000, Englisch},
        // A sign behind the amount, either.
        {"12,50+", 1250, 1250}, {"1.234,56+", 123456, 123456}, {"12.50+", 1250, 1250, Englisch},
        // A third fraction digit, also 0, in a German file.
        {"1,000", X, X}, {"1,250", X, X}, {"15,000", X, X}, {"12,500", X, X}, {"12,340", X, X},
        // In an English file the comma groups thousands, and the point has
        // no third digit.
        {"1,000", 100000, 100000, Englisch}, {"1,250", 125000, 125000, Englisch},
        {"15,000", 1500000, 1500000, Englisch}, {"12,500", 1250000, 1250000, Englisch},
        {"1,234,567", 123456700, 123456700, Englisch}, {"12.50", 1250, 1250, Englisch},
        {"1.234", X, X, Englisch},
        // A file of whole amounts only: the point groups as a German
        // bank's, the comma is a decimal mark as German banks write it.
        {"12", 1200, 1200, Ohne}, {"1.234", 123400, 123400, Ohne}, {"1.234.567", 123456700, 123456700, Ohne},
        {"1,000", X, X, Ohne}, {"12,500", X, X, Ohne}, {"1,234,567", X, X, Ohne},
        // A file of "12,50" and "1,234.56": what needs the file's mark is
        // refused, what shows its own is read.
        {"1,000", X, X, Gemischt}, {"1.234", X, X, Gemischt}, {"1.234.567", X, X, Gemischt},
        {"1,234,567", X, X, Gemischt}, {"12,50", 1250, 1250, Gemischt}, {"1,234.56", 123456, 123456, Gemischt},
        // Written without quotes, PayPal's comma cuts the amount in two
        // cells, and each cell after it would be read as the next column's.
        {"12,50", 1250, X, Deutsch, true}, {"-5,00", -500, X, Deutsch, true}, {"12", 1200, 1200, Deutsch, true},
        {"12.50", 1250, 1250, Englisch, true}, {"1,000", 100000, X, Englisch, true},
    };
    // The lines that show a file's decimal mark, stored as well.
    const std::vector<std::string> kZeugen[kDateien] = {{"1,00"}, {"1.00"}, {}, {"1,00", "1.00"}};
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = -1;
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_WAEHRUNG] = 5;
    int zeilen = 0;
    for (const bool isPaypal : {false, true}) {
        for (int datei = 0; datei < kDateien; ++datei) {
            SCOPED_TRACE(std::string(isPaypal ? "PayPal export" : "CSV") + ", file " + std::to_string(datei));
            std::string inhalt = isPaypal ? "Datum,Name,W\xE4hrung,Brutto,Transaktionscode\r\n"
                                          : "Datum;Betrag;Name;Zweck;Saldo;W\xE4hrung\r\n";
            int nummer = 1;   // the file's line
            std::map<size_t, int> zeileDesFalls;
            const auto zeile = [&](const std::string& text, const std::string& name, bool ohneAnfuehrung) {
                ++nummer;
                const std::string code = "T" + std::to_string(zeilen++);
                if (!isPaypal)
                    inhalt += "03.03.2025;" + text + ";" + name + ";Zweck;;EUR\r\n";
                else if (ohneAnfuehrung)
                    inhalt += "03.03.2025," + name + ",EUR," + text + "," + code + "\r\n";
                else
                    inhalt += "03.03.2025," + name + ",EUR,\"" + text + "\"," + code + "\r\n";
            };
            for (size_t z = 0; z < kZeugen[datei].size(); ++z)
                zeile(kZeugen[datei][z], "Zeuge " + std::to_string(z), false);
            for (size_t i = 0; i < std::size(kCases); ++i) {
                if (kCases[i].datei == datei) {
                    zeile(kCases[i].text, "Fall " + std::to_string(i), kCases[i].ohneAnfuehrung);
                    zeileDesFalls[i] = nummer;
                }
            }
            CBankingKonto konto = m_konto;
            if (isPaypal) {
                konto = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
                konto.m_paypalDatei = 1;
            } else {
                konto = AddBankKonto(CBankingKonto::ART_CSV, "CSV");
                konto.m_csvImport = m_konto.m_csvImport;
            }
            ASSERT_TRUE(Run(konto, WriteFile(isPaypal ? "Download.csv" : "konto.csv", inhalt)));
            std::map<std::string, int32_t> stored;
            for (const CBankingItem& t : All<CBankingItem>())
                if (static_cast<DWORD>(t.m_kontoId) == konto.GetId())
                    stored[t.m_name.GetString()] = t.m_betrag;
            std::vector<int> verworfen;
            for (size_t i = 0; i < std::size(kCases); ++i) {
                if (kCases[i].datei != datei)
                    continue;
                const int32_t want = isPaypal ? kCases[i].paypal : kCases[i].csv;
                const auto found = stored.find("Fall " + std::to_string(i));
                if (want == X)
                    verworfen.push_back(zeileDesFalls[i]);
                if (want == X)
                    EXPECT_TRUE(found == stored.end()) << "'" << kCases[i].text << "' stored as " << found->second;
                else if (found == stored.end())
                    ADD_FAILURE() << "'" << kCases[i].text << "' not stored";
                else
                    EXPECT_EQ(found->second, want) << "'" << kCases[i].text << "'";
            }
            for (size_t z = 0; z < kZeugen[datei].size(); ++z) {
                const auto found = stored.find("Zeuge " + std::to_string(z));
                EXPECT_TRUE(found != stored.end() && found->second == 100) << kZeugen[datei][z];
            }
            EXPECT_EQ(m_zeilen, verworfen);
            EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(int(stored.size()), verworfen)});
        }
    }
}

// A debit/credit column says the direction by its markers as words, or by
// the words they begin ("Soll" for "S"): "Gutschrift", which holds an "s",
// is no debit but a cell that says neither, and its line is refused and
// counted; an empty cell leaves the amount's own sign.
TEST_F(UmsatzImportTest, AMarkerColumnSaysTheDirectionInWordsOrRefusesTheLine)
{
    CsvFormat& f = m_konto.m_csvImport.m_format;
    f.m_spalten[CsvFormat::SLOT_SALDO] = -1;
    f.m_spalten[CsvFormat::SLOT_VERWENDUNG] = -1;
    f.m_spalten[CsvFormat::SLOT_KENNZEICHEN] = 3;
    ASSERT_EQ(f.m_sollKennzeichen, "S");
    ASSERT_EQ(f.m_habenKennzeichen, "H");
    ASSERT_TRUE(Run(m_konto, WriteFile("sh.csv", "Datum;Betrag;Name;Soll/Haben-Kennzeichen\r\n"
                                                 "01.03.2025;25,00;Anna;Gutschrift\r\n"
                                                 "02.03.2025;12,50;Bernd;S\r\n"
                                                 "03.03.2025;7,00;Carla;H\r\n"
                                                 "04.03.2025;8,00;Dora;Soll\r\n"
                                                 "05.03.2025;-9,00;Emil;HABEN\r\n"
                                                 "06.03.2025;-3,00;Fritz;\r\n"
                                                 "07.03.2025;4,00;Gerd;Lastschrift\r\n")));
    EXPECT_EQ(Stored(m_konto.GetId()), (Lines{"2025-03-02 -1250 Bernd||EUR q2 neu", "2025-03-03 700 Carla||EUR q2 neu",
                                              "2025-03-04 -800 Dora||EUR q2 neu", "2025-03-05 900 Emil||EUR q2 neu",
                                              "2025-03-06 -300 Fritz||EUR q2 neu"}));
    EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(5, {2, 8})});
}

// A file whose every line is refused says how many could not be read,
// not only that it holds no transactions; the account stays as it was.
TEST_F(UmsatzImportTest, AFileWhoseEveryLineIsRefusedSaysHowMany)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = -1;
    m_konto.m_salden.Set("EUR", 4711);
    pp.m_salden.Set("EUR", 4711);
    const std::string csv = "Datum;Betrag;Name;Zweck\r\n", paypal = "Datum,Name,W\xE4hrung,Brutto,Transaktionscode\r\n";
    struct Case {
        bool isPaypal;
        std::string file;
        CString message;
    };
    const Case kCases[] = {
        {false, csv + "03.03.2025;12,50 S;A;B\r\n04.03.2025;1,000;C;D\r\n\r\n05.03.2025;12,5O;E;F\r\n",
         Formatted(29946, 3, "2, 3, 5")},
        {false, csv + "03.03.2025;12,50 Soll;A;B\r\n", Formatted(29945, 2)},
        {true, paypal + "03.03.2025,A,EUR,12,50,T1\r\n03.03.2025,B,EUR,\"12,50 USD\",T2\r\n",
         Formatted(29946, 2, "2, 3")},
        {true, paypal + "03.03.2025,A,EUR,\"1,000\",T1\r\n", Formatted(29945, 2)},
        // A line of too few cells, a bank's sum: named as well.
        {false, csv + "\r\nSumme;3\r\n", Formatted(29945, 3)},
        // Only the heading and empty lines: no transactions, no line unread.
        {false, csv + "\r\n  \r\n", Text(29121)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        CBankingKonto& konto = c.isPaypal ? pp : m_konto;
        const CBankingKonto before = konto;
        EXPECT_FALSE(Run(konto, WriteFile("alle.csv", c.file)));
        EXPECT_EQ(m_messages, std::vector<CString>{c.message});
        EXPECT_TRUE(Stored(konto.GetId()).empty());
        int32_t saldo = 0;
        EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 4711);
        EXPECT_EQ(konto.m_csvImport.m_importDatei, before.m_csvImport.m_importDatei);
    }
    EXPECT_EQ(Formatted(29946, 3, "2, 3, 5").Find("<h1><red>Datei enth\xE4lt keine lesbaren Ums\xE4tze</red></h1><br><br>3 Zeilen "
                                                  "der Importdatei enthielten keinen lesbaren Umsatz (Zeilen 2, 3, 5)"),
              0);
}

// A PayPal line of more or fewer cells than the heading, or with an amount,
// fee or balance in another currency than its own, is not read: the line
// is counted, the balance refuses the file, as one that cannot be read.
TEST_F(UmsatzImportTest, PaypalLinesOfOtherCellsOrAnotherCurrencyAreCounted)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    pp.m_gebuehrenIgnorieren = 0;
    const std::string kopf = "Datum,Name,W\xE4hrung,Brutto,Geb\xFChr,Transaktionscode,Guthaben\r\n";
    ASSERT_TRUE(Run(pp, WriteFile("Download.csv", kopf +
        "03.03.2025,Anna,EUR,\"12,50\",\"-0,35\",T1,\"100,00\"\r\n"
        "03.03.2025,Bernd,EUR,12,50,\"-0,35\",T2,\"\"\r\n"            // the amount without quotes
        "03.03.2025,Carla,EUR,\"12,50\",T3,\"\"\r\n"                   // the fee missing
        "03.03.2025,Dora,EUR,\"12,50\",\"-0,35\",T4,\"\",\"x\"\r\n"      // a cell more
        "03.03.2025,Emil,EUR,\"12,50\",\"-0,35 USD\",T5,\"\"\r\n"        // the fee in dollars
        "03.03.2025,Fritz,USD,\"12,50 usd\",\"-0,35 USD\",T6,\"\"\r\n"   // dollars all through
        "03.03.2025,Gerd,EUR,\"EUR 12,50\",\"0,00 EUR\",T7,\"\"\r\n")));
    EXPECT_EQ(Stored(pp.GetId()), (Lines{"2025-03-03 1250 Anna|T1|EUR q1 neu", "2025-03-03 1250 Fritz|T6|USD q1 neu",
                                         "2025-03-03 1250 Gerd|T7|EUR q1 neu"}));
    EXPECT_EQ(m_uebersprungen, 4);
    EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(3, {3, 4, 5, 6})});
    int32_t saldo = 0;
    EXPECT_TRUE(pp.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 10000);

    // A balance in another currency than its line's would be stored as the
    // line's: the file is refused.
    const std::vector<std::string> stored = Stored(pp.GetId());
    EXPECT_FALSE(Run(pp, WriteFile("saldo.csv", kopf + "04.03.2025,Hans,EUR,\"1,00\",\"0,00\",T8,\"2.000,00 USD\"\r\n")));
    CString grund, zeile, want;
    FormatStringId(grund, 29965, "2.000,00 USD");
    FormatStringId(zeile, 29957, 2, grund);
    FormatStringId(want, 29962, zeile);
    EXPECT_EQ(m_messages, std::vector<CString>{want});
    EXPECT_EQ(Stored(pp.GetId()), stored);
    EXPECT_TRUE(pp.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 10000);
}

// A line break inside a quoted cell belongs to its cell, in a PayPal export
// and a bank's CSV file alike, with CR LF or LF line ends and either inside
// the cells: a name of two lines, a subject of several with an empty one,
// doubled quotes (each one quote of the text), two such cells in one record
// and such records one after the other come in whole, their texts with
// their line breaks (as CR LF), and the break in a cell that is not read
// keeps its transaction too. The balance of a first line that spans several
// is read.
TEST_F(UmsatzImportTest, LineBreaksInsideQuotesBelongToTheirCell)
{
    struct Umsatz {
        const char* datum;
        const char* name;   // "\n" stands for the file's line break
        const char* betrag;
        int32_t wert;
        const char* code;
        const char* betreff;
        const char* hinweis;   // a cell no transaction takes
    };
    const Umsatz kUmsaetze[] = {
        {"03.03.2025", "Anna", "25,00", 2500, "T1", "Bestellung 1", "Bitte als Geschenk\nverpacken"},
        {"03.03.2025", "Bernd\nBauer", "-12,30", -1230, "T2", "", ""},
        {"04.03.2025", "Carla", "7,00", 700, "T3", "Zeile 1\n\nZeile 3\nZeile 4", ""},
        {"04.03.2025", "Dora", "8,00", 800, "T4", "Sie schrieb \"\"Danke\"\" und\nmehr", ""},
        {"05.03.2025", "Emil", "9,00", 900, "T5", "A\nB", "C\nD"},
        {"05.03.2025", "Fritz", "10,00", 1000, "T6", "E\nF", "G\nH\nI"},
        {"06.03.2025", "Gerd", "1,00", 100, "T7", "", ""},
    };
    const auto mit = [](std::string text, const std::string& umbruch) {
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += umbruch.size())
            text.replace(at, 1, umbruch);
        return text;
    };
    const std::pair<std::string, std::string> kEnden[] = {{"\r\n", "\r\n"}, {"\n", "\n"}, {"\r\n", "\n"}};
    for (const auto& [ende, innen] : kEnden) {
        for (const bool isPaypal : {false, true}) {
            SCOPED_TRACE(std::string(isPaypal ? "PayPal" : "CSV") + (ende == "\n" ? ", LF" : ", CR LF") +
                         (innen == "\n" ? " with LF inside" : ""));
            std::string inhalt = isPaypal ? "\"Datum\",\"Name\",\"W\xE4hrung\",\"Brutto\",\"Transaktionscode\","
                                            "\"Betreff\",\"Hinweis\",\"Guthaben\"" + ende
                                          : "Datum;Betrag;Name;Zweck;Saldo;Hinweis" + ende;
            Lines want;
            for (const Umsatz& u : kUmsaetze) {
                const std::string saldo = &u == kUmsaetze ? "100,00" : "";
                const std::string name = mit(u.name, innen), betreff = mit(u.betreff, innen),
                                  hinweis = mit(u.hinweis, innen);
                if (isPaypal)
                    inhalt += std::string("\"") + u.datum + "\",\"" + name + "\",\"EUR\",\"" + u.betrag + "\",\"" + u.code +
                              "\",\"" + betreff + "\",\"" + hinweis + "\",\"" + saldo + "\"" + ende;
                else
                    inhalt += std::string(u.datum) + ";" + u.betrag + ";\"" + name + "\";\"" + betreff + "\";" + saldo +
                              ";\"" + hinweis + "\"" + ende;
                std::string zweck = mit(u.betreff, "\r\n");
                for (size_t at = 0; (at = zweck.find("\"\"", at)) != std::string::npos; ++at)
                    zweck.erase(at, 1);   // "" in a quoted cell is one quote
                if (isPaypal)
                    zweck = zweck.empty() ? u.code : zweck + "\r\n" + u.code;
                const std::string datum = std::string(u.datum).substr(6) + "-" + std::string(u.datum).substr(3, 2) + "-" +
                                          std::string(u.datum).substr(0, 2);
                want.push_back(datum + " " + std::to_string(u.wert) + " " + mit(u.name, "\r\n") + "|" + zweck + "|EUR q" +
                               (isPaypal ? "1" : "2") + " neu");
            }
            CBankingKonto konto = AddBankKonto(isPaypal ? CBankingKonto::ART_PAYPAL : CBankingKonto::ART_CSV, "Konto");
            if (isPaypal)
                konto.m_paypalDatei = 1;
            else
                konto.m_csvImport = m_konto.m_csvImport;
            ASSERT_TRUE(Run(konto, WriteFile("umbrueche.csv", inhalt)));
            EXPECT_EQ(Stored(konto.GetId()), want);
            EXPECT_EQ(m_uebersprungen, 0);
            EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(int(std::size(kUmsaetze)), {})});
            int32_t saldo = 0;
            EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
            EXPECT_EQ(saldo, 10000);
        }
    }
}

// A quote that opens a cell no line closes as a cell - within
// kMaxSatzZeilen lines, before the end of the file, or where a quote ends
// the cell - refuses its line alone: it is counted, and the lines after it
// are read on their own, so that none of them is swallowed; nor lines
// joined into a record of other cells. A quote inside a cell joins
// nothing, as before. A message names the line where a record begins.
TEST_F(UmsatzImportTest, AQuoteNoCellClosesRefusesItsLineAlone)
{
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = -1;
    std::string csv = "Datum;Betrag;Name;Zweck\r\n"
                      "01.03.2025;1,00;\"Anna;nie geschlossen\r\n";   // more lines than a record may span
    Lines gut;
    for (int k = 0; k < kMaxSatzZeilen + 2; ++k) {
        csv += "02.03.2025;" + std::to_string(k + 2) + ",00;Name " + std::to_string(k) + ";Zweck\r\n";
        gut.push_back("2025-03-02 " + std::to_string(100 * (k + 2)) + " Name " + std::to_string(k) + "|Zweck|EUR q2 neu");
    }
    csv += "15.03.2025;3,00;Monitor 24\" Zoll;x\r\n"            // inside a cell: as before
           "16.03.2025;4,00;\"Bernd\";\"zwei\r\nZeilen\"\r\n"  // a record of two lines
           "18.03.2025;5,00;\"Carla;x\r\n"                   // closed as no cell: by a quote that opens one below
           "19.03.2025;6,00;Dora;gut\r\n"
           "20.03.2025;7,00;\"Emil;x\r\n"                    // closed, but the record has too few cells
           "x\"\r\n"                                         // then a line of too few cells
           "22.03.2025;8,00;Fritz;gut\r\n"
           "23.03.2025;9,00;Gerd;\"bis zum Ende";             // the end of the file
    gut.insert(gut.end(), {"2025-03-15 300 Monitor 24\" Zoll|x|EUR q2 neu", "2025-03-16 400 Bernd|zwei\r\nZeilen|EUR q2 neu",
                           "2025-03-19 600 Dora|gut|EUR q2 neu", "2025-03-22 800 Fritz|gut|EUR q2 neu"});
    ASSERT_TRUE(Run(m_konto, WriteFile("offen.csv", csv)));
    EXPECT_EQ(Stored(m_konto.GetId()), gut);
    EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(int(gut.size()), {2, 18, 20, 21, 23})});

    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    const std::string paypal = "\"Datum\",\"Name\",\"W\xE4hrung\",\"Brutto\",\"Transaktionscode\"\n"
                               "\"03.03.2025\",\"Anna\",\"EUR\",\"1,00\",\"T1\"\n"
                               "\"03.03.2025\",\"Bernd,\"EUR\",\"2,00\",\"T2\"\n"    // a quote missing: as before
                               "\"04.03.2025\",\"Carla\",\"EUR\",\"3,00\",\"T3\n"    // cut in its last cell
                               "\"05.03.2025\",\"Dora\",\"EUR\",\"4,00\",\"T4\"\n"
                               "\"06.03.2025\",\"Emil\",\"EUR\",\"5,00\",\"T5\",\"x\ny\"\n"   // a cell more
                               "\"07.03.2025\",\"Fritz\",\"EUR\",\"6,00\",\"T6\"\n"
                               "\"08.03.2025\",\"Gerd\",\"EUR\",\"7,00\",\"T7";       // a download cut short
    ASSERT_TRUE(Run(pp, WriteFile("Download.csv", paypal)));
    EXPECT_EQ(Stored(pp.GetId()), (Lines{"2025-03-03 100 Anna|T1|EUR q1 neu", "2025-03-05 400 Dora|T4|EUR q1 neu",
                                         "2025-03-07 600 Fritz|T6|EUR q1 neu"}));
    EXPECT_EQ(m_zeilen, (std::vector<int>{3, 4, 6, 7, 9}));   // Emil's two lines among them

    // An amount beyond the range named at the line where its record begins.
    CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, "CSV");
    konto.m_csvImport = m_konto.m_csvImport;
    const std::pair<std::string, int> kFalsch[] = {
        {"01.03.2025;1,00;\"Anna\";\"zwei\r\nZeilen\"\r\n02.03.2025;30.000.000,00;B;C\r\n", 4},
        {"01.03.2025;1,00;\"Anna;offen\r\n02.03.2025;30.000.000,00;B;C\r\n", 3},
        {"01.03.2025;1,00;A;B\r\n02.03.2025;30.000.000,00;\"B\r\n\r\nB\";C\r\n", 3},
    };
    for (const auto& [zeilen, zeile] : kFalsch) {
        EXPECT_FALSE(Run(konto, WriteFile("falsch.csv", "Datum;Betrag;Name;Zweck\r\n" + zeilen)));
        CString grund, text, want;
        FormatStringId(grund, 29958, "30.000.000,00");
        FormatStringId(text, 29957, zeile, grund);
        FormatStringId(want, 29962, text);
        EXPECT_EQ(m_messages, std::vector<CString>{want}) << zeilen;
        EXPECT_TRUE(Stored(konto.GetId()).empty());
    }
}

// A download damaged by NUL bytes, in every encoding: a NUL never cuts a
// field, and every data line is stored or counted - the lines whose date
// or amount it hit, or which it left too short, counted; a NUL in a name
// or purpose read as a blank.
TEST_F(UmsatzImportTest, NulBytesNeverCutALineAndEveryLineIsStoredOrCounted)
{
    m_konto.m_csvImport.m_format.m_spalten[CsvFormat::SLOT_SALDO] = -1;
    enum Schaden { kDatum, kBetrag, kName, kAbBetrag, kAbZweck, kZeile, kKeiner, kArten };
    constexpr int kZeilen = 2000;
    std::string ansi = "Datum;Betrag;Name;Zweck\r\n";
    std::set<std::string> want;   // "name amount purpose" of the lines to store
    std::vector<int> gezaehlt;
    for (int i = 0; i < kZeilen; ++i) {
        const std::string datum = (i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28) + ".03.2025";
        const std::string betrag = "-" + std::to_string(1000 + i) + "," + std::to_string(10 + i % 90);
        const std::string name = "M\xFCller " + std::to_string(i);
        const std::string zweck = "Kauf " + std::to_string(i);
        std::string line = datum + ";" + betrag + ";" + name + ";" + zweck;
        const size_t at = size_t(i) * 7919 % 5;   // where in the field
        const int32_t wert = -((1000 + i) * 100 + 10 + i % 90);
        switch (Schaden(i % kArten)) {
        case kDatum: line.insert(at % datum.size(), 1, '\0'); break;
        case kBetrag: line.insert(datum.size() + 1 + 1 + at % (betrag.size() - 1), 1, '\0'); break;
        case kName:
            line.insert(datum.size() + 1 + betrag.size() + 1 + 1 + at, 1, '\0');
            want.insert(name.substr(0, 1 + at) + " " + name.substr(1 + at) + " " + std::to_string(wert) + " " + zweck);
            break;
        case kAbBetrag:   // zeros from inside the amount on: two fields left
            std::fill(line.begin() + long(datum.size() + 2 + at % 3), line.end(), '\0');
            break;
        case kAbZweck:
            std::fill(line.begin() + long(line.size() - zweck.size() + 3), line.end(), '\0');
            want.insert(name + " " + std::to_string(wert) + " " + zweck.substr(0, 3));
            break;
        case kZeile: std::fill(line.begin(), line.end(), '\0'); break;
        default: want.insert(name + " " + std::to_string(wert) + " " + zweck); break;
        }
        if (i % kArten == kDatum || i % kArten == kBetrag || i % kArten == kAbBetrag || i % kArten == kZeile)
            gezaehlt.push_back(2 + i);
        ansi += line + "\r\n";
    }
    ASSERT_EQ(want.size() + gezaehlt.size(), size_t(kZeilen));
    // The same lines in UTF-8 (with its mark, or its letters tell it) and
    // in UTF-16.
    const std::string utf8 = Cp1252ToUtf8(ansi);
    std::u16string utf16;
    for (const char c : ansi)
        utf16 += char16_t(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    std::string utf16Bytes = "\xFF\xFE";
    for (const char16_t u : utf16) {
        utf16Bytes += char(u & 0xFF);
        utf16Bytes += char(u >> 8);
    }
    const std::pair<const char*, std::string> kDateien[] = {
        {"ANSI", ansi}, {"UTF-8", utf8}, {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8}, {"UTF-16", utf16Bytes}};
    for (const auto& [what, bytes] : kDateien) {
        SCOPED_TRACE(what);
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, what);
        konto.m_csvImport = m_konto.m_csvImport;
        ASSERT_TRUE(Run(konto, WriteFile("beschaedigt.csv", bytes)));
        std::set<std::string> stored;
        for (const CBankingItem& t : All<CBankingItem>())
            if (static_cast<DWORD>(t.m_kontoId) == konto.GetId())
                stored.insert(std::string(t.m_name.GetString()) + " " + std::to_string(t.m_betrag) + " " +
                              t.m_verwendung.GetString());
        EXPECT_EQ(m_zeilen, gezaehlt);
        EXPECT_EQ(int(stored.size()) + m_uebersprungen, kZeilen);
        EXPECT_TRUE(stored == want);
        EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(int(want.size()), gezaehlt)});
    }
}

// A PayPal export damaged by NUL or other control bytes: no amount is read
// from what is left around them, and every line is stored or counted.
TEST_F(UmsatzImportTest, PaypalLinesWithNulBytesAreCounted)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    pp.m_gebuehrenIgnorieren = 0;
    const std::string kopf = "Datum,Name,W\xE4hrung,Brutto,Geb\xFChr,Transaktionscode,Auswirkung auf Guthaben\r\n";
    const std::string zeilen[] = {
        "03.03.2025,Anna,EUR,\"1.234,56\",\"0,00\",T1,Haben",                // whole
        "03.03.2025,Bernd,EUR,\"1\0" "234,56\",\"0,00\",T2,Haben"s,   // in the amount
        "03.03.2025,Carla,EUR,\"5,00\",\"-0\0" "35\",T3,Haben"s,       // in the fee
        "03.0\0" "3.2025,Dora,EUR,\"5,00\",\"0,00\",T4,Haben"s,        // in the date
        "03.03.2025,Emil,E\0R,\"5,00\",\"0,00\",T5,Haben"s,            // in the currency
        "03.03.2025,Fritz,EUR,\"5,00\",\"0,00\",T6,me\0mo"s,          // was it a memo?
        "03.03.2025,Gr\0ta,EUR,\"5,00\",\"0,00\",T7,Haben"s,           // in the name: a blank
        std::string(30, '\0'),                                                     // a run of zeros
        "03.03.2025,Ida,EUR,\"1\x01" "234,56\",\"0,00\",T8,Haben",                  // another control byte
        "03.03.2025,Jo\x1fna,EUR,\"6,00\",\"0,00\",T9,Haben",                       // in the name: a blank
    };
    std::string file = kopf;
    for (const std::string& z : zeilen)
        file += z + "\r\n";
    ASSERT_TRUE(Run(pp, WriteFile("Download.CSV", file)));
    EXPECT_EQ(Stored(pp.GetId()), (Lines{"2025-03-03 123456 Anna|T1|EUR q1 neu", "2025-03-03 500 Gr ta|T7|EUR q1 neu",
                                         "2025-03-03 600 Jo na|T9|EUR q1 neu"}));
    EXPECT_EQ(m_zeilen, (std::vector<int>{3, 4, 5, 6, 7, 9, 10}));
    EXPECT_EQ(m_messages, std::vector<CString>{Formatted(29124, 3) + Formatted(29950, 7, "3, 4, 5, 6, 7, \x85")});
}

// A PayPal export's balance is taken as written, or the file is refused:
// an empty balance sets none, one that cannot be read refuses the file.
TEST_F(UmsatzImportTest, PaypalBalanceReadOrTheFileRefused)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    pp.m_salden.Set("EUR", 4711);
    const std::string kopf = "Datum,Name,W\xE4hrung,Brutto,Transaktionscode,Guthaben\r\n";
    ASSERT_TRUE(Run(pp, WriteFile("leer.csv", kopf + "03.03.2025,A,EUR,\"1,00\",T1,\r\n")));
    int32_t saldo = 0;
    EXPECT_TRUE(pp.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 4711);   // not 0: no balance was written
    ASSERT_TRUE(Run(pp, WriteFile("gut.csv", kopf + "04.03.2025,B,EUR,\"1,00\",T2,\"1 234,5\"\r\n")));
    EXPECT_TRUE(pp.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 123450);
    const std::vector<std::string> stored = Stored(pp.GetId());
    for (const std::string& zelle : {std::string("abc"), std::string("12,345"), "1\0" "00,00"s}) {
        EXPECT_FALSE(Run(pp, WriteFile("falsch.csv", kopf + "05.03.2025,C,EUR,\"1,00\",T3,\"" + zelle + "\"\r\n")));
        CString zitat(zelle);
        zitat.Replace('\0', '?');
        CString grund, zeile, msg;
        FormatStringId(grund, 29965, zitat.GetString());
        FormatStringId(zeile, 29957, 2, grund);
        FormatStringId(msg, 29962, zeile);
        EXPECT_EQ(m_messages, std::vector<CString>{msg}) << zitat.GetString();
        EXPECT_EQ(Stored(pp.GetId()), stored);
        EXPECT_TRUE(pp.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 123450);
    }
}

// MT940 files as banks deliver them: LF line ends, interim reports mixed in
// (kept apart and said), or refused naming the line, changing nothing.
TEST_F(UmsatzImportTest, Mt940FilesReadOrRefusedWhole)
{
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    std::string lf = Mt940("EUR", ":61:2503030303DR12,50NDDTNONREF\r\n:86:Miete Maerz\r\n", "C250303EUR87,50") +
                     Mt940("EUR", ":61:250304    C79,7NMSC\r\n:86:166?20RE 1\r\n", "C250304EUR179,70");
    std::erase(lf, '\r');
    lf.pop_back();   // and no line end after the last line
    ASSERT_TRUE(Run(mt, WriteFile("lf.sta", lf)));
    EXPECT_EQ(Stored(mt.GetId()), (Lines{"2025-03-03 -1250 |Miete Maerz|EUR q3 neu", "2025-03-04 7970 |RE 1|EUR q3 neu"}));
    int32_t saldo = 0;
    EXPECT_TRUE(mt.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 17970);
    EXPECT_EQ(m_messages, std::vector<CString>{Formatted(29124, 2)});

    const std::string interim = ":20:INTERIM\r\n:25:10020030/1234567\r\n:28C:2\r\n:34F:EUR0,\r\n:13D:2503051200+0100\r\n"
                                ":61:250305D99,00NMSC\r\n:86:105?20vorgemerkt\r\n:90D:1EUR99,00\r\n:90C:0EUR0,\r\n-\r\n";
    ASSERT_TRUE(Run(mt, WriteFile("gemischt.sta", Mt940("EUR", ":61:250305C1,00NMSC\r\n:86:166?20RE 2\r\n",
                                                         "C250305EUR101,00") + interim)));
    CString note;
    FormatStringId(note, 29961, 1);
    EXPECT_EQ(m_messages, std::vector<CString>{Text(29123) + note});
    EXPECT_EQ(Stored(mt.GetId()).size(), 3u);   // the interim report's turnover is not among them

    const CBankingKonto before = mt;
    const std::vector<std::string> stored = Stored(mt.GetId());
    EXPECT_FALSE(Run(mt, WriteFile("zwischen.sta", interim)));
    EXPECT_EQ(m_messages, std::vector<CString>{Text(29960)});
    struct Case {
        const char* what;
        std::string file;
        int zeile;
        UINT grund;
        std::string wert;
    };
    const std::string lang = ":86:166?20" + std::string(CMt940Parser::kMaxZeile, 'x');
    const Case kCases[] = {
        {"a balance beyond the range", Mt940("EUR", ":61:250306C1,00NMSC\r\n", "C250306EUR30000000,00"), 6, 29958,
         "C250306EUR30000000,00"},
        {"a running balance beyond the range", Mt940("EUR", ":61:250306C21474836,00NMSC\r\n:86:166?20A\r\n"
                                                            ":61:250306D21474836,00NMSC\r\n", "C250306EUR100,00"),
         5, 29310, "250306C21474836,00NMSC"},
        {"a line beyond the cap", Mt940("EUR", (":61:250306C1,00NMSC\r\n" + lang + "\r\n").c_str(), "C250306EUR101,00") +
                                      Mt940("EUR", ":61:250307C1,00NMSC\r\n", "C250307EUR101,00"),
         6, 29311, lang.substr(0, 60)},
        {"an amount of 17 digits", Mt940("EUR", ":61:250306C12345678901234567,00NMSC\r\n", "C250306EUR1,00"), 5, 29958,
         "250306C12345678901234567,00NMSC"},
        {"a turnover before the opening balance", ":20:X\r\n:61:250306C1,00NMSC\r\n:60F:C250305EUR1,00\r\n"
                                                  ":62F:C250306EUR2,00\r\n", 2, 29959, "250306C1,00NMSC"},
        // What a transfer that lost the last bytes of the file's UTF-8 mark
        // left before its first field.
        {"a UTF-8 mark cut to EF BB", "\xEF\xBB" + Mt940("EUR", ":61:250306C1,00NMSC\r\n", "C250306EUR101,00"), 1,
         29358, "EF BB"},
        {"a UTF-8 mark cut to EF", "\xEF" + Mt940("EUR", ":61:250306C1,00NMSC\r\n", "C250306EUR101,00"), 1, 29358,
         "EF"},
    };
    for (const Case& c : kCases) {
        EXPECT_FALSE(Run(mt, WriteFile("falsch.sta", c.file))) << c.what;
        CString grund, zeile, want;
        FormatStringId(grund, c.grund, c.wert.c_str());
        FormatStringId(zeile, 29957, c.zeile, grund);
        FormatStringId(want, 29951, zeile);
        EXPECT_EQ(m_messages, std::vector<CString>{want}) << c.what;
        EXPECT_EQ(Stored(mt.GetId()), stored) << c.what;
        EXPECT_TRUE(mt.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 10100) << c.what;
        EXPECT_EQ(mt.m_abrufDatum, before.m_abrufDatum) << c.what;
    }
    // A line of the cap is long, not damaged: the file imports; so does a
    // file far longer than the cap made of ordinary lines.
    const std::string breit = ":86:166?20" + std::string(CMt940Parser::kMaxZeile - 10, 'x');
    ASSERT_TRUE(Run(mt, WriteFile("breit.sta", Mt940("EUR", (":61:250308C1,00NMSC\r\n" + breit + "\r\n").c_str(),
                                                     "C250308EUR101,00"))));
    EXPECT_EQ(m_neue, 1);
    std::string viele;
    for (int i = 0; i < 5000; ++i)
        viele += ":61:250309C0,01NMSC\r\n:86:166?20Spende " + std::to_string(i) + "?32Spender " + std::to_string(i) +
                 "\r\n";
    const std::string gross = Mt940("EUR", viele.c_str(), "C250309EUR150,00");
    ASSERT_GT(gross.size(), CMt940Parser::kMaxZeile);
    ASSERT_TRUE(Run(mt, WriteFile("gross.sta", gross)));
    EXPECT_EQ(m_neue, 5000);
    // The whole mark is passed over.
    ASSERT_TRUE(Run(mt, WriteFile("marke.sta", "\xEF\xBB\xBF" + Mt940("EUR", ":61:250310C1,00NMSC\r\n:86:166?20RE 3\r\n",
                                                                       "C250310EUR101,00"))));
    EXPECT_EQ(m_neue, 1);
}

// An import reaches the disk with one sync for all its transactions, not
// one per transaction.
TEST_F(UmsatzImportTest, OneDiskSyncPerImport)
{
    std::string file = "Datum;Betrag;Name;Zweck\r\n";
    for (int i = 0; i < 200; ++i)
        file += "03.03.2025;-" + std::to_string(i + 1) + ",00;Markt;Einkauf " + std::to_string(i) + "\r\n";
    const CString path = WriteFile("viele.csv", file);
    const uint64_t before = CStoreFile::GetSyncCount();
    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 200);
    EXPECT_EQ(CStoreFile::GetSyncCount() - before, 1u);
    // Again: nothing new, the marks of the 200 cleared, still one sync.
    const uint64_t second = CStoreFile::GetSyncCount();
    ASSERT_TRUE(Run(m_konto, path));
    EXPECT_EQ(m_neue, 0);
    EXPECT_LE(CStoreFile::GetSyncCount() - second, 1u);
    EXPECT_EQ(Stored(m_konto.GetId()).size(), 200u);
}

// A store that refuses the write of the new transactions leaves the
// account's stored transactions as they were, marks included.
TEST_F(UmsatzImportTest, RefusedWriteStoresNothing)
{
    AddMarked();
    const CString path = WriteFile("neu.csv",
                                   "Datum;Betrag;Name;Zweck\r\n"
                                   "03.03.2025;-12,50;Tankstelle;Benzin\r\n"
                                   "01.03.2025;-5,00;Alt;markiert\r\n");
    const std::vector<std::string> before = Stored(m_konto.GetId());
    GetMainStore().SetReadOnly(true);
    const bool ok = Run(m_konto, path);
    GetMainStore().SetReadOnly(false);
    ExpectNothingStored(ok, before);
}

// The marks of the older transactions cannot be cleared (another holder of
// the file locks a block of one of them once the new transactions are
// written): the import is taken back whole, the new transactions removed and
// the marks left as they were.
TEST_F(UmsatzImportTest, MarksThatCannotBeClearedTakeTheImportBack)
{
    const CBankingItem alt = AddMarked();
    const CString path = WriteFile("neu.csv",
                                   "Datum;Betrag;Name;Zweck\r\n"
                                   "03.03.2025;-12,50;Tankstelle;Benzin\r\n");
    const std::vector<std::string> before = Stored(m_konto.GetId());
    CVarBase& store = GetMainStore();
    const CVarBaseTiming timing = store.GetTiming();
    CVarBaseTiming fast = timing;
    fast.lockTimeoutMs = 100;
    fast.lockRetryMs = 5;
    store.SetTiming(fast);
    CStoreFile other;
    ASSERT_TRUE(other.Open(store.GetFileName()));
    const int64_t altBlock = static_cast<int64_t>(alt.GetFirstBlock()) * CVarBase::kBlockSize;
    bool locked = false;
    store.SetWriteObserver([&](bool) {
        if (!locked)
            locked = other.TryLock(altBlock, CVarBase::kBlockSize);
    });
    const bool ok = Run(m_konto, path);
    store.SetWriteObserver(nullptr);
    other.Close();
    store.SetTiming(timing);
    EXPECT_TRUE(locked);
    ExpectNothingStored(ok, before);
}

// An import killed before each of its writes, inside each write that
// crosses a page, and inside its append of the new transactions (which
// writes past the store's hook: the file then ends at any page or write it
// had reached): the next import of the same file shows every transaction
// the user has not seen as new and the ones seen before not, stores none
// twice, loses none, and leaves no mark of the steps behind.
TEST_F(UmsatzImportTest, KilledImportShowsItsTransactionsNextTime)
{
    std::string erste = "Datum;Betrag;Name;Zweck\r\n";
    for (int i = 1; i <= 3; ++i)
        erste += "0" + std::to_string(i) + ".03.2025;-" + std::to_string(i) + ",00;Alt;Vorher " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(Run(m_konto, WriteFile("erste.csv", erste)));
    // Long purposes: records of many blocks, more than one write to append.
    std::string zweite = erste;
    std::multiset<std::string> want = {"Alt -100", "Alt -200", "Alt -300"};
    for (int i = 1; i <= 8; ++i) {
        zweite += "1" + std::to_string(i) + ".03.2025;" + std::to_string(i) + "0,00;Neu;" + std::string(9000, char('a' + i)) +
                  "\r\n";
        want.insert("Neu " + std::to_string(i * 1000));
    }
    const CString path = WriteFile("zweite.csv", zweite);
    const CBankingKonto vorher = m_konto;

    // The next import on what a killed one left.
    const auto checkNext = [&](const std::string& when) {
        CBankingKonto konto = vorher;
        ASSERT_TRUE(Run(konto, path)) << when;
        EXPECT_EQ(m_neue, 8) << when;
        std::multiset<std::string> stored;
        for (const CBankingItem& t : All<CBankingItem>()) {
            if (static_cast<DWORD>(t.m_kontoId) != m_konto.GetId())
                continue;
            stored.insert(std::string(t.m_name.GetString()) + " " + std::to_string(t.m_betrag));
            EXPECT_EQ(t.IsNeu(), t.m_name == "Neu") << when << " " << t.m_betrag;
            EXPECT_FALSE(t.GetFlag(CBankingItem::FLAG_UNGEMELDET)) << when;
            EXPECT_FALSE(t.GetFlag(CBankingItem::FLAG_NEU_VORHER)) << when;
        }
        EXPECT_EQ(stored, want) << when;
    };
    const auto import = [&] {
        CBankingKonto konto = vorher;
        CUmsatzImport import(konto);
        import.SetPath(path);
        import.Import();
    };
    const KillPoints points = KillAtEveryWrite(import, checkNext);
    EXPECT_TRUE(points.ended);
    EXPECT_GT(points.kills, 20);
    std::printf("[ import ] killed at %d points\n", points.kills);
}

namespace {

// Statement files at and beyond the limits, made fast: dates through a
// year, amounts, names and purposes that differ, so that none is a
// duplicate of another.

/// A CSV statement for the fixture's account of \p zeilen records: a
/// heading, then transactions, and in every 1 001 records an empty line and
/// a sum line that give none. \p eol ends the lines, the last one too when
/// \p amEnde. With \p mehrzeilig, every so many transactions have a purpose
/// of three lines, which makes the file that many lines longer. \p umsaetze
/// gets the number of transactions.
std::string LimitCsv(int zeilen, const char* eol, bool amEnde = true, int* umsaetze = nullptr, int mehrzeilig = 0)
{
    std::string s = "Datum;Betrag;Name;Zweck;Saldo";
    s.reserve(size_t(zeilen) * 44);
    char line[96];
    int n = 0;
    for (int z = 1; z < zeilen; ++z) {
        s += eol;
        if (z % 1001 == 999)
            continue;   // an empty line
        if (z % 1001 == 1000) {
            s += "Summe;;;;";
            continue;
        }
        if (mehrzeilig > 0 && n % mehrzeilig == 0)
            std::snprintf(line, sizeof line, "%02d.%02d.2025;-%d,%02d;Markt %d;\"Kauf %d%sZeile 2%sZeile 3\";",
                          1 + n % 28, 1 + n / 28 % 12, 1 + n % 977, n % 100, n % 7, n, eol, eol);
        else
            std::snprintf(line, sizeof line, "%02d.%02d.2025;-%d,%02d;Markt %d;Kauf %d;", 1 + n % 28,
                          1 + n / 28 % 12, 1 + n % 977, n % 100, n % 7, n);
        s += line;
        ++n;
    }
    if (amEnde)
        s += eol;
    if (umsaetze)
        *umsaetze = n;
    return s;
}

/// A PayPal export of \p n payments; with \p mehrzeilig, every so many
/// have a name of two lines (an address).
std::string LimitPaypal(int n, int mehrzeilig = 0)
{
    std::string s = "\"Datum\",\"Name\",\"W\xE4hrung\",\"Brutto\",\"Transaktionscode\"\r\n";
    s.reserve(size_t(n) * 56);
    char line[128];
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "\"%02d.%02d.2025\",\"Kunde %d%s\",\"EUR\",\"%d,%02d\",\"T%d\"\r\n",
                      1 + i % 28, 1 + i / 28 % 12, i % 11, mehrzeilig > 0 && i % mehrzeilig == 0 ? "\r\nHauptstr. 1" : "",
                      1 + i % 977, i % 100, i);
        s += line;
    }
    return s;
}

/// An MT940 file of \p n turnovers in statements of up to 997, its lines
/// ended by \p eol ("\r\n", "\n", or "@@", which then begins the file too).
std::string LimitMt940(int n, const std::string& eol)
{
    std::string s = eol == "@@" ? "@@" : "";
    s.reserve(size_t(n) * 64);
    char line[128];
    for (int i = 0, auszug = 1; i < n; ++auszug) {
        s += ":20:STARTUMSE" + eol + ":25:10020030/1234567" + eol + ":28C:" + std::to_string(auszug) + eol +
             ":60F:C250101EUR0,00" + eol;
        int summe = 0;
        for (int k = 0; k < 997 && i < n; ++k, ++i) {
            std::snprintf(line, sizeof line, ":61:25%02d%02dC%d,00NMSC%s:86:166?20Zweck %d?32Name %d%s",
                          1 + i / 28 % 12, 1 + i % 28, 1 + k % 9, eol.c_str(), i, k % 13, eol.c_str());
            s += line;
            summe += 1 + k % 9;
        }
        s += ":62F:C251231EUR" + std::to_string(summe) + ",00" + eol + "-" + eol;
    }
    return s;
}

/// \p ascii as UTF-16LE with its mark.
std::string LimitUtf16(const std::string& ascii)
{
    std::string out(2 * ascii.size() + 2, '\0');
    char* units = out.data();
    units[0] = '\xFF';
    units[1] = '\xFE';
    for (size_t i = 0, n = ascii.size(); i < n; ++i)
        units[2 * i + 2] = ascii.data()[i];
    return out;
}

/// The stored transactions of account \p kontoId.
int LimitCountStored(DWORD kontoId)
{
    int n = 0;
    CBankingItem t;
    while (t.ReadNext())
        n += static_cast<DWORD>(t.m_kontoId) == kontoId;
    return n;
}

/// The bytes of the file \p path.
std::string LimitFileBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Writes \p head to \p path and makes the file \p size bytes long with a
/// tail of zero bytes that takes no room on the disk.
bool WriteSparseFile(const CString& path, const std::string& head, uint64_t size)
{
    std::ofstream(path.GetString(), std::ios::binary) << head;
    std::error_code ec;
    std::filesystem::resize_file(path.GetString(), size, ec);
    return !ec;
}

}  // namespace

// A statement file of more records than kMaxAuszugZeilen (MT940: turnovers
// than kMaxAuszugUmsaetze), or larger than kMaxAuszugBytes, is refused
// naming the file as soon as it is counted, before anything is stored: the
// data file stays byte for byte as it was, the account too.
TEST_F(UmsatzImportTest, StatementFilesBeyondTheLimitsAreRefusedWhole)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    CBankingKonto utf16 = AddBankKonto(CBankingKonto::ART_CSV, "UTF-16");
    utf16.m_csvImport = m_konto.m_csvImport;
    AddMarked();
    m_konto.m_salden.Set("EUR", 4711);
    m_konto.m_abrufDatum = CDatum(1, 3, 2025);
    m_konto.m_csvImport.m_importDatei = "vorher.csv";
    const int zeilen = kMaxAuszugZeilen + 1;
    const int umsaetze = kMaxAuszugUmsaetze + 1;
    struct Case {
        const char* what;
        CBankingKonto* konto;
        const char* name;
        std::string bytes;   // the file, or its head
        uint64_t size;       // 0, or the size the head is filled up to
        UINT grund;
    };
    const Case kCases[] = {
        {"CSV, one line more", &m_konto, "umsaetze.csv", LimitCsv(zeilen, "\r\n"), 0, 29319},
        {"CSV, LF, no end after the last line", &m_konto, "umsaetze lf.txt", LimitCsv(zeilen, "\n", false), 0, 29319},
        {"CSV in UTF-16", &utf16, "umsaetze16.csv", LimitUtf16(LimitCsv(zeilen, "\r\n")), 0, 29319},
        {"PayPal export", &pp, "Download.CSV", LimitPaypal(zeilen - 1), 0, 29319},
        // Records of several lines count once, and one more is too many.
        {"CSV with notes of three lines", &m_konto, "notizen.csv", LimitCsv(zeilen, "\r\n", true, nullptr, 20), 0, 29319},
        {"PayPal export with addresses", &pp, "adressen.CSV", LimitPaypal(zeilen - 1, 20), 0, 29319},
        {"MT940, one turnover more", &mt, "auszug.sta", LimitMt940(umsaetze, "\r\n"), 0, 29330},
        {"MT940 with \"@@\" lines", &mt, "auszug.mt940", LimitMt940(umsaetze, "@@"), 0, 29330},
        {"CSV, one byte more", &m_konto, "gross.csv", LimitCsv(4, "\r\n"), kMaxAuszugBytes + 1, 29318},
        {"PayPal, far larger", &pp, "gross.CSV", LimitPaypal(3), uint64_t(5) << 30, 29318},
        {"MT940, one byte more", &mt, "gross.sta", LimitMt940(3, "\r\n"), kMaxAuszugBytes + 1, 29318},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const CString path = m_folders.Path(c.name);
        if (c.size)
            ASSERT_TRUE(WriteSparseFile(path, c.bytes, c.size));
        else
            WriteFile(c.name, c.bytes);
        const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
        const CBankingKonto vorher = *c.konto;
        const std::vector<std::string> stored = Stored(c.konto->GetId());
        EXPECT_FALSE(Run(*c.konto, path));
        CString grund, want;
        FormatStringId(grund, c.grund, path.GetString());
        FormatStringId(want, 29962, grund);
        EXPECT_EQ(m_messages, std::vector<CString>{want});
        EXPECT_EQ(m_neue, 0);
        EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
        EXPECT_EQ(Stored(c.konto->GetId()), stored);
        EXPECT_EQ(c.konto->m_salden.GetCount(), vorher.m_salden.GetCount());
        EXPECT_EQ(c.konto->m_abrufDatum, vorher.m_abrufDatum);
        EXPECT_EQ(c.konto->m_csvImport.m_importDatei, vorher.m_csvImport.m_importDatei);
        std::remove(path.GetString());
    }
    // The texts name the limits the program holds to.
    const auto tausend = [](int n) { return CString(std::to_string(n / 1000).c_str()) + ".000 "; };
    EXPECT_NE(Text(29319).Find(tausend(kMaxAuszugZeilen) + "Datens\xE4tze"), -1);   // records, not lines
    EXPECT_NE(Text(29330).Find(tausend(kMaxAuszugUmsaetze) + "Ums"), -1);
    EXPECT_NE(Text(29318).Find(CString(std::to_string(kMaxAuszugBytes >> 20).c_str()) + " MB"), -1);
}

// Files right at the limits import whole: every transaction of a CSV file
// of kMaxAuszugZeilen lines, and those of a file of kMaxAuszugBytes. Each
// file of these tests is imported into a data file of its own: a second
// one would read the first one's transactions too, and take as long again.
TEST_F(UmsatzImportTest, CsvFilesAtTheLimitsImportWhole)
{
    int umsaetze = 0;
    const std::string csv = LimitCsv(kMaxAuszugZeilen, "\n", false, &umsaetze);
    ASSERT_TRUE(Run(m_konto, WriteFile("voll.csv", csv)));
    EXPECT_EQ(m_neue, umsaetze);
    EXPECT_EQ(LimitCountStored(m_konto.GetId()), umsaetze);
    CBankingKonto gross = AddBankKonto(CBankingKonto::ART_CSV, "CSV 2");
    gross.m_csvImport = m_konto.m_csvImport;
    const CString path = m_folders.Path("gross.csv");
    ASSERT_TRUE(WriteSparseFile(path, LimitCsv(4, "\r\n"), kMaxAuszugBytes));
    ASSERT_TRUE(Run(gross, path));
    EXPECT_EQ(m_neue, 3);
    EXPECT_EQ(LimitCountStored(gross.GetId()), 3);
}

// The limit counts records: a CSV file of as many records, some of several
// lines, which makes the file thousands of lines longer, imports whole.
TEST_F(UmsatzImportTest, ACsvFileOfAsManyRecordsOfSeveralLinesImportsWhole)
{
    int umsaetze = 0;
    const std::string mehrzeilig = LimitCsv(kMaxAuszugZeilen, "\r\n", true, &umsaetze, 20);
    ASSERT_GT(std::count(mehrzeilig.begin(), mehrzeilig.end(), '\n'), kMaxAuszugZeilen + 20000);
    ASSERT_TRUE(Run(m_konto, WriteFile("notizen.csv", mehrzeilig)));
    EXPECT_EQ(m_neue, umsaetze);
    EXPECT_EQ(LimitCountStored(m_konto.GetId()), umsaetze);
}

// So does a PayPal export of as many records, some of several lines.
TEST_F(UmsatzImportTest, APaypalExportOfAsManyRecordsOfSeveralLinesImportsWhole)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    ASSERT_TRUE(Run(pp, WriteFile("Download.csv", LimitPaypal(kMaxAuszugZeilen - 1, 20))));
    EXPECT_EQ(m_neue, kMaxAuszugZeilen - 1);
    EXPECT_EQ(LimitCountStored(pp.GetId()), kMaxAuszugZeilen - 1);
}

// An MT940 file of kMaxAuszugUmsaetze turnovers imports whole.
TEST_F(UmsatzImportTest, Mt940FileAtTheLimitImportsWhole)
{
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    ASSERT_TRUE(Run(mt, WriteFile("voll.sta", LimitMt940(kMaxAuszugUmsaetze, "\r\n"))));
    EXPECT_EQ(m_neue, kMaxAuszugUmsaetze);
    EXPECT_EQ(LimitCountStored(mt.GetId()), kMaxAuszugUmsaetze);
}

namespace {

/// \p text with every \p from replaced by \p to.
std::string LimitReplaced(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t from0 = 0;
    for (size_t at; (at = text.find(from, from0)) != std::string::npos; from0 = at + from.size())
        out.append(text, from0, at - from0).append(to);
    return out.append(text, from0, std::string::npos);
}

}  // namespace

// A statement file that another program cuts, rewrites in place or extends
// while the import reads it, at any moment of each pass, is refused naming
// the file: nothing is stored, the data file stays byte for byte as it was,
// the account too. A new file renamed over it is no change: the import
// reads the one it opened, whole.
TEST_F(UmsatzImportTest, StatementFilesChangedWhileReadAreRefused)
{
    int csvUmsaetze = 0;
    const std::string csv = LimitCsv(2000, "\r\n", true, &csvUmsaetze);
    // Each file and the one that replaces it: as long, other from the first
    // line on (\p wort becomes \p neuesWort), and longer than the first
    // piece each pass reads.
    struct Datei {
        const char* name;
        int art;
        std::string alt;
        const char* wort;
        const char* neuesWort;
        int umsaetze;
    };
    const Datei kDateien[] = {
        {"auszug.csv", CBankingKonto::ART_CSV, csv, "Markt", "Kunde", csvUmsaetze},
        {"Download.CSV", CBankingKonto::ART_PAYPAL, LimitPaypal(2000), "Kunde", "Markt", 2000},
        {"auszug.sta", CBankingKonto::ART_MT940, LimitMt940(2000, "\r\n"), "Zweck", "Sache", 2000},
    };
    enum Aenderung { KUERZER, NEU_GESCHRIEBEN, LAENGER, UMBENANNT };
    const char* const kAenderungen[] = {"cut", "rewritten in place", "extended", "a new file renamed over it"};
    // The moments: in the first pass (the count, the copy, the load) after
    // its first piece, before the second (the lines, the second look), and
    // in the second after its first piece.
    const struct {
        int durchgang;
        bool mitten;
    } kMomente[] = {{1, true}, {2, false}, {2, true}};
    for (const Datei& d : kDateien) {
        const std::string neu = LimitReplaced(d.alt, d.wort, d.neuesWort);
        ASSERT_EQ(neu.size(), d.alt.size());
        ASSERT_GT(d.alt.size(), size_t(1) << 16);
        for (int a = KUERZER; a <= UMBENANNT; ++a) {
            for (const auto& moment : kMomente) {
                SCOPED_TRACE(std::string(d.name) + ", " + kAenderungen[a] + ", pass " + std::to_string(moment.durchgang) +
                             (moment.mitten ? " after its first piece" : " before it begins"));
                CBankingKonto konto = AddBankKonto(d.art, d.name);
                konto.m_csvImport = m_konto.m_csvImport;
                konto.m_paypalDatei = d.art == CBankingKonto::ART_PAYPAL;
                konto.m_salden.Set("EUR", 4711);
                konto.m_abrufDatum = CDatum(1, 3, 2025);
                konto.m_csvImport.m_importDatei = "vorher.csv";
                const CString path = WriteFile(d.name, d.alt);
                const CString ersatz = WriteFile("ersatz.tmp", neu);
                bool geaendert = false;
                SetDateiLeserHook([&](const CString& gelesen, int durchgang, uint64_t offset) {
                    if (geaendert || gelesen != path || durchgang != moment.durchgang || (offset > 0) != moment.mitten)
                        return;
                    geaendert = true;
                    std::error_code ec;
                    if (a == KUERZER) {
                        std::filesystem::resize_file(path.GetString(), d.alt.size() / 2, ec);
                    } else if (a == NEU_GESCHRIEBEN) {
                        std::fstream f(path.GetString(), std::ios::binary | std::ios::in | std::ios::out);
                        f << neu;
                    } else if (a == LAENGER) {
                        std::ofstream(path.GetString(), std::ios::binary | std::ios::app) << neu.substr(0, 200);
                    } else {
                        std::filesystem::rename(ersatz.GetString(), path.GetString(), ec);
                    }
                    EXPECT_FALSE(ec);
                });
                const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
                const bool ok = Run(konto, path);
                SetDateiLeserHook(nullptr);
                EXPECT_TRUE(geaendert);
                if (a == UMBENANNT) {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(m_neue, d.umsaetze);
                    const std::vector<std::string> stored = Stored(konto.GetId());
                    EXPECT_EQ(stored.size(), size_t(d.umsaetze));
                    for (const std::string& t : stored) {
                        ASSERT_NE(t.find(d.wort), std::string::npos) << t;
                        ASSERT_EQ(t.find(d.neuesWort), std::string::npos) << t;
                    }
                    EXPECT_EQ(konto.m_csvImport.m_importDatei, path);
                    continue;
                }
                EXPECT_FALSE(ok);
                CString grund, want;
                FormatStringId(grund, 29334, path.GetString());
                FormatStringId(want, 29962, grund);
                EXPECT_EQ(m_messages, std::vector<CString>{want});
                EXPECT_EQ(m_neue, 0);
                EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
                EXPECT_TRUE(Stored(konto.GetId()).empty());
                int32_t saldo = 0;
                EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
                EXPECT_EQ(saldo, 4711);
                EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
                EXPECT_EQ(konto.m_csvImport.m_importDatei, "vorher.csv");
            }
        }
    }
}

// A named pipe, a link to an endless device and a folder are no statement
// file: every import refuses them at once, naming them, without waiting
// for a writer or reading without end.
// A line an earlier version stored as it read the cells before (an odd
// quote took the separators after it into the name) is found by reading the
// new lines' records again: when the file has changed by then, the import
// is refused as for a change while it was read, and nothing is stored.
TEST_F(UmsatzImportTest, AFileChangedBeforeItsLinesAreReadAgainIsRefused)
{
    const std::string datei = "Datum;Betrag;Name;Zweck\r\n"
                              "04.12.2025;-45,00;Gaststaette \"Zum Loewen;Essen;\r\n"
                              "05.12.2025;-5,00;Markt;Brot;\r\n";
    std::string anders = datei;
    anders.replace(anders.find("Brot"), 4, "Obst");
    int durchgaenge = 0;
    for (const bool aendern : {false, true}) {
        SCOPED_TRACE(aendern ? "changed" : "as it was");
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, aendern ? "geaendert" : "gleich");
        konto.m_csvImport = m_konto.m_csvImport;
        AddItem(konto.GetId(), {4, 12, 2025}, -4500, "Gaststaette \"Zum Loewen;Essen;", "");
        const CString path = WriteFile("frueher.csv", datei);
        // The last pass over the file is the one that reads its lines again.
        SetDateiLeserHook([&](const CString& gelesen, int durchgang, uint64_t offset) {
            if (gelesen != path)
                return;
            if (!aendern) {
                durchgaenge = std::max(durchgaenge, durchgang);
            } else if (durchgang == durchgaenge && offset == 0) {
                std::fstream f(path.GetString(), std::ios::binary | std::ios::in | std::ios::out);
                f << anders;
            }
        });
        const bool ok = Run(konto, path);
        SetDateiLeserHook(nullptr);
        if (!aendern) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(m_neue, 1);   // Markt, the other one is known
            EXPECT_EQ(Stored(konto.GetId()).size(), 2u);
            continue;
        }
        EXPECT_FALSE(ok);
        CString grund, want;
        FormatStringId(grund, 29334, path.GetString());
        FormatStringId(want, 29962, grund);
        EXPECT_EQ(m_messages, std::vector<CString>{want});
        EXPECT_EQ(m_neue, 0);
        EXPECT_EQ(Stored(konto.GetId()), Lines{"2025-12-04 -4500 Gaststaette \"Zum Loewen;Essen;||EUR q2"});
    }
    EXPECT_GE(durchgaenge, 3);
}

TEST_F(UmsatzImportTest, NoRegularFileIsRefusedAtOnce)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    const CString pipe = m_folders.Path("pipe.csv");
    ASSERT_EQ(::mkfifo(pipe.GetString(), 0600), 0);
    const CString null = m_folders.Path("endlos.csv");
    std::error_code ec;
    std::filesystem::create_symlink("/dev/zero", null.GetString(), ec);
    ASSERT_FALSE(ec);
    const CString ordner = m_folders.Path("ordner.csv");
    ASSERT_TRUE(std::filesystem::create_directory(ordner.GetString()));
    for (CBankingKonto* konto : {&m_konto, &pp, &mt}) {
        for (const CString& path : {pipe, null, ordner}) {
            SCOPED_TRACE(std::string(konto->m_bezeichnung.GetString()) + " " + path.GetString());
            const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
            bool ok = true;
            WithDeadline(60, path.GetString(), [&] { ok = Run(*konto, path); });
            EXPECT_FALSE(ok);
            CString grund, want;
            FormatStringId(grund, 29335, path.GetString());
            FormatStringId(want, 29962, grund);
            EXPECT_EQ(m_messages, std::vector<CString>{want});
            EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
            EXPECT_TRUE(Stored(konto->GetId()).empty());
        }
    }
}

// An MT940 file beyond the turnover limit is refused whatever tag its
// turnovers carry, and nothing of it is imported: under ":61:" as too many
// turnovers before they are read, under a tag that is no turnover's as
// damaged where that tag first stands (":6l:" continues the field before
// it, which then cannot be read), under a tag cut by a line end (below
// another field's line, or after an empty line or one of blanks or tabs
// alone) as the turnovers they are, too many; under a cut tag that the line
// below makes no tag of as damaged where it begins.
TEST_F(UmsatzImportTest, Mt940FilesOfOddTurnoverTagsAreRefusedWhole)
{
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    const std::string voll = LimitMt940(kMaxAuszugUmsaetze + 1, "\r\n");
    struct Case {
        const char* tag;
        UINT grund;       // 29330 names the file, the others a line
        int zeile;
        const char* wert;
    };
    const Case kCases[] = {
        {":61:", 29330, 0, ""},
        {":061:", 29952, 5, ":061:250101C1,00NMSC"},
        {":61A:", 29952, 5, ":61A:250101C1,00NMSC"},
        {":61 :", 29952, 5, ":61 :250101C1,00NMSC"},
        {":6l:", 29953, 4, "C250101EUR0,00:6l:250101C1,00NMSC"},
        {":6\r\n1:", 29330, 0, ""},
        {":\r\n61:", 29330, 0, ""},
        {":61\r\n:", 29330, 0, ""},
        {"\r\n:6\r\n1:", 29330, 0, ""},
        {"\r\n:61\r\n:", 29330, 0, ""},
        {" \r\n:6\r\n1:", 29330, 0, ""},
        {"\t\r\n:61\r\n:", 29330, 0, ""},
        {":6\r\nX:", 29952, 5, ":6"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tag);
        const CString path = WriteFile("jahresauszug.sta", LimitReplaced(voll, ":61:", c.tag));
        const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
        EXPECT_FALSE(Run(mt, path));
        CString grund, zeile, want;
        if (c.grund == 29330) {
            FormatStringId(grund, c.grund, path.GetString());
            FormatStringId(want, 29962, grund);
        } else {
            FormatStringId(grund, c.grund, c.wert);
            FormatStringId(zeile, 29957, c.zeile, grund);
            FormatStringId(want, 29951, zeile);
        }
        EXPECT_EQ(m_messages, std::vector<CString>{want});
        EXPECT_EQ(m_neue, 0);
        EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
        EXPECT_EQ(LimitCountStored(mt.GetId()), 0);
    }
}

// A tag that a line end cuts, as banks write it (":6" and "1:..." below it,
// ":" and "61:...", ":61" and ":...", the details' ":" and "86:..."), below
// a turnover's details, a turnover or an empty or blank line, in lines
// ending in CR LF or LF: the file imports whole, each turnover with its
// name and purpose as in the file of whole tags. A cut that the line below
// makes no tag of refuses the file where it begins, nothing imported.
TEST_F(UmsatzImportTest, Mt940FilesOfCutTagsImportWhole)
{
    // Three turnovers, lines ending in \p eol; the third's tag is \p tag,
    // its details' \p details, "|" a line end in either.
    const auto drei = [](std::string tag, std::string details, const std::string& eol) {
        for (std::string* t : {&tag, &details})
            for (size_t at; (at = t->find('|')) != std::string::npos;)
                t->replace(at, 1, eol);
        std::string s;
        for (const char* line : {":20:STARTUMSE", ":25:10020030/1234567", ":28C:1", ":60F:C250101EUR0,00",
                                 ":61:250101C1,00NMSC", ":86:166?20Zweck 1?32Name 1", ":61:250102C2,00NMSC",
                                 ":86:166?20Zweck 2?32Name 2"})
            s += line + eol;
        return s + tag + "250103C3,00NMSC" + eol + details + "166?20Zweck 3?32Name 3" + eol + ":62F:C250103EUR6,00" +
               eol + "-" + eol;
    };
    struct Case {
        const char* tag;
        const char* details;
        const char* eol;
        int zeile = 0;           // of the cut tag refused; 0: imported
        const char* wert = "";   // that line
    };
    const Case kCases[] = {
        {":6|1:", ":86:", "\r\n"},
        {":|61:", ":86:", "\r\n"},
        {":61|:", ":86:", "\n"},
        {":61:", ":|86:", "\r\n"},
        {":61:", ":8|6:", "\n"},
        {":6|1:", ":|86:", "\n"},
        {"|:6|1:", ":86:", "\r\n"},
        {" |:6|1:", ":86:", "\r\n"},
        {"\t|:6|1:", ":86:", "\r\n"},
        {" \t |:61|:", ":86:", "\r\n"},
        {"|\t|:6|1:", ":86:", "\r\n"},
        {" |:6|1:", ":86:", "\n"},
        {"\t\t|:6|1:", ":86:", "\n"},
        {":6|X1:", ":86:", "\r\n", 9, ":6"},
        {":61:", ":8|X6:", "\n", 10, ":8"},
    };
    CBankingKonto ganz = AddBankKonto(CBankingKonto::ART_MT940, "Ganz");
    ASSERT_TRUE(Run(ganz, WriteFile("ganz.sta", drei(":61:", ":86:", "\r\n"))));
    const std::vector<std::string> want = Stored(ganz.GetId());
    ASSERT_EQ(want.size(), 3u);
    EXPECT_EQ(want[2], "2025-01-03 300 Name 3|Zweck 3|EUR q3 neu");
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.details + (c.eol[0] == '\n' ? " (LF)" : ""));
        CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
        const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
        const bool ok = Run(mt, WriteFile("auszug.sta", drei(c.tag, c.details, c.eol)));
        if (c.zeile == 0) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(m_neue, 3);
            EXPECT_EQ(Stored(mt.GetId()), want);
            continue;
        }
        EXPECT_FALSE(ok);
        CString grund, zeile, meldung;
        FormatStringId(grund, 29952, c.wert);
        FormatStringId(zeile, 29957, c.zeile, grund);
        FormatStringId(meldung, 29951, zeile);
        EXPECT_EQ(m_messages, std::vector<CString>{meldung});
        EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
        EXPECT_EQ(LimitCountStored(mt.GetId()), 0);
    }
}

// Balances are bounded as turnovers are: a file of statements without
// turnovers, one balance beyond the limit, is refused before it is read
// (not held as millions of balance records); one at the limit imports.
TEST_F(UmsatzImportTest, Mt940FilesOfTooManyBalancesAreRefusedWhole)
{
    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    const auto datei = [](int salden) {
        std::string s = LimitMt940(1, "\r\n");   // one turnover, so that the file is a statement
        s.reserve(s.size() + size_t(salden) * 48);
        for (int i = 2; i < salden; i += 2)
            s += ":20:STARTUMSE\r\n:25:10020030/1234567\r\n:28C:2\r\n:60F:C251231EUR1,00\r\n:62F:C251231EUR1,00\r\n-\r\n";
        return s;
    };
    const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
    const CString zuViele = WriteFile("salden.sta", datei(kMaxAuszugUmsaetze + 2));
    EXPECT_FALSE(Run(mt, zuViele));
    CString grund, want;
    FormatStringId(grund, 29336, zuViele.GetString());
    FormatStringId(want, 29962, grund);
    EXPECT_EQ(m_messages, std::vector<CString>{want});
    EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
    EXPECT_EQ(LimitCountStored(mt.GetId()), 0);

    EXPECT_TRUE(Run(mt, WriteFile("genug.sta", datei(kMaxAuszugUmsaetze))));
    EXPECT_EQ(m_neue, 1);
    EXPECT_EQ(LimitCountStored(mt.GetId()), 1);
}

// Statement files whose card payments' purposes hold their times, wrapped
// right before a time's colon (lines ":26:37 Fo?25lgenr. 007", ":13:13",
// ":20:05", ":13" alone ...), in lines of CR LF, LF or "@@" (from the first
// byte on or not, with a CR LF behind each or not), a purpose with a line of
// ":" or ":13" alone, and two files joined without a line end after the
// first one's "-": each imports whole, every turnover with every text as
// with its details on one line. The same statement without its closing
// balance before the next statement is refused, nothing imported.
TEST_F(UmsatzImportTest, Mt940FilesOfWrappedTimesImportWhole)
{
    CBankingKonto ganz = AddBankKonto(CBankingKonto::ART_MT940, "Ganz");
    ASSERT_TRUE(Run(ganz, WriteFile("ganz.sta", Mt940Kartenzahlungen("\r\n", false))));
    const std::vector<std::string> want = Stored(ganz.GetId());
    ASSERT_EQ(want.size(), 10u);
    EXPECT_NE(want[0].find("T16:26:37 Fo\r\nlgenr. 007|EUR"), std::string::npos) << want[0];
    std::string atCrLf = Mt940Kartenzahlungen("@@");
    for (size_t at = 0; (at = atCrLf.find("@@", at)) != std::string::npos; at += 4)
        atCrLf.insert(at + 2, "\r\n");
    std::string einzeln = Mt940Kartenzahlungen("\r\n");
    for (const auto& [was, durch] : std::vector<std::pair<std::string, std::string>>{
             {"T16\r\n:26:37", "T16\r\n:\r\n26:37"}, {"T09\r\n:13:13", "T09\r\n:13\r\n:13"}})
        einzeln.replace(einzeln.find(was), was.size(), durch);
    const std::string lf = Mt940Kartenzahlungen("\n");
    const size_t zweiter = lf.find("-\n:20:") + 1;
    struct Case {
        const char* what;
        std::string file;
    };
    const Case kCases[] = {
        {"CR LF", Mt940Kartenzahlungen("\r\n")},
        {"LF", lf},
        {"\"@@\"", Mt940Kartenzahlungen("@@")},
        {"\"@@\" not from the first byte on", Mt940Kartenzahlungen("@@").substr(2)},
        {"\"@@\" and CR LF", atCrLf},
        {"lines of \":\" and \":13\" alone", einzeln},
        {"two files joined after a \"-\"", lf.substr(0, zweiter) + lf.substr(zweiter + 1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
        ASSERT_TRUE(Run(mt, WriteFile("auszug.sta", c.file)));
        EXPECT_EQ(m_neue, 10);
        EXPECT_EQ(Stored(mt.GetId()), want);
    }

    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
    const std::string whole = Mt940Kartenzahlungen("\r\n");
    const size_t schluss = whole.find(":62F:C251205");
    EXPECT_FALSE(Run(mt, WriteFile("auszug.sta", whole.substr(0, schluss) + whole.substr(whole.find(":20:", schluss)))));
    CString grund, zeile, meldung;
    FormatStringId(grund, 29955);
    FormatStringId(zeile, 29957, 32, grund);   // the last details, where the statement ends
    FormatStringId(meldung, 29951, zeile);
    EXPECT_EQ(m_messages, std::vector<CString>{meldung});
    EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
    EXPECT_EQ(LimitCountStored(mt.GetId()), 0);
}

// Statement files of a bank that writes an end mark "-" inside its
// statements, before each turnover, its details and the closing balance,
// directly before the tag ("-:61:") or on a line of its own, in CR LF or
// LF lines: each imports whole, every turnover with every text as in the
// file without the marks. A turnover behind the end mark after a
// statement's closing balance refuses the file where it stands, nothing
// imported.
TEST_F(UmsatzImportTest, Mt940FilesOfEndMarksInsideTheStatementsImportWhole)
{
    CBankingKonto ganz = AddBankKonto(CBankingKonto::ART_MT940, "Ganz");
    ASSERT_TRUE(Run(ganz, WriteFile("ganz.sta", Mt940ZehnUmsaetze("\r\n"))));
    const std::vector<std::string> want = Stored(ganz.GetId());
    ASSERT_EQ(want.size(), 10u);
    for (const std::string eol : {"\r\n", "\n"})
        for (const bool eigeneZeile : {false, true}) {
            SCOPED_TRACE((eol == "\n" ? "LF" : "CR LF") + std::string(eigeneZeile ? ", lines of their own" : ""));
            CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
            ASSERT_TRUE(Run(mt, WriteFile("auszug.sta", Mt940MitStrichen(Mt940ZehnUmsaetze(eol), eol, eigeneZeile))));
            EXPECT_EQ(m_neue, 10);
            EXPECT_EQ(Stored(mt.GetId()), want);
        }

    CBankingKonto mt = AddBankKonto(CBankingKonto::ART_MT940, "MT940");
    const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
    std::string datei = Mt940ZehnUmsaetze("\r\n");
    const size_t nachtrag = datei.find("-\r\n:20:") + 3;
    datei.insert(nachtrag, ":61:2503290329CR1,00NMSCNONREF\r\n:86:166?20Nachtrag\r\n");
    EXPECT_FALSE(Run(mt, WriteFile("auszug.sta", datei)));
    CString grund, zeile, meldung;
    FormatStringId(grund, 29952, ":61:2503290329CR1,00NMSCNONREF");
    FormatStringId(zeile, 29957, int(std::count(datei.begin(), datei.begin() + long(nachtrag), '\n')) + 1, grund);
    FormatStringId(meldung, 29951, zeile);
    EXPECT_EQ(m_messages, std::vector<CString>{meldung});
    EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
    EXPECT_EQ(LimitCountStored(mt.GetId()), 0);
}

namespace {

// An export of a direct bank, newest first: a preamble with the account's
// balance and the chosen period, a note, then the heading (line 15 of the
// sample) and the transactions.
const std::string kIngKopf =
    "Buchung;Valuta;Auftraggeber/Empf\xE4nger;Buchungstext;Verwendungszweck;Saldo;W\xE4hrung;Betrag;W\xE4hrung\r\n";
const std::string kIngUmsatz[] = {
    "03.03.2025;03.03.2025;Stadtwerke;Lastschrift;Abschlag M\xE4rz;1.059,60;EUR;-84,50;EUR\r\n",
    "28.02.2025;28.02.2025;Kunde Meier;Gutschrift;Rechnung 17;1.144,10;EUR;1.190,00;EUR\r\n",
    "27.02.2025;27.02.2025;B\xFCrobedarf;Lastschrift;Toner;-45,90;EUR;-45,90;EUR\r\n",
};
const std::string kIngUmsaetze = kIngUmsatz[0] + kIngUmsatz[1] + kIngUmsatz[2];
const Lines kIngGespeichert = {"2025-03-03 -8450 Stadtwerke|Abschlag M\xE4rz|EUR q2 neu",
                               "2025-02-28 119000 Kunde Meier|Rechnung 17|EUR q2 neu",
                               "2025-02-27 -4590 B\xFCrobedarf|Toner|EUR q2 neu"};

/// The preamble, with the balance line or without, and with the period as
/// chosen.
std::string IngVorspann(bool saldo = true, const char* zeitraum = "01.02.2025 - 03.03.2025")
{
    return std::string("Umsatzanzeige;Datei erstellt am: 03.03.2025 10:15\r\n"
                       ";Letztes Update: aktuell\r\n"
                       "\r\n"
                       "IBAN;DE12 5001 0517 0000 1234 56\r\n"
                       "Kontoname;Girokonto\r\n"
                       "Bank;Direktbank\r\n"
                       "Kunde;Erika Mustermann\r\n"
                       "Zeitraum;") +
           zeitraum + "\r\n" + (saldo ? "Saldo;1.059,60;EUR\r\n" : "") +
           "\r\n"
           "Sortierung;Datum absteigend\r\n"
           "\r\n"
           "In der CSV-Datei finden Sie alle bereits gebuchten Ums\xE4tze. Die vorgemerkten Ums\xE4tze werden nicht "
           "aufgenommen.\r\n"
           "\r\n";
}

/// Another bank's export: quoted cells, its own headings and columns.
const std::string kAndereBank =
    "\"Kontonummer:\";\"DE98 1203 0000 0012 3456 78\";\r\n"
    "\"Von:\";\"01.02.2025\";\r\n"
    "\"Bis:\";\"03.03.2025\";\r\n"
    "\"Kontostand vom 03.03.2025:\";\"1.059,60 EUR\";\r\n"
    "\"Buchungstag\";\"Wertstellung\";\"Buchungstext\";\"Auftraggeber / Beg\xFCnstigter\";\"Verwendungszweck\";"
    "\"Kontonummer\";\"BLZ\";\"Betrag (EUR)\";\r\n"
    "\"03.03.2025\";\"03.03.2025\";\"Lastschrift\";\"Stadtwerke\";\"Abschlag\";\"DE11\";\"BIC1\";\"-84,50\";\r\n";

}  // namespace

class CsvKopfTest : public UmsatzImportTest {
protected:
    void SetUp() override
    {
        UmsatzImportTest::SetUp();
        // As the set-up leaves an account of the sample above: its copy in
        // the data folder, the heading the 15th line.
        CsvImportDef& def = m_konto.m_csvImport;
        def.m_musterDatei = "Umsatzanzeige_DE12.def";
        def.m_kopfzeilen = 15;
        def.m_spaltenzahl = 9;
        def.m_format.Reset();
        CsvFormat& f = def.m_format;
        f.m_spalten[CsvFormat::SLOT_DATUM] = 0;
        f.m_spalten[CsvFormat::SLOT_NAME] = 2;
        f.m_spalten[CsvFormat::SLOT_BUCHUNGSTEXT] = 3;
        f.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 4;
        f.m_spalten[CsvFormat::SLOT_SALDO] = 5;
        f.m_spalten[CsvFormat::SLOT_WAEHRUNG] = 6;
        f.m_spalten[CsvFormat::SLOT_BETRAG] = 7;
        WriteMuster(IngVorspann() + kIngKopf + kIngUmsaetze);
    }
    void WriteMuster(const std::string& bytes)
    {
        std::ofstream(GetDataFile(m_konto.m_csvImport.m_musterDatei).GetString(), std::ios::binary) << bytes;
    }
    /// The message of a file refused for its heading: the sample's, or
    /// the line where the transactions begin.
    static CString KopfFehlt(const char* kopf, int zeile = 0)
    {
        CString grund, want;
        if (kopf)
            FormatStringId(grund, 29101, kopf);
        else
            FormatStringId(grund, 29102, zeile);
        FormatStringId(want, 29962, grund);
        return want;
    }
};

// The heading is found by its cells wherever the preamble puts it: every
// transaction of the export comes in, none is taken for the heading, and
// no heading or preamble line is reported as one that gave no transaction.
// Lines of bare separators are blank lines, and a closing balance or sum
// with neither a date nor an amount where the account reads them is passed
// over at the end.
TEST_F(CsvKopfTest, TheHeadingIsFoundWhereverThePreamblePutsIt)
{
    const std::string leer = ";;;;;;;;\r\n", leerZitiert = "\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\"\r\n";
    // A transaction whose texts are the heading's.
    const std::string wieKopf =
        "03.03.2025;03.03.2025;Auftraggeber/Empf\xE4nger;Buchungstext;Verwendungszweck;1.059,60;EUR;-1,00;EUR\r\n";
    struct Case {
        const char* what;
        std::string file;
        Lines stored;
    };
    const Case kCases[] = {
        {"the sample itself", IngVorspann() + kIngKopf + kIngUmsaetze, kIngGespeichert},
        // The newest transaction was taken for the heading.
        {"without its balance line", IngVorspann(false) + kIngKopf + kIngUmsaetze, kIngGespeichert},
        // The heading was reported as a line that gave no transaction.
        {"a line more", "Hinweis;Nur gebuchte Ums\xE4tze\r\n" + IngVorspann() + kIngKopf + kIngUmsaetze,
         kIngGespeichert},
        {"another period, written otherwise", IngVorspann(true, "Januar bis M\xE4rz 2025") + kIngKopf + kIngUmsaetze,
         kIngGespeichert},
        {"no preamble at all", kIngKopf + kIngUmsaetze, kIngGespeichert},
        {"a preamble of ten lines more", std::string(10, '\n') + IngVorspann() + kIngKopf + kIngUmsaetze,
         kIngGespeichert},
        // An older heading of the bank and a line of the heading's first
        // cells stand before the heading: not taken for it.
        {"preamble lines like the heading",
         IngVorspann() + "Buchung;Valuta;Auftraggeber/Empf\xE4nger;Buchungstext;Verwendungszweck;Betrag;W\xE4hrung\r\n" +
             "Buchung;Valuta;Kontoname;Bank\r\n" + kIngKopf + kIngUmsaetze,
         kIngGespeichert},
        // Blanks and letter case aside; the columns that are not read may
        // be named otherwise.
        {"the heading in capitals and with blanks, unread columns renamed",
         IngVorspann() + " BUCHUNG ;Wertstellung;AUFTRAGGEBER / EMPF\xC4NGER;Buchungstext;Verwendungszweck;Saldo;W\xE4hrung;"
                         "Betrag;Whg.\r\n" + kIngUmsaetze,
         kIngGespeichert},
        {"a transaction like the heading first", IngVorspann(false) + kIngKopf + wieKopf + kIngUmsaetze,
         {"2025-03-03 -100 Auftraggeber/Empf\xE4nger|Verwendungszweck|EUR q2 neu", kIngGespeichert[0],
          kIngGespeichert[1], kIngGespeichert[2]}},
        {"bare separators before the heading, among and after the transactions",
         leer + IngVorspann() + leerZitiert + kIngKopf + kIngUmsatz[0] + leerZitiert + kIngUmsatz[1] + leer +
             kIngUmsatz[2] + leer + leerZitiert,
         kIngGespeichert},
        {"a closing balance and a sum",
         IngVorspann() + kIngKopf + kIngUmsaetze + "\r\nKontostand;;;;;1.059,60;EUR;;\r\nSumme: 3 Ums\xE4tze\r\n" + leer,
         kIngGespeichert},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, c.what);
        konto.m_csvImport = m_konto.m_csvImport;
        ASSERT_TRUE(Run(konto, WriteFile("Umsatzanzeige_DE12_20250303.csv", c.file)));
        EXPECT_EQ(Stored(konto.GetId()), c.stored);
        EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(int(c.stored.size()), {})});
        int32_t saldo = 0;
        EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 105960);   // the first data line's
    }
}

// Every line after the heading that is neither blank nor a closing line
// with neither a date nor an amount is stored or counted: a sum amid the
// transactions or with an amount, a dated line without one, a note before
// the last transaction.
TEST_F(CsvKopfTest, OnlyClosingLinesArePassedOver)
{
    struct Case {
        const char* what;
        std::string nach;   // after the heading
        std::vector<int> gezaehlt;
    };
    const Case kCases[] = {
        {"a sum amid the transactions", kIngUmsatz[0] + "Summe;;;;;;;-84,50;EUR\r\n" + kIngUmsatz[1] + kIngUmsatz[2], {17}},
        {"a closing sum in the amount column", kIngUmsaetze + "Summe;;;;;;;1.059,60;EUR\r\n", {19}},
        {"a closing dated line without amount", kIngUmsaetze + "03.03.2025;;;;;;;;\r\n", {19}},
        {"a note before the last transaction", kIngUmsatz[0] + kIngUmsatz[1] + "Vorgemerkt;;;;\r\n" + kIngUmsatz[2],
         {18}},
        {"a note and a closing balance after a counted line",
         kIngUmsaetze + "04.03.2025;;;;;;;zwei;EUR\r\nKontostand;;;;;1.059,60;EUR;;\r\n", {19}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, c.what);
        konto.m_csvImport = m_konto.m_csvImport;
        ASSERT_TRUE(Run(konto, WriteFile("umsaetze.csv", IngVorspann() + kIngKopf + c.nach)));
        EXPECT_EQ(Stored(konto.GetId()), kIngGespeichert);
        EXPECT_EQ(m_zeilen, c.gezaehlt);
        EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(3, c.gezaehlt)});
    }
}

// A file without the sample's heading before its transactions is refused,
// naming the heading; nothing is stored, the account stays as it was. An
// empty file has no transactions, as before.
TEST_F(CsvKopfTest, AFileWithoutTheHeadingIsRefused)
{
    AddMarked();
    const std::vector<std::string> stored = Stored(m_konto.GetId());
    m_konto.m_salden.Set("EUR", 4711);
    m_konto.m_abrufDatum = CDatum(1, 3, 2025);
    m_konto.m_csvImport.m_importDatei = "vorher.csv";
    struct Case {
        const char* what;
        std::string file;
    };
    const Case kCases[] = {
        {"no heading", IngVorspann() + kIngUmsaetze},
        {"only transactions", kIngUmsaetze},
        {"another bank's export", kAndereBank},
        {"the heading after the first transaction", IngVorspann() + kIngUmsatz[0] + kIngKopf + kIngUmsatz[1]},
        {"a preamble and nothing more", IngVorspann()},
        // The heading is looked for near where the set-up saw it.
        {"the heading far below", IngVorspann() + std::string(120, '\n') + "Vorgemerkt\r\n" + kIngKopf + kIngUmsaetze},
        {"blank lines far down to the transactions", std::string(120, '\n') + kIngUmsaetze},
    };
    const char* const kopf =
        "Buchung; Valuta; Auftraggeber/Empf\xE4nger; Buchungstext; Verwendungszweck; Saldo; W\xE4hrung; Betrag; W\xE4hrung";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string daten = LimitFileBytes(GetMainStore().GetFileName());
        EXPECT_FALSE(Run(m_konto, WriteFile("umsaetze.csv", c.file)));
        EXPECT_EQ(m_messages, std::vector<CString>{KopfFehlt(kopf)});
        EXPECT_EQ(m_neue, 0);
        EXPECT_TRUE(LimitFileBytes(GetMainStore().GetFileName()) == daten);
        EXPECT_EQ(Stored(m_konto.GetId()), stored);
        int32_t saldo = 0;
        EXPECT_TRUE(m_konto.GetSaldo("EUR", saldo));
        EXPECT_EQ(saldo, 4711);
        EXPECT_EQ(m_konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(m_konto.m_csvImport.m_importDatei, "vorher.csv");
    }
    EXPECT_NE(KopfFehlt("x").Find("Spalten\xFC" "berschrift 'x' der Musterdatei"), -1);
    EXPECT_FALSE(Run(m_konto, WriteFile("leer.csv", "")));
    EXPECT_EQ(m_messages, std::vector<CString>{Text(29121)});
}

// Without the sample's heading - its copy gone with the data file moved to
// another computer, or replaced by another account's sample of the same
// name - the heading is the last line before the first transaction that
// holds neither a date nor an amount where the account reads them. A file
// that begins with transactions is refused, naming where they begin; one
// without any transaction keeps the heading where the set-up saw it.
TEST_F(CsvKopfTest, WithoutTheSampleTheHeadingStandsBeforeTheFirstTransaction)
{
    // Another bank's export, its heading where the account's stood and its
    // lines readable by the account's format, but of eight columns.
    std::string andereBank = std::string(10, '\n') + kAndereBank;
    for (size_t at; (at = andereBank.find("\";\r\n")) != std::string::npos;)
        andereBank.replace(at, 4, "\"\r\n");
    const std::pair<const char*, std::string> kMuster[] = {
        {"the copy gone", ""},
        {"a sample of tabs in its place", std::string(14, '\n') + "Datum\tBetrag\tName\tZweck\r\n03.03.2025\t1,00\tA\tB\r\n"},
        {"another bank's sample in its place", andereBank},
    };
    for (const auto& [muster, bytes] : kMuster) {
        SCOPED_TRACE(muster);
        if (bytes.empty())
            std::remove(GetDataFile(m_konto.m_csvImport.m_musterDatei).GetString());
        else
            WriteMuster(bytes);
        struct Case {
            const char* what;
            std::string file;
        };
        const Case kCases[] = {
            {"the sample itself", IngVorspann() + kIngKopf + kIngUmsaetze},
            {"without its balance line", IngVorspann(false) + kIngKopf + kIngUmsaetze},
            {"a line more", "Hinweis;Nur gebuchte Ums\xE4tze\r\n" + IngVorspann() + kIngKopf + kIngUmsaetze},
            {"no preamble", kIngKopf + kIngUmsaetze},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.what);
            CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, c.what);
            konto.m_csvImport = m_konto.m_csvImport;
            ASSERT_TRUE(Run(konto, WriteFile("umsaetze.csv", c.file)));
            EXPECT_EQ(Stored(konto.GetId()), kIngGespeichert);
            EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(3, {})});
        }
        const std::vector<std::string> stored = Stored(m_konto.GetId());
        EXPECT_FALSE(Run(m_konto, WriteFile("umsaetze.csv", kIngUmsaetze)));
        EXPECT_EQ(m_messages, std::vector<CString>{KopfFehlt(nullptr, 1)});
        EXPECT_FALSE(Run(m_konto, WriteFile("umsaetze.csv", "\r\n;;;\r\n" + kIngUmsaetze)));
        EXPECT_EQ(m_messages, std::vector<CString>{KopfFehlt(nullptr, 3)});
        EXPECT_EQ(Stored(m_konto.GetId()), stored);
        // No transaction: the lines after the 15th are those counted.
        EXPECT_FALSE(Run(m_konto, WriteFile("umsaetze.csv", IngVorspann() + kIngKopf + "03.03.2025;;;;;;;zwei;EUR\r\n")));
        EXPECT_EQ(m_messages, std::vector<CString>{Formatted(29945, 16)});
    }
}

// A PayPal export's rows of bare separators, as a spreadsheet leaves them
// (of any count), are blank lines too, not lines that gave no transaction.
TEST_F(UmsatzImportTest, PaypalRowsOfBareSeparatorsAreBlank)
{
    CBankingKonto pp = AddBankKonto(CBankingKonto::ART_PAYPAL, "PayPal");
    pp.m_paypalDatei = 1;
    ASSERT_TRUE(Run(pp, WriteFile("Download.csv", "Datum,Name,W\xE4hrung,Brutto,Transaktionscode\r\n"
                                                  "03.03.2025,Anna,EUR,\"1,00\",T1\r\n"
                                                  ",,,,\r\n"
                                                  "\"\",\"\",\"\",\"\",\"\"\r\n"
                                                  "03.03.2025,Bernd,EUR,\"2,00\",T2\r\n"
                                                  ",,,\r\n")));
    EXPECT_EQ(Stored(pp.GetId()), (Lines{"2025-03-03 100 Anna|T1|EUR q1 neu", "2025-03-03 200 Bernd|T2|EUR q1 neu"}));
    EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(2, {})});
}

// An account whose bank writes no heading: the set-up saw the period line
// before the data, which names none of the columns and changes with every
// export. The next month's export comes in whole, also without that line.
TEST_F(CsvKopfTest, APeriodLineBeforeDataWithoutHeadingIsNoHeading)
{
    CsvImportDef& def = m_konto.m_csvImport;
    def.m_kopfzeilen = 2;
    def.m_spaltenzahl = 4;
    def.m_format.Reset();
    def.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    def.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 1;
    def.m_format.m_spalten[CsvFormat::SLOT_NAME] = 2;
    def.m_format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 3;
    WriteMuster("Kontoauszug Girokonto;;;\r\nZeitraum;Februar 2025;;\r\n03.02.2025;-12,50;Kiosk;Zeitung\r\n");
    const std::string daten = "03.03.2025;-2,80;Kiosk;Zeitung\r\n05.03.2025;100,00;Kunde;RE 1\r\n";
    const std::string kDateien[] = {"Kontoauszug Girokonto;;;\r\nZeitraum;M\xE4rz 2025;;\r\n" + daten,
                                    "Kontoauszug Girokonto;;;\r\n" + daten};
    for (const std::string& datei : kDateien) {
        SCOPED_TRACE(datei);
        CBankingKonto konto = AddBankKonto(CBankingKonto::ART_CSV, "ohne Kopf");
        konto.m_csvImport = def;
        ASSERT_TRUE(Run(konto, WriteFile("auszug.csv", datei)));
        EXPECT_EQ(Stored(konto.GetId()), (Lines{"2025-03-03 -280 Kiosk|Zeitung|EUR q2 neu", "2025-03-05 10000 Kunde|RE 1|EUR q2 neu"}));
        EXPECT_EQ(m_messages, std::vector<CString>{ImportMessage(2, {})});
    }
}
