/*
 * Sets up, paints and sizes a dialog bar whose colours and logo come from the design table.
 * OnInitDialog reads the template's marker controls once into members and converts the controls
 * after that. DrawBackground turns those members into boxes, bands and a logo and notes where it
 * drew the logo; the mouse handlers test that rectangle, so the link works only after a paint.
 * OnSize fits the group control above the bottom band.
 */
#include "dialogs/NewDialogBar.h"

#include "controls/DesignTable.h"
#include "controls/NewTextCtrl.h"
#include "controls/UiFonts.h"
#include "dialogs/BackgroundPaint.h"
#include "dialogs/ControlFactory.h"
#include "dialogs/NewDialog.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "platform/Dc.h"

#include <algorithm>
#include <strings.h>

BEGIN_MESSAGE_MAP(CNewDialogBar, CDialogBar)
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_PAINT_BACKGROUND, &CNewDialogBar::OnPaintBackground)
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNewDialogBar::CNewDialogBar()
    : m_surroundColor(GetDesignColor(61)),
      m_bottomBandColor(GetDesignColor(62)),
      m_topBandColor(GetDesignColor(64)),
      m_areaColor(GetDesignColor(7)),
      m_frameColor(GetDesignColor(9)),
      m_handCursor(LoadCursor(nullptr, IDC_HAND))
{
    // Design id 0 names a fallback cursor resource. Both loads may leave m_handCursor null, so the
    // mouse handlers test it before SetCursor.
    if (!m_handCursor && GetDesignId(0))
        m_handCursor = LoadCursor(nullptr, MAKEINTRESOURCE(GetDesignId(0)));
}

CNewDialogBar::~CNewDialogBar()
{
    m_logo.DeleteObject();
    if (m_groupCtrl.GetSafeHwnd())
        m_groupCtrl.DestroyWindow();
}

void CNewDialogBar::Reinitialize() {}

void CNewDialogBar::OnUpdateCmdUI(CWnd* pTarget, BOOL) { UpdateDialogControls(pTarget, FALSE); }

void CNewDialogBar::InitGroupItem(GroupItem* item, const char* text)
{
    if (!item)
        return;
    *item = GroupItem();
    item->text = text ? text : "";
}

BOOL CNewDialogBar::LoadGroupMenu(UINT menuId, int color)
{
    // Recorded before the window test, so the id is known even when FALSE is returned.
    // OnInitDialog attaches the control; a caller that got FALSE repeats the call after that.
    m_groupMenu = int(menuId);
    if (!m_groupCtrl.GetSafeHwnd())
        return FALSE;
    m_groupCtrl.LoadFromMenu(menuId, color);
    m_groupCtrl.Invalidate(TRUE);
    m_groupCtrl.UpdateWindow();
    return TRUE;
}

BOOL CNewDialogBar::OnInitDialog()
{
    const BOOL result = CDialogBar::OnInitDialog();
    for (CWnd* child = GetTopWindow(); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const int id = child->GetDlgCtrlID();
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        // The seven characters of "<group>" are compared without regard to case; text after them
        // is ignored. The caption is emptied to hide the marker, and the button's rectangle gives
        // OnSize the place of the group control.
        if (strcasecmp(child->GetClassName().GetString(), "Button") == 0 &&
            strncasecmp(child->GetWindowTextString().GetString(), "<group>", 7) == 0) {
            child->SetWindowText("");
            m_groupRect = r;
            m_groupCtrlId = id;
        } else if (id == IDC_CONTENT_AREA || id == IDC_BAR_AREA) {
            AddRect(m_areaRects, r);
            child->ShowWindow(SW_HIDE);
        } else if (id == IDC_BAR_TOPBAND || id == (IDC_BAR_TOPBAND & 0xFFFF)) {
            // The id is tested in two forms because -16216 cut to 16 bits reads as 49320. A
            // placeholder whose top lies at 48 gives a band from 0 to 48.
            m_topBandHeight = r.top;
            child->ShowWindow(SW_HIDE);
        }
    }
    if (m_groupCtrlId && m_groupCtrl.SubclassDlgItem(UINT(m_groupCtrlId), this))
        m_groupCtrl.m_background = m_areaColor;

    LOGFONT lf;
    CFont* font = GetFont();
    if (font && font->GetSafeHandle())
        font->GetLogFont(&lf);
    else
        GetUiLogFont(&lf, 90);
    // 238 is the East European character set, which holds the Polish letters.
    if (IsUiPolish())
        lf.lfCharSet = 238;
    int lineHeight = 0;
    {
        CFont measured;
        measured.CreateFontIndirect(&lf);
        CClientDC dc(this);
        CGdiObject* old = dc.SelectObject(&measured);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        dc.SelectObject(old);
        const int dpi = GetScreenDpi();
        // Up to 96 dpi the measured font height counts; above that 15 pixels are scaled, so 120
        // dpi gives 18 and 144 dpi gives 22 (22.5 cut off).
        lineHeight = dpi < 97 ? int(tm.tmHeight) : dpi * 15 / 96;
    }
    CControlFactoryParams params;
    params.Reset();
    params.insideBack = m_areaColor;
    params.insideText = GetDesignColor(5);
    params.outsideBack = m_surroundColor;
    params.outsideText = GetDesignColor(5);
    params.accentBack = GetDesignColor(39);
    params.accentText = GetDesignColor(40);
    params.replacePushButtons = TRUE;
    params.replaceLists = TRUE;
    params.replaceCombos = TRUE;
    params.embedded = FALSE;
    params.font = &lf;
    params.lineHeight = lineHeight;
    // The conversion comes last because the loop above finds the group button by the template's
    // class name and caption. params.font points at the local lf, valid just until this method
    // returns.
    ConvertDialogControls(this, &params);
    return result;
}

BOOL CNewDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CDialogBar::OnCommand(wParam, lParam))
        return TRUE;
    // Commands the bar does not handle go on to the frame it belongs to.
    if (HIWORD(wParam) != 0)
        return FALSE;
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    if (!owner)
        return FALSE;
    // Sent with code 0 and no control handle, the form of a menu command. TRUE is returned
    // whatever the owner does with it.
    owner->SendMessage(WM_COMMAND, WPARAM(LOWORD(wParam)), 0);
    return TRUE;
}

void CNewDialogBar::DrawBackground(CDC* dc, const RECT& clip)
{
    if (!dc)
        return;
    CBackgroundScope scope(*dc, clip, m_frameColor, m_areaColor);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_areaRects.IsEmpty() ? m_areaColor : m_surroundColor);
    for (const CRect& r : m_areaRects)
        dc->RoundRect(&r, CPoint(5, 5));
    if (m_showRightEdge) {
        dc->MoveTo(client.right - 1, client.top);
        dc->LineTo(client.right - 1, client.bottom);
    }
    if (m_showBottomBand) {
        // Both bands stop at client.right - 1, so the column of the right edge line stays
        // uncovered.
        const CRect band(client.left, client.bottom - DpiScale(60), client.right - 1, client.bottom);
        dc->FillSolidRect(&band, m_bottomBandColor);
        dc->MoveTo(band.left, band.top);
        dc->LineTo(band.right, band.top);
    }
    if (m_topBandHeight > 0) {
        const CRect band(client.left, client.top, client.right - 1, client.top + m_topBandHeight);
        dc->FillSolidRect(&band, m_topBandColor);
        dc->MoveTo(band.left, band.bottom - 1);
        dc->LineTo(band.right, band.bottom - 1);
    }
    const UINT logoId = UINT(GetDesignId(10));
    if (logoId && !m_logo.GetSafeHandle())
        m_logo.LoadBitmap(logoId);
    if (logoId && m_logo.GetSafeHandle()) {
        const CSize s = m_logo.GetSize();
        // The logo keeps 15 scaled pixels free on each side. At 96 dpi a logo 180 wide in a bar
        // 200 wide shrinks to 170, and centring puts it at 15.
        const int width = std::min(DpiScale(s.cx), client.Width() - DpiScale(30));
        const int height = std::min(DpiScale(s.cy), client.Height() - m_logoBottomMargin);
        int left = 0;
        if (m_logoAlign == 0)
            left = client.left + DpiScale(15);
        else if (m_logoAlign == 2)
            left = std::max(int(client.left), int(client.right - DpiScale(15) - width));
        else
            left = std::max(0, (client.Width() - width) / 2);
        const int bottom = client.bottom - m_logoBottomMargin;
        if (width > 0 && height > 0) {
            m_logo.DrawTransparent(dc, left, bottom - height, left + width, bottom);
            // Kept for OnMouseMove and OnLButtonDown; it stays empty until a logo has been drawn.
            m_logoRect.SetRect(left, bottom - height, left + width, bottom);
        }
    }
}

BOOL CNewDialogBar::OnEraseBkgnd(CDC* pDC)
{
    DrawBackground(pDC, CRect());
    return TRUE;
}

LRESULT CNewDialogBar::OnPaintBackground(WPARAM, LPARAM lParam) { return PaintBackgroundNow(*this, lParam); }

void CNewDialogBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    m_logoBottomMargin = DpiScale(15);
    if (m_groupCtrl.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        // The band is 60 high, so 70 leaves a gap of 10 above it. At 96 dpi a client height of 500
        // leaves 430; a control at top 20 that needs 600 gets 410 and turns compact, one that
        // needs 300 gets all of it.
        const int available = client.bottom - (m_showBottomBand ? DpiScale(70) : 0);
        const int total = m_groupCtrl.GetTotalHeight();
        const int height = std::max(0, std::min(total, available - int(m_groupRect.top)));
        m_groupCtrl.m_compact = height < total;
        m_groupCtrl.SetWindowPos(nullptr, m_groupRect.left, m_groupRect.top, m_groupRect.Width(), height,
                                 SWP_NOZORDER | SWP_NOACTIVATE | (m_groupCtrl.IsWindowVisible() ? 0u : UINT(SWP_NOREDRAW)));
    }
    Invalidate(TRUE);
    UpdateWindow();
}

void CNewDialogBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_logoRect.IsRectEmpty() && m_logoRect.PtInRect(point) && m_handCursor)
        SetCursor(m_handCursor);
    CDialogBar::OnMouseMove(nFlags, point);
}

void CNewDialogBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_logoRect.IsRectEmpty() || !m_logoRect.PtInRect(point)) {
        CDialogBar::OnLButtonDown(nFlags, point);
        return;
    }
    if (m_handCursor)
        SetCursor(m_handCursor);
    const UINT command = GetDesignId(11) ? UINT(GetDesignId(11)) : ID_PELMAROT;
    // Posted, so the command runs after this mouse message is finished.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, command, 0);
}

void CNewDialogBar::OnDestroy()
{
    m_logo.DeleteObject();
    CDialogBar::OnDestroy();
}
