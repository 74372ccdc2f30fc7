#pragma once
// CImageControl: a picture shown in a button with a hand cursor; a click is
// the button's click. The picture is shrunk to fit (up to the maximum zoom
// it may also be enlarged) and placed by the alignment flags.
#include "controls/HookButton.h"
#include "controls/NewImage.h"

class CImageControl : public HookButton
{
public:
    CImageControl();

    /// Shows a picture file; false (and no picture) when it cannot be read.
    bool LoadFile(const char* path);
    /// Shows a picture given as base64 text; an empty text clears the
    /// picture and gives true without repainting; false for bad text or bytes.
    bool LoadBase64(const char* text);
    void ClearImage();

    CRect m_imageRect;                     ///< where the last paint drew the picture
    CNewImage m_image;
    COLORREF m_background = RGB(255, 255, 255);
    BYTE m_align = 5;                      ///< 1 centre, 2 right, 4 middle, 8 bottom
    int m_stretchMode = HALFTONE;
    int m_maxZoom = 100;                   ///< percent
    HCURSOR m_cursor;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnMouseMove(UINT nFlags, CPoint point);
    void Repaint();
    DECLARE_MESSAGE_MAP()
};
