// Makes the manual's PDF from the manual text at build time:
//   manualpdf <manual_xx.txt> <manual_xx.pdf>
// The file is written with the program's own PDF writer; its outline lists
// the chapters.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/FileSystem.h"
#include "shell/ManualPdf.h"
#include "shell/ManualText.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: manualpdf <manual.txt> <manual.pdf>\n");
        return 2;
    }
    const CString text = FromFsPath(std::filesystem::path(argv[1]));
    const CString pdf = FromFsPath(std::filesystem::path(argv[2]));
    CManualText manual;
    if (!manual.Load(text) || manual.GetCount() == 0) {
        std::fprintf(stderr, "manualpdf: %s holds no chapter\n", argv[1]);
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path(), ec);
    if (!WriteManualPdf(manual, pdf)) {
        std::fprintf(stderr, "manualpdf: %s could not be written\n", argv[2]);
        return 1;
    }
    return 0;
}
