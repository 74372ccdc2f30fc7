/*
 * Builds NVP requests, sends them through MyHttp and turns the replies into list entries. A fetch
 * clears the caller's list, lets Request send the query and split the reply into decoded pieces,
 * asks ParseErrors whether PayPal reported a failure, counts the pieces of one field to size the
 * list and has ParseList fill it. The entries must exist before parsing, because a field whose
 * index lies outside the list is dropped. Request and ParseErrors share the error code and text,
 * which describe the last failure. The list's own methods merge result pages and find the dates
 * they span.
 */
#include "banking/PaypalApi.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "banking/BankingLog.h"
#include "banking/OnlineEndpoints.h"
#include "foundation/MyHttp.h"
#include "foundation/ReplyLimit.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "platform/Cp1252.h"

namespace {

constexpr UINT kMsgKeineAntwort = 29119;
constexpr UINT kMsgKeineVollstaendigeAntwort = 29392;
constexpr UINT kMsgKeineBerechtigung = 29086;
constexpr int kNoPermission = 10002;
constexpr const char* kDashes = "----------------------------";

/// "%xx" to its byte; "+" is a blank in a form-encoded reply.
std::string DecodeUrlBytes(const char* text, size_t length)
{
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // An escape counts only with two hex digits inside the length: "%2D" gives 2 * 16 + 13 =
        // 45, a "-", while the "%" at the end of "100%" is kept as it is.
        if (text[i] == '%' && i + 2 < length && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

/// The URL-encoded UTF-8 form of a text of the program.
CString EncodeValue(const CString& text)
{
    // The program's texts are in code page 1252, so the conversion comes before the escaping: the
    // single byte FC of "ü" is sent as the two bytes C3 BC.
    return UrlEncode(CString(Cp1252ToUtf8(text.GetString()).c_str()));
}

/// Splits "KEY=value" at the first "=" only.
bool SplitPiece(const CString& piece, CString& key, CString& value)
{
    // "A=B=C" gives the key "A" and the value "B=C". "=x" passes with an empty key, which
    // IsWholeNvpAnswer has to refuse itself.
    const int eq = piece.Find('=');
    if (eq < 0)
        return false;
    key = piece.Left(eq);
    value = piece.Mid(eq + 1);
    return true;
}

/// True when \p pieces are PayPal's answer: name-value pairs only, and an
/// ACK (success, failure or a warning). The status line alone, an empty body
/// or the page of a proxy or of a network's login is none.
bool IsWholeNvpAnswer(const CStringArray& pieces)
{
    bool ack = false;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        CString key, value;
        // SpanIncluding returns the leading run of permitted characters, which equals the key only
        // when every character is permitted. One piece of an HTML page is enough to refuse the
        // whole reply.
        if (!SplitPiece(pieces.GetAt(i), key, value) || key.IsEmpty() ||
            key.SpanIncluding("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") != key)
            return false;
        if (key == "ACK")
            ack = !value.IsEmpty();
    }
    return ack;
}

/// Later than (\p d, \p h, \p m) compared by date, hour, minute.
int CompareMoment(const CDatum& a, int ah, int am, const CDatum& b, int bh, int bm)
{
    // An entry without a time has hour -1 and so sorts before 00:00 of the same day.
    if (a != b)
        return a < b ? -1 : 1;
    if (ah != bh)
        return ah < bh ? -1 : 1;
    return am == bm ? 0 : (am < bm ? -1 : 1);
}

bool IsValidTime(int hour, int minute)
{
    // The second form is the "no time" pair that a new entry starts with.
    return (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) || (hour == -1 && minute == 0);
}

bool FindExtreme(const std::vector<std::unique_ptr<PaypalUmsatz>>& items, CDatum& datum, CUhrzeit& zeit, int sign)
{
    if (items.empty())
        return false;
    for (const auto& u : items) {
        // The caller's datum and zeit take part as start values. The sign turns the comparison
        // round: 1 looks for later moments, -1 for earlier ones. An equal moment gives 0 and is
        // not taken, so the one found first stays.
        const bool take = !datum.IsSet() || !u->m_datum.IsSet() ||
                          CompareMoment(u->m_datum, u->m_stunde, u->m_minute, datum, zeit.GetHour(),
                                        zeit.GetMinute()) * sign > 0;
        if (!take)
            continue;
        datum = u->m_datum;
        if (u->HasValidTime()) {
            // Without this the time of the entry taken before would stay beside the new date.
            if (u->m_stunde < 0)
                zeit.Clear();
            else
                zeit.Set(u->m_stunde, u->m_minute);
        }
    }
    return true;
}

}  // namespace

// ---- entries -------------------------------------------------------------------------

bool PaypalUmsatz::HasValidTime() const { return IsValidTime(m_stunde, m_minute); }

void PaypalUmsatz::ParseTimestamp(const CString& text)
{
    CString t = text;
    t.MakeUpper();
    // Upper case first, so that a small "t" or "z" is recognised as well.
    t.Remove('Z');
    const int tPos = t.Find('T');
    if (tPos < 0)
        return;
    const CString datePart = t.Left(tPos);
    const CString timePart = t.Mid(tPos + 1);
    int start = 0;
    // Tokenize moves start on from part to part: "2024-03-05T14:07:33Z" gives 2024, 3 and 5, then
    // 14 and 7 from the time part. The seconds are not read.
    const int year = atoi(datePart.Tokenize("-", start));
    const int month = atoi(datePart.Tokenize("-", start));
    const int day = atoi(datePart.Tokenize("-", start));
    m_datum.SetRaw(day, month, year);
    start = 0;
    const int hour = atoi(timePart.Tokenize(":", start));
    const int minute = atoi(timePart.Tokenize(":", start));
    if (IsValidTime(hour, minute)) {
        m_stunde = hour;
        m_minute = minute;
    }
}

bool PaypalUmsatzListe::Allocate(int n)
{
    try {
        // Entries added before the memory ran out stay in the list.
        for (int i = 0; i < n; ++i)
            m_items.push_back(std::make_unique<PaypalUmsatz>());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool PaypalUmsatzListe::GetLatest(CDatum& datum, CUhrzeit& zeit) const { return FindExtreme(m_items, datum, zeit, 1); }

bool PaypalUmsatzListe::GetEarliest(CDatum& datum, CUhrzeit& zeit) const
{
    return FindExtreme(m_items, datum, zeit, -1);
}

bool PaypalUmsatzListe::MergeNew(PaypalUmsatzListe& page)
{
    // Each entry of this list strikes out at most one of the page, so repeats are matched one to
    // one: two equal entries in the page against one here leave one to be moved. The break is also
    // needed because the erase shifts the indexes behind it.
    for (const auto& mine : m_items)
        for (size_t i = 0; i < page.m_items.size(); ++i)
            if (page.m_items[i]->m_transaktionsId == mine->m_transaktionsId &&
                page.m_items[i]->m_betrag == mine->m_betrag) {
                page.m_items.erase(page.m_items.begin() + long(i));
                break;
            }
    // Has to be read before the page is cleared below.
    const bool moved = !page.m_items.empty();
    for (auto it = page.m_items.rbegin(); it != page.m_items.rend(); ++it)
        m_items.push_back(std::move(*it));
    // The moved entries left null pointers behind, which operator[] would dereference.
    page.m_items.clear();
    return moved;
}

void PaypalUmsatzListe::GetZeitraum(CZeitraum& zeitraum) const
{
    CDatum von, bis;
    for (const auto& u : m_items) {
        if (!u->m_datum.IsSet())
            continue;
        if (!von.IsSet() || u->m_datum < von)
            von = u->m_datum;
        if (!bis.IsSet() || u->m_datum > bis)
            bis = u->m_datum;
    }
    // ParseTimestamp stores the reply's numbers with SetRaw, so the ends are clamped here before
    // they become a period.
    zeitraum.SetFrom(von.IsSet() ? von.GetClamped() : CDatum());
    zeitraum.SetTo(bis.IsSet() ? bis.GetClamped() : CDatum());
    zeitraum.SetOpenEnd(false);
}

// ---- helpers -------------------------------------------------------------------------

CString DecodeReplyText(const std::string& bytes)
{
    // The text is judged as a whole: a single invalid byte keeps all of it unconverted. Plain
    // ASCII counts as UTF-8 and comes out the same.
    if (IsValidUtf8(bytes))
    {
        const std::string text = Utf8ToCp1252(bytes);
        return CString(text.data(), int(text.size()));
    }
    return CString(bytes.data(), int(bytes.size()));
}

CString FormatPaypalTimestamp(CDatum datum, CUhrzeit zeit)
{
    if (!datum.IsSet())
        datum = GetToday();
    // Clamped only after today has been filled in, and before year, month and day are read for the
    // text.
    datum = datum.GetClamped();
    const int hour = zeit.IsSet() ? zeit.GetHour() : 0;
    const int minute = zeit.IsSet() ? zeit.GetMinute() : 0;
    CString text;
    text.Format("%04d-%02d-%02dT%02d:%02d:00Z", datum.GetYear(), datum.GetMonth(), datum.GetDay(), hour, minute);
    return text;
}

bool ParsePaypalAmount(const CString& text, int32_t& out)
{
    // Checked digit by digit: no number from the server can overflow.
    constexpr int64_t kMax = INT32_MAX;
    const char* p = text.GetString();
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int64_t whole = 0;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p, digits = true) {
        whole = whole * 10 + (*p - '0');
        // Tested after every digit, so whole is at most 21474836 when the next one comes and the
        // product stays far inside 64 bits.
        if (whole > kMax / 100)
            return false;
    }
    int64_t cents = 0;
    if (*p == '.') {
        ++p;
        int places = 0;
        // The third place decides the rounding and later ones are only skipped: "12.345" gives 34
        // + 1 = 35 cents, together 1235. "0.995" gives 99 + 1 = 100 cents, which the sum below
        // carries into the whole part.
        for (; *p >= '0' && *p <= '9'; ++p, ++places, digits = true) {
            if (places < 2)
                cents = cents * 10 + (*p - '0');
            else if (places == 2 && *p >= '5')
                cents += 1;   // rounded half away from zero
        }
        // A single place means tenths: "0.5" is 50 cents.
        if (places == 1)
            cents *= 10;
    }
    // The limit is tested again with the cents: "21474836.47" just fits, "21474836.48" is refused.
    // The sign is applied only afterwards, so "-0.005" rounds to -1.
    const int64_t total = digits ? whole * 100 + cents : 0;
    if (total > kMax)
        return false;
    out = static_cast<int32_t>(negative ? -total : total);
    return true;
}

int CountPrefixedPieces(const CStringArray& pieces, const char* prefix)
{
    const int n = int(strlen(prefix));
    int count = 0;
    for (int i = 0; i < pieces.GetSize(); ++i)
        if (strncmp(pieces.GetAt(i).GetString(), prefix, size_t(n)) == 0)
            ++count;
    return count;
}

bool ParsePaypalField(PaypalUmsatzListe& list, const CString& piece, bool gebuehrenIgnorieren)
{
    // The switch below goes by the position in this table, so names and case numbers must be
    // changed together. No name here begins with another one, which makes the first match the
    // right one.
    static const char* const kFields[] = {"L_TIMESTAMP", "L_TIMEZONE", "L_TYPE", "L_EMAIL", "L_NAME", "L_TRANSACTIONID",
                                          "L_STATUS", "L_AMT", "L_FEEAMT", "L_NETAMT", "L_CURRENCYCODE"};
    int field = -1;
    for (int i = 0; i < int(std::size(kFields)) && field < 0; ++i)
        if (strncmp(piece.GetString(), kFields[i], strlen(kFields[i])) == 0)
            field = i;
    CString key, value;
    if (field < 0 || !SplitPiece(piece, key, value))
        return false;
    // Whatever follows the field name must be digits only: "L_AMT12" is entry 12, while a longer
    // name that merely begins like a known one is refused.
    const CString number = key.Mid(int(strlen(kFields[field])));
    if (number.IsEmpty() || number.SpanIncluding("0123456789") != number)
        return false;
    const int index = atoi(number.GetString());
    // The index comes from the server; the list's operator[] does no check of its own.
    if (index < 0 || index >= list.GetCount())
        return false;
    PaypalUmsatz& u = list[index];
    switch (field) {
    case 0: u.ParseTimestamp(value); break;
    case 2: u.m_typ = value; break;
    case 3: u.m_email = value; break;
    case 4: u.m_name = value; break;
    case 5: u.m_transaktionsId = value; break;
    case 6: u.m_status = value; break;
    case 7:
        // Number and text are reset first, so a repeated field leaves nothing of the earlier
        // value. ParsePaypalAmount does not touch the number when it refuses, so it stays 0 beside
        // the kept text.
        u.m_betrag = 0;
        u.m_betragZuGross.Empty();
        if (!ParsePaypalAmount(value, u.m_betrag))
            u.m_betragZuGross = value;
        break;
    case 8:
        u.m_gebuehr = 0;
        u.m_gebuehrZuGross.Empty();
        // While fees are ignored the value is not parsed at all, so even an oversized fee does not
        // mark the entry.
        if (!gebuehrenIgnorieren && !ParsePaypalAmount(value, u.m_gebuehr))
            u.m_gebuehrZuGross = value;
        break;
    case 10: u.m_waehrung = value; break;
    default: break;   // time zone and net amount are not kept
    }
    return true;
}

// ---- the client ----------------------------------------------------------------------

void CPaypalApi::Log(const char* line)
{
    if (m_log)
        m_log->WriteLine(line);
}

bool CPaypalApi::Request(const CString& query, CString& reply, CStringArray* pieces)
{
    reply.Empty();
    if (pieces)
        pieces->RemoveAll();
    CString credentials;
    credentials.Format("USER=%s&PWD=%s&SIGNATURE=%s&VERSION=%s", EncodeValue(m_apiBenutzer).GetString(),
                       EncodeValue(m_apiPasswort).GetString(), EncodeValue(m_apiSignatur).GetString(), kVersion);
    const CString endpoint = GetPaypalEndpoint(m_sandbox);
    CString url;
    url.Format("%s/%s?%s&%s", endpoint.GetString(), "nvp", credentials.GetString(), query.GetString());
    CString line;
    Log("");
    Log("Paypal sendto");
    Log(kDashes);
    line.Format("%s/%s", endpoint.GetString(), "nvp");
    Log(line);
    // The dots stand for user, password and signature, which are in the url but are kept out of
    // the log. The subject is written here only and is not part of the request.
    line.Format("...&VERSION=%s&SUBJECT=%s&%s", kVersion, m_subject.GetString(), query.GetString());
    Log(line);
    Log("");

    MyHttp http;
    http.SetCaFile(GetOnlineCaFile().GetString());
    http.SetReplyLimit(ReplyLimit::kPaymentService);
    http.SetStopFlag(m_stop);
    const bool answered = IsHttpsAddress(endpoint) && http.Open(true) &&
                          http.Request(url.GetString(), "", "GET", "application/x-www-form-urlencoded", "");
    if (http.IsReplyTooLarge()) {
        // Nothing of a cut answer is read.
        m_errorCode = kNoReply;
        m_errorText = http.GetReplyTooLargeText("PayPal");
        Log("Paypal reply");
        Log(kDashes);
        Log(m_errorText);
        return false;
    }
    if (http.IsStopped()) {
        // Cancelled: nothing of the request is read.
        m_errorCode = kNoReply;
        LoadStringTranslated(m_errorText, kMsgKeineAntwort);
        Log("Paypal reply");
        Log(kDashes);
        Log("Abgebrochen");
        return false;
    }
    // A status from 400 on passes even when the call reported no success, since its body may carry
    // error pairs.
    if (!answered && http.GetStatus() < 400) {
        m_errorCode = kNoReply;
        LoadStringTranslated(m_errorText, kMsgKeineAntwort);
        Log("Paypal reply");
        Log(kDashes);
        Log("Keine Antwort vom Paypal-Server");
        Log("(Firewall?)");
        return false;
    }
    // An error status still carries PayPal's NVP answer; ParseErrors reads it.
    const CString& body = http.GetReply();
    const char* p = body.GetString();
    const int length = body.GetLength();
    CStringArray all;
    int start = 0;
    // Runs one step past the last character so that the final piece, which has no "&" behind it,
    // is closed too. Empty pieces, as in "A=1&&B=2", are skipped.
    for (int i = 0; i <= length; ++i) {
        if (i < length && p[i] != '&')
            continue;
        if (i > start) {
            const char* piece = p + start;
            // Separators are looked for in the raw bytes and decoding follows: "L_NAME0=A%26B"
            // stays one piece with the value "A&B".
            const char* eq = static_cast<const char*>(memchr(piece, '=', size_t(i - start)));
            CString decoded;
            if (eq) {
                decoded = DecodeReplyText(DecodeUrlBytes(piece, size_t(eq - piece))) + "=" +
                          DecodeReplyText(DecodeUrlBytes(eq + 1, size_t(p + i - eq - 1)));
            } else {
                decoded = DecodeReplyText(DecodeUrlBytes(piece, size_t(i - start)));
            }
            all.Add(decoded);
            reply += reply.IsEmpty() ? decoded : "&" + decoded;
        }
        start = i + 1;
    }
    // Copied before the checks below, so the caller has the pieces even when those return false.
    if (pieces)
        pieces->Copy(all);
    Log("");
    Log("Paypal reply");
    Log(kDashes);
    Log(reply);
    Log("");
    if (http.GetStatus() >= 400) {
        // PayPal's own failure text when it sent one, else the status.
        if (!ParseErrors(all) || m_errorCode == 0) {
            // Reached when the body held no failure ACK or no error code: a 503 with an HTML page
            // becomes code 503 and "HTTP 503".
            m_errorCode = int(http.GetStatus());
            m_errorText.Format("HTTP %d", m_errorCode);
        }
        return false;
    }
    if (!IsWholeNvpAnswer(all)) {
        // Something answered, but not PayPal: nothing of it is read, so
        // that the run fails and its fetch point stays.
        m_errorCode = kNoReply;
        LoadStringTranslated(m_errorText, kMsgKeineVollstaendigeAntwort);
        Log("Keine vollstaendige Antwort vom Paypal-Server");
        return false;
    }
    return true;
}

bool CPaypalApi::ParseErrors(const CStringArray& pieces)
{
    // Cleared first, so that an error of an earlier call does not outlive a successful one.
    m_errorCode = 0;
    m_errorText.Empty();
    bool failed = false;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        CString key, value;
        if (!SplitPiece(pieces.GetAt(i), key, value))
            continue;
        if (key == "ACK") {
            CString lower = value;
            lower.MakeLower();
            // Searching for the word also catches "FailureWithWarning". Only the ACK decides the
            // result; a code or message beside a success is stored, but does not make the call
            // fail.
            failed = lower.Find("failure") >= 0;
        } else if (key == "L_ERRORCODE0") {
            m_errorCode = atoi(value.GetString());
        } else if (key == "L_LONGMESSAGE0") {
            m_errorText = value;
        }
    }
    // Done after the loop, because the message may come after the code in the reply.
    if (m_errorCode == kNoPermission) {
        CString head;
        LoadStringTranslated(head, kMsgKeineBerechtigung);
        CString text;
        text.Format("%s<br><br>(%s)", head.GetString(), m_errorText.GetString());
        m_errorText = text;
    }
    return failed;
}

bool CPaypalApi::ParseList(const CStringArray& pieces, PaypalUmsatzListe& list)
{
    bool ok = false;
    for (int i = 0; i < pieces.GetSize(); ++i) {
        const CString& piece = pieces.GetAt(i);
        if (piece.Left(2) == "L_") {
            // The result is ignored on purpose: fields that are not kept, such as "L_ERRORCODE0",
            // are simply passed over.
            ParsePaypalField(list, piece, m_gebuehrenIgnorieren);
            continue;
        }
        CString key, value;
        if (SplitPiece(piece, key, value) && key == "ACK") {
            value.MakeLower();
            // Accepts "SuccessWithWarning" too; a reply without an ACK leaves ok false.
            ok = value.Find("success") >= 0;
        }
    }
    return ok;
}

bool CPaypalApi::GetBalance(PaypalUmsatzListe& list)
{
    list.RemoveAll();
    const CString dashes('-', 51);
    Log(dashes);
    CString line;
    line.Format("pelmarot Paypal-Api Version %d", 100);
    Log(line);
    CUhrzeit now;
    now.SetNow();
    line.Format("%s %02d:%02d Uhr", FormatDatum(GetToday()).GetString(), now.GetHour(), now.GetMinute());
    Log(line);
    Log(dashes);
    CString reply;
    CStringArray pieces;
    if (!Request("METHOD=GetBalance&RETURNALLCURRENCIES=1", reply, &pieces))
        return false;
    if (ParseErrors(pieces))
        return false;
    // Each balance has one amount, so "L_AMT0" and "L_AMT1" make two entries for the indexes 0 and
    // 1.
    const int n = CountPrefixedPieces(pieces, "L_AMT");
    // No balance is a success with an empty list, not an error.
    if (n == 0)
        return true;
    if (!list.Allocate(n))
        return false;
    return ParseList(pieces, list);
}

bool CPaypalApi::TransactionSearch(CDatum startDatum, CUhrzeit startZeit, CDatum endDatum, CUhrzeit endZeit,
                                   PaypalUmsatzListe& list)
{
    list.RemoveAll();
    CString dates;
    // The start is sent in any case, and as today when it has no date; the end is left out when it
    // has none.
    dates.Format("STARTDATE=%s", UrlEncode(FormatPaypalTimestamp(startDatum, startZeit)).GetString());
    if (endDatum.IsSet())
        dates += "&ENDDATE=" + UrlEncode(FormatPaypalTimestamp(endDatum, endZeit));
    CString query;
    query.Format("%s&%s", "METHOD=TransactionSearch&TRANSACTIONCLASS=BalanceAffecting", dates.GetString());
    CString reply;
    CStringArray pieces;
    if (!Request(query, reply, &pieces))
        return false;
    if (ParseErrors(pieces))
        return false;
    // Counted by transaction id, the field that stands once for each transaction.
    const int n = CountPrefixedPieces(pieces, "L_TRANSACTIONID");
    if (n == 0)
        return true;
    if (!list.Allocate(n))
        return false;
    return ParseList(pieces, list);
}
