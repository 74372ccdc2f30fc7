#pragma once
// CDateienSuchenDlg: searches the home folder and the local volumes (all,
// or the one chosen in the drive box) for data files on a worker thread and
// lists them with change date, size and folder; the user picks one to open.
// The worker reports through messages posted to the dialog, so only the
// user-interface thread touches the controls and the process-wide found
// list. "Abbrechen" stops the search and keeps what was found; closing the
// dialog stops it without the closing message. A file whose path
// Windows-1252 cannot hold is listed as refused and cannot be picked.
//
//   CDateienSuchenDlg dlg(this);
//   if (dlg.DoModal() == IDOK) OpenFile(dlg.m_chosenPath);
#include <memory>

#include "dialogs/NewDialog.h"
#include "foundation/WorkerThread.h"
#include "store/DataFileSearch.h"

class CNewListCtrl3;

/// The worker's report to the dialog: found files and the current folder wait for it.
inline constexpr UINT WM_SEARCH_REPORT = WM_USER + 103;

class CDateienSuchenDlg : public CNewDialog
{
public:
    explicit CDateienSuchenDlg(CWnd* parent);
    ~CDateienSuchenDlg() override;

    CString m_chosenPath;           ///< after IDOK: the data file the user picked
    int m_driveChoice = 0;          ///< 0: all places, i + 1: place i of the drive box
    int m_foundCount = 0;           ///< files found by the current search

    bool IsSearching() const { return m_worker.IsRunning(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnStart();
    void OnStop();
    void OnFinished();
    LRESULT OnSearchReport(WPARAM wParam, LPARAM lParam);
    LRESULT OnListSelChange(WPARAM wParam, LPARAM lParam);
    void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    struct Shared;

    CNewListCtrl3* GetList();
    /// Adds the row of found path \p index (or refused path \p index with \p refused).
    void AddRow(int index, bool refused);
    /// Takes what the worker found and the folder it searches.
    void TakeReports();
    void ShowFolder(const CString& folder);
    void UpdateButtons();
    void EnableSearchControls(bool idle);

    SearchPlaces m_places;
    std::shared_ptr<Shared> m_shared;
    bool m_stopRequested = false;
    CWorkerThread m_worker;          ///< last: the job has returned before the rest goes
};

/// Runs the search dialog over \p parent: the path the user picked, or "".
CString RunDataFileSearch(CWnd* parent);
