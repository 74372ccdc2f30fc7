/*
 * Runs the inherited calendar pop-up on its own template and calendar button.
 */
#include "dialogs/UniKalenderDlg.h"

#include "resources/resource.h"

CUniKalenderDlg::CUniKalenderDlg(CWnd* parent) : UniCalendarDlg(IDD_KALENDER, IDC_KALENDER_MONAT, parent) {}
