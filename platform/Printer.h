#pragma once
// A printer device context over QPrinter: a named printer or one chosen in
// the print dialog (or, for print-to-file and tests, a PDF file), a print
// job of pages, and the device capabilities a print layout asks for.
//
// The DC draws in device pixels with the origin at the paper's top left
// corner (the whole sheet is addressable, so the physical offsets are 0).
// Pages begin with StartPage; what is drawn before goes nowhere.
//
// Headless runs never show the print dialog: a test queues the answer with
// TestDriver::PushPrintDialogAnswer; without one the dialog counts as
// cancelled.
#include <memory>

#include "platform/CString.h"
#include "platform/Dc.h"

class CWnd;
class QPainter;
class QPrinter;

class CPrinterDC : public CDC
{
public:
    /// Why the last step failed, so that the caller can tell the user.
    enum class Failure { None, Cancelled, NoPrinter, JobFailed };

    CPrinterDC();
    ~CPrinterDC() override;

    /// Whether the system knows any printer.
    static bool HasPrinter();
    Failure GetFailure() const { return m_failure; }

    /// The printer called \p name with the given orientation; false when
    /// there is no such printer.
    bool OpenPrinter(const CString& name, bool landscape);
    /// Prints into the PDF file \p path (A4 with the given orientation).
    bool OpenPdfFile(const CString& path, bool landscape);
    /// The print dialog, owned by \p parent: no print-to-file switch, no
    /// selection; a page range 1..\p pageCount only when pageCount > 0.
    /// False on cancel, and without showing the dialog when the system has
    /// no printer (GetFailure says which). A chosen range comes back in \p from and \p to
    /// (1-based); both 0 for all pages.
    bool ChoosePrinter(CWnd* parent, bool landscape, int pageCount, int& from, int& to);

    /// The job: > 0 on success, <= 0 on failure (as the Windows calls).
    int StartDoc(const char* documentName);
    int StartPage();
    int EndPage();
    int EndDoc();
    void AbortDoc();

    /// LOGPIXELSX/Y, HORZRES/VERTRES, PHYSICALWIDTH/HEIGHT,
    /// PHYSICALOFFSETX/Y of the printer; the screen's values before a
    /// printer is open.
    int GetDeviceCaps(int index) const;
    /// Pages started since StartDoc.
    int GetPagesStarted() const { return m_pagesStarted; }
    bool IsOpen() const { return m_printer != nullptr; }

private:
    void MakePrinter(bool landscape);

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_pagesStarted = 0;
    bool m_docStarted = false;
    Failure m_failure = Failure::None;
};

namespace TestDriver {

/// The answer of the next print dialog in a headless run: \p ok false
/// cancels; the output goes to the PDF file \p pdfPath; \p from and \p to
/// the chosen page range (0 and 0: all).
struct PrintDialogAnswer {
    bool ok = true;
    CString pdfPath;
    int from = 0;
    int to = 0;
};
void PushPrintDialogAnswer(const PrintDialogAnswer& answer);
/// Print dialogs shown (or answered) since the start of the run.
int PrintDialogCount();
/// Whether a headless run has a printer (true until a test says otherwise;
/// that test sets it back).
void SetPrinterInstalled(bool installed);

}  // namespace TestDriver
