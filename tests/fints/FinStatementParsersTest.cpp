// The account a fetched statement names, compared with the account fetched
// by its ten digits: every way a bank writes the fetched account is that
// account, and every other number names another, whatever bank code, BIC
// or none stands before it.
#include <gtest/gtest.h>

#include <vector>

#include "fints/FinStatementParsers.h"

namespace {

struct KontoCase {
    const char* genannt;
    bool anderes;
};

/// One account, set up in each of the ways \p konten shows, and forms a
/// statement names it in.
struct Gruppe {
    const char* what;
    std::vector<FinAuszugKonto> konten;   // {IBAN, account number}
    std::vector<const char*> genannt;
};

// Accounts set up as users set them up: by their IBAN alone, by account
// number alone (the bank code beside it is not compared), by a short
// number, or a short number beside the IBAN.
const std::vector<FinAuszugKonto> k0194774600 = {
    {"DE96508800500194774600", ""}, {"", "0194774600"}, {"", "194774600"}, {"DE96508800500194774600", "194774600"}};
const std::vector<FinAuszugKonto> k0532013000 = {
    {"DE89370400440532013000", ""}, {"", "0532013000"}, {"", "532013000"}, {"DE89370400440532013000", "532013000"}};

}  // namespace

// The forms real banks write their accounts in: the account's ten digits,
// with leading zeros or without, a currency, a sub-account or suffix
// behind them, under the account's bank code, another one after a merger,
// a BIC or none; its IBAN. Where no IBAN is known, the held number may
// lack the two digits of a sub-account the bank writes behind it.
TEST(FinStatementParsers, TheAccountAsBanksWriteItIsRead)
{
    const Gruppe kGruppen[] = {
        {"0194774600",
         k0194774600,
         {
             "50880050/0194774600888",             // ten digits and three more, as a large bank writes them
             "50880050/0194774600",
             "50880050/194774600",                 // without its leading zero
             "50880050/194774600EUR",              // with its currency
             "50880050/0194774600 EUR",
             "50880050/01947746001",               // a sub-account behind it
             "50880050/019477460088",
             "DE96508800500194774600",
             "DE96508800500194774600EUR",
             "DE96 5088 0050 0194 7746 00",        // in groups
             "BEISDEHHXXX/DE96508800500194774600",
             "37080040/0194774600",                // another bank code: a merger
             "DE91370800400194774600",             // the same, as an IBAN
             "COBADEFFXXX/0194774600",             // a BIC
             "0194774600",                         // no bank code
             "194774600EUR",
         }},
        {"0532013000",
         k0532013000,
         {
             "37040044/053201300000",              // a two-digit sub-account behind it
             "37040044/0532013000 00",
             "37040044/0532013000",
             "37080040/0532013000",                // the bank code after a merger
             "DE89370400440532013000",
         }},
        {"1234567 without IBAN",
         {{"", "1234567"}, {"", "0001234567"}},
         {
             "10070000/0001234567",
             "10070000/1234567",
             "10070000/0123456700",                // the held number without its sub-account
             "10070000/1234567 00",
             "10070000/0123456701",
             "10070000/012345670099",
             "DE43100700000123456700",
             "DE16100700000001234567",
         }},
        {"0123456700 by its IBAN",
         {{"DE43100700000123456700", ""}, {"DE43100700000123456700", "1234567"}},
         {
             "10070000/0123456700",
             "10070000/123456700",
             "10070000/1234567 00",                // the sub-account apart
             "DE43100700000123456700",
         }},
        {"0012345678 under the bank code of its IBAN",
         {{"DE95380500000012345678", "12345678"}},
         {
             "38050000/0012345678",                // the bank code inside the IBAN
             "37050198/0012345678",                // the one the account was set up with
         }},
        {"another country's IBAN",
         {{"AT611904300234573201", ""}},
         {
             "AT611904300234573201",
             "AT611904300234573201EUR",
         }},
    };
    for (const Gruppe& g : kGruppen)
        for (const FinAuszugKonto& konto : g.konten)
            for (const char* genannt : g.genannt)
                EXPECT_FALSE(IsAnderesKonto(genannt, konto))
                    << g.what << " {" << konto.iban.GetString() << ", " << konto.kontonummer.GetString()
                    << "}: " << genannt;
}

// Numbers that surely name another account: another ten-digit number at the
// account's bank, under another bank code, a BIC or none; a number the
// account's begins with, or one that begins with the account's but is
// another of at most ten digits; accounts of one bank whose numbers are
// the same digits shifted; another IBAN.
TEST(FinStatementParsers, AnotherAccountsNumberIsRefused)
{
    const Gruppe kGruppen[] = {
        {"0194774600",
         k0194774600,
         {
             "50880050/1947746001",                // another account of the bank, ten digits
             "50880050/0194774601",
             "50880050/0194774601EUR",
             "50880050/019477460",                 // the account's number with a digit less
             "50880050/19477460",
             "50880050/194774",
             "50880050/1230194774600",             // more than ten digits, not the account's first
             "50880050/000194774600",              // 0001947746 with a sub-account behind it
             "10020030/0987654321",                // another bank code with another number
             "COBADEFFXXX/0987654321",             // a BIC with another number
             "BEISDEHHXXX/1947746001",
             "0987654321",                         // another number alone
             "1947746001EUR",
             "DE69508800500194774601",             // another IBAN of the bank
             "DE90508800501947746001",
             "DE89370400440532013000",             // another bank's
             "DE96508800500194774600X",
             "AT611904300234573201",               // another country's
         }},
        {"0532013000",
         k0532013000,
         {
             "37040044/5320130001",
             "37040044/5320130000",
             "37040044/0053201300",
             "37040044/0005320130",
             "37040044/053201300",
             "DE57370400445320130001",
         }},
        {"1234567 without IBAN",
         {{"", "1234567"}, {"", "0001234567"}},
         {
             "12345678",
             "1234567890",
             "123456",
             "12345",
             "10070000/12345678",
             "10070000/1234567890",
             "10070000/123456",
             "10070000/0012345670",
             "10070000/1234568",
             "DE89100700000012345670",
         }},
        {"0123456700 by its IBAN",
         {{"DE43100700000123456700", ""}, {"DE43100700000123456700", "1234567"}},
         {
             "10070000/1234567",                   // the IBAN tells the sub-account
             "10070000/12345",
             "10070000/1234568",
             "10070000/0123456701",
             "10070000/0012345670",
             "DE89100700000012345670",
         }},
        {"0123456700 by its number",
         {{"", "0123456700"}, {"", "123456700"}},
         {
             "10070000/0012345670",
             "10070000/12345670",
             "DE89100700000012345670",
         }},
        {"0012345670 by its number",
         {{"", "0012345670"}, {"", "12345670"}},
         {
             "10070000/0123456700",
             "10070000/123456700",
             "DE43100700000123456700",
         }},
        {"0012345678 under the bank code of its IBAN",
         {{"DE95380500000012345678", "12345678"}},
         {
             "38050000/0012345679",
             "37050198/0012345679",
         }},
        {"another country's IBAN",
         {{"AT611904300234573201", ""}},
         {
             "AT483200000012345864",
             "AT611904300234573201X",
         }},
    };
    for (const Gruppe& g : kGruppen)
        for (const FinAuszugKonto& konto : g.konten)
            for (const char* genannt : g.genannt)
                EXPECT_TRUE(IsAnderesKonto(genannt, konto))
                    << g.what << " {" << konto.iban.GetString() << ", " << konto.kontonummer.GetString()
                    << "}: " << genannt;
}

// The test bank's account, in the forms a bank may write, and forms that
// hold no number to compare.
TEST(FinStatementParsers, AnotherAccountOnlyWhereTheFormsCompare)
{
    const FinAuszugKonto konto{"DE02100999010001234567", "1234567"};
    const KontoCase kCases[] = {
        // The fetched account, as banks write it.
        {"10099901/0001234567", false},          // leading zeros
        {"10099901/1234567", false},
        {"10099901/1234567EUR", false},          // with its currency
        {"10099901/0001234567 EUR", false},
        {"70020270/1234567", false},             // the bank code the dialog names
        {"20041111/1234567", false},             // another bank code
        {"BEISDEHHXXX/1234567", false},          // a BIC
        {"BEISDEHHXXX/0001234567EUR", false},
        {"1234567", false},                      // a number alone
        {"DE02100999010001234567", false},
        {"DE02 1009 9901 0001 2345 67", false},  // in groups
        {"de02100999010001234567", false},
        {"DE02100999010001234567EUR", false},
        {"BEISDEHHXXX/DE02100999010001234567", false},
        // Forms that are no number.
        {"", false},
        {"Girokonto", false},
        {"10099901/12345-67", false},
        // Another account.
        {"10099901/7654321", true},
        {"10099901/0007654321EUR", true},
        {"20041111/7654321", true},
        {"BEISDEHHXXX/7654321", true},
        {"7654321", true},
        {"DE89370400440532013000", true},
        {"DE02100999010001234568", true},
        {"DE02100999010001234567X", true},
        {"DE89370400440532013000EUR", true},
        {"COBADEFFXXX/DE89370400440532013000", true},
    };
    for (const KontoCase& c : kCases)
        EXPECT_EQ(IsAnderesKonto(c.genannt, konto), c.anderes) << c.genannt;

    // An account whose number is not known is compared with nothing.
    const FinAuszugKonto ohne{"", ""};
    for (const char* genannt : {"10099901/7654321", "7654321", "DE89370400440532013000", "AT611904300234573201"})
        EXPECT_FALSE(IsAnderesKonto(genannt, ohne)) << genannt;
}
