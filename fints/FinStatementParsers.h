#pragma once
// FinStatementParsers: the statement readers the FinTS client hands its
// raw statement data to: by default the camt.052 and MT940 parsers beside
// it; tests and other callers may put their own in between.
#include <vector>

#include "fints/FinUmsatz.h"
#include "platform/CString.h"

class FinStream;
class XJsonValue;

class FinStatementParsers {
public:
    virtual ~FinStatementParsers() = default;
    /// Appends the records of one camt.052 document (\p xml, UTF-8) to the
    /// array \p records as JSON objects; false when it does not parse.
    virtual bool ParseCamtDocument(const CString& xml, XJsonValue& records) = 0;
    /// The records of an MT940 statement in file order: kind, credit, date
    /// (in the user's date format), amount, balance, statement number,
    /// booking code, payer account and bank code, currency, purpose,
    /// booking text and payer name. False when nothing could be read;
    /// \p refusal then says why when the statement is refused whole (a line
    /// beyond the reader's cap, an amount or balance beyond what a booking
    /// holds, a tag cut by a line end, more turnovers or balances than a
    /// statement file holds), and is empty otherwise.
    virtual bool ParseMt940(FinStream& statement, std::vector<FinUmsatz>& records, CString& refusal) = 0;
};

/// The readers the client uses unless it is given others: the program's
/// camt.052 and MT940 parsers, or what SetDefaultFinStatementParsers set.
FinStatementParsers* GetDefaultFinStatementParsers();
/// Installs \p parsers as the default (not owned); null restores the
/// program's own.
void SetDefaultFinStatementParsers(FinStatementParsers* parsers);
