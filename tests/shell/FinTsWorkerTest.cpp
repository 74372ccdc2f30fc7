// The FinTS worker of the banking run against the fake bank (no TAN
// needed): an account that is not synchronised yet is synchronised first,
// its statement pages land as new transactions with balance, currency and
// fetch point, and the next run recognises every one of them.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "ShellFixture.h"

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/BankingRun.h"
#include "fints/FinApi.h"
#include "fints/FinApiConfig.h"
#include "fints/FinLog.h"
#include "fints/FinStatementParsers.h"
#include "fints/FinStream.h"
#include "fints/Mt940Parser.h"
#include "foundation/JsonValue.h"
#include "foundation/Translate.h"
#include "foundation/Today.h"
#include "platform/Cp1252.h"
#include "tests/banking/AchtUmsaetze.h"
#include "tests/banking/ZweiUmsaetze.h"
#include "tests/fints/FakeFinBank.h"
#include "tests/foundation/Utf16Bytes.h"
// This file alone in the program: it counts what a thread allocates.
#include "tests/foundation/AllocationWatch.h"

namespace {

std::string WorkerMt940Page(int n)
{
    const std::string day = std::to_string(10 + n);
    return ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:0000" + std::to_string(n) + "/001\r\n"
           ":60F:C2503" + day + "EUR1000,00\r\n"
           ":61:2503" + day + "03" + day + "DR10,00NDDTNONREF\r\n"
           ":86:105?00FOLGELASTSCHRIFT?20SVWZ+Seite " + std::to_string(n) + " M\xE4rz?32Stadtwerke\r\n"
           ":62F:C2503" + day + "EUR990,00\r\n-\r\n";
}

std::string Feld(const CBankingItem& t, ZweiUmsaetze::Feld f)
{
    return (f == ZweiUmsaetze::Verwendung ? t.m_verwendung : f == ZweiUmsaetze::Name ? t.m_name : t.m_kontonummer).str();
}

std::string Text(const ZweiUmsaetzeText& u, ZweiUmsaetze::Feld f)
{
    return f == ZweiUmsaetze::Verwendung ? u.verwendung : f == ZweiUmsaetze::Name ? u.name : u.konto;
}

/// A field's text without blanks and line breaks, in capitals, to find
/// which of a pair's texts a stored turnover holds.
std::string Kompakt(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text)
        if (c > 0x20)
            out += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

/// The pairs whose texts read alike to the second pass of a fetch: a blank,
/// a line break, the letter case or an umlaut spelt out apart.
bool LesenSichGleich(const ZweiUmsaetze& paar)
{
    static const std::set<std::string> kGleich = {"a blank less", "a blank inside a number", "letter case",
                                                  "a line break for a blank", "an umlaut spelt out"};
    return kGleich.count(paar.what) > 0;
}

/// A camt page of the eight with the umlauts their texts spell out (UTF-8).
std::string MitUmlauten(std::string page)
{
    for (const auto& [aus, in] : {std::pair<std::string, std::string>{"Maerz", "M\xC3\xA4rz"},
                                  {"Musterstrasse", "Musterstra\xC3\x9F" "e"},
                                  {"Sued", "S\xC3\xBC" "d"},
                                  {"Zaehler", "Z\xC3\xA4hler"}})
        for (size_t at = page.find(aus); at != std::string::npos; at = page.find(aus, at + in.size()))
            page.replace(at, aus.size(), in);
    return page;
}

/// The eight with amounts in euros in three purposes, written "EUR" as
/// MT940, which has no euro sign, writes them.
std::vector<AchtUmsatz> AchtMitEuro()
{
    std::vector<AchtUmsatz> acht = GetAchtUmsaetze();
    acht[1].verwendung = "Miete Maerz 2025 850,00 EUR Wohnung 3 OG links";
    acht[2].verwendung = "Rechnung 2025-0042 EUR 120,00 vielen Dank";
    acht[3].verwendung = "Bestellung 4711 Fachbuch 19,99EUR";
    return acht;
}

/// A camt page of AchtMitEuro with the euro sign where MT940 writes "EUR".
std::string MitEuroZeichen(std::string page)
{
    for (const auto& [aus, in] : {std::pair<std::string, std::string>{"850,00 EUR", "850,00 \xE2\x82\xAC"},
                                  {"EUR 120,00", "\xE2\x82\xAC 120,00"},
                                  {"19,99EUR", "19,99\xE2\x82\xAC"}}) {
        const size_t at = page.find(aus);
        EXPECT_NE(at, std::string::npos) << aus;
        if (at != std::string::npos)
            page.replace(at, aus.size(), in);
    }
    return page;
}

/// The creditor's references of the eight, one for each purpose in
/// turn.
const char* const kAchtReferenzen[] = {"RF18 5390 0754 7034", "RF714711",         "RF40 2025 0042",
                                       "RF47A1B2C3",          "RF76 MIET E032 025", "RF180815",
                                       "RF28 HV20 2500 1",    "RF52BUCH4711"};

/// A camt page of the eight with a creditor's reference for every purpose,
/// given structured behind its text, or (\p alsText) with the purpose as
/// the reference's text. MT940 gives the purpose alone.
std::string MitReferenzen(std::string page, bool alsText)
{
    const std::string von = "<RmtInf><Ustrd>", bis = "</Ustrd></RmtInf>";
    size_t k = 0;
    for (size_t at = page.find(von); at != std::string::npos; at = page.find(von, at + 1), ++k) {
        const size_t ende = page.find(bis, at);
        const std::string text = page.substr(at + von.size(), ende - at - von.size());
        const std::string referenz = std::string("<CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry><Issr>ISO</Issr>"
                                                 "</Tp><Ref>") + kAchtReferenzen[k % 8] + "</Ref></CdtrRefInf>";
        page.replace(at, ende + bis.size() - at,
                     alsText ? "<RmtInf><Strd>" + referenz + "<AddtlRmtInf>" + text + "</AddtlRmtInf></Strd></RmtInf>"
                             : von + text + "</Ustrd><Strd>" + referenz + "</Strd></RmtInf>");
    }
    return page;
}

/// The eight with the reference MitReferenzen gives each purpose at the
/// head of its text, as MT940 writes what a payer wrote there.
std::vector<AchtUmsatz> AchtMitReferenzVorn()
{
    std::vector<AchtUmsatz> acht = GetAchtUmsaetze();
    size_t k = 0;
    for (AchtUmsatz& u : acht)
        if (!u.verwendung.empty())
            u.verwendung = std::string(kAchtReferenzen[k++ % 8]) + " " + u.verwendung;
    return acht;
}

/// The eight with the reference MitReferenzen gives each purpose behind
/// its text, without its blanks, as MT940 writes it there.
std::vector<AchtUmsatz> AchtMitReferenzHinten()
{
    std::vector<AchtUmsatz> acht = GetAchtUmsaetze();
    size_t k = 0;
    for (AchtUmsatz& u : acht) {
        if (u.verwendung.empty())
            continue;
        std::string referenz = kAchtReferenzen[k++ % 8];
        referenz.erase(std::remove(referenz.begin(), referenz.end(), ' '), referenz.end());
        u.verwendung += " " + referenz;
    }
    return acht;
}

/// A camt page whose every purpose line ends with a creditor's reference
/// (AchtCamt of AchtMitReferenzHinten), that line broken into two lines of
/// text \p k characters into the reference.
std::string ZeilenInReferenz(std::string page, size_t k)
{
    const std::string bis = "</Ustrd>", zeile = "</Ustrd><Ustrd>";
    for (size_t at = page.find(bis); at != std::string::npos; at = page.find(bis, at + bis.size())) {
        const size_t referenz = page.rfind(" RF", at) + 1;
        page.insert(referenz + std::min(k, at - referenz - 1), zeile);
        at += zeile.size();
    }
    return page;
}

/// An MT940 statement whose turnovers name no booking date: each dated by
/// its value date.
std::string OhneBuchungsdatum(std::string page)
{
    for (size_t at = page.find(":61:"); at != std::string::npos; at = page.find(":61:", at + 1))
        page.erase(at + 10, 4);
    return page;
}

/// A camt page whose entries name no booking date, only their value date,
/// its report dated by \p bericht (a period or its creation, as the
/// elements that give it).
std::string CamtOhneBuchungsdatum(std::string page, const std::string& bericht)
{
    for (size_t at = page.find("<BookgDt>"); at != std::string::npos; at = page.find("<BookgDt>", at)) {
        page.replace(page.find("</BookgDt>", at), 10, "</ValDt>");
        page.replace(at, 9, "<ValDt>");
    }
    const size_t rpt = page.find("<Rpt><Id>1</Id>");
    EXPECT_NE(rpt, std::string::npos);
    if (rpt != std::string::npos)
        page.insert(rpt + 15, bericht);
    return page;
}

class FinTsWorkerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFinLogPath(m_folders.Path("fintslog.txt"));
        FinApiConfig c;
        c.produktId = "0123456789ABCDEF012345678";
        c.pinSecret = "00112233445566778899AABBCCDDEEFF";
        SetFinApiConfig(c);
        bank.allowed = {999};
        bank.oneStepAllowed = true;
        bank.tanJobs = {};
        bank.pages = {WorkerMt940Page(1), WorkerMt940Page(2)};
    }
    void TearDown() override
    {
        SetFinLogPath(nullptr);
        SetFinApiConfig(FinApiConfig());
        ShellTest::TearDown();
    }
    /// A FinTS account set up but not synchronised (no customer system id),
    /// its statement in \p format.
    DWORD AddKonto(const char* format = "940")
    {
        FinKontoDaten s = TestKonto(bank.Url().c_str());
        s.m_tanVerfahren = 999;
        s.m_umsatzFormat = format;
        s.m_bpdVersion = 7;
        s.m_updVersion = 3;
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_FINTS;
        konto.m_bezeichnung = "Girokonto";
        konto.m_abrufDatum = CDatum(1, 3, 2025);
        EXPECT_TRUE(s.SaveToList(konto.m_finTsDaten));
        EXPECT_TRUE(GetMainStore().InsertRecord(konto, true));
        return konto.GetId();
    }
    /// One run on \p konto (its statements read by \p parsers when given,
    /// at most \p maxUmsaetze turnovers and \p maxBytes bytes); false when
    /// it failed.
    bool Run(CBankingKonto& konto, CString& fehler, FinStatementParsers* parsers = nullptr,
             int maxUmsaetze = CFinApi::kMaxUmsaetze, size_t maxBytes = CFinApi::kMaxBytes)
    {
        konto.SetSessionPin("pin+9:x");
        CBankingRun run;
        run.Konto = &konto;
        CFinApi api;
        if (parsers)
            api.SetStatementParsers(parsers);
        api.SetMaxUmsaetze(maxUmsaetze);
        api.SetMaxBytes(maxBytes);
        api.SetPlainHttpForLoopback(true);   // the fake bank speaks plain HTTP on this computer
        FinTsWorker(run, api);
        fehler = run.FehlerText;
        return !run.Fehler;
    }
    std::vector<CBankingItem> Umsaetze(DWORD id)
    {
        std::vector<CBankingItem> out;
        CBankingItem t;
        while (t.ReadNext())
            if (DWORD(t.m_kontoId) == id)
                out.push_back(t);
        return out;
    }

    FakeFinBank bank;
};

TEST_F(FinTsWorkerTest, SynchronisesFetchesAndRecognisesWhatIsStored)
{
    const DWORD id = AddKonto();
    CBankingKonto konto;
    ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
    EXPECT_FALSE(konto.IsSynchronised());
    CString fehler;
    ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
    EXPECT_TRUE(konto.IsSynchronised());   // the system id was written back
    std::vector<CBankingItem> items = Umsaetze(id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].m_betrag, -1000);
    EXPECT_EQ(items[0].m_datum, CDatum(11, 3, 2025));
    EXPECT_EQ(items[0].m_quelle, CBankingItem::QUELLE_FINTS);
    EXPECT_TRUE(items[0].IsNeu());
    EXPECT_NE(items[0].m_verwendung.Find("Seite 1 M\xE4rz"), -1);
    int32_t saldo = 0;
    EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 123456);
    EXPECT_EQ(konto.m_abrufDatum, GetToday());

    ASSERT_TRUE(GetMainStore().SaveRecord(konto));
    CBankingKonto again;
    ASSERT_TRUE(GetMainStore().LoadRecord(again, id));
    ASSERT_TRUE(Run(again, fehler)) << fehler.GetString();
    items = Umsaetze(id);
    ASSERT_EQ(items.size(), 2u);   // nothing twice
    for (const CBankingItem& t : items)
        EXPECT_FALSE(t.IsNeu());
}

// A statement that would cost without bound, or lose a turnover whose
// balance the program cannot hold, or one with a tag that a line end cuts
// and the line below makes no tag of, is refused whole: the run fails
// naming the line and the reason, and nothing is stored.
// Two real turnovers of one day and amount whose texts differ in any one
// way a bank delivers are two, whichever the bank sends first, when the
// second comes with the first again, as every fetch brings the days it
// asks for whole again, in MT940 and camt.052 alike; also where an earlier
// version stored the first one. The second alone too, unless its texts
// read as the first's to the second pass (the test below).
TEST_F(FinTsWorkerTest, TwoTurnoversOfADayAndAmountStayTwo)
{
    // Every pair at an amount of its own, all in one statement: the checks
    // compare the turnovers of a day and amount among themselves, so that
    // the pairs do not meet, and one fetch serves them all.
    const std::vector<ZweiUmsaetze>& paare = GetZweiUmsaetze();
    const auto cents = [](size_t k) { return 7700 + 100 * (long long)k; };
    for (const char* format : {"940", "camt"}) {
        bank.statementFormat = format;
        const bool camt = std::string(format) == "camt";
        // The statement of the pairs \p dabei, each pair's turnovers given
        // by \p umsaetze: MT940 a statement for each pair, camt their
        // entries in one report.
        const auto seite = [&](const std::vector<size_t>& dabei,
                               const std::function<std::vector<ZweiUmsaetzeText>(size_t)>& umsaetze) {
            std::string s;
            for (const size_t k : dabei) {
                if (!camt) {
                    s += ZweiUmsaetzeMt940(umsaetze(k), cents(k));
                    continue;
                }
                const std::string dokument = ZweiUmsaetzeCamt(umsaetze(k), &Cp1252ToUtf8, cents(k));
                if (s.empty()) {
                    s = dokument;
                    continue;
                }
                const size_t von = dokument.find("<Ntry>"), bis = dokument.rfind("</Ntry>\n") + 8;
                s.insert(s.rfind("</Rpt>"), dokument, von, bis - von);
            }
            return s;
        };
        for (int fall = 0; fall < 8; ++fall) {
            const bool umgekehrt = fall & 1, mitErstem = fall & 2, frueher = fall & 4;
            SCOPED_TRACE(std::string(format) + (umgekehrt ? ", the second first" : "") +
                         (mitErstem ? ", with the first again" : "") +
                         (frueher ? ", the first stored by an earlier version" : ""));
            // The second alone: not the pairs that read alike (the test below).
            std::vector<size_t> dabei;
            for (size_t k = 0; k < paare.size(); ++k)
                if (mitErstem || !LesenSichGleich(paare[k]))
                    dabei.push_back(k);
            const auto x = [&](size_t k) {
                return ZweiUmsaetzeText(paare[k].feld, umgekehrt ? paare[k].b : paare[k].a);
            };
            const auto y = [&](size_t k) {
                return ZweiUmsaetzeText(paare[k].feld, umgekehrt ? paare[k].a : paare[k].b);
            };
            const DWORD id = AddKonto(format);
            CBankingKonto konto;
            ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
            CString fehler;
            bank.pages = {seite(dabei, [&](size_t k) { return std::vector{x(k)}; })};
            EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
            if (frueher)
                for (CBankingItem t : Umsaetze(id)) {
                    t.m_lesart = 0;
                    EXPECT_TRUE(GetMainStore().SaveRecord(t));
                }
            bank.pages = {seite(dabei, [&](size_t k) {
                return mitErstem ? std::vector{x(k), y(k)} : std::vector{y(k)};
            })};
            konto.m_abrufDatum = CDatum(1, 12, 2025);   // asked from the pairs' day
            EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
            const std::vector<CBankingItem> stored = Umsaetze(id);
            EXPECT_EQ(stored.size(), 2 * dabei.size());
            for (const size_t k : dabei) {
                SCOPED_TRACE(paare[k].what);
                std::vector<std::string> felder;
                for (const CBankingItem& t : stored)
                    if (t.m_betrag == -cents(k))
                        felder.push_back(Feld(t, paare[k].feld));
                EXPECT_EQ(felder.size(), 2u);
                if (felder.size() == 2) {
                    EXPECT_NE(felder[0], felder[1]);
                }
            }
        }
    }
}

// The limit of the second pass: a second payment that comes alone, its
// day asked for again, whose texts differ from a stored one's of its day,
// amount and account only in blanks, line breaks, letter case or an umlaut
// spelt out is taken for that one sent again in another shape. Where the
// fetch did not ask for the stored one's day (a payment booked today with
// last week's value date, without its booking date in MT940), it is
// stored. So it is where the stored one is dated by its value date, as its
// statement named no booking date (MT940's ":61:" without it, a camt entry
// without BookgDt): booked before its value date, on the day of its
// statement, and before the first day the next fetch asked for, the bank
// did not send it again.
TEST_F(FinTsWorkerTest, ASecondPaymentAloneThatReadsAsAStoredOneOfADayAskedForIsTakenForIt)
{
    // Dated by their value date, 1 December, without their booking date;
    // their statement, or report, of the day the bank booked them.
    const auto mt940Valuta = [](const ZweiUmsaetzeText& u, const std::string& gebucht) {
        std::string s = ZweiUmsaetzeMt940({u});
        s.replace(s.find(":61:2512011201DR"), 16, ":61:251201DR");
        s.replace(s.find(":60F:C251130") + 6, 6, "251101");
        s.replace(s.find("251201EUR", s.find(":62F:")), 6, gebucht);
        return s;
    };
    const auto camtValuta = [](const ZweiUmsaetzeText& u) {
        std::string s = ZweiUmsaetzeCamt({u}, &Cp1252ToUtf8);
        s.replace(s.find("<BookgDt><Dt>2025-12-01</Dt></BookgDt>"), 38,
                  "<Sts><Cd>BOOK</Cd></Sts><ValDt><Dt>2025-12-01</Dt></ValDt>");
        s.insert(s.find("<Rpt><Id>1</Id>") + 15, "<CreDtTm>2025-11-27T18:00:00</CreDtTm>");
        return s;
    };
    // Which of the two is dated by its value date.
    enum Valuta { Keiner, Zweiter, Erster };
    struct Case {
        const char* paar;
        const char* format;
        bool umgekehrt;
        bool frueher;   // the first stored by an earlier version
        // Zweiter: booked on 8 December, the fetch asking from that day;
        // Erster: booked on 27 November, the next fetch asking from the
        // day after.
        Valuta valuta;
        size_t gespeichert;
    };
    // Every such pair, in each format, order and book; the second dated by
    // its value, in MT940; the first, in both formats.
    std::vector<Case> kCases;
    for (const char* paar : {"a blank less", "a blank inside a number", "letter case", "a line break for a blank",
                             "an umlaut spelt out"})
        for (const bool umgekehrt : {false, true})
            for (const bool frueher : {false, true}) {
                kCases.push_back({paar, "940", umgekehrt, frueher, Keiner, 1});
                kCases.push_back({paar, "camt", umgekehrt, frueher, Keiner, 1});
                kCases.push_back({paar, "940", umgekehrt, frueher, Zweiter, 2});
                kCases.push_back({paar, "940", umgekehrt, frueher, Erster, 2});
                kCases.push_back({paar, "camt", umgekehrt, frueher, Erster, 2});
            }
    for (const Case& c : kCases) {
        const auto paar = std::find_if(GetZweiUmsaetze().begin(), GetZweiUmsaetze().end(),
                                       [&](const ZweiUmsaetze& p) { return std::string(p.what) == c.paar; });
        ASSERT_NE(paar, GetZweiUmsaetze().end());
        SCOPED_TRACE(std::string(c.paar) + ", " + c.format + (c.umgekehrt ? ", the second first" : "") +
                     (c.frueher ? ", the first stored by an earlier version" : "") +
                     (c.valuta == Zweiter ? ", the second by its value date"
                      : c.valuta == Erster ? ", the first by its value date" : ""));
        const std::string camt = "camt";
        bank.statementFormat = c.format;
        const auto seite = [&](const ZweiUmsaetzeText& u) {
            return c.format == camt ? ZweiUmsaetzeCamt({u}, &Cp1252ToUtf8) : ZweiUmsaetzeMt940({u});
        };
        const ZweiUmsaetzeText x(paar->feld, c.umgekehrt ? paar->b : paar->a);
        const ZweiUmsaetzeText y(paar->feld, c.umgekehrt ? paar->a : paar->b);
        const DWORD id = AddKonto(c.format);
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        CString fehler;
        bank.pages = {c.valuta != Erster ? seite(x) : c.format == camt ? camtValuta(x) : mt940Valuta(x, "251127")};
        EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
        for (CBankingItem t : Umsaetze(id)) {
            EXPECT_EQ(t.GetFlag(CBankingItem::FLAG_VALUTA), c.valuta == Erster);
            CDatum gebucht;
            if (c.valuta == Erster) {
                EXPECT_EQ(t.GetBuchungstag(gebucht), CBankingItem::Buchungstag::Bekannt);
                EXPECT_EQ(gebucht, CDatum(27, 11, 2025));
            }
            if (c.frueher) {
                t.m_lesart = 0;
                EXPECT_TRUE(GetMainStore().SaveRecord(t));
            }
        }
        bank.pages = {c.valuta == Zweiter ? mt940Valuta(y, "251208") : seite(y)};
        konto.m_abrufDatum = c.valuta == Zweiter ? CDatum(8, 12, 2025)
                             : c.valuta == Erster ? CDatum(28, 11, 2025) : CDatum(1, 12, 2025);
        EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
        const std::vector<CBankingItem> stored = Umsaetze(id);
        ASSERT_EQ(stored.size(), c.gespeichert);
        const auto text = [&](const std::string& t) {
            std::string k = Kompakt(t);
            return k.starts_with("SVWZ+") ? k.substr(5) : k;
        };
        const ZweiUmsaetzeText& zuletzt = c.gespeichert == 1 ? x : y;
        EXPECT_EQ(text(Feld(stored.back(), paar->feld)), text(Text(zuletzt, paar->feld)));
        for (const CBankingItem& t : stored)
            EXPECT_EQ(t.m_datum, CDatum(1, 12, 2025));
    }
}

// The same where the bank changed the format between the fetches, so that
// the first comes again in another shape beside the second: both are
// stored. Where the second reads as the first to the second pass (blanks,
// line breaks, letter case or an umlaut spelt out apart), which of the two
// the stored one is cannot be told: both are stored as new, the first a
// second time, visible.
TEST_F(FinTsWorkerTest, TwoTurnoversOfADayAndAmountStayTwoWhenTheFormatChanges)
{
    const auto seite = [](const std::string& format, const std::vector<ZweiUmsaetzeText>& umsaetze) {
        return format == "camt" ? ZweiUmsaetzeCamt(umsaetze, &Cp1252ToUtf8) : ZweiUmsaetzeMt940(umsaetze);
    };
    for (const std::string erstes : {"940", "camt"}) {
        const std::string zweites = erstes == "camt" ? "940" : "camt";
        for (const ZweiUmsaetze& paar : GetZweiUmsaetze()) {
            for (const bool umgekehrt : {false, true}) {
                SCOPED_TRACE(std::string(paar.what) + ", " + erstes + " then " + zweites +
                             (umgekehrt ? ", the second first" : ""));
                const std::string a = umgekehrt ? paar.b : paar.a, b = umgekehrt ? paar.a : paar.b;
                const ZweiUmsaetzeText x(paar.feld, a), y(paar.feld, b);
                bank.statementFormat = erstes;
                bank.pages = {seite(erstes, {x})};
                const DWORD id = AddKonto(erstes.c_str());
                CBankingKonto konto;
                ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
                CString fehler;
                EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
                bank.statementFormat = zweites;
                bank.pages = {seite(zweites, {x, y})};
                konto.m_abrufDatum = CDatum(1, 12, 2025);
                EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
                const std::vector<CBankingItem> stored = Umsaetze(id);
                const bool aehnlich = LesenSichGleich(paar);
                EXPECT_EQ(stored.size(), aehnlich ? 3u : 2u);
                // New: the second (camt writes a purpose after "SVWZ+"), and
                // the first again where it cannot be told from it.
                std::vector<std::string> neu;
                for (const CBankingItem& t : stored)
                    if (t.IsNeu()) {
                        std::string text = Kompakt(Feld(t, paar.feld));
                        if (paar.feld == ZweiUmsaetze::Verwendung && text.starts_with("SVWZ+"))
                            text.erase(0, 5);
                        neu.push_back(text);
                    }
                std::vector<std::string> want = {Kompakt(b)};
                if (aehnlich)
                    want.insert(want.begin(), Kompakt(a));
                EXPECT_EQ(neu, want);
            }
        }
    }
}

// What camt and MT940 write two ways, a creditor's reference (camt's
// structured, MT940's left out) and the euro sign (MT940's "EUR"), reads
// as one only where that tells which payment a stored one is. Two payments
// of a day, amount and account that their references tell apart stay two
// in camt however they come; sent again in MT940, where both read alike,
// the stored ones take as many. Where the stored one may be either of two
// camt payments of other references, neither is taken: both are stored,
// the stored one again, visible. An amount in euros is another text than
// one without its currency.
TEST_F(FinTsWorkerTest, WhatTheFormatsWriteTwoWaysTellsTwoPaymentsApart)
{
    const auto text = [](const char* verwendung) { return ZweiUmsaetzeText(ZweiUmsaetze::Verwendung, verwendung); };
    // A line that is a reference goes into camt's structured remittance.
    const auto seite = [](const std::string& format, const std::vector<ZweiUmsaetzeText>& umsaetze) {
        if (format != "camt")
            return ZweiUmsaetzeMt940(umsaetze);
        std::string page = ZweiUmsaetzeCamt(umsaetze, &Cp1252ToUtf8);
        for (size_t at = page.find("<Ustrd>RF"); at != std::string::npos; at = page.find("<Ustrd>RF", at)) {
            const size_t ende = page.find("</Ustrd>", at);
            page.replace(at, ende + 8 - at, "<Strd><CdtrRefInf><Ref>" + page.substr(at + 7, ende - at - 7) +
                                                "</Ref></CdtrRefInf></Strd>");
        }
        return page;
    };
    const ZweiUmsaetzeText a = text("Rechnung 4711\nRF18 5390 0754 7034"), b = text("Rechnung 4711\nRF714711");
    const ZweiUmsaetzeText ohne = text("Rechnung 4711");
    struct Case {
        const char* what;
        const char* erstesFormat;
        std::vector<ZweiUmsaetzeText> erste;
        const char* format;
        std::vector<ZweiUmsaetzeText> zweite;
        size_t gespeichert;
    };
    const Case kCases[] = {
        {"another reference beside the first", "camt", {a}, "camt", {a, b}, 2},
        {"another reference alone", "camt", {a}, "camt", {b}, 2},
        {"two references, then both from MT940", "camt", {a, b}, "940", {ohne, ohne}, 2},
        {"one reference, then two from MT940", "camt", {a}, "940", {ohne, ohne}, 2},
        {"MT940, then two of other references", "940", {ohne}, "camt", {a, b}, 3},
        {"a euro sign, then EUR beside it", "camt", {text("Miete 750 \x80")}, "camt",
         {text("Miete 750 \x80"), text("Miete 750 EUR")}, 2},
        {"EUR, then two euro signs from camt", "940", {text("Miete 750 EUR")}, "camt",
         {text("Miete 750 \x80"), text("Miete 750 \x80")}, 2},
        {"a euro sign, then none from MT940", "camt", {text("Beitrag 10 \x80")}, "940", {text("Beitrag 10")}, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        bank.statementFormat = c.erstesFormat;
        bank.pages = {seite(c.erstesFormat, c.erste)};
        const DWORD id = AddKonto(c.erstesFormat);
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        CString fehler;
        EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
        ASSERT_EQ(Umsaetze(id).size(), c.erste.size());
        bank.statementFormat = c.format;
        bank.pages = {seite(c.format, c.zweite)};
        konto.m_abrufDatum = CDatum(1, 12, 2025);   // asked from their day
        EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
        EXPECT_EQ(Umsaetze(id).size(), c.gespeichert);
    }
}

// Eight turnovers of five days fetched once, then sent again by the bank in
// another shape: MT940 with its subfields broken at blanks, camt.052 after
// MT940 (the bank dropped MT940 from its parameters), MT940 after camt,
// camt and MT940 in capitals, with what camt writes otherwise than MT940:
// umlauts, euro signs, creditor's references. Each is stored once and is
// not new again.
TEST_F(FinTsWorkerTest, ATurnoverSentAgainInAnotherShapeIsStoredOnce)
{
    const std::vector<AchtUmsatz>& acht = GetAchtUmsaetze();
    struct Shape {
        const char* what;
        const char* erstesFormat;
        std::string erste;
        const char* format;
        std::string zweite;
    };
    const Shape kShapes[] = {
        {"MT940 broken at blanks", "940", AchtMt940(acht), "940", AchtMt940(acht, AchtAnLeerzeichen, AchtAnLeerzeichen)},
        {"camt after MT940", "940", AchtMt940(acht), "camt", AchtCamt(acht)},
        {"MT940 after camt", "camt", AchtCamt(acht), "940", AchtMt940(acht)},
        {"camt in capitals", "camt", AchtCamt(acht), "camt", AchtCamt(acht, true)},
        {"MT940 in capitals", "940", AchtMt940(acht), "940", AchtMt940(acht, AchtZu27, AchtZu27, true)},
        {"MT940 in capitals broken at blanks after camt", "camt", AchtCamt(acht), "940",
         AchtMt940(acht, AchtAnLeerzeichen, AchtAnLeerzeichen, true)},
        // MT940 has no umlauts: the bank spells out there what its camt writes.
        {"MT940 with the umlauts of camt spelt out", "camt", MitUmlauten(AchtCamt(acht)), "940", AchtMt940(acht)},
        {"camt with the umlauts MT940 spelt out", "940", AchtMt940(acht, AchtZu27, AchtZu27, true), "camt",
         MitUmlauten(AchtCamt(acht))},
        // MT940 has no euro sign: the bank writes "EUR" there.
        {"MT940 with camt's euro signs as EUR", "camt", MitEuroZeichen(AchtCamt(AchtMitEuro())), "940",
         AchtMt940(AchtMitEuro())},
        {"camt with euro signs after MT940 in capitals", "940",
         AchtMt940(AchtMitEuro(), AchtAnLeerzeichen, AchtAnLeerzeichen, true), "camt",
         MitEuroZeichen(AchtCamt(AchtMitEuro()))},
        // MT940 gives the text of a creditor's reference alone.
        {"MT940 after camt with creditor's references", "camt", MitReferenzen(AchtCamt(acht), false), "940",
         AchtMt940(acht)},
        {"MT940 in capitals after camt with references and their texts structured", "camt",
         MitReferenzen(AchtCamt(acht), true), "940", AchtMt940(acht, AchtAnLeerzeichen, AchtAnLeerzeichen, true)},
        {"camt with references and their texts structured after MT940", "940", AchtMt940(acht), "camt",
         MitReferenzen(AchtCamt(acht), true)},
        // MT940 gives a reference at the head of the purpose's text, as the
        // payer wrote it there.
        {"camt with references and their texts structured after MT940 with them at the head", "940",
         AchtMt940(AchtMitReferenzVorn()), "camt", MitReferenzen(AchtCamt(acht), true)},
        {"MT940 with references at the head after camt with them and their texts structured", "camt",
         MitReferenzen(AchtCamt(acht), true), "940", AchtMt940(AchtMitReferenzVorn())},
        {"MT940 in capitals broken at blanks with references at the head after camt with them structured", "camt",
         MitReferenzen(AchtCamt(acht), true), "940",
         AchtMt940(AchtMitReferenzVorn(), AchtAnLeerzeichen, AchtAnLeerzeichen, true)},
        {"camt with references behind the texts after MT940 with them at the head", "940",
         AchtMt940(AchtMitReferenzVorn()), "camt", MitReferenzen(AchtCamt(acht), false)},
        // MT940 gives a reference behind the text too, where a subfield
        // boundary breaks it anywhere, between "R" and "F" too; camt's
        // lines of text break it so.
        {"MT940 with references behind the texts, a subfield broken in their digits, after camt with them structured",
         "camt", MitReferenzen(AchtCamt(acht), false), "940", AchtMt940(AchtMitReferenzHinten(), AchtInReferenz(7))},
        {"camt with references structured after MT940 with them behind the texts, a subfield broken in their digits",
         "940", AchtMt940(AchtMitReferenzHinten(), AchtInReferenz(7)), "camt", MitReferenzen(AchtCamt(acht), false)},
        {"MT940 with references behind the texts, a subfield broken between R and F, after camt with them structured",
         "camt", MitReferenzen(AchtCamt(acht), false), "940", AchtMt940(AchtMitReferenzHinten(), AchtInReferenz(1))},
        {"camt with references structured after MT940 with them behind the texts, a subfield broken between R and F",
         "940", AchtMt940(AchtMitReferenzHinten(), AchtInReferenz(1)), "camt", MitReferenzen(AchtCamt(acht), false)},
        {"camt with references behind the texts, a line broken after RF, after camt with them structured", "camt",
         MitReferenzen(AchtCamt(acht), false), "camt", ZeilenInReferenz(AchtCamt(AchtMitReferenzHinten()), 2)},
        {"camt with references structured after camt with them behind the texts, a line broken after RF", "camt",
         ZeilenInReferenz(AchtCamt(AchtMitReferenzHinten()), 2), "camt", MitReferenzen(AchtCamt(acht), false)},
    };
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.what);
        bank.statementFormat = s.erstesFormat;
        bank.pages = {s.erste};
        const DWORD id = AddKonto(s.erstesFormat);
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        CString fehler;
        ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
        ASSERT_EQ(Umsaetze(id).size(), acht.size());
        bank.statementFormat = s.format;
        bank.pages = {s.zweite};
        konto.m_abrufDatum = CDatum(3, 3, 2025);   // the bank sends the days asked for again
        const size_t vorher = bank.Requests().size();
        ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
        const std::vector<FakeFinRequest> requests = bank.Requests();
        const bool camt = std::string(s.format) == "camt";
        EXPECT_TRUE(std::any_of(requests.begin() + long(vorher), requests.end(),
                                [camt](const FakeFinRequest& r) { return r.Has(camt ? "HKCAZ" : "HKKAZ"); }));
        const std::vector<CBankingItem> stored = Umsaetze(id);
        EXPECT_EQ(stored.size(), acht.size());
        for (const CBankingItem& t : stored)
            EXPECT_FALSE(t.IsNeu()) << t.m_verwendung.GetString();
    }
}

// A bank that names no booking date (MT940's ":61:" without its entry
// date, camt without BookgDt) has its turnovers dated by their value date,
// and the day its statement says it booked them is noted beside: the day of
// an MT940 statement's closing balance, of a camt report's period (its
// first day) or else of its creation. A fetch asked from that day or before
// brings them again, in whatever shape the bank sends them now (capitals,
// the other format, a creditor's reference at the head of MT940's purpose
// and structured in camt), and each is known again; asked from the day
// after, the bank did not send them again, and what comes alike is a
// second real payment each, stored beside. Lines stored before the day was
// noted (their value date marked alone, or nothing marked by a version
// before the reading marks) count by their date, as then; so do turnovers
// with their booking date. Whatever was asked, the fee without any text
// comes again equal in capitals, and the direct debit and the salary by
// their end-to-end ids where the bank sends them again equal (the
// salary's in camt's capitals, both MT940's in camt).
TEST_F(FinTsWorkerTest, ATurnoverDatedByItsValueDateIsKnownAgainWhereTheBankSendsItAgain)
{
    const std::vector<AchtUmsatz>& acht = GetAchtUmsaetze();
    const std::vector<AchtUmsatz> mitReferenz = AchtMitReferenzVorn();
    // The camt reports: of the period 3 to 7 March, or made on 7 March (the
    // report, or the message that holds it).
    const std::string zeitraum = "<FrToDt><FrDtTm>2025-03-03T00:00:00+01:00</FrDtTm>"
                                 "<ToDtTm>2025-03-07T23:59:59+01:00</ToDtTm></FrToDt>";
    const std::string erstellt = "<CreDtTm>2025-03-07T18:00:00+01:00</CreDtTm>";
    struct Shape {
        const char* what;
        const char* erstesFormat;
        std::string erste;
        const char* format;
        std::string zweite;
        CDatum tag;   // the day of the first statement or report
        // Stored after the second fetch asked from the day before that
        // day, from it and from the day after: where this version stored
        // the first, and where a version before the noted day did.
        size_t jetzt[3], vorher[3];
    };
    const CDatum sieben(7, 3, 2025), drei(3, 3, 2025);
    const Shape kShapes[] = {
        {"MT940 without entry dates, again in capitals", "940", OhneBuchungsdatum(AchtMt940(acht)), "940",
         OhneBuchungsdatum(AchtMt940(acht, AchtZu27, AchtZu27, true)), sieben, {8, 8, 15}, {13, 14, 15}},
        {"MT940 with entry dates, again in capitals", "940", AchtMt940(acht), "940",
         AchtMt940(acht, AchtZu27, AchtZu27, true), sieben, {13, 14, 15}, {13, 14, 15}},
        {"camt without BookgDt of a period, again in capitals", "camt", CamtOhneBuchungsdatum(AchtCamt(acht), zeitraum),
         "camt", CamtOhneBuchungsdatum(AchtCamt(acht, true), zeitraum), drei, {8, 8, 14}, {8, 8, 10}},
        {"camt without BookgDt created on a day, again in capitals", "camt",
         CamtOhneBuchungsdatum(AchtCamt(acht), erstellt), "camt", CamtOhneBuchungsdatum(AchtCamt(acht, true), erstellt),
         sieben, {8, 8, 14}, {13, 13, 14}},
        {"camt with BookgDt, again in capitals", "camt", AchtCamt(acht), "camt", AchtCamt(acht, true), sieben,
         {13, 13, 14}, {13, 13, 14}},
        {"MT940 without entry dates, then camt", "940", OhneBuchungsdatum(AchtMt940(acht)), "camt", AchtCamt(acht),
         sieben, {8, 8, 14}, {12, 12, 14}},
        {"camt without BookgDt, made on a day, then MT940 without entry dates", "camt",
         CamtOhneBuchungsdatum(AchtCamt(acht), ""), "940", OhneBuchungsdatum(AchtMt940(acht)), sieben, {8, 8, 16},
         {13, 14, 16}},
        {"MT940 without entry dates, references at the head, then camt with them structured", "940",
         OhneBuchungsdatum(AchtMt940(mitReferenz)), "camt", MitReferenzen(AchtCamt(acht), true), sieben, {8, 8, 14},
         {12, 12, 14}},
        {"camt without BookgDt, references structured, then MT940 with them at the head", "camt",
         CamtOhneBuchungsdatum(MitReferenzen(AchtCamt(acht), true), erstellt), "940",
         OhneBuchungsdatum(AchtMt940(mitReferenz)), sieben, {8, 8, 16}, {13, 14, 16}},
    };
    // How the first fetch's turnovers are stored: by this version, by the
    // version before this one (the value date marked, no day beside), by a
    // version before the reading marks (nothing marked).
    enum Gespeichert { Jetzt, Vorige, VorMarken };
    const char* const kGespeichert[] = {"stored by this version", "stored by the version before",
                                        "stored by a version before the reading marks"};
    const char* const kAb[] = {"asked from the day before", "asked from that day", "asked from the day after"};
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.what);
        // The first fetch once; each case begins with an account of its
        // turnovers.
        bank.statementFormat = s.erstesFormat;
        bank.pages = {s.erste};
        const DWORD erstes = AddKonto(s.erstesFormat);
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, erstes));
        CString fehler;
        ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
        const std::vector<CBankingItem> erste = Umsaetze(erstes);
        ASSERT_EQ(erste.size(), acht.size());
        for (const CBankingItem& t : erste) {
            CDatum tag;
            const bool valuta = t.GetFlag(CBankingItem::FLAG_VALUTA);
            EXPECT_EQ(t.GetBuchungstag(tag),
                      valuta ? CBankingItem::Buchungstag::Bekannt : CBankingItem::Buchungstag::Ohne);
            if (valuta)
                EXPECT_EQ(tag, s.tag) << t.m_verwendung.GetString();
        }
        for (const Gespeichert wie : {Jetzt, Vorige, VorMarken})
            for (int ab = 0; ab < 3; ++ab) {
                SCOPED_TRACE(std::string(kGespeichert[wie]) + ", " + kAb[ab]);
                const DWORD id = AddKonto(s.erstesFormat);
                for (CBankingItem t : erste) {
                    t.SetId(0);
                    t.m_kontoId = int32_t(id);
                    if (wie != Jetzt)
                        for (const int bit : CBankingItem::kBuchungstagBits)
                            t.SetFlag(bit, false);
                    if (wie == VorMarken) {
                        t.SetFlag(CBankingItem::FLAG_VALUTA, false);
                        t.m_lesart = 0;
                    }
                    ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
                }
                ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
                bank.statementFormat = s.format;
                bank.pages = {s.zweite};
                CDatum von = s.tag;
                von.AddDays(ab - 1);
                konto.m_abrufDatum = von.GetClamped();
                ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
                EXPECT_EQ(Umsaetze(id).size(), wie == Jetzt ? s.jetzt[ab] : s.vorher[ab]);
            }
    }
}

// A camt report of ISO-8859-15 that the versions before this one read as
// ISO-8859-1, its euro sign as "\xA4" and Š as "\xA6", and stored so, marked as
// the version before (d2adbc0, 5217ac1) or as one before the marks
// (3cf7aba): when the bank sends the report again in another encoding,
// every letter as it is, also with creditor's references those versions
// did not read, nothing is stored twice, and a real second payment beside
// one of those lands.
TEST_F(FinTsWorkerTest, TurnoversAVersionBeforeReadFromIso885915AreKnownInAnotherEncoding)
{
    std::vector<AchtUmsatz> acht = GetAchtUmsaetze();
    acht[1].verwendung = "Miete M\xE4rz 2025 850,00 \x80 Wohnung 3 OG links";
    acht[3].name = "\x8Akoda Autohaus M\xFCller";
    acht[7].verwendung = "Tankstelle Nord \x80 61,20 \x8C" "l";
    // Texts in the code page, declared \p kodierung, in its bytes.
    const auto bericht = [](std::string cp1252, const std::string& kodierung) {
        cp1252.replace(cp1252.find("UTF-8"), 5, kodierung);
        if (kodierung == "UTF-8")
            return Cp1252ToUtf8(cp1252);
        if (kodierung == "ISO-8859-1") {
            for (char& c : cp1252)
                c = char(Cp1252ToLatin9(static_cast<unsigned char>(c)));   // as ISO-8859-15 holds them
        }
        if (kodierung == "UTF-16")
            return Utf16Bytes(Cp1252ToUtf8(cp1252), true, true);
        return cp1252;
    };
    bank.statementFormat = "camt";
    for (const int32_t lesart : {CBankingItem::kLesartCamtLatin1, 0})
        for (const char* kodierung : {"UTF-8", "windows-1252", "UTF-16"})
            for (const bool referenzen : {false, true}) {
                SCOPED_TRACE(std::string(kodierung) + ", stored with the mark " + std::to_string(lesart) +
                             (referenzen ? ", now with references" : ""));
                const auto wieder = [&](const std::vector<AchtUmsatz>& umsaetze) {
                    return bericht(referenzen ? MitReferenzen(AchtCamt(umsaetze), false) : AchtCamt(umsaetze), kodierung);
                };
                const DWORD id = AddKonto("camt");
                CBankingKonto konto;
                ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
                CString fehler;
                // As those versions read the report of ISO-8859-15: its bytes as ISO-8859-1.
                bank.pages = {bericht(AchtCamt(acht), "ISO-8859-1")};
                ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
                std::vector<CBankingItem> vorher = Umsaetze(id);
                ASSERT_EQ(vorher.size(), acht.size());
                EXPECT_EQ(std::count_if(vorher.begin(), vorher.end(),
                                        [](const CBankingItem& t) { return t.m_verwendung.Find('\xA4') >= 0; }),
                          2);
                for (CBankingItem& t : vorher) {
                    t.m_lesart = lesart;
                    EXPECT_TRUE(GetMainStore().SaveRecord(t));
                }
                bank.pages = {wieder(acht)};
                konto.m_abrufDatum = CDatum(3, 3, 2025);   // the bank sends the days asked for again
                ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
                EXPECT_EQ(Umsaetze(id).size(), acht.size());
                // Beside the rent, another payment of its day, amount and account.
                std::vector<AchtUmsatz> mitZweiter = acht;
                mitZweiter.insert(mitZweiter.begin() + 2, acht[1]);
                mitZweiter[2].verwendung += " Stellplatz";
                bank.pages = {wieder(mitZweiter)};
                ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
                const std::vector<CBankingItem> nachher = Umsaetze(id);
                ASSERT_EQ(nachher.size(), acht.size() + 1);
                EXPECT_NE(nachher.back().m_verwendung.Find("Wohnung 3 OG links Stellplatz"), -1)
                    << nachher.back().m_verwendung.GetString();
            }
}

// A turnover stored by this version is compared as this version reads it,
// never as an earlier version read its line: a card payment whose purpose
// the bank ended before its time's colon ("...T16"), stored, and then
// another payment of that terminal, day and amount whose purpose the bank
// wrapped before ":41:02" - which an earlier version cut there, giving the
// first one's texts - is a second payment, when it comes alone too.
TEST_F(FinTsWorkerTest, ATurnoverOfThisVersionIsNotTakenForAnEarlierReading)
{
    const auto auszug = [](const std::string& details) {
        return ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00102/001\r\n:60F:C251203EUR1000,00\r\n"
               ":61:2512041204DR11,37NMSCNONREF\r\n:86:106?00KARTENZAHLUNG?32Kiosk am Bahnhof?20SVWZ+Kiosk am "
               "Bahnhof 2025-12-04T16" + details + "\r\n:62F:C251204EUR988,63\r\n-\r\n";
    };
    const DWORD id = AddKonto();
    CBankingKonto konto;
    ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
    CString fehler;
    bank.pages = {auszug("")};
    ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
    ASSERT_EQ(Umsaetze(id).size(), 1u);
    bank.pages = {auszug("\r\n:41:02 Folgenr. 008")};
    ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
    const std::vector<CBankingItem> stored = Umsaetze(id);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].m_verwendung, "SVWZ+Kiosk am Bahnhof 2025-12-04T16:41:02 Folgenr. 008");
}

// What the worker tells its fetch of the lines earlier versions stored in
// the account, by day and amount, so that the fetch keeps a page for an
// earlier reading only where the book holds a line it may take: a line of
// a version before the reading marks for every earlier reading, one of the
// versions before this one's mark for the readings of every earlier
// version; never a line of this version, another account or another
// source. A line dated in January 1921 by an old fault counts in 2021, as
// the run compares it. The book is read once, at the first question.
TEST_F(FinTsWorkerTest, TheFetchIsToldOfTheLinesEarlierVersionsStoredInTheAccount)
{
    using Art = CamtFrueher::Art;
    const DWORD id = AddKonto("camt");
    const DWORD anderes = AddKonto("camt");
    const auto zeile = [](DWORD konto, int32_t quelle, int32_t lesart, const CDatum& datum, int32_t betrag) {
        CBankingItem t;
        t.m_kontoId = int32_t(konto);
        t.m_quelle = quelle;
        t.m_lesart = lesart;
        t.m_datum = datum;
        t.m_betrag = betrag;
        t.m_waehrung = "EUR";
        t.m_verwendung = "SVWZ+Miete";
        EXPECT_TRUE(GetMainStore().InsertRecord(t, true));
    };
    const int32_t fints = CBankingItem::QUELLE_FINTS;
    zeile(id, fints, 0, CDatum(11, 3, 2025), -1234);
    zeile(id, fints, CBankingItem::kLesartCamtLatin1, CDatum(12, 3, 2025), -500);
    zeile(id, fints, CBankingItem::kLesart, CDatum(13, 3, 2025), -700);
    zeile(id, fints, CBankingItem::kLesartZweckJson, CDatum(18, 3, 2025), -1800);
    zeile(anderes, fints, 0, CDatum(14, 3, 2025), -800);
    zeile(id, CBankingItem::QUELLE_CSV, 0, CDatum(15, 3, 2025), -900);
    CDatum alt;
    alt.SetRaw(16, 1, 1921);
    zeile(id, fints, 0, alt, -1000);
    std::atomic<bool> abbruch{false};
    const CamtFrueher::Zeile hat = GetFruehereZeilen(id, abbruch);
    const struct {
        const char* datum;
        int32_t betrag;
        Art art;
        bool gespeichert;
    } kCases[] = {
        {"2025-03-11", -1234, Art::VorMarken, true},   // before the marks
        {"2025-03-11", -1234, Art::Vorige, true},
        {"2025-03-11", 1234, Art::VorMarken, false},   // another amount
        {"2025-03-10", -1234, Art::VorMarken, false},  // another day
        {"2025-03-12", -500, Art::VorMarken, false},   // after the marks
        {"2025-03-12", -500, Art::Vorige, true},       // before this version's
        {"2025-03-13", -700, Art::Vorige, false},      // this version's
        {"2025-03-18", -1800, Art::Vorige, false},     // of the version that read ISO-8859-15 as it is
        {"2025-03-14", -800, Art::VorMarken, false},   // another account's
        {"2025-03-15", -900, Art::VorMarken, false},   // a file's
        {"2021-01-16", -1000, Art::VorMarken, true},   // dated 1921 by the old fault
        {"1921-01-16", -1000, Art::VorMarken, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(hat(c.datum, c.betrag, c.art), c.gespeichert) << c.datum << " " << c.betrag;
    zeile(id, fints, 0, CDatum(17, 3, 2025), -1700);
    EXPECT_FALSE(hat("2025-03-17", -1700, Art::VorMarken));   // read before it was stored
}

// A camt page declared without an encoding, as banks write it, whose
// entries a version before the XML reader read otherwise (their umlauts),
// is not copied by a fetch into an account that holds no line of an
// earlier version of its entries' days and amounts, however many it holds
// of other days; it is copied where one is of such a day and amount, and
// that line is known again.
TEST_F(FinTsWorkerTest, APageIsCopiedForAnEarlierReadingOnlyWhereTheBookHoldsALineItMayTake)
{
    const auto eintrag = [](const char* betrag, const char* tag) {
        return std::string("<Ntry><Amt Ccy=\"EUR\">") + betrag + "</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-03-" +
               tag + "</Dt></BookgDt><NtryDtls><TxDtls><RltdPties><Cdtr><Pty><Nm>B\xC3\xA4" "ckerei M\xC3\xBCller</Nm>"
               "</Pty></Cdtr></RltdPties><RmtInf><Ustrd>Br\xC3\xB6tchen M\xC3\xA4rz</Ustrd></RmtInf></TxDtls>"
               "</NtryDtls></Ntry>\n";
    };
    std::string page = "<?xml version=\"1.0\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\">"
                       "<BkToCstmrAcctRpt><GrpHdr><MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id>"
                       "<IBAN>DE02100999010001234567</IBAN></Id></Acct>\n" +
                       eintrag("5.55", "12") + eintrag("6.66", "13") + "</Rpt></BkToCstmrAcctRpt></Document>\n";
    // A size of its own, which nothing else of the fetch takes.
    page.insert(page.find("<Document"), "<!-- " + std::string(300077, 'x') + " -->\n");
    bank.statementFormat = "camt";
    bank.pages = {page};
    const struct {
        const char* what;
        CDatum datum;     // of the earlier version's line; unset: none
        int32_t betrag;
        bool kopiert;
        size_t gespeichert;   // the account's lines then
    } kCases[] = {
        {"no line of an earlier version", CDatum(), 0, false, 2},
        {"a line of an earlier version of another day", CDatum(11, 3, 2025), -555, false, 3},
        {"one of another amount", CDatum(12, 3, 2025), -556, false, 3},
        {"one of an entry's day and amount", CDatum(12, 3, 2025), -555, true, 2},   // it is that entry
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const DWORD id = AddKonto("camt");
        if (c.datum.IsSet()) {
            CBankingItem alt;
            alt.m_kontoId = int32_t(id);
            alt.m_quelle = CBankingItem::QUELLE_FINTS;
            alt.m_lesart = 0;
            alt.m_datum = c.datum;
            alt.m_betrag = c.betrag;
            alt.m_waehrung = "EUR";
            alt.m_name = "B\xE4" "ckerei M\xFCller";
            alt.m_verwendung = "SVWZ+Br\xF6tchen M\xE4rz";
            ASSERT_TRUE(GetMainStore().InsertRecord(alt, true));
        }
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        std::atomic<bool> kopiert{false};
        CString fehler;
        {
            AllocationWatch watch;
            watch.SetFlagAt(page.size() + 1, &kopiert);
            ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
        }
        EXPECT_EQ(kopiert.load(), c.kopiert);
        EXPECT_EQ(Umsaetze(id).size(), c.gespeichert);
    }
}

// A camt page of entries with umlauts, which earlier versions may have had
// in another encoding, fetched into a book that holds, of each entry's day
// and amount, a line of a version before the reading marks with another
// party's account and other texts: no entry is read as such a version had
// it, as no such line could be it; the fetch allocates hardly more than
// into a book of this version's lines of those days and amounts, however
// many entries it brings, and stores each entry as new.
TEST_F(FinTsWorkerTest, AnEntryIsReadInAnotherEncodingOnlyWhereALineOfItsAccountWaits)
{
    constexpr int kEintraege = 200;
    std::string page;
    for (int k = 0; k < kEintraege; ++k) {
        ZweiUmsaetzeText u(ZweiUmsaetze::Verwendung, "Br\xF6tchen M\xE4rz " + std::to_string(k));
        u.name = "B\xE4" "ckerei M\xFCller";
        const std::string dokument = ZweiUmsaetzeCamt({u}, &Cp1252ToUtf8, 100 + k);
        if (page.empty()) {
            page = dokument;
            continue;
        }
        const size_t von = dokument.find("<Ntry>"), bis = dokument.rfind("</Ntry>\n") + 8;
        page.insert(page.rfind("</Rpt>"), dokument, von, bis - von);
    }
    bank.statementFormat = "camt";
    // The bytes the fetch allocates into a book of a line of reading mark
    // \p lesart and the other party's account \p gegenkonto of each entry's
    // day and amount.
    const auto abruf = [&](int32_t lesart, const char* gegenkonto) {
        const DWORD id = AddKonto("camt");
        for (int k = 0; k < kEintraege; ++k) {
            CBankingItem alt;
            alt.m_kontoId = int32_t(id);
            alt.m_quelle = CBankingItem::QUELLE_FINTS;
            alt.m_lesart = lesart;
            alt.m_datum = CDatum(1, 12, 2025);
            alt.m_betrag = -(100 + k);
            alt.m_waehrung = "EUR";
            alt.m_name = "Jemand anderes";
            alt.m_verwendung = "SVWZ+Etwas anderes";
            alt.m_kontonummer = gegenkonto;
            EXPECT_TRUE(GetMainStore().InsertRecord(alt, true));
        }
        CBankingKonto konto;
        EXPECT_TRUE(GetMainStore().LoadRecord(konto, id));
        bank.pages = {page};
        CString fehler;
        size_t bytes = 0;
        {
            AllocationWatch watch;
            EXPECT_TRUE(Run(konto, fehler)) << fehler.GetString();
            bytes = watch.Bytes();
        }
        EXPECT_EQ(Umsaetze(id).size(), size_t(2 * kEintraege));
        return bytes;
    };
    const size_t jetzt = abruf(CBankingItem::kLesart, "DE44500105175407324931");
    const size_t frueher = abruf(0, "DE02120300000000202051");
    // What is kept of each earlier line to compare costs some hundred
    // bytes; a reading of an entry, some thousand.
    EXPECT_LT(frueher, jetzt + kEintraege * size_t(2048)) << jetzt << " " << frueher;
}

// "Abbrechen" as the record of an entry of megabytes goes into the
// statement's text: the writing of that text hears it (the statement does
// not take the record), the run ends as cancelled, not failed, nothing is
// stored and the fetch point stays; whatever the purpose holds.
TEST_F(FinTsWorkerTest, ACancelWhileALargeEntryIsWrittenEndsTheRunAndStoresNothing)
{
    // The program's reader, which presses "Abbrechen" as it hands on the
    // record of the large entry and notes whether the statement took it.
    class AbbruchBeimGrossen : public FinStatementParsers {
    public:
        explicit AbbruchBeimGrossen(std::atomic<bool>& abbruch) : m_abbruch(abbruch) {}
        FinStatementParsers* own = GetDefaultFinStatementParsers();
        int genommen = -1;   // -1: not handed on; 1: taken; 0: refused
        bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
                               CString& fehler, const std::atomic<bool>* stop) override
        {
            return own->ParseCamtDocument(
                xml,
                [&](const XJsonValue& r) {
                    if (r["verwendung"].ToString().GetLength() < (1 << 20))
                        return record(r);
                    m_abbruch = true;
                    const bool taken = record(r);
                    genommen = taken ? 1 : 0;
                    return taken;
                },
                konten, fehler, stop);
        }
        bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& records,
                        CString& refusal, const std::atomic<bool>* stop) override
        {
            return own->ParseMt940(statement, konto, records, refusal, stop);
        }

    private:
        std::atomic<bool>& m_abbruch;
    };
    const auto eintrag = [](const char* betrag, const std::string& zweck) {
        return std::string("<Ntry><Amt Ccy=\"EUR\">") + betrag + "</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
               "<BookgDt><Dt>2025-03-12</Dt></BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>" + zweck +
               "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    };
    bank.statementFormat = "camt";
    for (const std::string wort : {"Rechnung ", "M\xC3\xBCller ", "10 \xE2\x82\xAC ", "Zeile\t"}) {
        SCOPED_TRACE(wort);
        std::string zweck;
        while (zweck.size() < (size_t(2) << 20))
            zweck += wort;
        bank.pages = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                      "camt.052.001.08\"><BkToCstmrAcctRpt><GrpHdr><MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id>"
                      "<IBAN>DE02100999010001234567</IBAN></Id></Acct>\n" +
                      eintrag("1.00", "Miete") + eintrag("2.00", zweck) + eintrag("3.00", "Strom") +
                      "</Rpt></BkToCstmrAcctRpt></Document>\n"};
        const DWORD id = AddKonto("camt");
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        const CDatum ab = konto.m_abrufDatum;
        konto.SetSessionPin("pin+9:x");
        CBankingRun run;
        run.Konto = &konto;
        AbbruchBeimGrossen leser(run.Abbruch);
        CFinApi api;
        api.SetStatementParsers(&leser);
        api.SetPlainHttpForLoopback(true);
        FinTsWorker(run, api);
        EXPECT_EQ(leser.genommen, 0);   // heard while its text was written
        EXPECT_FALSE(run.Fehler) << run.FehlerText.GetString();
        EXPECT_TRUE(Umsaetze(id).empty());
        EXPECT_EQ(konto.m_abrufDatum, ab);
    }
}

// "Abbrechen" at each large step of the fetch of one camt entry of
// megabytes, wherever the entry holds them: at the n-th block of a
// megabyte or more that the fetching thread takes (the reply as it comes,
// the page read, the entry's tree, its readings, the records' text, their
// conversion, the turnover as it becomes a record), for every n until the
// fetch ends before it. The run ends there, as cancelled, not failed,
// having built at most what one step over the entry's text builds (the
// SEPA part of its purpose, copied and grown once) and reached at most one
// more place where the worker looks for a Cancel; it stores nothing and
// keeps the fetch point in the account and in the data file. The fetch not
// cancelled stores the entry.
TEST_F(FinTsWorkerTest, ACancelAtEachStepOfALargeEntryEndsTheRunThere)
{
    constexpr size_t kGross = size_t(3) << 19, kSchritt = size_t(1) << 20;
    const auto fuellen = [](const std::string& wort, size_t bytes) {
        std::string s;
        while (s.size() < bytes)
            s += wort;
        return s;
    };
    // Empty elements of long names: their JSON text is large, their words none.
    const std::string elemente = fuellen("<Zeilenumbruch_" + std::string(60, 'x') + "/>", kGross);
    const struct {
        const char* what;
        std::string rmtInf;
    } kCases[] = {
        {"a purpose line of words", "<Ustrd>" + fuellen("M\xC3\xBCller 10 \xE2\x82\xAC ", kGross) + "</Ustrd>"},
        {"a purpose line of elements", "<Ustrd>Miete" + elemente + "</Ustrd>"},
        {"a purpose line beside a structured remittance",
         "<Ustrd>" + fuellen("Rechnung ", kGross) + "</Ustrd><Strd><CdtrRefInf><Ref>RF18</Ref></CdtrRefInf></Strd>"},
    };
    bank.statementFormat = "camt";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        bank.pages = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                      "camt.052.001.08\"><BkToCstmrAcctRpt><GrpHdr><MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id>"
                      "<IBAN>DE02100999010001234567</IBAN></Id></Acct>\n<Ntry><Amt Ccy=\"EUR\">2.00</Amt><CdtDbtInd>DBIT"
                      "</CdtDbtInd><BookgDt><Dt>2025-03-12</Dt></BookgDt><NtryDtls><TxDtls><RmtInf>" + c.rmtInf +
                      "</RmtInf></TxDtls></NtryDtls></Ntry>\n</Rpt></BkToCstmrAcctRpt></Document>\n"};
        const DWORD id = AddKonto("camt");
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            CBankingKonto konto;
            ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
            const CDatum ab = konto.m_abrufDatum;
            konto.SetSessionPin("pin+9:x");
            CBankingRun run;
            run.Konto = &konto;
            std::vector<CBankingRun::Halt> danach;
            run.VorHalt = [&](CBankingRun::Halt h) {
                if (run.Abbruch)
                    danach.push_back(h);
            };
            CFinApi api;
            api.SetPlainHttpForLoopback(true);
            size_t gebaut = 0;
            {
                AllocationWatch watch;
                watch.SetFlagFrom(kSchritt, &run.Abbruch, n);
                FinTsWorker(run, api);
                gebaut = watch.BytesAfterFlag();
            }
            if (!run.Abbruch) {   // the fetch ended before the n-th step
                EXPECT_FALSE(run.Fehler) << run.FehlerText.GetString();
                EXPECT_EQ(Umsaetze(id).size(), 1u);
                EXPECT_GT(n, 8);
                break;
            }
            EXPECT_FALSE(run.Fehler) << run.FehlerText.GetString();
            EXPECT_LT(gebaut, 2 * kGross + kSchritt);
            EXPECT_LE(danach.size(), 1u);
            EXPECT_TRUE(Umsaetze(id).empty());
            EXPECT_EQ(konto.m_abrufDatum, ab);
            CBankingKonto gespeichert;
            ASSERT_TRUE(GetMainStore().LoadRecord(gespeichert, id));
            EXPECT_EQ(gespeichert.m_abrufDatum, ab);
        }
    }
}

// "Abbrechen" as the first of three records of a megabyte each becomes a
// turnover (the flag set as its purpose is written): the conversion ends
// before the next, the run ends as cancelled, stores nothing and keeps the
// fetch point.
TEST_F(FinTsWorkerTest, ACancelAsTheRecordsBecomeTurnoversEndsThere)
{
    constexpr size_t kMiB = size_t(1) << 20;
    std::string eintraege;
    for (const size_t groesse : {kMiB, kMiB + kMiB / 8, kMiB + kMiB / 4})
        eintraege += "<Ntry><Amt Ccy=\"EUR\">2.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-03-12</Dt>"
                     "</BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>" + std::string(groesse, 'x') +
                     "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    bank.statementFormat = "camt";
    bank.pages = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                  "camt.052.001.08\"><BkToCstmrAcctRpt><GrpHdr><MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id>"
                  "<IBAN>DE02100999010001234567</IBAN></Id></Acct>\n" + eintraege + "</Rpt></BkToCstmrAcctRpt></Document>\n"};
    const DWORD id = AddKonto("camt");
    CBankingKonto konto;
    ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
    const CDatum ab = konto.m_abrufDatum;
    konto.SetSessionPin("pin+9:x");
    CBankingRun run;
    run.Konto = &konto;
    CFinApi api;
    api.SetPlainHttpForLoopback(true);
    size_t gebaut = 0;
    {
        AllocationWatch watch;
        watch.SetFlagAt(std::strlen("SVWZ+") + kMiB + 1, &run.Abbruch);   // the first turnover's purpose
        FinTsWorker(run, api);
        gebaut = watch.BytesAfterFlag();
    }
    EXPECT_TRUE(run.Abbruch);
    EXPECT_LT(gebaut, kMiB);
    EXPECT_FALSE(run.Fehler) << run.FehlerText.GetString();
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(konto.m_abrufDatum, ab);
}

// The stored transactions are visited with a look for a Cancel after each
// megabyte of their texts too, not only after every 4 096 of them: in a
// book of transactions of some 50 000 bytes each, "Abbrechen" at the first
// look ends the run there, long before 4 096 are read; nothing is stored
// and the fetch point stays.
TEST_F(FinTsWorkerTest, ACancelWhileLongStoredOnesAreVisitedEndsThere)
{
    const DWORD id = AddKonto();
    for (int i = 0; i < 64; ++i) {
        CBankingItem t;
        t.m_kontoId = int32_t(id);
        t.m_quelle = CBankingItem::QUELLE_FINTS;
        t.m_datum = CDatum(1 + i % 28, 1, 2020);
        t.m_betrag = -100 - i;
        t.m_waehrung = "EUR";
        t.m_verwendung = CString(std::string(50000, 'x'));
        ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
    }
    CBankingKonto konto;
    ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
    const CDatum ab = konto.m_abrufDatum;
    konto.SetSessionPin("pin+9:x");
    CBankingRun run;
    run.Konto = &konto;
    bool erreicht = false;
    std::vector<CBankingRun::Halt> danach;
    run.VorHalt = [&](CBankingRun::Halt h) {
        if (run.Abbruch) {
            danach.push_back(h);
        } else if (h == CBankingRun::Halt::Gespeicherte) {
            erreicht = true;
            run.Abbruch = true;
        }
    };
    CFinApi api;
    api.SetPlainHttpForLoopback(true);
    FinTsWorker(run, api);
    EXPECT_TRUE(erreicht);
    EXPECT_TRUE(danach.empty());
    EXPECT_FALSE(run.Fehler) << run.FehlerText.GetString();
    EXPECT_EQ(Umsaetze(id).size(), 64u);
    EXPECT_EQ(konto.m_abrufDatum, ab);
}

TEST_F(FinTsWorkerTest, StatementRefusedWholeStoresNothing)
{
    const std::string lang = ":86:105?20" + std::string(CMt940Parser::kMaxZeile, 'x');
    std::string ueberlang = WorkerMt940Page(1);
    ueberlang.replace(ueberlang.find(":86:"), ueberlang.find("\r\n:62F:") - ueberlang.find(":86:"), lang);
    std::string geteilt = WorkerMt940Page(1);
    geteilt.replace(geteilt.find(":61:"), 4, "\r\n:6\r\nX1:");   // after an empty line: line 6 ":6"
    // After a line of blanks below the first turnover's details: line 8 ":6".
    std::string geteiltLeer = WorkerMt940Page(1);
    geteiltLeer.insert(geteiltLeer.find(":62F:"), "  \r\n:6\r\n 1:2503110311DR5,00NDDTNONREF\r\n:86:105?20Zweiter\r\n");
    const std::string saldo = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n"
                              ":60F:C250311EUR21474836,00\r\n:61:2503110311CR1,00NMSCNONREF\r\n:86:166?20Zu viel\r\n"
                              ":62F:C250311EUR1,00\r\n-\r\n";
    struct Case {
        const char* what;
        std::string page;
        UINT grund;
        std::string wert;
        int zeile;
    };
    const Case kCases[] = {
        {"a line beyond the cap", ueberlang, 29311, lang.substr(0, 60), 6},
        {"a running balance beyond the range", saldo, 29310, "2503110311CR1,00NMSCNONREF", 5},
        {"a tag cut by a line end into none", geteilt, 29952, ":6", 6},
        {"a tag cut into none after a blank line", geteiltLeer, 29952, ":6", 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        bank.pages = {c.page};
        const DWORD id = AddKonto();
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        CString fehler;
        EXPECT_FALSE(Run(konto, fehler));
        CString grund, zeile, want;
        FormatStringId(grund, c.grund, c.wert.c_str());
        FormatStringId(zeile, 29957, c.zeile, grund.GetString());
        FormatStringId(want, 29312, zeile.GetString());
        EXPECT_NE(fehler.Find(want), -1) << fehler.GetString();
        EXPECT_TRUE(Umsaetze(id).empty());
    }
}

// The fetch point and the balance move only with a statement stored whole:
// a data file that refuses the turnovers leaves both as they were, so that
// the next run asks for the same days again, and then they land.
TEST_F(FinTsWorkerTest, FetchPointMovesOnlyWithTheStoredStatement)
{
    const DWORD id = AddKonto();
    CBankingKonto konto;
    ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
    GetMainStore().SetReadOnly(true);
    CString fehler;
    EXPECT_FALSE(Run(konto, fehler));
    GetMainStore().SetReadOnly(false);
    EXPECT_EQ(fehler, LoadStringId(30830));
    EXPECT_TRUE(Umsaetze(id).empty());
    EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
    EXPECT_EQ(konto.m_salden.GetCount(), 0);
    EXPECT_EQ(konto.m_waehrungen.GetSize(), 0);

    ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
    EXPECT_EQ(Umsaetze(id).size(), 2u);
    EXPECT_EQ(konto.m_abrufDatum, GetToday());
    int32_t saldo = 0;
    EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 123456);
}

/// An MT940 statement of turnovers \p von to \p bis - 1 over the days of
/// 2025, each with a purpose of its own, in statements of up to 997.
std::string VieleUmsaetzeMt940(int von, int bis)
{
    std::string s;
    char line[128];
    for (int i = von, auszug = 1; i < bis; ++auszug) {
        s += ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:" + std::to_string(auszug) +
             "\r\n:60F:C250101EUR0,00\r\n";
        int summe = 0;
        for (int k = 0; k < 997 && i < bis; ++k, ++i) {
            std::snprintf(line, sizeof line, ":61:25%02d%02dC%d,00NMSCNONREF\r\n:86:166?20Zahlung %d?32Kunde %d\r\n",
                          1 + i / 28 % 12, 1 + i % 28, 1 + k % 9, i, k % 13);
            s += line;
            summe += 1 + k % 9;
        }
        s += ":62F:C251231EUR" + std::to_string(summe) + ",00\r\n-\r\n";
    }
    return s;
}

// "Abbrechen" at each place where the worker looks for it once the
// statement is fetched (the flag the dialog's button sets): the run ends
// there, as cancelled and without an error; nothing of the statement is
// stored, the fetch point and the balance stay as they were. The same
// statement not cancelled then stores its new turnovers. The statement
// brings more turnovers, and the book holds more, than the worker makes
// records of or visits between two looks.
TEST_F(FinTsWorkerTest, ACancelAtEachPlaceAfterTheFetchStoresNothing)
{
    constexpr int kGespeichert = 4100, kNeu = 10;
    const DWORD id = AddKonto();
    CBankingKonto konto;
    ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
    CString fehler;
    bank.pages = {VieleUmsaetzeMt940(0, kGespeichert)};
    ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
    ASSERT_EQ(Umsaetze(id).size(), size_t(kGespeichert));
    bank.pages = {VieleUmsaetzeMt940(0, kGespeichert + kNeu)};
    using Halt = CBankingRun::Halt;
    const std::pair<Halt, const char*> kHalte[] = {
        {Halt::Abruf, "after the exchange"},
        {Halt::Umsaetze, "while the turnovers become records"},
        {Halt::Gespeicherte, "while the stored ones are visited"},
        {Halt::Frueher, "after the earlier readings"},
        {Halt::Aehnlich, "after the second pass"},
    };
    for (const auto& [halt, what] : kHalte) {
        SCOPED_TRACE(what);
        konto.m_abrufDatum = CDatum(1, 3, 2025);
        konto.m_salden.RemoveAll();
        konto.SetSessionPin("pin+9:x");
        CBankingRun run;
        run.Konto = &konto;
        bool erreicht = false;
        std::vector<Halt> danach;
        run.VorHalt = [&, halt = halt](Halt h) {
            if (run.Abbruch) {
                danach.push_back(h);
            } else if (h == halt) {
                erreicht = true;
                run.Abbruch = true;
            }
        };
        CFinApi api;
        api.SetPlainHttpForLoopback(true);
        FinTsWorker(run, api);
        EXPECT_TRUE(erreicht);
        EXPECT_TRUE(danach.empty());
        EXPECT_FALSE(run.Fehler) << run.FehlerText.GetString();
        EXPECT_EQ(Umsaetze(id).size(), size_t(kGespeichert));
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(konto.m_salden.GetCount(), 0);
    }
    ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
    EXPECT_EQ(Umsaetze(id).size(), size_t(kGespeichert + kNeu));
    EXPECT_EQ(konto.m_abrufDatum, GetToday());
}

// The readings of earlier versions cost only where a book needs them: an
// entry of the page is read again only for a turnover that no stored line
// equals, and as the versions before the reading marks read it only where
// a line they stored waits for it. Each page holds an entry of many small
// elements (which today's reader passes over, but a reading again would
// build) beside or as the one whose turnover a line of an earlier reading
// waits for: that line takes it by its reading, nothing new is stored, and
// what the worker builds from the fetch on to its second pass stays far
// below what reading the large entry again takes.
TEST_F(FinTsWorkerTest, AnEntryIsReadAgainOnlyWhereALineOfItsReadingWaitsForIt)
{
    bank.statementFormat = "camt";
    const auto eintrag = [](const char* betrag, const std::string& ustrd, const std::string& mehr) {
        return std::string("<Ntry><Amt Ccy=\"EUR\">") + betrag + "</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
               "<BookgDt><Dt>2025-03-11</Dt></BookgDt><NtryDtls><TxDtls><RltdPties><Cdtr><Pty><Nm>Verein</Nm></Pty>"
               "</Cdtr><CdtrAcct><Id><IBAN>DE44500105175407324931</IBAN></Id></CdtrAcct></RltdPties>" + mehr +
               "<RmtInf><Ustrd>" + ustrd + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    };
    const auto bericht = [](const std::string& eintraege, const char* encoding = "UTF-8") {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n"
               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt><GrpHdr>"
               "<MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id><IBAN>DE02100999010001234567</IBAN></Id></Acct>\n" +
               eintraege + "</Rpt></BkToCstmrAcctRpt></Document>\n";
    };
    std::string gross = "<AddtlTxInf>";
    for (int i = 0; i < 100000; ++i)
        gross += "<a/>";
    gross += "</AddtlTxInf>";
    const std::string miete = eintrag("1.50", "Miete M&auml;rz", gross);
    struct Case {
        const char* what;
        std::string zuerst;       // a page fetched first, whose turnovers this version stores
        std::string seite;
        int32_t betrag;           // the line an earlier reading stored: amount,
        const char* verwendung;   // purpose as it read it,
        int32_t lesart;           // its mark
    };
    const Case kCases[] = {
        {"beside an entry a line of this version equals", bericht(miete),
         bericht(miete + eintrag("1.50", "Abschlag M&auml;rz", "")), -150, "Abschlag M rz", 0},
        {"as an entry only a line of the version before waits for", "",
         bericht(eintrag("7.77", "Beitrag 10 \xA4", gross), "ISO-8859-15"), -777, "Beitrag 10 \xA4",
         CBankingItem::kLesartCamtLatin1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const DWORD id = AddKonto("camt");
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        CString fehler;
        if (!c.zuerst.empty()) {
            bank.pages = {c.zuerst};
            ASSERT_TRUE(Run(konto, fehler)) << fehler.GetString();
        }
        // As that version read the entry and stored it.
        XJsonValue record;
        record.SetMemberString("type", "umsatz");
        record.SetMemberString("indikator", "DBIT");
        record.SetMemberInt("betrag", c.betrag);
        record.SetMemberString("waehrung", "EUR");
        record.SetMemberBool("haben", false);
        record.SetMemberString("datum", "2025-03-11");
        record.SetMemberString("zahlerkto", "DE44500105175407324931");
        record.SetMemberString("auftraggeber", "Verein");
        record.SetMemberString("verwendung", c.verwendung);
        FinUmsatz alt;
        CamtRecordToFinUmsatz(record, alt);
        CBankingItem gespeichert;
        FinUmsatzToBankingItem(alt, gespeichert);
        gespeichert.m_kontoId = int32_t(id);
        gespeichert.m_quelle = CBankingItem::QUELLE_FINTS;
        gespeichert.m_lesart = c.lesart;
        ASSERT_TRUE(GetMainStore().InsertRecord(gespeichert, true));
        const size_t vorher = Umsaetze(id).size();

        bank.pages = {c.seite};
        konto.SetSessionPin("pin+9:x");
        CBankingRun run;
        run.Konto = &konto;
        size_t abgerufen = 0, gebaut = 0;
        AllocationWatch watch;
        run.VorHalt = [&](CBankingRun::Halt h) {
            if (h == CBankingRun::Halt::Abruf)
                abgerufen = watch.Bytes();
            else if (h == CBankingRun::Halt::Frueher)
                gebaut = watch.Bytes() - abgerufen;
        };
        CFinApi api;
        api.SetPlainHttpForLoopback(true);
        FinTsWorker(run, api);
        EXPECT_FALSE(run.Fehler) << run.FehlerText.GetString();
        EXPECT_EQ(Umsaetze(id).size(), vorher);   // the waiting line took its turnover
        EXPECT_GT(gebaut, 0u);
        EXPECT_LT(gebaut, size_t(2) << 20);        // the large entry's tree alone takes 3 MB
    }
}

// A camt.052 reader that makes of each document as many turnovers as its
// text names ("S" before the number: balances), without XML: the pages of
// a statement beyond the limit stay quick to make and to read.
class CountedCamtParsers : public FinStatementParsers {
public:
    bool ParseCamtDocument(std::string_view text, const CamtRecordSink& sink, std::vector<CString>&, CString&,
                           const std::atomic<bool>*) override
    {
        const CString xml(text);
        const bool salden = xml[0] == 'S';
        XJsonValue record;
        record.SetMemberString("type", salden ? "saldo" : "umsatz");
        record.SetMemberString("datum", "2025-03-11");
        record.SetMemberInt("betrag", 1);
        for (int i = atoi(xml.GetString() + (salden ? 1 : 0)); i > 0; --i)
            if (!sink(record))
                return false;
        return true;
    }
    bool ParseMt940(FinStream&, const FinAuszugKonto&, std::vector<FinUmsatz>&, CString&, const std::atomic<bool>*) override
    {
        return false;
    }
};

// camt.052 pages are counted as they come as well: a statement of more
// turnovers, or more balances, than a fetch may hold is refused at the page
// that goes past the limit, the next page is not asked for, and nothing
// lands; one of just so many lands whole. (The limit lowered: the MT940
// fetch is tested at the real limit.)
TEST_F(FinTsWorkerTest, CamtStatementBeyondTheLimitIsRefused)
{
    constexpr int kLimit = 1000;
    bank.statementFormat = "camt";
    struct Case {
        std::vector<std::string> pages;
        bool ok;
        int requests;
        UINT grund = 29395;
    };
    const Case kCases[] = {
        {{"250", "250", "250", "250", "1", "1"}, false, 5},   // one past the limit on the fifth page
        {{"250", "250", "250", "250"}, true, 4},              // just so many
        {{"S250", "S250", "S250", "S250", "S1", "S1"}, false, 5, 29398},   // balances
        {{"S250", "S250", "S250", "S250", "1"}, true, 5},
    };
    CountedCamtParsers parsers;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pages.size());
        bank.pages = c.pages;
        const DWORD id = AddKonto("camt");
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        const size_t before = bank.Requests().size();
        CString fehler;
        EXPECT_EQ(Run(konto, fehler, &parsers, kLimit), c.ok) << fehler.GetString();
        int statements = 0;
        const std::vector<FakeFinRequest> requests = bank.Requests();
        for (size_t i = before; i < requests.size(); ++i)
            statements += requests[i].Has("HKCAZ") ? 1 : 0;
        EXPECT_EQ(statements, c.requests);
        EXPECT_EQ(Umsaetze(id).size(), c.ok ? size_t(c.pages[0][0] == 'S' ? 1 : kLimit) : 0u);
        if (c.ok)
            continue;
        CString want;
        FormatStringId(want, 29312, LoadStringId(c.grund).GetString());
        EXPECT_EQ(fehler.Find("10005,"), 0) << fehler.GetString();
        EXPECT_NE(fehler.Find(want), -1) << fehler.GetString();
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
    }
}

// The pages of a statement keep no more bytes than a statement file may
// hold: a bank that sends more, in MT940 (here balances alone) or camt.052,
// is refused at the page that goes past it, the next page is not asked
// for, and nothing lands. (The bytes lowered: pages of 128 MB are slow to
// make.)
TEST_F(FinTsWorkerTest, StatementBeyondTheBytesIsRefused)
{
    constexpr size_t kBytes = 1 << 20;
    std::string salden;   // some 300 KB
    while (salden.size() < 300 * 1024)
        salden += ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:1\r\n:60F:C250311EUR1,00\r\n"
                  ":62F:C250311EUR1,00\r\n-\r\n";
    struct Case {
        const char* format;
        std::vector<std::string> pages;
        int requests;   // the fourth page goes past 1 MB
    };
    const Case kCases[] = {
        {"940", {salden, salden, salden, salden, salden}, 4},
        {"camt", {"6000", "6000", "6000", "6000", "6000"}, 4},   // records of some 50 bytes
    };
    CountedCamtParsers parsers;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.format);
        bank.statementFormat = c.format;
        bank.pages = c.pages;
        const DWORD id = AddKonto(c.format);
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, id));
        const size_t before = bank.Requests().size();
        CString fehler;
        EXPECT_FALSE(Run(konto, fehler, &parsers, CFinApi::kMaxUmsaetze, kBytes));
        int statements = 0;
        const std::vector<FakeFinRequest> requests = bank.Requests();
        for (size_t i = before; i < requests.size(); ++i)
            statements += requests[i].Has("HKKAZ") || requests[i].Has("HKCAZ") ? 1 : 0;
        EXPECT_EQ(statements, c.requests);
        EXPECT_TRUE(requests.back().Has("HKEND"));
        CString want;
        FormatStringId(want, 29312, LoadStringId(29337).GetString());
        EXPECT_EQ(fehler.Find("10005,"), 0) << fehler.GetString();
        EXPECT_NE(fehler.Find(want), -1) << fehler.GetString();
        EXPECT_TRUE(Umsaetze(id).empty());
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
    }
    // The text names the bytes the program holds to.
    EXPECT_NE(LoadStringId(29337).Find(CString(std::to_string(CFinApi::kMaxBytes >> 20).c_str()) + " MB"), -1);
}

// Settings that do not load give the account-data error without a request.
TEST_F(FinTsWorkerTest, IncompleteSettingsAreRefused)
{
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_FINTS;
    CBankingRun run;
    run.Konto = &konto;
    CFinApi api;
    FinTsWorker(run, api);
    EXPECT_TRUE(run.Fehler);
    EXPECT_EQ(run.FehlerCode, 10001);
    EXPECT_EQ(run.FehlerText.Find("Die Kontodaten sind nicht"), 0);
    EXPECT_TRUE(bank.Requests().empty());
}

}  // namespace
