#pragma once
// CUniKalenderDlg: the small date pick of the period dialog, a calendar with
// week numbers that ends with OK when a day is clicked.
#include "dialogs/UniCalendarDlg.h"

class CUniKalenderDlg : public UniCalendarDlg
{
public:
    explicit CUniKalenderDlg(CWnd* parent);
};
