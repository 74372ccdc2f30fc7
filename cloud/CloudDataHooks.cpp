#include "cloud/CloudDataHooks.h"

#include "cloud/CloudFileQueue.h"
#include "cloud/CloudService.h"
#include "cloud/CloudSettings.h"
#include "cloud/DriveClient.h"
#include "cloud/SqlClient.h"
#include "cloud/SqlTable.h"
#include "cloud/VarData3.h"
#include "cloud/XTable.h"
#include "foundation/Translate.h"
#include "resources/resource.h"
#include "store/VarBase.h"

namespace {

/// A synchronised record type, held as its prototype.
class VarData3RecordType : public ICloudRecordType {
public:
    explicit VarData3RecordType(std::unique_ptr<VarData3> prototype) : m_prototype(std::move(prototype)) {}
    bool UploadFirstCopy(XProgress* dialog) override
    {
        VarData3& record = *m_prototype;
        if (!record.IsCloudMode())
            return true;
        XTable& table = record.GetTable();
        if (!table.Refresh(true))
            return false;   // whether the drive holds the records is unknown
        if (table.GetItemCount() > 0)
            return true;
        CloudTableInfo local;
        record.GetLocalStats(local);
        if (local.rows == 0)
            return true;
        record.UploadLocal(dialog);
        return table.Refresh(true) && table.GetItemCount() >= local.rows;
    }
    void ClearLocal() override { m_prototype->ClearLocal(); }
    bool DownloadToLocal(XProgress* dialog) override { return m_prototype->DownloadToLocal(dialog); }
    bool RebuildNextId() override { return m_prototype->GetStore()->RebuildNextId(); }
    VarData3& Prototype() { return *m_prototype; }

private:
    std::unique_ptr<VarData3> m_prototype;
};

/// The service's table list.
class XCloudTables : public ICloudTables {
public:
    void RemoveAll() override { m_tables.RemoveAll(); }
    void AddTableFor(ICloudRecordType& type) override
    {
        if (auto* record = dynamic_cast<VarData3RecordType*>(&type))
            m_tables.Add(std::unique_ptr<XTable>(record->Prototype().CreateTable()));
    }
    bool LoadAll() override { return m_tables.LoadAll(); }
    bool ApplyChange(const XJsonValue& change) override { return m_tables.ApplyChange(change); }
    bool WriteCaches() override { return m_tables.WriteCaches(); }
    XTableArray& Tables() { return m_tables; }

private:
    XTableArray m_tables;
};

/// The tables' requests, answered by the service's drive client.
class DriveClientRequests : public XDriveRequests {
public:
    bool IsOffline() const override { return !HasCloudService() || Client().m_offline; }
    bool QueryItems(const char* table, XJsonValue& query, int pageSize, const char* fields) override
    {
        return Client().QueryItems(table, query, pageSize, fields ? fields : "");
    }
    bool GetItem(const char* table, uint32_t id, XJsonValue& result) override { return Client().GetItem(table, id, result); }
    bool InsertItems(const char* table, XJsonValue& items) override { return Client().InsertItems(table, items); }
    bool UpdateItems(const char* table, XJsonValue& items) override { return Client().UpdateItems(table, items); }
    bool DeleteItems(const char* table, XJsonValue& ids) override { return Client().DeleteItems(table, ids); }
    bool DeleteItem(const char* path) override { return Client().DeleteItem(path); }
    bool CreateTables(XJsonValue& definitions) override { return Client().CreateTables(definitions); }
    void WriteLog(const CString& text) override { Client().WriteLog(text); }

private:
    static CDriveClient& Client() { return GetCloudService().GetClient(); }
};

/// The records' view of the service.
class ServiceContext : public VarData3Context {
public:
    bool IsCloudEnabled() const override { return HasCloudService() && GetCloudService().m_enabled; }
    XTableArray& GetTables() override
    {
        if (auto* tables = dynamic_cast<XCloudTables*>(GetCloudService().GetTables()))
            return tables->Tables();
        static XTableArray none;
        return none;
    }
    bool IsLiveSyncCurrent() const override
    {
        return HasCloudService() && GetCloudService().GetClient().IsOnline()
               && GetCloudService().GetClient().GetLiveSocket().IsRunning();
    }
};

DriveClientRequests g_requests;
ServiceContext g_context;

int CheckAccount(const CString& user, const CString& md5, CString* error)
{
    // The login sends the password's digest: an address without TLS is refused.
    if (const CString url = GetSqlLoginUrl(); !HasSecureScheme(url, "https://")) {
        if (error)
            *error = LoadStringId(IDS_CLOUD_UNSICHER) + XJsonValue(url).ToString();
        return 3;
    }
    CSqlClient& client = GetSqlClient();
    CSqlItem row;
    if (client.Login(user, md5, row))
        return row.GetSperren() != 0 ? 1 : 0;
    if (client.status == SQLST_UNKNOWN_USER || client.status == SQLST_WRONG_PASSWORD)
        return 2;
    if (error) {
        // An answer that broke off was no answer; so was a reply without a
        // result the client reads (the status line alone, a page of a
        // proxy), which has no message of its own.
        *error = client.noWholeAnswerFrom.IsEmpty() ? client.FormatError(true) : CString();
        if (error->IsEmpty())
            *error = CloudNoAnswerMessage(client.noWholeAnswerFrom.IsEmpty() ? client.GetConnection().GetHost()
                                                                            : client.noWholeAnswerFrom);
    }
    return 3;
}

}  // namespace

std::unique_ptr<ICloudRecordType> MakeCloudRecordType(std::unique_ptr<VarData3> prototype)
{
    return std::make_unique<VarData3RecordType>(std::move(prototype));
}

void InstallCloudDataHooks()
{
    CloudLegacyHooks hooks;
    hooks.isClientOffline = [] { return GetSqlClient().offline; };
    hooks.isClientOnline = [] { return GetSqlClient().loggedIn; };
    hooks.tableNames = [] {
        std::vector<CSqlTable*> all;
        GetSqlTableRegistry().GetAll(all);
        CStringArray names;
        for (const CSqlTable* table : all)
            names.Add(table->name);
        return names;
    };
    hooks.writeTableCache = [](const CString& name) { return GetSqlTableRegistry().Get(name).WriteCache(); };
    hooks.stopFileQueue = [] { InitCloudFileQueue().StopAndWait(); };
    hooks.checkAccount = &CheckAccount;
    SetCloudLegacyHooks(std::move(hooks));
    SetSqlCacheWriter([] { return GetCloudSettings().WriteTableCaches(); });

    CCloudService& service = GetCloudService();
    if (!dynamic_cast<XCloudTables*>(service.GetTables()))
        service.SetTables(std::make_unique<XCloudTables>());
    SetDriveRequests(&g_requests);
    SetVarData3Context(&g_context);
}
