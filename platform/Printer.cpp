/*
 * Runs a print job on a QPrinter through a Windows-style DC. A printer comes first, from
 * OpenPrinter, OpenPdfFile or ChoosePrinter; then StartDoc, one StartPage per page, and EndDoc or
 * AbortDoc. The first StartPage creates the painter and binds the DC to it, and EndDoc or the
 * destructor unbinds it again. In a headless run a queue of prepared answers stands in for the
 * print dialog; that queue, the dialog counter and the printer flag are static state shared by all
 * printer DCs.
 */
#include "platform/Printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <deque>

#include "platform/DcPrivate.h"
#include "platform/WndPrivate.h"
#include "platform/QtBridge.h"
#include "platform/TestDriver.h"
#include "platform/Wnd.h"

namespace {

std::deque<TestDriver::PrintDialogAnswer>& Answers()
{
    // Built on first use, so an answer can be pushed at any point of start-up.
    static std::deque<TestDriver::PrintDialogAnswer> answers;
    return answers;
}
int g_dialogCount = 0;
bool g_headlessPrinter = true;

}  // namespace

namespace TestDriver {

void PushPrintDialogAnswer(const PrintDialogAnswer& answer)
{
    Answers().push_back(answer);
}

int PrintDialogCount()
{
    return g_dialogCount;
}

void SetPrinterInstalled(bool installed)
{
    g_headlessPrinter = installed;
}

}  // namespace TestDriver

CPrinterDC::CPrinterDC() = default;

CPrinterDC::~CPrinterDC()
{
    // A painter has to end while the printer it draws on still exists. The DC is unbound
    // afterwards, so it keeps no pointer to a painter about to be freed.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    BindDcToPainter(*this, nullptr, QSize(), nullptr, nullptr);
}

void CPrinterDC::MakePrinter(bool landscape)
{
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Moves the origin from the printable area to the corner of the sheet; the zero physical
    // offsets in GetDeviceCaps depend on it.
    m_printer->setFullPage(true);
}

bool CPrinterDC::OpenPrinter(const CString& name, bool landscape)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(ToQt(name));
    if (name.IsEmpty() || info.isNull())
        return false;
    // The paper size stays the named printer's own, unlike the fixed A4 of MakePrinter.
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setFullPage(true);
    return true;
}

bool CPrinterDC::OpenPdfFile(const CString& path, bool landscape)
{
    MakePrinter(landscape);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(ToQt(path));
    return true;
}

bool CPrinterDC::HasPrinter()
{
    if (TestDriver::IsHeadless())
        return g_headlessPrinter;
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool CPrinterDC::ChoosePrinter(CWnd* parent, bool landscape, int pageCount, int& from, int& to)
{
    // Cleared before any early return, so a failed or cancelled choice never leaves an old range
    // behind.
    from = to = 0;
    // Without a printer the dialog could only be cancelled: the caller says so instead.
    if (!HasPrinter()) {
        m_failure = Failure::NoPrinter;
        return false;
    }
    // Assumed until a printer is chosen: the returns below that give false need no reason of their
    // own.
    m_failure = Failure::Cancelled;
    ++g_dialogCount;
    if (TestDriver::IsHeadless()) {
        if (Answers().empty())
            return false;
        const TestDriver::PrintDialogAnswer answer = Answers().front();
        Answers().pop_front();
        if (!answer.ok)
            return false;
        OpenPdfFile(answer.pdfPath, landscape);
        // With pageCount 5 an answer of 2 to 3 comes back as is; with pageCount 0 the range is
        // dropped and both stay 0.
        if (pageCount > 0 && answer.from > 0) {
            from = answer.from;
            to = answer.to;
        }
        m_failure = Failure::None;
        return true;
    }
    MakePrinter(landscape);
    QPrintDialog dialog(m_printer.get(), parent ? parent->GetWidget() : nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pageCount > 0);
    if (pageCount > 0)
        dialog.setMinMax(1, pageCount);
    CancelMouseCapture();
    if (dialog.exec() != QDialog::Accepted) {
        // MakePrinter has already replaced any earlier printer, so after a cancel IsOpen is false.
        m_printer.reset();
        return false;
    }
    if (pageCount > 0 && dialog.printRange() == QAbstractPrintDialog::PageRange) {
        from = dialog.fromPage();
        to = dialog.toPage();
    }
    // The sheet's corner must be the origin whatever the dialog did to the printer's settings.
    m_printer->setFullPage(true);
    m_failure = Failure::None;
    return true;
}

int CPrinterDC::StartDoc(const char* documentName)
{
    // A second StartDoc fails without touching the job that is running.
    if (!m_printer || m_docStarted) {
        m_failure = Failure::JobFailed;
        return -1;
    }
    m_printer->setDocName(ToQt(documentName ? documentName : ""));
    m_docStarted = true;
    m_pagesStarted = 0;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_docStarted)
        return -1;
    // Beginning the painter opens the first page by itself, so newPage is called from the second
    // page on: three pages take one begin and two newPage calls.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get())) {
            m_painter.reset();
            m_failure = Failure::JobFailed;
            return -1;
        }
        const QRect page = m_printer->paperRect(QPrinter::DevicePixel).toRect();
        BindDcToPainter(*this, m_painter.get(), page.size(), nullptr, nullptr);
    } else if (!m_printer->newPage()) {
        m_failure = Failure::JobFailed;
        return -1;
    }
    ++m_pagesStarted;
    return 1;
}

int CPrinterDC::EndPage()
{
    // Nothing is sent here; the next StartPage or EndDoc finishes the page.
    return m_docStarted && m_painter ? 1 : -1;
}

int CPrinterDC::EndDoc()
{
    if (!m_docStarted)
        return -1;
    m_docStarted = false;
    // Unbound before the painter ends, so no later drawing call can reach it.
    BindDcToPainter(*this, nullptr, QSize(), nullptr, nullptr);
    if (!m_painter)
        return 1;   // a job without pages
    const bool ok = m_painter->end();
    m_painter.reset();
    if (!ok)
        m_failure = Failure::JobFailed;
    return ok ? 1 : -1;
}

void CPrinterDC::AbortDoc()
{
    // The abort must come before EndDoc, which would otherwise complete the job as a normal one.
    if (m_printer)
        m_printer->abort();
    EndDoc();
}

int CPrinterDC::GetDeviceCaps(int index) const
{
    if (!m_printer)
        return CDC::GetDeviceCaps(index);
    const QRect paper = m_printer->paperRect(QPrinter::DevicePixel).toRect();
    switch (index) {
    case LOGPIXELSX: return m_printer->logicalDpiX();
    case LOGPIXELSY: return m_printer->logicalDpiY();
    case HORZRES:
    case PHYSICALWIDTH: return paper.width();
    case VERTRES:
    case PHYSICALHEIGHT: return paper.height();
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    // Fractions are cut off: a sheet 215.9 mm wide reports 215.
    case HORZSIZE: return int(m_printer->paperRect(QPrinter::Millimeter).width());
    case VERTSIZE: return int(m_printer->paperRect(QPrinter::Millimeter).height());
    default: return CDC::GetDeviceCaps(index);
    }
}
