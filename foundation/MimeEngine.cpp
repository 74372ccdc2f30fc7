#include "foundation/MimeEngine.h"

#include <cstdio>
#include <mutex>

#include "foundation/ProgramModule.h"
#include "foundation/Translate.h"
#include "platform/CString.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"

// The build's copy, for a program or test run from the build tree.
#ifndef TV_BUILD_MIME_MODULE
#define TV_BUILD_MIME_MODULE nullptr
#endif

namespace {

// Mails are built on the user interface's thread and read on the inbox's
// worker: the module is loaded under a lock.
struct MimeModule {
    std::mutex lock;
    std::string path;   ///< "" : the program's own
    bool loaded = false;
    const IMimeEngine* engine = nullptr;
    std::string error;
    bool told = false;
};

MimeModule& Module()
{
    static MimeModule module;
    return module;
}

/// The engine, loaded unless it was; the reason of a failure in \p error.
const IMimeEngine* Engine(std::string* error)
{
    MimeModule& module = Module();
    const std::lock_guard<std::mutex> hold(module.lock);
    if (!module.loaded) {
        module.loaded = true;
        module.error.clear();
        const std::string path =
            module.path.empty() ? ProgramModulePath(kMimeModuleName, TV_BUILD_MIME_MODULE) : module.path;
        module.engine = LoadMimeModule(path, module.error);
    }
    if (!module.engine && !module.told) {
        module.told = true;
        std::fprintf(stderr, "tarvelio: %s\n", module.error.c_str());
    }
    if (error)
        *error = module.engine ? std::string() : module.error;
    return module.engine;
}

}  // namespace

const IMimeEngine* LoadMimeModule(const std::string& path, std::string& error)
{
    return LoadProgramEngine<IMimeEngine>(path, kMimeModuleEntry, error);
}

const IMimeEngine* GetMimeEngine() { return Engine(nullptr); }

CString MimeModuleMissingText()
{
    std::string error;
    if (Engine(&error))
        return CString();
    CString text;
    FormatStringResource(text, IDS_MIME_MODUL_FEHLT, CString(Utf8ToCp1252(error).c_str()));
    return text;
}

void ReloadMimeModuleFrom(const std::string& path)
{
    MimeModule& module = Module();
    const std::lock_guard<std::mutex> hold(module.lock);
    module.path = path;
    module.loaded = false;
    module.told = false;
}
