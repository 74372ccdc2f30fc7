/*
 * Runs the editing of one account and carries its side effects into other records. CKonto::Edit
 * copies the account into the dialog and takes the values back only after OK, so a cancelled edit
 * leaves the object as it was. In between, DoDataExchange moves values between controls and
 * members. OnOK first refuses a bad number, then asks about the group and the bookings, and those
 * steps write to the store themselves. Where several records change, their ids are collected in
 * one walk and each is loaded and saved afterwards.
 */
#include "shell/KontoEditDlg.h"

#include "banking/BankingKonto.h"
#include "cashbook/Buchung.h"
#include "controls/ImagelistButton.h"
#include "controls/NewCheckBox.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/UniRechnerDlg.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "shell/KontenPlan.h"
#include "shell/KontoExportEditDlg.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

constexpr UINT kInfo = MB_ICONINFORMATION;
// Three answers, because No and Cancel differ here: No goes on without the offered change to other
// records, Cancel returns to the open dialog.
constexpr UINT kQuestion = MB_ICONQUESTION | MB_YESNOCANCEL;

CString Str(UINT id)
{
    CString text;
    LoadStringTranslated(text, id);
    return text;
}

// An id without a control in the dialog is passed over, here and in EnableItem.
void ShowItem(CWnd* dlg, int id, bool show)
{
    if (CWnd* w = dlg->GetDlgItem(id))
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableItem(CWnd* dlg, int id, bool enable)
{
    if (CWnd* w = dlg->GetDlgItem(id))
        w->EnableWindow(enable);
}

/// The ids of the stored records of \p rec's type that \p match accepts.
template <class Record, class Match>
std::vector<DWORD> CollectIds(Match match)
{
    std::vector<DWORD> ids;
    Record rec;
    while (rec.ReadNext())
        if (match(rec))
            ids.push_back(rec.GetId());
    return ids;
}

}  // namespace

std::vector<DWORD> FindGruppenKonten(DWORD ownId, const CString& gruppe, const CString& neueGruppe)
{
    std::vector<DWORD> ids;
    bool neueVergeben = false;
    CKonto konto;
    while (konto.ReadNext()) {
        if (konto.GetId() == ownId)
            continue;
        // A hit on the new name does not end the walk; it only sets the flag, and the ids gathered
        // so far are dropped after the loop.
        if (konto.m_gruppe.CompareNoCase(neueGruppe) == 0)
            neueVergeben = true;
        else if (konto.m_gruppe.CompareNoCase(gruppe) == 0)
            ids.push_back(konto.GetId());
    }
    // Accounts already in the new group: the user joins an existing group.
    if (neueVergeben)
        ids.clear();
    return ids;
}

bool SetKontenGruppe(const std::vector<DWORD>& ids, const CString& gruppe)
{
    bool ok = true;
    CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    for (DWORD id : ids) {
        CKonto konto;
        if (!GetMainStore().LoadRecord(konto, id)) {
            ok = false;
            continue;
        }
        konto.m_gruppe = gruppe;
        ok = GetMainStore().SaveRecord(konto) && ok;
        // The directory holds its own copy of the group, so it is updated along with the record;
        // otherwise the group list of the next dialog would still offer the old name.
        if (CKontoInfo* info = dir.GetEditable(dir.FindIndexById(id)))
            info->m_gruppe = gruppe;
    }
    return ok;
}

bool IsKontoInBuchungen(int32_t nummer)
{
    CBuchung b;
    while (b.ReadNext()) {
        if (b.m_finanzkonto == nummer || b.m_gegenkonto == nummer) {
            // The loop is left before ReadNext has returned false, so the walk is ended by hand.
            b.EndIteration();
            return true;
        }
    }
    return false;
}

bool RenumberKontoInBuchungen(int32_t alt, int32_t neu)
{
    // All bookings or none, and none of a closed period.
    return UmbuchenKonten({{alt, neu}}).ergebnis == KontoUmbuchung::kOk;
}

bool RenumberKontoInBankkonten(int32_t alt, int32_t neu)
{
    // The ids are gathered in a complete walk first, so no bank account is rewritten while the
    // records are being read.
    const std::vector<DWORD> ids =
        CollectIds<CBankingKonto>([alt](const CBankingKonto& k) { return k.m_buchungskonto == alt; });
    bool ok = true;
    for (DWORD id : ids) {
        CBankingKonto k;
        if (!GetMainStore().LoadRecord(k, id)) {
            ok = false;
            continue;
        }
        k.m_buchungskonto = neu;
        ok = GetMainStore().SaveRecord(k) && ok;
    }
    return ok;
}

// The kind list and the EU check box share one handler, as both decide which fields are shown or
// enabled.
BEGIN_MESSAGE_MAP(CKontoEditDlg, CNewDialog)
    ON_BN_CLICKED(IDC_KONTO_SYMBOL_LINK, &CKontoEditDlg::OnSymbol)
    ON_CBN_SELCHANGE(IDC_KONTO_ART, &CKontoEditDlg::OnArtChanged)
    ON_BN_CLICKED(IDC_KONTO_EU_UST, &CKontoEditDlg::OnArtChanged)
    ON_EN_KILLFOCUS(IDC_KONTO_SALDO, &CKontoEditDlg::OnReformat)
    ON_EN_KILLFOCUS(IDC_KONTO_UST, &CKontoEditDlg::OnReformat)
    ON_BN_CLICKED(IDC_KONTO_EU_LINK, &CKontoEditDlg::OnEuLink)
    ON_BN_CLICKED(IDC_KONTO_ERWEITERT, &CKontoEditDlg::OnErweitert)
    ON_BN_CLICKED(IDC_KONTO_RECHNER, &CKontoEditDlg::OnRechner)
END_MESSAGE_MAP()

CKontoEditDlg::CKontoEditDlg(CWnd* parent) : CNewDialog(IDD_KONTO_EDIT, parent)
{
    m_ustAn = GetOptionTable().GetInt(OPT_UMSATZSTEUER, 1);
}

BOOL CKontoEditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // Kept before the user can type, because AskGruppeUmbenennen later compares the field with
    // this value.
    m_gruppeVorher = m_gruppe;
    if (m_gruppeCombo.Attach(this)) {
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        for (int i = 0; i < dir.GetCount(); ++i)
            if (!dir.GetAt(i).m_gruppe.IsEmpty())
                m_gruppeCombo.AddWord(dir.GetAt(i).m_gruppe);
    }
    const int32_t kasse = GetOptionTable().GetInt(OPT_KASSENKONTO, 0);
    // The test for a number above 0 keeps a new account, whose number is still 0, from being taken
    // for the cash account when none is set. The cash account is forced to the financial kind and
    // its kind list locked; this has to happen before the fields are filled below.
    if (kasse > 0 && kasse == m_nummer) {
        m_istKasse = 1;
        m_art = CKonto::ART_FINANZ;
        m_artGesperrt = 1;
    }
    m_nummerVorher = m_nummer;
    if (m_id == 0)
        SetDlgItemText(IDC_KONTO_HEAD, "<h1><blue>" + Str(130));
    if (auto* art = static_cast<CComboBox*>(GetDlgItem(IDC_KONTO_ART))) {
        // Five entries: the first three are the kinds 0 to 2, the last two the private forms of
        // kinds 1 and 2. Their order is what DoDataExchange calculates with.
        for (UINT id = 4112; id <= 4116; ++id)
            art->SetItemData(art->AddString(Str(id)), 255);
    }
    // Comes after the kind list is filled, since an index can only be selected once its entry
    // exists.
    UpdateData(FALSE);
    ShowSymbol();
    ShowEuLink();
    ApplyVisibility();
    return TRUE;
}

void CKontoEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    // Kind and private flag share one list index. Kind 1 with the flag gives 1 + 2 = 3, and
    // reading 3 back gives the flag and 3 - 2 = 1. Kind 0 has no private form, so its index stays
    // 0 whatever the flag says.
    int index = m_art + (m_privat && m_art > 0 ? 2 : 0);
    DDX_CBIndex(pDX, IDC_KONTO_ART, index);
    // With nothing selected the index is -1, and kind and flag keep their values.
    if (pDX->m_bSaveAndValidate && index >= 0) {
        m_privat = index > 2;
        m_art = index <= 2 ? index : index - 2;
    }
    DDX_Text(pDX, IDC_KONTO_NAME, m_bezeichnung);
    DDX_Text(pDX, IDC_KONTO_STANDARDTEXT, m_standardtext);
    DDX_IntOrEmpty(pDX, IDC_KONTO_NUMMER, m_nummer);
    DDX_BetragWithUnit(pDX, IDC_KONTO_SALDO, m_anfangsbestand, GetWaehrung());
    DDX_Percent(pDX, IDC_KONTO_UST, m_ustSatz);
    DDX_CheckBox(pDX, IDC_KONTO_EU_UST, m_euUstAnderesLand);
    // The text as it stands: a search of the list would put the first group
    // into the field of an account without one.
    DDX_Text(pDX, IDC_KONTO_GRUPPE, m_gruppe);
}

void CKontoEditDlg::ApplyVisibility()
{
    const bool finanz = m_art == CKonto::ART_FINANZ;
    for (int id : {IDC_KONTO_SALDO_LABEL, IDC_KONTO_SALDO, IDC_KONTO_RECHNER})
        ShowItem(this, id, finanz);
    for (int id : {IDC_KONTO_UST_LABEL, IDC_KONTO_UST})
        ShowItem(this, id, m_ustAn && !finanz);
    for (int id : {IDC_KONTO_EU_UST, IDC_KONTO_EU_LINK})
        ShowItem(this, id, m_ustAn && m_art == CKonto::ART_EINNAHME);
    EnableItem(this, IDC_KONTO_ART, !m_artGesperrt);
    EnableItem(this, IDC_KONTO_EU_LINK, m_euUstAnderesLand != 0);
    // The account's own rate and the link to the other country's rate exclude each other: ticking
    // the box enables the link and disables this field.
    EnableItem(this, IDC_KONTO_UST, m_euUstAnderesLand == 0);
}

void CKontoEditDlg::ShowEuLink()
{
    CString text = Str(435);
    // Only the value 1 selects text 4497; any other value shows 4496.
    text.Replace("[UST-SATZ]", "<link>" + Str(4496 + UINT(m_euSatzArt == 1)) + "</link>");
    SetDlgItemText(IDC_KONTO_EU_LINK, text);
    if (CWnd* w = GetDlgItem(IDC_KONTO_EU_LINK))
        w->Invalidate();
}

void CKontoEditDlg::ShowSymbol()
{
    if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_KONTO_SYMBOL))) {
        image->m_bitmapId = GetSymbolStripId();
        image->SetImageIndex(m_symbol);
    }
}

void CKontoEditDlg::OnSymbol()
{
    if (ChooseSymbol(m_symbol, this))
        ShowSymbol();
}

void CKontoEditDlg::OnArtChanged()
{
    // The kind is read ahead of the other fields in DoDataExchange, so m_art is already the new
    // one when the visibility is worked out.
    UpdateData(TRUE);
    ApplyVisibility();
}

void CKontoEditDlg::OnReformat()
{
    // Reading and writing back shows the amount and the rate in their standard format. Input that
    // cannot be read stays as typed.
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

void CKontoEditDlg::OnEuLink()
{
    CRect r;
    if (CWnd* w = GetDlgItem(IDC_KONTO_EU_LINK))
        w->GetWindowRect(&r);
    CPopupCmdList list;
    list.AddItemById(4496, -1, 0);
    list.AddItemById(4497, -1, 1);
    // The choice is made on a copy, so a dismissed list leaves m_euSatzArt alone.
    int32_t chosen = m_euSatzArt;
    if (!list.ChooseItem(chosen, this, 0, 0xFFFF, r.left, r.bottom + 4))
        return;
    m_euSatzArt = chosen;
    ShowEuLink();
}

void CKontoEditDlg::OnErweitert()
{
    // The number handed to the dialog below must be the one now in the field, not the one from the
    // last exchange. It is only passed in; the five export settings are what comes back.
    if (!UpdateData(TRUE))
        return;
    CKontoExportEditDlg dlg(this);
    dlg.m_nummer = m_nummer;
    dlg.m_zusammenfassen = m_zusammenfassen;
    dlg.m_ersetzen = m_ersetzen;
    dlg.m_datevAutomatik = m_datevAutomatik;
    dlg.m_ersatzNummer = m_ersatzNummer;
    dlg.m_euSteuerfrei = m_euSteuerfrei;
    if (dlg.DoModal() != IDOK)
        return;
    m_zusammenfassen = dlg.m_zusammenfassen;
    m_ersetzen = dlg.m_ersetzen;
    m_datevAutomatik = dlg.m_datevAutomatik;
    m_ersatzNummer = dlg.m_ersatzNummer;
    m_euSteuerfrei = dlg.m_euSteuerfrei;
}

void CKontoEditDlg::OnRechner()
{
    if (!UpdateData(TRUE))
        return;
    if (RunCalculator(m_anfangsbestand, this))
        UpdateData(FALSE);
}

void CKontoEditDlg::RefuseNummer(UINT id)
{
    ShowHtmlMessageId(id, kInfo);
    m_errorCtrlId = IDC_KONTO_NUMMER;
    GotoDlgCtrl(GetDlgItem(IDC_KONTO_NUMMER));
}

bool CKontoEditDlg::AskGruppeUmbenennen()
{
    // True means that OnOK may go on. An account that had no group, one whose group was cleared
    // and a change of upper or lower case alone raise no question.
    if (m_gruppeVorher.IsEmpty() || m_gruppe.IsEmpty() || m_gruppeVorher.CompareNoCase(m_gruppe) == 0)
        return true;
    const std::vector<DWORD> ids = FindGruppenKonten(m_id, m_gruppeVorher, m_gruppe);
    if (ids.empty())
        return true;
    CString text;
    FormatStringId(text, 469, m_gruppeVorher.GetString(), m_gruppe.GetString());
    const int answer = ShowHtmlMessage(text, kQuestion);
    if (answer == IDCANCEL)
        return false;
    // After No just the edited account gets the new name, through CKonto::Edit.
    if (answer == IDYES)
        SetKontenGruppe(ids, m_gruppe);
    return true;
}

bool CKontoEditDlg::KeepAltesKontoFuerBuchungen()
{
    // "Nein": the bookings keep the old number. So that none of them loses
    // its account, the account as it was stays under that number.
    CKonto alt;
    // Loaded from the store rather than taken from the fields, so the copy has the values from
    // before this edit.
    if (!GetMainStore().LoadRecord(alt, m_id))
        return false;
    // Id 0 makes the copy a record of its own. When 4000 becomes 4100, the edited record keeps its
    // id and takes 4100, while the copy gets a new id and holds 4000.
    alt.SetId(0);
    if (!GetMainStore().InsertRecord(alt, true))
        return false;
    GetKontenVerzeichnis().Add(alt);
    return true;
}

bool CKontoEditDlg::AskNummerInBuchungen()
{
    // A new account, one without an earlier number and an unchanged number have nothing to carry
    // over.
    if (m_id == 0 || m_nummerVorher <= 0 || m_nummer == m_nummerVorher)
        return true;
    if (IsKontoInBuchungen(m_nummerVorher)) {
        const int answer = ShowHtmlMessageId(143, kQuestion);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            // A booking of a closed period keeps its account: nothing moves, the dialog stays open.
            const KontoUmbuchung u = UmbuchenKonten({{m_nummerVorher, m_nummer}});
            if (u.ergebnis != KontoUmbuchung::kOk) {
                ShowHtmlMessage(UmbuchungFehlerText(u), MB_ICONWARNING);
                return false;
            }
        } else if (!KeepAltesKontoFuerBuchungen()) {
            return false;
        }
    }
    // A bank account always books through the account it was linked to.
    RenumberKontoInBankkonten(m_nummerVorher, m_nummer);
    return true;
}

void CKontoEditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // With VAT switched off the rate and EU fields are hidden, so values left from earlier are
    // cleared here instead of being stored unseen.
    if (!m_ustAn) {
        m_ustSatz = 0;
        m_euSteuerfrei = 0;
        m_euUstAnderesLand = 0;
    }
    if (m_nummer <= 0) {
        RefuseNummer(224);
        return;
    }
    // An unchanged number is not looked up, so an account that already shares its number with
    // another can still be edited.
    if (m_id == 0 || m_nummer != m_nummerVorher) {
        const DWORD own = m_id;
        const int32_t nummer = m_nummer;
        const std::vector<DWORD> same =
            CollectIds<CKonto>([own, nummer](const CKonto& k) { return k.m_nummer == nummer && k.GetId() != own; });
        if (!same.empty()) {
            RefuseNummer(225);
            return;
        }
    }
    // These two steps can write to the store, which is why both refusals of the number come before
    // them. Cancelling the group question also skips the one about the bookings.
    if (!AskGruppeUmbenennen() || !AskNummerInBuchungen())
        return;
    if (m_art != CKonto::ART_FINANZ)
        m_anfangsbestand = 0;
    // Not the base's OnOK: it would read the fields again over the values
    // settled above.
    EndDialog(IDOK);
}

bool CKonto::Edit(CWnd* parent)
{
    CKontoEditDlg dlg(parent);
    dlg.m_id = GetId();
    dlg.m_symbol = m_symbol;
    dlg.m_anfangsbestand = m_anfangsbestand;
    dlg.m_ustSatz = m_ustSatz;
    dlg.m_artGesperrt = m_artGesperrt;
    dlg.m_privat = m_privat;
    dlg.m_zusammenfassen = m_zusammenfassen;
    dlg.m_ersetzen = m_ersetzen;
    dlg.m_datevAutomatik = m_datevAutomatik;
    dlg.m_ersatzNummer = m_ersatzNummer;
    dlg.m_euSteuerfrei = m_euSteuerfrei;
    dlg.m_euUstAnderesLand = m_euUstAnderesLand;
    dlg.m_euSatzArt = m_euSatzArt;
    dlg.m_art = m_art;
    dlg.m_bezeichnung = m_bezeichnung;
    dlg.m_standardtext = m_standardtext;
    dlg.m_gruppe = m_gruppe;
    dlg.m_nummer = m_nummer;
    if (dlg.DoModal() != IDOK)
        return false;
    // The option refers to the cash account by number, so it has to follow a new number; otherwise
    // the next edit would no longer recognise the account.
    if (dlg.m_istKasse && dlg.m_nummer != dlg.m_nummerVorher)
        GetOptionTable().SetInt(OPT_KASSENKONTO, dlg.m_nummer);
    m_symbol = dlg.m_symbol;
    m_anfangsbestand = dlg.m_anfangsbestand;
    m_ustSatz = dlg.m_ustSatz;
    m_artGesperrt = dlg.m_artGesperrt;
    m_privat = dlg.m_privat;
    m_zusammenfassen = dlg.m_zusammenfassen;
    m_ersetzen = dlg.m_ersetzen;
    m_datevAutomatik = dlg.m_datevAutomatik;
    m_ersatzNummer = dlg.m_ersatzNummer;
    m_euSteuerfrei = dlg.m_euSteuerfrei;
    m_art = dlg.m_art;
    // Only income can be taxed at another EU country's rate.
    m_euUstAnderesLand = m_art == ART_EINNAHME ? dlg.m_euUstAnderesLand : 0;
    m_euSatzArt = dlg.m_euSatzArt;
    m_bezeichnung = dlg.m_bezeichnung;
    m_standardtext = dlg.m_standardtext;
    m_gruppe = dlg.m_gruppe;
    m_nummer = dlg.m_nummer;
    SetDataFileChanged();
    return true;
}
