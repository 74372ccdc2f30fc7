/*
 * Hands the journal list's rows, in display order, and the report period to WriteGdpduJournal,
 * which writes the set into one folder. The dialog's path serves only to find that folder, and the
 * closing message follows only when the writer returns true.
 */
#include "shell/JournalGdpduExport.h"

#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "evaluations/GdpduExport.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "shell/JournalExportRows.h"
#include "store/DataFile.h"

namespace {

constexpr UINT kXmlDateien = 473;
constexpr UINT kAlleDateien = 29081;
constexpr UINT kExportiert = 474;

}  // namespace

void RunJournalGdpduExport(CJournalDlg& page)
{
    CNewListCtrl6* list = page.GetList();
    if (!list)
        return;
    CString filter;
    filter.Format("%s (*.xml)|*.xml|%s (*.*)|*.*||", LoadStringId(kXmlDateien).GetString(),
                  LoadStringId(kAlleDateien).GetString());
    // The set belongs with the bookkeeping: its own folder is proposed, not
    // the program's hidden data folder.
    const CString datei = GetCurrentDataFile();
    // An empty data file path has no folder to propose, so the dialog then starts from what
    // GetDataFile gives.
    const CString ordner = datei.IsEmpty() ? GetDataFile("") : GetFolderPart(datei);
    CString name = "index.xml", path;
    if (!ChooseSaveFile(filter, ordner, "xml", name, path))
        return;
    // Only the folder counts: every file of the set has its fixed name.
    const CZeitraum& zeitraum = GetReportZeitraum();
    // Choosing C:\Export\abc.xml gives C:\Export\index.xml; the joining relies on the folder part
    // ending in its separator.
    const CString index = GetFolderPart(path) + "index.xml";
    // The writer gets record ids, not list rows, so it does not depend on the list control.
    if (!WriteGdpduJournal(index, GetJournalRowIds(*list), zeitraum, GetCurrentDataFile()))
        return;
    CString kopf, text;
    FormatStringId(kopf, kExportiert, zeitraum.GetCaption().GetString());
    text.Format("%s<br><br>%s.csv<br>%s.csv<br>index.xml<br>gdpdu-01-08-2002.dtd", kopf.GetString(), "Konten",
                "Buchungen");
    ShowHtmlMessage(text, MB_ICONINFORMATION);
}
