/*
 * Shows bookings as a list page in one of five modes, with a title, a strip of totals and, in the
 * two document modes, a preview. The mode is fixed when the page is built; it decides the command
 * bar, the columns, which bookings are listed and which period the caption steps through.
 * SetupColumns ties the list to the row values in m_zeilen, FillList reads the store into them,
 * and cells are formatted when they are read. A change of period or amount goes through Reload,
 * while a single edited booking goes through SetBuchungRow. Column widths are kept per column kind
 * and have to be stored before the columns change or the page goes.
 */
#include "cashbook/JournalDlg.h"

#include <algorithm>
#include <vector>

#include "cashbook/Buchung.h"
#include "cashbook/BuchungOps.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/JournalFilter.h"
#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "controls/GridLayout.h"
#include "controls/ListKinds.h"
#include "controls/ListMessages.h"
#include "controls/ListSupport.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "documents/ImapMail.h"
#include "controls/PopupCmdList.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/ZeitraumUi.h"
#include "documents/PdfViewCtrl.h"
#include "foundation/InternModus.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

// The constructor copies this into m_modus, so it has to be set before the page is built; a later
// change does not reach a page that is already open.
int JournalModus = 0;

// The document preview beside the list: a click on it shows the document
// in the preview dialog (a click on a stamp keeps its own meaning).
class CJournalVorschau : public CPdfViewCtrl {
protected:
    // The base class gets the click first, so that its own handling is done. The command is posted
    // rather than sent: the page opens the document after this mouse message has ended.
    void OnLButtonDown(UINT flags, CPoint point)
    {
        CPdfViewCtrl::OnLButtonDown(flags, point);
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_COMMAND, ID_JOURNAL_DOKUMENT, 0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CJournalVorschau, CPdfViewCtrl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int32_t kOptUmsatzsteuer = 5;
constexpr int kListNumber = 7;          // "ListWidth7"
constexpr UINT kFirstTitle = 4320;      // title of column kind 0
constexpr int kDokumentStatus = 21;     // symbol of a booking with a document
constexpr UINT kNeueSuche = 32893;      // the main window's search: dialog, then a new result
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;
// Both values differ from 0, with which ChooseBetrag starts its choice, so a menu closed without
// choosing matches neither.
constexpr DWORD kNurBetrag = 1;
constexpr DWORD kAlleBetraege = 2;
constexpr UINT kJournalCsv = 278;      // "journal.csv"

// Built at the first call and then shared, so that loading the widths and setting up the columns
// work from the same description of the kinds.
const ListColumnKinds& JournalSpalten()
{
    static const ListColumnKinds kinds{CJournalZeile::kSpaltenArten, kListNumber, kFirstTitle,
                                       &CJournalZeile::GetBreite, &CJournalZeile::GetFormat,
                                       &CJournalZeile::GetSortKind};
    return kinds;
}

}  // namespace

// Commands that open a menu, such as ID_JOURNAL_EXPORT or ID_JOURNAL_DOKUMENTE, have an update
// entry here but no ON_COMMAND: OnInitDialog attaches their menus, and the entries inside those
// carry the commands.
BEGIN_MESSAGE_MAP(CJournalDlg, CBuchungListDlg)
    ON_COMMAND(ID_JOURNAL_ZEITRAUM, &CJournalDlg::OnZeitraum)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_ZEITRAUM, &CJournalDlg::OnUpdateZeitraum)
    ON_COMMAND(ID_PAGE_STEP, &CJournalDlg::OnZeitraumSchritt)
    ON_COMMAND(ID_JOURNAL_NETTO, &CJournalDlg::OnNetto)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_NETTO, &CJournalDlg::OnUpdateNetto)
    ON_COMMAND(ID_JOURNAL_DATEV, &CJournalDlg::OnDatevExport)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DATEV, &CJournalDlg::OnUpdateDatevExport)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_EXPORT, &CJournalDlg::OnUpdateExport)
    ON_COMMAND(ID_JOURNAL_TEXT, &CJournalDlg::OnTextExport)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_TEXT, &CJournalDlg::OnUpdateTextExport)
    ON_COMMAND(ID_JOURNAL_CSV, &CJournalDlg::OnCsvExport)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_CSV, &CJournalDlg::OnUpdateAlwaysOn)
    ON_COMMAND(ID_JOURNAL_GDPDU, &CJournalDlg::OnGdpduExport)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_GDPDU, &CJournalDlg::OnUpdateGdpduExport)
    ON_COMMAND(ID_JOURNAL_EXPORTOPTIONEN, &CJournalDlg::OnExportOptionen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_EXPORTOPTIONEN, &CJournalDlg::OnUpdateExportOptionen)
    ON_COMMAND(ID_JOURNAL_DRUCKEN, &CJournalDlg::OnDrucken)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DRUCKEN, &CJournalDlg::OnUpdateAlwaysOn)
    ON_COMMAND(ID_JOURNAL_DRUCKEN_BELEGE, &CJournalDlg::OnDruckenMitBelegen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DRUCKEN_BELEGE, &CJournalDlg::OnUpdateAlwaysOn)
    ON_COMMAND(ID_JOURNAL_BUCHUNG_BEARBEITEN, &CJournalDlg::OnBearbeiten)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_BUCHUNG_BEARBEITEN, &CJournalDlg::OnUpdateSelected)
    ON_COMMAND(ID_JOURNAL_LOESCHEN, &CJournalDlg::OnLoeschen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_LOESCHEN, &CJournalDlg::OnUpdateSelected)
    ON_COMMAND(ID_JOURNAL_MARKIEREN, &CJournalDlg::OnMarkieren)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_MARKIEREN, &CJournalDlg::OnUpdateMarkieren)
    ON_COMMAND(ID_JOURNAL_DOKUMENT, &CJournalDlg::OnDokumentAnzeigen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DOKUMENT, &CJournalDlg::OnUpdateDokumentAnzeigen)
    ON_COMMAND(ID_JOURNAL_DOKUMENT_EINFUEGEN, &CJournalDlg::OnDokumentEinfuegen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DOKUMENT_EINFUEGEN, &CJournalDlg::OnUpdateDokumentEinfuegen)
    ON_COMMAND(ID_JOURNAL_SUCHEN, &CJournalDlg::OnSuchen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_SUCHEN, &CJournalDlg::OnUpdateAlwaysOn)
    ON_COMMAND(ID_JOURNAL_ANZEIGEN, &CJournalDlg::OnAnzeigen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_ANZEIGEN, &CJournalDlg::OnUpdateSelected)
    ON_COMMAND(ID_JOURNAL_DOK_SPEICHERN, &CJournalDlg::OnDokumenteSpeichern)
    ON_COMMAND(ID_JOURNAL_DOK_SENDEN, &CJournalDlg::OnDokumenteSenden)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DOK_SENDEN, &CJournalDlg::OnUpdateHasRows)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DOK_SPEICHERN, &CJournalDlg::OnUpdateSelected)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_BEARBEITEN, &CJournalDlg::OnUpdateAlwaysOn)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_BUCHUNG, &CJournalDlg::OnUpdateSelected)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DOKUMENTE, &CJournalDlg::OnUpdateHasRows)
    ON_COMMAND(ID_JOURNAL_BANKZWECK, &CJournalDlg::OnBankzweckAnzeigen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_BANKZWECK, &CJournalDlg::OnUpdateAlwaysOn)
    ON_BN_CLICKED(IDC_JOURNAL_CAPTION, &CJournalDlg::OnCaptionClick)
    ON_NOTIFY(NM_DBLCLK, IDC_JOURNAL_LIST, &CJournalDlg::OnListDblClk)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CJournalDlg::OnSelChange)
    ON_COMMAND(ID_JOURNAL_DOKUMENT_UEBERNEHMEN, &CJournalDlg::OnDokumentUebernehmen)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_DOKUMENT_UEBERNEHMEN, &CJournalDlg::OnUpdateDokumentUebernehmen)
    ON_COMMAND(ID_JOURNAL_AUTOSELECT, &CJournalDlg::OnAutoselect)
    ON_UPDATE_COMMAND_UI(ID_JOURNAL_AUTOSELECT, &CJournalDlg::OnUpdateAlwaysOn)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CJournalDlg::CJournalDlg() : CBuchungListDlg(IDD_JOURNAL_PAGE)
{
    // A value outside the range still gives a valid mode: -1 becomes 0 and 7 becomes 4.
    m_modus = std::clamp(JournalModus, 0, 4);
    m_paging = 1;
    // The comparisons with <= and >= here and in OnInitDialog rely on the order of the modes:
    // kJournal is the lowest, those up to kFilter have no preview, and those from kDokumente on
    // have one. A new mode has to be placed with that in mind.
    if (m_modus == CJournalZeile::kJournal || m_modus >= CJournalZeile::kDokumente) {
        AddBarCommand(ID_JOURNAL_ZEITRAUM, kBarTextOnly, 0);
        AddBarCommand(0);
    }
    if (m_modus == CJournalZeile::kJournal) {
        AddBarCommand(ID_JOURNAL_EXPORT, 0, 0);
        AddBarCommand(0);
    }
    // Both commands open the same booking menu. They differ in when they are enabled:
    // ID_JOURNAL_BEARBEITEN always, ID_JOURNAL_BUCHUNG only with a selection.
    if (m_modus <= CJournalZeile::kFilter) {
        AddBarCommand(ID_JOURNAL_BEARBEITEN, kBarTextOnly, 0);
        AddBarCommand(0);
    } else {
        AddBarCommand(ID_JOURNAL_BUCHUNG, kBarTextOnly, 0);
        AddBarCommand(0);
    }
    if (m_modus == CJournalZeile::kWaehlen) {
        AddBarCommand(ID_JOURNAL_DOKUMENT_UEBERNEHMEN, kBarTextOnly, 0);
        AddBarCommand(0);
    }
    if (m_modus == CJournalZeile::kSuche) {
        AddBarCommand(ID_JOURNAL_SUCHEN, 0, 0);
        AddBarCommand(0);
    }
    if (m_modus == CJournalZeile::kDokumente) {
        AddBarCommand(ID_JOURNAL_DOKUMENTE, kBarTextOnly, 0);
        AddBarCommand(0);
    }
    if (IsInternModus())
        AddBarCommand(ID_JOURNAL_BANKZWECK, kBarTextOnly, 0);
    AddBarCommand(ID_JOURNAL_ANSICHT, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(ID_JOURNAL_AUSGABE, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);

    // Both flags choose the columns in SetupColumns, so they are read before the dialog is
    // initialised. Without a stored value both count as on; OnNetto writes "ColNetto" back.
    m_ust = GetOptionTable().GetInt(kOptUmsatzsteuer, 1) != 0;
    m_netto = CStammdaten().ReadGlobalInt("ColNetto", 1) != 0;
}

CJournalDlg::~CJournalDlg() = default;

// Null as long as the page has no window, or when the control is missing or of another class. The
// control is looked up at each call and no pointer is kept, so callers test the result; GetSummen
// and GetCaption work the same way.
CNewListCtrl6* CJournalDlg::GetList() const
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl6*>(GetDlgItem(IDC_JOURNAL_LIST)) : nullptr;
}

CColumnWnd* CJournalDlg::GetSummen() const
{
    return GetSafeHwnd() ? dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_JOURNAL_SUMMEN)) : nullptr;
}

CHtmlTextCtrl* CJournalDlg::GetCaption() const
{
    return GetSafeHwnd() ? dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_JOURNAL_CAPTION)) : nullptr;
}

// The choosing mode has its own period in the journal filter, so stepping there leaves the report
// period, which other pages of the program may read, unchanged.
CZeitraum& CJournalDlg::GetSchrittZeitraum() const
{
    return m_modus == CJournalZeile::kWaehlen ? GetJournalFilter().m_zeitraum : GetReportZeitraum();
}

int CJournalDlg::FindSpalte(int kind) const { return FindColumnKind(m_arten, kind); }

BOOL CJournalDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    SetCommandMenu(ID_JOURNAL_ANSICHT, IDR_JOURNAL_ANSICHT_MENU);
    SetCommandMenu(ID_JOURNAL_EXPORT, IDR_JOURNAL_EXPORT_MENU);
    SetCommandMenu(ID_JOURNAL_BEARBEITEN, IDR_JOURNAL_BUCHUNG_MENU);
    SetCommandMenu(ID_JOURNAL_BUCHUNG, IDR_JOURNAL_BUCHUNG_MENU);
    SetCommandMenu(ID_JOURNAL_DOKUMENTE, IDR_JOURNAL_DOKUMENTE_MENU);
    SetCommandMenu(ID_JOURNAL_AUSGABE, IDR_JOURNAL_AUSGABE_MENU);
    if (CNewListCtrl6* list = GetList()) {
        StripControlBorder(list, 0);
        list->m_colorPrefixes = TRUE;
        list->m_stableSort = TRUE;
        // Enter edits, Delete deletes; the right-click menu asks the page
        // which commands apply. The English menu offers the text export in
        // place of DATEV's.
        list->m_contextMenuId = GetSprachIndex() == 0 ? IDR_JOURNAL_LIST_MENU : IDR_JOURNAL_LIST_MENU_EN;
        list->m_pCommandTarget = this;
        list->m_commandsThroughFrame = FALSE;
        list->m_keyCommands.Set(VK_RETURN, ID_JOURNAL_BUCHUNG_BEARBEITEN);
        list->m_keyCommands.Set(VK_DELETE, ID_JOURNAL_LOESCHEN);
        if (CColumnWnd* summen = GetSummen()) {
            list->m_pColumnWnd = summen;
            // The totals follow the list's font size up to 100: a list at 90 gives 90, a list at
            // 120 gives 100.
            summen->m_fontSize = std::min(CNewListCtrl6::GetListFontSize(), 100);
        }
    }
    if (CHtmlTextCtrl* caption = GetCaption()) {
        // Arrows appear in the same modes as the period command on the bar; a search or filter
        // result has no period to step through.
        caption->m_showArrows = m_modus == CJournalZeile::kJournal || m_modus >= CJournalZeile::kDokumente;
        caption->m_fontSize = DpiUnscale(140, 120);
    }
    if (m_modus >= CJournalZeile::kDokumente) {
        m_preview = std::make_unique<CJournalVorschau>();
        if (m_preview->SubclassDlgItem(IDC_JOURNAL_VORSCHAU, this)) {
            m_preview->ModifyStyle(0, WS_VSCROLL);
            m_preview->m_align = 1;
            // Stays hidden until UpdatePreview has a document to show.
            m_preview->ShowWindow(SW_HIDE);
        } else {
            // From here on a null m_preview is the sign for a page without preview; ApplyLayout
            // and UpdatePreview test it, so a failed subclassing leaves a plain list page.
            m_preview.reset();
        }
    } else if (CWnd* vorschau = GetDlgItem(IDC_JOURNAL_VORSCHAU)) {
        vorschau->ShowWindow(SW_HIDE);
    }
    // The order matters: SetupColumns attaches m_zeilen to the list's store before FillList adds
    // rows to it, and UpdateSummen needs both the columns and the rows.
    UpdateTitel();
    SetupColumns();
    FillList();
    UpdateSummen();
    UpdatePreview();
    // Choosing the booking for a mail document: one candidate takes it at once.
    if (m_modus == CJournalZeile::kWaehlen && GetList() && GetList()->m_store.GetRowCount() == 1)
        PostMessage(WM_COMMAND, ID_JOURNAL_AUTOSELECT, 0);
    return TRUE;
}

// Runs at the start and again when OnNetto switches the net columns. m_arten translates a column's
// position into its kind; the cells, sort keys, totals and stored widths all go through it, so it
// is replaced first.
void CJournalDlg::SetupColumns()
{
    m_arten = CJournalZeile::GetSpalten(m_modus, m_ust, m_netto);
    LoadKindWidths(JournalSpalten(), m_arten, m_breiten, m_spaltenBreiten);
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    SetKindColumns(*list, JournalSpalten(), m_arten, m_spaltenBreiten, int(m_arten.size()) - 1, kBeleg);
    // The function holds a pointer to this page and is called whenever a cell is read, which is
    // why OnDestroy detaches m_zeilen. A column beyond m_arten gives an empty cell.
    m_zeilen.Attach(list->m_store, [this](const CJournalZeile::Zeile& z, int column) {
        if (column >= int(m_arten.size()))
            return CString();
        // Only the text and document cells read the kept texts.
        const int kind = m_arten[size_t(column)];
        CJournalZeile::Werte w = z.GetZahlen();
        if (kind == kText)
            w.text = z.Text();
        else if (kind == kDokument)
            w.dokument = z.Dokument();
        return CJournalZeile::FormatZelle(kind, w);
    });
    // A sort reads the values, not the cells; the print makes each different cell once.
    for (int c = 0; c < int(m_arten.size()); ++c) {
        // The keys below capture the kind by value, so they need neither the loop variable nor the
        // page when they are called later.
        const int kind = m_arten[size_t(c)];
        // The cell key is made from the numbers alone; a kind that has none gets nullptr.
        if (!CJournalZeile::HasCellKey(kind))
            m_zeilen.SetCellKey(c, nullptr);
        else
            m_zeilen.SetCellKey(c, [kind](const CJournalZeile::Zeile& z) {
                return CJournalZeile::CellKey(kind, z.GetZahlen());
            });
        // Sorting by value keeps the order right where the text would not: as text "10" comes
        // before "9", and "02.01.2025" before "15.12.2024".
        switch (kind) {
        case kDatum: m_zeilen.SetNumberKey(c, [](const CJournalZeile::Zeile& z) { return SortKeyOfDate(z.datum); }); break;
        case kBeleg: m_zeilen.SetNumberKey(c, [](const CJournalZeile::Zeile& z) { return int64_t(z.beleg); }); break;
        case kBetrag:
        case kNetto:
        case kSteuer:
            m_zeilen.SetNumberKey(c, [kind](const CJournalZeile::Zeile& z) { return int64_t(z.Betrag(kind)); });
            break;
        case kText: m_zeilen.SetTextKey(c, [](const CJournalZeile::Zeile& z) { return CBuchung::ListText(CString(z.Text())); }); break;
        case kDokument: m_zeilen.SetTextKey(c, [](const CJournalZeile::Zeile& z) { return CString(z.Dokument()); }); break;
        default: break;
        }
    }
}

// Reads the whole store once and lets CJournalZeile::Zeigt decide for each booking whether the
// current mode shows it. Period, search and filter are fetched anew, so a caller changes them
// first and then calls this.
void CJournalDlg::FillList()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    const CZeitraum& zeitraum = GetReportZeitraum();
    const CBuchungSuche& suche = GetBuchungSuche();
    const CJournalFilter& filter = GetJournalFilter();

    // Painting is off until the rows are in and sorted. There is no return in between, because the
    // list would stay frozen.
    list->SetRedraw(FALSE);
    // Rows go before texts: a row refers to strings kept in m_texte, so clearing the texts first
    // would leave the rows pointing at nothing.
    m_zeilen.Clear();
    m_texte.Clear();   // no row points into it any more
    CBuchung b;
    // Every booking takes at least one block of the file, so its blocks
    // bound the rows; room the rows do not take costs no memory.
    if (CVarBase* store = b.GetStore())
        m_zeilen.Reserve(int(std::min<uint32_t>(store->GetBlockCount(), INT32_MAX)));
    // One object serves the whole pass, since SetBuchungRow resets it for each booking.
    CBuchungInfo info;
    while (b.ReadNext())
        if (CJournalZeile::Zeigt(m_modus, b, zeitraum, suche, filter))
            SetBuchungRow(*list, b, -1, false, info);   // the list is painted once at the end
    // The rows went straight into the store, past the list control, so its item count is brought
    // into line before it sorts and paints.
    list->SyncItemCount();
    list->Resort(0);
    list->SetRedraw(TRUE);
    list->Invalidate();
}

// The way in for a single booking, for example after editing. A negative row adds one, otherwise
// that row is replaced; the result is the row, or -1 when there is no list or the row cannot be
// set. The row is not moved to its sorted place, so the caller resorts.
int CJournalDlg::SetBuchungRow(const CBuchung& b, int row)
{
    CNewListCtrl6* list = GetList();
    CBuchungInfo info;
    return list ? SetBuchungRow(*list, b, row, list->IsWindowVisible() != FALSE, info) : -1;
}

int CJournalDlg::SetBuchungRow(CNewListCtrl6& list, const CBuchung& b, int row, bool redraw, CBuchungInfo& info)
{
    info.Reset();   // GetBetraege leaves the rest as it was
    b.GetBetraege(info);
    // The cells follow from the kept values when they are read.
    CJournalZeile::Zeile zeile = CJournalZeile::Zeile::Aus(CJournalZeile::Werte::Aus(b, info), m_texte);
    CListRowStore::RowValues values;
    values.image = info.m_symbol;
    // Image numbers in the store are one higher than the symbol, because 0 means no image: symbol
    // 21 is stored as 22.
    values.secondImage = list.m_imageColumn >= 0 && !b.m_dokument.IsEmpty() ? UINT(kDokumentStatus + 1) : 0u;
    values.color = GetMarkColor(b.m_markierung);
    // The booking's id is what leads from a row back to the store; commands read it from the
    // selected rows.
    values.itemData = b.GetId();
    // Add takes the values together with image, colour and id. Set replaces the values alone, so
    // for an existing row the rest is written one by one below.
    if (row < 0) {
        row = m_zeilen.Add(zeile, values);
        if (row < 0)
            return -1;
    } else if (m_zeilen.Set(row, zeile)) {
        // Here the shift by one is made by hand: symbol 3 is stored as 4, and a negative symbol as
        // 0 for none.
        list.m_store.SetRowImage(row, values.image < 0 ? 0u : UINT(values.image + 1));
        if (list.m_imageColumn >= 0)
            list.m_store.SetSecondImage(row, values.secondImage);
        list.m_store.SetItemData(row, values.itemData);
        list.m_store.SetRowColor(row, values.color);
    } else {
        return -1;
    }
    if (redraw)
        list.RedrawItems(row, row);
    return row;
}

// Adds the kept values of one amount column, over the selected rows or over the whole list,
// without formatting a cell. Row numbers for which m_zeilen has no row are skipped.
int32_t CJournalDlg::Summe(int kind, bool auswahl) const
{
    int64_t summe = 0;
    if (auswahl) {
        for (int r : SelectedRows())
            if (const CJournalZeile::Zeile* z = m_zeilen.At(r))
                summe += z->Betrag(kind);
    } else {
        for (int r = 0; r < m_zeilen.GetRowCount(); ++r)
            if (const CJournalZeile::Zeile* z = m_zeilen.At(r))
                summe += z->Betrag(kind);
    }
    // The sum runs in 64 bits and is cut to the 32-bit range instead of wrapping round: two
    // amounts of 1500000000 give 2147483647, not a negative number.
    return int32_t(std::clamp<int64_t>(summe, INT32_MIN, INT32_MAX));
}

// Refills the totals strip after a change of rows, selection or columns. The texts are emptied
// first, because a column may have held an amount before and now show something else or nothing.
void CJournalDlg::UpdateSummen()
{
    CNewListCtrl6* list = GetList();
    CColumnWnd* summen = GetSummen();
    if (!list || !summen)
        return;
    for (int c = 0; c < CColumnWnd::kMaxColumns; ++c)
        summen->m_texts[c].Empty();
    const int rows = list->m_store.GetRowCount();
    const int selected = int(list->GetSelectedCount());
    // A single selected row does not count as a selection. In a search result of 200 rows, one
    // selected row leaves the totals and the count at 200; three selected rows give the totals and
    // the count of those three.
    const bool auswahl = selected > 1;
    if (auswahl || m_modus == CJournalZeile::kSuche || m_modus == CJournalZeile::kFilter) {
        // From the values: the cells are formatted only when they are shown.
        for (int kind : {kBetrag, kNetto, kSteuer}) {
            // Negative when the column is not shown, as with the net columns switched off; its
            // total is then left out.
            const int c = FindSpalte(kind);
            if (c >= 0)
                summen->m_texts[c] = FormatBetrag(Summe(kind, auswahl));
        }
    }
    // The count goes under the last text or document column, since a later match replaces an
    // earlier one; without such a column it is left out.
    int label = -1;
    for (int c = 0; c < int(m_arten.size()); ++c)
        if (m_arten[size_t(c)] == kText || m_arten[size_t(c)] == kDokument)
            label = c;
    if (label >= 0) {
        const bool dokumente = m_modus == CJournalZeile::kDokumente;
        // Singular or plural follows the number of rows, even for a selection. That fits, because
        // a selection counts from two rows on and the list then has at least two as well.
        const UINT id = rows == 1 ? (dokumente ? 532 : 255) : (dokumente ? 533 : 256);
        CString text;
        text.Format(LoadStringId(id).GetString(), auswahl ? selected : rows);
        summen->m_texts[label] = text;
    }
    summen->Invalidate();
    summen->UpdateWindow();
}

// The order of the links in the text is part of how the page works: in the choosing mode the
// period is link 0 and the amount link 1, and OnCaptionClick and ChooseBetrag go by these numbers.
void CJournalDlg::UpdateTitel()
{
    CString text;
    switch (m_modus) {
    case CJournalZeile::kJournal:
    case CJournalZeile::kDokumente:
        text.Format("<h1>%s   <link>%s</link>", LoadStringId(m_modus == 0 ? 189 : 531).GetString(),
                    GetReportZeitraum().GetCaption().GetString());
        break;
    case CJournalZeile::kSuche:
        text.Format("<h1>%s   <link>%s</link>", GetBuchungSuche().Describe().GetString(),
                    LoadStringId(284).GetString());
        break;
    case CJournalZeile::kFilter: text.Format("<h1>%s", GetJournalFilter().m_titel.GetString()); break;
    default: {
        const CJournalFilter& filter = GetJournalFilter();
        text.Format("<h1>%s   <link>%s</link>", LoadStringId(536).GetString(),
                    filter.m_zeitraum.GetCaption().GetString());
        // An amount of 0 stands for no restriction, so the second link is left out.
        if (filter.m_betrag != 0) {
            CString betrag;
            betrag.Format("       %s <link>%s</link>", LoadStringId(203).GetString(),
                          FormatBetragGrouped(filter.m_betrag).GetString());
            text += betrag;
        }
    }
    }
    if (CHtmlTextCtrl* caption = GetCaption()) {
        caption->SetWindowText(text);
        caption->Invalidate();
    }
}

void CJournalDlg::ApplyLayout()
{
    CRect client;
    GetClientRect(&client);
    // Leaves the controls where they are while the window has no area or no layout is loaded.
    if (client.Width() < 1 || client.Height() < 1 || m_layoutCount == 0)
        return;
    // Dialog units: a quarter of the average character width, an eighth of the line.
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    CGridLayout grid;
    grid.m_spacingX = grid.m_spacingY = 0;
    // Caption, gap, list and totals from top to bottom; the list takes what the fixed rows leave.
    // With a line height of 16 the fixed rows are 30, 20 and 30 pixels high.
    grid.m_rowSizes = {15 * lu / 8, 10 * lu / 8, -1, 15 * lu / 8};
    if (m_preview) {
        // The preview column beside the list, at most half the width so
        // that a small window keeps its list; the caption has its row alone.
        const int breite = client.Width() - 40 * du / 4;
        // With a character width of 8, the two margins take 80 pixels. A client width of 1000
        // leaves 920, so the preview gets 460, half of it; a width of 1600 leaves 1520, and the
        // preview gets its full 600.
        grid.m_columnSizes = {-1, 15 * du / 4, std::min(300 * du / 4, breite / 2)};
        grid.AddWindow(IDC_JOURNAL_CAPTION, 0, 0, 3);
        grid.AddWindow(IDC_JOURNAL_VORSCHAU, 2, 2);
    } else {
        grid.m_columnSizes = {-1};
        grid.AddWindow(IDC_JOURNAL_CAPTION, 0, 0);
    }
    grid.AddWindow(IDC_JOURNAL_LIST, 0, 2);
    grid.AddWindow(IDC_JOURNAL_SUMMEN, 0, 3);
    grid.Layout(client.left + 20 * du / 4, client.top + 20 * lu / 8, client.right - 20 * du / 4,
                client.bottom - 20 * lu / 8);
    grid.Apply(this);
}

void CJournalDlg::DrawBackground(CDC* dc, const RECT& clip) { FillAroundChild(dc, clip, GetList()); }

void CJournalDlg::StoreWidths()
{
    // Stored per kind: a hidden column keeps the width it had.
    StoreListWidthsByKind(GetList(), m_spaltenBreiten, m_arten, m_breiten, CJournalZeile::kSpaltenArten, kListNumber);
}

void CJournalDlg::OnLeave()
{
    // The next page is built before this one goes: it reads what is stored now.
    StoreWidths();
    CBasicDlg::OnLeave();
}

void CJournalDlg::OnDestroy()
{
    m_zeilen.Detach();   // the list may outlive the page by a moment: it asks the page no more
    // Done while the list control still exists, so that its current widths are kept even if the
    // page goes without OnLeave.
    StoreWidths();
    CBasicDlg::OnDestroy();
}

// Brings title, rows and totals up to date after the period, the amount or the bookings changed.
// The columns are left alone; a change of columns needs SetupColumns before the rows are filled,
// as in OnNetto.
void CJournalDlg::Reload()
{
    UpdateTitel();
    FillList();
    UpdateSummen();
}

void CJournalDlg::OnZeitraum()
{
    if (m_modus != CJournalZeile::kJournal && m_modus != CJournalZeile::kDokumente)
        return;
    if (GetReportZeitraum().EditDialog(this))
        Reload();
}

// In the choosing mode the command stands on the bar but is disabled: it edits the report period,
// while that mode uses the filter's, which is changed through the caption.
void CJournalDlg::OnUpdateZeitraum(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_modus == CJournalZeile::kJournal || m_modus == CJournalZeile::kDokumente);
}

void CJournalDlg::OnZeitraumSchritt()
{
    // A negative direction means that no step was asked for.
    if (m_stepDirection < 0)
        return;
    if (GetSchrittZeitraum().Step(m_stepDirection == 1))
        Reload();
}

void CJournalDlg::OnNetto()
{
    if (!m_ust)
        return;
    m_netto = !m_netto;
    CStammdaten().WriteGlobalInt("ColNetto", m_netto ? 1 : 0);
    // The widths are stored while m_arten still describes the visible columns; after SetupColumns
    // they would be credited to the wrong kinds. The rows are then read again for the new columns.
    StoreWidths();
    SetupColumns();
    FillList();
    UpdateSummen();
}

void CJournalDlg::OnUpdateNetto(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_ust);
    pCmdUI->SetCheck(m_ust && m_netto ? 1 : 0);
}

// True only when the amount restriction was lifted, so that the caller reloads. Keeping the
// amount, or closing the menu without a choice, gives false and leaves the filter as it is.
bool CJournalDlg::ChooseBetrag(CHtmlTextCtrl& caption)
{
    CJournalFilter& filter = GetJournalFilter();
    CString nur = LoadStringId(537);
    nur.Replace("[BETRAG]", FormatBetragGroupedWaehrung(filter.m_betrag));
    CPopupCmdList choice;
    choice.AddItem(nur, -1, kNurBetrag);
    choice.AddSeparator();
    choice.AddItemById(538, -1, kAlleBetraege);
    POINT at;
    caption.GetLinkPopupPoint(&at, 1, FALSE);
    int32_t chosen = 0;
    if (!choice.ChooseItem(chosen, this, 0, 0, at.x, at.y) || DWORD(chosen) != kAlleBetraege)
        return false;
    filter.m_betrag = 0;
    return true;
}

// What a click means depends on the mode: a filter result has no link, a search result starts a
// new search in the main window, and the others step or choose their period.
void CJournalDlg::OnCaptionClick()
{
    CHtmlTextCtrl* caption = GetCaption();
    if (!caption || m_modus == CJournalZeile::kFilter)
        return;
    if (m_modus == CJournalZeile::kSuche) {
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, kNeueSuche, 0);
        return;
    }
    // In the choosing mode the second link is the amount.
    const bool betrag = caption->m_pressedArrow < 0 && m_modus == CJournalZeile::kWaehlen &&
                        caption->m_linkAtButtonDown == 1;
    // Both calls report whether something changed, so a cancelled choice does not read the store
    // again. A click on an arrow is never taken as a click on the amount, since m_pressedArrow is
    // then not negative.
    if (betrag ? ChooseBetrag(*caption) : StepOrChooseZeitraum(this, *caption, GetSchrittZeitraum()))
        Reload();
}

LRESULT CJournalDlg::OnSelChange(WPARAM, LPARAM)
{
    UpdateSummen();
    // In the choosing mode the preview shows the mail document, which does not depend on the
    // selected row.
    if (m_modus == CJournalZeile::kDokumente)
        UpdatePreview();
    return 0;
}

// Finds the path that the preview should show, and opens, empties, shows or hides it accordingly.
// In the documents mode this takes exactly one selected row with a document; with none or several
// the path stays empty and the preview is hidden.
void CJournalDlg::UpdatePreview()
{
    if (!m_preview)
        return;
    // Choosing a booking shows the mail document being assigned.
    CString pfad;
    const std::vector<int> rows = SelectedRows();
    CBuchung b;
    if (m_modus == CJournalZeile::kWaehlen) {
        if (g_AuswahlImapMail.GetId() != 0)
            pfad = g_AuswahlImapMail.GetFilePath();
    } else if (rows.size() == 1 && LoadRow(rows.front(), b) && !b.GetDokument().IsEmpty()) {
        pfad = GetDocumentsPath(b.GetDokument());
    }
    // An unchanged path is not opened again, so the page and scroll position the user has reached
    // are kept.
    if (pfad != m_preview->m_fileName) {
        if (pfad.IsEmpty()) {
            m_preview->m_fileName.Empty();
            m_preview->m_page = QImage();
            m_preview->m_renderNeeded = 1;
        } else {
            // Reset before opening, or the new document would begin at the place reached in the
            // one before.
            m_preview->m_currentPage = 0;
            m_preview->m_scrollPos = 0;
            m_preview->OpenDocument(pfad);
        }
    }
    const bool shown = !pfad.IsEmpty();
    if (bool(m_preview->IsWindowVisible()) != shown) {
        m_preview->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        // The preview covers part of the page, so the page is painted again when it appears or
        // goes.
        Invalidate();
    }
    m_preview->Invalidate(FALSE);
}

// The exports are functions that the page's owner sets. An unset one disables its command and
// makes the call do nothing; DATEV and text export are further limited to the journal mode, the
// GDPdU export and the export options are not.
void CJournalDlg::OnDatevExport()
{
    if (m_modus == CJournalZeile::kJournal && m_datevExport)
        m_datevExport(*this);
}

void CJournalDlg::OnUpdateDatevExport(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_modus == CJournalZeile::kJournal && m_datevExport);
}

void CJournalDlg::OnUpdateExport(CCmdUI* pCmdUI)
{
    OnUpdateDatevExport(pCmdUI);
    // The update may come from the bar or from a menu; the text is set only when the cast finds
    // the bar.
    if (auto* bar = dynamic_cast<CMetroBarCtrl*>(pCmdUI->m_pOther))
        bar->SetButtonText(pCmdUI->m_nID, LoadStringId(408));   // "Datev-Export"
}

void CJournalDlg::OnTextExport()
{
    if (m_modus == CJournalZeile::kJournal && m_textExport)
        m_textExport(*this);
}

void CJournalDlg::OnUpdateTextExport(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_modus == CJournalZeile::kJournal && m_textExport);
}

void CJournalDlg::OnCsvExport()
{
    // The file error box reports a file that cannot be written.
    if (CNewListCtrl6* list = GetList())
        list->ExportToChosenFile(LoadStringId(kJournalCsv), CString(), true);
}

void CJournalDlg::OnGdpduExport()
{
    if (m_gdpduExport)
        m_gdpduExport(*this);
}

void CJournalDlg::OnUpdateGdpduExport(CCmdUI* pCmdUI) { pCmdUI->Enable(m_gdpduExport ? TRUE : FALSE); }

void CJournalDlg::OnExportOptionen()
{
    if (m_exportOptionen)
        m_exportOptionen(*this);
}

void CJournalDlg::OnUpdateExportOptionen(CCmdUI* pCmdUI) { pCmdUI->Enable(m_exportOptionen ? TRUE : FALSE); }
