#pragma once
// CNewHtmlCtrl: a view of a longer formatted text (message box texts,
// transaction details, the booking card, set-up hints). The text is laid
// out once into a bitmap as tall as its content and scrolled with a
// vertical scroll bar and the mouse wheel.
//
// Tags (any case): "<br>", "<b>"/"<strong>", "<h1>", "<red>", "<blue>",
// "<green>" and their closing tags, "<hr>" and "<smallhr>" rules,
// "<yellowline>" (a light band behind the line), "<tabN>" (wrapped lines of
// the paragraph start N pixels in), "<rtabN>" (the next word ends N pixels
// from the left), "<newlineN>" (a line feed of N pixels), "<imgN>" (image N
// of the view's image list), "<bmpN>" (bitmap resource N), "<hbmp>" (the
// owner's picture) and "<button>"..."</button>" (a clickable region whose
// index the parent reads from m_pressedRegion after BN_CLICKED). Any other
// token is a word; "\n" counts as a blank. A word shows "&lt;", "&gt;" and
// "&amp;" as "<", ">" and "&" (MarkupText writes a name so). A word wider than a line is
// broken, after a slash where one fits (a long path), else where it must.
//
// Words beginning with "http://", "https://" or "www." become web links,
// "mailto:" words mail links showing the address; a click opens the browser
// or a new mail (only web and mail addresses are ever opened). In
// selectable mode the user drags over words to select them and copies them
// with Ctrl+C, Ctrl+Insert or the context menu. Every layout also fills the
// view's print document with the words.
#include <vector>

#include "controls/DruckDokumentBasis.h"
#include "platform/Controls.h"
#include "platform/ImageList.h"

class CDC;

class CNewHtmlCtrl : public CButton
{
public:
    static constexpr int kRegionCount = 20;   ///< regions stored
    static constexpr int kActiveRegions = 10; ///< regions that react to the mouse

    enum RegionKind { kNoRegion = 0, kWebLink = 1, kMailLink = 2, kButtonRegion = 3 };
    struct Region {
        CRect rect;        ///< content coordinates; an empty one ends the list
        CString target;
        int kind = kNoRegion;
    };

    CNewHtmlCtrl();
    ~CNewHtmlCtrl() override;

    /// Subclasses the dialog's control \p nID and gives it a vertical scroll bar.
    BOOL Attach(UINT nID, CWnd* parent);
    /// The images of "<imgN>": square images of the bitmap's height.
    void SetImageBitmap(UINT id);
    /// The images of "<imgN>": a symbol strip recoloured for the background.
    void SetSymbolBitmap(UINT id);
    /// Height of the window text laid out in the client width less a scroll bar.
    int GetContentHeight();
    /// The client width at which no word of the window text has to be
    /// broken: its widest word on a line of its own, with the room of a
    /// scroll bar kept free as GetContentHeight measures.
    int GetUnbrokenWidth();
    /// Height of \p text laid out into \p rect.
    int MeasureText(const char* text, const RECT& rect);
    /// Lays \p text out into the rectangle; draws unless \p measuring. The
    /// content height (bottom of the last line from the rectangle's top edge
    /// downwards, in the rectangle's coordinates).
    int Layout(CDC* dc, const char* text, BOOL measuring, int height, int left, int top, int right, int bottom);
    /// Lays the text out into a new content bitmap and sets the scroll bar.
    void Render(CDC* dc, const char* text, const RECT& client);
    void UpdateScrollBar();
    /// Cuts the next token off \p rest: a tag up to its ">", or a word with
    /// all its trailing blanks. FALSE when \p rest is empty.
    static BOOL NextToken(CString& token, CString& rest);
    /// The code of a tag token (0..23), -1 for a word; \p value gets the
    /// number of the numeric tags (tab stops already scaled for the screen).
    static int TagCode(const CString& token, int* value);
    /// Puts the selected text on the clipboard; false when there is none.
    bool CopySelection();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    LOGFONT m_font;                     ///< empty face: the 9-point interface font
    int m_imageSize = 16;
    BOOL m_autoDelete = FALSE;
    CImageList m_images;
    CBitmap m_content;
    BOOL m_rendered = FALSE;
    CString m_cachedText;
    int m_scrollPos = 0;
    CRect m_contentRect;
    CRect m_margins{3, 2, 0, 0};        ///< left, top, right, bottom
    int m_scrollMax = 0;
    int m_lineHeight = 10;
    int m_unbrokenWidth = 0;            ///< set by every layout: the width its widest word needs unbroken
    COLORREF m_background = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_red = RGB(200, 10, 0);
    COLORREF m_linkColor = RGB(0, 51, 153);
    COLORREF m_headingColor = RGB(0, 51, 153);
    COLORREF m_ruleColor;
    Region m_regions[kRegionCount];
    HCURSOR m_handCursor = nullptr;
    HBITMAP m_picture = nullptr;        ///< drawn by "<hbmp>"; the owner keeps it
    int m_pressedRegion = -1;
    CDruckDokumentBasis m_printDoc;
    std::vector<CRect> m_wordRects;     ///< every word of the last layout, content coordinates
    COLORREF m_selectionBack;
    COLORREF m_selectionText;
    CString m_selectedText;             ///< the selected words joined by single blanks
    BOOL m_selectable = FALSE;
    CPoint m_dragStart{0, 0};
    std::vector<int> m_selectedWords;
    BOOL m_darkCheckPending;

protected:
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy();
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSize(UINT nType, int cx, int cy);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnCopy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    int RegionAt(CPoint content) const;
    void ScrollTo(int pos);
    void OpenRegion(const Region& region);
    int m_renderedWidth = 0;
};
