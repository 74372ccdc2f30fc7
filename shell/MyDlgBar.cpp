/*
 * Fills the left bar: navigation groups, heading, file link and logo. Refresh rebuilds the whole
 * bar, at the start and after a language change, and ends in ShowCurrentFile, which can also run
 * alone when just the file differs and in turn calls ShowLogo. Heading and logo take turns, one
 * hidden while the other shows. A click on the link is handed to the main window as a command.
 */
#include "shell/MyDlgBar.h"

#include "controls/DesignTable.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/FilePath.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/OptionTable.h"

BEGIN_MESSAGE_MAP(CMyDlgBar, CNewDialogBar)
    ON_BN_CLICKED(IDC_NAV_FILELINK, &CMyDlgBar::OnFileLink)
END_MESSAGE_MAP()

namespace {

constexpr UINT kOpenDataFile = 32804;   // the frame's "open a data file"

CHtmlTextCtrl* MarkupText(CWnd* bar, int id)
{
    // Null when the control is missing or of another class; the callers test for that.
    return dynamic_cast<CHtmlTextCtrl*>(bar->GetDlgItem(id));
}

}  // namespace

CMyDlgBar::CMyDlgBar()
{
    // The bar is white behind the file and the groups; only its frame is a design colour.
    m_bottomBandColor = RGB(255, 255, 255);
    m_topBandColor = RGB(255, 255, 255);
    m_areaColor = RGB(255, 255, 255);
    m_frameColor = GetDesignColor(2);
    SetDesignId(10, IDB_BAR_LOGO);
    m_groupCtrl.m_bandHeaders = 1;
    m_groupCtrl.m_fontSize = DpiUnscale(110, 100);
}

BOOL CMyDlgBar::OnInitDialog()
{
    CNewDialogBar::OnInitDialog();
    if (CHtmlTextCtrl* link = MarkupText(this, IDC_NAV_FILELINK)) {
        link->m_background = m_topBandColor;
        link->m_fontSize = DpiUnscale(110, 100);
    }
    if (CHtmlTextCtrl* heading = MarkupText(this, IDC_NAV_HEADING))
        heading->m_fontSize = DpiUnscale(120, 110);
    if (m_logoCtrl.Attach(IDC_NAV_LOGO, this))
        m_logoCtrl.m_align = 4;   // left, vertically centred
    Refresh();
    return TRUE;
}

void CMyDlgBar::Reinitialize() { Refresh(); }

void CMyDlgBar::Refresh()
{
    // Emptied first, so groups a page has put here do not stay beside those of the menu.
    m_groupCtrl.RemoveAll();
    LoadGroupMenu(IDR_NAVIGATION_MENU, 0);
    if (CHtmlTextCtrl* heading = MarkupText(this, IDC_NAV_HEADING)) {
        CString title;
        LoadStringTranslated(title, 429);
        heading->SetWindowText("<h1>" + title);
        heading->Invalidate();
    }
    Invalidate();
    ShowCurrentFile();
}

CString CMyDlgBar::ShortenFileName(const CString& fileName)
{
    // 18 characters stay whole; 19 or more become 16 plus the three dots, 19 in total.
    if (fileName.GetLength() <= kMaxNameLength)
        return fileName;
    return fileName.Left(16) + "...";
}

void CMyDlgBar::ShowCurrentFile()
{
    const CString name = ShortenFileName(GetFileNamePart(GetCurrentDataFile()));
    if (CHtmlTextCtrl* link = MarkupText(this, IDC_NAV_FILELINK)) {
        CString text;
        text.Format("<h1><blue><link>%s</link>", name.GetString());
        link->SetWindowText(text);
        link->Invalidate();
    }
    ShowLogo();
}

void CMyDlgBar::ShowLogo()
{
    // Without an attached logo window the heading simply stays as it is.
    if (!m_logoCtrl.GetSafeHwnd())
        return;
    const CString logo = GetOptionTable().GetLogo();
    CWnd* heading = GetDlgItem(IDC_NAV_HEADING);
    if (!logo.IsEmpty()) {
        m_logoCtrl.LoadBase64(logo);
        m_logoCtrl.ShowWindow(SW_SHOW);
        if (heading)
            heading->ShowWindow(SW_HIDE);
        return;
    }
    // The image is dropped as well as hidden, so the previous file's logo cannot reappear.
    m_logoCtrl.ClearImage();
    m_logoCtrl.m_background = RGB(255, 255, 255);
    m_logoCtrl.Invalidate();
    m_logoCtrl.ShowWindow(SW_HIDE);
    if (heading)
        heading->ShowWindow(SW_SHOW);
}

void CMyDlgBar::OnFileLink()
{
    // Posted rather than sent, so this click handler has returned before the command runs.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kOpenDataFile, 0);
}
