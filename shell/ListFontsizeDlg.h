#pragma once
// CListFontsizeDlg: the font size of the lists, one of four sizes in
// percent (80, 90, 100, 110), chosen with four check boxes of which
// exactly one is ticked.
#include "dialogs/NewDialog.h"

class CListFontsizeDlg : public CNewDialog
{
public:
    explicit CListFontsizeDlg(CWnd* parent);

    int m_size = 100;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSizeBox(UINT id);
    DECLARE_MESSAGE_MAP()
};

/// Runs the dialog over \p parent starting at \p current: the chosen size,
/// or 0 when cancelled. The caller stores and applies it.
int ChooseListFontSize(CWnd* parent, int current);
