/*
 * Lets the user choose the account that takes over the bookings of an account to be deleted. The
 * caller sets m_geloeschtesKonto and m_ausgeschlossen before DoModal, because OnInitDialog builds
 * the list from them once. DoDataExchange carries the choice between the box and m_ersatz, and
 * OnOK keeps the dialog open while that is 0.
 */
#include "shell/KontoLoeschenDlg.h"

#include "controls/ImagelistButton.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/UniSymbolWaehlenDlg.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "store/KontenVerzeichnis.h"
#include "resources/resource.h"

CKontoLoeschenDlg::CKontoLoeschenDlg(CWnd* parent) : CNewDialog(IDD_KONTO_LOESCHEN, parent) {}

BOOL CKontoLoeschenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    const CKontoInfo info = GetKontenVerzeichnis().GetById(m_geloeschtesKonto);
    m_symbol = info.m_symbol;
    if (m_geloeschtesKonto != 0) {
        CString head;
        head.Format("<h1><red>%d %s", int(info.m_nummer), info.m_bezeichnung.GetString());
        SetDlgItemText(IDC_LOESCHEN_HEAD, head);
        if (auto* image = dynamic_cast<CImagelistButton*>(GetDlgItem(IDC_LOESCHEN_SYMBOL))) {
            image->m_bitmapId = GetSymbolStripId();
            image->SetImageIndex(m_symbol);
        }
    }
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_LOESCHEN_KONTO));
    if (combo) {
        const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
        for (int i = 0; i < dir.GetCount(); ++i) {
            const CKontoInfo& k = dir.GetAt(i);
            if (m_ausgeschlossen.Find(k.m_id) >= 0)
                continue;
            CString text;
            text.Format("%d %s", int(k.m_nummer), k.m_bezeichnung.GetString());
            // A sorted box may put the text anywhere, so the item data goes to the index AddString
            // returned.
            const int item = combo->AddString(text);
            // The symbol sits in the low byte and the record id above it: symbol 3 and id 18 give
            // 3 + 18 * 256 = 4611. The mask keeps a symbol of -1 from flooding the id's bits.
            combo->SetItemData(item, DWORD_PTR((DWORD(k.m_symbol) & 0xFF) | (k.m_id << 8)));
        }
        // InsertString ignores a box's sorting, so this entry stays on top. Its data 255 means id
        // 0 with symbol byte 255, the choice OnOK refuses.
        const int top = combo->InsertString(0, LoadStringId(146));
        combo->SetItemData(top, 255);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CKontoLoeschenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    int32_t ersatz = int32_t(m_ersatz);
    DDX_KontoCombo2(pDX, ersatz);
    m_ersatz = DWORD(ersatz);
}

void CKontoLoeschenDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_ersatz == 0) {
        ShowHtmlMessageId(509, MB_ICONINFORMATION);
        GotoDlgCtrl(GetDlgItem(IDC_LOESCHEN_KONTO));
        return;
    }
    CNewDialog::OnOK();
}
