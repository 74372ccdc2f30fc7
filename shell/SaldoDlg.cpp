/*
 * Takes the opening balance of an account and works out what it amounts to at the start of the
 * shown period. The caller fills the public fields before the dialog opens and reads
 * m_anfangsbestand back after OK. Leaving the amount field or pressing OK moves the text into that
 * field; the sums are derived from it in ShowSummen.
 */
#include "shell/SaldoDlg.h"

#include "dialogs/DialogDataExchange.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(SaldoDlg, CNewDialog)
    ON_EN_KILLFOCUS(IDC_SALDO_BETRAG, &SaldoDlg::OnBetragKillFocus)
END_MESSAGE_MAP()

SaldoDlg::SaldoDlg(CWnd* parent) : CNewDialog(IDD_SALDO, parent), m_datum(GetToday()) {}

BOOL SaldoDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    const CKontoInfo info = GetKontenVerzeichnis().Get(m_konto);
    CString text;
    text.Format("<h1>%s %s", FormatKontonummer(m_konto).GetString(), info.m_bezeichnung.GetString());
    SetDlgItemText(IDC_SALDO_KONTO, text);

    // A date still unset after clamping falls back to the first day of the current month, so the
    // label has a date to name.
    CDatum labelDatum = m_datum.GetClamped();
    if (!labelDatum.IsSet()) {
        const CDatum today = GetToday();
        labelDatum = CDatum(1, today.GetMonth(), today.GetYear());
    }
    FormatStringId(text, 520, FormatDatum(labelDatum).GetString());
    SetDlgItemText(IDC_SALDO_LABEL, text + ":");
    FormatStringId(text, 520, FormatDatum(m_periodeDatum).GetString());
    SetDlgItemText(IDC_SALDO_PERIODE_LABEL, text + ":");
    ShowSummen();
    UpdateData(FALSE);
    return TRUE;
}

void SaldoDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_BetragWithUnit(pDX, IDC_SALDO_BETRAG, m_anfangsbestand, GetWaehrung());
}

void SaldoDlg::ShowSummen()
{
    SetDlgItemText(IDC_SALDO_BUCHUNGEN, FormatBetrag(m_buchungenVorher));
    SetDlgItemText(IDC_SALDO_PERIODE, FormatBetrag(m_anfangsbestand + m_buchungenVorher));
    // With no earlier bookings both balances are equal, so the second group is hidden. Otherwise
    // 1000 and bookings of -250 show 750.
    const bool show = m_buchungenVorher != 0;
    for (int id : {IDC_SALDO_BUCHUNGEN_LABEL, IDC_SALDO_BUCHUNGEN, IDC_SALDO_PERIODE_LABEL, IDC_SALDO_PERIODE}) {
        if (CWnd* w = GetDlgItem(id)) {
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
            w->Invalidate();
        }
    }
}

void SaldoDlg::OnBetragKillFocus()
{
    // Writing the parsed amount back puts the field into its standard format; input that fails to
    // parse is left as typed.
    if (UpdateData(TRUE))
        UpdateData(FALSE);
    ShowSummen();
}

void SaldoDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const int32_t kasse = GetOptionTable().GetInt(OPT_KASSENKONTO, 0);
    // The cash account cannot start below zero: -1 keeps the dialog open, 0 passes.
    if (m_anfangsbestand < 0 && m_konto == kasse) {
        ShowHtmlMessageId(521, MB_ICONWARNING);
        m_errorCtrlId = IDC_SALDO_BETRAG;
        GotoDlgCtrl(GetDlgItem(IDC_SALDO_BETRAG));
        return;
    }
    CNewDialog::OnOK();
}
