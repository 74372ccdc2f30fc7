#include "foundation/SmtpMail.h"

#include "foundation/MailCurl.h"

#include <curl/curl.h>

#include "foundation/FileSystem.h"
#include "foundation/FilePath.h"
#include "foundation/MimeEngine.h"
#include "platform/Cp1252.h"

namespace {

std::string Utf8(const CString& text) { return Cp1252ToUtf8(text.GetString()); }

CString FileNameOf(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

std::string MaskSmtpLogLine(const std::string& line, bool fromClient, bool& inAuth, const std::string& secret)
{
    std::string out = line;
    if (fromClient) {
        if (MailLineStartsWith(out, 0, "AUTH ")) {
            const size_t space = out.find(' ', 5);
            out = out.substr(0, space == std::string::npos ? out.size() : space) + " ***";
            inAuth = true;
        } else if (inAuth) {
            out = "***";  // an answer to the server's challenge
        }
    } else if (inAuth && !MailLineStartsWith(out, 0, "334")) {
        inAuth = false;  // the exchange ended (235, 535, ...)
    }
    MaskMailSecret(out, secret);
    return out;
}

std::string BuildMimeMail(const SmtpMailContent& mail, CString& missing)
{
    missing.Empty();
    for (int i = 0; i < mail.attachments.GetSize(); ++i)
        if (!FileExists(mail.attachments[i])) {
            missing = mail.attachments[i];
            return std::string();
        }
    const IMimeEngine* engine = GetMimeEngine();
    if (!engine)
        return std::string();

    MimeMailOut out;
    out.fromAddress = Utf8(mail.fromAddress);
    out.fromName = Utf8(mail.fromName);
    out.to = Utf8(mail.to);
    out.subject = Utf8(mail.subject);
    out.text = Utf8(mail.text);
    for (int i = 0; i < mail.attachments.GetSize(); ++i)
        out.attachments.push_back({ToFsPath(mail.attachments[i]).string(), Utf8(FileNameOf(mail.attachments[i]))});
    std::string mime;
    size_t unreadable = 0;
    if (!engine->Build(out, mime, unreadable)) {
        missing = mail.attachments[static_cast<int>(unreadable)];
        return std::string();
    }
    return mime;
}

SmtpResult SendSmtpMail(const SmtpConnection& connection, const CString& from, const CString& to,
                        const CString& bcc, const std::string& mime)
{
    InitMailLibraries();
    SmtpResult result;
    for (const CString* address : {&from, &to, &bcc})
        if (address->FindOneOf("\r\n<>") >= 0) {
            // No second command smuggled into the envelope.
            result.errorText = "invalid address";
            return result;
        }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.errorText = "no SMTP session";
        return result;
    }
    MailCurlConnection mailConnection = MailCurlConnectionOf(connection, "smtp,smtps");
    mailConnection.url = std::string(connection.implicitTls ? "smtps://" : "smtp://") + Utf8(connection.host) + ":" +
                         std::to_string(connection.port);
    std::string logText;
    MailLogSink log{&logText, mailConnection.secret, &MaskSmtpLogLine};
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + Utf8(to) + ">").c_str());
    if (!bcc.IsEmpty())
        recipients = curl_slist_append(recipients, ("<" + Utf8(bcc) + ">").c_str());
    const std::string mailFrom = "<" + Utf8(from) + ">";
    MailUpload upload{&mime};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool setup = recipients != nullptr &&
                 SetMailCurlOptions(curl, mailConnection, errorBuffer, &LogMailProtocol, &log);
    auto set = [&](CURLoption option, auto value) { setup = setup && curl_easy_setopt(curl, option, value) == CURLE_OK; };
    set(CURLOPT_MAIL_FROM, mailFrom.c_str());
    set(CURLOPT_MAIL_RCPT, recipients);
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));
    set(CURLOPT_READFUNCTION, &ReadMailUpload);
    set(CURLOPT_READDATA, &upload);
    if (!setup) {
        result.errorText = "SMTP set-up failed";
    } else {
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.smtpStatus = static_cast<int>(status);
        result.ok = rc == CURLE_OK;
        if (!result.ok)
            result.errorText = MailCurlErrorText(rc, errorBuffer);
    }
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    result.log = std::move(logText);
    return result;
}
