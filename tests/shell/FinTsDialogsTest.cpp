// The FinTS dialogs on their own: the TAN questions of an engine running on
// a worker thread reach the user-interface thread as messages and the worker
// waits for the answer; the TAN dialog's zoom, its procedure switch and its
// TAN length; the flicker control's half-bytes and bars; the QR drawing;
// the procedure display reached from a synchronised account's set-up.
#include <atomic>
#include <thread>

#include <QImage>

#include <qrcodegen/qrcodegen.hpp>

#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "banking/BankingKonto.h"
#include "controls/BitmapDC.h"
#include "dialogs/HtmlTextCtrl.h"
#include "fints/FinChallenge.h"
#include "fints/FinKontoDaten.h"
#include "foundation/Today.h"
#include "shell/BankKontoDlgs.h"
#include "shell/FlickerCtrl.h"
#include "shell/UniFinApi.h"
#include "shell/UniHbciKontoDlg.h"
#include "shell/UniTanDlg.h"
#include "resources/resource.h"

namespace {

CString FinTsItemText(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

void PressFinTsItem(CDialog& d, int id) { TestDriver::Click(d.GetDlgItem(id)); }

void ClickLink(CDialog& d, int id)
{
    TestDriver::Grab(&d);
    auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->m_linkRects.empty()) << id;
    TestDriver::ClickAt(text, text->m_linkRects[0].CenterPoint());
}

/// The owner of a banking run: it answers the engine's messages by showing
/// the dialogs, as the run dialog does, and notes the thread it ran on.
class FinOwnerWnd : public CWnd
{
public:
    LRESULT OnGetTan(WPARAM, LPARAM l)
    {
        ++asked;
        return FinAnswer(reinterpret_cast<UniFinApi*>(l)->ShowTanDialog());
    }
    LRESULT OnSelectiTan(WPARAM, LPARAM l)
    {
        ++asked;
        return FinAnswer(reinterpret_cast<UniFinApi*>(l)->ShowTanVerfahrenDialog());
    }
    LRESULT OnSelectMedium(WPARAM, LPARAM l)
    {
        ++asked;
        return FinAnswer(reinterpret_cast<UniFinApi*>(l)->ShowTanMediumDialog());
    }
    int asked = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FinOwnerWnd, CWnd)
    ON_MESSAGE(WM_FIN_GETTAN, &FinOwnerWnd::OnGetTan)
    ON_MESSAGE(WM_FIN_SELECTITAN, &FinOwnerWnd::OnSelectiTan)
    ON_MESSAGE(WM_FIN_SELECTMEDIUM, &FinOwnerWnd::OnSelectMedium)
END_MESSAGE_MAP()

/// A chipTAN request as the engine fills it.
void FillChipTan(FinTanRequest& r)
{
    r.Clear();
    r.Challenge.Set("Bitte TAN eingeben.", EncodeBase64Text("0248801876543211012345678900515,00"));
    r.Verfahren = 942;
    r.TanLaenge = 6;
    FinTanItem a;
    a.Nummer = 942;
    a.Id = "HHD1.4OPT";
    a.Name = "chipTAN optisch";
    FinTanItem b;
    b.Nummer = 944;
    b.Id = "APP-DEC";
    b.Name = "SecureApp";
    b.ZkaName = "Decoupled";
    r.VerfahrenListe.Add(a);
    r.VerfahrenListe.Add(b);
}

class FinTsDialogsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InitDesignTable(false, 6);
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        if (m_owner.GetSafeHwnd())
            m_owner.DestroyWindow();
        UniFinApi::s_LastZoom = 100;
        UniFinApi::s_LastQr = false;
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    FinOwnerWnd m_owner;
};

}  // namespace

// An engine on a worker thread: each question is sent to the owner, the
// dialog runs on the user-interface thread, and the worker waits for it.
TEST_F(FinTsDialogsTest, WorkerQuestionsAreAnsweredOnTheUserInterfaceThread)
{
    std::unique_ptr<CFinApi> api;
    std::atomic<int> step{0};
    std::atomic<bool> tanOk{false}, verfahrenOk{true};
    std::thread worker([&] {
        api = CreateUniFinApi(&m_owner);   // made on the worker: it sends
        FillChipTan(api->TanRequest);
        api->KontoName = "GIROKONTO";
        step = 1;
        tanOk = api->GetTan();
        step = 2;
        api->TanRequest.Verfahren = 999;
        verfahrenOk = api->SelectiTan();   // cancelled by the user
        step = 3;
    });
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(step.load(), 1);   // the worker waits inside its question
        EXPECT_EQ(TestDriver::WaitingSends(&m_owner), 0);   // this one is being answered
        auto* edit = d.GetDlgItem(IDC_TAN_EDIT);
        d.GotoDlgCtrl(edit);
        TestDriver::TypeText(edit, "98765432109876");   // a bank length of 6 still takes 12
        PressFinTsItem(d, IDOK);
    });
    TestDriver::PushDialogResult(IDCANCEL);
    const bool asked = TestDriver::WaitUntil([&] { return step.load() == 3; });
    if (!asked)
        m_owner.DestroyWindow();   // a question still waiting is answered: the worker ends
    worker.join();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(tanOk.load());
    EXPECT_EQ(api->TanRequest.Tan, "987654321098");
    EXPECT_FALSE(verfahrenOk.load());
    EXPECT_EQ(api->TanRequest.Verfahren, 999);   // unchanged by the cancelled choice
    EXPECT_EQ(m_owner.asked, 2);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An owner that is gone answers nothing: the worker gets false and no
// dialog opens.
TEST_F(FinTsDialogsTest, QuestionsToAClosedOwnerFail)
{
    UniFinApi api(&m_owner, true);
    m_owner.DestroyWindow();
    FillChipTan(api.TanRequest);
    bool results[3] = {true, true, true};
    std::thread worker([&] {
        results[0] = api.GetTan();
        results[1] = api.SelectiTan();
        results[2] = api.SelectiMedium();
    });
    worker.join();
    EXPECT_FALSE(results[0] || results[1] || results[2]);
    EXPECT_EQ(m_owner.asked, 0);
    EXPECT_TRUE(TestDriver::Shown().empty());
}

// Zoom: out stops at 50, the menu offers at most 150 and its choice is
// taken; a confirmed dialog hands its zoom to the next one.
TEST_F(FinTsDialogsTest, TanDialogZoomsWithinItsLimits)
{
    UniFinApi api(&m_owner, false);
    FillChipTan(api.TanRequest);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& tan = dynamic_cast<UniTanDlg&>(d);
        EXPECT_EQ(tan.Anzeige, UniTanDlg::ANZEIGE_FLICKER);
        EXPECT_EQ(tan.Flicker.m_speed.load(), 16);
        // The bars move on in time: frames arrive from the frame thread.
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return tan.Flicker.m_frames >= 3; }));
        EXPECT_GE(tan.MaxZoom, 100);
        EXPECT_LE(tan.MaxZoom, 200);
        for (int i = 0; i < 20; ++i)
            d.SendMessage(WM_COMMAND, ID_TAN_ZOOM_OUT, 0);
        EXPECT_EQ(tan.Zoom, 50);
        CRect code;
        d.GetDlgItem(IDC_TAN_CODE)->GetClientRect(&code);
        CRect base;
        for (const auto& [id, rect] : UniTanDlg::ControlTable())
            if (id == IDC_TAN_CODE)
                base = rect;
        EXPECT_EQ(code.Width(), base.Width() / 2);
        TestDriver::PushPopupMenuChoice("80%");
        CString angebot;
        TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
            if (e.kind == TestDriver::ModalKind::PopupMenu)
                angebot = e.text;
        });
        d.SendMessage(WM_COMMAND, ID_TAN_ZOOM, 0);
        EXPECT_EQ(tan.Zoom, 80);
        EXPECT_EQ(angebot.Left(8), "50%|60%|");
        for (int z = 160; z <= 200; z += 10) {
            CString entry;
            entry.Format("%d%%", z);
            EXPECT_EQ(angebot.Find(entry) >= 0, z == tan.MaxZoom) << z << " " << angebot.GetString();
        }
        TestDriver::SetModalHook(nullptr);
        auto* edit = d.GetDlgItem(IDC_TAN_EDIT);
        d.GotoDlgCtrl(edit);
        TestDriver::TypeText(edit, "123456");
        PressFinTsItem(d, IDOK);
    });
    EXPECT_TRUE(api.ShowTanDialog());
    EXPECT_EQ(UniFinApi::s_LastZoom, 80);
}

// Switching the procedure in the TAN dialog asks first, then cancels the
// step with no procedure, which the engine takes as its next choice.
TEST_F(FinTsDialogsTest, ProcedureSwitchCancelsTheStep)
{
    UniFinApi api(&m_owner, false);
    FillChipTan(api.TanRequest);
    api.TanRequest.TanMedium = "Karte 1";
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(FinTsItemText(d, IDC_TAN_VERFAHREN), "Tan-Verfahren: <link>chipTAN optisch</link>");
        EXPECT_TRUE(d.GetDlgItem(IDC_TAN_VERFAHREN)->IsWindowEnabled());   // two procedures
        m_answer = IDOK;
        ClickLink(d, IDC_TAN_VERFAHREN);
    });
    m_messages.clear();
    EXPECT_FALSE(api.ShowTanDialog());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("TAN-Verfahren wechseln?"), -1);
    EXPECT_EQ(api.TanRequest.Verfahren, 999);
    EXPECT_TRUE(api.TanRequest.TanMedium.IsEmpty());
    EXPECT_TRUE(api.TanRequest.Tan.IsEmpty());
}

// The choice dialogs: an empty list may be confirmed; a medium not in the
// list is shown as it is and may be confirmed.
TEST_F(FinTsDialogsTest, ChoiceDialogsAcceptWhatTheyAreGiven)
{
    UniFinApi api(&m_owner, false);
    api.KontoName = "GIRO";
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(FinTsItemText(d, IDC_TAN_HINT), Cp("<link><red>Bitte wählen...</link>"));
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        PressFinTsItem(d, IDOK);
    });
    EXPECT_TRUE(api.ShowTanVerfahrenDialog());
    api.TanRequest.TanMedium = "Altes Handy";
    auto* medium = new FinTanMediumItem;
    medium->Name = "Neues Handy";
    AddFinTanMediumItem(api.TanRequest.MedienListe, medium);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(FinTsItemText(d, IDC_FIN_HEAD), "<h1>GIRO - TAN-Medium?");
        EXPECT_EQ(FinTsItemText(d, IDC_TAN_MEDIUM), "<link>Altes Handy</link>");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        PressFinTsItem(d, IDOK);
    });
    EXPECT_TRUE(api.ShowTanMediumDialog());
    EXPECT_EQ(api.TanRequest.TanMedium, "Altes Handy");
}

// The half-byte sequence of the flicker display.
TEST(FlickerCtrlBits, HalfBytes)
{
    struct Case { const char* code; std::vector<uint8_t> want; };
    const Case kCases[] = {
        {"1234", {15, 0, 15, 15, 2, 1, 4, 3}},      // halves swapped
        {"123", {15, 0, 15, 15, 2, 1, 15, 3}},      // odd: padded with F
        {"af", {15, 0, 15, 15, 15, 10}},            // lower case read as hex
        {"1X", {15, 0, 15, 15, 0, 1}},              // no hex digit: 0
    };
    for (const Case& c : kCases) {
        FlickerCtrl f;
        EXPECT_TRUE(f.SetBits(c.code)) << c.code;
        EXPECT_EQ(f.m_halfBytes, c.want) << c.code;
    }
    FlickerCtrl f;
    ASSERT_TRUE(f.SetBits("1234"));
    EXPECT_FALSE(f.SetCode("", false));   // empty: refused, sequence kept
    EXPECT_EQ(f.m_halfBytes.size(), 8u);
    EXPECT_EQ(f.GetQrText(), "F0FF2143");
}

// Bars: a clear sequence lights all four data bars and the clock; the
// QR drawing puts one pixel per module into a rectangle too small for it.
TEST(FlickerCtrlBits, BarsAndQrModules)
{
    FlickerCtrl f;
    CBitmapDC dc(nullptr, 200, 120);
    f.DrawBars(&dc, CRect(0, 0, 200, 120));
    const int m = 200 * 8 / 100, pitch = (200 - 2 * m) / 5;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dc.GetPixel(m + i * pitch + pitch / 2, 60), RGB(255, 255, 255)) << i;
    EXPECT_EQ(dc.GetPixel(m + pitch, 60), RGB(0, 0, 0));   // the gap between two bars
    EXPECT_EQ(dc.GetPixel(m + pitch / 2, m / 2 + 2), RGB(0, 0, 0));   // above the bars

    const auto qr = qrcodegen::QrCode::encodeText("F0FF2143", qrcodegen::QrCode::Ecc::MEDIUM);
    CBitmapDC small(nullptr, 30, 30);
    small.FillSolidRect(0, 0, 30, 30, RGB(9, 9, 9));
    EXPECT_TRUE(DrawQrCode(qr, &small, 1, RGB(255, 255, 255), RGB(0, 0, 0), CRect(0, 0, 10, 10)));
    // One pixel per module: the quiet zone at 0, the finder's corner at 1,
    // the symbol ending at size + 2 (the rest keeps what was there).
    EXPECT_EQ(small.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(small.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(small.GetPixel(qr.getSize() + 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(small.GetPixel(qr.getSize() + 2, 0), RGB(9, 9, 9));
}

// A synchronised account's set-up shows its procedure; the click shows the
// procedure display, whose "Schliessen" ends there. Changing the server
// and confirming asks for a new synchronisation.
TEST_F(FinTsDialogsTest, SynchronisedAccountShowsItsProcedure)
{
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_FINTS;
    konto.m_bezeichnung = "Girokonto";
    FinKontoDaten daten;
    daten.m_bankleitzahl = "10099901";
    daten.m_kontonummer = "1234567";
    daten.m_benutzerkennung = "USER1";
    daten.m_serverUrl = "https://fints.example/pintan";
    daten.m_kundensystemId = "SYS-1";
    daten.m_tanVerfahren = 942;
    daten.m_tanVerfahrenName = "chipTAN optisch";
    daten.m_tanMedium = "Karte 1";
    daten.m_iban = "DE02100999010001234567";
    daten.m_bic = "BEISDEHHXXX";
    daten.m_sepaStatus = 1;
    daten.SaveToList(konto.m_finTsDaten);
    EXPECT_TRUE(konto.IsSynchronised());
    EXPECT_TRUE(konto.NeedsPin());
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(FinTsItemText(d, IDC_HBCI_VERFAHREN), "<link>chipTAN optisch  (Karte 1)</link>");
        EXPECT_EQ(FinTsItemText(d, IDC_HBCI_BIC), "<link>BEISDEHHXXX</link>");
        TestDriver::PushDialogAnswer([](CDialog& show) {
            EXPECT_EQ(FinTsItemText(show, IDC_TANSHOW_VERFAHREN), "chipTAN optisch");
            EXPECT_EQ(FinTsItemText(show, IDC_TAN_MEDIUM), "Karte 1");
            const QImage shot = RenderedPng(&show, "fints_verfahren_anzeige_dunkel.png");
            ExpectDialogPicture(shot, show);
            PressFinTsItem(show, IDCANCEL);   // "Schliessen"
        });
        ClickLink(d, IDC_HBCI_VERFAHREN);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::Shown().size() >= 2; }));
        TestDriver::ProcessEvents();
        CWnd* server = d.GetDlgItem(IDC_HBCI_SERVER);
        d.GotoDlgCtrl(server);
        server->SendMessage(EM_SETSEL, 0, -1);
        TestDriver::PressKey(VK_DELETE);
        TestDriver::TypeText(server, "https://neu.example/pintan");
        PressFinTsItem(d, IDOK);
    });
    CBankingKontoUi ui(&m_owner);
    EXPECT_TRUE(konto.EditSettings(ui));
    EXPECT_EQ(TestDriver::Shown().size(), 2u);   // no set-up ran
    FinKontoDaten neu;
    ASSERT_TRUE(konto.LoadFinKontoDaten(neu));
    EXPECT_EQ(neu.m_serverUrl, "https://neu.example/pintan");
    EXPECT_EQ(neu.m_tanVerfahren, 999);
    EXPECT_TRUE(neu.m_kundensystemId.IsEmpty());
    EXPECT_FALSE(konto.IsSynchronised());
}

// A new user id keeps the synchronisation; a new account number forgets
// the bank's IBAN and BIC at once.
TEST_F(FinTsDialogsTest, AccountNumberChangeForgetsIbanUserIdKeepsTheAccess)
{
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_FINTS;
    konto.m_bezeichnung = "Girokonto";
    FinKontoDaten daten;
    daten.m_bankleitzahl = "10099901";
    daten.m_kontonummer = "1234567";
    daten.m_benutzerkennung = "USER1";
    daten.m_serverUrl = "https://fints.example/pintan";
    daten.m_kundensystemId = "SYS-1";
    daten.m_tanVerfahren = 942;
    daten.m_iban = "DE02100999010001234567";
    daten.m_sepaStatus = 1;
    daten.SaveToList(konto.m_finTsDaten);
    auto retype = [](CDialog& d, int id, const char* text) {
        CWnd* edit = d.GetDlgItem(id);
        d.GotoDlgCtrl(edit);
        edit->SendMessage(EM_SETSEL, 0, -1);
        TestDriver::PressKey(VK_DELETE);
        TestDriver::TypeText(edit, text);
    };
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        retype(d, IDC_HBCI_BENUTZER, "USER2");
        PressFinTsItem(d, IDOK);
    });
    CBankingKontoUi ui(&m_owner);
    EXPECT_TRUE(konto.EditSettings(ui));
    EXPECT_TRUE(konto.IsSynchronised());
    EXPECT_EQ(konto.GetFinTsEntry(3), "USER2");
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_TRUE(d.GetDlgItem(IDC_HBCI_IBAN)->IsWindowVisible());
        retype(d, IDC_HBCI_KONTONUMMER, "7654321");
        d.GotoDlgCtrl(d.GetDlgItem(IDC_HBCI_BENUTZER));
        EXPECT_FALSE(d.GetDlgItem(IDC_HBCI_IBAN)->IsWindowVisible());
        EXPECT_EQ(FinTsItemText(d, IDC_HBCI_IBANINFO), "IBAN & BIC werden automatisch abgerufen");
        PressFinTsItem(d, IDOK);
    });
    EXPECT_TRUE(konto.EditSettings(ui));
    FinKontoDaten neu;
    ASSERT_TRUE(konto.LoadFinKontoDaten(neu));
    EXPECT_TRUE(neu.m_iban.IsEmpty());
    EXPECT_EQ(neu.m_tanVerfahren, 999);   // a new account number needs a new synchronisation
    EXPECT_FALSE(konto.IsSynchronised());
}

// The accounts' FinTS checks without a window.
TEST(BankingKontoFinTs, PinAndSynchronisation)
{
    struct Case { const char* what; int art; int entries; const char* systemId; const char* session; bool synced; bool needsPin; };
    const Case kCases[] = {
        {"not set up", CBankingKonto::ART_FINTS, 17, "SYS", "", false, true},
        {"system id 0", CBankingKonto::ART_FINTS, 30, "0", "", false, true},
        {"synchronised", CBankingKonto::ART_FINTS, 30, "SYS", "", true, true},
        {"4-character session PIN", CBankingKonto::ART_FINTS, 30, "SYS", "1234", true, true},
        {"5-character session PIN", CBankingKonto::ART_FINTS, 30, "SYS", "12345", true, false},
        {"PayPal", CBankingKonto::ART_PAYPAL, 0, "", "", true, false},
        {"Stripe", CBankingKonto::ART_STRIPE, 0, "", "", true, false},
    };
    for (const Case& c : kCases) {
        CBankingKonto k;
        k.m_art = c.art;
        for (int i = 0; i < c.entries; ++i)
            k.m_finTsDaten.Add(i == 4 ? c.systemId : i == 0 ? "10099901" : "");
        k.SetSessionPin(c.session);
        EXPECT_EQ(k.IsSynchronised(), c.synced) << c.what;
        EXPECT_EQ(k.NeedsPin(), c.needsPin) << c.what;
    }
}

// The hints of "finhelp.txt" by server address.
TEST_F(FinTsDialogsTest, BankHelpByServer)
{
    const CString path = m_folders.Path("finhelp.txt");
    ASSERT_TRUE(WriteFileAtomic(path, "*=<h1>Allgemein</h1>Standard\r\nsparkasse=<h1>X</h1>Sparkasse\r\n"
                                      "banking=<h1>Y</h1>Bank\r\nbanking-sparkasse=Kein Titel\r\nkaputt=a=b\r\n"));
    struct Case { const char* server; const char* bank; const char* want; };
    const Case kCases[] = {
        {"https://unbekannt.example", "Nord", "<h1>Allgemein</h1>Standard"},               // the "*" line
        {"https://fints.sparkasse.example", "Kasse", "<h1>Kasse</h1>Sparkasse"},           // titled by the bank
        {"https://banking-sparkasse.example", "Kasse", "Kein Titel"},                      // the later line wins
        {"https://fints.sparkasse.example", "", "<h1>X</h1>Sparkasse"},                     // no name: as written
        {"https://kaputt.example", "Nord", "<h1>Allgemein</h1>Standard"},                  // three parts: no match
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FindBankHelp(c.server, c.bank, path), c.want) << c.server;
    EXPECT_EQ(FindBankHelp("https://x.example", "", m_folders.Path("fehlt.txt")), "");
}
