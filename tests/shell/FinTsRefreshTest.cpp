// The refresh of a FinTS account as a user does it on the bank accounts
// page ("Aktualisieren", "Alle aktualisieren"), against a bank that runs as
// a real HTTPS server on this computer: the run dialog, the PIN, a chipTAN
// flicker code or an app's approval, the statement's pages stored once;
// a cancel stops cleanly; refusals, a wrong PIN and a bank that never
// answers end in the banking error dialog with nothing half imported; a
// new synchronisation reports the bank's answer.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <map>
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
#include "fints/FinStatementParsers.h"
#include "fints/FinUmsatz.h"
#include "foundation/JsonValue.h"
#include "fints/FlickerCode.h"
#include "foundation/Money.h"
#include "foundation/Today.h"
#include "foundation/XmlReader.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/UniBoxDlg.h"
#include "shell/BankKontoDlgs.h"
#include "shell/UniBankingRunDlg.h"
#include "shell/UniTanDlg.h"
#include "store/DataFile.h"
#include "tests/fints/Mt940Beispiel.h"
#include "tests/dialogs/DialogChecks.h"
#include "tests/foundation/Utf16Bytes.h"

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
    char nr[16];
    for (int i = first; i < first + count; ++i) {
        page += ":61:2503110311CR0,01NMSCNONREF\r\n:86:166?20Nr ";
        page.append(nr, std::to_chars(nr, nr + sizeof nr, i).ptr);   // no text made per turnover
        page += "\r\n";
    }
    const int cents = 100000 + count;
    return page + ":62F:C250311EUR" + std::to_string(cents / 100) + "," + std::to_string(100 + cents % 100).substr(1) +
           "\r\n-\r\n";
}

/// Page \p seite (from 1) of a statement of five credits a page: turnover
/// n of n,00 EUR on 1x March 2025 ("Rechnung n" from "Kunde n"); field 25
/// names the account as \p konto25.
std::string FuenfMt940(int seite, const std::string& konto25 = "10099901/0001234567")
{
    const std::string tag = "2503" + std::to_string(10 + seite);
    std::string s = ":20:STARTUMSE\r\n:25:" + konto25 + "\r\n:28C:0000" + std::to_string(seite) + "/001\r\n:60F:C" +
                    tag + "EUR1000,00\r\n";
    int summe = 0;
    for (int n = seite * 5 - 4; n <= seite * 5; ++n) {
        s += ":61:" + tag + tag.substr(2) + "CR" + std::to_string(n) + ",00NMSCNONREF\r\n:86:166?00GUTSCHRIFT?20Rechnung " +
             std::to_string(n) + "?32Kunde " + std::to_string(n) + "\r\n";
        summe += n;
    }
    return s + ":62F:C" + tag + "EUR" + std::to_string(1000 + summe) + ",00\r\n-\r\n";
}

/// The same turnovers as camt.052 entries: entry \p n, or without a
/// booking date.
std::string CamtEntry(int n, int seite, bool mitDatum = true)
{
    const std::string nr = std::to_string(n);
    return "<Ntry><Amt Ccy=\"EUR\">" + nr + ".00</Amt><CdtDbtInd>CRDT</CdtDbtInd>" +
           (mitDatum ? "<BookgDt><Dt>2025-03-" + std::to_string(10 + seite) + "</Dt></BookgDt>" : std::string()) +
           "<AddtlNtryInf>GUTSCHRIFT</AddtlNtryInf><NtryDtls><TxDtls><Refs><EndToEndId>RE-" + nr +
           "</EndToEndId></Refs><BkTxCd><Prtry><Cd>NTRF+166+00900</Cd></Prtry></BkTxCd><RltdPties><Dbtr><Pty><Nm>Kunde " +
           nr + "</Nm></Pty></Dbtr><DbtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct></RltdPties>"
           "<RmtInf><Ustrd>Rechnung " + nr + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
}

/// A camt.052 report of the turnovers \p first to \p last of page \p seite
/// for the account \p id (its Acct/Id); \p ohneDatum: that one has no
/// booking date.
std::string CamtBericht(int seite, int first, int last, const std::string& id = "<IBAN>DE02100999010001234567</IBAN>",
                        int ohneDatum = 0)
{
    const std::string datum = "2025-03-" + std::to_string(10 + seite);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>"
                    "<GrpHdr><MsgId>052-" + std::to_string(seite) + "</MsgId></GrpHdr><Rpt><Id>" + std::to_string(seite) +
                    "</Id><Acct><Id>" + id + "</Id></Acct>\n"
                    "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">1000.00</Amt>"
                    "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>" + datum + "</Dt></Dt></Bal>\n";
    for (int n = first; n <= last; ++n)
        s += CamtEntry(n, seite, n != ohneDatum);
    return s + "</Rpt></BkToCstmrAcctRpt></Document>\n";
}

/// \p text up to the end of \p mark in it (where a bank broke it off).
std::string CutAfter(const std::string& text, const std::string& mark)
{
    const size_t at = text.find(mark);
    EXPECT_NE(at, std::string::npos) << mark;
    return text.substr(0, at + mark.size());
}

/// A booked debit of 2025-03-11 of \p betrag ("7.77") to \p name, with
/// the remittance \p rmtInf, as a camt entry's line.
std::string CamtLastschrift(const char* betrag, const char* name, const std::string& rmtInf)
{
    return std::string("<Ntry><Amt Ccy=\"EUR\">") + betrag + "</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
           "<BookgDt><Dt>2025-03-11</Dt></BookgDt><NtryDtls><TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId>"
           "</Refs><RltdPties><Cdtr><Pty><Nm>" + name + "</Nm></Pty></Cdtr><CdtrAcct><Id><IBAN>DE44500105175407324931"
           "</IBAN></Id></CdtrAcct></RltdPties><RmtInf>" + rmtInf + "</RmtInf></TxDtls></NtryDtls></Ntry>\n";
}

/// \p text with \p insert before the first \p mark.
std::string Eingefuegt(std::string text, const std::string& mark, const std::string& insert)
{
    const size_t at = text.find(mark);
    EXPECT_NE(at, std::string::npos) << mark;
    return text.insert(at, insert);
}

/// \p bericht split into two reports before its turnover \p n, the second
/// for the account \p id.
std::string ZweiBerichte(const std::string& bericht, int n,
                         const std::string& id = "<IBAN>DE02100999010001234567</IBAN>")
{
    return Eingefuegt(bericht, "<Ntry><Amt Ccy=\"EUR\">" + std::to_string(n) + ".00</Amt>",
                      "</Rpt><Rpt><Id>2</Id><Acct><Id>" + id + "</Id></Acct>\n");
}

/// \p depth empty elements, each inside the one before.
std::string Verschachtelt(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<Zusatz>";
    for (int i = 0; i < depth; ++i)
        text += "</Zusatz>";
    return text;
}

/// \p bericht with every element in the namespace prefix \p ns, as Java
/// exporters write it.
std::string Praefixiert(const std::string& bericht, const std::string& ns)
{
    std::string text;
    for (size_t at = 0; at < bericht.size();) {
        const size_t lt = bericht.find('<', at);
        if (lt == std::string::npos) {
            text += bericht.substr(at);
            break;
        }
        text += bericht.substr(at, lt + 1 - at);
        at = lt + 1;
        if (bericht[at] == '/')
            text += bericht[at++];
        if (bericht[at] != '?')
            text += ns + ":";
    }
    const size_t xmlns = text.find("xmlns=");
    return text.replace(xmlns, 5, "xmlns:" + ns);
}

/// One entry of 60,00 paid to three creditors in one batch, booked on
/// page \p seite; the last creditor's account, reference and purpose are
/// those an older reading stored it by.
std::string CamtSammler(int seite)
{
    std::string tx;
    for (int n = 1; n <= 3; ++n)
        tx += "<TxDtls><Refs><EndToEndId>SAMMEL-" + std::to_string(n) + "</EndToEndId></Refs><Amt Ccy=\"EUR\">" +
              std::to_string(10 * n) + ".00</Amt><RltdPties><Cdtr><Pty><Nm>Empfaenger " + std::to_string(n) +
              "</Nm></Pty></Cdtr><CdtrAcct><Id><IBAN>DE4450010517540732493" + std::to_string(n) +
              "</IBAN></Id></CdtrAcct></RltdPties><RmtInf><Ustrd>Rechnung " + std::to_string(n) +
              "</Ustrd></RmtInf></TxDtls>";
    return "<Ntry><Amt Ccy=\"EUR\">60.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-03-" +
           std::to_string(10 + seite) + "</Dt></BookgDt><AddtlNtryInf>SAMMEL-UEBERWEISUNG</AddtlNtryInf>"
           "<NtryDtls><Btch><NbOfTxs>3</NbOfTxs></Btch>" + tx + "</NtryDtls></Ntry>\n";
}

/// The line of the statement's pages, joined as sent, that is \p line.
int ZeileIn(const std::vector<std::string>& pages, const std::string& line)
{
    std::string all;
    for (const std::string& page : pages)
        all += page;
    for (size_t at = all.find("\n" + line); at != std::string::npos; at = all.find("\n" + line, at + 1)) {
        const size_t end = at + 1 + line.size();
        if (end == all.size() || all[end] == '\r' || all[end] == '\n')
            return int(std::count(all.begin(), all.begin() + long(at) + 1, '\n')) + 1;
    }
    ADD_FAILURE() << line;
    return 0;
}

/// The fetch's refusal of a field of \p pages that begins with \p line:
/// "Zeile n: " and \p grund.
CString ZeilenGrund(const std::vector<std::string>& pages, const std::string& line, const CString& grund)
{
    CString out;
    FormatStringId(out, 29957, ZeileIn(pages, line), grund.GetString());
    return out;
}

/// The text \p id with the value \p wert.
CString MitWert(UINT id, const std::string& wert)
{
    CString out;
    FormatStringId(out, id, wert.c_str());
    return out;
}

/// The fetch's refusal of document \p nr of page \p seite for \p grund.
CString BerichtGrund(int seite, int nr, const CString& grund)
{
    CString out;
    FormatStringId(out, 29381, seite, nr, grund.GetString());
    return out;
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
    /// procedure \p verfahren and the statement \p format; fetched up to
    /// 1 March 2025. \p einrichten may set up its bank code, number and
    /// IBAN otherwise.
    DWORD AddFinTsKonto(int verfahren, const char* format = "940",
                        const std::function<void(FinKontoDaten&)>& einrichten = {})
    {
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_FINTS;
        konto.m_bezeichnung = Cp("Geschäftskonto");
        konto.m_buchungskonto = 1200;
        konto.m_abrufDatum = CDatum(1, 3, 2025);
        EXPECT_TRUE(BankDaten(verfahren, format, einrichten).SaveToList(konto.m_finTsDaten));
        EXPECT_TRUE(GetMainStore().InsertRecord(konto, true));
        Page()->FillList();
        return konto.GetId();
    }
    /// The FinTS settings of an account of this bank, synchronised before,
    /// with the TAN procedure \p verfahren and the statement \p format;
    /// \p einrichten may set up its bank code, number and IBAN otherwise.
    FinKontoDaten BankDaten(int verfahren, const char* format = "940",
                            const std::function<void(FinKontoDaten&)>& einrichten = {})
    {
        FinKontoDaten s = TestKonto(m_bank.Url().c_str());
        if (einrichten)
            einrichten(s);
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
        s.m_umsatzFormat = format;
        return s;
    }
    /// Opens a copy of the book \p datei of tests/banking/data/frueher, each
    /// of its accounts fetching from this bank in \p format under the name
    /// the run dialog shows: their ids by the names the book gave them.
    std::map<CString, DWORD> AltesBuch(const std::string& datei, const char* format = "940")
    {
        const std::filesystem::path daten =
            std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path() / "banking/data/frueher";
        const CString buch = m_folders.Path(("books/" + datei).c_str());
        std::filesystem::copy_file(daten / datei, buch.GetString(), std::filesystem::copy_options::overwrite_existing);
        ActivateDataFile(buch);
        std::map<CString, DWORD> konten;
        for (CBankingKonto konto : fintstest::Konten()) {
            konten[konto.m_bezeichnung] = konto.GetId();
            konto.m_bezeichnung = Cp("Geschäftskonto");
            EXPECT_TRUE(BankDaten(942, format).SaveToList(konto.m_finTsDaten));
            EXPECT_TRUE(GetMainStore().SaveRecord(konto));
        }
        Page()->FillList();
        return konten;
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
    /// The run ends it, after as many pages as the bank sends: on a loaded
    /// machine under the sanitizers thousands of them take minutes.
    void ExpectRunDialog(std::function<void(CDialog&)> look = {})
    {
        TestDriver::PushDialogWatch([look](CDialog& d) {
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
    /// Fetches \p page into account \p id, as the user does with the PIN
    /// given; the turnovers it added. The stored ones keep their texts.
    int NeueNachAbruf(DWORD id, const std::string& page)
    {
        m_bank.pages = {page};
        const std::vector<CBankingItem> vorher = Umsaetze(id);
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        const std::vector<CBankingItem> nachher = Umsaetze(id);
        EXPECT_GE(nachher.size(), vorher.size());
        for (size_t i = 0; i < std::min(vorher.size(), nachher.size()); ++i)
            EXPECT_EQ(nachher[i].m_verwendung, vorher[i].m_verwendung);
        return int(nachher.size()) - int(vorher.size());
    }
    /// The account's turnovers, one line each with every field a fetch
    /// fills, in the order they are stored.
    std::vector<std::string> UmsatzZeilen(DWORD id)
    {
        std::vector<std::string> out;
        for (const CBankingItem& t : Umsaetze(id)) {
            CString line;
            line.Format("%s %d %d %s|%s|%s|%s/%s", t.m_datum.FormatIso().GetString(), t.m_betrag,
                        t.m_buchungsschluessel, t.m_name.GetString(), t.m_verwendung.GetString(),
                        t.m_buchungstext.GetString(), t.m_bank.GetString(), t.m_kontonummer.GetString());
            out.push_back(line.str());
        }
        return out;
    }
    /// What a new account stores of a fetch of \p pages, as UmsatzZeilen
    /// gives it; the fetch ends without a message and moves the fetch point.
    std::vector<std::string> FetchIntoANewAccount(const std::vector<std::string>& pages)
    {
        m_bank.pages = pages;
        const DWORD id = AddFinTsKonto(942);
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, GetToday().GetClamped());
        return UmsatzZeilen(id);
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

// A statement from the bank meets the rules of a statement file. A camt
// document that does not read whole (one document spread over two pages,
// wherever the bank broke it; documents broken off inside their last entry;
// a page's second document cut inside a tag; a booked entry without a
// date; elements nested deeper than the reader goes; a DTD that declares
// entities or defaults of attributes; more distinct names than a report
// uses; UTF-32, with or without its mark; UTF-16 that declares UTF-8 or
// stands behind the mark of UTF-8), an MT940 turnover,
// details or balance that a page's end cuts, a cut tag, a statement without
// its closing balance before the next one (its details holding times that
// begin lines), a statement's head alone, an interim report alone, a
// turnover behind the "-" that ended its statement (a page ends with that
// "-", the next begins with the turnover), and a statement of another
// account (camt and MT940; in camt also one report of several) refuse the
// whole fetch: the error dialog names what could not
// be read and where, nothing is stored, the fetch point and the balance
// stay, and the bank's dialog is ended; camt is refused at the page that
// brings it.
// The same bank without damage, naming the account in each form a bank may
// write it, ending its pages without a line end, or writing camt in UTF-16,
// lands whole, 15 of 15.
TEST_F(FinTsRefreshTest, DamagedOrForeignStatementIsRefusedWhole)
{
    m_bank.tanJobs = {};
    const auto zeile = ZeilenGrund;
    const auto text = MitWert;
    const auto bericht = BerichtGrund;
    // A page that ends before its document does, in its last line, inside
    // the element \p offen.
    const auto unvollstaendig = [](std::string page, const char* offen) {
        while (!page.empty() && std::isspace(static_cast<unsigned char>(page.back())))
            page.pop_back();
        CString out;
        FormatStringId(out, 29387, int(std::count(page.begin(), page.end(), '\n')) + 1, offen);
        return out;
    };
    const auto zeileMit = [](UINT id, int line, const char* was) {
        CString out;
        FormatStringId(out, id, line, was);
        return out;
    };
    const auto attributeIn = [](int line) {
        CString out;
        FormatStringId(out, 29385, line, XmlReader::kMaxAttributes);
        return out;
    };
    std::string attribute = "<Acct";
    for (int i = 0; i < 40; ++i)
        attribute += " a" + std::to_string(i) + "=\"1\"";
    const std::vector<std::string> dtd = {
        CamtBericht(1, 1, 5),
        Eingefuegt(CamtBericht(2, 6, 10), "<Document", "<!DOCTYPE Document [<!ENTITY kunde \"Kunde\">]>\n")};
    const std::vector<std::string> vorgabe = {
        CamtBericht(1, 1, 5),
        Eingefuegt(CamtBericht(2, 6, 10), "<Document", "<!DOCTYPE Document [<!ATTLIST Ntry Sts CDATA \"BOOK\">]>\n")};
    const auto deklariert = [](UINT id, int line) {
        CString out;
        FormatStringId(out, id, line, XmlReader::kMaxNamespaces);
        return out;
    };
    std::string namen;
    for (int i = 0; i < XmlReader::kMaxNames; ++i)
        namen += "<Zusatz" + std::to_string(i) + "/>";
    // UTF-16 after the byte-order mark of either order, and without one,
    // as the declaration names it.
    const auto alsUtf16 = [](std::string bericht) { return bericht.replace(bericht.find("UTF-8"), 5, "UTF-16"); };
    const std::string zweite = alsUtf16(CamtBericht(2, 6, 10));
    const std::vector<std::string> utf16 = {Utf16Bytes(alsUtf16(CamtBericht(1, 1, 5)), true, true),
                                            Utf16Bytes(zweite, false, false),
                                            Utf16Bytes(alsUtf16(CamtBericht(3, 11, 15)), false, true)};
    // UTF-32, and UTF-16 whose declaration or mark names another encoding:
    // refused by name at the page that brings it.
    const std::string utf16Erklaert = Utf16Bytes(zweite, false, false);
    const std::vector<std::string> utf32 = {CamtBericht(1, 1, 5), Utf32Bytes(CamtBericht(2, 6, 10), true, true),
                                            CamtBericht(3, 11, 15)};
    const std::vector<std::string> utf32Ohne = {Utf32Bytes(CamtBericht(1, 1, 5), false, false),
                                                CamtBericht(2, 6, 10), CamtBericht(3, 11, 15)};
    const std::vector<std::string> utf16AlsUtf8 = {CamtBericht(1, 1, 5), Utf16Bytes(CamtBericht(2, 6, 10), true, false),
                                                   CamtBericht(3, 11, 15)};
    const std::vector<std::string> utf16HinterUtf8 = {CamtBericht(1, 1, 5), "\xEF\xBB\xBF" + utf16Erklaert,
                                                      CamtBericht(3, 11, 15)};
    // A byte-order mark cut short before a document, in UTF-8 and before
    // UTF-16 (a lone byte of the other order's mark): refused by name at the
    // page that brings it. Whole marks before the same documents read.
    const std::vector<std::string> markGekuerzt = {CamtBericht(1, 1, 5), "\xEF\xBB" + CamtBericht(2, 6, 10),
                                                   CamtBericht(3, 11, 15)};
    const std::vector<std::string> markGekuerzt16 = {"\xFE" + Utf16Bytes(alsUtf16(CamtBericht(1, 1, 5)), true, false),
                                                     CamtBericht(2, 6, 10), CamtBericht(3, 11, 15)};
    const std::vector<std::string> markGanz = {"\xEF\xBB\xBF" + CamtBericht(1, 1, 5),
                                               Utf16Bytes(alsUtf16(CamtBericht(2, 6, 10)), false, true),
                                               "\xEF\xBB\xBF\r\n" + CamtBericht(3, 11, 15)};
    // What no document begins with: a UTF-32 mark cut short, zero bytes,
    // the mark of UTF-16 behind the mark of UTF-8. And a report declared in
    // an encoding whose ASCII bytes mean other characters.
    const std::vector<std::string> mark32Gekuerzt = {
        CamtBericht(1, 1, 5), std::string("\0\0\xFE", 3) + CamtBericht(2, 6, 10), CamtBericht(3, 11, 15)};
    const std::vector<std::string> nullen = {std::string(2, '\0') + CamtBericht(1, 1, 5), CamtBericht(2, 6, 10),
                                             CamtBericht(3, 11, 15)};
    const std::vector<std::string> zweiMarken = {
        CamtBericht(1, 1, 5), CamtBericht(2, 6, 10),
        "\xEF\xBB\xBF" + Utf16Bytes(alsUtf16(CamtBericht(3, 11, 15)), true, true)};
    std::string utf7 = CamtBericht(2, 6, 10);
    utf7.replace(utf7.find("UTF-8"), 5, "UTF-7");
    utf7.replace(utf7.find("Rechnung 7"), 10, "B+AOQ-ckerei M+APw-ller");
    const std::vector<std::string> alsUtf7 = {CamtBericht(1, 1, 5), utf7, CamtBericht(3, 11, 15)};
    CString ohneDatum;
    FormatStringId(ohneDatum, 29383, FormatBetragGrouped(800, "EUR").GetString(), "");

    const std::vector<std::string> mt = {FuenfMt940(1), FuenfMt940(2), FuenfMt940(3)};
    // MT940 behind the first bytes of a UTF-8 mark.
    const auto marke = [](const char* bytes) {
        CString out;
        FormatStringId(out, 29957, 1, MitWert(29358, bytes).GetString());
        return out;
    };
    const std::vector<std::string> mtMarke = {"\xEF\xBB" + mt[0], mt[1], mt[2]};
    const std::vector<std::string> mtMarke1 = {"\xEF" + mt[0], mt[1], mt[2]};
    // Pages 2 and 3 end inside a turnover's line, which the next page's
    // ":20:" goes on; page 2 inside the last details, which hold the next
    // page's ":20:" as their text, the statement then without its closing
    // balance; page 3 inside its closing balance, or with a cut tag.
    const std::vector<std::string> mtUmsatz = {mt[0], CutAfter(mt[1], ":61:2503120312CR10,"),
                                               CutAfter(mt[2], ":61:2503130313CR15,")};
    const std::vector<std::string> mtDetails = {mt[0], CutAfter(mt[1], "?20Rechnung 10?32Kun"), mt[2]};
    const std::vector<std::string> mtSaldo = {mt[0], mt[1], CutAfter(mt[2], ":62F:C250313E")};
    const std::vector<std::string> mtTag = {mt[0], mt[1], CutAfter(mt[2], "Kunde 15\r\n") + ":6"};
    const std::vector<std::string> mtKonto = {mt[0], FuenfMt940(2, "10099901/7654321"), mt[2]};
    const std::vector<std::string> mtIban = {mt[0], mt[1], FuenfMt940(3, "DE89370400440532013000EUR")};
    // Card payments whose details hold times at their lines' start, the
    // first statement without its closing balance before the next one; a
    // page of a statement's head alone.
    const std::string karten = Mt940Kartenzahlungen("\r\n", true, "10099901/0001234567");
    const size_t schluss = karten.find(":62F:C251205");
    const std::vector<std::string> mtKarten = {karten.substr(0, schluss) +
                                               karten.substr(karten.find(":20:STARTUMSE", schluss))};
    const std::vector<std::string> mtKopf = {mt[0], mt[1].substr(0, mt[1].find(":60F:"))};
    // The first page ends with its "-" and no line end, and the second
    // begins with a turnover, which then stands behind the end mark.
    const std::vector<std::string> mtStrich = {
        mt[0].substr(0, mt[0].size() - 2), ":61:2503110311CR9,00NMSCNONREF\r\n:86:166?20Nachtrag\r\n" + mt[1], mt[2]};

    // Pages that end with their "-" and no line end, with "\r\n" or "@@"
    // lines: the next page's statement begins behind the "-".
    std::vector<std::string> mtOhneEnde, mtAt;
    for (const std::string& page : mt) {
        mtOhneEnde.push_back(page.substr(0, page.size() - 2));
        std::string at = "@@" + mtOhneEnde.back();
        for (size_t p = at.find("\r\n"); p != std::string::npos; p = at.find("\r\n", p))
            at.replace(p, 2, "@@");
        mtAt.push_back(at);
    }

    // One document of six turnovers, broken over two pages.
    const std::string sechs = CamtBericht(1, 1, 6);
    const auto geteilt = [&sechs](const std::string& mark) {
        const std::string first = CutAfter(sechs, mark);
        return std::vector<std::string>{first, sechs.substr(first.size())};
    };
    struct Case {
        const char* what;
        const char* format;
        std::vector<std::string> pages;
        CString reason;   // empty: the statement lands whole
        int requests;     // statement requests
        const char* png = nullptr;   // the error dialog's picture, when not the one of its kind
    };
    const Case kCases[] = {
        {"MT940 without damage, its account in three forms", "940",
         {FuenfMt940(1), FuenfMt940(2, "DE02100999010001234567EUR"), FuenfMt940(3, "BEISDEHHXXX/1234567")}, "", 3},
        {"MT940 pages without a line end at their end", "940", mtOhneEnde, "", 3},
        {"MT940 pages of \"@@\" lines without one at their end", "940", mtAt, "", 3},
        {"MT940 pages ending inside a turnover", "940", mtUmsatz,
         zeile(mtUmsatz, ":61:2503120312CR10,:20:STARTUMSE", text(29954, "2503120312CR10,:20:STARTUMSE")), 3},
        {"MT940 page ending inside details", "940", mtDetails,
         zeile(mtDetails, ":86:166?00GUTSCHRIFT?20Rechnung 10?32Kun:20:STARTUMSE", LoadStringId(29955)), 3},
        {"MT940 page ending inside its closing balance", "940", mtSaldo,
         zeile(mtSaldo, ":62F:C250313E", text(29953, "C250313E")), 3},
        // The cut tag continues the details above it: the statement ends,
        // in that last line, without its closing balance.
        {"MT940 page ending in a cut tag", "940", mtTag, zeile(mtTag, ":6", LoadStringId(29955)), 3},
        {"MT940 of another account number", "940", mtKonto,
         zeile(mtKonto, ":25:10099901/7654321", text(29380, "10099901/7654321")), 3},
        {"MT940 of another IBAN", "940", mtIban,
         zeile(mtIban, ":25:DE89370400440532013000EUR", text(29380, "DE89370400440532013000EUR")), 3},
        {"MT940 without its closing balance before the next statement, times in its details", "940", mtKarten,
         zeile(mtKarten, ":86:106?00KARTENZAHLUNG?32Parkhaus?20SVWZ+Karten 2025-12-05T07:45", LoadStringId(29955)), 1},
        {"MT940 page of a statement's head alone", "940", mtKopf, zeile(mtKopf, ":28C:00002/001", LoadStringId(29955)),
         2},
        {"MT940 turnover behind a statement's end mark at a page join", "940", mtStrich,
         zeile(mtStrich, "-:61:2503110311CR9,00NMSCNONREF", text(29952, "-:61:2503110311CR9,00NMSCNONREF")), 3},
        {"MT940 page of an interim report alone", "940",
         {":20:STARTDISP\r\n:25:10099901/0001234567\r\n:28C:1\r\n:34F:EUR0,\r\n:13D:2503111200+0100\r\n"
          ":61:250311D9,00NMSC\r\n:86:105?20vorgemerkt\r\n:90D:1EUR9,00\r\n:90C:0EUR0,\r\n-\r\n"},
         LoadStringId(29355), 1},
        {"camt without damage", "camt",
         {CamtBericht(1, 1, 5), CamtBericht(2, 6, 10, "<Othr><Id>0001234567</Id></Othr>"), CamtBericht(3, 11, 15)}, "",
         3},
        {"camt document over two pages, between entries", "camt", geteilt("</Ntry>\n"),
         bericht(1, 1, unvollstaendig(geteilt("</Ntry>\n")[0], "Rpt")), 1},
        {"camt document over two pages, inside a tag", "camt", geteilt(CamtEntry(3, 1) + "<Ntry><Am"),
         bericht(1, 1, unvollstaendig(geteilt(CamtEntry(3, 1) + "<Ntry><Am")[0], "Ntry")), 1},
        {"camt document over two pages, inside its declaration", "camt", geteilt("<?xml versi"),
         bericht(1, 1, zeileMit(29388, 1, "Malformed declaration expecting version")), 1},
        {"camt pages broken off inside their last entry", "camt",
         {CamtBericht(1, 1, 5), CutAfter(CamtBericht(2, 6, 10), "<Ustrd>Rechnung 1"),
          CutAfter(CamtBericht(3, 11, 15), ">15.0")},
         bericht(2, 1, unvollstaendig(CutAfter(CamtBericht(2, 6, 10), "<Ustrd>Rechnung 1"), "Ustrd")), 2},
        {"camt page whose second document is cut inside a tag", "camt",
         {CamtBericht(1, 1, 5), CamtBericht(2, 6, 8) + "\f" + CutAfter(CamtBericht(2, 9, 10), "</Amt><CdtDb"),
          CamtBericht(3, 11, 15)},
         bericht(2, 2, unvollstaendig(CutAfter(CamtBericht(2, 9, 10), "</Amt><CdtDb"), "Bal")), 2},
        {"camt in UTF-16", "camt", utf16, "", 3},
        {"camt in UTF-16 that declares UTF-8", "camt", utf16AlsUtf8,
         bericht(2, 1, zeileMit(29388, 1, "Document labelled UTF-8 but has UTF-16LE content")), 2},
        {"camt in UTF-16 behind the mark of UTF-8", "camt", utf16HinterUtf8,
         bericht(2, 1, zeileMit(29388, 1, "Document labelled UTF-8 but has UTF-16BE content")), 2},
        {"camt in UTF-32", "camt", utf32, bericht(2, 1, zeileMit(29388, 1, "Unsupported encoding UTF-32LE")), 2},
        {"camt in UTF-32 without a mark", "camt", utf32Ohne,
         bericht(1, 1, zeileMit(29388, 1, "Unsupported encoding UTF-32BE")), 1},
        {"camt behind a cut UTF-8 mark", "camt", markGekuerzt,
         bericht(2, 1,
                 zeileMit(29388, 1, "Document begins with a cut byte-order mark: EF BB of the UTF-8 mark EF BB BF")),
         2},
        {"camt in UTF-16 behind one byte of a mark", "camt", markGekuerzt16,
         bericht(1, 1, zeileMit(29388, 1, "Document begins with a cut byte-order mark: FE of the UTF-16BE mark FE FF")),
         1},
        {"camt behind whole marks", "camt", markGanz, "", 3},
        {"camt behind a cut UTF-32 mark", "camt", mark32Gekuerzt,
         bericht(2, 1, zeileMit(29388, 1, "Document begins with a cut byte-order mark: 00 00 FE of the UTF-32BE mark "
                                          "00 00 FE FF")),
         2},
        {"camt behind two zero bytes", "camt", nullen,
         bericht(1, 1, zeileMit(29388, 1, "Document begins with 2 zero bytes: 00 00")), 1},
        {"camt in UTF-16 behind the marks of UTF-8 and UTF-16", "camt", zweiMarken,
         bericht(3, 1, zeileMit(29388, 1, "Document begins with two byte-order marks: EF BB BF of UTF-8, then FF FE of "
                                          "UTF-16LE")),
         3},
        {"camt declared UTF-7", "camt", alsUtf7, bericht(2, 1, zeileMit(29388, 1, "Unsupported encoding UTF-7")), 2},
        {"MT940 behind EF BB of a UTF-8 mark", "940", mtMarke, marke("EF BB"), 3},
        {"MT940 behind EF of a UTF-8 mark", "940", mtMarke1, marke("EF"), 3},
        {"camt document declaring entities of its own", "camt", dtd, bericht(2, 1, deklariert(29376, 2)), 2},
        {"camt document whose DTD gives every entry an attribute", "camt", vorgabe,
         bericht(2, 1, deklariert(29376, 2)), 2, "png/fints_camt_dtd.png"},
        {"camt page of more names than a report uses", "camt",
         {CamtBericht(1, 1, 5), Eingefuegt(CamtBericht(2, 6, 10), "<Ntry>", namen)},
         bericht(2, 1, deklariert(29377, 4)), 2},
        {"camt document with text behind its root", "camt",
         {CamtBericht(1, 1, 5), CamtBericht(2, 6, 10) + "Ende der Datei"},
         bericht(2, 1, zeileMit(29388, 10, "Extra content at the end of the document")), 2},
        {"camt element of more attributes than camt has", "camt",
         {CamtBericht(1, 1, 5), Eingefuegt(CamtBericht(2, 6, 10), "<Acct>", attribute + "/>")},
         bericht(2, 1, attributeIn(2)), 2},
        {"camt entry without booking date", "camt",
         {CamtBericht(1, 1, 5), CamtBericht(2, 6, 10, "<IBAN>DE02100999010001234567</IBAN>", 8), CamtBericht(3, 11, 15)},
         bericht(2, 1, ohneDatum), 2},
        {"camt of another account", "camt",
         {CamtBericht(1, 1, 5), CamtBericht(2, 6, 10), CamtBericht(3, 11, 15, "<IBAN>DE89370400440532013000</IBAN>")},
         bericht(3, 1, text(29380, "DE89370400440532013000")), 3},
        {"camt document whose first report is another account's", "camt",
         {CamtBericht(1, 1, 5), ZweiBerichte(CamtBericht(2, 6, 10, "<IBAN>DE89370400440532013000</IBAN>"), 8)},
         bericht(2, 1, text(29380, "DE89370400440532013000")), 2},
        {"camt page of elements nested deeper than read", "camt",
         {CamtBericht(1, 1, 5), Eingefuegt(CamtBericht(2, 6, 10), "<Ntry>", Verschachtelt(250))},
         bericht(2, 1, LoadStringId(29384)), 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_bank.statementFormat = c.format;
        m_bank.pages = c.pages;
        const DWORD id = AddFinTsKonto(942, c.format);
        const size_t before = m_bank.Requests().size();
        QueuePin(kPin, true);
        ExpectRunDialog();
        CString shown;
        const char* png = c.png ? c.png
                          : c.requests == 1 && std::string(c.format) == "camt" ? "png/fints_camt_unlesbar.png"
                                                                               : "fints_lauf_fehler_dunkel.png";
        if (!c.reason.IsEmpty())
            ExpectErrorDialog(shown, png);
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty());
        const std::vector<FakeFinRequest> requests = m_bank.Requests();
        int statements = 0;
        for (size_t i = before; i < requests.size(); ++i)
            statements += requests[i].Has("HKKAZ") || requests[i].Has("HKCAZ") ? 1 : 0;
        EXPECT_EQ(statements, c.requests);
        EXPECT_TRUE(requests.back().Has("HKEND"));   // the bank's dialog was ended
        const std::vector<CBankingItem> items = Umsaetze(id);
        const CBankingKonto konto = LoadKonto(id);
        if (c.reason.IsEmpty()) {
            ASSERT_EQ(items.size(), 15u);
            int32_t summe = 0;
            for (const CBankingItem& t : items)
                summe += t.m_betrag;
            EXPECT_EQ(summe, 12000);   // 1,00 to 15,00, each once
            EXPECT_EQ(konto.m_abrufDatum, GetToday().GetClamped());
            continue;
        }
        ASSERT_FALSE(shown.IsEmpty()) << "no banking error dialog";
        CString want;
        FormatStringId(want, 29312, c.reason.GetString());
        EXPECT_NE(shown.Find("<b>10005</b>"), -1) << shown.GetString();
        EXPECT_NE(shown.Find(want), -1) << shown.GetString() << "\n" << want.GetString();
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(konto.m_salden.GetCount(), 0);
    }
}

// "Aktualisieren" of accounts set up as users set them up: by their IBAN
// alone, by bank code and number, by a short number beside the IBAN, by a
// number without its sub-account. Statements that name the account as
// banks do (its ten digits with a suffix or sub-account behind them, under
// another bank code, by IBAN, BIC or number alone; MT940 and camt) land
// whole, 15 of 15. A statement that names another number of at most ten
// digits, or one whose first ten are not the account's, refuses the fetch
// whatever bank code, BIC or none stands before it, and so does a page
// that holds the statements of two accounts: the error dialog names the
// field or the document, nothing is stored, the fetch point stays.
TEST_F(FinTsRefreshTest, OnlyTheFetchedAccountsNumberLands)
{
    m_bank.tanJobs = {};
    struct Konto {
        const char* bankleitzahl;
        const char* nummer;
        const char* iban;
    };
    const Konto kNurIban{"50880050", "", "DE96508800500194774600"};
    const Konto kNummer{"50880050", "0194774600", ""};
    const Konto kKurzMitIban{"50880050", "194774600", "DE96508800500194774600"};
    const Konto k0532013000{"37040044", "0532013000", ""};
    const Konto kFusion{"37040044", "532013000", "DE89370400440532013000"};
    const Konto k1234567{"10070000", "1234567", ""};
    const Konto k0123456700{"10070000", "0123456700", ""};
    const Konto k0012345670{"10070000", "0012345670", ""};
    const Konto kIbanBlz{"37050198", "12345678", "DE95380500000012345678"};
    const Konto kTest{"10099901", "1234567", "DE02100999010001234567"};
    struct Case {
        const char* what;
        Konto konto;
        const char* format;
        std::vector<std::string> pages;
        CString reason;   // empty: the statement lands whole
        const char* png = "fints_lauf_fehler_dunkel.png";   // the error dialog
    };
    std::vector<Case> cases;
    // Three pages of five turnovers, the account named as \p a, \p b, \p c.
    const auto landet = [&cases](const char* what, const Konto& konto, const std::string& a, const std::string& b,
                                 const std::string& c) {
        cases.push_back({what, konto, "940", {FuenfMt940(1, a), FuenfMt940(2, b), FuenfMt940(3, c)}, CString()});
    };
    // The same, the second page of another account \p fremd.
    const auto fremd = [&cases](const char* what, const Konto& konto, const std::string& eigen,
                                const std::string& anders) {
        std::vector<std::string> pages = {FuenfMt940(1, eigen), FuenfMt940(2, anders), FuenfMt940(3, eigen)};
        const CString reason = ZeilenGrund(pages, ":25:" + anders, MitWert(29380, anders));
        cases.push_back({what, konto, "940", std::move(pages), reason});
    };
    // One page of two accounts' statements, the second of \p anders.
    const auto zweiKonten = [&cases, &kTest](const char* what, const std::string& eigen, const std::string& anders) {
        std::vector<std::string> pages = {FuenfMt940(1, eigen) + FuenfMt940(2, anders) + FuenfMt940(3, eigen)};
        const CString reason = ZeilenGrund(pages, ":25:" + anders, MitWert(29380, anders));
        cases.push_back({what, kTest, "940", std::move(pages), reason, "png/fints_zwei_konten.png"});
    };

    const std::string lang = "50880050/0194774600888";   // ten digits and three more
    landet("IBAN only, ten digits and three more", kNurIban, lang, lang, lang);
    landet("bank code and number, ten digits and three more", kNummer, lang, lang, lang);
    landet("a short number beside the IBAN, ten digits and three more", kKurzMitIban, lang, lang, lang);
    landet("IBAN only, the number with its currency, the IBAN, a BIC", kNurIban, "50880050/194774600EUR",
           "DE96508800500194774600EUR", "COBADEFFXXX/0194774600");
    landet("a sub-account behind the number", k0532013000, "37040044/053201300000", "37040044/053201300000",
           "37040044/0532013000");
    landet("the same number under another bank code", kFusion, "37080040/0532013000", "37080040/0532013000",
           "37040044/0532013000");
    landet("the number held without its sub-account", k1234567, "10070000/0123456700", "DE43100700000123456700",
           "10070000/0001234567");
    landet("the bank code inside the IBAN", kIbanBlz, "38050000/0012345678", "38050000/0012345678",
           "38050000/0012345678");
    cases.push_back({"camt by number, its IBAN and its other id", kNummer, "camt",
                     {CamtBericht(1, 1, 5, "<IBAN>DE96508800500194774600</IBAN>"),
                      CamtBericht(2, 6, 10, "<Othr><Id>0194774600</Id></Othr>"),
                      CamtBericht(3, 11, 15, "<Othr><Id>194774600</Id></Othr>")},
                     CString()});

    for (const char* anders : {"37040044/5320130001", "37040044/5320130000", "37040044/0053201300",
                               "37040044/0005320130"})
        fremd("another ten-digit number of the bank", k0532013000, "37040044/0532013000", anders);
    fremd("another ten-digit number, a digit shifted", kNummer, lang, "50880050/1947746001");
    for (const char* anders : {"10070000/12345678", "10070000/1234567890", "123456", "12345"})
        fremd("a number that begins with the account's, or the one the account's begins with", k1234567,
              "10070000/1234567", anders);
    fremd("the other of two accounts by number", k0123456700, "10070000/0123456700", "10070000/0012345670");
    fremd("the other of two accounts by IBAN", k0123456700, "10070000/0123456700", "DE89100700000012345670");
    fremd("the other of two accounts by number, turned", k0012345670, "10070000/0012345670", "10070000/0123456700");
    fremd("the other of two accounts by IBAN, turned", k0012345670, "10070000/0012345670", "DE43100700000123456700");
    fremd("another bank code with another number", kTest, "10099901/0001234567", "10020030/0987654321");
    fremd("the account's BIC with another number", kTest, "10099901/0001234567", "BEISDEHHXXX/7654321");
    fremd("another number alone", kTest, "10099901/0001234567", "7654321");
    zweiKonten("one page of two accounts, the second by BIC", "10099901/0001234567", "BEISDEHHXXX/0007654321");
    zweiKonten("one page of two accounts, the second's number beginning with the first's", "10099901/0001234567",
               "10099901/12345678");
    cases.push_back({"camt of two accounts in one document", kTest, "camt",
                     {ZweiBerichte(CamtBericht(1, 1, 5), 3, "<Othr><Id>7654321</Id></Othr>")},
                     BerichtGrund(1, 1, MitWert(29380, "7654321"))});
    cases.push_back({"camt by the IBAN of another account", kNummer, "camt",
                     {CamtBericht(1, 1, 5, "<IBAN>DE96508800500194774600</IBAN>"),
                      CamtBericht(2, 6, 10, "<IBAN>DE90508800501947746001</IBAN>")},
                     BerichtGrund(2, 1, MitWert(29380, "DE90508800501947746001"))});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_bank.statementFormat = c.format;
        m_bank.pages = c.pages;
        const DWORD id = AddFinTsKonto(942, c.format, [&c](FinKontoDaten& s) {
            s.m_bankleitzahl = c.konto.bankleitzahl;
            s.m_kontonummer = c.konto.nummer;
            s.m_iban = c.konto.iban;
        });
        QueuePin(kPin, true);
        ExpectRunDialog();
        CString shown;
        if (!c.reason.IsEmpty())
            ExpectErrorDialog(shown, c.png);
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty());
        const std::vector<CBankingItem> items = Umsaetze(id);
        const CBankingKonto konto = LoadKonto(id);
        if (c.reason.IsEmpty()) {
            ASSERT_EQ(items.size(), 15u);
            int32_t summe = 0;
            for (const CBankingItem& t : items)
                summe += t.m_betrag;
            EXPECT_EQ(summe, 12000);   // 1,00 to 15,00, each once
            EXPECT_EQ(konto.m_abrufDatum, GetToday().GetClamped());
            continue;
        }
        ASSERT_FALSE(shown.IsEmpty()) << "no banking error dialog";
        CString want;
        FormatStringId(want, 29312, c.reason.GetString());
        EXPECT_NE(shown.Find(want), -1) << shown.GetString() << "\n" << want.GetString();
        EXPECT_TRUE(items.empty());
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
    }
}

// "Aktualisieren" with a bank that sends its statement as real banks do:
// pages cut inside a tag, inside a line end of details over several lines,
// inside a closing balance; pages of 200 or 333 bytes; each statement a
// page without its last line end; tags cut by the bank's own line ends; a
// page in several segments, cut inside a tag; the account named with three
// digits behind its number, or under another bank code. Each lands as the
// statement in one page does: its ten turnovers once, every text as in it,
// the fetch point moved, no error.
TEST_F(FinTsRefreshTest, StatementsAsBanksSendThemLandWhole)
{
    m_bank.tanJobs = {};
    const std::string whole = Mt940ZehnUmsaetze("\r\n", "10099901/0001234567");
    const auto cut = [&whole](const std::string& mark, size_t into) {
        const size_t at = whole.find(mark);
        EXPECT_NE(at, std::string::npos) << mark;
        return std::vector<std::string>{whole.substr(0, at + into), whole.substr(at + into)};
    };
    const auto stuecke = [&whole](size_t step) {
        std::vector<std::string> pages;
        for (size_t at = 0; at < whole.size(); at += step)
            pages.push_back(whole.substr(at, step));
        return pages;
    };
    const size_t zweite = whole.find("-\r\n") + 3;
    std::string geschnitten = whole;
    for (const auto& [tag, teile] : std::vector<std::pair<std::string, std::string>>{
             {"\r\n:86:166", "\r\n:\r\n86:166"}, {"\r\n:61:2503280328", "\r\n:6\r\n1:2503280328"},
             {"\r\n:61:2503310331CR19", "\r\n:61\r\n:2503310331CR19"}})
        geschnitten.replace(geschnitten.find(tag), tag.size(), teile);
    const size_t tag = whole.find(":61:", zweite) + 2;
    struct Case {
        const char* what;
        std::vector<std::string> pages;
    };
    const Case kCases[] = {
        {"one page", {whole}},
        {"cut inside \":61:\"", cut("\r\n:61:", 4)},
        {"cut after \":\" of \":86:\"", cut("\r\n:86:", 3)},
        {"cut inside the line end of details", cut("\r\n?21MREF", 1)},
        {"cut before details that go on", cut("\r\n?21MREF", 0)},
        {"cut inside the closing balance", cut("\r\n:62F:", 8)},
        {"pages of 200 bytes", stuecke(200)},
        {"pages of 333 bytes", stuecke(333)},
        {"each statement a page without its last line end",
         {whole.substr(0, zweite - 2), whole.substr(zweite, whole.size() - zweite - 2)}},
        {"tags cut by the bank's line ends", {geschnitten}},
        // A form feed parts a page into HIKAZ segments.
        {"two segments in a page, cut inside a tag", {whole.substr(0, tag) + "\f" + whole.substr(tag)}},
        {"two pages of two segments",
         {whole.substr(0, 100) + "\f" + whole.substr(100, 700), whole.substr(800, 3) + "\f" + whole.substr(803)}},
        {"three digits behind the account number", {Mt940ZehnUmsaetze("\r\n", "10099901/0001234567888")}},
        {"the account number under another bank code", {Mt940ZehnUmsaetze("\r\n", "37080040/0001234567")}},
    };
    std::vector<std::string> want;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> stored = FetchIntoANewAccount(c.pages);
        if (want.empty()) {
            want = stored;
            ASSERT_EQ(want.size(), 10u);
            EXPECT_NE(want[2].find("Karte 4 Kiosk am Bahnhof 28.03.2025 12:08 Karten"), std::string::npos) << want[2];
            continue;
        }
        EXPECT_EQ(stored, want);
    }
}

// "Aktualisieren" with a bank that cuts its pages right before text of a
// purpose that looks like a field (":61:", ":86:", ":62F:" inside its
// line, the "-" that ends it), and with a bank that writes an end mark "-"
// inside its statement: the first page ending with "-" behind the opening
// balance and the second beginning with ":61:", "-:61:" between turnovers
// in one page, a line "-" between a turnover and its details. Each lands as the
// statement in one page without the marks: its four turnovers once, every
// text as in it, the fetch point moved, no error.
TEST_F(FinTsRefreshTest, FieldTextsAndEndMarksAtPageJoinsLandAsInOnePage)
{
    m_bank.tanJobs = {};
    const std::string whole = Mt940FeldtexteImZweck("10099901/0001234567");
    const auto vor = [&whole](const std::string& mark) {
        const size_t at = whole.find(mark);
        EXPECT_NE(at, std::string::npos) << mark;
        return std::vector<std::string>{whole.substr(0, at), whole.substr(at)};
    };
    const auto mitStrich = [&whole](const std::string& mark, const std::string& strich) {
        std::string text = whole;
        return std::vector<std::string>{text.insert(text.find(mark), strich)};
    };
    const size_t umsatz = whole.find(":61:");
    struct Case {
        const char* what;
        std::vector<std::string> pages;
    };
    const Case kCases[] = {
        {"one page", {whole}},
        {"cut before \":61:\" in a purpose", vor(":61: vom")},
        {"cut before \":86:\" in a purpose", vor(":86: Ihres")},
        {"cut before \":62F:\" in a purpose", vor(":62F:C250331")},
        {"cut before the \"-\" that ends a purpose", vor("-\r\n:62F:")},
        {"the first page ending with \"-\", the second beginning with \":61:\"",
         {whole.substr(0, umsatz) + "-", whole.substr(umsatz)}},
        {"\"-:61:\" between turnovers", mitStrich(":61:2504020402DR25", "-")},
        {"a line \"-\" between a turnover and its details", mitStrich(":86:805", "-\r\n")},
    };
    std::vector<std::string> want;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> stored = FetchIntoANewAccount(c.pages);
        if (want.empty()) {
            want = stored;
            ASSERT_EQ(want.size(), 4u);
            for (const char* text :
                 {"|SVWZ+Rechnung :61: vom 28.03.\r\nKunde Nord|", "|Gebuehr laut :86: Ihres Vertrags|",
                  "|Saldo vom 31.03. laut :62F:C250331EUR1000,00 bestaetigt|", "|SVWZ+Miete April 500,-|"})
                EXPECT_EQ(std::count_if(want.begin(), want.end(),
                                        [text](const std::string& w) { return w.find(text) != std::string::npos; }),
                          1)
                    << text;
            continue;
        }
        EXPECT_EQ(stored, want);
    }
}

// "Aktualisieren" with a bank whose card payments' purposes hold their
// times, wrapped right before a time's colon so that lines begin ":26:37",
// ":13:13", ":34:48", ":20:05", ":25:59" ..., ":13" alone: the statement in
// one page, cut into two pages before or inside such a line, in two
// segments, in pages of "@@" lines from the first byte on or not, and each
// statement a page ending with its "-"; with its details on one line, cut
// into two pages right before a time's colon: each lands as the statement
// with its details on one line, every turnover once with every text, the
// fetch point moved, no error.
TEST_F(FinTsRefreshTest, CardPaymentsWithTimesLandWhole)
{
    m_bank.tanJobs = {};
    const std::string whole = Mt940Kartenzahlungen("\r\n", true, "10099901/0001234567");
    const auto vor = [&whole](const std::string& mark, size_t into = 0) {
        const size_t at = whole.find(mark);
        EXPECT_NE(at, std::string::npos) << mark;
        return std::vector<std::string>{whole.substr(0, at + into), whole.substr(at + into)};
    };
    const std::string at = Mt940Kartenzahlungen("@@", true, "10099901/0001234567");
    const std::string zeile = Mt940Kartenzahlungen("\r\n", false, "10099901/0001234567");
    const auto vorZeit = [&zeile](const std::string& zeit) {
        const size_t at = zeile.find(zeit) + 3;   // "T09" and ":13:13"
        return std::vector<std::string>{zeile.substr(0, at), zeile.substr(at)};
    };
    const size_t zweite = whole.find("-\r\n") + 1;
    const size_t segment = whole.find(":34:48");
    struct Case {
        const char* what;
        std::vector<std::string> pages;
    };
    const Case kCases[] = {
        {"details on one line", {zeile}},
        {"details on one line, cut before \":13:13\"", vorZeit("T09:13:13")},
        {"details on one line, cut before \":20:05\"", vorZeit("T11:20:05")},
        {"one page", {whole}},
        {"cut before \":13:13\"", vor(":13:13")},
        {"cut before \":20:05\"", vor(":20:05")},
        {"cut inside \":25:59\"", vor(":25:59", 2)},
        {"cut before \":13\" alone", vor(":13\r\n:62F:")},
        {"cut before the notes' \":20:00\"", vor(":20:00 siehe")},
        {"two segments, cut before \":34:48\"", {whole.substr(0, segment) + "\f" + whole.substr(segment)}},
        {"\"@@\" lines", {at}},
        {"\"@@\" lines not from the first byte on", {at.substr(2)}},
        {"each statement a page ending with its \"-\"",
         {whole.substr(0, zweite), whole.substr(zweite + 2, whole.size() - zweite - 4)}},
    };
    std::vector<std::string> want;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> stored = FetchIntoANewAccount(c.pages);
        if (want.empty()) {
            want = stored;
            ASSERT_EQ(want.size(), 10u);
            for (const char* text : {"2025-12-01T16:26:37 Fo\r\nlgenr. 007", "2025-12-01T09:13:13 KFN 1",
                                     "2025-12-02T10:34:48 KFN 1", "2025-12-02T11:20:05 KFN 2",
                                     "2025-12-03T13:20:48\r\nFolgenr. 010", "2025-12-05T07:45:13"})
                EXPECT_EQ(std::count_if(want.begin(), want.end(),
                                        [text](const std::string& w) { return w.find(text) != std::string::npos; }),
                          1)
                    << text;
            continue;
        }
        EXPECT_EQ(stored, want);
    }
}

// Turnovers that earlier versions of the program fetched into the data
// files of tests/banking/data/frueher (see its README) - read with a line
// end at each page join, with details lost or cut at a page end or at a
// line that begins with a time's colon, or run on into the next field
// where a line end cut a tag - are known again when the bank sends the
// statement once more, read whole, and then with the turnovers after it:
// each account holds what an account that only ever knew this version's
// reading holds, nothing twice and nothing lost, its stored turnovers as
// they were. One test for the book of each version.
class FinTsRefreshBookTest : public FinTsRefreshTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(FinTsRefreshBookTest, TurnoversAnEarlierVersionFetchedAreKnownAgain)
{
    m_bank.tanJobs = {};
    const std::filesystem::path daten =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path() / "banking/data/frueher";
    const auto lies = [&daten](const char* name) {
        std::string text;
        EXPECT_TRUE(ReadWholeFile((daten / name).string().c_str(), text)) << name;
        return text;
    };
    // The statement as the bank sent it to those versions, its purposes
    // wrapped before a time's colon; then with the next day's behind it.
    const std::string gesendet = lies("ganz-a.sta") + lies("zeit.sta");
    const std::vector<std::string> abrufe = {gesendet, gesendet + lies("folge.sta")};
    // Then real new turnovers of the stored ones' days and amounts: a text
    // that begins with a stored one's (cut, too), one a blank apart.
    const std::string neu = lies("neu.sta");
    constexpr int kNeue = 5;
    // Where an earlier version lost a turnover's details to a cut tag, the
    // statement with that tag whole brings it again, whole: the bytes no
    // longer tell that it is the stored one.
    const std::map<std::pair<std::string, std::string>, const char*> kWieder = {
        {{"db649a3", "Tags A"}, "2025-12-01 125000 EUR"},
        {{"dfb8d8c", "Tags A"}, "2025-12-01 125000 EUR"},
        {{"dfb8d8c", "nach : von :86:"}, "2025-12-01 125000 EUR"},
    };
    // The card payments of zeit.sta, read whole.
    const char* const kGanz[] = {
        "|Kiosk am Bahnhof|SVWZ+Kiosk am Bahnhof 2025-12-04T16:26:37 Folgenr. 007|KARTENZAHLUNG||",
        "|Tankstelle Nord|SVWZ+2025-12-05T09:21:00 KFN 1|KARTENZAHLUNG|BYLADEM1001|DE02120300000000202051"};
    const auto umsaetze = [this](DWORD id) {
        std::vector<CBankingItem> liste = Umsaetze(id);
        std::sort(liste.begin(), liste.end(),
                  [](const CBankingItem& a, const CBankingItem& b) { return a.GetId() < b.GetId(); });
        return liste;
    };
    const auto texte = [](const CBankingItem& t) {
        return t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag) + " " + t.m_waehrung.str() + "|" +
               t.m_name.str() + "|" + t.m_verwendung.str() + "|" + t.m_buchungstext.str() + "|" + t.m_bank.str() + "|" +
               t.m_kontonummer.str();
    };
    const auto tage = [](const std::vector<CBankingItem>& liste) {
        std::multiset<std::string> out;
        for (const CBankingItem& t : liste)
            out.insert(t.m_datum.FormatIso().str() + " " + std::to_string(t.m_betrag) + " " + t.m_waehrung.str());
        return out;
    };
    const auto abrufen = [this](DWORD id) {
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    };
    {
        const char* version = GetParam();
        const CString buch = m_folders.Path((std::string("books/abruf-") + version + ".tvl").c_str());
        std::filesystem::copy_file(daten / (std::string("abruf-") + version + ".tvl"), buch.GetString(),
                                   std::filesystem::copy_options::overwrite_existing);
        ActivateDataFile(buch);
        // Each account of the book fetches from this bank, under the name
        // the run dialog shows.
        std::vector<std::pair<DWORD, CString>> alte;
        for (CBankingKonto konto : fintstest::Konten()) {
            alte.emplace_back(konto.GetId(), konto.m_bezeichnung);
            konto.m_bezeichnung = Cp("Geschäftskonto");
            ASSERT_TRUE(BankDaten(942).SaveToList(konto.m_finTsDaten));
            ASSERT_TRUE(GetMainStore().SaveRecord(konto));
        }
        ASSERT_FALSE(alte.empty());
        const DWORD frisch = AddFinTsKonto(942);
        for (size_t abruf = 0; abruf < abrufe.size(); ++abruf) {
            m_bank.pages = {abrufe[abruf]};
            abrufen(frisch);
            const std::vector<CBankingItem> soll = umsaetze(frisch);
            for (const char* text : kGanz)
                EXPECT_EQ(std::count_if(soll.begin(), soll.end(),
                                        [&](const CBankingItem& t) { return texte(t).find(text) != std::string::npos; }),
                          1)
                    << version << ", fetch " << abruf + 1 << ": " << text;
            for (const auto& [id, name] : alte) {
                SCOPED_TRACE(std::string(version) + ", " + name.str() + ", fetch " + std::to_string(abruf + 1));
                const std::vector<CBankingItem> vorher = umsaetze(id);
                abrufen(id);
                const std::vector<CBankingItem> nachher = umsaetze(id);
                std::multiset<std::string> erwartet = tage(soll);
                if (const auto w = kWieder.find({version, name.str()}); w != kWieder.end())
                    erwartet.insert(w->second);
                EXPECT_EQ(tage(nachher), erwartet);
                ASSERT_GE(nachher.size(), vorher.size());
                for (size_t i = 0; i < nachher.size(); ++i) {
                    EXPECT_EQ(nachher[i].IsNeu(), i >= vorher.size()) << texte(nachher[i]);
                    if (i < vorher.size()) {
                        EXPECT_EQ(texte(nachher[i]), texte(vorher[i]));   // a stored turnover stays as it was
                        continue;
                    }
                    const bool wieFrisch = std::any_of(
                        soll.begin(), soll.end(), [&](const CBankingItem& t) { return texte(t) == texte(nachher[i]); });
                    EXPECT_TRUE(wieFrisch) << texte(nachher[i]);
                }
            }
        }
        // The real new turnovers land in every account, and nothing else.
        m_bank.pages = {abrufe.back() + neu};
        for (const DWORD id : [&] {
                 std::vector<DWORD> ids = {frisch};
                 for (const auto& [id, name] : alte)
                     ids.push_back(id);
                 return ids;
             }()) {
            SCOPED_TRACE(std::string(version) + ", " + std::to_string(id) + ", new turnovers");
            const std::vector<CBankingItem> vorher = umsaetze(id);
            abrufen(id);
            const std::vector<CBankingItem> nachher = umsaetze(id);
            ASSERT_EQ(nachher.size(), vorher.size() + kNeue);
            for (size_t i = 0; i < vorher.size(); ++i)
                EXPECT_EQ(texte(nachher[i]), texte(vorher[i]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FinTsRefreshBookTest, testing::Values("db649a3", "dfb8d8c", "035e6d4"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string("V") + info.param; });

// A turnover whose details an earlier version lost to a line end it put
// between two pages (after the ":" of its ":86:") is known again when the
// bank sends the statement in the same pages: read as that version joined
// them, it is the stored one. Sent in one page, it comes again, whole.
TEST_F(FinTsRefreshTest, ATurnoverAPageJoinCutIsKnownInTheSamePages)
{
    m_bank.tanJobs = {};
    const std::filesystem::path daten =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path() / "banking/data/frueher";
    std::string a, z;
    ASSERT_TRUE(ReadWholeFile((daten / "ganz-a.sta").string().c_str(), a));
    ASSERT_TRUE(ReadWholeFile((daten / "zeit.sta").string().c_str(), z));
    const std::string gesendet = a + z;
    const size_t schnitt = gesendet.find(":86:166") + 1;
    const CString buch = m_folders.Path("books/abruf-dfb8d8c.tvl");
    std::filesystem::copy_file(daten / "abruf-dfb8d8c.tvl", buch.GetString(),
                               std::filesystem::copy_options::overwrite_existing);
    ActivateDataFile(buch);
    DWORD id = 0;
    for (CBankingKonto konto : fintstest::Konten())
        if (konto.m_bezeichnung == "nach : von :86:") {
            id = konto.GetId();
            konto.m_bezeichnung = Cp("Geschäftskonto");
            ASSERT_TRUE(BankDaten(942).SaveToList(konto.m_finTsDaten));
            ASSERT_TRUE(GetMainStore().SaveRecord(konto));
        }
    ASSERT_NE(id, 0u);
    Page()->FillList();
    const size_t vorher = Umsaetze(id).size();
    for (const auto& [seiten, neue] :
         {std::pair{std::vector<std::string>{gesendet.substr(0, schnitt), gesendet.substr(schnitt)}, 0},
          std::pair{std::vector<std::string>{gesendet}, 1}}) {
        SCOPED_TRACE(seiten.size());
        m_bank.pages = seiten;
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_EQ(Umsaetze(id).size(), vorher + size_t(neue));
    }
}

// camt reports that builds before the XML reader read otherwise - a UTF-8
// report with its byte-order mark or without a declaration read in the code
// page, entities and character references read as blanks, a name in a
// CDATA section taken for an element, a batch read by its last transfer -
// fetched into the data files of
// tests/banking/data/frueher by those builds: the same report fetched again
// stores nothing twice, the turnovers those builds did not read at all land
// (behind a CDATA section), and a real second turnover of a stored one's
// day, amount and account lands beside it.
TEST_F(FinTsRefreshTest, CamtTurnoversAnEarlierReadingStoredAreKnownAgain)
{
    m_bank.tanJobs = {};
    m_bank.statementFormat = "camt";
    const std::filesystem::path daten =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path() / "banking/data/frueher";
    struct Case {
        const char* datei;   // the report, and the account that fetched it
        int neu;             // turnovers the earlier reading did not read
        std::vector<const char*> zwecke;   // purposes of turnovers it read otherwise
    };
    const Case kCases[] = {
        {"camt-marke.xml", 0, {"Br\xC3\xB6tchen f\xC3\xBCr M\xC3\xA4rz", "Miete Dezember", "Kaffee und Kuchen"}},
        {"camt-ohne-marke.xml", 0, {"Br\xC3\xB6tchen f\xC3\xBCr M\xC3\xA4rz", "Miete Dezember", "Kaffee und Kuchen"}},
        {"camt-entitaeten.xml", 0, {"Br&ouml;tchen", "Miete f&#xFC;r Dezember", "Rechnung 77"}},
        {"camt-cdata.xml", 0, {"Beitrag Dezember"}},
        {"camt-cdata-mitte.xml", 1, {"Beitrag Dezember"}},
        {"camt-sammler.xml", 0, {"Rechnung 12"}},   // a batch, read by its last transfer
    };
    // The report with a second turnover beside the one of \p zweck: its
    // day, amount, name and account, another purpose and end-to-end id.
    const auto mitZweitem = [](std::string bericht, const std::string& zweck) {
        const size_t at = bericht.find(zweck);
        EXPECT_NE(at, std::string::npos) << zweck;
        const size_t von = bericht.rfind("<Ntry>", at), bis = bericht.find("</Ntry>\n", at) + 8;
        std::string zweiter = bericht.substr(von, bis - von);
        zweiter.insert(zweiter.find(zweck) + zweck.size(), " (2)");
        for (size_t id = zweiter.find("<EndToEndId>"); id != std::string::npos; id = zweiter.find("<EndToEndId>", id + 1))
            if (zweiter.compare(id + 12, 11, "NOTPROVIDED") != 0)
                zweiter.insert(id + 12, "2-");
        return bericht.insert(bis, zweiter);
    };
    for (const char* version : {"db649a3", "dfb8d8c"}) {
        std::map<CString, DWORD> konten = AltesBuch(std::string("abruf-camt-") + version + ".tvl", "camt");
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(version) + ", " + c.datei);
            ASSERT_EQ(konten.count(c.datei), 1u);
            const DWORD id = konten[c.datei];
            std::string bericht;
            ASSERT_TRUE(ReadWholeFile((daten / c.datei).string().c_str(), bericht));
            const auto abrufen = [&](const std::string& page) { return NeueNachAbruf(id, page); };
            EXPECT_EQ(abrufen(bericht), c.neu);
            EXPECT_EQ(abrufen(bericht), 0);
            for (const char* zweck : c.zwecke) {
                SCOPED_TRACE(zweck);
                bericht = mitZweitem(bericht, zweck);
                EXPECT_EQ(abrufen(bericht), 1);
            }
        }
    }
}

// The same camt reports, stored by those builds into the data files of
// tests/banking/data/frueher (texts of entities and character references
// read as blanks, UTF-8 without a declaration read in the code page), sent
// again by the bank with every letter as it is, declared UTF-8 or
// ISO-8859-15: nothing is stored twice. A real second payment beside one
// of those lands; where that build's reading gives it the stored one's
// texts too (an umlaut the reading made a blank), which of the two the
// stored one is cannot be told, and both land.
TEST_F(FinTsRefreshTest, CamtTurnoversAnEarlierReadingStoredAreKnownInAnotherEncoding)
{
    m_bank.tanJobs = {};
    m_bank.statementFormat = "camt";
    const std::filesystem::path daten =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path() / "banking/data/frueher";
    // The report in the code page, each letter as it is.
    const auto imCodepage = [](std::string bericht) {
        if (bericht.starts_with("\xEF\xBB\xBF"))
            bericht.erase(0, 3);
        if (!bericht.starts_with("<?xml"))
            return Utf8ToCp1252(bericht);
        for (const auto& [entitaet, buchstabe] : {std::pair<std::string, std::string>{"&auml;", "\xE4"},
                                                  {"&ouml;", "\xF6"}, {"&uuml;", "\xFC"}, {"&#246;", "\xF6"},
                                                  {"&#223;", "\xDF"}, {"&#xFC;", "\xFC"}, {"&#252;", "\xFC"}})
            for (size_t at = bericht.find(entitaet); at != std::string::npos; at = bericht.find(entitaet, at))
                bericht.replace(at, entitaet.size(), buchstabe);
        bericht.erase(0, bericht.find("?>") + 2);
        return bericht;
    };
    const auto gesendet = [](const std::string& cp1252, const std::string& kodierung) {
        const std::string text = "<?xml version=\"1.0\" encoding=\"" + kodierung + "\"?>\n" + cp1252;
        if (kodierung == "UTF-8")
            return Cp1252ToUtf8(text);
        std::string latin9 = text;
        for (char& c : latin9)
            c = char(Cp1252ToLatin9(static_cast<unsigned char>(c)));
        return latin9;
    };
    struct Case {
        const char* datei;   // the report, and the account that fetched it
        int zweiteNeu;       // new of the page with the second payment
    };
    const Case kCases[] = {
        {"camt-entitaeten.xml", 2},
        {"camt-ohne-marke.xml", 1},
        {"camt-marke.xml", 1},
    };
    for (const char* version : {"db649a3", "dfb8d8c"}) {
        std::map<CString, DWORD> konten = AltesBuch(std::string("abruf-camt-") + version + ".tvl", "camt");
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(version) + ", " + c.datei);
            ASSERT_EQ(konten.count(c.datei), 1u);
            const DWORD id = konten[c.datei];
            std::string bericht;
            ASSERT_TRUE(ReadWholeFile((daten / c.datei).string().c_str(), bericht));
            const std::string cp1252 = imCodepage(bericht);
            const auto abrufen = [&](const std::string& page) { return NeueNachAbruf(id, page); };
            for (const char* kodierung : {"UTF-8", "ISO-8859-15"}) {
                SCOPED_TRACE(kodierung);
                EXPECT_EQ(abrufen(gesendet(cp1252, kodierung)), 0);
            }
            // Beside the baker's, another one's of its day, amount and account.
            const size_t at = cp1252.find("B\xE4" "ckerei M\xFCller");
            ASSERT_NE(at, std::string::npos);
            const size_t von = cp1252.rfind("<Ntry>", at), bis = cp1252.find("</Ntry>\n", at) + 8;
            std::string zweiter = cp1252.substr(von, bis - von);
            zweiter.replace(zweiter.find("M\xFCller"), 6, "M\xF6ller");
            std::string mitZweitem = cp1252;
            mitZweitem.insert(bis, zweiter);
            EXPECT_EQ(abrufen(gesendet(mitZweitem, "UTF-8")), c.zweiteNeu);
            const std::vector<CBankingItem> items = Umsaetze(id);
            EXPECT_TRUE(std::any_of(items.begin(), items.end(),
                                    [](const CBankingItem& t) { return t.m_name == "B\xE4" "ckerei M\xF6ller"; }));
        }
    }
}

// A card payment whose details' tag a line end cut (":" and "86:...") and
// whose purpose it wrapped before a time's colon, as a build that read a cut
// tag as the tag the two lines make but still ended the details at a line
// that begins like a field stored it ("...T16", no name, no account:
// abruf-schnitte-035e6d4.tvl), fetched by it in one page and in two pages
// whose first ends without a line end before the cut tag: the same
// statement fetched again stores nothing twice, and a real second payment
// of that terminal, day and amount lands.
TEST_F(FinTsRefreshTest, ACutTagAndATimeAnEarlierBuildReadAreKnownAgain)
{
    m_bank.tanJobs = {};
    const std::filesystem::path daten =
        std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path() / "banking/data/frueher";
    std::string auszug;
    ASSERT_TRUE(ReadWholeFile((daten / "schnitt-zeit.sta").string().c_str(), auszug));
    const size_t schnitt = auszug.find(":\r\n86:");
    ASSERT_NE(schnitt, std::string::npos);
    const std::map<CString, std::vector<std::string>> kSeiten = {
        {"eine Seite", {auszug}},
        {"Seite ohne Zeilenende vor dem Schnitt", {auszug.substr(0, schnitt - 2), auszug.substr(schnitt)}},
    };
    // Another payment at that terminal, its purpose wrapped at the same place.
    std::string zweite = auszug.substr(auszug.find(":61:"), auszug.find(":61:", schnitt) - auszug.find(":61:"));
    zweite.replace(zweite.find("T16"), 3, "T17");
    zweite.replace(zweite.find("007"), 3, "008");
    std::map<CString, DWORD> konten = AltesBuch("abruf-schnitte-035e6d4.tvl");
    ASSERT_EQ(konten.size(), kSeiten.size());
    for (const auto& [name, seiten] : kSeiten) {
        SCOPED_TRACE(name.str());
        const DWORD id = konten[name];
        const auto abrufen = [&](const std::vector<std::string>& pages) {
            m_bank.pages = pages;
            const size_t vorher = Umsaetze(id).size();
            QueuePin(kPin, true);
            ExpectRunDialog();
            RowCommand(id, kRefresh);
            EXPECT_EQ(TestDriver::UnansweredCount(), 0);
            EXPECT_TRUE(m_messages.empty()) << m_messages.front();
            return int(Umsaetze(id).size() - vorher);
        };
        EXPECT_EQ(abrufen(seiten), 0);
        std::vector<std::string> mitZweiter = seiten;
        mitZweiter.back().insert(mitZweiter.back().find(":61:2512041204DR5,00"), zweite);
        EXPECT_EQ(abrufen(mitZweiter), 1);
        const std::vector<CBankingItem> items = Umsaetze(id);
        EXPECT_EQ(items.back().m_verwendung, "SVWZ+Kiosk am Bahnhof 2025-12-04T17:26:37 Folgenr. 008");
    }
}

// camt.052 statements as banks write them land whole, each turnover once,
// and the fetch point moves: comments, processing instructions and CDATA
// sections wherever they stand, on one page or on each; several reports in
// one document; several HICAZ segments in one reply; a pending entry
// without booking date (no turnover yet: passed over) and a booked one
// with its value date only (dated by it).
TEST_F(FinTsRefreshTest, CamtStatementsAsBanksWriteThemLandWhole)
{
    m_bank.tanJobs = {};
    const auto nachErstem = [](int seite, int first, int last, const std::string& was) {
        return Eingefuegt(CamtBericht(seite, first, last), CamtEntry(first + 1, seite), was);
    };
    const std::string vorgemerkt = "<Ntry><Amt Ccy=\"EUR\">9.99</Amt><CdtDbtInd>DBIT</CdtDbtInd><Sts>PDNG</Sts>"
                                   "<ValDt><Dt>2025-03-12</Dt></ValDt><AddtlNtryInf>VORMERKUNG</AddtlNtryInf></Ntry>\n";
    const std::string valuta = "<Ntry><Amt Ccy=\"EUR\">6.01</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>"
                               "<ValDt><Dt>2025-03-09</Dt></ValDt><AddtlNtryInf>GUTSCHRIFT</AddtlNtryInf></Ntry>\n";
    struct Case {
        const char* what;
        std::vector<std::string> pages;
        int stored;
        int32_t summe;
        bool segmente = false;   // each page's documents in HICAZ segments of their own
        const char* text = nullptr;   // a purpose as stored
    };
    const Case kCases[] = {
        {"a comment after the first entry", {nachErstem(1, 1, 5, "<!-- Umsatz 1 -->")}, 5, 1500},
        {"a comment before the first entry", {Eingefuegt(CamtBericht(1, 1, 5), "<Ntry>", "<!-- Ums\xC3\xA4tze -->")}, 5,
         1500},
        {"three pages, a comment each",
         {nachErstem(1, 1, 5, "<!-- a -->"), nachErstem(2, 6, 10, "<!-- b -->"), nachErstem(3, 11, 15, "<!-- c -->")},
         15, 12000},
        {"a processing instruction after an entry", {nachErstem(1, 1, 5, "<?bank info?>")}, 5, 1500},
        {"a CDATA section in a purpose",
         {Eingefuegt(CamtBericht(1, 1, 5), "Rechnung 2</Ustrd>", "<![CDATA[<Mahnung> & ]]>")}, 5, 1500, false,
         "<Mahnung> & Rechnung 2"},
        {"a pending entry with its value date only", {Eingefuegt(CamtBericht(1, 1, 5), "</Rpt>", vorgemerkt)}, 5, 1500},
        {"a booked entry with its value date only", {Eingefuegt(CamtBericht(1, 1, 5), "</Rpt>", valuta)}, 6, 2101},
        {"two reports in one document", {ZweiBerichte(CamtBericht(1, 1, 5), 3)}, 5, 1500},
        {"two HICAZ segments in one reply", {CamtBericht(1, 1, 2) + "\f" + CamtBericht(1, 3, 5)}, 5, 1500, true},
        {"white space and a byte-order mark before the declaration", {"\r\n \xEF\xBB\xBF" + CamtBericht(1, 1, 5)}, 5,
         1500},
        {"NUL bytes and white space behind the root", {CamtBericht(1, 1, 5) + std::string("\0\0\r\n\0", 5)}, 5, 1500},
        {"an HTML entity in a purpose", {Eingefuegt(CamtBericht(1, 1, 5), "Rechnung 2</Ustrd>", "M&auml;rz: ")}, 5,
         1500, false, "M\xE4rz: Rechnung 2"},
        {"every element with a namespace prefix",
         {Praefixiert(CamtBericht(1, 1, 5), "ns2"), Praefixiert(CamtBericht(2, 6, 10), "camt")}, 10, 5500},
        {"a batch of three payments", {Eingefuegt(CamtBericht(1, 1, 5), "</Rpt>", CamtSammler(1))}, 6, -4500, false,
         "20,00 EUR Empfaenger 2: Rechnung 2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_bank.statementFormat = "camt";
        m_bank.pages = c.pages;
        m_bank.camtSegments = c.segmente;
        const DWORD id = AddFinTsKonto(942, "camt");
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty());
        const std::vector<CBankingItem> items = Umsaetze(id);
        ASSERT_EQ(items.size(), size_t(c.stored));
        int32_t summe = 0;
        std::set<CString> verwendungen;
        for (const CBankingItem& t : items) {
            summe += t.m_betrag;
            verwendungen.insert(t.m_verwendung);
            if (t.m_betrag == 601) {
                EXPECT_EQ(t.m_datum, CDatum(9, 3, 2025));
            }
        }
        EXPECT_EQ(summe, c.summe);
        EXPECT_EQ(verwendungen.size(), items.size());   // none twice
        if (c.text) {
            EXPECT_TRUE(std::any_of(verwendungen.begin(), verwendungen.end(),
                                    [&](const CString& v) { return v.Find(c.text) >= 0; }));
        }
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, GetToday().GetClamped());
    }
    m_bank.hook = nullptr;
}

// A batch that an older reading stored by its last payment (its amount the
// batch's, its name, account, reference and purpose the last creditor's)
// is known again when the fetch brings it once more: it is not stored a
// second time, and the rest of the page is.
TEST_F(FinTsRefreshTest, ABatchStoredByAnOlderReadingIsKnownAgain)
{
    m_bank.tanJobs = {};
    m_bank.statementFormat = "camt";
    m_bank.pages = {Eingefuegt(CamtBericht(1, 1, 3), "</Rpt>", CamtSammler(1))};
    for (const bool mitReferenz : {true, false}) {
        SCOPED_TRACE(mitReferenz);
        const DWORD id = AddFinTsKonto(942, "camt");
        // As the program stored the batch before, with or without its end-to-end id.
        FinUmsatz alt;
        alt.kind = 2;
        alt.credit = 0;
        alt.date = "2025-03-11";
        alt.amount = -6000;
        alt.currency = "EUR";
        alt.payerName = "Empfaenger 3";
        alt.payerAccount = "DE44500105175407324933";
        alt.bookingText = "SAMMEL-UEBERWEISUNG";
        alt.endToEndId = mitReferenz ? "SAMMEL-3" : "";
        alt.purpose = mitReferenz ? "SVWZ+Rechnung 3\nEREF+SAMMEL-3" : "SVWZ+Rechnung 3";
        alt.extended = 1;
        if (!mitReferenz) {
            std::string page = m_bank.pages[0];
            page.replace(page.find("<EndToEndId>SAMMEL-3</EndToEndId>"), 33, "");
            m_bank.pages = {page};
        }
        CBankingItem gespeichert;
        FinUmsatzToBankingItem(alt, gespeichert);
        gespeichert.m_kontoId = int32_t(id);
        gespeichert.m_quelle = CBankingItem::QUELLE_FINTS;
        ASSERT_TRUE(GetMainStore().InsertRecord(gespeichert, true));
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        const std::vector<CBankingItem> items = Umsaetze(id);
        ASSERT_EQ(items.size(), 4u);   // the batch once, and the three others
        int32_t summe = 0;
        for (const CBankingItem& t : items)
            summe += t.m_betrag;
        EXPECT_EQ(summe, 600 - 6000);
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, GetToday().GetClamped());
    }
}

// A report every version before this one read otherwise than this one: a
// report declared ISO-8859-15, whose euro they read as ISO-8859-1's sign
// ("¤"), a purpose given as structured remittance, which they left out
// ("SVWZ+" alone), and, before the XML reader, an entity read as a blank.
// A turnover so stored is known again when the bank sends the report once
// more, by the reading of the version the mark says stored it, and only by
// that: one stored by this version, or one the reading of another version
// gives, stays apart. Beside each such turnover stands another of its day,
// amount and account, alike as the second pass reads texts (without their
// letters above 7F), so that where the reading does not take the stored
// turnover, neither does the second pass: both stay, new.
TEST_F(FinTsRefreshTest, TurnoversEveryEarlierVersionReadOtherwiseAreKnownAgain)
{
    m_bank.tanJobs = {};
    m_bank.statementFormat = "camt";
    const auto eintrag = [](const char* betrag, const std::string& rmtInf) {
        return CamtLastschrift(betrag, "Verein", rmtInf);
    };
    const std::string referenz = "<Strd><CdtrRefInf><Ref>RF18 5390 0754 7034</Ref></CdtrRefInf></Strd>";
    const std::string alike = eintrag("7.77", "<Ustrd>Beitrag 10 \xA4</Ustrd>") + eintrag("7.77", "<Ustrd>Beitrag 10</Ustrd>") +
                              eintrag("8.88", "<Ustrd>Miete M&auml;rz</Ustrd>") + eintrag("8.88", "<Ustrd>Miete Mrz</Ustrd>") +
                              eintrag("9.99", referenz);
    const auto bericht = [&](const std::string& zuletzt) {
        std::string page = Eingefuegt(CamtBericht(1, 1, 2), "</Rpt>", alike + zuletzt);
        return page.replace(page.find("UTF-8"), 5, "ISO-8859-15");
    };
    struct Case {
        const char* what;
        int32_t betrag;
        const char* verwendung;   // as that version stored it
        int32_t lesart;           // its mark
        std::string zuletzt;      // the page's last entry
        int neu;                  // of the page's eight
        const char* genommen = nullptr;   // the purpose of the entry taken for the stored one
    };
    const std::string rechnung = eintrag("9.99", "<Ustrd>Rechnung 12</Ustrd>");
    const std::string zweiteReferenz = eintrag("9.99", "<Strd><CdtrRefInf><Ref>RF99 5390 0754 7034</Ref></CdtrRefInf></Strd>");
    const Case kCases[] = {
        {"the euro as ISO-8859-1's sign, stored by the version before", -777, "Beitrag 10 \xA4", 1, rechnung, 7},
        {"the euro as ISO-8859-1's sign, stored before the marks", -777, "Beitrag 10 \xA4", 0, rechnung, 7},
        {"that sign stored by this version", -777, "Beitrag 10 \xA4", CBankingItem::kLesart, rechnung, 8},
        {"no structured remittance, stored by the version before", -999, "", 1, rechnung, 7},
        {"no structured remittance, stored before the marks", -999, "", 0, rechnung, 7},
        {"no purpose stored by this version", -999, "", CBankingItem::kLesart, rechnung, 8},
        {"two structured remittances read so: which one cannot be told", -999, "", 1, zweiteReferenz, 8},
        {"an entity as a blank, stored before the XML reader", -888, "Miete M rz", 0, rechnung, 7, "Miete M\xE4rz"},
        // Not so by the version before: the second pass takes the entry that
        // differs from it by a blank.
        {"an entity as a blank, stored by the version before", -888, "Miete M rz", 1, rechnung, 7, "Miete Mrz"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_bank.pages = {bericht(c.zuletzt)};
        const DWORD id = AddFinTsKonto(942, "camt");
        // As that version read the entry and stored it.
        XJsonValue record;
        record.SetMemberString("type", "umsatz");
        record.SetMemberString("indikator", "DBIT");
        record.SetMemberInt("betrag", c.betrag);
        record.SetMemberString("waehrung", "EUR");
        record.SetMemberBool("haben", false);
        record.SetMemberString("datum", "2025-03-11");
        record.SetMemberString("buchungtext", "");
        record.SetMemberString("zahlerkto", "DE44500105175407324931");
        record.SetMemberString("auftraggeber", "Verein");
        record.SetMemberString("verwendung", c.verwendung);
        record.SetMemberString("txid", "NOTPROVIDED");
        FinUmsatz alt;
        CamtRecordToFinUmsatz(record, alt);
        CBankingItem gespeichert;
        FinUmsatzToBankingItem(alt, gespeichert);
        gespeichert.m_kontoId = int32_t(id);
        gespeichert.m_quelle = CBankingItem::QUELLE_FINTS;
        gespeichert.m_lesart = c.lesart;
        ASSERT_TRUE(GetMainStore().InsertRecord(gespeichert, true));
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        const std::vector<CBankingItem> items = Umsaetze(id);
        ASSERT_EQ(items.size(), size_t(1 + c.neu));
        EXPECT_EQ(items.front().m_verwendung, gespeichert.m_verwendung);   // kept as stored
        // The euro stored as the report names it, unless the stored one was it.
        EXPECT_EQ(std::count_if(items.begin(), items.end(),
                                [](const CBankingItem& t) { return t.m_verwendung.Find("Beitrag 10 \x80") >= 0; }),
                  c.betrag == -777 && c.neu == 7 ? 0 : 1);
        if (c.genommen) {
            EXPECT_EQ(std::count_if(items.begin() + 1, items.end(),
                                    [&](const CBankingItem& t) { return t.m_verwendung.Find(c.genommen) >= 0; }),
                      0);
        }
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, GetToday().GetClamped());
    }
}

// A camt purpose line that holds elements, as a bank writes a line break
// ("Miete<Br/>Januar<Br/>"), is stored as its words. The turnover a version
// before this one stored of it, its purpose the JSON text of the elements,
// is known again, by every version's mark before this one, and so is one
// that versions before the one that read structured remittances stored
// without the reference beside it; nothing comes twice. One stored so by
// this version, or without the reference by the version that read it,
// stays apart.
TEST_F(FinTsRefreshTest, APurposeCutByElementsIsStoredAsItsWordsAndKnownAgainAsItWasStored)
{
    m_bank.tanJobs = {};
    m_bank.statementFormat = "camt";
    const auto eintrag = [](const char* betrag, const std::string& rmtInf) {
        return CamtLastschrift(betrag, "Vermieter", rmtInf);
    };
    const std::string referenz = "<Strd><CdtrRefInf><Ref>RF18 5390 0754 7034</Ref></CdtrRefInf></Strd>";
    // Two of a day and amount, alike but for their words, and one beside a
    // structured remittance.
    m_bank.pages = {Eingefuegt(CamtBericht(1, 1, 2), "</Rpt>",
                               eintrag("7.77", "<Ustrd>Miete<Br/>Januar<Br/></Ustrd>") +
                                   eintrag("7.77", "<Ustrd>Miete<Br/>Februar</Ustrd>") +
                                   eintrag("8.88", "<Ustrd>Strom<Br/>M\xC3\xA4rz</Ustrd>" + referenz))};
    const int32_t kZweckJson = CBankingItem::kLesartZweckJson;
    struct Case {
        const char* what;
        int32_t betrag;
        const char* verwendung;   // as that version stored it
        int32_t lesart;           // its mark
        int neu;                  // of the page's five
    };
    const Case kCases[] = {
        {"stored before the marks", -777, "{\"Br\":{},\"Br\":{}}", 0, 4},
        {"stored by a version of mark 1", -777, "{\"Br\":{},\"Br\":{}}", CBankingItem::kLesartCamtLatin1, 4},
        {"stored by the version before", -777, "{\"Br\":{},\"Br\":{}}", kZweckJson, 4},
        {"stored so by this version", -777, "{\"Br\":{},\"Br\":{}}", CBankingItem::kLesart, 5},
        {"without the reference, before the marks", -888, "{\"Br\":{}}", 0, 4},
        {"without the reference, by a version of mark 1", -888, "{\"Br\":{}}", CBankingItem::kLesartCamtLatin1, 4},
        {"without the reference, by the version that read it", -888, "{\"Br\":{}}", kZweckJson, 5},
        {"with the reference, by the version before", -888, "{\"Br\":{}}\nRF18 5390 0754 7034", kZweckJson, 4},
    };
    // A turnover of account \p id as a version of mark \p lesart read and
    // stored it.
    const auto speichern = [](DWORD id, int32_t betrag, const char* verwendung, const char* name, int32_t lesart) {
        XJsonValue record;
        record.SetMemberString("type", "umsatz");
        record.SetMemberString("indikator", "DBIT");
        record.SetMemberInt("betrag", betrag);
        record.SetMemberString("waehrung", "EUR");
        record.SetMemberBool("haben", false);
        record.SetMemberString("datum", "2025-03-11");
        record.SetMemberString("buchungtext", "");
        record.SetMemberString("zahlerkto", "DE44500105175407324931");
        record.SetMemberString("auftraggeber", name);
        record.SetMemberString("verwendung", verwendung);
        record.SetMemberString("txid", "NOTPROVIDED");
        FinUmsatz alt;
        CamtRecordToFinUmsatz(record, alt);
        CBankingItem gespeichert;
        FinUmsatzToBankingItem(alt, gespeichert);
        gespeichert.m_kontoId = int32_t(id);
        gespeichert.m_quelle = CBankingItem::QUELLE_FINTS;
        gespeichert.m_lesart = lesart;
        EXPECT_TRUE(GetMainStore().InsertRecord(gespeichert, true));
        return gespeichert;
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const DWORD id = AddFinTsKonto(942, "camt");
        const CBankingItem gespeichert = speichern(id, c.betrag, c.verwendung, "Vermieter", c.lesart);
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        const std::vector<CBankingItem> items = Umsaetze(id);
        ASSERT_EQ(items.size(), size_t(1 + c.neu));
        EXPECT_EQ(items.front().m_verwendung, gespeichert.m_verwendung);   // kept as stored
        std::vector<std::string> zwecke;
        for (size_t i = 1; i < items.size(); ++i)
            zwecke.push_back(items[i].GetSepaVerwendung().str());
        // The words of each, stored by this version, unless it was taken.
        const auto gespeichertAls = [&zwecke](const char* zweck) {
            return std::count(zwecke.begin(), zwecke.end(), zweck);
        };
        EXPECT_EQ(gespeichertAls("Miete Januar"), c.betrag == -777 && c.neu == 4 ? 0 : 1);
        EXPECT_EQ(gespeichertAls("Miete Februar"), 1);
        EXPECT_EQ(gespeichertAls("Strom M\xE4rz\nRF18 5390 0754 7034"), c.betrag == -888 && c.neu == 4 ? 0 : 1);
        EXPECT_EQ(LoadKonto(id).m_abrufDatum, GetToday().GetClamped());
    }

    // In a report of ISO-8859-15: the versions that read it as the code
    // page read the other party's name so, beside the purpose as the JSON
    // text of its elements.
    std::string latin9 = Eingefuegt(CamtBericht(1, 1, 2), "</Rpt>",
                                    Eingefuegt(eintrag("6.66", "<Ustrd>Rate<Br/>Juni</Ustrd>"), "Vermieter",
                                               "\xA6koda Leasing "));
    latin9.replace(latin9.find("UTF-8"), 5, "ISO-8859-15");
    m_bank.pages = {latin9};
    const struct {
        const char* what;
        const char* name;   // as that version stored it
        int32_t lesart;
        int neu;            // of the page's three
    } kNamen[] = {
        {"the name as the code page's, before the marks", "\xA6koda Leasing Vermieter", 0, 2},
        {"the name as the code page's, by a version of mark 1", "\xA6koda Leasing Vermieter",
         CBankingItem::kLesartCamtLatin1, 2},
        {"the name as ISO-8859-15's, by the version before", "\x8Akoda Leasing Vermieter", kZweckJson, 2},
        {"the name as the code page's, by the version before", "\xA6koda Leasing Vermieter", kZweckJson, 3},
    };
    for (const auto& c : kNamen) {
        SCOPED_TRACE(c.what);
        const DWORD id = AddFinTsKonto(942, "camt");
        speichern(id, -666, "{\"Br\":{}}", c.name, c.lesart);
        QueuePin(kPin, true);
        ExpectRunDialog();
        RowCommand(id, kRefresh);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        EXPECT_EQ(Umsaetze(id).size(), size_t(1 + c.neu));
    }
}

// "Abbrechen" while a page is being read, camt or MT940: the reader stops
// within the page, the run ends as cancelled without an error, nothing is
// stored and the fetch point stays.
TEST_F(FinTsRefreshTest, CancelWhileAPageIsReadStoresNothing)
{
    // The program's reader, held until the user has pressed "Abbrechen":
    // camt the moment it hands on its first record, MT940 as it begins (it
    // hands on its records at its end). The records it handed on are counted.
    class Gehalten : public FinStatementParsers {
    public:
        FinStatementParsers* own = GetDefaultFinStatementParsers();
        std::atomic<bool> lesend{false}, abgebrochen{false};
        std::atomic<int> records{0};
        void Halten()
        {
            lesend = true;
            for (int i = 0; i < 2000 && !abgebrochen; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
                               CString& fehler, const std::atomic<bool>* stop) override
        {
            return own->ParseCamtDocument(
                xml,
                [&](const XJsonValue& r) {
                    if (++records == 1)
                        Halten();
                    return record(r);
                },
                konten, fehler, stop);
        }
        bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& out,
                        CString& refusal, const std::atomic<bool>* stop) override
        {
            Halten();
            const bool ok = own->ParseMt940(statement, konto, out, refusal, stop);
            records = int(out.size());
            return ok;
        }
    };
    constexpr int kEntries = 3000;   // camt: some 30 pieces of the reader
    m_bank.tanJobs = {};
    for (const char* format : {"camt", "940"}) {
        SCOPED_TRACE(format);
        Gehalten gehalten;
        const bool camt = std::string(format) == "camt";
        m_bank.statementFormat = format;
        m_bank.pages = {camt ? CamtBericht(1, 1, kEntries) : LimitMt940Page(1, kEntries)};
        const DWORD id = AddFinTsKonto(942, format);
        SetDefaultFinStatementParsers(&gehalten);
        QueuePin(kPin, true);
        ExpectRunDialog([&](CDialog& d) {
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return gehalten.lesend.load(); }));
            Press(d, IDCANCEL);
            gehalten.abgebrochen = true;
            auto& run = dynamic_cast<CUniBankingRunDlg&>(d);
            EXPECT_TRUE(TestDriver::WaitUntil([&run] { return !run.Laeuft; }, kCancelDeadlineMs));
        });
        RowCommand(id, kRefresh);
        SetDefaultFinStatementParsers(nullptr);
        EXPECT_EQ(TestDriver::UnansweredCount(), 0);
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        // The page's 3 000 turnovers were not all read.
        EXPECT_LT(gehalten.records.load(), kEntries / 2);
        EXPECT_TRUE(Umsaetze(id).empty());
        const CBankingKonto konto = LoadKonto(id);
        EXPECT_EQ(konto.m_abrufDatum, CDatum(1, 3, 2025));
        EXPECT_EQ(konto.m_salden.GetCount(), 0);
    }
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
// success is reported. It asks whether to synchronise again only where the
// account is synchronised: after the refusal the account is what its
// editor says, "noch nicht synchronisiert", grey on the page and in the
// bank-account manager, and is synchronised without a question.
TEST_F(FinTsRefreshTest, ResynchronisationReportsTheBanksAnswer)
{
    m_bank.tanJobs = {};
    const DWORD id = AddFinTsKonto(942);
    const auto grau = [id](CNewListCtrl3* list) {
        return list->GetCellText(list->FindItemData(DWORD_PTR(id)), 0).Find("<gray>") == 0;
    };
    EXPECT_FALSE(grau(Page()->GetList()));
    QueuePin("falsch99", true);
    ExpectRunDialog();
    CString text;
    ExpectErrorDialog(text);
    RowCommand(id, kSync);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_NE(text.Find("PIN falsch. (9931)"), -1) << text.GetString();
    ASSERT_EQ(m_messages.size(), 1u);   // only the question whether to synchronise again
    EXPECT_EQ(m_messages[0], LoadStringId(195));
    EXPECT_FALSE(LoadKonto(id).IsSynchronised());
    EXPECT_TRUE(grau(Page()->GetList()));

    // Grey in the manager too.
    bool grauImManager = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        CNewListCtrl3* list = dynamic_cast<CBankKontenDlg&>(d).GetList();
        ASSERT_NE(list, nullptr);
        grauImManager = grau(list);
        EXPECT_FALSE(RenderedPng(&d, "png/fints_konten_nicht_synchronisiert.png").isNull());
        Press(d, IDOK);
    });
    CBankKontenDlg manager(m_mainFrame);
    manager.DoModal();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(grauImManager);

    m_messages.clear();
    QueuePin(kPin, true);
    ExpectRunDialog();
    QueueProcedure("chipTAN optisch");
    QueueMedium("chipTAN optisch", "Karte 5678");
    RowCommand(id, kSync);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_EQ(m_messages.size(), 1u);   // no question before
    EXPECT_NE(m_messages[0].Find("Konto wurde erfolgreich synchronisiert"), -1);
    FinKontoDaten daten;
    ASSERT_TRUE(LoadKonto(id).LoadFinKontoDaten(daten));
    EXPECT_EQ(daten.m_kundensystemId, m_bank.systemId.c_str());
    EXPECT_EQ(daten.m_tanVerfahren, 942);
    EXPECT_EQ(daten.m_tanMedium, "Karte 5678");
    EXPECT_TRUE(Umsaetze(id).empty());   // synchronising fetches nothing
    EXPECT_FALSE(grau(Page()->GetList()));

    // Synchronised again: asked whether to synchronise again.
    m_messages.clear();
    m_answer = IDCANCEL;
    RowCommand(id, kSync);
    EXPECT_EQ(m_messages, std::vector<CString>{LoadStringId(195)});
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
