#include "cloud/WebSocketEngine.h"

#include <mutex>

#include "foundation/ProgramModule.h"
#include "resources/resource.h"

const IWebSocketEngine* GetWebSocketEngine()
{
    static std::once_flag once;
    static const IWebSocketEngine* engine = nullptr;
    static std::string error;
#ifdef TV_BUILD_WEBSOCKET_MODULE
    const char* buildPath = TV_BUILD_WEBSOCKET_MODULE;
#else
    const char* buildPath = nullptr;
#endif
    std::call_once(once, [&] {
        const std::string path = ProgramModulePath(kWebSocketModuleName, buildPath);
        const auto entry = reinterpret_cast<TarvelioWebSocketEntry>(LoadProgramModule(path, kWebSocketModuleEntry, error));
        engine = entry ? entry(IWebSocketEngine::kInterfaceVersion) : nullptr;
        if (entry && !engine)
            error = path + ": another version";
    });
    if (engine)
        return engine;
    static std::atomic<int> told{0};
    ReportMissingModule(told, IDS_CLOUD_MODUL_FEHLT, error);
    return nullptr;
}
