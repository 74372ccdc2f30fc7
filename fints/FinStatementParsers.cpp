#include "fints/FinStatementParsers.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

#include "fints/CamtParser.h"
#include "fints/FinStream.h"
#include "fints/Mt940Parser.h"
#include "foundation/Datum.h"
#include "foundation/JsonValue.h"
#include "foundation/Translate.h"

namespace {

constexpr unsigned kMsgCamtUnlesbar = 29382;   // a document that does not read

bool IsDigits(const CString& text)
{
    return !text.IsEmpty() && text.view().find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsLetters(const CString& text)
{
    for (const char c : text.view())
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return !text.IsEmpty();
}

/// \p text without blanks and tabs, in capitals.
CString Kompakt(const CString& text)
{
    CString out = text;
    out.Remove(' ');
    out.Remove('\t');
    out.MakeUpper();
    return out;
}

/// Two letters, two check digits, then letters and digits: an IBAN, perhaps
/// with a currency behind it.
bool IsIbanForm(const CString& text)
{
    const int n = text.GetLength();
    if (n < 15 || n > 37 || !IsLetters(text.Left(2)) || !IsDigits(text.Mid(2, 2)))
        return false;
    for (const char c : text.view())
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

CString OhneNullen(CString digits)
{
    digits.TrimLeft('0');
    return digits;
}

/// "DE", two check digits, the bank code (8) and the account number (10).
bool IsDeutscheIban(const CString& text)
{
    return text.GetLength() == 22 && text.Left(2) == "DE" && IsDigits(text.Mid(2));
}

}  // namespace

bool IsAnderesKonto(const CString& genannt, const FinAuszugKonto& konto)
{
    const CString text = Kompakt(genannt);
    const int slash = text.Find('/');
    CString bank = slash < 0 ? CString() : text.Left(slash);
    CString nummer = slash < 0 ? text : text.Mid(slash + 1);
    const CString iban = Kompakt(konto.iban);
    if (IsIbanForm(nummer)) {
        // The account's IBAN, perhaps with its currency or a suffix of digits.
        if (!iban.IsEmpty()) {
            const CString rest = nummer.Left(iban.GetLength()) == iban ? nummer.Mid(iban.GetLength()) : nummer;
            return !(rest.IsEmpty() || (rest.GetLength() == 3 && IsLetters(rest)) || IsDigits(rest));
        }
        // Without it, a German IBAN names a bank code and an account number.
        if (!IsDeutscheIban(nummer.Left(22)))
            return false;
        bank = nummer.Mid(4, 8);
        nummer = nummer.Mid(12, 10);
    } else if (slash < 0) {
        return false;   // a number alone says not which bank's it is
    }
    // The account's bank codes and numbers: as held, and as its IBAN holds them.
    std::vector<CString> banken, nummern;
    for (const CString& blz : konto.bankleitzahlen)
        if (blz.GetLength() == 8 && IsDigits(blz))
            banken.push_back(blz);
    if (const CString eigene = Kompakt(konto.kontonummer); IsDigits(eigene))
        nummern.push_back(OhneNullen(eigene));
    if (IsDeutscheIban(iban)) {
        banken.push_back(iban.Mid(4, 8));
        nummern.push_back(OhneNullen(iban.Mid(12, 10)));
    }
    // Only a bank code of the account is compared: a BIC, or another bank
    // code (one the bank took over), may name this account's number.
    if (std::find(banken.begin(), banken.end(), bank) == banken.end())
        return false;
    if (nummer.GetLength() > 3 && IsLetters(nummer.Right(3)))
        nummer = nummer.Left(nummer.GetLength() - 3);   // its currency
    if (!IsDigits(nummer))
        return false;
    // More than ten digits are an account number with more behind it (a
    // sub-account, a suffix), and a number that begins with the account's
    // is one with its sub-account: neither names another account. Nor does
    // the account's number without the two digits of its sub-account, as
    // the account's IBAN may hold them and the bank leave them out.
    nummer = OhneNullen(nummer);
    if (nummer.GetLength() > 10)
        return false;
    constexpr int kUnterkonto = 2;
    bool bekannt = false;
    for (const CString& eigene : nummern) {
        if (eigene.IsEmpty())
            continue;
        if (nummer.Left(eigene.GetLength()) == eigene)
            return false;
        if (!nummer.IsEmpty() && eigene.GetLength() - nummer.GetLength() <= kUnterkonto &&
            eigene.Left(nummer.GetLength()) == nummer)
            return false;
        bekannt = true;
    }
    return bekannt;
}

namespace {

// The program's own readers: the camt.052 and MT940 parsers.
class ProgramParsers : public FinStatementParsers {
public:
    bool ParseCamtDocument(const CString& xml, const CamtRecordSink& record, std::vector<CString>& konten,
                           CString& fehler, const std::atomic<bool>* stop) override
    {
        CamtParser parser;
        konten.clear();
        fehler.Empty();
        bool gestoppt = false;
        const auto weiter = [&](XJsonValue& r) {
            gestoppt = !record(r);
            return !gestoppt;
        };
        if (!parser.ParseCamt052(xml.view(), weiter, stop)) {
            if (!gestoppt && !(stop && stop->load()))
                fehler = parser.m_fehler.IsEmpty() ? LoadStringId(kMsgCamtUnlesbar) : parser.m_fehler;
            return false;
        }
        konten = std::move(parser.m_konten);
        return true;
    }

    bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& out,
                    CString& refusal) override
    {
        std::vector<Mt940Satz> records;
        CMt940Parser parser;
        parser.SetKontoPruefung([&konto](const CString& feld) { return IsAnderesKonto(feld, konto); });
        parser.Parse(statement.Bytes(), records);
        out.clear();
        refusal.Empty();
        // The bank's statement meets the rules of a statement file: what
        // cannot be read refuses it whole, and so does another account.
        if (parser.GetFehler() != CMt940Parser::FEHLER_KEINER) {
            refusal = parser.GetFehlerMeldung();
            return false;
        }
        out.reserve(records.size());
        for (Mt940Satz& r : records) {
            FinUmsatz& u = out.emplace_back();
            u.kind = r.m_kind;
            u.credit = r.m_credit;
            u.date = FormatDatum(r.m_date);
            u.amount = r.m_amount;
            u.balance = r.m_balance;
            u.statementNumber = r.m_statementNumber;
            u.bookingCode = r.m_bookingCode;
            u.payerAccount = std::move(r.m_payerAccount);
            u.payerBankCode = std::move(r.m_payerBankCode);
            u.currency = std::move(r.m_currency);
            u.purpose = std::move(r.m_purpose);
            u.bookingText = std::move(r.m_bookingText);
            u.payerName = std::move(r.m_payerName);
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
