// The exports for the tax adviser and the tax audit on a year of 100 000
// bookings (BenchData.h), in the real program. Goal of each: under 1 s.
//
//   BM_DatevExport   the journal's "Datev-Export" command on the year's
//                    journal, from the command through the export dialog
//                    (numbers typed, "Speichern...") and the file dialog
//                    to the written EXTF file
//   BM_GdpduRead     the bookings of the file read into memory
//   BM_GdpduWrite    the tax-audit export of them (index.xml, Konten.csv,
//                    Buchungen.csv and the DTD)
//
//   ExportBench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "BenchData.h"
#include "BenchWorld.h"
#include "cashbook/Buchung.h"
#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "evaluations/GdpduExport.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Zeitraum.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "shell/PageRegistry.h"
#include "store/DataFile.h"

namespace {

BenchWorld::Program* g_program = nullptr;
/// The messages the program showed (answered with their first button).
std::vector<CString> g_messages;

CZeitraum Jahr()
{
    CZeitraum jahr;
    jahr.InitDMY(1, 1, BenchData::kJahr, 31, 12, BenchData::kJahr);
    return jahr;
}

std::uintmax_t FileSize(const CString& path)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path.GetString(), ec);
    return ec ? 0 : size;
}

void BM_DatevExport(benchmark::State& state)
{
    GetReportZeitraum() = Jahr();
    if (!g_program->Show(kPageJournal)) {
        state.SkipWithError("no journal page");
        return;
    }
    auto* journal = dynamic_cast<CJournalDlg*>(g_program->Page());
    const CString path = BenchWorld::TempPath("EXTF_2024.csv");
    size_t messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path.GetString());
        g_messages.clear();
        TestDriver::PushDialogAnswer([](CDialog& d) {
            d.SetDlgItemText(IDC_DATEV_BERATER, "1234567");
            d.SetDlgItemText(IDC_DATEV_MANDANT, "54321");
            d.SendMessage(WM_COMMAND, IDOK, 0);
        });
        TestDriver::PushFileDialogAnswer(path);
        state.ResumeTiming();
        journal->SendMessage(WM_COMMAND, ID_JOURNAL_DATEV, 0);
        BenchWorld::Flush();
        state.PauseTiming();
        messages = g_messages.size();
        if (FileSize(path) == 0) {
            state.SkipWithError("no EXTF file written");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = journal->GetList()->m_store.GetRowCount();
    state.counters["MB file"] = double(FileSize(path)) / (1024.0 * 1024.0);
    state.counters["messages"] = double(messages);
    if (!g_messages.empty())
        std::fprintf(stderr, "DATEV export said: %.200s\n", g_messages.back().GetString());
}
BENCHMARK(BM_DatevExport)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

/// Every booking of the file, read as the export command reads them.
std::vector<CBuchung> ReadBookings()
{
    std::vector<CBuchung> all;
    all.reserve(BenchData::kBookings);
    CBuchung b;
    while (b.ReadNext())
        all.push_back(b);
    return all;
}

void BM_GdpduRead(benchmark::State& state)
{
    size_t count = 0;
    for (auto _ : state)
        count = ReadBookings().size();
    state.counters["bookings"] = double(count);
}
BENCHMARK(BM_GdpduRead)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GdpduWrite(benchmark::State& state)
{
    const std::vector<CBuchung> all = ReadBookings();
    std::vector<const CBuchung*> pointers;
    for (const CBuchung& b : all)
        pointers.push_back(&b);
    const CString folder = BenchWorld::TempPath("gdpdu/");
    std::filesystem::create_directories(folder.GetString());
    for (auto _ : state) {
        if (!WriteGdpduExport(folder + "index.xml", pointers, Jahr(), GetCurrentDataFile())) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["MB file"] = double(FileSize(folder + "Buchungen.csv")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GdpduWrite)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The export runs answer their messages; the benchmarks read them.
    SetHtmlMessageHandler([](const CString& html, const CString&, UINT, int) {
        g_messages.push_back(html);
        return IDOK;
    });
    const int status = BenchWorld::RunOnBookkeeping(argc, argv, g_program);
    SetHtmlMessageHandler(nullptr);
    return status;
}
