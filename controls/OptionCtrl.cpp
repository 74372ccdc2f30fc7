/*
 * Lays all tiles out into one page bitmap as tall as its content and paints by copying the part in
 * view. DrawItems measures and draws the tiles and stores their tops and link rectangles in page
 * pixels; hit testing, key navigation and scrolling work from these, so a layout must come first.
 * Adding a tile or resizing only sets m_layoutNeeded, and the next DrawItem or SetKeyTile does the
 * work. A clicked link, or Enter or Space on the key tile, posts the tile's command to the
 * top-level parent.
 */
#include "controls/OptionCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/ImageLists.h"
#include "controls/ScrollSteps.h"
#include "controls/UiFonts.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "platform/Dc.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(COptionCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

COptionCtrl::COptionCtrl() : m_handCursor(LoadCursor(nullptr, IDC_HAND)), m_background(GetDesignColor(0))
{
    // The handle may still be null after this, so the mouse handlers test it before each
    // SetCursor.
    if (!m_handCursor && GetDesignId(0))
        m_handCursor = LoadCursor(nullptr, MAKEINTRESOURCE(GetDesignId(0)));
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 120);
    // One and a half text heights, at least 32: a height of 20 gives 32, a height of 30 gives 45.
    m_imageSize = std::max(32, int(tm.tmHeight) * 3 / 2);
}

COptionCtrl::~COptionCtrl() = default;

// The slot number also places the tile: with two columns, even slots go left and odd ones right. A
// null string counts as empty. Nothing is repainted here; the tile appears with the next paint.
int COptionCtrl::AddItem(const char* title, const char* text, const char* command, int image, UINT commandId)
{
    for (int i = 0; i < kMaxTiles; ++i) {
        OptionTile& t = m_tiles[i];
        if (!t.title.IsEmpty())
            continue;
        t.title = title ? title : "";
        t.text = text ? text : "";
        t.command = command ? command : "";
        t.image = image;
        t.commandId = commandId;
        m_layoutNeeded = 1;
        return t.title.IsEmpty() ? -1 : i;   // an empty title would leave the slot free
    }
    return -1;
}

int COptionCtrl::AddItemFromString(UINT stringId, int image, UINT commandId)
{
    CString text;
    LoadStringTranslated(text, stringId);
    CTokenList parts;
    // Parts after the third are ignored. A result of -1 can also come from AddItem, when the title
    // is empty or no slot is free.
    if (parts.Split(text, "|") <= 2)
        return -1;
    return AddItem(parts.GetAt(0), parts.GetAt(1), parts.GetAt(2), image, commandId);
}

int COptionCtrl::HitTest(int x, int y) const
{
    // The title is tested because a tile whose title was cleared keeps its last link rectangle.
    for (int i = 0; i < kMaxTiles; ++i)
        if (!m_tiles[i].title.IsEmpty() && m_tiles[i].link.PtInRect(CPoint(x, y)))
            return i;
    return -1;
}

// With the view scrolled by 200, client y 50 is page y 250.
int COptionCtrl::LinkAt(CPoint client) const { return HitTest(client.x, client.y + m_scrollPos); }

void COptionCtrl::UpdateScrollBar()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    m_scrollMax = std::max(0, m_contentHeight - client.Height());
    // A larger window or shorter content can leave the old position past the new end.
    m_scrollPos = std::clamp(m_scrollPos, 0, m_scrollMax);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The thumb stands for the shown part of the tiles.
    si.nMin = 0;
    // Windows stops the thumb at nMax - nPage + 1, which is m_scrollMax: content 1000 in a client
    // of 300 gives 999 - 300 + 1 = 700. Content that just fits gives a page larger than nMax, and
    // the bar disappears.
    si.nMax = std::max(0, m_contentHeight - 1);
    si.nPage = UINT(std::max(1, int(client.Height())));
    si.nPos = m_scrollPos;
    SetScrollInfo(SB_VERT, &si, TRUE);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COptionCtrl::DrawItems(const CRect& rect)
{
    m_page.reset();
    // Built once, so a later change of m_imageBitmap, m_background or m_imageSize needs the list
    // deleted first.
    if (m_imageBitmap && !m_images.GetSafeHandle())
        CreateThemedImageList(m_images, m_imageBitmap, m_background, m_imageSize);

    // Only a pure white background gets coloured text; on any other, all text is white and, with
    // own fonts, the link is told apart by its underline.
    const bool white = m_background == RGB(255, 255, 255);
    const COLORREF titleColor = white ? m_titleColor : RGB(255, 255, 255);
    const COLORREF textColor = white ? RGB(60, 60, 60) : RGB(255, 255, 255);
    const COLORREF linkColor = white ? GetDesignColor(44) : RGB(255, 255, 255);

    CFont titleFont, textFont, linkFont, boldFont;
    CFont* windowFont = GetSafeHwnd() ? GetFont() : nullptr;
    // Own fonts follow m_titleSize and m_textSize. Otherwise the window font's face is used at
    // fixed heights of 15 and 12 pixels, and those two sizes have no effect.
    if (!windowFont || !windowFont->GetSafeHandle() || m_ownFonts) {
        LOGFONT lf;
        GetUiLogFont(&lf, m_titleSize);
        lf.lfWeight = GetDesignFlag(6) > 0 && !white ? FW_BOLD : FW_NORMAL;
        CreateUiFontIndirect(titleFont, lf);
        GetUiLogFont(&lf, m_textSize);
        CreateUiFontIndirect(textFont, lf);
        lf.lfUnderline = white ? 0 : 1;
        CreateUiFontIndirect(linkFont, lf);
        lf.lfUnderline = 0;
        lf.lfWeight = FW_BOLD;
        // Used only for measuring: it sets the reserved height and the width of the link, while
        // the text itself is drawn in linkFont.
        CreateUiFontIndirect(boldFont, lf);
    } else {
        LOGFONT lf;
        windowFont->GetLogFont(&lf);
        lf.lfHeight = -15;
        CreateUiFontIndirect(titleFont, lf);
        lf.lfHeight = -12;
        CreateUiFontIndirect(textFont, lf);
        CreateUiFontIndirect(linkFont, lf);
        CreateUiFontIndirect(boldFont, lf);
    }

    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    measure.SelectObject(&titleFont);
    const CSize unit = measure.GetTextExtent(CString("AA"));
    const int w = unit.cx, h = unit.cy;
    m_lineHeight = std::max(1, int(h));
    const int gutter = 5 * w / 4;
    const int half = rect.Width() / 2;
    const int indent = 4 * m_imageSize / 3;
    const UINT wrap = DT_WORDBREAK | DT_NOPREFIX;
    auto textHeight = [&](CDC& dc, CFont& font, const CString& text, int left, int right) {
        dc.SelectObject(&font);
        CRect r(left, 0, right, 0);
        return text.IsEmpty() ? 0 : dc.DrawText(text, &r, wrap | DT_CALCRECT);
    };

    // Heights of the tiles.
    const int measureRight = m_singleColumn ? rect.right : rect.left + half - gutter;
    // Covers the two gaps inside a tile and the space below it. For h = 20 it is 50, of which the
    // gaps take 20; compact it is 32, of which they take 10.
    const int extra = m_compact ? h + 2 * (h / 3) : 3 * h / 2 + 2 * (h / 2);
    for (OptionTile& t : m_tiles) {
        t.height = 0;
        if (t.title.IsEmpty())
            continue;
        t.height = textHeight(measure, titleFont, t.title, rect.left + indent, measureRight) +
                   textHeight(measure, textFont, t.text, rect.left + indent, measureRight) +
                   textHeight(measure, boldFont, t.command, rect.left + indent, measureRight) + extra;
    }
    if (m_pairHeights && !m_singleColumn)
        for (int k = 0; k < kMaxTiles / 2; ++k) {
            // Neighbours share the larger height so that rows line up. A free slot beside a used
            // one gets that height too and is laid out as an empty tile, which keeps the rows
            // below aligned.
            const int pair = std::max(m_tiles[2 * k].height, m_tiles[2 * k + 1].height);
            m_tiles[2 * k].height = m_tiles[2 * k + 1].height = pair;
        }
    int sums[2] = {0, 0};
    for (int i = 0; i < kMaxTiles; ++i)
        sums[m_singleColumn ? 0 : i % 2] += m_tiles[i].height;
    // The taller column decides, but the page is never shorter than the view: columns of 700 and
    // 500 in a view of 600 give 700.
    m_contentHeight = std::max({sums[0], sums[1], int(rect.Height())});

    // The page of all tiles.
    CBitmapDC page(nullptr, std::max(1, int(rect.Width())), std::max(1, m_contentHeight));
    page.FillSolidRect(0, 0, rect.Width(), m_contentHeight, m_background);
    page.SetBkMode(TRANSPARENT);
    // Both columns are equally wide, give or take a pixel, so heights measured for the left one
    // hold for the right. Width 600 and gutter 25 give 0 to 275 and 325 to 600.
    const int columnLeft[2] = {0, half + gutter};
    const int columnRight[2] = {m_singleColumn ? int(rect.Width()) : half - gutter, int(rect.Width())};
    int columnY[2] = {0, 0};
    const int gap = m_compact ? h / 4 : h / 2;
    for (int i = 0; i < kMaxTiles; ++i) {
        OptionTile& t = m_tiles[i];
        if (t.height < 1)
            continue;
        const int c = m_singleColumn ? 0 : i % 2;
        const int top = columnY[c];
        t.top = top;
        if (t.image >= 0 && m_images.GetSafeHandle())
            m_images.Draw(&page, t.image, CPoint(columnLeft[c], top + 4), ILD_TRANSPARENT);
        const int left = columnLeft[c] + indent, right = columnRight[c];
        int y = top;
        // Draws one wrapped text at the current y and returns its height; the caller moves y on.
        // An empty text takes no height, though its gap is still added.
        auto draw = [&](CFont& font, COLORREF color, const CString& text) {
            page.SelectObject(&font);
            page.SetTextColor(color);
            CRect r(left, y, right, y);
            const int height = text.IsEmpty() ? 0 : page.DrawText(text, &r, wrap | DT_CALCRECT);
            r.bottom = r.top + height;
            // DT_CALCRECT may have changed the right edge to fit the text; drawing needs the
            // column's edge back.
            r.right = right;
            if (height)
                page.DrawText(text, &r, wrap);
            return height;
        };
        y += draw(titleFont, titleColor, t.title) + gap;
        y += draw(textFont, textColor, t.text) + gap;
        const int linkHeight = draw(linkFont, linkColor, t.command);
        page.SelectObject(&boldFont);
        const int linkWidth = page.GetTextExtent(t.command).cx;
        // A command too long for one line is cut to the column's width, and its height covers all
        // wrapped lines.
        t.link.SetRect(left, y, std::min(right, left + linkWidth), y + linkHeight);
        // Steps by the stored height rather than by y, so that paired heights take effect.
        columnY[c] = top + t.height;
    }
    m_page = page.TakeBitmap();
    // Cleared before UpdateScrollBar: a scroll bar that appears or goes can resize the client area
    // and reach OnSize, whose request for a new layout must survive.
    m_layoutNeeded = 0;
    UpdateScrollBar();
}

void COptionCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (m_layoutNeeded || !m_page)
        DrawItems(client);
    dc->FillSolidRect(&client, m_background);
    if (!m_page)
        return;
    CDC source;
    source.CreateCompatibleDC(dc);
    CGdiObject* old = source.SelectObject(m_page.get());
    dc->BitBlt(0, 0, client.Width(), client.Height(), &source, 0, m_scrollPos, SRCCOPY);
    // The page bitmap has to leave this device context before a later layout frees it.
    source.SelectObject(old);
    // The frame goes on the window, not into the page, so moving the focus needs no new layout.
    if ((dis->itemState & ODS_FOCUS) && m_keyTile >= 0 && !m_tiles[m_keyTile].title.IsEmpty()) {
        CRect frame = m_tiles[m_keyTile].link;
        frame.InflateRect(4, 2);
        frame.OffsetRect(0, -m_scrollPos);
        DrawFocusFrame(dc, frame, m_background);
    }
}

void COptionCtrl::ScrollTo(int pos)
{
    // The wheel, the scroll bar and the keys all scroll through here, and their targets may lie
    // outside 0 to m_scrollMax.
    ScrollContentTo(*this, m_scrollPos, pos, m_scrollMax);
}

void COptionCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (nSBCode == SB_TOP)
        ScrollTo(0);
    else if (nSBCode == SB_BOTTOM)
        ScrollTo(m_scrollMax);
    else if (const auto target = VScrollTarget(nSBCode, nPos, m_scrollPos, m_lineHeight, PageStep()))
        ScrollTo(*target);
    else
        CButton::OnVScroll(nSBCode, nPos, pScrollBar);
}

int COptionCtrl::PageStep() const
{
    CRect client;
    GetClientRect(&client);
    // One line stays in view for orientation: a client of 300 with lines of 20 moves 280. A very
    // low client still moves by one line.
    return std::max(m_lineHeight, int(client.Height()) - m_lineHeight);
}

// A positive zDelta scrolls up. Multiplying before dividing keeps partial notches: with lines of
// 16, a delta of 120 moves 48 pixels and one of 30 moves 12.
BOOL COptionCtrl::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Three lines a notch, as the system scrolls.
    ScrollTo(m_scrollPos - zDelta * 3 * m_lineHeight / WHEEL_DELTA);
    return TRUE;
}

int COptionCtrl::NextTile(int from, int step) const
{
    // Starting from -1 forward finds the first used tile, from kMaxTiles backward the last.
    return NextUsableIndex(from, step, kMaxTiles, [this](int i) { return !m_tiles[i].title.IsEmpty(); });
}

bool COptionCtrl::SetKeyTile(int index)
{
    // Callers pass indexes unchecked, such as NextTile's -1 or a row past the end, and rely on
    // false here.
    if (index < 0 || index >= kMaxTiles || m_tiles[index].title.IsEmpty())
        return false;
    m_keyTile = index;
    // Keys can arrive before the first paint or after a resize, when top and link are not yet
    // valid.
    if (m_layoutNeeded || !m_page) {
        CRect client;
        GetClientRect(&client);
        DrawItems(client);
    }
    CRect client;
    GetClientRect(&client);
    const OptionTile& t = m_tiles[index];
    // A tile above the view is scrolled to its top. One below moves just far enough to show its
    // link: in a client of 300, top 400 and link bottom 560 give 264. For a tile taller than the
    // view the minimum keeps its top visible instead.
    if (t.top < m_scrollPos)
        ScrollTo(t.top);
    else if (t.link.bottom + 4 > m_scrollPos + client.Height())
        ScrollTo(std::min(t.top, int(t.link.bottom) + 4 - int(client.Height())));
    Invalidate(FALSE);
    return true;
}

BOOL COptionCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN || pMsg->hwnd != m_hWnd)
        return CButton::PreTranslateMessage(pMsg);
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const int columns = m_singleColumn ? 1 : 2;
    const int from = m_keyTile;
    switch (pMsg->wParam) {
    case VK_TAB:
        // Tab walks the links; past the first or last the focus moves on.
        return SetKeyTile(NextTile(from, shift ? -1 : 1));
    case VK_RIGHT: SetKeyTile(NextTile(from, 1)); return TRUE;
    case VK_LEFT: SetKeyTile(NextTile(from, -1)); return TRUE;
    case VK_DOWN:
        // Down tries the same column of the next row, then any later tile: with two columns, 3
        // goes to 5, or to the next used tile after 3 if 5 is free. Up mirrors this.
        if (!SetKeyTile(from < 0 ? NextTile(-1, 1) : from + columns))
            SetKeyTile(NextTile(from, 1));
        return TRUE;
    case VK_UP:
        if (!SetKeyTile(from - columns))
            SetKeyTile(NextTile(from, -1));
        return TRUE;
    case VK_HOME: SetKeyTile(NextTile(-1, 1)); ScrollTo(0); return TRUE;
    case VK_END: SetKeyTile(NextTile(kMaxTiles, -1)); ScrollTo(m_scrollMax); return TRUE;
    case VK_PRIOR: ScrollTo(m_scrollPos - PageStep()); return TRUE;
    case VK_NEXT: ScrollTo(m_scrollPos + PageStep()); return TRUE;
    case VK_RETURN:
    case VK_SPACE:
        // The key is consumed even when the tile has no command, so the button's own key handling
        // does not see it.
        if (from >= 0 && m_tiles[from].commandId)
            if (CWnd* frame = GetTopLevelParent())
                frame->PostMessage(WM_COMMAND, WPARAM(m_tiles[from].commandId), 0);
        return TRUE;
    default: return FALSE;
    }
}

void COptionCtrl::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    ModifyStyle(0, WS_TABSTOP);
}

void COptionCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    // The keys start on the first link in view (the last one when coming back
    // with Shift+Tab); the view does not move, so a click lands where it aims.
    if (m_keyTile < 0 || m_tiles[m_keyTile].title.IsEmpty()) {
        CRect client;
        GetClientRect(&client);
        const bool back = GetKeyState(VK_SHIFT) < 0;
        int pick = -1;
        // Only a link wholly in view is picked. With none, the first used tile is taken, or -1 if
        // there are no tiles.
        for (int i = back ? NextTile(kMaxTiles, -1) : NextTile(-1, 1); i >= 0; i = NextTile(i, back ? -1 : 1)) {
            const OptionTile& t = m_tiles[i];
            if (t.link.top >= m_scrollPos && t.link.bottom <= m_scrollPos + client.Height()) {
                pick = i;
                break;
            }
        }
        m_keyTile = pick >= 0 ? pick : NextTile(-1, 1);
    }
    Invalidate(FALSE);
}

void COptionCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    Invalidate(FALSE);
}

void COptionCtrl::OnSize(UINT nType, int cx, int cy)
{
    m_layoutNeeded = 1;
    CButton::OnSize(nType, cx, cy);
}

void COptionCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // While pressed, the hand stays even when the cursor has left the link.
    if ((m_pressed || LinkAt(point) >= 0) && m_handCursor)
        SetCursor(m_handCursor);
    CButton::OnMouseMove(nFlags, point);
}

void COptionCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int hit = LinkAt(point);
    if (hit < 0 || !m_tiles[hit].commandId) {
        if (hit >= 0 && m_handCursor)
            SetCursor(m_handCursor);
        CButton::OnLButtonDown(nFlags, point);
        return;
    }
    if (m_handCursor)
        SetCursor(m_handCursor);
    // The capture brings the release here even if it happens outside the window.
    SetCapture();
    m_pressed = 1;
}

void COptionCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_pressed) {
        CButton::OnLButtonUp(nFlags, point);
        return;
    }
    m_pressed = 0;
    if (GetCapture() == this)
        ReleaseCapture();
    // The link under the release counts, not the one pressed; sliding off all links before letting
    // go cancels the click.
    const int hit = LinkAt(point);
    if (hit >= 0 && m_tiles[hit].commandId)
        if (CWnd* frame = GetTopLevelParent())
            frame->PostMessage(WM_COMMAND, WPARAM(m_tiles[hit].commandId), 0);
}

void COptionCtrl::OnDestroy()
{
    m_images.DeleteImageList();
    m_page.reset();
    CButton::OnDestroy();
}

void COptionCtrl::PostNcDestroy()
{
    CButton::PostNcDestroy();
    // With the flag set the object must come from new, and this must stay the last step.
    if (m_autoDelete)
        delete this;
}
