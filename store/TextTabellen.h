#pragma once
// The data files of the first program generation (".wmr"): one text line
// per record, "NAME=value;value;...", every line scrambled as a whole. The
// program only reads them, to convert them: ReadOldTextFile loads a file
// into the process-wide set of named tables, and the old record classes
// (store/TextRecord.h) walk the rows.
//
// The scrambling maps each of 64 symbols (letters, digits, ";" and "=") by
// a private alphabet and a counter that runs through the whole file. Its
// two texts are resources of the program (strings IDS_ALTFORMAT_SYMBOLE and
// IDS_ALTFORMAT_ALPHABET); only files written with the same pair read back.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CString.h"

/// One table of an old file: a name and cells in rows of a fixed width.
class CTextTabelle {
public:
    CTextTabelle(const CString& name, int32_t columns) : m_name(name), m_columns(columns) {}

    const CString& GetName() const { return m_name; }
    /// The column count, at least 1.
    int32_t GetColumnCount() const { return m_columns < 1 ? 1 : m_columns; }
    int32_t GetRowCount() const { return int32_t(m_cells.size()) / GetColumnCount(); }

    /// The cell with every "<br>" as CR LF; "" outside the table.
    CString GetCell(int32_t row, int32_t column) const;
    /// Stores \p text with CR removed, LF as "<br>", ";" as "," and "=" as
    /// a blank. False for a negative index.
    bool SetCell(int32_t row, int32_t column, const CString& text);
    /// Splits \p text at ";" into the row's columns; the columns it does not
    /// reach become empty, surplus values are dropped. A row may be
    /// rewritten or appended (row = row count), never leave a gap.
    bool SetRow(int32_t row, const CString& text);
    /// Drops the last row (a line cut off by the end of the file).
    void RemoveLastRow();
    void ClearRows() { m_cells.clear(); }

private:
    CString m_name;
    int32_t m_columns = 1;
    std::vector<CString> m_cells;   // row-major
};

/// The tables of the old file read last, with what the reading dropped.
class CTextTabellen {
public:
    /// The first table whose name equals \p name ignoring case; null.
    CTextTabelle* Find(const char* name);
    /// A new empty table unless one of that name exists (its column count
    /// stays). False only when memory ran out.
    bool Add(const char* name, int32_t columns);
    /// Empties every table; tables and column counts stay.
    void ClearRows();
    /// Frees every table.
    void RemoveAll();

    int GetCount() const { return int(m_tables.size()); }
    CTextTabelle& GetAt(int i) { return *m_tables[size_t(i)]; }

    /// Lines of the last file that were not records (no "=" or more than one).
    int m_unreadableLines = 0;
    /// The last line of the last file was cut off by the end of the file
    /// and held fewer values than its table has columns: it was dropped.
    bool m_truncatedLineDropped = false;

private:
    std::vector<std::unique_ptr<CTextTabelle>> m_tables;
};

/// The process-wide tables of the old format.
CTextTabellen& GetTextTabellen();

/// The unscrambling of one file's lines.
class CTextDecoder {
public:
    /// Counter 0; the inverse of the private alphabet is built.
    void Reset();
    /// \p line unscrambled; characters outside the 64 symbols pass
    /// unchanged and do not move the counter, which runs on from line to line.
    CString Decode(const CString& line);

    /// The symbols in the order of their numbers, and the private alphabet
    /// (a permutation of them): the two resource texts. Both are checked:
    /// texts that are no such pair give "" (every line then stays as it is).
    static CString GetSymbolNumbering();
    static CString GetPrivateAlphabet();

private:
    int m_counter = 0;
    int m_position[256] = {};   // position in the private alphabet; -1 not a symbol
    CString m_symbols;
};

/// Reads the old file \p path into GetTextTabellen() (rows of an earlier
/// file are dropped first). False when the file cannot be opened; the
/// tables then keep their rows.
bool ReadOldTextFile(const CString& path);
