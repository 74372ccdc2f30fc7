// The records and cells of a CSV statement: lines made of any bytes go
// through the record reader as the import reads them, some records of
// several lines taken back as the import does; every line is handed out
// once and in order, a record of several lines is a whole one within its
// bound, and its cells written back as a CSV file writes them split into
// the same cells.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "banking/CsvLayout.h"
#include "foundation/TokenList.h"

namespace {

// The cells \p zellen written as a CSV file writes them: every cell quoted,
// each quote in it doubled.
std::string Geschrieben(const CTokenList& zellen, char trenner)
{
    std::string out;
    for (int i = 0; i < zellen.GetCount(); ++i) {
        if (i > 0)
            out += trenner;
        out += '"';
        const CString zelle = zellen.GetAt(i);
        for (const char c : zelle.view()) {
            out += c;
            if (c == '"')
                out += '"';
        }
        out += '"';
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const char kTrenner[] = {';', ',', '\t'};
    const char trenner = kTrenner[data[0] % 3];
    const uint8_t verwerfen = data[1];   // which records of several lines are taken back
    // The lines as the line reader hands them out: split at LF, CRs gone.
    CStringArray zeilen;
    std::string zeile;
    for (size_t i = 2; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            zeilen.Add(CString(zeile));
            zeile.clear();
        } else if (data[i] != '\r') {
            zeile += char(data[i]);
        }
    }
    CCsvSatzLeser saetze(zeilen, trenner);
    std::vector<std::string> gelesen;   // the lines, as the records hand them out
    CString satz;
    CTokenList zellen, wieder;
    for (int n = 0; saetze.ReadSatz(satz); ++n) {
        if (saetze.GetZeilenImSatz() > 1 && (verwerfen >> (n % 8) & 1))
            saetze.Verwerfen(satz);
        const int anzahl = saetze.GetZeilenImSatz();
        if (saetze.GetZeile() != int(gelesen.size()) + 1 || anzahl < 1 || anzahl > kMaxSatzZeilen)
            std::abort();
        if (anzahl > 1 && (saetze.IsOffen() || GetCsvSatzStand(satz.view(), trenner) != CsvSatzStand::Ganz))
            std::abort();
        if (anzahl == 1 && !saetze.IsOffen() && GetCsvSatzStand(satz.view(), trenner) == CsvSatzStand::Offen)
            std::abort();
        std::string_view rest = satz.view();
        for (int k = 1; k < anzahl; ++k) {
            const size_t umbruch = rest.find("\r\n");
            if (umbruch == std::string_view::npos)
                std::abort();
            gelesen.emplace_back(rest.substr(0, umbruch));
            rest.remove_prefix(umbruch + 2);
        }
        gelesen.emplace_back(rest);
        SplitCsvZellen(satz, trenner, zellen);
        if (SplitCsvZellen(CString(Geschrieben(zellen, trenner)), trenner, wieder) != zellen.GetCount())
            std::abort();
        for (int i = 0; i < zellen.GetCount(); ++i)
            if (wieder.GetAt(i) != zellen.GetAt(i))
                std::abort();
    }
    if (int(gelesen.size()) != zeilen.GetSize() || saetze.GetSaetze() > zeilen.GetSize())
        std::abort();
    for (size_t i = 0; i < gelesen.size(); ++i)
        if (gelesen[i] != zeilen.GetAt(int(i)).view())
            std::abort();
    return 0;
}
