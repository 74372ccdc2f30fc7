#pragma once
// The data behind drawing-object handles (internal to platform/).
#include "platform/Gdi.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRegion>

#include <memory>

struct GdiData : std::enable_shared_from_this<GdiData> {
    enum class Kind { Pen, Brush, Font, Bitmap, Region };
    explicit GdiData(Kind k) : kind(k) {}

    Kind kind;
    bool stock = false;
    // pen and brush
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF color = 0;
    UINT brushStyle = BS_SOLID;
    int hatch = 0;
    QImage pattern;
    // font
    LOGFONT lf;
    QFont font;
    // bitmap: always 32 bits per pixel (RGB32, or premultiplied ARGB when it has alpha)
    QImage image;
    CDC* selectedInto = nullptr;
    // region (device coordinates)
    QRegion region;
    // the wrapper FromHandle returns
    std::unique_ptr<CGdiObject> alias;

    QPen ToQPen() const;
    QBrush ToQBrush() const;
};

/// The shared data of a live handle; null for null.
std::shared_ptr<GdiData> SharedGdi(HGDIOBJ h);
/// The Qt font for a LOGFONT (face mapped, size in pixels, no kerning).
QFont ResolveFont(const LOGFONT& lf);
/// The default font of windows and DCs ("MS Shell Dlg", 8 pt).
std::shared_ptr<GdiData> DefaultGuiFont();
/// Makes a new font object's data for \p lf.
std::shared_ptr<GdiData> MakeFontData(const LOGFONT& lf);
/// Makes bitmap data from an image (converted to 32 bits per pixel).
std::shared_ptr<GdiData> MakeBitmapData(const QImage& image);
