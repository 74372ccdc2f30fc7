/*
 * Loads a scrambled text file into named tables held in memory and gives access to their cells.
 * ReadOldTextFile drives the work: each line that is not empty passes through one CTextDecoder, is
 * split at "=" into a name and values, and becomes a new row of the table with that name. The
 * decoder's counter carries over between lines, so lines must be decoded in file order after a
 * single Reset. The process-wide set keeps its tables and their widths from file to file; a new
 * read replaces only the rows.
 */
#include "store/TextTabellen.h"

#include <fstream>
#include <new>

#include "foundation/FileSystem.h"
#include "foundation/TokenList.h"
#include "foundation/UniStdioFile.h"
#include "platform/Resources.h"
#include "resources/resource.h"

namespace {

constexpr char kSymbolSet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789;=";
constexpr int kSymbolCount = 64;
constexpr size_t kCellStep = 4096;

bool IsSymbol(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ';' || c == '=';
}

/// True when \p text holds each of the 64 symbols exactly once.
bool IsSymbolPermutation(const CString& text)
{
    if (text.GetLength() != kSymbolCount)
        return false;
    // Length 64, symbols only and no repeats together prove that no symbol is missing.
    bool seen[256] = {};
    for (int i = 0; i < kSymbolCount; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!IsSymbol(c) || seen[c])
            return false;
        seen[c] = true;
    }
    return true;
}

CString LoadSymbolText(UINT id)
{
    CString text;
    if (!LoadResourceString(id, text) || !IsSymbolPermutation(text))
        return CString();
    return text;
}

/// True when the file ends with a line break (also as UTF-16LE), or is empty.
bool EndsWithLineBreak(const CString& path)
{
    std::ifstream in(ToFsPath(path), std::ios::binary | std::ios::ate);
    // A file that cannot be opened or read counts as properly ended, so the caller keeps its last
    // row.
    if (!in)
        return true;
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return true;
    // Two bytes, because a UTF-16LE line feed is stored as 0A 00 and the last byte alone would
    // show only zero.
    const std::streamoff take = size >= 2 ? 2 : 1;
    char tail[2] = {};
    in.seekg(size - take);
    if (!in.read(tail, take))
        return true;
    const char last = tail[take - 1];
    return last == '\n' || last == '\r' || (take == 2 && last == '\0' && (tail[0] == '\n' || tail[0] == '\r'));
}

}  // namespace

// --- one table -----------------------------------------------------------------

CString CTextTabelle::GetCell(int32_t row, int32_t column) const
{
    // Multiplied in 64 bits, so a large row cannot wrap round and pass the bounds test.
    const int64_t index = int64_t(row) * GetColumnCount() + column;
    if (row < 0 || column < 0 || index >= int64_t(m_cells.size()))
        return CString();
    CString text = m_cells[size_t(index)];
    text.Replace("<br>", "\r\n");
    return text;
}

bool CTextTabelle::SetCell(int32_t row, int32_t column, const CString& text)
{
    if (row < 0 || column < 0)
        return false;
    const size_t index = size_t(int64_t(row) * GetColumnCount() + column);
    if (index >= m_cells.size()) {
        // Capacity grows in whole steps to avoid a reallocation per row: index 5000 gives (5000 /
        // 4096 + 1) * 4096 = 8192 cells.
        if (index + 1 > m_cells.capacity())
            m_cells.reserve((index / kCellStep + 1) * kCellStep);
        m_cells.resize(index + 1);
    }
    CString stored = text;
    // CR goes first so that CR LF yields a single "<br>"; ";" and "=" are replaced because they
    // separate values and names in a record.
    stored.Remove('\r');
    stored.Replace("\n", "<br>");
    stored.Replace(';', ',');
    stored.Replace('=', ' ');
    m_cells[index] = stored;
    return true;
}

bool CTextTabelle::SetRow(int32_t row, const CString& text)
{
    if (row < 0 || row > GetRowCount())
        return false;
    CTokenList pieces;
    const int count = pieces.Split(text, ";");
    const int32_t columns = GetColumnCount();
    for (int32_t c = 0; c < columns; ++c)
        SetCell(row, c, c < count ? pieces.GetAt(c) : CString());
    return true;
}

void CTextTabelle::RemoveLastRow()
{
    const int32_t rows = GetRowCount();
    if (rows > 0)
        m_cells.resize(size_t(rows - 1) * size_t(GetColumnCount()));
}

// --- the set of tables -----------------------------------------------------------

CTextTabelle* CTextTabellen::Find(const char* name)
{
    // The tables are held by unique_ptr, so a returned pointer stays valid when Add grows the
    // vector; RemoveAll ends its life.
    for (const auto& table : m_tables)
        if (table->GetName().CompareNoCase(name) == 0)
            return table.get();
    return nullptr;
}

bool CTextTabellen::Add(const char* name, int32_t columns)
{
    if (Find(name))
        return true;
    try {
        m_tables.push_back(std::make_unique<CTextTabelle>(CString(name), columns));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CTextTabellen::ClearRows()
{
    for (const auto& table : m_tables)
        table->ClearRows();
}

void CTextTabellen::RemoveAll()
{
    m_tables.clear();
}

CTextTabellen& GetTextTabellen()
{
    static CTextTabellen tables;
    return tables;
}

// --- unscrambling ------------------------------------------------------------------

CString CTextDecoder::GetSymbolNumbering()
{
    return LoadSymbolText(IDS_ALTFORMAT_SYMBOLE);
}

CString CTextDecoder::GetPrivateAlphabet()
{
    return LoadSymbolText(IDS_ALTFORMAT_ALPHABET);
}

void CTextDecoder::Reset()
{
    m_counter = 0;
    // Characters outside the alphabet must hold -1, since 0 is the valid position of its first
    // symbol.
    for (int& p : m_position)
        p = -1;
    m_symbols = GetSymbolNumbering();
    const CString alphabet = GetPrivateAlphabet();
    if (m_symbols.IsEmpty() || alphabet.IsEmpty()) {
        // An empty m_symbols is the sign for Decode to pass lines through, so one bad text
        // disables both.
        m_symbols.Empty();
        return;
    }
    for (int i = 0; i < kSymbolCount; ++i)
        m_position[static_cast<unsigned char>(alphabet[i])] = i;
}

CString CTextDecoder::Decode(const CString& line)
{
    if (m_symbols.IsEmpty())
        return line;
    CString out = line;
    for (int i = 0; i < out.GetLength(); ++i) {
        const int p = m_position[static_cast<unsigned char>(out[i])];
        if (p < 0)
            continue;
        // Undoes the shift by the counter. C++ keeps the sign in %, hence the added 64: position 3
        // with counter 5 gives -2, then 62, so symbol 62 is written and the counter becomes 6.
        out.SetAt(i, m_symbols[((p - m_counter) % kSymbolCount + kSymbolCount) % kSymbolCount]);
        m_counter = (m_counter + 1) % kSymbolCount;
    }
    return out;
}

// --- reading -----------------------------------------------------------------------

bool ReadOldTextFile(const CString& path)
{
    static_assert(sizeof(kSymbolSet) == kSymbolCount + 1);
    CTextDecoder decoder;
    decoder.Reset();
    CUniStdioFile file;
    if (!file.Open(path, CUniStdioFile::modeRead | CUniStdioFile::shareExclusive))
        return false;

    CTextTabellen& tables = GetTextTabellen();
    tables.ClearRows();
    tables.m_unreadableLines = 0;
    tables.m_truncatedLineDropped = false;

    CString currentName;
    CTextTabelle* current = nullptr;
    CTextTabelle* lastRowTable = nullptr;   // the table that took the last line
    int lastLineValues = 0;
    CString line;
    while (file.ReadString(line)) {
        // Cleared for every line, so after the loop it is set only if the very last line was
        // stored as a row.
        lastRowTable = nullptr;
        if (line.IsEmpty())
            continue;
        // Decoded before any test, because ";" and "=" are scrambled too and even an unreadable
        // line must advance the counter. Empty lines hold no symbols, so skipping them is
        // harmless.
        const CString plain = decoder.Decode(line);
        CTokenList pieces;
        if (pieces.Split(plain, "=") != 2) {
            CString rest = plain;
            if (!rest.Trim().IsEmpty())
                ++tables.m_unreadableLines;
            continue;
        }
        const CString name = pieces.GetAt(0);
        const CString values = pieces.GetAt(1);
        if (!current || name.CompareNoCase(currentName) != 0) {
            currentName = name;
            current = tables.Find(name);
            if (!current) {
                CTokenList columns;
                // The first record of an unknown name fixes the table's width: three values make
                // three columns, and a later record with two gets an empty third cell.
                if (tables.Add(name, columns.Split(values, ";")))
                    current = tables.Find(name);
                if (!current) {
                    currentName.Empty();
                    continue;
                }
            }
        }
        current->SetRow(current->GetRowCount(), values);
        lastRowTable = current;
        CTokenList count;
        // Kept separately because SetRow pads short rows, so the table no longer shows how many
        // values the line had.
        lastLineValues = count.Split(values, ";");
    }
    // Opened with shareExclusive, the file has to be closed before EndsWithLineBreak opens the
    // same path.
    file.Close();

    // A file cut off inside its last record: that record is incomplete.
    if (lastRowTable && lastLineValues < lastRowTable->GetColumnCount() && !EndsWithLineBreak(path)) {
        // With five columns, a last line of three values and no line break is dropped; the same
        // line with a break stays as a short record.
        lastRowTable->RemoveLastRow();
        tables.m_truncatedLineDropped = true;
    }
    return true;
}
