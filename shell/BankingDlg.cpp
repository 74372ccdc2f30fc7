/*
 * Shows the transactions of one bank account and carries out the commands on them. ShowTab is the
 * hub: it loads the account, applies the rules on the open tab, and then rebuilds link, columns,
 * rows, totals and caption in that order. FillList turns stored records into the row values in
 * m_zeilen, and the cells, the sort keys and the totals are all read from there, so UpdateSummen
 * has to follow a change of the rows. The commands work on record ids taken from the selected rows
 * and load the records afresh from the main store. The shown account and tab are static members,
 * which the helpers read directly instead of taking them as parameters.
 */
#include "shell/BankingDlg.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "banking/RegelBuchung.h"
#include "banking/UmsatzBuchen.h"
#include "banking/WaehrungsSummen.h"
#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/BuchungOps.h"
#include "controls/ColumnWnd.h"
#include "controls/DesignTable.h"
#include "controls/MyTabCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewFrame.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "evaluations/DruckDokument.h"
#include "foundation/HtmlMessage.h"
#include "foundation/InternModus.h"
#include "foundation/Money.h"
#include "foundation/Today.h"
#include "platform/App.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Zeitraum.h"
#include "controls/ListSupport.h"
#include "dialogs/ZeitraumUi.h"
#include "shell/BankKonten.h"
#include "shell/BankKontoDlgs.h"
#include "shell/BankingDetailsDlg.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/MultiEditDlg.h"
#include "shell/PageRegistry.h"
#include "shell/RegelDlgs.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

// While this is 0, or names an account that is no longer stored, LoadKontenListe replaces it with
// the first account it reads. It stays 0 only when there is no account.
int32_t CBankingDlg::s_KontoId = 0;
int32_t CBankingDlg::s_Tab = 0;
// Raised and lowered together with UmsatzBuchenAktiv in BuchenManuell. A new way out of the loop
// there has to clear both.
BOOL BankBuchungModus = 0;

namespace {

constexpr UINT kZeitraum = 32849;
constexpr UINT kDrucken = 32777;
constexpr UINT kCsv = 32851;
constexpr UINT kAbout = 57664;

/// What ParseSepaFields sets of a transaction.
auto SepaFelder(const CBankingItem& t)
{
    // make_tuple copies the values, so a tuple taken before ParseSepaFields keeps the old state
    // and can be compared with one taken afterwards. A field the parser newly sets belongs in here
    // too, or a change to it alone would not be stored.
    return std::make_tuple(t.IsSepaGeparst(), t.IsWiderspruch(), t.IsKontoFehler(), t.m_sepaVerwendung, t.m_credId,
                           t.m_kundenId, t.m_endToEndId, t.m_oamt, t.m_coam);
}

}  // namespace

BEGIN_MESSAGE_MAP(CBankingDlg, CBasicDlg)
    ON_BN_CLICKED(IDC_BANKING_TABS, &CBankingDlg::OnTab)
    ON_COMMAND(kZeitraum, &CBankingDlg::OnZeitraum)
    ON_BN_CLICKED(IDC_BANKING_CAPTION, &CBankingDlg::OnTitelLink)
    ON_COMMAND(ID_BANKING_BANKKONTEN, &CBankingDlg::OnBankkonten)
    ON_COMMAND(ID_BANKING_AKTUALISIEREN, &CBankingDlg::OnRefresh)
    ON_UPDATE_COMMAND_UI(ID_BANKING_AKTUALISIEREN, &CBankingDlg::OnUpdateRefresh)
    ON_COMMAND(ID_BANKING_LOESCHEN, &CBankingDlg::OnLoeschen)
    ON_UPDATE_COMMAND_UI(ID_BANKING_LOESCHEN, &CBankingDlg::OnUpdateSelected)
    ON_COMMAND(ID_BANKING_DETAILS, &CBankingDlg::OnDetails)
    ON_UPDATE_COMMAND_UI(ID_BANKING_DETAILS, &CBankingDlg::OnUpdateSelected)
    ON_NOTIFY(NM_DBLCLK, IDC_BANKING_LIST, &CBankingDlg::OnDblClk)
    ON_COMMAND(ID_BANKING_BUCHEN, &CBankingDlg::OnBuchen)
    ON_UPDATE_COMMAND_UI(ID_BANKING_BUCHEN, &CBankingDlg::OnUpdateBuchen)
    ON_COMMAND(ID_BANKING_REGEL_AUS_UMSATZ, &CBankingDlg::OnRegelAusUmsatz)
    ON_UPDATE_COMMAND_UI(ID_BANKING_REGEL_AUS_UMSATZ, &CBankingDlg::OnUpdateSelected)
    ON_COMMAND(ID_BANKING_REGELN, &CBankingDlg::OnRegeln)
    ON_COMMAND(ID_BANKING_AUTOMATISCH, &CBankingDlg::OnAutoBuchen)
    ON_UPDATE_COMMAND_UI(ID_BANKING_AUTOMATISCH, &CBankingDlg::OnUpdateAutoBuchen)
    ON_COMMAND(kDrucken, &CBankingDlg::OnDrucken)
    ON_COMMAND(kCsv, &CBankingDlg::OnCsv)
    ON_BN_CLICKED(IDC_BANKING_KONTO, &CBankingDlg::OnKontoLink)
    ON_UPDATE_COMMAND_UI(ID_BANKING_UMSATZ, &CBankingDlg::OnUpdateSelected)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBankingDlg::CBankingDlg() : CBasicDlg(IDD_BANKING_PAGE)
{
    m_replaceLists = FALSE;   // the list is the page's own two-line list
    AddBarCommand(ID_BANKING_AKTUALISIEREN, 0, 0);
    AddBarCommand(0);
    AddBarCommand(ID_BANKING_UMSATZ, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_BANKING_AUTOMATISCH, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_BANKING_REGELN, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(ID_PAGE_SCREEN, kBarRightGroup, 1);
    AddBarCommand(ID_PAGE_PRINT_OUTPUT, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

CHtmlTextCtrl* CBankingDlg::GetMarkup(int id) const
{
    // Null before the window exists, and also when the control is missing or of another class, so
    // callers test the result.
    return GetSafeHwnd() ? dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(id)) : nullptr;
}

BOOL CBankingDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    SetCommandMenu(ID_BANKING_UMSATZ, IDR_BANKING_UMSATZ_MENU);
    SetCommandMenu(ID_PAGE_PRINT_OUTPUT, IDR_SUMMEN_AUSGABE_MENU);
    if (m_list.Attach(IDC_BANKING_LIST, this)) {
        m_list.m_contextMenuId = IDR_BANKING_LIST_MENU;
        // The main window is the target when there is one; the page stands in only without it.
        m_list.m_pCommandTarget = AfxGetMainWnd() ? AfxGetMainWnd() : this;
        m_list.m_keyCommands.Set(VK_DELETE, ID_BANKING_LOESCHEN);
        // Holds only until ShowTab runs below, which binds the Return key anew for the tab shown.
        m_list.m_keyCommands.Set(VK_RETURN, ID_BANKING_BUCHEN);
        // Rows of equal keys stay in the order of their record ids.
        m_list.m_stableSort = TRUE;
        if (auto* summen = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_BANKING_SUMMEN)))
            m_list.m_pColumnWnd = summen;
    }
    // A name too long for its room is drawn smaller rather than cut.
    if (CHtmlTextCtrl* caption = GetMarkup(IDC_BANKING_CAPTION)) {
        caption->m_fontSize = DpiUnscale(140, 120);
        caption->m_minFontSize = 80;
    }
    if (CHtmlTextCtrl* link = GetMarkup(IDC_BANKING_KONTO)) {
        link->m_fontSize = DpiUnscale(120, 110);
        link->m_minFontSize = 80;
        link->m_sideStrip = UINT(GetDesignId(3));
        link->m_sideSymbolSize = 16;
    }
    // Must come before ShowTab: it brings s_KontoId to an account that exists and fills m_konten,
    // where the link and the deactivated state are looked up.
    LoadKontenListe();
    ShowTab(s_Tab);
    return TRUE;
}

void CBankingDlg::ApplyLayout()
{
    CRect client;
    GetClientRect(&client);
    // UpdateSummen and UpdateKontoLink also call this, not just a change of size, so it has to
    // bear being called while there is no usable area or layout yet.
    if (client.Width() < 1 || client.Height() < 1 || m_layoutCount == 0)
        return;
    // The sizes below are dialog units: a quarter of the character width across, an eighth of the
    // line height down. With a width of 8 and a height of 16 pixels, the side margin 7 * 8 / 4 is
    // 14 pixels and a row of 14 units is 28 pixels high. Multiplying first keeps the integer
    // division from losing more than the last fraction.
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    const CRect area(client.left + 7 * du / 4, client.top + 5 * lu / 8, client.right - 7 * du / 4,
                     client.bottom - 4 * lu / 8);
    // The account link takes the width its name needs, up to half the row;
    // the caption beside it the rest.
    int linkWidth = std::min(area.Width() / 2, 160 * du / 4);
    // With du 8 and an area 1000 wide the lower bound is 320 and the upper 500: a name needing 200
    // gets 320, one needing 400 gets 400, one needing 600 gets 500. The inner max keeps the upper
    // bound from falling below the lower, which std::clamp does not allow.
    if (CHtmlTextCtrl* link = GetMarkup(IDC_BANKING_KONTO))
        linkWidth = std::clamp(link->GetNeededWidth(), linkWidth, std::max(linkWidth, area.Width() / 2));
    // In a small window the sums below can turn negative, so widths and heights stop at 0.
    const auto place = [this](int id, int x, int y, int w, int h) {
        if (CWnd* c = GetDlgItem(id))
            c->SetWindowPos(nullptr, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(IDC_BANKING_CAPTION, area.left, area.top, area.Width() - linkWidth, 14 * lu / 8);
    place(IDC_BANKING_KONTO, area.right - linkWidth, area.top, linkWidth, 14 * lu / 8);
    const int tabTop = area.top + 17 * lu / 8;
    place(IDC_BANKING_TABS, area.left, tabTop, 260 * du / 4, 14 * lu / 8);
    const int listTop = tabTop + 15 * lu / 8;
    // The totals take a line per currency.
    int summenHeight = 14 * lu / 8;
    // The bar is never lower than its normal row of 14 units. What it gains in height for more
    // currencies is taken from the list above it.
    if (auto* summen = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_BANKING_SUMMEN)); summen && m_summenZeilen > 1)
        summenHeight = std::max(summenHeight, summen->GetHeightForLines(m_summenZeilen));
    place(IDC_BANKING_LIST, area.left, listTop, area.Width(), area.bottom - summenHeight - listTop);
    place(IDC_BANKING_SUMMEN, area.left, area.bottom - summenHeight, area.Width(), summenHeight);
    // The list's width has just changed, so its columns are fitted again.
    if (m_list.GetSafeHwnd())
        m_list.FitColumns(-1, -1);
}

void CBankingDlg::LoadKontenListe()
{
    m_konten.RemoveAll();
    CBankingKonto konto;
    int32_t erstes = 0;
    bool gefunden = false;
    while (konto.ReadNext()) {
        // This is the first account in reading order, not the first by name, as the sorting comes
        // later.
        if (erstes == 0)
            erstes = int32_t(konto.GetId());
        gefunden |= int32_t(konto.GetId()) == s_KontoId;
        // The text of an entry carries the deactivated state as "1" or "0"; IsDeaktiviert and
        // UpdateKontoLink test for exactly "1".
        m_konten.Add(konto.m_bezeichnung, int32_t(konto.GetId()), konto.m_symbol, konto.m_deaktiviert ? "1" : "0");
    }
    m_konten.SortByName();
    // If account 7 was shown and only 3 and 5 are read, in that order, the page moves to 3. With
    // no accounts the id becomes 0, which the rest of the page takes as none.
    if (s_KontoId == 0 || !gefunden)
        s_KontoId = erstes;
}

bool CBankingDlg::IsDeaktiviert() const
{
    const int i = m_konten.FindData(s_KontoId);
    // An id not in the list counts as not deactivated.
    return i >= 0 && m_konten[i].text == "1";
}

void CBankingDlg::RegelnAnwenden()
{
    // The result is not needed here, because the callers refill the list afterwards anyway.
    // NeueRegel calls ApplyRegeln itself since it refills only when that returns true.
    if (s_KontoId != 0)
        ApplyRegeln(DWORD(s_KontoId), m_regelNamen, m_regelSymbole);
}

void CBankingDlg::ShowTab(int tab)
{
    // Any value other than 1 opens the tab of open transactions, so s_Tab is only ever set to 0 or
    // 1 here.
    s_Tab = tab == 1 ? 1 : 0;
    m_list.m_keyCommands.Set(VK_RETURN, s_Tab == 0 ? ID_BANKING_BUCHEN : ID_BANKING_DETAILS);
    // After a click the control already holds the new tab, and nothing is repainted. The branch
    // matters when the tab is chosen from code.
    if (auto* tabs = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_BANKING_TABS)); tabs && tabs->m_selected != s_Tab) {
        tabs->m_selected = s_Tab;
        tabs->Invalidate();
    }
    CBankingKonto konto;
    // An account that does not load leaves an empty name, so the caption does not go on showing
    // the previous one.
    if (s_KontoId != 0 && GetMainStore().LoadRecord(konto, DWORD(s_KontoId))) {
        m_art = konto.m_art;
        m_bezeichnung = konto.m_bezeichnung;
    } else {
        m_art = 0;
        m_bezeichnung.Empty();
    }
    // Has to run before FillList, because SetRow looks up the rule's name and symbol in the two
    // lists passed along here. Booked rows show the account they were booked to instead and need
    // no rules.
    if (s_Tab == 0)
        RegelnAnwenden();
    UpdateKontoLink();
    SetColumns();
    FillList();
    UpdateSummen();
    UpdateTitel();
    if (CHtmlTextCtrl* caption = GetMarkup(IDC_BANKING_CAPTION)) {
        // Only the booked tab depends on a period, so only there can OnTitelLink step through
        // periods.
        caption->m_showArrows = s_Tab == 1;
        caption->Invalidate();
    }
}

void CBankingDlg::SetColumns()
{
    if (!m_list.GetSafeHwnd())
        return;
    struct Spalte {
        UINT title;
        int format, sort, factor;
    };
    // The fourth column has two meanings: the recognising rule on the open tab and the booked
    // account on the other. Its title therefore changes with the tab, which is why ShowTab sets
    // the columns again.
    const Spalte kSpalten[] = {{4256, LVCFMT_LEFT, kSortDate, 14},
                               {4257, LVCFMT_LEFT, kSortText, 25},
                               {4258, LVCFMT_LEFT, kSortText, 25},
                               {s_Tab == 1 ? 190u : 4259u, LVCFMT_LEFT, kSortText, 14},
                               {4260, LVCFMT_RIGHT, kSortAmount, 14},
                               {4261, LVCFMT_RIGHT, kSortAmount, 13}};
    m_list.SetColumnCount(6);
    CUIntArray counts;
    for (int c = 0; c < 6; ++c) {
        m_list.SetColumn(c, LoadStringId(kSpalten[c].title), kSpalten[c].format, kSpalten[c].sort);
        counts.Add(UINT(kSpalten[c].factor));
    }
    m_list.SetColumnWidthsArray(2, counts);
    // A sort reads the rows' values, not their cells.
    m_zeilen.Attach(m_list.m_store, &CBankingDlg::ZellenText);
    // Dates and amounts need number keys: sorted as formatted text, 1000 would come before 200.
    // The column numbers here have to match the cases in ZellenText.
    m_zeilen.SetNumberKey(0, [](const Zeile& z) { return SortKeyOfDate(z.datum); });
    m_zeilen.SetNumberKey(4, [](const Zeile& z) { return int64_t(z.betrag); });
    m_zeilen.SetNumberKey(5, [](const Zeile& z) { return int64_t(z.gebuehr); });
    m_zeilen.SetTextKey(1, [](const Zeile& z) { return z.buchungstext; });
    // Sorts by the same joined text the cell shows, so the order agrees with what is seen.
    m_zeilen.SetTextKey(2, [](const Zeile& z) { return GetUmsatzZweckZelle(z.name, z.zweck); });
    // Sorts by the bare name, without the colour mark that ZellenText puts in front.
    m_zeilen.SetTextKey(3, [](const Zeile& z) { return z.erkennung; });
}

void CBankingDlg::SetRow(const CBankingItem& t, int row)
{
    // A negative row appends, as FillList does; any other row is replaced in place, as OnDetails
    // does after a changed note. The values are gathered the same way for both.
    Zeile z;
    int symbol = -1;
    if (s_Tab == 0 && t.m_regelId != 0) {
        symbol = m_regelSymbole.Get(t.m_regelId);
        z.erkennung = m_regelNamen.GetNameOfValue(t.m_regelId);
        // A rule id whose name comes back empty does not count as recognised, so the row is left
        // out of the green number in the totals.
        z.erkannt = !z.erkennung.IsEmpty();
    } else if (s_Tab == 1 && !t.m_gebuchtAuf.IsEmpty()) {
        z.erkannt = true;
        z.erkennung = t.m_gebuchtAuf;
    }
    const UmsatzTeile teile = GetUmsatzTeile(t);
    z.datum = t.m_datum;
    z.betrag = teile.betrag;
    z.gebuehr = teile.gebuehr;
    z.waehrung = t.m_waehrung;
    z.buchungstext = t.m_buchungstext;
    z.name = t.m_name;
    z.zweck = GetUmsatzZweck(t);
    // Symbol numbers of 0 and below mean no picture and are brought to -1.
    const int image = symbol > 0 ? symbol : -1;
    if (row < 0) {
        // Every cell is left to the cell source: the list formats what it paints.
        m_zeilen.Add(std::move(z), image, t.GetId());
        return;
    }
    // When the values cannot be set, the picture and the record id of the row are left alone too.
    if (!m_zeilen.Set(row, std::move(z)))
        return;
    // The store counts pictures from 1 with 0 for none: symbol 5 goes in as 6, and -1 as 0.
    m_list.m_store.SetRowImage(row, UINT(image + 1));
    m_list.m_store.SetItemData(row, t.GetId());
    if (m_list.IsWindowVisible())
        m_list.RedrawItems(row, row);
}

CString CBankingDlg::ZellenText(const Zeile& z, int column)
{
    switch (column) {
    case 0: return FormatDatum(z.datum);
    case 1: return z.buchungstext;
    case 2: return GetUmsatzZweckZelle(z.name, z.zweck);
    // The mark is added only to a text that is there, so an empty cell stays empty.
    case 3: return z.erkennung.IsEmpty() ? CString() : "<green>" + z.erkennung;
    case 4: return FormatBetrag(z.betrag, z.waehrung);
    // A fee of zero is left blank rather than shown as an amount.
    case 5: return z.gebuehr != 0 ? FormatBetrag(z.gebuehr, z.waehrung) : CString();
    default: return CString();
    }
}

void CBankingDlg::FillList()
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.SetRedraw(FALSE);
    // The cells are formatted when they are read: painted, printed, exported.
    m_zeilen.Clear();
    const CZeitraum& zeitraum = GetReportZeitraum();
    CBankingItem t;
    while (t.ReadNext()) {
        // The loop runs through the transactions of every account, so the filter on the account
        // comes before any costlier work.
        if (t.m_kontoId != s_KontoId)
            continue;
        // Parsing is tried only for open transactions that are not parsed yet or have no SEPA
        // purpose, and only if NeedsSepaParse agrees. It comes before SetRow, so the new row
        // already shows the parsed fields.
        if (!t.IsGebucht() && (!t.IsSepaGeparst() || t.m_sepaVerwendung.IsEmpty()) && t.NeedsSepaParse()) {
            // Stored only when the fields read differ from the stored ones: a
            // purpose the parser finds no SEPA fields in would else be
            // written again at every showing.
            const auto vorher = SepaFelder(t);
            t.ParseSepaFields();
            if (SepaFelder(t) != vorher)
                GetMainStore().SaveRecord(t);
        }
        // Open transactions are shown whatever their date; booked ones must also lie in the shared
        // period.
        if (s_Tab == 0 ? !t.IsGebucht() : (t.IsGebucht() && zeitraum.Contains(t.m_datum)))
            SetRow(t, -1);
    }
    // The rows were added to the store behind the control's back, so its item count is brought up
    // to date before the sort.
    m_list.SyncItemCount();
    m_list.Resort(-1);
    m_list.SetRedraw(TRUE);
    // Nothing was painted while redrawing was off, so the whole list has to be painted now.
    m_list.Invalidate();
}

void CBankingDlg::UpdateSummen()
{
    auto* summen = dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_BANKING_SUMMEN));
    if (!summen || !m_list.GetSafeHwnd())
        return;
    // Not every text is set below: the recognised count is written only when there is one, and an
    // old number would otherwise stay.
    for (CString& s : summen->m_texts)
        s.Empty();
    const int n = m_zeilen.GetRowCount();
    int erkannt = 0;
    CWaehrungsSummen betraege, gebuehren;
    for (int r = 0; r < n; ++r) {
        const Zeile* z = m_zeilen.At(r);
        if (!z)
            continue;
        // Counts rows with a named rule on the open tab and rows with a booked account on the
        // other.
        erkannt += z->erkannt ? 1 : 0;
        betraege.Add(z->betrag, z->waehrung);
        gebuehren.Add(z->gebuehr, z->waehrung);
    }
    // One transaction has a wording of its own; zero and the rest share the one with the number.
    if (n == 1)
        summen->m_texts[0] = LoadStringId(192);
    else
        FormatStringId(summen->m_texts[0], 193, n);
    if (erkannt > 0) {
        CString text;
        FormatStringId(text, 249, erkannt);
        summen->m_texts[3] = "<green>" + text;
    }
    // The book's currency first; every other one on a line of its own.
    const std::vector<CString> waehrungen = betraege.GetWaehrungen();
    summen->m_texts[4] = FormatWaehrungsSummen(betraege, waehrungen);
    // Fees use the currency list of the amounts, not their own, so that both columns name the
    // currencies in the same order.
    summen->m_texts[5] = FormatWaehrungsSummen(gebuehren, waehrungen, true);
    const int lines = summen->GetLineCount();
    summen->Invalidate();
    // The layout is redone only when the number of lines changed. m_summenZeilen must be set
    // first, since ApplyLayout works out the height of the bar from it.
    if (lines != m_summenZeilen) {
        m_summenZeilen = lines;
        ApplyLayout();
    }
}

void CBankingDlg::UpdateTitel()
{
    CString text;
    if (s_Tab == 1) {
        // The period is the link here. On the open tab the caption has a link only when there is
        // no account, and OnTitelLink tells the cases apart in the same way.
        text.Format("<h1>%s   <link>%s</link>", m_bezeichnung.GetString(), GetReportZeitraum().GetCaption().GetString());
    } else if (s_KontoId != 0) {
        if (IsDeaktiviert())
            text.Format("<h1><gray>%s (%s)   %s", m_bezeichnung.GetString(), LoadStringId(491).GetString(),
                        LoadStringId(191).GetString());
        else
            text.Format("<h1>%s    %s", m_bezeichnung.GetString(), LoadStringId(191).GetString());
    } else {
        text.Format("<h1><link>%s</link>", LoadStringId(218).GetString());
    }
    SetDlgItemText(IDC_BANKING_CAPTION, text);
}

void CBankingDlg::UpdateKontoLink()
{
    CHtmlTextCtrl* link = GetMarkup(IDC_BANKING_KONTO);
    if (!link)
        return;
    const int i = m_konten.FindData(s_KontoId);
    // Without a matching account an empty entry stands in, which gives an empty name; the link is
    // hidden below when the id is 0.
    const CChoiceEntry entry = i >= 0 ? m_konten[i] : CChoiceEntry();
    CString text;
    text.Format(entry.text == "1" ? "<h1><link><gray>%s</gray></link>" : "<h1><link>%s</link>",
                entry.name.GetString());
    link->m_sideSymbol = entry.value;
    link->SetWindowText(text);
    link->ShowWindow(s_KontoId != 0 ? SW_SHOW : SW_HIDE);
    link->Invalidate();
    ApplyLayout();   // the link's width follows the name
}

std::vector<DWORD> CBankingDlg::SelectedIds() const
{
    std::vector<DWORD> ids;
    // Each search starts from the row found last, held in pos. The ids are collected up front
    // because row numbers shift as soon as a row is deleted, while record ids do not.
    for (int pos = -1, row = m_list.GetNextSelected(nullptr); row >= 0; row = m_list.GetNextSelected(&pos)) {
        pos = row;
        ids.push_back(DWORD(m_list.GetItemData(row)));
    }
    return ids;
}

void CBankingDlg::OnTab()
{
    auto* tabs = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_BANKING_TABS));
    // A click on the tab already shown changes nothing and saves reading the transactions again.
    if (tabs && tabs->m_selected != s_Tab)
        ShowTab(tabs->m_selected);
}

void CBankingDlg::OnZeitraum()
{
    // The open tab ignores the period, so the command does nothing there.
    if (s_Tab == 1 && GetReportZeitraum().EditDialog(this))
        NeuFuellen();
}

void CBankingDlg::NeuFuellen()
{
    // A new period changes neither account, columns nor rules, so this does less than ShowTab. The
    // totals come after the list because they add up its rows.
    FillList();
    UpdateTitel();
    UpdateSummen();
}

void CBankingDlg::OnTitelLink()
{
    CHtmlTextCtrl* caption = GetMarkup(IDC_BANKING_CAPTION);
    if (!caption)
        return;
    if (s_Tab == 0) {
        if (s_KontoId == 0) {
            // The flag tells OnBankkonten to open the manager for choosing. The command is posted,
            // so this click is finished before the dialog opens.
            m_neuesKontoWaehlen = true;
            PostMessage(WM_COMMAND, ID_BANKING_BANKKONTEN, 0);
        }
        return;
    }
    if (StepOrChooseZeitraum(this, *caption, GetReportZeitraum()))
        NeuFuellen();
}

void CBankingDlg::OnKontoLink()
{
    CHtmlTextCtrl* link = GetMarkup(IDC_BANKING_KONTO);
    if (!link)
        return;
    POINT at;
    link->GetLinkPopupPoint(&at, 0, TRUE);
    // The popup works on a copy, so a cancelled choice leaves the shown account as it was.
    int32_t chosen = s_KontoId;
    if (!m_konten.ShowPopup(this, chosen, 0, at.x, at.y))
        return;
    s_KontoId = chosen;
    ShowTab(s_Tab);
}

void CBankingDlg::OnBankkonten()
{
    // Asked from the caption for a first account, the manager hands back
    // the account it chose ("Auswählen"); the page then shows that one.
    CBankKontenDlg dlg(this);
    dlg.m_pickMode = m_neuesKontoWaehlen;
    dlg.m_pickedId = s_KontoId;
    if (dlg.DoModal() == IDOK) {
        if (dlg.m_changed) {
            // Reloaded before ShowTab, since the link takes its name from this list and the shown
            // account may be gone; in that case s_KontoId has already moved to another one.
            LoadKontenListe();
            SetDataFileChanged(true);
        }
        // A chosen account counts only when the caption asked for it and it differs from the shown
        // one. Otherwise the page is rebuilt only if accounts changed.
        if (m_neuesKontoWaehlen && dlg.m_pickedId != 0 && dlg.m_pickedId != s_KontoId) {
            s_KontoId = dlg.m_pickedId;
            ShowTab(s_Tab);
        } else if (dlg.m_changed) {
            ShowTab(s_Tab);
        }
    }
    // Cleared after a cancel as well, so that the next call from the menu does not open for
    // choosing.
    m_neuesKontoWaehlen = false;
}

void CBankingDlg::OnRefresh()
{
    CBankingKonto konto;
    if (s_KontoId == 0 || !GetMainStore().LoadRecord(konto, DWORD(s_KontoId)))
        return;
    if (konto.m_deaktiviert) {
        ShowHtmlMessageId(490, MB_ICONINFORMATION);
        return;
    }
    CBankingKontoUi ui(this);
    // Asked before Refresh, while the record is still as it was loaded.
    const bool behalten = konto.KeepsRecordWhenRefreshFails();
    const bool neu = konto.Refresh(ui);
    // A refused file import changed nothing: the data file stays as it was.
    if (!neu && behalten)
        return;
    // The new transactions are stored already; a balance that could not be
    // stored must not pass unseen.
    if (!StoreBankKonto(konto))
        ShowFileErrorBox(GetCurrentDataFile());
    // A failed refresh of the other kind has stored the account record above, but brought no new
    // transactions, so the list need not be rebuilt.
    if (!neu)
        return;
    LoadKontenListe();
    ShowTab(s_Tab);
    SetDataFileChanged(true);
}

void CBankingDlg::OnUpdateRefresh(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(s_KontoId != 0 && s_Tab == 0 && !IsDeaktiviert());
}

void CBankingDlg::OnUpdateSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(m_list.GetSelectedCount() > 0); }

void CBankingDlg::OnUpdateBuchen(CCmdUI* pCmdUI) { pCmdUI->Enable(s_Tab == 0 && m_list.GetSelectedCount() > 0); }

void CBankingDlg::OnUpdateAutoBuchen(CCmdUI* pCmdUI) { pCmdUI->Enable(s_Tab == 0); }

void CBankingDlg::OnLoeschen()
{
    const int n = m_list.GetSelectedCount();
    if (n <= 0)
        return;
    // The second button, Cancel, is the default, so pressing Return by habit removes nothing.
    if (ShowHtmlMessageId(s_Tab == 0 ? 198 : 199, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    // Open transactions leave the open list; booked ones are deleted.
    const auto behandeln = [](CBankingItem& t) {
        if (s_Tab == 0) {
            // The transaction is marked as booked although no booking is made. It is kept and from
            // then on meets the booked tab's test.
            t.SetGebucht(true);
            t.SetNeu(false);
            GetMainStore().SaveRecord(t);
        } else if (t.GetId() != 0) {
            // The record is written back with status 0 under its own id; the other fields are not
            // touched.
            t.SetStatus(0);
            GetMainStore().SaveRecord(t);
        }
    };
    const std::vector<DWORD> ids = SelectedIds();
    // Up to ten records are loaded one by one and their rows taken out, which keeps the rest of
    // the list as it is. From eleven on, a single pass over the store and one refill take the
    // place of many single steps.
    if (n <= 10) {
        for (DWORD id : ids) {
            CBankingItem t;
            if (!GetMainStore().LoadRecord(t, id))
                continue;
            behandeln(t);
            // Looked up anew each time, as the rows below a deleted one have moved up.
            const int row = m_list.FindItemData(id);
            if (row >= 0)
                m_list.DeleteItem(row);
        }
    } else {
        const std::set<DWORD> gewaehlt(ids.begin(), ids.end());
        std::vector<CBankingItem> treffer;
        CBankingItem t;
        while (t.ReadNext())
            if (gewaehlt.count(t.GetId()))
                treffer.push_back(t);
        // The records are changed only after the reading pass has ended.
        for (CBankingItem& u : treffer)
            behandeln(u);
        FillList();
    }
    UpdateSummen();
    SetDataFileChanged(true);
}

void CBankingDlg::OnDetails()
{
    const int row = m_list.GetNextSelected(nullptr);
    CBankingItem t;
    if (row < 0 || !GetMainStore().LoadRecord(t, DWORD(m_list.GetItemData(row))))
        return;
    CDetailsDlg dlg(this, t);
    if (dlg.DoModal() != IDOK)
        return;
    // OK on an open transaction asks for booking it by hand. On a booked one it only matters
    // whether the note was changed.
    if (!t.IsGebucht()) {
        PostMessage(WM_COMMAND, ID_BANKING_BUCHEN, 0);
    } else if (dlg.m_notizGeaendert) {
        GetMainStore().SaveRecord(t);
        SetRow(t, row);
    }
}

void CBankingDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    PostMessage(WM_COMMAND, s_Tab == 0 ? ID_BANKING_BUCHEN : ID_BANKING_DETAILS, 0);
    *pResult = 0;
}

void CBankingDlg::OnBuchen()
{
    // Booked transactions are not booked again; the command shows their details instead.
    if (s_Tab == 1) {
        PostMessage(WM_COMMAND, ID_BANKING_DETAILS, 0);
        return;
    }
    if (m_list.GetSelectedCount() >= 2)
        Sammelbuchen();
    else
        BuchenManuell();
}

bool CBankingDlg::LoadGewaehlt(CBankingKonto& konto, CBankingItem& t) const
{
    if (!GetMainStore().LoadRecord(konto, DWORD(s_KontoId)))
        return false;
    const int row = m_list.GetNextSelected(nullptr);
    return row >= 0 && GetMainStore().LoadRecord(t, DWORD(m_list.GetItemData(row)));
}

void CBankingDlg::BuchenManuell()
{
    CBankingKonto konto;
    CBankingItem t;
    if (!LoadGewaehlt(konto, t))
        return;
    // Both flags stay up over all entry dialogs of this transaction and are cleared on each of the
    // three ways out.
    BankBuchungModus = UmsatzBuchenAktiv = 1;
    // Here 0 stands for no account chosen yet and -1 for no EU country. The values are kept across
    // the passes, because the rule is made only at the end.
    int32_t haupt = 0, gebuehr = 0, euLand = -1;
    BOOL regel = 0;
    for (;;) {
        // One transaction can take several bookings: each pass opens the entry dialog once, and
        // the loop ends when NoteManuelleBuchung has brought the transaction to the booked state.
        if (t.IsGebucht()) {
            BankBuchungModus = UmsatzBuchenAktiv = 0;
            if (const int now = m_list.FindItemData(t.GetId()); now >= 0)
                m_list.DeleteItem(now);
            UpdateSummen();
            if (regel) {
                CRegel r;
                // The rule starts from the transaction's own data and is then overwritten with
                // what was chosen while booking: direction by the sign of the amount, accounts,
                // and kind of amount.
                FillRegelAusUmsatz(t, r);
                r.m_kontoFilter = 0;
                r.m_richtung = t.m_betrag > 0 ? CRegel::RICHTUNG_EINNAHMEN : CRegel::RICHTUNG_AUSGABEN;
                r.m_hauptKonto = haupt;
                r.m_gebuehrKonto = gebuehr;
                r.m_betragsArt = gebuehr != 0 ? CRegel::BETRAG_MIT_GEBUEHR : CRegel::BETRAG_UMSATZ;
                r.m_hauptTextArt = r.m_gebuehrTextArt = CRegel::TEXT_AUFTRAGGEBER;
                if (!t.HasSepaVerwendung())
                    r.m_credIdText = r.m_mandatText = CString();
                const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
                // The account is looked up before Get, as the directory may not hold the number.
                if (haupt > 0 && dir.FindIndex(haupt) >= 0) {
                    const CKontoInfo& k = dir.Get(haupt);
                    r.m_hauptUstSatz = k.m_ustSatz;
                    // The country goes into the rule only if the main account is marked for it and
                    // one was chosen in a dialog.
                    if (k.m_euUstAnderesLand && euLand >= 0)
                        r.m_euLand = euLand;
                }
                if (gebuehr > 0 && dir.FindIndex(gebuehr) >= 0)
                    r.m_gebuehrUstSatz = dir.Get(gebuehr).m_ustSatz;
                NeueRegel(r);
            }
            return;
        }
        CBuchung b;
        b.Init();
        // Carries the choice to learn a rule from one dialog to the next; the last dialog decides.
        b.m_regelLernen = regel;
        b.m_finanzkonto = konto.m_buchungskonto;
        // Proposed anew on each pass from the transaction, which by then has the earlier bookings
        // noted in it.
        b.m_betrag = GetManuellerVorschlag(t);
        b.m_text = GetManuellerText(t);
        b.m_datum = t.m_datum;
        b.m_umsatzId = int32_t(t.GetId());
        if (IsInternModus())
            b.m_belegnummer = ExtractBelegNummer(b.m_text);
        // Cancelling ends the loop, but bookings from earlier passes stay, as they and the
        // transaction were stored at once.
        if (!b.EditDialog(this, konto.m_buchungskonto)) {
            BankBuchungModus = UmsatzBuchenAktiv = 0;
            return;
        }
        // The first counter account becomes the main one, and a later one the fee account if the
        // transaction has a fee. Entries against 8400 and then 4970 give a rule with 8400 as main
        // account, 4970 as fee account and BETRAG_MIT_GEBUEHR.
        if (haupt == 0)
            haupt = b.m_gegenkonto;
        else if (t.m_gebuehr != 0 || t.m_coam != 0)
            gebuehr = b.m_gegenkonto;
        if (euLand == -1 && b.m_euLand >= 0)
            euLand = b.m_euLand;
        regel = b.m_regelLernen;
        // Answering No stores nothing and opens a fresh dialog with the proposal again.
        if (IstZuHoch(t, b.m_betrag) && ShowHtmlMessageId(226, MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        if (b.m_betrag == 0)
            continue;
        b.m_erfassungsdatum = GetToday();
        if (!GetMainStore().InsertRecord(b, true)) {
            BankBuchungModus = UmsatzBuchenAktiv = 0;
            return;
        }
        SetDataFileChanged(true);
        // Only after the booking is stored is it noted in the transaction. Saving the transaction
        // in each pass keeps the store in step even if the next dialog is cancelled.
        NoteManuelleBuchung(t, b.m_betrag, b.m_gegenkonto);
        GetMainStore().SaveRecord(t);
    }
}

void CBankingDlg::Sammelbuchen()
{
    CBankingKonto konto;
    if (!GetMainStore().LoadRecord(konto, DWORD(s_KontoId)))
        return;
    CMultiEditDlg dlg(this);
    dlg.m_finanzkonto = konto.m_buchungskonto;
    dlg.m_kontoId = DWORD(s_KontoId);
    dlg.m_ids = SelectedIds();
    if (dlg.DoModal() != IDOK)
        return;
    SammelEinstellungen e;
    e.finanzkonto = konto.m_buchungskonto;
    e.hauptKonto = dlg.m_hauptKonto;
    e.hauptUstSatz = dlg.m_hauptUstSatz;
    e.euLand = dlg.m_euLand;
    e.gebuehrKonto = dlg.m_gebuehrKonto;
    e.gebuehrUstSatz = dlg.m_gebuehrUstSatz;
    e.auftraggeber = dlg.m_auftraggeber != 0;
    e.verwendung = dlg.m_verwendung != 0;
    // The leading colons are needed: without them the name would find this member function, not
    // the free one that does the booking.
    const BuchungsErgebnis r = ::Sammelbuchen(DWORD(s_KontoId), dlg.m_ids, e);
    FillList();
    UpdateSummen();
    // Locked and failed transactions are reported apart, and both messages can appear after one
    // run. The list is refilled first, so it is up to date behind them.
    if (r.gesperrt > 0) {
        const CDatum sperre = GetSperrDatum();
        CString text;
        FormatStringId(text, 371, sperre.GetMonthName().GetString(), sperre.GetYear());
        ShowHtmlMessage(text, MB_ICONEXCLAMATION);
    }
    if (r.fehler > 0) {
        CString text;
        FormatStringId(text, 30520, r.fehler);
        ShowHtmlMessage(text, MB_ICONEXCLAMATION);
    }
}

bool CBankingDlg::NeueRegel(CRegel& r)
{
    // A cancelled editor stops the insert, so nothing is stored.
    if (!r.Edit(this) || !GetMainStore().InsertRecord(r, true))
        return false;
    // The list is rebuilt only when applying the rules returns true; otherwise the rows stand as
    // they are.
    if (ApplyRegeln(DWORD(s_KontoId), m_regelNamen, m_regelSymbole)) {
        FillList();
        UpdateSummen();
    }
    return true;
}

void CBankingDlg::OnRegelAusUmsatz()
{
    CBankingKonto konto;
    CBankingItem t;
    if (!LoadGewaehlt(konto, t))
        return;
    CRegel r;
    // Unlike the rule learned in BuchenManuell, this one opens with just what the transaction
    // yields, without accounts chosen in a booking.
    FillRegelAusUmsatz(t, r);
    NeueRegel(r);
}

void CBankingDlg::OnRegeln()
{
    CRegelnDlg dlg(this);
    dlg.m_vergessen = CStammdaten().GetForgetMonth();
    dlg.DoModal();
    if (!dlg.m_geaendert)
        return;
    // Rules may have been renamed or given another symbol, so the lists SetRow reads are renewed
    // before the rows.
    RegelnAnwenden();
    FillList();
    UpdateSummen();
}

void CBankingDlg::OnAutoBuchen()
{
    CBankingKonto konto;
    if (!GetMainStore().LoadRecord(konto, DWORD(s_KontoId)))
        return;
    CBuchungFragenDlg fragen(this);
    // The dialog is handed over so that AutoBuchen can put its questions through it while it
    // works.
    const BuchungsErgebnis r = AutoBuchen(DWORD(s_KontoId), fragen);
    const CDatum sperre = GetSperrDatum();
    CString gesperrt;
    if (r.gesperrt > 0)
        FormatStringId(gesperrt, 369, sperre.GetMonthName().GetString(), sperre.GetYear());
    // With nothing booked there is one message: the lock if it held transactions back, else that
    // there was nothing to book. With 5 booked and 2 locked, the list is refilled and two messages
    // follow, first the 5, then the lock.
    if (r.gebucht == 0) {
        if (r.gesperrt == 0)
            ShowHtmlMessageId(252, MB_ICONINFORMATION);
        else
            ShowHtmlMessage(gesperrt, MB_ICONINFORMATION);
        return;
    }
    FillList();
    UpdateSummen();
    CString text;
    FormatStringId(text, 251, r.gebucht);
    ShowHtmlMessage(text, MB_ICONINFORMATION);
    if (r.gesperrt > 0)
        ShowHtmlMessage(gesperrt, MB_ICONINFORMATION);
}

void CBankingDlg::OnDrucken()
{
    CBankingKonto konto;
    if (!GetMainStore().LoadRecord(konto, DWORD(s_KontoId)))
        return;
    CString titel;
    titel.Format("%s %s  (%s)", konto.m_bezeichnung.GetString(),
                 (s_Tab == 1 ? GetReportZeitraum().GetCaption() : LoadStringId(191)).GetString(),
                 GetCurrentDataFileBase().GetString());
    g_DruckHoch.Clear();
    g_DruckQuer.Clear();
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    // The list is laid out into both documents at once, one per orientation, with the same title
    // and margins. They were cleared before, so nothing of an earlier print remains.
    m_list.PrintList(g_DruckHoch, titel, false, left, top, right, bottom);
    m_list.PrintList(g_DruckQuer, titel, true, left, top, right, bottom);
    if (auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd()))
        frame->ShowPrintPage();
}

void CBankingDlg::OnCsv() { m_list.ExportCsv(); }

void CBankingDlg::OnDestroy()
{
    // The list asks the page no more once it goes.
    m_zeilen.Detach();
    CBasicDlg::OnDestroy();
}
