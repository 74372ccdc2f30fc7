/*
 * Shows a PDF file in a modal dialog where it can be paged, zoomed, printed, mailed and saved as a
 * copy. Opening the dialog loads the document into the view first, because the title, its arrows
 * and the paging depend on the page count. Handlers change the view's fields, set m_renderNeeded
 * and invalidate it, so that the page is rendered again. The dialog holds the current page and
 * passes it to the view when it changes.
 */
#include "evaluations/PreviewDlg.h"

#include <algorithm>

#include "controls/ButtonBar.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/MailKonto.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CPreviewDlg, CNewDialog)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_PDFPREVIEW_TITLE, &CPreviewDlg::OnSeite)
    ON_BN_CLICKED(IDC_PDFPREVIEW_DRUCKEN, &CPreviewDlg::OnDrucken)
    ON_BN_CLICKED(IDC_PDFPREVIEW_SENDEN, &CPreviewDlg::OnSenden)
    ON_BN_CLICKED(IDC_PDFPREVIEW_ZOOM, &CPreviewDlg::OnZoom)
    ON_BN_CLICKED(IDC_PDFPREVIEW_SPEICHERN, &CPreviewDlg::OnSpeichern)
END_MESSAGE_MAP()

int& PdfPreviewZoom()
{
    // The static keeps the zoom choice from one preview to the next while the program runs;
    // callers change it through the reference.
    static int zoom = 0;
    return zoom;
}

CPreviewDlg::CPreviewDlg(const CString& path, CWnd* parent) : CNewDialog(IDD_PDF_PREVIEW, parent), m_path(path) {}

BOOL CPreviewDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (m_view.SubclassDlgItem(IDC_PDFPREVIEW_VIEW, this)) {
        // SWP_FRAMECHANGED makes Windows recalculate the frame, without which the added scroll bar
        // style would not show up.
        m_view.ModifyStyle(0, WS_VSCROLL, SWP_FRAMECHANGED);
        m_view.m_background = m_areaColor;
        m_view.m_fitWidth = PdfPreviewZoom();
        m_view.OpenDocument(m_path);
    }
    if (auto* title = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_PDFPREVIEW_TITLE))) {
        title->m_showArrows = TRUE;
        title->m_arrowsActiveState = m_view.m_pageCount > 1;
    }

    // As high as the main window (at least 200 dialog units), as wide as an
    // A4 page of that height and the margins.
    CRect units(0, 0, 4, 8);
    MapDialogRect(&units);
    // A rectangle of 4 by 8 dialog units maps to the font's base size, so these are whole pixels
    // per unit, rounded down but at least 1.
    const int hu = std::max(1, int(units.Width()) / 4), vu = std::max(1, int(units.Height()) / 8);
    CRect main(0, 0, 1024, 768);
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->GetSafeHwnd()) {
        frame->GetClientRect(&main);
        frame->ClientToScreen(&main);
    }
    int bottom = main.bottom - 40 * vu;
    if (bottom - main.top < 200 * vu)
        bottom = main.top + 200 * vu;
    const int height = bottom - main.top;
    // Multiplying before dividing keeps the A4 ratio in whole numbers. With hu = 2 and a height of
    // 891, the width is 100 + 630 = 730.
    const int width = 50 * hu + height * 210 / 297;
    SetWindowPos(nullptr, main.left, main.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Centring replaces the position set just before; only the size from that call remains.
    CenterWindow(GetParent());

    if (auto* bar = dynamic_cast<CButtonBar*>(GetDlgItem(IDC_PDFPREVIEW_BAR))) {
        bar->m_background = m_areaColor;
        const UINT commands[] = {IDC_PDFPREVIEW_DRUCKEN, IDC_PDFPREVIEW_SENDEN, IDC_PDFPREVIEW_ZOOM,
                                 IDC_PDFPREVIEW_SPEICHERN, IDCANCEL};
        // The loop stops at the shorter of the two lists, so a bar with fewer buttons is not
        // overrun.
        for (int i = 0; i < bar->m_count && i < int(std::size(commands)); ++i)
            bar->m_commands[i] = commands[i];
    }
    Layout();
    UpdateTitle();
    return TRUE;
}

void CPreviewDlg::Layout()
{
    // Size messages can arrive while the dialog is still being created, before the view is
    // attached.
    if (!m_view.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect units(0, 0, 10, 27);
    MapDialogRect(&units);
    const int w = client.Width(), h = client.Height();
    // Right and bottom are margins measured from the client edges, not coordinates. At 2 pixels
    // per unit in an 800 by 600 client area, the view's 10, 27, 10, 27 gives 760 by 492 pixels at
    // (20, 54). Sizes stop at 0 when the window is smaller than its margins.
    auto place = [&](UINT id, int l, int t, int r, int b) {
        CRect rect(l, t, r, b);
        MapDialogRect(&rect);
        if (CWnd* wnd = GetDlgItem(id))
            wnd->MoveWindow(rect.left, rect.top, std::max(0, int(w - rect.right) - rect.left),
                            std::max(0, int(h - rect.bottom) - rect.top));
    };
    // (left, top, right margin, bottom margin) in dialog units.
    CRect bar(0, 0, 0, 21);
    MapDialogRect(&bar);
    place(IDC_PDFPREVIEW_TITLE, 10, 5, 10, 0);
    if (CWnd* title = GetDlgItem(IDC_PDFPREVIEW_TITLE)) {
        CRect r(10, 5, 10, 20);
        MapDialogRect(&r);
        title->MoveWindow(r.left, r.top, w - 2 * r.left, r.bottom - r.top);
    }
    place(IDC_PDFPREVIEW_VIEW, 10, 27, 10, 27);
    if (CWnd* barWnd = GetDlgItem(IDC_PDFPREVIEW_BAR)) {
        // Top and bottom are distances up from the lower client edge here: the bar begins 21 units
        // above it and ends 7 above it, which makes it 14 units high.
        CRect r(10, 21, 10, 7);
        MapDialogRect(&r);
        barWnd->MoveWindow(r.left, h - r.top, w - 2 * r.left, r.top - r.bottom);
    }
    m_view.m_renderNeeded = 1;
    Invalidate(FALSE);
}

void CPreviewDlg::OnSize(UINT, int, int) { Layout(); }

void CPreviewDlg::UpdateTitle()
{
    CString seite, text;
    FormatStringId(seite, IDS_PDFPREVIEW_SEITE, m_page + 1, m_view.m_pageCount);
    text.Format("<h1>%s </h1>     %s", seite.GetString(), GetFileNamePart(m_path).GetString());
    if (CWnd* title = GetDlgItem(IDC_PDFPREVIEW_TITLE)) {
        title->SetWindowText(text);
        title->Invalidate();
    }
}

bool CPreviewDlg::StepPage(int step)
{
    // The inner max keeps the upper limit at 0 when the document has no pages, since clamp needs a
    // range that is not reversed. A step past either end leaves the page unchanged and returns
    // false without redrawing.
    const int page = std::clamp(m_page + step, 0, std::max(0, m_view.m_pageCount - 1));
    if (page == m_page)
        return false;
    m_page = page;
    UpdateTitle();
    m_view.m_currentPage = m_page;
    m_view.m_renderNeeded = 1;
    m_view.Invalidate(FALSE);
    m_view.UpdateWindow();
    return true;
}

void CPreviewDlg::OnSeite()
{
    auto* title = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_PDFPREVIEW_TITLE));
    // A negative arrow means that the click hit neither one; 0 goes back a page, any other value
    // forward.
    if (title && title->m_pressedArrow >= 0)
        StepPage(title->m_pressedArrow == 0 ? -1 : 1);
}

void CPreviewDlg::OnDrucken() { m_view.PrintDocument(this); }

void CPreviewDlg::OnSenden()
{
    // The file goes as the attachment; its name is subject and text.
    const CString name = GetFileNamePart(m_path);
    SendMail(CString(), name, name, m_path, CString(), this);
}

void CPreviewDlg::OnZoom()
{
    PdfPreviewZoom() = PdfPreviewZoom() ? 0 : 1;
    m_view.m_fitWidth = PdfPreviewZoom();
    m_view.m_renderNeeded = 1;
    Invalidate(FALSE);
    m_view.Invalidate(FALSE);
}

void CPreviewDlg::OnSpeichern()
{
    const CString ziel = ChooseSaveFileForType(GetFileNamePart(m_path));
    // An empty path means that no target was chosen, so nothing is copied.
    if (!ziel.IsEmpty())
        CopyFileOver(m_path, ziel);
}

void ShowPdfPreview(const CString& path, CWnd* parent)
{
    if (path.IsEmpty())
        return;
    CPreviewDlg dlg(path, parent);
    dlg.DoModal();
}
