/*
 * Shows a row of command buttons inside one owner-drawn window and turns mouse and keyboard input
 * into commands or drop-down menus. AddButtons2 fills m_buttons, asks the command routing for the
 * states and calls Layout, which sets the rectangles that painting, hit tests and tooltips read
 * afterwards. m_hot, m_pressed and m_keyButton are indices into m_buttons, with -1 in the first
 * two for none. Plain commands are posted to the command window, while a button with a menu goes
 * through OpenButtonDropDown to ShowDropDown. SetColors derives the colours from one base colour
 * and remakes the image lists that depend on it.
 */
#include "controls/MetroBarCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/CommandBarPage.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/ImageLists.h"
#include "controls/MetroMenu.h"
#include "controls/UiFonts.h"
#include "controls/UiHelpers.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "resources/resource.h"

#include <algorithm>

namespace {

/// The themed strip whose symbols suit background \p c.
UINT StripFor(COLORREF c) { return GetLuminance(c) <= 220 ? kSymbolsDark : kSymbolsLight; }

/// The two lines of a command's string: the long text and the short name.
void CommandLines(UINT command, CString& first, CString& second)
{
    CString text;
    LoadStringTranslated(text, command);
    // "Print the list\nPrint" gives "Print the list" and "Print"; without a line break the whole
    // string is the first line and the second stays empty.
    const int nl = text.Find('\n');
    first = nl < 0 ? text : text.Left(nl);
    second = nl < 0 ? CString() : text.Mid(nl + 1);
}

}  // namespace

// ---- buttons ------------------------------------------------------------------------

int MetroBarButtonArray::Add(UINT command, UINT flags, UINT textOff)
{
    auto b = std::make_unique<MetroBarButton>();
    b->command = command;
    // Command 0 makes a separator: no text, no image, and no part in hit tests or key steps.
    b->isButton = command != 0;
    if (command) {
        CString text;
        LoadStringTranslated(text, command);
        const int nl = text.Find('\n');
        // The short name after the line break becomes the label. If the break is the first or last
        // character, the string is taken whole.
        if (nl > 0 && nl < text.GetLength() - 1)
            text = text.Mid(nl + 1);
        // With textOff 1 the label stays empty, which also makes UpdateToolTips prefer the short
        // name as the tip.
        if (textOff != 1)
            b->text = text;
    }
    b->image = command == 0 || (flags & kBarTextOnly) ? -1 : GetCommandImage(command);
    b->kind = int(flags & kBarKindMask);
    b->pageDrawnImage = (flags & kBarPageDrawnImage) != 0;
    b->dropDownArrow = (flags & kBarDropDownArrow) != 0;
    return Uni::BasicClassArrayT<MetroBarButton>::Add(std::move(b));
}

int MetroBarButtonArray::Find(UINT command) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i).command == command)
            return i;
    return -1;
}

// ---- command states ---------------------------------------------------------------------

CMetroBarCtrl* CMetroUI::Bar() const { return dynamic_cast<CMetroBarCtrl*>(m_pOther); }

// Keeps the base class's fields up to date and passes the state on to the bar, which Bar finds
// through m_pOther; UpdateCommandUI sets that pointer before it asks for states.
void CMetroUI::Enable(BOOL bOn)
{
    m_bEnableChanged = TRUE;
    m_bEnabled = bOn;
    if (CMetroBarCtrl* bar = Bar())
        bar->EnableButton(m_nID, bOn);
}

void CMetroUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    m_bCheckChanged = TRUE;
    if (CMetroBarCtrl* bar = Bar())
        bar->CheckButton(m_nID, nCheck);
}

// Left empty on purpose of the override: a handler that calls SetRadio changes nothing on the
// button.
void CMetroUI::SetRadio(BOOL) {}

void CMetroUI::SetText(LPCTSTR lpszText)
{
    CMetroBarCtrl* bar = Bar();
    if (!bar)
        return;
    MetroBarButton& b = bar->m_buttons.GetByCommand(m_nID);
    // The image is looked up again only for a button that has one, so a text-only button stays
    // without.
    if (b.image >= 0)
        b.image = GetCommandImage(m_nID);
    bar->SetButtonText(m_nID, lpszText);
}

// ---- the bar ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMetroBarCtrl, CButton)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CMetroBarCtrl::CMetroBarCtrl()
{
    // Margins follow the 9-point font, so the bar grows with the text size: a height of 24 gives
    // 24 / 4 = 6 outside and 24 / 6 = 4 inside, while a height of 15 is held at 3 for both.
    DpiScaleSize(m_imageWidth, m_imageHeight);
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, 90);
    m_outerMarginX = tm.tmAveCharWidth;
    m_outerMarginY = std::max(3, int(tm.tmHeight / 4));
    m_innerPaddingX = tm.tmAveCharWidth / 2;
    m_innerPaddingY = std::max(3, int(tm.tmHeight / 6));
    m_imageGap = tm.tmAveCharWidth;
    // No image list exists yet, so this call only computes colours; LoadImages builds the lists
    // later.
    SetColors(GetDesignColor(35));
}

CMetroBarCtrl::~CMetroBarCtrl() = default;

BOOL CMetroBarCtrl::LoadImages(UINT controlId, CWnd* parent)
{
    if (!parent || !SubclassDlgItem(controlId, parent))
        return FALSE;
    // A click on a command leaves the keys where the user works (the list
    // under the bar, a dialog's field), as a toolbar does, so that they are
    // there again when the command's dialog closes; F10 gives them to the bar.
    ModifyStyleEx(0, WS_EX_NOACTIVATE);
    // The window has to be attached before this point, because the tooltip is created as its child
    // tool. The arrows and symbols take the colours that SetColors has set by now.
    BuildArrowImages();
    RebuildImages();
    m_toolTip.Create(this, TTS_ALWAYSTIP);
    return TRUE;
}

void CMetroBarCtrl::BuildArrowImages()
{
    m_arrowImages.DeleteImageList();
    CNewBitmapX arrows;
    if (!arrows.LoadBitmap(IDB_DROPDOWN_ARROWS))
        return;
    // The arrow takes the colour of the texts, so it shows on light bars too.
    arrows.Recolor(m_baseColor, GetLuminance(m_baseColor) < 151 ? RGB(255, 255, 255) : RGB(20, 20, 20));
    const CSize s = arrows.GetSize();
    // The arrows are 16 pixels wide in the resource, so they must be counted before scaling: a
    // strip of 32 holds 2, and scaled to 48 it still holds 2 of 24 each, where 48 / 16 would give
    // 3.
    const int count = std::max(1, int(s.cx / 16));
    int w = s.cx, h = s.cy;
    DpiScaleSize(w, h);
    if (w != s.cx || h != s.cy)
        arrows.ScaleTransparent(w, h);
    const CSize scaled = arrows.GetSize();
    if (m_arrowImages.Create(std::max(1, int(scaled.cx / count)), int(scaled.cy), ILC_COLOR24 | ILC_MASK, count, 1))
        m_arrowImages.Add(&arrows, m_baseColor);
}

void CMetroBarCtrl::AddButtons(const CUIntArray& commands, const CUIntArray& flags, const CUIntArray& textOff)
{
    std::vector<ButtonRecord> records;
    // Where flags or textOff is shorter than commands, the missing entries count as 0.
    for (int i = 0; i < commands.GetSize(); ++i)
        records.push_back({commands[i], i < flags.GetSize() ? flags[i] : 0u, i < textOff.GetSize() ? textOff[i] : 0u, 0u});
    AddButtons2(records);
}

void CMetroBarCtrl::AddButtons2(const std::vector<ButtonRecord>& records)
{
    m_buttons.RemoveAll();
    // The old indices would point to other buttons or past the end. m_keyButton may stay, because
    // SetKeyButton, ActivateButton and DrawItem check it through NextButton before they use it.
    m_hot = m_pressed = -1;
    for (const ButtonRecord& r : records) {
        const int i = m_buttons.Add(r.command, r.flags, r.textOff);
        if (r.menuId)
            m_buttons.GetAt(i).menuId = r.menuId;
    }
    CCmdTarget* target = m_commandTarget ? m_commandTarget : AfxGetMainWnd();
    // The states come before Layout, so that the widths already take in labels which the update
    // handlers set.
    UpdateCommandUI(target);
    Layout();
}

void CMetroBarCtrl::SetButtonMenu(UINT command, UINT menuId) { m_buttons.GetByCommand(command).menuId = menuId; }

void CMetroBarCtrl::Repaint()
{
    if (!GetSafeHwnd())
        return;
    // Marks the window and paints it at once instead of waiting for the next paint message, so
    // callers compare old and new values first.
    Invalidate(TRUE);
    UpdateWindow();
}

void CMetroBarCtrl::EnableButton(UINT command, BOOL on)
{
    MetroBarButton& b = m_buttons.GetByCommand(command);
    const int value = on ? 1 : 0;
    // Update handlers report the same state over and over; returning here spares an immediate
    // repaint each time.
    if (b.enabled == value)
        return;
    b.enabled = value;
    Repaint();
}

void CMetroBarCtrl::CheckButton(UINT command, int state)
{
    MetroBarButton& b = m_buttons.GetByCommand(command);
    if (b.checked == state)
        return;
    b.checked = state;
    Repaint();
}

void CMetroBarCtrl::SetButtonText(UINT command, const char* text)
{
    const int i = m_buttons.Find(command);
    if (i < 0)
        return;
    MetroBarButton& b = m_buttons.GetAt(i);
    const CString value(text ? text : "");
    if (b.text == value)
        return;
    b.text = value;
    // A new label changes the button's width and so moves its neighbours, which is why the layout
    // comes before the repaint.
    Layout();
    Repaint();
}

void CMetroBarCtrl::ShowButton(UINT command, BOOL show)
{
    const int i = m_buttons.Find(command);
    const int value = show == 1 ? 1 : 0;
    if (i < 0 || m_buttons.GetAt(i).visible == value)
        return;
    m_buttons.GetAt(i).visible = value;
    // A separator directly behind the button shares its visibility, so hiding a button does not
    // leave its line standing alone. Both then get width 0 in Layout and the following buttons
    // move up.
    if (MetroBarButton* next = m_buttons.GetPtr(i + 1); next && next->command == 0)
        next->visible = value;
    Layout();
    Repaint();
}

void CMetroBarCtrl::UpdateCommandUI(CCmdTarget* target)
{
    CMetroUI ui;
    ui.m_pOther = this;
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        const MetroBarButton& b = m_buttons.GetAt(i);
        if (b.command == 0 || b.command >= 0xFFFF || !b.isButton)
            continue;
        ui.m_nID = b.command;
        ui.m_nIndex = UINT(i);
        // One object serves all buttons, so a continue request left by one command's handler must
        // not carry over to the next.
        ui.m_bContinueRouting = FALSE;
        // The bar's own handlers are asked first; only a command they do not take goes to the
        // target. FALSE in DoUpdate leaves a button without any handler as it is instead of
        // disabling it.
        if (GetSafeHwnd() && OnCmdMsg(b.command, int(CN_UPDATE_COMMAND_UI), &ui, nullptr))
            continue;
        ui.DoUpdate(target, FALSE);
    }
}

void CMetroBarCtrl::SetColors(COLORREF c)
{
    const int l = GetLuminance(c);
    m_baseColor = c;
    // Above luminance 220 the bar counts as light, and the hover colour is made darker by 50;
    // otherwise it is made lighter by 50, so it stands out either way.
    m_hoverColor = AddToColor(c, l > 220 ? -50 : 50);
    m_disabledTextColor = l < 221 ? AddToColor(c, 70) : RGB(190, 190, 190);
    m_separatorColor = l < 221 ? AddToColor(c, 50) : GetDesignColor(2);
    // On darker bars each channel drops by 10 but not below 0: (5, 40, 200) gives (0, 30, 190).
    m_pressedBorderColor = l < 221 ? RGB(std::max(0, GetRValue(c) - 10), std::max(0, GetGValue(c) - 10),
                                         std::max(0, GetBValue(c) - 10))
                                   : AddToColor(m_separatorColor, -20);
    // Only lists that already exist are remade, so colours can be set before LoadImages has run.
    if (m_normalImages.GetSafeHandle() || m_hotImages.GetSafeHandle() || m_disabledImages.GetSafeHandle())
        RebuildImages();
    if (m_arrowImages.GetSafeHandle())
        BuildArrowImages();
}

void CMetroBarCtrl::RebuildImages()
{
    // Each list is made for the background it is drawn on, so the normal and the hover state need
    // one of their own, and both must be remade when the colours change.
    CreateThemedImageList(m_normalImages, StripFor(m_baseColor), m_baseColor, m_imageHeight);
    CreateThemedImageList(m_hotImages, StripFor(m_hoverColor), m_hoverColor, m_imageHeight);
    m_disabledImages.DeleteImageList();
    CNewBitmapX strip;
    if (!strip.LoadThemed(StripFor(m_baseColor), m_baseColor, m_disabledTextColor))
        return;
    if (strip.GetSize().cy != m_imageHeight)
        strip.Scale(m_baseColor, -1, m_imageHeight);
    const CSize s = strip.GetSize();
    // The strip's width tells how many images it holds: 320 pixels at an image width of 16 make
    // 20.
    if (m_disabledImages.Create(m_imageWidth, m_imageHeight, ILC_COLOR24 | ILC_MASK,
                                m_imageWidth > 0 ? int(s.cx / m_imageWidth) : 1, 1))
        m_disabledImages.Add(&strip, kTransparentColor);
}

CSize CMetroBarCtrl::GetButtonSize()
{
    static int s_textHeight = 0;   // tmHeight * 4 / 3 of the 9-point font, measured once
    // A left width of 0 means that the height has to be computed again; Layout sets it to 0 for
    // that. With images of 24, a font height of 15 (15 * 4 / 3 = 20) and margins of 3 and 3, the
    // height is 24 + 2 * 6 = 36.
    if (m_leftWidth == 0) {
        if (s_textHeight == 0) {
            TEXTMETRIC tm;
            GetUiTextMetrics(&tm, 90);
            s_textHeight = int(tm.tmHeight) * 4 / 3;
        }
        m_buttonHeight = std::max(m_imageHeight, s_textHeight) + 2 * (m_innerPaddingY + m_outerMarginY);
    }
    return CSize(m_leftWidth, m_buttonHeight);
}

CSize CMetroBarCtrl::Layout()
{
    // A memory device context measures the texts, so the layout also works while the bar has no
    // window.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    CreateUiPointFont(font, m_fontSize);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    int rightWidth = 0;
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        MetroBarButton& b = m_buttons.GetAt(i);
        if (!b.visible) {
            b.width = 0;
        } else if (!b.isButton) {
            b.width = tm.tmAveCharWidth;
        } else {
            const bool text = m_showTexts && !b.text.IsEmpty();
            const bool image = b.image >= 0 || b.pageDrawnImage;
            // A text of 60 with an image of 16, a gap of 6, inner padding 3 and outer margin 6
            // gives 60 + 22 + 18 = 100. DrawButton steps through the same parts from the left, so
            // a change here needs the same change there.
            int w = text ? int(dc.GetTextExtent(b.text).cx) : 0;
            if (image)
                w += m_imageWidth + (text ? m_imageGap : 0);
            w += 2 * (m_innerPaddingX + m_outerMarginX);
            if (b.dropDownArrow)
                w += DpiScale(20);
            b.width = w;
        }
        if (b.kind == int(kBarRightGroup))
            rightWidth += b.width;
    }
    // Makes GetButtonSize compute the height anew instead of returning the kept one.
    m_leftWidth = 0;
    const int height = GetButtonSize().cy;
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    // The right group's start depends on its total width, hence the separate first pass: in a
    // client width of 800, right-hand buttons of 60 and 40 begin at 700. Within each group the
    // buttons keep their order from left to right.
    int left = 0, right = client.Width() - rightWidth;
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        MetroBarButton& b = m_buttons.GetAt(i);
        int& x = b.kind == int(kBarRightGroup) ? right : left;
        b.rect.SetRect(x, 0, x + b.width, height);
        x += b.width;
    }
    UpdateToolTips();
    m_leftWidth = left;
    m_buttonHeight = height;
    return CSize(left, height);
}

int CMetroBarCtrl::HitTest(CPoint point) const
{
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        const MetroBarButton& b = m_buttons.GetAt(i);
        // A hidden button has an empty rectangle and cannot be hit. A separator or disabled button
        // gives -1 like the free area, so it takes neither hover nor press.
        if (b.rect.PtInRect(point))
            return b.isButton && b.enabled ? i : -1;
    }
    return -1;
}

void CMetroBarCtrl::UpdateToolTips()
{
    if (!m_toolTip.IsCreated())
        return;
    // Each tool is registered with a button's rectangle, so all of them are replaced whenever
    // Layout has moved the buttons; the tips are switched off meanwhile.
    m_toolTip.Activate(FALSE);
    m_toolTip.DelAllTools();
    UINT number = 1;
    for (int i = 0; i < m_buttons.GetSize(); ++i) {
        const MetroBarButton& b = m_buttons.GetAt(i);
        if (!b.isButton)
            continue;
        CString first, second;
        CommandLines(b.command, first, second);
        // A labelled button gets the long text as its tip, since the short name is already on it;
        // a symbol without a label gets the short name.
        const CString& tip = !b.text.IsEmpty() || (first.IsEmpty() && second.IsEmpty()) ? first : second;
        if (!tip.IsEmpty() && m_toolTip.AddTool(this, tip, &b.rect, number))
            ++number;
    }
    m_toolTip.Activate(TRUE);
}

BOOL CMetroBarCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (m_toolTip.IsCreated())
        m_toolTip.RelayEvent(pMsg);
    // Only keys meant for the bar itself are handled, and combinations with Ctrl go on to the base
    // class. Handled keys return TRUE, so the usual dialog navigation does not act on them too.
    if (pMsg->message != WM_KEYDOWN || pMsg->hwnd != m_hWnd || GetKeyState(VK_CONTROL) < 0)
        return CButton::PreTranslateMessage(pMsg);
    switch (pMsg->wParam) {
    case VK_RIGHT:
    // Shift turns the direction round, for Tab and for the right arrow alike.
    case VK_TAB: SetKeyButton(NextButton(m_keyButton, GetKeyState(VK_SHIFT) < 0 ? -1 : 1)); return TRUE;
    case VK_LEFT: SetKeyButton(NextButton(m_keyButton, -1)); return TRUE;
    case VK_HOME: SetKeyButton(NextButton(-1, 1)); return TRUE;
    // Starts one past the last index, so the step back can land on the last button.
    case VK_END: SetKeyButton(NextButton(m_buttons.GetSize(), -1)); return TRUE;
    case VK_RETURN:
    case VK_SPACE:
    case VK_DOWN: ActivateButton(m_keyButton); return TRUE;
    case VK_ESCAPE:
        // Back to the page, as leaving a menu bar returns to the window.
        if (CWnd* page = GetShownBarPage(); page && page->GetSafeHwnd()) {
            CWnd* first = page->GetNextDlgTabItem(nullptr);
            (first ? first : page)->SetFocus();
        }
        return TRUE;
    default: return CButton::PreTranslateMessage(pMsg);
    }
}

int CMetroBarCtrl::NextButton(int from, int step) const
{
    // Separators, disabled and hidden buttons are passed over, so a key step lands on a button
    // that can be used.
    return NextUsableIndex(from, step, m_buttons.GetSize(), [this](int i) {
        const MetroBarButton& b = m_buttons.GetAt(i);
        return b.isButton && b.enabled && b.visible && b.command;
    });
}

bool CMetroBarCtrl::SetKeyButton(int index)
{
    // A step forward from index - 1 lands on index only if that button is usable, so this one test
    // covers separators, disabled and hidden buttons. The negative check comes first because
    // NextButton(-1, 1) may be what supplied the index.
    if (index < 0 || NextButton(index - 1, 1) != index)
        return false;
    m_keyButton = index;
    Repaint();
    return true;
}

void CMetroBarCtrl::ActivateButton(int index)
{
    // The button may have been disabled or hidden since it was chosen by key, so it is tested
    // again.
    if (index < 0 || NextButton(index - 1, 1) != index)
        return;
    const MetroBarButton& b = m_buttons.GetAt(index);
    if (b.menuId) {
        OpenButtonDropDown(index);
        return;
    }
    // Posted rather than sent: the command runs after this method has returned, so a command that
    // refills the bar does not pull m_buttons away under it.
    if (CWnd* target = GetCommandWindow())
        target->PostMessage(WM_COMMAND, WPARAM(b.command), 0);
}

void CMetroBarCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CButton::OnSetFocus(pOldWnd);
    // The button last reached by key is kept if it is still usable; otherwise the first usable one
    // takes its place.
    if (!SetKeyButton(m_keyButton))
        SetKeyButton(NextButton(-1, 1));
    Repaint();
}

void CMetroBarCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    Repaint();
}

CWnd* CMetroBarCtrl::GetCommandWindow() const
{
    // An explicit target counts only while it has a window; without one the commands go to the
    // top-level window.
    if (m_commandTarget && m_commandTarget->GetSafeHwnd())
        return m_commandTarget;
    return GetTopLevelParent();
}

// ---- painting -------------------------------------------------------------------------------

void CMetroBarCtrl::FillBackground(CDC& dc, const CRect& rect) const
{
    if (GetDesignFlag(9))
        FillGradientRect(&dc, m_baseColor, 1, rect.left, rect.top, rect.right, rect.bottom);
    else
        dc.FillSolidRect(&rect, m_baseColor);
}

void CMetroBarCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* target = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Everything is drawn into a bitmap and copied in one step, so the frequent repaints do not
    // flicker.
    CBitmapDC mem(target, client.Width(), client.Height());
    FillBackground(mem, client);
    CFont font;
    CreateUiPointFont(font, m_fontSize);
    mem.SelectObject(&font);
    mem.SetBkMode(TRANSPARENT);
    for (int i = 0; i < m_buttons.GetSize(); ++i)
        if (m_buttons.GetAt(i).visible)
            DrawButton(mem, i);
    // The frame appears only while the bar has the focus and the key button is usable; the same
    // test as in SetKeyButton guards against an index left over from an earlier set of buttons.
    if ((dis->itemState & ODS_FOCUS) && NextButton(m_keyButton - 1, 1) == m_keyButton && m_keyButton >= 0) {
        CRect frame = m_buttons.GetAt(m_keyButton).rect;
        frame.DeflateRect(m_innerPaddingX, m_innerPaddingY);
        DrawFocusFrame(&mem, frame, m_baseColor);
    }
    mem.BlitTo(target, 0, 0);
}

void CMetroBarCtrl::DrawButton(CDC& dc, int index)
{
    const MetroBarButton& b = m_buttons.GetAt(index);
    const CRect r = b.rect;
    if (!b.isButton) {
        CPen pen(PS_SOLID, 1, m_separatorColor);
        CGdiObject* old = dc.SelectObject(&pen);
        const int x = (r.left + r.right) / 2;
        dc.MoveTo(x, r.top + m_innerPaddingY + 1);
        dc.LineTo(x, r.bottom - m_innerPaddingY - 1);
        dc.SelectObject(old);
        return;
    }
    // A checked button looks like a pressed one, which is also how ShowDropDown marks the button
    // while its menu is open.
    const bool pressed = index == m_pressed || b.checked;
    // While one button is held down, no other lights up under the mouse.
    const bool hot = m_pressed < 0 && index == m_hot;
    const COLORREF back = hot || pressed ? m_hoverColor : m_baseColor;
    int x = r.left + m_innerPaddingX + m_outerMarginX;
    CRect box = r;
    box.DeflateRect(m_innerPaddingX, m_innerPaddingY);
    CBrush hover(m_hoverColor);
    CPen separator(PS_SOLID, 1, m_separatorColor);
    if (pressed) {
        CPen border(PS_SOLID, 1, m_pressedBorderColor);
        CGdiObject* oldPen = dc.SelectObject(&border);
        CGdiObject* oldBrush = dc.SelectObject(&hover);
        // The fill with the darker border lies one pixel inside the box at the left and top; the
        // outline in the separator colour is then drawn round it with no fill, so it does not
        // cover the first.
        dc.RoundRect(box.left + 1, box.top + 1, box.right, box.bottom, 5, 5);
        dc.SelectObject(&separator);
        dc.SelectStockObject(NULL_BRUSH);
        dc.RoundRect(&box, CPoint(5, 5));
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        // The contents move one pixel to the right, so that the button looks pushed in.
        ++x;
    } else if (hot) {
        CGdiObject* oldPen = dc.SelectObject(&separator);
        CGdiObject* oldBrush = dc.SelectObject(&hover);
        dc.RoundRect(&box, CPoint(5, 5));
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
    }
    if (b.image >= 0 || b.pageDrawnImage) {
        // Centres the image: a height of 36 and an image of 24 give an offset of 6. An image
        // taller than the button starts at its top edge.
        const int y = std::max(int(r.top), int(r.top + (r.Height() - m_imageHeight) / 2));
        bool drawn = false;
        if (b.pageDrawnImage) {
            if (auto* page = dynamic_cast<CCommandBarPage*>(GetShownBarPage()))
                drawn = page->DrawBarButtonImage(&dc, CRect(x, y, x + m_imageWidth, y + m_imageHeight), back, b);
        }
        // When the page declines to draw, the command's own image stands in, if it has one.
        if (!drawn && b.image >= 0) {
            CImageList& list = hot || pressed ? m_hotImages : b.enabled ? m_normalImages : m_disabledImages;
            if (list.GetSafeHandle()) {
                // ILD_NORMAL fills the masked pixels with the list's background colour, so that
                // has to match what was just painted behind the image.
                list.SetBkColor(back);
                list.Draw(&dc, b.image, CPoint(x, y), ILD_NORMAL);
            }
        }
        x += m_imageWidth + m_imageGap;
    }
    if (m_showTexts && !b.text.IsEmpty()) {
        dc.SetTextColor(!b.enabled ? m_disabledTextColor : GetLuminance(back) < 151 ? RGB(255, 255, 255) : RGB(20, 20, 20));
        CRect tr(x, r.top, r.right, r.bottom);
        dc.DrawText(b.text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (b.dropDownArrow && m_arrowImages.GetSafeHandle())
        m_arrowImages.Draw(&dc, 0,
                           CPoint(r.right - DpiScale(16) - m_innerPaddingX - m_outerMarginX,
                                  r.top + m_innerPaddingY + m_outerMarginY + DpiScale(7)),
                           ILD_TRANSPARENT);
}

// ---- mouse --------------------------------------------------------------------------------------

void CMetroBarCtrl::OnSize(UINT nType, int cx, int cy)
{
    CButton::OnSize(nType, cx, cy);
    // The right group is placed from the client width, so each new size needs new rectangles.
    Layout();
}

void CMetroBarCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // The tooltip needs a whole message, so one is put together from the handler's arguments.
    MSG msg;
    msg.hwnd = GetSafeHwnd();
    msg.message = WM_MOUSEMOVE;
    msg.wParam = nFlags;
    msg.lParam = MAKELPARAM(point.x, point.y);
    if (m_toolTip.IsCreated())
        m_toolTip.RelayEvent(&msg);
    const int hit = HitTest(point);
    if (hit != m_hot) {
        m_hot = hit;
        Repaint();
    }
    if (hit < 0) {
        // The capture held for hovering is given up once the mouse is off the buttons. During a
        // press it stays, so that the release reaches the bar wherever it happens.
        if (m_captured && m_pressed < 0) {
            m_captured = 0;
            if (GetCapture() == this)
                ReleaseCapture();
        }
    } else if (!m_captured) {
        // With the capture the bar also hears the move that leaves its window, and can then take
        // the hover colour away.
        SetCapture();
        m_captured = 1;
    }
    CButton::OnMouseMove(nFlags, point);
}

void CMetroBarCtrl::OnMouseLeave()
{
    // Where the window system gives no captured moves, the leave message ends the hover.
    if (m_pressed < 0 && m_hot >= 0) {
        m_hot = -1;
        Repaint();
    }
    if (m_pressed < 0 && m_captured) {
        m_captured = 0;
        if (GetCapture() == this)
            ReleaseCapture();
    }
    CButton::OnMouseLeave();
}

void CMetroBarCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int hit = HitTest(point);
    if (hit < 0) {
        CButton::OnLButtonDown(nFlags, point);
        return;
    }
    const MetroBarButton& b = m_buttons.GetAt(hit);
    // A plain button acts on release, so the press is only noted here; a button with a menu opens
    // it on the press already.
    if (!b.menuId) {
        m_pressed = m_hot = hit;
        Repaint();
        SetCapture();
        m_captured = 1;
        CButton::OnLButtonDown(nFlags, point);
        return;
    }
    OpenButtonDropDown(hit);
}

void CMetroBarCtrl::OpenButtonDropDown(int index)
{
    // ShowDropDown keeps the command in m_openDropDown while the menu is up, so a second request
    // in that time is dropped.
    if (m_openDropDown)
        return;
    const MetroBarButton& b = m_buttons.GetAt(index);
    m_pressed = m_hot = -1;
    // Command and window handle are copied, because the bar may be refilled or destroyed while the
    // menu is open.
    const UINT command = b.command;
    const HWND self = GetSafeHwnd();
    CWnd* main = AfxGetMainWnd();
    // The main window's bar reports the drop-down as a toolbar notification, which
    // HandleDropDownNotify turns back into ShowDropDown; a bar under another control id shows its
    // menu directly.
    if (GetDlgCtrlID() == IDC_METROBAR_PAGE) {
        NMTOOLBAR nm;
        nm.hdr.hwndFrom = self;
        nm.hdr.idFrom = UINT_PTR(IDC_METROBAR_PAGE);
        nm.hdr.code = TBN_DROPDOWN;
        nm.iItem = int(command);
        nm.rcButton = b.rect;
        if (main)
            main->SendMessage(WM_NOTIFY, WPARAM(IDC_METROBAR_PAGE), reinterpret_cast<LPARAM>(&nm));
    } else {
        ShowDropDown(command, main ? main : GetTopLevelParent());
    }
    // Only the local handle is used for this test, since the object may be gone along with its
    // window.
    if (!::IsWindow(self))
        return;
    m_captured = GetCapture() == this;   // the menu took the mouse while it was open
    Repaint();
}

void CMetroBarCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_openDropDown = 0;
    const int hit = HitTest(point);
    // The command goes out only if the button is released where it was pressed, so dragging the
    // mouse off it cancels the click.
    if (m_pressed >= 0 && hit == m_pressed) {
        const MetroBarButton& b = m_buttons.GetAt(m_pressed);
        if (b.command && !b.menuId)
            if (CWnd* target = GetCommandWindow())
                target->PostMessage(WM_COMMAND, WPARAM(b.command), 0);
    }
    m_pressed = -1;
    m_hot = hit;
    Repaint();
    CButton::OnLButtonUp(nFlags, point);
    if (hit < 0) {
        m_captured = 0;
        if (GetCapture() == this)
            ReleaseCapture();
    } else if (GetCapture() != this) {
        SetCapture();
        m_captured = 1;
    }
}

// ---- drop-downs ---------------------------------------------------------------------------------

void CMetroBarCtrl::ShowDropDown(UINT command, CWnd* owner)
{
    const int i = m_buttons.Find(command);
    if (i < 0 || !m_buttons.GetAt(i).menuId || !GetSafeHwnd())
        return;
    const MetroBarButton button = m_buttons.GetAt(i);   // a copy: the page may change the bar
    CRect screen = button.rect;
    ClientToScreen(&screen);
    // Set before the menu opens, since the menu runs its own message loop inside the calls below
    // and presses can arrive meanwhile.
    m_openDropDown = command;
    CheckButton(command, 1);
    UINT flags = TPM_LEFTBUTTON;
    int x = screen.left;
    // At the right end the menu lines up with the button's right edge and extends to the left.
    if (button.kind == int(kBarRightGroup)) {
        flags |= TPM_RIGHTALIGN;
        x = screen.right;
    }
    const int y = screen.bottom;
    const HWND self = GetSafeHwnd();
    // This value stands for a menu that the shown page builds and runs itself; other ids are
    // loaded as menu resources, and their first sub-menu is shown.
    if (button.menuId == kPageDropDownMenu) {
        if (auto* page = dynamic_cast<CCommandBarPage*>(GetShownBarPage()))
            page->ShowDropDownMenu(x, y, owner, button);
    } else {
        CMetroMenu menu;
        if (menu.LoadMenu(button.menuId)) {
            menu.MakeOwnerDraw(&menu, 1);
            // The menu is a local object, so the earlier current menu is put back before it goes
            // out of scope.
            CMetroMenu* before = CMetroMenu::SetCurrent(&menu);
            if (owner)
                menu.UpdateCommandUI(owner);
            if (CMenu* popup = menu.GetSubMenu(0))
                popup->TrackPopupMenu(flags, x, y, owner);
            CMetroMenu::SetCurrent(before);
        }
    }
    // The chosen command may have closed the window, so no member may be touched before this test.
    if (!::IsWindow(self))
        return;
    // The toolkit's popup keeps the click that closes it, press and release:
    // a click on this button closes the menu without opening it again, and
    // no press is left to guard against. Kept, the guard would swallow the
    // user's next press (after Esc, a choice or a click elsewhere).
    m_openDropDown = 0;
    CheckButton(command, 0);
}

BOOL CMetroBarCtrl::HandleDropDownNotify(CWnd* frame, LPARAM lParam, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    // Other notifications, or a sender that is not such a bar, give FALSE, so that the caller can
    // go on handling them.
    if (!nm || nm->code != TBN_DROPDOWN || nm->idFrom != UINT_PTR(IDC_METROBAR_PAGE))
        return FALSE;
    auto* bar = dynamic_cast<CMetroBarCtrl*>(CWnd::FromHandle(nm->hwndFrom));
    if (!bar)
        return FALSE;
    // OpenButtonDropDown put the command id into iItem; the frame becomes the menu's owner and so
    // receives the chosen command.
    bar->ShowDropDown(UINT(reinterpret_cast<const NMTOOLBAR*>(lParam)->iItem), frame);
    if (pResult)
        *pResult = 0;
    return TRUE;
}
