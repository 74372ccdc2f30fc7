// A change to the cash or bank book in the real program, on a year of
// bookings (BenchData.h) whose book shows about 100 000 or 1 000 000 rows,
// from the confirmed change until the list is painted:
//
//   BM_Change/rows:N/book:B/sort:S/change:C
//     book    0 the cash book of the year, 1 the bank book of January to
//             October (about as many rows)
//     sort    0 as filled (the bookings' order), 1 "Datum" descending,
//             2 "Ausgaben" descending, 3 "Text", 4 "Saldo" (every later
//             balance moves with a change)
//     change  0 a new booking of mid-period, stored and placed as
//             "Eintragen" does; 1 a changed amount of an expense, saved as
//             "Bearbeiten" does; 2 "Löschen" of one booking, its question
//             answered; 3 "Markieren" of one booking (on and off)
//
// "rows" is the size of the list. PeriodStepBench times the book's period
// step.
//
//   BookChangeBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchData.h"
#include "BenchWorld.h"
#include "cashbook/BuchenDlg.h"
#include "cashbook/Buchung.h"
#include "controls/NewListCtrl6.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Today.h"
#include "foundation/Zeitraum.h"
#include "platform/TestDriver.h"
#include "shell/PageRegistry.h"
#include "store/DataFile.h"
#include "store/VarBase.h"

namespace {

constexpr int kKasse = 1000;
constexpr int kBank = 1200;
constexpr int kErloese = 8400;
constexpr int kJahr = BenchData::kJahr;
enum Aenderung { kNeu, kBetrag, kLoeschen, kMarkieren };

std::unique_ptr<BenchWorld::Program> g_program;
int g_rows = 0;          // of the data file g_program runs on
int g_book = -1;         // the book shown and its sort
int g_sort = -1;

CBuchenDlg* Book() { return g_program ? dynamic_cast<CBuchenDlg*>(g_program->Page()) : nullptr; }

int32_t KontoOf(int book) { return book == 0 ? kKasse : kBank; }

/// The middle of the period of \p book, where the changes are made.
CDatum Mitte(int book) { return book == 0 ? CDatum(15, 6, kJahr) : CDatum(15, 5, kJahr); }

/// The program on a data file whose cash book holds about \p rows bookings
/// in the year (written on first use); null when that failed.
BenchWorld::Program* ProgramOn(int rows)
{
    if (g_program && g_rows == rows)
        return g_program.get();
    g_program.reset();
    g_rows = 0;
    g_book = g_sort = -1;
    CString name;
    name.Format("change%d.tvl", rows);
    const CString path = BenchWorld::TempPath(name);
    // About 41 in 100 bookings are the cash's, 48 the bank's.
    if (!BenchData::WriteBookkeeping(path, int(int64_t(rows) * 100 / 41)))
        return nullptr;
    auto program = std::make_unique<BenchWorld::Program>();
    if (!program->Start(path))
        return nullptr;
    // Every question (the delete's) is answered Yes.
    SetHtmlMessageHandler([](const CString&, const CString&, UINT, int) { return IDOK; });
    g_program = std::move(program);
    g_rows = rows;
    return g_program.get();
}

/// Shows \p book filled anew, sorted by \p sort; false when it is not shown.
bool ShowBook(int book, int sort)
{
    if (g_book == book && g_sort == sort && Book())
        return true;
    g_book = g_sort = -1;
    GetReportZeitraum().InitDMY(1, 1, kJahr, 31, book == 0 ? 12 : 10, kJahr);
    g_LetztesBankkonto = kBank;
    if (!g_program->Show(kPageOptions) || !g_program->Show(book == 0 ? kPageCash : kPageBank) || !Book())
        return false;
    CBuchenDlg& page = *Book();
    CNewListCtrl6& list = *page.GetList();
    switch (sort) {
    case 1:
        BenchWorld::ClickHeader(list, page.FindSpalte(CBuchenDlg::kDatum));
        BenchWorld::ClickHeader(list, page.FindSpalte(CBuchenDlg::kDatum));
        break;
    case 2:
        BenchWorld::ClickHeader(list, page.FindSpalte(CBuchenDlg::kAusgaben));
        BenchWorld::ClickHeader(list, page.FindSpalte(CBuchenDlg::kAusgaben));
        break;
    case 3: BenchWorld::ClickHeader(list, page.FindSpalte(CBuchenDlg::kText)); break;
    case 4: BenchWorld::ClickHeader(list, page.FindSpalte(CBuchenDlg::kSaldo)); break;
    default: break;
    }
    g_book = book;
    g_sort = sort;
    return list.m_store.GetRowCount() > 1;
}

/// Bookings of \p book on \p datum, in the order stored: \p ausgaben only
/// expenses. The same on every build of the same file.
std::vector<DWORD> BuchungenAm(int book, const CDatum& datum, bool ausgaben, size_t most)
{
    std::vector<DWORD> ids;
    CBuchung b;
    while (ids.size() < most && b.ReadNext())
        if (b.m_finanzkonto == KontoOf(book) && b.m_datum == datum && (!ausgaben || b.m_betrag < 0))
            ids.push_back(b.GetId());
    return ids;
}

/// Selects only the row of booking \p id and lets the list paint; its row,
/// -1 when it is not listed.
int SelectBuchung(DWORD id)
{
    CNewListCtrl6& list = *Book()->GetList();
    const int row = list.m_store.FindItemData(id);
    if (row >= 0)
        list.SelectOnly(row);
    BenchWorld::Flush();
    return row;
}

void BM_Change(benchmark::State& state)
{
    const int rows = int(state.range(0)), book = int(state.range(1)), sort = int(state.range(2));
    const auto change = Aenderung(state.range(3));
    if (!ProgramOn(rows) || !ShowBook(book, sort)) {
        state.SkipWithError("cannot write the bookkeeping or show its book");
        return;
    }
    CBuchenDlg& page = *Book();
    CNewListCtrl6& list = *page.GetList();
    CDatum tag = Mitte(book);
    tag.AddDays(1);
    const std::vector<DWORD> geloescht = BuchungenAm(book, tag, false, 64);
    const std::vector<DWORD> ausgabe = BuchungenAm(book, Mitte(book), true, 1);
    if (ausgabe.empty() || geloescht.size() < 16) {
        state.SkipWithError("no bookings to change");
        return;
    }
    size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int vorher = list.m_store.GetRowCount();
        CBuchung b;
        int row = -1;
        switch (change) {
        case kNeu:
            b.Init();
            b.m_datum = Mitte(book);
            b.m_finanzkonto = KontoOf(book);
            b.m_gegenkonto = kErloese;
            b.m_betrag = 500 + int32_t(n);
            b.m_ustSatz = 1900;
            b.m_text.Format("Neu %d", int(n));
            break;
        case kBetrag:
        case kMarkieren: row = SelectBuchung(ausgabe.front()); break;
        case kLoeschen: row = SelectBuchung(geloescht[n % geloescht.size()]); break;
        }
        if (change != kNeu && row < 0) {
            state.SkipWithError("the booking is not listed");
            break;
        }
        state.ResumeTiming();
        switch (change) {
        case kNeu:
            b.m_erfassungsdatum = GetToday();
            if (!GetMainStore().InsertRecord(b, true))
                state.SkipWithError("the booking was not stored");
            SetDataFileChanged(true);
            page.InsertRow(b);
            break;
        case kBetrag:
            if (!GetMainStore().LoadRecord(b, ausgabe.front()))
                state.SkipWithError("the booking was not read");
            b.m_betrag = n % 2 ? -1234 : -5678;
            if (!GetMainStore().SaveRecord(b))
                state.SkipWithError("the booking was not stored");
            SetDataFileChanged(true);
            page.NachSpeichern(b, row, b.m_datum);
            break;
        case kLoeschen: page.SendMessage(WM_COMMAND, ID_BUCHEN_LOESCHEN, 0); break;
        case kMarkieren: page.SendMessage(WM_COMMAND, ID_BUCHEN_MARKIEREN, 0); break;
        }
        BenchWorld::Flush();
        state.PauseTiming();
        const int soll = change == kNeu ? vorher + 1 : change == kLoeschen ? vorher - 1 : vorher;
        if (list.m_store.GetRowCount() != soll) {
            state.SkipWithError("the change did not reach the list");
            break;
        }
        ++n;
        state.ResumeTiming();
    }
    state.counters["rows"] = list.m_store.GetRowCount();
}
/// The cases in this order, so that the changes of one book and sort follow
/// each other on the list as it stands.
void ChangeArgs(benchmark::internal::Benchmark* b)
{
    for (int rows : {100000, 1000000})
        for (int book : {0, 1})
            for (int sort : {0, 1, 2, 3, 4})
                for (int change : {kNeu, kBetrag, kLoeschen, kMarkieren})
                    b->Args({rows, book, sort, change});
}
BENCHMARK(BM_Change)
    ->ArgNames({"rows", "book", "sort", "change"})
    ->Apply(ChangeArgs)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return BenchWorld::RunBenchmarks(argc, argv, [] { g_program.reset(); });
}
