#pragma once
// FinHttp: the transport of FinTS PIN/TAN messages. One exchange per
// message: the message is posted Base64-encoded to the bank's server
// address and the Base64 reply is decoded into the reply stream as it comes,
// so that a reply of many megabytes is held once. It runs on
// the program's HTTP client (TLS 1.2 or newer with peer and host checks).
// Only a 2xx reply whose body decodes to a FinTS message (it begins with the
// message header HNHBK) is handed on; anything else (an error page, a
// captive portal, a proxy's answer, a reply past ReplyLimit::kFinTs) is an
// error and is never parsed.
#include <atomic>
#include <cstdint>

#include "foundation/MyHttp.h"
#include "platform/CString.h"

class FinStream;

/// Where the last exchange failed.
enum FinHttpStage : int32_t {
    FINHTTP_NONE = 0,
    FINHTTP_NOT_CONNECTED = 2,
    FINHTTP_ENCODE = 3,
    FINHTTP_DECODE = 4,
    FINHTTP_OPEN_REQUEST = 5,
    FINHTTP_SEND = 6,
    FINHTTP_WRITE_BODY = 7,
    FINHTTP_RECEIVE = 8,
    FINHTTP_NO_MEMORY = 9,
    FINHTTP_READ = 10,
    FINHTTP_STATUS = 11,    ///< the server answered with a status other than 2xx
    FINHTTP_NOT_FINTS = 12, ///< the body is no Base64 FinTS message
    FINHTTP_TOO_LARGE = 13, ///< the reply went past ReplyLimit::kFinTs and was dropped
    FINHTTP_STOPPED = 14,   ///< the stop flag ended the exchange on the way or refused it
};

class FinHttp {
public:
    FinHttp();
    FinHttp(const FinHttp&) = delete;
    FinHttp& operator=(const FinHttp&) = delete;

    /// Opens a session for HTTPS (\p secure) or plain HTTP; resets the error
    /// report. False, with lastError, when none could be opened.
    bool Open(bool secure);
    /// Splits \p url (scheme removed) into host and path and connects to the
    /// host, on 443 with HTTPS and 80 otherwise unless the host names a
    /// port. False without a session.
    bool Connect(const char* url);
    /// One POST of \p request; the reply is decoded into \p reply as it
    /// comes, in the room \p reply has (it takes room for the size the
    /// server announces), and rewound. False (\p reply empty, the reason in
    /// the banking log) for a status other than 2xx, a body that is no FinTS
    /// message or one past the limit.
    bool Send(FinStream& request, FinStream& reply);
    void CloseConnection();
    void Close();
    bool IsConnected() const { return m_http.IsConnected(); }
    /// The server's host name, without port (for the user's messages).
    const CString& GetServerHost() const { return m_http.GetHost(); }

    /// Certificate authorities to trust instead of the system's (a private
    /// server); empty for the system's.
    void SetCaFile(const char* path) { m_http.SetCaFile(path); }
    /// Time-outs of the exchange in milliseconds.
    void SetTimeouts(long connectMs, long totalMs) { m_http.SetTimeouts(connectMs, totalMs); }
    /// The caller's stop flag (borrowed; null: none): once set, the exchange
    /// on the way ends before the next block of the reply is decoded (within
    /// a tenth of a second while the bank keeps silent) and no other goes
    /// out (FINHTTP_STOPPED).
    void SetStopFlag(const std::atomic<bool>* stop) { m_http.SetStopFlag(stop); }

    /// Decodes the Base64 reply \p raw into \p reply. Non-alphabet bytes are
    /// skipped and a zero byte ends the text. On failure \p reply gets the
    /// raw bytes and the result is false.
    static bool DecodeReply(FinStream& raw, FinStream& reply);

    CString host;
    CString path;
    int32_t errorStage = FINHTTP_NONE;
    uint32_t lastError = 0;
    int32_t httpStatus = 0;  ///< status of the last reply; 0 none
    bool secure = true;

private:
    MyHttp m_http;
};

/// Base64 of the whole stream in lines of 76 characters joined by CR LF,
/// as the request body.
CString EncodeRequestBody(const FinStream& stream);
