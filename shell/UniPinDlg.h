#pragma once
// The two small dialogs of the online banking: CUniPinDlg asks for the
// online-banking PIN of a FinTS account (it is kept for the session only,
// never stored); CUniBankingErrorDlg reports a failed banking run with the
// bank's messages and lets the user open or mail the banking log.
#include <cstdint>

#include "dialogs/NewDialog.h"

class CUniPinDlg : public CNewDialog
{
public:
    explicit CUniPinDlg(CWnd* parent);

    CString KontoName;
    CString Pin;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CUniBankingErrorDlg : public CNewDialog
{
public:
    explicit CUniBankingErrorDlg(CWnd* parent);

    CString KontoName;
    int32_t FehlerCode = 0;
    CString FehlerText;
    /// Where the mail with the log goes.
    static const char* const kSupportAdresse;

protected:
    BOOL OnInitDialog() override;
    void OnShowLog();
    void OnMailLog();
    DECLARE_MESSAGE_MAP()
};

/// The report of a banking error: lines of "code,text" (split at "<br>")
/// become "text (code)", a message the bank gave twice at the top shows
/// once, empty lines go. A text without "<br>" stays as it is.
CString PrepareBankingFehlerText(const CString& text);
