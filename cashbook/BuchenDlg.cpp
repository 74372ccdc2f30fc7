#include "cashbook/BuchenDlg.h"

#include <algorithm>
#include <cstdlib>

#include "cashbook/Buchung.h"
#include "controls/ColumnWnd.h"
#include "controls/ListSupport.h"
#include "controls/MetroBarCtrl.h"
#include "controls/NewListCtrl6.h"
#include "controls/PopupCmdList.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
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

int g_BuchenModus = 0;
int g_Finanzkonto = 0;
int g_LetztesBankkonto = 0;
int g_LetztesSonstigesKonto = 0;

namespace {

constexpr int32_t kOptKassenkonto = 4;
constexpr int32_t kOptUmsatzsteuer = 5;
constexpr int32_t kOptKostenstelle = 6;
constexpr int32_t kOptLetztesBankkonto = 25;
constexpr int kListNumber = 2;          // "ListWidth2"
constexpr UINT kFirstTitle = 4192;      // title of column kind 0
constexpr int kDokumentStatus = 21;     // symbol of a booking with a document
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;

/// A booking's date may lower the earliest date: a valid date or none.
bool CountsForEarliest(const CDatum& d)
{
    if (!d.IsSet())
        return true;
    return d.GetMonth() >= 1 && d.GetMonth() <= 12 && d.GetYear() <= 2100;
}

}  // namespace

BEGIN_MESSAGE_MAP(CBuchenDlg, CBasicDlg)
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
    ON_COMMAND(ID_BUCHEN_BEARBEITEN, &CBuchenDlg::OnBearbeiten)
    ON_NOTIFY(NM_DBLCLK, IDC_BUCHEN_LIST, &CBuchenDlg::OnListDblClk)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CBuchenDlg::CBuchenDlg() : CBasicDlg(IDD_BUCHEN_PAGE)
{
    AddBarCommand(ID_BUCHEN_ZEITRAUM, kBarTextOnly, 0);
    AddBarCommand(0);
    AddBarCommand(ID_BUCHEN_ANSICHT, kBarTextOnly | kBarRightGroup, 0);
    AddBarCommand(0, kBarRightGroup, 0);
    AddBarCommand(kFullScreen, kBarRightGroup, 1);
    AddBarCommand(kAbout, kBarRightGroup, 1);

    const COptionTable& options = GetOptionTable();
    m_schalter.ust = options.GetInt(kOptUmsatzsteuer, 1) != 0;
    m_schalter.kosten = options.GetInt(kOptKostenstelle, 0) != 0;
    if (g_LetztesBankkonto == 0)
        g_LetztesBankkonto = options.GetInt(kOptLetztesBankkonto, 0);
    CStammdaten settings;
    m_schalter.beleg = settings.ReadGlobalInt("ColBeleg", 1) != 0;
    m_kurzesDatum = settings.ReadGlobalInt("ShortDate", 1) != 0;
    m_schalter.text = settings.ReadGlobalInt("ColText", 1) != 0;
    m_schalter.netto = settings.ReadGlobalInt("ColNetto", 1) != 0;
    m_paging = 1;
}

CBuchenDlg::~CBuchenDlg() = default;

CNewListCtrl6* CBuchenDlg::GetList() const
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl6*>(GetDlgItem(IDC_BUCHEN_LIST)) : nullptr;
}

CColumnWnd* CBuchenDlg::GetSummen() const
{
    return GetSafeHwnd() ? dynamic_cast<CColumnWnd*>(GetDlgItem(IDC_BUCHEN_SUMMEN)) : nullptr;
}

CHtmlTextCtrl* CBuchenDlg::GetMarkupCtrl(UINT id) const
{
    return GetSafeHwnd() ? dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(int(id))) : nullptr;
}

int CBuchenDlg::FindSpalte(int kind) const
{
    const auto it = std::find(m_arten.begin(), m_arten.end(), kind);
    return it == m_arten.end() ? -1 : int(it - m_arten.begin());
}

BOOL CBuchenDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    SetCommandMenu(ID_BUCHEN_ANSICHT, IDR_BUCHEN_ANSICHT_MENU);
    if (CNewListCtrl6* list = GetList()) {
        StripControlBorder(list, 0);
        list->m_colorPrefixes = TRUE;
    }
    if (CColumnWnd* summen = GetSummen()) {
        if (CNewListCtrl6* list = GetList())
            list->m_pColumnWnd = summen;
        summen->m_fontSize = std::min(CNewListCtrl6::GetListFontSize(), 100);
    }
    if (CHtmlTextCtrl* caption = GetMarkupCtrl(IDC_BUCHEN_CAPTION)) {
        caption->m_showArrows = TRUE;
        caption->m_fontSize = DpiUnscale(140, 120);
    }
    if (CHtmlTextCtrl* link = GetMarkupCtrl(IDC_BUCHEN_KONTO)) {
        link->m_fontSize = DpiUnscale(120, 110);
        link->m_sideStrip = UINT(GetDesignId(3));
        link->m_sideSymbolSize = 16;
        if (g_BuchenModus == 0)
            link->ShowWindow(SW_HIDE);
    }
    if (CHtmlTextCtrl* hinweis = GetMarkupCtrl(IDC_BUCHEN_HINWEIS))
        hinweis->m_textColor = RGB(0x46, 0x46, 0x46);
    SetupHinweis();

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
    const int32_t zuletzt = g_BuchenModus == 1 ? g_LetztesBankkonto : g_LetztesSonstigesKonto;
    g_Finanzkonto = CBuchenZeile::SelectKonto(g_BuchenModus, zuletzt, kasse, GetKontenVerzeichnis());
}

void CBuchenDlg::SetupColumns()
{
    CArray<int> defaults;
    for (int k = 0; k < kSpaltenArten; ++k)
        defaults.Add(int(CBuchenZeile::GetBreite(k, m_kurzesDatum)));
    CArray<int> stored;
    CStammdaten().GetListWidths(kListNumber, stored, defaults);
    for (int k = 0; k < kSpaltenArten && k < stored.GetSize(); ++k)
        m_breiten[k] = UINT(std::max(0, stored[k]));

    m_arten = CBuchenZeile::GetSpalten(m_schalter);
    m_spaltenBreiten.RemoveAll();
    for (int k : m_arten)
        m_spaltenBreiten.Add(m_breiten[k]);
    m_saldoSpalte = FindSpalte(kSaldo);
    m_textSpalte = FindSpalte(kText);

    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    list->SetColumnCount(int(m_arten.size()));
    list->m_imageColumn = FindSpalte(kBeleg);   // the document symbol beside the receipt number
    for (int c = 0; c < int(m_arten.size()); ++c) {
        const int kind = m_arten[size_t(c)];
        int format = LVCFMT_RIGHT;
        if (kind == kDatum || kind == kText)
            format = LVCFMT_LEFT;
        else if (kind == kMwSt || kind == kKonto || kind == kKosten)
            format = LVCFMT_CENTER;
        list->SetColumnById(c, kFirstTitle + UINT(kind), format, c == 0 ? kSortDate : kSortText);
    }
    list->SetColumnWidthsArray(m_textSpalte, m_spaltenBreiten);
}

void CBuchenDlg::FillList()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    const CZeitraum& zeitraum = GetReportZeitraum();
    m_anfangsSaldo = GetKontenVerzeichnis().Get(g_Finanzkonto).m_anfangsbestand;

    list->SetRedraw(FALSE);
    list->m_store.ClearRows();
    list->m_store.AddRow("", -1, 0, -1);
    if (m_textSpalte >= 0) {
        CDatum vortag = zeitraum.GetFrom();
        if (vortag.IsSet())
            vortag.SubDays(1);
        CString text;
        FormatStringId(text, 150, FormatDatum(vortag));
        list->m_store.SetText(0, m_textSpalte, text);
    }

    CDatum earliest = GetToday();
    CBuchung d;
    while (d.ReadNext()) {
        if (d.m_finanzkonto != g_Finanzkonto && d.m_gegenkonto != g_Finanzkonto)
            continue;
        if (d.m_datum.IsBefore(earliest) && CountsForEarliest(d.m_datum))
            earliest = d.m_datum;
        if (zeitraum.Contains(d.m_datum)) {
            FillRow(d, -1);
        } else if (!d.m_datum.IsSet() || d.m_datum.IsBefore(zeitraum.GetFrom())) {
            CBuchungInfo info;
            d.GetInfo(g_Finanzkonto, info);
            m_anfangsSaldo += info.m_brutto;
        }
    }
    m_anfangsDatum = earliest;
    if (m_anfangsDatum.IsSet())
        m_anfangsDatum.SubDays(1);

    list->m_store.SortByData(&CBuchenDlg::CompareRows);
    if (m_saldoSpalte >= 0)
        list->m_store.SetText(0, m_saldoSpalte, FormatBetrag(m_anfangsSaldo));
    list->SyncItemCount();
    list->SetRedraw(TRUE);
    list->Invalidate();
}

int CBuchenDlg::FillRow(const CBuchung& b, int row)
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return -1;
    CBuchungInfo i;
    b.GetInfo(g_Finanzkonto, i);
    for (int c = 0; c < int(m_arten.size()); ++c) {
        const CString text = CBuchenZeile::FormatZelle(m_arten[size_t(c)], b, i, m_kurzesDatum);
        if (c == 0) {
            if (row < 0)
                row = list->m_store.AddRow(text, i.m_symbol, b.GetId(), -1);
            else {
                list->m_store.SetText(row, 0, text);
                list->m_store.SetRowImage(row, i.m_symbol < 0 ? 0u : UINT(i.m_symbol + 1));
            }
            if (row < 0)
                return -1;
            continue;
        }
        list->m_store.SetText(row, c, text);
        if (m_arten[size_t(c)] == kBeleg)
            list->m_store.SetSecondImage(row, b.GetDokument().IsEmpty() ? 0u : UINT(kDokumentStatus + 1));
    }
    list->m_store.SetItemData(row, b.GetId());
    list->m_store.SetItemData2(row, CBuchenZeile::GetSortKey(b, i));
    list->m_store.SetRowColor(row, GetMarkColor(b.m_markierung));
    if (list->IsWindowVisible())
        list->RedrawItems(row, row);
    return row;
}

void CBuchenDlg::UpdateSalden()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    const int n = list->m_store.GetRowCount();
    int32_t saldo = 0;
    if (n > 0 && m_saldoSpalte >= 0)
        saldo = CBuchenZeile::ReadZahl(list->GetPlainText(0, m_saldoSpalte));
    const int ein = FindSpalte(kEinnahmen);
    const int aus = FindSpalte(kAusgaben);

    list->SetRedraw(FALSE);
    for (int r = 1; r < n; ++r) {
        const CString einText = list->GetPlainText(r, ein);
        if (!einText.IsEmpty())
            saldo += CBuchenZeile::ReadZahl(einText);
        else
            saldo -= CBuchenZeile::ReadZahl(list->GetPlainText(r, aus));
        if (m_saldoSpalte >= 0)
            list->m_store.SetText(r, m_saldoSpalte, FormatBetrag(saldo));
    }
    list->SetRedraw(TRUE);
    list->Invalidate();

    CColumnWnd* summen = GetSummen();
    if (!summen)
        return;
    for (int c = 0; c < CColumnWnd::kMaxColumns; ++c)
        summen->m_texts[c].Empty();
    if (m_saldoSpalte >= 0)
        summen->m_texts[m_saldoSpalte] = "<b>" + FormatBetrag(saldo);
    for (int kind : {kEinnahmen, kAusgaben, kUSt, kVSt, kEinNetto, kAusNetto}) {
        const int c = FindSpalte(kind);
        if (c < 0)
            continue;
        const int32_t s = list->SumColumn(c, FALSE);
        summen->m_texts[c] = s != 0 ? "<b>" + FormatBetrag(s) : CString();
    }
    summen->m_texts[0] = "<b>" + LoadStringId(149);
    summen->Invalidate();
    summen->UpdateWindow();
}

int CBuchenDlg::InsertRow(const CBuchung& b)
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return -1;
    CZeitraum& zeitraum = GetReportZeitraum();
    if (!zeitraum.Contains(b.m_datum)) {
        const int monat = b.m_datum.GetMonth(), jahr = b.m_datum.GetYear();
        zeitraum.SetFrom(CDatum(1, monat, jahr));
        zeitraum.SetTo(CDatum(CDatum::MonthLength(monat, jahr), monat, jahr));
        UpdateCaption();
        FillList();
        UpdateSalden();
        const int row = list->m_store.FindItemData(b.GetId());
        if (row >= 0)
            list->EnsureVisible(row, TRUE);
        return row;
    }

    const int belegSpalte = FindSpalte(kBeleg);
    const int n = list->m_store.GetRowCount();
    int p = 0;
    for (; p < n; ++p) {
        CDatum d;
        if (d.ParseUserFormat(list->GetPlainText(p, 0)) && m_kurzesDatum) {
            const int jahr = zeitraum.GetFrom().GetYear();
            d = CDatum(std::min(d.GetDay(), CDatum::MonthLength(d.GetMonth(), jahr)), d.GetMonth(), jahr);
        }
        if (!d.IsSet())
            continue;
        if (d.IsAfter(b.m_datum))
            break;
        if (d == b.m_datum && belegSpalte >= 0 && b.m_belegnummer > 0) {
            const CString beleg = list->GetPlainText(p, belegSpalte);
            if (!beleg.IsEmpty() && std::atoi(beleg.GetString()) > b.m_belegnummer)
                break;
        }
    }
    list->m_store.AddRow("", -1, b.GetId(), p);
    FillRow(b, p);
    list->SyncItemCount();
    list->EnsureVisible(p, TRUE);
    UpdateSalden();
    return p;
}

bool CBuchenDlg::CompareRows(const CListRowStore& store, int a, int b)
{
    return CompareRowsByOrderKey(store, a, b);
}

void CBuchenDlg::UpdateCaption()
{
    const CKontoInfo konto = GetKontenVerzeichnis().Get(g_Finanzkonto);
    const CString name = konto.m_bezeichnung.IsEmpty() ? FormatKontonummer(g_Finanzkonto) : konto.m_bezeichnung;
    CString text;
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
    CNewListCtrl6* list = GetList();
    CUIntArray breiten;
    breiten.Copy(m_spaltenBreiten);
    if (!list || !list->GetColumnWidths(breiten))
        return;
    for (int c = 0; c < breiten.GetSize() && c < int(m_arten.size()); ++c)
        m_breiten[m_arten[size_t(c)]] = breiten[c];
    CArray<int> alle;
    for (UINT w : m_breiten)
        alle.Add(int(w));
    CStammdaten().SetListWidths(kListNumber, alle);
}

void CBuchenDlg::OnLeave()
{
    // The next page is built before this one goes: it reads what is stored now.
    StoreState();
    CBasicDlg::OnLeave();
}

void CBuchenDlg::OnDestroy()
{
    StoreState();
    CBasicDlg::OnDestroy();
}

void CBuchenDlg::Rebuild()
{
    SetupColumns();
    FillList();
    UpdateSalden();
}

void CBuchenDlg::Reload()
{
    UpdateCaption();
    FillList();
    UpdateSalden();
}

void CBuchenDlg::ToggleSwitch(bool& value, const char* key)
{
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
    bool changed = false;
    if (caption->m_pressedArrow >= 0) {
        changed = GetReportZeitraum().Step(caption->m_pressedArrow == 1);
    } else {
        POINT at;
        caption->GetLinkPopupPoint(&at, 0, FALSE);
        changed = GetReportZeitraum().ShowMenu(this, kZeitraumMenuQuarters | kZeitraumMenuDialog, at.x, at.y);
    }
    if (changed)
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
        if (CBuchenZeile::IsKontoDesModus(g_BuchenModus, k.m_art, k.m_nummer, kasse))
            choice.AddItem(FormatKontonummer(k.m_nummer) + " " + k.m_bezeichnung, k.m_symbol, DWORD(k.m_nummer));
    }
    if (choice.GetCount() == 0)
        return;
    POINT at;
    link->GetLinkPopupPoint(&at, 0, TRUE);
    int32_t nummer = g_Finanzkonto;
    if (!choice.ChooseItem(nummer, this, 0, UINT(GetDesignId(3)), at.x, at.y))
        return;
    g_Finanzkonto = nummer;
    UpdateKontoLink();
    FillList();
    UpdateCaption();
    UpdateSalden();
    if (g_BuchenModus == 1)
        g_LetztesBankkonto = nummer;
    else
        g_LetztesSonstigesKonto = nummer;
}

void CBuchenDlg::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    PostMessage(WM_COMMAND, ID_BUCHEN_ANZEIGEN, 0);
    *pResult = 0;
}

void CBuchenDlg::OnAnzeigen()
{
    CNewListCtrl6* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    const DWORD id = row >= 0 ? list->GetRowData(row) : 0;
    CBuchung b;
    if (id == 0 || !GetMainStore().LoadRecord(b, id))
        return;
    bool bearbeiten = false;
    if (b.ShowCard(this, g_Finanzkonto, &bearbeiten) && GetMainStore().SaveRecord(b)) {
        FillRow(b, row);
        UpdateSalden();
    }
    // "Bearbeiten" on the card: the same row goes on to the entry dialog.
    if (bearbeiten)
        PostMessage(WM_COMMAND, ID_BUCHEN_BEARBEITEN, 0);
}

// ---- several bookings at once ----------------------------------------------

void CBuchenDlg::OnBearbeiten()
{
    // Several rows: the series dialog. One row goes to the entry dialog
    // through the single-booking edit.
    if (EditMarkierte())
        return;
}

bool CBuchenDlg::EditMarkierte()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return false;
    CDWordArray ids;
    int pos = -1;
    for (int row = list->GetNextSelected(nullptr); row >= 0; row = list->GetNextSelected(&pos)) {
        pos = row;
        const DWORD id = list->GetRowData(row);
        bool known = false;
        for (int i = 0; i < ids.GetSize() && !known; ++i)
            known = ids.GetAt(i) == id;
        if (!known)
            ids.Add(id);
    }
    if (ids.GetSize() < 2)
        return false;
    if (!m_editMarkierte || !m_editMarkierte(ids, this))
        return true;
    FillList();
    UpdateSalden();
    int first = -1;
    for (int row = 0; row < list->m_store.GetRowCount(); ++row) {
        const DWORD id = list->GetRowData(row);
        for (int i = 0; i < ids.GetSize(); ++i) {
            if (ids.GetAt(i) != id || id == 0)
                continue;
            list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            if (first < 0)
                first = row;
        }
    }
    if (first >= 0)
        list->EnsureVisible(first, FALSE);
    list->Invalidate();
    return true;
}
