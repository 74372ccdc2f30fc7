/*
 * Lists the stored accounts on a page and adds, edits, deletes, replaces and prints them. Refresh
 * reads the records, rebuilds the shared account directory from them and fills the list, whose
 * rows carry the record ids as item data. The commands get from a row to its record, and back
 * after a dialog, through these ids. When accounts in use are deleted, UmbuchenKonten moves their
 * bookings first, so a refused move leaves the accounts in place.
 */
#include "shell/KontenDlg.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "controls/DesignTable.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewFrame.h"
#include "evaluations/DruckDokument.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "shell/KontenPlan.h"
#include "shell/KontoErsetzenDlg.h"
#include "shell/KontoListe.h"
#include "shell/KontoLoeschenDlg.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

constexpr UINT kNeu = 32802;
// A second id for editing: the bar button uses it and carries the image, while the double click
// sends kBearbeiten. Both run OnBearbeiten.
constexpr UINT kBearbeitenBar = 32968;
constexpr UINT kBearbeiten = 32821;
constexpr UINT kLoeschen = 32823;
constexpr UINT kErsetzen = 32939;
constexpr UINT kDoppelte = 33154;
constexpr UINT kDrucken = 32777;
constexpr UINT kAbout = 57664;

/// Tells the user why nothing was changed: a closed period, or a failed write.
void ShowUmbuchungFehler(const KontoUmbuchung& u) { ShowHtmlMessage(UmbuchungFehlerText(u), MB_ICONWARNING); }

}  // namespace

BEGIN_MESSAGE_MAP(CKontenDlg, CBasicDlg)
    ON_COMMAND(kDrucken, &CKontenDlg::OnDrucken)
    ON_COMMAND(kNeu, &CKontenDlg::OnNeu)
    ON_COMMAND(kBearbeiten, &CKontenDlg::OnBearbeiten)
    ON_COMMAND(kBearbeitenBar, &CKontenDlg::OnBearbeiten)
    ON_UPDATE_COMMAND_UI(kBearbeiten, &CKontenDlg::OnUpdateBearbeiten)
    ON_UPDATE_COMMAND_UI(kBearbeitenBar, &CKontenDlg::OnUpdateBearbeiten)
    ON_COMMAND(kLoeschen, &CKontenDlg::OnLoeschen)
    ON_UPDATE_COMMAND_UI(kLoeschen, &CKontenDlg::OnUpdateLoeschen)
    ON_COMMAND(kErsetzen, &CKontenDlg::OnErsetzen)
    ON_COMMAND(kDoppelte, &CKontenDlg::OnDoppelteLoeschen)
    ON_NOTIFY(NM_DBLCLK, IDC_KONTEN_LIST, &CKontenDlg::OnDblClk)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CKontenDlg::CKontenDlg() : CBasicDlg(IDD_KONTEN_PAGE)
{
    // Read once for the page's lifetime, as the columns, the widths, the cells of a row and the
    // list number have to agree on it.
    m_ustAn = GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1);
    for (UINT w : {10u, 30u, 17u, 25u, 17u})
        m_breiten.Add(w);
    // Drops the 17 of the rate column; 10, 30, 25 and 17 remain for the four columns.
    if (!m_ustAn)
        m_breiten.RemoveAt(2);
    AddBarCommand(kNeu, kBarTextOnly);
    AddBarCommand(0);
    AddBarCommand(kBearbeitenBar, kBarTextOnly);
    AddBarCommand(0);
    AddBarCommand(0, kBarRightGroup);
    AddBarCommand(ID_PAGE_SCREEN, kBarRightGroup, 1);
    AddBarCommand(kDrucken, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

CNewListCtrl3* CKontenDlg::GetList()
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_KONTEN_LIST)) : nullptr;
}

BOOL CKontenDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    if (auto* head = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_KONTEN_HEAD)))
        head->m_fontSize = DpiUnscale(140, 120);
    SetCommandImage(kBearbeitenBar, 230);
    CNewListCtrl3* list = GetList();
    if (!list)
        return TRUE;
    StyleKontoListe(list);
    list->m_contextMenuId = IDR_KONTEN_MENU;
    // Commands of the context menu go to the main window; the page takes them itself only when
    // there is none.
    list->m_pCommandTarget = AfxGetMainWnd() ? AfxGetMainWnd() : this;
    list->SetColumnCount(m_ustAn ? 5 : 4);
    // The running index closes the gap when the rate column is left out. KontoZeile has to give
    // its cells in the same order.
    int column = 0;
    list->SetColumn(column++, LoadStringId(4096), LVCFMT_LEFT, 1);
    list->SetColumn(column++, LoadStringId(4097), LVCFMT_LEFT, 0);
    if (m_ustAn)
        list->SetColumn(column++, LoadStringId(4098), LVCFMT_CENTER, 1);
    list->SetColumn(column++, LoadStringId(4099), LVCFMT_LEFT, 0);
    list->SetColumn(column++, LoadStringId(4100), LVCFMT_RIGHT, 1);
    RestoreKontoListe(list, ListNumber(), m_breiten);
    Refresh();
    return TRUE;
}

void CKontenDlg::ApplyLayout()
{
    CRect area;
    if (!GetPageArea(area))
        return;
    const int lu = std::max(1, m_lineHeight);
    // Distances count in eighths of a line height. At a height of 16 the head ends 36 pixels below
    // the top and the list starts at 44, which leaves a gap of 8.
    PlaceItem(IDC_KONTEN_HEAD, area.left, area.top, area.right, area.top + 18 * lu / 8);
    const int top = area.top + 22 * lu / 8;
    if (CNewListCtrl3* list = GetList()) {
        // A page lower than the head gives the list height 0 instead of a negative one.
        list->SetWindowPos(nullptr, area.left, top, area.Width(), std::max(0, int(area.bottom) - top),
                           SWP_NOZORDER | SWP_NOACTIVATE);
        list->FitColumns(-1, -1);   // the name column takes the new width
    }
}

void CKontenDlg::SetRow(int row, const CKonto& konto)
{
    CNewListCtrl3* list = GetList();
    // The cells come from the record passed in, not from the directory. At least one is needed,
    // since the first is set together with the symbol.
    const std::vector<CString> cells = KontoZeile(konto, m_ustAn != 0);
    list->SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, cells[0], konto.m_symbol, 0, 0, 0);
    for (size_t c = 1; c < cells.size(); ++c)
        list->SetItemText(row, int(c), cells[c]);
    list->SetItemData(row, konto.GetId());
}

void CKontenDlg::Refresh()
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    list->DeleteAllItems();
    CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    dir.RemoveAll();
    CKonto konto;
    std::vector<CKonto> konten;
    // One object steps through the stored records, so each is copied before the next read
    // overwrites it.
    while (konto.ReadNext()) {
        dir.Add(konto);
        konten.push_back(konto);
    }
    dir.Sort();
    // Rows after the directory is complete: the numbers are padded to its width.
    for (const CKonto& k : konten)
        SetRow(list->InsertItem(list->GetItemCount(), ""), k);
    // Rows were added in the order of the store; the list's current sort column decides what is
    // shown.
    list->SortByColumn(list->GetSortColumn());
}

void CKontenDlg::OnNeu()
{
    CKonto konto;
    if (!InsertKontoRecord(this, konto))
        return;
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    const int row = list->InsertItem(list->GetItemCount(), "");
    if (row < 0)
        return;
    SetRow(row, konto);
    list->EnsureSelected(row);
}

void CKontenDlg::OnBearbeiten()
{
    CNewListCtrl3* list = GetList();
    CKonto konto;
    if (LoadSelectedKonto(list, konto) < 0 || !EditKontoRecord(this, konto))
        return;
    // The dialog may have run other dialogs: the row is found again by its record.
    const int now = list->FindItemData(konto.GetId());
    if (now >= 0)
        SetRow(now, konto);
}

void CKontenDlg::OnUpdateBearbeiten(CCmdUI* pCmdUI)
{
    CNewListCtrl3* list = GetList();
    pCmdUI->Enable(list && list->GetSelectedCount() > 0);
}

void CKontenDlg::OnUpdateLoeschen(CCmdUI* pCmdUI)
{
    CNewListCtrl3* list = GetList();
    pCmdUI->Enable(list && list->GetSelectedCount() > 0);
}

// Works in phases: collect the selected accounts, ask for a replacement for each one in use, move
// the bookings, delete the records, then remove the rows. Every question comes before the first
// change, so cancelling leaves the data as it was.
void CKontenDlg::OnLoeschen()
{
    CNewListCtrl3* list = GetList();
    if (!list || list->GetSelectedCount() <= 0)
        return;
    const UINT frage = list->GetSelectedCount() == 1 ? 144 : 145;
    if (ShowHtmlMessageId(frage, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    const int32_t kasse = GetOptionTable().GetInt(OPT_KASSENKONTO, 0);

    struct Eintrag {
        DWORD id;
        int32_t nummer;
        DWORD ersatz = 0;
    };
    std::vector<Eintrag> eintraege;
    for (int pos = -1, row = list->GetNextSelected(nullptr); row >= 0; row = list->GetNextSelected(&pos)) {
        // Must be set before the two continues below; otherwise the search would find a skipped
        // row again without end.
        pos = row;
        const DWORD id = DWORD(list->GetItemData(row));
        if (id == 0)
            continue;
        // Padding in the cell does no harm, as atoi reads both "0420" and " 420" as 420.
        const int32_t nummer = std::atoi(list->GetCellText(row, 0).GetString());
        // Only the cash account is left out, with a message; the other selected accounts are still
        // deleted. An option of 0 means that no cash account is set.
        if (kasse > 0 && nummer == kasse) {
            ShowHtmlMessageId(254, MB_ICONINFORMATION);
            continue;
        }
        eintraege.push_back({id, nummer});
    }

    const std::set<int32_t> verwendet = GetVerwendeteKonten();
    // The dialog gets all accounts of this run as excluded, so that bookings do not move to one
    // that is about to be deleted itself.
    CMyDWordArray alle;
    for (const Eintrag& e : eintraege)
        alle.Add(e.id);
    // Keyed by account number for the bookings, whereas the dialog and the deletion work with
    // record ids. If account 400 gives way to a record numbered 420, the entry is 400 to 420.
    std::map<int32_t, int32_t> ersatz;
    for (Eintrag& e : eintraege) {
        // An account without bookings needs no replacement and goes straight to the deletion.
        if (!verwendet.count(e.nummer))
            continue;
        CKontoLoeschenDlg dlg(this);
        dlg.m_geloeschtesKonto = e.id;
        dlg.m_ausgeschlossen.Copy(alle);
        if (dlg.DoModal() != IDOK || dlg.m_ersatz == 0)
            return;   // nothing deleted, no booking changed
        e.ersatz = dlg.m_ersatz;
        ersatz[e.nummer] = GetKontenVerzeichnis().GetById(dlg.m_ersatz).m_nummer;
    }

    // The bookings move first: when they cannot, every account stays.
    if (!ersatz.empty()) {
        const KontoUmbuchung u = UmbuchenKonten(ersatz);
        if (u.ergebnis != KontoUmbuchung::kOk) {
            ShowUmbuchungFehler(u);
            return;
        }
    }
    std::vector<DWORD> ids;
    for (const Eintrag& e : eintraege)
        ids.push_back(e.id);
    LoescheKonten(ids);
    for (DWORD id : ids) {
        CKonto noch;
        // Searched anew for each id, because every row deleted moves the later ones up.
        const int row = list->FindItemData(id);
        // A record the store kept (a read-only file) keeps its row.
        if (row >= 0 && !GetMainStore().LoadRecord(noch, id))
            list->DeleteItem(row);
    }
    // Last step, so the shared directory reflects what the store really holds after the deletion,
    // including records it kept.
    GetKontenVerzeichnis().Reload();
}

void CKontenDlg::OnErsetzen()
{
    CKontoErsetzenDlg dlg(this);
    // A selected account becomes the proposal for the one to replace; without a selection the
    // dialog opens all the same.
    if (CKonto konto; LoadSelectedKonto(GetList(), konto) >= 0)
        dlg.m_von = konto.m_nummer;
    if (dlg.DoModal() != IDOK)
        return;
    // An account created inside the dialog exists even if the replacement is refused below, so the
    // list shows it at once.
    if (dlg.m_kontoAngelegt)
        Refresh();
    const COptionTable& options = GetOptionTable();
    const int32_t kasse = options.GetInt(OPT_KASSENKONTO, 0);
    // Once this date is set, a replacement is refused as a whole when the cash account stands on
    // either side of it.
    if (options.GetKasseFestschreibAb().IsSet() && (kasse == dlg.m_von || kasse == dlg.m_nach)) {
        ShowHtmlMessageId(506, MB_ICONWARNING);
        return;
    }
    const KontoUmbuchung u = UmbuchenKonten({{dlg.m_von, dlg.m_nach}});
    if (u.ergebnis != KontoUmbuchung::kOk) {
        ShowUmbuchungFehler(u);
        return;
    }
    // Success with no booking changed is no error, but it gets a message of its own.
    if (u.geaendert > 0) {
        CString text;
        FormatStringId(text, 405, u.geaendert);
        ShowHtmlMessage(text, MB_ICONINFORMATION);
    } else {
        ShowHtmlMessageId(404, MB_ICONINFORMATION);
    }
    // The option still names the replaced account after the move. The user decides whether it
    // follows to the new one; any answer but yes leaves it unchanged.
    if (kasse == dlg.m_von && ShowHtmlMessageId(406, MB_YESNO | MB_ICONQUESTION) == IDYES)
        GetOptionTable().SetInt(OPT_KASSENKONTO, dlg.m_nach);
}

void CKontenDlg::OnDoppelteLoeschen()
{
    CString text;
    // The deletion runs as an argument of Format, hence before Refresh reads the store. The escape
    // \xF6 ends at the "s", which is no hex digit.
    text.Format("%d Konten gel\xF6scht", LoescheDoppelteKonten());
    // Rows and directory entries of deleted records would lead other pages to them.
    Refresh();
    AfxMessageBox(text, MB_OK);
}

void CKontenDlg::OnDrucken()
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    CString titel;
    titel.Format("%s  (%s)", LoadStringId(129).GetString(), GetCurrentDataFileBase().GetString());
    // Margins of 10 apply on each side unless GetDruckRand replaces them.
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    // Both print documents are global and keep their last content, so they are emptied before the
    // list is laid out once for each orientation.
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    list->PrintList(g_DruckHoch, titel, false, left, top, right, bottom);
    list->PrintList(g_DruckQuer, titel, true, left, top, right, bottom);
    if (auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd()))
        frame->ShowPrintPage();
}

void CKontenDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted, so the edit dialog opens only after the list is done with the click. OnBearbeiten
    // checks the selection itself.
    PostMessage(WM_COMMAND, kBearbeiten, 0);
    *pResult = 0;
}

void CKontenDlg::OnDestroy()
{
    // The widths have to be saved while the list window still exists, hence before the base class
    // handles the message.
    if (CNewListCtrl3* list = GetList())
        SaveKontoListe(list, ListNumber(), m_breiten);
    CBasicDlg::OnDestroy();
}
