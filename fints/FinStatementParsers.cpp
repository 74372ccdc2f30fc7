#include "fints/FinStatementParsers.h"

#include <atomic>

#include "fints/CamtParser.h"
#include "fints/FinStream.h"
#include "fints/Mt940Parser.h"
#include "foundation/JsonValue.h"

namespace {

// The program's own readers: the camt.052 and MT940 parsers.
class ProgramParsers : public FinStatementParsers {
public:
    bool ParseCamtDocument(const CString& xml, XJsonValue& records) override
    {
        CamtParser parser;
        if (!parser.ParseCamt052(xml))
            return false;
        for (int i = 0; i < parser.m_records.GetCount(); ++i)
            records.Append(parser.m_records.GetAt(i));
        return true;
    }

    bool ParseMt940(FinStream& statement, std::vector<FinUmsatz>& out, CString& refusal) override
    {
        std::vector<Mt940Satz> records;
        CMt940Parser parser;
        parser.Parse(statement.Bytes(), records);
        out.clear();
        refusal.Empty();
        // What would drop a turnover unseen, or cost without bound, refuses
        // the statement; other damage keeps what could be read.
        const int fehler = parser.GetFehler();
        if (fehler == CMt940Parser::FEHLER_ZU_LANG || fehler == CMt940Parser::FEHLER_BETRAG ||
            fehler == CMt940Parser::FEHLER_SALDO_BETRAG || fehler == CMt940Parser::FEHLER_TAG_GETEILT ||
            fehler == CMt940Parser::FEHLER_ZU_VIELE_UMSAETZE || fehler == CMt940Parser::FEHLER_ZU_VIELE_SALDEN) {
            refusal = parser.GetFehlerMeldung();
            return false;
        }
        out.reserve(records.size());
        for (const Mt940Satz& r : records) {
            FinUmsatz u;
            u.kind = r.m_kind;
            u.credit = r.m_credit;
            u.date = FormatDatum(r.m_date);
            u.amount = r.m_amount;
            u.balance = r.m_balance;
            u.statementNumber = r.m_statementNumber;
            u.bookingCode = r.m_bookingCode;
            u.payerAccount = r.m_payerAccount;
            u.payerBankCode = r.m_payerBankCode;
            u.currency = r.m_currency;
            u.purpose = r.m_purpose;
            u.bookingText = r.m_bookingText;
            u.payerName = r.m_payerName;
            out.push_back(std::move(u));
        }
        return !out.empty();
    }
};

std::atomic<FinStatementParsers*> g_parsers{nullptr};

} // namespace

FinStatementParsers* GetDefaultFinStatementParsers()
{
    static ProgramParsers program;
    FinStatementParsers* set = g_parsers.load();
    return set ? set : &program;
}

void SetDefaultFinStatementParsers(FinStatementParsers* parsers)
{
    g_parsers.store(parsers);
}
