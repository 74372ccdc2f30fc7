/*
 * Gives the program its PDF editing engine through one module holder, shared by the two getters
 * and the name override. LoadPdfEditModule bypasses that holder and loads from the path it is
 * given.
 */
#include "documents/PdfEditEngine.h"

#include "foundation/ProgramModule.h"
#include "resources/resource.h"

// The build's copy, for a program or test run from the build tree.
#ifndef TV_BUILD_PDFEDIT_MODULE
#define TV_BUILD_PDFEDIT_MODULE nullptr
#endif

namespace {

CProgramModule<IPdfEditEngine>& Module()
{
    static CProgramModule<IPdfEditEngine> module(kPdfEditModuleName, TV_BUILD_PDFEDIT_MODULE, kPdfEditModuleEntry);
    return module;
}

}  // namespace

const IPdfEditEngine* LoadPdfEditModule(const std::string& path, std::string& error)
{
    return LoadProgramEngine<IPdfEditEngine>(path, kPdfEditModuleEntry, error);
}

const IPdfEditEngine* GetPdfEditEngine() { return Module().Get(IDS_PDFEDIT_MODUL_FEHLT); }

// Passes 0 in place of a message id, so no text is shown.
const IPdfEditEngine* FindPdfEditEngine() { return Module().Get(0); }

void SetPdfEditModuleName(const char* name) { Module().LoadFrom(ProgramModulePath(name, nullptr)); }
