#pragma once
// The totals per account: one pass over the accounts and one over all
// bookings fill thirteen per-account tables, from which the four kinds of
// the totals page (income, expenses, both, balances of the finance
// accounts) are shown, gross or net, with the previous year beside, and
// written as CSV lines.
#include <cstdint>
#include <vector>

#include "foundation/MyArrays.h"
#include "foundation/Zeitraum.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class CReportModel;

/// The kinds of the totals page.
enum SummenArt : int { kSummenEinnahmen = 0, kSummenAusgaben = 1, kSummenKomplett = 2, kSummenSalden = 3 };

/// Its columns; the heading is string 4240 + id.
enum SummenSpalte : int {
    kSpalteKonto = 0,
    kSpalteEinnahmen = 1,
    kSpalteAusgaben = 2,
    kSpalteUst = 3,
    kSpalteVst = 4,
    kSpalteVorjahrEinnahmen = 5,
    kSpalteVorjahrAusgaben = 6,
    kSpalteAenderung = 7,
    kSpalteProzent = 8,
    kSpalteSaldo = 9,
    kSpalteLeer = 10,
};

class CKontenSummen {
public:
    /// Reloads the account directory and reads every booking once: the
    /// period \p zeitraum seen from finance account \p finanzkonto (0 all),
    /// without the accounts \p ohneKonten.
    void Compute(const CZeitraum& zeitraum, int32_t finanzkonto, const CMyDWordArray& ohneKonten);
    /// The columns of kind \p art into m_spalten, and the model's colours.
    void BuildColumns(int art, bool ust, bool vorjahr, CReportModel& model);
    /// The rows of kind \p art into \p model and the CSV lines. \p netto
    /// shows net amounts; \p trenner separates the CSV fields. A field that
    /// holds the separator, a quote or a line break is quoted, its quotes doubled.
    void BuildReport(int art, bool netto, const CString& trenner, CReportModel& model);

    // Account number -> sum in hundredths; expenses, input VAT and outflows positive.
    CDWordMap m_einnahmen;          // income gross
    CDWordMap m_ausgaben;           // expenses gross
    CDWordMap m_ust;                // VAT of the income
    CDWordMap m_vst;                // VAT of the expenses
    CDWordMap m_einnahmenNetto;
    CDWordMap m_ausgabenNetto;
    CDWordMap m_saldo;              // balance at the end of the period
    CDWordMap m_vorjahrEinnahmen;
    CDWordMap m_vorjahrAusgaben;
    CDWordMap m_vorjahrEinnahmenNetto;
    CDWordMap m_vorjahrAusgabenNetto;
    CDWordMap m_zugang;             // money received in the period
    CDWordMap m_abgang;             // money paid out in the period

    CZeitraum m_zeitraum;
    CZeitraum m_vorjahr;
    CMyDWordArray m_spalten;        // column ids of the kind
    CStringArray m_csvLines;        // header and one line per account

private:
    void AddKontoRow(int32_t konto, bool netto, const CString& trenner, CReportModel& model);
    void AddSummeRow(const std::vector<int32_t>& konten, bool netto, CReportModel& model);
    int32_t ValueOf(int spalte, int32_t konto, bool netto, int32_t& current, int32_t& previous);
    int m_art = kSummenEinnahmen;
    bool m_mitUst = true;      // of the last BuildColumns
    bool m_mitVorjahr = true;
};
