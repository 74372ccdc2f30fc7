/*
 * Writes files with exact bytes into a scratch folder and checks what the two file classes make of
 * them, and the reverse. CUniStdioFile reads line by line, picks the encoding from the byte-order
 * mark and hands out Windows-1252 text; when writing, m_writeMode chooses the encoding and the
 * text type turns "\n" into CR LF. CUniStdioFile2 loads a whole file without its mark and leaves
 * the bytes unconverted. The last tests load translation files through the same encodings and read
 * damaged lines.
 */
#include "foundation/UniStdioFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/SprachTabelle.h"

namespace {

// A scratch folder for one test, removed afterwards.
class UniStdioFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test programs running at the same time out of
        // each other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("tv_unifile_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }
    void WriteBytes(const char* name, const std::string& bytes) const
    {
        // Binary mode keeps line ends as given. The temporary stream closes at the end of this
        // statement, so the bytes are in the file before a test opens it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string ReadBytes(const char* name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream s;
        // An empty file inserts nothing and sets the fail bit of s, but s.str() is still the empty
        // text the callers compare with.
        s << in.rdbuf();
        return s.str();
    }
    // Returns the lines up to the first failed ReadString and, when asked, the encoding that Open
    // found. A last line without a line end counts as a line.
    std::vector<std::string> ReadLines(const char* name, int* encoding = nullptr) const
    {
        CUniStdioFile f;
        EXPECT_TRUE(f.Open(Path(name).c_str(), CUniStdioFile::modeRead | CUniStdioFile::typeText));
        if (encoding)
            *encoding = f.m_readEncoding;
        std::vector<std::string> lines;
        CString line;
        while (f.ReadString(line))
            lines.push_back(line.GetString());
        return lines;
    }

    std::filesystem::path m_dir;
};

using Lines = std::vector<std::string>;

// Gives the code units as bytes, low byte first, without a byte-order mark; callers that need one
// put "\xFF\xFE" in front.
std::string Utf16(const std::u16string& s)
{
    std::string out;
    for (char16_t u : s) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

} // namespace

TEST_F(UniStdioFileTest, ReadsEveryEncodingAsAnsi)
{
    struct Case { const char* name; std::string bytes; int encoding; Lines want; };
    // Literals are split, as in "\x9F" "e", because a hex escape takes every hex digit that
    // follows and would swallow the "e".
    const Case cases[] = {
        {"utf8bom.txt", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\nZwei\n", CUniStdioFile::encUtf8,
         {"Gr\xFC\xDF" "e", "Zwei"}},
        {"utf16.txt", "\xFF\xFE" + Utf16(u"Gr\u00FC\u00DFe\r\n\u20AC 5\r\n\u03B1"), CUniStdioFile::encUtf16,
         {"Gr\xFC\xDF" "e", "\x80 5", "?"}},           // a character ANSI cannot hold: '?'
        {"ansi.txt", "Gr\xFC\xDF" "e\r\nlast", CUniStdioFile::encAnsi, {"Gr\xFC\xDF" "e", "last"}},
        {"efbb.txt", "\xEF\xBBx\n", CUniStdioFile::encAnsi, {"\xEF\xBBx"}},   // no BF: ANSI from byte 0
        {"utf8nobom.txt", "Gr\xC3\xBC\xC3\x9F" "e\n", CUniStdioFile::encAnsi,
         {"Gr\xC3\xBC\xC3\x9F" "e"}},                   // without a mark the bytes come as they are
        {"empty.txt", "", CUniStdioFile::encAnsi, {}},
        {"one.txt", "x", CUniStdioFile::encAnsi, {"x"}},
        {"blank.txt", "\r\n\r\na\r\n", CUniStdioFile::encAnsi, {"", "", "a"}},
        {"lonecr.txt", "a\rb\n", CUniStdioFile::encAnsi, {"a\rb"}},
    };
    for (const Case& c : cases) {
        WriteBytes(c.name, c.bytes);
        int encoding = -1;
        // An incomplete mark must not cost any text: "\xEF\xBBx" comes back with all three bytes,
        // and the one-byte file still gives its "x".
        EXPECT_EQ(ReadLines(c.name, &encoding), c.want) << c.name;
        EXPECT_EQ(encoding, c.encoding) << c.name;
    }
}

TEST_F(UniStdioFileTest, EndOfFile)
{
    WriteBytes("empty.txt", "");
    CUniStdioFile f;
    ASSERT_TRUE(f.Open(Path("empty.txt").c_str(), CUniStdioFile::modeRead));
    CString line("x");
    EXPECT_FALSE(f.ReadString(line));
    // At the end of this unmarked file the line is emptied, while the UTF-8 file below keeps its
    // last text. Callers have to go by the return value, not by the line.
    EXPECT_EQ(line, "");
    // The same object is opened again without Close in between; a missing file makes Open return
    // false.
    EXPECT_FALSE(f.Open(Path("missing.txt").c_str(), CUniStdioFile::modeRead));

    WriteBytes("bom.txt", "\xEF\xBB\xBF" "a");
    ASSERT_TRUE(f.Open(Path("bom.txt").c_str(), CUniStdioFile::modeRead));
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_FALSE(f.ReadString(line));
    EXPECT_EQ(line, "a");                   // UTF-8 at the end: the text stays
}

TEST_F(UniStdioFileTest, WritesTheChosenEncoding)
{
    struct Case { const char* name; int mode; UINT type; std::string want; };
    // A write mode of 0 gives UTF-16 with its mark. The binary row shows that the type, not the
    // encoding, decides about CR LF.
    const Case cases[] = {
        {"ansi.txt", CUniStdioFile::writeAnsi, CUniStdioFile::typeText, "Gr\xFC\xDF" "e\r\nx\r\n"},
        {"utf8.txt", CUniStdioFile::writeUtf8, CUniStdioFile::typeText, "Gr\xC3\xBC\xC3\x9F" "e\r\nx\r\n"},
        {"utf16.txt", 0, CUniStdioFile::typeText, "\xFF\xFE" + Utf16(u"Gr\u00FC\u00DFe\r\nx\r\n")},
        {"binary.txt", CUniStdioFile::writeAnsi, CUniStdioFile::typeBinary, "Gr\xFC\xDF" "e\nx\n"},
    };
    for (const Case& c : cases) {
        CUniStdioFile f;
        ASSERT_TRUE(f.Open(Path(c.name).c_str(), CUniStdioFile::modeCreate | CUniStdioFile::modeWrite | c.type));
        // The mode is set after Open and before the first write, which is where the UTF-16 mark
        // goes out.
        f.m_writeMode = c.mode;
        f.WriteString("Gr\xFC\xDF" "e\n");
        f.WriteString("x\n");                // the UTF-16 mark only once
        // The file is closed before its bytes are read back, so that nothing is still waiting in a
        // buffer.
        EXPECT_TRUE(f.Close());
        EXPECT_EQ(ReadBytes(c.name), c.want) << c.name;
    }
    // A character whose UTF-16 form holds the byte 0A is no line end.
    CUniStdioFile f;
    ASSERT_TRUE(f.Open(Path("u010a.txt").c_str(), CUniStdioFile::modeCreate | CUniStdioFile::modeWrite));
    f.WriteWide(u"\u010A\n");
    f.Close();
    // Mark, U+010A as 0A 01, then CR and LF as two bytes each: 8 bytes. The length is given
    // because the literal holds NUL bytes. A CR put in before the byte 0A of the first character
    // would shift all that follows.
    EXPECT_EQ(ReadBytes("u010a.txt"), std::string("\xFF\xFE\x0A\x01\x0D\x00\x0A\x00", 8));
    // What was written reads back the same in every encoding.
    for (const char* name : {"ansi.txt", "utf16.txt"})
        EXPECT_EQ(ReadLines(name), (Lines{"Gr\xFC\xDF" "e", "x"})) << name;
}

TEST_F(UniStdioFileTest, WriteModes)
{
    WriteBytes("keep.txt", "abcdef");
    CUniStdioFile f;
    // With modeNoTruncate the old content stays and writing starts at byte 0, so "XY" replaces
    // only "ab".
    ASSERT_TRUE(f.Open(Path("keep.txt").c_str(), CUniStdioFile::modeCreate | CUniStdioFile::modeNoTruncate | CUniStdioFile::modeWrite));
    f.m_writeMode = CUniStdioFile::writeAnsi;
    f.WriteString("XY");
    f.Close();
    EXPECT_EQ(ReadBytes("keep.txt"), "XYcdef");
    // Opening alone empties the file; no write is needed.
    ASSERT_TRUE(f.Open(Path("keep.txt").c_str(), CUniStdioFile::modeCreate | CUniStdioFile::modeWrite));
    f.Close();
    EXPECT_EQ(ReadBytes("keep.txt"), "");   // modeCreate alone truncates
    // Open creates the file but not a missing folder.
    EXPECT_FALSE(f.Open(Path("none/x.txt").c_str(), CUniStdioFile::modeCreate | CUniStdioFile::modeWrite));
    EXPECT_FALSE(f.Open(Path("new.txt").c_str(), CUniStdioFile::modeWrite));   // must exist without modeCreate
}

TEST_F(UniStdioFileTest, WholeFileInMemory)
{
    struct Case { const char* name; std::string head; int encoding; size_t size; };
    const Case cases[] = {
        {"plain.bin", "", CUniStdioFile::encAnsi, 70000},
        {"utf8.bin", "\xEF\xBB\xBF", CUniStdioFile::encUtf8, 69997},
        {"utf16.bin", "\xFF\xFE", CUniStdioFile::encUtf16, 69998},
    };
    for (const Case& c : cases) {
        // Each file is 70000 bytes long including its mark, so the content is shorter by the mark:
        // 70000 - 3 = 69997 for UTF-8 and 70000 - 2 = 69998 for UTF-16.
        WriteBytes(c.name, c.head + std::string(70000 - c.head.size(), 'm'));
        CUniStdioFile2 f;
        ASSERT_TRUE(f.Open(Path(c.name).c_str()));
        EXPECT_EQ(f.GetContent().size(), c.size) << c.name;
        EXPECT_EQ(f.m_encoding, c.encoding) << c.name;
        char buf[4] = {};
        // Read starts behind the mark as well. It fills three of the four zeroed bytes, which
        // leaves buf terminated for the comparison.
        EXPECT_EQ(f.Read(buf, 3), 3u);
        EXPECT_STREQ(buf, "mmm");
    }
    // One byte is shorter than any mark and has to arrive as content.
    WriteBytes("short.bin", "x");
    CUniStdioFile2 f;
    ASSERT_TRUE(f.Open(Path("short.bin").c_str()));
    EXPECT_EQ(f.GetContent(), "x");
    EXPECT_FALSE(f.Open(Path("missing.bin").c_str()));

    // A reader that refuses a block stops the reading after it.
    WriteBytes("lang.bin", "\xEF\xBB\xBF" + std::string(100000, 'l'));
    CUniStdioFile2 g;
    size_t shown = 0;
    // The check returns false once 40000 bytes or more have been shown to it.
    g.m_blockCheck = [&shown](const char*, size_t size) { return (shown += size) < 40000; };
    ASSERT_TRUE(g.Open(Path("lang.bin").c_str()));
    EXPECT_LT(g.GetContent().size(), 100000u);   // stopped
    // The refused block is still part of the content, so both counts agree. They would differ by 3
    // if the mark were shown to the check but left out of the content.
    EXPECT_EQ(g.GetContent().size(), shown);
    EXPECT_LT(shown, 100000u);
    // Without a check the same object reads the file to its end, and the new content replaces the
    // partial one.
    g.m_blockCheck = nullptr;
    ASSERT_TRUE(g.Open(Path("lang.bin").c_str()));
    EXPECT_EQ(g.GetContent().size(), 100000u);   // not stopped
}

TEST_F(UniStdioFileTest, LanguageFileInUtf16)
{
    // A translation file saved as UTF-16 with a mark loads like the UTF-8 one.
    WriteBytes("lang_x_nl.ini", "\xFF\xFE" + Utf16(u"item=\u00DCbersicht\tOverzicht\r\nitem=Datei\tBestand\r\n"));
    CSprachTabelle table;
    ASSERT_TRUE(table.Load(Path("lang_x_nl.ini").c_str()));  // a seven-column name: utf8 off,
    EXPECT_EQ(table.Translate("Datei", 1), "Datei");          // so TAB is no separator
    // The utf8=1 line has to come before the entries it affects. TAB then splits the entry into
    // columns 0 to 2, so "Overview" is column 2. The key is still looked up in Windows-1252, where
    // "\xDC" is the first letter.
    WriteBytes("lang_x_com.ini", "\xFF\xFE" + Utf16(u"utf8=1\r\nitem=\u00DCbersicht\tOverzicht\tOverview\r\n"));
    ASSERT_TRUE(table.Load(Path("lang_x_com.ini").c_str()));
    EXPECT_EQ(table.Translate("\xDC" "bersicht", 2), "Overview");
}

// A line of a damaged UTF-8 or UTF-16 file keeps its NUL bytes, and a byte
// of a UTF-8 file that is no UTF-8 reads as the code page's letter.
TEST_F(UniStdioFileTest, LinesAreReadWholeInEveryEncoding)
{
    // The length is explicit because the literal would otherwise end at its NUL byte. The 13 bytes
    // stop after the "r", so the second line is ended by the end of the file.
    WriteBytes("utf8.txt", std::string("\xEF\xBB\xBF" "a\0b\nM\xFCller\n", 13));
    WriteBytes("utf16.txt", Utf16(std::u16string(u"\uFEFFa\0b\n", 5)));
    for (const char* name : {"utf8.txt", "utf16.txt"}) {
        CUniStdioFile f;
        ASSERT_TRUE(f.Open(Path(name).c_str(), CUniStdioFile::modeRead | CUniStdioFile::typeText)) << name;
        CString line;
        ASSERT_TRUE(f.ReadString(line)) << name;
        line.Remove('\r');
        // The comparison uses str() with a length of 3, since a C string would end after the "a".
        EXPECT_EQ(line.str(), std::string("a\0b", 3)) << name;
    }
    // A lone FC byte is not valid UTF-8, so it is taken as the Windows-1252 letter instead of
    // being dropped or replaced by "?".
    EXPECT_EQ(ReadLines("utf8.txt")[1], "M\xFCller");
}
