/*
 * Uses a tab control as a row of command buttons. BuildTabTexts joins one caption per entry of
 * m_commands, and OnTabCommand uses the selected tab's index to find the command to post. Tabs and
 * list must therefore keep the same order, and a changed list needs BuildTabTexts again.
 */
#include "shell/NavDlgBar.h"

#include "controls/DesignTable.h"
#include "controls/MyTabCtrl.h"
#include "controls/UiFonts.h"
#include "dialogs/ControlFactory.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "platform/Dc.h"
#include "resources/resource.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(NavDlgBar, CDialogBar)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_TAB_BAR_TABS, &NavDlgBar::OnTabCommand)
END_MESSAGE_MAP()

CMyTabCtrl* NavDlgBar::GetTabs()
{
    return GetSafeHwnd() ? dynamic_cast<CMyTabCtrl*>(GetDlgItem(IDC_TAB_BAR_TABS)) : nullptr;
}

BOOL NavDlgBar::OnInitDialog()
{
    CDialogBar::OnInitDialog();
    CControlFactoryParams params;
    params.Reset();
    params.insideBack = params.outsideBack = m_barColor;
    // A bar colour with luminance 150 gets white text, one with 151 nearly black text.
    params.insideText = params.outsideText = GetLuminance(m_barColor) <= 150 ? RGB(255, 255, 255) : RGB(20, 20, 20);
    params.accentBack = GetDesignColor(39);
    params.accentText = GetDesignColor(40);
    // Comes before GetTabs, whose cast succeeds only on a CMyTabCtrl.
    ConvertDialogControls(this, &params);
    if (CMyTabCtrl* tabs = GetTabs()) {
        tabs->m_flat = 1;
        tabs->m_hoverHighlight = 1;
        tabs->m_fontSize = DpiUnscale(120, 110);
        tabs->m_coloredText = RGB(255, 255, 255);
        tabs->m_gradientColor = RGB(60, 60, 60);
    }
    BuildTabTexts();
    LayoutTabs();
    return TRUE;
}

void NavDlgBar::BuildTabTexts()
{
    CString caption;
    for (int i = 0; i < m_commands.GetSize(); ++i) {
        CString text;
        LoadStringTranslated(text, m_commands[i]);
        const int newline = text.Find('\n');
        // "Long\nShort" gives "Short"; a string without a line break is used whole.
        if (newline >= 0)
            text = text.Mid(newline + 1);
        // Separators go by index, so an empty text still keeps its tab's place.
        if (i > 0)
            caption += '|';
        caption += text;
    }
    CMyTabCtrl* tabs = GetTabs();
    if (caption.IsEmpty() || !tabs)
        return;
    tabs->SetWindowText(caption);
    tabs->m_layout = 1;
    tabs->Invalidate();
}

void NavDlgBar::LayoutTabs()
{
    CMyTabCtrl* tabs = GetTabs();
    if (!tabs)
        return;
    CRect client;
    GetClientRect(&client);
    TEXTMETRIC tm;
    GetUiTextMetrics(&tm, tabs->m_fontSize);
    // A client width of 30 with an inset of 20 would give -10, hence the lower limit 0. The height
    // follows the font: 16 gives 24.
    tabs->SetWindowPos(nullptr, client.left + m_inset, client.top, std::max(0, client.Width() - 2 * m_inset),
                       int(tm.tmHeight) + 8, SWP_NOZORDER | SWP_NOACTIVATE);
}

void NavDlgBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    LayoutTabs();
}

BOOL NavDlgBar::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // The tabs are cut out of the fill to avoid flicker; RestoreDC lifts that clipping again.
    const int saved = pDC->SaveDC();
    if (CMyTabCtrl* tabs = GetTabs()) {
        CRect r;
        tabs->GetWindowRect(&r);
        ScreenToClient(&r);
        pDC->ExcludeClipRect(&r);
    }
    pDC->FillSolidRect(&client, m_barColor);
    pDC->RestoreDC(saved);
    return TRUE;
}

void NavDlgBar::OnTabCommand()
{
    CMyTabCtrl* tabs = GetTabs();
    // The selection may be -1 or lie beyond a list shortened since the captions were built.
    if (!tabs || tabs->m_selected < 0 || tabs->m_selected >= m_commands.GetSize())
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, m_commands[tabs->m_selected], 0);
}
