#pragma once
// CUniZeitraumDlg: "Zeitraum wählen", a period of two dates. The dates can
// be typed, picked in a calendar, or set to one of the last twelve months
// from the month menu (which ends the dialog at once); "Alles bis heute
// anzeigen" leaves the end open.
#include "dialogs/NewDialog.h"
#include "foundation/Datum.h"

class CUniZeitraumDlg : public CNewDialog
{
public:
    /// Commands of the month menu: eleven months back .. the current month.
    static constexpr UINT kFirstMonthCommand = 53267;
    static constexpr UINT kLastMonthCommand = 53278;

    explicit CUniZeitraumDlg(CWnd* parent);

    CDatum m_from;
    CDatum m_to;
    int32_t m_offerAllUntilToday = 1;   ///< shows the box "Alles bis heute anzeigen"
    int32_t m_allUntilToday = 0;        ///< its state

    /// Builds the month menu for today: twelve months oldest first with the
    /// commands above, a separator before each January but the first entry.
    static void BuildMonthMenu(class CPopupCmdList& list);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDateKillFocus();
    void OnAllUntilToday();
    void OnMonthMenu();
    void OnMonthChosen(UINT id);
    void OnCalendarFrom();
    void OnCalendarTo();
    /// Runs the date pick on \p date; on OK focuses \p editId and shows the values.
    void PickDate(CDatum& date, int editId);
    void UpdateEndEnabled();
    DECLARE_MESSAGE_MAP()
};
