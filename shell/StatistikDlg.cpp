/*
 * Evaluates the bookings as charts: monthly balance, turnover or result, a comparison of years, or
 * the distribution of income or expenses over accounts. ShowKind is the centre: it stores the
 * kind, sets the title, runs the matching builder and shows the controls that belong to it. The
 * builders get their data from ReadBewegungen and fill either the line chart or the pie with its
 * list. Kind, account and year live outside the page object, so changes to them take effect on
 * screen only when ShowKind runs again. The list rows carry packed data that OnSuchen unpacks to
 * open the bookings behind a row.
 */
#include "shell/StatistikDlg.h"

#include <algorithm>
#include <vector>

#include "cashbook/Buchung.h"
#include "cashbook/JournalFilter.h"
#include "controls/DesignTable.h"
#include "controls/MetroBar.h"
#include "controls/MyTabCtrl.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/PageHost.h"
#include "dialogs/StatistikJahr.h"
#include "evaluations/PrintJob.h"
#include "foundation/Money.h"
#include "foundation/MyArrays.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"

// Kept outside the page object, so a page created later opens with the kind and account used last.
int g_StatistikArt = kStatVermoegen;
int32_t g_StatistikKonto = 0;

namespace {

constexpr int32_t kOptKontengruppen = 41;
constexpr UINT kSystemjournal = 33012;   // the main window shows the system journal
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;
constexpr UINT kAlleAngaben = 151;
constexpr UINT kOhneAngabe = 167;
constexpr UINT kEinnahmen = 335;
constexpr UINT kSonstige = 348;
constexpr UINT kGesamt = 349;
constexpr UINT kAusgaben = 350;
constexpr UINT kErgebnisFussnote = 351;
constexpr UINT kKontengruppe = 456;
constexpr UINT kJahresumsaetze = 517;
// Entries that get a slice of their own; what follows is pooled in one more slice, so the pie has
// at most 15.
constexpr int kMaxSlices = 14;

/// Hundredths as whole currency units, the remainder dropped.
double Einheiten(int64_t hundertstel)
{
    // Integer division cuts toward zero: 12399 becomes 123 and -12399 becomes -123.
    return double(hundertstel / 100);
}

/// A booking as the charts see it from finance account \p konto (0 all).
struct Bewegung {
    CDatum datum;
    int32_t gegenkonto = 0;
    // Amounts are signed hundredths. The charts expect expenses to be negative and subtract them
    // to get positive expense totals.
    int32_t brutto = 0;
    int32_t wert = 0;        ///< net or gross
    int art = 0;             ///< 1 income, 2 expense
    bool umbuchung = false;
};

/// The bookings that take part: \p konto is 0 or one of their accounts, and
/// transfers only when one finance account is evaluated.
std::vector<Bewegung> ReadBewegungen(int32_t konto, bool netto)
{
    std::vector<Bewegung> result;
    CBuchung b;
    CBuchungInfo info;
    while (b.ReadNext()) {
        if (konto != 0 && konto != b.m_finanzkonto && konto != b.m_gegenkonto)
            continue;
        // The same object serves all bookings, so it is cleared to keep values of the previous one
        // out.
        info.Reset();
        b.GetInfo(konto, info);
        // Seen over all finance accounts, a transfer is neither income nor expense; it only moves
        // money between them.
        if (info.m_umbuchung && konto == 0)
            continue;
        Bewegung m;
        m.datum = b.m_datum;
        m.gegenkonto = info.m_gegenkonto;
        m.brutto = info.m_brutto;
        m.wert = netto ? info.m_netto : info.m_brutto;
        m.art = info.m_art;
        m.umbuchung = info.m_umbuchung != 0;
        result.push_back(m);
    }
    return result;
}

CString AlleAngaben()
{
    // The loaded string serves as the format and has to contain one placeholder for the currency
    // text.
    CString text;
    text.Format(LoadStringId(kAlleAngaben).GetString(), GetWaehrung().GetString());
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CStatistikDlg, CAuswertungDlg)
    ON_BN_CLICKED(IDC_STAT_ART, &CStatistikDlg::OnTab)
    ON_BN_CLICKED(IDC_STAT_NETTO, &CStatistikDlg::OnBruttoNetto)
    ON_BN_CLICKED(IDC_STAT_TITEL, &CStatistikDlg::OnTitleLink)
    ON_BN_CLICKED(IDC_STAT_KONTO, &CStatistikDlg::OnKontoLink)
    ON_COMMAND(ID_STAT_ZEITRAUM, &CStatistikDlg::OnZeitraum)
    ON_COMMAND(ID_PAGE_STEP, &CStatistikDlg::OnStep)
    ON_COMMAND(ID_STAT_KONTENGRUPPEN, &CStatistikDlg::OnKontengruppen)
    ON_UPDATE_COMMAND_UI(ID_STAT_KONTENGRUPPEN, &CStatistikDlg::OnUpdateKontengruppen)
    ON_UPDATE_COMMAND_UI(ID_STAT_OPTIONEN, &CStatistikDlg::OnUpdateKontenWaehlen)
    ON_COMMAND(ID_STAT_VERMOEGEN, &CStatistikDlg::OnVermoegen)
    ON_COMMAND(ID_STAT_UMSATZ, &CStatistikDlg::OnUmsatz)
    ON_COMMAND(ID_STAT_EINNAHMEN, &CStatistikDlg::OnEinnahmen)
    ON_COMMAND(ID_STAT_AUSGABEN, &CStatistikDlg::OnAusgaben)
    ON_COMMAND(ID_STAT_ERGEBNIS, &CStatistikDlg::OnErgebnis)
    ON_UPDATE_COMMAND_UI(ID_STAT_VERMOEGEN, &CStatistikDlg::OnUpdateVermoegen)
    ON_UPDATE_COMMAND_UI(ID_STAT_UMSATZ, &CStatistikDlg::OnUpdateUmsatz)
    ON_UPDATE_COMMAND_UI(ID_STAT_EINNAHMEN, &CStatistikDlg::OnUpdateEinnahmen)
    ON_UPDATE_COMMAND_UI(ID_STAT_AUSGABEN, &CStatistikDlg::OnUpdateAusgaben)
    ON_UPDATE_COMMAND_UI(ID_STAT_ERGEBNIS, &CStatistikDlg::OnUpdateErgebnis)
    ON_NOTIFY(NM_DBLCLK, IDC_STAT_LIST, &CStatistikDlg::OnListDoubleClick)
    ON_COMMAND(ID_STAT_SUCHEN, &CStatistikDlg::OnSuchen)
    ON_COMMAND(ID_STAT_DRUCKEN, &CStatistikDlg::OnDrucken)
END_MESSAGE_MAP()

CStatistikDlg::CStatistikDlg()
    : CAuswertungDlg(IDD_STATISTIK_PAGE, {IDC_STAT_TITEL, IDC_STAT_KONTO, IDC_STAT_ART, IDC_STAT_NETTO},
                     g_StatistikKonto, ID_STAT_ZEITRAUM)
{
    // Grouping is on unless the option was stored as 0. A year of 0 means that none has been
    // chosen yet; any other value is kept.
    m_gruppen = GetOptionTable().GetInt(kOptKontengruppen, 1) != 0;
    if (StatistikJahr == 0)
        StatistikJahr = GetToday().GetYear();
    // The chart keeps its list as it is: the page draws it itself.
    m_replaceLists = FALSE;

    AddBarCommand(ID_STAT_OPTIONEN, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(ID_STAT_DRUCKEN, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);
}

BOOL CStatistikDlg::OnInitDialog()
{
    // The base class comes first, because the controls must exist before they can be subclassed
    // below.
    CAuswertungDlg::OnInitDialog();
    SetCommandMenu(ID_STAT_OPTIONEN, IDR_STAT_OPTIONEN_MENU);
    StyleKopf({RGB(80, 100, 140), RGB(150, 90, 190), RGB(40, 160, 60), RGB(160, 50, 50), RGB(240, 240, 120)});
    // The choice between net and gross is offered only when m_ust is set.
    if (CMyTabCtrl* tabs = GetTabs(IDC_STAT_NETTO))
        tabs->ShowWindow(m_ust ? SW_SHOW : SW_HIDE);
    const COLORREF background = GetDesignColor(4);
    if (m_linie.SubclassDlgItem(IDC_STAT_LINIE, this)) {
        m_linie.ModifyStyle(0, WS_HSCROLL);
        m_linie.m_background = background;
    }
    if (m_torte.SubclassDlgItem(IDC_STAT_TORTE, this))
        m_torte.m_background = background;
    // Each control is set up only if subclassing succeeds; the builders test the list's window
    // handle again before they add rows.
    if (m_liste.SubclassDlgItem(IDC_STAT_LIST, this)) {
        m_liste.ModifyStyle(WS_BORDER, LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS);
        InitReportListStyle(&m_liste);
        m_liste.SetSmallImages(UINT(GetDesignId(3)));
        m_liste.m_listBack = background;
        m_liste.SetColumnCount(2);
        m_liste.SetColumn(0, LoadStringId(346), LVCFMT_LEFT, 0);
        m_liste.SetColumn(1, LoadStringId(347), LVCFMT_RIGHT, 0);
        m_liste.SetDefaultColumnWidths();
    }

    // Comes before ShowKind, which reads the account to build the first chart.
    DropStaleKonto();
    ShowKind(g_StatistikArt);
    return TRUE;
}

void CStatistikDlg::ApplyLayout()
{
    CRect area;
    if (!GetPageArea(area))
        return;
    // At least 1 each, so that the sizes derived from them do not collapse to zero.
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    // The header takes three quarters of the page but at most 105 character widths: with a width
    // of 8 and a page of 1000 pixels that is min(750, 840) = 750.
    const int tabsBottom = PlaceKopf(area, std::min(area.Width() * 3 / 4, 420 * du / 4));
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    const int footHeight = int(tm.tmHeight) + 6;
    const int top = tabsBottom + lu / 2, bottom = area.bottom - footHeight - 2;
    // The line chart covers the same area as the pie and list together, and the list the same area
    // as the note for missing data. ShowKind makes sure that only one of each is visible.
    PlaceItem(IDC_STAT_LINIE, area.left, top, area.right, bottom);
    // The pie gets 55 percent of the width: for a page of 1000 pixels starting at 0 the split is
    // at 550, and with a character width of 8 the list begins at 566.
    const int split = area.left + area.Width() * 55 / 100;
    PlaceItem(IDC_STAT_TORTE, area.left, top, split, bottom);
    PlaceItem(IDC_STAT_LIST, split + du * 2, top, area.right, bottom);
    PlaceItem(IDC_STAT_LEER, split + du * 2, top, area.right, bottom);
    PlaceItem(IDC_STAT_FUSSNOTE, area.left, area.bottom - footHeight, area.right, area.bottom);
}

void CStatistikDlg::ShowKind(int art)
{
    // An unknown kind is forced into the valid range. It is stored before anything else, because
    // the title and the builders read the global value.
    g_StatistikArt = std::clamp(art, int(kStatVermoegen), int(kStatJahre));
    SelectArt(g_StatistikArt);
    UpdateTitle();
    if (g_StatistikArt == kStatJahre)
        BuildYearsChart();
    else if (IsDistribution())
        BuildDistribution();
    else
        BuildMonthCharts();
    // Visibility is set after building, since BuildDistribution decides through m_ohneDaten
    // whether the list or the note for missing data appears.
    const bool verteilung = IsDistribution();
    auto show = [this](UINT id, bool visible) {
        if (CWnd* w = GetDlgItem(int(id)))
            w->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    };
    show(IDC_STAT_LINIE, !verteilung);
    show(IDC_STAT_TORTE, verteilung);
    show(IDC_STAT_LIST, verteilung && !m_ohneDaten);
    show(IDC_STAT_LEER, verteilung && m_ohneDaten);
    UpdateKontoLink();
}

// Sums the bookings per month for the chosen year and the year before, then turns the sums into
// one or two series, depending on the kind. The balance starts from the opening balances plus all
// bookings of earlier years and is carried forward month by month.
void CStatistikDlg::BuildMonthCharts()
{
    const int jahr = StatistikJahr;
    const int32_t konto = g_StatistikKonto;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    int64_t start = 0;
    if (konto == 0) {
        for (int i = 0; i < dir.GetCount(); ++i)
            if (dir.GetAt(i).m_art == 0)
                start += dir.GetAt(i).m_anfangsbestand;
    } else if (dir.FindIndex(konto) >= 0) {
        start = dir.Get(konto).m_anfangsbestand;
    }
    // Indexed by the month number itself, 1 to 12; element 0 stays unused.
    int64_t einnahmen[13] = {}, ausgaben[13] = {}, vorEinnahmen[13] = {}, vorAusgaben[13] = {};
    for (const Bewegung& m : ReadBewegungen(konto, m_netto)) {
        // The clamp keeps a date without a valid month inside the arrays.
        const int y = m.datum.GetYear(), month = std::clamp(m.datum.GetMonth(), 1, 12);
        // There is no skip after this line: a booking of the previous year counts in the opening
        // balance and also in the comparison arrays below.
        if (y < jahr)
            start += m.brutto;
        // Both pointers are null for the same years, so testing one of them is enough.
        int64_t* ein = y == jahr ? einnahmen : y == jahr - 1 ? vorEinnahmen : nullptr;
        int64_t* aus = y == jahr ? ausgaben : y == jahr - 1 ? vorAusgaben : nullptr;
        if (!ein)
            continue;
        if (m.art == 1)
            ein[month] += m.wert;
        else if (m.art == 2)
            aus[month] -= m.wert;
    }
    const CDatum heute = GetToday();
    // The current year ends with the current month, in March after three points; every other year
    // shows twelve.
    const int n = jahr == heute.GetYear() ? heute.GetMonth() : 12;
    CStatDaten erste, zweite;
    erste.SetMonthLabels(1, jahr);
    zweite.SetMonthLabels(1, jahr);
    erste.m_anzahl = zweite.m_anzahl = n;
    int64_t saldo = start;
    for (int m = 1; m <= 12; ++m) {
        // With a start of 100000, income of 50000 and expenses of 20000, January ends at 130000
        // and is drawn as 1300.
        saldo += einnahmen[m] - ausgaben[m];
        if (m > n)
            continue;
        switch (g_StatistikArt) {
        case kStatVermoegen:
            erste.m_werte[m - 1] = Einheiten(saldo);
            break;
        case kStatUmsatz:
            erste.m_werte[m - 1] = Einheiten(einnahmen[m]);
            zweite.m_werte[m - 1] = Einheiten(ausgaben[m]);
            break;
        // The result compares the chosen year with the one before it, month by month.
        default:
            erste.m_werte[m - 1] = Einheiten(einnahmen[m] - ausgaben[m]);
            zweite.m_werte[m - 1] = Einheiten(vorEinnahmen[m] - vorAusgaben[m]);
            break;
        }
    }
    const CString alle = AlleAngaben();
    // The chart is emptied first, otherwise the new series would join those of the previous view.
    m_linie.ClearSeries();
    if (g_StatistikArt == kStatVermoegen) {
        erste.m_titel = alle;
        erste.m_farbe = RGB(20, 100, 200);
        erste.m_art = 0;
        m_linie.CopySeries(erste);
    } else if (g_StatistikArt == kStatUmsatz) {
        erste.m_titel = LoadStringId(kEinnahmen);
        erste.m_farbe = RGB(20, 200, 100);
        erste.m_art = 2;
        // The last series title also carries the note on the units; the blanks set it apart from
        // the name.
        zweite.m_titel = LoadStringId(kAusgaben) + "     " + alle;
        zweite.m_farbe = RGB(200, 100, 100);
        m_linie.CopySeries(erste);
        m_linie.CopySeries(zweite);
    } else {
        erste.m_titel.Format("%04d", jahr);
        erste.m_farbe = RGB(240, 240, 120);
        erste.m_art = 2;
        zweite.m_titel.Format("%04d     %s", jahr - 1, alle.GetString());
        zweite.m_farbe = RGB(160, 160, 50);
        m_linie.CopySeries(erste);
        m_linie.CopySeries(zweite);
    }
    CString fussnote = alle;
    if (g_StatistikArt == kStatErgebnis)
        fussnote.Format(LoadStringId(kErgebnisFussnote).GetString(), GetWaehrung().GetString());
    SetDlgItemText(IDC_STAT_FUSSNOTE, fussnote);
    if (m_linie.GetSafeHwnd())
        m_linie.Invalidate();
}

// Compares income and expenses of up to twelve years, ending with the current one. The account and
// the net or gross choice apply, but the chosen year does not.
void CStatistikDlg::BuildYearsChart()
{
    const int heute = GetToday().GetYear();
    CDWordMap einnahmen, ausgaben;
    // The current year is entered with 0, so both maps have a first key even when there are no
    // bookings.
    einnahmen.Set(heute, 0);
    ausgaben.Set(heute, 0);
    for (const Bewegung& m : ReadBewegungen(g_StatistikKonto, m_netto)) {
        const int y = m.datum.GetYear();
        // In 2024 this lets the years 2013 to 2024 through, twelve points at most.
        if (y < heute - 11 || y > heute)
            continue;
        if (m.art == 1)
            einnahmen.Add(y, m.wert);
        else if (m.art == 2)
            ausgaben.Add(y, -m.wert);
    }
    einnahmen.SortByKey(true);
    ausgaben.SortByKey(true);
    // Ascending keys put the earliest year first. If income begins in 2019 and expenses in 2017,
    // both series run from 2017, so their points share the same index and label.
    const int erstes = std::min(einnahmen.GetKeyAt(0), ausgaben.GetKeyAt(0));
    CStatDaten ein, aus;
    for (int y = erstes; y <= heute; ++y) {
        const int i = y - erstes;
        ein.m_labels[i].Format("%d", y);
        aus.m_labels[i] = ein.m_labels[i];
        ein.m_werte[i] = Einheiten(einnahmen.Get(y));
        aus.m_werte[i] = Einheiten(ausgaben.Get(y));
    }
    ein.m_anzahl = aus.m_anzahl = heute - erstes + 1;
    const CString alle = AlleAngaben();
    ein.m_titel = LoadStringId(kEinnahmen);
    ein.m_farbe = RGB(20, 200, 100);
    ein.m_art = 2;
    aus.m_titel = LoadStringId(kAusgaben) + "     " + alle;
    aus.m_farbe = RGB(200, 100, 100);
    m_linie.ClearSeries();
    m_linie.CopySeries(ein);
    m_linie.CopySeries(aus);
    SetDlgItemText(IDC_STAT_FUSSNOTE, alle);
    if (m_linie.GetSafeHwnd())
        m_linie.Invalidate();
}

// Adds up income and expenses per contra account within the report period, then fills the pie and
// the list from the one table that the kind asks for. Slices and rows are created in step, so both
// show the same entries.
void CStatistikDlg::BuildDistribution()
{
    const int32_t konto = g_StatistikKonto;
    const CZeitraum& zeitraum = GetReportZeitraum();
    CDWordMap einnahmen, ausgaben;
    for (const Bewegung& m : ReadBewegungen(konto, m_netto)) {
        if (!zeitraum.Contains(m.datum))
            continue;
        // A transfer is sorted by its sign instead of its kind: -3000 counts as 3000 of expenses,
        // and 3000 as income, under the contra account.
        if (m.umbuchung) {
            if (m.wert < 0)
                ausgaben.Add(m.gegenkonto, -m.wert);
            else
                einnahmen.Add(m.gegenkonto, m.wert);
        } else if (m.art == 1) {
            einnahmen.Add(m.gegenkonto, m.wert);
        } else if (m.art == 2) {
            ausgaben.Add(m.gegenkonto, -m.wert);
        }
    }
    m_torte.ClearData();
    m_torte.SetTitle("");
    if (m_liste.GetSafeHwnd())
        m_liste.DeleteAllItems();

    CDWordMap& tabelle = g_StatistikArt == kStatEinnahmen ? einnahmen : ausgaben;
    if (m_gruppen) {
        // Merging comes before the final sort, so that a group takes its place with its total and
        // not with the amount of a single account.
        tabelle.SortByKey(false);
        MergeKontoGruppen(tabelle);
    }
    SortParallelArrays(tabelle);

    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    auto addRow = [this](const CString& label, const CString& betrag, DWORD data) {
        if (!m_liste.GetSafeHwnd())
            return;
        const int row = m_liste.InsertItem(m_liste.GetItemCount(), label);
        m_liste.SetItemText(row, 1, betrag);
        m_liste.SetItemData(row, DWORD_PTR(data));
    };
    int64_t rest = 0, summe = 0;
    for (int i = 0; i < tabelle.GetCount(); ++i) {
        const int32_t nummer = tabelle.GetKeyAt(i), wert = tabelle.GetValueAt(i);
        // Accounts whose bookings cancel out get neither a slice nor a row, and the total is the
        // same without them.
        if (wert == 0)
            continue;
        summe += wert;
        // The total is already updated at this point, so it includes the pooled amounts. The order
        // after sorting decides which entries still get their own slice.
        if (m_torte.m_count >= kMaxSlices) {
            rest += wert;
            continue;
        }
        const int slice = m_torte.m_count++;
        m_torte.m_values[slice] = wert;
        const CString gruppe = dir.FindIndex(nummer) >= 0 ? dir.Get(nummer).m_gruppe : CString();
        const bool gruppenZeile = nummer >= 1 && m_gruppen && !gruppe.IsEmpty();
        CString label;
        // Numbers below 1 stand for bookings without an account, which have no directory entry to
        // take a name from.
        if (nummer < 1)
            label.Format("%s %s", FormatKontonummer(nummer).GetString(), LoadStringId(kOhneAngabe).GetString());
        else if (gruppenZeile)
            label = gruppe;
        else
            label.Format("%s %s", FormatKontonummer(nummer).GetString(), dir.Get(nummer).m_bezeichnung.GetString());
        // Packs three values into the row: the slice in the low 8 bits, the group flag in bit 8
        // and the account number from bit 9 up. Slice 3 with account 4400 gives 4400 * 512 + 3 =
        // 2252803, and 2253059 as a group. Numbers up to 8388607 fit; OnSuchen relies on this
        // layout.
        addRow(label, FormatBetrag(wert), DWORD(slice) | (gruppenZeile ? 0x100u : 0u) | (DWORD(nummer) << 9));
    }
    if (rest != 0) {
        const int slice = m_torte.m_count++;
        m_torte.m_values[slice] = double(rest);
        // Only the slice number is stored, which stays below 512, so OnSuchen finds no account
        // here and does nothing.
        addRow(LoadStringId(kSonstige), FormatBetrag(int32_t(rest)), DWORD(slice));
    }
    if (tabelle.GetCount() > 0) {
        m_ohneDaten = false;
        // The separator and the total belong to no slice; OnSuchen skips rows with this value.
        addRow("<line>", "", DWORD(-1));
        addRow(LoadStringId(kGesamt), FormatBetrag(int32_t(summe)), DWORD(-1));
    } else {
        m_ohneDaten = true;
        // Without data the pie shows three equal placeholder slices, while ShowKind replaces the
        // list with the note.
        m_torte.m_count = 3;
        for (int i = 0; i < 3; ++i)
            m_torte.m_values[i] = 25;
    }
    if (m_torte.GetSafeHwnd())
        m_torte.Invalidate();
}

void CStatistikDlg::UpdateTitle()
{
    CString text;
    if (IsDistribution())
        text = ZeitraumTitel();
    else if (g_StatistikArt == kStatJahre)
        text.Format("<h1>%s", LoadStringId(kJahresumsaetze).GetString());
    else
        text.Format("<h1>%s   <link>%04d</link>", KontoText().GetString(), StatistikJahr);
    if (CHtmlTextCtrl* title = GetMarkupCtrl(IDC_STAT_TITEL)) {
        // The comparison of years has no period to step through, and StepPeriod refuses it as
        // well, so the arrows are hidden.
        title->m_showArrows = g_StatistikArt != kStatJahre;
        title->SetWindowText(text);
        title->Invalidate();
    }
}

void CStatistikDlg::OnTab()
{
    CMyTabCtrl* tabs = GetTabs(IDC_STAT_ART);
    // Only a real change rebuilds the page; a click on the active tab leaves it as it is.
    if (tabs && tabs->m_selected != g_StatistikArt)
        ShowKind(tabs->m_selected);
}

bool CStatistikDlg::ChoosePeriod(const POINT& at)
{
    if (g_StatistikArt == kStatJahre)
        return false;
    // Distributions use a free report period, the monthly charts a whole year, hence the two
    // different menus.
    return IsDistribution() ? CAuswertungDlg::ChoosePeriod(at) : ShowYearMenu(GetToday().GetYear(), at.x, at.y);
}

void CStatistikDlg::OnZeitraum()
{
    if (IsDistribution()) {
        CAuswertungDlg::OnZeitraum();
        return;
    }
    // The year menu opens below the command bar's button.
    CPoint at(0, 0);
    CPageHost* host = GetPageHost();
    // If there is no host, bar or button, the menu opens at the screen origin.
    if (CMetroBar* bar = host ? host->GetCommandBar() : nullptr) {
        const int i = bar->m_pageHalf.m_buttons.Find(ID_STAT_ZEITRAUM);
        if (i >= 0) {
            const CRect button = bar->m_pageHalf.m_buttons[i].rect;
            at = CPoint(button.left, button.bottom);
            // The button rectangle is relative to the bar, but the menu needs screen coordinates.
            bar->m_pageHalf.ClientToScreen(&at);
        }
    }
    if (ShowYearMenu(GetToday().GetYear(), at.x, at.y))
        ShowKind(g_StatistikArt);
}

bool CStatistikDlg::StepPeriod(bool forward)
{
    if (IsDistribution())
        return CAuswertungDlg::StepPeriod(forward);
    if (g_StatistikArt == kStatJahre)
        return false;
    // The year moves between 1990 and one year past the current one: in 2024 a step leads to 2025,
    // and the next one returns false and changes nothing.
    if (!forward && StatistikJahr > 1990)
        --StatistikJahr;
    else if (forward && StatistikJahr <= GetToday().GetYear())
        ++StatistikJahr;
    else
        return false;
    return true;
}

void CStatistikDlg::OnKontengruppen()
{
    m_gruppen = !m_gruppen;
    // Stored at once, so the next page starts with the same setting; the rebuild below then merges
    // or separates the accounts.
    GetOptionTable().SetInt(kOptKontengruppen, m_gruppen ? 1 : 0);
    ShowKind(g_StatistikArt);
}

void CStatistikDlg::OnUpdateKontengruppen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_gruppen ? 1 : 0);
}

void CStatistikDlg::OnUpdateKontenWaehlen(CCmdUI* pCmdUI)
{
    // The menu concerns the distribution over accounts, so it is disabled for the other charts.
    pCmdUI->Enable(IsDistribution());
}

void CStatistikDlg::ShowKindCommand(int art)
{
    // Choosing the kind already shown does not read all bookings again.
    if (art != g_StatistikArt)
        ShowKind(art);
}

void CStatistikDlg::UpdateKindCommand(CCmdUI* pCmdUI, int art)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(g_StatistikArt == art ? 1 : 0);
}

void CStatistikDlg::OnListDoubleClick(NMHDR*, LRESULT* pResult)
{
    // Posted rather than called, so the list finishes handling the double click before the search
    // opens another view.
    PostMessage(WM_COMMAND, ID_STAT_SUCHEN, 0);
    *pResult = 0;
}

// Opens the bookings behind the selected row. A single account goes to the search result; a group
// becomes a journal filter with all its accounts, shown by the main window.
void CStatistikDlg::OnSuchen()
{
    if (!IsDistribution() || !m_liste.GetSafeHwnd())
        return;
    const int row = m_liste.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    const DWORD data = DWORD(m_liste.GetItemData(row));
    // Below 512 the account part is 0, as in the pooled row and in rows without an account. The
    // value -1 marks the separator and the total.
    if (data < 512 || data == DWORD(-1))
        return;
    const int32_t nummer = int32_t(data >> 9);
    // Without the group flag the row stands for exactly one account.
    if (!(data & 0x100)) {
        ShowSuchergebnis(nummer, g_StatistikKonto, GetReportZeitraum());
        return;
    }
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    if (dir.FindIndex(nummer) < 0)
        return;
    const CKontoInfo konto = dir.Get(nummer);
    if (konto.m_gruppe.IsEmpty())
        return;
    CJournalFilter& filter = GetJournalFilter();
    // The filter is shared, so old criteria are cleared first. It must be complete before the
    // message below is posted, because the journal is opened from it.
    filter.Reset();
    filter.m_zeitraum = GetReportZeitraum();
    for (int i = 0; i < dir.GetCount(); ++i)
        if (dir.GetAt(i).m_gruppe.CompareNoCase(konto.m_gruppe) == 0 && dir.GetAt(i).m_art == konto.m_art)
            filter.m_konten.Add(DWORD(dir.GetAt(i).m_nummer));
    filter.m_titel.Format("<h1>%s '%s'  %s", LoadStringId(kKontengruppe).GetString(), konto.m_gruppe.GetString(),
                          GetReportZeitraum().GetCaption().GetString());
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kSystemjournal, 0);
}

// Prints what is on the page: the line chart prints itself, while pie and list share one page of a
// print job.
void CStatistikDlg::OnDrucken()
{
    CString titel;
    if (IsDistribution())
        titel.Format("%s %s", KontoText().GetString(), GetReportZeitraum().GetCaption().GetString());
    else
        titel.Format("%s %04d", KontoText().GetString(), StatistikJahr);
    CString text;
    // The data file's name is added, so printouts from different files can be told apart.
    text.Format("%s  (%s)", titel.GetString(), GetCurrentDataFileBase().GetString());
    if (!IsDistribution()) {
        m_linie.Print(text, 0);
        return;
    }
    CPrintJob job;
    if (!job.StartDoc(this, "Statistik") || !job.NewPage())
        return;
    int left = 10, top = 10, right = 10, bottom = 10;
    GetOptionTable().GetDruckRand(left, top, right, bottom);
    const CRect area = job.GetPageMetrics(left, top, right, bottom);
    const int w = area.Width();
    // The title is needed on paper only and is removed again after printing, so the pie on the
    // screen stays without one.
    m_torte.SetTitle(text);
    m_torte.PrintChart(job, CRect(area.left, area.top, area.left + w * 65 / 100, area.bottom));
    m_torte.SetTitle("");
    // The pie takes 65 percent of the width, a gap 5 and the list the rest: with a width of 2000
    // the pie ends at 1300 and the list starts at 1400, both counted from the left margin.
    m_liste.PrintList(job, area.left + w * 65 / 100 + w / 20, area.top, area.right, area.bottom);
    job.EndDoc();
}
