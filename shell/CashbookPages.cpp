#include "shell/ShellPages.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/JournalDlg.h"
#include "shell/BankingDlg.h"
#include "shell/Bankumsatz.h"
#include "shell/BuchungEditor.h"
#include "shell/BuchungMultiEditDlg.h"
#include "shell/ExportOptionDlg.h"
#include "shell/JournalDatevExport.h"
#include "shell/JournalGdpduExport.h"
#include "shell/JournalTextExport.h"
#include "shell/SaldoDlg.h"
#include "shell/UniDruckenDlg.h"
#include "shell/PageRegistry.h"

namespace {

/// The opening-balance dialog of the booking pages.
bool RunSaldoDlg(CWnd* parent, CSaldoEingabe& werte)
{
    SaldoDlg dlg(parent);
    dlg.m_konto = werte.konto;
    dlg.m_datum = werte.erstesDatum;
    dlg.m_anfangsbestand = werte.anfangsbestand;
    dlg.m_periodeDatum = werte.periodeDatum;
    dlg.m_buchungenVorher = werte.buchungenVorher;
    if (dlg.DoModal() != IDOK)
        return false;
    werte.anfangsbestand = dlg.m_anfangsbestand;
    return true;
}

/// The booking page in \p modus (0 cash, 1 bank, 2 other).
PageFactory BuchenPage(int modus)
{
    return [modus] {
        g_BuchenModus = modus;
        auto* page = new CBuchenDlg();
        page->m_saldoDialog = RunSaldoDlg;
        page->m_bankumsatz = ReadBankumsatz;
        return page;
    };
}

/// The journal page in \p modus; its exports and the print preview run from the shell.
PageFactory JournalPage(int modus)
{
    return [modus] {
        JournalModus = modus;
        auto* page = new CJournalDlg();
        page->m_datevExport = RunJournalDatevExport;
        page->m_textExport = RunJournalTextExport;
        page->m_gdpduExport = RunJournalGdpduExport;
        page->m_exportOptionen = [](CJournalDlg& p) {
            CExportOptionDlg dlg(&p);
            dlg.DoModal();
        };
        page->m_showPrintPage = ShowPrintPagePortrait;
        page->m_bankumsatz = ReadBankumsatz;
        return page;
    };
}

}  // namespace

void RegisterCashbookPages()
{
    // The booking operations edit through the entry dialog.
    InstallBuchungEditor();
    // Several bookings at once go to the series dialog.
    InstallBuchungMultiEdit();
    // One page class in three modes; the mode is read at construction.
    RegisterPage(kPageBank, BuchenPage(1));
    RegisterPage(kPageCash, BuchenPage(0));
    RegisterPage(kPageOther, BuchenPage(2));
    // The journal in five modes, likewise.
    RegisterPage(kPageJournal, JournalPage(0));
    RegisterPage(kPageSearchResult, JournalPage(1));
    RegisterPage(kPageJournalBookings, JournalPage(2));
    RegisterPage(kPageJournalDocuments, JournalPage(3));
    RegisterPage(kPageJournalChoose, JournalPage(4));
    // The bank transactions of one bank account, booked from there.
    RegisterPage(kPageBanking, [] { return new CBankingDlg(); });
}
