#pragma once
// CNewHelpCtrl: the help panel at the right edge of many dialogs (template
// control 49321). It shows the help text of the focused field in a small
// mark-up of its own ("<b>", "<u>", "<link>", "<big>", "<br>", "<line>",
// "<blue>", "<red>", "<h1>" and their closing tags), word-wrapped, and a
// symbol in its top corner that collapses or expands the panel.
#include <vector>

#include "foundation/MyArrays.h"
#include "platform/Controls.h"
#include "platform/ImageList.h"

/// Id of the help panel placeholder and of the command that toggles it.
inline constexpr UINT IDC_HELP_PANEL = 49321;

/// Whether help panels are expanded (1) or collapsed (0), process-wide.
int GetShowHelp();
void SetShowHelp(int show);
/// Reads data.ini "ShowHelp" (default 1) into the setting.
void LoadShowHelp();
/// Writes the setting back to data.ini.
void StoreShowHelp();
/// Draw a line along the panel's left edge (off at start).
void SetHelpPanelLeftLine(bool on);

class CNewHelpCtrl : public CButton
{
public:
    CNewHelpCtrl();

    /// Draws the mark-up window text into \p rect; the height used.
    int DrawMarkup(CDC* dc, const RECT& rect);
    /// Index of the link under the point (0 is the collapse symbol); -1 when none.
    int HitTestLink(int x, int y) const;

    COLORREF m_background = RGB(255, 255, 255);  ///< 0x010101: the parent paints it
    COLORREF m_textColor;
    COLORREF m_accentColor;                       ///< "<blue>" and "<h1>"
    COLORREF m_disabledLinkColor = RGB(192, 192, 192);
    COLORREF m_linkColor;
    COLORREF m_frameColor;
    int m_clickedLink = -1;
    CRectList<CRect> m_linkRects;                 ///< client coordinates; 0 the symbol
    int m_lineStep = 10;
    /// One piece of text of the last layout and where its ink landed
    /// (client coordinates; a trailing blank not counted).
    struct Run {
        CString text;
        CRect rect;
    };
    std::vector<Run> m_runs;
    HCURSOR m_handCursor;
    CImageList m_symbols;                         ///< 0 expand, 1 collapse
    BOOL m_autoDelete = FALSE;
    BOOL m_collapsed = FALSE;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
