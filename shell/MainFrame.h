#pragma once
// CMainFrame: the program's main window. It shows one numbered page at a
// time (page table in shell/PageRegistry.h; a page without a module yet
// shows a placeholder), keeps the back history, shows or hides the left
// navigation bar (hidden in full-screen mode and on the manual and home
// pages), titles the window with the open data file's name, handles the
// commands on the bookkeeping as a whole (open, recent files, new, save as,
// save a copy or package, search, the search for data files, full screen)
// and remembers on exit which page was shown.
#include <memory>

#include "dialogs/NewFrame.h"

class CMainFrame : public CNewFrame
{
public:
    CMainFrame();
    ~CMainFrame() override;

    /// Shows page \p page: records the current page in the history unless
    /// \p doNotRecord (also when the switch then fails), builds the page and
    /// hosts it, shows or hides the left bar. False for a number outside the
    /// page table or a page whose window cannot be made.
    bool ShowView(UINT page, bool doNotRecord);
    bool ShowPage(UINT id, bool noHistory) override { return ShowView(id, noHistory); }
    /// The print preview page registered as page 101; null when none is.
    CMainChildDlg* CreatePrintPage() override;

    /// Opens the data file \p path (asking its password) and shows the
    /// current page again; a missing file gives message 131, a failure
    /// leaves the open file as it was. True when the file was opened.
    bool OpenFile(const CString& path);
    /// The left bar shows the open data file.
    void ShowCurrentFile();

    CNewDialogBar* GetLeftBar() const { return m_leftBar.get(); }
    CDialogBar* GetBottomBar() const { return m_bottomBar.get(); }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void UpdateTitle() override;

    // Navigation
    void OnHome();
    void OnBook();
    void OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    void OnUpdateFullscreenButton(CCmdUI* pCmdUI);
    // File commands
    void OnOpen();
    void OnRecentFile(UINT id);
    void OnNewFile();
    void OnReadOnlyNotice();
    void OnSearch();
    void OnListFontSize();
    void OnUpdateListFontSize(CCmdUI* pCmdUI);
    void OnFindFiles();
    void OnSaveCopy();
    void OnSaveAs();
    void OnUpdateFileCommand(CCmdUI* pCmdUI);
    void OnSplitView();
    void OnUpdateSplitView(CCmdUI* pCmdUI);
    void OnFullscreen();
    void OnUpdateFullscreen(CCmdUI* pCmdUI);
    void OnSendFile();
    void OnUpdateSendFile(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    /// The current page built again (after the open file changed).
    void ShowCurrentPageAgain();

    std::unique_ptr<CDialogBar> m_bottomBar;
};
