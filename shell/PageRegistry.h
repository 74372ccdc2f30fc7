#pragma once
// The pages of the main window by page number, and the bars the main frame
// docks. Each page's module registers a factory for its number (the
// booking and journal pages set their mode before they construct the
// page); the frame builds the page it is asked for from here and shows a
// placeholder for a number of its page table that has no factory yet.
//
//   RegisterPage(kPageOptions, [] { return new COptionDlg(); });
//
// RegisterProgramPages() registers every page this program has; the
// start-up calls it once.
#include <functional>
#include <memory>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CDialogBar;
class CMainChildDlg;
class CNewDialogBar;
class CWnd;

// Page numbers of the main window.
enum : UINT {
    kPageAccounts = 0,
    kPageOptions = 1,
    kPageBank = 2,
    kPageCash = 3,
    kPageOther = 4,
    kPageReports = 5,
    kPageTotals = 6,
    kPageJournal = 7,
    kPageSearchResult = 8,
    kPageBanking = 9,
    kPageStatistics = 10,
    kPageManual = 11,
    kPageEuCountries = 12,
    kPageJournalBookings = 13,
    kPageBankAccounts = 14,
    kPageJournalDocuments = 15,
    kPageDocuments = 16,
    kPageJournalChoose = 17,
    kPageHome = 18,
    kLastPage = 18,
};

/// A new page object (not yet a window).
using PageFactory = std::function<CMainChildDlg*()>;

/// Registers (or replaces; an empty factory removes) the page of \p page.
void RegisterPage(UINT page, PageFactory factory);
bool HasRegisteredPage(UINT page);
/// A new object of the registered page; null when none is registered.
CMainChildDlg* CreateRegisteredPage(UINT page);
/// The command that shows \p page (32772 for page 0 ...); 0 when none.
UINT GetPageCommand(UINT page);
/// The page the navigation command \p command shows; -1 when none.
int GetCommandPage(UINT command);

/// The bars of the main window, made by the navigation module.
struct MainFrameBars {
    /// The navigation bar on the left (docked CBRS_LEFT, id 59397) inside
    /// \p frame; null when it cannot be made.
    std::function<std::unique_ptr<CNewDialogBar>(CWnd* frame)> createLeftBar;
    /// Shows the open data file in the left bar.
    std::function<void(CNewDialogBar* leftBar)> showCurrentFile;
    /// The tab bar at the bottom (docked CBRS_BOTTOM, id 59422) with the
    /// commands \p commands; null when it cannot be made.
    std::function<std::unique_ptr<CDialogBar>(CWnd* frame, const UINT* commands, int count)> createBottomBar;
};
void SetMainFrameBars(MainFrameBars bars);
const MainFrameBars& GetMainFrameBars();

/// Dialogs of other modules that the main frame's file commands open.
/// Each is optional; see CMainFrame for what happens without one.
struct MainFrameDialogs {
    /// The booking search on the shared search criteria; true on OK.
    std::function<bool(CWnd* frame)> searchBookings;
    /// The list font size dialog: the chosen size (80..110), or 0 when cancelled.
    std::function<int(CWnd* frame, int current)> listFontSize;
    /// Sends the open bookkeeping by mail.
    std::function<void(CWnd* frame)> sendBookkeeping;
};
void SetMainFrameDialogs(MainFrameDialogs dialogs);
const MainFrameDialogs& GetMainFrameDialogs();

/// Registers the pages and bars this program has.
void RegisterProgramPages();
