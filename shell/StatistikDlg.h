#pragma once
// CStatistikDlg: the statistics page. Six charts from the bookings of the
// open data file, seen from all finance accounts or from one, gross or net:
// month-end balances, income and expenses per month, the distribution of
// income or of expenses over the accounts (pie chart and list), the monthly
// result beside the previous year's, and income and expenses per year.
#include <cstdint>

#include "evaluations/3DStatCtrl.h"
#include "evaluations/ColorListCtrl.h"
#include "evaluations/LineStatCtrl.h"
#include "shell/AuswertungDlg.h"

/// The chart shown and the finance account evaluated (0 all); kept while
/// the program runs. The chosen year is StatistikJahr.
extern int g_StatistikArt;
extern int32_t g_StatistikKonto;

/// The charts (StatistikArt).
enum StatistikArt : int {
    kStatVermoegen = 0,
    kStatUmsatz = 1,
    kStatEinnahmen = 2,
    kStatAusgaben = 3,
    kStatErgebnis = 4,
    kStatJahre = 5,
};

/// Commands of the statistics page.
inline constexpr UINT ID_STAT_ZEITRAUM = 32849;
inline constexpr UINT ID_STAT_OPTIONEN = 32860;
inline constexpr UINT ID_STAT_KONTENGRUPPEN = 33014;
inline constexpr UINT ID_STAT_VERMOEGEN = 32917;
inline constexpr UINT ID_STAT_UMSATZ = 32925;
inline constexpr UINT ID_STAT_EINNAHMEN = 32926;
inline constexpr UINT ID_STAT_AUSGABEN = 32927;
inline constexpr UINT ID_STAT_ERGEBNIS = 32928;
inline constexpr UINT ID_STAT_SUCHEN = 32931;
inline constexpr UINT ID_STAT_DRUCKEN = 32777;

class CStatistikDlg : public CAuswertungDlg
{
public:
    CStatistikDlg();

    void ShowKind(int art);
    void BuildMonthCharts();
    void BuildYearsChart();
    void BuildDistribution();
    void UpdateTitle();

    CLineStatCtrl& GetLineChart() { return m_linie; }
    C3DStatCtrl& GetPieChart() { return m_torte; }
    CColorListCtrl& GetList() { return m_liste; }
    bool IsGruppen() const { return m_gruppen; }
    bool IsOhneDaten() const { return m_ohneDaten; }

protected:
    BOOL OnInitDialog() override;
    void ApplyLayout() override;
    void OnTab();
    /// The year menu for the month charts, the period dialog for the distributions.
    void OnZeitraum();
    void OnKontengruppen();
    void OnUpdateKontengruppen(CCmdUI* pCmdUI);
    void OnUpdateKontenWaehlen(CCmdUI* pCmdUI);
    void OnVermoegen() { ShowKindCommand(kStatVermoegen); }
    void OnUmsatz() { ShowKindCommand(kStatUmsatz); }
    void OnEinnahmen() { ShowKindCommand(kStatEinnahmen); }
    void OnAusgaben() { ShowKindCommand(kStatAusgaben); }
    void OnErgebnis() { ShowKindCommand(kStatErgebnis); }
    void OnUpdateVermoegen(CCmdUI* pCmdUI) { UpdateKindCommand(pCmdUI, kStatVermoegen); }
    void OnUpdateUmsatz(CCmdUI* pCmdUI) { UpdateKindCommand(pCmdUI, kStatUmsatz); }
    void OnUpdateEinnahmen(CCmdUI* pCmdUI) { UpdateKindCommand(pCmdUI, kStatEinnahmen); }
    void OnUpdateAusgaben(CCmdUI* pCmdUI) { UpdateKindCommand(pCmdUI, kStatAusgaben); }
    void OnUpdateErgebnis(CCmdUI* pCmdUI) { UpdateKindCommand(pCmdUI, kStatErgebnis); }
    void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSuchen();
    void OnDrucken();
    /// The distributions step the shared period, the month charts the year.
    bool StepPeriod(bool forward) override;
    bool ChoosePeriod(const POINT& at) override;
    void OnNettoChanged() override { ShowKind(g_StatistikArt); }
    void Reload() override { ShowKind(g_StatistikArt); }
    DECLARE_MESSAGE_MAP()

private:
    void ShowKindCommand(int art);
    void UpdateKindCommand(CCmdUI* pCmdUI, int art);
    bool IsDistribution() const { return g_StatistikArt == kStatEinnahmen || g_StatistikArt == kStatAusgaben; }

    bool m_gruppen = true;      ///< option 41: accounts of one group merged
    bool m_ohneDaten = false;   ///< the last distribution had no account
    CLineStatCtrl m_linie;
    C3DStatCtrl m_torte;
    CColorListCtrl m_liste;
};
