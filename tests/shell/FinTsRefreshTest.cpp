// The refresh of a FinTS account as a user does it on the bank accounts
// page ("Aktualisieren", "Alle aktualisieren"), against a bank that runs as
// a real HTTPS server on this computer: the run dialog, the PIN, a chipTAN
// flicker code or an app's approval, the statement's pages stored once;
// a cancel stops cleanly; refusals, a wrong PIN and a bank that never
// answers end in the banking error dialog with nothing half imported; a
// new synchronisation reports the bank's answer.
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>

#include "FinTsFixture.h"
#include "PostedMessages.h"

#include "banking/BankingItem.h"
#include "banking/BankingRun.h"
#include "banking/CsvLayout.h"
#include "controls/MetroBar.h"
#include "fints/FinMessageReader.h"
#include "fints/FinApi.h"
#include "fints/FinKontoDaten.h"
#include "fints/FlickerCode.h"
#include "foundation/Today.h"
#include "shell/UniBankingRunDlg.h"
#include "shell/UniTanDlg.h"
#include "store/DataFile.h"

namespace {

using fintstest::ExpectedHalfBytes;
using fintstest::FinTsFixture;
using fintstest::kPin;
using fintstest::Press;

constexpr UINT kRefresh = 32879;
constexpr UINT kRefreshAll = 33057;
constexpr UINT kSync = 33061;
/// How long a cancelled run may take to end: its exchange on the way ends
/// within about a second.
constexpr int kCancelDeadlineMs = 5000;

/// One page of the account's statement: a debit on 1n March 2025.
std::string Mt940Page(int n)
{
    const std::string day = std::to_string(10 + n);
    return ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:0000" + std::to_string(n) + "/001\r\n"
           ":60F:C2503" + day + "EUR1000,00\r\n"
           ":61:2503" + day + "03" + day + "DR1" + std::to_string(n) + ",50NDDTNONREF\r\n"
           ":86:105?00FOLGELASTSCHRIFT?20SVWZ+Abschlag " + std::to_string(n) + " M\xE4rz?32Stadtwerke\r\n"
           ":62F:C2503" + day + "EUR990,00\r\n-\r\n";
}

/// One statement of 11 March 2025 with \p count credits of 0,01, each with
/// a purpose of its own from number \p first on.
std::string LimitMt940Page(int first, int count)
{
    std::string page;
    page.reserve(size_t(count) * 56 + 200);
    page = ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:00001/001\r\n:60F:C250311EUR1000,00\r\n";
    for (int i = first; i < first + count; ++i)
        page += ":61:2503110311CR0,01NMSCNONREF\r\n:86:166?20Nr " + std::to_string(i) + "\r\n";
    const int cents = 100000 + count;
    return page + ":62F:C250311EUR" + std::to_string(cents / 100) + "," + std::to_string(100 + cents % 100).substr(1) +
           "\r\n-\r\n";
}

class FinTsRefreshTest : public FinTsFixture
{
protected:
    void SetUp() override
    {
        FinTsFixture::SetUp();
        m_bank.pages = {Mt940Page(1), Mt940Page(2), Mt940Page(3)};
        m_bank.scaOnInit = false;
        m_bank.tanJobs = {"HKKAZ"};   // the statement's first page needs a TAN
    }
    /// A FinTS account set up and synchronised before, with the TAN
    /// procedure \p verfahren; fetched up to 1 March 2025.
    DWORD AddFinTsKonto(int verfahren)
    {
        FinKontoDaten s = TestKonto(m_bank.Url().c_str());
        s.m_eingabePin.Empty();
        s.m_kundensystemId = m_bank.systemId.c_str();
        s.m_tanVerfahren = verfahren;
        s.m_tanVerfahrenVersion = 7;
        for (const FakeFinProcedure& p : m_bank.procedures)
            if (p.code == verfahren) {
                s.m_tanVerfahrenId = p.id.c_str();
                s.m_tanVerfahrenName = p.name.c_str();
                s.m_tanVerfahrenZka = p.zka.c_str();
            }
        if (verfahren == 942)
            s.m_tanMedium = "Karte 1234";
        s.m_sepaStatus = 1;
        s.m_bpdVersion = 7;
        s.m_updVersion = 3;
        s.m_umsatzFormat = "940";
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_FINTS;
        konto.m_bezeichnung = Cp("Geschäftskonto");
        konto.m_buchungskonto = 1200;
        konto.m_abrufDatum = CDatum(1, 3, 2025);
        EXPECT_TRUE(s.SaveToList(konto.m_finTsDaten));
        EXPECT_TRUE(GetMainStore().InsertRecord(konto, true));
        Page()->FillList();
        return konto.GetId();
    }
    /// Clicks the command bar's button \p command, which must be enabled.
    void ClickBar(UINT command)
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(command);
        ASSERT_GE(i, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            m_app.OnIdle(0);   // the program's idle time updates the bar
            return bar.m_buttons[i].enabled != 0;
        }));
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
        ASSERT_TRUE(WaitForPostedMessages());
    }
    void Command(UINT command)
    {
        m_mainFrame->PostMessage(WM_COMMAND, command, 0);
        ASSERT_TRUE(WaitForPostedMessages());
    }
    void RowCommand(DWORD id, UINT command)
    {
        CNewListCtrl3* list = Page() ? Page()->GetList() : nullptr;
        ASSERT_NE(list, nullptr);
        const int row = list->FindItemData(DWORD_PTR(id));
        ASSERT_GE(row, 0);
        list->SelectOnly(row);
        Command(command);
    }
    /// The run dialog: it names the account; \p look runs once it is up.
    void ExpectRunDialog(std::function<void(CDialog&)> look = {})
    {
        TestDriver::PushDialogAnswer([look](CDialog& d) {
            EXPECT_EQ(d.GetWindowTextString(), "Onlinebanking...");
            EXPECT_EQ(Text(d, IDC_RUN_NAME), Cp("Geschäftskonto"));
            if (look)
                look(d);
        });
    }
    /// The banking error dialog, drawn to \p png; its text goes to \p text.
    void ExpectErrorDialog(CString& text, const char* png = "fints_lauf_fehler_dunkel.png")
    {
        TestDriver::PushDialogAnswer([&text, png](CDialog& d) {
            EXPECT_EQ(d.GetWindowTextString(), "Fehler beim Banking");
            text = Text(d, IDC_BANKERR_TEXT);
            ExpectDialogPicture(RenderedPng(&d, png), d);
            Press(d, IDOK);
        });
    }
    /// The TAN dialog \p tan over the run dialog over the page, as the user
    /// sees them, saved as \p file.
    QImage RenderStack(CDialog& tan, const char* file)
    {
        CWnd* run = tan.GetParent();
        EXPECT_NE(dynamic_cast<CUniBankingRunDlg*>(run), nullptr);
        QImage all = TestDriver::Grab(m_mainFrame);
        QPainter painter(&all);
        for (CWnd* w : {run, static_cast<CWnd*>(&tan)}) {
            EXPECT_TRUE(w->IsWindowVisible());
            CPoint at(0, 0);
            w->ClientToScreen(&at);
            m_mainFrame->ScreenToClient(&at);
            const QImage own = TestDriver::Grab(w);
            painter.drawImage(at.x, at.y, own);
            // The frame the desktop draws around a dialog.
            painter.setPen(QColor(90, 90, 90));
            painter.drawRect(at.x - 1, at.y - 1, own.width() + 1, own.height() + 1);
        }
        painter.end();
        all.save(file);
        return all;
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
    CBankingKonto LoadKonto(DWORD id)
    {
        CBankingKonto k;
        EXPECT_TRUE(GetMainStore().LoadRecord(k, id));
        return k;
    }
    /// Neither the data file nor the banking log holds the PIN.
    void ExpectNoPinInFile(const char* pin)
    {
        std::string bytes, log;
        ASSERT_TRUE(ReadWholeFile(GetCurrentDataFile(), bytes));
        ASSERT_TRUE(ReadWholeFile(GetFinLogPath(), log));
        EXPECT_EQ(bytes.find(pin), std::string::npos) << pin;
        EXPECT_EQ(log.find(pin), std::string::npos) << pin;
        EXPECT_NE(log.find("HKIDN"), std::string::npos);
    }
};

}  // namespace

// "Aktualisieren": the PIN, the run dialog, the flicker code of the bank's
// challenge, the TAN; three statement pages land once with balance and
// fetch point. "Alle aktualisieren" then asks again and adds nothing.
TEST_F(FinTsRefreshTest, ChipTanRefreshStoresThePagesOnce)
{
    const DWORD id = AddFinTsKonto(942);
    bool tanShown = false;
    auto queueRun = [&](bool first) {
        QueuePin(kPin, !first);
        ExpectRunDialog([first](CDialog& d) {
            if (first)
                ExpectDialogPicture(RenderedPng(&d, "fints_lauf_dunkel.png"), d);
        });
        TestDriver::PushDialogAnswer([&, first](CDialog& d) {
            tanShown = true;
            auto& tan = dynamic_cast<UniTanDlg&>(d);
            EXPECT_EQ(tan.Anzeige, UniTanDlg::ANZEIGE_FLICKER);
            // No status poller runs for a typed TAN: closing waits for none.
            ASSERT_NE(tan.StatusLaeuft, nullptr);
            EXPECT_EQ(tan.StatusLaeuft->load(), 0);
            // The control blinks the engine's code for the bank's challenge.
            const CString flicker = BuildFlickerCode(tan.Challenge);
            FlickerCode parsed;
            ASSERT_TRUE(parsed.Parse(m_bank.flickerCode.c_str(), 1));
            EXPECT_EQ(flicker, parsed.BuildFlickerString());
            EXPECT_EQ(tan.Flicker.m_halfBytes, ExpectedHalfBytes(flicker));
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return tan.Flicker.m_frames >= 2; }));
            if (first) {
                const QImage stack = RenderStack(d, "fints_lauf_tan_dunkel.png");
                CPoint at(2, 2);
                d.ClientToScreen(&at);
                m_mainFrame->ScreenToClient(&at);
                EXPECT_EQ(stack.pixelColor(at.x, at.y), ToQColor(DialogBackground(tan)));
            }
            TypeInto(d, IDC_TAN_EDIT, m_bank.expectedTan.c_str());
            Press(d, IDOK);
        });
    };
    queueRun(true);
    RowCommand(id, kRefresh);
    m_messages.clear();   // the short PIN refused
    EXPECT_TRUE(tanShown);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    // Every page arrived: three statement requests, the later two with the
    // bank's continuation point, then the dialog's end.
    const std::vector<std::string> jobs = m_bank.Jobs();
    EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(), [](const std::string& j) { return j.find("HKKAZ") == 0; }), 3)
        << ::testing::PrintToString(jobs);
    EXPECT_EQ(jobs.back(), "HKEND");
    std::vector<CBankingItem> items = Umsaetze(id);
    ASSERT_EQ(items.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        const CBankingItem& t = items[size_t(n - 1)];
        EXPECT_EQ(t.m_datum, CDatum(10 + n, 3, 2025));
        EXPECT_EQ(t.m_betrag, -(1000 + n * 100 + 50));
        EXPECT_EQ(t.m_name, "Stadtwerke");
        EXPECT_NE(t.m_verwendung.Find(Cp(("Abschlag " + std::to_string(n) + " März").c_str())), -1) << t.m_verwendung;
        EXPECT_EQ(t.m_quelle, CBankingItem::QUELLE_FINTS);
        EXPECT_TRUE(t.IsNeu());
    }
    CBankingKonto konto = LoadKonto(id);
    int32_t saldo = 0;
    EXPECT_TRUE(konto.GetSaldo("EUR", saldo));
    EXPECT_EQ(saldo, 123456);
    EXPECT_EQ(konto.m_abrufDatum, GetToday().GetClamped());
    EXPECT_TRUE(konto.IsSynchronised());
    ExpectNoPinInFile(kPin);

    // The PIN is asked again (it is never kept), the TAN too; nothing new.
    tanShown = false;
    queueRun(false);
    ClickBar(kRefreshAll);
    EXPECT_TRUE(tanShown);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    items = Umsaetze(id);
    ASSERT_EQ(items.size(), 3u);
    for (const CBankingItem& t : items)
        EXPECT_FALSE(t.IsNeu());
    ExpectNoPinInFile(kPin);
}

// An app's approval: the TAN dialog waits and asks the bank; cancelled, the
// run stops, nothing of the statement is stored and no error is claimed;
// approved, the dialog closes by itself and the statement lands.
TEST_F(FinTsRefreshTest, CancelledApprovalStopsTheRunCleanly)
{
    m_bank.pollsUntilApproved = 1000000;
    const DWORD id = AddFinTsKonto(944);
    QueuePin(kPin, true);
    ExpectRunDialog();
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_TAN_EDIT)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_bank.statusPolls >= 2; }));
        RenderStack(d, "fints_lauf_app_dunkel.png");
        Press(d, IDCANCEL);
    });
    RowCommand(id, kRefresh);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    // The poller stopped with the dialog: no status request after the end.
    const std::vector<std::string> jobs = m_bank.Jobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back(), "HKEND");
    EXPECT_TRUE(Umsaetze(id).empty());
    CBankingKonto konto = LoadKonto(id);
    EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
    EXPECT_EQ(konto.m_salden.GetCount(), 0);

    // Approved in the app: the dialog closes by itself and the run goes on.
    m_bank.pollsUntilApproved = 3;
    const int polls = m_bank.statusPolls;
    QueuePin(kPin, true);
    ExpectRunDialog();
    TestDriver::PushDialogAnswer([](CDialog& d) { EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled()); });
    RowCommand(id, kRefresh);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_GE(m_bank.statusPolls - polls, 3);
    EXPECT_EQ(Umsaetze(id).size(), 3u);
    konto = LoadKonto(id);
    EXPECT_EQ(konto.m_abrufDatum, GetToday().GetClamped());
}

// "Abbrechen" while the bank keeps silent - on the balance, on a later
// page of the statement: the exchange on the way ends at once and no other
// goes out, so the run ends within moments, as cancelled and without an
// error; nothing of the statement is stored and the fetch point stays. The
// next run brings every page.
TEST_F(FinTsRefreshTest, CancelWhileTheBankIsSilentStoresNothing)
{
    struct Case {
        const char* what;
        std::function<bool(const FakeFinRequest&)> silent;
    };
    const Case kCases[] = {
        {"the balance", [](const FakeFinRequest& r) { return r.Has("HKSAL"); }},
        {"the second page",
         [](const FakeFinRequest& r) { return r.Has("HKKAZ") && r.Seg("HKKAZ").GetText(7) == "P1"; }},
    };
    m_bank.tanJobs = {};
    const DWORD id = AddFinTsKonto(942);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> held{false}, weiter{false};
        std::atomic<size_t> seen{0};
        const size_t before = m_bank.Requests().size();
        // Runs under the bank's lock: the test asks it nothing while it waits.
        m_bank.hook = [&](const FakeFinRequest& r, FakeFinBank&) -> std::optional<std::string> {
            ++seen;
            if (c.silent(r)) {
                held = true;
                while (!weiter)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return std::nullopt;
        };
        size_t atCancel = 0;
        QueuePin(kPin, true);
        ExpectRunDialog([&](CDialog& d) {
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return held.load(); }));
            atCancel = seen;
            Press(d, IDCANCEL);
            EXPECT_FALSE(d.GetDlgItem(IDCANCEL)->IsWindowEnabled());
            EXPECT_TRUE(d.GetDlgItem(IDC_RUN_ABBRUCH)->IsWindowVisible());
            auto& run = dynamic_cast<CUniBankingRunDlg&>(d);
            EXPECT_TRUE(TestDriver::WaitUntil([&run] { return !run.Laeuft; }, kCancelDeadlineMs));
            weiter = true;   // so that a run that did not stop still ends
        });
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_EQ(m_bank.Requests().size(), before + atCancel);   // not even the dialog's end: the bank did not answer
        EXPECT_TRUE(Umsaetze(id).empty());
        const CBankingKonto konto = LoadKonto(id);
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(konto.m_salden.GetCount(), 0);
        m_bank.hook = nullptr;
    }
    QueuePin(kPin, true);
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(Umsaetze(id).size(), 3u);
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, GetToday().GetClamped());
    CMultiListCtrl* list = Page()->GetList();
    const int row = list->FindItemData(DWORD_PTR(id));
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->GetItemText(row, 4), "3");   // "Neue Umsätze"
}

// A statement that would have no end is refused as its pages come, with
// the bank's dialog ended: a bank that names a page's touch-down point
// again (the same one, or one before it), one that sends more turnovers or
// more balances than a statement file may hold (kMaxAuszugUmsaetze), over
// several pages, and one that names a new touch-down point with every page
// but sends no turnover, which is ended at the pages the limit needs at
// full pages (and one more); the page after the one past a limit is not
// asked for. The error dialog names the reason, nothing is stored and the
// fetch point stays.
TEST_F(FinTsRefreshTest, StatementWithoutEndIsRefused)
{
    m_bank.tanJobs = {};
    m_bank.keepParsed = false;   // thousands of pages
    const DWORD id = AddFinTsKonto(942);
    // The bank's page \p n, but with the touch-down point \p point.
    const auto pageWithPoint = [](const FakeFinRequest& r, FakeFinBank& b, size_t n, const char* point) {
        return b.Reply(r, FakeFinBank::Hirmg("3060", "Hinweise.") +
                              "HIRMS:3:2:3+3040::Es liegen weitere Informationen vor.:" + point + "'HIKAZ:5:6:3+" +
                              FinBinary(b.pages[n]) + "'");
    };
    const auto onPoint = [pageWithPoint](const char* asked, size_t n, const char* point) {
        return [=](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
            if (!r.Has("HKKAZ") || r.Seg("HKKAZ").GetText(7) != asked)
                return std::nullopt;
            return pageWithPoint(r, b, n, point);
        };
    };
    constexpr int kQuarter = kMaxAuszugUmsaetze / 4;
    static_assert(kMaxAuszugUmsaetze % 4 == 0);
    std::vector<std::string> beyond;
    for (int n = 0; n < 4; ++n)
        beyond.push_back(LimitMt940Page(n * kQuarter, kQuarter));
    beyond.push_back(LimitMt940Page(kMaxAuszugUmsaetze, 1));
    beyond.push_back(LimitMt940Page(kMaxAuszugUmsaetze + 1, 1));   // never asked for
    // Statements of balances alone: two each, a fifth beyond the limit
    // on the third page.
    std::string salden;
    for (int n = 0; n < kMaxAuszugUmsaetze / 5; ++n)
        salden += ":20:STARTUMSE\r\n:25:10099901/0001234567\r\n:28C:1\r\n:60F:C250311EUR1,00\r\n"
                  ":62F:C250311EUR1,00\r\n-\r\n";
    // Each page names the next, and none brings a statement.
    const FakeFinBank::Hook ohneEnde = [](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
        if (!r.Has("HKKAZ"))
            return std::nullopt;
        const std::string asked = r.Seg("HKKAZ").GetText(7).str();
        const int next = asked.empty() ? 1 : std::stoi(asked.substr(1)) + 1;
        return b.Reply(r, FakeFinBank::Hirmg("3060", "Hinweise.") +
                              "HIRMS:3:2:3+3040::Es liegen weitere Informationen vor.:P" + std::to_string(next) + "'");
    };
    constexpr int kSeiten = kMaxAuszugUmsaetze / CFinApi::kUmsaetzeJeSeite + 1;
    struct Case {
        const char* what;
        std::vector<std::string> pages;
        FakeFinBank::Hook hook;
        CString reason;
        int requests;   // statement requests until the refusal
        const char* png;
    };
    CString wiederholt;
    FormatStringId(wiederholt, 29396, "P1");
    const Case kCases[] = {
        {"the same point again", {Mt940Page(1), Mt940Page(2), Mt940Page(3)}, onPoint("P1", 1, "P1"), wiederholt, 2,
         "png/fints_aufsetzpunkt_wiederholt.png"},
        {"back to an earlier point", {Mt940Page(1), Mt940Page(2), Mt940Page(3)}, onPoint("P2", 2, "P1"), wiederholt,
         3, nullptr},
        {"more turnovers than a statement holds", beyond, nullptr, LoadStringId(29395), 5,
         "png/fints_zu_viele_umsaetze.png"},
        {"more balances than a statement holds", {salden, salden, salden, salden}, nullptr, LoadStringId(29398), 3,
         "png/fints_zu_viele_salden.png"},
        {"pages without turnovers and without end", {Mt940Page(1)}, ohneEnde, LoadStringId(29333), kSeiten,
         "png/fints_zu_viele_seiten.png"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_bank.pages = c.pages;
        m_bank.hook = c.hook;
        const size_t before = m_bank.Requests().size();
        QueuePin(kPin, true);
        ExpectRunDialog();
        CString text;
        if (c.png)
            ExpectErrorDialog(text, c.png);
        else
            ExpectErrorDialog(text);
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty());
        ASSERT_FALSE(text.IsEmpty()) << "no banking error dialog";   // its answer would meet the next dialog
        CString want;
        FormatStringId(want, 29312, c.reason.GetString());
        EXPECT_NE(text.Find("<b>10005</b>"), -1) << text;
        EXPECT_NE(text.Find(want), -1) << text.GetString();
        const std::vector<FakeFinRequest> requests = m_bank.Requests();
        int statements = 0;
        for (size_t i = before; i < requests.size(); ++i)
            statements += requests[i].Has("HKKAZ") ? 1 : 0;
        EXPECT_EQ(statements, c.requests);
        EXPECT_TRUE(requests.back().Has("HKEND"));   // the bank's dialog was ended
        EXPECT_TRUE(Umsaetze(id).empty());
        const CBankingKonto konto = LoadKonto(id);
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(konto.m_salden.GetCount(), 0);
    }
    // The texts name the limits the program holds to.
    for (const UINT text : {29395u, 29398u})
        EXPECT_NE(LoadStringId(text).Find(CString(std::to_string(kMaxAuszugUmsaetze / 1000).c_str()) + ".000 "), -1);
    EXPECT_NE(LoadStringId(29333).Find("2.501 Seiten"), -1);
    static_assert(kSeiten == 2501);
}

// A reply that names the next page but brings no statement of its own:
// the page before it is not taken a second time.
TEST_F(FinTsRefreshTest, APageWithoutAStatementRepeatsNoneOfTheOneBefore)
{
    m_bank.tanJobs = {};
    const DWORD id = AddFinTsKonto(942);
    m_bank.hook = [](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
        if (!r.Has("HKKAZ") || r.Seg("HKKAZ").GetText(7) != "P1")
            return std::nullopt;
        return b.Reply(r, FakeFinBank::Hirmg("3060", "Hinweise.") +
                              "HIRMS:3:2:3+3040::Es liegen weitere Informationen vor.:P2'");
    };
    QueuePin(kPin, true);
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    std::vector<int32_t> betraege;
    CBankingItem t;
    while (t.ReadNext())
        if (DWORD(t.m_kontoId) == id)
            betraege.push_back(t.m_betrag);
    std::sort(betraege.begin(), betraege.end());
    EXPECT_EQ(betraege, (std::vector<int32_t>{-1350, -1150}));   // pages 1 and 3, once each
}

// A statement of just kMaxAuszugUmsaetze turnovers over four pages lands
// whole, with its fetch point.
TEST_F(FinTsRefreshTest, StatementAtTheLimitLandsWhole)
{
    m_bank.tanJobs = {};
    const DWORD id = AddFinTsKonto(942);
    constexpr int kQuarter = kMaxAuszugUmsaetze / 4;
    m_bank.pages.clear();
    for (int n = 0; n < 4; ++n)
        m_bank.pages.push_back(LimitMt940Page(n * kQuarter, kQuarter));
    QueuePin(kPin, true);
    ExpectRunDialog();
    RowCommand(id, kRefresh);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    int stored = 0;
    std::set<CString> purposes;
    CBankingItem t;
    while (t.ReadNext())
        if (DWORD(t.m_kontoId) == id) {
            ++stored;
            if (stored % 997 == 1)
                purposes.insert(t.m_verwendung);   // a sample: different turnovers, none twice
        }
    EXPECT_EQ(stored, kMaxAuszugUmsaetze);
    EXPECT_EQ(purposes.size(), size_t((kMaxAuszugUmsaetze + 996) / 997));
    EXPECT_EQ(LoadKonto(id).m_abrufDatum, GetToday().GetClamped());
}

// "Synchronisieren" redoes the access: a refusal of the bank (a wrong PIN)
// is shown in the banking error dialog and never reported as done; with
// the right PIN the bank's procedure and medium are chosen anew and the
// success is reported.
TEST_F(FinTsRefreshTest, ResynchronisationReportsTheBanksAnswer)
{
    m_bank.tanJobs = {};
    const DWORD id = AddFinTsKonto(942);
    QueuePin("falsch99", true);
    ExpectRunDialog();
    CString text;
    ExpectErrorDialog(text);
    RowCommand(id, kSync);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_NE(text.Find("PIN falsch. (9931)"), -1) << text.GetString();
    ASSERT_EQ(m_messages.size(), 1u);   // only the question whether to synchronise again
    EXPECT_NE(m_messages[0].Find("Konto neu synchronisieren?"), -1);
    EXPECT_FALSE(LoadKonto(id).IsSynchronised());

    m_messages.clear();
    QueuePin(kPin, true);
    ExpectRunDialog();
    QueueProcedure("chipTAN optisch");
    QueueMedium("chipTAN optisch", "Karte 5678");
    RowCommand(id, kSync);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_NE(m_messages[1].Find("Konto wurde erfolgreich synchronisiert"), -1);
    FinKontoDaten daten;
    ASSERT_TRUE(LoadKonto(id).LoadFinKontoDaten(daten));
    EXPECT_EQ(daten.m_kundensystemId, m_bank.systemId.c_str());
    EXPECT_EQ(daten.m_tanVerfahren, 942);
    EXPECT_EQ(daten.m_tanMedium, "Karte 5678");
    EXPECT_TRUE(Umsaetze(id).empty());   // synchronising fetches nothing
}

// Refusals end in the banking error dialog with the bank's message: a
// statement page the bank refuses for old parameter data (after the run
// synchronised the account anew, which is kept), a wrong PIN, a bank that
// never answers, an answer too large for any statement. Nothing is half
// imported, and the PIN is asked anew each time.
TEST_F(FinTsRefreshTest, FailuresShowTheMessageAndImportNothing)
{
    m_bank.tanJobs = {};
    const DWORD id = AddFinTsKonto(942);
    SetFinTsTimeouts(1500, 1500);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* pin;
        int code;
        const char* shown;
        bool all = false;   // "Alle aktualisieren" instead of "Aktualisieren"
    };
    const Case kCases[] = {
        // The account lost its synchronisation: the run synchronises first
        // (procedure and medium asked), then the bank refuses a page.
        {"alte Bankparameter",
         [&, this] {
             CBankingKonto konto = LoadKonto(id);
             konto.m_finTsDaten.SetAt(4, "");
             ASSERT_TRUE(GetMainStore().SaveRecord(konto));
             QueueProcedure("chipTAN optisch");
             QueueMedium("chipTAN optisch", "Karte 5678");
             m_bank.hook = [](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
                 if (!r.Has("HKKAZ") || r.Seg("HKKAZ").GetText(7) != "P1")
                     return std::nullopt;
                 return b.Reply(r, FakeFinBank::Hirmg("9050", "Teilweise fehlerhaft.")
                                       + "HIRMS:3:2:3+9120::Bankparameterdaten veraltet, bitte neu anfordern.'");
             };
         },
         kPin, 9050, "Bankparameterdaten veraltet, bitte neu anfordern. (9120)", true},
        {"falsche PIN", [this] { m_bank.hook = nullptr; }, "falsch99", 9050, "PIN falsch. (9931)"},
        // A statement page that announces 10^12 bytes is refused before it comes.
        {"Antwort zu gro\xDF", [this] { m_bank.hugeJobs = {"HKKAZ"}; }, kPin, 10004,
         "Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als 64 MB"},
        // A reply of more segments than any bank message holds: read, they
        // would take some 56 KB each.
        {"tausende Segmente",
         [this] {
             m_bank.hugeJobs = {};
             m_bank.hook = [](const FakeFinRequest& r, FakeFinBank& b) -> std::optional<std::string> {
                 if (!r.Has("HKKAZ"))
                     return std::nullopt;
                 std::string inner = FakeFinBank::Hirmg("0010", "Nachricht entgegengenommen.");
                 for (int n = 0; n < FinMessageReader::kMaxSegmente; ++n)
                     inner += "HIXYZ:" + std::to_string(n + 3) + ":1:3+0'";
                 return b.Reply(r, inner);
             };
         },
         kPin, 10005, "Fehler beim Auswerten der Antwortnachricht"},
        // Last: the silent bank holds its server.
        {"keine Antwort",
         [this] {
             m_bank.hook = nullptr;
             m_bank.hugeJobs = {};
             m_bank.silentJobs = {"HKKAZ"};
         },
         kPin, 10004,
         "Fehler:<tab60><b>10004</b><br><br>Fehler beim \xDC" "bermitteln der Nachricht an den Bankrechner. Vorgang "
         "wird abgebrochen. (10004)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QueuePin(c.pin, true);
        ExpectRunDialog();
        c.arrange();
        const size_t before = m_bank.Requests().size();
        CString text;
        ExpectErrorDialog(text);
        if (c.all)
            ClickBar(kRefreshAll);
        else
            RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty());
        EXPECT_NE(text.Find(Cp("Konto:<tab60><b>Geschäftskonto</b>")), -1) << text;
        EXPECT_NE(text.Find(CString("<b>") + std::to_string(c.code).c_str() + "</b>"), -1) << text;
        EXPECT_NE(text.Find(c.shown), -1) << text.GetString();
        // Every login asked the bank for its parameter data anew.
        const std::vector<FakeFinRequest> requests = m_bank.Requests();
        for (size_t i = before; i < requests.size(); ++i)
            if (requests[i].Has("HKVVB")) {
                EXPECT_EQ(requests[i].Seg("HKVVB").GetText(2), "0");
            }
        EXPECT_TRUE(Umsaetze(id).empty());
        const CBankingKonto konto = LoadKonto(id);
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(konto.m_salden.GetCount(), 0);
        EXPECT_TRUE(konto.IsSynchronised());   // a synchronisation before the refusal is kept
        ExpectNoPinInFile(c.pin);
    }
}

// The code and text of a failed FinTS job: the bank's refusal with all its
// lines; the client's own failure without the good exchange before it; a
// job without messages is the connection error; none reads as success.
TEST(FinFehlerText, CodeOfTheFailure)
{
    struct Case {
        std::vector<const char*> meldungen;
        int code;
        const char* text;   // the start of the text
    };
    const Case kCases[] = {
        {{"9050,Teilweise fehlerhaft.", "0020,Auftrag ausgef\xFChrt.", "9931,PIN falsch."}, 9050,
         "9050,Teilweise fehlerhaft.<br>0020,"},
        {{"3060,Hinweise.", "9210,Auftrag abgelehnt."}, 9210, "3060,Hinweise.<br>9210,"},
        {{"0010,Nachricht entgegengenommen.", "0020,Saldo.", "10004,Fehler beim Senden."}, 10004,
         "10004,Fehler beim Senden.<br>"},
        {{"0010,Nachricht entgegengenommen."}, 10, "0010,"},
        {{",ohne Code"}, 10002, ",ohne Code<br>"},
        {{}, 10002, "Fehler beim Verbinden mit dem Bankcomputer."},
    };
    for (const Case& c : kCases) {
        FinKontoDaten daten;
        for (const char* m : c.meldungen)
            daten.m_meldungen.Add(m);
        CString text;
        EXPECT_EQ(GetFinFehlerText(daten, text), c.code) << c.text;
        EXPECT_EQ(text.Find(c.text), 0) << text.GetString();
    }
}
