// Filling and sorting the record list's row store with 100 000 bookings:
// what a page does when it shows a long journal and the user clicks a header.
#include "controls/ListRowStore.h"
#include "controls/ListSupport.h"

#include <benchmark/benchmark.h>

namespace {

void FillStore(CListRowStore& store, int rows)
{
    store.RemoveAll();
    for (int c = 0; c < 4; ++c)
        store.AddColumn();
    CString date, text, amount;
    for (int n = 0; n < rows; ++n) {
        date.Format("%02d.%02d.%04d", 1 + n % 28, 1 + (n / 28) % 12, 2020 + n % 5);
        text.Format("Buchung %d", (n * 7919) % rows);
        amount.Format("%d,%02d", (n * 3917) % 100000 - 50000, n % 100);
        const int row = store.AddRow(date, -1, DWORD(n + 1), -1);
        store.SetText(row, 1, text);
        store.SetText(row, 2, amount);
    }
}

void BM_FillRows(benchmark::State& state)
{
    CListRowStore store;
    for (auto _ : state)
        FillStore(store, int(state.range(0)));
}
BENCHMARK(BM_FillRows)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortColumn(benchmark::State& state)
{
    CListRowStore store;
    FillStore(store, 100000);
    const int kind = int(state.range(0));
    const int column = kind == kSortDate ? 0 : kind == kSortAmount ? 2 : 1;
    for (auto _ : state)
        store.Sort(column, kind, true);
}
BENCHMARK(BM_SortColumn)->Arg(kSortText)->Arg(kSortAmount)->Arg(kSortDate)->Arg(kSortTrailing)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
