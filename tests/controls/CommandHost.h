#pragma once
// A dialog that records the commands and notifications its controls send,
// for the control tests.
#include "platform/Dialog.h"

#include <QImage>

#include <algorithm>
#include <functional>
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
