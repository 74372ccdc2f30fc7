/*
 * Lets the plus and minus keys step a typed date: PreTranslateMessage catches the key, and
 * MoveDate parses, shifts and rewrites the text.
 */
#include "controls/DateEditCtrl.h"

#include "foundation/Datum.h"
#include "foundation/Translate.h"

BOOL DateEditCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd()) {
        const int format = GetDatumFormat();
        const UINT vk = UINT(pMsg->wParam);
        const bool plus = vk == VK_ADD || vk == VK_OEM_PLUS;
        const bool minus = vk == VK_SUBTRACT || vk == VK_OEM_MINUS;
        if ((plus || minus) && (format == 0 || format == 2 || format == 3)) {
            MoveDate(plus ? 1 : -1);
            // TRUE swallows the key even when MoveDate changed nothing, so no sign is typed in
            // these formats.
            return TRUE;
        }
    }
    return CEdit::PreTranslateMessage(pMsg);
}

bool DateEditCtrl::MoveDate(int days)
{
    CDatum date;
    if (!date.ParseTyped(GetWindowTextString()) || !date.IsValid())
        return false;
    if (days > 0)
        date.AddDays(days);
    else
        date.SubDays(-days);
    const CString text = FormatDatum(date);
    SetWindowText(text);
    // An empty selection at the end leaves the caret behind the new text.
    SetSel(text.GetLength(), text.GetLength());
    return true;
}
