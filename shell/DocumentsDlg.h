#pragma once
// DocumentsDlg: page 16, the documents inbox. It lists the mail documents
// of the inbox account on two tabs, the new ones ("Neue E-Mails") and the
// removed and booked ones of the shared period ("Entfernte E-Mails");
// fetches new mails, downloads and analyses their PDF files and proposes a
// booking for each; shows a document in the preview and turns it into a
// booking, assigns it to an existing one, removes or restores it, and
// blocks senders. The tab and the selected document outlive the page.
#include <vector>

#include "dialogs/BasicDlg.h"
#include "documents/ImapKonto.h"

class CNewListCtrl6;
class CHtmlTextCtrl;

class ProgressDlg;

class DocumentsDlg : public CBasicDlg
{
public:
    static int s_tab;            ///< g_DocumentsTab
    static DWORD s_selectedId;   ///< g_DocumentsSelectedId

    DocumentsDlg();
    ~DocumentsDlg() override;

    CNewListCtrl6* GetList() const;
    CImapKonto& GetKonto() { return m_konto; }
    void ShowTab(int tab);
    void UpdateCaption();
    void SetupColumns();
    void FillList();
    int AddMailRow(const ImapMail& mail);
    void UpdateCount();
    void ApplyLayout() override;

protected:
    BOOL OnInitDialog() override;
    void OnTab();
    void OnHeadingLink();
    void OnSelectRemembered();
    void OnShow();
    void OnAccount();
    void OnRefresh();
    LRESULT OnInboxFetched(WPARAM wParam, LPARAM lParam);
    void OnRemove();
    void OnRestore();
    void OnNewBooking();
    void OnChooseBooking();
    void OnAutoAssign();
    void OnBlockedSenders();
    void OnIgnoreSender();
    void OnUpdateShow(CCmdUI* pCmdUI);
    void OnUpdateRefresh(CCmdUI* pCmdUI);
    void OnUpdateNewTabSelected(CCmdUI* pCmdUI);
    void OnUpdateNewTabOne(CCmdUI* pCmdUI);
    void OnUpdateAuto(CCmdUI* pCmdUI);
    void OnUpdateRestore(CCmdUI* pCmdUI);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    struct RefreshJob;
    /// The refresh's job on the progress dialog's worker: the new mails,
    /// then the download and analysis of their documents.
    static int RunRefresh(void* data, const std::atomic<bool>* stop, ProgressDlg* dlg);
    std::vector<DWORD> SelectedIds() const;
    int SelectedCount() const;
    /// Deletes the rows of \p ids and selects the row now at the first one's place.
    void RemoveRows(const std::vector<DWORD>& ids);
    /// Connects and selects the folder; false (after the login's message) when not.
    bool OpenFolder(const CString& folder);
    void MatchAndShow();
    CHtmlTextCtrl* GetHeading() const;

    CImapKonto m_konto;
};
