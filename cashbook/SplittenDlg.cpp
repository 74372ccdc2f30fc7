#include "cashbook/SplittenDlg.h"

#include <algorithm>
#include <cstdlib>

#include "dialogs/DialogDataExchange.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CSplittenDlg, CNewDialog)
    ON_EN_KILLFOCUS(IDC_SPLITTEN_BETRAG, &CSplittenDlg::OnBetragKillFocus)
    ON_BN_CLICKED(IDC_SPLITTEN_BEENDEN, &CSplittenDlg::OnSplittenBeenden)
END_MESSAGE_MAP()

CSplittenDlg::CSplittenDlg(CWnd* parent) : CNewDialog(IDD_SPLITTEN, parent) {}

BOOL CSplittenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_splitModus) {
        for (int id : {IDC_SPLITTEN_BETRAG_LABEL, IDC_SPLITTEN_BETRAG, IDOK})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        for (int id : {IDC_SPLITTEN_BEENDEN, IDC_SPLITTEN_REST_LABEL, IDC_SPLITTEN_REST})
            GetDlgItem(id)->ShowWindow(SW_SHOW);
        SetDlgItemText(IDCANCEL, LoadStringId(159));
    }
    UpdateData(FALSE);
    UpdateRest();
    if (m_splitModus) {
        // Enter closes; it would end the split from the focused link.
        GotoDlgCtrl(GetDlgItem(IDCANCEL));
        return FALSE;
    }
    return TRUE;
}

void CSplittenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    const CString waehrung = GetWaehrung();
    DDX_BetragWithUnit(pDX, IDC_SPLITTEN_BETRAG, m_betrag, waehrung);
}

void CSplittenDlg::UpdateRest()
{
    CString text;
    text.Format("<b>%s", FormatBetrag(m_betrag, GetWaehrung()).GetString());
    SetDlgItemText(IDC_SPLITTEN_REST, text);
    GetDlgItem(IDC_SPLITTEN_REST)->Invalidate();
}

void CSplittenDlg::OnBetragKillFocus()
{
    // Shows what was read, normalised; a text that is no amount is refused
    // and keeps the focus.
    TakeLeftField(IDC_SPLITTEN_BETRAG);
    UpdateRest();
}

void CSplittenDlg::GetHelpText(UINT nID, CString* text)
{
    // The total has no text of its own: the panel keeps the dialog's.
    if (nID == IDC_SPLITTEN_BETRAG)
        text->Empty();
}

void CSplittenDlg::OnOK()
{
    // While a split runs there is no OK; Enter closes like "Schliessen"
    // instead of taking the shown remainder as a new total.
    if (m_splitModus) {
        OnCancel();
        return;
    }
    if (!UpdateData(TRUE))
        return;
    if (m_betrag < 0) {
        ShowHtmlMessageId(281, MB_ICONINFORMATION);
        m_errorCtrlId = IDC_SPLITTEN_BETRAG;
        GotoDlgCtrl(GetDlgItem(IDC_SPLITTEN_BETRAG));
        return;
    }
    EndDialog(IDOK);
}

void CSplittenDlg::OnSplittenBeenden()
{
    m_betrag = 0;
    EndDialog(IDOK);
}

bool RunSplittenDlg(CWnd* parent, int32_t betrag, int32_t& splitRest)
{
    CSplittenDlg dlg(parent);
    dlg.m_splitModus = splitRest > 0 ? 1 : 0;
    dlg.m_betrag = splitRest > 0 ? splitRest : std::abs(betrag);
    if (dlg.DoModal() != IDOK)
        return false;
    splitRest = dlg.m_betrag;
    return true;
}

int32_t ReduceSplitRest(int32_t splitRest, int32_t betrag)
{
    const int64_t rest = int64_t(splitRest) - std::abs(int64_t(betrag));
    return int32_t(std::max<int64_t>(rest, 0));
}
