#pragma once
// AbschlussDlg: switches the locking of closed periods on, as month closing
// or as DATEV closing. A second question makes sure, because the mode can
// never be switched off again.
#include "dialogs/NewDialog.h"

class AbschlussDlg : public CNewDialog
{
public:
    AbschlussDlg(CWnd* parent, int newFile);

    int m_mode = 0;      ///< after IDOK: 1 month closing, 2 DATEV closing
    int m_newFile = 0;   ///< asked while a new data file is being made

protected:
    void OnMonat();
    void OnDatev();
    DECLARE_MESSAGE_MAP()
};
