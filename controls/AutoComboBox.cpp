/*
 * Finishes the text typed into an editable combo box from its list and keeps repeated words out of
 * that list. An edit notification leads to CompleteComboText, which compares the text's length
 * with the one kept from the previous check to tell typing from deleting. AddWord looks for
 * repeats in a single bucket, so a word has to enter the bucket and the shown list together.
 */
#include "controls/AutoComboBox.h"

#include "controls/UiFonts.h"

#include <cctype>

BEGIN_MESSAGE_MAP(CAutoComboBox, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_EDITCHANGE, &CAutoComboBox::OnEditChange)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

int GetAutoComboBucket(const char* word)
{
    const unsigned char c = static_cast<unsigned char>(word ? word[0] : 0);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return 90 - c;
    if (c >= 'a' && c <= 'z')
        return 122 - c;
    return 36;
}

// With "Miete" in the list, typing "Mi" shows "Miete" with "ete" selected and keeps 2. Deleting
// the selection gives length 2 again, so nothing is completed.
void CompleteComboText(CComboBox& combo, int32_t& typedLength, bool exactFirst)
{
    const CString text = combo.GetWindowTextString();
    const int length = text.GetLength();
    if (typedLength != -1 && typedLength >= length) {
        typedLength = length;   // a deletion: nothing is completed
        return;
    }
    typedLength = length;
    if (text.IsEmpty())
        return;
    int found = exactFirst ? combo.FindStringExact(-1, text) : CB_ERR;
    if (found == CB_ERR)
        found = combo.FindString(-1, text);
    if (found == CB_ERR)
        return;
    const CString entry = combo.GetLBText(found);
    if (entry.GetLength() < typedLength)
        return;
    combo.SetWindowText(entry);
    combo.SetEditSel(typedLength, -1);
}

void PrepareComboEdit(CComboBox& combo)
{
    combo.LimitText(2000);
}

bool CAutoComboBox::Attach(CWnd* parent)
{
    if (!SubclassDlgItem(kControlId, parent))
        return false;
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    SetItemHeight(-1, UINT(GetSystemMetrics(SM_CYEDGE) + 5 * tm.tmHeight / 4));
    return true;
}

int CAutoComboBox::AddWord(const char* word)
{
    if (!word || !*word)
        return -1;
    // Both cases of a letter lead to the same bucket ("B" and "b" give 24), so a repeat in other
    // case is met here.
    CMyStringArray& bucket = m_buckets[GetAutoComboBucket(word)];
    if (FindStringNoCase(bucket, word) >= 0)
        return -1;
    bucket.Add(word);
    return AddString(word);
}

BOOL CAutoComboBox::OnEditChange()
{
    CompleteComboText(*this, m_typedLength, true);
    // FALSE lets the parent receive the notification as well.
    return FALSE;
}

HBRUSH CAutoComboBox::CtlColor(CDC*, UINT)
{
    if (!m_editPrepared) {
        m_editPrepared = 1;
        PrepareComboEdit(*this);
    }
    return nullptr;
}
