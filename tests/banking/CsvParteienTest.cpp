// The account holder of a file of payers and payees, told from its lines,
// and the other party each line stores.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/CsvParteien.h"

namespace {

// A table of small files checks in two steps who holds the account and what follows for the lines.
// The test turns each row into records and parties that share an index, FindCsvInhaber works out
// the holder from both lists, and SetzeGegenparteien then writes the other party's name into the
// records. The second call gets the result of the first, so a row without a holder also shows that
// names stay untouched.
struct InhaberFall {
    const char* what;
    std::vector<std::pair<const char*, const char*>> zellen;   // payer, payee of each line
    // Hundredths. The test indexes this list and namen by the lines of zellen, so both need an
    // entry for each line or the loops read past their end.
    std::vector<int32_t> betraege;
    const char* inhaber;
    std::vector<const char*> namen;   // the lines' names afterwards ("" keeps the roles' name)
};

// The sign does not pick the name: "Versicherung" is the other party at -4500 although the holder
// stands as payee. Frequency alone is not enough either: "Stadtwerke" is in three of seven lines
// and still no holder.
const InhaberFall kInhaberFaelle[] = {
    {"the name of every line, blanks and letter case aside",
     {{"Erika Mustermann", "Stadtwerke"}, {"Kunde Meier", "ERIKA  MUSTERMANN"}, {" Erika Mustermann", "Kiosk"}},
     {-8450, 119000, -280}, "erika mustermann", {"Stadtwerke", "Kunde Meier", "Kiosk"}},
    {"a direct debit's creditor under the payer", {{"Erika Mustermann", "Stadtwerke"}, {"Versicherung", "Erika Mustermann"}},
     {-8450, -4500}, "erika mustermann", {"Stadtwerke", "Versicherung"}},
    {"one line: no holder", {{"Erika Mustermann", "Stadtwerke"}}, {-8450}, "", {""}},
    {"two names as often: no holder", {{"Erika Mustermann", "Stadtwerke"}, {"Stadtwerke", "Erika Mustermann"}},
     {-8450, 8450}, "", {"", ""}},
    {"the holder's cell left empty: the most frequent party of a few lines is no holder",
     {{"", "Stadtwerke"}, {"", "Stadtwerke"}, {"Stadtwerke", "Erika Mustermann"}, {"", "Kiosk"}, {"Kunde Meier", ""},
      {"Post", ""}, {"", "Telekom"}},
     {-8450, -8450, 2000, -280, 119000, 500, -3999}, "", {"", "", "", "", "", "", ""}},
    {"a line of the holder on both sides keeps its roles",
     {{"Erika Mustermann", "Stadtwerke"}, {"Erika Mustermann", "Erika Mustermann"}, {"Kunde", "Erika Mustermann"}},
     {-8450, -10000, 5000}, "erika mustermann", {"Stadtwerke", "", "Kunde"}},
    {"a line of the holder beside an empty cell keeps its roles",
     {{"Erika Mustermann", "Stadtwerke"}, {"Erika Mustermann", ""}, {"Kunde", "Erika Mustermann"}},
     {-8450, -1000, 5000}, "erika mustermann", {"Stadtwerke", "", "Kunde"}},
};

}  // namespace

TEST(CsvParteien, TheHolderIsTheNameOfMostLinesAndOnlyThenDecides)
{
    for (const InhaberFall& f : kInhaberFaelle) {
        SCOPED_TRACE(f.what);
        std::deque<CBankingItem> umsaetze;
        std::vector<CsvParteien> parteien;
        for (size_t i = 0; i < f.zellen.size(); ++i) {
            CBankingItem& t = umsaetze.emplace_back();
            t.m_betrag = f.betraege[i];
            // No row expects this text as a party's name, so finding it afterwards proves that the
            // record was left alone.
            t.m_name = "roles";
            parteien.push_back({f.zellen[i].first, f.zellen[i].second});
        }
        const CString inhaber = FindCsvInhaber(umsaetze, parteien);
        EXPECT_EQ(inhaber, f.inhaber);
        SetzeGegenparteien(umsaetze, parteien, inhaber);
        for (size_t i = 0; i < umsaetze.size(); ++i)
            EXPECT_EQ(umsaetze[i].m_name, *f.namen[i] ? f.namen[i] : "roles") << i;
    }
}
