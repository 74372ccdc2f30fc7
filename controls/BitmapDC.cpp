/*
 * Keeps a memory DC and the bitmap selected into it together. Create sets up the pair, drawing
 * goes through the CDC base, and BlitTo or StretchTo copies the result while the DC still exists.
 * Release and TakeBitmap both end the DC first, after which Create may be called again.
 */
#include "controls/BitmapDC.h"

CBitmapDC::CBitmapDC(CDC* reference, int width, int height) { Create(reference, width, height); }

CBitmapDC::~CBitmapDC() { Release(); }

BOOL CBitmapDC::Create(CDC* reference, int width, int height)
{
    if (m_created)
        return FALSE;
    m_bitmap.DeleteObject();
    CreateCompatibleDC(reference);
    m_created = true;
    // The state is saved before the bitmap is selected, so that RestoreDC in EndDc takes the
    // bitmap out of the DC again.
    m_saved = SaveDC();
    // Made from the reference, not from this DC: a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with it would be monochrome too.
    m_bitmap.CreateCompatibleBitmap(reference, width, height);
    SelectObject(&m_bitmap);
    return TRUE;
}

void CBitmapDC::EndDc()
{
    if (!m_created)
        return;
    RestoreDC(m_saved);
    DeleteDC();
    m_created = false;
}

void CBitmapDC::Release()
{
    EndDc();
    m_bitmap.DeleteObject();
}

std::unique_ptr<CNewBitmapX> CBitmapDC::TakeBitmap()
{
    EndDc();
    if (!m_bitmap.GetSafeHandle())
        return nullptr;
    auto out = std::make_unique<CNewBitmapX>();
    out->Attach(m_bitmap.GetSafeHandle());
    m_bitmap.DeleteObject();
    return out;
}

void CBitmapDC::BlitTo(CDC* dc, int x, int y)
{
    const CSize s = m_bitmap.GetSize();
    if (!dc || !m_created || s.cx == 0 || s.cy == 0)
        return;
    dc->BitBlt(x, y, s.cx, s.cy, this, 0, 0, SRCCOPY);
}

void CBitmapDC::StretchTo(CDC* dc, int left, int top, int right, int bottom)
{
    const CSize s = m_bitmap.GetSize();
    if (!dc || !m_created || s.cx == 0 || s.cy == 0)
        return;
    const int old = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(left, top, right - left, bottom - top, this, 0, 0, s.cx, s.cy, SRCCOPY);
    dc->SetStretchBltMode(old);
}
