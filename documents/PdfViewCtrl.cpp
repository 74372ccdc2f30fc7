/*
 * Shows one page of a PDF scaled to the control and lets the user place, resize and pick up image
 * stamps on it. A new file, size or stamp sets m_renderNeeded; the next DrawItem then has Render
 * open the file, draw page and stamps into m_page and set m_scale, the page units per pixel. The
 * mouse handlers convert with this scale and the page position of the last drawing. A placement
 * runs as long as m_placeImage is not null. Stamps stay in memory until WritePdfWithStamps puts
 * them into a copy of the file.
 */
#include "documents/PdfViewCtrl.h"

#include <QPainter>

#include <algorithm>
#include <filesystem>

#include "controls/DesignTable.h"
#include "controls/ScrollSteps.h"
#include "documents/PdfEditEngine.h"
#include "documents/PdfReader.h"
#include "foundation/Clipboard.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"
#include "platform/Dc.h"
#include "platform/Menu.h"
#include "resources/resource.h"

namespace {

/// The stamp image with white as the transparent colour.
QImage LoadStampImage(const CString& file)
{
    QImage image(QString::fromStdString(Cp1252ToUtf8(file.GetString())));
    if (image.isNull())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The mask ignores alpha, and only pure white becomes transparent: a pixel of 0xFFFEFEFE
        // stays as it is.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                row[x] = 0;
    }
    return image;
}

std::string Utf8Path(const CString& file) { return Cp1252ToUtf8(file.GetString()); }

}  // namespace

BEGIN_MESSAGE_MAP(CPdfViewCtrl, CButton)
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_HTML_COPY, &CPdfViewCtrl::OnTextKopieren)
    ON_UPDATE_COMMAND_UI(ID_HTML_COPY, &CPdfViewCtrl::OnUpdateTextKopieren)
END_MESSAGE_MAP()

CPdfViewCtrl::CPdfViewCtrl() : m_background(GetDesignColor(4)), m_frameColor(GetDesignColor(6)) {}

CPdfViewCtrl::~CPdfViewCtrl() = default;

// Opens the file only to count its pages and, in text mode, to read its text; Render opens it
// again to draw. The name is stored before the attempt, so after a failure Render cannot open it
// either and shows the blank page. The current page is left alone, which is why ShowFile resets it
// first.
bool CPdfViewCtrl::OpenDocument(const CString& file)
{
    m_fileName = file;
    m_password.Empty();
    m_renderNeeded = 1;
    m_pageCount = 0;
    m_text.m_embeddedFiles.clear();
    CPdfReader reader;
    if (!reader.Open(file))
        return false;
    m_pageCount = reader.GetPageCount();
    if (m_textMode) {
        m_text.RemoveAllRuns();
        reader.ExtractText(m_text);
    }
    return true;
}

// Lets several changes between two paints cost a single rendering.
void CPdfViewCtrl::RenderIfNeeded()
{
    if (m_renderNeeded)
        Render();
}

void CPdfViewCtrl::Render()
{
    m_renderNeeded = 0;
    // Remembered once seen, so that later scroll bar updates do not depend on the style still
    // being set.
    if (GetSafeHwnd() && (GetStyle() & WS_VSCROLL))
        m_scrollable = true;
    CRect client;
    GetClientRect(&client);
    int targetWidth = std::max(1, int(client.Width()));
    const int targetHeight = std::max(1, int(client.Height()));
    if (m_maxWidth > 0 && m_maxWidth < targetWidth)
        targetWidth = m_maxWidth;

    CPdfReader reader;
    const bool open = !m_fileName.IsEmpty() && reader.Open(m_fileName, m_password);
    CSize size(2100, 2970);
    if (open) {
        // The file is read anew on each rendering, so the page count may have changed; a page
        // number outside it falls back to the first page.
        m_pageCount = reader.GetPageCount();
        if (m_currentPage >= m_pageCount || m_currentPage < 0)
            m_currentPage = 0;
        // m_currentPage counts from 0, the reader from 1.
        size = reader.GetPageSize(m_currentPage + 1);
    }
    // No file, or a page without size: a blank page of A4 proportions. That
    // is a state of its own, so a page of any real size is drawn.
    m_blankPage = !open || size.cx <= 0 || size.cy <= 0;
    if (m_blankPage) {
        // A page that merely lacks a size keeps the document's page count and number; only a file
        // that did not open resets them.
        if (!open) {
            m_pageCount = 0;
            m_currentPage = 0;
        }
        size = CSize(2100, 2970);
    }
    m_pageWidth = size.cx;
    m_pageHeight = size.cy;
    // The larger ratio is the tighter side and sets the scale. A page of 595 x 842 in 600 x 800
    // pixels gives 0.99 and 1.0525: the height fills 800, the width becomes 565 and m_scale
    // 1.0525. With m_fitWidth the width decides regardless, and the height may exceed the control
    // and scroll.
    const double gw = double(m_pageWidth) / targetWidth;
    const double gh = double(m_pageHeight) / targetHeight;
    int width, height;
    if (gw >= gh || m_fitWidth) {
        width = targetWidth;
        height = int(m_pageHeight / gw);
        m_scale = gw;
    } else {
        height = targetHeight;
        width = int(m_pageWidth / gh);
        m_scale = gh;
    }
    m_page = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    m_page.fill(Qt::white);
    if (!m_blankPage) {
        // The second argument is the resolution at which a page measured in points fills the
        // width: 565 * 72 / 595 is about 68 dpi.
        const QImage rendered = reader.RenderPageImage(m_currentPage + 1, width * 72.0 / m_pageWidth);
        QPainter painter(&m_page);
        if (!rendered.isNull())
            painter.drawImage(QPoint(0, 0), rendered);
    }
    reader.Close();

    // The painter above had to end with its block first, as an image can be painted on by only one
    // QPainter at a time.
    QPainter painter(&m_page);
    for (PdfSignItem& stamp : m_stamps) {
        // Emptied for every stamp, so that a click can hit only stamps drawn on the current page.
        // The box is in pixels of m_page, not of the window.
        stamp.box = CRect();
        if (stamp.page != m_currentPage)
            continue;
        const QImage image = LoadStampImage(stamp.file);
        if (image.isNull())
            continue;
        const int left = int(stamp.x / m_scale), top = int(stamp.y / m_scale);
        stamp.box = CRect(left, top, left + int(stamp.width / m_scale), top + int(stamp.height / m_scale));
        painter.drawImage(QRect(left, top, stamp.box.Width(), stamp.box.Height()), image);
    }
    painter.end();

    // A page 1200 pixels high in a control of 800 can scroll by 400; a page that fits gives 0 and
    // so pulls the position back to the top.
    m_scrollMax = std::max(0, height - int(client.Height()));
    m_scrollPos = std::min(m_scrollPos, m_scrollMax);
    UpdateScrollBar();
}

void CPdfViewCtrl::UpdateScrollBar()
{
    // The owner decides on scrolling by the style; setting the range shows
    // or hides the bar as the page needs it.
    if (!GetSafeHwnd() || !m_scrollable)
        return;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(m_scrollMax, 0);
    // With a page size of 1 the thumb can reach nMax itself; a larger one would end the range
    // earlier by nPage - 1.
    info.nPage = 1;
    info.nPos = m_scrollPos;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

// Has to render first: the page image's size decides the layout below, and m_scale the size of the
// stamp preview.
void CPdfViewCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    RenderIfNeeded();
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_background);
    const int bw = m_page.width(), bh = m_page.height();
    int left = client.left;
    // A page wider than the control starts at its left edge. Otherwise bit 2 of m_align puts it
    // right and bit 1 in the middle, with bit 2 winning if both are set; bits 8 and 4 do the same
    // for bottom and middle below.
    if (bw > client.Width())
        left = 0;
    else if (m_align & 2)
        left = std::max(int(client.left), int(client.right) - bw);
    else if (m_align & 1)
        left = client.left + std::max(0, (int(client.Width()) - bw) / 2);
    int top = client.top, drawn = bh, from = 0;
    if (bh > client.Height()) {
        top = 0;
        // Only the part from the scroll position on is copied, one control height of it.
        from = m_scrollPos;
        drawn = client.Height();
    } else if (m_align & 8) {
        top = std::max(int(client.top), int(client.bottom) - bh);
    } else if (m_align & 4) {
        top = client.top + (int(client.Height()) - bh) / 2;
    }
    m_pageLeft = left;
    m_pageTop = top;
    QPainter* painter = dc->GetPainter();
    if (painter && !m_page.isNull())
        painter->drawImage(QRect(left, top, bw, drawn), m_page, QRect(0, from, bw, drawn));
    if (painter && !m_placeImage.isNull() && m_scale > 0) {
        // From page units to pixels, then by the wheel's percentage: a width of 150 at scale 1.5
        // and 80 % is drawn 80 pixels wide. The mouse marks the top left corner, as in DropStamp.
        const int w = int(m_placeWidth / m_scale * m_stampScale / 100);
        const int h = int(m_placeHeight / m_scale * m_stampScale / 100);
        painter->drawImage(QRect(m_mouseX, m_mouseY, w, h), m_placeImage);
        const CRect focus(m_mouseX, m_mouseY, m_mouseX + w, m_mouseY + h);
        dc->DrawFocusRect(&focus);
    }
    if (painter) {
        painter->save();
        painter->setPen(QColor(GetRValue(m_frameColor), GetGValue(m_frameColor), GetBValue(m_frameColor)));
        painter->setBrush(Qt::NoBrush);
        // An outline of one pixel covers one more than the given size, hence the -1 to keep it on
        // the page's last column and row.
        painter->drawRect(left, top, bw - 1, drawn - 1);
        painter->restore();
    }
}

void CPdfViewCtrl::OnSize(UINT, int, int)
{
    Default();   // the scroll bar follows the size
    m_renderNeeded = 1;
    Invalidate(FALSE);
}

void CPdfViewCtrl::SetScroll(int pos)
{
    ScrollContentTo(*this, m_scrollPos, pos, m_scrollMax);
}

void CPdfViewCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    if (const auto target = VScrollTarget(code, pos, m_scrollPos, 1, 10))
        SetScroll(*target);
}

// During a placement the wheel sizes the stamp in steps of 5 %, from 10 to 200 %. Otherwise it
// scrolls only in fit-width mode, where a delta of 120 moves the page up by 24 pixels.
BOOL CPdfViewCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_placeImage.isNull()) {
        m_stampScale = std::clamp(m_stampScale + (delta < 0 ? -5 : 5), 10, 200);
        Invalidate(FALSE);
        return TRUE;
    }
    if (m_fitWidth) {
        SetScroll(m_scrollPos + delta / -5);
        return TRUE;
    }
    return BOOL(Default());
}

void CPdfViewCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_placeImage.isNull() || (point.x == m_mouseX && point.y == m_mouseY))
        return;
    m_mouseX = point.x;
    m_mouseY = point.y;
    Invalidate(FALSE);
}

// Clears the running placement before anything else, so an empty name just ends it and an
// unreadable image ends it too, with false.
bool CPdfViewCtrl::StartPlacement(const CString& file)
{
    m_mouseX = m_mouseY = 0;
    m_placeWidth = m_placeHeight = 0;
    m_placeFile.Empty();
    m_stampScale = 100;
    m_placeImage = QImage();
    if (file.IsEmpty())
        return true;
    QImage image = LoadStampImage(file);
    if (image.isNull())
        return false;
    m_placeImage = image;
    m_placeFile = file;
    // Takes the image as 96 pixels per inch and converts to points: 200 pixels become 150.
    m_placeWidth = image.width() * 72 / 96;
    m_placeHeight = image.height() * 72 / 96;
    return true;
}

// Position and size are in page units, y counted from the top, and pages from 0. The index
// returned holds only until a stamp is picked up or SaveWithStamps sorts the list.
int CPdfViewCtrl::AddStamp(const CString& file, int page, int x, int y, int width, int height)
{
    PdfSignItem item;
    item.Set(file, page, x, y, width, height);
    m_stamps.push_back(item);
    m_renderNeeded = 1;
    if (GetSafeHwnd())
        Invalidate(FALSE);
    return int(m_stamps.size()) - 1;
}

void CPdfViewCtrl::DropStamp()
{
    // Undoes the page's left offset and the scale. A drop beside the page adds no stamp, so one
    // that was picked up before and is dropped there is gone.
    const int xPage = int((m_mouseX - m_pageLeft) * m_scale);
    if (xPage >= 0 && xPage < m_pageWidth) {
        const int yPage = int((m_mouseY + m_scrollPos) * m_scale);
        if (yPage >= 0)
            AddStamp(m_placeFile, m_currentPage, xPage, yPage, m_placeWidth * m_stampScale / 100,
                     m_placeHeight * m_stampScale / 100);
    }
    // Must come after AddStamp, because it clears the file and size that the new stamp takes over.
    StartPlacement(CString());
    Invalidate(FALSE);
}

void CPdfViewCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (!m_placeImage.isNull()) {
        m_mouseX = point.x;
        m_mouseY = point.y;
        DropStamp();
        return;
    }
    // Brings the click into pixels of the page image, the measure of the stamps' boxes.
    const CPoint p(point.x - m_pageLeft, point.y + m_scrollPos);
    // Later stamps are painted over earlier ones, so the search runs backwards to find the
    // topmost.
    for (int i = int(m_stamps.size()) - 1; i >= 0; --i) {
        if (!m_stamps[size_t(i)].box.PtInRect(p))
            continue;
        // The stamp is erased only after its image has loaded: the name passed here lives in the
        // list, and an unreadable image leaves the stamp where it was.
        if (StartPlacement(m_stamps[size_t(i)].file)) {
            m_mouseX = point.x;
            m_mouseY = point.y;
            m_renderNeeded = 1;
            m_stamps.erase(m_stamps.begin() + i);
            Invalidate(FALSE);
        }
        return;
    }
}

// Passes the double click to the parent as an ordinary button notification, with the control's id
// and window handle.
void CPdfViewCtrl::OnLButtonDblClk(UINT, CPoint)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_DOUBLECLICKED),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

bool CPdfViewCtrl::ShowFile(const CString& file)
{
    m_currentPage = 0;
    m_scrollPos = 0;
    bool ok = true;
    if (file.IsEmpty()) {
        m_fileName.Empty();
        m_page = QImage();
        m_pageCount = 0;
        m_renderNeeded = 1;
    } else {
        ok = OpenDocument(file);
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
    return ok;
}

void CPdfViewCtrl::OnRButtonDown(UINT, CPoint point)
{
    if (!m_placeImage.isNull()) {
        StartPlacement(CString());
        Invalidate(FALSE);
        Default();
        return;
    }
    // Text positions count from the bottom of the page, the mouse from the top, so y is turned
    // round: with a height of 842 and a scale of 1.5, pixel 100 scrolled by 20 gives 842 - 180 =
    // 662.
    if (m_textMode && m_scale > 0) {
        const int xPage = int((point.x - m_pageLeft) * m_scale);
        const int yPage = m_pageHeight - int((point.y + m_scrollPos) * m_scale);
        if (xPage < 0 || xPage >= m_pageWidth || yPage < 0 || yPage >= m_pageHeight) {
            m_selectedText.Empty();
        } else {
            // Stored before the menu opens, since the copy command and its enabling both read it.
            m_selectedText = m_text.GetTextAt(m_currentPage, xPage, yPage);
            CMenu menu;
            if (menu.LoadMenu(IDR_HTML_CONTEXT)) {
                CPoint screen = point;
                ClientToScreen(&screen);
                if (CMenu* popup = menu.GetSubMenu(0))
                    popup->TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, this);
            }
        }
        Default();
        return;
    }
    if (m_contextMenu) {
        CMenu menu;
        if (menu.LoadMenu(m_contextMenu))
            if (CMenu* popup = menu.GetSubMenu(0)) {
                CPoint screen = point;
                ClientToScreen(&screen);
                // The commands of this menu go to the parent, those of the text menu above to the
                // control itself.
                popup->TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, GetParent());
            }
        return;
    }
    Default();
}

void CPdfViewCtrl::OnTextKopieren() { CopyTextToClipboardZ(m_selectedText); }

void CPdfViewCtrl::OnUpdateTextKopieren(CCmdUI* cmdUI) { cmdUI->Enable(!m_selectedText.IsEmpty()); }

bool CPdfViewCtrl::PrintDocument(CWnd* parent)
{
    if (m_fileName.IsEmpty())
        return false;
    CString file = m_fileName, copy;
    if (!m_stamps.empty()) {
        // Without stamps the file itself is printed. With them a temporary copy is written, and if
        // that fails the file is printed as it is.
        copy = MakeUniquePath(GetTempFile(GetFileNamePart(m_fileName)));
        if (SaveWithStamps(copy))
            file = copy;
        else
            copy.Empty();
    }
    CPdfReader reader;
    bool ok = reader.Open(file, m_password);
    if (ok)
        ok = reader.Print(parent);
    // The reader has to let go of the temporary copy before it is deleted.
    reader.Close();
    if (!copy.IsEmpty())
        DeleteFileQuiet(copy);
    return ok;
}

// Sorts m_stamps itself, not a copy, so indexes handed out by AddStamp can point to other stamps
// afterwards.
bool CPdfViewCtrl::SaveWithStamps(const CString& output)
{
    // Stamps of one page in the order they were placed, pages ascending.
    std::stable_sort(m_stamps.begin(), m_stamps.end(),
                     [](const PdfSignItem& a, const PdfSignItem& b) { return a.page < b.page; });
    return WritePdfWithStamps(m_fileName, m_stamps, output);
}

bool WritePdfWithStamps(const CString& input, const PdfSignArray& stamps, const CString& output)
{
    if (input.IsEmpty() || output.IsEmpty())
        return false;
    // The stamps go into a copy: the receipt itself stays as it came.
    std::error_code same;
    // Also catches two different paths to one file, such as a link. If the output does not exist
    // yet, equivalent reports that through the error code instead of throwing and returns false,
    // so writing goes on.
    if (input == output || std::filesystem::equivalent(Utf8Path(input), Utf8Path(output), same))
        return false;
    const IPdfEditEngine* engine = GetPdfEditEngine();
    if (!engine)
        return false;
    std::vector<PdfEditStamp> images;
    for (const PdfSignItem& stamp : stamps) {
        PdfEditStamp& image = images.emplace_back();
        image.page = stamp.page;
        image.x = stamp.x;
        image.y = stamp.y;
        image.width = stamp.width;
        image.height = stamp.height;
        QImage picture(QString::fromStdString(Utf8Path(stamp.file)));
        if (picture.isNull())
            continue;   // left out, as it cannot be shown either
        picture = picture.convertToFormat(QImage::Format_RGB888);
        image.pixelsWide = picture.width();
        image.pixelsHigh = picture.height();
        image.rgb.reserve(size_t(picture.width()) * size_t(picture.height()) * 3);
        // Copied row by row because QImage pads its lines to a multiple of four bytes: 5 pixels
        // are 15 bytes in a line of 16.
        for (int y = 0; y < picture.height(); ++y)
            image.rgb.append(reinterpret_cast<const char*>(picture.constScanLine(y)), size_t(picture.width()) * 3);
    }
    // Written beside the target and renamed only when complete, so a failed run leaves an existing
    // output untouched. The same folder keeps the rename within one file system.
    const std::string temp = Utf8Path(output) + ".tmp";
    if (!engine->Stamp(Utf8Path(input), images, temp)) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, Utf8Path(output), ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
