#include "foundation/CurlEngine.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "foundation/ProgramModule.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"

// The build's copy, for a program or test run from the build tree.
#ifndef TV_BUILD_NET_MODULE
#define TV_BUILD_NET_MODULE nullptr
#endif

namespace {

/// The module as loaded, with the reason when it could not be.
struct NetModule {
    explicit NetModule(const std::string& path) : engine(LoadCurlModule(path, error))
    {
        // libcurl's global set-up is not safe beside other threads' use: it
        // runs here, once, before the engine is handed out.
        if (engine)
            engine->GlobalInit(CURL_GLOBAL_DEFAULT);
    }
    std::string error;
    const ICurlEngine* engine;
    std::atomic<int> told{0};
};

std::mutex g_netTestMutex;
std::unique_ptr<NetModule> g_netTestModule;
std::atomic<NetModule*> g_netModule{nullptr};

NetModule& CurrentNetModule()
{
    if (NetModule* module = g_netModule.load())
        return *module;
    // The first use, from whichever thread: loaded exactly once.
    static NetModule own(ProgramModulePath(kCurlModuleName, TV_BUILD_NET_MODULE));
    NetModule* expected = nullptr;
    g_netModule.compare_exchange_strong(expected, &own);
    return *g_netModule.load();
}

}  // namespace

const ICurlEngine* LoadCurlModule(const std::string& path, std::string& error)
{
    return LoadProgramEngine<ICurlEngine>(path, kCurlModuleEntry, error);
}

const ICurlEngine* GetCurlEngine()
{
    NetModule& module = CurrentNetModule();
    // Without it every transfer fails with MissingCurlModuleMessage.
    if (!module.engine)
        ReportMissingModule(module.told, IDS_NETZ_MODUL_FEHLT, module.error);
    return module.engine;
}

CString MissingCurlModuleMessage()
{
    CString text;
    FormatStringResource(text, IDS_NETZ_MODUL_FEHLT, CString(Utf8ToCp1252(CurrentNetModule().error).c_str()));
    return text;
}

void UseCurlModuleForTests(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(g_netTestMutex);
    g_netModule.store(nullptr);
    if (path.empty())
        return;
    g_netTestModule = std::make_unique<NetModule>(path);
    g_netModule.store(g_netTestModule.get());
}
