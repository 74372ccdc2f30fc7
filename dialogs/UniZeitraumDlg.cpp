/*
 * Edits a period of two dates that can be typed, picked in a calendar or taken from a month menu.
 * UpdateData carries the values between members and controls, and handlers that change a member
 * write it back to the controls. MonthBack serves both the building of the menu and the handling
 * of its commands, so the command id alone identifies the month.
 */
#include "dialogs/UniZeitraumDlg.h"

#include "controls/NewCheckBox.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/StaticBitmap.h"
#include "dialogs/UniKalenderDlg.h"
#include "foundation/Today.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CUniZeitraumDlg, CNewDialog)
    ON_EN_KILLFOCUS(IDC_ZR_VON, &CUniZeitraumDlg::OnDateKillFocus)
    ON_EN_KILLFOCUS(IDC_ZR_BIS, &CUniZeitraumDlg::OnDateKillFocus)
    ON_BN_CLICKED(IDC_ZR_BIS_HEUTE, &CUniZeitraumDlg::OnAllUntilToday)
    ON_BN_CLICKED(IDC_ZR_MONAT_LINK, &CUniZeitraumDlg::OnMonthMenu)
    ON_BN_CLICKED(IDC_ZR_MONAT_MENU, &CUniZeitraumDlg::OnMonthMenu)
    ON_BN_CLICKED(IDC_ZR_KAL_VON, &CUniZeitraumDlg::OnCalendarFrom)
    ON_BN_CLICKED(IDC_ZR_KAL_BIS, &CUniZeitraumDlg::OnCalendarTo)
    ON_COMMAND_RANGE(CUniZeitraumDlg::kFirstMonthCommand, CUniZeitraumDlg::kLastMonthCommand,
                     &CUniZeitraumDlg::OnMonthChosen)
END_MESSAGE_MAP()

namespace {

/// Day 1 of the month \p back months before today's month.
CDatum MonthBack(int back)
{
    const CDatum today = GetToday();
    // Months are counted through from year 0 with January as 0, so crossing a year needs no
    // special case. In March 2026 with back = 5: 2026 * 12 + 3 - 1 - 5 = 24309, remainder 9 gives
    // month 10, and the division gives 2025, so October 2025.
    const int index = today.GetYear() * 12 + today.GetMonth() - 1 - back;
    return CDatum(1, index % 12 + 1, index / 12);
}

}  // namespace

CUniZeitraumDlg::CUniZeitraumDlg(CWnd* parent) : CNewDialog(IDD_ZEITRAUM, parent) {}

void CUniZeitraumDlg::BuildMonthMenu(CPopupCmdList& list)
{
    for (int i = 0; i < 12; ++i) {
        // Entry 0 lies eleven months back and entry 11 is the current month; the ids rise with i
        // from kFirstMonthCommand to kLastMonthCommand.
        const CDatum month = MonthBack(11 - i);
        if (i > 0 && month.GetMonth() == 1)
            list.AddSeparator();
        CString text;
        text.Format("%s %04d", month.GetMonthName().GetString(), month.GetYear());
        list.AddItem(text, -1, kFirstMonthCommand + UINT(i));
    }
}

BOOL CUniZeitraumDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    ShowStaticBitmap(this, IDC_ZR_SYMBOL, IDB_DATUM_SYMBOL, m_surroundColor);
    if (!m_offerAllUntilToday)
        GetDlgItem(IDC_ZR_BIS_HEUTE)->ShowWindow(SW_HIDE);
    // The caller may have set m_allUntilToday beforehand, so the end field has to match it from
    // the start.
    UpdateEndEnabled();
    return TRUE;
}

void CUniZeitraumDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Datum(pDX, IDC_ZR_VON, m_from);
    DDX_Datum(pDX, IDC_ZR_BIS, m_to);
    DDX_CheckBox(pDX, IDC_ZR_BIS_HEUTE, m_allUntilToday);
}

void CUniZeitraumDlg::UpdateEndEnabled()
{
    if (CWnd* end = GetDlgItem(IDC_ZR_BIS))
        end->EnableWindow(m_allUntilToday ? FALSE : TRUE);
}

void CUniZeitraumDlg::OnDateKillFocus()
{
    // An edit can also lose the focus while the dialog is being set up or has no window; the
    // fields must not be read then.
    if (!m_initialised || !GetSafeHwnd())
        return;
    // The typed date is shown as read, so the user sees what counts.
    // A date that is none was refused and keeps the focus.
    CWnd* focus = GetFocus();
    if (!UpdateData(TRUE))
        return;
    UpdateData(FALSE);
    // The exchange may have moved the focus, so it goes back to the control the user was heading
    // for.
    if (focus && focus->GetSafeHwnd() && focus != GetFocus())
        focus->SetFocus();
}

void CUniZeitraumDlg::OnAllUntilToday()
{
    // UpdateEndEnabled looks at the member, not at the box, so the new state has to be read in
    // first.
    UpdateData(TRUE);
    UpdateEndEnabled();
}

void CUniZeitraumDlg::OnMonthMenu()
{
    CPopupCmdList list;
    BuildMonthMenu(list);
    CRect r;
    // The link and the button share this handler; the menu opens four pixels below the button in
    // both cases.
    GetDlgItem(IDC_ZR_MONAT_MENU)->GetWindowRect(&r);
    list.TrackCommands(this, 0, r.left, r.bottom + 4);
}

void CUniZeitraumDlg::OnMonthChosen(UINT id)
{
    // Reverses the numbering of BuildMonthMenu: kLastMonthCommand gives 0, the current month, and
    // 53275 gives 53278 - 53275 = 3 months back.
    const CDatum first = MonthBack(int(kLastMonthCommand - id));
    m_from = first;
    m_to.SetDate(31, first.GetMonth(), first.GetYear());
    // A chosen month has a definite end, so the open end is switched off before the controls are
    // refreshed.
    m_allUntilToday = 0;
    UpdateData(FALSE);
    UpdateEndEnabled();
    EndDialog(IDOK);
}

void CUniZeitraumDlg::PickDate(CDatum& date, int editId)
{
    // The parameter refers to m_from or m_to, so reading the fields also updates it, and the
    // calendar starts on a date just typed.
    UpdateData(TRUE);
    CUniKalenderDlg dlg(this);
    dlg.m_date = date;
    // On Cancel the member keeps what was read from its field.
    if (dlg.DoModal() != IDOK)
        return;
    date = dlg.m_date;
    // Shown before the focus moves: leaving an edit reads the edits back.
    UpdateData(FALSE);
    SetActiveWindow();   // back from the pick: this dialog takes the keys again
    if (CWnd* edit = GetDlgItem(editId))
        edit->SetFocus();
}

void CUniZeitraumDlg::OnCalendarFrom() { PickDate(m_from, IDC_ZR_VON); }

void CUniZeitraumDlg::OnCalendarTo() { PickDate(m_to, IDC_ZR_BIS); }
