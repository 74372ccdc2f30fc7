#include "fints/FinHttp.h"

#include <algorithm>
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

/// The Base64 body of a reply decoded into the reply stream as it comes,
/// so that a reply is held once, in the stream the caller keeps from one
/// message to the next; the stream takes room for it when the server
/// announces its size.
class DecodingReply final : public IHttpReplySink {
public:
    explicit DecodingReply(FinStream& reply) : m_reply(reply) {}

    void Announce(int64_t bytes) override
    {
        // An eighth more, so that the next pages of a statement, which may
        // be a little longer, find their room taken.
        const size_t decoded = Base64Decoder::MaxDecoded(static_cast<size_t>(bytes));
        try {
            if (decoded > m_reply.Bytes().capacity())
                m_reply.Reserve(decoded + decoded / 8);
        } catch (const std::bad_alloc&) {
            // It grows as it comes instead, as far as memory allows.
        }
    }
    bool Take(const char* data, size_t n) override
    {
        m_received += static_cast<int64_t>(n);
        BYTE piece[Base64Decoder::MaxDecoded(kPiece)];
        try {
            for (size_t at = 0; at < n; at += kPiece) {
                const size_t decoded = m_decoder.Decode(data + at, std::min(kPiece, n - at), piece);
                m_reply.Write(piece, static_cast<int>(decoded));
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    /// Decodes the last characters; false when there is no memory for them.
    bool Finish()
    {
        BYTE tail[2];
        try {
            m_reply.Write(tail, static_cast<int>(m_decoder.Finish(tail)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_reply.SeekToBegin();
        return true;
    }
    /// The bytes of the body as they came.
    int64_t GetReceived() const { return m_received; }

private:
    static constexpr size_t kPiece = 16384;
    FinStream& m_reply;
    Base64Decoder m_decoder;
    int64_t m_received = 0;
};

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
    reply.Truncate();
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
    DecodingReply decoded(reply);
    const bool ok = m_http.Send(body, decoded);
    httpStatus = static_cast<int32_t>(m_http.GetStatus());
    CString note;
    if (!ok && (m_http.GetError() != 0 || httpStatus == 0)) {
        reply.Truncate();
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
    const auto received = static_cast<long long>(decoded.GetReceived());
    if (httpStatus < 200 || httpStatus > 299) {
        reply.Truncate();
        errorStage = FINHTTP_STATUS;
        note.Format("\nThe bank server answered with HTTP status %d; the reply (%lld bytes) is not read.", httpStatus,
                    received);
        LogFinText(note);
        return false;
    }
    if (!decoded.Finish() || reply.Bytes().rfind("HNHBK:", 0) != 0) {
        reply.Truncate();
        errorStage = FINHTTP_NOT_FINTS;
        note.Format("\nThe bank server's reply (HTTP status %d, %lld bytes) is no FinTS message and is not read.",
                    httpStatus, received);
        LogFinText(note);
        return false;
    }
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
    const std::string& text = raw.Bytes();
    try {
        std::string bytes(Base64Decoder::MaxDecoded(text.size()), '\0');
        auto* out = reinterpret_cast<BYTE*>(bytes.data());
        Base64Decoder decoder;
        size_t n = decoder.Decode(text.data(), text.size(), out);
        n += decoder.Finish(out + n);
        bytes.resize(n);
        reply.Assign(std::move(bytes));
    } catch (const std::bad_alloc&) {
        reply.Assign(text);
        return false;
    }
    return true;
}
