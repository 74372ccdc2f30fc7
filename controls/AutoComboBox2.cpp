/*
 * Narrows a combo box's list to the entries that begin with the typed text. AddEntry stores two
 * spellings of an account, and FilterList fills the list from one of them, chosen by the first
 * typed character. An edit change refills first and completes second, because CompleteComboText
 * searches the list as it then stands.
 */
#include "controls/AutoComboBox2.h"

#include "controls/AutoComboBox.h"
#include "store/KontenVerzeichnis.h"

#include <cctype>
#include <strings.h>

BEGIN_MESSAGE_MAP(CAutoComboBox2, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_EDITCHANGE, &CAutoComboBox2::OnEditChange)
    ON_CONTROL_REFLECT_EX(CBN_SETFOCUS, &CAutoComboBox2::OnFocusReflect)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void CAutoComboBox2::AddEntry(int32_t konto, const char* text)
{
    const CString t = text ? text : "";
    // Without a number there is one spelling; it goes into both arrays so that either choice of
    // source finds it.
    if (konto == 0) {
        m_byNumber.Add(t);
        m_byText.Add(t);
        return;
    }
    const CString number = FormatKontonummer(konto);
    m_byNumber.Add(number + " " + t);
    m_byText.Add(t + " " + number);
}

int CAutoComboBox2::FilterList(const char* typed)
{
    const CString prefix = typed ? typed : "";
    const bool byNumber = prefix.IsEmpty() || std::isdigit(static_cast<unsigned char>(prefix[0]));
    const CMyStringArray& source = byNumber ? m_byNumber : m_byText;
    // Emptying the list must not take the typed text with it.
    const CString text = GetWindowTextString();
    ResetContent();
    int count = 0;
    for (int i = 0; i < source.GetSize(); ++i) {
        const CString& entry = source.GetAt(i);
        if (prefix.IsEmpty() || (entry.GetLength() >= prefix.GetLength() &&
                                 strncasecmp(entry.GetString(), prefix.GetString(), size_t(prefix.GetLength())) == 0)) {
            AddString(entry);
            ++count;
        }
    }
    SetWindowText(text);
    SetEditSel(text.GetLength(), text.GetLength());
    return count;
}

BOOL CAutoComboBox2::OnEditChange()
{
    const CString typed = GetWindowTextString();
    if (FilterList(typed) > 0 && !GetDroppedState()) {
        ShowDropDown(TRUE);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    // The exact search is left out: after the refill the first prefix match is the top entry.
    CompleteComboText(*this, m_typedLength, false);
    return FALSE;
}

BOOL CAutoComboBox2::OnFocusReflect()
{
    // With -1 the next change is completed even when its text is no longer than the one last
    // checked.
    m_typedLength = -1;
    return FALSE;
}

HBRUSH CAutoComboBox2::CtlColor(CDC*, UINT)
{
    if (!m_editPrepared) {
        m_editPrepared = 1;
        PrepareComboEdit(*this);
    }
    return nullptr;
}
