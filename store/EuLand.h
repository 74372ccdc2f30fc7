#pragma once
// The EU countries with their standard and reduced VAT rates: a built-in
// list of 28 countries, overlaid by the rates the user changed, which the
// data file keeps as EuLand records (type 14). The EU reports sum VAT per
// country and rate in an EuSummeArray.
#include <map>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "store/VarData.h"

/// The stored rates of one country.
class EuLand : public CVarData {
public:
    EuLand() : CVarData(VT_EULAND) {}
    void Init() override;
    void Serialize(CVarArchiv& ar) override;

    int32_t m_index = 0;      // country index 0..27 in the built-in list
    int32_t m_standard = 0;   // hundredths of a percent
    int32_t m_ermaessigt = 0; // reduced rate, hundredths of a percent
};

/// One country of the list.
struct EuItem {
    int32_t m_index = -1;     // -1 for the empty item
    int32_t m_standard = 0;
    int32_t m_ermaessigt = 0;
    int32_t m_position = -1;  // position in the built-in list
    DWORD m_recordId = 0;     // id of the EuLand record that changed the rates
    CString m_name;           // "Belgien"
    CString m_code;           // "BE"

    int32_t GetId() const { return m_index; }
};

class EuLandArray {
public:
    static constexpr int kCountries = 28;

    /// Rebuilds the list: the built-in countries, then the rates of every
    /// stored EuLand record of the main store (the record read last wins).
    void Load();
    /// Appends \p item (the list owns it); its index in the list.
    int Add(std::unique_ptr<EuItem> item);
    int GetSize() const { return static_cast<int>(m_items.size()); }
    /// The item at list position \p i; the reset empty item when out of range.
    EuItem& GetAt(int i);
    /// The first item of country index \p index; the reset empty item when
    /// there is none (changing it changes nothing that is shown).
    EuItem& GetById(int32_t index);
    void RemoveAll() { m_items.clear(); }

private:
    EuItem& Empty();

    std::vector<std::unique_ptr<EuItem>> m_items;
    EuItem m_empty;
};

/// The process-wide list of the open file.
EuLandArray& GetEuLandArray();
/// A new empty item; nullptr when memory runs out.
std::unique_ptr<EuItem> NewEuItem();
/// "Belgien (BE)" for index 0; "Kein EU-Land" outside 0..27. Loads the list
/// when it is empty.
CString FormatEuLand(int32_t index);

/// The sums of one country in the EU reports.
struct EuSumme {
    int32_t m_index = -1;                   // country index, -1 for an empty sum
    std::map<int32_t, int32_t> m_netto;     // VAT rate -> net amount (hundredths)
    std::map<int32_t, int32_t> m_steuer;    // VAT rate -> VAT amount
    int32_t GetId() const { return m_index; }
};

class EuSummeArray {
public:
    /// Adds the amounts under \p rate to the sums of country \p index; a
    /// country without sums gets one appended first.
    void Add(int32_t index, int32_t rate, int32_t netto, int32_t steuer);
    int GetSize() const { return static_cast<int>(m_sums.size()); }
    /// The sum at \p i; nullptr when out of range.
    const EuSumme* GetAt(int i) const;
    /// The sum of country \p index; nullptr when there is none.
    const EuSumme* GetById(int32_t index) const;

private:
    std::vector<std::unique_ptr<EuSumme>> m_sums;
};

/// A new empty sum; nullptr when memory runs out.
std::unique_ptr<EuSumme> NewEuSumme();
