#pragma once
// CHandbuchDlg: the manual page. On the first tab the program's manual, one
// chapter at a time, with the list of its chapters beside it; links in the
// text lead to other chapters (and web or mail addresses to the browser or
// mail program). On the second tab the update notes of this version. The
// tab, the chapter and the scroll position are kept while the program runs,
// so the page opens again where it was left. Printing (Ctrl+P) lays the
// whole manual or the notes out for the print preview.
#include <vector>

#include "dialogs/BasicDlg.h"
#include "dialogs/NewHtmlCtrl.h"
#include "shell/ManualText.h"

class CMyTabCtrl;
class CNewListCtrl2;

/// Where the manual page stands; kept from one showing of the page to the next.
struct ManualPageState {
    int tab = 0;         ///< 0 the manual, 1 the update notes
    int chapter = 0;     ///< index of the chapter shown
    int scrollPos = 0;   ///< of the manual's view
};
ManualPageState& GetManualPageState();

class CHandbuchDlg : public CBasicDlg
{
public:
    CHandbuchDlg();

    /// Reads the manual and the notes of the interface language (command 1254).
    void LoadManual();
    /// Shows tab \p tab (0 manual, 1 notes).
    void ShowTab(int tab);
    /// Shows chapter \p index from its top (an index out of range: the first).
    void ShowChapter(int index);
    /// Heading and tabs keep their height; chapters and text take the rest.
    void ApplyLayout() override;

    CMyTabCtrl* GetTabs();
    CNewListCtrl2* GetChapterList();
    /// What printing lays out: the whole manual (manual tab) or the update
    /// notes (notes tab), as print mark-up; "" when there is nothing.
    CString GetPrintMarkup() const;

    CNewHtmlCtrl m_view;
    CNewHtmlCtrl m_notes;
    CManualText m_manual;
    std::vector<CString> m_links;   ///< chapter ids of the shown chapter's links, in text order

protected:
    BOOL OnInitDialog() override;
    void OnLoadManual() { LoadManual(); }
    void OnSizeColumns();
    void OnTabChanged();
    void OnChapter(NMHDR* pNMHDR, LRESULT* pResult);
    void OnViewClicked();
    void OnPrint();
    void OnUpdatePrint(CCmdUI* pCmdUI);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
