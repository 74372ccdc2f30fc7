/*
 * Reads language files into columns that share row numbers, and looks up a German text to give its
 * counterpart in another language. Load settles which file to read and hands its lines to
 * LoadLines, which decodes each entry, blanks translations that fail the format check and indexes
 * the row by its folded German text. Translate folds its argument the same way and falls back to
 * the text it was given. m_lock guards columns and index together: loading takes it exclusively,
 * lookups share it.
 */
#include "foundation/SprachTabelle.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/SafeFormat.h"
#include "foundation/TextFunctions.h"
#include "foundation/TokenList.h"
#include "foundation/UniStdioFile.h"
#include "platform/Cp1252.h"

namespace {

// Builds the index key, so storing and lookup must both go through here. The cast to unsigned char
// keeps bytes above 127 from turning negative where char is signed.
std::string Fold(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
    return s;
}

// "\n" and "\t" written as two characters in a language file.
void UnescapeCell(CString& cell)
{
    if (cell.Find('\\') < 0)
        return;
    cell.Replace("\\n", "\n");
    cell.Replace("\\t", "\t");
}

// A translation is used as a printf format wherever its German text is, so
// it must take the same arguments; one that does not is left out and the
// German text shows instead.
bool FitsGerman(const CString& german, const CString& translation)
{
    std::vector<char> g, t;
    const bool germanOk = GetFormatSignature(german, g);
    const bool translationOk = GetFormatSignature(translation, t);
    if (germanOk)
        return translationOk && g == t;
    // The German text yields no signature here, so a translation passes if it yields none either
    // or takes no arguments.
    return !translationOk || t.empty();
}

bool IsFile(const CString& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(ToFsPath(path), ec);
}

} // namespace

void CSprachTabelle::Init()
{
    std::unique_lock guard(m_lock);
    // Repeats the loop of Clear instead of calling it: Clear locks m_lock itself, and one thread
    // must not lock a shared_mutex twice.
    for (CMyStringArray& c : m_columns)
        c.RemoveAll();
    m_rowOfKey.clear();
    m_loaded = 0;
    const int offered[kSprachCount] = {1, 1, 1, 1, 0, 0, 0};
    std::copy(offered, offered + kSprachCount, m_offered);
}

void CSprachTabelle::Clear()
{
    std::unique_lock guard(m_lock);
    for (CMyStringArray& c : m_columns)
        c.RemoveAll();
    m_rowOfKey.clear();
}

int CSprachTabelle::GetRowCount() const
{
    std::shared_lock guard(m_lock);
    return m_columns[0].GetSize();
}

CString CSprachTabelle::GetCell(int language, int row) const
{
    std::shared_lock guard(m_lock);
    if (language < 0 || language >= kSprachCount)
        return CString();
    return m_columns[language].GetAt(row);
}

// Clears first, so after a failed load the table is empty and Translate gives back its input. The
// file is read without holding m_lock.
bool CSprachTabelle::Load(const char* fileName)
{
    Clear();
    CString name(fileName);
    int single = -1;
    if (GetLanguageIndexOfFile(name) == 0) {
        name.Replace("_de.ini", "_" + GetLanguageCode(-1) + ".ini");
        single = GetSprachIndex();
    }
    if (!IsFile(name)) {
        // Not found as given: the same file name in the program folder.
        const CString file = FromFsPath(ToFsPath(name).filename());
        name = GetLanguageServices().settingsFile(file);
        if (!IsFile(name))
            return false;
    }
    CUniStdioFile file;
    if (!file.Open(name, CUniStdioFile::modeRead | CUniStdioFile::typeText)) {
        GetLanguageServices().showFileError(name);
        return false;
    }
    std::vector<CString> lines;
    CString line;
    while (file.ReadString(line))
        lines.push_back(line);
    file.Close();
    LoadLines(lines, single);
    return true;
}

void CSprachTabelle::LoadLines(const std::vector<CString>& lines, int singleLanguage)
{
    std::unique_lock guard(m_lock);
    // A single-language file counts as UTF-8 from the start. A seven-column file does so only from
    // its "utf8=1" line on; items above that line are split at "#" and not converted.
    bool utf8 = singleLanguage >= 0;
    CTokenList cells;
    for (const CString& line : lines) {
        const int eq = line.Find('=');
        if (eq < 0)
            continue;
        const CString key = line.Left(eq);
        CString value = line.Mid(eq + 1);
        if (key.CompareNoCase("utf8") == 0) {
            if (std::atoi(value) > 0)
                utf8 = true;
            continue;
        }
        if (key.CompareNoCase("item") != 0 || value.IsEmpty())
            continue;
        value.Remove('\r');
        cells.Split(value, utf8 ? "\t" : "#");
        if (cells.GetAt(0).IsEmpty())
            continue;
        CString row[kSprachCount];
        for (int i = 0; i < kSprachCount; ++i) {
            if (singleLanguage < 0)
                row[i] = cells.GetAt(i);
            else if (i == 0)
                row[i] = cells.GetAt(0);
            else if (i == singleLanguage)
                row[i] = cells.GetAt(1);
            if (row[i].IsEmpty())
                continue;
            UnescapeCell(row[i]);
            if (utf8 || singleLanguage >= 0) {
                DecodeNumericEntities(row[i]);
                Utf8ToAnsiInPlace(row[i]);
            }
        }
        for (int i = 1; i < kSprachCount; ++i)
            if (!row[i].IsEmpty() && !FitsGerman(row[0], row[i]))
                row[i].Empty();
        // Each column gets a cell, even an empty one, or the row numbers would drift apart.
        for (int i = 0; i < kSprachCount; ++i)
            m_columns[i].Add(row[i]);
        // try_emplace keeps the first row when a German text comes again, also when it differs
        // only in case.
        m_rowOfKey.try_emplace(Fold(row[0]), m_columns[0].GetUpperBound());
    }
    m_loaded = 1;
}

CString CSprachTabelle::Translate(const char* text, int language) const
{
    if (!text || !*text)
        return CString();
    if (language < 1 || language >= kSprachCount)
        return CString(text);
    std::shared_lock guard(m_lock);
    const auto it = m_rowOfKey.find(Fold(text));
    if (it == m_rowOfKey.end())
        return CString(text);
    // The cell is a reference into the column, so the returned copy is made while the shared lock
    // is still held.
    const CString& cell = m_columns[language].GetAt(it->second);
    return cell.IsEmpty() ? CString(text) : cell;
}

CSprachTabelle& GetSprachTabelle()
{
    static CSprachTabelle table;
    return table;
}
