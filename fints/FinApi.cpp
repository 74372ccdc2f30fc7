/*
 * Opens, checks and ends a FinTS dialog, with a table of named variables as the state that carries
 * data between the steps. InitVariablen clears that table and fills it from the account's
 * settings; Login builds the first message from it, sends it and has the reply parsed back into
 * it. The outcome travels as a "code,text" line in the variable "hirmg", from the bank or from the
 * client's own texts, and a code below 9000 counts as success. EvaluateMeldungen then copies the
 * codes into the settings, and EndDialog closes what Login left open.
 */
#include "fints/FinApi.h"

#include <algorithm>
#include <ctime>

#include "fints/FinApiConfig.h"
#include "fints/FinHttp.h"
#include "fints/FinLog.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinStream.h"
#include "fints/FinVariableTable.h"
#include "foundation/MyArrays.h"
#include "foundation/NetworkError.h"
#include "foundation/ReplyLimit.h"
#include "foundation/Today.h"
#include "foundation/Uhrzeit.h"

const char* const kFinErrSync = "10001,Fehler beim Erstellen der Synchronisations-Nachricht.";
const char* const kFinErrTab = "10001,Fehler beim Erstellen der TAB-Nachricht.";
const char* const kFinErrSaldo = "10001,Fehler beim Erstellen der Saldo-Nachricht.";
const char* const kFinErrUmsatz = "10001,Fehler beim Erstellen der Umsatzanfrage-Nachricht.";
const char* const kFinErrInternet = "10002,Fehler beim Zugriff auf das Internet (winhttp).";
// The literal is split after the escape because a hex escape takes in the hex digits that follow
// it, here the "fe" of "fen". The texts below with \xDC before a "b" are split for the same
// reason.
const char* const kFinErrConnect = "10003,Es konnte keine Verbindung zum Bankrechner hergestellt werden. "
                                   "Bitte pr\xFC" "fen Sie Ihre Internetverbindung.";
const char* const kFinErrSend = "10004,Fehler beim \xDC" "bermitteln der Nachricht an den Bankrechner. "
                                "Vorgang wird abgebrochen.";
const char* const kFinErrLogin = "10005,Fehler beim Auswerten der Antwortnachricht (Login)";
const char* const kFinErrReply = "10005,Fehler beim Auswerten der Antwortnachricht, eventuell sind Fehler bei der "
                                 "\xDC" "bertragung aufgetreten. Vorgang wird abgebrochen.";

// Reads http.errorStage, so it belongs after a failed Send and before the next exchange. A stage
// without a case of its own, a cancelled exchange included, gets the general send error; the code
// is 10004 throughout.
CString FinSendErrorText(const FinHttp& http)
{
    CString text;
    if (http.errorStage == FINHTTP_STATUS)
        text.Format("10004,Der Bankrechner antwortete mit dem HTTP-Status %d statt einer FinTS-Nachricht. "
                    "Vorgang wird abgebrochen.",
                    http.httpStatus);
    else if (http.errorStage == FINHTTP_NOT_FINTS)
        text = "10004,Die Antwort des Bankrechners ist keine FinTS-Nachricht. Vorgang wird abgebrochen.";
    else if (http.errorStage == FINHTTP_TOO_LARGE)
        text = "10004," + ReplyTooLargeText(http.GetServerHost(), "FinTS", ReplyLimit::kFinTs);
    else
        text = kFinErrSend;
    return text;
}

namespace {

// The dialog end after a cancel waits no longer than this.
constexpr long kEndAfterStopMs = 3000;

void LogWinError(FinHttp& http, FinVariableTable& t)
{
    t.SetInt("winerror", static_cast<int32_t>(http.lastError));
    CString line;
    line.Format("WindowsErrorCode:%lu", static_cast<unsigned long>(http.lastError));
    LogFinText(line);
}

} // namespace

CFinApi::CFinApi()
{
    m_parser.parsers = GetDefaultFinStatementParsers();
}

CFinApi::~CFinApi() = default;

bool CFinApi::GetTan()
{
    return false;
}

bool CFinApi::SelectiTan()
{
    return false;
}

bool CFinApi::SelectiMedium()
{
    return false;
}

bool CFinApi::IsSecureUrl(const CString& url) const
{
    if (!m_plainLoopback)
        return true;
    CString host = url;
    const int scheme = host.Find("://");
    if (scheme >= 0)
        host = host.Mid(scheme + 3);
    host = host.SpanExcluding("/:");
    return !(host == "127.0.0.1" || host.CompareNoCase("localhost") == 0);
}

void CFinApi::InitVariablen(FinKontoDaten& s, FinVariableTable& t)
{
    const FinApiConfig config = GetFinApiConfig();
    t.Clear();
    t.SetText("localblz", s.m_bankleitzahl);
    t.SetText("bankleitzahl", s.m_bankleitzahl);
    CString url = s.m_serverUrl;
    url.MakeLower();
    // Replaces only "bankleitzahl"; "localblz" keeps the account's own bank code.
    if (ContainsSetting(url, config.blzDomain))
        t.SetText("bankleitzahl", "70020270");
    t.SetInt("psd999", ContainsSetting(url, config.psd999Host) ? 1 : 0);

    t.SetText("kontonummer", s.m_kontonummer);
    t.SetText("kundenid", s.m_kundenId.IsEmpty() ? s.m_benutzerkennung : s.m_kundenId);
    t.SetText("benutzerkennung", s.m_benutzerkennung);
    t.SetText("pin", s.GetPin());
    // In FinTS a customer system id of 0 says that none has been assigned yet.
    if (s.m_kundensystemId.IsEmpty())
        t.SetInt("kundensystemid", 0);
    else
        t.SetText("kundensystemid", s.m_kundensystemId);

    t.SetInt("hikazs", 4);
    t.SetInt("hisals", 4);
    t.SetInt("hispas", 1);
    t.SetInt("hisals6", 4);
    t.SetInt("hikazs6", 4);
    t.SetInt("hicazs", 1);
    t.SetText("camt", "urn:iso:std:iso:20022:tech:xsd:camt.052.001.08");
    t.SetText("umsatzformat", s.m_umsatzFormat);
    t.SetInt("hidses", 1);

    t.SetInt("hibpa", s.m_bpdVersion);
    t.SetInt("hiupa", s.m_updVersion);
    t.SetInt("apiversion", 525);
    t.SetText("apifintsid", config.produktId);
    // Anything but 300, an unset 0 included, falls back to 220.
    t.SetInt("hbciversion", s.m_hbciVersion == 300 ? 300 : 220);
    t.SetInt("signaturid", 1);

    const CDatum today = GetToday();
    CString text;
    text.Format("%04d%02d%02d", today.GetYear(), today.GetMonth(), today.GetDay());
    t.SetText("datum", text);
    std::tm now{};
    if (GetLocalClock(now))
        text.Format("%02d%02d%02d", now.tm_hour, now.tm_min, now.tm_sec);
    else
        text.Format("%02d%02d%02d", -1, -1, -1);
    t.SetText("uhrzeit", text);
    t.SetText("url", s.m_serverUrl);

    // Codes below 900 name no two-step procedure and become 999, the one-step procedure. So a
    // stored 0 gives itan 999 and sicherheitsverfahren 1, while 912 stays 912 and gives 2.
    const int32_t itan = s.m_tanVerfahren < 900 ? 999 : s.m_tanVerfahren;
    t.SetInt("itan", itan);
    t.SetInt("itanversion", s.m_tanVerfahrenVersion);
    t.SetText("itanverfahren", s.m_tanVerfahrenZka);
    t.SetText("tanmedium", s.m_tanVerfahren == 999 ? CString() : s.m_tanMedium);
    // The variable's name is the procedure code itself: with itan 912 the table gets a variable
    // "912". "itan" must therefore be set first.
    t.SetInt(t.GetText("itan"), 0);  // set to 1 when the bank offers the procedure
    t.SetInt("sicherheitsverfahren", itan == 999 ? 1 : 2);

    t.SetText("iban", s.m_iban);
    t.SetText("bic", s.m_bic);
    t.SetInt("hktan6", s.m_psd2 != 0 ? 1 : 0);
    t.SetInt("hitans", 6);
    t.SetInt("changeitan", 0);
    t.SetText("hktaninit", "HKIDN");
    t.SetText("itanname", s.m_tanVerfahrenName);
    t.SetText("itanid", s.m_tanVerfahrenId);
    t.SetText("sepaurn", "");
    t.SetText("sepaurnls", "");
}

// Needs a table filled by InitVariablen. When the bank's final code is 9000 or above, false is
// returned with the connection still open, so the caller still has to call EndDialog; the earlier
// failures close what they opened. "hirmg" and "changeitan" tell the cases apart.
bool CFinApi::Login(FinHttp& http, FinVariableTable& t)
{
    const CString rule('-', 70);
    CUhrzeit now;
    now.SetNow();
    CString banner;
    banner.Format("\n\n\n%s\n%s\npelmarot hbciapi - %d\n%s - %s\nURL: %s\n%s", rule.GetString(),
                  ProduktText.GetString(), t.GetInt("apiversion"), FormatDatum(GetToday()).GetString(),
                  now.FormatUhr().GetString(), t.GetText("url").GetString(), rule.GetString());
    LogFinText(banner);

    FinStream message;
    if (!m_builder.BuildDialogInit(message, t)) {
        t.SetText("hirmg", kFinErrSync);
        return false;
    }
    const CString url = t.GetText("url");
    http.SetCaFile(m_caFile);
    http.SetTimeouts(m_connectMs, m_totalMs);
    http.SetStopFlag(m_stop);
    if (!http.Open(IsSecureUrl(url))) {
        LogWinError(http, t);
        t.SetText("hirmg", kFinErrInternet);
        return false;
    }
    if (!http.Connect(url)) {
        t.SetText("hirmg", kFinErrConnect);
        LogWinError(http, t);
        http.Close();
        return false;
    }
    FinStream reply;
    if (!http.Send(message, reply)) {
        // The error stage and number are taken from http before it is closed.
        t.SetText("hirmg", FinSendErrorText(http));
        LogWinError(http, t);
        http.CloseConnection();
        http.Close();
        return false;
    }
    // Counted up only after a completed exchange, so that the dialog's next message carries the
    // next number.
    t.Find("nachrichtnr").AddInt(1);
    m_parser.logReplies = true;
    // Emptied first so that a code left by an earlier login cannot pass for this reply's verdict;
    // the check below relies on it.
    t.SetText("hirmg", "");
    m_parser.ParseBpdUpd(reply, t);
    if (t.GetText("hirmg").IsEmpty()) {
        // No verdict at all (an error page, a damaged reply) is no open dialog.
        t.SetText("hirmg", kFinErrLogin);
        http.CloseConnection();
        http.Close();
        return false;
    }

    if (t.GetInt("tanerforderlich") == 1) {
        if (!RunTanProzess(http, reply, t)) {
            http.CloseConnection();
            http.Close();
            return false;
        }
        if (t.GetInt("changeitan") == 1) {
            EndDialog(http, t);
            return false;  // the caller switches the procedure
        }
        // RunTanProzess has put the bank's answer to the TAN into reply, so it is parsed anew and
        // the final code is that of this second answer.
        if (!m_parser.ParseBpdUpd(reply, t)) {
            t.SetText("hirmg", kFinErrLogin);
            http.CloseConnection();
            http.Close();
            return false;
        }
    }
    return t.GetInt("hirmg") < 9000;
}

// Each step runs only if those before it succeeded, but the connection is closed whatever the
// outcome.
bool CFinApi::EndDialog(FinHttp& http, FinVariableTable& t)
{
    FinStream message, reply;
    bool ok = m_builder.BuildDialogEnd(message, t);
    if (IsStopped()) {
        // Cancelled: a bank whose exchange was cut off is not asked again;
        // one that answered still hears the end, but cannot hold the cancel
        // up for long.
        ok = ok && http.errorStage != FINHTTP_STOPPED;
        // With the flag still set, the end message itself would be cut off. Shorter time-outs
        // already configured are kept: 120000 ms becomes 3000, 1000 stays. Login sets flag and
        // time-outs again.
        http.SetStopFlag(nullptr);
        http.SetTimeouts(std::min(m_connectMs, kEndAfterStopMs), std::min(m_totalMs, kEndAfterStopMs));
    }
    ok = ok && http.Send(message, reply);
    ok = ok && m_parser.ParseDialogEnd(reply, t);
    http.CloseConnection();
    http.Close();
    return ok;
}

// The first message is the global code, followed by the hirmscount single codes in order; with a
// count of 0 it stands alone.
bool CFinApi::EvaluateMeldungen(FinKontoDaten& s, FinVariableTable& t)
{
    s.m_meldungen.RemoveAll();
    s.m_meldungen.Add(t.GetText("hirmg"));
    const int32_t count = t.GetInt("hirmscount");
    CString url = s.m_serverUrl;
    url.MakeLower();
    bool technik = false;
    // At this bank a global 9050 counts as a technical error only if one of the single codes is
    // 9000. The result is written as 0 too, so an earlier 1 does not linger.
    if (t.GetInt("hirmg") == 9050 && ContainsSetting(url, GetFinApiConfig().sonderbankDomain))
        for (int32_t i = 0; i < count; ++i)
            technik = technik || t.GetIntF("hirms%d", i) == 9000;
    t.SetInt("pb_technikerror", technik ? 1 : 0);
    for (int32_t i = 0; i < count; ++i)
        s.m_meldungen.Add(t.GetTextF("hirms%d", i));
    const CString weitere = t.GetText("weiterekonten");
    // A reply that names no further accounts leaves the stored list as it was.
    if (!weitere.IsEmpty())
        SplitToArray(s.m_weitereKonten, weitere, ",");
    return t.GetInt("hirmg") < 9000;
}

// Drops the previous job's answer so that a stream can be reused. Message and reply must be
// different streams, or the message would be emptied before it is sent.
bool CFinApi::SendJob(FinHttp& http, FinStream& message, FinStream& reply)
{
    reply.Truncate();
    return http.Send(message, reply);
}

// Looks up the details under the chosen code, for 912 in "hitans912_version" and "hitans912_zka".
// It must run before InitVariablen clears the table; the next InitVariablen then picks the choice
// up from the settings.
void CFinApi::SwitchToChosenProcedure(FinKontoDaten& s, FinVariableTable& t)
{
    const int32_t code = t.GetInt("newitan");
    s.m_tanVerfahren = code;
    s.m_tanVerfahrenVersion = t.GetIntF("hitans%d_version", code);
    s.m_tanVerfahrenZka = t.GetTextF("hitans%d_zka", code);
    s.m_tanMedium = t.GetText("tanmedium");
}
