#include "data/platform_test.h"

#include "platform/Dc.h"
#include "platform/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

/// A memory DC with a white bitmap selected.
struct Canvas {
    CDC dc;
    CBitmap bmp;
    Canvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
};

TEST(Dc, FontsMapToInstalledFacesWithFixedMetrics)
{
    struct Case {
        const char* face;
        const char* installed;
    };
    const Case kCases[] = {{"Arial", "Liberation Sans"},       {"Segoe UI", "Liberation Sans"},
                           {"MS Shell Dlg", "Liberation Sans"}, {"Courier New", "Liberation Mono"},
                           {"Verdana", "DejaVu Sans"},          {"Times New Roman", "Liberation Serif"}};
    for (const Case& c : kCases)
        EXPECT_EQ(MapFontFace(c.face), c.installed) << c.face;
}

TEST(Dc, TextIsMeasuredTheSameEveryTime)
{
    // Widths at 96 DPI of this set-up's fonts; a change here means text
    // layout changed for every dialog and list.
    struct Case {
        const char* face;
        int points;   // tenths
        const char* text;
        CSize extent;
    };
    const Case kCases[] = {
        {"Arial", 90, "Buchungstext 1.234,56 EUR", {154, 14}},
        {"Segoe UI", 90, "Kasse", {34, 14}},
        {"Courier New", 100, "0123456789", {80, 15}},
    };
    for (const Case& c : kCases) {
        Canvas a(10, 10);
        CFont f1, f2;
        ASSERT_TRUE(f1.CreatePointFont(c.points, c.face));
        ASSERT_TRUE(f2.CreatePointFont(c.points, c.face));
        a.dc.SelectObject(&f1);
        const CSize first = a.dc.GetTextExtent(c.text);
        a.dc.SelectObject(&f2);
        const CSize second = a.dc.GetTextExtent(c.text);
        EXPECT_EQ(first, second) << c.face;
        EXPECT_EQ(first, c.extent) << c.face;
        TEXTMETRIC tm;
        a.dc.GetTextMetrics(&tm);
        EXPECT_EQ(first.cy, tm.tmHeight) << c.face;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << c.face;
    }
    // The mono face has one width for every digit.
    Canvas m(10, 10);
    CFont mono;
    mono.CreatePointFont(100, "Courier New");
    m.dc.SelectObject(&mono);
    EXPECT_EQ(m.dc.GetTextExtent("0123456789").cx, 10 * m.dc.GetTextExtent("0").cx);
}

TEST(Dc, PointFontsFollowTheScreenDpi)
{
    Canvas a(10, 10);
    CFont at96;
    at96.CreatePointFont(90, "Arial");
    a.dc.SelectObject(&at96);
    TEXTMETRIC tm96;
    a.dc.GetTextMetrics(&tm96);
    EXPECT_EQ(a.dc.GetDeviceCaps(LOGPIXELSX), 96);
    SetScreenDpi(120);
    CFont at120;
    at120.CreatePointFont(90, "Arial");
    EXPECT_EQ(a.dc.GetDeviceCaps(LOGPIXELSY), 120);
    SetScreenDpi(96);
    LOGFONT lf96, lf120;
    at96.GetLogFont(&lf96);
    at120.GetLogFont(&lf120);
    EXPECT_EQ(lf96.lfHeight, -12);
    EXPECT_EQ(lf120.lfHeight, -15);
    a.dc.SelectObject(&at120);
    TEXTMETRIC tm120;
    a.dc.GetTextMetrics(&tm120);
    EXPECT_GT(tm120.tmHeight, tm96.tmHeight);
}

TEST(Dc, DrawTextBreaksWordsAndMeasuresLines)
{
    Canvas a(10, 10);
    CFont f;
    f.CreatePointFont(90, "Arial");
    a.dc.SelectObject(&f);
    TEXTMETRIC tm;
    a.dc.GetTextMetrics(&tm);
    const CSize word = a.dc.GetTextExtent("Umsatzsteuer");
    struct Case {
        const char* text;
        UINT format;
        int width;
        int lines;
    };
    const Case kCases[] = {
        {"Umsatzsteuer Umsatzsteuer Umsatzsteuer", DT_WORDBREAK, int(word.cx) + 4, 3},   // one word a line
        {"Umsatzsteuer Umsatzsteuer", DT_SINGLELINE, 10, 1},                            // never wraps
        {"Zeile 1\r\nZeile 2", 0, 500, 2},                                               // line breaks
        {"Umsatzsteuerumsatzsteuer", DT_WORDBREAK, 20, 1},                               // a long word stays whole
    };
    for (const Case& c : kCases) {
        CRect r(0, 0, c.width, 0);
        const int h = a.dc.DrawText(c.text, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(h, c.lines * tm.tmHeight) << c.text;
        EXPECT_EQ(r.Height(), h) << c.text;
    }
    // Ellipsis: the drawn text is shortened, the rectangle is not widened.
    CRect r(0, 0, 40, 20);
    EXPECT_EQ(a.dc.DrawText("Sehr langer Buchungstext", &r, DT_SINGLELINE | DT_END_ELLIPSIS), tm.tmHeight);
}

TEST(Dc, TransparentBltLeavesOutTheKeyColour)
{
    CBitmap square;
    ASSERT_TRUE(square.LoadBitmap(IDB_PLATFORM_TEST));   // blue square on 0x800080
    CDC src;
    src.CreateCompatibleDC(nullptr);
    src.SelectObject(&square);
    EXPECT_EQ(src.GetPixel(0, 0), RGB(128, 0, 128));
    Canvas dst(32, 32);
    dst.dc.FillSolidRect(0, 0, 32, 32, RGB(255, 0, 0));
    ASSERT_TRUE(dst.dc.TransparentBlt(0, 0, 32, 32, &src, 0, 0, 16, 16, RGB(128, 0, 128)));
    EXPECT_EQ(dst.dc.GetPixel(1, 1), RGB(255, 0, 0));     // key: the background stays
    EXPECT_EQ(dst.dc.GetPixel(16, 16), RGB(20, 80, 200));  // the square, scaled twice
    ASSERT_TRUE(dst.dc.BitBlt(0, 0, 16, 16, &src, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.dc.GetPixel(1, 1), RGB(128, 0, 128));   // a plain copy keeps it
}

// A picture of the program is decoded once; what one loaded copy draws
// into it never shows in the next one.
TEST(Dc, ALoadedPictureIsTheProgramsOwnEveryTime)
{
    for (int round = 0; round < 2; ++round) {
        CBitmap square;
        ASSERT_TRUE(square.LoadBitmap(IDB_PLATFORM_TEST));
        ASSERT_EQ(square.GetSize(), CSize(16, 16));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&square);
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(128, 0, 128)) << round;
        EXPECT_EQ(dc.GetPixel(8, 8), RGB(20, 80, 200)) << round;
        dc.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(8, 8), RGB(255, 0, 0));
    }
}

TEST(Dc, ShapesFollowTheSystemsPixelRules)
{
    Canvas a(20, 20);
    CBrush black(RGB(0, 0, 0));
    CPen none(PS_NULL, 1, 0);
    a.dc.SelectObject(&black);
    a.dc.SelectObject(&none);
    a.dc.Rectangle(2, 2, 10, 10);   // without a pen one pixel smaller
    EXPECT_EQ(a.dc.GetPixel(2, 2), RGB(0, 0, 0));
    EXPECT_EQ(a.dc.GetPixel(8, 8), RGB(0, 0, 0));
    EXPECT_EQ(a.dc.GetPixel(9, 9), RGB(255, 255, 255));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    a.dc.SelectObject(&red);
    a.dc.MoveTo(0, 15);
    a.dc.LineTo(10, 15);   // the end point is not drawn
    EXPECT_EQ(a.dc.GetPixel(9, 15), RGB(255, 0, 0));
    EXPECT_EQ(a.dc.GetPixel(10, 15), RGB(255, 255, 255));
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {20, 20, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(a.dc.GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_H));
    EXPECT_LT(GetRValue(a.dc.GetPixel(1, 5)), GetRValue(a.dc.GetPixel(18, 5)));
}

TEST(Dc, PiesAndClosedPathsFillWithTheSelectedBrush)
{
    Canvas a(60, 40);
    CBrush blue(RGB(0, 0, 255));
    CPen none(PS_NULL, 1, 0);
    a.dc.SelectObject(&blue);
    a.dc.SelectObject(&none);
    // Counter-clockwise from the ray to the east to the ray to the north:
    // the upper right quarter only.
    ASSERT_TRUE(a.dc.Pie(0, 0, 40, 40, 40, 20, 20, 0));
    EXPECT_EQ(a.dc.GetPixel(28, 12), RGB(0, 0, 255));
    EXPECT_EQ(a.dc.GetPixel(12, 12), RGB(255, 255, 255));
    EXPECT_EQ(a.dc.GetPixel(28, 28), RGB(255, 255, 255));

    EXPECT_FALSE(a.dc.FillPath());   // no path yet
    ASSERT_TRUE(a.dc.BeginPath());
    a.dc.Rectangle(44, 4, 56, 16);
    EXPECT_FALSE(a.dc.StrokeAndFillPath());   // still open
    ASSERT_TRUE(a.dc.EndPath());
    EXPECT_EQ(a.dc.GetPixel(50, 10), RGB(255, 255, 255));   // the path alone draws nothing
    EXPECT_TRUE(a.dc.FillPath());
    EXPECT_EQ(a.dc.GetPixel(50, 10), RGB(0, 0, 255));
    EXPECT_EQ(a.dc.GetPixel(50, 30), RGB(255, 255, 255));
    EXPECT_FALSE(a.dc.FillPath());   // filling used the path up
}

}  // namespace

#include "platform/Gdiplus.h"

namespace {

TEST(Gdiplus, AntiAliasedShapesAndImagesRoundTrip)
{
    Canvas a(40, 40);
    {
        Gdiplus::Graphics g(a.dc.GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush green(Gdiplus::Color(40, 167, 69));
        EXPECT_EQ(g.FillEllipse(&green, 0, 0, 40, 40), Gdiplus::Ok);
    }
    EXPECT_EQ(a.dc.GetPixel(20, 20), RGB(40, 167, 69));
    EXPECT_EQ(a.dc.GetPixel(0, 0), RGB(255, 255, 255));
    bool blended = false;   // the rim is neither background nor fill
    for (int x = 0; x < 10; ++x) {
        const COLORREF c = a.dc.GetPixel(x, x);
        blended |= c != RGB(255, 255, 255) && c != RGB(40, 167, 69);
    }
    EXPECT_TRUE(blended);

    Gdiplus::Bitmap bmp(3, 2);
    bmp.SetPixel(1, 1, Gdiplus::Color(255, 10, 20, 30));
    ASSERT_EQ(bmp.Save("gdiplus_roundtrip.png"), Gdiplus::Ok);
    std::unique_ptr<Gdiplus::Image> back(Gdiplus::Image::FromFile("gdiplus_roundtrip.png"));
    ASSERT_EQ(back->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(back->GetWidth(), 3u);
    std::unique_ptr<Gdiplus::Image> missing(Gdiplus::Image::FromFile("no-such-file.png"));
    EXPECT_NE(missing->GetLastStatus(), Gdiplus::Ok);
}

}  // namespace

// A line too long for its width: the end ellipsis keeps its start; a path
// keeps its file name and loses the end of its folders, or its middle where
// the name alone is too long; a line that fits stays as it is.
TEST(Dc, EllipsisTextFitsItsWidthAndKeepsWhatTheUserNeeds)
{
    Canvas a(10, 10);
    CFont f;
    f.CreatePointFont(90, "Arial");
    a.dc.SelectObject(&f);
    const auto width = [&](const char* text) { return int(a.dc.GetTextExtent(text).cx); };
    const CString path = "/home/anna/B\xFC" "cher & Belege/daten/<b>Kasse &amp; Co.tvl";
    const CString name = "/<b>Kasse &amp; Co.tvl";
    struct Case {
        const char* what;
        CString text;
        UINT format;
        int width;
        const char* start;   // what the shown text begins with
        const char* end;     // ... and ends with
        bool shortened;
    };
    const Case kCases[] = {
        {"a path that fits", path, DT_PATH_ELLIPSIS, width(path) + 2, "/home/anna/", "Co.tvl", false},
        {"a path with its name", path, DT_PATH_ELLIPSIS, width(name) + width("/home/an..."), "/home/", name, true},
        {"a Windows path", "C:\\Buchhaltung\\Vereine\\2025\\Verein.tvl", DT_PATH_ELLIPSIS, width("C:\\B...\\Verein.tvl") + 1,
         "C:\\", "...\\Verein.tvl", true},
        {"a name too long for the width", path, DT_PATH_ELLIPSIS, width(name) / 2, "/h", "tvl", true},
        {"no folder at all", "Kasse und Bank des Vereins.tvl", DT_PATH_ELLIPSIS, width("Kasse und Bank"), "Kas", "tvl",
         true},
        {"the end ellipsis", path, DT_END_ELLIPSIS, width(path) / 2, "/home/anna/", "...", true},
        {"no ellipsis asked for", path, DT_SINGLELINE, 10, "/home/anna/", "Co.tvl", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const CString shown = a.dc.GetEllipsisText(c.text, c.width, c.format);
        EXPECT_EQ(shown.Left(int(std::strlen(c.start))), c.start) << shown;
        EXPECT_EQ(shown.Right(int(std::strlen(c.end))), c.end) << shown;
        EXPECT_EQ(shown.Find("...") >= 0, c.shortened) << shown;
        if (c.shortened) {
            EXPECT_LE(width(shown), c.width) << shown;
            EXPECT_LT(shown.GetLength(), c.text.GetLength()) << shown;
        } else {
            EXPECT_EQ(shown, c.text);
        }
    }
}
