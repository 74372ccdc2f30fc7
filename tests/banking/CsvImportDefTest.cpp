// The CSV import definition: amounts and dates of cells, one line into a
// transaction with every kind of amount column, the balance line, reading
// files in their encodings and guessing the layout of a sample.
#include <string>
#include <utility>
#include <vector>

#include "BankingFixture.h"
#include "banking/CsvImportDef.h"
#include "banking/CsvLayout.h"
#include "foundation/TokenList.h"
#include "foundation/Translate.h"

using namespace std::string_literals;   // "..."s holds NUL bytes

TEST(CsvCells, Amounts)
{
    using D = DateiDezimalzeichen;
    struct Case {
        const char* text;
        bool ok;
        int32_t betrag;
        const char* waehrung;
        D datei = D::Keines;   // the decimal mark the file's amounts show
    };
    const Case kCases[] = {
        {"1.234,56", true, 123456, ""},
        {"1,234.56", true, 123456, ""},
        {"1234,56", true, 123456, ""},
        {"12,345", false, 0, ""},        // a third fraction digit cannot be held: refused, not cut
        {"12,340", false, 0, ""},        // nor a third digit 0: "1,000" may be a thousand
        {"1,000", false, 0, "", D::Komma},
        {"1,000", true, 100000, "", D::Punkt},   // a thousand in a file of "12.50"
        {"12,500 EUR", true, 1250000, "EUR", D::Punkt},
        {"1,000", false, 0, "", D::Beide},       // no consistent file: not guessed
        {"0,5", true, 50, ""},
        {"-0,50", true, -50, ""},
        {"12,50-", true, -1250, ""},     // the sign behind the amount
        {"12,50+", true, 1250, ""},
        {"'1.234,56+'", true, 123456, ""},
        {"12.", true, 1200, ""},         // a trailing point is dropped
        {"1.234", true, 123400, ""},     // a thousands mark alone
        {"1.234", true, 123400, "", D::Komma},
        {"1.234", false, 0, "", D::Punkt},   // three fraction digits in a file of "12.50"
        {"12.345.678", true, 1234567800, ""},
        {"1,234,567", false, 0, ""},
        {"1,234,567", true, 123456700, "", D::Punkt},
        {"12.34", true, 1234, ""},       // a decimal point
        {"0.123", false, 0, ""},         // no thousands group starts with 0
        {"1234", true, 123400, ""},      // whole units
        {"21.474.836,47", true, 2147483647, ""},
        {"EUR 12,50", true, 1250, "EUR"},
        {"12,50 EUR", true, 1250, "EUR"},
        // A word beside the number that is no currency may say what the
        // number does not: a debit marker in a plain amount column.
        {"12,50 S", false, 0, ""},
        {"12,50 DR", false, 0, ""},
        {"12,50 Soll", false, 0, ""},
        {"Soll 12,50 EUR", false, 0, ""},
        {"EUR 12,50 USD", false, 0, ""},   // two currencies
        {"12,50 Dr.", false, 0, ""},
        // The euro as German spreadsheets write it, and its sign, before or
        // after the amount, with or without a blank: the currency EUR.
        {"EURO 5", true, 500, "EUR"},
        {"12,50 Euro", true, 1250, "EUR"},
        {"1.234,56 EURO", true, 123456, "EUR"},
        {"-12,50 euro", true, -1250, "EUR"},
        {"\x80 12,50", true, 1250, "EUR"},
        {"\x80" "12,50", true, 1250, "EUR"},
        {"12,50 \x80", true, 1250, "EUR"},
        {"-1.234,56\x80", true, -123456, "EUR"},
        {"EUR 12,50 \x80", true, 1250, "EUR"},   // one currency, named twice
        {"USD 12,50 \x80", false, 0, ""},
        {"12,50 Euros", false, 0, ""},
        {"12,50 Euro S", false, 0, ""},
        {"\"+1.000,00\"", true, 100000, ""},
        {"", true, 0, ""},
        {"keine Zahl", true, 0, ""},
        {"-", true, 0, ""},              // an empty debit column
        {"1,2,3", false, 0, ""},         // marks that are no amount
        // Grouped by a blank, read whole: not the 1 before it.
        {"1 234,56", true, 123456, ""},
        {"-1 234,56 EUR", true, -123456, "EUR"},
        {"EUR -1 234 567,89", true, -123456789, "EUR"},
        {"1'234.56", true, 123456, ""},  // an apostrophe groups as a blank
        {"12,50EUR", true, 1250, "EUR"}, // the currency written close
        {"usd 7", true, 700, "usd"},
        {"12,-", true, 1200, ""},        // whole units, no debit
        // Nothing guessed: a grouping before other than three digits, a
        // letter or a sign inside, a character that is no part of an amount.
        {"1.23,45", false, 0, ""},
        {"12 50", false, 0, ""},
        {"1  234,56", false, 0, ""},
        {"1O0", false, 0, ""},
        {"12 EUR 50", false, 0, ""},
        {"12,50 -", false, 0, ""},
        {"(12,50)", false, 0, ""},
        {"12?50", false, 0, ""},         // a character the code page could not give
        {"1.234.56", false, 0, ""},
        // A control byte beside the number changes nothing; inside it, it
        // is damage and the cell is no amount.
        {"\t-12,50\r", true, -1250, ""},
        {"\x01" "12,50 EUR\x1f", true, 1250, "EUR"},
        {"1\x01" "234,56", false, 0, ""},
        {"-12,\x1a" "50", false, 0, ""},
        {"1.234\x02,56", false, 0, ""},
    };
    for (const Case& c : kCases) {
        int32_t betrag = -1;
        CString waehrung = "alt";
        EXPECT_EQ(ParseCsvBetrag(c.text, betrag, waehrung, nullptr, c.datei), c.ok) << c.text;
        EXPECT_EQ(betrag, c.betrag) << c.text;
        EXPECT_EQ(waehrung, c.waehrung) << c.text;
    }
    // A NUL byte of a damaged file, wherever it stands, is no amount: not
    // the digits before it, nor those around it.
    for (const std::string& text : {"-1\0" "234,56"s, "99\0" "9,00"s, "12,50\0"s, "\0"s, "EUR\0 5"s}) {
        int32_t betrag = -1;
        CString waehrung = "alt";
        bool outOfRange = true;
        EXPECT_FALSE(ParseCsvBetrag(CString(text), betrag, waehrung, &outOfRange)) << text.size();
        EXPECT_EQ(betrag, 0);
        EXPECT_FALSE(outOfRange);
    }
    // Beyond what the program holds: refused and said so, never 0 taken for the amount.
    for (const char* text : {"21.474.836,48", "99999999999999999999,00", "100.000.000"}) {
        int32_t betrag = -1;
        CString waehrung;
        bool outOfRange = false;
        EXPECT_FALSE(ParseCsvBetrag(text, betrag, waehrung, &outOfRange)) << text;
        EXPECT_TRUE(outOfRange) << text;
    }
}

// What decimal mark a cell's amount shows: that of its number, beside its
// words and quotes.
TEST(CsvCells, ShownDecimalMarks)
{
    const std::pair<std::string, char> kCases[] = {
        {"\"12,50 EUR\"", ','}, {"EUR -1.234,5", ','}, {"12,50 S", ','}, {"Dr. 12.50", '.'}, {"12.50 Dr.", '.'},
        {"1,234.56", '.'}, {"1.234", 0}, {"1,000", 0}, {"12", 0}, {"", 0}, {"abc", 0}, {"12,-", 0},
        {"12,5\0"s, 0}, {"12?50", 0},   // no amount to show one: damaged, a character that is none
    };
    for (const auto& [text, mark] : kCases)
        EXPECT_EQ(ShownCsvDecimalMark(CString(text)), mark) << text;
}

TEST(CsvCells, DateKinds)
{
    const int format = GetDatumFormat();
    SetDatumFormat(0);  // day first
    struct Case {
        const char* text;
        bool ok;
        int kind;
        CDatum datum;
    };
    const Case kCases[] = {
        {"20240315", true, 1, {15, 3, 2024}},
        {"20000315", true, 1, {15, 3, 2000}},    // yyyymmdd for 1900 to 2099
        {"19000101", true, 1, {1, 1, 1900}},
        {"20991231", true, 1, {31, 12, 2099}},
        {"18991231", false, 0, {}},
        {"21000101", false, 0, {}},
        {"2024-03-15", true, 1, {15, 3, 2024}},
        {"15.03.2024", true, 0, {15, 3, 2024}},
        {"03/15/2024", true, 2, {15, 3, 2024}},  // day and month exchanged
        {"15.3.24", false, 0, {}},    // 7 characters
        {"31.02.2024", true, 0, {29, 2, 2024}},
        {"123456789", false, 0, {}},
        {"a1.01.2024", false, 0, {}},
        {"40.40.2024", false, 0, {}},
    };
    for (const Case& c : kCases) {
        CDatum d;
        int kind = -1;
        EXPECT_EQ(ParseCsvDatum(c.text, d, kind), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(d, c.datum) << c.text;
    }
    SetDatumFormat(3);  // month first: the kinds swap their roles
    CDatum d;
    int kind = -1;
    EXPECT_TRUE(ParseCsvDatum("03/15/2024", d, kind));
    EXPECT_EQ(kind, 2);
    SetDatumFormat(format);
}

namespace {

// A format over the columns: date, name, purpose, then the amount columns.
CsvFormat Format(std::initializer_list<std::pair<int, int>> slots)
{
    CsvFormat f;
    for (const auto& [slot, column] : slots)
        f.m_spalten[slot] = column;
    return f;
}

struct LineCase {
    const char* what;
    const char* line;
    bool ok;
    int32_t betrag;
    const char* waehrung;
};

void RunLines(const CsvFormat& f, std::initializer_list<LineCase> cases)
{
    for (const LineCase& c : cases) {
        CTokenList fields;
        fields.SplitCsvText(c.line, ";");
        CBankingItem t;
        EXPECT_EQ(f.ParseLine(fields, t), c.ok) << c.what;
        EXPECT_EQ(t.m_betrag, c.betrag) << c.what;
        EXPECT_EQ(t.m_waehrung, c.waehrung) << c.what;
    }
}

}  // namespace

TEST(CsvLine, AmountColumns)
{
    const int format = GetDatumFormat();
    SetDatumFormat(0);
    using S = CsvFormat;
    // Debit and credit columns side by side (3 and 4).
    RunLines(Format({{S::SLOT_DATUM, 0}, {S::SLOT_SOLL, 3}, {S::SLOT_HABEN, 4}}), {
        {"credit only", "01.03.2025;x;y;;12,50", true, 1250, ""},
        {"debit only", "01.03.2025;x;y;12,50;", true, -1250, ""},
        // A zero in the credit column must not wipe the debit.
        {"debit with 0,00 credit", "01.03.2025;x;y;12,50;0,00", true, -1250, ""},
        {"both zero", "01.03.2025;x;y;0,00;0,00", false, 0, ""},
        {"no date", ";x;y;12,50;", false, -1250, ""},
        {"a field beyond the line reads empty", "01.03.2025;x", false, 0, ""},
    });
    // One signed amount with its currency in the cell.
    RunLines(Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}}), {
        {"signed", "01.03.2025;-1.234,56 EUR", true, -123456, "EUR"},
        {"positive", "01.03.2025;USD 99,00", true, 9900, "USD"},
    });
    // An amount cell with the debit or credit marker: a word of its own,
    // in any case, before or after the amount, beside its currency.
    CsvFormat kz = Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG_KZ, 1}});
    RunLines(kz, {
        {"debit marker", "01.03.2025;12,50 s", true, -1250, ""},
        {"credit marker", "01.03.2025;12,50 H", true, 1250, ""},
        {"no marker: money coming in", "01.03.2025;12,50", true, 1250, ""},
        {"written close", "01.03.2025;12,50S", true, -1250, ""},
        {"before the amount", "01.03.2025;S 12,50", true, -1250, ""},
        {"beside a currency", "01.03.2025;12,50 USD S", true, -1250, "USD"},
        {"the S of USD is no marker", "01.03.2025;12,50 USD", true, 1250, "USD"},
        {"a word that is no marker", "01.03.2025;12,50 Soll", false, 0, ""},
        {"the sign is the marker's business", "01.03.2025;-12,50 H", true, 1250, ""},
    });
    kz.m_sollKennzeichen = "Soll";
    kz.m_habenKennzeichen = "Haben";
    RunLines(kz, {
        {"word markers", "01.03.2025;12,50 SOLL", true, -1250, ""},
        {"word markers, credit", "01.03.2025;Haben 12,50 EUR", true, 1250, "EUR"},
        {"the marker S of another account", "01.03.2025;12,50 S", false, 0, ""},
    });
    // A plain amount column knows no markers: its cell is refused and named.
    {
        CTokenList fields;
        fields.SplitCsvText("01.03.2025;12,50 S", ";");
        CBankingItem t;
        CsvFehler fehler;
        EXPECT_FALSE(Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}}).ParseLine(fields, t, &fehler));
        EXPECT_EQ(fehler.zelle, "12,50 S");
        fields.SplitCsvText("01.03.2025;12,50 Soll", ";");
        EXPECT_FALSE(Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG_KZ, 1}}).ParseLine(fields, t, &fehler));
        EXPECT_EQ(fehler.zelle, "12,50 Soll");   // as written, beside the markers S and H
    }
    // A separate marker column; its markers may be words.
    CsvFormat words = Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_KENNZEICHEN, 2}});
    words.m_sollKennzeichen = "Soll";
    words.m_habenKennzeichen = "Haben";
    RunLines(words, {
        {"marker column debit", "01.03.2025;12,50;SOLL", true, -1250, ""},
        {"marker column credit beats a sign", "01.03.2025;-12,50;Haben", true, 1250, ""},
        {"a letter of the word is no marker", "01.03.2025;12,50;S", false, 1250, ""},
    });
    // The markers "S" and "H" as words of the marker column, or as the
    // first letter of the words written in full; a word that only holds
    // one ("Gutschrift" holds an "s") says neither, and the line is
    // refused. An empty cell leaves the amount's own sign.
    CsvFormat sh = Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_KENNZEICHEN, 2}});
    RunLines(sh, {
        {"S", "01.03.2025;12,50;S", true, -1250, ""},
        {"h", "01.03.2025;-12,50;h", true, 1250, ""},
        {"Soll in full", "01.03.2025;12,50;Soll", true, -1250, ""},
        {"HABEN in full", "01.03.2025;-12,50;HABEN", true, 1250, ""},
        {"quoted", "01.03.2025;12,50;\"S\"", true, -1250, ""},
        {"Gutschrift holds an s", "01.03.2025;12,50;Gutschrift", false, 1250, ""},
        {"Lastschrift holds an s and an h", "01.03.2025;12,50;Lastschrift", false, 1250, ""},
        {"USD", "01.03.2025;12,50;USD", false, 1250, ""},
        {"a sign", "01.03.2025;12,50;+", false, 1250, ""},
        {"empty: the amount's sign", "01.03.2025;-12,50;", true, -1250, ""},
        {"blank: the amount's sign", "01.03.2025;-12,50; ", true, -1250, ""},
    });
    // Without a credit marker a cell without the debit's leaves the
    // amount's sign, as before.
    sh.m_habenKennzeichen.Empty();
    RunLines(sh, {
        {"only a debit marker: debit", "01.03.2025;12,50;Soll", true, -1250, ""},
        {"only a debit marker: the rest", "01.03.2025;-12,50;Gutschrift", true, -1250, ""},
    });
    // Currency: a fixed one, a column, or the amount cell. An amount
    // written in another currency than the line's would be stored as the
    // line's: the line is refused.
    CsvFormat fest = Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_WAEHRUNG, 2}, {S::SLOT_GEBUEHR, 3}});
    fest.m_waehrungFest = 1;
    fest.m_festeWaehrung = "CHF";
    RunLines(fest, {
        {"the column wins when filled", "01.03.2025;1,00;USD", true, 100, "USD"},
        {"else the fixed currency", "01.03.2025;1,00;", true, 100, "CHF"},
        {"the amount in the fixed currency", "01.03.2025;1,00 chf;", true, 100, "CHF"},
        {"the amount in another than the fixed one", "01.03.2025;1,00 GBP;", false, 100, "CHF"},
        {"the amount in the column's", "01.03.2025;USD 1,00;USD", true, 100, "USD"},
        {"the amount in another than the column's", "01.03.2025;12,50 USD;EUR", false, 1250, "EUR"},
        {"the fee in another", "01.03.2025;12,50;EUR;-0,35 USD", false, 1250, "EUR"},
        {"the euro written as a word", "01.03.2025;12,50 Euro;EUR;-0,35 \x80", true, 1250, "EUR"},
        {"the euro beside a column of its sign", "01.03.2025;12,50 EUR;\x80", true, 1250, "EUR"},
    });
    // A currency column reads the words a currency beside an amount is read
    // by: the euro by its sign or its name in any case, a code in capitals;
    // any other word as written.
    RunLines(Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_WAEHRUNG, 2}}), {
        {"Euro", "01.03.2025;12,50;Euro", true, 1250, "EUR"},
        {"EURO", "01.03.2025;12,50;EURO", true, 1250, "EUR"},
        {"the euro's sign between blanks", "01.03.2025;12,50; \x80 ", true, 1250, "EUR"},
        {"eur", "01.03.2025;12,50;eur", true, 1250, "EUR"},
        {"usd", "01.03.2025;12,50 USD;usd", true, 1250, "USD"},
        {"a word that is no currency stays", "01.03.2025;12,50;Dollar", true, 1250, "Dollar"},
    });
    // Without a column or a fixed currency the line's is the one written
    // beside its amount; also where its currency cell is empty.
    RunLines(Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_WAEHRUNG, 2}, {S::SLOT_GEBUEHR, 3}}), {
        {"the amount's currency, the column empty", "01.03.2025;12,50 USD;;-0,35 USD", true, 1250, "USD"},
        {"the euro's sign", "01.03.2025;\x80 12,50;", true, 1250, "EUR"},
        {"the fee in another than the amount", "01.03.2025;12,50 USD;;-0,35 EUR", false, 1250, "USD"},
    });
    SetDatumFormat(format);
}

TEST(CsvLine, TextFieldsDatesAndFee)
{
    using S = CsvFormat;
    CsvFormat f = Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_GEBUEHR, 2}, {S::SLOT_VERWENDUNG, 3},
                          {S::SLOT_NAME, 4}, {S::SLOT_KONTONUMMER, 5}, {S::SLOT_BANK, 6}, {S::SLOT_BUCHUNGSTEXT, 7}});
    f.m_datumsFormat = CsvFormat::DATUM_ISO;
    CTokenList fields;
    fields.SplitCsvText("\"2024-02-31\";\"-10,00\";-0,35;\"  Miete M\xE4rz \";Vermieter;DE02;BYLADEM1001;LASTSCHRIFT", ";");
    CBankingItem t;
    ASSERT_TRUE(f.ParseLine(fields, t));
    EXPECT_EQ(t.m_datum, CDatum(29, 2, 2024));  // clamped to the month
    EXPECT_EQ(t.m_betrag, -1000);
    EXPECT_EQ(t.m_gebuehr, -35);
    EXPECT_EQ(t.m_verwendung, "Miete M\xE4rz");
    EXPECT_EQ(t.m_name, "Vermieter");
    EXPECT_EQ(t.m_kontonummer, "DE02");
    EXPECT_EQ(t.m_bank, "BYLADEM1001");
    EXPECT_EQ(t.m_buchungstext, "LASTSCHRIFT");

    // yyyymmdd for any year from 1900 to 2099.
    for (const auto& [text, want] : {std::pair{"19051231;1,00", CDatum(31, 12, 1905)},
                                     std::pair{"20990101;1,00", CDatum(1, 1, 2099)}}) {
        fields.SplitCsvText(text, ";");
        ASSERT_TRUE(f.ParseLine(fields, t)) << text;
        EXPECT_EQ(t.m_datum, want) << text;
    }
    fields.SplitCsvText("18991231;1,00", ";");
    EXPECT_FALSE(f.ParseLine(fields, t));

    f.m_datumsFormat = CsvFormat::DATUM_MONAT_ZUERST;
    fields.SplitCsvText("03/15/2024;5,00", ";");
    ASSERT_TRUE(f.ParseLine(fields, t));
    EXPECT_EQ(t.m_datum, CDatum(15, 3, 2024));
    f.m_datumsFormat = 7;  // unknown kind: no date
    EXPECT_FALSE(f.ParseLine(fields, t));
}

TEST(CsvLine, BalanceLine)
{
    GetWaehrung("EUR");
    using S = CsvFormat;
    CsvFormat f = Format({{S::SLOT_SALDO, 2}, {S::SLOT_WAEHRUNG, 1}});
    CTokenList fields;
    int32_t saldo = 0;
    CString w;
    fields.SplitCsvText("x;USD;1.000,00", ";");
    ASSERT_TRUE(f.ParseSaldoLine(fields, saldo, w));
    EXPECT_EQ(saldo, 100000);
    EXPECT_EQ(w, "USD");
    fields.SplitCsvText("x;;-5,00", ";");
    ASSERT_TRUE(f.ParseSaldoLine(fields, saldo, w));
    EXPECT_EQ(w, "EUR");  // the file's currency
    EXPECT_EQ(saldo, -500);
    fields.SplitCsvText("x;USD", ";");
    saldo = 7;
    EXPECT_FALSE(f.ParseSaldoLine(fields, saldo, w));  // the column is beyond the line
    EXPECT_EQ(saldo, 7);
    fields.SplitCsvText("x;USD;", ";");
    EXPECT_FALSE(f.ParseSaldoLine(fields, saldo, w));  // empty field
    // A balance beyond the range is named, never taken as 0.
    CsvFehler fehler;
    fields.SplitCsvText("x;EUR;99.999.999,00", ";");
    EXPECT_FALSE(f.ParseSaldoLine(fields, saldo, w, &fehler));
    EXPECT_EQ(fehler.zelle, "99.999.999,00");
    EXPECT_TRUE(fehler.ausserhalb);
    // The balance's currency as its column or its cell names it: the euro
    // by its sign or name, a code in capitals.
    const std::pair<const char*, const char*> kWaehrungen[] = {
        {"x;Euro;1,00", "EUR"}, {"x;\x80;1,00", "EUR"}, {"x;eur;1,00", "EUR"}, {"x;;1,00 usd", "USD"},
        {"x;;1,00 Euro", "EUR"}};
    for (const auto& [line, waehrung] : kWaehrungen) {
        fields.SplitCsvText(line, ";");
        ASSERT_TRUE(f.ParseSaldoLine(fields, saldo, w)) << line;
        EXPECT_EQ(w, waehrung) << line;
    }
}

// A dated line whose amount cell is no amount is refused with the cell; an
// undated one (a sum at the end) is only no transaction.
TEST(CsvLine, UnreadableAmountsAreNamed)
{
    using S = CsvFormat;
    const CsvFormat f = Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_GEBUEHR, 2}});
    const struct {
        const char* line;
        const char* zelle;
        bool ausserhalb;
    } kCases[] = {
        {"01.03.2025;30.000.000,00;", "30.000.000,00", true},
        {"01.03.2025;12,345;", "12,345", false},
        {"01.03.2025;1,00;99999999999999999,00", "99999999999999999,00", true},   // the fee too
        {"Summe;30.000.000,00;", "", false},
    };
    for (const auto& c : kCases) {
        CTokenList fields;
        fields.SplitCsvText(c.line, ";");
        CBankingItem t;
        CsvFehler fehler;
        EXPECT_FALSE(f.ParseLine(fields, t, &fehler)) << c.line;
        EXPECT_EQ(fehler.zelle, c.zelle) << c.line;
        EXPECT_EQ(fehler.ausserhalb, c.ausserhalb) << c.line;
    }
}

// The decimal mark a file shows is that of its amount, fee and balance
// cells: not of its dates, names or purposes. A line is read by it, and
// says so when it needed it.
TEST(CsvLine, TheFilesDecimalMarkComesFromItsAmountCells)
{
    using S = CsvFormat;
    using D = DateiDezimalzeichen;
    const CsvFormat f = Format({{S::SLOT_DATUM, 0}, {S::SLOT_SOLL, 1}, {S::SLOT_HABEN, 2}, {S::SLOT_GEBUEHR, 3},
                                {S::SLOT_VERWENDUNG, 4}, {S::SLOT_SALDO, 5}, {S::SLOT_BETRAG_KZ, 7}});
    const struct {
        const char* line;
        D datei;
    } kCases[] = {
        {"01.03.2025;1.000;;;Preis 12,50 je St\xFC" "ck;;12.50", D::Keines},   // no date, purpose, other column
        {"01.03.2025;12,50;;;;", D::Komma},
        {"01.03.2025;;12.50;;;", D::Punkt},
        {"01.03.2025;1,000;;0.35;;", D::Punkt},      // the fee
        {"01.03.2025;1,000;;;;1,234.56", D::Punkt},  // the balance
        {"01.03.2025;;;;;;;12,50 S", D::Komma},      // the amount with its marker
        {"01.03.2025;12,50;3.00;;;", D::Beide},
    };
    for (const auto& c : kCases) {
        CTokenList fields;
        fields.SplitCsvText(c.line, ";");
        CBankingItem t;
        CsvDezimalBlick blick;
        f.ParseLine(fields, t, nullptr, D::Keines, &blick);
        EXPECT_EQ(blick.gezeigt, c.datei) << c.line;
        // "1.000" and "1,000" are read by the file's mark, nothing else.
        EXPECT_EQ(blick.nachDatei, std::string(c.line).find(";1,000;") != std::string::npos ||
                                       std::string(c.line).find(";1.000;") != std::string::npos)
            << c.line;
    }
    // "1,000" of a line is a thousand in a file of "12.50", and no amount
    // in one of "12,50", as its balance "2,000" is.
    CTokenList fields;
    fields.SplitCsvText("01.03.2025;1,000;;;;2,000", ";");
    CBankingItem t;
    int32_t saldo = 0;
    CString w;
    ASSERT_TRUE(f.ParseLine(fields, t, nullptr, D::Punkt));
    EXPECT_EQ(t.m_betrag, -100000);
    ASSERT_TRUE(f.ParseSaldoLine(fields, saldo, w, nullptr, D::Punkt));
    EXPECT_EQ(saldo, 200000);
    CsvFehler fehler;
    EXPECT_FALSE(f.ParseLine(fields, t, &fehler, D::Komma));
    EXPECT_EQ(fehler.zelle, "1,000");
    EXPECT_FALSE(f.ParseSaldoLine(fields, saldo, w, &fehler, D::Komma));
    EXPECT_EQ(fehler.zelle, "2,000");
}

// A NUL byte of a damaged file in a date, amount, fee, currency or marker
// cell refuses the line (whether it still looks dated or not), never read
// as what is left around it; in a text it is a blank. A balance or its
// currency with one is named; a balance cell without digits holds none.
TEST(CsvLine, NulBytesRefuseTheLineButNotItsTexts)
{
    using S = CsvFormat;
    CsvFormat f = Format({{S::SLOT_DATUM, 0}, {S::SLOT_BETRAG, 1}, {S::SLOT_GEBUEHR, 2}, {S::SLOT_WAEHRUNG, 3},
                          {S::SLOT_KENNZEICHEN, 4}, {S::SLOT_NAME, 5}, {S::SLOT_VERWENDUNG, 6}, {S::SLOT_SALDO, 7}});
    const struct {
        std::string line;
        const char* zelle;   // the damaged cell, empty for a line taken
    } kCases[] = {
        {"01.03.2025;-1\0" "234,56;;EUR;S;A;B;"s, "-1"},
        {"01.0\0" "3.2025;-12,50;;EUR;S;A;B;"s, "01.0"},
        {"\0;-12,50;;EUR;S;A;B;"s, ""},   // no date left: refused all the same
        {"01.03.2025;-12,50;-0\0" "35;EUR;S;A;B;"s, "-0"},
        {"01.03.2025;-12,50;;E\0R;S;A;B;"s, "E"},
        {"01.03.2025;12,50;;EUR;\0;A;B;"s, ""},   // a marker that may have been the debit's
        {"01.03.2025;-12,50;;EUR;S;M\0ller;Miete\0;"s, nullptr},
    };
    for (const auto& c : kCases) {
        CTokenList fields;
        fields.SplitCsvText(CString(c.line), ";");
        CBankingItem t;
        CsvFehler fehler;
        const bool taken = f.ParseLine(fields, t, &fehler);
        EXPECT_EQ(taken, c.zelle == nullptr) << c.line.size();
        if (!c.zelle)
            continue;
        EXPECT_FALSE(fehler.zelle.IsEmpty()) << c.line.size();
        EXPECT_EQ(fehler.zelle.GetString(), std::string(c.zelle)) << c.line.size();   // up to its NUL
        EXPECT_NE(fehler.zelle.Find('\0'), -1);
        EXPECT_FALSE(fehler.ausserhalb);
    }
    CTokenList fields;
    fields.SplitCsvText(CString("01.03.2025;-12,50;;EUR;S;M\0ller;Miete\0;"s), ";");
    CBankingItem t;
    ASSERT_TRUE(f.ParseLine(fields, t));
    EXPECT_EQ(t.m_name, "M ller");
    EXPECT_EQ(t.m_verwendung, "Miete");
    EXPECT_EQ(t.m_betrag, -1250);

    int32_t saldo = 7;
    CString w;
    CsvFehler fehler;
    for (const char* leer : {"x;;;EUR;;;;-", "x;;;EUR;;;;Saldo"}) {
        fields.SplitCsvText(leer, ";");
        EXPECT_FALSE(f.ParseSaldoLine(fields, saldo, w, &fehler)) << leer;   // not 0
        EXPECT_TRUE(fehler.zelle.IsEmpty()) << leer;
    }
    fields.SplitCsvText(CString("x;;;EUR;;;;1\0" "00,00"s), ";");
    EXPECT_FALSE(f.ParseSaldoLine(fields, saldo, w, &fehler));
    EXPECT_EQ(fehler.zelle.str(), "1\0" "00,00"s);
    fields.SplitCsvText(CString("x;;;E\0R;;;;100,00"s), ";");
    fehler = CsvFehler();
    EXPECT_FALSE(f.ParseSaldoLine(fields, saldo, w, &fehler));   // no balance in an unknown currency
    EXPECT_EQ(fehler.zelle.str(), "100,00 E\0R"s);
    EXPECT_EQ(saldo, 7);
}

using CsvFiles = BankingTest;

namespace {

std::string Utf16Bytes(const std::u16string& text)
{
    std::string out = "\xFF\xFE";
    for (const char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

}  // namespace

TEST_F(CsvFiles, ReadsEveryEncoding)
{
    const std::string umlaut8 = "M\xC3\xBCller;\xE2\x82\xAC 5";  // UTF-8 of "Müller;€ 5"
    struct Case {
        const char* what;
        std::string bytes;
        int zeichensatz;
    };
    const Case kCases[] = {
        {"ANSI", "Kopf\r\nM\xFCller;\x80 5\r\n\r\nEnde", 0},
        {"UTF-8 with mark", "\xEF\xBB\xBFKopf\r\n" + umlaut8 + "\r\n\r\nEnde", 0},
        {"UTF-8 forced", "Kopf\n" + umlaut8 + "\n\nEnde\n", 1},
        {"UTF-16LE with mark", Utf16Bytes(u"Kopf\r\nM\u00FCller;\u20AC 5\r\n\r\nEnde"), 0},
    };
    for (const Case& c : kCases) {
        const CString path = WriteFile("lines.csv", c.bytes);
        CStringArray lines;
        ASSERT_TRUE(ReadTextLines(lines, path, c.zeichensatz)) << c.what;
        ASSERT_EQ(lines.GetSize(), 4) << c.what;
        EXPECT_EQ(lines.GetAt(0), "Kopf") << c.what;
        EXPECT_EQ(lines.GetAt(1), "M\xFCller;\x80 5") << c.what;
        EXPECT_EQ(lines.GetAt(2), "") << c.what;  // empty lines are kept
        EXPECT_EQ(lines.GetAt(3), "Ende") << c.what;
    }
    CStringArray lines;
    lines.Add("alt");
    EXPECT_FALSE(ReadTextLines(lines, m_folders.Path("fehlt.csv"), 0));
    EXPECT_EQ(lines.GetSize(), 0);
}

// ASCII \p text as UTF-16LE code units, without a mark.
static std::string Utf16Units(const std::string& text)
{
    std::string out;
    out.reserve(2 * text.size());
    for (char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST_F(CsvFiles, AnEndlessLineIsCutAndTheLinesAfterItStay)
{
    // A line of 8 MiB in each encoding: only what can be stored is kept.
    const std::string endless(8u << 20, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        int zeichensatz;
        size_t kept;  // characters of the long line
    };
    const Case kCases[] = {
        {"ANSI", "Kopf\n" + endless + "\nEnde\n", 0, kMaxCsvLineBytes},
        {"UTF-8", "Kopf\n" + endless + "\nEnde\n", 1, kMaxCsvLineBytes},
        {"UTF-16LE", Utf16Bytes(u"Kopf\n") + Utf16Units(endless) + Utf16Units("\nEnde"), 0, kMaxCsvLineBytes / 2},
    };
    for (const Case& c : kCases) {
        const CString path = WriteFile("lang.csv", c.bytes);
        CStringArray lines;
        ASSERT_TRUE(ReadTextLines(lines, path, c.zeichensatz)) << c.what;
        ASSERT_EQ(lines.GetSize(), 3) << c.what;
        EXPECT_EQ(lines.GetAt(0), "Kopf") << c.what;
        EXPECT_EQ(static_cast<size_t>(lines.GetAt(1).GetLength()), c.kept) << c.what;
        EXPECT_EQ(lines.GetAt(2), "Ende") << c.what;
    }
}

// The reader counts a file's lines in one pass as ReadLine hands them out,
// in every encoding and with every line end, the last line with or without
// one, and stops counting once beyond a limit.
TEST_F(CsvFiles, LinesAreCountedAsTheyAreRead)
{
    struct Case {
        const char* what;
        std::string bytes;
        int zeichensatz;
        int64_t zeilen;
    };
    const Case kCases[] = {
        {"CR LF", "Kopf\r\na;b;c\r\n\r\nEnde\r\n", 0, 4},
        {"LF, no end after the last line", "Kopf\na;b;c\n\nEnde", 0, 4},
        {"a lone CR ends no line", "Kopf\ra;b\r\nEnde", 0, 2},
        {"UTF-8 with mark", "\xEF\xBB\xBFM\xC3\xBCller\r\nEnde", 0, 2},
        {"UTF-8 forced", "M\xC3\xBCller\nEnde\n", 1, 2},
        {"UTF-16LE", Utf16Bytes(u"Kopf\r\nM\u00FCller\r\n\u010A\r\nEnde"), 0, 4},   // U+010A holds the byte 0A
        {"UTF-16LE, an odd byte at the end", Utf16Bytes(u"Kopf\nEnde\n") + "x", 0, 2},
        // The account says UTF-8: its bytes are read and counted so after
        // the mark, whose U+0A0A then holds two line ends.
        {"a UTF-16 mark, UTF-8 forced", Utf16Bytes(u"\u0A0A\nEnde"), 1, 4},
        {"empty", "", 0, 0},
        {"only the mark", "\xEF\xBB\xBF", 0, 0},
        {"ANSI", "M\xFCller;\x80 5\r\n\"1,5\";\"2\r3\"", 0, 2},
        {"a line cut", std::string(kMaxCsvLineBytes + 5, 'x') + "\r\nEnde", 0, 2},
        {"UTF-16LE, a line cut", Utf16Bytes(u"Kopf\n") + Utf16Units(std::string(kMaxCsvLineBytes, 'x')) +
                                     Utf16Units("\r\nEnde\n"), 0, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const CString path = WriteFile("zaehlen.csv", c.bytes);
        CTextZeilenLeser leser;
        ASSERT_TRUE(leser.Open(path, c.zeichensatz));
        EXPECT_EQ(leser.CountZeilen(INT64_MAX), c.zeilen);
        CString line;
        while (leser.ReadLine(line)) {
        }
        EXPECT_EQ(leser.GetZeilen(), c.zeilen);
        EXPECT_TRUE(leser.IsUnveraendert());
    }
    // A count beyond the limit stops; the lines still read in the file's
    // own encoding.
    std::string viele = "M\xC3\xBCller\n";
    for (int i = 0; i < 100000; ++i)
        viele += "a;b;c\n";
    const CString path = WriteFile("viele.csv", viele);
    CTextZeilenLeser leser;
    ASSERT_TRUE(leser.Open(path, 0));
    const int64_t gezaehlt = leser.CountZeilen(10);
    EXPECT_GT(gezaehlt, 10);
    EXPECT_LT(gezaehlt, 100001);
    EXPECT_EQ(leser.GetGroesse(), viele.size());
    CString line;
    ASSERT_TRUE(leser.ReadLine(line));
    EXPECT_EQ(line, "M\xFCller");
}

// What is left of a UTF-8 byte-order mark cut short at a file's beginning
// is told, by the count or by the lines alike, and of the file unread: EF
// BB without BF, EF without BB, followed by what no character of UTF-8
// goes on with. A whole mark, a character of UTF-8 and a file in
// Windows-1252 beginning otherwise are none.
TEST_F(CsvFiles, AUtf8MarkCutShortIsTold)
{
    struct Case {
        const char* what;
        std::string bytes;
        size_t gekuerzt;
    };
    const Case kCases[] = {
        {"EF BB before the heading", "\xEF\xBB" "Datum;Betrag;Name\r\n", 2},
        {"EF before the heading", "\xEF" "Datum;Betrag;Name\r\n", 1},
        {"EF BB before a quote", "\xEF\xBB\"Datum\";\"Betrag\"\r\n", 2},
        {"EF BB before a letter of UTF-8", "\xEF\xBB\xC3\x9C" "berweisung\r\n", 2},
        {"EF BB alone", "\xEF\xBB", 2},
        {"EF alone", "\xEF", 1},
        {"the whole mark", "\xEF\xBB\xBF" "Datum;Betrag\r\n", 0},
        {"a character of UTF-8 (U+FFFD)", "\xEF\xBF\xBD;Betrag\r\n", 0},
        {"a character of UTF-8 (U+FEC9)", "\xEF\xBB\x89;Betrag\r\n", 0},
        {"Windows-1252", "M\xFCller;Betrag\r\n", 0},
        {"the mark of UTF-16", std::string("\xFF\xFE" "D\0a\0", 6), 0},
        {"empty", "", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GekuerzteUtf8Marke(c.bytes), c.gekuerzt);
        const CString path = WriteFile("marke.csv", c.bytes);
        EXPECT_EQ(ReadGekuerzteUtf8Marke(path), c.gekuerzt);
        for (const bool zaehlen : {true, false}) {
            CTextZeilenLeser leser;
            ASSERT_TRUE(leser.Open(path, CsvImportDef::ZEICHENSATZ_ANSI));
            if (zaehlen) {
                leser.CountZeilen(INT64_MAX);
                EXPECT_EQ(leser.GetGekuerzteMarke(), c.gekuerzt);
            }
            CString line;
            while (leser.ReadLine(line)) {
            }
            EXPECT_EQ(leser.GetGekuerzteMarke(), c.gekuerzt);
            EXPECT_TRUE(leser.IsUnveraendert());
        }
    }
}

// The lines read again after a rewind, the same in a pass of their own; a
// pass that counts records reads their bytes as they stand, and the count
// of lines tells whether a quote stands among them.
TEST_F(CsvFiles, LinesAreReadAgainAfterARewind)
{
    const std::string utf8 = "M\xC3\xBCller;\"x\"\r\n\"a\r\nb\";c\r\n";
    CTextZeilenLeser leser;
    ASSERT_TRUE(leser.Open(WriteFile("nochmal.csv", utf8), 0));
    EXPECT_GT(leser.CountZeilen(1), 1);   // stopped beyond the limit
    EXPECT_TRUE(leser.HasQuotes());
    leser.SetRoh();
    std::vector<std::string> roh, gelesen;
    CString line;
    while (leser.ReadLine(line))
        roh.push_back(line.str());
    EXPECT_EQ(roh, (std::vector<std::string>{"M\xC3\xBCller;\"x\"", "\"a", "b\";c"}));
    leser.Rewind();
    while (leser.ReadLine(line))
        gelesen.push_back(line.str());
    EXPECT_EQ(gelesen, (std::vector<std::string>{"M\xFCller;\"x\"", "\"a", "b\";c"}));
    EXPECT_EQ(leser.GetZeilen(), 3);
    EXPECT_TRUE(leser.IsUnveraendert());
    CTextZeilenLeser ohne;
    ASSERT_TRUE(ohne.Open(WriteFile("ohne.csv", "a;b\r\n24' Monitor;c\r\n"), 0));
    EXPECT_EQ(ohne.CountZeilen(), 2);
    EXPECT_FALSE(ohne.HasQuotes());
}

// A record spans the lines of a quoted cell, joined by CR LF, and says the
// line it begins on. A cell no line closes as a cell - within
// kMaxSatzZeilen lines, before the end, at a cell's end - leaves its first
// line a record of its own, open, and the lines after it records again; so
// does a caller that takes back a record of lines. A quote inside a cell,
// or doubled in one, joins nothing.
TEST_F(CsvFiles, RecordsSpanTheLinesOfTheirQuotedCells)
{
    struct Satz {
        int zeile;
        std::string text;
        bool offen = false;
    };
    std::string zehn;
    for (int i = 0; i < kMaxSatzZeilen; ++i)
        zehn += "z" + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        char trenner;
        std::vector<Satz> saetze;
    };
    const Case kCases[] = {
        {"lines of their own", "a;b\r\nc;\"d\"\r\n", ';', {{1, "a;b"}, {2, "c;\"d\""}}},
        {"a cell of three lines", "a;\"b\r\nc\r\nd\";e\r\nf\r\n", ';', {{1, "a;\"b\r\nc\r\nd\";e"}, {4, "f"}}},
        {"LF, an empty line, two cells", "\"a\n\nb\",\"c\nd\"\ne\n", ',', {{1, "\"a\r\n\r\nb\",\"c\r\nd\""}, {5, "e"}}},
        {"doubled quotes", "a;\"b \"\"c\r\n\"\"\"\r\nd", ';', {{1, "a;\"b \"\"c\r\n\"\"\""}, {3, "d"}}},
        {"doubled quotes close nothing", "a;\"b\"\"\r\nc\";d", ';', {{1, "a;\"b\"\"\r\nc\";d"}}},
        {"a quote inside a cell", "a;24\" Monitor;b\r\nc\r\n", ';', {{1, "a;24\" Monitor;b"}, {2, "c"}}},
        {"a tab-separated cell", "a\t\"b\r\nc\"\td", '\t', {{1, "a\t\"b\r\nc\"\td"}}},
        {"open at the end", "a;b\r\nc;\"d\r\ne;f", ';', {{1, "a;b"}, {2, "c;\"d", true}, {3, "e;f"}}},
        {"closed by more than blanks", "a;\"b\r\nc\"d;e\r\nf", ';', {{1, "a;\"b", true}, {2, "c\"d;e"}, {3, "f"}}},
        {"closed after blanks", "a;\"b\r\nc\"  ;e", ';', {{1, "a;\"b\r\nc\"  ;e"}}},
        {"an odd quote inside a cell", "01.02.2024;Gaststaette \"Zum Loewen;Essen\r\nx", ';',
         {{1, "01.02.2024;Gaststaette \"Zum Loewen;Essen"}, {2, "x"}}},
        {"a quoted cell after a quote inside a cell", "a;Kiosk \"Zur;\"b\r\nc\";d\r\ne", ';',
         {{1, "a;Kiosk \"Zur;\"b\r\nc\";d"}, {3, "e"}}},
        {"blanks before a quoted cell", "a; \"b\r\nc\"\r\nd", ';', {{1, "a; \"b\r\nc\""}, {3, "d"}}},
        {"closed only beyond the bound", "a;\"b\n" + zehn + "\";c\n", ';',
         [&] {
             std::vector<Satz> s = {{1, "a;\"b", true}};
             for (int i = 0; i < kMaxSatzZeilen; ++i)
                 s.push_back({2 + i, "z" + std::to_string(i)});
             s.push_back({2 + kMaxSatzZeilen, "\";c", true});
             return s;
         }()},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const CString path = WriteFile("saetze.csv", c.bytes);
        CTextZeilenLeser leser;
        ASSERT_TRUE(leser.Open(path, 0));
        // The same records from the file and from its lines read before (a
        // sample in the set-up).
        CStringArray zeilen;
        ASSERT_TRUE(ReadTextLines(zeilen, path, 0));
        CCsvSatzLeser ausDatei(leser, c.trenner), ausZeilen(zeilen, c.trenner);
        for (CCsvSatzLeser* saetze : {&ausDatei, &ausZeilen}) {
            std::vector<Satz> gelesen;
            CString satz;
            while (saetze->ReadSatz(satz))
                gelesen.push_back({saetze->GetZeile(), satz.str(), saetze->IsOffen()});
            ASSERT_EQ(gelesen.size(), c.saetze.size());
            for (size_t i = 0; i < gelesen.size(); ++i) {
                EXPECT_EQ(gelesen[i].zeile, c.saetze[i].zeile) << i;
                EXPECT_EQ(gelesen[i].text, c.saetze[i].text) << i;
                EXPECT_EQ(gelesen[i].offen, c.saetze[i].offen) << i;
            }
            EXPECT_EQ(saetze->GetSaetze(), int(gelesen.size()));
        }
        EXPECT_TRUE(leser.IsUnveraendert());
    }
    // A record taken back: its first line open, the others read again.
    CTextZeilenLeser leser;
    ASSERT_TRUE(leser.Open(WriteFile("zurueck.csv", "k\r\na;\"b\r\nc\r\nd\"\r\ne"), 0));
    CCsvSatzLeser saetze(leser, ';');
    CString satz;
    ASSERT_TRUE(saetze.ReadZeile(satz));
    EXPECT_EQ(satz, "k");
    ASSERT_TRUE(saetze.ReadSatz(satz));
    EXPECT_EQ(saetze.GetZeilenImSatz(), 3);
    saetze.Verwerfen(satz);
    EXPECT_EQ(satz, "a;\"b");
    EXPECT_TRUE(saetze.IsOffen());
    EXPECT_EQ(saetze.GetZeile(), 2);
    std::vector<std::pair<int, std::string>> rest;
    while (saetze.ReadSatz(satz))
        rest.emplace_back(saetze.GetZeile(), satz.str());
    EXPECT_EQ(rest, (std::vector<std::pair<int, std::string>>{{3, "c"}, {4, "d\""}, {5, "e"}}));
}

// A record falls into its cells as a CSV file writes them: a quoted cell
// is its text, "" in it one quote, a separator or line break in it its
// own; any other cell is its text as written, quotes inside it included.
TEST(CsvCells, RecordsFallIntoTheirCellsAsWritten)
{
    struct Case {
        const char* what;
        std::string satz;
        char trenner;
        std::vector<std::string> zellen;
    };
    const Case kCases[] = {
        {"a doubled quote is one", "a;\"Honorar \"\"Nov\"\"\";b", ';', {"a", "Honorar \"Nov\"", "b"}},
        {"quotes inside a cell stay", "Kiosk \"Zur Ecke\";x", ';', {"Kiosk \"Zur Ecke\"", "x"}},
        {"an odd quote inside a cell ends nothing", "01.02.2024;Gaststaette \"Zum Loewen;Essen;-45,00", ';',
         {"01.02.2024", "Gaststaette \"Zum Loewen", "Essen", "-45,00"}},
        {"a separator and a line break in a quoted cell", "\"a;b\";\"c\r\nd\";e", ';', {"a;b", "c\r\nd", "e"}},
        {"a quoted cell not closed runs to the end", "x;\"a;b", ';', {"x", "a;b"}},
        {"quotes only", "\"\";\"\"\"\";\"\"\"\"\"\"", ';', {"", "\"", "\"\""}},
        {"blanks before the quote go, what follows it stays", " \"a\" ;b", ';', {"a ", "b"}},
        {"text behind the closing quote", "\"a\"b;c", ';', {"ab", "c"}},
        {"a cell in apostrophes", "'B\xE4" "cker';'-12,50';Rock'n'Roll;'x", ';', {"B\xE4" "cker", "-12,50", "Rock'n'Roll", "'x"}},
        {"empty cells", ";;", ';', {"", "", ""}},
        {"an empty record", "", ';', {""}},
        {"tabs", "a\t\"b\tc\"\t", '\t', {"a", "b\tc", ""}},
        {"commas", "\"1,50\",\"Anna \"\"A\"\"\",x", ',', {"1,50", "Anna \"A\"", "x"}},
        {"a NUL byte ends nothing", "\"A\0\";x\0y"s, ';', {"A\0"s, "x\0y"s}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CTokenList zellen;
        ASSERT_EQ(SplitCsvZellen(CString(c.satz), c.trenner, zellen), int(c.zellen.size()));
        for (int i = 0; i < zellen.GetCount(); ++i)
            EXPECT_EQ(zellen.GetAt(i).str(), c.zellen[size_t(i)]) << i;
    }
    // A definition's separator: its first character, a tab when empty.
    CTokenList zellen;
    EXPECT_EQ(SplitCsvZellen("a\tb;c", "", zellen), 2);
    EXPECT_EQ(SplitCsvZellen("a\tb;c", ";x", zellen), 2);
    EXPECT_EQ(zellen.GetAt(1), "c");

    // Where a record stands at its end, read so.
    const std::pair<const char*, CsvSatzStand> kStaende[] = {
        {"a;\"b", CsvSatzStand::Offen},
        {"a;\"b\"\"", CsvSatzStand::Offen},                 // "" is a quote of the cell
        {"a;\"b\"\"\"", CsvSatzStand::Ganz},
        {"a;Kiosk \"Zur;\"b", CsvSatzStand::Offen},         // the quote inside a cell opens nothing
        {"a;Kiosk \"Zur;b", CsvSatzStand::Ganz},
        {"a;\"b\"c", CsvSatzStand::Ganz},
        {"a;\"b\r\nc\"d;e", CsvSatzStand::Falsch},          // a cell of two lines ends at its quote
        {"a;\"b\r\nc\"  ;e", CsvSatzStand::Ganz},
        {"", CsvSatzStand::Ganz},
    };
    for (const auto& [text, stand] : kStaende)
        EXPECT_EQ(GetCsvSatzStand(text, ';'), stand) << text;
}

TEST(CsvLayout, GuessesSeparatorAndHeading)
{
    const auto lines = [](std::initializer_list<const char*> l) {
        CStringArray a;
        for (const char* s : l)
            a.Add(s);
        return a;
    };
    struct Case {
        const char* what;
        CStringArray lines;
        bool ok;
        const char* separator;
        int kopf, spalten;
    };
    const Case kCases[] = {
        {"semicolon heading", lines({"Datum;Betrag;Name;Zweck", "01.03.2025;1,00;A;B"}), true, ";", 1, 4},
        {"data in the first line counts as heading", lines({"01.03.2025;1,00;A;B;C"}), true, ";", 1, 5},
        {"bank preamble before the heading",
         lines({"Konto;123", "Zeitraum;März", "", "Buchungstag;Valuta;Text;Betrag;W\xE4hrung", "1;2;3;4;5;6"}), true,
         ";", 4, 6},
        {"tabs", lines({"a\tb\tc\td", "1\t2\t3\t4"}), true, "\t", 1, 4},
        {"quoted commas", lines({"\"a\",\"b\",\"c\",\"d\"", "\"1\",\"2\",\"3\",\"4\""}), true, ",", 1, 4},
        {"plain commas are not counted", lines({"a,b,c,d", "1,2,3,4"}), false, "", 0, 0},
        {"separators but too few filled fields: the candidate", lines({";;;x", "a;b"}), true, ";", 0, 4},
        // The cells of a record count, not those of its lines: a cell of
        // two lines holds separators, and a quote inside a cell ends none.
        {"a cell of two lines", lines({"Datum;Betrag;Name;Zweck", "01.03.2025;1,00;\"Anna", "B;C;D;E\";x"}), true, ";",
         1, 4},
        {"a quote inside a cell", lines({"Datum;Betrag;Name;Zweck", "01.03.2025;1,00;Kiosk \"Ecke;x;y"}), true, ";", 1, 5},
        {"no lines", lines({}), false, "\t", 0, 0},
    };
    for (const Case& c : kCases) {
        CString sep = "?";
        int kopf = -1, spalten = -1;
        EXPECT_EQ(GuessCsvLayout(c.lines, sep, kopf, spalten), c.ok) << c.what;
        EXPECT_EQ(sep, c.separator) << c.what;
        EXPECT_EQ(kopf, c.kopf) << c.what;
        EXPECT_EQ(spalten, c.spalten) << c.what;
    }
    EXPECT_EQ(CountSeparators("aaaa", "aa"), 3);  // overlapping hits count
    EXPECT_EQ(CountSeparators("a;b;c", ";"), 2);
}
