/*
 * Lists the EU countries with their VAT rates and lets the user change those of one country. Fill
 * makes the rows from the shared country list and keeps each country's index as item data, so a
 * row still finds its country after sorting. A double click and the bar command both end in
 * OnEdit, which loads or prepares the record, runs its editor and writes it to the store. Only
 * after a successful write do the shared list and the row take the new rates.
 */
#include "shell/LaenderDlg.h"

#include "controls/ImagelistButton.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

constexpr UINT kEdit = 33005;
constexpr UINT kFullScreen = 33016;
constexpr UINT kPrint = 32777;
constexpr UINT kAbout = 57664;
// Great Britain stays in the list for old bookings but is no EU country.
constexpr int32_t kGrossbritannien = 26;

}  // namespace

BEGIN_MESSAGE_MAP(LaenderDlg, CBasicDlg)
    ON_COMMAND(kEdit, &LaenderDlg::OnEdit)
    ON_UPDATE_COMMAND_UI(kEdit, &LaenderDlg::OnUpdateEdit)
    ON_NOTIFY(NM_DBLCLK, IDC_LAENDER_LIST, &LaenderDlg::OnDblClk)
END_MESSAGE_MAP()

LaenderDlg::LaenderDlg() : CBasicDlg(IDD_LAENDER)
{
    AddBarCommand(kEdit, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(0, kBarRightGroup);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(kPrint, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

CNewListCtrl3* LaenderDlg::GetList()
{
    // GetDlgItem needs an existing window. Before that, or if the control has another class, the
    // result is null, and Fill, OnEdit and OnUpdateEdit then do without the list.
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_LAENDER_LIST)) : nullptr;
}

BOOL LaenderDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    if (auto* head = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_LAENDER_HEAD)))
        head->m_fontSize = DpiUnscale(140, 120);
    CNewListCtrl3* list = GetList();
    if (!list)
        return TRUE;
    list->ModifyStyle(WS_BORDER, 0);
    UseSymbolStrip(list, kCountryFlagStrip);
    CString titles;
    LoadStringTranslated(titles, 433);
    const CTokenList parts(titles, "|");
    struct Column { int format, sortKind; };
    const Column columns[] = {{LVCFMT_LEFT, 0}, {LVCFMT_LEFT, 0}, {LVCFMT_RIGHT, 1}, {LVCFMT_RIGHT, 1}, {LVCFMT_LEFT, 0}};
    list->SetColumnCount(5);
    // The translated text holds the titles separated by "|" and supplies the first four; the fifth
    // column gets a blank one.
    for (int c = 0; c < 5; ++c)
        list->SetColumn(c, c < 4 ? parts.GetAt(c) : CString(" "), columns[c].format, columns[c].sortKind);
    const int counts[] = {40, 12, 15, 15, 10};
    list->SetColumnWidthsByChars(4, counts);
    Fill();
    return TRUE;
}

void LaenderDlg::Fill()
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    list->DeleteAllItems();
    EuLandArray& laender = GetEuLandArray();
    if (laender.GetSize() == 0)
        laender.Load();
    for (int i = 0; i < laender.GetSize(); ++i) {
        const int32_t index = laender.GetAt(i).m_index;
        if (index != kGrossbritannien)
            SetRow(list->InsertItem(list->GetItemCount(), ""), index);
    }
    // The rows were added in the order of the shared list, so the sorting chosen by the user has
    // to be applied again.
    list->SortByColumn(list->GetSortColumn());
}

void LaenderDlg::SetRow(int row, int32_t index)
{
    CNewListCtrl3* list = GetList();
    const EuItem& land = GetEuLandArray().FindById(index);
    // m_position selects the flag in the image strip and is separate from the index, which
    // identifies the country.
    list->SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, land.m_name, land.m_position, 0, 0, 0);
    list->SetItemText(row, 1, land.m_code);
    // Rates are whole numbers in hundredths of a percent, so 1900 stands for 19 percent.
    list->SetItemText(row, 2, FormatBetragPlain(land.m_standard, "%"));
    list->SetItemText(row, 3, FormatBetragPlain(land.m_ermaessigt, "%"));
    list->SetItemData(row, DWORD_PTR(index));
}

void LaenderDlg::OnUpdateEdit(CCmdUI* pCmdUI)
{
    CNewListCtrl3* list = GetList();
    pCmdUI->Enable(list && list->GetNextSelected(nullptr) >= 0);
}

void LaenderDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posting lets the list finish its double-click handling before the modal editor opens, and
    // the edit takes the same route as the command.
    PostMessage(WM_COMMAND, kEdit, 0);
    *pResult = 0;
}

void LaenderDlg::OnEdit()
{
    CNewListCtrl3* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    if (row < 0)
        return;
    const int32_t index = int32_t(list->GetItemData(row));
    EuLandArray& laender = GetEuLandArray();
    // FindById returns a reference and so cannot report a missing country; this check has to come
    // before it.
    if (laender.FindIndexById(index) < 0)
        return;
    EuLand record;
    const DWORD recordId = laender.FindById(index).m_recordId;
    // A record id of 0 marks a country whose rates have not been stored yet, so there is nothing
    // to load.
    if (recordId != 0 && !GetMainStore().LoadRecord(record, recordId))
        record.Init();  // a failed load starts from the list's rates
    // A record without an id is new: it needs its country index and starts with the rates the list
    // shows. The same test below decides between inserting and saving.
    if (record.GetId() == 0) {
        const EuItem& land = laender.FindById(index);
        record.m_index = index;
        record.m_standard = land.m_standard;
        record.m_ermaessigt = land.m_ermaessigt;
    }
    if (!record.Edit(this))
        return;
    const bool stored = record.GetId() != 0 ? GetMainStore().SaveRecord(record)
                                            : GetMainStore().InsertRecord(record, true);
    if (!stored) {
        // The list keeps the rates of the file; the user sees why.
        ShowFileErrorBox(GetCurrentDataFile());
        return;
    }
    // The dialog may have let the list be rebuilt: look the item up again.
    EuItem& land = laender.FindById(index);
    // With the id kept in the list, the next edit loads and saves this record instead of inserting
    // a second one for the same country.
    land.m_recordId = record.GetId();
    land.m_standard = record.m_standard;
    land.m_ermaessigt = record.m_ermaessigt;
    // The row is rewritten where it stands and the list is not sorted again, so it keeps its place
    // even when the list is ordered by a rate.
    SetRow(row, index);
    list->Invalidate();
}
