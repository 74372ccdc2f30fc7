#include "foundation/ZipArchive.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "foundation/FilePath.h"
#include "foundation/FileSystem.h"
#include "foundation/ReplacingFile.h"
#include "platform/Cp1252.h"

namespace {

/// Entry names are written in UTF-8 (flagged as such); names of other
/// archives are raw bytes in the writer's code page, read as Windows-1252.
/// \p exact becomes false for a UTF-8 name that Windows-1252 cannot hold.
CString DecodeName(const char* raw, bool* exact)
{
    *exact = true;
    if (!raw)
        return CString();
    const std::string_view bytes(raw);
    bool ascii = true;
    for (unsigned char c : bytes)
        ascii = ascii && c < 0x80;
    if (!ascii && IsValidUtf8(bytes)) {
        std::string text = Utf8ToCp1252(bytes);
        *exact = Cp1252ToUtf8(text) == bytes;
        return CString(std::move(text));
    }
    return CString(bytes);
}

/// Opens \p path for reading when it is a regular file (never waiting on a
/// pipe); -1 otherwise.
int OpenRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return fd;
    ::close(fd);
    errno = EISDIR;
    return -1;
}

/// A file that libzip reads from disk while Close writes the archive, a
/// block at a time: opened only then and read to its end, whatever its
/// size by then. (libzip's own file source keeps the size it found when
/// the source was made and cuts a file that grew meanwhile, a document
/// replaced by a larger one, say, without a word.)
struct DiskFileSource {
    std::string path;
    int fd = -1;
    zip_error_t error{};
    CZipArchive::Failure* failure = nullptr;   // the archive's: the first file that failed

    zip_int64_t Fail(int zipError)
    {
        zip_error_set(&error, zipError, errno);
        if (failure->error == 0)
            *failure = {FromFsPath(path), errno};
        return -1;
    }
};

zip_int64_t ReadDiskFile(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* file = static_cast<DiskFileSource*>(user);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        file->fd = OpenRegularFile(file->path);
        return file->fd < 0 ? file->Fail(ZIP_ER_OPEN) : 0;
    case ZIP_SOURCE_READ:
        for (;;) {
            const ssize_t n = ::read(file->fd, data, length);
            if (n >= 0)
                return n;
            if (errno != EINTR)
                return file->Fail(ZIP_ER_READ);
        }
    case ZIP_SOURCE_CLOSE:
        ::close(file->fd);
        file->fd = -1;
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&file->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        // The size as a hint (libzip reads on to the end all the same) and
        // the time the entry carries.
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        struct stat info {};
        if (::stat(file->path.c_str(), &info) == 0) {
            st->size = zip_uint64_t(info.st_size);
            st->mtime = info.st_mtime;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        }
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_FREE:
        if (file->fd >= 0)
            ::close(file->fd);
        zip_error_fini(&file->error);
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

/// The archive being written: a replacing file beside its path, made by
/// Create and put in the path's place when libzip commits what it wrote.
struct ArchiveOutput {
    CString path;
    CReplacingFile file;
    mode_t mode = 0600;
    zip_error_t error{};
    CZipArchive::Failure* failure = nullptr;

    zip_int64_t Fail(int zipError)
    {
        zip_error_set(&error, zipError, errno);
        if (failure->error == 0)
            *failure = {path, errno};
        return -1;
    }
};

zip_int64_t WriteArchive(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* out = static_cast<ArchiveOutput*>(user);
    switch (command) {
    case ZIP_SOURCE_STAT:
        // A new archive: nothing of it is there to be read.
        zip_error_set(&out->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
        if (out->file.GetFd() < 0 && !out->file.Begin(out->path))
            return out->Fail(ZIP_ER_TMPOPEN);
        return 0;
    case ZIP_SOURCE_WRITE:
        return out->file.Write(data, length) ? zip_int64_t(length) : out->Fail(ZIP_ER_WRITE);
    case ZIP_SOURCE_SEEK_WRITE: {
        const auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &out->error);
        if (!args)
            return -1;
        return ::lseek(out->file.GetFd(), args->offset, args->whence) < 0 ? out->Fail(ZIP_ER_SEEK) : 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(out->file.GetFd(), 0, SEEK_CUR);
        return at < 0 ? out->Fail(ZIP_ER_TELL) : zip_int64_t(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE:
        return out->file.Commit(out->mode) ? 0 : out->Fail(ZIP_ER_WRITE);
    case ZIP_SOURCE_ROLLBACK_WRITE:
        out->file.Abort();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An archive closed without entries: none is left at the path.
        out->file.Abort();
        if (::unlink(ToFsPath(out->path).c_str()) != 0 && errno != ENOENT)
            return out->Fail(ZIP_ER_REMOVE);
        return 0;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&out->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&out->error);
        delete out;   // an archive not committed goes with its file
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
            ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
            ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
            ZIP_SOURCE_REMOVE, -1);
    default:
        // Reading: a new archive has nothing to read.
        zip_error_set(&out->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

CZipArchive::~CZipArchive()
{
    Discard();
}

void CZipArchive::Discard()
{
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
    m_writing = false;
    m_buffers.clear();
}

void CZipArchive::NoteError()
{
    if (m_zip)
        m_lastError = CString(zip_strerror(m_zip));
}

bool CZipArchive::Create(const CString& path)
{
    Discard();
    m_failure = {};
    auto out = std::make_unique<ArchiveOutput>();
    out->path = path;
    out->failure = &m_failure;
    // An archive written anew keeps the mode of the one it replaces.
    struct stat st {};
    if (::stat(ToFsPath(path).c_str(), &st) == 0)
        out->mode = st.st_mode & 0777;
    if (!out->file.Begin(path)) {
        out->Fail(ZIP_ER_TMPOPEN);
        m_lastError = GetFileErrorText(m_failure.error);
        return false;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(WriteArchive, out.get(), &error);
    if (source) {
        out.release();   // the source frees it
        m_zip = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!m_zip)
            zip_source_free(source);
    }
    if (!m_zip) {
        m_lastError = CString(zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    m_writing = true;
    return true;
}

bool CZipArchive::Open(const CString& path)
{
    Discard();
    int error = 0;
    m_zip = zip_open(ToFsPath(path).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        m_lastError = CString(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    return true;
}

bool CZipArchive::AddFile(const CString& filePath, const CString& entryName)
{
    if (!m_zip || !m_writing)
        return false;
    // A file that cannot be opened is refused here, not at Close; its bytes
    // come from disk as Close writes them, never the whole file in memory.
    auto file = std::make_unique<DiskFileSource>();
    file->path = ToFsPath(filePath).string();
    file->failure = &m_failure;
    const int fd = OpenRegularFile(file->path);
    if (fd < 0)
        return false;
    ::close(fd);
    zip_error_init(&file->error);
    zip_source_t* source = zip_source_function(m_zip, ReadDiskFile, file.get());
    if (!source) {
        NoteError();
        zip_error_fini(&file->error);
        return false;
    }
    file.release();   // the source frees it
    return AddSource(entryName.IsEmpty() ? GetFileNamePart(filePath) : entryName, source);
}

int CZipArchive::AddFilesMatching(const CString& pattern, CStringArray* unusable)
{
    CStringArray names;
    FindFiles(pattern, names, unusable);
    const CString folder = GetFolderPart(pattern);
    int added = 0;
    for (const CString& name : names)
        added += AddFile(folder + name, name) ? 1 : 0;
    return added;
}

bool CZipArchive::AddData(const CString& entryName, std::string data)
{
    if (!m_zip || !m_writing || entryName.IsEmpty())
        return false;
    m_buffers.push_back(std::move(data));
    const std::string& buffer = m_buffers.back();
    zip_source_t* source = zip_source_buffer(m_zip, buffer.data(), buffer.size(), 0);
    if (!source) {
        NoteError();
        return false;
    }
    return AddSource(entryName, source);
}

bool CZipArchive::AddSource(const CString& entryName, zip_source_t* source)
{
    if (entryName.IsEmpty()) {
        zip_source_free(source);
        return false;
    }
    const std::string name = Cp1252ToUtf8(entryName.view());
    if (zip_file_add(m_zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        NoteError();
        zip_source_free(source);
        return false;
    }
    return true;
}

bool CZipArchive::Close()
{
    if (!m_zip)
        return false;
    if (!m_writing) {
        Discard();
        return true;
    }
    if (zip_close(m_zip) != 0) {
        NoteError();
        Discard();
        return false;
    }
    m_zip = nullptr;
    m_writing = false;
    m_buffers.clear();
    return true;
}

int CZipArchive::GetEntryCount() const
{
    return m_zip ? static_cast<int>(zip_get_num_entries(m_zip, 0)) : 0;
}

CString CZipArchive::GetEntryName(int index) const
{
    return GetEntryName(index, nullptr);
}

CString CZipArchive::GetEntryName(int index, bool* exact) const
{
    bool ignored = true;
    if (!exact)
        exact = &ignored;
    *exact = true;
    if (!m_zip || index < 0 || index >= GetEntryCount())
        return CString();
    return DecodeName(zip_get_name(m_zip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW), exact);
}

bool CZipArchive::IsSafeEntry(int index) const
{
    const CString name = GetEntryName(index);
    if (name.IsEmpty() || name.FindOneOf("/\\:") >= 0 || name == "." || name == "..")
        return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_zip, static_cast<zip_uint64_t>(index), 0, &system, &attributes) != 0)
        return false;
    if (system == ZIP_OPSYS_UNIX) {
        // Only permission bits, or none: a plain file as its writer saw it.
        const mode_t mode = static_cast<mode_t>(attributes >> 16);
        if ((mode & S_IFMT) != 0 && !S_ISREG(mode))
            return false;  // a link, folder or device
    }
    return true;
}

uint64_t CZipArchive::GetEntrySize(int index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (!m_zip || index < 0 || index >= GetEntryCount() ||
        zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return UINT64_MAX;
    return st.size;
}

bool CZipArchive::HasEncryptedEntries() const
{
    for (int i = 0; i < GetEntryCount(); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return true;
    }
    return false;
}

void CZipArchive::SetPassword(const CString& password)
{
    if (m_zip)
        zip_set_default_password(m_zip, password.IsEmpty() ? nullptr : password.GetString());
}

int CZipArchive::FindFirstEntry(const CString& pattern) const
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (MatchesWildcard(GetEntryName(i), pattern) && IsSafeEntry(i))
            return i;
    return -1;
}

bool CZipArchive::ReadEntry(int index, std::string& data) const
{
    data.clear();
    if (!m_zip || !IsSafeEntry(index))
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > kMaxEntrySize)
        return false;
    zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        m_lastError = CString(zip_strerror(m_zip));
        return false;
    }
    data.resize(static_cast<size_t>(st.size));
    zip_uint64_t done = 0;
    bool ok = true;
    while (done < st.size) {
        const zip_int64_t n = zip_fread(file, data.data() + done, st.size - done);
        if (n <= 0) {
            ok = false;
            m_lastError = CString(zip_file_strerror(file));
            break;
        }
        done += static_cast<zip_uint64_t>(n);
    }
    // zip_fclose reports a checksum mismatch of the whole entry.
    if (zip_fclose(file) != 0)
        ok = false;
    if (!ok)
        data.clear();
    return ok;
}

bool CZipArchive::ExtractEntryTo(int index, const CString& targetPath) const
{
    std::string data;
    return ReadEntry(index, data) && WriteFileAtomic(targetPath, data);
}

int CZipArchive::ExtractMatching(const CString& pattern, const CString& folder, int* skipped,
                                 CStringArray* unusable) const
{
    int written = 0;
    if (skipped)
        *skipped = 0;
    for (int i = 0; i < GetEntryCount(); ++i) {
        bool exact = true;
        const CString name = GetEntryName(i, &exact);
        if (!MatchesWildcard(name, pattern))
            continue;
        if (!exact && unusable && IsSafeEntry(i))
            unusable->Add(name);
        if (!exact || !IsSafeEntry(i)) {
            if (skipped)
                ++*skipped;
            continue;
        }
        written += ExtractEntryTo(i, AddBackslash(folder) + name) ? 1 : 0;
    }
    return written;
}
