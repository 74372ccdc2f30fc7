#pragma once
// CDatevExportDlg: the settings of the journal's DATEV export, asked before
// it runs: the consultant and client numbers, the account-number length and
// whether the exported bookings are marked as locked. It shows the period
// and the number of bookings, opens the per-account export options, and
// stores its settings in the file's options when it ends with OK. In text
// mode it asks for the field separator of the text export instead.
#include "dialogs/NewDialog.h"

class CDatevExportDlg : public CNewDialog
{
public:
    explicit CDatevExportDlg(CWnd* parent);

    /// Validates and stores the settings; false (after message 261 or 262,
    /// the focus on the empty field) when a number is missing.
    bool Commit();

    int m_textModus = 0;         ///< 0 DATEV export, 1 text/CSV export
    int m_trennzeichen = 0;      ///< text mode: 0 tab, 1 semicolon
    int m_anzahl = 0;            ///< bookings to be exported (rows of the journal)
    int m_kontoLaenge = 4;       ///< 4..8
    int m_festschreibung = 0;    ///< 1: the exported bookings are marked as locked
    int m_mail = 0;              ///< 1: ended with "per E-Mail...": the file goes to the adviser
    CString m_berater;
    CString m_mandant;

    /// Option 14 clamped to 4..8.
    static int ClampKontoLaenge(int laenge);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnLaenge();
    void OnFest();
    void OnOptionen();
    void OnMail();
    DECLARE_MESSAGE_MAP()

private:
    void SetText(int id, const CString& text);
    void ShowLaenge();
    void ShowFest();
    CPoint PopupPoint(int id);
};
