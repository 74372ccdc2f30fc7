/*
 * Drives dialogs built from compiled resource templates and checks them the way a user would meet
 * them: fields, focus, keys, message boxes and owner drawing. One sample dialog ties its members
 * to its controls, and most tests run it through DoModal. Since DoModal blocks, a test first
 * queues an answer with TestDriver; that answer runs inside the dialog's loop, acts on the
 * controls and ends the dialog, and the results are checked after DoModal returns. The driver's
 * queue and counters are shared between tests, so the fixture resets them before a test and
 * expects no unanswered modal after it.
 */
#include "data/platform_test.h"

#include "platform/Accelerators.h"
#include "platform/App.h"
#include "platform/Controls.h"
#include "platform/Dc.h"
#include "platform/Dialog.h"
#include "platform/ResourceData.h"
#include "platform/Resources.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

/// The dialog of the test script with a member per control.
class CPlatformTestDlg : public CDialog
{
public:
    explicit CPlatformTestDlg(CWnd* pParent = nullptr) : CDialog(IDD_PLATFORM_TEST, pParent) {}

    CString m_name;
    int m_amount = 0;
    int m_kind = 0;
    CString m_note;
    int m_locked = 0;
    int m_payment = 0;
    // Counts the draw requests for the swatch, so a test can tell that owner drawing reached this
    // class at all.
    int m_swatchPaints = 0;
    COLORREF m_swatch = RGB(40, 167, 69);
    int m_kindEntered = 0;   ///< CBN_SETFOCUS of the kind box heard
    int m_kindLeft = 0;      ///< CBN_KILLFOCUS of the kind box heard

protected:
    // The list must be filled before the base call: CDialog::OnInitDialog loads the members into
    // the controls, and m_kind is an index into these strings. With an empty list there would be
    // no entry to select.
    BOOL OnInitDialog() override
    {
        // The order of the strings fixes the indices the tests use: 0 Einnahme, 1 Ausgabe, 2
        // Umbuchung.
        auto* kind = static_cast<CComboBox*>(GetDlgItem(IDC_KIND));
        for (const char* k : {"Einnahme", "Ausgabe", "Umbuchung"})
            kind->AddString(k);
        auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS));
        progress->SetPos(60);
        return CDialog::OnInitDialog();
    }

    // Runs in both directions, member to control on load and control to member on save. The order
    // counts: when the amount cannot be read, the name before it has already been stored, while
    // the kind behind it is left alone.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_AMOUNT, m_amount);
        DDX_CBIndex(pDX, IDC_KIND, m_kind);
        DDX_Text(pDX, IDC_NOTE, m_note);
        DDX_Check(pDX, IDC_LOCKED, m_locked);
        // Names the first button of the radio group; the member holds the position within the
        // group. m_payment 0 checks IDC_CASH and 1 checks IDC_BANK.
        DDX_Radio(pDX, IDC_CASH, m_payment);
    }

    // Draws the swatch itself and hands any other control to the base class. The button is
    // BS_OWNERDRAW, so its face and caption appear only if they are painted here.
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis)
    {
        if (nIDCtl != IDC_SWATCH) {
            CDialog::OnDrawItem(nIDCtl, dis);
            return;
        }
        ++m_swatchPaints;
        CDC* dc = CDC::FromHandle(dis->hDC);
        CRect r(dis->rcItem);
        // The rounded rectangle below leaves the corners and a 2 pixel margin uncovered, so the
        // whole area is filled first.
        dc->FillSolidRect(&r, RGB(255, 255, 255));
        CBrush brush(m_swatch);
        CPen pen(PS_SOLID, 1, RGB(20, 20, 20));
        CBrush* oldBrush = dc->SelectObject(&brush);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->RoundRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2, 8, 8);
        // The old objects go back before the function ends, because brush and pen are destroyed
        // then and must not still be selected in the DC.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        CString text;
        GetDlgItem(IDC_SWATCH)->GetWindowText(text);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }

    void OnKindSetFocus() { ++m_kindEntered; }
    void OnKindKillFocus() { ++m_kindLeft; }

    DECLARE_MESSAGE_MAP()
};

// Connects the notifications to the handlers; without the two CBN entries the focus counters would
// stay at 0.
BEGIN_MESSAGE_MAP(CPlatformTestDlg, CDialog)
    ON_WM_DRAWITEM()
    ON_CBN_SETFOCUS(IDC_KIND, &CPlatformTestDlg::OnKindSetFocus)
    ON_CBN_KILLFOCUS(IDC_KIND, &CPlatformTestDlg::OnKindKillFocus)
END_MESSAGE_MAP()

CString ItemText(CDialog& d, int id)
{
    CString s;
    d.GetDlgItemText(id, s);
    return s;
}

class DialogTest : public testing::Test
{
protected:
    void SetUp() override { TestDriver::Reset(); }
    // A test that leaves a modal unanswered on purpose has to call TestDriver::Reset() itself
    // before it ends, or this check fails it.
    void TearDown() override { EXPECT_EQ(TestDriver::UnansweredCount(), 0); }
};

TEST_F(DialogTest, TemplateComesFromTheResourceScript)
{
    const DialogResource* t = FindDialogResource(IDD_PLATFORM_TEST);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->caption, "Buchung pr\xFC" "fen");
    EXPECT_EQ(t->pointSize, 8);
    ASSERT_EQ(t->itemCount, 17);
    // Items are indexed in template order from 0, so inserting a control earlier in the template
    // shifts the indices 1, 9, 10 and 16 used here.
    const DialogItemResource& swatch = t->items[9];
    EXPECT_STREQ(swatch.className, "Button");
    EXPECT_EQ(swatch.id, IDC_SWATCH);
    EXPECT_EQ(swatch.style & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(swatch.style & (WS_CHILD | WS_VISIBLE | WS_TABSTOP), WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    EXPECT_EQ(t->items[1].style & (WS_BORDER | WS_TABSTOP), WS_BORDER | WS_TABSTOP);   // EDITTEXT defaults
    EXPECT_STREQ(t->items[10].text, "#9201");                                         // bitmap static
    EXPECT_EQ(t->items[16].style & WS_TABSTOP, WS_TABSTOP);                           // NOT, then added back

    const MenuResource* menu = FindMenuResource(IDR_PLATFORM_TEST_MENU);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->itemCount, 4);
    EXPECT_EQ(menu->items[0].flags & MF_POPUP, MF_POPUP);
    EXPECT_EQ(menu->items[2].flags, MF_SEPARATOR);
    EXPECT_EQ(menu->items[3].flags & MF_GRAYED, MF_GRAYED);
    // Depth counts the nesting: 1 means the entry sits inside a top-level popup.
    EXPECT_EQ(menu->items[3].depth, 1);

    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadBitmap(IDB_PLATFORM_TEST));
    EXPECT_EQ(bmp.GetSize(), CSize(16, 16));
}

TEST_F(DialogTest, ComboTextIsChosenByItsStartOrExactly)
{
    CPlatformTestDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_PLATFORM_TEST, nullptr));
    struct Case {
        const char* value;
        bool exact;
        int index;   // the item chosen, -1 none
        const char* text;
    };
    // Without exact, the start of an entry is enough and case is ignored: "Aus" finds Ausgabe at
    // index 1. With exact, "Aus" finds nothing and clears the choice to -1, yet "einnahme" still
    // matches Einnahme, so case is ignored there too.
    const Case kCases[] = {
        {"Aus", false, 1, "Ausgabe"},   {"Aus", true, -1, ""},           {"Umbuchung", true, 2, "Umbuchung"},
        {"umb", false, 2, "Umbuchung"}, {"Gehalt", false, -1, ""},       {"einnahme", true, 0, "Einnahme"},
    };
    for (const Case& c : kCases) {
        // FALSE writes the value into the control and TRUE reads it back, so one pass checks both
        // directions.
        CDataExchange load(&dlg, FALSE), save(&dlg, TRUE);
        CString value = c.value;
        if (c.exact)
            DDX_CBStringExact(&load, IDC_KIND, value);
        else
            DDX_CBString(&load, IDC_KIND, value);
        // -2 is no expected result, so an exchange that wrote nothing would show up even in the
        // cases that expect -1.
        int index = -2;
        DDX_CBIndex(&save, IDC_KIND, index);
        CString back;
        DDX_CBString(&save, IDC_KIND, back);
        EXPECT_EQ(index, c.index) << c.value << " exact " << c.exact;
        EXPECT_EQ(back, CString(c.text)) << c.value << " exact " << c.exact;
    }
    // After a failed field the exchange touches no further control.
    CDataExchange failed(&dlg, FALSE);
    // Sets by hand the state a refused field leaves behind. Had the calls below still worked,
    // "Ausgabe" would have chosen index 1 and the second call index 2; the 0 read back at the end
    // rules out both.
    failed.m_bFailed = TRUE;
    CString value = "Ausgabe";
    DDX_CBString(&failed, IDC_KIND, value);
    int index = 2;
    DDX_CBIndex(&failed, IDC_KIND, index);
    EXPECT_EQ(failed.m_idLastControl, 0);
    CDataExchange save(&dlg, TRUE);
    DDX_CBIndex(&save, IDC_KIND, index);
    EXPECT_EQ(index, 0);   // still the last case's choice
    dlg.DestroyWindow();
}

TEST_F(DialogTest, ModalDialogExchangesDataBothWaysAndEndsOnPostedOk)
{
    // The starting values differ from the defaults, so what the controls show must have come from
    // the members.
    CPlatformTestDlg dlg;
    dlg.m_name = "Meier";
    dlg.m_amount = 1250;
    dlg.m_kind = 1;
    dlg.m_note = "Zeile 1\r\nZeile 2";
    dlg.m_locked = 1;
    dlg.m_payment = 1;
    CString shownName, shownAmount, shownNote;
    int shownKind = -1, shownLocked = -1, shownBank = -1;
    // Runs while DoModal is in its loop. It copies what the controls show into locals, because the
    // window is gone by the time the checks run.
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        shownName = ItemText(d, IDC_NAME);
        shownAmount = ItemText(d, IDC_AMOUNT);
        shownNote = ItemText(d, IDC_NOTE);
        shownKind = int(d.SendDlgItemMessage(IDC_KIND, CB_GETCURSEL));
        shownLocked = int(d.IsDlgButtonChecked(IDC_LOCKED));
        shownBank = int(d.IsDlgButtonChecked(IDC_BANK));
        // A person edits: new name and amount, other kind, unlocks, pays cash.
        CEdit* name = static_cast<CEdit*>(d.GetDlgItem(IDC_NAME));
        name->SetFocus();
        // Selects the whole text, so the typing replaces "Meier" instead of adding to it.
        name->SetSel(0, -1);
        TestDriver::TypeText(name, "Schulze & S\xF6hne");
        d.SetDlgItemText(IDC_AMOUNT, "-300");
        d.SendDlgItemMessage(IDC_KIND, CB_SETCURSEL, 2);
        TestDriver::Click(d.GetDlgItem(IDC_LOCKED));
        TestDriver::Click(d.GetDlgItem(IDC_CASH));
        TestDriver::RenderToPng(&d, "platform_test_dialog.png");
        // Posted, not sent: OK is handled by the dialog's loop after this answer has returned.
        d.PostMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownName, "Meier");
    EXPECT_EQ(shownAmount, "1250");
    EXPECT_EQ(shownNote, "Zeile 1\r\nZeile 2");
    EXPECT_EQ(shownKind, 1);
    EXPECT_EQ(shownLocked, BST_CHECKED);
    EXPECT_EQ(shownBank, BST_CHECKED);
    EXPECT_EQ(dlg.m_name, "Schulze & S\xF6hne");
    EXPECT_EQ(dlg.m_amount, -300);
    EXPECT_EQ(dlg.m_kind, 2);
    EXPECT_EQ(dlg.m_locked, 0);
    EXPECT_EQ(dlg.m_payment, 0);
    EXPECT_GT(dlg.m_swatchPaints, 0);
    // The window no longer exists after DoModal; the edits survive in the members alone.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    const QImage shot("platform_test_dialog.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 300);
    // The mask drops the alpha byte and leaves the RGB value.
    EXPECT_EQ(shot.pixel(3, 60) & 0xFFFFFF, 0xF0F0F0u);   // the dialog face colour
}

// An answer that forgets to close its dialog does not hold the test in the
// dialog's loop: the dialog is cancelled and counted as unanswered.
TEST_F(DialogTest, AnAnswerThatLeavesItsDialogOpenIsCancelled)
{
    CPlatformTestDlg dlg;
    // Shortens the wait before an open dialog is cancelled, which keeps the test quick.
    TestDriver::SetLeftOpenDeadline(50);
    bool answered = false;
    TestDriver::PushDialogAnswer([&](CDialog&) { answered = true; });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(answered);
    EXPECT_EQ(TestDriver::UnansweredCount(), 1);
    // Clears the expected count of 1, which TearDown would otherwise report.
    TestDriver::Reset();
}

TEST_F(DialogTest, InvalidFieldKeepsTheDialogOpen)
{
    CPlatformTestDlg dlg;
    int okTries = 0;
    // Queued for the message box that the refused amount brings up; it opens inside the first OK
    // below.
    TestDriver::PushMessageBoxAnswer(IDOK);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.SetDlgItemText(IDC_AMOUNT, "12,5x");
        // Sent, not posted, so the refusal is complete, message box included, before the next line
        // looks at the dialog and the focus.
        d.SendMessage(WM_COMMAND, IDOK);   // refused: the amount is no number
        ++okTries;
        EXPECT_TRUE(IsWindow(d.m_hWnd));
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDC_AMOUNT));
        d.SetDlgItemText(IDC_AMOUNT, "7");
        d.SendMessage(WM_COMMAND, IDOK);
        ++okTries;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(okTries, 2);
    EXPECT_EQ(dlg.m_amount, 7);
    // The dialog comes first and the message box second; a third entry would mean the valid 7 had
    // been refused as well.
    ASSERT_EQ(TestDriver::Shown().size(), 2u);
    EXPECT_EQ(TestDriver::Shown()[1].kind, TestDriver::ModalKind::MessageBox);
}

// A field's handler reads its own field: UpdateField exchanges that control
// alone, so a field elsewhere that cannot be read is neither read nor told,
// and showing one field leaves the others as they were typed.
TEST_F(DialogTest, UpdateFieldExchangesTheOneControl)
{
    CPlatformTestDlg dlg;
    dlg.m_name = "Meier";
    dlg.m_amount = 5;
    // The flags start at the opposite of what is expected, and 99 is no plausible count, so a
    // skipped step cannot pass.
    bool nameRead = false, amountRead = true, amountFocused = false;
    size_t shownAfterName = 99;
    CString nameSeen, shownName, shownAmount;
    int amountSeen = 0;
    TestDriver::PushMessageBoxAnswer(IDOK);   // the amount, read on its own
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.SetDlgItemText(IDC_NAME, "Schulze");
        d.SetDlgItemText(IDC_AMOUNT, "12,5x");
        nameRead = d.UpdateField(IDC_NAME) != FALSE;
        shownAfterName = TestDriver::Shown().size();
        nameSeen = dlg.m_name;
        amountSeen = dlg.m_amount;
        // Both members change but one field is shown: the name edit must turn to "Schmidt" while
        // the amount edit keeps its typed text.
        dlg.m_name = "Schmidt";
        dlg.m_amount = 9;
        d.UpdateField(IDC_NAME, FALSE);
        shownName = ItemText(d, IDC_NAME);
        shownAmount = ItemText(d, IDC_AMOUNT);
        amountRead = d.UpdateField(IDC_AMOUNT) != FALSE;
        amountFocused = CWnd::GetFocus() == d.GetDlgItem(IDC_AMOUNT);
        // Cancel closes without reading the fields; OK would be refused again over "12,5x".
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(nameRead);
    EXPECT_EQ(shownAfterName, 1u);   // the dialog itself: no message yet
    EXPECT_EQ(nameSeen, "Schulze");
    EXPECT_EQ(amountSeen, 5);
    EXPECT_EQ(shownName, "Schmidt");
    EXPECT_EQ(shownAmount, "12,5x");   // as typed, not the member's 9
    EXPECT_FALSE(amountRead);
    EXPECT_TRUE(amountFocused);
    ASSERT_EQ(TestDriver::Shown().size(), 2u);
    EXPECT_EQ(TestDriver::Shown()[1].kind, TestDriver::ModalKind::MessageBox);
}

// A combo box keeps the focus while its list is open, as the system's
// does: opening and closing the list tells the dialog nothing. Tab leaves
// the box once; code moving the focus elsewhere closes the open list first
// and leaves the box once as well.
TEST_F(DialogTest, AComboBoxKeepsTheFocusWhileItsListIsOpen)
{
    CPlatformTestDlg dlg;
    bool dropped = false, closedByCode = false;
    int leftWhileOpen = -1, enteredAgain = -1, leftByTab = -1, leftByCode = -1;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto* kind = static_cast<CComboBox*>(d.GetDlgItem(IDC_KIND));
        // Focus and drop-down are waited for, since they may take effect only once events have
        // been processed.
        const auto open = [&] {
            d.GotoDlgCtrl(kind);
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == kind; }));
            kind->ShowDropDown(TRUE);
            return TestDriver::WaitUntil([&] { return kind->GetDroppedState() != FALSE; });
        };
        dropped = open();
        // Taken after the list is open, so the difference later counts just the entries caused by
        // opening or closing it.
        const int entered = dlg.m_kindEntered;
        // Gives pending focus notifications the chance to arrive; without it a count of 0 would
        // prove little.
        TestDriver::ProcessEvents();
        leftWhileOpen = dlg.m_kindLeft;
        kind->ShowDropDown(FALSE);
        TestDriver::ProcessEvents();
        enteredAgain = dlg.m_kindEntered - entered;
        TestDriver::PressKey(VK_TAB);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() != kind; }));
        leftByTab = dlg.m_kindLeft;

        EXPECT_TRUE(open());
        d.GotoDlgCtrl(d.GetDlgItem(IDC_NAME));
        // Read with no event processing in between: the list has to be closed by the time
        // GotoDlgCtrl returns.
        closedByCode = kind->GetDroppedState() == FALSE;
        // The counter runs on through the whole dialog, so the one leave by Tab is subtracted.
        leftByCode = dlg.m_kindLeft - leftByTab;
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(leftWhileOpen, 0);
    EXPECT_EQ(enteredAgain, 0);
    EXPECT_EQ(leftByTab, 1);
    EXPECT_TRUE(closedByCode);
    EXPECT_EQ(leftByCode, 1);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    struct Case {
        int key;
        CString focusOn;   // "" = the name edit, "note" = the multi-line edit
        INT_PTR result;
    };
    // -2 stands for a dialog the key did not end; it differs from both IDOK and IDCANCEL, and the
    // answer ends the dialog with it.
    const Case kCases[] = {{VK_RETURN, "", IDOK},        // default button
                           {VK_ESCAPE, "", IDCANCEL},    // cancel
                           {VK_RETURN, "note", -2}};     // new line in the note, dialog stays
    for (const Case& c : kCases) {
        CPlatformTestDlg dlg;
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            CWnd* target = d.GetDlgItem(c.focusOn == "note" ? IDC_NOTE : IDC_NAME);
            target->SetFocus();
            TestDriver::PressKey(c.key, false, false, false, target);
            if (d.IsWindowVisible()) {   // not ended
                EXPECT_EQ(c.result, -2) << c.key;
                d.EndDialog(-2);
            }
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.key;
    }
}

TEST_F(DialogTest, UnansweredDialogEndsCancelledInsteadOfHanging)
{
    CPlatformTestDlg dlg;
    // No answer is queued, so the driver itself has to end the loop.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(TestDriver::UnansweredCount(), 1);
    TestDriver::Reset();
}

// A dialog opened over another returns the keyboard to it when it ends:
// the outer dialog is active again and keeps the control it focused.
TEST_F(DialogTest, InnerDialogGivesTheKeyboardBackToTheOuterOne)
{
    CPlatformTestDlg outer;
    HWND focusAfter = nullptr;
    HWND noteEdit = nullptr;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        noteEdit = d.GetDlgItem(IDC_NOTE)->m_hWnd;
        d.GetDlgItem(IDC_NOTE)->SetFocus();
        CPlatformTestDlg inner(&d);
        // Queued from within the outer answer, which has already been taken, so this one goes to
        // the inner dialog.
        TestDriver::PushDialogAnswer([](CDialog& i) { TestDriver::PressKey(VK_ESCAPE, false, false, false, &i); });
        EXPECT_EQ(inner.DoModal(), IDCANCEL);
        // The focus may return only after further events, hence the wait before it is recorded.
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return ::GetFocus() == noteEdit; }));
        focusAfter = ::GetFocus();
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(focusAfter, noteEdit);
}

TEST_F(DialogTest, AcceleratorTurnsKeysIntoCommands)
{
    HACCEL accel = LoadAccelerators(IDR_PLATFORM_TEST_ACCEL);
    ASSERT_NE(accel, nullptr);
    // Records command ids instead of acting on them; the low word of WPARAM holds the id.
    struct Recorder : CWnd {
        std::vector<UINT> commands;
        BOOL OnCommand(WPARAM w, LPARAM) override
        {
            commands.push_back(LOWORD(w));
            return TRUE;
        }
    } wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // Key messages built by hand: no real key is down, so Ctrl counts as released for the P below.
    MSG f2{wnd.m_hWnd, WM_KEYDOWN, WPARAM(VK_F2), 1, 0, {}};
    MSG p{wnd.m_hWnd, WM_KEYDOWN, WPARAM('P'), 1, 0, {}};
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, accel, &f2), 1);
    EXPECT_EQ(TranslateAccelerator(wnd.m_hWnd, accel, &p), 0);   // needs Ctrl
    // Exactly one entry: F2 arrived as its command and the plain P added nothing.
    EXPECT_EQ(wnd.commands, std::vector<UINT>{ID_TEST_SEARCH});
}

}  // namespace
