/*
 * Puts the file's name into the prompt, takes the typed password through the data exchange and
 * wipes it when the dialog object goes.
 */
#include "shell/KennwortAbfrageDlg.h"

#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "resources/resource.h"
#include "store/FilePassword.h"

CKennwortAbfrageDlg::CKennwortAbfrageDlg(CWnd* parent) : CNewDialog(IDD_KENNWORT_ABFRAGE, parent) {}

CKennwortAbfrageDlg::~CKennwortAbfrageDlg() { WipeSecret(m_entry); }

BOOL CKennwortAbfrageDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString text;
    FormatStringResource(text, 30408, m_fileName);
    SetDlgItemText(IDC_KENNWORT_DATEI, text);
    if (CWnd* edit = GetDlgItem(IDC_KENNWORT_EINGABE)) {
        GotoDlgCtrl(edit);
        // FALSE keeps the focus just set; TRUE would let Windows move it to the first control.
        return FALSE;
    }
    return TRUE;
}

void CKennwortAbfrageDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KENNWORT_EINGABE, m_entry);
}
