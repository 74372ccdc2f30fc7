#pragma once
// CCloudSettings: the settings of the older cloud connection (account user,
// password, the switch that puts the older cloud in use) and the exit work
// of the cloud module: stop the cloud file queue, then write the caches of
// the older cloud tables.
//
// The user name is stored scrambled in data.ini ("clouduser"), the switch as
// "usecloud"; the password goes to the user's secret store (service
// "cloud", key: the user name), never into data.ini.
//
// The older client, its tables and the file queue belong to the table
// module, which reaches this file through CloudLegacyHooks.
#include <cstdint>
#include <functional>

#include "platform/Arrays.h"
#include "platform/CString.h"

/// What the exit work and the account test need of the older cloud client,
/// its table registry and its file queue. Members left empty do nothing.
struct CloudLegacyHooks {
    /// Makes the older client exist; true when it is offline.
    std::function<bool()> isClientOffline;
    /// True while the older client is online (the window's "Online" sign).
    std::function<bool()> isClientOnline;
    /// The names of every registered table.
    std::function<CStringArray()> tableNames;
    /// Writes the cache of table \p name; false on failure.
    std::function<bool(const CString& name)> writeTableCache;
    /// Stops the cloud file queue, waiting a bounded time.
    std::function<void()> stopFileQueue;
    /// Tests an account with the older client's login (the password's MD5
    /// as lower-case hex): 0 accepted, 1 accepted but locked ("sperren"),
    /// 2 user or password rejected, 3 any other failure with \p error.
    std::function<int(const CString& user, const CString& md5, CString* error)> checkAccount;
};
void SetCloudLegacyHooks(CloudLegacyHooks hooks);
const CloudLegacyHooks& GetCloudLegacyHooks();

class CCloudSettings {
public:
    /// Writes user, password and switch (data.ini, or iniPath when set;
    /// the password into the secret store).
    void Save();
    /// Reads them back; a password an older version left in data.ini moves
    /// to the secret store.
    void Load();
    /// Writes the caches of the older cloud tables (not "files") in name
    /// order when the older cloud is in use, online and caches are on;
    /// false at the first table that could not be written.
    bool WriteTableCaches();

    CPtrArray list;
    CString iniPath;
    CString user;
    CString password;
    int32_t useCloud = 0;
    int32_t cachesEnabled = 0;
};

/// The instance; made by InitCloudSessionGlobals on first use.
CCloudSettings& GetCloudSettings();
/// Makes the instance with its initial values (when there is none yet).
void InitCloudSessionGlobals();
/// The exit work: the file queue stopped, then the table caches written.
void CloudExitWork();
