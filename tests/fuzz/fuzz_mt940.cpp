// MT940 statements: any bytes read or are refused without a crash; the
// line watch fed them in pieces counts what it counts fed whole, and the
// tag two lines make is the same however much of the lower line is known.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fints/Mt940Parser.h"

namespace {

void Read(const std::string& stream)
{
    CMt940Parser parser;
    std::vector<Mt940Satz> records;
    parser.Parse(stream, records);
    (void)parser.GetFehlerMeldung();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says how large the watch's pieces are.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string stream(text);
    Read(stream);

    CMt940Zeilenpruefung whole, pieces;
    whole.Add(stream.data(), stream.size());
    const size_t step = 1 + data[0] % 7;
    for (size_t at = 0; at < stream.size(); at += step)
        pieces.Add(stream.data() + at, std::min(step, stream.size() - at));
    if (whole.GetUmsatzfelder() != pieces.GetUmsatzfelder() || whole.GetSaldofelder() != pieces.GetSaldofelder() ||
        whole.IsZuLang() != pieces.IsZuLang())
        std::abort();

    // The lower line's bytes one by one: once told, the tag stays.
    const size_t lf = text.find('\n');
    if (lf != std::string_view::npos && lf <= 4) {
        const std::string_view zeile = text.substr(0, lf);
        const std::string_view darunter = text.substr(lf + 1, 5);
        const int ganz = GetMt940TagSchnitt(zeile, darunter, true);
        for (size_t n = 0; n <= darunter.size(); ++n) {
            const int teilweise = GetMt940TagSchnitt(zeile, darunter.substr(0, n), n == darunter.size());
            if (teilweise != -2 && teilweise != ganz)
                std::abort();
        }
    }
    return 0;
}
