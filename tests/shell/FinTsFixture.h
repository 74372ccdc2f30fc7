#pragma once
// The FinTS tests' world: the bank accounts page of a real main frame, with
// a bank that runs as a real HTTPS server on this computer (chipTAN with a
// flicker code, an app with decoupled approval, a QR picture procedure),
// found in the bank directory beside the program, and the few hands a user
// needs in its dialogs.
#include <cstdint>
#include <string>
#include <vector>

#include "DialogItems.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "banking/BankingKonto.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "fints/FinApiConfig.h"
#include "fints/FinLog.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "shell/BankingKontenDlg.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/UniFinApi.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "tests/fints/FakeFinBank.h"
#include "resources/resource.h"

namespace fintstest {

inline constexpr const char* kPin = "geheim12345";

inline void Press(CDialog& d, int id) { TestDriver::Click(d.GetDlgItem(id)); }

/// Clicks the first link of the mark-up text \p id, where it was drawn.
inline void ClickLink(CDialog& d, int id)
{
    TestDriver::Grab(&d);
    auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->m_linkRects.empty()) << id;
    TestDriver::ClickAt(text, text->m_linkRects[0].CenterPoint());
}

/// The half-bytes a chipTAN generator reads: F0FF, then every byte of the
/// flicker text with its halves swapped.
inline std::vector<uint8_t> ExpectedHalfBytes(const CString& flicker)
{
    std::string s = flicker.GetString();
    if (s.size() % 2)
        s += 'F';
    std::vector<uint8_t> out = {15, 0, 15, 15};
    auto value = [](char c) { return uint8_t(c <= '9' ? c - '0' : c - 'A' + 10); };
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        out.push_back(value(s[i + 1]));
        out.push_back(value(s[i]));
    }
    return out;
}

inline std::vector<CBankingKonto> Konten()
{
    std::vector<CBankingKonto> out;
    CBankingKonto k;
    while (k.ReadNext())
        out.push_back(k);
    return out;
}

/// The bank accounts page on a main frame, the bank beside it.
class FinTsFixture : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InitDesignTable(false, 6);   // the dark purple scheme
        SetFullscreenFlag(0);
        AddKonto(1000, CKonto::ART_FINANZ, "Kasse");
        AddKonto(1200, CKonto::ART_FINANZ, "Girokonto");
        AddKonto(1210, CKonto::ART_FINANZ, "Sparkasse");
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();

        // The bank: chipTAN with a flicker code, an app, a QR picture.
        m_bank.procedures = {
            {942, "HHD1.4OPT", "chipTAN optisch", "HHD", false, true},
            {944, "APP-DEC", "SecureApp", "Decoupled", true, false},
            {946, "Q1", "QR-TAN", "Q", false, false, true},
        };
        m_bank.allowed = {942, 944, 946};
        m_bank.media = {{"Karte 1234", "G"}, {"Karte 5678", "G"}};
        m_bank.scaOnInit = true;
        m_bank.pin = kPin;
        m_bank.pollsUntilApproved = 3;
        const std::string ca = m_folders.Path("bank-ca.pem").GetString();
        m_bank.WriteCa(ca);
        SetFinTsCaFile(ca.c_str());
        SetFinTsPollInterval(20);
        SetFinLogPath(m_folders.Path("protokoll.txt"));
        FinApiConfig c;
        c.produktId = "0123456789ABCDEF012345678";
        c.pinSecret = "00112233445566778899AABBCCDDEEFF";   // a stored PIN could be enciphered
        SetFinApiConfig(c);
        // The bank directory and the set-up hints beside the program.
        const std::string directory = "BLZ;Institut;Ort;PIN/TAN-Zugang URL;VERSION\r\n10099901;Beispielbank Nord;Hamburg;"
                                      + m_bank.Url() + ";FinTS V3.0\r\n";
        ASSERT_TRUE(WriteFileAtomic(GetProgramFile("fints_institute.csv"), directory));
        ASSERT_TRUE(WriteFileAtomic(GetProgramFile("finhelp.txt"),
                                    "*=<h1>Allgemein</h1><br>Hinweis\r\n127.0.0.1=<h1>Bank</h1><br><br>Testbank-Hinweis\r\n"));

        RegisterProgramPages();
        m_mainFrame = new CMainFrame;
        m_app.m_pMainWnd = m_mainFrame;
        ASSERT_TRUE(m_mainFrame->CreateFrame("Tarvelio", WS_POPUP));
        m_mainFrame->SetWindowPos(nullptr, 0, 0, 1280, 800, SWP_NOZORDER | SWP_NOACTIVATE);
        m_mainFrame->ShowWindow(SW_SHOW);
        m_mainFrame->PostMessage(WM_COMMAND, 33047, 0);   // the bank accounts page
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() != nullptr; }));
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        if (m_mainFrame && m_mainFrame->GetSafeHwnd())
            m_mainFrame->DestroyWindow();
        SetFinTsCaFile("");
        SetFinTsPollInterval(0);
        SetFinTsTimeouts(0, 0);
        SetFinLogPath(nullptr);
        SetFinApiConfig(FinApiConfig());
        UniFinApi::s_LastZoom = 100;
        UniFinApi::s_LastQr = false;
        InitDesignTable(false, 5);
        ShellTest::TearDown();
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    BankingKontenDlg* Page()
    {
        CPageHost* host = GetPageHost();
        return host ? dynamic_cast<BankingKontenDlg*>(host->GetShownPage()) : nullptr;
    }
    /// The PIN dialog of the account "Geschäftskonto": a PIN of four
    /// characters is refused (unless \p direct), then \p pin.
    void QueuePin(const char* pin, bool direct = false)
    {
        TestDriver::PushDialogAnswer([=, this](CDialog& d) {
            EXPECT_EQ(d.GetWindowTextString(), "PIN erforderlich");
            EXPECT_EQ(Text(d, IDC_FIN_HEAD), Cp("<h1><blue><b>Geschäftskonto"));
            if (direct) {
                TypeInto(d, IDC_PIN_EDIT, pin);
                Press(d, IDOK);
                return;
            }
            const QImage shot = RenderedPng(&d, "fints_pin_dunkel.png");
            ExpectDialogPicture(shot, d);
            TypeInto(d, IDC_PIN_EDIT, "1234");
            m_messages.clear();
            Press(d, IDOK);
            EXPECT_EQ(m_messages.size(), 1u);
            EXPECT_TRUE(d.IsWindowVisible());
            TypeInto(d, IDC_PIN_EDIT, pin);
            Press(d, IDOK);
        });
    }

    /// The choice of the TAN procedure \p name.
    void QueueProcedure(const char* name)
    {
        TestDriver::PushDialogAnswer([=](CDialog& d) {
            // The engine names the account in the bank's character set.
            EXPECT_EQ(Text(d, IDC_FIN_HEAD), Cp("<h1>GESCHÄFTSKONTO - TAN-Verfahren?"));
            EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());   // nothing chosen yet
            TestDriver::PushPopupMenuChoice(name);
            ClickLink(d, IDC_TAN_HINT);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDOK)->IsWindowEnabled(); }));
            EXPECT_EQ(Text(d, IDC_TAN_HINT), CString("<link>") + name + "</link>");
            const QImage shot = RenderedPng(&d, "fints_verfahren_dunkel.png");
            ExpectDialogPicture(shot, d);
            Press(d, IDOK);
        });
    }
    /// The choice of the TAN medium \p medium of procedure \p name.
    void QueueMedium(const char* name, const char* medium)
    {
        TestDriver::PushDialogAnswer([=](CDialog& d) {
            EXPECT_EQ(Text(d, IDC_TAN_VERFAHREN), CString("<h1>") + name);
            EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            TestDriver::PushPopupMenuChoice(medium);
            ClickLink(d, IDC_TAN_MEDIUM);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDOK)->IsWindowEnabled(); }));
            const QImage shot = RenderedPng(&d, "fints_medium_dunkel.png");
            ExpectDialogPicture(shot, d);
            Press(d, IDOK);
        });
    }

    FakeFinBank m_bank{FakeFinBank::Transport::Https};
    CMainFrame* m_mainFrame = nullptr;
};

}  // namespace fintstest
