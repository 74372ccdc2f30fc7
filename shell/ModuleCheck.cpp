#include "shell/ModuleCheck.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cloud/WebSocketEngine.h"
#include "documents/PdfEditEngine.h"
#include "documents/PdfEngine.h"
#include "documents/SaneScan.h"
#include "foundation/CurlEngine.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MimeEngine.h"
#include "foundation/ProgramFolders.h"
#include "platform/Cp1252.h"

namespace {

/// Names the file that holds \p engine, the engine of module \p name; "-"
/// when there is none. False then.
bool NameModuleFile(const char* name, const void* engine)
{
    Dl_info info{};
    const bool found = engine && dladdr(engine, &info) && info.dli_fname;
    std::printf("%s: %s\n", name, found ? info.dli_fname : "-");
    return found;
}

}  // namespace

bool CheckProgramModules()
{
    // No window: the messages go to standard error.
    const HtmlMessageHandler shown = SetHtmlMessageHandler({});
    bool whole = NameModuleFile(kPdfModuleName, GetPdfEngine());
    whole &= NameModuleFile(kPdfEditModuleName, GetPdfEditEngine());
    whole &= NameModuleFile(kCurlModuleName, GetCurlEngine());
    // Mails tell the user themselves where they are built or read.
    const IMimeEngine* mime = GetMimeEngine();
    if (!mime)
        ShowHtmlMessage(MimeModuleMissingText(), MB_ICONWARNING);
    whole &= NameModuleFile(kMimeModuleName, mime);
    whole &= NameModuleFile(kWebSocketModuleName, GetWebSocketEngine());
    SetHtmlMessageHandler(shown);

    const std::string scan = ScanProgramPath();
    std::printf("tarvelio-scan: %s\n", scan.empty() ? std::strerror(ENOENT) : scan.c_str());
    std::printf("share: %s\n", Cp1252ToUtf8(GetInstallFolder().view()).c_str());
    std::fflush(stdout);
    return whole && !scan.empty();
}
