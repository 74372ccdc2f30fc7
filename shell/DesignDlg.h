#pragma once
// DesignDlg: classic or modern symbols and the colour scheme of the
// program (settings.ini [design]).
#include "dialogs/NewDialog.h"

class DesignDlg : public CNewDialog
{
public:
    static constexpr int kSchemeCount = 7;

    explicit DesignDlg(CWnd* parent);

    int m_classic = 0;   ///< 1 classic symbols, 0 modern
    int m_scheme = 5;    ///< colour scheme 0..6

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnClassic();
    void OnModern();
    void OnColorLink();
    DECLARE_MESSAGE_MAP()

private:
    void ShowScheme();
};

/// Runs the dialog with settings.ini's values; after OK stores them. A
/// change of the symbols, or of the scheme to or from white, needs a
/// restart: the user is told and the main window is asked to restart; a
/// change between the coloured schemes is applied at once. True after OK.
bool EditDesignOptions(CWnd* parent);
