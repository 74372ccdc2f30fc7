#pragma once
// COptionGuVDlg: how the profit and loss report is built: VAT included,
// private positions shown, accounts left out, previous-year comparison,
// account groups and the six section headings. It loads the open file's
// values when it is made and stores them itself on OK; the report page then
// reads the accounts and the two flags back.
// COptionTitelDlg: the six section headings, edited for COptionGuVDlg.
#include "dialogs/NewDialog.h"
#include "foundation/MyArrays.h"

class COptionGuVDlg : public CNewDialog
{
public:
    explicit COptionGuVDlg(CWnd* parent);

    int m_ust = 1;
    int m_privat = 1;
    CString m_titel[6];          ///< empty: the built-in name
    int m_kontenWaehlen = 0;
    int m_vorjahr = 1;
    int m_gruppen = 1;
    CMyDWordArray m_ohneKonten;  ///< accounts left out of the report

    /// The built-in (translated) name of heading \p i (0..5).
    static CString GetStandardTitel(int i);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnKontenWaehlen();
    void OnKontenLink();
    void OnTitel();
    DECLARE_MESSAGE_MAP()

private:
    void ShowKontenLink();
};

class COptionTitelDlg : public CNewDialog
{
public:
    explicit COptionTitelDlg(CWnd* parent);

    CString m_titel[6];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
