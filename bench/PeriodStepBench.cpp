// A period step of the journal, or of the cash book (PageDown in its list,
// as the user steps) on a year of 100 000 and of 1 000 000 bookings
// (BenchData.h), in the real program, until the list is painted:
//
//   BM_PeriodStep/bookings:N/away:1   from the whole year to the next, empty
//                                     one: the list lets go of every row
//   BM_PeriodStep/bookings:N/away:0   from the empty year back to the full
//                                     one: the list is filled with every row
//   .../page:P                        the journal's page, or the cash book's
//                                     (its balances worked out too)
//
// No row is marked, as after most steps: what the list does for the marks
// its rows lose should cost next to nothing here. "rows" is the size of the
// full list.
//
//   PeriodStepBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchData.h"
#include "BenchWorld.h"
#include "cashbook/BuchungListDlg.h"
#include "controls/NewListCtrl6.h"
#include "foundation/Zeitraum.h"
#include "platform/TestDriver.h"
#include "shell/PageRegistry.h"

namespace {

std::unique_ptr<BenchWorld::Program> g_program;
int g_bookings = 0;   // of the data file g_program runs on

/// The program on a data file of \p bookings bookings (written on first
/// use), page \p page of the whole year shown; null when that failed.
BenchWorld::Program* ProgramOn(int bookings, UINT page)
{
    if (g_program && g_bookings == bookings) {
        if (g_program->PageId() == page)
            return g_program.get();
        GetReportZeitraum().InitDMY(1, 1, BenchData::kJahr, 31, 12, BenchData::kJahr);
        return g_program->Show(page) ? g_program.get() : nullptr;
    }
    g_program.reset();
    g_bookings = 0;
    CString name;
    name.Format("step%d.tvl", bookings);
    const CString path = BenchWorld::TempPath(name);
    if (!BenchData::WriteBookkeeping(path, bookings))
        return nullptr;
    auto program = std::make_unique<BenchWorld::Program>();
    if (!program->Start(path))
        return nullptr;
    GetReportZeitraum().InitDMY(1, 1, BenchData::kJahr, 31, 12, BenchData::kJahr);
    if (!program->Show(page))
        return nullptr;
    g_program = std::move(program);
    g_bookings = bookings;
    return g_program.get();
}

/// The page shown: the journal or the cash book.
CBuchungListDlg* Page() { return g_program ? dynamic_cast<CBuchungListDlg*>(g_program->Page()) : nullptr; }

/// PageDown (\p forward) or PageUp in the page's list until the list is
/// painted; false when the period is not the year \p jahr afterwards.
bool Step(bool forward, int jahr)
{
    CBuchungListDlg* page = Page();
    if (!page)
        return false;
    CNewListCtrl6* list = page->GetList();
    list->SetFocus();
    TestDriver::PressKey(forward ? VK_NEXT : VK_PRIOR, false, false, false, list);
    BenchWorld::Flush();
    return GetReportZeitraum().GetFrom() == CDatum(1, 1, jahr);
}

void BM_PeriodStep(benchmark::State& state)
{
    const int bookings = int(state.range(0));
    const bool away = state.range(1) != 0;
    const UINT page = UINT(state.range(2));
    if (!ProgramOn(bookings, page) || !Page()) {
        state.SkipWithError("cannot write the bookkeeping or show its page");
        return;
    }
    const int voll = BenchData::kJahr, leer = BenchData::kJahr + 1;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Start in the year the step leaves.
        const int from = away ? voll : leer;
        if (GetReportZeitraum().GetFrom() != CDatum(1, 1, from) && !Step(!away, from)) {
            state.SkipWithError("the step before did not come");
            break;
        }
        state.ResumeTiming();
        const bool stepped = Step(away, away ? leer : voll);
        state.PauseTiming();
        if (!stepped) {
            state.SkipWithError("the step did not come");
            break;
        }
        if (!away)
            rows = Page()->GetList()->m_store.GetRowCount();
        state.ResumeTiming();
    }
    if (!away)
        state.counters["rows"] = rows;
}
BENCHMARK(BM_PeriodStep)
    ->ArgNames({"bookings", "away", "page"})
    ->Args({100000, 1, kPageJournal})
    ->Args({100000, 0, kPageJournal})
    ->Args({100000, 1, kPageCash})
    ->Args({100000, 0, kPageCash})
    ->Args({1000000, 1, kPageJournal})
    ->Args({1000000, 0, kPageJournal})
    ->Args({1000000, 1, kPageCash})
    ->Args({1000000, 0, kPageCash})
    ->Iterations(7)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return BenchWorld::RunBenchmarks(argc, argv, [] { g_program.reset(); });
}
