#include "documents/PdfEngine.h"

#include "foundation/ProgramModule.h"
#include "resources/resource.h"

// The build's copy, for a program or test run from the build tree.
#ifndef TV_BUILD_PDF_MODULE
#define TV_BUILD_PDF_MODULE nullptr
#endif

const IPdfEngine* LoadPdfModule(const std::string& path, std::string& error)
{
    return LoadProgramEngine<IPdfEngine>(path, kPdfModuleEntry, error);
}

const IPdfEngine* GetPdfEngine()
{
    static CProgramModule<IPdfEngine> module(kPdfModuleName, TV_BUILD_PDF_MODULE, kPdfModuleEntry);
    // Without it a PDF file just cannot be read.
    return module.Get(IDS_PDF_MODUL_FEHLT);
}
