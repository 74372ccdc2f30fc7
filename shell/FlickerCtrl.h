#pragma once
// FlickerCtrl: the optical interface for chipTAN generators. It blinks the
// flicker text of BuildFlickerCode as five bars (a clock bar and four data
// bars) that the user holds the TAN generator against, or shows the same
// code as a still QR code. A frame thread only keeps the time: each frame it
// posts a message to the control, and the user-interface thread moves the
// code on and paints. UniTanShowDlg shows the chosen TAN procedure and
// medium of a FinTS access.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "dialogs/NewDialog.h"
#include "platform/Controls.h"

namespace qrcodegen { class QrCode; }

/// Paints \p qr module by module into \p rect from its top left corner (no
/// centring): \p quietZone modules of background around it, each module at
/// least one pixel. False for an empty symbol.
bool DrawQrCode(const qrcodegen::QrCode& qr, CDC* dc, int quietZone, COLORREF dark, COLORREF background,
                const CRect& rect);

class FlickerCtrl : public CButton
{
public:
    FlickerCtrl();
    ~FlickerCtrl() override;

    /// Shows \p code as bars (a running frame thread) or, with \p qr, as a
    /// still QR code. False for an empty code (nothing changes then) and when
    /// no frame thread could start; the result is whether the thread runs.
    bool SetCode(const CString& code, bool qr);
    /// The half-byte sequence of \p code: the prefix 15, 0, 15, 15, then
    /// each byte with its halves swapped. False for an empty code.
    bool SetBits(const CString& code);
    /// Ends the frame thread; waits at most a second for it.
    void StopThread();
    bool IsRunning() const { return m_running.load() != 0; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void DrawBars(CDC* dc, const CRect& rect);
    void DrawQr(CDC* dc, const CRect& rect);
    /// The QR text: every half-byte as one hex digit.
    CString GetQrText() const;

    std::vector<uint8_t> m_halfBytes;
    int m_position = 0;
    uint8_t m_clock = 1;
    int m_qrMode = 0;
    COLORREF m_qrBackground;
    COLORREF m_barBackground = 0x000000;
    COLORREF m_barColour = 0xFFFFFF;
    std::atomic<int> m_speed{15};   ///< clock changes per second
    int m_frames = 0;               ///< frames shown since the last code

protected:
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnDestroy();
    LRESULT OnFrame(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void FrameLoop(HWND hwnd);

    std::atomic<uint8_t> m_running{0};
    std::atomic<uint8_t> m_stop{0};
    std::thread m_thread;
};

class UniTanShowDlg : public CNewDialog
{
public:
    explicit UniTanShowDlg(CWnd* parent);

    CString m_verfahrenText;
    CString m_mediumText;

protected:
    BOOL OnInitDialog() override;
};
