#include "banking/CsvVormerkung.h"

#include <string_view>

#include "banking/CsvImportDef.h"
#include "banking/CsvKopf.h"
#include "foundation/TokenList.h"

namespace {

// The headings of a state column, as KopfName leaves them.
constexpr std::string_view kStatusKoepfe[] = {
    "status", "state", "info", "zustand", "buchungsstatus", "umsatzstatus", "transaktionsstatus",
    "zahlungsstatus", "transactionstatus", "bookingstatus", "paymentstatus",
};

// What a state cell says of a pending line, in small letters.
constexpr std::string_view kVorgemerkt[] = {
    "vorgemerkt", "umsatz vorgemerkt", "vormerkung", "vorgemerkte buchung", "pending", "ausstehend",
    "nicht gebucht", "noch nicht gebucht",
};

}  // namespace

std::vector<int> FindCsvStatusSpalten(const CTokenList& kopf, const CsvFormat& format)
{
    std::vector<int> spalten;
    for (int i = 0; i < kopf.GetCount(); ++i) {
        bool gelesen = false;
        for (int slot = 0; slot < CsvFormat::SLOT_COUNT; ++slot)
            gelesen |= format.GetSpalte(slot) == i;
        if (gelesen)
            continue;
        const CString name = KopfName(kopf.GetAt(i));
        for (const std::string_view k : kStatusKoepfe)
            if (name.view() == k) {
                spalten.push_back(i);
                break;
            }
    }
    return spalten;
}

bool IsVorgemerktZelle(const CString& zelle)
{
    const CString wort = ZellenWort(zelle);
    for (const std::string_view k : kVorgemerkt)
        if (wort.view() == k)
            return true;
    return false;
}

bool IsOffenesDatum(const CString& zelle)
{
    return ZellenWort(zelle) == "offen";
}

bool IsVorgemerkt(const CTokenList& fields, const std::vector<int>& status, const CsvFormat& format)
{
    for (const int spalte : status)
        if (IsVorgemerktZelle(fields.GetAt(spalte)))
            return true;
    return format.IsAssigned(CsvFormat::SLOT_DATUM) &&
           IsOffenesDatum(fields.GetAt(format.GetSpalte(CsvFormat::SLOT_DATUM)));
}
