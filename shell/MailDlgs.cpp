/*
 * Lets the user set up the mail account, write a mail and send the bookkeeping file, and registers
 * these dialogs with the rest of the program. Callers copy their values into a dialog's fields,
 * run it, and copy them back only after OK, so cancelling leaves the account or message as it was.
 * Inside a dialog, handlers first read the controls with UpdateData(TRUE), change the fields, then
 * write them back with UpdateData(FALSE) and refresh what is shown. Server settings come from a
 * provider list loaded over https or, failing that, from a built-in one of the same form.
 */
#include "shell/MailDlgs.h"

#include <QCursor>
#include <QGuiApplication>

#include "controls/NewCheckBox.h"
#include "controls/PopupCmdList.h"
#include "dialogs/HtmlTextCtrl.h"
#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/FileDialogs.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MailKonto.h"
#include "foundation/MailOAuth.h"
#include "foundation/MyHttp.h"
#include "foundation/ReplyLimit.h"
#include "foundation/SecretStore.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "platform/Shell.h"
#include "platform/WinUser.h"
#include "shell/DocumentsDlgs.h"
#include "shell/OptionActions.h"
#include "shell/OptionDlg.h"
#include "shell/PageRegistry.h"
#include "store/DataFile.h"
#include "store/OptionTable.h"
#include "store/Package.h"
#include "resources/resource.h"

namespace {

constexpr UINT kIdsWithDocuments = 412;
constexpr UINT kIdsFileText = 293;
constexpr UINT kIdsPackageText = 413;
constexpr UINT kIdsUmlautInAddress = 29197;
// The preset texts have consecutive ids in the order of the preset numbers, so preset 5 is 29849.
constexpr UINT kIdsFirstPreset = 29844;
constexpr UINT kIdsSignedIn = 31957;
constexpr UINT kIdsNotSignedIn = 31958;

/// The package beside the data file: its path without the extension, ".tvlx".
CString PackagePath(const CString& dataFile)
{
    const int dot = dataFile.ReverseFind('.');
    const int slash = std::max(dataFile.ReverseFind('/'), dataFile.ReverseFind('\\'));
    // A dot counts as the start of an extension only inside the file name, not at its first or
    // last character. "/d/book.dat" gives "/d/book.tvlx", while "/x.y/book" and "/d/.book" have no
    // extension and simply get ".tvlx" added.
    const bool hasExtension = dot > slash + 1 && dot > 0 && dot < dataFile.GetLength() - 1;
    return (hasExtension ? dataFile.Left(dot) : dataFile) + ".tvlx";
}

}  // namespace

// --- CSendenDlg ----------------------------------------------------------------

CSendenDlg::CSendenDlg(CWnd* parent) : CNewDialog(IDD_SENDEN, parent) {}

BOOL CSendenDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    m_documentNames.RemoveAll();
    m_documentSizes.RemoveAll();
    // Only the PDF files are listed, and their total size is shown beside the check box, so the
    // user sees how much the documents would add.
    ListFilesWithSizes(GetDocumentsPath("*.pdf"), m_documentNames, m_documentSizes);
    uint64_t total = 0;
    for (int i = 0; i < m_documentSizes.GetSize(); ++i)
        total += m_documentSizes[i];
    CString text;
    text.Format(LoadStringId(kIdsWithDocuments).GetString(), FormatMegabytes(total).GetString());
    SetDlgItemText(IDC_SENDEN_DOKUMENTE, text);
    // Without documents the box is disabled and the field cleared, whatever the caller had set.
    // This must come before UpdateData(FALSE), which carries the field to the box; SendBookkeeping
    // then sends the data file alone.
    if (m_documentNames.GetSize() == 0) {
        GetDlgItem(IDC_SENDEN_DOKUMENTE)->EnableWindow(FALSE);
        m_withDocuments = 0;
    }
    SetDlgItemText(IDC_SENDEN_DATEI, "<h1>" + GetFileNamePart(GetCurrentDataFile()));
    UpdateData(FALSE);
    return TRUE;
}

void CSendenDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SENDEN_TO, m_to);
    DDX_CheckBox(pDX, IDC_SENDEN_DOKUMENTE, m_withDocuments);
}

// --- CUniSmtpMailDlg -------------------------------------------------------------

const XJsonValue& GetMailProviderPresets()
{
    // Parsed once, on the first call, and kept for the life of the program, so the returned
    // reference stays good.
    static const XJsonValue presets = [] {
        XJsonValue list;
        // The entries have the form ParseMailProviderList demands. Port 465 goes with "ssl" 1 and
        // port 587 with "tls" 1; "auth" 1 makes ApplyProvider switch OAuth on.
        list.Parse("{\"gmx\":{\"name\":\"GMX\",\"smtp\":{\"url\":\"mail.gmx.net\",\"port\":587,\"ssl\":0,\"tls\":1}},"
                   "\"webde\":{\"name\":\"WEB.DE\",\"smtp\":{\"url\":\"smtp.web.de\",\"port\":587,\"ssl\":0,\"tls\":1}},"
                   "\"tonline\":{\"name\":\"T-Online\",\"smtp\":{\"url\":\"securesmtp.t-online.de\",\"port\":465,"
                   "\"ssl\":1,\"tls\":0}},"
                   "\"gmail\":{\"name\":\"Gmail\",\"smtp\":{\"url\":\"smtp.gmail.com\",\"port\":465,\"ssl\":1,\"tls\":0},"
                   "\"auth\":1},"
                   "\"outlook\":{\"name\":\"Outlook.com\",\"smtp\":{\"url\":\"smtp-mail.outlook.com\",\"port\":587,"
                   "\"ssl\":0,\"tls\":1}},"
                   "\"ionos\":{\"name\":\"IONOS\",\"smtp\":{\"url\":\"smtp.ionos.de\",\"port\":587,\"ssl\":0,\"tls\":1}},"
                   "\"strato\":{\"name\":\"Strato\",\"smtp\":{\"url\":\"smtp.strato.de\",\"port\":465,\"ssl\":1,\"tls\":0}}}");
        return list;
    }();
    return presets;
}

bool ParseMailProviderList(const CString& text, XJsonValue& list)
{
    // Parsing goes into a local value, so the caller's list is untouched unless the whole text is
    // accepted. An empty object counts as a failure, which lets LoadProviderList take a filled
    // list as a valid one.
    XJsonValue parsed;
    if (!parsed.Parse(text.GetString()) || parsed.GetType() != JSON_OBJECT || parsed.GetCount() == 0)
        return false;
    for (int i = 0; i < parsed.GetCount(); ++i) {
        const XJsonValue& entry = parsed[i];
        // One entry without a name or server address rejects the entire list. Port and encryption
        // flags are not checked here; ApplyProvider copes with ports it does not know.
        if (entry.GetType() != JSON_OBJECT || entry["name"].ToString().IsEmpty() ||
            entry["smtp"].GetType() != JSON_OBJECT || entry["smtp"]["url"].ToString().IsEmpty())
            return false;
    }
    list.Assign(parsed);
    return true;
}

BEGIN_MESSAGE_MAP(CUniSmtpMailDlg, CNewDialog)
    ON_CBN_SELCHANGE(IDC_SMTP_PRESET, &CUniSmtpMailDlg::OnPresetChange)
    ON_EN_KILLFOCUS(IDC_SMTP_ADDRESS, &CUniSmtpMailDlg::OnAddressKillFocus)
    ON_BN_CLICKED(IDC_SMTP_HINT, &CUniSmtpMailDlg::OnProviders)
    ON_BN_CLICKED(IDC_SMTP_OAUTH, &CUniSmtpMailDlg::OnOAuthClick)
    ON_BN_CLICKED(IDC_SMTP_SIGNIN, &CUniSmtpMailDlg::OnSignIn)
END_MESSAGE_MAP()

CUniSmtpMailDlg::CUniSmtpMailDlg(CWnd* parent) : CNewDialog(IDD_UNISMTPMAIL, parent) {}

BOOL CUniSmtpMailDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SMTP_PRESET))) {
        for (int i = 0; i < 6; ++i) {
            const int index = combo->AddString(LoadStringId(kIdsFirstPreset + UINT(i)).GetString());
            combo->SetItemData(index, DWORD_PTR(i));
        }
    }
    // DDX_CBIndex uses the number as a position in the six-entry list, so a stored value outside
    // it is pulled in first: 9 becomes 5.
    m_preset = std::clamp(m_preset, 0, 5);
    // The state at opening is remembered so that an account that came with OAuth keeps its check
    // box even after the user unticks it.
    m_oauthOffered = m_oauth != 0;
    UpdateData(FALSE);
    ShowOAuthControls();
    return TRUE;
}

void CUniSmtpMailDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SMTP_ADDRESS, m_address);
    DDX_Text(pDX, IDC_SMTP_NAME, m_name);
    DDX_Text(pDX, IDC_SMTP_HOST, m_host);
    DDX_CBIndex(pDX, IDC_SMTP_PRESET, m_preset);
    DDX_Check(pDX, IDC_SMTP_SSL, m_ssl);
    DDX_Text(pDX, IDC_SMTP_USER, m_user);
    DDX_Text(pDX, IDC_SMTP_PASSWORD, m_password);
    DDX_Text(pDX, IDC_SMTP_COPY, m_copy);
    DDX_Check(pDX, IDC_SMTP_OAUTH, m_oauth);
}

// Works from m_oauth and m_address, not from the controls, so callers must have brought the fields
// up to date. The password box and the sign-in controls exclude each other: one hides when the
// other shows.
void CUniSmtpMailDlg::ShowOAuthControls()
{
    const bool oauth = m_oauth != 0;
    // The box stays while OAuth is on, so that it can be switched off again.
    GetDlgItem(IDC_SMTP_OAUTH)->ShowWindow(oauth || m_oauthOffered ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SMTP_PASSWORD)->ShowWindow(oauth ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_SMTP_OAUTH_AUTO)->ShowWindow(oauth ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SMTP_SIGNIN)->ShowWindow(oauth ? SW_SHOW : SW_HIDE);
    // A trimmed copy is used for the token lookup, so refreshing the display does not change what
    // the user typed.
    CString address = m_address;
    address.Trim();
    CString state;
    if (!address.IsEmpty() && MyMail::AuthMail::HasStoredToken(address))
        state.Format(LoadStringId(kIdsSignedIn).GetString(), address.GetString());
    else
        state = LoadStringId(kIdsNotSignedIn);
    SetDlgItemText(IDC_SMTP_SIGNIN_STATE, state);
    GetDlgItem(IDC_SMTP_SIGNIN_STATE)->ShowWindow(oauth ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SMTP_SIGNIN_STATE)->Invalidate();
}

void CUniSmtpMailDlg::OnOAuthClick()
{
    // The new state of the box has to reach m_oauth first, otherwise the controls would be
    // arranged for the old one.
    UpdateData(TRUE);
    ShowOAuthControls();
}

void CUniSmtpMailDlg::OnSignIn()
{
    UpdateData(TRUE);
    m_address.Trim();
    MyMail::AuthMail auth;
    if (!auth.SignIn(m_address))
        auth.ShowFailure();
    // Writes the trimmed address back, so the box shows the address the sign-in was made for. The
    // refresh that follows looks the token up again and updates the state text, after a failure as
    // well.
    UpdateData(FALSE);
    ShowOAuthControls();
}

// Changes the server, encryption, preset and OAuth fields only; user name and password stay.
// Callers read the controls before and write them back afterwards, or the user's other entries
// would be lost.
void CUniSmtpMailDlg::ApplyProvider(const XJsonValue& provider)
{
    const XJsonValue& smtp = provider["smtp"];
    m_host = smtp["url"].ToString();
    m_ssl = smtp["ssl"].GetInt() == 1 ? 1 : 0;
    // The port decides the preset: 465 gives 5 with TLS and 2 without, 587 gives 4, 25 gives 1.
    // The built-in T-Online entry with port 465 and "tls" 0 thus ends at 2, GMX with 587 at 4. Any
    // other port leaves the preset as it was.
    const int port = smtp["port"].GetInt();
    const bool tls = smtp["tls"].GetInt() == 1;
    // Mail goes out encrypted only: ports 25 and 587 always with STARTTLS.
    if (port == 25)
        m_preset = 1;
    else if (port == 465)
        m_preset = tls ? 5 : 2;
    else if (port == 587)
        m_preset = 4;
    m_oauth = provider["auth"].GetInt() == 1 ? 1 : 0;
}

bool CUniSmtpMailDlg::LoadProviderList()
{
    // A list once loaded is kept for the life of the dialog. A failure is not remembered, so the
    // next call tries again and may wait for the network again.
    if (m_providers.GetCount() > 0)
        return true;
    // The list fills the server settings of a login: never over plain http.
    CString address = GetImapProviderUrl();
    address.Trim();
    if (address.Left(8).CompareNoCase("https://") != 0)
        return false;
    // Qt keeps override cursors on a stack, so each one set must be taken off again. The local
    // object does this in its destructor, after the reply has been fetched and parsed, on any way
    // out.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    struct RestoreCursor {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    // On any failure the built-in list stands in.
    const CString reply = HttpGetUrl(address, 10000, 20000, ReplyLimit::kProviderList, GetMailCaFile());
    // The maker's page answers in UTF-8; the program's texts are Windows-1252.
    return ParseMailProviderList(reply, m_providers);
}

// The reference points to the member or to the static presets, so it must not outlive the dialog.
// Callers keep the one they got, as a second call could return the other list after an earlier
// failed load.
const XJsonValue& CUniSmtpMailDlg::Providers()
{
    return LoadProviderList() ? m_providers : GetMailProviderPresets();
}

void CUniSmtpMailDlg::OnPresetChange()
{
    UpdateData(TRUE);
    // Choosing preset 2 also ticks the SSL box. The other presets leave the box as the user set
    // it.
    if (m_preset == 2) {
        m_ssl = 1;
        UpdateData(FALSE);
    }
}

void CUniSmtpMailDlg::OnAddressKillFocus()
{
    UpdateData(TRUE);
    m_address.Trim();
    // A server that is already entered is never overwritten; the address fills it in only while
    // the field is empty.
    if (m_host.IsEmpty()) {
        // Only the provider whose sign-in the program knows is recognised by
        // the address: Google's.
        const CString key = GetMailProviderKey(IsGoogleMailAddress(m_address) ? 1 : 0);
        const XJsonValue& providers = Providers();
        if (!key.IsEmpty() && providers.HasMember(key))
            ApplyProvider(providers[key]);
    }
    // The address is the default login name, put in only if the user has not typed one.
    if (m_user.IsEmpty())
        m_user = m_address;
    UpdateData(FALSE);
    ShowOAuthControls();
}

void CUniSmtpMailDlg::OnProviders()
{
    UpdateData(TRUE);
    CPopupCmdList list;
    const XJsonValue& providers = Providers();
    for (int i = 0; i < providers.GetCount(); ++i) {
        if (i > 0)
            list.AddSeparator();
        // Each menu item carries its index in the list as its value. The separators therefore do
        // not shift it, and the choice can be used directly as an index below.
        list.AddItem(providers[i]["name"].ToString(), -1, DWORD(i));
    }
    // If the control is not an HTML text, the point stays at 0, 0 and the menu still opens.
    POINT at{0, 0};
    if (auto* link = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_SMTP_HINT)))
        link->GetLinkPopupPoint(&at, 0, FALSE);
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, this, 0, 0, at.x, at.y) || chosen < 0 || chosen >= providers.GetCount())
        return;
    ApplyProvider(providers[int(chosen)]);
    UpdateData(FALSE);
    ShowOAuthControls();
}

void CUniSmtpMailDlg::OnOK()
{
    UpdateData(TRUE);
    static const char kUmlauts[] = "\xe4\xf6\xfc\xdf\xc4\xd6\xdc";
    // FindOneOf returns a position or -1, so 0 is already a hit. Returning without the base OnOK
    // keeps the dialog open, with the focus back in the address field.
    if (m_address.FindOneOf(kUmlauts) >= 0) {
        GetDlgItem(IDC_SMTP_ADDRESS)->SetFocus();
        ShowHtmlMessageId(kIdsUmlautInAddress, MB_ICONEXCLAMATION);
        return;
    }
    CNewDialog::OnOK();
}

// --- CUniMailDlg ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUniMailDlg, CNewDialog)
    ON_BN_CLICKED(IDC_UNIMAIL_ATTACH, &CUniMailDlg::OnAttach)
    ON_BN_CLICKED(IDC_UNIMAIL_ATTACHMENTS, &CUniMailDlg::OnAttachmentLink)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CUniMailDlg::CUniMailDlg(CWnd* parent) : CNewDialog(IDD_UNIMAIL, parent) {}

BOOL CUniMailDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    m_paths.RemoveAll();
    int start = 0;
    // Splits at ";" and drops empty parts: "a.pdf;;b.pdf" gives the parts 0 to 5, 6 to 6 and 7 to
    // 12, of which the middle one is skipped. An empty string passes once, adds nothing and ends,
    // since start becomes 1.
    while (start <= m_attachments.GetLength()) {
        int end = m_attachments.Find(';', start);
        if (end < 0)
            end = m_attachments.GetLength();
        const CString path = m_attachments.Mid(start, end - start);
        if (!path.IsEmpty())
            m_paths.Add(path);
        start = end + 1;
    }
    ShowAttachments();
    UpdateData(FALSE);
    return TRUE;
}

void CUniMailDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_UNIMAIL_TO, m_to);
    DDX_Text(pDX, IDC_UNIMAIL_SUBJECT, m_subject);
    DDX_Text(pDX, IDC_UNIMAIL_TEXT, m_text);
}

// The links stand in the order of m_paths, and OnAttachmentLink uses the link number as an index
// into it. Each change of m_paths must therefore be followed by this call, which also moves the
// text box, whose top depends on whether there are attachments.
void CUniMailDlg::ShowAttachments()
{
    CString line;
    for (int i = 0; i < m_paths.GetSize(); ++i) {
        if (i > 0)
            line += "    ";
        line += "<link>" + GetFileNamePart(m_paths[i]) + "</link>";
    }
    SetDlgItemText(IDC_UNIMAIL_ATTACHMENTS, line);
    GetDlgItem(IDC_UNIMAIL_ATTACHMENTS)->ShowWindow(m_paths.GetSize() > 0 ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_UNIMAIL_ATTACHMENTS)->Invalidate();
    Relayout();
}

void CUniMailDlg::OnSize(UINT type, int cx, int cy)
{
    CNewDialog::OnSize(type, cx, cy);
    Relayout();
}

void CUniMailDlg::Relayout()
{
    CRect client;
    GetClientRect(&client);
    // WM_SIZE can arrive before the controls exist or with an empty client area; there is nothing
    // to place then.
    if (client.Width() < 1 || client.Height() < 1 || !GetDlgItem(IDOK))
        return;
    // Dialog units to pixels, as the template's own positions.
    CRect unit(0, 0, 400, 800);
    MapDialogRect(&unit);
    // Converting a large rectangle once and scaling from it keeps rounding errors small: if 400
    // units are 700 pixels, 47 units are 82.25, rounded to 82.
    auto x = [&](int du) { return MulDiv(du, unit.right, 400); };
    auto y = [&](int du) { return MulDiv(du, unit.bottom, 800); };
    auto place = [&](int id, int left, int top, int right, int bottom) {
        if (CWnd* child = GetDlgItem(id))
            child->SetWindowPos(nullptr, left, top, std::max(0, right - left), std::max(0, bottom - top),
                                SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const int margin = x(7);
    const int fieldsLeft = x(47);
    // The fields keep a width of at least 40 units, even if they then run past the edge of a very
    // narrow window.
    const int right = std::max(fieldsLeft + x(40), int(client.right) - margin);
    place(IDC_UNIMAIL_TO, fieldsLeft, y(7), right, y(7 + 13));
    place(IDC_UNIMAIL_SUBJECT, fieldsLeft, y(24), right, y(24 + 13));
    place(IDC_UNIMAIL_ATTACHMENTS, fieldsLeft, y(39), right, y(39 + 14));
    // The buttons keep to the bottom edge, the text takes the height between.
    const int buttonsTop = std::max(y(80), int(client.bottom) - y(7) - y(15));
    // The attachment line ends at 39 + 14 = 53, so the text starts at 57 below it. Without
    // attachments it moves up to 41, just under the subject, which ends at 37.
    const int textTop = y(m_paths.GetSize() > 0 ? 57 : 41);
    place(IDC_UNIMAIL_TEXT, margin, textTop, right, std::max(textTop, buttonsTop - y(6)));
    place(IDC_UNIMAIL_ATTACH, margin, buttonsTop, margin + x(80), buttonsTop + y(15));
    place(IDCANCEL, right - x(60), buttonsTop, right, buttonsTop + y(15));
    // OK is 60 units wide like Cancel and ends 7 units to its left: 127 - 67 = 60 and 67 - 60 = 7.
    place(IDOK, right - x(127), buttonsTop, right - x(67), buttonsTop + y(15));
}

void CUniMailDlg::OnAttach()
{
    CString name, path;
    if (!ChooseOpenFile(" (*.*)|*.*||", "", name, path) || path.IsEmpty())
        return;
    // A file already attached is not added twice. Paths that differ only in upper and lower case
    // count as the same file.
    for (int i = 0; i < m_paths.GetSize(); ++i)
        if (m_paths[i].CompareNoCase(path) == 0)
            return;
    m_paths.Add(path);
    ShowAttachments();
}

void CUniMailDlg::OnAttachmentLink()
{
    auto* line = dynamic_cast<CHtmlTextCtrl*>(GetDlgItem(IDC_UNIMAIL_ATTACHMENTS));
    // The link number was noted when the button went down. Without a proper control or link it is
    // -1, and the range check ends the handler before line is used again.
    const int index = line ? line->m_linkAtButtonDown : -1;
    if (index < 0 || index >= m_paths.GetSize())
        return;
    CPopupCmdList list;
    // The last argument is the value handed back in chosen: 0 opens the file, 1 takes it off the
    // list. Removing leaves the file itself on disk.
    list.AddItemById(29195, 13, 0);
    list.AddItemById(29196, 29, 1);
    POINT at{0, 0};
    line->GetLinkPopupPoint(&at, index, FALSE);
    int32_t chosen = -1;
    if (!list.ChooseItem(chosen, this, 0, 0, at.x, at.y))
        return;
    if (chosen == 0) {
        OpenLocalFileOnDesktop(m_paths[index]);
    } else if (chosen == 1) {
        m_paths.RemoveAt(index);
        ShowAttachments();
    }
}

void CUniMailDlg::OnOK()
{
    UpdateData(TRUE);
    // Rebuilds the string from m_paths, the reverse of the split in OnInitDialog, with ";" only
    // between paths. ComposeMail reads it once the dialog has closed.
    m_attachments.Empty();
    for (int i = 0; i < m_paths.GetSize(); ++i) {
        if (m_paths[i].IsEmpty())
            continue;
        if (!m_attachments.IsEmpty())
            m_attachments += ";";
        m_attachments += m_paths[i];
    }
    CNewDialog::OnOK();
}

bool ComposeMail(CMailMessage& message, CWnd* parent)
{
    CUniMailDlg dlg(parent);
    dlg.m_to = message.m_to;
    dlg.m_subject = message.m_subject;
    dlg.m_text = message.m_text;
    dlg.m_attachments = message.m_attachments;
    if (dlg.DoModal() != IDOK)
        return false;
    message.m_to = dlg.m_to;
    message.m_subject = dlg.m_subject;
    message.m_text = dlg.m_text;
    message.m_attachments = dlg.m_attachments;
    return true;
}

// --- MailOkDlg ---------------------------------------------------------------------

MailOkDlg::MailOkDlg(CWnd* parent) : CNewDialog(IDD_MAILOK, parent) {}

void MailOkDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_MAILOK_NOMORE, m_noMore);
}

// --- wiring ----------------------------------------------------------------------------

bool EditMailKonto(CMailKonto& konto, CWnd* parent)
{
    // The key is taken before any field changes, since it can differ afterwards; the comparison at
    // the end needs the old one. The old address and OAuth state are copied for the same reason.
    const CString oldKey = konto.SecretKey();
    CUniSmtpMailDlg dlg(parent);
    dlg.m_address = konto.m_senderAddress;
    dlg.m_name = konto.m_senderName;
    dlg.m_host = konto.m_smtpHost;
    dlg.m_user = konto.m_smtpUser;
    dlg.m_password = konto.m_smtpPassword;
    dlg.m_preset = konto.m_smtpPreset;
    dlg.m_ssl = konto.m_forceSsl ? 1 : 0;
    dlg.m_copy = konto.m_copyAddress;
    dlg.m_oauth = konto.m_useOAuth ? 1 : 0;
    const CString oldAddress = konto.m_senderAddress;
    const bool oldOAuth = konto.m_useOAuth;
    // Cancel leaves here, before the account is touched, saved or any stored secret removed.
    if (dlg.DoModal() != IDOK)
        return false;
    konto.m_senderAddress = dlg.m_address;
    konto.m_senderName = dlg.m_name;
    konto.m_smtpHost = dlg.m_host;
    konto.m_smtpUser = dlg.m_user;
    konto.m_smtpPassword = dlg.m_password;
    konto.m_smtpPreset = dlg.m_preset;
    konto.m_forceSsl = dlg.m_ssl != 0;
    konto.m_copyAddress = dlg.m_copy;
    konto.m_useOAuth = dlg.m_oauth != 0;
    if (konto.m_useOAuth)
        konto.m_smtpPassword.Empty();   // the sign-in replaces it
    konto.Save();
    // A sign-in that is no longer used does not stay in the secret store.
    if (oldOAuth && (!konto.m_useOAuth || oldAddress.CompareNoCase(konto.m_senderAddress) != 0))
        MyMail::AuthMail::Forget(oldAddress);
    // A password filed under the account's old name does not stay behind.
    if (oldKey != konto.SecretKey())
        DeleteSecret("mail", oldKey);
    return true;
}

void SendBookkeeping(CWnd* frame)
{
    const CString dataFile = GetCurrentDataFile();
    if (dataFile.IsEmpty())
        return;
    CSendenDlg dlg(frame);
    dlg.m_to = GetOptionTable().GetBeraterMail();
    if (dlg.DoModal() != IDOK)
        return;
    // The recipient is stored as soon as the dialog is confirmed, so it is offered again even if
    // the mail then fails.
    GetOptionTable().SetString(20, dlg.m_to);
    CString attachment = dataFile;
    CString subject = GetFileNamePart(dataFile);
    CString text;
    text.Format(BrandString(kIdsFileText).GetString(), subject.GetString());
    // The package is made for this mail alone: when the mail does not go
    // out, what this run wrote goes again. A package the user had there
    // before is never taken away.
    CString madePackage;
    if (dlg.m_withDocuments) {
        const CString package = PackagePath(dataFile);
        // Must be asked before packing, because afterwards a new package could not be told from
        // one the user already had.
        const bool existed = FileExists(package);
        const bool packed = PackTvlx(dataFile, package);
        // madePackage is set only if the file was not there before, whether packing succeeded or
        // broke off halfway. It is what permits the deletions below.
        if (!existed && FileExists(package))
            madePackage = package;
        // Attachment, subject and text change over to the package together. If packing fails they
        // keep their first values, and the mail goes out with the data file alone.
        if (packed) {
            attachment = package;
            subject = GetFileNamePart(package);
            text.Format(BrandString(kIdsPackageText).GetString(), subject.GetString());
        } else if (!madePackage.IsEmpty()) {
            DeleteFileQuiet(madePackage);   // a half-written package
            madePackage.Empty();
        }
    }
    // SendMail comes first in the condition, so it runs in every case; the second half only
    // decides about the clean-up. After a successful mail the package stays beside the data file.
    if (!SendMail(dlg.m_to, subject, text, attachment, CString(), frame) && !madePackage.IsEmpty())
        DeleteFileQuiet(madePackage);
}

void RegisterMailCommands()
{
    MailDialogs dialogs;
    dialogs.compose = ComposeMail;
    dialogs.editAccount = EditMailKonto;
    dialogs.sentConfirmation = [](CWnd* parent) {
        MailOkDlg dlg(parent);
        dlg.DoModal();
        return dlg.m_noMore != 0;
    };
    SetMailDialogs(std::move(dialogs));
    // The account is fetched when the option is used, not at registration, so the dialog gets the
    // one valid at that moment.
    SetOptionAction(ID_OPT_MAILVERSAND, [](CWnd* parent) { EditMailKonto(GetMailKonto(), parent); });
    // The present set is read, one entry replaced and the whole set stored again. Starting from an
    // empty set would wipe out dialogs registered by others.
    MainFrameDialogs frame = GetMainFrameDialogs();
    frame.sendBookkeeping = SendBookkeeping;
    SetMainFrameDialogs(std::move(frame));
}
