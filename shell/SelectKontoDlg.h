#pragma once
// CSelectKontoDlg: one finance account typed or picked in an
// auto-completing list, and ShowKontoAuswahl, the account chooser popup
// that falls back to it for long charts of accounts.
#include "controls/AutoComboBox2.h"
#include "dialogs/NewDialog.h"

class CSelectKontoDlg : public CNewDialog
{
public:
    explicit CSelectKontoDlg(CWnd* parent);

    int m_mitKasse = 1;             ///< offer the cash account
    int m_mitFinanzkonten = 1;      ///< offer the other finance accounts
    int32_t m_result = 0;           ///< the chosen number after OK
    CString m_text;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CAutoComboBox2 m_combo;
};

/// The number an account text names: the first word, or the last one when
/// the first is no number and there are several; 0 when none.
int32_t ReadKontoNummer(const CString& text);

/// Lets the user pick an account in a popup at the screen point (x, y):
/// income and expense accounts when neither include flag is set, else the
/// cash account and/or the other finance accounts. A title item (string
/// \p titleId, 0 none) gives number 0. More than 20 accounts are chosen in
/// CSelectKontoDlg. True with the choice in \p nummer; false when cancelled.
bool ShowKontoAuswahl(int32_t& nummer, CWnd* parent, BOOL mitKasse, BOOL mitFinanzkonten, UINT titleId, UINT flags,
                      int x, int y);
