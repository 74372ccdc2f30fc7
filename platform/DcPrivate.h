#pragma once
// The state behind a CDC (internal to platform/).
#include "platform/Dc.h"
#include "platform/GdiPrivate.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <memory>
#include <vector>

struct DcSaved {
    std::shared_ptr<GdiData> pen, brush, font;
    COLORREF textColor, bkColor;
    int bkMode, stretchMode;
    UINT textAlign;
    CPoint origin;
    const QPainter* painter = nullptr;   ///< the painter that was saved (a bitmap selected later has another)
};

struct DcState {
    QPainter* painter = nullptr;               ///< where drawing goes; null: measure only
    std::unique_ptr<QPainter> ownPainter;      ///< a memory DC's painter on its bitmap
    std::function<void()> release;             ///< gives a window's painter back
    QTransform baseTransform;
    bool memory = false;
    std::shared_ptr<GdiData> pen, brush, font, bitmap;
    std::vector<std::shared_ptr<GdiData>> keepAlive;   ///< objects selected out recently
    COLORREF textColor = 0;
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    CPoint pos;
    CPoint origin;
    QSize deviceSize;
    std::unique_ptr<QPainterPath> path;
    bool pathOpen = false;
    std::vector<DcSaved> saved;
};

/// Makes \p dc draw through \p painter (a window that paints); \p release runs
/// when the DC ends. \p font is the window's font.
void BindDcToPainter(CDC& dc, QPainter* painter, QSize deviceSize, std::shared_ptr<GdiData> font,
                     std::function<void()> release);
/// Draws or measures text like DrawText; shared by the static control.
int DrawTextQt(DcState& s, const QString& text, RECT* r, UINT format);
/// The Qt font selected into the DC.
QFont DcFont(const DcState& s);
/// The average character width of TEXTMETRIC for a font.
int AverageCharWidth(const QFont& font);
