#pragma once
// Fonts of the own controls. Sizes are tenths of a point; in Polish
// (interface language 6) every font made here gets the Central European
// character set 238, in the other languages the one the system chose.
#include "platform/Gdi.h"

class CDC;

/// The interface face: "Segoe UI" when an 8-point font of it can be made,
/// else "MS Shell Dlg". Found once.
const CString& GetUiFontName();
/// True while the interface language is Polish.
bool IsUiPolish();

/// A point font (\p face null or empty: the interface face). FALSE when it
/// cannot be made.
BOOL CreateUiPointFont(CFont& font, int size, const char* face = nullptr, CDC* dc = nullptr);
/// The same with weight 700.
BOOL CreateUiBoldPointFont(CFont& font, int size, const char* face = nullptr, CDC* dc = nullptr);
/// A font from a copy of \p lf (character set 238 in Polish).
BOOL CreateUiFontIndirect(CFont& font, const LOGFONT& lf);
/// The metrics of that point font on the screen; an empty face is the interface face.
void GetUiTextMetrics(TEXTMETRIC* out, int size, const char* face = nullptr);
/// The LOGFONT of a point font of the interface face.
void GetUiLogFont(LOGFONT* out, int size);
