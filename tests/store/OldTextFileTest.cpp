// Data files of the first program generation: the scrambled line format,
// the tables it is read into, the old record classes, and the settings of
// older installations.
#include <gtest/gtest.h>

#include <fstream>

#include "../foundation/TestFolders.h"
#include "OldTextWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/IniFile.h"
#include "foundation/Registry.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "store/OldInstallations.h"
#include "store/TextRecord.h"
#include "store/TextTabellen.h"

namespace {

// The text tables live in one process-wide collection, so SetUp and TearDown both clear it, and
// SetUp registers the known kinds again. Read() sends a writer's lines through a real file;
// Table() then looks up what the reader made of them.
class OldTextFile : public testing::Test
{
protected:
    void SetUp() override
    {
        GetTextTabellen().RemoveAll();
        RegisterTextTables();
    }
    void TearDown() override { GetTextTabellen().RemoveAll(); }

    /// Writes \p writer's lines to a file and reads it.
    bool Read(const OldTextWriter& writer, const char* name = "alt.wmr")
    {
        const CString path = m_folders.Path(name);
        return writer.Write(path) && ReadOldTextFile(path);
    }
    // EXPECT_NE is used because the fatal ASSERT macros need a function that returns void. After a
    // failed lookup the empty one-column table stands in, so the test reports the missing name and
    // goes on instead of dereferencing null.
    static CTextTabelle& Table(const char* name)
    {
        CTextTabelle* table = GetTextTabellen().Find(name);
        EXPECT_NE(table, nullptr) << name;
        static CTextTabelle none("", 1);
        return table ? *table : none;
    }

    TestFolders m_folders;
};

}  // namespace

TEST_F(OldTextFile, TheScramblingDataIsAPermutationOfTheSixtyFourSymbols)
{
    const CString symbols = CTextDecoder::GetSymbolNumbering();
    const CString alphabet = CTextDecoder::GetPrivateAlphabet();
    ASSERT_EQ(symbols.GetLength(), 64);
    ASSERT_EQ(alphabet.GetLength(), 64);
    EXPECT_NE(symbols, alphabet);
    // The writer replaces symbol n by alphabet entry (n + counter) % 64. With both strings 64
    // long, a symbol missing from the alphabet would mean a foreign or repeated character there,
    // and decoding would no longer be unambiguous.
    for (int i = 0; i < 64; ++i)
        EXPECT_GE(alphabet.Find(symbols[i]), 0) << symbols[i];
}

TEST_F(OldTextFile, TheCounterRunsThroughTheWholeFileAndSkipsOtherCharacters)
{
    OldTextWriter writer;
    // Each character found in the symbol numbering moves the writer's counter on by one, here by
    // seven steps at most, so the second call starts at another offset modulo 64.
    const CString first = writer.Scramble("KONTO=1");
    const CString second = writer.Scramble("KONTO=1");
    EXPECT_NE(first, second);   // the same line at another counter position
    EXPECT_NE(first, "KONTO=1");
    // Blanks and umlauts pass and leave the counter where it was.
    EXPECT_EQ(writer.Scramble("  \xE4\xF6\xFC  "), "  \xE4\xF6\xFC  ");

    // Decoder and writer each keep their own counter. Reset() puts the decoder at the writer's
    // starting position, and the lines must then be decoded in the order they were scrambled, or
    // the counters no longer match.
    CTextDecoder decoder;
    decoder.Reset();
    EXPECT_EQ(decoder.Decode(first), "KONTO=1");
    EXPECT_EQ(decoder.Decode(second), "KONTO=1");
    EXPECT_EQ(decoder.Decode("  \xE4\xF6\xFC  "), "  \xE4\xF6\xFC  ");
}

TEST_F(OldTextFile, LinesFillTheirTablesInOrderWhateverTheInterleaving)
{
    OldTextWriter writer;
    // Record() turns the line break into "<br>" before scrambling; the check of cell (0, 2) below
    // shows the reader turning it back.
    writer.Record("BUCHUNG", {"1", "-1", "Miete\r\nJanuar", "03.01.2024", "1200", "4210", "7", "-80000", "0", "0"});
    writer.EmptyLine();
    writer.Record("konto", {"5", "-1", "Kasse"});                           // lower case, three values
    writer.Line("BUCHUNG=2;-1;a=b;04.01.2024");                              // two "=": dropped whole
    writer.Line("kein Gleichheitszeichen");                                   // dropped
    writer.Record("BUCHUNG", {"3", "-1", "B\xFCro", "05.01.2024", "1000", "4930", "8", "-1190", "1900", "0"});
    // NEU is not a registered kind, so its first line fixes the width at two columns. The "z" of
    // the next line then has no column and is lost, but its row is kept.
    writer.Record("NEU", {"1", "x"});                                         // a new kind: two columns
    writer.Record("NEU", {"2", "y", "z"});                                    // one value too many
    ASSERT_TRUE(Read(writer));

    CTextTabelle& buchung = Table("BUCHUNG");
    // Only records 1 and 3 arrive. The malformed line between them takes no row number, so record
    // 3 sits in row 1.
    ASSERT_EQ(buchung.GetRowCount(), 2);
    EXPECT_EQ(buchung.GetCell(0, 2), "Miete\r\nJanuar");
    EXPECT_EQ(buchung.GetCell(1, 2), "B\xFCro");
    EXPECT_EQ(buchung.GetCell(1, 7), "-1190");
    EXPECT_EQ(buchung.GetCell(2, 0), "");   // row = row count
    CTextTabelle& konto = Table("KONTO");
    ASSERT_EQ(konto.GetRowCount(), 1);
    EXPECT_EQ(konto.GetColumnCount(), 10);
    EXPECT_EQ(konto.GetCell(0, 2), "Kasse");
    // The line gave three of the ten values; the remaining cells read as empty text.
    for (int c = 3; c < 10; ++c)
        EXPECT_EQ(konto.GetCell(0, c), "") << c;
    CTextTabelle& neu = Table("NEU");
    EXPECT_EQ(neu.GetColumnCount(), 2);
    ASSERT_EQ(neu.GetRowCount(), 2);
    EXPECT_EQ(neu.GetCell(1, 1), "y");
    EXPECT_EQ(Table("OPTION").GetRowCount(), 0);
    // The line with two "=" and the line with none are counted. The blank line and the surplus
    // value of NEU are not.
    EXPECT_EQ(GetTextTabellen().m_unreadableLines, 2);
    EXPECT_FALSE(GetTextTabellen().m_truncatedLineDropped);

    // A second file empties the rows; the table of the new kind stays.
    OldTextWriter second;
    // Nothing clears the tables between the two reads, so the reader itself has to empty the rows
    // and set the count of unreadable lines back to 0.
    second.Record("OPTION", {"1", "-1", "WAEHRUNG", "CHF"});
    ASSERT_TRUE(Read(second, "zwei.wmr"));
    EXPECT_EQ(Table("BUCHUNG").GetRowCount(), 0);
    EXPECT_EQ(Table("NEU").GetRowCount(), 0);
    EXPECT_EQ(Table("OPTION").GetCell(0, 3), "CHF");
    EXPECT_EQ(GetTextTabellen().m_unreadableLines, 0);

    // A file that does not open keeps the rows.
    EXPECT_FALSE(ReadOldTextFile(m_folders.Path("fehlt.wmr")));
    EXPECT_EQ(Table("OPTION").GetRowCount(), 1);
}

TEST_F(OldTextFile, CellsAreEscapedAndRowsNeverLeaveAGap)
{
    CTextTabelle table("T", 3);
    // In a line ";" separates values and "=" ends the name, so SetCell() stores "," and a blank in
    // their place. The line break may stay in the cell.
    EXPECT_TRUE(table.SetCell(0, 0, "a;b=c\r\nd"));
    EXPECT_EQ(table.GetCell(0, 0), "a,b c\r\nd");
    EXPECT_FALSE(table.SetCell(-1, 0, "x"));
    // SetRow() splits its text at ";": cell 0 becomes "p", and the third cell, which got no value,
    // is empty.
    EXPECT_TRUE(table.SetRow(0, "p;q"));
    EXPECT_EQ(table.GetCell(0, 0), "p");
    EXPECT_EQ(table.GetCell(0, 2), "");
    EXPECT_FALSE(table.SetRow(2, "x"));   // row 1 would be missing
    // Row 1 equals the row count, so it is appended. Of the four values the last has no column and
    // is dropped.
    EXPECT_TRUE(table.SetRow(1, "x;y;z;w"));
    EXPECT_EQ(table.GetRowCount(), 2);
    EXPECT_EQ(table.GetCell(1, 2), "z");
    EXPECT_EQ(table.GetCell(1, 3), "");
    // A width of 0 is raised to 1, so the table can still take rows.
    CTextTabelle zero("Z", 0);
    EXPECT_EQ(zero.GetColumnCount(), 1);
    EXPECT_TRUE(zero.SetRow(0, "a;b"));
    EXPECT_EQ(zero.GetRowCount(), 1);
}

TEST_F(OldTextFile, ACutOffLastRecordIsDroppedAndEveryTruncationReadsSafely)
{
    OldTextWriter writer;
    writer.Record("OPTION", {"1", "-1", "WAEHRUNG", "EUR"});
    writer.Record("KONTO", {"1", "3", "Kasse", "1000", "0", "0", "50000", "9", "1600", "Bar"});
    writer.Record("BUCHUNG", {"1", "-1", "Umsatz\r\n19 %", "03.01.2024", "1000", "8400", "1", "11900", "1900", "0"});
    const std::string full = writer.Text();
    const CString path = m_folders.Path("kurz.wmr");
    // Every prefix is tried, from the empty file to the full text, and each must be read
    // successfully whatever it cuts through.
    for (size_t length = 0; length <= full.size(); ++length) {
        ASSERT_TRUE(WriteFileAtomic(path, std::string_view(full).substr(0, length)));
        ASSERT_TRUE(ReadOldTextFile(path)) << length;
        // The last line ends in ";0", CR and LF. With three bytes missing it still has its nine
        // ";" and so ten values, the last one empty, and counts as complete. With four missing the
        // ninth ";" is gone, nine values are left and the booking is dropped.
        const int32_t buchungen = Table("BUCHUNG").GetRowCount();
        // A booking is there only when its line holds all its values.
        EXPECT_EQ(buchungen, length + 3 >= full.size() ? 1 : 0) << length;
        if (buchungen == 1) {
            EXPECT_EQ(Table("BUCHUNG").GetCell(0, 8), "1900");
        }
        EXPECT_LE(Table("KONTO").GetRowCount(), 1);
        // The record class reads from the same tables. A booking kept although its line was cut
        // within the amount would show up here, for example as 119 instead of 11900.
        CBuchung1 b;
        while (b.MoveNext())
            EXPECT_EQ(b.m_betrag, 11900);
    }
    // Cut inside the last line: dropped and told.
    ASSERT_TRUE(WriteFileAtomic(path, std::string_view(full).substr(0, full.size() - 12)));
    // Twelve bytes less end the line at ";1;11": eight of ten values, the amount 11900 shortened
    // to 11. The KONTO line before it is whole and stays.
    ASSERT_TRUE(ReadOldTextFile(path));
    EXPECT_TRUE(GetTextTabellen().m_truncatedLineDropped);
    EXPECT_EQ(Table("KONTO").GetRowCount(), 1);
    // Bytes that are no text at all read as unreadable lines.
    ASSERT_TRUE(WriteFileAtomic(path, std::string("\0\x01\xFF=;=\n\x7F\r\n==\n", 12)));
    // The literal begins with a zero byte, so its length is passed along; without it the string
    // would end there and the file would be empty.
    ASSERT_TRUE(ReadOldTextFile(path));
    EXPECT_GE(GetTextTabellen().m_unreadableLines, 1);
}

TEST_F(OldTextFile, RecordClassesReadTheirFieldsAndSkipRowsWithoutId)
{
    OldTextWriter writer;
    // An id of "0" and an empty id both count as none. MoveNext() steps over such rows, so the
    // loop over KONTO delivers 7, then 8, then ends.
    writer.Record("KONTO", {"0", "3", "ohne Nummer"});
    writer.Record("KONTO", {"7", "30", "Kasse", "1000", "0", "0", "-2500", "9", "1600", "Bareinlage\r\nZeile 2"});
    writer.Record("KONTO", {"", "3", "leer"});
    writer.Record("KONTO", {"8", "-1", "Erl\xF6se", "8400", "1", "1900", "0", "", "0", ""});
    writer.Record("BUCHUNG", {"4", "-1", "Bindestrich", "2024-03-05", "1000", "8400", "1", "100", "0", "0"});
    writer.Record("BANKKONTO", {"2", "1", "Giro", "0", "12345678", "x", "9876", "Giro-Konto", "K1", "U1", "1234",
                                "https://bank.example/fints", "31.02.2024", "1200", "1", "SYS", "921", "6", "7", "3", "4"});
    writer.Record("BANKKONTO", {"3", "1", "PayPal", "1"});
    ASSERT_TRUE(Read(writer));

    CBuchungKonto1 konto;
    ASSERT_TRUE(konto.MoveNext());
    EXPECT_EQ(konto.m_id, 7);
    EXPECT_EQ(konto.m_symbol, 30);
    EXPECT_EQ(konto.m_text, "Kasse");
    EXPECT_EQ(konto.m_nummer, 1000);
    EXPECT_EQ(konto.m_anfangsbestand, -2500);
    // Field 7 holds the flags as one number: 9 = 1 + 8 sets flags 0 and 3 and leaves 1 and 2
    // clear. GetFieldText(7) gives the 9 again.
    EXPECT_TRUE(konto.m_flags[0]);
    EXPECT_FALSE(konto.m_flags[1]);
    EXPECT_FALSE(konto.m_flags[2]);
    EXPECT_TRUE(konto.m_flags[3]);
    EXPECT_EQ(konto.m_ersatzNummer, 1600);
    EXPECT_EQ(konto.m_standardtext, "Bareinlage\r\nZeile 2");
    EXPECT_EQ(konto.GetFieldText(7), "9");
    // KONTO has fields 0 to 9; an index past either end yields empty text.
    EXPECT_EQ(konto.GetFieldText(10), "");
    EXPECT_EQ(konto.GetFieldText(-1), "");
    ASSERT_TRUE(konto.MoveNext());
    EXPECT_EQ(konto.m_id, 8);
    EXPECT_EQ(konto.m_ustSatz, 1900);
    EXPECT_FALSE(konto.m_flags[0] || konto.m_flags[3]);   // empty flags
    EXPECT_FALSE(konto.MoveNext());

    CBuchung1 buchung;
    ASSERT_TRUE(buchung.MoveNext());
    EXPECT_EQ(buchung.m_datum.GetDay(), 5);
    EXPECT_EQ(buchung.m_datum.GetMonth(), 3);
    // The text is made from the parsed date, so the 2024-03-05 of the file comes back with the day
    // first.
    EXPECT_EQ(buchung.GetFieldText(3), "05.03.2024");

    CBankKonto1 bank;
    // Checked before the first MoveNext(), while the object still holds its defaults; the row read
    // next replaces the date.
    EXPECT_TRUE(bank.m_abrufDatum.IsEqual(GetToday().GetClamped()));
    EXPECT_EQ(bank.m_tanVerfahren, 999);
    EXPECT_EQ(bank.m_zahl1, 5);
    EXPECT_EQ(bank.m_zahl2, 5);
    ASSERT_TRUE(bank.MoveNext());
    EXPECT_EQ(bank.m_server, "https://bank.example/fints");
    EXPECT_EQ(bank.m_abrufDatum.GetDay(), 29);   // the day held to the month
    EXPECT_EQ(bank.m_bpdVersion, 4);
    EXPECT_EQ(bank.GetFieldCount(), 21);
    // This row has only 4 of its 21 values but is delivered all the same, since it has an id.
    ASSERT_TRUE(bank.MoveNext());
    EXPECT_EQ(bank.m_art, 1);
    EXPECT_FALSE(bank.MoveNext());

    // The field counts of the six tables.
    const std::pair<const char*, int> counts[] = {{"OPTION", 4}, {"KONTO", 10}, {"BUCHUNG", 10},
                                                  {"BANKKONTO", 21}, {"UMSATZ", 18}, {"REGEL", 19}};
    // The widths are those of the registration: BANKKONTO stays at 21 although its second line had
    // four values.
    for (const auto& [name, columns] : counts)
        EXPECT_EQ(Table(name).GetColumnCount(), columns) << name;
}

TEST_F(OldTextFile, OldSymbolsMapToTheCurrentOnes)
{
    // Old numbers run from 0 to 84. The last one still maps to 20, while 85, 1000 and -1 lie
    // outside and give -1.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {6, 5},   {22, 22}, {30, 57}, {48, 60},
                                                 {68, 0},  {84, 20}, {85, -1}, {-1, -1}, {1000, -1}};
    for (const auto& [old, now] : cases)
        EXPECT_EQ(MapOldSymbol(old), now) << old;
    // None of the 85 old numbers may lead to one of these current ones.
    for (int32_t unused : {21, 34, 35, 37, 38, 43, 44, 49, 52, 53, 55, 56})
        for (int32_t old = 0; old < 85; ++old)
            EXPECT_NE(MapOldSymbol(old), unused) << old;
}

// --- older installations -------------------------------------------------------

namespace {

class OldInstallations : public testing::Test
{
protected:
    // Paths looked up in one test must not reach the next, whose folders are different ones, so
    // they are forgotten on both sides.
    void SetUp() override { ForgetOldInstallPaths(); }
    void TearDown() override { ForgetOldInstallPaths(); }

    /// Installs version \p product ("Tarvelio7") in folder \p folder with
    /// the recent files \p files in its data.ini.
    void Install(const char* product, const CString& folder, std::initializer_list<const char*> files)
    {
        CString key;
        key.Format("HKEY_CURRENT_USER/Software/Pelmarot/%s/%s", product, product);
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(WriteRegistryString(key, "Path", folder));
        CreateFolder(folder);
        CreateFolder(AddSep(folder) + "daten");
        int i = 1;
        // The number goes up for an empty name as well, so a test can put an empty LastFile2
        // between two used entries.
        for (const char* file : files) {
            CString name;
            name.Format("LastFile%d", i++);
            WriteIniString("TESTPC", name, file, AddSep(folder) + "daten/data.ini");
        }
    }
    static CString AddSep(const CString& folder)
    {
        return folder.Right(1) == "/" ? folder : folder + "/";
    }

    TestFolders m_folders;
};

}  // namespace

TEST_F(OldInstallations, InstallPathsComeFromTheRegistryWithOneSeparator)
{
    // Asked before anything is installed. The same call finds the path further down without
    // ForgetOldInstallPaths() in between, so an empty answer must not be held on to.
    EXPECT_EQ(GetOldInstallPath9(), "");
    Install("Tarvelio9", m_folders.Path("v9/"), {});
    Install("Tarvelio", m_folders.Path("v1"), {});
    EXPECT_EQ(GetOldInstallPath9(), m_folders.Path("v9/"));   // no second separator
    // The product name without a number belongs to version 1; its folder was registered without a
    // separator and gets one.
    EXPECT_EQ(GetOldInstallPath1(), m_folders.Path("v1/"));
    EXPECT_EQ(GetOldInstallPath4(), "");
    EXPECT_EQ(CStammdaten9().GetIniPath(), m_folders.Path("v9/daten/data.ini"));
    EXPECT_EQ(CGlobalStammdaten1().GetIniPath(), m_folders.Path("v1/daten/global.ini"));
    // Not installed: the store reads nothing and writes nowhere.
    CStammdaten5 none;
    EXPECT_EQ(none.ReadLocal("LastFile1", "leer"), "leer");
}

TEST_F(OldInstallations, RecentFilesAreReadOnceEach)
{
    // LastFile2 is empty and LastFile3 repeats the first in other letter case. Both are passed
    // over, yet LastFile4 is still read. The first spelling is kept, and "alt" is gone because the
    // list is replaced, not extended.
    Install("Tarvelio9", m_folders.Path("v9"), {"/daten/Verein.tvl", "", "/DATEN/verein.TVL", "/daten/b.tvl"});
    CMyStringArray list;
    list.Add("alt");
    CStammdaten9 store;
    ReadOldRecentFiles(store, list);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], "/daten/Verein.tvl");
    EXPECT_EQ(list[1], "/daten/b.tvl");
}

TEST_F(OldInstallations, TheTakeoverRunsOnceAndOnlyWithoutAFile)
{
    Install("Tarvelio7", m_folders.Path("v7"), {"/b/sieben.tvl"});
    Install("Tarvelio5", m_folders.Path("v5"), {"/b/fuenf.tvl"});
    struct Case {
        const char* flag;      // "Uebernahme9" before
        const char* openPath;  // "/open:"
        const char* recent;    // already in the recent list
        const char* taken;     // first recent entry afterwards ("" none)
    };
    const Case cases[] = {
        {"0", "", "", "/b/sieben.tvl"},          // version 7 wins over 5
        {"1", "", "", ""},                       // only on the first start
        {"0", "/x/offen.tvl", "", ""},           // a file was named
        {"0", "", "/x/zuletzt.tvl", "/x/zuletzt.tvl"},
    };
    for (const Case& c : cases) {
        CStammdaten settings;
        // Written anew in each round, because the round before leaves the flag at 1.
        settings.WriteGlobal("Uebernahme9", c.flag);
        CMyStringArray recent;
        if (*c.recent)
            recent.Add(c.recent);
        // The result is empty even in the row where a file is taken over; that file arrives
        // through the recent list alone.
        EXPECT_EQ(TakeOverOldInstallation(settings, recent, c.openPath), "");
        EXPECT_EQ(recent.GetSize() > 0 ? recent[0] : CString(), c.taken) << c.flag << c.openPath;
        // The flag is set in the rows without a takeover too, so naming a file at the first start
        // also uses up the one chance.
        EXPECT_EQ(settings.ReadGlobalInt("Uebernahme9", 0), 1);
    }
}

TEST_F(OldInstallations, TheFirstVersionWithoutALastFileAsksNothing)
{
    Install("Tarvelio", m_folders.Path("v1"), {});
    CStammdaten settings;
    CMyStringArray recent;
    // A question would be answered by the default handler; none may come.
    EXPECT_EQ(TakeOverOldInstallation(settings, recent, ""), "");
    EXPECT_EQ(recent.GetSize(), 0);
    // Finding nothing counts as done as well. The default of 0 would show a flag that was not
    // written.
    EXPECT_EQ(settings.ReadGlobalInt("Uebernahme9", 0), 1);
}
