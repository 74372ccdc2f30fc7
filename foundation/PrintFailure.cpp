/*
 * Maps the failure kept in the printer context to a warning; None shares the silent branch with
 * Cancelled, so calling this without a failure shows nothing.
 */
#include "foundation/PrintFailure.h"

#include "foundation/HtmlMessage.h"
#include "platform/Printer.h"
#include "resources/resource.h"

void ReportPrintFailure(const CPrinterDC& dc)
{
    switch (dc.GetFailure()) {
    case CPrinterDC::Failure::NoPrinter: ShowHtmlMessageId(IDS_DRUCK_KEIN_DRUCKER, MB_ICONWARNING); break;
    case CPrinterDC::Failure::JobFailed: ShowHtmlMessageId(IDS_DRUCK_FEHLGESCHLAGEN, MB_ICONWARNING); break;
    case CPrinterDC::Failure::None:
    case CPrinterDC::Failure::Cancelled: break;
    }
}
