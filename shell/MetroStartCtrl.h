#pragma once
// CMetroStartCtrl: the home page's panel of square tiles. Each tile shows a
// symbol and a short text and stands for a command, which a click posts to
// the main window (or the command target). The tiles are laid out in a
// fixed number of columns and sized to the panel; a tile with command 0 is
// an empty cell. Two looks: filled tiles (coloured pages) and outlined
// tiles (the white page); the tile under the mouse shows its hover look.
#include "controls/HookButton.h"
#include "platform/ImageList.h"
#include "platform/UniArrays.h"

/// An image list the home page keeps across its pages.
class CNewImageList : public CImageList
{
public:
    ~CNewImageList() override = default;
};

/// One tile.
struct CMetroStartItem {
    int image = -1;
    CString text;
    COLORREF baseColor = 0;   ///< the tile's colour when not hovered
    COLORREF ownColor = 0;    ///< its colour when hovered (filled look)
    int command = 0;          ///< 0: an empty cell
    int x = 0, y = 0;         ///< top left, client coordinates
    int enabled = 1;
};

class CMetroStartCtrl : public HookButton
{
public:
    CMetroStartCtrl();
    ~CMetroStartCtrl() override;

    /// Appends a tile for \p command: its text is the short text of the
    /// command's string. Its index; -1 when it could not be added.
    int AddTile(int command, int image, COLORREF ownColor);
    /// Appends an empty cell; its index.
    int AddGap();
    /// Removes every tile; the next paint lays out again.
    void RemoveAll();
    int GetCount() const { return m_tiles.GetSize(); }
    /// Tile \p index; a reset tile for an index out of range.
    CMetroStartItem GetTile(int index) const;
    /// Sizes and places the tiles in \p columns columns (nothing for 0).
    void Layout(int columns);
    /// The first tile (empty cells included) holding the point; -1 for none.
    int HitTest(int x, int y) const;
    /// Width for the columns at the largest tile size; keeps position and height.
    void SetInitialWidth();
    /// Builds the image lists in use when they are empty (the first paint does it).
    void PrepareImages();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    int m_textBand = 0;                       ///< 0: the layout is invalid
    COLORREF m_background;                    ///< design colour 53
    COLORREF m_tileBase = 1;                  ///< 1: derived from the background at the next paint
    int m_tileWidth = 100;
    int m_tileHeight = 100;
    int m_marginX = 5;
    int m_marginY = 5;
    int m_gapX = 20;
    int m_gapY = 20;
    int m_imageSize;
    int m_stripImageSize = 32;
    int m_fontSize = 12;                      ///< points
    int m_columns = 2;
    int m_hover = -1;
    int m_captured = 0;
    Uni::BasicClassArrayT<CMetroStartItem> m_tiles;
    CNewImageList m_ownImages;
    CNewImageList m_ownHoverImages;
    CImageList* m_images = nullptr;           ///< in use; null: the own ones
    CImageList* m_hoverImages = nullptr;
    UINT m_stripId = 0xFFF1;
    int m_style = 0;                          ///< 0 filled, 1 outlined
    COLORREF m_hoverFill = 0xFFE6C8;
    COLORREF m_hoverFrame = 0xB48C50;
    COLORREF m_normalFrame = 0xD2D2D2;
    CWnd* m_commandTarget = nullptr;          ///< null: the main window
    int m_keyTile = -1;                       ///< the tile the keys are on; -1 none yet

    /// Moves the keys to tile \p index. False for an empty cell or no tile.
    bool SetKeyTile(int index);
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    CImageList& Images() { return m_images ? *m_images : m_ownImages; }
    CImageList& HoverImages() { return m_hoverImages ? *m_hoverImages : m_ownHoverImages; }
    void DrawTileFilled(CDC* dc, const CMetroStartItem& tile, bool hovered);
    void DrawTileOutlined(CDC* dc, const CMetroStartItem& tile, bool hovered);
    void DrawTileText(CDC* dc, const CMetroStartItem& tile, const CRect& inner, COLORREF color, int minSize,
                      CRect* textRect);
    void SetHover(int index);
    /// The tile with a command after (\p step > 0) or before \p from; -1 none.
    int NextTile(int from, int step) const;
    /// Posts the command of tile \p index.
    void OpenTile(int index);
    void PreSubclassWindow() override;
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
