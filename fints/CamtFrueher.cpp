#include "fints/CamtFrueher.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "fints/CamtParser.h"
#include "fints/Mt940Parser.h"
#include "foundation/JsonText.h"
#include "foundation/XmlReader.h"
#include "platform/Cp1252.h"

namespace {

constexpr int kMaxDepth = XJsonParser::kMaxDepth;

bool IsWhite(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

/// Where "UTF-8" stands in \p text in any letter case: the reading then
/// took the document for UTF-8.
bool HasUtf8(std::string_view text)
{
    for (size_t at = text.find("-8", 3); at != std::string_view::npos; at = text.find("-8", at + 1))
        if (CString(text.substr(at - 3, 3)).CompareNoCase("utf") == 0)
            return true;
    return false;
}

/// The text up to its first NUL byte, as the reading had it.
std::string_view BisNul(std::string_view xml)
{
    return xml.substr(0, std::min(xml.find('\0'), xml.size()));
}

/// Whether the reading took \p text in another encoding than now.
bool KodierungAnders(std::string_view text)
{
    const XmlReader::Encoding jetzt = XmlReader::EncodingOf(text);
    if (jetzt == XmlReader::Encoding::Utf16Le || jetzt == XmlReader::Encoding::Utf16Be)
        return false;   // it ended at the first NUL byte: never read
    return HasUtf8(text) != (jetzt == XmlReader::Encoding::Utf8);
}

/// Whether \p name is one of the entities of XML, in any letter case.
bool IsXmlEntity(std::string_view name)
{
    if (name.size() < 2 || name.size() > 4)
        return false;
    char lower[4];
    for (size_t i = 0; i < name.size(); ++i)
        lower[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
    const std::string_view n(lower, name.size());
    return n == "quot" || n == "apos" || n == "lt" || n == "gt" || n == "amp";
}

/// Whether \p text holds what the reading read otherwise, wherever it
/// stands: a byte above 0x7F when \p kodierung, an entity it read as a
/// blank, a CDATA section, comment or instruction.
bool SpanAnders(std::string_view text, bool kodierung)
{
    if (kodierung)
        for (const char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return true;
    // Each mark looked for on its own: a report holds a '<' for every tag.
    for (const char mark : {'!', '?'})
        for (size_t at = text.find(mark, 1); at != std::string_view::npos; at = text.find(mark, at + 1))
            if (text[at - 1] == '<')
                return true;
    for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        const size_t semicolon = text.find(';', at);
        if (semicolon == std::string_view::npos || !IsXmlEntity(text.substr(at + 1, semicolon - at - 1)))
            return true;
    }
    return false;
}

// --- the tree as the reading built it -------------------------------------------

/// An element as the reading made it: a member named by its tag text whose
/// value is empty, a text, or its members (a text after members made it a
/// text again, its members kept).
struct Knoten {
    enum Art { Leer, Text, Objekt };
    CString name;
    Art art = Leer;
    CString text;
    std::vector<std::unique_ptr<Knoten>> kinder;

    /// The last member named \p n exactly; null when none is.
    const Knoten* Member(const char* n) const
    {
        for (auto k = kinder.rbegin(); k != kinder.rend(); ++k)
            if ((*k)->name == n)
                return k->get();
        return nullptr;
    }
    XJsonValue AlsJson() const
    {
        XJsonValue v;
        if (art == Text) {
            v.SetString(text.GetString());
        } else if (art == Objekt) {
            v.MakeContainer(JSON_OBJECT);
            for (const auto& k : kinder)
                v.SetMember(k->name.GetString(), k->AlsJson());
        }
        return v;
    }
    CString ToString() const { return art == Objekt ? AlsJson().ToJson() : text; }
};

const Knoten* Pfad(const Knoten* from, const char* path)
{
    const char* p = path;
    while (from && *p) {
        const char* slash = std::strchr(p, '/');
        const std::string step = slash ? std::string(p, slash) : std::string(p);
        from = from->Member(step.c_str());
        if (!slash)
            break;
        p = slash + 1;
    }
    return from;
}

CString Text(const Knoten* from, const char* path)
{
    const Knoten* k = Pfad(from, path);
    return k ? k->ToString() : CString();
}

CString TextEither(const Knoten* from, const char* path, const char* fallback)
{
    const CString t = Text(from, path);
    return t.IsEmpty() ? Text(from, fallback) : t;
}

const Knoten* ChildByPrefix(const Knoten* element, const char* prefix)
{
    const int n = static_cast<int>(std::strlen(prefix));
    for (const auto& k : element->kinder)
        if (k->name.Left(n).CompareNoCase(prefix) == 0)
            return k.get();
    return element;
}

bool Betrag(const Knoten* amt, int32_t& out)
{
    CString text = amt->ToString();
    text.Trim();
    return ParseMt940Betrag(text, out, '.');
}

/// True when every element of \p text is closed in order, as the reading
/// asked before it read a document.
bool IsComplete(std::string_view text)
{
    const auto tagName = [](const char* start, const char* end) {
        const char* p = start;
        while (p < end && !IsWhite(*p) && *p != '/')
            ++p;
        return std::string(start, p);
    };
    const std::string s(text);
    std::vector<std::string> open;
    bool element = false;
    for (const char* p = std::strchr(s.c_str(), '<'); p; p = std::strchr(p, '<')) {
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
            return false;
        const char* gt = std::strchr(p, '>');
        if (!gt)
            return false;
        if (p[1] == '/') {
            if (open.empty() || open.back() != tagName(p + 2, gt))
                return false;
            open.pop_back();
        } else {
            element = true;
            if (gt[-1] != '/') {
                if (open.size() >= size_t(kMaxDepth))
                    return false;
                open.push_back(tagName(p + 1, gt));
            }
        }
        p = gt + 1;
    }
    return element && open.empty();
}

}  // namespace

// --- the reading ------------------------------------------------------------------

namespace {

/// Reads a document as the reading did: every markup but an end tag or an
/// empty element opens an element, an end tag closes the one open, texts
/// lose the white space before them and their entities. Only the report's
/// accounts and entries are built as trees; of the rest the places alone
/// are followed.
class AlterLeser {
public:
    enum class Rolle { Sonst, Kette, Bericht, Rpt, Baum };
    /// Takes each entry of a report when it is read: its tree, the report's
    /// IBAN, and where it stands in the text.
    using EntrySink = std::function<bool(const Knoten&, const CString& iban, int report, size_t von, size_t bis)>;

    AlterLeser(std::string_view text, EntrySink sink) : m_text(text), m_sink(std::move(sink)) {}

    bool Read() { return Read(nullptr, Rolle::Kette, 0); }
    int Report() const { return m_report; }

private:
    bool AtEnd() const { return m_p >= m_text.size(); }
    static void AddText(Knoten& k, const std::string& text)
    {
        k.art = Knoten::Text;
        k.text = CString(text);
    }
    static Knoten* AddMember(Knoten& k, const std::string& name)
    {
        if (k.art != Knoten::Objekt) {
            if (!k.kinder.empty()) {
                k.art = Knoten::Objekt;
                k.text.Empty();
            } else {
                k = Knoten{k.name, Knoten::Objekt, CString(), {}};
            }
        }
        k.kinder.push_back(std::make_unique<Knoten>());
        k.kinder.back()->name = CString(name);
        return k.kinder.back().get();
    }
    bool Entity(char& out)
    {
        const size_t semicolon = m_text.find(';', m_p);
        if (semicolon == std::string_view::npos)
            return false;
        CString name(m_text.substr(m_p, semicolon - m_p));
        name.MakeLower();
        m_p = semicolon + 1;
        out = name == "quot" ? '"' : name == "apos" ? '\'' : name == "lt" ? '<' : name == "gt" ? '>' : name == "amp" ? '&' : ' ';
        return true;
    }
    bool Read(Knoten* knoten, Rolle rolle, int depth);

    std::string_view m_text;
    size_t m_p = 0;
    EntrySink m_sink;
    int m_report = -1;
    CString m_iban;
};

bool AlterLeser::Read(Knoten* knoten, Rolle rolle, int depth)
{
    if (depth >= kMaxDepth)
        return false;
    int members = 0;
    for (;;) {
        while (!AtEnd() && IsWhite(m_text[m_p]))
            ++m_p;
        if (AtEnd())
            return true;
        if (m_text[m_p] == '<') {
            const size_t von = m_p++;
            std::string tag;
            for (;; ++m_p) {
                if (AtEnd())
                    return false;
                const char c = m_text[m_p];
                if (c == '>')
                    break;
                if (!IsWhite(c))
                    tag += c;
                else if (tag.empty() || tag.back() != ' ')
                    tag += ' ';
            }
            ++m_p;
            if (!tag.empty() && tag.front() == '/')
                return true;
            const bool leer = !tag.empty() && tag.back() == '/';
            if (leer)
                tag.pop_back();
            // What the member is to the report.
            Rolle kind = Rolle::Sonst;
            if (rolle == Rolle::Kette && members == 0)
                kind = CString(tag).CompareNoCase("BkToCstmrAcctRpt") == 0 ? Rolle::Bericht : Rolle::Kette;
            else if (rolle == Rolle::Bericht && tag == "Rpt")
                kind = Rolle::Rpt;
            else if ((rolle == Rolle::Rpt && (tag == "Ntry" || tag == "Acct")) || (rolle == Rolle::Baum && tag != "Ntry"))
                kind = Rolle::Baum;
            ++members;
            if (kind == Rolle::Rpt) {
                ++m_report;
                m_iban.Empty();
            }
            std::unique_ptr<Knoten> baum;
            Knoten* member = nullptr;
            if (knoten && kind == Rolle::Baum)
                member = AddMember(*knoten, tag);
            else if (kind == Rolle::Baum) {
                baum = std::make_unique<Knoten>();
                baum->name = CString(tag);
                member = baum.get();
            }
            if (!leer && !Read(member, kind, depth + 1))
                return false;
            if (baum && rolle == Rolle::Rpt) {
                if (tag == "Acct")
                    m_iban = Text(baum.get(), "Id/IBAN");
                else if (!m_sink(*baum, m_iban, m_report, von, m_p))
                    return false;
            }
            continue;
        }
        // A text up to the next tag, its entities read.
        std::string text = knoten ? knoten->text.str() : std::string();
        while (!AtEnd() && m_text[m_p] != '<') {
            if (m_text[m_p] == '&') {
                ++m_p;
                char c;
                if (!Entity(c))
                    return false;
                text += c;
            } else {
                text += m_text[m_p++];
            }
        }
        if (knoten)
            AddText(*knoten, text);
    }
}

/// The record the reading made of entry \p ntry of the report of \p iban;
/// false for an amount it could not read (it then read nothing).
bool AlterEintrag(const Knoten& ntry, const CString& iban, XJsonValue& record)
{
    const bool credit = Text(&ntry, "CdtDbtInd").CompareNoCase("CRDT") == 0;
    const Knoten* amt = ChildByPrefix(&ntry, "Amt");
    int32_t betrag = 0;
    if (!Betrag(amt, betrag))
        return false;
    const Knoten* tx = Pfad(&ntry, "NtryDtls/TxDtls");
    CString party = credit ? "Dbtr" : "Cdtr";
    const Knoten* parties = tx ? tx->Member("RltdPties") : nullptr;
    const CString partyIban = Text(parties, party + "Acct/Id/IBAN");
    if (!partyIban.IsEmpty() && partyIban == iban)
        party = credit ? "Cdtr" : "Dbtr";
    const Knoten* who = parties ? parties->Member(party) : nullptr;
    const Knoten* agent = tx ? Pfad(tx, "RltdAgts/" + party + "Agt/FinInstnId") : nullptr;

    CString verwendung;
    if (const Knoten* rmt = tx ? tx->Member("RmtInf") : nullptr)
        for (const auto& k : rmt->kinder) {
            if (k->name != "Ustrd")
                continue;
            const CString line = CollapseWhitespace(k->ToString());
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
    int64_t gebuehren = 0;
    if (const Knoten* chrgs = tx ? tx->Member("Chrgs") : nullptr)
        for (const auto& k : chrgs->kinder) {
            if (k->name != "Rcrd")
                continue;
            int32_t gebuehr = 0;
            if (!Betrag(ChildByPrefix(k.get(), "Amt"), gebuehr) || gebuehren + gebuehr > INT32_MAX)
                return false;
            gebuehren += gebuehr;
        }
    record.SetMemberString("type", "umsatz");
    record.SetMemberString("indikator", Text(&ntry, "CdtDbtInd"));
    record.SetMemberInt("betrag", credit ? betrag : -betrag);
    record.SetMemberString("waehrung", TagAttribute(amt->name, "Ccy"));
    record.SetMemberBool("haben", credit);
    record.SetMemberString("datum", TextEither(&ntry, "BookgDt/Dt", "BookgDt/DtTm").Left(10));
    record.SetMemberString("buchungtext", CollapseWhitespace(Text(&ntry, "AddtlNtryInf")));
    record.SetMemberString("zahlerkto", Text(parties, party + "Acct/Id/IBAN"));
    record.SetMemberString("auftraggeber", CollapseWhitespace(TextEither(who, "Pty/Nm", "Nm")));
    record.SetMemberString("gid", TextEither(who, "Pty/Id/PrvtId/Othr/Id", "Id/PrvtId/Othr/Id"));
    record.SetMemberString("zahlerblz", TextEither(agent, "BICFI", "BIC"));
    record.SetMemberString("verwendung", verwendung);
    record.SetMemberInt("buchungcode", plus < 0 ? 0 : std::atoi(code.Mid(plus + 1)));
    record.SetMemberString("txid", txid);
    record.SetMemberString("mandatid", Text(tx, "Refs/MndtId"));
    if (gebuehren != 0)
        record.SetMemberInt("gebuehren", int32_t(gebuehren));
    return true;
}

}  // namespace

bool CamtFrueher::LiestAnders(std::string_view xml)
{
    const std::string_view text = BisNul(xml);
    // Before the root only the encoding counts: the reading put the
    // document below what stood there, and found it there.
    size_t root = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
        if (at + 1 < text.size() && text[at + 1] != '?' && text[at + 1] != '!') {
            root = at;
            break;
        }
    return SpanAnders(text.substr(root), KodierungAnders(text));
}

void CamtFrueher::Lies(std::string_view xml, const std::atomic<bool>* stop)
{
    m_report = -1;
    m_eintraege.clear();
    const std::string_view roh = BisNul(xml);
    if (!IsComplete(roh))
        return;
    const bool kodierung = KodierungAnders(roh);
    std::string umgesetzt;
    std::string_view text = roh;
    if (HasUtf8(roh)) {
        umgesetzt = Utf8ToCp1252(roh);
        text = umgesetzt;
    }
    int report = -1, entry = 0;
    bool refused = false;
    AlterLeser leser(text, [&](const Knoten& ntry, const CString& iban, int imReport, size_t von, size_t bis) {
        if (stop && stop->load())
            return false;
        // The entries of the last report alone were read.
        if (imReport != report) {
            report = imReport;
            entry = 0;
            m_eintraege.clear();
        }
        const int nr = entry++;
        XJsonValue record;
        if (!AlterEintrag(ntry, iban, record)) {
            refused = true;
            return false;
        }
        if (SpanAnders(text.substr(von, bis - von), kodierung))
            m_eintraege.push_back({nr, std::move(record)});
        return true;
    });
    if (!leser.Read() || refused) {
        m_eintraege.clear();
        return;
    }
    // Entries of an earlier report were not read when a later one came.
    if (report != leser.Report())
        m_eintraege.clear();
    m_report = leser.Report();
}

const XJsonValue* CamtFrueher::GetEntry(int report, int entry) const
{
    if (report != m_report)
        return nullptr;
    // The entries kept are in their order.
    const auto e = std::lower_bound(m_eintraege.begin(), m_eintraege.end(), entry,
                                    [](const Eintrag& a, int b) { return a.entry < b; });
    return e != m_eintraege.end() && e->entry == entry ? &e->record : nullptr;
}
