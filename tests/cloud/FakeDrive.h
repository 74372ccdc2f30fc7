#pragma once
// An in-memory cloud drive for the table tests: the drive client's requests
// answered from tables of JSON items, as the drive's REST interface answers
// them (ids and stamps given by the server, "now" as its clock, queries by
// "stamp" not before a time, paging, deletes that answer the deleted ids).
#include "cloud/VarData3.h"
#include "cloud/XTable.h"

#include <map>
#include <string>
#include <vector>

class FakeDrive : public XDriveRequests {
public:
    FakeDrive() { SetDriveRequests(this); }
    ~FakeDrive() override { SetDriveRequests(nullptr); }

    bool IsOffline() const override { return offline; }

    /// Every page of the query in one result, as the drive client reads them.
    bool QueryItems(const char* table, XJsonValue& query, int pageSize, const char* fields) override
    {
        ++requests;
        XJsonValue result;
        for (;;) {
            XJsonValue page = query;
            const int have = result.GetMember("items").GetCount();
            const int found = Answer(table, page, have, pageSize, fields);
            ++pages;
            const int count = page.GetMember("items").GetCount();
            if (result.GetCount() == 0)
                result = page;
            else
                for (int i = 0; i < count; ++i)
                    result.GetMember("items").Append(page.GetMember("items").GetAt(i));
            if (pageSize <= 0 || count == 0 || have + count >= found)
                break;
        }
        query = result;
        return true;
    }
    bool GetItem(const char* table, uint32_t id, XJsonValue& result) override
    {
        ++requests;
        const int at = Find(table, id);
        if (at < 0)
            return false;
        result = data[table][at];
        return true;
    }
    bool InsertItems(const char* table, XJsonValue& items) override
    {
        ++requests;
        if (refuse)
            return false;
        for (int i = 0; i < items.GetCount(); ++i) {
            XJsonValue& item = items.GetAt(i);
            item.GetMember("id").IsInvalid() ? (void)item.SetMemberInt("id", ++nextId)
                                             : item.GetMember("id").SetInt(++nextId);
            SetServerStamp(item);
            XJsonValue stored = item;
            stored.SetName("");
            data[table].push_back(stored);
        }
        return true;
    }
    bool UpdateItems(const char* table, XJsonValue& items) override
    {
        ++requests;
        lastSent = items;
        if (refuse)
            return false;
        for (int i = 0; i < items.GetCount(); ++i) {
            XJsonValue& item = items.GetAt(i);
            SetServerStamp(item);
            const int at = Find(table, static_cast<uint32_t>(item.GetMember("id").GetInt()));
            if (at >= 0)
                data[table][at].MergeMembers(item);
        }
        return true;
    }
    bool DeleteItems(const char* table, XJsonValue& ids) override
    {
        ++requests;
        XJsonValue deleted;
        deleted.MakeContainer(JSON_ARRAY);
        for (int i = 0; i < ids.GetCount(); ++i) {
            const int at = Find(table, static_cast<uint32_t>(ids.GetAt(i).GetInt()));
            if (at >= 0) {
                deleted.AppendInt(ids.GetAt(i).GetInt());
                data[table].erase(data[table].begin() + at);
            }
        }
        ids = deleted;
        return true;
    }
    bool DeleteItem(const char* path) override
    {
        ++requests;
        data[path].clear();
        return true;
    }
    bool CreateTables(XJsonValue& definitions) override
    {
        ++requests;
        sentDefinitions = definitions;
        XJsonValue answer;
        answer.MakeContainer(JSON_OBJECT);
        for (int i = 0; i < definitions.GetCount(); ++i) {
            const std::string name = definitions.GetAt(i).GetName().GetString();
            XJsonValue status;
            status.SetMemberInt("rows", static_cast<int>(data[name].size()));
            status.SetMemberString("size", "1234");
            status.SetMemberString("time", now.c_str());
            status.SetMemberInt("next", nextId + 1);
            XJsonValue table;
            table.SetMember("status", status);
            answer.SetMember(name.c_str(), table);
        }
        definitions = answer;
        return true;
    }
    void WriteLog(const CString& text) override { log.push_back(text.GetString()); }

    /// Adds an item on the server side (as another computer would).
    int Add(const char* table, XJsonValue item)
    {
        item.SetMemberInt("id", ++nextId);
        item.SetMemberString("stamp", now.c_str());
        data[table].push_back(item);
        return nextId;
    }
    int Find(const std::string& table, uint32_t id)
    {
        auto& items = data[table];
        for (size_t i = 0; i < items.size(); ++i)
            if (static_cast<uint32_t>(items[i].GetMember("id").GetInt()) == id)
                return static_cast<int>(i);
        return -1;
    }

    bool offline = false;
    bool refuse = false;
    int requests = 0;
    int pages = 0;
    int nextId = 100;
    std::string now = "2026-12-14 09:00:00";
    std::map<std::string, std::vector<XJsonValue>> data;
    XJsonValue sentDefinitions;
    XJsonValue lastSent;
    std::vector<std::string> queries;   ///< every query as sent
    std::vector<std::string> log;

private:
    void SetServerStamp(XJsonValue& item)
    {
        if (item.HasMember("stamp"))
            item.GetMember("stamp").SetString(now.c_str());
    }
    int Answer(const std::string& table, XJsonValue& query, int offset, int count, const char* fields)
    {
        queries.push_back(query.ToJson().GetString());
        const CString since = query.GetMember("q").GetMember("stamp").GetMember("gte").GetText();
        XJsonValue items;
        items.MakeContainer(JSON_ARRAY);
        int found = 0;
        for (const XJsonValue& item : data[table]) {
            if (!since.IsEmpty() && item.GetMember("stamp").GetText() < since)
                continue;
            ++found;
            if (found <= offset || (count > 0 && items.GetCount() >= count))
                continue;
            if (fields && std::string(fields) == "id") {
                XJsonValue id;
                id.SetMemberInt("id", item.GetMember("id").GetInt());
                items.Append(id);
            } else {
                items.Append(item);
            }
        }
        query.Clear();
        query.SetMemberString("now", now.c_str());
        query.SetMemberInt("rows", static_cast<int>(data[table].size()));
        query.SetMember("items", items);
        return found;
    }
};

/// The service's side for records: cloud on or off, and the table list.
class FakeCloudContext : public VarData3Context {
public:
    FakeCloudContext() { SetVarData3Context(this); }
    ~FakeCloudContext() override { SetVarData3Context(nullptr); }
    bool IsCloudEnabled() const override { return enabled; }
    XTableArray& GetTables() override { return tables; }
    bool IsLiveSyncCurrent() const override { return liveCurrent; }

    bool enabled = true;
    bool liveCurrent = false;
    XTableArray tables;
};
