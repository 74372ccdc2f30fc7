/*
 * Turns the way the dialog was closed, and the flag its extra button sets, into one of three
 * answers for the caller.
 */
#include "cashbook/BelegDoppeltDlg.h"

#include "cashbook/BuchungFragen.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CBelegDoppeltDlg, CNewDialog)
    ON_BN_CLICKED(IDC_BELEG_DOPPELT_ERHOEHEN, &CBelegDoppeltDlg::OnNachfolgendeErhoehen)
END_MESSAGE_MAP()

CBelegDoppeltDlg::CBelegDoppeltDlg(CWnd* parent) : CNewDialog(IDD_BELEG_DOPPELT, parent) {}

void CBelegDoppeltDlg::OnNachfolgendeErhoehen()
{
    m_nachfolgendeErhoehen = 1;
    EndDialog(IDOK);
}

int RunBelegDoppeltDlg(CWnd* parent)
{
    CBelegDoppeltDlg dlg(parent);
    if (dlg.DoModal() != IDOK)
        return CBuchungFragen::kAbbrechen;
    // Both accepting buttons end with IDOK, so only the flag tells them apart.
    return dlg.m_nachfolgendeErhoehen ? CBuchungFragen::kNachfolgendeErhoehen : CBuchungFragen::kDoppeltVerwenden;
}
