#include "shell/ShellPages.h"

#include "cashbook/BuchenDlg.h"
#include "cashbook/JournalDlg.h"
#include "shell/BuchungMultiEditDlg.h"
#include "shell/JournalDatevExport.h"
#include "shell/PageRegistry.h"

namespace {

/// The journal page in \p modus; its DATEV export runs from the shell.
PageFactory JournalPage(int modus)
{
    return [modus] {
        JournalModus = modus;
        auto* page = new CJournalDlg();
        page->m_datevExport = RunJournalDatevExport;
        return page;
    };
}

/// The booking view in \p modus; several bookings are edited in the
/// series dialog of the shell.
CBuchenDlg* BookPage(int modus)
{
    g_BuchenModus = modus;
    auto* page = new CBuchenDlg();
    page->m_editMarkierte = EditMarkierteBuchungen;
    return page;
}

}  // namespace

void RegisterCashbookPages()
{
    // One page class in three modes; the mode is read at construction.
    RegisterPage(kPageBank, [] { return BookPage(1); });
    RegisterPage(kPageCash, [] { return BookPage(0); });
    RegisterPage(kPageOther, [] { return BookPage(2); });
    // The journal in five modes, likewise.
    RegisterPage(kPageJournal, JournalPage(0));
    RegisterPage(kPageSearchResult, JournalPage(1));
    RegisterPage(kPageJournalBookings, JournalPage(2));
    RegisterPage(kPageJournalDocuments, JournalPage(3));
    RegisterPage(kPageJournalChoose, JournalPage(4));
}
