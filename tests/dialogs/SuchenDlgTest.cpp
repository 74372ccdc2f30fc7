#include "dialogs/SuchenDlg.h"

#include <string>

#include <gtest/gtest.h>

#include "cashbook/BuchungSuche.h"
#include "controls/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/ZeitraumUi.h"
#include "foundation/UiUtil.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "tests/cashbook/CashbookFixture.h"
#include "tests/dialogs/DialogChecks.h"
#include "tests/foundation/TestClock.h"

namespace {

// The search over a data file with a few bookings, through the dialog as the
// user fills it in.
class SuchenDlgTest : public CashbookTest
{
protected:
    void SetUp() override
    {
        CashbookTest::SetUp();
        TestDriver::Reset();
        InitDesignTable(false, 5);
        InstallZeitraumUi();
        InstallSuchenDialog();
        GetBuchungSuche().Reset();
        Add({10, 3, 2024}, 1000, 4400, -4578, 123, "Miete M\xe4rz", 0);
        Add({12, 3, 2024}, 1200, 8400, 4578, 7, "Verkauf\r\nKunde M\xfcller", 3);
        Add({5, 2, 2024}, 1000, 4400, -1250, 0, "B\xfcromaterial", 1);
        Add({20, 3, 2024}, 1000, 0, -300, 0, "Geb\xfchr", 2);
        Add({2, 4, 2024}, 1200, 8400, -700, 9, "Porto 0,50 Rabatt", 0);
        Add({3, 4, 2024}, 1200, 4400, -2000, 10, "Rechnung 1234567", 0);
    }
    void TearDown() override
    {
        SetSuchenDialog({});
        SetSuchenKontoWahl({});
        SetZeitraumUi({});
        GetBuchungSuche().Reset();
        ResetDesignTable();
        CashbookTest::TearDown();
    }

    void Add(const CDatum& datum, int32_t fin, int32_t other, int32_t betrag, int32_t beleg, const char* text,
             int32_t mark)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = fin;
        b.m_gegenkonto = other;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_text = text;
        b.m_markierung = mark;
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }

    /// The receipt numbers of the stored bookings that the search finds, in
    /// file order ("0" for a booking without one).
    static std::string Found()
    {
        std::string out;
        CBuchung b;
        while (b.ReadNext())
            if (GetBuchungSuche().Matches(b))
                out += (out.empty() ? "" : " ") + std::to_string(b.m_belegnummer);
        return out;
    }
};

CString LinkText(CDialog& d, int id) { return d.GetDlgItem(id)->GetWindowTextString(); }

/// Clicks the link of control \p id where its text is drawn.
void ClickLink(CDialog& d, int id)
{
    auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !link->m_linkRects.empty(); }));
    TestDriver::ClickAt(link, link->m_linkRects.front().CenterPoint());
}

/// Chooses \p item in the menu of link \p id and waits for the link's new caption.
void ChooseInLink(CDialog& d, int id, const char* item, const CString& caption)
{
    const size_t shown = TestDriver::Shown().size();
    TestDriver::PushPopupMenuChoice(item);
    ClickLink(d, id);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::Shown().size() > shown; })) << item;
    EXPECT_TRUE(TestDriver::WaitUntil([&] { return LinkText(d, id) == caption; }))
        << item << ": " << LinkText(d, id).GetString();
}

// What the user types decides the kind of search: an amount with or without
// sign, a receipt number, or a text (case and umlauts alike, line breaks in
// the booking text ignored). An empty search finds every booking.
TEST_F(SuchenDlgTest, TypedTextSearchesAmountReceiptOrText)
{
    struct Case {
        const char* typed;
        int32_t betrag, beleg;
        const char* suchtext;
        const char* found;   // receipt numbers of the bookings found
    };
    const Case kCases[] = {
        {"45,78", 4578, 0, "45,78 EUR", "123 7"},       // income and expense of that amount
        {"-45,78", 4578, 0, "45,78 EUR", "123 7"},      // the sign does not count
        {"12,5", 1250, 0, "12,50 EUR", "0"},            // one decimal: tenths
        {"0,50", 0, 0, "0,50", "9"},                    // leading 0: a text, not 50 cents
        {"M\xdcLLER", 0, 0, "M\xdcLLER", "7"},          // upper-case umlaut finds "Müller"
        {"aufkunde", 0, 0, "aufkunde", "7"},            // across the booking text's line break
        {"123", 0, 123, "123", "123 10"},               // receipt 123 or the text 123
        {"#123", 0, 123, "#123", "123"},
        {"1234567", 0, 0, "1234567", "10"},             // seven digits: only a text
        {"Kaffee", 0, 0, "Kaffee", ""},
        {"", 0, 0, "", "123 7 0 0 9 10"},               // no criteria: everything
    };
    for (const Case& c : kCases) {
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            CWnd* edit = d.GetDlgItem(IDC_SUCHEN_TEXT);
            edit->SetFocus();
            edit->SetWindowText("");
            TestDriver::TypeText(edit, c.typed);
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return edit->GetWindowTextString() == c.typed; })) << c.typed;
            TestDriver::PressKey(VK_RETURN);
        });
        ASSERT_TRUE(GetBuchungSuche().EditDialog(nullptr)) << c.typed;
        const CBuchungSuche& s = GetBuchungSuche();
        EXPECT_EQ(s.m_betrag, c.betrag) << c.typed;
        EXPECT_EQ(s.m_belegnummer, c.beleg) << c.typed;
        EXPECT_EQ(s.m_suchtext, c.suchtext) << c.typed;
        EXPECT_EQ(Found(), c.found) << c.typed;
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// An amount search shows its amount with the currency when the dialog opens
// again; OK on it searches the same amount.
TEST_F(SuchenDlgTest, AmountSearchSurvivesReopening)
{
    GetBuchungSuche().SetSuchtext("1.234,5");
    EXPECT_EQ(GetBuchungSuche().m_betrag, 123450);
    GetBuchungSuche().SetSuchtext("45,78");
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_SUCHEN_TEXT)->GetWindowTextString(), "45,78 EUR");
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    ASSERT_TRUE(GetBuchungSuche().EditDialog(nullptr));
    EXPECT_EQ(GetBuchungSuche().m_betrag, 4578);
    EXPECT_EQ(Found(), "123 7");
}

// The three links narrow the search to an account, a period and a mark; each
// caption follows the choice, and the search finds only what fits.
TEST_F(SuchenDlgTest, LinksNarrowTheSearch)
{
    PinnedClock clock(2024, 4, 15, 10, 0);
    SetSuchenKontoWahl([](CWnd*, int32_t& konto) {
        konto = 4400;
        return true;
    });
    struct Choice { int link; const char* item; const char* caption; };
    struct Case {
        std::vector<Choice> choices;
        BOOL kontoAktiv;
        int32_t konto;
        BOOL zeitraumAktiv;
        int32_t markierung;
        const char* found;
    };
    const Case kCases[] = {
        {{{IDC_SUCHEN_KONTO, "Konto w\xe4hlen...", "4400 Wareneingang"}}, 1, 4400, 0, -1, "123 0 10"},
        {{{IDC_SUCHEN_KONTO, "Ohne Kontoangabe", "Ohne Kontoangabe"}}, 1, 0, 0, -1, "0"},   // only "Gebühr"
        {{{IDC_SUCHEN_ZEITRAUM, "M\xe4rz 2024", "M\xe4rz 2024"}}, 0, 0, 1, -1, "123 7 0"},
        {{{IDC_SUCHEN_ZEITRAUM, "1. Quartal 2024", "1. Quartal 2024"}}, 0, 0, 1, -1, "123 7 0 0"},
        {{{IDC_SUCHEN_ZEITRAUM, "M\xe4rz 2024", "M\xe4rz 2024"},
          {IDC_SUCHEN_ZEITRAUM, "Alles", "Alles"}}, 0, 0, 0, -1, "123 7 0 0 9 10"},
        {{{IDC_SUCHEN_MARKIERUNG, "Markierte Buchungen", "Markierte Buchungen"}}, 0, 0, 0, 0, "7 0 0"},
        {{{IDC_SUCHEN_MARKIERUNG, "Gr\xfcn", "Gr\xfcn"}}, 0, 0, 0, 3, "7"},
        {{{IDC_SUCHEN_KONTO, "Konto w\xe4hlen...", "4400 Wareneingang"},
          {IDC_SUCHEN_ZEITRAUM, "M\xe4rz 2024", "M\xe4rz 2024"},
          {IDC_SUCHEN_MARKIERUNG, "Alle Buchungen", "Alle Buchungen"}}, 1, 4400, 1, -1, "123"},
        {{{IDC_SUCHEN_KONTO, "Konto w\xe4hlen...", "4400 Wareneingang"},
          {IDC_SUCHEN_KONTO, "Alle Konten", "Alle Konten"}}, 0, 4400, 0, -1, "123 7 0 0 9 10"},
    };
    for (const Case& c : kCases) {
        GetBuchungSuche().Reset();
        TestDriver::PushDialogAnswer([&c](CDialog& d) {
            for (const Choice& choice : c.choices)
                ChooseInLink(d, choice.link, choice.item, FormatLink(choice.caption));
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
        ASSERT_TRUE(GetBuchungSuche().EditDialog(nullptr)) << c.choices.back().item;
        const CBuchungSuche& s = GetBuchungSuche();
        EXPECT_EQ(s.m_kontoAktiv, c.kontoAktiv) << c.choices.back().item;
        if (c.kontoAktiv) {
            EXPECT_EQ(s.m_konto, c.konto) << c.choices.back().item;
        }
        EXPECT_EQ(s.m_zeitraumAktiv, c.zeitraumAktiv) << c.choices.back().item;
        EXPECT_FALSE(s.m_zeitraum.IsOpenEnd()) << c.choices.back().item;
        EXPECT_EQ(s.m_markierung, c.markierung) << c.choices.back().item;
        EXPECT_EQ(Found(), c.found) << c.choices.back().item;
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// "Zeitraum wählen" in the period menu opens the period dialog; its dates
// become the search's period.
TEST_F(SuchenDlgTest, PeriodOfTheUsersOwn)
{
    PinnedClock clock(2024, 4, 15, 10, 0);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::PushDialogAnswer([](CDialog& period) {
            period.SetDlgItemText(IDC_ZR_VON, "11.3.2024");
            period.SetDlgItemText(IDC_ZR_BIS, "3.4.2024");
            TestDriver::Click(period.GetDlgItem(IDOK));
        });
        ChooseInLink(d, IDC_SUCHEN_ZEITRAUM, "Zeitraum w\xe4hlen", FormatLink("11.03 - 03.04.2024"));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    ASSERT_TRUE(GetBuchungSuche().EditDialog(nullptr));
    EXPECT_EQ(GetBuchungSuche().m_zeitraumAktiv, 1);
    EXPECT_EQ(GetBuchungSuche().m_zeitraum.GetFrom(), CDatum(11, 3, 2024));
    EXPECT_EQ(Found(), "7 0 9 10");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The links work from the keyboard: Tab reaches them, Down opens the menu.
TEST_F(SuchenDlgTest, LinksOpenFromTheKeyboard)
{
    TestDriver::PushDialogAnswer([](CDialog& d) {
        CWnd* edit = d.GetDlgItem(IDC_SUCHEN_TEXT);
        edit->SetFocus();
        TestDriver::PressKey(VK_TAB);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return CWnd::GetFocus() == d.GetDlgItem(IDC_SUCHEN_KONTO); }));
        TestDriver::PushPopupMenuChoice("Ohne Kontoangabe");
        TestDriver::PressKey(VK_DOWN);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return LinkText(d, IDC_SUCHEN_KONTO) == FormatLink("Ohne Kontoangabe"); }));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    ASSERT_TRUE(GetBuchungSuche().EditDialog(nullptr));
    EXPECT_EQ(GetBuchungSuche().m_kontoAktiv, 1);
    EXPECT_EQ(GetBuchungSuche().m_konto, 0);
    EXPECT_EQ(Found(), "0");
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

// The dialog opens on the current criteria; OK clears the kind and the second
// account that reports may have set. Cancel, a closed menu and an account
// choice without result change nothing.
TEST_F(SuchenDlgTest, OpensOnTheCriteriaAndCancelKeepsThem)
{
    PinnedClock clock(2024, 4, 15, 10, 0);
    CBuchungSuche& s = GetBuchungSuche();
    s.SetSuchtext("Miete");
    s.m_kontoAktiv = 1;
    s.m_konto = 1000;
    s.m_zeitraumAktiv = 1;
    s.m_zeitraum.InitDMY(1, 3, 2024, 31, 3, 2024);
    s.m_markierung = 3;
    s.m_art = 2;
    s.m_zweitesKonto = 4400;

    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_SUCHEN_TEXT)->GetWindowTextString(), "Miete");
        EXPECT_EQ(LinkText(d, IDC_SUCHEN_KONTO), FormatLink("1000 Kasse"));
        EXPECT_EQ(LinkText(d, IDC_SUCHEN_ZEITRAUM), FormatLink("M\xe4rz 2024"));
        EXPECT_EQ(LinkText(d, IDC_SUCHEN_MARKIERUNG), FormatLink("Gr\xfcn"));
        // Closing a menu without a choice, and no account chooser, keep the captions.
        const size_t shown = TestDriver::Shown().size();
        TestDriver::PushPopupMenuAnswer(0);
        ClickLink(d, IDC_SUCHEN_MARKIERUNG);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::Shown().size() == shown + 1; }));
        TestDriver::PushPopupMenuChoice("Konto w\xe4hlen...");
        ClickLink(d, IDC_SUCHEN_KONTO);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return TestDriver::Shown().size() == shown + 2; }));
        EXPECT_TRUE(PostedMessagesHandled());
        EXPECT_EQ(LinkText(d, IDC_SUCHEN_KONTO), FormatLink("1000 Kasse"));
        EXPECT_EQ(LinkText(d, IDC_SUCHEN_MARKIERUNG), FormatLink("Gr\xfcn"));
        TestDriver::Click(d.GetDlgItem(IDOK));
    });
    ASSERT_TRUE(s.EditDialog(nullptr));
    EXPECT_EQ(s.m_suchtext, "Miete");
    EXPECT_EQ(s.m_konto, 1000);
    EXPECT_EQ(s.m_markierung, 3);
    EXPECT_EQ(s.m_zeitraum.GetFrom(), CDatum(1, 3, 2024));
    EXPECT_EQ(s.m_art, 0);
    EXPECT_EQ(s.m_zweitesKonto, 0);
    EXPECT_EQ(s.Describe(), "Suchen nach: Miete, 1000 Kasse, M\xe4rz 2024, Gr\xfcn");

    // Cancel after changing everything leaves the criteria as they were.
    s.m_art = 1;
    const CString before = s.Describe();
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SUCHEN_TEXT, "45,78");
        ChooseInLink(d, IDC_SUCHEN_KONTO, "Alle Konten", FormatLink("Alle Konten"));
        ChooseInLink(d, IDC_SUCHEN_MARKIERUNG, "Alle Buchungen", FormatLink("Alle Buchungen"));
        TestDriver::Click(d.GetDlgItem(IDCANCEL));
    });
    EXPECT_FALSE(s.EditDialog(nullptr));
    EXPECT_EQ(s.Describe(), before);
    EXPECT_EQ(s.m_betrag, 0);
    EXPECT_EQ(s.m_art, 1);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);

    // Without an installed dialog nothing is asked and nothing changes.
    SetSuchenDialog({});
    const size_t shown = TestDriver::Shown().size();
    EXPECT_FALSE(s.EditDialog(nullptr));
    EXPECT_EQ(s.Describe(), before);
    EXPECT_EQ(TestDriver::Shown().size(), shown);
}

// The dialog in the default and a dark look: heading, field, labels, the
// three links and the help panel are drawn; the labels are grey on the light
// area and stay legible on the dark one.
TEST_F(SuchenDlgTest, Rendered)
{
    PinnedClock clock(2024, 4, 15, 10, 0);
    struct Look { const char* file; bool dark; };
    for (const Look& look : {Look{"dialogs_suchen.png", false}, Look{"dialogs_suchen_dark.png", true}}) {
        InitDesignTable(false, 5);
        if (look.dark) {
            for (int i : {3, 0, 53, 56, 61})
                SetDesignColor(i, RGB(45, 45, 48));
            for (int i : {4, 7, 10, 69, 50})
                SetDesignColor(i, RGB(30, 30, 30));
            for (int i : {5, 60, 1, 57, 59, 40})
                SetDesignColor(i, RGB(230, 230, 230));
            for (int i : {44, 67})   // links and headings
                SetDesignColor(i, RGB(150, 180, 230));
        }
        GetBuchungSuche().Reset();
        GetBuchungSuche().SetSuchtext("Miete");
        GetBuchungSuche().m_kontoAktiv = 1;
        GetBuchungSuche().m_konto = 1000;
        TestDriver::PushDialogAnswer([&look](CDialog& d) {
            auto& dlg = static_cast<CNewDialog&>(d);
            auto* link = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(IDC_SUCHEN_MARKIERUNG));
            ASSERT_NE(link, nullptr);
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return !link->m_linkRects.empty(); }));
            EXPECT_TRUE(TestDriver::RenderToPng(&d, look.file));
            const QImage shown = TestDriver::Grab(&d);
            const COLORREF area = dlg.m_areaColor;
            // The links and the field's text are drawn.
            for (int id : {IDC_SUCHEN_KONTO, IDC_SUCHEN_ZEITRAUM, IDC_SUCHEN_MARKIERUNG})
                EXPECT_GT(InkIn(shown, ClientRectOf(&d, d.GetDlgItem(id)), area), 10) << look.file << " " << id;
            CRect edit = ClientRectOf(&d, d.GetDlgItem(IDC_SUCHEN_TEXT));
            edit.DeflateRect(4, 4);
            EXPECT_GT(InkIn(shown, edit, PixelAt(shown, edit.right - 2, edit.CenterPoint().y)), 0) << look.file;
            // The label above the account link, between the field and the link.
            const CRect konto = ClientRectOf(&d, d.GetDlgItem(IDC_SUCHEN_KONTO));
            const CRect label(konto.left, edit.bottom + 6, konto.right, konto.top);
            EXPECT_GT(InkIn(shown, label, area, 90), 10) << look.file;
            if (!look.dark) {
                EXPECT_TRUE(HasColourNear(shown, label, RGB(0x64, 0x64, 0x64), 12)) << look.file;
            }
            // The links stand out clearly from the area in both looks.
            EXPECT_GT(InkIn(shown, ClientRectOf(&d, d.GetDlgItem(IDC_SUCHEN_KONTO)), area, 90), 10) << look.file;
            // The help panel at the right shows its text.
            CRect help;
            dlg.m_helpCtrl.GetWindowRect(&help);
            d.ScreenToClient(&help);
            EXPECT_GT(help.left, konto.right);
            const COLORREF panel = PixelAt(shown, help.right - 3, help.bottom - 3);
            EXPECT_GT(InkIn(shown, help, panel), 50) << look.file;
            TestDriver::Click(d.GetDlgItem(IDCANCEL));
        });
        EXPECT_FALSE(GetBuchungSuche().EditDialog(nullptr));
    }
}

}  // namespace
