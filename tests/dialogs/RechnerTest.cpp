#include "controls/DesignTable.h"
#include "dialogs/RechnerLogik.h"
#include "dialogs/UniRechnerDlg.h"
#include "foundation/Money.h"
#include "platform/TestDriver.h"
#include "tests/dialogs/DialogChecks.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// Runs keys on the calculator: digits and "." type, "+ - x /" operate,
/// "=" computes, "%" takes the percentage, "C" and "L" clear (CL).
CRechnerLogik RunKeys(const char* keys)
{
    CRechnerLogik r;
    for (const char* k = keys; *k; ++k) {
        switch (*k) {
        case '+': r.ApplyOperator(CRechnerLogik::kAdd); break;
        case '-': r.ApplyOperator(CRechnerLogik::kSubtract); break;
        case 'x': r.ApplyOperator(CRechnerLogik::kMultiply); break;
        case '/': r.ApplyOperator(CRechnerLogik::kDivide); break;
        case '=': r.ApplyOperator(CRechnerLogik::kEquals); break;
        case '%': r.Percent(); break;
        case 'C': r.Clear(); break;
        case 'L': r.ClearAll(); break;
        default: r.Type(*k); break;
        }
    }
    return r;
}

TEST(RechnerLogikTest, KeySequences)
{
    struct Case {
        const char* keys;
        const char* display;
        int32_t betrag;   ///< of the result
    };
    const Case kCases[] = {
        {"", "0", 0},
        {"123", "123", 0},                       // typed, nothing computed yet
        {"1234567890123", "123456789012", 0},    // the thirteenth character is ignored
        {"1.2.3=", "1.2", 120},                  // read up to the second point
        {"7==", "7", 700},
        {"7+=", "7", 700},                       // nothing typed after "+"
        {"7+x5=", "35", 3500},                   // a second operator only replaces the first
        {"0.1+0.2=", "0.3", 30},
        {"2+3x4=", "20", 2000},                  // left to right
        {"10-12.5=", "-2.5", -250},
        {"5-7.25=", "-2.25", -225},
        {"12.5=", "12.5", 1250},
        {"30=", "30", 3000},
        {".5x3=", "1.5", 150},
        {"200x15%", "30", 3000},
        {"1234.56%", "12.35", 1235},
        {"10/0=", "0", 0},                       // division by zero gives 0
        {"0/5=", "0", 0},
        {"30=C5", "305", 0},                     // "C" lets digits be typed onto the result
        {"30=C5=", "305", 30500},
        {"30C5", "5", 0},                        // nothing computed yet: nothing to type onto
        {"30+4L", "0", 0},
        {"30+4L5=", "5", 500},
        // Rounding to hundredths, half away from zero, in decimal.
        {"10/3=", "3.33", 333},
        {"2/3=", "0.67", 67},
        {"1/8=", "0.13", 13},
        {"10.7x0.25=", "2.68", 268},             // 2.675: binary 2.67499... must not round down
        {"2.675=", "2.68", 268},
        {"1.005=", "1.01", 101},
        {"0-0.004=", "0", 0},                    // no negative zero
        {"0-0.005=", "-0.01", -1},
        {"19.99x3=", "59.97", 5997},
        {"1000000x1000=", "1000000000", 0},      // beyond an amount: nothing to hand over
    };
    for (const Case& c : kCases) {
        const CRechnerLogik r = RunKeys(c.keys);
        EXPECT_EQ(r.GetDisplay(), c.display) << c.keys;
        EXPECT_EQ(r.GetBetrag(), c.betrag) << c.keys;
    }
}

TEST(RechnerLogikTest, ResultTextsAndAmounts)
{
    struct Format {
        double value;
        const char* text;
    };
    const Format kFormats[] = {{12.50, "12.5"}, {30.0, "30"}, {0.0, "0"},          {-7.25, "-7.25"},
                               {0.999, "1"},    {-0.005, "-0.01"}, {123456789.675, "123456789.68"}};
    for (const Format& f : kFormats)
        EXPECT_EQ(CRechnerLogik::FormatResult(f.value), f.text) << f.value;

    struct Amount {
        const char* text;
        bool fits;
        int32_t betrag;
    };
    const Amount kAmounts[] = {{"30", true, 3000},          {"12.5", true, 1250},   {"-7.25", true, -725},
                               {"", true, 0},               {"5.", true, 500},      {"21474836.47", true, 2147483647},
                               {"-21474836.48", true, INT32_MIN}, {"21474836.48", false, 0}};
    for (const Amount& a : kAmounts) {
        CRechnerLogik r;
        for (const char* k = a.text; *k; ++k)
            if (*k != '-')
                r.Type(*k);
        if (a.text[0] == '-') {   // a negative result: 0 - the number
            r = CRechnerLogik();
            r.Type('0');
            r.ApplyOperator(CRechnerLogik::kSubtract);
            for (const char* k = a.text + 1; *k; ++k)
                r.Type(*k);
        }
        r.ApplyOperator(CRechnerLogik::kEquals);
        int32_t betrag = 77;
        EXPECT_EQ(r.GetBetrag(betrag), a.fits) << a.text;
        EXPECT_EQ(betrag, a.betrag) << a.text;
    }
}

class RechnerDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        GetDecimalMark(",");
    }
    void TearDown() override { ResetDesignTable(); }
};

CString Display(CDialog& d) { return d.GetDlgItem(IDC_RECHNER_ANZEIGE)->GetWindowTextString(); }

// Buttons and keys reach the calculator; "=" stays open, "OK" hands over
// the result in hundredths.
TEST_F(RechnerDlgTest, TakesTheResultOver)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        for (UINT id : {49324u, 49325u, UINT(IDC_RECHNER_KOMMA), 49328u})   // 1 2 , 5
            TestDriver::Click(d.GetDlgItem(id));
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(Display(d), "12,5");   // the user's decimal mark
        TestDriver::Click(d.GetDlgItem(IDC_RECHNER_MAL));
        TestDriver::PressKey('3');
        TestDriver::PressKey(VK_RETURN);   // "=": computes, stays open
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(Display(d), "37,5");
        EXPECT_TRUE(::IsWindow(d.GetSafeHwnd()));
        TestDriver::PressKey(VK_ADD);
        TestDriver::PressKey('1');
        ASSERT_TRUE(PostedMessagesHandled());   // keys arrive as posted commands, before the click
        TestDriver::Click(d.GetDlgItem(IDC_RECHNER_KOMMA));
        TestDriver::PressKey('0');
        TestDriver::PressKey('5');
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(Display(d), "1,05");
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "dialogs_rechner.png"));
        // The result stands at the right end of the display; the clearing
        // keys are coloured apart from the digits.
        const QImage shown = TestDriver::Grab(&d);
        CRect display = ClientRectOf(&d, d.GetDlgItem(IDC_RECHNER_ANZEIGE));
        display.DeflateRect(4, 4);
        const COLORREF field = PixelAt(shown, display.left + 2, display.CenterPoint().y);
        const int middle = display.CenterPoint().x;
        EXPECT_GT(InkIn(shown, CRect(middle, display.top, display.right, display.bottom), field), 0);
        EXPECT_EQ(InkIn(shown, CRect(display.left, display.top, middle, display.bottom), field), 0);
        const CRect clear = ClientRectOf(&d, d.GetDlgItem(IDC_RECHNER_CL));
        const CRect seven = ClientRectOf(&d, d.GetDlgItem(49324));
        EXPECT_NE(PixelAt(shown, clear.left + 4, clear.CenterPoint().y), PixelAt(shown, seven.left + 4, seven.CenterPoint().y));
        TestDriver::Click(d.GetDlgItem(IDC_RECHNER_UEBERNEHMEN));
    });
    int32_t betrag = 0;
    EXPECT_TRUE(RunCalculator(betrag, nullptr));
    EXPECT_EQ(betrag, 3855);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The keys of the number pad and of the main keyboard; arrows and Delete
// are no calculator keys.
TEST_F(RechnerDlgTest, KeyTable)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto press = [&d](UINT vk) {
            MSG msg{d.GetSafeHwnd(), WM_KEYDOWN, vk, 1, 0, {}};
            return static_cast<CWnd&>(d).PreTranslateMessage(&msg) != FALSE;
        };
        struct Case {
            std::vector<UINT> keys;
            const char* display;
        };
        const Case kCases[] = {
            {{VK_NUMPAD4, VK_NUMPAD2, VK_DECIMAL, VK_NUMPAD5}, "42,5"},
            {{VK_MULTIPLY, '2', VK_RETURN}, "85"},
            {{VK_DIVIDE, VK_NUMPAD4, VK_RETURN}, "21,25"},
            {{VK_SUBTRACT, '1', VK_OEM_COMMA, '2', '5', VK_RETURN}, "20"},
            {{VK_OEM_MINUS, '5', VK_OEM_PERIOD, '5', VK_RETURN}, "14,5"},
            {{VK_OEM_PLUS, '1', VK_RETURN}, "15,5"},
        };
        for (const Case& c : kCases) {
            for (UINT vk : c.keys)
                EXPECT_TRUE(press(vk)) << vk;
            ASSERT_TRUE(PostedMessagesHandled());   // the keys arrive as posted commands
            EXPECT_EQ(Display(d), c.display);
        }
        for (UINT vk : {UINT(VK_LEFT), UINT(VK_DELETE), UINT(VK_SNAPSHOT)})
            EXPECT_FALSE(press(vk)) << vk;
        ASSERT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(Display(d), "15,5");
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    int32_t betrag = 0;
    EXPECT_FALSE(RunCalculator(betrag, nullptr));
}

// Escape hands nothing over; a result too large for an amount keeps the
// calculator open.
TEST_F(RechnerDlgTest, CancelAndTooLarge)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::PressKey('9');
        TestDriver::PressKey(VK_ESCAPE);
        (void)d;
    });
    int32_t betrag = 4711;
    EXPECT_FALSE(RunCalculator(betrag, nullptr));
    EXPECT_EQ(betrag, 4711);

    TestDriver::PushDialogAnswer([](CDialog& d) {
        for (int i = 0; i < 9; ++i)
            TestDriver::PressKey('9');
        ASSERT_TRUE(PostedMessagesHandled());
        TestDriver::Click(d.GetDlgItem(IDC_RECHNER_MAL));
        TestDriver::PressKey('9');
        TestDriver::PressKey(VK_RETURN);
        ASSERT_TRUE(PostedMessagesHandled());
        d.SendMessage(WM_COMMAND, IDC_RECHNER_UEBERNEHMEN);
        EXPECT_TRUE(::IsWindow(d.GetSafeHwnd()));
        EXPECT_EQ(Display(d), "8999999991");
        d.PostMessage(WM_COMMAND, IDC_RECHNER_CL);
        d.PostMessage(WM_COMMAND, 49328);   // 5
        d.PostMessage(WM_COMMAND, IDC_RECHNER_UEBERNEHMEN);
    });
    EXPECT_TRUE(RunCalculator(betrag, nullptr));
    EXPECT_EQ(betrag, 500);
}

}  // namespace
