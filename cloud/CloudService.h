#pragma once
// CCloudService: the process-wide service of the optional cloud drive. It
// holds the drive account (use the drive, user, password), the record types
// whose data live on the drive, their synchronised tables, the drive client
// with its live-sync socket and the drive files that answered "missing" in
// this run. It connects (login with the user's choice to retry, to start
// offline or to cancel), lets the user edit and store the account, copies all
// cloud data and files to the local disk, and gives this run the client id
// that marks its own changes on the live-sync channel.
//
// The account is stored in local.ini (computer section, key "clouddrive") as
// {"enabled","user","password"} where "password" stays empty: the password
// itself lives in the user's secret store (service "clouddrive", key: user).
//
// The synchronised records and tables belong to the table module; the
// service reaches them only through the two interfaces below, which that
// module implements (its VarData3 types and its XTableArray).
#include <memory>
#include <vector>

#include "cloud/DriveClient.h"
#include "platform/MutexArray.h"

class CWnd;
class XJsonValue;
class XProgress;

/// What the service needs of one synchronised record type.
class ICloudRecordType {
public:
    virtual ~ICloudRecordType() = default;
    /// Copies the local records to the drive when the drive's table holds
    /// none yet (a data file's first copy). False when the drive does not
    /// hold them afterwards: the local records must then stay.
    virtual bool UploadFirstCopy(XProgress* dialog) = 0;
    /// Deletes this type's local store file.
    virtual void ClearLocal() = 0;
    /// Copies the cloud table into the local store, showing progress in
    /// \p dialog; false when it did not finish.
    virtual bool DownloadToLocal(XProgress* dialog) = 0;
    /// Rebuilds the next record id of the local store.
    virtual bool RebuildNextId() = 0;
};

/// What the service needs of its list of synchronised tables.
class ICloudTables {
public:
    virtual ~ICloudTables() = default;
    /// Deletes every table.
    virtual void RemoveAll() = 0;
    /// Makes the table of \p type and appends it.
    virtual void AddTableFor(ICloudRecordType& type) = 0;
    /// Loads every table (caches, then the server's status); false on failure.
    virtual bool LoadAll() = 0;
    /// Applies one live-sync change; false when nothing took it.
    virtual bool ApplyChange(const XJsonValue& change) = 0;
    /// Writes the cache file of every loaded table; false when one failed.
    virtual bool WriteCaches() = 0;
};

class CCloudService {
public:
    CCloudService();
    ~CCloudService();
    CCloudService(const CCloudService&) = delete;
    CCloudService& operator=(const CCloudService&) = delete;

    /// Registers a record type (owned).
    void AddRecordType(std::unique_ptr<ICloudRecordType> type);
    int GetRecordTypeCount() const { return int(m_types.size()); }
    /// The table list of the table module (owned); null until one is set.
    void SetTables(std::unique_ptr<ICloudTables> tables);
    ICloudTables* GetTables() { return m_tables.get(); }
    CDriveClient& GetClient() { return m_client; }

    /// Connects to the drive and loads the tables. False when the drive is
    /// not enabled, the user cancelled, or the tables could not be loaded.
    bool Connect();
    /// The user's decision after a failed login; true: try again (or go on
    /// offline).
    bool AskRetry();
    /// The settings dialog over \p parent; true when the user changed something.
    bool EditSettings(CWnd* parent);
    /// Stores the account (local.ini and the secret store); true.
    bool SaveSettings(CWnd* parent);
    /// Reads the stored account; false when there is none.
    bool LoadSettings();
    /// Copies all cloud data and files to this computer under a progress
    /// dialog; true when it ran to its end.
    bool SyncAll(CWnd* parent);
    /// Empties the tables, resets the client, empties the missing-file list.
    void Reset();

    bool AddMissingFile(const CString& path);
    bool IsMissingFile(const CString& path);

    bool m_enabled = false;
    CString m_user;
    CString m_password;

    std::vector<std::unique_ptr<ICloudRecordType>> m_types;

private:
    std::unique_ptr<ICloudTables> m_tables;
    CDriveClient m_client;
    MutexArrayT<CString> m_missingFiles;
};

/// The service, made on first use.
CCloudService& GetCloudService();
/// True when the service was made (it is not made to answer).
bool HasCloudService();
/// Ends the service (its socket stops); the next GetCloudService makes a new one.
void DestroyCloudService();
ICloudTables* GetCloudTables();
/// This run's client id: "<computer>.<tick count modulo 10000>".
CString GetCloudClientId();
bool AddMissingCloudFile(const CString& path);
bool IsMissingCloudFile(const CString& path);
/// The job of SyncAll on the progress dialog's worker: 1 when it ran to its end.
int CloudSyncAllWorker(void* service, XProgress* dialog);
/// The place of drive file \p name on this computer: the folder "files"
/// in the program folder (the folder itself for an empty name).
CString CloudDriveFilePath(const CString& name);

/// The cloud drive option (options page): the settings dialog; a changed
/// account is stored and, when enabled, connected; after a connection the
/// user is offered to copy everything to this computer.
void RunCloudDriveOption(CWnd* parent);
/// Puts the cloud module into the main window (status bar, live sync,
/// online state, exit work, the option's image) and reads the stored
/// account; a drive that is switched on is connected once the window runs.
/// Call before the main window is created.
void InstallCloudFrameServices();
/// Milliseconds between the bar's checks of the drive (30 000).
extern int g_cloudPollMs;
