#pragma once
// CPreviewDlg: one PDF file the program produced (a booking's receipt) in a
// modal window as high as the main window, with paging, zoom, printing,
// sending and saving a copy. The file is only read.
#include "dialogs/NewDialog.h"
#include "documents/PdfViewCtrl.h"

class CPreviewDlg : public CNewDialog
{
public:
    CPreviewDlg(const CString& path, CWnd* parent);

    /// The title "Seite n von m   name".
    void UpdateTitle();
    /// Moves the page by \p step within the file; false when it stays.
    bool StepPage(int step);

    CPdfViewCtrl m_view;
    CString m_path;
    int m_page = 0;

protected:
    BOOL OnInitDialog() override;
    void Layout();
    void OnSize(UINT type, int cx, int cy);
    void OnSeite();
    void OnDrucken();
    void OnSenden();
    void OnZoom();
    void OnSpeichern();
    DECLARE_MESSAGE_MAP()
};

/// Shows \p path in the preview dialog; nothing for an empty path.
void ShowPdfPreview(const CString& path, CWnd* parent);
/// The zoom of the PDF preview (fit to width), kept while the program runs.
int& PdfPreviewZoom();
