/*
 * Checks that scrambled text can be turned back, and that the scrambling varies only when it is
 * meant to. ScrambleText writes two characters in front and two for each byte, and both readers
 * must restore the plain text from that. Offset 0 makes it pick one at random, while a given
 * offset repeats its result. ScrambleOptionValue keeps the length instead; its second argument
 * selects scrambling (1) or restoring (0).
 */
#include "foundation/Scramble.h"

#include <string>

#include <gtest/gtest.h>

TEST(Scramble, TextRoundTripsThroughBothReaders)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);  // every byte, 255 included
    const CString cases[] = {CString(""), CString("geheim"), CString("AEae AEae AEae"),
                             CString(std::string(300, 'x')),  // offset grows past 255
                             CString(all)};
    for (const CString& plain : cases) {
        const CString s = ScrambleText(plain, 0);
        EXPECT_EQ(s.GetLength(), 2 + 2 * plain.GetLength());
        EXPECT_EQ(UnscrambleText(s), plain);
        // Filled beforehand, so the empty case shows that the reader replaces old content.
        CString fast("stale");
        UnscrambleTextFast(s, fast);
        EXPECT_EQ(fast, plain);
        for (char c : s.view())
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'));
    }
}

TEST(Scramble, RandomOffsetDiffersAndGivenOffsetRepeats)
{
    bool differs = false;
    const CString first = ScrambleText("Kennwort", 0);
    // Two random offsets can coincide, so only 20 repeats in a row fail the test.
    for (int i = 0; i < 20 && !differs; ++i)
        differs = ScrambleText("Kennwort", 0) != first;
    EXPECT_TRUE(differs);
    EXPECT_EQ(ScrambleText("Kennwort", 17), ScrambleText("Kennwort", 17));
    EXPECT_NE(ScrambleText("Kennwort", 17), ScrambleText("Kennwort", 18));
}

TEST(Scramble, OptionValueKeepsLengthAndLowerCases)
{
    const CString s = ScrambleOptionValue("Mai2024", 1);
    EXPECT_EQ(s.GetLength(), 7);
    EXPECT_EQ(s, ScrambleOptionValue("mai2024", 1));  // the same input, the same output
    EXPECT_EQ(ScrambleOptionValue(s, 0), "mai2024");
    // Blanks, punctuation and umlauts stay but still count as positions.
    const CString mixed = CString("a b-") + static_cast<char>(0xC4) + "z";
    const CString m = ScrambleOptionValue(mixed, 1);
    EXPECT_EQ(m[1], ' ');
    EXPECT_EQ(m[3], '-');
    EXPECT_EQ(static_cast<unsigned char>(m[4]), 0xE4);  // lower-cased, not substituted
    EXPECT_EQ(ScrambleOptionValue(m, 0), CString("a b-") + static_cast<char>(0xE4) + "z");
}
