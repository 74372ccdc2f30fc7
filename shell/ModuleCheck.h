#pragma once
// "/modules" checks an installation: every module is loaded as its first
// use would load it, and the program ends before any window, having
// written nothing (Ctarvel2App::InitInstance sees to that). Standard
// output names the file each module came from ("tarvelio-pdf.so: <path>",
// "-" for one that cannot be loaded), the scanning program
// ("tarvelio-scan: <path>") and the folder of the shipped files
// ("share: <folder>", an installation's share/tarvelio also where it is
// missing). A module that cannot be loaded, a missing scanning program and
// a file of that folder the program reads but cannot find there are told
// with the user's message, written to standard error instead of a window.

/// Loads every module and names where it came from, as above. False when
/// a module, the scanning program or a shipped file is missing.
bool CheckProgramModules();
