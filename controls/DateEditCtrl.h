#pragma once
// DateEditCtrl: the date edit of the booking dialog. In the date formats
// with "." or "/" the plus and minus keys (number pad or main keyboard) move
// the date one day forward or back; in the formats with "-" they type.
#include "platform/Controls.h"

class DateEditCtrl : public CEdit
{
public:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    /// Moves the date in the edit by \p days when it reads as a valid date;
    /// false (text unchanged) otherwise.
    bool MoveDate(int days);
};
