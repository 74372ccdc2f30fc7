#pragma once
// CKonto: the stored ledger account (record type 10). Bookings and other
// records refer to an account by its number, never by its record id.
#include "foundation/Datum.h"
#include "platform/CString.h"
#include "store/VarData.h"

class CWnd;

class CKonto : public CVarData {
public:
    /// Account kinds.
    enum Art { ART_FINANZ = 0, ART_EINNAHME = 1, ART_AUSGABE = 2 };
    /// Version of the extension written after the first ten fields.
    static constexpr int32_t kVersion = 6;

    CKonto();
    /// An account of a default chart: name and standard text are string
    /// resources (translated); \p standardTextId 0 means none. \p unused has
    /// no effect.
    CKonto(int32_t nummer, int32_t art, int32_t ustSatz, UINT nameId, int32_t symbol, BOOL datevAutomatik,
           UINT standardTextId, int32_t unused, BOOL privat, BOOL euSteuerfrei, BOOL euUstAnderesLand);

    void Init() override;
    void Serialize(CVarArchiv& ar) override;

    CString GetBezeichnung() const { return m_bezeichnung; }
    CString GetStandardtext() const { return m_standardtext; }
    CString GetGruppe() const { return m_gruppe; }

    // The two dialogs of an account belong to the user interface and are
    // defined beside them (shell/KontoEditDlg.cpp, shell/KontoExportEditDlg.cpp).
    /// Runs the account dialog on a copy of the fields and copies them back
    /// on OK (the cash account's option follows a new number). The caller
    /// saves the record. False: cancelled, nothing changed.
    bool Edit(CWnd* parent);
    /// Runs the export options dialog; on OK the options are copied back.
    /// The caller saves the record. False: cancelled.
    bool EditExportOptions(CWnd* parent);

    int32_t m_symbol = -1;          // image index of the account's symbol; -1 none
    CString m_bezeichnung;          // account name
    int32_t m_nummer = 0;           // account number; 0 or less is no valid number
    int32_t m_art = ART_FINANZ;
    int32_t m_ustSatz = 0;          // VAT rate in hundredths of a percent
    int32_t m_anfangsbestand = 0;   // opening balance in hundredths (finance accounts)
    BOOL m_reserviert0 = 0;         // flags bit 0: kept as read
    BOOL m_zusammenfassen = 0;      // bit 1: merge the bookings into one row on export
    BOOL m_datevAutomatik = 0;      // bit 2: automatic account of the DATEV export
    BOOL m_ersetzen = 0;            // bit 3: export under the replacement number
    BOOL m_artGesperrt = 0;         // bit 4: the kind cannot be changed (cash account)
    BOOL m_euSteuerfrei = 0;        // bit 5: tax-free EU account (VAT on top)
    BOOL m_privat = 0;              // bit 6: private income or expense
    CString m_standardtext;         // booking text proposed for the account
    int32_t m_ersatzNummer = 0;     // number written instead on export (bit 3)
    CDatum m_datum;                 // the day the account was set up
    BOOL m_euUstAnderesLand = 0;    // extension flag 0: VAT of another EU country
    BOOL m_reserviert1 = 0;         // extension flag 1: kept as read
    int32_t m_euSatzArt = 0;        // 0 standard, 1 reduced rate of that country
    int32_t m_reserviertNummer = 0; // kept as read
    CString m_gruppe;               // account group shown as one row in reports
};
