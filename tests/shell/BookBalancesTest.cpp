// The balances of the cash and bank book are those of the bookings in their
// own order (date, receipt number, entry), whatever column the user sorted
// the list by: the opening row, every row's running balance and the totals,
// after a new, changed or deleted booking, on screen and in print. A new or
// changed booking goes where the user's sort puts it.
#include "BuchungEingabe.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "../documents/PdfTestUtil.h"
#include "cashbook/BuchenDlg.h"
#include "cashbook/Buchung.h"
#include "controls/ColumnWnd.h"
#include "controls/ListSupport.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/PageHost.h"
#include "evaluations/DruckDokument.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ShellValues.h"
#include "shell/UniDruckenDlg.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "tests/foundation/TestClock.h"
#include "MainFrameFixture.h"

namespace book_balances {

enum class Buch { Kasse, Bank };
enum class Sortierung { DatumAbsteigend, AusgabenAbsteigend, Text };
enum class Aenderung { Neu, Betrag, Datum, DatumVorDenZeitraum, Geloescht };

constexpr int32_t kKasse = 1000;
constexpr int32_t kBank = 1200;

/// What an account's book must show, worked out from the data file alone.
struct Soll {
    int32_t eroeffnung = 0;
    std::map<DWORD, int32_t> saldo;   ///< running balance by booking id
    int32_t schluss = 0;
    int32_t einnahmen = 0, ausgaben = 0;
};

/// A booking's effect on account \p konto: its amount on its finance
/// account, the opposite on its counter account.
int32_t Bewegung(const CBuchung& b, int32_t konto)
{
    if (b.m_finanzkonto == konto)
        return b.m_betrag;
    return b.m_gegenkonto == konto ? -b.m_betrag : 0;
}

Soll Berechne(int32_t konto, const CDatum& von, const CDatum& bis)
{
    Soll soll;
    CKonto k;
    while (k.ReadNext())
        if (k.m_nummer == konto)
            soll.eroeffnung = k.m_anfangsbestand;
    std::vector<CBuchung> drin;
    CBuchung b;
    while (b.ReadNext()) {
        if (b.m_finanzkonto != konto && b.m_gegenkonto != konto)
            continue;
        if (!b.m_datum.IsSet() || b.m_datum.IsBefore(von))
            soll.eroeffnung += Bewegung(b, konto);
        else if (!b.m_datum.IsAfter(bis))
            drin.push_back(b);
    }
    // A day's bookings by receipt number where both have one, else in the
    // order they were entered.
    std::stable_sort(drin.begin(), drin.end(), [](const CBuchung& x, const CBuchung& y) {
        if (x.m_datum != y.m_datum)
            return x.m_datum.IsBefore(y.m_datum);
        if (x.m_belegnummer > 0 && y.m_belegnummer > 0 && x.m_belegnummer != y.m_belegnummer)
            return x.m_belegnummer < y.m_belegnummer;
        return x.GetId() < y.GetId();
    });
    int32_t saldo = soll.eroeffnung;
    for (const CBuchung& d : drin) {
        const int32_t v = Bewegung(d, konto);
        saldo += v;
        soll.saldo[d.GetId()] = saldo;
        (v >= 0 ? soll.einnahmen : soll.ausgaben) += std::abs(v);
    }
    soll.schluss = saldo;
    return soll;
}

class BookBalancesTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFullscreenFlag(0);
        SetDatumFormat(0);
        CStammdaten().WriteGlobalInt("ShortDate", 0);
        g_Finanzkonto = g_LetztesBankkonto = g_LetztesSonstigesKonto = 0;
        g_SplitRest = 0;
        AddKonto(kKasse, CKonto::ART_FINANZ, "Kasse", 0, 150000);
        AddKonto(kBank, CKonto::ART_FINANZ, "Bank", 0, 600000);
        AddKonto(8400, CKonto::ART_EINNAHME, "Erl\xF6se 19 %", 1900, 0);
        AddKonto(4400, CKonto::ART_AUSGABE, "Wareneingang", 1900, 0);
        AddKonto(4930, CKonto::ART_AUSGABE, "B\xFCrobedarf", 1900, 0);
        ASSERT_TRUE(GetOptionTable().SetInt(4, kKasse));
        ASSERT_TRUE(GetKontenVerzeichnis().Reload());
        GetReportZeitraum().InitDMY(1, 4, 2026, 30, 4, 2026);

        // Each book: bookings before April carry the balance forward; in
        // April incomes and expenses, two days with several receipts, one
        // day whose bookings have no receipt, and a cash deposit into the bank.
        for (int32_t konto : {kKasse, kBank}) {
            const char* n = konto == kKasse ? "K" : "B";
            const int32_t f = konto == kKasse ? 1 : 3;
            AddBuchung(konto, CDatum(12, 3, 2026), 8400, 23450 * f, 0, "Maerz Erloes", n);
            AddBuchung(konto, CDatum(28, 3, 2026), 4400, -8900 * f, 0, "Maerz Ware", n);
            AddBuchung(konto, CDatum(2, 4, 2026), 8400, 11900 * f, 4, "Beratung", n);
            AddBuchung(konto, CDatum(9, 4, 2026), 4930, -2380 * f, 7, "Papier", n);
            AddBuchung(konto, CDatum(9, 4, 2026), 4400, -45020 * f, 3, "Ware Lieferung", n);
            AddBuchung(konto, CDatum(9, 4, 2026), 8400, 6000 * f, 5, "Kurs", n);
            AddBuchung(konto, CDatum(14, 4, 2026), 4930, -1190 * f, 0, "Toner", n);
            AddBuchung(konto, CDatum(14, 4, 2026), 8400, 35700 * f, 0, "Ladenverkauf", n);
            AddBuchung(konto, CDatum(20, 4, 2026), 4400, -12345 * f, 9, "Obst", n);
            AddBuchung(konto, CDatum(27, 4, 2026), 8400, 950 * f, 10, "Gutschein", n);
        }
        AddBuchung(kKasse, CDatum(16, 4, 2026), kBank, -50000, 8, "Einzahlung", "");
        RegisterProgramPages();
        QDir().mkpath(QStringLiteral("png"));
        ASSERT_NO_FATAL_FAILURE(OpenTestMainFrame(m_app, m_mainFrame));
        ASSERT_TRUE(m_mainFrame->ShowView(kPageOptions, false));
    }
    void TearDown() override
    {
        CloseTestMainFrame(m_app, m_mainFrame);
        InitDesignTable(false, 5);
        GetKontenVerzeichnis().RemoveAll();
        ShellTest::TearDown();
    }

public:
    void AddKonto(int32_t nummer, int32_t art, const char* name, int32_t satz, int32_t anfang)
    {
        CKonto k;
        k.m_nummer = nummer;
        k.m_art = art;
        k.m_bezeichnung = name;
        k.m_ustSatz = satz;
        k.m_anfangsbestand = anfang;
        k.m_symbol = art == 0 ? 3 : 12;
        ASSERT_TRUE(GetMainStore().InsertRecord(k, true));
    }
    void AddBuchung(int32_t finanz, const CDatum& datum, int32_t gegen, int32_t betrag, int32_t beleg,
                    const char* text, const char* buch)
    {
        CBuchung b;
        b.m_datum = datum;
        b.m_finanzkonto = finanz;
        b.m_gegenkonto = gegen;
        b.m_betrag = betrag;
        b.m_belegnummer = beleg;
        b.m_ustSatz = gegen == kBank ? 0 : 1900;
        b.m_text = CString(buch) + (*buch ? " " : "") + text;
        ASSERT_TRUE(GetMainStore().InsertRecord(b, true));
    }

    CBuchenDlg* Page() { return GetPageHost() ? dynamic_cast<CBuchenDlg*>(GetPageHost()->GetShownPage()) : nullptr; }
    CNewListCtrl6& List() { return *Page()->GetList(); }
    int Rows() { return List().m_store.GetRowCount(); }
    CString Plain(int row, int kind) { return List().GetPlainText(row, Page()->FindSpalte(kind)); }
    CString Total(int kind) { return Page()->GetSummen()->GetColumnText(Page()->FindSpalte(kind)); }
    int32_t Konto(Buch buch) const { return buch == Buch::Kasse ? kKasse : kBank; }

    /// Shows the book as a click in the navigation does.
    [[nodiscard]] bool Open(Buch buch)
    {
        if (buch == Buch::Bank)
            g_LetztesBankkonto = kBank;
        m_mainFrame->PostMessage(WM_COMMAND, buch == Buch::Kasse ? 32782 : 32783, 0);
        return TestDriver::WaitUntil([&] { return Page() && g_Finanzkonto == Konto(buch) && Rows() > 1; });
    }
    void ClickHeader(int kind)
    {
        CHeaderCtrl* header = List().GetHeaderCtrl();
        CRect r;
        ASSERT_TRUE(header->GetItemRect(Page()->FindSpalte(kind), &r));
        TestDriver::ClickAt(header, r.CenterPoint());
    }
    void Sort(Sortierung s)
    {
        using D = CBuchenDlg;
        switch (s) {
        case Sortierung::DatumAbsteigend:
            ClickHeader(D::kDatum);
            ClickHeader(D::kDatum);
            break;
        case Sortierung::AusgabenAbsteigend:
            ClickHeader(D::kAusgaben);
            ClickHeader(D::kAusgaben);
            break;
        case Sortierung::Text:
            ClickHeader(D::kText);
            break;
        }
    }
    /// The row of the booking whose text is \p text; -1 when none.
    int RowOf(const CString& text)
    {
        for (int r = 0; r < Rows(); ++r)
            if (List().GetRowData(r) != 0 && Plain(r, CBuchenDlg::kText) == text)
                return r;
        return -1;
    }
    static CBuchung Stored(const CString& text)
    {
        CBuchung b;
        while (b.ReadNext())
            if (b.m_text == text)
                return b;
        return CBuchung();
    }
    static DWORD IdOf(const CString& text) { return Stored(text).GetId(); }
    /// Selects the rows of \p texts as clicks (the later ones with Ctrl) do.
    void Select(const std::vector<CString>& texts)
    {
        List().SetFocus();
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (const CString& text : texts) {
            const int row = RowOf(text);
            ASSERT_GE(row, 0) << text.GetString();
            List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
    }
    void Key(int vk) { TestDriver::PressKey(vk, false, false, false, &List()); }
    /// Opens the entry dialog of the selected row with Enter; \p e is typed over it.
    void Edit(const CString& text, const Eingabe& e)
    {
        ASSERT_NO_FATAL_FAILURE(Select({text}));
        TestDriver::PushDialogAnswer(::Book(e));
        Key(VK_RETURN);
    }

    /// The change \p a, made as the user makes it; the text of the booking
    /// it concerns ("" when it deleted).
    CString Change(Aenderung a, Buch buch)
    {
        const CString p = buch == Buch::Kasse ? "K " : "B ";
        switch (a) {
        case Aenderung::Neu: {
            const int before = Rows();
            TestDriver::PushDialogAnswer(::Book({"26.04.2026", "", "8400", "5,00", nullptr, "Neu Verkauf"}));
            TestDriver::PushDialogAnswer(Close());
            Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return Rows() == before + 1; }));
            return "Neu Verkauf";
        }
        case Aenderung::Betrag:
            Edit(p + "Papier", {nullptr, nullptr, nullptr, "987,65", nullptr, nullptr});
            EXPECT_TRUE(TestDriver::WaitUntil([&] {
                const int row = RowOf(p + "Papier");
                return row >= 0 && Plain(row, CBuchenDlg::kAusgaben) == "987,65";
            }));
            EXPECT_EQ(Stored(p + "Papier").m_betrag, -98765);
            return p + "Papier";
        case Aenderung::Datum:
            Edit(p + "Obst", {"03.04.2026", nullptr, nullptr, nullptr, nullptr, nullptr});
            EXPECT_TRUE(TestDriver::WaitUntil([&] {
                const int row = RowOf(p + "Obst");
                return row >= 0 && Plain(row, CBuchenDlg::kDatum) == "03.04.2026";
            }));
            EXPECT_EQ(Stored(p + "Obst").m_datum, CDatum(3, 4, 2026));
            return p + "Obst";
        case Aenderung::DatumVorDenZeitraum: {
            const int before = Rows();
            Edit(p + "Ladenverkauf", {"30.03.2026", nullptr, nullptr, nullptr, nullptr, nullptr});
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return Rows() == before - 1; }));
            EXPECT_EQ(Stored(p + "Ladenverkauf").m_datum, CDatum(30, 3, 2026));
            return p + "Ladenverkauf";
        }
        case Aenderung::Geloescht: {
            const int before = Rows();
            Select({p + "Ware Lieferung", p + "Toner"});
            m_answer = IDOK;
            Key(VK_DELETE);
            EXPECT_TRUE(TestDriver::WaitUntil([&] { return Rows() == before - 2; }));
            return CString();
        }
        }
        return CString();
    }

    /// Every figure of the shown book against what the data file gives.
    void ExpectBalances(Buch buch)
    {
        using D = CBuchenDlg;
        const Soll soll = Berechne(Konto(buch), CDatum(1, 4, 2026), CDatum(30, 4, 2026));
        ASSERT_EQ(Rows(), int(soll.saldo.size()) + 1);
        for (int r = 0; r < Rows(); ++r) {
            const DWORD id = List().GetRowData(r);
            const int32_t want = id == 0 ? soll.eroeffnung : soll.saldo.at(id);
            EXPECT_EQ(Plain(r, D::kSaldo), FormatBetrag(want)) << "row " << r << " " << Plain(r, D::kText).GetString();
            if (id == 0) {
                EXPECT_EQ(Plain(r, D::kText), "Saldo 31.03.2026");
            }
        }
        EXPECT_EQ(Total(D::kSaldo), "<b>" + FormatBetrag(soll.schluss));
        EXPECT_EQ(Total(D::kEinnahmen), "<b>" + FormatBetrag(soll.einnahmen));
        EXPECT_EQ(Total(D::kAusgaben), "<b>" + FormatBetrag(soll.ausgaben));
    }
    /// The rows stand in the order of sort \p s.
    void ExpectSorted(Sortierung s)
    {
        using D = CBuchenDlg;
        const auto datum = [&](int r) {
            const CString t = Plain(r, D::kDatum);
            return t.IsEmpty() ? 0 : atoi(t.Mid(6, 4)) * 10000 + atoi(t.Mid(3, 2)) * 100 + atoi(t.Left(2));
        };
        const auto ausgabe = [&](int r) { return ReadCellAmount(Plain(r, D::kAusgaben)); };
        const auto text = [&](int r) { return std::string(Plain(r, D::kText).MakeLower().GetString()); };
        for (int r = 0; r + 1 < Rows(); ++r) {
            switch (s) {
            case Sortierung::DatumAbsteigend: EXPECT_GE(datum(r), datum(r + 1)) << r; break;
            case Sortierung::AusgabenAbsteigend: EXPECT_GE(ausgabe(r), ausgabe(r + 1)) << r; break;
            case Sortierung::Text: EXPECT_LE(text(r), text(r + 1)) << r; break;
            }
        }
    }

    PinnedClock m_clock{2026, 4, 28, 10, 0};
    CMainFrame* m_mainFrame = nullptr;
};

using Fall = std::tuple<Buch, Sortierung, Aenderung>;

class BookBalancesSortedTest : public BookBalancesTest, public testing::WithParamInterface<Fall>
{
};

// A book sorted by a column, then changed as a user changes it: the
// figures are those of the bookings, the list keeps the user's sort, and a
// new or changed booking is the selected row.
TEST_P(BookBalancesSortedTest, FiguresFollowTheBookingsNotTheShownOrder)
{
    const auto [buch, sortierung, aenderung] = GetParam();
    ASSERT_TRUE(Open(buch));
    ASSERT_NO_FATAL_FAILURE(ExpectBalances(buch));
    Sort(sortierung);
    ASSERT_NO_FATAL_FAILURE(ExpectSorted(sortierung));
    ASSERT_NO_FATAL_FAILURE(ExpectBalances(buch));

    const CString betroffen = Change(aenderung, buch);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectBalances(buch));
    ASSERT_NO_FATAL_FAILURE(ExpectSorted(sortierung));
    if (!betroffen.IsEmpty() && aenderung != Aenderung::DatumVorDenZeitraum) {
        const int row = List().m_store.FindItemData(IdOf(betroffen));
        ASSERT_GE(row, 0);
        EXPECT_EQ(List().GetNextSelected(nullptr), row);
    }
    // Sorted back by date the same figures stand, in the bookings' order.
    ClickHeader(CBuchenDlg::kDatum);
    ASSERT_NO_FATAL_FAILURE(ExpectBalances(buch));
}

std::string FallName(const testing::TestParamInfo<Fall>& info)
{
    static const char* const kBuch[] = {"Kasse", "Bank"};
    static const char* const kSort[] = {"DatumAbsteigend", "AusgabenAbsteigend", "Text"};
    static const char* const kAend[] = {"Neu", "Betrag", "Datum", "DatumVorDenZeitraum", "Geloescht"};
    return std::string(kBuch[int(std::get<0>(info.param))]) + kSort[int(std::get<1>(info.param))] +
           kAend[int(std::get<2>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Books, BookBalancesSortedTest,
    testing::Combine(testing::Values(Buch::Kasse, Buch::Bank),
                     testing::Values(Sortierung::DatumAbsteigend, Sortierung::AusgabenAbsteigend, Sortierung::Text),
                     testing::Values(Aenderung::Neu, Aenderung::Betrag, Aenderung::Datum,
                                     Aenderung::DatumVorDenZeitraum, Aenderung::Geloescht)),
    FallName);

// The bank book sorted by date descending, a booking added as the user
// adds it: "Drucken" (Ctrl+P) and "Pdf erstellen" print the same figures as the data
// file gives, read back from the PDF.
TEST_F(BookBalancesTest, ThePrintShowsTheBookingsBalances)
{
    ASSERT_TRUE(Open(Buch::Bank));
    Sort(Sortierung::DatumAbsteigend);
    Change(Aenderung::Neu, Buch::Bank);
    ASSERT_NO_FATAL_FAILURE(ExpectBalances(Buch::Bank));
    const Soll soll = Berechne(kBank, CDatum(1, 4, 2026), CDatum(30, 4, 2026));
    const QImage picture = RenderedPng(m_mainFrame, "png/bank_book_sorted_by_date_descending.png");
    ASSERT_FALSE(picture.isNull());

    m_mainFrame->SendMessage(WM_COMMAND, ID_BUCHEN_DRUCKEN, 0);   // Ctrl+P's command
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }));
    const CString pdf = m_folders.Path("bank-april.pdf");
    TestDriver::PushFileDialogAnswer(pdf);
    m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PDF, 0);
    ASSERT_TRUE(FileExists(pdf));
    const std::vector<std::string> pages = ReadPdfPages(std::string(pdf.GetString()));
    ASSERT_EQ(pages.size(), 1u);
    const std::string& text = pages[0];
    ASSERT_TRUE(RenderPdfPageToPng(std::string(pdf.GetString()), 0, "png/bank_book_sorted_print.png", 60));

    // Each line of the print: the opening row, every booking with its
    // balance, the totals line with the closing balance.
    const auto line = [&text](const std::string& part) {
        const size_t at = text.find(part);
        if (at == std::string::npos)
            return std::string();
        const size_t begin = text.rfind('\n', at) + 1;
        return text.substr(begin, text.find('\n', at) - begin);
    };
    const std::string eroeffnung = line("Saldo 31.03.2026");
    EXPECT_TRUE(Contains(eroeffnung, std::string(FormatBetrag(soll.eroeffnung).GetString()))) << eroeffnung;
    for (const auto& [id, saldo] : soll.saldo) {
        CBuchung b;
        ASSERT_TRUE(GetMainStore().LoadRecord(b, id));
        const std::string zeile = line(std::string(b.m_text.GetString()));
        EXPECT_TRUE(Contains(zeile, std::string(FormatBetrag(saldo).GetString()))) << zeile;
    }
    const std::string gesamt = line("Gesamt");
    EXPECT_TRUE(Contains(gesamt, std::string(FormatBetrag(soll.schluss).GetString()))) << gesamt;
    EXPECT_TRUE(m_messages.empty());
}

}  // namespace book_balances
