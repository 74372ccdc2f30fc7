#pragma once
// UniMT940EditDlg: the settings of an MT940 file account: its name, its
// symbol and the code page of the bank's files. CBankingKonto::EditMt940
// copies the three in and back on OK.
#include "dialogs/NewDialog.h"

class UniMT940EditDlg : public CNewDialog
{
public:
    explicit UniMT940EditDlg(CWnd* parent);

    CString m_bezeichnung;
    int m_symbol = -1;       ///< -1: no symbol
    int m_zeichensatz = 0;   ///< 0 ANSI, 1 UTF-8

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSymbolWaehlen();
    void OnSymbolEntfernen();
    DECLARE_MESSAGE_MAP()

private:
    void ShowSymbol();
};
