#include "shell/JournalDatevExport.h"

#include <algorithm>
#include <vector>

#include "banking/OffeneUmsaetze.h"
#include "cashbook/Buchung.h"
#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "evaluations/DatevExport.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/MailKonto.h"
#include "foundation/ProgramFolders.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/DatevExportDlg.h"
#include "shell/FestschreibenDlg.h"
#include "shell/JournalExportRows.h"
#include "shell/OptionTvlDlg.h"
#include "store/DataFile.h"
#include "store/Konto.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"
#include "store/VarData.h"

namespace {

constexpr UINT kWarningOkCancelDefCancel = MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2;
constexpr UINT kCsvDateien = 29137;
constexpr UINT kErfolgreich = 264;
constexpr UINT kMailBetreff = 266;      // "%s - Datevdateien %s"
constexpr UINT kMailText = 464;         // the text of the mail with the export file
constexpr UINT kNichtFestgeschrieben = 30491;
constexpr UINT kKeineSicherung = 30492;
constexpr UINT kAbgebrochen = 30493;

// The last day of \p datum's month.
CDatum Monatsende(const CDatum& datum)
{
    return CDatum(CDatum::MonthLength(datum.GetMonth(), datum.GetYear()), datum.GetMonth(), datum.GetYear());
}

// Step 2: whether the books are to be closed, and up to which day (an unset
// date: no closing). False when the user cancelled.
bool FrageAbschluss(CWnd* parent, const CDatum& bis, CDatum& abschluss)
{
    const COptionTable& options = GetOptionTable();
    if (options.GetFestschreiben() == 0)
        return true;
    const CDatum bisher = options.GetFestschreibDatum();
    if (bisher.IsSet() && !(bisher < bis))
        return true;
    CFestschreibenDlg frage(parent);
    frage.m_datum = Monatsende(bis);
    frage.m_textId = 370;
    if (frage.DoModal() != IDOK)
        return false;
    if (!HasNoOpenUmsaetzeUntil(frage.m_datum) && ShowHtmlMessageId(368, kWarningOkCancelDefCancel) != IDOK)
        return false;
    abschluss = frage.m_datum;
    return true;
}

// Step 4: the save dialog until a name with "EXTF_" is chosen; "" on Cancel.
CString WaehleDatei(const CDatevExport2& writer)
{
    COptionTable& options = GetOptionTable();
    const CString ordner = options.GetDatevOrdner();
    CString filter;
    filter.Format("%s (*.csv)|*.csv||", LoadStringId(kCsvDateien).GetString());
    CString name = writer.DefaultFileName();
    CString path;
    for (;;) {
        if (!ChooseSaveFile(filter, ordner, nullptr, name, path))
            return CString();
        if (GetFileNamePart(path).Left(5).CompareNoCase("EXTF_") == 0)
            break;
        name = writer.DefaultFileName();
        ShowHtmlMessageId(463, MB_ICONWARNING);
    }
    const CString gewaehlt = GetFolderPart(path);
    if (gewaehlt != ordner)
        options.SetString(19, gewaehlt);
    return path;
}

// Step 7: the rows of the list in display order, merged where asked. False
// when the writer failed.
bool SchreibeZeilen(CNewListCtrl6& list, const CZeitraum& zeitraum, const JournalExportKonten& konten,
                    CDatevExport2& writer)
{
    for (const CBuchung& buchung : CollectJournalExportRows(list, zeitraum, konten, JournalExportArt{})) {
        const int32_t art = GetKontoArt(buchung.m_gegenkonto, buchung.m_betrag);
        const BOOL einnahme = art == 1 ? 1 : art == 2 ? 0 : BOOL(buchung.m_betrag >= 0);
        if (!writer.WriteBuchung(buchung, einnahme, konten.IsAutomatik(buchung.m_gegenkonto) ? 1 : 0, konten.ersatz))
            return false;
    }
    return true;
}

// The run ended before the closing date was stored: say so when the user
// had agreed to close.
void MeldeNichtFestgeschrieben(const CDatum& abschluss, UINT id)
{
    if (!abschluss.IsSet())
        return;
    CString text;
    FormatStringId(text, id, FormatDatum(abschluss));
    ShowHtmlMessage(text, MB_ICONWARNING);
}

}  // namespace

void RunJournalDatevExport(CJournalDlg& page)
{
    CNewListCtrl6* list = page.GetList();
    if (!list)
        return;
    const CZeitraum zeitraum = GetReportZeitraum();

    CDatevExport2 writer;
    writer.m_von = zeitraum.GetFrom();
    writer.m_bis = zeitraum.GetTo();
    // One batch holds one fiscal year: January's bookings must not be dated
    // into December's year. Refused before anything is asked.
    if (writer.m_von.GetYear() != writer.m_bis.GetYear()) {
        CDatevExport2::ShowError(30480);
        return;
    }

    CDatevExportDlg dlg(&page);
    dlg.m_anzahl = list->m_store.GetRowCount();
    if (dlg.DoModal() != IDOK)
        return;

    CDatum abschluss;
    if (!FrageAbschluss(&page, zeitraum.GetTo(), abschluss))
        return;

    const COptionTable& options = GetOptionTable();
    writer.m_berater = options.GetDatevBerater();
    writer.m_mandant = options.GetDatevMandant();
    writer.m_kontoLaenge = CDatevExportDlg::ClampKontoLaenge(options.GetInt(14, 4));
    writer.m_festschreibung = options.GetInt(50, 0) != 0 ? 1 : 0;

    // Mailed, the file goes into the data folder under its default name.
    const CString path = dlg.m_mail ? GetDataFile(writer.DefaultFileName().GetString()) : WaehleDatei(writer);
    if (path.IsEmpty()) {
        MeldeNichtFestgeschrieben(abschluss, kAbgebrochen);
        return;
    }
    if (!writer.Open(path)) {
        MeldeNichtFestgeschrieben(abschluss, kNichtFestgeschrieben);
        return;
    }
    const JournalExportKonten konten = ReadJournalExportKonten();
    const bool geschrieben = SchreibeZeilen(*list, zeitraum, konten, writer);
    // Close even after a failed line: the file is left as far as it got.
    const bool geschlossen = writer.Close();
    if (!geschrieben || !geschlossen) {
        MeldeNichtFestgeschrieben(abschluss, kNichtFestgeschrieben);
        return;
    }

    // The batch is on disk: only now are the books closed, and only when
    // the file as it was could be kept first.
    if (abschluss.IsSet()) {
        const CString file = GetCurrentDataFile();
        const CString kopie = MakeSafetyCopyPath(file);
        if (file.IsEmpty() || !CopyFileOver(file, kopie)) {
            CString text;
            FormatStringId(text, kKeineSicherung, kopie.GetString());
            ShowHtmlMessage(text, MB_ICONWARNING);
            return;
        }
        GetOptionTable().SetFestschreibDatum(abschluss);
    }
    CString text;
    if (dlg.m_mail) {
        CString betreff;
        FormatStringId(betreff, kMailBetreff, GetFileNamePart(GetCurrentDataFile()).GetString(),
                       zeitraum.GetCaption().GetString());
        text = LoadStringId(kMailText);
        text.Replace("[DATEINAME]", GetFileNamePart(path));
        text.Replace("<br>", "\n");
        SendMail(GetOptionTable().GetBeraterMail(), betreff, text, path, CString(), &page);
        return;
    }
    FormatStringId(text, kErfolgreich, GetFolderPart(path).GetString());
    ShowHtmlMessage(text, MB_ICONINFORMATION);
}
