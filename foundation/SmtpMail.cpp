/*
 * Turns a mail's parts into MIME text and uploads such text to an SMTP server through libcurl. The
 * two steps share no state: the caller passes the string from BuildMimeMail to SendSmtpMail along
 * with the envelope addresses. During a transfer, protocol lines go through MaskSmtpLogLine into
 * the result's log, while a budget counts the server's answer lines.
 */
#include "foundation/SmtpMail.h"

#include "foundation/MailCurl.h"

#include "foundation/FileSystem.h"
#include "foundation/FilePath.h"
#include "foundation/MimeEngine.h"
#include "foundation/NetworkError.h"
#include "foundation/ReplyBudget.h"
#include "foundation/ReplyLimit.h"
#include "platform/Cp1252.h"

namespace {

std::string Utf8(const CString& text) { return Cp1252ToUtf8(text.GetString()); }

CString FileNameOf(const CString& path)
{
    // ReverseFind gives -1 when a separator is absent, so the larger index is the last separator
    // of either kind: "a/b\c.pdf" gives 3 and the name "c.pdf".
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

// The caller keeps inAuth between the lines of one session, and lines must arrive in order. "AUTH
// PLAIN abc" becomes "AUTH PLAIN ***" and sets it; a 334 reply leaves it set, so the next client
// line becomes "***"; a 235 clears it.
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
    // Checked before the engine is fetched, so a missing file is named even when there is no MIME
    // engine; an empty missing then points to the engine.
    for (int i = 0; i < mail.attachments.GetSize(); ++i)
        if (!FileExists(mail.attachments[i])) {
            missing = mail.attachments[i];
            return std::string();
        }
    const IMimeEngine* engine = GetMimeEngine();
    if (!engine)
        return std::string();

    // The bcc address is not copied here, so it cannot reach the headers; it travels only as an
    // envelope recipient in SendSmtpMail.
    MimeMailOut out;
    out.fromAddress = Utf8(mail.fromAddress);
    out.fromName = Utf8(mail.fromName);
    out.to = Utf8(mail.to);
    out.subject = Utf8(mail.subject);
    out.text = Utf8(mail.text);
    // Pushed in the order of mail.attachments, so the index that Build reports through unreadable
    // fits both lists.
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
    // Points at the caller's text, which must stay unchanged until the transfer ends.
    MailUpload upload{&mime};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The server's answer lines are counted (the log keeps them): a server
    // that answers without end ends the transfer.
    ReplyBudget budget(ReplyLimit::kMailAnswerLines);
    BudgetedText answerLines{nullptr, &budget};
    // Starting from listed lets a failed recipient list take the same exit as a failed option,
    // past both clean-up calls.
    CurlOptions set(*engine, curl, listed);
    SetMailCurlOptions(set, mailConnection, errorBuffer, &LogMailProtocol, &log);
    set(CURLOPT_HEADERFUNCTION, &WriteBudgetedText);
    set(CURLOPT_HEADERDATA, &answerLines);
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
        // Read even after a failed transfer, so a refusal's reply code reaches the caller along
        // with ok == false.
        engine->GetLong(curl, CURLINFO_RESPONSE_CODE, &status);
        result.smtpStatus = static_cast<int>(status);
        result.ok = rc == CURLE_OK;
        result.tooLarge = budget.EndedTransfer(rc);
        // Tested before the general failure, since a transfer ended by the budget also fails in
        // libcurl and would otherwise get its less telling text.
        if (result.tooLarge)
            result.errorText = ReplyTooLargeMessage(connection.host, "SMTP", budget.GetLimit());
        else if (!result.ok)
            result.errorText = MailCurlErrorText(*engine, rc, errorBuffer);
    }
    // libcurl does not copy the recipient list, so it may be freed only once the transfer is over.
    engine->SlistFreeAll(recipients);
    engine->EasyCleanup(curl);
    // Moved out only after the clean-up, because closing the session can still log lines into
    // logText.
    result.log = std::move(logText);
    return result;
}
