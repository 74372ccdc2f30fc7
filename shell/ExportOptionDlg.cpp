/*
 * Shows the ledger accounts with their export options in a four-column list and lets the user edit
 * one at a time. OnInitDialog reads the accounts from the store and fills the rows through SetRow,
 * which OnBearbeiten uses again to refresh an edited row. A double click takes the same path as
 * the edit button.
 */
#include "shell/ExportOptionDlg.h"

#include "controls/NewListCtrl3.h"
#include "foundation/Translate.h"
#include "shell/KontoListe.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CExportOptionDlg, CNewDialog)
    ON_BN_CLICKED(IDC_EXPORTOPT_BEARBEITEN, &CExportOptionDlg::OnBearbeiten)
    ON_NOTIFY(NM_DBLCLK, IDC_EXPORTOPT_LIST, &CExportOptionDlg::OnDblClk)
END_MESSAGE_MAP()

CExportOptionDlg::CExportOptionDlg(CWnd* parent) : CNewDialog(IDD_EXPORT_OPTIONEN, parent) {}

// Null before the window exists or when the control is not of the expected class.
CNewListCtrl3* CExportOptionDlg::GetList()
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_EXPORTOPT_LIST)) : nullptr;
}

BOOL CExportOptionDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_helpCtrl.GetSafeHwnd())
        m_helpCtrl.SetWindowText(m_helpCtrl.GetWindowTextString() + Str(268) + Str(269));
    CNewListCtrl3* list = GetList();
    if (!list)
        return TRUE;
    StyleKontoListe(list);
    list->SetColumnCount(4);
    for (int c = 0; c < 4; ++c)
        list->SetColumn(c, "", LVCFMT_LEFT, 0);
    list->SetColumnTitles(4352);
    const int counts[] = {30, 9, 10, 10};
    list->SetColumnWidthsByChars(0, counts);
    list->DeleteAllItems();
    CKonto konto;
    // The rows are sorted only after filling, so the index returned by InsertItem is still valid
    // in SetRow.
    while (konto.ReadNext())
        SetRow(list->InsertItem(list->GetItemCount(), ""), konto);
    list->SortByColumn(0);
    return TRUE;
}

void CExportOptionDlg::SetRow(int row, const CKonto& konto)
{
    CNewListCtrl3* list = GetList();
    CString text;
    text.Format("%s %s", FormatKontonummer(konto.m_nummer).GetString(), konto.m_bezeichnung.GetString());
    list->SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, text, konto.m_symbol, 0, 0, 0);
    // An empty text is written when the option is off, so that an old mark disappears after
    // editing.
    list->SetItemText(row, 1, konto.m_zusammenfassen ? "<green>" + Str(270) : CString());
    list->SetItemText(row, 2, konto.m_datevAutomatik ? "<green>" + Str(271) : CString());
    // The replacement needs both the switch and a number above 0. Account 8400 replaced by 8401
    // shows 8401 in red; without a valid replacement it shows its own 8400 in gray.
    if (konto.m_ersetzen && konto.m_ersatzNummer > 0)
        list->SetItemText(row, 3, "<red>" + FormatKontonummer(konto.m_ersatzNummer));
    else
        list->SetItemText(row, 3, "<gray>" + FormatKontonummer(konto.m_nummer));
    // Sorting separates row order from reading order, so each row carries its record id.
    list->SetItemData(row, konto.GetId());
}

void CExportOptionDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted rather than called, so the edit dialog opens after this notification has returned.
    PostMessage(WM_COMMAND, IDC_EXPORTOPT_BEARBEITEN, 0);
    *pResult = 0;
}

void CExportOptionDlg::OnBearbeiten()
{
    CNewListCtrl3* list = GetList();
    CKonto konto;
    const int row = LoadSelectedKonto(list, konto);
    // The tests run in order: nothing is saved unless a row was selected and the edit confirmed,
    // and the row and m_changed follow only a successful save.
    if (row < 0 || !konto.EditExportOptions(this) || !GetMainStore().SaveRecord(konto))
        return;
    SetRow(row, konto);
    list->Invalidate();
    m_changed = 1;
}
