#pragma once
// The user's secret store: passwords and tokens of mail, online banking,
// update and cloud accounts. A secret goes to the desktop's secret service
// (QtKeychain) when one answers; otherwise to a file only the user may read
// (mode 0600), "$XDG_CONFIG_HOME/Pelmarot/secrets.ini" (else
// ~/.config/Pelmarot). Never into data.ini, a data file, a package, a backup
// or a log: those are copied and sent around.
//
// A secret is addressed by a service ("mail", "banking", ...) and a key
// within it (an account or address). Texts are Windows-1252 like the rest of
// the program; the stores hold UTF-8.
#include "platform/CString.h"

/// The stored secret; "" when there is none (or no store could be read).
CString ReadSecret(const char* service, const CString& key);
/// Stores \p secret, replacing an older one. An empty secret deletes it.
/// False when neither the secret service nor the file took it.
bool WriteSecret(const char* service, const CString& key, const CString& secret);
/// Removes the secret from both stores. False when the file could not be
/// rewritten.
bool DeleteSecret(const char* service, const CString& key);

/// The fallback file (UTF-8 path). For tests and the report of a fault.
std::string GetSecretFilePath();
/// True when a desktop secret service may be asked: a session bus is named
/// in the environment or lies in the runtime folder.
bool SecretServiceReachable();
