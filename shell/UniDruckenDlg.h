#pragma once
// CUniDruckenDlg: the print preview, page 101 of the main window. A page
// that prints fills the two process-wide print documents (g_DruckHoch,
// g_DruckQuer), chooses which of them is shown first and asks the frame to
// show this page (CNewFrame::ShowPrintPage, which records the page it came
// from). The preview shows one page of the chosen document at a time, pages
// through it with the arrows of its page text, zooms the portrait page to
// the full width, switches between portrait and landscape, prints, and
// writes a PDF file. It never changes the documents' items.
#include "controls/NewDCPreview.h"
#include "dialogs/MainChildDlg.h"

class CDruckDokument;
class CHtmlTextCtrl;

/// Template and controls of the page.
inline constexpr UINT IDD_PRINT_PREVIEW = 24658;
inline constexpr UINT IDC_PREVIEW_PAGE_TEXT = 49170;
inline constexpr UINT IDC_PREVIEW_PORTRAIT = 49318;
inline constexpr UINT IDC_PREVIEW_LANDSCAPE = 49319;
/// Commands of the page.
inline constexpr UINT ID_PREVIEW_PRINT = 53288;
inline constexpr UINT ID_PREVIEW_PDF = 53290;
inline constexpr UINT ID_PREVIEW_PDF_MAIL = 53292;
inline constexpr UINT ID_PREVIEW_ZOOM = 53294;
inline constexpr UINT ID_PREVIEW_LANDSCAPE = 53296;

/// What the preview shows, kept from one showing to the next: set by the
/// page that prints before it shows the preview.
struct DruckVorschauState {
    int querformat = 0;   ///< 0 the portrait document, 1 the landscape one
    int zoom = 0;         ///< 1: the portrait page as wide as the preview, scrolling
};
DruckVorschauState& GetDruckVorschauState();

/// The save dialog of a PDF file: starts in the folder of \p proposed with
/// its name, offers \p filter and appends \p defaultExt to a typed name
/// without one; asks before an existing file is replaced. The chosen path,
/// "" when cancelled.
CString ChoosePdfSavePath(const CString& filter, const CString& defaultExt, const CString& proposed);

/// Shows the portrait document in the print preview of the main window;
/// false when there is no main frame or the page cannot be shown.
bool ShowPrintPagePortrait();

class CUniDruckenDlg : public CMainChildDlg
{
public:
    CUniDruckenDlg();

    /// The document shown now (portrait or landscape).
    CDruckDokument& GetShownDocument() const;
    /// Its page count.
    int GetPageCount() const;
    CNewDCPreview& GetShownPreview() { return GetDruckVorschauState().querformat ? m_quer : m_hoch; }
    CHtmlTextCtrl* GetPageText();

    /// Shows the preview of the shown document, enables the arrows.
    void ShowOrientation();
    /// "Seite n von m" in the page text.
    void UpdatePageText();
    /// Moves the page by \p step within the document; false when it stays.
    bool StepPage(int step);

    CNewDCPreview m_hoch;
    CNewDCPreview m_quer;
    int m_page = 0;   ///< from 0

protected:
    BOOL OnInitDialog() override;
    void OnSeite();
    void OnZoom();
    void OnUpdateZoom(CCmdUI* pCmdUI);
    void OnQuerformat();
    void OnUpdateQuerformat(CCmdUI* pCmdUI);
    void OnDrucken();
    void OnPdfDatei();
    void OnPdfMail();
    void OnUpdateAlwaysOn(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
