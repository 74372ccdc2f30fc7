// The MT940 parser on statements written from the format: several
// statements, structured field 86 details over several lines, debit,
// credit and reversal marks, balances, and damaged or truncated streams.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fints/Mt940Parser.h"
#include "foundation/Translate.h"
#include "tests/fints/Mt940Beispiel.h"

namespace {

// Lines joined with CR LF, as banks deliver them.
std::string Crlf(std::initializer_list<const char*> lines)
{
    std::string s;
    for (const char* l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

// Two statements of one account; the first holds a direct debit whose
// details run over three lines and a credit booked in the next month.
const std::string kZweiAuszuege = Crlf({
    ":20:STARTUMSE",
    ":25:10020030/0001234567",
    ":28C:00001/001",
    ":60F:C231129EUR1000,00",
    ":61:2311301130DR150,25NDDTNONREF",
    ":86:105?00FOLGELASTSCHRIFT?20EREF+4711?21MREF+M-12",
    "?22CRED+DE98ZZZ09999999999?23SVWZ+Strom Nov",
    "ember?30BYLADEM1001?31DE02120300000000202051?32Stadtwerke Musters?33tadt GmbH",
    ":61:2311301201CR1500,00NMSCNONREF",
    ":86:166?00GUTSCHRIFT?20RE 123?21KD 9?30BANKXXX?31DE00123?32MAX?33MUSTER",
    ":62F:C231130EUR2349,75",
    "-",
    ":20:STARTUMSE",
    ":25:10020030/0001234567",
    ":28C:00002/001",
    ":60F:C231130EUR2349,75",
    ":61:2312011201RD20,00NRTINONREF",
    ":86:109?00RUECKLASTSCHRIFT?20Storno Lastschrift",
    ":62F:C231201EUR2369,75",
    "-",
});

struct Erwartet {
    int kind;
    int credit;
    CDatum date;
    int32_t amount;
    int32_t balance;
    int statement;
};

void ExpectRecords(const std::vector<Mt940Satz>& got, const std::vector<Erwartet>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].m_kind, want[i].kind);
        EXPECT_EQ(got[i].m_credit, want[i].credit);
        EXPECT_EQ(got[i].m_date, want[i].date);
        EXPECT_EQ(got[i].m_amount, want[i].amount);
        EXPECT_EQ(got[i].m_balance, want[i].balance);
        EXPECT_EQ(got[i].m_statementNumber, want[i].statement);
    }
}

}  // namespace

TEST(Mt940Parser, TwoStatementsWithBalancesAndRunningBalance)
{
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    EXPECT_EQ(parser.Parse(kZweiAuszuege, r), 7);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
    ExpectRecords(r, {
        {1, 1, {29, 11, 2023}, 0, 100000, 1},
        {2, 0, {30, 11, 2023}, -15025, 84975, 1},
        {2, 1, {1, 12, 2023}, 150000, 234975, 1},  // booked in the month after its value date
        {1, 1, {30, 11, 2023}, 0, 234975, 1},
        {1, 1, {30, 11, 2023}, 0, 234975, 2},
        {2, 0, {1, 12, 2023}, 2000, 236975, 2},    // RD: a reversed debit brings money in
        {1, 1, {1, 12, 2023}, 0, 236975, 2},
    });
    EXPECT_EQ(r[0].m_currency, "EUR");
    EXPECT_EQ(r[1].m_currency, "");  // turnovers carry no currency
    EXPECT_EQ(r[1].m_account, "1234567");
    EXPECT_EQ(r[1].m_bankCode, "10020030");
    // The continuation lines are joined without the line break, also
    // inside a word; the subfields then split.
    EXPECT_EQ(r[1].m_bookingCode, 105);
    EXPECT_EQ(r[1].m_bookingText, "FOLGELASTSCHRIFT");
    EXPECT_EQ(r[1].m_purpose, "EREF+4711\nMREF+M-12\nCRED+DE98ZZZ09999999999\nSVWZ+Strom November");
    EXPECT_EQ(r[1].m_payerName, "Stadtwerke Musters tadt GmbH");
    EXPECT_EQ(r[1].m_payerBankCode, "BYLADEM1001");
    EXPECT_EQ(r[1].m_payerAccount, "DE02120300000000202051");
    EXPECT_EQ(r[2].m_purpose, "RE 123\nKD 9");
    EXPECT_EQ(r[2].m_payerName, "MAX MUSTER");
    EXPECT_EQ(r[5].m_purpose, "Storno Lastschrift");
}

TEST(Mt940Parser, TurnoverFields)
{
    struct Case {
        const char* value;
        bool ok;
        int credit;
        int32_t amount;
        CDatum date;
    };
    const Case kCases[] = {
        {"2311301201CR1500,00NMSC", true, 1, 150000, {1, 12, 2023}},  // booking date in December
        {"2401021229D5,00NMSCNONREF", true, 0, -500, {29, 12, 2023}}, // January value, December booking: year before
        {"2312300102C7,5NMSC", true, 1, 750, {2, 1, 2024}},           // December value, January booking: year after
        {"231130D12,NMSC", true, 0, -1200, {30, 11, 2023}},           // no booking date, "12," is 12,00
        {"231130RC0,07NMSC", true, 1, -7, {30, 11, 2023}},            // RC: a reversed credit takes money out
        {"231130rd3,NMSC", true, 0, 300, {30, 11, 2023}},             // lower-case reversal mark
        {"231130D12,50XMSC", false, 1, 0, {}},                        // no 'N' after the amount
        {"231130D1", false, 1, 0, {}},                                // too short
    };
    for (const Case& c : kCases) {
        Mt940Satz s;
        EXPECT_EQ(CMt940Parser::ParseUmsatz(c.value, s), c.ok) << c.value;
        if (!c.ok)
            continue;
        EXPECT_EQ(s.m_credit, c.credit) << c.value;
        EXPECT_EQ(s.m_amount, c.amount) << c.value;
        EXPECT_EQ(s.m_date, c.date) << c.value;
    }
}

// A turnover without its booking date is dated by its value date and
// booked on its statement's day: the day of the closing balance that ends
// its statement (or its part, up to an intermediate one), as a statement
// holds the bookings of its day. Where the booking dates of its other
// turnovers show it holds several days, the first day it may hold: the day
// after its opening balance's, or its first booking date where that is
// earlier. A turnover with its booking date gets none.
TEST(Mt940Parser, ATurnoverWithoutItsBookingDateIsBookedOnItsStatementsDay)
{
    const auto auszug = [](const char* eroeffnung, std::initializer_list<const char*> umsaetze, const char* schluss) {
        std::string s = ":20:STARTUMSE\r\n:25:10020030/0001234567\r\n:28C:00001/001\r\n:60F:C" +
                        std::string(eroeffnung) + "EUR100,00\r\n";
        for (const char* u : umsaetze)
            s += std::string(":61:") + u + "NMSCNONREF\r\n:86:106?00KARTENZAHLUNG?20Kiosk\r\n";
        return s + ":62F:C" + schluss + "EUR100,00\r\n-\r\n";
    };
    struct Case {
        const char* what;
        std::string statement;
        std::vector<CDatum> tage;   // of each turnover in turn; no date for one with its booking date
    };
    const Case kCases[] = {
        {"a day's statement", auszug("231128", {"231129D1,00", "231201C2,00"}, "231130"),
         {{30, 11, 2023}, {30, 11, 2023}}},
        {"its opening balance of the same day", auszug("231130", {"231201D1,00"}, "231130"), {{30, 11, 2023}}},
        {"beside a turnover booked on its day", auszug("231124", {"2311281130D1,00", "231127D2,00"}, "231130"),
         {{}, {30, 11, 2023}}},
        {"beside one booked on an earlier day", auszug("231124", {"2311271127D1,00", "231129D2,00"}, "231130"),
         {{}, {25, 11, 2023}}},
        {"beside one booked before its opening balance's day",
         auszug("231128", {"2311271127D1,00", "231129D2,00"}, "231130"), {{}, {27, 11, 2023}}},
        {"the day after its opening balance's in the next year",
         auszug("231231", {"2401020102D1,00", "240103D2,00"}, "240103"), {{}, {1, 1, 2024}}},
        {"two statements", auszug("231128", {"231129D1,00"}, "231129") + auszug("231129", {"231129D1,00"}, "231130"),
         {{29, 11, 2023}, {30, 11, 2023}}},
    };
    for (const Case& c : kCases) {
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.statement, r);
        EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER) << c.what;
        std::vector<CDatum> tage;
        for (const Mt940Satz& satz : r)
            if (satz.m_kind == Mt940Satz::KIND_UMSATZ) {
                EXPECT_EQ(satz.m_valuta, satz.m_buchungstag.IsSet()) << c.what;
                tage.push_back(satz.m_buchungstag);
            }
        EXPECT_EQ(tage, c.tage) << c.what;
    }
    // A statement in parts: each part up to its intermediate closing
    // balance by that one's day.
    const std::string teile = ":20:STARTUMSE\r\n:25:10020030/0001234567\r\n:28C:00001/001\r\n:60F:C231128EUR100,00\r\n"
                              ":61:231129D1,00NMSCNONREF\r\n:86:106?20Kiosk\r\n:62M:C231129EUR99,00\r\n-\r\n"
                              ":20:STARTUMSE\r\n:25:10020030/0001234567\r\n:28C:00001/002\r\n:60M:C231129EUR99,00\r\n"
                              ":61:231201D1,00NMSCNONREF\r\n:86:106?20Kiosk\r\n:62F:C231130EUR98,00\r\n-\r\n";
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    parser.Parse(teile, r);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
    std::vector<CDatum> tage;
    for (const Mt940Satz& satz : r)
        if (satz.m_kind == Mt940Satz::KIND_UMSATZ)
            tage.push_back(satz.m_buchungstag);
    EXPECT_EQ(tage, (std::vector<CDatum>{{29, 11, 2023}, {30, 11, 2023}}));
}

TEST(Mt940Parser, BalanceAccountAmountAndSubfields)
{
    Mt940Satz s;
    ASSERT_TRUE(CMt940Parser::ParseSaldo("D231130EUR1234,5", s));
    EXPECT_EQ(s.m_balance, -123450);
    EXPECT_EQ(s.m_currency, "EUR");
    EXPECT_EQ(s.m_date, CDatum(30, 11, 2023));
    EXPECT_FALSE(CMt940Parser::ParseSaldo("C2", s));
    // A "-" at, in or behind the amount makes no balance, neither a
    // negative one nor the amount before it; the record stays as it was.
    for (const char* value : {"C140106EUR1,00-", "C140106EUR-1,00", "C140106EUR1,0-0", "D140106EUR1,00 -",
                              "C140106EUR1,00-:61:1401060106CR5,00N062NONREF"})
        EXPECT_FALSE(CMt940Parser::ParseSaldo(value, s)) << value;
    EXPECT_EQ(s.m_balance, -123450);

    CString account = "alt", bank = "alt";
    EXPECT_TRUE(CMt940Parser::ParseKonto("10020030/0001234567", account, bank));
    EXPECT_EQ(account, "1234567");
    EXPECT_EQ(bank, "10020030");
    // An IBAN without '/' leaves both as they were.
    EXPECT_FALSE(CMt940Parser::ParseKonto("DE02120300000000202051", account, bank));
    EXPECT_EQ(account, "1234567");

    const struct {
        const char* text;
        bool ok;
        int32_t cents;
        bool outOfRange;
    } kBetraege[] = {
        {"1234,5", true, 123450, false}, {"12,", true, 1200, false}, {"0,07", true, 7, false},
        {"100", true, 10000, false},
        {"79,7", true, 7970, false},                    // one decimal digit is tenths
        {"1,230", true, 123, false},                    // a third digit 0 changes nothing
        {"000000000012,50", true, 1250, false},         // leading zeros
        {"21474836,47", true, 2147483647, false},       // the largest amount
        {"21474836,48", false, 0, true},                // one hundredth more
        {"99999999999999,00", false, 0, true},          // beyond the range: never 0
        {"12345678901234567890,00", false, 0, true},    // 20 digits: refused without overflow
        {"1,239", false, 0, false},                     // a third fraction digit cannot be held
        {"", false, 0, false}, {"12,5x", false, 0, false}, {"-5,00", false, 0, false},
    };
    for (const auto& b : kBetraege) {
        int32_t cents = -1;
        bool outOfRange = !b.outOfRange;
        EXPECT_EQ(ParseMt940Betrag(b.text, cents, ',', &outOfRange), b.ok) << b.text;
        EXPECT_EQ(outOfRange, b.outOfRange) << b.text;
        EXPECT_EQ(cents, b.ok ? b.cents : -1) << b.text;   // a refused text leaves the output alone
    }
    int32_t point = 0;
    EXPECT_TRUE(ParseMt940Betrag("1234.56", point, '.'));
    EXPECT_EQ(point, 123456);

    CString rest = "?20Miete?21Januar?";
    int nr = 0;
    CString value;
    ASSERT_TRUE(GetMt940Subfeld(rest, nr, value));
    EXPECT_EQ(nr, 20);
    EXPECT_EQ(value, "Miete");
    ASSERT_TRUE(GetMt940Subfeld(rest, nr, value));  // a '?' at the very end stays in the value
    EXPECT_EQ(value, "Januar?");
    EXPECT_EQ(rest, "");
    rest = "frei";
    EXPECT_FALSE(GetMt940Subfeld(rest, nr, value));
    rest = "freier Text";
    EXPECT_FALSE(GetMt940Subfeld(rest, nr, value));
    EXPECT_EQ(value, "freier Text");
}

TEST(Mt940Parser, DetailsWithoutSubfields)
{
    Mt940Satz s;
    // Free text keeps every character, digits at its start included.
    ASSERT_TRUE(CMt940Parser::ParseDetails("166Ueberweisung\rMiete", s));
    EXPECT_EQ(s.m_bookingCode, 0);
    EXPECT_EQ(s.m_purpose, "166UeberweisungMiete");
    ASSERT_TRUE(CMt940Parser::ParseDetails("Miete Januar", s));
    EXPECT_EQ(s.m_purpose, "Miete Januar");
    EXPECT_FALSE(CMt940Parser::ParseDetails("16", s));
}

TEST(Mt940Parser, SeparatorsOfTheStream)
{
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    // "@@" separates the lines when the stream begins with '@'.
    const std::string at = "@@:20:X@@:25:10020030/1@@:60F:C231129EUR1,00@@:61:231130C2,00NMSC@@:86:166?20A@@"
                           ":62F:C231130EUR3,00@@-@@";
    EXPECT_EQ(parser.Parse(at, r), 3);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
    EXPECT_EQ(r[1].m_balance, 300);

    // LF alone, and no line end after the last line, read as CR LF does.
    std::string lf = kZweiAuszuege;
    std::erase(lf, '\r');
    for (const std::string& text : {lf, lf.substr(0, lf.size() - 1), kZweiAuszuege.substr(0, kZweiAuszuege.size() - 2)}) {
        EXPECT_EQ(parser.Parse(text, r), 7);
        EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
        EXPECT_EQ(r[1].m_purpose, "EREF+4711\nMREF+M-12\nCRED+DE98ZZZ09999999999\nSVWZ+Strom November");
        EXPECT_EQ(r[6].m_balance, 236975);
    }

    EXPECT_EQ(parser.Parse("", r), 0);
    EXPECT_TRUE(r.empty());
}

TEST(Mt940Parser, EmptyLinesBetweenStatementsKeepThemApart)
{
    std::string text = kZweiAuszuege;
    const size_t cut = text.find("-\r\n:20:");
    text.insert(cut + 3, "\r\n\r\n");
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    EXPECT_EQ(parser.Parse(text, r), 7);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
}

TEST(Mt940Parser, TurnoverWithoutDetailsIsKept)
{
    // Field 86 is optional: neither turnover may vanish.
    const std::string text = Crlf({":20:X", ":60F:C231129EUR10,00", ":61:231130D1,00NMSC", ":61:231130D2,00NMSC",
                                   ":86:105?20Zweite", ":61:231130C4,00NMSC", ":62F:C231130EUR11,00", "-"});
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    EXPECT_EQ(parser.Parse(text, r), 5);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
    ExpectRecords(r, {
        {1, 1, {29, 11, 2023}, 0, 1000, 0},
        {2, 0, {30, 11, 2023}, -100, 900, 0},
        {2, 0, {30, 11, 2023}, -200, 700, 0},
        {2, 1, {30, 11, 2023}, 400, 1100, 0},
        {1, 1, {30, 11, 2023}, 0, 1100, 0},
    });
    EXPECT_EQ(r[1].m_purpose, "");
    EXPECT_EQ(r[2].m_purpose, "Zweite");
}

// Damage is reported with the value at fault; a statement that ends without
// its closing balance, whether a new statement or only a new opening
// balance follows, where its last field begins.
TEST(Mt940Parser, DamagedStreamsAreReported)
{
    std::string truncated = kZweiAuszuege.substr(0, kZweiAuszuege.find(":86:166"));
    std::string cutBalance = kZweiAuszuege.substr(0, kZweiAuszuege.find(":62F:C231130") + 11);
    std::string junk = kZweiAuszuege;
    junk.insert(junk.find("-\r\n") + 3, "Seite 2 von 3\r\n");
    const std::string ohneSchluss = kZweiAuszuege.substr(0, kZweiAuszuege.find(":62F:C231130EUR2349,75")) +
                                    kZweiAuszuege.substr(kZweiAuszuege.find(":20:", 10));
    const std::string ohneNeuen = kZweiAuszuege.substr(0, kZweiAuszuege.find(":62F:C231130EUR2349,75")) +
                                  kZweiAuszuege.substr(kZweiAuszuege.find(":60F:C231130"));
    const std::string zwischen = kZweiAuszuege + Crlf({":20:STARTDISP", ":25:10020030/0001234567", ":28C:00003/001",
                                                       ":34F:EUR0,00", ":13D:2312011200+0100", ":90D:0EUR0,00"});
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        const char* fehlerText;
        int zeile = -1;   // -1: not looked at
    };
    const Case kCases[] = {
        {"cut after a turnover", truncated, CMt940Parser::FEHLER_UNVOLLSTAENDIG, ""},
        {"cut inside the closing balance", cutBalance, CMt940Parser::FEHLER_SALDO, "C23113"},
        {"a page line between statements", junk, CMt940Parser::FEHLER_ZEILE, "-Seite 2 von 3"},
        {"a heading before the first field", "Umsaetze Konto 1234\r\n" + kZweiAuszuege, CMt940Parser::FEHLER_ZEILE,
         "Umsaetze Konto 1234"},
        {"a turnover without amount mark", Crlf({":60F:C231129EUR1,00", ":61:231130D1,00XMSC", ":86:105?20Text",
                                                 ":62F:C231130EUR1,00"}),
         CMt940Parser::FEHLER_UMSATZ, "231130D1,00XMSC"},
        {"a field with an empty value", Crlf({":20:", ":60F:C231129EUR1,00"}), CMt940Parser::FEHLER_ZEILE, ":20:"},
        {"no closing balance before the next statement", ohneSchluss, CMt940Parser::FEHLER_UNVOLLSTAENDIG, "", 10},
        {"no closing balance before the next opening one", ohneNeuen, CMt940Parser::FEHLER_UNVOLLSTAENDIG, "", 10},
        {"whole, an interim report after it", zwischen, CMt940Parser::FEHLER_KEINER, "", 0},
    };
    for (const Case& c : kCases) {
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler) << c.what;
        EXPECT_EQ(parser.GetFehlerText(), c.fehlerText) << c.what;
        if (c.zeile >= 0)
            EXPECT_EQ(parser.GetFehlerZeile(), c.zeile) << c.what;
    }
}

// Asked to, the parser checks every field 25 against the account it is
// read for: one naming another is a problem where it stands. A file's own
// account is never checked.
TEST(Mt940Parser, AnotherAccountIsAProblemWhenAsked)
{
    std::string text = kZweiAuszuege;
    text.replace(text.find(":25:", text.find("-\r\n")), 23, ":25:10020030/7654321");
    const auto anderes = [](const CString& feld) { return feld != "10020030/0001234567"; };
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    parser.SetKontoPruefung(anderes);
    parser.Parse(kZweiAuszuege, r);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
    parser.Parse(text, r);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_ANDERES_KONTO);
    EXPECT_EQ(parser.GetFehlerZeile(), 14);
    EXPECT_EQ(parser.GetFehlerText(), "10020030/7654321");
    CString grund, want;
    FormatStringId(grund, 29380, "10020030/7654321");
    FormatStringId(want, 29957, 14, grund.GetString());
    EXPECT_EQ(parser.GetFehlerMeldung(), want);

    CMt940Parser datei;
    datei.Parse(text, r);
    EXPECT_EQ(datei.GetFehler(), CMt940Parser::FEHLER_KEINER);
}

// A statement that a file or transfer left with the first bytes of a UTF-8
// byte-order mark before its first field is refused naming those bytes; a
// line that begins with the letter of that byte and no field is no field,
// as before.
TEST(Mt940Parser, AByteOrderMarkCutShortIsNamed)
{
    const auto marke = [](int zeile, const char* bytes) {
        CString grund, want;
        FormatStringId(grund, 29358, bytes);
        FormatStringId(want, 29957, zeile, grund.GetString());
        return want;
    };
    const auto zeile = [](int zeile, const char* text) {
        CString grund, want;
        FormatStringId(grund, 29952, text);
        FormatStringId(want, 29957, zeile, grund.GetString());
        return want;
    };
    const struct {
        const char* what;
        std::string text;
        int fehler;
        CString meldung;
    } kCases[] = {
        {"EF BB before the first field", "\xEF\xBB" + kZweiAuszuege, CMt940Parser::FEHLER_MARKE, marke(1, "EF BB")},
        {"EF before the first field", "\xEF" + kZweiAuszuege, CMt940Parser::FEHLER_MARKE, marke(1, "EF")},
        {"EF BB in a line of its own", "\xEF\xBB\r\n" + kZweiAuszuege, CMt940Parser::FEHLER_MARKE,
         marke(1, "EF BB")},
        // The other side: a whole mark is no field (the import passes it
        // over), nor is a line of that letter.
        {"the whole mark", "\xEF\xBB\xBF" + kZweiAuszuege, CMt940Parser::FEHLER_ZEILE,
         zeile(1, "\xEF\xBB\xBF:20:STARTUMSE")},
        {"a line of that letter", "\xEF" "bersicht\r\n" + kZweiAuszuege, CMt940Parser::FEHLER_ZEILE,
         zeile(1, "\xEF" "bersicht")},
        {"whole", kZweiAuszuege, CMt940Parser::FEHLER_KEINER, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler);
        EXPECT_EQ(parser.GetFehlerMeldung(), c.meldung);
    }
}

TEST(Mt940Parser, StatementNotesAreNoTurnovers)
{
    // A field 86 after the closing balance informs about the account.
    const std::string text = Crlf({":60F:C231129EUR1,00", ":61:231130C1,00NMSC", ":86:166?20A", ":62F:C231130EUR2,00",
                                   ":64:C231130EUR2,00", ":86:Neue Entgelte ab 1.1.", "-"});
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    EXPECT_EQ(parser.Parse(text, r), 3);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
}

TEST(Mt940Parser, FailedTurnoverStillTakesItsDetails)
{
    // The FinTS fetch relies on the record count: a turnover field that
    // cannot be read leaves a record of amount 0 with the details.
    const std::string text = Crlf({":60F:C231129EUR1,00", ":61:231130D1,00XMSC", ":86:105?20Text", ":62F:C231130EUR1,00"});
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    ASSERT_EQ(parser.Parse(text, r), 3);
    EXPECT_EQ(r[1].m_kind, Mt940Satz::KIND_UMSATZ);
    EXPECT_EQ(r[1].m_amount, 0);
    EXPECT_EQ(r[1].m_purpose, "Text");
    EXPECT_FALSE(r[1].m_date.IsSet());
}

// What real statement files hold: each file is read as the bank meant it,
// or refused with the line and the reason; interim reports stay apart.
TEST(Mt940Parser, RealFilesReadOrRefusedByLine)
{
    const std::string head = Crlf({":20:STARTUMSE", ":25:10020030/0001234567", ":28C:00001/001"});   // lines 1-3
    const std::string interim = Crlf({":20:INTERIM", ":25:10020030/0001234567", ":28C:00002/001",
                                      ":34F:EUR0,", ":13D:2311301200+0100", ":61:231130D99,00NMSC",
                                      ":86:105?20vorgemerkt", ":90D:1EUR99,00", ":90C:0EUR0,"});
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        int zeile;           // the line named; 0 without a problem
        size_t records;      // without a problem
        int32_t amount;      // of the first turnover
        int32_t closing;     // the last record's balance
        int interims;
    };
    const Case kCases[] = {
        {"blank entry date before the mark", head + Crlf({":60F:C231129EUR100,00", ":61:231130    D12,50NMSC",
                                                          ":86:Miete", ":62F:C231130EUR87,50"}),
         0, 0, 3, -1250, 8750, 0},
        {"one decimal digit", head + Crlf({":60F:C231129EUR0,", ":61:231130C79,7NMSC", ":62F:C231130EUR79,7"}),
         0, 0, 3, 7970, 7970, 0},
        {"30 February as value date", head + Crlf({":60F:C240228EUR0,", ":61:2402300301C5,NMSC", ":62F:C240301EUR5,"}),
         0, 0, 3, 500, 500, 0},
        {"an interim report mixed in", head + Crlf({":60F:C231129EUR10,00", ":61:231130C5,00NMSC", ":62F:C231130EUR15,00",
                                                    "-"}) + interim,
         0, 0, 3, 500, 1500, 1},
        {"only an interim report", interim, 0, 0, 0, 0, 0, 1},
        {"a turnover before the opening balance", head + Crlf({":61:231130C5,00NMSC", ":60F:C231129EUR10,00",
                                                              ":62F:C231130EUR15,00"}),
         CMt940Parser::FEHLER_OHNE_SALDO, 4, 0, 0, 0, 0},
        {"a balance beyond the range", head + Crlf({":60F:C231129EUR10,00", ":61:231130C5,00NMSC", ":86:166?20A",
                                                   "?21B", ":62F:C231130EUR99999999,00"}),
         CMt940Parser::FEHLER_BETRAG, 8, 0, 0, 0, 0},
        {"a turnover of 20 digits", head + Crlf({":60F:C231129EUR10,00", ":61:231130C12345678901234567890,00NMSC",
                                                 ":62F:C231130EUR15,00"}),
         CMt940Parser::FEHLER_BETRAG, 5, 0, 0, 0, 0},
        // Each field in range, the running balance between them not.
        {"a running balance beyond the range", head + Crlf({":60F:C231129EUR21000000,00", ":61:231130C1000000,00NMSC",
                                                           ":86:166?20A", ":61:231130D1000000,00NMSC",
                                                           ":62F:C231130EUR21000000,00"}),
         CMt940Parser::FEHLER_SALDO_BETRAG, 5, 0, 0, 0, 0},
        {"a running debit beyond the range", head + Crlf({":60F:D231129EUR21000000,00", ":61:231130D400000,00NMSC",
                                                         ":61:231130D100000,00NMSC", ":62F:D231130EUR21400000,00"}),
         CMt940Parser::FEHLER_SALDO_BETRAG, 6, 0, 0, 0, 0},
        {"an unknown mark", head + Crlf({":60F:C231129EUR10,00", ":61:231130X5,00NMSC", ":62F:C231130EUR15,00"}),
         CMt940Parser::FEHLER_UMSATZ, 5, 0, 0, 0, 0},
        {"a page line between statements", Crlf({":20:X", ":60F:C231129EUR1,00", ":62F:C231129EUR1,00", "-",
                                                 "Seite 2", ":20:Y"}),
         CMt940Parser::FEHLER_ZEILE, 4, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        for (const bool lf : {false, true}) {
            std::string text = c.text;
            if (lf)
                std::erase(text, '\r');
            CMt940Parser parser;
            std::vector<Mt940Satz> r;
            parser.Parse(text, r);
            SCOPED_TRACE(std::string(c.what) + (lf ? " (LF)" : ""));
            EXPECT_EQ(parser.GetFehler(), c.fehler);
            EXPECT_EQ(parser.GetZwischenberichte(), c.interims);
            if (c.fehler != CMt940Parser::FEHLER_KEINER) {
                EXPECT_EQ(parser.GetFehlerZeile(), c.zeile);
                continue;
            }
            ASSERT_EQ(r.size(), c.records);
            if (r.empty())
                continue;
            EXPECT_EQ(r[1].m_kind, Mt940Satz::KIND_UMSATZ);
            EXPECT_EQ(r[1].m_amount, c.amount);
            EXPECT_EQ(r[1].m_credit, c.amount > 0 ? 1 : 0);
            EXPECT_EQ(r.back().m_balance, c.closing);
            EXPECT_EQ(r[1].m_balance, c.closing);   // the running balance from the opening one
        }
    }
    // The free text of field 86 stays whole; 30 February is its month's last day.
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    parser.Parse(kCases[0].text, r);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].m_purpose, "Miete");
    // Stray bytes: a NUL and a tab are blanks, bytes beyond ASCII stay as they are.
    std::string stray = kCases[0].text;
    stray.replace(stray.find(":86:Miete"), 9, std::string(":86:Mi\0e\tte \x81\x9D", 14));
    parser.Parse(stray, r);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].m_purpose, "Mi e te \x81\x9D");
    EXPECT_EQ(r[1].m_date, CDatum(30, 11, 2023));
    parser.Parse(kCases[2].text, r);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].m_date, CDatum(1, 3, 2024));   // the entry date decides
    // A statement number of 25 digits keeps its last nine.
    std::string lang = kCases[0].text;
    lang.replace(lang.find(":28C:00001"), 10, ":28C:1234567890123456789012345");
    parser.Parse(lang, r);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].m_statementNumber, 789012345);
}

// A line or field beyond the cap stops the parse where it begins, named by
// its line and its first bytes; one just within the cap is read. Fed in
// pieces, the line watch finds the same line as on the whole stream.
TEST(Mt940Parser, LinesBeyondTheCapAreRefused)
{
    const size_t cap = CMt940Parser::kMaxZeile;
    const std::string lang(cap - 4, 'x');   // ":86:" and these: a line of the cap
    const std::string head = Crlf({":20:X", ":60F:C231129EUR1,00", ":61:231130C1,00NMSC"});   // lines 1-3
    const std::string tail = Crlf({":62F:C231130EUR2,00", "-"});
    // 2000 lines of continuation: each short, the field they make too long.
    std::string fortsetzung = ":86:166?20";
    for (int i = 0; i < 2000; ++i)
        fortsetzung += "\r\n" + std::string(140, 'f');
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        int zeile;
        bool watched;   // the line watch finds it (a field of short lines it cannot)
    };
    const Case kCases[] = {
        {"a line of the cap", head + ":86:" + lang + "\r\n" + tail, CMt940Parser::FEHLER_KEINER, 0, false},
        {"one byte more", head + ":86:" + lang + "y\r\n" + tail, CMt940Parser::FEHLER_ZU_LANG, 4, true},
        {"one byte more, LF", head + ":86:" + lang + "y\n" + tail, CMt940Parser::FEHLER_ZU_LANG, 4, true},
        {"no line end at all", head + ":86:" + lang + lang, CMt940Parser::FEHLER_ZU_LANG, 4, true},
        {"\"@@\" lines", "@@:20:X@@:60F:C231129EUR1,00@@:61:231130C1,00NMSC@@:86:" + lang + "yz@@", CMt940Parser::FEHLER_ZU_LANG,
         5, true},
        {"short lines joined into one field", head + fortsetzung + "\r\n" + tail, CMt940Parser::FEHLER_ZU_LANG, 4, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler);
        if (c.fehler == CMt940Parser::FEHLER_KEINER) {
            ASSERT_EQ(r.size(), 3u);
            EXPECT_EQ(r[1].m_purpose.GetLength(), int(lang.size()));
            continue;
        }
        EXPECT_EQ(parser.GetFehlerZeile(), c.zeile);
        const size_t at = c.text.find(":86:");
        std::string anfang = c.text.substr(at, 200);   // the field joined: its lines without their ends
        for (size_t lf; (lf = anfang.find("\r\n")) != std::string::npos;)
            anfang.erase(lf, 2);
        EXPECT_EQ(parser.GetFehlerText(), CString(anfang.substr(0, 60)));
        // The watch over pieces of the stream agrees, pieces across "@@" included.
        CMt940Zeilenpruefung pruefung;
        bool ok = true;
        for (size_t i = 0; i < c.text.size() && ok; i += 7)
            ok = pruefung.Add(c.text.data() + i, std::min<size_t>(7, c.text.size() - i));
        EXPECT_EQ(ok, !c.watched);
        if (c.watched) {
            EXPECT_EQ(pruefung.GetZeile(), c.zeile);
            EXPECT_EQ(pruefung.GetZeilenStart(), at);
        }
    }
}

// The line watch counts the turnover fields as the parser will find them,
// fed whole or in pieces of any size: lines that begin with ":61:" after
// LF, CR LF or "@@", not ":61:" inside a line or after an '@' that ends no
// line.
TEST(Mt940Parser, TheLineWatchCountsTurnoverFields)
{
    const std::string zwei = Crlf({":20:X", ":60F:C231129EUR1,00", ":61:231130C1,00NMSC", ":86:166?20:61:nicht",
                                   ":61:231130C2,00NMSC", ":62F:C231130EUR4,00", "-"});
    std::string lf = zwei;
    std::erase(lf, '\r');
    struct Case {
        const char* what;
        std::string text;
        int umsaetze;
    };
    const Case kCases[] = {
        {"CR LF", zwei, 2},
        {"LF alone", lf, 2},
        {"the first line a turnover", ":61:231130C1,00NMSC", 1},
        {"\"@@\" lines", "@@:20:X@@:60F:C231129EUR1,00@@:61:231130C1,00NMSC@@:86:166?20a@:61:b@@:61:231130C2,00NMSC@@"
                         ":62F:C231130EUR4,00@@-@@",
         2},
        {"continuation lines", Crlf({":60F:C231129EUR1,00", ":61:231130C1,00NMSC", ":86:166?20a", " :61:", "61:",
                                     ":62F:C231130EUR2,00"}),
         1},
        {"a line of less than four bytes", Crlf({":61", "", ":6", ""}), 0},
        {"tags cut by a line end", Crlf({":6", "1:231130C1,00NMSC", ":86:166?20a", ":61", ":231130C2,00NMSC", ":",
                                         "61:231130C3,00NMSC"}),
         3},
        {"end marks before the tags",
         Crlf({":60F:C231129EUR1,00", "-:61:231130C1,00NMSC", "-", ":61:231130C2,00NMSC", "--:61:231130C3,00NMSC",
               "-:61A:231130C4,00NMSC", "-:6", "-:62F:C231130EUR4,00"}),
         2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const size_t stueck : {size_t(1), size_t(3), size_t(7), c.text.size()}) {
            CMt940Zeilenpruefung pruefung;
            for (size_t i = 0; i < c.text.size(); i += stueck)
                ASSERT_TRUE(pruefung.Add(c.text.data() + i, std::min(stueck, c.text.size() - i)));
            EXPECT_EQ(pruefung.GetUmsatzfelder(), c.umsaetze) << stueck;
        }
    }
    // A whole file: as many as the parser reads.
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    parser.Parse(zwei, r);
    ASSERT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_KEINER);
    EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const Mt940Satz& s) { return s.m_kind == Mt940Satz::KIND_UMSATZ; }), 2);
}

// A tag is two digits and an optional capital letter, which a turnover and
// its details never have; any other tag makes its line no field.
TEST(Mt940Parser, TagsAreTwoDigitsAndALetter)
{
    const struct {
        const char* tag;
        int nummer;
    } kTags[] = {
        {"61", 61}, {"86", 86}, {"60F", 60}, {"62M", 62}, {"28C", 28}, {"13D", 13}, {"34F", 34}, {"90D", 90}, {"20", 20},
        {"25", 25}, {"64", 64}, {"99", 99},
        {"061", -1}, {"61A", -1}, {"61 ", -1}, {"6l", -1}, {"86A", -1}, {"60f", -1}, {"6", -1}, {"", -1}, {"NS", -1},
        {"6110", -1}, {" 61", -1},
    };
    for (const auto& t : kTags)
        EXPECT_EQ(GetMt940Tag(t.tag), t.nummer) << "'" << t.tag << "'";
}

// The line watch counts as turnovers exactly the fields the parser reads
// as turnovers, whatever the tag or the line ends before it: an odd tag is
// a damaged line to both (an '@' in it too), a tag without its colon
// continues the field before it for both (and the details below it, where
// no details may stand, refuse the statement), and a line ends at each LF
// for both.
TEST(Mt940Parser, TheTurnoversCountedAreTheTurnoversRead)
{
    // Lines 1-5, then the second turnover and its details (lines 6-7).
    const std::string kopf = Crlf({":20:X", ":25:10020030/1", ":60F:C231129EUR1,00", ":61:231130C1,00NMSC", ":86:166?20A"});
    const std::string zweiter = ":231130C2,00NMSC\r\n:86:166?20B\r\n:62F:C231130EUR4,00\r\n-\r\n";
    std::string crcrlf = kopf + ":61" + zweiter;
    for (size_t at = 0; (at = crcrlf.find("\r\n", at)) != std::string::npos; at += 3)
        crcrlf.insert(at, "\r");
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        const char* zeile;    // the line refused, in line 6
        int umsaetze;         // read by the parser, counted by the watch
        const char* zweck;    // of the first turnover
        int zeileNr = 6;
    };
    const Case kCases[] = {
        {":61:", kopf + ":61" + zweiter, CMt940Parser::FEHLER_KEINER, "", 2, "A"},
        {":061:", kopf + ":061" + zweiter, CMt940Parser::FEHLER_ZEILE, ":061:231130C2,00NMSC", 1, "A"},
        {":61A:", kopf + ":61A" + zweiter, CMt940Parser::FEHLER_ZEILE, ":61A:231130C2,00NMSC", 1, "A"},
        {":61 :", kopf + ":61 " + zweiter, CMt940Parser::FEHLER_ZEILE, ":61 :231130C2,00NMSC", 1, "A"},
        {":6l:", kopf + ":6l" + zweiter, CMt940Parser::FEHLER_ZEILE, ":86:166?20B", 1, "A:6l:231130C2,00NMSC", 7},
        {"CR CR LF line ends", crcrlf, CMt940Parser::FEHLER_KEINER, "", 2, "A"},
        {"a stray CR before the tag", kopf + "\r:61" + zweiter, CMt940Parser::FEHLER_KEINER, "", 2, "A"},
        {"a line \":61\" before it", kopf + ":61\r\n:61" + zweiter, CMt940Parser::FEHLER_KEINER, "", 2, "A:61"},
        {"\"@@\" lines, an '@' before the colon",
         "@@:20:X@@:60F:C231129EUR1,00@@:61:231130C1,00NMSC@@:86:166?20A@@:61@:231130C2,00NMSC@@:62F:C231130EUR3,00@@-@@",
         CMt940Parser::FEHLER_ZEILE, ":61@:231130C2,00NMSC", 1, "A"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler);
        if (c.fehler != CMt940Parser::FEHLER_KEINER) {
            EXPECT_EQ(parser.GetFehlerZeile(), c.zeileNr);
            EXPECT_EQ(parser.GetFehlerText(), c.zeile);
        }
        const auto umsaetze = std::count_if(r.begin(), r.end(),
                                            [](const Mt940Satz& s) { return s.m_kind == Mt940Satz::KIND_UMSATZ; });
        EXPECT_EQ(umsaetze, c.umsaetze);
        EXPECT_EQ(r.size() >= 2 ? r[1].m_purpose : CString("(no turnover)"), c.zweck);
        for (const size_t stueck : {size_t(1), size_t(3), size_t(7), c.text.size()}) {
            CMt940Zeilenpruefung pruefung;
            for (size_t i = 0; i < c.text.size(); i += stueck)
                ASSERT_TRUE(pruefung.Add(c.text.data() + i, std::min(stueck, c.text.size() - i)));
            EXPECT_EQ(pruefung.GetUmsatzfelder(), c.umsaetze) << stueck;
        }
    }
}

// A field's tag cut by a line end (":6" and "1:..." below it, ":" and
// "86:...", ":61" and ":...") is the tag the two lines make, wherever it
// stands: after an empty or blank line, at the stream's start, directly
// below a field's line, whose text never swallows it. Lines that make no
// tag refuse the statement where the cut tag begins, unless they stand in
// a text: a line that begins with a colon but holds more than a tag's
// beginning (":08 Karten"), a lone ":" that ends a text, or one that makes
// a tag of a time with the line below (":" and "45:00") stays text. A cut
// tag whose colon closes no tag (":6" and "X:") refuses the statement in a
// text too. The line watch counts what the parser reads, fed whole or in
// pieces.
TEST(Mt940Parser, ATagCutByALineEndIsTheTagItMakes)
{
    const std::string kopf = Crlf({":20:X", ":25:10020030/1", ":60F:C231129EUR1,00"});   // lines 1-3
    const std::string schluss = Crlf({":86:166?20A", ":62F:C231130EUR2,00", "-"});
    const std::string erster = kopf + Crlf({":61:231130C1,00NMSC", ":86:166?20A"});        // lines 1-5
    const std::string zweiter = Crlf({":86:166?20B", ":62F:C231130EUR4,00", "-"});
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        int zeile;                // of the problem, 0 without one
        const char* zeilenText;   // the line quoted
        int umsaetze;             // read and counted by the watch
        const char* zweck;        // of the first turnover; nullptr: not looked at
    };
    const Case kCases[] = {
        // Below an empty or blank line.
        {"after an empty line", kopf + "\r\n:6\r\n1:231130C1,00NMSC\r\n" + schluss, 0, 0, "", 1, "A"},
        {"\":61\" and the colon below", kopf + "\r\n:61\r\n:231130C1,00NMSC\r\n" + schluss, 0, 0, "", 1, "A"},
        {"at the stream's start", ":2\r\n0:X\r\n:60F:C231129EUR1,00\r\n:61:231130C1,00NMSC\r\n" + schluss, 0, 0, "", 1,
         "A"},
        {"LF alone", ":20:X\n:60F:C231129EUR1,00\n\n:6\n1:231130C1,00NMSC\n:86:166?20A\n:62F:C231130EUR2,00\n", 0, 0,
         "", 1, "A"},
        {"\"@@\" lines", "@@:20:X@@:60F:C231129EUR1,00@@@@:6@@1:231130C1,00NMSC@@:86:166?20A@@:62F:C231130EUR2,00@@", 0,
         0, "", 1, "A"},
        {"a balance's tag", erster + Crlf({"", ":6", "2F:C231130EUR2,00", "-"}), 0, 0, "", 1, "A"},
        {"the details' tag", kopf + Crlf({":61:231130C1,00NMSC", "", ":8", "6:166?20A", ":62F:C231130EUR2,00"}), 0, 0,
         "", 1, "A"},
        {"after a line of one blank", kopf + " \r\n:6\r\n1:231130C1,00NMSC\r\n" + schluss, 0, 0, "", 1, "A"},
        {"after blanks and a tab", kopf + " \t  \r\n:61\r\n:231130C1,00NMSC\r\n" + schluss, 0, 0, "", 1, "A"},
        {"after an empty line and a blank one", kopf + "\r\n \r\n:6\r\n1:231130C1,00NMSC\r\n" + schluss, 0, 0, "", 1,
         "A"},
        {"a blank line with a CR that ends no line", kopf + " \r \r\n:6\r\n1:231130C1,00NMSC\r\n" + schluss, 0, 0, "",
         1, "A"},
        {"a tab line between \"@@\"",
         "@@:20:X@@:60F:C231129EUR1,00@@\t @@:6@@1:231130C1,00NMSC@@:86:166?20A@@:62F:C231130EUR2,00@@", 0, 0, "", 1,
         "A"},
        // Directly below a field's line: never its text.
        {"\":\" and \"86:\" below a turnover",
         kopf + Crlf({":61:231130C1,00NMSC", ":", "86:166?00GUTSCHR?20A", ":62F:C231130EUR2,00", "-"}), 0, 0, "", 1,
         "A"},
        {"\":6\" and \"1:\" below details", erster + ":6\r\n1:231130C2,00NMSC\r\n" + zweiter, 0, 0, "", 2, "A"},
        {"\":61\" and \":\" below details", erster + ":61\r\n:231130C2,00NMSC\r\n" + zweiter, 0, 0, "", 2, "A"},
        {"\":\" and \"61:\" below details", erster + ":\r\n61:231130C2,00NMSC\r\n" + zweiter, 0, 0, "", 2, "A"},
        {"\":62\" and \"F:\" below details", erster + ":62\r\nF:C231130EUR2,00\r\n-\r\n", 0, 0, "", 1, "A"},
        {"\":62F\" and \":\" below details, LF", ":20:X\n:60F:C231129EUR1,00\n:61:231130C1,00NMSC\n:86:166?20A\n:62F\n"
         ":C231130EUR2,00\n", 0, 0, "", 1, "A"},
        {"\":6\" and \"1:\" below details, \"@@\"",
         "@@:20:X@@:60F:C231129EUR1,00@@:61:231130C1,00NMSC@@:86:166?20A@@:6@@1:231130C2,00NMSC@@:86:166?20B@@"
         ":62F:C231130EUR4,00@@",
         0, 0, "", 2, "A"},
        {"after a turnover's details and a blank line",
         kopf + Crlf({":61:231130C1,00NMSC", ":86:166?20A?32ERSTER", "  ", ":6", "1:231130C3,00NMSC"}) + schluss, 0, 0,
         "", 2, "A"},
        {"the value on the next line", kopf + ":61:\r\n231130C1,00NMSC\r\n" + schluss, 0, 0, "", 1, "A"},
        {"blank lines between whole fields",
         kopf + Crlf({":61:231130C1,00NMSC", " ", ":86:166?20A", "\t", ":62F:C231130EUR2,00", "-", " \t"}), 0, 0, "", 1,
         "A"},
        // Text that begins with a colon.
        {"a line of details that begins with a time",
         kopf + Crlf({":61:231130C1,00NMSC", ":86:166?20Karte 12", ":08 Karten?21B", ":62F:C231130EUR2,00"}), 0, 0, "",
         1, "Karte 12:08 Karten\nB"},
        {"a lone colon ending the details",
         kopf + Crlf({":61:231130C1,00NMSC", ":86:166?20Uhr 12", ":", ":62F:C231130EUR2,00", "-"}), 0, 0, "", 1,
         "Uhr 12:"},
        {"\":6\" ending the details before a turnover", erster + ":6\r\n:61:231130C2,00NMSC\r\n" + zweiter, 0, 0, "", 2,
         "A:6"},
        {"\":\" and \"45:\", a time",
         kopf + Crlf({":61:231130C1,00NMSC", ":86:166?20Uhr 12", ":", "45:00?21B", ":62F:C231130EUR2,00"}), 0, 0, "", 1,
         "Uhr 12:45:00\nB"},
        // Lines that make no tag.
        {"over three lines", kopf + "\r\n:\r\n6\r\n1:231130C1,00NMSC\r\n" + schluss, CMt940Parser::FEHLER_TAG_GETEILT,
         5, ":", 0, nullptr},
        {"below details, no tag", erster + ":6\r\nX:231130C2,00NMSC\r\n" + zweiter, CMt940Parser::FEHLER_TAG_GETEILT, 6,
         ":6", 1, nullptr},
        {"\":61\" and \"A:\"", erster + ":61\r\nA:231130C2,00NMSC\r\n" + zweiter, CMt940Parser::FEHLER_TAG_GETEILT, 6,
         ":61", 1, nullptr},
        // Three lines of details make a turnover's tag, which they hold as
        // text; its details below them stand where none may.
        {"\":6\" and a digit alone", erster + ":6\r\n1\r\n:231130C2,00NMSC\r\n" + zweiter, CMt940Parser::FEHLER_ZEILE,
         9, ":86:166?20B", 1, "A:61:231130C2,00NMSC"},
        // After damage found before it: the cut ended the parse.
        {"after a balance that cannot be read", Crlf({":20:X", ":60F:C23112", "", ":6", "Y:231130C1,00NMSC"}) + schluss,
         CMt940Parser::FEHLER_TAG_GETEILT, 4, ":6", 0, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler);
        EXPECT_EQ(parser.GetFehlerZeile(), c.zeile);
        EXPECT_EQ(parser.GetFehlerText(), c.zeilenText);
        EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const Mt940Satz& s) { return s.m_kind == Mt940Satz::KIND_UMSATZ; }),
                  c.umsaetze);
        if (c.zweck) {
            ASSERT_GE(r.size(), 2u);
            EXPECT_EQ(r[1].m_purpose, c.zweck);
        }
        for (const size_t stueck : {size_t(1), size_t(2), size_t(5), c.text.size()}) {
            CMt940Zeilenpruefung pruefung;
            for (size_t i = 0; i < c.text.size(); i += stueck)
                ASSERT_TRUE(pruefung.Add(c.text.data() + i, std::min(stueck, c.text.size() - i)));
            EXPECT_EQ(pruefung.GetUmsatzfelder(), c.umsaetze) << stueck;
        }
    }
}

// The tag that a line holding a tag's beginning makes with the line below,
// as far as the line below is known: the watch asks before the line ends.
TEST(Mt940Parser, TheTagOfTwoLines)
{
    const struct {
        const char* zeile;
        const char* darunter;
        bool ganz;
        int tag;
    } kCases[] = {
        {":", "86:166", true, 86}, {":6", "1:2311", true, 61}, {":61", ":2311", true, 61}, {":60F", ":C231", true, 60},
        {":6", "2F:C2", true, 62}, {":2", "8C:1", true, 28},
        {":6", "1:", false, 61},          // the colon tells
        {":61", ":23", false, -2},        // ":23:" below would be a field of its own
        {":61", ":231", false, -2},
        {":61", ":2311", false, 61},
        {":61", ":23:X", false, -1},      // it is one
        {":61", ":25:1", true, -1},
        {":61", ":", true, 61},
        {":6", "1", false, -2}, {":6", "1", true, -1},   // a third line is not joined
        {":", "6", true, -1},
        {":", "45:00", true, 45}, {":2", "6:37 ", true, 26},   // a time's, no statement's
        {":6", "X:", true, -3}, {":61", "A:", true, -3}, {":6", "12:", true, -3}, {":6", " 1:", true, -3},   // no tag
        {":", ":", true, -1}, {":6", "", true, -1}, {":6", "-", true, -1}, {":12", "?25lg", true, -1},
        {":", "12AB:", true, -1}, {":", "1234", false, -1},   // a colon beyond a tag's characters closes none
        {":6l", "1:", true, -1}, {":6 ", "1:", true, -1}, {"6", "1:", true, -1}, {":61:", "X", true, -1},
        {":08 K", "arten", true, -1}, {"", "61:", true, -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GetMt940TagSchnitt(c.zeile, c.darunter, c.ganz), c.tag) << c.zeile << " | " << c.darunter;
}

// The parser counts the turnovers and the balances it makes, whatever a
// watch counted before: the one beyond kMaxUmsaetze ends the parse, and
// that is the problem it names, also after damage found before it. (A file
// of just so many reads whole: UmsatzImportTest.)
TEST(Mt940Parser, RecordsBeyondTheLimitEndTheParse)
{
    constexpr int kMax = CMt940Parser::kMaxUmsaetze;
    // One statement of \p umsaetze turnovers, then statements of two
    // balances each up to \p salden balances in all; \p kaputt: its
    // opening balance cannot be read.
    const auto auszug = [](int umsaetze, int salden, bool kaputt = false) {
        std::string s = ":20:X\r\n:25:10020030/1\r\n" + std::string(kaputt ? ":60F:C2311" : ":60F:C231129EUR0,00") + "\r\n";
        s.reserve(size_t(umsaetze) * 34 + size_t(salden) * 50);
        for (int i = 0; i < umsaetze; ++i)
            s += ":61:231130C0,01NMSC\r\n:86:166?20A\r\n";
        const int cents = umsaetze;
        s += ":62F:C231130EUR" + std::to_string(cents / 100) + "," + std::to_string(100 + cents % 100).substr(1) + "\r\n-\r\n";
        for (int n = 2; n < salden; n += 2)
            s += ":20:X\r\n:60F:C231130EUR1,00\r\n:62F:C231130EUR1,00\r\n-\r\n";
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        size_t records;   // at most: those of the statements before the stop
    };
    const Case kCases[] = {
        // The opening balance damaged: the turnovers stay in their statement.
        {"one turnover more, after damage", auszug(kMax + 1, 2, true), CMt940Parser::FEHLER_ZU_VIELE_UMSAETZE, 0},
        {"one balance more", auszug(1, kMax + 2), CMt940Parser::FEHLER_ZU_VIELE_SALDEN, size_t(kMax) + 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler);
        EXPECT_LE(r.size(), c.records);
    }
}

namespace {

// Every field of every record, a line each, to compare readings.
std::string Beschreibe(const std::vector<Mt940Satz>& records)
{
    std::string out;
    for (const Mt940Satz& r : records) {
        CString line;
        line.Format("%d %d %s %d %d %d %d %s/%s %s/%s %s [%s] [%s] [%s]\n", r.m_kind, r.m_credit,
                    r.m_date.FormatIso().GetString(), r.m_amount, r.m_balance, r.m_statementNumber, r.m_bookingCode,
                    r.m_bankCode.GetString(), r.m_account.GetString(), r.m_payerBankCode.GetString(),
                    r.m_payerAccount.GetString(), r.m_currency.GetString(), r.m_purpose.GetString(),
                    r.m_payerName.GetString(), r.m_bookingText.GetString());
        out += line.str();
    }
    return out;
}

// \p pieces joined as the fetch joins a statement's pages, watched as they
// come: the reading of it and the turnovers the watch counted.
struct Gelesen {
    std::string records;
    int fehler;
    int umsaetze;
    int gezaehlt;
    int zeile;   // of the problem
    int salden;
    int saldenGezaehlt;
};

Gelesen LiesTeile(const std::vector<std::string_view>& pieces)
{
    std::string stream;
    CMt940Zeilenpruefung pruefung;
    for (const std::string_view teil : pieces) {
        const size_t before = stream.size();
        stream += teil;
        pruefung.Add(stream.data() + before, stream.size() - before);
    }
    CMt940Parser parser;
    std::vector<Mt940Satz> r;
    parser.Parse(stream.data(), stream.size(), pruefung, r);
    const auto umsaetze =
        std::count_if(r.begin(), r.end(), [](const Mt940Satz& s) { return s.m_kind == Mt940Satz::KIND_UMSATZ; });
    return {Beschreibe(r), parser.GetFehler(), int(umsaetze), pruefung.GetUmsatzfelder(), parser.GetFehlerZeile(),
            int(r.size()) - int(umsaetze), pruefung.GetSaldofelder()};
}

/// \p whole cut into two pieces at every byte reads as \p want: the same
/// records and outcome, and the watch counts its turnovers.
void ExpectEveryCutReadsAs(const std::string& whole, const Gelesen& want)
{
    const std::string_view s(whole);
    for (size_t k = 1; k < whole.size(); ++k) {
        const Gelesen cut = LiesTeile({s.substr(0, k), s.substr(k)});
        ASSERT_EQ(cut.records, want.records) << "cut at " << k << ": " << whole.substr(k, 20);
        ASSERT_EQ(cut.fehler, want.fehler) << k;
        ASSERT_EQ(cut.gezaehlt, want.umsaetze) << k;
        ASSERT_EQ(cut.saldenGezaehlt, want.salden) << k;
    }
}

/// \p whole in pages of a few bytes and of a bank's page sizes reads as
/// \p want, every record and every text, and the watch counts its turnovers.
void ExpectManyPagesReadAs(const std::string& whole, const Gelesen& want)
{
    const std::string_view s(whole);
    for (const size_t step : {size_t(1), size_t(2), size_t(7), size_t(200), size_t(333)}) {
        std::vector<std::string_view> pages;
        for (size_t at = 0; at < s.size(); at += step)
            pages.push_back(s.substr(at, step));
        const Gelesen got = LiesTeile(pages);
        EXPECT_EQ(got.records, want.records) << step;
        EXPECT_EQ(got.fehler, want.fehler) << step;
        EXPECT_EQ(got.gezaehlt, want.umsaetze) << step;
    }
}

}  // namespace

// A stop flag set while a statement is read ends the parse within a few
// thousand fields: no records, no message, whatever the parse met before
// (a damaged balance). Set before, nothing is read; never set, the parse
// reads as one without it.
TEST(Mt940Parser, AStopEndsTheParseSoon)
{
    // Statements of seven fields, the account of each asked for; the second
    // with a balance that cannot be read.
    constexpr int kAuszuege = 5000;
    const std::string auszug = Crlf({":20:STARTUMSE", ":25:10020030/0001234567", ":28C:00001/001",
                                     ":60F:C231129EUR1000,00", ":61:2311301130DR150,25NDDTNONREF",
                                     ":86:105?00FOLGELASTSCHRIFT?20Strom", ":62F:C231130EUR849,75", "-"});
    std::string text = auszug + Crlf({":20:STARTUMSE", ":25:10020030/0001234567", ":28C:00001/001",
                                      ":60F:C231129EUR1000,00", ":61:2311301130DR150,25NDDTNONREF",
                                      ":86:105?00FOLGELASTSCHRIFT?20Strom", ":62F:C231130EUR849,7X", "-"});
    for (int i = 2; i < kAuszuege; ++i)
        text += auszug;
    std::atomic<bool> stop{false};
    int gefragt = 0, stopBei = 10;
    CMt940Parser parser;
    parser.SetStopFlag(&stop);
    parser.SetKontoPruefung([&](const CString&) {
        if (++gefragt == stopBei)
            stop = true;
        return false;
    });
    std::vector<Mt940Satz> r;
    EXPECT_EQ(parser.Parse(text, r), 0);
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_GESTOPPT);
    EXPECT_TRUE(parser.GetFehlerMeldung().IsEmpty());
    EXPECT_LE(gefragt, stopBei + int(CMt940Parser::kStopFelder) / 7 + 1);

    gefragt = 0;
    EXPECT_EQ(parser.Parse(text, r), 0);
    EXPECT_EQ(gefragt, 0);
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_GESTOPPT);

    stop = false;
    stopBei = 0;
    parser.Parse(text, r);
    EXPECT_EQ(gefragt, kAuszuege);
    EXPECT_EQ(r.size(), size_t(kAuszuege) * 3 - 1);   // not the damaged balance
    CMt940Parser ohne;
    std::vector<Mt940Satz> ohneStop;
    ohne.Parse(text, ohneStop);
    EXPECT_EQ(Beschreibe(r), Beschreibe(ohneStop));
    EXPECT_EQ(parser.GetFehler(), CMt940Parser::FEHLER_SALDO);
    EXPECT_EQ(parser.GetFehlerMeldung(), ohne.GetFehlerMeldung());
}

// A bank may cut a statement between two pages at any byte, inside a line,
// a tag or a line end: joined as the fetch joins them, the two pages read
// as the statement in one, every text as in one page, and the watch counts
// its turnovers. The same for lines ended by CR LF, LF or "@@".
TEST(Mt940Parser, AStatementCutAtEveryByteReadsAsOne)
{
    for (const std::string eol : {"\r\n", "\n", "@@"}) {
        SCOPED_TRACE(eol);
        const std::string whole = Mt940ZehnUmsaetze(eol);
        const Gelesen want = LiesTeile({whole});
        ASSERT_EQ(want.fehler, CMt940Parser::FEHLER_KEINER);
        ASSERT_EQ(want.umsaetze, 10);
        ASSERT_NE(want.records.find("[EREF+2025032700417\nMREF+M-88213\nCRED+DE98ZZZ09999999999\nSVWZ+Strom M\xE4rz "
                                    "2025] [Stadtwerke Beispiel GmbH]"),
                  std::string::npos)
            << want.records;
        ASSERT_NE(want.records.find("[SVWZ+Karte 4 Kiosk am Bahnhof 28.03.2025 12:08 Karten\nzahlung]"),
                  std::string::npos);
        ASSERT_EQ(want.gezaehlt, 10);
        ASSERT_NO_FATAL_FAILURE(ExpectEveryCutReadsAs(whole, want));
    }
}

// Many pages: cut every few bytes, or each statement its own page whose
// last line end the bank left off (the "-" at its end, or a closing
// balance, then the next page's ":20:"): the statement reads as in one.
TEST(Mt940Parser, AStatementInManyPagesReadsAsOne)
{
    for (const std::string eol : {"\r\n", "\n", "@@"}) {
        SCOPED_TRACE(eol);
        const std::string whole = Mt940ZehnUmsaetze(eol);
        const Gelesen want = LiesTeile({whole});
        ASSERT_EQ(want.fehler, CMt940Parser::FEHLER_KEINER);
        ASSERT_EQ(want.umsaetze, 10);
        ExpectManyPagesReadAs(whole, want);
        // Each statement a page without the line end after its "-" or
        // after its closing balance (then with no "-").
        const size_t zweite = whole.find(eol + "-" + eol) + 1 + 2 * eol.size();
        const std::string erste = whole.substr(0, zweite);
        const std::string_view ohneEnde = std::string_view(erste).substr(0, erste.size() - eol.size());
        const std::string_view ohneStrich = ohneEnde.substr(0, ohneEnde.size() - 1 - eol.size());
        const std::string rest = whole.substr(zweite);
        for (const std::string_view seite : {ohneEnde, ohneStrich}) {
            const Gelesen got = LiesTeile({seite, std::string_view(rest).substr(0, rest.size() - eol.size())});
            EXPECT_EQ(got.records, want.records);
            EXPECT_EQ(got.fehler, CMt940Parser::FEHLER_KEINER);
        }
    }
}

// Some banks write an end mark "-" inside a statement: before its first
// turnover, between a turnover and its details, between turnovers and
// before the closing balance, directly before the tag ("-:61:") or on a
// line of its own (but below details, whose text's last character such a
// line is, as it always was). Each is passed over: the statement reads as without
// them, every text as without them, cut into two pages at every byte and
// in many pages, and the watch counts its turnovers and balances; for
// lines ended by CR LF, LF or "@@".
TEST(Mt940Parser, EndMarksInsideAStatementArePassedOver)
{
    for (const std::string eol : {"\r\n", "\n", "@@"})
        for (const bool eigeneZeile : {false, true}) {
            SCOPED_TRACE(eol + (eigeneZeile ? " on a line of its own" : " before the tag"));
            const std::string ohne = Mt940ZehnUmsaetze(eol);
            const Gelesen want = LiesTeile({ohne});
            const std::string whole = Mt940MitStrichen(ohne, eol, eigeneZeile);
            // 22 tags, 10 of them below details.
            ASSERT_EQ(whole.size() - ohne.size(), eigeneZeile ? 12 * (1 + eol.size()) : 22);
            const Gelesen got = LiesTeile({whole});
            ASSERT_EQ(got.records, want.records);
            ASSERT_EQ(got.fehler, CMt940Parser::FEHLER_KEINER);
            ASSERT_EQ(got.salden, 4);
            ASSERT_NO_FATAL_FAILURE(ExpectEveryCutReadsAs(whole, want));
            ExpectManyPagesReadAs(whole, want);
        }
}

// An end mark outside a statement, after its closing balance or before its
// opening one, ended it: a turnover, details or a balance behind it stand
// in none. Two marks before a tag, or one on a balance's line, are no end
// mark at all. Each is refused where it stands, whole and cut into two
// pages at any byte.
TEST(Mt940Parser, EndMarksOutsideAStatementAreRefused)
{
    const std::string kopf = Crlf({":20:X", ":25:10020030/1", ":28C:1"});   // lines 1-3
    const std::string auszug = kopf + Crlf({":60F:C251130EUR10,00", ":61:251201D1,00NMSC", ":86:166?20Zahlung",
                                            ":62F:C251201EUR9,00"});   // lines 4-7
    const std::string rest = Crlf({":61:251201D1,00NMSC", ":86:166?20Zahlung", ":62F:C251201EUR9,00", "-"});
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        int zeile;
        const char* zeilenText;
    };
    const Case kCases[] = {
        {"a turnover behind \"-\" after the closing balance",
         auszug + Crlf({"-", ":61:251202C1,00NMSC", ":86:166?20B"}), CMt940Parser::FEHLER_ZEILE, 9,
         ":61:251202C1,00NMSC"},
        {"\"-:61:\" after the closing balance", auszug + Crlf({"-:61:251202C1,00NMSC", ":86:166?20B"}),
         CMt940Parser::FEHLER_ZEILE, 8, "-:61:251202C1,00NMSC"},
        {"notes behind \"-\"", auszug + Crlf({"-", ":86:Neue Entgelte"}), CMt940Parser::FEHLER_ZEILE, 9,
         ":86:Neue Entgelte"},
        {"\"-:86:\" after the closing balance", auszug + Crlf({"-:86:Neue Entgelte", "-"}), CMt940Parser::FEHLER_ZEILE,
         8, "-:86:Neue Entgelte"},
        {"a closing balance behind \"-\" after the closing balance", auszug + Crlf({"-:62F:C251201EUR9,00"}),
         CMt940Parser::FEHLER_ZEILE, 8, "-:62F:C251201EUR9,00"},
        {"\"-:61:\" before the opening balance", kopf + "-" + rest, CMt940Parser::FEHLER_ZEILE, 4,
         "-:61:251201D1,00NMSC"},
        {"\"-\" and a turnover before the opening balance", kopf + "-\r\n" + rest, CMt940Parser::FEHLER_ZEILE, 5,
         ":61:251201D1,00NMSC"},
        {"\"--:61:\" between turnovers", auszug.substr(0, auszug.find(":62F:")) + "--" + rest,
         CMt940Parser::FEHLER_ZEILE, 7, "--:61:251201D1,00NMSC"},
        {"\"--:61:\" after the opening balance", kopf + ":60F:C251130EUR10,00\r\n--" + rest, CMt940Parser::FEHLER_SALDO,
         4, "C251130EUR10,00--:61:251201D1,00NMSC"},
        {"\"-\" ending the opening balance's line", kopf + ":60F:C251130EUR10,00-\r\n" + rest,
         CMt940Parser::FEHLER_SALDO, 4, "C251130EUR10,00-"},
        {"\"-:61:\" on the opening balance's line", kopf + ":60F:C251130EUR10,00-" + rest, CMt940Parser::FEHLER_SALDO,
         4, "C251130EUR10,00-:61:251201D1,00NMSC"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler);
        EXPECT_EQ(parser.GetFehlerZeile(), c.zeile);
        EXPECT_EQ(parser.GetFehlerText(), c.zeilenText);
        const std::string_view s(c.text);
        for (size_t k = 1; k < c.text.size(); ++k) {
            const Gelesen cut = LiesTeile({s.substr(0, k), s.substr(k)});
            ASSERT_EQ(cut.fehler, c.fehler) << k;
            ASSERT_EQ(cut.zeile, c.zeile) << k;
        }
    }
}

// Every tag of the statement cut by a line end at each place inside it,
// after the colon that opens it up to the one that closes it: read as the
// tag it makes, every record as before.
TEST(Mt940Parser, EveryTagCutByALineEndReadsAsItself)
{
    const std::string whole = Mt940ZehnUmsaetze("\r\n");
    const Gelesen want = LiesTeile({whole});
    int cuts = 0;
    for (size_t line = 0; line < whole.size(); line = whole.find("\r\n", line) + 2) {
        if (whole[line] != ':' || !IsMt940Feldanfang(std::string_view(whole).substr(line, 5)))
            continue;   // a continuation line, ":08 Karten" too
        const size_t close = whole.find(':', line + 1);
        for (size_t at = line + 1; at <= close; ++at, ++cuts) {
            const std::string cut = whole.substr(0, at) + "\r\n" + whole.substr(at);
            const Gelesen got = LiesTeile({cut});
            ASSERT_EQ(got.records, want.records) << cut.substr(line, 12);
            ASSERT_EQ(got.fehler, CMt940Parser::FEHLER_KEINER) << cut.substr(line, 12);
            ASSERT_EQ(got.gezaehlt, 10) << cut.substr(line, 12);
        }
    }
    EXPECT_GT(cuts, 90);
}

// Card payments' purposes hold their times with seconds, and a bank wraps
// field 86 right before a time's colon: a line of details that looks like
// a field the statement may not have there (":26:37", an interim report's
// ":13:13", a head's ":20:05", three head's tags one below the other,
// ":13" alone at the details' end, the notes' ":20:00") is their text. The
// statement reads as with each details field on one line, whole and cut
// into two pages at every byte, and the watch counts its turnovers, for
// lines ended by CR LF, LF or "@@".
TEST(Mt940Parser, TimesInPurposesStayText)
{
    for (const std::string eol : {"\r\n", "\n", "@@"}) {
        SCOPED_TRACE(eol);
        const std::string whole = Mt940Kartenzahlungen(eol);
        const Gelesen want = LiesTeile({Mt940Kartenzahlungen(eol, false)});
        ASSERT_EQ(want.fehler, CMt940Parser::FEHLER_KEINER);
        ASSERT_EQ(want.umsaetze, 10);
        for (const char* text : {"[SVWZ+Kartenzahlung giroca 2025-12-01T16:26:37 Fo\nlgenr. 007] [Kiosk am Bahnhof]",
                                 "2025-12-03T13:25:59 Kasse", "2025-12-03T13:28:00 Kasse",
                                 "2025-12-03T13:20:48\nFolgenr. 010] [Markt am Dom]", "2025-12-05T07:45:13] [Parkhaus]",
                                 "2025-12-08T08:21:21] [Kiosk am Bahnhof]"})
            ASSERT_NE(want.records.find(text), std::string::npos) << text << "\n" << want.records;
        const Gelesen got = LiesTeile({whole});
        EXPECT_EQ(got.records, want.records);
        EXPECT_EQ(got.fehler, CMt940Parser::FEHLER_KEINER);
        EXPECT_EQ(got.gezaehlt, 10);
        ASSERT_NO_FATAL_FAILURE(ExpectEveryCutReadsAs(whole, want));
    }
}

namespace {

std::string Zwei(int n)
{
    return std::string(1, char('0' + n / 10)) + char('0' + n % 10);
}

// A statement of 60 card payments, the n-th at the time hh:\p minute:n,
// its details wrapped at 65 characters with a line end \p stelle bytes
// into "hh:mm:ss" (2 right before its first colon, 5 before its second),
// or each on one line (\p umbrochen false): the time inside the text,
// right before a subfield, and ending the details with a subfield before
// it, in turn.
std::string Sekundenauszug(int minute, size_t stelle, const std::string& eol, bool umbrochen)
{
    std::string s = std::string(eol == "@@" ? "@@" : "") + ":20:STARTUMSE" + eol + ":25:10020030/1234567" + eol +
                    ":28C:1" + eol + ":60F:C251130EUR1000,00" + eol;
    for (int n = 0; n < 60; ++n) {
        const std::string uhrzeit = Zwei(n % 24) + ":" + Zwei(minute) + ":" + Zwei(n);
        const std::string ss = Zwei(n);
        const std::string vor = "T" + uhrzeit.substr(0, stelle);
        const std::string zeit = uhrzeit.substr(stelle);
        std::vector<std::string> teile;
        if (n % 3 == 0)
            teile = {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-01" + vor, zeit + " KFN 1?21Folgenr. 007?32Kiosk " + ss};
        else if (n % 3 == 1)
            teile = {"106?00KARTENZAHLUNG?20SVWZ+| 2025-12-01" + vor, zeit + "?21Folgenr. 007?32Kiosk " + ss};
        else
            teile = {"106?00KARTENZAHLUNG?32Kiosk " + ss + "?20SVWZ+|?212025-12-01" + vor, zeit};
        s += ":61:2512011201D0,01NMSCNONREF" + eol + Mt940Details(teile, eol, umbrochen);
    }
    return s + ":62F:C251201EUR999,40" + eol + "-" + eol;
}

}  // namespace

// Every minute and second of a time, 00 to 59 each, in a card payment's
// purpose wrapped at every place of the time "hh:mm:ss", so that a line
// begins ":mm:ss" or ":ss", whatever tag that makes, or with a digit: each
// reads as with its details on one line; wrapped before either colon for
// each kind of line end.
TEST(Mt940Parser, EveryTimeWrappedAtEveryPlaceReadsAsOnOneLine)
{
    for (const std::string eol : {"\r\n", "\n", "@@"})
        for (size_t stelle = 0; stelle <= 8; ++stelle) {
            if (eol != "\r\n" && stelle != 2 && stelle != 5)
                continue;
            for (int minute = 0; minute < 60; ++minute) {
                const Gelesen want = LiesTeile({Sekundenauszug(minute, stelle, eol, false)});
                const Gelesen got = LiesTeile({Sekundenauszug(minute, stelle, eol, true)});
                ASSERT_EQ(want.fehler, CMt940Parser::FEHLER_KEINER);
                ASSERT_EQ(want.umsaetze, 60);
                ASSERT_EQ(got.records, want.records) << minute << " wrapped at " << stelle << " " << eol;
                ASSERT_EQ(got.fehler, CMt940Parser::FEHLER_KEINER) << minute << " " << stelle;
                ASSERT_EQ(got.gezaehlt, 60) << minute << " " << stelle;
            }
        }
}

// A line end at every place of the card payments' details and notes, one
// at a time (inside a time, before and after each colon, inside a
// subfield's mark, before "-12-01"), reads as the details on one line.
TEST(Mt940Parser, DetailsWrappedAtEveryPlaceReadAsOnOneLine)
{
    for (const std::string eol : {"\r\n", "\n", "@@"}) {
        SCOPED_TRACE(eol);
        const std::string whole = Mt940Kartenzahlungen(eol, false);
        const Gelesen want = LiesTeile({whole});
        int cuts = 0;
        for (size_t at = whole.find(":86:"); at != std::string::npos; at = whole.find(":86:", at + 1)) {
            const size_t end = whole.find(eol, at);
            for (size_t k = at + 4; k < end; ++k, ++cuts) {
                const std::string wrapped = whole.substr(0, k) + eol + whole.substr(k);
                const Gelesen got = LiesTeile({wrapped});
                ASSERT_EQ(got.records, want.records) << whole.substr(at, k - at) << "|" << whole.substr(k, end - k);
                ASSERT_EQ(got.fehler, CMt940Parser::FEHLER_KEINER) << whole.substr(k, end - k);
                ASSERT_EQ(got.gezaehlt, 10);
            }
        }
        EXPECT_GT(cuts, 700);
    }
}

// Where a field may stand, and where what looks like one is text: a table
// of statements that read, and of those that are refused, the problem named
// where it stands.
TEST(Mt940Parser, AFieldBeginsOnlyWhereTheStatementMayHaveOne)
{
    const std::string kopf = Crlf({":20:X", ":25:10020030/1", ":28C:1", ":60F:C251130EUR10,00"});   // lines 1-4
    const std::string erster = Crlf({":61:251201D1,00NMSC", ":86:166?20Zahlung 12"});              // lines 5-6
    const std::string schluss = Crlf({":62F:C251201EUR9,00", "-"});
    const std::string naechster = Crlf({":20:Y", ":25:10020030/1", ":28C:2", ":60F:C251201EUR9,00",
                                        ":61:251202C1,00NMSC", ":86:166?20Zweite", ":62F:C251202EUR10,00", "-"});
    struct Case {
        const char* what;
        std::string text;
        int fehler;
        int zeile;           // of the problem
        int umsaetze;        // read, when it is read
        const char* zweck;   // of the first turnover, when it is read
    };
    const Case kCases[] = {
        // Read.
        {"a head's tag of a time", kopf + erster + Crlf({":20:37 Folgenr. 007"}) + schluss + naechster, 0, 0, 2,
         "Zahlung 12:20:37 Folgenr. 007"},
        {"two head's tags of times one below the other",
         kopf + erster + Crlf({":25:59 Kasse 2 T13", ":28:00?21Kasse 3"}) + schluss + naechster, 0, 0, 2,
         "Zahlung 12:25:59 Kasse 2 T13:28:00\nKasse 3"},
        {"an interim report's tag of a time", kopf + erster + Crlf({":13:37 Fo?25lgenr. 007"}) + schluss, 0, 0, 1,
         "Zahlung 12:13:37 Fo\nlgenr. 007"},
        {"a tag no statement holds", kopf + erster + Crlf({":26:37"}) + schluss, 0, 0, 1, "Zahlung 12:26:37"},
        {"a line of a colon alone", kopf + erster + Crlf({":", "30:00?21Abholung"}) + schluss, 0, 0, 1,
         "Zahlung 12:30:00\nAbholung"},
        {"a line of a colon and two digits", kopf + erster + Crlf({":12", "?21Abholung"}) + schluss, 0, 0, 1,
         "Zahlung 12:12\nAbholung"},
        {"the text's \"-\"", kopf + erster + Crlf({" Miete 500,", "-", "?21Juni"}) + schluss, 0, 0, 1,
         "Zahlung 12 Miete 500,-\nJuni"},
        {"the text's \"-\" before the closing balance", kopf + erster + Crlf({" Miete 500,", "-"}) + schluss, 0, 0,
         1, "Zahlung 12 Miete 500,-"},
        {"\"-\" directly before the next statement", kopf + erster + ":62F:C251201EUR9,00\r\n-" + naechster, 0, 0, 2,
         "Zahlung 12"},
        {"a closing balance directly before the next statement", kopf + erster + ":62F:C251201EUR9,00" + naechster, 0,
         0, 2, "Zahlung 12"},
        {"an available balance directly before it", kopf + erster + ":62F:C251201EUR9,00\r\n:64:C251201EUR9,00" +
                                                        naechster,
         0, 0, 2, "Zahlung 12"},
        {"\"@@\" lines not from the first byte on",
         ":20:X@@:25:10020030/1@@:28C:1@@:60F:C251130EUR10,00@@:61:251201D1,00NMSC@@:86:166?20Zahlung 12@@"
         ":13:37 KFN 1@@:62F:C251201EUR9,00@@-@@",
         0, 0, 1, "Zahlung 12:13:37 KFN 1"},
        {"\"@@\" lines, each with CR LF behind it",
         "@@\r\n:20:X@@\r\n:60F:C251130EUR10,00@@\r\n:61:251201D1,00NMSC@@\r\n:86:166?20Zahlung 12@@\r\n:62F:C251201EUR9,00@@\r\n",
         0, 0, 1, "Zahlung 12"},
        // Refused: a statement that lost a line, or another's head without
        // the closing balance before it.
        {"the next statement's head behind details", kopf + erster + naechster, CMt940Parser::FEHLER_UNVOLLSTAENDIG, 6,
         1, nullptr},
        {"the next statement's head without its \":20:\"", kopf + erster + naechster.substr(7),
         CMt940Parser::FEHLER_UNVOLLSTAENDIG, 6, 1, nullptr},
        {"\"-\" and the next statement behind details", kopf + erster + "-\r\n" + naechster,
         CMt940Parser::FEHLER_UNVOLLSTAENDIG, 6, 1, nullptr},
        {"an interim report's head behind details", kopf + erster + Crlf({":34F:EUR0,00", ":13D:2512011200+0100"}) +
                                                       schluss,
         CMt940Parser::FEHLER_UNVOLLSTAENDIG, 6, 1, nullptr},
        {"an opening balance behind details", kopf + erster + naechster.substr(naechster.find(":60F:")),
         CMt940Parser::FEHLER_UNVOLLSTAENDIG, 6, 1, nullptr},
        {"the available balance without the closing one", kopf + erster + Crlf({":64:C251201EUR9,00", "-"}),
         CMt940Parser::FEHLER_UNVOLLSTAENDIG, 6, 1, nullptr},
        {"details whose turnover was lost", kopf + erster + Crlf({":86:166?20Verloren"}) + schluss,
         CMt940Parser::FEHLER_ZEILE, 7, 1, nullptr},
        {"a turnover behind the end mark", kopf + erster + ":62F:C251201EUR9,00\r\n-:61:251202C1,00NMSC\r\n",
         CMt940Parser::FEHLER_ZEILE, 8, 1, nullptr},
        {"a statement of its head alone", Crlf({":20:X", ":25:10020030/1", ":28C:1", "-"}) + naechster,
         CMt940Parser::FEHLER_UNVOLLSTAENDIG, 3, 0, nullptr},
        {"a head alone at the stream's end", kopf.substr(0, kopf.find(":60F:")), CMt940Parser::FEHLER_UNVOLLSTAENDIG, 3,
         0, nullptr},
        {"a malformed tag in details", kopf + erster + Crlf({":61 :251202C1,00NMSC"}) + schluss,
         CMt940Parser::FEHLER_ZEILE, 7, 1, nullptr},
        {"a tag cut into none in details", kopf + erster + Crlf({":6", "X1:251202C1,00NMSC"}) + schluss,
         CMt940Parser::FEHLER_TAG_GETEILT, 7, 1, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CMt940Parser parser;
        std::vector<Mt940Satz> r;
        parser.Parse(c.text, r);
        EXPECT_EQ(parser.GetFehler(), c.fehler);
        EXPECT_EQ(parser.GetFehlerZeile(), c.zeile);
        if (c.fehler != CMt940Parser::FEHLER_KEINER)
            continue;
        EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const Mt940Satz& s) { return s.m_kind == Mt940Satz::KIND_UMSATZ; }),
                  c.umsaetze);
        if (c.zweck) {
            ASSERT_GE(r.size(), 2u);
            EXPECT_EQ(r[1].m_purpose, c.zweck);
        }
    }
}

// The damaged statements stay refused, read whole or cut into two pages at
// any byte, where the purposes hold times that begin lines: the problem the
// same at every cut, in the same line.
TEST(Mt940Parser, DamagedStatementsAreRefusedAtEveryCut)
{
    const std::string whole = Mt940Kartenzahlungen("\r\n");
    const auto ohne = [&whole](const std::string& von, const std::string& bis) {
        const size_t a = whole.find(von), b = whole.find(bis, a + 1);
        EXPECT_TRUE(a != std::string::npos && b != std::string::npos) << von;
        return whole.substr(0, a) + whole.substr(b);
    };
    const auto ersetzt = [&whole](const std::string& was, const std::string& durch) {
        std::string text = whole;
        const size_t at = text.find(was);
        EXPECT_NE(at, std::string::npos) << was;
        return text.replace(at, was.size(), durch);
    };
    struct Case {
        const char* what;
        std::string text;
        int fehler;
    };
    const Case kCases[] = {
        {"the next statement behind the last details", ohne(":62F:C251205", ":20:STARTUMSE"),
         CMt940Parser::FEHLER_UNVOLLSTAENDIG},
        {"\"-\" and the next statement behind the last details", ohne(":62F:C251205", "-\r\n:20:STARTUMSE"),
         CMt940Parser::FEHLER_UNVOLLSTAENDIG},
        {"a turnover's tag cut into none", ersetzt("\r\n:61:2512021202D60,20", "\r\n:6\r\nX1:2512021202D60,20"),
         CMt940Parser::FEHLER_TAG_GETEILT},
        {"details whose turnover was lost", ersetzt(":61:2512021202D60,20NMSCNONREF\r\n", ""), CMt940Parser::FEHLER_ZEILE},
        {"cut after the head", whole.substr(0, whole.find(":60F:")), CMt940Parser::FEHLER_UNVOLLSTAENDIG},
        {"cut inside a time's line", whole.substr(0, whole.find(":20:05 KFN 2") + 6), CMt940Parser::FEHLER_UNVOLLSTAENDIG},
        {"a turnover behind the end mark", ersetzt("-\r\n:20:", "-:61:2512081208CR1,00NMSCNONREF\r\n:20:"),
         CMt940Parser::FEHLER_ZEILE},
        {"the available balance without the closing one", ersetzt(":62F:C251205", ":64:C251205"),
         CMt940Parser::FEHLER_UNVOLLSTAENDIG},
        {"the closing balance cut", whole.substr(0, whole.find(":62F:C251205") + 12), CMt940Parser::FEHLER_SALDO},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Gelesen want = LiesTeile({c.text});
        ASSERT_EQ(want.fehler, c.fehler);
        for (size_t k = 1; k < c.text.size(); ++k) {
            const std::string_view s(c.text);
            const Gelesen cut = LiesTeile({s.substr(0, k), s.substr(k)});
            ASSERT_EQ(cut.fehler, want.fehler) << k;
            ASSERT_EQ(cut.zeile, want.zeile) << k;
        }
    }
}
