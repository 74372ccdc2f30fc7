/*
 * Reaches the disk for the program: lists, tests, copies, renames, reads and writes files. Paths
 * come in as Windows-1252 and pass through ToFsPath to the UTF-8 of the file system; names found
 * there return through FromFsPath, which tells whether the conversion lost anything. CopyFileOver
 * and WriteFileAtomic both replace their target through ReplaceFile. Many functions report failure
 * by their result and leave the cause in errno, which GetLastErrorText turns into a text for the
 * user.
 */
#include "foundation/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ByteArray.h"
#include "foundation/FilePath.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ReplacingFile.h"
#include "foundation/SavedErrno.h"
#include "foundation/Translate.h"
#include "platform/Cp1252.h"
#include "platform/FileDialog.h"

namespace fs = std::filesystem;

namespace {

/// Writes through a temporary file beside \p target and renames it over.
/// \p fill writes the content into it.
template <typename Fill>
bool ReplaceFile(const CString& target, mode_t mode, Fill fill)
{
    CReplacingFile file;
    // Commit is reached only when Begin and fill have both succeeded, so content that is only
    // partly written does not replace the target.
    return file.Begin(target) && fill(file) && file.Commit(mode);
}

/// Splits a search pattern into its folder (with separator) and wildcard.
void SplitPattern(const CString& pattern, CString& folder, CString& wildcard)
{
    const int sep = std::max(pattern.ReverseFind('/'), pattern.ReverseFind('\\'));
    folder = sep < 0 ? CString() : pattern.Left(sep + 1);
    wildcard = sep < 0 ? pattern : pattern.Mid(sep + 1);
}

/// Calls \p visit(name, size) for every file matching \p pattern; names
/// Windows-1252 cannot hold go to \p unusable instead.
template <typename Visit>
void ForEachMatchingFile(const CString& pattern, Visit visit, CStringArray* unusable = nullptr)
{
    CString folder, wildcard;
    SplitPattern(pattern, folder, wildcard);
    std::error_code ec;
    fs::directory_iterator it(folder.IsEmpty() ? fs::path(".") : ToFsPath(folder), ec);
    // The error_code forms keep the walk free of exceptions. A folder that cannot be opened, or an
    // error on the way, just ends the loop, and what was visited before remains.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statEc;
        // Links are followed, so a link to a file counts as a file, while folders, pipes and
        // dangling links are passed over.
        if (!it->is_regular_file(statEc))
            continue;
        bool exact = true;
        const CString name = FromFsPath(it->path().filename(), &exact);
        // Tested before the exactness check, so only names the caller asked for are reported as
        // unusable.
        if (!MatchesWildcard(name, wildcard))
            continue;
        if (!exact) {
            // A name this program could not address again: never mangled.
            if (unusable)
                unusable->Add(name);
            continue;
        }
        const uintmax_t size = it->file_size(statEc);
        // A file whose size cannot be read, for example because it was deleted meanwhile, is still
        // visited, with size 0.
        visit(name, statEc ? 0 : size);
    }
}

}  // namespace

fs::path ToFsPath(const CString& path)
{
    return fs::path(Cp1252ToUtf8(path.view()));
}

CString FromFsPath(const fs::path& path, bool* exact)
{
    const std::string utf8 = path.string();
    std::string text = Utf8ToCp1252(utf8);
    if (exact)
        *exact = Cp1252ToUtf8(text) == utf8;
    return CString(std::move(text));
}

bool MatchesWildcard(const CString& name, const CString& pattern)
{
    // Taken out of the general match, where the dot would be required: "*.*" also has to find a
    // name such as "README".
    if (pattern == "*.*" || pattern == "*")
        return true;
    const auto lower = [](char c) { return Cp1252ToLower(static_cast<unsigned char>(c)); };
    // Iterative match with back-tracking to the last '*'.
    int n = 0, p = 0, starP = -1, starN = 0;
    const int nLen = name.GetLength(), pLen = pattern.GetLength();
    while (n < nLen) {
        if (p < pLen && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pLen && pattern[p] == '*') {
            // The star at first stands for nothing. Its place and the position in the name are
            // kept for a later retry.
            starP = p++;
            starN = n;
        } else if (starP >= 0) {
            // On a mismatch the last star takes one more character and matching starts again
            // behind it. For "a.b.pdf" and "*.pdf" it first fits the dot at 1, fails at the 'b',
            // and succeeds from the dot at 3. Remembering only the last star is enough, as earlier
            // ones are already satisfied.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over stand for nothing, so "beleg*" also matches "beleg".
    while (p < pLen && pattern[p] == '*')
        ++p;
    return p == pLen;
}

CString FromSystemPath(const char* utf8, std::string& unusable)
{
    // Null and empty count as no path, not as an unusable one, so unusable stays as it is.
    if (!utf8 || !*utf8)
        return CString();
    bool exact = true;
    CString path = FromFsPath(fs::path(utf8), &exact);
    if (exact)
        return path;
    // Keeps the first unusable path, so a caller can pass the same string for several paths and
    // show one message afterwards.
    if (unusable.empty())
        unusable = utf8;
    return CString();
}

CString FsPathForMessage(const fs::path& path)
{
    // The result may have lost characters, so it is for showing only and must not be used to open
    // the file.
    return FromFsPath(path);
}

void ShowUnusablePathBox(const std::string& utf8Path)
{
    CString text;
    FormatStringResource(text, 29023, FsPathForMessage(fs::path(utf8Path)));
    ShowHtmlMessage(text, MB_ICONWARNING);
}

// The file dialogs refuse a path this program cannot name with this message.
[[maybe_unused]] const bool g_unusablePathBoxInstalled = [] {
    // Runs while the program's static objects are set up; the bool exists only to give this call a
    // place.
    SetUnusablePathHandler(&ShowUnusablePathBox);
    return true;
}();

// Does nothing for an empty list, so it can be called after a search without a test.
void ShowUnusableFilesBox(const CStringArray& names)
{
    if (names.IsEmpty())
        return;
    CString list;
    for (const CString& name : names)
        list += "'" + name + "'<br>";
    CString text;
    FormatStringResource(text, 29024, list);
    ShowHtmlMessage(text, MB_ICONWARNING);
}

bool FindFiles(const CString& pattern, CStringArray& names, CStringArray* unusable)
{
    // Adds to names without clearing it first. The result is true even when the folder cannot be
    // read, so it does not tell whether a search worked.
    ForEachMatchingFile(pattern, [&](const CString& name, uintmax_t) { names.Add(name); }, unusable);
    return true;
}

// Unlike FindFiles, this one tells what it could not look at: single entries go to unreadable with
// their error number, and the result is the error that stopped the whole listing, or 0.
int FindFilesToRead(const CString& pattern, CStringArray& names, CStringArray* unusable,
                    std::vector<std::pair<CString, int>>& unreadable)
{
    CString folder, wildcard;
    SplitPattern(pattern, folder, wildcard);
    std::string dir = folder.IsEmpty() ? std::string(".") : ToFsPath(folder).string();
    // At least one character stays, so the root "/" is not reduced to an empty path.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();   // else the folder's link, not the link itself, is looked at
    struct stat st {};
    // lstat also sees a link whose target is gone. Such a folder is therefore not taken for a
    // missing one; opening it below fails and the error is returned. Errors other than ENOENT go
    // the same way.
    if (::lstat(dir.c_str(), &st) != 0 && errno == ENOENT)
        return 0;   // no such folder: no files
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        bool exact = true;
        const CString name = FromFsPath(it->path().filename(), &exact);
        if (!MatchesWildcard(name, wildcard))
            continue;
        std::error_code statEc;
        const fs::file_status status = it->status(statEc);
        if (statEc) {
            // Reported instead of skipped, so that a matching entry that cannot be examined does
            // not vanish unnoticed.
            unreadable.emplace_back(folder + name, statEc.value());
            continue;
        }
        if (fs::is_directory(status))
            continue;
        if (!fs::is_regular_file(status)) {
            // Pipes, sockets and devices have no errno of their own for this, so they get the
            // number for which GetFileErrorText has a text.
            unreadable.emplace_back(folder + name, kErrorNotAFile);
            continue;
        }
        if (!exact) {
            // A name this program could not address again: never mangled.
            if (unusable)
                unusable->Add(name);
            continue;
        }
        names.Add(name);
    }
    // After an error in the middle of the walk, the names collected so far stay in the arrays.
    return ec ? ec.value() : 0;
}

bool ListFilesSorted(const CString& pattern, CStringArray& names)
{
    FindFiles(pattern, names);
    // A directory is read in no fixed order, hence the sorting. It covers the whole array,
    // including names the caller had in it before.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return true;
}

bool ListFilesWithSizes(const CString& pattern, CStringArray& names, CDWordArray& sizes)
{
    // Both arrays are emptied and then filled in step, so sizes at an index belongs to the name at
    // the same index.
    names.RemoveAll();
    sizes.RemoveAll();
    ForEachMatchingFile(pattern, [&](const CString& name, uintmax_t size) {
        names.Add(name);
        // Only the low 32 bits are kept: a file of 4294967297 bytes is listed with size 1.
        sizes.Add(static_cast<DWORD>(size & 0xFFFFFFFFu));
    });
    return true;
}

bool FileExists(const CString& path)
{
    struct stat st {};
    // True for whatever the path leads to, a folder too. A link counts only when its target
    // exists.
    return !path.IsEmpty() && ::stat(ToFsPath(path).c_str(), &st) == 0;
}

bool FolderExists(const CString& path)
{
    struct stat st {};
    return !path.IsEmpty() && ::stat(ToFsPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFolderWritable(const CString& path)
{
    // Creating or deleting an entry needs the right to enter the folder (X_OK) as well as the
    // right to write in it.
    return FolderExists(path) && ::access(ToFsPath(path).c_str(), W_OK | X_OK) == 0;
}

bool DeleteFileQuiet(const CString& path)
{
    // Removes a link itself, not the file it points to.
    return !path.IsEmpty() && ::unlink(ToFsPath(path).c_str()) == 0;
}

bool CreateFolder(const CString& path)
{
    if (path.IsEmpty())
        return false;
    // The new folder is open to its owner alone, and its parent must already exist.
    if (::mkdir(ToFsPath(path).c_str(), 0700) == 0)
        return true;
    // A folder that is already there counts as success; a file of that name does not.
    if (errno == EEXIST && FolderExists(path))
        return true;
    return false;
}

bool CopyFileOver(const CString& from, const CString& to, bool* fromFailed)
{
    // True from the start, so the early returns below blame the source. After the copy it is
    // replaced by readFailed, so false together with a failed result points to the target.
    if (fromFailed)
        *fromFailed = true;
    const int in = ::open(ToFsPath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        SavedErrno keep;
        ::close(in);
        if (errno == 0)
            errno = EISDIR;
        return false;
    }
    bool readFailed = false;
    // The target gets the permission bits of the source. The copy goes in pieces of up to 64 KB,
    // so large files need no more memory than small ones.
    const bool ok = ReplaceFile(to, st.st_mode & 0777, [in, &readFailed](CReplacingFile& out) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n == 0)
                return true;
            if (n < 0) {
                // A read interrupted by a signal is no error and is simply repeated.
                if (errno == EINTR)
                    continue;
                readFailed = true;
                return false;
            }
            if (!out.Write(buffer, static_cast<size_t>(n)))
                return false;
        }
    });
    // close can change errno, and the cause of a failed copy must still be readable there after
    // the return.
    SavedErrno keep;
    ::close(in);
    if (fromFailed)
        *fromFailed = readFailed;
    return ok;
}

bool RenameFile(const CString& from, const CString& to)
{
    // rename would replace an existing target without asking. The test succeeds and so sets no
    // error, which is why errno is given by hand.
    if (FileExists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(ToFsPath(from).c_str(), ToFsPath(to).c_str()) == 0;
}

bool IsSameFile(const CString& a, const CString& b)
{
    std::error_code ec;
    // Compares the files themselves, not the texts, so two paths that meet through a link are the
    // same. If they cannot be compared, for example because neither exists, the answer is false.
    const bool same = fs::equivalent(ToFsPath(a), ToFsPath(b), ec);
    return !ec && same;
}

int64_t GetFileSize(const CString& path)
{
    struct stat st {};
    // -1 stands for a missing file and for anything that is no regular file, so 0 really means an
    // empty one.
    if (::stat(ToFsPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool ReadWholeFile(const CString& path, std::string& content)
{
    content.clear();
    const int fd = ::open(ToFsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SavedErrno keep;
            ::close(fd);
            // Drops the part already read, so a failed read never leaves half a file in content.
            content.clear();
            return false;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteFileAtomic(const CString& path, std::string_view content)
{
    mode_t mode = 0600;
    struct stat st {};
    // The replacement is a new file, so the permission bits of the old one have to be carried
    // over. A file that did not exist before is readable by its owner only.
    if (::stat(ToFsPath(path).c_str(), &st) == 0)
        mode = st.st_mode & 0777;
    return ReplaceFile(path, mode,
                       [content](CReplacingFile& file) { return file.Write(content.data(), content.size()); });
}

CString ReadFileBase64(const CString& path)
{
    std::string content;
    if (!ReadWholeFile(path, content)) {
        ShowFileErrorBox(path);
        return CString();
    }
    // The length is passed on as an int, and this is its largest value. A larger file gives ""
    // without a message.
    if (content.size() > 0x7FFFFFFF)
        return CString();
    ByteArray bytes;
    bytes.Append(content.data(), static_cast<int>(content.size()));
    return bytes.ToBase64Text();
}

CString FindProgramFolder()
{
    std::error_code ec;
    // Linux keeps this link to the running program, so the folder is found regardless of the
    // current directory and of how the program was started.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return CString();
    return AddBackslash(FromFsPath(exe.parent_path()));
}

CString GetLastErrorText()
{
    // Has to be called right after the failed operation, as any later system call may overwrite
    // errno.
    return GetFileErrorText(errno);
}

CString GetFileErrorText(int error)
{
    // Codes that mean the same to the user share a text. kErrorNotAFile must differ from each
    // errno value listed, or the switch does not compile.
    switch (error) {
    case 0: return CString();
    case ENOENT: return TranslateText("Die Datei oder der Ordner wurde nicht gefunden.");
    case EACCES:
    case EPERM: return TranslateText("Der Zugriff wurde verweigert: Die Berechtigung fehlt.");
    case EROFS: return TranslateText("Der Datentr\xE4ger ist schreibgesch\xFCtzt.");
    case ENOSPC:
    case EDQUOT: return TranslateText("Auf dem Datentr\xE4ger ist nicht genug Platz frei.");
    case EFBIG: return TranslateText("Die Datei ist zu gro\xDF.");
    case EIO: return TranslateText("Der Datentr\xE4ger meldet einen Lese- oder Schreibfehler.");
    case EISDIR: return TranslateText("Der Name geh\xF6rt zu einem Ordner, nicht zu einer Datei.");
    case ENOTDIR: return TranslateText("Ein Teil des Pfades ist kein Ordner.");
    case ENAMETOOLONG: return TranslateText("Der Name oder der Pfad der Datei ist zu lang.");
    case EMFILE:
    // Split because 'f' is a hex digit and would otherwise be read as part of the escape.
    case ENFILE: return TranslateText("Es sind zu viele Dateien ge\xF6" "ffnet.");
    case EBUSY:
    case ETXTBSY: return TranslateText("Die Datei wird gerade von einem anderen Programm verwendet.");
    case EAGAIN:
    case ENOLCK:
    case EDEADLK: return TranslateText("Die Datei ist von einem anderen Programm gesperrt.");
    case EEXIST: return TranslateText("Eine Datei oder ein Ordner dieses Namens ist schon vorhanden.");
    case ENOTEMPTY: return TranslateText("Der Ordner ist nicht leer.");
    case EXDEV: return TranslateText("Die Datei kann nicht auf einen anderen Datentr\xE4ger verschoben werden.");
    case ENOMEM: return TranslateText("Es ist nicht genug Arbeitsspeicher frei.");
    case ELOOP: return TranslateText("Der Pfad enth\xE4lt zu viele Verkn\xFCpfungen.");
    case ENODEV:
    case ENXIO: return TranslateText("Das Ger\xE4t ist nicht verf\xFCgbar.");
    case ESTALE:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN: return TranslateText("Das Netzlaufwerk ist nicht erreichbar.");
    case EINVAL: return TranslateText("Der Name der Datei ist ung\xFCltig.");
    case EILSEQ: return TranslateText("Der Name enth\xE4lt Zeichen, die Tarvelio nicht verarbeiten kann.");
    case kErrorNotAFile: return TranslateText("Der Eintrag ist keine Datei, sondern eine Pipe, ein Socket oder ein Ger\xE4t.");
    default: break;
    }
    CString text;
    // The translated text serves as the format, so a translation has to keep the single %d.
    text.Format(TranslateText("Unbekannter Systemfehler (Nummer %d).").GetString(), error);
    return text;
}
