#pragma once
// SingleLineEdit: an edit that centres its one line of text vertically by
// shrinking its client area to the text's height.
#include "platform/Controls.h"

class SingleLineEdit : public CEdit
{
public:
    BOOL m_autoDelete = FALSE;   ///< the object deletes itself with its window

protected:
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
