#include "cloud/VarData3.h"

#include "dialogs/HtmlTextCtrl.h"
#include "dialogs/XProgress.h"
#include "foundation/ComputerName.h"
#include "foundation/CredentialCipher.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"
#include "store/VarArchiv.h"
#include "store/VarBase.h"
#include "platform/TestDriver.h"
#include "resources/resource.h"
#include "tests/cloud/FakeDrive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

/// A record type kept in the cloud table "kunden" or in a store of its own.
class KundeRecord : public VarData3 {
public:
    explicit KundeRecord(CVarBase* store) : m_store(store) { tableName = "kunden"; }
    void Init() override
    {
        VarData3::Init();
        name.Empty();
        ort.Empty();
        umsatz = 0;
    }
    void Serialize(CVarArchiv& ar) override
    {
        VarData3::Serialize(ar);
        ar.ExchangeString(name);
        ar.ExchangeString(ort);
        ar.ExchangeInt(umsatz);
    }
    CVarBase* GetStore() const override { return m_store; }
    bool FromJson(const XJsonValue& object) override
    {
        VarData3::FromJson(object);
        name = object.GetMember("name").GetText();
        ort = object.GetMember("ort").GetText();
        umsatz = object.GetMember("umsatz").GetInt();
        return true;
    }
    bool ToJson(XJsonValue& object) const override
    {
        VarData3::ToJson(object);
        object.SetMemberString("name", name);
        object.SetMemberString("ort", ort);
        object.SetMemberInt("umsatz", umsatz);
        return true;
    }

    CString name;
    CString ort;
    int32_t umsatz = 0;

private:
    CVarBase* m_store;
};

class VarData3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeleteFileQuiet(m_path);
        KundeRecord prototype(&m_store);
        m_context.tables.Add(std::unique_ptr<XTable>(prototype.CreateTable()));
    }
    void TearDown() override
    {
        m_store.Close();
        DeleteFileQuiet(m_path);
        DeleteFileQuiet(GetDataFile("kunden.bson"));
    }
    KundeRecord Make(const char* name, const char* ort, int umsatz)
    {
        KundeRecord r(&m_store);
        r.name = name;
        r.ort = ort;
        r.umsatz = umsatz;
        return r;
    }
    /// Every record of the store, as "id name ort umsatz" lines.
    std::vector<std::string> Stored()
    {
        std::vector<std::string> out;
        KundeRecord r(&m_store);
        while (r.ReadNextLocal()) {
            CString line;
            line.Format("%u %s %s %d", r.GetId(), r.name.GetString(), r.ort.GetString(), r.umsatz);
            out.push_back(line.GetString());
        }
        return out;
    }
    /// The same of the server's items.
    std::vector<std::string> OnServer()
    {
        std::vector<std::string> out;
        for (const XJsonValue& item : m_drive.data["kunden"]) {
            CString line;
            line.Format("%d %s %s %d", item.GetMember("id").GetInt(), item.GetMember("name").GetText().GetString(),
                        item.GetMember("ort").GetText().GetString(), item.GetMember("umsatz").GetInt());
            out.push_back(line.GetString());
        }
        return out;
    }

    CString m_path = GetDataFile("kunden-test.vdt");
    CVarBase m_store{m_path};
    FakeDrive m_drive;
    FakeCloudContext m_context;
};

}  // namespace

// The uuid: time, three characters of the computer's hash, the process id
// and a counter that grows by one.
TEST(VarData3Uuid, LayoutAndCounter)
{
    VarData3 record;
    const CString a = record.NewUuid();
    const CString b = record.NewUuid();
    ASSERT_EQ(a.GetLength(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(a.GetAt(i))) || (a.GetAt(i) >= 'a' && a.GetAt(i) <= 'f')) << a.GetString();
    // The hash is taken once per process, under the name of that moment: the
    // computer's, or "TESTPC" when a test in its test folders made the first uuid.
    auto middle = [](const CString& name) {
        const CString hash = Md5Hex(name);
        CString text;
        text.Format("%02x%02x%02x%04x", hash.GetAt(0), hash.GetAt(1), hash.GetAt(2), getpid() & 0xFFFF);
        return text;
    };
    EXPECT_TRUE(a.Mid(8, 10) == middle(GetComputerNameCached()) || a.Mid(8, 10) == middle("TESTPC")) << a.GetString();
    const long counterA = strtol(a.Mid(18), nullptr, 16), counterB = strtol(b.Mid(18), nullptr, 16);
    EXPECT_GE(counterA, 0x100000);
    EXPECT_EQ(counterB, counterA == 0xFFFFFF ? 0x100000 : counterA + 1);
}

TEST(VarData3Fields, TypeNames)
{
    XJsonValue form;
    ASSERT_TRUE(form.Parse(R"({"ID":1,"n":2,"Stamp_x":"a","t":"b","b":true,"m":1.50,"x":null,"a":[],"o":{}})"));
    const char* want[] = {"id", "int", "timestamp", "text", "int", "int", "text", "text", "text"};
    VarData3 record;
    for (int i = 0; i < form.GetCount(); ++i)
        EXPECT_EQ(record.GetFieldType(form.GetAt(i)), want[i]) << form.GetAt(i).GetName().GetString();
}

TEST(VarData3Filter, Conditions)
{
    XJsonValue item;
    ASSERT_TRUE(item.Parse(R"({"n":5,"t":"Bonn","m":1.50})"));
    struct Case { const char* filter; bool match; };
    const Case cases[] = {
        {R"({})", true},                                        // no condition
        {R"({"n":{"op":0,"value":5}})", true},
        {R"({"n":{"op":1,"value":6},"t":{"op":5,"value":"Ulm"}})", true},
        {R"({"n":{"op":2,"value":5}})", false},
        {R"({"n":{"op":3,"value":5}})", true},
        {R"({"n":{"op":4,"value":6}})", false},
        {R"({"m":{"op":2,"value":1.49}})", true},               // amounts in hundredths
        {R"({"n":{"op":"0","value":5}})", true},                 // op as text
        {R"({"fehlt":{"op":5,"value":1}})", false},              // member missing
        {R"({"n":{"op":9,"value":5}})", false},                  // unknown op
    };
    for (const Case& c : cases) {
        XJsonValue filter;
        ASSERT_TRUE(filter.Parse(c.filter)) << c.filter;
        EXPECT_EQ(VarData3::MatchesFilter(filter, item), c.match) << c.filter;
    }
}

// With the cloud drive off the records live in their store: written, read
// back without stamp and uuid, iterated whatever the filter, deleted.
TEST_F(VarData3Test, LocalModeRoundTrip)
{
    m_context.enabled = false;
    KundeRecord a = Make("Otto", "Bonn", 100);
    ASSERT_TRUE(a.Insert());
    KundeRecord b = Make("Anna", "Köln", 250);
    ASSERT_TRUE(b.QueueInsert());
    EXPECT_EQ(a.insertedIds, (std::vector<uint32_t>{a.GetId()}));
    EXPECT_EQ(m_drive.requests, 0);

    KundeRecord r(&m_store);
    ASSERT_TRUE(r.Load(a.GetId()));
    EXPECT_EQ(r.name, "Otto");
    EXPECT_EQ(r.umsatz, 100);
    EXPECT_TRUE(r.uuid.IsEmpty());
    EXPECT_TRUE(r.stamp.IsEmpty());
    r.ort = "Kiel";
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(r.uuid.GetLength(), 24);

    XJsonValue filter;
    ASSERT_TRUE(filter.Parse(R"({"name":{"op":0,"value":"niemand"}})"));
    KundeRecord it(&m_store);
    int seen = 0;
    while (it.ReadNextMatching(filter))
        ++seen;
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(Stored(), (std::vector<std::string>{std::to_string(a.GetId()) + " Otto Kiel 100",
                                                  std::to_string(b.GetId()) + " Anna Köln 250"}));
    CloudTableInfo info;
    ASSERT_TRUE(r.GetLocalStats(info));
    EXPECT_EQ(info.rows, 2);
    EXPECT_EQ(info.size, 2 * 256);
    EXPECT_EQ(info.next, static_cast<int32_t>(b.GetId() + 1));

    ASSERT_TRUE(r.Delete());
    EXPECT_EQ(Stored().size(), 1u);
    KundeRecord none(&m_store);
    EXPECT_FALSE(none.Delete());   // no id
}

// With the cloud drive on the same operations go to the table: the server
// gives ids and stamps, loads read the cloud form back, saves with only the
// changed members send just those, and the copy to the store keeps the ids.
TEST_F(VarData3Test, CloudModeRoundTrip)
{
    ASSERT_TRUE(m_context.tables.LoadAll());
    KundeRecord a = Make("Otto", "Bonn", 100);
    ASSERT_TRUE(a.Insert());
    EXPECT_EQ(a.GetId(), 101u);
    EXPECT_EQ(a.stamp.Format(), "2026-12-14 09:00:00");   // the server's time
    ASSERT_EQ(m_drive.data["kunden"].size(), 1u);
    EXPECT_EQ(m_drive.data["kunden"][0].GetMember("_uuid").GetText(), a.uuid);

    KundeRecord r(&m_store);
    ASSERT_TRUE(r.LoadFresh(101));
    EXPECT_EQ(r.name, "Otto");
    EXPECT_EQ(r.uuid, a.uuid);
    r.changedOnly = true;
    r.ort = "Kiel";
    ASSERT_TRUE(r.Save());
    EXPECT_FALSE(m_drive.lastSent.GetAt(0).HasMember("name"));
    EXPECT_EQ(m_drive.lastSent.GetAt(0).GetMember("ort").GetText(), "Kiel");

    // The 250th queued insert sends the batch; the 251st queued delete too.
    KundeRecord batch(&m_store);
    for (int i = 0; i < 249; ++i) {
        batch.name.Format("K%d", i);
        ASSERT_TRUE(batch.QueueInsert());
    }
    EXPECT_EQ(m_drive.data["kunden"].size(), 1u);
    ASSERT_TRUE(batch.QueueInsert());
    EXPECT_EQ(m_drive.data["kunden"].size(), 251u);
    EXPECT_EQ(batch.insertedIds.size(), 250u);
    EXPECT_EQ(m_context.tables.Find("kunden").GetItemCount(), 251);
    for (int i = 0; i < 250; ++i) {
        batch.SetId(batch.insertedIds[i]);
        ASSERT_TRUE(batch.QueueDelete());
    }
    EXPECT_EQ(m_drive.data["kunden"].size(), 251u);
    batch.SetId(101);
    ASSERT_TRUE(batch.QueueDelete());
    EXPECT_TRUE(m_drive.data["kunden"].empty());

    // Copy the table into the store: same records, same ids.
    m_drive.Add("kunden", [] { XJsonValue v; v.SetMemberString("name", "Anna"); v.SetMemberString("ort", "Ulm"); v.SetMemberInt("umsatz", 7); return v; }());
    m_drive.Add("kunden", [] { XJsonValue v; v.SetMemberString("name", "Berta"); v.SetMemberString("ort", "Hof"); v.SetMemberInt("umsatz", 9); return v; }());
    KundeRecord copier(&m_store);
    ASSERT_TRUE(copier.DownloadToLocal(nullptr));
    EXPECT_EQ(Stored(), OnServer());

    // Reading through the table with a filter.
    XJsonValue filter;
    ASSERT_TRUE(filter.Parse(R"({"umsatz":{"op":2,"value":8}})"));
    KundeRecord it(&m_store);
    ASSERT_TRUE(it.ReadNextMatching(filter));
    EXPECT_EQ(it.name, "Berta");
    EXPECT_FALSE(it.ReadNextMatching(filter));
    EXPECT_EQ(it.cursor, -1);

    // Offline every cloud write fails and the server stays as it was.
    m_drive.offline = true;
    KundeRecord late = Make("Spät", "Nirgends", 1);
    EXPECT_FALSE(late.Insert());
    EXPECT_EQ(m_drive.data["kunden"].size(), 2u);
}

// The store's records uploaded into an empty table: the server then holds them all.
TEST_F(VarData3Test, UploadLocal)
{
    m_context.enabled = false;
    for (const char* name : {"Eins", "Zwei", "Drei"}) {
        KundeRecord r = Make(name, "Ort", 1);
        ASSERT_TRUE(r.Insert());
    }
    m_context.enabled = true;
    ASSERT_TRUE(m_context.tables.LoadAll());
    KundeRecord uploader(&m_store);
    ASSERT_TRUE(uploader.UploadLocal(nullptr));
    ASSERT_EQ(m_drive.data["kunden"].size(), 3u);
    EXPECT_EQ(m_drive.data["kunden"][2].GetMember("name").GetText(), "Drei");
    EXPECT_EQ(m_context.tables.Find("kunden").GetItemCount(), 3);
}

namespace {

/// A record that stops at its second item until the user has cancelled
/// the progress window, so the cancel falls between two known items.
class PausingKunde : public KundeRecord {
public:
    PausingKunde(CVarBase* store, XProgress*& progress) : KundeRecord(store), m_progress(progress) {}
    bool FromJson(const XJsonValue& object) override { Pause(); return KundeRecord::FromJson(object); }
    bool BeforeInsert() override { Pause(); return true; }

    std::atomic<bool> reached{false};
    bool pausing = false;

private:
    void Pause()
    {
        if (!pausing || ++m_calls != 2)
            return;
        reached = true;
        while (!m_progress->IsStopRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XProgress*& m_progress;
    int m_calls = 0;
};

struct CopyJob {
    PausingKunde* record;
    bool download;
    static int Run(void* data, XProgress* dlg)
    {
        auto* job = static_cast<CopyJob*>(data);
        return job->download ? job->record->DownloadToLocal(dlg) : job->record->UploadLocal(dlg);
    }
};

}  // namespace

// Copies in a progress window, cancelled by the user at the second item:
// the download keeps the records copied so far and the one read when the
// cancel was seen; the upload drops what it queued and sends only the
// record it was at.
TEST_F(VarData3Test, CopiesStopWhenCancelled)
{
    for (const char* name : {"Eins", "Zwei", "Drei", "Vier", "Fünf"})
        m_drive.Add("kunden", [&] { XJsonValue v; v.SetMemberString("name", name); return v; }());
    ASSERT_TRUE(m_context.tables.LoadAll());

    for (bool download : {true, false}) {
        if (!download) {   // upload the three stored records into an empty table
            ASSERT_TRUE(m_context.tables.Find("kunden").DeleteAll());
            m_drive.data["kunden"].clear();
        }
        XProgress progress(nullptr);
        XProgress* shown = &progress;
        PausingKunde record(&m_store, shown);
        record.pausing = true;
        CopyJob job{&record, download};
        TestDriver::PushDialogAnswer([&](CDialog& d) {
            ASSERT_TRUE(TestDriver::WaitUntil([&] { return record.reached.load(); }));
            EXPECT_STREQ(GetPlainWindowText(d.GetDlgItem(IDC_XPROGRESS_TEXT)).GetString(), "kunden");
            TestDriver::Click(d.GetDlgItem(IDCANCEL));
        });
        EXPECT_EQ(progress.RunModal(&CopyJob::Run, &job, "Cloud"), 1);
        if (download) {
            EXPECT_EQ(Stored(), (std::vector<std::string>{"101 Eins  0", "102 Zwei  0", "103 Drei  0"}));
        } else {
            ASSERT_EQ(m_drive.data["kunden"].size(), 1u);
            EXPECT_EQ(m_drive.data["kunden"][0].GetMember("name").GetText(), "Drei");
        }
    }
}

// Reading the records of chosen ids, ending a reading early, and a hook
// that refuses a write: the same in both modes.
TEST_F(VarData3Test, ChosenIdsEndReadAndRefusingHook)
{
    struct Refusing : KundeRecord {
        using KundeRecord::KundeRecord;
        bool BeforeSave() override { return false; }
    };
    ASSERT_TRUE(m_context.tables.LoadAll());
    for (bool cloud : {false, true}) {
        m_context.enabled = cloud;
        std::vector<uint32_t> ids;
        for (const char* name : {"A", "B", "C", "D"}) {
            KundeRecord r = Make(name, "", 0);
            ASSERT_TRUE(r.Insert()) << cloud;
            ids.push_back(r.GetId());
        }
        std::vector<uint32_t> wanted{ids[3], ids[1]};
        KundeRecord it(&m_store);
        std::string names;
        while (it.ReadNextOf(wanted))
            names += it.name.GetString();
        EXPECT_EQ(names, "BD") << cloud;

        int read = 0;
        while (it.ReadNext()) {
            ++read;
            it.EndRead();   // the next step ends the reading
        }
        EXPECT_EQ(read, 1) << cloud;
        EXPECT_TRUE(it.ReadNext()) << cloud;   // a new reading starts at the first
        it.EndRead();
        EXPECT_FALSE(it.ReadNext()) << cloud;

        Refusing refusing(&m_store);
        ASSERT_TRUE(refusing.Load(ids[0])) << cloud;
        refusing.name = "geändert";
        const int requests = m_drive.requests;
        EXPECT_FALSE(refusing.Save()) << cloud;
        EXPECT_EQ(m_drive.requests, requests) << cloud;
        KundeRecord check(&m_store);
        ASSERT_TRUE(check.LoadFresh(ids[0])) << cloud;
        EXPECT_EQ(check.name, "A") << cloud;

        if (cloud) {   // a live-current copy answers a load without a request
            m_context.liveCurrent = true;
            const int before = m_drive.requests;
            m_context.tables.Find("kunden").nextRefresh = CloudTickCount() + 60000;
            ASSERT_TRUE(check.Load(ids[2]));
            EXPECT_EQ(check.name, "C");
            EXPECT_EQ(m_drive.requests, before);
        }
    }
}
