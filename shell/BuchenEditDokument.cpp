// The entry dialog's attached document: the link that names it and its
// menu (choose a PDF, scan, show, print, copy, paste from the clipboard,
// remove), the preview of its first page, and the receipt pad. The dialog
// only holds the file's path; the edit step copies the file into the
// documents folder when the booking is confirmed.
#include "shell/BuchenEditDlg.h"

#include "cashbook/Buchung.h"
#include "cashbook/BuchungOps.h"
#include "cashbook/Quittung.h"
#include "controls/ListSupport.h"
#include "dialogs/HtmlTextCtrl.h"
#include "documents/PdfText.h"
#include "evaluations/PreviewDlg.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramWatch.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "shell/ScanDlg.h"

namespace {

constexpr UINT kMsgKeinDokument = 530;

}  // namespace

// The link and the preview both follow m_dokument, so a method that changes the path calls this
// afterwards.
void CBuchenEditDlg::UpdateDokument()
{
    // An empty path keeps the general caption. Otherwise only the file name shows, so
    // C:\Scan\a.pdf reads a.pdf.
    CString text = "<link>" + TranslateText("Dokument...") + "</link>";
    if (!m_dokument.IsEmpty())
        text.Format("<link>%s</link>", GetFileNamePart(m_dokument).GetString());
    SetDlgItemText(IDC_BE_DOKUMENT, text);
    if (CWnd* link = GetDlgItem(IDC_BE_DOKUMENT))
        link->Invalidate();
    // The window test allows a call while the preview control does not exist yet; the name
    // comparison spares loading the same PDF again.
    if (m_vorschau.GetSafeHwnd() && m_vorschau.m_fileName != m_dokument)
        m_vorschau.ShowFile(m_dokument);
}

// The menu handlers run UpdateData(TRUE) before they come here. An amount still being typed is
// then already in m_betrag and stops the recognition, so UpdateData(FALSE) does not replace it on
// the screen.
void CBuchenEditDlg::TakeDokument(const CString& pfad)
{
    m_dokument = pfad;
    UpdateDokument();
    if (ErkenneDokument())
        UpdateData(FALSE);
}

// Each refusal comes before the first assignment, so a false return leaves the state as it was.
bool CBuchenEditDlg::ErkenneDokument()
{
    if (m_dokument.IsEmpty() || m_id != 0 || m_betrag != 0)
        return false;
    BelegWerte werte;
    if (!ReadBelegWerte(m_dokument, werte))
        return false;
    if (werte.datum.IsSet())
        m_datum = werte.datum;
    // The sign moves into the side: a total of -1190 is kept as 1190 with Einnahme, a total of
    // 1190 as 1190 with Ausgabe.
    m_betrag = std::abs(werte.brutto);
    if (m_ustSatz == 0 && m_ustAn && werte.ustSatz > 0)
        m_ustSatz = werte.ustSatz;
    // A receipt is an expense; a credit note (negative total) an income.
    const BOOL typ = werte.brutto < 0 ? 0 : 1;
    if (AusgabeGewaehlt != typ)
        SetTyp(typ);
    return true;
}

void CBuchenEditDlg::OnDokumentLink()
{
    CWnd* link = GetDlgItem(IDC_BE_DOKUMENT);
    if (!link)
        return;
    POINT at = {0, 0};
    // Only the HTML control can tell where its link lies; for another control the menu opens at
    // the lower left corner.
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
    CString pfad;
    if (ChooseBelegPdf(pfad))
        TakeDokument(pfad);
}

void CBuchenEditDlg::OnDokumentScannen()
{
    if (!UpdateData(TRUE))
        return;
    const CString pfad = ScanDocument(this);
    if (pfad.IsEmpty())
        return;
    TakeDokument(pfad);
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
    TakeDokument(pfad);
}

void CBuchenEditDlg::OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI) { pCmdUI->Enable(!GetClipboardFileName(this).IsEmpty()); }

void CBuchenEditDlg::OnDokumentKopieren()
{
    if (!m_dokument.IsEmpty())
        PutFilesOnClipboard(m_dokument, this);
}

void CBuchenEditDlg::OnUpdateDokumentKopieren(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_dokument.IsEmpty()); }

void CBuchenEditDlg::OnDokumentAnzeigen() { ShowPdfPreview(m_dokument, this); }

void CBuchenEditDlg::OnDokumentDrucken()
{
    if (!m_dokument.IsEmpty())
        m_vorschau.PrintDocument(this);
}

void CBuchenEditDlg::OnDokumentDoppelklick()
{
    // Posted, not called, so the file dialog opens from the message loop after the double-click
    // has been handled.
    if (m_dokument.IsEmpty())
        PostMessage(WM_COMMAND, ID_BE_PDF_WAEHLEN, 0);
    else
        OnDokumentAnzeigen();
}

void CBuchenEditDlg::OnDokumentEntfernen()
{
    // Only the path is dropped; the file stays on disk.
    m_dokument.Empty();
    UpdateDokument();
}

void CBuchenEditDlg::OnQuittung()
{
    if (!UpdateData(TRUE))
        return;
    // A temporary booking carries the shown values, so the edited booking is not touched. The
    // amount goes without sign, as the dialog holds it.
    CBuchung b;
    b.m_ustSatz = m_ustSatz;
    b.m_betrag = m_betrag;
    b.m_text = m_text;
    b.m_datum = m_datum;
    b.SendToQuittung(this);
}

void CBuchenEditDlg::OnQuittungFertig()
{
    if (GetQuittungWatch().exitCode != 1)
        return;
    const CString pfad = ReadQuittungPdf();
    if (pfad.IsEmpty())
        return;
    // TakeDokument is bypassed: nothing is read back from the receipt, and date, amount, rate and
    // side stay as entered.
    m_dokument = pfad;
    UpdateDokument();
}
