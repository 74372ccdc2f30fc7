/*
 * Lets the user choose the symbol style and the colour scheme and stores both in settings.ini.
 * EditDesignOptions reads the old values, passes them to the dialog and, after OK, compares old
 * and new to choose between a restart and applying the colours at once. Inside the dialog both
 * check boxes show the single member m_classic.
 */
#include "shell/DesignDlg.h"

#include "controls/DesignTable.h"
#include "controls/NewCheckBox.h"
#include "controls/PopupCmdList.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/HtmlMessage.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "platform/App.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

// The scheme names have consecutive ids, 4632 for scheme 0 to 4638 for scheme 6.
constexpr UINT kFirstSchemeName = 4632;
constexpr UINT kRestartMessage = 543;
constexpr UINT kRestart = 53333;   // the frame ends the program and starts it again

}  // namespace

BEGIN_MESSAGE_MAP(DesignDlg, CNewDialog)
    ON_BN_CLICKED(IDC_DESIGN_CLASSIC, &DesignDlg::OnClassic)
    ON_BN_CLICKED(IDC_DESIGN_MODERN, &DesignDlg::OnModern)
    ON_BN_CLICKED(IDC_DESIGN_COLOR, &DesignDlg::OnColorLink)
END_MESSAGE_MAP()

DesignDlg::DesignDlg(CWnd* parent) : CNewDialog(IDD_DESIGN, parent) {}

BOOL DesignDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    ShowScheme();
    return TRUE;
}

void DesignDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    // Always the opposite of m_classic when shown; what is read back from the second box is
    // dropped.
    int modern = m_classic ? 0 : 1;
    DDX_CheckBox(pDX, IDC_DESIGN_CLASSIC, m_classic);
    DDX_CheckBox(pDX, IDC_DESIGN_MODERN, modern);
}

void DesignDlg::OnClassic()
{
    UpdateData(TRUE);
    // Clicking a box that is already ticked clears it; setting the member and writing it back
    // ticks it again, so one box is always on.
    m_classic = 1;
    UpdateData(FALSE);
}

void DesignDlg::OnModern()
{
    UpdateData(TRUE);
    m_classic = 0;
    UpdateData(FALSE);
}

void DesignDlg::ShowScheme()
{
    CString name;
    // A stored scheme outside 0..6 still gets a name: 9 shows that of scheme 6.
    LoadStringTranslated(name, kFirstSchemeName + UINT(std::clamp(m_scheme, 0, kSchemeCount - 1)));
    CString text;
    text.Format("<link>%s</link>", name.GetString());
    if (CWnd* link = GetDlgItem(IDC_DESIGN_COLOR)) {
        link->SetWindowText(text);
        link->Invalidate();
    }
}

void DesignDlg::OnColorLink()
{
    CPopupCmdList list;
    for (int n = 0; n < kSchemeCount; ++n)
        list.AddItemWithKey(kFirstSchemeName + UINT(n), GetDesignColorChoice(n).color, DWORD(n));
    POINT at{0, 0};
    if (auto* link = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_DESIGN_COLOR)))
        link->GetLinkPopupPoint(&at, 0, FALSE);
    int32_t chosen = m_scheme;
    if (!list.ChooseItem(chosen, this, 0, 0, at.x, at.y) || chosen < 0 || chosen >= kSchemeCount)
        return;
    m_scheme = chosen;
    ShowScheme();
}

bool EditDesignOptions(CWnd* parent)
{
    const CString ini = GetSettingsFile("settings.ini");
    // Any stored value but 1 counts as modern, so an odd entry is not taken for a change later on.
    const int oldClassic = ReadIniInt("design", "classicsymbols", 0, ini) == 1 ? 1 : 0;
    const int oldScheme = ReadIniInt("design", "color", 5, ini);
    DesignDlg dlg(parent);
    dlg.m_classic = oldClassic;
    dlg.m_scheme = oldScheme;
    if (dlg.DoModal() != IDOK)
        return false;
    CString value;
    value.Format("%d", dlg.m_classic);
    WriteIniString("design", "classicsymbols", value, ini);
    value.Format("%d", dlg.m_scheme);
    WriteIniString("design", "color", value, ini);

    const bool schemeChanged = dlg.m_scheme != oldScheme;
    // From 5 to 3 the colours are just reloaded; from 5 to 0, or from 0 to 3, a restart is needed.
    if (dlg.m_classic != oldClassic || (schemeChanged && (oldScheme == 0 || dlg.m_scheme == 0))) {
        ShowHtmlMessageId(kRestartMessage, 64);
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, kRestart, 0);
    } else if (schemeChanged) {
        LoadDesignColor();
    }
    return true;
}
