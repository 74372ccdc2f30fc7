#include "shell/FestschreibenDlg.h"

#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "resources/resource.h"

CFestschreibenDlg::CFestschreibenDlg(CWnd* parent) : CNewDialog(IDD_FESTSCHREIBEN, parent), m_datum(GetToday()) {}

BOOL CFestschreibenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    const CString month = m_datum.GetMonthName();
    CString text;
    FormatStringId(text, 362, month, m_datum.GetYear());
    SetDlgItemText(IDC_FESTSCHREIBEN_HEAD, text);
    if (m_textId) {
        LoadStringTranslated(text, m_textId);
        SetDlgItemText(IDC_FESTSCHREIBEN_TEXT, text);
    }
    FormatStringId(text, 356, month, m_datum.GetYear());
    SetDlgItemText(IDC_FESTSCHREIBEN_FRAGE, text);
    // The user decides on a step that cannot be undone: every line is read
    // whole, the buttons below the last one.
    for (UINT id : {IDC_FESTSCHREIBEN_HEAD, IDC_FESTSCHREIBEN_TEXT, IDC_FESTSCHREIBEN_FRAGE})
        FitTextHeight(id);
    // Cancel is the default: Enter answers no.
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        GotoDlgCtrl(cancel);
        return FALSE;
    }
    return TRUE;
}
