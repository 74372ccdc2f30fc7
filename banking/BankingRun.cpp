#include "banking/BankingRun.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingLog.h"
#include "banking/CsvLayout.h"
#include "banking/NeuMarken.h"
#include "banking/PaypalApi.h"
#include "banking/StripeApi.h"
#include "fints/FinApi.h"
#include "fints/FinKontoDaten.h"
#include "fints/FinUmsatz.h"
#include "foundation/InternModus.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "platform/Resources.h"
#include "store/VarBase.h"

namespace {

constexpr UINT kHeadingAbruf = 29098;
constexpr UINT kMsgVerbindung = 29095;
constexpr UINT kTextAuszahlung = 29254;
constexpr UINT kMsgNichtGespeichert = 30830;
constexpr UINT kMsgStripeAbgelehnt = 29313;  // "%s": the lines below, joined by "<br>"
constexpr UINT kMsgPaypalAbgelehnt = 29390;  // the same of PayPal
constexpr UINT kMsgPaypalMinute = 29397;     // "%s": the minute PayPal's search cannot get behind
constexpr UINT kTextUmsatzBetrag = 29314;    // "%s vom %s: Betrag %s": id, date, amount and currency
constexpr UINT kTextUmsatzGebuehr = 29315;   // the same for the fee
constexpr UINT kTextSaldo = 29316;           // "%s": a balance's amounts and currency
constexpr UINT kTextStripeStellen = 29317;   // an amount beyond 64 bits
constexpr int kPaypalPage = 100;
constexpr UINT kMsgPaypalSeiten = 29338;    // "%s": the service; more pages than s_paypalSeiten
constexpr UINT kMsgPaypalGross = 29339;     // "%s": the service; more bytes than s_maxBytes
constexpr int kFinAbgelehnt = 9000;          // FinTS codes from here on refuse
constexpr int kFinEigeneFehler = 10000;      // above: the client's own failures
constexpr int kFinKeineVerbindung = 10002;

}  // namespace

CString LoadStringAsItStands(UINT id)
{
    CString text;
    LoadResourceString(id, text);
    return text;
}

namespace {

}  // namespace

bool StoreRunUmsaetze(CNeuMarken& marken, std::vector<CBankingItem>& neue, CBankingKonto& konto)
{
    std::vector<CBankingItem*> zeiger;
    zeiger.reserve(neue.size());
    for (CBankingItem& n : neue)
        zeiger.push_back(&n);
    if (!marken.Store(zeiger))
        return false;
    for (const CBankingItem& n : neue)
        konto.AddWaehrung(n.m_waehrung);
    return true;
}

namespace {

void SetSaldoNoCase(CNameValueList& salden, const CString& waehrung, int32_t betrag)
{
    for (int i = 0; i < salden.GetCount(); ++i)
        if (salden.GetNameAt(i).CompareNoCase(waehrung) == 0) {
            salden.m_values.SetAt(i, DWORD(betrag));
            return;
        }
    salden.Add(waehrung, betrag);
}

/// The local date and time of a Unix time.
void LocalDateTime(int64_t unixTime, CDatum& datum, CUhrzeit& zeit)
{
    const std::time_t t = std::time_t(unixTime);
    std::tm local{};
    if (!localtime_r(&t, &local)) {
        datum.Clear();
        zeit.Clear();
        return;
    }
    datum.SetRaw(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    if (!zeit.Set(local.tm_hour, local.tm_min))
        zeit.Clear();
}

/// One minute after (\p datum, \p zeit); minute 60 carries into the hour,
/// hour 24 into the next day.
void AddOneMinute(CDatum& datum, CUhrzeit& zeit)
{
    int hour = zeit.IsSet() ? zeit.GetHour() : 0;
    int minute = (zeit.IsSet() ? zeit.GetMinute() : 0) + 1;
    if (minute == 60) {
        minute = 0;
        ++hour;
    }
    if (hour == 24) {
        hour = 0;
        datum.AddDays(1);
    }
    zeit.Set(hour, minute);
}

/// A Unix time of Stripe's; one beyond 64 bits gives no date.
int64_t StripeUnixTime(const XJsonValue& value)
{
    int64_t time = 0;
    return StripeInt(value, time) ? time : std::numeric_limits<int64_t>::max();
}

/// A Stripe amount as hundredths; false when a booking cannot hold it.
bool StripeBetrag(const XJsonValue& value, const CString& waehrung, int32_t& out)
{
    int64_t minor = 0;
    return StripeInt(value, minor) && StripeAmountToHundredths(minor, waehrung, out);
}

/// An amount as Stripe sent it, in the currency's smallest unit.
CString StripeBetragText(const XJsonValue& value, const CString& waehrung)
{
    int64_t minor = 0;
    if (!StripeInt(value, minor))
        return LoadStringId(kTextStripeStellen) + " " + waehrung;
    CString text;
    text.Format("%lld %s", static_cast<long long>(minor), waehrung.GetString());
    return text;
}

/// The line that names a refused transaction: its id, date and the amount
/// (or fee) that is too large.
CString StripeUmsatzAbgelehnt(const XJsonValue& s, const CString& waehrung, const CDatum& datum)
{
    int32_t ignored = 0;
    const bool gebuehr = StripeBetrag(s["amount"], waehrung, ignored);
    const CString betrag = StripeBetragText(s[gebuehr ? "fee" : "amount"], waehrung);
    CString text;
    FormatStringId(text, gebuehr ? kTextUmsatzGebuehr : kTextUmsatzBetrag, s["id"].GetText().GetString(),
                   FormatDatum(datum).GetString(), betrag.GetString());
    return text;
}

/// The line that names a refused balance: the entries of its currency.
CString StripeSaldoAbgelehnt(const XJsonValue& balance, const CString& waehrung)
{
    CString betraege;
    for (const char* part : {"pending", "available"}) {
        const XJsonValue& list = balance[part];
        for (int i = 0; i < list.GetCount(); ++i)
            if (list[i]["currency"].GetText().CompareNoCase(waehrung) == 0)
                betraege += (betraege.IsEmpty() ? "" : " + ") + StripeBetragText(list[i]["amount"], waehrung);
    }
    CString text;
    FormatStringId(text, kTextSaldo, betraege.GetString());
    return text;
}

/// The line that names a refused PayPal transaction: its id, date and the
/// amount (or fee) that is too large, as PayPal sent it.
CString PaypalUmsatzAbgelehnt(const PaypalUmsatz& u)
{
    const bool betrag = !u.m_betragZuGross.IsEmpty();
    const CString wert =
        QuoteForMessage(betrag ? u.m_betragZuGross : u.m_gebuehrZuGross, 40) + " " + QuoteForMessage(u.m_waehrung, 40);
    CString text;
    FormatStringId(text, betrag ? kTextUmsatzBetrag : kTextUmsatzGebuehr, QuoteForMessage(u.m_transaktionsId, 40).GetString(),
                   FormatDatum(u.m_datum.GetClamped()).GetString(), wert.GetString());
    return text;
}

/// The line that names a refused PayPal balance.
CString PaypalSaldoAbgelehnt(const PaypalUmsatz& saldo)
{
    CString text;
    const CString wert = QuoteForMessage(saldo.m_betragZuGross, 40) + " " + QuoteForMessage(saldo.m_waehrung, 40);
    FormatStringId(text, kTextSaldo, wert.GetString());
    return text;
}

/// The message that names what a run refused; empty when it refused nothing.
CString AbgelehntHinweis(UINT messageId, const CStringArray& abgelehnt)
{
    if (abgelehnt.GetSize() == 0)
        return CString();
    CString liste;
    for (int i = 0; i < abgelehnt.GetSize(); ++i)
        liste += (i > 0 ? "<br>" : "") + abgelehnt[i];
    CString html;
    FormatStringId(html, messageId, liste.GetString());
    return html;
}

/// About the bytes a collected PayPal transaction holds.
uint64_t PaypalBytes(const PaypalUmsatz& u)
{
    return sizeof(PaypalUmsatz) + uint64_t(u.m_typ.GetLength()) + uint64_t(u.m_name.GetLength()) +
           uint64_t(u.m_email.GetLength()) + uint64_t(u.m_transaktionsId.GetLength()) +
           uint64_t(u.m_status.GetLength()) + uint64_t(u.m_waehrung.GetLength()) +
           uint64_t(u.m_betragZuGross.GetLength()) + uint64_t(u.m_gebuehrZuGross.GetLength());
}

using PaypalKey = std::pair<std::string, int32_t>;

PaypalKey PaypalKeyOf(const CString& id, int32_t betrag) { return {std::string(id.GetString()), betrag}; }

}  // namespace

int CBankingRun::s_paypalLimit = 3000;
int CBankingRun::s_paypalSeiten = kMaxAuszugUmsaetze / kPaypalPage + 1;
uint64_t CBankingRun::s_maxBytes = kMaxAuszugBytes;

void CBankingRun::Fail(int code, const CString& text)
{
    FehlerCode = code;
    FehlerText = text;
    Fehler = true;
}

void CBankingRun::Heading(unsigned int stringId)
{
    if (!SetHeading)
        return;
    CString text;
    LoadStringTranslated(text, stringId);
    SetHeading(text);
}

// ---- PayPal ---------------------------------------------------------------------------

void PaypalWorker(CBankingRun& run)
{
    CBankingKonto& konto = *run.Konto;
    run.Heading(kHeadingAbruf);
    CBankingLog log;
    log.Open();
    log.AddSecret(konto.m_apiPasswort);
    log.AddSecret(konto.m_apiSignatur);
    CPaypalApi api;
    api.m_log = &log;
    api.m_subject = konto.m_paypalEmail;
    api.m_apiBenutzer = konto.m_apiBenutzer;
    api.m_apiPasswort = konto.m_apiPasswort;
    api.m_apiSignatur = konto.m_apiSignatur;
    api.m_sandbox = konto.m_sandbox != 0;
    api.m_gebuehrenIgnorieren = konto.m_gebuehrenIgnorieren != 0;
    api.m_stop = &run.Abbruch;   // a cancel ends the request on the way

    PaypalUmsatzListe salden;
    if (!api.GetBalance(salden)) {
        log.Close();
        if (!run.Abbruch)
            run.Fail(api.GetErrorCode(), api.GetErrorText());
        return;
    }
    if (run.Abbruch)
        return;

    // What this account already holds: the limit counts only the rest.
    std::set<PaypalKey> stored;
    {
        CBankingItem t;
        while (t.ReadNext())
            if (t.m_quelle == CBankingItem::QUELLE_PAYPAL && DWORD(t.m_kontoId) == konto.GetId())
                stored.insert(PaypalKeyOf(t.m_verwendung, t.m_betrag));
    }
    const CDatum startDatum = konto.m_abrufDatum;
    CUhrzeit startZeit = konto.m_abrufZeit;
    if (!startZeit.IsSet() || startZeit.GetHour() > 23 || startZeit.GetMinute() < 0 || startZeit.GetMinute() > 59)
        startZeit.Clear();
    CDatum endDatum;
    CUhrzeit endZeit;
    PaypalUmsatzListe collected;
    bool finished = false;
    bool limited = false;
    // A full page of nothing new: PayPal holds more than a page within one
    // minute, and the search, which narrows by minutes, cannot get behind
    // it. The minute where it stuck; unset when it did not.
    CDatum stuckDatum;
    CUhrzeit stuckZeit;
    int seiten = 0;
    uint64_t bytes = 0;   // of the collected transactions
    const auto refuse = [&](UINT messageId) {
        log.Close();
        CString text;
        FormatStringId(text, messageId, "PayPal");
        run.Fail(CPaypalApi::kListRefused, text);
    };
    while (!finished) {
        int neue = 0;
        for (int i = 0; i < collected.GetCount(); ++i)
            if (!stored.count(PaypalKeyOf(collected[i].m_transaktionsId, collected[i].m_betrag)))
                ++neue;
        if (neue >= CBankingRun::s_paypalLimit) {
            limited = true;
            break;
        }
        // Beyond either bound nothing is stored and the fetch point stays.
        if (seiten >= CBankingRun::s_paypalSeiten) {
            refuse(kMsgPaypalSeiten);
            return;
        }
        PaypalUmsatzListe page;
        if (!api.TransactionSearch(startDatum, startZeit, endDatum.IsSet() ? endDatum.GetClamped() : endDatum,
                                   endZeit, page)) {
            log.Close();
            if (!run.Abbruch)
                run.Fail(api.GetErrorCode(), api.GetErrorText());
            return;
        }
        if (run.Abbruch)
            return;
        ++seiten;
        const bool voll = page.GetCount() >= kPaypalPage;
        if (!voll) {
            finished = true;
        } else {
            endDatum.Clear();
            endZeit.Clear();
            page.GetEarliest(endDatum, endZeit);
            AddOneMinute(endDatum, endZeit);
        }
        const int vorher = collected.GetCount();
        if (!collected.MergeNew(page)) {
            finished = true;
            if (voll)
                collected.GetEarliest(stuckDatum, stuckZeit);
        }
        for (int i = vorher; i < collected.GetCount(); ++i)
            bytes += PaypalBytes(collected[i]);
        if (bytes > CBankingRun::s_maxBytes) {
            refuse(kMsgPaypalGross);
            return;
        }
    }
    log.Close();

    // Stopped at the limit: the older transactions come next time, so the
    // fetch point stays where it was. Stuck in a minute: those behind it
    // cannot come, but the fetch point must not pass them either.
    CDatum abrufDatum = konto.m_abrufDatum;
    CUhrzeit abrufZeit = konto.m_abrufZeit;
    const bool stuck = stuckDatum.IsSet();
    if (!limited && !stuck) {
        abrufDatum.Clear();
        abrufZeit.Clear();
        if (!collected.GetLatest(abrufDatum, abrufZeit)) {
            abrufDatum = GetToday().GetClamped();
            abrufZeit.Set(0, 0);
        }
    }
    if (run.Abbruch)
        return;   // nothing stored: the fetch point stays
    // An amount beyond what a booking holds is refused with its transaction
    // (or balance), never cut; the user is told which after the run.
    CStringArray abgelehnt;
    konto.m_salden.RemoveAll();
    for (int i = 0; i < salden.GetCount(); ++i) {
        konto.AddWaehrung(salden[i].m_waehrung);
        if (!salden[i].m_betragZuGross.IsEmpty()) {
            abgelehnt.Add(PaypalSaldoAbgelehnt(salden[i]));
            continue;
        }
        SetSaldoNoCase(konto.m_salden, salden[i].m_waehrung, salden[i].m_betrag);
    }
    CZeitraum zeitraum;
    collected.GetZeitraum(zeitraum);
    CNeuMarken marken(konto.GetId(), CBankingItem::QUELLE_PAYPAL);
    CBankingItem t;
    while (t.ReadNext()) {
        if (t.m_quelle != CBankingItem::QUELLE_PAYPAL || DWORD(t.m_kontoId) != konto.GetId())
            continue;
        marken.Note(t);
        if (!zeitraum.Contains(t.m_datum))
            continue;
        for (int i = 0; i < collected.GetCount(); ++i) {
            const PaypalUmsatz& u = collected[i];
            if (u.m_datum.GetClamped() == t.m_datum && u.m_betrag == t.m_betrag && u.m_gebuehr == t.m_gebuehr &&
                u.m_transaktionsId == t.m_verwendung) {
                collected.RemoveAt(i);
                break;
            }
        }
    }
    std::vector<CBankingItem> neue;
    for (int i = 0; i < collected.GetCount(); ++i) {
        const PaypalUmsatz& u = collected[i];
        if (!u.m_betragZuGross.IsEmpty() || !u.m_gebuehrZuGross.IsEmpty()) {
            abgelehnt.Add(PaypalUmsatzAbgelehnt(u));
            continue;
        }
        CBankingItem& n = neue.emplace_back();
        n.Init();
        n.m_betrag = u.m_betrag;
        n.m_gebuehr = u.m_gebuehr;
        n.m_waehrung = u.m_waehrung;
        n.m_datum = u.m_datum.GetClamped();
        if (u.m_stunde >= 0 && u.HasValidTime())
            n.m_uhrzeit.Set(u.m_stunde, u.m_minute);
        n.m_name = u.m_name;
        n.m_kontonummer = u.m_email;
        n.m_buchungstext = u.m_status;
        n.m_verwendung = u.m_transaktionsId;
    }
    if (!StoreRunUmsaetze(marken, neue, konto)) {
        run.Fail(10003, LoadStringId(kMsgNichtGespeichert));
        return;
    }
    run.Hinweis = AbgelehntHinweis(kMsgPaypalAbgelehnt, abgelehnt);
    if (stuck) {
        CString minute, html;
        minute.Format("%s %02d:%02d", FormatDatum(stuckDatum.GetClamped()).GetString(), std::max(stuckZeit.GetHour(), 0),
                      std::max(stuckZeit.GetMinute(), 0));
        FormatStringId(html, kMsgPaypalMinute, minute.GetString());
        run.Hinweis = run.Hinweis.IsEmpty() ? html : run.Hinweis + "<br><br>" + html;
    }
    konto.m_abrufDatum = abrufDatum;
    konto.m_abrufZeit = abrufZeit;
}

// ---- Stripe ---------------------------------------------------------------------------

void StripeWorker(CBankingRun& run)
{
    CBankingKonto& konto = *run.Konto;
    run.Heading(kHeadingAbruf);
    const CDatum start = konto.m_abrufDatum;
    CDatum fensterStart = start;
    if (fensterStart.IsSet())
        fensterStart.SubDays(1);
    CStringArray knownIds;
    CNeuMarken marken(konto.GetId(), CBankingItem::QUELLE_STRIPE);
    CBankingItem t;
    while (t.ReadNext()) {
        if (t.m_quelle != CBankingItem::QUELLE_STRIPE || DWORD(t.m_kontoId) != konto.GetId())
            continue;
        marken.Note(t);
        if (fensterStart.IsSet() && t.m_datum < fensterStart)
            continue;
        CString stripeId = t.m_verwendung;
        const int lf = stripeId.Find('\n');
        if (lf >= 0)
            stripeId = stripeId.Mid(lf + 1);
        stripeId.Trim();
        if (!stripeId.IsEmpty())
            knownIds.Add(stripeId);
    }
    // The older marks go also when the run then fails or is cancelled, as
    // they always did for Stripe; nothing new is stored then.
    std::vector<CBankingItem> neue;
    const auto ohneNeue = [&marken, &neue, &konto] {
        neue.clear();
        (void)StoreRunUmsaetze(marken, neue, konto);
    };
    CBankingLog log;
    log.Open();
    log.AddSecret(konto.m_apiPasswort);
    CStripeApi api;
    api.m_log = &log;
    api.m_key = konto.m_apiPasswort;
    api.m_maxBytes = CBankingRun::s_maxBytes;
    api.m_knownIds.Copy(knownIds);
    api.m_stop = &run.Abbruch;   // a cancel ends the request on the way
    XJsonValue balance;
    if (!api.GetBalance(balance)) {
        log.Close();
        if (!run.Abbruch)
            run.Fail(api.GetErrorCode(), api.GetErrorText());
        ohneNeue();
        return;
    }
    if (run.Abbruch) {
        ohneNeue();
        return;
    }
    XJsonValue transactions;
    if (!api.GetBalanceTransactions(transactions, start.IsSet() ? start.GetClamped() : start)) {
        log.Close();
        if (!run.Abbruch)
            run.Fail(api.GetErrorCode(), api.GetErrorText());
        ohneNeue();
        return;
    }
    log.Close();
    if (run.Abbruch) {
        ohneNeue();   // nothing stored: the fetch point stays
        return;
    }

    CDatum abrufDatum = GetToday().GetClamped();
    if (transactions.GetCount() > 0) {
        CUhrzeit ignored;
        LocalDateTime(StripeUnixTime(transactions[0]["created"]), abrufDatum, ignored);
    }
    // An amount beyond what a booking holds is refused with its transaction
    // (or balance), never cut; the user is told which after the run.
    CStringArray abgelehnt;
    konto.m_salden.RemoveAll();
    struct Summe {
        CString waehrung;   // upper case
        int64_t betrag = 0;
        bool zuGross = false;
    };
    std::vector<Summe> summen;   // per currency, in the order of their first entry
    for (const char* part : {"pending", "available"}) {
        const XJsonValue& list = balance[part];
        for (int i = 0; i < list.GetCount(); ++i) {
            CString waehrung = list[i]["currency"].GetText();
            waehrung.MakeUpper();
            auto summe = std::find_if(summen.begin(), summen.end(), [&](const Summe& s) { return s.waehrung == waehrung; });
            if (summe == summen.end())
                summe = summen.insert(summen.end(), Summe{waehrung});
            int32_t betrag = 0;
            if (!StripeBetrag(list[i]["amount"], waehrung, betrag))
                summe->zuGross = true;
            summe->betrag += betrag;
        }
    }
    for (const Summe& summe : summen) {
        if (summe.zuGross || summe.betrag > INT32_MAX || summe.betrag < -int64_t(INT32_MAX)) {
            abgelehnt.Add(StripeSaldoAbgelehnt(balance, summe.waehrung));
            continue;
        }
        SetSaldoNoCase(konto.m_salden, summe.waehrung, int32_t(summe.betrag));
    }
    CString auszahlung;
    LoadStringTranslated(auszahlung, kTextAuszahlung);
    // Oldest first.
    for (int i = transactions.GetCount() - 1; i >= 0; --i) {
        const XJsonValue& s = transactions[i];
        CString waehrung = s["currency"].GetText();
        waehrung.MakeUpper();
        CBankingItem n;
        n.Init();
        int32_t gebuehr = 0;
        LocalDateTime(StripeUnixTime(s["created"]), n.m_datum, n.m_uhrzeit);
        if (!StripeBetrag(s["amount"], waehrung, n.m_betrag) || !StripeBetrag(s["fee"], waehrung, gebuehr)) {
            abgelehnt.Add(StripeUmsatzAbgelehnt(s, waehrung, n.m_datum));
            continue;
        }
        n.m_gebuehr = -gebuehr;
        n.m_waehrung = waehrung;
        if (s["type"].GetText().CompareNoCase("payout") == 0)
            n.m_name = auszahlung;
        else
            n.m_name = s["name"].GetText();
        if (n.m_name.IsEmpty())
            n.m_name = s["description"].GetText();
        n.m_kontonummer = s["email"].GetText();
        n.m_buchungstext = s["account"].GetText();
        if (IsInternModus() && s.HasMember("clientId"))
            n.m_verwendung.Format("PMR%s\n%s", s["clientId"].GetText().GetString(), s["id"].GetText().GetString());
        else
            n.m_verwendung = s["id"].GetText();
        neue.push_back(n);
    }
    if (!StoreRunUmsaetze(marken, neue, konto)) {
        run.Fail(10003, LoadStringId(kMsgNichtGespeichert));
        return;
    }
    run.Hinweis = AbgelehntHinweis(kMsgStripeAbgelehnt, abgelehnt);
    konto.m_abrufDatum = abrufDatum;
}

// ---- FinTS ----------------------------------------------------------------------------

int GetFinFehlerText(const FinKontoDaten& daten, CString& text)
{
    text.Empty();
    const CStringArray& meldungen = daten.m_meldungen;
    if (meldungen.GetSize() == 0) {
        text = LoadStringAsItStands(kMsgVerbindung);
        return kFinKeineVerbindung;
    }
    // A job that failed after good exchanges still holds their messages
    // ("0010,Nachricht entgegengenommen.") ahead of the failure: the code
    // is that of the first refusal (9000 and above), and a failure never
    // reads as success. The client's own failures (above 10000) describe
    // no bank reply: the good exchange's lines before them are left out.
    int first = 0;
    int code = atoi(meldungen.GetAt(0).GetString());
    for (int i = 0; i < meldungen.GetSize(); ++i) {
        const int c = atoi(meldungen.GetAt(i).GetString());
        if (c >= kFinAbgelehnt) {
            code = c;
            first = c > kFinEigeneFehler ? i : 0;
            break;
        }
    }
    for (int i = first; i < meldungen.GetSize(); ++i)
        text += meldungen.GetAt(i) + "<br>";
    return code > 0 ? code : kFinKeineVerbindung;
}

bool GetUmsatzZeitraum(const FinUmsatzArray& umsaetze, CZeitraum& zeitraum)
{
    CDatum von, bis;
    for (int i = 0; i < umsaetze.count; ++i) {
        const FinUmsatz& u = umsaetze[i];
        CDatum d;
        if (u.kind != 2 || u.date.IsEmpty() || !d.Parse(u.date.GetString()))
            continue;
        if (!von.IsSet() || d < von)
            von = d;
        if (!bis.IsSet() || d > bis)
            bis = d;
    }
    if (!von.IsSet())
        return false;
    zeitraum.SetFrom(von.GetClamped());
    zeitraum.SetTo(bis.GetClamped());
    zeitraum.SetOpenEnd(false);
    return true;
}

void FinUmsatzToBankingItem(const FinUmsatz& u, CBankingItem& item)
{
    FinUmsatzToBankingItem(u, item, nullptr);
}

bool FinUmsatzToBankingItem(const FinUmsatz& u, CBankingItem& item, const std::atomic<bool>* stop)
{
    // Each step over a text of megabytes hears the flag before it.
    const auto gestoppt = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    item.m_buchungstext = u.bookingText;
    item.m_buchungsschluessel = u.bookingCode;
    CDatum d;
    if (d.Parse(u.date.GetString()))
        item.m_datum = d.GetClamped();
    item.m_betrag = u.amount;
    item.m_waehrung = u.currency;
    if (gestoppt())
        return false;
    item.m_name = NormalizePurposeText(u.payerName.GetString());
    item.m_kontonummer = u.payerAccount;
    item.m_bank = u.payerBankCode;
    if (gestoppt())
        return false;
    item.m_verwendung = NormalizePurposeText(u.purpose.GetString());
    item.m_endToEndId = u.endToEndId;
    // Dated by its value date: the day the bank booked it beside, by which
    // a later fetch tells whether the bank sent it again.
    if (u.valuta)
        item.SetBuchungstag(u.buchungstag);
    else
        item.ClearBuchungstag();
    if (gestoppt())
        return false;
    item.ParseSepaFields();
    return true;
}

CString StripBlanks(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x21 && c <= 0x7F)
            out += char(c);
    }
    return out;
}

