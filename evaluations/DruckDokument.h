#pragma once
// CDruckDokument: a printout before it is printed, previewed or written as
// PDF: an ordered list of draw items in 0.1 mm on a page box (A4 portrait
// after Clear), with the drawing state the items take over (text colour,
// font face, pen, layer). Pages are separated by page-break items.
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/WinTypes.h"

/// One draw item. Kinds: 0 none, 1 line (rectangle = start and end point),
/// 2 frame, 3 filled rectangle, 4 framed filled rectangle, 5 text, 6 bitmap,
/// 7 page break, 8 PDF page, 9 ellipse, 10 filled ellipse, 11 QR code,
/// 12 pie segment, 13 rounded rectangle.
struct CDruckItem {
    enum : int { kNone = 0, kLine = 1, kFrame = 2, kFilledRect = 3, kFramedRect = 4, kText = 5, kBitmap = 6,
                 kPageBreak = 7, kPdfPage = 8, kEllipse = 9, kFilledEllipse = 10, kQrCode = 11, kPie = 12,
                 kRoundRect = 13 };

    int kind = kNone;
    CRect rect;                 ///< 0.1 mm
    CPoint radial1, radial2;    ///< pie segments
    COLORREF color = 0;
    CString text;
    CString face = "Arial";
    int size = 10;              ///< points
    BOOL bold = FALSE;
    int style = 0;              ///< 1 underline, 3 strike-out
    int rotation = 0;           ///< degrees
    UINT format = 0;            ///< DrawText flags
    int imageId = 0;
    int penWidth = 1;
    int penStyle = 0;           ///< PS_SOLID
    DWORD rasterOp = 0x00CC0020;   ///< SRCCOPY
    CString pdfPath;
    int page = 0;
    int fit = -1;
    CString webLink;
    int layer = 0;              ///< 0 everywhere, 1 printer only, 2 preview and PDF, 3 preview and printer
    std::vector<int> modules;   ///< QR code: modules per side, then the dark modules

    /// Back to the values above.
    void Reset() { *this = CDruckItem(); }
};

class CDruckDokument
{
public:
    CDruckDokument() { Clear(); }

    /// Deletes the items; A4 portrait page box, black text and lines, pen
    /// 1 solid, face "Arial", layer 0. The printer name stays.
    void Clear();
    /// A new reset item at the end of the list.
    CDruckItem* NewItem();
    /// A text item with the document's face, text colour and layer; "\r" is
    /// removed. Nothing for an empty text.
    void AddText(const char* text, const RECT* rect, UINT format, int size, BOOL bold, int style = 0);
    /// 1 + the number of page breaks.
    int GetPageCount() const;
    /// Index of the first item of page \p n (0 for n <= 0; the item count
    /// when there is no such page).
    int FindPageStart(int n) const;

    COLORREF m_frameColor = 0;
    COLORREF m_background = RGB(255, 255, 255);
    CString m_printerName;
    std::vector<std::unique_ptr<CDruckItem>> m_items;
    CRect m_pageBox;
    double m_fitScale = 1.0;
    CRect m_fitRect;
    COLORREF m_textColor = 0;
    COLORREF m_drawColor = 0;
    int m_textFit = 0;
    int m_multiPage = 0;
    int m_penWidth = 1;
    int m_penStyle = 0;
    int m_printing = 0;
    CString m_fontFace = "Arial";
    int m_layer = 0;
};
