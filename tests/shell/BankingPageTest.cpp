// The online banking page in the real main window, driven as a user would:
// a bank account's imported statement is booked by hand (one transaction
// with a fee, in two steps), collectively and by a rule made from a
// transaction; the bank book shows the bookings, the page lists them as
// booked with what they were booked to, and the data file keeps it.
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <vector>

#include "banking/BankingItem.h"
#include "dialogs/NewHtmlCtrl.h"
#include "banking/BankingKonto.h"
#include "banking/CsvLayout.h"
#include "banking/Regel.h"
#include "banking/UmsatzImport.h"
#include "banking/UmsatzBuchen.h"
#include "cashbook/BuchenDlg.h"
#include "cashbook/Buchung.h"
#include "controls/ColumnWnd.h"
#include "controls/MultiListCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl3.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewDialog.h"
#include "dialogs/PageHost.h"
#include "evaluations/DruckDokument.h"
#include "foundation/InternModus.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/BankKontoDlgs.h"
#include "shell/BankingDetailsDlg.h"
#include "shell/BankingDlg.h"
#include "shell/RegelDlgs.h"
#include "shell/MainFrame.h"
#include "shell/MultiEditDlg.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "tests/dialogs/DialogChecks.h"
#include "tests/foundation/TestClock.h"
#include "MainFrameFixture.h"

namespace {

template <class T>
std::vector<T> All()
{
    std::vector<T> out;
    T rec;
    while (rec.ReadNext())
        out.push_back(rec);
    return out;
}

CBankingItem ItemOf(const char* name, const char* zweckTeil = "")
{
    for (const CBankingItem& t : All<CBankingItem>())
        if (t.m_name == Cp(name) && t.m_verwendung.Find(Cp(zweckTeil)) >= 0)
            return t;
    return CBankingItem();
}

/// The entry dialog's answer: the counter account typed, then OK.
std::function<void(CDialog&)> BookOn(const char* konto, CString* betrag = nullptr)
{
    return [konto, betrag](CDialog& d) {
        if (betrag)
            *betrag = d.GetDlgItem(IDC_BE_BETRAG)->GetWindowTextString();
        d.SetDlgItemText(IDC_BE_KONTO, konto);
        d.PostMessage(WM_COMMAND, IDOK);
    };
}

/// A click on button \p id of \p d, handled before this returns (a dialog it opens included).
void Click(CDialog& d, int id)
{
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(d.GetDlgItem(id)->GetSafeHwnd()));
}

/// A click on the (first) link of the mark-up text \p id of \p d.
void ClickLinkOf(CDialog& d, int id)
{
    TestDriver::Grab(&d);
    auto* text = dynamic_cast<CHtmlTextCtrl*>(d.GetDlgItem(id));
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->m_linkRects.empty()) << id;
    TestDriver::ClickAt(text, text->m_linkRects[0].CenterPoint());
}

/// The account chooser's answer: a double click on the row of account \p nummer.
std::function<void(CDialog&)> PickKonto(const char* nummer)
{
    return [nummer](CDialog& list) {
        EXPECT_EQ(list.m_nIDTemplate, UINT(IDD_KONTEN_AUSWAHL));
        auto* rows = dynamic_cast<CNewListCtrl3*>(list.GetDlgItem(IDC_AUSWAHL_LIST));
        ASSERT_NE(rows, nullptr);
        for (int r = 0; r < rows->GetItemCount(); ++r) {
            if (rows->GetItemText(r, 0).Find(nummer) < 0)
                continue;
            CRect rect;
            rows->GetItemRect(r, &rect, LVIR_BOUNDS);
            TestDriver::DoubleClickAt(rows, rect.CenterPoint());
            return;
        }
        ADD_FAILURE() << "no account " << nummer;
        list.PostMessage(WM_COMMAND, IDCANCEL);
    };
}

/// The user puts the focus into \p id of \p d, types \p text over what it
/// holds and leaves the field with Tab.
void TypeAndLeave(CDialog& d, int id, const char* text)
{
    d.GotoDlgCtrl(d.GetDlgItem(id));
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        CWnd* focus = CWnd::GetFocus();
        return focus && (focus == d.GetDlgItem(id) || focus->GetParent() == d.GetDlgItem(id));
    })) << id;
    TestDriver::PressKey('A', false, true);
    TestDriver::TypeText(nullptr, Cp(text));
    TestDriver::PressKey(VK_TAB);
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        CWnd* focus = CWnd::GetFocus();
        return focus && focus != d.GetDlgItem(id) && focus->GetParent() != d.GetDlgItem(id);
    })) << id;
}

/// Chooses entry \p index of the drop-down list \p id as a user would: the
/// dialog hears of the change.
void ChooseEntry(CDialog& d, int id, int index)
{
    auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
    ASSERT_NE(combo, nullptr);
    combo->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
}

/// A rendered dialog with a help panel on its right: the picture is its
/// client area, and the frame line above the buttons runs from the left
/// edge to below the last control of the form (\p widest spans the form).
void ExpectPanelDialogPicture(const QImage& picture, CDialog& d, int widest)
{
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), ClientSize(&d));
    auto* nd = dynamic_cast<CNewDialog*>(&d);
    ASSERT_NE(nd, nullptr);
    ASSERT_FALSE(nd->m_bottomBar.IsRectEmpty());
    CRect form;
    d.GetDlgItem(widest)->GetWindowRect(&form);
    d.ScreenToClient(&form);
    const QColor frame = ToQColor(nd->m_frameColor);
    EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(nd->m_bottomBar.left + 1, nd->m_bottomBar.top)), frame);
    EXPECT_EQ(ColourAt(picture, &d, &d, CPoint(form.right - 2, nd->m_bottomBar.top)), frame);
}

/// The collective booking dialog as rendered: the form with its frame line,
/// and the sum's first figure in its text colour, not the background.
void ExpectSammelPicture(const QImage& picture, CDialog& d)
{
    ExpectPanelDialogPicture(picture, d, IDC_SAMMEL_SUMME);
    CWnd* summe = d.GetDlgItem(IDC_SAMMEL_SUMME);
    CRect r;
    summe->GetClientRect(&r);
    bool ink = false;
    const QColor back = ColourAt(picture, &d, summe, CPoint(r.right - 1, r.bottom - 1));
    for (int x = 0; x < r.Width() / 4 && !ink; ++x)
        for (int y = 0; y < r.Height() && !ink; ++y)
            ink = ColourAt(picture, &d, summe, CPoint(x, y)) != back;
    EXPECT_TRUE(ink) << "the sum is drawn";
}

/// The index of the EU country with code \p code.
int EuIndex(const char* code)
{
    for (int i = 0; i < EuLandArray::kCountries; ++i)
        if (FormatEuLand(i).Find(CString("(") + code + ")") >= 0)
            return i;
    return -1;
}

}  // namespace

class BankingPageTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CKonto alt;
        std::vector<DWORD> weg;
        while (alt.ReadNext())
            weg.push_back(alt.GetId());
        for (DWORD id : weg) {
            CKonto k;
            ASSERT_TRUE(GetMainStore().LoadRecord(k, id));
            k.SetStatus(0);
            ASSERT_TRUE(GetMainStore().SaveRecord(k));
        }
        AddKonto(1000, CKonto::ART_FINANZ, "Kasse", 0);
        AddKonto(1200, CKonto::ART_FINANZ, "Bank", 0);
        AddKonto(4930, CKonto::ART_AUSGABE, "B\xFCrobedarf", 1900);
        AddKonto(4970, CKonto::ART_AUSGABE, "Nebenkosten des Geldverkehrs", 0);
        AddKonto(4920, CKonto::ART_AUSGABE, "Telefon", 1900);
        AddKonto(4240, CKonto::ART_AUSGABE, "Gas, Strom", 1900);
        AddKonto(8400, CKonto::ART_EINNAHME, "Erl\xF6se", 1900);
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
        GetReportZeitraum().InitDMY(1, 5, 2024, 31, 5, 2024);
        SetDatumFormat(0);

        // The bank account and its statement, through the import.
        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_CSV;
        konto.SetBezeichnung("Girokonto");
        konto.m_buchungskonto = 1200;
        CsvImportDef& def = konto.m_csvImport;
        def.m_feldtrenner = ";";
        def.m_kopfzeilen = 1;
        def.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
        def.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 1;
        def.m_format.m_spalten[CsvFormat::SLOT_NAME] = 2;
        def.m_format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 3;
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
        m_kontoId = konto.GetId();
        const std::string csv = "Datum;Betrag;Name;Zweck\r\n"
                                "02.05.2024;-102,50;Lieferant Nord;SVWZ+Rechnung 4711 Fremdentgelte 2,50 EUR\r\n"
                                "03.05.2024;119,00;Kunde Meier;RE 2024-01\r\n"
                                "06.05.2024;-23,80;Papierladen;Druckerpapier\r\n"
                                "07.05.2024;-30,00;Telefon AG;Telefonrechnung April\r\n"
                                "08.05.2024;-32,00;Telefon AG;Telefonrechnung Mai\r\n"
                                "10.05.2024;-45,00;Stadtwerke;Strom Mai\r\n"
                                "20.05.2024;-46,00;Stadtwerke;Strom Juni\r\n";
        const CString path = m_folders.Path("umsaetze.csv");
        QFile f(QString::fromUtf8(path.GetString()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv.data(), qint64(csv.size()));
        f.close();
        for (int run = 0; run < 2; ++run) {   // the second import adds nothing
            CUmsatzImport import(konto);
            import.SetPath(path);
            ASSERT_TRUE(import.Import());
            EXPECT_EQ(import.GetNeue(), run == 0 ? 7 : 0);
        }
        ASSERT_TRUE(GetMainStore().SaveRecord(konto));
        m_messages.clear();
        SetHtmlMessageHandler([this](const CString& html, const CString&, UINT, int) {
                m_messages.push_back(html);
            return m_answer;
        });

        SetFullscreenFlag(0);
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        InitDesignTable(false, 5);
        CBankingDlg::s_KontoId = 0;
        CBankingDlg::s_Tab = 0;
        GetKontenVerzeichnis().RemoveAll();
        ShellTest::TearDown();
    }
    void AddKonto(int32_t nummer, int32_t art, const char* name, int32_t satz)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = satz;
        k.m_symbol = art == 0 ? 3 : 12;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    CBankingDlg* Page()
    {
        return GetPageHost() ? dynamic_cast<CBankingDlg*>(GetPageHost()->GetShownPage()) : nullptr;
    }
    /// The user clicks "Banking" in the navigation (command 32785).
    [[nodiscard]] bool OpenPage()
    {
        m_mainFrame->PostMessage(WM_COMMAND, 32785, 0);
        return TestDriver::WaitUntil([&] { return Page() && m_mainFrame->GetCurrentPageId() == kPageBanking; });
    }
    CMultiListCtrl6& List() { return Page()->GetList(); }
    int Rows() { return List().GetItemCount(); }
    int RowOf(const char* name, const char* zweck = "")
    {
        const DWORD id = ItemOf(name, zweck).GetId();
        return id ? List().FindItemData(id) : -1;
    }
    void Select(std::initializer_list<int> rows)
    {
        List().SetFocus();
        List().SelectOnly(*rows.begin());
        for (int r : rows)
            List().SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    /// Sends \p command to the page and waits until every queued dialog answer was used.
    [[nodiscard]] bool Command(UINT command)
    {
        Page()->PostMessage(WM_COMMAND, command, 0);
        return TestDriver::WaitUntil([] { return TestDriver::UnansweredCount() == 0; });
    }
    CString Total(int column) { return dynamic_cast<CColumnWnd*>(Page()->GetDlgItem(IDC_BANKING_SUMMEN))->GetColumnText(column); }

    PinnedClock m_clock{2024, 6, 3, 10, 0};
    CMainFrame* m_mainFrame = nullptr;
    DWORD m_kontoId = 0;
};

TEST_F(BankingPageTest, StatementIsBookedByHandCollectivelyAndByRule)
{
    InitDesignTable(false, 6);   // the dark scheme for the page's picture
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(CBankingDlg::s_KontoId, int32_t(m_kontoId));
    ASSERT_EQ(Rows(), 7);
    EXPECT_EQ(Total(0), Cp("7 Ums\xC3\xA4tze"));
    // The debit with the bank's charge shows payment and charge apart.
    const int nord = RowOf("Lieferant Nord");
    ASSERT_GE(nord, 0);
    EXPECT_EQ(List().GetItemText(nord, 4), "-100,00 EUR");
    EXPECT_EQ(List().GetItemText(nord, 5), "-2,50 EUR");
    EXPECT_EQ(List().GetItemText(nord, 2), Cp("Lieferant Nord\nRechnung 4711 Fremdentgelte 2,50 EUR"));

    // The page in the dark purple scheme: a marked row in the selection
    // colour, the other rows in the list's background.
    List().SelectOnly(nord);
    const QImage page = RenderedPng(Page(), "png/banking_page_dark.png");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), ClientSize(Page()));
    CRect marked, other;
    ASSERT_TRUE(List().GetItemRect(nord, &marked, LVIR_BOUNDS));
    ASSERT_TRUE(List().GetItemRect(nord == 0 ? 1 : 0, &other, LVIR_BOUNDS));
    EXPECT_EQ(ColourAt(page, Page(), &List(), CPoint(marked.left + 3, marked.top + 3)), ToQColor(List().m_selectedBack));
    EXPECT_EQ(ColourAt(page, Page(), &List(), CPoint(other.left + 3, other.top + 3)), ToQColor(List().m_evenBack));
    InitDesignTable(false, 5);

    // Details of the transaction, then "Manuell buchen" from there.
    Select({nord});
    CString details;
    TestDriver::PushDialogAnswer([&details](CDialog& d) {
        details = d.GetDlgItem(IDC_DETAILS_TEXT)->GetWindowTextString();
        EXPECT_FALSE(RenderedPng(&d, "png/banking_details.png").isNull());
        d.PostMessage(WM_COMMAND, IDOK);
    });
    // By hand: first the payment, then the charge is proposed.
    CString erster, zweiter;
    TestDriver::PushDialogAnswer(BookOn("4930", &erster));
    TestDriver::PushDialogAnswer(BookOn("4970", &zweiter));
    ASSERT_TRUE(Command(ID_BANKING_DETAILS));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ItemOf("Lieferant Nord").IsGebucht(); }));
    EXPECT_NE(details.Find(Cp("100,00 + 2,50 EUR Geb\xC3\xBChr")), -1) << details.GetString();
    EXPECT_NE(details.Find("Rechnung 4711"), -1);
    EXPECT_EQ(erster, "100,00 EUR");
    EXPECT_EQ(zweiter, "2,50 EUR");
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 6; }));

    // Two more by hand.
    for (const auto& [name, konto] : {std::pair{"Kunde Meier", "8400"}, std::pair{"Papierladen", "4930"}}) {
        Select({RowOf(name)});
        TestDriver::PushDialogAnswer(BookOn(konto));
        ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return ItemOf(name).IsGebucht(); })) << name;
    }
    ASSERT_EQ(Rows(), 4);

    // Both telephone bills at once through the collective booking.
    Select({RowOf("Telefon AG", "April"), RowOf("Telefon AG", "Mai")});
    CString anzahl;
    TestDriver::PushDialogAnswer([&anzahl](CDialog& d) {
        anzahl = d.GetDlgItem(IDC_SAMMEL_ANZAHL)->GetWindowTextString();
        InitDesignTable(false, 6);
        d.Invalidate();
        EXPECT_FALSE(RenderedPng(&d, "png/banking_sammel_dark.png").isNull());
        InitDesignTable(false, 5);
        d.SetDlgItemText(IDC_SAMMEL_KONTO, "4920");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 2; }));
    EXPECT_NE(anzahl.Find(Cp("2 Ums\xC3\xA4tze")), -1);

    // A rule made from the first electricity bill: payer "Stadtwerke",
    // booked on 4240; then the recognised ones are booked automatically.
    Select({RowOf("Stadtwerke", "Mai")});
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_FALSE(RenderedPng(&d, "png/banking_regel_edit.png").isNull());
        d.SetDlgItemText(IDC_REGEL_NAME, "Strom");
        Click(d, IDC_REGEL_ERKENNUNG_BTN);
        Click(d, IDC_REGEL_BUCHEN_BTN);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_ERK_NAME)->GetWindowTextString(), "Stadtwerke");
        EXPECT_FALSE(RenderedPng(&d, "png/banking_regel_erkennung.png").isNull());
        TestDriver::Click(d.GetDlgItem(IDC_ERK_NAME_AN));
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_ERK_NAME)->IsWindowEnabled(); }));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_FALSE(RenderedPng(&d, "png/banking_regel_buchen.png").isNull());
        d.SetDlgItemText(IDC_RB_KONTO, "4240");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_REGEL_AUS_UMSATZ));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return All<CRegel>().size() == 1; }));
    const CRegel regel = All<CRegel>()[0];
    EXPECT_EQ(regel.m_name, "Strom");
    EXPECT_TRUE(regel.m_nameAktiv);
    EXPECT_EQ(regel.m_hauptKonto, 4240);
    // Both open bills are recognised now.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Total(3) == "<green>2 erkannt"; })) << Total(3).GetString();
    EXPECT_EQ(List().GetItemText(0, 3), "Strom");

    m_messages.clear();
    ASSERT_TRUE(Command(ID_BANKING_AUTOMATISCH));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 0 && m_messages.size() == 1; }));
    EXPECT_NE(m_messages[0].Find(Cp("2 Ums\xC3\xA4tze wurden automatisch gebucht")), -1);
    EXPECT_EQ(All<CRegel>()[0].m_datum, CDatum(3, 6, 2024));   // last used today

    // The bookings on the bank account, each linked to its transaction.
    struct Soll {
        const char* name;
        const char* zweck;
        std::vector<std::pair<int32_t, int32_t>> buchungen;   // counter account, amount
        const char* gebuchtAuf;
        int32_t gebuchterBetrag;
    };
    const Soll kSoll[] = {
        {"Lieferant Nord", "", {{4930, -10000}, {4970, -250}}, "4930,4970", -10250},   // by hand, with the charge
        {"Kunde Meier", "", {{8400, 11900}}, "8400", 11900},
        {"Papierladen", "", {{4930, -2380}}, "4930", -2380},
        {"Telefon AG", "April", {{4920, -3000}}, "4920", -3000},   // collectively
        {"Telefon AG", "Mai", {{4920, -3200}}, "4920", -3200},
        {"Stadtwerke", "Mai", {{4240, -4500}}, "4240", 0},   // by the rule
        {"Stadtwerke", "Juni", {{4240, -4600}}, "4240", 0},
    };
    // The data file as another run of the program reads it.
    ActivateDataFile(GetMainStore().GetFileName());
    const std::vector<CBuchung> buchungen = All<CBuchung>();
    EXPECT_EQ(buchungen.size(), 8u);
    for (const Soll& s : kSoll) {
        const CBankingItem t = ItemOf(s.name, s.zweck);
        EXPECT_TRUE(t.IsGebucht()) << s.name;
        EXPECT_EQ(t.m_gebuchtAuf, s.gebuchtAuf) << s.name;
        EXPECT_EQ(t.m_gebuchterBetrag, s.gebuchterBetrag) << s.name;
        std::vector<std::pair<int32_t, int32_t>> ist;
        for (const CBuchung& b : buchungen)
            if (b.m_umsatzId == int32_t(t.GetId())) {
                EXPECT_EQ(b.m_finanzkonto, 1200);
                EXPECT_EQ(b.m_datum, t.m_datum);
                ist.emplace_back(b.m_gegenkonto, b.m_betrag);
            }
        EXPECT_EQ(ist, s.buchungen) << s.name;
    }

    // The booked tab lists them with what they were booked to.
    auto* tabs = dynamic_cast<CMyTabCtrl*>(Page()->GetDlgItem(IDC_BANKING_TABS));
    tabs->m_selected = 1;
    Page()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BANKING_TABS, BN_CLICKED), LPARAM(tabs->GetSafeHwnd()));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 7; }));
    EXPECT_EQ(List().GetColumnTitle(3), "Buchungskonto");
    EXPECT_EQ(List().GetItemText(RowOf("Lieferant Nord"), 3), "4930,4970");
    EXPECT_EQ(List().GetItemText(RowOf("Stadtwerke", "Juni"), 3), "4240");
    EXPECT_EQ(List().GetItemText(RowOf("Kunde Meier"), 4), "119,00 EUR");
    const QImage booked = RenderedPng(Page(), "png/banking_page_booked.png");
    ASSERT_FALSE(booked.isNull());

    // On the booked tab the details' first button edits the booking note;
    // the dialog stays open with the new note, and closing it stores it.
    Select({RowOf("Kunde Meier")});
    CString notiz;
    TestDriver::PushDialogAnswer([&notiz](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(IDOK)->GetWindowTextString(), "Buchungskonto");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowVisible());
        TestDriver::PushDialogAnswer([](CDialog& n) {
            EXPECT_EQ(n.GetWindowTextString(), "Buchungskonten");
            EXPECT_EQ(n.GetDlgItem(IDC_BUK_TEXT)->GetWindowTextString(), "8400");
            n.SetDlgItemText(IDC_BUK_TEXT, "8400, 1800");
            Click(n, IDOK);
        });
        Click(d, IDOK);
        EXPECT_TRUE(d.IsWindowVisible());
        notiz = d.GetDlgItem(IDC_DETAILS_TEXT)->GetWindowTextString();
        ExpectDialogPicture(RenderedPng(&d, "png/banking_details_booked.png"), d);
        Click(d, IDCANCEL);
    });
    ASSERT_TRUE(Command(ID_BANKING_DETAILS));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ItemOf("Kunde Meier").m_gebuchtAuf == "8400, 1800"; }));
    EXPECT_NE(notiz.Find("<green>8400, 1800"), -1) << notiz.GetString();
    EXPECT_EQ(List().GetItemText(RowOf("Kunde Meier"), 3), "8400, 1800");
    EXPECT_EQ(ItemOf("Kunde Meier").m_gebuchterBetrag, 11900);

    // The bank book shows the eight bookings of May.
    m_mainFrame->PostMessage(WM_COMMAND, GetPageCommand(kPageBank), 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        auto* book = GetPageHost() ? dynamic_cast<CBuchenDlg*>(GetPageHost()->GetShownPage()) : nullptr;
        return book && g_Finanzkonto == 1200 && book->GetList() && book->GetList()->m_store.GetRowCount() == 9;
    }));
}

// Without a bank account the caption offers to add one: the manager opens
// to pick, the account made there is shown. "Bankkonten verwalten" opens
// the manager without the pick; an account deleted there leaves the page.
// The account link at the page's top right shows the whole name of the
// account on one line, however long: measured with the link's own layout.
// What the bank wrote and what the user noted is shown in the details as
// it was written, never read as mark-up.
TEST(BankingDetailsText, TheTransactionsTextsAreShownAsTheyAre)
{
    CBankingItem t;
    t.m_datum = CDatum(3, 3, 2025);
    t.m_betrag = -8450;
    t.m_waehrung = "EUR";
    t.m_name = "AT&amp;T <b>Nord</b>";
    t.m_verwendung = "Rechnung <red>17</red>\nzweite <br>Zeile";
    t.m_buchungstext = "<tab45>Lastschrift";
    t.m_bank = "Bank & Co";
    t.m_kontonummer = "DE02<img3>";
    t.SetGebucht(true);
    t.m_gebuchtAuf = "1200 <b>&lt;x&gt;</b>";
    CNewHtmlCtrl view;
    view.MeasureText(BuildDetailsText(t), CRect(0, 0, 2000, 2000));
    CString shown;
    for (const auto& item : view.m_printDoc.m_items) {
        CString word = item->text;
        word.Trim();
        shown += " " + word;
    }
    shown += " ";
    for (const char* text : {"AT&amp;T <b>Nord</b>", "Rechnung <red>17</red>", "zweite <br>Zeile",
                             "<tab45>Lastschrift", "Bank & Co", "DE02<img3>", "1200 <b>&lt;x&gt;</b>"})
        EXPECT_NE(shown.Find(" " + CString(text) + " "), -1) << text << " in" << shown.GetString();
}

TEST_F(BankingPageTest, TheAccountLinkShowsTheWholeName)
{
    CBankingKonto konto;
    ASSERT_TRUE(GetMainStore().LoadRecord(konto, m_kontoId));
    konto.SetBezeichnung(Cp("Girokonto Sparkasse GieÃŸen"));
    ASSERT_TRUE(GetMainStore().SaveRecord(konto));
    ASSERT_TRUE(OpenPage());
    auto* link = dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(IDC_BANKING_KONTO));
    ASSERT_NE(link, nullptr);
    const QImage shot = RenderedPng(m_mainFrame, "png/banking_konto_link.png");
    ASSERT_FALSE(shot.isNull());
    CRect client;
    link->GetClientRect(&client);
    CString shown;
    int top = -1;
    for (const MarkupRun& run : link->m_runs) {
        if (run.kind != MarkupRun::Word)
            continue;
        shown += run.text;
        EXPECT_GE(run.rect.left, client.left) << run.text;
        EXPECT_LE(run.rect.right, client.right) << run.text;
        EXPECT_LE(run.rect.bottom, client.bottom) << run.text;
        if (top < 0)
            top = run.rect.top;
        EXPECT_EQ(run.rect.top, top) << run.text << ": one line";
    }
    shown.TrimRight();
    EXPECT_EQ(shown, Cp("Girokonto Sparkasse GieÃŸen"));
    // The caption beside it keeps its room and does not run under the link.
    CRect caption, linkRect;
    Page()->GetDlgItem(IDC_BANKING_CAPTION)->GetWindowRect(&caption);
    link->GetWindowRect(&linkRect);
    EXPECT_LE(caption.right, linkRect.left);
}

// The account boxes of the rule booking and the collective booking dialog
// show an account's number with its whole name, measured in the box's font
// against the room beside its drop-down button.
TEST_F(BankingPageTest, TheAccountBoxesShowNumberAndName)
{
    AddKonto(2150, CKonto::ART_AUSGABE, "Sonderausgaben beschr. abzugsf\xE4hig", 0);   // the charts' longest name
    ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    const CString lang = "2150 Sonderausgaben beschr. abzugsf\xE4hig";
    const auto overhang = [](CDialog& d, int id, const CString& text) {
        CWnd* box = d.GetDlgItem(id);
        CRect r;
        box->GetClientRect(&r);
        CClientDC dc(box);
        CFont* old = dc.SelectObject(box->GetFont());
        const int width = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        return width - (r.Width() - GetSystemMetrics(SM_CXVSCROLL) - 8);
    };

    CRegelBuchenEditDlg regel(m_mainFrame);
    regel.m_methode = 1;   // amount and fees: both boxes
    regel.m_hauptKonto = 4970;
    regel.m_gebuehrKonto = 2150;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_RB_KONTO)->GetWindowTextString(), "4970 Nebenkosten des Geldverkehrs");
        EXPECT_EQ(d.GetDlgItem(IDC_RB_GKONTO)->GetWindowTextString(), lang);
        EXPECT_LE(overhang(d, IDC_RB_KONTO, "4970 Nebenkosten des Geldverkehrs"), 0);
        EXPECT_LE(overhang(d, IDC_RB_GKONTO, lang), 0);
        const QImage shot = RenderedPng(&d, "png/banking_regel_buchen_konten.png");
        ExpectPanelDialogPicture(shot, d, IDC_RB_GTEXTART);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    regel.DoModal();

    CMultiEditDlg sammel(m_mainFrame);
    sammel.m_finanzkonto = 1200;
    sammel.m_kontoId = m_kontoId;
    sammel.m_ids = {ItemOf("Telefon AG", "April").GetId(), ItemOf("Telefon AG", "Mai").GetId()};
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        d.SetDlgItemText(IDC_SAMMEL_KONTO, lang);
        for (int id : {IDC_SAMMEL_KONTO, IDC_SAMMEL_GEBUEHR})
            EXPECT_LE(overhang(d, id, lang), 0) << id;
        const QImage shot = RenderedPng(&d, "png/banking_sammel_konten.png");
        ExpectSammelPicture(shot, d);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    sammel.DoModal();
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
}

TEST_F(BankingPageTest, TheManagerAddsPicksAndDeletesAccounts)
{
    CBankingKonto alt;
    ASSERT_TRUE(GetMainStore().LoadRecord(alt, m_kontoId));
    alt.SetStatus(0);
    ASSERT_TRUE(GetMainStore().SaveRecord(alt));
    ASSERT_TRUE(OpenPage());
    EXPECT_EQ(CBankingDlg::s_KontoId, 0);
    EXPECT_EQ(Page()->GetDlgItem(IDC_BANKING_CAPTION)->GetWindowTextString(),
              Cp("<h1><link>Neues Bankkonto hinzuf\xC3\xBCgen...</link>"));
    EXPECT_FALSE(Page()->GetDlgItem(IDC_BANKING_KONTO)->IsWindowVisible());

    DWORD neu = 0;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& dlg = dynamic_cast<CBankKontenDlg&>(d);
        EXPECT_TRUE(dlg.m_pickMode);
        EXPECT_TRUE(d.GetDlgItem(IDC_BKV_AUSWAEHLEN)->IsWindowVisible());
        ASSERT_EQ(dlg.GetList()->GetItemCount(), 0);
        // "Neu" > "MT940-Import": the ledger account, then the account's settings.
        TestDriver::PushDialogAnswer([](CDialog& l) {
            auto* combo = static_cast<CComboBox*>(l.GetDlgItem(IDC_BBK_KONTO));
            combo->SetCurSel(0);   // 1200 Bank
            l.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BBK_KONTO, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
            Click(l, IDOK);
        });
        TestDriver::PushDialogAnswer([](CDialog& m) {
            m.SetDlgItemText(IDC_MT940_NAME, "Sparkasse MT940");
            Click(m, IDOK);
        });
        d.SendMessage(WM_COMMAND, 33022, 0);
        ASSERT_EQ(dlg.GetList()->GetItemCount(), 1);
        neu = DWORD(dlg.GetList()->GetItemData(0));
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_BKV_AUSWAEHLEN)->IsWindowEnabled(); }));
        // The picture: the dialog's background, and the "Auswählen" button drawn.
        const QImage shot = RenderedPng(&d, "png/banking_manager_pick.png");
        ASSERT_EQ(shot.size(), ClientSize(&d));
        EXPECT_EQ(ColourAt(shot, &d, &d, CPoint(1, 1)), ToQColor(DialogBackground(dynamic_cast<CNewDialog&>(d))));
        CWnd* pick = d.GetDlgItem(IDC_BKV_AUSWAEHLEN);
        CRect r;
        pick->GetClientRect(&r);
        std::set<QRgb> farben;
        for (int x = r.left; x < r.right; ++x)
            farben.insert(ColourAt(shot, &d, pick, CPoint(x, r.Height() / 2)).rgb());
        EXPECT_GE(farben.size(), 2u);
        Click(d, IDC_BKV_AUSWAEHLEN);
    });
    Click(*Page(), IDC_BANKING_CAPTION);
    ASSERT_TRUE(TestDriver::WaitUntil([] { return TestDriver::UnansweredCount() == 0; }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return CBankingDlg::s_KontoId != 0; }));
    ASSERT_NE(neu, 0u);
    EXPECT_EQ(CBankingDlg::s_KontoId, int32_t(neu));
    CBankingKonto gespeichert;
    ASSERT_TRUE(GetMainStore().LoadRecord(gespeichert, neu));
    EXPECT_EQ(gespeichert.m_art, CBankingKonto::ART_MT940);
    EXPECT_EQ(gespeichert.m_bezeichnung, "Sparkasse MT940");
    EXPECT_EQ(gespeichert.m_buchungskonto, 1200);
    EXPECT_EQ(Page()->GetDlgItem(IDC_BANKING_CAPTION)->GetWindowTextString(),
              Cp("<h1>Sparkasse MT940    Neue Ums\xC3\xA4tze"));
    EXPECT_TRUE(Page()->GetDlgItem(IDC_BANKING_KONTO)->IsWindowVisible());
    const QImage page = RenderedPng(Page(), "png/banking_page_new_account.png");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), ClientSize(Page()));

    // "Bankkonten verwalten": no picking; deleting the account empties the page.
    m_answer = IDOK;
    m_messages.clear();
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        auto& dlg = dynamic_cast<CBankKontenDlg&>(d);
        EXPECT_FALSE(dlg.m_pickMode);
        EXPECT_FALSE(d.GetDlgItem(IDC_BKV_AUSWAEHLEN)->IsWindowVisible());
        ASSERT_EQ(dlg.GetList()->GetNextSelected(nullptr), 0);   // the shown account
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_BKV_LOESCHEN)->IsWindowEnabled(); }));
        Click(d, IDC_BKV_LOESCHEN);
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
        Click(d, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BANKKONTEN));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return CBankingDlg::s_KontoId == 0; }));
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(All<CBankingKonto>().empty());
    EXPECT_EQ(Page()->GetDlgItem(IDC_BANKING_CAPTION)->GetWindowTextString(),
              Cp("<h1><link>Neues Bankkonto hinzuf\xC3\xBCgen...</link>"));
    EXPECT_EQ(Rows(), 0);
}

// Removing on the open tab moves transactions to the booked tab without a
// booking; deleting on the booked tab deletes them. The rule list makes and
// deletes rules; with nothing recognised the automatic booking says so.
// The list prints and writes itself as a CSV file.
TEST_F(BankingPageTest, RemoveDeleteRulesPrintAndCsv)
{
    ASSERT_TRUE(OpenPage());
    ASSERT_EQ(Rows(), 7);
    // "Aktualisieren" imports the next statement file: only its new line arrives.
    const std::string csv2 = "Datum;Betrag;Name;Zweck\r\n"
                             "20.05.2024;-46,00;Stadtwerke;Strom Juni\r\n"
                             "21.05.2024;250,00;Kunde Schulz;RE 2024-02\r\n";
    const CString path2 = m_folders.Path("umsaetze2.csv");
    QFile f2(QString::fromUtf8(path2.GetString()));
    ASSERT_TRUE(f2.open(QIODevice::WriteOnly));
    f2.write(csv2.data(), qint64(csv2.size()));
    f2.close();
    // The import dialog names the account's last file; the user chooses the
    // new one through "Datei wählen" and starts the import.
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_EQ(d.GetWindowTextString(), Cp("Ums\xC3\xA4tze importieren"));
        EXPECT_EQ(d.GetDlgItem(IDC_CSVI_HEAD)->GetWindowTextString(), "<h1><blue>Girokonto");
        EXPECT_EQ(d.GetDlgItem(IDC_CSVI_INFO)->GetWindowTextString().Find("<h1><blue>umsaetze.csv</blue>"), 0);
        TestDriver::PushFileDialogAnswer(path2);
        Click(d, IDC_CSVI_DATEI);
        EXPECT_EQ(d.GetDlgItem(IDC_CSVI_INFO)->GetWindowTextString().Find("<h1><blue>umsaetze2.csv</blue>"), 0);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        const QImage shot = RenderedPng(&d, "png/banking_refresh_import.png");
        ExpectDialogPicture(shot, d);
        Click(d, IDOK);
    });
    m_messages.clear();
    ASSERT_TRUE(Command(ID_BANKING_AKTUALISIEREN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 8; }));
    EXPECT_GE(RowOf("Kunde Schulz"), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("1 neuer Umsatz"), -1);
    {   // the account keeps the file for its next refresh
        CBankingKonto konto;
        ASSERT_TRUE(GetMainStore().LoadRecord(konto, m_kontoId));
        EXPECT_EQ(konto.m_csvImport.m_importDatei, path2);
    }
    // Back to the seven of the first statement for what follows.
    CBankingItem schulz = ItemOf("Kunde Schulz");
    schulz.SetStatus(0);
    ASSERT_TRUE(GetMainStore().SaveRecord(schulz));
    Page()->ShowTab(0);
    ASSERT_EQ(Rows(), 7);
    m_messages.clear();
    ASSERT_TRUE(Command(ID_BANKING_AUTOMATISCH));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 1; }));
    EXPECT_NE(m_messages[0].Find("Keine Ums"), -1);

    // Delete on the list: asked, then removed from the open list.
    Select({RowOf("Telefon AG", "April"), RowOf("Telefon AG", "Mai")});
    m_messages.clear();
    TestDriver::PressKey(VK_DELETE, false, false, false, &List());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 5; }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("entfernen"), -1);
    CBankingItem weg = ItemOf("Telefon AG", "April");
    EXPECT_TRUE(weg.IsGebucht());
    EXPECT_EQ(weg.m_gebuchtAuf, "");
    EXPECT_TRUE(All<CBuchung>().empty());

    // On the booked tab they are listed, and deleted for good.
    Page()->ShowTab(1);
    ASSERT_EQ(Rows(), 2);
    Select({0, 1});
    ASSERT_TRUE(Command(ID_BANKING_LOESCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 0; }));
    EXPECT_EQ(All<CBankingItem>().size(), 5u);
    Page()->ShowTab(0);

    // The rule list: a new rule by payer, then deleted again.
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_FALSE(RenderedPng(&d, "png/banking_regeln.png").isNull());
        Click(d, IDC_REGELN_NEU);
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(IDC_REGELN_LIST));
        EXPECT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemText(0, 0), "Strom");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_REGEL_NAME, "Strom");
        Click(d, IDC_REGEL_ERKENNUNG_BTN);
        Click(d, IDC_REGEL_BUCHEN_BTN);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDC_ERK_NAME_AN));
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_ERK_NAME)->IsWindowEnabled(); }));
        d.SetDlgItemText(IDC_ERK_NAME, "stadtwerke");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_RB_KONTO, "4240");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_REGELN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Total(3) == "<green>2 erkannt"; }));
    ASSERT_EQ(All<CRegel>().size(), 1u);
    EXPECT_EQ(All<CRegel>()[0].m_nameMuster, "stadtwerke");

    TestDriver::PushDialogAnswer([](CDialog& d) {
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(IDC_REGELN_LIST));
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        Click(d, IDC_REGELN_LOESCHEN);
        EXPECT_EQ(list->GetItemCount(), 0);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_REGELN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Total(3).IsEmpty(); }));
    EXPECT_TRUE(All<CRegel>().empty());

    // Forgetting: switched on with 6 months, then off again.
    CString link;
    TestDriver::PushDialogAnswer([&link](CDialog& d) {
        Click(d, IDC_REGELN_VERGESSEN);
        link = d.GetDlgItem(IDC_REGELN_VERGESSEN)->GetWindowTextString();
        d.PostMessage(WM_COMMAND, IDOK);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_VERGESSEN_MONATE)->IsWindowEnabled());
        TestDriver::Click(d.GetDlgItem(IDC_VERGESSEN_AN));
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_VERGESSEN_MONATE)->IsWindowEnabled(); }));
        d.SetDlgItemText(IDC_VERGESSEN_MONATE, "6");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_REGELN));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return CStammdaten().GetForgetMonth() == 6; }));
    ASSERT_TRUE(TestDriver::WaitUntil([&link] { return !link.IsEmpty(); }));
    EXPECT_NE(link.Find("nach 6 Monaten"), -1) << link.GetString();

    // Print: both print documents hold the list; the preview page shows.
    ASSERT_TRUE(Command(32777));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == kPrintPreviewPage; }));
    EXPECT_GE(g_DruckHoch.GetPageCount(), 1);
    EXPECT_GE(g_DruckQuer.GetPageCount(), 1);

    // CSV: the rows as the list shows them.
    ASSERT_TRUE(OpenPage());
    const CString csv = m_folders.Path("umsaetze_export.csv");
    TestDriver::PushFileDialogAnswer(csv);
    m_messages.clear();
    ASSERT_TRUE(Command(32851));
    // The list says that it wrote the file once it is complete.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 1; }));
    QFile f(QString::fromUtf8(csv.GetString()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Stadtwerke Strom Juni"));
    EXPECT_TRUE(text.contains("-46,00 EUR"));
}

// A collective booking on an account booked with another EU country's VAT:
// the dialog asks for the country and books with its rate.
TEST_F(BankingPageTest, CollectiveBookingOnAnEuAccountAsksTheCountry)
{
    CKonto eu;
    eu.m_nummer = 8338;
    eu.m_art = CKonto::ART_EINNAHME;
    eu.m_bezeichnung = "Erl\xF6se EU";
    eu.m_euUstAnderesLand = 1;
    ASSERT_TRUE(GetMainStore().InsertRecord(eu, true));
    ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    int belgien = -1;
    for (int i = 0; i < EuLandArray::kCountries; ++i)
        if (FormatEuLand(i) == "Belgien (BE)")
            belgien = i;
    ASSERT_GE(belgien, 0);

    ASSERT_TRUE(OpenPage());
    Select({RowOf("Telefon AG", "April"), RowOf("Telefon AG", "Mai")});
    m_messages.clear();
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SAMMEL_KONTO, "8338");
        TestDriver::PushPopupMenuChoice("Belgien (BE)");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 5; }));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find(Cp("EU-Land")), -1);
    const std::vector<CBuchung> b = All<CBuchung>();
    ASSERT_EQ(b.size(), 2u);
    for (const CBuchung& x : b) {
        EXPECT_EQ(x.m_gegenkonto, 8338);
        EXPECT_EQ(x.m_euLand, belgien);
        EXPECT_EQ(x.m_ustSatz, GetEuLandArray().FindById(belgien).m_standard);
    }
}

// The store refuses the second of two collective bookings (its record ids
// run out after the first): the first transaction is booked, the second
// stays open and unchanged in the file, and the page says so.
TEST_F(BankingPageTest, ACollectiveBookingTheStoreRefusesLeavesItsTransactionOpen)
{
    ASSERT_TRUE(OpenPage());
    const CBankingItem mai = ItemOf("Telefon AG", "Mai");
    Select({RowOf("Telefon AG", "April"), RowOf("Telefon AG", "Mai")});
    {   // the header's next record id: the last one there is
        QFile f(QString::fromUtf8(GetMainStore().GetFileName().GetString()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(4));
        ASSERT_EQ(f.write("\xFE\xFF\xFF\xFF", 4), 4);
    }
    m_messages.clear();
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_SAMMEL_KONTO, "4920");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] {
        return std::any_of(m_messages.begin(), m_messages.end(),
                           [](const CString& m) { return m.Find("nicht gebucht") >= 0; });
    }));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 6; }));
    EXPECT_EQ(RowOf("Telefon AG", "April"), -1);
    EXPECT_GE(RowOf("Telefon AG", "Mai"), 0);

    ActivateDataFile(GetMainStore().GetFileName());
    const std::vector<CBuchung> b = All<CBuchung>();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].m_umsatzId, int32_t(ItemOf("Telefon AG", "April").GetId()));
    EXPECT_EQ(b[0].m_betrag, -3000);
    EXPECT_TRUE(ItemOf("Telefon AG", "April").IsGebucht());
    const CBankingItem nachher = ItemOf("Telefon AG", "Mai");
    EXPECT_FALSE(nachher.IsGebucht());
    EXPECT_EQ(nachher.m_gebuchterBetrag, mai.m_gebuchterBetrag);
    EXPECT_EQ(nachher.m_gebuchtAuf, mai.m_gebuchtAuf);
    EXPECT_EQ(nachher.m_betrag, mai.m_betrag);
}

// The bank-account popup of the rule editor: dismissing it changes
// nothing, "Alle Bankkonten" turns the filter off, an account turns it on;
// the rule in the data file shows each.
// A rule made from a transaction has no booking account yet: the editor's
// booking summary has the hint picture before it; once an account is
// chosen the picture goes and the summary starts where it stood.
TEST_F(BankingPageTest, TheRuleEditorShowsTheHintWhileNoAccountIsChosen)
{
    ASSERT_TRUE(OpenPage());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return RowOf("Stadtwerke", "Mai") >= 0; }));
    Select({RowOf("Stadtwerke", "Mai")});
    struct Stand { bool shown = false; CRect bild, summary; int ink = 0; };
    Stand ohne, mit;
    const auto look = [](CDialog& d, const char* png, Stand& s) {
        CWnd* bild = d.GetDlgItem(IDC_REGEL_HINWEIS);
        ASSERT_NE(bild, nullptr);
        const QImage picture = RenderedPng(&d, png);
        ASSERT_FALSE(picture.isNull());
        s.shown = bild->IsWindowVisible() != FALSE;
        bild->GetWindowRect(&s.bild);
        d.ScreenToClient(&s.bild);
        d.GetDlgItem(IDC_REGEL_BUCHUNG)->GetWindowRect(&s.summary);
        d.ScreenToClient(&s.summary);
        // The picture's pixels: what differs from the dialog's background.
        const QColor back = ToQColor(DialogBackground(dynamic_cast<CNewDialog&>(d)));
        for (int y = s.bild.top; y < s.bild.bottom; ++y)
            for (int x = s.bild.left; x < std::min(s.bild.right, s.summary.left); ++x)
                s.ink += picture.valid(x, y) && picture.pixelColor(x, y) != back ? 1 : 0;
    };
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        look(d, "png/banking_regel_ohne_konto.png", ohne);
        Click(d, IDC_REGEL_BUCHEN_BTN);
        look(d, "png/banking_regel_mit_konto.png", mit);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    TestDriver::PushDialogAnswer([](CDialog& d) {
        d.SetDlgItemText(IDC_RB_KONTO, "4240");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_REGEL_AUS_UMSATZ));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !mit.summary.IsRectEmpty(); }));
    EXPECT_TRUE(ohne.shown);
    EXPECT_GT(ohne.summary.left, ohne.bild.right);   // the summary after the picture
    EXPECT_GT(ohne.ink, ohne.bild.Width());          // the picture is drawn
    EXPECT_FALSE(mit.shown);
    EXPECT_EQ(mit.summary.left, mit.bild.left);      // the summary where the picture stood
    EXPECT_EQ(mit.summary.right, ohne.summary.right);
    EXPECT_TRUE(All<CRegel>().empty());   // cancelled
}

TEST_F(BankingPageTest, TheRuleEditorsBankAccountPopupChangesOnlyWhatIsChosen)
{
    CRegel regel;
    regel.Init();
    regel.m_name = "Strom";
    regel.m_nameAktiv = 1;
    regel.m_nameMuster = "Stadtwerke";
    regel.m_kontoFilter = 1;
    regel.m_kontoId = int32_t(m_kontoId);
    regel.m_hauptKonto = 4240;
    ASSERT_TRUE(GetMainStore().InsertRecord(regel, true));
    ASSERT_TRUE(OpenPage());
    struct Case {
        const char* what;
        const char* choice;   // nullptr: the popup is dismissed
        int32_t filter, konto;
    };
    const Case kCases[] = {
        {"dismissed with a filter on", nullptr, 1, int32_t(m_kontoId)},   // the fault: it switched the filter off
        {"all bank accounts", "Alle Bankkonten", 0, 0},
        {"dismissed with the filter off", nullptr, 0, 0},
        {"the account", "Girokonto", 1, int32_t(m_kontoId)},
    };
    for (const Case& c : kCases) {
        CString summary;
        TestDriver::PushDialogAnswer([](CDialog& list) {
            auto* rows = dynamic_cast<CListCtrl*>(list.GetDlgItem(IDC_REGELN_LIST));
            rows->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            Click(list, IDC_REGELN_BEARBEITEN);
            list.PostMessage(WM_COMMAND, IDOK);
        });
        TestDriver::PushDialogAnswer([&c, &summary](CDialog& d) {
            if (c.choice)
                TestDriver::PushPopupMenuChoice(c.choice);
            else
                TestDriver::PushPopupMenuAnswer(0);
            Click(d, IDC_REGEL_BANKKONTO);
            summary = d.GetDlgItem(IDC_REGEL_BANKKONTO)->GetWindowTextString();
            d.PostMessage(WM_COMMAND, IDOK);
        });
        ASSERT_TRUE(Command(ID_BANKING_REGELN)) << c.what;
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return !summary.IsEmpty(); })) << c.what;
        EXPECT_NE(summary.Find(c.filter ? "Girokonto" : "alle Bankkonten"), -1)
            << c.what << ": " << summary.GetString();
        const std::vector<CRegel> r = All<CRegel>();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].m_kontoFilter, c.filter) << c.what;
        EXPECT_EQ(r[0].m_kontoId, c.konto) << c.what;
        EXPECT_EQ(r[0].m_nameMuster, "Stadtwerke") << c.what;
    }
}

// The rule's booking dialog: both accounts through "Wählen", a fixed fee
// text that lands in the fee booking; then an EU income account whose
// country is chosen through the link and by a code typed into the VAT field.
TEST_F(BankingPageTest, TheRuleBookingDialogTakesChosenAccountsAFeeTextAndAnEuCountry)
{
    AddKonto(8338, CKonto::ART_EINNAHME, "Erl\xF6se EU", 0);
    {
        CKonto eu;
        while (eu.ReadNext() && eu.m_nummer != 8338) {
        }
        ASSERT_EQ(eu.m_nummer, 8338);
        eu.m_euUstAnderesLand = 1;
        ASSERT_TRUE(GetMainStore().SaveRecord(eu));
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    }
    ASSERT_TRUE(OpenPage());
    const auto ruleEditor = [](const char* name) {
        return [name](CDialog& d) {
            d.SetDlgItemText(IDC_REGEL_NAME, name);
            Click(d, IDC_REGEL_ERKENNUNG_BTN);
            Click(d, IDC_REGEL_BUCHEN_BTN);
            d.PostMessage(WM_COMMAND, IDOK);
        };
    };
    const auto byPayer = [](CDialog& d) {
        TestDriver::Click(d.GetDlgItem(IDC_ERK_NAME_AN));
        EXPECT_TRUE(TestDriver::WaitUntil([&d] { return d.GetDlgItem(IDC_ERK_NAME)->IsWindowEnabled(); }));
        d.PostMessage(WM_COMMAND, IDOK);
    };

    // The supplier's debit carries the bank's charge: amount and fee apart.
    Select({RowOf("Lieferant Nord")});
    TestDriver::PushDialogAnswer(ruleEditor("Nord"));
    TestDriver::PushDialogAnswer(byPayer);
    TestDriver::PushDialogAnswer([](CDialog& d) {
        EXPECT_TRUE(d.GetDlgItem(IDC_RB_GKONTO)->IsWindowVisible());   // amount and fees apart
        EXPECT_TRUE(d.GetDlgItem(IDC_RB_HINWEIS)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(IDC_RB_FIX)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(IDC_RB_GTEXT)->IsWindowVisible());
        TestDriver::PushDialogAnswer(PickKonto("4930"));
        Click(d, IDC_RB_WAEHLEN);
        TestDriver::PushDialogAnswer(PickKonto("4970"));
        Click(d, IDC_RB_GWAEHLEN);
        EXPECT_EQ(d.GetDlgItem(IDC_RB_KONTO)->GetWindowTextString(), "4930 B\xFCrobedarf");
        EXPECT_EQ(d.GetDlgItem(IDC_RB_GKONTO)->GetWindowTextString(), "4970 Nebenkosten des Geldverkehrs");
        ChooseEntry(d, IDC_RB_GTEXTART, 3);   // "Text festlegen"
        ASSERT_TRUE(d.GetDlgItem(IDC_RB_GTEXT)->IsWindowVisible());
        d.SetDlgItemText(IDC_RB_GTEXT, "Bankgeb\xFChr Nord");
        EXPECT_FALSE(d.GetDlgItem(IDC_RB_EULAND)->IsWindowVisible());
        const QImage shot = RenderedPng(&d, "png/banking_regel_buchen_gebuehr.png");
        ExpectPanelDialogPicture(shot, d, IDC_RB_GTEXTART);
        // The fee text field is drawn where it stands: its inside is the edit's white.
        CRect edit;
        d.GetDlgItem(IDC_RB_GTEXT)->GetClientRect(&edit);
        EXPECT_EQ(ColourAt(shot, &d, d.GetDlgItem(IDC_RB_GTEXT), CPoint(edit.right - 4, edit.CenterPoint().y)),
                  QColor(Qt::white));
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_REGEL_AUS_UMSATZ));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return All<CRegel>().size() == 1; }));
    {
        const CRegel r = All<CRegel>()[0];
        EXPECT_EQ(r.m_hauptKonto, 4930);
        EXPECT_EQ(r.m_hauptUstSatz, 1900);
        EXPECT_EQ(r.m_gebuehrKonto, 4970);
        EXPECT_EQ(r.m_gebuehrUstSatz, 0);
        EXPECT_EQ(r.m_gebuehrTextArt, CRegel::TEXT_FEST);
        EXPECT_EQ(r.m_gebuehrText, "Bankgeb\xFChr Nord");
    }
    // Booked by the rule: the fixed text lands in the fee booking.
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Total(3) == "<green>1 erkannt"; })) << Total(3).GetString();
    ASSERT_TRUE(Command(ID_BANKING_AUTOMATISCH));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return ItemOf("Lieferant Nord").IsGebucht(); }));
    std::vector<std::pair<int32_t, CString>> gebucht;
    for (const CBuchung& b : All<CBuchung>())
        gebucht.emplace_back(b.m_gegenkonto, b.m_text);
    ASSERT_EQ(gebucht.size(), 2u);
    EXPECT_EQ(gebucht[0].first, 4930);
    EXPECT_EQ(gebucht[1], (std::pair<int32_t, CString>{4970, "Bankgeb\xFChr Nord"}));

    // An income on the EU account: the country through the link, then a
    // code typed into the VAT field.
    const int belgien = EuIndex("BE"), oesterreich = EuIndex("AT");
    ASSERT_GE(belgien, 0);
    ASSERT_GE(oesterreich, 0);
    Select({RowOf("Kunde Meier")});
    CString link, satz;
    TestDriver::PushDialogAnswer(ruleEditor("Meier"));
    TestDriver::PushDialogAnswer(byPayer);
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TypeAndLeave(d, IDC_RB_KONTO, "8338");
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_RB_EULAND)->IsWindowVisible(); }));
        EXPECT_EQ(d.GetDlgItem(IDC_RB_EULAND)->GetWindowTextString(), Cp("<link><red>Kein EU-Land</red></link>"));
        TestDriver::PushPopupMenuChoice("Belgien (BE)");
        ClickLinkOf(d, IDC_RB_EULAND);
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            return d.GetDlgItem(IDC_RB_EULAND)->GetWindowTextString() == "<link>Belgien (BE)</link>";
        }));
        TypeAndLeave(d, IDC_RB_UST, "at");
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            return d.GetDlgItem(IDC_RB_EULAND)->GetWindowTextString().Find("(AT)") >= 0;
        }));
        link = d.GetDlgItem(IDC_RB_EULAND)->GetWindowTextString();
        satz = d.GetDlgItem(IDC_RB_UST)->GetWindowTextString();
        const QImage shot = RenderedPng(&d, "png/banking_regel_buchen_eu.png");
        ExpectPanelDialogPicture(shot, d, IDC_RB_TEXTART);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_REGEL_AUS_UMSATZ));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return All<CRegel>().size() == 2; }));
    const CRegel eu = All<CRegel>()[1];
    EXPECT_EQ(eu.m_hauptKonto, 8338);
    EXPECT_EQ(eu.m_euLand, oesterreich);
    EXPECT_EQ(eu.m_hauptUstSatz, GetEuLandArray().FindById(oesterreich).m_standard);
    EXPECT_NE(satz.Find("20"), -1) << satz.GetString();
    EXPECT_EQ(link, Cp("<link>\xC3\x96sterreich (AT)</link>")) << link.GetString();
}

// The collective booking with a fee: the main account through "Auswahl",
// the fee account typed, which brings its own rate of 19 %; the fee
// booking carries it. The dialog is taller than one without fees.
TEST_F(BankingPageTest, CollectiveBookingTakesTheFeeAccountsRate)
{
    AddKonto(4980, CKonto::ART_AUSGABE, "Bankspesen", 1900);
    ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    ASSERT_TRUE(OpenPage());

    // Without fees first, to compare the heights.
    int ohneHoehe = 0;
    Select({RowOf("Telefon AG", "April"), RowOf("Telefon AG", "Mai")});
    TestDriver::PushDialogAnswer([&ohneHoehe](CDialog& d) {
        EXPECT_NE(d.GetDlgItem(IDC_SAMMEL_ANZAHL)->GetWindowTextString().Find(Cp("2 Ums\xC3\xA4tze")), -1);
        EXPECT_FALSE(d.GetDlgItem(IDC_SAMMEL_GEBUEHR)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(IDC_SAMMEL_GAUSWAHL)->IsWindowVisible());
        CRect r;
        d.GetWindowRect(&r);
        ohneHoehe = r.Height();
        const QImage shot = RenderedPng(&d, "png/banking_sammel_ohne_gebuehr.png");
        ExpectSammelPicture(shot, d);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ohneHoehe > 0; }));

    Select({RowOf("Lieferant Nord"), RowOf("Papierladen"), RowOf("Telefon AG", "April")});
    int mitHoehe = 0;
    CString gust;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_TRUE(d.GetDlgItem(IDC_SAMMEL_GEBUEHR)->IsWindowVisible());
        EXPECT_NE(d.GetDlgItem(IDC_SAMMEL_ANZAHL)->GetWindowTextString().Find(Cp("3 Ums\xC3\xA4tze")), -1);
        TestDriver::PushDialogAnswer(PickKonto("4930"));
        ClickLinkOf(d, IDC_SAMMEL_AUSWAHL);
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            return d.GetDlgItem(IDC_SAMMEL_KONTO)->GetWindowTextString() == "4930 B\xFCrobedarf";
        }));
        TypeAndLeave(d, IDC_SAMMEL_GEBUEHR, "4980");
        ASSERT_TRUE(TestDriver::WaitUntil(
            [&] { return d.GetDlgItem(IDC_SAMMEL_GUST)->GetWindowTextString().Find("19") >= 0; }));
        gust = d.GetDlgItem(IDC_SAMMEL_GUST)->GetWindowTextString();
        CRect r;
        d.GetWindowRect(&r);
        mitHoehe = r.Height();
        const QImage shot = RenderedPng(&d, "png/banking_sammel_gebuehr.png");
        ExpectSammelPicture(shot, d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 4; }));
    EXPECT_GT(mitHoehe, ohneHoehe);
    EXPECT_NE(gust.Find("19"), -1) << gust.GetString();

    ActivateDataFile(GetMainStore().GetFileName());
    std::vector<std::tuple<int32_t, int32_t, int32_t>> gebucht;   // account, amount, VAT rate
    for (const CBuchung& b : All<CBuchung>())
        gebucht.emplace_back(b.m_gegenkonto, b.m_betrag, b.m_ustSatz);
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> soll = {
        {4930, -10000, 1900}, {4980, -250, 1900}, {4930, -2380, 1900}, {4930, -3000, 1900}};
    EXPECT_EQ(gebucht, soll);
    EXPECT_EQ(ItemOf("Lieferant Nord").m_gebuchtAuf, "4930,4980");
}

// The collective booking on an EU income account: the link appears once the
// account is typed, a code typed into the VAT field chooses the country,
// and OK asks nothing more.
TEST_F(BankingPageTest, CollectiveBookingTakesATypedCountryCode)
{
    AddKonto(8338, CKonto::ART_EINNAHME, "Erl\xF6se EU", 0);
    {
        CKonto eu;
        while (eu.ReadNext() && eu.m_nummer != 8338) {
        }
        eu.m_euUstAnderesLand = 1;
        ASSERT_TRUE(GetMainStore().SaveRecord(eu));
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    }
    const int belgien = EuIndex("BE");
    ASSERT_GE(belgien, 0);
    ASSERT_TRUE(OpenPage());
    Select({RowOf("Kunde Meier"), RowOf("Papierladen")});
    m_messages.clear();
    CString link;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_SAMMEL_EULAND)->IsWindowVisible());
        TypeAndLeave(d, IDC_SAMMEL_KONTO, "8338");
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return d.GetDlgItem(IDC_SAMMEL_EULAND)->IsWindowVisible(); }));
        TypeAndLeave(d, IDC_SAMMEL_UST, "be");
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            return d.GetDlgItem(IDC_SAMMEL_EULAND)->GetWindowTextString() == "<link>Belgien (BE)</link>";
        }));
        link = d.GetDlgItem(IDC_SAMMEL_EULAND)->GetWindowTextString();
        const QImage shot = RenderedPng(&d, "png/banking_sammel_eu.png");
        ExpectSammelPicture(shot, d);
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 5; }));
    EXPECT_TRUE(m_messages.empty()) << m_messages[0].GetString();
    const std::vector<CBuchung> b = All<CBuchung>();
    ASSERT_EQ(b.size(), 2u);
    for (const CBuchung& x : b) {
        EXPECT_EQ(x.m_gegenkonto, 8338);
        EXPECT_EQ(x.m_euLand, belgien);
        EXPECT_EQ(x.m_ustSatz, GetEuLandArray().FindById(belgien).m_standard);
    }
}

// In the internal mode the manual booking proposes the receipt number
// found in the purpose; the booking keeps it.
TEST_F(BankingPageTest, TheInternalModeTakesTheReceiptNumberFromThePurpose)
{
    CBankingItem shop;
    shop.m_kontoId = int32_t(m_kontoId);
    shop.m_quelle = CBankingItem::QUELLE_CSV;
    shop.m_datum = CDatum(15, 5, 2024);
    shop.m_betrag = 5950;
    shop.m_waehrung = "EUR";
    shop.m_name = "Shop";
    shop.m_verwendung = "Bestellung pmr345678";
    ASSERT_TRUE(GetMainStore().InsertRecord(shop, true));
    SetInternModus(true);
    ASSERT_TRUE(OpenPage());
    Select({RowOf("Shop")});
    CString beleg;
    TestDriver::PushDialogAnswer([&beleg](CDialog& d) {
        beleg = d.GetDlgItem(IDC_BE_BELEG)->GetWindowTextString();
        d.SetDlgItemText(IDC_BE_KONTO, "8400");
        d.PostMessage(WM_COMMAND, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([] { return ItemOf("Shop").IsGebucht(); }));
    SetInternModus(false);
    EXPECT_EQ(beleg, "345678");
    const std::vector<CBuchung> b = All<CBuchung>();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].m_belegnummer, 345678);
}

// The list sorts by a column's values when its header is clicked: the
// transaction the user selected stays selected wherever it goes, and the
// CSV file holds the rows as they stand after the sort.
TEST_F(BankingPageTest, SortingKeepsTheSelectedTransactionAndTheCsvFollowsTheRows)
{
    ASSERT_TRUE(OpenPage());
    ASSERT_EQ(Rows(), 7);
    const DWORD meier = ItemOf("Kunde Meier").GetId();
    Select({RowOf("Kunde Meier")});
    const auto clickHeader = [this](int column) {
        CRect rect;
        ASSERT_TRUE(List().GetHeaderCtrl()->GetItemRect(column, &rect));
        TestDriver::ClickAt(List().GetHeaderCtrl(), rect.CenterPoint());
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return List().GetSortColumn() == column; }));
    };
    const auto shownIds = [this] {
        std::vector<DWORD> ids;
        for (int r = 0; r < Rows(); ++r)
            ids.push_back(DWORD(List().GetItemData(r)));
        return ids;
    };
    const auto idsOf = [](std::initializer_list<std::pair<const char*, const char*>> items) {
        std::vector<DWORD> ids;
        for (const auto& [name, zweck] : items)
            ids.push_back(ItemOf(name, zweck).GetId());
        return ids;
    };
    const auto selectedId = [this] {
        const int row = List().GetNextSelected(nullptr);
        return List().GetSelectedCount() == 1 && row >= 0 ? DWORD(List().GetItemData(row)) : 0;
    };
    struct Fall {
        int column;
        std::vector<DWORD> order;
    };
    const Fall faelle[] = {
        // The amount without the charge: -100,00 before -46,00.
        {4, idsOf({{"Lieferant Nord", ""}, {"Stadtwerke", "Juni"}, {"Stadtwerke", "Mai"}, {"Telefon AG", "Mai"},
                   {"Telefon AG", "April"}, {"Papierladen", ""}, {"Kunde Meier", ""}})},
        // Name and purpose as text.
        {2, idsOf({{"Kunde Meier", ""}, {"Lieferant Nord", ""}, {"Papierladen", ""}, {"Stadtwerke", "Juni"},
                   {"Stadtwerke", "Mai"}, {"Telefon AG", "April"}, {"Telefon AG", "Mai"}})},
        {0, idsOf({{"Lieferant Nord", ""}, {"Kunde Meier", ""}, {"Papierladen", ""}, {"Telefon AG", "April"},
                   {"Telefon AG", "Mai"}, {"Stadtwerke", "Mai"}, {"Stadtwerke", "Juni"}})},
    };
    for (const Fall& f : faelle) {
        clickHeader(f.column);
        EXPECT_EQ(shownIds(), f.order) << "column " << f.column;
        EXPECT_EQ(selectedId(), meier) << "column " << f.column;
    }
    // The command acts on the transaction that stays selected.
    clickHeader(4);
    ASSERT_EQ(selectedId(), meier);
    CString details;
    TestDriver::PushDialogAnswer([&details](CDialog& d) {
        details = d.GetDlgItem(IDC_DETAILS_TEXT)->GetWindowTextString();
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
    ASSERT_TRUE(Command(ID_BANKING_DETAILS));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !details.IsEmpty(); }));
    EXPECT_NE(details.Find("RE 2024-01"), -1) << details.GetString();

    // The file: the titles, then every row in the order shown, a cell's
    // second line after a blank.
    const CString csv = m_folders.Path("sortiert.csv");
    TestDriver::PushFileDialogAnswer(csv);
    m_messages.clear();
    ASSERT_TRUE(Command(32851));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_messages.size() == 1; }));
    QFile f(QString::fromUtf8(csv.GetString()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), Rows() + 2);   // titles, rows, and nothing after the last line end
    EXPECT_TRUE(lines.back().isEmpty());
    const CString sep = GetCsvSeparator();
    for (int r = -1; r < Rows(); ++r) {
        CString expected;
        for (int c = 0; c < List().GetColumnCount(); ++c) {
            CString cell = r < 0 ? List().GetColumnTitle(c) : List().GetItemText(r, c);
            cell.Replace('\n', ' ');
            expected += (c > 0 ? sep : CString()) + cell;
        }
        EXPECT_EQ(CString(lines[r + 1].chopped(1).toStdString()), expected) << "row " << r;
    }
    EXPECT_NE(lines[1].indexOf("Lieferant Nord Rechnung 4711"), -1);
    EXPECT_NE(lines[7].indexOf("119,00 EUR"), -1);
}

// "Aktualisieren" with a statement file of more lines than any bank writes:
// refused naming the file, the dialog stays open, and the list and the data
// file stay as they were, byte for byte.
TEST_F(BankingPageTest, AStatementFileBeyondTheLimitChangesNothing)
{
    ASSERT_TRUE(OpenPage());
    ASSERT_EQ(Rows(), 7);
    std::string csv = "Datum;Betrag;Name;Zweck\r\n";
    csv.reserve(size_t(kMaxAuszugZeilen) * 40);
    char line[64];
    for (int i = 0; i < kMaxAuszugZeilen; ++i) {   // one line more than the limit, the heading counted
        std::snprintf(line, sizeof line, "%02d.05.2024;-%d,00;Markt;Kauf %d\r\n", 1 + i % 31, 1 + i % 97, i);
        csv += line;
    }
    const CString path = m_folders.Path("alle_umsaetze.csv");
    QFile f(QString::fromUtf8(path.GetString()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv.data(), qint64(csv.size()));
    f.close();
    const auto datenBytes = [] {
        QFile daten(QString::fromUtf8(GetMainStore().GetFileName().GetString()));
        return daten.open(QIODevice::ReadOnly) ? daten.readAll() : QByteArray();
    };
    const QByteArray vorher = datenBytes();
    ASSERT_FALSE(vorher.isEmpty());
    bool offen = false;
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        TestDriver::PushFileDialogAnswer(path);
        Click(d, IDC_CSVI_DATEI);
        Click(d, IDOK);
        offen = d.GetSafeHwnd() && d.IsWindowVisible();   // a refused file keeps the dialog open
        if (offen)
            Click(d, IDCANCEL);
    });
    m_messages.clear();
    ASSERT_TRUE(Command(ID_BANKING_AKTUALISIEREN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return !m_messages.empty(); }));
    EXPECT_TRUE(offen);
    CString grund, want;
    FormatStringId(grund, 29319, path.GetString());
    FormatStringId(want, 29962, grund);
    EXPECT_EQ(m_messages, std::vector<CString>{want});
    EXPECT_EQ(Rows(), 7);
    EXPECT_TRUE(datenBytes() == vorher);
}

// A statement in several currencies, as a PayPal or a currency account
// sends it: the totals add up the book's currency alone, each other
// currency on a line of its own; booking a transaction in dollars names
// its figure and proposes no euros, a typed "USD" is refused, and the
// euros typed book the transaction whole.
TEST_F(BankingPageTest, OtherCurrenciesAreSummedApartAndBookedInEuros)
{
    AddKonto(1210, CKonto::ART_FINANZ, "Devisen", 0);
    ASSERT_TRUE(GetKontenVerzeichnis().Reload());
    CBankingKonto konto;
    konto.m_art = CBankingKonto::ART_CSV;
    konto.SetBezeichnung("Devisenkonto");
    konto.m_buchungskonto = 1210;
    CsvImportDef& def = konto.m_csvImport;
    def.m_feldtrenner = ";";
    def.m_kopfzeilen = 1;
    def.m_format.m_spalten[CsvFormat::SLOT_DATUM] = 0;
    def.m_format.m_spalten[CsvFormat::SLOT_BETRAG] = 1;
    def.m_format.m_spalten[CsvFormat::SLOT_WAEHRUNG] = 2;
    def.m_format.m_spalten[CsvFormat::SLOT_GEBUEHR] = 3;
    def.m_format.m_spalten[CsvFormat::SLOT_NAME] = 4;
    def.m_format.m_spalten[CsvFormat::SLOT_VERWENDUNG] = 5;
    ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
    // Euros written three ways and once not at all; dollars twice, one
    // with a fee; francs once.
    const std::string csv = "Datum;Betrag;W\xE4hrung;Geb\xFChr;Name;Zweck\r\n"
                            "02.05.2024;-100,00;EUR;;Lieferant S\xFC" "d;Rechnung 17\r\n"
                            "03.05.2024;-12,50;USD;-1,00;Software Inc;Lizenz Mai\r\n"
                            "04.05.2024;250,00;eur;;Kunde Berg;RE 2024-07\r\n"
                            "05.05.2024;-40,00;USD;;Hosting LLC;Server Mai\r\n"
                            "06.05.2024;-20,00;CHF;;Kiosk Basel;Zeitung\r\n"
                            "07.05.2024;-5,00;;;B\xE4" "ckerei;Br\xF6tchen\r\n"
                            "08.05.2024;-3,20;\x80;;Post;Porto\r\n";
    const CString path = m_folders.Path("devisen.csv");
    QFile f(QString::fromUtf8(path.GetString()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv.data(), qint64(csv.size()));
    f.close();
    CUmsatzImport import(konto);
    import.SetPath(path);
    ASSERT_TRUE(import.Import());
    ASSERT_EQ(import.GetNeue(), 7);
    ASSERT_TRUE(GetMainStore().SaveRecord(konto));
    CBankingDlg::s_KontoId = int32_t(konto.GetId());
    ASSERT_TRUE(OpenPage());
    ASSERT_EQ(Rows(), 7);

    // 250,00 - 100,00 - 5,00 - 3,20 euros; the francs and the dollars by code.
    EXPECT_EQ(Total(4), "141,80 EUR\n<red>-20,00 CHF\n<red>-52,50 USD");
    EXPECT_EQ(Total(5), "0,00 EUR\n\n<red>-1,00 USD");
    auto* bar = dynamic_cast<CColumnWnd*>(Page()->GetDlgItem(IDC_BANKING_SUMMEN));
    ASSERT_NE(bar, nullptr);
    const CRect summen = ClientRectOf(Page(), bar);
    EXPECT_GE(summen.Height(), bar->GetHeightForLines(3));   // the bar grew for the lines
    const QImage page = RenderedPng(Page(), "png/banking_waehrungen.png");
    ASSERT_FALSE(page.isNull());
    // Every line is drawn: the euros in the text colour on the first, the
    // negative francs and dollars in red on the lines below, each in the
    // amount column.
    CRect spalte;
    ASSERT_TRUE(List().GetHeaderCtrl()->GetItemRect(4, &spalte));
    const int zeile = summen.Height() / 3;
    const CRect oben(summen.left + spalte.left, summen.top + 2, summen.left + spalte.right, summen.top + zeile);
    const CRect unten(oben.left, summen.top + zeile, oben.right, summen.bottom - 1);
    EXPECT_GT(InkIn(page, oben, bar->m_background), 20);
    EXPECT_FALSE(HasColourNear(page, oben, RGB(192, 0, 0)));
    EXPECT_TRUE(HasColourNear(page, unten, RGB(192, 0, 0)));
    EXPECT_GT(InkIn(page, unten, bar->m_background), 40);

    // The dollars by hand.
    const CBankingItem software = ItemOf("Software Inc");
    ASSERT_EQ(software.m_waehrung, "USD");
    Select({RowOf("Software Inc")});
    CString betrag, hinweis;
    bool hinweisGezeigt = false, ausgabe = false, abgelehnt = false;
    m_messages.clear();
    TestDriver::PushDialogAnswer([&](CDialog& d) {
        betrag = d.GetDlgItem(IDC_BE_BETRAG)->GetWindowTextString();
        CWnd* note = d.GetDlgItem(IDC_BE_FREMDWAEHRUNG);
        hinweis = note->GetWindowTextString();
        hinweisGezeigt = note->IsWindowVisible();
        ausgabe = dynamic_cast<CMyTabCtrl*>(d.GetDlgItem(IDC_BE_TYP))->m_selected == 1;
        const QImage shot = RenderedPng(&d, "png/banking_buchen_usd.png");
        ExpectDialogPicture(shot, d);
        const CRect r = ClientRectOf(&d, note);
        EXPECT_GT(InkIn(shot, r, DialogBackground(dynamic_cast<CNewDialog&>(d))), 40);
        // The note lies between the form and the buttons, clear of both.
        EXPECT_GE(r.top, ClientRectOf(&d, d.GetDlgItem(IDC_BE_TEXT)).bottom);
        EXPECT_LE(r.bottom, ClientRectOf(&d, d.GetDlgItem(IDC_BE_LERNEN)).top);
        // The frame line above the buttons runs below the check box.
        const int linie = dynamic_cast<CNewDialog&>(d).m_bottomBar.top;
        EXPECT_LE(ClientRectOf(&d, d.GetDlgItem(IDC_BE_LERNEN)).bottom, linie);
        EXPECT_LT(linie, ClientRectOf(&d, d.GetDlgItem(IDOK)).top);
        d.SetDlgItemText(IDC_BE_KONTO, "4930");
        d.SetDlgItemText(IDC_BE_BETRAG, "12,50 USD");   // dollars are no euros
        Click(d, IDOK);
        abgelehnt = d.IsWindowVisible() && m_messages.size() == 1;
        d.SetDlgItemText(IDC_BE_BETRAG, "11,53");
        Click(d, IDOK);
    });
    ASSERT_TRUE(Command(ID_BANKING_BUCHEN));
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return ItemOf("Software Inc").IsGebucht(); }));
    EXPECT_EQ(betrag, "0,00 EUR");
    EXPECT_TRUE(hinweisGezeigt);
    EXPECT_EQ(hinweis, Cp("<b>Umsatz in USD:</b> -12,50 USD, Geb\xC3\xBChr -1,00 USD. Bitte geben Sie den Betrag in EUR ein."));
    EXPECT_TRUE(ausgabe);
    EXPECT_TRUE(abgelehnt);
    ASSERT_EQ(m_messages.size(), 1u) << (m_messages.empty() ? "" : m_messages.back().GetString());   // the refused dollars; no "Buchungsbetrag zu hoch"
    EXPECT_NE(m_messages[0].Find("12,50 USD"), -1) << m_messages[0].GetString();
    std::vector<CBuchung> buchungen;
    for (const CBuchung& b : All<CBuchung>())
        if (b.m_umsatzId == int32_t(software.GetId()))
            buchungen.push_back(b);
    ASSERT_EQ(buchungen.size(), 1u);
    EXPECT_EQ(buchungen[0].m_betrag, -1153);
    EXPECT_EQ(buchungen[0].m_gegenkonto, 4930);
    const CBankingItem gebucht = ItemOf("Software Inc");
    EXPECT_EQ(gebucht.m_gebuchterBetrag, -1153);
    EXPECT_EQ(gebucht.m_gebuchtAuf, "4930");
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 6; }));
    EXPECT_EQ(Total(4), "141,80 EUR\n<red>-20,00 CHF\n<red>-40,00 USD");
    EXPECT_EQ(Total(5), "0,00 EUR\n\n");
}
