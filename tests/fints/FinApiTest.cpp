// The FinTS client against a fake bank on 127.0.0.1: set-up with TAN
// procedure choice, automatic corrections, chipTAN and decoupled TAN steps,
// balance and paged statements in MT940 and camt.052, and failures.
#include "fints/FinApi.h"
#include "fints/FinApiConfig.h"
#include "fints/FinChallenge.h"
#include "fints/FinHttp.h"
#include "fints/FinLog.h"
#include "fints/FinUmsatz.h"
#include "fints/FinVariableTable.h"
#include "fints/FlickerCode.h"
#include "fints/Mt940Parser.h"
#include "foundation/Translate.h"
#include "tests/fints/FakeFinBank.h"
#include "tests/fints/FinTestMessages.h"
#include "tests/fints/Mt940Beispiel.h"
#include "tests/foundation/JsonBound.h"
#include "tests/foundation/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The callbacks as a user would answer them, recorded for the tests.
class TestFinApi : public CFinApi {
public:
    TestFinApi()
    {
        SetPlainHttpForLoopback(true);
        SetStatusPollInterval(10);
        ProduktText = "Tarvelio10 10.00";
    }

    bool GetTan() override
    {
        ++tanQuestions;
        challenges.push_back(TanRequest.Challenge.Text);
        flicker.push_back(BuildFlickerCode(TanRequest.Challenge));
        hhdVersions.push_back(TanRequest.Challenge.HhdVersion);
        procedureLists.push_back(TanRequest.VerfahrenListe.GetSize());
        if (TanRequest.VerfahrenListe.Find(TanRequest.Verfahren).GetKind() == FinTanItem::KIND_DECOUPLED) {
            // A decoupled procedure: wait for the status poller, as the dialog does.
            if (cancelDecoupled)
                return false;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (TanRequest.Status.load() == 1 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            decoupledStatus = TanRequest.Status.load();
            return true;
        }
        if (switchTo != 0) {
            TanRequest.Verfahren = switchTo;
            switchTo = 0;
            return false;
        }
        TanRequest.Tan = tan.c_str();
        return !tan.empty();
    }
    bool SelectiTan() override
    {
        ++procedureQuestions;
        offered = TanRequest.VerfahrenListe.GetSize();
        TanRequest.Verfahren = choose;
        return choose != 0;
    }
    bool SelectiMedium() override
    {
        ++mediumQuestions;
        TanRequest.TanMedium = TanRequest.MedienListe.GetAt(0).Name;
        return true;
    }

    std::string tan = "123456";
    int choose = 944;
    int switchTo = 0;
    bool cancelDecoupled = false;
    int tanQuestions = 0, procedureQuestions = 0, mediumQuestions = 0, offered = 0;
    int decoupledStatus = -1;
    std::vector<CString> challenges, flicker;
    std::vector<int32_t> hhdVersions;
    std::vector<int> procedureLists;
};

std::string Mt940Page(int n)
{
    const std::string day = std::to_string(10 + n);
    return ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:0000" + std::to_string(n) + "/001\r\n"
           ":60F:C2503" + day + "EUR1000,00\r\n"
           ":61:2503" + day + "03" + day + "DR10,00NDDTNONREF\r\n"
           ":86:105?00FOLGELASTSCHRIFT?20SVWZ+Seite " + std::to_string(n) + "?32Stadtwerke\r\n"
           ":62F:C2503" + day + "EUR990,00\r\n-\r\n";
}

std::string CamtPage(const char* balanceType, int cents, const char* date)
{
    char amount[32];
    std::snprintf(amount, sizeof amount, "%d.%02d", cents / 100, cents % 100);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt><Rpt>"
                       "<Acct><Id><IBAN>DE02100999010001234567</IBAN></Id></Acct>"
                       "<Bal><Tp><CdOrPrtry><Cd>") + balanceType + "</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">" + amount
           + "</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>" + date + "</Dt></Dt></Bal>"
             "<Ntry><Amt Ccy=\"EUR\">12.34</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>" + date + "</Dt></BookgDt>"
             "<NtryDtls><TxDtls><BkTxCd><Prtry><Cd>NDDT+105+00931</Cd></Prtry></BkTxCd>"
             "<Refs><EndToEndId>E2E-1</EndToEndId></Refs>"
             "<RltdPties><Cdtr><Pty><Nm>Stadtwerke</Nm></Pty></Cdtr></RltdPties>"
             "<RmtInf><Ustrd>Strom M\xC3\xA4rz</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>"
             "</Rpt></BkToCstmrAcctRpt></Document>";
}

class FinApiAgainstBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFinLogPath(m_folders.Path("protokoll.txt"));
        FinApiConfig c;
        c.produktId = "0123456789ABCDEF012345678";
        c.pinSecret = "00112233445566778899AABBCCDDEEFF";
        SetFinApiConfig(c);
    }
    void TearDown() override
    {
        SetFinLogPath(nullptr);
        SetFinApiConfig(FinApiConfig());
        // Whatever went wrong: the PIN and the TAN never reach the log.
        const std::string log = Log();
        EXPECT_EQ(log.find("pin+9:x"), std::string::npos);
        EXPECT_EQ(log.find("pin?+9?:x"), std::string::npos);
        EXPECT_EQ(log.find("123456"), std::string::npos);
    }
    void ClearLog() { std::ofstream(GetFinLogPath().GetString(), std::ios::binary | std::ios::trunc); }
    std::string Log()
    {
        std::ifstream f(GetFinLogPath().GetString(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // An account that was set up before: system id, procedure and SEPA data known.
    FinKontoDaten SetUpKonto(int procedure)
    {
        FinKontoDaten s = TestKonto(bank.Url().c_str());
        s.m_kundensystemId = bank.systemId.c_str();
        s.m_tanVerfahren = procedure;
        s.m_tanVerfahrenVersion = 7;
        for (const FakeFinProcedure& p : bank.procedures)
            if (p.code == procedure) {
                s.m_tanVerfahrenId = p.id.c_str();
                s.m_tanVerfahrenName = p.name.c_str();
                s.m_tanVerfahrenZka = p.zka.c_str();
            }
        s.m_sepaStatus = 1;
        s.m_umsatzVon = CDatum(1, 3, 2025);
        s.m_bpdVersion = 7;
        s.m_updVersion = 3;
        return s;
    }
    /// An MT940 fetch of the bank's \p pages: every record of it, a line
    /// each, or "refused: " and the reason.
    std::string FetchMt940(const std::vector<std::string>& pages)
    {
        bank.pages = pages;
        ClearLog();
        FinKontoDaten s = SetUpKonto(942);
        s.m_umsatzFormat = "940";
        FinUmsatzArray u;
        const bool ok = api.FetchUmsaetze(s, u);
        std::string out = ok ? "" : "refused: ";
        for (int i = 0; !ok && i < s.m_meldungen.GetSize(); ++i)
            out += s.m_meldungen[i].str() + "\n";
        for (int i = 0; i < u.count; ++i) {
            CString line;
            const FinUmsatz& r = u[i];
            line.Format("%d %d %s %d %d %d %d %s/%s %s [%s] [%s] [%s]\n", r.kind, r.credit, r.date.GetString(),
                        r.amount, r.balance, r.statementNumber, r.bookingCode, r.payerBankCode.GetString(),
                        r.payerAccount.GetString(), r.currency.GetString(), r.purpose.GetString(),
                        r.payerName.GetString(), r.bookingText.GetString());
            out += line.str();
        }
        return out;
    }

    TestFolders m_folders;
    FakeFinBank bank;
    TestFinApi api;
};

using V = std::vector<std::string>;

} // namespace

TEST_F(FinApiAgainstBank, SetupChoosesTheProcedure)
{
    FinKontoDaten s = TestKonto(bank.Url().c_str());
    ASSERT_TRUE(api.SetupZugang(s)) << (s.m_meldungen.IsEmpty() ? "" : s.m_meldungen[0].GetString());
    // First login with the one-step procedure brings BPD, UPD and the system
    // id; the user picks the app procedure; the second dialog fetches SEPA data.
    EXPECT_EQ(bank.Jobs(), (V{"HKIDN+HKVVB+HKSYN", "HKEND", "HKIDN+HKVVB+HKTAN(4)", "HKSPA", "HKEND"}));
    EXPECT_EQ(api.procedureQuestions, 1);
    EXPECT_EQ(api.offered, 2);
    EXPECT_EQ(s.m_tanVerfahren, 944);
    EXPECT_EQ(s.m_tanVerfahrenId, "APP-DEC");
    EXPECT_EQ(s.m_tanVerfahrenName, "SecureApp");
    EXPECT_EQ(s.m_tanVerfahrenZka, "Decoupled");
    EXPECT_EQ(s.m_tanVerfahrenVersion, 7);
    EXPECT_EQ(s.m_kundensystemId, "SYS-4711");
    EXPECT_EQ(s.m_sepaStatus, 1);
    EXPECT_EQ(s.m_bic, "BEISDEHHXXX");
    EXPECT_EQ(s.m_bpdVersion, 7);
    EXPECT_EQ(s.m_updVersion, 3);
    EXPECT_EQ(s.m_umsatzFormat, "camt");  // format is only taken by a fetch
    ASSERT_EQ(s.m_weitereKonten.GetSize(), 1);
    EXPECT_EQ(s.m_weitereKonten[0], "1234567");

    const std::vector<FakeFinRequest> requests = bank.Requests();
    // Every message carries the PIN, the product id and consistent numbers.
    for (const FakeFinRequest& r : requests) {
        EXPECT_EQ(r.pin, "pin+9:x");
        EXPECT_EQ(r.contentType, "application/octet-stream");
        EXPECT_EQ(r.body.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(requests[0].dialogId, "0");
    EXPECT_EQ(requests[0].messageNumber, 1);
    EXPECT_EQ(requests[1].dialogId, "DLG-1");
    EXPECT_EQ(requests[1].messageNumber, 2);
    EXPECT_EQ(requests[0].Seg("HKVVB").GetText(5), "0123456789ABCDEF012345678");
    EXPECT_EQ(requests[0].Seg("HKIDN").GetText(3), "USER1");  // the user id stands in for the customer id
    EXPECT_EQ(requests[3].itan, "944");
    EXPECT_EQ(requests[2].Seg("HKIDN").GetText(4), "SYS-4711");

    // The settings survive their list form.
    CStringArray list;
    s.SaveToList(list);
    FinKontoDaten back;
    ASSERT_TRUE(back.LoadFromList(list));
    EXPECT_EQ(back.m_tanVerfahren, 944);
    EXPECT_EQ(back.m_eingabePin, "");
}

TEST_F(FinApiAgainstBank, CorrectionsFollowTheBank)
{
    // A stored procedure the bank no longer allows (9050 with 9200 and 3920):
    // the client falls back to the one-step procedure and takes the only
    // procedure the bank names, with its TAN medium.
    bank.allowed = {942};
    FinKontoDaten s = SetUpKonto(930);
    FinHttp http;
    FinVariableTable t;
    ASSERT_TRUE(api.AutoCorrect(s, http, t));
    EXPECT_EQ(s.m_tanVerfahren, 942);
    EXPECT_EQ(s.m_tanMedium, "Karte 1234");  // chipTAN needs a medium: asked in a dialog of its own
    EXPECT_EQ(s.m_geaendert, 1);
    EXPECT_EQ(api.procedureQuestions, 0);
    EXPECT_EQ(api.mediumQuestions, 0);  // one medium needs no question
    EXPECT_EQ(bank.Jobs(), (V{"HKIDN+HKVVB+HKTAN(4)", "HKIDN+HKVVB", "HKIDN+HKVVB+HKTAN(4)", "HKTAB", "HKEND"}));
    EXPECT_EQ(bank.Requests()[2].Seg("HKTAN").GetText(3), "HKTAB");
    EXPECT_NE(Log().find("AutoCorrect: Neues Tan-Verfahren w\xE4hlen"), std::string::npos);
    api.EndDialog(http, t);
}

TEST_F(FinApiAgainstBank, StaleSystemIdAndMovedServer)
{
    // The first server has moved: it names its successor in HIKOM, and it
    // no longer knows the stored system id either.
    FakeFinBank old;
    old.hook = [&](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
        std::string url = bank.Url();
        std::string escaped;
        for (char c : url)
            escaped += (c == ':' ? "?:" : std::string(1, c));
        return b.Reply(r, FakeFinBank::Hirmg("9050", "Fehler.") + "HIRMS:3:2:3+9210::Kundensystem-ID ung\xFCltig.'"
                              + "HIKOM:4:4+280:10099901+1+3:" + escaped + "'");
    };
    FinKontoDaten s = SetUpKonto(944);
    s.m_serverUrl = old.Url().c_str();
    s.m_kundensystemId = "STALE";  // the bank no longer knows it: 9210
    FinHttp http;
    FinVariableTable t;
    ASSERT_TRUE(api.AutoCorrect(s, http, t)) << s.m_meldungen[0].GetString();
    EXPECT_EQ(s.m_serverUrl, bank.Url().c_str());
    EXPECT_EQ(s.m_kundensystemId, "SYS-4711");
    EXPECT_EQ(s.m_geaendert, 1);
    EXPECT_EQ(old.Jobs(), (V{"HKIDN+HKVVB+HKTAN(4)", "HKIDN+HKVVB+HKTAN+HKSYN(4)"}));
    EXPECT_EQ(bank.Jobs(), (V{"HKIDN+HKVVB+HKTAN+HKSYN(4)"}));
    api.EndDialog(http, t);
}

// A moved server is followed only to an HTTPS address (or, in the tests, to
// this computer), and the move is written to the banking log.
TEST_F(FinApiAgainstBank, MovedServerOnlyOverHttps)
{
    std::string httpsUrl = bank.Url();
    httpsUrl.replace(0, httpsUrl.find("://"), "HTTPS");
    std::string bare = bank.Url();
    bare.erase(0, bare.find("://") + 3);
    const struct {
        std::string hikom;
        std::string followedTo;  // "" not followed
    } cases[] = {
        {httpsUrl, httpsUrl},
        {bare, "https://" + bare},
        {bank.Url(), bank.Url()},  // plain HTTP to this computer, as the tests allow
        {"http://fints.example.invalid/pintan", ""},
        {"ftp://fints.example.invalid/pintan", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hikom);
        ClearLog();
        FakeFinBank old;
        old.hook = [&](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
            std::string escaped;
            for (char ch : c.hikom)
                escaped += (ch == ':' ? "?:" : std::string(1, ch));
            return b.Reply(r, FakeFinBank::Hirmg("9050", "Fehler.") + "HIRMS:3:2:3+9800::Dialog abgebrochen.'"
                                  + "HIKOM:4:4+280:10099901+1+3:" + escaped + "'");
        };
        FinKontoDaten s = SetUpKonto(944);
        const CString oldUrl = old.Url().c_str();
        s.m_serverUrl = oldUrl;
        FinHttp http;
        FinVariableTable t;
        const bool ok = api.AutoCorrect(s, http, t);
        const std::string log = Log();
        if (c.followedTo.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(s.m_serverUrl, oldUrl);
            EXPECT_NE(log.find("new server address " + c.hikom + " not followed"), std::string::npos);
            EXPECT_EQ(old.Requests().size(), 1u);
        } else {
            EXPECT_TRUE(ok) << s.m_meldungen.GetSize();
            EXPECT_EQ(s.m_serverUrl, c.followedTo.c_str());
            EXPECT_NE(log.find("moved its server from " + old.Url() + " to " + c.followedTo), std::string::npos);
            api.EndDialog(http, t);
        }
    }
}

TEST_F(FinApiAgainstBank, StrongAuthenticationSwitchesFinTs3On)
{
    int logins = 0;
    bank.hook = [&](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
        if (!r.Has("HKIDN") || logins++ > 0)
            return std::nullopt;
        return b.Reply(r, FakeFinBank::Hirmg("9050", "Fehler.") + "HIRMS:3:2:2+9075::Starke Kundenauthentifizierung "
                                                                  "notwendig.'");
    };
    FinKontoDaten s = SetUpKonto(999);
    s.m_hbciVersion = 220;
    s.m_psd2 = 0;
    bank.oneStepAllowed = true;
    bank.allowed = {999};
    FinHttp http;
    FinVariableTable t;
    ASSERT_TRUE(api.AutoCorrect(s, http, t));
    EXPECT_EQ(s.m_hbciVersion, 300);
    EXPECT_EQ(s.m_psd2, 1);
    const std::vector<FakeFinRequest> requests = bank.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Seg("HNSHK").version, 3);
    EXPECT_EQ(requests[1].Seg("HNSHK").version, 4);
    api.EndDialog(http, t);
}

TEST_F(FinApiAgainstBank, ChipTanBalanceAndMt940Pages)
{
    bank.pages = {Mt940Page(1), Mt940Page(2), Mt940Page(3)};
    bank.tanJobs = {"HKSAL"};
    FinKontoDaten s = SetUpKonto(942);
    s.m_tanMedium = "Karte 1234";
    s.m_umsatzFormat = "940";
    FinUmsatzArray u;
    ASSERT_TRUE(api.FetchUmsaetze(s, u)) << s.m_meldungen[0].GetString();
    EXPECT_EQ(bank.Jobs(), (V{"HKIDN+HKVVB+HKTAN(4)", "HKSAL+HKTAN(4)", "HKTAN(2)", "HKKAZ", "HKKAZ", "HKKAZ",
                              "HKEND"}));
    // The challenge: its text cleaned, its HHD UC data as a flicker code.
    ASSERT_EQ(api.tanQuestions, 1);
    EXPECT_EQ(api.challenges[0], "Bitte Flickercode abtasten und TAN eingeben.<br><b>Betrag</b> pr\xFC" "fen");
    EXPECT_EQ(api.flicker[0], "138401876543210512345678904531352C303048");
    EXPECT_EQ(api.hhdVersions[0], 1);  // the procedure HHD1.4 reaches the code builder
    EXPECT_EQ(api.TanRequest.Tan, "");  // the TAN is spent
    const std::vector<FakeFinRequest> requests = bank.Requests();
    EXPECT_EQ(requests[1].Seg("HKTAN").version, 7);
    EXPECT_EQ(requests[1].Seg("HKTAN").GetText(12), "Karte 1234");  // the medium in its place
    EXPECT_EQ(requests[2].tan, "123456");
    EXPECT_EQ(requests[2].Seg("HKTAN").GetText(6), "REF-1");
    EXPECT_EQ(requests[3].tan, "");  // only the submission carries it
    EXPECT_EQ(requests[3].Seg("HKKAZ").GetText(4), "20250301");
    EXPECT_EQ(requests[3].Seg("HKKAZ").GetText(7), "");
    EXPECT_EQ(requests[4].Seg("HKKAZ").GetText(7), "P1");
    EXPECT_EQ(requests[5].Seg("HKKAZ").GetText(7), "P2");
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].messageNumber, static_cast<int>(i) + 1);

    EXPECT_EQ(s.m_saldo, 123456);
    EXPECT_EQ(u.balance, 123456);
    EXPECT_EQ(s.m_waehrung, "EUR");
    EXPECT_EQ(s.m_umsatzFormat, "940");
    // Three pages of one balance, one turnover and one closing balance.
    ASSERT_EQ(u.count, 9);
    EXPECT_EQ(u[1].kind, 2);
    EXPECT_EQ(u[1].amount, -1000);
    EXPECT_EQ(u[1].payerName, "Stadtwerke");
    EXPECT_EQ(u[4].purpose, "SVWZ+Seite 2");
    EXPECT_EQ(u[8].kind, 1);
    EXPECT_EQ(u[8].balance, 99000);

    // The log shows the exchange with PIN and TAN masked.
    const std::string log = Log();
    EXPECT_NE(log.find("pelmarot hbciapi - 525"), std::string::npos);
    EXPECT_NE(log.find("Tarvelio10 10.00"), std::string::npos);
    EXPECT_NE(log.find("ANTWORT VON BANK"), std::string::npos);
    EXPECT_NE(log.find("++PPPPPPP:TTTTTT'"), std::string::npos);
}

// A bank may cut the statement between its pages at any byte, and send a
// page in several segments: the fetch joins them as sent and stores what
// one page of the whole statement gives, every text included. The cuts: a
// spread of places, every one around a turnover's and a details' tag, a
// line end inside details, a details line that begins with a colon, the
// closing balance and the "-" line; pages of 200 and 333 bytes; each
// statement a page without its last line end; tags cut by the bank's own
// line ends; pages in segments, cut inside a tag too.
TEST_F(FinApiAgainstBank, Mt940CutAnywhereLandsAsInOnePage)
{
    bank.tanJobs = {};
    const std::string whole = Mt940ZehnUmsaetze("\r\n", "10099901/0001234567");
    const auto fetch = [this](const std::vector<std::string>& pages) { return FetchMt940(pages); };
    const std::string want = fetch({whole});
    ASSERT_EQ(std::count(want.begin(), want.end(), '['), 3 * 14) << want;   // ten turnovers, four balances
    ASSERT_NE(want.find("[SVWZ+Karte 4 Kiosk am Bahnhof 28.03.2025 12:08 Karten\nzahlung]"), std::string::npos) << want;

    std::set<size_t> cuts;
    for (size_t at = 37; at < whole.size(); at += 97)
        cuts.insert(at);
    for (const char* mark : {"\r\n:61:", "\r\n:86:", "\r\n?21MREF", "\r\n:08 Karten", "\r\n:62F:", "\r\n-\r\n"}) {
        const size_t at = whole.find(mark);
        ASSERT_NE(at, std::string::npos) << mark;
        for (size_t k = at; k <= at + 6; ++k)
            cuts.insert(k);
    }
    for (const size_t k : cuts)
        EXPECT_EQ(fetch({whole.substr(0, k), whole.substr(k)}), want) << "cut at " << k << ": " << whole.substr(k, 12);

    for (const size_t step : {size_t(200), size_t(333)}) {
        std::vector<std::string> pages;
        for (size_t at = 0; at < whole.size(); at += step)
            pages.push_back(whole.substr(at, step));
        EXPECT_EQ(fetch(pages), want) << step;
    }
    const size_t zweite = whole.find("-\r\n") + 3;
    EXPECT_EQ(fetch({whole.substr(0, zweite - 2), whole.substr(zweite, whole.size() - zweite - 2)}), want) << "\"-\"";
    std::string geschnitten = whole;
    for (const auto& [tag, cut] : std::vector<std::pair<std::string, std::string>>{
             {"\r\n:86:166", "\r\n:\r\n86:166"}, {"\r\n:61:2503280328", "\r\n:6\r\n1:2503280328"},
             {"\r\n:62F:C250329", "\r\n:62F\r\n:C250329"}})
        geschnitten.replace(geschnitten.find(tag), tag.size(), cut);
    EXPECT_EQ(fetch({geschnitten}), want) << "tags cut by the bank's line ends";

    const size_t tag = whole.find(":61:", whole.find(":20:", 1)) + 2;
    // A form feed parts a page into HIKAZ segments.
    EXPECT_EQ(fetch({whole.substr(0, zweite) + "\f" + whole.substr(zweite)}), want) << "two statements in two segments";
    EXPECT_EQ(fetch({whole.substr(0, 100) + "\f" + whole.substr(100, tag - 100),
                     whole.substr(tag, 50) + "\f" + whole.substr(tag + 50)}),
              want)
        << "two pages in segments, cut inside a tag";
}

// Card payments whose purposes hold their times, the details wrapped by the
// bank right before a time's colon: the statement cut between two pages at
// every byte around each line that begins at a colon and at a spread of
// places, in pages of 200 bytes, in two segments, and written with "@@"
// lines from its first byte on or not; the same statement with its details
// on one line cut by a bank's page size at every byte around each time's
// colon: the fetch stores what the statement in one page gives, every text
// included.
TEST_F(FinApiAgainstBank, CardPaymentTimesCutAnywhereLandAsInOnePage)
{
    bank.tanJobs = {};
    const std::string whole = Mt940Kartenzahlungen("\r\n", true, "10099901/0001234567");
    const std::string want = FetchMt940({Mt940Kartenzahlungen("\r\n", false, "10099901/0001234567")});
    ASSERT_EQ(std::count(want.begin(), want.end(), '['), 3 * 14) << want;   // ten turnovers, four balances
    ASSERT_NE(want.find("[SVWZ+Kartenzahlung giroca 2025-12-01T16:26:37 Fo\nlgenr. 007]"), std::string::npos) << want;
    EXPECT_EQ(FetchMt940({whole}), want);

    std::set<size_t> cuts;
    for (size_t at = 11; at < whole.size(); at += 89)
        cuts.insert(at);
    // Around each line that begins with a colon but a turnover's or its
    // details': ":26:37", ":13", the notes' ":20:00", the head's fields.
    for (size_t at = whole.find("\r\n:"); at != std::string::npos; at = whole.find("\r\n:", at + 1))
        if (whole.compare(at + 2, 4, ":61:") != 0 && whole.compare(at + 2, 4, ":86:") != 0)
            for (size_t k = at; k <= at + 5; ++k)
                cuts.insert(k);
    ASSERT_GT(cuts.size(), 120u);
    for (const size_t k : cuts)
        ASSERT_EQ(FetchMt940({whole.substr(0, k), whole.substr(k)}), want) << "cut at " << k << ": " << whole.substr(k, 12);
    const std::string einzeilig = Mt940Kartenzahlungen("\r\n", false, "10099901/0001234567");
    for (size_t at = einzeilig.find('T', einzeilig.find(":86:")); at != std::string::npos;
         at = einzeilig.find('T', at + 1)) {
        const size_t colon = at + 3;
        if (colon >= einzeilig.size() || einzeilig[colon] != ':')
            continue;   // no time's "Thh:"
        for (size_t k = colon; k <= colon + 3; ++k)
            ASSERT_EQ(FetchMt940({einzeilig.substr(0, k), einzeilig.substr(k)}), want)
                << "one line, cut at " << k << ": " << einzeilig.substr(k, 12);
    }
    std::vector<std::string> pages;
    for (size_t at = 0; at < whole.size(); at += 200)
        pages.push_back(whole.substr(at, 200));
    EXPECT_EQ(FetchMt940(pages), want) << "pages of 200 bytes";
    const size_t zeit = whole.find(":13:13 KFN");
    // A form feed parts a page into HIKAZ segments.
    EXPECT_EQ(FetchMt940({whole.substr(0, zeit) + "\f" + whole.substr(zeit)}), want) << "two segments";
    std::string at = Mt940Kartenzahlungen("@@", true, "10099901/0001234567");
    EXPECT_EQ(FetchMt940({at}), want) << "\"@@\" lines";
    EXPECT_EQ(FetchMt940({at.substr(2)}), want) << "\"@@\" lines, not from the first byte on";
}

// A page that the bank cuts right before text of a purpose that looks like
// a field (":61:", ":86:", ":62F:" inside its line, the "-" that ends it)
// goes on in that text: joined as sent, the pages give what the statement
// in one page gives, every text included. A line end at the join would
// make that text a field of its own.
TEST_F(FinApiAgainstBank, AFieldInAPurposeRightAfterAPageCutStaysText)
{
    bank.tanJobs = {};
    const std::string whole = Mt940FeldtexteImZweck("10099901/0001234567");
    const std::string want = FetchMt940({whole});
    ASSERT_EQ(std::count(want.begin(), want.end(), '['), 3 * 6) << want;   // four turnovers, two balances
    for (const char* text : {"[SVWZ+Rechnung :61: vom 28.03.\nKunde Nord]", "[Gebuehr laut :86: Ihres Vertrags]",
                             "[Saldo vom 31.03. laut :62F:C250331EUR1000,00 bestaetigt]", "[SVWZ+Miete April 500,-]"})
        ASSERT_NE(want.find(text), std::string::npos) << text << "\n" << want;
    for (const char* mark : {":61: vom", ":86: Ihres", ":62F:C250331", "-\r\n:62F:"}) {
        const size_t at = whole.find(mark);
        ASSERT_NE(at, std::string::npos) << mark;
        for (size_t k = at; k <= at + 3; ++k)
            EXPECT_EQ(FetchMt940({whole.substr(0, k), whole.substr(k)}), want) << "cut at " << whole.substr(k, 12);
    }
}

// Statement bytes from which no statement can be read refuse the fetch,
// nothing taken: a statement's head alone, interim reports alone, a "-"
// alone. A page of line ends alone brings no statement, as one without its
// statement does.
TEST_F(FinApiAgainstBank, BytesWithoutAStatementAreRefused)
{
    bank.tanJobs = {};
    const std::string kopf = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n";
    CString grund, zeile, ohneSalden, keiner;
    FormatStringId(grund, 29955);
    FormatStringId(zeile, 29957, 3, grund.GetString());
    FormatStringId(ohneSalden, 29312, zeile.GetString());
    FormatStringId(keiner, 29312, LoadStringId(29355).GetString());
    const struct {
        const char* what;
        std::string page;
        CString reason;   // empty: nothing stored, no error
    } kCases[] = {
        {"a head alone", kopf, ohneSalden},
        {"interim reports alone", kopf + ":34F:EUR0,\r\n:13D:2503111200+0100\r\n:61:250311D9,00NMSC\r\n"
                                         ":86:105?20vorgemerkt\r\n:90D:1EUR9,00\r\n:90C:0EUR0,\r\n-\r\n",
         keiner},
        {"\"-\" alone", "-\r\n", keiner},
        {"line ends alone", "\r\n\r\n", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string got = FetchMt940({c.page});
        if (c.reason.IsEmpty()) {
            EXPECT_EQ(got, "");
            continue;
        }
        EXPECT_NE(got.find("\n10005," + c.reason.str() + "\n"), std::string::npos) << got;
        EXPECT_EQ(got.find('['), std::string::npos);
    }
}

TEST_F(FinApiAgainstBank, WrongTanFailsTheJob)
{
    bank.pages = {Mt940Page(1)};
    api.tan = "999999";
    FinKontoDaten s = SetUpKonto(942);
    s.m_umsatzFormat = "940";
    FinUmsatzArray u;
    EXPECT_FALSE(api.FetchUmsaetze(s, u));
    ASSERT_FALSE(s.m_meldungen.IsEmpty());
    EXPECT_EQ(s.m_meldungen[0], "9050,Teilweise fehlerhaft.");
    EXPECT_EQ(s.m_meldungen[s.m_meldungen.GetSize() - 1], "9941,TAN ung\xFCltig.");
}

TEST_F(FinApiAgainstBank, DecoupledApprovalAndCamtPages)
{
    bank.statementFormat = "camt";
    bank.tanJobs = {"HKCAZ"};
    bank.scaOnInit = true;
    bank.pages = {CamtPage("OPBD", 50000, "2025-03-10"), CamtPage("CLBD", 98766, "2025-03-12")};
    FinKontoDaten s = SetUpKonto(944);
    s.m_ohneSaldo = 1;  // the balance comes from the statement
    FinUmsatzArray u;
    ASSERT_TRUE(api.FetchUmsaetze(s, u)) << s.m_meldungen[0].GetString() << "\n" << ::testing::PrintToString(bank.Jobs());
    // Login and the first page each wait for the app: three status requests each.
    EXPECT_EQ(bank.Jobs(), (V{"HKIDN+HKVVB+HKTAN(4)", "HKTAN(S)", "HKTAN(S)", "HKTAN(S)", "HKCAZ+HKTAN(4)",
                              "HKTAN(S)", "HKTAN(S)", "HKTAN(S)", "HKCAZ+HKTAN(4)", "HKEND"}));
    EXPECT_EQ(api.tanQuestions, 2);
    EXPECT_EQ(api.decoupledStatus, 2);
    EXPECT_EQ(api.TanRequest.StatusLaeuft.load(), 0);
    const std::vector<FakeFinRequest> requests = bank.Requests();
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].messageNumber, static_cast<int>(i) + 1);
    EXPECT_EQ(requests[4].Seg("HKCAZ").GetText(5), "20250301");
    EXPECT_EQ(requests[8].Seg("HKCAZ").GetText(8), "P1");

    // Two pages: the closing balance (the opening one is skipped) and two entries.
    ASSERT_EQ(u.count, 3);
    EXPECT_EQ(u[0].kind, 2);
    EXPECT_EQ(u[0].amount, -1234);
    EXPECT_EQ(u[0].credit, 0);
    EXPECT_EQ(u[0].bookingCode, 105);
    EXPECT_EQ(u[0].payerName, "Stadtwerke");
    EXPECT_EQ(u[0].purpose, "SVWZ+Strom M\xE4rz\nEREF+E2E-1");
    EXPECT_EQ(u[0].extended, 1);
    EXPECT_EQ(u[1].kind, 1);
    EXPECT_EQ(u.balance, 0);  // no balance query
    EXPECT_EQ(s.m_saldo, 98766);
    EXPECT_EQ(s.m_waehrung, "EUR");
    EXPECT_EQ(s.m_umsatzFormat, "camt");
}

// Only a camt page that a version before the XML reader may have read
// otherwise (here: an entity of HTML in it) is kept beside the turnovers,
// and its turnovers name it and their entry there; a page read as it was
// read before costs nothing beyond its turnovers. A statement of no such
// page keeps none.
TEST_F(FinApiAgainstBank, OnlyAPageAnEarlierVersionMayHaveReadOtherwiseIsKept)
{
    bank.statementFormat = "camt";
    bank.tanJobs = {};
    const std::string plain = CamtPage("CLBD", 98766, "2025-03-11");
    std::string anders = CamtPage("CLBD", 98766, "2025-03-12");
    anders.replace(anders.find("Strom M\xC3\xA4rz"), 11, "Strom M&auml;rz");
    for (const bool mitAnderem : {false, true}) {
        SCOPED_TRACE(mitAnderem);
        bank.pages = mitAnderem ? std::vector<std::string>{plain, anders} : std::vector<std::string>{plain, plain};
        FinKontoDaten s = SetUpKonto(942);
        s.m_ohneSaldo = 1;
        FinUmsatzArray u;
        ASSERT_TRUE(api.FetchUmsaetze(s, u)) << s.m_meldungen[0].GetString();
        ASSERT_EQ(u.count, 4);   // a balance and an entry of each page
        EXPECT_EQ(u.camt.size(), mitAnderem ? 1u : 0u);
        if (mitAnderem) {
            EXPECT_EQ(u.camt[0].str(), anders);
        }
        for (int i = 0; i < u.count; ++i) {
            const bool zweite = u[i].date == "2025-03-12" && u[i].kind == 2;
            EXPECT_EQ(u[i].camtDokument, mitAnderem && zweite ? 0 : -1) << i;
            EXPECT_EQ(u[i].camtEintrag, mitAnderem && zweite ? 0 : -1) << i;
        }
    }
}

// Told what the book holds, a fetch keeps a page that an earlier version
// may have read otherwise only where the book holds a line of one of its
// entries' day and amount that such a reading may take: a line of the
// versions before the reading marks for any such page, a line of every
// version before this one's mark only for a page of ISO-8859-15 that they
// read as the code page. Only then do its turnovers name it. The
// commonest such page, declared without an encoding, is kept in a book
// without such lines no more than a page declared UTF-8. Every turnover
// comes whatever is kept.
TEST_F(FinApiAgainstBank, APageIsKeptOnlyWhereTheBookHoldsALineOfItsEntriesThatAnEarlierReadingMayTake)
{
    using Art = CamtFrueher::Art;
    bank.statementFormat = "camt";
    bank.tanJobs = {};
    const std::string plain = CamtPage("CLBD", 98766, "2025-03-11");
    std::string entity = CamtPage("CLBD", 98766, "2025-03-12");
    entity.replace(entity.find("Strom M\xC3\xA4rz"), 11, "Strom M&auml;rz");
    std::string ohneKodierung = CamtPage("CLBD", 98766, "2025-03-12");
    ohneKodierung.replace(ohneKodierung.find(" encoding=\"UTF-8\""), 17, "");
    std::string latin9 = CamtPage("CLBD", 98766, "2025-03-12");
    latin9.replace(latin9.find("UTF-8"), 5, "ISO-8859-15");
    latin9.replace(latin9.find("Strom M\xC3\xA4rz"), 11, "Strom 10 \xA4");
    struct Zeile {
        const char* datum;
        int32_t betrag;
        Art art;
    };
    const Zeile kVorMarken{"2025-03-12", -1234, Art::VorMarken};
    const Zeile kVorige{"2025-03-12", -1234, Art::Vorige};
    const struct {
        const char* what;
        std::string page;
        std::vector<Zeile> buch;   // the lines the book holds
        bool kept;
    } kCases[] = {
        {"an entity, no such line", entity, {}, false},
        {"an entity, a line before the marks of its entry's day and amount", entity, {kVorMarken}, true},
        {"an entity, a line before the marks of another day", entity, {{"2025-03-11", -1234, Art::VorMarken}}, false},
        {"an entity, a line before the marks of another amount", entity, {{"2025-03-12", 1234, Art::VorMarken}},
         false},
        {"an entity, a line before this version's mark alone", entity, {kVorige}, false},
        {"no encoding declared, no such line", ohneKodierung, {}, false},
        {"no encoding declared, a line before the marks", ohneKodierung, {kVorMarken}, true},
        {"ISO-8859-15 with its euro, a line before this version's mark", latin9, {kVorige}, true},
        {"ISO-8859-15 with its euro, no such line", latin9, {}, false},
        {"a page read as before, a line before the marks", plain, {{"2025-03-11", -1234, Art::VorMarken}}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        bank.pages = {plain, c.page};
        std::vector<std::string> gefragt;
        api.SetFruehereZeilen([&](const CString& datum, int32_t betrag, Art art) {
            gefragt.push_back(datum.str());
            return std::any_of(c.buch.begin(), c.buch.end(), [&](const Zeile& z) {
                return datum == z.datum && betrag == z.betrag && art == z.art;
            });
        });
        FinKontoDaten s = SetUpKonto(942);
        s.m_ohneSaldo = 1;
        FinUmsatzArray u;
        ASSERT_TRUE(api.FetchUmsaetze(s, u)) << s.m_meldungen[0].GetString();
        ASSERT_EQ(u.count, 4);   // a balance and an entry of each page
        EXPECT_EQ(u.camt.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(u.camt[0].str(), c.page);
        }
        for (int i = 0; i < u.count; ++i) {
            const bool zweite = u[i].date.str() == c.page.substr(c.page.find("<BookgDt><Dt>") + 13, 10) &&
                                u[i].kind == 2;
            EXPECT_EQ(u[i].camtDokument, c.kept && zweite ? 0 : -1) << i;
            EXPECT_EQ(u[i].camtEintrag, c.kept && zweite ? 0 : -1) << i;
        }
        // Asked only of an entry an earlier version may have read otherwise.
        EXPECT_EQ(std::count(gefragt.begin(), gefragt.end(), "2025-03-11"), 0);
        EXPECT_EQ(gefragt.empty(), c.page == plain);
    }
    api.SetFruehereZeilen(nullptr);
}

// A camt page streams past its reader: a page of many entries, or padded
// between its entries, building together far more than the reader builds
// of one tree, brings all its turnovers, read back a line of records at a
// time; an entry padded beyond the bound is not read, and the statement is
// refused saying that it goes past what the reader builds, while the same
// page without the padding brings them.
TEST_F(FinApiAgainstBank, ACamtPageIsReadWholeAndOnlyAnEntryBeyondTheBoundIsNot)
{
    bank.statementFormat = "camt";
    bank.tanJobs = {};
    LowerJsonBound bound(512 * 1024);
    std::string pad;
    for (int i = 0; i < 5000; ++i)
        pad += "<Pad/>";
    const std::string page = CamtPage("CLBD", 98766, "2025-03-12");
    const size_t from = page.find("<Ntry>"), to = page.find("</Ntry>") + 7;
    std::string many = page;
    for (int i = 0; i < 1000; ++i)
        many.insert(to, page.substr(from, to - from));
    const struct {
        const char* what;
        std::string page;
        int count;
    } kCases[] = {
        {"one entry", page, 2},
        {"1001 entries", many, 1002},
        {"padded between entries", std::string(page).insert(from, pad), 2},
        {"an entry padded", std::string(page).insert(page.find("<NtryDtls>"), pad), 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        bank.pages = {c.page};
        FinKontoDaten s = SetUpKonto(942);
        s.m_ohneSaldo = 1;
        FinUmsatzArray u;
        EXPECT_EQ(api.FetchUmsaetze(s, u), c.count > 0);
        EXPECT_EQ(u.count, c.count);
        if (c.count == 0) {
            ASSERT_FALSE(s.m_meldungen.IsEmpty());
            EXPECT_NE(CString(s.m_meldungen[s.m_meldungen.GetSize() - 1]).Find(LoadStringId(29384)), -1);
        }
    }
}

TEST_F(FinApiAgainstBank, DecoupledCancelStopsThePoller)
{
    bank.statementFormat = "camt";
    bank.tanJobs = {"HKCAZ"};
    bank.pollsUntilApproved = 1000000;
    bank.pages = {CamtPage("CLBD", 100, "2025-03-12")};
    api.cancelDecoupled = true;
    FinKontoDaten s = SetUpKonto(944);
    s.m_ohneSaldo = 1;
    FinUmsatzArray u;
    EXPECT_FALSE(api.FetchUmsaetze(s, u));
    EXPECT_EQ(api.TanRequest.StatusLaeuft.load(), 0);
    EXPECT_EQ(api.TanRequest.StatusStop.load(), 1);
    ASSERT_FALSE(s.m_meldungen.IsEmpty());
    EXPECT_EQ(CString(s.m_meldungen[s.m_meldungen.GetSize() - 1]).Left(6), "10005,");
    EXPECT_EQ(bank.Jobs().back(), "HKEND");
}

TEST_F(FinApiAgainstBank, ProcedureSwitchInTheTanDialogRestarts)
{
    bank.pages = {Mt940Page(1)};
    api.switchTo = 944;  // the user picks the app in the chipTAN dialog and cancels
    FinKontoDaten s = SetUpKonto(942);
    s.m_umsatzFormat = "940";
    FinUmsatzArray u;
    ASSERT_TRUE(api.FetchUmsaetze(s, u)) << s.m_meldungen[0].GetString() << "\n" << ::testing::PrintToString(bank.Jobs());
    EXPECT_EQ(s.m_tanVerfahren, 944);
    EXPECT_EQ(bank.Jobs()[0], "HKIDN+HKVVB+HKTAN(4)");
    EXPECT_EQ(bank.Jobs()[1], "HKSAL+HKTAN(4)");
    EXPECT_EQ(bank.Jobs()[2], "HKEND");
    EXPECT_EQ(bank.Requests()[3].itan, "944");
    EXPECT_EQ(u.count, 3);
}

TEST_F(FinApiAgainstBank, Failures)
{
    // A wrong PIN: the bank's messages reach the settings.
    bank.pin = "anders";
    FinKontoDaten s = SetUpKonto(944);
    FinUmsatzArray u;
    EXPECT_FALSE(api.FetchUmsaetze(s, u));
    ASSERT_EQ(s.m_meldungen.GetSize(), 3);
    EXPECT_EQ(s.m_meldungen[0], "9050,Die Nachricht enth\xE4lt Fehler.");
    EXPECT_EQ(s.m_meldungen[2], "9931,PIN falsch.");

    // Nobody listening: the message cannot be delivered.
    FinKontoDaten gone = SetUpKonto(944);
    gone.m_serverUrl = "http://127.0.0.1:1/fints";
    EXPECT_FALSE(api.Synchronise(gone));
    ASSERT_EQ(gone.m_meldungen.GetSize(), 1);
    EXPECT_EQ(gone.m_meldungen[0].Left(6), "10004,");

    // An address without a host: no connection.
    FinHttp http;
    FinVariableTable t;
    FinKontoDaten noHost = SetUpKonto(944);
    noHost.m_serverUrl = "https:///fints";
    api.InitVariablen(noHost, t);
    EXPECT_FALSE(api.Login(http, t));
    EXPECT_EQ(t.GetInt("hirmg"), 10003);
}

TEST_F(FinApiAgainstBank, AnErrorPageIsNoDialog)
{
    // Whatever answers instead of a bank (a proxy, a portal, a server in
    // trouble) is a clear error and never reaches the FinTS reader, even a
    // good FinTS body sent with an error status.
    const std::string fints = EncodeBase64Text(FinEnvelope("HIRMG:2:2+0010::Dialog initialisiert'HISYN:3:4:5+SYS-X'").c_str()).GetString();
    const char* const notFinTs = "10004,Die Antwort des Bankrechners ist keine FinTS-Nachricht. Vorgang wird abgebrochen.";
    const struct {
        int status;
        std::string body;
        std::string message;
        std::string logged;
    } cases[] = {
        {502, "<html><body>Bad Gateway</body></html>",
         "10004,Der Bankrechner antwortete mit dem HTTP-Status 502 statt einer FinTS-Nachricht. Vorgang wird abgebrochen.",
         "HTTP status 502"},
        {500, fints,
         "10004,Der Bankrechner antwortete mit dem HTTP-Status 500 statt einer FinTS-Nachricht. Vorgang wird abgebrochen.",
         "HTTP status 500"},
        {200, "<html><body>Anmeldung am WLAN</body></html>", notFinTs, "no FinTS message"},
        {200, EncodeBase64Text("Hallo, dies ist kein FinTS").GetString(), notFinTs, "no FinTS message"},
        {200, "", notFinTs, "no FinTS message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body);
        ClearLog();
        LocalHttpServer proxy([&c](const HttpTestRequest&) {
            HttpTestResponse r;
            r.status = c.status;
            r.body = c.body;
            return r;
        });
        FinKontoDaten s = SetUpKonto(944);
        s.m_serverUrl = proxy.Url("/fints").c_str();
        EXPECT_FALSE(api.Synchronise(s));
        ASSERT_EQ(s.m_meldungen.GetSize(), 1);
        EXPECT_EQ(s.m_meldungen[0], c.message.c_str());
        EXPECT_NE(s.m_kundensystemId, "SYS-X");  // nothing of the body was taken
        const std::string log = Log();
        EXPECT_NE(log.find(c.logged), std::string::npos);
        EXPECT_EQ(log.find("ANTWORT VON BANK"), std::string::npos);
    }
}

TEST_F(FinApiAgainstBank, AReplyPastTheLimitIsNoDialog)
{
    // A server that announces more than any FinTS message, or sends chunks
    // without end, is cut off: the user reads that the answer is too large,
    // nothing of it reaches the FinTS reader, and the server got out little
    // more than the limit.
    const struct {
        const char* name;
        const char* head;
        bool chunked;
    } cases[] = {
        {"Content-Length 10^12", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n", false},
        {"chunks without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        LocalHttpServer hostile([&c](const HttpTestRequest&) {
            HttpTestResponse r;
            r.raw = c.head;
            r.streamUpTo = 96LL * 1024 * 1024;
            r.streamChunked = c.chunked;
            return r;
        });
        FinKontoDaten s = SetUpKonto(944);
        s.m_serverUrl = hostile.Url("/fints").c_str();
        EXPECT_FALSE(api.Synchronise(s));
        ASSERT_EQ(s.m_meldungen.GetSize(), 1);
        EXPECT_EQ(s.m_meldungen[0].Find("10004,Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 64 MB"), 0)
            << s.m_meldungen[0].GetString();
        EXPECT_NE(s.m_kundensystemId, "SYS-X");
        const std::string log = Log();
        EXPECT_NE(log.find("larger than 67108864 bytes"), std::string::npos);
        EXPECT_EQ(log.find("ANTWORT VON BANK"), std::string::npos);
        EXPECT_LT(hostile.Streamed(), 80LL * 1024 * 1024);
    }
}

TEST_F(FinApiAgainstBank, HttpsUnlessTheServerIsLocal)
{
    // Without the loopback exception the client speaks TLS, which the plain
    // test server cannot answer.
    api.SetPlainHttpForLoopback(false);
    api.SetTimeouts(2000, 2000);
    FinKontoDaten s = SetUpKonto(944);
    EXPECT_FALSE(api.Synchronise(s));
    EXPECT_EQ(s.m_meldungen[0].Left(6), "10004,");
    EXPECT_TRUE(bank.Requests().empty());
}

TEST_F(FinApiAgainstBank, StatusRequestWithoutAnswer)
{
    // The status request cannot be delivered: status 0, the connection is
    // closed, the dialog ends by itself and the job reports the failure.
    bank.statementFormat = "camt";
    bank.tanJobs = {"HKCAZ"};
    bank.silentStatus = true;
    bank.pages = {CamtPage("CLBD", 100, "2025-03-12")};
    api.SetTimeouts(1000, 1000);
    FinKontoDaten s = SetUpKonto(944);
    s.m_ohneSaldo = 1;
    FinUmsatzArray u;
    EXPECT_FALSE(api.FetchUmsaetze(s, u));
    EXPECT_EQ(api.decoupledStatus, 0);
    EXPECT_EQ(api.TanRequest.StatusLaeuft.load(), 0);
    EXPECT_EQ(bank.Jobs().back(), "HKTAN(S)");
    EXPECT_NE(Log().find("TanStatus SendMessage failed"), std::string::npos);
}

TEST_F(FinApiAgainstBank, SeveralMediaAreOffered)
{
    bank.media = {{"Karte 1234", "G"}, {"Karte 9876", "G"}};
    FinKontoDaten s = SetUpKonto(942);
    FinTanMediumList media;
    ASSERT_TRUE(api.GetTanMedien(s, media));
    ASSERT_EQ(media.GetSize(), 2);
    EXPECT_EQ(media.GetAt(1).Name, "Karte 9876");
    EXPECT_EQ(media.GetAt(1).Klasse, "G");
    // chipTAN asks the bank for its generator media (class G).
    EXPECT_EQ(bank.Requests()[1].Seg("HKTAB").GetText(3), "G");

    FinVariableTable t;
    ASSERT_TRUE(api.ChooseTanMedium(s, t));
    EXPECT_EQ(api.mediumQuestions, 1);
    EXPECT_EQ(s.m_tanMedium, "Karte 1234");
    EXPECT_EQ(api.KontoDaten.m_bankleitzahl, "10099901");  // the callbacks see the account
    EXPECT_EQ(api.GetStatusPollInterval(), 10);
    EXPECT_EQ(CFinApi().GetStatusPollInterval(), 3000);
}
