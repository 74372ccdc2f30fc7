/*
 * Edits how the profit and loss report is built, loading the open file's options in the
 * constructor and storing them in OnOK, so the caller has nothing to save. The list of left-out
 * accounts and the headings are edited in dialogs of their own, which work on copies; their
 * results stay in the members until this dialog is confirmed. An empty heading stands for the
 * built-in name in the current language.
 */
#include "shell/OptionGuVDlg.h"

#include "controls/NewCheckBox.h"
#include "foundation/Translate.h"
#include "platform/DataExchange.h"
#include "shell/KontenWaehlenDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

constexpr UINT kStandardTitel[6] = {387, 390, 391, 393, 394, 395};

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(COptionGuVDlg, CNewDialog)
    ON_BN_CLICKED(IDC_GUV_KONTEN, &COptionGuVDlg::OnKontenWaehlen)
    ON_BN_CLICKED(IDC_GUV_KONTEN_LINK, &COptionGuVDlg::OnKontenLink)
    ON_BN_CLICKED(IDC_GUV_TITEL, &COptionGuVDlg::OnTitel)
END_MESSAGE_MAP()

COptionGuVDlg::COptionGuVDlg(CWnd* parent) : CNewDialog(IDD_OPTION_GUV, parent)
{
    const COptionTable& options = GetOptionTable();
    m_ust = options.GetInt(29, 1);
    m_privat = options.GetInt(28, 1);
    for (int i = 0; i < 6; ++i)
        m_titel[i] = options.GetGuVHeading(i);
    options.GetIntList(30, m_ohneKonten, CDWordArray());
    // The tick is not stored itself but follows from the list: a file with no left-out accounts
    // opens with the box unticked.
    m_kontenWaehlen = m_ohneKonten.GetSize() > 0 ? 1 : 0;
    m_vorjahr = options.GetInt(31, 1);
    m_gruppen = options.GetInt(41, 1);
}

// An index outside 0 to 5 is moved to the nearest end, so 7 gives the last heading.
CString COptionGuVDlg::GetStandardTitel(int i)
{
    return Str(kStandardTitel[std::clamp(i, 0, 5)]);
}

BOOL COptionGuVDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    ShowKontenLink();
    return TRUE;
}

void COptionGuVDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_CheckBox(pDX, IDC_GUV_UST, m_ust);
    DDX_CheckBox(pDX, IDC_GUV_PRIVAT, m_privat);
    DDX_CheckBox(pDX, IDC_GUV_KONTEN, m_kontenWaehlen);
    DDX_CheckBox(pDX, IDC_GUV_VORJAHR, m_vorjahr);
    DDX_CheckBox(pDX, IDC_GUV_GRUPPEN, m_gruppen);
}

// Text 399 stands for no exclusions, otherwise text 400 takes the number of accounts that remain:
// 40 accounts with 3 left out give 37. The list can name more accounts than the file has, and then
// 0 is shown instead of a negative number.
void COptionGuVDlg::ShowKontenLink()
{
    CString text;
    if (m_ohneKonten.GetSize() == 0) {
        text = Str(399);
    } else {
        const int shown = std::max(GetKontenVerzeichnis().GetSize() - int(m_ohneKonten.GetSize()), 0);
        text.Format(Str(400), shown);
    }
    if (CWnd* link = GetDlgItem(IDC_GUV_KONTEN_LINK)) {
        link->SetWindowText("<link>" + text + "</link>");
        link->EnableWindow(m_kontenWaehlen != 0);
        link->Invalidate();
    }
}

// Unticking only disables the link. The list is kept until OK, so ticking the box again brings the
// selection back.
void COptionGuVDlg::OnKontenWaehlen()
{
    UpdateData(TRUE);
    if (CWnd* link = GetDlgItem(IDC_GUV_KONTEN_LINK))
        link->EnableWindow(m_kontenWaehlen != 0);
}

void COptionGuVDlg::OnKontenLink()
{
    CKontenWaehlenDlg dlg(this);
    dlg.m_titel = Str(396);
    dlg.m_ausgeschlossen.Copy(m_ohneKonten);
    if (dlg.DoModal() != IDOK)
        return;
    m_ohneKonten.Copy(dlg.m_ausgeschlossen);
    ShowKontenLink();
}

// Unset headings are filled with their built-in names, so the user edits real text. On the way
// back a name equal to the built-in one, letter case aside, becomes empty again.
void COptionGuVDlg::OnTitel()
{
    COptionTitelDlg dlg(this);
    for (int i = 0; i < 6; ++i)
        dlg.m_titel[i] = m_titel[i].IsEmpty() ? GetStandardTitel(i) : m_titel[i];
    if (dlg.DoModal() != IDOK)
        return;
    // A heading given its built-in name again follows the language once more.
    for (int i = 0; i < 6; ++i)
        m_titel[i] = dlg.m_titel[i].CompareNoCase(GetStandardTitel(i)) == 0 ? CString() : dlg.m_titel[i];
}

// If the exchange fails the dialog stays open and nothing is stored.
void COptionGuVDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    COptionTable& options = GetOptionTable();
    options.SetInt(29, m_ust);
    options.SetInt(28, m_privat);
    options.SetInt(31, m_vorjahr);
    options.SetInt(41, m_gruppen);
    // An unticked box means no exclusions, so the list has to be emptied before it is stored.
    if (!m_kontenWaehlen)
        m_ohneKonten.RemoveAll();
    options.SetIntList(30, m_ohneKonten);
    // Headings 0 to 5 are options 35 to 40, directly before option 41, the account groups. Only a
    // heading that differs from the stored one is written.
    for (int i = 0; i < 6; ++i)
        if (m_titel[i].CompareNoCase(options.GetGuVHeading(i)) != 0)
            options.SetString(35 + i, m_titel[i]);
    EndDialog(IDOK);
}

COptionTitelDlg::COptionTitelDlg(CWnd* parent) : CNewDialog(IDD_OPTION_TITEL, parent) {}

void COptionTitelDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    // Needs the six edits to have consecutive ids starting at IDC_TITEL_1.
    for (int i = 0; i < 6; ++i)
        DDX_Text(pDX, IDC_TITEL_1 + i, m_titel[i]);
}
