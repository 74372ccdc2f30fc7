#pragma once
// Ctarvel2App: the program's application object. Its start-up prepares the
// shared services, creates the main window, finds or creates the data file
// and opens it, and shows the page of the last run; during the run it gives
// key-downs to the main window's accelerators; at exit it makes the
// automatic backup of the data file, and the next start tells when that
// failed.
#include <string>
#include <vector>

#include "shell/UniApp.h"

class CMainChildDlg;
class CMyTabCtrl;
class CMainFrame;

class Ctarvel2App : public CUniApp
{
public:
    Ctarvel2App();

    /// The start-up sequence; false ends the program.
    BOOL InitInstance() override;
    /// The automatic backup, then the base's exit; the exit status.
    int ExitInstance() override;
    /// F2, Ctrl+F (search), F1 (manual) and Ctrl+P (print) while the shown
    /// page is in the active window.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CMainFrame* GetMainFrame() const;

    /// The program's arguments, separated by blanks (set before InitInstance).
    CString m_commandLine;
    /// The same arguments one by one: a switch counts only as an argument of
    /// its own, never as a part of a path.
    std::vector<CString> m_arguments;
    /// An argument named a file whose name the program cannot hold (it was
    /// left out of the command line and named to the user): the start is
    /// the one without a file, except that no new data file is made then.
    bool m_startFileUnusable = false;
    /// Where "/version" writes the version number.
    CString m_versionFile = "version.htm";
    /// The data file named by a bare argument (as a file manager's "open
    /// with" names it); opened when "/open:" names none.
    CString m_startFile;

    /// The start ended on purpose with this exit status ("/modules" with a
    /// part missing ends with 1); ExitInstance returns it.
    int m_exitCode = 0;

    /// Takes the program's arguments \p argv[1..argc-1]: the command line,
    /// the bare data file and whether an argument named a file whose name
    /// the program cannot hold. Returns that name (UTF-8), "" when none.
    std::string TakeArguments(int argc, char** argv);

private:
    /// Opens \p path (or lets the user choose another or a new file) until
    /// a file is open; false when the user cancels.
    bool OpenStartFile(CString path);
    HACCEL m_accelerators = nullptr;
    bool m_altAlone = false;   ///< Alt is down and no other key came yet

    /// The page's first visible tab strip; null when it has none.
    static CMyTabCtrl* FirstVisibleTabs(CWnd* page);
    /// Esc on \p page with the focus on \p focus shows the page before.
    static bool EscapeGoesBack(CMainChildDlg* page, HWND focus);
};

/// The path given with "/open:" (the switch in any case, quotes and blanks
/// after it skipped, up to the next quote or the end; one trailing "\"
/// dropped). The path keeps its case. "" when there is no "/open:".
CString ParseOpenSwitch(const CString& commandLine);

/// The command line of the program's arguments \p argv[1..argc-1], joined
/// by blanks. An argument whose text Windows-1252 cannot hold is left out;
/// the first of them goes to \p unusable (UTF-8) as the path it names,
/// without an "/open:" switch and its quotes.
CString JoinProgramArguments(int argc, char** argv, std::string& unusable);

/// The data file named by a bare argument of \p argv[1..argc-1]: the first
/// one that holds no "/open:" (in any case and anywhere: such an argument is
/// the switch, whose path ParseOpenSwitch reads) and ends in ".tvl", ".tvlx"
/// or ".wmr" (any case), made absolute against the current folder. "" when
/// there is none or Windows-1252 cannot hold its name (JoinProgramArguments
/// names that).
CString FindDataFileArgument(int argc, char** argv);

/// Whether \p arguments hold the switch \p name ("/version", lower case):
/// an argument that is the switch, in any case, or begins with it and goes
/// on with a mark such as ":" or "/", unless the argument names a path
/// ("/Versionen 2024/buch.tvl", "/version/buch.tvl" or an existing file or
/// folder). With \p alone only the switch itself counts.
bool HasProgramSwitch(const std::vector<CString>& arguments, const char* name, bool alone);

/// Enters the images of the program's commands into the command image table.
void SetProgramCommandImages();
