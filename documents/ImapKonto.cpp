#include "documents/ImapKonto.h"

#include <algorithm>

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

bool (*g_kontoDialog)(CImapKonto&, CWnd*) = nullptr;

constexpr UINT kIdsPosteingang = 535;

bool IsPdfName(const CString& name)
{
    return name.GetLength() >= 4 && name.Right(4).CompareNoCase(".pdf") == 0;
}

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
    m_port = std::atoi(object["port"].ToString().GetString());
    if (m_port <= 0)
        m_port = 993;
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
    if (m_password.IsEmpty())
        m_password = ReadSecret("mail", SecretKey());
}

CString CImapKonto::SecretKey() const { return "imap:" + m_user + "@" + m_host; }

bool CImapKonto::SavePassword() const
{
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
    if (!m_session.SelectMailbox(folder))
        return false;
    const bool known = GetImapCacheValidity(m_name, folder) != 0;
    m_validityChanged = SetImapCacheValidity(m_name, folder, m_session.GetUidValidity()) && known;
    return true;
}

bool CImapKonto::FetchNew(ImapMailArray& fresh, std::vector<uint32_t> known)
{
    m_serverUids.clear();
    m_serverUidsComplete = false;
    std::sort(known.begin(), known.end());
    if (!Connect())
        return false;
    const CString folder = m_session.GetSelected();
    std::vector<ImapUidFlags> mails;
    if (!m_session.FetchUids(mails))
        return true;   // nothing examined; the uid list stays incomplete
    const CString cache = GetImapCacheFolder(m_name, folder);
    for (const ImapUidFlags& item : mails) {
        m_serverUids.push_back(item.uid);
        if (std::binary_search(known.begin(), known.end(), item.uid))
            continue;
        std::string raw;
        ParsedMail parsed;
        if (!m_session.FetchMail(item.uid, true, raw) || !ParseMail(raw, true, parsed))
            continue;   // fetched again by the next refresh
        for (const ParsedMailAttachment& attachment : parsed.attachments) {
            if (!IsPdfName(attachment.name))
                continue;
            std::unique_ptr<ImapMail> mail = NewImapMail();
            if (!mail)
                continue;
            if (parsed.hasDate) {
                mail->m_datum = CDatum(parsed.day, parsed.month, parsed.year);
                mail->m_uhrzeit.Set(parsed.hour, parsed.minute);
            } else {
                mail->m_uhrzeit.Set(0, 0);
            }
            mail->m_uid = static_cast<int32_t>(item.uid);
            mail->m_sender = parsed.fromAddress;
            mail->m_subject = parsed.subject;
            mail->m_konto = m_name;
            mail->m_folder = folder;
            mail->m_attachment = attachment.name;
            WriteFileAtomic(cache + CacheName(mail->m_uid, attachment.name), attachment.content);
            fresh.Add(std::move(mail));
        }
    }
    std::sort(m_serverUids.begin(), m_serverUids.end());
    m_serverUidsComplete = true;
    return true;
}

bool CImapKonto::DownloadAttachments(int uid, const CString& attachment)
{
    const CString folder = m_session.GetSelected();
    const CString cache = GetImapCacheFolder(m_name, folder);
    if (!folder.IsEmpty() && FileExists(cache + CacheName(uid, attachment)))
        return true;
    if (!Connect() || folder.IsEmpty())
        return false;
    std::string raw;
    ParsedMail parsed;
    if (!m_session.FetchMail(static_cast<uint32_t>(uid), true, raw) || !ParseMail(raw, true, parsed))
        return false;
    for (const ParsedMailAttachment& item : parsed.attachments)
        WriteFileAtomic(cache + CacheName(uid, item.name), item.content);
    return FileExists(cache + CacheName(uid, attachment));
}

CString GetImapFolderTitle(const CString& folder)
{
    if (folder.CompareNoCase("inbox") != 0)
        return folder;
    CString title;
    LoadStringTranslated(title, kIdsPosteingang);
    return title;
}

void SetImapKontoDialog(bool (*edit)(CImapKonto&, CWnd*)) { g_kontoDialog = edit; }
