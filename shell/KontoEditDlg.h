#pragma once
// CKontoEditDlg: creates or changes one ledger account. CKonto::Edit fills
// it, runs it and takes the fields back; the account itself is saved by the
// caller. Its OK keeps the data file consistent: a missing or used number is
// refused, the other accounts of a renamed group may follow the new name,
// and a new number is carried into the bookings (after asking) and into the
// bank accounts that book through the account.
#include <vector>

#include "controls/AutoComboBox.h"
#include "dialogs/NewDialog.h"

class CKontoEditDlg : public CNewDialog
{
public:
    explicit CKontoEditDlg(CWnd* parent);

    DWORD m_id = 0;                 ///< record id; 0 for an account not yet stored
    int32_t m_symbol = -1;
    int32_t m_anfangsbestand = 0;
    int32_t m_ustSatz = 0;
    int32_t m_nummerVorher = 0;     ///< the number when the dialog opened
    int32_t m_ustAn = 1;            ///< option 5, read at construction
    int32_t m_istKasse = 0;         ///< found when the dialog opens
    int32_t m_artGesperrt = 0;
    int m_privat = 0;
    int m_zusammenfassen = 0;
    int m_ersetzen = 0;
    int m_datevAutomatik = 0;
    int32_t m_ersatzNummer = 0;
    int m_euSteuerfrei = 0;
    int m_euUstAnderesLand = 0;
    int32_t m_euSatzArt = 0;        ///< 0 standard, 1 reduced rate
    CString m_gruppeVorher;         ///< the group when the dialog opened
    int32_t m_art = 0;
    CString m_bezeichnung;
    CString m_standardtext;
    CString m_gruppe;
    int32_t m_nummer = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSymbol();
    void OnArtChanged();
    void OnReformat();
    void OnEuLink();
    void OnErweitert();
    void OnRechner();
    DECLARE_MESSAGE_MAP()

private:
    void ApplyVisibility();
    void ShowEuLink();
    void ShowSymbol();
    /// A refusal: message \p id, the focus on the number.
    void RefuseNummer(UINT id);
    bool AskGruppeUmbenennen();
    bool AskNummerInBuchungen();
    bool KeepAltesKontoFuerBuchungen();

    CAutoComboBox m_gruppeCombo;
};

/// The other accounts (not record \p ownId) whose group is \p gruppe,
/// ignoring case; empty when any other account already has \p neueGruppe.
std::vector<DWORD> FindGruppenKonten(DWORD ownId, const CString& gruppe, const CString& neueGruppe);
/// Gives the accounts \p ids the group \p gruppe, in the store and in the
/// account directory. False when one could not be saved.
bool SetKontenGruppe(const std::vector<DWORD>& ids, const CString& gruppe);
/// True when a booking has \p nummer as its account or counter account.
bool IsKontoInBuchungen(int32_t nummer);
/// Replaces \p alt by \p neu as account and counter account of every booking.
/// False when one could not be saved.
bool RenumberKontoInBuchungen(int32_t alt, int32_t neu);
/// The bank accounts that book through \p alt book through \p neu.
bool RenumberKontoInBankkonten(int32_t alt, int32_t neu);
