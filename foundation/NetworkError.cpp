/*
 * Turns a failed transfer into a technical line for the program's log and a translated text that
 * is returned, not shown. The log line takes the host as it came, while the text takes it through
 * MarkupHost because it is mark-up. ReplyTooLargeMessage does its logging through
 * ReplyTooLargeText.
 */
#include "foundation/NetworkError.h"

#include <curl/curl.h>

#include <algorithm>

#include "foundation/HtmlMessage.h"
#include "foundation/ProgramLog.h"
#include "foundation/Translate.h"
#include "resources/resource.h"

namespace {

UINT MessageFor(long code)
{
    // Codes that call for the same advice share one text; a code not listed gets the general one,
    // so there is a message for any value.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return IDS_NETZ_NICHT_GEFUNDEN;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return IDS_NETZ_KEINE_VERBINDUNG;
    case CURLE_OPERATION_TIMEDOUT: return IDS_NETZ_ZEITUEBERSCHREITUNG;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return IDS_NETZ_UNSICHER;
    case CURLE_LOGIN_DENIED: return IDS_NETZ_ANMELDUNG;
    default: return IDS_NETZ_FEHLER;
    }
}

/// \p host as it may stand in a mark-up text.
CString MarkupHost(const CString& host)
{
    // An empty host becomes "?", so the sentence has no gap where the name belongs.
    return MarkupText(host.IsEmpty() ? CString("?") : host);
}

}  // namespace

CString NetworkErrorMessage(long code, const CString& host, const char* what, const CString& detail)
{
    CString line;
    line.Format("%s %s: %ld %s", what ? what : "", host.GetString(), code, detail.GetString());
    AppendProgramLog(line);
    CString text;
    text.Format(LoadStringId(MessageFor(code)), MarkupHost(host).GetString());
    return text;
}

CString ReplyTooLargeText(const CString& host, const char* what, int64_t limit)
{
    CString line;
    line.Format("%s %s: reply larger than %lld bytes, transfer ended", what ? what : "", host.GetString(),
                static_cast<long long>(limit));
    AppendProgramLog(line);
    CString size;
    // Whole units, rounded down: 1572864 bytes give "1 MB", 1048575 give "1023 KB". A limit below
    // 1024 gives "1 KB" instead of "0 KB".
    if (limit >= 1024 * 1024)
        size.Format("%lld MB", static_cast<long long>(limit / (1024 * 1024)));
    else
        size.Format("%lld KB", static_cast<long long>(std::max<int64_t>(limit / 1024, 1)));
    CString text;
    text.Format(LoadStringId(IDS_NETZ_ANTWORT_ZU_GROSS_TEXT), MarkupHost(host).GetString(), size.GetString());
    return text;
}

CString ReplyTooLargeMessage(const CString& host, const char* what, int64_t limit)
{
    CString text;
    // The inner call already writes the log line; calling both functions for one reply would log
    // it twice.
    text.Format(LoadStringId(IDS_NETZ_ANTWORT_ZU_GROSS), ReplyTooLargeText(host, what, limit).GetString());
    return text;
}
