/*
 * Keeps m_ustId in step with the edit field at each change, so that OK's state follows the text;
 * m_konto must be set before the dialog opens, as OnInitDialog picks the prompt by it.
 */
#include "shell/UstIdDlg.h"

#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "resources/resource.h"
#include "store/KontenVerzeichnis.h"

namespace {
constexpr int kMaxUstId = 15;
}

BEGIN_MESSAGE_MAP(CUstIDDlg, CNewDialog)
    ON_EN_CHANGE(IDC_USTID_EDIT, &CUstIDDlg::OnIdChange)
    ON_BN_CLICKED(IDC_USTID_KEINE, &CUstIDDlg::OnKeineId)
END_MESSAGE_MAP()

CUstIDDlg::CUstIDDlg(CWnd* parent) : CNewDialog(IDD_UST_ID, parent) {}

BOOL CUstIDDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_konto > 0 && GetKontenVerzeichnis().Get(m_konto).m_art == 2)
        SetDlgItemText(IDC_USTID_TEXT, LoadStringId(398));
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_USTID_EDIT)))
        edit->SetLimitText(kMaxUstId);
    UpdateData(FALSE);
    GetDlgItem(IDOK)->EnableWindow(!m_ustId.IsEmpty());
    GotoDlgCtrl(GetDlgItem(IDC_USTID_EDIT));
    // FALSE keeps the focus set above; TRUE would give it to the first control.
    return FALSE;
}

void CUstIDDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USTID_EDIT, m_ustId);
    DDV_MaxChars(pDX, m_ustId, kMaxUstId);
}

void CUstIDDlg::OnIdChange()
{
    UpdateData(TRUE);
    GetDlgItem(IDOK)->EnableWindow(!m_ustId.IsEmpty());
}

void CUstIDDlg::OnKeineId()
{
    m_ustId.Empty();
    // Ends without UpdateData(TRUE), which would copy the field's text back into the emptied
    // m_ustId.
    EndDialog(IDOK);
}
