#include "dialogs/UniSymbolWaehlenDlg.h"

#include "controls/BitmapX.h"
#include "dialogs/DesignTable.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/ListView.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CUniSymbolWaehlenDlg, CNewDialog)
    ON_COMMAND(IDC_SYMBOL_KEINS, &CUniSymbolWaehlenDlg::OnNoSymbol)
    ON_NOTIFY(NM_DBLCLK, IDC_SYMBOL_LIST, &CUniSymbolWaehlenDlg::OnDoubleClick)
END_MESSAGE_MAP()

CUniSymbolWaehlenDlg::CUniSymbolWaehlenDlg(CWnd* parent)
    : CNewDialog(IDD_SYMBOL_WAEHLEN, parent), m_bitmapId(UINT(GetDesignId(8)))
{
    // The dialog attaches its own list and measures its rows by the symbols.
    m_replaceLists = FALSE;
}

BOOL CUniSymbolWaehlenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (!m_list.SubclassDlgItem(IDC_SYMBOL_LIST, this))
        return TRUE;
    InitReportListStyle(&m_list);
    m_list.ModifyStyle(WS_BORDER, 0);
    m_list.SetColumnCount(1);
    m_list.SetColumn(0, "", LVCFMT_LEFT, 0);

    const int size = DpiScale(32);
    m_list.SetLargeImages(m_bitmapId, size, size);
    // The list view shows its rows as a report: the symbols stand at the
    // start of the rows, from the same image list.
    m_list.SetImageList(m_list.GetImageList(LVSIL_NORMAL), LVSIL_SMALL);

    CNewBitmapX strip;
    const CSize stripSize = strip.LoadBitmap(m_bitmapId) ? strip.GetSize() : CSize(0, 0);
    m_symbolCount = stripSize.cx >= 32 ? stripSize.cx / 32 : 1;
    for (int i = 0; i < m_symbolCount; ++i) {
        CString text;
        FormatStringId(text, 29076, i + 1);
        m_list.InsertItem(i, text, i);
    }
    m_list.AutoSizeColumns(0);

    if (CWnd* none = GetDlgItem(IDC_SYMBOL_KEINS))
        none->ShowWindow(m_offerNone ? SW_SHOW : SW_HIDE);

    if (m_symbol >= 0 && m_symbol < m_list.GetItemCount()) {
        const int top = int(m_list.SendMessage(LVM_GETTOPINDEX));
        const int perPage = int(m_list.SendMessage(LVM_GETCOUNTPERPAGE));
        if (m_symbol < top || m_symbol >= top + perPage)
            m_list.SendMessage(LVM_ENSUREVISIBLE, WPARAM(m_symbol), FALSE);
        m_list.SelectOnly(m_symbol);
    }
    return TRUE;
}

void CUniSymbolWaehlenDlg::OnOK()
{
    const int row = m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row < 0) {
        ShowHtmlMessageId(29077, MB_ICONINFORMATION);
        return;
    }
    m_symbol = row;
    EndDialog(IDOK);
}

void CUniSymbolWaehlenDlg::OnNoSymbol()
{
    m_symbol = -1;
    EndDialog(IDOK);
}

void CUniSymbolWaehlenDlg::OnDoubleClick(NMHDR*, LRESULT* pResult)
{
    PostMessage(WM_COMMAND, IDOK);
    *pResult = 0;
}

bool ChooseSymbol(int& symbol, CWnd* parent)
{
    CUniSymbolWaehlenDlg dlg(parent);
    dlg.m_symbol = symbol;
    if (dlg.DoModal() != IDOK)
        return false;
    symbol = dlg.m_symbol;
    return true;
}
