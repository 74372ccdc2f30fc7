#include "shell/ShellPages.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/JournalDlg.h"
#include "shell/ExportOptionDlg.h"
#include "shell/JournalDatevExport.h"
#include "shell/JournalGdpduExport.h"
#include "shell/JournalTextExport.h"
#include "shell/UniDruckenDlg.h"
#include "shell/PageRegistry.h"

namespace {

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
        return page;
    };
}

}  // namespace

void RegisterCashbookPages()
{
    // One page class in three modes; the mode is read at construction.
    RegisterPage(kPageBank, [] {
        g_BuchenModus = 1;
        return new CBuchenDlg();
    });
    RegisterPage(kPageCash, [] {
        g_BuchenModus = 0;
        return new CBuchenDlg();
    });
    RegisterPage(kPageOther, [] {
        g_BuchenModus = 2;
        return new CBuchenDlg();
    });
    // The journal in five modes, likewise.
    RegisterPage(kPageJournal, JournalPage(0));
    RegisterPage(kPageSearchResult, JournalPage(1));
    RegisterPage(kPageJournalBookings, JournalPage(2));
    RegisterPage(kPageJournalDocuments, JournalPage(3));
    RegisterPage(kPageJournalChoose, JournalPage(4));
}
