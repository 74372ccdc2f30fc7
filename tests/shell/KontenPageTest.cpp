// The chart of accounts page in the real main window, driven as a user
// would: an account is added, booked on, renumbered, replaced and deleted,
// and its bookings follow at every step; what cannot be done safely is
// refused without a change; the list prints into the print document.
#include "../documents/PdfTestUtil.h"
#include "PostedMessages.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include <deque>

#include "controls/MetroBar.h"
#include "controls/NewListCtrl3.h"
#include "controls/OptionCtrl.h"
#include "dialogs/NewDialog.h"
#include "dialogs/PageHost.h"
#include "evaluations/DruckDokument.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "shell/KontenDlg.h"
#include "shell/MainFrame.h"
#include "shell/OptionDlg.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "resources/resource.h"
#include "MainFrameFixture.h"

namespace {

/// A rendered dialog with the help panel on its right: its size, the
/// background in the corner, the frame line above the buttons up to the panel.
void ExpectKontenPanelPicture(const QImage& picture, CDialog& dialog)
{
    auto* d = dynamic_cast<CNewDialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), ClientSize(d));
    EXPECT_EQ(ColourAt(picture, d, d, CPoint(1, 1)), ToQColor(DialogBackground(*d)));
    ASSERT_TRUE(d->m_helpCtrl.GetSafeHwnd());
    CRect panel;
    d->m_helpCtrl.GetWindowRect(&panel);
    d->ScreenToClient(&panel);
    const QColor frame = ToQColor(d->m_frameColor);
    EXPECT_EQ(ColourAt(picture, d, d, CPoint(d->m_bottomBar.left + 1, d->m_bottomBar.top)), frame);
    EXPECT_EQ(ColourAt(picture, d, d, CPoint(panel.left - 2, d->m_bottomBar.top)), frame);
}

CString KontenText(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

/// Types \p text into the edit (or combo edit) \p id, replacing what it held.
void KontenTypeInto(CDialog& d, int id, const char* text)
{
    CWnd* edit = d.GetDlgItem(id);
    d.GotoDlgCtrl(edit);
    edit->SetWindowText("");
    TestDriver::TypeText(edit, Cp(text));
}

class KontenPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
            m_messages.push_back(html);
            if (m_answers.empty())
                return int(IDOK);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        GetOptionTable().SetInt(OPT_KASSENKONTO, 1000);
        GetOptionTable().SetInt(OPT_UMSATZSTEUER, 1);
        // The chart of a fresh file is replaced by a small known one.
        CKonto k;
        while (k.ReadNext()) {
            CKonto del = k;
            m_old.push_back(del.GetId());
        }
        for (DWORD id : m_old) {
            CKonto del;
            ASSERT_TRUE(GetMainStore().LoadRecord(del, id));
            del.SetStatus(0);
            ASSERT_TRUE(GetMainStore().SaveRecord(del));
        }
        AddKonto(1000, CKonto::ART_FINANZ, "Kasse", 25000);
        AddKonto(1200, CKonto::ART_FINANZ, "Bank", -1250);
        AddKonto(4930, CKonto::ART_AUSGABE, "Bürobedarf");
        AddKonto(8400, CKonto::ART_EINNAHME, "Erlöse");
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());

        SetFullscreenFlag(0);
        RegisterProgramPages();
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
        Open();
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        GetKontenVerzeichnis().RemoveAll();
        ShellTest::TearDown();
    }

    /// Leaves the page for the options (it stores its layout then).
    void Leave()
    {
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() == nullptr; }));
    }
    /// The user clicks "Konten bearbeiten..." on the options page.
    void Open()
    {
        auto* options = GetPageHost() ? dynamic_cast<COptionDlg*>(GetPageHost()->GetShownPage()) : nullptr;
        ASSERT_NE(options, nullptr);
        COptionCtrl* tiles = options->GetTiles();
        ASSERT_NE(tiles, nullptr);
        ASSERT_EQ(tiles->m_tiles[2].commandId, UINT(ID_OPT_KONTENPLAN));
        ASSERT_TRUE(TestDriver::WaitUntil([tiles] { return !tiles->m_tiles[2].link.IsRectEmpty(); }));
        const CRect link = tiles->m_tiles[2].link;
        CRect client;
        tiles->GetClientRect(&client);
        if (link.bottom - tiles->m_scrollPos > client.bottom || link.top < tiles->m_scrollPos)
            tiles->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::min(link.top, tiles->m_scrollMax)), 0);
        TestDriver::ClickAt(tiles, CPoint(link.left + 4, link.CenterPoint().y - tiles->m_scrollPos));
        ASSERT_TRUE(TestDriver::WaitUntil([this] { return Page() != nullptr; }));
    }
    void Reopen()
    {
        Leave();
        Open();
    }
    CKontenDlg* Page()
    {
        return GetPageHost() ? dynamic_cast<CKontenDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    CNewListCtrl3* List() { return Page() ? Page()->GetList() : nullptr; }

    DWORD AddKonto(int32_t nummer, int32_t art, const char* name, int32_t saldo = 0)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = Cp(name);
        k.m_ustSatz = art == CKonto::ART_FINANZ ? 0 : 1900;
        k.m_anfangsbestand = saldo;
        EXPECT_TRUE(GetMainStore().InsertRecord(k, true));
        return k.GetId();
    }
    DWORD Buche(int32_t konto, int32_t gegenkonto, const CDatum& datum, const char* text)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = konto;
        b.m_gegenkonto = gegenkonto;
        b.m_betrag = -2380;
        b.m_text = Cp(text);
        EXPECT_TRUE(GetMainStore().InsertRecord(b, true));
        return b.GetId();
    }
    std::pair<int32_t, int32_t> Konten(DWORD buchung)
    {
        CBuchung b;
        EXPECT_TRUE(GetMainStore().LoadRecord(b, buchung));
        return {b.m_finanzkonto, b.m_gegenkonto};
    }
    /// Record id of the stored account \p nummer; 0 when there is none.
    DWORD KontoId(int32_t nummer)
    {
        CKonto k;
        DWORD id = 0;
        while (k.ReadNext())
            if (k.m_nummer == nummer)
                id = k.GetId();
        return id;
    }
    int Row(int32_t nummer)
    {
        CNewListCtrl3* list = List();
        for (int r = 0; list && r < list->GetItemCount(); ++r)
            if (std::atoi(list->GetCellText(r, 0).GetString()) == nummer)
                return r;
        return -1;
    }
    /// Clicks the row of account \p nummer, as the user selects it.
    void Select(int32_t nummer)
    {
        const int row = Row(nummer);
        ASSERT_GE(row, 0) << nummer;
        CNewListCtrl3* list = List();
        list->EnsureVisible(row, FALSE);
        CRect r;
        list->GetItemRect(row, &r, LVIR_BOUNDS);
        TestDriver::ClickAt(list, CPoint(r.left + 40, r.CenterPoint().y));
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return list->GetSelectedCount() == 1 && list->GetNextSelected(nullptr) == row; }));
    }
    /// A command as the command bar or the context menu sends it.
    void Command(UINT id)
    {
        m_mainFrame->PostMessage(WM_COMMAND, id, 0);
        EXPECT_TRUE(WaitForPostedMessages());
    }
    bool BarButtonEnabled(UINT command)
    {
        const MetroBarButtonArray& buttons = m_mainFrame->GetCommandBar()->m_pageHalf.m_buttons;
        for (int i = 0; i < buttons.GetSize(); ++i)
            if (buttons[i].command == command)
                return buttons[i].enabled != 0;
        return false;
    }
    bool Said(size_t i, const char* part) { return i < m_messages.size() && m_messages[i].Find(Cp(part)) >= 0; }

    CMainFrame* m_mainFrame = nullptr;
    std::deque<int> m_answers;
    std::vector<DWORD> m_old;
};

// The page lists the accounts with padded numbers, the kinds and the
// opening balances of the finance accounts, and is rendered in German.
TEST_F(KontenPageTest, ListsTheChartOfAccounts)
{
    CNewListCtrl3* list = List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetColumnCount(), 5);
    EXPECT_EQ(list->GetColumnTitle(4), CString("Anfangssaldo"));
    const int kasse = Row(1000), buero = Row(4930);
    ASSERT_GE(kasse, 0);
    ASSERT_GE(buero, 0);
    EXPECT_EQ(list->GetCellText(kasse, 0), CString("1000"));
    EXPECT_EQ(list->GetCellText(kasse, 3), CString("Finanzkonto"));
    EXPECT_EQ(list->GetCellText(kasse, 4), CString("250,00 EUR"));
    EXPECT_EQ(list->GetCellText(Row(1200), 4), CString("<red>-12,50 EUR"));
    EXPECT_EQ(list->GetCellText(buero, 1), Cp("Bürobedarf"));
    EXPECT_EQ(list->GetCellText(buero, 2), CString("19,00 %"));
    EXPECT_EQ(list->GetCellText(buero, 4), CString());
    EXPECT_EQ(GetKontenVerzeichnis().GetCount(), 4);

    // The name column takes the width the others leave.
    CRect client;
    list->GetClientRect(&client);
    int sum = 0;
    for (int c = 0; c < 5; ++c)
        sum += list->GetColumnWidth(c);
    EXPECT_GT(sum, client.Width() * 9 / 10);
    EXPECT_GT(list->GetColumnWidth(1), list->GetPreferredWidth(1));

    // A selected row enables editing in the command bar.
    Select(4930);
    EXPECT_TRUE(TestDriver::WaitUntil([this] {
        m_app.OnIdle(0);   // the program's idle time updates the bar
        return BarButtonEnabled(32968);
    }));
    const QImage picture = RenderedPng(m_mainFrame, "kontenplan.png");
    ASSERT_EQ(picture.size(), ClientSize(m_mainFrame));
    ExpectCommandBar(picture, m_mainFrame, *m_mainFrame->GetCommandBar());
    // The selected row in the highlight colour, the other rows on the list's background.
    CRect sel, other;
    list->GetItemRect(Row(4930), &sel, LVIR_BOUNDS);
    list->GetItemRect(Row(8400), &other, LVIR_BOUNDS);
    EXPECT_EQ(ColourAt(picture, m_mainFrame, list, CPoint(sel.right - 4, sel.top + 2)), ToQColor(list->m_highlightBack));
    EXPECT_EQ(ColourAt(picture, m_mainFrame, list, CPoint(other.right - 4, other.top + 2)), ToQColor(list->m_listBack));
}

// An account goes through its life on the page; its booking follows every step.
TEST_F(KontenPageTest, BookingsFollowTheAccount)
{
    // New account 4711 through the command bar.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        KontenTypeInto(d, IDC_KONTO_NUMMER, "4711");
        KontenTypeInto(d, IDC_KONTO_NAME, "Porto");
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    Command(32802);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Row(4711) >= 0; }));
    const DWORD konto = KontoId(4711);
    ASSERT_NE(konto, 0u);
    EXPECT_EQ(List()->GetNextSelected(nullptr), Row(4711));   // the new row is selected
    EXPECT_EQ(GetKontenVerzeichnis().Get(4711).m_bezeichnung, CString("Porto"));

    // A booking on it, made elsewhere in the program.
    const DWORD buchung = Buche(1000, 4711, CDatum(3, 2, 2025), "Briefmarken");

    // Renumbered to 4712 in the account dialog (double click); the bookings go along.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(KontenText(d, IDC_KONTO_NUMMER), CString("4711"));
        KontenTypeInto(d, IDC_KONTO_NUMMER, "4712");
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    m_answers = {IDYES};
    Select(4711);
    CRect r;
    List()->GetItemRect(Row(4711), &r, LVIR_BOUNDS);
    TestDriver::DoubleClickAt(List(), CPoint(r.left + 40, r.CenterPoint().y));
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Row(4712) >= 0; }));
    EXPECT_EQ(KontoId(4712), konto);
    EXPECT_EQ(Konten(buchung), std::make_pair(1000, 4712));
    EXPECT_EQ(GetKontenVerzeichnis().Get(4712).m_id, konto);

    // Replaced by 4930 in all bookings: the account itself stays.
    Select(4712);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(KontenText(d, IDC_ERSETZEN_VON), CString("4712 Porto"));
        KontenTypeInto(d, IDC_ERSETZEN_NACH, "4930");
        d.GotoDlgCtrl(d.GetDlgItem(IDC_ERSETZEN_VON));
        EXPECT_TRUE(WaitForPostedMessages());
        EXPECT_EQ(KontenText(d, IDC_ERSETZEN_NACH), Cp("4930 Bürobedarf"));
        const QImage picture = RenderedPng(&d, "konto_ersetzen.png");
        ExpectKontenPanelPicture(picture, d);
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    Command(32939);
    EXPECT_EQ(Konten(buchung), std::make_pair(1000, 4930));
    ASSERT_EQ(m_messages.size(), 2u);   // 143 of the renumbering, then the result
    EXPECT_TRUE(Said(1, "Es wurden 1 Buchungen erfolgreich geändert."));
    EXPECT_EQ(KontoId(4712), konto);

    // 4930 deleted (context menu), its bookings move to the chosen 4712.
    Select(4930);
    const DWORD buero = KontoId(4930);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(KontenText(d, IDC_LOESCHEN_HEAD), Cp("<h1><red>4930 Bürobedarf"));
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_LOESCHEN_KONTO));
        EXPECT_EQ(combo->GetCount(), 5);   // "Nicht ersetzen" and the four others
        EXPECT_EQ(combo->GetCurSel(), 0);
        int want = -1;
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetLBText(i) == "4712 Porto")
                want = i;
        ASSERT_GT(want, 0);
        d.GotoDlgCtrl(combo);
        while (combo->GetCurSel() < want)
            TestDriver::PressKey(VK_DOWN, false, false, false, combo);
        const QImage picture = RenderedPng(&d, "konto_loeschen.png");
        ExpectKontenPanelPicture(picture, d);
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    TestDriver::PushPopupMenuChoice(Cp("Konten löschen"));
    CRect b;
    List()->GetItemRect(Row(4930), &b, LVIR_BOUNDS);
    TestDriver::ClickAt(List(), CPoint(b.left + 40, b.CenterPoint().y), true);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return Row(4930) < 0; }));
    EXPECT_EQ(Konten(buchung), std::make_pair(1000, 4712));
    CKonto gone;
    EXPECT_FALSE(GetMainStore().LoadRecord(gone, buero));
    EXPECT_EQ(GetKontenVerzeichnis().FindIndex(4930), -1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An account with bookings is never deleted without a replacement: OK on
// "Nicht ersetzen" is refused, Cancel leaves account and bookings alone.
TEST_F(KontenPageTest, DeleteWithoutReplacementIsRefused)
{
    const DWORD buchung = Buche(1000, 4930, CDatum(3, 2, 2025), "Papier");
    Select(4930);
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_LOESCHEN_KONTO));
        EXPECT_EQ(combo->GetCurSel(), 0);
        EXPECT_EQ(combo->GetLBText(0), CString("Nicht ersetzen"));
        TestDriver::Click(d.GetDlgItem(IDOK));
        EXPECT_TRUE(TestDriver::WaitUntil([this] { return m_messages.size() == 2; }));
        EXPECT_TRUE(Said(1, "Bitte wählen Sie ein Ersatzkonto"));
        EXPECT_TRUE(d.IsWindowVisible());   // still open
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    Command(32823);
    ASSERT_GE(m_messages.size(), 1u);
    EXPECT_TRUE(Said(0, "Wollen Sie das Konto wirklich löschen?"));
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_NE(KontoId(4930), 0u);
    EXPECT_GE(Row(4930), 0);
    EXPECT_EQ(Konten(buchung), std::make_pair(1000, 4930));

    // The cash account cannot be deleted at all.
    Select(1000);
    m_messages.clear();
    Command(32823);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(Said(1, "Konto 'Kasse' kann nicht gelöscht werden"));
    EXPECT_NE(KontoId(1000), 0u);
}

// Two accounts deleted together, one of them in use: one replacement
// dialog that offers neither of them; Cancel there deletes neither.
TEST_F(KontenPageTest, CancelledReplacementDeletesNothing)
{
    const DWORD buchung = Buche(1000, 4930, CDatum(3, 2, 2025), "Papier");
    Select(4930);
    TestDriver::PressKey(VK_DOWN, true, false, false, List());   // Shift+Down adds 8400
    TestDriver::PressKey(VK_SHIFT, false, false, false, List());  // and Shift goes up
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List()->GetSelectedCount() == 2; }));
    int dialogs = 0;
    TestDriver::PushDialogAnswer([&dialogs](CDialog& d) {
        ++dialogs;
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_LOESCHEN_KONTO));
        EXPECT_EQ(combo->GetCount(), 3);   // "Nicht ersetzen", 1000 Kasse, 1200 Bank
        EXPECT_EQ(combo->FindStringExact(-1, Cp("8400 Erlöse")), CB_ERR);
        EXPECT_NE(combo->FindStringExact(-1, "1000 Kasse"), CB_ERR);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Command(32823);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(Said(0, "Wollen Sie die markierten Konten wirklich löschen?"));
    EXPECT_NE(KontoId(4930), 0u);
    EXPECT_NE(KontoId(8400), 0u);
    EXPECT_EQ(List()->GetItemCount(), 4);
    EXPECT_EQ(Konten(buchung), std::make_pair(1000, 4930));

    // Without bookings the other one goes at once.
    Select(8400);
    Command(32823);
    EXPECT_EQ(KontoId(8400), 0u);
    EXPECT_EQ(Row(8400), -1);
    EXPECT_EQ(GetKontenVerzeichnis().FindIndex(8400), -1);
}

// A booking in a closed period cannot move: replacing and deleting change
// nothing and name the booking.
TEST_F(KontenPageTest, ClosedPeriodChangesNothing)
{
    const DWORD offen = Buche(1200, 4930, CDatum(3, 3, 2025), "Toner");
    const DWORD zu = Buche(1200, 4930, CDatum(10, 1, 2025), "Druckerpapier");
    GetOptionTable().SetInt(OPT_FESTSCHREIBEN, 1);
    ASSERT_TRUE(GetOptionTable().SetFestschreibDatum(CDatum(31, 1, 2025)));

    Select(4930);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        KontenTypeInto(d, IDC_ERSETZEN_NACH, "8400");
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    Command(32939);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(Said(0, "Buchung ist festgeschrieben")) << m_messages[0];
    EXPECT_TRUE(Said(0, "10.01.2025")) << m_messages[0];
    EXPECT_TRUE(Said(0, "Druckerpapier")) << m_messages[0];
    EXPECT_EQ(Konten(offen), std::make_pair(1200, 4930));
    EXPECT_EQ(Konten(zu), std::make_pair(1200, 4930));

    // Deleting with a replacement: the account stays too.
    m_messages.clear();
    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(IDC_LOESCHEN_KONTO));
        combo->SetCurSel(combo->FindStringExact(-1, Cp("8400 Erlöse")));
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    Command(32823);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(Said(1, "Druckerpapier"));
    EXPECT_NE(KontoId(4930), 0u);
    EXPECT_GE(Row(4930), 0);
    EXPECT_EQ(Konten(offen), std::make_pair(1200, 4930));
    EXPECT_EQ(Konten(zu), std::make_pair(1200, 4930));
}

// Renumbering an account whose bookings reach into a closed period keeps
// every booking and the number: the account dialog stays open.
TEST_F(KontenPageTest, RenumberingStopsAtAClosedPeriod)
{
    const DWORD zu = Buche(1200, 4930, CDatum(10, 1, 2025), "Druckerpapier");
    GetOptionTable().SetInt(OPT_FESTSCHREIBEN, 1);
    ASSERT_TRUE(GetOptionTable().SetFestschreibDatum(CDatum(31, 1, 2025)));
    Select(4930);
    m_answers = {IDYES};
    TestDriver::PushDialogAnswer([this](CDialog& d) {
        KontenTypeInto(d, IDC_KONTO_NUMMER, "4940");
        TestDriver::Click(d.GetDlgItem(IDOK));
        EXPECT_TRUE(TestDriver::WaitUntil([this] { return m_messages.size() == 2; }));
        EXPECT_TRUE(d.IsWindowVisible());
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    Command(32821);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(Said(0, "Dieses Konto wird bereits verwendet"));
    EXPECT_TRUE(Said(1, "Druckerpapier"));
    EXPECT_EQ(Konten(zu), std::make_pair(1200, 4930));
    EXPECT_NE(KontoId(4930), 0u);
    EXPECT_EQ(KontoId(4940), 0u);
    EXPECT_GE(Row(4930), 0);
}

// The print command lays the list out on both print documents; the
// portrait one written as PDF reads back title, columns and accounts.
TEST_F(KontenPageTest, PrintsTheList)
{
    Command(32777);
    ASSERT_FALSE(g_DruckHoch.m_items.empty());
    ASSERT_FALSE(g_DruckQuer.m_items.empty());
    const std::string pdf = "kontenplan.pdf";
    ASSERT_TRUE(g_DruckHoch.ExportPdf(false, CString(pdf), false));
    const std::vector<std::string> pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const char* want : {"Kontenplan", "Meine Buchhaltung", "Seite 1 von 1", "Nummer", "Bezeichnung", "MwSt.",
                             "Typ", "Anfangssaldo", "1000", "Kasse", "B\xC3\xBCrobedarf", "19,00 %", "250,00 EUR",
                             "-12,50 EUR", "Ausgaben"})
        EXPECT_TRUE(Contains(pages[0], want)) << want << "\n" << pages[0];
    EXPECT_FALSE(Contains(pages[0], "<red>"));
    EXPECT_TRUE(RenderPdfPageToPng(pdf, 0, "kontenplan-druck.png", 80));
}

// The VAT option chooses the columns and the key of the stored layout; a
// stored sort column is held to the columns there are.
TEST_F(KontenPageTest, LayoutFollowsTheVatOption)
{
    struct Case { int ust; int storedSort; int columns; int sort; };
    const Case kCases[] = {{1, 7, 5, 4},    // clamped to the last column
                           {0, -3, 4, 0},   // negative: the first
                           {0, 2, 4, 2}};   // kept
    for (const Case& c : kCases) {
        Leave();
        GetOptionTable().SetInt(OPT_UMSATZSTEUER, c.ust);
        CStammdaten().SetListSortCol(c.ust, c.storedSort);
        Open();
        CNewListCtrl3* list = List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Page()->ListNumber(), c.ust);
        EXPECT_EQ(list->GetColumnCount(), c.columns) << c.ust;
        EXPECT_EQ(list->GetSortColumn(), c.sort) << c.storedSort;
        EXPECT_EQ(list->GetColumnTitle(c.columns - 2), CString("Typ"));
        EXPECT_EQ(list->GetCellText(Row(4930), c.columns - 2), CString("Ausgaben"));
    }
    // Leaving the page keeps its sort column under its own key only.
    CStammdaten().SetListSortCol(1, 3);
    List()->SortByColumn(1);
    Leave();
    EXPECT_EQ(CStammdaten().GetListSortCol(0), 1);
    EXPECT_EQ(CStammdaten().GetListSortCol(1), 3);
}

// Replacing by an account that does not exist yet: the user creates it in
// the account dialog (under another number there), the list shows it and
// the bookings use it.
TEST_F(KontenPageTest, ReplaceCreatesTheMissingAccount)
{
    const DWORD buchung = Buche(1200, 4930, CDatum(3, 3, 2025), "Toner");
    Select(4930);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        KontenTypeInto(d, IDC_ERSETZEN_NACH, "9999");
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(KontenText(d, IDC_KONTO_NUMMER), CString("9999"));
        KontenTypeInto(d, IDC_KONTO_NUMMER, "9998");
        KontenTypeInto(d, IDC_KONTO_NAME, "Sammelkonto");
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    Command(32939);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(Said(0, "Konto wurde nicht gefunden"));
    EXPECT_TRUE(Said(1, "Es wurden 1 Buchungen erfolgreich geändert."));
    EXPECT_EQ(Konten(buchung), std::make_pair(1200, 9998));
    EXPECT_GE(Row(9998), 0);
    EXPECT_GE(Row(4930), 0);   // the replaced account stays
    CKonto neu;
    ASSERT_TRUE(GetMainStore().LoadRecord(neu, KontoId(9998)));
    EXPECT_EQ(neu.m_art, CKonto::ART_FINANZ);

    // The same number on both sides is no replacement: nothing happens.
    m_messages.clear();
    Select(9998);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        KontenTypeInto(d, IDC_ERSETZEN_NACH, "9998");
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    Command(32939);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Konten(buchung), std::make_pair(1200, 9998));
}

// While the cash days are locked, the cash account is neither replaced nor
// a replacement.
TEST_F(KontenPageTest, LockedCashIsNotReplaced)
{
    const DWORD buchung = Buche(1000, 8400, CDatum(3, 3, 2025), "Verkauf");
    GetOptionTable().SetInt(OPT_KASSE_FESTSCHREIB_AB, 20250101);
    Select(1000);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        KontenTypeInto(d, IDC_ERSETZEN_NACH, "1200");
        d.PostMessage(WM_COMMAND, IDOK, 0);
    });
    Command(32939);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(Said(0, "Um die Kontonummer der Kasse zu ändern"));
    EXPECT_EQ(Konten(buchung), std::make_pair(1000, 8400));
}

// Accounts whose number repeats are deleted from the context menu; the
// first of each number stays, and so do accounts numbered 0.
TEST_F(KontenPageTest, DuplicateAccountsAreDeleted)
{
    const DWORD first = KontoId(8400);
    AddKonto(8400, CKonto::ART_EINNAHME, "Erlöse 2");
    AddKonto(0, CKonto::ART_EINNAHME, "Ohne Nummer");
    AddKonto(0, CKonto::ART_EINNAHME, "Ohne Nummer 2");
    AddKonto(8400, CKonto::ART_EINNAHME, "Erlöse 3");
    Reopen();
    ASSERT_EQ(List()->GetItemCount(), 8);
    TestDriver::PushMessageBoxAnswer(IDOK);
    TestDriver::PushPopupMenuChoice(Cp("Doppelte Konten löschen"));
    CRect b;
    List()->GetItemRect(Row(4930), &b, LVIR_BOUNDS);
    TestDriver::ClickAt(List(), CPoint(b.left + 40, b.CenterPoint().y), true);
    ASSERT_TRUE(TestDriver::WaitUntil([this] { return List() && List()->GetItemCount() == 6; }));
    EXPECT_EQ(KontoId(8400), first);
    int zero = 0;
    CKonto k;
    while (k.ReadNext())
        zero += k.m_nummer == 0;
    EXPECT_EQ(zero, 2);
    const auto& shown = TestDriver::Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, Cp("2 Konten gelöscht"));
}

}  // namespace
