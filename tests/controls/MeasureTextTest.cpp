#include <gtest/gtest.h>

#include "controls/MeasureText.h"

// With a screen (the test program has one) the fonts of the screen measure.
TEST(MeasureText, ScreenFonts)
{
    const CSize ten = MeasureText("Arial", 10, FALSE, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // 36 characters of about 2.4 mm at 10 points; a line about 4 to 5 mm high.
    EXPECT_GT(ten.cx, 36 * 18);
    EXPECT_LT(ten.cx, 36 * 30);
    EXPECT_GT(ten.cy, 35);
    EXPECT_LT(ten.cy, 55);
    const CSize twenty = MeasureText("Arial", 20, FALSE, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_GT(twenty.cx, ten.cx * 18 / 10);   // screen hinting: not exactly twice
    EXPECT_LT(twenty.cx, ten.cx * 22 / 10);
    EXPECT_GE(MeasureText("Arial", 10, TRUE, "Gewicht").cx, MeasureText("Arial", 10, FALSE, "Gewicht").cx);
    EXPECT_EQ(MeasureText("Arial", 10, FALSE, "").cx, 0);
}
