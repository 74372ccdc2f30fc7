/*
 * Wraps the PDF open dialog around one local setting that supplies the start folder. An empty
 * result counts as Cancel, so setting and path are written only once a file is certain.
 */
#include "shell/BelegPdfWahl.h"

#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Stammdaten.h"

bool ChooseBelegPdf(CString& path)
{
    CStammdaten settings;
    CString start = settings.ReadLocal("PdfPath", "");
    if (start.IsEmpty())
        start = GetProgramFolder() + "pdf";
    CString name, chosen;
    if (!ChoosePdfFile(start, name, chosen) || chosen.IsEmpty())
        return false;
    settings.WriteLocal("PdfPath", GetFolderPart(chosen));
    path = chosen;
    return true;
}
