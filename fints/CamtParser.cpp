#include "fints/CamtParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fints/Mt940Parser.h"
#include "foundation/JsonText.h"
#include "foundation/TextFunctions.h"
#include "foundation/Translate.h"

namespace {

// Member lookups along "A/B/C"; a missing step gives the invalid value.
const XJsonValue& Path(const XJsonValue& from, const char* path)
{
    const XJsonValue* v = &from;
    const char* p = path;
    while (*p) {
        const char* slash = std::strchr(p, '/');
        const std::string step = slash ? std::string(p, slash) : std::string(p);
        v = &v->GetMember(step.c_str());
        if (!slash)
            break;
        p = slash + 1;
    }
    return *v;
}

CString Text(const XJsonValue& from, const char* path)
{
    return Path(from, path).ToString();
}

// The first non-empty text of two paths (older report versions name some
// elements differently).
CString TextEither(const XJsonValue& from, const char* path, const char* fallback)
{
    const CString t = Text(from, path);
    return t.IsEmpty() ? Text(from, fallback) : t;
}

bool IsCredit(const XJsonValue& element)
{
    return Text(element, "CdtDbtInd").CompareNoCase("CRDT") == 0;
}

// The name of an element without its attributes.
std::string TagName(const char* start, const char* end)
{
    const char* p = start;
    while (p < end && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '/')
        ++p;
    return std::string(start, p);
}

// True when every element of the document is closed in order: a truncated
// report must not pass for a short one.
bool IsXmlComplete(const char* text)
{
    std::vector<std::string> open;
    bool element = false;
    for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p, '<')) {
        const char* end = nullptr;
        if (std::strncmp(p, "<?", 2) == 0)
            end = std::strstr(p, "?>");
        else if (std::strncmp(p, "<!--", 4) == 0)
            end = std::strstr(p, "-->");
        else if (std::strncmp(p, "<![CDATA[", 9) == 0)
            end = std::strstr(p, "]]>");
        else if (std::strncmp(p, "<!", 2) == 0)
            end = std::strchr(p, '>');
        if (end) {
            p = end + 1;
            continue;
        }
        if (p[1] == '?' || p[1] == '!')
            return false;  // a declaration or comment cut off
        const char* gt = std::strchr(p, '>');
        if (!gt)
            return false;
        if (p[1] == '/') {
            if (open.empty() || open.back() != TagName(p + 2, gt))
                return false;
            open.pop_back();
        } else {
            element = true;
            if (gt[-1] != '/') {
                // Deeper than the reader descends it cannot be read: the
                // names of the open elements are not held without bound.
                if (open.size() >= size_t(XJsonParser::kMaxDepth))
                    return false;
                open.push_back(TagName(p + 1, gt));
            }
        }
        p = gt + 1;
    }
    return element && open.empty();
}

constexpr UINT kMsgBetragBereich = 29958;  // "%s": an amount beyond what the program holds
constexpr UINT kMsgCamtArt = 29963;        // "%s (%s)": what the file is
constexpr UINT kMsgKeinCamt = 29964;       // no camt.052 report
constexpr UINT kMsgBetragFalsch = 29965;   // "%s": an amount that is no amount

/// The element that holds the message: the first child of "Document".
const XJsonValue* FindMessage(const XJsonValue& tree)
{
    const XJsonValue* node = &tree;
    for (int depth = 0; depth < 4 && node->GetCount() > 0; ++depth) {
        const CString name = node->GetName();
        if (name.Left(8).CompareNoCase("Document") == 0)
            return &node->GetAt(0);
        node = &node->GetAt(0);
    }
    return nullptr;
}

/// "BkToCstmrAcctRpt" without attributes.
CString ElementName(const XJsonValue& element)
{
    const CString name = element.GetName();
    const int blank = name.FindOneOf(" \t\r\n");
    return blank < 0 ? name : name.Left(blank);
}

}  // namespace

CString CamtParser::GetMessageId(const XJsonValue& tree)
{
    const XJsonValue* node = &tree;
    for (int depth = 0; depth < 4; ++depth) {
        const CString ns = GetXmlAttribute(*node, "xmlns");
        const int at = ns.Find("camt.");
        if (at >= 0)
            return ns.Mid(at);
        if (node->GetCount() == 0)
            break;
        node = &node->GetAt(0);
    }
    const XJsonValue* message = FindMessage(tree);
    if (!message)
        return CString();
    const CString name = ElementName(*message);
    if (name.CompareNoCase("BkToCstmrAcctRpt") == 0)
        return "camt.052";
    if (name.CompareNoCase("BkToCstmrStmt") == 0)
        return "camt.053";
    if (name.CompareNoCase("BkToCstmrDbtCdtNtfctn") == 0)
        return "camt.054";
    return CString();
}

namespace {

/// An amount element's value in hundredths; false with \p fehler set.
bool ReadCamtBetrag(const XJsonValue& amt, int32_t& out, CString& fehler)
{
    CString text = amt.ToString();
    text.Trim();
    bool outOfRange = false;
    if (ParseMt940Betrag(text, out, '.', &outOfRange))
        return true;
    FormatStringId(fehler, outOfRange ? kMsgBetragBereich : kMsgBetragFalsch, text.Left(40));
    return false;
}

/// Why a message that is no camt.052 report of version 02 or later is not
/// read; empty when it is read.
CString RefusalOf(const CString& id)
{
    if (id.Left(8) == "camt.052") {
        const CString version = id.Mid(9);   // "001.08"
        if (version.IsEmpty() || (version.GetLength() >= 6 && std::atoi(version.Mid(4)) >= 2))
            return CString();
    }
    if (id.IsEmpty())
        return LoadStringId(kMsgKeinCamt);
    const char* art = id.Left(8) == "camt.052"   ? "Kontoumsatzbericht"
                      : id.Left(8) == "camt.053" ? "Kontoauszug"
                      : id.Left(8) == "camt.054" ? "Soll-/Haben-Avis"
                                                 : "Dokument";
    CString text;
    FormatStringId(text, kMsgCamtArt, art, id);
    return text;
}

}  // namespace

CamtParser::CamtParser() = default;
CamtParser::~CamtParser() = default;

CString GetXmlAttribute(const XJsonValue& element, const char* name)
{
    const CString& tag = element.GetName();
    const int at = tag.Find(CString(name) + "=");
    if (at < 0)
        return CString();
    int from = at + static_cast<int>(std::strlen(name)) + 1;
    if (tag.GetLength() - from < 2)
        return CString();
    if (tag[from] == '"')
        ++from;
    const int quote = tag.Find('"', from);
    return quote < 0 ? tag.Mid(from) : tag.Mid(from, quote - from);
}

const XJsonValue& FindChildByPrefix(const XJsonValue& element, const char* prefix)
{
    const int n = static_cast<int>(std::strlen(prefix));
    for (int i = 0; i < element.GetCount(); ++i) {
        const XJsonValue& child = element.GetAt(i);
        if (child.GetName().Left(n).CompareNoCase(prefix) == 0)
            return child;
    }
    return element;
}

CString CollapseWhitespace(const char* text)
{
    CString out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char c = (*p == '\t' || *p == '\r' || *p == '\n') ? ' ' : *p;
        if (c == ' ' && out.GetLength() > 0 && out[out.GetLength() - 1] == ' ')
            continue;
        out += c;
    }
    return out;
}

const XJsonValue& CamtParser::FindReport(const XJsonValue& tree)
{
    const XJsonValue* node = &tree;
    for (;;) {
        if (node->GetName().CompareNoCase("BkToCstmrAcctRpt") == 0)
            return node->FindMember("Rpt") >= 0 ? node->GetMember("Rpt") : *node;
        if (node->GetCount() == 0)
            return XJsonValue::Invalid();
        node = &node->GetAt(0);
    }
}

bool CamtParser::ParseCamt052(const char* xml)
{
    m_records.Clear();
    m_iban.Empty();
    m_kontoId.Empty();
    m_fehler.Empty();
    const char* text = xml ? xml : "";
    if (!IsXmlComplete(text))
        return false;
    XJsonValue tree;
    // Encoding names are case-blind: "utf-8" is as common as "UTF-8".
    const bool utf8 = FindNoCase(text, "UTF-8") >= 0;
    if (!(utf8 ? tree.ParseXml(text) : tree.ParseXmlAnsi(text)))
        return false;
    m_fehler = RefusalOf(GetMessageId(tree));
    if (!m_fehler.IsEmpty())
        return false;
    const XJsonValue& report = FindReport(tree);
    m_iban = Text(report, "Acct/Id/IBAN");
    m_kontoId = Text(report, "Acct/Id/Othr/Id");
    for (int i = 0; i < report.GetCount(); ++i) {
        const XJsonValue& child = report.GetAt(i);
        XJsonValue record;
        bool made = false;
        if (child.GetName() == "Bal")
            made = ParseBalance(child, record);
        else if (child.GetName() == "Ntry")
            made = ParseEntry(child, record);
        if (!m_fehler.IsEmpty()) {
            m_records.Clear();   // never a part of the report
            return false;
        }
        if (made)
            m_records.Append(record);
    }
    return true;
}

bool CamtParser::ParseBalance(const XJsonValue& bal, XJsonValue& record)
{
    if (Text(bal, "Tp/CdOrPrtry/Cd") == "OPBD")
        return false;
    const bool credit = IsCredit(bal);
    const XJsonValue& amt = FindChildByPrefix(bal, "Amt");
    int32_t betrag = 0;
    if (!ReadCamtBetrag(amt, betrag, m_fehler))
        return false;
    record.SetMemberString("type", "saldo");
    record.SetMemberBool("haben", credit);
    record.SetMemberInt("betrag", credit ? betrag : -betrag);
    record.SetMemberString("waehrung", GetXmlAttribute(amt, "Ccy"));
    record.SetMemberString("datum", Text(bal, "Dt/Dt"));
    return true;
}

bool CamtParser::ParseEntry(const XJsonValue& ntry, XJsonValue& record)
{
    const bool credit = IsCredit(ntry);
    const XJsonValue& amt = FindChildByPrefix(ntry, "Amt");
    int32_t betrag = 0;
    if (!ReadCamtBetrag(amt, betrag, m_fehler))
        return false;
    const XJsonValue& tx = Path(ntry, "NtryDtls/TxDtls");

    // The counterparty: the debtor of a credit, the creditor of a debit;
    // the other side when that one is the reported account itself.
    CString party = credit ? "Dbtr" : "Cdtr";
    const XJsonValue& parties = tx.GetMember("RltdPties");
    const CString partyIban = Text(parties, party + "Acct/Id/IBAN");
    if (!partyIban.IsEmpty() && partyIban == m_iban)  // two missing IBANs are no match
        party = credit ? "Cdtr" : "Dbtr";
    const XJsonValue& who = parties.GetMember(party);
    const XJsonValue& agent = Path(tx, "RltdAgts/" + party + "Agt/FinInstnId");

    CString verwendung;
    const XJsonValue& rmt = tx.GetMember("RmtInf");
    for (int i = 0; i < rmt.GetCount(); ++i) {
        if (rmt.GetAt(i).GetName() != "Ustrd")
            continue;
        const CString line = CollapseWhitespace(rmt.GetAt(i).ToString());
        if (line.IsEmpty())
            continue;
        if (!verwendung.IsEmpty())
            verwendung += '\n';
        verwendung += line;
    }
    const CString code = Text(tx, "BkTxCd/Prtry/Cd");
    const int plus = code.Find('+');
    CString txid = Text(tx, "Refs/EndToEndId");
    txid.Remove(' ');
    int32_t gebuehren = 0;
    const XJsonValue& chrgs = tx.GetMember("Chrgs");
    for (int i = 0; i < chrgs.GetCount(); ++i) {
        if (chrgs.GetAt(i).GetName() != "Rcrd")
            continue;
        int32_t gebuehr = 0;
        if (!ReadCamtBetrag(FindChildByPrefix(chrgs.GetAt(i), "Amt"), gebuehr, m_fehler))
            return false;
        if (int64_t(gebuehren) + gebuehr > INT32_MAX) {
            FormatStringId(m_fehler, kMsgBetragBereich, FindChildByPrefix(chrgs.GetAt(i), "Amt").ToString().Left(40));
            return false;
        }
        gebuehren += gebuehr;
    }

    record.SetMemberString("type", "umsatz");
    record.SetMemberString("indikator", Text(ntry, "CdtDbtInd"));
    record.SetMemberInt("betrag", credit ? betrag : -betrag);
    record.SetMemberString("waehrung", GetXmlAttribute(amt, "Ccy"));
    record.SetMemberBool("haben", credit);
    // The booking date as a date or as a date and time.
    record.SetMemberString("datum", TextEither(ntry, "BookgDt/Dt", "BookgDt/DtTm").Left(10));
    record.SetMemberString("buchungtext", CollapseWhitespace(Text(ntry, "AddtlNtryInf")));
    record.SetMemberString("zahlerkto", Text(parties, party + "Acct/Id/IBAN"));
    record.SetMemberString("auftraggeber", CollapseWhitespace(TextEither(who, "Pty/Nm", "Nm")));
    record.SetMemberString("gid", TextEither(who, "Pty/Id/PrvtId/Othr/Id", "Id/PrvtId/Othr/Id"));
    record.SetMemberString("zahlerblz", TextEither(agent, "BICFI", "BIC"));
    record.SetMemberString("verwendung", verwendung);
    record.SetMemberInt("buchungcode", plus < 0 ? 0 : std::atoi(code.Mid(plus + 1)));
    record.SetMemberString("txid", txid);
    record.SetMemberString("mandatid", Text(tx, "Refs/MndtId"));
    if (gebuehren != 0)
        record.SetMemberInt("gebuehren", gebuehren);
    return true;
}
