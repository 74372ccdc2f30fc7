#pragma once
// COptionQuittungDlg: the connection to the receipt-pad program: whether it
// was found, where it is installed, and whether the receipts it prints are
// kept as PDF documents of their bookings.
#include "dialogs/NewDialog.h"

/// The receipt-pad program's file names offered in the folder choice.
inline constexpr const char* kQuittungProgram = "zettora4;zettora4.exe";

class COptionQuittungDlg : public CNewDialog
{
public:
    explicit COptionQuittungDlg(CWnd* parent);

    int m_manual = 0;
    CString m_folder;
    int m_autoPdf = 1;

    /// The maker's page about the program.
    static CString GetInfoUrl();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnInfoText();
    void OnChooseFolder();
    DECLARE_MESSAGE_MAP()

private:
    void ShowFolder();
};

/// Runs the dialog with the stored settings. After OK (the Enter key)
/// stores "QuittungAutoPdf", "QuittungManuell" and "QuittungPath" and
/// forgets the cached folder; true then. "Schliessen" stores nothing: false.
bool EditQuittungOptions(CWnd* parent);
