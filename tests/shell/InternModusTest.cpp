// The internal mode on the real main frame: switched on by the user's
// settings it adds its commands to the bank book and the journal; the
// booking view's four commands on a small bank book.
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include "banking/BankingItem.h"
#include "cashbook/BuchenDlg.h"
#include "cashbook/JournalDlg.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/PageHost.h"
#include "foundation/FileSystem.h"
#include "foundation/InternModus.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "MainFrameFixture.h"

#include <QDir>

#include <fstream>
#include <sstream>

namespace {

// Bank account 1200 in May 2024, every booking an income unless said:
//   02.05. +119,00 no receipt, bank purpose "Bestellung pmr345678" (Kunde A)
//   05.05. +50,00  no receipt, bank purpose without a number   (Kunde B)
//   10.05. -20,00  no receipt, an expense with a number in its purpose
//   12.05. +30,00  receipt 9
//   15.05. +40,00  no receipt, no bank transaction
class InternModusTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        AddKonto(1000, 0, "Kasse");
        AddKonto(1200, 0, "Bank");
        AddKonto(4930, 2, "B\xFCrobedarf");
        AddKonto(8400, 1, "Erl\xF6se 19%");
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        GetKontenVerzeichnis().Reload();
        m_a = Book(CDatum(2, 5, 2024), 8400, 11900, 0, Umsatz("Kunde A", "Bestellung pmr345678"));
        m_b = Book(CDatum(5, 5, 2024), 8400, 5000, 0, Umsatz("Kunde B", "Danke"));
        m_c = Book(CDatum(10, 5, 2024), 4930, -2000, 0, Umsatz("Lieferant", "pmr345679"));
        m_d = Book(CDatum(12, 5, 2024), 8400, 3000, 9, 0);
        m_e = Book(CDatum(15, 5, 2024), 8400, 4000, 0, 0);
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
    }
    void TearDown() override
    {
        CloseMainFrame();
        SetInternModus(false);
        ShellTest::TearDown();
    }
    void OpenMainFrame()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    void CloseMainFrame()
    {
        CloseTestMainFrame(m_app, m_mainFrame);
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = art == 0 ? 0 : 1900;
        k.m_symbol = art == 0 ? 3 : 12;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    DWORD Umsatz(const char* name, const char* zweck)
    {
        CBankingItem t;
        t.m_kontoId = 1;
        t.m_name = name;
        t.m_verwendung = zweck;
        t.m_waehrung = "EUR";
        EXPECT_TRUE(GetMainStore().InsertRecord(t, true));
        return t.GetId();
    }
    DWORD Book(const CDatum& datum, int32_t gegen, int32_t betrag, int32_t beleg, DWORD umsatz)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = 1200;
        b.m_gegenkonto = gegen;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_umsatzId = int32_t(umsatz);
        b.m_text = "Zahlung";
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    CBuchung Load(DWORD id)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, id));
        return b;
    }
    int32_t Beleg(DWORD id) { return Load(id).m_belegnummer; }

    CBasicDlg* Page() { return GetPageHost() ? dynamic_cast<CBasicDlg*>(GetPageHost()->GetShownPage()) : nullptr; }
    CBuchenDlg* Book() { return dynamic_cast<CBuchenDlg*>(Page()); }
    [[nodiscard]] bool OpenBankBook()
    {
        m_mainFrame->PostMessage(WM_COMMAND, 32783, 0);
        return TestDriver::WaitUntil([&] {
            return Book() && m_mainFrame->GetCurrentPageId() == kPageBank && g_Finanzkonto == 1200 &&
                   Book()->GetList()->m_store.GetRowCount() >= 6;
        });
    }
    CMetroBarCtrl& Bar()
    {
        CMetroBarCtrl& bar = m_mainFrame->GetCommandBar()->m_pageHalf;
        TestDriver::Grab(&bar);
        return bar;
    }
    /// Clicks bar command \p command; a drop-down answers \p menuCommand.
    void ClickBar(UINT command, UINT menuCommand = 0)
    {
        CMetroBarCtrl& bar = Bar();
        const int i = bar.m_buttons.Find(command);
        ASSERT_GE(i, 0) << command;
        if (menuCommand)
            TestDriver::PushPopupMenuAnswer(menuCommand);
        TestDriver::ClickAt(&bar, bar.m_buttons[i].rect.CenterPoint());
    }
    int RowOf(DWORD id) { return Book()->GetList()->m_store.FindItemData(id); }
    void ClickRow(CNewListCtrl6& list, int row)
    {
        CRect r;
        ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_BOUNDS));
        TestDriver::ClickAt(&list, CPoint(r.left + 40, r.CenterPoint().y));
    }
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        CNewListCtrl6* list = Book()->GetList();
        int pos = -1;
        for (int r = list->GetNextSelected(&pos); r >= 0; r = list->GetNextSelected(&pos))
            rows.push_back(r);
        return rows;
    }
    /// The texts of the plain message boxes shown so far.
    std::vector<CString> MessageBoxes()
    {
        std::vector<CString> out;
        for (const TestDriver::ModalEvent& e : TestDriver::Shown())
            if (e.kind == TestDriver::ModalKind::MessageBox)
                out.push_back(e.text);
        return out;
    }

    CMainFrame* m_mainFrame = nullptr;
    DWORD m_a = 0, m_b = 0, m_c = 0, m_d = 0, m_e = 0;
};

TEST_F(InternModusTest, TheUsersSettingShowsTheCommands)
{
    // Off: neither the bank book nor the journal offers them.
    OpenMainFrame();
    ASSERT_TRUE(OpenBankBook());
    EXPECT_LT(Bar().m_buttons.Find(ID_BUCHEN_OHNE_BELEG), 0);
    EXPECT_LT(Bar().m_buttons.Find(ID_BUCHEN_PELMAROT), 0);
    ASSERT_TRUE(m_mainFrame->ShowView(kPageJournal, false));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return dynamic_cast<CJournalDlg*>(Page()) != nullptr; }));
    EXPECT_LT(Bar().m_buttons.Find(ID_JOURNAL_BANKZWECK), 0);
    CloseMainFrame();

    // On in the user's settings (dark scheme): the bar has the button and the drop-down.
    SetInternModus(true);
    InitDesignTable(false, 6);
    SetShellCommandImages();
    OpenMainFrame();
    ASSERT_TRUE(OpenBankBook());
    const int ohne = Bar().m_buttons.Find(ID_BUCHEN_OHNE_BELEG);
    const int pelmarot = Bar().m_buttons.Find(ID_BUCHEN_PELMAROT);
    ASSERT_GE(ohne, 0);
    ASSERT_GT(pelmarot, ohne);
    EXPECT_EQ(Bar().m_buttons[pelmarot].menuId, UINT(IDR_BUCHEN_INTERN_MENU));
    EXPECT_EQ(Bar().m_buttons[ohne].text, "N\xE4" "chster ohne Beleg");
    EXPECT_EQ(Bar().m_buttons[pelmarot].text, "Pelmarot");
    const QImage page = RenderedPng(m_mainFrame, "png/intern_bankbook_dark.png");
    ASSERT_FALSE(page.isNull());
    // The two commands are drawn: the bar's background differs from its button text.
    const CRect r = Bar().m_buttons[pelmarot].rect;
    bool hatText = false;
    const QColor grund = ColourAt(page, m_mainFrame, &Bar(), CPoint(r.left + 1, r.top + 1));
    for (int x = r.left; x < r.right && !hatText; ++x)
        for (int y = r.top; y < r.bottom && !hatText; ++y)
            hatText = ColourAt(page, m_mainFrame, &Bar(), CPoint(x, y)) != grund;
    EXPECT_TRUE(hatText);

    // The drop-down holds the three commands; rendered while it is up.
    CString items;
    TestDriver::SetModalHook([&](const TestDriver::ModalEvent& e) {
        if (e.kind != TestDriver::ModalKind::PopupMenu || !e.popup)
            return;
        TestDriver::RenderToPng(e.popup, "png/intern_menu_dark.png");
    });
    ClickBar(ID_BUCHEN_PELMAROT, 0);
    TestDriver::SetModalHook(nullptr);
    const QImage menu(QStringLiteral("png/intern_menu_dark.png"));
    EXPECT_FALSE(menu.isNull());
    EXPECT_GT(menu.height(), 3 * 16);

    ASSERT_TRUE(m_mainFrame->ShowView(kPageJournal, false));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return dynamic_cast<CJournalDlg*>(Page()) != nullptr; }));
    EXPECT_GE(Bar().m_buttons.Find(ID_JOURNAL_BANKZWECK), 0);
}

TEST_F(InternModusTest, NextWithoutReceiptAndTheBankPurpose)
{
    SetInternModus(true);
    OpenMainFrame();
    ASSERT_TRUE(OpenBankBook());
    // From the top: the incomes without a receipt number one after another.
    for (DWORD id : {m_a, m_b, m_e}) {
        ClickBar(ID_BUCHEN_OHNE_BELEG);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Selected() == std::vector<int>{RowOf(id)}; })) << id;
    }
    TestDriver::PushMessageBoxAnswer(IDOK);
    ClickBar(ID_BUCHEN_OHNE_BELEG);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return MessageBoxes().size() == 1; }));
    EXPECT_EQ(MessageBoxes()[0], "Keine weiteren Buchungen gefunden");

    // The bank purpose of the selected booking; nothing for one without.
    ClickRow(*Book()->GetList(), RowOf(m_a));
    TestDriver::PushMessageBoxAnswer(IDOK);
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_BANKZWECK);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return MessageBoxes().size() == 2; }));
    EXPECT_EQ(MessageBoxes()[1], "Bestellung pmr345678");
    ClickRow(*Book()->GetList(), RowOf(m_e));
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_BANKZWECK);
    // Shown after the menu's command has run: the booking view's own "next" message.
    TestDriver::PushMessageBoxAnswer(IDOK);
    ClickBar(ID_BUCHEN_OHNE_BELEG);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return MessageBoxes().size() == 3; }));
    EXPECT_EQ(MessageBoxes()[2], "Keine weiteren Buchungen gefunden");

    // The journal's command shows the name with the purpose.
    ASSERT_TRUE(m_mainFrame->ShowView(kPageJournal, false));
    CJournalDlg* journal = nullptr;
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        journal = dynamic_cast<CJournalDlg*>(Page());
        return journal && journal->GetList()->m_store.FindItemData(m_a) >= 0;
    }));
    ClickRow(*journal->GetList(), journal->GetList()->m_store.FindItemData(m_a));
    TestDriver::PushMessageBoxAnswer(IDOK);
    ClickBar(ID_JOURNAL_BANKZWECK);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return MessageBoxes().size() == 4; }));
    EXPECT_EQ(MessageBoxes()[3], "Kunde A\nBestellung pmr345678");
}

TEST_F(InternModusTest, ReceiptNumbersFromThePurposeRespectTheClosedPeriod)
{
    SetInternModus(true);
    OpenMainFrame();
    ASSERT_TRUE(OpenBankBook());
    // 2 May is closed: its booking keeps its open number and is counted.
    COptionTable& o = GetOptionTable();
    ASSERT_TRUE(o.SetInt(26, 2));
    ASSERT_TRUE(o.SetFestschreibDatum(CDatum(2, 5, 2024)));
    TestDriver::PushMessageBoxAnswer(IDOK);
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_BELEGE_SUCHEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return MessageBoxes().size() == 1; }));
    EXPECT_EQ(MessageBoxes()[0], "found:0\nnot found:1\nfestgeschrieben:1");
    EXPECT_EQ(Beleg(m_a), 0);

    ASSERT_TRUE(o.SetInt(26, 0));
    TestDriver::PushMessageBoxAnswer(IDOK);
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_BELEGE_SUCHEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return MessageBoxes().size() == 2; }));
    EXPECT_EQ(MessageBoxes()[1], "found:1\nnot found:1");
    EXPECT_EQ(Beleg(m_a), 345678);
    EXPECT_EQ(Beleg(m_b), 0);
    EXPECT_EQ(Beleg(m_c), 0);   // an expense keeps its open number
    EXPECT_EQ(Beleg(m_d), 9);
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        CString beleg = Book()->GetList()->GetPlainText(RowOf(m_a), Book()->FindSpalte(CBuchenDlg::kBeleg));
        return beleg.Trim() == "345678";
    }));
}

TEST_F(InternModusTest, ClearingAllReceiptNumbersAsksAndStopsAtAClosedPeriod)
{
    SetInternModus(true);
    OpenMainFrame();
    ASSERT_TRUE(OpenBankBook());
    // Cancel: nothing changes.
    m_answer = IDCANCEL;
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_BELEGE_ENTFERNEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 1; }));
    EXPECT_NE(m_messages[0].Find("Wirklich auf 0 setzen?"), -1);
    EXPECT_EQ(Beleg(m_d), 9);

    // A closed period over a numbered booking: message 355, no question.
    COptionTable& o = GetOptionTable();
    ASSERT_TRUE(o.SetInt(26, 2));
    ASSERT_TRUE(o.SetFestschreibDatum(CDatum(12, 5, 2024)));
    m_answer = IDOK;
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_BELEGE_ENTFERNEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 2; }));
    EXPECT_NE(m_messages[1].Find("festgeschrieben"), -1);
    EXPECT_EQ(Beleg(m_d), 9);

    // Open again, OK: every number in the list becomes 0.
    ASSERT_TRUE(o.SetInt(26, 0));
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_BELEGE_ENTFERNEN);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Beleg(m_d) == 0; }));
    EXPECT_EQ(m_messages.size(), 3u);
    EXPECT_TRUE(IsDataFileChanged());
}

// The shop's order file: one order that matches its booking in number and
// amount, one with the same number but another amount, one whose booking
// lies in a closed period, and one with a VAT id (not taken).
TEST_F(InternModusTest, TheOrderFileChangesOnlyTheMatchingOpenBooking)
{
    const DWORD passt = Book(CDatum(10, 5, 2024), 8400, 10000, 300101, 0);
    const DWORD anders = Book(CDatum(11, 5, 2024), 8400, 5000, 300102, 0);
    const DWORD gesperrt = Book(CDatum(3, 5, 2024), 8400, 7000, 300103, 0);
    const DWORD mitId = Book(CDatum(12, 5, 2024), 8400, 1000, 300104, 0);
    const CString datei = m_folders.Path("bestellungen.txt");
    {
        std::ofstream out(ToFsPath(datei), std::ios::binary);
        out << "ID;USt;Land;Zahlung;USt-ID;Preis\r\n"
               "300101;2000;AT;10.05.2024;;10000\r\n"
               "300102;2000;AT;11.05.2024;;5001\r\n"
               "300103;2000;AT;03.05.2024;;7000\r\n"
               "300104;0;AT;12.05.2024;ATU1234567;1000\r\n";
    }
    COptionTable& o = GetOptionTable();
    ASSERT_TRUE(o.SetInt(26, 2));
    ASSERT_TRUE(o.SetFestschreibDatum(CDatum(5, 5, 2024)));
    SetInternModus(true);
    OpenMainFrame();
    ASSERT_TRUE(OpenBankBook());

    // No period chosen (no period dialog here): the order file is offered instead.
    TestDriver::PushFileDialogAnswer(datei);
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_EU_UST);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 3; }));
    EXPECT_NE(m_messages[0].Find("Stattdessen CSV-Import verwenden?"), -1) << m_messages[0].GetString();
    EXPECT_NE(m_messages[1].Find("3 Datens\xE4tze"), -1) << m_messages[1].GetString();
    const CString liste = m_folders.Path("nicht_gefunden.txt");
    EXPECT_NE(m_messages[2].Find("1 Buchungen ge\xE4ndert<br>0 Buchungen schon korrekt"), -1) << m_messages[2].GetString();
    EXPECT_NE(m_messages[2].Find("1 Buchungen festgeschrieben"), -1);
    EXPECT_NE(m_messages[2].Find("2 Bestellungen nicht gefunden"), -1);
    EXPECT_NE(m_messages[2].Find("Gespeichert in:<br>" + liste), -1);

    const CBuchung b = Load(passt);
    EXPECT_EQ(b.m_gegenkonto, 8331);
    EXPECT_EQ(b.m_ustSatz, 2000);
    EXPECT_NE(FormatEuLand(b.m_euLand).Find("(AT)"), -1);
    for (DWORD id : {anders, gesperrt, mitId}) {
        EXPECT_EQ(Load(id).m_gegenkonto, 8400) << id;
        EXPECT_EQ(Load(id).m_euLand, -1) << id;
    }
    std::ifstream in(ToFsPath(liste), std::ios::binary);
    std::stringstream inhalt;
    inhalt << in.rdbuf();
    EXPECT_EQ(inhalt.str(), "ID;USt;Land;Zahlung;USt-ID;Preis\r\n300102;2000;AT;11.05.2024;;5001\r\n"
                            "300103;2000;AT;03.05.2024;;7000\r\n");
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        CString konto = Book()->GetList()->GetPlainText(RowOf(passt), Book()->FindSpalte(CBuchenDlg::kKonto));
        return konto.Trim() == "8331";
    }));

    // The list cannot be written (a folder holds its name): the message says so.
    in.close();
    std::filesystem::remove(ToFsPath(liste));
    std::filesystem::create_directory(ToFsPath(liste));
    TestDriver::PushFileDialogAnswer(datei);
    ClickBar(ID_BUCHEN_PELMAROT, ID_BUCHEN_EU_UST);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 6; }));
    EXPECT_NE(m_messages[5].Find("1 Buchungen schon korrekt"), -1) << m_messages[5].GetString();
    EXPECT_NE(m_messages[5].Find("konnte nicht gespeichert werden:<br>" + liste), -1);
    EXPECT_EQ(m_messages[5].Find("Gespeichert in"), -1);
}

}  // namespace
