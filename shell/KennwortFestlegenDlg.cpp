/*
 * Takes the password in two fields and ends with IDOK only when both agree; a mismatch keeps the
 * dialog open and returns the focus to the first field.
 */
#include "shell/KennwortFestlegenDlg.h"

#include "foundation/HtmlMessage.h"
#include "platform/DataExchange.h"
#include "resources/resource.h"
#include "store/FilePassword.h"

CKennwortFestlegenDlg::CKennwortFestlegenDlg(CWnd* parent) : CNewDialog(IDD_KENNWORT_FESTLEGEN, parent) {}

CKennwortFestlegenDlg::~CKennwortFestlegenDlg()
{
    WipeSecret(m_password);
    WipeSecret(m_repetition);
}

BOOL CKennwortFestlegenDlg::OnInitDialog()
{
    // Must precede the base call, which fills both fields from the members. Otherwise the
    // repetition would start empty and an unchanged password would be refused on OK.
    m_repetition = m_password;
    CNewDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(IDC_KENNWORT_NEU)) {
        GotoDlgCtrl(edit);
        return FALSE;
    }
    return TRUE;
}

void CKennwortFestlegenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KENNWORT_NEU, m_password);
    DDX_Text(pDX, IDC_KENNWORT_WIEDERHOLUNG, m_repetition);
}

void CKennwortFestlegenDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Entries that differ only in case count as the same (as the question does).
    if (m_password.CompareNoCase(m_repetition) != 0) {
        ShowHtmlMessageId(287, 64);
        m_errorCtrlId = IDC_KENNWORT_NEU;
        GotoDlgCtrl(GetDlgItem(IDC_KENNWORT_NEU));
        return;
    }
    EndDialog(IDOK);
}
