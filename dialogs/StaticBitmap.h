#pragma once
// Pictures in bitmap statics. A bitmap static shows its bitmap as it is,
// so the transparent colour 0x800080 becomes the background behind it.
#include "platform/WinTypes.h"

class CWnd;

/// Loads bitmap \p bitmapId, enlarges it for screens above 120 dpi, paints
/// its transparent pixels in \p background and shows it in control
/// \p ctrlId of \p dialog. False when the control or the bitmap is missing.
bool ShowStaticBitmap(CWnd* dialog, int ctrlId, UINT bitmapId, COLORREF background);
