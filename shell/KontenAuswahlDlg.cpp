/*
 * Shows the accounts of the shared directory in a list, filtered by the chosen tab, and returns
 * the number of the one picked. Fill builds the rows, and SetRow stores each record id as item
 * data, through which ShowKonto finds an account again after sorting or a change of tab.
 * ChooseKontoField runs the dialog for an entry field, while ReadKontoField handles a typed
 * account; both look the number up in the directory.
 */
#include "shell/KontenAuswahlDlg.h"

#include <algorithm>

#include "cashbook/KontoText.h"
#include "controls/LineCtrl.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl3.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "shell/KontoListe.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CKontenAuswahlDlg, CNewDialog)
    ON_BN_CLICKED(IDC_AUSWAHL_TABS, &CKontenAuswahlDlg::OnTab)
    ON_BN_CLICKED(IDC_AUSWAHL_NEU, &CKontenAuswahlDlg::OnNeu)
    ON_BN_CLICKED(IDC_AUSWAHL_BEARBEITEN, &CKontenAuswahlDlg::OnBearbeiten)
    ON_NOTIFY(NM_DBLCLK, IDC_AUSWAHL_LIST, &CKontenAuswahlDlg::OnDblClk)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CKontenAuswahlDlg::OnListSelChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CKontenAuswahlDlg::CKontenAuswahlDlg(CWnd* parent) : CNewDialog(IDD_KONTEN_AUSWAHL, parent)
{
    // Read once, because the columns, their widths and the list number all have to agree on this
    // value.
    m_ustAn = GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1);
}

int& CKontenAuswahlDlg::TabFilter()
{
    // One value for every dialog object, assigned through the returned reference. Kind k belongs
    // to tab k + 1, which leaves 0 for all accounts.
    static int filter = 0;
    return filter;
}

CNewListCtrl3* CKontenAuswahlDlg::GetList()
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_AUSWAHL_LIST)) : nullptr;
}

BOOL CKontenAuswahlDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* tabs = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_AUSWAHL_TABS))) {
        tabs->m_flat = 1;
        tabs->m_hoverHighlight = 1;
        tabs->m_gradientColor = 0x3C3C3C;
        tabs->m_coloredText = 0xFFFFFF;
        tabs->m_fontSize = DpiUnscale(100, 90);
        const COLORREF colors[] = {0xFFCCAA, 0xAAF5F5, 0xCCFFC2, 0xC8C8FF};
        std::copy(std::begin(colors), std::end(colors), tabs->m_colors);
        tabs->m_selected = TabFilter();
        tabs->Invalidate();
    }
    if (auto* line = dynamic_cast<CLineCtrl*>(GetDlgItem(IDC_AUSWAHL_LINE)))
        line->m_lineWidth = 3;
    if (CNewListCtrl3* list = GetList()) {
        StyleKontoListe(list);
        if (m_ustAn) {
            list->SetColumnCount(4);
            list->SetColumn(0, "", LVCFMT_LEFT, 1);
            list->SetColumn(1, "", LVCFMT_LEFT, 0);
            list->SetColumn(2, "", LVCFMT_CENTER, 1);
            list->SetColumn(3, "", LVCFMT_LEFT, 0);
            list->SetColumnTitles(4096);
        } else {
            list->SetColumnCount(3);
            list->SetColumn(0, "", LVCFMT_LEFT, 1);
            list->SetColumn(1, "", LVCFMT_LEFT, 0);
            list->SetColumn(2, "", LVCFMT_LEFT, 0);
            list->SetColumnTitles(4104);
        }
        for (UINT w : {8u, 20u, 9u, 15u})
            m_breiten.Add(w);
        // The list has no rate column in this case, so its width 9 goes too, and 8, 20 and 15 line
        // up with the three columns.
        if (!m_ustAn)
            m_breiten.RemoveAt(2);
        // Each column layout has its own list number, 5 with and 6 without the rate, so saved
        // widths of one do not reach the other.
        RestoreKontoListe(list, ListNumber(), m_breiten);
    }
    Fill();
    UpdateButtons();
    return TRUE;
}

void CKontenAuswahlDlg::SetRow(int row, DWORD id)
{
    CNewListCtrl3* list = GetList();
    // The cells come from the directory, so it must already hold the record's current state when a
    // row is written.
    const CKontoInfo info = GetKontenVerzeichnis().GetById(id);
    list->SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, FormatKontonummer(info.m_nummer), info.m_symbol, 0, 0, 0);
    list->SetItemText(row, 1, info.m_bezeichnung);
    // The kind lands in column 3 with the rate column and in column 2 without it. A rate of 0
    // leaves its cell empty.
    int column = 2;
    if (m_ustAn)
        list->SetItemText(row, column++, info.m_ustSatz ? FormatBetragPlain(info.m_ustSatz, "%") : CString());
    CString art;
    // Clamping keeps the string id within 4112 to 4114; a kind of 7 would show the text of kind 2.
    LoadStringTranslated(art, 4112 + UINT(std::clamp(info.m_art, 0, 2)));
    list->SetItemText(row, column, art);
    list->SetItemData(row, id);
}

void CKontenAuswahlDlg::Fill()
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    list->DeleteAllItems();
    const int filter = TabFilter();
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < dir.GetCount(); ++i) {
        const CKontoInfo& info = dir.GetAt(i);
        // Tab 2, for example, keeps only accounts of kind 1.
        if (filter > 0 && info.m_art != filter - 1)
            continue;
        SetRow(list->InsertItem(list->GetItemCount(), ""), info.m_id);
    }
    // The rows were added in directory order; this restores the order of the list's current sort
    // column.
    list->SortByColumn(list->GetSortColumn());
}

void CKontenAuswahlDlg::UpdateButtons()
{
    CNewListCtrl3* list = GetList();
    const bool selected = list && list->GetSelectedCount() > 0;
    for (int id : {IDOK, IDC_AUSWAHL_BEARBEITEN})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(selected);
}

LRESULT CKontenAuswahlDlg::OnListSelChange(WPARAM, LPARAM)
{
    UpdateButtons();
    return 0;
}

void CKontenAuswahlDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted instead of called, so the list finishes its notification before the dialog closes.
    PostMessage(WM_COMMAND, IDOK, 0);
    *pResult = 0;
}

void CKontenAuswahlDlg::OnTab()
{
    auto* tabs = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_AUSWAHL_TABS));
    // A click on the tab already shown must not rebuild the list, which would drop the selection.
    if (!tabs || tabs->m_selected == TabFilter())
        return;
    TabFilter() = tabs->m_selected;
    Fill();
    UpdateButtons();
}

void CKontenAuswahlDlg::ShowKonto(int art, DWORD id)
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    const int filter = TabFilter();
    if (filter > 0 && filter != art + 1) {
        // Goes to the tab of the account's own kind: with tab 1 shown and an account of kind 2,
        // tab 3 opens. The refill creates the row that the search below needs.
        TabFilter() = art + 1;
        if (auto* tabs = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_AUSWAHL_TABS))) {
            tabs->m_selected = TabFilter();
            tabs->Invalidate();
        }
        Fill();
    }
    const int row = list->FindItemData(id);
    if (row >= 0)
        list->EnsureSelected(row);
    UpdateButtons();
}

void CKontenAuswahlDlg::OnNeu()
{
    CKonto konto;
    // A new account starts with the kind of the tab shown; on the tab for all accounts it keeps
    // the default of CKonto.
    if (TabFilter() > 0)
        konto.m_art = TabFilter() - 1;
    if (!InsertKontoRecord(this, konto))
        return;
    GetKontenVerzeichnis().Sort();
    CNewListCtrl3* list = GetList();
    // A row is added only where the current tab shows this kind. Otherwise ShowKonto changes the
    // tab and Fill creates the row from the directory.
    if (list && (TabFilter() == 0 || TabFilter() == konto.m_art + 1))
        SetRow(list->InsertItem(list->GetItemCount(), ""), konto.GetId());
    ShowKonto(konto.m_art, konto.GetId());
}

void CKontenAuswahlDlg::OnBearbeiten()
{
    CKonto konto;
    const int row = LoadSelectedKonto(GetList(), konto);
    if (row < 0 || !EditKontoRecord(this, konto))
        return;
    SetRow(row, konto.GetId());
    // An edit can change the kind, and the view then follows the account to its tab.
    ShowKonto(konto.m_art, konto.GetId());
}

void CKontenAuswahlDlg::OnOK()
{
    CKonto konto;
    // The double click gets here without passing the disabled button, so the selection is checked
    // again.
    if (LoadSelectedKonto(GetList(), konto) < 0)
        return;
    m_result = konto.m_nummer;
    CNewDialog::OnOK();
}

void CKontenAuswahlDlg::OnDestroy()
{
    // WM_DESTROY reaches a dialog before its child windows go, so the list can still give its
    // widths here.
    if (CNewListCtrl3* list = GetList())
        SaveKontoListe(list, ListNumber(), m_breiten);
    CNewDialog::OnDestroy();
}

bool ChooseKontoField(CWnd* parent, int32_t& konto, CString& text, const CKontoInfo*& info)
{
    info = nullptr;
    CKontenAuswahlDlg dlg(parent);
    if (dlg.DoModal() != IDOK)
        return false;
    konto = dlg.m_result;
    // Still a confirmed choice, but there is nothing to look up, so the text stays as the caller
    // passed it.
    if (konto <= 0)
        return true;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    if (const int i = dir.FindIndex(konto); i >= 0) {
        // Points into the shared directory, so it must not be used once that has been emptied or
        // rebuilt.
        info = &dir.GetAt(i);
        text = FormatKontoText(konto);
    } else {
        text = FormatKontonummer(konto);
    }
    return true;
}

const CKontoInfo* ReadKontoField(CString& text, int32_t& konto)
{
    konto = 0;
    CString name;
    SplitKontoText(text, konto, name);
    // Negative numbers are treated like a missing one, and the caller gets 0.
    if (konto <= 0) {
        konto = 0;
        return nullptr;
    }
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const int i = dir.FindIndex(konto);
    // The number stays in konto, so the caller can tell an unknown account from a field without a
    // number, although both return null.
    if (i < 0)
        return nullptr;
    text = FormatKontoText(konto);
    return &dir.GetAt(i);
}
