#pragma once
// CKontoErsetzenDlg: which account number is to be replaced in all
// bookings, and by which account. The replacement may be created on the
// spot in the account dialog. The page rewrites the bookings.
#include "controls/AutoComboBox2.h"
#include "dialogs/NewDialog.h"

class CKontoErsetzenDlg : public CNewDialog
{
public:
    explicit CKontoErsetzenDlg(CWnd* parent);

    int32_t m_von = 0;              ///< number to replace (0 none); may have no account
    int32_t m_nach = 0;             ///< the replacement, a stored account after IDOK
    int32_t m_kontoAngelegt = 0;    ///< set when the dialog created the replacement
    CString m_vonText;
    CString m_nachText;

protected:
    BOOL OnInitDialog() override;
    /// IDCANCEL when both numbers are the same; a replacement the directory
    /// does not know may be created.
    void OnOK() override;
    void OnVonKillFocus();
    void OnNachKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    /// Reads the combo's text into \p nummer; a known account's text is shown normalised.
    void ReadKonto(CAutoComboBox2& combo, CString& text, int32_t& nummer);

    CAutoComboBox2 m_vonCombo;
    CAutoComboBox2 m_nachCombo;
};

/// "01800 Bank" for a known account, the padded number alone otherwise.
CString KontoComboText(int32_t nummer);
