/*
 * Shows the option tiles and turns each tile's command into a dialog or a request to the main
 * window. A command is first looked up among the registered actions and only then goes through the
 * message map, so a registration takes precedence over a handler of this class. Handlers either
 * run an edit function with the page as parent, which stores its own settings, or post another
 * command to the main window. Two further tiles appear in the internal mode.
 */
#include "shell/OptionDlg.h"

#include "controls/MetroBarCtrl.h"
#include "controls/OptionCtrl.h"
#include "dialogs/UniSpracheWaehlenDlg.h"
#include "foundation/AppInfo.h"
#include "foundation/InternModus.h"
#include "foundation/UiUtil.h"
#include "platform/App.h"
#include "resources/resource.h"
#include "shell/DesignDlg.h"
#include "shell/InternExport.h"
#include "shell/MainFrame.h"
#include "shell/OptionActions.h"
#include "shell/OptionBackupDlg.h"
#include "shell/OptionDruckenDlg.h"
#include "shell/OptionQuittungDlg.h"
#include "shell/OnlineUpdate.h"
#include "shell/OptionTvlDlg.h"
#include "shell/ZiffernblockDlg.h"

namespace {

// What the page asks of the main window.
constexpr UINT kShowKonten = 32772;       // the accounts page
constexpr UINT kShowEuLaender = 33003;    // the EU countries page
constexpr UINT kSearchDataFiles = 32915;  // search the drives for data files
constexpr UINT kLanguageChanged = 53260;  // show the page again in the new language
constexpr UINT kFullScreen = 33016;
constexpr UINT kAbout = 57664;

}  // namespace

// The tiles are added in this order. The commands for ID_OPT_MAILVERSAND and ID_OPT_SENDEN have no
// entry in the message map below: they do their work through a registered action, or else pass on
// to the base class. A new tile also needs the array size changed here and in the header.
const COptionDlg::Tile COptionDlg::kTiles[13] = {
    {286, 4, ID_OPT_BUCHHALTUNG},  {289, 10, ID_OPT_DRUCK},      {147, 20, ID_OPT_KONTENPLAN},
    {434, 11, ID_OPT_EULAENDER},   {529, 22, ID_OPT_MAILVERSAND}, {292, 5, ID_OPT_SENDEN},
    {342, 26, ID_OPT_SUCHEN},      {424, 42, ID_OPT_QUITTUNG},    {492, 31, ID_OPT_SICHERUNG},
    {29051, 17, ID_OPT_SPRACHE},   {148, 15, ID_OPT_UPDATE},      {290, 25, ID_OPT_ZIFFERNBLOCK},
    {544, 7, ID_OPT_DESIGN}};

BEGIN_MESSAGE_MAP(COptionDlg, CBasicDlg)
    ON_COMMAND(ID_OPT_KONTENPLAN, &COptionDlg::OnKontenplan)
    ON_COMMAND(ID_OPT_EULAENDER, &COptionDlg::OnEuLaender)
    ON_COMMAND(ID_OPT_SUCHEN, &COptionDlg::OnSuchen)
    ON_COMMAND(ID_OPT_SPRACHE, &COptionDlg::OnSprache)
    ON_COMMAND(ID_OPT_BUCHHALTUNG, &COptionDlg::OnBuchhaltung)
    ON_COMMAND(ID_OPT_SICHERUNG, &COptionDlg::OnSicherung)
    ON_COMMAND(ID_OPT_QUITTUNG, &COptionDlg::OnQuittung)
    ON_COMMAND(ID_OPT_ZIFFERNBLOCK, &COptionDlg::OnZiffernblock)
    ON_COMMAND(ID_OPT_DESIGN, &COptionDlg::OnDesign)
    ON_COMMAND(ID_OPT_DRUCK, &COptionDlg::OnDrucken)
    ON_COMMAND(ID_OPT_UPDATE, &COptionDlg::OnUpdate)
    ON_COMMAND(ID_OPT_INTERN_EXPORT, &COptionDlg::OnInternExport)
    ON_COMMAND(ID_OPT_INTERN_IMPORT, &COptionDlg::OnInternImport)
END_MESSAGE_MAP()

COptionDlg::COptionDlg() : CBasicDlg(IDD_OPTIONS_PAGE)
{
    AddBarCommand(ID_OPT_CLOUDDRIVE);
    AddBarCommand(0, kBarRightGroup);
    AddBarCommand(kFullScreen, kBarRightGroup);
    AddBarCommand(kAbout, kBarRightGroup);
}

// Null before the window exists or when the control is of another class, so callers have to test
// the result.
COptionCtrl* COptionDlg::GetTiles()
{
    return GetSafeHwnd() ? dynamic_cast<COptionCtrl*>(GetDlgItem(IDC_OPTIONS_TILES)) : nullptr;
}

BOOL COptionDlg::OnInitDialog()
{
    CBasicDlg::OnInitDialog();
    if (COptionCtrl* tiles = GetTiles()) {
        tiles->m_ownFonts = 1;
        tiles->m_compact = 1;
        tiles->m_pairHeights = 1;
        tiles->m_textSize = DpiUnscale(110, 100);
        tiles->m_titleSize = DpiUnscale(130, 120);
        tiles->m_titleColor = RGB(20, 20, 20);
        for (const Tile& t : kTiles)
            tiles->AddItemFromString(t.stringId, t.image, t.command);
        // These come after the thirteen fixed tiles, making fifteen, and reuse pictures 5 and 26
        // of the table. The mode is read once here; a later change does not add or remove tiles on
        // an open page.
        if (IsInternModus()) {
            tiles->AddItemFromString(IDS_INTERN_EXPORT_TILE, 5, ID_OPT_INTERN_EXPORT);
            tiles->AddItemFromString(IDS_INTERN_IMPORT_TILE, 26, ID_OPT_INTERN_IMPORT);
        }
    }
    return TRUE;
}

// Only a real command runs an action. With pHandlerInfo set the caller merely asks who would
// handle the command, and running a dialog then would open it unasked. For example, 32908 with a
// registered action runs it and ends here; without one FindOptionAction gives null and the base
// class routes the command as usual.
BOOL COptionDlg::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // Option dialogs that live elsewhere are run here, with the page as parent.
    if (nCode == int(CN_COMMAND) && !pHandlerInfo)
        if (const OptionAction* action = FindOptionAction(nID)) {
            const OptionAction run = *action;   // the action may replace the registration
            run(this);
            return TRUE;
        }
    return CBasicDlg::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Posted rather than sent, so the tile's handler has returned before the main window acts on the
// command. Without a main window nothing happens.
void COptionDlg::PostToMainWindow(UINT command)
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, command, 0);
}

void COptionDlg::OnKontenplan() { PostToMainWindow(kShowKonten); }

// The command posted is not the tile's own: the tile sends 33001 and the main window gets 33003.
void COptionDlg::OnEuLaender() { PostToMainWindow(kShowEuLaender); }

void COptionDlg::OnSuchen() { PostToMainWindow(kSearchDataFiles); }

// Without a language file there is nothing to choose from, so the tile does nothing. The page is
// rebuilt only when ChooseLanguage reports true.
void COptionDlg::OnSprache()
{
    const CString file = CAppInfo::Get().m_languageFile;
    if (file.IsEmpty())
        return;
    if (ChooseLanguage(file, this))
        PostToMainWindow(kLanguageChanged);
}

// After Cancel the frame is left alone, since nothing it shows has changed.
void COptionDlg::OnBuchhaltung()
{
    if (!EditBookkeepingOptions(this))
        return;
    // The navigation shows the logo (or the heading) of the settings just saved.
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowCurrentFile();
}

// The result is not needed: EditBackupOptions stores its values itself and no tile shows them.
void COptionDlg::OnSicherung() { EditBackupOptions(this); }

void COptionDlg::OnQuittung() { EditQuittungOptions(this); }

void COptionDlg::OnZiffernblock() { EditZiffernblockOption(this); }

void COptionDlg::OnDesign() { EditDesignOptions(this); }

void COptionDlg::OnDrucken() { EditPrintOptions(this); }

void COptionDlg::OnUpdate() { EditUpdateSettings(this); }

void COptionDlg::OnInternExport() { RunInternExport(); }

void COptionDlg::OnInternImport() { RunInternImport(); }
