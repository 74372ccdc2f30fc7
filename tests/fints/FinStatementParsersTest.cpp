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
        // Another account.
        {"10099901/7654321", true},
        {"10099901/0007654321EUR", true},
        {"20041111/1234567", true},              // another bank
        {"BEISDEHHXXX/7654321", true},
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
        {"20041111/7654321", true},
    };
    for (const KontoCase& c : kOhne)
        EXPECT_EQ(IsAnderesKonto(c.genannt, ohne), c.anderes) << c.genannt;
}
