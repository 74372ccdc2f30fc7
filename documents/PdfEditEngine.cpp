#include "documents/PdfEditEngine.h"

#include "foundation/ProgramModule.h"
#include "resources/resource.h"

// The build's copy, for a program or test run from the build tree.
#ifndef TV_BUILD_PDFEDIT_MODULE
#define TV_BUILD_PDFEDIT_MODULE nullptr
#endif

namespace {

// The module loaded at the first call; another only in tests.
const char* g_moduleName = kPdfEditModuleName;
const char* g_buildModule = TV_BUILD_PDFEDIT_MODULE;

}  // namespace

const IPdfEditEngine* LoadPdfEditModule(const std::string& path, std::string& error)
{
    return LoadProgramEngine<IPdfEditEngine>(path, kPdfEditModuleEntry, error);
}

const IPdfEditEngine* GetPdfEditEngine()
{
    return ProgramEngine<IPdfEditEngine>(g_moduleName, g_buildModule, kPdfEditModuleEntry, IDS_PDFEDIT_MODUL_FEHLT);
}

const IPdfEditEngine* FindPdfEditEngine()
{
    return ProgramEngine<IPdfEditEngine>(g_moduleName, g_buildModule, kPdfEditModuleEntry, 0);
}

void SetPdfEditModuleName(const char* name)
{
    g_moduleName = name;
    g_buildModule = nullptr;
}
