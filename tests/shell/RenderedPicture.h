#pragma once
// What a rendered picture shows: the PNG a test wrote, read back, and the
// colour at a point of one of the window's controls. Points are taken inside
// a control's own rectangles, away from text, so that other fonts or another
// rasteriser give the same answer.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include "controls/DesignTable.h"
#include "controls/MetroBar.h"
#include "dialogs/NewDialog.h"
#include "platform/QtBridge.h"
#include "platform/TestDriver.h"
#include "platform/Wnd.h"

/// Renders \p wnd to the PNG \p file and reads it back; null when it was not written.
inline QImage RenderedPng(CWnd* wnd, const char* file)
{
    // A picture under a folder ("png/...") gets the folder, whichever test runs first.
    QDir().mkpath(QFileInfo(QString::fromUtf8(file)).path());
    if (!TestDriver::RenderToPng(wnd, file))
        return QImage();
    return QImage(QString::fromUtf8(file));
}

/// The colour in \p picture of \p wnd at point \p at of \p control (in the
/// control's client coordinates); an invalid colour outside the picture.
inline QColor ColourAt(const QImage& picture, CWnd* wnd, CWnd* control, CPoint at)
{
    control->ClientToScreen(&at);
    wnd->ScreenToClient(&at);
    if (!picture.valid(at.x, at.y))
        return QColor();
    return picture.pixelColor(at.x, at.y);
}

/// The size of \p wnd's client area.
inline QSize ClientSize(CWnd* wnd)
{
    CRect r;
    wnd->GetClientRect(&r);
    return QSize(r.Width(), r.Height());
}

/// The colour a dialog of the program paints where it has no control: its
/// area colour, or its surround colour when it has area boxes.
inline COLORREF DialogBackground(const CNewDialog& d)
{
    return d.m_areaRects.IsEmpty() ? d.m_areaColor : d.m_surroundColor;
}

/// The colour in \p picture of \p wnd at the bottom right of \p control's client area.
inline QColor ColourAtBottomRight(const QImage& picture, CWnd* wnd, CWnd* control)
{
    CRect r;
    control->GetClientRect(&r);
    return ColourAt(picture, wnd, control, CPoint(r.right - 3, r.bottom - 3));
}

/// The command bar in \p picture of \p wnd: its colour at the middle, which
/// lies between the page's buttons on the left and the right group. Returns it.
inline QColor ExpectCommandBar(const QImage& picture, CWnd* wnd, CMetroBar& bar)
{
    CRect r;
    bar.GetClientRect(&r);
    const QColor middle = ColourAt(picture, wnd, &bar, CPoint(r.CenterPoint().x, 3));
    if (!GetDesignFlag(9)) {   // else a gradient
        EXPECT_EQ(middle, ToQColor(bar.m_pageHalf.m_baseColor));
    }
    return middle;
}

/// A rendered dialog of the program: the picture is its client area, its
/// corner has the dialog's background colour and, with a button bar, the
/// frame line above the buttons is drawn from side to side.
inline void ExpectDialogPicture(const QImage& picture, CDialog& dialog)
{
    auto* d = dynamic_cast<CNewDialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), ClientSize(d));
    if (!d->m_gradientSurround) {
        EXPECT_EQ(ColourAt(picture, d, d, CPoint(1, 1)), ToQColor(DialogBackground(*d)));
    }
    if (!d->m_bottomBar.IsRectEmpty()) {
        const QColor frame = ToQColor(d->m_frameColor);
        EXPECT_EQ(ColourAt(picture, d, d, CPoint(d->m_bottomBar.left + 1, d->m_bottomBar.top)), frame);
        EXPECT_EQ(ColourAt(picture, d, d, CPoint(d->m_bottomBar.right - 2, d->m_bottomBar.top)), frame);
    }
}

/// A rendered dialog with the help panel on its right: its size, the
/// background in the corner, the frame line above the buttons from the
/// left edge to the panel.
inline void ExpectPanelDialogPicture(const QImage& picture, CDialog& dialog)
{
    auto* d = dynamic_cast<CNewDialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), ClientSize(d));
    EXPECT_EQ(ColourAt(picture, d, d, CPoint(1, 1)), ToQColor(DialogBackground(*d)));
    ASSERT_TRUE(d->m_helpCtrl.GetSafeHwnd());
    CRect panel;
    d->m_helpCtrl.GetWindowRect(&panel);
    d->ScreenToClient(&panel);
    const QColor frame = ToQColor(d->m_frameColor);
    EXPECT_EQ(ColourAt(picture, d, d, CPoint(d->m_bottomBar.left + 1, d->m_bottomBar.top)), frame);
    EXPECT_EQ(ColourAt(picture, d, d, CPoint(panel.left - 2, d->m_bottomBar.top)), frame);
}
