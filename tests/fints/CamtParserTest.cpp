// The camt.052 parser on reports written from the format: balances of
// several kinds, debits and credits with their counterparties, purposes,
// references, charges, encodings and a truncated document.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "fints/CamtParser.h"
#include "foundation/Translate.h"
#include "tests/foundation/JsonBound.h"

namespace {

const char* const kBericht = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.052.001.08">
<BkToCstmrAcctRpt>
  <GrpHdr><MsgId>052D2023113000001</MsgId></GrpHdr>
  <Rpt>
    <Id>1</Id>
    <Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>
    <Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">1000.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2023-11-29</Dt></Dt></Bal>
    <Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">987.66</Amt><CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2023-11-30</Dt></Dt></Bal>
    <Bal><Tp><CdOrPrtry><Cd>ITBD</Cd></CdOrPrtry></Tp><Amt Ccy="EUR">12.50</Amt><CdtDbtInd>DBIT</CdtDbtInd><Dt><Dt>2023-11-30</Dt></Dt></Bal>
    <Ntry>
      <Amt Ccy="EUR">12.34</Amt>
      <CdtDbtInd>DBIT</CdtDbtInd>
      <BookgDt><Dt>2023-11-30</Dt></BookgDt>
      <BkTxCd><Prtry><Cd>NDDT+105+00931</Cd></Prtry></BkTxCd>
      <AddtlNtryInf>FOLGE-
        LASTSCHRIFT</AddtlNtryInf>
      <NtryDtls><TxDtls>
        <Refs><EndToEndId>RE 2023 47</EndToEndId><MndtId>M-12</MndtId></Refs>
        <BkTxCd><Prtry><Cd>NDDT+105+00931</Cd></Prtry></BkTxCd>
        <RltdPties>
          <Dbtr><Pty><Nm>Ich selbst</Nm></Pty></Dbtr>
          <DbtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id></DbtrAcct>
          <Cdtr><Pty><Nm>Stadtwerke   Müns	ter</Nm><Id><PrvtId><Othr><Id>DE98ZZZ09999999999</Id></Othr></PrvtId></Id></Pty></Cdtr>
          <CdtrAcct><Id><IBAN>DE44500105175407324931</IBAN></Id></CdtrAcct>
        </RltdPties>
        <RltdAgts><CdtrAgt><FinInstnId><BICFI>INGDDEFFXXX</BICFI></FinInstnId></CdtrAgt></RltdAgts>
        <RmtInf><Ustrd>Strom  November</Ustrd><Ustrd>Kunde 4711</Ustrd></RmtInf>
        <Chrgs><Rcrd><Amt Ccy="EUR">1.50</Amt></Rcrd><Rcrd><Amt Ccy="EUR">0.50</Amt></Rcrd></Chrgs>
      </TxDtls></NtryDtls>
    </Ntry>
    <Ntry>
      <Amt Ccy="EUR">250.00</Amt>
      <CdtDbtInd>CRDT</CdtDbtInd>
      <BookgDt><Dt>2023-11-30</Dt></BookgDt>
      <NtryDtls><TxDtls>
        <Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs>
        <BkTxCd><Prtry><Cd>NTRF</Cd></Prtry></BkTxCd>
        <RltdPties>
          <Dbtr><Pty><Nm>Kunde AG</Nm></Pty></Dbtr>
          <DbtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id></DbtrAcct>
          <Cdtr><Pty><Nm>Rücküberweisung</Nm></Pty></Cdtr>
          <CdtrAcct><Id><IBAN>DE89370400440532013000</IBAN></Id></CdtrAcct>
        </RltdPties>
        <RmtInf><Ustrd>RE 48</Ustrd><Ustrd>   </Ustrd></RmtInf>
      </TxDtls></NtryDtls>
    </Ntry>
  </Rpt>
</BkToCstmrAcctRpt>
</Document>
)";

/// \p text with every \p from replaced by \p to.
std::string Replaced(std::string text, const char* from, const char* to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::strlen(to)))
        text.replace(at, std::strlen(from), to);
    return text;
}

}  // namespace

TEST(CamtParser, BalancesSkipTheOpeningOne)
{
    CamtParser p;
    ASSERT_TRUE(p.ParseCamt052(kBericht));
    EXPECT_EQ(p.m_iban, "DE02120300000000202051");
    ASSERT_EQ(p.m_records.GetCount(), 4);
    const XJsonValue& closing = p.m_records.GetAt(0);
    EXPECT_EQ(closing["type"].ToString(), "saldo");
    EXPECT_EQ(closing["betrag"].GetInt(), 98766);
    EXPECT_TRUE(closing["haben"].GetBool());
    EXPECT_EQ(closing["waehrung"].ToString(), "EUR");
    EXPECT_EQ(closing["datum"].ToString(), "2023-11-30");
    const XJsonValue& interim = p.m_records.GetAt(1);
    EXPECT_EQ(interim["type"].ToString(), "saldo");
    EXPECT_EQ(interim["betrag"].GetInt(), -1250);
    EXPECT_FALSE(interim["haben"].GetBool());
}

TEST(CamtParser, EntriesWithCounterpartyPurposeAndCharges)
{
    CamtParser p;
    ASSERT_TRUE(p.ParseCamt052(kBericht));
    const XJsonValue& debit = p.m_records.GetAt(2);
    EXPECT_EQ(debit["type"].ToString(), "umsatz");
    EXPECT_EQ(debit["indikator"].ToString(), "DBIT");
    EXPECT_EQ(debit["betrag"].GetInt(), -1234);
    EXPECT_FALSE(debit["haben"].GetBool());
    EXPECT_EQ(debit["datum"].ToString(), "2023-11-30");
    EXPECT_EQ(debit["buchungtext"].ToString(), "FOLGE- LASTSCHRIFT");
    // A debit's counterparty is the creditor, umlauts kept from UTF-8.
    EXPECT_EQ(debit["auftraggeber"].ToString(), "Stadtwerke M\xFCns ter");
    EXPECT_EQ(debit["zahlerkto"].ToString(), "DE44500105175407324931");
    EXPECT_EQ(debit["gid"].ToString(), "DE98ZZZ09999999999");
    EXPECT_EQ(debit["zahlerblz"].ToString(), "INGDDEFFXXX");
    EXPECT_EQ(debit["verwendung"].ToString(), "Strom November\nKunde 4711");
    EXPECT_EQ(debit["buchungcode"].GetInt(), 105);
    EXPECT_EQ(debit["txid"].ToString(), "RE202347");
    EXPECT_EQ(debit["mandatid"].ToString(), "M-12");
    EXPECT_EQ(debit["gebuehren"].GetInt(), 200);

    // A credit whose debtor is the account itself: the other side counts.
    const XJsonValue& credit = p.m_records.GetAt(3);
    EXPECT_EQ(credit["betrag"].GetInt(), 25000);
    EXPECT_TRUE(credit["haben"].GetBool());
    EXPECT_EQ(credit["auftraggeber"].ToString(), "R\xFC\x63k\xFC\x62\x65rweisung");
    EXPECT_EQ(credit["zahlerkto"].ToString(), "DE89370400440532013000");
    EXPECT_EQ(credit["buchungcode"].GetInt(), 0);  // a code without "+"
    EXPECT_EQ(credit["txid"].ToString(), "NOTPROVIDED");
    EXPECT_EQ(credit["verwendung"].ToString(), "RE 48");  // the blank line left out
    EXPECT_FALSE(credit.HasMember("gebuehren"));
}

TEST(CamtParser, Encodings)
{
    // Without "UTF-8" in the text the document is read in the program's
    // code page, byte for byte; the encoding name is case-blind.
    const std::string ansi =
        "<?xml version=\"1.0\"?><Document><BkToCstmrAcctRpt><Rpt><Ntry><Amt Ccy=\"EUR\">1.00</Amt>"
        "<CdtDbtInd>CRDT</CdtDbtInd><NtryDtls><TxDtls><RltdPties><Dbtr><Pty><Nm>M\xFCller</Nm></Pty></Dbtr>"
        "</RltdPties></TxDtls></NtryDtls></Ntry></Rpt></BkToCstmrAcctRpt></Document>";
    CamtParser p;
    ASSERT_TRUE(p.ParseCamt052(ansi.c_str()));
    EXPECT_EQ(p.m_records.GetAt(0)["auftraggeber"].ToString(), "M\xFCller");

    std::string lower = ansi;
    lower.replace(lower.find("?>"), 0, " encoding=\"utf-8\"");
    lower.replace(lower.find("M\xFCller"), 6, "M\xC3\xBCller");
    ASSERT_TRUE(p.ParseCamt052(lower.c_str()));
    EXPECT_EQ(p.m_records.GetAt(0)["auftraggeber"].ToString(), "M\xFCller");
}

TEST(CamtParser, DamagedDocumentsAreRefused)
{
    const std::string full = kBericht;
    const struct {
        const char* what;
        std::string text;
    } kCases[] = {
        {"cut inside an entry", full.substr(0, full.find("<RmtInf>"))},
        {"cut inside a tag", full.substr(0, full.find("</Rpt>") + 3)},
        {"closing tags out of order", "<Document><BkToCstmrAcctRpt><Rpt></BkToCstmrAcctRpt></Rpt></Document>"},
        {"no element at all", "Kein XML"},
        {"empty", ""},
    };
    for (const auto& c : kCases) {
        CamtParser p;
        EXPECT_FALSE(p.ParseCamt052(c.text.c_str())) << c.what;
        EXPECT_EQ(p.m_records.GetCount(), 0) << c.what;
    }
}

// A document is read only when it is a camt.052 report of version 02 or
// later; any other is refused saying what it is, never read as a report
// without records. Amounts the program cannot hold refuse the report.
TEST(CamtParser, OtherMessagesAndAmountsAreRefused)
{
    const std::string full = kBericht;
    const auto with = [&](const char* from, const char* to) { return Replaced(full, from, to); };
    const auto reason = [](UINT id, const char* art, const char* was) {
        CString text;
        FormatStringId(text, id, art, was);
        return text;
    };
    struct Case {
        const char* what;
        std::string text;
        CString fehler;
    };
    const Case kCases[] = {
        {"version 01", with("camt.052.001.08", "camt.052.001.01"),
         reason(29963, "Kontoumsatzbericht", "camt.052.001.01")},
        {"a statement", with("camt.052.001.08", "camt.053.001.02"), reason(29963, "Kontoauszug", "camt.053.001.02")},
        {"a notification without namespace",
         Replaced(Replaced(full, " xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"", ""), "BkToCstmrAcctRpt",
                  "BkToCstmrDbtCdtNtfctn"),
         reason(29963, "Soll-/Haben-Avis", "camt.054")},
        {"no camt message", "<Document><Other/></Document>", LoadStringId(29964)},
        {"an amount beyond the range", with("<Amt Ccy=\"EUR\">250.00</Amt>", "<Amt Ccy=\"EUR\">30000000.00</Amt>"),
         reason(29958, "30000000.00", "")},
        {"an amount of 20 digits", with("987.66", "12345678901234567890.00"),
         reason(29958, "12345678901234567890.00", "")},
        {"a third fraction digit", with("12.34", "12.345"), reason(29965, "12.345", "")},
    };
    for (const Case& c : kCases) {
        CamtParser p;
        EXPECT_FALSE(p.ParseCamt052(c.text.c_str())) << c.what;
        EXPECT_EQ(p.m_records.GetCount(), 0) << c.what;
        EXPECT_EQ(p.m_fehler, c.fehler) << c.what;
    }
    // Version 02 and a report without namespace are read.
    for (const std::string& text : {with("camt.052.001.08", "camt.052.001.02"),
                                    std::string("<Document><BkToCstmrAcctRpt><Rpt></Rpt></BkToCstmrAcctRpt></Document>")}) {
        CamtParser p;
        EXPECT_TRUE(p.ParseCamt052(text.c_str()));
        EXPECT_EQ(p.m_fehler, "");
    }
}

// The booking date is read from a date or a date with time.
TEST(CamtParser, BookingDateAsDateTime)
{
    std::string text = kBericht;
    text.replace(text.find("<BookgDt><Dt>2023-11-30</Dt></BookgDt>"), 38,
                 "<BookgDt><DtTm>2023-11-29T14:05:00+01:00</DtTm></BookgDt>");
    CamtParser p;
    ASSERT_TRUE(p.ParseCamt052(text.c_str()));
    EXPECT_EQ(p.m_records.GetAt(2)["datum"].ToString(), "2023-11-29");
    EXPECT_EQ(p.m_records.GetAt(3)["datum"].ToString(), "2023-11-30");
}

TEST(CamtParser, Helpers)
{
    XJsonValue amt;
    amt.SetName("Amt Ccy=\"USD\" Extra=\"x\"");
    EXPECT_EQ(GetXmlAttribute(amt, "Ccy"), "USD");
    EXPECT_EQ(GetXmlAttribute(amt, "Fehlt"), "");
    EXPECT_EQ(CollapseWhitespace(" a \t\r\n b  "), " a b ");
}

// A report padded beyond what the reader builds of one document - empty
// elements, of long names or with texts, among its entries - is refused whole
// before its tree is built further; padded up to the bound it reads as the
// report alone.
TEST(CamtParser, ADocumentBeyondTheBoundIsRefused)
{
    CamtParser plain;
    ASSERT_TRUE(plain.ParseCamt052(kBericht));
    const std::string full = kBericht;
    for (const std::string& element :
         {std::string("<Pad/>"), "<Pad" + std::string(100, 'x') + "/>", "<Pad>" + std::string(100, 'x') + "</Pad>"}) {
        SCOPED_TRACE(element);
        const auto padded = [&](int n) {
            std::string pad;
            for (int i = 0; i < n; ++i)
                pad += element;
            std::string text = full;
            return text.insert(text.find("<Ntry>"), pad);
        };
        XJsonValue tree;
        XJsonLimit free{SIZE_MAX, SIZE_MAX};
        ASSERT_TRUE(tree.ParseXml(padded(1000).c_str(), free));
        LowerJsonBound bound(free.built);
        CamtParser at;
        EXPECT_TRUE(at.ParseCamt052(padded(1000).c_str()));
        EXPECT_EQ(at.m_records.ToJson(), plain.m_records.ToJson());
        CamtParser beyond;
        EXPECT_FALSE(beyond.ParseCamt052(padded(1001).c_str()));
        EXPECT_EQ(beyond.m_records.GetCount(), 0);
    }
}
