/*
 * Edits the access data of a bank account in a modal dialog and runs the FinTS set-up from there.
 * EditFinTsKonto copies the account into the dialog's members and writes them back only after OK.
 * In the dialog, UpdateData moves values between controls and members, and the focus handlers
 * compare a member before and after it to notice a change. The set-up works on a temporary account
 * whose results go into the members, so the real account stays as it was until OK. The PIN travels
 * apart from the other data, as the session PIN.
 */
#include "shell/UniHbciKontoDlg.h"

#include "platform/Dc.h"

#include "banking/BankingKonto.h"
#include "controls/ImagelistButton.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "fints/FinInstitut.h"
#include "foundation/Clipboard.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MyHttp.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "foundation/UniStdioFile.h"
#include "shell/BankKontoDlgs.h"
#include "shell/FlickerCtrl.h"
#include "shell/UniPinDlg.h"
#include "resources/resource.h"

namespace {

constexpr UINT kHilfeAllgemein = 29087;
constexpr UINT kHilfeBlz = 29089;
constexpr UINT kMsgNameFehlt = 29090;
constexpr UINT kMsgBankFehlt = 29091;
constexpr UINT kMsgBenutzerFehlt = 29092;
constexpr UINT kMsgServerFehlt = 29093;
constexpr UINT kIbanAuto = 29191;
constexpr UINT kIbanNicht = 29192;
constexpr UINT kVerfahrenNummer = 29246;
constexpr UINT kEntfernen = 29250;
constexpr UINT kSymbolWaehlen = 29251;
constexpr UINT kHbci22 = 29416;
constexpr UINT kFints30 = 29417;
constexpr UINT kVerfahrenWaehlen = 29664;
constexpr UINT kNichtSynchronisiert = 29665;
constexpr UINT kKopieren = 29666;
// The bank lookup, the bank's hint and the set-up all need a code of exactly this length.
constexpr int kBlzLaenge = 8;

CString OhneLeerzeichen(CString text)
{
    text.Remove(' ');
    text.Remove('\t');
    return text;
}

// Gives "" for a code of the wrong length as well as for an unknown bank, so callers only test for
// an empty name.
CString BankName(const CString& blz)
{
    FinInstitut entry;
    return blz.GetLength() == kBlzLaenge && FindInstitut(blz, entry) ? entry.name : CString();
}

}  // namespace

CString FindBankHelp(const CString& server, const CString& bankName, const char* path)
{
    CUniStdioFile file;
    const CString name = path ? CString(path) : GetProgramFile("finhelp.txt");
    if (!file.Open(name, CUniStdioFile::modeRead))
        return CString();
    CString standard, hint, line;
    bool found = false;
    while (file.ReadString(line)) {
        // The line end is removed before splitting, else it would become part of the hint.
        line.Remove('\n');
        line.Remove('\r');
        CStringArray parts;
        SplitToArray(parts, line, "=");
        if (parts.GetSize() >= 2 && parts.GetAt(0) == "*")
            standard = parts.GetAt(1);
        else if (parts.GetSize() == 2 && !parts.GetAt(0).IsEmpty() && server.Find(parts.GetAt(0)) >= 0) {
            // The loop goes on after a match, so the last matching line wins; a more specific key
            // has to stand below a general one.
            hint = parts.GetAt(1);
            found = true;
        }
    }
    if (!found)
        return standard;
    // Puts the bank's name in place of the heading's text. For "<h1>Bank</h1>x" open is 0 and
    // close is 8: Left(4) keeps the opening tag, and Mid(8) goes on with the closing one. Without
    // a complete heading or without a name the hint stays as it is.
    const int open = hint.Find("<h1>");
    const int close = open >= 0 ? hint.Find("</h1>", open) : -1;
    if (!bankName.IsEmpty() && open >= 0 && close > open)
        hint = hint.Left(open + 4) + bankName + hint.Mid(close);
    return hint;
}

// ---- the dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUniHbciKontoDlg, CNewDialog)
    ON_EN_SETFOCUS(IDC_HBCI_BLZ, &CUniHbciKontoDlg::OnSetFocusBlz)
    ON_EN_KILLFOCUS(IDC_HBCI_BLZ, &CUniHbciKontoDlg::OnKillFocusBlz)
    ON_EN_KILLFOCUS(IDC_HBCI_KONTONUMMER, &CUniHbciKontoDlg::OnKillFocusKontonummer)
    ON_BN_CLICKED(IDC_HBCI_SYMBOLLINK, &CUniHbciKontoDlg::OnSymbol)
    ON_BN_CLICKED(IDC_HBCI_IBAN, &CUniHbciKontoDlg::OnCopyIban)
    ON_BN_CLICKED(IDC_HBCI_BIC, &CUniHbciKontoDlg::OnCopyBic)
    ON_BN_CLICKED(IDC_HBCI_VERFAHREN, &CUniHbciKontoDlg::OnSynchronisieren)
END_MESSAGE_MAP()

CUniHbciKontoDlg::CUniHbciKontoDlg(CWnd* parent) : CNewDialog(IDD_UNI_HBCIKONTO, parent)
{
    // The default start is the first day of the current month: opened on the 17th, the dialog
    // proposes the 1st.
    const CDatum heute = GetToday();
    m_abrufAb = CDatum{1, heute.GetMonth(), heute.GetYear()};
}

void CUniHbciKontoDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HBCI_NAME, m_name);
    DDX_Text(pDX, IDC_HBCI_BLZ, m_blz);
    DDV_MaxChars(pDX, m_blz, kBlzLaenge);
    DDX_Text(pDX, IDC_HBCI_KONTONUMMER, m_kontonummer);
    DDV_MaxChars(pDX, m_kontonummer, 10);
    DDX_Text(pDX, IDC_HBCI_BENUTZER, m_benutzer);
    DDX_Text(pDX, IDC_HBCI_KUNDENID, m_kundenId);
    DDX_Text(pDX, IDC_HBCI_SERVER, m_server);
    DDX_Text(pDX, IDC_HBCI_PIN, m_pin);
    DDX_Datum(pDX, IDC_HBCI_AB, m_abrufAb);
    // The list position stands for the version: 300 is entry 1, any other value shows as entry 0
    // and is saved as 220. The order must match the strings added in OnInitDialog.
    int version = m_hbciVersion == 300 ? 1 : 0;
    DDX_CBIndex(pDX, IDC_HBCI_VERSION, version);
    if (pDX->m_bSaveAndValidate)
        m_hbciVersion = version == 1 ? 300 : 220;
}

BOOL CUniHbciKontoDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_HBCI_VERSION))) {
        // The entries have to be in the list before UpdateData(FALSE) selects one of them by its
        // index.
        combo->AddString(LoadStringId(kHbci22));
        combo->AddString(LoadStringId(kFints30));
    }
    // Fills the controls first, because ShowBankHelp reads the server address from its control and
    // not from the member.
    UpdateData(FALSE);
    ShowSymbol();
    if (m_blz.GetLength() == kBlzLaenge && !m_kontonummer.IsEmpty())
        ShowBankHelp(BankName(m_blz));
    ShowIbanBic();
    ShowHint();
    ShowTanVerfahren();
    return TRUE;
}

void CUniHbciKontoDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    CNewDialog::DrawBackground(dc, clip);
    CWnd* hint = GetDlgItem(IDC_HBCI_HINT);
    if (!hint)
        return;
    CRect r, client;
    hint->GetWindowRect(&r);
    // The hint's position comes in screen coordinates and must be converted before it can place
    // the dividing line, one pixel wide and eight pixels left of the hint, over the full height.
    ScreenToClient(&r);
    GetClientRect(&client);
    dc->FillSolidRect(r.left - 8, 0, 1, client.Height(), RGB(223, 223, 223));
}

void CUniHbciKontoDlg::ShowSymbol()
{
    if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_HBCI_SYMBOL))) {
        image->m_bitmapId = GetSymbolStripId();
        image->SetImageIndex(m_symbol);
        image->Invalidate();
    }
}

// Decides by the members, not by the controls, so typed text counts only after UpdateData(TRUE).
// The account number is not asked for here; OnSynchronisieren checks it with a message.
void CUniHbciKontoDlg::UpdateLinkState()
{
    // An account with complete access data can be set up from here even
    // before its first synchronisation: the set-up synchronises it.
    const bool zugang = m_blz.GetLength() == kBlzLaenge && !m_benutzer.IsEmpty() && !OhneLeerzeichen(m_server).IsEmpty();
    if (CWnd* link = GetDlgItem(IDC_HBCI_VERFAHREN))
        link->EnableWindow(IsSynchronisiert() || zugang);
}

// The bank's own hint needs a complete bank code. An empty code gives the general help, while a
// partial one such as "1234", or a bank without a hint, gives the help on the bank code.
void CUniHbciKontoDlg::ShowHint()
{
    CString text = m_hint;
    if (m_blz.GetLength() != kBlzLaenge || m_hint.IsEmpty())
        text = LoadStringId(m_blz.IsEmpty() ? kHilfeAllgemein : kHilfeBlz);
    SetDlgItemText(IDC_HBCI_HINT, text);
}

// Only loads m_hint; ShowHint has to follow to display it. The server control must be up to date,
// so a caller that changed m_server runs UpdateData(FALSE) first.
void CUniHbciKontoDlg::ShowBankHelp(const CString& bankName)
{
    CString server;
    GetDlgItemText(IDC_HBCI_SERVER, server);
    m_hint = FindBankHelp(server, bankName);
}

void CUniHbciKontoDlg::OnSetFocusBlz() { ShowHint(); }

void CUniHbciKontoDlg::OnKillFocusBlz()
{
    // Kept before UpdateData overwrites the member, as this is the only way to tell a new code
    // from a mere pass through the field.
    const CString vorher = m_blz;
    if (!UpdateData(TRUE))
        return;
    // Only a changed code brings in the bank's server and version. Otherwise an address the user
    // typed by hand would be replaced each time the focus leaves this field.
    if (m_blz != vorher && m_blz.GetLength() >= kBlzLaenge) {
        FinInstitut entry;
        if (FindInstitut(m_blz, entry)) {
            m_server = entry.serverUrl;
            m_hbciVersion = entry.version;
            UpdateData(FALSE);
            ShowBankHelp(entry.name);
        } else {
            // For an unknown bank the server and version stay as entered; the help is still looked
            // up by that server, but its heading gets no bank name.
            ShowBankHelp("");
        }
    }
    ShowHint();
    UpdateLinkState();
}

void CUniHbciKontoDlg::OnKillFocusKontonummer()
{
    const CString vorher = m_kontonummer;
    if (!UpdateData(TRUE))
        return;
    // IBAN and BIC belong to the old account number. They are dropped together with the status,
    // and ShowIbanBic then shows the info text in their place.
    if (m_kontonummer != vorher) {
        m_sepaStatus = 0;
        m_iban.Empty();
        m_bic.Empty();
        ShowIbanBic();
    }
    // Proposes a name only while there is none, so the user's own is kept: bank "Musterbank" and
    // number 1234567 give "Musterbank 1234567", an unknown bank just the number.
    if (!m_kontonummer.IsEmpty() && m_name.IsEmpty()) {
        const CString bank = BankName(m_blz);
        m_name = bank.IsEmpty() ? m_kontonummer : bank + " " + m_kontonummer;
        UpdateData(FALSE);
    }
}

void CUniHbciKontoDlg::OnSymbol()
{
    // A negative m_symbol means that no symbol is set. There is nothing to remove then, so the
    // menu is skipped and the choice opens at once.
    bool waehlen = m_symbol < 0;
    if (!waehlen) {
        CPopupCmdList menu;
        menu.AddItemById(kSymbolWaehlen, -1, 1);
        menu.AddItemById(kEntfernen, -1, 2);
        CRect r;
        GetDlgItem(IDC_HBCI_SYMBOLLINK)->GetWindowRect(&r);
        int32_t value = 0;
        // A menu closed without a choice ends here and leaves the symbol unchanged.
        if (!menu.ChooseItem(value, this, TPM_LEFTALIGN, 0xFFFF, r.left, r.bottom + 4))
            return;
        if (value == 2)
            m_symbol = -1;
        waehlen = value == 1;
    }
    if (waehlen) {
        // The choice works on a copy, and m_symbol takes it over only when ChooseSymbol returns
        // true.
        int32_t symbol = m_symbol;
        if (ChooseSymbol(symbol, this))
            m_symbol = symbol;
    }
    ShowSymbol();
    UpdateLinkState();
}

// Opens a one-entry menu four pixels below the control and copies the text only when that entry is
// chosen. The callers pass the members, so the clipboard gets the IBAN without the formatting of
// the display.
void CUniHbciKontoDlg::CopyMenu(int id, const CString& text)
{
    CPopupCmdList menu;
    menu.AddItemById(kKopieren, -1, 1);
    CRect r;
    GetDlgItem(id)->GetWindowRect(&r);
    int32_t value = 0;
    if (menu.ChooseItem(value, this, TPM_LEFTALIGN, 0xFFFF, r.left, r.bottom + 4) && value == 1)
        CopyTextToClipboard(text);
}

void CUniHbciKontoDlg::OnCopyIban() { CopyMenu(IDC_HBCI_IBAN, m_iban); }
void CUniHbciKontoDlg::OnCopyBic() { CopyMenu(IDC_HBCI_BIC, m_bic); }

void CUniHbciKontoDlg::ShowIbanBic()
{
    // An IBAN is shown only with a status other than 0; the fields and the info text exclude each
    // other. With an empty IBAN, status 2 picks kIbanNicht and every other status kIbanAuto.
    const bool zeigen = !m_iban.IsEmpty() && m_sepaStatus != 0;
    const int show = zeigen ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_HBCI_IBAN, IDC_HBCI_BIC, IDC_HBCI_IBAN_LABEL, IDC_HBCI_BIC_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show);
    if (CWnd* info = GetDlgItem(IDC_HBCI_IBANINFO))
        info->ShowWindow(zeigen ? SW_HIDE : SW_SHOW);
    if (zeigen) {
        SetDlgItemText(IDC_HBCI_IBAN, FormatLink(FormatIban(m_iban)));
        SetDlgItemText(IDC_HBCI_BIC, FormatLink(m_bic));
    } else {
        SetDlgItemText(IDC_HBCI_IBANINFO, LoadStringId(m_sepaStatus == 2 ? kIbanNicht : kIbanAuto));
    }
    UpdateLinkState();
}

// Synchronisation is tested first, so the number 999 matters only for a synchronised account,
// where it asks for a choice. Otherwise the procedure's name, or its number when there is no name,
// is followed by the medium: "Verfahren A" with "Karte 1" gives "Verfahren A  (Karte 1)".
void CUniHbciKontoDlg::ShowTanVerfahren()
{
    CString text;
    if (!IsSynchronisiert()) {
        text = LoadStringId(kNichtSynchronisiert);
    } else if (m_tanVerfahren == 999) {
        text = LoadStringId(kVerfahrenWaehlen);
    } else {
        text = m_tanVerfahrenText;
        if (text.IsEmpty())
            FormatStringId(text, kVerfahrenNummer, int(m_tanVerfahren));
        if (!m_tanMedium.IsEmpty())
            text += "  (" + m_tanMedium + ")";
    }
    SetDlgItemText(IDC_HBCI_VERFAHREN, FormatLink(text));
    UpdateLinkState();
}

// Checks the input, runs the set-up on a temporary account and takes over what it learnt. Only the
// bank code, account number, user and server are required; a missing PIN does not stop it.
void CUniHbciKontoDlg::OnSynchronisieren()
{
    if (!UpdateData(TRUE))
        return;
    // With a procedure already in use the present one is shown first, and a new set-up starts only
    // when that dialog is confirmed.
    if (m_tanVerfahren != 999 && IsSynchronisiert()) {
        UniTanShowDlg show(this);
        show.m_verfahrenText = m_tanVerfahrenText;
        show.m_mediumText = m_tanMedium;
        if (show.DoModal() != IDOK)
            return;
    }
    if (m_blz.GetLength() != kBlzLaenge || m_kontonummer.IsEmpty()) {
        ShowHtmlMessageId(kMsgBankFehlt, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_HBCI_BLZ));
        return;
    }
    if (m_benutzer.IsEmpty()) {
        ShowHtmlMessageId(kMsgBenutzerFehlt, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_HBCI_BENUTZER));
        return;
    }
    m_server = OhneLeerzeichen(m_server);
    if (m_server.IsEmpty()) {
        ShowHtmlMessageId(kMsgServerFehlt, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_HBCI_SERVER));
        return;
    }
    CWnd* link = GetDlgItem(IDC_HBCI_VERFAHREN);
    // The link stays disabled while the set-up shows its dialogs, so that a second click cannot
    // start another one. ShowTanVerfahren at the end enables it again through UpdateLinkState.
    link->EnableWindow(FALSE);
    // The TAN procedure and medium are not handed over, so the set-up starts from the defaults of
    // FinKontoDaten for them.
    FinKontoDaten daten;
    daten.m_kundensystemId = m_kundensystemId;
    daten.m_benutzerkennung = m_benutzer;
    daten.m_kundenId = m_kundenId;
    daten.m_bankleitzahl = m_blz;
    daten.m_kontonummer = m_kontonummer;
    daten.m_sepaStatus = m_sepaStatus;
    daten.m_iban = m_iban;
    daten.m_bic = m_bic;
    daten.m_hbciVersion = m_hbciVersion;
    daten.m_serverUrl = m_server;
    daten.m_umsatzVon = m_abrufAb;
    CBankingKonto temp;
    temp.m_art = CBankingKonto::ART_FINTS;
    temp.m_bezeichnung = m_name.IsEmpty() ? m_kontonummer : m_name;
    // The list must be filled before the set-up, as LoadFinKontoDaten reads the account's data
    // from it.
    daten.SaveToList(temp.m_finTsDaten);
    temp.SetSessionPin(m_pin);
    CBankingKontoUi ui(this);
    // The results are taken over only when both steps succeed; after a failure the dialog keeps
    // its earlier procedure, IBAN and system id.
    if (temp.SetupFinTsZugang(ui) && temp.LoadFinKontoDaten(m_setup)) {
        m_setupDone = true;
        m_tanVerfahren = m_setup.m_tanVerfahren;
        m_tanVerfahrenText = m_setup.m_tanVerfahrenName;
        m_tanMedium = m_setup.m_tanMedium;
        m_kundensystemId = m_setup.m_kundensystemId;
        m_tanVerfahrenName = m_setup.m_tanVerfahrenName;
        m_tanVerfahrenVersion = m_setup.m_tanVerfahrenVersion;
        m_sepaStatus = m_setup.m_sepaStatus;
        m_iban = m_setup.m_iban;
        m_bic = m_setup.m_bic;
        ShowIbanBic();
    }
    // The PIN typed for the set-up serves this session.
    if (m_pin.IsEmpty())
        m_pin = temp.GetSessionPin();
    // Brings the server without blanks and the PIN into the controls; else the next
    // UpdateData(TRUE) would read the old texts back.
    UpdateData(FALSE);
    ShowTanVerfahren();
}

// Needs a name, a complete bank code and an account number. User, server and PIN may be missing,
// so an account can be stored before its first set-up.
void CUniHbciKontoDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_name.Trim();
    if (m_name.IsEmpty()) {
        ShowHtmlMessageId(kMsgNameFehlt, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_HBCI_NAME));
        return;
    }
    if (m_blz.GetLength() != kBlzLaenge || m_kontonummer.IsEmpty()) {
        ShowHtmlMessageId(kMsgBankFehlt, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_HBCI_BLZ));
        return;
    }
    m_server = OhneLeerzeichen(m_server);
    CNewDialog::OnOK();
}

// ---- the account's FinTS dialogs ------------------------------------------------------------

bool EditFinTsKonto(CBankingKonto& konto, CWnd* parent)
{
    FinKontoDaten daten;
    konto.LoadFinKontoDaten(daten);   // an account not set up gives the defaults
    CUniHbciKontoDlg dlg(parent);
    dlg.m_name = konto.m_bezeichnung;
    dlg.m_symbol = konto.m_symbol;
    // An unset or invalid date leaves the default of the dialog's constructor in place.
    if (konto.m_abrufDatum.IsSet() && konto.m_abrufDatum.IsValid())
        dlg.m_abrufAb = konto.m_abrufDatum;
    dlg.m_blz = daten.m_bankleitzahl;
    dlg.m_kontonummer = daten.m_kontonummer;
    dlg.m_sepaStatus = daten.m_sepaStatus;
    dlg.m_iban = daten.m_iban;
    dlg.m_bic = daten.m_bic;
    dlg.m_benutzer = daten.m_benutzerkennung;
    dlg.m_kundenId = daten.m_kundenId;
    dlg.m_server = daten.m_serverUrl;
    dlg.m_hbciVersion = daten.m_hbciVersion;
    dlg.m_pin = konto.GetSessionPin();
    dlg.m_tanVerfahren = daten.m_tanVerfahren;
    dlg.m_tanVerfahrenText = daten.m_tanVerfahrenName;
    // The substitute with the number goes into the displayed text only; m_tanVerfahrenName stays
    // empty and is stored that way.
    if (dlg.m_tanVerfahrenText.IsEmpty())
        FormatStringId(dlg.m_tanVerfahrenText, kVerfahrenNummer, int(daten.m_tanVerfahren));
    dlg.m_tanMedium = daten.m_tanMedium;
    dlg.m_kundensystemId = daten.m_kundensystemId;
    dlg.m_tanVerfahrenName = daten.m_tanVerfahrenName;
    dlg.m_tanVerfahrenVersion = daten.m_tanVerfahrenVersion;
    // Cancelling leaves the account untouched, even when a set-up in the dialog succeeded before.
    if (dlg.DoModal() != IDOK)
        return false;
    konto.m_bezeichnung = dlg.m_name;
    konto.m_symbol = dlg.m_symbol;
    konto.m_abrufDatum = dlg.m_abrufAb.GetClamped();
    // What the set-up in the dialog learnt from the bank comes along.
    if (dlg.m_setupDone)
        daten.CopyFrom(dlg.m_setup);
    // Compared after the set-up's data was copied and before the dialog's values are assigned.
    // Values the set-up ran with therefore do not count as a change, but an edit made after it
    // does.
    const bool zugangGeaendert = dlg.m_blz != daten.m_bankleitzahl || dlg.m_kontonummer != daten.m_kontonummer
                                 || dlg.m_kundenId != daten.m_kundenId || dlg.m_server != daten.m_serverUrl
                                 || dlg.m_hbciVersion != daten.m_hbciVersion;
    daten.m_bankleitzahl = dlg.m_blz;
    daten.m_kontonummer = dlg.m_kontonummer;
    daten.m_sepaStatus = dlg.m_sepaStatus;
    daten.m_iban = dlg.m_iban;
    daten.m_bic = dlg.m_bic;
    daten.m_benutzerkennung = dlg.m_benutzer;
    daten.m_kundenId = dlg.m_kundenId;
    daten.m_hbciVersion = dlg.m_hbciVersion;
    daten.m_umsatzVon = konto.m_abrufDatum;
    daten.m_serverUrl = dlg.m_server;
    daten.m_tanVerfahren = dlg.m_tanVerfahren;
    daten.m_tanVerfahrenName = dlg.m_tanVerfahrenName;
    daten.m_tanMedium = dlg.m_tanMedium;
    daten.m_tanVerfahrenVersion = dlg.m_tanVerfahrenVersion;
    daten.m_kundensystemId = dlg.m_kundensystemId;
    // Has to follow the assignments above, which would otherwise bring back the old procedure and
    // system id. Without a system id IsSynchronised answers false for a FinTS account, so it has
    // to be set up again.
    if (zugangGeaendert) {
        daten.m_tanVerfahren = 999;
        daten.m_kundensystemId.Empty();
    }
    // The PIN is never stored: it serves the session only.
    daten.m_pin.Empty();
    // LoadFinKontoDaten puts the session PIN into this field, so data copied from a set-up can
    // carry it; it must be emptied before SaveToList.
    daten.m_eingabePin.Empty();
    konto.SetSessionPin(dlg.m_pin);
    daten.SaveToList(konto.m_finTsDaten);
    return true;
}

// True when no PIN is needed or one was confirmed; after a cancel the account's session PIN is
// unchanged and the caller should not go on.
bool AskFinTsPin(CBankingKonto& konto, CWnd* parent)
{
    if (!konto.NeedsPin())
        return true;
    CUniPinDlg dlg(parent);
    dlg.KontoName = konto.m_bezeichnung;
    if (dlg.DoModal() != IDOK)
        return false;
    konto.SetSessionPin(dlg.Pin);
    return true;
}

// Returns only after the user has closed the dialog; the account is just read for its name.
void ShowBankingFehler(const CBankingKonto& konto, int code, const CString& text, CWnd* parent)
{
    CUniBankingErrorDlg dlg(parent);
    dlg.KontoName = konto.m_bezeichnung;
    dlg.FehlerCode = code;
    dlg.FehlerText = text;
    dlg.DoModal();
}
