#include "shell/UniApp.h"

#include <filesystem>
#include <system_error>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "controls/DesignTable.h"
#include "dialogs/CloudFrameServices.h"
#include "dialogs/NewFrame.h"
#include "foundation/AppInfo.h"
#include "foundation/FileSystem.h"
#include "foundation/Registry.h"
#include "foundation/Translate.h"
#include "platform/Shell.h"

namespace {

/// Command images of the framework commands: command, symbol.
constexpr UINT kFrameworkImages[][2] = {
    {53262, 0},  {57664, 19}, {53254, 36}, {53294, 23}, {53296, 14}, {53290, 1},
    {53292, 25}, {53288, 32}, {53301, 19}, {53329, 3},  {53325, 4},  {53327, 5},
    {53342, 1},  {53343, 0},  {53345, 2},  {53347, 3},  {53349, 4},
};

}  // namespace

// The name titles the plain message boxes: the program's name, not its
// registry key (CAppInfo::m_productKey).
CUniApp::CUniApp() : CWinApp("Tarvelio") {}

BOOL CUniApp::InitInstance()
{
#if defined(__GLIBC__)
    // The memory of a page that goes stays with the program for the next
    // one: a list of a hundred thousand rows takes some ten megabytes, and
    // taking them from the system anew costs more than filling them. These
    // are the limits glibc's allocator moves to by itself once large blocks
    // have been freed (blocks below 32 MB from the heap, up to twice that
    // kept free at its top), set from the start.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    const CAppInfo& info = CAppInfo::Get();
    SetDesignFlag(0, info.m_designFlag);
    if (!info.m_languageFile.IsEmpty())
        ApplyLanguageSettings(info.m_languageFile);

    // The profile's "Path" names where the program was started from.
    const CString key = GetUserRegistryPath(info.m_productKey);
    if (ReadRegistryString(key, "Path").IsEmpty()) {
        std::error_code ec;
        const std::filesystem::path current = std::filesystem::current_path(ec);
        if (!ec)
            WriteRegistryString(key, "Path", FromFsPath(current));
    }
    for (const auto& entry : kFrameworkImages)
        SetCommandImage(entry[0], entry[1]);
    return TRUE;
}

int CUniApp::ExitInstance()
{
    if (const auto& shutdown = GetCloudFrameServices().shutdown)
        shutdown();
    if (IsRestartRequested()) {
        SetRestartRequested(false);
        RestartProgram();
    }
    return CWinApp::ExitInstance();
}

BOOL CUniApp::OnIdle(LONG lCount)
{
    if (auto* frame = dynamic_cast<CNewFrame*>(m_pMainWnd))
        if (CMainChildFrame* child = frame->GetChildFrame(); child && child->GetSafeHwnd())
            child->IdleUpdate();
    return CWinApp::OnIdle(lCount);
}

void CUniApp::RestartProgram()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    StartProgramDetached(FromFsPath(exe), ec ? CString() : FromFsPath(folder));
}

int RunApplication(CWinApp& app)
{
    if (!app.InitInstance()) {
        if (CWnd* main = app.m_pMainWnd; main && main->GetSafeHwnd())
            main->DestroyWindow();
        return app.ExitInstance();
    }
    return app.Run();
}
