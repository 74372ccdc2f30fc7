#pragma once
// CPlaceholderPage: what the main window shows for a view of its page table
// that this version does not have yet: the view's name and a short note, with
// the standard command bar (Back, Home, View, the bookkeeping menu), so that
// every navigation leads somewhere and back again.
#include "dialogs/BasicDlg.h"

class CPlaceholderPage : public CBasicDlg
{
public:
    /// The placeholder of page \p page (its name comes from the page's command).
    explicit CPlaceholderPage(UINT page);

    /// The name of page \p page: the short text of the command that shows it.
    static CString PageName(UINT page);

    UINT m_page;

protected:
    BOOL OnInitDialog() override;
};
