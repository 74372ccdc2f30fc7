/*
 * Connects the shell's pages, navigation bars and dialogs to the main window through registered
 * functions, so that the code using them needs no knowledge of the concrete classes.
 * RegisterShellPages hands over a factory for each page, then adds the bar and dialog functions to
 * the main frame's tables. The bar functions above it build a bar, or return null when its window
 * cannot be created.
 */
#include "shell/ShellPages.h"

#include "cashbook/BuchungSuche.h"
#include "dialogs/NewFrame.h"
#include "evaluations/DruckDokument.h"
#include "shell/DocumentsDlg.h"
#include "shell/DocumentsDlgs.h"
#include "shell/HandbuchDlg.h"
#include "shell/HomeDlg.h"
#include "shell/LaenderDlg.h"
#include "shell/KontenDlg.h"
#include "shell/ListFontsizeDlg.h"
#include "shell/MyDlgBar.h"
#include "shell/NavDlgBar.h"
#include "shell/OptionDlg.h"
#include "shell/PageRegistry.h"
#include "shell/ReportDlg.h"
#include "shell/StatistikDlg.h"
#include "shell/SummenDlg.h"
#include "shell/UniDruckenDlg.h"
#include "resources/resource.h"

namespace {

constexpr UINT kLeftBarId = 59397;
constexpr UINT kBottomBarId = 59422;

std::unique_ptr<CNewDialogBar> CreateLeftBar(CWnd* frame)
{
    auto bar = std::make_unique<CMyDlgBar>();
    if (!bar->Create(frame, IDD_NAVIGATION_BAR, CBRS_LEFT, kLeftBarId))
        return nullptr;
    return bar;
}

void ShowCurrentFile(CNewDialogBar* leftBar)
{
    // A null pointer or a bar of another class fails the cast and is ignored.
    if (auto* bar = dynamic_cast<CMyDlgBar*>(leftBar))
        bar->ShowCurrentFile();
}

std::unique_ptr<CDialogBar> CreateBottomBar(CWnd* frame, const UINT* commands, int count)
{
    auto bar = std::make_unique<NavDlgBar>();
    // The commands are added before Create, so the list is complete when the window comes into
    // being.
    for (int i = 0; i < count; ++i)
        bar->m_commands.Add(commands[i]);
    if (!bar->Create(frame, IDD_TAB_BAR, CBRS_BOTTOM, kBottomBarId))
        return nullptr;
    return bar;
}

}  // namespace

void RegisterShellPages()
{
    RegisterPage(kPageOptions, [] { return new COptionDlg(); });
    RegisterPage(kPageHome, [] { return new CHomeDlg(); });
    RegisterPage(kPageManual, [] { return new CHandbuchDlg(); });
    RegisterPage(kPageEuCountries, [] { return new LaenderDlg(); });
    RegisterPage(kPageAccounts, [] { return new CKontenDlg(); });
    RegisterPage(kPrintPreviewPage, [] { return new CUniDruckenDlg(); });
    SetPdfSaveChooser(ChoosePdfSavePath);
    RegisterPage(kPageTotals, [] { return new CSummenDlg(); });
    RegisterPage(kPageReports, [] { return new CReportDlg(); });
    RegisterPage(kPageStatistics, [] { return new CStatistikDlg(); });
    RegisterPage(kPageDocuments, [] { return new DocumentsDlg(); });
    RegisterDocumentsDialogs();
    // The table is read, changed and written back, so entries not set here keep their values. The
    // dialogs table below is handled the same way.
    MainFrameBars bars = GetMainFrameBars();
    bars.createLeftBar = CreateLeftBar;
    bars.showCurrentFile = ShowCurrentFile;
    bars.createBottomBar = CreateBottomBar;
    SetMainFrameBars(std::move(bars));
    MainFrameDialogs dialogs = GetMainFrameDialogs();
    dialogs.listFontSize = ChooseListFontSize;
    dialogs.searchBookings = [](CWnd* frame) { return GetBuchungSuche().EditDialog(frame); };
    SetMainFrameDialogs(std::move(dialogs));
}
