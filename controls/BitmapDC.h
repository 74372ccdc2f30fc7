#pragma once
// CBitmapDC: a memory DC with its own bitmap, for drawing a control off
// screen and copying it to the window in one step.
#include <memory>

#include "controls/BitmapX.h"
#include "platform/Dc.h"

class CBitmapDC : public CDC
{
public:
    CBitmapDC() = default;
    /// Create with the arguments.
    CBitmapDC(CDC* reference, int width, int height);
    ~CBitmapDC() override;

    /// A memory DC compatible with \p reference (the screen when null) with a
    /// \p width x \p height bitmap selected. False when the object already has a DC.
    BOOL Create(CDC* reference, int width, int height);
    /// Ends the DC and deletes the bitmap.
    void Release();
    /// Ends the DC and hands the bitmap to the caller; null without one.
    std::unique_ptr<CNewBitmapX> TakeBitmap();
    /// BitBlt of the whole bitmap to (x, y); nothing without a bitmap.
    void BlitTo(CDC* dc, int x, int y);
    /// StretchBlt (HALFTONE) of the whole bitmap into the rectangle.
    void StretchTo(CDC* dc, int left, int top, int right, int bottom);

    CNewBitmapX m_bitmap;

private:
    void EndDc();
    int m_saved = 0;
    bool m_created = false;
};
