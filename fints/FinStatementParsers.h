#pragma once
// FinStatementParsers: the statement readers the FinTS client hands its
// raw statement data to: by default the camt.052 and MT940 parsers beside
// it; tests and other callers may put their own in between.
#include <atomic>
#include <functional>
#include <string_view>
#include <vector>

#include "fints/FinUmsatz.h"
#include "platform/CString.h"

class FinStream;
class XJsonValue;
struct Mt940Satz;

/// The account a statement is fetched for, as it is set up.
struct FinAuszugKonto {
    CString iban;
    CString kontonummer;
};

/// True when \p genannt, the account a statement names (an MT940 field 25
/// as "bank code/account", "BIC/account", an account number alone or an
/// IBAN, each perhaps followed by its currency; a camt report's IBAN or
/// other id), is another account than \p konto. The account's number is
/// the ten digits of its German IBAN, else the held number with leading
/// zeros added up to ten digits. A named number of at most ten digits is
/// the account's only as that number with leading zeros added, a longer
/// one only when it begins with it (a sub-account or suffix behind it),
/// whatever bank code or BIC stands before it; a German IBAN is read as its
/// bank code and number. Where no IBAN is known, the held number followed
/// by two digits (its sub-account) is the account's too. Another country's
/// IBAN is the account's only as its own IBAN, perhaps followed by its
/// currency or digits. A form without a number, or an account whose number
/// is not known, names no other account.
bool IsAnderesKonto(const CString& genannt, const FinAuszugKonto& konto);

/// The texts of an MT940 turnover's details, moved from \p satz into \p u as
/// a fetch takes them: booking code, the other party's account, bank code
/// and name, purpose and booking text.
void TakeMt940Details(Mt940Satz& satz, FinUmsatz& u);

/// Takes one record of a camt.052 document; false stops the read.
using CamtRecordSink = std::function<bool(const XJsonValue& record)>;

class FinStatementParsers {
public:
    virtual ~FinStatementParsers() = default;
    /// Hands each record of one camt.052 document (\p xml, where it stands
    /// in the bank's reply: valid for the call) to \p record as it is read,
    /// a JSON object; false from \p record stops the read.
    /// \p konten gets the account each report of the document names (its
    /// IBAN, else its other id), in order. False when the document cannot
    /// be read whole: the records handed on belong to no document then, and
    /// \p fehler says why (empty: \p record stopped the read, or a reader
    /// that does not say why, or \p stop was set: the read ends soon after).
    virtual bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
                                   CString& fehler, const std::atomic<bool>* stop) = 0;
    /// The records of an MT940 statement of \p konto in file order: kind,
    /// credit, date (in the user's date format), amount, balance, statement
    /// number, booking code, payer account and bank code, currency, purpose,
    /// booking text and payer name. False when nothing could be read;
    /// \p refusal then says why when the statement is refused whole, as a
    /// statement file is: whatever the reader cannot read in it (a
    /// statement without any balance too), and a field 25 that names
    /// another account, and bytes that hold no statement (interim reports
    /// alone). Empty otherwise: the bytes held blanks and line ends alone,
    /// or \p stop was set, which ends the read soon (no records then).
    virtual bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& records,
                            CString& refusal, const std::atomic<bool>* stop) = 0;
};

/// The readers the client uses unless it is given others: the program's
/// camt.052 and MT940 parsers, or what SetDefaultFinStatementParsers set.
FinStatementParsers* GetDefaultFinStatementParsers();
/// Installs \p parsers as the default (not owned); null restores the
/// program's own.
void SetDefaultFinStatementParsers(FinStatementParsers* parsers);
