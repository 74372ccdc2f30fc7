#pragma once
// Files and folders on disk. Paths inside the program are Windows-1252; the
// file system speaks UTF-8, so every call converts at this border. Failures
// leave errno set for GetLastErrorText and the file error box.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// The file-system path of a program path ("\" is kept: on this system it is
/// an ordinary character of a name).
std::filesystem::path ToFsPath(const CString& path);
/// The program path of a file-system path; false in \p exact when the name
/// holds characters that Windows-1252 cannot write.
CString FromFsPath(const std::filesystem::path& path, bool* exact = nullptr);

/// The program path of a folder the system names (an environment value, the
/// home folder; UTF-8). "" for a null or empty value. When Windows-1252
/// cannot hold it the result is "" and \p unusable gets the value (when it
/// is still empty), so the caller never works in a look-alike folder.
CString FromSystemPath(const char* utf8, std::string& unusable);

/// The name of a file-system path for a message: Windows-1252, with '?' for
/// the characters it cannot hold.
CString FsPathForMessage(const std::filesystem::path& path);
/// Tells the user that \p utf8Path cannot be used: Windows-1252 cannot hold
/// its name (message 29023, naming it).
void ShowUnusablePathBox(const std::string& utf8Path);
/// Tells the user that the files \p names (as FindFiles reports them in
/// \p unusable) were not taken (message 29024). Nothing when it is empty.
void ShowUnusableFilesBox(const CStringArray& names);

/// Appends the name (without folder) of every file matching \p pattern (a
/// folder, a separator and a wildcard with '*' and '?', compared ignoring
/// case; "*.*" matches every name). Folders are skipped. A matching file
/// whose name Windows-1252 cannot hold is not listed (the program could not
/// name it again): it goes to \p unusable, with '?' for those characters.
/// Always true.
bool FindFiles(const CString& pattern, CStringArray& names, CStringArray* unusable = nullptr);
/// The error number of an entry that is no file (a pipe, a socket or a
/// device) for GetFileErrorText; no errno value.
constexpr int kErrorNotAFile = -1;
/// FindFiles for files that are all to be read (the receipts of a package):
/// a matching entry that is no regular file or cannot be looked at (a link
/// whose target is gone, a pipe, a socket, a device) is not passed over but
/// goes to \p unreadable with its path and the error number (kErrorNotAFile
/// for a pipe, socket or device). A folder, also one a link leads to, is no
/// file and is skipped. Whether a listed file can be opened is the reader's
/// to find. The error number when the folder exists but cannot be listed
/// (a folder whose target is gone counts as existing), else 0 (also when
/// there is no such folder).
int FindFilesToRead(const CString& pattern, CStringArray& names, CStringArray* unusable,
                    std::vector<std::pair<CString, int>>& unreadable);
/// FindFiles, then the whole array sorted ascending (case-sensitive).
bool ListFilesSorted(const CString& pattern, CStringArray& names);
/// Empties both arrays, then the matching names and the low 32 bits of
/// their sizes at the same index. Always true.
bool ListFilesWithSizes(const CString& pattern, CStringArray& names, CDWordArray& sizes);
/// True when \p name matches the wildcard \p pattern (ignoring case).
bool MatchesWildcard(const CString& name, const CString& pattern);

/// True when a file or folder of that name exists.
bool FileExists(const CString& path);
bool FolderExists(const CString& path);
/// True when this user may create files in the existing folder \p path.
bool IsFolderWritable(const CString& path);
/// True when the file was deleted.
bool DeleteFileQuiet(const CString& path);
/// Creates one folder level; true when it exists afterwards.
bool CreateFolder(const CString& path);
/// Copies \p from to \p to, replacing \p to; the copy is written beside the
/// target first and renamed, so a failure never leaves half a file. On
/// failure \p fromFailed (when given) tells whether \p from could not be
/// read (else \p to could not be written).
bool CopyFileOver(const CString& from, const CString& to, bool* fromFailed = nullptr);
/// Renames (moves) a file; false when the target exists or the move fails.
bool RenameFile(const CString& from, const CString& to);
/// True when both paths name the same existing file.
bool IsSameFile(const CString& a, const CString& b);
/// Size of a file, -1 when it cannot be read.
int64_t GetFileSize(const CString& path);

/// The whole content of a file; false when it cannot be read.
bool ReadWholeFile(const CString& path, std::string& content);
/// Replaces the file with \p content through a temporary file in the same
/// folder, flushed to disk and renamed over the old one: a crash leaves the
/// old or the new content, never a mix. New files get the mode 0600.
bool WriteFileAtomic(const CString& path, std::string_view content);

/// The whole file in standard base64 without line breaks; "" on failure
/// (the file error box is shown when the file cannot be opened).
CString ReadFileBase64(const CString& path);

/// The folder of the program's executable with a trailing separator; ""
/// when it cannot be found.
CString FindProgramFolder();

/// What the failing file call's errno (the last one) means, in the interface
/// language; "" when there is none.
CString GetLastErrorText();
/// What the errno value \p error (or kErrorNotAFile) means for a file, in
/// the interface language (the system's own text is English whatever the
/// program's language); "" for 0.
CString GetFileErrorText(int error);
