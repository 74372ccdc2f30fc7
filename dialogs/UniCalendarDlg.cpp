/*
 * Shows a calendar in a dialog sized around it and returns the day picked. The caller sets m_date
 * and m_pickMode before DoModal, as OnInitDialog hands them to the calendar; a click in it or OK
 * then stores the choice in m_date and ends the dialog. ChooseDate wraps this for a plain date and
 * leaves the caller's date alone on cancel.
 */
#include "dialogs/UniCalendarDlg.h"

#include "foundation/Today.h"
#include "resources/resource.h"

#include <algorithm>

UniCalendarDlg::UniCalendarDlg(CWnd* parent) : UniCalendarDlg(IDD_CALENDAR_POPUP, IDC_CALENDAR_POPUP, parent) {}

UniCalendarDlg::UniCalendarDlg(UINT templateId, UINT calendarId, CWnd* parent)
    : CNewDialog(templateId, parent), m_date(GetToday()), m_calendarId(calendarId)
{
}

BOOL UniCalendarDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // The view must not start below the level at which a pick is made.
    m_calendar.m_view = std::max(m_calendar.m_view, m_calendar.m_pickLevel);
    if (!m_calendar.Attach(m_calendarId, this))
        return TRUE;
    m_calendar.SetFontSize();
    if (m_calendar.m_width == 0)
        m_calendar.SetFontSize();
    // Modes 1 and 2 set view and pick level alike; any other mode keeps the calendar's own.
    if (m_pickMode == 1 || m_pickMode == 2)
        m_calendar.m_view = m_calendar.m_pickLevel = m_pickMode;
    if (!m_date.IsSet())
        m_date = GetToday();
    m_calendar.m_date = m_date;

    // Margins of 20 dialog units at the sides and 10 above, 20 below.
    const int unitX = m_avgCharWidth > 0 ? m_avgCharWidth : 4;
    const int unitY = m_lineHeight > 0 ? m_lineHeight : 8;
    const int left = 20 * unitX / 4, top = 10 * unitY / 8;
    m_calendar.SetWindowPos(nullptr, left, top, m_calendar.m_width, m_calendar.m_height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The 40 and 30 units are the sums of the opposite margins: a character width of 8 gives 40
    // pixels on each side.
    SetWindowPos(nullptr, 0, 0, m_calendar.m_width + 40 * unitX / 4, m_calendar.m_height + 30 * unitY / 8,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Centred after resizing, as the position depends on the final size.
    CenterWindow();
    m_calendar.Layout();
    m_calendar.SetFocus();
    return FALSE;
}

BOOL UniCalendarDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == m_calendarId && HIWORD(wParam) == BN_CLICKED) {
        const CDatum chosen = m_calendar.GetDate();
        // A day of 0 means no full date is chosen yet; the dialog then stays open.
        if (chosen.GetDay() > 0) {
            m_date = chosen;
            EndDialog(IDOK);
        }
        return TRUE;
    }
    return CNewDialog::OnCommand(wParam, lParam);
}

// Replaces the base's OK so that the dialog cannot end with IDOK while no day is chosen.
void UniCalendarDlg::OnOK()
{
    const CDatum chosen = m_calendar.GetDate();
    if (chosen.GetDay() > 0) {
        m_date = chosen;
        EndDialog(IDOK);
    }
}

bool ChooseDate(CDatum& date, CWnd* parent)
{
    UniCalendarDlg dlg(parent);
    dlg.m_date = date;
    dlg.m_pickMode = 0;
    if (dlg.DoModal() != IDOK)
        return false;
    date = dlg.m_date;
    return true;
}
