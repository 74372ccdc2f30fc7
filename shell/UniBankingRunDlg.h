#pragma once
// CUniBankingRunDlg: the modal "Onlinebanking..." dialog of a banking run.
// It shows the account, the current step and an animation while one worker
// thread fetches the account's transactions (FinTS, PayPal or Stripe, see
// banking/BankingRun.h). "Abbrechen" asks the worker to stop: its client
// ends the request on the way within about a second and sends no other, so
// the run ends soon and stores no transaction. The dialog ends when the
// worker reports its end: IDOK, or IDCANCEL after a cancel. Afterwards the
// caller reads Fehler, FehlerCode and FehlerText and stores the account.
#include <thread>

#include "banking/BankingRun.h"
#include "controls/MyAnimateCtrl.h"
#include "dialogs/NewDialog.h"
#include "shell/UniFinApi.h"


class CUniBankingRunDlg : public CNewDialog, public CBankingRun
{
public:
    CUniBankingRunDlg(CBankingKonto& konto, CWnd* parent);
    ~CUniBankingRunDlg() override;

    CMyAnimateCtrl Animation;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy();
    LRESULT OnHeading(WPARAM, LPARAM lParam);
    LRESULT OnGetTan(WPARAM, LPARAM lParam);
    LRESULT OnSelectiTan(WPARAM, LPARAM lParam);
    LRESULT OnSelectiMedium(WPARAM, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void RunWorker(HWND window);
    void WaitForWorker();
    std::thread m_worker;
};

/// Runs the banking dialog for \p konto. False when it did not end with
/// OK; otherwise true with its error code (0: none) and text. What the run
/// refused to store is shown to the user before it returns.
bool RunBankingDialog(CBankingKonto& konto, bool nurSynchronisieren, CWnd* parent, int& fehlerCode,
                      CString& fehlerText);
