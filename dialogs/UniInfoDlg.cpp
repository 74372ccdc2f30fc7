/*
 * Fills the about box when it opens and paints its background itself. The homepage address is
 * worked out from the interface language whenever it is needed, so the link shown and the page
 * opened by a click agree. The picture is made by the first paint that finds m_picture empty and
 * kept there, so later paints only draw it.
 */
#include "dialogs/UniInfoDlg.h"

#include <algorithm>

#include "controls/BitmapX.h"
#include "controls/NewTextCtrl.h"   // kTransparentBack
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/StaticBitmap.h"
#include "foundation/AppInfo.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/Dc.h"
#include "platform/Shell.h"
#include "resources/resource.h"

namespace {

/// The rights holder; another edition names its own company.
const char* const kRightsHolder = "Pelmarot Software";

}  // namespace

BEGIN_MESSAGE_MAP(CUniInfoDlg, CNewDialog)
    ON_COMMAND(IDC_ABOUT_LINK, &CUniInfoDlg::OnLink)
END_MESSAGE_MAP()

CUniInfoDlg::CUniInfoDlg(CWnd* parent) : CNewDialog(IDD_ABOUT, parent) {}

CString CUniInfoDlg::HomepageUrl()
{
    return GetHomepageUrl(GetLanguageCode());
}

CString CUniInfoDlg::HeadingText(int year)
{
    CString title, version;
    LoadStringTranslated(title, 57344);
    FormatStringId(version, 29060, GetVersionText());
    CString text;
    text.Format("<h1>%s</h1><br>%s<br>(c) %04d %s<br>%s", title.GetString(), version.GetString(), year,
                BrandTextCore(kRightsHolder).GetString(), HomepageUrl().GetString());
    return text;
}

BOOL CUniInfoDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    const CDatum today = GetToday();
    // The cast gives null when the control is missing or was made as another class; the box then
    // opens without setting the link text.
    if (auto* link = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_ABOUT_LINK))) {
        link->m_background = kTransparentBack;
        link->SetWindowText(FormatLink(HomepageUrl()));
        link->Invalidate();
    }
    SetDlgItemText(IDC_ABOUT_HEAD, HeadingText(today.GetYear()));
    if (const int logo = CAppInfo::Get().m_logoBitmapId; logo > 0)
        ShowStaticBitmap(this, IDC_ABOUT_LOGO, UINT(logo), m_areaColor);
    return TRUE;
}

void CUniInfoDlg::OnLink()
{
    OpenUrlOnDesktop(HomepageUrl());   // the box stays open
}

void CUniInfoDlg::MakePicture()
{
    CNewBitmapX bitmap;
    if (!bitmap.LoadBitmap(IDB_ABOUT_PICTURE))
        return;
    const CSize size = bitmap.GetSize();
    int width = size.cx, height = size.cy;
    DpiScaleSize(width, height);
    if (width > size.cx) {
        // Scaling blends edges: blend them into the area colour, then key that.
        bitmap.ReplaceColor(kTransparentColor, m_areaColor);
        bitmap.Scale(kTransparentColor, width, height);
    }
    // The image list copies the pixels, so the local bitmap may go when this method returns. If
    // Create fails, m_picture stays without a handle and the next paint tries again.
    if (m_picture.Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0))
        m_picture.Add(&bitmap, kTransparentColor);
}

void CUniInfoDlg::DrawBackground(CDC* dc, const RECT& clip)
{
    if (!dc)
        return;
    // Pairs with RestoreDC at the end, so the caller gets its own clip region back.
    const int saved = dc->SaveDC();
    const CRect clipRect(clip);
    // An empty clip means no limit here; intersecting with it would suppress all drawing.
    if (!clipRect.IsRectEmpty())
        dc->IntersectClipRect(&clipRect);
    if (!m_picture.GetSafeHandle())
        MakePicture();
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_areaColor);
    CWnd* link = GetDlgItem(IDC_ABOUT_LINK);
    int cx = 0, cy = 0;
    if (link && m_picture.GetSafeHandle() && m_picture.GetIconSize(&cx, &cy)) {
        CRect r;
        link->GetWindowRect(&r);
        ScreenToClient(&r);
        // The picture's bottom sits on the link's top: a link at 120 and a height of 80 give y =
        // 40. With the link at 60 the result would be -20 and is raised to the client top, 0.
        const CPoint at(r.left - 2, std::max<int>(client.top, r.top - cy));
        m_picture.Draw(dc, 0, at, ILD_TRANSPARENT);
    }
    dc->RestoreDC(saved);
}
