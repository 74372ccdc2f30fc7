#pragma once
// CSummenDlg: the totals page. For the shared report period it shows one
// line per account with its sums, a totals line and footnotes in a report
// control: income, expenses, both, or the balances of the finance accounts
// (the kind tabs), gross or net, beside the same period a year earlier,
// seen from all finance accounts or from one. The figures come from
// CKontenSummen; the page writes its lines as a CSV file, prints them and
// opens the journal on the bookings behind a line.
#include <cstdint>

#include "evaluations/KontenSummen.h"
#include "evaluations/ReportCtrl.h"
#include "foundation/MyArrays.h"
#include "shell/AuswertungDlg.h"

/// Commands of the totals page.
inline constexpr UINT ID_SUMMEN_ZEITRAUM = 32849;
inline constexpr UINT ID_SUMMEN_BUCHUNGEN = 32862;
inline constexpr UINT ID_SUMMEN_VORJAHR = 32899;
inline constexpr UINT ID_SUMMEN_KONTEN = 32860;
inline constexpr UINT ID_SUMMEN_VERGLEICH = 32978;
inline constexpr UINT ID_SUMMEN_OPTIONEN = 32980;
inline constexpr UINT ID_SUMMEN_CSV = 32851;
inline constexpr UINT ID_SUMMEN_DRUCKEN = 32777;
inline constexpr UINT ID_SUMMEN_AUSGABE = 32853;

/// The kind shown (SummenArt) and the finance account evaluated (0 all);
/// kept while the program runs, also while another page is shown.
extern int g_SummenArt;
extern int32_t g_SummenKonto;

class CSummenDlg : public CAuswertungDlg
{
public:
    CSummenDlg();

    void ShowKind(int art);
    /// Reads the bookings again into the per-account tables.
    void Compute();
    void BuildColumns();
    /// The report control's lines and the CSV lines from the tables.
    void BuildReport();
    void UpdateTitle();

    CReportCtrl& GetReport() { return m_report; }
    const CKontenSummen& GetSummen() const { return m_summen; }
    const CStringArray& GetCsvLines() const { return m_summen.m_csvLines; }
    bool IsVorjahr() const { return m_vorjahr; }
    const CString& GetTrenner() const { return m_trenner; }

protected:
    BOOL OnInitDialog() override;
    void ApplyLayout() override;
    void OnTab();
    /// The balances have no account to choose.
    void OnKontoLink();
    void OnBuchungenAnzeigen();
    void OnVorjahrAnzeigen();
    void OnKontenWaehlen();
    void OnVorjahresvergleich();
    void OnCsvDatei();
    void OnDrucken();
    void OnUpdateBuchungen(CCmdUI* pCmdUI);
    void OnUpdateVorjahr(CCmdUI* pCmdUI);
    void OnUpdateKonten(CCmdUI* pCmdUI);
    void OnUpdateVergleich(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    void OnNettoChanged() override { BuildReport(); }
    /// After a change of the period or of the account.
    void Reload() override;

private:
    /// Sets the shared search criteria on the selected line's account and
    /// \p zeitraum and shows the journal's search result.
    void ShowBuchungen(const CZeitraum& zeitraum, int32_t finanzkonto);
    /// The account of the selected line; 0 when none is selected.
    int32_t SelectedKonto() const;

    bool m_vorjahr = true;      ///< option 31
    CString m_trenner;          ///< of the CSV lines
    CMyDWordArray m_ohneKonten; ///< accounts left out of the kind
    CKontenSummen m_summen;
    CReportCtrl m_report;
};
