#pragma once
// CReportDlg: the report page (page 5). A tab bar switches between the
// report kinds (income, expenses, complete, profit and loss, months, and
// with VAT the VAT and EU sales reports). Kinds 0 to 5 are built by the
// report builders of evaluations/ into the report control; the months fill
// the page's record list and its totals bar. A selected row opens the
// bookings behind it in the journal (the journal filter or the booking
// search is filled and the main window is asked to show the journal).
//
// The shown kind, the months' year and direction, the evaluated finance
// account and the report period outlive the page, so it reopens where the
// user left it.
#include <cstdint>

#include "dialogs/BasicDlg.h"
#include "evaluations/ReportCtrl.h"
#include "evaluations/ReportParameter.h"
#include "foundation/MyArrays.h"
#include "foundation/Zeitraum.h"
#include "platform/Arrays.h"

class CColumnWnd;
class CHtmlTextCtrl;
class CMyTabCtrl;
class CNewListCtrl6;

/// Commands of the report page.
inline constexpr UINT ID_REPORT_ZEITRAUM = 32849;
inline constexpr UINT ID_REPORT_KONTEN_WAEHLEN = 32860;
inline constexpr UINT ID_REPORT_BUCHUNGEN = 32862;
inline constexpr UINT ID_REPORT_VORJAHR = 32899;
inline constexpr UINT ID_REPORT_MONAT_ANZEIGEN = 32971;
inline constexpr UINT ID_REPORT_MONAT_BUCHUNGEN = 33067;
inline constexpr UINT ID_REPORT_NETTO = 33076;
inline constexpr UINT ID_REPORT_OPTIONEN = 33077;
inline constexpr UINT ID_REPORT_BRUTTO = 33078;
inline constexpr UINT ID_REPORT_MOSS_CSV = 33084;

class CReportDlg : public CBasicDlg
{
public:
    // Process-wide state of the page.
    static int s_kind;              ///< the kind shown; 3 at first
    static int s_monateRichtung;    ///< months: 1 income, 2 expenses
    static int s_monateJahr;        ///< months: the year; 0 until the first page
    static int32_t s_finanzkonto;   ///< kinds 0 to 2 and the months: 0 all accounts

    CReportDlg();
    ~CReportDlg() override;

    /// Makes \p kind current and shows it.
    void ShowKind(int kind);
    /// Builds the current kind from the data file.
    void BuildReport();
    void UpdateTitle();
    void UpdateKontoLink();
    void UpdateRichtungLink();

    CReportCtrl& GetReport() { return m_report; }
    CNewListCtrl6* GetList() const;
    CColumnWnd* GetSummen() const;
    CMyTabCtrl* GetTabs() const;
    const CArray<int>& GetKinds() const { return m_kinds; }
    const CStringArray& GetMossLines() const { return m_mossLines; }
    const CMyDWordArray& GetOhneKonten() const { return m_param.m_ohneKonten; }
    bool IsNetto() const { return m_param.m_netto; }
    const CZeitraum& GetVorjahr() const { return m_vorjahr; }

    void ShowDropDownMenu(int x, int y, CWnd* owner, const MetroBarButton& button) override;

protected:
    BOOL OnInitDialog() override;
    void OnTab();
    void OnDrucken();
    void OnKontenWaehlen();
    void OnTitleLink();
    void OnZeitraum();
    void OnBuchungenAnzeigen();
    void OnReportDoubleClick();
    void OnVorjahrAnzeigen();
    void OnKontoLink();
    void OnRichtungLink();
    void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMonatBuchungen();
    void OnNetto();
    void OnBrutto();
    void OnMossCsv();
    void OnStep();
    LRESULT OnListRightClick(WPARAM wParam, LPARAM lParam);
    void OnUpdateBuchungen(CCmdUI* pCmdUI);
    void OnUpdateVorjahr(CCmdUI* pCmdUI);
    void OnUpdateKontenWaehlen(CCmdUI* pCmdUI);
    void OnUpdateZeitraum(CCmdUI* pCmdUI);
    void OnUpdateMonatAnzeigen(CCmdUI* pCmdUI);
    void OnUpdateOptionen(CCmdUI* pCmdUI);
    void OnUpdateNetto(CCmdUI* pCmdUI);
    void OnUpdateBrutto(CCmdUI* pCmdUI);
    void OnUpdateMossCsv(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void BuildMonateReport();
    /// Title and report again after the period, year or account changed.
    void Rebuild();
    /// The bookings behind the selected profit-and-loss row in \p zeitraum.
    void ShowGuvBuchungen(int32_t value, const CZeitraum& zeitraum);
    void ShowUstBuchungen(int32_t value);
    void ShowMossBuchungen(int32_t value);
    /// "Alles" and the twelve months; a choice posts the drill-down.
    void ShowMonthMenu(int x, int y);
    void SetNetto(bool netto);

    CReportCtrl m_report;
    CReportParameter m_param;     ///< period, account, excluded accounts, switches
    CString m_printTitle;
    CZeitraum m_vorjahr;          ///< set by the profit and loss report
    CArray<int> m_kinds;          ///< the kinds in tab order
    int m_chosenMonth = 0;        ///< months: 0 the whole year, 1..12 one month
    CStringArray m_mossLines;     ///< the MOSS file of the shown EU sales report
};
