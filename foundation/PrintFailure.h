#pragma once
// Telling the user why a print job printed nothing.
class CPrinterDC;

/// Shows why \p dc printed nothing: no printer set up, or a job the printer
/// did not take. A cancelled print dialog needs no word: nothing is shown.
void ReportPrintFailure(const CPrinterDC& dc);
