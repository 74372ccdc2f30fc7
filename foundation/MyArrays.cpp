/*
 * Sorts, searches, joins, splits and wraps the program's arrays and keeps small key-to-value
 * tables in parallel arrays. Most sorts work in two steps: a list of old indices in their new
 * order is computed first, then Permute applies it to the array, or to both arrays of a table so
 * that a key and its value stay at the same index. CDWordMap also remembers its last found
 * position, which must be dropped whenever its keys move. Numbers are stored as DWORD and cast to
 * int32_t where the sign matters, so the same bits sort differently in different methods.
 */
#include "foundation/MyArrays.h"

#include <QByteArray>
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <numeric>

#include "foundation/SortKeys.h"
#include "foundation/TextFunctions.h"
#include "foundation/Translate.h"
#include "foundation/UniStdioFile.h"

namespace {

// Order of \p n items by \p less, stable.
template <typename Less>
std::vector<int> StableOrder(int n, Less less)
{
    std::vector<int> order(n > 0 ? n : 0);
    std::iota(order.begin(), order.end(), 0);
    // Stability matters to SortByKey: entries with equal keys keep their relative order in both
    // directions.
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

// Entry i of the order names the old index of the element that moves to position i: 30, 10, 20
// with the order 1, 2, 0 becomes 10, 20, 30. The order must not be longer than the array and
// should hold an index once, or elements get lost or doubled.
template <typename Array>
void Permute(Array& a, const std::vector<int>& order)
{
    // Reading from a copy is needed because SetAt overwrites elements that later positions still
    // have to fetch.
    Array copy(a);
    for (size_t i = 0; i < order.size(); ++i)
        a.SetAt(static_cast<int>(i), copy.GetAt(order[i]));
}

} // namespace

// --- CMyStringArray / CMyDWordArray ---------------------------------------

void CMyStringArray::Sort()
{
    const std::vector<int> order = SortIndexStrings(*this);
    // An empty order means there is nothing to rearrange, so the array stays as it is.
    if (!order.empty())
        Permute(*this, order);
}

int CMyDWordArray::Find(DWORD value) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i) == value)
            return i;
    return -1;
}

std::vector<int> CMyDWordArray::GetSortIndex() const
{
    return SortIndexUInts(reinterpret_cast<const uint32_t*>(vec().data()), GetSize());
}

void CMyDWordArray::Sort()
{
    const std::vector<int> order = GetSortIndex();
    if (!order.empty())
        Permute(*this, order);
}

// Halves the range until at most three candidates are left, then tries them in turn. In 10, 20,
// 30, 40, 50 a search for 40 reads 30 at index 2, moves lo to 2 and finds index 3 in the final
// scan. The comparison is unsigned, matching Sort. With duplicates the index may be that of any
// equal element, not necessarily the first.
int CMyDWordArray::FindSorted(DWORD value) const
{
    if (IsEmpty())
        return -1;
    int lo = 0;
    int hi = GetSize() - 1;
    // Both bounds stay candidates, as lo and hi are set to mid itself. With hi at least lo + 3,
    // mid lies strictly between them, so each round shrinks the range and the loop ends.
    while (lo + 2 < hi) {
        const int mid = (lo + hi) / 2;
        const DWORD m = GetAt(mid);
        if (m == value)
            return mid;
        if (m < value)
            lo = mid;
        else
            hi = mid;
    }
    for (int i = lo; i <= hi; ++i)
        if (GetAt(i) == value)
            return i;
    return -1;
}

void CMyDWordArray::RemoveValue(DWORD value)
{
    // The remaining elements keep their order but move up, so indices taken before the call may no
    // longer fit.
    std::erase(vec(), value);
}

// --- CDWordMap --------------------------------------------------------------

int CDWordMap::IndexOf(int32_t key)
{
    // An index of -1 means that nothing is remembered. It keeps the initial m_lastKey of 0 from
    // passing as a hit, and it makes a missed key be searched again, which is why Set can append a
    // key without touching the cache.
    if (key == m_lastKey && m_lastIndex != -1)
        return m_lastIndex;
    m_lastKey = key;
    m_lastIndex = m_keys.Find(static_cast<DWORD>(key));
    return m_lastIndex;
}

int32_t CDWordMap::Get(int32_t key)
{
    const int i = IndexOf(key);
    return i < 0 ? 0 : static_cast<int32_t>(m_values.GetAt(i));
}

void CDWordMap::Set(int32_t key, int32_t value)
{
    const int i = IndexOf(key);
    if (i >= 0) {
        m_values.SetAt(i, static_cast<DWORD>(value));
        return;
    }
    m_keys.Add(static_cast<DWORD>(key));
    m_values.Add(static_cast<DWORD>(value));
}

void CDWordMap::Add(int32_t key, int32_t value)
{
    const int i = IndexOf(key);
    if (i < 0) {
        // Set repeats the search, since a miss is not cached, and then appends the pair.
        Set(key, value);
        return;
    }
    // Unsigned addition gives the right result for negative amounts too: 5 plus -1, held as
    // 0xFFFFFFFF, wraps to 4.
    m_values.SetAt(i, m_values.GetAt(i) + static_cast<DWORD>(value));
}

void CDWordMap::SortByKey(bool ascending)
{
    // The remembered index would point at another key's value once the entries have moved.
    m_lastIndex = -1;
    // The comparison reads m_keys while sorting, so the keys may be permuted only after the order
    // is complete. It compares signed values: -1 comes before 0 here, but after it in
    // CMyDWordArray::Sort.
    const std::vector<int> order = StableOrder(GetCount(), [&](int a, int b) {
        return ascending ? GetKeyAt(a) < GetKeyAt(b) : GetKeyAt(a) > GetKeyAt(b);
    });
    Permute(m_keys, order);
    Permute(m_values, order);
}

int32_t CDWordMap::Sum() const
{
    // Summed unsigned because signed overflow would be undefined. 5 and -7 add up to 0xFFFFFFFE,
    // which reads as -2.
    DWORD sum = 0;
    for (DWORD v : m_values)
        sum += v;
    return static_cast<int32_t>(sum);
}

void CDWordMap::RemoveAll()
{
    m_keys.RemoveAll();
    m_values.RemoveAll();
    m_lastIndex = -1;
}

void SortParallelArrays(CDWordMap& map)
{
    map.m_lastIndex = -1;
    if (map.GetCount() < 2)
        return;
    // A signed copy, so that negative values rank below zero instead of above all positive ones.
    std::vector<int32_t> values;
    for (int i = 0; i < map.GetCount(); ++i)
        values.push_back(map.GetValueAt(i));
    std::vector<int> order = SortIndexInts(values.data(), map.GetCount());
    if (order.empty())
        return;
    // Values 5, 9, 5 give the ascending order 2, 0, 1, as equal values come out reversed. Read
    // backwards it is 1, 0, 2: the 9 first, then both fives in their old order.
    std::reverse(order.begin(), order.end());
    Permute(map.m_keys, order);
    Permute(map.m_values, order);
}

// --- CNameValueList ----------------------------------------------------------

int CNameValueList::FindName(const char* name) const
{
    return FindStringNoCase(m_names, name);
}

CString CNameValueList::GetNameOfValue(int32_t value) const
{
    // When several names share the value, the one at the lowest index is returned.
    const int i = m_values.Find(static_cast<DWORD>(value));
    return i < 0 ? CString() : m_names.GetAt(i);
}

void CNameValueList::Set(const char* name, int32_t value)
{
    const int i = FindName(name);
    if (i >= 0) {
        // Only the value changes: the name keeps the spelling it was first stored with, even if
        // this call wrote it in other case.
        m_values.SetAt(i, static_cast<DWORD>(value));
        return;
    }
    m_names.Add(CString(name));
    m_values.Add(static_cast<DWORD>(value));
}

void CNameValueList::Add(const char* name, int32_t value)
{
    const int i = FindName(name);
    if (i < 0) {
        Set(name, value);
        return;
    }
    m_values.SetAt(i, m_values.GetAt(i) + static_cast<DWORD>(value));
}

void CNameValueList::SortByName()
{
    if (GetCount() < 2)
        return;
    // The keys are altered copies at the same indices as m_names, so their order can be applied to
    // the untouched names and to the values.
    CStringArray keys;
    for (const CString& n : m_names) {
        CString k(n);
        TransliterateUmlauts(k);
        keys.Add(k);
    }
    const std::vector<int> order = SortIndexStrings(keys);
    if (order.empty())
        return;
    Permute(m_names, order);
    Permute(m_values, order);
}

// --- string arrays -----------------------------------------------------------

int FindStringExact(const CStringArray& a, const char* text)
{
    for (int i = 0; i < a.GetSize(); ++i)
        if (a.GetAt(i).Compare(text) == 0)
            return i;
    return -1;
}

int FindStringNoCase(const CStringArray& a, const char* text)
{
    for (int i = 0; i < a.GetSize(); ++i)
        if (a.GetAt(i).CompareNoCase(text) == 0)
            return i;
    return -1;
}

bool RemoveStringNoCase(CStringArray& a, const char* text)
{
    const int i = FindStringNoCase(a, text);
    if (i < 0)
        return false;
    // Further entries that differ only in case stay in the array.
    a.RemoveAt(i);
    return true;
}

CString GetStringAt(const CStringArray& a, int i)
{
    return a.GetAt(i);
}

int AddFormatted(CStringArray& a, const char* format, ...)
{
    CString s;
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
    return a.Add(s);
}

int AddStringId(CStringArray& a, UINT id)
{
    return a.Add(LoadStringId(id));
}

int AddRepeated(CStringArray& a, const char* text, int n)
{
    // A result of 0 can therefore also be the real index of a copy added to an empty array.
    int last = 0;
    for (int i = 0; i < n; ++i)
        last = a.Add(CString(text));
    return last;
}

int AddRepeatedString(CStringArray& a, const CString& text, int n)
{
    return AddRepeated(a, text, n);
}

CString JoinStrings(const CStringArray& a, const char* separator, bool keepEmpty)
{
    CString out;
    for (int i = 0; i < a.GetSize(); ++i) {
        const CString& s = a.GetAt(i);
        // The two modes place separators differently. "a", "", "b" joined by ";" gives "a;;b" when
        // empty entries are kept and "a;b" otherwise. The first mode tests the index and not the
        // text so far, so that a leading empty entry still gets its separator: "", "b" becomes
        // ";b".
        if (keepEmpty) {
            if (i > 0)
                out += separator;
            out += s;
        } else if (!s.IsEmpty()) {
            if (!out.IsEmpty())
                out += separator;
            out += s;
        }
    }
    return out;
}

int SplitToArray(CStringArray& a, const char* text, const char* separator)
{
    // The entries go before the text is read, so the text must not point into one of them.
    a.RemoveAll();
    const std::string_view s = text ? text : "";
    if (!separator || !*separator) {
        a.Add(CString(s));
        return 1;
    }
    const std::string_view sep = separator;
    size_t pos = 0;
    // The separator is matched as a whole string, not as a set of characters, and the search
    // resumes behind it. "a;;b" yields "a", "" and "b".
    for (size_t hit; (hit = s.find(sep, pos)) != std::string_view::npos; pos = hit + sep.size())
        a.Add(CString(s.substr(pos, hit - pos)));
    // The rest after the last separator is always added: "a;" ends with an empty piece, and an
    // empty text gives one empty entry.
    a.Add(CString(s.substr(pos)));
    return a.GetSize();
}

bool WriteLinesToFile(const CStringArray& a, const char* path, bool utf8)
{
    CUniStdioFile file;
    if (!file.Open(path, CUniStdioFile::modeCreate | CUniStdioFile::modeWrite | CUniStdioFile::typeText))
        return false;
    file.m_writeMode = utf8 ? CUniStdioFile::writeUtf8 : CUniStdioFile::writeAnsi;
    for (const CString& s : a) {
        file.WriteString(s);
        file.WriteString("\n");
    }
    return file.Close();
}

// Collects characters in word and moves finished words to line, which goes to the result when the
// next word no longer fits. Separators stay at the end of their word: "hello world foo" at width
// 10 gives "hello " and "world foo". Width is counted in bytes, apart from tags and the three
// mark-up letters.
int WrapText(const char* text, int width, CStringArray& lines, bool markup)
{
    lines.RemoveAll();
    const std::string_view s = text ? text : "";
    // This shortcut measures the raw size, tags included. A marked-up text that is longer than the
    // width only because of its tags goes through the loop and can still come out as one line.
    if (width < 1 || (s.find('\n') == std::string_view::npos && static_cast<int>(s.size()) <= width)) {
        lines.Add(CString(s));
        return 1;
    }
    std::string word, line;
    // Visible widths, kept apart from the string sizes because tags add bytes but no width.
    int wordLen = 0, lineLen = 0;
    // Used when a word has reached the full width or does not fit before a line break. The pending
    // line must go out first to keep the text in order.
    auto flushBoth = [&] {
        if (!line.empty())
            lines.Add(CString(line));
        lines.Add(CString(word));
        line.clear();
        word.clear();
        lineLen = wordLen = 0;
    };
    auto endWord = [&] {
        // The test is strict: a word that would fill the line exactly starts a new one. Since a
        // word flushes at the full width and a separator adds at most one more to a shorter word,
        // lineLen never exceeds width.
        if (lineLen + wordLen < width) {
            line += word;
            lineLen += wordLen;
        } else {
            if (!line.empty())
                lines.Add(CString(line));
            line = word;
            lineLen = wordLen;
        }
        word.clear();
        wordLen = 0;
    };
    // A letter written as mark-up writes it ("&lt;"): one letter, never cut.
    const auto entity = [&s](size_t at) -> size_t {
        for (const std::string_view e : {"&amp;", "&lt;", "&gt;"})
            if (s.substr(at, e.size()) == e)
                return e.size();
        return 0;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (markup && c == '<') {
            const size_t close = s.find('>', i);
            if (close == std::string_view::npos)
                break;                      // an unclosed tag ends the text
            // The tag joins the current word without raising wordLen, so blanks or hyphens inside
            // it are no places to break.
            word.append(s.substr(i, close - i + 1));
            i = close;
        } else if (const size_t letter = markup && c == '&' ? entity(i) : 0) {
            word.append(s.substr(i, letter));
            // The loop's own increment takes the last step: for "&lt;" i moves by 3 here and by 1
            // there.
            i += letter - 1;
            if (++wordLen >= width)
                flushBoth();
        } else if (c == ' ' || c == '-' || c == ',' || c == '+') {
            word += c;
            ++wordLen;
            endWord();
        } else if (c == '\n') {
            // Unlike endWord, this accepts an exact fit: "ab cd" before a line break stays one
            // line at width 5.
            if (lineLen + wordLen > width) {
                flushBoth();
            } else {
                line += word;
                lines.Add(CString(line));   // also empty: empty lines stay
                line.clear();
                word.clear();
                lineLen = wordLen = 0;
            }
        } else if (c != '\r') {
            word += c;
            if (++wordLen >= width)
                flushBoth();                // a longer word is cut into pieces
        }
    }
    // The last word has no separator to end it. This also saves what was collected before an
    // unclosed tag.
    endWord();
    if (!line.empty())
        lines.Add(CString(line));
    // Can be 0, for example when a marked-up text longer than the width begins with an unclosed
    // tag.
    return lines.GetSize();
}

// --- other lists ---------------------------------------------------------------

int AddStringPtr(CStringPtrList& list, const char* text)
{
    return AddOwnedCopy(list, CString(text));
}

void DeleteStringPtrs(CStringPtrList& list)
{
    list.RemoveAll();
}

void DestroyStringPtrArray(std::unique_ptr<CStringPtrList>& list)
{
    // A null pointer is accepted, and since reset leaves null behind, a second call does nothing.
    if (list)
        DeleteStringPtrs(*list);
    list.reset();
}

int AddIntPair(CIntPairList& list, int32_t a, int32_t b)
{
    return AddOwnedCopy(list, CIntPair{a, b});
}

void SortPairIndex(const CIntPairList& pairs, CMyDWordArray& index)
{
    // Insertion: a pair goes before the first placed pair that is not
    // smaller, so a later pair goes before earlier equal ones.
    auto less = [&](int x, int y) {
        const CIntPair& p = pairs.GetAt(x);
        const CIntPair& q = pairs.GetAt(y);
        // Compared unsigned, so a negative number sorts behind the positive ones.
        if (p.b != q.b)
            return static_cast<uint32_t>(p.b) < static_cast<uint32_t>(q.b);
        return static_cast<uint32_t>(p.a) < static_cast<uint32_t>(q.a);
    };
    std::vector<int> order;
    for (int i = 0; i < pairs.GetSize(); ++i) {
        // For the pairs (1,5), (2,3), (1,5) the order grows from 0 to 1, 0 and then to 1, 2, 0:
        // the third pair stops at the first equal one and goes before it.
        auto at = std::find_if(order.begin(), order.end(), [&](int placed) { return !less(placed, i); });
        order.insert(at, i);
    }
    index.RemoveAll();
    for (int i : order)
        index.Add(static_cast<DWORD>(i));
}

int32_t LookupIntVector(const std::vector<int32_t>& keys, const std::vector<int32_t>& values, int32_t key)
{
    // The first matching key decides. If values is too short to reach its position the result is
    // 0, even when the key occurs again later.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return i < values.size() ? values[i] : 0;
    return 0;
}

int32_t GetIntAtOrZero(const std::vector<int32_t>& v, int i)
{
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0;
}

DWORD GetItemOrZero(const DWORD* commands, int keyCount, int i)
{
    // keyCount has to be the true length of the table, as nothing else bounds the access.
    return commands && i >= 0 && i < keyCount ? commands[i] : 0;
}

bool CopyStringPair(CStringPair& record, const char* first, const char* second)
{
    record.first = first;
    record.second = second;
    return true;
}

// --- CChoiceList -------------------------------------------------------------------

int CChoiceList::Add(const char* name, int32_t recordId, int32_t value, const char* text)
{
    // The braces follow the field order of CChoiceEntry, not the parameter order. value and
    // recordId have the same type, so swapping them would compile unnoticed.
    return AddOwnedCopy<CChoiceEntry>(*this, CChoiceEntry{CString(name), CString(text), value, recordId});
}

int CChoiceList::FindData(int32_t recordId) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i).recordId == recordId)
            return i;
    return -1;
}

void CChoiceList::SortByName()
{
    if (GetSize() < 2)
        return;
    CStringArray names;
    for (const CChoiceEntry& e : *this)
        names.Add(e.name);
    const std::vector<int> order = SortIndexStrings(names);
    if (order.empty())
        return;
    // Only the owning pointers move, so the entries keep their addresses. The order must name each
    // index once: a second move from the same slot would yield a null entry.
    std::vector<std::unique_ptr<CChoiceEntry>> sorted;
    for (int i : order)
        sorted.push_back(std::move(m_items[i]));
    m_items.swap(sorted);
}

// --- CByteBuffer ---------------------------------------------------------------------

bool CByteBuffer::SetCapacity(int n)
{
    try {
        // The new block is built beside the old one, so the old bytes are still there to copy. A
        // negative size counts as 0.
        std::vector<BYTE> block(n > 0 ? n : 0, 0);
        std::copy_n(m_data.begin(), std::min(block.size(), m_data.size()), block.begin());
        m_data.swap(block);
        // Shrinking cuts the length as well: 6 bytes in use with a new capacity of 4 leave a
        // length of 4. Growing does not change it.
        m_length = std::min(m_length, GetCapacity());
        return true;
    } catch (const std::bad_alloc&) {
        // When memory runs out the old content is given up too, leaving an empty buffer with
        // capacity 0.
        Free();
        return false;
    }
}

bool CByteBuffer::DecodeBase64(const char* text)
{
    const size_t len = text ? std::strlen(text) : 0;
    // Null and empty text count as a successful decode of nothing; the capacity is kept.
    if (len == 0) {
        std::fill(m_data.begin(), m_data.end(), 0);
        m_length = 0;
        return true;
    }
    // Base64 decodes to fewer bytes than it has characters, so this is room enough, with at least
    // one zero byte behind the data. "TWFu" asks for 5 bytes and fills 3.
    if (GetCapacity() < static_cast<int>(len) + 1 && !SetCapacity(static_cast<int>(len) + 1))
        return false;
    std::fill(m_data.begin(), m_data.end(), 0);
    // With this option a character outside the base64 alphabet makes the decode fail, where the
    // default would skip it.
    const auto result = QByteArray::fromBase64Encoding(QByteArray(text, static_cast<qsizetype>(len)),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        m_length = 0;
        return false;
    }
    std::copy(result.decoded.begin(), result.decoded.end(), m_data.begin());
    m_length = static_cast<int>(result.decoded.size());
    return true;
}

void CByteBuffer::Free()
{
    // Swapping with a temporary gives the memory back; clear() would keep the block allocated.
    std::vector<BYTE>().swap(m_data);
    m_length = 0;
}
