#pragma once
// The questions the cash book asks the user while a booking is entered:
// messages of the string table and the small dialogs of the entry. The
// user interface installs its dialogs; tests give the answers.
#include <cstdint>

#include "foundation/Datum.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CKonto;

class CBuchungFragen {
public:
    /// Answers of the duplicate-receipt question.
    enum BelegDoppelt { kAbbrechen = 0, kNachfolgendeErhoehen = 1, kDoppeltVerwenden = 2 };

    virtual ~CBuchungFragen() = default;
    /// Shows message \p id of the string table (\p html, formatted) in the
    /// style of the Windows message box; the button pressed (IDOK 1,
    /// IDCANCEL 2). The default shows it through ShowHtmlMessage.
    virtual int ShowMessage(UINT id, const CString& html, UINT style);
    /// Runs the account dialog on a new account \p konto. False: cancelled.
    virtual bool EditKonto(CKonto& konto) = 0;
    /// The month-closing question for the closing date \p bis. False: cancelled.
    virtual bool AskFestschreiben(const CDatum& bis) = 0;
    /// True when no unbooked bank transaction is dated on or before \p datum.
    virtual bool HasNoOpenUmsaetzeUntil(const CDatum& datum) = 0;
    /// Receipt \p beleg is in use in its scope: a BelegDoppelt answer.
    virtual int AskBelegDoppelt(int32_t beleg) = 0;
    /// Asks the partner's VAT id for a booking on the tax-free EU account
    /// \p konto. False: cancelled; true with an empty \p id: "no id".
    virtual bool AskUstId(int32_t konto, CString& id) = 0;

    /// ShowMessage of string \p id with its text as it stands.
    int ShowMessageId(UINT id, UINT style);
};
