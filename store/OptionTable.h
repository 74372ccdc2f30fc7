#pragma once
// COptionTable: the open data file's options in memory. Loaded from the
// option records when a file is activated; every read is answered from
// memory and every change rewrites the option's record at once.
#include <cstdint>

#include "foundation/Datum.h"
#include "foundation/MyArrays.h"
#include "platform/Arrays.h"
#include "platform/CString.h"

class COptionTable {
public:
    /// Empties the table and reads every option record of the main store;
    /// of several records of one option the one read last wins.
    void Load();

    /// The value of \p id, or \p def when the option is absent.
    CString GetString(int32_t id, const char* def = "") const;
    /// The value read as a decimal integer (leading blanks and sign, then
    /// digits; 0 without digits), or \p def when absent.
    int32_t GetInt(int32_t id, int32_t def) const;

    /// Rewrites the option's record (or inserts a new one) and the cached
    /// value. The cache takes the value in any case; false when the file
    /// could not be written (the value then lasts until the next Load).
    bool SetString(int32_t id, const CString& text);
    bool SetInt(int32_t id, int32_t value);
    bool SetUInt(int32_t id, uint32_t value);

    /// \p out := \p defaults; the option's ","-separated numbers replace the
    /// elements from the start and are appended beyond their end.
    void GetIntList(int32_t id, CDWordArray& out, const CDWordArray& defaults) const;
    bool SetIntList(int32_t id, const CDWordArray& values);
    /// GetIntList without defaults.
    void GetOptionIdList(int32_t id, CDWordArray& out) const { GetIntList(id, out, CDWordArray()); }

    int32_t GetKassenkonto() const { return GetInt(4, 0); }
    int32_t GetFestschreiben() const { return GetInt(26, 0); }
    int32_t GetBelegModus() const { return GetInt(7, 1); }
    CString GetKennwort() const { return GetString(1); }
    CString GetDatevBerater() const { return GetString(15); }
    CString GetDatevMandant() const { return GetString(16); }
    CString GetBeraterMail() const { return GetString(20); }
    CString GetDruckKopf() const { return GetString(44); }
    CString GetLogo() const { return GetString(49); }
    CString GetImapKonto() const { return GetString(52); }
    /// Options 19 and 21, the data folder when absent.
    CString GetDatevOrdner() const;
    CString GetTextExportOrdner() const;
    /// Heading \p i (0..5) of the profit and loss as the user changed it.
    CString GetGuVHeading(int i) const;

    /// The four print margins (mm) of option 2 when it holds exactly four
    /// numbers; otherwise the defaults.
    void GetDruckRand(int& left, int& top, int& right, int& bottom, int defLeft = 10, int defTop = 10,
                      int defRight = 10, int defBottom = 10) const;
    bool SetDruckRand(int left, int top, int right, int bottom);

    /// Option 3, or the currency of the user's locale ("EUR" without one).
    CString GetWaehrung() const;
    /// Option 22 or the locale's decimal mark; always "," or ".".
    CString GetDezimalzeichen() const;

    /// Option 27 (packed date); no date when absent or 0.
    CDatum GetFestschreibDatum() const;
    bool SetFestschreibDatum(const CDatum& date);
    /// Options 46 and 47 (yyyymmdd).
    CDatum GetKasseFestschreibAb() const;
    CDatum GetKasseFestschreibBis() const;
    bool SetKasseFestschreibBis(const CDatum& date);
    /// The creation date of option 42; a missing or implausible one becomes
    /// today and is written back.
    CDatum GetNeuDatum();

    /// Options present, for the tests and the conversion.
    int GetCount() const { return m_optionIds.GetSize(); }
    /// The folder that the export folders default to (set at start-up).
    static void SetDataFolder(const CString& folder);

private:
    int Find(int32_t id) const;

    CMyDWordArray m_recordIds;  // id of each option's record (0: not stored yet)
    CMyDWordArray m_optionIds;
    CMyStringArray m_values;
};

/// The process-wide table of the open file's options.
COptionTable& GetOptionTable();

/// Option \p id of the data file \p path, which need not be the open one,
/// read through the second store; \p def when the file has no such option
/// or cannot be read.
CString GetExternOption(const CString& path, int32_t id, const char* def = "");
