/*
 * Checks colour arithmetic, scaling by screen resolution, dialog units, a painted gradient and
 * some small text helpers against worked values. The resolution and the dialog base units are
 * process-wide settings, so the tests that change them end by setting 96 dpi again.
 */
#include "foundation/UiUtil.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

TEST(UiUtil, ContrastColours)
{
    struct Case { COLORREF bg; COLORREF text; };
    const Case cases[] = {
        {RGB(0, 255, 0), RGB(20, 20, 20)},       // luminance 182
        {RGB(255, 0, 0), RGB(255, 255, 255)},    // luminance 54
        {RGB(150, 150, 150), RGB(255, 255, 255)},
        {RGB(151, 151, 151), RGB(20, 20, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetContrastTextColor(c.bg), c.text) << std::hex << c.bg;
    // White is darkened and black is lightened by the same amount: 255 - 20 = 235 and 0 + 20 = 20.
    EXPECT_EQ(ShadeForContrast(RGB(255, 255, 255), 20), RGB(235, 235, 235));
    EXPECT_EQ(ShadeForContrast(RGB(0, 0, 0), 20), RGB(20, 20, 20));
    EXPECT_EQ(AddToColor(RGB(250, 0, 0), 10), RGB(255, 10, 10));  // no carry between channels
    EXPECT_EQ(AddToColor(RGB(5, 100, 0), -10), RGB(0, 90, 0));
}

TEST(UiUtil, DpiScaling)
{
    struct Case { int dpi; int scaled100; int unscaled150; };
    // The two directions are not inverses. At 120 dpi DpiScale leaves 100 alone, while DpiUnscale
    // divides by 120 / 96: 150 / 1.25 = 120. From 144 dpi on DpiUnscale stays at 150 / 1.5 = 100,
    // and DpiScale stops at double size, so 288 dpi gives 200.
    const Case cases[] = {{96, 100, 150}, {120, 100, 120}, {144, 150, 100}, {192, 200, 100}, {288, 200, 100}};
    for (const Case& c : cases) {
        SetScreenDpi(c.dpi);
        EXPECT_EQ(DpiScale(100), c.scaled100) << c.dpi;
        EXPECT_EQ(DpiUnscale(150, 8), c.unscaled150) << c.dpi;
        EXPECT_EQ(DpiScale(0), 0) << c.dpi;
        EXPECT_EQ(DpiScale(-5), -5) << c.dpi;
    }
    EXPECT_EQ(DpiUnscale(5, 8), 8);  // never below the minimum
    SetScreenDpi(144);
    EXPECT_EQ(GetDialogBaseUnits(), std::make_pair(9, 22));
    SetScreenDpi(96);
}

TEST(UiUtil, DialogUnitsToPixels)
{
    struct R { int left, top, right, bottom; };
    SetDialogBaseUnits(7, 15);
    R r{0, 0, 100, 50};
    MapDialogRectUi(r);
    // Four horizontal units make one base width and eight vertical units one base height: 100 * 7
    // / 4 = 175 and 50 * 15 / 8 = 93.75.
    EXPECT_EQ(r.right, 175);
    EXPECT_EQ(r.bottom, 94);  // 93.75 rounds to the nearest
    // -21 / 2 = -10.5 rounds away from zero, and a zero divisor gives -1.
    EXPECT_EQ(MulDiv(-7, 3, 2), -11);
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    SetScreenDpi(96);
}

TEST(UiUtil, GradientAndTexts)
{
    QImage image(2, 3, QImage::Format_RGB32);
    QPainter painter(&image);
    FillGradientV(painter, RGB(0, 0, 0), RGB(255, 255, 255), 0, 0, 2, 3);
    painter.end();
    EXPECT_EQ(qRed(image.pixel(1, 0)), 0);
    // Row 1 of 3 lies a third of the way, 255 / 3 = 85, but the last row takes the end colour
    // itself, not 170.
    EXPECT_EQ(qRed(image.pixel(1, 1)), 85);
    EXPECT_EQ(qGreen(image.pixel(0, 2)), 255);

    EXPECT_EQ(FormatInt(-42), "-42");
    EXPECT_EQ(FormatLink("Hilfe"), "<link>Hilfe</link>");
    // The function returns a reference, so the assignment changes the text that later calls see.
    GetPrintHeaderText() = "Kopf";
    EXPECT_EQ(GetPrintHeaderText(), "Kopf");
    EXPECT_EQ(GetWindowsVersion(), 10);
}
