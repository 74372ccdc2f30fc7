/*
 * Shows one booking as a card and, in a second role, asks whether a file should be attached to it.
 * ShowCard and AttachDokument fill the dialog's fields before DoModal, and OnInitDialog turns them
 * into texts, images and buttons. The closing code carries the answer: IDOK means "edit" on the
 * card and "attach" in attach mode. A mark chosen on the card lives in the dialog until ShowCard
 * copies it into the booking. Nothing here saves the booking record, so that is left to the
 * caller.
 */
#include "cashbook/BuchenShowDlg.h"

#include "cashbook/CashbookServices.h"
#include "cashbook/Quittung.h"
#include "controls/DesignTable.h"
#include "controls/DruckDokumentBasis.h"
#include "controls/ImagelistButton.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/PopupCmdList.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/UiUtil.h"
#include "foundation/Workstation.h"
#include "platform/Dc.h"
#include "resources/resource.h"
#include "store/DataFile.h"

namespace {

constexpr UINT kStrBuchungDrucken = 478;
constexpr UINT kStrQuittung = 479;
// The texts of the four marks follow this id directly: mark 3 uses string 4523.
constexpr UINT kStrKeineMarkierung = 4520;
constexpr COLORREF kGrey = RGB(0x64, 0x64, 0x64);
constexpr int kDarkArea = 140;      // below it the labels keep the area's own text colour
constexpr int kRandRechts = 50;     // dialog units right of "Schliessen" without a document
constexpr int kDruckRand = 20;      // millimetres on every side

// The values start at 1 because OnDrucken uses 0 for "nothing chosen yet".
enum : DWORD { kWahlDrucken = 1, kWahlQuittung = 2 };

}  // namespace

BEGIN_MESSAGE_MAP(BuchenShowDlg, CNewDialog)
    ON_BN_CLICKED(IDC_SHOW_DOKUMENT, &BuchenShowDlg::OnDokument)
    ON_BN_CLICKED(IDC_SHOW_DRUCKEN, &BuchenShowDlg::OnDrucken)
    ON_BN_CLICKED(IDC_SHOW_MARKIEREN, &BuchenShowDlg::OnMarkieren)
    ON_BN_CLICKED(IDC_SHOW_HINZUFUEGEN, &BuchenShowDlg::OnHinzufuegen)
    ON_BN_CLICKED(3, &BuchenShowDlg::OnAbbrechen)
END_MESSAGE_MAP()

BuchenShowDlg::BuchenShowDlg(CWnd* parent) : CNewDialog(IDD_BUCHEN_SHOW, parent) {}

// The booking, document path, mark and attach mode must be set before the dialog opens, since they
// are read here once to build the card.
BOOL BuchenShowDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* betrag = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_SHOW_BETRAG)))
        betrag->m_textColor = kGrey;
    if (GetLuminance(m_areaColor) >= kDarkArea)
        m_insideTextColor = kGrey;
    if (auto* text = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(IDC_SHOW_TEXT)))
        text->m_selectable = TRUE;

    CBuchungKarte karte;
    karte.Build(m_buchung);
    SetDlgItemText(IDC_SHOW_DATUM, karte.m_datum);
    SetDlgItemText(IDC_SHOW_KONTO, karte.m_konto);
    SetImage(IDC_SHOW_KONTO_BILD, karte.m_kontoSymbol);
    SetDlgItemText(IDC_SHOW_ART, karte.m_art);
    SetDlgItemText(IDC_SHOW_BETRAG, karte.m_betrag);
    SetDlgItemText(IDC_SHOW_UST_SATZ, karte.m_ustSatz);
    SetDlgItemText(IDC_SHOW_UST, karte.m_ust);
    SetDlgItemText(IDC_SHOW_NETTO, karte.m_netto);
    SetDlgItemText(IDC_SHOW_GEGENKONTO, karte.m_gegenkonto);
    SetImage(IDC_SHOW_GEGEN_BILD, karte.m_gegenSymbol);
    SetDlgItemText(IDC_SHOW_TEXT, karte.m_text);
    // The card object ends with this method, so the print text is kept for a later DruckeBuchung.
    m_druckText = karte.m_druckText;

    ShowDokument();
    ShowMarkierung();
    // Attach mode swaps the buttons: the usual ones are hidden, and "add" and button 3 appear in
    // their place. Those two post IDOK and IDCANCEL, so both modes close by the same route.
    if (m_attachModus) {
        for (int id : {IDOK, IDCANCEL, int(IDC_SHOW_DRUCKEN), int(IDC_SHOW_MARKIEREN)})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
        for (int id : {int(IDC_SHOW_HINZUFUEGEN), 3})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_SHOW);
    }
    return TRUE;
}

// The symbol is an index into the shared symbol strip. A control that is missing or of another
// class is left alone.
void BuchenShowDlg::SetImage(UINT id, int32_t symbol)
{
    auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(int(id)));
    if (!image)
        return;
    image->m_bitmapId = GetSymbolStripId();
    image->SetImageIndex(symbol);
    image->Invalidate();
}

// With a path the view shows the file name. Without one the view is hidden and the window is
// narrowed to end just right of the close button.
void BuchenShowDlg::ShowDokument()
{
    CWnd* view = GetDlgItem(IDC_SHOW_DOKUMENT);
    if (!view)
        return;
    if (!m_dokumentPfad.IsEmpty()) {
        // A file that is not there leaves the view empty; a click anywhere
        // on it still tries the file.
        CString text;
        if (FileExists(m_dokumentPfad))
            text.Format("<b>%s</b>", GetFileNamePart(m_dokumentPfad).GetString());
        view->SetWindowText(text);
        view->Invalidate();
        return;
    }
    view->SetWindowText("");
    view->ShowWindow(SW_HIDE);
    CWnd* schliessen = GetDlgItem(IDCANCEL);
    if (!schliessen)
        return;
    // MapDialogRect converts horizontal dialog units in the right member; if it yields nothing,
    // the raw number serves as pixels.
    CRect rand(0, 0, kRandRechts, 0);
    MapDialogRect(&rand);
    if (rand.right <= 0)
        rand.right = kRandRechts;
    CRect knopf, fenster;
    schliessen->GetWindowRect(&knopf);
    GetWindowRect(&fenster);
    // Both rectangles are in screen coordinates, so the difference is a width: a button ending at
    // 400, a margin of 75 and a window starting at 100 give 375. The height stays, and the
    // position arguments are ignored because of SWP_NOMOVE.
    SetWindowPos(nullptr, 0, 0, knopf.right + rand.right - fenster.left, fenster.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Brings the button's colour in line with m_markierung, where 0 stands for no mark; called at the
// start and after each choice.
void BuchenShowDlg::ShowMarkierung()
{
    auto* knopf = dynamic_cast<CNewButtonCtrl2*>(GetDlgItem(IDC_SHOW_MARKIEREN));
    if (!knopf)
        return;
    // Without a mark the button keeps the design's own colour.
    knopf->m_fillColor = m_markierung > 0 ? GetMarkColor(m_markierung) : GetDesignColor(20);
    knopf->Invalidate();
}

// The base class paints first, so the strip and the frame lie on top of its background. The
// strip's colour depends on the booking's kind, not on the mark the user has set.
void BuchenShowDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    CNewDialog::DrawBackground(dc, clip);
    CWnd* streifen = GetDlgItem(IDC_SHOW_STREIFEN);
    if (!dc || !streifen)
        return;
    const int saved = dc->SaveDC();
    const CRect clipRect(clip);
    // An empty clip rectangle is not applied, because intersecting with it would suppress all the
    // drawing below.
    if (!clipRect.IsRectEmpty())
        dc->IntersectClipRect(&clipRect);
    CRect r;
    streifen->GetWindowRect(&r);
    ScreenToClient(&r);
    dc->FillSolidRect(&r, GetMarkColor(m_buchung.m_art == 1 ? 3 : 1));
    // The strip's last pixel column is painted over as a dividing line.
    dc->FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), GetDesignColor(6));
    // The document view as a page: a thin frame around it.
    CWnd* view = GetDlgItem(IDC_SHOW_DOKUMENT);
    if (view && view->IsWindowVisible()) {
        view->GetWindowRect(&r);
        ScreenToClient(&r);
        // The frame lies one pixel outside the control, which paints its own area. A view from x
        // 10 to 110 gets its vertical lines at 9 and 110.
        r.InflateRect(1, 1);
        const COLORREF line = GetDesignColor(6);
        dc->FillSolidRect(r.left, r.top, r.Width(), 1, line);
        dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, line);
        dc->FillSolidRect(r.left, r.top, 1, r.Height(), line);
        dc->FillSolidRect(r.right - 1, r.top, 1, r.Height(), line);
    }
    dc->RestoreDC(saved);
}

// Returns the screen position for a menu below the button, with the gap given in dialog units and
// mapped vertically. The control must exist, as its pointer is used without a test.
CPoint BuchenShowDlg::MenuPoint(UINT id, int gap)
{
    CRect r;
    GetDlgItem(int(id))->GetWindowRect(&r);
    CRect abstand(0, 0, 0, gap);
    MapDialogRect(&abstand);
    return CPoint(r.left, r.bottom + (abstand.bottom > 0 ? abstand.bottom : gap));
}

void BuchenShowDlg::OnOK()
{
    EndDialog(IDOK);   // "Bearbeiten": nothing to take over
}

// PDF files go to the viewer service, and without that service the click does nothing; other files
// are opened through the shell. Whether the file exists is not checked here.
void BuchenShowDlg::OnDokument()
{
    if (m_dokumentPfad.IsEmpty())
        return;
    if (!IsPdfDokument(m_dokumentPfad))
        OpenWithShell(m_dokumentPfad);
    else if (const auto& showPdf = GetCashbookServices().showPdf)
        showPdf(m_dokumentPfad, this);
}

void BuchenShowDlg::OnDrucken()
{
    CPopupCmdList menu;
    menu.AddItemById(kStrBuchungDrucken, -1, kWahlDrucken);
    menu.AddSeparator();
    menu.AddItemById(kStrQuittung, -1, kWahlQuittung);
    int32_t wahl = 0;
    const CPoint at = MenuPoint(IDC_SHOW_DRUCKEN, 2);
    if (!menu.ChooseItem(wahl, this, 0, 0xFFFF, at.x, at.y))
        return;
    if (wahl == kWahlDrucken)
        DruckeBuchung();
    else if (wahl == kWahlQuittung)
        DruckeQuittung();
}

void BuchenShowDlg::DruckeBuchung()
{
    CDruckDokumentBasis doc;   // text only: no pages of PDF files
    AddMarkupText(doc, m_druckText, kDruckRand, kDruckRand, kDruckRand, kDruckRand);
    doc.Print(false, this);
}

// The receipt is filled from a temporary booking that carries only date, text, amount and tax
// rate. The amount goes over without its sign, so an expense of -1190 becomes 1190.
void BuchenShowDlg::DruckeQuittung()
{
    CBuchung b;
    b.m_datum = m_buchung.m_datum;
    b.m_text = m_buchung.m_volltext;
    b.m_betrag = m_buchung.m_brutto < 0 ? -m_buchung.m_brutto : m_buchung.m_brutto;
    b.m_ustSatz = m_buchung.m_ustSatz;
    b.SendToQuittung(this);
}

void BuchenShowDlg::OnMarkieren()
{
    CPopupCmdList menu;
    menu.AddItemWithKey(kStrKeineMarkierung, RGB(255, 255, 255), 0);
    menu.AddSeparator();
    for (int32_t mark = 1; mark <= 4; ++mark)
        menu.AddItemWithKey(UINT(kStrKeineMarkierung + mark), GetMarkColor(mark), DWORD(mark));
    // Key 0 is a real choice here, "no mark", so the start value has to be one that no entry uses.
    // The chosen key is the mark itself.
    int32_t wahl = -1;   // no entry is the default
    const CPoint at = MenuPoint(IDC_SHOW_MARKIEREN, 0);
    if (!menu.ChooseItem(wahl, this, 0, 0, at.x, at.y))
        return;
    m_markierung = wahl;
    ShowMarkierung();
}

// Posting lets the click handler return before the dialog closes; the message then reaches OnOK
// like a press of the hidden button.
void BuchenShowDlg::OnHinzufuegen()
{
    PostMessage(WM_COMMAND, IDOK);
}

void BuchenShowDlg::OnAbbrechen()
{
    PostMessage(WM_COMMAND, IDCANCEL);
}

// Returns true when the booking has changed and the caller should save it. With \p bearbeiten the
// wish to edit is only reported and the entry dialog is left to the caller; with a null pointer it
// opens here.
bool CBuchung::ShowCard(CWnd* parent, int32_t konto, bool* bearbeiten)
{
    BuchenShowDlg dlg(parent);
    GetInfo(konto, dlg.m_buchung);
    dlg.m_buchung.m_euLand = m_euLand;   // the card names the country also without another country's rate
    // An empty name must stay empty rather than become the folder's path, because ShowDokument
    // recognises a missing document by the empty string.
    dlg.m_dokumentPfad = m_dokument.IsEmpty() ? CString() : GetDocumentsPath(m_dokument);
    dlg.m_markierung = m_markierung;
    const bool edit = dlg.DoModal() == IDOK;
    if (bearbeiten)
        *bearbeiten = edit;
    // The comparison has to come before the assignment below. The mark is taken over however the
    // card was closed, and before the entry dialog runs, so that dialog already works with the new
    // mark.
    const bool markiert = dlg.m_markierung != m_markierung;
    m_markierung = dlg.m_markierung;
    // Without a caller that goes on to the entry dialog, the card does.
    if (edit && !bearbeiten)
        return EditDialog(parent, 0) || markiert;
    return markiert;
}

// With a parent the user confirms on the card first; with null the file is attached without
// asking. On false the booking keeps its former document name.
bool CBuchung::AttachDokument(const CString& quelle, CWnd* parent)
{
    if (parent) {
        BuchenShowDlg dlg(parent);
        dlg.m_attachModus = TRUE;
        GetInfo(0, dlg.m_buchung);
        dlg.m_buchung.m_euLand = m_euLand;
        dlg.m_dokumentPfad = quelle;
        dlg.m_markierung = m_markierung;
        if (dlg.DoModal() != IDOK)
            return false;
    }
    CreateFolder(GetDocumentsFolder());
    // The copy may get another name when the file's own is taken, so the booking stores the name
    // of the target, not of the source. Only the bare name is kept; ShowCard adds the folder
    // again.
    const CString ziel = MakeUniquePath(GetDocumentsPath(GetFileNamePart(quelle)));
    if (!CopyFileOver(quelle, ziel))
        return false;
    m_dokument = GetFileNamePart(ziel);
    return true;
}
