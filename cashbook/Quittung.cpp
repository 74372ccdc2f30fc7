#include "cashbook/Quittung.h"

#include <QWidget>
#include <string>
#include <utility>

#include "cashbook/Buchung.h"
#include "foundation/AppInfo.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ProgramWatch.h"
#include "foundation/Stammdaten.h"
#include "foundation/TokenList.h"
#include "foundation/Workstation.h"
#include "platform/Wnd.h"

namespace {

constexpr UINT kMsgNichtGefunden = 427;

QuittungOptionenFn& InstalledOptionen()
{
    static QuittungOptionenFn fn;
    return fn;
}

}  // namespace

CProgramWatch& GetQuittungWatch()
{
    static CProgramWatch watch;
    return watch;
}

CString FindQuittungProgram(const CString& folder)
{
    if (folder.IsEmpty())
        return "";
    for (const char* name : kQuittungProgramme)
        if (FileExists(AddBackslash(folder) + name))
            return AddBackslash(folder) + name;
    return "";
}

CString GetQuittungImportFile()
{
    return GetDataFile("import.txt");
}

QuittungOptionenFn SetQuittungOptionen(QuittungOptionenFn fn)
{
    return std::exchange(InstalledOptionen(), std::move(fn));
}

bool CBuchung::SendToQuittung(CWnd* parent) const
{
    CProgramWatch& watch = GetQuittungWatch();
    if (watch.running)
        return false;   // the program still works on the last receipt

    CString text = m_text;
    text.Remove('\r');
    text.Replace('\n', ' ');
    CString inhalt;
    inhalt.Format("MWST=%ld\r\nBRUTTO=%ld\r\n", long(m_ustSatz), long(m_betrag < 0 ? -m_betrag : m_betrag));
    if (!text.IsEmpty())
        inhalt += "FUER=" + text + "\r\n";
    inhalt += "DATUM=" + FormatDatum(m_datum) + "\r\n";
    inhalt.AppendFormat("AUTOPDF=%d\r\n", CStammdaten().ReadGlobalInt("QuittungAutoPdf", 1) == 1 ? 1 : 0);
    const CString importFile = GetQuittungImportFile();
    if (!WriteFileAtomic(importFile, std::string_view(inhalt.GetString(), size_t(inhalt.GetLength()))))
        return false;

    CString folder = GetQuittungFolder();
    while (FindQuittungProgram(folder).IsEmpty()) {
        ShowHtmlMessage(BrandString(kMsgNichtGefunden), MB_ICONINFORMATION);
        const QuittungOptionenFn& optionen = InstalledOptionen();
        if (!optionen || !optionen(parent))
            return false;
        folder = GetQuittungFolder();
    }

    watch.Reset();
    watch.commandId = ID_QUITTUNG_FERTIG;
    watch.window = parent ? parent->GetWidget() : nullptr;
    return RunProgramWatched(FindQuittungProgram(folder), folder, "/import:\"" + importFile + "\"", watch);
}

CString ReadQuittungPdf()
{
    if (CStammdaten().ReadGlobalInt("QuittungAutoPdf", 1) == 0)
        return "";
    std::string inhalt;
    if (!ReadWholeFile(GetQuittungImportFile(), inhalt))
        return "";
    CString pdf;
    const CTokenList lines(inhalt.c_str(), "\n");
    for (int i = 0; i < lines.GetCount(); ++i) {
        CString line = lines.GetAt(i);
        line.TrimRight("\r");
        const CTokenList teile(line, "=");
        if (teile.GetCount() >= 2 && teile.GetAt(0).CompareNoCase("PDF") == 0)
            pdf = teile.GetAt(1);
    }
    return pdf;
}
