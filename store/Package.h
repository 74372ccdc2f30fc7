#pragma once
// Packages (".tvlx": a zip of a data file and the PDF documents of its
// documents folder) and copies of a data file with its documents (the
// automatic backup of the open file writes them: store/AutoBackup.h).
#include <utility>
#include <vector>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// What writing a package or a copy of a data file met.
struct CPackReport {
    /// Documents left out because they could not be read: each path with the
    /// system's error number (kErrorNotAFile for a pipe, socket or device).
    std::vector<std::pair<CString, int>> unreadable;
    /// Documents whose names Windows-1252 cannot hold (FindFiles): left out.
    CStringArray unusable;
    /// The documents folder, and the system's error number when it could not
    /// be listed (none of its documents are in the package then), else 0.
    CString documentsFolder;
    int folderError = 0;
    /// What made it fail: the file that could not be read or written (the
    /// data file, the package or copy) with the system's error number, else
    /// "" and the library's own words in \p why.
    CString failedFile;
    int error = 0;
    CString why;
    /// False when the open data file could not be locked for it.
    bool locked = true;
    /// The path written: the package's, or the one for a package without
    /// some documents.
    CString written;

    /// True when no document was left out.
    bool Complete() const { return unreadable.empty() && unusable.IsEmpty() && folderError == 0; }
};

/// Writes the package: the data file under its file name and every PDF of
/// its documents folder under its own name, each read from disk as the
/// package is written (the open data file locked against writers until
/// then). True when written; documents that cannot be read, by then too,
/// are left out and named to the user.
/// Without its data file, or when the package cannot be written, nothing is
/// written and an older package at that path stays.
bool PackTvlx(const CString& dataFile, const CString& package);
/// PackTvlx that shows nothing and tells \p report what it met. A package
/// without some of the documents goes to \p partial instead (it may be
/// \p package), and \p package stays as it was.
bool PackTvlx(const CString& dataFile, const CString& package, const CString& partial, CPackReport& report);
/// The data file alone copied over \p target as SaveDataFileCopy copies it
/// (the open file locked against writers meanwhile); \p report tells what
/// failed.
bool CopyDataFileAlone(const CString& dataFile, const CString& target, CPackReport& report);
/// Documents a message names one by one before it counts the rest.
inline constexpr int kNamedLeftOut = 5;
/// The line of a message that names the document \p path (its name and
/// folder) that could not be read and why (the system's error number
/// \p error, or kErrorNotAFile).
CString DescribeUnreadableDocument(const CString& path, int error);
/// The lines of a message that name what \p report left out: the documents
/// folder that could not be listed and each document that could not be read,
/// and with \p unusableToo each one whose name the program cannot hold; past
/// the first kNamedLeftOut documents, one line counts the rest. Joined by
/// "<br>"; "" when nothing was left out. Names are written as text
/// (MarkupText).
CString DescribeLeftOut(const CPackReport& report, bool unusableToo);

/// Asks for the target (data-file prompts) and unpacks the documents into
/// the target's documents folder and the data file to exactly the target
/// path. Only entries with a plain file name are written, and nothing at
/// all when an entry states more than 1 GiB or all of them more than 2 GiB.
/// The target path, or "" when cancelled or failed (with a message).
CString UnpackTvlx(const CString& package);

/// A package when \p target ends in ".tvlx", else a copy of the data file
/// and of its PDF documents. False at the first failing copy.
bool SaveDataFileCopy(const CString& source, const CString& target);

/// Copies the data file \p dataFile with its PDF documents before it is
/// changed at once (repaired, replaced): into the backup folder, else beside
/// the file, named "<name> <reason> <date> <time>.tvl". The copy's path, or
/// "" when none could be written.
CString SaveSafetyCopy(const CString& dataFile, const char* reason);

