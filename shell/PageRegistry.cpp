/*
 * Keeps the program's tables that link page numbers to page factories and navigation commands, and
 * holds the bars and dialogs that other modules hand to the main frame. RegisterProgramPages has
 * the modules register; lookups made before that find no factory.
 */
#include "shell/PageRegistry.h"

#include "shell/MailDlgs.h"
#include "shell/ShellPages.h"

#include <map>
#include <utility>

namespace {

// A static inside the function is built at the first call, so a registration finds the map ready
// however early it comes. The two accessors below work the same way.
std::map<UINT, PageFactory>& Factories()
{
    static std::map<UINT, PageFactory> factories;
    return factories;
}

MainFrameBars& Bars()
{
    static MainFrameBars bars;
    return bars;
}

MainFrameDialogs& FrameDialogs()
{
    static MainFrameDialogs dialogs;
    return dialogs;
}

/// The navigation command of each page of the page table.
constexpr UINT kPageCommands[kLastPage + 1] = {32772, 32800, 32783, 32782, 32784, 32792, 32791,
                                               32790, 32897, 32785, 32793, 32920, 33003, 33012,
                                               33047, 33101, 33123, 33134, 33020};

}  // namespace

void RegisterPage(UINT page, PageFactory factory)
{
    if (factory)
        Factories()[page] = std::move(factory);
    else
        Factories().erase(page);
}

bool HasRegisteredPage(UINT page) { return Factories().count(page) > 0; }

CMainChildDlg* CreateRegisteredPage(UINT page)
{
    auto it = Factories().find(page);
    // Searched with find, because operator[] would insert an empty factory; HasRegisteredPage
    // would then report the page as present.
    return it == Factories().end() ? nullptr : it->second();
}

UINT GetPageCommand(UINT page) { return page <= kLastPage ? kPageCommands[page] : 0; }

// Reverse of GetPageCommand: command 32783 stands at index 2, so it gives page 2.
int GetCommandPage(UINT command)
{
    for (UINT page = 0; page <= kLastPage; ++page)
        if (kPageCommands[page] == command)
            return int(page);
    return -1;
}

// Replaces the whole set: a function left empty in bars is empty afterwards, too.
void SetMainFrameBars(MainFrameBars bars) { Bars() = std::move(bars); }

const MainFrameBars& GetMainFrameBars() { return Bars(); }

void SetMainFrameDialogs(MainFrameDialogs dialogs) { FrameDialogs() = std::move(dialogs); }

const MainFrameDialogs& GetMainFrameDialogs() { return FrameDialogs(); }

void RegisterProgramPages()
{
    // The pages of this version register here as they are built.
    RegisterShellPages();
    RegisterCashbookPages();
    RegisterBankAccountPages();
    RegisterMailCommands();
}
