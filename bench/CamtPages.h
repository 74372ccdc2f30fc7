#pragma once
// camt.052 pages for the benchmarks: entries as German banks write them,
// the smallest entries that still are turnovers, and pages at the reply cap
// in the shapes that cost an XML reader the most.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace CamtPages {

constexpr size_t kMiB = 1024 * 1024;
/// A page as large as a FinTS reply of 64 MB carries one (a third more as
/// Base64 on the wire).
constexpr size_t kCap = 46 * kMiB;

inline const std::string& Head()
{
    static const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.052.001.08\">\n"
                                    "<BkToCstmrAcctRpt>\n<GrpHdr><MsgId>052D2025031200001</MsgId>"
                                    "<CreDtTm>2025-03-12T08:00:00+01:00</CreDtTm></GrpHdr>\n<Rpt>\n<Id>1</Id>\n"
                                    "<Acct><Id><IBAN>DE02100999010001234567</IBAN></Id><Ccy>EUR</Ccy></Acct>\n"
                                    "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">1000.00</Amt>"
                                    "<CdtDbtInd>CRDT</CdtDbtInd><Dt><Dt>2025-03-12</Dt></Dt></Bal>";
    return head;
}

inline const std::string& Tail()
{
    static const std::string tail = "\n</Rpt>\n</BkToCstmrAcctRpt>\n</Document>\n";
    return tail;
}

/// Entry \p n of a report as German banks write it in camt.052.001.08: a
/// direct debit of 56 elements with its references, both parties, the
/// creditor's id, the agent and a purpose, indented; some 1.1 KB.
inline std::string RealEntry(size_t n)
{
    const std::string nr = std::to_string(100000 + n);
    const std::string betrag = std::to_string(n % 9000 + 10) + "." + std::to_string(10 + n % 90);
    return "\n<Ntry>\n  <Amt Ccy=\"EUR\">" + betrag + "</Amt>\n"
           "  <CdtDbtInd>DBIT</CdtDbtInd>\n  <Sts><Cd>BOOK</Cd></Sts>\n"
           "  <BookgDt><Dt>2025-03-12</Dt></BookgDt>\n  <ValDt><Dt>2025-03-12</Dt></ValDt>\n"
           "  <AcctSvcrRef>2025031200" + nr + "</AcctSvcrRef>\n"
           "  <BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RDDT</Cd><SubFmlyCd>ESDD</SubFmlyCd></Fmly></Domn>"
           "<Prtry><Cd>NDDT+105+00931</Cd><Issr>DK</Issr></Prtry></BkTxCd>\n"
           "  <NtryDtls>\n    <TxDtls>\n"
           "      <Refs><PmtInfId>PMT" + nr + "</PmtInfId><EndToEndId>RE-2025-" + nr + "</EndToEndId>"
           "<MndtId>MNDT-" + nr + "</MndtId></Refs>\n"
           "      <Amt Ccy=\"EUR\">" + betrag + "</Amt>\n      <CdtDbtInd>DBIT</CdtDbtInd>\n"
           "      <BkTxCd><Prtry><Cd>NDDT+105+00931</Cd></Prtry></BkTxCd>\n"
           "      <RltdPties>\n        <Dbtr><Pty><Nm>Beispiel Handel GmbH</Nm></Pty></Dbtr>\n"
           "        <DbtrAcct><Id><IBAN>DE02100999010001234567</IBAN></Id></DbtrAcct>\n"
           "        <Cdtr><Pty><Nm>Stadtwerke M\xC3\xBCnster " + nr + "</Nm><Id><PrvtId><Othr>"
           "<Id>DE98ZZZ09999999999</Id><SchmeNm><Prtry>SEPA</Prtry></SchmeNm></Othr></PrvtId></Id></Pty></Cdtr>\n"
           "        <CdtrAcct><Id><IBAN>DE44500105175407324931</IBAN></Id></CdtrAcct>\n      </RltdPties>\n"
           "      <RltdAgts><CdtrAgt><FinInstnId><BICFI>INGDDEFFXXX</BICFI></FinInstnId></CdtrAgt></RltdAgts>\n"
           "      <RmtInf><Ustrd>Abschlag Strom M\xC3\xA4rz 2025 Vertrag " + nr +
           " Kundennummer 4711</Ustrd></RmtInf>\n"
           "    </TxDtls>\n  </NtryDtls>\n  <AddtlNtryInf>FOLGELASTSCHRIFT</AddtlNtryInf>\n</Ntry>";
}

/// The smallest entry that still is a turnover.
inline std::string TinyEntry(size_t)
{
    return "<Ntry><Amt>1</Amt><BookgDt><Dt>2025-03-12</Dt></BookgDt></Ntry>";
}

/// A report of \p one entries (given their number from \p first on) filling
/// \p total bytes, or of \p count entries when \p count is not 0.
inline std::string OfEntries(const std::function<std::string(size_t)>& one, size_t total, size_t count = 0,
                             size_t first = 1)
{
    std::string text;
    text.reserve(count ? 0 : total);
    text = Head();
    for (size_t n = first; count == 0 || n < first + count; ++n) {
        const std::string entry = one(n);
        if (count == 0 && text.size() + entry.size() + Tail().size() > total)
            break;
        text += entry;
    }
    return text + Tail();
}

/// A report of one entry whose padding before it fills \p total bytes:
/// \p open, then \p fill again and again, then \p close.
inline std::string Padded(const std::string& open, const std::string& fill, const std::string& close, size_t total)
{
    std::string text;
    text.reserve(total);
    text = Head() + "\n" + open;
    const std::string rest = close + TinyEntry(0) + Tail();
    while (text.size() + fill.size() + rest.size() <= total)
        text += fill;
    return text + rest;
}

/// The pages at the cap that cost a reader fed in pieces the most: one
/// element of as many attributes as fit, elements of as many as an element
/// may have, one CDATA section (beside the entries, and as an entry's
/// purpose), one comment, one processing instruction, one text.
inline std::vector<std::pair<std::string, std::function<std::string()>>> Shapes()
{
    return {
        {"attributes", [] { return Padded("<Pad", " a=\"1\"", "/>", kCap); }},
        {"attributes32",
         [] {
             std::string one = "<Pad";
             for (int i = 0; i < 32; ++i)
                 one += " a" + std::to_string(i) + "=\"\"";
             return Padded("", one + "/>", "", kCap);
         }},
        {"cdata", [] { return Padded("<Pad><![CDATA[", "<x>&amp;]-y ", "]]></Pad>", kCap); }},
        {"cdatapurpose",
         [] {
             return Padded("<Ntry><Amt>1</Amt><BookgDt><Dt>2025-03-12</Dt></BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>"
                           "<![CDATA[",
                           "<x>&amp;]-y ", "]]></Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>", kCap);
         }},
        {"comment", [] { return Padded("<!--", "<x>&amp;]-y ", "-->", kCap); }},
        {"pi", [] { return Padded("<?bank ", "<x>&amp;]-y ", "?>", kCap); }},
        {"text", [] { return Padded("<Pad>", "Zweck 1234 ", "</Pad>", kCap); }},
        {"entries", [] { return OfEntries(RealEntry, kCap); }},
        {"entriesflat",
         [] {
             // As written without a line end or indentation.
             return OfEntries(
                 [](size_t n) {
                     std::string entry = RealEntry(n), flat;
                     for (size_t i = 0; i < entry.size(); ++i)
                         if (entry[i] != '\n' && !(entry[i] == ' ' && (flat.empty() || flat.back() == '>')))
                             flat += entry[i];
                     return flat;
                 },
                 kCap);
         }},
        {"tinyentries", [] { return OfEntries(TinyEntry, kCap); }},
    };
}

}  // namespace CamtPages
