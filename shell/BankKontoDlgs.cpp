/*
 * Creates, edits, synchronises and deletes bank accounts through modal dialogs. The manager loads
 * a record into a local CBankingKonto or starts an empty one, then hands it by reference to the
 * ledger-account dialog. That dialog opens the settings of the account's kind through EditSettings
 * and a CBankingKontoUi. The settings dialogs get copies of the fields and write them back only
 * after IDOK. The bank account is stored by the caller once the chain has ended with OK, and an id
 * of 0 marks a new account throughout.
 */
#include "shell/BankKontoDlgs.h"

#include <set>
#include <vector>

#include "controls/ButtonBar.h"
#include "controls/ImagelistButton.h"
#include "controls/NewListCtrl3.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "shell/BankKonten.h"
#include "foundation/Today.h"
#include "shell/UniBankingRunDlg.h"
#include "shell/UniCsvEditDlg.h"
#include "shell/UniPaypalDlg.h"
#include "shell/UniFinApi.h"
#include "shell/UniHbciKontoDlg.h"
#include "shell/UniCsvImportDlg.h"
#include "shell/UniMT940EditDlg.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

constexpr UINT kMsgNeuSync = 194;
constexpr UINT kMsgNeuSyncErneut = 195;
constexpr UINT kMsgSyncOk = 196;
constexpr UINT kMsgLoeschen = 197;
constexpr UINT kHinweisRegeln = 217;
constexpr UINT kNeuesKonto = 219;
constexpr UINT kWeiter = 220;
constexpr UINT kNeuesBankkonto = 221;
constexpr UINT kHilfeNeu = 222;
constexpr UINT kHilfeGespeichert = 223;
constexpr UINT kManagerTitel = 4272;
constexpr UINT kMsgBuchungskontoVergeben = 29350;
// Proposed by EditCsv and EditMt940 while the account has id 0; a stored account brings its own
// symbol.
constexpr int kSymbolCsvNeu = 57;
constexpr int kSymbolMt940Neu = 5;
// The manager's commands from the "Neu" menu.
constexpr UINT kNeuFinTs = 32887;
constexpr UINT kNeuPaypal = 32889;
constexpr UINT kNeuCsv = 32891;
constexpr UINT kNeuMt940 = 33022;
constexpr UINT kNeuStripe = 33097;

/// Luminance on the 0..255 scale.
int Luminance(COLORREF c)
{
    // The weights add up to 1, which keeps the result on the scale, and the cast cuts the fraction
    // off. Pure green gives 0.7152 * 255 = 182.4, so 182; pure blue gives 18. The manager's button
    // bar puts white text on anything below 151, so blue gets white text and green dark text.
    return int(0.2126 * GetRValue(c) + 0.7152 * GetGValue(c) + 0.0722 * GetBValue(c));
}

}  // namespace

// ---- the operations' dialogs -----------------------------------------------------------------


bool CBankingKontoUi::EditFinTs(CBankingKonto& konto) { return EditFinTsKonto(konto, m_parent); }

bool CBankingKontoUi::EditPaypal(CBankingKonto& konto)
{
    CUniPaypalDlg dlg(m_parent);
    dlg.m_symbol = konto.m_symbol;
    dlg.m_bezeichnung = konto.m_bezeichnung;
    dlg.m_sandbox = konto.m_sandbox;
    dlg.m_gebuehrenIgnorieren = konto.m_gebuehrenIgnorieren;
    dlg.m_email = konto.m_paypalEmail;
    dlg.m_paypalDatei = konto.m_paypalDatei ? 1 : 0;
    dlg.m_apiBenutzer = konto.m_apiBenutzer;
    dlg.m_apiPasswort = konto.m_apiPasswort;
    dlg.m_apiSignatur = konto.m_apiSignatur;
    dlg.m_abrufDatum = konto.m_abrufDatum;
    if (dlg.DoModal() != IDOK)
        return false;
    konto.m_symbol = dlg.m_symbol;
    konto.m_bezeichnung = dlg.m_bezeichnung;
    konto.m_sandbox = dlg.m_sandbox ? 1 : 0;
    konto.m_gebuehrenIgnorieren = dlg.m_gebuehrenIgnorieren ? 1 : 0;
    konto.m_paypalEmail = dlg.m_email;
    konto.m_paypalDatei = dlg.m_paypalDatei == 1 ? 1 : 0;
    konto.m_apiBenutzer = dlg.m_apiBenutzer;
    konto.m_apiPasswort = dlg.m_apiPasswort;
    konto.m_apiSignatur = dlg.m_apiSignatur;
    // Only a changed or missing date resets the time. Without this early return, merely renaming
    // the account would move its fetch point back to midnight. A stored 5 March 14:30 confirmed
    // unchanged stays as it is; changed to 1 March it becomes 1 March 0:00; with the date cleared
    // it becomes today 0:00.
    if (konto.m_abrufDatum.IsSet() && konto.m_abrufDatum == dlg.m_abrufDatum)
        return true;   // the fetch point with its time stays
    konto.m_abrufDatum = dlg.m_abrufDatum.IsSet() ? dlg.m_abrufDatum.GetClamped() : GetToday();
    konto.m_abrufZeit.Set(0, 0);
    return true;
}

bool CBankingKontoUi::EditStripe(CBankingKonto& konto)
{
    UniStripeDlg dlg(m_parent);
    dlg.m_symbol = konto.m_symbol;
    dlg.m_bezeichnung = konto.m_bezeichnung;
    // The Stripe key is kept in the field that holds the API password of a PayPal account.
    dlg.m_key = konto.m_apiPasswort;
    dlg.m_abrufDatum = konto.m_abrufDatum;
    if (dlg.DoModal() != IDOK)
        return false;
    konto.m_symbol = dlg.m_symbol;
    konto.m_bezeichnung = dlg.m_bezeichnung;
    konto.m_apiPasswort = dlg.m_key;
    // A cleared date stays unset here, whereas EditPaypal replaces it with today. The fetch time
    // is not touched.
    konto.m_abrufDatum = dlg.m_abrufDatum.IsSet() ? dlg.m_abrufDatum.GetClamped() : CDatum();
    return true;
}

bool CBankingKontoUi::EditCsv(CBankingKonto& konto)
{
    CUniCsvEditDlg dlg(m_parent);
    const CsvImportDef& def = konto.m_csvImport;
    dlg.m_bezeichnung = konto.m_bezeichnung;
    dlg.m_symbol = konto.GetId() == 0 ? kSymbolCsvNeu : konto.m_symbol;
    dlg.m_musterDatei = def.m_musterDatei;
    dlg.m_importDatei = def.m_importDatei;
    // An empty separator is not copied, so the dialog keeps the one it was constructed with.
    if (!def.m_feldtrenner.IsEmpty())
        dlg.m_feldtrenner = def.m_feldtrenner;
    dlg.m_kopfzeilen = def.m_kopfzeilen;
    dlg.m_spaltenzahl = def.m_spaltenzahl;
    dlg.m_zeichensatz = def.m_zeichensatz;
    dlg.m_format = def.m_format;
    if (dlg.DoModal() != IDOK)
        return false;
    konto.m_bezeichnung = dlg.m_bezeichnung;
    konto.m_symbol = dlg.m_symbol;
    CsvImportDef& out = konto.m_csvImport;
    // The sample file goes through its setter, while the other import fields are assigned
    // directly.
    konto.SetMusterDatei(dlg.m_musterDatei);
    out.m_feldtrenner = dlg.m_feldtrenner;
    out.m_kopfzeilen = dlg.m_kopfzeilen;
    out.m_spaltenzahl = dlg.m_spaltenzahl;
    out.m_zeichensatz = dlg.m_zeichensatz;
    out.m_format = dlg.m_format;
    // The import file changes only when the dialog hands back a path in m_musterPfad. Otherwise
    // the account keeps the file it had, as dlg.m_importDatei is not read back.
    if (!dlg.m_musterPfad.IsEmpty())
        out.m_importDatei = dlg.m_musterPfad;
    return true;
}

bool CBankingKontoUi::EditMt940(CBankingKonto& konto)
{
    UniMT940EditDlg dlg(m_parent);
    dlg.m_bezeichnung = konto.m_bezeichnung;
    dlg.m_symbol = konto.GetId() == 0 ? kSymbolMt940Neu : konto.m_symbol;
    // MT940 accounts share the CSV import definition but use only its character set here. For a
    // new account CreateBankKonto has already set it to UTF-8, which is then what the dialog
    // offers.
    dlg.m_zeichensatz = konto.m_csvImport.m_zeichensatz;
    if (dlg.DoModal() != IDOK)
        return false;
    konto.m_bezeichnung = dlg.m_bezeichnung;
    konto.m_symbol = dlg.m_symbol;
    konto.m_csvImport.m_zeichensatz = dlg.m_zeichensatz;
    return true;
}

bool CBankingKontoUi::RunImport(CBankingKonto& konto)
{
    CUniCsvImportDlg dlg(konto, m_parent);
    return dlg.DoModal() == IDOK;
}

bool CBankingKontoUi::AskPin(CBankingKonto& konto) { return AskFinTsPin(konto, m_parent); }

bool CBankingKontoUi::RunBanking(CBankingKonto& konto, bool nurSynchronisieren, int& fehlerCode, CString& fehlerText)
{
    return RunBankingDialog(konto, nurSynchronisieren, m_parent, fehlerCode, fehlerText);
}

void CBankingKontoUi::ShowBankingError(const CBankingKonto& konto, int fehlerCode, const CString& fehlerText)
{
    ShowBankingFehler(konto, fehlerCode, fehlerText, m_parent);
}

std::unique_ptr<CFinApi> CBankingKontoUi::CreateFinApi() { return CreateUniFinApi(m_parent); }

// ---- the ledger account of a bank account ------------------------------------------------------

bool ChooseBankBuchungskonto(CBankingKonto& konto, CWnd* parent)
{
    // The dialog works on konto itself, and settings confirmed inside it are not rolled back by a
    // later cancel. After false the caller must therefore drop the object and not store it.
    CBankBuchungskontoDlg dlg(konto, parent);
    if (dlg.DoModal() != IDOK) {
        konto.MusterVerworfen();   // its set-up confirmed in there, the account not
        return false;
    }
    SetDataFileChanged(true);
    return true;
}

BEGIN_MESSAGE_MAP(CBankBuchungskontoDlg, CNewDialog)
    ON_CBN_SELCHANGE(IDC_BBK_KONTO, &CBankBuchungskontoDlg::OnKontoChanged)
    ON_BN_CLICKED(IDC_BBK_DEAKTIVIERT, &CBankBuchungskontoDlg::OnDeaktiviert)
    ON_BN_CLICKED(IDC_BBK_BEARBEITEN, &CBankBuchungskontoDlg::OnBearbeiten)
END_MESSAGE_MAP()

CBankBuchungskontoDlg::CBankBuchungskontoDlg(CBankingKonto& konto, CWnd* parent)
    : CNewDialog(IDD_BANK_BUCHUNGSKONTO, parent), m_konto(konto)
{
}

void CBankBuchungskontoDlg::FillCombo()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_BBK_KONTO));
    if (!combo)
        return;
    // The list is built from scratch because OnKontoChanged calls this again after a ledger
    // account was added.
    combo->ResetContent();
    const int32_t kasse = GetOptionTable().GetKassenkonto();
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    int chosen = -1;
    for (int i = 0; i < dir.GetCount(); ++i) {
        const CKontoInfo& k = dir.GetAt(i);
        if (k.m_art != CKonto::ART_FINANZ || k.m_nummer == kasse)
            continue;
        CString text;
        text.Format("%s %s", FormatKontonummer(k.m_nummer).GetString(), k.m_bezeichnung.GetString());
        const int item = combo->AddString(text);
        // Packs the account number above the low byte, which takes the symbol. Number 1200 with
        // symbol 5 gives 1200 * 256 + 5 = 307205, and shifting right by 8 returns 1200. The mask
        // keeps a larger symbol from spilling into the number; the number itself must fit into 24
        // bits.
        combo->SetItemData(item, DWORD_PTR((DWORD(k.m_nummer) << 8) | (DWORD(k.m_symbol) & 0xFF)));
        if (k.m_nummer == m_buchungskonto)
            chosen = item;
    }
    // A new bank account proposes the first ledger account that no other
    // bank account books with: each needs its own.
    if (m_konto.GetId() == 0 && m_buchungskonto <= 0) {
        const std::set<int32_t> vergeben = GetVergebeneBuchungskonten(0);
        // Stops at the first free account, because setting m_buchungskonto ends the loop. If all
        // are taken it stays at -1, nothing is selected and UpdateStates keeps OK disabled.
        for (int i = 0; m_buchungskonto <= 0 && i < combo->GetCount(); ++i) {
            const int32_t nummer = int32_t(combo->GetItemData(i) >> 8);
            if (!vergeben.count(nummer)) {
                m_buchungskonto = nummer;
                chosen = i;
            }
        }
    }
    // 255 >> 8 is 0, and this account number 0 is how OnKontoChanged recognises the entry. It is
    // added after the search above, so it can't be proposed as a free account.
    combo->SetItemData(combo->AddString(LoadStringId(kNeuesKonto)), 255);
    // With chosen still -1 this clears the selection, for example when the stored ledger account
    // is no longer in the list.
    combo->SetCurSel(chosen);
}

BOOL CBankBuchungskontoDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    const bool neu = m_konto.GetId() == 0;
    // Has to be set before FillCombo, which selects by this number. For a new account it stays at
    // -1, and that is what triggers the proposal there.
    if (!neu)
        m_buchungskonto = m_konto.m_buchungskonto;
    m_deaktiviert = m_konto.m_deaktiviert ? 1 : 0;
    FillCombo();
    // OK on a new account leads on to its settings dialog, so the button reads as a continue step
    // and the separate settings button is hidden.
    if (neu) {
        if (CWnd* edit = GetDlgItem(IDC_BBK_BEARBEITEN))
            edit->ShowWindow(SW_HIDE);
        SetDlgItemText(IDOK, LoadStringId(kWeiter));
    }
    if (CWnd* help = GetDlgItem(IDC_BK_HELP))
        help->SetWindowText(help->GetWindowTextString() + "<br><br>" +
                            LoadStringId(neu ? kHilfeNeu : kHilfeGespeichert));
    CString head;
    head.Format("<h1><blue>%s", neu ? LoadStringId(kNeuesBankkonto).GetString() : m_konto.m_bezeichnung.GetString());
    SetDlgItemText(IDC_BBK_HEAD, head);
    SetDlgItemText(IDC_BBK_ART, GetBankKontoArtText(m_konto.m_art));
    if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_BBK_SYMBOL))) {
        image->m_bitmapId = GetSymbolStripId();
        image->SetImageIndex(m_konto.m_symbol);
    }
    if (auto* box = static_cast<CButton*>(GetDlgItem(IDC_BBK_DEAKTIVIERT)))
        box->SetCheck(m_deaktiviert ? BST_CHECKED : BST_UNCHECKED);
    UpdateStates();
    return TRUE;
}

void CBankBuchungskontoDlg::UpdateStates()
{
    // Asks the check box and not m_deaktiviert, since the member is brought up to date only in
    // OnOK.
    auto* box = static_cast<CButton*>(GetDlgItem(IDC_BBK_DEAKTIVIERT));
    const bool deaktiviert = box && box->GetCheck() == BST_CHECKED;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_buchungskonto > 0);
    if (CWnd* edit = GetDlgItem(IDC_BBK_BEARBEITEN))
        edit->EnableWindow(!deaktiviert);
}

void CBankBuchungskontoDlg::OnKontoChanged()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_BBK_KONTO));
    const int sel = combo ? combo->GetCurSel() : -1;
    if (sel < 0)
        return;
    const int32_t nummer = int32_t(combo->GetItemData(sel) >> 8);
    if (nummer != 0) {
        m_buchungskonto = nummer;
        UpdateStates();
        return;
    }
    // "Neues Konto...": a new finance account, taken as the choice on OK.
    CKonto konto;
    konto.m_art = CKonto::ART_FINANZ;
    // The ledger account is stored at once and remains even if this dialog is cancelled later. It
    // must also enter the directory before FillCombo runs, because the combo box is filled from
    // there.
    if (konto.Edit(this) && GetMainStore().InsertRecord(konto, true)) {
        GetKontenVerzeichnis().Add(konto);
        m_buchungskonto = konto.m_nummer;
    }
    // Also runs when the new account was cancelled or not stored: m_buchungskonto then still holds
    // the earlier choice, and refilling selects it again in place of "Neues Konto...".
    FillCombo();
    UpdateStates();
}

void CBankBuchungskontoDlg::OnDeaktiviert() { UpdateStates(); }

void CBankBuchungskontoDlg::OnBearbeiten()
{
    CBankingKontoUi ui(this);
    // Edits the caller's account directly. Cancelling this dialog afterwards does not take the
    // changes back; ChooseBankBuchungskonto only reports false.
    m_konto.EditSettings(ui);
}

void CBankBuchungskontoDlg::OnOK()
{
    auto* box = static_cast<CButton*>(GetDlgItem(IDC_BBK_DEAKTIVIERT));
    m_deaktiviert = box && box->GetCheck() == BST_CHECKED ? 1 : 0;
    if (m_buchungskonto <= 0)
        return;
    // Each bank account needs its own ledger account; a stored one keeps
    // the one it has.
    CString andere;
    // Skipping the check for an unchanged choice lets a stored account that already shares its
    // ledger account still be confirmed, for instance to deactivate it.
    const bool behalten = m_konto.GetId() != 0 && m_buchungskonto == m_konto.m_buchungskonto;
    if (!behalten && IsBuchungskontoVergeben(m_buchungskonto, m_konto.GetId(), &andere)) {
        CString konto;
        konto.Format("%s %s", FormatKontonummer(m_buchungskonto).GetString(),
                     GetKontenVerzeichnis().Get(m_buchungskonto).m_bezeichnung.GetString());
        konto.TrimRight();
        CString text;
        FormatStringId(text, kMsgBuchungskontoVergeben, konto.GetString(), andere.GetString());
        ShowHtmlMessage(text, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_BBK_KONTO));
        return;
    }
    // Written before the settings open, so EditSettings already sees the chosen ledger account. If
    // the settings are cancelled, the values stay in m_konto, but the dialog stays open too and
    // the next OK writes them again.
    m_konto.m_buchungskonto = m_buchungskonto;
    m_konto.m_deaktiviert = m_deaktiviert;
    if (m_konto.GetId() == 0) {
        CBankingKontoUi ui(this);
        if (!m_konto.EditSettings(ui))
            return;   // the settings were cancelled: this dialog stays
    }
    CNewDialog::OnOK();
}

// ---- the booking note of a transaction ---------------------------------------------------------

CBuchungskontenDlg::CBuchungskontenDlg(CWnd* parent) : CNewDialog(IDD_BUCHUNGSKONTEN, parent) {}

void CBuchungskontenDlg::DoDataExchange(CDataExchange* pDX)
{
    // The exchange runs both ways: m_text fills the edit box on opening and takes its content when
    // the data is saved. CDetailsDlg sets m_text before DoModal and reads it back only after IDOK.
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BUK_TEXT, m_text);
}

// ---- the bank-account manager ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBankKontenDlg, CNewDialog)
    ON_BN_CLICKED(IDC_BKV_BEARBEITEN, &CBankKontenDlg::OnBearbeiten)
    ON_BN_CLICKED(IDC_BKV_LOESCHEN, &CBankKontenDlg::OnLoeschen)
    ON_BN_CLICKED(IDC_BKV_SYNC, &CBankKontenDlg::OnSynchronisieren)
    ON_BN_CLICKED(IDC_BKV_AUSWAEHLEN, &CBankKontenDlg::OnAuswaehlen)
    ON_COMMAND(kNeuFinTs, &CBankKontenDlg::OnNeuFinTs)
    ON_COMMAND(kNeuPaypal, &CBankKontenDlg::OnNeuPaypal)
    ON_COMMAND(kNeuCsv, &CBankKontenDlg::OnNeuCsv)
    ON_COMMAND(kNeuMt940, &CBankKontenDlg::OnNeuMt940)
    ON_COMMAND(kNeuStripe, &CBankKontenDlg::OnNeuStripe)
    ON_NOTIFY(NM_DBLCLK, IDC_BKV_LIST, &CBankKontenDlg::OnDblClk)
    ON_MESSAGE(WM_LIST_SELCHANGE, &CBankKontenDlg::OnListSelChange)
END_MESSAGE_MAP()

CBankKontenDlg::CBankKontenDlg(CWnd* parent) : CNewDialog(IDD_BANKKONTEN_VERWALTEN, parent) {}

CNewListCtrl3* CBankKontenDlg::GetList()
{
    // GetDlgItem needs an existing window, so before creation this gives null, as it does when the
    // control is of another class. Callers have to check for it.
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl3*>(GetDlgItem(IDC_BKV_LIST)) : nullptr;
}

BOOL CBankKontenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CWnd* help = GetDlgItem(IDC_BK_HELP))
        help->SetWindowText(help->GetWindowTextString() + "<br><br>" + LoadStringId(kHinweisRegeln));
    if (auto* bar = dynamic_cast<CButtonBar*>(GetDlgItem(IDC_BKV_BAR))) {
        bar->m_background = m_surroundColor;
        bar->m_textColor = Luminance(m_surroundColor) < 151 ? RGB(255, 255, 255) : COLORREF(0x141414);
        // Button 0 opens the menu of new account kinds, and buttons 1 to 3 send the commands of
        // the ordinary dialog buttons. UpdateButtons relies on the same numbering when it disables
        // them.
        bar->m_menus[0] = IDR_BK_NEU_MENU;
        bar->m_commands[1] = IDC_BKV_BEARBEITEN;
        bar->m_commands[2] = IDC_BKV_LOESCHEN;
        bar->m_commands[3] = IDC_BKV_SYNC;
    }
    if (CNewListCtrl3* list = GetList()) {
        list->ModifyStyle(WS_BORDER, 0);
        UseSymbolStrip(list, GetSymbolStripId());
        list->SetColumnCount(4);
        const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
        // The column titles are consecutive string ids, 4272 to 4275, so their order in the
        // resources must match the columns.
        for (int c = 0; c < 4; ++c)
            list->SetColumn(c, LoadStringId(kManagerTitel + UINT(c)), formats[c], c == 2 ? 1 : 0);
        const int counts[] = {10, 11, 11, 7};
        list->SetColumnWidthsByChars(0, counts);
        CBankingKonto konto;
        while (konto.ReadNext())
            SetRow(-1, konto);
        // Sorting moves rows, so it comes before the lookup of the preselected account, whose row
        // number would otherwise be outdated.
        list->SortByColumn(list->GetSortColumn());
        // The caller may preset m_pickedId to open the list on that account; 0 means none. If the
        // account is not found, nothing is selected.
        if (m_pickedId != 0) {
            const int row = list->FindItemData(DWORD_PTR(m_pickedId));
            if (row >= 0) {
                list->SelectOnly(row);
                list->EnsureVisible(row, FALSE);
            }
        }
    }
    if (CWnd* pick = GetDlgItem(IDC_BKV_AUSWAEHLEN))
        pick->ShowWindow(m_pickMode ? SW_SHOW : SW_HIDE);
    // Comes last because it reads the selection made above.
    UpdateButtons();
    return TRUE;
}

void CBankKontenDlg::SetRow(int row, const CBankingKonto& konto)
{
    CNewListCtrl3* list = GetList();
    if (!list)
        return;
    // A negative row means append: an empty item is inserted first, then filled like an existing
    // one.
    if (row < 0)
        row = list->InsertItem(list->GetItemCount(), "");
    // Greys the name and kind of a FinTS account that is not synchronised; other kinds are shown
    // normally.
    const bool grau = konto.m_art == CBankingKonto::ART_FINTS && !konto.IsSynchronised();
    const CString prefix = grau ? "<gray>" : "";
    list->SetItem(row, 0, LVIF_TEXT | LVIF_IMAGE, prefix + konto.m_bezeichnung, konto.m_symbol, 0, 0, 0);
    list->SetItemText(row, 1, prefix + GetBankKontoArtText(konto.m_art));
    CString saldo;
    // Only the first balance is shown, with its name passed to the formatter. An account without
    // balances gets an empty cell.
    if (konto.m_salden.GetCount() > 0)
        saldo = FormatBetrag(konto.m_salden.GetValueAt(0), konto.m_salden.GetNameAt(0));
    list->SetItemText(row, 2, saldo);
    list->SetItemText(row, 3, FormatKontonummer(konto.m_buchungskonto));
    // The row carries the record id, not an index. LoadSelected, OnLoeschen, Neu and OnAuswaehlen
    // all get from a row to its account through it, so it survives sorting.
    list->SetItemData(row, DWORD_PTR(konto.GetId()));
}

void CBankKontenDlg::UpdateButtons()
{
    CNewListCtrl3* list = GetList();
    const bool selected = list && list->GetNextSelected(nullptr) >= 0;
    for (int id : {IDC_BKV_BEARBEITEN, IDC_BKV_LOESCHEN, IDC_BKV_SYNC, IDC_BKV_AUSWAEHLEN})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(selected);
    if (auto* bar = dynamic_cast<CButtonBar*>(GetDlgItem(IDC_BKV_BAR))) {
        // Starts at 1 because creating an account needs no selection. The flags are plain fields,
        // hence the Invalidate that makes the bar redraw.
        for (int i = 1; i <= 3; ++i)
            bar->m_disabled[i] = selected ? 0 : 1;
        bar->Invalidate();
    }
}

LRESULT CBankKontenDlg::OnListSelChange(WPARAM, LPARAM)
{
    UpdateButtons();
    return 0;
}

bool CBankKontenDlg::LoadSelected(CBankingKonto& konto, int& row)
{
    CNewListCtrl3* list = GetList();
    row = list ? list->GetNextSelected(nullptr) : -1;
    // Reads the record from the store by id, so the caller edits its own copy and can drop it on
    // cancel. The row is set even when loading fails.
    return row >= 0 && GetMainStore().LoadRecord(konto, DWORD(list->GetItemData(row)));
}

void CBankKontenDlg::OnBearbeiten()
{
    CBankingKonto konto;
    int row = -1;
    if (!LoadSelected(konto, row) || !ChooseBankBuchungskonto(konto, this))
        return;
    // The row is rewritten only after the record was stored, so the list does not show values that
    // were not written.
    if (StoreBankKonto(konto))
        SetRow(row, konto);
    m_changed = TRUE;
}

void CBankKontenDlg::OnLoeschen()
{
    CNewListCtrl3* list = GetList();
    if (!list || list->GetNextSelected(nullptr) < 0)
        return;
    // MB_DEFBUTTON2 makes Cancel the default, so that a quick Enter deletes nothing.
    if (ShowHtmlMessageId(kMsgLoeschen, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return;
    std::vector<DWORD> ids;
    // Runs from the bottom up because DeleteItem shifts the rows below it. With rows 1 and 3
    // selected, row 3 goes first and row 1 keeps its number. The id must be read before its row is
    // removed.
    for (int row = list->GetItemCount() - 1; row >= 0; --row) {
        if (!list->GetItemState(row, LVIS_SELECTED))
            continue;
        ids.push_back(DWORD(list->GetItemData(row)));
        list->DeleteItem(row);
    }
    if (!DeleteBankKonten(ids))
        ShowFileErrorBox(GetCurrentDataFile());
    m_changed = TRUE;
    UpdateButtons();
}

void CBankKontenDlg::OnSynchronisieren()
{
    CBankingKonto konto;
    int row = -1;
    if (!LoadSelected(konto, row) || konto.m_art != CBankingKonto::ART_FINTS)
        return;
    if (!AskSynchronise(konto))
        return;
    CBankingKontoUi ui(this);
    // The account is saved after a failed run as well, which keeps whatever the run changed in it.
    // Only the success message depends on the result.
    const bool ok = konto.Resynchronise(ui);
    if (GetMainStore().SaveRecord(konto))
        SetRow(row, konto);
    m_changed = TRUE;
    if (ok)
        ShowHtmlMessageId(kMsgSyncOk, MB_ICONINFORMATION);
}

bool AskSynchronise(const CBankingKonto& konto)
{
    // By the state the account's editor shows: one whose first
    // synchronisation failed is no more synchronised than a new one, and
    // is synchronised without a question.
    return !konto.IsSynchronised() ||
           ShowHtmlMessageId(kMsgNeuSyncErneut, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

bool CreateBankKonto(int art, CBankingKonto& konto, CWnd* parent)
{
    // Init comes first, since the kind and character set assigned below must not be reset by it.
    konto.Init();
    konto.m_art = art;
    if (art == CBankingKonto::ART_MT940)
        konto.m_csvImport.m_zeichensatz = CsvImportDef::ZEICHENSATZ_UTF8;
    if (!ChooseBankBuchungskonto(konto, parent))
        return false;
    if (!StoreBankKonto(konto)) {
        ShowFileErrorBox(GetCurrentDataFile());
        return false;
    }
    return true;
}

void CBankKontenDlg::Neu(int art)
{
    CBankingKonto konto;
    if (!CreateBankKonto(art, konto, this))
        return;
    SetRow(-1, konto);
    if (CNewListCtrl3* list = GetList()) {
        // SetRow does not return the number of the row it appended, so the row is found by its id.
        // This relies on the account having received its id when CreateBankKonto stored it.
        const int row = list->FindItemData(DWORD_PTR(konto.GetId()));
        list->SelectOnly(row);
        list->EnsureVisible(row, FALSE);
    }
    m_changed = TRUE;
    // An account synchronised in its set-up dialog needs no second run.
    if (art == CBankingKonto::ART_FINTS && !konto.IsSynchronised()
        && ShowHtmlMessageId(kMsgNeuSync, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The account is stored already. Declining or a failed run leaves it in place, and
        // OnSynchronisieren can repeat the step later.
        CBankingKontoUi ui(this);
        konto.Resynchronise(ui);
        (void)GetMainStore().SaveRecord(konto);
    }
    UpdateButtons();
}

void CBankKontenDlg::OnNeuFinTs() { Neu(CBankingKonto::ART_FINTS); }
void CBankKontenDlg::OnNeuPaypal() { Neu(CBankingKonto::ART_PAYPAL); }
void CBankKontenDlg::OnNeuCsv() { Neu(CBankingKonto::ART_CSV); }
void CBankKontenDlg::OnNeuMt940() { Neu(CBankingKonto::ART_MT940); }
void CBankKontenDlg::OnNeuStripe() { Neu(CBankingKonto::ART_STRIPE); }

void CBankKontenDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    // Posted rather than called, so the list finishes handling the double-click before a modal
    // dialog opens or this one closes. With a high word of 0, which is BN_CLICKED, the message
    // reaches the same handler as the button.
    PostMessage(WM_COMMAND, m_pickMode ? IDC_BKV_AUSWAEHLEN : IDC_BKV_BEARBEITEN, 0);
    *pResult = 0;
}

void CBankKontenDlg::OnAuswaehlen()
{
    CNewListCtrl3* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    if (row < 0)
        return;
    // With several rows selected, the first one counts. The caller reads m_pickedId after IDOK.
    m_pickedId = int32_t(list->GetItemData(row));
    EndDialog(IDOK);
}
