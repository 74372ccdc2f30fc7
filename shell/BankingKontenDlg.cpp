/*
 * Lists the bank accounts two lines to a row, with a totals bar underneath, and runs the commands
 * on them. FillList reads the records one by one and SetRow turns each into a row whose item data
 * is the account's id. A command goes from the selected row through that id to a freshly loaded
 * record, changes and stores it, then writes the row again. The open counts sit in m_open, so
 * CountOpen has to run before SetRow for a new figure to show. UpdateSummen follows the row
 * changes, because it adds up what rows and stored records hold by then, and it calls ApplyLayout
 * when the bar's line count changes.
 */
#include "shell/BankingKontenDlg.h"

#include <algorithm>
#include <vector>

#include "banking/BankingKonto.h"
#include "banking/BankingLog.h"
#include "banking/WaehrungsSummen.h"
#include "controls/ColumnWnd.h"
#include "controls/ListSupport.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewFrame.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "evaluations/DruckDokument.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Workstation.h"
#include "platform/App.h"
#include "shell/BankKontoDlgs.h"
#include "shell/BankingDlg.h"
#include "shell/RegelDlgs.h"
#include "shell/BankKonten.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

constexpr UINT kNeu = 33054;
constexpr UINT kBearbeitenBar = 32957;
constexpr UINT kRefreshAll = 33057;
constexpr UINT kUmsaetze = 33045;
constexpr UINT kRefresh = 32879;
constexpr UINT kBearbeiten = 33050;
constexpr UINT kLoeschen = 33052;
constexpr UINT kSync = 33061;
constexpr UINT kSelect = 33059;
constexpr UINT kNeuFinTs = 32887;
constexpr UINT kNeuPaypal = 32889;
constexpr UINT kNeuCsv = 32891;
constexpr UINT kNeuMt940 = 33022;
constexpr UINT kNeuStripe = 33097;
constexpr UINT kDrucken = 32777;
constexpr UINT kCsvDatei = 32851;
constexpr UINT kAbout = 57664;
constexpr UINT kShowBanking = 32785;
constexpr UINT kMsgNeuSync = 194;
constexpr UINT kMsgSyncOk = 196;
constexpr UINT kMsgLoeschen = 197;
constexpr UINT kMsgDeaktiviert = 490;
constexpr UINT kDeaktiviert = 491;
constexpr UINT kMsgSyncUnnoetig = 512;
// First of a run of string ids: column c takes its title from kSpaltenTitel + c, so 4568 to 4573
// serve columns 0 to 5. The last column gets a blank title instead.
constexpr UINT kSpaltenTitel = 4568;
constexpr UINT kEinKonto = 4575;
constexpr UINT kKonten = 4576;
constexpr int kColumns = 7;
// This index and kNeueColumn must match the columns SetRow writes, which it addresses with the
// literals 2 and 4. Moving a column means changing both places and the arrays in OnInitDialog.
constexpr int kSaldoColumn = 2;
constexpr int kNeueColumn = 4;

/// The two lines of a cell; an empty second line leaves the first alone.
CString TwoLines(const CString& a, const CString& b, const char* between = "\n")
{
    // An empty first line yields the second without a separator. SetRow relies on this when it
    // builds the balances from an empty string: the first pass gives "a", the second "a\r\nb".
    if (a.IsEmpty())
        return b;
    return b.IsEmpty() ? a : a + between + b;
}

}  // namespace

// Static, so that it outlives the dialog object: OnDestroy writes it, the next OnInitDialog tests
// it and OnSelect uses it up.
int32_t BankingKontenDlg::s_AuswahlId = 0;

// kNeu and kBearbeitenBar have no entry here, being bar buttons that receive a menu in
// OnInitDialog. kSelect is posted by OnInitDialog itself.
BEGIN_MESSAGE_MAP(BankingKontenDlg, CBasicDlg)
    ON_NOTIFY(NM_DBLCLK, IDC_BK_LIST, &BankingKontenDlg::OnDblClk)
    ON_COMMAND(kUmsaetze, &BankingKontenDlg::OnUmsaetze)
    ON_UPDATE_COMMAND_UI(kUmsaetze, &BankingKontenDlg::OnUpdateSelected)
    ON_COMMAND(kBearbeiten, &BankingKontenDlg::OnBearbeiten)
    ON_UPDATE_COMMAND_UI(kBearbeiten, &BankingKontenDlg::OnUpdateSelected)
    ON_COMMAND(kLoeschen, &BankingKontenDlg::OnLoeschen)
    ON_UPDATE_COMMAND_UI(kLoeschen, &BankingKontenDlg::OnUpdateSelected)
    ON_COMMAND(kRefresh, &BankingKontenDlg::OnRefresh)
    ON_UPDATE_COMMAND_UI(kRefresh, &BankingKontenDlg::OnUpdateSelected)
    ON_COMMAND(kRefreshAll, &BankingKontenDlg::OnRefreshAll)
    ON_UPDATE_COMMAND_UI(kRefreshAll, &BankingKontenDlg::OnUpdateRefreshAll)
    ON_WM_DESTROY()
    ON_COMMAND(kSelect, &BankingKontenDlg::OnSelect)
    ON_COMMAND(kNeuFinTs, &BankingKontenDlg::OnNeuFinTs)
    ON_COMMAND(kNeuPaypal, &BankingKontenDlg::OnNeuPaypal)
    ON_COMMAND(kNeuCsv, &BankingKontenDlg::OnNeuCsv)
    ON_COMMAND(kNeuMt940, &BankingKontenDlg::OnNeuMt940)
    ON_COMMAND(kNeuStripe, &BankingKontenDlg::OnNeuStripe)
    ON_COMMAND(kDrucken, &BankingKontenDlg::OnDrucken)
    ON_COMMAND(kCsvDatei, &BankingKontenDlg::OnCsvDatei)
    ON_COMMAND(kSync, &BankingKontenDlg::OnResynchronise)
    ON_COMMAND(ID_BANKING_REGELN, &BankingKontenDlg::OnRegeln)
    ON_UPDATE_COMMAND_UI(kSync, &BankingKontenDlg::OnUpdateSelected)
END_MESSAGE_MAP()

BankingKontenDlg::BankingKontenDlg() : CBasicDlg(IDD_BANKKONTEN_PAGE)
{
    m_replaceLists = FALSE;   // the list is the page's own two-line list
    // The three ids added with kBarDropDownArrow are the ones OnInitDialog gives a menu through
    // SetCommandMenu. A further drop-down button needs both steps.
    AddBarCommand(kNeu, kBarTextOnly | kBarDropDownArrow);
    AddBarCommand(0);
    AddBarCommand(kBearbeitenBar, kBarTextOnly | kBarDropDownArrow);
    AddBarCommand(0);
    AddBarCommand(kRefreshAll, 0, 0);
    AddBarCommand(0);
    AddBarCommand(ID_BANKING_REGELN, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup);
    AddBarCommand(ID_PAGE_SCREEN, kBarRightGroup, 1);
    AddBarCommand(ID_PAGE_PRINT_OUTPUT, kBarRightGroup | kBarDropDownArrow, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

// Null until the list window exists, which is why the callers test the result before they use it.
CMultiListCtrl* BankingKontenDlg::GetList() { return m_list.GetSafeHwnd() ? &m_list : nullptr; }

// The order matters: the base class comes first, then the list is subclassed, connected to its
// totals bar and given its columns, and only then can FillList write rows.
BOOL BankingKontenDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    SetCommandMenu(kNeu, IDR_BK_NEU_MENU);
    SetCommandMenu(kBearbeitenBar, IDR_BK_BEARBEITEN_MENU);
    SetCommandMenu(ID_PAGE_PRINT_OUTPUT, IDR_SUMMEN_AUSGABE_MENU);
    if (auto* head = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_BK_HEAD)))
        head->m_fontSize = DpiUnscale(140, 120);
    // If the control cannot be taken over, the page opens all the same. GetList() then stays null
    // and the handlers that need the list return early.
    if (!m_list.SubclassDlgItem(IDC_BK_LIST, this))
        return TRUE;
    CMultiListCtrl* list = &m_list;
    list->ModifyStyle(WS_BORDER, LVS_OWNERDRAWFIXED);
    InitReportListStyle(list);
    list->m_gray = RGB(0x78, 0x78, 0x78);
    // UpdateSummen and ApplyLayout reach the totals bar through this pointer, so it has to be set
    // before FillList. Without it the totals are skipped.
    if (auto* summen = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_BK_SUMMEN)))
        list->m_pColumnWnd = summen;
    UseSymbolStrip(list, GetSymbolStripId());
    list->m_contextMenuId = IDR_BK_CONTEXT_MENU;
    list->m_pCommandTarget = AfxGetMainWnd() ? AfxGetMainWnd() : this;
    list->m_enterCommand = kUmsaetze;
    list->SetColumnCount(kColumns);
    const int formats[kColumns] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER,
                                   LVCFMT_RIGHT, LVCFMT_CENTER, LVCFMT_LEFT};
    // 1 marks the columns holding figures, the balance and the open count. They are the same two
    // that the formats above align right.
    const int sortKinds[kColumns] = {0, 0, 1, 0, 1, 0, 0};
    for (int c = 0; c < kColumns; ++c)
        list->SetColumn(c, c < kColumns - 1 ? LoadStringId(kSpaltenTitel + UINT(c)) : CString(" "), formats[c],
                        sortKinds[c]);
    const int counts[kColumns] = {30, 25, 18, 16, 13, 16, 2};
    list->SetColumnWidthsByChars(kColumns - 1, counts);
    if (list->m_pColumnWnd)
        list->m_pColumnWnd->SetColumnCount(kColumns);
    FillList();
    // Posted rather than called, so that OnSelect runs from the message queue once the
    // initialisation has returned.
    if (s_AuswahlId != 0)
        PostMessage(WM_COMMAND, kSelect, 0);
    return TRUE;
}

// Stacks head, list and totals bar from top to bottom and leaves the list whatever height remains.
// Distances follow the font: quarters of the average character width across, eighths of the line
// height down. With a line height of 16 the area starts 10 pixels below the top, the head is 36
// high and the list begins 44 below the head's top edge.
void BankingKontenDlg::ApplyLayout()
{
    CRect client;
    GetClientRect(&client);
    if (client.Width() < 1 || client.Height() < 1 || m_layoutCount == 0)
        return;
    // At least 1 each, since a metric of 0 would collapse the margins and heights derived from it.
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    const CRect area(client.left + 10 * du / 4, client.top + 5 * lu / 8, client.right - 10 * du / 4,
                     client.bottom - 7 * lu / 8);
    if (CWnd* head = GetDlgItem(IDC_BK_HEAD))
        head->SetWindowPos(nullptr, area.left, area.top, area.Width(), 18 * lu / 8, SWP_NOZORDER | SWP_NOACTIVATE);
    const int top = area.top + 22 * lu / 8;
    // The totals take a line per currency.
    int barHeight = 12 * lu / 8;
    // Several currencies make the bar as high as its lines need, but no lower than the one-line
    // height. The list gives up the difference.
    if (auto* summen = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_BK_SUMMEN)); summen && m_summenZeilen > 1)
        barHeight = std::max(barHeight, summen->GetHeightForLines(m_summenZeilen));
    CMultiListCtrl* list = GetList();
    if (!list)
        return;
    // The height is held at 0 or more, because a very low window would otherwise make it negative.
    list->SetWindowPos(nullptr, area.left, top, area.Width(), std::max(0, int(area.bottom) - barHeight - top),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    list->FitColumns(-1, -1);
    if (list->m_pColumnWnd && list->m_pColumnWnd->GetSafeHwnd()) {
        // Only the size is set here. PlaceUnder gives the position, so it has to come after the
        // list itself has been moved.
        list->m_pColumnWnd->SetWindowPos(nullptr, 0, 0, area.Width(), barHeight,
                                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        list->m_pColumnWnd->PlaceUnder(list);
    }
}

void BankingKontenDlg::CountOpen(int32_t kontoId) { CountOpenUmsaetze(m_open, kontoId); }

// Rebuilds the list from the stored records. Painting is off while rows are removed and added, and
// CountOpen comes before the loop because SetRow takes its figures from m_open.
void BankingKontenDlg::FillList()
{
    CMultiListCtrl* list = GetList();
    if (!list)
        return;
    list->SetRedraw(FALSE);
    CountOpen();
    list->DeleteAllItems();
    CBankingKonto konto;
    while (konto.ReadNext())
        SetRow(konto, -1);
    list->SetRedraw(TRUE);
    list->Invalidate();
    UpdateSummen();
}

// Fills one row from the account and from m_open, and stores nothing. The colour tag is put in
// front of each line separately, as a cell may hold two. The result is -1 when there is no list.
int BankingKontenDlg::SetRow(const CBankingKonto& konto, int row)
{
    CMultiListCtrl* list = GetList();
    if (!list)
        return -1;
    if (row < 0)
        row = list->InsertItem(list->GetItemCount(), "");
    // Gray marks an account that cannot be fetched as it stands: a deactivated one, or a FinTS
    // account still lacking its synchronisation. Other kinds are not tested for synchronisation.
    const bool grau = konto.m_deaktiviert ||
                      (konto.m_art == CBankingKonto::ART_FINTS && !konto.IsSynchronised());
    const CString p = grau ? "<gray>" : "";
    list->SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, TwoLines(p + konto.m_bezeichnung, p + GetBankKontoArtText(konto.m_art)),
                  konto.m_symbol, 0, 0, 0);
    // The tag may not be put before an empty source: "<gray>" alone is not empty, so TwoLines
    // would put a blank first line above the state.
    const CString quelle = konto.GetQuelleText().IsEmpty() ? CString() : p + konto.GetQuelleText();
    list->SetItemText(row, 1, TwoLines(quelle, konto.m_deaktiviert ? p + LoadStringId(kDeaktiviert) : CString()));
    CString salden;
    // Two balances at most, to fit the two-line cell. UpdateSummen keeps the same limit, so that
    // the total matches what the rows show.
    for (int i = 0; i < konto.m_salden.GetCount() && i < 2; ++i)
        salden = TwoLines(salden, p + FormatBetrag(konto.m_salden.GetValueAt(i), konto.m_salden.GetNameAt(i)), "\r\n");
    list->SetItemText(row, 2, salden);
    CString abruf;
    // A stored day of 0 or less means there is no fetch date, and the cell stays empty. The date
    // is green as long as today is not after it: fetched on the 5th, it is green on the 5th and
    // back to the row's own colour on the 6th. Green also replaces the gray of the row.
    if (konto.m_abrufDatum.GetStoredDay() > 0)
        abruf = (GetToday().IsNotAfter(konto.m_abrufDatum) ? CString("<green>") : p) + FormatDatum(konto.m_abrufDatum);
    list->SetItemText(row, 3, abruf);
    const int32_t neue = m_open.Get(int32_t(konto.GetId()));
    list->SetItemText(row, 4, neue != 0 ? p + FormatInt(neue) : CString());
    list->SetItemText(row, 5, p + FormatKontonummer(konto.m_buchungskonto));
    list->SetItemText(row, 6, "");
    // The id is the link back to the record. LoadSelected, OnLoeschen, OnRefreshAll, UpdateSummen
    // and OnSelect depend on it, so rows may change places but must keep it.
    list->SetItemData(row, DWORD_PTR(konto.GetId()));
    return row;
}

// The balances are loaded again from the store, as the cells hold only formatted text, whereas the
// open count is summed from the column. An account therefore has to be stored and its row written
// before this is called.
void BankingKontenDlg::UpdateSummen()
{
    CMultiListCtrl* list = GetList();
    CColumnWnd* bar = list ? list->m_pColumnWnd : nullptr;
    if (!bar || !bar->GetSafeHwnd())
        return;
    const int rows = list->GetItemCount();
    // One account has a text without a number. An empty list takes the other text, with 0 as its
    // count.
    if (rows == 1) {
        bar->m_texts[0] = LoadStringId(kEinKonto);
    } else {
        CString text;
        FormatStringId(text, kKonten, rows);
        bar->m_texts[0] = text;
    }
    // The balances the rows show (an account's first two), each currency
    // apart: the book's first, every other one on a line of its own.
    CWaehrungsSummen salden;
    for (int r = 0; r < rows; ++r) {
        CBankingKonto konto;
        // A row whose record does not load is left out of the totals, but still counts among the
        // accounts.
        if (!GetMainStore().LoadRecord(konto, DWORD(list->GetItemData(r))))
            continue;
        for (int i = 0; i < konto.m_salden.GetCount() && i < 2; ++i)
            salden.Add(konto.m_salden.GetValueAt(i), konto.m_salden.GetNameAt(i));
    }
    bar->m_texts[kSaldoColumn] = FormatWaehrungsSummen(salden, salden.GetWaehrungen());
    bar->m_texts[kNeueColumn] = FormatInt(list->SumColumn(kNeueColumn));
    bar->Invalidate();
    // The new count is kept before ApplyLayout is called, since ApplyLayout sizes the bar by it.
    // ApplyLayout does not call back here, so the two cannot loop.
    if (const int lines = bar->GetLineCount(); lines != m_summenZeilen) {
        m_summenZeilen = lines;
        ApplyLayout();
    }
}

// With several rows selected the first one counts. row is set even if the record then fails to
// load, and is -1 without a selection.
bool BankingKontenDlg::LoadSelected(CBankingKonto& konto, int& row)
{
    CMultiListCtrl* list = GetList();
    row = list ? list->GetNextSelected(nullptr) : -1;
    if (row < 0)
        return false;
    const DWORD id = DWORD(list->GetItemData(row));
    return id != 0 && GetMainStore().LoadRecord(konto, id);
}

// OnBearbeiten uses the result to decide whether to rewrite the row. The callers that have already
// run a fetch or synchronisation rewrite it in either case.
bool BankingKontenDlg::Store(CBankingKonto& konto)
{
    if (StoreBankKonto(konto))
        return true;
    ShowFileErrorBox(GetCurrentDataFile());
    return false;
}

void BankingKontenDlg::OnUpdateSelected(CCmdUI* pCmdUI)
{
    CMultiListCtrl* list = GetList();
    pCmdUI->Enable(list && list->GetNextSelected(nullptr) >= 0);
}

void BankingKontenDlg::OnUpdateRefreshAll(CCmdUI* pCmdUI)
{
    CMultiListCtrl* list = GetList();
    pCmdUI->Enable(list && list->GetItemCount() > 0);
}

// Takes the same route as the menu command. Posting lets the notification finish before the page
// changes.
void BankingKontenDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    PostMessage(WM_COMMAND, kUmsaetze, 0);
    *pResult = 0;
}

// The account is handed over through the static members of CBankingDlg. They are set before the
// command that shows that page is posted.
void BankingKontenDlg::OnUmsaetze()
{
    CMultiListCtrl* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    if (row < 0)
        return;
    CBankingDlg::s_KontoId = int32_t(list->GetItemData(row));
    CBankingDlg::s_Tab = 0;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kShowBanking, 0);
}

void BankingKontenDlg::OnRegeln()
{
    // The rules belong to the transactions: this page shows nothing of them.
    CRegelnDlg dlg(this);
    dlg.m_vergessen = CStammdaten().GetForgetMonth();
    dlg.DoModal();
}

// If the write fails the row is not rewritten, so it goes on showing what was there before the
// edit.
void BankingKontenDlg::OnBearbeiten()
{
    CBankingKonto konto;
    int row = -1;
    if (!LoadSelected(konto, row) || !ChooseBankBuchungskonto(konto, this))
        return;
    if (Store(konto))
        SetRow(konto, row);
    UpdateSummen();
}

// Works on every selected row, unlike the commands built on LoadSelected. Cancel is the default
// button of the question.
void BankingKontenDlg::OnLoeschen()
{
    CMultiListCtrl* list = GetList();
    if (!list || list->GetNextSelected(nullptr) < 0)
        return;
    if (ShowHtmlMessageId(kMsgLoeschen, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;
    std::vector<DWORD> ids;
    // Runs from the last row to the first because DeleteItem moves the later rows up. Going
    // forwards with rows 1 and 2 selected, deleting row 1 would turn row 2 into row 1 and the loop
    // would step past it.
    for (int row = list->GetItemCount() - 1; row >= 0; --row) {
        if (!list->GetItemState(row, LVIS_SELECTED) || list->GetItemData(row) == 0)
            continue;
        // The id has to be taken before the row goes, because it is held only in the row's item
        // data.
        ids.push_back(DWORD(list->GetItemData(row)));
        list->DeleteItem(row);
    }
    if (!DeleteBankKonten(ids))
        ShowFileErrorBox(GetCurrentDataFile());
    UpdateSummen();
}

void BankingKontenDlg::OnRefresh()
{
    CBankingKonto konto;
    int row = -1;
    if (!LoadSelected(konto, row))
        return;
    if (konto.m_deaktiviert) {
        ShowHtmlMessageId(kMsgDeaktiviert, MB_ICONINFORMATION);
        return;
    }
    CBankingKontoUi ui(this);
    // A cancelled or failed run may still have stored transactions (a
    // FinTS run completes before it stops): counted either way. A refused
    // file import changed nothing, and the data file stays as it was.
    const bool behalten = konto.KeepsRecordWhenRefreshFails();
    // Refresh must stay on the left of the ||: with the operands swapped, an account that does not
    // keep its record would never be fetched. The write is skipped in one case alone, a failed run
    // with behalten true.
    if (konto.Refresh(ui) || !behalten)
        Store(konto);
    // Counted again before SetRow, which reads the new figure from m_open.
    CountOpen(int32_t(konto.GetId()));
    SetRow(konto, row);
    UpdateSummen();
}

// Fetches the online accounts in the order of the rows, with one CBankingKontoUi for the whole
// run. Deactivated accounts and rows whose record does not load are passed over.
void BankingKontenDlg::OnRefreshAll()
{
    CMultiListCtrl* list = GetList();
    if (!list)
        return;
    DeleteBankingLog();
    CBankingKontoUi ui(this);
    for (int row = 0; row < list->GetItemCount(); ++row) {
        CBankingKonto konto;
        const DWORD id = DWORD(list->GetItemData(row));
        if (id == 0 || !GetMainStore().LoadRecord(konto, id) || konto.m_deaktiviert)
            continue;
        // A PayPal account counts as online only if it is not fed from a file.
        const bool online = konto.m_art == CBankingKonto::ART_FINTS ||
                            (konto.m_art == CBankingKonto::ART_PAYPAL && !konto.m_paypalDatei);
        if (!online)
            continue;   // file and Stripe accounts are fetched one by one
        list->SelectOnly(row);
        list->EnsureVisible(row, FALSE);
        // A failed run keeps what it changed in the account (a new
        // synchronisation before a refused fetch): stored either way.
        const bool ok = konto.Refresh(ui);
        Store(konto);
        CountOpen(int32_t(id));
        SetRow(konto, row);
        // The first failure ends the run, and the accounts further down are not fetched. The
        // totals are still brought up to date for those already done.
        if (!ok)
            break;
    }
    UpdateSummen();
}

// Only FinTS accounts get this far, the others receive a notice. The account is stored and its row
// rewritten whatever the outcome, because the gray colour depends on IsSynchronised.
void BankingKontenDlg::OnResynchronise()
{
    CBankingKonto konto;
    int row = -1;
    if (!LoadSelected(konto, row))
        return;
    if (konto.m_art != CBankingKonto::ART_FINTS) {
        ShowHtmlMessageId(kMsgSyncUnnoetig, MB_ICONEXCLAMATION);
        return;
    }
    if (!AskSynchronise(konto))
        return;
    CBankingKontoUi ui(this);
    const bool ok = konto.Resynchronise(ui);
    Store(konto);
    SetRow(konto, row);
    if (ok)
        ShowHtmlMessageId(kMsgSyncOk, MB_ICONINFORMATION);
}

void BankingKontenDlg::OnDestroy()
{
    // The selection is read before the base class handles the destruction, while the list can
    // still be asked for it.
    CMultiListCtrl* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    s_AuswahlId = row >= 0 ? int32_t(list->GetItemData(row)) : 0;
    CBasicDlg::OnDestroy();
}

// Runs once per opened page, as the id is cleared at the end. If the account no longer has a row,
// the selection is left as it is.
void BankingKontenDlg::OnSelect()
{
    CMultiListCtrl* list = GetList();
    if (list && s_AuswahlId != 0) {
        const int row = list->FindItemData(DWORD_PTR(s_AuswahlId));
        if (row >= 0) {
            list->SelectOnly(row);
            list->EnsureVisible(row, FALSE);
        }
    }
    s_AuswahlId = 0;
}

// Common path of the five OnNeu handlers: create the account, append and select its row, then
// offer the first synchronisation to a FinTS account. If the creation is cancelled, the list stays
// unchanged.
void BankingKontenDlg::Neu(int art)
{
    CBankingKonto konto;
    if (!CreateBankKonto(art, konto, this))
        return;
    CMultiListCtrl* list = GetList();
    const int row = SetRow(konto, -1);
    if (list && row >= 0) {
        list->SelectOnly(row);
        list->EnsureVisible(row, FALSE);
    }
    // An account synchronised in its set-up dialog needs no second run.
    if (art == CBankingKonto::ART_FINTS && !konto.IsSynchronised()
        && ShowHtmlMessageId(kMsgNeuSync, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        CBankingKontoUi ui(this);
        konto.Resynchronise(ui);
        // Stored and shown again whether or not the synchronisation succeeded. The row loses its
        // gray once IsSynchronised reports true.
        Store(konto);
        SetRow(konto, row);
    }
    UpdateSummen();
}

void BankingKontenDlg::OnNeuFinTs() { Neu(CBankingKonto::ART_FINTS); }
void BankingKontenDlg::OnNeuPaypal() { Neu(CBankingKonto::ART_PAYPAL); }
void BankingKontenDlg::OnNeuCsv() { Neu(CBankingKonto::ART_CSV); }
void BankingKontenDlg::OnNeuMt940() { Neu(CBankingKonto::ART_MT940); }
void BankingKontenDlg::OnNeuStripe() { Neu(CBankingKonto::ART_STRIPE); }

void BankingKontenDlg::OnDrucken()
{
    CMultiListCtrl* list = GetList();
    if (!list)
        return;
    // Both documents are global and are cleared first, so that the new output does not add to an
    // earlier one.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    // 10 is the starting value for each margin. GetDruckRand receives the four variables and may
    // replace them.
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    CString titel;
    titel.Format("%s  %s", GetPlainWindowText(GetDlgItem(IDC_BK_HEAD)).GetString(),
                 FormatDatum(GetToday()).GetString());
    list->PrintList(g_DruckHoch, titel, false, left, top, right, bottom);
    list->PrintList(g_DruckQuer, titel, true, left, top, right, bottom);
    if (auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd()))
        frame->ShowPrintPage();
}

void BankingKontenDlg::OnCsvDatei()
{
    // The list writes itself: a cell's lines joined by a blank, a field
    // holding the separator quoted.
    if (CMultiListCtrl* list = GetList())
        list->ExportCsv();
}
