#include "fints/Mt940Parser.h"

#include <cstdlib>
#include <limits>

void Mt940Satz::Clear()
{
    m_kind = KIND_NONE;
    m_credit = 1;
    m_date.Clear();
    m_amount = 0;
    m_balance = 0;
    m_statementNumber = 0;
    m_bookingCode = 0;
    m_account.Empty();
    m_bankCode.Empty();
    m_payerAccount.Empty();
    m_payerBankCode.Empty();
    m_currency.Empty();
    m_purpose.Empty();
    m_payerName.Empty();
    m_bookingText.Empty();
}

CMt940Parser::CMt940Parser() = default;

int CMt940Parser::Get()
{
    return m_pos < m_size ? static_cast<unsigned char>(m_data[m_pos++]) : -1;
}

void CMt940Parser::SetFehler(int fehler, const CString& text)
{
    if (m_fehler != FEHLER_KEINER)
        return;  // the first problem explains the rest
    m_fehler = fehler;
    m_fehlerText = text;
}

bool CMt940Parser::ReadLine(CString& line)
{
    line.Empty();
    bool any = false;
    for (;;) {
        const int c = Get();
        if (c < 0)
            return any;
        any = true;
        if (c != static_cast<unsigned char>(m_s0)) {
            line += static_cast<char>(c);
            continue;
        }
        const int c2 = Get();
        if (c2 < 0)
            return any;
        if (c2 != static_cast<unsigned char>(m_s1)) {
            line += m_s0;
            line += static_cast<char>(c2);
            continue;
        }
        // A whole separator: does a new field, a "-" line or an empty line follow?
        const size_t behind = m_pos;
        const int c3 = Get();
        if (c3 < 0)
            return any;
        if (c3 == ':') {
            std::string probe(":");
            while (probe.size() < 5) {
                const int c4 = Get();
                if (c4 < 0)
                    break;
                probe += static_cast<char>(c4);
                if (c4 == ':')
                    break;
            }
            const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
            if (probe.size() > 3 && digit(probe[1]) && digit(probe[2]) && probe.back() == ':') {
                m_pos = behind;
                return true;
            }
            line += probe.c_str();
            continue;
        }
        if (c3 == '-') {
            const int c4 = Get();
            if (c4 < 0)
                return any;
            if (c4 == static_cast<unsigned char>(m_s0)) {
                m_pos = behind;
                return true;
            }
            line += '-';
            line += static_cast<char>(c4);
            continue;
        }
        if (c3 == static_cast<unsigned char>(m_s0)) {
            // An empty line ends the field too; joining across it would
            // swallow the next statement.
            const size_t afterS0 = m_pos;
            if (Get() == static_cast<unsigned char>(m_s1)) {
                m_pos = behind;
                return true;
            }
            m_pos = afterS0;
        }
        line += static_cast<char>(c3);
    }
}

bool CMt940Parser::ReadTag(int& tag, CString& tagText, CString& value)
{
    CString line;
    for (;;) {
        if (!ReadLine(line)) {
            m_atEnd = true;
            return false;
        }
        if (line.IsEmpty() || line == "-")
            continue;
        const int second = line[0] == ':' ? line.Find(':', 1) : -1;
        if (second < 0 || second == line.GetLength() - 1) {
            SetFehler(FEHLER_ZEILE, line);
            return false;
        }
        tagText = line.Mid(1, second - 1);
        tag = std::atoi(tagText);
        value = line.Mid(second + 1);
        return true;
    }
}

bool CMt940Parser::ParseKonto(const CString& value, CString& account, CString& bankCode)
{
    const int slash = value.Find('/');
    if (slash <= 0 || slash == value.GetLength() - 1)
        return false;
    bankCode = value.Left(slash);
    account = value.Mid(slash + 1);
    account.TrimLeft('0');
    return true;
}

namespace {

int LeadingDigitCount(const CString& text, int from)
{
    int n = 0;
    while (from + n < text.GetLength() && text[from + n] >= '0' && text[from + n] <= '9')
        ++n;
    return n;
}

// YYMMDD at \p from; no date when the digits are not a date.
CDatum ReadYYMMDD(const CString& text, int from)
{
    CDatum d;
    const int v = std::atoi(text.Mid(from, 6));
    d.SetDate(v % 100, v / 100 % 100, v / 10000);
    return d;
}

bool IsCurrencyCode(const CString& text)
{
    if (text.GetLength() != 3)
        return false;
    for (const char c : text.view())
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

}  // namespace

bool CMt940Parser::ParseSaldo(const CString& value, Mt940Satz& satz)
{
    if (value.GetLength() < 3)
        return false;
    const char mark = value[0];
    const int digits = LeadingDigitCount(value, 1);
    CDatum date;
    if (digits == 6)
        date = ReadYYMMDD(value, 1);
    const CString currency = value.Mid(1 + digits, 3);
    CString amount;
    const CString rest = value.Mid(1 + digits + 3);
    for (const char c : rest.view())
        if ((c >= '0' && c <= '9') || c == ',')
            amount += c;
    int32_t balance = ParseMt940Betrag(amount);
    if (mark == 'D' || mark == 'd')
        balance = -balance;
    satz.m_kind = Mt940Satz::KIND_SALDO;
    satz.m_date = date;
    satz.m_balance = balance;
    satz.m_currency = currency;
    return true;
}

bool CMt940Parser::ParseUmsatz(const CString& value, Mt940Satz& satz)
{
    if (value.GetLength() < 10)
        return false;
    CDatum date;
    if (LeadingDigitCount(value, 0) >= 6)
        date = ReadYYMMDD(value, 0);
    int rest = 6;
    const int booking = std::atoi(value.Mid(6, 4));
    if (booking > 0) {
        const int month = booking / 100, day = booking % 100;
        int year = date.GetYear();
        if (date.GetMonth() == 1 && month == 12)
            --year;
        else if (date.GetMonth() == 12 && month == 1)
            ++year;
        CDatum bookingDate;
        if (bookingDate.SetDate(day, month, year))
            date = bookingDate;
        rest = 10;
    }
    CString text = value.Mid(rest);
    bool credit;
    bool negative;
    const char first = text[0];
    if (first == 'R' || first == 'r') {
        credit = text[1] == 'C' || text[1] == 'c';
        negative = credit;  // a reversed credit takes money out
    } else {
        credit = !(first == 'D' || first == 'd');
        negative = !credit;
    }
    int skip = 0;
    while (skip < text.GetLength() && !(text[skip] >= '0' && text[skip] <= '9') && text[skip] != ',')
        ++skip;
    text = text.Mid(skip);
    const int n = text.Find('N');
    if (n < 0)
        return false;
    const int32_t amount = ParseMt940Betrag(text.Left(n));
    satz.m_amount = negative ? -amount : amount;
    satz.m_credit = credit ? 1 : 0;
    satz.m_date = date;
    return true;
}

bool CMt940Parser::ParseDetails(const CString& value, Mt940Satz& satz)
{
    if (value.GetLength() <= 2)
        return false;
    satz.m_bookingCode = std::atoi(value.Left(3));
    CString rest = value.Mid(3);
    CString purpose, payerName, bookingText, payerAccount, payerBankCode;
    if (rest[0] != '?') {
        purpose = rest;
        purpose.Remove('\r');
    } else {
        int nummer = 0;
        CString piece;
        while (GetMt940Subfeld(rest, nummer, piece)) {
            piece.Remove('\r');
            piece.Remove('\n');
            if (nummer == 0) {
                bookingText = piece;
            } else if ((nummer >= 20 && nummer <= 29) || (nummer >= 60 && nummer <= 63)) {
                if (!purpose.IsEmpty())
                    purpose += '\n';
                purpose += piece;
            } else if (nummer == 30) {
                payerBankCode = piece;
            } else if (nummer == 31) {
                payerAccount = piece;
            } else if (nummer == 32 || nummer == 33) {
                if (!payerName.IsEmpty())
                    payerName += ' ';
                payerName += piece;
            }
        }
    }
    satz.m_purpose = purpose;
    satz.m_payerName = payerName;
    satz.m_bookingText = bookingText;
    satz.m_payerAccount = payerAccount;
    satz.m_payerBankCode = payerBankCode;
    return true;
}

int CMt940Parser::Parse(const char* data, size_t size, std::vector<Mt940Satz>& records)
{
    records.clear();
    m_data = data;
    m_size = data ? size : 0;
    m_pos = 0;
    m_s0 = '\r';
    m_s1 = '\n';
    m_atEnd = false;
    m_fehler = FEHLER_KEINER;
    m_fehlerText.Empty();
    if (m_size == 0)
        return 0;
    if (m_data[0] == '@')
        m_s0 = m_s1 = '@';

    CString account, bankCode;
    int statementNumber = 0;
    int32_t running = 0;
    bool statementOpen = false;   // an opening balance without its closing one
    bool pendingUmsatz = false;   // a turnover field still waiting for its details
    bool umsatzFeld = false;      // a turnover field (read or not) since the last record
    Mt940Satz current;
    const auto complete = [&](int kind) {
        current.m_account = account;
        current.m_bankCode = bankCode;
        current.m_statementNumber = statementNumber;
        current.m_kind = kind;
        if (kind == Mt940Satz::KIND_UMSATZ) {
            current.m_balance = running + current.m_amount;
            running = current.m_balance;
        } else {
            running = current.m_balance;
        }
        records.push_back(current);
        current.Clear();
        pendingUmsatz = false;
        umsatzFeld = false;
    };

    int tag = 0;
    CString tagText, value;
    while (ReadTag(tag, tagText, value)) {
        switch (tag) {
        case 25:
            ParseKonto(value, account, bankCode);
            break;
        case 28:
            statementNumber = std::atoi(value.Left(LeadingDigitCount(value, 0)));
            break;
        case 60:
        case 62:
            // Field 86 is optional: a turnover without it still counts.
            if (pendingUmsatz)
                complete(Mt940Satz::KIND_UMSATZ);
            if (ParseSaldo(value, current)) {
                if (!current.m_date.IsSet() || !IsCurrencyCode(current.m_currency))
                    SetFehler(FEHLER_SALDO, value);  // kept, but the statement is damaged
                complete(Mt940Satz::KIND_SALDO);
            } else {
                SetFehler(FEHLER_SALDO, value);
            }
            statementOpen = tag == 60;
            break;
        case 61:
            if (pendingUmsatz)
                complete(Mt940Satz::KIND_UMSATZ);
            umsatzFeld = true;
            if (ParseUmsatz(value, current)) {
                if (!current.m_date.IsSet())
                    SetFehler(FEHLER_UMSATZ, value);
                pendingUmsatz = true;
            } else {
                current.Clear();
                SetFehler(FEHLER_UMSATZ, value);
            }
            break;
        case 86:
            // Details without a turnover field are notes on the statement
            // (after the closing balance): no turnover of amount 0.
            if (!umsatzFeld)
                break;
            ParseDetails(value, current);
            complete(Mt940Satz::KIND_UMSATZ);
            break;
        default:
            break;  // 20, 21, 34, 13, 90 ...
        }
    }
    if (pendingUmsatz) {
        complete(Mt940Satz::KIND_UMSATZ);
        statementOpen = true;
    }
    if (m_atEnd && statementOpen)
        SetFehler(FEHLER_UNVOLLSTAENDIG, "");
    m_data = nullptr;
    m_size = 0;
    return static_cast<int>(records.size());
}

bool GetMt940Subfeld(CString& text, int& nummer, CString& value)
{
    if (text.GetLength() <= 3)
        return false;
    if (text[0] != '?') {
        value = text;
        text.Empty();
        return false;
    }
    nummer = std::atoi(text.Mid(1, 2));
    const int next = text.Find('?', 1);
    if (next > 0 && next < text.GetLength() - 1) {
        value = text.Mid(3, next - 3);
        text = text.Mid(next);
        return true;
    }
    value = text.Mid(3);
    text.Empty();
    return true;
}

int32_t ParseMt940Betrag(const char* text)
{
    const CString t(text);
    if (t.IsEmpty())
        return 0;
    const int comma = t.Find(',');
    const CString whole = comma < 0 ? t : t.Left(comma);
    CString fraction = comma < 0 ? CString() : t.Mid(comma + 1, 2);
    if (fraction.IsEmpty())
        fraction = "00";
    else if (fraction.GetLength() == 1)
        fraction += '0';
    const long long value = std::atoll(whole) * 100 + std::atoll(fraction);
    if (whole.GetLength() > 12 || value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(value);
}
