#pragma once
// CUniScanDlg ("Dokument scannen"): scans a paper receipt into a PDF. The
// user chooses the scanner when there are several; the pages come from it
// (documents/SaneScan.h) behind a progress window with a Cancel button on a
// worker thread, and are kept as JPEG
// files "scan<n>.jpg" in a folder of their own for every scan run, so that
// no page of an earlier run can reach the new PDF. The pages are shown one
// at a time; a page can be turned by 180 degrees or have its paper
// whitened; OK writes every page, fitted onto A4, into the PDF file.
// Scanning starts by itself when the dialog opens.
#include <utility>
#include <vector>

#include "controls/NewDCPreview.h"
#include "dialogs/NewDialog.h"
#include "evaluations/DruckDokument.h"

/// A page file of a scan run with the resolution it was scanned at.
struct ScanSeite { CString file; int xres = 100, yres = 100; };

class CUniScanDlg : public CNewDialog
{
public:
    explicit CUniScanDlg(CWnd* parent);
    ~CUniScanDlg() override;

    /// Pages scanned (files that loaded and saved).
    int GetPageCount() const { return int(m_pages.size()); }
    const CString& GetPageFile(int page) const { return m_pages[size_t(page)].file; }
    const CString& GetRunFolder() const { return m_runFolder; }

    CString m_scanFolder;   ///< where the run folders are made; the temporary folder
    CString m_pdfFile;      ///< written by OK
    int m_current = 0;      ///< page shown, from 0
    int m_noScanner = 0;    ///< 1 when the last acquisition found no scanner
    CString m_device;       ///< scanner of the current run; "" until chosen

    /// One scan run (the command "Nochmal scannen...").
    void OnScannen();
    void OnDrehen();
    void OnVerbessern();
    /// Previous (\p step -1) or next (+1) page.
    void StepPage(int step);
    /// True while a scan run is under way.
    bool IsScanning() const { return m_scanning; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSeite();
    void ShowPage();
    void UpdateControls();
    /// The scanner for a new run: the only one, or the one the user picks
    /// among several; "" when there is none (m_noScanner set) or the choice
    /// was cancelled.
    CString ChooseDevice();
    /// One acquisition into \p folder from page number \p first (from 1) on,
    /// behind the progress window: the pages that arrived; failed pages are
    /// reported and not counted. \p cancelled: the user stopped it.
    int AcquirePages(const CString& folder, int first, std::vector<ScanSeite>& out, bool& cancelled);
    void ScanRun();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<ScanSeite> m_pages;
    CString m_runFolder;
    std::vector<CString> m_oldFolders;
    bool m_scanning = false;
    CDruckDokument m_vorschau;
    CNewDCPreview m_preview;
};

/// Runs the scan dialog: the receipt goes to "<computer>_tmp.pdf" in the
/// temporary folder. That path after OK with pages, else "".
CString ScanDocument(CWnd* parent);
