#pragma once
// "/modules" checks an installation: every module is loaded as its first
// use would load it, and the program ends before any window. Standard
// output names the file each module came from ("tarvelio-pdf.so: <path>",
// "-" for one that cannot be loaded), the scanning program
// ("tarvelio-scan: <path>") and the folder of the shipped files
// ("share: <folder>"). A module that cannot be loaded is told with the
// user's message, written to standard error instead of a window.

/// Loads every module and names where it came from, as above. False when
/// a module or the scanning program is missing.
bool CheckProgramModules();
