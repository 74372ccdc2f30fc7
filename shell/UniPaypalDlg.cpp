/*
 * Runs the settings dialogs of PayPal and Stripe accounts, which share one helper for showing the
 * symbol. On opening the members go into the controls; the exchange carries them back when the
 * dialog is accepted, while the symbol buttons change m_symbol at once. The PayPal dialog shows or
 * hides its online fields by the combo's selection and, before closing, demands the fields that
 * the chosen kind of access needs. Both destructors wipe the secrets held in members.
 */
#include "shell/UniPaypalDlg.h"

#include "controls/ImagelistButton.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "store/FilePassword.h"

namespace {

constexpr UINT kMsgName = 29082;
constexpr UINT kMsgEmail = 29083;
constexpr UINT kMsgBenutzer = 29131;
constexpr UINT kMsgPasswort = 29132;
constexpr UINT kMsgSignatur = 29133;
constexpr UINT kArtOnline = 29129;
constexpr UINT kArtDatei = 29130;

/// The controls of the online access, hidden while the account reads files.
constexpr int kOnlineControls[] = {IDC_PP_EMAIL,          IDC_PP_BENUTZER,       IDC_PP_PASSWORT,
                                   IDC_PP_SIGNATUR,       IDC_PP_DATUM,          IDC_PP_LABEL_EMAIL,
                                   IDC_PP_LABEL_BENUTZER, IDC_PP_LABEL_PASSWORT, IDC_PP_LABEL_SIGNATUR,
                                   IDC_PP_LABEL_DATUM,    IDC_PP_HEAD2,          IDC_PP_BITMAP,
                                   IDC_PP_SANDBOX};

// Shows the symbol in the image button; a negative number means none, so the button that removes
// it is disabled. Controls that are absent or of another class are skipped.
void ShowSymbolOf(CDialog& d, int symbol)
{
    if (auto* image = dynamic_cast<CImagelistButton*>(d.GetDlgItem(IDC_OB_SYMBOL))) {
        image->m_bitmapId = GetSymbolStripId();
        image->SetImageIndex(symbol);
        image->Invalidate();
    }
    if (CWnd* remove = d.GetDlgItem(IDC_OB_SYMBOL_ENTFERNEN))
        remove->EnableWindow(symbol >= 0);
}

/// "<b>" and "</b>" removed from a heading.
void StripBold(CDialog& d, int id)
{
    CWnd* head = d.GetDlgItem(id);
    if (!head)
        return;
    CString text = head->GetWindowTextString();
    text.Replace("<b>", "");
    text.Replace("</b>", "");
    head->SetWindowText(text);
}

}  // namespace

// ---- PayPal -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUniPaypalDlg, CNewDialog)
    ON_CBN_SELCHANGE(IDC_PP_ART, &CUniPaypalDlg::OnArtChanged)
    ON_BN_CLICKED(IDC_OB_SYMBOL_WAEHLEN, &CUniPaypalDlg::OnSymbolWaehlen)
    ON_BN_CLICKED(IDC_OB_SYMBOL_ENTFERNEN, &CUniPaypalDlg::OnSymbolEntfernen)
END_MESSAGE_MAP()

CUniPaypalDlg::CUniPaypalDlg(CWnd* parent) : CNewDialog(IDD_UNIPAYPAL, parent) {}

CUniPaypalDlg::~CUniPaypalDlg()
{
    WipeSecret(m_apiPasswort);
    WipeSecret(m_apiSignatur);
}

BOOL CUniPaypalDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    StripBold(*this, IDC_OB_HEAD);
    StripBold(*this, IDC_PP_HEAD2);
    // Online must be added first and file second, because m_paypalDatei is the index itself. The
    // entries have to exist before UpdateData(FALSE) selects one.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PP_ART))) {
        combo->AddString(LoadStringId(kArtOnline));
        combo->AddString(LoadStringId(kArtDatei));
    }
    // An account without a date starts at the first of the current month: opened on 14 May, the
    // field shows 1 May. A date already set is kept.
    if (!m_abrufDatum.IsSet()) {
        m_abrufDatum = GetToday();
        m_abrufDatum.SetDay(1);
    }
    UpdateData(FALSE);
    UpdateStates();
    return TRUE;
}

void CUniPaypalDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OB_NAME, m_bezeichnung);
    DDX_CBIndex(pDX, IDC_PP_ART, m_paypalDatei);
    DDX_Check(pDX, IDC_PP_GEBUEHREN, m_gebuehrenIgnorieren);
    DDX_Text(pDX, IDC_PP_EMAIL, m_email);
    DDX_Text(pDX, IDC_PP_BENUTZER, m_apiBenutzer);
    DDX_Text(pDX, IDC_PP_PASSWORT, m_apiPasswort);
    DDX_Text(pDX, IDC_PP_SIGNATUR, m_apiSignatur);
    DDX_Datum(pDX, IDC_PP_DATUM, m_abrufDatum);
    DDX_Check(pDX, IDC_PP_SANDBOX, m_sandbox);
}

void CUniPaypalDlg::UpdateStates()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PP_ART));
    // The state comes from the combo, since m_paypalDatei is stale until UpdateData(TRUE) runs.
    // Only index 1 means files, so no selection (-1) counts as online.
    const bool online = !combo || combo->GetCurSel() != 1;
    // IDC_PP_BITMAP is in the list but stays hidden in both modes.
    for (int id : kOnlineControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(online && id != IDC_PP_BITMAP ? SW_SHOW : SW_HIDE);
    ShowSymbolOf(*this, m_symbol);
}

void CUniPaypalDlg::OnArtChanged() { UpdateStates(); }

void CUniPaypalDlg::OnSymbolWaehlen()
{
    // The choice works on a copy, so a cancelled selection leaves m_symbol as it was.
    int32_t symbol = m_symbol;
    if (ChooseSymbol(symbol, this))
        m_symbol = symbol;
    UpdateStates();
}

void CUniPaypalDlg::OnSymbolEntfernen()
{
    m_symbol = -1;
    UpdateStates();
}

bool CUniPaypalDlg::Refuse(UINT message, int control)
{
    ShowHtmlMessageId(message, MB_ICONINFORMATION);
    GotoDlgCtrl(GetDlgItem(control));
    return false;
}

void CUniPaypalDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_bezeichnung.Trim();
    m_email.Trim();
    m_apiBenutzer.Trim();
    if (m_bezeichnung.IsEmpty()) {
        Refuse(kMsgName, IDC_OB_NAME);
        return;
    }
    // With files the online fields are hidden, so they are not checked, and the sandbox flag is
    // cleared, as its box can no longer be seen. The other online values are kept as read.
    if (m_paypalDatei == 1) {
        m_sandbox = FALSE;
        CNewDialog::OnOK();
        return;
    }
    // The checks run in this order and stop at the first gap, so one message appears at a time.
    // Password and signature are not trimmed; blanks in them count as content.
    if (m_email.IsEmpty())
        Refuse(kMsgEmail, IDC_PP_EMAIL);
    else if (m_apiBenutzer.IsEmpty())
        Refuse(kMsgBenutzer, IDC_PP_BENUTZER);
    else if (m_apiPasswort.IsEmpty())
        Refuse(kMsgPasswort, IDC_PP_PASSWORT);
    else if (m_apiSignatur.IsEmpty())
        Refuse(kMsgSignatur, IDC_PP_SIGNATUR);
    else
        CNewDialog::OnOK();
}

// ---- Stripe -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(UniStripeDlg, CNewDialog)
    ON_BN_CLICKED(IDC_OB_SYMBOL_WAEHLEN, &UniStripeDlg::OnSymbolWaehlen)
    ON_BN_CLICKED(IDC_OB_SYMBOL_ENTFERNEN, &UniStripeDlg::OnSymbolEntfernen)
END_MESSAGE_MAP()

UniStripeDlg::UniStripeDlg(CWnd* parent) : CNewDialog(IDD_UNISTRIPE, parent) {}

UniStripeDlg::~UniStripeDlg() { WipeSecret(m_key); }

BOOL UniStripeDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // The symbol has no entry in DoDataExchange, so it needs its own call.
    ShowSymbol();
    UpdateData(FALSE);
    return TRUE;
}

void UniStripeDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_OB_NAME, m_bezeichnung);
    DDX_Text(pDX, IDC_ST_KEY, m_key);
    DDX_Datum(pDX, IDC_ST_DATUM, m_abrufDatum);
}

void UniStripeDlg::ShowSymbol() { ShowSymbolOf(*this, m_symbol); }

void UniStripeDlg::OnSymbolWaehlen()
{
    int32_t symbol = m_symbol;
    if (ChooseSymbol(symbol, this))
        m_symbol = symbol;
    ShowSymbol();
}

void UniStripeDlg::OnSymbolEntfernen()
{
    m_symbol = -1;
    ShowSymbol();
}
