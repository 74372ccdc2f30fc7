#include "banking/UmsatzAbgleich.h"

#include <algorithm>
#include <numeric>

#include "banking/CsvImportDef.h"
#include "fints/Mt940Parser.h"

std::string VergleichsText(const CString& text)
{
    std::string out;
    out.reserve(size_t(text.GetLength()));
    for (const char c : text.view())
        if (static_cast<unsigned char>(c) > 0x20 && c != '"' && c != '\'')
            out += c;
    return out;
}

CUmsatzAbgleich::Vergleich CUmsatzAbgleich::Lies(const CBankingItem& t)
{
    Vergleich v;
    v.schluessel = UmsatzSchluessel(t);
    v.waehrung = WaehrungsCode(t.m_waehrung);
    const CString* texte[] = {&t.m_name, &t.m_verwendung, &t.m_buchungstext, &t.m_bank, &t.m_kontonummer};
    for (size_t k = 0; k < std::size(texte); ++k) {
        v.texte[k] = VergleichsText(*texte[k]);
        v.laenge += v.texte[k].size();
    }
    v.endToEnd = VergleichsText(t.m_endToEndId);
    return v;
}

bool CUmsatzAbgleich::Passt(Regel regel, const Vergleich& gespeichert, const Vergleich& neu)
{
    if (gespeichert.schluessel != neu.schluessel || gespeichert.waehrung != neu.waehrung)
        return false;
    const auto passt = [regel](const std::string& alt, const std::string& jetzt) {
        if (alt == jetzt)
            return true;
        if (regel != Regel::Abgeschnitten)
            return false;
        // Cut short: a page end, or a line an older reading took for a field.
        if (alt.size() < jetzt.size())
            return jetzt.compare(0, alt.size(), alt) == 0;
        // Run on into the next field, whose tag a line or page end cut.
        return alt.compare(0, jetzt.size(), jetzt) == 0 &&
               IsMt940Feldanfang(std::string_view(alt).substr(jetzt.size()));
    };
    // Where both have an end-to-end id, it tells which payment it is.
    if (!gespeichert.endToEnd.empty() && !neu.endToEnd.empty() && !passt(gespeichert.endToEnd, neu.endToEnd))
        return false;
    for (size_t k = 0; k < std::size(gespeichert.texte); ++k)
        if (!passt(gespeichert.texte[k], neu.texte[k]))
            return false;
    return true;
}

void CUmsatzAbgleich::AddOffen(const CBankingItem& gespeichert)
{
    m_offen.push_back(Lies(gespeichert));
    m_vergeben.push_back(false);
    ++m_frei;
    ++m_gesucht[m_offen.back().schluessel];
}

bool CUmsatzAbgleich::Sucht(const CBankingItem& neu) const
{
    const auto gefunden = m_gesucht.find(UmsatzSchluessel(neu));
    return gefunden != m_gesucht.end() && gefunden->second > 0;
}

void CUmsatzAbgleich::Zuordnen(Regel regel, const Kandidaten& kandidaten, std::vector<bool>& bekannt)
{
    std::vector<size_t> reihe(m_offen.size());
    std::iota(reihe.begin(), reihe.end(), size_t(0));
    // A text cut short fits every longer one it begins: the stored ones
    // that hold more choose first.
    if (regel == Regel::Abgeschnitten)
        std::stable_sort(reihe.begin(), reihe.end(),
                         [this](size_t a, size_t b) { return m_offen[a].laenge > m_offen[b].laenge; });
    for (const size_t s : reihe) {
        if (m_vergeben[s])
            continue;
        const auto gefunden = kandidaten.find(m_offen[s].schluessel);
        if (gefunden == kandidaten.end())
            continue;
        for (const auto& [i, v] : gefunden->second) {
            if (bekannt[i] || !Passt(regel, m_offen[s], *v))
                continue;
            bekannt[i] = true;
            m_vergeben[s] = true;
            --m_frei;
            --m_gesucht[m_offen[s].schluessel];
            break;
        }
    }
}

void CUmsatzAbgleich::Abgleichen(size_t anzahl, const std::function<const CBankingItem&(size_t)>& neu,
                                 std::vector<bool>& bekannt)
{
    if (m_frei == 0)
        return;
    // Only the new ones of the keys still open are read for the comparison.
    std::vector<Vergleich> gelesen;
    std::vector<size_t> index;
    for (size_t i = 0; i < anzahl; ++i)
        if (!bekannt[i] && Sucht(neu(i))) {
            gelesen.push_back(Lies(neu(i)));
            index.push_back(i);
        }
    Kandidaten kandidaten;
    for (size_t k = 0; k < gelesen.size(); ++k)
        kandidaten[gelesen[k].schluessel].emplace_back(index[k], &gelesen[k]);
    Zuordnen(Regel::Gleich, kandidaten, bekannt);
    if (m_mt940Texte && m_frei > 0)
        Zuordnen(Regel::Abgeschnitten, kandidaten, bekannt);
}

void CUmsatzAbgleich::AddGelesen(size_t i, const CBankingItem& gelesen)
{
    m_gelesen.emplace_back(i, Lies(gelesen));
}

void CUmsatzAbgleich::AbgleichenGelesen(std::vector<bool>& bekannt)
{
    Kandidaten kandidaten;
    for (const auto& [i, v] : m_gelesen)
        kandidaten[v.schluessel].emplace_back(i, &v);
    if (m_frei > 0)
        Zuordnen(Regel::Gleich, kandidaten, bekannt);
    m_gelesen.clear();
}
