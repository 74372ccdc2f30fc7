/*
 * Paints a button as a plain rule from design-table values read once, at construction. The message
 * map takes over erasing and left-button presses, so DrawItem alone fills the background.
 */
#include "controls/LineCtrl.h"

#include "controls/DesignTable.h"
#include "platform/Dc.h"

BEGIN_MESSAGE_MAP(CLineCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CLineCtrl::CLineCtrl() : m_background(GetDesignColor(4)), m_lineColor(GetDesignColor(58)), m_lineWidth(GetDesignFlag(11)) {}

void CLineCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, m_background);
    CPen pen(PS_SOLID, m_lineWidth, m_lineColor);
    CGdiObject* old = dc->SelectObject(&pen);
    // A 5 by 20 control gets a vertical line at x = 2; a square one, 10 by 10, a horizontal line
    // at y = 5.
    if (r.Width() < r.Height()) {
        dc->MoveTo(r.left + r.Width() / 2, r.top);
        dc->LineTo(r.left + r.Width() / 2, r.bottom);
    } else {
        dc->MoveTo(r.left, r.top + r.Height() / 2);
        dc->LineTo(r.right, r.top + r.Height() / 2);
    }
    // The pen must leave the device context before its destructor deletes it.
    dc->SelectObject(old);
}

void CLineCtrl::PostNcDestroy()
{
    CButton::PostNcDestroy();
    // Comes last, as no member may be touched afterwards; the flag requires an object made with
    // new.
    if (m_autoDelete)
        delete this;
}
