#include "fints/CamtParser.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fints/CamtFrueher.h"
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
constexpr UINT kMsgCamtAttribute = 29385;  // "%d" "%d": the line, and the most attributes an element has
constexpr UINT kMsgCamtDtd = 29386;        // "%d" "%s": the line and the DTD's entity
constexpr UINT kMsgCamtUnvollstaendig = 29387;   // "%d" "%s": the line and the element left open
constexpr UINT kMsgCamtKeinXml = 29388;    // "%d" "%s": the line and the parser's words
constexpr UINT kMsgCamtWeitere = 29389;    // "%d": the transactions of a batch its purpose leaves out
constexpr UINT kMsgCamtDeklariert = 29376;   // "%d": the line of a DTD's declarations
constexpr UINT kMsgCamtNamen = 29377;        // "%d": the line where the names went past XmlReader::kMaxNames
constexpr UINT kMsgCamtNamensraeume = 29378; // "%d" "%d": the line, and the most namespaces around an element
static_assert(XmlReader::kMaxNames == 10000, "the text of kMsgCamtNamen names the bound");
// How much of a batch's names and transactions the turnover's texts hold.
constexpr int kSammelName = 200;
constexpr int kSammelVerwendung = 2000;

/// The date of a date element (Dt, or DtTm cut to its date).
CString CamtDatum(const XJsonValue& element)
{
    return TextEither(element, "Dt", "DtTm").Left(10);
}

/// The day of a date or time text ("2025-03-12", "2025-03-12T08:00:00");
/// empty for a text that is none.
CString Tag(const CString& text)
{
    CString tag = text;
    tag.Trim();
    tag = tag.Left(10);
    CDatum d;
    return d.ParseIso(tag) ? tag : CString();
}

/// The amount of a transaction of an entry (Amt from version 08 on,
/// AmtDtls/TxAmt/Amt before); null when it has none.
const XJsonValue* TransactionAmount(const XJsonValue& tx)
{
    for (const XJsonValue* in : {&tx, &Path(tx, "AmtDtls/TxAmt")})
        for (int i = 0; i < in->GetCount(); ++i) {
            const CString& name = in->GetAt(i).GetName();
            if (name == "Amt" || name.Left(4) == "Amt ")
                return &in->GetAt(i);
        }
    return nullptr;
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

CString CamtParser::GetMessageId(const CString& ns, const CString& root, const CString& message)
{
    if (const int at = ns.Find("camt."); at >= 0)
        return ns.Mid(at);
    if (root.Left(8).CompareNoCase("Document") != 0)
        return CString();
    if (message.CompareNoCase("BkToCstmrAcctRpt") == 0)
        return "camt.052";
    if (message.CompareNoCase("BkToCstmrStmt") == 0)
        return "camt.053";
    if (message.CompareNoCase("BkToCstmrDbtCdtNtfctn") == 0)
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

/// Why the reader refused the document; empty when it was stopped.
CString RefusalOf(const XmlReader& reader)
{
    CString text;
    switch (reader.GetFailure()) {
    case XmlReader::Failure::Beyond:
    case XmlReader::Failure::TooDeep:
        return LoadStringId(kMsgCamtGrenze);
    case XmlReader::Failure::Attributes:
        FormatStringId(text, kMsgCamtAttribute, reader.GetLine(), XmlReader::kMaxAttributes);
        return text;
    case XmlReader::Failure::Dtd:
        FormatStringId(text, kMsgCamtDtd, reader.GetLine(), QuoteForMessage(reader.GetCause(), 40).GetString());
        return text;
    case XmlReader::Failure::Declarations:
        FormatStringId(text, kMsgCamtDeklariert, reader.GetLine());
        return text;
    case XmlReader::Failure::Names:
        FormatStringId(text, kMsgCamtNamen, reader.GetLine());
        return text;
    case XmlReader::Failure::Namespaces:
        FormatStringId(text, kMsgCamtNamensraeume, reader.GetLine(), XmlReader::kMaxNamespaces);
        return text;
    case XmlReader::Failure::Truncated:
        FormatStringId(text, kMsgCamtUnvollstaendig, reader.GetLine(), reader.GetCause().GetString());
        return text;
    case XmlReader::Failure::Malformed:
        FormatStringId(text, kMsgCamtKeinXml, reader.GetLine(), reader.GetCause().GetString());
        return text;
    case XmlReader::Failure::Stopped:
    case XmlReader::Failure::None:
        break;
    }
    return CString();
}

/// \p teil added to the words of an element that stand in \p out from
/// \p anfang on: behind a blank, or, as the first, without the white space
/// it begins with.
void Dazu(std::string& out, size_t anfang, std::string_view teil)
{
    if (out.size() == anfang) {
        const size_t text = teil.find_first_not_of(" \t\r\n");
        if (text == std::string_view::npos)
            return;
        teil.remove_prefix(text);
    } else if (!teil.empty()) {
        out += ' ';
    }
    out.append(teil);
}

/// The display text of \p v (XJsonValue::ToString): a text where it
/// stands, not copied (it may hold megabytes); elements as their JSON
/// text, made in \p json, which hears \p stop. Null when it was set.
const CString* Anzeige(const XJsonValue& v, CString& json, const std::atomic<bool>* stop)
{
    const XJsonType type = v.GetType();
    if (type == JSON_STRING || type == JSON_EMPTY || type == JSON_INVALID)
        return &v.GetText();
    return v.ToString(json, stop) ? &json : nullptr;
}

/// How many elements of a purpose line Inhalt reads between two looks at
/// the stop flag.
constexpr int kInhaltBlick = 4096;

/// The words of \p element (an object) behind what stands in \p out, as
/// Inhalt gives them: written where they stay, not copied up from each
/// element they stand in, as a line of many megabytes would be. False,
/// \p out holding a part, when \p stop was set (looked at every
/// kInhaltBlick elements, \p blick counting them).
bool InhaltNach(const XJsonValue& element, std::string& out, const std::atomic<bool>* stop, int& blick)
{
    const size_t anfang = out.size();
    const auto kind = [&](const XJsonValue& k) {
        if (stop && ++blick >= kInhaltBlick) {
            blick = 0;
            if (stop->load(std::memory_order_relaxed))
                return false;
        }
        if (k.GetType() != JSON_OBJECT) {
            Dazu(out, anfang, k.GetText().view());
            return true;
        }
        const size_t vorher = out.size();
        if (vorher > anfang)
            out += ' ';
        const size_t seine = out.size();
        if (!InhaltNach(k, out, stop, blick))
            return false;
        if (out.size() == seine)   // no words: no blank for them
            out.resize(vorher);
        return true;
    };
    const std::string_view eigen = element.GetText().view();
    if (eigen.empty()) {   // none of its own: its elements'
        for (int i = 0; i < element.GetCount(); ++i)
            if (!kind(element.GetAt(i)))
                return false;
        return true;
    }
    int k = 0;
    for (size_t von = 0;;) {
        const size_t at = eigen.find(XmlReader::kKindStelle, von);
        Dazu(out, anfang, eigen.substr(von, (at == std::string_view::npos ? eigen.size() : at) - von));
        if (at == std::string_view::npos)
            return true;
        if (!kind(element.GetAt(k++)))
            return false;
        von = at + 1;
    }
}

/// The text of an element as a purpose reads it: its own, or, where it
/// holds elements ("Miete<Br/>Januar", a line break written as one), its
/// text and theirs in the order they stand, a blank between each two, so
/// that every word stays and none runs into the next; without the white
/// space it begins with, as the reader gives a text. Empty when \p stop
/// was set as it was read.
std::string Inhalt(const XJsonValue& element, const std::atomic<bool>* stop)
{
    if (element.GetType() != JSON_OBJECT)
        return element.GetText().str();
    std::string out;
    out.reserve(element.GetText().view().size());
    int blick = 0;
    if (!InhaltNach(element, out, stop, blick))
        return std::string();
    return out;
}

}  // namespace

CamtParser::CamtParser() = default;
CamtParser::~CamtParser() = default;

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
    // Written into room made once, byte by byte where it stands: a purpose
    // may hold megabytes.
    const std::string_view in(text ? text : "");
    std::string out(in.size(), '\0');
    char* w = out.data();
    bool blank = false;   // the byte written last is a blank
    for (char c : in) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
        if (c == ' ' && blank)
            continue;
        blank = c == ' ';
        *w++ = c;
    }
    out.resize(size_t(w - out.data()));
    return CString(std::move(out));
}

bool CamtParser::ParseCamt052(const char* xml)
{
    m_records.Clear();
    const bool ok = ParseCamt052(xml ? xml : "", [this](XJsonValue& record) {
        m_records.Append(std::move(record));
        return true;
    });
    if (!ok)
        m_records.Clear();   // never a part of the report
    return ok;
}

bool CamtParser::ParseCamt052(std::string_view xml, const RecordSink& sink, const std::atomic<bool>* stop)
{
    // The flag is borrowed for this read alone.
    m_stop = stop;
    const bool ok = ReadDocument(xml, sink);
    m_stop = nullptr;
    return ok;
}

bool CamtParser::ReadDocument(std::string_view xml, const RecordSink& sink)
{
    m_records.Clear();
    m_iban.Empty();
    m_konten.clear();
    m_fehler.Empty();
    // The document streams past; each account, balance and entry of a
    // report is read as a tree of its own, within the bound of one. Its
    // elements are read by their namespace, whatever prefix they carry.
    XmlReader reader(xml, XmlReader::EncodingOf(xml), XJsonLimit{}, XmlReader::Names::ByNamespace);
    reader.SetStopFlag(m_stop);
    reader.KeepTextBesideChildren(true);   // a purpose's words beside elements in it
    // Entries that an earlier version may have read otherwise name their
    // place, to be read so again where a book needs it.
    const bool anders = CamtFrueher::LiestAnders(xml);
    int eintrag = 0;
    CString ns, root;
    bool message = false, bericht = false, imBericht = false, imKopf = false;
    // The day the bank booked a report's entries dated by their value date
    // ("buchungstag"): the first of its period, as it holds what was booked
    // from that day on, else the day it was made, else the message's.
    CString nachricht, erstellt, von;
    while (reader.NextElement()) {
        const int depth = reader.Depth();
        if (depth == 0) {
            ns = reader.NamespaceUri();
            root = reader.Name();
            continue;
        }
        if (!message) {   // the root's first child
            m_fehler = RefusalOf(GetMessageId(ns, root, reader.Name()));
            if (!m_fehler.IsEmpty())
                return false;
            message = true;
            bericht = reader.IsNamed("BkToCstmrAcctRpt");
            continue;
        }
        if (depth == 2) {
            imBericht = bericht && reader.IsNamed("Rpt");
            imKopf = bericht && reader.IsNamed("GrpHdr");
            if (imBericht) {
                m_konten.emplace_back();
                m_iban.Empty();
                erstellt.Empty();
                von.Empty();
            }
            continue;
        }
        if (depth != 3 || !(imBericht || imKopf))
            continue;
        const bool kopf = imKopf && reader.IsNamed("CreDtTm");
        const bool erstellung = imBericht && reader.IsNamed("CreDtTm");
        const bool zeitraum = imBericht && reader.IsNamed("FrToDt");
        const bool acct = imBericht && reader.IsNamed("Acct"), bal = imBericht && !acct && reader.IsNamed("Bal");
        if (!acct && !bal && !kopf && !erstellung && !zeitraum && !(imBericht && reader.IsNamed("Ntry")))
            continue;
        XJsonValue element;
        reader.CountAnew();
        if (!reader.ReadElement(element))
            break;
        if (kopf || erstellung || zeitraum) {
            const CString tag = Tag(zeitraum ? TextEither(element, "FrDtTm", "FrDt") : element.ToString());
            (kopf ? nachricht : erstellung ? erstellt : von) = tag;
            continue;
        }
        if (acct) {
            // An account without IBAN is named by its other id.
            m_iban = Text(element, "Id/IBAN");
            m_konten.back() = m_iban.IsEmpty() ? Text(element, "Id/Othr/Id") : m_iban;
            continue;
        }
        XJsonValue record;
        const bool made = bal ? ParseBalance(element, record) : ParseEntry(element, record);
        // An entry of megabytes hears Cancel as it is read.
        if (!m_fehler.IsEmpty() || Gestoppt())
            return false;
        if (!bal && made && anders)
            record.SetMemberInt("eintrag", eintrag);
        if (!bal && made && record["valuta"].GetInt() != 0) {
            const CString tag = !von.IsEmpty() ? von : !erstellt.IsEmpty() ? erstellt : nachricht;
            if (!tag.IsEmpty())
                record.SetMemberString("buchungstag", tag);
        }
        if (!bal)
            ++eintrag;
        if (made && !sink(record))
            return false;
    }
    if (reader.IsFailed()) {
        m_fehler = RefusalOf(reader);
        return false;
    }
    if (!message) {
        m_fehler = RefusalOf(CString());
        return false;
    }
    return true;
}

namespace {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// How often the walk over a document's bytes looks at the stop flag.
constexpr size_t kPlacesStop = size_t(1) << 20;

/// Where the tag whose attributes begin at \p from ends: its '>' outside
/// quotes; npos when it does not.
size_t TagEnd(std::string_view xml, size_t from)
{
    for (size_t at = from;;) {
        const size_t next = xml.find_first_of(">\"'", at);
        if (next == std::string_view::npos || xml[next] == '>')
            return next;
        const size_t close = xml.find(xml[next], next + 1);
        if (close == std::string_view::npos)
            return close;
        at = close + 1;
    }
}

/// Adds the namespaces the attributes \p tag declare to \p namensraeume
/// (as CamtParser::GetEntryPlaces keeps them); false for one whose value
/// the bytes alone do not tell (a reference, a line break).
template <typename Namensraeume>
bool ReadNamespaces(std::string_view tag, Namensraeume& namensraeume)
{
    if (tag.find("xmlns") == std::string_view::npos)
        return true;
    for (size_t at = 0;;) {
        while (at < tag.size() && (IsXmlSpace(tag[at]) || tag[at] == '/'))
            ++at;
        if (at >= tag.size())
            return true;
        const size_t from = at;
        while (at < tag.size() && tag[at] != '=' && !IsXmlSpace(tag[at]))
            ++at;
        const std::string_view attribute = tag.substr(from, at - from);
        while (at < tag.size() && (IsXmlSpace(tag[at]) || tag[at] == '='))
            ++at;
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\''))
            return false;
        const size_t close = tag.find(tag[at], at + 1);
        if (close == std::string_view::npos)
            return false;
        const std::string_view value = tag.substr(at + 1, close - at - 1);
        at = close + 1;
        if (attribute != "xmlns" && !attribute.starts_with("xmlns:"))
            continue;
        if (value.find_first_of("&\t\r\n") != std::string_view::npos)
            return false;
        namensraeume.push_back({attribute.size() > 5 ? attribute.substr(6) : std::string_view(), value});
    }
}

}  // namespace

bool CamtParser::GetEntryPlaces(std::string_view xml, std::vector<std::pair<size_t, size_t>>& places,
                                const std::atomic<bool>* stop)
{
    places.clear();
    const XmlReader::Encoding encoding = XmlReader::EncodingOf(xml);
    if (encoding != XmlReader::Encoding::Ansi && encoding != XmlReader::Encoding::Utf8 &&
        encoding != XmlReader::Encoding::Latin9)
        return false;
    const auto fail = [&places] {
        places.clear();
        return false;
    };
    constexpr size_t npos = std::string_view::npos;
    // The namespaces declared on the open elements, the innermost last
    // (the prefix, empty for the default one), and for each open element
    // how many were declared around it.
    struct Namensraum {
        std::string_view prefix, uri;
    };
    std::vector<Namensraum> namensraeume;
    std::vector<size_t> offen;
    std::string_view rootUri;
    bool message = false, bericht = false, imBericht = false;
    size_t eintrag = npos;   // where the entry that is open begins
    size_t blick = kPlacesStop;
    for (size_t p = 0;;) {
        if (p >= blick) {
            if (stop && stop->load())
                return fail();
            blick = p + kPlacesStop;
        }
        const size_t lt = xml.find('<', p);
        if (lt == npos)
            return fail();   // the root does not end: not a document that was read
        const std::string_view rest = xml.substr(lt);
        // Comments, sections and instructions hold no element.
        const auto skip = [&](size_t from, std::string_view end) {
            const size_t at = xml.find(end, from);
            p = at == npos ? npos : at + end.size();
        };
        if (rest.starts_with("<!--")) {
            skip(lt + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skip(lt + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            skip(lt + 2, "?>");
        } else if (rest.starts_with("<!")) {
            // A declaration: to its '>' outside quotes and brackets.
            char quote = 0;
            int brackets = 0;
            size_t at = lt + 2;
            for (; at < xml.size(); ++at) {
                const char c = xml[at];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '[') {
                    ++brackets;
                } else if (c == ']') {
                    --brackets;
                } else if (c == '>' && brackets <= 0) {
                    break;
                }
            }
            p = at < xml.size() ? at + 1 : npos;
        } else if (rest.starts_with("</")) {
            const size_t gt = xml.find('>', lt);
            if (gt == npos || offen.empty())
                return fail();
            if (eintrag != npos && offen.size() == 4) {   // the entry's own end tag
                places.emplace_back(eintrag, gt + 1);
                eintrag = npos;
            }
            namensraeume.resize(offen.back());
            offen.pop_back();
            if (offen.empty())
                return true;   // the root's end
            p = gt + 1;
        } else {
            // A start tag: its name, and to its '>' outside quotes. Only
            // the elements down to the entries are named, and only their
            // namespaces are read: those declared deeper name deeper
            // elements alone.
            size_t at = lt + 1;
            while (at < xml.size() && !IsXmlSpace(xml[at]) && xml[at] != '/' && xml[at] != '>')
                ++at;
            const std::string_view name = xml.substr(lt + 1, at - lt - 1);
            const size_t vorher = namensraeume.size();
            const size_t depth = offen.size();
            const size_t gt = TagEnd(xml, at);
            if (gt == npos)
                return fail();
            const bool leer = xml[gt - 1] == '/';
            if (depth <= 3 && !ReadNamespaces(xml.substr(at, gt - at), namensraeume))
                return fail();
            at = gt;
            if (depth > 3) {
                if (!leer)
                    offen.push_back(vorher);
                p = at + 1;
                continue;
            }
            const size_t colon = name.find(':');
            const std::string_view prefix = colon == npos ? std::string_view() : name.substr(0, colon);
            const std::string_view local = colon == npos ? name : name.substr(colon + 1);
            std::string_view uri;
            for (auto n = namensraeume.rbegin(); n != namensraeume.rend(); ++n)
                if (n->prefix == prefix) {
                    uri = n->uri;
                    break;
                }
            const auto named = [&](std::string_view as) { return local == as && uri == rootUri; };
            // As ParseCamt052 walks the elements.
            if (depth == 0) {
                rootUri = uri;
            } else if (!message) {
                message = true;
                bericht = named("BkToCstmrAcctRpt");
            } else if (depth == 2) {
                imBericht = bericht && named("Rpt");
            } else if (depth == 3 && imBericht && named("Ntry")) {
                if (leer)
                    places.emplace_back(lt, at + 1);
                else
                    eintrag = lt;
            }
            if (leer)
                namensraeume.resize(vorher);
            else
                offen.push_back(vorher);
            p = at + 1;
            if (depth == 0 && leer)
                return true;
        }
        if (p == npos)
            return fail();
    }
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
    m_kinder = false;
    const bool made = ReadWithVorige(ntry, record);
    if (!made || !m_kinder || Gestoppt())
        return made;
    // Every version before this one read a purpose line that holds
    // elements as the JSON text of those elements: the turnover they
    // stored is known again by their reading, and their readings before
    // it hold it so too.
    XJsonValue bisher;
    m_alsJson = true;
    const bool gelesen = ReadWithVorige(ntry, bisher);
    m_alsJson = false;
    if (gelesen) {
        CStringArray frueher;
        frueher.Add("frueher");
        frueher.Add("vorige");
        record.RemoveMembers(frueher);
        record.SetMember("bisher", std::move(bisher));
    }
    return true;
}

bool CamtParser::ReadWithVorige(const XJsonValue& ntry, XJsonValue& record)
{
    m_strd = false;
    const bool made = ReadEntry(ntry, record);
    if (!made || !m_strd || Gestoppt())
        return made;
    // The versions before the one that read it read no structured
    // remittance: the turnover they stored is known again by their
    // reading.
    XJsonValue vorige;
    m_ohneStrd = true;
    const bool gelesen = ReadEntry(ntry, vorige);
    m_ohneStrd = false;
    if (gelesen) {
        CStringArray batch;
        batch.Add("frueher");
        record.RemoveMembers(batch);
        record.SetMember("vorige", std::move(vorige));
    }
    return true;
}

bool CamtParser::ReadEntry(const XJsonValue& ntry, XJsonValue& record)
{
    if (Gestoppt())
        return false;
    // A pending or information entry gets its booking date when it is
    // booked, and comes again then; a booked one without it takes its
    // value date.
    CString datum = CamtDatum(ntry.GetMember("BookgDt"));
    const bool valuta = datum.IsEmpty();
    if (valuta) {
        if (!IsGebucht(ntry))
            return false;
        datum = CamtDatum(ntry.GetMember("ValDt"));
    }
    const bool credit = IsCredit(ntry);
    const XJsonValue& amt = FindChildByPrefix(ntry, "Amt");
    int32_t betrag = 0;
    if (!ReadCamtBetrag(amt, betrag, m_fehler))
        return false;
    const CString waehrung = GetXmlAttribute(amt, "Ccy");
    if (CDatum gelesen; !gelesen.ParseIso(datum)) {
        FormatStringId(m_fehler, kMsgCamtOhneDatum, FormatBetragGrouped(credit ? betrag : -betrag, waehrung).GetString(),
                       QuoteForMessage(datum, 40).GetString());
        return false;
    }
    record.SetMemberString("type", "umsatz");
    record.SetMemberString("indikator", Text(ntry, "CdtDbtInd"));
    record.SetMemberInt("betrag", credit ? betrag : -betrag);
    record.SetMemberString("waehrung", waehrung);
    record.SetMemberBool("haben", credit);
    record.SetMemberString("datum", datum);
    if (valuta)
        record.SetMemberBool("valuta", true);
    CString json;
    const CString* zusatz = Anzeige(ntry.GetMember("AddtlNtryInf"), json, m_stop);
    if (!zusatz)
        return false;
    record.SetMemberString("buchungtext", CollapseWhitespace(*zusatz));
    json.Empty();

    // The transactions of the entry: one, or the several of a batch.
    std::vector<const XJsonValue*> txs;
    for (int i = 0; i < ntry.GetCount(); ++i) {
        const XJsonValue& details = ntry.GetAt(i);
        if (details.GetName() != "NtryDtls")
            continue;
        for (int k = 0; k < details.GetCount(); ++k)
            if (details.GetAt(k).GetName() == "TxDtls")
                txs.push_back(&details.GetAt(k));
    }
    if (txs.size() <= 1)
        return ReadTransaction(txs.empty() ? ntry.GetMember("NtryDtls") : *txs.front(), credit, record);
    // The record so far: the batch as the program read it before begins so.
    XJsonValue frueher = record;

    // A batch is one turnover of the entry's amount, as the account shows
    // it; its texts name every transaction, and what not all of them share
    // (a counterparty's account, a reference) is left empty, so that no
    // text claims the sum for one party.
    std::vector<XJsonValue> parts(txs.size());
    for (size_t i = 0; i < txs.size(); ++i)
        if (!ReadTransaction(*txs[i], credit, parts[i]))
            return false;
    const auto common = [&](const char* member) {
        const CString first = parts.front()[member].ToString();
        for (const XJsonValue& part : parts)
            if (part[member].ToString() != first)
                return CString();
        return first;
    };
    CString namen, verwendung;
    int weitere = 0;
    int64_t gebuehren = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const XJsonValue& part = parts[i];
        gebuehren += part["gebuehren"].GetInt();
        const CString name = part["auftraggeber"].ToString();
        if (!name.IsEmpty() && namen.GetLength() < kSammelName)
            namen += (namen.IsEmpty() ? "" : "; ") + name;
        // The line of a transaction: its amount, its counterparty, its purpose.
        CString zeile;
        int32_t teil = 0;
        CString ohne;
        if (const XJsonValue* amount = TransactionAmount(*txs[i]); amount && ReadCamtBetrag(*amount, teil, ohne))
            zeile = FormatBetragGrouped(teil, GetXmlAttribute(*amount, "Ccy"));
        if (!name.IsEmpty())
            zeile += (zeile.IsEmpty() ? "" : " ") + name;
        // Measured before it is written: a purpose of megabytes is left
        // out uncopied.
        const std::string_view zweck = part["verwendung"].GetText().view();
        const size_t laenge = size_t(zeile.GetLength()) + (zweck.empty() ? 0 : (zeile.IsEmpty() ? 0 : 2) + zweck.size());
        if (laenge == 0)
            continue;
        if (size_t(verwendung.GetLength()) + laenge > size_t(kSammelVerwendung)) {
            ++weitere;
            continue;
        }
        if (!zweck.empty()) {
            CString zeilen(zweck);
            zeilen.Replace('\n', ' ');
            zeile += (zeile.IsEmpty() ? "" : ": ") + zeilen;
        }
        verwendung += (verwendung.IsEmpty() ? "" : "\n") + zeile;
    }
    if (namen.GetLength() > kSammelName)
        namen = namen.Left(kSammelName) + " ...";
    if (weitere > 0) {
        CString mehr;
        FormatStringId(mehr, kMsgCamtWeitere, weitere);
        verwendung += (verwendung.IsEmpty() ? "" : "\n") + mehr;
    }
    const CString code = Text(ntry, "BkTxCd/Prtry/Cd");
    const int plus = code.Find('+');
    record.SetMemberString("zahlerkto", common("zahlerkto"));
    record.SetMemberString("auftraggeber", namen);
    record.SetMemberString("gid", common("gid"));
    record.SetMemberString("zahlerblz", common("zahlerblz"));
    record.SetMemberString("verwendung", std::move(verwendung));
    record.SetMemberInt("buchungcode",
                        code.IsEmpty() ? std::atoi(common("buchungcode")) : plus < 0 ? 0 : std::atoi(code.Mid(plus + 1)));
    record.SetMemberString("txid", common("txid"));
    record.SetMemberString("mandatid", common("mandatid"));
    if (gebuehren > INT32_MAX) {
        FormatStringId(m_fehler, kMsgBetragBereich,
                       (std::to_string(gebuehren / 100) + "." + std::to_string(100 + gebuehren % 100).substr(1)).c_str());
        return false;
    }
    if (gebuehren != 0)
        record.SetMemberInt("gebuehren", int32_t(gebuehren));
    // As the program read a batch before it read every transaction: by its
    // last one. A turnover stored so is known again by it.
    for (int i = 0; i < parts.back().GetCount(); ++i)
        frueher.SetMember(parts.back().GetAt(i).GetName().GetString(), parts.back().GetAt(i));
    record.SetMember("frueher", std::move(frueher));
    return true;
}

bool CamtParser::ReadTransaction(const XJsonValue& tx, bool credit, XJsonValue& record)
{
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
    const auto zeile = [this, &verwendung](const XJsonValue& text) {
        // A text as it stands, not copied first: it may hold megabytes. A
        // line that holds elements reads as its text; the versions before
        // this one read it as the JSON text of its elements.
        if (Gestoppt())
            return false;
        CString line;
        if (text.GetType() != JSON_OBJECT) {
            line = CollapseWhitespace(text.GetText().GetString());
        } else {
            m_kinder = true;
            CString json;
            if (m_alsJson)
                text.ToString(json, m_stop);   // empty when stopped
            line = CollapseWhitespace(m_alsJson ? json.GetString() : Inhalt(text, m_stop).c_str());
        }
        if (line.IsEmpty())
            return false;
        if (verwendung.IsEmpty()) {
            verwendung = std::move(line);
            return true;
        }
        verwendung += '\n';
        verwendung += line;
        return true;
    };
    const XJsonValue& rmt = tx.GetMember("RmtInf");
    for (int i = 0; i < rmt.GetCount(); ++i)
        if (rmt.GetAt(i).GetName() == "Ustrd")
            zeile(rmt.GetAt(i));
    // Then each structured remittance: the creditor's reference and its
    // lines of text, in the order the bank wrote them.
    for (int i = 0; i < rmt.GetCount() && !m_ohneStrd; ++i) {
        const XJsonValue& strd = rmt.GetAt(i);
        if (strd.GetName() != "Strd")
            continue;
        for (int k = 0; k < strd.GetCount(); ++k) {
            const XJsonValue& teil = strd.GetAt(k);
            if (teil.GetName() == "CdtrRefInf")
                m_strd = zeile(teil.GetMember("Ref")) || m_strd;
            else if (teil.GetName() == "AddtlRmtInf")
                m_strd = zeile(teil) || m_strd;
        }
    }
    if (Gestoppt())
        return false;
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

    record.SetMemberString("zahlerkto", Text(parties, party + "Acct/Id/IBAN"));
    // The name where it stands, not copied first: it may hold megabytes.
    CString json;
    const CString* name = Anzeige(Path(who, "Pty/Nm"), json, m_stop);
    if (name && name->IsEmpty())
        name = Anzeige(Path(who, "Nm"), json, m_stop);
    if (!name)
        return false;
    record.SetMemberString("auftraggeber", CollapseWhitespace(*name));
    record.SetMemberString("gid", TextEither(who, "Pty/Id/PrvtId/Othr/Id", "Id/PrvtId/Othr/Id"));
    record.SetMemberString("zahlerblz", TextEither(agent, "BICFI", "BIC"));
    record.SetMemberString("verwendung", std::move(verwendung));
    record.SetMemberInt("buchungcode", plus < 0 ? 0 : std::atoi(code.Mid(plus + 1)));
    record.SetMemberString("txid", txid);
    record.SetMemberString("mandatid", Text(tx, "Refs/MndtId"));
    if (gebuehren != 0)
        record.SetMemberInt("gebuehren", gebuehren);
    return true;
}
