#pragma once
#include "foundation/JsonValue.h"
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

/// The providers the dialog offers when the maker's list cannot be loaded,
/// in the form of that list: an object with one member per provider key
/// ("gmail" for Google), each {"name", "smtp": {"url", "port", "ssl",
/// "tls"}, "auth"}. Every one of them encrypts.
const XJsonValue& GetMailProviderPresets();

/// Reads the maker's provider list \p text into \p list: an object of
/// providers, each with a "name" and an "smtp" object with an "url". False,
/// with \p list left alone, for anything else.
bool ParseMailProviderList(const CString& text, XJsonValue& list);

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

    XJsonValue m_providers;          ///< the maker's list once loaded; empty before

    /// Fills the server fields from the list entry \p provider.
    void ApplyProvider(const XJsonValue& provider);
    /// Downloads the maker's provider list ("provider.php", https only, the
    /// server verified) unless it is loaded. True when it is; false
    /// (silently, tried again at the next use) when it cannot be loaded.
    bool LoadProviderList();
    /// The loaded list, else the built-in presets.
    const XJsonValue& Providers();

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
