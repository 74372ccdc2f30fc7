#include "cashbook/UstIDDlg.h"

#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CUstIDDlg, CNewDialog)
    ON_EN_CHANGE(IDC_USTID_EDIT, &CUstIDDlg::OnIdChange)
    ON_BN_CLICKED(IDC_USTID_KEINE, &CUstIDDlg::OnKeineId)
END_MESSAGE_MAP()

CUstIDDlg::CUstIDDlg(CWnd* parent) : CNewDialog(IDD_USTID, parent) {}

BOOL CUstIDDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_kontonummer > 0) {
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        const int i = dir.FindIndex(m_kontonummer);
        if (i >= 0 && dir.GetAt(i).m_art == 2)   // an expense account
            SetDlgItemText(IDC_USTID_TEXT, LoadStringId(398));
    }
    UpdateData(FALSE);
    EnableOk();
    return TRUE;
}

void CUstIDDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USTID_EDIT, m_ustId);
    DDV_MaxChars(pDX, m_ustId, kMaxLaenge);
}

void CUstIDDlg::EnableOk()
{
    CString id = m_ustId;
    id.Trim();
    GetDlgItem(IDOK)->EnableWindow(id.IsEmpty() ? FALSE : TRUE);
}

void CUstIDDlg::OnIdChange()
{
    UpdateData(TRUE);
    EnableOk();
}

void CUstIDDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_ustId.Trim();
    if (m_ustId.IsEmpty())
        return;   // Enter on an empty field: "Keine ID eintragen" is the way without an id
    EndDialog(IDOK);
}

void CUstIDDlg::OnKeineId()
{
    m_ustId.Empty();
    EndDialog(IDOK);
}

bool RunUstIDDlg(CWnd* parent, int32_t konto, CString& id)
{
    CUstIDDlg dlg(parent);
    dlg.m_kontonummer = konto;
    if (dlg.DoModal() != IDOK)
        return false;
    id = dlg.m_ustId;
    return true;
}
