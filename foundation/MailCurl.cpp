/*
 * Supplies the libcurl callbacks and options with which a mail transfer runs. SetMailCurlOptions
 * prepares the connection and login and hooks in the log callback; during the transfer libcurl
 * draws the message through ReadMailUpload and reports its protocol to LogMailProtocol, which
 * masks each line before it reaches the log text. MailCurlErrorText then words a failure.
 */
#include "foundation/MailCurl.h"

#include <strings.h>

#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "platform/Cp1252.h"

namespace {

void ReplaceAll(std::string& text, const std::string& what)
{
    if (what.empty())
        return;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos))
        text.replace(pos, what.size(), "***");
}

}  // namespace

// The length is tested first, so a position at or past the end of a short line gives false.
bool MailLineStartsWith(const std::string& line, size_t at, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return line.size() >= at + n && strncasecmp(line.c_str() + at, prefix, n) == 0;
}

void MaskMailSecret(std::string& line, const std::string& secret)
{
    if (secret.empty())
        return;
    ReplaceAll(line, secret);
    ReplaceAll(line, QByteArray::fromStdString(secret).toBase64().toStdString());
}

// Hands out the next piece and moves pos on; the 0 at the end tells libcurl that the upload is
// complete. With a buffer of 4096 bytes a message of 10000 goes out as 4096, 4096, 1808 and 0.
size_t ReadMailUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<MailUpload*>(user);
    const size_t n = std::min(size * count, upload->data->size() - upload->pos);
    std::memcpy(buffer, upload->data->data() + upload->pos, n);
    upload->pos += n;
    return n;
}

int LogMailProtocol(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* sink = static_cast<MailLogSink*>(user);
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    const char* prefix = type == CURLINFO_HEADER_OUT ? "> " : type == CURLINFO_HEADER_IN ? "< " : "* ";
    // libcurl's data has no terminating zero, so the string is built with its length.
    const std::string chunk(data, size);
    size_t start = 0;
    while (start < chunk.size()) {
        size_t end = chunk.find('\n', start);
        if (end == std::string::npos)
            end = chunk.size();
        std::string line = chunk.substr(start, end - start);
        // Protocol lines end in CR LF; the CR would otherwise stay in the log.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        *sink->text += prefix + sink->mask(line, type == CURLINFO_HEADER_OUT, sink->inAuth, sink->secret) + "\n";
        start = end + 1;
    }
    return 0;
}

// The error buffer and the debug data must outlive the transfer, because libcurl keeps only the
// pointers. A timeout of 120000 ms still limits connecting to 30000, while one of 10000 limits
// both.
bool SetMailCurlOptions(CurlOptions& set, const MailCurlConnection& connection, char* errorBuffer,
                        curl_debug_callback debug, void* debugData)
{
    set(CURLOPT_URL, connection.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, connection.protocols);
    // Encrypted or not at all: STARTTLS must succeed before anything else.
    set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!connection.caFile.IsEmpty())
        set(CURLOPT_CAINFO, connection.caFile.GetString());
    if (connection.oauth) {
        // The access token instead of a password, and only over XOAUTH2.
        set(CURLOPT_USERNAME, connection.user.c_str());
        set(CURLOPT_XOAUTH2_BEARER, connection.secret.c_str());
        set(CURLOPT_LOGIN_OPTIONS, "AUTH=XOAUTH2");
        set(CURLOPT_SASL_IR, 1L);   // the token with the AUTH command, as the providers expect
    } else if (!connection.user.empty() || connection.loginWithoutUser) {
        set(CURLOPT_USERNAME, connection.user.c_str());
        set(CURLOPT_PASSWORD, connection.secret.c_str());
    }
    set(CURLOPT_CONNECTTIMEOUT_MS, std::min(connection.timeoutMs, 30000L));
    set(CURLOPT_TIMEOUT_MS, connection.timeoutMs);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_VERBOSE, 1L);
    set(CURLOPT_DEBUGFUNCTION, debug);
    set(CURLOPT_DEBUGDATA, debugData);
    return set.ok();
}

// The first byte of the buffer decides, so it must be zero when libcurl wrote no text.
CString MailCurlErrorText(const ICurlEngine& curl, CURLcode rc, const char* errorBuffer)
{
    return CString(Utf8ToCp1252(errorBuffer[0] ? errorBuffer : curl.StrError(rc)).c_str());
}
