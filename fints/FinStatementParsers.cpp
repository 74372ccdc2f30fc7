#include "fints/FinStatementParsers.h"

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
constexpr unsigned kMsgKeinAuszug = 29355;     // MT940 bytes that hold no statement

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

/// Nothing, a currency, or digits (a suffix): what may stand behind an
/// IBAN that names an account.
bool IsZusatz(const CString& rest)
{
    return rest.IsEmpty() || (rest.GetLength() == 3 && IsLetters(rest)) || IsDigits(rest);
}

/// \p digits with leading zeros added up to \p length, or its first
/// \p length digits when it has more.
CString Stellen(const CString& digits, int length)
{
    const int n = digits.GetLength();
    return n >= length ? digits.Left(length) : CString('0', length - n) + digits;
}

}  // namespace

bool IsAnderesKonto(const CString& genannt, const FinAuszugKonto& konto)
{
    // The account's number as ten digits: from its German IBAN, else as
    // held, with leading zeros added.
    constexpr int kStellen = 10;
    constexpr int kUnterkonto = 2;
    const CString iban = Kompakt(konto.iban);
    const CString gehalten = OhneNullen(Kompakt(konto.kontonummer));
    const bool ohneIban = !IsDeutscheIban(iban);
    const bool mitNummer = IsDigits(gehalten) && gehalten.GetLength() <= kStellen;
    CString eigene;
    if (!ohneIban)
        eigene = iban.Mid(12, kStellen);
    else if (mitNummer)
        eigene = Stellen(gehalten, kStellen);

    // What stands before a '/' (the account's bank code, another after a
    // merger, a BIC) is not compared: the number decides.
    const CString text = Kompakt(genannt);
    const int slash = text.Find('/');
    CString nummer = slash < 0 ? text : text.Mid(slash + 1);
    if (IsIbanForm(nummer)) {
        if (IsDeutscheIban(nummer.Left(22))) {
            if (!IsZusatz(nummer.Mid(22)))
                return true;
            nummer = nummer.Mid(12, kStellen);
        } else if (!iban.IsEmpty()) {
            // Another country's IBAN: only the account's own.
            return nummer.Left(iban.GetLength()) != iban || !IsZusatz(nummer.Mid(iban.GetLength()));
        } else {
            return mitNummer;   // a German account number is no other country's IBAN
        }
    } else {
        if (nummer.GetLength() > 3 && IsLetters(nummer.Right(3)))
            nummer = nummer.Left(nummer.GetLength() - 3);   // its currency
        if (!IsDigits(nummer))
            return false;   // no number to compare
    }
    if (eigene.IsEmpty())
        return false;   // nor one to compare with

    // At most ten digits name the account with leading zeros added; more
    // only when they begin with its ten (a sub-account or suffix behind
    // them). Where no IBAN tells the number whole, the held one may lack
    // the two digits of a sub-account that the bank writes behind it.
    const CString zehn = Stellen(nummer, kStellen);
    if (zehn == eigene)
        return false;
    const bool ohneUnterkonto = ohneIban && gehalten.GetLength() + kUnterkonto <= kStellen;
    return !(ohneUnterkonto &&
             zehn.Left(kStellen - kUnterkonto) == Stellen(gehalten, kStellen - kUnterkonto));
}

namespace {

// The program's own readers: the camt.052 and MT940 parsers.
class ProgramParsers : public FinStatementParsers {
public:
    bool ParseCamtDocument(std::string_view xml, const CamtRecordSink& record, std::vector<CString>& konten,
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
        if (!parser.ParseCamt052(xml, weiter, stop)) {
            if (!gestoppt && !(stop && stop->load()))
                fehler = parser.m_fehler.IsEmpty() ? LoadStringId(kMsgCamtUnlesbar) : parser.m_fehler;
            return false;
        }
        konten = std::move(parser.m_konten);
        return true;
    }

    bool ParseMt940(FinStream& statement, const FinAuszugKonto& konto, std::vector<FinUmsatz>& out,
                    CString& refusal, const std::atomic<bool>* stop) override
    {
        std::vector<Mt940Satz> records;
        CMt940Parser parser;
        parser.SetKontoPruefung([&konto](const CString& feld) { return IsAnderesKonto(feld, konto); });
        parser.SetStopFlag(stop);
        parser.Parse(statement.Bytes(), records);
        out.clear();
        refusal.Empty();
        if (parser.GetFehler() == CMt940Parser::FEHLER_GESTOPPT)
            return false;
        // The bank's statement meets the rules of a statement file: what
        // cannot be read refuses it whole, and so does another account.
        if (parser.GetFehler() != CMt940Parser::FEHLER_KEINER) {
            refusal = parser.GetFehlerMeldung();
            return false;
        }
        // Bytes that hold no statement (interim reports alone, "-" lines)
        // are no statement of nothing: the fetch point would move past them.
        if (records.empty() && statement.Bytes().find_first_not_of(" \t\r\n@") != std::string::npos) {
            refusal = LoadStringId(kMsgKeinAuszug);
            return false;
        }
        out.reserve(records.size());
        for (Mt940Satz& r : records) {
            FinUmsatz& u = out.emplace_back();
            u.kind = r.m_kind;
            u.credit = r.m_credit;
            u.date = FormatDatum(r.m_date);
            u.valuta = r.m_valuta;
            u.buchungstag = r.m_buchungstag;
            u.amount = r.m_amount;
            u.balance = r.m_balance;
            u.statementNumber = r.m_statementNumber;
            u.currency = std::move(r.m_currency);
            TakeMt940Details(r, u);
            u.mt940At = r.m_at;
        }
        return !out.empty();
    }
};

std::atomic<FinStatementParsers*> g_parsers{nullptr};

} // namespace

void TakeMt940Details(Mt940Satz& satz, FinUmsatz& u)
{
    u.bookingCode = satz.m_bookingCode;
    u.payerAccount = std::move(satz.m_payerAccount);
    u.payerBankCode = std::move(satz.m_payerBankCode);
    u.purpose = std::move(satz.m_purpose);
    u.bookingText = std::move(satz.m_bookingText);
    u.payerName = std::move(satz.m_payerName);
}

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
