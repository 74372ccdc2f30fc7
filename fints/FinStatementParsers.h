#pragma once
// FinStatementParsers: the statement readers the FinTS client hands its
// raw statement data to: by default the camt.052 and MT940 parsers beside
// it; tests and other callers may put their own in between.
#include <atomic>
#include <functional>
#include <vector>

#include "fints/FinUmsatz.h"
#include "platform/CString.h"

class FinStream;
class XJsonValue;

/// The account a statement is fetched for, in the forms a bank names it.
struct FinAuszugKonto {
    CString iban;
    std::vector<CString> bankleitzahlen;   ///< its bank code, and the one its dialog names
    CString kontonummer;
};

/// True when \p genannt, the account a statement names (an MT940 field 25
/// as "bank code/account", "BIC/account" or IBAN, each perhaps followed by
/// its currency; a camt report's IBAN or other id), is surely another
/// account than \p konto: an IBAN other than the account's; or a bank code
/// of the account (its own, the one its dialog names, the one in its IBAN)
/// with a number of at most ten digits, leading zeros aside, that neither
/// is the account's number (as held, or as its IBAN holds it) nor begins
/// with it. A German IBAN is compared as its bank code and number where the
/// account's IBAN is not known. Digits behind the number (a sub-account, a
/// suffix), a currency, a BIC, another bank code, and any form that cannot
/// be compared name no other account.
bool IsAnderesKonto(const CString& genannt, const FinAuszugKonto& konto);

/// Takes one record of a camt.052 document; false stops the read.
using CamtRecordSink = std::function<bool(const XJsonValue& record)>;

class FinStatementParsers {
public:
    virtual ~FinStatementParsers() = default;
    /// Hands each record of one camt.052 document (\p xml) to \p record as
    /// it is read, a JSON object; false from \p record stops the read.
    /// \p konten gets the account each report of the document names (its
    /// IBAN, else its other id), in order. False when the document cannot
    /// be read whole: the records handed on belong to no document then, and
    /// \p fehler says why (empty: \p record stopped the read, or a reader
    /// that does not say why, or \p stop was set: the read ends soon after).
    virtual bool ParseCamtDocument(const CString& xml, const CamtRecordSink& record, std::vector<CString>& konten,
                                   CString& fehler, const std::atomic<bool>* stop) = 0;
    /// The records of an MT940 statement of \p konto in file order: kind,
    /// credit, date (in the user's date format), amount, balance, statement
    /// number, booking code, payer account and bank code, currency, purpose,
    /// booking text and payer name. False when nothing could be read;
    /// \p refusal then says why when the statement is refused whole, as a
    /// statement file is: whatever the reader cannot read in it, and a
    /// field 25 that names another account. Empty otherwise.
    virtual bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& records,
                            CString& refusal) = 0;
};

/// The readers the client uses unless it is given others: the program's
/// camt.052 and MT940 parsers, or what SetDefaultFinStatementParsers set.
FinStatementParsers* GetDefaultFinStatementParsers();
/// Installs \p parsers as the default (not owned); null restores the
/// program's own.
void SetDefaultFinStatementParsers(FinStatementParsers* parsers);
