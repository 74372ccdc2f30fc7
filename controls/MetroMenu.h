#pragma once
// CMetroMenu: the owner-drawn popup menu in the flat style of the command
// bar: symbols from the themed strip (or colour swatches), the default item
// bold, accelerators right-aligned in grey, a highlight in the menu colours
// of the design table. While a menu is tracked it is the current
// owner-drawn menu, to which windows hand WM_DRAWITEM and WM_MEASUREITEM of
// menu items.
//
// Item data of an owner-drawn item: bits 16..31 the symbol (0xFFFF none),
// bits 8..15 the kind (0 command, 1 separator, 2 sub-menu, 3 list entry),
// bits 0..7 the top-level flag.
#include "foundation/MyArrays.h"
#include "platform/ImageList.h"
#include "platform/Menu.h"

class CDC;
class CWnd;

class CMetroMenu : public CMenu
{
public:
    CMetroMenu();
    ~CMetroMenu() override;

    /// The menu being tracked; null when none.
    static CMetroMenu* GetCurrent();
    /// Makes \p menu the current one; returns the one before.
    static CMetroMenu* SetCurrent(CMetroMenu* menu);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    /// Draws an item's text (an accelerator after "\t" right-aligned) and its
    /// symbol: the check mark (symbol 27) when checked, or a swatch in colour mode.
    virtual void DrawItemContent(CDC* dc, const CRect& imageRect, const CRect& textRect, const CString& text,
                                 int image, BOOL selected, BOOL checked);

    /// Appends a separator (item data 0xFFFF0100); false when that fails.
    bool AppendSeparator();
    /// The text of the item with command \p command (1023 characters at most); "" when none.
    CString GetItemText(UINT command) const;
    /// Makes every item of \p menu owner-drawn with its command's symbol, and
    /// translates the texts into the interface language; sub-menus too.
    void MakeOwnerDraw(CMenu* menu, int topLevel);
    /// Font size in points (up to 40) or tenths; negative: 9 points. Image
    /// size follows; the image lists are made again.
    void SetFontSize(int size);
    /// Asks \p target for the state of the first sub-menu's commands.
    void UpdateCommandUI(CCmdTarget* target);
    /// Drops both image lists (they are built again on the next draw).
    void DropImageLists();

    CImageList m_normalImages;
    CImageList m_highlightImages;
    UINT m_bitmapId = 0xFFF0;    ///< symbol strip; 0: no symbols
    int m_imageWidth = 20;
    int m_imageHeight = 20;
    int m_fontSize = 100;        ///< tenths of a point
    CMyDWordArray m_swatchColors;
    int m_colorMode = 0;         ///< symbols are swatches of m_swatchColors
};

/// Shows the first sub-menu of menu resource \p menuId owner-drawn at the
/// screen point; its commands go to \p target. False when the menu is missing.
bool TrackMetroContextMenu(UINT menuId, CWnd* target, int x, int y);
/// Sets a command's text without breaking an owner-drawn menu item.
void SetCmdUIText(CCmdUI* cmdUI, const char* text);
