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
    /// Documents that could not be read, each with the system's error number.
    std::vector<std::pair<CString, int>> unreadable;
    /// Documents whose names Windows-1252 cannot hold (FindFiles): left out.
    CStringArray unusable;
    /// What made it fail: the file that could not be read or written (the
    /// data file, a document, the package or copy) with the system's error
    /// number, else "" and the library's own words in \p why.
    CString failedFile;
    int error = 0;
    CString why;
    /// False when the open data file could not be locked for it.
    bool locked = true;
};

/// Writes the package: the data file under its file name and every PDF of
/// its documents folder under its own name, each read from disk as the
/// package is written (the open data file locked against writers until
/// then). True when written; documents that cannot be opened are left out
/// and named to the user.
/// Without its data file, or when a file can no longer be read by then,
/// nothing is written and an older package at that path stays.
bool PackTvlx(const CString& dataFile, const CString& package);
/// PackTvlx that shows nothing and tells \p report what it met. With
/// \p whole a document that cannot be read leaves nothing written (false)
/// instead of being left out.
bool PackTvlx(const CString& dataFile, const CString& package, bool whole, CPackReport& report);
/// The data file alone copied over \p target as SaveDataFileCopy copies it
/// (the open file locked against writers meanwhile); \p report tells what
/// failed.
bool CopyDataFileAlone(const CString& dataFile, const CString& target, CPackReport& report);
/// The line of a message that names the document \p name that could not be
/// read and why (the system's error number \p error).
CString DescribeUnreadableDocument(const CString& name, int error);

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

