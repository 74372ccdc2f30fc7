/*
 * Lays out the control's window text with its small set of tags and turns clicks on the links into
 * button clicks. A paint starts in DrawItem, which empties the link list, enters the collapse
 * symbol as entry 0 and lets DrawMarkup cut the text into tokens, draw them and append the link
 * areas in text order. The mouse handlers ask HitTestLink about that same list, so they see the
 * state the last paint left. The settings for showing help and for the left line are globals of
 * the process, not members of a panel.
 */
#include "dialogs/NewHelpCtrl.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/NewTextCtrl.h"
#include "controls/UiFonts.h"
#include "foundation/Stammdaten.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"

#include <algorithm>

namespace {

int g_showHelp = 1;
bool g_leftLine = false;

constexpr UINT kHelpSymbols = 0x6054;

struct Token {
    bool tag = false;
    CString text;   // a tag in lower case without "<" and ">"
};

// A tag ends at its ">", which is dropped, or at a blank, which stays and begins the next token.
// "Net <b>sum" gives "Net ", "<b" and "sum". Only one blank stays with a word, so a second blank
// becomes a token of its own.
std::vector<Token> Tokenize(const CString& s)
{
    std::vector<Token> out;
    const int n = s.GetLength();
    int i = 0;
    while (i < n) {
        if (s[i] == '<') {
            int j = i + 1;
            while (j < n && s[j] != '>' && s[j] != ' ')
                ++j;
            Token t;
            t.tag = true;
            // The "<" stays in front and the case is kept: kTags is written the same way,
            // IsKnownTag ignores case and DrawMarkup lowers the name itself.
            t.text = s.Mid(i, j - i);   // "<name"
            out.push_back(t);
            i = j < n && s[j] == '>' ? j + 1 : j;
            continue;
        }
        int j = i;
        while (j < n && s[j] != ' ' && s[j] != '<')
            ++j;
        if (j < n && s[j] == ' ')
            ++j;   // a following blank stays with the word
        out.push_back(Token{false, s.Mid(i, j - i)});
        i = j;
    }
    return out;
}

/// How many characters of \p word fit into \p width pixels in the font of
/// \p dc: up to the last hyphen that fits, else as many as fit; at least one.
int FittingWordPrefix(CDC* dc, const CString& word, int width)
{
    int fits = 1;
    while (fits < word.GetLength() && dc->GetTextExtent(word.Left(fits + 1)).cx <= width)
        ++fits;
    // Walks back from the last fitting character to a hyphen. If 15 characters of
    // "Standard-Mehrwertsteuersatz" fit, the hyphen is the ninth, so 9 is returned and "Standard-"
    // stays on the line.
    for (int i = fits; i > 1; --i)
        if (word[i - 1] == '-')
            return i;
    return fits;
}

/// The side of the panel's collapse symbol in pixels.
int HelpSymbolSize()
{
    int s = 16, unused = 0;
    DpiScaleSize(s, unused);
    return s;
}

// Decides whether DrawMarkup obeys a tag or lays it out like a word. A name added here also needs
// a branch in DrawMarkup, otherwise it is swallowed without any effect.
bool IsKnownTag(const CString& name)
{
    static const char* kTags[] = {"<b", "</b", "<u", "</u", "<link", "</link", "<big", "</big", "<br",
                                  "<line", "<blue", "</blue", "<red", "</red", "<h1", "</h1"};
    for (const char* t : kTags)
        if (name.CompareNoCase(t) == 0)
            return true;
    return false;
}

}  // namespace

int GetShowHelp() { return g_showHelp; }
// Changes the value in memory only; StoreShowHelp must follow if it is to last.
void SetShowHelp(int show) { g_showHelp = show; }
void SetHelpPanelLeftLine(bool on) { g_leftLine = on; }

// A setting of the computer: its section of data.ini.
void LoadShowHelp() { g_showHelp = CStammdaten().GetShowHelp(); }
void StoreShowHelp() { CStammdaten().WriteLocalInt("ShowHelp", g_showHelp); }

// OnEraseBkgnd just returns TRUE, so nothing is erased beforehand and DrawItem has to cover the
// whole client area.
BEGIN_MESSAGE_MAP(CNewHelpCtrl, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewHelpCtrl::CNewHelpCtrl()
    : m_textColor(GetDesignColor(79)),
      m_accentColor(GetDesignColor(78)),
      m_linkColor(GetDesignColor(44)),
      m_frameColor(GetDesignColor(6)),
      m_handCursor(LoadCursor(nullptr, IDC_HAND))
{
}

// Walks once through the tokens with a pen position (x, y) and draws while it measures. Link areas
// are appended to m_linkRects and never cleared here, so the caller must empty the list and enter
// the symbol first, as DrawItem does. m_runs is rebuilt on each call.
int CNewHelpCtrl::DrawMarkup(CDC* dc, const RECT& rect)
{
    LOGFONT normalLf, bigLf;
    {
        // These two fonts serve only to read back their LOGFONTs, from which makeFont derives the
        // variants in weight and underline.
        CFont normal, big;
        CreateUiPointFont(normal, 90);
        CreateUiPointFont(big, GetDesignFlag(2));
        normal.GetLogFont(&normalLf);
        big.GetLogFont(&bigLf);
    }
    auto measure = [dc](const LOGFONT& lf) {
        CFont f;
        CreateUiFontIndirect(f, lf);
        CFont* old = dc->SelectObject(&f);
        const int h = dc->GetTextExtent(CString("Abq")).cy;
        dc->SelectObject(old);
        return h;
    };
    const int normalLh = measure(normalLf) + 2;
    const int bigLh = measure(bigLf);
    // Kept for HitTestLink, which cuts the area of a wrapped link into lines of this height.
    m_lineStep = bigLh;

    const int saved = dc->SaveDC();
    dc->SetTextColor(m_textColor);
    dc->SetBkMode(TRANSPARENT);
    const bool enabled = IsWindowEnabled();
    const int leftIndent = rect.left + DpiScale(14);
    const int rightLimit = rect.right - DpiScale(4);
    // The lines beside the collapse symbol in the top corner end before it,
    // so that a long heading ("Collective booking") wraps instead of
    // running under the symbol.
    const int symbolSize = HelpSymbolSize();
    // With the right edge at 200, a 16 pixel symbol and no scaling, rightLimit is 196, but lines
    // beside the symbol end at 200 - 16 - 2 - 4 = 178.
    const int besideSymbol = std::min(rightLimit, int(rect.right) - symbolSize - 2 - DpiScale(4));
    const int symbolBottom = rect.top + 1 + symbolSize;

    bool big = false, bold = false, underline = false;
    COLORREF colour = m_textColor;
    CFont font;
    auto makeFont = [&]() {
        LOGFONT lf = big ? bigLf : normalLf;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfUnderline = underline ? 1 : 0;
        CreateUiFontIndirect(font, lf);
        dc->SelectObject(&font);
    };
    makeFont();

    int x = leftIndent, y = rect.top;
    int lineHeight = bigLh;      // the first line is a big one
    bool firstLine = true, afterBreak = false;
    int linkX = 0, linkY = 0;
    const std::vector<Token> tokens = Tokenize(GetWindowTextString());
    m_runs.clear();
    const int lineWidth = rightLimit - leftIndent;
    // Depends on both x and y, so it has to be asked again after every newLine: the next line may
    // already lie below the symbol and be wider.
    auto room = [&]() { return (y < symbolBottom ? besideSymbol : rightLimit) - x; };
    auto newLine = [&]() {
        x = leftIndent;
        // The first line steps down by at least bigLh, even if a closing big or h1 tag has already
        // lowered lineHeight.
        y += firstLine ? std::max(lineHeight, bigLh) : lineHeight;
        firstLine = false;
        lineHeight = big ? bigLh : normalLh;
    };
    auto draw = [&](const CString& piece) {
        const int w = dc->GetTextExtent(piece).cx;
        // Normal text sits 2 pixels lower than big text; normalLh holds the same 2 pixels in
        // reserve.
        CRect r(x, y + (big ? 0 : 2), rect.right, y + lineHeight + (big ? 0 : 2));
        dc->DrawText(piece, &r, DT_SINGLELINE | DT_NOPREFIX);
        CString inked = piece;   // a blank at the line's end shows nothing
        inked.TrimRight(' ');
        m_runs.push_back({piece, CRect(x, r.top, x + int(dc->GetTextExtent(inked).cx), r.bottom)});
        x += w;
    };
    for (const Token& t : tokens) {
        if (!t.tag || !IsKnownTag(t.text)) {
            CString word = t.text;
            CString core = word;
            core.TrimRight(' ');
            // A word that does not fit goes to the next line, also from the
            // start of a line beside the symbol when it fits a whole line.
            const bool besideAtStart = x == leftIndent && y < symbolBottom;
            if (dc->GetTextExtent(word).cx > room() &&
                (x > leftIndent || (besideAtStart && dc->GetTextExtent(core).cx <= lineWidth)))
                newLine();
            // A word longer than a line (a compound such as
            // "Standard-Mehrwertsteuersatz" in a narrow panel) is broken,
            // after a hyphen where one fits, never cut off.
            while (dc->GetTextExtent(core).cx > room() && core.GetLength() > 1) {
                // At least one character is taken each time, so the loop ends even with hardly any
                // room. word and core lose the same letters, which leaves word its trailing blank
                // for the last draw.
                const int n = FittingWordPrefix(dc, core, room());
                draw(word.Left(n));
                newLine();
                word = word.Mid(n);
                core = core.Mid(n);
            }
            draw(word);
            afterBreak = false;
            continue;
        }
        CString name = t.text;
        name.MakeLower();
        const bool wasBreak = afterBreak;
        afterBreak = false;
        if (name == "<b" || name == "</b") {
            bold = name == "<b";
            makeFont();
        } else if (name == "<u" || name == "</u") {
            underline = name == "<u";
            makeFont();
        } else if (name == "<link") {
            underline = true;
            makeFont();
            dc->SetTextColor(enabled ? m_linkColor : m_disabledLinkColor);
            linkX = x;
            linkY = y;
        } else if (name == "</link") {
            underline = false;
            makeFont();
            dc->SetTextColor(colour);
            // When the link has wrapped and ends left of its start, right is smaller than left.
            // HitTestLink takes that as the sign of a wrapped link, so the rectangle must not be
            // normalised.
            AddRect(m_linkRects, CRect(linkX, linkY, x, y + lineHeight));
        } else if (name == "<big" || name == "<h1") {
            big = true;
            lineHeight = bigLh;
            makeFont();
            if (name == "<h1") {
                colour = m_accentColor;
                dc->SetTextColor(colour);
            }
        } else if (name == "</big" || name == "</h1") {
            big = false;
            lineHeight = normalLh;
            makeFont();
            if (name == "</h1") {
                colour = m_textColor;
                dc->SetTextColor(colour);
            }
        } else if (name == "<br") {
            const int step = firstLine ? std::max(lineHeight, bigLh) : lineHeight;
            // A break directly after another moves down only half a line: with lines of 16 the
            // second of two adds 8. A word, even a single blank, or another known tag in between
            // brings back the full step.
            y += wasBreak ? lineHeight / 2 : step;
            firstLine = false;
            x = leftIndent;
            lineHeight = big ? bigLh : normalLh;
            afterBreak = true;
        } else if (name == "<line") {
            // rightLimit plus the DpiScale(4) once taken off is rect.right again, so the rule runs
            // to the panel's edge.
            dc->FillSolidRect(leftIndent - 4, y + DpiScale(2), rightLimit + DpiScale(4) - (leftIndent - 4), 1,
                              m_frameColor);
            y += DpiScale(4);
        } else if (name == "<blue" || name == "</blue" || name == "<red" || name == "</red") {
            // Closing tags return to the normal text colour, not to an enclosing one. The colour
            // is remembered because the end of a link switches back to it.
            colour = name == "<blue" ? m_accentColor : name == "<red" ? RGB(205, 10, 0) : m_textColor;
            dc->SetTextColor(colour);
        }
    }
    // Takes the local font out of the DC before it is destroyed on return.
    dc->RestoreDC(saved);
    return y + lineHeight - rect.top;
}

int CNewHelpCtrl::HitTestLink(int x, int y) const
{
    CRect client;
    GetClientRect(&client);
    const CPoint p(x, y);
    for (int i = 0; i < m_linkRects.GetSize(); ++i) {
        const CRect& r = m_linkRects.GetAt(i);
        if (r.right >= r.left) {
            if (r.PtInRect(p))
                return i;
            continue;
        }
        // A link that wraps: tested line by line.
        const int step = std::max(m_lineStep, 1);
        // Rounds up to whole lines: a height of 45 with a step of 20 gives (45 + 19) / 20 = 3. The
        // first line counts from the link's start to the right edge, middle lines in full, the
        // last one up to the link's end.
        const int lines = std::max(1, int((r.bottom - r.top + step - 1) / step));
        for (int k = 0; k < lines; ++k) {
            const int top = r.top + k * step, bottom = top + step;
            const int left = k == 0 ? r.left : client.left;
            const int right = k == lines - 1 ? r.right : client.right;
            if (y >= top && y < bottom && x >= left && x < right)
                return i;
        }
    }
    return -1;
}

void CNewHelpCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    const int s = HelpSymbolSize();
    // Built at the first paint and then kept, so the images carry the background colour that was
    // set at that time.
    if (!m_symbols.GetSafeHandle()) {
        CNewBitmapX strip;
        if (strip.LoadBitmap(kHelpSymbols) && strip.Scale(m_background, -1, s) &&
            m_symbols.Create(s, s, ILC_COLOR24 | ILC_MASK, 2, 1)) {
            m_symbols.Add(&strip, kTransparentColor);
            m_symbols.SetBkColor(m_background);
        }
    }
    if (m_background == kTransparentBack) {
        if (CWnd* parent = GetParent()) {
            CRect inParent = client;
            MapWindowPoints(parent, &inParent);
            parent->SendMessage(WM_PAINT_BACKGROUND, 0, reinterpret_cast<LPARAM>(&inParent));
        }
    } else {
        dc->FillSolidRect(&client, m_background);
    }
    // The list is filled anew with each paint, the symbol first, because index 0 has to mean the
    // symbol; the links of the text follow from 1.
    m_linkRects.RemoveAll();
    if (m_collapsed) {
        AddRect(m_linkRects, CRect(client.left + 1, client.top + 1, client.left + 1 + s, client.top + 1 + s));
        m_symbols.Draw(dc, 0, CPoint(client.left + 1, client.top + 1), ILD_NORMAL);
        return;
    }
    AddRect(m_linkRects, CRect(client.right - 1 - s, client.top + 1, client.right - 1, client.top + 1 + s));
    DrawMarkup(dc, client);
    if (g_leftLine)
        dc->FillSolidRect(client.left, client.top, 1, client.Height(), m_frameColor);
    m_symbols.Draw(dc, 1, CPoint(client.right - s - 2, client.top + 1), ILD_NORMAL);
}

void CNewHelpCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (HitTestLink(point.x, point.y) >= 0)
        SetCursor(m_handCursor);
    CButton::OnMouseMove(nFlags, point);
}

void CNewHelpCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Stored before the base class runs, so that a dialog notified of the click can read which
    // link was hit. A click beside the links is not passed on, except while the list is still
    // empty, as it is before the first paint.
    m_clickedLink = HitTestLink(point.x, point.y);
    if (m_clickedLink >= 0 || m_linkRects.IsEmpty())
        CButton::OnLButtonDown(nFlags, point);   // the click reaches the dialog as 49321
}

void CNewHelpCtrl::OnDestroy()
{
    CButton::OnDestroy();
    m_symbols.DeleteImageList();
}

void CNewHelpCtrl::PostNcDestroy()
{
    // The object may be gone after this, so the delete has to stay the last step. With
    // m_autoDelete set, the control must have been created with new.
    CButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}
