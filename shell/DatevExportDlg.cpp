/*
 * Asks for the settings of an export and leaves them in public members for the caller. The
 * constructor loads the stored values and OnInitDialog shows them; m_textModus and m_anzahl have
 * to be set in between, because texts, hidden fields and the popup menu depend on them. Account
 * length and field separator share one link line, and the mode decides which of them it shows.
 * OnLaenge and OnFest change only a member and its line; storing is left to Commit, which OnOK and
 * OnMail both go through.
 */
#include "shell/DatevExportDlg.h"

#include <algorithm>

#include "controls/PopupCmdList.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/ExportOptionDlg.h"
#include "store/OptionTable.h"

namespace {

// Numbers of the entries in the option table, read by the constructor and written by Commit.
constexpr int32_t kOptKontoLaenge = 14;
constexpr int32_t kOptBerater = 15;
constexpr int32_t kOptMandant = 16;
constexpr int32_t kOptFestschreibung = 50;
// The five length texts must have consecutive ids, since the id is computed from the length: 8
// digits is 30484 + 4 = 30488.
constexpr UINT kLaenge4 = 30484;       // "4-stellig (Standard)" .. "8-stellig"
constexpr UINT kNichtFest = 30489;
constexpr UINT kFest = 30490;
constexpr UINT kTextTitel = 30494;
constexpr UINT kTextHinweis = 30495;
constexpr UINT kTrennzeichenLabel = 30496;
constexpr UINT kTextOptionen = 29642;    // the export options as the text export reads them
constexpr UINT kTab = 30497;           // then "Semikolon-getrennt"
constexpr UINT kBuchung = 255;         // "%d Buchung", then "%d Buchungen"

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDatevExportDlg, CNewDialog)
    ON_BN_CLICKED(IDC_DATEV_LAENGE, &CDatevExportDlg::OnLaenge)
    ON_BN_CLICKED(IDC_DATEV_FEST, &CDatevExportDlg::OnFest)
    ON_BN_CLICKED(IDC_DATEV_OPTIONEN, &CDatevExportDlg::OnOptionen)
    ON_BN_CLICKED(IDC_DATEV_MAIL, &CDatevExportDlg::OnMail)
END_MESSAGE_MAP()

int CDatevExportDlg::ClampKontoLaenge(int laenge)
{
    // A stored 0 becomes 4 and a 10 becomes 8. ShowLaenge relies on this range to stay within the
    // five length texts.
    return std::clamp(laenge, 4, 8);
}

CDatevExportDlg::CDatevExportDlg(CWnd* parent) : CNewDialog(IDD_DATEV_EXPORT, parent)
{
    const COptionTable& options = GetOptionTable();
    // The separator is kept with the Stammdaten and not in the option table; Commit writes it back
    // there.
    m_trennzeichen = CStammdaten().GetTrennzeichen();
    m_kontoLaenge = ClampKontoLaenge(options.GetInt(kOptKontoLaenge, 4));
    m_festschreibung = options.GetInt(kOptFestschreibung, 0) != 0 ? 1 : 0;
    m_berater = options.GetDatevBerater();
    m_mandant = options.GetDatevMandant();
}

void CDatevExportDlg::SetText(int id, const CString& text)
{
    if (CWnd* w = GetDlgItem(id)) {
        w->SetWindowText(text);
        w->Invalidate();
    }
}

CPoint CDatevExportDlg::PopupPoint(int id)
{
    CRect r;
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowRect(&r);
    return CPoint(r.left, r.bottom + 4);
}

BOOL CDatevExportDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString text, hilfe;
    if (CWnd* w = GetDlgItem(IDC_DATEV_OPTIONEN)) {
        // The text export knows no automatic accounts: its own paragraph.
        if (m_textModus)
            hilfe = Str(kTextOptionen);
        else
            w->GetWindowText(hilfe);
        if (CWnd* zusatz = GetDlgItem(IDC_DATEV_OPTIONEN_TEXT)) {
            zusatz->GetWindowText(text);
            // The link line is put together from its own text, or the text export's paragraph,
            // followed by the text of the second control.
            SetText(IDC_DATEV_OPTIONEN, hilfe + text);
        }
    }
    SetText(IDC_DATEV_ZEITRAUM, "<b>" + GetReportZeitraum().GetCaption());
    CString anzahl;
    // One booking takes text 255; every other count, 0 included, takes the plural 256. Zero is
    // then shown in red.
    FormatStringId(anzahl, m_anzahl == 1 ? kBuchung : kBuchung + 1, m_anzahl);
    SetText(IDC_DATEV_ANZAHL, (m_anzahl > 0 ? "<b><green>" : "<b><red>") + anzahl);

    if (m_textModus) {
        SetText(IDC_DATEV_HEAD, "<h1><blue>" + Str(kTextTitel));
        SetText(IDC_DATEV_HINWEIS, Str(kTextHinweis));
        for (int id : {IDC_DATEV_BERATER_LABEL, IDC_DATEV_MANDANT_LABEL, IDC_DATEV_BERATER, IDC_DATEV_MANDANT,
                       IDC_DATEV_FEST_LABEL, IDC_DATEV_FEST})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
        if (CWnd* w = GetDlgItem(IDC_DATEV_TRENNER_LABEL))
            w->ShowWindow(SW_SHOW);
        // Text mode reuses the account length line for the separator, so only its label changes
        // here; ShowLaenge fills in the value.
        SetText(IDC_DATEV_LAENGE_LABEL, Str(kTrennzeichenLabel));
    }
    SetDlgItemText(IDC_DATEV_BERATER, m_berater);
    SetDlgItemText(IDC_DATEV_MANDANT, m_mandant);
    ShowLaenge();
    ShowFest();
    return TRUE;
}

void CDatevExportDlg::ShowLaenge()
{
    // In text mode 0 gives 30497 and any other value 30498; otherwise a length of 6 gives 30484 +
    // 2 = 30486.
    const UINT id = m_textModus ? kTab + UINT(m_trennzeichen != 0) : kLaenge4 + UINT(m_kontoLaenge - 4);
    SetText(IDC_DATEV_LAENGE, "<link>" + Str(id) + "</link>");
}

void CDatevExportDlg::ShowFest()
{
    SetText(IDC_DATEV_FEST, "<link>" + Str(m_festschreibung ? kFest : kNichtFest) + "</link>");
}

void CDatevExportDlg::OnLaenge()
{
    CPopupCmdList list;
    // Goes in as the current value and comes back as the data of the picked entry: 0 or 1 for the
    // separator, 4 to 8 for the length.
    int32_t chosen = m_textModus ? m_trennzeichen : m_kontoLaenge;
    if (m_textModus) {
        list.AddItemById(kTab, -1, 0);
        list.AddItemById(kTab + 1, -1, 1);
    } else {
        for (int laenge = 4; laenge <= 8; ++laenge)
            list.AddItemById(kLaenge4 + UINT(laenge - 4), -1, DWORD(laenge));
    }
    const CPoint at = PopupPoint(IDC_DATEV_LAENGE);
    // A menu closed without a choice leaves the setting as it was.
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, at.x, at.y))
        return;
    if (m_textModus)
        m_trennzeichen = chosen == 1 ? 1 : 0;
    else
        m_kontoLaenge = ClampKontoLaenge(chosen);
    ShowLaenge();
}

void CDatevExportDlg::OnFest()
{
    CPopupCmdList list;
    list.AddItemById(kNichtFest, -1, 0);
    list.AddSeparator();
    list.AddItemById(kFest, -1, 1);
    int32_t chosen = m_festschreibung;
    const CPoint at = PopupPoint(IDC_DATEV_FEST);
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, at.x, at.y))
        return;
    m_festschreibung = chosen == 1 ? 1 : 0;
    ShowFest();
}

void CDatevExportDlg::OnOptionen()
{
    CExportOptionDlg dlg(this);
    dlg.DoModal();
}

bool CDatevExportDlg::Commit()
{
    // Read before any check, so the members hold what was typed even when false is returned.
    GetDlgItemText(IDC_DATEV_BERATER, m_berater);
    GetDlgItemText(IDC_DATEV_MANDANT, m_mandant);
    if (m_textModus) {
        // Text mode stores the separator alone; the two number fields are hidden and not checked.
        CStammdaten().WriteGlobalInt("Trennzeichen", m_trennzeichen);
        return true;
    }
    // Both checks come before the first write, so a missing number leaves all stored options
    // unchanged. With both missing, only the first is reported.
    if (m_berater.IsEmpty()) {
        ShowHtmlMessageId(261, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_DATEV_BERATER));
        return false;
    }
    if (m_mandant.IsEmpty()) {
        ShowHtmlMessageId(262, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_DATEV_MANDANT));
        return false;
    }
    COptionTable& options = GetOptionTable();
    options.SetString(kOptMandant, m_mandant);
    options.SetString(kOptBerater, m_berater);
    options.SetInt(kOptKontoLaenge, m_kontoLaenge);
    options.SetInt(kOptFestschreibung, m_festschreibung);
    return true;
}

void CDatevExportDlg::OnOK()
{
    if (Commit())
        EndDialog(IDOK);
}

void CDatevExportDlg::OnMail()
{
    // As OK, and the file then goes to the adviser by mail.
    if (!Commit())
        return;
    // Set only after Commit has succeeded; after a failed check the dialog stays open and the flag
    // stays 0.
    m_mail = 1;
    EndDialog(IDOK);
}
