#pragma once
// CSuchenDlg: "Suchen", the booking search. A search text (a text, an
// amount such as "45,78" or a receipt number) and three links that narrow
// the search to one account, the period and a mark colour.
//
//   InstallSuchenDialog();                    // once, at start-up (cashbook/)
//   if (GetBuchungSuche().EditDialog(this)) ... // show the search journal
#include <cstdint>
#include <functional>

#include "dialogs/NewDialog.h"
#include "dialogs/SuchenDialogWerte.h"
#include "foundation/Zeitraum.h"

class CSuchenDlg : public CNewDialog
{
public:
    explicit CSuchenDlg(CWnd* parent);

    CString m_suchtext;
    BOOL m_zeitraumAktiv = 0;
    CZeitraum m_zeitraum;          ///< the last 30 days until the caller sets it
    BOOL m_kontoAktiv = 0;
    int32_t m_konto = 0;           ///< with m_kontoAktiv; 0: bookings without that side
    int32_t m_markierung = -1;     ///< -1 all, 0 any colour, 1..4 that colour

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnKonto();
    void OnZeitraum();
    void OnMarkierung();
    void ShowKonto();
    void ShowZeitraum();
    void ShowMarkierung();
    DECLARE_MESSAGE_MAP()

private:
    /// Shows \p text as the link of control \p id.
    void ShowLink(int id, const CString& text);
    /// The screen point below the link \p id, where its menu opens.
    CPoint MenuPoint(int id);
};

/// The account chooser of "Konto wählen...": runs it and returns true with
/// the chosen account number in \p konto. Installed by the chooser's owner.
using KontoWahlFn = std::function<bool(CWnd* parent, int32_t& konto)>;
/// Installs \p wahl (empty: "Konto wählen..." chooses nothing) and returns the one before.
KontoWahlFn SetSuchenKontoWahl(KontoWahlFn wahl);

/// Runs CSuchenDlg on \p werte: true on OK with the values read back. The
/// booking search shows it through InstallSuchenDialog.
bool RunSuchenDialog(CWnd* parent, SuchenDialogWerte& werte);
