/*
 * Blinks a hex code as five bars or draws it as a still QR symbol, both from the same sequence of
 * half-bytes. SetCode ends an earlier thread, has SetBits rebuild the sequence and, for bars,
 * starts FrameLoop. The loop posts WM_FLICKER_FRAME at the pace of m_speed; OnFrame repaints
 * through DrawItem and then moves the state on. The thread touches only atomics, so the sequence
 * needs no lock, but it must be joined before the window or the object goes.
 */
#include "shell/FlickerCtrl.h"

#include <chrono>

#include <qrcodegen/qrcodegen.hpp>

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/UiFonts.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/UiUtil.h"
#include "resources/resource.h"

namespace {

/// Posted by the frame thread: the next frame is due.
constexpr UINT WM_FLICKER_FRAME = WM_USER + 140;

// Other characters count as 0, lower case letters too; SetBits therefore makes the text upper case
// first.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

}  // namespace

bool DrawQrCode(const qrcodegen::QrCode& qr, CDC* dc, int quietZone, COLORREF dark, COLORREF background,
                const CRect& rect)
{
    const int size = qr.getSize();
    if (size <= 0 || !dc)
        return false;
    const int n = size + 2 * quietZone;
    // The largest whole-pixel module that fits: 21 modules with a quiet zone of 1 make n = 23, and
    // 300 pixels give 13 each. With the lower limit of 1, a rectangle of fewer than n pixels is
    // drawn over.
    const int module = std::max(1, std::min(rect.Height() / n, rect.Width() / n));
    const int saved = dc->SaveDC();
    dc->FillSolidRect(rect.left, rect.top, n * module, n * module, background);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qr.getModule(x, y)) {
                const int left = rect.left + (quietZone + x) * module;
                const int top = rect.top + (quietZone + y) * module;
                dc->FillSolidRect(left, top, module, module, dark);
            }
    dc->RestoreDC(saved);
    return true;
}

// ---- FlickerCtrl ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(FlickerCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_FLICKER_FRAME, &FlickerCtrl::OnFrame)
END_MESSAGE_MAP()

FlickerCtrl::FlickerCtrl() : m_qrBackground(GetDesignColor(42)) {}

// A std::thread destroyed while still joinable ends the program, so the object joins it even if
// OnDestroy never ran.
FlickerCtrl::~FlickerCtrl() { StopThread(); }

// Code 1A gives 15, 0, 15, 15, 10, 1: the lower half of each byte goes first. An odd length is
// filled up with F, so 123 becomes 123F and ends in 2, 1, 15, 3.
bool FlickerCtrl::SetBits(const CString& code)
{
    if (code.IsEmpty())
        return false;
    CString text = code;
    text.MakeUpper();
    if (text.GetLength() % 2 != 0)
        text += "F";
    m_halfBytes = {15, 0, 15, 15};
    for (int i = 0; i + 1 < text.GetLength(); i += 2) {
        m_halfBytes.push_back(uint8_t(HexValue(text[i + 1])));
        m_halfBytes.push_back(uint8_t(HexValue(text[i])));
    }
    m_position = 0;
    m_clock = 1;
    m_frames = 0;
    return true;
}

bool FlickerCtrl::SetCode(const CString& code, bool qr)
{
    if (IsRunning())
        StopThread();
    m_qrMode = qr ? 1 : 0;
    if (!SetBits(code))
        return false;
    // A still QR code needs no thread, and without a window there is nothing to post to. The
    // result is then false although the code has been taken over.
    if (IsRunning() || m_qrMode || !GetSafeHwnd()) {
        if (GetSafeHwnd())
            RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        return IsRunning();
    }
    // Set before the thread starts, because OnFrame drops frames while this is 0 and the first one
    // is posted at once.
    m_running = 1;
    try {
        m_thread = std::thread(&FlickerCtrl::FrameLoop, this, GetSafeHwnd());
    } catch (const std::exception&) {
        m_running = 0;
        return false;
    }
    return true;
}

void FlickerCtrl::FrameLoop(HWND hwnd)
{
    using Clock = std::chrono::steady_clock;
    while (!m_stop.load()) {
        ::PostMessage(hwnd, WM_FLICKER_FRAME, 0, 0);
        const int speed = std::max(1, m_speed.load());
        // At 15 changes a second a frame lasts 66 ms; the limit above keeps a speed of 0 from
        // dividing by zero.
        const auto end = Clock::now() + std::chrono::milliseconds(1000 / speed);
        // Short naps, so that a stop is seen at once.
        while (!m_stop.load() && Clock::now() < end)
            std::this_thread::sleep_for(std::min<Clock::duration>(end - Clock::now(), std::chrono::milliseconds(10)));
    }
    m_running = 0;
}

LRESULT FlickerCtrl::OnFrame(WPARAM, LPARAM)
{
    // A frame that was under way when the thread stopped changes nothing.
    if (!IsRunning() || m_halfBytes.empty())
        return 0;
    // Paints first, then moves on, so a new code starts with its first half-byte and the clock bar
    // lit. Each half-byte stays for two frames, clock on and clock off.
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    ++m_frames;
    m_clock = m_clock ? 0 : 1;
    if (m_clock == 1)
        m_position = (m_position + 1) % int(m_halfBytes.size());
    return 0;
}

void FlickerCtrl::StopThread()
{
    if (!m_thread.joinable()) {
        m_running = 0;
        return;
    }
    // The flag goes back to 0 only after the join; earlier, the loop could miss it and the join
    // would never return.
    m_stop = 1;
    m_thread.join();   // the loop looks at the flag every 10 ms
    m_stop = 0;
}

BOOL FlickerCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void FlickerCtrl::OnDestroy()
{
    // Before the base class, while the handle that the thread posts to still belongs to this
    // window.
    StopThread();
    CButton::OnDestroy();
}

void FlickerCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CBitmapDC mem(dc, client.Width(), client.Height());
    const CRect area(0, 0, client.Width(), client.Height());
    if (m_qrMode)
        DrawQr(&mem, area);
    else
        DrawBars(&mem, area);
    mem.BlitTo(dc, client.left, client.top);
}

void FlickerCtrl::DrawBars(CDC* dc, const CRect& rect)
{
    dc->FillSolidRect(rect, m_barBackground);
    const int w = rect.Width();
    // With a width of 400 the margin is 32 and f is 67; the first bar runs from 40 to 91, the next
    // starts at 107.
    const int m = w * 8 / 100;
    const int d = w - 2 * m;
    const int f = d / 5;
    // The position marks over the first and the last bar.
    for (int i : {0, 4}) {
        const int left = rect.left + m + d / 20 + i * f;
        const int right = rect.left + m + 3 * f / 4 + i * f;
        const int top = rect.top + m / 8;
        const int bottom = rect.top + m / 2;
        POINT tip[3] = {{left, top}, {right, top}, {(left + right) / 2, bottom}};
        CBrush brush(RGB(200, 200, 200));
        CPen pen(PS_SOLID, 1, RGB(200, 200, 200));
        const int saved = dc->SaveDC();
        dc->SelectObject(&brush);
        dc->SelectObject(&pen);
        dc->Polygon(tip, 3);
        dc->RestoreDC(saved);
    }
    const int h = m_halfBytes.empty() || m_position < 0 || m_position >= int(m_halfBytes.size())
                      ? 15
                      : m_halfBytes[size_t(m_position)];
    // The clock is the leftmost bar, then the lowest bit comes first: 10 lights the second and the
    // fourth data bar.
    const bool lit[5] = {m_clock != 0, (h & 1) != 0, (h & 2) != 0, (h & 4) != 0, (h & 8) != 0};
    for (int i = 0; i < 5; ++i) {
        if (!lit[i])
            continue;
        const int left = rect.left + m + f * 25 / 200 + i * f;
        const int right = rect.left + m + f - f * 25 / 200 + i * f;
        dc->FillSolidRect(left, rect.top + m, right - left, rect.bottom - m - (rect.top + m), m_barColour);
    }
}

// The prefix is part of the text and the halves stay swapped, so code 1A reads F0FFA1.
CString FlickerCtrl::GetQrText() const
{
    CString text;
    for (uint8_t b : m_halfBytes) {
        CString digit;
        digit.Format("%X", unsigned(b));
        text += digit;
    }
    return text;
}

void FlickerCtrl::DrawQr(CDC* dc, const CRect& rect)
{
    const int side = std::min(rect.Width(), rect.Height());
    dc->FillSolidRect(rect, m_qrBackground);
    if (side <= 0)
        return;
    CBitmapDC picture(dc, 300, 300);
    picture.FillSolidRect(0, 0, 300, 300, m_qrBackground);
    try {
        const qrcodegen::QrCode qr =
            qrcodegen::QrCode::encodeText(GetQrText().GetString(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int r = GetRValue(m_qrBackground), g = GetGValue(m_qrBackground), b = GetBValue(m_qrBackground);
        const int luminance = int((r / 255.0 * 0.2126 + g / 255.0 * 0.7152 + b / 255.0 * 0.0722) * 255);
        // Despite its name this is white on a dark background: a grey of 100 has a luminance of
        // about 100, below 151.
        const COLORREF dark = luminance < 151 ? COLORREF(0xFFFFFF) : COLORREF(0x141414);
        DrawQrCode(qr, &picture, 1, dark, m_qrBackground, CRect(0, 0, 300, 300));
    } catch (const std::exception&) {
        return;   // the code does not fit a QR symbol: the background stays
    }
    picture.StretchTo(dc, rect.left, rect.top, rect.left + side, rect.top + side);
}

// ---- UniTanShowDlg --------------------------------------------------------------------------

UniTanShowDlg::UniTanShowDlg(CWnd* parent) : CNewDialog(IDD_UNI_TANSHOW, parent)
{
    m_insideTextColor = m_outsideTextColor = 0x5A5A5A;
}

BOOL UniTanShowDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    // The two values a size larger than the labels: 10 pt on the screen's scale, never below 9.
    for (int id : {IDC_TANSHOW_VERFAHREN, IDC_TAN_MEDIUM})
        if (auto* text = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(id)))
            text->m_fontSize = DpiUnscale(100, 90);
    // The texts are copied once here, so the caller sets both members before the dialog opens.
    SetDlgItemText(IDC_TANSHOW_VERFAHREN, m_verfahrenText);
    SetDlgItemText(IDC_TAN_MEDIUM, m_mediumText.IsEmpty() ? CString("-") : m_mediumText);
    return TRUE;
}
