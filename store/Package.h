#pragma once
// Packages (".tvlx": a zip of a data file and the PDF documents of its
// documents folder), copies of a data file with its documents, and the
// automatic backup of the open file.
#include "platform/CString.h"

/// Writes the package: the data file under its file name and every PDF of
/// its documents folder under its own name, each read from disk as the
/// package is written (the open data file locked against writers until
/// then). True when written; documents that cannot be opened are left out.
/// Without its data file, or when a file can no longer be read by then,
/// nothing is written and an older package at that path stays.
bool PackTvlx(const CString& dataFile, const CString& package);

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

/// Backs the open data file up when it changed and "AutoBackup" is not 0:
/// a copy in the backup folder, or a package when it has PDF documents.
/// True on success or when there was nothing to do.
bool AutoBackupDataFile();
