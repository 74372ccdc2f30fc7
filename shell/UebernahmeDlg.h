#pragma once
// CUebernahmeDlg: converts the old data file read last (store/TextTabellen.h)
// into the open, new data file. The options are taken over first; then a
// worker thread turns the old rows into records (bank accounts, bank
// transactions, ledger accounts, bookings, recognition rules, in that
// order, old ids translated into the new record ids) while the dialog shows the step and the progress; the user
// may cancel. Result IDOK when every step ran, IDCANCEL after a cancel or
// when the worker could not start.
#include <atomic>
#include <cstdint>

#include "dialogs/NewDialog.h"
#include "foundation/WorkerThread.h"

/// Worker reports: the bar's range (wParam), its position (wParam), the step
/// text (wParam: string id).
inline constexpr UINT WM_UEBERNAHME_RANGE = WM_USER + 11;
inline constexpr UINT WM_UEBERNAHME_POS = WM_USER + 12;
inline constexpr UINT WM_UEBERNAHME_STEP = WM_USER + 13;

class CUebernahmeDlg : public CNewDialog
{
public:
    explicit CUebernahmeDlg(CWnd* parent);
    ~CUebernahmeDlg() override;

    /// The old file's name (without folder), shown in the dialog.
    CString m_oldFileName;

    /// What the conversion left out, one line each ("" when nothing):
    /// unreadable lines, a line cut off by the end of the file, lines of
    /// unknown kinds and rows without a valid id (from the tables read),
    /// and bank accounts of an unknown kind.
    CString DescribeSkipped() const;

    std::atomic<int32_t> m_running{0};
    std::atomic<int32_t> m_stop{0};
    std::atomic<int32_t> m_cancel{0};
    std::atomic<int32_t> m_skippedRules{0};
    std::atomic<int32_t> m_skippedBankAccounts{0};
    /// Records the new file refused; the dialog then ends with IDCANCEL
    /// after the file error box.
    std::atomic<int32_t> m_failedWrites{0};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy();
    LRESULT OnRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnPos(WPARAM wParam, LPARAM lParam);
    LRESULT OnStep(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    /// The old settings into the options of the new file, on the
    /// user-interface thread before the worker starts.
    void ConvertOptions();
    /// The worker: converts every table; 1 when it ran to the end or was
    /// cancelled (and posted IDOK), 0 when stopped.
    int Convert();
    /// After each converted transaction, account and booking: moves the bar
    /// every 100 records; false when the worker is to end now.
    bool Advance();
    void Post(UINT message, WPARAM wParam);

    int32_t m_counter = 0;
    CString m_fallbackWaehrung;            ///< currency of transactions that name none
    std::atomic<HWND> m_target{nullptr};   ///< where reports go; null once the window is gone
    CWorkerThread m_worker;                ///< last: the worker has returned before the rest goes
};

/// Installs the conversion of first-generation files (SetOldFileConverter):
/// the six old tables are registered once, the file is read, and the
/// conversion dialog runs over the main window.
void InstallOldFileConverter();
