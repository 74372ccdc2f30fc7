#include "foundation/UiUtil.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <mutex>

namespace {

struct DpiState {
    std::mutex mutex;
    int unitDpi = 0;  // the dpi the units were found for; 0: none yet
    int unitH = 0, unitV = 0;
};

DpiState& State()
{
    static DpiState state;
    return state;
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
    return RGB(Channel(GetRValue(c) + amount), Channel(GetGValue(c) + amount), Channel(GetBValue(c) + amount));
}

COLORREF ShadeForContrast(COLORREF c, int amount)
{
    return AddToColor(c, GetLuminance(c) < 161 ? amount : -amount);
}

COLORREF GetContrastTextColor(COLORREF background)
{
    return GetLuminance(background) <= 150 ? RGB(255, 255, 255) : RGB(20, 20, 20);
}

void FillGradientV(QPainter& painter, COLORREF from, COLORREF to, int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0)
        return;
    for (int m = 0; m < h; ++m) {
        COLORREF c = to;
        if (m < h - 1)
            c = RGB(GetRValue(from) + m * (GetRValue(to) - GetRValue(from)) / h,
                    GetGValue(from) + m * (GetGValue(to) - GetGValue(from)) / h,
                    GetBValue(from) + m * (GetBValue(to) - GetBValue(from)) / h);
        painter.fillRect(left, top + m, w, 1, ToQColor(c));
    }
}

void DpiScaleSize(int& width, int& height)
{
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
    const double factor = std::clamp(GetScreenDpi() / 96.0, 1.0, 1.5);
    return std::max(static_cast<int>(value / factor + 0.5), minimum);
}

std::pair<int, int> GetDialogBaseUnits()
{
    const int dpi = std::max(GetScreenDpi(), 96);
    DpiState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.unitH > 0 && s.unitV > 0 && s.unitDpi == dpi)
        return {s.unitH, s.unitV};
    s.unitDpi = dpi;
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
    s.unitDpi = std::max(GetScreenDpi(), 96);
    s.unitH = horizontal;
    s.unitV = vertical;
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
