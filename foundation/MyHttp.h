#pragma once
// MyHttp: the program's synchronous HTTP client for the web services. One
// object does one request at a time on the calling thread and keeps status,
// error stage, error code and elapsed time of the last request for the
// caller's log. Every status of 400 or above is a failure; the body of such
// a reply is still kept so the caller can read the error document.
//
// Transport: TLS 1.2 or newer with peer and host verification, connect and
// total time-outs, proxies taken from the environment (http_proxy,
// https_proxy, no_proxy). A reply is kept up to the limit of its service
// (ReplyLimit.h); a longer one ends the transfer and is dropped. A stop
// flag of the caller (the user cancelled) ends a transfer on the way before
// its next block, within a tenth of a second while the server keeps silent,
// and refuses the next ones.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/ReplyLimit.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

typedef void CURL;
typedef void CURLM;
class ICurlEngine;

/// Takes the body of a reply block by block as it comes (MyHttp::Send with
/// a sink), for a caller that reads it on the way instead of holding it
/// whole.
class IHttpReplySink {
public:
    /// The size the server announced for the body, before its first block
    /// (within the reply limit); not called when it announced none.
    virtual void Announce(int64_t bytes) = 0;
    /// The next \p n bytes of the body. False ends the transfer: no memory
    /// for them (STAGE_NO_MEMORY).
    virtual bool Take(const char* data, size_t n) = 0;

protected:
    ~IHttpReplySink() = default;
};

class MyHttp {
public:
    /// Failing steps of a request, kept in GetErrorStage.
    enum Stage : int32_t {
        STAGE_NONE = 0,
        STAGE_NOT_CONNECTED = 2,  ///< Send without a connection
        STAGE_OPEN_REQUEST = 5,   ///< the request could not be set up
        STAGE_SEND = 6,           ///< connecting or sending the request
        STAGE_WRITE_BODY = 7,     ///< writing the request body
        STAGE_RECEIVE = 8,        ///< no (readable) response
        STAGE_NO_MEMORY = 9,      ///< no memory for the reply
        STAGE_READ = 10,          ///< reading the reply body
        STAGE_TOO_LARGE = 13,     ///< the reply went past the limit (11, 12: FinHttp's own)
        STAGE_STOPPED = 14,       ///< the caller's stop flag ended or refused the request
    };

    MyHttp();
    ~MyHttp();
    MyHttp(const MyHttp&) = delete;
    MyHttp& operator=(const MyHttp&) = delete;

    /// Opens a session for HTTPS (\p secure) or plain HTTP. With keep-alive on
    /// an open session of the same kind is kept. True when a session is open.
    bool Open(bool secure);
    /// Closes connection and session.
    void Close();
    /// Takes host, port and path of \p url (with or without scheme; the
    /// session decides the scheme). True when connected afterwards.
    bool Connect(const char* url);
    /// Forgets the connection; the session stays.
    void Disconnect();
    /// Sends \p body (its bytes as they are) with the current method, content
    /// type and extra headers; the reply body goes to \p reply, NUL bytes
    /// included. True when a reply with a status below 400 arrived. A
    /// transfer that failed on the way (cut off, timed out) leaves no reply:
    /// \p reply stays empty and the status is 0, whatever status line came.
    bool Send(const CString& body, CString& reply);
    /// As Send above, the body handed to \p sink as it comes (counted
    /// against the reply limit first, the stop flag looked at before each
    /// block) instead of kept. What the sink took of a request that failed
    /// is no reply.
    bool Send(const CString& body, IHttpReplySink& sink);
    /// Sets method, extra headers (lines ending in CR LF) and content type,
    /// connects to \p url and sends \p body; the reply is kept in GetReply.
    /// Null texts count as empty.
    bool Request(const char* url, const char* body, const char* method,
                 const char* contentType, const char* extraHeaders);

    // --- settings ---------------------------------------------------------
    void SetKeepAlive(bool on) { m_keepAlive = on; }
    void SetMethod(const char* method) { m_method = method ? method : ""; }
    void SetContentType(const char* type) { m_contentType = type ? type : ""; }
    void SetExtraHeaders(const char* headers) { m_extraHeaders = headers ? headers : ""; }
    /// Time-outs in milliseconds for connecting and for the whole request.
    void SetTimeouts(long connectMs, long totalMs) { m_connectTimeoutMs = connectMs; m_totalTimeoutMs = totalMs; }
    /// The most bytes a reply may hold (ReplyLimit.h: one value per
    /// service); past it, or when the server announces more, the request
    /// fails with STAGE_TOO_LARGE and an empty reply.
    void SetReplyLimit(int64_t bytes) { m_replyLimit = bytes; }
    int64_t GetReplyLimit() const { return m_replyLimit; }
    /// A PEM file of the certificate authorities to trust instead of the
    /// system's (a private server); empty for the system's.
    void SetCaFile(const char* path) { m_caFile = path ? path : ""; }
    /// A flag of the caller (borrowed; null: none): once it is set, the
    /// request on the way ends before the next block of its reply is taken,
    /// within a tenth of a second while the server keeps silent, and no
    /// further request goes out; such a request fails with STAGE_STOPPED
    /// and no reply.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    // --- results of the last request -------------------------------------
    int32_t GetErrorStage() const { return m_errorStage; }
    /// The status of the last reply that arrived whole (an error status
    /// too); 0 when none did. A reply ended past its limit keeps the status
    /// it came with (IsReplyTooLarge tells it).
    DWORD GetStatus() const { return m_status; }
    /// The transport's error code at the failing step (0 when none).
    DWORD GetError() const { return m_error; }
    /// The transport's error text at the failing step, for logs.
    const CString& GetErrorText() const { return m_errorText; }
    /// What the user is told about the last failed request: what failed and
    /// what to check, in the interface language (the technical text goes to
    /// the program's log); an error status names the status, a reply past
    /// the limit says that the server's answer is too large.
    CString GetErrorMessage() const;
    /// The text of a reply past the limit for this host and limit, without
    /// the heading of GetErrorMessage (ReplyTooLargeText); logged with
    /// \p what naming the service.
    CString GetReplyTooLargeText(const char* what) const;
    /// Whether the last request failed because its reply went past the limit.
    bool IsReplyTooLarge() const { return m_errorStage == STAGE_TOO_LARGE; }
    /// Whether the last request reached the server but no whole answer came
    /// back: the reply broke off (after its status line, or the connection
    /// ended before one), or it was a redirect that could not be followed
    /// (without a target, to a plain address, or round in a circle). A
    /// request that timed out or found no server is none of these.
    bool IsAnswerIncomplete() const { return m_answerIncomplete; }
    /// Whether the last request failed because the stop flag was set.
    bool IsStopped() const { return m_errorStage == STAGE_STOPPED; }
    /// Milliseconds of the last request that got a reply.
    DWORD GetElapsed() const { return m_elapsed; }
    const CString& GetReply() const { return m_reply; }
    const CString& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }
    const CString& GetPath() const { return m_path; }
    bool IsSecure() const { return m_secure; }
    bool IsConnected() const { return m_connected; }
    bool IsOpen() const { return m_session != nullptr; }

private:
    /// Send into \p sink; \p dropped tells that the transfer failed on the
    /// way, so that nothing of what the sink took is a reply.
    bool Transfer(const CString& body, IHttpReplySink& sink, bool& dropped);

    const ICurlEngine* m_engine = nullptr;   // the one m_session comes from
    CURL* m_session = nullptr;
    CURLM* m_transfers = nullptr;            // runs m_session's transfers, keeps their connections
    bool m_noEngine = false;                 // the network module could not be loaded
    bool m_connected = false;
    bool m_freshConnection = true;   // next request must not reuse a connection
    CString m_host;
    int m_port = 0;
    CString m_path;
    int32_t m_errorStage = 0;
    bool m_answerIncomplete = false;
    DWORD m_status = 0;
    DWORD m_error = 0;
    CString m_errorText;
    DWORD m_elapsed = 0;
    bool m_secure = false;
    bool m_keepAlive = false;
    CString m_contentType{"text/html charset=utf-8"};
    CString m_method{"POST"};
    CString m_extraHeaders;
    CString m_reply;
    long m_connectTimeoutMs = 15000;
    long m_totalTimeoutMs = 120000;
    int64_t m_replyLimit = ReplyLimit::kDefault;
    CString m_caFile;
    const std::atomic<bool>* m_stop = nullptr;
};

/// The text between the first "<body>" and the next "</body>"; empty when
/// either is missing.
CString ExtractHtmlBody(const CString& html);
/// Letters, digits and . / : _ stay; every other byte becomes %xx (lower case).
CString UrlEncode(const CString& text);
/// %xx becomes its byte (a pair that is not hex gives 0); "+" stays.
CString UrlDecode(const CString& text);
/// Removes blanks and groups an IBAN in blocks of four.
CString FormatIban(const CString& iban);

/// GET of a full address (https:// or http://) with a reply of at most
/// \p replyLimit bytes, the server checked against \p caFile (empty: the
/// system's authorities); the body, or "" on any failure (no connection,
/// error status, empty body). A reply past the limit is written to the log.
CString HttpGetUrl(const CString& url, long connectTimeoutMs = 15000, long totalTimeoutMs = 30000,
                   int64_t replyLimit = ReplyLimit::kDefault, const CString& caFile = CString());
