#include "cloud/CloudService.h"

#include "cloud/CloudDataHooks.h"
#include "cloud/CloudFileQueue.h"

#include <QTimer>
#include <chrono>

#include "cloud/CloudSettings.h"
#include "cloud/SqlClient.h"
#include "cloud/UniCloudDlg.h"
#include "cloud/XCloudBar.h"
#include "controls/DesignTable.h"
#include "dialogs/CloudFrameServices.h"
#include "dialogs/XProgress.h"
#include "foundation/AppInfo.h"
#include "foundation/ComputerName.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Scramble.h"
#include "foundation/SecretStore.h"
#include "foundation/Stammdaten.h"
#include "foundation/SymbolNames.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "resources/resource.h"

int g_cloudPollMs = 30000;

namespace {

constexpr const char* kSecretService = "clouddrive";

std::unique_ptr<CCloudService>& Instance()
{
    static std::unique_ptr<CCloudService> instance;
    return instance;
}

CWnd* MainWindow() { return AfxGetMainWnd(); }

}  // namespace

CCloudService& GetCloudService()
{
    if (!Instance())
        Instance() = std::make_unique<CCloudService>();
    return *Instance();
}

bool HasCloudService() { return Instance() != nullptr; }

void DestroyCloudService() { Instance().reset(); }

ICloudTables* GetCloudTables() { return GetCloudService().GetTables(); }

CString GetCloudClientId()
{
    static const CString id = [] {
        using namespace std::chrono;
        const auto ticks = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        CString text;
        text.Format("%s.%lu", GetComputerNameCached().GetString(), static_cast<unsigned long>(ticks % 10000));
        return text;
    }();
    return id;
}

bool AddMissingCloudFile(const CString& path) { return GetCloudService().AddMissingFile(path); }

bool IsMissingCloudFile(const CString& path) { return GetCloudService().IsMissingFile(path); }

CString CloudDriveFilePath(const CString& name) { return GetCloudFilesPath(name.GetString()); }

CCloudService::CCloudService() : m_client(this) {}

CCloudService::~CCloudService()
{
    m_client.Reset();
    if (m_tables)
        m_tables->RemoveAll();
}

void CCloudService::AddRecordType(std::unique_ptr<ICloudRecordType> type)
{
    if (type)
        m_types.push_back(std::move(type));
}

void CCloudService::SetTables(std::unique_ptr<ICloudTables> tables) { m_tables = std::move(tables); }

void CCloudService::Reset()
{
    if (m_tables)
        m_tables->RemoveAll();
    m_client.Reset();
    MutexArrayT<CString>::Guard guard(m_missingFiles, 500);
    if (guard.IsLocked())
        m_missingFiles.RemoveAll();
}

bool CCloudService::AddMissingFile(const CString& path)
{
    MutexArrayT<CString>::Guard guard(m_missingFiles, 500);
    if (!guard.IsLocked())
        return false;
    for (int i = m_missingFiles.GetSize() - 1; i >= 0; --i)
        if (m_missingFiles.GetAt(i) == path)
            return true;
    m_missingFiles.Add(path);
    return true;
}

bool CCloudService::IsMissingFile(const CString& path)
{
    MutexArrayT<CString>::Guard guard(m_missingFiles, 500);
    if (!guard.IsLocked())
        return false;
    for (int i = m_missingFiles.GetSize() - 1; i >= 0; --i)
        if (m_missingFiles.GetAt(i) == path)
            return true;
    return false;
}

bool CCloudService::Connect()
{
    Reset();
    do {
        if (!m_enabled)
            return false;
        if (!m_client.LoginWith(m_user, m_password) && !AskRetry())
            return false;
    } while (m_client.m_token.IsEmpty() && !m_client.m_offline);
    if (m_tables) {
        for (auto& type : m_types)
            m_tables->AddTableFor(*type);
        if (!m_tables->LoadAll())
            return false;
    }
    if (!m_client.m_offline)
        return true;
    ShowCloudBarOffline();
    return true;
}

bool CCloudService::AskRetry()
{
    const int status = m_client.m_status;
    if (status == 0 || status == 501) {
        // A reply that was no whole answer says so, naming the server.
        const CString& said = m_client.m_errorText;
        const int answer = status == 0 && !said.IsEmpty()
                               ? ShowHtmlQuestionButtonsId(said, IDS_CLOUD_BUTTONS, 51)
                               : ShowHtmlQuestionIds(IDS_CLOUD_KEINE_VERBINDUNG, IDS_CLOUD_BUTTONS, 51);
        if (answer == IDYES)
            return true;
        if (answer == IDNO) {
            m_client.m_offline = true;
            return true;
        }
        return false;
    }
    if (status == 401 || status == 404) {
        ShowHtmlMessageId(IDS_CLOUD_FALSCH, MB_ICONWARNING);
        if (!EditSettings(MainWindow()))
            return false;
        SaveSettings(MainWindow());
        return true;
    }
    CString number;
    number.Format("%d", status);
    CString text = LoadStringId(IDS_CLOUD_FEHLER);
    text.Replace("[NUMBER]", number);
    ShowHtmlMessage(text + "<br><br>" + m_client.m_errorText, MB_ICONWARNING);
    return false;
}

bool CCloudService::EditSettings(CWnd* parent)
{
    CUniCloudDlg dlg(parent);
    dlg.m_enabled = m_enabled ? 1 : 0;
    dlg.m_user = m_user;
    dlg.m_password = m_password;
    if (dlg.DoModal() != IDOK)
        return false;
    if ((dlg.m_enabled != 0) == m_enabled && dlg.m_user == m_user && dlg.m_password == m_password)
        return false;
    if (dlg.m_user != m_user && !m_user.IsEmpty())
        DeleteSecret(kSecretService, m_user);
    m_enabled = dlg.m_enabled != 0;
    m_user = dlg.m_user;
    m_password = dlg.m_password;
    return true;
}

bool CCloudService::SaveSettings(CWnd*)
{
    XJsonValue settings;
    settings.SetMemberBool("enabled", m_enabled);
    settings.SetMemberString("user", m_user);
    // The password lives in the secret store, not in the ini file.
    settings.SetMemberString("password", "");
    if (!m_user.IsEmpty())
        WriteSecret(kSecretService, m_user, m_password);
    CUniStammdaten local(GetDataFile("local.ini"));
    local.WriteLocal("clouddrive", CString(settings.ToJsonUtf8().c_str()));
    return true;
}

bool CCloudService::LoadSettings()
{
    CUniStammdaten local(GetDataFile("local.ini"));
    const CString text = local.ReadLocal("clouddrive", "");
    XJsonValue settings;
    if (text.IsEmpty() || !settings.Parse(text.GetString()))
        return false;
    m_enabled = settings["enabled"].GetBool();
    m_user = settings["user"].ToString();
    m_password = ReadSecret(kSecretService, m_user);
    // An older version kept the password scrambled in the file: it moves.
    const CString old = settings["password"].ToString();
    if (!old.IsEmpty()) {
        if (m_password.IsEmpty())
            m_password = UnscrambleText(old);
        SaveSettings(nullptr);
    }
    return true;
}

bool CCloudService::SyncAll(CWnd* parent)
{
    XLiveSocket& socket = m_client.GetLiveSocket();
    socket.m_paused = true;
    socket.Log("-- Service disabled");
    XProgress progress(parent);
    CString heading;
    LoadStringTranslated(heading, IDS_CLOUD_TRANSFER);
    const int result = progress.RunModal(&CloudSyncAllWorker, this, heading);
    socket.m_paused = false;
    socket.Log("-- Service enabled");
    return result == 1;
}

int CloudSyncAllWorker(void* data, XProgress* dialog)
{
    auto* service = static_cast<CCloudService*>(data);
    auto cancelled = [dialog] { return dialog && dialog->IsStopRequested(); };
    // A data file's records go up before the local stores are emptied; what
    // the drive does not hold stays on this computer.
    for (auto& type : service->m_types)
        if (cancelled() || !type->UploadFirstCopy(dialog))
            return 0;
    for (auto& type : service->m_types)
        type->ClearLocal();
    for (auto& type : service->m_types) {
        if (cancelled())
            break;
        if (type->DownloadToLocal(dialog))
            type->RebuildNextId();
    }
    if (cancelled())
        return 0;
    CDriveClient& client = service->GetClient();
    const CString folder = CAppInfo::Get().m_productName;
    CStringArray files;
    client.ListFiles(folder, files);
    if (dialog)
        dialog->SetRange(files.GetSize());
    if (files.GetSize() == 0)
        return cancelled() ? 0 : 1;
    CreateFolder(CloudDriveFilePath(""));
    for (int i = 0; i < files.GetSize() && !cancelled(); ++i) {
        const CString& name = files[i];
        if (dialog) {
            dialog->SetText(name);
            dialog->SetPos(i + 1);
        }
        const CString local = CloudDriveFilePath(name);
        if (!FileExists(local))
            client.DownloadFile(folder, name, local);
    }
    return cancelled() ? 0 : 1;
}

void RunCloudDriveOption(CWnd* parent)
{
    CCloudService& service = GetCloudService();
    if (!service.EditSettings(parent))
        return;
    service.SaveSettings(parent);
    if (!service.m_enabled) {
        service.Reset();
        return;
    }
    if (!service.Connect() || !service.GetClient().IsOnline())
        return;
    if (ShowHtmlMessageId(IDS_CLOUD_ABGLEICH_FRAGE, MB_YESNO | MB_ICONQUESTION) == IDYES)
        service.SyncAll(parent);
}

void InstallCloudFrameServices()
{
    InstallCloudDataHooks();
    CloudFrameServices services;
    services.createStatusBar = [](CWnd* frame) -> std::unique_ptr<CDialogBar> {
        auto bar = std::make_unique<XCloudBar>();
        if (!bar->Create(frame, IDD_CLOUDBAR, CBRS_BOTTOM, IDD_CLOUDBAR))
            return nullptr;
        return bar;
    };
    services.isOnline = [] {
        const auto& older = GetCloudLegacyHooks().isClientOnline;
        if (older && older())
            return true;
        return HasCloudService() && GetCloudService().GetClient().IsOnline();
    };
    services.liveSyncOn = [] { return HasCloudService() && GetCloudService().m_enabled; };
    services.applyLiveSync = [](const XJsonValue& change) {
        if (ICloudTables* tables = GetCloudService().GetTables())
            tables->ApplyChange(change);
    };
    services.shutdown = [] {
        CloudExitWork();
        if (ICloudTables* tables = HasCloudService() ? GetCloudService().GetTables() : nullptr)
            tables->WriteCaches();
        DestroyCloudService();
        // The older cloud's client closes the connection it keeps open now,
        // not after the TLS library has been cleaned up at the very end.
        FreeSqlClient();
    };
    SetCloudFrameServices(std::move(services));
    SetCommandImage(ID_OPT_CLOUDDRIVE, UINT(FindSymbolName("Cloud")));

    // A drive that is switched on is connected once the window runs.
    CCloudService& service = GetCloudService();
    if (service.LoadSettings() && service.m_enabled)
        QTimer::singleShot(0, [] {
            if (HasCloudService() && GetCloudService().m_enabled)
                GetCloudService().Connect();
        });
}
