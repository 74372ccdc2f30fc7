/*
 * Turns text, Base64, hex digits and files into bytes and back, and compares the results. Base64
 * is decoded in two ways, whole by ByteArray and in pieces by Base64Decoder, and both must agree.
 */
#include "foundation/ByteArray.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

TEST(ByteArray, Base64)
{
    struct Case { const char* text; const char* base64; };
    // Lengths 3, 2 and 1 need no, one and two padding signs.
    const Case cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}};
    for (const Case& c : cases) {
        ByteArray b;
        b.FromText(c.text);
        EXPECT_EQ(b.ToBase64(), c.base64) << c.text;
    }
    struct Back { const char* base64; const char* text; };
    // Blanks and line breaks are passed over, and padding may be missing: YWI gives ab.
    const Back backs[] = {{"YWJj", "abc"}, {"YW J\r\nj", "abc"}, {"YWI", "ab"}, {"YQ==", "a"}, {"", ""}};
    for (const Back& c : backs) {
        ByteArray b;
        EXPECT_TRUE(b.FromBase64(c.base64));
        EXPECT_EQ(b.ToText(), c.text) << c.base64;
    }
    ByteArray url, std;
    url.FromBase64("-_-_");
    std.FromBase64("+/+/");
    EXPECT_EQ(url, std);  // base64url reads like the standard alphabet
    EXPECT_EQ(url.GetSize(), 3);
}

// A text decoded piece by piece, cut anywhere in three, gives what the whole
// text gives: a group of four cut between pieces, line breaks, strays,
// padding, a lone last character and a zero byte that ends the text.
TEST(ByteArray, Base64InPiecesAsWhole)
{
    const std::string texts[] = {"SE5IQks6MTozKw==", "SE5I\r\nQks6\nMTozKw==\r\n", "YW J*\r\nj",
                                 "YWJjZA",           "YWJjZGV",                     "-_-_+/Q",
                                 std::string("YWJj\0ZGVm", 9)};
    for (const std::string& text : texts) {
        ByteArray whole;
        // The whole text ends at its zero byte here, while the decoder below is also handed the
        // bytes behind it and must stop by itself.
        ASSERT_TRUE(whole.FromBase64(text.c_str()));
        const std::string want(reinterpret_cast<const char*>(whole.GetData()), size_t(whole.GetSize()));
        // Equal cuts, or a cut at either end, make empty pieces, so Decode must accept length 0.
        for (size_t a = 0; a <= text.size(); ++a) {
            for (size_t b = a; b <= text.size(); ++b) {
                std::string out(Base64Decoder::MaxDecoded(text.size()) + 3, '\0');
                auto* o = reinterpret_cast<BYTE*>(out.data());
                Base64Decoder decoder;
                size_t n = decoder.Decode(text.data(), a, o);
                // Decode returns the number of bytes it wrote, so n is where the next piece goes.
                // The same decoder must serve all pieces, as it carries a group cut between them.
                n += decoder.Decode(text.data() + a, b - a, o + n);
                n += decoder.Decode(text.data() + b, text.size() - b, o + n);
                n += decoder.Finish(o + n);
                out.resize(n);
                EXPECT_EQ(out, want) << text << " cut at " << a << ", " << b;
            }
        }
    }
}

TEST(ByteArray, HexReversedAndZeros)
{
    ByteArray b;
    const BYTE bytes[] = {0x00, 0xAB, 0x10};
    b.Append(bytes, 3);
    EXPECT_EQ(b.ToHex(), "00AB10");
    // FromHex replaces the earlier bytes and drops the odd last digit.
    b.FromHex("00ab1");
    EXPECT_EQ(b.ToHex(), "00AB");
    // A pair that is not hex still makes one byte, with value 0.
    b.FromHex("zz");
    EXPECT_EQ(b.ToHex(), "00");

    ByteArray r;
    const int32_t one = 1;
    // On a little-endian machine the number lies in memory as 01 00 00 00, so reversing puts its
    // highest byte first.
    r.AppendReversed(&one, 4);
    EXPECT_EQ(r.ToHex(), "00000001");
    // Four bytes and two zeros make six; the returned 5 is the index of the last.
    EXPECT_EQ(r.AppendZeros(2), 5);
    EXPECT_EQ(r.ToText().GetLength(), 6);  // zeros count in the text's length
}

TEST(ByteArray, FilesOfAnySize)
{
    QTemporaryDir dir;
    // Each round writes the same file, and 60001 follows 120000, so WriteFile must cut off the
    // longer old content.
    for (const int size : {0, 120000, 60001}) {
        ByteArray b;
        for (int i = 0; i < size; ++i)
            b.Add(static_cast<BYTE>(i * 7));
        const std::string path = dir.filePath("f.bin").toStdString();
        ASSERT_TRUE(b.WriteFile(path.c_str()));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ByteArray back;
        EXPECT_TRUE(back.ReadFile(f));
        std::fclose(f);
        EXPECT_EQ(back, b) << size;
    }
    ByteArray b;
    EXPECT_FALSE(b.WriteFile((dir.path() + "/no/such/folder/f").toStdString().c_str()));
}
