/*
 * Lets the user pick a list font size from four check boxes that behave like radio buttons. m_size
 * alone holds the choice: a click sets it, and writing the fields back ticks the matching box and
 * clears the others. ChooseListFontSize returns 0 when the dialog is cancelled.
 */
#include "shell/ListFontsizeDlg.h"

#include "controls/NewCheckBox.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "resources/resource.h"

namespace {

/// The boxes of 80, 90, 100 and 110 percent.
constexpr int kBoxes[4] = {IDC_FONTSIZE_80, IDC_FONTSIZE_90, IDC_FONTSIZE_100, IDC_FONTSIZE_110};

}  // namespace

BEGIN_MESSAGE_MAP(CListFontsizeDlg, CNewDialog)
    ON_COMMAND_RANGE(IDC_FONTSIZE_80, IDC_FONTSIZE_110_TEXT, &CListFontsizeDlg::OnSizeBox)
END_MESSAGE_MAP()

CListFontsizeDlg::CListFontsizeDlg(CWnd* parent) : CNewDialog(IDD_LIST_FONTSIZE, parent) {}

BOOL CListFontsizeDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* smaller = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_FONTSIZE_80_TEXT)))
        GetUiLogFont(&smaller->m_baseFont, 80);
    return TRUE;
}

void CListFontsizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i) {
        const int value = 80 + 10 * i;
        // Whole tens are compared, so a size of 95 ticks the 90 box (both give 9); a size below 80
        // or from 120 up ticks none.
        int ticked = m_size / 10 == value / 10 ? 1 : 0;
        DDX_CheckBox(pDX, kBoxes[i], ticked);
        if (pDX->m_bSaveAndValidate && ticked)
            m_size = value;   // the last ticked box wins
    }
}

void CListFontsizeDlg::OnSizeBox(UINT id)
{
    // A box or the text beside it chooses its size.
    const int i = (int(id) - IDC_FONTSIZE_80) / 2;
    // Each box is followed by its text in the id range, so offsets 4 and 5 both give i = 2 and the
    // size 100.
    if (i >= 0 && i < 4)
        m_size = 80 + 10 * i;
    // The boxes are written and not read: the old and the new one may both be ticked now, and
    // reading would let the larger size win.
    UpdateData(FALSE);
}

int ChooseListFontSize(CWnd* parent, int current)
{
    CListFontsizeDlg dlg(parent);
    dlg.m_size = current;
    return dlg.DoModal() == IDOK ? dlg.m_size : 0;
}
