#pragma once
// The control factory: turns the standard controls of a dialog template
// into the program's own controls after the dialog is created. It walks the
// children once and, by window class, button kind and a caption prefix
// ("<text>", "<head>", "<htext>" ...), subclasses each with its own control
// (ids, positions, tab order and data exchange stay), hands it the dialog's
// colours and font, and strips the prefix from the caption. Edits, list
// boxes, combo boxes, list views and statics get their frame and heights
// adjusted.
#include "foundation/MyArrays.h"
#include "platform/Gdi.h"

class CColoredButton;
class CWnd;

struct CControlFactoryParams {
    CRectList<CRect> areas;            ///< content area and area boxes (client coordinates)
    COLORREF insideBack = RGB(255, 255, 255);
    COLORREF insideText = RGB(20, 20, 20);
    COLORREF outsideBack = RGB(255, 255, 255);
    COLORREF outsideText = RGB(20, 20, 20);
    COLORREF accentBack = RGB(255, 255, 255);
    COLORREF accentText = RGB(20, 20, 20);
    COLORREF frameColor = RGB(160, 160, 160);
    BOOL replacePushButtons = TRUE;
    BOOL replaceLists = FALSE;
    BOOL replaceCombos = FALSE;
    BOOL embedded = FALSE;
    int* convertedListId = nullptr;    ///< receives the id of each list view converted
    const LOGFONT* font = nullptr;     ///< null: the 9-point interface font
    int lineHeight = 0;                ///< 0: fixed heights

    /// Empties the areas and sets the defaults above.
    void Reset();
};

/// Converts the children of \p parent. FALSE when memory ran out while a
/// button was converted (the walk stops there).
BOOL ConvertDialogControls(CWnd* parent, CControlFactoryParams* params);
/// Removes WS_BORDER and the 3D edges, then adds \p extraStyle (WS_BORDER
/// gives a thin border, 0 none) and applies the frame change.
void StripControlBorder(CWnd* control, DWORD extraStyle);
/// The colour words "<blue>", "<green>", "<red>", "<yellow>", "<orange>" in
/// the caption of a "<colored>" button choose its fill and hover colours
/// (a later word wins); the words are removed from the caption.
void ApplyCaptionColorTag(CColoredButton* control);
