#pragma once
// A dialog that records the commands and notifications its controls send,
// for the control tests.
#include "platform/Dialog.h"
#include "platform/TestDriver.h"

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

struct HeardCommand {
    UINT id = 0;
    UINT code = 0;
    LPARAM lParam = 0;
    int state = 0;   ///< what the probe read when the command arrived
};

class CCommandHost : public CDialog
{
public:
    explicit CCommandHost(UINT templateId) : m_templateId(templateId) {}
    bool Open() { return Create(m_templateId, nullptr) && ShowWindow(SW_SHOW) >= 0; }
    /// Destroys the dialog; the probe goes first, its control may be gone.
    void Close()
    {
        m_probe = nullptr;
        DestroyWindow();
    }

    std::vector<HeardCommand> m_heard;
    std::function<int()> m_probe;   ///< read at each command (e.g. a control's state)

    /// Commands with \p id heard so far.
    int Count(UINT id) const
    {
        int n = 0;
        for (const HeardCommand& c : m_heard)
            n += c.id == id ? 1 : 0;
        return n;
    }

protected:
    // Records what reaches the dialog's command handling, after the
    // controls had their reflected notifications.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override
    {
        if (nCode == int(CN_UPDATE_COMMAND_UI) || pHandlerInfo)
            return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        const MSG* m = GetCurrentMessage();
        const bool command = m && m->message == WM_COMMAND;
        m_heard.push_back({nID, command ? UINT(HIWORD(m->wParam)) : UINT(nCode), command ? m->lParam : 0,
                           m_probe ? m_probe() : 0});
        return TRUE;
    }

private:
    UINT m_templateId;
};

/// Runs events until everything posted before the call (messages, queued
/// calls) has been handled: posted events are handled in the order they were
/// posted, so a mark posted now arrives after all of them. A test calls it
/// before it asserts that something was not posted; it counts no rounds.
inline bool HandlePostedMessages()
{
    auto arrived = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [arrived] { *arrived = true; }, Qt::QueuedConnection);
    return TestDriver::WaitUntil([arrived] { return *arrived; });
}

/// The colour of a pixel of a grabbed window.
inline COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

/// The bounds of the pixels that differ from \p background, \p inset pixels
/// away from the edges; empty when there are none.
inline CRect InkBounds(const QImage& image, COLORREF background, int inset = 0)
{
    CRect r(image.width(), image.height(), 0, 0);
    for (int y = inset; y < image.height() - inset; ++y)
        for (int x = inset; x < image.width() - inset; ++x)
            if (PixelAt(image, x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r.left < r.right ? r : CRect();
}

/// The bounds of the pixels of \p area that differ from \p background; empty
/// when there are none. In the image's coordinates.
inline CRect InkIn(const QImage& image, const CRect& area, COLORREF background)
{
    CRect r(area.right, area.bottom, area.left, area.top);
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image.height()); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image.width()); ++x)
            if (PixelAt(image, x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r.left < r.right ? r : CRect();
}

/// Whether a pixel of \p area is within \p tolerance of \p colour in each
/// channel: a text drawn in that colour, whatever the antialiasing blends
/// into its edges.
inline bool HasColourNear(const QImage& image, const CRect& area, COLORREF colour, int tolerance = 40)
{
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image.height()); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image.width()); ++x) {
            const COLORREF c = PixelAt(image, x, y);
            if (std::abs(GetRValue(c) - GetRValue(colour)) <= tolerance &&
                std::abs(GetGValue(c) - GetGValue(colour)) <= tolerance &&
                std::abs(GetBValue(c) - GetBValue(colour)) <= tolerance)
                return true;
        }
    return false;
}

/// Luminance 0..255 of a colour (as the eye weighs the channels).
inline int Luminance(COLORREF c)
{
    return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
}

/// The pixel of \p area whose luminance is furthest from \p background's:
/// the core of a text or symbol drawn there, whatever the antialiasing.
inline COLORREF StrongestInk(const QImage& image, const CRect& area, COLORREF background)
{
    COLORREF best = background;
    int distance = -1;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, image.height()); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, image.width()); ++x) {
            const COLORREF c = PixelAt(image, x, y);
            const int d = std::abs(Luminance(c) - Luminance(background));
            if (d > distance) {
                distance = d;
                best = c;
            }
        }
    return best;
}
