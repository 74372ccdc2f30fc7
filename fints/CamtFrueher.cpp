#include "fints/CamtFrueher.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
constexpr size_t npos = std::string_view::npos;
/// How often a walk over the bytes looks at the stop flag.
constexpr size_t kStopSchritt = size_t(1) << 20;

bool IsWhite(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

/// Where "UTF-8" stands in \p text in any letter case: the reading then
/// took the document for UTF-8.
bool HasUtf8(std::string_view text)
{
    for (size_t at = text.find("-8", 3); at != npos; at = text.find("-8", at + 1))
        if (CString(text.substr(at - 3, 3)).CompareNoCase("utf") == 0)
            return true;
    return false;
}

/// The text up to its first NUL byte, as the reading had it.
std::string_view BisNul(std::string_view xml)
{
    return xml.substr(0, std::min(xml.find('\0'), xml.size()));
}

// The bytes the reading before the XML reader read otherwise than this
// version: none, every one above 0x7F (another encoding), or those where
// ISO-8859-15, which this version reads, has other letters than the code
// page, which that reading took.
enum Kodierung { kGleich = 0, kHohe = 1, kLatin9 = 2 };

/// The bytes of ISO-8859-15 that the code page reads as other letters.
bool IsLatin9Anders(unsigned char c)
{
    return Latin9ToCp1252(c) != c;
}

/// The bytes of the code page that hold the letters ISO-8859-15 has at
/// the bytes IsLatin9Anders names.
bool IsLatin9Ziel(unsigned char c)
{
    return Cp1252ToLatin9(c) != c;
}

/// Which bytes of \p text the reading took in another encoding than now.
Kodierung KodierungAnders(std::string_view text)
{
    const XmlReader::Encoding jetzt = XmlReader::EncodingOf(text);
    if (jetzt != XmlReader::Encoding::Ansi && jetzt != XmlReader::Encoding::Utf8 &&
        jetzt != XmlReader::Encoding::Latin9)
        return kGleich;   // it ended at the first NUL byte: never read
    const bool utf8 = HasUtf8(text);
    if (utf8 != (jetzt == XmlReader::Encoding::Utf8))
        return kHohe;
    return jetzt == XmlReader::Encoding::Latin9 ? kLatin9 : kGleich;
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

/// Whether \p text holds an entity or character reference other than the
/// five of XML.
bool HasFremdeEntity(std::string_view text)
{
    for (size_t at = text.find('&'); at != npos; at = text.find('&', at + 1)) {
        const size_t semicolon = text.find(';', at);
        if (semicolon == npos || !IsXmlEntity(text.substr(at + 1, semicolon - at - 1)))
            return true;
    }
    return false;
}

/// Whether \p text holds what the reading read otherwise, wherever it
/// stands: a byte \p kodierung names, an entity it read as a blank, a CDATA
/// section, comment or instruction.
bool SpanAnders(std::string_view text, Kodierung kodierung)
{
    if (kodierung == kHohe)
        for (const char c : text)
            if (static_cast<unsigned char>(c) >= 0x80)
                return true;
    if (kodierung == kLatin9)
        for (const char c : text)
            if (IsLatin9Anders(static_cast<unsigned char>(c)))
                return true;
    // Each mark looked for on its own: a report holds a '<' for every tag.
    for (const char mark : {'!', '?'})
        for (size_t at = text.find(mark, 1); at != npos; at = text.find(mark, at + 1))
            if (text[at - 1] == '<')
                return true;
    return HasFremdeEntity(text);
}

/// Where in \p text from \p at the next '<' or '&' stands; its size when
/// none does.
size_t NextMarkup(std::string_view text, size_t at)
{
    const size_t lt = std::min(text.find('<', at), text.size());
    const void* amp = at < lt ? std::memchr(text.data() + at, '&', lt - at) : nullptr;
    return amp ? size_t(static_cast<const char*>(amp) - text.data()) : lt;
}

/// True when every element of \p text is closed in order, as the reading
/// asked before it read a document. False, soon, once \p stop is set.
bool IsComplete(std::string_view text, const std::atomic<bool>* stop)
{
    const auto tagName = [&](size_t start, size_t end) {
        size_t p = start;
        while (p < end && !IsWhite(text[p]) && text[p] != '/')
            ++p;
        return text.substr(start, p - start);
    };
    const auto at = [&](size_t p, std::string_view what) { return text.substr(p, what.size()) == what; };
    std::vector<std::string_view> open;
    bool element = false;
    size_t blick = kStopSchritt;
    for (size_t p = text.find('<'); p != npos; p = text.find('<', p)) {
        if (p >= blick) {
            if (stop && stop->load())
                return false;
            blick = p + kStopSchritt;
        }
        size_t end = npos;
        bool skipped = true;
        if (at(p, "<?"))
            end = text.find("?>", p);
        else if (at(p, "<!--"))
            end = text.find("-->", p);
        else if (at(p, "<![CDATA["))
            end = text.find("]]>", p);
        else if (at(p, "<!"))
            end = text.find('>', p);
        else
            skipped = false;
        if (skipped && end != npos) {
            // As before: on behind the end mark's first character.
            p = end + 1;
            continue;
        }
        if (p + 1 < text.size() && (text[p + 1] == '?' || text[p + 1] == '!'))
            return false;
        const size_t gt = text.find('>', p);
        if (gt == npos)
            return false;
        if (p + 1 < text.size() && text[p + 1] == '/') {
            if (open.empty() || open.back() != tagName(p + 2, gt))
                return false;
            open.pop_back();
        } else {
            element = true;
            if (text[gt - 1] != '/') {
                if (open.size() >= size_t(kMaxDepth))
                    return false;
                open.push_back(tagName(p + 1, gt));
            }
        }
        p = gt + 1;
    }
    return element && open.empty();
}

// --- the walk: where the reading went, building nothing ---------------------------

/// What the reading asked of a tag: the text between '<' and '>' with every
/// run of white space made one blank.
struct Marke {
    char kurz[24];         // its beginning, without a '/' that ends it
    size_t laenge = 0;     // its length so (beyond sizeof kurz: longer than any name asked for)
    bool ende = false;     // it begins with '/': an end tag
    bool leer = false;     // it ends with '/': an element without content
    bool Is(std::string_view name) const
    {
        return laenge == name.size() && std::string_view(kurz, laenge) == name;
    }
    bool IsNoCase(std::string_view name) const
    {
        return laenge == name.size() && CString(std::string_view(kurz, laenge)).CompareNoCase(CString(name)) == 0;
    }
};

/// The tag of bytes \p raw (between '<' and '>').
Marke MarkeOf(std::string_view raw)
{
    Marke m;
    if (raw.empty())
        return m;
    m.ende = raw.front() == '/';
    m.leer = raw.back() == '/';
    const size_t ohne = raw.size() - (m.leer ? 1 : 0);   // a '/' at the end is no white space
    size_t n = 0;
    for (size_t i = 0; i < ohne && n <= sizeof m.kurz; ++i) {
        const char c = raw[i];
        if (!IsWhite(c)) {
            if (n < sizeof m.kurz)
                m.kurz[n] = c;
            ++n;
        } else if (n == 0 || m.kurz[n - 1] != ' ') {
            if (n < sizeof m.kurz)
                m.kurz[n] = ' ';
            ++n;
        }
    }
    m.laenge = n;
    return m;
}

enum class Rolle { Sonst, Kette, Bericht, Rpt, Baum };

/// The reading's way through a document: every markup but an end tag or an
/// empty element opens an element, an end tag closes the one open, an
/// entity runs to the next ';'. Notes the entries and accounts of the
/// reports it read, and where it ended them.
class Gang {
public:
    struct Element {
        int report;
        size_t von, bis;
        bool konto;
    };

    Gang(std::string_view text, const std::atomic<bool>* stop) : m_text(text), m_stop(stop) {}
    /// False when the reading refused the document, or when stopped.
    bool Read() { return Read(Rolle::Kette, 0); }
    int Report() const { return m_report; }
    std::vector<Element> elemente;   // in the order the reading ended them

private:
    bool AtEnd() const { return m_p >= m_text.size(); }
    bool Stopped()
    {
        if (m_p < m_blick)
            return false;
        m_blick = m_p + kStopSchritt;
        return m_stop && m_stop->load();
    }
    bool Read(Rolle rolle, int depth);

    std::string_view m_text;
    const std::atomic<bool>* m_stop;
    size_t m_p = 0;
    size_t m_blick = 0;
    int m_report = -1;
};

bool Gang::Read(Rolle rolle, int depth)
{
    if (depth >= kMaxDepth)
        return false;
    int members = 0;
    for (;;) {
        while (!AtEnd() && IsWhite(m_text[m_p]))
            ++m_p;
        if (AtEnd())
            return true;
        if (Stopped())
            return false;
        if (m_text[m_p] == '<') {
            const size_t von = m_p;
            const size_t gt = m_text.find('>', von + 1);
            if (gt == npos)
                return false;
            m_p = gt + 1;
            const Marke tag = MarkeOf(m_text.substr(von + 1, gt - von - 1));
            if (tag.ende)
                return true;
            Rolle kind = Rolle::Sonst;
            if (rolle == Rolle::Kette && members == 0)
                kind = tag.IsNoCase("BkToCstmrAcctRpt") ? Rolle::Bericht : Rolle::Kette;
            else if (rolle == Rolle::Bericht && tag.Is("Rpt"))
                kind = Rolle::Rpt;
            else if ((rolle == Rolle::Rpt && (tag.Is("Ntry") || tag.Is("Acct"))) ||
                     (rolle == Rolle::Baum && !tag.Is("Ntry")))
                kind = Rolle::Baum;
            ++members;
            if (kind == Rolle::Rpt)
                ++m_report;
            if (!tag.leer && !Read(kind, depth + 1))
                return false;
            if (kind == Rolle::Baum && rolle == Rolle::Rpt)
                elemente.push_back({m_report, von, m_p, tag.Is("Acct")});
            continue;
        }
        // A text up to the next tag; an entity to its ';'.
        while (!AtEnd() && m_text[m_p] != '<') {
            const size_t next = NextMarkup(m_text, m_p);
            if (next >= m_text.size() || m_text[next] == '<') {
                m_p = next;
                break;
            }
            const size_t semicolon = m_text.find(';', next + 1);
            if (semicolon == npos)
                return false;
            m_p = semicolon + 1;
        }
    }
}

// --- the tree of one entry, as the reading built it -------------------------------

/// An element as the reading made it: a member named by its tag text whose
/// value is empty, a text, or its members (a text after members made it a
/// text again, its members kept). Names and texts lie in one string.
class Baum {
public:
    static constexpr uint32_t kKein = UINT32_MAX;
    enum Art : uint8_t { kLeer, kText, kObjekt };

    /// Reads the element that begins \p text (the start tag and what the
    /// reading took into it); false when the reading goes wrong, past
    /// \p grenze bytes built, or stopped.
    bool Lesen(std::string_view text, size_t grenze, const std::atomic<bool>* stop)
    {
        m_text = text;
        m_grenze = grenze;
        m_stop = stop;
        const size_t gt = text.find('>');
        if (text.empty() || text[0] != '<' || gt == npos)
            return false;
        m_p = gt + 1;
        std::string_view name = Collapsed(text.substr(1, gt - 1));
        const bool leer = !name.empty() && name.back() == '/';
        if (leer)
            name.remove_suffix(1);
        const uint32_t wurzel = Neu(name);
        return wurzel != kKein && (leer || Read(wurzel, 0));
    }

    uint32_t Wurzel() const { return 0; }
    /// The last member named \p n exactly; kKein when none is.
    uint32_t Member(uint32_t k, std::string_view n) const
    {
        uint32_t found = kKein;
        if (k == kKein)
            return found;
        for (uint32_t c = m_knoten[k].erstes; c != kKein; c = m_knoten[c].naechstes)
            if (Name(c) == n)
                found = c;
        return found;
    }
    /// Member after member along "A/B/C".
    uint32_t Pfad(uint32_t k, std::string_view path) const
    {
        while (k != kKein && !path.empty()) {
            const size_t slash = path.find('/');
            k = Member(k, path.substr(0, slash));
            path = slash == npos ? std::string_view() : path.substr(slash + 1);
        }
        return k;
    }
    /// The first member whose name begins with \p prefix in any letter
    /// case; the element itself when none does.
    uint32_t ChildByPrefix(uint32_t k, std::string_view prefix) const
    {
        for (uint32_t c = m_knoten[k].erstes; c != kKein; c = m_knoten[c].naechstes) {
            const std::string_view name = Name(c);
            if (name.size() >= prefix.size() && CString(name.substr(0, prefix.size())).CompareNoCase(CString(prefix)) == 0)
                return c;
        }
        return k;
    }
    std::string_view Name(uint32_t k) const { return View(m_knoten[k].name, m_knoten[k].nameLaenge); }
    /// As the reading gave an element as text: its text, or its members as
    /// JSON; empty for none.
    CString ToString(uint32_t k) const
    {
        if (k == kKein)
            return CString();
        if (m_knoten[k].art != kObjekt)
            return CString(View(m_knoten[k].text, m_knoten[k].textLaenge));
        std::string out;
        Json(k, out);
        return CString(std::move(out));
    }
    CString Text(uint32_t k, std::string_view path) const { return ToString(Pfad(k, path)); }
    CString TextEither(uint32_t k, std::string_view path, std::string_view fallback) const
    {
        const CString t = Text(k, path);
        return t.IsEmpty() ? Text(k, fallback) : t;
    }
    /// The children of \p k in order.
    uint32_t Erstes(uint32_t k) const { return k == kKein ? kKein : m_knoten[k].erstes; }
    uint32_t Naechstes(uint32_t k) const { return m_knoten[k].naechstes; }

private:
    struct Knoten {
        uint32_t name = 0, nameLaenge = 0;
        uint32_t text = 0, textLaenge = 0;
        uint32_t erstes = kKein, letztes = kKein, naechstes = kKein;
        Art art = kLeer;
    };

    std::string_view View(uint32_t von, uint32_t laenge) const
    {
        return std::string_view(m_zeichen).substr(von, laenge);
    }
    /// \p raw with every run of white space made one blank, in m_tag.
    std::string_view Collapsed(std::string_view raw)
    {
        m_tag.clear();
        for (const char c : raw) {
            if (!IsWhite(c))
                m_tag += c;
            else if (m_tag.empty() || m_tag.back() != ' ')
                m_tag += ' ';
        }
        return m_tag;
    }
    bool Gross() const { return m_knoten.size() * sizeof(Knoten) + m_zeichen.size() > m_grenze; }
    uint32_t Neu(std::string_view name)
    {
        if (Gross() || m_zeichen.size() + name.size() >= kKein || m_knoten.size() + 1 >= kKein)
            return kKein;
        Knoten k;
        k.name = uint32_t(m_zeichen.size());
        k.nameLaenge = uint32_t(name.size());
        m_zeichen.append(name);
        m_knoten.push_back(k);
        return uint32_t(m_knoten.size() - 1);
    }
    /// A member of \p k: it holds members now, its text is gone.
    uint32_t AddMember(uint32_t k, std::string_view name)
    {
        const uint32_t c = Neu(name);
        if (c == kKein)
            return kKein;
        Knoten& parent = m_knoten[k];
        parent.art = kObjekt;
        parent.textLaenge = 0;
        if (parent.letztes == kKein)
            parent.erstes = c;
        else
            m_knoten[parent.letztes].naechstes = c;
        parent.letztes = c;
        return c;
    }
    /// More text of \p k: a text it is now, however it was before.
    bool AddText(uint32_t k, std::string_view text)
    {
        Knoten& knoten = m_knoten[k];
        if (knoten.textLaenge == 0) {
            knoten.text = uint32_t(m_zeichen.size());
        } else if (size_t(knoten.text) + knoten.textLaenge != m_zeichen.size()) {
            // Not at the end: moved there first.
            const std::string vorher(View(knoten.text, knoten.textLaenge));
            knoten.text = uint32_t(m_zeichen.size());
            m_zeichen += vorher;
        }
        m_zeichen.append(text);
        knoten.textLaenge += uint32_t(text.size());
        knoten.art = kText;
        return !Gross() && m_zeichen.size() < kKein;
    }
    void Json(uint32_t k, std::string& out) const
    {
        const Knoten& knoten = m_knoten[k];
        if (knoten.art == kText) {
            out += JsonQuote(std::string(View(knoten.text, knoten.textLaenge)).c_str()).str();
            return;
        }
        out += '{';
        for (uint32_t c = knoten.erstes; c != kKein; c = m_knoten[c].naechstes) {
            if (c != knoten.erstes)
                out += ',';
            out += JsonQuote(std::string(Name(c)).c_str()).str();
            out += ':';
            Json(c, out);
        }
        out += '}';
    }
    bool Read(uint32_t k, int depth);

    std::vector<Knoten> m_knoten;
    std::string m_zeichen;
    std::string m_tag;
    std::string m_segment;
    std::string_view m_text;
    size_t m_p = 0;
    size_t m_grenze = 0;
    size_t m_blick = 0;
    const std::atomic<bool>* m_stop = nullptr;
};

/// As the reading read the content of element \p k (kKein: one it did not
/// build) up to the end tag that closed it.
bool Baum::Read(uint32_t k, int depth)
{
    if (depth >= kMaxDepth)
        return false;
    for (;;) {
        while (m_p < m_text.size() && IsWhite(m_text[m_p]))
            ++m_p;
        if (m_p >= m_text.size())
            return true;
        if (m_p >= m_blick) {
            m_blick = m_p + kStopSchritt / 16;
            if (m_stop && m_stop->load())
                return false;
        }
        if (m_text[m_p] == '<') {
            const size_t gt = m_text.find('>', m_p + 1);
            if (gt == npos)
                return false;
            std::string_view tag = Collapsed(m_text.substr(m_p + 1, gt - m_p - 1));
            m_p = gt + 1;
            if (!tag.empty() && tag.front() == '/')
                return true;
            const bool leer = !tag.empty() && tag.back() == '/';
            if (leer)
                tag.remove_suffix(1);
            // In a tree every element is a member but another entry.
            uint32_t member = kKein;
            if (k != kKein && tag != "Ntry") {
                member = AddMember(k, tag);
                if (member == kKein)
                    return false;
            }
            if (!leer && !Read(member, depth + 1))
                return false;
            continue;
        }
        // A text up to the next tag, its entities read.
        m_segment.clear();
        while (m_p < m_text.size() && m_text[m_p] != '<') {
            const size_t next = NextMarkup(m_text, m_p);
            if (k != kKein)
                m_segment.append(m_text.substr(m_p, next - m_p));
            m_p = next;
            if (m_p >= m_text.size() || m_text[m_p] == '<')
                break;
            const size_t semicolon = m_text.find(';', m_p + 1);
            if (semicolon == npos)
                return false;
            CString name(m_text.substr(m_p + 1, semicolon - m_p - 1));
            name.MakeLower();
            m_p = semicolon + 1;
            if (k != kKein)
                m_segment += name == "quot" ? '"' : name == "apos" ? '\'' : name == "lt" ? '<' : name == "gt" ? '>'
                             : name == "amp"                                                          ? '&'
                                                                                                      : ' ';
        }
        if (k != kKein && !AddText(k, m_segment))
            return false;
    }
}

bool Betrag(const Baum& b, uint32_t amt, int32_t& out)
{
    CString text = b.ToString(amt);
    text.Trim();
    return ParseMt940Betrag(text, out, '.');
}

/// The record the reading made of entry \p ntry of the report of \p iban;
/// false for an amount it could not read.
bool AlterEintrag(const Baum& b, const CString& iban, XJsonValue& record)
{
    const uint32_t ntry = b.Wurzel();
    constexpr uint32_t kKein = Baum::kKein;
    const bool credit = b.Text(ntry, "CdtDbtInd").CompareNoCase("CRDT") == 0;
    const uint32_t amt = b.ChildByPrefix(ntry, "Amt");
    int32_t betrag = 0;
    if (!Betrag(b, amt, betrag))
        return false;
    const uint32_t tx = b.Pfad(ntry, "NtryDtls/TxDtls");
    std::string party = credit ? "Dbtr" : "Cdtr";
    const uint32_t parties = b.Member(tx, "RltdPties");
    const CString partyIban = b.Text(parties, party + "Acct/Id/IBAN");
    if (!partyIban.IsEmpty() && partyIban == iban)
        party = credit ? "Cdtr" : "Dbtr";
    const uint32_t who = b.Member(parties, party);
    const uint32_t agent = b.Pfad(tx, "RltdAgts/" + party + "Agt/FinInstnId");

    CString verwendung;
    for (uint32_t k = b.Erstes(b.Member(tx, "RmtInf")); k != kKein; k = b.Naechstes(k)) {
        if (b.Name(k) != "Ustrd")
            continue;
        const CString line = CollapseWhitespace(b.ToString(k));
        if (line.IsEmpty())
            continue;
        if (!verwendung.IsEmpty())
            verwendung += '\n';
        verwendung += line;
    }
    const CString code = b.Text(tx, "BkTxCd/Prtry/Cd");
    const int plus = code.Find('+');
    CString txid = b.Text(tx, "Refs/EndToEndId");
    txid.Remove(' ');
    int64_t gebuehren = 0;
    for (uint32_t k = b.Erstes(b.Member(tx, "Chrgs")); k != kKein; k = b.Naechstes(k)) {
        if (b.Name(k) != "Rcrd")
            continue;
        int32_t gebuehr = 0;
        if (!Betrag(b, b.ChildByPrefix(k, "Amt"), gebuehr) || gebuehren + gebuehr > INT32_MAX)
            return false;
        gebuehren += gebuehr;
    }
    record.SetMemberString("type", "umsatz");
    record.SetMemberString("indikator", b.Text(ntry, "CdtDbtInd"));
    record.SetMemberInt("betrag", credit ? betrag : -betrag);
    record.SetMemberString("waehrung", TagAttribute(CString(b.Name(amt)), "Ccy"));
    record.SetMemberBool("haben", credit);
    record.SetMemberString("datum", b.TextEither(ntry, "BookgDt/Dt", "BookgDt/DtTm").Left(10));
    record.SetMemberString("buchungtext", CollapseWhitespace(b.Text(ntry, "AddtlNtryInf")));
    record.SetMemberString("zahlerkto", b.Text(parties, party + "Acct/Id/IBAN"));
    record.SetMemberString("auftraggeber", CollapseWhitespace(b.TextEither(who, "Pty/Nm", "Nm")));
    record.SetMemberString("gid", b.TextEither(who, "Pty/Id/PrvtId/Othr/Id", "Id/PrvtId/Othr/Id"));
    record.SetMemberString("zahlerblz", b.TextEither(agent, "BICFI", "BIC"));
    record.SetMemberString("verwendung", verwendung);
    record.SetMemberInt("buchungcode", plus < 0 ? 0 : std::atoi(code.Mid(plus + 1)));
    record.SetMemberString("txid", txid);
    record.SetMemberString("mandatid", b.Text(tx, "Refs/MndtId"));
    if (gebuehren != 0)
        record.SetMemberInt("gebuehren", int32_t(gebuehren));
    return true;
}

/// What one entry's reading may build: some times its own bytes.
size_t Grenze(size_t bytes)
{
    return 16 * bytes + (size_t(64) << 10);
}

// --- read as ISO-8859-1 -------------------------------------------------------------

/// \p text as the versions that read ISO-8859-15 as the code page had it:
/// the letters of ISO-8859-15 that the code page holds elsewhere at the
/// bytes where ISO-8859-15 has them.
CString AlsLatin1(const CString& text)
{
    std::string out = text.str();
    for (char& c : out)
        c = char(Cp1252ToLatin9(static_cast<unsigned char>(c)));
    return CString(std::move(out));
}

/// The turnover \p u (its texts read from ISO-8859-15) as those versions
/// read it, without its earlier readings.
FinUmsatz AlsLatin1(const FinUmsatz& u)
{
    FinUmsatz alt = u;
    alt.frueher.reset();
    alt.bisher = alt.vorige = false;
    for (CString* text : {&alt.date, &alt.payerAccount, &alt.payerBankCode, &alt.currency, &alt.purpose,
                          &alt.bookingText, &alt.payerName, &alt.endToEndId, &alt.creditorId, &alt.mandateId})
        *text = AlsLatin1(*text);
    return alt;
}

/// Whether the reference \p name (between '&' and ';') stands for one of
/// the letters of ISO-8859-15 that the code page holds elsewhere.
bool IsLatin9Referenz(std::string_view name)
{
    for (const std::string_view letter : {"euro", "Scaron", "scaron", "Zcaron", "zcaron", "OElig", "oelig", "Yuml"})
        if (name == letter)
            return true;
    if (name.size() < 2 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    char* end = nullptr;
    const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (digits.empty() || *end != '\0')
        return false;
    const int byte = cp <= 0x10FFFF ? UnicodeToCp1252(char32_t(cp)) : -1;
    return byte >= 0 && IsLatin9Ziel(static_cast<unsigned char>(byte));
}

/// Whether an entry of ISO-8859-15 of bytes \p entry reads otherwise as
/// ISO-8859-1, and AlsLatin1 gives that reading: it holds a byte where
/// the two differ, and none of the letters that stand there in the code
/// page came from elsewhere (bytes of the code page's own, references).
bool Latin1Anders(std::string_view entry)
{
    bool anders = false;
    for (const char c : entry) {
        const auto u = static_cast<unsigned char>(c);
        if (IsLatin9Ziel(u))
            return false;
        anders = anders || IsLatin9Anders(u);
    }
    for (size_t at = entry.find('&'); anders && at != npos; at = entry.find('&', at + 1)) {
        const size_t semicolon = entry.find(';', at);
        if (semicolon != npos && IsLatin9Referenz(entry.substr(at + 1, semicolon - at - 1)))
            return false;
    }
    return anders;
}

}  // namespace

// --- CamtFrueher ----------------------------------------------------------------------

bool CamtFrueher::LiestAnders(std::string_view xml)
{
    const std::string_view text = BisNul(xml);
    // Before the root only the encoding counts: the reading put the
    // document below what stood there, and found it there.
    size_t root = 0;
    for (size_t at = text.find('<'); at != npos; at = text.find('<', at + 1))
        if (at + 1 < text.size() && text[at + 1] != '?' && text[at + 1] != '!') {
            root = at;
            break;
        }
    return SpanAnders(text.substr(root), KodierungAnders(text));
}

CamtFrueher::CamtFrueher(std::string_view xml, const std::atomic<bool>* stop) : m_text(BisNul(xml))
{
    if (!IsComplete(m_text, stop))
        return;
    m_utf8 = HasUtf8(m_text);
    m_anders = KodierungAnders(m_text);
    // The structure alone, the same in the code page as in UTF-8: what the
    // conversion changes is never a byte that marks it.
    Gang gang(m_text, stop);
    if (!gang.Read())
        return;
    // The entries of the last report alone were read; each with the
    // account of its report ended before it.
    size_t konto = npos;
    for (const Gang::Element& e : gang.elemente) {
        if (e.report != gang.Report())
            continue;
        if (e.konto) {
            konto = m_konten.size();
            m_konten.emplace_back().stelle = {e.von, e.bis, npos};
        } else {
            m_eintraege.push_back({e.von, e.bis, konto});
        }
    }
}

CamtFrueher::~CamtFrueher() = default;

bool CamtFrueher::GetEntry(size_t von, size_t bis, XJsonValue& record, const std::atomic<bool>* stop) const
{
    record.Clear();
    const auto e = std::lower_bound(m_eintraege.begin(), m_eintraege.end(), von,
                                    [](const Stelle& s, size_t v) { return s.von < v; });
    if (e == m_eintraege.end() || e->von != von || bis < von)
        return false;
    // In the code page, as the reading had it: converted where the page is
    // UTF-8, else where it stands.
    const auto lesbar = [this](const Stelle& s, std::string& puffer) {
        const std::string_view roh = m_text.substr(s.von, s.bis - s.von);
        if (!m_utf8)
            return roh;
        puffer = Utf8ToCp1252(roh);
        return std::string_view(puffer);
    };
    std::string puffer;
    const std::string_view text = lesbar(*e, puffer);
    if (!SpanAnders(text, Kodierung(m_anders)))
        return false;
    // The account of its report, read once.
    CString iban;
    if (e->acct != npos) {
        Konto& konto = m_konten[e->acct];
        if (!konto.gelesen) {
            std::string kontoPuffer;
            const std::string_view bytes = lesbar(konto.stelle, kontoPuffer);
            Baum b;
            konto.lesbar = b.Lesen(bytes, Grenze(bytes.size()), stop);
            konto.iban = konto.lesbar ? b.Text(b.Wurzel(), "Id/IBAN") : CString();
            konto.gelesen = !(stop && stop->load());
        }
        if (!konto.lesbar)
            return false;
        iban = konto.iban;
    }
    Baum b;
    return b.Lesen(text, Grenze(bis - von), stop) && AlterEintrag(b, iban, record);
}

void CamtFrueher::Lies(std::string_view dokument, const std::vector<const FinUmsatz*>& gesucht, const Gelesen& gelesen,
                       const std::atomic<bool>* stop, bool vorMarken)
{
    std::vector<std::pair<size_t, size_t>> places;
    if (gesucht.empty() || !CamtParser::GetEntryPlaces(dokument, places, stop))
        return;
    const bool latin9 = XmlReader::EncodingOf(dokument) == XmlReader::Encoding::Latin9;
    const std::string_view text = BisNul(dokument);
    const Kodierung kodierung = KodierungAnders(text);
    const bool utf8 = HasUtf8(text);
    std::unique_ptr<CamtFrueher> vorXml;
    for (size_t k = 0; k < gesucht.size(); ++k) {
        if (stop && stop->load())
            return;
        const FinUmsatz& u = *gesucht[k];
        if (u.camtEintrag < 0 || size_t(u.camtEintrag) >= places.size())
            continue;
        const auto [von, bis] = places[size_t(u.camtEintrag)];
        if (bis > text.size())
            continue;   // behind a zero byte: the reading before never came there
        const std::string_view eigen = text.substr(von, bis - von);
        // As the versions before the XML reader read it: the document's way
        // found once, where an entry may read otherwise.
        if (vorMarken && (SpanAnders(eigen, kodierung) || (utf8 && SpanAnders(Utf8ToCp1252(eigen), kodierung)))) {
            if (!vorXml)
                vorXml = std::make_unique<CamtFrueher>(dokument, stop);
            XJsonValue record;
            FinUmsatz alt;
            if (vorXml->GetEntry(von, bis, record, stop)) {
                CamtRecordToFinUmsatz(record, alt);
                // Another day or amount is another turnover.
                if (alt.amount == u.amount && alt.date == u.date)
                    gelesen(k, std::move(alt), Art::VorMarken);
            }
        }
        // As the versions that read ISO-8859-15 as ISO-8859-1 read it (and
        // otherwise too, where they read its texts otherwise: the reading
        // of every version before this one, and of those before the one
        // that read a structured remittance), and a batch by its last
        // transaction so.
        if (latin9 && Latin1Anders(eigen)) {
            const FinUmsatz* vorige = &u;
            for (const FinUmsatz* f = u.frueher.get(); f && (f->bisher || f->vorige); f = f->frueher.get())
                vorige = f;
            gelesen(k, AlsLatin1(*vorige), Art::Vorige);
            for (const FinUmsatz* f = vorige->frueher.get(); f; f = f->frueher.get())
                gelesen(k, AlsLatin1(*f), f->vorige ? Art::Vorige : Art::VorMarken);
        }
    }
}

bool CamtFrueher::HasLatin1Lesart(const std::vector<CString>& dokumente)
{
    return std::any_of(dokumente.begin(), dokumente.end(), [](const CString& d) { return HasLatin1Lesart(d.view()); });
}

bool CamtFrueher::HasLatin1Lesart(std::string_view text)
{
    return XmlReader::EncodingOf(text) == XmlReader::Encoding::Latin9 &&
           std::any_of(text.begin(), text.end(), [](char c) { return IsLatin9Anders(static_cast<unsigned char>(c)); });
}
