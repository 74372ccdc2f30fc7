#pragma once
// CImapKonto: the one IMAP mailbox from which the documents inbox takes PDF
// receipts. Its settings are option 52 of the open data file (JSON); its
// password is not: it lives in the user's secret store (service "mail", key
// "imap:<user>@<host>"), never in the data file, a package or a log.
//
// It logs in, lists folders, turns the PDF attachments of every mail not yet
// known into mail documents and downloads a mail's attachments into the
// attachment cache (ImapCache.h).
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "documents/ImapMail.h"
#include "foundation/ImapSession.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CWnd;
class XJsonValue;

class CImapKonto {
public:
    CImapKonto();
    ~CImapKonto();
    CImapKonto(const CImapKonto&) = delete;
    CImapKonto& operator=(const CImapKonto&) = delete;

    /// The defaults (port 993, SSL on, folder "inbox"); the server uid list stays.
    void Reset();
    void ToJson(XJsonValue& object) const;
    void FromJson(const XJsonValue& object);
    /// The settings as UTF-8 JSON text (without the password).
    CString ToJsonText() const;
    /// Reads option 52's text; an empty or broken text leaves the defaults.
    /// The password comes from the secret store (a scrambled one of an older
    /// file is taken and moves there with the next SavePassword).
    void Load(const CString& text);
    /// Puts the password into the secret store; false when it could not.
    bool SavePassword() const;
    /// The account dialog; true after OK with the values taken.
    bool Edit(CWnd* parent);
    /// Host, user and password are set.
    bool IsLoggedIn() const { return m_session.IsLoggedIn(); }
    bool HasServerData() const { return !m_host.IsEmpty() && !m_user.IsEmpty() && !m_password.IsEmpty(); }

    /// Connects and logs in unless that is done; a failure shows the
    /// server's or the transport's error text and gives false.
    bool Connect();
    bool ListFolders(CStringArray& names);
    /// Selects \p folder for FetchNew and DownloadAttachments; false
    /// without a message when it fails, unless the server's answer was too
    /// large, which is said.
    bool SelectMailbox(const CString& folder);
    /// The last selection found the folder numbered anew (a UIDVALIDITY other
    /// than the one noted before): stored uids of it name other mails now.
    bool HasUidValidityChanged() const { return m_validityChanged; }
    /// Adds a mail document for every PDF attachment of each mail of the
    /// selected folder whose uid is neither in \p known nor looked at
    /// before (kept per account, folder and UIDVALIDITY), keeping its file
    /// in the cache, and refreshes the server uid list. Only the header and
    /// body structure of a new mail are read, and only its PDF parts are
    /// downloaded; no mail is marked read. \p stop ends it after the
    /// current mail (the rest is looked at next time); \p progress hears
    /// (mails done, mails to look at). False only when the login fails; a
    /// failed listing leaves the server uid list incomplete. A mail whose
    /// answer was too large is not taken (looked at again next time), and
    /// the message is shown once at the end.
    bool FetchNew(ImapMailArray& fresh, std::vector<uint32_t> known, const std::atomic<bool>* stop = nullptr,
                  const std::function<void(int done, int total)>& progress = {});
    /// Makes sure the attachments of mail \p uid of the selected folder lie
    /// in the cache. False when the mail is gone or does not carry
    /// \p attachment (the uid then names another mail).
    bool DownloadAttachments(int uid, const CString& attachment);
    /// Uids of the folder seen by the last FetchNew, ascending.
    const std::vector<uint32_t>& GetServerUids() const { return m_serverUids; }
    bool IsServerUidListComplete() const { return m_serverUidsComplete; }
    /// The session's log, logins masked (for the mail log).
    const std::string& GetLog() const { return m_session.GetLog(); }
    const CString& GetLastError() const { return m_session.GetLastError(); }
    /// Whether the last request failed because the server's answer was too
    /// large (GetLastError says so).
    bool WasReplyTooLarge() const { return m_session.IsReplyTooLarge(); }

    CString m_name;      ///< the account's e-mail address
    CString m_host;
    int m_port = 993;
    bool m_tls = false;  ///< STARTTLS (also used when SSL is off)
    bool m_ssl = true;   ///< implicit TLS
    CString m_user;
    CString m_password;
    CString m_folder = "inbox";

private:
    CString SecretKey() const;
    void ApplyConnection();

    CImapSession m_session;
    std::vector<uint32_t> m_serverUids;
    bool m_serverUidsComplete = false;
    bool m_validityChanged = false;
};

/// The display name of a folder: "Posteingang" for inbox in any case.
CString GetImapFolderTitle(const CString& folder);

/// The inbox account dialog, set by the user interface.
void SetImapKontoDialog(bool (*edit)(CImapKonto& konto, CWnd* parent));
