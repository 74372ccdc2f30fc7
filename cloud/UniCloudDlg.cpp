/*
 * Lets the user enter a cloud account, switch its use on or off and test it. UpdateData moves the
 * values between fields and members, and m_updating is set while the code writes the fields, so
 * that OnUserChange ignores changes it did not get from the user. The check button and OK both
 * read the fields, strip blanks and call CheckAccount; OK closes the dialog only when that
 * succeeds.
 */
#include "cloud/UniCloudDlg.h"

#include "cloud/CloudService.h"
#include "cloud/CloudSettings.h"
#include "cloud/DriveClient.h"
#include "controls/NewCheckBox.h"
#include "foundation/AppInfo.h"
#include "foundation/CredentialCipher.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "platform/Shell.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CUniCloudDlg, CNewDialog)
    ON_BN_CLICKED(IDC_UNICLOUD_USE, &CUniCloudDlg::OnUseCloud)
    ON_EN_CHANGE(IDC_UNICLOUD_USER, &CUniCloudDlg::OnUserChange)
    ON_BN_CLICKED(IDC_UNICLOUD_INFO, &CUniCloudDlg::OnInfoLink)
    ON_BN_CLICKED(IDC_UNICLOUD_CHECK, &CUniCloudDlg::OnCheck)
END_MESSAGE_MAP()

CUniCloudDlg::CUniCloudDlg(CWnd* parent) : CNewDialog(IDD_UNICLOUD, parent) {}

BOOL CUniCloudDlg::OnInitDialog()
{
    // Writing the fields must not read them back half written.
    m_updating = true;
    CNewDialog::OnInitDialog();
    CString text;
    GetWindowText(text);
    SetWindowText(BrandTextCore(text));
    for (int id : {IDC_UNICLOUD_USE, IDC_UNICLOUD_TEXT, IDC_UNICLOUD_HEAD}) {
        GetDlgItemText(id, text);
        SetDlgItemText(id, BrandTextCore(text));
    }
    UpdateData(FALSE);
    m_updating = false;
    EnableAccountFields();
    return TRUE;
}

void CUniCloudDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_UNICLOUD_USER, m_user);
    DDX_Text(pDX, IDC_UNICLOUD_PASSWORD, m_password);
    DDX_CheckBox(pDX, IDC_UNICLOUD_USE, m_enabled);
}

void CUniCloudDlg::EnableAccountFields()
{
    // The switch itself is not in this list, so it stays usable to turn the account on again.
    for (int id : {IDC_UNICLOUD_USER, IDC_UNICLOUD_PASSWORD, IDC_UNICLOUD_CHECK})
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(m_enabled != 0);
}

void CUniCloudDlg::OnUseCloud()
{
    // The new switch state must reach m_enabled first, because EnableAccountFields looks at the
    // member and not at the control.
    UpdateData(TRUE);
    EnableAccountFields();
}

void CUniCloudDlg::OnUserChange()
{
    if (m_updating || !UpdateData(TRUE))
        return;
    // "user:password" typed or pasted into the user field is split.
    const int colon = m_user.Find(':');
    // No colon gives -1, and a colon at 0 has no user before it; both leave the text alone. In
    // "user1:ab:c" the first colon is at 5, giving user "user1" and password "ab:c".
    if (colon <= 0)
        return;
    // Taken before the next line cuts the password off m_user.
    m_password = m_user.Mid(colon + 1);
    m_user = m_user.Left(colon);
    m_updating = true;
    UpdateData(FALSE);
    m_updating = false;
}

void CUniCloudDlg::OnInfoLink()
{
    const CAppInfo& info = CAppInfo::Get();
    // The page name is appended to the homepage address only; the partner address is used as it
    // is.
    const CString url = info.m_edition >= 2 ? GetPartnerHomepageUrl() : GetHomepageUrl("de") + "clouddrive.php";
    OpenUrlOnDesktop(url);
}

void CUniCloudDlg::StripBlanks()
{
    if (m_user.Find(' ') < 0 && m_password.Find(' ') < 0)
        return;
    // Only blanks at the ends go: " my pass " becomes "my pass", with the inner one kept.
    m_user.Trim(' ');
    m_password.Trim(' ');
    m_updating = true;
    UpdateData(FALSE);
    m_updating = false;
}

void CUniCloudDlg::OnCheck()
{
    if (!UpdateData(TRUE))
        return;
    StripBlanks();
    if (CheckAccount())
        ShowHtmlMessage(BrandString(IDS_CLOUD_GEPRUEFT), MB_ICONINFORMATION);
}

void CUniCloudDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    StripBlanks();
    if (CheckAccount())
        EndDialog(IDOK);
}

bool CUniCloudDlg::CheckAccount()
{
    // A switched-off cloud passes without an account, so OK can close the dialog with empty
    // fields.
    if (m_enabled == 0)
        return true;
    if (m_user.IsEmpty() || m_password.IsEmpty()) {
        // When both fields are empty, the user field gets the focus.
        if (CWnd* field = GetDlgItem(m_user.IsEmpty() ? IDC_UNICLOUD_USER : IDC_UNICLOUD_PASSWORD))
            GotoDlgCtrl(field);
        ShowHtmlMessage(BrandString(IDS_CLOUD_FEHLT), MB_ICONWARNING);
        return false;
    }
    const auto& older = GetCloudLegacyHooks().checkAccount;
    if (GetCloudService().GetRecordTypeCount() == 0 && older) {
        // Without synchronised records the account is the older cloud's.
        CString error;
        // The hook receives the digest, not the password itself. Results other than 0, 1 and 2
        // show the text it left in error.
        switch (older(m_user, Md5Hex(m_password), &error)) {
        case 0:
            return true;
        case 1:
            ShowHtmlMessage(BrandString(IDS_CLOUD_GESPERRT), MB_ICONWARNING);
            return false;
        case 2:
            ShowHtmlMessageId(IDS_CLOUD_FALSCH, MB_ICONWARNING);
            return false;
        default:
            ShowHtmlMessage(error, MB_ICONWARNING);
            return false;
        }
    }
    CDriveClient probe;
    if (probe.LoginWith(m_user, m_password))
        return true;
    // Both codes count as a wrong account. Other failures show the client's own text, or the
    // no-connection message when that is empty.
    if (probe.m_status == 401 || probe.m_status == 404)
        ShowHtmlMessageId(IDS_CLOUD_FALSCH, MB_ICONWARNING);
    else if (probe.m_status != 500)   // an insecure address was refused with its own message
        ShowHtmlMessage(probe.m_errorText.IsEmpty() ? LoadStringId(IDS_CLOUD_KEINE_VERBINDUNG) : probe.m_errorText,
                        MB_ICONWARNING);
    return false;
}
