#pragma once
// CalendarCtrl: one month as a grid of days with ISO week numbers; the
// caption switches to the twelve months of the year and on to twelve years.
// A finished choice (a day, a week, the "Heute" line, or a month or year
// when only that is asked for) is posted to the parent as WM_COMMAND with the
// control's id; the parent then reads GetDate. The keyboard works too:
// arrows move the marked element, PageUp/PageDown go a month (a year, twelve
// years) back or forward, Enter or Space chooses the marked element.
#include "controls/HookButton.h"
#include "foundation/Datum.h"
#include "foundation/MyArrays.h"
#include "platform/Gdi.h"
#include "platform/ImageList.h"

class CDC;

class CalendarCtrl : public HookButton
{
public:
    /// Hit codes of the elements.
    enum : UINT {
        kCodeCaption = 32,
        kCodePrevious = 33,
        kCodeNext = 34,
        kCodeToday = 35,
        kCodeWeek = 40,     ///< + the week number
        kCodeMonth = 100,   ///< + the month (1..12)
        kCodeYear = 1000,   ///< + the year
    };
    enum View { kDays = 0, kMonths = 1, kYears = 2 };

    CalendarCtrl();

    /// Measures the interface font at the font size and sets the cell and
    /// control sizes.
    void SetFontSize();
    /// The date (day limited to its month) while an element is marked; no
    /// date otherwise, e.g. after a click outside the control.
    CDatum GetDate() const;
    /// Lays the elements out for the current view and date (painting does it
    /// too); tests and the keyboard read m_hitRects afterwards.
    void Layout();
    /// Index of the element with \p code in the last layout; -1 when none.
    int FindHit(UINT code) const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CImageList m_arrows;              ///< 0 previous, 1 next; built on the first paint
    TEXTMETRIC m_tm{};                ///< of the cell font
    int m_fontSize;                   ///< points
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_width = 0;                  ///< 8 cells
    int m_height = 0;                 ///< 10 cell heights
    COLORREF m_background;            ///< design colour 4
    COLORREF m_textColor;             ///< design colour 5
    COLORREF m_gridColor;
    COLORREF m_hoverColor;
    COLORREF m_todayColor = RGB(200, 0, 0);
    CDatum m_date;                    ///< shown month or year; after a choice the chosen date
    int m_arrowWidth;
    int m_arrowHeight;
    CRectList<CRect> m_hitRects;      ///< rebuilt by every layout
    CMyUIntArray m_hitCodes;          ///< parallel to m_hitRects
    int m_hovered = -1;               ///< index into the hit list; -1 none
    int m_pressed = 0;
    int m_view = kDays;
    int m_pickLevel = kDays;          ///< what a choice is: 0 a day, 1 a month, 2 a year

protected:
    /// Lays out (and with \p draw paints) the current view into \p dc.
    void Render(CDC& dc, bool draw);
    void RenderDays(CDC& dc, bool draw);
    void RenderGrid(CDC& dc, bool draw);
    void RenderArrows(CDC& dc, bool draw);
    /// The "Heute" line in \p area.
    void RenderToday(CDC& dc, bool draw, const CRect& area);
    /// Adds a hit element; outlines it when hovered (or \p today).
    void AddElement(CDC& dc, bool draw, const CRect& rect, UINT code, bool today);
    void Outline(CDC& dc, const CRect& rect, COLORREF color);
    void BuildArrows();
    /// What the element with \p code does when it is clicked or chosen.
    void Act(UINT code);
    /// Posts the choice to the parent.
    void Report();
    /// Moves the keyboard mark; true when the key was one of the calendar's.
    bool OnKey(UINT vk);
    void SetHovered(int index);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()
};
