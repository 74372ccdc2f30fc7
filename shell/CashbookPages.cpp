#include "shell/ShellPages.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/CashbookServices.h"
#include "cashbook/JournalDlg.h"
#include "evaluations/DruckDokument.h"
#include "evaluations/EuUstAbgleichWeb.h"
#include "evaluations/PreviewDlg.h"
#include "evaluations/WebApiDlg.h"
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
#include "store/Konto.h"

#include <utility>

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
    // What the booking pages and the booking card use of the evaluations and
    // the shell: the print documents, the PDF preview, the account dialog
    // and the web interface of the internal mode.
    CashbookServices services;
    services.druckHoch = &g_DruckHoch;
    services.druckQuer = &g_DruckQuer;
    services.showPdf = ShowPdfPreview;
    services.editKonto = [](CKonto& konto, CWnd* parent) { return konto.Edit(parent); };
    services.editWebApiSettings = EditWebApiSettings;
    services.euUstAbgleichWeb = EuUstAbgleichWeb;
    SetCashbookServices(std::move(services));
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
