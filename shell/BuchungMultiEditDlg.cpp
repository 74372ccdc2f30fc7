/*
 * Edits several bookings at once. AddBuchung is called for each booking before the dialog opens
 * and reduces them to one common state, in which a special value marks a field that differs. The
 * dialog shows that state, and OnOK checks it. After IDOK, ApplyToBuchung runs for each booking
 * and writes only fields with a definite value, so a field left undecided keeps its own value in
 * each booking. The document has a separate flag for "differs", because an empty path already
 * means "no document". CSeriesEdit connects the dialog to the booking operations.
 */
#include "shell/BuchungMultiEditDlg.h"

#include <memory>

#include "cashbook/BuchungOps.h"

#include "cashbook/Buchung.h"
#include "cashbook/BuchungFragen.h"
#include "cashbook/Festschreibung.h"
#include "cashbook/KontoText.h"
#include "controls/DesignTable.h"
#include "controls/ImagelistButton.h"
#include "controls/ListSupport.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/HtmlTextCtrl.h"
#include "evaluations/PreviewDlg.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "platform/Dc.h"
#include "resources/resource.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/MarkierungWahl.h"
#include "shell/ScanDlg.h"
#include "shell/KontenAuswahlDlg.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

#include <vector>

namespace {

constexpr COLORREF kTextAufHell = RGB(20, 20, 20);
constexpr COLORREF kGrau = RGB(0x64, 0x64, 0x64);
constexpr int kBandBild = 30;   // symbol of the header band
constexpr UINT kMsgKeinDokument = 530;   // no PDF file on the clipboard

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

// Loads the country table on first use. While the table is empty, each call tries to load it
// again.
EuLandArray& EuLaender()
{
    EuLandArray& eu = GetEuLandArray();
    if (eu.GetSize() == 0)
        eu.Load();
    return eu;
}

/// The full path of a booking's document; "" when it has none.
CString DokumentPfad(const CBuchung& b)
{
    return b.m_dokument.IsEmpty() ? CString() : GetDocumentsPath(b.m_dokument);
}

}  // namespace

// Copying, showing and printing share one update handler and are enabled together. Most document
// commands carry the IDs of the entry dialog, because both dialogs use the same menu resources.
BEGIN_MESSAGE_MAP(BuchungMultiEditDlg, CNewDialog)
    ON_CBN_KILLFOCUS(IDC_MULTI_GEGENKONTO, &BuchungMultiEditDlg::OnKontoKillFocus)
    ON_EN_KILLFOCUS(IDC_MULTI_MWST, &BuchungMultiEditDlg::OnMwStKillFocus)
    ON_BN_CLICKED(IDC_MULTI_WAEHLEN, &BuchungMultiEditDlg::OnKontoWaehlen)
    ON_BN_CLICKED(IDC_MULTI_EULAND, &BuchungMultiEditDlg::OnEuLand)
    ON_BN_CLICKED(IDC_MULTI_MARKIERUNG, &BuchungMultiEditDlg::OnMarkierung)
    ON_BN_CLICKED(IDC_MULTI_DOKUMENT, &BuchungMultiEditDlg::OnDokumentMenu)
    ON_COMMAND(ID_MULTI_PDF_WAEHLEN, &BuchungMultiEditDlg::OnPdfWaehlen)
    ON_COMMAND(ID_BE_DOKUMENT_SCANNEN, &BuchungMultiEditDlg::OnDokumentScannen)
    ON_COMMAND(ID_BE_DOKUMENT_EINFUEGEN, &BuchungMultiEditDlg::OnDokumentEinfuegen)
    ON_UPDATE_COMMAND_UI(ID_BE_DOKUMENT_EINFUEGEN, &BuchungMultiEditDlg::OnUpdateDokumentEinfuegen)
    ON_COMMAND(ID_BE_DOKUMENT_KOPIEREN, &BuchungMultiEditDlg::OnDokumentKopieren)
    ON_UPDATE_COMMAND_UI(ID_BE_DOKUMENT_KOPIEREN, &BuchungMultiEditDlg::OnUpdateDokument)
    ON_COMMAND(ID_MULTI_DOKUMENT_ANZEIGEN, &BuchungMultiEditDlg::OnDokumentAnzeigen)
    ON_UPDATE_COMMAND_UI(ID_MULTI_DOKUMENT_ANZEIGEN, &BuchungMultiEditDlg::OnUpdateDokument)
    ON_COMMAND(ID_BE_DOKUMENT_DRUCKEN, &BuchungMultiEditDlg::OnDokumentDrucken)
    ON_UPDATE_COMMAND_UI(ID_BE_DOKUMENT_DRUCKEN, &BuchungMultiEditDlg::OnUpdateDokument)
    ON_BN_DOUBLECLICKED(IDC_MULTI_VORSCHAU, &BuchungMultiEditDlg::OnDokumentDoppelklick)
    ON_COMMAND(ID_MULTI_DOKUMENT_ENTFERNEN, &BuchungMultiEditDlg::OnDokumentEntfernen)
END_MESSAGE_MAP()

BuchungMultiEditDlg::BuchungMultiEditDlg(CWnd* parent, CBuchungFragen& fragen)
    : CNewDialog(IDD_BUCHUNG_MULTI, parent), m_fragen(fragen)
{
    m_ustAn = GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1);
}

// The first booking sets every field; each later one can only widen the period or turn a field
// into its "differs" value. That value is 0 for the other account, -2 for the EU country and -1
// for mark, VAT rate, finance account and kind. With rates 1900, 1900 and 700 the field goes 1900,
// 1900, -1 and then stays at -1, whatever follows.
void BuchungMultiEditDlg::AddBuchung(const CBuchung& b)
{
    ++m_anzahl;
    const CString dokument = DokumentPfad(b);
    if (m_anzahl == 1) {
        m_zeitraum.InitDMY(0, 0, 0, 0, 0, 0);
        m_zeitraum.SetFrom(b.m_datum);
        m_zeitraum.SetTo(b.m_datum);
        m_gegenkonto = b.m_gegenkonto;
        m_euLand = b.m_euLand;
        m_markierung = b.m_markierung;
        m_ustSatz = b.m_ustSatz;
        m_finanzkonto = b.m_finanzkonto;
        m_art = GetKontoArt(b.m_finanzkonto, b.m_betrag);
        m_dokument = dokument;
        m_dokumenteVerschieden = 0;
        return;
    }
    // The start never lies after the end, so one booking can move only one of the two. Days 10, 5
    // and 12 give 10 to 10, then 5 to 10, then 5 to 12.
    if (b.m_datum.IsBefore(m_zeitraum.GetFrom()))
        m_zeitraum.SetFrom(b.m_datum);
    else if (b.m_datum.IsAfter(m_zeitraum.GetTo()))
        m_zeitraum.SetTo(b.m_datum);
    if (m_gegenkonto > 0 && m_gegenkonto != b.m_gegenkonto)
        m_gegenkonto = 0;
    // The country needs -2 here because -1 is a real value: a booking without a country.
    if (m_euLand > -2 && m_euLand != b.m_euLand)
        m_euLand = -2;
    if (m_markierung > -1 && m_markierung != b.m_markierung)
        m_markierung = -1;
    if (m_ustSatz > -1 && m_ustSatz != b.m_ustSatz)
        m_ustSatz = -1;
    if (m_finanzkonto > -1 && m_finanzkonto != b.m_finanzkonto)
        m_finanzkonto = -1;
    // A kind of -1 from GetKontoArt says nothing about this booking and leaves the common kind
    // alone.
    const int32_t art = GetKontoArt(m_finanzkonto, b.m_betrag);
    if (art > -1 && art != m_art)
        m_art = -1;
    // Paths are compared without regard to case, as Windows treats file names. A booking without a
    // document differs from one that has a document, so this pair sets the flag too.
    if (!m_dokumenteVerschieden && dokument.CompareNoCase(m_dokument) != 0) {
        m_dokument.Empty();
        m_dokumenteVerschieden = 1;
    }
}

// Works on one booking at a time and returns whether a field really changed; a value the booking
// already has does not count. The document part may replace m_dokument by the path of the copy, so
// the calls for a series must go to the same dialog object.
bool BuchungMultiEditDlg::ApplyToBuchung(CBuchung& b)
{
    bool changed = false;
    // The account is written first, because the test for the kind below reads it from the booking
    // and must see the new one.
    if (m_gegenkonto >= 1 && m_gegenkonto != b.m_gegenkonto) {
        b.m_gegenkonto = m_gegenkonto;
        changed = true;
    }
    if (m_ustSatz >= 0 && m_ustSatz != b.m_ustSatz) {
        b.m_ustSatz = m_ustSatz;
        changed = true;
    }
    if (m_euLand >= 0 && m_euLand != b.m_euLand) {
        b.m_euLand = m_euLand;
        changed = true;
    }
    // Only income takes an EU country.
    if (GetKontoArt(b.m_gegenkonto, b.m_betrag) != 1 && b.m_euLand >= 0) {
        b.m_euLand = -1;
        changed = true;
    }
    if (m_markierung >= 0 && m_markierung != b.m_markierung) {
        b.m_markierung = m_markierung;
        changed = true;
    }
    // While the flag is set the user has chosen no common document, and each booking keeps its
    // own. A booking that already has the common one needs nothing either.
    if (m_dokumenteVerschieden || DokumentPfad(b).CompareNoCase(m_dokument) == 0)
        return changed;

    // The common document: a file outside the documents folder is copied
    // there once, under a free name; the following bookings take the copy.
    CString name;
    // With an empty path the name stays empty, and the assignment at the end takes the document
    // off the booking.
    if (!m_dokument.IsEmpty()) {
        name = GetFileNamePart(m_dokument);
        // A file that already lies in the documents folder is used in place. For C:\Scan\a.pdf the
        // first booking makes the copy.
        if (GetDocumentsPath(name).CompareNoCase(m_dokument) != 0) {
            const CString ziel = GetDocumentsPath("");
            // Another booking may use a file of that name, so the copy must not overwrite it.
            if (FileExists(GetDocumentsPath(name)))
                name = MakeUniqueName(ziel, name);
            if (!CopyFileOver(m_dokument, GetDocumentsPath(name)))
                return changed;   // the booking keeps its document
            // From here on the member names the copy. The next booking finds it inside the folder
            // and takes the same name instead of making a second copy.
            m_dokument = GetDocumentsPath(name);
        }
    }
    // The file goes with the last booking that names it, once this one is
    // stored without it (CBuchung::Save).
    if (!b.m_dokument.IsEmpty() && b.m_dokument.CompareNoCase(name) != 0)
        b.m_dokumentFrei = b.m_dokument;
    b.m_dokument = name;
    return true;
}

// The controls are connected and the account text is built before UpdateData(FALSE) shows the
// fields. The update methods for the link, the button and the preview come after that.
BOOL BuchungMultiEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // The preview has to be subclassed before UpdateDokument runs, which skips a preview without a
    // window.
    if (m_vorschau.SubclassDlgItem(IDC_MULTI_VORSCHAU, this)) {
        m_vorschau.ModifyStyle(0, WS_VSCROLL);
        m_vorschau.m_align = 1;
    }
    CString head;
    head.Format(Str(487), m_anzahl);
    SetDlgItemText(IDC_MULTI_ANZAHL, "<h1>" + head);
    if (auto* anzahl = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_MULTI_ANZAHL))) {
        anzahl->m_background = GetMarkColor(1);
        anzahl->m_textColor = kTextAufHell;
    }
    if (auto* bild = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_MULTI_BILD))) {
        bild->m_background = GetMarkColor(1);
        bild->SetImageIndex(kBandBild);
    }

    const int ustShow = m_ustAn ? SW_SHOW : SW_HIDE;
    GetDlgItem(IDC_MULTI_MWST_LABEL)->ShowWindow(ustShow);
    GetDlgItem(IDC_MULTI_MWST)->ShowWindow(ustShow);

    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    CString konto = Str(489);
    // A finance account of -1 means the bookings lie in different ones; the text of string 489
    // then stays and the symbol is not touched.
    if (m_finanzkonto >= 0) {
        konto.Format("%s %s", FormatKontonummer(m_finanzkonto).GetString(),
                     dir.Get(m_finanzkonto).m_bezeichnung.GetString());
        if (auto* symbol = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_MULTI_KONTO_BILD))) {
            symbol->m_background = m_areaColor;
            if (dir.Get(m_finanzkonto).m_symbol >= 0)
                symbol->SetImageIndex(dir.Get(m_finanzkonto).m_symbol);
        }
    }
    SetDlgItemText(IDC_MULTI_KONTO, "<h1>" + konto);
    // Without a start day or an open end there is no period to name, and a dash is shown.
    const bool datiert = m_zeitraum.GetFrom().GetStoredDay() > 0 || m_zeitraum.IsOpenEnd();
    SetDlgItemText(IDC_MULTI_ZEITRAUM, datiert ? m_zeitraum.GetCaption() : CString("-"));

    m_kontoCombo.SubclassDlgItem(IDC_MULTI_GEGENKONTO, this);
    for (int i = 0; i < dir.GetCount(); ++i)
        m_kontoCombo.AddEntry(dir.GetAt(i).m_nummer, dir.GetAt(i).m_bezeichnung);
    m_kontoCombo.FilterList("");
    // An account that is missing from the directory shows its bare number. When the accounts
    // differ, the field stays empty, and an empty field changes no account on OK.
    if (m_gegenkonto > 0)
        m_kontoText = dir.FindIndex(m_gegenkonto) >= 0 ? FormatKontoText(m_gegenkonto) : FormatKontonummer(m_gegenkonto);

    UpdateData(FALSE);
    UpdateEuLandVisibility();
    UpdateEuLandLink();
    UpdateMarkierungButton();
    UpdateDokument();
    GotoDlgCtrl(GetDlgItem(IDC_MULTI_GEGENKONTO));
    // FALSE tells Windows that the focus has been set here; TRUE would move it to the first
    // control.
    return FALSE;
}

void BuchungMultiEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MULTI_GEGENKONTO, m_kontoText);
    DDX_PercentOptional(pDX, IDC_MULTI_MWST, m_ustSatz);
}

// The band control only supplies the lower edge: the colour fills the full client width from the
// top down to it, with a line of one pixel below. Its window rectangle is in screen coordinates
// and has to be converted first.
void BuchungMultiEditDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    CNewDialog::DrawBackground(dc, clip);
    CWnd* band = GetDlgItem(IDC_MULTI_BAND);
    if (!band)
        return;
    CRect r, client;
    band->GetWindowRect(&r);
    ScreenToClient(&r);
    GetClientRect(&client);
    dc->FillSolidRect(0, 0, client.Width(), r.bottom, GetMarkColor(1));
    dc->FillSolidRect(0, r.bottom, client.Width(), 1, GetDesignColor(25));
}

// Without a country the caller's value comes back unchanged, so each caller decides whether the
// old rate stays or falls to 0. For a country with 2000 and 1000, an account whose m_euSatzArt is
// 1 gets 1000; another account, or one not in the directory, gets 2000.
int32_t BuchungMultiEditDlg::EuLandSatz(int32_t konto, int32_t ohneLand) const
{
    if (m_euLand < 0)
        return ohneLand;
    const EuItem& land = EuLaender().FindById(m_euLand);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    const bool ermaessigt = dir.FindIndex(konto) >= 0 && dir.Get(konto).m_euSatzArt == 1;
    return ermaessigt ? land.m_ermaessigt : land.m_standard;
}

// The text is compared with the one before the read, so merely tabbing through the field does not
// replace a rate typed by hand. An account taxed abroad keeps the present rate while no country is
// chosen.
void BuchungMultiEditDlg::OnKontoKillFocus()
{
    const CString alt = m_kontoText;
    if (!UpdateField(IDC_MULTI_GEGENKONTO) || m_kontoText == alt)
        return;
    if (const CKontoInfo* konto = ReadKontoField(m_kontoText, m_gegenkonto)) {
        m_ustSatz = konto->m_euUstAnderesLand ? EuLandSatz(m_gegenkonto, m_ustSatz) : konto->m_ustSatz;
        UpdateField(IDC_MULTI_GEGENKONTO, FALSE);
        UpdateField(IDC_MULTI_MWST, FALSE);
    }
    UpdateEuLandVisibility();
}

void BuchungMultiEditDlg::OnMwStKillFocus() { TakeLeftField(IDC_MULTI_MWST); }

void BuchungMultiEditDlg::OnKontoWaehlen()
{
    if (!UpdateData(TRUE))
        return;
    const CKontoInfo* konto = nullptr;
    if (!ChooseKontoField(this, m_gegenkonto, m_kontoText, konto))
        return;
    // Unlike on leaving the field, an account taxed abroad gets rate 0 here while no country is
    // chosen.
    if (konto)
        m_ustSatz = konto->m_euUstAnderesLand ? EuLandSatz(m_gegenkonto, 0) : konto->m_ustSatz;
    UpdateEuLandVisibility();
    UpdateData(FALSE);
}

// The link needs three things: VAT switched on, an income account (kind 1), and that account taxed
// at another EU country's rate. It has to run again after the account changes.
void BuchungMultiEditDlg::UpdateEuLandVisibility()
{
    bool eu = false;
    if (m_gegenkonto > 0 && m_ustAn) {
        const CKontoInfo konto = GetKontenVerzeichnis().Get(m_gegenkonto);
        eu = konto.m_art == 1 && konto.m_euUstAnderesLand;
    }
    if (CWnd* link = GetDlgItem(IDC_MULTI_EULAND))
        link->ShowWindow(eu ? SW_SHOW : SW_HIDE);
}

void BuchungMultiEditDlg::UpdateEuLandLink()
{
    CString text;
    if (m_euLand < 0)
        text.Format("<link><red>%s</red></link>", Str(437).GetString());
    else
        text.Format("<link>%s</link>", FormatEuLand(m_euLand).GetString());
    if (CWnd* link = GetDlgItem(IDC_MULTI_EULAND)) {
        link->SetWindowText(text);
        link->Invalidate();
    }
}

void BuchungMultiEditDlg::OnEuLand()
{
    if (!UpdateData(TRUE))
        return;
    EuLandArray& eu = EuLaender();
    CPopupCmdList menu;
    menu.AddItemById(437, -1, 0);
    menu.AddSeparator();
    // Every country: the bookings may lie on both sides of a change.
    for (int i = 0; i < eu.GetSize(); ++i) {
        CString text;
        text.Format("%s (%s)", eu.GetAt(i).m_name.GetString(), eu.GetAt(i).m_code.GetString());
        menu.AddItem(text, -1, DWORD(eu.GetAt(i).m_index + 1));
    }
    POINT at{0, 0};
    if (auto* link = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_MULTI_EULAND)))
        link->GetLinkPopupPoint(&at, 0, FALSE);
    // Menu values are shifted by one, because 0 is the entry without a country. The country with
    // index 4 has the value 5, and choosing it gives 4 again; choosing 0 gives -1.
    int32_t value = m_euLand + 1;
    if (!menu.ChooseItem(value, this, 0, 0xFFFF, at.x, at.y))
        return;
    m_euLand = value - 1;
    // The rate follows the new country at once and replaces a typed one; without a country it
    // becomes 0.
    m_ustSatz = EuLandSatz(m_gegenkonto, 0);
    UpdateData(FALSE);
    UpdateEuLandLink();
}

void BuchungMultiEditDlg::OnMarkierung()
{
    if (ChooseMarkierung(this, GetDlgItem(IDC_MULTI_MARKIERUNG), m_markierung))
        UpdateMarkierungButton();
}

void BuchungMultiEditDlg::UpdateMarkierungButton() { ShowMarkierung(GetDlgItem(IDC_MULTI_MARKIERUNG), m_markierung); }

void BuchungMultiEditDlg::UpdateDokument()
{
    // The name beside the link; the preview shows the first page.
    CString text;
    if (!m_dokument.IsEmpty())
        text = "<b>" + GetFileNamePart(m_dokument);
    else
        text = "<gray>" + Str(m_dokumenteVerschieden ? 4544 : 4543);
    if (CWnd* area = GetDlgItem(IDC_MULTI_DOKUMENT_NAME)) {
        area->SetWindowText(text);
        area->Invalidate();
    }
    // Loading is skipped when the preview already shows this file.
    if (m_vorschau.GetSafeHwnd() && m_vorschau.m_fileName != m_dokument)
        m_vorschau.ShowFile(m_dokument);
}

// Clearing the flag makes the path binding for every booking in ApplyToBuchung. This holds for an
// empty path too, which then removes the documents.
void BuchungMultiEditDlg::SetDokument(const CString& pfad)
{
    m_dokument = pfad;
    m_dokumenteVerschieden = 0;
    UpdateDokument();
}

void BuchungMultiEditDlg::OnDokumentMenu()
{
    // Differing documents can still be taken away from all bookings.
    const bool mitDokument = !m_dokument.IsEmpty() || m_dokumenteVerschieden;
    POINT at{0, 0};
    if (auto* link = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_MULTI_DOKUMENT)))
        link->GetLinkPopupPoint(&at, 0, FALSE);
    // Both menus send their commands to this dialog; the full one is also needed for differing
    // documents because it holds the removal.
    TrackListContextMenu(mitDokument ? IDR_BE_DOKUMENT_MENU : IDR_BE_DOKUMENT_LEER_MENU, this, false, CPoint(at));
}

void BuchungMultiEditDlg::OnPdfWaehlen()
{
    if (!UpdateData(TRUE))
        return;
    CString path;
    if (ChooseBelegPdf(path))
        SetDokument(path);
}

void BuchungMultiEditDlg::OnDokumentScannen()
{
    if (!UpdateData(TRUE))
        return;
    const CString path = ScanDocument(this);
    if (!path.IsEmpty())
        SetDokument(path);
}

void BuchungMultiEditDlg::OnDokumentEinfuegen()
{
    if (!UpdateData(TRUE))
        return;
    const CString path = GetClipboardFileName(this);
    if (path.IsEmpty()) {
        ShowHtmlMessageId(kMsgKeinDokument, MB_ICONEXCLAMATION);
        return;
    }
    SetDokument(path);
}

void BuchungMultiEditDlg::OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!GetClipboardFileName(this).IsEmpty());
}

void BuchungMultiEditDlg::OnDokumentKopieren()
{
    if (!m_dokument.IsEmpty())
        PutFilesOnClipboard(m_dokument, this);
}

// Differing documents leave the path empty, so these commands are grey although the full menu is
// open.
void BuchungMultiEditDlg::OnUpdateDokument(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_dokument.IsEmpty()); }

void BuchungMultiEditDlg::OnDokumentAnzeigen() { ShowPdfPreview(m_dokument, this); }

void BuchungMultiEditDlg::OnDokumentDrucken()
{
    if (!m_dokument.IsEmpty())
        m_vorschau.PrintDocument(this);
}

void BuchungMultiEditDlg::OnDokumentDoppelklick()
{
    // The choice is posted so that the file dialog opens only after the double-click has been
    // handled.
    if (m_dokument.IsEmpty())
        PostMessage(WM_COMMAND, ID_MULTI_PDF_WAEHLEN, 0);
    else
        OnDokumentAnzeigen();
}

// Not only the shown name is cleared: the flag falls as well, so OK takes the documents off all
// the bookings, even if they differed before.
void BuchungMultiEditDlg::OnDokumentEntfernen() { SetDokument(CString()); }

// Reads the fields, then checks account, VAT rate and EU country in this order. The account comes
// first because the country check depends on it, and a typed account that does not exist is
// created on the way. Each refusal leaves the dialog open, so EndDialog is reached only when all
// checks have passed.
void BuchungMultiEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The questions' dialogs open over this dialog.
    if (auto* ui = dynamic_cast<CBuchungFragenDlg*>(&m_fragen))
        ui->SetParent(this);
    // Field 0 stands for a refusal without a field to correct: it clears the marked control and
    // leaves the focus alone.
    auto refuse = [this](int field) {
        m_errorCtrlId = field;
        if (field != 0) {
            GotoDlgCtrl(GetDlgItem(field));
            GetDlgItem(field)->Invalidate();
        }
    };

    // Only the text decides. If it is empty the account stays 0, and ApplyToBuchung leaves each
    // booking its own.
    m_gegenkonto = 0;
    if (!m_kontoText.IsEmpty()) {
        int32_t nummer = 0;
        CString name;
        SplitKontoText(m_kontoText, nummer, name);
        // A known number is enough: the text is rebuilt from the directory, and whatever name was
        // typed beside it is ignored.
        if (nummer > 0 && GetKontenVerzeichnis().FindIndex(nummer) >= 0) {
            m_kontoText = FormatKontoText(nummer);
            m_gegenkonto = nummer;
        } else {
            // A kind that differs between the bookings proposes none the
            // record could not hold: the account dialog starts on Ausgabe.
            const int32_t art = m_art >= 0 ? m_art : int32_t(CKonto::ART_AUSGABE);
            const int32_t created = CreateKontoAfterAsking(nummer, name, art, m_fragen);
            // A negative result means that no account came about, so the typed text stays for
            // correction.
            if (created < 0) {
                refuse(IDC_MULTI_GEGENKONTO);
                return;
            }
            m_gegenkonto = created;
        }
        UpdateData(FALSE);
        UpdateEuLandVisibility();
    }
    if (!m_ustAn)
        m_ustSatz = 0;
    // -1 must pass, since it stands for rates that differ and are to be kept. So -1, 0 and 10000
    // are accepted, -2 and 10001 refused.
    if (m_ustSatz < -1 || m_ustSatz > 10000) {
        m_fragen.ShowMessageId(155, MB_ICONWARNING);
        refuse(IDC_MULTI_MWST);
        return;
    }
    if (m_gegenkonto > 0) {
        // A booking cannot have the same account on both sides. When the finance accounts differ
        // the value is -1 and this comparison does not apply.
        if (m_finanzkonto > 0 && m_finanzkonto == m_gegenkonto) {
            m_fragen.ShowMessageId(157, MB_ICONWARNING);
            refuse(IDC_MULTI_GEGENKONTO);
            return;
        }
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        if (const int i = dir.FindIndex(m_gegenkonto); i >= 0) {
            if (dir.GetAt(i).m_euUstAnderesLand) {
                // Both -1 and -2 are refused, because the rate of such an account depends on one
                // definite country.
                if (m_euLand < 0) {
                    m_fragen.ShowMessageId(453, MB_ICONINFORMATION);
                    refuse(0);
                    return;
                }
            } else if (m_euLand >= 0) {
                // A country left over from an earlier account choice is dropped, as this account
                // is not taxed abroad.
                m_euLand = -1;
            }
        }
    }
    m_errorCtrlId = 0;
    EndDialog(IDOK);
}

namespace {

/// The series dialog behind the operations' interface; it answers the
/// account creation of its OK with the program's questions.
class CSeriesEdit : public CBuchungMultiEdit
{
public:
    explicit CSeriesEdit(CWnd* parent) : m_fragen(parent), m_dlg(parent, m_fragen) {}
    void AddBuchung(const CBuchung& b) override { m_dlg.AddBuchung(b); }
    bool Run() override { return m_dlg.DoModal() == IDOK; }
    bool ApplyToBuchung(CBuchung& b) override { return m_dlg.ApplyToBuchung(b); }

private:
    // The order of these two members matters: the dialog keeps a reference to the questions, so
    // they must be built before it and destroyed after it.
    CBuchungFragenDlg m_fragen;
    BuchungMultiEditDlg m_dlg;
};

}  // namespace

void InstallBuchungMultiEdit()
{
    // Each series gets a new object, which the caller owns. It must live from the first AddBuchung
    // to the last ApplyToBuchung, because the common state is kept in its dialog.
    SetBuchungMultiEdit([](CWnd* parent) -> std::unique_ptr<CBuchungMultiEdit> {
        return std::make_unique<CSeriesEdit>(parent);
    });
}
