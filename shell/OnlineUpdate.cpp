/*
 * Compares the program's own version number with the one the update service reports and, once the
 * user agrees, fetches the installer and its signature, verifies the pair and opens the file
 * through the desktop. CheckForUpdateNow holds this chain; the settings dialog and the start-up
 * check both lead into it. The start-up check first asks on its own thread and passes the result
 * to the application's thread as a queued call. CUniDownloadDlg downloads on a worker that reports
 * to the dialog through posted messages, while atomic stop flags carry a cancellation the other
 * way. A running thread has to be stopped and joined before another takes its place or its data
 * goes.
 */
#include "shell/OnlineUpdate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <thread>

#include "controls/NewCheckBox.h"
#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/ProgressDlg.h"
#include "foundation/AppInfo.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/LeadingInt.h"
#include "foundation/MyHttp.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ReplyLimit.h"
#include "foundation/Stammdaten.h"
#include "foundation/TextFunctions.h"
#include "foundation/Translate.h"
#include "foundation/UpdateHttp.h"
#include "platform/App.h"
#include "platform/Controls.h"
#include "resources/resource.h"
#include "shell/FirstFrameReport.h"

namespace {

constexpr UINT kInformation = 64;
constexpr UINT kQuestionOkCancel = 33;
constexpr UINT WM_DOWNLOAD_PROGRESS = WM_USER + 21;

// Kept outside the dialog, so the value can still be read after the dialog object is gone.
// DownloadUpdate resets it to 0 before each run.
std::atomic<int> g_lastShownKb{0};

/// The start-up check's thread and the flag that cancels its question.
struct StartupCheck {
    std::atomic<int> stop{0};
    std::thread thread;
    // Destroying a std::thread that is still joinable terminates the program, so the thread is
    // joined here. The flag is set first, otherwise the join would wait for the whole question.
    ~StartupCheck()
    {
        stop = 1;
        if (thread.joinable())
            thread.join();
    }
};

StartupCheck& TheStartupCheck()
{
    // Being static, the object outlives the function that starts the thread, so the pointer to the
    // stop flag held by that thread stays valid until the destructor has joined it.
    static StartupCheck check;
    return check;
}

bool AllDigits(const CString& s, int maxLength)
{
    // The length limit keeps the later conversion within an int: six digits give at most 999999,
    // seven at most 9999999. Signs and blanks are refused as well, so "-5" fails.
    if (s.IsEmpty() || s.GetLength() > maxLength)
        return false;
    for (int i = 0; i < s.GetLength(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

/// The text of an HTML answer's body; the whole answer when it has none.
CString AnswerBody(const CString& answer)
{
    CString body = answer;
    // The search leaves out the closing bracket so that a body tag with attributes is found too. A
    // tag that never closes yields an empty text, which ParseUpdateAnswer then refuses because it
    // holds no version.
    const int open = FindNoCase(body, "<body");
    if (open < 0)
        return body;
    body = body.Mid(open);
    const int close = body.Find('>');
    if (close < 0)
        return CString();
    body = body.Mid(close + 1);
    const int end = FindNoCase(body, "</body>");
    return end >= 0 ? body.Left(end) : body;
}

void ShowMessageWithFolder(UINT id, const CString& folder)
{
    CString text;
    text.Format(LoadStringId(id).GetString(), folder.GetString());
    ShowHtmlMessage(text, kInformation);
}

}  // namespace

int GetProgramVersionNumber()
{
    return ReadLeadingInt(LoadStringId(static_cast<UINT>(CAppInfo::Get().m_versionStringId)).view());
}

CString GetUpdateServer()
{
    // Read from the settings on each call. A value of blanks only counts as not set and gives the
    // built-in address.
    CStammdaten settings;
    CString server = settings.ReadGlobal("UpdateServer", "");
    server.Trim();
    if (server.IsEmpty())
        server = GetUpdateServerUrl();
    return server;   // HttpGet refuses anything but https
}

CString GetUpdateDownloadFile(const CString& name)
{
    CString folder = GetProgramFolder();
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        folder += '/';
    folder += "update/";
    CreateFolder(folder);
    // Any folder in the name is dropped, so the result always lies directly in the update folder,
    // which has just been created for callers that write there next.
    return folder + GetFileNamePart(name);
}

bool ParseUpdateAnswer(const CString& answer, int& latest, int& size)
{
    latest = -1;
    size = 0;
    CString body = AnswerBody(answer);
    body.Remove('\r');
    int version = -1;
    int kb = 0;
    int pos = 0;
    // For "version=1012\nsize=2048" the first line ends at index 12 and pos becomes 13; the second
    // has no line break, so pos becomes -1 and the loop ends. An answer ending in a line break
    // reaches pos == length and gives one more empty line, which is skipped.
    while (pos >= 0 && pos <= body.GetLength()) {
        const int next = body.Find('\n', pos);
        CString line = next < 0 ? body.Mid(pos) : body.Mid(pos, next - pos);
        pos = next < 0 ? -1 : next + 1;
        line.Trim();
        if (line.IsEmpty())
            continue;
        const int eq = line.Find('=');
        if (eq <= 0)
            return false;
        CString name = line.Left(eq);
        // Only the line as a whole was trimmed. Blanks around the equals sign therefore make the
        // answer invalid: "version= 1012" fails the digit test and "version =1012" has an unknown
        // name.
        const CString value = line.Mid(eq + 1);
        name.MakeLower();
        if (name == "version" && AllDigits(value, 6))
            version = ReadLeadingInt(value.view());
        else if (name == "size" && AllDigits(value, 7))
            kb = ReadLeadingInt(value.view());
        else
            return false;
    }
    // A version is required and must be above 0, while a missing size just stays 0. The results
    // are written only after this test, so a refused answer leaves -1 and 0 behind.
    if (version <= 0)
        return false;
    latest = version;
    size = kb;
    return true;
}

bool QueryUpdateInfo(int& latest, int& size, const std::atomic<int>* stop, CString* tooLarge)
{
    latest = -1;
    size = 0;
    // Editions above 1 use the second query form, whose answer is read more leniently than the one
    // below.
    if (CAppInfo::Get().m_edition > 1)
        return GetLatestVersion(latest, size, stop, tooLarge);
    CString path;
    path.Format("update.php?q=%d&lv=%d", kUpdateProductNumber, GetProgramVersionNumber());
    CString answer;
    // An answer that is not the update service's (a proxy's page) is none.
    return HttpGetAll(GetUpdateServer(), path, answer, stop, tooLarge) && ParseUpdateAnswer(answer, latest, size);
}

// Unlike ParseUpdateAnswer, this skips lines it does not know and returns true for any body that
// is not empty, even one without a version. Fields the answer does not name keep the value the
// caller passed in, so callers have to check m_version themselves, as GetLatestVersion does.
bool QueryVersionFile(const CString& productId, UpdateVersionInfo& info, const std::atomic<int>* stop,
                      CString* tooLarge)
{
    CString path;
    path.Format("%s?pid=%s", "getversion.php", UrlEncode(productId).GetString());
    CString answer;
    if (!HttpGet(GetUpdateServer(), path, answer, stop, tooLarge))
        return false;
    const CString body = ExtractHtmlBody(answer);
    if (body.IsEmpty())
        return false;
    int pos = 0;
    while (pos >= 0) {
        const CString line = body.Tokenize("\n", pos);
        if (pos < 0)
            break;
        const int eq = line.Find('=');
        if (eq <= 0)
            continue;
        CString name = line.Left(eq);
        CString value = line.Mid(eq + 1);
        name.Trim();
        value.Trim();
        name.MakeLower();
        if (name == "version")
            info.m_version = ReadLeadingInt(value.view());
        else if (name == "size")
            info.m_size = ReadLeadingInt(value.view());
        else if (name == "file")
            info.m_file = GetFileNamePart(value);
    }
    return true;
}

bool GetLatestVersion(int& version, int& size, const std::atomic<int>* stop, CString* tooLarge)
{
    UpdateVersionInfo info;
    if (!QueryVersionFile(CAppInfo::Get().m_updateProductId, info, stop, tooLarge) || info.m_version <= 0) {
        version = -1;
        size = 0;
        return false;
    }
    version = info.m_version;
    size = info.m_size;
    return true;
}

// --- the settings dialog ----------------------------------------------------

BEGIN_MESSAGE_MAP(CUniUpdateDlg, CNewDialog)
    ON_BN_CLICKED(IDC_UPDATE_CHECKNOW, &CUniUpdateDlg::OnCheckNow)
END_MESSAGE_MAP()

CUniUpdateDlg::CUniUpdateDlg(CWnd* parent) : CNewDialog(IDD_UNI_UPDATE, parent) {}

void CUniUpdateDlg::DoDataExchange(CDataExchange* pDX)
{
    CNewDialog::DoDataExchange(pDX);
    DDX_CheckBox(pDX, IDC_UPDATE_AUTO, m_autoUpdate);
}

void CUniUpdateDlg::OnCheckNow()
{
    // Set before OnOK ends the dialog, because EditUpdateSettings looks at it after DoModal.
    // Ending with OK means the check box is taken over as well.
    m_checkNow = 1;
    OnOK();
}

int EditUpdateSettings(CWnd* parent)
{
    CStammdaten settings;
    CString stored = settings.ReadGlobal("AutoUpdateService", "");
    stored.Trim();
    CUniUpdateDlg dlg(parent);
    // A setting that was never stored counts as on, the same default StartUpdateCheckAtStartup
    // uses.
    dlg.m_autoUpdate = stored.IsEmpty() ? 1 : ReadLeadingInt(stored.view());
    dlg.m_checkNow = 0;
    if (dlg.DoModal() != IDOK)
        return 0;
    CAppInfo& info = CAppInfo::Get();
    if (dlg.m_autoUpdate != info.m_autoUpdate)
        settings.WriteGlobalInt("AutoUpdateService", dlg.m_autoUpdate);
    if (dlg.m_checkNow && !info.m_companionProgram.IsEmpty())
        return CheckForUpdateNow(info.m_companionProgram, &dlg) ? 1 : 0;
    info.m_autoUpdate = dlg.m_autoUpdate;
    return 0;
}

// --- the download dialog ----------------------------------------------------

BEGIN_MESSAGE_MAP(CUniDownloadDlg, CNewDialog)
    ON_COMMAND(IDC_DOWNLOAD_START, &CUniDownloadDlg::OnStart)
    ON_MESSAGE(WM_DOWNLOAD_PROGRESS, &CUniDownloadDlg::OnProgress)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CUniDownloadDlg::CUniDownloadDlg(CWnd* parent) : CNewDialog(IDD_UNI_DOWNLOAD, parent) {}

// The worker's function uses this object's members, so it must have finished before they are
// destroyed. The stop flag comes first to cut a running download short.
CUniDownloadDlg::~CUniDownloadDlg()
{
    m_stop = 1;
    WaitForJobHandlingEvents(m_worker);
}

BOOL CUniDownloadDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CWnd* head = GetDlgItem(IDC_DOWNLOAD_HEAD)) {
        CString text = head->GetWindowTextString();
        text.Replace("<big>", "<h1>");
        text.Replace("</big>", "</h1>");
        head->SetWindowText(BrandText(text));
    }
    if (!m_message.IsEmpty())
        if (CWnd* line = GetDlgItem(IDC_DOWNLOAD_TEXT))
            line->SetWindowText(BrandText(m_message));
    if (CWnd* bar = GetDlgItem(IDC_DOWNLOAD_BAR)) {
        // The range is at least 1, so an unknown size of 0 kilobytes still gives the bar a valid
        // range.
        bar->SendMessage(PBM_SETRANGE32, 0, std::max(m_expectedKb, 1));
        bar->SendMessage(PBM_SETPOS, 0);
    }
    // The worker posts to this handle, so it is set before the start command is queued. Posting
    // instead of calling OnStart lets the initialisation finish before the download begins.
    m_target_wnd = m_hWnd;
    PostMessage(WM_COMMAND, IDC_DOWNLOAD_START);
    return TRUE;
}

void CUniDownloadDlg::OnStart()
{
    if (m_running)
        return;
    m_running = 1;
    const bool started = m_worker.Start(
        [this](void*, const std::atomic<bool>*) {
            // Runs on the worker thread. The progress callback turns bytes into whole kilobytes,
            // the unit of the bar's range: 1536 bytes are posted as 1.
            const bool ok = HttpDownloadFile(
                m_server, m_path, m_target,
                [this](long long received) {
                    ::PostMessage(m_target_wnd.load(), WM_DOWNLOAD_PROGRESS,
                                  static_cast<WPARAM>(received / 1024), 0);
                },
                m_expectedKb, &m_stop, ReplyLimit::kUpdateInstaller, &m_tooLarge);
            // Has to be cleared before the closing message is posted. With m_running still set,
            // OnCancel would only request another stop and leave the dialog open.
            m_running = 0;
            ::PostMessage(m_target_wnd.load(), WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
            return ok ? 1 : 0;
        },
        nullptr);
    // Without a worker nobody would post the closing message, so the dialog is ended here.
    if (!started) {
        m_running = 0;
        EndDialog(IDCANCEL);
    }
}

LRESULT CUniDownloadDlg::OnProgress(WPARAM wParam, LPARAM)
{
    const int kb = static_cast<int>(wParam);
    // The bar only moves forward; an amount that is not higher than the one shown is ignored.
    if (kb > m_shownKb) {
        m_shownKb = kb;
        g_lastShownKb = kb;
        if (CWnd* bar = GetDlgItem(IDC_DOWNLOAD_BAR))
            bar->SendMessage(PBM_SETPOS, static_cast<WPARAM>(kb));
    }
    return 0;
}

void CUniDownloadDlg::OnCancel()
{
    if (m_running) {
        m_stop = 1;   // the worker ends the dialog when it has stopped
        // The button stays disabled while the worker winds down. Its IDCANCEL then arrives here
        // with m_running at 0 and takes the path below that closes the dialog.
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(FALSE);
        return;
    }
    CNewDialog::OnCancel();
}

void CUniDownloadDlg::OnDestroy()
{
    // Cleared first, so that the worker no longer addresses the window while it is being stopped.
    m_target_wnd = nullptr;
    m_stop = 1;
    m_worker.StopIfRunning(4000, 300);
    CNewDialog::OnDestroy();
}

int GetLastDownloadShownKb() { return g_lastShownKb.load(); }

// --- the check ----------------------------------------------------------------

bool DownloadUpdate(const CString& installer, int expectedSize, CWnd* parent, CString* tooLarge)
{
    const CString target = GetUpdateDownloadFile(installer);
    g_lastShownKb = 0;
    CUniDownloadDlg dlg(parent);
    dlg.m_server = GetUpdateServer();
    dlg.m_path.Format("download/%s", GetFileNamePart(installer).GetString());
    dlg.m_target = target;
    dlg.m_expectedKb = expectedSize;
    if (dlg.DoModal() != IDOK) {
        // The message lives in the local dialog object and has to be copied out before that goes.
        if (tooLarge)
            *tooLarge = dlg.m_tooLarge;
        DeleteFileQuiet(target);
        return false;
    }
    // The signature lies beside the download on the server.
    if (!HttpDownloadFile(dlg.m_server, dlg.m_path + ".sig", target + ".sig", nullptr, 1, nullptr,
                          ReplyLimit::kUpdateSignature, tooLarge)) {
        DeleteFileQuiet(target);
        return false;
    }
    return true;
}

bool CheckForUpdateNow(const CString& installer, CWnd* parent)
{
    int latest = -1;
    int size = 0;
    CString tooLarge;
    if (!QueryUpdateInfo(latest, size, nullptr, &tooLarge) || latest < 0) {
        if (!tooLarge.IsEmpty())
            ShowHtmlMessage(tooLarge, kInformation);
        else
            ShowHtmlMessageId(IDS_UPDATE_NO_CONNECTION, kInformation);
        return false;
    }
    const int current = GetProgramVersionNumber();
    if (current >= latest) {
        ShowHtmlMessageId(IDS_UPDATE_CURRENT, kInformation);
        return false;
    }
    // Versions of one product share their hundreds: for 1011 the limit is 1011 / 100 * 100 + 100 =
    // 1100. So 1012 is offered as an update, while 1100 and above only brings the message about a
    // new product.
    if (latest >= current / 100 * 100 + 100) {
        ShowHtmlMessage(BrandText(LoadStringId(IDS_UPDATE_NEW_PRODUCT)), kInformation);
        return false;
    }
    if (ShowHtmlMessageId(IDS_UPDATE_QUESTION, kQuestionOkCancel) != 1)
        return false;
    // DownloadUpdate builds its target from the same call, so both work on the same path.
    const CString file = GetUpdateDownloadFile(installer);
    const CString signature = file + ".sig";
    if (!DownloadUpdate(installer, size, parent, &tooLarge)) {
        DeleteFileQuiet(file);
        DeleteFileQuiet(signature);
        if (!tooLarge.IsEmpty())
            ShowHtmlMessage(tooLarge, kInformation);
        else
            ShowHtmlMessageId(IDS_UPDATE_DOWNLOAD_FAILED, kInformation);
        return false;
    }
    // The check must come before the file is handed on. The signature file is not needed
    // afterwards and goes in either case; the installer stays only when it was verified.
    const bool verified = VerifyUpdateSignature(file, signature);
    DeleteFileQuiet(signature);
    if (!verified) {
        DeleteFileQuiet(file);
        ShowHtmlMessageId(IDS_UPDATE_SIGNATURE_BAD, kInformation);
        return false;
    }
    // The program never runs what it downloaded: the desktop opens the file
    // with its own program for the type, or the folder is shown.
    if (OpenWithShell(file))
        return true;
    const CString folder = GetFolderPart(file);
    OpenWithShell(folder);
    ShowMessageWithFolder(IDS_UPDATE_READY, folder);
    return true;
}

namespace {

// The question at start on a thread of its own, so that a slow or missing
// network never holds up the start; the thread belongs to the program and
// ends with it (StopUpdateCheckAtStartup).
void AskForUpdateInTheBackground()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    StartupCheck& check = TheStartupCheck();
    // Joins an earlier thread, since assigning to a joinable std::thread terminates the program.
    // The flag is reset only after that, or the earlier thread could miss its cancellation.
    StopUpdateCheckAtStartup();
    check.stop = 0;
    check.thread = std::thread([app = QPointer<QCoreApplication>(app), stop = &check.stop] {
        int latest = -1;
        int size = 0;
        const bool answered = QueryUpdateInfo(latest, size, stop);
        if (stop->load() || !app)
            return;
        // The queued call runs on the application's thread, where message boxes and dialogs
        // belong. The results are captured by value because the worker's variables are gone by
        // then.
        QMetaObject::invokeMethod(app.data(), [answered, latest] {
            const int current = GetProgramVersionNumber();
            if (!answered || latest <= current || latest >= current / 100 * 100 + 100)
                return;   // silent: nothing newer of this product
            // The background answer only decides whether to go on; CheckForUpdateNow asks the
            // service again and shows its own messages.
            CWnd* main = AfxGetMainWnd();
            CheckForUpdateNow(CAppInfo::Get().m_companionProgram, main);
        }, Qt::QueuedConnection);
    });
}

}  // namespace

void StartUpdateCheckAtStartup(CWnd* frame)
{
    CStammdaten settings;
    CString stored = settings.ReadGlobal("AutoUpdateService", "");
    stored.Trim();
    const int on = stored.IsEmpty() ? 1 : ReadLeadingInt(stored.view());
    // Stored before the early return, so the rest of the program sees the setting even when no
    // check is made.
    CAppInfo::Get().m_autoUpdate = on;
    if (!on || CAppInfo::Get().m_companionProgram.IsEmpty())
        return;
    // The question loads the network module: it waits for the first frame.
    if (frame)
        AfterFirstFrame(frame, AskForUpdateInTheBackground);
    else
        AskForUpdateInTheBackground();
}

void StopUpdateCheckAtStartup()
{
    StartupCheck& check = TheStartupCheck();
    // The flag must be set before the join, which blocks the caller until the thread ends. When no
    // thread was started, only the flag changes.
    check.stop = 1;
    if (check.thread.joinable())
        check.thread.join();
}
