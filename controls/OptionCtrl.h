#pragma once
// COptionCtrl: up to 40 option tiles in one or two columns inside a
// vertically scrolling area. A tile shows an image, a title, a descriptive
// text and a command text that works as a link: clicking it posts the
// tile's command to the frame window. The control factory makes it for a
// template button whose caption begins with "<optionctrl>"; the options hub
// fills it from strings "title|text|command text".
#include <memory>

#include "controls/BitmapX.h"
#include "platform/Controls.h"
#include "platform/ImageList.h"

/// One tile; a slot is free while its title is empty.
struct OptionTile {
    CString title;
    CString text;
    CString command;     ///< the link text
    CRect link;          ///< page-bitmap pixels, from the layout
    int image = -1;
    UINT commandId = 0;  ///< 0: the link posts nothing
    int height = 0;      ///< from the layout; 0 for free slots
    int top = 0;         ///< page-bitmap pixels, from the layout
};

class COptionCtrl : public CButton
{
public:
    static constexpr int kMaxTiles = 40;

    COptionCtrl();
    ~COptionCtrl() override;

    /// Fills the first free slot; its index, -1 when all are used.
    int AddItem(const char* title, const char* text, const char* command, int image, UINT commandId);
    /// A tile from string \p stringId ("title|text|command text", translated);
    /// -1 when the string has fewer than three parts.
    int AddItemFromString(UINT stringId, int image, UINT commandId);
    /// The tile whose link holds the point (page-bitmap pixels); -1 for none.
    int HitTest(int x, int y) const;
    /// Scroll range and position for the content height and client height.
    void UpdateScrollBar();
    /// Lays the tiles out over \p rect into the page bitmap.
    void DrawItems(const CRect& rect);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    BOOL m_autoDelete = FALSE;          ///< set: the object deletes itself with its window
    HCURSOR m_handCursor;
    OptionTile m_tiles[kMaxTiles];
    int m_layoutNeeded = 1;
    UINT m_imageBitmap = 0;             ///< symbol strip of the images; 0 none
    CImageList m_images;
    std::unique_ptr<CNewBitmapX> m_page;
    COLORREF m_background;              ///< design colour 0
    int m_scrollPos = 0;
    int m_contentHeight = 0;
    int m_scrollMax = 0;
    int m_pressed = 0;
    int m_ownFonts = 0;
    int m_compact = 0;
    int m_pairHeights = 0;
    int m_singleColumn = 0;
    int m_textSize = 90;                ///< tenths of a point
    int m_titleSize = 120;
    COLORREF m_titleColor = 0x126E00;
    int m_imageSize;
    int m_lineHeight = 16;              ///< one wheel or arrow step, from the layout
    int m_keyTile = -1;                 ///< the tile the keys are on; -1 none yet

    /// Moves the keys to tile \p index (scrolled into view). False for a free slot.
    bool SetKeyTile(int index);
    /// Scrolls so that the content from \p pos shows at the top.
    void ScrollTo(int pos);
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    /// The link under a client point (scrolled); -1 for none.
    int LinkAt(CPoint client) const;
    /// The usable tile after (\p step > 0) or before \p from in reading order; -1 none.
    int NextTile(int from, int step) const;
    /// One page of scrolling: the client height less a line.
    int PageStep() const;
    void PreSubclassWindow() override;
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};
