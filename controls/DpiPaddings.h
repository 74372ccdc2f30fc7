#pragma once
// The screen resolution and the paddings derived from it, kept per control
// for controls that lay out their text themselves.
struct DpiPaddings {
    int dpi = 0;          ///< 0 until measured
    int padding = 0;      ///< horizontal padding
    int lineHeight = 0;
};

/// Measures the screen; when its dpi differs from the record's, stores it
/// and recomputes: at 96 dpi the average character width and height of the
/// 9-point interface font, above it dpi x 6 / 96 and dpi x 15 / 96.
void GetDpiPaddings(DpiPaddings& record);
