#pragma once
// What the booking pages and the booking card use of the folders above the
// cash book: the two process-wide print documents and the PDF preview of
// the evaluations, the account dialog of the shell, and the internal mode's
// web interface. The shell sets them when it registers the booking pages
// (RegisterCashbookPages); without them nothing is printed, shown or asked.
#include <functional>

#include "platform/CString.h"

class CDruckDokumentBasis;
class CKonto;
class CWnd;
class CZeitraum;

struct CashbookServices {
    /// The print documents the pages fill before the print preview (g_DruckHoch, g_DruckQuer).
    CDruckDokumentBasis* druckHoch = nullptr;
    CDruckDokumentBasis* druckQuer = nullptr;
    /// Shows the PDF file \p path in the program's preview (ShowPdfPreview).
    std::function<void(const CString& path, CWnd* parent)> showPdf;
    /// The account dialog (CKonto::Edit); true when confirmed.
    std::function<bool(CKonto& konto, CWnd* parent)> editKonto;
    /// The settings of the maker's web interface (EditWebApiSettings); true when confirmed.
    std::function<bool(CWnd* parent)> editWebApiSettings;
    /// The EU VAT reconciliation against the web interface for \p zeitraum
    /// (EuUstAbgleichWeb); true when it filled the print documents.
    std::function<bool(const CZeitraum& zeitraum, CWnd* parent)> euUstAbgleichWeb;
};
void SetCashbookServices(CashbookServices services);
const CashbookServices& GetCashbookServices();
