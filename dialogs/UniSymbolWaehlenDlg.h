#pragma once
// CUniSymbolWaehlenDlg: picks one image of the 32-pixel symbol strip as the
// symbol of a record (a ledger account, a bank account). Callers use it
// through ChooseSymbol.
#include "dialogs/NewDialog.h"
#include "platform/ImageList.h"

class CNewListCtrl3;

class CUniSymbolWaehlenDlg : public CNewDialog
{
public:
    explicit CUniSymbolWaehlenDlg(CWnd* parent);

    int32_t m_symbol = -1;          ///< in: preselected; after OK: chosen, -1 none
    UINT m_bitmapId;                ///< the strip, GetSymbolStripId at first
    int m_count = 1;                ///< symbols in the strip
    int32_t m_keinSymbol = 0;       ///< offer "Kein Symbol"

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnKeinSymbol();
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CNewListCtrl3* GetList();

    CImageList m_images;            ///< the strip, 32 pixels scaled
};

/// The strip of the records' symbols: design id 8, or the program's symbol
/// set when that bitmap is not shipped.
UINT GetSymbolStripId();

/// Makes a list of the control factory draw its row symbols from \p stripId.
void UseSymbolStrip(CNewListCtrl3* list, UINT stripId);

/// Lets the user pick a symbol, starting at \p symbol. True after OK with
/// the choice in \p symbol (-1: none); false leaves \p symbol as it was.
bool ChooseSymbol(int32_t& symbol, CWnd* parent);
