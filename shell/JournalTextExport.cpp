/*
 * Turns the rows of the journal list into separated text and either saves the file where the user
 * wants it or mails it. RunJournalTextExport lets CollectJournalExportRows gather the bookings,
 * BuildJournalTextLines makes the lines, and WriteLinesToFile puts them on disk. The separator is
 * fetched after the export dialog was confirmed, because the user picks it there.
 */
#include "shell/JournalTextExport.h"

#include "cashbook/Buchung.h"
#include "cashbook/JournalDlg.h"
#include "controls/NewListCtrl6.h"
#include "evaluations/DatevExport.h"
#include "evaluations/ExportText.h"
#include "foundation/FilePath.h"
#include "foundation/MailKonto.h"
#include "foundation/ProgramFolders.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/MyArrays.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "shell/DatevExportDlg.h"
#include "shell/JournalExportRows.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"

namespace {

constexpr UINT kFirstTitle = 4320;    // title of the journal's column kind 0
constexpr UINT kErfolgreich = 276;
constexpr UINT kMailText = 275;         // the text of the mail with the export file
constexpr int32_t kOptTextOrdner = 21;
// These kinds choose the titles by string id, so kind 8 reads 4320 + 8 = 4328. Their order must
// match the order in which BuildJournalTextLines adds the cells of a booking.
constexpr int kSpalten[] = {0, 1, 2, 3, 4, 5, 8};   // date .. VAT, text

// An empty cell still takes its place between the separators, so the later columns keep their
// position.
CString Zeile(const CStringArray& cells, const CString& separator)
{
    CString line;
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (i > 0)
            line += separator;
        line += QuoteExportCell(cells[i], separator);
    }
    return line;
}

// The name proposed: the data file's name up to its first "." and ".txt".
CString VorgeschlagenerName()
{
    CString name = GetFileNamePart(GetCurrentDataFile());
    // Firma.alt.abc proposes Firma.txt; a name without a dot just gets the ending.
    if (name.Find('.') >= 0)
        name = name.Left(name.Find('.'));
    return name + ".txt";
}

}  // namespace

void BuildJournalTextLines(const std::vector<CBuchung>& rows, const CDatevKontoMap& ersatz,
                           const CString& separator, CStringArray& lines)
{
    CStringArray cells;
    for (int kind : kSpalten) {
        CString title = LoadStringId(kFirstTitle + UINT(kind));
        title.MakeUpper();
        cells.Add(title);
    }
    lines.Add(Zeile(cells, separator));
    for (const CBuchung& b : rows) {
        cells.RemoveAll();
        cells.Add(FormatDatum(b.m_datum));
        CString beleg;
        // Receipt number 0 leaves the cell empty instead of printing a 0.
        if (b.m_belegnummer != 0)
            beleg.Format("%d", b.m_belegnummer);
        cells.Add(beleg);
        cells.Add(FormatKontonummer(ersatz.Map(b.m_finanzkonto)));
        // A number of 0 or below means no other account and gives an empty cell.
        cells.Add(b.m_gegenkonto > 0 ? FormatKontonummer(ersatz.Map(b.m_gegenkonto)) : CString());
        cells.Add(FormatBetragPlain(b.m_betrag));
        cells.Add(FormatBetragPlain(b.m_ustSatz, "%"));
        // One line per booking: a line break of the text becomes a blank.
        CString text = b.GetText();
        // With the CR gone first, a CR LF pair ends up as a single blank.
        text.Remove('\r');
        text.Replace('\n', ' ');
        cells.Add(text);
        lines.Add(Zeile(cells, separator));
    }
}

void RunJournalTextExport(CJournalDlg& page)
{
    CNewListCtrl6* list = page.GetList();
    if (!list)
        return;
    CDatevExportDlg dlg(&page);
    dlg.m_textModus = 1;
    // The dialog gets the number of list rows; the file can hold fewer bookings, as the period
    // filter and the collective bookings come later.
    dlg.m_anzahl = list->m_store.GetRowCount();
    if (dlg.DoModal() != IDOK)
        return;

    COptionTable& options = GetOptionTable();
    const CString ordner = options.GetTextExportOrdner();
    // Mailed, the file goes into the data folder.
    const CString path = dlg.m_mail ? GetDataFile(VorgeschlagenerName().GetString())
                                    : ChooseCsvSaveFile(VorgeschlagenerName(), ordner);
    if (path.IsEmpty())
        return;
    const CString gewaehlt = GetFolderPart(path);
    // A new choice is kept as the proposal for the next export. The data folder of a mailed file
    // must not replace it.
    if (!dlg.m_mail && gewaehlt != ordner)
        options.SetString(kOptTextOrdner, gewaehlt);

    const JournalExportKonten konten = ReadJournalExportKonten();
    JournalExportArt art;
    // Bookings of amount 0 stay in the text, and a collective booking may span several EU
    // countries, for which the text has no column.
    art.nullBetraege = true;
    art.euLandTrennt = false;
    const std::vector<CBuchung> rows = CollectJournalExportRows(*list, GetReportZeitraum(), konten, art);
    CStringArray lines;
    BuildJournalTextLines(rows, konten.ersatz, GetCsvSeparator(), lines);
    // The file has to be on disk before SendMail can attach it, so a failed write ends the export
    // for both ways.
    if (!WriteLinesToFile(lines, path, false)) {
        ShowFileErrorBox(path);
        return;
    }
    CString text;
    if (dlg.m_mail) {
        const CString zeitraum = GetReportZeitraum().GetCaption();
        CString betreff;
        betreff.Format("%s %s", VorgeschlagenerName().GetString(), zeitraum.GetString());
        FormatStringId(text, kMailText, GetFileNamePart(GetCurrentDataFile()).GetString(), zeitraum.GetString());
        SendMail(GetOptionTable().GetBeraterMail(), betreff, text, path, CString(), &page);
        return;
    }
    FormatStringId(text, kErfolgreich, gewaehlt.GetString());
    ShowHtmlMessage(text, MB_ICONINFORMATION);
}
