#include "shell/ModuleCheck.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cloud/WebSocketEngine.h"
#include "documents/PdfEditEngine.h"
#include "documents/PdfEngine.h"
#include "documents/SaneScan.h"
#include "foundation/CurlEngine.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MimeEngine.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ProgramModule.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "resources/resource.h"
#include "shell/ManualPdf.h"

namespace {

/// A file the program ships and reads from its install folder, with the
/// heading of the message that names it missing: what the user cannot do
/// without it.
struct ShippedFile {
    const char* name;
    UINT heading;
    /// Where the installation keeps it, when not in the install folder.
    CString (*where)() = nullptr;
};
const ShippedFile kShippedFiles[] = {
    {"lang_tarvel10_com.ini", IDS_DATEI_FEHLT_SPRACHE},
    {"fints_institute.csv", IDS_DATEI_FEHLT_INSTITUTE},
    {"finhelp.txt", IDS_DATEI_FEHLT_FINHILFE},
    {"sRGB.icc", IDS_DATEI_FEHLT_FARBPROFIL},
    {"gdpdu-01-08-2002.dtd", IDS_DATEI_FEHLT_GDPDU},
    // Run from the build tree, the manual is the one the build made.
    {"manual/manual_de.pdf", IDS_DATEI_FEHLT_HANDBUCH, [] { return GetShippedManualPdf("manual_de.pdf"); }},
    {"manual/update_de.txt", IDS_DATEI_FEHLT_NEUERUNGEN},
};

/// True when \p path is a file with content the program may read; what
/// stands in its place (a folder, a FIFO) is not opened.
bool IsReadableFile(const CString& path)
{
    struct stat st {};
    const std::string name = ToFsPath(path).string();
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char byte = 0;
    const bool read = ::read(fd, &byte, 1) == 1;
    ::close(fd);
    return read;
}

/// \p path as the user finds it: "bin/../share" as "share".
CString Shown(const CString& path)
{
    return FromFsPath(ToFsPath(path).lexically_normal());
}

/// Tells the user of each shipped file that is missing, named where the
/// installation keeps it: the path the program reads it from, but in
/// share/tarvelio where the program looks beside itself for want of that
/// folder. False when one is.
bool CheckShippedFiles()
{
    const CString install = GetInstallFolder(), kept = GetShippedFilesFolder();
    bool whole = true;
    for (const ShippedFile& file : kShippedFiles) {
        const CString path = file.where ? file.where() : GetInstallFile(file.name);
        if (IsReadableFile(path))
            continue;
        whole = false;
        CString named = path;
        if (kept != install && named.Left(install.GetLength()) == install)
            named = kept + named.Mid(install.GetLength());
        const CString shown = Shown(named);
        CString text;
        FormatStringResource(text, IDS_DATEI_FEHLT, LoadStringId(file.heading), MarkupText(shown));
        ShowHtmlMessage(text, MB_ICONWARNING);
    }
    return whole;
}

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

    const std::string scan = ScanProgramPath();
    std::printf("tarvelio-scan: %s\n", scan.empty() ? std::strerror(ENOENT) : scan.c_str());
    std::fflush(stdout);
    if (scan.empty()) {
        CString text;
        const std::string beside = ProgramModulePath("tarvelio-scan", nullptr);
        FormatStringResource(text, IDS_SCAN_PROGRAMM_FEHLT, MarkupText(CString(Utf8ToCp1252(beside).c_str())));
        ShowHtmlMessage(text, MB_ICONWARNING);
    }
    // The folder of an installation even where it is missing, not the
    // program's own folder the program then looks in.
    const CString share = GetShippedFilesFolder();
    std::printf("share: %s\n", Cp1252ToUtf8((share == GetInstallFolder() ? share : Shown(share)).view()).c_str());
    std::fflush(stdout);
    whole &= CheckShippedFiles();
    SetHtmlMessageHandler(shown);
    return whole && !scan.empty();
}
