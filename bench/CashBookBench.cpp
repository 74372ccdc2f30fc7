// The booking view on a year of 100 000 bookings (BenchData.h), in the real
// program: the cash book (about 40 000 rows) and the bank book (about
// 45 000) of the whole year, from the navigation command until the list,
// the running balances and the totals bar are painted; a click on the
// income and expense headers (sort by amount); End in the list (scroll to
// the last row); and a search from the search command to the painted
// result page. Goal of each: under 100 ms. "MB" is the growth of the
// resident memory the first showing of the page caused (goal: under 50).
//
//   CashBookBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>

#include "BenchData.h"
#include "BenchWorld.h"
#include "cashbook/BuchenDlg.h"
#include "cashbook/JournalDlg.h"
#include "controls/ColumnWnd.h"
#include "controls/NewListCtrl6.h"
#include "foundation/Zeitraum.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"

namespace {

/// The main window's search command (F2, Ctrl+F).
constexpr UINT kSearchCommand = 32893;

BenchWorld::Program* g_program = nullptr;

CBuchenDlg* Book() { return dynamic_cast<CBuchenDlg*>(g_program->Page()); }

/// Shows the year's book of \p page; false when it is not there with rows.
bool ShowBook(UINT page)
{
    GetReportZeitraum().InitDMY(1, 1, BenchData::kJahr, 31, 12, BenchData::kJahr);
    return g_program->Show(page) && Book() && Book()->GetList()->m_store.GetRowCount() > 1;
}

void BM_OpenBook(benchmark::State& state)
{
    const UINT page = UINT(state.range(0));
    double growth = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_program->Show(kPageOptions);
        const double before = BenchWorld::ResidentMb();
        state.ResumeTiming();
        const bool shown = ShowBook(page);
        state.PauseTiming();
        if (!shown) {
            state.SkipWithError("the book is not shown");
            break;
        }
        growth = std::max(growth, BenchWorld::ResidentMb() - before);
        rows = Book()->GetList()->m_store.GetRowCount();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["MB"] = growth;
}
BENCHMARK(BM_OpenBook)->ArgName("page")->Arg(kPageCash)->Arg(kPageBank)->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SortByAmount(benchmark::State& state)
{
    if (!ShowBook(kPageCash)) {
        state.SkipWithError("the cash book is not shown");
        return;
    }
    const int columns[] = {Book()->FindSpalte(CBuchenDlg::kEinnahmen), Book()->FindSpalte(CBuchenDlg::kAusgaben)};
    int n = 0;
    for (auto _ : state) {
        const int column = columns[n++ % 2];
        BenchWorld::ClickHeader(*Book()->GetList(), column);
        state.PauseTiming();
        if (Book()->GetList()->GetSortColumn() != column)
            state.SkipWithError("the header click did not sort");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByAmount)->Iterations(6)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ScrollToEnd(benchmark::State& state)
{
    if (!ShowBook(kPageCash)) {
        state.SkipWithError("the cash book is not shown");
        return;
    }
    CNewListCtrl6& list = *Book()->GetList();
    const int rows = list.m_store.GetRowCount();
    for (auto _ : state) {
        state.PauseTiming();
        list.SetFocus();
        TestDriver::PressKey(VK_HOME, false, false, false, &list);
        BenchWorld::Flush();
        state.ResumeTiming();
        TestDriver::PressKey(VK_END, false, false, false, &list);
        BenchWorld::Flush();
        state.PauseTiming();
        if (list.GetTopIndex() + list.GetCountPerPage() < rows)
            state.SkipWithError("End did not scroll to the last row");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScrollToEnd)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The search command with \p text typed into the search dialog, until the
/// result page is painted. Arg 0: a customer's name (about 11 000 hits), 1:
/// an amount, 2: a receipt number.
void BM_Search(benchmark::State& state)
{
    const char* const kTexts[] = {"Weber KG", "123,45", "4711"};
    const CString text = kTexts[state.range(0)];
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ShowBook(kPageCash)) {
            state.SkipWithError("the cash book is not shown");
            break;
        }
        TestDriver::PushDialogAnswer([text](CDialog& d) {
            d.SetDlgItemText(IDC_SUCHEN_TEXT, text);
            TestDriver::Click(d.GetDlgItem(IDOK));
        });
        state.ResumeTiming();
        g_program->Frame()->SendMessage(WM_COMMAND, kSearchCommand, 0);
        BenchWorld::Flush();
        state.PauseTiming();
        auto* journal = dynamic_cast<CJournalDlg*>(g_program->Page());
        if (g_program->PageId() != kPageSearchResult || !journal) {
            state.SkipWithError("no search result page");
            break;
        }
        rows = journal->GetList()->m_store.GetRowCount();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Search)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchWorld::RunOnBookkeeping(argc, argv, g_program); }
