#pragma once
// Where the program's files live. There are two roots:
//
// - The user folder (writable, per user) takes everything the program
//   writes into its program folder: "daten" (data.ini, the default data file,
//   global.vdt), "tmp", "backup", settings.ini and logs. It is, in this order:
//   the folder given to SetProgramFolders, $TARVELIO_HOME,
//   $XDG_DATA_HOME/Tarvelio, ~/.local/share/Tarvelio. It and its three
//   subfolders are created (mode 0700) on first use, except in a run that
//   writes nothing (LeaveUserFolderUnmade).
//
// - The install folder (read-only) holds what ships with the program
//   (translation files, bank directory, help texts, DTDs). It is, in this
//   order: the folder given to SetProgramFolders, $TARVELIO_INSTALL_DIR,
//   <executable's folder>/../share/tarvelio when it exists, the source tree's
//   resources/ when the program runs from the build tree (RunsFromBuildTree),
//   else the executable's folder.
//
// Every folder is returned with a trailing "/". The folders are fixed at
// their first use for the rest of the run, like a program folder.
#include <string>

#include "platform/CString.h"

/// The user folder: the program folder of everything that is written.
CString GetProgramFolder();
/// The same folder (a second name the older code uses for it).
CString GetStartFolder();
/// The folder of the files shipped with the program.
CString GetInstallFolder();

/// A shipped file: install folder + name.
CString GetInstallFile(const char* name);
/// The folder an installation keeps its shipped files in: the install
/// folder, or <executable's folder>/../share/tarvelio/ where the rules fell
/// back to the executable's folder because that one is missing.
CString GetShippedFilesFolder();
/// A file beside the program: the user folder's file when it exists there,
/// else the install folder's when that exists, else the user folder's path
/// (where a new file is written). So a user's copy overrides a shipped one.
CString GetProgramFile(const char* name);
/// A settings file (settings.ini, colour profiles): as GetProgramFile.
CString GetSettingsFile(const char* name);
/// "daten/" in the user folder + name (the folder alone for an empty name).
CString GetDataFile(const char* name);
/// "tmp/" + name, or the tmp folder without separator for an empty name.
CString GetTempFile(const char* name);
/// The backup folder, with a trailing "/".
CString GetBackupFolder();

/// The folder (UTF-8) the rules above chose for the user folder when
/// Windows-1252 cannot hold its name; "" when the user folder is usable.
/// Nothing is then created, and the program refuses to start.
std::string GetUnusableProgramFolder();

/// For a run that writes nothing (the check of an installation), before
/// the user folder's first use: it is chosen by the rules above, but neither
/// it nor its subfolders are created.
void LeaveUserFolderUnmade();

/// Whether the running program is one the build made and runs where the
/// build put it (the program in shell/, a test, tool or benchmark program).
/// Only such a program may use the build and source trees (modules, the
/// scanning program, shipped files); an installed one uses only what lies
/// beside it and in its install folder, even on the machine that built it.
bool RunsFromBuildTree();
/// The rule of RunsFromBuildTree: \p programFolder (the program's canonical
/// folder) is one where the build in \p buildFolder puts its programs:
/// "shell", "bench", or a folder of "tests" or "tools". Both without a
/// trailing "/".
bool IsBuildTreeProgramFolder(const std::string& programFolder, const std::string& buildFolder);

/// Fixes both roots (start-up options and tests). An empty or null text
/// keeps the rule above for that root. Creates the user folder's subfolders.
void SetProgramFolders(const char* userFolder, const char* installFolder);
