// The balances of the cash and bank book are those of the bookings in their
// own order (date; a day's bookings without receipt number first, then by
// number; then entry), whatever column the user sorted the list by: the
// opening row, every row's running balance and the totals, after a new,
// changed or deleted booking, on screen and in print. A new or changed
// booking goes where the user's sort puts it; sorted by "Datum" the rows
// stand in the bookings' order, or in its reverse.
#include "BuchungEingabe.h"
#include "RenderedPicture.h"
#include "ShellFixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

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
#include "cashbook/BuchungOps.h"
#include "controls/ColumnWnd.h"
#include "controls/ListSupport.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/PageHost.h"
#include "documents/PdfWriter.h"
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

enum class Buch { Kasse, Bank, Sonstige };
enum class Sortierung { DatumAbsteigend, AusgabenAbsteigend, Text, Saldo };
enum class Aenderung { Neu, Betrag, Datum, DatumVorDenZeitraum, Geloescht };

constexpr int32_t kKasse = 1000;
constexpr int32_t kBank = 1200;
constexpr int32_t kErloese = 8400;   // shown in the other bookings

/// What an account's book must show, worked out from the data file alone.
struct Soll {
    int32_t eroeffnung = 0;
    std::map<DWORD, int32_t> saldo;   ///< running balance by booking id
    std::vector<DWORD> folge;         ///< the booking ids in the bookings' order
    int32_t schluss = 0;
    int32_t einnahmen = 0, ausgaben = 0;
};

/// A booking's effect on account \p konto: its amount on its finance
/// account, the opposite on a finance account as its counter account; an
/// income or expense account shows it as its finance account books it.
int32_t Bewegung(const CBuchung& b, int32_t konto)
{
    if (b.m_finanzkonto == konto)
        return b.m_betrag;
    if (b.m_gegenkonto != konto)
        return 0;
    return konto == kErloese ? b.m_betrag : -b.m_betrag;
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
    // A day's bookings without receipt number first, then by number; equal
    // ones in the order they were entered.
    std::sort(drin.begin(), drin.end(), [](const CBuchung& x, const CBuchung& y) {
        if (x.m_datum != y.m_datum)
            return x.m_datum.IsBefore(y.m_datum);
        if (x.m_belegnummer != y.m_belegnummer)
            return x.m_belegnummer < y.m_belegnummer;
        return x.GetId() < y.GetId();
    });
    int32_t saldo = soll.eroeffnung;
    for (const CBuchung& d : drin) {
        const int32_t v = Bewegung(d, konto);
        saldo += v;
        soll.saldo[d.GetId()] = saldo;
        soll.folge.push_back(d.GetId());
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
    int32_t Konto(Buch buch) const { return buch == Buch::Kasse ? kKasse : buch == Buch::Bank ? kBank : kErloese; }

    /// Shows the book as a click in the navigation does.
    [[nodiscard]] bool Open(Buch buch)
    {
        if (buch == Buch::Bank)
            g_LetztesBankkonto = kBank;
        if (buch == Buch::Sonstige)
            g_LetztesSonstigesKonto = kErloese;
        m_mainFrame->PostMessage(WM_COMMAND, buch == Buch::Kasse ? 32782 : buch == Buch::Bank ? 32783 : 32784, 0);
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
        case Sortierung::Saldo:
            ClickHeader(D::kSaldo);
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
        // A column without a sum shows none.
        const auto summe = [](int32_t betrag) { return betrag != 0 ? "<b>" + FormatBetrag(betrag) : CString(); };
        EXPECT_EQ(Total(D::kEinnahmen), summe(soll.einnahmen));
        EXPECT_EQ(Total(D::kAusgaben), summe(soll.ausgaben));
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
        const auto saldo = [&](int r) { return ReadCellAmount(Plain(r, D::kSaldo)); };
        const auto text = [&](int r) { return std::string(Plain(r, D::kText).MakeLower().GetString()); };
        for (int r = 0; r + 1 < Rows(); ++r) {
            switch (s) {
            case Sortierung::DatumAbsteigend: EXPECT_GE(datum(r), datum(r + 1)) << r; break;
            case Sortierung::AusgabenAbsteigend: EXPECT_GE(ausgabe(r), ausgabe(r + 1)) << r; break;
            case Sortierung::Text: EXPECT_LE(text(r), text(r + 1)) << r; break;
            case Sortierung::Saldo: EXPECT_LE(saldo(r), saldo(r + 1)) << r; break;
            }
        }
    }

    /// "Drucken" (Ctrl+P's command), then "Pdf erstellen" into the file
    /// \p name: the text of its one page, its picture in png/\p png; ""
    /// when it was not printed so.
    std::string PrintedPage(const char* name, const char* png)
    {
        m_mainFrame->SendMessage(WM_COMMAND, ID_BUCHEN_DRUCKEN, 0);
        if (!TestDriver::WaitUntil([&] { return m_mainFrame->GetCurrentPageId() == UINT(kPrintPreviewPage); }))
            return std::string();
        const CString pdf = m_folders.Path(name);
        TestDriver::PushFileDialogAnswer(pdf);
        m_mainFrame->SendMessage(WM_COMMAND, ID_PREVIEW_PDF, 0);
        if (!FileExists(pdf))
            return std::string();
        const std::vector<std::string> pages = ReadPdfPages(std::string(pdf.GetString()));
        if (pages.size() != 1)
            return std::string();
        EXPECT_TRUE(RenderPdfPageToPng(std::string(pdf.GetString()), 0, std::string("png/") + png, 60));
        return pages[0];
    }
    /// The line of the printed \p text that holds \p part; "" when none.
    static std::string LineWith(const std::string& text, const std::string& part)
    {
        const size_t at = text.find(part);
        if (at == std::string::npos)
            return std::string();
        const size_t begin = text.rfind('\n', at) + 1;
        return text.substr(begin, text.find('\n', at) - begin);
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
    static const char* const kSort[] = {"DatumAbsteigend", "AusgabenAbsteigend", "Text", "Saldo"};
    static const char* const kAend[] = {"Neu", "Betrag", "Datum", "DatumVorDenZeitraum", "Geloescht"};
    return std::string(kBuch[int(std::get<0>(info.param))]) + kSort[int(std::get<1>(info.param))] +
           kAend[int(std::get<2>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Books, BookBalancesSortedTest,
    testing::Combine(testing::Values(Buch::Kasse, Buch::Bank),
                     testing::Values(Sortierung::DatumAbsteigend, Sortierung::AusgabenAbsteigend, Sortierung::Text,
                                     Sortierung::Saldo),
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

    const std::string text = PrintedPage("bank-april.pdf", "bank_book_sorted_print.png");
    ASSERT_FALSE(text.empty());

    // Each line of the print: the opening row, every booking with its
    // balance, the totals line with the closing balance.
    const auto line = [&text](const std::string& part) { return LineWith(text, part); };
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

/// A booking of a day that mixes bookings with and without receipt number.
struct Gebucht {
    int32_t beleg;   ///< 0: none
    int32_t betrag;
    const char* text;
};
/// What a row of the book must show: its text and balance.
struct Zeile {
    const char* text;
    const char* saldo;
};
enum class Schritt { Fuellen, TextNeu, AusgabenBetrag };
struct TagFall {
    const char* name;
    Buch buch;
    CDatum tag;
    std::vector<Gebucht> eingegeben;   ///< in the order entered
    Schritt schritt;
    const char* geaendert;             ///< AusgabenBetrag: this booking's amount becomes
    const char* betrag;
    std::vector<Zeile> soll;           ///< the day's rows on, in the bookings' order
    const char* schluss;               ///< the closing balance under the list
};
/// A failing case names itself in gtest's output, not its bytes.
void PrintTo(const TagFall& fall, std::ostream* os) { *os << fall.name; }

class BookBalancesMixedDayTest : public BookBalancesTest, public testing::WithParamInterface<TagFall>
{
};

// A day whose bookings have and have not a receipt number: the bookings
// without one come first, then the numbered ones by number, whatever order
// they were entered in; the same figures after a fill, after "+ Buchen"
// with the list sorted by "Text", and after a change with it sorted by
// "Ausgaben". The figures are written out: 1.072,15 in the cash and
// 6.586,80 in the bank before the day, the rows after it as in the set-up.
TEST_P(BookBalancesMixedDayTest, RowsFollowOneOrderOfTheBookings)
{
    const TagFall& f = GetParam();
    for (const Gebucht& g : f.eingegeben)
        AddBuchung(Konto(f.buch), f.tag, g.betrag > 0 ? 8400 : 4930, g.betrag, g.beleg, g.text, "");
    ASSERT_TRUE(Open(f.buch));
    switch (f.schritt) {
    case Schritt::Fuellen: break;
    case Schritt::TextNeu:
        Sort(Sortierung::Text);
        ASSERT_EQ(Change(Aenderung::Neu, f.buch), "Neu Verkauf");
        ASSERT_NO_FATAL_FAILURE(ExpectSorted(Sortierung::Text));
        break;
    case Schritt::AusgabenBetrag:
        Sort(Sortierung::AusgabenAbsteigend);
        ASSERT_NO_FATAL_FAILURE(Edit(f.geaendert, {nullptr, nullptr, nullptr, f.betrag, nullptr, nullptr}));
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            const int row = RowOf(f.geaendert);
            return row >= 0 && Plain(row, CBuchenDlg::kAusgaben) == f.betrag;
        }));
        ASSERT_NO_FATAL_FAILURE(ExpectSorted(Sortierung::AusgabenAbsteigend));
        break;
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    int vorige = -1;
    for (const Zeile& z : f.soll) {
        const int row = RowOf(z.text);
        ASSERT_GE(row, 0) << z.text;
        EXPECT_EQ(Plain(row, CBuchenDlg::kSaldo), CString(z.saldo)) << z.text;
        // Filled, the rows stand in that order too.
        if (f.schritt == Schritt::Fuellen) {
            EXPECT_GT(row, vorige) << z.text;
        }
        vorige = row;
    }
    EXPECT_EQ(Total(CBuchenDlg::kSaldo), CString("<b>") + f.schluss);
    ASSERT_NO_FATAL_FAILURE(ExpectBalances(f.buch));
}

std::string TagFallName(const testing::TestParamInfo<TagFall>& info) { return info.param.name; }

const CDatum k21(21, 4, 2026), k16(16, 4, 2026);
const std::vector<Gebucht> kKurs{{15, 1000, "Kurs A"}, {0, 2000, "Spende"}, {12, -4000, "Tinte"}};
const std::vector<Zeile> kKursSoll{
    {"Spende", "1.092,15"}, {"Tinte", "1.052,15"}, {"Kurs A", "1.062,15"}, {"K Gutschein", "1.071,65"}};
const std::vector<Gebucht> kBankTag{{0, -10000, "Gebuehr"}, {2, 5000, "Zins"}};

INSTANTIATE_TEST_SUITE_P(
    Days, BookBalancesMixedDayTest,
    testing::Values(
        TagFall{"KasseGefuellt", Buch::Kasse, k21, kKurs, Schritt::Fuellen, nullptr, nullptr, kKursSoll, "1.071,65"},
        // Entered the other way round: the same rows.
        TagFall{"KasseAndersEingegeben", Buch::Kasse, k21, {kKurs[2], kKurs[1], kKurs[0]}, Schritt::Fuellen, nullptr,
                nullptr, kKursSoll, "1.071,65"},
        TagFall{"KasseTextNeu", Buch::Kasse, k21, kKurs, Schritt::TextNeu, nullptr, nullptr,
                {{"Spende", "1.092,15"}, {"Tinte", "1.052,15"}, {"Kurs A", "1.062,15"}, {"Neu Verkauf", "1.067,15"},
                 {"K Gutschein", "1.076,65"}},
                "1.076,65"},
        TagFall{"KasseAusgabenBetrag", Buch::Kasse, k21, kKurs, Schritt::AusgabenBetrag, "Tinte", "45,50",
                {{"Spende", "1.092,15"}, {"Tinte", "1.046,65"}, {"Kurs A", "1.056,65"}, {"K Gutschein", "1.066,15"}},
                "1.066,15"},
        // A change on an earlier day: every later balance moves by it.
        TagFall{"KasseAusgabenFrueher", Buch::Kasse, k21, {{15, -4000, "Tinte"}, {0, 2000, "Spende"}, {12, 1000, "Kurs A"}},
                Schritt::AusgabenBetrag, "K Papier", "987,65",
                {{"Spende", "128,30"}, {"Kurs A", "138,30"}, {"Tinte", "98,30"}, {"K Gutschein", "107,80"}},
                "107,80"},
        // Two without number, in the order entered, before two with.
        TagFall{"KasseZweiOhneNummer", Buch::Kasse, k21,
                {{2, -1500, "Porto"}, {0, 3000, "Trinkgeld"}, {1, 500, "Kaffee"}, {0, -750, "Parken"}},
                Schritt::TextNeu, nullptr, nullptr,
                {{"Trinkgeld", "1.102,15"}, {"Parken", "1.094,65"}, {"Kaffee", "1.099,65"}, {"Porto", "1.084,65"},
                 {"Neu Verkauf", "1.089,65"}, {"K Gutschein", "1.099,15"}},
                "1.099,15"},
        // The bank's day of the cash deposit (receipt 8, booked in the cash book).
        TagFall{"BankGefuellt", Buch::Bank, k16, kBankTag, Schritt::Fuellen, nullptr, nullptr,
                {{"Gebuehr", "6.486,80"}, {"Zins", "6.536,80"}, {"Einzahlung", "7.036,80"}, {"B Obst", "6.666,45"},
                 {"B Gutschein", "6.694,95"}},
                "6.694,95"},
        TagFall{"BankAusgabenBetrag", Buch::Bank, k16, kBankTag, Schritt::AusgabenBetrag, "Gebuehr", "120,00",
                {{"Gebuehr", "6.466,80"}, {"Zins", "6.516,80"}, {"Einzahlung", "7.016,80"}, {"B Obst", "6.646,45"},
                 {"B Gutschein", "6.674,95"}},
                "6.674,95"},
        TagFall{"BankAusgabenFrueher", Buch::Bank, k16, kBankTag, Schritt::AusgabenBetrag, "B Papier", "987,65",
                {{"Gebuehr", "5.570,55"}, {"Zins", "5.620,55"}, {"Einzahlung", "6.120,55"}, {"B Obst", "5.750,20"},
                 {"B Gutschein", "5.778,70"}},
                "5.778,70"},
        TagFall{"BankTextNeu", Buch::Bank, k16, {kBankTag[1], kBankTag[0]}, Schritt::TextNeu, nullptr, nullptr,
                {{"Gebuehr", "6.486,80"}, {"Zins", "6.536,80"}, {"Einzahlung", "7.036,80"}, {"B Obst", "6.666,45"},
                 {"Neu Verkauf", "6.671,45"}, {"B Gutschein", "6.699,95"}},
                "6.699,95"}),
    TagFallName);

enum class Ansicht { Gefuellt, DatumAuf, DatumAb, Text };
enum class Tat { Keine, NeuMitBeleg, Beleg };
struct OrdnungsFall {
    const char* name;
    Buch buch;
    Ansicht ansicht;
    Tat tat;
    const char* geaendert;   ///< Beleg: the booking whose receipt number is typed over
    const char* beleg;       ///< with this ("": none)
};
void PrintTo(const OrdnungsFall& fall, std::ostream* os) { *os << fall.name; }

class BookBalancesDateOrderTest : public BookBalancesTest, public testing::WithParamInterface<OrdnungsFall>
{
public:
    /// Each row's balance against the row before it in the bookings' order:
    /// the row above, or below when the list runs from the last booking.
    /// The opening row carries the opening balance.
    void ExpectRunningColumn(bool vonUnten, int32_t eroeffnung)
    {
        using D = CBuchenDlg;
        const int n = Rows();
        for (int i = 0; i < n; ++i) {
            const int r = vonUnten ? n - 1 - i : i;
            const int32_t saldo = ReadCellAmount(Plain(r, D::kSaldo));
            if (i == 0) {
                EXPECT_EQ(List().GetRowData(r), 0u) << "row " << r;
                EXPECT_EQ(saldo, eroeffnung);
                continue;
            }
            const int vorher = vonUnten ? r + 1 : r - 1;
            const int32_t bewegung = ReadCellAmount(Plain(r, D::kEinnahmen)) - ReadCellAmount(Plain(r, D::kAusgaben));
            EXPECT_EQ(saldo, ReadCellAmount(Plain(vorher, D::kSaldo)) + bewegung)
                << "row " << r << " " << Plain(r, D::kText).GetString();
        }
    }
};

// A day whose receipts were entered out of number order and that mixes
// bookings with and without a number. Sorted by "Datum" (one click, or two
// for descending) the book shows the bookings' order, or its exact reverse,
// on screen and in print, so that each balance follows from the row above
// it (or below it); the same after a new booking and after a receipt number
// typed over in the entry dialog, which moves its row. Whatever the sort,
// every balance is the data file's.
TEST_P(BookBalancesDateOrderTest, EveryBalanceFollowsFromTheRowBefore)
{
    const OrdnungsFall& f = GetParam();
    const CDatum tag(21, 4, 2026);
    const int32_t konto = f.buch == Buch::Bank ? kBank : kKasse;
    AddBuchung(konto, tag, 8400, 1000, 15, "Kurs A", "");
    AddBuchung(konto, tag, 8400, 2000, 0, "Spende", "");
    AddBuchung(konto, tag, 4930, -4500, 12, "Tinte", "");
    AddBuchung(konto, tag, 8400, 700, 13, "Kaffee", "");
    AddBuchung(konto, tag, 4930, -200, 0, "Parken", "");
    ASSERT_TRUE(Open(f.buch));
    switch (f.ansicht) {
    case Ansicht::Gefuellt: break;
    case Ansicht::DatumAuf: ClickHeader(CBuchenDlg::kDatum); break;
    case Ansicht::DatumAb: Sort(Sortierung::DatumAbsteigend); break;
    case Ansicht::Text: Sort(Sortierung::Text); break;
    }
    switch (f.tat) {
    case Tat::Keine: break;
    case Tat::NeuMitBeleg: {
        const int before = Rows();
        TestDriver::PushDialogAnswer(::Book({"21.04.2026", "14", "8400", "5,00", nullptr, "Neu Verkauf"}));
        TestDriver::PushDialogAnswer(Close());
        Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == before + 1; }));
        EXPECT_EQ(Stored("Neu Verkauf").m_belegnummer, 14);
        break;
    }
    case Tat::Beleg:
        ASSERT_NO_FATAL_FAILURE(Edit(f.geaendert, {nullptr, f.beleg, nullptr, nullptr, nullptr, nullptr}));
        ASSERT_TRUE(TestDriver::WaitUntil([&] { return Stored(f.geaendert).m_belegnummer == atoi(f.beleg); }));
        ASSERT_TRUE(TestDriver::WaitUntil([&] {
            const int row = RowOf(f.geaendert);
            return row >= 0 && Plain(row, CBuchenDlg::kBeleg).Trim() == f.beleg;
        }));
        break;
    }
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_TRUE(m_messages.empty());
    ASSERT_NO_FATAL_FAILURE(ExpectBalances(f.buch));
    const std::string png = std::string("png/book_date_order_") + f.name + ".png";
    ASSERT_FALSE(RenderedPng(m_mainFrame, png.c_str()).isNull());
    if (f.ansicht == Ansicht::Text) {
        ASSERT_NO_FATAL_FAILURE(ExpectSorted(Sortierung::Text));
        return;
    }

    // The rows stand in the bookings' order, or in its reverse.
    const Soll soll = Berechne(Konto(f.buch), CDatum(1, 4, 2026), CDatum(30, 4, 2026));
    std::vector<DWORD> folge{0};   // the opening row
    folge.insert(folge.end(), soll.folge.begin(), soll.folge.end());
    const bool vonUnten = f.ansicht == Ansicht::DatumAb;
    if (vonUnten)
        std::reverse(folge.begin(), folge.end());
    std::vector<DWORD> gezeigt;
    for (int r = 0; r < Rows(); ++r)
        gezeigt.push_back(List().GetRowData(r));
    EXPECT_EQ(gezeigt, folge);
    ASSERT_NO_FATAL_FAILURE(ExpectRunningColumn(vonUnten, soll.eroeffnung));
    if (f.ansicht == Ansicht::Gefuellt)
        return;

    // The print: the same rows in the same order, each with its balance.
    std::vector<std::pair<std::string, std::string>> zeilen;   // text and balance of each row
    for (int r = 0; r < Rows(); ++r)
        zeilen.emplace_back(List().GetRowData(r) == 0 ? "Saldo 31.03.2026" : Plain(r, CBuchenDlg::kText).str(),
                            Plain(r, CBuchenDlg::kSaldo).str());
    const std::string text = PrintedPage((std::string(f.name) + ".pdf").c_str(),
                                         (std::string("book_date_order_") + f.name + "_print.png").c_str());
    ASSERT_FALSE(text.empty());
    size_t vorige = 0;
    for (size_t r = 0; r < zeilen.size(); ++r) {
        const auto& [zeile, saldo] = zeilen[r];
        const size_t at = text.find(zeile);
        ASSERT_NE(at, std::string::npos) << zeile;
        EXPECT_TRUE(r == 0 || at > vorige) << "row " << r << " " << zeile << " printed out of order";
        vorige = at;
        EXPECT_TRUE(Contains(LineWith(text, zeile), saldo)) << LineWith(text, zeile);
    }
}

std::string OrdnungsFallName(const testing::TestParamInfo<OrdnungsFall>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Days, BookBalancesDateOrderTest,
    testing::Values(OrdnungsFall{"KasseDatum", Buch::Kasse, Ansicht::DatumAuf, Tat::Keine, nullptr, nullptr},
                    OrdnungsFall{"KasseDatumAb", Buch::Kasse, Ansicht::DatumAb, Tat::Keine, nullptr, nullptr},
                    OrdnungsFall{"BankDatumAbNeu", Buch::Bank, Ansicht::DatumAb, Tat::NeuMitBeleg, nullptr, nullptr},
                    OrdnungsFall{"BankDatumNeu", Buch::Bank, Ansicht::DatumAuf, Tat::NeuMitBeleg, nullptr, nullptr},
                    OrdnungsFall{"SonstigeDatum", Buch::Sonstige, Ansicht::DatumAuf, Tat::Keine, nullptr, nullptr},
                    OrdnungsFall{"SonstigeDatumAb", Buch::Sonstige, Ansicht::DatumAb, Tat::Keine, nullptr, nullptr},
                    // A receipt number typed over moves its row among the day's.
                    OrdnungsFall{"KasseBelegKleiner", Buch::Kasse, Ansicht::Gefuellt, Tat::Beleg, "Kurs A", "11"},
                    OrdnungsFall{"KasseBelegStattKeiner", Buch::Kasse, Ansicht::DatumAuf, Tat::Beleg, "Spende", "14"},
                    OrdnungsFall{"KasseBelegWeg", Buch::Kasse, Ansicht::DatumAb, Tat::Beleg, "Tinte", ""},
                    OrdnungsFall{"BankBelegText", Buch::Bank, Ansicht::Text, Tat::Beleg, "Kurs A", "11"},
                    OrdnungsFall{"BankBelegGroesser", Buch::Bank, Ansicht::Gefuellt, Tat::Beleg, "Tinte", "16"}),
    OrdnungsFallName);

// Three bookings typed in one run of "+ Buchen" into the cash book, the
// receipt column hidden: each stands where a fill puts it, by date, then
// without number first, then by number, and every balance runs through
// them in that order.
TEST_F(BookBalancesTest, NewBookingsStandWhereAFillPutsThem)
{
    CStammdaten().WriteGlobalInt("ColBeleg", 0);
    ASSERT_TRUE(Open(Buch::Kasse));
    ASSERT_LT(Page()->FindSpalte(CBuchenDlg::kBeleg), 0);
    TestDriver::PushDialogAnswer(::Book({"09.04.2026", "6", "8400", "1,00", nullptr, "Zwischen"}));
    TestDriver::PushDialogAnswer(::Book({"09.04.2026", "", "4930", "2,00", nullptr, "Ohne"}));
    TestDriver::PushDialogAnswer(::Book({"14.04.2026", "1", "8400", "3,00", nullptr, "Nach"}));
    TestDriver::PushDialogAnswer(Close());
    const int before = Rows();
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_NEU, 0);
    ASSERT_TRUE(TestDriver::WaitUntil([&] { return Rows() == before + 3; }));
    EXPECT_EQ(TestDriver::UnansweredCount(), 0);
    EXPECT_EQ(Stored("Ohne").m_betrag, -200);
    EXPECT_EQ(Stored("Zwischen").m_belegnummer, 6);

    const Zeile soll[] = {{"Saldo 31.03.2026", "1.645,50"},
                          {"K Beratung", "1.764,50"},
                          {"Ohne", "1.762,50"},   // 09.04 without number: first of its day
                          {"K Ware Lieferung", "1.312,30"},
                          {"K Kurs", "1.372,30"},
                          {"Zwischen", "1.373,30"},   // receipt 6 between 5 and 7
                          {"K Papier", "1.349,50"},
                          {"K Toner", "1.337,60"},
                          {"K Ladenverkauf", "1.694,60"},
                          {"Nach", "1.697,60"},   // 14.04 receipt 1 after the two without
                          {"Einzahlung", "1.197,60"},
                          {"K Obst", "1.074,15"},
                          {"K Gutschein", "1.083,65"}};
    ASSERT_EQ(Rows(), int(std::size(soll)));
    for (int r = 0; r < Rows(); ++r) {
        EXPECT_EQ(Plain(r, CBuchenDlg::kText), CString(soll[r].text)) << r;
        EXPECT_EQ(Plain(r, CBuchenDlg::kSaldo), CString(soll[r].saldo)) << r;
    }
    EXPECT_EQ(List().GetNextSelected(nullptr), RowOf("Nach"));
    EXPECT_EQ(Total(CBuchenDlg::kSaldo), "<b>1.083,65");
}

// With little cash a day's payment entered before the day's takings would
// run the cash below zero, a balance the bookings never had: the takings
// without a receipt number come first, on screen and in print.
TEST_F(BookBalancesTest, ThePrintShowsNoCashBalanceTheBookingsNeverHad)
{
    AddBuchung(kKasse, CDatum(21, 4, 2026), 4400, -110000, 11, "Einkauf", "");
    AddBuchung(kKasse, CDatum(21, 4, 2026), 8400, 50000, 0, "Tageseinnahme", "");
    ASSERT_TRUE(Open(Buch::Kasse));
    Sort(Sortierung::DatumAbsteigend);
    EXPECT_EQ(Plain(RowOf("Tageseinnahme"), CBuchenDlg::kSaldo), "1.572,15");
    EXPECT_EQ(Plain(RowOf("Einkauf"), CBuchenDlg::kSaldo), "472,15");
    ASSERT_FALSE(RenderedPng(m_mainFrame, "png/cash_book_mixed_day.png").isNull());

    const std::string text = PrintedPage("kasse-april.pdf", "cash_book_mixed_day_print.png");
    ASSERT_FALSE(text.empty());
    const auto line = [&text](const std::string& part) { return LineWith(text, part); };
    EXPECT_TRUE(Contains(line("Tageseinnahme"), std::string("1.572,15"))) << line("Tageseinnahme");
    EXPECT_TRUE(Contains(line("Einkauf"), std::string("472,15"))) << line("Einkauf");
    EXPECT_TRUE(Contains(line("Gesamt"), std::string("481,65"))) << line("Gesamt");
    EXPECT_FALSE(Contains(text, std::string("27,85"))) << text;   // 1.072,15 - 1.100,00
    EXPECT_TRUE(m_messages.empty());
}

// Sorted by the balance, a mark and a pasted document move no balance:
// every row keeps its place and its figure, the changed one too, and the
// data file holds the change.
TEST_F(BookBalancesTest, AMarkOrADocumentKeepsEveryBalanceAndTheSort)
{
    const CString beleg = m_folders.Path("papier.pdf");
    CPdfWriter pdf;
    pdf.BeginDocument(595, 842);
    pdf.SetFont(0, 14);
    RECT r{60, 80, 500, 110};
    pdf.DrawTextBox("Papier", r, DT_SINGLELINE);
    pdf.ClosePage();
    ASSERT_TRUE(pdf.WritePdf14() && pdf.SaveToFile(beleg));

    ASSERT_TRUE(Open(Buch::Kasse));
    Sort(Sortierung::Saldo);
    const auto shown = [this] {
        std::vector<std::pair<CString, CString>> rows;
        for (int r = 0; r < Rows(); ++r)
            rows.emplace_back(Plain(r, CBuchenDlg::kText), Plain(r, CBuchenDlg::kSaldo));
        return rows;
    };
    const auto before = shown();
    ASSERT_FALSE(Plain(RowOf("K Papier"), CBuchenDlg::kSaldo).IsEmpty());

    ASSERT_NO_FATAL_FAILURE(Select({"K Papier"}));
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_MARKIEREN, 0);
    EXPECT_NE(Stored("K Papier").m_markierung, 0);
    EXPECT_EQ(shown(), before);

    ASSERT_TRUE(PutFilesOnClipboard(beleg, Page()));
    ASSERT_NO_FATAL_FAILURE(Select({"K Papier"}));
    Page()->SendMessage(WM_COMMAND, ID_BUCHEN_DOKUMENT_EINFUEGEN, 0);
    QGuiApplication::clipboard()->clear();   // the next test starts without a PDF on it
    EXPECT_EQ(Stored("K Papier").GetDokument(), "papier.pdf");
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(List().GetNextSelected(nullptr), RowOf("K Papier"));
    EXPECT_TRUE(m_messages.empty());
}

}  // namespace book_balances
