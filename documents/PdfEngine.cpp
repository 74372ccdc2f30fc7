#include "documents/PdfEngine.h"

#include <mutex>

#include "foundation/ProgramModule.h"
#include "resources/resource.h"

const IPdfEngine* LoadPdfModule(const std::string& path, std::string& error)
{
    const auto entry = reinterpret_cast<TarvelioPdfEntry>(LoadProgramModule(path, kPdfModuleEntry, error));
    const IPdfEngine* engine = entry ? entry(IPdfEngine::kInterfaceVersion) : nullptr;
    if (entry && !engine)
        error = path + ": another version";
    return engine;
}

const IPdfEngine* GetPdfEngine()
{
    static std::once_flag once;
    static const IPdfEngine* engine = nullptr;
    static std::string error;
#ifdef TV_BUILD_PDF_MODULE
    const char* buildPath = TV_BUILD_PDF_MODULE;
#else
    const char* buildPath = nullptr;
#endif
    std::call_once(once, [&] { engine = LoadPdfModule(ProgramModulePath(kPdfModuleName, buildPath), error); });
    if (engine)
        return engine;
    // After that a PDF file just cannot be read.
    static std::atomic<int> told{0};
    ReportMissingModule(told, IDS_PDF_MODUL_FEHLT, error);
    return nullptr;
}
