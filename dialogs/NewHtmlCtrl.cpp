/*
 * Shows a text with simple tags as a scrollable view with links, buttons and selectable words.
 * Layout does the work for measuring and drawing alike: it takes tokens from NextToken, has
 * TagCode classify them and records word places, clickable regions, the selected text and a print
 * document. Render runs it twice to fill a bitmap as high as the content, and DrawItem copies the
 * visible part of that bitmap to the screen. Whatever changes the picture, such as a new size or
 * selection, clears m_rendered, and the next paint renders again. The mouse handlers add the
 * scroll position to their point, since regions and word places are kept in content coordinates.
 */
#include "dialogs/NewHtmlCtrl.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/ImageLists.h"
#include "controls/ScrollSteps.h"
#include "controls/UiFonts.h"
#include "foundation/Clipboard.h"
#include "foundation/HtmlMessage.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "platform/Menu.h"
#include "platform/Shell.h"
#include "resources/resource.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

BEGIN_MESSAGE_MAP(CNewHtmlCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(ID_HTML_COPY, &CNewHtmlCtrl::OnCopy)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

namespace {

// The position of a string is its value in Code, so both lists and the 24 must change together.
// The entries ending in x hold the places of tags that carry a number, such as "<tab50>", which
// TagCode finds by their prefix.
const char* const kTags[24] = {
    "<br>",     "<strong>", "</strong>",  "<red>",   "</red>", "<hr>",    "<yellowline>", "<tabx>",
    "<imgx>",   "<bmpx>",   "<h1>",       "</h1>",   "<rtabx>", "<smallhr>", "<newlinex>", "<hbmp>",
    "<button>", "</button>", "<b>",       "</b>",    "<blue>",  "</blue>",  "<green>",    "</green>",
};

enum Code : int {
    kBreak = 0, kStrong = 1, kStrongEnd = 2, kRed = 3, kRedEnd = 4, kRule = 5, kYellowLine = 6, kTabStop = 7,
    kImage = 8, kBitmap = 9, kH1 = 10, kH1End = 11, kRightTab = 12, kSmallRule = 13, kNewLine = 14,
    kPicture = 15, kButton = 16, kButtonEnd = 17, kBold = 18, kBoldEnd = 19, kBlue = 20, kBlueEnd = 21,
    kGreen = 22, kGreenEnd = 23
};

/// The wheel turns shared by every view: a notch is 120.
int g_wheelTotal = 0;

bool StartsWithNoCase(const CString& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(text.GetLength()) >= n && strncasecmp(text.GetString(), prefix, n) == 0;
}

/// A number right after the prefix (atoi), when one follows.
bool NumberAfter(const CString& token, const char* prefix, int* value)
{
    if (!StartsWithNoCase(token, prefix))
        return false;
    const char* p = token.GetString() + std::strlen(prefix);
    const char* digits = *p == '-' ? p + 1 : p;
    // atoi gives 0 for text without digits, so without this test "<bmps>" would pass as bitmap 0.
    // What follows the digits is ignored: "<tab50>" gives 50.
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return false;
    *value = std::atoi(p);
    return true;
}

int ScaledSize(int n)
{
    int w = n, h = n;
    DpiScaleSize(w, h);
    return w;
}

CString TrimmedRight(const CString& word)
{
    CString t = word;
    t.TrimRight();
    return t;
}

/// How many characters of \p word (at least one, never all) go on a line
/// with \p room pixels left: up to the last slash or backslash that fits,
/// else as many as fit.
int BreakIndex(CDC* dc, const CString& word, int room)
{
    // hi stops one short of the length, so something is left for the next line. The word needs at
    // least two characters for that; Layout checks this before it calls.
    int lo = 1, hi = word.GetLength() - 1;
    while (lo < hi) {   // the widths grow with every character
        // Rounds up so that the search always moves on: with lo 3 and hi 4, rounding down would
        // give 3 again and never end.
        const int mid = (lo + hi + 1) / 2;
        if (dc->GetTextExtent(word.Left(mid)).cx <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    // With room for 10 characters of "C:\data\reports" the walk back meets the backslash at the
    // eighth, so the line ends with "C:\data\" and not in the middle of a name.
    for (int i = lo; i >= 2; --i)
        if (word[i - 1] == '/' || word[i - 1] == '\\')
            return i;
    return lo;
}

}  // namespace

CNewHtmlCtrl::CNewHtmlCtrl()
    : m_ruleColor(GetDesignColor(6)), m_selectionBack(GetDesignColor(51)), m_selectionText(GetDesignColor(52)),
      m_darkCheckPending(GetDesignFlag(6) > 0)
{
    // An empty face name means that no font was set; Layout then takes the normal interface font.
    m_font = LOGFONT();
    m_handCursor = LoadCursor(nullptr, IDC_HAND);
    if (!m_handCursor)
        m_handCursor = LoadCursor(nullptr, MAKEINTRESOURCE(GetDesignId(0)));
}

CNewHtmlCtrl::~CNewHtmlCtrl() = default;

BOOL CNewHtmlCtrl::Attach(UINT nID, CWnd* parent)
{
    if (!SubclassDlgItem(nID, parent))
        return FALSE;
    ModifyStyle(0, WS_VSCROLL);
    return TRUE;
}

// ---- images ------------------------------------------------------------------------------

void CNewHtmlCtrl::SetImageBitmap(UINT id)
{
    // The old list goes first, so after a failed load there are no images, and Layout only leaves
    // their space free. m_background has to be set before this call, because it is worked into the
    // images.
    m_images.DeleteImageList();
    CNewBitmapX bitmap;
    const bool recolour = GetDesignFlag(6) > 0 && m_background != RGB(255, 255, 255);
    if (!(recolour ? bitmap.LoadThemed(id, m_background) : bitmap.LoadBitmap(id)))
        return;
    const int height = bitmap.GetSize().cy;
    const int size = ScaledSize(height);
    if (size > height)
        bitmap.Scale(m_background, -1, size);
    // The images are square and lie side by side, so the strip's height gives their size and its
    // width their number: 64 by 16 unscaled makes 4. The test for size comes first and guards the
    // division.
    if (size <= 0 || !m_images.Create(size, size, ILC_COLOR24 | ILC_MASK, bitmap.GetSize().cx / size, 1))
        return;
    m_images.Add(&bitmap, kTransparentColor);
    m_imageSize = size;
}

void CNewHtmlCtrl::SetSymbolBitmap(UINT id)
{
    // On a white background the symbols take a design colour, on any other they are white.
    const COLORREF symbol = m_background == RGB(255, 255, 255) ? GetDesignColor(35) : RGB(255, 255, 255);
    if (!CreateImageListFromBitmap(m_images, id, m_background, symbol, DpiScale(32)))
        return;
    m_imageSize = GetImageListImageSize(m_images).cy;
}

// ---- tokens ------------------------------------------------------------------------------

BOOL CNewHtmlCtrl::NextToken(CString& token, CString& rest)
{
    // Splits rest without losing anything: token and the new rest joined give the old rest. At
    // least one character is taken from a rest that is not empty, so a loop over it ends. "Hello
    // <b>you" gives "Hello  ", "<b>" and "you".
    token.Empty();
    const int n = rest.GetLength();
    if (n == 0)
        return FALSE;
    const char* s = rest.GetString();
    int i = 0;
    if (s[0] == '<') {
        i = 1;
        while (i < n && s[i] != '>' && s[i] != ' ')
            ++i;
        if (i < n && s[i] == '>')
            ++i;   // the tag with its ">"; a blank stays in the rest
    } else {
        while (i < n && s[i] != '<' && s[i] != ' ')
            ++i;
        while (i < n && s[i] == ' ')
            ++i;   // a word keeps its trailing blanks
    }
    token = rest.Left(i);
    rest = rest.Mid(i);
    return TRUE;
}

// Returns the Code of a tag, or -1 for anything that is to be drawn as a word. Exact names are
// compared first, then the prefixes with a number; value stays 0 unless a number was read.
int CNewHtmlCtrl::TagCode(const CString& token, int* value)
{
    int dummy = 0;
    int& v = value ? *value : dummy;
    v = 0;
    if (token.IsEmpty() || token[0] != '<')
        return -1;
    for (int i = 0; i < 24; ++i)
        if (strcasecmp(token.GetString(), kTags[i]) == 0)
            return i;
    int n = 0;
    // A tab below 1 is not a tag and shows up as text. The stops of tab and rtab come back scaled
    // for the screen, the distance of newline as written.
    if (NumberAfter(token, "<tab", &n) && n >= 1) {
        v = ScaledSize(n);
        return kTabStop;
    }
    // Negative numbers are accepted as well: the tag is then recognised, but Layout neither draws
    // anything nor leaves space for it.
    if (NumberAfter(token, "<img", &n)) {
        v = n;
        return kImage;
    }
    if (NumberAfter(token, "<bmp", &n)) {
        v = n;
        return kBitmap;
    }
    if (NumberAfter(token, "<rtab", &n) && n >= 1) {
        v = ScaledSize(n);
        return kRightTab;
    }
    if (NumberAfter(token, "<newline", &n) && n >= 1) {
        v = n;
        return kNewLine;
    }
    return -1;
}

// ---- layout ------------------------------------------------------------------------------

int CNewHtmlCtrl::Layout(CDC* dc, const char* textArg, BOOL measuring, int, int left, int top, int right,
                         int bottom)
{
    // Measuring and drawing share this routine so that both wrap at the same places; measuring
    // only leaves out the output. Regions, word places, selected text and print document are
    // rebuilt in either case, so they describe the last call, whichever kind it was. Without a DC
    // only the print document is emptied and 0 is returned.
    m_printDoc.Clear();
    if (!m_font.lfFaceName[0])
        GetUiLogFont(&m_font, 90);
    if (!dc)
        return 0;
    CFont normal, bold, link, heading;
    LOGFONT lf = m_font;
    CreateUiFontIndirect(normal, lf);
    lf.lfWeight = FW_BOLD;
    CreateUiFontIndirect(bold, lf);
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = 1;
    CreateUiFontIndirect(link, lf);
    CreateUiPointFont(heading, 120, m_font.lfFaceName, dc);
    CBrush yellow(RGB(255, 255, 192));

    for (Region& r : m_regions)
        r = Region();
    m_wordRects.clear();
    m_unbrokenWidth = 0;
    const int saved = dc->SaveDC();
    if (!measuring)
        dc->FillSolidRect(CRect(left, top, right, bottom), m_background);

    // The edge before the margin is remembered, because m_unbrokenWidth counts from there.
    const int areaLeft = left;
    left += m_margins.left;
    top += m_margins.top;
    right -= m_margins.right;
    dc->SelectObject(&normal);
    COLORREF color = m_textColor;
    COLORREF printColor = 0;
    dc->SetTextColor(color);
    dc->SetBkMode(TRANSPARENT);
    CPen rulePen(PS_SOLID, 1, m_ruleColor);
    CFont* current = &normal;
    auto select = [&](CFont* f) {
        current = f;
        dc->SelectObject(f);
    };
    auto setColor = [&](COLORREF c, COLORREF print) {
        color = c;
        printColor = print;
        dc->SetTextColor(c);
    };
    // Selects the font only for the moment and puts the current one back, so a height can be asked
    // in the middle of a line.
    auto sampleHeight = [&](CFont* f) {
        CFont* before = current;
        dc->SelectObject(f);
        const int hh = dc->GetTextExtent(CString("Abq")).cy;
        dc->SelectObject(before);
        return hh;
    };

    const int h = sampleHeight(&normal);
    // A line is a quarter higher than its text: 16 pixels of text give 20. The scroll functions
    // use the same value as their step.
    const int H = h + h / 4;
    m_lineHeight = H;
    // tab is a hanging indent: lines that wrap start at it again until a break clears it. rightTab
    // applies to the next word alone.
    int lineHeight = H, tab = 0, rightTab = 0;
    bool isBold = false;
    int x = left, y = top;
    // A resolution above 72 counts as 72, so at 96 an offset of 36 pixels becomes 36 * 254 / 72 =
    // 127 in the print document.
    const int dpi = std::min(dc->GetDeviceCaps(LOGPIXELSX), 72);
    auto toPrint = [dpi](int v) { return MulDiv(v, 254, dpi); };
    m_selectedText.Empty();
    int regionCount = 0;
    bool buttonOpen = false;
    Region button;
    auto newLine = [&]() {
        x = left;
        y += lineHeight;
        lineHeight = H;
        tab = 0;
        rightTab = 0;
    };

    CString text = textArg ? CString(textArg) : CString();
    // Line ends in the text are mere blanks; only tags start a new line. DrawItem replaces them
    // too, so that it compares its cached text in the same form.
    text.Replace('\n', ' ');
    CString rest = text, token;
    while (NextToken(token, rest)) {
        int value = 0;
        const int code = TagCode(token, &value);
        switch (code) {
        case kBreak: newLine(); continue;
        case kStrong:
        case kBold:
            isBold = true;
            select(&bold);
            lineHeight = std::max(lineHeight, sampleHeight(&bold) + sampleHeight(&bold) / 4);
            continue;
        case kStrongEnd:
        case kBoldEnd:
            isBold = false;
            select(&normal);
            continue;
        case kRed: setColor(m_red, m_red); continue;
        case kBlue: setColor(m_linkColor, m_linkColor); continue;
        case kGreen: setColor(RGB(0, 100, 0), RGB(0, 100, 0)); continue;
        // The closing tag of a colour returns to the normal text colour, not to an enclosing
        // colour, and printing goes back to 0.
        case kRedEnd:
        case kBlueEnd:
        case kGreenEnd: setColor(m_textColor, 0); continue;
        case kRule:
            // The rule takes a line of its own, but ends the current line only if something stands
            // on it, so that a rule after a break leaves no empty line.
            if (x > left) {
                x = left;
                y += lineHeight;
                lineHeight = H;
                tab = 0;
            }
            if (!measuring) {
                CPen* old = dc->SelectObject(&rulePen);
                dc->MoveTo(x, y + H / 2);
                dc->LineTo(right, y + H / 2);
                dc->SelectObject(old);
            }
            y += H;
            continue;
        case kSmallRule:
            if (!measuring) {
                CPen* old = dc->SelectObject(&rulePen);
                dc->MoveTo(x, y + 2);
                dc->LineTo(right, y + 2);
                dc->SelectObject(old);
            }
            y += 5;
            continue;
        // Fills the line from margin to margin at its present height. It has to come before the
        // words of the line, since it would paint over those already drawn.
        case kYellowLine:
            if (!measuring)
                dc->FillRect(CRect(left - 1, y - 1, right, y + lineHeight), &yellow);   // as a rectangle without pen
            continue;
        case kTabStop:
            tab = value;
            // A stop never moves back. With left at 10 and a stop of 50, text at 30 continues at
            // 60, but text already at 75 stays there; its wrapped lines still begin at 60.
            x = std::max(x, left + value);
            continue;
        case kImage:
            if (value >= 0) {
                if (x + m_imageSize > right) {
                    x = left;
                    y += lineHeight;
                }
                if (!measuring && m_images.GetSafeHandle())
                    m_images.Draw(dc, value, CPoint(x, y), ILD_TRANSPARENT);
                // The space is taken when measuring too, and even without an image list, so that
                // both passes wrap alike.
                x += m_imageSize + 4;
            }
            continue;
        // Draws at the current position without moving it. The text that follows starts at the
        // same place, so the mark-up itself has to make room with a tab or newline tag.
        case kBitmap:
            if (value >= 0 && !measuring) {
                CBitmap bitmap;
                if (bitmap.LoadBitmap(UINT(value))) {
                    CSize s = bitmap.GetSize();
                    int w = s.cx, hh = s.cy;
                    DpiScaleSize(w, hh);
                    dc->DrawBitmap(&bitmap, x, y, w, hh);
                }
            }
            continue;
        case kH1:
            select(&heading);
            setColor(m_headingColor, m_headingColor);
            lineHeight = std::max(lineHeight, sampleHeight(&heading));
            continue;
        case kH1End:
            setColor(m_textColor, 0);
            isBold = false;
            select(&normal);
            continue;
        case kRightTab: rightTab = value; continue;
        case kNewLine:
            x = left;
            y += value;
            lineHeight = H;
            tab = 0;
            rightTab = 0;
            continue;
        case kPicture:
            // Like a numbered bitmap, the picture takes no space in the layout.
            if (m_picture && !measuring) {
                if (CBitmap* picture = CBitmap::FromHandle(m_picture)) {
                    CSize s = picture->GetSize();
                    int w = s.cx, hh = s.cy;
                    DpiScaleSize(w, hh);
                    CDC source;
                    source.CreateCompatibleDC(dc);
                    source.SelectObject(picture);
                    dc->SetStretchBltMode(HALFTONE);
                    dc->StretchBlt(x, y, w, hh, &source, 0, 0, s.cx, s.cy, SRCCOPY);
                }
            }
            continue;
        // Opens an area that grows to the right with the words that follow and becomes a region
        // only at the closing tag. A button that is never closed is not entered, nor is one that
        // finds the region table full.
        case kButton:
            buttonOpen = true;
            button = Region();
            button.rect = CRect(x, y, 0, 0);
            button.kind = kButtonRegion;
            continue;
        case kButtonEnd:
            if (buttonOpen) {
                button.rect.bottom = y + lineHeight;
                if (regionCount < kRegionCount)
                    m_regions[regionCount++] = button;
                buttonOpen = false;
            }
            continue;
        default: break;   // a word
        }

        // Web and mail addresses become links (the first ten regions only).
        CString shown = token;
        int linkKind = kNoRegion;
        // Beyond this number addresses stay plain text, which matches RegionAt: it looks at no
        // more than kActiveRegions entries.
        if (regionCount < kActiveRegions) {
            const CString bare = TrimmedRight(token);
            for (const char* prefix : {"http://", "www.", "https://"})
                if (StartsWithNoCase(bare, prefix) && bare.GetLength() > int(std::strlen(prefix)))
                    linkKind = kWebLink;
            if (StartsWithNoCase(bare, "mailto:") && bare.GetLength() > 7) {
                linkKind = kMailLink;
                // The seven characters of "mailto:" are not shown; OpenRegion puts them back.
                shown = token.Mid(7);
            }
        }
        shown = ShownMarkupWord(shown);   // a name written as text shows its "<", ">" and "&"
        CFont* wordFont = current;
        const COLORREF wordColor = color;
        if (linkKind != kNoRegion) {
            select(&link);
            dc->SetTextColor(m_linkColor);
        }
        // A word wider than a whole line is broken where it must, after a
        // slash where one fits: no part of a long path runs past the edge.
        const int lineStart = tab ? left + tab : left;
        // The view's width at which this word would fit unbroken. With margins of 5, a tab of 40
        // and a word of 200 it is 45 + 200 + 5 = 250. Right-aligned words do not count, as they
        // are never broken.
        if (!rightTab)
            m_unbrokenWidth = std::max(m_unbrokenWidth, lineStart - areaLeft +
                                                            int(dc->GetTextExtent(TrimmedRight(shown)).cx) +
                                                            m_margins.right);
        CString piece = shown;
        bool continued = false;
        // Each turn places one piece of the word. A word that fits needs a single turn; a longer
        // one continues at lineStart with what BreakIndex left over, and since a cut takes at
        // least one character, the loop ends.
        for (;;) {
            CSize size = dc->GetTextExtent(piece);
            if (x > lineStart && x + size.cx > right) {
                y += lineHeight;
                lineHeight = H;
                x = lineStart;
            }
            CString pieceRest;
            const CString bare = TrimmedRight(piece);
            if (!rightTab && bare.GetLength() > 1 && x + dc->GetTextExtent(bare).cx > right) {
                const int cut = BreakIndex(dc, bare, right - x);
                pieceRest = piece.Mid(cut);
                piece = piece.Left(cut);
                size = dc->GetTextExtent(piece);
            }
            lineHeight = std::max(lineHeight, int(size.cy));
            CRect r(x, y, right, y + lineHeight);
            // The number of this piece in m_wordRects. m_selectedWords holds such numbers, so they
            // fit only as long as text and width stay the same.
            const int index = int(m_wordRects.size());
            // The word's place: its letters, and its blank as far as the
            // line reaches. The blank after the last word of a line is cut
            // at the line's end (the word itself fits, or it was broken).
            int wordRight = x + size.cx;
            if (!rightTab) {
                // With letters ending at 95, the blank at 99 and the edge at 97, the place ends at
                // 97. Letters that reach past the edge still count in full.
                wordRight = std::max<int>(x + dc->GetTextExtent(TrimmedRight(piece)).cx, std::min(wordRight, right));
                const bool selected = m_selectable &&
                                      std::find(m_selectedWords.begin(), m_selectedWords.end(), index) !=
                                          m_selectedWords.end();
                if (selected) {
                    if (!measuring)
                        dc->FillSolidRect(CRect(x, y, std::min<int>(x + size.cx, right), y + lineHeight),
                                          m_selectionBack);
                    dc->SetTextColor(m_selectionText);
                    // Pieces of one broken word are joined without a blank, so a long path is
                    // copied in one part; between different words goes a single blank.
                    if (!m_selectedText.IsEmpty() && !continued)
                        m_selectedText += ' ';
                    m_selectedText += TrimmedRight(piece);
                }
                if (!measuring)
                    dc->DrawText(piece, &r, DT_SINGLELINE | DT_NOPREFIX);
                if (selected)
                    dc->SetTextColor(linkKind != kNoRegion ? m_linkColor : color);
                m_printDoc.m_textColor = printColor;
                const CRect printRect(toPrint(r.left), toPrint(r.top), toPrint(r.right), toPrint(r.bottom));
                m_printDoc.AddText(TrimmedRight(piece), &printRect, DT_SINGLELINE | DT_NOPREFIX, 10, isBold);
            } else {
                CRect rr(x, y, left + rightTab, y + lineHeight);
                if (!measuring)
                    dc->DrawText(piece, &rr, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
                x = left + rightTab - size.cx;
                wordRight = left + rightTab;
                // Used up by this word, so that the next one is laid out from the left again,
                // starting at the right stop.
                rightTab = 0;
            }
            // A link broken over several lines gets one region for each piece, each with the whole
            // target, so a click on any entered piece opens the full address.
            if (linkKind != kNoRegion && regionCount < kRegionCount) {
                Region& region = m_regions[regionCount++];
                region.kind = linkKind;
                region.rect = CRect(x, y, x + size.cx, y + size.cy);
                region.target = TrimmedRight(linkKind == kMailLink ? shown : token);
            }
            m_wordRects.emplace_back(x, y, wordRight, y + size.cy);
            if (buttonOpen)
                button.rect.right = std::max<int>(button.rect.right, x + size.cx);
            x += size.cx;
            if (pieceRest.IsEmpty())
                break;
            y += lineHeight;
            lineHeight = H;
            x = lineStart;
            piece = pieceRest;
            continued = true;
        }
        // Undoes the link's look with the values saved before the word, so a link inside bold or
        // coloured text does not change what follows.
        if (linkKind != kNoRegion) {
            select(wordFont);
            dc->SetTextColor(wordColor);
        }
    }
    dc->RestoreDC(saved);
    // The lower edge of the last line as a coordinate. It equals the height only when top is 0, as
    // it is for a client rectangle.
    return y + lineHeight;
}

int CNewHtmlCtrl::MeasureText(const char* text, const RECT& rect)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    // One row of pixels is enough, because measuring draws nothing and the DC is needed only for
    // its text widths.
    bitmap.CreateCompatibleBitmap(&dc, std::max<int>(1, rect.right - rect.left), 1);
    dc.SelectObject(&bitmap);
    return Layout(&dc, text, TRUE, 0, rect.left, rect.top, rect.right, rect.bottom);
}

int CNewHtmlCtrl::GetContentHeight()
{
    CRect client;
    GetClientRect(&client);
    if (GetStyle() & WS_VSCROLL)
        client.right += GetSystemMetrics(SM_CXVSCROLL);   // measure as if the bar were there
    // The width used is the one beside a scroll bar, whether there is a bar or not. With a bar of
    // 17, a client of 283 with the bar and one of 300 without it both give 283.
    client.right -= GetSystemMetrics(SM_CXVSCROLL);
    CString text = GetWindowTextString();
    return MeasureText(text, client);
}

int CNewHtmlCtrl::GetUnbrokenWidth()
{
    // Called for its side effect: the measuring pass fills m_unbrokenWidth. Where there is no
    // scroll bar yet, its width is added, so the word still fits once one appears.
    GetContentHeight();
    return m_unbrokenWidth + ((GetStyle() & WS_VSCROLL) ? 0 : GetSystemMetrics(SM_CXVSCROLL));
}

void CNewHtmlCtrl::Render(CDC* dc, const char* text, const RECT& clientArg)
{
    const CRect client = clientArg;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap scratch;
    scratch.CreateCompatibleBitmap(dc, std::max(1, client.Width()), std::max(1, client.Height()));
    memory.SelectObject(&scratch);
    // The first pass only finds the height, since the bitmap must exist in its full size before
    // anything can be drawn. It is at least as high as the client area, so a short text still
    // covers the view with background.
    const int contentHeight = Layout(&memory, text, TRUE, client.Height(), client.left, client.top, client.right,
                                     client.bottom);
    const int height = std::max(contentHeight, client.Height());
    m_content.DeleteObject();
    m_content.CreateCompatibleBitmap(dc, std::max(1, client.Width()), std::max(1, height));
    memory.SelectObject(&m_content);
    const int drawn = Layout(&memory, text, FALSE, height, client.left, client.top, client.right, client.top + height);
    m_contentRect = CRect(client.left, client.top, client.right, client.top + drawn);
    m_renderedWidth = client.Width();
    // Set before UpdateScrollBar, because a bar that comes or goes may send WM_SIZE, and OnSize
    // must then be able to clear the flag again.
    m_rendered = TRUE;
    UpdateScrollBar();
}

void CNewHtmlCtrl::UpdateScrollBar()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Content of 500 in a view of 200 can scroll by 300; content that fits gives 0. With a page of
    // 1 the last position the bar can reach is nMax itself.
    m_scrollMax = std::max(0, int(m_contentRect.Height()) - client.Height());
    m_scrollPos = std::clamp(m_scrollPos, 0, m_scrollMax);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = m_scrollMax;
    info.nPage = 1;
    info.nPos = m_scrollPos;
    SetScrollInfo(SB_VERT, &info, TRUE);
    // Moves and resizes nothing; SWP_FRAMECHANGED has the frame worked out again, so that the
    // client area follows the scroll bar.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- painting ----------------------------------------------------------------------------

void CNewHtmlCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Made once, at the first paint and not in the constructor, so that a background set in
    // between counts. Below a luminance of 140, red and link colours are replaced by light ones
    // and headings take the text colour, whatever was set before.
    if (m_darkCheckPending) {
        m_darkCheckPending = FALSE;
        if (GetLuminance(m_background) < 140) {
            m_red = RGB(255, 200, 200);
            m_linkColor = RGB(200, 200, 255);
            m_headingColor = m_textColor;
        }
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    CString text = GetWindowTextString();
    text.Replace('\n', ' ');
    if (text != m_cachedText || !m_rendered || m_renderedWidth != client.Width()) {
        // A new text starts at the top; a new selection keeps the place.
        if (text != m_cachedText)
            m_scrollPos = 0;
        // Render limits m_scrollPos to the content it has just laid out, so the wanted position is
        // kept aside and applied only after the last pass.
        const int keep = m_scrollPos;
        Render(dc, text, client);
        GetClientRect(&client);   // the scroll bar may have come or gone
        // If the bar changed the client width, the text is wrapped once more for the new width. It
        // is not repeated beyond that, so a bar that keeps coming and going cannot cause an
        // endless loop.
        if (m_renderedWidth != client.Width())
            Render(dc, text, client);
        m_scrollPos = std::clamp(keep, 0, m_scrollMax);
        SetScrollPos(SB_VERT, m_scrollPos, TRUE);
    }
    m_cachedText = text;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(&m_content);
    dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, m_scrollPos, SRCCOPY);
}

// ---- scrolling ---------------------------------------------------------------------------

void CNewHtmlCtrl::ScrollTo(int pos)
{
    ScrollContentTo(*this, m_scrollPos, pos, m_scrollMax);
}

void CNewHtmlCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    // A scroll code for which no target comes back leaves the position alone.
    if (const auto target = VScrollTarget(code, pos, m_scrollPos, 1, m_lineHeight))
        ScrollTo(*target);
    Default();
}

BOOL CNewHtmlCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // Wheels that report small steps add up here: turns of 50, 50 and 50 reach 150 and scroll one
    // line. The total then starts at 0 again and the spare 30 is dropped.
    g_wheelTotal += delta;
    if (g_wheelTotal >= 120) {
        ScrollTo(m_scrollPos - m_lineHeight);
        g_wheelTotal = 0;
    } else if (g_wheelTotal <= -120) {
        ScrollTo(m_scrollPos + m_lineHeight);
        g_wheelTotal = 0;
    }
    return BOOL(Default());
}

void CNewHtmlCtrl::OnSize(UINT, int, int)
{
    // Only marks the bitmap as out of date; the next DrawItem lays the text out for the new size.
    m_rendered = FALSE;
    Default();
}

// ---- mouse and keys ----------------------------------------------------------------------

int CNewHtmlCtrl::RegionAt(CPoint content) const
{
    for (int i = 0; i < kActiveRegions; ++i) {
        // Layout fills the table from the front and leaves unused entries empty, so the first
        // empty one ends the search.
        if (m_regions[i].rect.IsRectEmpty())
            break;
        if (m_regions[i].rect.PtInRect(content))
            return i;
    }
    return -1;
}

void CNewHtmlCtrl::OnMouseMove(UINT flags, CPoint point)
{
    const CPoint content(point.x, point.y + m_scrollPos);
    // A start of (0, 0) stands for no drag yet, so moving in with the button held down selects
    // nothing.
    if (m_selectable && (flags & MK_LBUTTON) && m_dragStart != CPoint(0, 0)) {
        CRect drag(m_dragStart, content);
        drag.NormalizeRect();
        // An empty rectangle meets nothing in IntersectRect. Widened to at least one pixel each
        // way, a purely horizontal or vertical drag still catches the words it crosses.
        drag.right = std::max(drag.right, drag.left + 1);
        drag.bottom = std::max(drag.bottom, drag.top + 1);
        m_selectedWords.clear();
        for (size_t i = 0; i < m_wordRects.size(); ++i) {
            CRect both;
            if (both.IntersectRect(&m_wordRects[i], &drag))
                m_selectedWords.push_back(int(i));
        }
        // The highlight is part of the bitmap, so each change of selection needs a new layout,
        // which also collects m_selectedText. UpdateWindow paints at once, so that the highlight
        // follows the mouse.
        m_rendered = FALSE;
        Invalidate(FALSE);
        UpdateWindow();
    } else if (RegionAt(content) >= 0) {
        SetCursor(m_handCursor);
    }
    Default();
}

void CNewHtmlCtrl::OpenRegion(const Region& region)
{
    if (region.kind == kWebLink) {
        CString url = region.target;
        if (StartsWithNoCase(url, "www."))
            url = "http://" + url;
        OpenUrlOnDesktop(url);
    } else if (region.kind == kMailLink) {
        OpenUrlOnDesktop("mailto:" + region.target);
    }
}

void CNewHtmlCtrl::OnLButtonDown(UINT, CPoint point)
{
    m_pressedRegion = -1;
    const CPoint content(point.x, point.y + m_scrollPos);
    const int hit = RegionAt(content);
    if (hit >= 0) {
        SetCursor(m_handCursor);
        if (m_regions[hit].kind == kButtonRegion) {
            // Stored before Default, so that a parent notified of the click can read which button
            // region was hit. Links are opened right here and do not reach the default handling.
            m_pressedRegion = hit;
            Default();   // the parent hears BN_CLICKED
        } else {
            OpenRegion(m_regions[hit]);
        }
        return;
    }
    if (!m_selectable) {
        Default();
        return;
    }
    // Kept in content coordinates, so the start stays on its word even if the view scrolls during
    // the drag.
    m_dragStart = content;
    if (!m_selectedWords.empty()) {
        m_selectedWords.clear();
        m_rendered = FALSE;
        Invalidate(FALSE);
        UpdateWindow();
    }
    // The keyboard copy in PreTranslateMessage needs the focus here.
    SetFocus();
}

void CNewHtmlCtrl::OnRButtonDown(UINT, CPoint point)
{
    if (!m_selectable) {
        Default();
        return;
    }
    m_pressedRegion = -1;
    CMenu menu;
    if (!menu.LoadMenu(IDR_HTML_CONTEXT))
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    // The menu belongs to this control, so its copy command arrives in the message map above and
    // ends in OnCopy.
    if (CMenu* sub = menu.GetSubMenu(0))
        sub->TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
}

bool CNewHtmlCtrl::CopySelection()
{
    // The text was gathered by the last Layout, not by the mouse handlers, so a selection can be
    // copied only after it has been laid out.
    if (m_selectedText.IsEmpty())
        return false;
    return CopyTextToClipboardZ(m_selectedText);
}

void CNewHtmlCtrl::OnCopy() { CopySelection(); }

BOOL CNewHtmlCtrl::PreTranslateMessage(MSG* msg)
{
    // Ctrl+C and Ctrl+Insert both copy; the high bit of GetKeyState says that the key is down. The
    // message still goes on to the base class.
    if (m_selectable && msg->message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) &&
        (msg->wParam == 'C' || msg->wParam == VK_INSERT))
        CopySelection();
    return CButton::PreTranslateMessage(msg);
}

void CNewHtmlCtrl::OnDestroy()
{
    m_images.DeleteImageList();
    m_content.DeleteObject();
    Default();
}

void CNewHtmlCtrl::PostNcDestroy()
{
    // The base class has to finish first, because the object no longer exists after the delete.
    CButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
