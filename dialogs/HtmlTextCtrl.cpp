/*
 * Lays out and paints a button's window text as small inline markup, and turns clicks on its links
 * and step arrows into BN_CLICKED for the parent. DrawItem picks the buffered or the transparent
 * way, and both end in PaintText, which takes room for arrows and side symbol, measures, aligns
 * and then draws through RenderMarkup. RenderMarkup reads the text token by token with NextToken
 * and records the link rectangles as it goes. The mouse handlers test against the rectangles of
 * the last painting, so a click finds nothing before the control has been drawn once. A held arrow
 * repeats by timer under mouse capture until StopRepeat ends it.
 */
#include "dialogs/HtmlTextCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/GdiplusPainter.h"
#include "controls/ImageLists.h"
#include "controls/MetroMenu.h"
#include "controls/NewTextCtrl.h"
#include "controls/UiFonts.h"
#include "foundation/HtmlMessage.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

BEGIN_MESSAGE_MAP(CHtmlTextCtrl, HookButton)
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// A tag's position in this table is its kind: NextToken hands out the index it matched. A new tag
// therefore needs the same position here and among the kinds. The icon tags must also stay
// consecutive, because RenderMarkup computes image numbers by subtracting the first icon's kind.
const char* const kTags[kTagCount] = {
    "",          "<b>",       "</b>",      "<u>",      "</u>",    "<link>",   "</link>",  "<big>",    "</big>",
    "<br>",      "<line>",    "<blue>",    "</blue>",  "<red>",   "</red>",   "<h1>",     "</h1>",    "<green>",
    "</green>",  "<iblue>",   "<igreen>",  "<iyellow>", "<ired>", "<iwhite>", "<right>",  "<grayline>",
    "<iview>",   "<igear>",   "<itablet>", "<gray>",   "</gray>", "<mark>",   "</mark>",  "<tab>",    "<br.5>",
    "<orange>",  "</orange>", "<sign>",    "</sign>",  "<ltgray>", "</ltgray>", "<strike>", "</strike>",
};
static_assert(kTagStrikeEnd == 42 && kTagTab == 33 && kTagGrayLine == 25, "tag kinds follow the table");

// The first timer runs for the wait before a held arrow repeats; OnTimer then replaces it with the
// second, which sets the pace of the repeats.
constexpr UINT kFirstDelayTimer = 97;
constexpr UINT kRepeatTimer = 96;

// The whole alignment field is compared, since BS_CENTER contains the bit of BS_RIGHT and a test
// of that bit alone would take centred text for right-aligned.
bool IsRightAligned(DWORD style) { return (style & 0xF00) == BS_RIGHT; }

/// The symbol colour of the inline icons on \p background.
COLORREF IconColorFor(COLORREF background)
{
    return GetLuminance(background) <= 150 ? RGB(255, 255, 255) : RGB(20, 20, 20);
}

/// Layout state of one run of RenderMarkup.
struct Pen {
    // The pen's x and the line are in the coordinates of the area passed in. Every step that
    // begins a line also sets nextTop to that line's bottom, which is what the final height is
    // computed from.
    int x = 0;
    CRect line;            ///< the current line (left, top, right, bottom)
    int nextTop = 0;
};

}  // namespace

// Kind 0 and kinds outside the table give an empty text, not null.
const char* GetMarkupTagText(int kind) { return kind > 0 && kind < kTagCount ? kTags[kind] : ""; }

CHtmlTextCtrl::CHtmlTextCtrl()
    : m_blue(GetDesignColor(67)), m_disabledBlue(GetDesignColor(77)), m_red(GetDesignColor(74)),
      m_green(RGB(0, 100, 0)), m_gray(RGB(192, 192, 192)), m_linkColor(GetDesignColor(44)),
      m_ruleColor(GetDesignColor(58)), m_markColor(RGB(255, 220, 120)), m_orange(RGB(200, 100, 40)),
      m_lightGray(RGB(230, 230, 230)), m_fontSize(GetDesignFlag(2)), m_arrowColor(GetDesignColor(76))
{
    // The empty face name marks the base font as not chosen yet; RenderMarkup and LineFontHeight
    // fill it on first use and leave a font that has been set by then alone.
    m_baseFont = LOGFONT();
    m_handCursor = LoadCursor(nullptr, IDC_HAND);
    if (!m_handCursor)
        m_handCursor = LoadCursor(nullptr, MAKEINTRESOURCE(GetDesignId(0)));
}

CHtmlTextCtrl::~CHtmlTextCtrl() = default;

// ---- tokens ------------------------------------------------------------------------------

BOOL CHtmlTextCtrl::NextToken(CString& token, CString& rest, int& kind)
{
    // Takes one token off the front of the rest and returns FALSE once nothing is left. A word
    // ends before a "<" or with its blank: "Hallo <b>Welt" gives "Hallo ", "<b>" and "Welt". Of
    // several blanks in a row, each further one is a word of its own, so they keep their width.
    token.Empty();
    kind = kTagWord;
    const int n = rest.GetLength();
    if (n == 0)
        return FALSE;
    const char* s = rest.GetString();
    int i = 0;
    while (i < n && s[i] != '<' && s[i] != ' ')
        ++i;
    token = rest.Left(i);
    if (i < n && s[i] == ' ') {
        token += ' ';   // a word keeps its blank
        ++i;
    }
    if (!token.IsEmpty()) {
        rest = rest.Mid(i);
        return TRUE;
    }
    // Only a "<" can stand at the front here, as a word or a blank has already returned. The
    // search for ">" also stops at a blank, so a "<" in running text does not swallow the words
    // after it.
    int j = 1;   // rest begins with "<"
    while (j < n && s[j] != '>' && s[j] != ' ')
        ++j;
    if (j < n && s[j] == '>') {
        token = rest.Left(j + 1);
        rest = rest.Mid(j + 1);
        for (int k = 0; k < kTagCount; ++k)
            if (strcasecmp(token.GetString(), kTags[k]) == 0) {
                kind = k;
                return TRUE;
            }
        // The kind is still the word's, so an unknown "<xyz>" is shown as "<xyz".
        token = token.Left(token.GetLength() - 1);   // unknown: text without its ">"
        return TRUE;
    }
    token = rest.Left(j);
    rest = j < n ? rest.Mid(j + 1) : CString();   // the blank is dropped
    return TRUE;
}

// ---- layout ------------------------------------------------------------------------------

int CHtmlTextCtrl::RenderMarkup(CDC* dc, int mode, const char* textArg, RECT areaArg)
{
    // Mode 0 draws, mode 1 only lays out and returns the height, and mode 2 lays out and returns
    // the width. Each mode replaces m_linkRects, m_runs and m_lineHeight, so a caller that merely
    // measures must put them back, as MeasureMarkup does, or draw afterwards, as PaintText does. A
    // null or empty text argument stands for the window text.
    if (!dc)
        return 0;
    if (!m_baseFont.lfFaceName[0])
        GetUiLogFont(&m_baseFont, 90);
    const CString text = textArg && *textArg ? CString(textArg) : GetWindowTextString();
    // Looked up before the layout because blue text keeps its normal colour in a disabled control
    // when the text holds a link.
    const bool hasLinks = text.Find("<link>") >= 0;
    const bool enabled = !GetSafeHwnd() || IsWindowEnabled();
    m_linkRects.clear();
    m_runs.clear();
    const int saved = dc->SaveDC();

    CFont baseFont, lineFont;
    CreateUiFontIndirect(baseFont, m_baseFont);
    CreateUiPointFont(lineFont, DpiUnscaleFont(m_fontSize), m_baseFont.lfFaceName, dc);
    TEXTMETRIC lineTm, baseTm;
    dc->SelectObject(&lineFont);
    dc->GetTextMetrics(&lineTm);
    const int headingHeight = dc->GetTextExtent(CString("Abq")).cy;
    dc->SelectObject(&baseFont);
    dc->GetTextMetrics(&baseTm);
    // Lines are as high as the larger line font, while running text uses the base font. Moving
    // words down by the difference of the ascents puts both on one baseline: ascents of 20 and 12
    // without leading give 8 pixels. At least 2 pixels are kept.
    const int baseline =
        std::max(2, int(lineTm.tmAscent + lineTm.tmExternalLeading) - int(baseTm.tmExternalLeading + baseTm.tmAscent));
    LOGFONT working;
    baseFont.GetLogFont(&working);
    auto current = std::make_unique<CFont>();
    auto selectWorking = [&]() {
        // The new font is selected before the assignment frees the previous one, since a font must
        // not be deleted while a device context still has it selected.
        auto made = std::make_unique<CFont>();
        CreateUiFontIndirect(*made, working);
        dc->SelectObject(made.get());
        current = std::move(made);
    };

    COLORREF color = m_textColor;
    dc->SetTextColor(color);
    dc->SetBkMode(TRANSPARENT);
    CPen rulePen(PS_SOLID, 1, m_ruleColor);
    CPen grayRulePen(PS_SOLID, 1, GetDesignColor(6));
    CGdiplusPainter painter(dc);

    const CRect area(areaArg.left + m_margin, areaArg.top, areaArg.right - m_margin, areaArg.bottom);
    m_lineHeight = lineTm.tmHeight + lineTm.tmExternalLeading;
    // Differs from m_lineHeight only from a heading to the next break, which uses it up and sets
    // it back.
    int lineHeight = m_lineHeight;   // the current line-height variable
    Pen pen;
    pen.x = area.left;
    pen.line = CRect(area.left, area.top, area.right, area.top + m_lineHeight);
    pen.nextTop = pen.line.bottom;
    int widest = 0;
    bool inLink = false, big = false, mark = false, badge = false, alignRight = false;
    CPoint linkStart;

    auto newLine = [&](int height) {
        pen.x = area.left;
        pen.line = CRect(area.left, pen.nextTop, area.right, pen.nextTop + height);
        pen.nextTop = pen.line.bottom;
    };
    auto noteRun = [&](MarkupRun::Kind kind, const CString& word, const CRect& r, int image) {
        MarkupRun run;
        run.kind = kind;
        run.text = word;
        run.rect = r;
        run.color = color;
        TEXTMETRIC tm;
        dc->GetTextMetrics(&tm);
        run.fontHeight = tm.tmHeight;
        run.weight = working.lfWeight;
        run.underline = working.lfUnderline != 0;
        run.strike = working.lfStrikeOut != 0;
        run.marked = mark;
        run.badge = badge;
        // An open link has no rectangle yet; the present count is the index it gets when its end
        // tag adds one. Runs outside a link carry -1.
        run.link = inLink ? int(m_linkRects.size()) : -1;
        run.image = image;
        m_runs.push_back(run);
    };
    auto setColor = [&](COLORREF c) {
        color = c;
        dc->SetTextColor(c);
    };
    // Icon boxes and icons start a new line when they do not fit.
    auto makeRoom = [&](int needed) {
        // In an area no wider than the item the pen stays on its line, as a new one would offer no
        // more room.
        if (pen.line.right - pen.x < needed && area.Width() > needed)
            newLine(m_lineHeight);
    };

    CString rest = text, token;
    int kind = 0;
    while (NextToken(token, rest, kind)) {
        switch (kind) {
        case kTagWord: {
            token = ShownMarkupWord(token);   // a name written as text shows its "<", ">" and "&"
            const int width = dc->GetTextExtent(token).cx;
            // The width includes the word's own blank. With 50 of 200 pixels left, a word of 80
            // moves to a new line, while one of 260 stays where it is because no line could hold
            // it.
            if (width > pen.line.right - pen.x && width < area.Width()) {
                widest = std::max(widest, pen.x - area.left);
                const int wordX = pen.x;
                newLine(m_lineHeight);
                if (inLink && linkStart.x == wordX)
                    linkStart = CPoint(area.left, pen.line.top);   // the link moves with its first word
            }
            CRect r(pen.x, pen.line.top + (big ? 0 : baseline), pen.line.right, pen.line.bottom);
            // The recorded rectangle is computed here for right-aligned words, while DrawText gets
            // the full rectangle and aligns by its flag. A word too wide for the line keeps the
            // left edge.
            const int drawnLeft = alignRight ? std::max<int>(r.left, r.right - width) : r.left;
            noteRun(MarkupRun::Word, token, CRect(drawnLeft, r.top, drawnLeft + width, r.bottom), -1);
            if (mode == 0) {
                // The marking is filled before the text goes on top, and it stops at the right
                // edge of the area.
                if (mark)
                    dc->FillSolidRect(CRect(r.left, r.top, std::min<int>(r.left + width, area.right), pen.line.bottom),
                                      m_markColor);
                if (badge) {
                    CRect box(r.left, r.top, std::min<int>(r.left + width, area.right) + 2 * baseTm.tmAveCharWidth,
                              r.top + lineHeight);
                    painter.m_penWidth = 1;
                    painter.m_penColor = color;
                    painter.m_fillColor = 0;
                    painter.FillRoundRect(box.left, box.top, box.right, box.bottom);
                    dc->DrawText(token, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                } else {
                    dc->DrawText(token, &r, DT_SINGLELINE | DT_NOPREFIX | (alignRight ? UINT(DT_RIGHT) : 0u));
                }
            }
            // Right alignment holds for one word token, which ends at its blank, and the text goes
            // on in a new line.
            if (alignRight) {
                newLine(m_lineHeight);
                alignRight = false;
            } else {
                pen.x += width;
            }
            break;
        }
        case kTagBold:
        case kTagBoldEnd:
            working.lfWeight = kind == kTagBold ? FW_BOLD : FW_NORMAL;
            selectWorking();
            break;
        case kTagUnderline:
        case kTagUnderlineEnd:
            working.lfUnderline = kind == kTagUnderline;
            selectWorking();
            break;
        case kTagStrike:
        case kTagStrikeEnd:
            working.lfStrikeOut = kind == kTagStrike;
            selectWorking();
            break;
        case kTagLink:
            working.lfUnderline = m_underlineLinks ? 1 : 0;
            selectWorking();
            linkStart = CPoint(pen.x, pen.line.top);
            inLink = true;
            setColor(enabled ? m_linkColor : m_gray);
            break;
        case kTagLinkEnd: {
            working.lfUnderline = 0;
            selectWorking();
            // A link gets one rectangle even when it wraps. Begun at x 120 on a line with top 0
            // and closed on the second line of 20 pixels, with the area ending at 300, it covers
            // 120 to 300 and 0 to 40. Without an end tag no rectangle is stored and the link
            // cannot be clicked.
            const int right = linkStart.y == pen.line.top ? pen.x : area.right;
            m_linkRects.emplace_back(linkStart.x, linkStart.y, right, pen.nextTop);
            inLink = false;
            setColor(m_textColor);
            break;
        }
        case kTagBig:
        case kTagH1: {
            CFont sized;
            CreateUiPointFont(sized, DpiUnscaleFont(kind == kTagBig ? m_bigFontSize : m_fontSize),
                              m_baseFont.lfFaceName, dc);
            LOGFONT lf;
            sized.GetLogFont(&lf);
            // Weight and underline are carried into the new size, so text made bold before the
            // size tag stays bold.
            lf.lfWeight = working.lfWeight;
            lf.lfUnderline = working.lfUnderline;
            working = lf;
            selectWorking();
            big = true;
            // A heading puts the pen back to the top left of the area and replaces the first
            // line's height. It therefore belongs at the very start: text before it would share
            // its place.
            if (kind == kTagH1) {
                lineHeight = headingHeight;
                pen.x = area.left;
                pen.line = CRect(area.left, area.top, area.right, area.top + headingHeight);
                pen.nextTop = pen.line.bottom;
            }
            break;
        }
        case kTagBigEnd:
        case kTagH1End: {
            // Goes back to the base font, whatever size was in use, and again carries weight and
            // underline over. Size tags do not nest.
            LOGFONT lf = m_baseFont;
            lf.lfWeight = working.lfWeight;
            lf.lfUnderline = working.lfUnderline;
            working = lf;
            selectWorking();
            big = false;
            break;
        }
        case kTagBreak:
            widest = std::max(widest, pen.x - area.left);
            // The line begun here still takes the height in force, the heading's after a heading;
            // only later breaks use the normal one.
            newLine(lineHeight);
            lineHeight = m_lineHeight;
            break;
        case kTagHalfBreak:
            newLine(lineHeight / 2);
            lineHeight = m_lineHeight;
            break;
        case kTagLine:
        case kTagGrayLine:
            // The rule takes a strip 4 pixels high and reaches 4 pixels beyond the area on both
            // sides. The pen stays in that strip, so text after a rule needs a break first.
            pen.x = area.left - 4;
            pen.line = CRect(area.left - 4, pen.nextTop, area.right + 4, pen.nextTop + 4);
            pen.nextTop = pen.line.bottom;
            noteRun(MarkupRun::Rule, CString(), pen.line, -1);
            if (mode == 0) {
                CPen* old = dc->SelectObject(kind == kTagLine ? &rulePen : &grayRulePen);
                dc->MoveTo(area.left - 4, pen.line.top + 2);
                dc->LineTo(area.right + 4, pen.line.top + 2);
                dc->SelectObject(old);
            }
            break;
        case kTagBlue: setColor(enabled || hasLinks ? m_blue : m_disabledBlue); break;
        case kTagRed: setColor(m_red); break;
        case kTagGreen: setColor(m_green); break;
        case kTagGray: setColor(m_gray); break;
        case kTagOrange: setColor(m_orange); break;
        case kTagLtGray: setColor(m_lightGray); break;
        // No outer colour is remembered: each end tag returns to m_textColor. In
        // "<red>a<blue>b</blue>c" the c is no longer red.
        case kTagBlueEnd:
        case kTagRedEnd:
        case kTagGreenEnd:
        case kTagGrayEnd:
        case kTagOrangeEnd:
        case kTagLtGrayEnd: setColor(m_textColor); break;
        case kTagIconBlue:
        case kTagIconGreen:
        case kTagIconYellow:
        case kTagIconRed:
        case kTagIconWhite: {
            // White is the last of the box tags but the first fill of DrawIconBox; the others
            // follow in order, so blue is 1 and red is 4.
            const UINT index = kind == kTagIconWhite ? 0 : UINT(kind - kTagIconBlue + 1);
            makeRoom(20);
            const CPoint at(pen.x, pen.line.top + (big ? 0 : baseline));
            noteRun(MarkupRun::IconBox, CString(), CRect(at.x, at.y, at.x + 20, pen.line.bottom), int(index));
            if (mode == 0)
                DrawIconBox(dc, index, &at);
            pen.x += 20;
            break;
        }
        case kTagView:
        case kTagGear:
        case kTagTablet: {
            // The icon follows the height of the text beside it, within 8 to 32 pixels, and a
            // quarter of its size is kept free after it: 16 pixels are followed by a gap of 4.
            const int size = std::clamp(int(big ? lineTm.tmHeight : baseTm.tmHeight), 8, 32);
            const int gap = std::max(2, size / 4);
            makeRoom(size + gap);
            const CRect r(pen.x, pen.line.top + (big ? 0 : baseline), pen.line.right, pen.line.bottom);
            const int y = r.top + std::max(0, (r.Height() - size) / 2);
            noteRun(MarkupRun::Icon, CString(), CRect(pen.x, y, pen.x + size, y + size), kind - kTagView);
            // Without an image strip nothing is drawn, but the icon's room is taken all the same,
            // so that measuring and drawing agree.
            if (mode == 0 && m_iconStrip.GetSafeHandle())
                DrawImageListImageScaled(m_iconStrip, dc, kind - kTagView, m_background, size, pen.x, y);
            pen.x += size + gap;
            break;
        }
        case kTagRight: alignRight = true; break;
        case kTagMark: mark = true; break;
        case kTagMarkEnd: mark = false; break;
        case kTagSign: badge = true; break;
        case kTagSignEnd: badge = false; break;
        // The tab is one fixed column counted from the left of the area, not the next of several
        // stops.
        case kTagTab: pen.x = area.left + m_tabOffset; break;
        default: break;
        }
    }

    // Gives the caller's font, colours and background mode back while the fonts made here still
    // exist, so that none is destroyed while selected.
    dc->RestoreDC(saved);
    const int width = std::max(widest, pen.x - area.left);
    return mode == 2 ? width : pen.nextTop - area.top;
}

void CHtmlTextCtrl::DrawIconBox(CDC* dc, UINT colorIndex, const POINT* at)
{
    static const COLORREF kFills[8] = {RGB(255, 255, 255), RGB(170, 204, 255), RGB(194, 255, 204),
                                       RGB(245, 245, 170), RGB(255, 200, 200), RGB(210, 180, 240),
                                       RGB(210, 210, 210), RGB(245, 170, 120)};
    if (!dc || !at)
        return;
    CPen pen(PS_SOLID, 1, RGB(160, 160, 160));
    // An index beyond the table gives a white box. The box itself is smaller than the 20 pixels
    // RenderMarkup reserves, which leaves space on both sides.
    CBrush brush(colorIndex < 8 ? kFills[colorIndex] : RGB(255, 255, 255));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Rectangle(at->x + 4, at->y + 1, at->x + 16, at->y + 14);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// ---- links -------------------------------------------------------------------------------

int CHtmlTextCtrl::HitTestLink(int x, int y) const
{
    // The index counts links in the order of the text and is the same one that selects a menu in
    // m_linkMenus. Where rectangles overlap, the earlier link wins.
    for (size_t i = 0; i < m_linkRects.size(); ++i)
        if (m_linkRects[i].PtInRect(CPoint(x, y)))
            return int(i);
    return -1;
}

BOOL CHtmlTextCtrl::GetLinkRect(int index, RECT* out) const
{
    if (index < 0 || size_t(index) >= m_linkRects.size() || !out)
        return FALSE;
    *out = m_linkRects[size_t(index)];
    return TRUE;
}

// Gives the point 4 pixels below the link in screen coordinates. An index without a link gives the
// control's own top left corner, and without a window nothing is converted.
POINT* CHtmlTextCtrl::GetLinkPopupPoint(POINT* out, int index, BOOL rightEdge)
{
    CPoint p(0, 0);
    if (index >= 0 && size_t(index) < m_linkRects.size()) {
        const CRect& r = m_linkRects[size_t(index)];
        p = CPoint(rightEdge ? r.right : r.left, r.bottom + 4);
    }
    if (GetSafeHwnd())
        ClientToScreen(&p);
    if (out)
        *out = p;
    return out;
}

// Sets the menu of the first link and leaves entries for further links untouched. The target is
// shared by all links; null means that the parent gets the commands.
void CHtmlTextCtrl::SetLinkTarget(UINT menuId, CWnd* target)
{
    if (m_linkMenus.empty())
        m_linkMenus.push_back(0);
    m_linkMenus[0] = menuId;
    m_menuTarget = target;
}

void CHtmlTextCtrl::OpenLinkMenu(int link)
{
    // The caller must have checked the index against both m_linkRects and m_linkMenus, as
    // OnLButtonDown does; nothing is checked here.
    CRect r = m_linkRects[size_t(link)];
    ClientToScreen(&r);
    const bool right = IsRightAligned(GetStyle());
    const UINT flags = UINT(TPM_LEFTBUTTON) | (right ? UINT(TPM_RIGHTALIGN) : 0u);
    const int x = right ? r.right : r.left;
    CWnd* target = m_menuTarget ? m_menuTarget : GetParent();
    const UINT menuId = m_linkMenus[size_t(link)];
    if (GetDesignFlag(6) > 0) {
        CMetroMenu menu;
        if (!menu.LoadMenu(menuId))
            return;
        menu.m_fontSize = 100;
        menu.MakeOwnerDraw(&menu, 1);
        menu.UpdateCommandUI(GetParent());
        // This menu is the current one only while it is open, and the one before it is put back
        // afterwards.
        CMetroMenu* before = CMetroMenu::SetCurrent(&menu);
        if (CMenu* sub = menu.GetSubMenu(0))
            sub->TrackPopupMenu(flags, x, r.bottom + 3, target);
        CMetroMenu::SetCurrent(before);
        return;
    }
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    if (CMenu* sub = menu.GetSubMenu(0))
        sub->TrackPopupMenu(flags, x, r.bottom + 3, target);
}

// ---- painting ----------------------------------------------------------------------------

int CHtmlTextCtrl::LineFontHeight(CDC* dc)
{
    if (!m_baseFont.lfFaceName[0])
        GetUiLogFont(&m_baseFont, 90);
    CFont lineFont;
    CreateUiPointFont(lineFont, DpiUnscaleFont(m_fontSize), m_baseFont.lfFaceName, dc);
    const int saved = dc->SaveDC();
    dc->SelectObject(&lineFont);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    dc->RestoreDC(saved);
    return tm.tmHeight;
}

void CHtmlTextCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // The transparent way needs the parent's background under the text, so it branches off before
    // the buffer is filled with a colour of its own.
    if (m_background == kTransparentBack) {
        Paint(dis);
        return;
    }
    // The inline icons are made for one background and symbol colour, so a changed background
    // calls for a new strip.
    if (!m_iconStrip.GetSafeHandle() || m_iconStripBackground != m_background) {
        m_iconStrip.DeleteImageList();
        CreateImageListFromBitmap(m_iconStrip, IDB_INLINE_ICONS, m_background, IconColorFor(m_background), 32);
        m_iconStripBackground = m_background;
    }
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC* target = CDC::FromHandle(dis->hDC);
    CBitmapDC memory(target, client.Width(), client.Height());
    // Everything is painted into a bitmap and copied in one go, so the cleared background never
    // shows on the screen by itself.
    memory.FillSolidRect(CRect(0, 0, client.Width(), client.Height()), m_background);
    PaintBuffered(&memory, (dis->itemState & ODS_FOCUS) != 0, CRect(0, 0, client.Width(), client.Height()));
    memory.BlitTo(target, 0, 0);
}

void CHtmlTextCtrl::PaintBuffered(CDC* dc, BOOL focus, RECT rect) { PaintText(dc, focus, rect, false); }

void CHtmlTextCtrl::Paint(LPDRAWITEMSTRUCT dis)
{
    CRect client;
    GetClientRect(&client);
    if (CWnd* parent = GetParent()) {
        CRect inParent = client;
        MapWindowPoints(parent, &inParent);
        // Sent, not posted: the parent has to paint its background before the text is drawn over
        // it. The rectangle is in the parent's coordinates.
        parent->SendMessage(WM_PAINT_BACKGROUND, 0, reinterpret_cast<LPARAM>(&inParent));
    }
    PaintText(CDC::FromHandle(dis->hDC), (dis->itemState & ODS_FOCUS) != 0, client, true);
}

void CHtmlTextCtrl::PaintText(CDC* dc, BOOL focus, const RECT& rect, bool transparent)
{
    // The rectangle r shrinks step by step: arrows first, then the side symbol, then the
    // alignment. Each measurement uses what is left at that point, so changing the order changes
    // the wrapping and the height. The argument itself stays whole for the focus frame.
    CRect r = rect;
    if (!transparent)
        dc->FillSolidRect(&r, m_background);
    const CString text = GetWindowTextString();
    const int lineFontHeight = LineFontHeight(dc);
    m_arrowImageSize = std::max(32, lineFontHeight);

    if (m_sideStrip && !m_sideSymbols.GetSafeHandle()) {
        // The symbol follows the control's height in steps of 8, from 16 up to the arrow image
        // size: a height of 30 gives 24, and 45 gives 40, cut to 32 when the arrow images have 32.
        if (m_sideSymbolFollowsHeight && !transparent)
            m_sideSymbolSize = std::min(m_arrowImageSize, std::max(16, (r.Height() / 8) * 8));
        CreateThemedImageList(m_sideSymbols, m_sideStrip, m_background, m_sideSymbolSize);
    }

    const bool right = !transparent && IsRightAligned(GetStyle());
    if (m_showArrows) {
        // The lists follow the background and the size they were built for.
        const COLORREF builtFor = m_background;
        int w = 0, h = 0;
        m_arrowsActive.GetIconSize(&w, &h);
        if (m_arrowsBuiltFor != builtFor || h != m_arrowImageSize) {
            m_arrowsActive.DeleteImageList();
            m_arrowsInactive.DeleteImageList();
            m_arrowsBuiltFor = builtFor;
        }
        const UINT bitmap = transparent ? UINT(IDB_STEP_ARROWS) : UINT(GetDesignId(21));
        if (!m_arrowsActive.GetSafeHandle())
            CreateImageListFromBitmap(m_arrowsActive, bitmap, m_background, m_arrowColor, m_arrowImageSize);
        if (!m_arrowsInactive.GetSafeHandle()) {
            const int shade = GetLuminance(m_background) > 220 ? (transparent ? -30 : -60) : 30;
            CreateImageListFromBitmap(m_arrowsInactive, bitmap, m_background, AddToColor(m_background, shade),
                                      m_arrowImageSize);
        }
        // The arrows shrink with a low control but not below 16 pixels. Images of 32 in a control
        // 24 high are drawn at 24, which DrawStepArrows does by scaling.
        m_arrowSize = std::min(m_arrowImageSize, std::max(16, r.Height()));
        const int x = right ? r.right - (2 * m_arrowSize + 8) : r.left;
        const int y = r.top + (r.Height() > m_arrowSize ? (r.Height() - m_arrowSize) / 2 : 0);
        DrawStepArrows(dc, m_arrowsActiveState ? &m_arrowsActive : &m_arrowsInactive, x, y);
        CFont lineFont;
        CreateUiPointFont(lineFont, DpiUnscaleFont(m_fontSize), m_baseFont.lfFaceName, dc);
        const int saved = dc->SaveDC();
        dc->SelectObject(&lineFont);
        TEXTMETRIC tm;
        dc->GetTextMetrics(&tm);
        dc->RestoreDC(saved);
        const int shrink = 2 * m_arrowSize + tm.tmAveCharWidth;
        if (right)
            r.right -= shrink;
        else
            r.left += shrink;
    }

    const bool hasSide = m_sideSymbols.GetSafeHandle() != nullptr;
    auto sideY = [&]() { return r.top + (r.Height() > m_sideSymbolSize ? (r.Height() - m_sideSymbolSize) / 2 : 0); };
    // Here the symbol stands at the left edge and its room is kept even when no symbol is chosen.
    // The opaque way draws it further down, next to the text, once the alignment has moved the
    // left edge.
    if (transparent && hasSide) {
        if (m_sideSymbol >= 0)
            m_sideSymbols.Draw(dc, m_sideSymbol, CPoint(1, sideY()), ILD_NORMAL);
        r.left += m_sideSymbolSize + m_sideSymbolSize / 5;
    }

    // A text that needs more height than the control has is drawn smaller,
    // a point at a time down to the smallest size allowed.
    const int configuredSize = m_fontSize;
    if (m_minFontSize > 0 && r.Height() > 0) {
        // With a size of 120 and a minimum of 90, the sizes 110, 100 and 90 are tried as long as
        // the text is too high. The reduced size stays in m_fontSize for the passes below and is
        // set back after drawing.
        while (m_fontSize - 10 >= m_minFontSize && RenderMarkup(dc, 1, text, r) > r.Height())
            m_fontSize -= 10;
        // The cached height may belong to another size with the same text, so it is measured
        // again.
        m_cachedHeight = 0;
    }
    // The height is kept between paintings of the same text. It also depends on the width, which
    // is why OnSize sets it to 0.
    if (text != m_cachedText || m_cachedHeight == 0) {
        m_cachedHeight = RenderMarkup(dc, 1, text, r);
        m_cachedText = text;
    }
    if (IsRightAligned(GetStyle())) {
        int w = RenderMarkup(dc, 2, text, r);
        if (!transparent && m_sideSymbol >= 0)
            w += m_sideSymbolSize + m_sideSymbolSize / 5;
        // RenderMarkup takes the margin off both sides, so it is added twice here: a right edge of
        // 300, a margin of 4 and a width of 92 give a left edge of 200. The text never starts left
        // of the room it had.
        r.left = std::max<int>(r.left, r.right - 2 * m_margin - w);
    }
    if (!transparent && hasSide && m_sideSymbol >= 0) {
        m_sideSymbols.Draw(dc, m_sideSymbol, CPoint(r.left, sideY()), ILD_NORMAL);
        r.left += m_sideSymbolSize + m_sideSymbolSize / 5;
    }
    if (m_alignBottom) {
        if (r.Height() > m_cachedHeight)
            r.top = r.bottom - m_cachedHeight - 1;
    } else if (m_centerVertically && r.Height() > m_cachedHeight) {
        // Half of the free height goes above the text: 50 pixels with a text of 20 start it at 15.
        r.top += (r.bottom - m_cachedHeight - r.top) / 2;
    }
    // The drawing pass comes last, so the link rectangles it leaves behind are those on the
    // screen.
    RenderMarkup(dc, 0, text, r);
    m_fontSize = configuredSize;
    if (focus && (m_keyboardActivation || (GetStyle() & WS_TABSTOP)))
        DrawFocusFrame(dc, CRect(rect), m_background == kTransparentBack ? GetDesignColor(7) : m_background);
}

int CHtmlTextCtrl::MeasureMarkup(int mode, const RECT& area)
{
    // Measuring lays the text out: the last drawn layout stays for the clicks.
    const std::vector<CRect> linkRects = m_linkRects;
    const std::vector<MarkupRun> runs = m_runs;
    // The line height is among the values a layout overwrites, so it is kept and put back along
    // with the rectangles and runs.
    const int lineHeight = m_lineHeight;
    CClientDC dc(this);
    const int measured = RenderMarkup(&dc, mode, nullptr, area);
    m_linkRects = linkRects;
    m_runs = runs;
    m_lineHeight = lineHeight;
    return measured;
}

int CHtmlTextCtrl::GetNeededWidth()
{
    if (!GetSafeHwnd())
        return 0;
    // The area is so wide that ordinary text does not wrap, which makes the result the width of
    // the longest line. The margins are added because the layout measures inside them.
    int width = MeasureMarkup(2, CRect(0, 0, 100000, 100000)) + 2 * m_margin;
    if (m_sideStrip && m_sideSymbol >= 0)
        width += m_sideSymbolSize + m_sideSymbolSize / 5;
    return width;
}

int CHtmlTextCtrl::GetNeededHeight()
{
    if (!GetSafeHwnd())
        return 0;
    CRect client;
    GetClientRect(&client);
    if (m_sideStrip && m_sideSymbol >= 0)
        client.left += m_sideSymbolSize + m_sideSymbolSize / 5;
    return MeasureMarkup(1, CRect(0, 0, client.Width(), 100000));
}

// ---- step arrows -------------------------------------------------------------------------

void CHtmlTextCtrl::DrawStepArrows(CDC* dc, CImageList* images, int x, int y)
{
    if (!dc || !images || !images->GetSafeHandle())
        return;
    // The rectangles are made anew with each painting, side by side: at 24 pixels and x 0 they
    // span 0 to 24 and 24 to 48. Their index is the image number and also the arrow number ArrowAt
    // returns.
    m_arrowRects.clear();
    const int size = m_arrowSize;
    for (int i = 0; i < 2; ++i) {
        if (size == m_arrowImageSize)
            images->Draw(dc, i, CPoint(x + i * size, y), ILD_NORMAL);
        else
            DrawImageListImageScaled(*images, dc, i, m_background, size, x + i * size, y);
        m_arrowRects.emplace_back(x + i * size, y, x + (i + 1) * size, y + size);
    }
}

int CHtmlTextCtrl::ArrowAt(CPoint point) const
{
    for (size_t i = 0; i < m_arrowRects.size(); ++i)
        if (m_arrowRects[i].PtInRect(point))
            return int(i);
    return -1;
}

void CHtmlTextCtrl::NotifyStepArrow(int x, int y)
{
    // The arrow is stored before the click is posted, so it is known when the message arrives. Off
    // both arrows it becomes -1 and no click follows.
    m_pressedArrow = ArrowAt(CPoint(x, y));
    if (m_pressedArrow < 0)
        return;
    SetCursor(m_handCursor);
    PostClick();
}

void CHtmlTextCtrl::PostClick()
{
    // Posted, so the mouse or key handling here ends before the parent reacts. The message carries
    // the control id but no window handle.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), 0);
}

void CHtmlTextCtrl::StopRepeat()
{
    // May be called in any state and more than once, as timer and capture are released only when
    // held. The capture is given back only if this control still has it.
    m_armed = FALSE;
    if (m_timerId)
        KillTimer(m_timerId);
    m_timerId = 0;
    m_repeatPhase = 0;
    if (m_captured) {
        m_captured = FALSE;
        if (GetCapture() == this)
            ReleaseCapture();
    }
}

// ---- mouse and keys ----------------------------------------------------------------------

void CHtmlTextCtrl::OnMouseMove(UINT, CPoint point)
{
    const bool onArrow = m_showArrows && m_arrowsActiveState && ArrowAt(point) >= 0;
    if (onArrow || HitTestLink(point.x, point.y) >= 0)
        SetCursor(m_handCursor);
    Default();
}

void CHtmlTextCtrl::OnLButtonDown(UINT, CPoint point)
{
    m_pressedArrow = m_showArrows && m_arrowsActiveState ? ArrowAt(point) : -1;
    m_linkAtButtonDown = HitTestLink(point.x, point.y);
    if (m_pressedArrow >= 0) {
        m_armed = TRUE;
        // The first step happens at once on the press; the timer only adds the repeats.
        NotifyStepArrow(point.x, point.y);
        if (!m_captured) {
            SetCapture();
            m_captured = TRUE;
        }
        int delay = 1;
        // The wait follows the user's keyboard setting of 0 to 3, which gives 250 to 1000 ms. If
        // the setting cannot be read, the 1 set before stands, for 500 ms.
        SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
        if (m_timerId)
            KillTimer(m_timerId);
        m_timerId = UINT(SetTimer(kFirstDelayTimer, UINT(delay * 250 + 250)));
        m_repeatPhase = 1;
        return;
    }
    const int link = m_linkAtButtonDown;
    // A link with a menu opens it on the press; one without a menu waits for the release, where
    // OnLButtonUp posts the click.
    if (link >= 0 && size_t(link) < m_linkMenus.size() && m_linkMenus[size_t(link)] != 0)
        OpenLinkMenu(link);
    // The button's own click handling is left out: the click is posted on release.
}

void CHtmlTextCtrl::OnTimer(UINT_PTR)
{
    // A lost capture means that the release may never arrive here, so the repeat ends instead of
    // running on.
    if (!m_armed || GetCapture() != this) {
        StopRepeat();
        return;
    }
    if (m_repeatPhase == 1) {
        KillTimer(m_timerId);
        int speed = 31;
        SystemParametersInfo(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
        // The keyboard speed of 0 to 31 gives an interval from 400 down to 28 ms.
        m_timerId = UINT(SetTimer(kRepeatTimer, UINT(400 - speed * 12)));
        m_repeatPhase = 2;
    }
    // The cursor's present place decides each repeat: sliding to the other arrow steps that way,
    // and leaving both pauses the clicks while the timer runs on.
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    NotifyStepArrow(cursor.x, cursor.y);
}

void CHtmlTextCtrl::OnLButtonUp(UINT, CPoint point)
{
    // An arrow's click was already posted on the press, so its release only ends the repeat.
    if (m_armed) {
        StopRepeat();
        return;
    }
    const int link = HitTestLink(point.x, point.y);
    const int atDown = m_linkAtButtonDown;
    m_linkAtButtonDown = link;
    CRect client;
    GetClientRect(&client);
    // With links, press and release must hit the same one. A text without links works as one large
    // button, where only the release has to be inside the control.
    if ((link >= 0 && link == atDown) || (m_linkRects.empty() && client.PtInRect(point)))
        PostClick();
}

// Both branches post the same click as the mouse does and swallow the key. The first answers Enter
// and the down arrow when keyboard activation is on; the second leaves combinations with Ctrl or
// Alt to others, as a negative key state means a key held down.
BOOL CHtmlTextCtrl::PreTranslateMessage(MSG* msg)
{
    if (m_keyboardActivation && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_DOWN)) {
        PostClick();
        return TRUE;
    }
    // A link in the Tab order opens with Enter or the space bar, as a button does.
    if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && (GetStyle() & WS_TABSTOP) &&
        (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE) && GetKeyState(VK_CONTROL) >= 0 &&
        GetKeyState(VK_MENU) >= 0) {
        PostClick();
        return TRUE;
    }
    return HookButton::PreTranslateMessage(msg);
}

void CHtmlTextCtrl::OnSize(UINT, int, int)
{
    // A new width can wrap the text differently, and the side symbol's size may follow the height.
    // Both are made again at the next painting.
    m_cachedHeight = 0;
    m_sideSymbols.DeleteImageList();
    Default();
}

void CHtmlTextCtrl::OnDestroy()
{
    // The timer and the capture are released while the window still exists.
    StopRepeat();
    HookButton::OnDestroy();
    m_sideSymbols.DeleteImageList();
}

void CHtmlTextCtrl::PreSubclassWindow()
{
    HookButton::PreSubclassWindow();
    // The control takes the mouse button itself and leaves out the button's
    // own press, which would take the keys: a click on a link or an arrow
    // leaves them where the user works, with the list under a page's header,
    // also once the link's menu is closed. Tab still reaches a link that is
    // a tab stop.
    ModifyStyleEx(0, WS_EX_NOACTIVATE);
}

void CHtmlTextCtrl::PostNcDestroy()
{
    HookButton::PostNcDestroy();
    // With m_autoDelete set, the object must have been created with new, and nothing may touch it
    // after this call, the last one for a destroyed window.
    if (m_autoDelete)
        delete this;
}

// ---- plain text --------------------------------------------------------------------------

CString GetPlainWindowText(CWnd* window)
{
    if (!window || !window->GetSafeHwnd())
        return CString();
    const CString text = window->GetWindowTextString();
    std::string out;
    out.reserve(size_t(text.GetLength()));
    const char* s = text.GetString();
    // Tags are dropped and runs of blanks become one: "<b>Konto</b> <red>12</red>" gives "Konto
    // 12". A "<" without a ">" after it ends the text there.
    for (const char* p = s; *p; ++p) {
        if (*p == '<') {
            const char* close = std::strchr(p, '>');
            if (!close)
                break;
            p = close;
            continue;
        }
        if (*p == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out.push_back(*p);
    }
    // Applied only after the tags are gone, so that a "<" belonging to a name is not taken for the
    // start of a tag.
    return ShownMarkupWord(CString(out.c_str()));
}
