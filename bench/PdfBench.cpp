// PDF reading: opening a long file and rendering its first page, paging
// through it at the viewer's strip width, and reading a receipt's values.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "documents/PdfReader.h"
#include "documents/PdfText.h"
#include "documents/PdfWriter.h"
#include "tests/documents/BelegGenerator.h"

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// 200 A4 pages of 50 text lines each, written once.
const CString& LongPdf()
{
    static CString path;
    if (!path.IsEmpty())
        return path;
    const std::string file = Folder().filePath("lang.pdf").toStdString();
    CPdfWriter w;
    w.BeginDocument(595, 842);
    for (int page = 0; page < 200; ++page) {
        for (int line = 0; line < 50; ++line) {
            CString text;
            text.Format("Seite %d Zeile %d: Buchung %d Wareneingang 1.234,56 EUR 19 %% MwSt", page + 1, line + 1,
                        page * 50 + line);
            RECT r{50, 800 - line * 15, 560, 812 - line * 15};
            w.WriteText(text, r, 0);
        }
        w.NewPage();
    }
    w.ClosePage();
    w.WritePdf14();
    w.SaveToFile(file.c_str());
    path = file.c_str();
    return path;
}

// A one-page invoice as invoicing programs write it: a head with several
// dates, an item table, totals with a prepayment, payment terms.
const CString& ReceiptPdf()
{
    static CString path;
    if (!path.IsEmpty())
        return path;
    const std::string file = Folder().filePath("beleg.pdf").toStdString();
    // A generated invoice with a busy page: viewer header, reference, items.
    beleg_gen::WriteBelegPdf(file, beleg_gen::GenerateBeleg(7).items);
    path = file.c_str();
    return path;
}

// The viewer's strip: 800 pixels wide.
constexpr double kDpi = 800 * 72 / 595;

void BM_OpenAndRenderFirstPage(benchmark::State& state)
{
    const CString& file = LongPdf();
    for (auto _ : state) {
        CPdfDocument doc;
        doc.Load(file);
        QImage page = doc.RenderPageImage(1, kDpi);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_OpenAndRenderFirstPage)->Unit(benchmark::kMillisecond);

// One page further each time, the document staying loaded (a cache miss of
// the viewer); a page seen before costs nothing.
void BM_NextPage(benchmark::State& state)
{
    CPdfDocument doc;
    doc.Load(LongPdf());
    int page = 1;
    for (auto _ : state) {
        page = page % 200 + 1;
        QImage image = doc.RenderPageImage(page, kDpi);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

void BM_RecogniseReceipt(benchmark::State& state)
{
    const CString& file = ReceiptPdf();
    for (auto _ : state) {
        BelegWerte werte;
        ReadBelegWerte(file, werte);
        benchmark::DoNotOptimize(werte.brutto);
    }
}
BENCHMARK(BM_RecogniseReceipt)->Unit(benchmark::kMillisecond);

// The recognition alone, on the text already read from the page.
void BM_RecogniseReceiptText(benchmark::State& state)
{
    CPdfText text;
    ExtractPdfText(ReceiptPdf(), text);
    for (auto _ : state) {
        BelegWerte werte;
        ReadBelegWerte(text, werte);
        benchmark::DoNotOptimize(werte.brutto);
    }
}
BENCHMARK(BM_RecogniseReceiptText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
