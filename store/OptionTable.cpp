/*
 * Holds the open file's options in three parallel arrays and converts their texts to numbers,
 * lists and dates on each read. An option has the same index in all three, so entries must be
 * added to them together. The setters turn their value into text and end in SetString, which
 * updates the memory and the option's record in one call. GetExternOption leaves the table alone
 * and scans another file through the second store.
 */
#include "store/OptionTable.h"

#include <algorithm>
#include <mutex>

#include "foundation/LeadingInt.h"
#include "foundation/LocaleDefaults.h"
#include "foundation/Today.h"
#include "foundation/TokenList.h"
#include "store/OptionItem.h"
#include "store/StoreFile.h"
#include "store/VarBase.h"

namespace {

CString& DataFolder()
{
    static CString folder;
    return folder;
}

// The locale's defaults, read once per process.
const CLocaleDefaults& Regional()
{
    // Built by the lambda on first use; a locale changed later in the process has no effect.
    static const CLocaleDefaults defaults = [] {
        CLocaleDefaults d;
        d.FromUserLocale();
        return d;
    }();
    return defaults;
}

} // namespace

void COptionTable::SetDataFolder(const CString& folder)
{
    DataFolder() = folder;
}

// The index holds for all three arrays until the next Load.
int COptionTable::Find(int32_t id) const
{
    for (int i = 0; i < m_optionIds.GetSize(); ++i)
        if (static_cast<int32_t>(m_optionIds[i]) == id)
            return i;
    return -1;
}

void COptionTable::Load()
{
    m_recordIds.RemoveAll();
    m_optionIds.RemoveAll();
    m_values.RemoveAll();
    COptionItem item;
    while (item.ReadNext()) {
        const int k = Find(item.m_optionId);
        // If records 7 and 9, read in that order, both hold option 3, its entry ends with id 9 and
        // that value, so a later change rewrites record 9.
        if (k >= 0) {
            m_recordIds.SetAt(k, item.GetId());
            m_values.SetAt(k, item.m_value);
            continue;
        }
        m_recordIds.Add(item.GetId());
        m_optionIds.Add(static_cast<DWORD>(item.m_optionId));
        m_values.Add(item.m_value);
    }
}

CString COptionTable::GetString(int32_t id, const char* def) const
{
    const int k = Find(id);
    return k >= 0 ? m_values[k] : CString(def);
}

int32_t COptionTable::GetInt(int32_t id, int32_t def) const
{
    const int k = Find(id);
    // A present option without digits gives 0, not def.
    return k >= 0 ? ReadLeadingInt(m_values[k].view()) : def;
}

bool COptionTable::SetString(int32_t id, const CString& text)
{
    int k = Find(id);
    // Looks in the file before inserting, since a record missing only from the table would
    // otherwise get a duplicate.
    if (k < 0) {
        Load();
        k = Find(id);
    }
    if (k >= 0 && m_recordIds[k] != 0) {
        m_values.SetAt(k, text);
        // Loads the stored record first, so the save changes only its value.
        COptionItem item;
        if (!item.GetStore()->LoadRecord(item, m_recordIds[k]))
            return false;  // the next Load brings the stored value back
        item.SetValue(text);
        return item.GetStore()->SaveRecord(item);
    }
    // A new option, or one whose earlier insert failed: insert the record.
    COptionItem item(id, text);
    const bool stored = item.GetStore()->InsertRecord(item, true);
    const DWORD recordId = stored ? item.GetId() : 0;  // 0: try again at the next change
    // An entry with record id 0 is updated in place; adding would list the option twice.
    if (k >= 0) {
        m_recordIds.SetAt(k, recordId);
        m_values.SetAt(k, text);
    } else {
        m_recordIds.Add(recordId);
        m_optionIds.Add(static_cast<DWORD>(id));
        m_values.Add(text);
    }
    return stored;
}

bool COptionTable::SetInt(int32_t id, int32_t value)
{
    CString s;
    s.Format("%d", value);
    return SetString(id, s);
}

bool COptionTable::SetUInt(int32_t id, uint32_t value)
{
    CString s;
    s.Format("%u", value);
    return SetString(id, s);
}

void COptionTable::GetIntList(int32_t id, CDWordArray& out, const CDWordArray& defaults) const
{
    // With defaults 1,2,3 the text 7,8 gives 7,8,3, and 7,8,9,4 gives 7,8,9,4: a short list does
    // not shorten the result.
    out.Copy(defaults);
    const CString value = GetString(id, "");
    if (value.IsEmpty())
        return;
    const CTokenList pieces(value, ",");
    for (int i = 0; i < pieces.GetCount(); ++i) {
        const DWORD v = static_cast<DWORD>(ReadLeadingInt(pieces.GetAt(i).view()));
        if (i < defaults.GetSize())
            out.SetAt(i, v);
        else
            out.Add(v);
    }
}

bool COptionTable::SetIntList(int32_t id, const CDWordArray& values)
{
    // An empty array is stored as empty text, which GetIntList reads back as its defaults.
    CString s;
    for (int i = 0; i < values.GetSize(); ++i)
        s.AppendFormat(i == 0 ? "%u" : ",%u", values[i]);
    return SetString(id, s);
}

CString COptionTable::GetDatevOrdner() const
{
    // The folder stands in only for an absent option; a stored empty text comes back empty.
    return GetString(19, DataFolder());
}

CString COptionTable::GetTextExportOrdner() const
{
    return GetString(21, DataFolder());
}

CString COptionTable::GetGuVHeading(int i) const
{
    // Index 7 is clamped to 5 and reads option 40.
    return GetString(35 + std::clamp(i, 0, 5), "");
}

void COptionTable::GetDruckRand(int& left, int& top, int& right, int& bottom, int defLeft, int defTop,
                                int defRight, int defBottom) const
{
    left = defLeft;
    top = defTop;
    right = defRight;
    bottom = defBottom;
    if (Find(2) < 0)
        return;
    const CTokenList pieces(GetString(2), ",");
    if (pieces.GetCount() != 4)
        return;
    left = ReadLeadingInt(pieces.GetAt(0).view());
    top = ReadLeadingInt(pieces.GetAt(1).view());
    right = ReadLeadingInt(pieces.GetAt(2).view());
    bottom = ReadLeadingInt(pieces.GetAt(3).view());
}

bool COptionTable::SetDruckRand(int left, int top, int right, int bottom)
{
    CString s;
    s.Format("%d,%d,%d,%d", left, top, right, bottom);
    return SetString(2, s);
}

CString COptionTable::GetWaehrung() const
{
    const CString regional = Regional().m_currency.IsEmpty() ? CString("EUR") : Regional().m_currency;
    return GetString(3, regional);
}

CString COptionTable::GetDezimalzeichen() const
{
    const CString regional = Regional().m_decimal.IsEmpty() ? CString(",") : Regional().m_decimal;
    const CString mark = GetString(22, regional);
    // A stored mark other than a point, such as a semicolon, becomes a comma.
    return mark == "." ? mark : CString(",");
}

CDatum COptionTable::GetFestschreibDatum() const
{
    const uint32_t v = static_cast<uint32_t>(GetInt(27, 0));
    if (v == 0)
        return CDatum();
    // Day in the low byte, month in the next, year above: 132645647 is 15 March 2024.
    return CDatum(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v >> 16));
}

bool COptionTable::SetFestschreibDatum(const CDatum& date)
{
    return SetUInt(27, date.ToPacked());
}

namespace {
// yyyymmdd as a date; no date for 0.
CDatum FromNumber(int32_t v)
{
    if (v <= 0)
        return CDatum();
    // 20240315 splits into day 15, month 315 / 100 = 3 and year 2024.
    return CDatum(v % 100, (v % 10000) / 100, v / 10000);
}
} // namespace

CDatum COptionTable::GetKasseFestschreibAb() const
{
    return FromNumber(GetInt(46, 0));
}

CDatum COptionTable::GetKasseFestschreibBis() const
{
    return FromNumber(GetInt(47, 0));
}

bool COptionTable::SetKasseFestschreibBis(const CDatum& date)
{
    return SetUInt(47, date.IsSet() ? static_cast<uint32_t>(date.ToNumber()) : 0);
}

CDatum COptionTable::GetNeuDatum()
{
    const CDatum stored = FromNumber(GetInt(42, 0));
    // 20141231 fails on its year, so today takes its place; writing it back keeps the date the
    // same on later days.
    if (stored.GetDay() >= 1 && stored.GetMonth() >= 1 && stored.GetMonth() <= 12 && stored.GetYear() >= 2015 &&
        stored.GetYear() <= 2100)
        return stored;
    const CDatum today = GetToday();
    SetUInt(42, today.IsSet() ? static_cast<uint32_t>(today.ToNumber()) : 0);
    return today;
}

COptionTable& GetOptionTable()
{
    static COptionTable table;
    return table;
}

CString GetExternOption(const CString& path, int32_t id, const char* def)
{
    // Reading must not create a file that is not there.
    if (CStoreFile::GetFileLength(path) < 0)
        return CString(def);
    CVarBase& store = GetSecondStore();
    // The second store is shared and keeps this path after the return.
    store.SetFileName(path);
    CString value(def);
    COptionItemExtern item;
    // Runs to the end so that the last record wins, as in Load.
    while (item.ReadNext())
        if (item.m_optionId == id)
            value = item.m_value;
    return value;
}
