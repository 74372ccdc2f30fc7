// The booking page's commands on bookings: new, edit, show, delete, copy,
// paste, mark, the opening balance, the receipt pad, print, CSV and the
// booking's document.
#include "cashbook/BuchenDlg.h"

#include <algorithm>
#include <vector>

#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/BuchungOps.h"
#include "cashbook/CashbookServices.h"
#include "cashbook/Festschreibung.h"
#include "cashbook/Quittung.h"
#include "controls/DruckDokumentBasis.h"
#include "controls/ListRowStore.h"
#include "controls/NewListCtrl6.h"
#include "documents/PdfText.h"
#include "dialogs/NewFrame.h"
#include "foundation/FileDialogs.h"
#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Money.h"
#include "foundation/ProgramWatch.h"
#include "foundation/Today.h"
#include "foundation/Translate.h"
#include "foundation/Workstation.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "store/DataFile.h"
#include "store/KontenVerzeichnis.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/VarBase.h"

// What is left to book of a split amount. It outlives a single NeueBuchung call, so the next new
// booking starts with the same remainder.
int g_SplitRest = 0;

namespace {

constexpr UINT kMsgKeinFinanzkonto = 402;
constexpr UINT kStrBank = 298;
constexpr UINT kStrKasseGesperrt = 518;
constexpr UINT kStrKasseGesperrtAb = 519;

void AddOnce(CDWordArray& ids, DWORD id)
{
    if (!ContainsId(ids, id))
        ids.Add(id);
}

/// \p d on the day \p tag of its month, clamped to the month's length.
CDatum MitTag(int tag, int monat, int jahr)
{
    // Day 31 gives 29 February in 2024 and 30 in any April.
    return CDatum(std::min(tag, CDatum::MonthLength(monat, jahr)), monat, jahr);
}

/// A copy of \p s as the shown account books it: a booking copied from its
/// other side is turned round.
CBuchung KopieFuerKonto(const CBuchung& s)
{
    CBuchung c;
    c.CopyFrom(s);
    // With account 1200 shown, a booking of -500 on 1000 against 1200 becomes +500 on 1200 against
    // 1000. With no account shown (0) nothing is turned.
    if (c.m_gegenkonto == g_Finanzkonto && g_Finanzkonto != 0) {
        c.m_gegenkonto = s.m_finanzkonto;
        c.m_betrag = -s.m_betrag;
    }
    c.m_finanzkonto = g_Finanzkonto;
    return c;
}

CString KontoName(int32_t konto)
{
    const CKontoInfo info = GetKontenVerzeichnis().Get(konto);
    return info.m_bezeichnung.IsEmpty() ? FormatKontonummer(konto) : info.m_bezeichnung;
}

}  // namespace

std::vector<int> CBuchenDlg::SelectedRows() const { return GetSelectedRows(GetList()); }

CDWordArray CBuchenDlg::SelectedIds() const { return GetSelectedIds(GetList(), true); }

// Only notes the id and posts a command; OnSelectId does the work once the message loop gets to
// it. A second call before that replaces the first id.
void CBuchenDlg::SelectIdLater(DWORD id)
{
    m_selectId = id;
    PostMessage(WM_COMMAND, ID_BUCHEN_SELECT, 0);
}

void CBuchenDlg::OnSelectId()
{
    CNewListCtrl6* list = GetList();
    // Taking the id also clears it, so a further posted command finds 0 and does nothing.
    const DWORD id = std::exchange(m_selectId, 0);
    if (!list || id == 0)
        return;
    const int row = list->m_store.FindItemData(id);
    if (row >= 0)
        list->EnsureVisible(row, TRUE);
}

void CBuchenDlg::SelectIds(const CDWordArray& ids, bool clear) { SelectRowsOf(ids, clear); }

void CBuchenDlg::UpdateListSummen() { UpdateSalden(); }

int CBuchenDlg::SetListRow(const CBuchung& b, int row) { return FillRow(b, row); }

// Rebuilds the list so that the booking can be seen in it. If its date lies outside the report
// period, the period becomes the whole month of that date: 15 February 2024 gives 1 to 29
// February. An undated booking leaves the period as it is.
void CBuchenDlg::ReloadAround(const CBuchung& b)
{
    CZeitraum& zeitraum = GetReportZeitraum();
    if (!zeitraum.Contains(b.m_datum) && b.m_datum.IsSet()) {
        const int monat = b.m_datum.GetMonth(), jahr = b.m_datum.GetYear();
        zeitraum.SetFrom(CDatum(1, monat, jahr));
        zeitraum.SetTo(MitTag(31, monat, jahr));
        UpdateCaption();
    }
    FillList();
    UpdateSalden();
    SelectIdLater(b.GetId());
}

// Stores a new booking and brings the list up to date; false, after an error box, when it could
// not be stored. Callers need not refresh the list themselves.
bool CBuchenDlg::InsertBuchung(CBuchung& b)
{
    b.m_erfassungsdatum = GetToday();
    if (!GetMainStore().InsertRecord(b, true)) {
        ShowFileErrorBox(GetMainStore().GetFileName());
        return false;
    }
    SetDataFileChanged(true);
    // Must follow the insert, because the renumbering loads the booking from the store by its id.
    // If other bookings were renumbered, their rows are out of date too and the whole list is
    // rebuilt; otherwise one new row is enough.
    if (b.m_nachfolgendeErhoehen && RenumberFollowingBelege(b.GetId()) > 0)
        ReloadAround(b);
    else
        InsertRow(b);
    return true;
}

// Row data 0 marks the opening balance row, which has no booking behind it. For that row the
// balance command is posted and false returned, so editing or showing it leads to the balance
// dialog instead.
bool CBuchenDlg::LoadBuchungOderSaldo(int row, CBuchung& b)
{
    CNewListCtrl6* list = GetList();
    if (list && row >= 0 && list->GetRowData(row) == 0) {
        PostMessage(WM_COMMAND, ID_BUCHEN_SALDO, 0);
        return false;
    }
    return LoadRow(row, b);
}

// ---- new booking --------------------------------------------------------

void CBuchenDlg::OnNeueBuchung() { NeueBuchung(false); }

void CBuchenDlg::OnNeuAusPdf() { NeueBuchung(true); }

// Runs the entry dialog again and again, storing a booking after each OK, until the user cancels.
// Returns false only when it stops before the first entry dialog: no finance account was chosen or
// created, or no PDF was picked. A failed insert also ends the loop but returns true.
bool CBuchenDlg::NeueBuchung(bool ausPdf)
{
    // In this mode a booking needs a finance account. If none can be selected, the user is offered
    // to create one, which is then stored, added to the account directory and shown.
    if (g_BuchenModus == 1 && g_Finanzkonto == 0) {
        SelectFinanzkonto();
        if (g_Finanzkonto == 0) {
            if (ShowHtmlMessageId(kMsgKeinFinanzkonto, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
                return false;
            CKonto konto;
            konto.m_bezeichnung = LoadStringId(kStrBank);
            konto.m_art = 0;
            konto.m_reserviert0 = 1;
            const auto& editKonto = GetCashbookServices().editKonto;
            if (!editKonto || !editKonto(konto, this))
                return false;
            if (!GetMainStore().InsertRecord(konto, true)) {
                ShowFileErrorBox(GetMainStore().GetFileName());
                return false;
            }
            GetKontenVerzeichnis().Add(konto);
            SelectFinanzkonto();
            // Set after SelectFinanzkonto, so the new account is the shown one whatever that call
            // chose.
            g_Finanzkonto = konto.m_nummer;
            g_LetztesBankkonto = konto.m_nummer;
            Reload();
        }
        UpdateKontoLink();
    }

    CBuchung b;
    b.m_datum = GetToday();
    b.m_finanzkonto = g_Finanzkonto;
    b.m_splitRest = g_SplitRest;
    if (ausPdf) {
        // The PDF becomes the document; what its text names prefills the
        // entry. A receipt booked from a PDF is a bought one: its total is
        // an expense, a credit note's negative total an income.
        CString name, pfad;
        if (!ChoosePdfFile("", name, pfad) || pfad.IsEmpty())
            return false;
        b.SetPendingDokument(pfad);
        BelegWerte werte;
        // If nothing can be read from the PDF it still stays the booking's document, and the entry
        // opens with the ordinary defaults.
        if (ReadBelegWerte(pfad, werte)) {
            if (werte.datum.IsSet())
                b.m_datum = werte.datum;
            b.m_betrag = -werte.brutto;
            // The rate is taken over only if the text named one; otherwise the booking keeps its
            // initial rate.
            if (werte.ustSatzGelesen)
                b.m_ustSatz = werte.ustSatz;
        }
    }

    while (b.EditDialog(this, g_Finanzkonto)) {
        g_SplitRest = b.m_splitRest;
        if (!InsertBuchung(b))
            return true;

        // Holds what the next part of a split takes over, because Init below clears the booking.
        struct Rest {
            int32_t gegenkonto = 0, beleg = 0, satz = 0;
            bool ausgabe = false;
            CString dokument;
        } rest;
        if (g_SplitRest > 0) {
            // With 10000 left and -3000 just booked, 7000 remains and the next entry proposes
            // -7000. Booking more than the remainder ends the split at 0.
            g_SplitRest = std::max(0, g_SplitRest - std::abs(b.m_betrag));
            rest = {b.m_gegenkonto, b.m_belegnummer, b.m_ustSatz, b.m_betrag < 0, b.GetDokument()};
        }
        // The next entry starts on the date just used, so a run of bookings for one day needs it
        // typed only once.
        const CDatum datum = b.m_datum.IsSet() ? MitTag(b.m_datum.GetDay(), b.m_datum.GetMonth(), b.m_datum.GetYear())
                                               : GetToday();
        b.Init();
        b.m_datum = datum;
        b.m_finanzkonto = g_Finanzkonto;
        if (g_SplitRest > 0) {
            b.m_gegenkonto = rest.gegenkonto;
            b.m_belegnummer = rest.beleg;
            b.m_ustSatz = rest.satz;
            b.m_betrag = rest.ausgabe ? -g_SplitRest : g_SplitRest;
            b.m_splitRest = g_SplitRest;
            b.SetDokument(rest.dokument);
        }
    }
    // On Cancel the remainder is taken from the booking as the dialog left it.
    g_SplitRest = b.m_splitRest;
    return true;
}

// ---- edit and show ------------------------------------------------------

void CBuchenDlg::OnUpdateBearbeiten(CCmdUI* pCmdUI)
{
    CNewListCtrl6* list = GetList();
    // Also enabled on the opening balance row, since OnBearbeiten passes that on to the balance
    // dialog. OnUpdateBuchungGewaehlt leaves that row out.
    pCmdUI->Enable(list && list->GetNextSelected(nullptr) >= 0);
}

void CBuchenDlg::OnUpdateBuchungGewaehlt(CCmdUI* pCmdUI)
{
    CNewListCtrl6* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    pCmdUI->Enable(row >= 0 && list->GetRowData(row) != 0);
}

void CBuchenDlg::OnBearbeiten()
{
    CNewListCtrl6* list = GetList();
    const std::vector<int> rows = SelectedRows();
    // EditSeveral gets the selection first; when it returns true the command is done. Otherwise
    // the first selected row is edited.
    if (!list || rows.empty() || EditSeveral(rows, SelectedIds()))
        return;
    const int row = rows.front();
    CBuchung b;
    if (!LoadBuchungOderSaldo(row, b))
        return;
    // Kept from before the dialog, because NachSpeichern tells by it whether the row has to move.
    const CDatum alt = b.m_datum;
    if (!b.EditDialog(this, g_Finanzkonto))
        return;
    if (!b.Save()) {
        ShowFileErrorBox(GetMainStore().GetFileName());
        FillList();
        UpdateSalden();
        return;
    }
    NachSpeichern(b, row, alt);
}

// Brings the list in line with a booking that was just saved. Renumbered followers need a full
// reload; a changed date or account takes the row out and perhaps puts it back elsewhere; anything
// else refills the row in place. The row index must still be the one the booking was loaded from.
void CBuchenDlg::NachSpeichern(const CBuchung& b, int row, const CDatum& altesDatum)
{
    if (b.m_nachfolgendeErhoehen && RenumberFollowingBelege(b.GetId()) > 0) {
        ReloadAround(b);
        return;
    }
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    // A booking moved onto another account's side is no longer in this book.
    const bool hier = b.m_finanzkonto == g_Finanzkonto || b.m_gegenkonto == g_Finanzkonto;
    // With March shown, a booking moved to 10 March is inserted again at its new place. Moved to
    // 20 February it leaves the list and its amount goes into the opening balance; an undated one
    // is treated the same way. Moved to April it just leaves the list.
    if (b.m_datum != altesDatum || !hier) {
        list->DeleteItem(row);
        const CZeitraum& zeitraum = GetReportZeitraum();
        if (hier && zeitraum.Contains(b.m_datum)) {
            InsertRow(b);
        } else if (hier && (!b.m_datum.IsSet() || b.m_datum.IsBefore(zeitraum.GetFrom()))) {
            // Moved before the period: it is brought forward now.
            CBuchungInfo info;
            b.GetInfo(g_Finanzkonto, info);
            m_anfangsSaldo += info.m_brutto;
        }
        list->SyncItemCount();
    } else {
        FillRow(b, row);
    }
    UpdateSalden();
}

void CBuchenDlg::OnAnzeigen()
{
    CNewListCtrl6* list = GetList();
    const int row = list ? list->GetNextSelected(nullptr) : -1;
    CBuchung b;
    if (!LoadBuchungOderSaldo(row, b))
        return;
    bool bearbeiten = false;
    const CDatum alt = b.m_datum;
    if (b.ShowCard(this, g_Finanzkonto, &bearbeiten) && b.Save())
        NachSpeichern(b, row, alt);
    // "Bearbeiten" on the card: the same row goes on to the entry dialog.
    if (bearbeiten)
        PostMessage(WM_COMMAND, ID_BUCHEN_BEARBEITEN, 0);
}

// ---- delete ---------------------------------------------------------------

void CBuchenDlg::OnLoeschen() { DeleteSelected(SelectedIds()); }

// ---- copy and paste --------------------------------------------------------

void CBuchenDlg::OnKopieren()
{
    // Only ids are kept, so a later paste reads the bookings as they are stored then. Id 0, the
    // opening balance row, is left out.
    CDWordArray& copied = GetCopiedBuchungIds();
    copied.RemoveAll();
    const CDWordArray ids = SelectedIds();
    for (int i = 0; i < ids.GetSize(); ++i)
        if (ids.GetAt(i) != 0)
            copied.Add(ids.GetAt(i));
}

void CBuchenDlg::OnUpdateEinfuegen(CCmdUI* pCmdUI) { pCmdUI->Enable(GetFirstCopiedBuchungId() != 0); }

void CBuchenDlg::OnEinfuegen()
{
    // Several bookings are pasted straight into the shown period; a single one goes through the
    // entry dialog with today's date.
    if (GetCopiedBuchungIds().GetSize() >= 2) {
        EinfuegenMehrere();
        return;
    }
    CBuchung s;
    // If the booking can no longer be loaded, the dialog starts from an empty one.
    if (!GetMainStore().LoadRecord(s, GetFirstCopiedBuchungId()))
        s.Init();
    CBuchung c = KopieFuerKonto(s);
    c.m_datum = GetToday();
    // Comes after the account and date are set, because both decide in which scope the number has
    // to be free.
    if (c.m_belegnummer > 0)
        c.AssignFreeBeleg();
    if (c.EditDialog(this, 0))
        InsertBuchung(c);
}

// Copies the marked bookings into the month in which the report period starts, or the current
// month if it has no start. All are inserted first with their old receipt numbers; then the
// numbered ones get new ones in a second pass. The copies end up selected.
void CBuchenDlg::EinfuegenMehrere()
{
    const CDatum heute = GetToday();
    const CDatum start = GetReportZeitraum().GetFrom().IsSet() ? GetReportZeitraum().GetFrom() : heute;
    const CDWordArray& copied = GetCopiedBuchungIds();
    std::vector<CBuchung> kopien;
    CBuchung s;
    // The copies are collected before any is stored, so nothing is inserted while ReadNext is
    // running. They follow the order of the store, not that in which they were copied.
    while (s.ReadNext()) {
        if (!ContainsId(copied, s.GetId()))
            continue;
        CBuchung c = KopieFuerKonto(s);
        // The day of the month is kept where it exists: 31 January pasted into April becomes 30
        // April. An undated booking goes to the first.
        const int tag = s.m_datum.IsSet() ? MitTag(s.m_datum.GetDay(), s.m_datum.GetMonth(), s.m_datum.GetYear()).GetDay()
                                          : 1;
        c.m_datum = MitTag(tag, start.GetMonth(), start.GetYear());
        c.m_erfassungsdatum = heute;
        kopien.push_back(c);
    }
    CDWordArray neu, nummeriert;
    for (CBuchung& c : kopien) {
        if (!GetMainStore().InsertRecord(c, true)) {
            ShowFileErrorBox(GetMainStore().GetFileName());
            // Copies stored before the failure stay and are still numbered and selected below.
            break;
        }
        AddOnce(neu, c.GetId());
        if (c.m_belegnummer > 0)
            AddOnce(nummeriert, c.GetId());
        InsertRow(c);
    }
    if (neu.GetSize() > 0)
        SetDataFileChanged(true);

    if (nummeriert.GetSize() > 0) {
        // The copies get numbers after the highest of the scope.
        const int32_t modus = GetOptionTable().GetBelegModus();
        std::vector<int32_t> belege;
        CBuchung b;
        // The copies are in the store by now, so the numbers they took over count towards the
        // highest. If that is 9, two numbered copies get 10 and 11.
        while (b.ReadNext()) {
            if (b.m_belegnummer <= 0 || (b.m_finanzkonto != g_Finanzkonto && b.m_gegenkonto != g_Finanzkonto))
                continue;
            const bool drin = modus == 0 || (modus == 1 && b.m_datum.GetYear() == start.GetYear()) ||
                              (modus == 2 && b.m_datum.GetYear() == start.GetYear() &&
                               b.m_datum.GetMonth() == start.GetMonth());
            if (drin)
                belege.push_back(b.m_belegnummer);
        }
        std::sort(belege.begin(), belege.end());
        int32_t next = belege.empty() ? 1 : belege.back() + 1;
        CNewListCtrl6* list = GetList();
        for (int i = 0; i < nummeriert.GetSize(); ++i) {
            CBuchung c;
            // A number missing from the list means that the mode put no such booking in the scope;
            // the copy then keeps its number.
            if (!GetMainStore().LoadRecord(c, nummeriert.GetAt(i)) ||
                !std::binary_search(belege.begin(), belege.end(), c.m_belegnummer))
                continue;
            c.m_belegnummer = next++;
            if (!GetMainStore().SaveRecord(c))
                continue;
            // The row was inserted with the old number, so it is filled again.
            const int row = list ? list->m_store.FindItemData(c.GetId()) : -1;
            if (row >= 0)
                FillRow(c, row);
        }
    }
    UpdateSalden();
    SelectIds(neu, true);
}

// ---- mark -----------------------------------------------------------------

void CBuchenDlg::OnUpdateMarkieren(CCmdUI* pCmdUI) { UpdateMarkieren(pCmdUI, true); }

// The books mark in the colour of the booking's kind.
void CBuchenDlg::OnMarkieren() { MarkSelected(false); }

// ---- opening balance ------------------------------------------------------

void CBuchenDlg::OnSaldo()
{
    // Lets the user change the account's opening balance through the m_saldoDialog callback.
    // Without a stored account or a callback the command does nothing.
    const CKontoInfo info = GetKontenVerzeichnis().Get(g_Finanzkonto);
    CKonto konto;
    if (info.m_id == 0 || !GetMainStore().LoadRecord(konto, info.m_id) || !m_saldoDialog)
        return;
    CSaldoEingabe werte;
    werte.konto = g_Finanzkonto;
    werte.erstesDatum = m_anfangsDatum;
    werte.anfangsbestand = konto.m_anfangsbestand;
    werte.periodeDatum = GetReportZeitraum().GetFrom();
    // The balance shown for the period is that of the evening before: a period from 1 March gives
    // the last day of February.
    if (werte.periodeDatum.IsSet())
        werte.periodeDatum.SubDays(1);
    // The sum of the bookings before the period: 1500 at its start with an account opening balance
    // of 1000 leaves 500.
    werte.buchungenVorher = m_anfangsSaldo - konto.m_anfangsbestand;
    // The account is loaded again after the dialog, so the save below writes the current record
    // with just this one value changed.
    if (!m_saldoDialog(this, werte) || !GetMainStore().LoadRecord(konto, info.m_id))
        return;
    if (werte.anfangsbestand == konto.m_anfangsbestand)
        return;
    konto.m_anfangsbestand = werte.anfangsbestand;
    if (!GetMainStore().SaveRecord(konto)) {
        ShowFileErrorBox(GetMainStore().GetFileName());
        return;
    }
    SetDataFileChanged(true);
    // The directory is reloaded before the list is filled, so that it no longer holds the old
    // opening balance.
    GetKontenVerzeichnis().Reload();
    FillList();
    UpdateSalden();
}

// ---- receipt pad ------------------------------------------------------------

void CBuchenDlg::OnQuittung()
{
    CBuchung b;
    if (LoadSelected(b) < 0)
        return;
    // OnQuittungFertig finds the booking by this id, because the selection may have changed by the
    // time the pad is done.
    m_quittungId = b.GetId();
    b.SendToQuittung(this);
}

void CBuchenDlg::OnQuittungFertig()
{
    // Any exit code other than 1 leaves the booking untouched.
    if (GetQuittungWatch().exitCode != 1)
        return;
    const CString pfad = ReadQuittungPdf();
    CBuchung b;
    if (pfad.IsEmpty() || !GetMainStore().LoadRecord(b, m_quittungId))
        return;
    CreateFolder(GetDocumentsFolder());
    // A free name is chosen, so the copy does not replace a document already in the folder.
    const CString ziel = MakeUniquePath(GetDocumentsPath(GetFileNamePart(pfad)));
    if (!CopyFileOver(pfad, ziel)) {
        ShowFileErrorBox(ziel);
        return;
    }
    // The old document goes only once the booking is stored with the new
    // one, and only when no other booking names it.
    b.m_dokumentFrei = b.GetDokument();
    b.SetDokument(GetFileNamePart(ziel));
    if (!b.Save()) {
        ShowFileErrorBox(GetMainStore().GetFileName());
        // The booking did not take the new document, so the copy just made is removed again.
        DeleteDokumentIfUnused(GetFileNamePart(ziel));
        return;
    }
    SetDataFileChanged(true);
    CNewListCtrl6* list = GetList();
    const int row = list ? list->m_store.FindItemData(b.GetId()) : -1;
    if (row >= 0)
        FillRow(b, row);
}

// ---- print, CSV and documents ---------------------------------------------

void CBuchenDlg::OnDrucken() { Drucken(false); }

void CBuchenDlg::OnDruckenMitBelegen() { Drucken(true); }

void CBuchenDlg::Drucken(bool mitBelegen)
{
    const CZeitraum& zeitraum = GetReportZeitraum();
    CString titel;
    titel.Format("%s %s   (%s)", KontoName(g_Finanzkonto).GetString(), zeitraum.GetCaption().GetString(),
                 GetCurrentDataFileBase().GetString());
    CString hinweis;
    const CDatum ab = GetOptionTable().GetKasseFestschreibAb();
    // The note depends on where the closing date lies. For a period of 1 to 31 March, a date up to
    // 1 March gives the plain note, 15 March the one naming the date, and 1 April none. Accounts
    // other than the cash account get no note.
    if (g_Finanzkonto == GetOptionTable().GetKassenkonto() && ab.IsSet() && !ab.IsAfter(zeitraum.GetTo())) {
        if (!ab.IsAfter(zeitraum.GetFrom()))
            hinweis = LoadStringId(kStrKasseGesperrt);
        else
            FormatStringId(hinweis, kStrKasseGesperrtAb, FormatDatum(ab).GetString());
    }
    const bool gedruckt = PrintListe(mitBelegen, [&](CNewListCtrl6& list, const CRect& rand, CDruckDokumentBasis& hoch,
                                                     CDruckDokumentBasis& quer) {
        // The list is printed into both documents, so either orientation is ready without another
        // pass over the rows.
        list.m_printNote = hinweis;
        list.PrintList(hoch, titel, m_textSpalte, false, rand.left, rand.top, rand.right, rand.bottom);
        list.PrintList(quer, titel, m_textSpalte, true, rand.left, rand.top, rand.right, rand.bottom);
    });
    if (!gedruckt)
        return;
    if (auto* frame = dynamic_cast<CNewFrame*>(AfxGetMainWnd()))
        frame->ShowPrintPage();
}

void CBuchenDlg::OnCsvDatei()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    const CString pfad = ChooseCsvSaveFile(KontoName(g_Finanzkonto) + ".csv", "");
    if (pfad.IsEmpty())
        return;
    if (!list->ExportCsv(pfad, GetCsvSeparator()))
        ShowFileErrorBox(pfad);
}

void CBuchenDlg::OnUpdateDokumentAnzeigen(CCmdUI* pCmdUI)
{
    CNewListCtrl6* list = GetList();
    const std::vector<int> rows = SelectedRows();
    // Needs exactly one selected row, since only one document can be shown at a time.
    pCmdUI->Enable(list && rows.size() == 1 && list->GetRowStatus(rows.front()) >= 0);
}

void CBuchenDlg::OnDokumentAnzeigen()
{
    CBuchung b;
    // A negative result means that no booking was loaded.
    if (LoadSelected(b) >= 0)
        b.ShowDokument(this);
}

void CBuchenDlg::OnUpdateDokumentEinfuegen(CCmdUI* pCmdUI) { UpdateDokumentEinfuegen(pCmdUI); }

void CBuchenDlg::OnDokumentEinfuegen() { PasteDokument(); }
