#pragma once
// Reports on paper: the column and row layout of a report model and its
// rows laid out into a print document, page after page. The report control
// prints through these; its screen layout shares LayoutReport with other
// metrics.
#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

class CDruckDokument;
class CReportModel;

/// The measures a layout is made with, in device units (pixels on screen,
/// 0.1 mm in print).
struct CReportMetrics {
    int extra = 0;          ///< E: spacing, the height of an empty row
    int rowHeight = 0;      ///< a normal row
    int headingHeight = 0;  ///< a row with a heading cell
    int charWidth = 0;      ///< W: one character of the normal font
    int padding = 2;        ///< P: characters added to every column (6 on screen, 2 in print)
};

/// The print metrics of a report in the document's font face at
/// \p fontSize tenths of a point.
CReportMetrics GetReportPrintMetrics(const CDruckDokument& doc, int fontSize);

/// Column widths and row heights of \p model for \p available width.
/// \p widenStretch (screen only) widens the stretch column of a table
/// narrower than the model's fill percentage. The total height; 0 without
/// rows (both lists empty).
int LayoutReport(const CReportModel& model, const CReportMetrics& m, int available, bool widenStretch,
                 CArray<int>& widths, CArray<int>& heights);

/// The report settings of the print: font size in tenths of a point, the
/// colour of cells without a colour tag and the font face.
struct CReportDruckStil {
    int fontSize = 100;
    COLORREF textColor = RGB(30, 30, 30);
    CString face = "Arial";
};

/// Lays the rows of \p model into \p doc on A4 (landscape or portrait)
/// within the margins (millimetres), with the process-wide print header
/// and \p title (lines split at "\n") above the rows; a row that does not
/// fit starts a new page. The model is unchanged afterwards. Returns 1.
int PrintReport(CReportModel& model, CDruckDokument& doc, bool landscape, const CString& title, int left, int top,
                int right, int bottom, const CReportDruckStil& stil = CReportDruckStil());
/// One row into \p doc at \p rect (0.1 mm) with the column \p widths.
void PrintReportRow(const CReportModel& model, int row, CDruckDokument& doc, const CArray<int>& widths,
                    const RECT& rect, const CReportDruckStil& stil = CReportDruckStil());
