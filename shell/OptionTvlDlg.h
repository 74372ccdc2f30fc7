#pragma once
// COptionTvlDlg: the settings that belong to the open bookkeeping (its
// options table): logo, currency and decimal mark, receipt numbering, VAT,
// the locking of closed periods and the daily cash lock, the password and
// the tax adviser's address. The opener fills the fields, runs the dialog
// and writes the fields back after OK (EditBookkeepingOptions); the dialog
// itself never touches the options table.
#include "controls/ImageControl.h"
#include "dialogs/NewDialog.h"
#include "foundation/Datum.h"

class COptionTvlDlg : public CNewDialog
{
public:
    /// Longest logo (base64 characters) that the dialog takes.
    static constexpr int kMaxLogoText = 50000;

    explicit COptionTvlDlg(CWnd* parent);
    ~COptionTvlDlg() override;

    CString m_kennwort;           ///< a secret: shown only as asterisks
    CString m_waehrung;
    CDatum m_kasseAb;             ///< first day of the daily cash lock; none: off
    int m_kasseTaeglich = 0;
    int m_ust = 0;
    CString m_berater;
    CString m_dezimal = ",";
    int m_festschreiben = 0;      ///< 0 off, 1 month closing, 2 DATEV closing
    CDatum m_festschreibDatum;
    CImageControl m_logoView;
    CString m_logo;               ///< base64 picture
    int m_belegModus = 0;         ///< 0 continuous, 1 yearly, 2 monthly
    int m_belegAuto = 0;

    /// "Komma (34,56 EUR)": the name of the mark and a sample amount.
    static CString DezimalText(const CString& mark, const CString& waehrung);
    /// The last day of the month before \p latest's month.
    static CDatum ProposeClosingDate(const CDatum& latest);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnWaehrungKillFocus();
    void OnDezimal();
    void OnBelegNr();
    void OnUst();
    void OnFestschreiben();
    void OnKennwort();
    void OnKasseTaeglich();
    void OnKasseAus();
    void OnLogoWaehlen();
    void OnLogoView();
    DECLARE_MESSAGE_MAP()

private:
    void SetLink(int id, const CString& text);
    /// Screen point under a link control: its left edge, 4 pixels below it.
    CPoint PopupPoint(int id);
    void ShowUst();
    void ShowBelegNr();
    void ShowDezimal();
    void ShowFestschreiben();
    void ShowKennwort();
    void ShowKasse();
    void ShowLogo();
};

/// Runs the dialog with the open bookkeeping's options and, after OK,
/// writes them back (a copy of the data file is made first when a kind of
/// locking is switched on). True after OK.
bool EditBookkeepingOptions(CWnd* parent);

/// The picture chosen as a logo in an open dialog over \p parent; "" when
/// cancelled.
CString ChooseLogoFile(CWnd* parent);
/// The logo picture's menu over \p parent: 0 removes the logo, 1 chooses
/// another, -1 when nothing was chosen.
int ChooseLogoAction(CWnd* parent);
/// The path of the safety copy of data file \p path: without ".tvl", then
/// " Kopie.tvl", made unique in its folder.
CString MakeSafetyCopyPath(const CString& path);
