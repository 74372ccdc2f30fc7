/*
 * Shows a calendar in one owner-drawn control, as the days of a month, the months of a year or
 * twelve years, and lets mouse and keyboard pick from it. Render serves both painting and
 * measuring: it refills m_hitRects and m_hitCodes, parallel lists that give each clickable element
 * its rectangle and code. m_hovered is an index into these lists and marks an element for mouse
 * and keyboard alike. A click or Enter passes the marked element's code to Act, which changes
 * m_date or m_view and then either lays out again or notifies the parent.
 */
#include "controls/CalendarCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/UiFonts.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

constexpr UINT kHeuteId = 29198;   // "Heute"

/// A font of the interface face at \p points.
void MakeFont(CFont& font, int points, bool bold = false)
{
    if (bold)
        CreateUiBoldPointFont(font, points * 10);
    else
        CreateUiPointFont(font, points * 10);
}

/// The element rectangle of a cell: narrower by an eighth of the cell width
/// on each side, lower by 2 at top and bottom, then 1 up and 1 in.
CRect ShrinkCell(const CRect& cell, int cw)
{
    // With cw 40 the cell (40, 0, 80, 24) becomes (46, 1, 75, 22).
    CRect r(cell.left + cw / 8, cell.top + 2, cell.right - cw / 8, cell.bottom - 2);
    r.top -= 1;
    r.left += 1;
    return r;
}

/// The date \p months later (earlier when negative), its day limited to
/// the new month; unchanged when that leaves the years 1900 to 2100.
CDatum MonthMoved(const CDatum& date, int months)
{
    // Months are counted from year 0: 31 January 2023 plus 1 gives 2023 * 12 + 0 + 1 = 24277,
    // which is year 2023 and month 1 + 1 = 2, and the day drops from 31 to 28.
    const int index = date.GetYear() * 12 + date.GetMonth() - 1 + months;
    const int year = index / 12, month = index % 12 + 1;
    if (index < 0 || year < 1900 || year > 2100)
        return date;
    CDatum d;
    d.SetDate(std::min(date.GetDay(), CDatum::MonthLength(month, year)), month, year);
    return d;
}

}  // namespace

BEGIN_MESSAGE_MAP(CalendarCtrl, HookButton)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CalendarCtrl::CalendarCtrl()
    : m_fontSize(DpiUnscale(10, 9)),
      m_background(GetDesignColor(4)),
      m_textColor(GetDesignColor(5)),
      m_gridColor(m_background == RGB(255, 255, 255) ? RGB(220, 220, 220) : GetDesignColor(2)),
      m_hoverColor(AddToColor(GetDesignColor(51), -20)),
      m_date(GetToday()),
      m_arrowWidth(DpiScale(8)),
      m_arrowHeight(DpiScale(16))
{
}

void CalendarCtrl::SetFontSize()
{
    // The width takes the week column and seven days. With an average character width of 6 and a
    // text height of 15, cells are 30 x 20 and the calendar 240 x 200. m_width and m_height are
    // only computed here; the window is not resized.
    GetUiTextMetrics(&m_tm, m_fontSize * 10, GetUiFontName());
    m_cellWidth = 5 * m_tm.tmAveCharWidth;
    m_cellHeight = 4 * m_tm.tmHeight / 3;
    m_width = 8 * m_cellWidth;
    m_height = 10 * m_cellHeight;
}

CDatum CalendarCtrl::GetDate() const
{
    // Without a marked element a default CDatum is returned. That is how the parent can tell a
    // click outside the calendar, for which OnLButtonDown clears the mark before it reports, from
    // a choice.
    return m_hovered >= 0 ? m_date.GetClamped() : CDatum();
}

int CalendarCtrl::FindHit(UINT code) const
{
    for (int i = 0; i < m_hitCodes.GetSize(); ++i)
        if (m_hitCodes.GetAt(i) == code)
            return i;
    return -1;
}

void CalendarCtrl::Layout()
{
    if (!GetSafeHwnd())
        return;
    CDC dc;   // only measures
    dc.CreateCompatibleDC(nullptr);
    // Running Render without drawing refills the hit lists for the new state, so that they can be
    // searched before the window is painted again.
    Render(dc, false);
}

void CalendarCtrl::BuildArrows()
{
    if (m_arrows.GetSafeHandle())
        return;
    CNewBitmapX bitmap;
    if (!bitmap.LoadBitmap(IDB_CALENDAR_ARROWS))
        return;
    // The arrows are white on black: black becomes the background.
    const COLORREF symbol = m_background == RGB(255, 255, 255) ? RGB(30, 30, 30) : RGB(255, 255, 255);
    bitmap.Recolor(m_background, symbol);
    // The strip holds symbols 8 pixels wide, so a strip 16 wide gives 2 images, scaled together to
    // 2 * m_arrowWidth.
    const int count = std::max(1, int(bitmap.GetSize().cx / 8));
    bitmap.Scale(m_background, count * m_arrowWidth, m_arrowHeight);
    m_arrows.Create(m_arrowWidth, m_arrowHeight, ILC_COLOR24 | ILC_MASK, count, 1);
    m_arrows.Add(&bitmap, kTransparentColor);
}

void CalendarCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (m_cellWidth <= 0)
        SetFontSize();
    BuildArrows();
    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, m_background);
    Render(mem, true);
    mem.BlitTo(dc, 0, 0);
}

void CalendarCtrl::Outline(CDC& dc, const CRect& rect, COLORREF color)
{
    CPen pen(PS_SOLID, 1, color);
    CGdiObject* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.RoundRect(rect.left, rect.top, rect.right, rect.bottom, 4, 4);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CalendarCtrl::AddElement(CDC& dc, bool draw, const CRect& rect, UINT code, bool today)
{
    // Both lists grow together, also when nothing is drawn, so an index means the same element in
    // Layout and in painting. Below, the hover outline wins over the one for today.
    const int index = AddRect(m_hitRects, rect);
    m_hitCodes.Add(code);
    if (!draw)
        return;
    if (index == m_hovered)
        Outline(dc, rect, m_hoverColor);
    else if (today)
        Outline(dc, rect, m_todayColor);
}

void CalendarCtrl::Render(CDC& dc, bool draw)
{
    if (m_cellWidth <= 0)
        SetFontSize();
    m_hitRects.RemoveAll();
    m_hitCodes.RemoveAll();
    dc.SetBkMode(TRANSPARENT);
    if (m_view == kDays)
        RenderDays(dc, draw);
    else
        RenderGrid(dc, draw);
    RenderArrows(dc, draw);
    // A change of month or view can leave fewer elements than before, so an index past the end is
    // dropped.
    if (m_hovered >= m_hitRects.GetSize())
        m_hovered = -1;
}

void CalendarCtrl::RenderArrows(CDC& dc, bool draw)
{
    const int cw = m_cellWidth, ch = m_cellHeight;
    // The left arrow is centred in the first column and the right one mirrors it: with cw 40 and
    // an arrow 8 wide, x is 16 and the second stands at 320 - 8 - 16 = 296.
    const int x = std::max(0, (cw - m_arrowWidth) / 2);
    const int y = std::max(0, (ch - m_arrowHeight) / 2) + 1;
    const int xs[2] = {x, 8 * cw - m_arrowWidth - x};
    for (int i = 0; i < 2; ++i) {
        if (draw && m_arrows.GetSafeHandle())
            m_arrows.Draw(&dc, i, CPoint(xs[i], y), ILD_NORMAL);
        CRect r(xs[i], y, xs[i] + m_arrowWidth, y + m_arrowHeight);
        r.InflateRect(4, 2);
        AddElement(dc, draw, r, i == 0 ? kCodePrevious : kCodeNext, false);
    }
}

void CalendarCtrl::RenderToday(CDC& dc, bool draw, const CRect& area)
{
    CFont font;
    MakeFont(font, m_fontSize);
    CGdiObject* old = dc.SelectObject(&font);
    const CString text = LoadStringId(kHeuteId) + ": " + FormatDatum(GetToday());
    const CSize size = dc.GetTextExtent(text);
    const int width = size.cx + 2 * m_tm.tmAveCharWidth;
    const int left = area.left + (area.Width() - width) / 2;
    CRect hit(left, area.bottom - size.cy, left + width, area.bottom);
    // This is the index AddElement is about to assign; it is needed early because the hit
    // rectangle widens while it is hovered.
    const int index = m_hitRects.GetSize();
    if (draw) {
        dc.SetTextColor(m_textColor);
        CRect textRect = area;
        dc.DrawText(text, &textRect, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (index == m_hovered)
        hit.InflateRect(m_tm.tmAveCharWidth / 2 + 2, 0);
    AddElement(dc, draw, hit, kCodeToday, false);
    dc.SelectObject(old);
}

void CalendarCtrl::RenderDays(CDC& dc, bool draw)
{
    const int cw = m_cellWidth, ch = m_cellHeight, w = 8 * cw;
    const CDatum today = GetToday();

    // Caption: month and year, a hit element of its text's width.
    {
        CFont font;
        MakeFont(font, m_fontSize + 2);
        CGdiObject* old = dc.SelectObject(&font);
        CString caption;
        caption.Format("%s %04d", m_date.GetMonthName().GetString(), m_date.GetYear());
        CRect area(0, 0, w, 3 * ch / 2);
        if (draw) {
            dc.SetTextColor(m_textColor);
            dc.DrawText(caption, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        const CSize size = dc.GetTextExtent(caption);
        const int width = size.cx + 2 * m_tm.tmAveCharWidth;
        AddElement(dc, draw, CRect((w - width) / 2, 0, (w + width) / 2, size.cy), kCodeCaption, false);
        dc.SelectObject(old);
    }

    CFont font;
    MakeFont(font, m_fontSize);
    CGdiObject* old = dc.SelectObject(&font);
    const int weekdayTop = 3 * ch / 2;
    if (draw) {
        dc.SetTextColor(m_textColor);
        for (int d = 0; d < 7; ++d) {
            CRect r(cw * (d + 1), weekdayTop, cw * (d + 2), weekdayTop + ch);
            dc.DrawText(GetWeekdayNameByIndex(d).Left(2), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    const int gridTop = weekdayTop + ch;
    if (draw) {
        CPen pen(PS_SOLID, 1, m_gridColor);
        CGdiObject* oldPen = dc.SelectObject(&pen);
        dc.MoveTo(cw, gridTop);
        dc.LineTo(cw, gridTop + 6 * ch);
        dc.SelectObject(oldPen);
    }

    CDatum first(1, m_date.GetMonth(), m_date.GetYear());
    CDatum day = first;
    // The grid begins on the first weekday on or before the 1st: a GetWeekday of 2 goes back two
    // days. Six rows suffice, as at most 6 leading days and 31 days of the month take 37 of the 42
    // cells.
    day.SubDays(first.GetWeekday());
    const COLORREF weekColor = m_textColor == RGB(255, 255, 255) ? RGB(200, 200, 200) : RGB(100, 100, 100);
    for (int row = 0; row < 6; ++row) {
        const int top = gridTop + row * ch;
        const int week = day.GetWeekNumber();
        CRect weekCell(0, top, cw, top + ch);
        CString text;
        text.Format("%d", week);
        if (draw) {
            dc.SetTextColor(weekColor);
            CRect r = weekCell;
            r.right -= cw / 4;
            dc.DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        const int index = m_hitRects.GetSize();
        // Added without drawing, because a hovered week is outlined across its whole row and not
        // only around its number.
        AddElement(dc, false, ShrinkCell(weekCell, cw), kCodeWeek + UINT(week), false);
        if (draw && index == m_hovered)
            Outline(dc, ShrinkCell(CRect(0, top, w, top + ch), cw), m_hoverColor);
        for (int col = 1; col <= 7; ++col) {
            // Days of the neighbouring months stay blank and get no element: a day's code is just
            // its number, which would be ambiguous between two months.
            if (day.GetMonth() == m_date.GetMonth() && day.GetYear() == m_date.GetYear()) {
                CRect cell(cw * col, top, cw * (col + 1), top + ch);
                text.Format("%d", day.GetDay());
                if (draw) {
                    dc.SetTextColor(m_textColor);
                    CRect r = cell;
                    r.right -= cw / 4;
                    dc.DrawText(text, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                }
                AddElement(dc, draw, ShrinkCell(cell, cw), UINT(day.GetDay()), day.IsEqual(today));
            }
            day.AddDays(1);
        }
    }
    dc.SelectObject(old);
    // The area overlaps the last row, but the text sits at its bottom. With ch 20 the grid ends at
    // 170 and the area runs from 160 to 190.
    RenderToday(dc, draw, CRect(0, gridTop + 5 * ch + ch / 2, w, gridTop + 7 * ch));
}

void CalendarCtrl::RenderGrid(CDC& dc, bool draw)
{
    const int ch = m_cellHeight, w = 8 * m_cellWidth;
    const CDatum today = GetToday();
    // Integer division finds the page of twelve years: 2023 / 12 * 12 = 2016, so 2016 to 2027 are
    // shown.
    const int firstYear = m_date.GetYear() / 12 * 12;
    {
        CFont font;
        MakeFont(font, m_fontSize + 2);
        CGdiObject* old = dc.SelectObject(&font);
        CString caption;
        if (m_view == kMonths)
            caption.Format("%04d", m_date.GetYear());
        else
            caption.Format("%04d - %04d", firstYear, firstYear + 11);
        CRect area(0, 0, w, 3 * ch / 2);
        if (draw) {
            dc.SetTextColor(m_textColor);
            dc.DrawText(caption, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // The caption leads one view up. The years are the top view, so their caption is not
        // clickable.
        if (m_view == kMonths) {
            const CSize size = dc.GetTextExtent(caption);
            const int width = size.cx + 2 * m_tm.tmAveCharWidth;
            AddElement(dc, draw, CRect((w - width) / 2, 0, (w + width) / 2, size.cy), kCodeCaption, false);
        }
        dc.SelectObject(old);
    }

    CRect client;
    GetClientRect(&client);
    const int cellW = client.Width() / 3;
    // 1.5 cell heights above and 3 below are kept free: a client height of 200 with ch 20 leaves
    // (200 - 90) / 4 = 27 per row.
    const int cellH = (client.Height() - 9 * ch / 2) / 4;
    CFont font;
    MakeFont(font, m_fontSize + 1);
    CGdiObject* old = dc.SelectObject(&font);
    for (int t = 0; t < 12; ++t) {
        const int left = (t % 3) * cellW;
        const int top = 3 * ch / 2 + (t / 3) * cellH;
        const int width = std::min(7 * m_tm.tmAveCharWidth, cellW);
        CRect r(left + (cellW - width) / 2, top + 2, left + (cellW - width) / 2 + width, top + cellH - 2);
        CString text;
        UINT code;
        bool current;
        if (m_view == kMonths) {
            text = GetMonthNameByIndex(t).Left(3);
            code = kCodeMonth + UINT(t + 1);
            current = today.GetMonth() == t + 1 && today.GetYear() == m_date.GetYear();
        } else {
            text.Format("%04d", firstYear + t);
            code = kCodeYear + UINT(firstYear + t);
            current = today.GetYear() == firstYear + t;
        }
        if (draw) {
            dc.SetTextColor(m_textColor);
            CRect textRect = r;
            dc.DrawText(text, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        AddElement(dc, draw, r, code, current);
    }
    dc.SelectObject(old);
    RenderToday(dc, draw, CRect(0, 7 * ch, w, 17 * ch / 2));
}

void CalendarCtrl::Report()
{
    // Posted and not sent, so the parent reacts only after the mouse or key handler here has
    // returned.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), LPARAM(GetSafeHwnd()));
}

void CalendarCtrl::Act(UINT code)
{
    // Branches that make a final choice report and return; the others fall through to the layout
    // at the end. The ranges are tested from the years downwards, so kCodeYear has to lie above
    // the month codes, and these above the weeks and days.
    const int year = m_date.GetYear();
    if (code == kCodeCaption) {
        if (m_view < kYears)
            ++m_view;
    } else if (code == kCodePrevious || code == kCodeNext) {
        const int sign = code == kCodeNext ? 1 : -1;
        m_date = MonthMoved(m_date, sign * (m_view == kDays ? 1 : m_view == kMonths ? 12 : 144));
    } else if (code == kCodeToday) {
        m_date = GetToday();
        Report();
        return;
    } else if (code > kCodeYear) {
        // The day is cut to the month's length before the date is set: 29 February moved from 2024
        // to 2023 becomes the 28th.
        m_date.SetDate(std::min(m_date.GetDay(), CDatum::MonthLength(m_date.GetMonth(), int(code - kCodeYear))),
                       m_date.GetMonth(), int(code - kCodeYear));
        // m_pickLevel says where choosing ends. With kYears the year is final, otherwise the view
        // goes down to the months.
        if (m_pickLevel == kYears) {
            Report();
            return;
        }
        m_view = kMonths;
    } else if (code > kCodeMonth) {
        m_date.SetDate(std::min(m_date.GetDay(), CDatum::MonthLength(int(code - kCodeMonth), year)),
                       int(code - kCodeMonth), year);
        if (m_pickLevel != kDays) {
            Report();
            return;
        }
        m_view = kDays;
    } else if (code >= kCodeWeek && code <= kCodeWeek + 53) {
        // The week row of the shown month: its Monday may lie in the year
        // before (week 52 or 53 in January) or after (week 1 in December).
        int weekYear = year;
        if (m_date.GetMonth() == 1 && code - kCodeWeek >= 52)
            weekYear = year - 1;
        else if (m_date.GetMonth() == 12 && code - kCodeWeek == 1)
            weekYear = year + 1;
        // 1 January puts the date into weekYear before SetWeekStart gets the week number. In
        // January 2021 a click on week 53 is therefore resolved in 2020.
        m_date.SetDate(1, 1, weekYear);
        m_date.SetWeekStart(int(code - kCodeWeek));
        Report();
        return;
    } else if (code >= 1 && code <= 31) {
        m_date.SetDate(int(code), m_date.GetMonth(), year);
        Report();
        return;
    }
    // The hit lists must match the new month or view before the next click or key looks something
    // up.
    Layout();
    Invalidate();
}

void CalendarCtrl::SetHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    Invalidate();
    UpdateWindow();
}

void CalendarCtrl::OnMouseMove(UINT, CPoint point)
{
    // While the button is held the mark stays on the pressed element, which OnLButtonUp compares
    // with the place of release.
    if (m_pressed)
        return;
    CRect client;
    GetClientRect(&client);
    SetHovered(client.PtInRect(point) ? HitTestRects(m_hitRects, point.x, point.y) : -1);
}

void CalendarCtrl::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        SetHovered(-1);
        Report();
        return;
    }
    SetFocus();
    m_pressed = 1;
    SetHovered(HitTestRects(m_hitRects, point.x, point.y));
}

void CalendarCtrl::OnLButtonUp(UINT, CPoint point)
{
    m_pressed = 0;
    const int index = HitTestRects(m_hitRects, point.x, point.y);
    // Releasing over another element only moves the mark; the action needs press and release on
    // the same one.
    if (index != m_hovered) {
        SetHovered(index);
        return;
    }
    if (index >= 0)
        Act(m_hitCodes.GetAt(index));
}

UINT CalendarCtrl::OnGetDlgCode()
{
    return DLGC_WANTARROWS;
}

BOOL CalendarCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Keys are taken before dialog handling, where Enter would press the default button.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() && OnKey(UINT(pMsg->wParam)))
        return TRUE;
    return HookButton::PreTranslateMessage(pMsg);
}

bool CalendarCtrl::OnKey(UINT vk)
{
    if (vk == VK_RETURN || vk == VK_SPACE) {
        if (m_hovered >= 0 && m_hovered < m_hitCodes.GetSize())
            Act(m_hitCodes.GetAt(m_hovered));
        return true;
    }
    // Steps of the keyboard mark in the unit of the view: days, months, years.
    int step = 0;
    // Up and down move by one row: 7 days, or 3 tiles in the grids of three columns.
    switch (vk) {
    case VK_LEFT: step = -1; break;
    case VK_RIGHT: step = 1; break;
    case VK_UP: step = m_view == kDays ? -7 : -3; break;
    case VK_DOWN: step = m_view == kDays ? 7 : 3; break;
    // In the days view 100 is not a count of days but stands for one month, which MonthMoved
    // handles below because months differ in length.
    case VK_PRIOR: step = m_view == kDays ? -100 : m_view == kMonths ? -12 : -144; break;
    case VK_NEXT: step = m_view == kDays ? 100 : m_view == kMonths ? 12 : 144; break;
    default: return false;
    }
    // A first key only marks the date's element.
    const UINT codeBefore = m_view == kDays     ? UINT(m_date.GetDay())
                            : m_view == kMonths ? kCodeMonth + UINT(m_date.GetMonth())
                                                : kCodeYear + UINT(m_date.GetYear());
    const bool marked = m_hovered >= 0 && m_hovered < m_hitCodes.GetSize() && m_hitCodes.GetAt(m_hovered) == codeBefore;
    if (marked) {
        m_date = m_date.GetClamped();
        if (m_view == kDays && (step == -100 || step == 100))
            m_date = MonthMoved(m_date, step / 100);
        else if (m_view == kDays && step < 0)
            m_date.SubDays(-step);
        else if (m_view == kDays)
            m_date.AddDays(step);
        else
            m_date = MonthMoved(m_date, m_view == kMonths ? step : 12 * step);
    }
    // Layout has to come before FindHit, as another month can place the same day at another index.
    Layout();
    const UINT code = m_view == kDays     ? UINT(m_date.GetDay())
                      : m_view == kMonths ? kCodeMonth + UINT(m_date.GetMonth())
                                          : kCodeYear + UINT(m_date.GetYear());
    m_hovered = FindHit(code);
    Invalidate();
    return true;
}
