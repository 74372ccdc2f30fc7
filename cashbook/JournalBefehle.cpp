// The journal's commands on bookings: show, edit, delete and mark them,
// their documents (show, paste from the clipboard, save), the print with
// and without the documents, and a new search. What is done to a booking
// is the booking operations' work; the page picks the rows and shows the
// result.
#include "cashbook/JournalDlg.h"

#include <algorithm>
#include <vector>

#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/BuchungOps.h"
#include "cashbook/BuchungSuche.h"
#include "cashbook/Festschreibung.h"
#include "cashbook/JournalFilter.h"
#include "controls/DruckDokumentBasis.h"
#include "controls/ListRowStore.h"
#include "documents/ImapMail.h"
#include "controls/NewListCtrl6.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/MailKonto.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

namespace {

constexpr UINT kNeueSuche = 32893;      // the main window's search: dialog, then a new result
constexpr UINT kZeigeDokumente = 33123; // the documents page
constexpr UINT kDruckTitel = 277;       // "Journal %s   (%s)"
constexpr UINT kKeineBelege = 545;     // the selection has no documents
constexpr UINT kBelege = 531;           // "Belege"


}  // namespace

std::vector<int> CJournalDlg::SelectedRows() const { return GetSelectedRows(GetList()); }

CDWordArray CJournalDlg::SelectedIds() const { return GetSelectedIds(GetList(), false); }

void CJournalDlg::UpdateListSummen() { UpdateSummen(); }

int CJournalDlg::SetListRow(const CBuchung& b, int row) { return SetBuchungRow(b, row); }

// ---- print ----------------------------------------------------------------

CString CJournalDlg::GetDruckTitel() const
{
    const CString datei = GetCurrentDataFileBase();
    CString titel;
    switch (m_modus) {
    case CJournalZeile::kSuche: {
        CString suche = GetBuchungSuche().Describe();
        if (suche.GetLength() > 40)
            suche = suche.Left(40) + "...";
        titel.Format("%s   (%s)", suche.GetString(), datei.GetString());
        break;
    }
    case CJournalZeile::kFilter:
        titel.Format("%s   (%s)", GetJournalFilter().m_titel.GetString(), datei.GetString());
        break;
    default:
        FormatStringId(titel, kDruckTitel, GetReportZeitraum().GetCaption().GetString(), datei.GetString());
    }
    return titel;
}

void CJournalDlg::OnDrucken() { Drucken(false); }

void CJournalDlg::OnDruckenMitBelegen() { Drucken(true); }

void CJournalDlg::Drucken(bool mitBelegen)
{
    const CString titel = GetDruckTitel();
    // The last column (the text) gives way when the columns are too wide.
    const int letzte = int(m_arten.size()) - 1;
    const bool gedruckt = PrintListe(mitBelegen, [&](CNewListCtrl6& list, const CRect& rand, CDruckDokumentBasis& hoch,
                                                     CDruckDokumentBasis& quer) {
        list.PrintLists(hoch, quer, titel, letzte, rand.left, rand.top, rand.right, rand.bottom);
    });
    if (gedruckt && m_showPrintPage)
        m_showPrintPage();   // this page is gone afterwards
}

void CJournalDlg::OnSuchen()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kNeueSuche, 0);
}

// ---- show and edit -----------------------------------------------------------

void CJournalDlg::OnAnzeigen()
{
    CBuchung b;
    const int row = LoadSelected(b);
    if (row < 0)
        return;
    // "Bearbeiten" on the card goes on to the entry dialog inside ShowCard.
    if (!b.ShowCard(this, 0))
        return;
    if (!b.Save()) {
        ShowFileErrorBox(GetMainStore().GetFileName());
        return;
    }
    SetDataFileChanged(true);
    NachBearbeiten(b, row);
}

void CJournalDlg::OnBankzweckAnzeigen()
{
    CBuchung b;
    CString name, zweck;
    if (LoadSelected(b) < 0 || !LoadBankzweck(m_bankumsatz, b, name, zweck))
        return;
    AfxMessageBox(name + "\n" + zweck, MB_OK);
}

void CJournalDlg::OnBearbeiten()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || EditSeveral(rows, SelectedIds()))
        return;
    CBuchung b;
    if (!LoadRow(rows.front(), b) || !b.EditDialog(this, 0))
        return;
    if (!b.Save()) {
        ShowFileErrorBox(GetMainStore().GetFileName());
        Reload();
        return;
    }
    NachBearbeiten(b, rows.front());
}

void CJournalDlg::NachBearbeiten(const CBuchung& b, int row)
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    CZeitraum& zeitraum = GetReportZeitraum();
    const bool nummeriert = b.m_nachfolgendeErhoehen && RenumberFollowingBelege(b.GetId()) > 0;
    if (!nummeriert && zeitraum.Contains(b.m_datum)) {
        SetBuchungRow(b, row);
        list->Resort(0);
    } else {
        // Renumbered, or moved out of the period: the booking's month shows it.
        if (b.m_datum.IsSet()) {
            const int monat = b.m_datum.GetMonth(), jahr = b.m_datum.GetYear();
            zeitraum.SetFrom(CDatum(1, monat, jahr));
            zeitraum.SetTo(CDatum(CDatum::MonthLength(monat, jahr), monat, jahr));
        }
        Reload();
    }
    const int neu = list->m_store.FindItemData(b.GetId());
    if (neu >= 0)
        list->EnsureVisible(neu, TRUE);
    UpdateSummen();
}

void CJournalDlg::SelectIds(const CDWordArray& ids)
{
    SelectRowsOf(ids, true);
    UpdateSummen();
}

// ---- delete -------------------------------------------------------------------

void CJournalDlg::OnLoeschen() { DeleteSelected(SelectedIds()); }

// ---- mark -----------------------------------------------------------------------

void CJournalDlg::OnUpdateMarkieren(CCmdUI* pCmdUI) { UpdateMarkieren(pCmdUI, false); }

// The journal marks in red, whatever the booking's kind.
void CJournalDlg::OnMarkieren() { MarkSelected(true); }

// ---- documents ------------------------------------------------------------------

void CJournalDlg::OnUpdateDokumentAnzeigen(CCmdUI* pCmdUI)
{
    if (m_modus == CJournalZeile::kWaehlen) {
        pCmdUI->Enable(g_AuswahlImapMail.GetId() != 0 && !g_AuswahlImapMail.GetFilePath().IsEmpty());
        return;
    }
    CNewListCtrl6* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    // The documents page lists only bookings with a document and has no symbol column.
    const bool dokument = row >= 0 && (m_modus == CJournalZeile::kDokumente || list->GetRowStatus(row) >= 0);
    pCmdUI->Enable(dokument);
}

void CJournalDlg::OnDokumentAnzeigen()
{
    if (m_modus == CJournalZeile::kWaehlen) {
        if (g_AuswahlImapMail.GetId() != 0)
            g_AuswahlImapMail.ShowDocument(this, false);
        return;
    }
    CBuchung b;
    if (LoadSelected(b) >= 0)
        b.ShowDokument(this);
}

void CJournalDlg::OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI) { UpdateDokumentEinfuegen(pCmdUI); }

void CJournalDlg::OnDokumentEinfuegen() { PasteDokument(); }

void CJournalDlg::OnDokumenteSpeichern()
{
    CNewListCtrl6* list = GetList();
    if (!list || list->GetSelectedCount() == 0)
        return;
    std::vector<CString> namen;
    for (int row : SelectedRows()) {
        CBuchung b;
        if (LoadRow(row, b) && !b.GetDokument().IsEmpty())
            namen.push_back(b.GetDokument());
    }
    if (namen.empty())
        return;
    if (list->GetSelectedCount() == 1) {
        const CString ziel = ChooseSaveFileForType(namen.front());
        if (!ziel.IsEmpty() && !CopyFileOver(GetDocumentsPath(namen.front()), ziel))
            ShowFileErrorBox(ziel);
        return;
    }
    const CString ordner = ChooseFolder();
    if (ordner.IsEmpty())
        return;
    for (const CString& name : namen) {
        const CString ziel = AddBackslash(ordner) + name;
        // A copy that fails is named; the others are still made.
        if (!CopyFileOver(GetDocumentsPath(name), ziel))
            ShowFileErrorBox(ziel);
    }
}

void CJournalDlg::OnDokumenteSenden()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    // The selected rows, or all rows without a selection; in store order.
    std::vector<DWORD> ids;
    const std::vector<int> selected = SelectedRows();
    if (selected.empty()) {
        for (int r = 0; r < list->m_store.GetRowCount(); ++r)
            ids.push_back(list->GetRowData(r));
    } else {
        for (int r : selected)
            ids.push_back(list->GetRowData(r));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    CStringArray paths;
    for (DWORD id : ids) {
        CBuchung b;
        if (id == 0 || !GetMainStore().LoadRecord(b, id) || b.GetDokument().IsEmpty())
            continue;
        const CString path = GetDocumentsPath(b.GetDokument());
        bool known = false;
        for (int i = 0; i < paths.GetSize() && !known; ++i)
            known = paths[i] == path;
        if (!known)
            paths.Add(path);
    }
    if (paths.GetSize() == 0) {
        ShowHtmlMessageId(kKeineBelege, MB_ICONEXCLAMATION);
        return;
    }
    CString betreff;
    if (paths.GetSize() == 1)
        betreff = GetFileNamePart(paths[0]);
    else
        betreff.Format("%s %s", LoadStringId(kBelege).GetString(), GetReportZeitraum().GetCaption().GetString());
    CString anlagen;
    for (int i = 0; i < paths.GetSize(); ++i)
        anlagen += (i > 0 ? ";" : "") + paths[i];
    SendMail(GetOptionTable().GetBeraterMail(), betreff, CString(), anlagen, CString(), this);
}

// ---- list and enable rules --------------------------------------------------------

void CJournalDlg::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Choosing a booking for a mail document: the double click takes it.
    // Every other mode, the documents view too, shows the booking's card;
    // a document is shown by a click on the preview.
    PostMessage(WM_COMMAND, m_modus == CJournalZeile::kWaehlen ? ID_JOURNAL_DOKUMENT_UEBERNEHMEN : ID_JOURNAL_ANZEIGEN, 0);
}

void CJournalDlg::OnAutoselect()
{
    CNewListCtrl6* list = GetList();
    if (m_modus != CJournalZeile::kWaehlen || !list || list->m_store.GetRowCount() == 0)
        return;
    list->EnsureVisible(0, FALSE);
    list->SelectOnly(0);
    list->Invalidate();
    PostMessage(WM_COMMAND, ID_JOURNAL_DOKUMENT_UEBERNEHMEN, 0);
}

void CJournalDlg::OnDokumentUebernehmen()
{
    // The mail document handed over by the documents page goes to the
    // chosen booking; then the documents page shows again.
    ImapMail& mail = g_AuswahlImapMail;
    CBuchung b;
    if (m_modus != CJournalZeile::kWaehlen || mail.GetId() == 0 || LoadSelected(b) < 0 || !b.GetDokument().IsEmpty())
        return;
    if (!b.AttachDokument(mail.GetFilePath(), nullptr) || !StoreBuchung(b))
        return;
    if (GetMainStore().LoadRecord(mail, mail.GetId())) {
        mail.m_buchungId = static_cast<int32_t>(b.GetId());
        mail.m_removed = 1;
        // The mail's own file goes only once the mail is stored as booked.
        if (GetMainStore().SaveRecord(mail))
            DeleteFileQuiet(mail.GetFilePath());
    }
    mail.Init();
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kZeigeDokumente, 0);
}

void CJournalDlg::OnUpdateDokumentUebernehmen(CCmdUI* pCmdUI)
{
    const CNewListCtrl6* list = GetList();
    pCmdUI->Enable(m_modus == CJournalZeile::kWaehlen && g_AuswahlImapMail.GetId() != 0 && list &&
                   list->GetSelectedCount() == 1);
}

void CJournalDlg::OnUpdateSelected(CCmdUI* pCmdUI)
{
    const CNewListCtrl6* list = GetList();
    pCmdUI->Enable(list && list->GetSelectedCount() > 0);
}

void CJournalDlg::OnUpdateHasRows(CCmdUI* pCmdUI)
{
    const CNewListCtrl6* list = GetList();
    pCmdUI->Enable(list && list->m_store.GetRowCount() > 0);
}

void CJournalDlg::OnUpdateAlwaysOn(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
