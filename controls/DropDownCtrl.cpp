/*
 * Draws a drop-down field as an owner-drawn button and lets the user choose from its items. A
 * click, Down or Enter calls ShowList, which opens a popup for short lists and a dialog callback
 * for long ones, stores the chosen index in m_selection and returns it, or -1. Only a result of 0
 * or more makes the control notify its parent. The selection is an index, while dialogs exchange
 * item ids; DDX_DropDownValue converts between the two.
 */
#include "controls/DropDownCtrl.h"

#include "controls/BitmapDC.h"
#include "controls/BitmapX.h"
#include "controls/GdiplusPainter.h"
#include "controls/PopupCmdList.h"
#include "controls/UiFonts.h"
#include "foundation/UiUtil.h"

#include <algorithm>
#include <new>

// ---- the items ----------------------------------------------------------------------

bool XDropDownArray::InsertAt(int index, XDropDownItem* item)
{
    // An index equal to the size is allowed and appends. A refused item is not stored.
    if (!item || index < 0 || index > GetSize())
        return false;
    ClassVector<XDropDownItem>::InsertAt(index, item);
    return true;
}

// Appends to what the array already holds. When memory runs out, the items copied so far stay in
// place.
bool XDropDownArray::CopyFrom(const XDropDownArray& other)
{
    try {
        for (const XDropDownItem& item : other)
            AddCopy(item);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int XDropDownArray::FindById(int32_t id) const
{
    // Searches from the end, so among items with the same id the last one is found.
    for (int i = GetSize() - 1; i >= 0; --i)
        if (m_items[size_t(i)]->m_id == id)
            return i;
    return -1;
}

// ---- the control --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(XDropDownCtrl, HookButton)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(CB_GETCURSEL, &XDropDownCtrl::OnGetCurSel)
    ON_MESSAGE(CB_SETCURSEL, &XDropDownCtrl::OnSetCurSel)
END_MESSAGE_MAP()

XDropDownCtrl::XDropDownCtrl() : m_fontSize(DpiUnscale(100, 90)), m_imageBitmap(kSymbolsLight) {}

bool XDropDownCtrl::Attach(UINT nID, CWnd* parent)
{
    if (!HookButton::Attach(nID, parent))
        return false;
    CreateUiPointFont(m_font, m_fontSize, GetUiFontName());
    // WM_SETFONT passes only a handle, so the font is a member that lives as long as the control.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, m_fontSize);
    m_textInset = tm.tmAveCharWidth;
    return true;
}

int XDropDownCtrl::AddItem(const char* text, int32_t id, int32_t image)
{
    auto* item = new XDropDownItem;
    item->m_image = image;
    item->m_id = id;
    item->m_text = text ? text : "";
    return m_items.Add(item);
}

// The bitmap starts in the key colour, which TransparentBlt leaves out at the end. The corners
// outside the rounded shape thus keep what is already on the screen.
void XDropDownCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect client;
    GetClientRect(&client);
    CBitmapDC mem(dc, client.Width(), client.Height());
    mem.FillSolidRect(&client, kTransparentColor);

    CFont font;
    CreateUiPointFont(font, m_fontSize, GetUiFontName(), &mem);
    CGdiObject* oldFont = mem.SelectObject(&font);
    TEXTMETRIC tm;
    mem.GetTextMetrics(&tm);
    // With a text height of 16, an average width of 6 and an inset of 6, the arrow is 4 high and 8
    // wide. In a control 100 wide the chevron area then starts at 80, and the arrow centred in it
    // spans 86 to 94.
    const int arrowHeight = tm.tmHeight / 4;
    const int arrowWidth = 4 * tm.tmAveCharWidth / 3;

    const int chevronLeft = client.right - 2 * m_textInset - arrowWidth;
    CRect textRect(client.left + m_textInset, client.top, chevronLeft, client.bottom);
    m_chevronRect.SetRect(chevronLeft, client.top, client.right, client.bottom);

    const COLORREF back = IsWindowEnabled() ? m_background : m_disabledBackground;
    // The text colour follows the fill: dark above luminance 150, white otherwise.
    const COLORREF text = GetLuminance(back) > 150 ? RGB(20, 20, 20) : RGB(255, 255, 255);
    const HWND focus = ::GetFocus();
    const bool focused = focus && ::GetDlgCtrlID(focus) == GetDlgCtrlID();
    const COLORREF border = m_hovered || focused ? m_accentColor : m_borderColor;
    const COLORREF chevron = m_hovered ? m_accentColor : RGB(40, 40, 40);

    CPen pen(PS_SOLID, 1, border);
    CBrush brush(back);
    CGdiObject* oldPen = mem.SelectObject(&pen);
    CGdiObject* oldBrush = mem.SelectObject(&brush);
    mem.RoundRect(client.left, client.top, client.right, client.bottom, 4, 4);
    // Pen, brush and font are destroyed before mem, so the old objects must be selected back
    // first.
    mem.SelectObject(oldPen);
    mem.SelectObject(oldBrush);

    // An index beyond the items reads the default item's empty text.
    const CString shown = m_selection >= 0 ? m_items.GetAt(m_selection).m_text : CString();
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(text);
    mem.DrawText(shown, &textRect, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    mem.SelectObject(oldFont);

    const int x = m_chevronRect.left + std::max(0, (m_chevronRect.Width() - arrowWidth) / 2);
    const int y = m_chevronRect.top + std::max(0, (m_chevronRect.Height() - arrowHeight) / 2);
    {
        // The block ends the painter's life before the bitmap is copied to the screen.
        CGdiplusPainter painter(&mem);
        painter.m_penColor = chevron;
        painter.m_penWidth = 1;
        painter.m_x = x;
        painter.m_y = y;
        painter.DrawLine(x + arrowWidth / 2, y + arrowHeight);
        painter.DrawLine(x + arrowWidth, y);
    }
    dc->TransparentBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, client.Width(), client.Height(),
                       kTransparentColor);
}

int XDropDownCtrl::ShowList()
{
    if (m_items.IsEmpty())
        return -1;
    if (m_items.GetSize() > kPopupLimit)
        return RunSelectDialog();
    CPopupCmdList list;
    bool images = false;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const XDropDownItem& item = m_items.GetAt(i);
        // Popup keys are the index plus 1: item 0 gets key 1, and the key minus 1 below gives the
        // index back.
        list.AddItem(item.m_text, item.m_image, DWORD(i + 1));
        images |= item.m_image >= 0;
    }
    CRect r;
    GetWindowRect(&r);
    int32_t key = -1;   // no entry marked as current
    // 0xFFFF is passed instead of the image strip when no item has an image.
    const bool chosen = list.ChooseItem(key, this, 0, images ? m_imageBitmap : 0xFFFF, r.left, r.bottom);
    if (chosen)
        m_selection = key - 1;
    Invalidate();
    // Choosing the current entry again also returns its index, so the parent is notified then too;
    // a cancelled list returns -1 and keeps the selection.
    return chosen ? m_selection : -1;
}

int XDropDownCtrl::RunSelectDialog()
{
    // Without a callback a list longer than kPopupLimit cannot be opened, and the selection stays.
    if (!m_selectDialog)
        return -1;
    const int chosen = m_selectDialog(this, m_items, m_imageBitmap);
    // OK with no row chosen chooses nothing: the old selection stays.
    if (chosen < 0 || chosen >= m_items.GetSize())
        return -1;
    m_selection = chosen;
    Invalidate();
    return m_selection;
}

void XDropDownCtrl::NotifyParent()
{
    // Posted, not sent: the parent handles the command only after the key or mouse handler here
    // has finished. Notification code 0 equals BN_CLICKED.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL XDropDownCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == GetSafeHwnd() &&
        (pMsg->wParam == VK_DOWN || pMsg->wParam == VK_RETURN)) {
        if (ShowList() >= 0)
            NotifyParent();
        TakeFocus();
        // The key is consumed even if nothing was chosen, so Enter does not also press the
        // dialog's default button.
        return TRUE;
    }
    return HookButton::PreTranslateMessage(pMsg);
}

void XDropDownCtrl::TakeFocus()
{
    // Taking the focus brings the control's window back to the front, as
    // after the popup list, which was the active window while it was open.
    CWnd* top = GetTopLevelParent();
    if (top && CWnd::GetActiveWindow() != top)
        top->SetActiveWindow();
    SetFocus();
}

// The base class is not called, so the usual press handling of a button does not start. The focus
// is taken before the list opens and again after it closes.
void XDropDownCtrl::OnLButtonDown(UINT, CPoint)
{
    TakeFocus();
    if (ShowList() >= 0)
        NotifyParent();
    TakeFocus();
}

void XDropDownCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Only the chevron area counts as hovered, not the text part.
    const BYTE hovered = m_chevronRect.PtInRect(point) ? 1 : 0;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        Invalidate();
    }
    HookButton::OnMouseMove(nFlags, point);
}

LRESULT XDropDownCtrl::OnGetCurSel(WPARAM, LPARAM) { return m_selection; }

// Stores the index without a range check; -1 means no selection. The parent is not notified, so
// setting a value from code causes no command.
LRESULT XDropDownCtrl::OnSetCurSel(WPARAM wParam, LPARAM)
{
    m_selection = int(wParam);
    Invalidate();
    return m_selection;
}

void XDropDownCtrl::PostNcDestroy()
{
    HookButton::PostNcDestroy();
    // The object may delete itself here, so nothing can follow this step.
    if (m_autoDelete)
        delete this;
}

void DDX_DropDownValue(CDataExchange* pDX, int nIDC, int& value)
{
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    // Only a control already attached to an XDropDownCtrl object is found; otherwise the value
    // stays as it was.
    auto* ctrl = dynamic_cast<XDropDownCtrl*>(CWnd::FromHandlePermanent(hwnd));
    if (!ctrl)
        return;
    if (pDX->m_bSaveAndValidate) {
        const int sel = ctrl->m_selection;
        // No selection, or one beyond the items, saves as id 0.
        value = ctrl->m_items.InRange(sel) ? ctrl->m_items.GetAt(sel).m_id : 0;
        return;
    }
    // An id that no item has gives -1 and clears the selection. The -1 survives the cast to
    // WPARAM, as OnSetCurSel casts it back to int.
    const int index = ctrl->FindById(value);
    if (index != ctrl->m_selection)
        ctrl->SendMessage(CB_SETCURSEL, WPARAM(index));
}
