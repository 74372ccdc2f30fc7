#pragma once
// The bookings for the tax adviser as a DATEV booking batch ("EXTF" CSV,
// format 510, category 21 "Buchungsstapel", category version 7): one header
// line of 31 fields, one line of 116 column headings, one line per booking.
// CDatevExport is the exporter's interface; CDatevExport2 writes the file.
// The journal's command opens the writer, feeds it the bookings of the
// period (merged collective bookings included) and closes it.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "foundation/Datum.h"
#include "foundation/MyArrays.h"
#include "foundation/UniStdioFile.h"
#include "platform/CString.h"

class CBuchung;

/// What a BU key stands for: output VAT of a sale, input VAT of an
/// ordinary purchase, or an intra-community acquisition (the buyer charges
/// the VAT on top and deducts it again).
enum class DatevVorgang { Umsatz, Vorsteuer, Erwerb };

struct CDatevSteuerSchluessel {
    int32_t m_satz;             // VAT rate in hundredths of a percent
    DatevVorgang m_vorgang;
    int32_t m_von, m_bis;       // booking dates it holds for, yyyymmdd
    const char* m_schluessel;   // the BU key
};

/// Every BU key the writer knows. In the half year of the lowered rates
/// (1.7.-31.12.2020) DATEV's keys stand for other rates than before and after.
std::span<const CDatevSteuerSchluessel> GetDatevSteuerSchluessel();
/// The key of rate \p satz for \p vorgang on \p datum; nullptr when DATEV
/// has none there.
const char* FindDatevSteuerSchluessel(int32_t satz, DatevVorgang vorgang, const CDatum& datum);
/// The rate DATEV books on \p datum on an automatic account of rate
/// \p kontoSatz: in the half year of the lowered rates 16 % for 19 % and
/// 5 % for 7 %.
int32_t GetDatevAutomatikSatz(int32_t kontoSatz, const CDatum& datum);

/// Accounts exported under another number: two parallel lists.
struct CDatevKontoMap {
    CDWordArray m_konten;
    CDWordArray m_ersatz;

    void Add(int32_t konto, int32_t ersatz);
    /// The replacement of \p konto, else \p konto itself.
    int32_t Map(int32_t konto) const;
};

class CDatevExport {
public:
    virtual ~CDatevExport() = default;

    /// Code 0: true. Otherwise message 260 with the code; false.
    virtual bool ShowErrorNumber(int code);
    virtual bool Open(const CString& path);
    virtual bool WriteBuchung(const CBuchung& b, BOOL einnahme, BOOL automatik, const CDatevKontoMap& map);
    virtual bool Close();
    virtual bool Supports(int ignored, int flag);

    CString m_berater;       // consultant number
    CString m_mandant;       // client number
    int m_kontoLaenge = 4;   // account-number length
    CDatum m_von;            // the exported period
    CDatum m_bis;
    CString m_path;
};

class CDatevExport2 : public CDatevExport {
public:
    static constexpr int kColumns = 116;

    CDatevExport2();
    ~CDatevExport2() override;

    /// "EXTF_" + the period's caption made safe for a file name, blanks as
    /// "_", + ".csv" (EXTF_Januar_2024.csv).
    CString DefaultFileName() const;

    bool ShowErrorNumber(int code) override;
    /// The name must begin "EXTF_" and end ".csv" (any case); creates or
    /// truncates the file and writes the header and the headings. False,
    /// after the message, on a wrong name or a file that cannot be written.
    bool Open(const CString& path) override;
    /// The header's fiscal year is the calendar year of the period: a period
    /// that reaches into another year is refused with a message, as its
    /// bookings would be dated into the wrong year.
    /// One row for booking \p b (see the column table in the .cpp). False,
    /// after the message, when the line cannot be written. A booking whose
    /// VAT rate has no BU key for its kind and date, that is dated outside
    /// the batch's year, or whose rate differs from the rate DATEV books on
    /// its automatic account, is not written but added to the error report.
    /// An expense on a tax-free EU account is an intra-community
    /// acquisition and gets the acquisition keys.
    bool WriteBuchung(const CBuchung& b, BOOL einnahme, BOOL automatik, const CDatevKontoMap& map) override;
    /// Closes the file. False (after the message) when the last lines cannot
    /// be written, or when the error report lists bookings left out: the
    /// report is shown and the batch is incomplete.
    bool Close() override;
    /// Lines of the error report: one per booking left out.
    const CStringArray& GetFehler() const { return m_fehler; }
    /// True exactly for flag 0.
    bool Supports(int ignored, int flag) override;

    /// The cells joined by ";" and a line end; false (after message 468)
    /// when writing fails.
    bool WriteLine(const CStringArray& cells);
    /// Stores \p value in the column headed \p heading (any case); false
    /// when no heading matches.
    bool SetCell(const char* heading, const CString& value);
    /// Double quotes removed, the text wrapped in double quotes.
    static CString Quote(const CString& text);
    /// Message 467 with string \p id as a warning; false.
    static bool ShowError(UINT id);

    /// The headings; the row of the last WriteBuchung.
    const CStringArray& GetHeadings() const { return m_headings; }
    const CStringArray& GetRow() const { return m_row; }

    int m_formatVersion = 510;
    int m_kategorieVersion = 7;
    int m_festschreibung = 0;   // lock flag: header field 21 and column 114

private:
    bool WriteHeader();
    bool WriteHeadings();
    void ResetRow();
    void AddFehler(const CBuchung& b, const CString& grund);
    CString KontoText(int32_t konto, const CDatevKontoMap& map) const;
    CString GetCaption() const;

    CStringArray m_headings;
    /// Column of each heading text SetCell was given, as given: every
    /// booking sets its cells by name.
    std::unordered_map<std::string, int> m_spalteNachName;
    CStringArray m_row;
    CStringArray m_fehler;
    CUniStdioFile m_file;
};
