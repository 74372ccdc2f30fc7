/*
 * Runs the settings dialog of an MT940 account: the members go into the controls on opening, and
 * OK reads them back and closes only when there is a name. The symbol has no data exchange of its
 * own; its two buttons change m_symbol at once and ShowSymbol redraws the image from it.
 */
#include "shell/UniMT940EditDlg.h"

#include "controls/ImagelistButton.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "resources/resource.h"

namespace {

constexpr UINT kMsgNameFehlt = 29090;
constexpr UINT kZeichensatzTexte = 29940;

}  // namespace

BEGIN_MESSAGE_MAP(UniMT940EditDlg, CNewDialog)
    ON_BN_CLICKED(IDC_MT940_SYMBOL_WAEHLEN, &UniMT940EditDlg::OnSymbolWaehlen)
    ON_BN_CLICKED(IDC_MT940_SYMBOL_ENTFERNEN, &UniMT940EditDlg::OnSymbolEntfernen)
END_MESSAGE_MAP()

UniMT940EditDlg::UniMT940EditDlg(CWnd* parent) : CNewDialog(IDD_MT940_EDIT, parent) {}

BOOL UniMT940EditDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // Strings 29940 and 29941 become entries 0 and 1, the values m_zeichensatz takes. They must be
    // in the list before UpdateData(FALSE), because DDX_CBIndex selects by index.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_MT940_ZEICHENSATZ)))
        for (int i = 0; i < 2; ++i)
            combo->SetItemData(combo->AddString(LoadStringId(kZeichensatzTexte + UINT(i))), DWORD_PTR(i));
    ShowSymbol();
    UpdateData(FALSE);
    return TRUE;
}

void UniMT940EditDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MT940_NAME, m_bezeichnung);
    DDX_CBIndex(pDX, IDC_MT940_ZEICHENSATZ, m_zeichensatz);
}

void UniMT940EditDlg::ShowSymbol()
{
    if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_MT940_SYMBOL))) {
        image->m_bitmapId = GetSymbolStripId();
        image->SetImageIndex(m_symbol);
        image->Invalidate();
    }
    if (CWnd* remove = GetDlgItem(IDC_MT940_SYMBOL_ENTFERNEN))
        remove->EnableWindow(m_symbol >= 0);
}

void UniMT940EditDlg::OnSymbolWaehlen()
{
    int32_t symbol = m_symbol;
    if (!ChooseSymbol(symbol, this))
        return;
    m_symbol = symbol;
    ShowSymbol();
}

void UniMT940EditDlg::OnSymbolEntfernen()
{
    m_symbol = -1;
    ShowSymbol();
}

void UniMT940EditDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Trimming first makes a name of blanks count as empty; the dialog then stays open with the
    // focus on the name.
    m_bezeichnung.Trim();
    if (m_bezeichnung.IsEmpty()) {
        ShowHtmlMessageId(kMsgNameFehlt, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_MT940_NAME));
        return;
    }
    CNewDialog::OnOK();
}
