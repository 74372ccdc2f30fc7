/*
 * Puts rectangles in order and computes their intersection and union, building each result from
 * both inputs before storing it, so an input may be the target itself.
 */
#include "platform/Geometry.h"

#include <algorithm>

void CRect::NormalizeRect()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

bool CRect::IntersectRect(const RECT* a, const RECT* b)
{
    CRect r(std::max(a->left, b->left), std::max(a->top, b->top),
            std::min(a->right, b->right), std::min(a->bottom, b->bottom));
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    *this = r;
    return true;
}

bool CRect::UnionRect(const RECT* a, const RECT* b)
{
    // Copying through CRect turns a null pointer into an all-zero rectangle, which then counts as
    // empty and is ignored.
    const CRect ra(a), rb(b);
    if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    if (ra.IsRectEmpty()) {
        *this = rb;
        return true;
    }
    if (rb.IsRectEmpty()) {
        *this = ra;
        return true;
    }
    *this = CRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top),
                  std::max(ra.right, rb.right), std::max(ra.bottom, rb.bottom));
    return true;
}
