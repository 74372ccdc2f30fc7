/*
 * Paints a panel of command tiles inside one owner-drawn button and handles its mouse and keyboard
 * input itself. Layout is lazy: a text band of 0 marks it as invalid, and the next DrawItem
 * settles the base colour, lays out the tiles, fills empty image lists and then paints, in that
 * order. Mouse handlers turn points into tile indices through HitTest, while keys move a separate
 * key tile; both end in OpenTile, which posts the command. Hover and key tile are indices into the
 * tile array, so they hold only as long as its order does.
 */
#include "shell/MetroStartCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/ImageLists.h"
#include "controls/UiFonts.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "platform/Dc.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CMetroStartCtrl, HookButton)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

/// The short text of a command: the part after "\n", else the whole string.
CString CommandShortText(UINT command)
{
    CString text;
    LoadStringTranslated(text, command);
    const int newline = text.Find('\n');
    return newline >= 0 ? text.Mid(newline + 1) : text;
}

}  // namespace

CMetroStartCtrl::CMetroStartCtrl() : m_background(GetDesignColor(53)), m_imageSize(DpiScale(32)) {}

CMetroStartCtrl::~CMetroStartCtrl()
{
    // Only the control's own lists are deleted; lists set through m_images and m_hoverImages
    // belong to someone else.
    m_ownImages.DeleteImageList();
    m_ownHoverImages.DeleteImageList();
}

int CMetroStartCtrl::AddTile(int command, int image, COLORREF ownColor)
{
    // The tile stays at 0,0 until the next Layout places it, and Layout also replaces the base
    // colour set here.
    auto tile = std::make_unique<CMetroStartItem>();
    tile->command = command;
    tile->image = image;
    tile->text = CommandShortText(UINT(command));
    tile->baseColor = AddToColor(m_background, 10);
    tile->ownColor = ownColor;
    return m_tiles.Add(std::move(tile));
}

int CMetroStartCtrl::AddGap()
{
    auto tile = std::make_unique<CMetroStartItem>();
    tile->enabled = 0;
    return m_tiles.Add(std::move(tile));
}

void CMetroStartCtrl::RemoveAll()
{
    m_tiles.RemoveAll();
    m_textBand = 0;
    // Both indices would otherwise point at removed tiles or at different ones added later.
    m_hover = -1;
    m_keyTile = -1;
}

CMetroStartItem CMetroStartCtrl::GetTile(int index) const
{
    return m_tiles.InRange(index) ? m_tiles[index] : CMetroStartItem();
}

void CMetroStartCtrl::Layout(int columns)
{
    if (columns <= 0)
        return;
    m_columns = columns;
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, m_fontSize * 10);
    m_textBand = std::max(1, int(tm.tmHeight) * 3 / 2);
    CRect rect;
    if (GetSafeHwnd())
        GetClientRect(&rect);
    const int count = GetCount();
    // Rounds up so that a part-filled last row counts: 5 tiles in 2 columns give (5 + 1) / 2 = 3
    // rows.
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int largest = DpiScale(140), smallest = DpiScale(60);
    // One gap per column is taken off, including one after the last. At unscaled DPI, a width of
    // 300 with 2 columns and gaps of 20 gives (300 - 40) / 2 = 130; results are held between 60
    // and 140, so a very small panel is overrun rather than its tiles shrunk further.
    m_tileWidth = std::max(smallest, std::min(largest, (rect.Width() - columns * m_gapX) / columns));
    m_tileHeight = std::max(smallest, std::min(largest, (rect.Height() - rows * m_gapY) / rows));

    int imageSize = DpiScale(m_stripImageSize);
    // Shrinks the symbol in steps of 4 until it fits above the text band, or has come down to 16.
    // With tile height 60, margin 5 and band 24 the limit is 31, so 32 becomes 28.
    while (imageSize >= m_tileHeight - m_marginY - m_textBand && imageSize > 16)
        imageSize -= 4;
    if (imageSize != m_imageSize) {
        m_imageSize = imageSize;
        // Symbols of the old size are useless now; PrepareImages refills a list only when it is
        // empty. If a shared list is in use, it is that one which is emptied.
        Images().DeleteImageList();
        HoverImages().DeleteImageList();
    }
    int x = 0, y = rect.top;
    for (int i = 0; i < count; ++i) {
        CMetroStartItem& tile = m_tiles[i];
        tile.x = x;
        tile.y = y;
        tile.baseColor = m_tileBase;
        x += m_tileWidth + m_gapX;
        if ((i + 1) % columns == 0) {
            x = 0;
            y += m_tileHeight + m_gapY;
        }
    }
}

int CMetroStartCtrl::HitTest(int x, int y) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CMetroStartItem& t = m_tiles[i];
        // PtInRect leaves out the right and bottom edges, and points in the spacing between tiles
        // hit nothing.
        if (CRect(t.x, t.y, t.x + m_tileWidth, t.y + m_tileHeight).PtInRect(CPoint(x, y)))
            return i;
    }
    return -1;
}

void CMetroStartCtrl::SetInitialWidth()
{
    if (!GetSafeHwnd())
        return;
    CRect r;
    GetWindowRect(&r);
    const int width = m_columns * DpiScale(140) + (m_columns - 1) * m_gapX + 2;
    SetWindowPos(nullptr, 0, 0, width, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMetroStartCtrl::PrepareImages()
{
    // The value 1 means not yet chosen. Backgrounds of luminance below 181 get a shift of +10,
    // brighter ones -20, so that the tiles stand out either way.
    if (m_tileBase == 1)
        m_tileBase = GetLuminance(m_background) < 181 ? AddToColor(m_background, 10) : AddToColor(m_background, -20);
    if (!m_stripId)
        return;
    const COLORREF dark = m_tileBase;
    const COLORREF light = GetLuminance(m_tileBase) >= 211 ? AddToColor(m_tileBase, -60) : RGB(255, 255, 255);
    CImageList& normal = Images();
    // A strip that fails to load leaves the list empty: the tiles are then drawn without symbols
    // and the next paint tries again.
    if (normal.GetImageCount() == 0) {
        CNewBitmapX strip;
        const BOOL loaded = m_style == 1 ? strip.LoadBitmap(m_stripId) : strip.LoadSymbols(m_stripId, dark, light);
        if (loaded) {
            // Scaled over the key colour, the outlines would take on its pink.
            if (m_imageSize != m_stripImageSize && m_style == 1)
                strip.ScaleTransparent(-1, m_imageSize);
            else if (m_imageSize != m_stripImageSize)
                strip.Scale(kTransparentColor, -1, m_imageSize);
            normal.DeleteImageList();
            normal.Create(m_imageSize, m_imageSize, ILC_COLOR24 | ILC_MASK, 0, 4);
            normal.Add(&strip, kTransparentColor);
        }
    }
    CImageList& hover = HoverImages();
    // Only the filled look has hover symbols; the outlined one draws from the normal list in both
    // states.
    if (m_style != 0 || normal.GetImageCount() == 0 || hover.GetImageCount() != 0)
        return;
    // Each hover symbol on the colour of the first tile that shows it.
    CNewBitmapX strip;
    if (!strip.LoadBitmap(m_stripId))
        return;
    hover.DeleteImageList();
    // One symbol is added for each normal image, in the same order, because a tile uses the same
    // image number for both lists. Tiles sharing an image also share the hover symbol, made for
    // the first one's colour; an image no tile uses gets the background colour.
    for (int g = 0; g < normal.GetImageCount(); ++g) {
        COLORREF c = m_background;
        for (int i = 0; i < GetCount(); ++i)
            if (m_tiles[i].image == g) {
                c = m_tiles[i].ownColor;
                break;
            }
        CNewBitmapX symbol;
        strip.CopyRegion(symbol, g * m_stripImageSize, 0, (g + 1) * m_stripImageSize, m_stripImageSize, 0, 0);
        symbol.Recolor(c, RGB(255, 255, 255));
        // Scaled while still standing on the tile colour, so edge pixels blend into the colour
        // they will be shown on; only then is that colour made transparent.
        if (m_imageSize != m_stripImageSize)
            symbol.Scale(c, m_imageSize, m_imageSize);
        symbol.MakeColorTransparent(c);
        if (hover.GetImageCount() == 0 && !hover.GetSafeHandle())
            hover.Create(m_imageSize, m_imageSize, ILC_COLOR24 | ILC_MASK, 0, 4);
        AddBitmapToImageList(hover, symbol);
    }
}

void CMetroStartCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // Must come before Layout, which copies the base colour into each tile.
    if (m_tileBase == 1)
        m_tileBase = GetLuminance(m_background) < 181 ? AddToColor(m_background, 10) : AddToColor(m_background, -20);
    if (m_textBand == 0)
        Layout(m_columns);
    PrepareImages();
    CRect client;
    GetClientRect(&client);
    // Everything is drawn into a bitmap and copied in one go, which together with the suppressed
    // background erase avoids flicker. The minimum of 1 covers an empty client area.
    CBitmapDC memory(dc, std::max(1, client.Width()), std::max(1, client.Height()));
    memory.FillSolidRect(&client, m_background);
    memory.SetBkMode(TRANSPARENT);
    for (int i = 0; i < GetCount(); ++i) {
        const CMetroStartItem& tile = m_tiles[i];
        if (tile.command == 0)
            continue;
        if (m_style == 1)
            DrawTileOutlined(&memory, tile, i == m_hover);
        else
            DrawTileFilled(&memory, tile, i == m_hover);
    }
    if ((dis->itemState & ODS_FOCUS) && m_tiles.InRange(m_keyTile) && m_tiles[m_keyTile].command) {
        const CMetroStartItem& tile = m_tiles[m_keyTile];
        CRect frame(tile.x, tile.y, tile.x + m_tileWidth, tile.y + m_tileHeight);
        frame.DeflateRect(3, 3);
        const bool hovered = m_keyTile == m_hover;
        // The frame is given the colour it lies on, which depends on the look and on whether the
        // key tile is also the hovered one.
        DrawFocusFrame(&memory, frame, hovered ? (m_style == 1 ? m_hoverFill : tile.ownColor) : tile.baseColor);
    }
    memory.BlitTo(dc, 0, 0);
}

void CMetroStartCtrl::DrawTileText(CDC* dc, const CMetroStartItem& tile, const CRect& inner, COLORREF color,
                                   int minSize, CRect* textRect)
{
    int size = m_fontSize;
    CFont font;
    CreateUiPointFont(font, size * 10, nullptr, dc);
    dc->SelectObject(&font);
    // Takes a point off at a time until the text fits the width or reaches the caller's minimum, 7
    // for filled and 8 for outlined tiles.
    while (dc->GetTextExtent(tile.text).cx > inner.Width() && size > minSize) {
        --size;
        font.DeleteObject();
        CreateUiPointFont(font, size * 10, nullptr, dc);
        dc->SelectObject(&font);
    }
    *textRect = inner;
    // The caption takes the bottom band of the inner area, and callers centre the symbol in what
    // is left above. With inner from 5 to 135 and a band of 24 the text starts at 111, so a 32
    // pixel symbol goes to 5 + (111 - 32 - 5) / 2 = 42.
    textRect->top = std::max(inner.bottom - m_textBand, inner.top);
    dc->SetTextColor(color);
    dc->DrawText(tile.text, textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Takes the local font out of the device context before its destructor runs.
    dc->SelectStockObject(DEFAULT_GUI_FONT);
}

void CMetroStartCtrl::DrawTileFilled(CDC* dc, const CMetroStartItem& tile, bool hovered)
{
    const bool enabled = tile.enabled && IsWindowEnabled();
    CImageList& images = hovered ? HoverImages() : Images();
    const COLORREF fill = hovered ? tile.ownColor : tile.baseColor;
    const bool darkFill = GetLuminance(fill) < 161;
    COLORREF text = darkFill ? RGB(255, 255, 255) : RGB(20, 20, 20);
    // A disabled caption is only 30 away from the fill, lighter on dark and darker on light, so it
    // looks faded.
    if (!enabled)
        text = AddToColor(fill, darkFill ? 30 : -30);
    const CRect r(tile.x, tile.y, tile.x + m_tileWidth, tile.y + m_tileHeight);
    dc->FillSolidRect(&r, fill);
    CRect inner = r;
    inner.DeflateRect(m_marginX, m_marginY);
    CRect textRect;
    DrawTileText(dc, tile, inner, text, 7, &textRect);
    if (tile.image >= 0 && images.GetSafeHandle())
        images.Draw(dc, tile.image,
                    CPoint(inner.left + std::max(0, (inner.Width() - m_imageSize) / 2),
                           inner.top + std::max(0, (int(textRect.top) - m_imageSize - int(inner.top)) / 2)),
                    ILD_NORMAL);
}

void CMetroStartCtrl::DrawTileOutlined(CDC* dc, const CMetroStartItem& tile, bool hovered)
{
    const bool enabled = tile.enabled && IsWindowEnabled();
    CImageList& images = Images();
    const COLORREF fill = hovered && enabled ? m_hoverFill : tile.baseColor;
    COLORREF frame = hovered ? m_hoverFrame : m_normalFrame;
    if (!enabled)
        frame = AddToColor(m_normalFrame, 20);
    COLORREF text = GetLuminance(fill) < 151 ? RGB(255, 255, 255) : RGB(20, 20, 20);
    if (!enabled)
        text = AddToColor(m_background, -70);
    const CRect r(tile.x, tile.y, tile.x + m_tileWidth, tile.y + m_tileHeight);
    dc->FillSolidRect(&r, fill);
    {
        // PS_INSIDEFRAME keeps the 2 pixel line within the tile, and the null brush keeps
        // Rectangle from painting over the fill. The old objects go back before the pen is
        // destroyed at the end of the block.
        CPen pen(PS_INSIDEFRAME, 2, frame);
        CGdiObject* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&r);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
    CRect inner = r;
    inner.DeflateRect(m_marginX, m_marginY);
    CRect textRect;
    DrawTileText(dc, tile, inner, text, 8, &textRect);
    if (tile.image >= 0 && images.GetSafeHandle()) {
        // The same list serves tiles of different fill, so its background colour is set before
        // each draw to make the masked parts match.
        images.SetBkColor(fill);
        images.Draw(dc, tile.image,
                    CPoint(inner.left + std::max(0, (inner.Width() - m_imageSize) / 2),
                           inner.top + std::max(0, (int(textRect.top) - m_imageSize - int(inner.top)) / 2)),
                    ILD_NORMAL);
    }
}

void CMetroStartCtrl::SetHover(int index)
{
    if (index == m_hover)
        return;
    m_hover = index;
    // Repaints at once instead of waiting for the next WM_PAINT, so the highlight keeps up with
    // the mouse.
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CMetroStartCtrl::OnSize(UINT nType, int cx, int cy)
{
    // Only marks the layout as invalid; the next paint computes it from the new size.
    m_textBand = 0;
    HookButton::OnSize(nType, cx, cy);
}

void CMetroStartCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // With the left button held the hover stays on the pressed tile, which OnLButtonUp relies on
    // to recognise a click.
    if (!(nFlags & MK_LBUTTON))
        SetHover(HitTest(point.x, point.y));
    HookButton::OnMouseMove(nFlags, point);
}

void CMetroStartCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (!m_captured) {
        // Capture brings the button's release here even when it happens outside the panel.
        SetCapture();
        m_captured = 1;
    }
    SetHover(HitTest(point.x, point.y));
}

void CMetroStartCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_captured) {
        m_captured = 0;
        if (GetCapture() == this)
            ReleaseCapture();
    }
    const int t = HitTest(point.x, point.y);
    if (t < 0) {
        SetHover(-1);
        return;
    }
    // A press on tile 2 released on tile 3 only moves the highlight to 3; a click needs both on
    // the same tile.
    if (t != m_hover) {
        SetHover(t);   // pressed elsewhere: nothing is opened
        return;
    }
    OpenTile(t);
}

void CMetroStartCtrl::OpenTile(int index)
{
    const int command = m_tiles.InRange(index) ? m_tiles[index].command : 0;
    if (command == 0)
        return;
    CWnd* target = m_commandTarget ? m_commandTarget : AfxGetMainWnd();
    // Posted rather than sent, so the mouse or key handler has returned before the command runs.
    if (target)
        target->PostMessage(WM_COMMAND, WPARAM(command), 0);
}

int CMetroStartCtrl::NextTile(int from, int step) const
{
    return NextUsableIndex(from, step, GetCount(), [this](int i) { return m_tiles[i].command != 0; });
}

bool CMetroStartCtrl::SetKeyTile(int index)
{
    // A refused index, such as the -1 of a search that found nothing, leaves the key tile where it
    // was.
    if (!m_tiles.InRange(index) || m_tiles[index].command == 0)
        return false;
    m_keyTile = index;
    Invalidate(FALSE);
    return true;
}

BOOL CMetroStartCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || pMsg->hwnd != m_hWnd)
        return HookButton::PreTranslateMessage(pMsg);
    // Combinations with Ctrl or Alt are not tile keys and are left to the normal message handling.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    const int from = m_keyTile;
    const int columns = std::max(1, m_columns);
    switch (pMsg->wParam) {
    case VK_TAB:
        // Tab walks the tiles; past the first or last the focus moves on.
        return SetKeyTile(NextTile(from, GetKeyState(VK_SHIFT) < 0 ? -1 : 1));
    // Unlike Tab, the arrows report the key as handled even when there is no further tile, so they
    // do not take the focus out of the panel.
    case VK_RIGHT: SetKeyTile(NextTile(from, 1)); return TRUE;
    case VK_LEFT: SetKeyTile(NextTile(from, -1)); return TRUE;
    case VK_DOWN:
        // Goes down the column past empty cells, then falls back to the next tile in order. With 5
        // tiles in 2 columns, Down from 3 tries 5, which is out of range, and so lands on 4.
        for (int i = from + columns; i < GetCount(); i += columns)
            if (SetKeyTile(i))
                return TRUE;
        SetKeyTile(NextTile(from, 1));
        return TRUE;
    case VK_UP:
        for (int i = from - columns; i >= 0; i -= columns)
            if (SetKeyTile(i))
                return TRUE;
        SetKeyTile(NextTile(from, -1));
        return TRUE;
    case VK_HOME:
    // Searching from -1 or from GetCount() starts just outside the array, so the first or last
    // tile itself can be found.
    case VK_PRIOR: SetKeyTile(NextTile(-1, 1)); return TRUE;
    case VK_END:
    case VK_NEXT: SetKeyTile(NextTile(GetCount(), -1)); return TRUE;
    case VK_RETURN:
    case VK_SPACE: OpenTile(from); return TRUE;
    default: return FALSE;
    }
}

void CMetroStartCtrl::PreSubclassWindow()
{
    HookButton::PreSubclassWindow();
    ModifyStyle(0, WS_TABSTOP);
}

void CMetroStartCtrl::OnSetFocus(CWnd* pOldWnd)
{
    HookButton::OnSetFocus(pOldWnd);
    // A key tile that is still usable is kept, so coming back resumes there. Otherwise Shift, as
    // in Shift+Tab, enters at the last tile and anything else at the first.
    if (!m_tiles.InRange(m_keyTile) || m_tiles[m_keyTile].command == 0)
        SetKeyTile(GetKeyState(VK_SHIFT) < 0 ? NextTile(GetCount(), -1) : NextTile(-1, 1));
    Invalidate(FALSE);
}

void CMetroStartCtrl::OnKillFocus(CWnd* pNewWnd)
{
    HookButton::OnKillFocus(pNewWnd);
    // The key tile is kept; only the focus frame has to disappear.
    Invalidate(FALSE);
}
