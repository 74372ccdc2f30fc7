/*
 * Holds account summaries in one vector and finds them by number or record id. Reload empties the
 * directory, adds each stored account and sorts; m_sorted tells FindIndex whether it may search by
 * halves, so whatever changes order or numbers has to maintain it. FormatKontonummer and
 * MergeKontoGruppen use the process-wide directory as it stands and do not load it.
 */
#include "store/KontenVerzeichnis.h"

#include <algorithm>
#include <new>

#include "foundation/MyArrays.h"
#include "store/Konto.h"
#include "store/VarBase.h"

void CKontoInfo::SetFromKonto(const CKonto& konto)
{
    m_id = konto.GetId();
    m_art = konto.m_art;
    m_nummer = konto.m_nummer;
    m_symbol = konto.m_symbol;
    m_bezeichnung = konto.m_bezeichnung;
    m_standardtext = konto.m_standardtext;
    m_anfangsbestand = konto.m_anfangsbestand;
    m_ustSatz = konto.m_ustSatz;
    m_euSteuerfrei = konto.m_euSteuerfrei;
    m_privat = konto.m_privat;
    m_euUstAnderesLand = konto.m_euUstAnderesLand;
    m_euSatzArt = konto.m_euSatzArt;
    m_gruppe = konto.m_gruppe;
}

bool CKontenVerzeichnis::Add(const CKonto& konto)
{
    try {
        auto info = std::make_unique<CKontoInfo>();
        info->SetFromKonto(konto);
        // Comparing with the last summary is enough while the earlier ones ascend. After 1000,
        // 1200, 1200 the list still counts as sorted; adding 1100 clears the flag.
        if (!m_infos.empty() && m_infos.back()->m_nummer > info->m_nummer)
            m_sorted = false;
        m_infos.push_back(std::move(info));
    } catch (const std::bad_alloc&) {
        return false;
    }
    CString digits;
    digits.Format("%d", konto.m_nummer);
    m_width = std::max(m_width, digits.GetLength());
    return true;
}

int CKontenVerzeichnis::FindIndex(int32_t nummer) const
{
    // Every booking shown or evaluated asks here a few times; a sorted
    // directory is searched by halves (the first of equal numbers wins,
    // as in the linear search).
    if (m_sorted) {
        const auto it = std::lower_bound(m_infos.begin(), m_infos.end(), nummer,
                                         [](const auto& info, int32_t n) { return info->m_nummer < n; });
        return it != m_infos.end() && (*it)->m_nummer == nummer ? static_cast<int>(it - m_infos.begin()) : -1;
    }
    for (size_t i = 0; i < m_infos.size(); ++i)
        if (m_infos[i]->m_nummer == nummer)
            return static_cast<int>(i);
    return -1;
}

// Always linear, because the order by number says nothing about record ids.
int CKontenVerzeichnis::FindIndexById(DWORD id) const
{
    for (size_t i = 0; i < m_infos.size(); ++i)
        if (m_infos[i]->m_id == id)
            return static_cast<int>(i);
    return -1;
}

CKontoInfo CKontenVerzeichnis::Get(int32_t nummer) const
{
    const int i = FindIndex(nummer);
    if (i >= 0)
        return *m_infos[i];
    CKontoInfo empty;
    empty.m_nummer = nummer;  // a booking whose account is gone still shows its number
    return empty;
}

CKontoInfo CKontenVerzeichnis::GetById(DWORD id) const
{
    const int i = FindIndexById(id);
    return i >= 0 ? *m_infos[i] : CKontoInfo();
}

const CKontoInfo& CKontenVerzeichnis::GetAt(int index) const
{
    // Static, so that the returned reference stays valid after the call.
    static const CKontoInfo empty;
    return index >= 0 && index < GetCount() ? *m_infos[index] : empty;
}

CKontoInfo* CKontenVerzeichnis::GetEditable(int index)
{
    // Until Sort or RemoveAll is called, lookups by number go through the whole list, which stays
    // correct whatever number is written.
    m_sorted = false;  // the caller may change the number
    return index >= 0 && index < GetCount() ? m_infos[index].get() : nullptr;
}

void CKontenVerzeichnis::Sort()
{
    // Stable, so that among equal numbers the same summary stays first and FindIndex gives the
    // same account before and after.
    std::stable_sort(m_infos.begin(), m_infos.end(),
                     [](const auto& a, const auto& b) { return a->m_nummer < b->m_nummer; });
    m_sorted = true;
}

void CKontenVerzeichnis::RemoveAll()
{
    m_infos.clear();
    m_width = 3;
    m_sorted = true;
}

bool CKontenVerzeichnis::Reload()
{
    RemoveAll();
    CKonto konto;
    // The store is held open, so that a file that cannot be read is told
    // apart from the end of the iteration.
    CVarBase* store = konto.GetStore();
    if (!store->Open())
        return false;
    bool ok = true;
    // Add stands first so that it still runs after a failure; with ok in front, one failed account
    // would keep out all that follow.
    while (konto.ReadNext())
        ok = Add(konto) && ok;
    store->Close();
    Sort();
    return ok;
}

CKontenVerzeichnis& GetKontenVerzeichnis()
{
    static CKontenVerzeichnis directory;
    return directory;
}

CString FormatKontonummer(int32_t nummer)
{
    const int w = std::clamp(GetKontenVerzeichnis().GetDigitWidth(), 3, 6);
    if (nummer < 0) {
        // For a width of 4 the format becomes "%04d", and -12 gives "-012".
        CString format, text;
        format.Format("%%0%dd", w);
        text.FormatDynamic(format, nummer);
        return text;
    }
    // "%0*d" by hand: lists show an account number in every row.
    char digits[16];
    // Filled from the end. A 32-bit number has at most 10 digits and the width is at most 6, so 16
    // characters suffice.
    char* p = digits + sizeof digits;
    uint32_t rest = uint32_t(nummer);
    // Runs at least once, so that 0 yields a digit.
    do {
        *--p = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    // With a width of 5, 70 becomes "00070".
    while (digits + sizeof digits - p < w)
        *--p = '0';
    // The length is passed because the buffer has no terminating zero.
    return CString(p, int(digits + sizeof digits - p));
}

void MergeKontoGruppen(CDWordMap& sums)
{
    struct Entry { int32_t key, value; CString gruppe; bool merged = false; };
    std::vector<Entry> entries;
    const CKontenVerzeichnis& dir = GetKontenVerzeichnis();
    // Works on a copy, as the map is emptied below. An account missing from the directory has an
    // empty group and so keeps its own entry.
    for (int i = 0; i < sums.GetCount(); ++i)
        entries.push_back({sums.GetKeyAt(i), sums.GetValueAt(i), dir.Get(sums.GetKeyAt(i)).m_gruppe});
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].merged || entries[i].gruppe.IsEmpty())
            continue;
        // With 4000: 100, 4100: 50 and 4200: 25, where 4000 and 4200 share a group, 4000 ends with
        // 125, 4100 keeps 50 and 4200 is dropped.
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j].merged || entries[j].gruppe.CompareNoCase(entries[i].gruppe) != 0)
                continue;
            entries[i].value += entries[j].value;
            entries[j].merged = true;
        }
    }
    // Rebuilt in order, which also resets the map's lookup cache.
    sums.RemoveAll();
    for (const Entry& e : entries)
        if (!e.merged)
            sums.Set(e.key, e.value);
}
