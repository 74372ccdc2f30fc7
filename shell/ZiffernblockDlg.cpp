/*
 * Edits one global setting through a check box: EditZiffernblockOption loads it into the dialog's
 * member, DDX carries it to the control and back, and OK stores it.
 */
#include "shell/ZiffernblockDlg.h"

#include "controls/NewCheckBox.h"
#include "foundation/Stammdaten.h"
#include "resources/resource.h"

CZiffernblockDlg::CZiffernblockDlg(CWnd* parent) : CNewDialog(IDD_ZIFFERNBLOCK, parent) {}

void CZiffernblockDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_CheckBox(pDX, IDC_ZIFFERNBLOCK_USE, m_ziffernblock);
}

bool EditZiffernblockOption(CWnd* parent)
{
    CStammdaten settings;
    CZiffernblockDlg dlg(parent);
    dlg.m_ziffernblock = settings.ReadGlobalInt("Ziffernblock", 0);
    // Any other end leaves the stored value as it was.
    if (dlg.DoModal() != IDOK)
        return false;
    settings.WriteGlobalInt("Ziffernblock", dlg.m_ziffernblock);
    return true;
}
