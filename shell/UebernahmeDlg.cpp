/*
 * Converts an old text data file into records of the main store while a modal dialog shows the
 * progress. The converter set at the end reads the file into the text tables and runs the dialog,
 * whose start-up carries over the options in its own thread and then starts a worker on the
 * remaining tables. The worker goes from bank accounts to transactions, ledger accounts, bookings
 * and rules, because later records need the new ids of earlier ones. It reports by posted messages
 * and ends with a posted IDOK, on which OnOK picks the result. The flags for running, cancel and
 * stop are shared by both threads.
 */
#include "shell/UebernahmeDlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <cstdlib>
#include <vector>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "cashbook/Buchung.h"
#include "dialogs/StaticBitmap.h"
#include "fints/FinKontoDaten.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/LeadingInt.h"
#include "foundation/Money.h"
#include "foundation/MyArrays.h"
#include "foundation/Stammdaten.h"
#include "foundation/Translate.h"
#include "platform/App.h"
#include "platform/Controls.h"
#include "resources/resource.h"
#include "store/DataFile.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/OptionTable.h"
#include "store/TextRecord.h"
#include "store/TextTabellen.h"
#include "store/VarBase.h"

namespace {

/// Old id -> new value, looked up with LookupIntVector (0 when absent).
struct IdMap {
    // Parallel vectors: the value at an index belongs to the key at the same index, so an entry
    // must go through Add.
    std::vector<int32_t> keys;
    std::vector<int32_t> values;
    void Add(int32_t key, int32_t value)
    {
        keys.push_back(key);
        values.push_back(value);
    }
    int32_t Get(int32_t key) const { return LookupIntVector(keys, values, key); }
};

/// The booking text of an old rule's template: "<a>" (payer name) and
/// "<v>" (purpose) are removed, the rest is the fixed text.
void ConvertTextTemplate(const CString& pattern, int32_t& kind, CString& text)
{
    // The placeholders are cut out first, so that what remains in text tells whether there is a
    // fixed part. "Miete <a>" leaves "Miete " with its blank and gives TEXT_FEST_AUFTRAGGEBER;
    // "<a><v>" leaves nothing and gives TEXT_AUFTRAGGEBER_VERWENDUNG.
    text = pattern;
    const bool name = text.Replace("<a>", "") > 0;
    const bool purpose = text.Replace("<v>", "") > 0;
    // The combined cases must be tested before the single ones, or "<a><v>" would already match
    // the plain name. An empty template ends in the last branch and books the payer name.
    if (name && !text.IsEmpty())
        kind = CRegel::TEXT_FEST_AUFTRAGGEBER;
    else if (name && purpose)
        kind = CRegel::TEXT_AUFTRAGGEBER_VERWENDUNG;
    else if (name)
        kind = CRegel::TEXT_AUFTRAGGEBER;
    else if (purpose)
        kind = CRegel::TEXT_VERWENDUNG;
    else if (!text.IsEmpty())
        kind = CRegel::TEXT_FEST;
    else
        kind = CRegel::TEXT_AUFTRAGGEBER;
}

// Blocks until the worker has returned but keeps this thread's events flowing, so the windows
// still repaint. Returns at once when no worker runs.
void WaitForWorkerHandlingEvents(const CWorkerThread& worker)
{
    while (worker.IsRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from using a whole processor core when no events are
        // waiting.
        QThread::msleep(5);
    }
}

}  // namespace

// The three WM_UEBERNAHME messages are posted by the worker and handled in the dialog's thread, so
// the worker itself touches no control.
BEGIN_MESSAGE_MAP(CUebernahmeDlg, CNewDialog)
    ON_MESSAGE(WM_UEBERNAHME_RANGE, &CUebernahmeDlg::OnRange)
    ON_MESSAGE(WM_UEBERNAHME_POS, &CUebernahmeDlg::OnPos)
    ON_MESSAGE(WM_UEBERNAHME_STEP, &CUebernahmeDlg::OnStep)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CUebernahmeDlg::CUebernahmeDlg(CWnd* parent) : CNewDialog(IDD_UEBERNAHME, parent) {}

// m_running alone is not enough to wait for: the worker clears it shortly before Convert returns,
// and the thread still uses this object in between.
CUebernahmeDlg::~CUebernahmeDlg()
{
    // The worker writes into this object: it must have returned first.
    WaitForWorkerHandlingEvents(m_worker);
}

// The order matters: the controls and options are ready and the shared fields set before the
// worker starts, since it may post its first message at once.
BOOL CUebernahmeDlg::OnInitDialog()
{
    CNewDialog::OnInitDialog();
    if (CWnd* name = GetDlgItem(IDC_UEBERNAHME_DATEI)) {
        CString text;
        text.Format("<big><b>%s", m_oldFileName.GetString());
        name->SetWindowText(text);
    }
    ShowStaticBitmap(this, IDC_UEBERNAHME_BILD, IDB_UEBERNAHME_BILD, m_areaRects.IsEmpty() ? m_areaColor : m_surroundColor);
    if (CWnd* bar = GetDlgItem(IDC_UEBERNAHME_BALKEN)) {
        // The bar stays empty until the worker has counted the rows and posts the real range.
        bar->SendMessage(PBM_SETRANGE32, 0, 0);
        bar->SendMessage(PBM_SETPOS, 0);
    }
    // The options first, here: the options table belongs to this thread.
    ConvertOptions();
    // Post drops messages while the target is null, so it must be set before the start.
    m_target = m_hWnd;
    // Set before the start because the worker clears it. Setting it afterwards could overwrite the
    // 0 of a worker that is already done, and OnOK would then ignore its IDOK.
    m_running = 1;
    // The worker's own context and stop flag go unused; Convert watches m_stop and m_cancel
    // instead.
    const bool started = m_worker.Start([this](void*, const std::atomic<bool>*) { return Convert(); }, nullptr);
    if (!started) {
        // No worker will clear the flag now, and while it is set OnCancel would wait for one.
        m_running = 0;
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

// Reached by the worker's posted IDOK and also by the user, for example with the Enter key. Failed
// writes turn the result into IDCANCEL unless the user cancelled, in which case no error box is
// shown.
void CUebernahmeDlg::OnOK()
{
    if (m_running)
        return;   // only the worker ends the dialog with OK
    if (m_failedWrites > 0 && !m_cancel) {
        // A new file that lacks records is no conversion: it goes again.
        ShowFileErrorBox(GetCurrentDataFile());
        EndDialog(IDCANCEL);
        return;
    }
    if (m_skippedRules > 0)
        ShowHtmlMessageId(253, MB_ICONWARNING);
    // The text is built from rows still held in the text tables, so this has to happen before the
    // converter clears them after DoModal.
    const CString skipped = DescribeSkipped();
    if (!m_cancel && !skipped.IsEmpty()) {
        CString text;
        FormatStringResource(text, IDS_ALTFORMAT_UEBERSPRUNGEN, m_oldFileName, skipped);
        ShowHtmlMessage(text, MB_ICONWARNING);
    }
    // A cancel that arrives after the worker's last check still counts: the result is IDCANCEL
    // even though the records were written.
    EndDialog(m_cancel ? IDCANCEL : IDOK);
}

// While the worker runs, this just raises the flag and the dialog stays open. The next Advance
// sees it and posts IDOK, and OnOK then ends the dialog with IDCANCEL.
void CUebernahmeDlg::OnCancel()
{
    if (!m_running) {
        EndDialog(IDCANCEL);
        return;
    }
    if (CWnd* button = GetDlgItem(IDCANCEL))
        button->EnableWindow(FALSE);
    m_cancel = 1;
}

void CUebernahmeDlg::OnDestroy()
{
    // Cleared first, so that the worker posts nothing more to a window that is going away.
    m_target = nullptr;
    // Advance ends the worker on this flag without a message. The wait below makes at most 17 naps
    // of 300 ms, about 5.1 seconds, and handles no events meanwhile.
    m_stop = 1;
    // A bounded wait here; the destructor waits for the rest.
    for (int waited = 0; m_running && waited < 5000; waited += 300)
        QThread::msleep(300);
    CNewDialog::OnDestroy();
}

// wParam is the upper end of the bar in hundreds of rows, the same unit OnPos receives.
LRESULT CUebernahmeDlg::OnRange(WPARAM wParam, LPARAM)
{
    if (CWnd* bar = GetDlgItem(IDC_UEBERNAHME_BALKEN))
        bar->SendMessage(PBM_SETRANGE32, 0, LPARAM(wParam));
    return 0;
}

LRESULT CUebernahmeDlg::OnPos(WPARAM wParam, LPARAM)
{
    if (CWnd* bar = GetDlgItem(IDC_UEBERNAHME_BALKEN))
        bar->SendMessage(PBM_SETPOS, wParam);
    return 0;
}

// wParam is the resource id of the text for the step that begins, such as 188 for the bank
// transactions.
LRESULT CUebernahmeDlg::OnStep(WPARAM wParam, LPARAM)
{
    if (CWnd* step = GetDlgItem(IDC_UEBERNAHME_SCHRITT)) {
        step->SetWindowText(LoadStringId(UINT(wParam)));
        step->Invalidate();
    }
    return 0;
}

void CUebernahmeDlg::Post(UINT message, WPARAM wParam)
{
    // The handle is loaded once, so the test and the call use the same value even if OnDestroy
    // clears it in between. Posting does not wait for the dialog's thread, which may be sleeping
    // in OnDestroy.
    if (HWND target = m_target.load())
        ::PostMessage(target, message, wParam, 0);
}

// Called after each counted row; on false the caller must leave Convert at once, because m_running
// is already 0.
bool CUebernahmeDlg::Advance()
{
    ++m_counter;
    // One message per hundred rows keeps the queue short: with 250 rows the bar gets positions 1
    // and 2 of a range of 2.
    if (m_counter % 100 == 0)
        Post(WM_UEBERNAHME_POS, WPARAM(m_counter / 100));
    // Stop is tested before cancel, since after OnDestroy no dialog is left to take an IDOK.
    if (m_stop) {
        m_running = 0;
        return false;
    }
    if (m_cancel) {
        // Must be 0 before the IDOK is posted, because OnOK returns without effect while it is
        // set.
        m_running = 0;
        Post(WM_COMMAND, IDOK);
        return false;
    }
    return true;
}

// Goes through the old options row by row and compares the keys without regard to case; rows with
// other keys have no effect. It also leaves the currency that the worker gives to transactions
// without one.
void CUebernahmeDlg::ConvertOptions()
{
    COptionTable& options = GetOptionTable();
    m_fallbackWaehrung = GetWaehrung();
    // The default cash account, which stays when the old file has no KASSEKONTO row.
    options.SetInt(OPT_KASSENKONTO, 1000);
    for (COptionItem1 option; option.MoveNext();) {
        const CString& key = option.m_text;
        const CString& value = option.m_wert;
        const int32_t number = ReadLeadingInt(value.view());
        if (key.CompareNoCase("MWSTANZEIGEN") == 0) {
            options.SetInt(OPT_UMSATZSTEUER, number == 1 ? 1 : 0);
        } else if (key.CompareNoCase("KASSEKONTO") == 0) {
            options.SetInt(OPT_KASSENKONTO, number);
        } else if (key.CompareNoCase("MYPW") == 0) {
            options.SetString(OPT_KENNWORT, value);
        } else if (key.CompareNoCase("WAEHRUNG") == 0) {
            options.SetString(OPT_WAEHRUNG, value);
            m_fallbackWaehrung = value;
        } else if (key.CompareNoCase("ZIFFERNBLOCK") == 0) {
            // Written through CStammdaten instead of the options table, and just for 1: another
            // value leaves the present setting as it is.
            if (number == 1)
                CStammdaten().WriteGlobalInt("Ziffernblock", 1);
        } else if (key.CompareNoCase("DATEVKONTENLAENGE") == 0) {
            options.SetInt(OPT_DATEV_KONTENLAENGE, number);
        } else if (key.CompareNoCase("DATEVMANDANT") == 0) {
            options.SetString(OPT_DATEV_MANDANT, value);
        } else if (key.CompareNoCase("DATEVBERATER") == 0) {
            options.SetString(OPT_DATEV_BERATER, value);
        } else if (key.CompareNoCase("BELEGNUMMERN") == 0) {
            // The two modes swap their numbers: old 1 becomes 2, old 2 becomes 1, and anything
            // else becomes 0.
            options.SetInt(OPT_BELEGMODUS, number == 1 ? 2 : number == 2 ? 1 : 0);
        }
    }
}

// Runs in the worker thread. Returns 1 when it finished or was cancelled and 0 when the dialog was
// destroyed. A failed insert is counted and the loop goes on; OnOK judges the count at the end.
int CUebernahmeDlg::Convert()
{
    CVarBase& store = GetMainStore();

    // The bar counts the transactions, accounts and bookings.
    {
        // These must be the tables whose loops call Advance, or the bar would not match its range.
        // 12,345 rows give a range of 123, reached at row 12,300.
        const int32_t rows = CBuchungKonto1().GetRowCount() + CBuchung1().GetRowCount() + CUmsatz1().GetRowCount();
        Post(WM_UEBERNAHME_RANGE, WPARAM(rows / 100));
        Post(WM_UEBERNAHME_POS, 0);
        m_counter = 0;
    }

    const CString fallbackWaehrung = m_fallbackWaehrung;

    // Bank accounts.
    IdMap bankIds;
    // Keeps the new kind for each old account id, because every transaction stores the kind of its
    // account as its source.
    IdMap bankKinds;
    for (CBankKonto1 old; old.MoveNext();) {
        CBankingKonto konto;
        konto.Init();
        konto.m_buchungskonto = old.m_buchungskonto;
        konto.m_abrufDatum = old.m_abrufDatum;
        konto.SetBezeichnung(old.m_text);
        konto.m_symbol = MapOldSymbol(old.m_symbol);
        switch (old.m_art) {
        case 0: {
            konto.m_art = CBankingKonto::ART_FINTS;
            FinKontoDaten daten;
            old.GetFinKontoDaten(daten);
            konto.m_finTsDaten.RemoveAll();
            daten.SaveToList(konto.m_finTsDaten);
            break;
        }
        case 1:
            konto.m_art = CBankingKonto::ART_PAYPAL;
            konto.m_paypalDatei = TRUE;
            break;
        case 2:
            konto.m_art = CBankingKonto::ART_CSV;
            konto.m_einrichtungOffen = TRUE;
            break;
        default:
            // An account of another kind gets no entry in the maps, so its transactions are still
            // converted, but with 0 as account and source.
            ++m_skippedBankAccounts;
            continue;
        }
        if (store.InsertRecord(konto, true)) {
            // The maps are filled after a successful insert, so they name just accounts that are
            // in the store.
            bankIds.Add(old.m_id, int32_t(konto.GetId()));
            bankKinds.Add(old.m_id, konto.m_art);
        } else {
            ++m_failedWrites;
        }
    }

    // Bank transactions.
    Post(WM_UEBERNAHME_STEP, 188);
    IdMap umsatzIds;
    for (CUmsatz1 old; old.MoveNext();) {
        CBankingItem umsatz;
        umsatz.Init();
        umsatz.m_quelle = bankKinds.Get(old.m_kontoId);
        umsatz.SetName(old.m_name);
        umsatz.m_betrag = old.m_betrag;
        umsatz.m_buchungsschluessel = old.m_buchungsschluessel;
        umsatz.m_datum = old.m_datum.GetClamped();
        umsatz.m_kontoId = bankIds.Get(old.m_kontoId);
        umsatz.SetBuchungstext(old.m_text);
        umsatz.m_gebuehr = old.m_gebuehr;
        umsatz.SetBank(old.m_bank);
        umsatz.m_kontonummer = old.m_kontonummer;
        umsatz.SetVerwendung(old.m_verwendung);
        umsatz.m_zusatztext = old.m_zusatztext;
        umsatz.SetWaehrung(old.m_waehrung.IsEmpty() ? fallbackWaehrung : old.m_waehrung);
        // Either of the two old flags marks the transaction as booked.
        umsatz.SetGebucht(old.m_flags[1] || old.m_flags[2]);
        umsatz.m_gebuchterBetrag = old.m_zahl16;
        umsatz.SetGebuchtAuf(old.m_notiz);
        if (store.InsertRecord(umsatz, true))
            umsatzIds.Add(old.m_id, int32_t(umsatz.GetId()));
        else
            ++m_failedWrites;
        if (!Advance())
            return m_stop ? 0 : 1;
    }

    // Ledger accounts.
    Post(WM_UEBERNAHME_STEP, 186);
    for (CBuchungKonto1 old; old.MoveNext();) {
        CKonto konto;
        konto.Init();
        konto.m_nummer = old.m_nummer;
        konto.m_bezeichnung = old.m_text;
        konto.m_art = old.m_art;
        konto.m_anfangsbestand = old.m_anfangsbestand;
        konto.m_datevAutomatik = old.m_flags[2];
        // The replacement number is taken over just when replacing is switched on, so that it
        // agrees with m_ersetzen.
        konto.m_ersatzNummer = old.m_flags[3] ? old.m_ersatzNummer : 0;
        konto.m_standardtext = old.m_standardtext;
        konto.m_ersetzen = old.m_flags[3];
        konto.m_reserviert0 = old.m_flags[0];
        konto.m_ustSatz = old.m_ustSatz;
        konto.m_zusammenfassen = old.m_flags[1];
        konto.m_symbol = MapOldSymbol(old.m_symbol);
        if (!store.InsertRecord(konto, true))
            ++m_failedWrites;
        if (!Advance())
            return m_stop ? 0 : 1;
    }

    // Bookings.
    Post(WM_UEBERNAHME_STEP, 187);
    for (CBuchung1 old; old.MoveNext();) {
        CBuchung buchung;
        buchung.Init();
        buchung.m_text = old.m_text;
        buchung.m_datum = old.m_datum.GetClamped();
        buchung.m_belegnummer = old.m_belegnummer;
        buchung.m_betrag = old.m_betrag;
        buchung.m_ustSatz = old.m_ustSatz;
        buchung.m_gegenkonto = old.m_gegenkonto;
        buchung.m_finanzkonto = old.m_finanzkonto;
        // Translates the link to the new transaction id. It becomes 0 when the booking had no
        // transaction or that transaction could not be written.
        buchung.m_umsatzId = old.m_umsatzId > 0 ? umsatzIds.Get(old.m_umsatzId) : 0;
        if (!store.InsertRecord(buchung, true))
            ++m_failedWrites;
        if (!Advance())
            return m_stop ? 0 : 1;
    }

    // Recognition rules; those with a bound of "less than" or "greater
    // than" have no counterpart any more.
    for (CRegel1 old; old.MoveNext();) {
        const BOOL* flags = old.m_flags;
        // A bound of 0 merely asks for the sign and is kept as a direction below; "less than 50"
        // is skipped. This loop does not call Advance, so a cancel does not interrupt it.
        if ((flags[1] && old.m_kleinerAls != 0) || (flags[2] && old.m_groesserAls != 0)) {
            ++m_skippedRules;
            continue;
        }
        CRegel regel;
        regel.Init();
        regel.m_name = old.m_text;
        regel.m_kontoId = old.m_kontoId > 0 ? bankIds.Get(old.m_kontoId) : 0;
        // The filter follows the translated id: without a converted account it is off.
        regel.m_kontoFilter = regel.m_kontoId != 0;
        regel.m_nameAktiv = flags[3];
        if (flags[3])
            regel.SetNameMuster(old.m_nameMuster);
        regel.m_zweckAktiv = flags[4];
        if (flags[4])
            regel.SetZweckMuster(old.m_zweckMuster);
        regel.m_ausschlussAktiv = flags[5];
        if (flags[5])
            regel.m_verwendungNicht = old.m_zweckNicht;
        regel.m_betragAktiv = flags[0];
        if (flags[0])
            regel.m_betrag = old.m_betrag < 0 ? -old.m_betrag : old.m_betrag;
        // The sign of the old amount moves into the direction: -12.50 becomes 12.50 with
        // RICHTUNG_AUSGABEN. The flags for "less than" and "greater than" are tested afterwards
        // and override it, the latter last.
        regel.m_richtung = CRegel::RICHTUNG_ALLE;
        if (flags[0])
            regel.m_richtung = old.m_betrag < 0   ? CRegel::RICHTUNG_AUSGABEN
                               : old.m_betrag > 0 ? CRegel::RICHTUNG_EINNAHMEN
                                                  : CRegel::RICHTUNG_ALLE;
        if (flags[1])
            regel.m_richtung = CRegel::RICHTUNG_AUSGABEN;
        if (flags[2])
            regel.m_richtung = CRegel::RICHTUNG_EINNAHMEN;
        regel.m_betragsArt = old.m_betragsArt;
        regel.m_hauptKonto = old.m_hauptKonto;
        regel.m_hauptUstSatz = old.m_hauptUstSatz;
        ConvertTextTemplate(old.m_hauptText, regel.m_hauptTextArt, regel.m_buchungsText);
        // The fields for the second part are filled just for a split amount; otherwise they keep
        // what Init gave them.
        if (old.m_betragsArt > 0) {
            regel.m_festBetrag = old.m_festBetrag;
            regel.m_gebuehrKonto = old.m_gebuehrKonto;
            regel.m_gebuehrUstSatz = old.m_gebuehrUstSatz;
            ConvertTextTemplate(old.m_gebuehrText, regel.m_gebuehrTextArt, regel.m_gebuehrText);
        }
        if (!store.InsertRecord(regel, true))
            ++m_failedWrites;
    }

    // Done.
    m_running = 0;
    // Posted after m_running is cleared, since OnOK would ignore it otherwise. Once OnDestroy has
    // run, nothing is sent.
    Post(WM_COMMAND, IDOK);
    return 1;
}

// Lists what the conversion left out as HTML lines: first the losses from reading, then those per
// table, then the bank accounts. OnOK calls it once the worker is done with the tables.
CString CUebernahmeDlg::DescribeSkipped() const
{
    CTextTabellen& tables = GetTextTabellen();
    CStringArray lines;
    CString line;
    if (tables.m_unreadableLines > 0) {
        FormatStringResource(line, IDS_ALTFORMAT_UNLESBAR, tables.m_unreadableLines);
        lines.Add(line);
    }
    if (tables.m_truncatedLineDropped)
        lines.Add(LoadStringId(IDS_ALTFORMAT_ABGESCHNITTEN));
    for (int i = 0; i < tables.GetCount(); ++i) {
        CTextTabelle& table = tables.GetAt(i);
        const int32_t rows = table.GetRowCount();
        if (rows == 0)
            continue;
        if (!IsKnownTextTable(table.GetName())) {
            FormatStringResource(line, IDS_ALTFORMAT_UNBEKANNT, table.GetName(), rows);
            lines.Add(line);
            // The whole table is already reported as lost, so its rows are not checked for ids as
            // well.
            continue;
        }
        // Counts rows whose first cell does not begin with a number above 0: first cells "12", "0"
        // and "x" count as two.
        int32_t withoutId = 0;
        for (int32_t r = 0; r < rows; ++r)
            withoutId += ReadLeadingInt(table.GetCell(r, 0).view()) > 0 ? 0 : 1;
        if (withoutId > 0) {
            FormatStringResource(line, IDS_ALTFORMAT_OHNE_ID, table.GetName(), withoutId);
            lines.Add(line);
        }
    }
    if (m_skippedBankAccounts > 0) {
        FormatStringResource(line, IDS_ALTFORMAT_BANKART, int(m_skippedBankAccounts));
        lines.Add(line);
    }
    // Stays empty when nothing was left out, which OnOK takes as the sign to show no box.
    CString text;
    for (const CString& l : lines)
        text += "- " + l + "<br>";
    return text;
}

// Sets the function that converts an old file when one is opened; nothing is read or registered
// until it is first called.
void InstallOldFileConverter()
{
    SetOldFileConverter([](const CString& oldPath) {
        // Static, so the tables are registered at the first conversion and not again for later
        // files in the same run.
        static bool registered = false;
        if (!registered) {
            RegisterTextTables();
            registered = true;
        }
        // Fills the text tables that the dialog and its worker read, so it must succeed before the
        // dialog is created.
        if (!ReadOldTextFile(oldPath)) {
            ShowFileErrorBox(oldPath);
            return false;
        }
        CUebernahmeDlg dlg(AfxGetMainWnd());
        dlg.m_oldFileName = GetFileNamePart(oldPath);
        const INT_PTR result = dlg.DoModal();
        // The rows of the old file are not needed any more.
        GetTextTabellen().ClearRows();
        // True means that all inserts succeeded and the user did not cancel; every other way out
        // of the dialog gives false.
        return result == IDOK;
    });
}
