#pragma once
// UniCalendarDlg: the calendar pop-up. It sizes itself around the calendar
// control and ends with OK as soon as a date (or, by the pick mode, a month
// or a year) is chosen; a click that chooses nothing keeps it open.
#include "controls/CalendarCtrl.h"
#include "dialogs/NewDialog.h"
#include "foundation/Datum.h"

class UniCalendarDlg : public CNewDialog
{
public:
    explicit UniCalendarDlg(CWnd* parent);

    CalendarCtrl m_calendar;
    CDatum m_date;              ///< in: the date shown (today when empty); out: the chosen date
    int32_t m_pickMode = 0;     ///< 0 a day, 1 a month, 2 a year

protected:
    /// A dialog of template \p templateId around its owner-drawn button \p calendarId.
    UniCalendarDlg(UINT templateId, UINT calendarId, CWnd* parent);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    /// Enter chooses the element the keyboard marked; without one nothing.
    void OnOK() override;

    UINT m_calendarId;
};

/// Lets the user pick a date in the calendar pop-up, starting on \p date
/// (today when empty). True with the chosen date on OK; false leaves it.
bool ChooseDate(CDatum& date, CWnd* parent);
