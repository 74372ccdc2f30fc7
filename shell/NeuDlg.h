#pragma once
// CNeuDlg: sets up a new bookkeeping: its name (which becomes the file
// name), the chart of accounts or the data file whose accounts are taken
// over, a company logo, VAT and its rates, the closing mode and the daily
// cash lock. OK makes a free file name in the data folder, creates the data
// file (it is the open one then) and writes the settings it has no template
// for. A file is never replaced without asking, and the open file never.
#include <cstdint>

#include "controls/ImageControl.h"
#include "dialogs/NewDialog.h"

class CNeuDlg : public CNewDialog
{
public:
    explicit CNeuDlg(CWnd* parent);

    CString m_name;
    int m_vorlage = 1;             ///< chart: an index of the chart list (KontenplanVorlage)
    int m_mitUst = 1;
    int32_t m_standardSatz = 1900; ///< hundredths of a percent
    int32_t m_ermaessigt = 700;    ///< shown and checked; the accounts take the standard rate
    int m_festschreiben = 0;       ///< 0 none, 1 month closing, 2 DATEV closing
    int m_kasseTaeglich = 0;
    CString m_quelle;              ///< data file whose accounts chart 7 takes over
    CString m_logoPfad;            ///< picture chosen as logo; "" none
    CString m_neuerPfad;           ///< after IDOK: the new, open data file

    /// The file name a bookkeeping name gives: without a ".tvl" ending, made
    /// a file name (MakeFileName), "buchhaltung.tvl" when nothing is left.
    static CString MakeNeuDateiname(const CString& name);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void GetHelpText(UINT nID, CString* text) override;
    void OnOK() override;
    void OnNameChange();
    void OnUst();
    void OnKontenChange();
    void OnQuelle();
    void OnSatzKillFocus();
    void OnFestschreiben();
    void OnKasse();
    void OnLogoWaehlen();
    void OnLogoView();
    DECLARE_MESSAGE_MAP()

private:
    /// Lets the user choose the source file of chart 7 (its password
    /// included); false when none was chosen.
    bool ChooseQuelle();
    void UpdateState();
    void ShowQuelle();
    void ShowFestschreiben();
    void ShowLogo();
    void SetLink(int id, const CString& text);
    /// Reads the logo as base64 text; false when the user keeps the dialog
    /// open because it is too large (\p text is then unchanged).
    bool ReadLogo(CString& text);

    CImageControl m_logoView;
};

/// Runs the dialog; true when a new data file was created (it is open then).
/// \p newPath receives its path.
bool RunNeuDlg(CWnd* parent, CString* newPath = nullptr);
