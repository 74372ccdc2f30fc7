/*
 * Turns buttons and keys into calls on m_logik and shows its display after each input. Keys are
 * translated into the commands the buttons send, so both take the same path through the message
 * map. RunCalculator wraps the modal run and fetches the result once the dialog has ended with
 * IDOK.
 */
#include "dialogs/UniRechnerDlg.h"

#include "controls/NewButtonCtrl2.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/Money.h"
#include "foundation/UiUtil.h"
#include "resources/resource.h"

#include <algorithm>

// The range entries rely on the resource ids: the ten digits must be consecutive and in order, and
// the four operators must lie between IDC_RECHNER_DURCH and IDC_RECHNER_PLUS.
BEGIN_MESSAGE_MAP(CUniRechnerDlg, CNewDialog)
    ON_COMMAND_RANGE(IDC_RECHNER_0, IDC_RECHNER_9, &CUniRechnerDlg::OnDigit)
    ON_COMMAND(IDC_RECHNER_KOMMA, &CUniRechnerDlg::OnComma)
    ON_COMMAND(IDC_RECHNER_PROZENT, &CUniRechnerDlg::OnPercent)
    ON_COMMAND_RANGE(IDC_RECHNER_DURCH, IDC_RECHNER_PLUS, &CUniRechnerDlg::OnOperator)
    ON_COMMAND(IDC_RECHNER_C, &CUniRechnerDlg::OnClear)
    ON_COMMAND(IDC_RECHNER_CL, &CUniRechnerDlg::OnClearAll)
    ON_COMMAND(IDC_RECHNER_UEBERNEHMEN, &CUniRechnerDlg::OnTakeOver)
END_MESSAGE_MAP()

CUniRechnerDlg::CUniRechnerDlg(CWnd* parent) : CNewDialog(IDD_RECHNER, parent) {}

BOOL CUniRechnerDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* display = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_RECHNER_ANZEIGE))) {
        // The size passed on never falls below 110, whatever DpiUnscale returns.
        GetUiLogFont(&display->m_baseFont, std::max(DpiUnscale(120, 110), 110));
        display->m_background = RGB(255, 255, 255);
    }
    // Walks the ids from the digit 0 up to plus, so the buttons between them are coloured too; an
    // id without such a button fails the cast and is skipped.
    for (UINT id = IDC_RECHNER_0; id <= IDC_RECHNER_PLUS; ++id)
        if (auto* button = dynamic_cast<CNewButtonCtrl2*>(GetDlgItem(id)))
            button->m_fillColor = RGB(255, 255, 255);
    for (UINT id : {UINT(IDOK), UINT(IDC_RECHNER_UEBERNEHMEN)})
        if (auto* button = dynamic_cast<CNewButtonCtrl2*>(GetDlgItem(id)))
            button->m_fillColor = RGB(255, 255, 255);
    for (UINT id : {UINT(IDC_RECHNER_C), UINT(IDC_RECHNER_CL)})
        if (auto* button = dynamic_cast<CNewButtonCtrl2*>(GetDlgItem(id)))
            button->m_fillColor = RGB(255, 214, 214);
    ShowDisplay();
    return TRUE;
}

void CUniRechnerDlg::ShowDisplay()
{
    // The user's decimal mark; the calculator itself keeps a point.
    CString text = m_logik.GetDisplay();
    text.Replace(".", GetDecimalMark());
    if (CWnd* display = GetDlgItem(IDC_RECHNER_ANZEIGE)) {
        display->SetWindowText(text);
        display->Invalidate();
    }
}

void CUniRechnerDlg::OnDigit(UINT id)
{
    // The distance from the first digit's id gives the character: IDC_RECHNER_0 + 7 becomes '7'.
    m_logik.Type(char('0' + (id - IDC_RECHNER_0)));
    ShowDisplay();
}

void CUniRechnerDlg::OnOperator(UINT id)
{
    switch (id) {
    case IDC_RECHNER_PLUS: m_logik.ApplyOperator(CRechnerLogik::kAdd); break;
    case IDC_RECHNER_MINUS: m_logik.ApplyOperator(CRechnerLogik::kSubtract); break;
    case IDC_RECHNER_MAL: m_logik.ApplyOperator(CRechnerLogik::kMultiply); break;
    case IDC_RECHNER_DURCH: m_logik.ApplyOperator(CRechnerLogik::kDivide); break;
    // An id inside the range that is no operator changes neither the calculation nor the display.
    default: return;
    }
    ShowDisplay();
}

void CUniRechnerDlg::OnComma()
{
    // The logic gets a point whatever the user's decimal mark is; ShowDisplay translates it back
    // for the eye.
    m_logik.Type('.');
    ShowDisplay();
}

void CUniRechnerDlg::OnPercent()
{
    m_logik.Percent();
    ShowDisplay();
}

void CUniRechnerDlg::OnClear()
{
    m_logik.Clear();
    ShowDisplay();
}

void CUniRechnerDlg::OnClearAll()
{
    m_logik.ClearAll();
    ShowDisplay();
}

void CUniRechnerDlg::OnOK()
{
    // The base class is not called, because its OnOK would end the dialog.
    m_logik.ApplyOperator(CRechnerLogik::kEquals);
    ShowDisplay();
}

void CUniRechnerDlg::OnTakeOver()
{
    // A pending operation is finished before the amount is read, so 12 + 3 followed directly by
    // this button hands over the sum.
    m_logik.ApplyOperator(CRechnerLogik::kEquals);
    ShowDisplay();
    int32_t betrag = 0;
    if (!m_logik.GetBetrag(betrag))
        return;   // no amount can hold it; the display shows why nothing is taken
    EndDialog(IDOK);
}

BOOL CUniRechnerDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CNewDialog::PreTranslateMessage(pMsg);
    // Keys by what they type: digits, the number pad, comma and point, the
    // operators; the arrows, Delete and Print keep their own meaning.
    const UINT vk = UINT(pMsg->wParam) & 0xFF;
    // GetKeyState returns a negative value while the key is down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // 0 marks a key the calculator does not use. Digits with Shift stay out because they type
    // other characters. The order of the tests counts: Shift with VK_OEM_PLUS has to be recognised
    // as multiply before the plain VK_OEM_PLUS test takes it for plus.
    UINT command = 0;
    if (vk >= '0' && vk <= '9' && !shift)
        command = IDC_RECHNER_0 + (vk - '0');
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        command = IDC_RECHNER_0 + (vk - VK_NUMPAD0);
    else if (vk == VK_RETURN)
        command = IDOK;
    else if (vk == VK_DECIMAL || vk == VK_OEM_COMMA || vk == VK_OEM_PERIOD)
        command = IDC_RECHNER_KOMMA;
    else if (vk == VK_MULTIPLY || (vk == VK_OEM_PLUS && shift))   // "*" is Shift and "+" on German keyboards
        command = IDC_RECHNER_MAL;
    else if (vk == VK_ADD || vk == VK_OEM_PLUS)
        command = IDC_RECHNER_PLUS;
    else if (vk == VK_SUBTRACT || vk == VK_OEM_MINUS)
        command = IDC_RECHNER_MINUS;
    else if (vk == VK_DIVIDE)
        command = IDC_RECHNER_DURCH;
    if (command == 0)
        return CNewDialog::PreTranslateMessage(pMsg);
    // The posted command looks like a button click to the message map. Returning TRUE ends the
    // handling of the key, so no character message follows and the focused control does not see
    // it.
    PostMessage(WM_COMMAND, command);
    return TRUE;
}

bool RunCalculator(int32_t& betrag, CWnd* parent)
{
    CUniRechnerDlg dlg(parent);
    if (dlg.DoModal() != IDOK)
        return false;
    // The result lies in the dialog object, not in a window, so it can still be read after DoModal
    // has destroyed the window.
    betrag = dlg.GetBetrag();
    return true;
}
