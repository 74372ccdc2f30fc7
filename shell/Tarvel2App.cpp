#include "shell/Tarvel2App.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cashbook/BuchungSuche.h"
#include "cashbook/Quittung.h"
#include "controls/DesignTable.h"
#include "controls/MyTabCtrl.h"
#include "controls/NewListCtrl6.h"
#include "dialogs/HtmlMessageBox.h"
#include "dialogs/MainChildDlg.h"
#include "dialogs/NewHelpCtrl.h"
#include "dialogs/SuchenDlg.h"
#include "dialogs/ZeitraumUi.h"
#include "fints/FinApiConfig.h"
#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Registry.h"
#include "foundation/SprachTabelle.h"
#include "foundation/Stammdaten.h"
#include "foundation/TextFunctions.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "platform/Accelerators.h"
#include "platform/Resources.h"
#include "resources/resource.h"
#include "shell/BuchungFragenDlg.h"
#include "shell/DataFileChoice.h"
#include "shell/FirstFrameReport.h"
#include "shell/KontenAuswahlDlg.h"
#include "shell/MainFrame.h"
#include "shell/ModuleCheck.h"
#include "shell/OptionQuittungDlg.h"
#include "shell/OpenDlgs.h"
#include "shell/PageRegistry.h"
#include "shell/RecordKinds.h"
#include "shell/ShellValues.h"
#include "shell/UebernahmeDlg.h"
#include "store/DataFile.h"
#include "foundation/TrustedTime.h"
#include "shell/OnlineUpdate.h"
#include "store/Konto.h"
#include "store/OldInstallations.h"
#include "store/AutoBackup.h"
#include "store/Package.h"
#include "store/ProgramServices.h"
#include "store/VarBase.h"

namespace {

/// Command images of the program's commands: command, symbol.
constexpr UINT kProgramImages[][2] = {
    {32782, 66},  {32783, 63}, {32785, 26}, {33047, 26}, {32893, 18}, {32772, 14}, {32895, 13}, {32920, 36},
    {32790, 85},  {32791, 61}, {32792, 46}, {32793, 57}, {32815, 16}, {32804, 76}, {32800, 19}, {53256, 32},
    {32853, 9},   {32855, 6},  {32857, 61}, {32829, 7},  {32831, 8},  {33039, 13}, {32833, 29}, {32835, 10},
    {32837, 12},  {32839, 14}, {32912, 78}, {32899, 31}, {32862, 13}, {32849, 6},  {32777, 9},  {32851, 20},
    {32860, 77},  {32878, 26}, {32879, 53}, {32880, 13}, {32881, 8},  {32883, 7},  {32882, 55}, {32884, 59},
    {32885, 29},  {32806, 14}, {32808, 14}, {32810, 14}, {32812, 14}, {32813, 14}, {32819, 20}, {32818, 20},
    {32802, 7},   {32821, 8},  {32823, 29}, {32939, 53}, {32865, 19}, {32868, 80}, {32869, 46}, {33035, 81},
    {32825, 45},  {32902, 66}, {32904, 9},  {32908, 41}, {33086, 41}, {32910, 13}, {32828, 26}, {53252, 43},
    {32906, 19},  {32959, 19}, {32961, 21}, {32982, 14}, {32984, 73}, {32988, 18}, {32986, 17}, {32991, 18},
    {32992, 79},  {33016, 116}, {32941, 13}, {32947, 75}, {32945, 63}, {32943, 29}, {33030, 103}, {32887, 56},
    {32889, 26},  {32891, 46}, {33022, 14}, {33045, 13}, {33050, 8},  {33052, 29}, {33061, 59}, {33107, 10},
    {33106, 12},  {33097, 63}, {33116, 41}, {33114, 20}, {33101, 82}, {33113, 18}, {33127, 29}, {33143, 0},
    {33132, 7},   {33138, 13}, {33124, 19}, {33150, 46}, {33123, 41},
};
static_assert(std::size(kProgramImages) == 101);

/// Writes the version number (string 100) to \p path; false when the file
/// cannot be written.
bool WriteVersionFile(const CString& path, const CString& version)
{
    std::FILE* file = std::fopen(ToFsPath(path).c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(version.GetString(), 1, size_t(version.GetLength()), file) ==
                    size_t(version.GetLength());
    return std::fclose(file) == 0 && ok;
}

/// Whether \p argument names a data file, a package or a first version's
/// file by its extension (any case).
bool NamesDataFile(const CString& argument)
{
    const CString extension = GetExtension(argument);
    return extension.CompareNoCase("tvl") == 0 || extension.CompareNoCase("tvlx") == 0 ||
           extension.CompareNoCase("wmr") == 0;
}

}  // namespace

void SetProgramCommandImages()
{
    for (const auto& entry : kProgramImages)
        SetCommandImage(entry[0], entry[1]);
}

CString ParseOpenSwitch(const CString& commandLine)
{
    // The switch is found in any case; the path keeps its own (file names
    // differ by case here).
    const int at = FindNoCase(commandLine, "/open:");
    if (at < 0)
        return CString();
    int i = at + 6;
    const int length = commandLine.GetLength();
    while (i < length && (commandLine[i] == ' ' || commandLine[i] == '"'))
        ++i;
    int end = i;
    while (end < length && commandLine[end] != '"')
        ++end;
    CString path = commandLine.Mid(i, end - i);
    if (!path.IsEmpty() && path[path.GetLength() - 1] == '\\')
        path = path.Left(path.GetLength() - 1);
    return path;
}

bool HasProgramSwitch(const std::vector<CString>& arguments, const char* name, bool alone)
{
    const int length = int(std::strlen(name));
    for (const CString& argument : arguments) {
        if (argument.CompareNoCase(name) == 0)
            return true;
        if (alone || argument.GetLength() <= length || argument.Left(length).CompareNoCase(name) != 0)
            continue;
        // "/versionen/..." is a longer name, "/version 2024/buch.tvl" a
        // folder; "/version:" or "/version/open:..." still the switch, but
        // not "/version/buch.tvl", a file in a folder "version".
        const unsigned char next = argument[length];
        if (std::isalnum(next) || next == ' ' || next >= 0x80)
            continue;
        if (FindNoCase(argument, "/open:") >= 0)
            return true;
        if (NamesDataFile(argument) || FileExists(argument) || FolderExists(argument))
            continue;
        return true;
    }
    return false;
}

CString JoinProgramArguments(int argc, char** argv, std::string& unusable)
{
    CString commandLine;
    for (int i = 1; i < argc; ++i) {
        std::string refused;
        const CString argument = FromSystemPath(argv[i], refused);
        if (!refused.empty() && unusable.empty()) {
            // The message names the file, not the switch that named it.
            if (refused.size() >= 6 && CString(refused.substr(0, 6).c_str()).CompareNoCase("/open:") == 0)
                refused.erase(0, 6);
            while (!refused.empty() && (refused.front() == ' ' || refused.front() == '"'))
                refused.erase(0, 1);
            while (!refused.empty() && refused.back() == '"')
                refused.pop_back();
            unusable = refused;
        }
        if (argument.IsEmpty())
            continue;
        if (!commandLine.IsEmpty())
            commandLine += " ";
        commandLine += argument;
    }
    return commandLine;
}

CString FindDataFileArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const CString argument = argv[i];
        // "/open:" anywhere in an argument is the switch, as the start-up
        // reads it from the command line: it names its file itself or none.
        if (FindNoCase(argument, "/open:") >= 0)
            continue;
        if (!NamesDataFile(argument))
            continue;
        // The recent list and the messages name the file wherever the
        // program was started from.
        std::error_code error;
        std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(argv[i]), error);
        if (error)
            path = std::filesystem::path(argv[i]);
        std::string unusable;
        return FromSystemPath(path.lexically_normal().string().c_str(), unusable);
    }
    return CString();
}

Ctarvel2App::Ctarvel2App() = default;

std::string Ctarvel2App::TakeArguments(int argc, char** argv)
{
    std::string unusable;
    m_commandLine = JoinProgramArguments(argc, argv, unusable);
    m_arguments.clear();
    for (int i = 1; i < argc; ++i) {
        std::string refused;
        m_arguments.push_back(FromSystemPath(argv[i], refused));
    }
    m_startFileUnusable = !unusable.empty();
    m_startFile = FindDataFileArgument(argc, argv);
    return unusable;
}

CMainFrame* Ctarvel2App::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

BOOL Ctarvel2App::InitInstance()
{
    // A check of the installation ("/modules") writes nothing, also where it
    // runs first (an install script, as root): neither the user folder nor
    // the registry profile is made.
    if (HasProgramSwitch(m_arguments, "/modules", true)) {
        LeaveUserFolderUnmade();
        LeaveRegistryUnwritten();
    }
    // What the program is; the services the lower layers leave open; the
    // message box, the period dialog and menu and the data-file questions
    // of the user interface.
    CAppInfo::Get().FillForTarvelio();
    ConnectProgramServices();
    RegisterRecordKinds();
    InstallHtmlMessageBox();
    InstallZeitraumUi();
    InstallSuchenDialog();
    SetSuchenKontoWahl([](CWnd* parent, int32_t& konto) {
        CKontenAuswahlDlg dlg(parent);
        if (dlg.DoModal() != IDOK)
            return false;
        konto = dlg.m_result;
        return true;
    });
    // A new account typed in the booking entry opens the account dialog.
    SetKontoEditor([](CKonto& konto, CWnd* parent) { return konto.Edit(parent); });
    InstallDataFileDialogs();
    InstallOldFileConverter();
    SetQuittungOptionen([](CWnd* parent) { return EditQuittungOptions(parent); });

    // A user or config folder whose name Windows-1252 cannot hold would be
    // worked on under a look-alike name: refuse to start, naming it. A check
    // of the installation ("/modules") fails then, with the message on
    // standard error instead of a window.
    for (const std::string& folder : {GetUnusableProgramFolder(), GetUnusableConfigFolder()}) {
        if (!folder.empty()) {
            if (HasProgramSwitch(m_arguments, "/modules", true)) {
                SetHtmlMessageHandler({});
                m_exitCode = 1;
            }
            ShowUnusablePathBox(folder);
            return FALSE;
        }
    }

    // Language, date format, translation table, framework images.
    CUniApp::InitInstance();
    CSprachTabelle& table = GetSprachTabelle();
    table.m_offered[3] = 1;   // French
    table.m_offered[4] = 1;   // Spanish

    // The look: the program's command images and the design of settings.ini.
    SetProgramCommandImages();
    InitDesignTableFromSettings();
    SetClassicSymbolsFlag(ReadIniInt("design", "classicsymbols", 0, GetSettingsFile("settings.ini")) == 1);

    // "/version" writes the version number and ends before any window.
    // Paths are written with "/" here: a switch is an argument of its own.
    if (HasProgramSwitch(m_arguments, "/version", false)) {
        const CString version = LoadStringId(100);
        if (WriteVersionFile(m_versionFile, version))
            std::printf("Version %s\n", version.GetString());
        return FALSE;
    }
    // "/modules" checks the installation and ends before any window; a part
    // missing ends with a status an install script can tell.
    if (HasProgramSwitch(m_arguments, "/modules", true)) {
        m_exitCode = CheckProgramModules() ? 0 : 1;
        return FALSE;
    }

    GetMainStore().SetFileName(GetDataFile("global.vdt"));
    CStammdaten settings;
    SetHomeColorFlag(settings.GetHomeColor());
    SetFullscreenFlag(settings.GetFullscreen());
    CNewListCtrl6::SetListFontSize(settings.GetFontSize());
    // The FinTS settings and the installation secret that stored PINs need.
    LoadFinApiConfig(settings);
    // The time service of the daily cash lock, from the settings.
    UseTrustedTimeFromSettings();

    // The main window, first on the options page.
    RegisterProgramPages();
    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    if (!frame->CreateFrame(LoadStringId(57344))) {
        m_pMainWnd = nullptr;   // the frame has deleted itself
        return FALSE;
    }
    m_accelerators = LoadAccelerators(IDR_MAINFRAME);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
    frame->ShowView(kPageOptions, false);
    LoadShowHelp();

    GetReportZeitraum().InitCurrentMonth();

    // The file named on the command line, with "/open:" or bare; a package
    // is unpacked first.
    CString start = ParseOpenSwitch(m_commandLine);
    if (start.IsEmpty())
        start = m_startFile;
    if (FindNoCase(start, ".tvlx") >= 0) {
        start = UnpackTvlx(start);
        if (start.IsEmpty())
            return FALSE;
    }

    LoadRecentFiles();
    // The first start after installation takes over an earlier installation:
    // its recent files, or the first version's converted data file.
    const CString takenOver = TakeOverOldInstallation(settings, GetRecentFiles(), start);
    if (!takenOver.IsEmpty())
        start = takenOver;

    if (start.IsEmpty()) {
        CMyStringArray& recent = GetRecentFiles();
        if (recent.GetSize() > 0) {
            start = recent[0];
        } else {
            start = GetDataFile(LoadStringId(132));
            // A file named on the command line that cannot be used never
            // ends in a new empty bookkeeping: the user chooses (below).
            if (!FileExists(start) && !m_startFileUnusable) {
                if (!CanOpenReadWrite(start)) {
                    ShowHtmlMessageId(134, MB_ICONWARNING);
                    start = ChooseNewDataFile(LoadStringId(132), frame);
                    if (start.IsEmpty())
                        return FALSE;
                }
                // The new file is open at once; a failure goes to the open loop.
                if (CreateDefaultDataFile(start))
                    start.Empty();
            }
        }
    }
    if (!start.IsEmpty() && !OpenStartFile(start))
        return FALSE;

    // The page of the last run; the home page in full-screen mode.
    UINT first = UINT(settings.GetLastChild());
    if (first > kPageManual)
        first = kPageManual;
    if (GetFullscreenFlag())
        first = kPageHome;
    frame->ShowView(first, false);
    frame->ShowCurrentFile();
    // A backup at an earlier end that failed or was cut off is told now.
    ShowFailedAutoBackups();
    // Asks for a newer version in the background when the user wants that.
    StartUpdateCheckAtStartup(frame);
    if (HasProgramSwitch(m_arguments, "/firstframe", true))
        ReportFirstFrame(frame);
    return TRUE;
}

bool Ctarvel2App::OpenStartFile(CString path)
{
    CMainFrame* frame = GetMainFrame();
    // The file must exist and be writable; the user may try again, choose
    // another file or make a new one (which is open then, and is opened
    // once more below).
    while (!FileExists(path) || !CanOpenReadWrite(path)) {
        CErrorOpenDlg dlg(frame);
        dlg.m_pfad = path;
        if (dlg.DoModal() != IDOK)
            return false;
        path = dlg.m_pfad;
    }
    // Opening asks the password; after a failure (also a file that is no
    // data file, message 136, or one whose backup the user did not wait
    // for) the user decides again.
    CString opened = path;
    bool backupRunning = false;
    while (!OpenDataFile(opened, true, true, &backupRunning)) {
        CNeuOderOeffnenDlg dlg(frame);
        dlg.m_pfad = path;
        if (backupRunning)
            FormatStringResource(dlg.m_text, IDS_SICHERUNG_LAEUFT, MarkupText(path));
        if (dlg.DoModal() != IDOK)
            return false;
        path = dlg.m_pfad;
        opened = path;
    }
    return true;
}

int Ctarvel2App::ExitInstance()
{
    StopUpdateCheckAtStartup();
    // The window is gone: a failure is told at the next start.
    AutoBackupDataFile();
    const int status = CUniApp::ExitInstance();
    return m_exitCode != 0 ? m_exitCode : status;
}

BOOL Ctarvel2App::PreTranslateMessage(MSG* pMsg)
{
    const bool down = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
    const bool up = pMsg->message == WM_KEYUP || pMsg->message == WM_SYSKEYUP;
    if (!down && !up)
        return CUniApp::PreTranslateMessage(pMsg);
    CMainFrame* frame = GetMainFrame();
    CMainChildDlg* page = frame && frame->GetSafeHwnd() ? frame->GetShownPage() : nullptr;
    const bool inMainWindow = page && page->GetSafeHwnd() && IsInActiveWindow(page);
    // Alt pressed and let go alone takes the keys to the command bar, as F10 does.
    if (pMsg->wParam == VK_MENU) {
        if (down)
            m_altAlone = true;
        else if (m_altAlone && inMainWindow)
            frame->PostMessage(WM_COMMAND, ID_FRAME_COMMAND_BAR_KEYS, 0);
        if (up)
            m_altAlone = false;
        return CUniApp::PreTranslateMessage(pMsg);
    }
    if (down)
        m_altAlone = false;
    if (down && inMainWindow && m_accelerators && TranslateAccelerator(frame->GetSafeHwnd(), m_accelerators, pMsg))
        return TRUE;
    // Ctrl+Tab and Ctrl+Page Down show the page's next tab, Ctrl+Shift+Tab and Ctrl+Page Up the one before.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (down && inMainWindow && ctrl && (pMsg->wParam == VK_TAB || pMsg->wParam == VK_NEXT || pMsg->wParam == VK_PRIOR)) {
        const bool back = pMsg->wParam == VK_PRIOR || (pMsg->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
        if (CMyTabCtrl* tabs = FirstVisibleTabs(page); tabs && tabs->StepTab(back ? -1 : 1))
            return TRUE;
    }
    if (down && inMainWindow && pMsg->wParam == VK_ESCAPE && EscapeGoesBack(page, pMsg->hwnd)) {
        frame->PostMessage(WM_COMMAND, ID_FRAME_BACK, 0);
        return TRUE;
    }
    return CUniApp::PreTranslateMessage(pMsg);
}

CMyTabCtrl* Ctarvel2App::FirstVisibleTabs(CWnd* page)
{
    for (CWnd* child = page->GetTopWindow(); child; child = child->GetWindow(GW_HWNDNEXT))
        if (auto* tabs = dynamic_cast<CMyTabCtrl*>(child); tabs && tabs->IsWindowVisible())
            return tabs;
    return nullptr;
}

bool Ctarvel2App::EscapeGoesBack(CMainChildDlg* page, HWND focus)
{
    // Esc in a text field or an open list belongs to the field.
    CWnd* wnd = CWnd::FromHandle(focus);
    if (!wnd || (wnd != page && !page->IsChild(wnd)))
        return false;
    const CString kind = wnd->GetClassName();
    return kind.CompareNoCase("Edit") != 0 && kind.CompareNoCase("ComboBox") != 0;
}
