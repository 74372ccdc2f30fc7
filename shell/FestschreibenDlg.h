#pragma once
// CFestschreibenDlg: asks whether the bookings up to the end of a month are
// to be closed. It only asks; the caller stores the closing date.
#include "dialogs/NewDialog.h"
#include "foundation/Datum.h"

class CFestschreibenDlg : public CNewDialog
{
public:
    explicit CFestschreibenDlg(CWnd* parent);

    CDatum m_datum;    ///< the last day to close; only month and year are shown
    UINT m_textId = 0; ///< a string that replaces the explanation; 0 keeps it

protected:
    BOOL OnInitDialog() override;
};
