#include "fints/FinHttp.h"

#include <new>

#include "fints/FinLog.h"
#include "fints/FinStream.h"
#include "foundation/ByteArray.h"
#include "foundation/ReplyLimit.h"

namespace {

// Send hands MyHttp's failing stage on as its own.
static_assert(int(FINHTTP_TOO_LARGE) == int(MyHttp::STAGE_TOO_LARGE));
static_assert(int(FINHTTP_STOPPED) == int(MyHttp::STAGE_STOPPED));

CString Base64Of(const std::string& bytes, size_t from, size_t count)
{
    ByteArray b;
    b.Append(bytes.data() + from, static_cast<int>(count));
    return b.ToBase64Text();
}

} // namespace

CString EncodeRequestBody(const FinStream& stream)
{
    const std::string& bytes = stream.Bytes();
    const size_t groups = bytes.size() / 3;
    const CString full = Base64Of(bytes, 0, groups * 3);
    CString body;
    for (int at = 0; at < full.GetLength(); at += 76) {
        if (at > 0)
            body += "\r\n";
        body += full.Mid(at, 76);
    }
    if (groups > 0 && groups % 19 == 0)
        body += "\r\n";
    body += Base64Of(bytes, groups * 3, bytes.size() - groups * 3);
    return body;
}

FinHttp::FinHttp()
{
    m_http.SetKeepAlive(true);
    m_http.SetReplyLimit(ReplyLimit::kFinTs);
    m_http.SetMethod("POST");
    m_http.SetContentType("application/octet-stream");
}

bool FinHttp::Open(bool isSecure)
{
    secure = isSecure;
    errorStage = FINHTTP_NONE;
    lastError = 0;
    Close();
    if (!m_http.Open(secure)) {
        lastError = m_http.GetError();
        return false;
    }
    return true;
}

bool FinHttp::Connect(const char* url)
{
    if (!m_http.IsOpen())
        return false;
    CloseConnection();
    CString text(url);
    text.Trim();
    // The scheme in any case ("HTTPS://" as some banks write it).
    const int scheme = text.Find("://");
    if (scheme >= 0 && (text.Left(scheme).CompareNoCase("https") == 0 || text.Left(scheme).CompareNoCase("http") == 0))
        text = text.Mid(scheme + 3);
    const int slash = text.Find('/');
    host = slash < 0 ? text : text.Left(slash);
    path = slash < 0 ? CString() : text.Mid(slash + 1);
    if (host.IsEmpty())
        return false;
    return m_http.Connect(host + "/" + path);
}

bool FinHttp::Send(FinStream& request, FinStream& reply)
{
    if (!m_http.IsConnected()) {
        errorStage = FINHTTP_NOT_CONNECTED;
        return false;
    }
    CString body;
    try {
        body = EncodeRequestBody(request);
    } catch (const std::bad_alloc&) {
        errorStage = FINHTTP_ENCODE;
        return false;
    }
    CString raw;
    reply.Truncate();
    const bool ok = m_http.Send(body, raw);
    httpStatus = static_cast<int32_t>(m_http.GetStatus());
    CString note;
    if (!ok && (m_http.GetError() != 0 || httpStatus == 0)) {
        errorStage = m_http.GetErrorStage();   // past the limit: FINHTTP_TOO_LARGE
        lastError = m_http.GetError();
        if (m_http.IsStopped())
            LogFinText("\nThe exchange was stopped: the run was cancelled.");
        if (m_http.IsReplyTooLarge()) {
            note.Format("\nThe bank server's reply is larger than %lld bytes; the transfer was ended and nothing of "
                        "it is read.",
                        static_cast<long long>(m_http.GetReplyLimit()));
            LogFinText(note);
        }
        return false;
    }
    if (httpStatus < 200 || httpStatus > 299) {
        errorStage = FINHTTP_STATUS;
        note.Format("\nThe bank server answered with HTTP status %d; the reply (%d bytes) is not read.", httpStatus,
                    raw.GetLength());
        LogFinText(note);
        return false;
    }
    FinStream rawStream(raw.str());
    FinStream decoded;
    if (!DecodeReply(rawStream, decoded) || decoded.Bytes().rfind("HNHBK:", 0) != 0) {
        errorStage = FINHTTP_NOT_FINTS;
        note.Format("\nThe bank server's reply (HTTP status %d, %d bytes) is no FinTS message and is not read.",
                    httpStatus, raw.GetLength());
        LogFinText(note);
        return false;
    }
    reply.Assign(decoded.Bytes());
    return true;
}

void FinHttp::CloseConnection()
{
    m_http.Disconnect();
}

void FinHttp::Close()
{
    m_http.Close();
}

bool FinHttp::DecodeReply(FinStream& raw, FinStream& reply)
{
    ByteArray decoded;
    if (!decoded.FromBase64(raw.ToText().GetString())) {
        reply.Assign(raw.Bytes());
        return false;
    }
    reply.Assign(std::string(reinterpret_cast<const char*>(decoded.GetData()), decoded.GetSize()));
    return true;
}
