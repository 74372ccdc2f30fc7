/*
 * Edits a single booking in a dialog and runs the loop that enters new ones. A caller hands the
 * booking in with LoadBuchung, shows the dialog and, after IDOK, takes the values back with
 * StoreInto. The amount is held without its sign in m_betrag, and the side, income or expense, in
 * the global AusgabeGewaehlt, so the two belong together. Fields are taken over as the focus
 * leaves them, and OnOK reads them all again and has CEingabePruefung check them before the dialog
 * closes. EnterNewBuchungen repeats this cycle, stores each booking and derives the next from it.
 */
#include "shell/BuchenEditDlg.h"

#include "banking/BankingItem.h"
#include "banking/UmsatzBuchen.h"
#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/BuchungFragen.h"
#include "cashbook/EingabePruefung.h"
#include "cashbook/Festschreibung.h"
#include "cashbook/KontoText.h"
#include "cashbook/SplittenDlg.h"
#include "controls/DesignTable.h"
#include "controls/ImagelistButton.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewButtonCtrl2.h"
#include "controls/NewCheckBox.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/UniCalendarDlg.h"
#include "dialogs/UniRechnerDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Stammdaten.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "platform/Dc.h"
#include "resources/resource.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/MarkierungWahl.h"
#include "shell/KontenAuswahlDlg.h"
#include "shell/KontoFelder.h"
#include "store/DataFile.h"
#include "store/EuLand.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

#include <cstdlib>

// 1 for an expense, 0 for income. Being global it outlasts the dialog, so a new booking with no
// amount yet opens on the side used last.
BOOL AusgabeGewaehlt = 0;

namespace {

constexpr COLORREF kTabEinnahme = RGB(194, 255, 204);
constexpr COLORREF kTabAusgabe = RGB(255, 200, 200);
constexpr int kRahmenBreite = 4;
constexpr COLORREF kTextAufHell = RGB(20, 20, 20);
constexpr COLORREF kSplitAusgabe = RGB(255, 214, 214);
constexpr COLORREF kSplitEinnahme = RGB(214, 255, 224);
constexpr int32_t kGrossbritannien = 26;   // listed for dates up to its exit
const CDatum kBrexit(31, 1, 2020);

/// \p c with every channel darkened by 20.
COLORREF Darker(COLORREF c)
{
    // Channels of 20 or less end at 0 instead of going negative: 200 becomes 180, 15 becomes 0.
    auto down = [](int v) { return v > 20 ? v - 20 : 0; };
    return RGB(down(GetRValue(c)), down(GetGValue(c)), down(GetBValue(c)));
}

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

}  // namespace

// Some entries are also reached without a click: OnInitDialog posts BN_CLICKED for
// IDC_BE_NAECHSTE, and PreTranslateMessage posts it for IDC_BE_WECHSEL.
BEGIN_MESSAGE_MAP(CBuchenEditDlg, CNewDialog)
    ON_BN_CLICKED(IDC_BE_TYP, &CBuchenEditDlg::OnTypTab)
    ON_CBN_KILLFOCUS(IDC_BE_KONTO, &CBuchenEditDlg::OnKontoKillFocus)
    ON_EN_KILLFOCUS(IDC_BE_BETRAG, &CBuchenEditDlg::OnBetragKillFocus)
    ON_EN_KILLFOCUS(IDC_BE_DATUM, &CBuchenEditDlg::OnEditKillFocus)
    ON_EN_KILLFOCUS(IDC_BE_BELEG, &CBuchenEditDlg::OnBelegKillFocus)
    ON_EN_SETFOCUS(IDC_BE_TEXT, &CBuchenEditDlg::OnTextSetFocus)
    ON_BN_CLICKED(IDC_BE_NAECHSTE, &CBuchenEditDlg::OnNaechsteBeleg)
    ON_COMMAND(ID_BE_KALENDER, &CBuchenEditDlg::OnKalender)
    ON_COMMAND(ID_BE_RECHNER, &CBuchenEditDlg::OnRechner)
    ON_BN_CLICKED(IDC_BE_WECHSEL, &CBuchenEditDlg::OnWechsel)
    ON_BN_CLICKED(IDC_BE_MARKIERUNG, &CBuchenEditDlg::OnMarkierung)
    ON_BN_CLICKED(IDC_BE_DOKUMENT, &CBuchenEditDlg::OnDokumentLink)
    ON_COMMAND(ID_BE_PDF_WAEHLEN, &CBuchenEditDlg::OnPdfWaehlen)
    ON_COMMAND(ID_BE_DOKUMENT_SCANNEN, &CBuchenEditDlg::OnDokumentScannen)
    ON_COMMAND(ID_BE_DOKUMENT_EINFUEGEN, &CBuchenEditDlg::OnDokumentEinfuegen)
    ON_UPDATE_COMMAND_UI(ID_BE_DOKUMENT_EINFUEGEN, &CBuchenEditDlg::OnUpdateDokumentEinfuegen)
    ON_COMMAND(ID_BE_DOKUMENT_KOPIEREN, &CBuchenEditDlg::OnDokumentKopieren)
    ON_UPDATE_COMMAND_UI(ID_BE_DOKUMENT_KOPIEREN, &CBuchenEditDlg::OnUpdateDokumentKopieren)
    ON_COMMAND(ID_BE_DOKUMENT_ANZEIGEN, &CBuchenEditDlg::OnDokumentAnzeigen)
    ON_COMMAND(ID_BE_DOKUMENT_DRUCKEN, &CBuchenEditDlg::OnDokumentDrucken)
    ON_BN_DOUBLECLICKED(IDC_BE_VORSCHAU, &CBuchenEditDlg::OnDokumentDoppelklick)
    ON_COMMAND(ID_BE_DOKUMENT_ENTFERNEN, &CBuchenEditDlg::OnDokumentEntfernen)
    ON_BN_CLICKED(IDC_BE_QUITTUNG, &CBuchenEditDlg::OnQuittung)
    ON_COMMAND(ID_BE_QUITTUNG_FERTIG, &CBuchenEditDlg::OnQuittungFertig)
    ON_BN_CLICKED(IDC_BE_SPLITTEN, &CBuchenEditDlg::OnSplitten)
    ON_BN_CLICKED(IDC_BE_KONTO_LINK, &CBuchenEditDlg::OnKontoWaehlen)
    ON_BN_CLICKED(IDC_BE_EULAND, &CBuchenEditDlg::OnEuLand)
    ON_EN_KILLFOCUS(IDC_BE_MWST, &CBuchenEditDlg::OnMwStKillFocus)
END_MESSAGE_MAP()

CBuchenEditDlg::CBuchenEditDlg(CWnd* parent, CBuchungFragen& fragen)
    : CNewDialog(IDD_BUCHEN_EDIT, parent),
      m_rahmenAusgabe(Darker(kTabAusgabe)),
      m_rahmenEinnahme(Darker(kTabEinnahme)),
      m_fragen(fragen)
{
    CStammdaten settings;
    m_autoTyp = settings.ReadGlobalInt("AutoChangeTyp", 1);
    m_ziffernblock = settings.ReadGlobalInt("Ziffernblock", 0);
    m_ustAn = GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1);
}

// Has to run before DoModal, because OnInitDialog builds the controls from these members. The sign
// of the amount is split off: -1500 becomes 1500 with AusgabeGewaehlt 1. An amount of 0 says
// nothing about the side and leaves it alone.
void CBuchenEditDlg::LoadBuchung(const CBuchung& b)
{
    m_id = b.GetId();
    m_datum = b.m_datum;
    m_belegnummer = b.m_belegnummer;
    m_ustSatz = b.m_ustSatz;
    m_text = b.m_text;
    m_finanzkonto = b.m_finanzkonto;
    m_gegenkonto = b.m_gegenkonto;
    m_euLand = b.m_euLand;
    m_markierung = b.m_markierung;
    m_lernen = b.m_regelLernen;
    m_splitRest = b.m_splitRest;
    m_splitVerbergen = b.m_splitVerbergen;
    m_dokument = b.m_pendingDokument;
    m_umsatzId = b.m_umsatzId;
    if (b.m_betrag != 0)
        AusgabeGewaehlt = b.m_betrag < 0;
    m_betrag = std::abs(b.m_betrag);
}

// Puts the sign back and copies the input into b, whose other fields keep their values. The result
// tells whether date, number, rate, text, accounts, amount or country differ. Marking, learning,
// split rest and the renumbering wish are copied too, but do not count as a change.
bool CBuchenEditDlg::StoreInto(CBuchung& b) const
{
    const int32_t betrag = AusgabeGewaehlt ? -m_betrag : m_betrag;
    // Compared before the assignments below, after which there would be no difference left to
    // find.
    const bool changed = b.m_datum != m_datum || b.m_belegnummer != m_belegnummer || b.m_ustSatz != m_ustSatz ||
                         b.m_text != m_text || b.m_finanzkonto != m_finanzkonto ||
                         b.m_gegenkonto != m_gegenkonto || b.m_betrag != betrag || b.m_euLand != m_euLand;
    b.m_datum = m_datum;
    b.m_belegnummer = m_belegnummer;
    b.m_ustSatz = m_ustSatz;
    b.m_text = m_text;
    b.m_finanzkonto = m_finanzkonto;
    b.m_gegenkonto = m_gegenkonto;
    b.m_betrag = betrag;
    b.m_euLand = m_euLand;
    b.m_markierung = m_markierung;
    b.m_regelLernen = m_lernen;
    b.m_splitRest = m_splitRest;
    b.m_nachfolgendeErhoehen = m_nachfolgendeErhoehen;
    return changed;
}

BOOL CBuchenEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    m_datumCtrl.SubclassDlgItem(IDC_BE_DATUM, this);
    if (m_vorschau.SubclassDlgItem(IDC_BE_VORSCHAU, this)) {
        m_vorschau.ModifyStyle(0, WS_VSCROLL);
        m_vorschau.m_align = 1;
    }

    const CKontoInfo finanz = GetKontenVerzeichnis().Get(m_finanzkonto);
    // The number at opening is kept, so that OnOK can give the checks both the old and the new
    // one.
    m_belegAlt = m_belegnummer;
    CString head;
    head.Format("<h1><b>%s %s", FormatKontonummer(m_finanzkonto).GetString(), finanz.m_bezeichnung.GetString());
    SetDlgItemText(IDC_BE_HEAD, head);

    if (auto* tab = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_BE_TYP))) {
        tab->m_colors[0] = kTabEinnahme;
        tab->m_colors[1] = kTabAusgabe;
        // Both tints are light: dark text on them in every design.
        tab->m_selectedText = kTextAufHell;
        tab->m_unselectedText = kTextAufHell;
    }
    if (auto* symbol = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_BE_SYMBOL)); symbol && finanz.m_symbol >= 0)
        symbol->SetImageIndex(finanz.m_symbol);
    m_betrag = std::abs(m_betrag);

    m_kontoCombo.SubclassDlgItem(IDC_BE_KONTO, this);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (int i = 0; i < dir.GetCount(); ++i)
        m_kontoCombo.AddEntry(dir.GetAt(i).m_nummer, dir.GetAt(i).m_bezeichnung);
    m_kontoCombo.FilterList("");
    // An account missing from the directory is shown by its number alone. Without a contra account
    // the field stays empty.
    if (m_gegenkonto > 0)
        m_kontoText = dir.FindIndex(m_gegenkonto) >= 0 ? FormatKontoText(m_gegenkonto) : FormatKontonummer(m_gegenkonto);

    const int ustShow = m_ustAn ? SW_SHOW : SW_HIDE;
    GetDlgItem(IDC_BE_MWST_LABEL)->ShowWindow(ustShow);
    GetDlgItem(IDC_BE_MWST)->ShowWindow(ustShow);
    UpdateMarkierungButton();

    // Id 0 means a booking not stored yet, for which the two closing buttons carry different
    // texts.
    if (m_id == 0) {
        SetDlgItemText(IDCANCEL, Str(159));
        SetDlgItemText(IDOK, Str(160));
    }
    if (m_umsatzBuchen) {
        // A transaction in another currency: its figure is named, the
        // amount is the user's in the book's currency, on the side of the
        // transaction.
        CBankingItem umsatz;
        CString hinweis;
        if (m_umsatzId != 0 && GetMainStore().LoadRecord(umsatz, DWORD(m_umsatzId))) {
            hinweis = GetFremdwaehrungsHinweis(umsatz);
            // With an amount of 0 LoadBuchung could not tell the side, so the sign of the bank
            // transaction decides it. This must happen before SetTyp is called below.
            if (!hinweis.IsEmpty() && m_betrag == 0 && umsatz.m_betrag != 0)
                AusgabeGewaehlt = umsatz.m_betrag < 0;
        }
        GrowForUmsatz(hinweis);
    }
    // Done after the button texts for a new booking are set, so that the bold tag goes in front of
    // the final text.
    CString ok = GetDlgItem(IDOK)->GetWindowTextString();
    SetDlgItemText(IDOK, "<b>" + ok);

    UpdateDokument();
    SetTyp(AusgabeGewaehlt);
    UpdateData(FALSE);

    const COptionTable& options = GetOptionTable();
    // A number is proposed unasked only for a new booking on the cash account, and only with the
    // option on. It is posted because OnNaechsteBeleg begins by reading the controls, which must
    // have been filled and initialised by then.
    if (m_id == 0 && options.GetKassenkonto() == m_finanzkonto && options.GetInt(OPT_BELEG_AUTOMATISCH, 0) != 0)
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_NAECHSTE, BN_CLICKED), 0);
    GotoDlgCtrl(GetDlgItem(IDC_BE_DATUM));
    // FALSE tells the dialog manager that the focus has been set here. TRUE would move it to the
    // first control.
    return FALSE;
}

// The contra account's number and the side are not exchanged here. The account field delivers only
// its text, which OnKontoKillFocus or the checks in OnOK turn into m_gegenkonto, and the side is
// kept by SetTyp.
void CBuchenEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BE_KONTO, m_kontoText);
    DDX_Text(pDX, IDC_BE_TEXT, m_text);
    DDX_Datum(pDX, IDC_BE_DATUM, m_datum);
    DDX_Percent(pDX, IDC_BE_MWST, m_ustSatz);
    const CString waehrung = GetWaehrung();
    DDX_BetragWithUnit(pDX, IDC_BE_BETRAG, m_betrag, waehrung);
    DDX_Belegnummer(pDX, IDC_BE_BELEG, m_belegnummer);
    DDX_CheckBox(pDX, IDC_BE_LERNEN, m_lernen);
}

// Reads all fields, lets the checks work on a copy in e and takes their results back. The dialog
// closes only if the checks pass.
void CBuchenEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CBuchungEingabe e;
    e.m_datum = m_datum;
    e.m_kontoText = m_kontoText;
    e.m_gegenkonto = m_gegenkonto;
    e.m_finanzkonto = m_finanzkonto;
    e.m_id = m_id;
    e.m_text = m_text;
    e.m_betrag = m_betrag;
    e.m_ustSatz = m_ustSatz;
    e.m_belegnummer = m_belegnummer;
    e.m_belegnummerAlt = m_belegAlt;
    e.m_splitRest = m_splitRest;
    e.m_euLand = m_euLand;
    e.m_ausgabe = AusgabeGewaehlt;
    // The questions' dialogs open over this dialog.
    if (auto* ui = dynamic_cast<CBuchungFragenDlg*>(&m_fragen))
        ui->SetParent(this);
    CEingabePruefung pruefung(e, m_fragen);
    const bool ok = pruefung.Run();
    // What the checks resolved stays, also after a refusal: a created
    // account, the normalised account text, the VAT rate, the text.
    m_kontoText = e.m_kontoText;
    m_gegenkonto = e.m_gegenkonto;
    m_text = e.m_text;
    m_ustSatz = e.m_ustSatz;
    m_euLand = e.m_euLand;
    m_nachfolgendeErhoehen = e.m_nachfolgendeErhoehen;
    // On refusal the dialog stays open and shows the values the checks have resolved. The field at
    // fault is remembered in m_errorCtrlId, gets the focus and is repainted.
    if (!ok) {
        UpdateData(FALSE);
        UpdateKontoControls();
        const int field = pruefung.GetFocus();
        m_errorCtrlId = field;   // 0: no field is at fault
        if (field != kFeldKeines) {
            GotoDlgCtrl(GetDlgItem(field));
            if (CWnd* w = GetDlgItem(field))
                w->Invalidate();
        }
        return;
    }
    m_errorCtrlId = 0;
    EndDialog(IDOK);
}

BOOL CBuchenEditDlg::PreTranslateMessage(MSG* pMsg)
{
    // The keypad shortcuts apply only with the "Ziffernblock" setting on. Returning TRUE swallows
    // the key, so that no "+" or "*" ends up in the field.
    if (m_ziffernblock && pMsg->message == WM_KEYDOWN) {
        // Bit 24 of lParam is the extended-key flag. It is set for the keypad's Enter and clear
        // for the main one, which therefore goes on to the base class.
        const bool extended = (pMsg->lParam & (1 << 24)) != 0;
        if (pMsg->wParam == VK_RETURN && extended) {
            // The keypad's Enter moves on like Tab, also out of the
            // account combo, whose edit is a child of the combo.
            CWnd* ctrl = CWnd::GetFocus();
            while (ctrl && ctrl->GetParent() && ctrl->GetParent() != this)
                ctrl = ctrl->GetParent();
            if (CWnd* next = ctrl ? GetNextDlgTabItem(ctrl) : nullptr)
                GotoDlgCtrl(next);
            return TRUE;
        }
        // Multiply and divide change the side, plus confirms. Both are posted as button clicks and
        // so take the same path as the mouse.
        if (pMsg->wParam == VK_MULTIPLY || pMsg->wParam == VK_DIVIDE) {
            PostMessage(WM_COMMAND, MAKEWPARAM(IDC_BE_WECHSEL, BN_CLICKED), 0);
            return TRUE;
        } else if (pMsg->wParam == VK_ADD) {
            PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return TRUE;
        }
    }
    return CNewDialog::PreTranslateMessage(pMsg);
}

// Moves the lower controls and enlarges the dialog by the same amount: 20 without a note, 40 with
// one. In the second case the check box itself goes down 20 to free the line for the note. The
// shifts are relative to the current positions, so a second call would add to the first.
void CBuchenEditDlg::GrowForUmsatz(const CString& hinweis)
{
    // Room for the check box above the buttons, and for the note above it.
    constexpr int kZeile = 20;
    const int mehr = hinweis.IsEmpty() ? kZeile : 2 * kZeile;
    const auto move = [this](int id, int dy) {
        CWnd* w = GetDlgItem(id);
        if (!w)
            return;
        CRect r;
        w->GetWindowRect(&r);
        // GetWindowRect delivers screen coordinates, while a child window is positioned in those
        // of its parent.
        ScreenToClient(&r);
        w->SetWindowPos(nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (int id : {IDOK, IDCANCEL, IDC_BE_QUITTUNG, IDC_BE_MARKIERUNG, IDC_BE_WECHSEL, IDC_BE_SPLITTEN, IDC_BOTTOM_BAR})
        move(id, mehr);
    CRect dlg;
    GetWindowRect(&dlg);
    SetWindowPos(nullptr, 0, 0, dlg.Width(), dlg.Height() + mehr, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame line above the buttons goes down with them.
    if (!m_bottomBar.IsRectEmpty())
        m_bottomBar.OffsetRect(0, mehr);
    if (!hinweis.IsEmpty()) {
        move(IDC_BE_LERNEN, kZeile);
        SetDlgItemText(IDC_BE_FREMDWAEHRUNG, hinweis);
        GetDlgItem(IDC_BE_FREMDWAEHRUNG)->ShowWindow(SW_SHOW);
    }
    GetDlgItem(IDC_BE_LERNEN)->ShowWindow(SW_SHOW);
}

// Sets the side and brings everything that shows it into line: tab, split button and coloured
// frame. When the tab itself was clicked it already has the new selection, and the comparison
// spares it a repaint.
void CBuchenEditDlg::SetTyp(BOOL typ)
{
    AusgabeGewaehlt = typ ? 1 : 0;
    if (auto* tab = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_BE_TYP)); tab && tab->m_selected != AusgabeGewaehlt) {
        tab->m_selected = AusgabeGewaehlt;
        tab->Invalidate();
    }
    UpdateKontoControls();
    // The frame is painted with the dialog's background and not by a control, so its area has to
    // be invalidated for the colour to change.
    CRect frame;
    GetDlgItem(IDC_BE_TYP_RAHMEN)->GetWindowRect(&frame);
    ScreenToClient(&frame);
    InvalidateRect(&frame, TRUE);
}

void CBuchenEditDlg::OnTypTab()
{
    if (auto* tab = dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_BE_TYP)))
        SetTyp(tab->m_selected);
    GotoDlgCtrl(GetDlgItem(IDC_BE_DATUM));
}

void CBuchenEditDlg::OnWechsel() { SetTyp(!AusgabeGewaehlt); }

// Applies only to a new booking, with the automatic change on and a finance account of kind 0. A
// contra account of kind 1 then selects income, kind 2 expense, and any other kind leaves the side
// as it is.
void CBuchenEditDlg::SwitchTypForKonto(int32_t konto)
{
    if (m_id != 0 || !m_autoTyp || GetKontoArt(m_finanzkonto, 0) != 0)
        return;
    const int32_t art = GetKontoArt(konto, 0);
    if (AusgabeGewaehlt && art == 1)
        SetTyp(0);
    else if (!AusgabeGewaehlt && art == 2)
        SetTyp(1);
}

void CBuchenEditDlg::OnKontoKillFocus()
{
    // The account alone is read: a field that refuses its text was refused
    // when it was left, and keeps the focus until it is mended.
    const CString alt = m_kontoText;
    // Leaving the field with its text unchanged does nothing. Otherwise merely tabbing through
    // would replace a VAT rate entered by hand with the account's own.
    if (!UpdateField(IDC_BE_KONTO) || m_kontoText == alt)
        return;
    if (const CKontoInfo* konto = ReadKontoField(m_kontoText, m_gegenkonto)) {
        UpdateField(IDC_BE_TEXT);   // the text has no handler of its own
        // The standard text only fills an empty field, so text already typed survives.
        // OnKontoWaehlen, in contrast, replaces it.
        if (m_text.IsEmpty())
            m_text = konto->m_standardtext;
        if (!konto->m_euUstAnderesLand)
            m_ustSatz = konto->m_ustSatz;
        else
            m_ustSatz = EuLandSatz(m_ustSatz);   // no country: the rate stays
        for (int id : {IDC_BE_KONTO, IDC_BE_TEXT, IDC_BE_MWST})
            UpdateField(id, FALSE);
        // When a bank transaction is being booked the account does not change the side, which
        // comes from the transaction.
        if (!m_umsatzBuchen)
            SwitchTypForKonto(m_gegenkonto);
    }
    UpdateKontoControls();
}

void CBuchenEditDlg::OnBetragKillFocus()
{
    if (!UpdateField(IDC_BE_BETRAG))
        return;
    // A negative entry means the opposite side: -50 typed under expense becomes 50 under income.
    // With the automatic change off only the sign is dropped, since m_betrag is kept without one.
    if (m_betrag < 0) {
        m_betrag = -m_betrag;
        if (m_autoTyp)
            SetTyp(!AusgabeGewaehlt);
    }
    UpdateField(IDC_BE_BETRAG, FALSE);
}

void CBuchenEditDlg::OnEditKillFocus() { TakeLeftField(IDC_BE_DATUM); }

void CBuchenEditDlg::OnBelegKillFocus() { TakeLeftField(IDC_BE_BELEG); }

void CBuchenEditDlg::OnTextSetFocus()
{
    // Like every other field, the text is selected when the focus comes in,
    // so that typing replaces a proposed standard text.
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_BE_TEXT)))
        edit->SetSel(0, -1);
}

void CBuchenEditDlg::OnNaechsteBeleg()
{
    // The current input is read first, because UpdateData(FALSE) at the end rewrites all fields
    // and would put the old values back over it. The calendar, calculator, split, account and
    // country handlers follow the same pattern.
    if (!UpdateData(TRUE))
        return;
    // The number is looked up for a date, so a missing one is filled with today's and shown along
    // with it.
    if (!m_datum.IsSet())
        m_datum = GetToday();
    m_belegnummer = GetNextBelegnummer(m_finanzkonto, m_datum, m_id);
    UpdateData(FALSE);
}

void CBuchenEditDlg::OnKalender()
{
    if (!UpdateData(TRUE))
        return;
    if (ChooseDate(m_datum, this))
        UpdateData(FALSE);
}

void CBuchenEditDlg::OnRechner()
{
    if (!UpdateData(TRUE))
        return;
    if (RunCalculator(m_betrag, this))
        UpdateData(FALSE);
}

void CBuchenEditDlg::OnMarkierung()
{
    if (ChooseMarkierung(this, GetDlgItem(IDC_BE_MARKIERUNG), m_markierung))
        UpdateMarkierungButton();
}

void CBuchenEditDlg::UpdateMarkierungButton() { ShowMarkierung(GetDlgItem(IDC_BE_MARKIERUNG), m_markierung); }

// Called after a change of account or of side, because the split button's colour depends on the
// side and the country link on the account.
void CBuchenEditDlg::UpdateKontoControls()
{
    // The EU country link belongs to an income account taxed at another
    // EU country's rate.
    if (CWnd* link = GetDlgItem(IDC_BE_EULAND))
        link->ShowWindow(m_ustAn && IsEuAnderesLandKonto() ? SW_SHOW : SW_HIDE);
    if (CWnd* split = GetDlgItem(IDC_BE_SPLITTEN))
        split->ShowWindow(m_splitVerbergen ? SW_HIDE : SW_SHOW);
    UpdateSplittenButton();
    UpdateEuLandLink();
}

bool CBuchenEditDlg::IsEuAnderesLandKonto() const
{
    if (m_gegenkonto <= 0)
        return false;
    const CKontoInfo konto = GetKontenVerzeichnis().Get(m_gegenkonto);
    return konto.m_art == 1 && konto.m_euUstAnderesLand;
}

// A negative m_euLand means no country, and then the caller's ohneLand is the answer.
// OnKontoKillFocus passes the current rate to keep it, while OnKontoWaehlen and OnEuLand pass 0.
int32_t CBuchenEditDlg::EuLandSatz(int32_t ohneLand) const
{
    if (m_euLand < 0)
        return ohneLand;
    EuLandArray& eu = GetEuLandArray();
    // The country table is loaded on first use. OnEuLand does the same, as either may come first.
    if (eu.GetSize() == 0)
        eu.Load();
    const EuItem& land = eu.FindById(m_euLand);
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    // The account decides which of the country's rates applies: the reduced one for m_euSatzArt 1,
    // otherwise the standard one. An account not in the directory gets the standard rate.
    const bool ermaessigt = dir.FindIndex(m_gegenkonto) >= 0 && dir.Get(m_gegenkonto).m_euSatzArt == 1;
    return ermaessigt ? land.m_ermaessigt : land.m_standard;
}

void CBuchenEditDlg::UpdateEuLandLink()
{
    CString text;
    // Without a country the link is red and shows a fixed text. The window is touched only if the
    // text differs, so repeated calls cause no repaint.
    if (m_euLand < 0)
        text.Format("<link><red>%s</red></link>", Str(437).GetString());
    else
        text.Format("<link>%s</link>", FormatEuLand(m_euLand).GetString());
    if (CWnd* link = GetDlgItem(IDC_BE_EULAND); link && link->GetWindowTextString() != text) {
        link->SetWindowText(text);
        link->Invalidate();
    }
}

void CBuchenEditDlg::UpdateSplittenButton()
{
    auto* button = dynamic_cast<CNewButtonCtrl2*>(GetDlgItem(IDC_BE_SPLITTEN));
    if (!button)
        return;
    CString text = Str(280);
    COLORREF fill = GetDesignColor(20);
    if (m_splitRest != 0) {
        // String 279 serves as a format with a place for the open rest, and the button takes the
        // tint of the current side. With a rest of 0 it returns to its plain text and design
        // colour.
        text.Format(Str(279), FormatBetragPlain(m_splitRest).GetString());
        fill = AusgabeGewaehlt ? kSplitAusgabe : kSplitEinnahme;
    }
    if (button->GetWindowTextString() != text || button->m_fillColor != fill) {
        button->SetWindowText(text);
        button->m_fillColor = fill;
        button->Invalidate();
    }
}

void CBuchenEditDlg::OnSplitten()
{
    if (!UpdateData(TRUE))
        return;
    if (!RunSplittenDlg(this, m_betrag, m_splitRest))
        return;
    // The whole rest is proposed as the amount, which the user can then lower to the part being
    // booked. EnterNewBuchungen works out what remains after that part.
    if (m_splitRest > 0) {
        m_betrag = m_splitRest;
        UpdateData(FALSE);
        GotoDlgCtrl(GetDlgItem(IDC_BE_DATUM));
    }
    UpdateSplittenButton();
}

void CBuchenEditDlg::OnKontoWaehlen()
{
    if (!UpdateData(TRUE))
        return;
    const CKontoInfo* konto = nullptr;
    if (!ChooseKontoField(this, m_gegenkonto, m_kontoText, konto))
        return;
    if (konto) {
        // An account picked from the dialog replaces the existing text if it has a standard text
        // of its own; an empty one leaves the text alone.
        if (!konto->m_standardtext.IsEmpty())
            m_text = konto->m_standardtext;
        m_ustSatz = konto->m_euUstAnderesLand ? EuLandSatz(0) : konto->m_ustSatz;
        SwitchTypForKonto(m_gegenkonto);
    }
    UpdateKontoControls();
    UpdateData(FALSE);
}

void CBuchenEditDlg::OnEuLand()
{
    if (!UpdateData(TRUE))
        return;
    EuLandArray& eu = GetEuLandArray();
    if (eu.GetSize() == 0)
        eu.Load();
    CPopupCmdList menu;
    // Menu values are the country index plus 1, so that 0 can stand for no country, which m_euLand
    // holds as -1. Index 26 is thus entry 27 and is turned back by the subtraction after the
    // choice.
    menu.AddItemById(437, -1, 0);
    menu.AddSeparator();
    // Great Britain left the EU on 31.01.2020.
    const bool mitGb = m_datum.IsSet() && !m_datum.IsAfter(kBrexit);
    for (int i = 0; i < eu.GetSize(); ++i) {
        const EuItem& land = eu.GetAt(i);
        if (land.m_index == kGrossbritannien && !mitGb)
            continue;
        CString text;
        text.Format("%s (%s)", land.m_name.GetString(), land.m_code.GetString());
        menu.AddItem(text, -1, DWORD(land.m_index + 1));
    }
    POINT at{0, 0};
    if (auto* link = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_BE_EULAND)))
        link->GetLinkPopupPoint(&at, 0, FALSE);
    int32_t value = m_euLand + 1;
    if (!menu.ChooseItem(value, this, 0, 0xFFFF, at.x, at.y))
        return;
    m_euLand = value - 1;
    // The rate follows the new country at once, and choosing no country sets it to 0.
    m_ustSatz = EuLandSatz(0);
    UpdateData(FALSE);
    UpdateEuLandLink();
}

void CBuchenEditDlg::OnMwStKillFocus()
{
    // A country code typed into the VAT field chooses that country and its
    // rate; any other text is read as a rate.
    const int32_t land =
        IsEuAnderesLandKonto() ? EuLandAusCode(GetDlgItem(IDC_BE_MWST)->GetWindowTextString()) : -1;
    // Index 0 is a country too, so only a negative value means that no code was recognised. For
    // accounts not taxed at another country's rate the text is always read as a rate.
    if (land < 0) {
        TakeLeftField(IDC_BE_MWST);
        return;
    }
    m_euLand = land;
    m_ustSatz = EuLandSatz(0);
    UpdateEuLandLink();
    // Writes the rate over the typed country code, which would not be readable as a percentage at
    // the next full exchange.
    UpdateField(IDC_BE_MWST, FALSE);
}

void CBuchenEditDlg::GetHelpText(UINT nID, CString* text)
{
    // The base class goes first, so that the special text for the VAT field is not overwritten by
    // the general one.
    CNewDialog::GetHelpText(nID, text);
    if (nID == IDC_BE_MWST && IsEuAnderesLandKonto())
        *text = Str(454);
}

void CBuchenEditDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    CNewDialog::DrawBackground(dc, clip);
    DrawTypFrame(dc);
}

void CBuchenEditDlg::DrawTypFrame(CDC* dc)
{
    CWnd* area = GetDlgItem(IDC_BE_TYP_RAHMEN);
    CWnd* tab = GetDlgItem(IDC_BE_TYP);
    if (!area || !tab)
        return;
    CRect frame, tabRect;
    area->GetWindowRect(&frame);
    tab->GetWindowRect(&tabRect);
    ScreenToClient(&frame);
    ScreenToClient(&tabRect);
    // The frame begins at the lower edge of the tab, so that the two join. The four bars are drawn
    // inside the rectangle, which is the area SetTyp invalidates.
    frame.top = tabRect.bottom;
    const COLORREF colour = AusgabeGewaehlt ? m_rahmenAusgabe : m_rahmenEinnahme;
    dc->FillSolidRect(frame.left, frame.top, frame.Width(), kRahmenBreite, colour);
    dc->FillSolidRect(frame.left, frame.bottom - kRahmenBreite, frame.Width(), kRahmenBreite, colour);
    dc->FillSolidRect(frame.left, frame.top, kRahmenBreite, frame.Height(), colour);
    dc->FillSolidRect(frame.right - kRahmenBreite, frame.top, kRahmenBreite, frame.Height(), colour);
}

// Opens one dialog after another until the user cancels or a write fails, and returns how many
// bookings were stored. b carries the state from round to round, while the dialog object is new
// each time.
int EnterNewBuchungen(CWnd* parent, int32_t finanzkonto, CBuchungFragen& fragen)
{
    int stored = 0;
    CBuchung b;
    b.m_datum = GetToday();
    b.m_finanzkonto = finanzkonto;
    for (;;) {
        CBuchenEditDlg dlg(parent, fragen);
        dlg.LoadBuchung(b);
        if (dlg.DoModal() != IDOK)
            return stored;
        dlg.StoreInto(b);
        b.m_erfassungsdatum = GetToday();
        b.m_aenderungsdatum = GetToday();
        if (!GetMainStore().InsertRecord(b, true)) {
            ShowFileErrorBox(GetMainStore().GetFileName());
            return stored;
        }
        ++stored;
        SetDataFileChanged(true);
        AdvanceFestschreibung(b);
        // Runs after the insert, so that the booking is already in the store when the numbers
        // following it are raised.
        if (b.m_nachfolgendeErhoehen)
            RenumberFollowingBelege(b.GetId());

        // The next entry keeps the date; the parts of a split share the
        // rest and propose the amount still open.
        CBuchung next;
        next.m_datum = b.m_datum;
        next.m_finanzkonto = finanzkonto;
        // A rest of 0 ends the split, and the next booking then takes over only date and finance
        // account. Its amount of 0 also makes LoadBuchung keep the side.
        const int32_t rest = b.m_splitRest > 0 ? ReduceSplitRest(b.m_splitRest, b.m_betrag) : 0;
        if (rest > 0) {
            next.m_gegenkonto = b.m_gegenkonto;
            next.m_belegnummer = b.m_belegnummer;
            next.m_ustSatz = b.m_ustSatz;
            // The rest has no sign, so the next part takes it from the booking just stored. After
            // an expense with 70 still open, -70 is proposed, and LoadBuchung turns that into 70
            // on the expense side.
            next.m_betrag = b.m_betrag < 0 ? -rest : rest;
            next.m_splitRest = rest;
            next.m_pendingDokument = b.m_pendingDokument;
        }
        b = next;
    }
}
