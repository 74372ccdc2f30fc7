// The entry dialog's attached document: the link that names it and its
// menu (choose a PDF, show, copy, paste from the clipboard, remove). The
// dialog only holds the file's path; the edit step copies the file into
// the documents folder when the booking is confirmed.
#include "shell/BuchenEditDlg.h"

#include "cashbook/BuchungOps.h"
#include "controls/ListSupport.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "shell/ScanDlg.h"

namespace {

constexpr UINT kMsgKeinDokument = 530;

}  // namespace

void CBuchenEditDlg::UpdateDokument()
{
    CString text = "<link>" + TranslateText("Dokument...") + "</link>";
    if (!m_dokument.IsEmpty())
        text.Format("<link>%s</link>", GetFileNamePart(m_dokument).GetString());
    SetDlgItemText(IDC_BE_DOKUMENT, text);
    if (CWnd* link = GetDlgItem(IDC_BE_DOKUMENT))
        link->Invalidate();
}

void CBuchenEditDlg::OnDokumentLink()
{
    CWnd* link = GetDlgItem(IDC_BE_DOKUMENT);
    if (!link)
        return;
    POINT at = {0, 0};
    if (auto* html = dynamic_cast<CHtmlTextCtrl*>(link)) {
        html->GetLinkPopupPoint(&at, 0, FALSE);
    } else {
        CRect r;
        link->GetWindowRect(&r);
        at = CPoint(r.left, r.bottom);
    }
    TrackListContextMenu(m_dokument.IsEmpty() ? IDR_BE_DOKUMENT_LEER_MENU : IDR_BE_DOKUMENT_MENU, this, false,
                         CPoint(at));
}

void CBuchenEditDlg::OnPdfWaehlen()
{
    if (!UpdateData(TRUE))
        return;
    CStammdaten settings;
    const CString start = settings.ReadLocal("PdfPath", "");
    CString name, pfad;
    if (!ChoosePdfFile(start, name, pfad) || pfad.IsEmpty())
        return;
    m_dokument = pfad;
    settings.WriteLocal("PdfPath", GetFolderPart(pfad));
    UpdateDokument();
}

void CBuchenEditDlg::OnDokumentScannen()
{
    if (!UpdateData(TRUE))
        return;
    const CString pfad = ScanDocument(this);
    if (pfad.IsEmpty())
        return;
    m_dokument = pfad;
    UpdateDokument();
}

void CBuchenEditDlg::OnDokumentEinfuegen()
{
    if (!UpdateData(TRUE))
        return;
    const CString pfad = GetClipboardFileName(this);
    if (pfad.IsEmpty()) {
        ShowHtmlMessageId(kMsgKeinDokument, MB_ICONEXCLAMATION);
        return;
    }
    m_dokument = pfad;
    UpdateDokument();
}

void CBuchenEditDlg::OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI) { pCmdUI->Enable(!GetClipboardFileName(this).IsEmpty()); }

void CBuchenEditDlg::OnDokumentKopieren()
{
    if (!m_dokument.IsEmpty())
        PutFilesOnClipboard(m_dokument, this);
}

void CBuchenEditDlg::OnUpdateDokumentKopieren(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_dokument.IsEmpty()); }

void CBuchenEditDlg::OnDokumentAnzeigen()
{
    // The desktop shows it until the program has a PDF preview of its own.
    if (!m_dokument.IsEmpty())
        OpenWithShell(m_dokument);
}

void CBuchenEditDlg::OnDokumentEntfernen()
{
    m_dokument.Empty();
    UpdateDokument();
}
