#pragma once
// CDetailsDlg: one bank transaction as formatted text, with the buttons to
// book it by hand and to print the text. BuildDetailsText makes the text
// and knows no window.
#include "dialogs/NewDialog.h"

class CBankingItem;

/// The details of \p t in the mark-up of the text view: date, purpose,
/// amount, fee, booking text, SEPA references, payer and booking note.
CString BuildDetailsText(const CBankingItem& t);

class CDetailsDlg : public CNewDialog
{
public:
    /// \p t is the caller's and must outlive the dialog.
    CDetailsDlg(CWnd* parent, CBankingItem& t);

    BOOL m_notizGeaendert = 0;   ///< the booking note changed

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDrucken();
    /// Shrinks the text view (and the dialog) to the text, down to half its height.
    void FitText();
    DECLARE_MESSAGE_MAP()

private:
    CBankingItem& m_umsatz;
    CRect m_textRect;
};
