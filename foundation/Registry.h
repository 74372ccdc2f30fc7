#pragma once
// Registry values addressed by a key path such as
// "HKEY_CURRENT_USER/Software/Pelmarot/Tarvelio10/Tarvelio10". This system
// has no registry: the user's part lives in an ini file of the user
// ($XDG_CONFIG_HOME/Pelmarot/registry.ini, else ~/.config/Pelmarot/...),
// one section per key below the root ("Software\Pelmarot\..."), and the
// machine's part in a read-only file (Pelmarot/registry.ini in the first
// folder of $XDG_CONFIG_DIRS, else in /etc/xdg). Key
// and value names are compared ignoring case, like the registry's.
#include <string>

#include "platform/CString.h"

/// The value's text. The first part "HKEY_CURRENT_USER" (ignoring case)
/// reads the user's store, any other the machine's; empty parts after the
/// second are skipped. "" when the path has fewer than two parts, the key or
/// the value does not exist, or the value is longer than 4095 bytes.
CString ReadRegistryString(const char* keyPath, const char* valueName);

/// Writes the value under the user's store, creating the keys below the
/// second part, which must exist already ("Software" always does). False
/// when the path has fewer than two parts, the root is not
/// "HKEY_CURRENT_USER", the second part does not exist, a name or the text
/// cannot be stored (line breaks, "[" or "]" in a key, "=" in a name), the
/// file cannot be written, or the run writes nothing.
bool WriteRegistryString(const char* keyPath, const char* valueName, const char* text);

/// For a run that writes nothing (the check of an installation): the
/// user's store is still read, but WriteRegistryString gives false.
void LeaveRegistryUnwritten();

/// The user's config folder (UTF-8) when Windows-1252 cannot hold its name;
/// "" when it is usable. The user's store is then never written.
std::string GetUnusableConfigFolder();

/// Points the two stores at other files (tests); an empty or null text
/// restores that store's default.
void SetRegistryFiles(const char* userFile, const char* machineFile);
