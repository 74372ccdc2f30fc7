// The statement fetch: balance, turnovers page by page, and the conversion
// of what arrived into flat records.
#include "fints/FinApi.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fints/FinApiConfig.h"
#include "fints/FinHttp.h"
#include "fints/FinLog.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinStream.h"
#include "fints/FinUmsatz.h"
#include "fints/FinVariableTable.h"
#include "fints/Mt940Parser.h"
#include "foundation/JsonValue.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"

namespace {

// "%s": why the bank's statement is refused whole.
constexpr unsigned kMsgAuszugAbgelehnt = 29312;
// Its reasons while the pages come: more turnovers than a statement holds,
// and a touch-down point ("%s") the bank named before.
constexpr unsigned kMsgZuVieleUmsaetze = 29395;
constexpr unsigned kMsgAufsetzpunktWiederholt = 29396;
// More pages than the turnovers need, and more bytes than a statement file
// holds.
constexpr unsigned kMsgZuVieleSeiten = 29333;
constexpr unsigned kMsgZuGross = 29337;
// More balances than a statement file holds.
constexpr unsigned kMsgZuVieleSalden = 29398;
// "%d" "%d" "%s": the page, the camt document on it, and why it is refused.
constexpr unsigned kMsgSeiteBericht = 29381;

void CloseAll(FinHttp& http)
{
    http.CloseConnection();
    http.Close();
}

/// The statement refused whole for \p reason: the client's failure to read
/// the bank's reply, in the settings' messages and the log.
void RefuseStatement(FinKontoDaten& s, const CString& reason)
{
    CString text;
    FormatStringId(text, kMsgAuszugAbgelehnt, reason.GetString());
    const CString line = "\n\nKontoauszug abgelehnt: " + reason + "\n";
    LogFinText(line.GetString());
    s.m_meldungen.Add("10005," + text);
}

} // namespace

bool CFinApi::FetchUmsaetze(FinKontoDaten& s, FinUmsatzArray& umsaetze)
{
    // A restart changes the settings first, so the same reason does not
    // come back; each pass runs with a table and transport of its own.
    for (;;) {
        bool restart = false;
        const bool ok = FetchJob(s, umsaetze, restart);
        if (!restart)
            return ok;
    }
}

bool CFinApi::FetchJob(FinKontoDaten& s, FinUmsatzArray& umsaetze, bool& restart)
{
    auto table = std::make_unique<FinVariableTable>();
    FinVariableTable& t = *table;
    FinHttp http;
    if (!AutoCorrect(s, http, t))
        return false;
    if (s.m_geaendert == 1) {
        EndDialog(http, t);
        if (!AutoCorrect(s, http, t))
            return false;
    }
    if (s.m_sepaStatus == 0) {
        GetSepaKonten(s, http, t);
        EndDialog(http, t);
        if (!AutoCorrect(s, http, t))
            return false;
    }
    if (s.m_ohneSaldo != 1 && !FetchSaldo(s, umsaetze, http, t, restart))
        return false;
    s.m_saldo = t.GetInt("saldo");
    s.m_waehrung = t.GetText("waehrung");
    umsaetze.balance = s.m_saldo;

    const FinApiConfig config = GetFinApiConfig();
    if ((ContainsSetting(s.m_serverUrl, config.hkkaz6Text1) || ContainsSetting(s.m_serverUrl, config.hkkaz6Text2))
        && t.GetInt("hikazs6") == 6) {
        t.SetInt("hikazs", 6);
        LogFinText("\n\nAutoCorrect: using HKKAZ 6\n");
    }

    t.SetText("umsatz", "");
    t.SetText("umsatzfehler", "");
    t.SetInt("umsatzanzahl", 0);
    t.SetInt("saldoanzahl", 0);
    FinStream statement;
    // The MT940 turnovers are counted as their pages come, so that a bank
    // that sends without end is refused at the limit, not when memory ends.
    CMt940Zeilenpruefung zeilen;
    std::vector<size_t> seitenAnfaenge;   // of the pages after the first
    std::set<std::string> points;
    // A page without turnovers counts as a full one: a bank that names a
    // next page each time is ended at the pages the limit needs.
    int seiten = 0;
    const auto refuse = [&](const CString& reason) {
        RefuseStatement(s, reason);
        EndDialog(http, t);
        return false;
    };
    // The reply is kept from page to page: its room, taken for the first
    // page, serves the next, instead of fresh memory for every page.
    FinStream reply;
    // The pages kept for earlier readings go with the fetch, however it ends.
    m_parser.camtDokumente.clear();
    struct KeptPages {
        std::vector<CString>& pages;
        ~KeptPages() { pages = std::vector<CString>(); }
    } keptPages{m_parser.camtDokumente};
    for (;;) {
        if (const CDatum von = s.GetUmsatzAb(); von.IsSet()) {
            CString text;
            text.Format("%04d%02d%02d", von.GetYear(), von.GetMonth(), von.GetDay());
            t.SetText("umsatzvon", text);
        }
        // A reply without a statement of its own must not leave the page
        // before it to be taken again (camt keeps the pages so far there).
        if (t.GetText("umsatzformat").CompareNoCase("camt") != 0)
            t.SetText("umsatz", "");
        FinStream message;
        if (!m_builder.BuildUmsatzRequest(message, t)) {
            s.m_meldungen.Add(kFinErrUmsatz);
            CloseAll(http);
            return false;
        }
        if (!SendJob(http, message, reply)) {
            s.m_meldungen.Add(FinSendErrorText(http));
            CloseAll(http);
            return false;
        }
        t.Find("nachrichtnr").AddInt(1);
        // Cancelled while the page came: it is not read.
        if (IsStopped()) {
            EndDialog(http, t);
            return false;
        }
        bool ok = m_parser.ParseUmsaetze(reply, t);
        if (!ok && !IsStopped() && t.GetInt("tanerforderlich") != 0 && RunTanProzess(http, reply, t))
            ok = m_parser.ParseUmsaetze(reply, t);
        // Cancelled while the page was read: nothing of it is taken.
        if (IsStopped()) {
            EndDialog(http, t);
            return false;
        }
        if (!ok) {
            s.m_meldungen.Add(kFinErrReply);
            CloseAll(http);
            return false;
        }
        if (!EvaluateMeldungen(s, t)) {
            CloseAll(http);
            return false;
        }
        ++seiten;
        // A camt document that does not read, or names another account,
        // refuses the statement: it would be stored in part or in the wrong
        // account.
        if (const CString fehler = t.GetText("umsatzfehler"); !fehler.IsEmpty()) {
            CString reason;
            FormatStringId(reason, kMsgSeiteBericht, seiten, t.GetInt("umsatzbericht"), fehler.GetString());
            return refuse(reason);
        }
        const FinElement& umsatz = t.Lookup("umsatz");
        const bool camt = t.GetText("umsatzformat") == "camt";
        // Measured before the page is kept: the pages so far and this one
        // (camt: the records of all pages, which the reply parser holds).
        const size_t bytes = camt ? size_t(umsatz.text.GetLength())
                                  : statement.Bytes().size() + (umsatz.IsBinary() ? size_t(umsatz.length) : 0);
        if (bytes > m_maxBytes)
            return refuse(LoadStringId(kMsgZuGross));
        if (!camt && umsatz.IsBinary()) {
            // The page goes on where the one before stopped, as the bank
            // sent it: in a line or a tag too.
            const size_t before = statement.Bytes().size();
            if (before > 0 && umsatz.length > 0)
                seitenAnfaenge.push_back(before);
            umsatz.AppendBinaryTo(statement);
            zeilen.Add(statement.Bytes().data() + before, statement.Bytes().size() - before);
        }
        const int count = camt ? t.GetInt("umsatzanzahl") : zeilen.GetUmsatzfelder();
        if (count > m_maxUmsaetze)
            return refuse(LoadStringId(kMsgZuVieleUmsaetze));
        const int salden = camt ? t.GetInt("saldoanzahl") : zeilen.GetSaldofelder();
        if (salden > m_maxUmsaetze)
            return refuse(LoadStringId(kMsgZuVieleSalden));
        // A line beyond the reader's cap refuses the statement when it is
        // read below; the pages after it are not needed.
        if (zeilen.IsZuLang())
            break;
        const CString point = t.GetText("aufsetzpunkt");
        if (point.IsEmpty())
            break;
        // A bank that names a page again would be asked for ever, and what
        // came would not be its whole statement.
        if (!points.insert(point.str()).second) {
            CString reason;
            FormatStringId(reason, kMsgAufsetzpunktWiederholt, QuoteForMessage(point, 60).GetString());
            return refuse(reason);
        }
        if (seiten >= GetMaxSeiten())
            return refuse(LoadStringId(kMsgZuVieleSeiten));
    }
    reply.Free();   // its room is not needed for the conversion
    if (!EndDialog(http, t))
        return false;

    statement.SeekToBegin();
    // Converted whole or not at all: a statement taken in part would move
    // the fetch point past what it left out.
    if (t.GetText("umsatzformat") == "camt" ? !ConvertCamt(s, t, umsaetze)
                                           : !ConvertMt940(s, GetAuszugKonto(t), statement, umsaetze))
        return false;
    if (umsaetze.count > 0 && t.GetText("umsatzformat") != "camt") {
        umsaetze.mt940 = statement.Take();
        umsaetze.mt940Seiten = std::move(seitenAnfaenge);
    }
    if (umsaetze.count > 0 && t.GetText("umsatzformat") == "camt")
        umsaetze.camt = std::move(m_parser.camtDokumente);
    s.m_umsatzFormat = t.GetText("umsatzformat");
    return true;
}

bool CFinApi::FetchSaldo(FinKontoDaten& s, FinUmsatzArray& /*umsaetze*/, FinHttp& http, FinVariableTable& t,
                         bool& restart)
{
    FinStream message, reply;
    if (!m_builder.BuildSaldoRequest(message, t)) {
        CloseAll(http);
        s.m_meldungen.Add(kFinErrSaldo);
        return false;
    }
    if (!SendJob(http, message, reply)) {
        s.m_meldungen.Add(FinSendErrorText(http));
        CloseAll(http);
        return false;
    }
    t.Find("nachrichtnr").AddInt(1);
    bool ok = m_parser.ParseSaldo(reply, t);
    if (!ok && t.GetInt("tanerforderlich") != 0 && RunTanProzess(http, reply, t))
        ok = m_parser.ParseSaldo(reply, t);
    if (ok) {
        if (EvaluateMeldungen(s, t))
            return true;
        CloseAll(http);
        CString url = s.m_serverUrl;
        url.MakeLower();
        if (t.GetInt("pb_technikerror") == 1) {
            s.m_ohneSaldo = 1;
            restart = true;
        } else if (t.GetInt("hirmg") == 9050 && ContainsSetting(url, GetFinApiConfig().sonderbankDomain)
                   && !t.GetText("neuekto").IsEmpty()) {
            s.m_kontonummer = t.GetText("neuekto");
            t.SetText("neuekto", "");
            restart = true;
        }
        return false;
    }
    CloseAll(http);
    if (t.GetInt("changeitan") == 1) {
        SwitchToChosenProcedure(s, t);
        restart = true;
        return false;
    }
    s.m_meldungen.Add(kFinErrReply);
    return false;
}

void CamtRecordToFinUmsatz(const XJsonValue& e, FinUmsatz& u)
{
    u.payerName = e["auftraggeber"].ToString();
    u.amount = e["betrag"].GetInt();
    u.bookingCode = e["buchungcode"].GetInt();
    u.date = e["datum"].ToString();
    u.valuta = e["valuta"].GetInt() != 0;
    if (u.valuta)
        u.buchungstag.ParseIso(e["buchungstag"].ToString());
    u.credit = e["haben"].GetInt() != 0 ? 1 : 0;
    u.balance = e["saldo"].GetInt();
    u.kind = e["type"].ToString() == "umsatz" ? 2 : 1;
    u.bookingText = e["buchungtext"].ToString();
    u.currency = e["waehrung"].ToString();
    u.payerBankCode = e["zahlerblz"].ToString();
    u.payerAccount = e["zahlerkto"].ToString();
    u.endToEndId = e["txid"].ToString();
    u.creditorId = e["gid"].ToString();
    u.mandateId = e["mandatid"].ToString();
    u.fees = e["gebuehren"].GetInt();
    u.extended = 1;

    CString felder;
    if (!u.creditorId.IsEmpty())
        felder += "\nCRED+" + u.creditorId;
    if (!u.endToEndId.IsEmpty())
        felder += "\nEREF+" + u.endToEndId;
    if (!u.mandateId.IsEmpty())
        felder += "\nMREF+" + u.mandateId;
    if (u.fees != 0)
        felder += "\nCOAM+" + FormatBetragPlain(u.fees);
    // Written once into room made for it, the record's text where it
    // stands: a purpose may hold megabytes.
    const XJsonValue& verwendung = e["verwendung"];
    const CString anders = verwendung.GetType() == JSON_STRING ? CString() : verwendung.ToString();
    const std::string_view text = verwendung.GetType() == JSON_STRING ? verwendung.GetText().view() : anders.view();
    std::string purpose;
    purpose.reserve(5 + text.size() + felder.view().size());
    purpose += "SVWZ+";
    purpose.append(text);
    purpose.append(felder.view());
    u.purpose = CString(std::move(purpose));
    if (const XJsonValue& dokument = e["dokument"]; dokument.GetType() == JSON_INT) {
        u.camtDokument = dokument.GetInt();
        u.camtEintrag = e["eintrag"].GetInt();
    }
}

bool CFinApi::ConvertCamt(FinKontoDaten& s, FinVariableTable& t, FinUmsatzArray& umsaetze)
{
    const auto failed = [&] {
        umsaetze.Free();
        s.m_meldungen.Add(kFinErrReply);
        return false;
    };
    // The records stand on lines of at most a hundred ("\n," between the
    // lines, as the reply parser writes them): read a line at a time, so
    // that only one line's records are held as values beside the converted
    // ones.
    const CString& json = t.Lookup("umsatz").text;
    const std::string_view text = json.view();
    if (text.empty())
        return true;   // no page brought a statement
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return failed();
    const int64_t total = int64_t(t.GetInt("umsatzanzahl")) + t.GetInt("saldoanzahl");
    if (total > INT32_MAX || !umsaetze.Resize(int(total)))
        return failed();
    const std::string_view body = text.substr(1, text.size() - 2);
    int i = 0;
    int32_t latest = 0;
    for (size_t from = 0; from <= body.size();) {
        if (IsStopped()) {
            umsaetze.Free();
            return false;
        }
        size_t to = body.find("\n,", from);
        if (to == std::string_view::npos)
            to = body.size();
        XJsonValue entries;
        // The line in the code page, converted from where it stands, not
        // copied first: a line of a record of many megabytes hears Cancel
        // as it is converted and read.
        std::string line;
        line.reserve(to - from + 2);
        line += '[';
        const bool umgesetzt = AppendUtf8AsCp1252(line, body.substr(from, to - from), m_stop);
        line += ']';
        XJsonLimit limit;
        limit.stop = m_stop;
        const bool gelesen = umgesetzt && entries.ParseAnsi(line.c_str(), limit);
        line = std::string();
        if (!gelesen && IsStopped()) {
            umsaetze.Free();
            return false;
        }
        // A line that does not read, or more records than were counted:
        // the statement cannot be converted.
        if (!gelesen || entries.GetType() != JSON_ARRAY || i + entries.GetCount() > umsaetze.count)
            return failed();
        for (int k = 0; k < entries.GetCount(); ++k, ++i) {
            // A record of many megabytes, and each of its readings, hears
            // Cancel before it is converted.
            if (IsStopped()) {
                umsaetze.Free();
                return false;
            }
            const XJsonValue& e = entries.GetAt(k);
            FinUmsatz& u = umsaetze[i];
            CamtRecordToFinUmsatz(e, u);
            // The earlier readings, each behind the one before: every
            // earlier version's, then the versions' before the one that
            // read a structured remittance, then a batch's by its last
            // transaction, each of those that the entry has.
            std::shared_ptr<const FinUmsatz>* ende = &u.frueher;
            const auto eine = [this, &ende](const XJsonValue& r, bool bisher, bool vorige) {
                if (IsStopped())
                    return;
                auto old = std::make_shared<FinUmsatz>();
                CamtRecordToFinUmsatz(r, *old);
                old->bisher = bisher;
                old->vorige = vorige;
                *ende = old;
                ende = &old->frueher;
            };
            // The readings before \p r that it holds.
            const auto kette = [&eine](const XJsonValue& r) {
                const XJsonValue* von = &r;
                if (const XJsonValue& vorige = r["vorige"]; vorige.GetType() == JSON_OBJECT) {
                    eine(vorige, false, true);
                    von = &vorige;
                }
                for (const XJsonValue* f = &(*von)["frueher"]; f->GetType() == JSON_OBJECT; f = &(*f)["frueher"])
                    eine(*f, false, false);
            };
            if (const XJsonValue& bisher = e["bisher"]; bisher.GetType() == JSON_OBJECT) {
                eine(bisher, true, false);
                kette(bisher);
            } else {
                kette(e);
            }
            if (IsStopped()) {
                umsaetze.Free();
                return false;
            }

            if (s.m_ohneSaldo == 1 && e["type"].ToString() == "saldo") {
                CDatum date;
                date.ParseIso(u.date);
                if (date.ToNumber() > latest) {
                    latest = date.ToNumber();
                    s.m_saldo = u.amount;
                    s.m_waehrung = u.currency;
                }
            }
        }
        from = to + 2;
    }
    return i == umsaetze.count ? true : failed();
}

bool CFinApi::ConvertMt940(FinKontoDaten& s, const FinAuszugKonto& konto, FinStream& statement,
                           FinUmsatzArray& umsaetze)
{
    if (!m_parser.parsers || statement.GetLength() == 0)
        return true;
    std::vector<FinUmsatz> records;
    CString refusal;
    const bool ok = m_parser.parsers->ParseMt940(statement, konto, records, refusal, m_stop);
    // Cancelled while the statement was read: nothing of it is taken.
    if (IsStopped())
        return false;
    if (!ok) {
        if (refusal.IsEmpty())
            return true;
        RefuseStatement(s, refusal);
        return false;
    }
    umsaetze.Take(records);
    for (int i = 0; i < umsaetze.count; ++i) {
        FinUmsatz& u = umsaetze[i];
        u.extended = 0;
        if (s.m_ohneSaldo == 1 && u.kind == 1) {
            s.m_saldo = u.balance;
            s.m_waehrung = u.currency;
        }
    }
    return true;
}
