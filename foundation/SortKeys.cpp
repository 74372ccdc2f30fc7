#include "foundation/SortKeys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <type_traits>

#include "foundation/LeadingInt.h"
#include "foundation/TextFunctions.h"
#include "foundation/TrailingNumber.h"
#include "foundation/Uhrzeit.h"

namespace {

/// The date a cell names; no date when it names none. Every cell is read on
/// its own, so a cell that is no date never takes a neighbour's key.
CDatum CellDate(const char* text)
{
    CDatum d;
    if (!d.Parse(text ? text : ""))
        return CDatum();
    return d;
}

/// The permutation 0..n-1 in ascending order of \p less; ties keep row order.
template <typename Less>
std::vector<int> Order(int n, Less less)
{
    std::vector<int> p(n > 0 ? n : 0);
    std::iota(p.begin(), p.end(), 0);
    std::stable_sort(p.begin(), p.end(), less);
    return p;
}

/// Index-sort order: ascending keys, equal keys in the reverse of their order.
template <typename Key>
std::vector<int> IndexOrder(const std::vector<Key>& keys)
{
    if (keys.size() < 2)
        return {};
    return Order(static_cast<int>(keys.size()), [&keys](int a, int b) {
        if (keys[a] < keys[b])
            return true;
        if (keys[b] < keys[a])
            return false;
        return a > b;
    });
}

void Fill(CRowOrder& order, const std::vector<int>& p, bool ascending)
{
    order.RemoveAll();
    order.vec().reserve(p.size());
    if (ascending)
        order.vec().assign(p.begin(), p.end());
    else
        order.vec().assign(p.rbegin(), p.rend());
}

void FillIdentity(CRowOrder& order, int n)
{
    order.vec().resize(n);
    std::iota(order.vec().begin(), order.vec().end(), 0);
}

/// Column sort through an index sort: its order, or the given order when it
/// returns none.
void FillFromIndex(CRowOrder& order, const std::vector<int>& index, int n, bool ascending)
{
    if (index.empty()) {
        FillIdentity(order, n);
        if (!ascending)
            std::reverse(order.vec().begin(), order.vec().end());
        return;
    }
    Fill(order, index, ascending);
}

/// KeyedOrder's order of keys that take few values (the dates of a few
/// years): the rows are dealt out by key (\p low the smallest, \p values
/// the spread + 1) in row order, and the rows of one key are then put in
/// the order of their tie keys where those do not rise with the rows.
template <typename Key, typename TieOf>
void BucketOrder(const std::vector<Key>& keys, uint64_t low, size_t values, TieOf tieOf, std::vector<int>& p)
{
    const size_t n = keys.size();
    const auto bucket = [&keys, low](size_t i) { return size_t(uint64_t(int64_t(keys[i])) - low); };
    // end[k]: first the number of rows of the keys below k, then, once the
    // rows are dealt out, the end of key k's rows.
    std::vector<uint32_t> end(values + 1, 0);
    for (size_t i = 0; i < n; ++i)
        ++end[bucket(i) + 1];
    for (size_t k = 1; k <= values; ++k)
        end[k] += end[k - 1];
    p.resize(n);
    for (size_t i = 0; i < n; ++i)
        p[end[bucket(i)]++] = int(i);
    const auto less = [&tieOf](int a, int b) {
        const uint64_t ta = tieOf(size_t(a)), tb = tieOf(size_t(b));
        return ta != tb ? ta < tb : a < b;
    };
    for (size_t k = 0, from = 0; k < values; from = end[k++]) {
        const auto first = p.begin() + std::ptrdiff_t(from), last = p.begin() + std::ptrdiff_t(end[k]);
        if (last - first > 1 && !std::is_sorted(first, last, less))
            std::sort(first, last, less);
    }
}

/// KeyedOrder's order of whole-number keys packed into single numbers, which
/// sort far faster than three fields: when the tie keys never fall from row
/// to row (a list filled in record order) a row's tie key orders it as its
/// row index does, so key and row make the number; else key and tie key do,
/// the row breaking what is left. Keys of a spread below the number of rows
/// are dealt out instead (BucketOrder). False, \p p untouched, when the
/// spread of the keys or a tie key does not fit in 32 bits.
template <typename Key>
bool PackedOrder(const std::vector<Key>& keys, const CTieKeys& tie, std::vector<int>& p)
{
    static_assert(std::is_integral_v<Key> && (std::is_signed_v<Key> || sizeof(Key) < sizeof(int64_t)));
    const size_t n = keys.size();
    if (n == 0 || n > UINT32_MAX)
        return false;
    const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
    const uint64_t low = uint64_t(int64_t(*lo));
    const auto tieOf = [&tie](size_t i) { return i < size_t(tie.GetSize()) ? tie[int(i)] : uint64_t(0); };
    if (uint64_t(int64_t(*hi)) - low < std::max<uint64_t>(n, 4096)) {
        BucketOrder(keys, low, size_t(uint64_t(int64_t(*hi)) - low) + 1, tieOf, p);
        return true;
    }
    if (uint64_t(int64_t(*hi)) - low > UINT32_MAX)
        return false;
    const auto spread = [&keys, low](size_t i) { return (uint64_t(int64_t(keys[i])) - low) << 32; };
    bool rising = true, fits = true;
    for (size_t i = 0; i < n && (rising || fits); ++i) {
        rising = rising && (i == 0 || tieOf(i - 1) <= tieOf(i));
        fits = fits && tieOf(i) <= UINT32_MAX;
    }
    if (rising) {
        std::vector<uint64_t> packed(n);
        for (size_t i = 0; i < n; ++i)
            packed[i] = spread(i) | i;
        if (!std::is_sorted(packed.begin(), packed.end()))
            std::sort(packed.begin(), packed.end());
        p.resize(n);
        for (size_t i = 0; i < n; ++i)
            p[i] = int(uint32_t(packed[i]));
        return true;
    }
    if (!fits)
        return false;
    struct Entry {
        uint64_t key;   ///< key and tie key
        int row;
    };
    std::vector<Entry> entries(n);
    for (size_t i = 0; i < n; ++i)
        entries[i] = Entry{spread(i) | tieOf(i), int(i)};
    const auto less = [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.row < b.row; };
    if (!std::is_sorted(entries.begin(), entries.end(), less))
        std::sort(entries.begin(), entries.end(), less);
    p.resize(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = entries[i].row;
    return true;
}

/// Column sort with tie-break keys: by key, then tie key, then row.
template <typename Key>
void KeyedOrder(const std::vector<Key>& keys, const CTieKeys& tie, bool ascending, CRowOrder& order)
{
    const int n = static_cast<int>(keys.size());
    if constexpr (std::is_integral_v<Key> && (std::is_signed_v<Key> || sizeof(Key) < sizeof(int64_t))) {
        // Straight into the order: a long list's sort copies no row index twice.
        if (PackedOrder(keys, tie, order.vec())) {
            if (!ascending)
                std::reverse(order.vec().begin(), order.vec().end());
            return;
        }
    }
    if constexpr (std::is_arithmetic_v<Key>) {
        // Numbers sort with their tie keys and rows side by side: a long
        // list's sort then reads no key of another row, and a list already
        // in order (a book read in date order) is only checked.
        struct Entry {
            Key key;
            uint64_t tie;
            int row;
        };
        std::vector<Entry> entries(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            entries[size_t(i)] = Entry{keys[size_t(i)], i < tie.GetSize() ? tie[i] : 0, i};
        const auto less = [](const Entry& a, const Entry& b) {
            if (a.key != b.key)
                return a.key < b.key;
            return a.tie != b.tie ? a.tie < b.tie : a.row < b.row;
        };
        if (!std::is_sorted(entries.begin(), entries.end(), less))
            std::sort(entries.begin(), entries.end(), less);
        std::vector<int> p(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            p[size_t(i)] = entries[size_t(i)].row;
        Fill(order, p, ascending);
    } else {
        std::vector<uint64_t> ties(n, 0);
        for (int i = 0; i < n && i < tie.GetSize(); ++i)
            ties[i] = tie[i];
        Fill(order, Order(n, [&](int a, int b) {
            if (keys[a] != keys[b])
                return keys[a] < keys[b];
            return ties[a] < ties[b];
        }), ascending);
    }
}

template <typename Key, typename MakeKey>
std::vector<Key> Keys(const CStringArray& texts, MakeKey make)
{
    std::vector<Key> keys;
    keys.reserve(texts.GetSize());
    for (const CString& t : texts)
        keys.push_back(make(t.GetString()));
    return keys;
}

} // namespace

// --- keys ---------------------------------------------------------------------

CString SortKeyText(const char* text)
{
    CString key(text);
    MakeSortKeyText(key);
    return key;
}

void MakeSortKeyText(CString& text)
{
    text.MakeLower();
    TransliterateUmlauts(text);
}

int32_t SortKeyNumber(const char* text)
{
    std::string kept;
    for (const char* p = text ? text : ""; *p; ++p)
        if ((*p >= '0' && *p <= '9') || *p == '-')
            kept += *p;
    return ReadLeadingInt(kept);
}

uint32_t SortKeyDate(const char* text, bool clampDay)
{
    const CDatum d = CellDate(text);
    int day = d.GetStoredDay();
    if (day <= 0)
        return 0;
    if (clampDay && day > 28)
        day = std::min(day, CDatum::MonthLength(d.GetMonth(), d.GetYear()));
    const int64_t key = int64_t{d.GetYear()} * 10000 + d.GetMonth() * 100 + day;
    return key < 0 || key > UINT32_MAX ? 0 : static_cast<uint32_t>(key);
}

int32_t SortKeyTime(const char* text, bool minutes)
{
    CUhrzeit t;
    if (!t.Parse(text ? text : "") || !t.IsSet())
        return minutes ? -1 : 0;
    return minutes ? t.GetHour() * 60 + t.GetMinute() : t.GetHour() * 100 + t.GetMinute();
}

int32_t SortKeyDayOfYear(const char* text)
{
    const CDatum d = CellDate(text);
    if (d.GetStoredDay() <= 0)
        return 0;
    int day = d.GetStoredDay();
    if (day > 28)
        day = std::min(day, CDatum::MonthLength(d.GetMonth(), d.GetYear()));
    const int y = std::clamp(d.GetYear() - 1800, 0, 999);
    const int64_t key = int64_t{d.GetMonth()} * 100000 + day * 1000 + y;
    return key < 0 || key > INT32_MAX ? 0 : static_cast<int32_t>(key);
}

// --- index sorts ----------------------------------------------------------------

std::vector<int> SortIndexInts(const int32_t* keys, int count)
{
    if (!keys || count < 2)
        return {};
    return IndexOrder(std::vector<int32_t>(keys, keys + count));
}

std::vector<int> SortIndexUInts(const uint32_t* keys, int count)
{
    if (!keys || count < 2)
        return {};
    return IndexOrder(std::vector<uint32_t>(keys, keys + count));
}

std::vector<int> SortIndexStrings(const CStringArray& texts)
{
    // CString compares byte for byte as unsigned characters.
    return IndexOrder(texts.vec());
}

std::vector<int> SortIndexTrailingNumbers(const CStringArray& texts)
{
    std::vector<std::pair<int32_t, CString>> keys;
    keys.reserve(texts.GetSize());
    for (const CString& t : texts)
        keys.emplace_back(GetTrailingNumber(t.GetString()), t);
    return IndexOrder(keys);
}

CDatum CDateArray::GetDatum(int i) const
{
    const DWORD key = GetAt(i);
    CDatum d;
    d.SetRaw(static_cast<int>(key % 100), static_cast<int>(key / 100 % 100), static_cast<int>(key / 10000));
    return d;
}

std::vector<int> CDateArray::SortIndex() const
{
    if (GetSize() == 1)
        return {0};
    return IndexOrder(vec());
}

// --- column sorts -----------------------------------------------------------------

bool SortColumnText(const CStringArray& texts, CRowOrder& order)
{
    return SortColumnTextKeys(Keys<CString>(texts, SortKeyText), nullptr, order);
}

bool SortColumnTextKeyed(const CStringArray& texts, const CTieKeys& tie, CRowOrder& order)
{
    return SortColumnTextKeys(Keys<CString>(texts, SortKeyText), &tie, order);
}

bool SortColumnNumber(const CStringArray& texts, CRowOrder& order)
{
    const std::vector<int32_t> keys = Keys<int32_t>(texts, SortKeyNumber);
    FillFromIndex(order, SortIndexInts(keys.data(), static_cast<int>(keys.size())), texts.GetSize(), true);
    return true;
}

bool SortColumnNumberKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie, CRowOrder& order)
{
    KeyedOrder(Keys<int32_t>(texts, SortKeyNumber), tie, ascending, order);
    return true;
}

bool SortColumnDate(const CStringArray& texts, bool ascending, CRowOrder& order)
{
    // One pass over all rows: the key yyyymmdd already orders by year first,
    // so no split into years is needed.
    CDateArray keys;
    for (const CString& t : texts)
        keys.Add(SortKeyDate(t.GetString(), true));
    FillFromIndex(order, keys.SortIndex(), texts.GetSize(), ascending);
    return true;
}

bool SortColumnDateKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie, CRowOrder& order)
{
    KeyedOrder(Keys<uint32_t>(texts, [](const char* t) { return SortKeyDate(t, false); }), tie, ascending,
               order);
    return true;
}

bool SortColumnTime(const CStringArray& texts, bool ascending, CRowOrder& order)
{
    const std::vector<int32_t> keys = Keys<int32_t>(texts, [](const char* t) { return SortKeyTime(t, false); });
    FillFromIndex(order, SortIndexInts(keys.data(), static_cast<int>(keys.size())), texts.GetSize(), ascending);
    return true;
}

bool SortColumnTimeKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie, CRowOrder& order)
{
    KeyedOrder(Keys<int32_t>(texts, [](const char* t) { return SortKeyTime(t, true); }), tie, ascending, order);
    return true;
}

bool SortColumnDate2(const CStringArray& texts, CRowOrder& order)
{
    const std::vector<int32_t> keys = Keys<int32_t>(texts, SortKeyDayOfYear);
    FillFromIndex(order, SortIndexInts(keys.data(), static_cast<int>(keys.size())), texts.GetSize(), true);
    return true;
}

bool SortColumnDate2Keyed(const CStringArray& texts, const CTieKeys& tie, CRowOrder& order)
{
    KeyedOrder(Keys<int32_t>(texts, SortKeyDayOfYear), tie, true, order);
    return true;
}

bool SortColumnTrailingNumber(const CStringArray& texts, bool ascending, CRowOrder& order)
{
    FillFromIndex(order, SortIndexTrailingNumbers(texts), texts.GetSize(), ascending);
    return true;
}

bool SortColumnTrailingNumberKeyed(const CStringArray& texts, bool ascending, const CTieKeys& tie,
                                   CRowOrder& order)
{
    KeyedOrder(Keys<int32_t>(texts, GetTrailingNumber), tie, ascending, order);
    return true;
}

bool SortColumnKeys(const std::vector<int64_t>& keys, bool ascending, const CTieKeys* tie, CRowOrder& order)
{
    if (tie)
        KeyedOrder(keys, *tie, ascending, order);
    else
        FillFromIndex(order, IndexOrder(keys), static_cast<int>(keys.size()), ascending);
    return true;
}

bool SortColumnTextKeys(const std::vector<CString>& keys, const CTieKeys* tie, CRowOrder& order)
{
    if (tie)
        KeyedOrder(keys, *tie, true, order);
    else
        Fill(order, Order(static_cast<int>(keys.size()), [&keys](int a, int b) { return keys[a] < keys[b]; }), true);
    return true;
}
