#pragma once
// The mail dialogs of the program: the bookkeeping sent by e-mail
// (CSendenDlg), the sending account (CUniSmtpMailDlg) and the confirmation
// of a sent mail (MailOkDlg); RegisterMailCommands wires them to the frame's
// send command, the options tile and the mail sending.
#include "dialogs/NewDialog.h"
#include "platform/Arrays.h"

class CMailKonto;
class CMailMessage;

/// Asks for the recipient of the open bookkeeping and whether its
/// documents go along. Sends nothing itself.
class CSendenDlg : public CNewDialog
{
public:
    explicit CSendenDlg(CWnd* parent);

    CString m_to;
    int m_withDocuments = 1;
    CStringArray m_documentNames;
    CDWordArray m_documentSizes;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

/// One provider's server settings for the account dialog.
struct MailProvider {
    const char* name;
    const char* host;
    int port;
    bool ssl;
    bool tls;
    bool oauth;     ///< signs in through the browser (OAuth 2.0), no password
};
/// The providers the dialog offers; every one of them encrypts.
const std::vector<MailProvider>& GetMailProviders();

/// The sending account: own address and name, server, security, login,
/// copy address.
class CUniSmtpMailDlg : public CNewDialog
{
public:
    explicit CUniSmtpMailDlg(CWnd* parent);

    CString m_address;
    CString m_name;
    CString m_host;
    CString m_user;
    CString m_password;
    CString m_copy;
    int m_preset = 1;
    int m_ssl = 0;
    int m_oauth = 0;                ///< sign in through the browser instead of a password
    bool m_oauthOffered = false;    ///< the account used it when the dialog opened

    /// Fills the server fields from \p provider.
    void ApplyProvider(const MailProvider& provider);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnPresetChange();
    void OnAddressKillFocus();
    void OnProviders();
    void OnOAuthClick();
    void OnSignIn();
    /// Shows the sign-in controls or the password, and the sign-in state.
    void ShowOAuthControls();
    DECLARE_MESSAGE_MAP()
};

/// The mail before it goes out: recipient, subject, text and attachments.
class CUniMailDlg : public CNewDialog
{
public:
    explicit CUniMailDlg(CWnd* parent);

    CString m_to;
    CString m_subject;
    CString m_text;
    CString m_attachments;          ///< paths separated by ';'
    CStringArray m_paths;           ///< while the dialog is open

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnAttach();
    void OnAttachmentLink();
    void OnSize(UINT type, int cx, int cy);
    void ShowAttachments();
    /// Fields stretch with the dialog; the buttons keep to the bottom edge.
    void Relayout();
    DECLARE_MESSAGE_MAP()
};

/// "E-Mail wurde versandt" with the box that switches it off.
class MailOkDlg : public CNewDialog
{
public:
    explicit MailOkDlg(CWnd* parent);
    int m_noMore = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

/// The compose dialog over \p message; true (and the message changed) on "Senden".
bool ComposeMail(CMailMessage& message, CWnd* parent);
/// Edits \p konto in the account dialog; true (and stored) on OK.
bool EditMailKonto(CMailKonto& konto, CWnd* parent);
/// The frame's send command: the dialog, then the file (or its package with
/// the documents) mailed to the recipient.
void SendBookkeeping(CWnd* frame);
/// Wires the dialogs to the frame, the options page and the mail sending.
void RegisterMailCommands();
