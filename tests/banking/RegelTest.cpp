// The matcher of the recognition rules: the pattern syntax, the digit
// wildcard and every criterion of a rule.
#include <functional>

#include <gtest/gtest.h>

#include "banking/BankingItem.h"
#include "banking/Regel.h"
#include "foundation/Money.h"

TEST(RegelPattern, Syntax)
{
    // "&" separates parts that must all be found, and "|" separates alternatives within a part. So
    // "miete|pacht & januar" needs one of the first two words and also "januar", which "miete
    // februar" lacks. Each "#" stands for exactly one digit.
    const struct { const char* text; const char* pattern; bool match; } kCases[] = {
        {"miete januar", "miete|pacht & januar", true},
        {"pacht januar", "miete|pacht & januar", true},
        {"miete februar", "miete|pacht & januar", false},
        {"Die MIETE", "  Miete  ", true},        // trimmed and lower-cased on both sides
        {"a", "a&", false},                      // an empty part never matches
        {"x", "x|", true},                       // an empty alternative is skipped
        {"x", "|x", true},
        {"x", "   ", false},
        {"nr. 1234", "nr. ####", true},
        {"text nr. 12", "nr. ####", false},      // the wildcard runs past the end
        {"re 2024 vom", "re ####", true},
        {"re 20a4", "re ####", false},
        {"b\xC4r", "b\xE4r", false},             // umlauts keep their case
        {"tab\there", "tab here", false},        // only blanks are trimmed or equal
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CRegel::MatchPattern(c.text, c.pattern), c.match) << c.text << " / " << c.pattern;
}

TEST(RegelPattern, DigitWildcard)
{
    // The pattern may begin anywhere in the text: here "c 12" is found from the third character
    // on. With "abc 1" the second digit is missing.
    EXPECT_TRUE(MatchDigitWildcard("abc 12", "c ##"));
    EXPECT_FALSE(MatchDigitWildcard("abc 1", "c ##"));
    EXPECT_TRUE(MatchDigitWildcard("12", "##"));
    EXPECT_FALSE(MatchDigitWildcard("", "#"));
    // "#" is a wildcard only in the pattern; in the text it is an ordinary character and no digit.
    EXPECT_FALSE(MatchDigitWildcard("#", "1"));
}

namespace {

// The base transaction for the criteria: a debit on account 5. Its line breaks are placed on
// purpose, as "ab" and "c" in the purpose give "abc" only when the lines are joined without a
// blank. Likewise the end of the account number and the start of the bank code give "2051byla".
CBankingItem Umsatz()
{
    CBankingItem t;
    t.m_kontoId = 5;
    t.m_betrag = -1234;
    t.m_waehrung = "eur";
    t.m_name = "Stadtwerke\r\nMusterstadt";
    t.m_kontonummer = "DE02120300000000202051";
    t.m_bank = "BYLADEM1001";
    t.m_verwendung = "Abschlag Strom ab\r\nc Kunde 4711";
    return t;
}

CRegel Regel(const std::function<void(CRegel&)>& set)
{
    // The result is not used; the call is made for its effect before the rule is built. No rule
    // below names a currency, yet the amount cases expect "eur" to fit and "USD" to fail.
    GetWaehrung("EUR");
    CRegel r;
    set(r);
    return r;
}

}  // namespace

TEST(RegelMatch, Criteria)
{
    // One rule, one change to the base transaction and the expected result. Empty texts do not all
    // act alike: an active purpose criterion with an empty pattern matches nothing, while empty
    // payer, exclusion and mandate texts restrict nothing. An amount of 0 passes both the income
    // and the expense filter.
    struct Case {
        const char* what;
        CRegel regel;
        std::function<void(CBankingItem&)> change;
        bool match;
    };
    // For the cases that run on the base transaction as it is.
    const auto none = [](CBankingItem&) {};
    const Case kCases[] = {
        {"no criterion matches everything", Regel([](CRegel&) {}), none, true},
        {"bank account", Regel([](CRegel& r) { r.m_kontoFilter = 1; r.m_kontoId = 5; }), none, true},
        {"other bank account", Regel([](CRegel& r) { r.m_kontoFilter = 1; r.m_kontoId = 6; }), none, false},
        {"income only refuses a debit", Regel([](CRegel& r) { r.m_richtung = 1; }), none, false},
        {"expenses only takes a debit", Regel([](CRegel& r) { r.m_richtung = 2; }), none, true},
        {"income only takes 0", Regel([](CRegel& r) { r.m_richtung = 1; }), [](CBankingItem& t) { t.m_betrag = 0; },
         true},
        {"expenses only takes 0", Regel([](CRegel& r) { r.m_richtung = 2; }), [](CBankingItem& t) { t.m_betrag = 0; },
         true},
        {"amount by absolute value, currency ignoring case",
         Regel([](CRegel& r) { r.m_betragAktiv = 1; r.m_betrag = 1234; }), none, true},
        {"the same amount coming in", Regel([](CRegel& r) { r.m_betragAktiv = 1; r.m_betrag = 1234; }),
         [](CBankingItem& t) { t.m_betrag = 1234; }, true},
        {"another currency", Regel([](CRegel& r) { r.m_betragAktiv = 1; r.m_betrag = 1234; }),
         [](CBankingItem& t) { t.m_waehrung = "USD"; }, false},
        {"another amount", Regel([](CRegel& r) { r.m_betragAktiv = 1; r.m_betrag = 1235; }), none, false},
        {"payer name across its line break", Regel([](CRegel& r) { r.m_nameAktiv = 1; r.m_nameMuster = "WERKEMUSTER"; }),
         none, true},
        {"payer account and bank joined", Regel([](CRegel& r) { r.m_nameAktiv = 1; r.m_nameMuster = "2051byla"; }),
         none, true},
        {"payer text not trimmed", Regel([](CRegel& r) { r.m_nameAktiv = 1; r.m_nameMuster = " stadtwerke"; }), none,
         false},
        {"empty payer text", Regel([](CRegel& r) { r.m_nameAktiv = 1; }), none, true},
        {"purpose joins its lines without a blank",
         Regel([](CRegel& r) { r.m_zweckAktiv = 1; r.m_zweckMuster = "abc"; }), none, true},
        {"purpose with an empty pattern matches nothing", Regel([](CRegel& r) { r.m_zweckAktiv = 1; }), none, false},
        {"exclusion", Regel([](CRegel& r) { r.m_ausschlussAktiv = 1; r.m_verwendungNicht = "strom"; }), none, false},
        {"empty exclusion excludes nothing", Regel([](CRegel& r) { r.m_ausschlussAktiv = 1; }), none, true},
        {"purpose and exclusion together",
         Regel([](CRegel& r) {
             // Both criteria have to agree: "strom" is found in the purpose and "gas" is not, so
             // the rule matches.
             r.m_zweckAktiv = 1;
             r.m_zweckMuster = "strom";
             r.m_ausschlussAktiv = 1;
             r.m_verwendungNicht = "gas";
         }),
         none, true},
        {"the SEPA purpose when there is one", Regel([](CRegel& r) { r.m_zweckAktiv = 1; r.m_zweckMuster = "kunde"; }),
         [](CBankingItem& t) {
             // "Kunde" stands only in the EREF part. Once the fields are parsed, the search covers
             // the SVWZ text "Rechnung" alone and finds nothing.
             t.m_verwendung = "EREF+Kunde\r\nSVWZ+Rechnung";
             t.ParseSepaFields();
         },
         false},
        {"the raw purpose when the SEPA purpose is empty",
         Regel([](CRegel& r) { r.m_zweckAktiv = 1; r.m_zweckMuster = "kunde"; }),
         [](CBankingItem& t) {
             // SVWZ is empty here, so the search falls back to the whole raw purpose and finds
             // "Kunde" in the EREF part.
             t.m_verwendung = "EREF+Kunde\r\nSVWZ+";
             t.ParseSepaFields();
         },
         true},
        {"creditor id", Regel([](CRegel& r) { r.m_credIdAktiv = 1; r.m_credIdText = "zzz09"; }),
         [](CBankingItem& t) { t.m_credId = "DE98ZZZ09999999999"; }, true},
        {"creditor id missing", Regel([](CRegel& r) { r.m_credIdAktiv = 1; r.m_credIdText = "zzz09"; }), none, false},
        {"mandate reference", Regel([](CRegel& r) { r.m_mandatAktiv = 1; r.m_mandatText = "m-12"; }),
         [](CBankingItem& t) { t.m_kundenId = "M-12"; }, true},
        {"empty mandate text", Regel([](CRegel& r) { r.m_mandatAktiv = 1; }), none, true},
        {"the reserved flag is no criterion", Regel([](CRegel& r) { r.m_reserviertFlag = 1; }), none, true},
    };
    for (const Case& c : kCases) {
        // A fresh transaction for each case, so that no change reaches the next one.
        CBankingItem t = Umsatz();
        c.change(t);
        EXPECT_EQ(c.regel.Matches(t), c.match) << c.what;
    }
}
