/*
 * Sets where the receipt program is found and whether receipts become PDF files automatically. The
 * two parts are stored differently: a folder choice is written as soon as its own dialog is
 * confirmed, the PDF flag only when this dialog ends with OK. m_folder is the folder in use and
 * m_manual tells whether the user set it or it is looked up. After either changes, ShowFolder has
 * to redraw the line and the found or missing marks.
 */
#include "shell/OptionQuittungDlg.h"

#include "cashbook/Quittung.h"
#include "controls/NewCheckBox.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "platform/DataExchange.h"
#include "platform/Shell.h"
#include "shell/InstallWaehlenDlg.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(COptionQuittungDlg, CNewDialog)
    ON_BN_CLICKED(IDC_QUITTUNG_TEXT, &COptionQuittungDlg::OnInfoText)
    ON_BN_CLICKED(IDC_QUITTUNG_CHOOSE, &COptionQuittungDlg::OnChooseFolder)
END_MESSAGE_MAP()

COptionQuittungDlg::COptionQuittungDlg(CWnd* parent) : CNewDialog(IDD_OPTION_QUITTUNG, parent) {}

// The homepage address may end in a slash; it is dropped so that the joined address does not
// contain two in a row.
CString COptionQuittungDlg::GetInfoUrl()
{
    CString site = GetHomepageUrl(GetLanguageCode());
    if (site.Right(1) == "/")
        site = site.Left(site.GetLength() - 1);
    return BrandText(site + "/quittung.php");
}

BOOL COptionQuittungDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // The control's own text carries the placeholder [URL], which is replaced by a link on a new
    // line. A text without the placeholder is shown with no link.
    if (auto* text = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_QUITTUNG_TEXT))) {
        GetUiLogFont(&text->m_baseFont, 100);
        CString caption = text->GetWindowTextString();
        CString link;
        link.Format("<br><link>%s</link>", GetInfoUrl().GetString());
        caption.Replace("[URL]", link);
        text->SetWindowText(BrandText(caption));
    }
    ShowFolder();
    if (CWnd* box = GetDlgItem(IDC_QUITTUNG_AUTOPDF)) {
        GotoDlgCtrl(box);   // not on the folder button, so that Enter confirms
        // FALSE tells the dialog manager that the focus is already set; with TRUE it would move it
        // to its own first control.
        return FALSE;
    }
    return TRUE;
}

BOOL COptionQuittungDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter confirms the settings; only the folder button takes it for itself.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        CWnd* focus = GetFocus();
        if (!focus || focus->GetDlgCtrlID() != IDC_QUITTUNG_CHOOSE) {
            OnOK();
            // The key is used up here, so it does not also reach the focused control or the
            // default button.
            return TRUE;
        }
    }
    return CNewDialog::PreTranslateMessage(pMsg);
}

void COptionQuittungDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_CheckBox(pDX, IDC_QUITTUNG_AUTOPDF, m_autoPdf);
}

// An empty folder gets text 425 only in automatic mode; in manual mode the line stays blank. The
// marks depend on the program actually being found in m_folder, and exactly one of the two pairs
// is visible.
void COptionQuittungDlg::ShowFolder()
{
    CString shown = m_folder;
    if (!m_manual && shown.IsEmpty())
        LoadStringTranslated(shown, 425);
    if (CWnd* line = GetDlgItem(IDC_QUITTUNG_FOLDER)) {
        line->SetWindowText("<b>" + shown);
        line->Invalidate();
    }
    const bool found = !FindQuittungProgram(m_folder).IsEmpty();
    for (int id : {IDC_QUITTUNG_FOUND, IDC_QUITTUNG_FOUND_PIC})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(found ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_QUITTUNG_MISSING, IDC_QUITTUNG_MISSING_PIC})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(found ? SW_HIDE : SW_SHOW);
}

void COptionQuittungDlg::OnInfoText() { OpenUrlOnDesktop(GetInfoUrl()); }

void COptionQuittungDlg::OnChooseFolder()
{
    CInstallWaehlenDlg dlg(this);
    dlg.m_programFile = kQuittungProgram;
    dlg.m_manual = m_manual;
    // With no folder set yet, the choice starts from the one GetQuittungFolder gives.
    dlg.m_folder = m_folder.IsEmpty() ? GetQuittungFolder() : m_folder;
    if (dlg.DoModal() != IDOK)
        return;
    m_manual = dlg.m_manual;
    m_folder = dlg.m_folder;
    // The folder choice is stored at once, whatever becomes of this dialog.
    CStammdaten settings;
    settings.WriteLocalInt("QuittungManuell", m_manual);
    settings.WriteLocal("QuittungPath", m_folder);
    // The order matters: the settings are written first, then the folder is reset, and only then
    // is it asked for again, so the answer rests on the new choice. In automatic mode that answer
    // replaces the folder the dialog returned.
    ResetQuittungFolder();
    if (!m_manual)
        m_folder = GetQuittungFolder();
    ShowFolder();
}

// The folder comes from GetQuittungFolder and not from the raw setting, so the dialog shows the
// one in use. False after Cancel does not mean that nothing changed, because a folder confirmed in
// the meantime remains stored.
bool EditQuittungOptions(CWnd* parent)
{
    CStammdaten settings;
    COptionQuittungDlg dlg(parent);
    dlg.m_manual = settings.GetQuittungManuell();
    dlg.m_folder = GetQuittungFolder();
    dlg.m_autoPdf = settings.ReadGlobalInt("QuittungAutoPdf", 1);
    if (dlg.DoModal() != IDOK)
        return false;
    // The PDF flag is a global setting, while the folder and its mode are local to this computer,
    // where the program is installed.
    settings.WriteGlobalInt("QuittungAutoPdf", dlg.m_autoPdf);
    settings.WriteLocalInt("QuittungManuell", dlg.m_manual);
    settings.WriteLocal("QuittungPath", dlg.m_folder);
    ResetQuittungFolder();
    return true;
}
