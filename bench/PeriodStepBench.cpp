// A period step of the journal (PageDown in its list, as the user steps) on
// a year of 100 000 and of 1 000 000 bookings (BenchData.h), in the real
// program, until the list is painted:
//
//   BM_PeriodStep/bookings:N/away:1   from the whole year to the next, empty
//                                     one: the list lets go of every row
//   BM_PeriodStep/bookings:N/away:0   from the empty year back to the full
//                                     one: the list is filled with every row
//
// No row is marked, as after most steps: what the list does for the marks
// its rows lose should cost next to nothing here. "rows" is the size of the
// full list.
//
//   PeriodStepBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <memory>

#include "BenchData.h"
#include "BenchWorld.h"
#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "foundation/Zeitraum.h"
#include "platform/TestDriver.h"
#include "shell/PageRegistry.h"

namespace {

std::unique_ptr<BenchWorld::Program> g_program;
int g_bookings = 0;   // of the data file g_program runs on

/// The program on a data file of \p bookings bookings (written on first
/// use), the journal of the whole year shown; null when that failed.
BenchWorld::Program* ProgramOn(int bookings)
{
    if (g_program && g_bookings == bookings)
        return g_program.get();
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
    if (!program->Show(kPageJournal))
        return nullptr;
    g_program = std::move(program);
    g_bookings = bookings;
    return g_program.get();
}

CJournalDlg* Journal() { return g_program ? dynamic_cast<CJournalDlg*>(g_program->Page()) : nullptr; }

/// PageDown (\p forward) or PageUp in the journal's list until the list is
/// painted; false when the period is not the year \p jahr afterwards.
bool Step(bool forward, int jahr)
{
    CJournalDlg* journal = Journal();
    if (!journal)
        return false;
    CNewListCtrl6* list = journal->GetList();
    list->SetFocus();
    TestDriver::PressKey(forward ? VK_NEXT : VK_PRIOR, false, false, false, list);
    BenchWorld::Flush();
    return GetReportZeitraum().GetFrom() == CDatum(1, 1, jahr);
}

void BM_PeriodStep(benchmark::State& state)
{
    const int bookings = int(state.range(0));
    const bool away = state.range(1) != 0;
    if (!ProgramOn(bookings) || !Journal()) {
        state.SkipWithError("cannot write the bookkeeping or show its journal");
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
            rows = Journal()->GetList()->m_store.GetRowCount();
        state.ResumeTiming();
    }
    if (!away)
        state.counters["rows"] = rows;
}
BENCHMARK(BM_PeriodStep)
    ->ArgNames({"bookings", "away"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Iterations(7)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!BenchWorld::Prepare())
        return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_program.reset();
    benchmark::Shutdown();
    return 0;
}
