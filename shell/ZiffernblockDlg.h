#pragma once
// CZiffernblockDlg: booking through the numeric keypad on or off (data.ini,
// shared by all computers).
#include "dialogs/NewDialog.h"

class CZiffernblockDlg : public CNewDialog
{
public:
    explicit CZiffernblockDlg(CWnd* parent);

    int m_ziffernblock = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

/// Runs the dialog with "Ziffernblock"; after OK stores it. True after OK.
bool EditZiffernblockOption(CWnd* parent);
