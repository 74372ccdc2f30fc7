// A dialog whose template controls the factory replaces by the own buttons,
// check boxes, group box, edit, combo box, spin, tab strip, toggle, line,
// text window and button bar; rendered in two designs for a look.
#include "data/controls_test.h"

#include "CommandHost.h"
#include "controls/ButtonBar.h"
#include "controls/ColoredButton.h"
#include "controls/DesignButton.h"
#include "controls/DesignTable.h"
#include "controls/EditCtrl.h"
#include "controls/GroupButtonCtrl.h"
#include "controls/IconBtn.h"
#include "controls/LineCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/NewCheckBox.h"
#include "controls/NewSpinCtrl.h"
#include "controls/TextWnd.h"
#include "controls/ToggleCtrl.h"
#include "controls/XComboBox.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/NewDialog.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Finds a control by its id and returns it as T, or null when the object behind the window is of
// another class. The tests use both outcomes: a result proves that the factory made the control a
// T, null that it did not.
template <class T>
T* Item(CWnd& d, int id)
{
    return dynamic_cast<T*>(CWnd::FromHandle(::GetDlgItem(d.GetSafeHwnd(), id)));
}

// The design table is shared between tests, and these tests overwrite its flags and colours, so it
// is put back afterwards. The test driver is reset beforehand, so that no queued dialog answer is
// left over.
class ConvertedDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { TestDriver::Reset(); }
    void TearDown() override { ResetDesignTable(); }

    /// Fills the controls as a dialog would after its base set-up.
    static void Fill(CDialog& d)
    {
        // Cast to the standard class, because Fill also serves the classic design, where the list
        // does not become an XComboBox.
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_FC_KONTO));
        for (const char* k : {"1000 Kasse", "1200 Bank", "1800 Privat"})
            combo->AddString(k);
        // Selects "1200 Bank", counted from 0; the flat design test steps down from here.
        combo->SetCurSel(1);
        d.SetDlgItemText(IDC_FC_NAME, "B\xFCromaterial");
        Item<CNewCheckBox>(d, IDC_FC_BELEG)->m_state = 1;
        Item<CNewCheckBox>(d, IDC_FC_DREI)->m_state = 2;
        Item<XToggleCtrl>(d, IDC_FC_TOGGLE)->SetWindowText("true");
        auto* bar = Item<CButtonBar>(d, IDC_FC_BAR);
        // The first button gets a menu and the third is disabled; index 2 is the last one, since
        // the template's bar has three buttons.
        bar->m_menus[0] = IDR_BAR_MENU;
        bar->m_disabled[2] = 1;
        d.Invalidate();
    }
};

TEST_F(ConvertedDialogTest, ClassicDesign)
{
    InitDesignTable(false, 5);
    CNewDialog dlg(IDD_CTRL_FACTORY, nullptr);
    // Queued before DoModal, which does not return until the dialog ends: the lambda runs on the
    // open dialog and closes it with EndDialog.
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_NE(Item<CMyTabCtrl>(d, IDC_FC_TAB), nullptr);
        EXPECT_NE(Item<CGroupButtonCtrl>(d, IDC_FC_GROUP), nullptr);
        EXPECT_NE(Item<CNewCheckBox>(d, IDC_FC_BELEG), nullptr);
        ASSERT_NE(Item<CNewCheckBox>(d, IDC_FC_DREI), nullptr);
        EXPECT_EQ(Item<CNewCheckBox>(d, IDC_FC_DREI)->m_threeState, 1);
        EXPECT_EQ(Item<CNewCheckBox>(d, IDC_FC_BELEG)->m_threeState, 0);
        EXPECT_NE(Item<CNewSpinCtrl>(d, IDC_FC_SPIN), nullptr);
        EXPECT_NE(Item<XToggleCtrl>(d, IDC_FC_TOGGLE), nullptr);
        EXPECT_NE(Item<CColoredButton>(d, IDC_FC_COLORED), nullptr);
        EXPECT_NE(Item<XIconBtn>(d, IDC_FC_ICON), nullptr);
        EXPECT_NE(Item<CLineCtrl>(d, IDC_FC_LINE), nullptr);
        EXPECT_NE(Item<CTextWnd>(d, IDC_FC_TEXTWND), nullptr);
        EXPECT_NE(Item<CTextWnd>(d, IDC_FC_HEADWND), nullptr);
        EXPECT_NE(Item<CButtonBar>(d, IDC_FC_BAR), nullptr);
        EXPECT_NE(Item<CNewButtonCtrl2>(d, IDOK), nullptr);
        EXPECT_NE(Item<CNewButtonCtrl2>(d, IDCANCEL), nullptr);
        // Without the flat design edits and drop-down lists stay standard.
        EXPECT_EQ(Item<XEditCtrl>(d, IDC_FC_NAME), nullptr);
        EXPECT_EQ(Item<XComboBox>(d, IDC_FC_KONTO), nullptr);
        // A radio button keeps its standard look and its check.
        EXPECT_EQ(Item<CNewButtonCtrl2>(d, IDC_FC_RADIO), nullptr);
        // The style also carries the window bits, so it is masked down to the button type before
        // the comparison.
        EXPECT_EQ(d.GetDlgItem(IDC_FC_RADIO)->GetStyle() & BS_TYPEMASK, DWORD(BS_AUTORADIOBUTTON));

        // Texts after their prefixes.
        EXPECT_EQ(d.GetDlgItem(IDC_FC_TEXTWND)->GetWindowTextString(), "C:\\daten\\import.csv");
        EXPECT_EQ(d.GetDlgItem(IDC_FC_HEADWND)->GetWindowTextString(), "Buchungen und Belege");
        EXPECT_EQ(Item<CTextWnd>(d, IDC_FC_HEADWND)->m_bold, 1);
        // The literal is split because b and e are hex digits and would otherwise be read as part
        // of the \xDC escape.
        EXPECT_EQ(d.GetDlgItem(IDC_FC_COLORED)->GetWindowTextString(), "\xDC" "bernehmen");
        EXPECT_EQ(Item<CColoredButton>(d, IDC_FC_COLORED)->m_fillColor, GetRowColor(2));
        EXPECT_EQ(Item<CButtonBar>(d, IDC_FC_BAR)->m_count, 3);
        EXPECT_EQ(Item<CLineCtrl>(d, IDC_FC_LINE)->m_lineWidth, 1);
        EXPECT_EQ(Item<XIconBtn>(d, IDC_FC_ICON)->m_icon, 9);   // "printer"
        EXPECT_EQ(Item<XToggleCtrl>(d, IDC_FC_TOGGLE)->m_onText, "Automatisch");
        CRect spin;
        d.GetDlgItem(IDC_FC_SPIN)->GetClientRect(&spin);
        // The conversion gives the spin this fixed size here; on an embedded page it does not, as
        // ReplaceSwitches checks.
        EXPECT_EQ(spin.Size(), CSize(64, 32));

        Fill(d);
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "controls_dialog_classic.png"));

        // The tab strip switches, and the parent hears of it.
        auto* tab = Item<CMyTabCtrl>(d, IDC_FC_TAB);
        // The strip is rendered before m_rects is read, so that the click lands on the third tab
        // where it was drawn.
        TestDriver::Grab(tab);
        TestDriver::ClickAt(tab, tab->m_rects[2].CenterPoint());
        EXPECT_EQ(tab->m_selected, 2);
        d.EndDialog(IDOK);
    });
    // EndDialog(IDOK) is the lambda's last statement, so this result also shows that the lambda
    // ran to its end.
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(ConvertedDialogTest, FlatDesignInADarkScheme)
{
    InitDesignTable(false, 6);
    // Set after InitDesignTable, which writes its own values (StartUpValues expects 1 for flag 13
    // and 0 for flag 14), and before the dialog is created, when the factory chooses the classes.
    SetDesignFlag(14, 1);
    SetDesignFlag(13, 2);
    CNewDialog dlg(IDD_CTRL_FACTORY, nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        ASSERT_NE(Item<XEditCtrl>(d, IDC_FC_NAME), nullptr);
        ASSERT_NE(Item<XComboBox>(d, IDC_FC_KONTO), nullptr);
        EXPECT_NE(Item<XDesignButton>(d, IDCANCEL), nullptr);
        ASSERT_NE(Item<XDesignButton>(d, IDOK), nullptr);
        EXPECT_EQ(Item<XDesignButton>(d, IDOK)->m_style, 2);
        Fill(d);
        auto* combo = Item<XComboBox>(d, IDC_FC_KONTO);
        EXPECT_GT(combo->m_itemHeight, 0);
        combo->SetItemHeights();   // again, for the items added since
        EXPECT_EQ(combo->GetItemHeight(2), combo->m_itemHeight);
        d.GetDlgItem(IDC_FC_NAME)->SetFocus();
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "controls_dialog_flat.png"));

        // Choosing in the drop-down list: open it, step down, confirm.
        TestDriver::Click(combo);
        // Opening and closing are waited for: the keys must reach the open list, and the selection
        // is read after it has closed.
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return combo->GetDroppedState() != FALSE; }));
        TestDriver::PressKey(VK_DOWN);
        TestDriver::PressKey(VK_RETURN);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return combo->GetDroppedState() == FALSE; }));
        // One step down from entry 1, which Fill selected, gives "1800 Privat".
        EXPECT_EQ(combo->GetCurSel(), 2);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A dark dialog: the controls take the dialog's colours and stay readable.
TEST_F(ConvertedDialogTest, DarkDialog)
{
    InitDesignTable(false, 5);
    SetDesignFlag(14, 1);
    SetDesignFlag(13, 2);
    // Three shades with luminance 45 for the dialog, 30 for the controls and 230 for the text, far
    // enough apart for the picture to be checked by brightness further down.
    const COLORREF back = RGB(45, 45, 48), area = RGB(30, 30, 30), text = RGB(230, 230, 230);
    for (int i : {3, 0, 56})
        SetDesignColor(i, back);
    for (int i : {4, 10, 69, 50})
        SetDesignColor(i, area);
    for (int i : {5, 60, 1, 57, 59, 40})
        SetDesignColor(i, text);
    SetDesignColor(6, RGB(90, 90, 90));
    SetDesignColor(54, RGB(90, 90, 90));
    SetDesignColor(55, RGB(70, 70, 70));
    SetDesignColor(58, RGB(90, 90, 90));
    SetDesignColor(39, RGB(60, 60, 65));
    SetDesignColor(76, RGB(220, 220, 220));
    CNewDialog dlg(IDD_CTRL_FACTORY, nullptr);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        Fill(d);
        auto* toggle = Item<XToggleCtrl>(d, IDC_FC_TOGGLE);
        ASSERT_NE(toggle, nullptr);
        // The toggle holds its own copies of the design colours, so the table has to be changed
        // before the dialog is created.
        EXPECT_EQ(toggle->m_background, area);
        EXPECT_EQ(toggle->m_textColor, text);
        EXPECT_EQ(Item<CNewCheckBox>(d, IDC_FC_BELEG)->m_textColor, text);
        auto* bar = Item<CButtonBar>(d, IDC_FC_BAR);
        bar->m_background = bar->m_lineColor = area;
        bar->m_textColor = text;
        // Colours 51 and 52 are not among those set above, so they still hold the highlight pair
        // of scheme 5, RGB(70, 110, 160) with white.
        bar->m_highlight = GetDesignColor(51);
        bar->m_highlightText = GetDesignColor(52);
        bar->m_hovered = 1;
        // In the picture: the bar on the dark area with its hovered button
        // highlighted, light texts on the dark controls.
        const QImage img = TestDriver::Grab(&d);
        // Takes the rectangle by value and maps it from the control's client coordinates to the
        // dialog's, which the grabbed picture uses.
        auto inDialog = [&](CWnd* w, CRect r) {
            w->MapWindowPoints(&d, &r);
            return r;
        };
        const CRect neu = inDialog(bar, bar->m_rects[0]), edit = inDialog(bar, bar->m_rects[1]);
        // Sampled two pixels in from the top right corner, to meet the button's fill and not its
        // caption.
        EXPECT_EQ(PixelAt(img, neu.right - 2, neu.top + 2), area);
        EXPECT_EQ(PixelAt(img, edit.right - 2, edit.top + 2), bar->m_highlight);
        for (CWnd* w : {static_cast<CWnd*>(toggle), d.GetDlgItem(IDC_FC_BELEG)}) {
            CRect r;
            w->GetClientRect(&r);
            const CRect shown = inDialog(w, r);
            // The corner pixel gives the control's background. A dark or missing text would stay
            // below 180, while the wanted text colour has luminance 230.
            EXPECT_GT(Luminance(StrongestInk(img, shown, PixelAt(img, shown.right - 1, shown.top + 1))), 180)
                << w->GetDlgCtrlID();
        }
        EXPECT_TRUE(TestDriver::RenderToPng(&d, "controls_dialog_dark.png"));
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// With the replace switches off, plain push buttons and drop-down lists stay
// standard while prefixed buttons and check boxes are still converted.
TEST_F(ConvertedDialogTest, ReplaceSwitches)
{
    InitDesignTable(false, 5);
    SetDesignFlag(13, 2);
    // A plain CDialog, so that creating it converts nothing and the factory runs here with the
    // parameters of this test.
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_CTRL_FACTORY, nullptr));
    CControlFactoryParams params;
    params.replacePushButtons = FALSE;
    params.replaceCombos = FALSE;
    params.embedded = TRUE;
    ASSERT_TRUE(ConvertDialogControls(&host, &params));
    EXPECT_EQ(Item<CNewButtonCtrl2>(host, IDOK), nullptr);
    EXPECT_EQ(Item<XComboBox>(host, IDC_FC_KONTO), nullptr);
    EXPECT_NE(Item<CNewCheckBox>(host, IDC_FC_BELEG), nullptr);
    EXPECT_NE(Item<CMyTabCtrl>(host, IDC_FC_TAB), nullptr);
    EXPECT_EQ(Item<CButtonBar>(host, IDC_FC_BAR)->m_toFrame, 1);   // on an embedded page
    CRect spin;
    host.GetDlgItem(IDC_FC_SPIN)->GetWindowRect(&spin);
    EXPECT_NE(spin.Size(), CSize(64, 32));                          // embedded: left as placed
    host.DestroyWindow();
}

TEST_F(ConvertedDialogTest, ColourWordsOfColouredButtons)
{
    InitDesignTable(false, 5);
    struct Case {
        const char* caption;
        const char* text;
        COLORREF fill, hoverFill;
    };
    // The fills are COLORREFs with blue in the high byte: 0xEAEAFF is RGB(255, 234, 234), a light
    // red. The array is built after InitDesignTable, as its last entry reads design colour 51.
    const Case kCases[] = {
        {"<red>Storno", "Storno", 0xEAEAFF, 0xC8C8FF},
        {"Ok<green>", "Ok", GetRowColor(2), GetHighlightColor(2)},
        {"<red><blue>Beide", "Beide", 0xEAEAFF, 0xC8C8FF},   // red is looked for after blue
        {"Ohne", "Ohne", RGB(255, 255, 255), GetDesignColor(51)},
    };
    CDialog host;
    ASSERT_TRUE(host.Create(IDD_CTRL_BUTTONS, nullptr));
    for (const Case& c : kCases) {
        CColoredButton button;
        ASSERT_TRUE(button.SubclassDlgItem(IDC_B_ONE, &host));
        button.SetWindowText(c.caption);
        // Reads the colour word from the window text, so the caption is set first; the word is
        // then gone from the text, which leaves "Storno" in the first case.
        ApplyCaptionColorTag(&button);
        EXPECT_EQ(button.GetWindowTextString(), c.text);
        EXPECT_EQ(button.m_fillColor, c.fill) << c.caption;
        EXPECT_EQ(button.m_hoverFill, c.hoverFill) << c.caption;
        // Lets go of the window before the object goes out of scope, so that the next case can
        // subclass the same control.
        button.UnsubclassWindow();
    }
    host.DestroyWindow();
}

}  // namespace
