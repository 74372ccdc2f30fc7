// The popup of a choice list (the bank accounts of the banking page): a
// title, one item per entry, the current entry bold; the chosen entry's
// record id comes back.
#include "CommandHost.h"
#include "MenuItemRect.h"
#include "controls/DesignTable.h"
#include "controls/MetroMenu.h"
#include "controls/UiFonts.h"
#include "foundation/MyArrays.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "platform/TestDriver.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <functional>

namespace {

constexpr UINT kTitleKonto = 205;   // "Konto"

/// Width of the ink of \p text drawn in the menus' bold font, on its own.
int BoldInkWidth(const char* text)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(300, 60, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 300, 60, RGB(240, 240, 240));
    CFont font;
    CreateUiBoldPointFont(font, 100);
    dc.SelectObject(&font);
    dc.SetTextColor(GetDesignColor(30));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(10, 10, text);
    int left = 300, right = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x)
            if ((dc.GetPixel(x, y) & 0xFFFFFF) != RGB(240, 240, 240)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

class ChoiceListPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Bankkonten", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
        m_owner.ShowWindow(SW_SHOW);
        m_list.Add("Volksbank", 7, -1, "0");
        m_list.Add("Sparkasse", 12, 3, "0");
        m_list.Add("PayPal", 21, 5, "1");
        m_list.SortByName();
    }
    void TearDown() override
    {
        m_owner.DestroyWindow();
        TestDriver::Reset();
        ResetDesignTable();
        EXPECT_EQ(CMetroMenu::GetCurrent(), nullptr);
    }
    CWnd m_owner;
    CChoiceList m_list;
};

// The user picks an entry by its name; the title or Cancel choose nothing
// and leave the current id alone.
TEST_F(ChoiceListPopupTest, ReturnsTheChosenRecordId)
{
    struct Case {
        const char* what;
        std::function<void()> answer;
        bool chosen;
        int32_t want;
    };
    const Case cases[] = {
        {"Sparkasse", [] { TestDriver::PushPopupMenuChoice("Sparkasse"); }, true, 12},
        {"PayPal", [] { TestDriver::PushPopupMenuChoice("PayPal"); }, true, 21},
        {"title", [] { TestDriver::PushPopupMenuChoice("Konto"); }, false, 7},
        {"cancel", [] { TestDriver::PushPopupMenuAnswer(0); }, false, 7},
    };
    for (const Case& c : cases) {
        TestDriver::Reset();
        CString items;
        TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) { items = e.text; });
        c.answer();
        int32_t id = 7;
        EXPECT_EQ(m_list.ShowPopup(&m_owner, id, kTitleKonto, 20, 20), c.chosen) << c.what;
        EXPECT_EQ(id, c.want) << c.what;
        EXPECT_EQ(items, "Konto|PayPal|Sparkasse|Volksbank") << c.what;   // title, then by name
        EXPECT_EQ(TestDriver::UnansweredCount(), 0) << c.what;
    }

    // Without a title the entries stand alone.
    TestDriver::Reset();
    CString items;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) { items = e.text; });
    TestDriver::PushPopupMenuChoice("Volksbank");
    int32_t id = 0;
    EXPECT_TRUE(m_list.ShowPopup(&m_owner, id, 0, 20, 20));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(items, "PayPal|Sparkasse|Volksbank");
}

TEST_F(ChoiceListPopupTest, EmptyListShowsNothing)
{
    CChoiceList empty;
    int32_t id = 5;
    EXPECT_FALSE(empty.ShowPopup(&m_owner, id, kTitleKonto, 20, 20));
    EXPECT_EQ(id, 5);
    EXPECT_TRUE(TestDriver::Shown().empty());
}

// As shown: every row carries its text; the current account is the bold
// default item on light grey, the others on the menu background.
TEST_F(ChoiceListPopupTest, RenderedWithTheCurrentEntryBold)
{
    QImage shown;
    CRect rows[4];
    UINT defaultItem = 0;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        for (int i = 0; i < 4; ++i)
            rows[i] = ItemRect(e.popup, i);
        defaultItem = CMetroMenu::GetCurrent()->GetDefaultItem(GMDI_USEDISABLED);
        shown = TestDriver::Grab(e.popup);
    });
    TestDriver::PushPopupMenuAnswer(0);
    int32_t id = 12;   // Sparkasse, the third row
    EXPECT_FALSE(m_list.ShowPopup(&m_owner, id, kTitleKonto, 20, 20));
    ASSERT_FALSE(shown.isNull());
    QDir().mkpath(QStringLiteral("png"));
    shown.save(QStringLiteral("png/choice_list_popup.png"));

    EXPECT_EQ(defaultItem, 13u);   // commands are record ids + 1
    const COLORREF menuBack = GetDesignColor(28);
    for (int i = 0; i < 4; ++i) {
        ASSERT_FALSE(rows[i].IsRectEmpty()) << i;
        const COLORREF edge = PixelAt(shown, rows[i].right - 2, rows[i].CenterPoint().y);
        EXPECT_EQ(edge, i == 2 ? RGB(240, 240, 240) : menuBack) << i;
        CRect text = rows[i];
        text.left += 24;
        text.right -= 3;   // inside the highlight frame
        const CRect ink = InkIn(shown, text, edge);
        EXPECT_FALSE(ink.IsRectEmpty()) << i;
        if (i == 2) {   // the whole name fits, also in bold
            EXPECT_GE(ink.Width(), BoldInkWidth("Sparkasse") - 1);
        }
    }
    // The rows follow the list: the title on top, then by name.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(rows[i].top, rows[i - 1].bottom) << i;
}

}  // namespace
