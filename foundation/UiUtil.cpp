/*
 * Shades colours by their luminance, paints vertical gradients, and works out lengths and dialog
 * base units for the screen's dpi. The length functions share one process-wide state behind a
 * mutex: the dpi and the two base units, found on first use and then kept. SetScreenDpi drops the
 * units because they depend on the dpi, so units set by hand must be set after it.
 */
#include "foundation/UiUtil.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <mutex>

namespace {

struct DpiState {
    std::mutex mutex;
    int dpi = 0;  // 0: not read yet
    int unitH = 0, unitV = 0;
};

DpiState& State()
{
    static DpiState state;
    return state;
}

int ReadScreenDpi()
{
    // The cast gives null without an application and for a plain QCoreApplication, which has no
    // screen to ask; both end at 96.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return static_cast<int>(screen->logicalDotsPerInchX() + 0.5);
    return 96;
}

int Channel(int value)
{
    return std::clamp(value, 0, 255);
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

int GetLuminance(COLORREF c)
{
    // Integer weights avoid rounding a grey of 151 down to 150.
    return (2126 * GetRValue(c) + 7152 * GetGValue(c) + 722 * GetBValue(c)) / 10000;
}

COLORREF AddToColor(COLORREF c, int amount)
{
    // Clamped first because RGB keeps only the low byte of each value: 250 + 10 would turn into 4
    // instead of 255.
    return RGB(Channel(GetRValue(c) + amount), Channel(GetGValue(c) + amount), Channel(GetBValue(c) + amount));
}

COLORREF ShadeForContrast(COLORREF c, int amount)
{
    return AddToColor(c, GetLuminance(c) < 161 ? amount : -amount);
}

COLORREF GetContrastTextColor(COLORREF background)
{
    // Not the limit of ShadeForContrast: a grey of 155 gets dark text here but counts as dark
    // there.
    return GetLuminance(background) <= 150 ? RGB(255, 255, 255) : RGB(20, 20, 20);
}

void FillGradientV(QPainter& painter, COLORREF from, COLORREF to, int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return;
    for (int m = 0; m < h; ++m) {
        // m / h stays below 1, so the last row takes the end colour directly: 0 to 100 over four
        // rows gives 0, 25, 50, 100.
        COLORREF c = to;
        if (m < h - 1)
            c = RGB(GetRValue(from) + m * (GetRValue(to) - GetRValue(from)) / h,
                    GetGValue(from) + m * (GetGValue(to) - GetGValue(from)) / h,
                    GetBValue(from) + m * (GetBValue(to) - GetBValue(from)) / h);
        painter.fillRect(left, top + m, w, 1, ToQColor(c));
    }
}

int GetScreenDpi()
{
    DpiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.dpi <= 0)
        s.dpi = ReadScreenDpi();
    return s.dpi;
}

void SetScreenDpi(int dpi)
{
    DpiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dpi = dpi > 0 ? dpi : 96;
    s.unitH = s.unitV = 0;
}

void DpiScaleSize(int& width, int& height)
{
    // At 120 dpi the factor is 1.25 and nothing changes; at 144 dpi 100 becomes 150; from 192 dpi
    // on lengths are doubled.
    const double factor = std::clamp(GetScreenDpi() / 96.0, 1.0, 2.0);
    if (factor <= 1.25)
        return;
    const int w = static_cast<int>(width * factor), hh = static_cast<int>(height * factor);
    if (w > width)
        width = w;
    if (hh > height)
        height = hh;
}

int DpiScale(int length)
{
    int h = 0;
    DpiScaleSize(length, h);
    return length;
}

int DpiUnscale(int value, int minimum)
{
    // No exact inverse of DpiScale: at 120 dpi, where DpiScale changes nothing, 100 becomes 80
    // here.
    const double factor = std::clamp(GetScreenDpi() / 96.0, 1.0, 1.5);
    return std::max(static_cast<int>(value / factor + 0.5), minimum);
}

std::pair<int, int> GetDialogBaseUnits()
{
    // Asked before the lock is taken, since GetScreenDpi locks the same mutex and one thread
    // cannot hold a std::mutex twice.
    const int dpi = std::max(GetScreenDpi(), 96);
    DpiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.unitH > 0 && s.unitV > 0)
        return {s.unitH, s.unitV};
    // Font metrics need a QGuiApplication; without one, or above 96 dpi, the units grow from 6 by
    // 15, at 144 dpi to 9 by 22.
    if (dpi > 96 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        s.unitH = dpi * 6 / 96;
        s.unitV = dpi * 15 / 96;
    } else {
        QFont font = QGuiApplication::font();
        font.setPointSize(9);
        const QFontMetrics metrics(font);
        s.unitH = std::max(metrics.averageCharWidth(), 1);
        s.unitV = std::max(metrics.height(), 1);
    }
    return {s.unitH, s.unitV};
}

void SetDialogBaseUnits(int horizontal, int vertical)
{
    DpiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.unitH = horizontal;
    s.unitV = vertical;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t{a} * b;
    // The sign is split off so that halves round away from zero on both sides: 7 * 3 / 2 gives (21
    // + 1) / 2 = 11, and -7 * 3 / 2 gives -11.
    const bool negative = (p < 0) != (c < 0);
    const uint64_t ap = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
    const uint64_t ac = c < 0 ? 0 - static_cast<uint64_t>(int64_t{c}) : static_cast<uint64_t>(c);
    const int64_t q = static_cast<int64_t>((ap + ac / 2) / ac);  // halves away from zero
    return static_cast<int>(negative ? -q : q);
}

int GetWindowsVersion()
{
    return 10;
}

CString FormatInt(int32_t value)
{
    CString s;
    s.Format("%d", value);
    return s;
}

CString FormatLink(const char* text)
{
    CString s;
    s.Format("<link>%s</link>", text ? text : "");
    return s;
}

CString& GetPrintHeaderText()
{
    static CString header;
    return header;
}
