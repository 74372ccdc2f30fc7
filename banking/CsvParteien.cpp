/*
 * Finds the account's holder among the payers and payees of a CSV statement and enters the other
 * party as the transaction's name. The name that FindCsvInhaber picks from the pairs goes on to
 * SetzeGegenparteien. Transactions and pairs belong together by index, so both lists need the same
 * order.
 */
#include "banking/CsvParteien.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "banking/BankingItem.h"
#include "banking/CsvImportDef.h"
#include "foundation/TokenList.h"

namespace {

CString Zelle(const CTokenList& fields, int spalte)
{
    CString zelle = fields.GetAt(spalte);
    // Done before the trim, so that NULs at the ends go with the blanks.
    zelle.Replace('\0', ' ');
    return zelle.Trim(' ');
}

}  // namespace

CsvParteien LiesCsvParteien(const CsvFormat& format, const CTokenList& fields)
{
    if (format.m_zahlerSpalte < 0 || format.m_empfaengerSpalte < 0)
        return {};
    return {Zelle(fields, format.m_zahlerSpalte), Zelle(fields, format.m_empfaengerSpalte)};
}

CString FindCsvInhaber(const std::deque<CBankingItem>& umsaetze, const std::vector<CsvParteien>& parteien)
{
    const size_t n = std::min(umsaetze.size(), parteien.size());
    std::unordered_map<std::string, int> zeilen;
    for (size_t i = 0; i < n; ++i) {
        const CString zahler = ZellenWort(parteien[i].zahler);
        const CString empfaenger = ZellenWort(parteien[i].empfaenger);
        if (!zahler.IsEmpty())
            ++zeilen[zahler.str()];
        // A row with the same party on both sides counts once, so no count exceeds n.
        if (!empfaenger.IsEmpty() && empfaenger != zahler)
            ++zeilen[empfaenger.str()];
    }
    std::string inhaber;
    int meiste = 0;
    bool gleichOft = false;
    for (const auto& [name, anzahl] : zeilen) {
        if (anzahl > meiste) {
            inhaber = name;
            meiste = anzahl;
            gleichOft = false;
        } else if (anzahl == meiste) {
            gleichOft = true;
        }
    }
    // The name must stand in more than half of the rows: 2 of 3 pass (4 > 3), 2 of 4 do not. Two
    // names can both reach that, one on each side; a tie gives no holder.
    return meiste >= 2 && size_t(meiste) * 2 > n && !gleichOft ? CString(inhaber) : CString();
}

void SetzeGegenparteien(std::deque<CBankingItem>& umsaetze, const std::vector<CsvParteien>& parteien,
                        const CString& inhaber)
{
    if (inhaber.IsEmpty())
        return;
    for (size_t i = 0; i < umsaetze.size() && i < parteien.size(); ++i) {
        const CsvParteien& p = parteien[i];
        const bool zahler = ZellenWort(p.zahler) == inhaber;
        const bool empfaenger = ZellenWort(p.empfaenger) == inhaber;
        // Where both sides or neither match, or the other cell is empty, the transaction keeps its
        // name.
        if (zahler && !empfaenger && !p.empfaenger.IsEmpty())
            umsaetze[i].m_name = p.empfaenger;
        else if (empfaenger && !zahler && !p.zahler.IsEmpty())
            umsaetze[i].m_name = p.zahler;
    }
}
