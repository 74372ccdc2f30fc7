/*
 * Checks the shared design table and the helpers around it against fixed values: flags, ids and
 * colours, command images, palettes, fonts, texts and the gradient. Tests of the table call
 * InitDesignTable first, with a switch for the classic symbols and a scheme number, then read
 * single entries through the getters. The table, the command images and the language index outlive
 * a test, so the fixture puts them back. Colours are COLORREFs with blue in the high byte:
 * 0xA06E46 is RGB(70, 110, 160).
 */
#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "controls/UiHelpers.h"
#include "foundation/AppInfo.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"

#include <gtest/gtest.h>

namespace {

class DesignTableTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearCommandImages(); }
    void TearDown() override
    {
        ResetDesignTable();
        ClearCommandImages();
        // The font test ends with language 6, which would otherwise give later tests the Central
        // European character set.
        SetSprachIndex(0);
    }
};

// The values after start-up with settings.ini at its defaults.
TEST_F(DesignTableTest, StartUpValues)
{
    // Comes before InitDesignTable, so that the flag is there when the table is filled.
    CAppInfo::Get().FillForTarvelio();   // the gradient flag of this program
    InitDesignTable(false, 5);
    const int flags[16] = {1, 2, 120, 1, 1, 0, 2, 0, 1, 0, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(GetDesignFlag(i), flags[i]) << "flag " << i;
    const int ids[22] = {0x6015, 0x6002, 0,      163,    0x6001, 0x6026, 0x601D, 0x6000, 262,    0,      0x6027,
                         0,      0x6030, 0x608F, 32920,  0x6039, 0x6058, 0x6089, 0x608B, 0x608A, 0x608C, 0x608D};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(GetDesignId(i), ids[i]) << "id " << i;
    struct Colour {
        int i;
        COLORREF value;
    };
    const Colour colours[] = {
        {0, 0xFFFFFF},  {1, 0x141414},  {2, 0xA0A0A0},  {3, 0xFFFFFF},  {4, 0xFFFFFF},  {5, 0x141414},
        {6, 0xC8C8C8},  {20, 0xFFFFFF}, {21, 0x141414}, {22, 0xA0A0A0}, {23, 0xF5F5F5}, {24, 0x787878},
        {25, 0xD2D2D2}, {26, 0x1E140A}, {27, 0xFFFFFF}, {28, 0xFFFFFF}, {29, 0xFFFFFF}, {30, 0x141414},
        {31, 0xC8C8C8}, {32, 0xFFFFFF}, {33, 0xA06E46}, {34, 0x808080}, {35, 0x3C3C3C}, {39, 0xFFF4EA},
        {40, 0x1E1E1E}, {51, 0xA06E46}, {52, 0xFFFFFF}, {53, 0xFFFFFF}, {54, 0xC8C8C8}, {55, 0xFFFFFF},
        {56, 0xFFFFFF}, {57, 0x000000}, {58, 0xEBDCD2}, {60, 0x141414}, {63, 0xFFF0E1}, {68, 0x141414},
        {73, 0xFFFFFF}, {76, 0x414141}, {78, 0x008000}, {79, 0x505050}};
    for (const Colour& c : colours)
        EXPECT_EQ(GetDesignColor(c.i), c.value) << "colour " << c.i;
    // Indices outside the table still get an answer: 0 for flags and ids, white for colours.
    EXPECT_EQ(GetDesignFlag(16), 0);
    EXPECT_EQ(GetDesignId(-1), 0);
    EXPECT_EQ(GetDesignColor(80), 0xFFFFFFu);
}

TEST_F(DesignTableTest, ClassicSymbolsKeepTheCompiledStrips)
{
    InitDesignTable(true, 5);
    // With the switch off, StartUpValues expects other values in the same places, such as 262 for
    // id 8 and 0x608F for id 13.
    EXPECT_EQ(GetDesignId(8), 162);
    EXPECT_EQ(GetDesignId(13), 0x607C);
    EXPECT_EQ(GetDesignId(17), 0x6079);
    EXPECT_EQ(GetDesignId(21), 0x6073);
    EXPECT_EQ(GetDesignColor(76), 0xDCB48Cu);
}

TEST_F(DesignTableTest, ColourSchemes)
{
    struct Case {
        int scheme;
        COLORREF accent, accentText, highlight, highlightText;
        int light;
    };
    // The text turns dark on a light accent: white and RGB(220, 140, 70) get 0x141414, while the
    // green RGB(50, 120, 20) gets white.
    const Case cases[] = {
        {5, 0x3C3C3C, 0xFFFFFF, 0xA06E46, 0xFFFFFF, 0},
        {0, 0xFFFFFF, 0x141414, 0xA06E46, 0xFFFFFF, 1},
        {3, 0x147832, 0xFFFFFF, 0x147832, 0xFFFFFF, 0},
        {4, 0x468CDC, 0x141414, 0x468CDC, 0x141414, 0},
        {9, 0x64283C, 0xFFFFFF, 0x64283C, 0xFFFFFF, 0},   // held to 6
    };
    for (const Case& c : cases) {
        // The table is filled again without a reset in between, so a scheme has to overwrite what
        // the one before it left.
        InitDesignTable(false, c.scheme);
        EXPECT_EQ(GetDesignColor(35), c.accent) << c.scheme;
        EXPECT_EQ(GetDesignColor(73), c.accentText) << c.scheme;
        EXPECT_EQ(GetDesignColor(33), c.highlight) << c.scheme;
        EXPECT_EQ(GetDesignColor(51), c.highlight) << c.scheme;
        EXPECT_EQ(GetDesignColor(52), c.highlightText) << c.scheme;
        EXPECT_EQ(GetDesignFlag(12), c.light) << c.scheme;
        EXPECT_EQ(GetDesignFlag(9), 0);
    }
}

TEST_F(DesignTableTest, CommandImages)
{
    EXPECT_EQ(GetCommandImage(0), -1);   // free entries hold command 0
    EXPECT_EQ(GetCommandImage(32829), -1);
    SetCommandImage(100, 1);
    SetCommandImage(101, 2);
    SetCommandImage(100, 0);   // command 100 is freed again ...
    SetCommandImage(102, 3);
    SetCommandImage(101, 7);   // ... an existing command is replaced in place
    EXPECT_EQ(GetCommandImage(101), 7);
    EXPECT_EQ(GetCommandImage(102), 3);
    ClearCommandImages();
    // Commands start at 1, because command 0 stands for a free entry.
    for (UINT c = 1; c <= kCommandImageCount; ++c)
        SetCommandImage(c, c % 100);
    SetCommandImage(5000, 9);   // full: ignored
    EXPECT_EQ(GetCommandImage(5000), -1);
    SetCommandImage(3, 44);     // an existing one still changes
    EXPECT_EQ(GetCommandImage(3), 44);
}

TEST_F(DesignTableTest, Palettes)
{
    EXPECT_EQ(GetRowColor(0), 0xFFFFFFu);
    EXPECT_EQ(GetRowColor(8), 0xF5F5F5u);
    EXPECT_EQ(GetRowColor(23), 0x78AAF5u);
    // Index 23 still has a colour of its own; 24 and -1 fall outside and give white.
    EXPECT_EQ(GetRowColor(24), 0xFFFFFFu);
    EXPECT_EQ(GetRowColor(-1), 0xFFFFFFu);
    EXPECT_EQ(GetDesignMarkColor(4), 0xD6D6FFu);
    EXPECT_EQ(GetHighlightColor(1), 0xFFCCAAu);
    EXPECT_EQ(GetHighlightColor(8), 0xFFFFFFu);
}

TEST_F(DesignTableTest, PolishFontsUseTheCentralEuropeanSet)
{
    for (int language : {0, 2, 6}) {
        SetSprachIndex(language);
        CFont a, b, c;
        ASSERT_TRUE(CreateUiPointFont(a, 90));
        ASSERT_TRUE(CreateUiBoldPointFont(b, 90));
        LOGFONT lf;
        // Covers the third way to a font, through a LOGFONT that is filled first and then handed
        // on; the character set is checked on the finished fonts.
        GetUiLogFont(&lf, 120);
        ASSERT_TRUE(CreateUiFontIndirect(c, lf));
        for (CFont* f : {&a, &b, &c}) {
            LOGFONT got;
            f->GetLogFont(&got);
            if (language == 6)
                EXPECT_EQ(got.lfCharSet, EASTEUROPE_CHARSET);
            else
                EXPECT_NE(got.lfCharSet, EASTEUROPE_CHARSET);
        }
        LOGFONT bold;
        b.GetLogFont(&bold);
        EXPECT_EQ(bold.lfWeight, FW_BOLD);
    }
    EXPECT_EQ(GetUiFontName(), "Segoe UI");
}

TEST_F(DesignTableTest, Texts)
{
    EXPECT_EQ(FormatString("%d-%s", 7, "x"), "7-x");
    // The expected text uses the formatter itself, so the test checks that both placeholders are
    // replaced, not how an amount looks.
    EXPECT_EQ(ReplaceBetragPlaceholder("A [BETRAG] B [BETRAG]", 123456),
              "A " + FormatBetragGroupedWaehrung(123456) + " B " + FormatBetragGroupedWaehrung(123456));
    EXPECT_EQ(FormatBetragText(500), "Nur Buchung \xFC" "ber " + FormatBetragGroupedWaehrung(500) + " anzeigen");
    // Starts with a text, so that the empty result shows that the call has cleared it.
    CString out = "alt";
    FormatStringResource(out, 64999, 1);
    EXPECT_EQ(out, "");   // no such string: empty, not the format of an empty string
}

TEST_F(DesignTableTest, GradientFill)
{
    CBitmapDC dc(nullptr, 4, 10);
    FillGradientRect(&dc, RGB(0, 0, 0), RGB(200, 100, 50), 0, 0, 4, 10);
    EXPECT_EQ(dc.GetPixel(0, 0) & 0xFFFFFF, RGB(0, 0, 0));
    const COLORREF last = dc.GetPixel(0, 9) & 0xFFFFFF;
    // The last row need not reach the end colour: at 200 / 10 = 20 a row, row 9 has 180, which is
    // within 21.
    EXPECT_NEAR(GetRValue(last), 200, 21);
    EXPECT_LT(GetRValue(dc.GetPixel(0, 3)), GetRValue(dc.GetPixel(0, 6)));
    // Bottom colour 1: the given colour at the bottom, 1.1 times lighter on top.
    FillGradientRect(&dc, RGB(100, 200, 240), 1, 0, 0, 4, 10);
    // 100 and 200 become 110 and 220; 240 would become 264 and is held to 255.
    EXPECT_EQ(dc.GetPixel(0, 0) & 0xFFFFFF, RGB(110, 220, 255));
}

}  // namespace
