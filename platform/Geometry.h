/*
 * Does the coordinate arithmetic for points, sizes and rectangles. The classes add no data to the
 * plain structs they derive from, so values pass freely between the two forms. Moving and resizing
 * in CRect comes down to OffsetRect and InflateRect, and the operators build on the same methods.
 * Edges are stored as given: nothing swaps reversed ones until NormalizeRect is called.
 */
#pragma once
// Points, sizes and rectangles of the window layer: plain structs for the
// message records and value classes with the members the program uses.
// Rectangles are half-open: right and bottom lie just outside.
#include "platform/WinTypes.h"

struct POINT { LONG x = 0; LONG y = 0; };
struct SIZE { LONG cx = 0; LONG cy = 0; };
// The zero defaults make RECT{} the all-zero rectangle that CRect uses in place of a null pointer.
struct RECT { LONG left = 0; LONG top = 0; LONG right = 0; LONG bottom = 0; };
using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

class CSize : public SIZE
{
public:
    constexpr CSize() = default;
    constexpr CSize(int x, int y) { cx = x; cy = y; }
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    friend constexpr bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
    constexpr CSize operator+(const CSize& o) const { return {int(cx + o.cx), int(cy + o.cy)}; }
    constexpr CSize operator-(const CSize& o) const { return {int(cx - o.cx), int(cy - o.cy)}; }
};

class CPoint : public POINT
{
public:
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) { x = px; y = py; }
    constexpr CPoint(const POINT& p) : POINT(p) {}
    /// A point packed into a message parameter: x low word, y high word (signed).
    explicit CPoint(LPARAM packed) { x = int16_t(packed & 0xFFFF); y = int16_t((packed >> 16) & 0xFFFF); }
    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(const POINT& p) { x += p.x; y += p.y; }
    friend constexpr bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
    constexpr CPoint operator+(const CSize& s) const { return {int(x + s.cx), int(y + s.cy)}; }
    constexpr CPoint operator-(const CSize& s) const { return {int(x - s.cx), int(y - s.cy)}; }
    // The difference of two points is a CSize, while a point plus or minus a size stays a point.
    constexpr CSize operator-(const CPoint& p) const { return {int(x - p.x), int(y - p.y)}; }
    CPoint& operator+=(const CSize& s) { x += s.cx; y += s.cy; return *this; }
    CPoint& operator-=(const CSize& s) { x -= s.cx; y -= s.cy; return *this; }
};

class CRect : public RECT
{
public:
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    constexpr CRect(const RECT& r) : RECT(r) {}
    // Null gives the all-zero rectangle. CopyRect and EqualRect go through here, so CopyRect with
    // null clears the rectangle and EqualRect with null tests for all zeros.
    constexpr CRect(const RECT* r) : RECT(r ? *r : RECT{}) {}
    // Takes a corner and an extent: point (10, 10) with size 20 by 5 gives right 30 and bottom 15.
    constexpr CRect(const POINT& p, const SIZE& s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
    constexpr CRect(const POINT& tl, const POINT& br) { left = tl.x; top = tl.y; right = br.x; bottom = br.y; }

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {int(left), int(top)}; }
    constexpr CPoint BottomRight() const { return {int(right), int(bottom)}; }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {int((left + right) / 2), int((top + bottom) / 2)}; }
    /// True when the rectangle has no area (width or height not positive).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: (5, 5, 5, 5) is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Edges 0 and 10 accept 0 to 9. A rectangle with reversed edges contains no point, so
    // normalize it first.
    constexpr bool PtInRect(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* r) { *this = CRect(r); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    void OffsetRect(const SIZE& s) { OffsetRect(s.cx, s.cy); }
    // Shifts by the distance to the new corner, which keeps the size: (10, 10, 30, 20) moved to
    // (0, 0) becomes (0, 0, 20, 10).
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToX(int x) { OffsetRect(x - left, 0); }
    void MoveToY(int y) { OffsetRect(0, y - top); }
    // Both sides move, so the width grows by twice dx and the height by twice dy. Negative values
    // shrink, and shrinking by more than half the size makes the edges cross.
    void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    // The four fields are read as margins for each side, not as a rectangle.
    void DeflateRect(const RECT* r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
    void NormalizeRect();
    /// Intersection; empty (all zero) when the two do not overlap. Returns false then.
    bool IntersectRect(const RECT* a, const RECT* b);
    /// Smallest rectangle holding both; an empty input is ignored.
    bool UnionRect(const RECT* a, const RECT* b);
    bool EqualRect(const RECT* r) const { return *this == CRect(r); }

    // Lets a CRect be passed where a RECT pointer is expected. The pointer refers to this object,
    // so a callee that writes through it changes this rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    friend constexpr bool operator==(const CRect& a, const CRect& b)
    { return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom; }
    CRect& operator+=(const POINT& p) { OffsetRect(p); return *this; }
    CRect& operator-=(const POINT& p) { OffsetRect(-p.x, -p.y); return *this; }
    CRect operator+(const POINT& p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(const POINT& p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    // Without overlap the result is the all-zero rectangle.
    CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(this, &o); return r; }
    CRect operator|(const RECT& o) const { CRect r; r.UnionRect(this, &o); return r; }
};

// Null is accepted by way of the CRect constructor: it contains no point and counts as empty.
inline BOOL PtInRect(const RECT* r, POINT p) { return CRect(r).PtInRect(p); }
inline BOOL IsRectEmpty(const RECT* r) { return CRect(r).IsRectEmpty(); }
