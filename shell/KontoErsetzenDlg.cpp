/*
 * Asks for an account number to replace and the number to take its place; the bookings themselves
 * are not touched here. Each field is read when it loses the focus and again on OK, always through
 * ReadKonto, which keeps text and number in step. A target missing from the account directory can
 * be created on the spot, and it is stored and entered in the directory before the dialog ends.
 */
#include "shell/KontoErsetzenDlg.h"

#include "controls/UiFonts.h"
#include "foundation/HtmlMessage.h"
#include "shell/SelectKontoDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/VarBase.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CKontoErsetzenDlg, CNewDialog)
    ON_CBN_KILLFOCUS(IDC_ERSETZEN_VON, &CKontoErsetzenDlg::OnVonKillFocus)
    ON_CBN_KILLFOCUS(IDC_ERSETZEN_NACH, &CKontoErsetzenDlg::OnNachKillFocus)
END_MESSAGE_MAP()

CString KontoComboText(int32_t nummer)
{
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    CString text = FormatKontonummer(nummer);
    if (dir.FindIndex(nummer) >= 0)
        text += " " + dir.Get(nummer).m_bezeichnung;
    return text;
}

CKontoErsetzenDlg::CKontoErsetzenDlg(CWnd* parent) : CNewDialog(IDD_KONTO_ERSETZEN, parent) {}

BOOL CKontoErsetzenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 100);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (auto [combo, id] : {std::pair{&m_vonCombo, IDC_ERSETZEN_VON}, std::pair{&m_nachCombo, IDC_ERSETZEN_NACH}}) {
        // A combo that cannot be attached is left out; the window checks further down and in
        // ReadKonto rely on that.
        if (!combo->SubclassDlgItem(id, this))
            continue;
        combo->SendMessage(CB_SETITEMHEIGHT, 0, tm.tmHeight + GetSystemMetrics(SM_CYEDGE));
        for (int i = 0; i < dir.GetCount(); ++i)
            combo->AddEntry(dir.GetAt(i).m_nummer, dir.GetAt(i).m_bezeichnung);
        combo->FilterList("");
    }
    if (m_von > 0)
        m_vonText = KontoComboText(m_von);
    if (m_nach > 0)
        m_nachText = KontoComboText(m_nach);
    if (m_vonCombo.GetSafeHwnd())
        m_vonCombo.SetWindowText(m_vonText);
    if (m_nachCombo.GetSafeHwnd())
        m_nachCombo.SetWindowText(m_nachText);
    return TRUE;
}

void CKontoErsetzenDlg::ReadKonto(CAutoComboBox2& combo, CString& text, int32_t& nummer)
{
    if (!combo.GetSafeHwnd())
        return;
    text = combo.GetWindowTextString();
    const int32_t read = ReadKontoNummer(text);
    // Text without a usable number leaves the number read earlier in place.
    if (read <= 0)
        return;
    nummer = read;
    // A known number is completed with the account's name; an unknown one stays as typed until
    // OnOK deals with it.
    if (GetKontenVerzeichnis().FindIndex(read) >= 0) {
        text = KontoComboText(read);
        combo.SetWindowText(text);
    }
}

void CKontoErsetzenDlg::OnVonKillFocus() { ReadKonto(m_vonCombo, m_vonText, m_von); }

void CKontoErsetzenDlg::OnNachKillFocus() { ReadKonto(m_nachCombo, m_nachText, m_nach); }

void CKontoErsetzenDlg::OnOK()
{
    // Enter can trigger OK without the field losing the focus, so both are read again.
    ReadKonto(m_vonCombo, m_vonText, m_von);
    ReadKonto(m_nachCombo, m_nachText, m_nach);
    // Replacing an account by itself changes nothing and ends like Cancel. Two empty fields (0 and
    // 0) also end here, before the message about a missing target.
    if (m_nach == m_von) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_nach <= 0) {
        ShowHtmlMessageId(403, MB_ICONINFORMATION);
        GotoDlgCtrl(&m_nachCombo);
        return;
    }
    if (GetKontenVerzeichnis().FindIndex(m_nach) < 0) {
        if (ShowHtmlMessageId(153, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
            GotoDlgCtrl(&m_nachCombo);
            return;
        }
        CKonto konto;
        konto.m_nummer = m_nach;
        konto.m_art = CKonto::ART_FINANZ;
        if (!konto.Edit(this) || !GetMainStore().InsertRecord(konto, true)) {
            GotoDlgCtrl(&m_nachCombo);
            return;
        }
        GetKontenVerzeichnis().Add(konto);
        GetKontenVerzeichnis().Sort();
        // The number may have been changed while editing: 1300 typed here and 1310 entered there
        // makes 1310 the target.
        m_nach = konto.m_nummer;
        m_kontoAngelegt = 1;
        // The field shows the number the account got: leaving it as the
        // dialog ends reads it again.
        m_nachText = KontoComboText(m_nach);
        m_nachCombo.SetWindowText(m_nachText);
    }
    EndDialog(IDOK);
}
