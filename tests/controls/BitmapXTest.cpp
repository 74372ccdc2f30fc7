/*
 * Checks the bitmap and picture helpers by running them on memory bitmaps and reading single
 * pixels, sizes or return values back. Input comes from bitmaps built pixel by pixel, from test
 * resources, and from image files the tests write themselves. The loaders take colours, resource
 * ids and flags from the design table, so the fixture fills it before a test and resets it
 * afterwards. Expected colours are mostly exact values; the rendered symbol sheet is judged by
 * contrast instead.
 */
#include "data/controls_test.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/GdiplusPainter.h"
#include "controls/ImageLists.h"
#include "controls/NewImage.h"
#include "foundation/UiUtil.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Reads through a temporary memory DC. The mask clears the top byte, so the result compares equal
// to a value built with RGB(). The position has to lie inside the bitmap.
COLORREF Pixel(CBitmap& bitmap, int x, int y)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    return dc.GetPixel(x, y) & 0xFFFFFF;
}

/// A bitmap with the given pixels (one colour per pixel, rows from the top).
void MakeBitmap(CNewBitmapX& bitmap, int width, int height, const std::vector<COLORREF>& pixels)
{
    bitmap.CreateCompatibleBitmap(nullptr, width, height);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    // Index i runs along the rows: with width 4, index 5 lands at x = 1, y = 1. The vector must
    // hold at least width * height colours.
    for (int i = 0; i < width * height; ++i)
        dc.SetPixelV(i % width, i / width, pixels[size_t(i)]);
}

/// The first pixel of \p bitmap whose brightness is \p brightness; (-1, -1) when none.
CPoint FindBrightness(CBitmap& bitmap, int brightness)
{
    const CSize s = bitmap.GetSize();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            // Brightness is the plain integer mean of the channels, not a weighted luminance: pure
            // red gives 255 / 3 = 85. A mean of 255 needs all three channels at 255, so searching
            // for 255 finds pure white.
            if ((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 == brightness)
                return CPoint(x, y);
        }
    return CPoint(-1, -1);
}

class BitmapXTest : public ::testing::Test
{
protected:
    // Setting the table up anew keeps the flag that TwoHalfBitmaps changes from carrying over into
    // later tests.
    void SetUp() override { InitDesignTable(false, 5); }
    void TearDown() override { ResetDesignTable(); }
};

// Black goes to the dark colour exactly, white to the light one, grey between.
TEST_F(BitmapXTest, RecolorMapsBrightness)
{
    CNewBitmapX b;
    MakeBitmap(b, 4, 1, {RGB(0, 0, 0), RGB(255, 255, 255), RGB(128, 128, 128), RGB(255, 0, 0)});
    const COLORREF dark = RGB(10, 20, 200), light = RGB(250, 240, 30);
    ASSERT_TRUE(b.Recolor(dark, light));
    EXPECT_EQ(Pixel(b, 0, 0), dark);
    EXPECT_EQ(Pixel(b, 1, 0), light);
    const double m = 128 / 255.0;   // brightness 128
    // Each channel is mixed linearly and cut off by int(): with m = 0.502 red is 130.47, green
    // 130.43 and blue 114.67, so the pixel must be (130, 130, 114).
    EXPECT_EQ(Pixel(b, 2, 0), RGB(int(10 * (1 - m) + 250 * m), int(20 * (1 - m) + 240 * m), int(200 * (1 - m) + 30 * m)));
    const double r = 85 / 255.0;    // pure red has brightness 85
    // With r = 1/3 the red channel comes out at 90 up to rounding error, so the cut could yield 89
    // or 90. The formula must therefore keep the same order of operations as Recolor.
    EXPECT_EQ(Pixel(b, 3, 0), RGB(int(10 * (1 - r) + 250 * r), int(20 * (1 - r) + 240 * r), int(200 * (1 - r) + 30 * r)));
    CNewBitmapX empty;
    // An object that holds no bitmap reports failure.
    EXPECT_FALSE(empty.Recolor(dark, light));
}

// Scaling keeps what was transparent transparent; the rest takes the picture.
TEST_F(BitmapXTest, ScaleKeepsTheTransparentColour)
{
    CNewBitmapX b;
    ASSERT_TRUE(b.LoadBitmap(IDB_TEST_KEYED));   // 64 x 32, two squares on 0x800080
    const COLORREF back = RGB(240, 240, 240);
    // A size of -1 is derived from the other one: 64 * 16 / 32 = 32 pixels wide.
    ASSERT_TRUE(b.Scale(back, -1, 16));
    EXPECT_EQ(b.GetSize(), CSize(32, 16));
    // The corner keeps the key colour itself, not the background colour passed to Scale.
    EXPECT_EQ(Pixel(b, 0, 0), kTransparentColor);     // corner: transparent before and after
    EXPECT_EQ(Pixel(b, 31, 15), kTransparentColor);
    EXPECT_EQ(Pixel(b, 7, 7), RGB(0, 120, 200));      // inside the first square
    EXPECT_EQ(Pixel(b, 24, 8), RGB(30, 160, 60));     // inside the second
    EXPECT_FALSE(b.Scale(back, -1, -1));              // no size
    // The rejected call before left the 32 x 16 bitmap in place, so width 64 gives height 16 * 64
    // / 32 = 32.
    EXPECT_TRUE(b.Scale(back, 64, -1));               // height follows the width
    EXPECT_EQ(b.GetSize(), CSize(64, 32));
}

TEST_F(BitmapXTest, ColourReplacementIsExact)
{
    CNewBitmapX b;
    // The middle pixel differs by one step of blue, which shows that the match has no tolerance.
    MakeBitmap(b, 3, 1, {RGB(1, 2, 3), RGB(1, 2, 4), RGB(1, 2, 3)});
    ASSERT_TRUE(b.MakeColorTransparent(RGB(1, 2, 3)));
    EXPECT_EQ(Pixel(b, 0, 0), kTransparentColor);
    EXPECT_EQ(Pixel(b, 1, 0), RGB(1, 2, 4));
    EXPECT_EQ(Pixel(b, 2, 0), kTransparentColor);
    // The key colour is an ordinary pixel value here and can be replaced like another colour.
    ASSERT_TRUE(b.ReplaceColor(kTransparentColor, RGB(9, 9, 9)));
    EXPECT_EQ(Pixel(b, 0, 0), RGB(9, 9, 9));
}

// The automatic strip: dark backgrounds (luminance up to 128) get the
// recoloured strip with white symbols, lighter ones the strip in its own
// colours; above luminance 230 the automatic symbol colour is the accent.
TEST_F(BitmapXTest, ThemedStripsFollowTheBackground)
{
    CNewBitmapX raw;
    ASSERT_TRUE(raw.LoadBitmap(IDB_SYMBOLS_DARK1));
    // Recolouring doesn't move pixels, so a white symbol pixel found in the raw strip marks the
    // same symbol pixel in the themed strips below.
    const CPoint white = FindBrightness(raw, 255);
    ASSERT_GE(white.x, 0);

    // The two greys sit on either side of the switch at 128. The asserts make sure GetLuminance
    // really places them there before the strips are compared.
    const COLORREF lum128 = RGB(128, 128, 128), lum129 = RGB(129, 129, 129);
    ASSERT_EQ(GetLuminance(lum128), 128);
    ASSERT_EQ(GetLuminance(lum129), 129);
    CNewBitmapX dark;
    ASSERT_TRUE(dark.LoadThemed(kSymbolsAuto, lum128));
    EXPECT_EQ(dark.GetSize(), CSize(135 * 32, 32));             // 64 + 63 + 8 symbols
    EXPECT_EQ(Pixel(dark, 0, 0), lum128);                       // black became the background
    EXPECT_EQ(Pixel(dark, white.x, white.y), RGB(255, 255, 255));
    CNewBitmapX light;
    ASSERT_TRUE(light.LoadThemed(kSymbolsAuto, lum129));
    EXPECT_EQ(Pixel(light, 0, 0), kTransparentColor);           // not recoloured

    const COLORREF bright = RGB(232, 232, 232);
    ASSERT_GT(GetLuminance(bright), 230);
    CNewBitmapX accent;
    // No symbol colour is passed, so the automatic choice applies: white symbol pixels turn into
    // design colour 35.
    ASSERT_TRUE(accent.LoadThemed(kSymbolsDark, bright));
    EXPECT_EQ(Pixel(accent, white.x, white.y), GetDesignColor(35));
    // The strip constant is resolved through the design table, and the bitmap remembers the
    // resource id found there.
    EXPECT_EQ(accent.m_resourceId, UINT(GetDesignId(19)));
}

// The resource holds two versions of one picture side by side, and loading keeps one half. The
// background decides which: the left half keeps its own colours, the right half is recoloured with
// the background and the symbol colour.
TEST_F(BitmapXTest, TwoHalfBitmaps)
{
    CNewBitmapX onWhite;
    ASSERT_TRUE(onWhite.LoadThemed(IDB_TEST_TWOHALF, RGB(255, 255, 255)));
    EXPECT_EQ(onWhite.GetSize(), CSize(32, 32));
    EXPECT_EQ(Pixel(onWhite, 10, 10), RGB(200, 30, 30));        // the left half, unchanged
    EXPECT_EQ(Pixel(onWhite, 0, 0), kTransparentColor);
    CNewBitmapX onBlue;
    ASSERT_TRUE(onBlue.LoadThemed(IDB_TEST_TWOHALF, RGB(40, 60, 120), RGB(250, 250, 0)));
    EXPECT_EQ(Pixel(onBlue, 0, 0), RGB(40, 60, 120));           // the right half recoloured
    EXPECT_EQ(Pixel(onBlue, 10, 10), RGB(250, 250, 0));
    // With flag 6 at 0 the same dark background no longer selects the recoloured half.
    SetDesignFlag(6, 0);
    CNewBitmapX classic;
    ASSERT_TRUE(classic.LoadThemed(IDB_TEST_TWOHALF, RGB(40, 60, 120)));
    EXPECT_EQ(Pixel(classic, 10, 10), RGB(200, 30, 30));
    // A single picture is recoloured only when its top-left pixel is black.
    CNewBitmapX mono;
    // Black becomes the second argument and white the third, so the cross turns blue on white.
    ASSERT_TRUE(mono.LoadThemed(IDB_TEST_MONO, RGB(255, 255, 255), RGB(0, 0, 255)));
    EXPECT_EQ(Pixel(mono, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(mono, 15, 15), RGB(0, 0, 255));
    CNewBitmapX keyed;
    // The top-left pixel is the key colour, not black, so the picture stays as stored even though
    // a background is given.
    ASSERT_TRUE(keyed.LoadThemed(IDB_TEST_KEYED, RGB(0, 0, 0)));
    EXPECT_EQ(Pixel(keyed, 0, 0), kTransparentColor);
    EXPECT_FALSE(keyed.LoadThemed(4711, RGB(0, 0, 0)));          // no such bitmap
}

TEST_F(BitmapXTest, StripsJoinSideBySide)
{
    CNewBitmapX strip;
    EXPECT_FALSE(strip.BuildStripFromList2({}));                // nothing to join
    // The parts are 64 and 32 pixels wide, which gives 96. The joined strip takes the resource id
    // of its first part.
    ASSERT_TRUE(strip.BuildStripFromList2({IDB_TEST_KEYED, IDB_TEST_MONO}));
    EXPECT_EQ(strip.GetSize(), CSize(96, 32));
    EXPECT_EQ(strip.m_resourceId, UINT(IDB_TEST_KEYED));
    // The second part starts at x = 64, so this is its column 15. The cross is still white because
    // joining doesn't recolour.
    EXPECT_EQ(Pixel(strip, 64 + 15, 20), RGB(255, 255, 255));   // the cross of the second part
    // One part that can't be loaded fails the whole strip.
    EXPECT_FALSE(strip.BuildStripFromList2({IDB_TEST_KEYED, 4711}));
}

TEST_F(BitmapXTest, FittingAndAligning)
{
    // The smaller of the factors 300 / 100 and 300 / 50 wins, so both sides grow by 3. A zero
    // width has no aspect ratio and yields an empty size.
    EXPECT_EQ(FitSizeKeepAspect(100, 50, 300, 300), CSize(300, 150));   // enlarged too
    EXPECT_EQ(FitSizeKeepAspect(0, 50, 300, 300), CSize(0, 0));
    struct Case {
        UINT flags;
        int w, h;
        CRect want;
    };
    const CRect box(10, 20, 110, 70);
    // Bit 1 centres horizontally, 2 aligns right, 4 centres vertically and 8 aligns to the bottom;
    // without bits the rectangle sits top left. In the 100 x 50 box, flags 5 with 20 x 10 give x =
    // 10 + (100 - 20) / 2 = 50 and y = 20 + (50 - 10) / 2 = 40. Right-aligning a width of 200
    // would start at -90, so the left edge holds and the rectangle sticks out on the right,
    // unshrunk.
    const Case cases[] = {{3, 20, 10, CRect(90, 20, 110, 30)},     // 2 wins over 1
                          {1, 20, 10, CRect(50, 20, 70, 30)},
                          {12, 20, 10, CRect(10, 60, 30, 70)},     // 8 wins over 4
                          {5, 20, 10, CRect(50, 40, 70, 50)},
                          {3, 200, 10, CRect(10, 20, 210, 30)},    // too wide: the left edge
                          {0, 20, 10, CRect(10, 20, 30, 30)}};
    for (const Case& c : cases)
        EXPECT_EQ(AlignRect(c.flags, c.w, c.h, box), c.want) << c.flags << " " << c.w;
}

TEST_F(BitmapXTest, ImageListsOfStrips)
{
    CImageList themed;
    ASSERT_TRUE(CreateThemedImageList(themed, kSymbolsLight, RGB(255, 255, 255), 16));
    EXPECT_EQ(themed.GetImageCount(), 135);
    EXPECT_EQ(GetImageListImageSize(themed), CSize(16, 16));
    EXPECT_FALSE(CreateThemedImageList(themed, kSymbolsLight, RGB(255, 255, 255), 0));

    CImageList recoloured;
    // Size -1 keeps the picture's own 32 x 32.
    ASSERT_TRUE(CreateImageListFromBitmap(recoloured, IDB_TEST_MONO, RGB(20, 40, 60), RGB(255, 255, 0), -1));
    EXPECT_EQ(GetImageListImageSize(recoloured), CSize(32, 32));
    // Drawn over red: the background parts are transparent, the cross yellow.
    CBitmapDC dc(nullptr, 32, 32);
    // Red is neither the list's background nor its symbol colour, so a red pixel after drawing
    // proves that nothing was painted there.
    dc.FillSolidRect(0, 0, 32, 32, RGB(255, 0, 0));
    recoloured.Draw(&dc, 0, CPoint(0, 0), ILD_TRANSPARENT);
    EXPECT_EQ(dc.GetPixel(0, 0) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(15, 15) & 0xFFFFFF, RGB(255, 255, 0));

    CImageList empty;
    EXPECT_EQ(GetImageListImageSize(empty), CSize(0, 0));
    CNewBitmapX part;
    ASSERT_TRUE(part.LoadBitmap(IDB_TEST_MONO));
    // The list was not created beforehand; the first bitmap added sets its image size.
    ASSERT_TRUE(AddBitmapToImageList(empty, part));
    EXPECT_EQ(GetImageListImageSize(empty), CSize(32, 32));
    // Three copies of 32 pixels; the return value is the total width drawn.
    EXPECT_EQ(DrawImageListRepeated(empty, &dc, 0, ILD_NORMAL, 3, 0, 0), 96);
}

// Symbol strips scaled for the menu sizes, each on its background: every
// symbol is drawn within its 20 pixels, dark on white and light on the dark
// and the highlight background.
TEST_F(BitmapXTest, SymbolStripsRenderedForLooking)
{
    // The sheet is written below the working directory and stays there after the test, so it can
    // be viewed.
    QDir().mkpath(QStringLiteral("png"));
    const COLORREF backs[] = {RGB(255, 255, 255), RGB(60, 60, 60), GetDesignColor(33)};
    CBitmapDC sheet(nullptr, 20 * 27, 3 * 24);
    // Magenta marks cells that were not painted; the pixel loop below fails if it meets one.
    sheet.FillSolidRect(0, 0, 20 * 27, 3 * 24, RGB(255, 0, 255));
    for (int row = 0; row < 3; ++row) {
        CImageList list;
        ASSERT_TRUE(CreateThemedImageList(list, kSymbolsAuto, backs[row], 20));
        for (int i = 0; i < 27; ++i) {
            sheet.FillSolidRect(i * 20, row * 24, 20, 24, backs[row]);
            // Rows are 24 high and symbols 20, so the offset of 2 leaves two free lines above and
            // below. The loop checks that these stay empty.
            list.Draw(&sheet, i, CPoint(i * 20, row * 24 + 2), ILD_TRANSPARENT);
        }
    }
    // TakeBitmap hands the bitmap over to the caller, so the drawing has to be complete by now.
    std::unique_ptr<CNewBitmapX> picture = sheet.TakeBitmap();
    ASSERT_TRUE(picture->SaveToPng("png/symbols_20.png"));
    const QImage shown(QStringLiteral("png/symbols_20.png"));
    ASSERT_EQ(shown.size(), QSize(20 * 27, 3 * 24));
    // Qt and COLORREF order the colour bytes differently, so the channels are repacked before
    // comparing with the backgrounds.
    auto at = [&](int x, int y) {
        const QRgb p = shown.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    };
    auto luminance = [](COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; };
    for (int row = 0; row < 3; ++row) {
        const bool darkBack = luminance(backs[row]) < 128;
        for (int i = 0; i < 27; ++i) {
            // Starting at the background's own luminance means that a cell without ink ends with
            // contrast 0 and fails.
            int ink = 0, strongest = luminance(backs[row]);
            for (int y = row * 24; y < row * 24 + 24; ++y)
                for (int x = i * 20; x < i * 20 + 20; ++x) {
                    const COLORREF c = at(x, y);
                    ASSERT_NE(c, RGB(255, 0, 255)) << x << "," << y;   // nothing left unpainted
                    if (c == backs[row])
                        continue;
                    ASSERT_GE(y, row * 24 + 2) << "above symbol " << i << " in row " << row;
                    ASSERT_LT(y, row * 24 + 22) << "below symbol " << i << " in row " << row;
                    ++ink;
                    // Keeps the luminance farthest from the background in the expected direction.
                    // Antialiased edge pixels thus don't lower the result.
                    strongest = darkBack ? std::max(strongest, luminance(c)) : std::min(strongest, luminance(c));
                }
            EXPECT_GT(ink, 10) << "symbol " << i << " in row " << row;
            // Lighter than a dark background, darker than a light one, and clearly so.
            const int contrast = darkBack ? strongest - luminance(backs[row]) : luminance(backs[row]) - strongest;
            // On white (255) a symbol must reach 194 or darker, on the grey of 60 it must reach
            // 121 or lighter.
            EXPECT_GT(contrast, 60) << "symbol " << i << " in row " << row;
        }
    }
}

TEST_F(BitmapXTest, PicturesFromFiles)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("wide.png")), small = dir.filePath(QStringLiteral("small.png"));
    // Only the sizes are compared later, so the pixels are left unfilled.
    QImage(500, 250, QImage::Format_RGB32).save(wide);
    QImage(100, 100, QImage::Format_RGB32).save(small);
    CNewImage image;
    ASSERT_TRUE(image.LoadScaled(wide.toUtf8().constData(), 250, 250));
    EXPECT_EQ(image.GetWidth(), 250);
    EXPECT_EQ(image.GetHeight(), 125);
    // The limits only shrink: a 100 x 100 picture keeps its size, whereas FitSizeKeepAspect would
    // enlarge it.
    ASSERT_TRUE(image.LoadScaled(small.toUtf8().constData(), 250, 250));
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_FALSE(image.LoadScaled("/no/such/file.png", 250, 250));
    const QString target = dir.filePath(QStringLiteral("logo.jpg"));
    EXPECT_TRUE(ResizeImageFile(wide.toUtf8().constData(), target.toUtf8().constData(), 250, 250));
    EXPECT_EQ(QImage(target).size(), QSize(250, 125));

    // Empty text counts as success and clears the picture loaded before; text that isn't base64 is
    // a failure.
    EXPECT_TRUE(image.LoadBase64(""));
    EXPECT_TRUE(image.IsNull());
    EXPECT_FALSE(image.LoadBase64("kein base64 @@"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(3, 2, QImage::Format_RGB32).save(&buffer, "PNG");
    EXPECT_TRUE(image.LoadBase64(png.toBase64().constData()));
    EXPECT_EQ(image.GetWidth(), 3);
}

/// A JPEG of \p w x \p h with an EXIF orientation.
QByteArray JpegWithOrientation(int w, int h, int orientation)
{
    // Builds the EXIF block by hand and splices it into a JPEG encoded in memory. The literals
    // contain zero bytes, so their lengths are passed explicitly; without them QByteArray would
    // stop at the first zero.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(&buffer, "JPEG");
    // APP1 "Exif", little-endian TIFF with one entry: orientation (SHORT).
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    tiff += QByteArray("\x01\x00", 2);                        // one entry
    tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8); // tag 0x0112, SHORT, count 1
    // The value field is four bytes wide. A little-endian SHORT puts its low byte first, and the
    // three zeros fill the rest.
    tiff += char(orientation);
    tiff += QByteArray("\x00\x00\x00", 3);
    tiff += QByteArray("\x00\x00\x00\x00", 4);                // no next IFD
    QByteArray app1 = QByteArray("Exif\x00\x00", 6) + tiff;
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34. It is
    // stored high byte first, unlike the little-endian TIFF data inside.
    const int len = app1.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(len >> 8);
    segment += char(len & 0xFF);
    segment += app1;
    // The first two bytes are the JPEG start marker, which must stay in front; the new segment
    // goes directly behind it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST_F(BitmapXTest, ImageFilesTurnedUpright)
{
    QTemporaryDir dir;
    struct Case {
        int orientation;
        CSize want;
    };
    // Orientations 6 and 8 are quarter turns, so 40 x 20 becomes 20 x 40. Orientation 3 is a half
    // turn and keeps the size.
    const Case cases[] = {{1, CSize(40, 20)}, {6, CSize(20, 40)}, {8, CSize(20, 40)}, {3, CSize(40, 20)}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(c.orientation));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(JpegWithOrientation(40, 20, c.orientation));
        // Closing flushes the buffered bytes, so the loaders below read a complete file.
        f.close();
        // The painter needs a DC, but the picture comes back as a bitmap of its own, so one pixel
        // is enough.
        CBitmapDC dc(nullptr, 1, 1);
        CGdiplusPainter painter(&dc);
        std::unique_ptr<CNewBitmapX> bitmap = painter.DrawImageFile(path.toUtf8().constData(), RGB(255, 255, 255));
        ASSERT_TRUE(bitmap) << c.orientation;
        EXPECT_EQ(bitmap->GetSize(), c.want) << c.orientation;
        CNewImage image;
        ASSERT_TRUE(image.LoadFile(path.toUtf8().constData(), RGB(255, 255, 255)));
        EXPECT_EQ(image.GetWidth(), c.want.cx);
    }
    CBitmapDC dc(nullptr, 1, 1);
    CGdiplusPainter painter(&dc);
    // A file that can't be read gives a null pointer.
    EXPECT_FALSE(painter.DrawImageFile("/no/such/photo.jpg", RGB(255, 255, 255)));
}

TEST_F(BitmapXTest, AntiAliasedShapes)
{
    CBitmapDC dc(nullptr, 60, 30);
    dc.FillSolidRect(0, 0, 60, 30, RGB(255, 255, 255));
    CGdiplusPainter painter(&dc);
    painter.m_fillColor = RGB(200, 0, 0);
    // The circle is centred in the 40 x 20 box and takes the shorter side as its diameter,
    // covering x from 10 to 30. The probes at x = 5 and 35 lie inside the box but outside the
    // circle.
    painter.DrawCircle(0, 0, 40, 20);   // diameter 20, from x = 10
    EXPECT_EQ(dc.GetPixel(20, 10) & 0xFFFFFF, RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 10) & 0xFFFFFF, RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(35, 10) & 0xFFFFFF, RGB(255, 255, 255));
    painter.m_fillColor = RGB(0, 0, 200);
    // With pen and fill alike, the outline can't show up as a second colour.
    painter.m_penColor = RGB(0, 0, 200);
    painter.FillRoundRect(42, 2, 58, 28);
    EXPECT_EQ(dc.GetPixel(50, 15) & 0xFFFFFF, RGB(0, 0, 200));
    EXPECT_EQ(dc.GetPixel(42, 2) & 0xFFFFFF, RGB(255, 255, 255));   // the corner is round
    // Status 0 is GDI+'s Ok, checked once after both shapes.
    EXPECT_EQ(painter.m_status, 0);
}

}  // namespace
