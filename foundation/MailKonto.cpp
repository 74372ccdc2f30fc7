/*
 * Keeps the user's mail account and sends mail through it. SendMail is the entry: with a
 * configured account it builds a message and lets SendSmtp send it, with no account at all it
 * passes the mail to the desktop's mail program. SendSmtp builds the MIME text once, sends it and
 * files the same text in the IMAP folder; its error state tells SendMail whether another try makes
 * sense. The account is stored as one line of fields, the passwords separately in the secret
 * store.
 */
#include "foundation/MailKonto.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "foundation/Datum.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ImapSession.h"
#include "foundation/MailOAuth.h"
#include "foundation/MimeEngine.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Scramble.h"
#include "foundation/SecretStore.h"
#include "foundation/SmtpMail.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/Uhrzeit.h"
#include "platform/Cp1252.h"
#include "platform/WinUser.h"

namespace {

constexpr UINT kIdsMailError = 29193;
// Formatted with the SMTP status, so the text needs a placeholder for one integer.
constexpr UINT kIdsMailErrorCode = 29194;
constexpr UINT kIdsAttachmentMissing = 31870;
constexpr UINT kIdsNoSender = 31871;
constexpr UINT kIdsDesktopMailMissing = 528;
constexpr UINT kIdsDesktopMailFailed = 527;

struct Preset { int port; bool startTls; bool implicitSsl; };
// The index is what m_smtpPreset holds and the account line stores, so the order must not change.
// Entries 2 and 5 share port 465 but differ in startTls, which UsesImplicitTls looks at.
constexpr Preset kPresets[6] = {{25, false, false}, {25, true, false}, {465, false, true},
                                {587, false, false}, {587, true, false}, {465, true, false}};

// The index comes from a stored line and may be out of range: -1 gives the first entry, 9 the
// last.
const Preset& PresetOf(int preset) { return kPresets[std::clamp(preset, 0, 5)]; }

// A static inside the function exists from the first call on, so dialogs can be registered before
// the other statics of the program are ready.
MailDialogs& Dialogs()
{
    static MailDialogs dialogs;
    return dialogs;
}

CString& CaFile()
{
    static CString path;
    return path;
}

// The semicolon separates the fields of the account line and has no escape, so it must not occur
// inside a field.
CString WithoutSemicolons(CString text)
{
    text.Remove(';');
    return text;
}

// Splits a list of paths at the semicolons, trims the parts and drops empty ones: "a.pdf; ;b.pdf"
// gives two paths, an empty list none.
CStringArray SplitList(const CString& list)
{
    CStringArray parts;
    int start = 0;
    while (start <= list.GetLength()) {
        int end = list.Find(';', start);
        if (end < 0)
            end = list.GetLength();
        CString part = list.Mid(start, end - start);
        part.Trim();
        if (!part.IsEmpty())
            parts.Add(part);
        start = end + 1;
    }
    return parts;
}

QString ToQ(const CString& text) { return QString::fromStdString(Cp1252ToUtf8(text.GetString())); }

/// The missing attachment of \p list, "" when every file is there.
CString MissingAttachment(const CString& list)
{
    const CStringArray paths = SplitList(list);
    for (int i = 0; i < paths.GetSize(); ++i)
        if (!FileExists(paths[i]))
            return paths[i];
    return CString();
}

// The path is put into the text's placeholder, which must be one for a string.
void ShowMissingAttachment(const CString& path)
{
    CString text;
    text.Format(LoadStringId(kIdsAttachmentMissing).GetString(), path.GetString());
    ShowHtmlMessage(text, MB_ICONEXCLAMATION);
}

}  // namespace

void CMailMessage::Reset()
{
    m_to.Empty();
    m_subject.Empty();
    m_text.Empty();
    m_attachments.Empty();
    m_reserved.Empty();
}

CMailKonto::CMailKonto() { Reset(); }

// Takes over a fresh object from the other constructor. The default constructor cannot serve here:
// it calls Reset itself and the two would never end.
void CMailKonto::Reset()
{
    *this = CMailKonto(std::nullptr_t{});
}

CMailKonto::CMailKonto(std::nullptr_t) {}

// Reads the line that ToString writes, and also one with tabs or with passwords in it. Fields
// missing at the end keep their defaults from Reset, so a shorter line loads too.
bool CMailKonto::FromString(const CString& text)
{
    Reset();
    // Empty parts are kept, unlike in SplitList, because a field is known by its position: "a;;b"
    // gives three parts.
    auto split = [&](char separator) {
        CStringArray parts;
        int start = 0;
        for (;;) {
            const int end = text.Find(separator, start);
            parts.Add(text.Mid(start, end < 0 ? text.GetLength() - start : end - start));
            if (end < 0)
                return parts;
            start = end + 1;
        }
    };
    CStringArray parts = split('\t');
    // Fewer than three parts means that the tab was not the separator; a line with semicolons only
    // comes out of the first split as a single part.
    if (parts.GetSize() < 3)
        parts = split(';');
    auto text_ = [&](int i, CString& field, bool scrambled = false) {
        if (i < parts.GetSize())
            field = scrambled ? UnscrambleText(parts[i]) : parts[i];
    };
    auto number = [&](int i, int& field) {
        if (i < parts.GetSize())
            field = std::atoi(parts[i].GetString());
    };
    // Only the number 1 counts as true; an empty field or another number gives false.
    auto flag = [&](int i, bool& field) {
        if (i < parts.GetSize())
            field = std::atoi(parts[i].GetString()) == 1;
    };
    // These positions must agree with the order in ToString.
    text_(0, m_senderAddress);
    text_(1, m_senderName);
    text_(2, m_smtpHost);
    number(3, m_smtpPreset);
    text_(4, m_smtpUser, true);
    text_(5, m_smtpPassword, true);
    flag(6, m_forceSsl);
    text_(7, m_copyAddress);
    text_(8, m_imapHost);
    number(9, m_imapPreset);
    text_(10, m_imapUser, true);
    text_(11, m_imapPassword, true);
    flag(12, m_imapSsl);
    text_(13, m_imapFolder);
    flag(14, m_useOAuth);
    return true;
}

// Writes 15 fields, numbered 0 to 14 as in FromString. A new field belongs at the end, so that the
// positions of the others stay as they are.
CString CMailKonto::ToString() const
{
    CString line;
    // Fields 5 and 11 (the passwords) stay empty: they are in the secret store.
    line.Format("%s;%s;%s;%d;%s;;%d;%s;%s;%d;%s;;%d;%s;%d", WithoutSemicolons(m_senderAddress).GetString(),
                WithoutSemicolons(m_senderName).GetString(), WithoutSemicolons(m_smtpHost).GetString(), m_smtpPreset,
                WithoutSemicolons(ScrambleText(WithoutSemicolons(m_smtpUser))).GetString(), m_forceSsl ? 1 : 0,
                WithoutSemicolons(m_copyAddress).GetString(), WithoutSemicolons(m_imapHost).GetString(), m_imapPreset,
                WithoutSemicolons(ScrambleText(WithoutSemicolons(m_imapUser))).GetString(), m_imapSsl ? 1 : 0,
                WithoutSemicolons(m_imapFolder).GetString(), m_useOAuth ? 1 : 0);
    return line;
}

// The name of the SMTP password in the secret store, for example "smtp:user@host:587" when the
// host field names a port. Changing the user or host changes the key, and a password saved under
// the former key is then not found.
CString CMailKonto::SecretKey() const
{
    return "smtp:" + (m_smtpUser.IsEmpty() ? m_senderAddress : m_smtpUser) + "@" + m_smtpHost;
}

// Without an IMAP user the SMTP user is taken, the same one CopyToImap logs in with when no OAuth
// sign-in is used.
CString CMailKonto::ImapSecretKey() const
{
    return "imap:" + (m_imapUser.IsEmpty() ? m_smtpUser : m_imapUser) + "@" + m_imapHost;
}

bool CMailKonto::Save() const
{
    CStammdaten().WriteLocal("MailKonto", ToString().GetString());
    bool saved = WriteSecret("mail", SecretKey(), m_smtpPassword);
    // An empty IMAP password is not stored: CopyToImap uses the SMTP password in that case.
    if (!m_imapHost.IsEmpty() && !m_imapPassword.IsEmpty())
        saved = WriteSecret("mail", ImapSecretKey(), m_imapPassword) && saved;
    return saved;
}

void CMailKonto::Load()
{
    FromString(CStammdaten().ReadLocal("MailKonto", ""));
    // Passwords are in the line only if it was not written by ToString, which leaves their fields
    // empty.
    if (!m_smtpPassword.IsEmpty() || !m_imapPassword.IsEmpty()) {
        // A password of an older line moves to the secret store.
        const CString smtp = m_smtpPassword, imap = m_imapPassword;
        // Save passes on the SMTP password even when it is empty, so the stored one is fetched
        // first and is not replaced by an empty text.
        if (m_smtpPassword.IsEmpty())
            m_smtpPassword = ReadSecret("mail", SecretKey());
        if (m_imapPassword.IsEmpty() && !m_imapHost.IsEmpty())
            m_imapPassword = ReadSecret("mail", ImapSecretKey());
        if (Save())
            return;
        m_smtpPassword = smtp;
        m_imapPassword = imap;
    }
    if (m_smtpPassword.IsEmpty())
        m_smtpPassword = ReadSecret("mail", SecretKey());
    if (m_imapPassword.IsEmpty() && !m_imapHost.IsEmpty())
        m_imapPassword = ReadSecret("mail", ImapSecretKey());
}

// The port after the last colon of the host, else that of the preset: "host:2525" gives 2525,
// while "host:abc" and "host:70000" fall back to the preset.
int CMailKonto::GetPort() const
{
    // "host:port" names a port of its own (a server on another port).
    const int colon = m_smtpHost.ReverseFind(':');
    if (colon > 0 && colon + 1 < m_smtpHost.GetLength()) {
        const int port = std::atoi(m_smtpHost.Mid(colon + 1).GetString());
        if (port > 0 && port < 65536)
            return port;
    }
    return PresetOf(m_smtpPreset).port;
}

// Cuts at the last colon, the same one GetPort reads from, so that the two together split
// "host:2525" into its parts.
CString CMailKonto::GetHostName() const
{
    const int colon = m_smtpHost.ReverseFind(':');
    return colon > 0 ? m_smtpHost.Left(colon) : m_smtpHost;
}

// Whether TLS starts with the connection itself. Of the presets only number 2 does so; number 5
// has the same port but uses STARTTLS. A port named in the host is not considered here.
bool CMailKonto::UsesImplicitTls() const
{
    const Preset& preset = PresetOf(m_smtpPreset);
    return m_forceSsl || (preset.port == 465 && !preset.startTls);
}

// False when the user cancels, and also when no account dialog is registered.
bool CMailKonto::Edit(CWnd* parent)
{
    const auto& edit = Dialogs().editAccount;
    return edit && edit(*this, parent);
}

// Sends one message and leaves the reason of a failure in m_errorState: 1 for a refused login, 2
// for a refused address, 3 for other errors. False with state 0 means that there is nothing to
// report or try again: no account, a cancelled dialog, a missing attachment or a failed sign-in.
bool CMailKonto::SendSmtp(CMailMessage& message, bool showDialog, CWnd* parent)
{
    // Cleared before the first return, since SendMail would otherwise take the state of an earlier
    // mail for this one.
    m_lastError.Empty();
    m_errorState = 0;
    m_smtpStatus = 0;
    if (!IsConfigured())
        return false;
    // Without a compose dialog (no user interface) the mail goes as given.
    if (showDialog && Dialogs().compose && !Dialogs().compose(message, parent))
        return false;
    // Tested after the compose dialog, because the user may have changed the attachments there.
    if (const CString missing = MissingAttachment(message.m_attachments); !missing.IsEmpty()) {
        ShowMissingAttachment(missing);
        return false;
    }
    SmtpMailContent content;
    content.fromAddress = m_senderAddress;
    content.fromName = m_senderName;
    content.to = message.m_to;
    content.bcc = m_copyAddress;
    content.subject = message.m_subject;
    content.text = message.m_text;
    content.attachments = SplitList(message.m_attachments);
    CString unreadable;
    const std::string mime = BuildMimeMail(content, unreadable);
    // Errors are shown when a dialog was wanted or a parent window is given; otherwise the caller
    // finds them in m_lastError.
    const bool report = showDialog || parent;
    if (mime.empty()) {
        // Not sent: an attachment became unreadable, or the MIME module is missing.
        const CString noModule = unreadable.IsEmpty() ? MimeModuleMissingText() : CString();
        m_errorState = 3;
        m_lastError = noModule.IsEmpty() ? LoadStringId(kIdsMailError) : noModule;
        LogSmtpError(noModule.IsEmpty() ? "attachment cannot be read: " + unreadable : "MIME module missing: " + noModule);
        if (report)
            ShowError();
        return false;
    }
    SmtpConnection connection;
    connection.host = GetHostName();
    connection.port = GetPort();
    connection.implicitTls = UsesImplicitTls();
    connection.user = m_smtpUser;
    connection.password = m_smtpPassword;
    connection.caFile = CaFile();
    if (m_useOAuth) {
        // The sender's sign-in instead of a password: the stored access token,
        // renewed when it has expired, else a sign-in in the browser.
        MyMail::AuthMail auth;
        // AuthMail shows its own message, so the error state stays 0 and SendMail does not try
        // again.
        if (!auth.Load(m_senderAddress)) {
            auth.ShowFailure();
            return false;
        }
        connection.user = m_smtpUser.IsEmpty() ? m_senderAddress : m_smtpUser;
        // The token replaces the password, which is not handed to the connection at all.
        connection.password.Empty();
        connection.bearer = auth.GetAccessToken();
    }
    const SmtpResult result = SendSmtpMail(connection, m_senderAddress, message.m_to, m_copyAddress, mime);
    if (result.ok) {
        CopyToImap(mime);  // a failed copy is logged; the mail went out
        // CopyToImap may have left an error of its own here; the sending itself succeeded.
        m_lastError.Empty();
        m_errorState = 0;
        return true;
    }
    m_smtpStatus = result.smtpStatus;
    // A mail that is too large has a text that explains it; for the rest the message is built
    // around the status code.
    if (result.tooLarge)
        m_lastError = result.errorText;
    else
        m_lastError.Format(LoadStringId(kIdsMailErrorCode).GetString(), m_smtpStatus);
    // 535 is the server's refusal of the login, 550 and 553 concern the address or mailbox.
    // SendMail opens the account dialog only for state 1.
    m_errorState = m_smtpStatus == 535 ? 1 : (m_smtpStatus == 550 || m_smtpStatus == 553) ? 2 : 3;
    LogSmtpError(CString(Utf8ToCp1252(result.log).c_str()) + "\n\nErrorMsg:\n\n" + result.errorText);
    if (report)
        ShowError();
    return false;
}

// Works like GetPort, but the preset decides only between two ports: 0 and 1 give 143, 2 and 3
// give 993. Values outside are clamped, so 7 gives 993.
int CMailKonto::GetImapPort() const
{
    const int colon = m_imapHost.ReverseFind(':');
    if (colon > 0 && colon + 1 < m_imapHost.GetLength()) {
        const int port = std::atoi(m_imapHost.Mid(colon + 1).GetString());
        if (port > 0 && port < 65536)
            return port;
    }
    return std::clamp(m_imapPreset, 0, 3) < 2 ? 143 : 993;
}

CString CMailKonto::GetImapHostName() const
{
    const int colon = m_imapHost.ReverseFind(':');
    return colon > 0 ? m_imapHost.Left(colon) : m_imapHost;
}

// Port 993 means TLS from the start, whether it comes from the preset or from the host: "host:993"
// gives true even with preset 0.
bool CMailKonto::UsesImapImplicitTls() const { return m_imapSsl || GetImapPort() == 993; }

// Files a sent mail in the IMAP folder. Without a host or folder there is nothing to do, which
// counts as success. A failure sets m_lastError and the log but leaves m_errorState at 0, so
// ShowError stays silent about it.
bool CMailKonto::CopyToImap(const std::string& mime)
{
    m_lastError.Empty();
    m_errorState = 0;
    m_smtpStatus = 0;
    if (m_imapHost.IsEmpty() || m_imapFolder.IsEmpty())
        return true;
    ImapConnection connection;
    connection.host = GetImapHostName();
    connection.port = GetImapPort();
    connection.implicitTls = UsesImapImplicitTls();
    connection.user = m_imapUser.IsEmpty() ? m_smtpUser : m_imapUser;
    // User and password fall back to the SMTP login separately, so an account may name just one of
    // them.
    connection.password = m_imapPassword.IsEmpty() ? m_smtpPassword : m_imapPassword;
    connection.caFile = CaFile();
    if (m_useOAuth) {
        // The sender's sign-in, as for the sending: XOAUTH2 with the token.
        MyMail::AuthMail auth;
        if (!auth.Load(m_senderAddress)) {
            m_lastError = "OAuth sign-in failed";
            LogSmtpError("IMAP copy: " + m_lastError);
            return false;
        }
        // An IMAP user of its own is kept; otherwise the user is chosen as in SendSmtp, down to
        // the sender address.
        if (m_imapUser.IsEmpty())
            connection.user = m_smtpUser.IsEmpty() ? m_senderAddress : m_smtpUser;
        connection.password.Empty();
        connection.bearer = auth.GetAccessToken();
    }
    CImapSession session;
    session.SetConnection(connection);
    if (session.AppendMail(m_imapFolder, mime))
        return true;
    m_lastError = session.GetLastError();
    LogSmtpError(CString(Utf8ToCp1252(session.GetLog()).c_str()) + "\n\nErrorMsg:\n\n" + m_lastError);
    return false;
}

// Does nothing in state 0, and shows the general text when an error has no text of its own.
void CMailKonto::ShowError() const
{
    if (m_errorState == 0)
        return;
    ShowHtmlMessage(m_lastError.IsEmpty() ? LoadStringId(kIdsMailError) : m_lastError, MB_ICONEXCLAMATION);
}

// The one account the program shares, loaded at the first call. It is returned by reference, so a
// change made by one caller is seen by the others.
CMailKonto& GetMailKonto()
{
    static CMailKonto konto = [] {
        CMailKonto stored;
        stored.Load();
        return stored;
    }();
    return konto;
}

void SetMailDialogs(MailDialogs dialogs) { Dialogs() = std::move(dialogs); }

void SetMailCaFile(const CString& path) { CaFile() = path; }

CString GetMailCaFile() { return CaFile(); }

// Opened with "w", so the file holds only the latest failure, of the sending or of the IMAP copy.
// When it cannot be opened, the entry is dropped without a message.
void LogSmtpError(const CString& text)
{
    std::FILE* file = std::fopen(ToFsPath(GetDataFile("smtp.txt")).c_str(), "w");
    if (!file)
        return;
    CUhrzeit now;
    now.SetNow();
    CString time;
    time.Format(LoadStringId(29020).GetString(), now.GetHour(), now.GetMinute());
    std::fprintf(file, "%s %s\n%s\n", FormatDatum(GetToday()).GetString(), time.GetString(), text.GetString());
    std::fclose(file);
}

namespace {

// What the desktop's mail program does not get: the attachments after the
// fifth and the subject after its 255th character. "" when nothing.
CString DesktopMailLeftOut(const CString& subject, const CString& attachments)
{
    CString list;
    const CStringArray paths = SplitList(attachments);
    // Starts where SendDesktopMail stops, with the same constant and the same splitting; of seven
    // attachments the sixth and seventh are listed.
    for (int i = kDesktopMailAttachments; i < paths.GetSize(); ++i)
        list += "<br>- " + GetFileNamePart(paths[i]);
    if (subject.GetLength() > kDesktopMailSubject) {
        CString cut;
        cut.Format(TranslateText("<br>- der Betreff nach dem %d. Zeichen").GetString(), kDesktopMailSubject);
        list += cut;
    }
    if (list.IsEmpty())
        return list;
    CString text;
    // The literals are split after some escapes because a hex escape takes in all hex digits that
    // follow, here the "b" of "bergeben" and the "c" of "chstens".
    text.Format(TranslateText("<h1>Nicht alles \xFC" "bergeben</h1><br><br>Ihr E-Mail-Programm erh\xE4lt h\xF6"
                              "chstens %d Anh\xE4nge und einen Betreff von %d Zeichen. Nicht \xFC" "bergeben wurde:%s")
                    .GetString(),
                kDesktopMailAttachments, kDesktopMailSubject, list.GetString());
    return text;
}

}  // namespace

// Returns 1 when the mail was sent or handed to the desktop's program, else 0. Attachments are
// tested before the way is chosen, so both ways start with files that exist.
int SendMail(const CString& to, const CString& subject, const CString& text, const CString& attachments,
             const CString& reserved, CWnd* parent)
{
    if (const CString missing = MissingAttachment(attachments); !missing.IsEmpty()) {
        ShowMissingAttachment(missing);
        return 0;
    }
    CMailKonto& konto = GetMailKonto();
    // Only an account with both address and host empty counts as none and goes on to the desktop's
    // program.
    if (!konto.IsConfigured() && !(konto.m_senderAddress.IsEmpty() && konto.m_smtpHost.IsEmpty())) {
        // Half an account: say what is missing rather than send elsewhere.
        ShowHtmlMessageId(kIdsNoSender, MB_ICONEXCLAMATION);
        return 0;
    }
    if (!konto.IsConfigured()) {
        int status = 0;
        if (SendDesktopMail(status, to, subject, text, attachments)) {
            if (const CString leftOut = DesktopMailLeftOut(subject, attachments); !leftOut.IsEmpty())
                ShowHtmlMessage(leftOut, MB_ICONINFORMATION);
            // Here 1 means that the desktop's program took the mail over; whether the user sends
            // it there is not known.
            return 1;
        }
        if (status == 1 || status == 2)
            ShowHtmlMessageId(kIdsDesktopMailMissing, MB_ICONEXCLAMATION);
        else if (status == 4)
            ShowHtmlMessageId(kIdsDesktopMailFailed, MB_ICONEXCLAMATION);
        return 0;
    }
    // One message serves all tries, so changes made to it in the compose dialog are there again at
    // the next one.
    CMailMessage message;
    message.m_to = to;
    message.m_subject = subject;
    message.m_text = text;
    message.m_attachments = attachments;
    message.m_reserved = reserved;
    for (;;) {
        if (konto.SendSmtp(message, true, parent))
            break;
        if (konto.m_errorState == 0) {
            // Cancelled, or an attachment went missing (already said).
            return 0;
        }
        // After a refused login the user can correct the account and the loop tries again;
        // cancelling that dialog ends it.
        if (konto.m_errorState == 1) {
            if (!konto.Edit(parent))
                return 0;
            konto.Save();
        } else if (!Dialogs().compose) {
            // Without a compose dialog the user could not change anything
            // before the next try: once is enough.
            return 0;
        }
    }
    CStammdaten settings;
    // The confirmation appears only while the setting is on and a dialog is registered. When the
    // dialog returns true, the setting is switched off for later mails.
    if (settings.GetMsgMailOk() != 0 && Dialogs().sentConfirmation && Dialogs().sentConfirmation(parent))
        settings.WriteLocalInt("MsgMailOk", 0);
    return 1;
}

// Sends a file without any text. The order of the arguments differs from SendMail, where the
// recipient comes first and the path is the attachment list.
int SendMailCallback(const CString& subject, const CString& path, const CString& to, const CString& reserved,
                     CWnd* parent)
{
    return SendMail(to, subject, CString(), path, reserved, parent);
}

// Passes the mail to xdg-email. The status is 0 on success, 1 when the program did not start
// within ten seconds and 4 when it crashed or returned an error code; SendMail picks its message
// by it.
bool SendDesktopMail(int& status, const CString& to, const CString& subject, const CString& text,
                     const CString& attachments)
{
    status = 0;
    // The option announces UTF-8, which is what ToQ and QProcess pass on a UTF-8 system. The
    // arguments go to the program as a list without a shell, so blanks and quotes in a subject
    // need no escaping.
    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject.IsEmpty())
        arguments << QStringLiteral("--subject") << ToQ(subject.Left(kDesktopMailSubject));
    if (!text.IsEmpty())
        arguments << QStringLiteral("--body") << ToQ(text);
    const CStringArray paths = SplitList(attachments);
    for (int i = 0; i < paths.GetSize() && i < kDesktopMailAttachments; ++i)
        arguments << QStringLiteral("--attach") << QString::fromStdString(ToFsPath(paths[i]).string());
    if (!to.IsEmpty())
        arguments << ToQ(to);
    QProcess process;
    process.start(QStringLiteral("xdg-email"), arguments);
    if (!process.waitForStarted(10000)) {
        status = 1;
        return false;
    }
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        status = 4;
        return false;
    }
    return true;
}

// Checks the form only: exactly one "@", a point in the domain, and permitted characters on both
// sides. Whether the mailbox exists is not asked.
bool IsValidMailAddress(const CString& address)
{
    const int at = address.Find('@');
    if (at < 0 || address.Find('@', at + 1) >= 0)
        return false;
    const CString local = address.Left(at);
    const CString domain = address.Mid(at + 1);
    if (domain.Find('.') < 0)
        return false;
    // Spelled out as ASCII ranges, so the result does not depend on the locale and accented
    // letters of Windows-1252 are refused.
    auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    static const char kLocalExtra[] = ".!#$%&'*+-/=?^_`{|}~";
    for (int i = 0; i < local.GetLength(); ++i)
        if (!alnum(local[i]) && !std::strchr(kLocalExtra, local[i]))
            return false;
    for (int i = 0; i < domain.GetLength(); ++i)
        if (!alnum(domain[i]) && domain[i] != '.' && domain[i] != '-')
            return false;
    return true;
}
