/*
 * Lets the user tick accounts and turns the ticks into a list of the account numbers left out. On
 * opening, each account of the directory gets a row, ticked unless its number is in
 * m_ausgeschlossen; the two buttons set or clear all rows at once. The array is built anew from
 * the rows on OK and at no other point here.
 */
#include "shell/KontenWaehlenDlg.h"

#include <algorithm>

#include "controls/NewListCtrl3.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CKontenWaehlenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_WAEHLEN_ALLE, &CKontenWaehlenDlg::OnAlle)
    ON_BN_CLICKED(IDC_WAEHLEN_KEINE, &CKontenWaehlenDlg::OnKeine)
END_MESSAGE_MAP()

CKontenWaehlenDlg::CKontenWaehlenDlg(CWnd* parent) : CNewDialog(IDD_KONTEN_WAEHLEN, parent) {}

CNewListCtrl3* CKontenWaehlenDlg::GetList()
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_WAEHLEN_LIST)) : nullptr;
}

BOOL CKontenWaehlenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    CString head;
    head.Format("<h1><blue>%s", m_titel.GetString());
    SetDlgItemText(IDC_WAEHLEN_HEAD, head);
    CNewListCtrl3* list = GetList();
    if (!list)
        return TRUE;
    list->ModifyStyle(WS_BORDER, 0);
    UseSymbolStrip(list, GetSymbolStripId());
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    list->SetColumnCount(2);
    list->SetColumn(0, "", LVCFMT_LEFT, 1);
    list->SetColumn(1, "", LVCFMT_LEFT, 0);
    list->SetColumnTitles(4232);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    // Three characters more for the check square in front of the number.
    const int counts[] = {std::max(5, dir.GetDigitWidth() + 2) + 3, 10};
    // With a digit width of 4 the number column gets max(5, 6) + 3 = 9 characters; widths up to 3
    // give 5 + 3 = 8.
    list->SetColumnWidthsByChars(1, counts);
    for (int i = 0; i < dir.GetCount(); ++i) {
        const CKontoInfo& info = dir.GetAt(i);
        const int row = list->InsertItem(list->GetItemCount(), FormatKontonummer(info.m_nummer), info.m_symbol);
        list->SetItemText(row, 1, info.m_bezeichnung);
        // The row carries its account number, so OnOK can read it whatever order the sorting gives
        // the rows.
        list->SetItemData(row, DWORD_PTR(DWORD(info.m_nummer)));
        list->SetCheck(row, m_ausgeschlossen.Find(DWORD(info.m_nummer)) < 0 ? 1 : 0);
    }
    list->SortByColumn(0);
    return TRUE;
}

void CKontenWaehlenDlg::CheckAll(int state)
{
    if (CNewListCtrl3* list = GetList()) {
        for (int row = 0; row < list->GetItemCount(); ++row)
            list->SetCheck(row, state);
        list->Invalidate();
    }
}

void CKontenWaehlenDlg::OnAlle() { CheckAll(1); }

void CKontenWaehlenDlg::OnKeine() { CheckAll(0); }

void CKontenWaehlenDlg::OnOK()
{
    // Emptied first, as the array still holds the accounts passed in, and one ticked since then
    // must not remain.
    m_ausgeschlossen.RemoveAll();
    if (CNewListCtrl3* list = GetList())
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (!list->GetCheck(row))
                m_ausgeschlossen.Add(DWORD(list->GetItemData(row)));
    CNewDialog::OnOK();
}
