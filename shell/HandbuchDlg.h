#pragma once
// CHandbuchDlg: the manual page. On the first tab the program's manual as a
// PDF (made from the manual text when the program is built), its pages one
// below the other, with the list of its chapters - the PDF's outline -
// beside it; a double click on a chapter shows its page. On the second tab
// the update notes of this version. The tab and the scroll position are
// kept while the program runs, so the page opens again where it was left.
// Printing (Ctrl+P) prints the manual's PDF, or lays the notes out for the
// print preview.
#include "dialogs/BasicDlg.h"
#include "dialogs/NewHtmlCtrl.h"
#include "documents/PdfViewer2.h"
#include "shell/ManualText.h"

class CMyTabCtrl;
class CNewListCtrl2;

/// Where the manual page stands; kept from one showing of the page to the next.
struct ManualPageState {
    int tab = 0;         ///< 0 the manual, 1 the update notes
    int scrollPos = 0;   ///< of the manual's pages
};
ManualPageState& GetManualPageState();

class CHandbuchDlg : public CBasicDlg
{
public:
    CHandbuchDlg();

    /// Opens the manual of the interface language and reads the notes (command 1254).
    void LoadManual();
    /// Shows tab \p tab (0 manual, 1 notes).
    void ShowTab(int tab);
    /// Scrolls the manual to the top of page \p page (from 1; below 1: the top).
    void ShowPage(int page);
    /// Heading and tabs keep their height; chapters and pages take the rest.
    void ApplyLayout() override;

    CMyTabCtrl* GetTabs();
    CNewListCtrl2* GetChapterList();
    /// The update notes as print mark-up; "" when there are none.
    CString GetNotesPrintMarkup() const;

    CPdfViewer2 m_viewer;
    CNewHtmlCtrl m_notes;

protected:
    BOOL OnInitDialog() override;
    void OnLoadManual() { LoadManual(); }
    void OnSizeColumns();
    void OnTabChanged();
    void OnChapter(NMHDR* pNMHDR, LRESULT* pResult);
    void OnPrint();
    void OnUpdatePrint(CCmdUI* pCmdUI);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
