// Finding the one booking a mailed document belongs to: same absolute
// amount, dated from the mail's day up to one month later (the end day
// clamped to its month), no document yet; and the automatic assignment.
#include <gtest/gtest.h>

#include "../store/MainStoreFixture.h"
#include "cashbook/Buchung.h"
#include "documents/ImapCache.h"
#include "documents/ImapMail.h"
#include "foundation/FileSystem.h"
#include "shell/DocumentsInbox.h"

namespace {

// Amounts are signed cents: -11900 is an expense of 119,00 and 11900 an income of the same size.
struct Booking {
    CDatum datum;
    int32_t betrag;
    bool mitDokument;
};
struct Case {
    const char* what;
    CDatum mailDatum;
    std::vector<Booking> bookings;
    int candidate;   // index into bookings, -1 none
};

// The window is half open. A mail of 10 March takes bookings from 10 March to 9 April, and 10
// April is already out. From 31 January 2025 the end is clamped to 28 February, which is itself
// excluded, so 27 February is the last day in. 2028 is a leap year, so the end is 29 February and
// the 28th still counts.
const Case kCases[] = {
    {"one booking in the window", {10, 3, 2026}, {{{25, 3, 2026}, -11900, false}}, 0},
    {"a second one makes it none", {10, 3, 2026}, {{{25, 3, 2026}, -11900, false}, {{2, 4, 2026}, -11900, false}}, -1},
    {"income counts by its absolute amount", {10, 3, 2026}, {{{9, 4, 2026}, 11900, false}}, 0},
    {"the window ends before the same day a month on", {10, 3, 2026}, {{{10, 4, 2026}, 11900, false}}, -1},
    {"before the mail", {10, 3, 2026}, {{{9, 3, 2026}, -11900, false}}, -1},
    {"another amount", {10, 3, 2026}, {{{12, 3, 2026}, -11800, false}}, -1},
    {"a booking with a document", {10, 3, 2026}, {{{12, 3, 2026}, -11900, true}}, -1},
    {"31 January: 27 February is in", {31, 1, 2025}, {{{27, 2, 2025}, -11900, false}}, 0},
    {"31 January: 28 February is the clamped end", {31, 1, 2025}, {{{28, 2, 2025}, -11900, false}}, -1},
    {"31 January 2028: 28 February is in", {31, 1, 2028}, {{{28, 2, 2028}, -11900, false}}, 0},
};

class DocumentsMatch : public MainStoreTest {
protected:
    // Checks with EXPECT rather than ASSERT because a fatal gtest assertion can't be used in a
    // function that returns a value.
    DWORD AddBooking(const Booking& b)
    {
        CBuchung buchung;
        buchung.m_datum = b.datum;
        buchung.m_finanzkonto = 1000;
        buchung.m_gegenkonto = 4930;
        buchung.m_betrag = b.betrag;
        // Only the name is set and no file is written; the name alone has to rule the booking out.
        if (b.mitDokument)
            buchung.SetDokument("alt.pdf");
        EXPECT_TRUE(GetMainStore().InsertRecord(buchung, true));
        return buchung.GetId();
    }
    // Account and folder are fixed, so callers tell their mails apart by the uid.
    DWORD AddMail(const CDatum& datum, int32_t uid, int32_t betrag)
    {
        ImapMail mail;
        mail.m_datum = datum;
        mail.m_konto = "belege@example.de";
        mail.m_folder = "inbox";
        mail.m_uid = uid;
        mail.m_attachment = "Rechnung.pdf";
        mail.m_betrag = betrag;
        EXPECT_TRUE(GetMainStore().InsertRecord(mail, true));
        return mail.GetId();
    }
    // Reads the record anew, since matching and assignment change the stored mail and not the
    // caller's copy.
    ImapMail Mail(DWORD id)
    {
        ImapMail mail;
        EXPECT_TRUE(GetMainStore().LoadRecord(mail, id));
        return mail;
    }
    // Takes records out by saving them with status 0. The ids are gathered first, so no record is
    // changed while ReadNext is still walking the table.
    void Clear()
    {
        // 0 stands for the bookings, 1 for the mails.
        for (int type : {0, 1}) {
            std::vector<DWORD> ids;
            if (type == 0) {
                CBuchung b;
                while (b.ReadNext())
                    ids.push_back(b.GetId());
                for (DWORD id : ids) {
                    CBuchung del;
                    ASSERT_TRUE(GetMainStore().LoadRecord(del, id));
                    del.SetStatus(0);
                    ASSERT_TRUE(GetMainStore().SaveRecord(del));
                }
            } else {
                ImapMail m;
                while (m.ReadNext())
                    ids.push_back(m.GetId());
                for (DWORD id : ids) {
                    ImapMail del;
                    ASSERT_TRUE(GetMainStore().LoadRecord(del, id));
                    del.SetStatus(0);
                    ASSERT_TRUE(GetMainStore().SaveRecord(del));
                }
            }
        }
    }
};

}  // namespace

TEST_F(DocumentsMatch, TheOneBookingOfTheAmountWithinAMonthIsTheCandidate)
{
    for (const Case& c : kCases) {
        // All cases share one store. A booking left from the first case, 25 March with 11900,
        // would also fit the third and turn its single match into none.
        Clear();
        std::vector<DWORD> ids;
        for (const Booking& b : c.bookings)
            ids.push_back(AddBooking(b));
        const DWORD mail = AddMail(c.mailDatum, 7, 11900);
        MatchDocuments();
        // The expected index becomes the id the store gave that booking; a candidate id of 0 means
        // none.
        EXPECT_EQ(Mail(mail).m_candidateId, c.candidate < 0 ? 0 : static_cast<int32_t>(ids[size_t(c.candidate)]))
            << c.what;
    }
}

TEST_F(DocumentsMatch, AutomaticAssignmentGivesABookingOneDocumentOnly)
{
    const DWORD booking = AddBooking({{12, 3, 2026}, -11900, false});
    // Account and folder must be the same strings AddMail stores.
    SetImapCacheValidity("belege@example.de", "inbox", 1);
    const DWORD first = AddMail({10, 3, 2026}, 7, 11900);
    const DWORD second = AddMail({11, 3, 2026}, 8, 11900);
    for (DWORD id : {first, second}) {
        ImapMail mail = Mail(id);
        // The file has to exist beforehand, or the later check that it has left this path would
        // prove nothing.
        ASSERT_TRUE(WriteFileAtomic(mail.GetFilePath(), "%PDF-1.4 test"));
    }
    MatchDocuments();
    // Matching reserves nothing: 12 March lies in both mails' windows, so both name the same
    // booking until the assignment decides.
    ASSERT_EQ(Mail(first).m_candidateId, static_cast<int32_t>(booking));
    ASSERT_EQ(Mail(second).m_candidateId, static_cast<int32_t>(booking));

    EXPECT_EQ(AutoAssignDocuments(), 1);
    const ImapMail assigned = Mail(first), cleared = Mail(second);
    EXPECT_EQ(assigned.m_buchungId, static_cast<int32_t>(booking));
    EXPECT_EQ(assigned.m_removed, 1);
    EXPECT_FALSE(FileExists(assigned.GetFilePath()));   // now in the documents folder
    // The mail that lost out drops its candidate but isn't marked removed, so it remains open for
    // another booking.
    EXPECT_EQ(cleared.m_candidateId, 0);
    EXPECT_EQ(cleared.m_removed, 0);
    CBuchung b;
    ASSERT_TRUE(GetMainStore().LoadRecord(b, booking));
    EXPECT_FALSE(b.GetDokument().IsEmpty());
    // A second run finds nothing to do, as one mail is assigned and the other has no candidate any
    // more.
    EXPECT_EQ(AutoAssignDocuments(), 0);
}
