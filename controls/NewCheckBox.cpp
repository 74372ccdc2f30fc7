/*
 * Keeps a check box's state in m_state rather than in the system button, and paints it from an
 * image list. Clicks and BM_SETCHECK change m_state, BM_GETCHECK reports it, and DDX_CheckBox
 * copies it to or from a dialog's variable. DrawItem reads the caption's tags at each paint and
 * calls BuildImages when there is no image list yet.
 */
#include "controls/NewCheckBox.h"

#include "controls/BitmapX.h"
#include "controls/DesignTable.h"
#include "controls/FocusFrame.h"
#include "controls/UiFonts.h"
#include "platform/DataExchange.h"
#include "platform/Dc.h"
#include "resources/resource.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CNewCheckBox, CButton)
    ON_WM_ERASEBKGND()
    ON_CONTROL_REFLECT(BN_CLICKED, &CNewCheckBox::OnClicked)
    ON_MESSAGE(WM_GETCHECKSTATE, &CNewCheckBox::OnGetCheckState)
    ON_MESSAGE(BM_GETCHECK, &CNewCheckBox::OnGetCheck)
    ON_MESSAGE(BM_SETCHECK, &CNewCheckBox::OnSetCheck)
END_MESSAGE_MAP()

CNewCheckBox::CNewCheckBox()
    : m_font{},
      m_textColor(GetDesignColor(5)),
      m_blueColor(GetDesignColor(67)),
      m_background(GetDesignColor(4)),
      m_headingSize(GetDesignFlag(2))
{
}

void CNewCheckBox::OnClicked()
{
    // Three states run 0, 1, 2, 0; with two, any state other than 0 goes back to 0, an
    // indeterminate one included.
    m_state = m_threeState ? (m_state + 1) % 3 : (m_state ? 0 : 1);
    Invalidate();
    UpdateWindow();
    // Posted rather than sent, so the parent handles it after this click has been dealt with.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, WPARAM(GetDlgCtrlID()), 0);
}

LRESULT CNewCheckBox::OnSetCheck(WPARAM wParam, LPARAM)
{
    // Any other value than 0 and BST_INDETERMINATE counts as checked.
    const int state = wParam == BST_INDETERMINATE ? 2 : (wParam ? 1 : 0);
    if (state != m_state) {
        m_state = state;
        Invalidate();
    }
    return 0;
}

bool CNewCheckBox::BuildImages()
{
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, m_fontSize);
    m_imageSize = tm.tmHeight;
    CNewBitmapX strip;
    // On failure DrawItem paints nothing and tries again at the next paint.
    if (m_imageSize <= 0 || !strip.LoadBitmap(IDB_CHECK_IMAGES))
        return false;
    strip.Scale(m_background, -1, m_imageSize);   // edges blend into the background
    if (!m_images.Create(m_imageSize, m_imageSize, ILC_COLOR24 | ILC_MASK, 9, 1))
        return false;
    m_images.Add(&strip, kTransparentColor);
    return true;
}

void CNewCheckBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    // A font with a face name set by the owner before the first paint is kept.
    if (!m_font.lfFaceName[0])
        GetUiLogFont(&m_font, m_fontSize);
    CString text = GetWindowTextString();
    bool heading = false;
    COLORREF textColor = m_textColor;
    // A tag affects the whole caption wherever it stands: "Save <b>all" is drawn as "Save all",
    // all in bold.
    if (text.Find("<h1>") >= 0) {
        text.Replace("<h1>", "");
        LOGFONT h;
        GetUiLogFont(&h, m_headingSize);
        m_font.lfHeight = h.lfHeight;
        heading = true;
    }
    if (text.Find("<b>") >= 0) {
        text.Replace("<b>", "");
        m_font.lfWeight = FW_BOLD;
    }
    if (text.Find("<blue>") >= 0) {
        text.Replace("<blue>", "");
        textColor = m_blueColor;
    }
    if (!IsWindowEnabled())
        textColor = GetDesignColor(24);

    if (!m_images.GetSafeHandle() && !BuildImages())
        return;
    CRect client;
    GetClientRect(&client);
    // The images come in groups of three, one per state: checked is 1 + 6 = 7 when enabled and 1 +
    // 3 = 4 when disabled.
    const int index = m_state + (IsWindowEnabled() ? 6 : 3);
    // Centres the image, but keeps its top visible when it is taller than the control.
    const int y = std::max<int>(client.top, client.top + (client.Height() - m_imageSize) / 2);
    m_images.Draw(dc, index, CPoint(0, y), ILD_TRANSPARENT);

    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, heading ? m_headingSize : m_fontSize);
    CRect textRect(client.left + m_imageSize + tm.tmAveCharWidth, client.top, client.right, client.bottom);
    dc->FillSolidRect(&textRect, m_background);
    CFont font;
    CreateUiFontIndirect(font, m_font);
    CGdiObject* old = dc->SelectObject(&font);
    dc->SetBkMode(OPAQUE);
    dc->SetBkColor(m_background);
    dc->SetTextColor(textColor);
    dc->DrawText(text, &textRect, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (dis->itemState & ODS_FOCUS) {
        // The frame goes round the text, as wide as the text is.
        const CSize extent = dc->GetTextExtent(text);
        // For a text 80 by 16 at left 20 and centre 10 the frame spans 18 to 103 and 0 to 20. An
        // odd height puts the spare pixel below the centre.
        CRect frame(textRect.left - 2, textRect.CenterPoint().y - extent.cy / 2 - 2,
                    std::min<int>(textRect.right, textRect.left + extent.cx + 3), textRect.CenterPoint().y + (extent.cy + 1) / 2 + 2);
        frame.IntersectRect(&frame, &client);
        DrawFocusFrame(dc, frame, m_background);
    }
    dc->SelectObject(old);
}

void CNewCheckBox::PostNcDestroy()
{
    CButton::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}

void DDX_CheckBox(CDataExchange* pDX, int nIDC, int& value)
{
    const HWND h = pDX ? pDX->PrepareCtrl(nIDC) : nullptr;
    // Messages from WM_USER up mean different things to different window classes, so an answer
    // alone does not prove the type; the dynamic_cast settles it.
    if (!h || !::SendMessage(h, WM_GETCHECKSTATE, 0, 0))
        return;
    auto* box = dynamic_cast<CNewCheckBox*>(CWnd::FromHandle(h));
    if (!box)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = box->m_state;
    } else if (box->m_state != value) {
        // Taken over unchecked, so the value must be 0, 1 or 2: DrawItem adds it straight to the
        // image index.
        box->m_state = value;
        box->Invalidate();
    }
}
