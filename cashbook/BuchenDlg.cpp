/*
 * Shows the bookings of one account over the report period, with a running balance per row and a
 * totals bar beneath. The visible columns are worked out first, then the stored bookings are read
 * into rows, and the balances are computed last, because each step needs the result of the one
 * before. Rows keep values rather than texts, and cells are formatted when the list asks for them.
 * The account, the mode and the last accounts chosen are globals shared by successive pages, and
 * the report period is likewise shared. A change of switch, period or account runs the affected
 * steps again.
 */
#include "cashbook/BuchenDlg.h"

#include <algorithm>
#include <cstdlib>

#include "cashbook/Buchung.h"
#include "cashbook/BuchungOps.h"
#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "controls/ListKinds.h"
#include "controls/ListSupport.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "controls/PopupCmdList.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/ZeitraumUi.h"
#include "foundation/InternModus.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "platform/Dc.h"
#include "resources/resource.h"
#include "store/KontenVerzeichnis.h"
#include "store/VarBase.h"
#include "store/OptionTable.h"

// These outlive the page, so a new page opens with the account chosen on the previous one. Mode 0
// offers no choice of account, mode 1 remembers its choice in g_LetztesBankkonto, and the other
// modes use g_LetztesSonstigesKonto.
int g_BuchenModus = 0;
int g_Finanzkonto = 0;
int g_LetztesBankkonto = 0;
int g_LetztesSonstigesKonto = 0;

namespace {

// The kOpt numbers are the keys under which values are stored in the option table. Changing one
// makes the page read, or for the last bank account also overwrite, a different option.
constexpr int32_t kOptKassenkonto = 4;
constexpr int32_t kOptUmsatzsteuer = 5;
constexpr int32_t kOptKostenstelle = 6;
constexpr int32_t kOptLetztesBankkonto = 25;
constexpr int kListNumber = 2;          // "ListWidth2"
constexpr int kZellenRand = 6;         // room beside a cell text, each side
constexpr UINT kFirstTitle = 4192;      // title of column kind 0
constexpr int kDokumentStatus = 21;     // symbol of a booking with a document
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;

/// Header sort of column kind \p kind: dates by date, numbers and money by value.
int SortKind(int kind)
{
    switch (kind) {
    case CBuchenZeile::kDatum: return kSortDate;
    case CBuchenZeile::kMwSt:     // "19%" beside "7,50%": no amount to read
    case CBuchenZeile::kKosten:
    case CBuchenZeile::kText: return kSortText;
    // This also takes in the receipt and account numbers, so 9 comes before 10, where a text sort
    // would put 10 first.
    default: return kSortAmount;
    }
}

/// Alignment of column kind \p kind.
int SpaltenFormat(int kind)
{
    if (kind == CBuchenZeile::kDatum || kind == CBuchenZeile::kText)
        return LVCFMT_LEFT;
    if (kind == CBuchenZeile::kMwSt || kind == CBuchenZeile::kKonto || kind == CBuchenZeile::kKosten)
        return LVCFMT_CENTER;
    return LVCFMT_RIGHT;
}

/// A booking's date may lower the earliest date: a valid date or none.
bool CountsForEarliest(const CDatum& d)
{
    // A booking without a date may make the earliest date unset, and FillList then leaves
    // m_anfangsDatum unset as well.
    if (!d.IsSet())
        return true;
    // Keeps a damaged date from setting the start: month 0 or 13 is passed over, and so is any
    // year above 2100.
    return d.GetMonth() >= 1 && d.GetMonth() <= 12 && d.GetYear() <= 2100;
}

}  // namespace

// Delete, copy and ID_BUCHEN_QUITTUNG share one update handler, so they are enabled and disabled
// together. A change to that handler affects the three of them.
BEGIN_MESSAGE_MAP(CBuchenDlg, CBuchungListDlg)
    ON_COMMAND(ID_BUCHEN_COL_BELEG, &CBuchenDlg::OnColBeleg)
    ON_COMMAND(ID_BUCHEN_COL_NETTO, &CBuchenDlg::OnColNetto)
    ON_COMMAND(ID_BUCHEN_COL_TEXT, &CBuchenDlg::OnColText)
    ON_COMMAND(ID_BUCHEN_SHORT_DATE, &CBuchenDlg::OnShortDate)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_COL_BELEG, &CBuchenDlg::OnUpdateColBeleg)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_COL_NETTO, &CBuchenDlg::OnUpdateColNetto)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_COL_TEXT, &CBuchenDlg::OnUpdateColText)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_SHORT_DATE, &CBuchenDlg::OnUpdateShortDate)
    ON_COMMAND(ID_BUCHEN_ZEITRAUM, &CBuchenDlg::OnZeitraum)
    ON_COMMAND(ID_PAGE_STEP, &CBuchenDlg::OnZeitraumSchritt)
    ON_BN_CLICKED(IDC_BUCHEN_CAPTION, &CBuchenDlg::OnCaptionClick)
    ON_BN_CLICKED(IDC_BUCHEN_KONTO, &CBuchenDlg::OnKontoLink)
    ON_COMMAND(ID_BUCHEN_ANZEIGEN, &CBuchenDlg::OnAnzeigen)
    ON_NOTIFY(NM_DBLCLK, IDC_BUCHEN_LIST, &CBuchenDlg::OnListDblClk)
    ON_COMMAND(ID_BUCHEN_NEU, &CBuchenDlg::OnNeueBuchung)
    ON_COMMAND(ID_BUCHEN_NEU_PDF, &CBuchenDlg::OnNeuAusPdf)
    ON_COMMAND(ID_BUCHEN_BEARBEITEN, &CBuchenDlg::OnBearbeiten)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_BEARBEITEN, &CBuchenDlg::OnUpdateBearbeiten)
    ON_COMMAND(ID_BUCHEN_LOESCHEN, &CBuchenDlg::OnLoeschen)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_LOESCHEN, &CBuchenDlg::OnUpdateBuchungGewaehlt)
    ON_COMMAND(ID_BUCHEN_KOPIEREN, &CBuchenDlg::OnKopieren)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_KOPIEREN, &CBuchenDlg::OnUpdateBuchungGewaehlt)
    ON_COMMAND(ID_BUCHEN_EINFUEGEN, &CBuchenDlg::OnEinfuegen)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_EINFUEGEN, &CBuchenDlg::OnUpdateEinfuegen)
    ON_COMMAND(ID_BUCHEN_MARKIEREN, &CBuchenDlg::OnMarkieren)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_MARKIEREN, &CBuchenDlg::OnUpdateMarkieren)
    ON_COMMAND(ID_BUCHEN_SALDO, &CBuchenDlg::OnSaldo)
    ON_COMMAND(ID_BUCHEN_SELECT, &CBuchenDlg::OnSelectId)
    ON_COMMAND(ID_BUCHEN_QUITTUNG, &CBuchenDlg::OnQuittung)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_QUITTUNG, &CBuchenDlg::OnUpdateBuchungGewaehlt)
    ON_COMMAND(ID_BUCHEN_QUITTUNG_FERTIG, &CBuchenDlg::OnQuittungFertig)
    ON_COMMAND(ID_BUCHEN_DRUCKEN, &CBuchenDlg::OnDrucken)
    ON_COMMAND(ID_BUCHEN_DRUCKEN_BELEGE, &CBuchenDlg::OnDruckenMitBelegen)
    ON_COMMAND(ID_BUCHEN_CSV, &CBuchenDlg::OnCsvDatei)
    ON_COMMAND(ID_BUCHEN_DOKUMENT, &CBuchenDlg::OnDokumentAnzeigen)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_DOKUMENT, &CBuchenDlg::OnUpdateDokumentAnzeigen)
    ON_COMMAND(ID_BUCHEN_DOKUMENT_EINFUEGEN, &CBuchenDlg::OnDokumentEinfuegen)
    ON_UPDATE_COMMAND_UI(ID_BUCHEN_DOKUMENT_EINFUEGEN, &CBuchenDlg::OnUpdateDokumentEinfuegen)
    ON_COMMAND(ID_BUCHEN_BELEGE_SUCHEN, &CBuchenDlg::OnBelegnummernSuchen)
    ON_COMMAND(ID_BUCHEN_BELEGE_ENTFERNEN, &CBuchenDlg::OnBelegnummernEntfernen)
    ON_COMMAND(ID_BUCHEN_BANKZWECK, &CBuchenDlg::OnBankzweckAnzeigen)
    ON_COMMAND(ID_BUCHEN_OHNE_BELEG, &CBuchenDlg::OnNaechsterOhneBeleg)
    ON_COMMAND(ID_BUCHEN_EU_UST, &CBuchenDlg::OnEuUstAbgleich)
    ON_COMMAND(ID_BUCHEN_WEBAPI, &CBuchenDlg::OnWebApiEinstellen)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBuchenDlg::CBuchenDlg() : CBuchungListDlg(IDD_BUCHEN_PAGE)
{
    AddBarCommand(ID_BUCHEN_ZEITRAUM, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_BUCHEN_NEU, 0, 0);
    AddBarCommand(0);
    AddBarCommand(ID_BUCHEN_MENU, kBarTextOnly, 0);
    AddBarCommand(0);
    // OnInitDialog attaches the menu of ID_BUCHEN_PELMAROT under the same condition, so the two
    // tests have to stay in step.
    if (IsInternModus()) {
        AddBarCommand(ID_BUCHEN_OHNE_BELEG, kBarTextOnly, 0);
        AddBarCommand(0);
        AddBarCommand(ID_BUCHEN_PELMAROT, kBarTextOnly, 0);
        AddBarCommand(0);
    }
    AddBarCommand(ID_BUCHEN_ANSICHT, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(ID_PAGE_PRINT_OUTPUT, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);

    const COptionTable& options = GetOptionTable();
    // The defaults differ: with nothing stored, the VAT switch is on and the cost centre switch is
    // off.
    m_schalter.ust = options.GetInt(kOptUmsatzsteuer, 1) != 0;
    m_schalter.kosten = options.GetInt(kOptKostenstelle, 0) != 0;
    // Zero means no bank account has been chosen yet. The stored one is read only then, so a
    // choice made on an earlier page of this run is not overwritten.
    if (g_LetztesBankkonto == 0)
        g_LetztesBankkonto = options.GetInt(kOptLetztesBankkonto, 0);
    CStammdaten settings;
    // The view switches live in the global settings, apart from the option table, and default to
    // on. The key names must match those passed to ToggleSwitch, or a change would not be found
    // again.
    m_schalter.beleg = settings.ReadGlobalInt("ColBeleg", 1) != 0;
    m_kurzesDatum = settings.ReadGlobalInt("ShortDate", 1) != 0;
    m_schalter.text = settings.ReadGlobalInt("ColText", 1) != 0;
    m_schalter.netto = settings.ReadGlobalInt("ColNetto", 1) != 0;
    m_paging = 1;
}

CBuchenDlg::~CBuchenDlg() = default;

CNewListCtrl6* CBuchenDlg::GetList() const
{
    // Null before the window exists, after it is gone, or when the control has another class.
    // Callers therefore test the result before using it.
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl6*>(GetDlgItem(IDC_BUCHEN_LIST)) : nullptr;
}

CColumnWnd* CBuchenDlg::GetSummen() const
{
    return GetSafeHwnd() ? dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_BUCHEN_SUMMEN)) : nullptr;
}

// Gives the present position of a column kind, or a negative number when that column is switched
// off. Positions shift with the switches, so callers should ask here rather than assume a fixed
// index.
int CBuchenDlg::FindSpalte(int kind) const { return FindColumnKind(m_arten, kind); }

BOOL CBuchenDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    SetCommandMenu(ID_BUCHEN_ANSICHT, IDR_BUCHEN_ANSICHT_MENU);
    SetCommandMenu(ID_BUCHEN_MENU, IDR_BUCHEN_BEARBEITEN_MENU);
    SetCommandMenu(ID_PAGE_PRINT_OUTPUT, IDR_BUCHEN_AUSGABE_MENU);
    if (IsInternModus())
        SetCommandMenu(ID_BUCHEN_PELMAROT, IDR_BUCHEN_INTERN_MENU);
    if (CNewListCtrl6* list = GetList()) {
        StripControlBorder(list, 0);
        list->m_colorPrefixes = TRUE;
        // Equal amounts keep their booking order; a second click sorts descending.
        list->m_stableSort = TRUE;
        list->m_reverseOnSecondClick = TRUE;
        // The keys of the list and its right-click menu reach the page.
        list->m_contextMenuId = IDR_BUCHEN_LIST_MENU;
        list->m_pCommandTarget = this;
        list->m_commandsThroughFrame = FALSE;   // the menu asks the page which commands apply
        list->m_copyCommand = ID_BUCHEN_KOPIEREN;
        list->m_pasteCommand = ID_BUCHEN_EINFUEGEN;
        list->m_keyCommands.Set(VK_RETURN, ID_BUCHEN_BEARBEITEN);
        list->m_keyCommands.Set(VK_DELETE, ID_BUCHEN_LOESCHEN);
    }
    if (CColumnWnd* summen = GetSummen()) {
        // The list gets a pointer to the totals bar so that the two can work together; the totals
        // themselves are written by UpdateSalden.
        if (CNewListCtrl6* list = GetList())
            list->m_pColumnWnd = summen;
        summen->m_fontSize = std::min(CNewListCtrl6::GetListFontSize(), 100);
    }
    if (CHtmlTextCtrl* caption = GetMarkupCtrl(IDC_BUCHEN_CAPTION)) {
        caption->m_showArrows = TRUE;
        caption->m_fontSize = DpiUnscale(140, 120);
        caption->m_minFontSize = 90;   // a long account name keeps the period on the caption's line
    }
    if (CHtmlTextCtrl* link = GetMarkupCtrl(IDC_BUCHEN_KONTO)) {
        link->m_fontSize = DpiUnscale(120, 110);
        link->m_sideStrip = UINT(GetDesignId(3));
        link->m_sideSymbolSize = 16;
        // Mode 0 has no account to choose, so the link is hidden. OnKontoLink tests the mode again
        // and does nothing there.
        if (g_BuchenModus == 0)
            link->ShowWindow(SW_HIDE);
    }
    if (CHtmlTextCtrl* hinweis = GetMarkupCtrl(IDC_BUCHEN_HINWEIS))
        hinweis->m_textColor = RGB(0x46, 0x46, 0x46);
    SetupHinweis();

    // The order matters. The account has to be known before the caption, the link and the rows are
    // built, the columns must exist before the rows are filled, and the balances are computed from
    // the finished rows.
    SelectFinanzkonto();
    UpdateCaption();
    UpdateKontoLink();
    SetupColumns();
    FillList();
    UpdateSalden();
    return TRUE;
}

void CBuchenDlg::SetupHinweis()
{
    CString text;
    FormatStringId(text, 151, GetWaehrung());
    const CDatum ab = GetOptionTable().GetKasseFestschreibAb();
    // The lock date is added only in mode 0 and only when one is set. The two sentences are joined
    // with a full stop and three spaces; otherwise the currency note stands alone.
    if (g_BuchenModus == 0 && ab.IsSet()) {
        CString lock;
        FormatStringId(lock, 505, FormatDatum(ab));
        CString joined;
        joined.Format("%s.   %s", text.GetString(), lock.GetString());
        text = joined;
    }
    SetDlgItemText(IDC_BUCHEN_HINWEIS, text);
}

void CBuchenDlg::SelectFinanzkonto()
{
    const int32_t kasse = GetOptionTable().GetInt(kOptKassenkonto, 0);
    // Modes other than 1 pass the last other account, mode 0 included. SelectKonto also receives
    // the mode and the cash account and makes the final choice.
    const int32_t zuletzt = g_BuchenModus == 1 ? g_LetztesBankkonto : g_LetztesSonstigesKonto;
    g_Finanzkonto = CBuchenZeile::SelectKonto(g_BuchenModus, zuletzt, kasse, GetKontenVerzeichnis());
}

void CBuchenDlg::SetupColumns()
{
    // The widths depend on the date format, so the width function reads m_kurzesDatum each time it
    // is called instead of taking a fixed table.
    const ListColumnKinds kinds{kSpaltenArten, kListNumber, kFirstTitle,
                                [this](int kind) { return CBuchenZeile::GetBreite(kind, m_kurzesDatum); },
                                &SpaltenFormat, &SortKind};
    // m_arten maps a column position to its kind. The positions kept in m_saldoSpalte and
    // m_textSpalte are only right for this array and are therefore looked up again straight after
    // it.
    m_arten = CBuchenZeile::GetSpalten(m_schalter);
    LoadKindWidths(kinds, m_arten, m_breiten, m_spaltenBreiten);
    m_saldoSpalte = FindSpalte(kSaldo);
    m_textSpalte = FindSpalte(kText);

    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    SetKindColumns(*list, kinds, m_arten, m_spaltenBreiten, m_textSpalte, kBeleg);   // the document symbol beside the receipt number
    // The store calls back into this page for each cell text it needs, and the lambda holds a bare
    // pointer to the page. That is why OnDestroy detaches it.
    m_zeilen.Attach(list->m_store, [this](const Zeile& z, int column) { return ZellenText(z, column); });
    // The money columns and the receipt number sort by the values, not the cells.
    for (int c = 0; c < int(m_arten.size()); ++c) {
        const int kind = m_arten[size_t(c)];
        // The opening row has a balance of its own and sorts by it here, whereas the other keys
        // below count that row as 0. A row whose balance is not set yet also counts as 0.
        if (kind == kSaldo)
            m_zeilen.SetNumberKey(c, [](const Zeile& z) { return z.hatSaldo ? int64_t(z.saldo) : int64_t(0); });
        else if (kind == kBeleg)
            m_zeilen.SetNumberKey(c, [](const Zeile& z) { return z.eroeffnung ? int64_t(0) : int64_t(z.werte.beleg); });
        else if (SortKind(kind) == kSortAmount && kind != kKonto)
            m_zeilen.SetNumberKey(c, [kind](const Zeile& z) {
                return z.eroeffnung ? int64_t(0) : int64_t(z.werte.Betrag(kind));
            });
    }
}

void CBuchenDlg::FillList()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    const CZeitraum& zeitraum = GetReportZeitraum();
    // Starts with the account's own opening balance; the loop adds what was booked before the
    // period. With 10000 to start and earlier bookings of +500 and -200, the period opens at
    // 10300.
    m_anfangsSaldo = GetKontenVerzeichnis().Get(g_Finanzkonto).m_anfangsbestand;

    // Painting stays off until the rows are sorted and counted, so the list is not drawn half
    // filled. It has to be switched on again below.
    list->SetRedraw(FALSE);
    // The cells are formatted when they are read: painted, printed, exported, sorted.
    m_zeilen.Clear();
    // The opening row goes in first, which makes it kept row 0; the code after the loop relies on
    // that to find it. Its balance is not known yet.
    Zeile eroeffnung;
    eroeffnung.eroeffnung = true;
    m_zeilen.Add(std::move(eroeffnung), -1, 0);
    // The opening text names the day before the period: a period from 1 March 2024 gives 29
    // February 2024. An open start has no day before it, so the date stays unset.
    CDatum vortag = zeitraum.GetFrom();
    if (vortag.IsSet())
        vortag.SubDays(1);
    FormatStringId(m_eroeffnungText, 150, FormatDatum(vortag));

    // Starting from today means that an account without earlier bookings ends up with yesterday as
    // m_anfangsDatum.
    CDatum earliest = GetToday();
    CBuchung d;
    CBuchungInfo info;
    while (d.ReadNext()) {
        // The account may stand on either side of a booking. GetInfo is told which account is
        // shown, so the amounts are taken from its point of view.
        if (d.m_finanzkonto != g_Finanzkonto && d.m_gegenkonto != g_Finanzkonto)
            continue;
        // Tested before the period is, so the earliest date covers the account's bookings outside
        // the shown period too.
        if (d.m_datum.IsBefore(earliest) && CountsForEarliest(d.m_datum))
            earliest = d.m_datum;
        if (zeitraum.Contains(d.m_datum)) {
            FillRow(*list, d, -1, false, info);   // the list is painted once at the end
        } else if (!d.m_datum.IsSet() || d.m_datum.IsBefore(zeitraum.GetFrom())) {
            d.GetInfo(g_Finanzkonto, info);
            m_anfangsSaldo += info.m_brutto;
        }
    }
    m_anfangsDatum = earliest;
    if (m_anfangsDatum.IsSet())
        m_anfangsDatum.SubDays(1);

    // Sorted by "Datum" the list shows this order too, or its reverse: the
    // balances then run from row to row.
    list->m_store.SortByData(&CBuchenDlg::CompareRows, FindSpalte(kDatum));
    // Only now is the opening balance complete, since the loop may add earlier bookings right up
    // to the last one read.
    if (Zeile* erste = m_zeilen.Of(0)) {   // the opening row, the first one added
        erste->saldo = m_anfangsSaldo;
        erste->hatSaldo = m_saldoSpalte >= 0;
    }
    // The balance was written straight into the row and not through the store, so whatever the
    // store holds for that column is out of date.
    list->m_store.ForgetColumn(m_saldoSpalte);
    list->SyncItemCount();
    list->SetRedraw(TRUE);
    list->Invalidate();
}

// For a single row from outside a fill: it is repainted at once if the list is visible. The result
// is the row, or -1 without a list or when the row could not be stored.
int CBuchenDlg::FillRow(const CBuchung& b, int row)
{
    CNewListCtrl6* list = GetList();
    CBuchungInfo i;
    return list ? FillRow(*list, b, row, list->IsWindowVisible() != FALSE, i) : -1;
}

// A negative row adds a new one, any other row is replaced in place. The caller lends the info
// object so that FillList can use a single one for the whole loop. Balances and totals are not
// touched, so UpdateSalden has to follow when amounts change.
int CBuchenDlg::FillRow(CNewListCtrl6& liste, const CBuchung& b, int row, bool redraw, CBuchungInfo& i)
{
    CNewListCtrl6* list = &liste;
    i.Reset();   // GetInfo leaves a few fields as they were
    b.GetInfo(g_Finanzkonto, i);
    // The cells follow from the kept values when they are read; the
    // balance waits for UpdateSalden.
    Zeile zeile{CBuchenZeile::Werte::Aus(b, i)};
    CListRowStore::RowValues values;
    values.image = i.m_symbol;
    // The store counts symbols from 1, with 0 for none, so symbol 21 is passed as 22. It appears
    // only while the receipt column is shown, because it is drawn there.
    values.secondImage = FindSpalte(kBeleg) >= 0 && !b.m_dokument.IsEmpty() ? UINT(kDokumentStatus + 1) : 0u;
    values.color = GetMarkColor(b.m_markierung);
    // InsertRow finds the row again by this ID after a sort has moved it.
    values.itemData = b.GetId();
    values.itemData2 = CBuchenZeile::GetSortKey(b, i);
    if (row < 0) {
        // All of the row in one step.
        row = m_zeilen.Add(std::move(zeile), values);
        if (row < 0)
            return -1;
    } else {
        // The row keeps its balance until UpdateSalden has walked the
        // bookings: a change that moves none (a mark) leaves the list
        // sorted by the balance as it stands.
        if (const Zeile* alt = m_zeilen.At(row)) {
            zeile.saldo = alt->saldo;
            zeile.hatSaldo = alt->hatSaldo;
        }
        if (!m_zeilen.Set(row, std::move(zeile)))
            return -1;
        // Here the symbol goes in one higher, with 0 for none: symbol 4 becomes 5 and -1 becomes
        // 0. When a row is added, the number is passed as it is.
        list->m_store.SetRowImage(row, values.image < 0 ? 0u : UINT(values.image + 1));
        if (FindSpalte(kBeleg) >= 0)
            list->m_store.SetSecondImage(row, values.secondImage);
        list->m_store.SetItemData(row, values.itemData);
        list->m_store.SetItemData2(row, values.itemData2);
        list->m_store.SetRowColor(row, values.color);
    }
    if (redraw)
        list->RedrawItems(row, row);
    return row;
}

void CBuchenDlg::UpdateSalden()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    // From the amounts, not the cell texts: the rows' cells are formatted
    // only when they are shown. The balance runs from the opening balance
    // through the bookings in their own order (date, then receipt number,
    // then entry), which the list keeps beside the order it shows. The
    // rows' values are read in the order they are kept and only the
    // movements in the bookings' order: a long list's values read out of
    // their order would wait on memory at every row.
    constexpr int kSummen[] = {kEinnahmen, kAusgaben, kUSt, kVSt, kEinNetto, kAusNetto};
    // Indexed by column kind, not position, so hidden columns are summed without harm. The sums
    // are 64 bits wide because many 32-bit amounts can add up to more than 32 bits hold.
    int64_t summen[kSpaltenArten] = {};
    const int n = list->m_store.GetRowCount();
    m_salden.assign(size_t(n), 0);
    list->SetRedraw(FALSE);
    for (int s = 0; s < n; ++s) {
        const Zeile* z = m_zeilen.Of(s);
        if (!z || z->eroeffnung)
            continue;
        for (int kind : kSummen)
            summen[kind] += z->werte.Betrag(kind);
        // For now m_salden holds the movement of each row; the next loop replaces it with the
        // balance. The opening row is skipped and keeps 0, so it moves nothing wherever it comes
        // in the order.
        m_salden[size_t(s)] = z->werte.Bewegung();
    }
    int32_t saldo = m_anfangsSaldo;
    int32_t hoechster = saldo, niedrigster = saldo;
    // Starting at 1000, movements of +500, -200 and +50 give balances of 1500, 1300 and 1350. The
    // highest is then 1500 and the lowest 1000, as the opening balance counts too.
    for (int s : list->m_store.GetDataOrder()) {
        if (size_t(s) >= m_salden.size())
            continue;
        saldo += m_salden[size_t(s)];
        m_salden[size_t(s)] = saldo;
        hoechster = std::max(hoechster, saldo);
        niedrigster = std::min(niedrigster, saldo);
    }
    bool bewegt = false;   // a balance other than before (a mark moves none)
    for (int s = 0; s < n; ++s) {
        Zeile* z = m_zeilen.Of(s);
        if (!z)
            continue;
        // The opening row takes its balance directly, so it does not depend on where it stands in
        // the bookings' order.
        const int32_t neu = z->eroeffnung ? m_anfangsSaldo : m_salden[size_t(s)];
        const bool hat = m_saldoSpalte >= 0;
        bewegt = bewegt || z->saldo != neu || z->hatSaldo != hat;
        z->saldo = neu;
        z->hatSaldo = hat;
    }
    list->m_store.ForgetColumn(m_saldoSpalte);
    // A list the user sorted by a column stays so: a new or changed booking
    // goes where that sort puts it; sorted by the balance, the balances
    // after a change all moved by its amount.
    list->KeepSort(bewegt ? m_saldoSpalte : -1);
    list->SetRedraw(TRUE);
    list->Invalidate();

    CColumnWnd* bar = GetSummen();
    if (!bar)
        return;
    // Emptied first, because a total may have stood in a column that now has another kind or is
    // gone.
    for (int c = 0; c < CColumnWnd::kMaxColumns; ++c)
        bar->m_texts[c].Empty();
    if (m_saldoSpalte >= 0)
        bar->m_texts[m_saldoSpalte] = "<b>" + FormatBetrag(saldo);
    for (int kind : kSummen) {
        const int c = FindSpalte(kind);
        if (c < 0)
            continue;
        // The bar shows 32-bit amounts, so a larger sum stops at the limit instead of wrapping to
        // the opposite sign. A total of zero leaves its cell empty, while a zero balance is shown.
        const auto s = int32_t(std::clamp<int64_t>(summen[kind], INT32_MIN, INT32_MAX));
        bar->m_texts[c] = s != 0 ? "<b>" + FormatBetrag(s) : CString();
    }
    // Written last, so the label holds column 0 whatever was put there before.
    bar->m_texts[0] = "<b>" + LoadStringId(149);
    // The money columns fit their widest value: the totals under them, and
    // the balance column the highest and the lowest running balance too.
    if (m_saldoSpalte >= 0 && list->GetSafeHwnd()) {
        // Measured in the list's own font, since a device context starts with the system font. The
        // former font is selected back before the context goes.
        CClientDC dc(list);
        CFont* font = list->GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        const int breite = int(std::max(dc.GetTextExtent(FormatBetrag(hoechster)).cx,
                                        dc.GetTextExtent(FormatBetrag(niedrigster)).cx));
        if (old)
            dc.SelectObject(old);
        // A widest text of 80 pixels gives a minimum of 92: 6 on each side. It must be set before
        // FitColumns, which works out the widths.
        list->SetColumnMinWidth(m_saldoSpalte, breite + 2 * kZellenRand);
    }
    list->FitColumns(-1, -1);
    bar->Invalidate();
    bar->UpdateWindow();
}

int CBuchenDlg::InsertRow(const CBuchung& b)
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return -1;
    CZeitraum& zeitraum = GetReportZeitraum();
    // A booking outside the period moves the period to its month, so the user sees what was
    // entered: 17 February 2024 gives 1 to 29 February. The period is shared, so the change
    // reaches its other users. The list is refilled from the stored bookings, so the booking has
    // to be saved before this call.
    if (!zeitraum.Contains(b.m_datum)) {
        const int monat = b.m_datum.GetMonth(), jahr = b.m_datum.GetYear();
        zeitraum.SetFrom(CDatum(1, monat, jahr));
        zeitraum.SetTo(CDatum(CDatum::MonthLength(monat, jahr), monat, jahr));
        UpdateCaption();
        FillList();
        UpdateSalden();
        const int row = list->m_store.FindItemData(b.GetId());
        // The refilled list holds only bookings of the shown account, so the new one may not be
        // found; the negative row is then returned to the caller.
        if (row >= 0)
            list->EnsureVisible(row, TRUE);
        return row;
    }

    // The list places the row: in the bookings' order, or where the
    // column the user sorted by puts it.
    CBuchungInfo info;
    if (FillRow(*list, b, -1, false, info) < 0)
        return -1;
    list->SyncItemCount();
    UpdateSalden();
    // UpdateSalden may sort the list again, so the row number from FillRow is no longer reliable
    // and the booking is looked up by its ID.
    const int row = list->m_store.FindItemData(b.GetId());
    list->EnsureVisible(row, TRUE);
    return row;
}

CString CBuchenDlg::ZellenText(const Zeile& z, int column) const
{
    if (column < 0 || column >= int(m_arten.size()))
        return CString();
    const int kind = m_arten[size_t(column)];
    // Tested before the opening row, because that row shows a balance too. A balance not computed
    // yet gives an empty cell rather than a zero.
    if (kind == kSaldo)
        return z.hatSaldo ? FormatBetrag(z.saldo) : CString();
    if (z.eroeffnung)   // the opening row: its text and its balance
        return kind == kText ? m_eroeffnungText : CString();
    return CBuchenZeile::FormatZelle(kind, z.werte, m_kurzesDatum);
}

bool CBuchenDlg::CompareRows(const CListRowStore& store, int a, int b)
{
    return CompareRowsByOrderKey(store, a, b);
}

void CBuchenDlg::UpdateCaption()
{
    const CKontoInfo konto = GetKontenVerzeichnis().Get(g_Finanzkonto);
    // An account without a name is shown by its number, so the caption is never left without an
    // account.
    const CString name = konto.m_bezeichnung.IsEmpty() ? FormatKontonummer(g_Finanzkonto) : konto.m_bezeichnung;
    CString text;
    // Only the period is inside the link, so it is the part of the caption that can be clicked;
    // OnCaptionClick handles it.
    text.Format("<h1>%s    <link>%s</link>", name.GetString(), GetReportZeitraum().GetCaption().GetString());
    SetDlgItemText(IDC_BUCHEN_CAPTION, text);
}

void CBuchenDlg::UpdateKontoLink()
{
    const CKontoInfo konto = GetKontenVerzeichnis().Get(g_Finanzkonto);
    CString text;
    text.Format("<h1><link>%s %s</link>", FormatKontonummer(konto.m_nummer).GetString(),
                konto.m_bezeichnung.GetString());
    if (CHtmlTextCtrl* link = GetMarkupCtrl(IDC_BUCHEN_KONTO)) {
        link->m_sideSymbol = konto.m_symbol;
        link->SetWindowText(text);
        link->Invalidate();
    }
}

void CBuchenDlg::DrawBackground(CDC* dc, const RECT& clip) { FillAroundChild(dc, clip, GetList()); }

void CBuchenDlg::StoreState()
{
    COptionTable& options = GetOptionTable();
    // Only a change is written: leaving a page must not touch an unchanged file.
    if (options.GetInt(kOptLetztesBankkonto, 0) != g_LetztesBankkonto)
        options.SetInt(kOptLetztesBankkonto, g_LetztesBankkonto);
    StoreListWidthsByKind(GetList(), m_spaltenBreiten, m_arten, m_breiten, kSpaltenArten, kListNumber);
}

void CBuchenDlg::OnLeave()
{
    // The next page is built before this one goes: it reads what is stored now.
    StoreState();
    CBasicDlg::OnLeave();
}

void CBuchenDlg::OnDestroy()
{
    // The list may outlive the page by a moment: it asks the page no more.
    m_zeilen.Detach();
    StoreState();
    CBasicDlg::OnDestroy();
}

// For a change in the set of columns. The positions change with it, so rows and totals are rebuilt
// too; account and period stay, so the caption is left alone.
void CBuchenDlg::Rebuild()
{
    SetupColumns();
    FillList();
    UpdateSalden();
}

// For a change of period. The columns stay as they are, but the caption names the period and the
// opening balance depends on its start.
void CBuchenDlg::Reload()
{
    UpdateCaption();
    FillList();
    UpdateSalden();
}

void CBuchenDlg::ToggleSwitch(bool& value, const char* key)
{
    // Takes the member by reference, flips it and saves it at once, so the next page starts with
    // the same view. Redrawing is left to the caller.
    value = !value;
    CStammdaten().WriteGlobalInt(key, value ? 1 : 0);
}

void CBuchenDlg::OnColBeleg()
{
    ToggleSwitch(m_schalter.beleg, "ColBeleg");
    Rebuild();
}

void CBuchenDlg::OnColNetto()
{
    // Without VAT there is no net column to switch, so the stored choice is kept as it was.
    if (!m_schalter.ust)
        return;
    ToggleSwitch(m_schalter.netto, "ColNetto");
    Rebuild();
}

void CBuchenDlg::OnColText()
{
    ToggleSwitch(m_schalter.text, "ColText");
    Rebuild();
}

void CBuchenDlg::OnShortDate()
{
    ToggleSwitch(m_kurzesDatum, "ShortDate");
    const UINT breite = CBuchenZeile::GetBreite(kDatum, m_kurzesDatum);
    // The width is kept twice, by kind for storing and by position for the list. The date stands
    // in column 0, and both have to change or the old width would come back later.
    m_breiten[kDatum] = breite;
    if (!m_spaltenBreiten.IsEmpty())
        m_spaltenBreiten[0] = breite;
    if (CNewListCtrl6* list = GetList())
        list->SetColumnWidthsArray(m_textSpalte, m_spaltenBreiten);
    FillList();
    UpdateSalden();
}

void CBuchenDlg::OnUpdateColBeleg(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_schalter.beleg ? 1 : 0);
}

void CBuchenDlg::OnUpdateColNetto(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_schalter.ust);
    // The tick is off while VAT is off, even if the net switch itself is still on; it returns once
    // VAT is used again.
    pCmdUI->SetCheck(m_schalter.ust && m_schalter.netto ? 1 : 0);
}

void CBuchenDlg::OnUpdateColText(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_schalter.text ? 1 : 0);
}

void CBuchenDlg::OnUpdateShortDate(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_kurzesDatum ? 1 : 0);
}

void CBuchenDlg::OnZeitraum()
{
    if (!GetReportZeitraum().EditDialog(this))
        return;
    Reload();
}

void CBuchenDlg::OnZeitraumSchritt()
{
    // A negative direction means there is no step to make. Direction 1 passes true to Step, 0 and
    // higher values pass false, and the list is reloaded only if the period moved.
    if (m_stepDirection < 0)
        return;
    if (GetReportZeitraum().Step(m_stepDirection == 1))
        Reload();
}

void CBuchenDlg::OnCaptionClick()
{
    CHtmlTextCtrl* caption = GetMarkupCtrl(IDC_BUCHEN_CAPTION);
    if (!caption)
        return;
    if (StepOrChooseZeitraum(this, *caption, GetReportZeitraum()))
        Reload();
}

void CBuchenDlg::OnKontoLink()
{
    CHtmlTextCtrl* link = GetMarkupCtrl(IDC_BUCHEN_KONTO);
    if (!link || g_BuchenModus == 0)
        return;
    const int32_t kasse = GetOptionTable().GetInt(kOptKassenkonto, 0);
    const CKontenVerzeichnis& konten = GetKontenVerzeichnis();
    CPopupCmdList choice;
    for (int i = 0; i < konten.GetCount(); ++i) {
        const CKontoInfo& k = konten.GetAt(i);
        // Offers only the accounts that belong to the current mode. The account number travels
        // with each item and is what ChooseItem hands back.
        if (CBuchenZeile::IsKontoDesModus(g_BuchenModus, k.m_art, k.m_nummer, kasse))
            choice.AddItem(FormatKontonummer(k.m_nummer) + " " + k.m_bezeichnung, k.m_symbol, DWORD(k.m_nummer));
    }
    if (choice.GetCount() == 0)
        return;
    POINT at;
    link->GetLinkPopupPoint(&at, 0, TRUE);
    // Starts as the current account and goes into the global only after a choice, so closing the
    // menu without one changes nothing.
    int32_t nummer = g_Finanzkonto;
    if (!choice.ChooseItem(nummer, this, 0, UINT(GetDesignId(3)), at.x, at.y))
        return;
    // Set before the calls below, because the link, the rows and the caption read the account from
    // this global.
    g_Finanzkonto = nummer;
    UpdateKontoLink();
    FillList();
    UpdateCaption();
    UpdateSalden();
    // The bank account is written to the option table when the page is left, so it lasts beyond
    // this run. The other account is kept only in its global.
    if (g_BuchenModus == 1)
        g_LetztesBankkonto = nummer;
    else
        g_LetztesSonstigesKonto = nummer;
}

void CBuchenDlg::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted rather than sent, so the list finishes handling the double click before the command
    // runs.
    PostMessage(WM_COMMAND, ID_BUCHEN_ANZEIGEN, 0);
    *pResult = 0;
}
