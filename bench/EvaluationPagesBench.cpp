// The evaluation pages and the print preview on a year of 100 000 bookings
// (BenchData.h), in the real program, the report period the whole year.
//
//   BM_ShowPage/page:5    the report page with the VAT report   goal < 100 ms
//   BM_ShowPage/page:6    the totals page                        goal < 100 ms
//   BM_ShowPage/page:10   the statistics page                    goal < 100 ms
//   BM_ShowPage/page:7    the journal (100 000 rows), for comparison
//   BM_PrintJournal       the journal's list laid out as the print documents
//                         (portrait and landscape), as its print command does
//   BM_PreviewFirstPage   the print preview of that journal until its first
//                         page is painted                        goal < 300 ms
//   BM_PrintToFirstPage   the print command and the preview until its first
//                         page is painted                        goal < 300 ms
//   BM_PreviewNextPage    the next page painted                  (no re-layout)
//   BM_PreviewLastPage    a jump to the last page painted
//
// Each page is shown from the options page, until it is painted.
//
//   EvaluationPagesBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>

#include "BenchData.h"
#include "BenchWorld.h"
#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/ReportParameter.h"
#include "foundation/Zeitraum.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "shell/ReportDlg.h"
#include "shell/UniDruckenDlg.h"
#include "store/OptionTable.h"

namespace {

BenchWorld::Program* g_program = nullptr;

void Jahr() { GetReportZeitraum().InitDMY(1, 1, BenchData::kJahr, 31, 12, BenchData::kJahr); }

void BM_ShowPage(benchmark::State& state)
{
    const UINT page = UINT(state.range(0));
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_program->Show(kPageOptions);
        Jahr();
        CReportDlg::s_kind = kReportUst;
        CReportDlg::s_finanzkonto = 0;
        const double before = BenchWorld::ResidentMb();
        state.ResumeTiming();
        const bool shown = g_program->Show(page);
        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the page is not shown");
            break;
        }
        growth = std::max(growth, BenchWorld::ResidentMb() - before);
        state.ResumeTiming();
    }
    state.counters["MB"] = growth;
}
BENCHMARK(BM_ShowPage)->ArgName("page")->Arg(kPageReports)->Arg(kPageTotals)->Arg(kPageStatistics)
    ->Arg(kPageJournal)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The year's journal laid out into both print documents as the journal
/// list prints itself. False without the journal.
bool PrintJournal()
{
    auto* journal = dynamic_cast<CJournalDlg*>(g_program->Page());
    if (g_program->PageId() != kPageJournal || !journal)
        return false;
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    CNewListCtrl6& list = *journal->GetList();
    return list.PrintLists(g_DruckHoch, g_DruckQuer, "Journal", -1, left, top, right, bottom);
}

void BM_PrintJournal(benchmark::State& state)
{
    Jahr();
    if (!g_program->Show(kPageJournal)) {
        state.SkipWithError("no journal");
        return;
    }
    for (auto _ : state)
        if (!PrintJournal()) {
            state.SkipWithError("the journal did not print");
            break;
        }
    state.counters["pages"] = g_DruckHoch.GetPageCount();
    state.counters["items"] = double(g_DruckHoch.m_items.size());
}
BENCHMARK(BM_PrintJournal)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

CUniDruckenDlg* Preview() { return dynamic_cast<CUniDruckenDlg*>(g_program->Page()); }

/// Shows the journal and fills the print documents (not timed).
bool PrepareJournalPrint()
{
    Jahr();
    return g_program->Show(kPageJournal) && PrintJournal();
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!PrepareJournalPrint()) {
            state.SkipWithError("the journal did not print");
            break;
        }
        BenchWorld::Flush();
        state.ResumeTiming();
        const bool shown = ShowPrintPagePortrait();
        BenchWorld::Flush();
        state.PauseTiming();
        if (!shown || !Preview()) {
            state.SkipWithError("no print preview");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["pages"] = g_DruckHoch.GetPageCount();
}
BENCHMARK(BM_PreviewFirstPage)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

/// From the journal's print command (both documents) until the preview's
/// first page is painted.
void BM_PrintToFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Jahr();
        if (!g_program->Show(kPageJournal)) {
            state.SkipWithError("no journal");
            break;
        }
        BenchWorld::Flush();
        state.ResumeTiming();
        const bool shown = PrintJournal() && ShowPrintPagePortrait();
        BenchWorld::Flush();
        if (!shown || !Preview()) {
            state.SkipWithError("no print preview");
            break;
        }
    }
    state.counters["pages"] = g_DruckHoch.GetPageCount();
}
BENCHMARK(BM_PrintToFirstPage)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Paging in the preview of the journal: arg 1 the next page, arg 0 a
/// jump to the last page.
void BM_PreviewPaging(benchmark::State& state)
{
    if (!PrepareJournalPrint() || !ShowPrintPagePortrait() || !Preview()) {
        state.SkipWithError("no print preview");
        return;
    }
    BenchWorld::Flush();
    const bool next = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        CUniDruckenDlg& preview = *Preview();
        if (!next || preview.m_page > 0)
            preview.StepPage(next ? -preview.m_page : -preview.GetPageCount());
        BenchWorld::Flush();
        state.ResumeTiming();
        const bool moved = preview.StepPage(next ? 1 : preview.GetPageCount());
        BenchWorld::Flush();
        if (!moved) {
            state.SkipWithError("the page did not change");
            break;
        }
    }
}
BENCHMARK(BM_PreviewPaging)->ArgName("next")->Arg(1)->Arg(0)->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchWorld::RunOnBookkeeping(argc, argv, g_program); }
