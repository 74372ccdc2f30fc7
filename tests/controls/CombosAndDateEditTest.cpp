#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/AutoComboBox.h"
#include "controls/AutoComboBox2.h"
#include "controls/BitmapCombo.h"
#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DateEditCtrl.h"
#include "controls/DesignTable.h"
#include "dialogs/NewDialog.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/TestDriver.h"
#include "tests/foundation/TestClock.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

class CombosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestDriver::Reset();
        InitDesignTable(false, 5);
        SetDatumFormat(0);
        ASSERT_TRUE(m_dlg.Create(IDD_CTRL_COMBOS, nullptr));
        m_dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        SetDatumFormat(0);
        ResetDesignTable();
    }

    CBitmapCombo* Bitmaps() { return dynamic_cast<CBitmapCombo*>(m_dlg.GetDlgItem(IDC_CB_BITMAP)); }

    PinnedClock m_clock{2024, 3, 15, 10, 0};
    CNewDialog m_dlg{IDD_CTRL_COMBOS, nullptr};
};

/// Pixels of \p image darker than \p limit in each channel.
int DarkPixels(const QImage& image, int limit = 100)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const COLORREF c = PixelAt(image, x, y);
            n += GetRValue(c) < limit && GetGValue(c) < limit && GetBValue(c) < limit ? 1 : 0;
        }
    return n;
}

/// Item \p index drawn by the combo into a white strip (state: ODS_* bits).
QImage DrawnItem(CBitmapCombo* combo, int index, UINT state = 0)
{
    const int width = 200, height = combo->m_itemHeight;
    CBitmapDC mem(nullptr, width, height);
    mem.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = UINT(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = combo->GetSafeHwnd();
    dis.hDC = &mem;
    dis.rcItem = CRect(0, 0, width, height);
    dis.itemData = combo->GetItemData(index);
    combo->DrawItem(&dis);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = mem.GetPixel(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

// The factory turns an owner-drawn drop-down list into the picture combo
// with the symbol strip; each item's low byte chooses its picture.
TEST_F(CombosTest, FactoryMakesPictureCombo)
{
    CBitmapCombo* combo = Bitmaps();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->m_autoDelete);
    // The strip of design id 3 is drawn by the lists; these use the command symbols.
    combo->m_images.DeleteImageList();
    combo->SetImages(kSymbolsLight);
    ASSERT_NE(combo->m_images.GetSafeHandle(), nullptr);
    EXPECT_GT(combo->m_images.GetImageCount(), 10);
    EXPECT_EQ(combo->m_itemHeight, combo->m_imageSize + 4);
    EXPECT_EQ(combo->GetItemHeight(-1), combo->m_itemHeight);

    // Plain text without a valid picture: the text starts where it would
    // start with one, so the items stay aligned.
    const int plain = combo->AddString("Bank");
    combo->SetItemData(plain, 256 * 7 + 255);
    const int pictured = combo->AddString("Bank");
    combo->SetItemData(pictured, 256 * 7 + 6);
    const CRect noPicture = InkBounds(DrawnItem(combo, plain), RGB(255, 255, 255));
    const CRect withPicture = InkBounds(DrawnItem(combo, pictured), RGB(255, 255, 255));
    EXPECT_LT(withPicture.left, noPicture.left);   // the picture stands before the text
    EXPECT_EQ(withPicture.right, noPicture.right);
}

// The field and the items of a list as the drop-down shows them: pictures
// only where an item has one, the selected item in the highlight colour,
// the line item as a line, the greyed item lighter than the others.
TEST_F(CombosTest, PictureComboRendered)
{
    CBitmapCombo* combo = Bitmaps();
    ASSERT_NE(combo, nullptr);
    combo->m_images.DeleteImageList();
    combo->SetImages(kSymbolsLight);
    struct Item {
        const char* text;
        int image;
    };
    const Item kItems[] = {{"<b>Konten", 255},        {"<tab>Kasse", 66},       {"<tab>Bank", 63},
                           {"<line>", 255},           {"<b>Berichte", 255},     {"<tab>Einnahmen", 60},
                           {"<tab><gray>Archiv (leer)", 46}, {"Drucken<n>", 9}};
    for (const Item& item : kItems)
        combo->SetItemData(combo->AddString(item.text), DWORD_PTR(256 * 3 + item.image));
    combo->SetCurSel(2);
    const QImage dialog = TestDriver::Grab(&m_dlg);
    CRect field;
    combo->GetWindowRect(&field);
    m_dlg.ScreenToClient(&field);
    // A band through the middle of the field: the picture, then "Bank".
    const int size = combo->m_imageSize, mid = field.CenterPoint().y;
    const COLORREF fieldFill = PixelAt(dialog, field.left + 3 * size / 2 + 60, mid - size / 2);
    EXPECT_FALSE(InkIn(dialog, CRect(field.left + 2, mid - 3, field.left + size, mid + 3), fieldFill).IsRectEmpty());
    EXPECT_FALSE(InkIn(dialog, CRect(field.left + 3 * size / 2 + 2, mid - 3, field.left + 3 * size / 2 + 40, mid + 3),
                       fieldFill)
                     .IsRectEmpty());
    EXPECT_TRUE(TestDriver::RenderToPng(&m_dlg, "controls_bitmapcombo.png"));

    const int count = combo->GetCount(), h = combo->m_itemHeight;
    QImage list(200, count * h, QImage::Format_RGB32);
    QPainter painter(&list);
    for (int i = 0; i < count; ++i)
        painter.drawImage(0, i * h, DrawnItem(combo, i, i == 2 ? UINT(ODS_SELECTED) : 0u));
    painter.end();
    EXPECT_TRUE(list.save("controls_bitmapcombo_list.png"));
    const COLORREF white = RGB(255, 255, 255);
    for (int i = 0; i < count; ++i) {
        const COLORREF fill = i == 2 ? GetDesignColor(51) : white;
        EXPECT_EQ(PixelAt(list, 197, i * h + h / 2), fill) << i;
        const CRect picture(size / 4, i * h + 1, size / 4 + size, i * h + h - 1);
        EXPECT_EQ(InkIn(list, picture, fill).IsRectEmpty(), kItems[i].image == 255) << i;
        const CRect text(3 * size / 2, i * h + 1, 190, i * h + h - 1);
        EXPECT_FALSE(InkIn(list, text, fill).IsRectEmpty()) << i;
    }
    EXPECT_EQ(PixelAt(list, 120, 3 * h + h / 2), GetDesignColor(6));   // the line item
    const int grey = Luminance(StrongestInk(list, CRect(2 * size, 6 * h, 190, 7 * h), white));
    const int plain = Luminance(StrongestInk(list, CRect(2 * size, 1 * h, 190, 2 * h), white));
    EXPECT_GT(grey, plain + 40);
}

// "<tab>" indents, "<b>" is bold, "<line>" draws only a line, "<gray>" greys
// the text unless the item is selected, "<n>" vanishes.
TEST_F(CombosTest, ItemMarks)
{
    CBitmapCombo* combo = Bitmaps();
    ASSERT_NE(combo, nullptr);
    combo->m_images.DeleteImageList();   // text only: the marks alone decide
    const int plain = combo->AddString("Kasse");
    const int tabBold = combo->AddString("<tab><b>Kasse");
    const int line = combo->AddString("<line>Kasse");
    const int gray = combo->AddString("<gray>Kas<n>se");
    for (int i = 0; i < combo->GetCount(); ++i)
        combo->SetItemData(i, 255);

    const QImage plainImg = DrawnItem(combo, plain);
    const CRect plainInk = InkBounds(plainImg, RGB(255, 255, 255));
    const QImage tabBoldImg = DrawnItem(combo, tabBold);

    const CRect tabBoldInk = InkBounds(tabBoldImg, RGB(255, 255, 255));
    EXPECT_GE(tabBoldInk.left - plainInk.left, combo->m_imageSize / 2 - 1);
    EXPECT_GT(DarkPixels(tabBoldImg), DarkPixels(plainImg));

    const QImage lineImg = DrawnItem(combo, line);

    const CRect lineInk = InkBounds(lineImg, RGB(255, 255, 255));
    EXPECT_LE(lineInk.Height(), 2);
    EXPECT_EQ(PixelAt(lineImg, lineInk.CenterPoint().x, lineInk.top), GetDesignColor(6));

    const QImage grayImg = DrawnItem(combo, gray);
    EXPECT_EQ(DarkPixels(grayImg, 100), 0);     // 0x6E6E6E and lighter
    EXPECT_GT(DarkPixels(grayImg, 120), 0);
    EXPECT_EQ(InkBounds(grayImg, RGB(255, 255, 255)).Width(), plainInk.Width());   // "<n>" left out

    // Selected: the highlight, the text in its contrasting colour, not grey.
    const QImage selected = DrawnItem(combo, gray, ODS_SELECTED);
    EXPECT_EQ(PixelAt(selected, 1, 1), GetDesignColor(51));
    const COLORREF contrast = GetContrastTextColor(GetDesignColor(51));
    int inContrast = 0;
    for (int x = 0; x < selected.width(); ++x)
        for (int y = 0; y < selected.height(); ++y)
            inContrast += PixelAt(selected, x, y) == contrast ? 1 : 0;
    EXPECT_GT(inContrast, 10);
}

// A letter selects the next item beginning with it, wrapping to the top,
// without telling the parent.
TEST_F(CombosTest, TypeAhead)
{
    CBitmapCombo* combo = Bitmaps();
    ASSERT_NE(combo, nullptr);
    for (const char* text : {"Kasse", "<b>Bank", "<tab>Bankkonto 2", "Bar", "<gray>kredit", "Zinsen"})
        combo->AddString(text);
    struct Case {
        int selected;
        UINT key;
        int expected;
    };
    const Case kCases[] = {
        {0, 'B', 1}, {1, 'B', 2}, {3, 'B', 1},   // wraps
        {5, 'Z', 5},                            // the only match stays
        {1, 'K', 0},                            // "<gray>kredit" does not begin with the letter
        {-1, 'K', 0},                           // nothing selected: item 0 counts
        {2, 'Q', 2},                            // no match: unchanged
    };
    for (const Case& c : kCases) {
        combo->SetCurSel(c.selected);
        combo->SendMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(combo->GetCurSel(), c.expected) << c.selected << " " << char(c.key);
    }
}

TEST_F(CombosTest, AutoComboWords)
{
    EXPECT_EQ(GetAutoComboBucket("0815"), 0);
    EXPECT_EQ(GetAutoComboBucket("Zins"), 0);
    EXPECT_EQ(GetAutoComboBucket("zins"), 0);
    EXPECT_EQ(GetAutoComboBucket("Auto"), 25);
    EXPECT_EQ(GetAutoComboBucket("auto"), 25);
    EXPECT_EQ(GetAutoComboBucket("7 Tage"), 7);
    EXPECT_EQ(GetAutoComboBucket("\xC4rger"), 36);
    EXPECT_EQ(GetAutoComboBucket(""), 36);

    CAutoComboBox combo;
    ASSERT_TRUE(combo.Attach(&m_dlg));
    EXPECT_EQ(combo.AddWord("miete"), 0);
    EXPECT_EQ(combo.AddWord("Miete"), -1);
    EXPECT_EQ(combo.AddWord(""), -1);
    EXPECT_EQ(combo.AddWord("Mietnebenkosten"), 1);
    EXPECT_EQ(combo.GetCount(), 2);
    combo.UnsubclassWindow();
}

// Typing completes with the first entry and selects the completed part;
// typing on replaces it, deleting does not complete.
TEST_F(CombosTest, AutoComboCompletes)
{
    CAutoComboBox combo;
    ASSERT_TRUE(combo.Attach(&m_dlg));
    for (const char* w : {"Miete", "Mietnebenkosten", "Porto"})
        combo.AddWord(w);
    combo.SetFocus();
    TestDriver::TypeText(&combo, "mi");
    EXPECT_EQ(combo.GetWindowTextString(), "Miete");
    TestDriver::TypeText(&combo, "etn");
    EXPECT_EQ(combo.GetWindowTextString(), "Mietnebenkosten");
    TestDriver::PressKey(VK_BACK, false, false, false, &combo);   // removes the completed part
    EXPECT_EQ(combo.GetWindowTextString(), "Mietn");
    TestDriver::PressKey(VK_BACK, false, false, false, &combo);
    EXPECT_EQ(combo.GetWindowTextString(), "Miet");
    TestDriver::TypeText(&combo, "x");
    EXPECT_EQ(combo.GetWindowTextString(), "Mietx");
    combo.UnsubclassWindow();
}

// The account combo shows only entries beginning with the typed text: by
// number for digits, by name otherwise, ignoring case.
TEST_F(CombosTest, AccountComboFilters)
{
    CAutoComboBox2 combo;
    ASSERT_TRUE(combo.SubclassDlgItem(IDC_CB_KONTO, &m_dlg));
    combo.AddEntry(1000, "Kasse");
    combo.AddEntry(1200, "Bank");
    combo.AddEntry(4400, "Erl\xF6se");
    combo.AddEntry(4980, "Bankgeb\xFChren");
    combo.AddEntry(0, "Ohne Konto");
    EXPECT_EQ(combo.GetCount(), 0);   // adding fills only the two lists

    struct Case {
        const char* typed;
        std::vector<CString> shown;
    };
    const Case kCases[] = {
        {"4", {"4400 Erl\xF6se", "4980 Bankgeb\xFChren"}},
        {"ba", {"Bank 1200", "Bankgeb\xFChren 4980"}},
        {"BANKG", {"Bankgeb\xFChren 4980"}},
        {"", {"1000 Kasse", "1200 Bank", "4400 Erl\xF6se", "4980 Bankgeb\xFChren", "Ohne Konto"}},
        {"x", {}},
    };
    for (const Case& c : kCases) {
        combo.SetWindowText("kept");
        EXPECT_EQ(combo.FilterList(c.typed), int(c.shown.size())) << c.typed;
        std::vector<CString> shown;
        for (int i = 0; i < combo.GetCount(); ++i)
            shown.push_back(combo.GetLBText(i));
        EXPECT_EQ(shown, c.shown) << c.typed;
        EXPECT_EQ(combo.GetWindowTextString(), "kept");
    }

    // Typed: the list follows and the text is completed.
    combo.SetWindowText("");
    combo.SetFocus();
    TestDriver::TypeText(&combo, "Ba");
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetWindowTextString(), "Bank 1200");
    combo.ShowDropDown(FALSE);
    combo.UnsubclassWindow();
}

class DateEditTest : public CombosTest
{
protected:
    void SetUp() override
    {
        CombosTest::SetUp();
        ASSERT_TRUE(m_edit.SubclassDlgItem(IDC_CB_DATUM, &m_dlg));
        m_edit.SetFocus();
    }
    void TearDown() override
    {
        m_edit.UnsubclassWindow();
        CombosTest::TearDown();
    }
    /// Whether the edit took the key.
    bool Key(UINT vk)
    {
        MSG msg{m_edit.GetSafeHwnd(), WM_KEYDOWN, vk, 1, 0, {}};
        return m_edit.PreTranslateMessage(&msg) != FALSE;
    }
    DateEditCtrl m_edit;
};

// Plus and minus move the date a day in the formats with "." and "/";
// typed short forms are read first.
TEST_F(DateEditTest, PlusAndMinusMoveTheDate)
{
    struct Case {
        int format;
        const char* typed;
        UINT key;
        const char* shown;
    };
    const Case kCases[] = {
        {0, "31.12.2024", VK_ADD, "01.01.2025"},
        {0, "01.03.2024", VK_SUBTRACT, "29.02.2024"},
        {0, "1.3", VK_OEM_PLUS, "02.03.2024"},          // the year of today
        {0, "140325", VK_OEM_MINUS, "13.03.2025"},
        {2, "28/02/2023", VK_ADD, "01/03/2023"},
        {3, "12/31/2024", VK_ADD, "01/01/2025"},
        {0, "Kasse", VK_ADD, "Kasse"},                   // no date: taken, nothing changes
        {0, "", VK_SUBTRACT, ""},
    };
    for (const Case& c : kCases) {
        SetDatumFormat(c.format);
        m_edit.SetWindowText(c.typed);
        EXPECT_TRUE(Key(c.key)) << c.typed;
        EXPECT_EQ(m_edit.GetWindowTextString(), c.shown) << c.typed;
    }
    // Through the keyboard as a person presses it.
    SetDatumFormat(0);
    m_edit.SetWindowText("28.02.2024");
    TestDriver::PressKey(VK_ADD);
    TestDriver::PressKey(VK_ADD);
    EXPECT_EQ(m_edit.GetWindowTextString(), "01.03.2024");
    EXPECT_TRUE(TestDriver::RenderToPng(&m_dlg, "controls_dateedit.png"));
}

// In the formats with "-" the keys reach the edit and type.
TEST_F(DateEditTest, HyphenFormatsType)
{
    for (int format : {1, 4, 5}) {
        SetDatumFormat(format);
        m_edit.SetWindowText("2024-03-01");
        EXPECT_FALSE(Key(VK_SUBTRACT)) << format;
        EXPECT_FALSE(Key(VK_OEM_PLUS)) << format;
        EXPECT_EQ(m_edit.GetWindowTextString(), "2024-03-01");
    }
    SetDatumFormat(5);
    m_edit.SetWindowText("2024");
    m_edit.SetSel(4, 4);
    TestDriver::TypeText(&m_edit, "-");
    EXPECT_EQ(m_edit.GetWindowTextString(), "2024-");
}

}  // namespace
