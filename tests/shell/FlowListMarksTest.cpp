// Marks belong to the rows the user marked: when a page fills its list
// again (another period, a booking of marked transactions, a deletion of
// many rows, a view switch), the marks go with the old rows, and a delete
// or a booking that follows acts on nothing the user did not mark.
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "cashbook/BuchenDlg.h"
#include "cashbook/Buchung.h"
#include "cashbook/JournalDlg.h"
#include "controls/ColumnWnd.h"
#include "controls/MultiListCtrl.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "documents/PdfWriter.h"
#include "platform/Dc.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/BankingDlg.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "tests/foundation/TestClock.h"
#include "MainFrameFixture.h"

namespace marks_flow {

enum class Seite { Kasse, Bank, Journal, Belege, BankingOffen, BankingGebucht };

/// What the data file holds of bookings and bank transactions: id, and
/// for a transaction whether it is booked.
struct Bestand {
    std::vector<DWORD> buchungen;
    std::vector<std::pair<DWORD, bool>> umsaetze;
    bool operator==(const Bestand&) const = default;
};

Bestand ReadBestand()
{
    Bestand out;
    CBuchung b;
    while (b.ReadNext())
        out.buchungen.push_back(b.GetId());
    CBankingItem t;
    while (t.ReadNext())
        out.umsaetze.emplace_back(t.GetId(), t.IsGebucht());
    return out;
}

/// A one-page receipt saying \p text.
bool WriteMarksPdf(const CString& path, const char* text)
{
    CPdfWriter w;
    w.BeginDocument(595, 842);
    w.SetFont(0, 14);
    RECT r{60, 80, 500, 110};
    w.DrawTextBox(text, r, DT_SINGLELINE);
    w.FillBox(RGB(0, 0, 200), 100, 300, 495, 700);
    w.ClosePage();
    return w.WritePdf14() && w.SaveToFile(path);
}

constexpr UINT kFlushed = 0x7E01;   // a command only the recording window hears

// A freelancer's first half of 2024: 14 cash and 14 bank bookings in the
// first quarter, 5 of each in the second, two receipts in each quarter; a
// bank account with 14 open transactions (3 from the electricity company,
// recognised by a rule) and 5 booked ones in each quarter.
class ListMarksTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        SetDatumFormat(0);
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        AddKonto(1000, CKonto::ART_FINANZ, "Kasse", 0);
        AddKonto(1200, CKonto::ART_FINANZ, "Bank", 0);
        AddKonto(8400, CKonto::ART_EINNAHME, "Erl\xF6se 19 %", 1900);
        AddKonto(4930, CKonto::ART_AUSGABE, "B\xFCrobedarf", 1900);
        AddKonto(4240, CKonto::ART_AUSGABE, "Gas, Strom", 1900);
        ASSERT_TRUE(GetOptionTable().SetInt(4, 1000));
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
        GetReportZeitraum().InitDMY(1, 1, 2024, 31, 3, 2024);

        CreateFolder(GetDocumentsFolder());
        for (const char* name : {"q1a.pdf", "q1b.pdf", "q2a.pdf", "q2b.pdf"})
            ASSERT_TRUE(WriteMarksPdf(GetDocumentsPath(name), name));
        for (int32_t konto : {1000, 1200}) {
            const char* art = konto == 1000 ? "Kasse" : "Bank";
            for (int i = 1; i <= 14; ++i) {
                CString text;
                text.Format("%s Q1 %02d", art, i);
                const char* dokument = konto == 1000 && i <= 2 ? (i == 1 ? "q1a.pdf" : "q1b.pdf") : "";
                Book(CDatum(2 * i, 1 + (i - 1) / 5, 2024), konto, 1000 + 100 * i, text, dokument);
            }
            for (int i = 1; i <= 5; ++i) {
                CString text;
                text.Format("%s Q2 %d", art, i);
                const char* dokument = konto == 1000 && i <= 2 ? (i == 1 ? "q2a.pdf" : "q2b.pdf") : "";
                Book(CDatum(3 * i, 4 + (i - 1) / 2, 2024), konto, 500 * i, text, dokument);
            }
        }

        CBankingKonto konto;
        konto.m_art = CBankingKonto::ART_CSV;
        konto.SetBezeichnung("Girokonto");
        konto.m_buchungskonto = 1200;
        ASSERT_TRUE(GetMainStore().InsertRecord(konto, true));
        m_kontoId = konto.GetId();
        for (int i = 1; i <= 14; ++i) {
            CString name;
            name.Format(i <= 3 ? "Stadtwerke %d" : "Kunde %02d", i);
            AddUmsatz(CDatum(i, 5, 2024), i <= 3 ? -4000 - i : 1000 * i, name, false);
        }
        for (int q = 0; q < 2; ++q)
            for (int i = 1; i <= 5; ++i) {
                CString name;
                name.Format("Gebucht Q%d %d", q + 1, i);
                AddUmsatz(CDatum(4 * i, 1 + 3 * q, 2024), -100 * i, name, true);
            }
        CRegel regel;
        regel.m_name = "Strom";
        regel.m_nameAktiv = 1;
        regel.SetNameMuster("Stadtwerke");
        regel.m_bearbeitet = 1;
        regel.m_hauptKonto = 4240;
        regel.m_hauptUstSatz = 1900;
        ASSERT_TRUE(GetMainStore().InsertRecord(regel, true));
        CBankingDlg::s_KontoId = int32_t(m_kontoId);
        CBankingDlg::s_Tab = 0;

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

public:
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
    void Book(const CDatum& datum, int32_t finanz, int32_t betrag, const CString& text, const char* dokument)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = finanz;
        b.m_gegenkonto = 8400;
        b.m_betrag = betrag;
        b.m_ustSatz = 1900;
        b.m_text = text;
        b.SetDokument(dokument);
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }
    void AddUmsatz(const CDatum& datum, int32_t betrag, const CString& name, bool gebucht)
    {
        CBankingItem t;
        t.m_kontoId = int32_t(m_kontoId);
        t.m_datum = datum;
        t.m_betrag = betrag;
        t.SetWaehrung("EUR");
        t.SetName(name);
        t.SetVerwendung("Rechnung " + name);
        t.SetGebucht(gebucht);
        ASSERT_TRUE(GetMainStore().InsertRecord(t, true));
    }

    /// Shows page \p seite as a click in the navigation does and waits for its list.
    [[nodiscard]] bool Open(Seite seite)
    {
        m_seite = seite;
        struct Weg { UINT command, page; };
        static const Weg kWege[] = {{32782, kPageCash},          {32783, kPageBank},
                                    {32790, kPageJournal},       {33101, kPageJournalDocuments},
                                    {32785, kPageBanking},       {32785, kPageBanking}};
        const Weg weg = kWege[int(seite)];
        CBankingDlg::s_Tab = seite == Seite::BankingGebucht ? 1 : 0;
        m_mainFrame->PostMessage(WM_COMMAND, weg.command, 0);
        return TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == weg.page && List(); });
    }
    CWnd* Page() { return GetPageHost() ? GetPageHost()->GetShownPage() : nullptr; }
    CNewListCtrl6* List()
    {
        if (auto* buchen = dynamic_cast<CBuchenDlg*>(Page()))
            return buchen->GetList();
        if (auto* journal = dynamic_cast<CJournalDlg*>(Page()))
            return journal->GetList();
        if (auto* banking = dynamic_cast<CBankingDlg*>(Page()))
            return &banking->GetList();
        return nullptr;
    }
    int Rows() { return List() ? List()->m_store.GetRowCount() : -1; }
    /// The row whose item data is the record id of the booking or transaction named \p text.
    int RowOf(const CString& text)
    {
        CBuchung b;
        while (b.ReadNext())
            if (b.m_text == text)
                return List()->m_store.FindItemData(b.GetId());
        CBankingItem t;
        while (t.ReadNext())
            if (t.GetName() == text)
                return List()->m_store.FindItemData(t.GetId());
        return -1;
    }
    /// Marks the rows of \p texts as the user's clicks with Ctrl held do.
    void Mark(const std::vector<CString>& texts)
    {
        List()->SetFocus();
        List()->SetItemState(-1, 0, LVIS_SELECTED);
        m_marked.clear();
        for (const CString& text : texts) {
            const int row = RowOf(text);
            ASSERT_GE(row, 0) << text.GetString();
            List()->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_marked.push_back(row);
        }
        ASSERT_EQ(List()->GetSelectedCount(), UINT(texts.size()));
    }
    std::vector<CString> Named(const char* format, int from, int to)
    {
        std::vector<CString> out;
        for (int i = from; i <= to; ++i) {
            CString text;
            text.Format(format, i);
            out.push_back(text);
        }
        return out;
    }
    CHtmlTextCtrl* Caption() { return Page() ? dynamic_cast<CHtmlTextCtrl*>(Page()->GetDlgItem(1032)) : nullptr; }
    /// Steps the period forward with the caption's second arrow.
    [[nodiscard]] bool StepByArrow()
    {
        CHtmlTextCtrl* caption = Caption();
        if (!caption)
            return false;
        TestDriver::Grab(caption);   // the arrows are placed by painting
        if (caption->m_arrowRects.size() != 2)
            return false;
        TestDriver::ClickAt(caption, caption->m_arrowRects[1].CenterPoint());
        return WaitForQ2();
    }
    /// Steps the period forward with PageDown in the list.
    [[nodiscard]] bool StepByKey()
    {
        TestDriver::PressKey(VK_NEXT, false, false, false, List());
        return WaitForQ2();
    }
    [[nodiscard]] bool WaitForQ2()
    {
        return TestDriver::WaitUntil([&] { return GetReportZeitraum().GetFrom() == CDatum(1, 4, 2024); });
    }
    /// Every message posted before has been handled: a command posted now
    /// reaches the recording window only after them.
    [[nodiscard]] bool Flush()
    {
        const int before = m_frame.Heard(kFlushed);
        m_frame.PostMessage(WM_COMMAND, kFlushed, 0);
        return TestDriver::WaitUntil([&] { return m_frame.Heard(kFlushed) > before; });
    }
    /// The user presses Delete in the list and would answer OK.
    void PressDelete()
    {
        m_answer = IDOK;
        TestDriver::PressKey(VK_DELETE, false, false, false, List());
    }
    /// Whether the shown page enables command \p id now.
    bool Enabled(UINT id)
    {
        CCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(Page(), TRUE);
        return ui.m_bEnabled != FALSE;
    }
    CString Total(int column)
    {
        auto* summen = dynamic_cast<CColumnWnd*>(Page()->GetDlgItem(1035));
        return summen ? summen->GetColumnText(column) : CString();
    }

    PinnedClock m_clock{2024, 6, 3, 10, 0};
    CMainFrame* m_mainFrame = nullptr;
    DWORD m_kontoId = 0;
    Seite m_seite = Seite::Kasse;
    std::vector<int> m_marked;   ///< the rows Mark marked last
};

// One way a page fills its list again, with the marks the user set before.
struct Fuellung {
    const char* name;
    Seite seite;
    /// Marks rows and makes the page fill its list again; false when the
    /// fill did not come.
    std::function<bool(ListMarksTest&)> fuellen;
    int zeilenDanach;   ///< rows of the list after the fill
};

const Fuellung kFuellungen[] = {
    {"CashBookPeriodStepByTheArrow", Seite::Kasse,
     [](ListMarksTest& t) {
         t.Mark({"Kasse Q1 01", "Kasse Q1 02"});
         return t.StepByArrow();
     },
     6},
    {"CashBookShortDateToggled", Seite::Kasse,
     [](ListMarksTest& t) {
         t.Mark({"Kasse Q1 03", "Kasse Q1 04"});
         t.Page()->SendMessage(WM_COMMAND, 32847, 0);   // "Kurzes Datum" of the view menu
         return true;
     },
     15},
    {"CashBookElevenDeleted", Seite::Kasse,
     [](ListMarksTest& t) {
         t.Mark(t.Named("Kasse Q1 %02d", 1, 11));
         t.PressDelete();
         return TestDriver::WaitUntil([&] { return t.Rows() == 4; });
     },
     4},
    {"BankBookPeriodStepByTheKey", Seite::Bank,
     [](ListMarksTest& t) {
         t.Mark({"Bank Q1 01", "Bank Q1 02"});
         return t.StepByKey();
     },
     6},
    {"JournalPeriodStep", Seite::Journal,
     [](ListMarksTest& t) {
         t.Mark({"Kasse Q1 01", "Bank Q1 01"});
         return t.StepByKey();
     },
     10},
    {"JournalElevenDeleted", Seite::Journal,
     [](ListMarksTest& t) {
         t.Mark(t.Named("Bank Q1 %02d", 1, 11));
         t.PressDelete();
         return TestDriver::WaitUntil([&] { return t.Rows() == 17; });
     },
     17},
    {"DocumentsPeriodStep", Seite::Belege,
     [](ListMarksTest& t) {
         t.Mark({"Kasse Q1 02"});
         return t.StepByArrow();
     },
     2},
    {"BankingCollectiveBooking", Seite::BankingOffen,
     [](ListMarksTest& t) {
         t.Mark({"Kunde 05", "Kunde 09"});
         TestDriver::PushDialogAnswer([](CDialog& d) {
             d.SetDlgItemText(IDC_SAMMEL_KONTO, "8400");
             d.PostMessage(WM_COMMAND, IDOK);
         });
         t.Page()->PostMessage(WM_COMMAND, ID_BANKING_BUCHEN, 0);
         return TestDriver::WaitUntil([&] { return t.Rows() == 12 && TestDriver::UnansweredCount() == 0; });
     },
     12},
    {"BankingAutomaticBooking", Seite::BankingOffen,
     [](ListMarksTest& t) {
         t.Mark({"Kunde 04", "Kunde 10"});
         t.Page()->PostMessage(WM_COMMAND, ID_BANKING_AUTOMATISCH, 0);
         return TestDriver::WaitUntil([&] { return t.Rows() == 11; });
     },
     11},
    {"BankingElevenRemoved", Seite::BankingOffen,
     [](ListMarksTest& t) {
         // The first rows among them: the three left move up to where marks were.
         std::vector<CString> elf = t.Named("Stadtwerke %d", 1, 3);
         for (const CString& kunde : t.Named("Kunde %02d", 4, 11))
             elf.push_back(kunde);
         t.Mark(elf);
         t.PressDelete();
         return TestDriver::WaitUntil([&] { return t.Rows() == 3; });
     },
     3},
    {"BankingBookedPeriodStep", Seite::BankingGebucht,
     [](ListMarksTest& t) {
         t.Mark({"Gebucht Q1 1", "Gebucht Q1 2"});
         return t.StepByArrow();
     },
     5},
};

void PrintTo(const Fuellung& f, std::ostream* os) { *os << f.name; }

class ListMarksFillTest : public ListMarksTest, public testing::WithParamInterface<Fuellung>
{
};

// After the fill no row is marked: the totals, the preview and the
// enabled commands follow, and Delete (or "Manuell buchen" on the open
// transactions) changes nothing in the data file and asks nothing.
TEST_P(ListMarksFillTest, AFilledListKeepsNoMarkAndActsOnNothing)
{
    const Fuellung& f = GetParam();
    ASSERT_TRUE(Open(f.seite));
    ASSERT_TRUE(f.fuellen(*this)) << f.name;
    ASSERT_TRUE(Flush());
    ASSERT_EQ(Rows(), f.zeilenDanach);
    // Rows stand where marks were: a mark kept by position would show.
    EXPECT_TRUE(std::any_of(m_marked.begin(), m_marked.end(), [this](int row) { return row < Rows(); }));
    EXPECT_EQ(List()->GetSelectedCount(), 0u);
    EXPECT_EQ(List()->GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_EQ(List()->GetSelectionMark(), -1);

    // What follows the marks follows them here too.
    if (auto* journal = dynamic_cast<CJournalDlg*>(Page())) {
        const int label = journal->FindSpalte(f.seite == Seite::Belege ? CJournalDlg::kDokument : CJournalDlg::kText);
        CString want;
        want.Format(f.seite == Seite::Belege ? "%d Dokumente" : "%d Buchungen", Rows());
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return Total(label) == want; })) << Total(label).GetString();
    }
    EXPECT_FALSE(Enabled(f.seite == Seite::BankingOffen || f.seite == Seite::BankingGebucht ? ID_BANKING_LOESCHEN
                                                                                              : ID_BUCHEN_LOESCHEN));
    if (f.seite == Seite::Belege) {
        CWnd* preview = Page()->GetDlgItem(IDC_JOURNAL_VORSCHAU);
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(TestDriver::WaitUntil([&] { return !preview->IsWindowVisible(); }));
        // Where the first quarter's receipt was shown, the page's background.
        const QImage picture = RenderedPng(Page(), "png/documents_after_period_step.png");
        ASSERT_FALSE(picture.isNull());
        CRect r;
        preview->GetClientRect(&r);
        CRect page;
        Page()->GetClientRect(&page);
        EXPECT_EQ(ColourAt(picture, Page(), preview, r.CenterPoint()),
                  ColourAt(picture, Page(), Page(), CPoint(page.right - 3, page.bottom - 3)));
    }

    const Bestand vorher = ReadBestand();
    m_messages.clear();
    const size_t gezeigt = TestDriver::Shown().size();
    PressDelete();
    if (f.seite == Seite::BankingOffen)
        Page()->PostMessage(WM_COMMAND, ID_BANKING_BUCHEN, 0);
    ASSERT_TRUE(Flush());
    EXPECT_TRUE(m_messages.empty()) << (m_messages.empty() ? "" : m_messages[0].GetString());
    EXPECT_EQ(TestDriver::Shown().size(), gezeigt);
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(ReadBestand() == vorher);
}

INSTANTIATE_TEST_SUITE_P(Fills, ListMarksFillTest, testing::ValuesIn(kFuellungen),
                         [](const testing::TestParamInfo<Fuellung>& info) { return std::string(info.param.name); });

// A new user marks two bookings of the first quarter in the cash book,
// steps to the second quarter with the caption's arrow and presses Entf:
// nothing is deleted, and the rows marked there are what Entf deletes.
TEST_F(ListMarksTest, TheCashBookDeletesOnlyWhatWasMarkedAfterAPeriodStep)
{
    ASSERT_TRUE(Open(Seite::Kasse));
    ASSERT_EQ(Rows(), 15);
    Mark({"Kasse Q1 01", "Kasse Q1 02"});
    ASSERT_TRUE(StepByArrow());
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 6; }));
    const QImage picture = RenderedPng(Page(), "png/cash_book_after_period_step.png");
    ASSERT_FALSE(picture.isNull());
    // Every row of the second quarter in the list's background, none in
    // the colour of a marked row.
    for (int row = 0; row < Rows(); ++row) {
        CRect r;
        ASSERT_TRUE(List()->GetItemRect(row, &r, LVIR_BOUNDS));
        EXPECT_EQ(ColourAt(picture, Page(), List(), CPoint(r.right - 4, r.top + 2)), ToQColor(List()->m_backColor))
            << row;
    }
    const Bestand vorher = ReadBestand();
    PressDelete();
    ASSERT_TRUE(Flush());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(ReadBestand() == vorher);

    // The user marks two rows of the second quarter: those two go.
    Mark({"Kasse Q2 2", "Kasse Q2 4"});
    PressDelete();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 4; }));
    ASSERT_EQ(m_messages.size(), 1u);
    const Bestand nachher = ReadBestand();
    EXPECT_EQ(nachher.buchungen.size(), vorher.buchungen.size() - 2);
    std::vector<CString> q2;
    CBuchung b;
    while (b.ReadNext())
        if (b.m_finanzkonto == 1000 && b.m_text.Find("Q2") >= 0)
            q2.push_back(b.m_text);
    EXPECT_EQ(q2, (std::vector<CString>{"Kasse Q2 1", "Kasse Q2 3", "Kasse Q2 5"}));

    // Eleven bookings of the first quarter deleted: the three left are not
    // marked, so "Bearbeiten" has nothing to edit.
    GetReportZeitraum().InitDMY(1, 1, 2024, 31, 3, 2024);
    ASSERT_TRUE(Open(Seite::Bank));
    ASSERT_TRUE(Open(Seite::Kasse));
    ASSERT_EQ(Rows(), 15);
    Mark(Named("Kasse Q1 %02d", 1, 11));
    PressDelete();
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == 4; }));
    ASSERT_TRUE(Flush());
    EXPECT_EQ(List()->GetSelectedCount(), 0u);
    EXPECT_FALSE(Enabled(ID_BUCHEN_BEARBEITEN));
    EXPECT_FALSE(Enabled(ID_BUCHEN_LOESCHEN));
}

}  // namespace marks_flow
