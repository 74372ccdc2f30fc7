// The camt reader of the statement fetch, in its process alone.
// BM_CamtShape: a page at the reply cap (46 MiB) in each shape that costs a
// reader fed in pieces the most (CamtPages::Shapes: one element of as many
// attributes as fit, one CDATA section, comment, processing instruction,
// text or attribute value as long as the page, a DTD's defaults, distinct
// names and namespaces, namespaces declared around elements, entities of
// HTML, UTF-16) and pages of entries: the time it is read or refused in;
// "records" the records read, "refused" 1 when it was refused.
// BM_CamtPage: one page of 25 000 entries as German banks write them, as
// the fetch reads it (for instruction counts: valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*ParseCamtDocument*').
//
//   CamtReadBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "CamtPages.h"
#include "fints/FinStatementParsers.h"
#include "foundation/JsonValue.h"
#include "platform/CString.h"

namespace {

/// Reads \p page as the fetch does, the records kept as the parser gave them.
void ReadPage(benchmark::State& state, const std::string& page)
{
    const CString xml(page);
    int records = 0;
    bool read = false;
    CString fehler;
    for (auto _ : state) {
        XJsonValue kept;
        std::vector<CString> konten;
        read = GetDefaultFinStatementParsers()->ParseCamtDocument(
            xml.view(), [&](const XJsonValue& r) { return kept.Append(r), true; }, konten, fehler, nullptr);
        records = kept.GetCount();
    }
    state.counters["records"] = records;
    state.counters["refused"] = read ? 0 : 1;
    if (!read)
        state.SetLabel(fehler.str());
}

void Register()
{
    for (const auto& [name, make] : CamtPages::Shapes())
        benchmark::RegisterBenchmark(("BM_CamtShape/46MB/" + name).c_str(),
                                     [make = make](benchmark::State& st) { ReadPage(st, make()); })
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CamtPage/n:25000",
                                 [](benchmark::State& st) {
                                     ReadPage(st, CamtPages::OfEntries(CamtPages::RealEntry, 0, 25000));
                                 })
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
