/*
 * Keeps the EU countries with their VAT rates and sums VAT amounts by country and rate. Load
 * builds the list from translated strings and the rate table, then lays the stored records over
 * it. FormatEuLand and FindEuLand load an empty list themselves, while GetEuLandArray hands it out
 * as it is. The country index ties table row, string number, list item and stored record together,
 * so reordering the countries would make existing records point to others.
 */
#include "store/EuLand.h"

#include <new>

#include "foundation/TokenList.h"
#include "foundation/Translate.h"
#include "store/VarArchiv.h"

namespace {
// Standard and reduced rate of the built-in countries, in string order 4400 + i.
struct BuiltIn { int32_t standard, reduced; };
// Hundredths of a percent: {2100, 600} means 21 % and 6 %.
constexpr BuiltIn kRates[EuLandArray::kCountries] = {
    {2100, 600},  {2000, 900},  {2500, 2500}, {1900, 700},  {2000, 900},  {2400, 1400}, {2000, 550},
    {2300, 1300}, {2300, 1350}, {2200, 1000}, {2500, 1300}, {2100, 1200}, {2100, 900},  {1700, 800},
    {1800, 500},  {2100, 600},  {2000, 1000}, {2300, 800},  {2300, 1300}, {2000, 900},  {2500, 1200},
    {2000, 1000}, {2200, 950},  {2100, 1000}, {2100, 1500}, {2700, 1800}, {2000, 500},  {1900, 1900},
};
constexpr UINT kFirstCountryString = 4400;
constexpr UINT kKeinEuLand = 437;
} // namespace

void EuLand::Init()
{
    ClearBase();
    m_index = 0;
    m_standard = 0;
    m_ermaessigt = 0;
}

// The order of these calls is the layout of the record, so it must stay the same for stored files
// to be readable.
void EuLand::Serialize(CVarArchiv& ar)
{
    int32_t version = 1;  // read and ignored
    ar.ExchangeInt(version);
    ar.ExchangeInt(m_index);
    ar.ExchangeInt(m_standard);
    ar.ExchangeInt(m_ermaessigt);
}

void EuLandArray::Load()
{
    RemoveAll();
    for (int i = 0; i < kCountries; ++i) {
        std::unique_ptr<EuItem> item = NewEuItem();
        // A country that got no memory is left out, so positions in the list can differ from
        // country indexes; lookups go by id.
        if (!item)
            continue;
        CString text;
        LoadStringTranslated(text, kFirstCountryString + static_cast<UINT>(i));
        // A text such as "Belgien=BE" gives the name and the code.
        const CTokenList parts(text, "=");
        item->m_index = i;
        item->m_position = i;
        item->m_name = parts.GetAt(0);
        item->m_code = parts.GetAt(1);
        item->m_standard = kRates[i].standard;
        item->m_ermaessigt = kRates[i].reduced;
        Add(std::move(item));
    }
    EuLand land;
    while (land.ReadNext()) {
        EuItem& item = FindById(land.m_index);
        item.m_recordId = land.GetId();
        item.m_standard = land.m_standard;
        item.m_ermaessigt = land.m_ermaessigt;
        if (item.m_code.CompareNoCase("GR") == 0)
            item.m_code = "EL";  // the EU's code for Greece
    }
}

EuLandArray& GetEuLandArray()
{
    static EuLandArray list;
    return list;
}

std::unique_ptr<EuItem> NewEuItem()
{
    return std::unique_ptr<EuItem>(new (std::nothrow) EuItem);
}

CString FormatEuLand(int32_t index)
{
    // As unsigned, -1 becomes 4294967295, so one comparison covers both ends of the range.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(EuLandArray::kCountries))
        return LoadStringId(kKeinEuLand);
    EuLandArray& list = GetEuLandArray();
    if (list.GetSize() == 0)
        list.Load();
    const EuItem& item = list.FindById(index);
    CString text;
    text.Format("%s (%s)", item.m_name.GetString(), item.m_code.GetString());
    return text;
}

void EuSummeArray::Add(int32_t index, int32_t rate, int32_t netto, int32_t steuer)
{
    int i = FindIndexById(index);
    if (i < 0) {
        std::unique_ptr<EuSumme> added = NewEuSumme();
        if (!added)
            return;
        added->m_index = index;
        // This is the base class's Add, which the using declaration keeps visible beside the
        // four-argument one.
        i = Add(std::move(added));
    }
    EuSumme& sum = GetAt(i);
    sum.m_netto.Add(rate, netto);
    sum.m_steuer.Add(rate, steuer);
}

std::unique_ptr<EuSumme> NewEuSumme()
{
    return std::unique_ptr<EuSumme>(new (std::nothrow) EuSumme);
}

int32_t FindEuLand(const CString& code)
{
    EuLandArray& eu = GetEuLandArray();
    if (eu.GetSize() == 0)
        eu.Load();
    // Without the test for an empty code, an item that has no code itself would match.
    for (int i = 0; i < eu.GetSize(); ++i)
        if (!code.IsEmpty() && eu.GetAt(i).m_code.CompareNoCase(code) == 0)
            return eu.GetAt(i).m_index;
    return -1;
}
