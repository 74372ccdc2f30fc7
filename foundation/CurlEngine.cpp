#include "foundation/CurlEngine.h"

#include "foundation/ProgramModule.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"

// The build's copy, for a program or test run from the build tree.
#ifndef TV_BUILD_NET_MODULE
#define TV_BUILD_NET_MODULE nullptr
#endif

namespace {

CProgramModule<ICurlEngine>& Module()
{
    // libcurl's global set-up is not safe beside other threads' use: it runs
    // once on the engine loaded, before the engine is handed out.
    static CProgramModule<ICurlEngine> module(kCurlModuleName, TV_BUILD_NET_MODULE, kCurlModuleEntry,
                                              [](const ICurlEngine& engine) { engine.GlobalInit(CURL_GLOBAL_DEFAULT); });
    return module;
}

}  // namespace

const ICurlEngine* LoadCurlModule(const std::string& path, std::string& error)
{
    return LoadProgramEngine<ICurlEngine>(path, kCurlModuleEntry, error);
}

const ICurlEngine* GetCurlEngine()
{
    // Without it every transfer fails with MissingCurlModuleMessage.
    return Module().Get(IDS_NETZ_MODUL_FEHLT);
}

CString MissingCurlModuleMessage()
{
    CString text;
    FormatStringResource(text, IDS_NETZ_MODUL_FEHLT, CString(Utf8ToCp1252(Module().Error()).c_str()));
    return text;
}

void UseCurlModuleForTests(const std::string& path) { Module().LoadFrom(path); }
