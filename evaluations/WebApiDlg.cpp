/*
 * Lets the user edit the web service's address and login and stores them. EditWebApiSettings fills
 * the dialog from the stored settings, OnOK checks and completes the address, and only after IDOK
 * is anything written.
 */
#include "evaluations/WebApiDlg.h"

#include "evaluations/VarWebApi.h"
#include "foundation/HtmlMessage.h"
#include "foundation/SecretStore.h"
#include "platform/DataExchange.h"
#include "resources/resource.h"
#include "store/FilePassword.h"

CWebApiDlg::CWebApiDlg(CWnd* parent) : CNewDialog(IDD_WEBAPI, parent) {}

CWebApiDlg::~CWebApiDlg()
{
    WipeSecret(m_password);
}

BOOL CWebApiDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    const int first = m_server.IsEmpty() ? IDC_WEBAPI_SERVER : m_user.IsEmpty() ? IDC_WEBAPI_USER : IDC_WEBAPI_PASSWORD;
    if (CWnd* edit = GetDlgItem(first)) {
        GotoDlgCtrl(edit);
        // FALSE tells the framework that the focus has already been set here.
        return FALSE;
    }
    return TRUE;
}

void CWebApiDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WEBAPI_SERVER, m_server);
    DDX_Text(pDX, IDC_WEBAPI_USER, m_user);
    DDX_Text(pDX, IDC_WEBAPI_PASSWORD, m_password);
}

void CWebApiDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Trimmed before the check, so leading blanks do not fail it. The password is left as typed.
    m_server.Trim();
    m_user.Trim();
    // Nothing but a verified https server gets the password.
    if (m_server.Left(8).CompareNoCase("https://") != 0) {
        ShowHtmlMessageId(IDS_INTERN_WEBAPI_HTTPS, MB_ICONWARNING);
        m_errorCtrlId = IDC_WEBAPI_SERVER;
        GotoDlgCtrl(GetDlgItem(IDC_WEBAPI_SERVER));
        return;
    }
    // Request paths are appended directly to the address.
    if (m_server.Right(1) != "/")
        m_server += "/";
    EndDialog(IDOK);
}

bool EditWebApiSettings(CWnd* parent)
{
    WebApiSettings settings = LoadWebApiSettings();
    CWebApiDlg dlg(parent);
    dlg.m_server = settings.server;
    dlg.m_user = settings.user;
    dlg.m_password = LoadWebApiPassword(settings.user);
    if (dlg.DoModal() != IDOK)
        return false;
    // Another user: the old user's password leaves the store.
    if (!settings.user.IsEmpty() && settings.user != dlg.m_user)
        WriteSecret(kWebApiSecretService, settings.user, CString());
    // The dialog has no field for caFile; reusing the loaded settings keeps its value.
    settings.server = dlg.m_server;
    settings.user = dlg.m_user;
    if (!SaveWebApiSettings(settings, dlg.m_password)) {
        ShowHtmlMessageId(IDS_INTERN_WEBAPI_NICHT_GESPEICHERT, MB_ICONWARNING);
        return false;
    }
    // Otherwise credentials set for this run would still take precedence over the ones just
    // stored.
    ResetWebApiCredentials();
    return true;
}
