/*
 * Does the shared work of the account lists: look, remembered columns and the records behind the
 * rows. A row's item data is the record id with which LoadSelectedKonto fetches the account. Edits
 * and inserts go to the store first, and the account directory in memory is changed only after
 * that succeeded, so a refused write leaves it as it was.
 */
#include "shell/KontoListe.h"

#include <algorithm>

#include "controls/NewListCtrl3.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/Stammdaten.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/VarBase.h"

void StyleKontoListe(CNewListCtrl3* list)
{
    list->ModifyStyle(WS_BORDER, 0);
    UseSymbolStrip(list, GetSymbolStripId());
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_GRIDLINES);
}

void RestoreKontoListe(CNewListCtrl3* list, int listNumber, CUIntArray& breiten)
{
    CStammdaten settings;
    CArray<int> defaults, stored;
    for (UINT w : breiten)
        defaults.Add(int(w));
    settings.GetListWidths(listNumber, stored, defaults);
    // Columns without a stored width keep their default, and a stored 0 or negative width is
    // raised to 1 so that the column stays visible.
    for (int i = 0; i < breiten.GetSize() && i < stored.GetSize(); ++i)
        breiten[i] = UINT(std::max(1, stored[i]));
    list->SetColumnWidthsByCharsArray(1, breiten);
    // The stored column may not exist in this list: 7 in a list of five columns becomes 4, and -1
    // becomes 0.
    list->SortByColumn(std::clamp(settings.GetListSortCol(listNumber), 0, list->GetColumnCount() - 1));
}

void SaveKontoListe(CNewListCtrl3* list, int listNumber, const CUIntArray& breiten)
{
    CStammdaten settings;
    CUIntArray counts;
    counts.Copy(breiten);
    if (list->GetColumnWidths(counts)) {
        CArray<int> widths;
        for (UINT c : counts)
            widths.Add(int(c));
        settings.SetListWidths(listNumber, widths);
    }
    settings.SetListSortCol(listNumber, list->GetSortColumn());
}

int LoadSelectedKonto(CNewListCtrl3* list, CKonto& konto)
{
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    if (row < 0 || !GetMainStore().LoadRecord(konto, DWORD(list->GetItemData(row))))
        return -1;
    return row;
}

bool EditKontoRecord(CWnd* parent, CKonto& konto)
{
    // The editor may change the number, but the directory still holds the account under the old
    // one, so that is what the lookup below needs.
    const int32_t vorher = konto.m_nummer;
    if (!konto.Edit(parent) || !GetMainStore().SaveRecord(konto))
        return false;
    CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    if (CKontoInfo* info = dir.GetEditable(dir.FindIndex(vorher)))
        info->SetFromKonto(konto);
    // The edited entry may no longer fit the order of the directory.
    dir.Sort();
    return true;
}

bool InsertKontoRecord(CWnd* parent, CKonto& konto)
{
    if (!konto.Edit(parent) || !GetMainStore().InsertRecord(konto, true))
        return false;
    GetKontenVerzeichnis().Add(konto);
    return true;
}
