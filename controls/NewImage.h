#pragma once
// CNewImage: pictures from files or base64 text, drawn 1:1 or fitted.
#include "platform/Image.h"

class CNewImage : public CImage
{
public:
    /// Reads a picture file turned upright by its EXIF orientation, on
    /// \p background (0x010101: none). False when nothing could be read.
    bool LoadFile(const char* path, COLORREF background);
    /// Drops the picture and reads one from base64 text. False for text
    /// that is no base64 or bytes that are no picture; text that decodes to
    /// nothing gives true and no picture.
    bool LoadBase64(const char* text);
    /// Reads a file shrunk to fit \p maxWidth x \p maxHeight (never enlarged),
    /// on white. False when it cannot be read or has no size.
    bool LoadScaled(const char* path, int maxWidth, int maxHeight);
    /// Draws the picture 1:1 at (x, y).
    void DrawAt(CDC* dc, int x, int y) const;
    /// Draws the picture over \p background, stretched into the rectangle.
    void DrawFit(CDC* dc, COLORREF background, int left, int top, int right, int bottom) const;
};

/// LoadScaled of \p source saved as \p target (format by its ending). False
/// when either step fails.
bool ResizeImageFile(const char* source, const char* target, int maxWidth, int maxHeight);
