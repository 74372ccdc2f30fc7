#pragma once
// The EU countries with their standard and reduced VAT rates: a built-in
// list of 28 countries, overlaid by the rates the user changed, which the
// data file keeps as EuLand records (type 14). The EU reports sum VAT per
// country and rate in an EuSummeArray.
#include <memory>

#include "foundation/MyArrays.h"
#include "platform/CString.h"
#include "platform/UniArrays.h"
#include "store/VarData.h"

class CWnd;

/// The stored rates of one country.
class EuLand : public CVarData {
public:
    EuLand() : CVarData(VT_EULAND) {}
    void Init() override;
    void Serialize(CVarArchiv& ar) override;
    /// Lets the user change the two rates (LandEditDlg). True after OK with
    /// the rates copied in; false leaves the record as it was.
    bool Edit(CWnd* parent);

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

/// The list; a lookup by id (the country index) that misses gives the
/// reset fallback item, so changing it changes nothing that is shown.
class EuLandArray : public Uni::ClassArrayIdT<EuItem> {
public:
    static constexpr int kCountries = 28;

    /// Rebuilds the list: the built-in countries, then the rates of every
    /// stored EuLand record of the main store (the record read last wins).
    void Load();
};

/// The process-wide list of the open file.
EuLandArray& GetEuLandArray();
/// A new empty item; nullptr when memory runs out.
std::unique_ptr<EuItem> NewEuItem();
/// "Belgien (BE)" for index 0; "Kein EU-Land" outside 0..27. Loads the list
/// when it is empty.
CString FormatEuLand(int32_t index);
/// The index of the country whose code is \p code ("BE", any case); -1 for
/// none or an empty code. Loads the list when it is empty.
int32_t FindEuLand(const CString& code);

/// The sums of one country in the EU reports.
struct EuSumme {
    int32_t m_index = -1;  // country index, -1 for an empty sum
    CDWordMap m_netto;     // VAT rate -> net amount (hundredths)
    CDWordMap m_steuer;    // VAT rate -> VAT amount
    int32_t GetId() const { return m_index; }
};

class EuSummeArray : public Uni::ClassArrayIdT<EuSumme> {
public:
    using Uni::ClassArrayIdT<EuSumme>::Add;
    /// Adds the amounts under \p rate to the sums of country \p index; a
    /// country without sums gets one appended first (nothing happens when
    /// memory runs out).
    void Add(int32_t index, int32_t rate, int32_t netto, int32_t steuer);
};

/// A new empty sum; nullptr when memory runs out.
std::unique_ptr<EuSumme> NewEuSumme();
