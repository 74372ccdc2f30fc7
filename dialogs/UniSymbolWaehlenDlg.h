#pragma once
// CUniSymbolWaehlenDlg: "Symbol wählen", the choice of one symbol of the
// 32-pixel symbol strip (design id 8) as the symbol of a record (ledger
// account, bank account). Callers use ChooseSymbol.
#include "controls/NewListCtrl3.h"
#include "dialogs/NewDialog.h"

class CUniSymbolWaehlenDlg : public CNewDialog
{
public:
    explicit CUniSymbolWaehlenDlg(CWnd* parent);

    int m_symbol = -1;           ///< in: the symbol to preselect (-1 none); after OK the chosen one, -1 = no symbol
    CNewListCtrl3 m_list;        ///< one row per symbol
    UINT m_bitmapId;             ///< the symbol strip; design id 8
    int m_symbolCount = 1;       ///< the strip's width / 32, 1 when it cannot be read
    int m_offerNone = 0;         ///< shows the "Kein Symbol" link

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnNoSymbol();
    void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

/// Runs the symbol choice over \p parent with \p symbol preselected. On OK
/// \p symbol becomes the chosen index (-1: no symbol) and the result is
/// true; otherwise \p symbol stays and the result is false.
bool ChooseSymbol(int& symbol, CWnd* parent);
