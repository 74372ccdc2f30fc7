#pragma once
// Conversions between the layer's values and Qt's (internal to platform/).
#include "platform/CString.h"
#include "platform/Geometry.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

/// Windows-1252 bytes to Qt text.
QString ToQt(const char* s, int len = -1);
inline QString ToQt(const CString& s) { return ToQt(s.GetString(), s.GetLength()); }
/// Qt text to Windows-1252; characters the code page lacks become '?'.
CString FromQt(const QString& s);

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline CRect FromQRect(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }
inline QPoint ToQPoint(const POINT& p) { return QPoint(p.x, p.y); }
inline CPoint FromQPoint(const QPoint& p) { return CPoint(p.x(), p.y()); }
