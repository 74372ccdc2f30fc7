/*
 * Edits the export options of one ledger account and copies them between the CKonto record and the
 * dialog. CKonto::EditExportOptions fills the fields, runs the dialog, takes the values back only
 * on IDOK and then marks the data file as changed. The replacement exists twice, as the number
 * m_ersatzNummer and as the edit text m_neueNummer: OnInitDialog derives the text from the number,
 * OnOK the number from the text. Without the tick in m_ersetzen the number ends up as 0.
 */
#include "shell/KontoExportEditDlg.h"

#include <cstdlib>

#include "controls/ImagelistButton.h"
#include "controls/NewCheckBox.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/Translate.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CKontoExportEditDlg, CNewDialog)
    ON_BN_CLICKED(IDC_EXPORT_ERSETZEN, &CKontoExportEditDlg::OnErsetzen)
END_MESSAGE_MAP()

CKontoExportEditDlg::CKontoExportEditDlg(CWnd* parent) : CNewDialog(IDD_KONTO_EXPORT, parent) {}

BOOL CKontoExportEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    CString line;
    int symbol = -1;
    // The number may have no directory entry; then text 372 stands in the heading and the symbol
    // index stays -1.
    if (dir.FindIndex(m_nummer) >= 0) {
        const CKontoInfo info = dir.Get(m_nummer);
        line.Format("<h1>%s %s", FormatKontonummer(m_nummer).GetString(), info.m_bezeichnung.GetString());
        symbol = info.m_symbol;
    } else {
        LoadStringTranslated(line, 372);
    }
    SetDlgItemText(IDC_EXPORT_KONTO, line);
    if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_EXPORT_SYMBOL))) {
        image->m_bitmapId = GetSymbolStripId();
        image->SetImageIndex(symbol);
    }
    // 0 means no replacement, so the text is left as it is instead of showing a formatted 0.
    if (m_ersatzNummer > 0)
        m_neueNummer = FormatKontonummer(m_ersatzNummer);
    UpdateData(FALSE);
    EnableNeueNummer();
    return TRUE;
}

void CKontoExportEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_CheckBox(pDX, IDC_EXPORT_SAMMELN, m_zusammenfassen);
    DDX_CheckBox(pDX, IDC_EXPORT_ERSETZEN, m_ersetzen);
    DDX_CheckBox(pDX, IDC_EXPORT_AUTOMATIK, m_datevAutomatik);
    DDX_CheckBox(pDX, IDC_EXPORT_EU_FREI, m_euSteuerfrei);
    DDX_Text(pDX, IDC_EXPORT_NEUE_NUMMER, m_neueNummer);
}

void CKontoExportEditDlg::EnableNeueNummer()
{
    for (int id : {IDC_EXPORT_NEUE_NUMMER, IDC_EXPORT_NEUE_NUMMER_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_ersetzen != 0);
}

void CKontoExportEditDlg::OnErsetzen()
{
    // The new tick has to reach m_ersetzen first, because EnableNeueNummer looks at the member and
    // not at the box.
    UpdateData(TRUE);
    EnableNeueNummer();
}

void CKontoExportEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // atoi reads up to the first character that is no digit: "01800" gives 1800, an empty text
    // gives 0.
    m_ersatzNummer = m_ersetzen ? int32_t(std::atoi(m_neueNummer.GetString())) : 0;
    CNewDialog::OnOK();
}

bool CKonto::EditExportOptions(CWnd* parent)
{
    CKontoExportEditDlg dlg(parent);
    dlg.m_nummer = m_nummer;
    dlg.m_zusammenfassen = m_zusammenfassen;
    dlg.m_ersetzen = m_ersetzen;
    dlg.m_datevAutomatik = m_datevAutomatik;
    dlg.m_ersatzNummer = m_ersatzNummer;
    dlg.m_euSteuerfrei = m_euSteuerfrei;
    if (dlg.DoModal() != IDOK)
        return false;
    m_zusammenfassen = dlg.m_zusammenfassen;
    m_ersetzen = dlg.m_ersetzen;
    m_datevAutomatik = dlg.m_datevAutomatik;
    m_ersatzNummer = m_ersetzen ? dlg.m_ersatzNummer : 0;
    m_euSteuerfrei = dlg.m_euSteuerfrei;
    SetDataFileChanged();
    return true;
}
