#include "shell/ShellPages.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/JournalDlg.h"
#include "shell/JournalDatevExport.h"
#include "shell/PageRegistry.h"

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
    const std::pair<UINT, int> kJournalPages[] = {{kPageJournal, 0},
                                                  {kPageSearchResult, 1},
                                                  {kPageJournalBookings, 2},
                                                  {kPageJournalDocuments, 3},
                                                  {kPageJournalChoose, 4}};
    for (const auto& [page, modus] : kJournalPages)
        RegisterPage(page, [modus] {
            JournalModus = modus;
            auto* page = new CJournalDlg();
            page->m_datevExport = RunJournalDatevExport;
            return page;
        });
}
