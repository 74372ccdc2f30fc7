#pragma once
// The automatic backup of the open data file when it is closed (another
// file is opened, the program ends): a copy in the backup folder, or a
// package when the file has PDF documents, each written under a name of its
// own beside its target and put in its place whole (ReplacingFile.h).
//
// A receipt that cannot be read (nor listed, nor named) does not keep the
// bookings from their backup: the package is written without it into the
// subfolder "unvollständig" of the backup folder, and the older package
// in the backup folder, which may hold it, stays beside it. The next backup
// with every receipt takes the older one's place and removes the one
// without.
//
// A backup is owed from the moment it begins until it is written whole:
// data.ini (the computer's section) keeps the data file, the target, when
// it began and, once it failed or left receipts out, what failed; the
// program writing it holds a lock on its slot meanwhile, so that a slot
// whose backup did not end (the program was killed) can be told from one
// being written. An owed backup is tried again whenever its file is
// closed, changed or not, and one that failed, left receipts out or did not
// end is told to the user at the next start. Its files left by a backup
// that did not end go when the next backup begins. A backup that fails or
// leaves receipts out where data.ini cannot keep it (its disk full, every
// slot taken) is told at once. Where data.ini cannot keep a backup owed,
// the data file keeps a mark that it is owed (its next activation sets the
// changed flag) until it is written whole, also when the program is killed
// meanwhile; the mark goes once data.ini keeps it.
//
// Whether a backup noted without a failure is still being written is told
// by its slot's lock, or, where the lock file is not the one its writer
// held the lock in (another user's, read-only, removed meanwhile), by
// whether its writer still runs. Each tells only on the running system
// that noted it (not on another computer that sees the same folder), and
// the writer's process id only in its own process-id namespace (not in
// another container). A backup noted before this computer was started
// again has ended: this computer notes each record it begins in a folder of
// its own that a restart keeps and no other computer sees
// ($TARVELIO_LOCAL_DIR, else /var/tmp/tarvelio-<uid>), and a record of an
// earlier start is known by that note alone, whatever the clocks and zones
// say (copies of one system image share the machine id). A backup of which
// none of this can be told is not said to be cut off, nor is one whose copy
// or package was put in its place after it began, though data.ini could not
// take its end; a start waits for it while its copy or package is being
// written beside its place.
#include "platform/CString.h"

/// Backs the open data file up when it changed or its backup is owed, and
/// "AutoBackup" is not 0. True when written whole or when there was nothing
/// to do. False when receipts were left out (noted for the next start), or
/// when it failed: the older backup stays, the failure is noted for the
/// next start and the changed flag stays set. What data.ini cannot keep is
/// told at once instead.
bool AutoBackupDataFile();

/// Tells the user of each owed backup that failed, left receipts out or did
/// not end and was not told yet: what failed and where (a message each).
void ShowFailedAutoBackups();

/// True while a program writes the automatic backup of \p dataFile.
bool IsAutoBackupRunning(const CString& dataFile);

/// Tests only: \p hook runs in AutoBackupDataFile once a slot is found for
/// the backup and before its record is written. Null removes it.
void SetAutoBackupSlotHook(void (*hook)(int slot));

/// Tests only: the running system as this program's records name it, as if
/// the computer had been started again (another \p bootId) or were a copy
/// of this one's system image (the same machine id) or another computer
/// (another \p machineId). Null or "" keeps the system's own.
void SetAutoBackupSystem(const char* bootId, const char* machineId);

/// Before \p dataFile is opened: while a program (one that is ending, say)
/// writes its automatic backup, the user is told and the open waits
/// (CDataFilePrompts::WaitWhileBackedUp). False when the user gave up.
bool WaitForAutoBackup(const CString& dataFile);
