// The camt.052 parser on reports written from the format: balances of
// several kinds, debits and credits with their counterparties, purposes,
// references, charges, encodings and a truncated document.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fints/CamtFrueher.h"
#include "fints/CamtParser.h"
#include "fints/FinUmsatz.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "foundation/XmlReader.h"
#include "tests/foundation/AllocationWatchClass.h"
#include "tests/foundation/JsonBound.h"
#include "tests/foundation/Utf16Bytes.h"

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

/// What the fetch reads again of an entry an earlier version read
/// otherwise (CamtFrueher::Lies): the readings of the versions before the
/// reading marks, and of every version before this one.
struct FruehereLesart {
    std::vector<FinUmsatz> vorMarken, vorige;
};

/// The records of \p xml read whole into \p parser, and for each of them
/// (by its place there) what the fetch reads again of it.
std::vector<FruehereLesart> FruehereLesarten(const std::string& xml, CamtParser& parser)
{
    if (!parser.ParseCamt052(std::string_view(xml), [&](XJsonValue& r) { return parser.m_records.Append(r), true; }))
        return {};
    const XJsonValue& records = parser.m_records;
    std::vector<FinUmsatz> umsaetze(size_t(records.GetCount()));
    std::vector<const FinUmsatz*> gesucht;
    std::vector<size_t> stelle;
    for (int i = 0; i < records.GetCount(); ++i) {
        const XJsonValue& r = records.GetAt(i);
        FinUmsatz& u = umsaetze[size_t(i)];
        CamtRecordToFinUmsatz(r, u);
        if (r.HasMember("eintrag"))
            u.camtEintrag = r["eintrag"].GetInt();
        // A batch's reading by its last transaction, as the fetch takes it.
        if (r["frueher"].GetType() == JSON_OBJECT) {
            auto batch = std::make_shared<FinUmsatz>();
            CamtRecordToFinUmsatz(r["frueher"], *batch);
            u.frueher = batch;
        }
        if (u.kind == 2) {
            gesucht.push_back(&u);
            stelle.push_back(size_t(i));
        }
    }
    std::vector<FruehereLesart> frueher(umsaetze.size());
    CamtFrueher::Lies(
        xml, gesucht,
        [&](size_t k, FinUmsatz u, CamtFrueher::Art art) {
            FruehereLesart& f = frueher[stelle[k]];
            (art == CamtFrueher::Art::VorMarken ? f.vorMarken : f.vorige).push_back(std::move(u));
        },
        nullptr);
    return frueher;
}

/// \p records as today's reading gives them, without the earlier reading
/// of a batch and the place an entry names where an earlier version may
/// have read it otherwise (see EntriesAnEarlierReadingReadOtherwiseHaveIt).
CString Heute(const XJsonValue& records)
{
    XJsonValue heute = records;
    CStringArray frueher;
    frueher.Add("frueher");
    frueher.Add("eintrag");
    for (int i = 0; i < heute.GetCount(); ++i)
        heute.GetAt(i).RemoveMembers(frueher);
    return heute.ToJson();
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

// A document is read in the encoding its declaration names (the name
// case-blind); without one as UTF-8 where its bytes are UTF-8 and in the
// program's code page where they are not.
TEST(CamtParser, Encodings)
{
    const auto bericht = [](const std::string& declaration, const std::string& name) {
        return declaration + "<Document><BkToCstmrAcctRpt><Rpt><Ntry><Amt Ccy=\"EUR\">1.00</Amt>"
                             "<CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2023-11-30</Dt></BookgDt><NtryDtls><TxDtls>"
                             "<RltdPties><Dbtr><Pty><Nm>" + name + "</Nm></Pty></Dbtr></RltdPties></TxDtls></NtryDtls>"
                             "</Ntry></Rpt></BkToCstmrAcctRpt></Document>";
    };
    const struct {
        std::string xml;
        const char* name;
    } kCases[] = {
        {bericht("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "M\xC3\xBCller \xE2\x82\xAC"), "M\xFCller \x80"},
        {bericht("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "M\xC3\xBCller"), "M\xFCller"},
        {bericht("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "M\xFCller"), "M\xFCller"},
        {bericht("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "M\xFCller \x80"), "M\xFCller \x80"},
        {bericht("<?xml version=\"1.0\"?>", "M\xFCller"), "M\xFCller"},
        {bericht("", "M\xFCller"), "M\xFCller"},
        {bericht("", "M\xC3\xBCller"), "M\xFCller"},
        {bericht("\xEF\xBB\xBF<?xml version=\"1.0\"?>", "M\xC3\xBCller"), "M\xFCller"},
    };
    for (const auto& c : kCases) {
        CamtParser p;
        ASSERT_TRUE(p.ParseCamt052(c.xml.c_str())) << c.xml;
        EXPECT_EQ(p.m_records.GetAt(0)["auftraggeber"].ToString(), c.name) << c.xml;
    }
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

// The document streams past: a report padded between its entries - empty
// elements, of long names or with texts - reads as the report alone,
// whatever the padding builds; only a balance, entry or account is built
// as a tree, and one padded beyond what the reader builds of one refuses
// the report, saying so. Padded up to that bound it reads as the report.
TEST(CamtParser, AnEntryBeyondTheBoundIsRefused)
{
    CamtParser plain;
    ASSERT_TRUE(plain.ParseCamt052(kBericht));
    const std::string full = kBericht;
    for (const std::string& element :
         {std::string("<Pad/>"), "<Pad" + std::string(100, 'x') + "/>", "<Pad>" + std::string(100, 'x') + "</Pad>"}) {
        SCOPED_TRACE(element);
        const auto padded = [&](int n, const char* where) {
            std::string pad;
            for (int i = 0; i < n; ++i)
                pad += element;
            std::string text = full;
            return text.insert(text.find(where), pad);
        };
        // What the entry padded with 1000 elements builds.
        const std::string eins = padded(1000, "<BkTxCd>");
        XmlReader reader(eins, XmlReader::Encoding::Utf8, XJsonLimit{SIZE_MAX, SIZE_MAX});
        while (reader.NextElement() && reader.Tag() != "Ntry") {
        }
        XJsonValue ntry;
        ASSERT_TRUE(reader.ReadElement(ntry));
        LowerJsonBound bound(reader.Built().GetBytes());
        CamtParser between;
        EXPECT_TRUE(between.ParseCamt052(padded(20000, "<Ntry>").c_str()));
        EXPECT_EQ(between.m_records.ToJson(), plain.m_records.ToJson());
        CamtParser at;
        EXPECT_TRUE(at.ParseCamt052(eins.c_str()));
        EXPECT_EQ(at.m_records.ToJson(), plain.m_records.ToJson());
        CamtParser beyond;
        EXPECT_FALSE(beyond.ParseCamt052(padded(1001, "<BkTxCd>").c_str()));
        EXPECT_EQ(beyond.m_records.GetCount(), 0);
        EXPECT_EQ(beyond.m_fehler, LoadStringId(29384));
    }
}

namespace {

/// A report of version \p version ("02", "08") for \p iban with \p entries.
std::string Report(const std::string& version, const std::string& entries,
                   const std::string& iban = "DE02120300000000202051")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001." +
           version + "\"><BkToCstmrAcctRpt><GrpHdr><MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id><IBAN>" + iban +
           "</IBAN></Id></Acct>" + entries + "</Rpt></BkToCstmrAcctRpt></Document>";
}

/// An entry of \p amount with \p inner (status and dates).
std::string Entry(const char* amount, const std::string& inner)
{
    return std::string("<Ntry><Amt Ccy=\"EUR\">") + amount + "</Amt><CdtDbtInd>DBIT</CdtDbtInd>" + inner + "</Ntry>";
}

/// The entries of \p records as "amount@date", blank-separated.
std::string Gelesen(const XJsonValue& records)
{
    std::string out;
    for (int i = 0; i < records.GetCount(); ++i)
        out += (out.empty() ? "" : " ") + std::to_string(records.GetAt(i)["betrag"].GetInt()) + "@" +
               records.GetAt(i)["datum"].ToString().str();
    return out;
}

}  // namespace

// An entry without booking date that is not booked (pending, information)
// is no turnover yet: it is passed over, the others are read. A booked one
// takes its value date; only a booked one without either date, or with a
// date that does not read, refuses the report, naming it. The status is
// read as versions 02 to 07 write it and as 08 on do.
TEST(CamtParser, EntriesWithoutBookingDate)
{
    const std::string gebucht = Entry("1.00", "<Sts>BOOK</Sts><BookgDt><Dt>2023-11-30</Dt></BookgDt>");
    const auto ohneDatum = [](int32_t betrag, const char* datum) {
        CString text;
        FormatStringId(text, 29383, FormatBetragGrouped(betrag, "EUR").GetString(),
                       QuoteForMessage(datum, 40).GetString());
        return text;
    };
    struct Case {
        const char* what;
        std::string version, entry;
        std::string read;   // the records, empty when refused
        CString fehler = CString();
    };
    const Case kCases[] = {
        {"pending with a value date", "02", Entry("9.99", "<Sts>PDNG</Sts><ValDt><Dt>2023-12-01</Dt></ValDt>"),
         "-100@2023-11-30"},
        {"pending without dates", "08", Entry("9.99", "<Sts><Cd>PDNG</Cd></Sts>"), "-100@2023-11-30"},
        {"information", "02", Entry("9.99", "<Sts>INFO</Sts><ValDt><Dt>2023-12-01</Dt></ValDt>"), "-100@2023-11-30"},
        {"pending, its amount unreadable", "02", Entry("x", "<Sts>PDNG</Sts>"), "-100@2023-11-30"},
        {"pending with a booking date", "02",
         Entry("9.99", "<Sts>PDNG</Sts><BookgDt><Dt>2023-12-01</Dt></BookgDt>"), "-100@2023-11-30 -999@2023-12-01"},
        {"booked with a value date", "02", Entry("9.99", "<Sts>BOOK</Sts><ValDt><Dt>2023-11-28</Dt></ValDt>"),
         "-100@2023-11-30 -999@2023-11-28"},
        {"booked with a value date and time", "08",
         Entry("9.99", "<Sts><Cd>BOOK</Cd></Sts><ValDt><DtTm>2023-11-27T10:15:00+01:00</DtTm></ValDt>"),
         "-100@2023-11-30 -999@2023-11-27"},
        {"no status, a value date", "02", Entry("9.99", "<ValDt><Dt>2023-11-28</Dt></ValDt>"),
         "-100@2023-11-30 -999@2023-11-28"},
        {"booked, both dates", "02",
         Entry("9.99", "<Sts>BOOK</Sts><BookgDt><Dt>2023-11-29</Dt></BookgDt><ValDt><Dt>2023-11-28</Dt></ValDt>"),
         "-100@2023-11-30 -999@2023-11-29"},
        {"booked without dates", "02", Entry("9.99", "<Sts>BOOK</Sts>"), "", ohneDatum(-999, "")},
        {"booked without dates, version 08", "08", Entry("9.99", "<Sts><Cd>BOOK</Cd></Sts>"), "", ohneDatum(-999, "")},
        {"no status and no dates", "02", Entry("9.99", ""), "", ohneDatum(-999, "")},
        {"booked, a booking date that does not read", "02",
         Entry("9.99", "<Sts>BOOK</Sts><BookgDt><Dt>2023-13-45</Dt></BookgDt><ValDt><Dt>2023-11-28</Dt></ValDt>"), "",
         ohneDatum(-999, "2023-13-45")},
    };
    for (const Case& c : kCases) {
        CamtParser p;
        EXPECT_EQ(p.ParseCamt052(Report(c.version, gebucht + c.entry).c_str()), !c.read.empty()) << c.what;
        EXPECT_EQ(Gelesen(p.m_records), c.read) << c.what;
        EXPECT_EQ(p.m_fehler, c.fehler) << c.what;
    }
}

// An entry without booking date is booked on its report's day: the first
// day of the report's period (the bank booked it then at the earliest),
// else the day the report was made, else the day of the message. A report
// that tells no day leaves it unnoted; an entry with its booking date gets
// none. Each report of a document by its own period and creation.
TEST(CamtParser, AnEntryWithoutItsBookingDateIsBookedOnItsReportsDay)
{
    const std::string ohne = Entry("9.99", "<ValDt><Dt>2023-12-01</Dt></ValDt>");
    const std::string mit = Entry("1.00", "<BookgDt><Dt>2023-11-30</Dt></BookgDt><ValDt><Dt>2023-12-01</Dt></ValDt>");
    const std::string zeitraum = "<FrToDt><FrDtTm>2023-11-27T00:00:00+01:00</FrDtTm>"
                                 "<ToDtTm>2023-11-30T23:59:59+01:00</ToDtTm></FrToDt>";
    const std::string einTag = "<FrToDt><FrDtTm>2023-11-29T00:00:00</FrDtTm><ToDtTm>2023-11-29T23:59:59</ToDtTm></FrToDt>";
    const std::string erstellt = "<CreDtTm>2023-11-30T18:30:00+01:00</CreDtTm>";
    const std::string kopf = "<GrpHdr><MsgId>1</MsgId><CreDtTm>2023-11-28T06:00:00</CreDtTm></GrpHdr>";
    // A document of the reports given by what stands before their account
    // and their entries, with \p gruppe as its head.
    const auto dokument = [](const std::string& gruppe, const std::vector<std::pair<std::string, std::string>>& berichte) {
        std::string xml = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>" +
                          gruppe;
        for (const auto& [vorn, eintraege] : berichte)
            xml += "<Rpt><Id>1</Id>" + vorn + "<Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>" +
                   eintraege + "</Rpt>";
        return xml + "</BkToCstmrAcctRpt></Document>";
    };
    const std::string ohneKopf = "<GrpHdr><MsgId>1</MsgId></GrpHdr>";
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> tage;   // of each entry: its report's day, empty for none
    };
    const Case kCases[] = {
        {"a period of several days: its first", dokument(ohneKopf, {{zeitraum, ohne}}), {"2023-11-27"}},
        {"a period of one day", dokument(ohneKopf, {{einTag, ohne}}), {"2023-11-29"}},
        {"the period before the report's creation", dokument(kopf, {{erstellt + zeitraum, ohne}}), {"2023-11-27"}},
        {"the report's creation", dokument(kopf, {{erstellt, ohne}}), {"2023-11-30"}},
        {"the message's creation", dokument(kopf, {{"", ohne}}), {"2023-11-28"}},
        {"no day told", dokument(ohneKopf, {{"", ohne}}), {""}},
        {"a creation that is no time", dokument(ohneKopf, {{"<CreDtTm>gestern</CreDtTm>", ohne}}), {""}},
        {"an entry with its booking date", dokument(kopf, {{erstellt, mit + ohne}}), {"", "2023-11-30"}},
        {"each report by its own", dokument(kopf, {{zeitraum, ohne}, {"", ohne}, {einTag, ohne}}),
         {"2023-11-27", "2023-11-28", "2023-11-29"}},
    };
    for (const Case& c : kCases) {
        CamtParser p;
        ASSERT_TRUE(p.ParseCamt052(c.xml.c_str())) << c.what << ": " << p.m_fehler.GetString();
        ASSERT_EQ(p.m_records.GetCount(), int(c.tage.size())) << c.what;
        for (int i = 0; i < p.m_records.GetCount(); ++i) {
            const XJsonValue& r = p.m_records.GetAt(i);
            EXPECT_EQ(r["buchungstag"].ToString(), CString(c.tage[size_t(i)])) << c.what << " " << i;
            EXPECT_EQ(r["valuta"].GetInt() != 0, r["betrag"].GetInt() == -999) << c.what << " " << i;
        }
    }
}

// Every report of a document is read, in order, each with its own account:
// the records of both, the accounts of both, and each entry's counterparty
// chosen against its own report's account.
TEST(CamtParser, EveryReportOfADocumentIsRead)
{
    const std::string gegen = "<NtryDtls><TxDtls><RltdPties><Dbtr><Pty><Nm>Schuldner</Nm></Pty></Dbtr><DbtrAcct><Id>"
                              "<IBAN>DE89370400440532013000</IBAN></Id></DbtrAcct><Cdtr><Pty><Nm>Glaeubiger</Nm></Pty>"
                              "</Cdtr></RltdPties></TxDtls></NtryDtls>";
    const auto ntry = [&](const char* betrag, const char* ind) {
        return std::string("<Ntry><Amt Ccy=\"EUR\">") + betrag + "</Amt><CdtDbtInd>" + ind +
               "</CdtDbtInd><BookgDt><Dt>2023-11-30</Dt></BookgDt>" + gegen + "</Ntry>";
    };
    const std::string xml = "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\"><BkToCstmrAcctRpt>"
                            "<GrpHdr><MsgId>1</MsgId></GrpHdr>"
                            "<Rpt><Id>1</Id><Acct><Id><IBAN>DE02120300000000202051</IBAN></Id></Acct>" +
                            ntry("24.50", "DBIT") + ntry("100.00", "CRDT") +
                            "</Rpt><Rpt><Id>2</Id><Acct><Id><IBAN>DE89370400440532013000</IBAN></Id></Acct>" +
                            "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">5.00</Amt>"
                            "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2023-11-30</Dt></Dt></Bal>" +
                            ntry("7.00", "CRDT") +
                            "</Rpt><Rpt><Id>3</Id><Acct><Id><Othr><Id>0001234567</Id></Othr></Id></Acct></Rpt>"
                            "</BkToCstmrAcctRpt></Document>";
    CamtParser p;
    ASSERT_TRUE(p.ParseCamt052(xml.c_str()));
    EXPECT_EQ(p.m_konten, (std::vector<CString>{"DE02120300000000202051", "DE89370400440532013000", "0001234567"}));
    ASSERT_EQ(p.m_records.GetCount(), 4);
    EXPECT_EQ(Gelesen(p.m_records), "-2450@2023-11-30 10000@2023-11-30 500@2023-11-30 700@2023-11-30");
    EXPECT_EQ(p.m_records.GetAt(1)["auftraggeber"].ToString(), "Schuldner");
    EXPECT_EQ(p.m_records.GetAt(3)["auftraggeber"].ToString(), "Glaeubiger");   // its debtor is the account itself
}

// Comments, processing instructions and CDATA sections, wherever they
// stand, lose no entry and change no record as it reads today.
TEST(CamtParser, CommentsInstructionsAndCdataLoseNoEntry)
{
    CamtParser plain;
    ASSERT_TRUE(plain.ParseCamt052(kBericht));
    const std::string full = kBericht;
    const auto with = [&](const char* from, const char* to) { return Replaced(full, from, to); };
    const std::string kDocuments[] = {
        with("</Ntry>\n    <Ntry>", "</Ntry><!-- Ende des Umsatzes -->\n    <Ntry>"),
        with("<Rpt>", "<Rpt><!-- Bericht -->"),
        with("<Bal>", "<!-- Saldo --><Bal>"),
        with("</Ntry>\n    <Ntry>", "</Ntry><?bank info?>\n    <Ntry>"),
        with("<Ustrd>Strom  November</Ustrd>", "<Ustrd><![CDATA[Strom  November]]></Ustrd>"),
        with("<Ustrd>Kunde 4711</Ustrd>", "<Ustrd>Kunde <!-- x -->4711</Ustrd>"),
        with("<Document", "<!-- camt --><?bank info?>\n<Document"),
        with("</Document>", "</Document><!-- Ende -->"),
    };
    for (const std::string& xml : kDocuments) {
        CamtParser p;
        EXPECT_TRUE(p.ParseCamt052(xml.c_str())) << xml;
        EXPECT_EQ(Heute(p.m_records), plain.m_records.ToJson()) << xml;
    }
}

// A report whose elements are nested deeper than the reader goes is
// refused, saying so; one just within it reads.
TEST(CamtParser, ElementsNestedBeyondTheBoundAreRefused)
{
    CamtParser plain;
    ASSERT_TRUE(plain.ParseCamt052(kBericht));
    // The report's children stand at depth 3, an entry's at depth 4.
    for (const auto& [where, depth] : {std::pair<const char*, int>{"<Ntry>", 3}, {"<BkTxCd>", 4}}) {
        for (const int n : {XmlReader::kMaxDepth - depth, XmlReader::kMaxDepth - depth + 1}) {
            std::string nested;
            for (int i = 0; i < n; ++i)
                nested += "<Pad>";
            for (int i = 0; i < n; ++i)
                nested += "</Pad>";
            std::string text = kBericht;
            text.insert(text.find(where), nested);
            CamtParser p;
            const bool within = depth + n <= XmlReader::kMaxDepth;
            EXPECT_EQ(p.ParseCamt052(text.c_str()), within) << n << where;
            EXPECT_EQ(p.m_records.GetCount(), within ? plain.m_records.GetCount() : 0) << n << where;
            EXPECT_EQ(p.m_fehler, within ? CString() : LoadStringId(29384)) << n << where;
        }
    }
}

// Reports as other systems write them read as the report: white space or a
// byte-order mark before the declaration, white space and NUL bytes behind
// the root, HTML entities in names, every element with a namespace prefix
// (as Java exporters write it), whatever the prefix, UTF-16.
TEST(CamtParser, ReportsAsOtherSystemsWriteThemAreRead)
{
    CamtParser plain;
    ASSERT_TRUE(plain.ParseCamt052(kBericht));
    const std::string full = kBericht;
    // Every element of the report with the prefix \p ns.
    const auto prefixed = [&](const std::string& ns) {
        std::string text;
        for (size_t at = 0; at < full.size();) {
            const size_t lt = full.find('<', at);
            if (lt == std::string::npos) {
                text += full.substr(at);
                break;
            }
            text += full.substr(at, lt + 1 - at);
            at = lt + 1;
            if (full[at] == '/') {
                text += '/';
                ++at;
            }
            if (full[at] != '?')
                text += ns + ":";
        }
        return Replaced(text, "xmlns=", ("xmlns:" + ns + "=").c_str());
    };
    const std::string kDocuments[] = {
        "\r\n   " + full,
        "\xEF\xBB\xBF" + full,
        "\n\xEF\xBB\xBF\n" + full,
        full + std::string("\0\0\0\0", 4),
        full + std::string("\r\n\0\0 \r\n", 7),
        Replaced(full, "M\xC3\xBCns", "M&uuml;ns"),
        prefixed("ns2"),
        prefixed("camt"),
        // In UTF-16, after its byte-order mark or as its declaration names it.
        Utf16Bytes(Replaced(full, "UTF-8", "UTF-16"), true, true),
        Utf16Bytes(Replaced(prefixed("ns2"), "UTF-8", "UTF-16"), false, true),
        Utf16Bytes(Replaced(full, "UTF-8", "UTF-16"), true, false),
        Utf16Bytes(Replaced(full, "UTF-8", "UTF-16"), false, false),
    };
    for (const std::string& xml : kDocuments) {
        CamtParser p;
        EXPECT_TRUE(p.ParseCamt052(std::string_view(xml), [&](XJsonValue& r) { return p.m_records.Append(r), true; }))
            << xml << "\n" << p.m_fehler.GetString();
        EXPECT_EQ(Heute(p.m_records), plain.m_records.ToJson()) << xml;
        EXPECT_EQ(p.m_konten, plain.m_konten) << xml;
    }
    // A prefixed statement is a statement, not a report.
    CamtParser statement;
    EXPECT_FALSE(statement.ParseCamt052(Replaced(prefixed("ns2"), "camt.052.001.08", "camt.053.001.02").c_str()));
    CString art;
    FormatStringId(art, 29963, "Kontoauszug", "camt.053.001.02");
    EXPECT_EQ(statement.m_fehler, art);
}

// A report in every form of the encodings it may come in hands on the same
// records; in UTF-32 (either byte order, with or without its mark), or in
// bytes of another encoding than its mark or declaration names, it hands
// on none and is refused with the parser's words naming the encodings.
TEST(CamtParser, EveryEncodingGivesTheSameRecordsOrIsRefusedByName)
{
    const std::string full = Replaced(kBericht, "M\xC3\xBCns", "M\xC3\xBCns \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80");
    CamtParser plain;
    ASSERT_TRUE(plain.ParseCamt052(full.c_str()));
    ASSERT_GT(plain.m_records.GetCount(), 0);
    const std::string utf16 = Replaced(full, "UTF-8", "UTF-16");
    const struct {
        const char* what;
        std::string xml;
        const char* cause;   // empty: read
    } kCases[] = {
        {"UTF-8 after its mark", "\xEF\xBB\xBF" + full, ""},
        {"UTF-16LE", Utf16Bytes(utf16, true, true), ""},
        {"UTF-16BE without a mark", Utf16Bytes(utf16, false, false), ""},
        {"UTF-32LE", Utf32Bytes(Replaced(full, "UTF-8", "UTF-32"), true, true), "Unsupported encoding UTF-32LE"},
        {"UTF-32BE", Utf32Bytes(full, false, true), "Unsupported encoding UTF-32BE"},
        {"UTF-32LE without a mark", Utf32Bytes(full, true, false), "Unsupported encoding UTF-32LE"},
        {"UTF-32BE without a mark", Utf32Bytes(utf16, false, false), "Unsupported encoding UTF-32BE"},
        {"UTF-16 that declares UTF-8", Utf16Bytes(full, true, true), "Document labelled UTF-8 but has UTF-16LE content"},
        {"UTF-16 behind the mark of UTF-8", "\xEF\xBB\xBF" + Utf16Bytes(utf16, false, false),
         "Document labelled UTF-8 but has UTF-16BE content"},
        {"UTF-8 that declares UTF-16", utf16, "Document labelled UTF-16 but has UTF-8 content"},
        {"UTF-8 behind a cut mark", "\xEF\xBB" + full,
         "Document begins with a cut byte-order mark: EF BB of the UTF-8 mark EF BB BF"},
        {"UTF-16LE behind one byte of its mark", "\xFF" + Utf16Bytes(utf16, true, false),
         "Document begins with a cut byte-order mark: FF of the UTF-16LE mark FF FE"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CamtParser p;
        int handed = 0;
        const bool read = p.ParseCamt052(std::string_view(c.xml), [&](XJsonValue& r) {
            ++handed;
            return p.m_records.Append(r), true;
        });
        if (!*c.cause) {
            EXPECT_TRUE(read) << p.m_fehler.GetString();
            EXPECT_EQ(p.m_records.ToJson(), plain.m_records.ToJson());
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(handed, 0);
        CString want;
        FormatStringId(want, 29388, 1, c.cause);
        EXPECT_EQ(p.m_fehler, want);
    }
}

// What does not read says why and in which line: a report cut short, XML
// that is not well-formed, a DTD of declarations (entities, defaults of
// attributes), an entity of an outer DTD, an element of more attributes
// than a camt element has, more distinct names than a report uses, more
// namespaces around an element than a report declares.
TEST(CamtParser, WhatDoesNotReadSaysWhyAndWhere)
{
    const std::string full = kBericht;
    const auto text = [](UINT id, int zeile, const char* was) {
        CString out;
        FormatStringId(out, id, zeile, was);
        return out;
    };
    const auto zeile = [](UINT id, int zeile) {
        CString out;
        FormatStringId(out, id, zeile, XmlReader::kMaxNamespaces);
        return out;
    };
    CString attribute;
    FormatStringId(attribute, 29385, 7, XmlReader::kMaxAttributes);
    std::string namen, namensraeume;
    for (int i = 0; i < XmlReader::kMaxNames; ++i)
        namen += "<Zusatz" + std::to_string(i) + "/>";
    for (int i = 0; i <= XmlReader::kMaxNamespaces; ++i)
        namensraeume += "<Zusatz xmlns:z" + std::to_string(i) + "=\"urn:z\">";
    std::string viele = "<Acct";
    for (int i = 0; i <= XmlReader::kMaxAttributes; ++i)
        viele += " a" + std::to_string(i) + "=\"1\"";
    const struct {
        const char* what;
        std::string xml;
        CString fehler;
    } kCases[] = {
        {"cut short", full.substr(0, full.find("<RmtInf>")), text(29387, 27, "TxDtls")},
        {"an end tag of another element", Replaced(full, "</Ustrd><Ustrd>Kunde", "</Nm><Ustrd>Kunde"),
         text(29388, 28, "Opening and ending tag mismatch: Ustrd line 28 and Nm")},
        {"text behind the root", full + "Ende", text(29388, 51, "Extra content at the end of the document")},
        {"an entity of the document's DTD",
         Replaced(full, "<Document", "<!DOCTYPE Document [<!ENTITY uuml \"&#252;\">]>\n<Document"), zeile(29376, 2)},
        {"a default of the document's DTD for every entry",
         Replaced(full, "<Document", "<!DOCTYPE Document\n[<!ATTLIST Ntry Sts CDATA \"BOOK\">]>\n<Document"),
         zeile(29376, 3)},
        {"an entity of an outer DTD",
         Replaced(Replaced(full, "<Document", "<!DOCTYPE Document SYSTEM \"camt.dtd\">\n<Document"), "Kunde 4711",
                  "Kunde &nr;"),
         text(29386, 29, "nr")},
        {"many attributes", Replaced(full, "<Acct", viele.c_str()), attribute},
        {"more names than a report uses", Replaced(full, "<Ntry>", (namen + "<Ntry>").c_str()), zeile(29377, 11)},
        {"more namespaces around an element than a report declares",
         Replaced(full, "<Ntry>", (namensraeume + "<Ntry>").c_str()), zeile(29378, 11)},
    };
    for (const auto& c : kCases) {
        CamtParser p;
        EXPECT_FALSE(p.ParseCamt052(c.xml.c_str())) << c.what;
        EXPECT_EQ(p.m_records.GetCount(), 0) << c.what;
        EXPECT_EQ(p.m_fehler, c.fehler) << c.what;
    }
}

// A batch (one entry of several transactions) is one turnover of the
// entry's amount, as the account shows it: its name and purpose name every
// transaction with its amount, and what not all of them share is left
// empty, so that no text claims the sum for one party. Its older reading
// (by the last transaction) stands beside it. Versions 02 and 08 alike.
TEST(CamtParser, ABatchIsOneTurnoverNamingEveryTransaction)
{
    const auto tx = [](const char* betrag, int n, const char* iban, bool v02) {
        const std::string amt = std::string("<Amt Ccy=\"EUR\">") + betrag + "</Amt>";
        return "<TxDtls><Refs><EndToEndId>E2E-" + std::to_string(n) + "</EndToEndId></Refs>" +
               (v02 ? "<AmtDtls><TxAmt>" + amt + "</TxAmt></AmtDtls>" : amt) +
               "<RltdPties><Cdtr><Nm>Empfaenger " + std::to_string(n) + "</Nm></Cdtr><CdtrAcct><Id><IBAN>" + iban +
               "</IBAN></Id></CdtrAcct></RltdPties><RmtInf><Ustrd>Rechnung " + std::to_string(n) +
               "</Ustrd></RmtInf></TxDtls>";
    };
    for (const bool v02 : {false, true}) {
        SCOPED_TRACE(v02 ? "02" : "08");
        const auto entry = [&](const char* ibans[3]) {
            return "<Ntry><Amt Ccy=\"EUR\">60.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2023-11-30</Dt>"
                   "</BookgDt><BkTxCd><Prtry><Cd>NMSC+191+00931</Cd></Prtry></BkTxCd><NtryDtls><Btch><NbOfTxs>3"
                   "</NbOfTxs></Btch>" +
                   tx("10.00", 1, ibans[0], v02) + tx("20.00", 2, ibans[1], v02) + tx("30.00", 3, ibans[2], v02) +
                   "</NtryDtls></Ntry>";
        };
        const char* drei[3] = {"DE44500105175407324931", "DE89370400440532013000", "DE02120300000000202051"};
        const char* eine[3] = {"DE44500105175407324931", "DE44500105175407324931", "DE44500105175407324931"};
        CamtParser p;
        ASSERT_TRUE(p.ParseCamt052(Report(v02 ? "02" : "08", entry(drei) + entry(eine), "DE91100000000123456789").c_str()))
            << p.m_fehler.GetString();
        ASSERT_EQ(p.m_records.GetCount(), 2);
        const XJsonValue& batch = p.m_records.GetAt(0);
        EXPECT_EQ(batch["betrag"].GetInt(), -6000);
        EXPECT_EQ(batch["auftraggeber"].ToString(), "Empfaenger 1; Empfaenger 2; Empfaenger 3");
        EXPECT_EQ(batch["verwendung"].ToString(),
                  "10,00 EUR Empfaenger 1: Rechnung 1\n20,00 EUR Empfaenger 2: Rechnung 2\n30,00 EUR Empfaenger 3: Rechnung 3");
        EXPECT_EQ(batch["zahlerkto"].ToString(), "");
        EXPECT_EQ(batch["txid"].ToString(), "");
        EXPECT_EQ(batch["buchungcode"].GetInt(), 191);
        const XJsonValue& frueher = batch["frueher"];
        EXPECT_EQ(frueher["betrag"].GetInt(), -6000);
        EXPECT_EQ(frueher["auftraggeber"].ToString(), "Empfaenger 3");
        EXPECT_EQ(frueher["verwendung"].ToString(), "Rechnung 3");
        EXPECT_EQ(frueher["zahlerkto"].ToString(), "DE02120300000000202051");
        EXPECT_EQ(frueher["txid"].ToString(), "E2E-3");
        // Three payments to one account keep that account.
        EXPECT_EQ(p.m_records.GetAt(1)["zahlerkto"].ToString(), "DE44500105175407324931");
        EXPECT_EQ(p.m_records.GetAt(1)["txid"].ToString(), "");
    }
    // A batch of more transactions than its purpose holds says how many it leaves out.
    std::string viele = "<Ntry><Amt Ccy=\"EUR\">500.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><BookgDt><Dt>2023-11-30</Dt>"
                        "</BookgDt><NtryDtls>";
    for (int i = 0; i < 500; ++i)
        viele += "<TxDtls><Amt Ccy=\"EUR\">1.00</Amt><RltdPties><Dbtr><Nm>Mitglied " + std::to_string(i) +
                 "</Nm></Dbtr></RltdPties><RmtInf><Ustrd>Beitrag 2023</Ustrd></RmtInf></TxDtls>";
    viele += "</NtryDtls></Ntry>";
    CamtParser p;
    ASSERT_TRUE(p.ParseCamt052(Report("08", viele).c_str()));
    const CString verwendung = p.m_records.GetAt(0)["verwendung"].ToString();
    EXPECT_LE(verwendung.GetLength(), 2100);
    EXPECT_EQ(verwendung.Left(33), "1,00 EUR Mitglied 0: Beitrag 2023");
    CString weitere;
    const int gezeigt = int(std::count(verwendung.view().begin(), verwendung.view().end(), '\n'));
    FormatStringId(weitere, 29389, 500 - gezeigt);
    EXPECT_EQ(verwendung.Right(weitere.GetLength()), weitere);
    EXPECT_LE(p.m_records.GetAt(0)["auftraggeber"].ToString().GetLength(), 220);
}

// An entry whose bytes the program read otherwise before it read XML as
// XML names its place, and the fetch reads it so again: a UTF-8 report in
// which "UTF-8" stands nowhere read in the code page, an entity or
// character reference read as a blank, a CDATA section taken for an
// element (and the entries behind it not read at all). A report read as
// before names no place, and an entry read as before has no such reading.
TEST(CamtParser, EntriesAnEarlierReadingReadOtherwiseAreReadSoAgain)
{
    const std::string ohneDeklaration = Replaced(kBericht, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "");
    struct Case {
        const char* what;
        std::string xml;
        const char* name;         // the first entry's name as read before; null: no earlier reading
        bool zweiter;             // the second entry has one too
    };
    const Case kCases[] = {
        {"as before", kBericht, nullptr, false},
        {"only references of XML", Replaced(kBericht, "Kunde AG", "Kunde &amp; &lt;AG&gt;"), nullptr, false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + ohneDeklaration, "Stadtwerke M\xC3\xBCns ter", true},
        {"UTF-8 without a declaration", ohneDeklaration, "Stadtwerke M\xC3\xBCns ter", true},
        {"an entity of HTML", Replaced(kBericht, "M\xC3\xBCns\tter", "M&uuml;nster"), "Stadtwerke M nster", false},
        {"character references", Replaced(kBericht, "M\xC3\xBCns\tter", "M&#252;ns&#x74;er"), "Stadtwerke M ns er",
         false},
        {"a name in CDATA", Replaced(kBericht, "Stadtwerke   M\xC3\xBCns\tter", "<![CDATA[Stadtwerke]]>"),
         "{\"![CDATA[Stadtwerke]]\":{},\"Id\":", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CamtParser parser;
        const std::vector<FruehereLesart> frueher = FruehereLesarten(c.xml, parser);
        ASSERT_EQ(parser.m_records.GetCount(), 4) << parser.m_fehler.GetString();   // two balances, two entries
        const XJsonValue& erster = parser.m_records.GetAt(2);
        EXPECT_EQ(erster["auftraggeber"].ToString().Left(10), "Stadtwerke");
        EXPECT_EQ(erster.HasMember("eintrag"), c.name != nullptr || c.zweiter);
        ASSERT_EQ(frueher[2].vorMarken.size(), c.name != nullptr ? 1u : 0u);
        EXPECT_TRUE(frueher[2].vorige.empty());
        if (c.name) {
            const FinUmsatz& u = frueher[2].vorMarken[0];
            EXPECT_EQ(u.payerName.Left(int(std::strlen(c.name))), c.name);
            EXPECT_EQ(u.amount, -1234);
            EXPECT_EQ(u.date, "2023-11-30");
        }
        EXPECT_EQ(frueher[3].vorMarken.size(), c.zweiter ? 1u : 0u);
    }
}

namespace {

/// \p xml with every element without a prefix under the prefix "ns2" of
/// the report's namespace; comments, sections and instructions as they
/// stand.
std::string Praefixe(const std::string& xml)
{
    std::string out;
    for (size_t at = 0; at < xml.size();) {
        const size_t lt = xml.find('<', at);
        if (lt == std::string::npos) {
            out += xml.substr(at);
            break;
        }
        out += xml.substr(at, lt - at);
        at = lt;
        for (const auto& [open, close] : {std::pair{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}})
            if (xml.compare(lt, std::strlen(open), open) == 0) {
                at = xml.find(close, lt) + std::strlen(close);
                out += xml.substr(lt, at - lt);
                break;
            }
        if (at != lt)
            continue;
        const size_t name = lt + 1 + (xml[lt + 1] == '/' ? 1 : 0);
        out += xml.substr(lt, name - lt);
        const size_t end = xml.find_first_of(" />", name);
        if (xml.substr(name, end - name).find(':') == std::string::npos)
            out += "ns2:";
        at = name;
    }
    return Replaced(out, "xmlns=", "xmlns:ns2=");
}

/// A booked entry of \p amount on 2024-03-11 whose transaction holds
/// \p inner (parties, remittance ...).
std::string Buchung(const char* amount, const std::string& inner, const std::string& vorher = "")
{
    return std::string("<Ntry><Amt Ccy=\"EUR\">") + amount + "</Amt><CdtDbtInd>DBIT</CdtDbtInd>" + vorher +
           "<BookgDt><Dt>2024-03-11</Dt></BookgDt><NtryDtls><TxDtls>" + inner + "</TxDtls></NtryDtls></Ntry>";
}

}  // namespace

// Where each entry stands is found in the document's bytes as the reader
// counts the entries, whatever surrounds them: prefixes, comments and CDATA
// sections holding tags, a '>' in an attribute's value, a pending entry
// (counted, though no turnover), an element of another
// namespace named like an entry (not counted), several reports. Each
// record's place holds that entry; a document of UTF-16 or whose namespace
// the bytes alone do not tell has none.
TEST(CamtParser, EveryEntryIsFoundWhereItStands)
{
    const std::string eins = Buchung("1.01", "<RmtInf><Ustrd>Eins &auml;</Ustrd></RmtInf>");
    const std::string zwei = Buchung("2.02", "<RmtInf><Ustrd><![CDATA[<Ntry>]]> zwei</Ustrd></RmtInf>");
    const std::string drei = "<Ntry Ref=\"a>b\"><Amt Ccy=\"EUR\">3.03</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                             "<BookgDt><Dt>2024-03-11</Dt></BookgDt></Ntry>";
    const std::string offen = Entry("9.99", "<Sts>PDNG</Sts><ValDt><Dt>2024-03-11</Dt></ValDt>");
    const std::string fremd = "<x:Ntry xmlns:x=\"urn:x\"><Amt>7.77</Amt></x:Ntry>";
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> betraege;   // of the entries with records, in order
        size_t eintraege;                     // every entry the reader counts
    };
    const Case kCases[] = {
        {"plain", Report("08", eins + zwei + drei), {"1.01", "2.02", "3.03"}, 3},
        {"comments between", Report("08", "<!-- <Ntry> -->" + eins + "<?x <Ntry>?>" + zwei + drei), {"1.01", "2.02", "3.03"},
         3},
        {"a pending entry counted", Report("08", eins + offen + drei), {"1.01", "3.03"}, 3},
        {"another namespace's", Report("08", eins + fremd + drei), {"1.01", "3.03"}, 2},
        {"two reports", Replaced(Report("08", eins + zwei), "</Rpt>", ("</Rpt><Rpt><Id>2</Id>" + drei + "</Rpt>").c_str()),
         {"1.01", "2.02", "3.03"}, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const std::string& xml : {c.xml, Praefixe(c.xml)}) {
            CamtParser parser;
            ASSERT_TRUE(parser.ParseCamt052(std::string_view(xml), [&](XJsonValue& r) {
                return parser.m_records.Append(r), true;
            })) << parser.m_fehler.GetString();
            std::vector<std::pair<size_t, size_t>> places;
            ASSERT_TRUE(CamtParser::GetEntryPlaces(xml, places));
            EXPECT_EQ(places.size(), c.eintraege);
            std::vector<std::string> betraege;
            for (int i = 0; i < parser.m_records.GetCount(); ++i) {
                const XJsonValue& r = parser.m_records.GetAt(i);
                if (!r.HasMember("eintrag"))
                    continue;
                const auto [von, bis] = places.at(size_t(r["eintrag"].GetInt()));
                const std::string_view eintrag = std::string_view(xml).substr(von, bis - von);
                const std::string betrag = FormatBetragPlain(-r["betrag"].GetInt()).str();
                EXPECT_NE(eintrag.find(">" + Replaced(betrag, ",", ".") + "<"), std::string_view::npos) << eintrag;
                EXPECT_TRUE(eintrag.ends_with("Ntry>")) << eintrag;
                betraege.push_back(Replaced(betrag, ",", "."));
            }
            EXPECT_EQ(betraege, c.betraege);
        }
    }
    std::vector<std::pair<size_t, size_t>> places;
    EXPECT_FALSE(CamtParser::GetEntryPlaces(Utf16Bytes(Replaced(Report("08", eins), "UTF-8", "UTF-16"), true, true), places));
    EXPECT_FALSE(CamtParser::GetEntryPlaces(
        Replaced(Report("08", eins), "camt.052.001.08\"", "camt.052.001.08&#x20;\""), places));
    EXPECT_TRUE(places.empty());
}

// An entry the program read otherwise before it read XML as XML is read so
// again over its own bytes, however it is built: a purpose that empty child
// elements cut again and again gave its last piece, a purpose behind as
// many small children as an entry holds gave its text, an account whose
// IBAN read otherwise named the other party of a transfer from the account;
// an entry that reading passed over takes no reading of the next one. What
// it builds of one entry is bounded by that entry's bytes, and it looks at
// the stop flag: once set, nothing is read.
TEST(CamtParser, AnEntryIsReadAgainOverItsOwnBytes)
{
    std::string geschnitten, kinder;
    for (int i = 0; i < 20000; ++i) {
        geschnitten += "Teil " + std::to_string(i) + "<x/>";
        kinder += "<a/>";
    }
    // A debit whose creditor is the account itself: its debtor is the other party.
    const std::string gegenseite = "<RltdPties><Dbtr><Pty><Nm>Gegenseite</Nm></Pty></Dbtr><Cdtr><Pty><Nm>Ich</Nm>"
                                   "</Pty></Cdtr><CdtrAcct><Id><IBAN>DE02120300000000202051</IBAN></Id></CdtrAcct>"
                                   "</RltdPties>";
    const std::string graefin = "<AddtlNtryInf>Gr&auml;fin</AddtlNtryInf>";
    struct Case {
        const char* what;
        std::string xml;
        const char* name;         // as read before
        const char* verwendung;
    };
    const Case kCases[] = {
        {"a purpose cut again and again",
         Report("08", Buchung("1.50", "<RmtInf><Ustrd>" + geschnitten + "Ende</Ustrd></RmtInf>", graefin)), "",
         "Ende"},
        {"a purpose behind small children",
         Report("08", Buchung("1.50", "<RmtInf>" + kinder + "<Ustrd>Zweck</Ustrd></RmtInf>", graefin)), "", "Zweck"},
        {"an account that read otherwise",
         Report("08", Buchung("1.50", gegenseite + "<RmtInf><Ustrd>M&auml;rz</Ustrd></RmtInf>"),
                "DE0212030000000020205&#x31;"),
         "Ich", "M rz"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CamtParser parser;
        const std::vector<FruehereLesart> frueher = FruehereLesarten(c.xml, parser);
        ASSERT_EQ(frueher.size(), 1u) << parser.m_fehler.GetString();
        ASSERT_EQ(frueher[0].vorMarken.size(), 1u);
        const FinUmsatz& u = frueher[0].vorMarken[0];
        EXPECT_EQ(u.payerName, c.name);
        EXPECT_EQ(u.purpose, CString("SVWZ+") + c.verwendung);
        EXPECT_EQ(u.amount, -150);
    }
    // An entry the reading before passed over (its tag not "Ntry" to it)
    // takes no reading of the next one: each is found where it stands.
    {
        const std::string xml = Report("08", Replaced(Buchung("1.01", "<RmtInf><Ustrd>Eins</Ustrd></RmtInf>"), "<Ntry>", "<Ntry >") +
                                                 Buchung("2.02", "<RmtInf><Ustrd>M&auml;rz</Ustrd></RmtInf>"));
        CamtParser parser;
        const std::vector<FruehereLesart> frueher = FruehereLesarten(xml, parser);
        ASSERT_EQ(frueher.size(), 2u);
        EXPECT_TRUE(frueher[0].vorMarken.empty());
        ASSERT_EQ(frueher[1].vorMarken.size(), 1u);
        EXPECT_EQ(frueher[1].vorMarken[0].amount, -202);
        EXPECT_EQ(frueher[1].vorMarken[0].purpose, "SVWZ+M rz");
    }
    // A CDATA section took the rest of the report into the entry: what the
    // reading builds of it is bounded by some times the entry's own bytes.
    {
        const std::string eintrag = Buchung("3.03", "<RmtInf><Ustrd><![CDATA[Drei]]></Ustrd></RmtInf>");
        std::string viele = "<AddtlRptInf>";
        for (int i = 0; i < 20000; ++i)
            viele += "<a/>";
        viele += "</AddtlRptInf>";
        for (const bool mitVielen : {false, true}) {
            SCOPED_TRACE(mitVielen);
            CamtParser parser;
            const std::vector<FruehereLesart> frueher =
                FruehereLesarten(Report("08", eintrag + (mitVielen ? viele : "")), parser);
            ASSERT_EQ(frueher.size(), 1u) << parser.m_fehler.GetString();
            ASSERT_EQ(frueher[0].vorMarken.size(), mitVielen ? 0u : 1u);
            if (!mitVielen) {
                EXPECT_EQ(frueher[0].vorMarken[0].purpose, "SVWZ+{\"![CDATA[Drei]]\":{}}");
            }
        }
    }
    // Stopped: nothing.
    CamtParser parser;
    ASSERT_TRUE(parser.ParseCamt052(kCases[0].xml.c_str()));
    FinUmsatz u;
    CamtRecordToFinUmsatz(parser.m_records.GetAt(0), u);
    u.camtEintrag = parser.m_records.GetAt(0)["eintrag"].GetInt();
    std::atomic<bool> stop{true};
    int gelesen = 0;
    CamtFrueher::Lies(kCases[0].xml, {&u}, [&](size_t, FinUmsatz, CamtFrueher::Art) { ++gelesen; }, &stop);
    EXPECT_EQ(gelesen, 0);
    std::vector<std::pair<size_t, size_t>> places;
    ASSERT_TRUE(CamtParser::GetEntryPlaces(kCases[0].xml, places));
    XJsonValue record;
    EXPECT_FALSE(CamtFrueher(kCases[0].xml).GetEntry(places[0].first, places[0].second, record, &stop));
    EXPECT_TRUE(CamtFrueher(kCases[0].xml).GetEntry(places[0].first, places[0].second, record));
}

// A report declared ISO-8859-15 reads its euro and the letters where it
// differs from ISO-8859-1 as what they are; an entry that holds them is read
// again as every version before this one read it, as ISO-8859-1 (and as
// the versions before the XML reader read it), where that tells which
// letter it read so: not where a reference gives one of those letters too.
TEST(CamtParser, AReportOfIso885915IsReadAsItAndAsBefore)
{
    const std::string xml = Replaced(
        Report("08", Buchung("1.01", "<RmtInf><Ustrd>Beitrag 10 \xA4 \xA6koda</Ustrd></RmtInf>") +
                         Buchung("2.02", "<RmtInf><Ustrd>Beitrag 10 \xA4 &#8364;</Ustrd></RmtInf>") +
                         Buchung("3.03", "<RmtInf><Ustrd>Miete M\xE4rz</Ustrd></RmtInf>")),
        "UTF-8", "ISO-8859-15");
    CamtParser parser;
    const std::vector<FruehereLesart> frueher = FruehereLesarten(xml, parser);
    ASSERT_EQ(frueher.size(), 3u) << parser.m_fehler.GetString();
    EXPECT_EQ(parser.m_records.GetAt(0)["verwendung"].ToString(), "Beitrag 10 \x80 \x8Akoda");
    EXPECT_EQ(parser.m_records.GetAt(1)["verwendung"].ToString(), "Beitrag 10 \x80 \x80");
    EXPECT_EQ(parser.m_records.GetAt(2)["verwendung"].ToString(), "Miete M\xE4rz");
    ASSERT_EQ(frueher[0].vorige.size(), 1u);
    EXPECT_EQ(frueher[0].vorige[0].purpose, "SVWZ+Beitrag 10 \xA4 \xA6koda");
    ASSERT_EQ(frueher[0].vorMarken.size(), 1u);
    EXPECT_EQ(frueher[0].vorMarken[0].purpose, "SVWZ+Beitrag 10 \xA4 \xA6koda");
    EXPECT_TRUE(frueher[1].vorige.empty());
    EXPECT_TRUE(frueher[2].vorige.empty());
    EXPECT_TRUE(frueher[2].vorMarken.empty());
}

// A purpose given as structured remittance reads as the bank sent it: the
// creditor's reference and the lines of text of each, behind the lines of
// an unstructured one. The record keeps the purpose as the versions before
// read it, without them ("vorige"), a batch's reading by its last
// transaction in it; a structured remittance that gives no text adds
// nothing and keeps no such reading.
TEST(CamtParser, AStructuredRemittanceReadsAsTheBankSentIt)
{
    const std::string referenz = "<CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp>"
                                 "<Ref>RF18 5390 0754 7034</Ref></CdtrRefInf>";
    const std::string text = "<AddtlRmtInf>Rechnung 4711</AddtlRmtInf><AddtlRmtInf>  Kunde   12</AddtlRmtInf>";
    const std::string dokument = "<RfrdDocInf><Nb>4711</Nb></RfrdDocInf>";
    struct Case {
        const char* what;
        std::string rmtInf;
        const char* verwendung;
        const char* vorige;   // null: no such reading
    };
    const Case kCases[] = {
        {"structured only", "<Strd>" + referenz + text + "</Strd>", "RF18 5390 0754 7034\nRechnung 4711\nKunde 12", ""},
        {"both", "<Ustrd>Miete</Ustrd><Strd>" + referenz + "</Strd>", "Miete\nRF18 5390 0754 7034", "Miete"},
        {"structured first", "<Strd>" + referenz + "</Strd><Ustrd>Miete</Ustrd>", "Miete\nRF18 5390 0754 7034", "Miete"},
        {"its text alone", "<Strd>" + dokument + text + "</Strd>", "Rechnung 4711\nKunde 12", ""},
        {"two of them", "<Strd>" + referenz + "</Strd><Strd><AddtlRmtInf>Zweite</AddtlRmtInf></Strd>",
         "RF18 5390 0754 7034\nZweite", ""},
        {"a document's number alone", "<Ustrd>Miete</Ustrd><Strd>" + dokument + "</Strd>", "Miete", nullptr},
        {"nothing structured", "<Ustrd>Miete</Ustrd>", "Miete", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CamtParser parser;
        ASSERT_TRUE(parser.ParseCamt052(Report("08", Buchung("4.20", "<RmtInf>" + c.rmtInf + "</RmtInf>")).c_str()))
            << parser.m_fehler.GetString();
        const XJsonValue& r = parser.m_records.GetAt(0);
        EXPECT_EQ(r["verwendung"].ToString(), c.verwendung);
        EXPECT_EQ(r.HasMember("vorige"), c.vorige != nullptr);
        if (c.vorige) {
            EXPECT_EQ(r["vorige"]["verwendung"].ToString(), c.vorige);
            EXPECT_EQ(r["vorige"]["betrag"].GetInt(), -420);
        }
        FinUmsatz u;
        CamtRecordToFinUmsatz(r, u);
        EXPECT_EQ(u.purpose, CString("SVWZ+") + c.verwendung);
    }
    // A batch: its reading by the last transaction in the earlier one.
    const std::string zwei = "<Ntry><Amt Ccy=\"EUR\">30.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                             "<BookgDt><Dt>2024-03-11</Dt></BookgDt><NtryDtls>"
                             "<TxDtls><Amt Ccy=\"EUR\">10.00</Amt><RmtInf><Ustrd>Eins</Ustrd></RmtInf></TxDtls>"
                             "<TxDtls><Amt Ccy=\"EUR\">20.00</Amt><RmtInf><Strd>" + referenz +
                             "</Strd></RmtInf></TxDtls></NtryDtls></Ntry>";
    CamtParser parser;
    ASSERT_TRUE(parser.ParseCamt052(Report("08", zwei).c_str()));
    const XJsonValue& batch = parser.m_records.GetAt(0);
    EXPECT_EQ(batch["verwendung"].ToString(), "10,00 EUR: Eins\n20,00 EUR: RF18 5390 0754 7034");
    EXPECT_FALSE(batch.HasMember("frueher"));
    EXPECT_EQ(batch["vorige"]["verwendung"].ToString(), "10,00 EUR: Eins\n20,00 EUR");
    EXPECT_EQ(batch["vorige"]["frueher"]["verwendung"].ToString(), "");
    EXPECT_EQ(batch["vorige"]["frueher"]["betrag"].GetInt(), -3000);
}

// A purpose line that holds elements, as some banks write a line break
// ("Miete<Br/>Januar"), reads as its words: its text and its elements'
// in the order they stand, a blank between them, so that none is lost and
// none runs into the next; elements alone give no line. The record keeps
// the entry as every version before this one read it ("bisher"): the line
// as the JSON text of its elements, which is how they stored it, with the
// readings before theirs in it (a structured remittance left out, a batch
// by its last transaction).
TEST(CamtParser, APurposeLineHoldingElementsReadsAsItsWords)
{
    const std::string referenz = "<Strd><CdtrRefInf><Ref>RF18 5390 0754 7034</Ref></CdtrRefInf></Strd>";
    struct Case {
        const char* what;
        std::string rmtInf;
        const char* verwendung;
        const char* bisher;   // null: no such reading
    };
    const Case kCases[] = {
        {"an empty element between two words", "<Ustrd>Miete<Br/>Januar</Ustrd>", "Miete Januar", "{\"Br\":{}}"},
        {"two, one at the end", "<Ustrd>Miete<Br/>Januar<Br/></Ustrd>", "Miete Januar", "{\"Br\":{},\"Br\":{}}"},
        {"one at the beginning, blanks beside", "<Ustrd><Br/> Miete <Br />  Januar </Ustrd>", "Miete Januar ",
         "{\"Br\":{},\"Br\":{}}"},
        {"inside a word", "<Ustrd>Mie<Br/>te</Ustrd>", "Mie te", "{\"Br\":{}}"},
        {"elements alone", "<Ustrd><Br/><Br/></Ustrd><Ustrd>Januar</Ustrd>", "Januar", "{\"Br\":{},\"Br\":{}}\nJanuar"},
        {"a word in an element", "<Ustrd>Miete <b>Januar</b> 2025</Ustrd>", "Miete Januar 2025", "{\"b\":\"Januar\"}"},
        {"words in elements alone", "<Ustrd><b>Miete</b><i>Januar</i></Ustrd>", "Miete Januar",
         "{\"b\":\"Miete\",\"i\":\"Januar\"}"},
        {"beside a line without", "<Ustrd>Miete</Ustrd><Ustrd>Jan<Br/>uar</Ustrd>", "Miete\nJan uar",
         "Miete\n{\"Br\":{}}"},
        {"a line break inside", "<Ustrd>Miete\n<Br/>\nJanuar</Ustrd>", "Miete Januar", "{\"Br\":{}}"},
        {"no element", "<Ustrd>Miete Januar</Ustrd>", "Miete Januar", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CamtParser parser;
        ASSERT_TRUE(parser.ParseCamt052(Report("08", Buchung("4.20", "<RmtInf>" + c.rmtInf + "</RmtInf>")).c_str()))
            << parser.m_fehler.GetString();
        const XJsonValue& r = parser.m_records.GetAt(0);
        EXPECT_EQ(r["verwendung"].ToString(), c.verwendung);
        EXPECT_EQ(r.HasMember("bisher"), c.bisher != nullptr);
        if (c.bisher) {
            EXPECT_EQ(r["bisher"]["verwendung"].ToString(), c.bisher);
            EXPECT_EQ(r["bisher"]["betrag"].GetInt(), -420);
            EXPECT_FALSE(r.HasMember("vorige"));
            EXPECT_FALSE(r.HasMember("frueher"));
        }
        FinUmsatz u;
        CamtRecordToFinUmsatz(r, u);
        EXPECT_EQ(u.purpose, CString("SVWZ+") + c.verwendung);
    }
    // Beside a structured remittance: the earlier versions' reading holds
    // the reading of the versions before the one that read it.
    CamtParser parser;
    ASSERT_TRUE(parser.ParseCamt052(
        Report("08", Buchung("4.20", "<RmtInf><Ustrd>Miete<Br/>Januar</Ustrd>" + referenz + "</RmtInf>")).c_str()));
    const XJsonValue& beide = parser.m_records.GetAt(0);
    EXPECT_EQ(beide["verwendung"].ToString(), "Miete Januar\nRF18 5390 0754 7034");
    EXPECT_FALSE(beide.HasMember("vorige"));
    EXPECT_EQ(beide["bisher"]["verwendung"].ToString(), "{\"Br\":{}}\nRF18 5390 0754 7034");
    EXPECT_EQ(beide["bisher"]["vorige"]["verwendung"].ToString(), "{\"Br\":{}}");
    // A batch: the earlier versions' reading holds its reading by the last
    // transaction.
    const std::string zwei = "<Ntry><Amt Ccy=\"EUR\">30.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                             "<BookgDt><Dt>2024-03-11</Dt></BookgDt><NtryDtls>"
                             "<TxDtls><Amt Ccy=\"EUR\">10.00</Amt><RmtInf><Ustrd>Eins</Ustrd></RmtInf></TxDtls>"
                             "<TxDtls><Amt Ccy=\"EUR\">20.00</Amt><RmtInf><Ustrd>Zw<Br/>ei</Ustrd></RmtInf></TxDtls>"
                             "</NtryDtls></Ntry>";
    ASSERT_TRUE(parser.ParseCamt052(Report("08", zwei).c_str()));
    const XJsonValue& batch = parser.m_records.GetAt(0);
    EXPECT_EQ(batch["verwendung"].ToString(), "10,00 EUR: Eins\n20,00 EUR: Zw ei");
    EXPECT_FALSE(batch.HasMember("frueher"));
    EXPECT_EQ(batch["bisher"]["verwendung"].ToString(), "10,00 EUR: Eins\n20,00 EUR: {\"Br\":{}}");
    EXPECT_EQ(batch["bisher"]["frueher"]["verwendung"].ToString(), "{\"Br\":{}}");
}

// "Abbrechen" as the parser reads an entry of megabytes, at each large step
// of the read (the n-th block of half a megabyte or more it takes, for every
// n until the read ends before it): the entry's tree, the JSON text of the
// elements of its information, the words of a purpose line holding
// elements and their JSON text as earlier versions read the line, a
// purpose line read again as the versions before a structured remittance
// read it, the transactions of a batch. The read ends there, no record
// handed on and no reason given (it was stopped), and builds next to
// nothing more; not stopped, it reads the entry.
TEST(CamtParser, AReadHearsAStopAtEachLargeStepOfAnEntry)
{
    constexpr size_t kGross = size_t(3) << 19, kSchritt = size_t(1) << 19;
    const auto fuellen = [](const std::string& wort, size_t bytes) {
        std::string s;
        while (s.size() < bytes)
            s += wort;
        return s;
    };
    // Empty elements of long names: their JSON text is large, their words none.
    const std::string elemente = fuellen("<Zeilenumbruch_" + std::string(60, 'x') + "/>", kGross);
    const std::string woerter = fuellen("<b>Miete</b> Januar ", kGross);
    const std::string referenz = "<Strd><CdtrRefInf><Ref>RF18 5390 0754 7034</Ref></CdtrRefInf></Strd>";
    const struct {
        const char* what;
        std::string transaktionen, zusatz;
    } kCases[] = {
        {"information of elements", "<TxDtls><RmtInf><Ustrd>Miete</Ustrd></RmtInf></TxDtls>", elemente},
        {"a purpose line of elements", "<TxDtls><RmtInf><Ustrd>Miete" + elemente + "</Ustrd></RmtInf></TxDtls>", ""},
        {"a purpose line of words in elements", "<TxDtls><RmtInf><Ustrd>" + woerter + "</Ustrd></RmtInf></TxDtls>", ""},
        {"a purpose line beside a structured remittance",
         "<TxDtls><RmtInf><Ustrd>" + fuellen("Rechnung ", kGross) + "</Ustrd>" + referenz + "</RmtInf></TxDtls>", ""},
        {"a structured text of words in elements",
         "<TxDtls><RmtInf><Strd><AddtlRmtInf>" + woerter + "</AddtlRmtInf></Strd></RmtInf></TxDtls>", ""},
        {"a batch", "<TxDtls><RmtInf><Ustrd>" + fuellen("Rechnung ", kGross) + "</Ustrd></RmtInf></TxDtls>"
                    "<TxDtls><RmtInf><Ustrd>" + fuellen("Gutschrift ", kGross) + "</Ustrd></RmtInf></TxDtls>", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string xml =
            Report("08", "<Ntry><Amt Ccy=\"EUR\">4.20</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2024-03-11</Dt>"
                         "</BookgDt><NtryDtls>" + c.transaktionen + "</NtryDtls><AddtlNtryInf>" + c.zusatz +
                         "</AddtlNtryInf></Ntry>");
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            std::atomic<bool> halt{false};
            CamtParser parser;
            int records = 0;
            bool gelesen = false;
            size_t gebaut = 0;
            {
                AllocationWatch watch;
                watch.SetFlagFrom(kSchritt, &halt, n);
                gelesen = parser.ParseCamt052(std::string_view(xml), [&](XJsonValue&) { return ++records, true; }, &halt);
                gebaut = watch.BytesAfterFlag();
            }
            if (!halt) {   // the read ended before the n-th step
                EXPECT_TRUE(gelesen) << parser.m_fehler.GetString();
                EXPECT_EQ(records, 1);
                EXPECT_GT(n, 2);
                break;
            }
            EXPECT_FALSE(gelesen);
            EXPECT_EQ(records, 0);
            EXPECT_TRUE(parser.m_fehler.IsEmpty()) << parser.m_fehler.GetString();
            EXPECT_LT(gebaut, kSchritt);
        }
    }
}

// The purpose of a record of megabytes becomes the turnover's in one piece:
// "SVWZ+", the purpose and the SEPA fields behind it, written once into
// room made for them, not copied first and grown on the way. An entry of
// one transaction whose information holds megabytes is read into its
// record and made a turnover with that text made three times: in the
// entry's tree, in the record and in the turnover. The record is not
// copied on the way (only a batch keeps its beginning, as earlier versions
// read it).
TEST(CamtParser, ARecordOfMegabytesBecomesATurnoverWithoutCopies)
{
    const std::string zweck(size_t(4) << 20, 'x');
    XJsonValue record;
    record.SetMemberString("type", "umsatz");
    record.SetMemberString("verwendung", zweck.c_str());
    record.SetMemberString("gid", "DE98ZZZ09999999999");
    record.SetMemberString("txid", "E2E-1");
    record.SetMemberString("mandatid", "M-12");
    record.SetMemberInt("gebuehren", 150);
    FinUmsatz u;
    size_t gebaut = 0;
    {
        AllocationWatch watch;
        CamtRecordToFinUmsatz(record, u);
        gebaut = watch.Bytes();
    }
    EXPECT_EQ(u.purpose, CString("SVWZ+" + zweck + "\nCRED+DE98ZZZ09999999999\nEREF+E2E-1\nMREF+M-12\nCOAM+1,50"));
    EXPECT_LT(gebaut, zweck.size() + zweck.size() / 4);

    const std::string info(size_t(6) << 20, 'i');
    const std::string xml =
        Report("08", Entry("4.20", "<BookgDt><Dt>2024-03-11</Dt></BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>Miete"
                                   "</Ustrd></RmtInf></TxDtls></NtryDtls><AddtlNtryInf>" + info + "</AddtlNtryInf>"));
    CamtParser parser;
    FinUmsatz v;
    std::atomic<bool> vierter{false};   // a fourth block of the information's size was taken
    {
        AllocationWatch watch;
        watch.SetFlagFrom(info.size(), &vierter, 4);
        ASSERT_TRUE(parser.ParseCamt052(std::string_view(xml), [&v](XJsonValue& r) {
            CamtRecordToFinUmsatz(r, v);
            return true;
        }));
    }
    EXPECT_EQ(v.bookingText, CString(info));
    EXPECT_FALSE(vierter);
}
