/*
 * Tells the record store how to create a record of each type listed here and, for accounts, rules
 * and bank accounts, how to describe one in a message. Each registration ties a type number to one
 * class.
 */
#include "shell/RecordKinds.h"

#include <memory>

#include "banking/BankingItem.h"
#include "banking/BankingKonto.h"
#include "banking/Regel.h"
#include "cashbook/Buchung.h"
#include "documents/ImapMail.h"
#include "store/EuLand.h"
#include "store/Konto.h"
#include "store/OptionItem.h"
#include "store/VarData.h"

namespace {

/// A name in quotes, "" for none.
CString QuotedName(const CString& name)
{
    return name.IsEmpty() ? CString() : "'" + name + "'";
}

// The store hands describe a plain CVarData, which is cast without a check. This holds as long as
// the record has the class registered for its type, the one that make creates.
template <typename Record>
void RegisterKind(int type, std::function<CString(const Record&)> describe = nullptr)
{
    CRecordKind kind;
    kind.make = [] { return std::make_unique<Record>(); };
    if (describe)
        kind.describe = [describe](const CVarData& rec) { return describe(static_cast<const Record&>(rec)); };
    RegisterRecordKind(type, std::move(kind));
}

}  // namespace

void RegisterRecordKinds()
{
    // Account 1200 named Bank reads "1200 'Bank'", one without a name just "1200".
    RegisterKind<CKonto>(VT_KONTO, [](const CKonto& konto) {
        CString text;
        text.Format("%d", konto.m_nummer);
        const CString name = QuotedName(konto.GetBezeichnung());
        return name.IsEmpty() ? text : text + " " + name;
    });
    RegisterKind<CBuchung>(VT_BUCHUNG);
    RegisterKind<COptionItem>(VT_OPTION);
    RegisterKind<CRegel>(VT_REGEL, [](const CRegel& regel) { return QuotedName(regel.m_name); });
    RegisterKind<EuLand>(VT_EULAND);
    RegisterKind<ImapMail>(VT_IMAPMAIL);
    RegisterKind<ImapFilter>(VT_IMAPFILTER);
    RegisterKind<CBankingKonto>(VT_BANKINGKONTO,
                                [](const CBankingKonto& konto) { return QuotedName(konto.GetBezeichnung()); });
    RegisterKind<CBankingItem>(VT_BANKINGITEM);
}
