#include "banking/UmsatzAbgleich.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "banking/BankingRun.h"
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
template <typename Gespeichert, typename Neue, typename Tag = uint64_t (*)(const CBankingItem&)>
std::vector<size_t> Offene(const std::vector<Gespeichert>& fruehere, const std::vector<bool>& bekannt,
                           const Neue& neue, Tag tag = &UmsatzSchluessel)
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
    return false;
}

CImportAbgleich::Vergleich CImportAbgleich::Lies(const CBankingItem& t, uint64_t schluessel)
{
    Vergleich v;
    v.schluessel = schluessel;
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
    if (m_fruehere.empty())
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

std::string_view EndToEnd(const CString& id)
{
    // SEPA's word for "none given": two payments of one payer, day and
    // amount that both carry it are still two.
    return id.CompareNoCase("NOTPROVIDED") == 0 ? std::string_view() : id.view();
}

uint64_t KontoSchluessel(const CDatum& datum, int32_t betrag, const CString& konto)
{
    CBankingItem t;
    t.m_datum = datum;
    t.m_betrag = betrag;
    CUmsatzHash h;
    h << UmsatzSchluessel(t) << konto;
    return h.Get();
}

FinVergleich LiesFin(const FinUmsatz& u, const CBankingItem& neu)
{
    FinVergleich v;
    v.konto = KontoSchluessel(neu.m_datum, u.amount, u.payerAccount);
    v.endToEnd = EndToEnd(u.endToEndId);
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

}  // namespace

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

    static bool Passt(const FinVergleich& v, const CBankingItem& t, uint64_t konto)
    {
        if (v.konto != konto)
            return false;
        const std::string_view id = EndToEnd(t.m_endToEndId);
        if (!id.empty() && !v.endToEnd.empty())
            return id == v.endToEnd;
        if (t.GetFlag(CBankingItem::FLAG_ROHVERGLEICH))
            return v.purpose == t.m_verwendung.view() && v.payerName == t.m_name.view();
        return v.name == t.m_name.view() && v.verwendung == t.m_verwendung.view();
    }

    /// All entries not \p vergeben that \p t is and \p offen lets through,
    /// as Suche finds them, ascending.
    std::vector<size_t> Alle(const CBankingItem& t, const std::vector<bool>& vergeben,
                             const std::function<bool(size_t)>& offen)
    {
        const bool alsGeliefert = t.GetFlag(CBankingItem::FLAG_ROHVERGLEICH);
        Bauen(false);
        Bauen(alsGeliefert);
        const uint64_t konto = KontoSchluessel(t.m_datum, t.m_betrag, t.m_kontonummer);
        const auto passt = [&](size_t k) { return offen(k) && Passt(vergleich[k], t, konto); };
        const uint64_t text = TextSchluessel(konto, t.m_verwendung.view(), t.m_name.view());
        const std::string_view id = EndToEnd(t.m_endToEndId);
        if (id.empty() || !mitId)
            return (alsGeliefert ? roh : nachText).Alle(text, vergeben, passt);
        std::vector<size_t> alle = nachId.Alle(IdSchluessel(konto, id), vergeben, passt);
        const std::vector<size_t> ohneId = (alsGeliefert ? rohOhneId : nachTextOhneId).Alle(text, vergeben, passt);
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
    size_t Suche(const CBankingItem& t, const std::vector<bool>& vergeben)
    {
        // Compared as delivered or as stored: the stored texts are the key
        // either way.
        const bool alsGeliefert = t.GetFlag(CBankingItem::FLAG_ROHVERGLEICH);
        Bauen(false);
        Bauen(alsGeliefert);
        const uint64_t konto = KontoSchluessel(t.m_datum, t.m_betrag, t.m_kontonummer);
        const auto passt = [&](size_t k) { return Passt(vergleich[k], t, konto); };
        const uint64_t text = TextSchluessel(konto, t.m_verwendung.view(), t.m_name.view());
        const std::string_view id = EndToEnd(t.m_endToEndId);
        if (id.empty() || !mitId)
            return (alsGeliefert ? roh : nachText).Erster(text, vergeben, passt);
        // The first in the order fetched, by either way.
        const size_t a = nachId.Erster(IdSchluessel(konto, id), vergeben, passt);
        const size_t b = (alsGeliefert ? rohOhneId : nachTextOhneId).Erster(text, vergeben, passt);
        return std::min(a, b);
    }
};

bool CFinAbgleich::IsGleich(const FinUmsatz& u, const CBankingItem& neu, const CBankingItem& t)
{
    return u.kind == 2 && !u.date.IsEmpty() &&
           Indizes::Passt(LiesFin(u, neu), t, KontoSchluessel(t.m_datum, t.m_betrag, t.m_kontonummer));
}

CFinAbgleich::CFinAbgleich(const std::vector<const FinUmsatz*>& umsaetze, const std::vector<CBankingItem>& neue)
    : m_neue(neue), m_bekannt(neue.size(), false), m_index(std::make_unique<Indizes>())
{
    m_index->vergleich.reserve(neue.size());
    for (size_t i = 0; i < neue.size(); ++i)
        m_index->Add(i, LiesFin(*umsaetze[i], neue[i]));
}

CFinAbgleich::~CFinAbgleich() = default;

bool CFinAbgleich::Gespeichert(const CBankingItem& t)
{
    // The index's entries are the fetched turnovers, in order.
    const size_t i = m_index->Suche(t, m_bekannt);
    if (i != CUmsatzIndex::npos) {
        m_bekannt[i] = true;
        return true;
    }
    if (t.IsFruehereLesart(m_fruehereBis)) {
        m_fruehere.push_back(t);
        return false;
    }
    if (m_tage.empty())
        for (const CBankingItem& n : m_neue)
            m_tage.insert(UmsatzSchluessel(n));
    if (m_tage.count(UmsatzSchluessel(t)))
        m_ohne.push_back(t);
    return false;
}

std::vector<size_t> CFinAbgleich::GetOffene() const
{
    return Offene(m_fruehere, m_bekannt, m_neue);
}

void CFinAbgleich::AddGelesen(size_t i, FinUmsatz u, CBankingItem neu, int lesart, int32_t bis)
{
    // A reading that gives the turnover as today's does was compared already.
    if (!Indizes::Gleich(LiesFin(u, neu), m_index->vergleich[i]))
        m_gelesen.push_back({lesart, i, std::move(u), std::move(neu), bis});
}

void CFinAbgleich::AbgleichenGelesen()
{
    std::vector<const Gelesen*> reihe;
    for (const Gelesen& g : m_gelesen)
        reihe.push_back(&g);
    std::stable_sort(reihe.begin(), reihe.end(), [](const Gelesen* a, const Gelesen* b) { return a->lesart < b->lesart; });
    // Stored transactions alike: what the comparison looks at of them.
    const auto schluessel = [](const CBankingItem& t) {
        CUmsatzHash h;
        h << KontoSchluessel(t.m_datum, t.m_betrag, t.m_kontonummer) << EndToEnd(t.m_endToEndId) << t.m_verwendung
          << t.m_name << uint64_t(t.GetFlag(CBankingItem::FLAG_ROHVERGLEICH));
        return h.Get();
    };
    const auto gleich = [](const CBankingItem& a, const CBankingItem& b) {
        return a.m_datum.IsEqual(b.m_datum) && a.m_betrag == b.m_betrag && a.m_kontonummer == b.m_kontonummer &&
               EndToEnd(a.m_endToEndId) == EndToEnd(b.m_endToEndId) && a.m_verwendung == b.m_verwendung &&
               a.m_name == b.m_name &&
               a.GetFlag(CBankingItem::FLAG_ROHVERGLEICH) == b.GetFlag(CBankingItem::FLAG_ROHVERGLEICH);
    };
    // As CImportAbgleich::AbgleichenGelesen.
    for (size_t von = 0; von < reihe.size() && !m_fruehere.empty();) {
        size_t bis = von;
        Indizes index;
        for (; bis < reihe.size() && reihe[bis]->lesart == reihe[von]->lesart; ++bis)
            index.Add(reihe[bis]->neu, LiesFin(reihe[bis]->u, reihe[bis]->t));
        std::vector<bool> vergeben(index.neu.size());
        for (size_t k = 0; k < index.neu.size(); ++k)
            vergeben[k] = m_bekannt[index.neu[k]];
        // Only of a reading of the version that stored it.
        const auto kandidaten = [&](const CBankingItem& t) {
            std::vector<size_t> neue;
            const auto passt = [&](size_t k) { return !m_bekannt[index.neu[k]] && t.m_lesart < reihe[von + k]->bis; };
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
    m_gelesen.clear();
}

// --- the second pass of a FinTS fetch -------------------------------------------

namespace {

// The SEPA fields a bank writes into a purpose, as StripBlanks and the
// upper case leave them.
constexpr std::string_view kSepaFelder[] = {"EREF+", "KREF+", "MREF+", "CRED+", "DEBT+", "SVWZ+", "ABWA+", "ABWE+",
                                            "ABWS+", "IBAN+", "BIC+",  "PURP+", "COAM+", "OAMT+", "CAMT+", "SQTP+"};
constexpr std::string_view kKeine = "NOTPROVIDED";

// A text as StripBlanks leaves it, in capitals.
std::string Kompakt(std::string_view text)
{
    std::string out = StripBlanks(CString(text)).str();
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// The SEPA fields of a purpose, sorted, each once, the EREF one apart;
// text before the first field belongs to "SVWZ+". The fields are found in
// the purpose without its blanks and line ends, so that a field the bank
// broke anywhere, even inside its key, is the field.
void SepaFelder(std::string_view verwendung, std::vector<std::string>& felder, std::string& eref)
{
    const std::string text = Kompakt(verwendung);
    std::string_view feld = "SVWZ+";
    size_t von = 0;
    const auto ende = [&](size_t bis) {
        const std::string_view wert = std::string_view(text).substr(von, bis - von);
        if (wert.empty() || wert == kKeine)
            return;
        if (feld == "EREF+")
            eref += (eref.empty() ? "" : "\n") + std::string(wert);
        else
            felder.push_back(std::string(feld) + std::string(wert));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        for (const std::string_view f : kSepaFelder) {
            if (std::string_view(text).substr(i, f.size()) != f)
                continue;
            ende(i);
            feld = f;
            von = i + f.size();
            i = von - 1;
            break;
        }
    }
    ende(text.size());
    std::sort(felder.begin(), felder.end());
    felder.erase(std::unique(felder.begin(), felder.end()), felder.end());
}

// What the second pass compares of a transaction, stored or fetched.
struct Aehnlich {
    uint64_t tag = 0;      // day and amount (UmsatzSchluessel)
    std::string konto;     // the other party's account
    std::string id;        // the end-to-end id; empty for none
    std::string texte;     // the purpose's fields, then the name
    uint64_t schluessel = 0;

    bool operator==(const Aehnlich& b) const
    {
        if (tag != b.tag || konto != b.konto)
            return false;
        if (!id.empty() && !b.id.empty())
            return id == b.id;
        return id.empty() && b.id.empty() && texte == b.texte;
    }
};

// A transaction of day and amount \p tag (UmsatzSchluessel) with the other
// party's account \p konto; \p id its end-to-end id as delivered or
// stored, before the one its purpose names.
Aehnlich LiesAehnlich(uint64_t tag, std::string_view konto, std::string_view id, std::string_view verwendung,
                      std::string_view name)
{
    Aehnlich a;
    a.tag = tag;
    a.konto = Kompakt(konto);
    std::vector<std::string> felder;
    std::string eref;
    SepaFelder(verwendung, felder, eref);
    a.id = Kompakt(id);
    if (a.id == kKeine || a.id.empty())
        a.id = eref;
    for (const std::string& f : felder)
        a.texte += f + '\n';
    a.texte += '\n' + Kompakt(name);
    // With a real id on both sides only the id counts; one on one side
    // only is a field the other's purpose lacks.
    CUmsatzHash h;
    h << a.tag << a.konto << uint64_t(a.id.empty()) << (a.id.empty() ? a.texte : a.id);
    a.schluessel = h.Get();
    return a;
}

Aehnlich LiesAehnlich(const CBankingItem& t)
{
    return LiesAehnlich(UmsatzSchluessel(t), t.m_kontonummer.view(), EndToEnd(t.m_endToEndId), t.m_verwendung.view(),
                        t.m_name.view());
}

}  // namespace

void CFinAbgleich::AbgleichenAehnlich()
{
    // Those of this version and those of earlier versions that no earlier
    // reading gave.
    std::vector<const CBankingItem*> ohne;
    for (const CBankingItem& t : m_ohne)
        ohne.push_back(&t);
    for (const CBankingItem& t : m_fruehere)
        ohne.push_back(&t);
    if (ohne.empty())
        return;
    std::vector<Aehnlich> gespeichert;
    std::unordered_set<uint64_t> tage;
    for (const CBankingItem* t : ohne) {
        gespeichert.push_back(LiesAehnlich(*t));
        tage.insert(gespeichert.back().tag);
    }
    // The fetched turnovers still unknown of those days and amounts, read
    // only for those.
    std::unordered_map<size_t, Aehnlich> geholt;
    CUmsatzIndex index;
    for (size_t i = 0; i < m_neue.size(); ++i) {
        if (m_bekannt[i] || !tage.count(UmsatzSchluessel(m_neue[i])))
            continue;
        // The id as the bank delivered it: MT940 names it in the purpose only.
        const FinVergleich& v = m_index->vergleich[i];
        const Aehnlich& a = geholt[i] = LiesAehnlich(UmsatzSchluessel(m_neue[i]), m_neue[i].m_kontonummer.view(),
                                                     v.endToEnd, v.verwendung, v.name);
        index.Add(a.schluessel, i);
    }
    // The stored ones alike, in the order they came, take their candidates
    // together.
    std::unordered_map<uint64_t, std::vector<size_t>> nachSchluessel;
    for (size_t s = 0; s < gespeichert.size(); ++s)
        nachSchluessel[gespeichert[s].schluessel].push_back(s);
    std::vector<bool> gesehen(gespeichert.size(), false);
    for (size_t s = 0; s < gespeichert.size(); ++s) {
        if (gesehen[s])
            continue;
        size_t gruppe = 0;
        for (const size_t g : nachSchluessel[gespeichert[s].schluessel])
            if (!gesehen[g] && gespeichert[g] == gespeichert[s]) {
                gesehen[g] = true;
                ++gruppe;
            }
        const std::vector<size_t> neue =
            index.Alle(gespeichert[s].schluessel, m_bekannt, [&](size_t i) { return geholt.at(i) == gespeichert[s]; });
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
    m_ohne.clear();
    m_fruehere.clear();
}
