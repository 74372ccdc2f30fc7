/*
 * Previews a laid-out document page by page and prints it, writes it as a PDF or hands that PDF to
 * the mail function. There are two documents, g_DruckHoch and g_DruckQuer, each with a preview
 * control of its own, of which one is visible at a time. The querformat flag of the shared state
 * selects the document, the visible control and the orientation passed to printing and export.
 * That flag and the zoom outlast the dialog, while the page number m_page belongs to the dialog
 * and is copied into the preview control whenever it changes.
 */
#include "shell/UniDruckenDlg.h"

#include <algorithm>

#include "controls/MetroBarCtrl.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewFrame.h"
#include "evaluations/DruckDokument.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MailKonto.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "store/DataFile.h"

namespace {

constexpr UINT kBack = 53262;
constexpr UINT kInfo = 53301;
constexpr UINT kStrSeite = 29000;     // "Seite %d von %d"
constexpr UINT kStrPdfDatei = 29021;  // "Pdf-Datei"
constexpr UINT kStrDokument = 29125;  // "dokument"
constexpr UINT kStrPdfFehler = 29126; // the PDF file could not be written
/// The frame the documents show on.
constexpr COLORREF kFrameColor = RGB(160, 160, 160);
/// data.ini, the computer's section: the folder the last PDF file went to.
constexpr const char* kPdfOrdner = "PdfSavePath";

/// The folder the save dialog of a PDF file opens in: the one the last PDF
/// went to; else the data file's, where it can be written; never among the
/// program's own folders (GetStartOrdner).
CString PdfStartOrdner()
{
    const CString daten = GetFolderPart(GetCurrentDataFile());
    return GetStartOrdner({CStammdaten().ReadLocal(kPdfOrdner, ""), IsFolderWritable(daten) ? daten : CString()});
}

}  // namespace

// The state is created at the first call and lives until the program ends; callers change it
// through the reference, so the next preview starts with the orientation and zoom left by the last
// one.
DruckVorschauState& GetDruckVorschauState()
{
    static DruckVorschauState state;
    return state;
}

CString ChoosePdfSavePath(const CString& filter, const CString& defaultExt, const CString& proposed)
{
    CString name = GetFileNamePart(proposed);
    CString path;
    // A proposal without a folder equals its own name part: for "a.pdf" the folder stays empty,
    // while a path in front of the name is split off and becomes the folder the dialog opens in.
    const CString folder = name == proposed ? CString() : GetFolderPart(proposed);
    if (!ChooseSaveFile(filter, folder, defaultExt, name, path))
        return CString();
    return path;
}

bool ShowPrintPagePortrait()
{
    // Reset before the page is shown, since a landscape setting left from an earlier preview would
    // otherwise bring up g_DruckQuer.
    GetDruckVorschauState().querformat = 0;
    // The cast gives null when the main window is missing or of another class, and the result is
    // then false.
    auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd());
    return frame && frame->ShowPrintPage();
}

BEGIN_MESSAGE_MAP(CUniDruckenDlg, CMainChildDlg)
    ON_BN_CLICKED(IDC_PREVIEW_PAGE_TEXT, &CUniDruckenDlg::OnSeite)
    ON_COMMAND(ID_PREVIEW_PRINT, &CUniDruckenDlg::OnDrucken)
    ON_UPDATE_COMMAND_UI(ID_PREVIEW_PRINT, &CUniDruckenDlg::OnUpdateAlwaysOn)
    ON_COMMAND(ID_PREVIEW_PDF, &CUniDruckenDlg::OnPdfDatei)
    ON_UPDATE_COMMAND_UI(ID_PREVIEW_PDF, &CUniDruckenDlg::OnUpdateAlwaysOn)
    ON_COMMAND(ID_PREVIEW_PDF_MAIL, &CUniDruckenDlg::OnPdfMail)
    ON_UPDATE_COMMAND_UI(ID_PREVIEW_PDF_MAIL, &CUniDruckenDlg::OnUpdateAlwaysOn)
    ON_COMMAND(ID_PREVIEW_ZOOM, &CUniDruckenDlg::OnZoom)
    ON_UPDATE_COMMAND_UI(ID_PREVIEW_ZOOM, &CUniDruckenDlg::OnUpdateZoom)
    ON_COMMAND(ID_PREVIEW_LANDSCAPE, &CUniDruckenDlg::OnQuerformat)
    ON_UPDATE_COMMAND_UI(ID_PREVIEW_LANDSCAPE, &CUniDruckenDlg::OnUpdateQuerformat)
END_MESSAGE_MAP()

CUniDruckenDlg::CUniDruckenDlg() : CMainChildDlg(IDD_PRINT_PREVIEW)
{
    // The PDF is written by the program's own writer in both orientations,
    // so both PDF commands stay enabled.
    AddBarCommand(kBack, 0, 1);
    AddBarCommand(ID_PREVIEW_PRINT, kBarTextOnly);
    AddBarCommand(ID_PREVIEW_PDF, kBarTextOnly);
    AddBarCommand(ID_PREVIEW_PDF_MAIL, kBarTextOnly);
    AddBarCommand(0);
    AddBarCommand(ID_PREVIEW_ZOOM);
    AddBarCommand(0);
    AddBarCommand(ID_PREVIEW_LANDSCAPE, kBarTextOnly);
    AddBarCommand(kInfo, kBarRightGroup, 1);
}

// Reads the flag at each call, so page count, printing and export follow a change of orientation
// at once, with no pointer to update.
CDruckDokument& CUniDruckenDlg::GetShownDocument() const
{
    return GetDruckVorschauState().querformat ? g_DruckQuer : g_DruckHoch;
}

// At least 1 even for an empty document: the label then has a page to name, and StepPage clamps to
// 0..0 instead of to an upper bound of -1, which std::clamp does not allow.
int CUniDruckenDlg::GetPageCount() const { return std::max(1, GetShownDocument().GetPageCount()); }

// Null until the dialog has a window, or when the control is of another class; callers check for
// it.
CHtmlTextCtrl* CUniDruckenDlg::GetPageText()
{
    return GetSafeHwnd() ? dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_PREVIEW_PAGE_TEXT)) : nullptr;
}

BOOL CUniDruckenDlg::OnInitDialog()
{
    CMainChildDlg::OnInitDialog();
    DruckVorschauState& state = GetDruckVorschauState();
    // The page range of the print dialog is decided when printing: a
    // document laid out later is not laid out for it now.
    for (CDruckDokument* doc : {&g_DruckHoch, &g_DruckQuer})
        doc->m_frameColor = kFrameColor;
    struct Preview {
        CNewDCPreview& ctrl;
        UINT id;
        CDruckDokument& doc;
        BOOL landscape;
        BOOL zoom;
    };
    // Only the portrait preview takes over the stored zoom; the landscape one always starts
    // without it.
    for (const Preview& p : {Preview{m_hoch, IDC_PREVIEW_PORTRAIT, g_DruckHoch, FALSE, BOOL(state.zoom != 0)},
                             Preview{m_quer, IDC_PREVIEW_LANDSCAPE, g_DruckQuer, TRUE, FALSE}}) {
        // A control that cannot be subclassed is left without a window handle, which the
        // GetSafeHwnd checks in the other methods allow for.
        if (!p.ctrl.SubclassDlgItem(p.id, this))
            continue;
        p.ctrl.ModifyStyle(0, WS_VSCROLL);
        p.ctrl.m_background = m_areaColor;
        p.ctrl.m_doc = &p.doc;
        p.ctrl.m_landscape = p.landscape;
        p.ctrl.m_fitWidth = p.zoom;
        p.ctrl.m_page = 0;
    }
    if (CHtmlTextCtrl* text = GetPageText()) {
        text->m_fontSize = DpiUnscale(140, 120);
        text->m_showArrows = TRUE;
        text->Invalidate();
    }
    // Comes after the loop, because ShowOrientation skips a preview that has no window yet.
    ShowOrientation();
    UpdatePageText();
    return TRUE;
}

void CUniDruckenDlg::ShowOrientation()
{
    const bool quer = GetDruckVorschauState().querformat != 0;
    if (m_hoch.GetSafeHwnd())
        m_hoch.ShowWindow(quer ? SW_HIDE : SW_SHOW);
    if (m_quer.GetSafeHwnd())
        m_quer.ShowWindow(quer ? SW_SHOW : SW_HIDE);
    if (CHtmlTextCtrl* text = GetPageText()) {
        // The page count depends on the orientation, so the arrows are set again here: they are
        // active from two pages on.
        text->m_arrowsActiveState = GetPageCount() > 1;
        text->Invalidate();
    }
}

void CUniDruckenDlg::UpdatePageText()
{
    CString seite;
    // m_page counts from 0 and the label from 1: m_page 0 of three pages is shown as page 1 of 3.
    FormatStringId(seite, kStrSeite, m_page + 1, GetPageCount());
    if (CHtmlTextCtrl* text = GetPageText()) {
        text->SetWindowText("<h1>" + seite);
        text->Invalidate();
    }
}

bool CUniDruckenDlg::StepPage(int step)
{
    // On the last of three pages m_page is 2; a step of 1 gives 3, is clamped back to 2, and the
    // method returns false without repainting.
    const int page = std::clamp(m_page + step, 0, GetPageCount() - 1);
    if (page == m_page)
        return false;
    m_page = page;
    CNewDCPreview& preview = GetShownPreview();
    preview.m_page = m_page;
    if (preview.GetSafeHwnd()) {
        preview.Invalidate(FALSE);
        // Paints at once instead of waiting for the next paint message.
        preview.UpdateWindow();
    }
    UpdatePageText();
    return true;
}

void CUniDruckenDlg::OnSeite()
{
    CHtmlTextCtrl* text = GetPageText();
    // A negative value means the click met neither arrow. 0 is the arrow back, anything above it
    // the arrow forward.
    if (!text || text->m_pressedArrow < 0)
        return;
    StepPage(text->m_pressedArrow == 0 ? -1 : 1);
}

void CUniDruckenDlg::OnZoom()
{
    DruckVorschauState& state = GetDruckVorschauState();
    // Zoom exists in portrait only; OnUpdateZoom disables the command under the same condition.
    if (state.querformat)
        return;
    state.zoom = state.zoom ? 0 : 1;
    m_hoch.m_fitWidth = BOOL(state.zoom);
    m_hoch.m_page = m_page;
    // The old scroll offset belonged to the page at its former size, so the view starts at the top
    // again.
    m_hoch.m_scrollPos = 0;
    if (m_hoch.GetSafeHwnd()) {
        m_hoch.Invalidate(FALSE);
        m_hoch.UpdateWindow();
    }
}

void CUniDruckenDlg::OnUpdateZoom(CCmdUI* pCmdUI)
{
    const DruckVorschauState& state = GetDruckVorschauState();
    pCmdUI->Enable(state.querformat == 0);
    pCmdUI->SetCheck(state.zoom ? 1 : 0);
}

void CUniDruckenDlg::OnQuerformat()
{
    DruckVorschauState& state = GetDruckVorschauState();
    state.querformat = state.querformat ? 0 : 1;
    // Changing to landscape drops the zoom for good: on the way back the portrait preview appears
    // unzoomed.
    if (state.querformat && state.zoom) {
        state.zoom = 0;
        m_hoch.m_fitWidth = FALSE;
        m_hoch.m_scrollPos = 0;
    }
    // The two documents can differ in their page count, so a page number of one may not exist in
    // the other; both directions start at the first page.
    m_page = 0;
    CNewDCPreview& preview = GetShownPreview();
    preview.m_page = 0;
    ShowOrientation();
    if (preview.GetSafeHwnd()) {
        preview.Invalidate(FALSE);
        preview.UpdateWindow();
    }
    UpdatePageText();
}

void CUniDruckenDlg::OnUpdateQuerformat(CCmdUI* pCmdUI)
{
    // Without a landscape document there is nothing to switch to.
    pCmdUI->Enable(!g_DruckQuer.IsEmpty());
    pCmdUI->SetCheck(GetDruckVorschauState().querformat ? 1 : 0);
}

void CUniDruckenDlg::OnDrucken()
{
    CDruckDokument& doc = GetShownDocument();
    doc.m_multiPage = doc.GetPageCount() > 1 ? 1 : 0;   // a page range in the print dialog
    doc.Print(GetDruckVorschauState().querformat != 0, this);
}

void CUniDruckenDlg::OnPdfDatei()
{
    CDruckDokument& doc = GetShownDocument();
    // Named after what was printed ("dokument" when it has no title).
    CString name = MakeFileNameOfTitle(doc.m_titel);
    if (name.IsEmpty())
        name = LoadStringId(kStrDokument);
    // Compared without regard to case, so "Liste.PDF" stays as it is while "Liste" becomes
    // "Liste.pdf".
    if (name.Right(4).CompareNoCase(".pdf") != 0)
        name += ".pdf";
    // The save dialog always opens, in the folder of the last PDF. A file
    // that could not be written is said so; a cancelled dialog says nothing.
    CString filter;
    filter.Format("%s (*.pdf)|*.pdf||", LoadStringId(kStrPdfDatei).GetString());
    // Folder and name are joined into one path here, and ChoosePdfSavePath takes them apart again
    // for the dialog.
    const CString target = ChoosePdfSavePath(filter, "pdf", PdfStartOrdner() + name);
    if (target.IsEmpty())
        return;
    if (!doc.ExportPdf(GetDruckVorschauState().querformat != 0, target, false)) {
        ShowHtmlMessageId(kStrPdfFehler, MB_ICONINFORMATION);
        return;
    }
    // Stored only after the file was written, so a folder where the export failed is not proposed
    // next time.
    CStammdaten().WriteLocal(kPdfOrdner, GetFolderPart(target));
}

void CUniDruckenDlg::OnPdfMail()
{
    // The shown document as a PDF in the temporary folder, then mailed.
    CString name = LoadStringId(kStrDokument);
    if (name.Right(4).CompareNoCase(".pdf") != 0)
        name += ".pdf";
    // The data folder stands in when the temporary folder does not exist. The file name is the
    // fixed document text, not the title that OnPdfDatei uses.
    const CString target = (FolderExists(GetTempFile("")) ? GetTempFile(name) : GetDataFile(name));
    if (!GetShownDocument().ExportPdf(GetDruckVorschauState().querformat != 0, target, false)) {
        ShowHtmlMessageId(kStrPdfFehler, MB_ICONINFORMATION);
        return;
    }
    // Reached only when the export succeeded, as the mail function is given the path of the
    // finished file.
    SendMailCallback(name, target, CString(), CString(), this);
}

void CUniDruckenDlg::OnUpdateAlwaysOn(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
