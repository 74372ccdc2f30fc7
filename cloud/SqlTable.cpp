/*
 * Keeps table definitions in a registry by name and writes a table's rows to a cache file in the
 * data folder. Register stores its own copy, made with Assign, so the caller's object can go away
 * afterwards. WriteCache checks that the rows fit one shared list of names, then sends time, names
 * and rows through a single archive that is restarted for each part. The file's time is set last,
 * once the file is closed.
 */
#include "cloud/SqlTable.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/BufferedWriter.h"
#include "foundation/FileSystem.h"
#include "foundation/MyArrays.h"
#include "foundation/ProgramFolders.h"
#include "store/VarArchiv.h"

namespace {

constexpr size_t kWriterBytes = 300000;

/// Sets the file's modification time to \p when, its fields read as local time.
void SetFileTime(const CString& path, const CDatumZeit& when)
{
    std::tm tm{};
    tm.tm_year = when.GetYear() - 1900;
    tm.tm_mon = when.GetMonth() - 1;
    tm.tm_mday = when.GetDay();
    tm.tm_hour = when.GetHour();
    tm.tm_min = when.GetMinute();
    tm.tm_sec = when.GetSecond();
    // With -1 mktime itself works out whether daylight saving applied on that date; a fixed 0
    // would put summer times off by the saving hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return;
    const timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, ToFsPath(path).c_str(), times, 0);
}

/// Writes the length of the archive's bytes and the bytes.
bool WriteBlock(CBufferedWriter& writer, const CVarArchiv& ar)
{
    const uint32_t length = ar.GetByteCount();
    // The least significant byte goes first on every processor: a length of 300 (0x12C) is written
    // as 2C 01 00 00.
    uint8_t le[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                     static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    return writer.Write(le, 4) && writer.Write(ar.GetData(), length);
}

}  // namespace

CSqlTable::CSqlTable()
{
    Clear();
}

void CSqlTable::Clear()
{
    columnNames.RemoveAll();
    columnTypes.RemoveAll();
    columnLengths.RemoveAll();
    columnDefaults.RemoveAll();
    extraNames.RemoveAll();
    filters.items.clear();
    idList.RemoveAll();
    value4 = value5 = value6 = value7 = 0;
    value8 = 1;
    time1.Clear();
    time2.Clear();
    value1 = -1;
    value2 = value3 = 0;
}

void CSqlTable::Assign(const CSqlTable& other)
{
    // Must come before Clear, which would otherwise empty the source too.
    if (this == &other)
        return;
    Clear();
    name = other.name;
    value6 = other.value6;
    value7 = other.value7;
    value8 = other.value8;
    time1 = other.time1;
    extraNames = other.extraNames;
    idList = other.idList;
    columnNames = other.columnNames;
    columnTypes = other.columnTypes;
    columnLengths = other.columnLengths;
    columnDefaults = other.columnDefaults;
    time2 = other.time2;
    value1 = other.value1;
    value2 = other.value2;
    value3 = other.value3;
}

void CSqlTable::AddColumn(const char* column, uint32_t type, uint32_t length, const char* defaultValue)
{
    if (FindStringNoCase(columnNames, column) >= 0)
        return;
    // The four column arrays run in parallel: one index describes one column in all of them, so
    // they must grow together.
    columnNames.Add(column);
    columnTypes.Add(type);
    columnLengths.Add(length);
    columnDefaults.Add(defaultValue ? defaultValue : "");
}

CString CSqlTable::GetCachePath() const
{
    return GetDataFile(name + "v2.cache");
}

bool CSqlTable::WriteCache()
{
    const CString oldCache = GetDataFile(name + ".cache");
    if (FileExists(oldCache))
        DeleteFileQuiet(oldCache);
    const CString path = GetCachePath();
    const CSqlItemArray& all = rows.Rows();
    if (all.GetSize() == 0) {
        if (FileExists(path))
            DeleteFileQuiet(path);
        return true;
    }
    // Names are stored once, from the first row, and values are matched to them by position. Field
    // counts of 6, 6 and 5 therefore end the call here, before the open below would truncate the
    // existing cache.
    const int fieldCount = all.GetAt(0)->GetFieldCount();
    for (int i = 1; i < all.GetSize(); ++i)
        if (all.GetAt(i)->GetFieldCount() != fieldCount)
            return true;   // unequal rows: the old cache stays

    const int fd = ::open(ToFsPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    try {
        CBufferedWriter writer(fd, kWriterBytes);
        auto ar = std::make_unique<CVarArchiv>(true);
        ar->BeginStore();
        CDatumZeit when = cacheTime;
        ar->ExchangeDatumZeit(when);
        // The time is written bare, without the length that WriteBlock puts before the names and
        // each row.
        ok = writer.Write(ar->GetData(), ar->GetByteCount());

        CStringArray names;
        all.GetAt(0)->GetNames(names);
        ar->BeginStore();
        ar->ExchangeStringArray(names);
        ok = ok && WriteBlock(writer, *ar);

        for (int i = 0; ok && i < all.GetSize(); ++i) {
            ar->BeginStore();
            // Passing the first row's names keeps the values of every row in the same order as the
            // names block.
            all.GetAt(i)->SerializeValues(names, *ar);
            if (ar->HasOverflowed() || ar->GetByteCount() >= CVarArchiv::kCapacity)
                continue;   // a row too large for one block is left out
            ok = WriteBlock(writer, *ar);
        }
        // Flush stands first so that it runs even when an earlier write failed. It must happen
        // before the descriptor is closed below.
        ok = writer.Flush() && ok;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // The close is likewise tried in every case, and its failure counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    // Done after the last write, because writing would set the modification time to the present
    // again.
    if (ok && !cacheTime.IsEmpty())
        SetFileTime(path, cacheTime);
    return ok;
}

CSqlTableRegistry::CSqlTableRegistry()
{
    if (IsRegistered("files"))
        return;
    CSqlTable files;
    files.name = "files";
    files.AddColumn("id", SQLCOL_INT, 0, "");
    files.AddColumn("stamp", SQLCOL_DATETIME, 0, "0000-00-00 00:00:00");
    files.AddColumn("name", SQLCOL_TEXT, 100, "");
    files.AddColumn("prgid", SQLCOL_INT, 0, "0");
    files.AddColumn("size", SQLCOL_INT, 0, "0");
    files.AddColumn("tmpname", SQLCOL_TEXT, 40, "");
    Register(files);
}

CSqlTableRegistry::~CSqlTableRegistry()
{
    Clear();
}

void CSqlTableRegistry::Register(const CSqlTable& definition)
{
    // The first registration of a name wins; a later definition does not replace it.
    if (definition.name.IsEmpty() || IsRegistered(definition.name))
        return;
    try {
        auto table = std::make_unique<CSqlTable>();
        table->Assign(definition);
        m_tables.emplace(definition.name, std::move(table));
    } catch (const std::bad_alloc&) {
        // not registered
    }
}

bool CSqlTableRegistry::IsRegistered(const char* name) const
{
    return m_tables.count(CString(name)) != 0;
}

CSqlTable& CSqlTableRegistry::Get(const char* name)
{
    auto it = m_tables.find(CString(name));
    // All unknown names share the one fallback object, so a caller that must tell the cases apart
    // asks IsRegistered first.
    return it == m_tables.end() ? m_fallback : *it->second;
}

int CSqlTableRegistry::GetAll(std::vector<CSqlTable*>& list) const
{
    list.clear();
    // The pointers stay valid while further tables are registered, since each table is a separate
    // heap object; they end with Clear or the registry.
    for (const auto& [name, table] : m_tables)
        list.push_back(table.get());
    return static_cast<int>(list.size());
}

void CSqlTableRegistry::Clear()
{
    m_tables.clear();
}

CSqlTableRegistry& GetSqlTableRegistry()
{
    static CSqlTableRegistry registry;
    return registry;
}
