#pragma once
// The checks the booking entry runs on OK, in a fixed order: locked
// period and month closing, the account text, VAT rate, date, a future
// cash date, identical accounts, a receipt number in use, a zero amount,
// the account's direction, the partner's VAT id and the EU country. A
// check passes, asks the user (through CBuchungFragen) or refuses with a
// message; the first refusal ends the run and names the field to correct.
// Answers given before a refusal (a closed month, a created account) stay.
#include <cstdint>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CBuchungFragen;

/// What the entry dialog holds when OK is pressed; the checks write back
/// the resolved account, the VAT rate, the text and the EU country.
struct CBuchungEingabe {
    CDatum m_datum;
    CString m_kontoText;            // the account combo's text
    int32_t m_gegenkonto = 0;
    int32_t m_finanzkonto = 0;
    DWORD m_id = 0;                 // record id; 0 for a new booking
    CString m_text;
    int32_t m_betrag = 0;           // without sign; the side says the sign
    int32_t m_ustSatz = 0;
    int32_t m_belegnummer = 0;
    int32_t m_belegnummerAlt = 0;   // the number when the dialog opened
    int32_t m_splitRest = 0;        // > 0 while a split is entered
    int32_t m_euLand = -1;
    BOOL m_ausgabe = 0;             // the chosen side: 0 income, 1 expense
    BOOL m_nachfolgendeErhoehen = 0;  // set after "Nachfolgende erhöhen"
};

/// Controls of the entry dialog that a refusal puts the focus on.
enum EingabeFeld : int {
    kFeldKeines = 0,
    kFeldDatum = 1040,
    kFeldBetrag = 1042,
    kFeldUstSatz = 1043,
    kFeldBeleg = 1044,
    kFeldKonto = 1049,
};

class CEingabePruefung {
public:
    CEingabePruefung(CBuchungEingabe& eingabe, CBuchungFragen& fragen) : m_e(eingabe), m_fragen(fragen) {}

    /// Runs every check in order. True when all passed (the dialog may end
    /// with IDOK); false after the first refusal, GetFocus then names the
    /// field to correct (kFeldKeines: the focus stays).
    bool Run();
    int GetFocus() const { return m_focus; }
    /// The string id of the refusing message; 0 when none was shown or the
    /// user cancelled a question of a dialog.
    UINT GetRefusal() const { return m_refusal; }

private:
    bool CheckFestschreibung();
    bool CheckKonto();
    bool CheckUstSatz();
    bool CheckDatum();
    bool CheckKassenDatum();
    bool CheckGleichesKonto();
    bool CheckBeleg();
    bool CheckNullbetrag();
    bool CheckKontoRegeln();

    bool Refuse(int focus, UINT message = 0);
    bool Tell(UINT id, UINT style, int focus);

    CBuchungEingabe& m_e;
    CBuchungFragen& m_fragen;
    int m_focus = kFeldKeines;
    UINT m_refusal = 0;
};
