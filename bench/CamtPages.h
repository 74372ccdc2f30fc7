#pragma once
// camt.052 pages for the benchmarks: entries as German banks write them,
// the smallest entries that still are turnovers, and pages at the reply cap
// in the shapes that cost an XML reader the most.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XmlReader.h"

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

/// A report of one entry whose padding before it fills \p total bytes:
/// \p open, then what \p fill makes of 0, 1, 2 ..., then \p close.
inline std::string Numbered(const std::string& open, const std::function<std::string(size_t)>& fill,
                            const std::string& close, size_t total)
{
    std::string text;
    text.reserve(total);
    text = Head() + "\n" + open;
    const std::string rest = close + TinyEntry(0) + Tail();
    for (size_t i = 0;; ++i) {
        const std::string one = fill(i);
        if (text.size() + one.size() + rest.size() > total)
            break;
        text += one;
    }
    return text + rest;
}

/// \p page with a DOCTYPE before its root that declares \p subset.
inline std::string WithDoctype(std::string page, const std::string& subset)
{
    return page.insert(page.find("<Document"), "<!DOCTYPE Document [" + subset + "]>\n");
}

/// \p utf8 as UTF-16LE after its byte-order mark (ASCII and two-byte
/// characters, as the pages hold).
inline std::string Utf16Le(const std::string& utf8)
{
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 * utf8.size() + 2);
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned u = static_cast<unsigned char>(utf8[i]);
        if (u >= 0xC0 && i + 1 < utf8.size())
            u = (u & 0x1F) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

/// \p count namespaces declared around the padding, one on each element,
/// the prefix "q" the outermost: what opens and what closes them.
inline std::pair<std::string, std::string> Namespaces(int count)
{
    std::string open = "<Pad xmlns:q=\"urn:q\">", close = "</Pad>";
    for (int i = 1; i < count; ++i) {
        open += "<Pad xmlns:p" + std::to_string(i) + "=\"urn:p\">";
        close += "</Pad>";
    }
    return {open, close};
}

/// The pages whose entries the program read otherwise before it read XML
/// as XML, of \p total bytes: 0 entries as German banks write them under a
/// declaration that names no encoding (as real banks write it, "UTF-8"
/// nowhere: every entry with its umlauts read otherwise); 1 and 2 such
/// entries under their UTF-8 declaration, one of them with a character
/// reference ("&#252;") or its purpose in a CDATA section; 3 one entry
/// whose purpose empty child elements cut again and again (named as an
/// entry is, which the reading before did not take for a member: its text
/// went on), with one HTML entity ("&auml;") in the page; 4 one entry of
/// as many small children as fit, with that entity.
inline std::string Frueher(int form, size_t total)
{
    if (form <= 2) {
        std::string page = OfEntries(RealEntry, total);
        const size_t mitte = page.find("Kundennummer 4711", page.size() / 2);
        if (form == 0)
            page.replace(page.find(" encoding=\"UTF-8\""), 17, "");
        else if (form == 1)
            page.insert(mitte + 17, " &#252;");
        else
            page.replace(page.rfind("<Ustrd>", mitte) + 7, 0, "<![CDATA[").insert(mitte + 9 + 17, "]]>");
        return page;
    }
    const std::string open = "\n<Ntry><Amt Ccy=\"EUR\">12.50</Amt><CdtDbtInd>DBIT</CdtDbtInd>"
                             "<BookgDt><Dt>2025-03-12</Dt></BookgDt><AddtlNtryInf>Gr&auml;fin</AddtlNtryInf>"
                             "<NtryDtls><TxDtls><RmtInf>";
    const std::string close = "</RmtInf></TxDtls></NtryDtls></Ntry>";
    const std::string fill = form == 3 ? "Zweck<Ntry/>" : "<a/>";
    std::string text;
    text.reserve(total);
    text = Head() + open + (form == 3 ? "<Ustrd>" : "");
    const std::string rest = (form == 3 ? "</Ustrd>" : "") + close + Tail();
    while (text.size() + fill.size() + rest.size() <= total)
        text += fill;
    return text + rest;
}

/// The pages at the cap that cost a reader fed in pieces the most: one
/// element of as many attributes as fit, elements of as many as an element
/// may have, one CDATA section (beside the entries, and as an entry's
/// purpose), one comment, one processing instruction, one text; a DTD
/// whose defaults give every element an attribute of 1 MB, every entry one
/// of 1 KB, or one element 64 000 attributes; distinct names of elements
/// and attributes and distinct namespaces, as many names as a document
/// may use again and again; the namespaces a document may declare around
/// elements of prefixed attributes and around a text of entities; the
/// entities of HTML; one attribute value as long as the page; entries in
/// UTF-16.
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
        {"dtddefault",
         [] {
             const std::string subset = "<!ATTLIST Pad b CDATA \"" + std::string(kMiB, 'x') + "\">";
             return WithDoctype(Padded("", "<Pad/>", "", kCap), subset);
         }},
        {"dtdentries",
         [] {
             const std::string subset = "<!ATTLIST Ntry b CDATA \"" + std::string(1024, 'x') + "\">";
             return WithDoctype(OfEntries(RealEntry, kCap), subset);
         }},
        {"dtdmany",
         [] {
             std::string subset = "<!ATTLIST Pad";
             for (int i = 0; i < 64000; ++i)
                 subset += " a" + std::to_string(i) + " CDATA \"\"";
             return WithDoctype(Padded("", "<Pad/>", "", kCap), subset + ">");
         }},
        {"names", [] { return Numbered("", [](size_t i) { return "<P" + std::to_string(i) + "/>"; }, "", kCap); }},
        {"attributenames",
         [] { return Numbered("", [](size_t i) { return "<Pad a" + std::to_string(i) + "=\"\"/>"; }, "", kCap); }},
        {"namespaces",
         [] {
             return Numbered("", [](size_t i) { return "<Pad xmlns=\"urn:" + std::to_string(i) + "\"/>"; }, "", kCap);
         }},
        {"namesagain",
         [] { return Numbered("", [](size_t i) { return "<P" + std::to_string(i % 9900) + "/>"; }, "", kCap); }},
        {"namespacesaround",
         [] {
             // As many as the reader takes, the report's own among them.
             const auto [open, close] = Namespaces(XmlReader::kMaxNamespaces - 1);
             std::string one = "<q:Pad";
             for (int i = 0; i < 31; ++i)
                 one += " q:a" + std::to_string(i) + "=\"\"";
             return Padded(open, one + "/>", close, kCap);
         }},
        {"entities", [] { return Padded("<Pad>", "&auml;&nbsp;", "</Pad>", kCap); }},
        {"entitiesaround",
         [] {
             const auto [open, close] = Namespaces(XmlReader::kMaxNamespaces - 1);
             return Padded(open + "<Pad>", "&auml;&nbsp;", "</Pad>" + close, kCap);
         }},
        {"attributevalue", [] { return Padded("<Pad a=\"", "Zweck 1234 ", "\"/>", kCap); }},
        {"utf16",
         [] {
             // As many entries as the page holds in UTF-8, twice its bytes.
             std::string page = OfEntries(RealEntry, kCap / 2);
             page.replace(page.find("UTF-8"), 5, "UTF-16");
             return Utf16Le(page);
         }},
    };
}

}  // namespace CamtPages
