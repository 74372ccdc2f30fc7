/*
 * Each button asks its own warning, and only the answer 1 (OK) sets m_mode and closes the dialog;
 * otherwise it stays open with m_mode unchanged.
 */
#include "shell/AbschlussDlg.h"

#include "foundation/HtmlMessage.h"
#include "resources/resource.h"

namespace {

constexpr UINT kWarningOkCancel = 0x131;   // OK and Cancel, warning, Cancel preselected

}  // namespace

BEGIN_MESSAGE_MAP(AbschlussDlg, CNewDialog)
    ON_BN_CLICKED(IDC_ABSCHLUSS_MONAT, &AbschlussDlg::OnMonat)
    ON_BN_CLICKED(IDC_ABSCHLUSS_DATEV, &AbschlussDlg::OnDatev)
END_MESSAGE_MAP()

AbschlussDlg::AbschlussDlg(CWnd* parent, int newFile) : CNewDialog(IDD_ABSCHLUSS, parent), m_newFile(newFile) {}

void AbschlussDlg::OnMonat()
{
    if (ShowHtmlMessageId(m_newFile ? 367 : 361, kWarningOkCancel) != 1)
        return;
    // Set before EndDialog, so the mode is ready when the caller sees IDOK.
    m_mode = 1;
    EndDialog(IDOK);
}

void AbschlussDlg::OnDatev()
{
    if (ShowHtmlMessageId(475, kWarningOkCancel) != 1)
        return;
    m_mode = 2;
    EndDialog(IDOK);
}
