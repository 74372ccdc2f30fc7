#pragma once
// The automatic backup of the open data file when it is closed (another
// file is opened, the program ends): a copy in the backup folder, or a
// package when the file has PDF documents, each written under a name of its
// own beside its target and put in its place whole (ReplacingFile.h).
//
// A backup is owed from the moment it begins until it is written: data.ini
// (the computer's section) keeps the data file, the target, when it began
// and, once it failed, what failed. An owed backup is tried again whenever
// its file is closed, changed or not, and one that failed or did not end
// (the program was killed while writing it) is told to the user at the next
// start. Its files left by a backup that did not end go when the next backup
// begins.
#include "platform/CString.h"

/// Backs the open data file up when it changed or its backup is owed, and
/// "AutoBackup" is not 0. True when written or when there was nothing to do;
/// false when it failed: the older backup stays, the failure is noted for
/// the next start and the changed flag stays set.
bool AutoBackupDataFile();

/// Tells the user of each owed backup that failed or did not end and was
/// not told yet: what failed and where (a message each).
void ShowFailedAutoBackups();

/// True while a program writes the automatic backup of \p dataFile, the file
/// locked for it.
bool IsAutoBackupRunning(const CString& dataFile);

/// Before \p dataFile is opened: while a program (one that is ending, say)
/// writes its automatic backup, the user is told and the open waits
/// (CDataFilePrompts::WaitWhileBackedUp). False when the user gave up.
bool WaitForAutoBackup(const CString& dataFile);
