/*
 * Lists the symbols of one image strip, one row each, so that the row number is also the symbol
 * number. ChooseSymbol hands the current symbol in through m_symbol and OnInitDialog selects its
 * row. OnOK or the link for no symbol stores the new value before ending with IDOK, and
 * ChooseSymbol passes it on only then.
 */
#include "dialogs/UniSymbolWaehlenDlg.h"

#include <algorithm>

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/NewListCtrl5.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CUniSymbolWaehlenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_SYMBOL_KEINS, &CUniSymbolWaehlenDlg::OnKeinSymbol)
    ON_NOTIFY(NM_DBLCLK, IDC_SYMBOL_LIST, &CUniSymbolWaehlenDlg::OnDblClk)
END_MESSAGE_MAP()

UINT GetSymbolStripId()
{
    const UINT id = UINT(GetDesignId(8));
    CBitmap strip;
    // The trial load only tests whether the design's strip exists; the bitmap is released on
    // return, and callers load it again by its id.
    return strip.LoadBitmap(id) ? id : kSymbolsAuto;
}

CUniSymbolWaehlenDlg::CUniSymbolWaehlenDlg(CWnd* parent)
    : CNewDialog(IDD_SYMBOL_WAEHLEN, parent), m_bitmapId(GetSymbolStripId())
{
}

CNewListCtrl3* CUniSymbolWaehlenDlg::GetList()
{
    // Without a window there are no controls to look up, so the callers get null.
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_SYMBOL_LIST)) : nullptr;
}

BOOL CUniSymbolWaehlenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CWnd* link = GetDlgItem(IDC_SYMBOL_KEINS))
        link->ShowWindow(m_keinSymbol ? SW_SHOW : SW_HIDE);
    CNewListCtrl3* list = GetList();
    if (!list)
        return TRUE;
    InitReportListStyle(list);
    list->ModifyStyle(WS_BORDER, 0);
    // The symbols are square, so only one side is scaled; the second variable just satisfies the
    // two-value signature.
    int size = 32, unused = 0;
    DpiScaleSize(size, unused);
    // The strip may be a themed one: it is read as the symbols are drawn.
    if (CreateThemedImageList(m_images, m_bitmapId, list->m_listBack, size))
        list->SetImageList(&m_images, LVSIL_NORMAL);
    UseSymbolStrip(list, m_bitmapId);
    // Without a readable strip the count is still 1, which keeps a row for symbol 0.
    m_count = std::max(1, m_images.GetSafeHandle() ? m_images.GetImageCount() : 0);
    list->SetColumnCount(1);
    list->SetColumn(0, "", LVCFMT_LEFT, 0);
    for (int i = 0; i < m_count; ++i) {
        CString text;
        // The user sees numbers from 1 while rows and images count from 0: symbol 0 is labelled
        // with 1.
        FormatStringId(text, 29076, i + 1);
        list->InsertItem(i, text, i);
    }
    list->AutoSizeColumns(0);
    // A value of -1, or one beyond the end of the strip, selects nothing. FALSE tells the dialog
    // manager that the focus is already set; TRUE would let it move the focus off the list.
    if (m_symbol >= 0 && m_symbol < list->GetItemCount()) {
        list->EnsureSelected(m_symbol);
        GotoDlgCtrl(list);
        return FALSE;
    }
    return TRUE;
}

void CUniSymbolWaehlenDlg::OnOK()
{
    CNewListCtrl3* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    // Without a selected row the dialog explains itself and stays open, leaving m_symbol as it
    // was.
    if (row < 0) {
        ShowHtmlMessageId(29077, MB_ICONINFORMATION);
        return;
    }
    m_symbol = row;
    EndDialog(IDOK);
}

void CUniSymbolWaehlenDlg::OnKeinSymbol()
{
    // Ends with IDOK as well, so the caller can tell a deliberate choice of no symbol from a
    // cancel.
    m_symbol = -1;
    EndDialog(IDOK);
}

void CUniSymbolWaehlenDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    PostMessage(WM_COMMAND, IDOK, 0);
    *pResult = 0;
}

void UseSymbolStrip(CNewListCtrl3* list, UINT stripId)
{
    // Lists of another class have no such fields and are left unchanged, as is a null pointer.
    if (auto* symbols = dynamic_cast<CNewListCtrl5*>(list)) {
        symbols->m_bitmap16 = stripId;
        symbols->m_bitmap32 = stripId;
    }
}

bool ChooseSymbol(int32_t& symbol, CWnd* parent)
{
    CUniSymbolWaehlenDlg dlg(parent);
    dlg.m_symbol = symbol;
    if (dlg.DoModal() != IDOK)
        return false;
    symbol = dlg.m_symbol;
    return true;
}
