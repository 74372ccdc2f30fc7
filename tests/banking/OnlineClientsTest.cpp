// The reading side of the PayPal and Stripe clients and the FinTS
// duplicate check of the banking run, without a server: reply pieces,
// amounts in their currency's decimals, timestamps, paging lists, the
// Stripe minor units and which fetched turnover counts as already stored.
#include <atomic>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "banking/BankingItem.h"
#include "banking/BankingRun.h"
#include "banking/OnlineEndpoints.h"
#include "banking/PaypalApi.h"
#include "banking/StripeApi.h"
#include "banking/UmsatzAbgleich.h"
#include "fints/FinUmsatz.h"
#include "foundation/Today.h"
#include "foundation/Zeitraum.h"

namespace {

CStringArray Pieces(std::initializer_list<const char*> list)
{
    CStringArray out;
    for (const char* p : list)
        out.Add(p);
    return out;
}

TEST(PaypalApi, AmountsAreDecimalTexts)
{
    struct Case { const char* text; bool ok; int32_t want; };
    const Case kCases[] = {
        {"12.34", true, 1234}, {"12", true, 1200},     // a whole amount is not hundredths
        {"-0.50", true, -50},  {"-5.00", true, -500},
        {"1500", true, 150000},                        // yen have no decimals: 1500 yen
        {"0.5", true, 50},     {"7.125", true, 713},   // one place, rounded third place
        {"", true, 0},         {"abc", true, 0},
        {"21474836.47", true, 2147483647},             // the most a booking holds
        {"-21474836.47", true, -2147483647},
        {"21474836.48", false, 77},                    // refused, never cut
        {"21474836.475", false, 77},                   // rounded past it
        {"-21474836.48", false, 77},
        {"99999999999999999999999", false, 77},        // beyond 64 bits
    };
    for (const Case& c : kCases) {
        int32_t out = 77;
        EXPECT_EQ(ParsePaypalAmount(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.want) << c.text;
    }
}

TEST(PaypalApi, BalanceListAndErrors)
{
    CPaypalApi api;
    PaypalUmsatzListe list;
    const CStringArray ok = Pieces({"L_AMT0=12.34", "L_CURRENCYCODE0=EUR", "L_AMT1=-5.00", "L_CURRENCYCODE1=USD",
                                    "ACK=Success"});
    EXPECT_FALSE(api.ParseErrors(ok));
    ASSERT_TRUE(list.Allocate(CountPrefixedPieces(ok, "L_AMT")));
    EXPECT_TRUE(api.ParseList(ok, list));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0].m_betrag, 1234);
    EXPECT_EQ(list[1].m_betrag, -500);
    EXPECT_EQ(list[1].m_waehrung, "USD");

    const CStringArray failed =
        Pieces({"ACK=Failure", "L_ERRORCODE0=10002", "L_LONGMESSAGE0=Security header is not valid"});
    EXPECT_TRUE(api.ParseErrors(failed));
    EXPECT_EQ(api.GetErrorCode(), 10002);
    EXPECT_NE(api.GetErrorText().Find("<br><br>(Security header is not valid)"), -1);
    EXPECT_EQ(api.GetErrorText().Find("Keine Berechtigung"), 0);
}

TEST(PaypalApi, FieldsFeesAndTimestamps)
{
    PaypalUmsatzListe list;
    ASSERT_TRUE(list.Allocate(1));
    EXPECT_TRUE(ParsePaypalField(list, "L_FEEAMT0=-0.65", true));
    EXPECT_EQ(list[0].m_gebuehr, 0);
    EXPECT_TRUE(ParsePaypalField(list, "L_FEEAMT0=-0.65", false));
    EXPECT_EQ(list[0].m_gebuehr, -65);
    EXPECT_TRUE(ParsePaypalField(list, "L_NAME0=Anna = B\xE4r & Sohn", false));   // "=" and "&" kept
    EXPECT_EQ(list[0].m_name, "Anna = B\xE4r & Sohn");
    EXPECT_FALSE(ParsePaypalField(list, "L_NAME1=out of range", false));
    EXPECT_FALSE(ParsePaypalField(list, "L_UNKNOWN0=x", false));
    EXPECT_TRUE(ParsePaypalField(list, "L_TIMESTAMP0=2024-03-05T14:07:33Z", false));
    EXPECT_EQ(list[0].m_datum, CDatum(5, 3, 2024));
    EXPECT_EQ(list[0].m_stunde, 14);
    EXPECT_EQ(list[0].m_minute, 7);
    list[0].ParseTimestamp("2024-04-01 10:00");   // without "T": nothing changes
    EXPECT_EQ(list[0].m_datum, CDatum(5, 3, 2024));

    EXPECT_EQ(FormatPaypalTimestamp(CDatum(31, 2, 2025), CUhrzeit()), "2025-02-28T00:00:00Z");
    CUhrzeit zeit;
    zeit.Set(9, 5);
    EXPECT_EQ(FormatPaypalTimestamp(CDatum(1, 3, 2025), zeit), "2025-03-01T09:05:00Z");
    CDatum heute = GetToday();
    EXPECT_EQ(FormatPaypalTimestamp(CDatum(), CUhrzeit()).Left(10), heute.FormatIso());
}

TEST(PaypalApi, ReplyTextsKeepEveryCharacter)
{
    // UTF-8 umlauts become Windows-1252, a tab stays, bytes that are not
    // UTF-8 are kept as they are.
    EXPECT_EQ(DecodeReplyText("J\xC3\xBCrgen\tM\xC3\xBCller \xE2\x82\xAC"), "J\xFCrgen\tM\xFCller \x80");
    EXPECT_EQ(DecodeReplyText("B\xE4r"), "B\xE4r");
}

TEST(PaypalApi, MergeNewAndExtremes)
{
    PaypalUmsatzListe collected, page;
    ASSERT_TRUE(collected.Allocate(2));
    collected[0].m_transaktionsId = "A";
    collected[0].m_betrag = 100;
    collected[0].ParseTimestamp("2025-03-10T10:00:00Z");
    collected[1].m_transaktionsId = "B";
    collected[1].m_betrag = 200;
    collected[1].ParseTimestamp("2025-03-09T08:30:00Z");
    ASSERT_TRUE(page.Allocate(3));
    page[0].m_transaktionsId = "B";   // repeated
    page[0].m_betrag = 200;
    page[1].m_transaktionsId = "C";
    page[1].m_betrag = 300;
    page[1].ParseTimestamp("2025-03-08T07:00:00Z");
    page[2].m_transaktionsId = "A";   // same id, other amount: a refund is new
    page[2].m_betrag = -100;
    page[2].ParseTimestamp("2025-03-11T07:00:00Z");
    EXPECT_TRUE(collected.MergeNew(page));
    EXPECT_EQ(page.GetCount(), 0);
    ASSERT_EQ(collected.GetCount(), 4);
    EXPECT_EQ(collected[2].m_betrag, -100);   // the page's last first
    EXPECT_EQ(collected[3].m_transaktionsId, "C");
    PaypalUmsatzListe repeat;
    ASSERT_TRUE(repeat.Allocate(1));
    repeat[0].m_transaktionsId = "C";
    repeat[0].m_betrag = 300;
    EXPECT_FALSE(collected.MergeNew(repeat));

    CDatum datum;
    CUhrzeit zeit;
    EXPECT_TRUE(collected.GetLatest(datum, zeit));
    EXPECT_EQ(datum, CDatum(11, 3, 2025));
    datum.Clear();
    zeit.Clear();
    EXPECT_TRUE(collected.GetEarliest(datum, zeit));
    EXPECT_EQ(datum, CDatum(8, 3, 2025));
    EXPECT_EQ(zeit.GetHour(), 7);
    CZeitraum z;
    collected.GetZeitraum(z);
    EXPECT_EQ(z.GetFrom(), CDatum(8, 3, 2025));
    EXPECT_EQ(z.GetTo(), CDatum(11, 3, 2025));
    PaypalUmsatzListe leer;
    EXPECT_FALSE(leer.GetLatest(datum, zeit));
}

TEST(StripeApi, MinorUnitsByCurrency)
{
    struct Case { long long minor; const char* currency; bool ok; int32_t want; };
    const Case kCases[] = {
        {1999, "eur", true, 1999},  {-30, "EUR", true, -30},
        {1500, "jpy", true, 150000},   // zero-decimal: whole yen
        {1500, "KRW", true, 150000},
        {12345, "kwd", true, 1235},    // three decimals: rounded to hundredths
        // What a booking holds, and beyond it: refused, never cut.
        {INT32_MAX, "eur", true, INT32_MAX},  {-INT32_MAX, "EUR", true, -INT32_MAX},
        {int64_t(INT32_MAX) + 1, "eur", false, 0},  {INT32_MIN, "eur", false, 0},
        {21474836, "jpy", true, 2147483600},  {21474837, "JPY", false, 0},
        {99999999999999999LL, "jpy", false, 0},
        {21474836474LL, "kwd", true, INT32_MAX},  {21474836475LL, "KWD", false, 0},
        // Long numbers from the server, without overflowing on the way.
        {INT64_MAX, "jpy", false, 0},  {INT64_MIN, "JPY", false, 0},
        {INT64_MAX, "kwd", false, 0},  {INT64_MIN + 1, "KWD", false, 0},
        {INT64_MIN, "eur", false, 0},
    };
    for (const Case& c : kCases) {
        int32_t out = 4711;
        EXPECT_EQ(StripeAmountToHundredths(c.minor, c.currency, out), c.ok) << c.minor << " " << c.currency;
        EXPECT_EQ(out, c.ok ? c.want : 4711) << c.minor << " " << c.currency;
    }
    // The amount as the reply wrote it, also beyond 32 bits.
    XJsonValue reply;
    ASSERT_TRUE(reply.Parse(R"({"a":4294967396,"b":"99999999999999999","c":99999999999999999999,"d":-12})"));
    int64_t n = 0;
    EXPECT_TRUE(StripeInt(reply["a"], n));
    EXPECT_EQ(n, 4294967396LL);   // its 32-bit value would read as 1,00
    EXPECT_TRUE(StripeInt(reply["b"], n));
    EXPECT_EQ(n, 99999999999999999LL);
    EXPECT_FALSE(StripeInt(reply["c"], n));
    EXPECT_TRUE(StripeInt(reply["d"], n));
    EXPECT_EQ(n, -12);
    EXPECT_TRUE(StripeInt(reply["fehlt"], n));
    EXPECT_EQ(n, 0);
}

TEST(OnlineEndpoints, OnlyHttpsIsAccepted)
{
    EXPECT_FALSE(SetStripeEndpoint("http://127.0.0.1:8443"));
    EXPECT_FALSE(SetPaypalEndpoints("https://a.example", "ftp://b.example"));
    EXPECT_EQ(GetStripeEndpoint(), "https://api.stripe.com");
    EXPECT_TRUE(SetStripeEndpoint("https://127.0.0.1:8443/"));
    EXPECT_EQ(GetStripeEndpoint(), "https://127.0.0.1:8443");
    ResetOnlineEndpoints();
    EXPECT_EQ(GetPaypalEndpoint(true), "https://api-3t.sandbox.paypal.com");
}

// ---- the FinTS duplicate check ----------------------------------------------------------------

FinUmsatz Fetched()
{
    FinUmsatz u;
    u.kind = 2;
    u.date = "05.03.2025";
    u.amount = -8450;
    u.payerAccount = "DE02120300000000202051";
    u.payerName = "Stadtwerke  Musterstadt";
    u.purpose = "Abschlag Strom\nKunde 4711";
    return u;
}

CBankingItem Stored()
{
    CBankingItem t;
    t.m_datum = CDatum(5, 3, 2025);
    t.m_betrag = -8450;
    t.m_kontonummer = "DE02120300000000202051";
    t.m_name = "Stadtwerke Musterstadt";
    t.m_verwendung = "Abschlag Strom\r\nKunde 4711";
    return t;
}

// Whether the stored \p t is the fetched \p u by the exact comparison.
bool IsSame(const FinUmsatz& u, const CBankingItem& t)
{
    CBankingItem neu;
    FinUmsatzToBankingItem(u, neu);
    return CFinAbgleich::IsGleich(u, neu, t);
}

// Whether a fetch that brings \p u alone takes it for the stored \p t, by
// the whole check: the exact pass, then the second, which compares the
// texts without blanks, in capitals, their umlauts spelt out. A fetch compares turnovers only.
bool IsKnown(const FinUmsatz& u, const CBankingItem& t)
{
    if (u.kind != 2)
        return false;
    std::vector<CBankingItem> neue(1);
    FinUmsatzToBankingItem(u, neue[0]);
    CFinAbgleich abgleich({&u}, neue);
    abgleich.Gespeichert(t);
    abgleich.AbgleichenAehnlich();
    return abgleich.GetBekannt()[0];
}

// Exactly, two payments of one payer, day and amount whose texts differ in
// any way are two; the fetch's second pass, for a stored transaction that
// no fetched one equals, leaves out blanks, line breaks and letter case and
// reads umlauts as spelt out, as a bank sending the same turnover again
// changes them.
TEST(BankingRun, FinTsDuplicateCheck)
{
    struct Case { const char* what; std::function<void(FinUmsatz&, CBankingItem&)> change; bool same, known; };
    const Case kCases[] = {
        {"the texts as they are stored", [](FinUmsatz&, CBankingItem&) {}, true, true},
        {"a blank more", [](FinUmsatz& u, CBankingItem&) { u.purpose = "Abschlag Strom\nKunde 47 11"; }, false, true},
        {"a blank less", [](FinUmsatz& u, CBankingItem&) { u.purpose = "AbschlagStrom\nKunde 4711"; }, false, true},
        {"letter case", [](FinUmsatz& u, CBankingItem&) { u.purpose = "ABSCHLAG STROM\nKunde 4711"; }, false, true},
        {"a line break for a blank", [](FinUmsatz& u, CBankingItem&) { u.purpose = "Abschlag\nStrom\nKunde 4711"; },
         false, true},
        {"an umlaut spelt out",
         [](FinUmsatz& u, CBankingItem& t) {
             u.purpose = "Abschlag Str\xF6m";
             t.m_verwendung = "Abschlag Stroem";
         },
         false, true},
        {"an umlaut left out",
         [](FinUmsatz& u, CBankingItem& t) {
             u.purpose = "Abschlag Str\xF6m";
             t.m_verwendung = "Abschlag Strm";
         },
         false, false},
        {"a tab", [](FinUmsatz& u, CBankingItem&) { u.purpose = "Abschlag\tStrom\nKunde 4711"; }, false, true},
        {"another character", [](FinUmsatz& u, CBankingItem&) { u.purpose = "Abschlag Strom\nKunde 4712"; }, false, false},
        {"the name in capitals", [](FinUmsatz& u, CBankingItem&) { u.payerName = "STADTWERKE MUSTERSTADT"; }, false, true},
        {"the name broken elsewhere", [](FinUmsatz& u, CBankingItem&) { u.payerName = "Stadtwer ke Musterstadt"; },
         false, true},
        {"other day", [](FinUmsatz& u, CBankingItem&) { u.date = "06.03.2025"; }, false, false},
        {"other amount", [](FinUmsatz& u, CBankingItem&) { u.amount = -8451; }, false, false},
        {"other payer account", [](FinUmsatz& u, CBankingItem&) { u.payerAccount = "DE0"; }, false, false},
        {"other name", [](FinUmsatz& u, CBankingItem&) { u.payerName = "Stadtwerke Anderswo"; }, false, false},
        {"different end-to-end ids win over equal texts",
         [](FinUmsatz& u, CBankingItem& t) { u.endToEndId = "E1"; t.m_endToEndId = "E2"; }, false, false},
        {"equal end-to-end ids win over other texts",
         [](FinUmsatz& u, CBankingItem& t) { u.endToEndId = "E1"; t.m_endToEndId = "E1"; u.purpose = "x"; }, true, true},
        {"NOTPROVIDED is no id: the texts decide",
         [](FinUmsatz& u, CBankingItem& t) { u.endToEndId = "NOTPROVIDED"; t.m_endToEndId = "NOTPROVIDED"; u.purpose = "x"; },
         false, false},
        {"NOTPROVIDED and equal texts",
         [](FinUmsatz& u, CBankingItem& t) { u.endToEndId = "E1"; t.m_endToEndId = "NOTPROVIDED"; }, true, true},
        {"raw comparison wants the texts as delivered",
         [](FinUmsatz&, CBankingItem& t) { t.SetFlag(CBankingItem::FLAG_ROHVERGLEICH, true); }, false, true},
        {"raw comparison with the delivered texts",
         [](FinUmsatz& u, CBankingItem& t) {
             t.SetFlag(CBankingItem::FLAG_ROHVERGLEICH, true);
             t.m_verwendung = u.purpose;
             t.m_name = u.payerName;
         }, true, true},
        {"a balance is never a turnover", [](FinUmsatz& u, CBankingItem&) { u.kind = 1; }, false, false},
    };
    for (const Case& c : kCases) {
        FinUmsatz u = Fetched();
        CBankingItem t = Stored();
        c.change(u, t);
        EXPECT_EQ(IsSame(u, t), c.same) << c.what;
        EXPECT_EQ(IsKnown(u, t), c.known) << c.what;
    }
    EXPECT_EQ(StripBlanks("a b\r\n\xE4\x7F!"), "ab\x7F!");
}

TEST(BankingRun, FinTsTurnoverPeriodAndErrorText)
{
    FinUmsatzArray list;
    ASSERT_TRUE(list.Resize(3));
    list[0] = Fetched();
    list[1] = Fetched();
    list[1].date = "28.02.2025";
    list[2].kind = 1;
    list[2].date = "01.01.2020";
    CZeitraum z;
    EXPECT_TRUE(GetUmsatzZeitraum(list, z));
    EXPECT_EQ(z.GetFrom(), CDatum(28, 2, 2025));
    EXPECT_EQ(z.GetTo(), CDatum(5, 3, 2025));
}

// A fetched turnover becomes a record looking at a stop flag before each
// step over its texts: not set, the record is the one made without a flag;
// set, it ends before its name and purpose are read (a purpose of
// megabytes is not gone through).
TEST(BankingRun, ATurnoverBecomesARecordUnlessStopped)
{
    FinUmsatz u = Fetched();
    u.purpose = "SVWZ+" + CString(std::string(1 << 20, 'x')) + "\nEREF+E2E 1";
    CBankingItem ohne, mit, gestoppt;
    FinUmsatzToBankingItem(u, ohne);
    const std::atomic<bool> los{false}, halt{true};
    EXPECT_TRUE(FinUmsatzToBankingItem(u, mit, &los));
    EXPECT_EQ(mit.m_verwendung, ohne.m_verwendung);
    EXPECT_EQ(mit.m_name, ohne.m_name);
    EXPECT_EQ(mit.GetSepaVerwendung(), ohne.GetSepaVerwendung());
    EXPECT_EQ(mit.m_endToEndId, "E2E1");
    EXPECT_FALSE(FinUmsatzToBankingItem(u, gestoppt, &halt));
    EXPECT_TRUE(gestoppt.m_verwendung.IsEmpty());
    EXPECT_TRUE(gestoppt.m_name.IsEmpty());
    EXPECT_TRUE(gestoppt.GetSepaVerwendung().IsEmpty());
}

}  // namespace
