#pragma once
// The export for a tax audit in the form of the German GDPdU data access
// rules: a description file "index.xml" that follows the DTD
// "gdpdu-01-08-2002.dtd", one CSV data file per table (no header line, ";"
// between cells, text cells in double quotes) and a copy of the DTD, all in
// one folder. Texts in both kinds of file are written as UTF-8, which every
// table block declares; XML escaping belongs to index.xml only, a text cell
// of a data file is plain text in double quotes with inner quotes doubled.
#include <cstdint>
#include <vector>

#include "foundation/Zeitraum.h"
#include "platform/Arrays.h"
#include "platform/CString.h"
#include "platform/UniArrays.h"

class CBuchung;
class CSqlItemArray;

/// What a column holds; the index into the type elements of GdpduColumnType.
enum GdpduColumnKind : int {
    kGdpduPrimaryKey = 0,  // <Numeric/>, the text unchanged
    kGdpduText = 1,        // <AlphaNumeric/>, "text" with "" for a quote
    kGdpduNumber = 2,      // <Numeric/>, the text unchanged
    kGdpduDate = 3,        // YYYY-MM-DD
    kGdpduBetrag = 4,      // hundredths with the file's decimal mark
};

/// CR and LF removed; & " > < as entities; converted to UTF-8 and cut to
/// at most 250 bytes, after a whole character.
CString GdpduXmlEscape(const char* text);
/// A text cell of a data file without its enclosing quotes: CR and LF
/// removed, a double quote doubled, converted to UTF-8 and cut to at most
/// 250 bytes, after a whole character and never inside a doubled quote.
CString GdpduCsvText(const char* text);
/// The XML type element of \p kind (outside 0..4: the nearest end).
CString GdpduColumnType(int kind);

/// One table of the export.
class GdpuTable {
public:
    GdpuTable() { Clear(); }

    void Clear();
    void CopyFrom(const GdpuTable& other);
    /// Appends a column.
    void AddColumn(const char* name, int kind, const char* description = "", const char* foreignKey = "");
    int GetColumnKind(int column) const;

    /// Appends the table's block of index.xml lines; 0 without writing when
    /// the table has no columns, else 1.
    int WriteTableXml(CStringArray& lines) const;
    /// Writes the data file: one line per row, the row's fields named like
    /// the columns. False, after the file error box, when the file cannot
    /// be created or written.
    bool WriteCsv(const CString& path, const CSqlItemArray& rows) const;

    CString m_name;                     // also the data file's name without ".csv"
    CStringArray m_columnNames;
    std::vector<int> m_columnKinds;     // GdpduColumnKind; a missing entry counts as 0
    CStringArray m_columnDescriptions;  // optional comment per column
    CStringArray m_foreignKeys;         // referenced table per column, "" none
    CString m_description;
    CZeitraum m_validity;
};

/// The table set with the data supplier's header.
class GdpuTableArray : public Uni::BasicClassArrayT<GdpuTable> {
public:
    GdpuTableArray() { InitHeader(); }

    /// Media number 1, no supplier name, location "Deutschland", comment
    /// "GDPDU-Export".
    void InitHeader();
    /// Appends a copy of \p table; its index, -1 when out of memory.
    int AddTable(const GdpuTable& table);
    /// The first table of that name (any case), else an empty table.
    const GdpuTable& FindTable(const char* name) const;
    /// Writes index.xml; false when the file cannot be written.
    bool WriteIndexXml(const CString& path) const;

    int m_mediaNumber = 1;
    CString m_supplierName;
    CString m_location;
    CString m_comment;

private:
    GdpuTable m_emptyTable;
};

/// The tax-audit export of the bookings \p buchungen (in the order given;
/// those dated outside \p zeitraum are left out) and of all accounts: the
/// index at \p indexPath, "Konten.csv", "Buchungen.csv" and a copy of the
/// DTD in its folder. \p dataFile names the open data file (the supplier).
/// False, after the file error box for the file that failed, when a file
/// cannot be written.
bool WriteGdpduExport(const CString& indexPath, const std::vector<const CBuchung*>& buchungen,
                      const CZeitraum& zeitraum, const CString& dataFile);

/// The export of the journal: the stored bookings whose record ids are
/// \p ids, in that order, those dated outside \p zeitraum or no longer stored
/// left out; the account directory is read again first. Otherwise as
/// WriteGdpduExport. No dialog but the file error box.
bool WriteGdpduJournal(const CString& indexPath, const std::vector<DWORD>& ids, const CZeitraum& zeitraum,
                       const CString& dataFile);
