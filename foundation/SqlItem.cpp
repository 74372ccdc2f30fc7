/*
 * Turns tab-separated lines into rows of named text fields and keeps such rows in an array that
 * can also find them by id. A field is stored as text; GetLong and GetDatum parse it on first use
 * and keep the result in the field's single cache slot. That slot does not record which of the two
 * it holds, so a field is to be read as one kind only until it is set again. The array owns its
 * rows, and the Add methods all end in Put.
 */
#include "foundation/SqlItem.h"

#include <charconv>
#include <new>

#include "foundation/CodePage.h"
#include "foundation/LeadingInt.h"
#include "foundation/TokenList.h"

namespace {

CString DecodeValue(const CString& raw)
{
    // The entity is replaced last, after the C escapes: "a&#61;b" becomes "a=b". Writing "=" this
    // way keeps a ":=" inside a value from splitting the pair.
    CString value = UnescapeCText(raw);
    value.Replace("&#61;", "=");
    return value;
}

// Five bits for the day, four for the month, the year above them: 15 March 2024 gives 2024 * 512 +
// 3 * 32 + 15 = 1036399. No date gives 0.
int32_t Pack(const CDatum& d)
{
    if (!d.IsSet())
        return 0;
    return d.GetYear() * 512 + d.GetMonth() * 32 + d.GetStoredDay();
}

} // namespace

bool CSqlItem::ParsePairs(const char* line)
{
    Clear();
    CTokenList pieces;
    pieces.Split(line ? line : "", "\t");
    for (int i = 0; i < pieces.GetCount(); ++i) {
        CTokenList pair;
        pair.Split(pieces.GetAt(i), ":=");
        const CString name = pair.GetAt(0);
        if (name.IsEmpty())
            continue;
        SetText(name, DecodeValue(pair.GetAt(1)));  // a third part is dropped
    }
    return !m_fields.empty();
}

bool CSqlItem::ParseRow(const CStringArray& names, const char* line)
{
    Clear();
    CTokenList values;
    values.Split(line ? line : "", "\t");
    for (int i = 0; i < values.GetCount() && i < names.GetSize(); ++i)
        SetText(names[i], DecodeValue(values.GetAt(i)));
    return !m_fields.empty();
}

// The reference points into the row, or to a shared empty string; it must not be used after the
// row is cleared or destroyed.
const CString& CSqlItem::GetText(const char* name) const
{
    static const CString empty;
    const auto it = m_fields.find(CString(name));
    return it == m_fields.end() ? empty : it->second.text;
}

void CSqlItem::SetText(const char* name, const CString& text)
{
    Field& f = m_fields[CString(name)];
    f.text = text;
    // Without this reset GetLong and GetDatum would go on returning the value of the old text.
    f.cache = kNoCache;
}

void CSqlItem::SetInt(const char* name, int32_t value)
{
    Field& f = m_fields[CString(name)];
    char digits[16];
    // to_chars writes no terminating zero, so the length is passed along. The longest value,
    // -2147483648, needs 11 characters.
    f.text = CString(digits, int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
    f.cache = value;
}

void CSqlItem::SetDatum(const char* name, const CDatum& date)
{
    Field& f = m_fields[CString(name)];
    if (date.IsSet())
        f.text = IsoText(date.GetYear(), date.GetMonth(), date.GetStoredDay());
    else
        f.text = "0000-00-00";
    f.cache = Pack(date);
}

int32_t CSqlItem::GetLong(const char* name) const
{
    const auto it = m_fields.find(CString(name));
    if (it == m_fields.end())
        return 0;
    const Field& f = it->second;
    if (f.cache == kNoCache)
        f.cache = ReadLeadingInt(f.text.view());
    return f.cache;
}

CDatum CSqlItem::GetDatum(const char* name) const
{
    const auto it = m_fields.find(CString(name));
    if (it == m_fields.end())
        return CDatum();
    const Field& f = it->second;
    if (f.cache == kNoCache) {
        CDatum d;
        // Whatever a failed parse left in d is discarded, so unreadable text is cached as 0, no
        // date.
        if (!d.ParseIsoOrCompact(f.text))
            d = CDatum();
        f.cache = Pack(d);
    }
    const int32_t v = f.cache;
    if (v <= 0)
        return CDatum();
    CDatum d;
    // Undoes Pack: 1036399 gives day 15 from the low five bits, month 3 from the next four and
    // year 2024 from the rest.
    d.SetRaw(v & 31, (v >> 5) & 15, v >> 9);
    return d;
}

void CSqlItem::GetNames(CStringArray& names) const
{
    names.RemoveAll();
    for (const auto& [name, field] : m_fields)
        names.Add(name);
}

// --- CSqlItemArray -------------------------------------------------------------

int CSqlItemArray::FindId(int32_t id) const
{
    const auto it = m_position.find(id);
    return it == m_position.end() ? -1 : it->second;
}

void CSqlItemArray::RemoveAll()
{
    m_rows.clear();
    m_ids.clear();
    m_position.clear();
}

int CSqlItemArray::Put(std::unique_ptr<CSqlItem> row)
{
    if (!row)
        return -1;
    try {
        if (!m_indexed) {
            m_rows.push_back(std::move(row));
            return GetSize() - 1;
        }
        // Read before the row is moved away. A row without an "id" field has id 0, so in an
        // indexed array such rows replace one another.
        const int32_t id = row->GetId();
        const int found = FindId(id);
        if (found >= 0) {
            ReplaceAt(found, std::move(row));
            return found;
        }
        m_rows.push_back(std::move(row));
        m_ids.push_back(id);
        m_position.emplace(id, GetSize() - 1);
        return GetSize() - 1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int CSqlItemArray::AddCopy(const CSqlItem& row)
{
    try {
        return Put(std::make_unique<CSqlItem>(row));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int CSqlItemArray::AddPairs(const char* line)
{
    try {
        auto row = std::make_unique<CSqlItem>();
        // The result is not looked at: a line without fields still adds an empty row.
        row->ParsePairs(line);
        return Put(std::move(row));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int CSqlItemArray::AddRow(const CStringArray& names, const char* line)
{
    try {
        auto row = std::make_unique<CSqlItem>();
        row->ParseRow(names, line);
        return Put(std::move(row));
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void CSqlItemArray::ReplaceAt(int position, std::unique_ptr<CSqlItem> row)
{
    if (position < 0 || position >= GetSize() || !row)
        return;
    // m_ids remembers the id a row was filed under, because a row handed out by GetAt can have its
    // fields changed in place.
    if (m_indexed && position < static_cast<int>(m_ids.size())) {
        // Keep the index right when the new row carries another id.
        const int32_t oldId = m_ids[position], newId = row->GetId();
        if (oldId != newId) {
            // The entry is erased only if it leads here; it may belong to another row with the
            // same id. The emplace below likewise leaves an existing entry for newId alone.
            if (FindId(oldId) == position)
                m_position.erase(oldId);
            m_ids[position] = newId;
            m_position.emplace(newId, position);
        }
    }
    // Destroys the old row, so pointers to it from GetAt end here.
    m_rows[position] = std::move(row);
}
