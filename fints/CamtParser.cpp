#include "fints/CamtParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "fints/Mt940Parser.h"
#include "foundation/Datum.h"
#include "foundation/Money.h"
#include "foundation/Translate.h"
#include "foundation/XmlReader.h"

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

constexpr UINT kMsgBetragBereich = 29958;  // "%s": an amount beyond what the program holds
constexpr UINT kMsgCamtArt = 29963;        // "%s (%s)": what the file is
constexpr UINT kMsgKeinCamt = 29964;       // no camt.052 report
constexpr UINT kMsgBetragFalsch = 29965;   // "%s": an amount that is no amount
constexpr UINT kMsgCamtOhneDatum = 29383;  // "%s" "%s": a turnover's amount and its date text
constexpr UINT kMsgCamtGrenze = 29384;     // an element beyond what the reader builds of one

/// "BkToCstmrAcctRpt" of a tag text, without its attributes.
CString ElementName(const CString& tag)
{
    const int blank = tag.FindOneOf(" \t\r\n");
    return blank < 0 ? tag : tag.Left(blank);
}

/// The value of attribute \p name in the tag text \p tag.
CString TagAttribute(const CString& tag, const char* name)
{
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

/// The date of a date element (Dt, or DtTm cut to its date).
CString CamtDatum(const XJsonValue& element)
{
    return TextEither(element, "Dt", "DtTm").Left(10);
}

/// True for a booked entry: status BOOK (Sts, or Sts/Cd from version 08
/// on), or none, as the booked turnovers of a statement are.
bool IsGebucht(const XJsonValue& ntry)
{
    const XJsonValue& sts = ntry.GetMember("Sts");
    CString code = sts.GetType() == JSON_OBJECT ? Text(sts, "Cd") : sts.ToString();
    code.Trim();
    return sts.IsInvalid() || sts.GetType() == JSON_EMPTY || code.CompareNoCase("BOOK") == 0;
}

}  // namespace

CString CamtParser::GetMessageId(const CString& root, const CString& message)
{
    for (const CString* tag : {&root, &message}) {
        const CString ns = TagAttribute(*tag, "xmlns");
        const int at = ns.Find("camt.");
        if (at >= 0)
            return ns.Mid(at);
    }
    if (ElementName(root).Left(8).CompareNoCase("Document") != 0)
        return CString();
    const CString name = ElementName(message);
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
    return TagAttribute(element.GetName(), name);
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

bool CamtParser::ParseCamt052(const char* xml)
{
    m_records.Clear();
    const bool ok = ParseCamt052(xml ? xml : "", [this](XJsonValue& record) {
        m_records.Append(record);
        return true;
    });
    if (!ok)
        m_records.Clear();   // never a part of the report
    return ok;
}

bool CamtParser::ParseCamt052(std::string_view xml, const RecordSink& sink)
{
    m_records.Clear();
    m_iban.Empty();
    m_konten.clear();
    m_fehler.Empty();
    // The document streams past; each account, balance and entry of a
    // report is read as a tree of its own, within the bound of one.
    XmlReader reader(xml, XmlReader::EncodingOf(xml), XJsonLimit{});
    CString root;
    bool message = false, bericht = false, imBericht = false;
    while (reader.NextElement()) {
        const int depth = reader.Depth();
        const CString name = ElementName(reader.Tag());
        if (depth == 0) {
            root = reader.Tag();
            continue;
        }
        if (!message) {   // the root's first child
            m_fehler = RefusalOf(GetMessageId(root, reader.Tag()));
            if (!m_fehler.IsEmpty())
                return false;
            message = true;
            bericht = name.CompareNoCase("BkToCstmrAcctRpt") == 0;
            continue;
        }
        if (depth == 2) {
            imBericht = bericht && name == "Rpt";
            if (imBericht) {
                m_konten.emplace_back();
                m_iban.Empty();
            }
            continue;
        }
        if (!imBericht || depth != 3 || !(name == "Acct" || name == "Bal" || name == "Ntry"))
            continue;
        XJsonValue element;
        reader.CountAnew();
        if (!reader.ReadElement(element))
            break;
        if (name == "Acct") {
            // An account without IBAN is named by its other id.
            m_iban = Text(element, "Id/IBAN");
            m_konten.back() = m_iban.IsEmpty() ? Text(element, "Id/Othr/Id") : m_iban;
            continue;
        }
        XJsonValue record;
        const bool made = name == "Bal" ? ParseBalance(element, record) : ParseEntry(element, record);
        if (!m_fehler.IsEmpty())
            return false;
        if (made && !sink(record))
            return false;
    }
    if (reader.IsFailed()) {
        // A bound says so; anything else does not read as XML.
        if (reader.IsBeyond() || reader.IsTooDeep())
            m_fehler = LoadStringId(kMsgCamtGrenze);
        return false;
    }
    if (!message) {
        m_fehler = RefusalOf(CString());
        return false;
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
    // A pending or information entry gets its booking date when it is
    // booked, and comes again then; a booked one without it takes its
    // value date.
    CString datum = CamtDatum(ntry.GetMember("BookgDt"));
    if (datum.IsEmpty()) {
        if (!IsGebucht(ntry))
            return false;
        datum = CamtDatum(ntry.GetMember("ValDt"));
    }
    const bool credit = IsCredit(ntry);
    const XJsonValue& amt = FindChildByPrefix(ntry, "Amt");
    int32_t betrag = 0;
    if (!ReadCamtBetrag(amt, betrag, m_fehler))
        return false;
    if (CDatum gelesen; !gelesen.ParseIso(datum)) {
        FormatStringId(m_fehler, kMsgCamtOhneDatum,
                       FormatBetragGrouped(credit ? betrag : -betrag, GetXmlAttribute(amt, "Ccy")).GetString(),
                       QuoteForMessage(datum, 40).GetString());
        return false;
    }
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
    record.SetMemberString("datum", datum);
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
