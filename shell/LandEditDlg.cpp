/*
 * Edits the two VAT rates of one EU country. EuLand::Edit copies the record's values into the
 * dialog and takes the rates back only on IDOK; storing the record is left to its caller. Name and
 * flag come from the shared country list by m_index, whereas the rates shown are those of the
 * record.
 */
#include "shell/LandEditDlg.h"

#include "controls/ImagelistButton.h"
#include "dialogs/DialogDataExchange.h"
#include "store/EuLand.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(LandEditDlg, CNewDialog)
    ON_EN_KILLFOCUS(IDC_LAND_STANDARD, &LandEditDlg::ReformatOnKillFocus)
    ON_EN_KILLFOCUS(IDC_LAND_ERMAESSIGT, &LandEditDlg::ReformatOnKillFocus)
END_MESSAGE_MAP()

LandEditDlg::LandEditDlg(CWnd* parent) : CNewDialog(IDD_LAND_EDIT, parent) {}

BOOL LandEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    EuLandArray& list = GetEuLandArray();
    if (list.GetSize() == 0)
        list.Load();
    const EuItem& land = list.FindById(m_index);
    if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_LAND_FLAGGE))) {
        image->ResetImages();
        image->SetImageIndex(land.m_position);
    }
    CString head;
    head.Format("<h1><blue>%s", land.m_name.GetString());
    SetDlgItemText(IDC_LAND_HEAD, head);
    UpdateData(FALSE);
    return TRUE;
}

void LandEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    // The members hold hundredths of a percent, so 19.5 percent is 1950. The same two lines serve
    // for showing and for reading, depending on the direction in pDX.
    DDX_Percent(pDX, IDC_LAND_STANDARD, m_standard);
    DDX_Percent(pDX, IDC_LAND_ERMAESSIGT, m_ermaessigt);
}

void LandEditDlg::ReformatOnKillFocus()
{
    // Shows what was read, normalised; the focus stays where it went.
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

bool EuLand::Edit(CWnd* parent)
{
    LandEditDlg dlg(parent);
    dlg.m_index = m_index;
    dlg.m_standard = m_standard;
    dlg.m_ermaessigt = m_ermaessigt;
    if (dlg.DoModal() != IDOK)
        return false;
    m_standard = dlg.m_standard;
    m_ermaessigt = dlg.m_ermaessigt;
    return true;
}
