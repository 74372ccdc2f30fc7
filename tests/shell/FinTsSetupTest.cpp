// A FinTS account set up as a user does, against a bank that runs as a real
// HTTPS server on this computer and that the program reaches through its
// ordinary transport: the bank found by its bank code, the PIN asked, the
// bank's TAN procedures and media chosen, the TAN typed from a flicker code
// or a QR picture, a decoupled approval waited for or cancelled, and a
// wrong PIN reported with the bank's message. The data file keeps the
// access but never the PIN.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <qrcodegen/qrcodegen.hpp>

#include "FinTsFixture.h"
#include "../mail/SmtpTestServer.h"

#include "banking/BankingKonto.h"
#include "controls/MetroBar.h"
#include "fints/FinKontoDaten.h"
#include "fints/FlickerCode.h"
#include "foundation/FileSystem.h"
#include "foundation/MailKonto.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/UiUtil.h"
#include "shell/UniFinApi.h"
#include "shell/UniHbciKontoDlg.h"
#include "shell/UniPinDlg.h"
#include "shell/UniTanDlg.h"
#include "store/DataFile.h"

namespace {

using fintstest::ExpectedHalfBytes;
using fintstest::FinTsFixture;
using fintstest::Konten;
using fintstest::kPin;
using fintstest::Press;

/// What zbarimg reads in the picture file; "" when it finds no code.
std::string ReadQr(const std::string& path)
{
    std::string out;
    FILE* p = popen(("zbarimg --raw -q '" + path + "' 2>/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

/// The part of the rendered dialog that shows control \p id, saved as \p file.
std::string SaveControlPicture(CDialog& d, const QImage& shot, int id, const char* file, bool invert)
{
    CRect r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    QImage part = shot.copy(r.left, r.top, r.Width(), r.Height());
    if (invert)
        part.invertPixels();   // zbar reads dark modules on a light ground only
    // A margin of the ground colour, as a camera sees around the code.
    QImage framed(part.width() + 40, part.height() + 40, QImage::Format_RGB32);
    framed.fill(part.pixelColor(1, 1));
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            framed.setPixelColor(x + 20, y + 20, part.pixelColor(x, y));
    framed.save(file);
    return file;
}

/// The picture block of a QR-TAN challenge: MIME type and PNG, each with a
/// big-endian length in front.
std::string QrPictureBlock(const std::string& text)
{
    const auto qr = qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
    const int scale = 4, border = 4, n = (qr.getSize() + 2 * border) * scale;
    QImage image(n, n, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < qr.getSize(); ++y)
        for (int x = 0; x < qr.getSize(); ++x)
            if (qr.getModule(x, y))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel((x + border) * scale + dx, (y + border) * scale + dy, qRgb(0, 0, 0));
    const std::string png = [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }();
    const std::string mime = "image/png";
    auto be16 = [](size_t v) { return std::string{char((v >> 8) & 0xFF), char(v & 0xFF)}; };
    return be16(mime.size()) + mime + be16(png.size()) + png;
}

class FinTsSetupTest : public FinTsFixture
{
protected:
    void SetUp() override
    {
        FinTsFixture::SetUp();
        m_bank.tanPicture = QrPictureBlock("TAN-Auftrag 4711");
    }
    /// "Neu" > "Bankkonto (HBCI)" of the command bar.
    void NewFinTsAccount()
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        const int i = bar.m_buttons.Find(33054);
        ASSERT_GE(i, 0);
        TestDriver::PushPopupMenuAnswer(32887);
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return m_setupEnded; }, 60000));
    }
    /// Queues the ledger-account dialog ("Weiter") and the set-up dialog,
    /// which is filled as a user does; \p inDialog runs there after the
    /// bank code was looked up: it queues the dialogs of the bank's
    /// questions and clicks the TAN procedure link.
    void QueueSetUp(const char* pinField, std::function<void(CUniHbciKontoDlg&)> inDialog, bool ok = true)
    {
        TestDriver::PushDialogAnswer([=, this](CDialog& d) {
            TestDriver::PushDialogAnswer([=, this](CDialog& s) {
                auto& setup = dynamic_cast<CUniHbciKontoDlg&>(s);
                EXPECT_EQ(s.GetWindowTextString(), "Bankkonto einrichten");
                EXPECT_EQ(Text(s, IDC_HBCI_VERFAHREN), "<link>noch nicht synchronisiert</link>");
                TypeInto(s, IDC_HBCI_NAME, "Geschäftskonto");
                TypeInto(s, IDC_HBCI_BLZ, "10099901");
                TypeInto(s, IDC_HBCI_KONTONUMMER, "1234567");   // leaving the bank code looks it up
                EXPECT_EQ(Text(s, IDC_HBCI_SERVER), m_bank.Url().c_str());
                EXPECT_EQ(setup.m_hint, "<h1>Beispielbank Nord</h1><br><br>Testbank-Hinweis");
                TypeInto(s, IDC_HBCI_BENUTZER, "USER1");
                TypeInto(s, IDC_HBCI_PIN, pinField);
                s.GotoDlgCtrl(s.GetDlgItem(IDC_HBCI_KUNDENID));
                EXPECT_EQ(Text(s, IDC_HBCI_HINT), "<h1>Beispielbank Nord</h1><br><br>Testbank-Hinweis");
                EXPECT_EQ(Text(s, IDC_HBCI_IBANINFO), "IBAN & BIC werden automatisch abgerufen");
                const CDatum heute = GetToday();
                EXPECT_EQ(Text(s, IDC_HBCI_AB), FormatDatum(CDatum{1, heute.GetMonth(), heute.GetYear()}));
                inDialog(setup);
                m_setupEnded = false;
                if (ok)
                    Press(s, IDOK);
                else
                    Press(s, IDCANCEL);
            });
            EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            Press(d, IDOK);   // "Weiter": the FinTS set-up
            if (!ok)
                Press(d, IDCANCEL);
            m_setupEnded = true;
        });
    }
    /// Clicks the TAN procedure link and waits until the set-up ended.
    void Synchronise(CUniHbciKontoDlg& s)
    {
        const CString vorher = Text(s, IDC_HBCI_VERFAHREN);
        m_bankAsked = false;
        fintstest::ClickLink(s, IDC_HBCI_VERFAHREN);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_bankAsked && s.GetDlgItem(IDC_HBCI_VERFAHREN)->IsWindowEnabled(); },
                                          60000));
    }
    /// A TAN dialog answered with the bank's TAN.
    void QueueTan()
    {
        TestDriver::PushDialogAnswer([this](CDialog& d) {
            TypeInto(d, IDC_TAN_EDIT, m_bank.expectedTan.c_str());
            Press(d, IDOK);
        });
    }
    /// The stored account's settings.
    FinKontoDaten StoredSettings()
    {
        FinKontoDaten daten;
        const std::vector<CBankingKonto> konten = Konten();
        EXPECT_EQ(konten.size(), 1u);
        if (!konten.empty()) {
            EXPECT_TRUE(konten[0].LoadFinKontoDaten(daten));
        }
        return daten;
    }

    bool m_setupEnded = false;
    bool m_bankAsked = false;
};

}  // namespace

// The whole set-up with chipTAN: bank code looked up, PIN asked, procedure
// and medium chosen, the flicker code blinked (and shown as QR), the TAN
// typed; the access with its procedure lands in the data file, the PIN not.
TEST_F(FinTsSetupTest, ChipTanSetUpStoresTheAccessButNeverThePin)
{
    QueueSetUp("", [&](CUniHbciKontoDlg& s) {
        QueuePin(kPin);
        QueueProcedure("chipTAN optisch");
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            m_bankAsked = true;
            auto& tan = dynamic_cast<UniTanDlg&>(d);
            EXPECT_EQ(tan.Anzeige, UniTanDlg::ANZEIGE_FLICKER);
            EXPECT_EQ(Text(d, IDC_FIN_HEAD).Find(Cp("<h1>GESCHÄFTSKONTO - TAN erforderlich</h1>")), 0);
            // The control blinks the engine's code for this challenge.
            const CString flicker = BuildFlickerCode(tan.Challenge);
            FlickerCode parsed;
            ASSERT_TRUE(parsed.Parse(m_bank.flickerCode.c_str(), 1));
            EXPECT_EQ(flicker, parsed.BuildFlickerString());
            EXPECT_EQ(tan.Flicker.m_halfBytes, ExpectedHalfBytes(flicker));
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return tan.Flicker.m_frames >= 4; }));
            EXPECT_TRUE(tan.Flicker.IsRunning());
            // Bars: black ground, the proportions 62 to 35.
            CRect code;
            d.GetDlgItem(IDC_TAN_CODE)->GetClientRect(&code);
            EXPECT_EQ(code.Height(), code.Width() * 35 / 62);
            const QImage bars = RenderedPng(&d, "fints_tan_flicker_dunkel.png");
            ExpectDialogPicture(bars, d);
            EXPECT_EQ(ColourAt(bars, &d, d.GetDlgItem(IDC_TAN_CODE), CPoint(2, code.Height() - 3)), QColor(0, 0, 0));
            // Each bar shows the frame the control is at: the clock, then
            // the four bits of the current half-byte.
            const int h = tan.Flicker.m_halfBytes[size_t(tan.Flicker.m_position)];
            const bool lit[5] = {tan.Flicker.m_clock != 0, (h & 1) != 0, (h & 2) != 0, (h & 4) != 0, (h & 8) != 0};
            const int m = code.Width() * 8 / 100, f = (code.Width() - 2 * m) / 5;
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(ColourAt(bars, &d, d.GetDlgItem(IDC_TAN_CODE), CPoint(m + i * f + f / 2, code.Height() / 2)),
                          lit[i] ? QColor(255, 255, 255) : QColor(0, 0, 0)) << i;
            EXPECT_NE(Text(d, IDC_TAN_CHALLENGE).Find("Flickercode"), -1);
            EXPECT_EQ(Text(d, IDC_TAN_VERFAHREN), "Tan-Verfahren: <link>chipTAN optisch</link>");
            // As a QR code: square, still, and it reads back as the half-bytes.
            d.SendMessage(WM_COMMAND, ID_TAN_QR, 0);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return !tan.Flicker.IsRunning(); }));
            d.GetDlgItem(IDC_TAN_CODE)->GetClientRect(&code);
            EXPECT_EQ(code.Height(), code.Width());
            const QImage qr = RenderedPng(&d, "fints_tan_qr_dunkel.png");
            const bool dark = GetLuminance(tan.Flicker.m_qrBackground) < 151;
            EXPECT_EQ(ReadQr(SaveControlPicture(d, qr, IDC_TAN_CODE, "fints_tan_qr_code.png", dark)),
                      tan.Flicker.GetQrText().GetString());
            EXPECT_EQ(tan.Flicker.GetQrText().Left(4), "F0FF");
            TypeInto(d, IDC_TAN_EDIT, m_bank.expectedTan.c_str());
            Press(d, IDOK);
        });
        QueueMedium("chipTAN optisch", "Karte 5678");
        QueueTan();   // the login again, with the chosen medium
        Synchronise(s);
        EXPECT_EQ(Text(s, IDC_HBCI_VERFAHREN), "<link>chipTAN optisch  (Karte 5678)</link>");
        EXPECT_EQ(Text(s, IDC_HBCI_IBAN), "<link>DE02 1009 9901 0001 2345 67</link>");
        const QImage shot = RenderedPng(&s, "fints_einrichten_dunkel.png");
        ExpectDialogPicture(shot, s);
    });
    m_messages.clear();
    NewFinTsAccount();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    for (const CString& m : m_messages)   // synchronised already: no second run offered
        EXPECT_EQ(m.Find("Neues Konto synchronisieren?"), -1);
    EXPECT_TRUE(UniFinApi::s_LastQr);   // the next TAN dialog starts as QR

    const FinKontoDaten daten = StoredSettings();
    EXPECT_EQ(daten.m_kundensystemId, m_bank.systemId.c_str());
    EXPECT_EQ(daten.m_tanVerfahren, 942);
    EXPECT_EQ(daten.m_tanMedium, "Karte 5678");
    EXPECT_EQ(daten.m_iban, m_bank.iban.c_str());
    EXPECT_EQ(daten.m_serverUrl, m_bank.Url().c_str());
    EXPECT_TRUE(daten.m_pin.IsEmpty());
    EXPECT_EQ(Konten()[0].GetFinTsEntry(23), "");
    // The file's bytes hold the access, never the PIN.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(GetCurrentDataFile(), bytes));
    EXPECT_NE(bytes.find(m_bank.systemId), std::string::npos);
    EXPECT_EQ(bytes.find(kPin), std::string::npos);
    // The banking log tells the exchanges, with the PIN masked.
    std::string log;
    ASSERT_TRUE(ReadWholeFile(m_folders.Path("protokoll.txt"), log));
    EXPECT_NE(log.find("HKIDN"), std::string::npos);
    EXPECT_EQ(log.find(kPin), std::string::npos);
    // Every exchange went over HTTPS to the test's server.
    EXPECT_GE(m_bank.Requests().size(), 4u);
    EXPECT_EQ(m_bank.Requests()[0].pin, kPin);
}

// A QR-TAN procedure: the bank's picture is shown as it came and reads back
// as the bank's challenge data.
TEST_F(FinTsSetupTest, QrPictureReadsAsTheBanksChallenge)
{
    QueueSetUp(kPin, [&](CUniHbciKontoDlg& s) {
        QueueProcedure("QR-TAN");
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            m_bankAsked = true;
            auto& tan = dynamic_cast<UniTanDlg&>(d);
            EXPECT_EQ(tan.Anzeige, UniTanDlg::ANZEIGE_BILD);
            EXPECT_EQ(Text(d, IDC_TAN_HINT), Cp("Bitte scannen Sie die Abbildung mit Ihrem Gerät"));
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return !tan.Bild.m_image.IsNull(); }));
            const QImage shot = RenderedPng(&d, "fints_tan_bild_dunkel.png");
            ExpectDialogPicture(shot, d);
            EXPECT_EQ(ReadQr(SaveControlPicture(d, shot, IDC_TAN_CODE, "fints_tan_bild_code.png", false)),
                      "TAN-Auftrag 4711");
            TypeInto(d, IDC_TAN_EDIT, m_bank.expectedTan.c_str());
            Press(d, IDOK);
        });
        Synchronise(s);
        EXPECT_EQ(Text(s, IDC_HBCI_VERFAHREN), "<link>QR-TAN</link>");
    });
    NewFinTsAccount();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(StoredSettings().m_tanVerfahren, 946);
}

// A decoupled procedure: no TAN field, the dialog waits while the bank is
// asked and closes by itself once the bank reports the approval.
TEST_F(FinTsSetupTest, DecoupledApprovalClosesTheDialogByItself)
{
    QueueSetUp(kPin, [&](CUniHbciKontoDlg& s) {
        QueueProcedure("SecureApp");
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            m_bankAsked = true;
            EXPECT_FALSE(d.GetDlgItem(IDC_TAN_EDIT)->IsWindowVisible());
            EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
            // Without a code the dialog shrinks to the challenge's text.
            CRect ok;
            d.GetDlgItem(IDOK)->GetWindowRect(&ok);
            d.ScreenToClient(&ok);
            for (const auto& [id, rect] : UniTanDlg::ControlTable())
                if (id == IDOK) {
                    EXPECT_LT(ok.top, rect.top);
                }
            const QImage shot = RenderedPng(&d, "fints_tan_app_dunkel.png");
            ExpectDialogPicture(shot, d);
            // Nothing pressed: the approval ends the dialog.
        });
        Synchronise(s);
        EXPECT_EQ(Text(s, IDC_HBCI_VERFAHREN), "<link>SecureApp</link>");
    });
    NewFinTsAccount();
    EXPECT_GE(m_bank.statusPolls, m_bank.pollsUntilApproved);
    EXPECT_EQ(StoredSettings().m_kundensystemId, m_bank.systemId.c_str());
}

// Cancelling a decoupled approval stops the status requests at once and
// leaves the account as it was.
TEST_F(FinTsSetupTest, CancelledApprovalStopsAskingTheBank)
{
    m_bank.pollsUntilApproved = 1000000;
    QueueSetUp(kPin, [&](CUniHbciKontoDlg& s) {
        QueueProcedure("SecureApp");
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            m_bankAsked = true;
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_bank.statusPolls >= 2; }));
            Press(d, IDCANCEL);
        });
        Synchronise(s);
        EXPECT_EQ(Text(s, IDC_HBCI_VERFAHREN), "<link>noch nicht synchronisiert</link>");
    });
    NewFinTsAccount();
    // The status poller had ended when the dialog closed: the bank's last
    // request is the end of the dialog, no status request after it.
    const std::vector<std::string> jobs = m_bank.Jobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().find("HKEND"), 0u) << jobs.back();
    EXPECT_TRUE(StoredSettings().m_kundensystemId.IsEmpty());
}

// A wrong PIN: the bank's refusal is shown in the banking error dialog with
// its message, and the account stays unsynchronised, grey in the list.
TEST_F(FinTsSetupTest, WrongPinShowsTheBanksMessage)
{
    QueueSetUp("falsch99", [&](CUniHbciKontoDlg& s) {
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            m_bankAsked = true;
            EXPECT_EQ(d.GetWindowTextString(), "Fehler beim Banking");
            const CString text = Text(d, IDC_BANKERR_TEXT);
            EXPECT_NE(text.Find(Cp("Konto:<tab60><b>Geschäftskonto</b>")), -1) << text;
            EXPECT_NE(text.Find("<b>9050</b>"), -1) << text;
            EXPECT_NE(text.Find("PIN falsch. (9931)"), -1) << text;
            const QImage shot = RenderedPng(&d, "fints_fehler_dunkel.png");
            ExpectDialogPicture(shot, d);
            Press(d, IDC_BANKERR_LOG);   // the log opens beside; the dialog stays
            EXPECT_TRUE(d.IsWindowVisible());
            const std::vector<CString>& urls = TestDriver::OpenedUrls();
            ASSERT_FALSE(urls.empty());
            EXPECT_EQ(urls.back(), "file://" + m_folders.Path("protokoll.txt"));
            Press(d, IDOK);
        });
        Synchronise(s);
        EXPECT_EQ(Text(s, IDC_HBCI_VERFAHREN), "<link>noch nicht synchronisiert</link>");
    });
    NewFinTsAccount();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(StoredSettings().m_kundensystemId.IsEmpty());

    // Grey, as not synchronised.
    EXPECT_EQ(Page()->GetList()->GetCellText(0, 0).Find("<gray>"), 0);
}

// Return in the banking error box closes it: the keys start on its OK, the
// default button, not on "Protokoll anzeigen" before it.
TEST_F(FinTsSetupTest, ReturnClosesTheBankingErrorBox)
{
    bool geschlossen = false;
    QueueSetUp("falsch99", [&](CUniHbciKontoDlg& s) {
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            m_bankAsked = true;
            EXPECT_EQ(d.GetWindowTextString(), "Fehler beim Banking");
            EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(IDOK));
            TestDriver::PressKey(VK_RETURN);
            geschlossen = !d.IsWindowVisible();
            if (!geschlossen)
                Press(d, IDOK);
        });
        Synchronise(s);
    });
    NewFinTsAccount();
    EXPECT_TRUE(geschlossen);
    EXPECT_TRUE(TestDriver::OpenedUrls().empty());   // the log was not opened
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The error dialog's "per Mail senden": the banking log goes to the
// support through the sending account, attached as sent, without the PIN.
TEST_F(FinTsSetupTest, WrongPinLogGoesToTheSupportByMail)
{
    SmtpTest::Server smtp;
    ASSERT_TRUE(smtp.Start()) << "the SMTP server did not start";
    SetMailCaFile(smtp.CertFile().c_str());
    GetMailKonto() = CMailKonto();
    GetMailKonto().m_senderAddress = "anna@example.org";
    GetMailKonto().m_smtpHost.Format("localhost:%d", smtp.Port());
    GetMailKonto().m_smtpUser = SmtpTest::Server::kUser;
    GetMailKonto().m_smtpPassword = SmtpTest::Server::kPasswordCp1252;
    CStammdaten().WriteLocalInt("MsgMailOk", 0);
    std::string logSent;
    QueueSetUp("falsch99", [&](CUniHbciKontoDlg& s) {
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            m_bankAsked = true;
            EXPECT_EQ(d.GetWindowTextString(), "Fehler beim Banking");
            // The mail as it will go out, checked before sending.
            TestDriver::PushDialogAnswer([&](CDialog& m) {
                EXPECT_EQ(m.m_nIDTemplate, UINT(IDD_UNIMAIL));
                EXPECT_EQ(Text(m, IDC_UNIMAIL_TO), "support@pelmarot.de");
                EXPECT_EQ(Text(m, IDC_UNIMAIL_SUBJECT), "Banking Fehlerprotokoll");
                EXPECT_EQ(Text(m, IDC_UNIMAIL_ATTACHMENTS), "<link>protokoll.txt</link>");
                logSent = SmtpTest::FileBytes(m_folders.Path("protokoll.txt").GetString());
                Press(m, IDOK);
            });
            Press(d, IDC_BANKERR_MAIL);
            EXPECT_TRUE(d.IsWindowVisible());   // the dialog stays
            Press(d, IDOK);
        });
        Synchronise(s);
    });
    NewFinTsAccount();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_TRUE(SmtpTest::WaitFor([&] { return SmtpTest::Exists(smtp.Mail(1)); }));
    EXPECT_FALSE(SmtpTest::Exists(smtp.Mail(2)));
    const std::string mail = SmtpTest::Server::AttachmentOf(smtp.Mail(1));
    const size_t head = mail.find('\n');
    ASSERT_NE(head, std::string::npos) << mail;
    EXPECT_EQ(mail.substr(0, head), "protokoll.txt|Banking Fehlerprotokoll|support@pelmarot.de");
    ASSERT_FALSE(logSent.empty());
    EXPECT_EQ(mail.substr(head + 1), logSent);
    EXPECT_NE(logSent.find("9931"), std::string::npos);   // the bank's refusal is in it
    EXPECT_EQ(SmtpTest::FileBytes(smtp.Mail(1)).find("falsch99"), std::string::npos);
    EXPECT_EQ(mail.find("falsch99"), std::string::npos);
    GetMailKonto() = CMailKonto();
    SetMailCaFile("");
}

TEST(BankingFehlerText, Prepared)
{
    struct Case { const char* in; const char* out; };
    const Case kCases[] = {
        {"10002,Keine Verbindung<br>", "Keine Verbindung (10002)"},        // one line with its code
        {"Fehler ohne Zeilen", "Fehler ohne Zeilen"},                      // PayPal/Stripe text stays
        {"9050,a, b und c<br>9931,PIN", "a, b und c (9050)<br>PIN (9931)"}, // only the first comma
        {"9050,x<br>9050,x<br>9050,x", "x (9050)<br>x (9050)"},             // the top twice shows once
        {"Kopf<br><br>0,null", "Kopf<br>0,null"},                          // no code above 0 stays
    };
    for (const Case& c : kCases)
        EXPECT_EQ(PrepareBankingFehlerText(c.in), c.out) << c.in;
}
