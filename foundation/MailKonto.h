#pragma once
// The sending mail account of this computer and the program's way of
// sending one mail: over SMTP when the account is set up, else through the
// desktop's mail program (xdg-email).
//
// The account is one line in data.ini ("MailKonto", computer section); its
// passwords are not: they live in the user's secret store (SecretStore.h),
// under the service "mail" and the key "smtp:<user>@<host>".
#include <functional>
#include <string>

#include "platform/Arrays.h"
#include "platform/CString.h"

class CWnd;

/// One outgoing mail; the attachment list holds paths separated by ';'.
class CMailMessage {
public:
    void Reset();
    CString m_to;
    CString m_subject;
    CString m_text;
    CString m_attachments;
    CString m_reserved;
};

class CMailKonto {
public:
    CMailKonto();
    virtual ~CMailKonto() = default;

    void Reset();
    /// Reads the stored line (';' or tab separated); always true. A password
    /// found in an old line is kept and goes to the secret store on Save.
    bool FromString(const CString& text);
    /// The stored line; the password fields stay empty.
    CString ToString() const;
    /// Writes the line to data.ini and the password to the secret store.
    bool Save() const;
    /// Reads the line from data.ini and the password from the secret store.
    void Load();
    bool IsConfigured() const { return !m_senderAddress.IsEmpty() && !m_smtpHost.IsEmpty(); }

    /// The account dialog; true when the user confirmed it.
    bool Edit(CWnd* parent);
    /// Sends \p message, with the compose dialog first when \p showDialog.
    /// False with errorState 0 when there is nothing to send from or the
    /// user cancelled; otherwise errorState tells what went wrong.
    bool SendSmtp(CMailMessage& message, bool showDialog, CWnd* parent);
    /// The warning box for the last error; nothing when there is none.
    void ShowError() const;
    /// Files the sent mail \p mime in the IMAP folder of the account (IMAP
    /// APPEND). True when it was filed or no copy is set up (no IMAP host or
    /// folder); a failure is logged.
    bool CopyToImap(const std::string& mime);
    /// Port and TLS of the IMAP copy: a "host:port" port, else the preset's
    /// (143 or 993); implicit TLS with the SSL switch or port 993, STARTTLS
    /// otherwise, so a login never goes out unencrypted.
    int GetImapPort() const;
    CString GetImapHostName() const;
    bool UsesImapImplicitTls() const;
    CString ImapSecretKey() const;

    /// Port and whether TLS starts at once for the account's preset. Every
    /// preset is encrypted: the unencrypted ones of old accounts use
    /// STARTTLS, which the server must then offer.
    int GetPort() const;
    /// The server's name without a ":port".
    CString GetHostName() const;
    bool UsesImplicitTls() const;
    CString SecretKey() const;

    CString m_senderAddress;
    CString m_senderName;
    CString m_smtpHost;
    int m_smtpPreset = 1;
    CString m_smtpUser;
    CString m_smtpPassword;
    bool m_forceSsl = false;
    CString m_copyAddress;
    CString m_imapHost;
    int m_imapPreset = 993;
    CString m_imapUser;
    CString m_imapPassword;
    bool m_imapSsl = false;
    CString m_imapFolder;
    bool m_useOAuth = false;

private:
    explicit CMailKonto(std::nullptr_t);

public:
    CString m_lastError;
    int m_errorState = 0;
    int m_smtpStatus = 0;
};

/// The process-wide account, read from data.ini and the secret store at
/// its first use.
CMailKonto& GetMailKonto();

/// The dialogs the mail code needs, set by the user interface at start-up.
struct MailDialogs {
    std::function<bool(CMailMessage&, CWnd*)> compose;        ///< true: send
    std::function<bool(CMailKonto&, CWnd*)> editAccount;       ///< true: OK
    std::function<bool(CWnd*)> sentConfirmation;              ///< true: do not show again
};
void SetMailDialogs(MailDialogs dialogs);

/// Certificates the SMTP connection trusts besides the system's (tests with
/// a certificate of their own). "" : the system's only.
void SetMailCaFile(const CString& path);
CString GetMailCaFile();

/// Writes smtp.txt in the data folder anew with date, time and \p text.
void LogSmtpError(const CString& text);

/// Sends one mail: through the account when it is set up (with the compose
/// dialog, again after a refused sign-in and a corrected account), else
/// through the desktop's mail program. Non-zero when the mail went out (or
/// was handed over). A missing attachment file is refused with a message.
int SendMail(const CString& to, const CString& subject, const CString& text, const CString& attachments,
             const CString& reserved, CWnd* parent);
/// The print preview's hook: \p path as the only attachment, no text.
int SendMailCallback(const CString& subject, const CString& path, const CString& to, const CString& reserved,
                     CWnd* parent);

/// What the desktop's mail program is handed at most.
constexpr int kDesktopMailAttachments = 5;
constexpr int kDesktopMailSubject = 255;
/// Hands a mail to the desktop's mail program (xdg-email): status 0 when
/// handed over, 1 when there is no such program, 4 when it failed. Only the
/// first kDesktopMailAttachments attachments and kDesktopMailSubject
/// characters of the subject are handed over (SendMail tells the user what
/// was left out).
bool SendDesktopMail(int& status, const CString& to, const CString& subject, const CString& text,
                     const CString& attachments);
/// A plain address check: one '@', a '.' in the domain, only the allowed
/// characters on both sides.
bool IsValidMailAddress(const CString& address);
