#include "documents/PdfEngine.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include <QCoreApplication>
#include <QThread>

#include "foundation/HtmlMessage.h"
#include "platform/Cp1252.h"
#include "foundation/Translate.h"
#include "resources/resource.h"

namespace {

/// The module beside the program; run from the build tree, the build's copy.
/// Never a folder of the environment or the current one: only the program's
/// own code is loaded.
std::string PdfModulePath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, size_t(n));
        path = path.substr(0, path.rfind('/') + 1) + kPdfModuleName;
        if (access(path.c_str(), R_OK) == 0)
            return path;
    }
#ifdef TV_BUILD_PDF_MODULE
    if (access(TV_BUILD_PDF_MODULE, R_OK) == 0)
        return TV_BUILD_PDF_MODULE;
#endif
    return n > 0 ? std::string(self, size_t(n)).substr(0, std::string(self, size_t(n)).rfind('/') + 1) + kPdfModuleName
                 : std::string();
}

}  // namespace

const IPdfEngine* LoadPdfModule(const std::string& path, std::string& error)
{
    if (path.empty() || path[0] != '/') {
        error = std::string(kPdfModuleName) + ": no path";
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = why ? why : path;
        return nullptr;
    }
    // The module stays loaded to the end: its engine and files are in use.
    const auto entry = reinterpret_cast<TarvelioPdfEntry>(dlsym(module, kPdfModuleEntry));
    const IPdfEngine* engine = entry ? entry(IPdfEngine::kInterfaceVersion) : nullptr;
    if (!engine)
        error = path + ": " + (entry ? "another version" : "no entry");
    return engine;
}

const IPdfEngine* GetPdfEngine()
{
    static std::once_flag once;
    static const IPdfEngine* engine = nullptr;
    static std::string error;
    std::call_once(once, [] { engine = LoadPdfModule(PdfModulePath(), error); });
    if (engine)
        return engine;
    // Said once, to the user from the user interface's thread; after that a
    // PDF file just cannot be read.
    static std::once_flag logged;
    std::call_once(logged, [] { std::fprintf(stderr, "tarvelio: the PDF module cannot be loaded: %s\n", error.c_str()); });
    static std::atomic<bool> told{false};
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !told.exchange(true)) {
        CString text;
        FormatStringResource(text, IDS_PDF_MODUL_FEHLT, CString(Utf8ToCp1252(error).c_str()));
        ShowHtmlMessage(text, MB_ICONWARNING);
    }
    return nullptr;
}
