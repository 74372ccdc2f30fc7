#pragma once
// CSprachTabelle: the process-wide translation table. Column 0 holds the
// German source texts, columns 1..6 the texts of the other languages; row r
// of every column belongs to one entry, an empty cell means untranslated.
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/MyArrays.h"
#include "foundation/Translate.h"

class CSprachTabelle {
public:
    CSprachTabelle() { Init(); }

    /// Empty columns, not loaded, languages 0..3 offered.
    void Init();
    /// Empties the seven columns (the loaded flag stays).
    void Clear();

    /// Reads a language file. The German file name ("..._de.ini") stands
    /// for the single-language file of the current language ("..._nl.ini");
    /// any other name is read as a seven-column file. A name not found is
    /// looked for in the program folder. False when no file was read.
    bool Load(const char* fileName);
    /// Reads language file text already in memory (as Load, without the
    /// file); \p singleLanguage is the language of a single-language file
    /// or -1 for a seven-column file.
    void LoadLines(const std::vector<CString>& lines, int singleLanguage);

    /// The translation of \p text into \p language, or \p text itself.
    CString Translate(const char* text, int language) const;

    bool IsLoaded() const { return m_loaded != 0; }
    int GetRowCount() const;
    /// Cell \p row of column \p language; "" out of range.
    CString GetCell(int language, int row) const;

    int m_offered[kSprachCount] = {};   ///< languages the language dialog offers

private:

    mutable std::shared_mutex m_lock;   // loads on the UI thread, lookups anywhere
    int m_loaded = 0;
    CMyStringArray m_columns[kSprachCount];
    std::unordered_map<std::string, int> m_rowOfKey;   // folded German text -> first row
};

/// The process-wide table, created on first use.
CSprachTabelle& GetSprachTabelle();
