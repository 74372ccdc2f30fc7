// The booking view's commands of the internal mode: receipt numbers taken
// from the bank purpose, all receipt numbers of the list cleared, the bank
// purpose shown, and the next income without a receipt number.
#include "cashbook/BuchenDlg.h"

#include "cashbook/Belegnummern.h"
#include "cashbook/Buchung.h"
#include "cashbook/CashbookServices.h"
#include "cashbook/EuUstAbgleich.h"
#include "cashbook/Festschreibung.h"
#include "controls/NewListCtrl6.h"
#include "foundation/HtmlMessage.h"
#include "foundation/Translate.h"
#include "foundation/Zeitraum.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/VarBase.h"

// Fetches the name and purpose of the bank transaction behind a booking through the page's reader.
// When it refuses before asking the reader, both strings stay as the caller passed them.
bool LoadBankzweck(const BankumsatzLeser& leser, const CBuchung& b, CString& name, CString& zweck)
{
    // A transaction is looked up only for a booking whose link field is 0 and whose transaction id
    // is set; the reader itself may be unset and is tested first.
    if (!leser || b.m_verknuepfung != 0 || b.m_umsatzId == 0)
        return false;
    return leser(DWORD(b.m_umsatzId), name, zweck);
}

// Considers only incomes without a receipt number whose bank purpose can be read; other rows are
// passed over uncounted. Each one considered ends in exactly one of the three counters, which make
// up the closing message. Rows with id 0 carry no booking.
void CBuchenDlg::OnBelegnummernSuchen()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    int gefunden = 0, fehlend = 0, gesperrt = 0;
    for (int r = 0; r < list->m_store.GetRowCount(); ++r) {
        const DWORD id = list->GetRowData(r);
        CBuchung b;
        if (id == 0 || !GetMainStore().LoadRecord(b, id))
            continue;
        CString name, zweck;
        // The bank lookup stands last, so it runs only for bookings that pass the two cheap tests.
        if (b.m_belegnummer != 0 || b.m_betrag <= 0 || !LoadBankzweck(m_bankumsatz, b, name, zweck))
            continue;
        // A booking of a closed period keeps its receipt number open.
        if (GetSperrDatum(b).IsSet()) {
            ++gesperrt;
            continue;
        }
        const int32_t beleg = ExtractBelegNummer(zweck);
        // A result below 1 counts as no number found, so the booking keeps its 0 and stays a
        // candidate for the next run.
        if (beleg < 1) {
            ++fehlend;
            continue;
        }
        b.m_belegnummer = beleg;
        // A refused write is counted with the missing ones; the new number then exists only in the
        // local copy, and the data file is not marked as changed.
        if (GetMainStore().SaveRecord(b)) {
            SetDataFileChanged();
            ++gefunden;
        } else {
            ++fehlend;
        }
    }
    CString text;
    if (gesperrt > 0)
        FormatStringId(text, IDS_INTERN_BELEGE_GESPERRT, gefunden, fehlend, gesperrt);
    else
        FormatStringId(text, IDS_INTERN_BELEGE_GEFUNDEN, gefunden, fehlend);
    AfxMessageBox(text, MB_OK);
    // Within a day the list is ordered by receipt number, so a number just found can move its row.
    // The rows are therefore rebuilt, and the balances have to be worked out after them.
    FillList();
    UpdateSalden();
}

// Works in two passes: the ids are collected first, so that the check for closed periods and the
// question come before the first write. Unlike the search, it takes expenses as well as incomes.
void CBuchenDlg::OnBelegnummernEntfernen()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    CDWordArray ids;
    for (int r = 0; r < list->m_store.GetRowCount(); ++r) {
        const DWORD id = list->GetRowData(r);
        CBuchung b;
        if (id != 0 && GetMainStore().LoadRecord(b, id) && b.m_belegnummer > 0)
            ids.Add(id);
    }
    // Like a delete: a closed period in the list stops before asking.
    if (AnyBuchungFestgeschrieben(ids))
        return;
    if (ShowHtmlMessageId(IDS_INTERN_BELEGE_ENTFERNEN, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    for (int i = 0; i < ids.GetSize(); ++i) {
        CBuchung b;
        // Each record is read afresh after the question. One that no longer loads or has lost its
        // number is skipped, as is the second occurrence of an id collected twice.
        if (!GetMainStore().LoadRecord(b, ids.GetAt(i)) || b.m_belegnummer <= 0)
            continue;
        b.m_belegnummer = 0;
        if (GetMainStore().SaveRecord(b))
            SetDataFileChanged();
    }
    FillList();
    UpdateSalden();
}

// Uses the first selected row in display order and ignores further ones. A row without a booking
// or without a readable bank transaction ends the command silently.
void CBuchenDlg::OnBankzweckAnzeigen()
{
    const std::vector<int> rows = SelectedRows();
    CNewListCtrl6* list = GetList();
    if (!list || rows.empty())
        return;
    CBuchung b;
    const DWORD id = list->GetRowData(rows.front());
    CString name, zweck;
    if (id == 0 || !GetMainStore().LoadRecord(b, id) || !LoadBankzweck(m_bankumsatz, b, name, zweck))
        return;
    AfxMessageBox(zweck, MB_OK);
}

// The search starts below the first selected row, so with row 4 selected it begins at 5, and
// without a selection at 0. The hit becomes the new selection, which lets repeated calls step
// through the list. It does not wrap around: at the end a message appears and the selection stays.
void CBuchenDlg::OnNaechsterOhneBeleg()
{
    CNewListCtrl6* list = GetList();
    if (!list)
        return;
    const std::vector<int> rows = SelectedRows();
    const int start = rows.empty() ? 0 : rows.front() + 1;
    for (int r = start; r < list->m_store.GetRowCount(); ++r) {
        const DWORD id = list->GetRowData(r);
        CBuchung b;
        if (id == 0 || !GetMainStore().LoadRecord(b, id) || b.m_betrag <= 0 || b.m_belegnummer != 0)
            continue;
        // Index -1 addresses every row, so the old selection is gone before the hit is selected.
        list->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        list->SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list->EnsureVisible(r, FALSE);
        list->Invalidate();
        return;
    }
    AfxMessageBox(LoadStringId(IDS_INTERN_KEINE_WEITEREN), MB_OK);
}

void CBuchenDlg::OnEuUstAbgleich()
{
    // The dialog edits this local copy, which is then handed to the reconciliation.
    CZeitraum zeitraum = GetReportZeitraum();
    if (zeitraum.EditDialog(this)) {
        // The page is left for the print preview and built again on return.
        if (const auto& abgleich = GetCashbookServices().euUstAbgleichWeb)
            abgleich(zeitraum, this);
        return;
    }
    if (ShowHtmlQuestionButtonsId(LoadStringId(IDS_INTERN_CSV_STATT), IDS_INTERN_CSV_BUTTONS,
                                  MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != 1)
        return;
    // Only a result above 0 makes the list read its bookings again.
    if (EuUstAbgleichCsv() > 0) {
        FillList();
        UpdateSalden();
    }
}

void CBuchenDlg::OnWebApiEinstellen()
{
    if (const auto& editSettings = GetCashbookServices().editWebApiSettings)
        editSettings(this);
}
