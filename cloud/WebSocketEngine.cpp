#include "cloud/WebSocketEngine.h"

#include "foundation/ProgramModule.h"
#include "resources/resource.h"

// The build's copy, for a program or test run from the build tree.
#ifndef TV_BUILD_WEBSOCKET_MODULE
#define TV_BUILD_WEBSOCKET_MODULE nullptr
#endif

const IWebSocketEngine* GetWebSocketEngine()
{
    static CProgramModule<IWebSocketEngine> module(kWebSocketModuleName, TV_BUILD_WEBSOCKET_MODULE,
                                                   kWebSocketModuleEntry);
    // Without it the cloud stays offline.
    return module.Get(IDS_CLOUD_MODUL_FEHLT);
}
