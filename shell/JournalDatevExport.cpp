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
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "resources/resource.h"
#include "shell/DatevExportDlg.h"
#include "shell/FestschreibenDlg.h"
#include "shell/OptionTvlDlg.h"
#include "store/DataFile.h"
#include "store/Konto.h"
#include "store/KontenVerzeichnis.h"
#include "store/OptionTable.h"
#include "store/VarData.h"

namespace {

constexpr UINT kWarningOkCancelDefCancel = MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2;
constexpr UINT kCsvDateien = 29137;
constexpr UINT kSammelbuchung = 265;
constexpr UINT kErfolgreich = 264;
constexpr UINT kNichtFestgeschrieben = 30491;
constexpr UINT kKeineSicherung = 30492;
constexpr UINT kAbgebrochen = 30493;

// What the run collects from the ledger accounts.
struct KontenTabellen {
    CDatevKontoMap ersatz;
    std::vector<int32_t> automatik;
    std::vector<int32_t> zusammen;
};

bool Enthaelt(const std::vector<int32_t>& list, int32_t nummer)
{
    return std::find(list.begin(), list.end(), nummer) != list.end();
}

KontenTabellen LeseKonten()
{
    KontenTabellen t;
    CKontenVerzeichnis& verzeichnis = GetKontenVerzeichnis();
    verzeichnis.RemoveAll();
    CKonto konto;
    while (konto.ReadNext()) {
        verzeichnis.Add(konto);
        if (konto.m_ersetzen && konto.m_ersatzNummer > 0)
            t.ersatz.Add(konto.m_nummer, konto.m_ersatzNummer);
        if (konto.m_datevAutomatik)
            t.automatik.push_back(konto.m_nummer);
        if (konto.m_zusammenfassen)
            t.zusammen.push_back(konto.m_nummer);
    }
    verzeichnis.Sort();
    return t;
}

bool GleicheGruppe(const CBuchung& a, const CBuchung& b)
{
    return a.m_finanzkonto == b.m_finanzkonto && a.m_gegenkonto == b.m_gegenkonto && a.m_ustSatz == b.m_ustSatz &&
           a.m_euLand == b.m_euLand;
}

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
bool SchreibeZeilen(CNewListCtrl6& list, const CZeitraum& zeitraum, const KontenTabellen& konten,
                    CDatevExport2& writer)
{
    CRecordCopyArray kopien;
    CBuchung b;
    while (b.ReadNext())
        if (zeitraum.Contains(b.m_datum))
            AddRecordCopy(kopien, b);

    const int rows = list.m_store.GetRowCount();
    std::vector<int> erledigt(size_t(std::max(rows, 0)), 0);
    // What makes a group, for every row once: a merge looks at all later
    // rows, and only the bookings of its group are read again.
    struct Gruppe {
        bool gelesen = false;
        int32_t finanzkonto = 0, gegenkonto = 0, ustSatz = 0, euLand = 0;
        bool operator==(const Gruppe&) const = default;
    };
    std::vector<Gruppe> gruppen(erledigt.size());
    for (int i = 0; i < rows; ++i) {   // the stored fields are read over b for each row
        if (GetRecordCopyById(kopien, DWORD(list.m_store.GetItemData(i)), b))
            gruppen[size_t(i)] = {true, b.m_finanzkonto, b.m_gegenkonto, b.m_ustSatz, b.m_euLand};
    }
    for (int i = 0; i < rows; ++i) {
        CBuchung buchung;
        if (erledigt[size_t(i)] || !GetRecordCopyById(kopien, DWORD(list.m_store.GetItemData(i)), buchung) ||
            buchung.m_betrag == 0)
            continue;
        const int32_t art = GetKontoArt(buchung.m_gegenkonto, buchung.m_betrag);
        const BOOL einnahme = art == 1 ? 1 : art == 2 ? 0 : BOOL(buchung.m_betrag >= 0);
        const BOOL automatik = Enthaelt(konten.automatik, buchung.m_gegenkonto);

        if (Enthaelt(konten.zusammen, buchung.m_gegenkonto)) {
            std::vector<std::pair<int, CBuchung>> gruppe;
            int64_t summe = buchung.m_betrag;
            for (int j = i + 1; j < rows; ++j) {
                CBuchung spaeter;
                if (erledigt[size_t(j)] || !(gruppen[size_t(j)] == gruppen[size_t(i)]) ||
                    !GetRecordCopyById(kopien, DWORD(list.m_store.GetItemData(j)), spaeter) ||
                    !GleicheGruppe(buchung, spaeter))
                    continue;
                summe += spaeter.m_betrag;
                gruppe.emplace_back(j, spaeter);
            }
            if (summe != 0 && !gruppe.empty()) {
                CDatum letztes = buchung.m_datum;
                for (const auto& [j, spaeter] : gruppe) {
                    buchung.m_betrag += spaeter.m_betrag;
                    erledigt[size_t(j)] = 1;
                    if (buchung.m_datum.GetStoredDay() > 0 && letztes < spaeter.m_datum)
                        letztes = spaeter.m_datum;
                }
                const int tag = std::min(letztes.GetStoredDay(), CDatum::MonthLength(letztes.GetMonth(), letztes.GetYear()));
                buchung.m_datum = CDatum(tag, letztes.GetMonth(), letztes.GetYear());
                FormatStringId(buchung.m_text, kSammelbuchung, int(gruppe.size()) + 1);
            }
        }
        erledigt[size_t(i)] = 1;
        if (!writer.WriteBuchung(buchung, einnahme, automatik, konten.ersatz))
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

    const CString path = WaehleDatei(writer);
    if (path.IsEmpty()) {
        MeldeNichtFestgeschrieben(abschluss, kAbgebrochen);
        return;
    }
    if (!writer.Open(path)) {
        MeldeNichtFestgeschrieben(abschluss, kNichtFestgeschrieben);
        return;
    }
    const KontenTabellen konten = LeseKonten();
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
    FormatStringId(text, kErfolgreich, GetFolderPart(path).GetString());
    ShowHtmlMessage(text, MB_ICONINFORMATION);
}
