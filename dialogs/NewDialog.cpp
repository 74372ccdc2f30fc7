/*
 * Prepares a dialog once at start-up and then answers its messages from what was stored.
 * OnInitDialog fixes font and metrics, ReadChildren turns the template's placeholders into
 * rectangles in client coordinates, and the control conversion uses both. Painting and the drawing
 * of statics read the same rectangles later, so the Fit methods shift the content area and the
 * bottom bar along with the controls. The help panel is laid out from the two widths stored in the
 * first pass. OnCommand and OnCmdMsg share m_cancelling, which holds back kill-focus notifications
 * while a cancel is running.
 */
#include "dialogs/NewDialog.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/DarkWnd.h"
#include "controls/DesignTable.h"
#include "controls/MetroMenu.h"
#include "controls/NewListCtrl6.h"
#include "controls/NewTextCtrl.h"
#include "controls/SingleLineEdit.h"
#include "controls/UiFonts.h"
#include "dialogs/BackgroundPaint.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/NewHtmlCtrl.h"
#include "foundation/JsonValue.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Controls.h"
#include "platform/Dc.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace {

// Compares without regard to case, so "EDIT" and "Edit" are the same class.
bool ClassIs(CWnd* w, const char* name) { return strcasecmp(w->GetClassName().GetString(), name) == 0; }

// Removes the listed mark-up before a text is measured, so that "<strong>Sum</strong>" counts as
// wide as "Sum". A tag missing from the list stays in and adds its characters to the measured
// width.
CString WithoutWideningTags(CString text)
{
    static const char* kTags[] = {"<htext>", "<text>", "<html>", "<line>", "<strong>",
                                  "</strong>", "</big>", "<link>", "</link>"};
    for (const char* tag : kTags)
        text.Replace(tag, "");
    return text;
}

/// The dialog's font is replaced on old systems and in Polish.
bool UsesOwnFont() { return GetWindowsVersion() < 6 || IsUiPolish(); }

}  // namespace

BEGIN_MESSAGE_MAP(CNewDialog, CDialog)
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_PAINT_BACKGROUND, &CNewDialog::OnPaintBackground)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_CTLCOLOR()
    ON_WM_DESTROY()
    ON_COMMAND(IDC_HELP_PANEL, &CNewDialog::OnToggleHelp)
END_MESSAGE_MAP()

CNewDialog::CNewDialog(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent),
      m_surroundColor(GetDesignColor(3)),
      m_outsideTextColor(GetDesignColor(60)),
      m_areaColor(GetDesignColor(4)),
      m_frameColor(GetDesignColor(6)),
      m_insideTextColor(GetDesignColor(5)),
      m_accentBack(GetDesignColor(39)),
      m_accentText(GetDesignColor(40)),
      m_gradientSurround(GetDesignFlag(0)),
      m_dimOwner(GetDesignFlag(7))
{
}

// A page: no template yet, text outside the areas in the inside colour, no owner to dim.
CNewDialog::CNewDialog() : CNewDialog(0, nullptr)
{
    m_outsideTextColor = GetDesignColor(5);
    m_dimOwner = FALSE;
}

CNewDialog::~CNewDialog() = default;

// The default leaves the string that OnCommand loaded as it is.
void CNewDialog::GetHelpText(UINT, CString*) {}

BOOL CNewDialog::OnInitDialog()
{
    m_cancelling = false;   // an object run again starts uncancelled
    // The result is remembered because OnDestroy may pop only what was really pushed here.
    if (m_dimOwner && !m_embedded)
        m_pushedDimming = CDarkWnd::Push(m_pParentWnd) != FALSE;
    if (m_singleLineEdits) {
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD), next = nullptr; h; h = next) {
            // The next sibling is fetched before the body runs, because subclassing changes the
            // current child's window object.
            next = ::GetWindow(h, GW_HWNDNEXT);
            CWnd* child = CWnd::FromHandle(h);
            // Multi-line fields and fields that already have a SingleLineEdit object are left
            // alone.
            if (!ClassIs(child, "Edit") || (child->GetStyle() & ES_MULTILINE) ||
                dynamic_cast<SingleLineEdit*>(child))
                continue;
            // No pointer is kept here. Once attached, the object is left to its m_autoDelete
            // setting; when attaching fails it is deleted on the spot.
            auto* edit = new SingleLineEdit;
            edit->m_autoDelete = TRUE;
            if (!edit->SubclassWindow(child->GetSafeHwnd()))
                delete edit;
        }
    }
    CDialog::OnInitDialog();

    // With language index 0 or no loaded table the texts stay as the template has them.
    const bool translate = GetSprachIndex() != 0 && GetSprachTabelle().IsLoaded();
    if (translate)
        SetWindowText(GetSprachTabelle().Translate(GetWindowTextString(), GetSprachIndex()));

    const bool ownFont = UsesOwnFont();
    if (ownFont && CreateUiPointFont(m_ownFont, 90))
        SetFont(&m_ownFont);

    // Metrics of the chosen font on the dialog's DC.
    if (CFont* font = GetFont(); font && font->GetSafeHandle())
        font->GetLogFont(&m_logFont);
    else
        GetUiLogFont(&m_logFont, 90);
    // Set after the font has been read, since GetLogFont and GetUiLogFont fill the whole
    // structure. The measuring font and the converted controls both get this character set.
    if (IsUiPolish())
        m_logFont.lfCharSet = EASTEUROPE_CHARSET;
    // Declared before the DC, so it is destroyed after the DC that has it selected.
    CFont measureFont;
    measureFont.CreateFontIndirect(&m_logFont);
    CClientDC dc(this);
    dc.SelectObject(&measureFont);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // Never below 96, so the scaling by m_dpi / 96 can enlarge but not shrink.
    m_dpi = std::max(dc.GetDeviceCaps(LOGPIXELSX), 96);
    // At 96 dpi the measured font values count; otherwise they are derived from a 6 by 15 cell. At
    // 144 dpi that gives a width of 9 and, by integer division, a height of 22.
    if (m_dpi == 96) {
        m_avgCharWidth = tm.tmAveCharWidth;
        m_lineHeight = tm.tmHeight;
    } else {
        m_avgCharWidth = m_dpi * 6 / 96;
        m_lineHeight = m_dpi * 15 / 96;
    }

    // Has to run before the conversion below: it fills the rectangles that go into params.areas,
    // and it measures with the font selected into dc.
    ReadChildren(dc, tm, translate, ownFont);

    CControlFactoryParams params;
    if (!m_contentArea.IsRectEmpty())
        AddRect(params.areas, m_contentArea);
    AppendRects(params.areas, m_areaRects);
    params.insideBack = m_areaColor;
    params.insideText = m_insideTextColor;
    params.outsideBack = m_surroundColor;
    params.outsideText = m_outsideTextColor;
    params.accentBack = m_accentBack;
    params.accentText = m_accentText;
    params.frameColor = m_frameColor;
    params.replacePushButtons = m_replacePushButtons;
    params.replaceLists = m_replaceLists;
    params.replaceCombos = m_replaceCombos;
    params.embedded = m_embedded;
    params.convertedListId = &m_convertedListId;
    params.font = &m_logFont;
    params.lineHeight = m_lineHeight;
    ConvertDialogControls(this, &params);

    // Without a content area the gradient is dropped, and DrawStatic gives texts outside the boxes
    // the solid surround colour instead of a transparent back.
    if (m_contentArea.IsRectEmpty())
        m_gradientSurround = FALSE;
    m_initialised = TRUE;
    // The values are written after the conversion, so that they reach the controls that stay in
    // the dialog.
    UpdateData(FALSE);
    if (m_hasHelpPanel)
        LayoutHelpPanel();
    if (m_dimOwner && !m_embedded)
        BringWindowToTop();
    return TRUE;
}

// Walks the children once. Placeholders are turned into rectangles first, then the child is
// measured, widened and given its translated text, and at the end statics get their special
// treatment. The caller must have selected the measuring font into dc, and m_dpi must be set.
void CNewDialog::ReadChildren(CDC& dc, const TEXTMETRIC& tm, bool translate, bool ownFont)
{
    CRect dialogRect;
    GetWindowRect(&dialogRect);
    CRect client;
    GetClientRect(&client);
    // Subclassing replaces the layer's object of a control: walk by handle.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD), next = nullptr; h; h = next) {
        next = ::GetWindow(h, GW_HWNDNEXT);
        CWnd* child = CWnd::FromHandle(h);
        if (ownFont)
            child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_ownFont.GetSafeHandle()), FALSE);
        const int id = child->GetDlgCtrlID();
        bool translated = false;
        if (id == IDC_CONTENT_AREA) {
            // The client rectangle starts at 0,0 of the placeholder; mapping it gives its place in
            // the dialog, without any border of the placeholder.
            child->GetClientRect(&m_contentArea);
            child->MapWindowPoints(this, &m_contentArea);
            child->ShowWindow(SW_HIDE);
        } else if (id == int(IDC_HELP_PANEL)) {
            // The language file knows the panel's text as the template writes
            // it, with its mark: translated before the mark goes.
            CString text = child->GetWindowTextString();
            // Kept for comparison, so that a text that neither the translation nor the removed
            // mark changed is not set again.
            const CString written = text;
            if (translate) {
                text = GetSprachTabelle().Translate(text, GetSprachIndex());
                translated = true;
            }
            text.Replace("<help>", "");
            if (text != written)
                child->SetWindowText(text);
            // A panel with a text of its own keeps it: OnCommand then shows no field help in it.
            m_helpTextFixed = !text.IsEmpty();
            m_hasHelpPanel = TRUE;
            CRect panel;
            child->GetWindowRect(&panel);
            // Both widths describe the expanded state. LayoutHelpPanel computes the collapsed
            // sizes from them, so they must be taken before the first layout.
            m_helpPanelWidth = panel.Width();
            m_dialogWidth = dialogRect.Width();
            if (!m_helpCtrl.GetSafeHwnd())
                m_helpCtrl.SubclassWindow(h);
            // Subclassing may have put another object behind the handle, and the rest of the loop
            // goes on using child.
            child = CWnd::FromHandle(h);
        } else if (id == IDC_BOTTOM_BAR) {
            CRect bar;
            child->GetWindowRect(&bar);
            ScreenToClient(&bar);
            // Only the placeholder's top edge counts; the bar spans the full client width and
            // reaches down to the bottom.
            m_bottomBar.SetRect(client.left, bar.top, client.right, client.bottom);
            child->ShowWindow(SW_HIDE);
        }

        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        const CString cls = child->GetClassName();
        CString text = child->GetWindowTextString();
        const DWORD style = child->GetStyle();
        const bool button = cls.CompareNoCase("Button") == 0;
        const bool checkBox =
            button && ((style & BS_TYPEMASK) == BS_CHECKBOX || (style & BS_TYPEMASK) == BS_AUTOCHECKBOX);
        // What stands in an edit or combo box is content and no label, so it neither widens the
        // control nor is written back in translation.
        const bool editLike = cls.CompareNoCase("ComboBox") == 0 || cls.CompareNoCase("edit") == 0;
        // The help panel's text is already in the interface language; a second lookup would search
        // the table for a translated text.
        if (translate && !translated)
            text = GetSprachTabelle().Translate(text, GetSprachIndex());

        // The height test picks controls of a single text line: with a text height of 16 the bound
        // is 28, so a control 27 pixels high may be widened and one of 28 is taken to have room
        // for wrapping.
        if (!m_embedded && r.Height() < tm.tmHeight * 7 / 4 && (checkBox || !text.IsEmpty()) && !editLike) {
            const CString plain = WithoutWideningTags(text);
            // One digit's width is added as reserve. A check box also needs its square, as wide as
            // a line is high, and a gap of two average characters. With a text of 100, a digit of
            // 7, a height of 16 and an average of 6 that makes 107 + 16 + 12 = 135 pixels; without
            // a text 16 are enough.
            int need = plain.IsEmpty() ? 0 : dc.GetTextExtent(plain).cx + dc.GetTextExtent(CString("0")).cx;
            if (checkBox)
                need += tm.tmHeight + (text.IsEmpty() ? 0 : 2 * tm.tmAveCharWidth);
            // Controls grow to the right and never shrink; the left edge stays where the template
            // put it.
            if (r.Width() < need)
                child->SetWindowPos(nullptr, 0, 0, need, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (translate && !editLike)
            child->SetWindowText(text);

        if (cls.CompareNoCase("Static") == 0) {
            const DWORD kind = style & SS_TYPEMASK;
            // The id -1 can also come back as its low 16 bits, 0xFFFF, so both forms are accepted.
            if (kind == SS_WHITEFRAME && (id == IDC_STATIC || id == 0xFFFF)) {
                AddRect(m_areaRects, r);
                child->ShowWindow(SW_HIDE);
            } else if (kind == SS_BITMAP && m_dpi > 100) {
                const HBITMAP hb = reinterpret_cast<HBITMAP>(child->SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
                CNewBitmapX scaled;   // the static keeps the picture it is given
                // The new height follows the screen: a picture 32 pixels high becomes 48 at 144
                // dpi. If there is no picture or a step fails, the static keeps what it has.
                if (hb && scaled.Attach(hb) && scaled.Scale(kTransparentColor, -1, scaled.GetSize().cy * m_dpi / 96))
                    child->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(scaled.GetSafeHandle()));
            }
        }
    }
}

// The old position of the text is taken first and everything is compared with it. The dialog
// grows, then the controls below move, then the text itself is enlarged, and finally the stored
// rectangles follow so that the background still matches the controls.
int CNewDialog::FitTextHeight(UINT id, int limit)
{
    CWnd* text = GetDlgItem(int(id));
    auto* markup = dynamic_cast<CHtmlTextCtrl*>(text);
    auto* view = dynamic_cast<CNewHtmlCtrl*>(text);
    if (!markup && !view)
        return 0;
    CRect r;
    text->GetWindowRect(&r);
    ScreenToClient(&r);
    // The text view keeps half a line free below its last line.
    int missing = 0;
    // The mark-up control is compared by its window height, the text view by its client height.
    // With a content of 200, a line of 16 and a client height of 150 the view lacks 200 + 8 - 150
    // = 58 pixels.
    if (markup) {
        missing = markup->GetNeededHeight() - r.Height();
    } else {
        TEXTMETRIC tm{};
        GetUiTextMetrics(&tm, 90);
        CRect client;
        view->GetClientRect(&client);
        missing = view->GetContentHeight() + tm.tmHeight / 2 - client.Height();
    }
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CRect window;
    GetWindowRect(&window);
    // The smallest of the three wins. With 300 missing, a limit of 250 and a window of 900 on a
    // free height of 1040 the dialog grows by 140. A negative value means that the text fits or
    // the window is already too tall.
    const int d = std::min({missing, limit, int(work.Height()) - window.Height()});
    if (d <= 0)
        return 0;
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CWnd* child = CWnd::FromHandle(h);
        CRect c;
        child->GetWindowRect(&c);
        ScreenToClient(&c);
        // r.bottom is still the old lower edge. A control that begins above it, for example beside
        // the text, stays in place.
        if (child != text && c.top >= r.bottom)
            child->SetWindowPos(nullptr, c.left, c.top + d, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    text->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + d, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_bottomBar.IsRectEmpty())
        m_bottomBar.OffsetRect(0, d);
    // A content area that ends above the text's lower edge is untouched, one that begins below it
    // moves as a whole, and one around the text is only stretched downwards.
    if (!m_contentArea.IsRectEmpty() && m_contentArea.bottom >= r.bottom) {
        if (m_contentArea.top >= r.bottom)
            m_contentArea.top += d;
        m_contentArea.bottom += d;
    }
    Invalidate();
    return d;
}

// Works like FitTextHeight, turned to the horizontal: the old rectangle decides which controls
// move or widen, and the stored rectangles are adjusted at the end.
int CNewDialog::FitTextWidth(UINT id, int limit)
{
    auto* view = dynamic_cast<CNewHtmlCtrl*>(GetDlgItem(int(id)));
    if (!view)
        return 0;
    CRect client;
    view->GetClientRect(&client);
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CRect window;
    GetWindowRect(&window);
    // A result of zero or less, from words that fit, an exhausted limit or a window as wide as the
    // free area, changes nothing.
    const int d = std::min({view->GetUnbrokenWidth() - client.Width(), limit, int(work.Width()) - window.Width()});
    if (d <= 0)
        return 0;
    CRect r;
    view->GetWindowRect(&r);
    ScreenToClient(&r);
    SetWindowPos(nullptr, 0, 0, window.Width() + d, window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Buttons at the right keep their place against the right edge; links
    // and lines across the text's width stay as wide as the text.
    const int middle = r.CenterPoint().x;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CWnd* child = CWnd::FromHandle(h);
        if (child == view)
            continue;
        CRect c;
        child->GetWindowRect(&c);
        ScreenToClient(&c);
        // With a view from 10 to 410 the middle is 210: a button at 300 moves right, a line from
        // 10 to 410 widens, and a label from 10 to 150 matches neither test and stays.
        if (c.left >= middle)
            child->SetWindowPos(nullptr, c.left + d, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        else if (c.left <= r.left && c.right >= r.right)
            child->SetWindowPos(nullptr, 0, 0, c.Width() + d, c.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    view->SetWindowPos(nullptr, 0, 0, r.Width() + d, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_bottomBar.IsRectEmpty())
        m_bottomBar.right += d;
    if (!m_contentArea.IsRectEmpty() && m_contentArea.right >= r.right)
        m_contentArea.right += d;
    Invalidate();
    return d;
}

CSize CNewDialog::FitTextView(UINT id)
{
    const int limit = DpiScale(250);
    // The width has to come first: a wider view can break its text into fewer lines, and the
    // height is measured on the result.
    const int wider = FitTextWidth(id, limit);
    return CSize(wider, FitTextHeight(id, limit));
}

void CNewDialog::DrawBackground(CDC* dc, const RECT& clip)
{
    if (!dc)
        return;
    CBackgroundScope scope(*dc, clip, m_frameColor, m_areaColor);
    CRect client;
    GetClientRect(&client);
    if (!m_areaRects.IsEmpty()) {
        // Surround and boxes are composed in memory and copied in one go, so the bare surround
        // does not flash up under the boxes. mem ends before scope does, whose pen and brush are
        // selected in it.
        CBitmapDC mem(dc, client.Width(), client.Height());
        mem.FillSolidRect(&client, m_surroundColor);
        mem.SelectObject(&scope.pen);
        mem.SelectObject(&scope.brush);
        for (const CRect& r : m_areaRects)
            mem.RoundRect(&r, CPoint(5, 5));
        mem.BlitTo(dc, 0, 0);

    } else {
        dc->FillSolidRect(&client, m_areaColor);
    }
    // Drawn last, since either fill above would cover this one-pixel line on the bar's upper edge.
    if (!m_bottomBar.IsRectEmpty())
        dc->FillSolidRect(m_bottomBar.left, m_bottomBar.top, m_bottomBar.Width(), 1, m_frameColor);
}

BOOL CNewDialog::OnEraseBkgnd(CDC* pDC)
{
    DrawBackground(pDC, CRect());
    // TRUE reports the background as erased, so nothing else is painted over it.
    return TRUE;
}

LRESULT CNewDialog::OnPaintBackground(WPARAM, LPARAM lParam) { return PaintBackgroundNow(*this, lParam); }

void CNewDialog::DrawStatic(LPDRAWITEMSTRUCT dis)
{
    CWnd* item = CWnd::FromHandle(dis->hwndItem);
    if (!item)
        return;
    LOGFONT lf;
    // The same test as in OnInitDialog, so statics are drawn in the font the dialog was given. If
    // that font has no handle, the interface font steps in.
    CFont* font = UsesOwnFont() ? &m_ownFont : GetFont();
    if (font && font->GetSafeHandle())
        font->GetLogFont(&lf);
    else
        GetUiLogFont(&lf, 90);
    CRect r(dis->rcItem);
    item->MapWindowPoints(this, &r);
    const CPoint topLeft = r.TopLeft();
    // The static's top left corner alone decides. Where both a content area and boxes exist, it
    // must lie in the content area and in one of the boxes to count as inside; where neither
    // exists, every static is inside.
    const bool outside = (!m_contentArea.IsRectEmpty() && !m_contentArea.PtInRect(topLeft)) ||
                         (!m_areaRects.IsEmpty() && HitTestRects(m_areaRects, topLeft.x, topLeft.y) < 0);
    COLORREF back = m_areaColor, text = m_insideTextColor;
    if (outside) {
        text = m_outsideTextColor;
        back = m_gradientSurround ? kTransparentBack : m_surroundColor;
    }
    // Comes after the choice of inside or outside, so a disabled static is grey in both places
    // while its back colour stays.
    if (!item->IsWindowEnabled())
        text = GetSysColor(COLOR_GRAYTEXT);
    CNewTextCtrl::DrawField(CDC::FromHandle(dis->hDC), item->GetWindowTextString(), back, text, 0, &lf, 0,
                            dis->rcItem);
}

void CNewDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT dis)
{
    // Menu items arrive here because the dialog is the window that owns the menu. Without a
    // current CMetroMenu they fall through to the base class.
    if (dis && dis->CtlType == ODT_MENU) {
        if (CMetroMenu* menu = CMetroMenu::GetCurrent()) {
            menu->DrawItem(dis);
            return;
        }
    }
    if (dis && dis->CtlType == ODT_STATIC) {
        DrawStatic(dis);
        return;
    }
    CDialog::OnDrawItem(nIDCtl, dis);
}

void CNewDialog::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis)
{
    // Must follow the same choice as OnDrawItem, so that the object that draws an item has also
    // measured it.
    if (mis && mis->CtlType == ODT_MENU) {
        if (CMetroMenu* menu = CMetroMenu::GetCurrent()) {
            menu->MeasureItem(mis);
            return;
        }
    }
    // Report lists of the record-list design all get the record list's row height.
    if (mis && mis->CtlType == ODT_LISTVIEW && m_replaceLists && GetDesignFlag(1) == 2) {
        mis->itemHeight = UINT(CNewListCtrl6::ComputeRowMetrics());
        return;
    }
    CDialog::OnMeasureItem(nIDCtl, mis);
}

// The base class runs first because its brush is the answer wherever no rule below applies. The
// rules are ordered: the flat design overrides everything, then only the focused control is
// coloured, and there the error colour goes before the focus colour.
HBRUSH CNewDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (!pWnd || !pDC)
        return brush;
    const bool focused = pWnd->GetSafeHwnd() && pWnd->GetSafeHwnd() == ::GetFocus();
    if (GetDesignFlag(14)) {
        // The brush is a member because the control paints with it after this call has returned.
        // It is made once, so m_areaColor has to be final before the first control asks for its
        // colours.
        if (!m_flatBrush.GetSafeHandle())
            m_flatBrush.CreateSolidBrush(m_areaColor);
        pDC->SetBkColor(m_areaColor);
        pDC->SetTextColor(focused ? RGB(10, 10, 10) : RGB(60, 60, 60));
        return static_cast<HBRUSH>(m_flatBrush.GetSafeHandle());
    }
    // Controls without the focus, and those with style bit 0x4 set, keep the base class's brush.
    if (!focused || (pWnd->GetStyle() & 0x4))
        return brush;
    // Id 0 stands for no faulty field.
    if (m_errorCtrlId != 0 && pWnd->GetDlgCtrlID() == m_errorCtrlId) {
        if (!m_errorBrush.GetSafeHandle())
            m_errorBrush.CreateSolidBrush(RGB(255, 214, 214));
        pDC->SetBkColor(RGB(255, 214, 214));
        return static_cast<HBRUSH>(m_errorBrush.GetSafeHandle());
    }
    const COLORREF focus = GetDesignColor(63);
    // White as the design's focus colour means that the focused field is not highlighted.
    if (focus == RGB(255, 255, 255))
        return brush;
    if (!m_focusBrush.GetSafeHandle())
        m_focusBrush.CreateSolidBrush(focus);
    // Text is drawn on the DC's background colour, so it has to equal the brush; otherwise the
    // letters would stand on strips of another colour.
    pDC->SetBkColor(focus);
    return static_cast<HBRUSH>(m_focusBrush.GetSafeHandle());
}

void CNewDialog::OnDestroy()
{
    if (m_pushedDimming) {
        // Cleared before the call, so one push is matched by at most one pop.
        m_pushedDimming = false;
        CDarkWnd::Pop();
    }
    CDialog::OnDestroy();
}

BOOL CNewDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // A non-zero lParam means that a control sent the notification, not a menu or an accelerator.
    // The control id doubles as the id of its help string, hence the range.
    if (m_hasHelpPanel && !m_helpTextFixed && lParam != 0 && id >= 1000 && id <= 1999 &&
        (code == EN_SETFOCUS || code == CBN_SETFOCUS)) {
        CString text;
        LoadStringTranslated(text, id);
        // The hook sees the loaded string and may replace or empty it; with an empty result the
        // panel keeps the text shown before.
        GetHelpText(id, &text);
        if (!text.IsEmpty() && m_helpCtrl.GetSafeHwnd()) {
            m_helpCtrl.SetWindowText(text);
            m_helpCtrl.Invalidate();
        }
    }
    // BN_CLICKED is 0, which is also the code Escape arrives with, so both ways of cancelling
    // pass.
    if (id != IDCANCEL || code != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    // The handle is copied because the base call may end the dialog and delete this object.
    // IsWindow on the copy is therefore asked first, and members are touched only if the window
    // still exists.
    const HWND self = m_hWnd;
    // Set before the base call, since closing the window can take the focus from a field and send
    // its kill-focus notification while that call runs.
    m_cancelling = true;
    const BOOL done = CDialog::OnCommand(wParam, lParam);
    // A dialog that refused to be cancelled reads its fields again; one
    // that ended (hidden now, or gone with its object) stays cancelled.
    if (::IsWindow(self) && IsWindowVisible())
        m_cancelling = false;
    return done;
}

BOOL CNewDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (nCode == EN_KILLFOCUS || nCode == CBN_KILLFOCUS) {
        // A press on Cancel takes the focus before its click; Tab onto it
        // leaves the field as any other field does.
        const HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        // The flag is not yet set between the mouse press and the click, so that moment is
        // recognised by the focus on the button. TRUE counts as handled, and no kill-focus entry
        // of the dialog's map is run.
        if (m_cancelling || (cancel && ::GetFocus() == cancel && IsFocusMovedByMouse()))
            return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CNewDialog::TakeLeftField(int nIDC)
{
    if (!UpdateField(nIDC, TRUE))
        return FALSE;
    // Reached only after a successful read; writing back earlier would overwrite a refused text
    // that the user has yet to correct.
    UpdateField(nIDC, FALSE);
    return TRUE;
}

void CNewDialog::OnToggleHelp()
{
    // The setting is changed first, because LayoutHelpPanel reads it to choose the state.
    SetShowHelp(GetShowHelp() ? 0 : 1);
    LayoutHelpPanel();
}

void CNewDialog::LayoutHelpPanel()
{
    if (!m_helpCtrl.GetSafeHwnd())
        return;
    const bool collapsed = GetShowHelp() == 0;
    int collapsedWidth = 20, unused = 0;
    // The function scales a pair in place; the second value is a dummy.
    DpiScaleSize(collapsedWidth, unused);
    // Computed from the stored expanded widths and not from the current ones, so repeated calls do
    // not add up. With a dialog of 600, a panel of 150 and a collapsed width of 20, collapsing
    // gives a panel of 20 and a dialog of 600 - 130 = 470.
    const int panelWidth = collapsed ? collapsedWidth : m_helpPanelWidth;
    const int dialogWidth = m_dialogWidth - (collapsed ? m_helpPanelWidth - collapsedWidth : 0);
    m_helpCtrl.m_collapsed = collapsed;
    CRect panel, dialog;
    m_helpCtrl.GetWindowRect(&panel);
    GetWindowRect(&dialog);
    const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
    // The order keeps the panel within the dialog: when collapsing the panel shrinks first, when
    // expanding the dialog makes room first.
    if (collapsed) {
        m_helpCtrl.SetWindowPos(nullptr, 0, 0, panelWidth, panel.Height(), flags);
        SetWindowPos(nullptr, 0, 0, dialogWidth, dialog.Height(), flags);
    } else {
        SetWindowPos(nullptr, 0, 0, dialogWidth, dialog.Height(), flags);
        m_helpCtrl.SetWindowPos(nullptr, 0, 0, panelWidth, panel.Height(), flags);
    }
    // Both size changes ran with SWP_NOREDRAW; dialog and children are painted here once, and at
    // once.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

namespace {

// Carries the asking dialog into the window enumeration and the matching handles out of it.
// Handles are stored because a dialog object may be gone by the time its turn comes.
struct OwnedSearch {
    CNewDialog* owner;
    std::vector<HWND> found;
};

// Returns TRUE in all cases so that the enumeration goes on. Windows without a permanent
// CNewDialog object are passed over, and only direct children by m_pParentWnd are collected;
// deeper levels are reached by the recursion in ForwardToOwnedDialogs.
BOOL CollectOwned(HWND h, LPARAM lParam)
{
    auto* search = reinterpret_cast<OwnedSearch*>(lParam);
    if (!::IsWindowVisible(h))
        return TRUE;
    auto* dlg = dynamic_cast<CNewDialog*>(CWnd::FromHandlePermanent(h));
    if (dlg && dlg != search->owner && dlg->m_pParentWnd == search->owner)
        search->found.push_back(h);
    return TRUE;
}

}  // namespace

// This base version takes no message itself: it asks the owned dialogs, and TRUE can come only
// from an override further down. Collecting first and calling afterwards keeps dialogs that open
// or close windows from disturbing the enumeration.
BOOL CNewDialog::ForwardToOwnedDialogs(UINT nID, XJsonValue* data)
{
    OwnedSearch search{this, {}};
    EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&search));
    for (HWND h : search.found) {
        // Asked again because a dialog called earlier in this loop may have closed or hidden this
        // one.
        if (!::IsWindowVisible(h))
            continue;
        auto* dlg = dynamic_cast<CNewDialog*>(CWnd::FromHandlePermanent(h));
        if (dlg && dlg->ForwardToOwnedDialogs(nID, data))
            return TRUE;
    }
    return FALSE;
}
