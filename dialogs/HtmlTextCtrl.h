#pragma once
// CHtmlTextCtrl: the mark-up text control. Static texts, headings, hints and
// link-like commands of dialogs and pages are written in a small tag
// language: words separated by blanks, and tags in angle brackets that switch
// weight, underline, strike-out, size and colour, draw icon boxes, inline
// icons, rules, marks and badges, break lines, set the pen to a tab offset
// and delimit links. Tags do not nest: a closing tag restores the default.
// A tag that is not in the table is drawn as text (without its ">"). A
// word shows "&lt;", "&gt;" and "&amp;" as "<", ">" and "&" (MarkupText
// writes a name so).
//
// The control wraps the words into its client area (aligned to the top, the
// bottom or the vertical centre), may show a side symbol from a symbol strip
// and a pair of step arrows (back, forward) that repeat while held, records
// where its links landed, and posts WM_COMMAND (its id, BN_CLICKED) to its
// parent for a click on a link, on an arrow (read m_pressedArrow: 0 back,
// 1 forward, -1 the text), or anywhere on a text without links. A link may
// open a popup menu under it instead.
#include <vector>

#include "controls/HookButton.h"
#include "platform/ImageList.h"

class CDC;

/// Token kinds of the tag language: the index in the tag table.
enum MarkupTag : int {
    kTagWord = 0,
    kTagBold = 1, kTagBoldEnd, kTagUnderline, kTagUnderlineEnd, kTagLink, kTagLinkEnd, kTagBig, kTagBigEnd,
    kTagBreak = 9, kTagLine, kTagBlue, kTagBlueEnd, kTagRed, kTagRedEnd, kTagH1, kTagH1End, kTagGreen,
    kTagGreenEnd = 18, kTagIconBlue, kTagIconGreen, kTagIconYellow, kTagIconRed, kTagIconWhite, kTagRight,
    kTagGrayLine = 25, kTagView, kTagGear, kTagTablet, kTagGray, kTagGrayEnd, kTagMark, kTagMarkEnd,
    kTagTab = 33, kTagHalfBreak, kTagOrange, kTagOrangeEnd, kTagSign, kTagSignEnd, kTagLtGray,
    kTagLtGrayEnd = 40, kTagStrike, kTagStrikeEnd,
    kTagCount = 43
};
/// The text of tag \p kind ("" for a word or a kind out of range).
const char* GetMarkupTagText(int kind);

/// One piece of the last layout: a word, an icon box, an inline icon or a rule.
struct MarkupRun {
    enum Kind { Word, IconBox, Icon, Rule };
    Kind kind = Word;
    CString text;          ///< the word with its trailing blank
    CRect rect;            ///< where it landed (client coordinates; words: their measured width)
    COLORREF color = 0;    ///< text colour
    int fontHeight = 0;    ///< height of the font's cell (TEXTMETRIC tmHeight)
    int weight = 400;
    bool underline = false;
    bool strike = false;
    bool marked = false;
    bool badge = false;
    int link = -1;         ///< index of the link it belongs to, -1 none
    int image = -1;        ///< icon box colour index or inline icon index
};

class CHtmlTextCtrl : public HookButton
{
public:
    CHtmlTextCtrl();
    ~CHtmlTextCtrl() override;

    /// Lays the mark-up out into \p area (an empty \p text: the window text).
    /// Mode 0 draws and returns the height, 1 only measures the height, 2
    /// returns the width of the widest line. Every mode rebuilds the link
    /// rectangles and m_runs.
    int RenderMarkup(CDC* dc, int mode, const char* text, RECT area);
    /// The width the control needs to show its text without a line break:
    /// the widest line, the side symbol and the margins. 0 without a window.
    int GetNeededWidth();
    /// The height the control needs to show its whole text in its present
    /// width (the side symbol beside it). 0 without a window.
    int GetNeededHeight();
    /// RenderMarkup in \p mode 1 or 2 of the window text into \p area, on
    /// the control's DC, leaving the layout of the last drawing (links,
    /// runs, line height) as it was.
    int MeasureMarkup(int mode, const RECT& area);
    /// Cuts the next token off the front of \p rest: a word (with one trailing
    /// blank) or a tag. FALSE when \p rest is empty.
    static BOOL NextToken(CString& token, CString& rest, int& kind);
    /// A small framed box at \p at in colour \p colorIndex (0 white .. 7).
    static void DrawIconBox(CDC* dc, UINT colorIndex, const POINT* at);
    /// Index of the first link rectangle holding the point; -1 when none.
    int HitTestLink(int x, int y) const;
    /// FALSE when \p index is not a link of the last layout.
    BOOL GetLinkRect(int index, RECT* out) const;
    /// Screen point under link \p index (its left or right edge, bottom + 4);
    /// the client origin in screen coordinates for an index out of range.
    POINT* GetLinkPopupPoint(POINT* out, int index, BOOL rightEdge);
    /// The first link opens the first sub-menu of menu \p menuId; its
    /// commands go to \p target (null: the parent).
    void SetLinkTarget(UINT menuId, CWnd* target);
    void DrawStepArrows(CDC* dc, CImageList* images, int x, int y);
    /// Sets m_pressedArrow from the point; on an arrow posts the click.
    void NotifyStepArrow(int x, int y);
    /// Paints an opaque control into \p dc (an off-screen bitmap).
    void PaintBuffered(CDC* dc, BOOL focus, RECT rect);
    /// Paints a transparent control after its parent painted behind it.
    void Paint(LPDRAWITEMSTRUCT lpDrawItemStruct);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    COLORREF m_iconStripBackground = RGB(255, 255, 255);
    CImageList m_iconStrip;            ///< "<iview>", "<igear>", "<itablet>"
    LOGFONT m_baseFont;                ///< empty face: the 9-point interface font
    CImageList m_sideSymbols;
    int m_sideSymbol = -1;             ///< index in the strip; -1 none
    UINT m_sideStrip = 0;              ///< bitmap of the side symbols; 0 none
    int m_sideSymbolSize = 32;
    BOOL m_sideSymbolFollowsHeight = FALSE;
    COLORREF m_frameColor = RGB(230, 230, 230);
    COLORREF m_background = RGB(255, 255, 255);   ///< 0x010101: transparent
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_blue, m_disabledBlue, m_red, m_green, m_gray, m_linkColor, m_ruleColor, m_markColor, m_orange,
        m_lightGray;
    std::vector<CRect> m_linkRects;    ///< client coordinates, in text order
    int m_lineHeight = 10;
    HCURSOR m_handCursor = nullptr;
    BOOL m_autoDelete = FALSE;
    int m_cachedHeight = 0;
    CString m_cachedText;
    BOOL m_alignBottom = FALSE;
    BOOL m_centerVertically = FALSE;
    int m_linkAtButtonDown = -1;
    int m_margin = 4;
    BOOL m_keyboardActivation = FALSE;
    int m_fontSize;                    ///< tenths of a point: lines and "<h1>"
    int m_minFontSize = 0;             ///< >0: m_fontSize shrinks to this to fit the height
    int m_bigFontSize = 100;           ///< "<big>"
    std::vector<UINT> m_linkMenus;     ///< popup menu of link i; 0 none
    CWnd* m_menuTarget = nullptr;
    CImageList m_arrowsActive;
    CImageList m_arrowsInactive;
    BOOL m_showArrows = FALSE;
    BOOL m_arrowsActiveState = TRUE;
    std::vector<CRect> m_arrowRects;
    int m_pressedArrow = -1;           ///< -1 none, 0 back, 1 forward
    COLORREF m_arrowColor;
    int m_arrowSize = 32;
    BOOL m_captured = FALSE;
    UINT m_timerId = 0;
    int m_repeatPhase = 0;             ///< 0 idle, 1 first delay, 2 repeating
    BOOL m_armed = FALSE;
    BOOL m_underlineLinks = TRUE;
    int m_tabOffset = 0;               ///< "<tab>" puts the pen here (from the text's left)
    int m_arrowImageSize = 32;
    std::vector<MarkupRun> m_runs;     ///< the last layout's pieces

protected:
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnDestroy();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnSize(UINT nType, int cx, int cy);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void PaintText(CDC* dc, BOOL focus, const RECT& rect, bool transparent);
    int ArrowAt(CPoint point) const;
    void PostClick();
    void StopRepeat();
    void OpenLinkMenu(int link);
    int LineFontHeight(CDC* dc);
    COLORREF m_arrowsBuiltFor = 0xFFFFFFFF;
};

/// The window text with every tag removed and runs of blanks made one; ""
/// for a null window or one without a handle.
CString GetPlainWindowText(CWnd* window);
