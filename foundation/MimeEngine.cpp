#include "foundation/MimeEngine.h"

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
// worker; a failure is only written to standard error here, the callers
// tell the user with MimeModuleMissingText.
CProgramModule<IMimeEngine>& Module()
{
    static CProgramModule<IMimeEngine> module(kMimeModuleName, TV_BUILD_MIME_MODULE, kMimeModuleEntry);
    return module;
}

}  // namespace

const IMimeEngine* LoadMimeModule(const std::string& path, std::string& error)
{
    return LoadProgramEngine<IMimeEngine>(path, kMimeModuleEntry, error);
}

const IMimeEngine* GetMimeEngine() { return Module().Get(0); }

CString MimeModuleMissingText()
{
    const std::string error = Module().Error();
    if (error.empty())
        return CString();
    CString text;
    FormatStringResource(text, IDS_MIME_MODUL_FEHLT, CString(Utf8ToCp1252(error).c_str()));
    return text;
}

void ReloadMimeModuleFrom(const std::string& path) { Module().LoadFrom(path); }
