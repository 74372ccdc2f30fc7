#include "banking/UmsatzAbgleich.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "banking/CsvImportDef.h"

// --- the index ------------------------------------------------------------------

CUmsatzHash& CUmsatzHash::operator<<(std::string_view text)
{
    // Eight bytes at a time, then the length, so that "ab" "c" and "a" "bc"
    // differ.
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t wort;
        std::memcpy(&wort, text.data() + at, 8);
        Mischen(wort);
    }
    uint64_t rest = 0;
    if (at < text.size())
        std::memcpy(&rest, text.data() + at, text.size() - at);
    Mischen(rest);
    Mischen(text.size());
    return *this;
}

CUmsatzHash& CUmsatzHash::operator<<(uint64_t zahl)
{
    Mischen(zahl);
    return *this;
}

void CUmsatzHash::Mischen(uint64_t wort)
{
    m_h = (m_h ^ wort) * 0x9E3779B97F4A7C15ull;
    m_h ^= m_h >> 29;
}

void CUmsatzIndex::Add(uint64_t schluessel, size_t i)
{
    const auto e = uint32_t(m_neu.size());
    m_neu.push_back(uint32_t(i));
    m_weiter.push_back(kEnde);
    const auto [kette, neu] = m_ketten.try_emplace(schluessel, Kette{e, e});
    if (!neu) {
        if (kette->second.kopf == kEnde)
            kette->second.kopf = e;
        else
            m_weiter[kette->second.ende] = e;
        kette->second.ende = e;
    }
}

size_t CUmsatzIndex::Erster(uint64_t schluessel, const std::vector<bool>& bekannt,
                            const std::function<bool(size_t)>& passt)
{
    const auto gefunden = m_ketten.find(schluessel);
    if (gefunden == m_ketten.end())
        return npos;
    Kette& kette = gefunden->second;
    // Those known in front go once for all; one that only shares the hash
    // stays for the others.
    while (kette.kopf != kEnde && bekannt[m_neu[kette.kopf]])
        kette.kopf = m_weiter[kette.kopf];
    for (uint32_t e = kette.kopf; e != kEnde; e = m_weiter[e])
        if (!bekannt[m_neu[e]] && passt(m_neu[e]))
            return m_neu[e];
    return npos;
}

std::vector<size_t> CUmsatzIndex::Alle(uint64_t schluessel, const std::vector<bool>& bekannt,
                                       const std::function<bool(size_t)>& passt)
{
    std::vector<size_t> alle;
    const auto gefunden = m_ketten.find(schluessel);
    if (gefunden == m_ketten.end())
        return alle;
    for (uint32_t e = gefunden->second.kopf; e != kEnde; e = m_weiter[e])
        if (!bekannt[m_neu[e]] && passt(m_neu[e]))
            alle.push_back(m_neu[e]);
    return alle;
}

namespace {

// The new transactions (\p neue, \p bekannt those known) not known yet
// that have the day and amount of one of \p fruehere, an earlier version's
// stored transactions still without their new ones (\p tag gives one's).
template <typename Gespeichert, typename Neue, typename Tag>
std::vector<size_t> Offene(const std::vector<Gespeichert>& fruehere, const std::vector<bool>& bekannt,
                           const Neue& neue, Tag tag)
{
    std::unordered_set<uint64_t> tage;
    for (const Gespeichert& t : fruehere)
        tage.insert(tag(t));
    std::vector<size_t> offen;
    for (size_t i = 0; i < neue.size(); ++i)
        if (!bekannt[i] && tage.count(UmsatzSchluessel(neue[i])))
            offen.push_back(i);
    return offen;
}

// One reading's step: \p fruehere, an earlier version's stored transactions
// still without their new ones, take those \p kandidaten gives (the new
// ones not known yet whose lines the reading gives equal to a stored one,
// ascending), in groups of stored ones alike (\p schluessel, \p gleich):
// as many as there are in the group, unless more are read so that differ
// as today reads them (\p gleicheNeue), of which none is taken.
template <typename Gespeichert, typename Schluessel, typename Gleich, typename Kandidaten, typename GleicheNeue>
void Zuordnen(std::vector<Gespeichert>& fruehere, std::vector<bool>& bekannt, Schluessel schluessel, Gleich gleich,
              Kandidaten kandidaten, GleicheNeue gleicheNeue)
{
    std::unordered_map<uint64_t, std::vector<size_t>> nachSchluessel;
    for (size_t s = 0; s < fruehere.size(); ++s)
        nachSchluessel[schluessel(fruehere[s])].push_back(s);
    std::vector<bool> weg(fruehere.size(), false);
    std::vector<bool> gesehen(fruehere.size(), false);
    for (size_t s = 0; s < fruehere.size(); ++s) {
        if (gesehen[s])
            continue;
        std::vector<size_t> gruppe;
        for (const size_t g : nachSchluessel[schluessel(fruehere[s])])
            if (!gesehen[g] && gleich(fruehere[g], fruehere[s])) {
                gesehen[g] = true;
                gruppe.push_back(g);
            }
        std::vector<size_t> neue = kandidaten(fruehere[s]);
        neue.erase(std::unique(neue.begin(), neue.end()), neue.end());
        if (neue.empty())
            continue;
        const bool alike = std::all_of(neue.begin(), neue.end(), [&](size_t i) { return gleicheNeue(neue[0], i); });
        if (neue.size() > gruppe.size() && !alike)
            continue;
        for (size_t k = 0; k < neue.size() && k < gruppe.size(); ++k) {
            bekannt[neue[k]] = true;
            weg[gruppe[k]] = true;
        }
    }
    size_t ziel = 0;
    for (size_t s = 0; s < fruehere.size(); ++s) {
        if (weg[s])
            continue;
        if (ziel != s)
            fruehere[ziel] = std::move(fruehere[s]);
        ++ziel;
    }
    fruehere.resize(ziel);
}

}  // namespace

// --- file imports ---------------------------------------------------------------

bool CImportAbgleich::IsGleich(const CBankingItem& c, const CBankingItem& t)
{
    // A currency stored as a file wrote it ("Euro", "eur") is the one the
    // file's line names now.
    return c.m_betrag == t.m_betrag && c.m_datum.IsEqual(t.m_datum) && c.m_verwendung == t.m_verwendung &&
           c.m_name == t.m_name && c.m_buchungstext == t.m_buchungstext && c.m_bank == t.m_bank &&
           c.m_kontonummer == t.m_kontonummer &&
           (c.m_waehrung == t.m_waehrung || WaehrungsCode(c.m_waehrung) == WaehrungsCode(t.m_waehrung));
}

uint64_t CImportAbgleich::Schluessel(const CBankingItem& t)
{
    CUmsatzHash h;
    h << UmsatzSchluessel(t);
    if (IstWaehrungsCode(t.m_waehrung.view()))
        h << t.m_waehrung;
    else
        h << WaehrungsCode(t.m_waehrung);
    h << t.m_verwendung << t.m_name << t.m_buchungstext << t.m_bank << t.m_kontonummer;
    return h.Get();
}

CImportAbgleich::CImportAbgleich(const std::deque<CBankingItem>& neue) : m_neue(neue), m_bekannt(neue.size(), false)
{
}

void CImportAbgleich::Bauen()
{
    // Made at the first stored transaction of the file's days: an import
    // into an account that holds none needs neither.
    m_tage.reserve(m_neue.size());
    for (size_t i = 0; i < m_neue.size(); ++i) {
        m_index.Add(Schluessel(m_neue[i]), i);
        m_tage.insert(UmsatzSchluessel(m_neue[i]));
    }
}

bool CImportAbgleich::Gespeichert(const CBankingItem& t)
{
    if (m_tage.empty())
        Bauen();
    // No candidate of its day and amount: none is equal to it, and no
    // earlier reading of a line gives it.
    if (!m_tage.count(UmsatzSchluessel(t)))
        return false;
    const uint64_t schluessel = Schluessel(t);
    const size_t i = m_index.Erster(schluessel, m_bekannt, [&](size_t k) { return IsGleich(m_neue[k], t); });
    if (i != CUmsatzIndex::npos) {
        m_bekannt[i] = true;
        return true;
    }
    if (t.IsFruehereLesart())
        m_fruehere.push_back(Lies(t, schluessel));
    else if (m_mitSpalten)
        m_ohne.push_back(Lies(t, schluessel));
    return false;
}

CImportAbgleich::Vergleich CImportAbgleich::Lies(const CBankingItem& t, uint64_t schluessel)
{
    Vergleich v;
    v.schluessel = schluessel;
    v.id = t.GetId();
    v.datum = t.m_datum;
    v.betrag = t.m_betrag;
    v.von = m_texte.size();
    const CString code = IstWaehrungsCode(t.m_waehrung.view()) ? t.m_waehrung : WaehrungsCode(t.m_waehrung);
    const CString* const texte[kTexte] = {&t.m_verwendung, &t.m_name, &t.m_buchungstext, &t.m_bank, &t.m_kontonummer,
                                          &code};
    for (int k = 0; k < kTexte; ++k) {
        v.laenge[k] = uint32_t(texte[k]->GetLength());
        m_texte.append(texte[k]->view());
    }
    return v;
}

std::string_view CImportAbgleich::Text(const Vergleich& v, int k) const
{
    size_t von = v.von;
    for (int j = 0; j < k; ++j)
        von += v.laenge[j];
    return std::string_view(m_texte).substr(von, v.laenge[k]);
}

bool CImportAbgleich::IsGleich(const Vergleich& a, const Vergleich& b) const
{
    if (a.schluessel != b.schluessel || a.betrag != b.betrag || !a.datum.IsEqual(b.datum))
        return false;
    for (int k = 0; k < kTexte; ++k)
        if (a.laenge[k] != b.laenge[k] || Text(a, k) != Text(b, k))
            return false;
    return true;
}

std::vector<size_t> CImportAbgleich::GetOffene() const
{
    return Offene(m_fruehere, m_bekannt, m_neue,
                  [](const Vergleich& v) { return UmsatzSchluessel(v.datum, v.betrag); });
}

void CImportAbgleich::AddGelesen(size_t i, const CBankingItem& gelesen, int lesart)
{
    // A reading that gives the line as today's does was compared already.
    if (!IsGleich(gelesen, m_neue[i]))
        m_gelesen.push_back({lesart, i, Lies(gelesen, Schluessel(gelesen))});
}

void CImportAbgleich::AbgleichenGelesen()
{
    std::stable_sort(m_gelesen.begin(), m_gelesen.end(),
                     [](const Gelesen& a, const Gelesen& b) { return a.lesart < b.lesart; });
    // One reading after another: a stored transaction that an earlier one
    // gives is not taken by a later one's line.
    for (size_t von = 0; von < m_gelesen.size() && !m_fruehere.empty();) {
        size_t bis = von;
        CUmsatzIndex index;
        for (; bis < m_gelesen.size() && m_gelesen[bis].lesart == m_gelesen[von].lesart; ++bis)
            index.Add(m_gelesen[bis].t.schluessel, bis);
        // The index runs over the readings: one is passed with its line.
        std::vector<bool> vergeben(m_gelesen.size(), true);
        for (size_t k = von; k < bis; ++k)
            vergeben[k] = m_bekannt[m_gelesen[k].neu];
        const auto kandidaten = [&](const Vergleich& t) {
            std::vector<size_t> neue;
            const auto passt = [&](size_t r) { return !m_bekannt[m_gelesen[r].neu] && IsGleich(m_gelesen[r].t, t); };
            for (const size_t k : index.Alle(t.schluessel, vergeben, passt))
                neue.push_back(m_gelesen[k].neu);
            std::sort(neue.begin(), neue.end());
            return neue;
        };
        Zuordnen(
            m_fruehere, m_bekannt, [](const Vergleich& v) { return v.schluessel; },
            [this](const Vergleich& a, const Vergleich& b) { return IsGleich(a, b); }, kandidaten,
            [this](size_t a, size_t b) { return IsGleich(m_neue[a], m_neue[b]); });
        von = bis;
    }
    m_gelesen.clear();
    if (m_fruehere.empty() && m_ohne.empty())
        m_texte = std::string();
}

void CImportAbgleich::SetSpalten(const Spalten& spalten, const std::vector<CsvParteien>* parteien)
{
    m_mitSpalten = true;
    m_spalten = spalten;
    m_parteien = parteien && !parteien->empty() ? parteien : nullptr;
}

void CImportAbgleich::Gesehen(const CBankingItem& t)
{
    if (!m_mitSpalten)
        return;
    const DWORD id = t.GetId();
    const CString* const texte[kTexte - 1] = {&t.m_verwendung, &t.m_name, &t.m_buchungstext, &t.m_bank,
                                              &t.m_kontonummer};
    const auto frueher = [](DWORD a, DWORD b) { return b == 0 || a < b; };
    for (int k = 0; k < kTexte - 1; ++k) {
        Spur& spur = m_spur[k];
        if (!texte[k]->IsEmpty()) {
            if (frueher(id, spur.mit))
                spur.mit = id;
        } else if (frueher(id, spur.ohne[0])) {
            spur.ohne[1] = spur.ohne[0];
            spur.ohne[0] = id;
        } else if (frueher(id, spur.ohne[1])) {
            spur.ohne[1] = id;
        }
    }
}

void CImportAbgleich::AbgleichenSpalten()
{
    if (!m_mitSpalten)
        return;
    // Those of earlier versions that no earlier reading gave join the others.
    m_ohne.insert(m_ohne.end(), m_fruehere.begin(), m_fruehere.end());
    m_fruehere = std::vector<Vergleich>();
    if (m_ohne.empty()) {
        m_texte = std::string();
        return;
    }
    enum { VERWENDUNG = 0, NAME = 1, BUCHUNGSTEXT = 2, BANK = 3, KONTONUMMER = 4, CODE = 5 };
    const bool liest[kTexte - 1] = {m_spalten.verwendung, m_spalten.name, m_spalten.buchungstext, m_spalten.bank,
                                    m_spalten.kontonummer};
    // Whether text \p k of a stored transaction, empty, is unknown: the
    // account's lines show a reading without its column that stored it.
    const auto unbekannt = [this](const Vergleich& v, int k) {
        const Spur& spur = m_spur[k];
        const auto frueher = [](DWORD a, DWORD b) { return b == 0 || a < b; };
        return v.id != 0 && spur.ohne[1] != 0 && frueher(spur.ohne[1], spur.mit) && frueher(v.id, spur.mit);
    };
    // Which texts a stored transaction has that the file's reading reads
    // too: those the candidates must agree in.
    const auto maske = [&](const Vergleich& v) {
        unsigned m = 0;
        for (int k = 0; k < kTexte - 1; ++k)
            if (liest[k] && (v.laenge[k] > 0 || !unbekannt(v, k)))
                m |= 1u << k;
        return m;
    };
    const auto neuText = [this](size_t i, int k) -> std::string_view {
        const CBankingItem& c = m_neue[i];
        const CString* const texte[kTexte - 1] = {&c.m_verwendung, &c.m_name, &c.m_buchungstext, &c.m_bank,
                                                  &c.m_kontonummer};
        return texte[k]->view();
    };
    const auto neuCode = [this](size_t i) {
        const CString& w = m_neue[i].m_waehrung;
        return IstWaehrungsCode(w.view()) ? w : WaehrungsCode(w);
    };
    // The key of a stored transaction or a candidate under a mask: day,
    // amount, the currency's code and the texts of the mask, the name among
    // them as \p name gives it.
    const auto schluessel = [](unsigned m, uint64_t tag, std::string_view code, const auto& text,
                               std::string_view name) {
        CUmsatzHash h;
        h << uint64_t(m) << tag << code;
        for (int k = 0; k < kTexte - 1; ++k)
            if ((m & (1u << k)) != 0)
                h << (k == NAME ? name : text(k));
        return h.Get();
    };
    // A stored transaction as this pass sees it: the texts it compares and
    // their key. Those alike so form one group, which takes its candidates
    // together: stored ones that differ only in a text the file does not
    // read answer the same lines.
    std::vector<uint64_t> tage;
    std::vector<unsigned> masken;
    for (Vergleich& v : m_ohne) {
        const auto text = [&](int k) { return Text(v, k); };
        v.maske = maske(v);
        v.gesehen = schluessel(v.maske, UmsatzSchluessel(v.datum, v.betrag), Text(v, CODE), text, Text(v, NAME));
        tage.push_back(UmsatzSchluessel(v.datum, v.betrag));
        masken.push_back(v.maske);
    }
    std::sort(tage.begin(), tage.end());
    tage.erase(std::unique(tage.begin(), tage.end()), tage.end());
    std::sort(masken.begin(), masken.end());
    masken.erase(std::unique(masken.begin(), masken.end()), masken.end());
    // The candidates not known yet of those days and amounts, under each
    // mask a stored one has; under a mask with the name once by each of the
    // names the line has (its name, its payer, its payee).
    CUmsatzIndex index;
    for (size_t i = 0; i < m_neue.size(); ++i) {
        const uint64_t tag = UmsatzSchluessel(m_neue[i]);
        if (m_bekannt[i] || !std::binary_search(tage.begin(), tage.end(), tag))
            continue;
        const CString code = neuCode(i);
        const auto text = [&](int k) { return neuText(i, k); };
        std::string_view namen[3] = {m_neue[i].m_name.view()};
        size_t anzahl = 1;
        if (m_parteien && i < m_parteien->size())
            for (const CString* p : {&(*m_parteien)[i].zahler, &(*m_parteien)[i].empfaenger})
                if (!p->IsEmpty() && std::find(namen, namen + anzahl, p->view()) == namen + anzahl)
                    namen[anzahl++] = p->view();
        for (const unsigned m : masken) {
            if ((m & (1u << NAME)) == 0) {
                index.Add(schluessel(m, tag, code.view(), text, {}), i);
                continue;
            }
            for (size_t n = 0; n < anzahl; ++n)
                index.Add(schluessel(m, tag, code.view(), text, namen[n]), i);
        }
    }
    const auto passt = [&](const Vergleich& v, size_t i) {
        const CBankingItem& c = m_neue[i];
        if (c.m_betrag != v.betrag || !c.m_datum.IsEqual(v.datum) || neuCode(i).view() != Text(v, CODE))
            return false;
        for (int k = 0; k < kTexte - 1; ++k) {
            if ((v.maske & (1u << k)) == 0)
                continue;
            const std::string_view t = Text(v, k);
            if (t == neuText(i, k))
                continue;
            if (k != NAME || t.empty() || !m_parteien || i >= m_parteien->size())
                return false;
            const CsvParteien& p = (*m_parteien)[i];
            if (t != p.zahler.view() && t != p.empfaenger.view())
                return false;
        }
        return true;
    };
    const auto gleichGesehen = [&](const Vergleich& a, const Vergleich& b) {
        if (a.gesehen != b.gesehen || a.maske != b.maske || a.betrag != b.betrag || !a.datum.IsEqual(b.datum) ||
            Text(a, CODE) != Text(b, CODE))
            return false;
        for (int k = 0; k < kTexte - 1; ++k)
            if ((a.maske & (1u << k)) != 0 && Text(a, k) != Text(b, k))
                return false;
        return true;
    };
    const auto kandidaten = [&](const Vergleich& v) {
        std::vector<size_t> neue = index.Alle(v.gesehen, m_bekannt, [&](size_t i) { return passt(v, i); });
        std::sort(neue.begin(), neue.end());
        return neue;
    };
    Zuordnen(
        m_ohne, m_bekannt, [](const Vergleich& v) { return v.gesehen; }, gleichGesehen, kandidaten,
        [this](size_t a, size_t b) { return IsGleich(m_neue[a], m_neue[b]); });
    m_ohne = std::vector<Vergleich>();
    m_texte = std::string();
}

// --- FinTS fetches --------------------------------------------------------------

namespace {

// What the comparison looks at of a fetched turnover.
struct FinVergleich {
    uint64_t konto = 0;                // day, amount and the other party's account
    std::string_view endToEnd;         // empty for none
    std::string_view purpose, payerName;   // as delivered
    std::string_view name, verwendung;     // as stored
};

constexpr std::string_view kKeine = "NOTPROVIDED";

std::string_view EndToEnd(std::string_view id)
{
    // SEPA's word for "none given": two payments of one payer, day and
    // amount that both carry it are still two.
    if (id.size() == kKeine.size() &&
        std::equal(id.begin(), id.end(), kKeine.begin(), [](char a, char b) { return (a & ~0x20) == b; }))
        return std::string_view();
    return id;
}

uint64_t KontoSchluessel(const CDatum& datum, int32_t betrag, std::string_view konto)
{
    CUmsatzHash h;
    h << UmsatzSchluessel(datum, betrag) << konto;
    return h.Get();
}

FinVergleich LiesFin(const FinUmsatz& u, const CBankingItem& neu)
{
    FinVergleich v;
    v.konto = KontoSchluessel(neu.m_datum, u.amount, u.payerAccount.view());
    v.endToEnd = EndToEnd(u.endToEndId.view());
    v.purpose = u.purpose.view();
    v.payerName = u.payerName.view();
    v.name = neu.m_name.view();
    v.verwendung = neu.m_verwendung.view();
    return v;
}

uint64_t IdSchluessel(uint64_t konto, std::string_view id)
{
    CUmsatzHash h;
    h << konto << id;
    return h.Get();
}

uint64_t TextSchluessel(uint64_t konto, std::string_view a, std::string_view b)
{
    CUmsatzHash h;
    h << konto << a << b;
    return h.Get();
}

// By what an earlier version's stored transaction waits for an earlier
// reading of a fetched turnover beside its day, amount and account: its
// end-to-end id, or its purpose and name as the comparison takes them (as
// delivered where it is marked so); those with an id apart, as a reading
// with one is compared with them by the id alone.
enum class WartetNach : uint64_t { Id = 1, TextOhneId, TextMitId };

uint64_t WartetSchluessel(WartetNach nach, uint64_t konto, std::string_view a, std::string_view b = {},
                          bool roh = false)
{
    CUmsatzHash h;
    h << uint64_t(nach) << konto << a << b << uint64_t(roh);
    return h.Get();
}

}  // namespace

CFinAbgleich::Sicht CFinAbgleich::Sicht::Von(const CBankingItem& t)
{
    Sicht s;
    s.datum = t.m_datum;
    s.betrag = t.m_betrag;
    s.lesart = t.m_lesart;
    s.roh = t.GetFlag(CBankingItem::FLAG_ROHVERGLEICH);
    // Dated by its value date, it comes again by the day the bank booked
    // it; stored before that day was noted, by its date, as then.
    CDatum tag;
    switch (t.GetBuchungstag(tag)) {
    case CBankingItem::Buchungstag::Bekannt: s.gebucht = tag; break;
    case CBankingItem::Buchungstag::Unbekannt: break;
    case CBankingItem::Buchungstag::Ohne: s.gebucht = t.m_datum; break;
    }
    s.konto = t.m_kontonummer.view();
    s.endToEnd = t.m_endToEndId.view();
    s.verwendung = t.m_verwendung.view();
    s.name = t.m_name.view();
    return s;
}

// The fetched turnovers (or what earlier readings made of them) by the ways
// a stored transaction may be one of them. The indices are made at the
// first search, those by the texts as delivered only for a stored
// transaction marked so, those that leave out the turnovers with an
// end-to-end id only where some have one.
struct CFinAbgleich::Indizes {
    std::vector<FinVergleich> vergleich;   // the entries, by the number Add gives
    std::vector<size_t> neu;               // the fetched turnover each is
    CUmsatzIndex nachId;                   // those with an end-to-end id, by it
    CUmsatzIndex nachText, nachTextOhneId; // by purpose and name as stored
    CUmsatzIndex roh, rohOhneId;           // by purpose and name as delivered
    bool gebaut = false, rohGebaut = false, mitId = false;

    void Add(size_t i, const FinVergleich& v)
    {
        vergleich.push_back(v);
        neu.push_back(i);
        mitId = mitId || !v.endToEnd.empty();
    }

    void Bauen(bool alsGeliefert)
    {
        bool& fertig = alsGeliefert ? rohGebaut : gebaut;
        if (fertig)
            return;
        fertig = true;
        CUmsatzIndex& alle = alsGeliefert ? roh : nachText;
        CUmsatzIndex& ohneId = alsGeliefert ? rohOhneId : nachTextOhneId;
        for (size_t k = 0; k < vergleich.size(); ++k) {
            const FinVergleich& v = vergleich[k];
            const uint64_t text = alsGeliefert ? TextSchluessel(v.konto, v.purpose, v.payerName)
                                               : TextSchluessel(v.konto, v.verwendung, v.name);
            alle.Add(text, k);
            if (!mitId)
                continue;
            if (v.endToEnd.empty())
                ohneId.Add(text, k);
            else if (!alsGeliefert)
                nachId.Add(IdSchluessel(v.konto, v.endToEnd), k);
        }
    }

    static bool Passt(const FinVergleich& v, const Sicht& t, uint64_t konto)
    {
        if (v.konto != konto)
            return false;
        const std::string_view id = EndToEnd(t.endToEnd);
        if (!id.empty() && !v.endToEnd.empty())
            return id == v.endToEnd;
        if (t.roh)
            return v.purpose == t.verwendung && v.payerName == t.name;
        return v.name == t.name && v.verwendung == t.verwendung;
    }

    /// All entries not \p vergeben that \p t is and \p offen lets through,
    /// as Suche finds them, ascending.
    std::vector<size_t> Alle(const Sicht& t, const std::vector<bool>& vergeben,
                             const std::function<bool(size_t)>& offen)
    {
        Bauen(false);
        Bauen(t.roh);
        const uint64_t konto = KontoSchluessel(t.datum, t.betrag, t.konto);
        const auto passt = [&](size_t k) { return offen(k) && Passt(vergleich[k], t, konto); };
        const uint64_t text = TextSchluessel(konto, t.verwendung, t.name);
        const std::string_view id = EndToEnd(t.endToEnd);
        if (id.empty() || !mitId)
            return (t.roh ? roh : nachText).Alle(text, vergeben, passt);
        std::vector<size_t> alle = nachId.Alle(IdSchluessel(konto, id), vergeben, passt);
        const std::vector<size_t> ohneId = (t.roh ? rohOhneId : nachTextOhneId).Alle(text, vergeben, passt);
        alle.insert(alle.end(), ohneId.begin(), ohneId.end());
        std::sort(alle.begin(), alle.end());
        return alle;
    }

    static bool Gleich(const FinVergleich& a, const FinVergleich& b)
    {
        return a.konto == b.konto && a.endToEnd == b.endToEnd && a.purpose == b.purpose &&
               a.payerName == b.payerName && a.name == b.name && a.verwendung == b.verwendung;
    }

    /// The first entry not \p vergeben that \p t is: by its id where it
    /// has one, else (or, with one, among those without) by its texts.
    size_t Suche(const Sicht& t, const std::vector<bool>& vergeben)
    {
        // Compared as delivered or as stored: the stored texts are the key
        // either way.
        Bauen(false);
        Bauen(t.roh);
        const uint64_t konto = KontoSchluessel(t.datum, t.betrag, t.konto);
        const auto passt = [&](size_t k) { return Passt(vergleich[k], t, konto); };
        const uint64_t text = TextSchluessel(konto, t.verwendung, t.name);
        const std::string_view id = EndToEnd(t.endToEnd);
        if (id.empty() || !mitId)
            return (t.roh ? roh : nachText).Erster(text, vergeben, passt);
        // The first in the order fetched, by either way.
        const size_t a = nachId.Erster(IdSchluessel(konto, id), vergeben, passt);
        const size_t b = (t.roh ? rohOhneId : nachTextOhneId).Erster(text, vergeben, passt);
        return std::min(a, b);
    }
};

bool CFinAbgleich::IsGleich(const FinUmsatz& u, const CBankingItem& neu, const CBankingItem& t)
{
    return u.kind == 2 && !u.date.IsEmpty() &&
           Indizes::Passt(LiesFin(u, neu), Sicht::Von(t),
                          KontoSchluessel(t.m_datum, t.m_betrag, t.m_kontonummer.view()));
}

CFinAbgleich::CFinAbgleich(const std::vector<const FinUmsatz*>& umsaetze, const std::vector<CBankingItem>& neue)
    : m_neue(neue), m_bekannt(neue.size(), false), m_index(std::make_unique<Indizes>())
{
    m_index->vergleich.reserve(neue.size());
    for (size_t i = 0; i < neue.size(); ++i)
        m_index->Add(i, LiesFin(*umsaetze[i], neue[i]));
}

CFinAbgleich::~CFinAbgleich() = default;

bool CFinAbgleich::IsTag(const CDatum& datum, int32_t betrag)
{
    if (m_tage.empty())
        for (const CBankingItem& n : m_neue)
            m_tage.insert(UmsatzSchluessel(n));
    return m_tage.count(UmsatzSchluessel(datum, betrag)) > 0;
}

bool CFinAbgleich::Gespeichert(const CBankingItem& t)
{
    // The index's entries are the fetched turnovers, in order.
    const Sicht sicht = Sicht::Von(t);
    const size_t i = m_index->Suche(sicht, m_bekannt);
    if (i != CUmsatzIndex::npos) {
        m_bekannt[i] = true;
        return true;
    }
    // Without a fetched turnover of its day and amount, no later pass
    // finds it one.
    if (!IsTag(t.m_datum, t.m_betrag))
        return false;
    if (t.IsFruehereLesart(m_fruehereBis)) {
        Satz s;
        s.datum = sicht.datum;
        s.betrag = sicht.betrag;
        s.lesart = sicht.lesart;
        s.roh = sicht.roh;
        s.gebucht = sicht.gebucht;
        s.von = m_texte.size();
        const std::string_view texte[4] = {sicht.konto, sicht.endToEnd, sicht.verwendung, sicht.name};
        for (int k = 0; k < 4; ++k) {
            s.laenge[k] = uint32_t(texte[k].size());
            m_texte.append(texte[k]);
        }
        m_fruehere.push_back(s);
        return false;
    }
    if (!Gefragt(sicht.gebucht))
        return false;
    m_ohne.push_back(LiesAehnlich(UmsatzSchluessel(t), sicht.konto, EndToEnd(sicht.endToEnd), sicht.verwendung,
                                  sicht.name));
    return false;
}

CFinAbgleich::Sicht CFinAbgleich::Lies(const Satz& s) const
{
    Sicht sicht;
    sicht.datum = s.datum;
    sicht.betrag = s.betrag;
    sicht.lesart = s.lesart;
    sicht.roh = s.roh;
    sicht.gebucht = s.gebucht;
    std::string_view* const texte[4] = {&sicht.konto, &sicht.endToEnd, &sicht.verwendung, &sicht.name};
    size_t von = s.von;
    for (int k = 0; k < 4; ++k) {
        *texte[k] = std::string_view(m_texte).substr(von, s.laenge[k]);
        von += s.laenge[k];
    }
    return sicht;
}

bool CFinAbgleich::Gefragt(const CDatum& gebucht) const
{
    // The bank sends again what it booked from the first day asked for on;
    // where the day it booked it is not known, that it came again cannot
    // be told.
    return !m_ab.IsSet() || (gebucht.IsSet() && !(gebucht < m_ab));
}

bool CFinAbgleich::HasFruehere(int32_t lesart) const
{
    return std::any_of(m_fruehere.begin(), m_fruehere.end(), [lesart](const Satz& s) { return s.lesart < lesart; });
}

std::vector<size_t> CFinAbgleich::GetOffene() const
{
    return Offene(m_fruehere, m_bekannt, m_neue, [](const Satz& s) { return UmsatzSchluessel(s.datum, s.betrag); });
}

std::pair<const CFinAbgleich::Wartend*, const CFinAbgleich::Wartend*> CFinAbgleich::Wartende(uint64_t schluessel)
{
    if (!m_wartetGebaut) {
        m_wartetGebaut = true;
        // Two or three keys each: room for them at once, not grown.
        size_t anzahl = 0;
        for (const Satz& s : m_fruehere)
            anzahl += EndToEnd(Lies(s).endToEnd).empty() ? 2 : 3;
        m_wartet.reserve(anzahl);
        for (size_t k = 0; k < m_fruehere.size(); ++k) {
            const Sicht t = Lies(m_fruehere[k]);
            const uint64_t konto = KontoSchluessel(t.datum, t.betrag, t.konto);
            const std::string_view id = EndToEnd(t.endToEnd);
            const auto add = [&](uint64_t s) { m_wartet.push_back({s, uint32_t(k), t.lesart}); };
            add(konto);
            if (!id.empty())
                add(WartetSchluessel(WartetNach::Id, konto, id));
            add(WartetSchluessel(id.empty() ? WartetNach::TextOhneId : WartetNach::TextMitId, konto, t.verwendung,
                                 t.name, t.roh));
        }
        std::sort(m_wartet.begin(), m_wartet.end(), [](const Wartend& a, const Wartend& b) {
            return a.schluessel != b.schluessel ? a.schluessel < b.schluessel
                   : a.lesart != b.lesart       ? a.lesart < b.lesart
                                                : a.satz < b.satz;
        });
    }
    const Wartend* const anfang = m_wartet.data();
    return std::equal_range(anfang, anfang + m_wartet.size(), Wartend{schluessel, 0, 0},
                            [](const Wartend& a, const Wartend& b) { return a.schluessel < b.schluessel; });
}

bool CFinAbgleich::Wartet(const FinUmsatz& u, int32_t bis)
{
    // The day as FinUmsatzToBankingItem stores it.
    CDatum d;
    if (d.Parse(u.date.GetString()))
        d = d.GetClamped();
    // The first of them is of the lowest reading mark.
    const auto [von, ende] = Wartende(KontoSchluessel(d, u.amount, u.payerAccount.view()));
    return von != ende && von->lesart < bis;
}

void CFinAbgleich::AddGelesen(size_t i, const FinUmsatz& u, const CBankingItem& neu, int lesart, int32_t bis)
{
    // A reading that gives the turnover as today's does was compared
    // already; one that no stored one waiting for it is equal to is none
    // of them. Those it may be equal to are looked up by what is compared,
    // not walked: a page of thousands of entries of one day, amount and
    // account waits for as many readings.
    const FinVergleich v = LiesFin(u, neu);
    if (Indizes::Gleich(v, m_index->vergleich[i]))
        return;
    const auto wartet = [&](uint64_t schluessel) {
        const auto [von, ende] = Wartende(schluessel);
        for (const Wartend* w = von; w != ende && w->lesart < bis; ++w) {
            ++m_verglichen;
            if (Indizes::Passt(v, Lies(m_fruehere[w->satz]), v.konto))
                return true;
        }
        return false;
    };
    const auto nachTexten = [&](WartetNach nach) {
        return wartet(WartetSchluessel(nach, v.konto, v.verwendung, v.name)) ||
               wartet(WartetSchluessel(nach, v.konto, v.purpose, v.payerName, true));
    };
    // With an id, by the id, and by the texts those without one.
    const bool gleich = v.endToEnd.empty()
                            ? nachTexten(WartetNach::TextOhneId) || nachTexten(WartetNach::TextMitId)
                            : wartet(WartetSchluessel(WartetNach::Id, v.konto, v.endToEnd)) ||
                                  nachTexten(WartetNach::TextOhneId);
    if (!gleich)
        return;
    Gelesen g{lesart, bis, i, v.konto, m_gelesenTexte.size(), {}};
    const std::string_view texte[5] = {v.endToEnd, v.purpose, v.payerName, v.name, v.verwendung};
    for (int k = 0; k < 5; ++k) {
        g.laenge[k] = uint32_t(texte[k].size());
        m_gelesenTexte.append(texte[k]);
    }
    m_gelesen.push_back(g);
}

void CFinAbgleich::AbgleichenGelesen()
{
    std::vector<const Gelesen*> reihe;
    for (const Gelesen& g : m_gelesen)
        reihe.push_back(&g);
    std::stable_sort(reihe.begin(), reihe.end(), [](const Gelesen* a, const Gelesen* b) { return a->lesart < b->lesart; });
    // What is compared of a reading, its texts borrowed from m_gelesenTexte.
    const auto vergleich = [this](const Gelesen& g) {
        std::string_view texte[5];
        size_t von = g.von;
        for (int k = 0; k < 5; ++k) {
            texte[k] = std::string_view(m_gelesenTexte).substr(von, g.laenge[k]);
            von += g.laenge[k];
        }
        FinVergleich v;
        v.konto = g.konto;
        v.endToEnd = texte[0];
        v.purpose = texte[1];
        v.payerName = texte[2];
        v.name = texte[3];
        v.verwendung = texte[4];
        return v;
    };
    // Stored transactions alike: what the comparison looks at of them.
    const auto schluessel = [this](const Satz& s) {
        const Sicht t = Lies(s);
        CUmsatzHash h;
        h << KontoSchluessel(t.datum, t.betrag, t.konto) << EndToEnd(t.endToEnd) << t.verwendung << t.name
          << uint64_t(t.roh);
        return h.Get();
    };
    const auto gleich = [this](const Satz& x, const Satz& y) {
        const Sicht a = Lies(x), b = Lies(y);
        return a.datum.IsEqual(b.datum) && a.betrag == b.betrag && a.konto == b.konto &&
               EndToEnd(a.endToEnd) == EndToEnd(b.endToEnd) && a.verwendung == b.verwendung && a.name == b.name &&
               a.roh == b.roh;
    };
    // As CImportAbgleich::AbgleichenGelesen.
    for (size_t von = 0; von < reihe.size() && !m_fruehere.empty() && !Stopped();) {
        size_t bis = von;
        Indizes index;
        for (; bis < reihe.size() && reihe[bis]->lesart == reihe[von]->lesart; ++bis)
            index.Add(reihe[bis]->neu, vergleich(*reihe[bis]));
        std::vector<bool> vergeben(index.neu.size());
        for (size_t k = 0; k < index.neu.size(); ++k)
            vergeben[k] = m_bekannt[index.neu[k]];
        // Only of a reading of the version that stored it.
        const auto kandidaten = [&](const Satz& s) {
            const Sicht t = Lies(s);
            std::vector<size_t> neue;
            const auto passt = [&](size_t k) { return !m_bekannt[index.neu[k]] && t.lesart < reihe[von + k]->bis; };
            for (const size_t k : index.Alle(t, vergeben, passt))
                neue.push_back(index.neu[k]);
            std::sort(neue.begin(), neue.end());
            return neue;
        };
        Zuordnen(m_fruehere, m_bekannt, schluessel, gleich, kandidaten, [this](size_t a, size_t b) {
            return Indizes::Gleich(m_index->vergleich[a], m_index->vergleich[b]);
        });
        von = bis;
    }
    m_gelesen = std::vector<Gelesen>();
    m_gelesenTexte = std::string();
    // Those taken are gone from m_fruehere: what waited is to be found anew.
    m_wartet = std::vector<Wartend>();
    m_wartetGebaut = false;
}

// --- the second pass of a FinTS fetch -------------------------------------------

namespace {

// The SEPA fields a bank writes into a purpose, as the second pass reads
// them.
constexpr std::string_view kSepaFelder[] = {"EREF+", "KREF+", "MREF+", "CRED+", "DEBT+", "SVWZ+", "ABWA+", "ABWE+",
                                            "ABWS+", "IBAN+", "BIC+",  "PURP+", "COAM+", "OAMT+", "CAMT+", "SQTP+"};

// The letters of Windows-1252 above 0x7F as the second pass reads them:
// the umlauts and ß spelt out, the others as their base letter, in
// capitals; the euro sign as "EUR", as MT940, which has none, writes it.
// Empty for a byte that is none of them.
constexpr std::string_view Buchstabe(unsigned char c)
{
    switch (c) {
    case 0x80: return "EUR";             // €
    case 0xC4: case 0xE4: return "AE";   // Ä ä
    case 0xD6: case 0xF6: return "OE";   // Ö ö
    case 0xDC: case 0xFC: return "UE";   // Ü ü
    case 0xDF: return "SS";              // ß
    case 0xC6: case 0xE6: return "AE";   // Æ æ
    case 0x8C: case 0x9C: return "OE";   // Œ œ
    case 0xDE: case 0xFE: return "TH";   // Þ þ
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5:
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE5: return "A";
    case 0xC7: case 0xE7: return "C";
    case 0xD0: case 0xF0: return "D";
    case 0xC8: case 0xC9: case 0xCA: case 0xCB:
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return "E";
    case 0x83: return "F";               // ƒ
    case 0xCC: case 0xCD: case 0xCE: case 0xCF:
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return "I";
    case 0xD1: case 0xF1: return "N";
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD8:
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF8: return "O";
    case 0x8A: case 0x9A: return "S";    // Š š
    case 0xD9: case 0xDA: case 0xDB:
    case 0xF9: case 0xFA: case 0xFB: return "U";
    case 0xDD: case 0xFD: case 0x9F: case 0xFF: return "Y";
    case 0x8E: case 0x9E: return "Z";    // Ž ž
    default: return {};
    }
}

// The SEPA fields of a purpose read by CFinAbgleich::Angeglichen
// (\p text), each with its key, sorted, each once, the EREF one apart;
// text before the first field belongs to "SVWZ+" and is given so in
// \p vorn. A field the bank broke anywhere, even inside its key, is the
// field, as the blanks and line ends are gone.
void SepaFelder(std::string_view text, std::vector<std::string_view>& felder, std::string& eref, std::string& vorn)
{
    std::string_view feld = "SVWZ+";
    size_t von = 0, feldVon = 0;
    bool erstes = true;
    const auto ende = [&](size_t bis) {
        const std::string_view wert = text.substr(von, bis - von);
        if (wert.empty() || wert == kKeine)
            return;
        if (feld == "EREF+") {
            eref += (eref.empty() ? "" : "\n") + std::string(wert);
        } else if (erstes) {
            vorn = "SVWZ+";
            vorn += wert;
            felder.push_back(vorn);
        } else {
            felder.push_back(text.substr(feldVon, bis - feldVon));
        }
    };
    // Every key ends in "+": found from there, the one that begins first.
    for (size_t plus = text.find('+'); plus != std::string_view::npos; plus = text.find('+', plus + 1)) {
        for (const std::string_view f : kSepaFelder) {
            if (plus + 1 < f.size() || plus + 1 - f.size() < von || text.substr(plus + 1 - f.size(), f.size()) != f)
                continue;
            const size_t i = plus + 1 - f.size();
            ende(i);
            erstes = false;
            feld = f;
            feldVon = i;
            von = plus + 1;
            break;
        }
    }
    ende(text.size());
    std::sort(felder.begin(), felder.end());
    felder.erase(std::unique(felder.begin(), felder.end()), felder.end());
}

// Whether \p ref (\p n letters and digits, the letters in capitals) is a
// creditor's reference: "RF", two check digits that hold for the rest, and
// one to 21 letters or digits: the rest, then "RF" and the check digits,
// letters as 10 to 35, is 1 modulo 97.
bool IsReferenz(const char* ref, size_t n)
{
    if (n < 5 || n > 25 || ref[0] != 'R' || ref[1] != 'F' || ref[2] < '0' || ref[2] > '9' || ref[3] < '0' ||
        ref[3] > '9')
        return false;
    unsigned rest = 0;
    for (size_t k = 0; k < n; ++k) {
        const char c = ref[(k + 4) % n];
        rest = c <= '9' ? (rest * 10 + unsigned(c - '0')) % 97 : (rest * 100 + unsigned(c - 'A' + 10)) % 97;
    }
    return rest == 1;
}

bool IsZiffer(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlnum(char c)
{
    return IsZiffer(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

bool IsTrenner(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// Where the creditor's reference that may begin at \p von of \p text ends
// ("RF", its check digits and its letters or digits): its printed form
// groups them by four, its electronic form holds no blank, and the bank's
// lines (a subfield, a line end) may break it after any character, even
// between "R" and "F". So its first word, then each word after a line end
// while what stands before is no reference, and, once "RF" and the check
// digits stand, each word of at most four after a blank, as long as the
// check digits hold for what they make, the longest such: a reference
// whole at a line end is not run on into the next line's words. npos for
// none; its letters and digits, in capitals, go to \p ref.
size_t ReferenzEnde(std::string_view text, size_t von, std::string& ref)
{
    char zeichen[25];
    size_t n = 0, ende = std::string_view::npos, laenge = 0;
    // The word at \p at appended; npos where it makes more than a
    // reference holds or no longer begins as one.
    const auto wort = [&](size_t at) {
        size_t w = at;
        for (; w < text.size() && IsAlnum(text[w]); ++w) {
            if (n == sizeof zeichen)
                return std::string_view::npos;
            const char c = char(text[w] >= 'a' ? text[w] & ~0x20 : text[w]);
            if ((n < 2 && c != "RF"[n]) || (n >= 2 && n < 4 && !IsZiffer(c)))
                return std::string_view::npos;
            zeichen[n++] = c;
        }
        return w;
    };
    size_t at = wort(von);
    if (at == std::string_view::npos)
        return std::string_view::npos;
    for (;;) {
        const bool haelt = IsReferenz(zeichen, n);
        if (haelt) {
            ende = at;
            laenge = n;
        }
        size_t weiter = at;
        bool zeile = false;
        for (; weiter < text.size() && IsTrenner(text[weiter]); ++weiter)
            zeile = zeile || text[weiter] == '\r' || text[weiter] == '\n';
        if (weiter == at || weiter == text.size() || (zeile ? haelt : n < 4))
            break;
        const size_t vorher = n;
        const size_t w = wort(weiter);
        if (w == std::string_view::npos || n == vorher || (!zeile && n - vorher > 4))
            break;
        at = w;
    }
    if (ende != std::string_view::npos)
        ref.assign(zeichen, laenge);
    return ende;
}

// Whether the SEPA field whose key ends with the "+" at \p plus of \p text
// is the purpose's ("SVWZ+"): the key's letters in any case, wherever it
// stands and however a blank or line end breaks it, as SepaFelder finds
// keys. \p key gets whether one ends there.
bool IsSvwzBei(std::string_view text, size_t plus, bool& key)
{
    // The four characters before it, blanks and line ends left out.
    char vorn[4];
    size_t n = 0;
    for (size_t at = plus; at > 0 && n < sizeof vorn;)
        if (const char c = text[--at]; !IsTrenner(c))
            vorn[sizeof vorn - 1 - n++] = char(c & ~0x20);
    const std::string_view buchstaben(vorn + sizeof vorn - n, n);
    key = false;
    for (const std::string_view f : kSepaFelder) {
        if (buchstaben.ends_with(f.substr(0, f.size() - 1))) {
            key = true;
            return f == "SVWZ+";
        }
    }
    return false;
}

// \p text without the creditor's references (ReferenzEnde) that stand in
// its purpose, the text of "SVWZ+" or before the first SEPA field, each
// at the beginning of a word: wherever the bank put it, before, inside or
// after the text, on a line of its own or not. The rest in \p ohne (a view
// of \p text where it has none); the references go to \p referenzen as
// the second pass reads them, one a line.
std::string_view OhneReferenzen(std::string_view text, std::string& ohne, std::string& referenzen)
{
    bool gefunden = false, imZweck = true;
    size_t kopiert = 0;
    std::string ref;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '+') {
            bool key = false;
            const bool svwz = IsSvwzBei(text, at, key);
            if (key)
                imZweck = svwz;
            continue;
        }
        if (!imZweck || (c | 0x20) != 'r' || (at > 0 && IsAlnum(text[at - 1])))
            continue;
        const size_t ende = ReferenzEnde(text, at, ref);
        if (ende == std::string_view::npos)
            continue;
        if (!gefunden) {
            gefunden = true;
            ohne.clear();
        }
        ohne.append(text.substr(kopiert, at - kopiert));
        kopiert = ende;
        if (!referenzen.empty())
            referenzen += '\n';
        referenzen += ref;
        at = ende - 1;
    }
    if (!gefunden)
        return text;
    ohne.append(text.substr(kopiert));
    return ohne;
}

}  // namespace

void CFinAbgleich::Angeglichen(std::string_view text, std::string& out)
{
    for (const char z : text) {
        const auto c = static_cast<unsigned char>(z);
        if (c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0xAD)
            continue;   // blanks, line ends, control bytes, the soft hyphen
        if (c >= 'a' && c <= 'z')
            out += char(c - 'a' + 'A');
        else if (c < 0x80)
            out += z;
        else if (const std::string_view b = Buchstabe(c); !b.empty())
            out += b;
        else
            out += z;
    }
}

CFinAbgleich::Aehnlich CFinAbgleich::LiesAehnlich(uint64_t tag, std::string_view konto, std::string_view id,
                                                  std::string_view verwendung, std::string_view name)
{
    Aehnlich a;
    a.tag = tag;
    a.von = m_aehnlichTexte.size();
    std::string& texte = m_aehnlichTexte;
    Angeglichen(konto, texte);
    a.konto = uint32_t(texte.size() - a.von);
    // The id as given, else the one its purpose names. A creditor's
    // reference with a text beside it stands apart: MT940 gives it within
    // the text or not at all, where camt gives both structured.
    std::vector<std::string_view>& felder = m_felder;
    std::string& eref = m_eref;
    const auto felderVon = [&](std::string_view text) {
        m_puffer.clear();
        felder.clear();
        eref.clear();
        Angeglichen(text, m_puffer);
        SepaFelder(m_puffer, felder, eref, m_vorn);
    };
    m_referenzen.clear();
    felderVon(OhneReferenzen(verwendung, m_ohneReferenz, m_referenzen));
    if (!m_referenzen.empty() &&
        std::none_of(felder.begin(), felder.end(), [](std::string_view f) { return f.starts_with("SVWZ+"); })) {
        m_referenzen.clear();
        felderVon(verwendung);
    }
    const size_t idVon = texte.size();
    Angeglichen(id, texte);
    if (std::string_view(texte).substr(idVon) == kKeine)
        texte.resize(idVon);
    if (texte.size() == idVon)
        texte += eref;
    a.id = uint32_t(texte.size() - idVon);
    const size_t texteVon = texte.size();
    for (const std::string_view f : felder) {
        texte += f;
        texte += '\n';
    }
    texte += '\n';
    Angeglichen(name, texte);
    a.texte = uint32_t(texte.size() - texteVon);
    texte += m_referenzen;
    a.referenzen = uint32_t(m_referenzen.size());
    // With a real id on both sides only the id counts; one on one side
    // only is a field the other's purpose lacks.
    const std::string_view k = std::string_view(texte).substr(a.von, a.konto);
    const std::string_view i = std::string_view(texte).substr(idVon, a.id);
    CUmsatzHash h;
    h << a.tag << k << uint64_t(i.empty()) << (i.empty() ? std::string_view(texte).substr(texteVon, a.texte) : i);
    a.schluessel = h.Get();
    return a;
}

bool CFinAbgleich::IsAehnlich(const Aehnlich& a, const Aehnlich& b) const
{
    if (a.tag != b.tag || a.schluessel != b.schluessel)
        return false;
    const std::string_view t(m_aehnlichTexte);
    if (t.substr(a.von, a.konto) != t.substr(b.von, b.konto))
        return false;
    const std::string_view ia = t.substr(a.von + a.konto, a.id), ib = t.substr(b.von + b.konto, b.id);
    if (!ia.empty() && !ib.empty())
        return ia == ib;
    if (!ia.empty() || !ib.empty())
        return false;
    const size_t ta = a.von + a.konto + a.id, tb = b.von + b.konto + b.id;
    if (t.substr(ta, a.texte) != t.substr(tb, b.texte))
        return false;
    // A creditor's reference counts where both have one.
    return a.referenzen == 0 || b.referenzen == 0 ||
           t.substr(ta + a.texte, a.referenzen) == t.substr(tb + b.texte, b.referenzen);
}

void CFinAbgleich::AbgleichenAehnlich()
{
    // Those of earlier versions that no earlier reading gave join those of
    // this version.
    for (const Satz& s : m_fruehere) {
        if (!Gefragt(s.gebucht))
            continue;
        const Sicht t = Lies(s);
        m_ohne.push_back(LiesAehnlich(UmsatzSchluessel(t.datum, t.betrag), t.konto, EndToEnd(t.endToEnd), t.verwendung,
                                      t.name));
    }
    m_fruehere = std::vector<Satz>();
    m_texte = std::string();
    if (m_ohne.empty() || Stopped())
        return;
    // Sorted lists instead of hash tables: the same lookups in a fraction
    // of the memory and time where every stored one is here.
    std::vector<uint64_t> tage;
    tage.reserve(m_ohne.size());
    for (const Aehnlich& a : m_ohne)
        tage.push_back(a.tag);
    std::sort(tage.begin(), tage.end());
    tage.erase(std::unique(tage.begin(), tage.end()), tage.end());
    // The fetched turnovers still unknown of those days and amounts, read
    // only for those, by what is compared and in the order fetched.
    std::vector<Aehnlich> geholt;
    std::vector<std::pair<uint64_t, uint32_t>> nachSchluessel;   // (schluessel, fetched turnover)
    std::vector<uint32_t> nachNeu(m_neue.size(), uint32_t(-1));
    for (size_t i = 0; i < m_neue.size(); ++i) {
        if ((i & 0xFFF) == 0 && Stopped())
            return;
        if (m_bekannt[i] || !std::binary_search(tage.begin(), tage.end(), UmsatzSchluessel(m_neue[i])))
            continue;
        // The id as the bank delivered it: MT940 names it in the purpose only.
        const FinVergleich& v = m_index->vergleich[i];
        nachNeu[i] = uint32_t(geholt.size());
        geholt.push_back(LiesAehnlich(UmsatzSchluessel(m_neue[i]), m_neue[i].m_kontonummer.view(), v.endToEnd,
                                      v.verwendung, v.name));
        nachSchluessel.emplace_back(geholt.back().schluessel, uint32_t(i));
    }
    std::sort(nachSchluessel.begin(), nachSchluessel.end());
    // The stored ones alike, in the order they came, take their candidates
    // together.
    std::vector<std::pair<uint64_t, uint32_t>> gespeichert;   // (schluessel, stored one)
    gespeichert.reserve(m_ohne.size());
    for (size_t s = 0; s < m_ohne.size(); ++s)
        gespeichert.emplace_back(m_ohne[s].schluessel, uint32_t(s));
    std::sort(gespeichert.begin(), gespeichert.end());
    std::vector<bool> gesehen(m_ohne.size(), false);
    std::vector<size_t> neue;
    for (size_t s = 0; s < m_ohne.size(); ++s) {
        if ((s & 0xFFF) == 0 && Stopped())
            return;
        if (gesehen[s])
            continue;
        const Aehnlich& t = m_ohne[s];
        const auto gleicherSchluessel = [&](const auto& liste) {
            return std::equal_range(liste.begin(), liste.end(), std::pair<uint64_t, uint32_t>(t.schluessel, 0),
                                    [](const auto& x, const auto& y) { return x.first < y.first; });
        };
        size_t gruppe = 0;
        for (auto [g, ende] = gleicherSchluessel(gespeichert); g != ende; ++g)
            if (!gesehen[g->second] && IsAehnlich(m_ohne[g->second], t)) {
                gesehen[g->second] = true;
                ++gruppe;
            }
        neue.clear();
        for (auto [k, ende] = gleicherSchluessel(nachSchluessel); k != ende; ++k)
            if (!m_bekannt[k->second] && IsAehnlich(geholt[nachNeu[k->second]], t))
                neue.push_back(k->second);
        if (neue.empty())
            continue;
        const bool gleich = std::all_of(neue.begin(), neue.end(), [&](size_t i) {
            return Indizes::Gleich(m_index->vergleich[neue[0]], m_index->vergleich[i]);
        });
        // Fewer than the stored ones alike: which of them came again cannot
        // be told. More, and they differ: which of them are the stored ones
        // cannot be told. Both stay, visible.
        if (neue.size() < gruppe || (neue.size() > gruppe && !gleich))
            continue;
        for (size_t k = 0; k < neue.size() && k < gruppe; ++k)
            m_bekannt[neue[k]] = true;
    }
    m_ohne = std::vector<Aehnlich>();
    m_aehnlichTexte = std::string();
}
