#pragma once
// What a report is built for: the period, the evaluated finance account,
// the accounts left out and the switches of the open file that the report
// page reads. The page keeps one and hands it to the report builders.
#include <cstdint>

#include "foundation/MyArrays.h"
#include "foundation/Zeitraum.h"
#include "platform/CString.h"

/// The report kinds of the report page.
enum ReportArt : int {
    kReportEinnahmen = 0,
    kReportAusgaben = 1,
    kReportKomplett = 2,
    kReportGuv = 3,
    kReportUst = 4,
    kReportMoss = 5,
    kReportMonate = 6,
};

struct CReportParameter {
    CZeitraum m_zeitraum;           // the report period (kinds 0 to 5)
    int32_t m_finanzkonto = 0;      // evaluated finance account; 0 all
    CMyDWordArray m_ohneKonten;     // accounts left out
    bool m_ust = true;              // the file keeps VAT (option 5)
    bool m_netto = false;           // months report: net amounts
    bool m_vorjahr = true;          // profit and loss: previous-year comparison (option 31)
    bool m_kontengruppen = true;    // account groups merge rows (option 41)
    bool m_guvPrivat = true;        // profit and loss: private sections (option 28)
    bool m_guvUst = true;           // profit and loss: VAT rows (option 29)
    CString m_guvUeberschrift[6];   // user headings of its sections (options 35 to 40)
    int32_t m_monateJahr = 0;       // months report: the year
    int32_t m_monateRichtung = 2;   // months report: 1 income, 2 expenses

    /// Reads the switches of the open file (an absent option counts as 1)
    /// and the accounts left out of report kind \p art: options 8 to 10 for
    /// kinds 0 to 2, option 30 for kinds 3 to 5; kind 6 keeps the list.
    void LoadOptions(int art);
};

/// The same period one year earlier: days that the month lacks then become
/// its last day (29.02.2024 gives 28.02.2023). With \p keepFlags the open
/// end and follow-today flags are taken over (the open end then follows
/// the new end date); without, both are clear.
CZeitraum GetVorjahresZeitraum(const CZeitraum& zeitraum, bool keepFlags);

/// The translated footnote \p id ("Alle Angaben in %s", ...) filled with
/// the currency text.
CString FormatWaehrungHinweis(UINT id);

/// The printed name of an account in a report: the padded number and the
/// directory's name; "Ohne Angabe" for account 0 and below.
CString FormatReportKonto(int32_t nummer);
