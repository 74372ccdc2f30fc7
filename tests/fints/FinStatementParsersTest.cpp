// The account a fetched statement names, compared with the account fetched:
// every way a bank writes the fetched account is that account, and only
// what can be compared names another.
#include <gtest/gtest.h>

#include "fints/FinStatementParsers.h"

namespace {

struct KontoCase {
    const char* genannt;
    bool anderes;
};

}  // namespace

TEST(FinStatementParsers, AnotherAccountOnlyWhereTheFormsCompare)
{
    FinAuszugKonto konto;
    konto.iban = "DE02100999010001234567";
    konto.bankleitzahlen = {"10099901", "70020270"};   // its own, and the one its dialog names
    konto.kontonummer = "1234567";
    const KontoCase kCases[] = {
        // The fetched account, as banks write it.
        {"10099901/0001234567", false},          // leading zeros
        {"10099901/1234567", false},
        {"10099901/1234567EUR", false},          // with its currency
        {"10099901/0001234567 EUR", false},
        {"70020270/1234567", false},             // the bank code the dialog names
        {"BEISDEHHXXX/1234567", false},          // a BIC is not compared
        {"BEISDEHHXXX/0001234567EUR", false},
        {"DE02100999010001234567", false},
        {"DE02 1009 9901 0001 2345 67", false},  // in groups
        {"de02100999010001234567", false},
        {"DE02100999010001234567EUR", false},
        {"BEISDEHHXXX/DE02100999010001234567", false},
        // Forms that cannot be compared.
        {"1234567", false},
        {"7654321", false},                      // a number alone: whose?
        {"", false},
        {"Girokonto", false},
        {"10099901/12345-67", false},
        // Another bank code, a BIC: whose number the account cannot tell.
        {"20041111/1234567", false},
        {"BEISDEHHXXX/7654321", false},
        // Another account.
        {"10099901/7654321", true},
        {"10099901/0007654321EUR", true},
        {"DE89370400440532013000", true},
        {"DE02100999010001234568", true},
        {"DE02100999010001234567X", true},
        {"DE89370400440532013000EUR", true},
        {"COBADEFFXXX/DE89370400440532013000", true},
    };
    for (const KontoCase& c : kCases)
        EXPECT_EQ(IsAnderesKonto(c.genannt, konto), c.anderes) << c.genannt;

    // What the account does not know is not compared.
    FinAuszugKonto ohne;
    ohne.kontonummer = "1234567";
    const KontoCase kOhne[] = {
        {"DE89370400440532013000", false},       // no IBAN known
        {"20041111/1234567", false},             // no bank code known
        {"20041111/7654321", false},
    };
    for (const KontoCase& c : kOhne)
        EXPECT_EQ(IsAnderesKonto(c.genannt, ohne), c.anderes) << c.genannt;
}

// The forms real banks write their accounts in, with the account set up as
// a user sets it up: by its IBAN alone, by bank code and number, or by a
// shorter number. Digits behind the number, the number under the bank code
// in the account's IBAN or under another bank code name the account; only
// another number at one of its bank codes, or another IBAN, name another.
TEST(FinStatementParsers, TheAccountAsBanksWriteItIsRead)
{
    struct Konto {
        const char* what;
        FinAuszugKonto konto;
    };
    const Konto kKonten[] = {
        {"IBAN only", {"DE96508800500194774600", {}, ""}},
        {"bank code and number", {"", {"50880050", "50880050"}, "0194774600"}},
        {"a short number", {"", {"50880050", "50880050"}, "194774600"}},
    };
    const KontoCase kCases[] = {
        {"50880050/0194774600888", false},       // ten digits and three more
        {"50880050/0194774600", false},
        {"50880050/194774600EUR", false},
        {"50880050/01947746001", false},         // a sub-account behind it
        {"50880050/1230194774600", false},       // more than ten digits: no German account number
        {"DE96508800500194774600", false},
        {"DE96508800500194774600EUR", false},
        {"37080040/0194774600", false},          // another bank code: a merger
        {"50880050/0194774601", true},           // another number at the bank
        {"50880050/194774", true},               // not the account's, nor behind it
        {"50880050/0194774601EUR", true},
        {"DE69508800500194774601", true},        // another IBAN of the bank
    };
    for (const Konto& k : kKonten)
        for (const KontoCase& c : kCases)
            EXPECT_EQ(IsAnderesKonto(c.genannt, k.konto), c.anderes) << k.what << ": " << c.genannt;

    // Accounts set up in other ways.
    const struct {
        const char* what;
        FinAuszugKonto konto;
        const char* genannt;
        bool anderes;
    } kMehr[] = {
        {"a sub-account behind the number", {"", {"37040044"}, "0532013000"}, "37040044/053201300000", false},
        {"the sub-account apart", {"", {"10070000"}, "1234567"}, "10070000/0123456700", false},
        {"the same, by its IBAN", {"DE43100700000123456700", {}, ""}, "10070000/0123456700", false},
        {"the sub-account left out", {"DE43100700000123456700", {}, ""}, "10070000/1234567", false},
        {"more than the sub-account left out", {"DE43100700000123456700", {}, ""}, "10070000/12345", true},
        {"another number without the sub-account", {"DE43100700000123456700", {}, ""}, "10070000/1234568", true},
        {"the bank code in the IBAN", {"DE95380500000012345678", {"37050198"}, "12345678"}, "38050000/0012345678",
         false},
        {"the bank code in the IBAN, another number", {"DE95380500000012345678", {"37050198"}, "12345678"},
         "38050000/0012345679", true},
        {"the same number under another bank code", {"DE89370400440532013000", {"37040044"}, "532013000"},
         "37080040/0532013000", false},
        {"another IBAN", {"DE89370400440532013000", {"37040044"}, "532013000"}, "DE96508800500194774600", true},
        {"another number by its IBAN", {"DE89370400440532013000", {}, ""}, "37040044/0532013001", true},
        {"an IBAN the account does not know, at its bank", {"", {"37040044"}, "532013000"}, "DE62370400440532013001",
         true},
        {"an IBAN the account does not know, elsewhere", {"", {"37040044"}, "532013000"}, "DE96508800500194774600",
         false},
    };
    for (const auto& c : kMehr)
        EXPECT_EQ(IsAnderesKonto(c.genannt, c.konto), c.anderes) << c.what;
}
