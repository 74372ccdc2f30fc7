#include "fints/Mt940Parser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/Translate.h"

namespace {

// The reasons a statement is not read whole ("%s": the value quoted).
constexpr unsigned kMt940MsgFeld = 29952;         // a line that is no field
constexpr unsigned kMt940MsgSaldo = 29953;
constexpr unsigned kMt940MsgUmsatz = 29954;
constexpr unsigned kMt940MsgEnde = 29955;         // no value: the file is cut short
constexpr unsigned kMt940MsgZeile = 29957;        // "Zeile %d: %s"
constexpr unsigned kMt940MsgBetrag = 29958;
constexpr unsigned kMt940MsgOhneSaldo = 29959;
constexpr unsigned kMt940MsgSaldoBetrag = 29310;  // the running balance after a turnover
constexpr unsigned kMt940MsgZuLang = 29311;       // a line or field beyond the cap
constexpr unsigned kMt940MsgZuVieleUmsaetze = 29331;  // more turnovers than kMaxUmsaetze
constexpr unsigned kMt940MsgZuVieleSalden = 29332;    // more balances than that
constexpr unsigned kMt940MsgAnderesKonto = 29380;     // field 25 names another account than the one fetched
constexpr unsigned kMt940MsgMarke = 29358;            // "%s": the bytes of a UTF-8 byte-order mark cut short

bool IsMt940Ziffer(char c)
{
    return c >= '0' && c <= '9';
}

/// How many bytes of a UTF-8 byte-order mark cut short \p line begins with,
/// before a field or alone: EF BB without its BF (2), EF without its BB
/// (1); 0 for none.
size_t Mt940MarkeGekuerzt(std::string_view line)
{
    const size_t n = line.starts_with("\xEF\xBB") ? 2 : line.starts_with("\xEF") ? 1 : 0;
    return n > 0 && (line.size() == n || line[n] == ':') ? n : 0;
}

}  // namespace

bool IsMt940AuszugTag(int tag)
{
    switch (tag) {
    case 13: case 20: case 21: case 25: case 28: case 34: case 60: case 61: case 62: case 64: case 65: case 86:
    case 90:
        return true;
    default:
        return false;
    }
}

namespace {

/// The fields of a statement's head, from its ":20:" to its opening
/// balance (an interim report's to its first turnover). Their numbers are
/// also the minutes and seconds of a time, which a text may wrap before.
bool IsMt940KopfTag(int tag)
{
    switch (tag) {
    case 13: case 20: case 21: case 25: case 28: case 34:
        return true;
    default:
        return false;
    }
}

/// The fields before which some banks write a stray end mark inside a
/// statement, "-:61:" or a line "-" above ":61:": a turnover, its details
/// and the closing balance.
bool IsMt940StrichFeld(int tag)
{
    return tag == 61 || tag == 62 || tag == 86;
}

}  // namespace

bool IsMt940TagAnfang(std::string_view zeile)
{
    if (zeile.empty() || zeile.size() > 4 || zeile[0] != ':')
        return false;
    for (size_t i = 1; i < zeile.size(); ++i)
        if (i < 3 ? !IsMt940Ziffer(zeile[i]) : zeile[i] < 'A' || zeile[i] > 'Z')
            return false;
    return true;
}

namespace {

/// The length of a balance's value at the front of \p text (mark, date,
/// currency, amount: "C250329EUR2767,23"); 0 when it holds none.
size_t GetSaldoLaenge(std::string_view text)
{
    if (text.size() < 11 || (text[0] != 'C' && text[0] != 'D'))
        return 0;
    for (size_t i = 1; i < 7; ++i)
        if (!IsMt940Ziffer(text[i]))
            return 0;
    for (size_t i = 7; i < 10; ++i)
        if (text[i] < 'A' || text[i] > 'Z')
            return 0;
    size_t n = 10;
    while (n < text.size() && (IsMt940Ziffer(text[n]) || text[n] == ','))
        ++n;
    return n > 10 ? n : 0;
}

}  // namespace

void Mt940Satz::Clear()
{
    m_kind = KIND_NONE;
    m_credit = 1;
    m_date.Clear();
    m_valuta = false;
    m_buchungstag.Clear();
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
    m_at = 0;
}

CMt940Parser::CMt940Parser() = default;

int CMt940Parser::Get()
{
    return m_pos < m_size ? static_cast<unsigned char>(m_data[m_pos++]) : -1;
}

void CMt940Parser::SetFehler(int fehler, const CString& text, size_t offset)
{
    // The first problem explains the rest; but one that ends the parse
    // before the stream's end (a cut tag, a record beyond the limit) comes
    // first, so that no reader takes what was read up to it as the whole.
    const auto endet = [](int f) {
        return f == FEHLER_TAG_GETEILT || f == FEHLER_ZU_VIELE_UMSAETZE || f == FEHLER_ZU_VIELE_SALDEN;
    };
    if (m_fehler != FEHLER_KEINER && (endet(m_fehler) || !endet(fehler)))
        return;
    m_fehler = fehler;
    m_fehlerText = text;
    m_fehlerZeile = LineAt(offset);
}

int CMt940Parser::LineAt(size_t offset) const
{
    // Every CR of the stream read ends a line.
    offset = std::min(offset, m_size);
    return 1 + int(std::count(m_data, m_data + offset, '\r'));
}

size_t CMt940Parser::BlankLineEnd(size_t from) const
{
    if (from >= m_size)
        return std::string::npos;
    size_t p = from;
    while (p < m_size && (m_data[p] == ' ' || m_data[p] == '\t'))
        ++p;
    if (p == m_size)
        return m_size;
    if (SeparatorAt(p))
        return p + 2;
    return std::string::npos;
}

std::string_view CMt940Parser::LineStart(size_t at) const
{
    size_t n = 0;
    while (n < 5 && at + n < m_size && m_data[at + n] != '\r')
        ++n;
    return std::string_view(m_data + at, n);
}

int CMt940Parser::TagAt(size_t at, bool* buchstabe) const
{
    // As IsMt940Feldanfang and GetMt940Tag on the line's first bytes, without
    // taking them apart: it runs for every line of a statement.
    const char* p = m_data + at;
    if (at + 3 >= m_size || p[0] != ':' || !IsMt940Ziffer(p[1]) || !IsMt940Ziffer(p[2]))
        return -1;
    const int nummer = (p[1] - '0') * 10 + (p[2] - '0');
    if (buchstabe)
        *buchstabe = p[3] != ':';
    if (p[3] == ':')
        return nummer;
    if (p[3] == '\r' || at + 4 >= m_size || p[4] != ':')
        return -1;
    return p[3] >= 'A' && p[3] <= 'Z' && nummer != 61 && nummer != 86 ? nummer : -2;
}

size_t CMt940Parser::LineStop(size_t at) const
{
    if (at >= m_size)
        return m_size;
    const void* cr = std::memchr(m_data + at, '\r', m_size - at);
    return cr ? size_t(static_cast<const char*>(cr) - m_data) : m_size;
}

size_t CMt940Parser::LineEnd(size_t at) const
{
    return std::min(LineStop(at) + 2, m_size);
}

bool CMt940Parser::IsStrich(size_t at) const
{
    if (at >= m_size || m_data[at] != '-')
        return false;
    return at + 1 == m_size || m_data[at + 1] == '\r' || IsStrichVorKopf(at) || IsStrichVorFeld(at);
}

bool CMt940Parser::IsStrichVorFeld(size_t at) const
{
    return at < m_size && m_data[at] == '-' && IsMt940StrichFeld(TagAt(at + 1));
}

bool CMt940Parser::IsStrichVorKopf(size_t at) const
{
    return at + 5 <= m_size && m_data[at] == '-' && std::memcmp(m_data + at + 1, ":20:", 4) == 0;
}

CMt940Parser::Schnitt CMt940Parser::TagSchnitt(size_t at) const
{
    Schnitt s;
    const std::string_view zeile = LineStart(at);
    if (zeile.size() > 4 || !SeparatorAt(at + zeile.size()) || !IsMt940TagAnfang(zeile))
        return s;
    s.below = at + zeile.size() + 2;
    // Below it a field, "-", an empty line or nothing: it was the text's
    // last line (":" of "Kunde:" or of a time).
    const std::string_view darunter = LineStart(s.below);
    if (s.below >= m_size || IsStrich(s.below) || BlankLineEnd(s.below) != std::string::npos ||
        IsMt940Feldanfang(darunter, '\r'))
        return s;
    s.tag = GetMt940TagSchnitt(zeile, darunter, darunter.size() < 5, &s.buchstabe);
    s.art = s.tag >= 0 ? Schnitt::TAG : s.tag == -3 ? Schnitt::KAPUTT : Schnitt::OFFEN;
    return s;
}

bool CMt940Parser::FeldAn(size_t at, int& tag, bool& buchstabe, size_t& next) const
{
    if (tag = TagAt(at, &buchstabe); tag != -1) {
        next = LineEnd(at);
        return tag >= 0;
    }
    const Schnitt s = TagSchnitt(at);
    if (s.art != Schnitt::TAG)
        return false;
    tag = s.tag;
    buchstabe = s.buchstabe;
    next = LineEnd(s.below);
    return true;
}

bool CMt940Parser::IsKopf(size_t at) const
{
    // A head is a few lines; eight are more than any head has.
    int tag = -1;
    bool buchstabe = false;
    size_t next = 0;
    for (int n = 0; n < 8 && FeldAn(at, tag, buchstabe, next); ++n, at = next) {
        if (tag == 60)
            return n > 0;
        if (!IsMt940KopfTag(tag))
            return false;
        if (buchstabe)
            return true;
    }
    return false;
}

bool CMt940Parser::IsText(size_t at, int feld) const
{
    const char c = m_data[at];
    if (c != ':' && c != '-' && c != ' ' && c != '\t' && c != '\r')
        return true;    // no field, no end mark, no empty line
    if (BlankLineEnd(at) != std::string::npos)
        return false;   // an empty line ends every field
    if (c == '-') {
        // Marks before a field, as the field is: "-:61:" ends the text, and
        // so does "--:61:", which is refused where it stands.
        size_t hinter = at;
        while (hinter < m_size && m_data[hinter] == '-')
            ++hinter;
        if (hinter < m_size && m_data[hinter] == ':')
            return IsText(hinter, feld);
        if (hinter > at + 1 || (at + 1 < m_size && m_data[at + 1] != '\r'))
            return true;             // "-12-01...", "--"
        // "-" alone: the end mark where the statement may end below it. In
        // details it is their last character where anything else follows
        // ("Miete 500,-" before "?21..." or ":62F:"); below a turnover
        // field it is an end mark before a turnover, its details or a
        // balance, as some banks write one there.
        const size_t below = LineEnd(at);
        if (below >= m_size || BlankLineEnd(below) != std::string::npos || IsKopf(below))
            return false;
        if (feld == 86)
            return true;
        int tag = -1;
        bool buchstabe = false;
        size_t next = 0;
        return !(FeldAn(below, tag, buchstabe, next) && IsMt940StrichFeld(tag));
    }
    int tag = TagAt(at);
    if (tag == -2)
        return false;   // a tag that is none (":061:"): refused where it stands
    if (tag == -1) {
        const Schnitt s = TagSchnitt(at);
        if (s.art == Schnitt::KAPUTT)
            return false;
        if (s.art != Schnitt::TAG)
            return true;    // text, a line ":12" at its end too
        tag = s.tag;
    }
    // A head's field stands only in a head; a balance, turnover or details
    // field wherever it stands; any other tag (":26:37") is text.
    if (IsMt940KopfTag(tag))
        return !IsKopf(at);
    return !IsMt940AuszugTag(tag);
}

bool CMt940Parser::ReadLine(CString& line)
{
    line.Empty();
    m_textStart = m_pos;
    m_ersteZeile = -1;
    m_schnittKaputt = false;
    // A line of blanks or tabs alone is an empty line, skipped on its own:
    // joined, it would hide a tag cut below it.
    if (const size_t end = BlankLineEnd(m_pos); end != std::string::npos) {
        m_pos = end;
        return true;
    }
    // The end mark with the next statement's ":20:" behind it, as a page
    // ended without a line end and the next began, or with a turnover, its
    // details or a balance behind it: a field of its own, which the
    // statement passes over or refuses.
    if (IsStrichVorKopf(m_pos) || IsStrichVorFeld(m_pos)) {
        line = "-";
        ++m_pos;
        return true;
    }
    bool any = false;
    // The field's tag: a tag cut by a line end (":" and "86:..." below it)
    // is the tag the two lines make, and the field goes on in the line below.
    int feld = TagAt(m_pos);
    const Schnitt schnitt = feld == -1 ? TagSchnitt(m_pos) : Schnitt();
    if (schnitt.art != Schnitt::KEINER) {
        line.Append(m_data + m_pos, int(schnitt.below - 2 - m_pos));
        m_pos = schnitt.below;
        any = true;
        if (schnitt.art != Schnitt::TAG || !IsMt940AuszugTag(schnitt.tag)) {
            m_schnittKaputt = true;
            return true;
        }
        feld = schnitt.tag;
    }
    if (feld == 62 || feld == 64 || feld == 65) {
        // A balance directly followed by the next statement's ":20:" (a
        // page ended after it without a line end) ends there.
        const size_t stop = LineStop(m_pos);
        const size_t from = m_pos + (schnitt.art == Schnitt::TAG ? 0 : 1);
        const void* colon = from < stop ? std::memchr(m_data + from, ':', stop - from) : nullptr;
        if (colon) {
            const size_t value = size_t(static_cast<const char*>(colon) - m_data) + 1;
            const size_t ende = value + GetSaldoLaenge(std::string_view(m_data + value, stop - value));
            if (ende > value && ende + 4 <= stop && std::memcmp(m_data + ende, ":20:", 4) == 0) {
                line.Append(m_data + m_pos, int(ende - m_pos));
                m_pos = ende;
                return true;
            }
        }
    }
    // A turnover's or details' text may hold lines that look like fields:
    // what may stand there tells them apart.
    const bool text = feld == 61 || feld == 86;
    for (;;) {
        if (static_cast<size_t>(line.GetLength()) > kMaxZeile) {
            // Continuation lines joined beyond the cap: the rest is not read.
            m_zuLang = true;
            m_pos = m_size;
            return true;
        }
        const int c = Get();
        if (c < 0)
            return any;
        any = true;
        if (c != '\r') {
            // The bytes up to the next line end go in at once, no more than
            // one beyond the cap.
            const char* from = m_data + m_pos - 1;
            const size_t most = std::min(m_size - (m_pos - 1), kMaxZeile + 1 - size_t(line.GetLength()));
            const void* cr = std::memchr(from, '\r', most);
            const size_t n = cr ? size_t(static_cast<const char*>(cr) - from) : most;
            line.Append(from, int(n));
            m_pos += n - 1;
            continue;
        }
        // Every CR of the stream read ends a line.
        ++m_pos;
        // Does a new field follow (its tag whole or cut by a line end), a
        // "-" line or an empty line (one of blanks or tabs alone too)?
        // Joining across it would swallow a turnover, the next statement or
        // a tag cut below it.
        const size_t behind = m_pos;
        if (behind >= m_size)
            return any;
        if (text ? !IsText(behind, feld)
                 : TagAt(behind) != -1 || TagSchnitt(behind).art != Schnitt::KEINER ||
                       IsStrich(behind) || BlankLineEnd(behind) != std::string::npos)
            return true;
        // The next line is joined: the text begins there when none came
        // before it, else its first line ends here.
        if (line.IsEmpty())
            m_textStart = behind;
        else if (m_ersteZeile < 0)
            m_ersteZeile = line.GetLength();
    }
}

bool CMt940Parser::ReadTag(int& tag, CString& tagText, CString& value)
{
    CString line;
    m_strich = std::string::npos;
    for (;;) {
        m_fieldStart = m_pos;
        if (!ReadLine(line)) {
            m_atEnd = true;
            return false;
        }
        if (m_zuLang) {
            SetFehler(FEHLER_ZU_LANG, line.Left(60), m_fieldStart);
            return false;
        }
        if (m_schnittKaputt) {
            SetFehler(FEHLER_TAG_GETEILT, line, m_fieldStart);
            return false;
        }
        if (line == "-")
            m_strich = m_fieldStart;
        if (line.IsEmpty() || line == "-")
            continue;
        const int second = line[0] == ':' ? line.Find(':', 1) : -1;
        if (second > 0 && m_ersteZeile >= 0 && m_ersteZeile <= second) {
            // A tag over lines that no cut tag explains (":6 " and "1:..."):
            // no field, and a reader that counts by lines would miss it.
            SetFehler(FEHLER_TAG_GETEILT, line.Left(m_ersteZeile), m_textStart);
            return false;
        }
        // What a file or transfer that lost the last bytes of a UTF-8 mark
        // left before the first field (a whole mark the file import passes
        // over).
        if (Mt940MarkeGekuerzt(line.view()) > 0) {
            SetFehler(FEHLER_MARKE, line, m_fieldStart);
            return false;
        }
        if (second < 0 || second == line.GetLength() - 1) {
            SetFehler(FEHLER_ZEILE, line, m_fieldStart);
            return false;
        }
        tagText = line.Mid(1, second - 1);
        tag = GetMt940Tag(tagText.view());
        if (tag < 0) {
            SetFehler(FEHLER_ZEILE, line, m_fieldStart);
            return false;
        }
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

bool CMt940Parser::ParseSaldo(const CString& value, Mt940Satz& satz, bool* outOfRange)
{
    if (value.GetLength() < 3)
        return false;
    const char mark = value[0];
    const int digits = LeadingDigitCount(value, 1);
    CDatum date;
    if (digits == 6)
        date = ReadYYMMDD(value, 1);
    const CString currency = value.Mid(1 + digits, 3);
    CString amount = value.Mid(1 + digits + 3);
    amount.Trim(' ');
    int32_t balance = 0;
    if (!ParseMt940Betrag(amount, balance, ',', outOfRange))
        return false;
    if (mark == 'D' || mark == 'd')
        balance = -balance;
    satz.m_kind = Mt940Satz::KIND_SALDO;
    satz.m_date = date;
    satz.m_balance = balance;
    satz.m_currency = currency;
    return true;
}

bool CMt940Parser::ParseUmsatz(const CString& value, Mt940Satz& satz, bool* outOfRange)
{
    if (value.GetLength() < 10)
        return false;
    CDatum date;
    if (LeadingDigitCount(value, 0) >= 6)
        date = ReadYYMMDD(value, 0);
    // The entry date: four digits, or four blanks standing for none.
    int rest = 6;
    bool gebucht = false;
    const CString entry = value.Mid(6, 4);
    if (LeadingDigitCount(value, 6) >= 4) {
        const int booking = std::atoi(entry);
        const int month = booking / 100, day = booking % 100;
        int year = date.GetYear();
        if (date.GetMonth() == 1 && month == 12)
            --year;
        else if (date.GetMonth() == 12 && month == 1)
            ++year;
        CDatum bookingDate;
        if (booking > 0 && bookingDate.SetDate(day, month, year)) {
            date = bookingDate;
            gebucht = true;
        }
        rest = 10;
    } else if (entry == "    ") {
        rest = 10;
    }
    CString text = value.Mid(rest);
    text.TrimLeft(' ');
    if (text.GetLength() < 2)
        return false;
    // The mark: C, D, RC or RD; anything else is no turnover.
    bool credit;
    bool negative;
    const char first = char(text[0] | 0x20), second = char(text[1] | 0x20);
    if (first == 'r' && (second == 'c' || second == 'd')) {
        credit = second == 'c';
        negative = credit;  // a reversed credit takes money out
        text = text.Mid(2);
    } else if (first == 'c' || first == 'd') {
        credit = first == 'c';
        negative = !credit;
        text = text.Mid(1);
    } else {
        return false;
    }
    // An optional funds code (a letter) stands before the amount.
    if (!text.IsEmpty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
        text = text.Mid(1);
    const int n = text.Find('N');
    if (n < 0)
        return false;
    int32_t amount = 0;
    if (!ParseMt940Betrag(text.Left(n), amount, ',', outOfRange))
        return false;
    satz.m_amount = negative ? -amount : amount;
    satz.m_credit = credit ? 1 : 0;
    satz.m_date = date;
    satz.m_valuta = !gebucht;
    return true;
}

bool CMt940Parser::ParseDetails(const CString& value, Mt940Satz& satz)
{
    if (value.GetLength() <= 2)
        return false;
    // Structured details begin with the transaction code and a subfield;
    // free text is the purpose as it stands, its first characters included.
    const bool structured = LeadingDigitCount(value, 0) == 3 && value.GetLength() > 3 && value[3] == '?';
    satz.m_bookingCode = structured ? std::atoi(value.Left(3)) : 0;
    CString rest = structured ? value.Mid(3) : value;
    CString purpose, payerName, bookingText, payerAccount, payerBankCode;
    if (!structured) {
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

namespace {

}  // namespace

std::string GetMt940MitCrLf(const char* data, size_t size, std::vector<size_t>* stellen)
{
    size_t k = 0;   // the next of the places to be told
    // The places up to \p bis, where the bytes from \p von go in as they
    // stand from where the result stands now; one inside bytes that went
    // another way is where what they made ends.
    const auto sagen = [&](std::string& out, size_t von, size_t bis) {
        for (; stellen && k < stellen->size() && (*stellen)[k] < bis; ++k)
            (*stellen)[k] = out.size() + ((*stellen)[k] >= von ? (*stellen)[k] - von : 0);
    };
    // The bytes that go in as they stand: no control byte, no '@'.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 256; ++c)
            plain[size_t(c)] = c != '@';
        return plain;
    }();
    std::string out;
    out.reserve(size + size / 32 + 2);
    for (size_t i = 0; i < size; ++i) {
        // A run of plain bytes goes in as it stands.
        size_t plain = i;
        while (plain < size && kPlain[static_cast<unsigned char>(data[plain])])
            ++plain;
        sagen(out, i, plain + 1);
        out.append(data + i, plain - i);
        if ((i = plain) == size)
            break;
        const char c = data[i];
        if (c == '@') {
            if (i + 1 == size || data[i + 1] != '@') {
                out += c;
                continue;
            }
            out += "\r\n";
            size_t j = i + 2;
            while (j < size && data[j] == '\r')
                ++j;
            i = j < size && data[j] == '\n' ? j : j - 1;
            continue;
        }
        if (c == '\r' && (i + 1 == size || data[i + 1] != '\n'))
            continue;
        if (c == '\n' && (i == 0 || data[i - 1] != '\r'))
            out += '\r';
        const bool control = c != '\r' && c != '\n';
        out += control ? ' ' : c;
    }
    sagen(out, size, std::numeric_limits<size_t>::max());
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0)
        out += "\r\n";
    return out;
}

bool CMt940Parser::Gestoppt(std::vector<Mt940Satz>& records)
{
    if (!m_stop || !m_stop->load(std::memory_order_relaxed))
        return false;
    records.clear();
    m_fehler = FEHLER_GESTOPPT;
    m_fehlerText.Empty();
    m_fehlerZeile = 0;
    m_zwischenberichte = 0;
    m_data = nullptr;
    m_size = 0;
    m_buffer.clear();
    return true;
}

int CMt940Parser::Parse(const char* data, size_t size, std::vector<Mt940Satz>& records)
{
    // A line beyond the cap is found before the stream is copied or read;
    // with a stop flag the stream is watched in pieces, the flag looked at
    // before each.
    CMt940Zeilenpruefung pruefung;
    const size_t stueck = m_stop ? kStopBytes : size;
    for (size_t at = 0; data && at < size; at += stueck) {
        if (Gestoppt(records))
            return 0;
        pruefung.Add(data + at, std::min(stueck, size - at));
    }
    return Parse(data, size, pruefung, records);
}

int CMt940Parser::Parse(const char* data, size_t size, const CMt940Zeilenpruefung& pruefung,
                        std::vector<Mt940Satz>& records)
{
    records.clear();
    m_data = data;
    m_size = data ? size : 0;
    m_pos = 0;
    m_atEnd = false;
    m_zuLang = false;
    m_fehler = FEHLER_KEINER;
    m_fehlerText.Empty();
    m_fehlerZeile = 0;
    m_zwischenberichte = 0;
    if (m_size == 0)
        return 0;
    if (pruefung.IsZuLang()) {
        m_fehler = FEHLER_ZU_LANG;
        m_fehlerText = CString(m_data + pruefung.GetZeilenStart(), std::min<size_t>(60, m_size - pruefung.GetZeilenStart()));
        m_fehlerZeile = pruefung.GetZeile();
        m_data = nullptr;
        m_size = 0;
        return 0;
    }
    if (Gestoppt(records))
        return 0;
    // Room for the records the lines promise, so that they are not moved
    // as the list grows (the limit bounds it).
    records.reserve(size_t(std::min(pruefung.GetUmsatzfelder(), kMaxUmsaetze + 1)) +
                    size_t(std::min(pruefung.GetSaldofelder(), kMaxUmsaetze + 1)));
    m_buffer = GetMt940MitCrLf(m_data, m_size);
    m_data = m_buffer.data();
    m_size = m_buffer.size();
    if (Gestoppt(records))
        return 0;

    CString account, bankCode;
    int statementNumber = 0;
    // Each amount fits 32 bits, their sum need not: it is kept in 64.
    int64_t running = 0;
    bool opened = false;          // the statement's opening balance was read
    bool statementOpen = false;   // an opening balance without its closing one
    bool pendingUmsatz = false;   // a turnover field still waiting for its details
    bool umsatzFeld = false;      // a turnover field (read or not) since the last record
    // Where the statement being read begins among the records: an interim
    // report's are dropped again.
    size_t blockStart = 0;
    bool interim = false;
    bool ohneSaldo = false;       // a turnover came before the opening balance
    CString ohneSaldoText;
    size_t ohneSaldoAt = 0;
    int tag = 0;
    CString tagText, value;       // of the field being read
    CString umsatzText;           // the turnover field of the current record
    size_t umsatzAt = 0;
    // The records made so far, whether kept or not: the one beyond the
    // limit ends the parse before it is held.
    int umsaetze = 0, salden = 0;
    bool genug = false;
    // Of the statement being read: a field of it was read, a balance of it,
    // and whether the field before was a turnover's details.
    bool felder = false;
    bool mitSaldo = false;
    bool details = false;
    Mt940Satz current;
    const auto complete = [&](int kind) {
        if (genug)
            return;
        const bool umsatz = kind == Mt940Satz::KIND_UMSATZ;
        if (++(umsatz ? umsaetze : salden) > kMaxUmsaetze) {
            if (umsatz)
                SetFehler(FEHLER_ZU_VIELE_UMSAETZE, umsatzText, umsatzAt);
            else
                SetFehler(FEHLER_ZU_VIELE_SALDEN, value, m_fieldStart);
            genug = true;
            current.Clear();
            pendingUmsatz = false;
            umsatzFeld = false;
            return;
        }
        current.m_account = account;
        current.m_bankCode = bankCode;
        current.m_statementNumber = statementNumber;
        current.m_kind = kind;
        current.m_at = umsatz ? umsatzAt : m_fieldStart;
        bool keep = true;
        if (kind == Mt940Satz::KIND_UMSATZ) {
            running += current.m_amount;
            if (running < std::numeric_limits<int32_t>::min() || running > std::numeric_limits<int32_t>::max()) {
                // A balance the program cannot hold: refused as an amount is.
                SetFehler(FEHLER_SALDO_BETRAG, umsatzText, umsatzAt);
                keep = false;
            } else {
                current.m_balance = static_cast<int32_t>(running);
            }
        } else {
            running = current.m_balance;
        }
        if (keep)
            records.push_back(std::move(current));
        current.Clear();
        pendingUmsatz = false;
        umsatzFeld = false;
    };
    const auto endStatement = [&]() {
        if (pendingUmsatz) {
            complete(Mt940Satz::KIND_UMSATZ);
            if (!interim)
                statementOpen = true;
        }
        if (interim) {
            ++m_zwischenberichte;
            statementOpen = false;
            records.erase(records.begin() + std::ptrdiff_t(blockStart), records.end());
        } else if (ohneSaldo) {
            SetFehler(FEHLER_OHNE_SALDO, ohneSaldoText, ohneSaldoAt);
        }
        blockStart = records.size();
        interim = false;
        ohneSaldo = false;
        opened = false;
    };
    const auto amountError = [&](bool outOfRange, int fehler, const CString& value) {
        SetFehler(outOfRange ? FEHLER_BETRAG : fehler, value, m_fieldStart);
    };

    // Of the statement (or its part from an intermediate opening balance)
    // being read: where its turnovers begin among the records, and the day
    // of its opening balance.
    size_t auszugVon = 0;
    CDatum eroeffnet;
    // At its closing balance of day \p schluss: the day the bank booked
    // each of its turnovers dated by its value date.
    const auto buchungstage = [&](const CDatum& schluss) {
        if (!schluss.IsSet())
            return;
        bool mehrereTage = false;
        CDatum erster;
        for (size_t i = auszugVon; i < records.size(); ++i) {
            const Mt940Satz& r = records[i];
            if (r.m_kind != Mt940Satz::KIND_UMSATZ || r.m_valuta || !r.m_date.IsSet())
                continue;
            mehrereTage = mehrereTage || r.m_date != schluss;
            if (!erster.IsSet() || r.m_date < erster)
                erster = r.m_date;
        }
        CDatum tag = schluss;
        if (mehrereTage) {
            if (eroeffnet.IsSet() && eroeffnet < schluss) {
                CDatum danach = eroeffnet.GetClamped();
                danach.AddDays(1);
                if (danach < erster)
                    erster = danach.GetClamped();
            }
            if (erster < tag)
                tag = erster;
        }
        for (size_t i = auszugVon; i < records.size(); ++i)
            if (records[i].m_kind == Mt940Satz::KIND_UMSATZ && records[i].m_valuta)
                records[i].m_buchungstag = tag;
    };

    // Where the field read last begins: a statement that ends without its
    // closing balance ends there.
    size_t letztesFeld = 0;
    const auto ohneSchluss = [&] {
        SetFehler(FEHLER_UNVOLLSTAENDIG, CString(), letztesFeld);
        statementOpen = false;
    };
    // A statement without any balance is a head and notes at most: read as
    // nothing it would hide a statement that could not be read.
    const auto beenden = [&] {
        const bool ohneSalden = felder && !mitSaldo && !interim;
        endStatement();
        if (ohneSalden)
            SetFehler(FEHLER_UNVOLLSTAENDIG, CString(), letztesFeld);
        felder = mitSaldo = false;
    };
    // Without a stop flag the count never ends: a decrement a field, no more.
    size_t bisStop = m_stop ? kStopFelder : SIZE_MAX;
    while (!genug && ReadTag(tag, tagText, value)) {
        if (--bisStop == 0) {
            if (Gestoppt(records))
                return 0;
            bisStop = kStopFelder;
        }
        bool outOfRange = false;
        const bool nachDetails = details;
        details = false;
        // A head's field begins the next statement: the one before must
        // have ended (its ":20:" may stand in its last text).
        if (tag != 20 && IsMt940KopfTag(tag) && statementOpen)
            ohneSchluss();
        // An end mark inside a statement, before a turnover, its details or
        // the closing balance, is passed over, as the banks that write it
        // there mean it. Anywhere else it ended the statement, and such a
        // field behind it stands in none.
        if (m_strich != std::string::npos && IsMt940StrichFeld(tag) && !statementOpen && !interim)
            SetFehler(FEHLER_ZEILE, (m_strich + 1 == m_fieldStart ? "-:" : ":") + tagText + ":" + value, m_fieldStart);
        switch (tag) {
        case 20:
            // A new statement or report: the one before must have ended.
            beenden();
            if (statementOpen)
                ohneSchluss();
            opened = false;
            break;
        case 13:
        case 34:
        case 90:
            interim = true;   // 13D date and time, 34F floor limit, 90D/90C sums: MT942
            break;
        case 25:
            ParseKonto(value, account, bankCode);
            if (m_anderesKonto && m_anderesKonto(value))
                SetFehler(FEHLER_ANDERES_KONTO, value, m_fieldStart);
            break;
        case 28:
        {
            // A long number keeps its last nine digits: atoi must not overflow.
            const int digits = LeadingDigitCount(value, 0);
            statementNumber = std::atoi(value.Mid(std::max(0, digits - 9), std::min(digits, 9)));
            break;
        }
        case 60:
        case 62:
            // Field 86 is optional: a turnover without it still counts.
            if (pendingUmsatz)
                complete(Mt940Satz::KIND_UMSATZ);
            if (tag == 60 && statementOpen)
                ohneSchluss();
            if (ParseSaldo(value, current, &outOfRange)) {
                if (!current.m_date.IsSet() || !IsCurrencyCode(current.m_currency))
                    SetFehler(FEHLER_SALDO, value, m_fieldStart);  // kept, but the statement is damaged
                if (tag == 62)
                    buchungstage(current.m_date);
                else
                    eroeffnet = current.m_date;
                complete(Mt940Satz::KIND_SALDO);
                auszugVon = records.size();
            } else {
                current.Clear();
                amountError(outOfRange, FEHLER_SALDO, value);
            }
            if (tag == 60)
                opened = true;
            statementOpen = tag == 60;
            mitSaldo = true;
            break;
        case 61:
            if (pendingUmsatz)
                complete(Mt940Satz::KIND_UMSATZ);
            umsatzFeld = true;
            umsatzText = value;
            umsatzAt = m_fieldStart;
            if (!opened && !ohneSaldo) {
                // Without the opening balance there is no running balance:
                // decided at the statement's end, unless it is an interim report.
                ohneSaldo = true;
                ohneSaldoText = value;
                ohneSaldoAt = m_fieldStart;
            }
            if (ParseUmsatz(value, current, &outOfRange)) {
                if (!current.m_date.IsSet())
                    SetFehler(FEHLER_UMSATZ, value, m_fieldStart);
                pendingUmsatz = true;
            } else {
                current.Clear();
                amountError(outOfRange, FEHLER_UMSATZ, value);
            }
            break;
        case 86:
            // Details without a turnover field are notes on the statement
            // (after the closing balance): no turnover of amount 0. Right
            // after a turnover's details they are the details of a turnover
            // the statement lost.
            if (!umsatzFeld) {
                if (nachDetails)
                    SetFehler(FEHLER_ZEILE, ":" + tagText + ":" + value, m_fieldStart);
                break;
            }
            ParseDetails(value, current);
            complete(Mt940Satz::KIND_UMSATZ);
            details = true;
            break;
        case 64:
        case 65:
            // Available balances follow the closing one.
            if (statementOpen)
                ohneSchluss();
            break;
        default:
            break;  // 21 ...
        }
        letztesFeld = m_fieldStart;
        felder = true;
    }
    if (!genug)
        beenden();
    else
        records.erase(records.begin() + std::ptrdiff_t(blockStart), records.end());   // the statement it stopped in
    if (m_atEnd && statementOpen)
        SetFehler(FEHLER_UNVOLLSTAENDIG, "", m_size >= 2 ? m_size - 2 : 0);   // the last line
    m_data = nullptr;
    m_size = 0;
    m_buffer.clear();
    return static_cast<int>(records.size());
}

bool IsMt940Feldanfang(std::string_view text, char zeilenende)
{
    if (text.size() < 4 || text[0] != ':' || !IsMt940Ziffer(text[1]) || !IsMt940Ziffer(text[2]))
        return false;
    return text[3] == ':' || (text[3] != zeilenende && text.size() >= 5 && text[4] == ':');
}

int GetMt940TagSchnitt(std::string_view zeile, std::string_view darunter, bool ganz, bool* buchstabe)
{
    if (!IsMt940TagAnfang(zeile))
        return -1;
    darunter = darunter.substr(0, 5);
    const bool mehr = !ganz && darunter.size() < 5;
    // A line below that begins a field of its own is not the tag's rest.
    if (IsMt940Feldanfang(darunter, '\0'))
        return -1;
    if (mehr && !darunter.empty() && darunter[0] == ':' && (darunter.size() < 2 || IsMt940Ziffer(darunter[1])) &&
        (darunter.size() < 3 || IsMt940Ziffer(darunter[2])))
        return -2;   // it may still become one
    // The tag the two lines make, up to the colon that closes it.
    char tag[5];
    size_t n = zeile.copy(tag, sizeof tag);
    for (const char c : darunter) {
        if (c == ':') {
            if (n < 3 || n > 4)
                return -1;   // ":" and ":...", ":6" and ":...", four characters: no tag closed
            const int nummer = GetMt940Tag(std::string_view(tag + 1, n - 1));
            if (buchstabe)
                *buchstabe = n == 4;
            return nummer >= 0 ? nummer : -3;
        }
        if (n == sizeof tag)
            return -1;
        tag[n++] = c;
    }
    return mehr && n < sizeof tag ? -2 : -1;
}

int GetMt940Tag(std::string_view tag)
{
    if (tag.size() < 2 || tag.size() > 3 || !IsMt940Ziffer(tag[0]) || !IsMt940Ziffer(tag[1]))
        return -1;
    const int nummer = (tag[0] - '0') * 10 + (tag[1] - '0');
    if (tag.size() == 2)
        return nummer;
    // A turnover and its details have no variants: ":61A:" is none of them.
    if (tag[2] < 'A' || tag[2] > 'Z' || nummer == 61 || nummer == 86)
        return -1;
    return nummer;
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

bool ParseMt940Betrag(const char* text, int32_t& out, char decimal, bool* outOfRange)
{
    if (outOfRange)
        *outOfRange = false;
    const std::string t = text ? text : "";
    const size_t mark = t.find(decimal);
    std::string whole = t.substr(0, mark);
    const std::string fraction = mark == std::string::npos ? std::string() : t.substr(mark + 1);
    const auto digitsOnly = [](const std::string& s) {
        return s.find_first_not_of("0123456789") == std::string::npos;
    };
    if ((whole.empty() && fraction.empty()) || !digitsOnly(whole) || !digitsOnly(fraction))
        return false;
    // A third fraction digit cannot be held in hundredths.
    if (fraction.size() > 2 && fraction.find_first_not_of('0', 2) != std::string::npos)
        return false;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // Counted before converting: no number of digits can overflow.
    if (whole.size() > 8) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    int64_t value = whole.empty() ? 0 : std::stoll(whole);
    int64_t cents = 0;
    if (!fraction.empty())
        cents = (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
    value = value * 100 + cents;
    if (value > std::numeric_limits<int32_t>::max()) {
        if (outOfRange)
            *outOfRange = true;
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

CString CMt940Parser::GetFehlerMeldung() const
{
    if (m_fehler == FEHLER_KEINER || m_fehler == FEHLER_GESTOPPT)
        return CString();
    CString grund;
    const CString zitat = QuoteForMessage(m_fehlerText, 60);
    switch (m_fehler) {
    case FEHLER_ZEILE: FormatStringId(grund, kMt940MsgFeld, zitat.GetString()); break;
    case FEHLER_SALDO: FormatStringId(grund, kMt940MsgSaldo, zitat.GetString()); break;
    case FEHLER_UMSATZ: FormatStringId(grund, kMt940MsgUmsatz, zitat.GetString()); break;
    case FEHLER_BETRAG: FormatStringId(grund, kMt940MsgBetrag, zitat.GetString()); break;
    case FEHLER_OHNE_SALDO: FormatStringId(grund, kMt940MsgOhneSaldo, zitat.GetString()); break;
    case FEHLER_SALDO_BETRAG: FormatStringId(grund, kMt940MsgSaldoBetrag, zitat.GetString()); break;
    case FEHLER_ZU_LANG: FormatStringId(grund, kMt940MsgZuLang, zitat.GetString()); break;
    case FEHLER_TAG_GETEILT: FormatStringId(grund, kMt940MsgFeld, zitat.GetString()); break;
    case FEHLER_ZU_VIELE_UMSAETZE: FormatStringId(grund, kMt940MsgZuVieleUmsaetze); break;
    case FEHLER_ZU_VIELE_SALDEN: FormatStringId(grund, kMt940MsgZuVieleSalden); break;
    case FEHLER_ANDERES_KONTO: FormatStringId(grund, kMt940MsgAnderesKonto, zitat.GetString()); break;
    case FEHLER_MARKE:
        FormatStringId(grund, kMt940MsgMarke, Mt940MarkeGekuerzt(m_fehlerText.view()) == 2 ? "EF BB" : "EF");
        break;
    default: FormatStringId(grund, kMt940MsgEnde); break;
    }
    CString meldung;
    FormatStringId(meldung, kMt940MsgZeile, m_fehlerZeile, grund.GetString());
    return meldung;
}

bool CMt940Zeilenpruefung::Add(const char* data, size_t size)
{
    if (m_zuLang)
        return false;
    for (size_t i = 0; i < size; ++i, ++m_pos) {
        if (m_laenge >= m_anfangLaenge && !m_atZuvor) {
            // Past the line's first bytes only its length counts: the bytes
            // up to the next that may end it go at once.
            size_t n = 0;
            while (i + n < size && data[i + n] != '\n' && data[i + n] != '\r' && data[i + n] != '@')
                ++n;
            if (n > 0) {
                i += n - 1;
                m_pos += n - 1;
                if ((m_laenge += n) > CMt940Parser::kMaxZeile) {
                    m_zuLang = true;
                    return false;
                }
                continue;
            }
        }
        const char c = data[i];
        if (c == '@' && !m_atZuvor) {
            m_atZuvor = true;   // a line byte, or with the next '@' a line end
            continue;
        }
        const bool atEnde = c == '@';
        if (m_atZuvor && !atEnde) {
            m_nachAt = false;
            if (!AddByte('@'))
                return false;
        }
        m_atZuvor = false;
        if (c == '\r' || (c == '\n' && m_nachAt)) {
            // A CR is no line byte; "@@" and a LF behind it are one line end.
            if (m_nachAt)
                m_start = m_pos + 1;
            m_nachAt = c == '\r' && m_nachAt;
            continue;
        }
        m_nachAt = atEnde;
        if (atEnde || c == '\n')
            EndLine();
        else if (!AddByte(c))
            return false;
    }
    return true;
}

void CMt940Zeilenpruefung::EndLine()
{
    // A line that holds nothing but a tag's beginning may be continued into
    // a tag by the next line.
    Schnitt(std::min(m_laenge, kSchnittAnfang), true);
    const std::string_view zeile(m_anfang, std::min(m_laenge, kSchnittAnfang));
    m_vorherLaenge = !m_schnittZeile && IsMt940TagAnfang(zeile) ? zeile.copy(m_vorher, sizeof m_vorher) : 0;
    m_schnittZeile = false;
    ++m_zeile;
    m_start = m_pos + 1;
    m_laenge = 0;
    m_anfangLaenge = kSchnittAnfang;
}

bool CMt940Zeilenpruefung::AddByte(char c)
{
    // The line's first bytes: a line whose tag stands in them (":61:",
    // ":60F:") is a field; the parser reads it as a turnover when its tag
    // is 61, as a balance when it is 60 or 62. An end mark directly before
    // a turnover or a closing balance ("-:61:", "-:62F:") is passed over.
    if (const size_t at = m_laenge; at < m_anfangLaenge) {
        m_anfang[at] = c;
        if (at >= 1 && c == ':') {
            const size_t strich = m_anfang[0] == '-' ? 1 : 0;
            if (strich && at == 1) {
                m_anfangLaenge = sizeof m_anfang;   // the tag behind may have its letter ("-:62F:")
            } else if (at > strich && m_anfang[strich] == ':' &&
                       std::string_view(m_anfang + strich + 1, at - strich - 1).find(':') == std::string_view::npos) {
                const int tag = GetMt940Tag(std::string_view(m_anfang + strich + 1, at - strich - 1));
                m_umsatzfelder += tag == 61;
                m_saldofelder += (tag == 60 && !strich) || tag == 62;
            }
        }
        // A cut tag is told by the first five bytes at the latest: the
        // sixth, behind "-:", changes nothing.
        Schnitt(at + 1, false);
    }
    if (++m_laenge > CMt940Parser::kMaxZeile) {
        m_zuLang = true;
        return false;
    }
    return true;
}

void CMt940Zeilenpruefung::Schnitt(size_t laenge, bool ganz)
{
    if (m_vorherLaenge == 0)
        return;
    const int tag =
        GetMt940TagSchnitt(std::string_view(m_vorher, m_vorherLaenge), std::string_view(m_anfang, laenge), ganz);
    if (tag == -2)
        return;
    m_umsatzfelder += tag == 61;
    m_saldofelder += tag == 60 || tag == 62;
    m_schnittZeile = tag >= 0;
    m_vorherLaenge = 0;
}
