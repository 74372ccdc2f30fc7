/*
 * Fetches PDF attachments from one IMAP mailbox and turns them into mail documents. Settings
 * travel between the JSON text and the fields, and ApplyConnection hands them to the session.
 * SelectMailbox comes first: it chooses the folder and brings the cache to the folder's validity
 * number, on which the paths used by FetchNew and DownloadAttachments depend. FetchNew compares
 * the server's uids with the known ones, reads the new mails and records which were looked at, so
 * that an interrupted run can be continued by the next.
 */
#include "documents/ImapKonto.h"

#include <algorithm>
#include <iterator>

#include "documents/ImapCache.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/JsonValue.h"
#include "foundation/MailKonto.h"
#include "foundation/Scramble.h"
#include "foundation/SecretStore.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"

namespace {

// Null until SetImapKontoDialog is called; Edit then returns false without showing anything.
bool (*g_kontoDialog)(CImapKonto&, CWnd*) = nullptr;

constexpr UINT kIdsPosteingang = 535;

bool IsPdfName(const CString& name)
{
    return name.GetLength() >= 4 && name.Right(4).CompareNoCase(".pdf") == 0;
}

// The uid in front keeps equal file names of different mails apart: uid 17 with "r.pdf" becomes
// "17_r.pdf". FetchNew stores and DownloadAttachments looks up under this name, so both must build
// it here.
CString CacheName(int uid, const CString& attachment)
{
    CString name;
    name.Format("%d_%s", uid, attachment.GetString());
    return name;
}

void ShowError(const CString& text)
{
    // The connection's own messages are mark-up; a server's text is shown as it is.
    CString escaped = text;
    if (escaped.Left(4) != "<h1>")
        escaped.Replace("<", "&lt;");
    ShowHtmlMessage(escaped.IsEmpty() ? CString("IMAP") : escaped, MB_OK);
}

}  // namespace

CImapKonto::CImapKonto() { Reset(); }

CImapKonto::~CImapKonto() { m_session.Disconnect(); }

void CImapKonto::Reset()
{
    m_name.Empty();
    m_host.Empty();
    m_port = 993;
    m_tls = false;
    m_ssl = true;
    m_user.Empty();
    m_password.Empty();
    m_folder = "inbox";
}

// The password member is written empty, and it is this empty value that makes Load turn to the
// secret store when the text is read back.
void CImapKonto::ToJson(XJsonValue& object) const
{
    object.SetMemberString("name", m_name.GetString());
    object.SetMemberString("url", m_host.GetString());
    object.SetMember("port", XJsonValue::FromInt(m_port));
    object.SetMember("ssl", XJsonValue::FromInt(m_ssl ? 1 : 0));
    object.SetMember("tls", XJsonValue::FromInt(m_tls ? 1 : 0));
    object.SetMemberString("user", m_user.GetString());
    object.SetMemberString("pw", "");   // in the secret store
    object.SetMemberString("folder", m_folder.GetString());
}

void CImapKonto::FromJson(const XJsonValue& object)
{
    Reset();
    m_name = object["name"].ToString();
    m_host = object["url"].ToString();
    m_user = object["user"].ToString();
    // A missing port or one that is not a number becomes 0 here and then the default.
    m_port = std::atoi(object["port"].ToString().GetString());
    if (m_port <= 0)
        m_port = 993;
    // A missing "ssl" member counts as on, a missing "tls" member as off, the same as the defaults
    // in Reset.
    m_ssl = !object.HasMember("ssl") || std::atoi(object["ssl"].ToString().GetString()) == 1;
    m_tls = object.HasMember("tls") && std::atoi(object["tls"].ToString().GetString()) == 1;
    m_password = UnscrambleText(object["pw"].ToString());
    m_folder = object["folder"].ToString();
    if (m_folder.IsEmpty())
        m_folder = "inbox";
}

CString CImapKonto::ToJsonText() const
{
    XJsonValue object;
    object.MakeContainer(JSON_OBJECT);
    ToJson(object);
    return CString(object.ToJsonUtf8().c_str());
}

void CImapKonto::Load(const CString& text)
{
    Reset();
    XJsonValue object;
    if (text.IsEmpty() || !object.Parse(text.GetString()) || object.GetType() != JSON_OBJECT)
        return;
    FromJson(object);
    // Must follow FromJson, since the key is built from the user and host just read. A password
    // found in the text takes precedence over the stored one.
    if (m_password.IsEmpty())
        m_password = ReadSecret("mail", SecretKey());
}

CString CImapKonto::SecretKey() const { return "imap:" + m_user + "@" + m_host; }

bool CImapKonto::SavePassword() const
{
    // Without user or host there is no usable key, so nothing is stored and this does not count as
    // a failure.
    if (m_user.IsEmpty() || m_host.IsEmpty())
        return true;
    return WriteSecret("mail", SecretKey(), m_password);
}

bool CImapKonto::Edit(CWnd* parent) { return g_kontoDialog && g_kontoDialog(*this, parent); }

void CImapKonto::ApplyConnection()
{
    ImapConnection connection;
    connection.host = m_host;
    connection.port = m_port;
    // Without SSL the connection starts with STARTTLS, whatever the switch
    // says: a login never goes out unencrypted.
    connection.implicitTls = m_ssl;
    connection.user = m_user;
    connection.password = m_password;
    connection.caFile = GetMailCaFile();
    m_session.SetConnection(connection);
}

// An existing login is reused; the settings are handed to the session only when a new login is
// needed.
bool CImapKonto::Connect()
{
    if (m_session.IsLoggedIn())
        return true;
    ApplyConnection();
    if (m_session.Login())
        return true;
    ShowError(m_session.GetLastError());
    return false;
}

bool CImapKonto::ListFolders(CStringArray& names)
{
    names.RemoveAll();
    if (!Connect())
        return false;
    if (m_session.ListFolders(names))
        return true;
    ShowError(m_session.GetLastError());
    return false;
}

bool CImapKonto::SelectMailbox(const CString& folder)
{
    ApplyConnection();
    m_validityChanged = false;
    if (!m_session.SelectMailbox(folder)) {
        if (m_session.IsReplyTooLarge())
            ShowError(m_session.GetLastError());
        return false;
    }
    // Has to be read before the next line overwrites the noted number. A first selection, 0 to 7,
    // is not reported as a change, but 7 to 9 is.
    const bool known = GetImapCacheValidity(m_name, folder) != 0;
    // SetImapCacheValidity stands on the left of && so that it runs even when no number was known;
    // the other way round a first selection would never be noted.
    m_validityChanged = SetImapCacheValidity(m_name, folder, m_session.GetUidValidity()) && known;
    return true;
}

// Sorts the server's uids into known and unknown, reads the unknown mails batch by batch and saves
// the looked-at list at the end. A mail enters that list only after its PDF parts have arrived, so
// whatever fails or is cut short stays unknown and is tried again.
bool CImapKonto::FetchNew(ImapMailArray& fresh, std::vector<uint32_t> known, const std::atomic<bool>* stop,
                          const std::function<void(int done, int total)>& progress)
{
    m_serverUids.clear();
    // Cleared first, so that each early return below leaves the list marked incomplete and callers
    // do not take absent uids for deleted mails.
    m_serverUidsComplete = false;
    if (!Connect())
        return false;
    const CString folder = m_session.GetSelected();
    // Known: the uids of stored documents and every uid looked at before
    // under the folder's present UIDVALIDITY.
    std::vector<uint32_t> seen = LoadImapSeenUids(m_name, folder);
    known.insert(known.end(), seen.begin(), seen.end());
    // The binary search below needs one ascending list; known is a copy, so the caller's order is
    // not disturbed.
    std::sort(known.begin(), known.end());
    std::vector<uint32_t> onServer;
    if (!m_session.SearchUids(onServer)) {
        if (m_session.IsReplyTooLarge())
            ShowError(m_session.GetLastError());
        return true;   // nothing examined; the uid list stays incomplete
    }
    std::vector<uint32_t> unknown;
    for (const uint32_t uid : onServer) {
        m_serverUids.push_back(uid);
        if (!std::binary_search(known.begin(), known.end(), uid))
            unknown.push_back(uid);
    }
    std::sort(m_serverUids.begin(), m_serverUids.end());
    // Looked-at uids of mails gone from the server are forgotten.
    std::vector<uint32_t> kept;
    // Both lists must be ascending here. With 3, 5, 9 looked at and 5, 9, 12 on the server, 5 and
    // 9 remain, which keeps the saved list from growing for ever.
    std::set_intersection(seen.begin(), seen.end(), m_serverUids.begin(), m_serverUids.end(), std::back_inserter(kept));
    seen.swap(kept);

    // Header and body structure first, in batches; a body only for the
    // PDF attachments, and the mail stays unread.
    constexpr size_t kBatch = 16;
    const CString cache = GetImapCacheFolder(m_name, folder);
    int done = 0;
    bool stopped = false;
    CString tooLarge;   // said once, after the mails that could be read
    auto noteTooLarge = [this, &tooLarge] {
        if (m_session.IsReplyTooLarge() && tooLarge.IsEmpty())
            tooLarge = m_session.GetLastError();
    };
    if (progress)
        progress(0, int(unknown.size()));
    for (size_t from = 0; from < unknown.size() && !stopped; from += kBatch) {
        // The last batch may be shorter: 40 unknown mails are read as 16, 16 and 8.
        const std::vector<uint32_t> batch(unknown.begin() + ptrdiff_t(from),
                                          unknown.begin() + ptrdiff_t(std::min(unknown.size(), from + kBatch)));
        std::vector<ImapMailOutline> outlines;
        if (!m_session.FetchOutlines(batch, outlines)) {
            noteTooLarge();
            break;   // looked at again by the next refresh
        }
        for (const ImapMailOutline& outline : outlines) {
            // Asked between mails, never within one, so a mail's PDFs are either all handled or
            // the mail is left for the next run.
            if (stop && stop->load()) {
                stopped = true;
                break;
            }
            std::vector<ImapPartOutline> pdfs;
            for (const ImapPartOutline& part : outline.parts)
                if (IsPdfName(part.name))
                    pdfs.push_back(part);
            std::vector<std::string> contents;
            // A mail without PDFs needs no download but is still noted as looked at below, so its
            // structure is not read again each time.
            if (!pdfs.empty() && !m_session.FetchParts(outline.uid, pdfs, contents, outline.seen)) {
                noteTooLarge();
                continue;   // fetched again by the next refresh: not noted as looked at
            }
            // Each PDF becomes its own document, so a mail with two of them yields two entries
            // with the same uid; contents runs parallel to pdfs.
            for (size_t i = 0; i < pdfs.size(); ++i) {
                std::unique_ptr<ImapMail> mail = NewImapMail();
                if (!mail)
                    continue;
                if (outline.hasDate) {
                    mail->m_datum = CDatum(outline.day, outline.month, outline.year);
                    mail->m_uhrzeit.Set(outline.hour, outline.minute);
                } else {
                    mail->m_uhrzeit.Set(0, 0);
                }
                mail->m_uid = static_cast<int32_t>(outline.uid);
                mail->m_sender = outline.fromAddress;
                mail->m_subject = outline.subject;
                mail->m_konto = m_name;
                mail->m_folder = folder;
                mail->m_attachment = pdfs[i].name;
                // If this write fails, the document is still listed, and DownloadAttachments
                // fetches the missing file when it is asked for.
                WriteFileAtomic(cache + CacheName(mail->m_uid, pdfs[i].name), contents[i]);
                fresh.Add(std::move(mail));
            }
            // Inserted in its sorted place because the saving function forms its ranges from
            // ascending uids, whatever order the outlines arrive in.
            seen.insert(std::upper_bound(seen.begin(), seen.end(), outline.uid), outline.uid);
            ++done;
            if (progress)
                progress(done, int(unknown.size()));
        }
    }
    SaveImapSeenUids(m_name, folder, seen);
    // This concerns the uid list alone, which came whole from the search; it holds even when the
    // loop was stopped or a batch failed.
    m_serverUidsComplete = true;
    if (!tooLarge.IsEmpty())
        ShowError(tooLarge);
    return true;
}

// Looks in the cache first, so a file already there needs no connection. Otherwise it fetches all
// named parts of the mail, not just the one asked for, and later requests for its other
// attachments are then met from the cache.
bool CImapKonto::DownloadAttachments(int uid, const CString& attachment)
{
    const CString folder = m_session.GetSelected();
    const CString cache = GetImapCacheFolder(m_name, folder);
    if (!folder.IsEmpty() && FileExists(cache + CacheName(uid, attachment)))
        return true;
    if (!Connect() || folder.IsEmpty())
        return false;
    // The mail's named parts only, and the mail stays unread.
    std::vector<ImapMailOutline> outlines;
    // The sign is tested before the cast, which would turn a negative uid into a large
    // valid-looking one. Anything but exactly one outline means that the mail was not found.
    if (uid <= 0 || !m_session.FetchOutlines({static_cast<uint32_t>(uid)}, outlines) || outlines.size() != 1 ||
        outlines[0].parts.empty())
        return false;
    std::vector<std::string> contents;
    if (!m_session.FetchParts(static_cast<uint32_t>(uid), outlines[0].parts, contents, outlines[0].seen))
        return false;
    for (size_t i = 0; i < contents.size(); ++i)
        WriteFileAtomic(cache + CacheName(uid, outlines[0].parts[i].name), contents[i]);
    // Looks for the requested name again, because the uid may now belong to a mail with other
    // attachments.
    return FileExists(cache + CacheName(uid, attachment));
}

// Only the inbox gets a translated title, however it is capitalised; other folders keep their
// server name.
CString GetImapFolderTitle(const CString& folder)
{
    if (folder.CompareNoCase("inbox") != 0)
        return folder;
    CString title;
    LoadStringTranslated(title, kIdsPosteingang);
    return title;
}

void SetImapKontoDialog(bool (*edit)(CImapKonto&, CWnd*)) { g_kontoDialog = edit; }
