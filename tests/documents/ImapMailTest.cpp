// The mail document and blocked-sender records: their stored bytes, the
// bulk append of a refresh and the blocked list's lookups.
#include <gtest/gtest.h>

#include "../store/MainStoreFixture.h"
#include "documents/ImapCache.h"
#include "documents/ImapMail.h"
#include "foundation/FileSystem.h"
#include "foundation/ProgramFolders.h"

namespace {

// The ids, the amounts and the two dates differ among themselves, so two of them swapped in the
// stored bytes would be noticed.
ImapMail SampleMail()
{
    ImapMail mail;
    mail.m_datum = CDatum(10, 3, 2026);
    mail.m_uhrzeit.Set(9, 5);
    mail.m_konto = "buero@example.de";
    mail.m_uid = 4711;
    mail.m_folder = "INBOX";
    mail.m_sender = "rechnung@shop.de";
    mail.m_subject = "Ihre Rechnung";
    mail.m_attachment = "Rechnung.pdf";
    mail.m_buchungId = 7;
    mail.m_removed = 1;
    mail.m_candidateId = 9;
    mail.m_belegDatum = CDatum(8, 3, 2026);
    mail.m_betrag = 11900;
    mail.m_mwst = 1900;
    return mail;
}

// Returns a copy of the bytes, because the archive and its buffer end with this function.
// BeginStore comes before the first field.
std::vector<uint8_t> Serialised(ImapMail& mail)
{
    CVarArchiv ar(true);
    ar.BeginStore();
    mail.Serialize(ar);
    return std::vector<uint8_t>(ar.GetData(), ar.GetData() + ar.GetByteCount());
}

// Appends the lowest byte first: 4711 is hex 1267 and becomes 67 12 00 00. Built by hand, so the
// expected bytes do not depend on the archive being tested.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Writes the characters and the closing zero, without a length in front: "INBOX" takes 6 bytes.
void PutText(std::vector<uint8_t>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}

}  // namespace

using ImapMailStore = MainStoreTest;

// Fixes the order and width of the stored fields. A change that fails here would also make records
// already stored unreadable in the same way.
TEST(ImapMail, StoredBytesFollowTheFileFormat)
{
    ImapMail mail = SampleMail();
    std::vector<uint8_t> want;
    Put32(want, 1);                               // version
    // Day in the lowest byte, month in the next, year in the upper two: 10.03.2026 is stored as 0A
    // 03 EA 07.
    Put32(want, 10 + 3 * 256 + 2026 * 65536);     // mail date
    want.push_back(9);                            // time: hour, minute
    want.push_back(5);
    PutText(want, "buero@example.de");
    Put32(want, 4711);
    PutText(want, "INBOX");
    PutText(want, "rechnung@shop.de");
    PutText(want, "Ihre Rechnung");
    PutText(want, "Rechnung.pdf");
    Put32(want, 7);                               // booking id
    Put32(want, 1);                               // removed
    Put32(want, 1900);                            // VAT rate before date and amount
    Put32(want, 8 + 3 * 256 + 2026 * 65536);      // receipt date
    Put32(want, 11900);                           // amount
    Put32(want, 9);                               // candidate last
    EXPECT_EQ(Serialised(mail), want);

    ImapFilter filter;
    filter.m_address = "news@shop.de";
    CVarArchiv ar(true);
    ar.BeginStore();
    filter.Serialize(ar);
    std::vector<uint8_t> filterWant;
    Put32(filterWant, 1);
    PutText(filterWant, "news@shop.de");
    EXPECT_EQ(std::vector<uint8_t>(ar.GetData(), ar.GetData() + ar.GetByteCount()), filterWant);
}

TEST_F(ImapMailStore, ReadsBackEveryFieldButTheChosenAccount)
{
    ImapMail mail = SampleMail();
    mail.m_uhrzeit.Clear();   // "no time" survives too
    mail.m_finanzKonto = 1000;
    ASSERT_TRUE(GetMainStore().InsertRecord(mail, true));
    ImapMail back;
    // A value other than 0 beforehand, so that the 0 below shows that loading resets the field.
    back.m_finanzKonto = 1200;
    ASSERT_TRUE(GetMainStore().LoadRecord(back, mail.GetId()));
    EXPECT_EQ(back.m_finanzKonto, 0);  // kept in memory only
    mail.m_finanzKonto = 0;
    // Comparing the bytes covers all stored fields at once.
    EXPECT_EQ(Serialised(back), Serialised(mail));
    EXPECT_FALSE(back.m_uhrzeit.IsSet());
}

TEST_F(ImapMailStore, AppendGivesNewIdsAndKeepsGivenOnes)
{
    ImapMail filler;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(GetMainStore().InsertRecord(filler, true));
    // The fillers have used up some ids. If next were 4, the two new mails would get 4 and 5, and
    // the kept one 104.
    const DWORD next = GetMainStore().GetNextId();
    ImapMailArray fresh;
    for (const char* name : {"Rechnung.pdf", "Lieferschein.pdf"}) {
        auto mail = NewImapMail();
        mail->m_uid = 12;
        mail->m_attachment = name;
        fresh.Add(std::move(mail));
    }
    auto kept = NewImapMail();
    kept->SetId(next + 100);
    fresh.Add(std::move(kept));
    // Plain pointers into fresh, which stays the owner and must outlive the call. They are
    // collected after the last Add.
    std::vector<CVarData*> records;
    for (int i = 0; i < fresh.GetSize(); ++i)
        records.push_back(&fresh.GetAt(i));
    ASSERT_TRUE(GetMainStore().AppendRecords(records));
    EXPECT_EQ(fresh.GetAt(0).GetId(), next);
    EXPECT_EQ(fresh.GetAt(1).GetId(), next + 1);
    EXPECT_EQ(fresh.GetAt(2).GetId(), next + 100);
    // The counter has to move past the kept id, or a later record could be given the same one.
    EXPECT_GT(GetMainStore().GetNextId(), next + 100);

    ImapMail back;
    ASSERT_TRUE(GetMainStore().LoadRecord(back, next + 1));
    EXPECT_EQ(back.m_attachment, "Lieferschein.pdf");
    // The uid in front keeps equally named attachments of different mails apart.
    EXPECT_EQ(back.GetFileName(), "12_Lieferschein.pdf");
}

TEST_F(ImapMailStore, BlockedSendersAreFoundWhateverTheirCase)
{
    // Inserted out of order on purpose; Load has to do the sorting.
    for (const char* address : {"zz@shop.de", "news@shop.de", "abo@verlag.de"}) {
        ImapFilter filter;
        filter.m_address = address;
        ASSERT_TRUE(GetMainStore().InsertRecord(filter, true));
    }
    BlockedMailArray blocked;
    ASSERT_TRUE(blocked.Load());
    ASSERT_EQ(blocked.GetSize(), 3);
    EXPECT_EQ(blocked[0], "abo@verlag.de");  // sorted by bytes
    // IsBlocked ignores the blanks around the address and its case.
    EXPECT_TRUE(blocked.IsBlocked(" News@Shop.DE "));
    EXPECT_FALSE(blocked.IsBlocked("news@shop.com"));

    EXPECT_EQ(InsertSortedText(blocked, "mail@x.de"), 1);
    EXPECT_EQ(InsertSortedText(blocked, "zzz@x.de"), 4);
    EXPECT_TRUE(ContainsSortedText(blocked, "mail@x.de"));
    EXPECT_FALSE(ContainsSortedText(blocked, "Mail@x.de"));  // byte for byte
}

TEST(ImapCache, ANewUidValidityDropsTheOldFiles)
{
    const CString konto = "buero@example.de";
    // Set before the path is asked for, since the path depends on the validity number.
    SetImapCacheValidity(konto, "INBOX", 5);
    ImapMail mail;
    mail.m_konto = konto;
    mail.m_folder = "INBOX";
    mail.m_uid = 3;
    mail.m_attachment = "Rechnung.pdf";
    const CString path = mail.GetFilePath();
    ASSERT_TRUE(WriteFileAtomic(path, "%PDF"));
    // Another folder and another account never share the file.
    mail.m_folder = "Archiv";
    EXPECT_NE(mail.GetFilePath(), path);
    mail.m_folder = "INBOX";
    mail.m_konto = "privat@example.de";
    EXPECT_NE(mail.GetFilePath(), path);

    // Returns whether the number changed: the same 5 leaves the file alone, while 6 deletes it.
    EXPECT_FALSE(SetImapCacheValidity(konto, "INBOX", 5));
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(SetImapCacheValidity(konto, "INBOX", 6));
    EXPECT_FALSE(FileExists(path));
    // Back to the first account, so that the path can differ only because of the new validity.
    mail.m_konto = konto;
    EXPECT_NE(mail.GetFilePath(), path);  // uid 3 of the new state is another mail
}
