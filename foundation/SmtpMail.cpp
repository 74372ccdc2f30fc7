#include "foundation/SmtpMail.h"

#include "foundation/MailCurl.h"

#include <fcntl.h>
#include <gmime/gmime.h>

#include "foundation/FileSystem.h"
#include "foundation/FilePath.h"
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
    InitMailLibraries();
    missing.Empty();
    for (int i = 0; i < mail.attachments.GetSize(); ++i)
        if (!FileExists(mail.attachments[i])) {
            missing = mail.attachments[i];
            return std::string();
        }

    MimeRef<GMimeMessage> message(g_mime_message_new(TRUE));
    const std::string fromName = Utf8(mail.fromName);
    g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_FROM, fromName.empty() ? nullptr : fromName.c_str(),
                               Utf8(mail.fromAddress).c_str());
    g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_TO, nullptr, Utf8(mail.to).c_str());
    g_mime_message_set_subject(message.p, Utf8(mail.subject).c_str(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.p, now);
    g_date_time_unref(now);
    const std::string address = Utf8(mail.fromAddress);
    const size_t at = address.rfind('@');
    char* id = g_mime_utils_generate_message_id(at == std::string::npos ? "localhost" : address.c_str() + at + 1);
    g_mime_message_set_message_id(message.p, id);
    g_free(id);

    MimeRef<GMimeTextPart> body(g_mime_text_part_new_with_subtype("plain"));
    g_mime_text_part_set_text(body.p, Utf8(mail.text).c_str());
    if (mail.attachments.GetSize() == 0) {
        g_mime_message_set_mime_part(message.p, GMIME_OBJECT(body.p));
    } else {
        MimeRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.p, GMIME_OBJECT(body.p));
        for (int i = 0; i < mail.attachments.GetSize(); ++i) {
            const CString& path = mail.attachments[i];
            GError* error = nullptr;
            MimeRef<GMimeStream> stream(g_mime_stream_fs_open(ToFsPath(path).c_str(), O_RDONLY, 0, &error));
            if (!stream.p) {
                if (error)
                    g_error_free(error);
                missing = path;
                return std::string();
            }
            MimeRef<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
            MimeRef<GMimePart> part(g_mime_part_new_with_type("application", "octet-stream"));
            g_mime_part_set_content(part.p, content.p);
            g_mime_part_set_content_encoding(part.p, GMIME_CONTENT_ENCODING_BASE64);
            g_mime_part_set_filename(part.p, Utf8(FileNameOf(path)).c_str());
            g_mime_multipart_add(mixed.p, GMIME_OBJECT(part.p));
        }
        g_mime_message_set_mime_part(message.p, GMIME_OBJECT(mixed.p));
    }
    GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    char* text = g_mime_object_to_string(GMIME_OBJECT(message.p), options);
    g_mime_format_options_free(options);
    std::string result = text ? text : "";
    g_free(text);
    return result;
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
    const ICurlEngine* engine = GetCurlEngine();
    if (!engine) {
        result.errorText = MissingCurlModuleMessage();
        return result;
    }
    CURL* curl = engine->EasyInit();
    if (!curl) {
        result.errorText = "no SMTP session";
        return result;
    }
    MailCurlConnection mailConnection = MailCurlConnectionOf(connection, "smtp,smtps");
    mailConnection.url = std::string(connection.implicitTls ? "smtps://" : "smtp://") + Utf8(connection.host) + ":" +
                         std::to_string(connection.port);
    std::string logText;
    MailLogSink log{&logText, mailConnection.secret, &MaskSmtpLogLine};
    curl_slist* recipients = engine->SlistAppend(nullptr, ("<" + Utf8(to) + ">").c_str());
    bool listed = recipients != nullptr;
    if (listed && !bcc.IsEmpty()) {
        // A failed append leaves the list as it was: freed below, not lost.
        curl_slist* more = engine->SlistAppend(recipients, ("<" + Utf8(bcc) + ">").c_str());
        listed = more != nullptr;
        recipients = listed ? more : recipients;
    }
    const std::string mailFrom = "<" + Utf8(from) + ">";
    MailUpload upload{&mime};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlOptions set(*engine, curl, listed);
    SetMailCurlOptions(set, mailConnection, errorBuffer, &LogMailProtocol, &log);
    set(CURLOPT_MAIL_FROM, mailFrom.c_str());
    set(CURLOPT_MAIL_RCPT, recipients);
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mime.size()));
    set(CURLOPT_READFUNCTION, &ReadMailUpload);
    set(CURLOPT_READDATA, &upload);
    if (!set.ok()) {
        result.errorText = "SMTP set-up failed";
    } else {
        const CURLcode rc = engine->EasyPerform(curl);
        long status = 0;
        engine->GetLong(curl, CURLINFO_RESPONSE_CODE, &status);
        result.smtpStatus = static_cast<int>(status);
        result.ok = rc == CURLE_OK;
        if (!result.ok)
            result.errorText = MailCurlErrorText(*engine, rc, errorBuffer);
    }
    engine->SlistFreeAll(recipients);
    engine->EasyCleanup(curl);
    result.log = std::move(logText);
    return result;
}
