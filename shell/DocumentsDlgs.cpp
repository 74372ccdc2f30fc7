/*
 * Dialogs for setting up an IMAP account, editing one blocked sender, managing the list of blocked
 * senders, and previewing a PDF document with its page, zoom, print, save, send and booking
 * commands. The account and filter dialogs collect values in members and close with OK only once
 * these pass a check; the preview closes with the id of the pressed button as its result.
 * RegisterDocumentsDialogs installs three of them as callbacks, so it has to run before anything
 * asks for these dialogs. The callbacks copy values into a dialog before DoModal and copy results
 * back afterwards.
 */
#include "shell/DocumentsDlgs.h"

#include <algorithm>

#include "controls/NewListCtrl6.h"
#include "controls/PopupCmdList.h"
#include "dialogs/DialogDataExchange.h"
#include "dialogs/HtmlTextCtrl.h"
#include "documents/ImapKonto.h"
#include "documents/ImapMail.h"
#include "documents/PdfViewCtrl.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MailKonto.h"
#include "foundation/AppInfo.h"
#include "foundation/MyHttp.h"
#include "foundation/ReplyLimit.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "foundation/UiUtil.h"
#include "shell/SelectKontoDlg.h"
#include "store/VarBase.h"
#include "resources/resource.h"

namespace {

constexpr UINT kIdsOrdnerFehlen = 549;
constexpr UINT kIdsSeiteVon = 411;
constexpr UINT kIdsLoeschenFrage = 546;

/// The TLS setting of a provider: a number or a string of digits.
int ProviderInt(const XJsonValue& value) { return std::atoi(value.ToString().GetString()); }

// The cast yields null both when the control is missing and when it is not a CHtmlTextCtrl, so
// callers test the result before using it.
CHtmlTextCtrl* Markup(CWnd* dlg, int id) { return dynamic_cast<CHtmlTextCtrl*>(dlg->GetDlgItem(id)); }

}  // namespace

// --- MailKontoExDlg -------------------------------------------------------------------

const char* GetImapProviderPresets()
{
    // The shape has to match what DownloadImapProviders accepts and ApplyProvider reads: an array
    // of objects with name, url, port and ssl, and tls nested under imap. The last entry shows the
    // other connection kind, with ssl 0 and tls 1 on port 143.
    return "["
           "{\"name\":\"GMX\",\"url\":\"imap.gmx.net\",\"port\":993,\"ssl\":1,\"imap\":{\"tls\":0}},"
           "{\"name\":\"WEB.DE\",\"url\":\"imap.web.de\",\"port\":993,\"ssl\":1,\"imap\":{\"tls\":0}},"
           "{\"name\":\"T-Online\",\"url\":\"secureimap.t-online.de\",\"port\":993,\"ssl\":1,\"imap\":{\"tls\":0}},"
           "{\"name\":\"Gmail\",\"url\":\"imap.gmail.com\",\"port\":993,\"ssl\":1,\"imap\":{\"tls\":0}},"
           "{\"name\":\"Outlook.com\",\"url\":\"outlook.office365.com\",\"port\":993,\"ssl\":1,\"imap\":{\"tls\":0}},"
           "{\"name\":\"IONOS\",\"url\":\"imap.ionos.de\",\"port\":993,\"ssl\":1,\"imap\":{\"tls\":0}},"
           "{\"name\":\"Strato\",\"url\":\"imap.strato.de\",\"port\":993,\"ssl\":1,\"imap\":{\"tls\":0}},"
           "{\"name\":\"Posteo\",\"url\":\"posteo.de\",\"port\":143,\"ssl\":0,\"imap\":{\"tls\":1}}"
           "]";
}

CString GetImapProviderUrl()
{
    // The homepage address may come with or without a closing slash; one is added when absent so
    // that the script name joins it correctly.
    CString site = GetHomepageUrl("de");
    if (site.Right(1) != "/")
        site += '/';
    return CStammdaten().ReadLocal("ProviderUrl", BrandText(site + "provider.php"));
}

// Returns true and replaces the list only when the whole reply is usable. On every failure the
// caller's list stays as it was, which OnProviders relies on when it retries a download while
// older entries are in use.
bool DownloadImapProviders(const CString& url, XJsonValue& list)
{
    // The list fills the server settings of a login: never over plain http.
    CString address = url;
    // Blanks around a configured address would shift the prefix out of the eight characters
    // compared next, and a valid https address would be refused.
    address.Trim();
    if (address.Left(8).CompareNoCase("https://") != 0)
        return false;
    // On any failure the built-in list stands in.
    const CString reply = HttpGetUrl(address, 10000, 20000, ReplyLimit::kProviderList, GetMailCaFile());
    // Parsing goes into a local value, so a broken or partly valid reply can't damage the list
    // passed in.
    XJsonValue parsed;
    if (!parsed.Parse(reply.GetString()) || parsed.GetType() != JSON_ARRAY || parsed.GetCount() == 0)
        return false;
    // One entry without a name or server rejects the complete reply, since the popup needs a name
    // for each item and a login needs a host. Port, ssl and tls are not checked here.
    for (int i = 0; i < parsed.GetCount(); ++i)
        if (parsed[i].GetType() != JSON_OBJECT || parsed[i]["name"].ToString().IsEmpty()
            || parsed[i]["url"].ToString().IsEmpty())
            return false;
    list = parsed;
    return true;
}

BEGIN_MESSAGE_MAP(MailKontoExDlg, CNewDialog)
    ON_BN_CLICKED(IDC_MAILKONTOEX_FOLDER, &MailKontoExDlg::OnFolderLink)
    ON_BN_CLICKED(IDC_MAILKONTOEX_HINT, &MailKontoExDlg::OnProviders)
END_MESSAGE_MAP()

MailKontoExDlg::MailKontoExDlg(CWnd* parent) : CNewDialog(IDD_MAILKONTOEX, parent) {}

// The base call comes first because it creates the controls and fills them from the members; the
// folder link can only be set afterwards.
BOOL MailKontoExDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    UpdateFolderLink();
    return TRUE;
}

// Runs in both directions: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes them back. The folder is not exchanged because it is shown as a link, so UpdateFolderLink
// has to follow each change of m_folder.
void MailKontoExDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAILKONTOEX_ADDRESS, m_address);
    DDX_Text(pDX, IDC_MAILKONTOEX_HOST, m_host);
    DDX_IntOrEmpty(pDX, IDC_MAILKONTOEX_PORT, m_port);
    DDX_Check(pDX, IDC_MAILKONTOEX_SSL, m_ssl);
    DDX_Check(pDX, IDC_MAILKONTOEX_TLS, m_tls);
    DDX_Text(pDX, IDC_MAILKONTOEX_USER, m_user);
    DDX_Text(pDX, IDC_MAILKONTOEX_PASSWORD, m_password);
}

void MailKontoExDlg::UpdateFolderLink()
{
    SetDlgItemText(IDC_MAILKONTOEX_FOLDER, FormatLink(GetImapFolderTitle(m_folder)));
    if (CWnd* link = GetDlgItem(IDC_MAILKONTOEX_FOLDER))
        link->Invalidate();
}

// Checks the fields in turn and stops at the first faulty one, which gets the focus while the
// dialog stays open. Port 0 and port 65536 are both refused, 1 and 65535 pass. The password is not
// part of the check, though OnFolderLink needs one.
void MailKontoExDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_address.Trim();
    m_host.Trim();
    int faulty = 0;
    if (!IsValidMailAddress(m_address))
        faulty = IDC_MAILKONTOEX_ADDRESS;
    else if (m_host.IsEmpty())
        faulty = IDC_MAILKONTOEX_HOST;
    else if (m_port < 1 || m_port > 65535)
        faulty = IDC_MAILKONTOEX_PORT;
    else if (m_user.IsEmpty())
        faulty = IDC_MAILKONTOEX_USER;
    if (faulty != 0) {
        m_errorCtrlId = faulty;
        GotoDlgCtrl(GetDlgItem(faulty));
        return;
    }
    CNewDialog::OnOK();
}

// Lets the user pick a mailbox folder from a popup at the link. The server is asked only while
// m_folders is empty; afterwards the popup is built from the list already fetched.
void MailKontoExDlg::OnFolderLink()
{
    if (!UpdateData(TRUE))
        return;
    if (m_folders.GetSize() == 0) {
        // Listing the folders means a real login, so everything it needs has to be filled in
        // first. Port 0 counts as missing.
        if (m_host.IsEmpty() || m_user.IsEmpty() || m_password.IsEmpty() || m_port == 0) {
            ShowHtmlMessageId(kIdsOrdnerFehlen, MB_ICONEXCLAMATION);
            return;
        }
        // A temporary account carries the values typed so far, so the folders can be listed before
        // the settings are accepted and the caller's account stays untouched if the dialog is
        // cancelled.
        CImapKonto konto;
        konto.m_host = m_host;
        konto.m_port = m_port;
        konto.m_ssl = m_ssl != 0;
        konto.m_tls = m_tls != 0;
        konto.m_user = m_user;
        konto.m_password = m_password;
        if (!konto.ListFolders(m_folders))
            return;
    }
    CPopupCmdList list;
    // The number attached to each item is its index in m_folders, and that is what ChooseItem
    // hands back in chosen.
    for (int i = 0; i < m_folders.GetSize(); ++i)
        list.AddItem(GetImapFolderTitle(m_folders[i]), -1, DWORD(i));
    POINT at{0, 0};
    if (CHtmlTextCtrl* link = Markup(this, IDC_MAILKONTOEX_FOLDER))
        link->GetLinkPopupPoint(&at, 0, FALSE);
    // Starts at -1 because 0 is a valid choice, the first folder.
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, this, 0, 0, at.x, at.y) || chosen < 0 || chosen >= m_folders.GetSize())
        return;
    m_folder = m_folders[chosen];
    UpdateFolderLink();
}

// Overwrites only the server settings; address, user and password are kept. The entry with port
// 143, ssl 0 and tls 1 clears m_ssl and sets m_tls, while one with port 993, ssl 1 and tls 0 does
// the reverse. An entry without an imap part counts as tls off. The index must lie within
// m_providers.
void MailKontoExDlg::ApplyProvider(int index)
{
    const XJsonValue& provider = m_providers[index];
    m_host = provider["url"].ToString();
    m_port = ProviderInt(provider["port"]);
    m_ssl = ProviderInt(provider["ssl"]) == 1;
    m_tls = provider.HasMember("imap") && ProviderInt(provider["imap"]["tls"]) == 1;
}

void MailKontoExDlg::OnProviders()
{
    // The typed values have to be in the members before the choice is applied, because the closing
    // UpdateData(FALSE) rewrites every field and would otherwise bring back old text.
    if (!UpdateData(TRUE))
        return;
    if (!m_providersLoaded) {
        // Until the maker's list came through, the built-in presets stand in
        // for it; a later click tries the download again.
        m_providersLoaded = DownloadImapProviders(GetImapProviderUrl(), m_providers);
        // The presets are parsed only if m_providers is no array yet. After a second failed
        // download the entries from the first click are still there and are used again.
        if (!m_providersLoaded && m_providers.GetType() != JSON_ARRAY && !m_providers.Parse(GetImapProviderPresets()))
            return;
    }
    CPopupCmdList list;
    for (int i = 0; i < m_providers.GetCount(); ++i) {
        if (i > 0)
            list.AddSeparator();
        list.AddItem(m_providers[i]["name"].ToString(), -1, DWORD(i));
    }
    POINT at{0, 0};
    if (CHtmlTextCtrl* hint = Markup(this, IDC_MAILKONTOEX_HINT))
        hint->GetLinkPopupPoint(&at, 0, FALSE);
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, this, 0, 0, at.x, at.y) || chosen < 0 || chosen >= m_providers.GetCount())
        return;
    ApplyProvider(chosen);
    UpdateData(FALSE);
}

// --- ImapFilterDlg --------------------------------------------------------------------

ImapFilterDlg::ImapFilterDlg(CWnd* parent) : CNewDialog(IDD_IMAPFILTER, parent) {}

void ImapFilterDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_IMAPFILTER_ADDRESS, m_address);
}

// The address is trimmed before the check, so blanks around a pasted address do no harm and are
// not handed to the caller, who reads m_address after IDOK.
void ImapFilterDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_address.Trim();
    if (!IsValidMailAddress(m_address)) {
        m_errorCtrlId = IDC_IMAPFILTER_ADDRESS;
        GotoDlgCtrl(GetDlgItem(IDC_IMAPFILTER_ADDRESS));
        return;
    }
    CNewDialog::OnOK();
}

// --- ImapFilterListDlg ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(ImapFilterListDlg, CNewDialog)
    ON_BN_CLICKED(IDC_IMAPFILTERLIST_ADD, &ImapFilterListDlg::OnAdd)
    ON_BN_CLICKED(IDC_IMAPFILTERLIST_EDIT, &ImapFilterListDlg::OnEdit)
    ON_BN_CLICKED(IDC_IMAPFILTERLIST_REMOVE, &ImapFilterListDlg::OnRemove)
    ON_NOTIFY(NM_DBLCLK, IDC_IMAPFILTERLIST_LIST, &ImapFilterListDlg::OnDblClk)
    ON_MESSAGE(WM_LIST_SELCHANGE, &ImapFilterListDlg::OnSelectionChanged)
END_MESSAGE_MAP()

ImapFilterListDlg::ImapFilterListDlg(CWnd* parent) : CNewDialog(IDD_IMAPFILTER_LIST, parent) {}
ImapFilterListDlg::~ImapFilterListDlg() = default;

// Null before the window exists or when the control is not a CNewListCtrl6, so each user of the
// list tests for it.
CNewListCtrl6* ImapFilterListDlg::GetList()
{
    return GetSafeHwnd() ? dynamic_cast<CNewListCtrl6*>(GetDlgItem(IDC_IMAPFILTERLIST_LIST)) : nullptr;
}

BOOL ImapFilterListDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CNewListCtrl6* list = GetList()) {
        list->ModifyStyle(WS_BORDER, 0);
        list->m_rowImageStrip = 0;
        list->m_preferredRowImageStrip = 0;
        // The keys set below are given as button ids with this dialog as command target, so Return
        // and Delete run the same handlers as the Edit and Remove buttons.
        list->m_pCommandTarget = this;
        list->m_keyCommands.Set(VK_RETURN, IDC_IMAPFILTERLIST_EDIT);
        list->m_keyCommands.Set(VK_DELETE, IDC_IMAPFILTERLIST_REMOVE);
        list->SetColumnCount(1);
        list->SetColumn(0, "E-Mail", LVCFMT_LEFT, kSortText);
        list->SetColumnWidthsAuto(0);
    }
    Fill();
    UpdateButtons();
    return TRUE;
}

// Rebuilds all rows from the stored filters. Each row carries the id of its record, which OnEdit
// and OnRemove later use to load it again; the row number would not do, as sorting and deleting
// change it.
void ImapFilterListDlg::Fill()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    list->m_store.ClearRows();
    ImapFilter filter;
    while (filter.ReadNext())
        list->m_store.AddRow(filter.m_address, -1, filter.GetId(), -1);
    // The rows went straight into the list's store, so the control has to be told the new count
    // before it is sorted by the column in use.
    list->SyncItemCount();
    list->Resort(list->GetSortColumn());
}

// Editing works on exactly one row, removing on one or more. Without a list the count is 0 and
// both buttons are disabled.
void ImapFilterListDlg::UpdateButtons()
{
    CNewListCtrl6* list = GetList();
    const int selected = list ? list->GetSelectedCount() : 0;
    if (CWnd* edit = GetDlgItem(IDC_IMAPFILTERLIST_EDIT))
        edit->EnableWindow(selected == 1);
    if (CWnd* remove = GetDlgItem(IDC_IMAPFILTERLIST_REMOVE))
        remove->EnableWindow(selected >= 1);
}

LRESULT ImapFilterListDlg::OnSelectionChanged(WPARAM, LPARAM)
{
    UpdateButtons();
    return 0;
}

// OnEdit looks up the selected row itself and returns if there is none, so nothing is taken from
// the notification.
void ImapFilterListDlg::OnDblClk(NMHDR*, LRESULT* pResult)
{
    OnEdit();
    *pResult = 0;
}

void ImapFilterListDlg::OnAdd()
{
    ImapFilter filter;
    // The order matters: a cancelled dialog skips the insert, and a failed insert skips the new
    // row. The row is built last because it stores the id of the inserted record.
    if (!filter.Edit(this) || !GetMainStore().InsertRecord(filter, true))
        return;
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    const int row = list->m_store.AddRow(filter.m_address, -1, filter.GetId(), -1);
    list->SyncItemCount();
    list->EnsureVisible(row, TRUE);
    m_changed = 1;
    UpdateButtons();
}

void ImapFilterListDlg::OnEdit()
{
    CNewListCtrl6* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    if (row < 0)
        return;
    ImapFilter filter;
    // The record is read afresh by the row's id, then edited, then saved. If one of these steps
    // fails or is cancelled, the row keeps its old text.
    if (!GetMainStore().LoadRecord(filter, list->GetRowData(row)) || !filter.Edit(this) ||
        !GetMainStore().SaveRecord(filter))
        return;
    list->m_store.SetText(row, 0, filter.m_address);
    list->RedrawItems(row, row);
    m_changed = 1;
}

void ImapFilterListDlg::OnRemove()
{
    CNewListCtrl6* list = GetList();
    if (!list || list->GetSelectedCount() == 0)
        return;
    if (ShowHtmlMessageId(kIdsLoeschenFrage, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK)
        return;
    // The selected rows are collected before any is deleted, because deleting changes both the
    // selection and the row numbers the search runs on.
    std::vector<int> rows;
    int position = -1;
    for (int row = list->GetNextSelected(&position); row >= 0; row = list->GetNextSelected(&position))
        rows.push_back(row);
    // Sorting through reverse iterators gives descending order. With rows 1, 3 and 4 selected, 4
    // goes first, then 3, then 1, so the numbers still to come stay valid; starting with 1 would
    // move row 3 to place 2.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) {
        ImapFilter filter;
        if (GetMainStore().LoadRecord(filter, list->GetRowData(row))) {
            // The record is not erased but saved again with status 0.
            filter.SetStatus(0);
            GetMainStore().SaveRecord(filter);
        }
        list->DeleteItem(row);
    }
    UpdateButtons();
}

// --- DocumentShowDlg ------------------------------------------------------------------

int DocumentShowDlg::s_zoom = 0;
// This size and the zoom setting are static, so the next preview opens as the last one was left,
// until the program ends. A width of 0 means that no size is remembered yet.
CSize DocumentShowDlg::s_lastSize(0, 0);

BEGIN_MESSAGE_MAP(DocumentShowDlg, CNewDialog)
    ON_BN_CLICKED(IDC_DOCSHOW_HEAD, &DocumentShowDlg::OnHeading)
    ON_BN_CLICKED(IDC_DOCSHOW_ZOOM, &DocumentShowDlg::OnZoom)
    ON_BN_CLICKED(IDC_DOCSHOW_CHOOSE, &DocumentShowDlg::OnChoose)
    ON_BN_CLICKED(IDC_DOCSHOW_NEW, &DocumentShowDlg::OnNewBooking)
    ON_BN_CLICKED(IDC_DOCSHOW_REMOVE, &DocumentShowDlg::OnRemove)
    ON_BN_CLICKED(IDC_DOCSHOW_RESTORE, &DocumentShowDlg::OnRestore)
    ON_BN_CLICKED(IDC_DOCSHOW_OUTPUT, &DocumentShowDlg::OnOutput)
    ON_COMMAND(IDC_DOCSHOW_PRINT, &DocumentShowDlg::OnPrint)
    ON_COMMAND(IDC_DOCSHOW_SAVE, &DocumentShowDlg::OnSave)
    ON_COMMAND(IDC_DOCSHOW_SEND, &DocumentShowDlg::OnSend)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

DocumentShowDlg::DocumentShowDlg(CWnd* parent) : CNewDialog(IDD_DOCUMENT_SHOW, parent) {}
// Defined here, where CPdfViewCtrl is a complete type, as destroying the view held by m_view
// requires.
DocumentShowDlg::~DocumentShowDlg() = default;

BOOL DocumentShowDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CHtmlTextCtrl* head = Markup(this, IDC_DOCSHOW_HEAD))
        head->m_showArrows = TRUE;
    m_view = std::make_unique<CPdfViewCtrl>();
    // The view takes over the placeholder control of the dialog template. If that fails it is
    // dropped again, and the other methods treat a null m_view as a preview without pages.
    if (m_view->SubclassDlgItem(IDC_DOCSHOW_VIEW, this)) {
        m_view->ModifyStyle(0, WS_VSCROLL);
        m_view->m_fitWidth = s_zoom;
        m_view->m_align = 1;
        m_view->m_renderNeeded = 1;
        m_view->OpenDocument(m_file);
    } else {
        m_view.reset();
    }
    // Comes after OpenDocument because the page count is needed: the arrows are active only if
    // there is more than one page to turn to.
    if (CHtmlTextCtrl* head = Markup(this, IDC_DOCSHOW_HEAD))
        head->m_arrowsActiveState = m_view && m_view->m_pageCount > 1;
    // In mail mode the booking buttons are shown, and printing, saving and sending move into the
    // popup of the output button. Otherwise those three are shown directly. The hidden ones still
    // serve OnOutput, which reads their captions.
    const int mail[] = {IDC_DOCSHOW_CHOOSE, IDC_DOCSHOW_NEW, IDC_DOCSHOW_OUTPUT};
    const int output[] = {IDC_DOCSHOW_PRINT, IDC_DOCSHOW_SAVE, IDC_DOCSHOW_SEND};
    for (int id : mail)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(m_mailMode ? SW_SHOW : SW_HIDE);
    for (int id : output)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(m_mailMode ? SW_HIDE : SW_SHOW);
    if (CWnd* w = GetDlgItem(m_removed ? IDC_DOCSHOW_RESTORE : IDC_DOCSHOW_REMOVE))
        w->ShowWindow(m_mailMode ? SW_SHOW : SW_HIDE);
    UpdateHeading();
    // An earlier size as large as the screen is not taken again.
    const CSize screen(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (s_lastSize.cx >= screen.cx || s_lastSize.cy >= screen.cy)
        s_lastSize = CSize(0, 0);
    if (s_lastSize.cx <= 0) {
        // The first size follows a portrait A4 page, 210 to 297, but stays wide enough for the
        // button row. On a screen 1080 high with DpiScale(100) giving 100, the height is 980 and
        // the page width 692; with m_avgCharWidth 6 the row asks for 480 * 6 / 4 = 720, so 720 is
        // taken.
        const int height = std::max(300, static_cast<int>(screen.cy) - DpiScale(100));
        s_lastSize = CSize(std::max(height * 210 / 297, 480 * m_avgCharWidth / 4), height);
    }
    SetWindowPos(nullptr, 0, 0, s_lastSize.cx, s_lastSize.cy, SWP_NOZORDER | SWP_NOMOVE);
    // Called explicitly because Windows sends no WM_SIZE when the window already has the requested
    // size, and the controls would then keep their template positions.
    Layout();
    CenterWindow();
    return TRUE;
}

// Places all controls from the current client area. WM_SIZE can arrive before OnInitDialog has
// created the view, and a minimised window has no client width; both cases return early.
void DocumentShowDlg::Layout()
{
    CRect client;
    GetClientRect(&client);
    if (client.Width() < 1 || !m_view)
        return;
    // Widths in horizontal, heights in vertical dialog units.
    const int du = std::max(1, m_avgCharWidth), lu = std::max(1, m_lineHeight);
    // Four horizontal units make one average character width, eight vertical units one line
    // height. With widths of 6 and heights of 13, wx(20) is 30 pixels and hy(15) is 24, rounded
    // down.
    const auto wx = [du](int units) { return units * du / 4; };
    const auto hy = [lu](int units) { return units * lu / 8; };
    const CRect area(client.left + wx(20), client.top + hy(10), client.right - wx(20), client.bottom - hy(20));
    // Skips controls that don't exist and raises negative sizes to 0, which occur when the window
    // is made very small.
    const auto place = [this](int id, int x, int y, int w, int h) {
        if (CWnd* c = GetDlgItem(id))
            c->SetWindowPos(nullptr, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(IDC_DOCSHOW_HEAD, area.left, area.top, area.Width(), hy(15));
    const int buttonTop = area.bottom - hy(15);
    // The view takes the space left between heading and buttons: it starts 22 units below the top
    // of the area and ends 12 units above the button row.
    place(IDC_DOCSHOW_VIEW, area.left, area.top + hy(22), area.Width(), buttonTop - hy(12) - (area.top + hy(22)));
    struct Button { int id, width; };
    std::vector<Button> row;
    if (m_mailMode)
        row = {{IDC_DOCSHOW_CHOOSE, 70}, {IDC_DOCSHOW_NEW, 60},
               {m_removed ? IDC_DOCSHOW_RESTORE : IDC_DOCSHOW_REMOVE, m_removed ? 70 : 50}, {IDC_DOCSHOW_OUTPUT, 40}};
    else
        row = {{IDC_DOCSHOW_PRINT, 60}, {IDC_DOCSHOW_SAVE, 60}, {IDC_DOCSHOW_SEND, 60}};
    // Buttons run from the left with gaps of 7 units. In mail mode they start at 0, 77 and 144
    // units, and the output button at 201 after Remove (50 wide) or at 221 after Restore (70
    // wide).
    int x = area.left;
    for (const Button& b : row) {
        place(b.id, x, buttonTop, wx(b.width), hy(15));
        x += wx(b.width + 7);
    }
    place(IDCANCEL, area.right - wx(50), buttonTop, wx(50), hy(15));
    // Measured from the right edge: starting 97 units in and 40 wide, it ends 57 units from the
    // edge, which leaves 7 units to the 50 wide button beside it.
    place(IDC_DOCSHOW_ZOOM, area.right - wx(97), buttonTop, wx(40), hy(15));
    m_view->m_renderNeeded = 1;
    m_view->Invalidate();
}

// m_page counts from 0 and is shown from 1, so the first of three pages is given as 1 and 3.
// Without a view the page count is 0.
void DocumentShowDlg::UpdateHeading()
{
    CString seite;
    FormatStringId(seite, kIdsSeiteVon, m_page + 1, m_view ? m_view->m_pageCount : 0);
    CString text;
    text.Format("<h1>%s </h1>     %s", seite.GetString(), GetFileNamePart(m_file).GetString());
    SetDlgItemText(IDC_DOCSHOW_HEAD, text);
    if (CWnd* head = GetDlgItem(IDC_DOCSHOW_HEAD))
        head->Invalidate();
}

// A click beside the arrows leaves m_pressedArrow negative and is ignored; 0 turns back, other
// values turn forward.
void DocumentShowDlg::OnHeading()
{
    CHtmlTextCtrl* head = Markup(this, IDC_DOCSHOW_HEAD);
    if (!head || !m_view || head->m_pressedArrow < 0)
        return;
    const int pages = m_view->m_pageCount;
    // The target is held within the document. On the last of three pages, forward gives min(2, 3)
    // = 2, the current page, and nothing happens. With no pages, forward gives -1, which the next
    // test catches.
    const int page = head->m_pressedArrow == 0 ? std::max(0, m_page - 1) : std::min(pages - 1, m_page + 1);
    if (page == m_page || page < 0)
        return;
    m_page = page;
    UpdateHeading();
    m_view->m_currentPage = m_page;
    // A new page starts at its top, not at the scroll position of the page before.
    m_view->m_scrollPos = 0;
    m_view->m_renderNeeded = 1;
    m_view->Invalidate();
}

// The setting is switched even without a view, as it is static and OnInitDialog passes it to the
// next preview.
void DocumentShowDlg::OnZoom()
{
    s_zoom = s_zoom ? 0 : 1;
    if (!m_view)
        return;
    m_view->m_fitWidth = s_zoom;
    m_view->m_renderNeeded = 1;
    m_view->Invalidate();
}

void DocumentShowDlg::OnChoose() { EndDialog(IDC_DOCSHOW_CHOOSE); }

void DocumentShowDlg::OnNewBooking()
{
    CRect button;
    if (CWnd* w = GetDlgItem(IDC_DOCSHOW_NEW))
        w->GetWindowRect(&button);
    int32_t konto = 0;
    if (!ShowKontoAuswahl(konto, this, TRUE, TRUE, 0, TPM_BOTTOMALIGN, button.left, button.top) || konto == 0)
        return;
    // Stored before the dialog closes, because ShowMailDocument copies it into the mail once
    // DoModal returns. Without a chosen account the preview simply stays open.
    m_finanzKonto = konto;
    EndDialog(IDC_DOCSHOW_NEW);
}

void DocumentShowDlg::OnRemove() { EndDialog(IDC_DOCSHOW_REMOVE); }
void DocumentShowDlg::OnRestore() { EndDialog(IDC_DOCSHOW_RESTORE); }

void DocumentShowDlg::OnOutput()
{
    CRect button;
    if (CWnd* w = GetDlgItem(IDC_DOCSHOW_OUTPUT))
        w->GetWindowRect(&button);
    CPopupCmdList list;
    const int ids[] = {IDC_DOCSHOW_PRINT, IDC_DOCSHOW_SAVE, IDC_DOCSHOW_SEND};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            list.AddSeparator();
        CString text;
        GetDlgItemText(ids[i], text);
        list.AddItem(text, -1, DWORD(ids[i]));
    }
    int32_t chosen = 0;
    // The items carry the command ids, all above 0, so 0 can stand for no choice. The command is
    // sent with notification code 0, the code of a button click too, so the popup and the visible
    // buttons reach the same ON_COMMAND handlers.
    if (list.ChooseItem(chosen, this, TPM_BOTTOMALIGN, 0, button.left, button.top) && chosen > 0)
        SendMessage(WM_COMMAND, WPARAM(chosen), 0);
}

void DocumentShowDlg::OnPrint()
{
    if (m_view)
        m_view->PrintDocument(this);
}

void DocumentShowDlg::OnSave()
{
    // An empty path means that no target was chosen, and nothing is copied.
    const CString target = ChooseSaveFileForType(GetFileNamePart(m_file));
    if (!target.IsEmpty())
        CopyFileOver(m_file, target);
}

void DocumentShowDlg::OnSend()
{
    const CString name = GetFileNamePart(m_file);
    SendMail("", name, name, m_file, "", this);
}

void DocumentShowDlg::OnSize(UINT type, int cx, int cy)
{
    CNewDialog::OnSize(type, cx, cy);
    Layout();
}

void DocumentShowDlg::OnDestroy()
{
    // The outer window size is kept, not the client size, because OnInitDialog passes it to
    // SetWindowPos, which expects the outer size. With the client size each preview would open
    // smaller than the last.
    CRect window;
    GetWindowRect(&window);
    if (window.Width() > 0)
        s_lastSize = CSize(window.Width(), window.Height());
    CNewDialog::OnDestroy();
}

namespace {

// Runs the preview for one mail and returns the id of the button that closed it; acting on that
// choice is left to the caller. The account picked in OnNewBooking travels back in the mail
// itself.
int ShowMailDocument(ImapMail& mail, CWnd* parent, bool mailMode)
{
    DocumentShowDlg dlg(parent);
    dlg.m_file = mail.GetFilePath();
    dlg.m_removed = mail.m_removed != 0;
    dlg.m_mailMode = mailMode;
    const int result = static_cast<int>(dlg.DoModal());
    mail.m_finanzKonto = dlg.m_finanzKonto;
    return result;
}

}  // namespace

// --- wiring ---------------------------------------------------------------------------

void RegisterDocumentsDialogs()
{
    SetImapMailShowDialog(ShowMailDocument);
    // The caller's address is changed only after OK, when it has been trimmed and checked; a
    // cancelled dialog returns false and leaves it alone.
    SetImapFilterDialog([](CString& address, CWnd* parent) {
        ImapFilterDlg dlg(parent);
        dlg.m_address = address;
        if (dlg.DoModal() != IDOK)
            return false;
        address = dlg.m_address;
        return true;
    });
    // The dialog works on copies of all settings, folder included, so cancelling leaves the
    // account as it was. The mail address is kept in the account's m_name. A setting added to the
    // dialog has to be copied in both directions here, or it is lost.
    SetImapKontoDialog([](CImapKonto& konto, CWnd* parent) {
        MailKontoExDlg dlg(parent);
        dlg.m_address = konto.m_name;
        dlg.m_host = konto.m_host;
        dlg.m_port = konto.m_port;
        dlg.m_ssl = konto.m_ssl;
        dlg.m_tls = konto.m_tls;
        dlg.m_user = konto.m_user;
        dlg.m_password = konto.m_password;
        dlg.m_folder = konto.m_folder;
        if (dlg.DoModal() != IDOK)
            return false;
        konto.m_name = dlg.m_address;
        konto.m_host = dlg.m_host;
        konto.m_port = dlg.m_port;
        // The check boxes are exchanged as integers, so the result is turned back into a plain yes
        // or no.
        konto.m_ssl = dlg.m_ssl != 0;
        konto.m_tls = dlg.m_tls != 0;
        konto.m_user = dlg.m_user;
        konto.m_password = dlg.m_password;
        konto.m_folder = dlg.m_folder;
        return true;
    });
}
