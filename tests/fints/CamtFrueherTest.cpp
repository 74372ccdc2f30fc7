// The reading of the versions before the XML reader, as a fetch runs it
// where a book needs it: its passes over a page's bytes hear a stop where
// they stand, it reads only the readings asked for, and it never walks a
// page that today's reader refuses.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fints/CamtFrueher.h"
#include "fints/CamtParser.h"
#include "fints/FinUmsatz.h"
#include "tests/foundation/AllocationWatchClass.h"

namespace camtfrueher {

/// A camt.052 report (\p message: its message element and its version) of
/// account DE02100999010001234567 holding \p eintraege.
std::string Bericht(const std::string& eintraege, const std::string& message = "BkToCstmrAcctRpt",
                    const char* version = "camt.052.001.08")
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:") +
           version + "\"><" + message + "><GrpHdr><MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id>"
           "<Acct><Id><IBAN>DE02100999010001234567</IBAN></Id></Acct>\n" +
           eintraege + "</Rpt></" + message + "></Document>\n";
}

/// A debit of 1.50 booked on 11 March 2025 to "Stadtwerke" whose purpose
/// holds an entity the versions before the XML reader read as a blank;
/// \p mehr stands in its transaction's details.
std::string Eintrag(int n, const std::string& mehr = "")
{
    return "<Ntry><Amt Ccy=\"EUR\">1.50</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-03-11</Dt></BookgDt>"
           "<NtryDtls><TxDtls><RltdPties><Cdtr><Pty><Nm>Stadtwerke</Nm></Pty></Cdtr></RltdPties>" +
           mehr + "<RmtInf><Ustrd>Abschlag M&auml;rz " + std::to_string(n) + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
}

/// Entries from \p von on until they hold \p bytes.
std::string Eintraege(size_t bytes, int von = 0)
{
    std::string s;
    for (int n = von; s.size() < bytes; ++n)
        s += Eintrag(n);
    return s;
}

/// The turnovers of \p xml as the fetch takes them, each naming its entry
/// as the fetch has it of a page an earlier version may have read otherwise.
std::vector<FinUmsatz> Umsaetze(const std::string& xml)
{
    std::vector<FinUmsatz> out;
    CamtParser parser;
    EXPECT_TRUE(parser.ParseCamt052(std::string_view(xml), [&](XJsonValue& r) {
        FinUmsatz& u = out.emplace_back();
        CamtRecordToFinUmsatz(r, u);
        u.camtEintrag = r.HasMember("eintrag") ? r["eintrag"].GetInt() : -1;
        return true;
    })) << parser.m_fehler.GetString();
    return out;
}

constexpr size_t kMiB = size_t(1) << 20;

}  // namespace camtfrueher

using namespace camtfrueher;

// The pass that finds each entry's place hears a stop where it stands: set
// on a page of some megabytes, it finds no place; not set, every one.
TEST(CamtFrueher, AStopEndsThePassThatFindsTheEntries)
{
    const std::string xml = Bericht(Eintraege(3 * kMiB));
    std::vector<std::pair<size_t, size_t>> places;
    ASSERT_TRUE(CamtParser::GetEntryPlaces(xml, places));
    EXPECT_GT(places.size(), 10000u);
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(CamtParser::GetEntryPlaces(xml, places, &stop));
    EXPECT_TRUE(places.empty());
}

// The walk that asks whether a page is whole hears a stop where it
// stands: set on a page of some megabytes, it goes no further than the
// next look, so that what lies behind (here an element nested deeper than
// any before, which the walk would have to note, taking room for it) is
// never reached. Not set, the reading reads the page's entries.
TEST(CamtFrueher, AStopEndsTheWalkThatAsksWhetherThePageIsWhole)
{
    std::string tief;
    for (int i = 0; i < 150; ++i)
        tief += "<X>";
    for (int i = 0; i < 150; ++i)
        tief += "</X>";
    const std::string xml = Bericht(Eintraege(3 * kMiB) + Eintrag(-1, tief));
    std::vector<std::pair<size_t, size_t>> places;
    ASSERT_TRUE(CamtParser::GetEntryPlaces(xml, places));
    XJsonValue record;
    EXPECT_TRUE(CamtFrueher(xml).GetEntry(places[0].first, places[0].second, record));
    const std::atomic<bool> stop{true};
    AllocationWatch watch;
    const CamtFrueher gestoppt(xml, &stop);
    EXPECT_LT(watch.Bytes(), 2048u);
    EXPECT_FALSE(gestoppt.GetEntry(places[0].first, places[0].second, record));
}

// The walk of the reading's way through the page hears a stop where it
// stands: set while it walks (once it has noted 4 096 entries and takes
// room for more), the walk ends, and the reading reads no entry of the
// page.
TEST(CamtFrueher, AStopEndsTheWalkOfTheReadingsWay)
{
    const std::string xml = Bericht(Eintraege(4 * kMiB));
    std::vector<std::pair<size_t, size_t>> places;
    ASSERT_TRUE(CamtParser::GetEntryPlaces(xml, places));
    ASSERT_GT(places.size(), 8192u);
    std::atomic<bool> stop{false};
    XJsonValue record;
    {
        AllocationWatch watch;
        watch.SetFlagAt(4096 * 32, &stop);   // the room for the entries noted, grown past 4 096
        const CamtFrueher frueher(xml, &stop);
        EXPECT_TRUE(stop);
        for (const size_t k : {size_t(0), places.size() - 1})
            EXPECT_FALSE(frueher.GetEntry(places[k].first, places[k].second, record)) << k;
    }
    const CamtFrueher ganz(xml);
    for (const size_t k : {size_t(0), places.size() - 1})
        EXPECT_TRUE(ganz.GetEntry(places[k].first, places[k].second, record)) << k;
}

// Today's reader takes a page first: one it refuses at once (another
// message, a report in a version it does not read) is refused without the
// reading of earlier versions walking it, whatever the page holds that they
// read otherwise: the read of a page of 100 000 entries takes the room of
// the read of one of 5 000 (whose first piece, all the reader reads, is
// alike), no room for its entries.
TEST(CamtFrueher, APageTodaysReaderRefusesIsNotWalked)
{
    const auto eintraege = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "<Ntry>&auml;</Ntry>";
        return s;
    };
    const struct {
        const char* what;
        const char* message;
        const char* version;
    } kCases[] = {
        {"a statement", "BkToCstmrStmt", "camt.053.001.08"},
        {"a report of the first version", "BkToCstmrAcctRpt", "camt.052.001.01"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        size_t bytes[2] = {};
        for (const int n : {5000, 100000}) {
            const std::string xml = Bericht(eintraege(n), c.message, c.version);
            ASSERT_TRUE(CamtFrueher::LiestAnders(xml));
            CamtParser parser;
            int records = 0;
            AllocationWatch watch;
            EXPECT_FALSE(parser.ParseCamt052(std::string_view(xml), [&](XJsonValue&) { return ++records, true; }));
            bytes[n > 5000] = watch.Bytes();
            EXPECT_EQ(records, 0);
            EXPECT_FALSE(parser.m_fehler.IsEmpty());
        }
        EXPECT_LE(bytes[1], bytes[0] + 64 * 1024) << bytes[0];
    }
}

// The reading before the XML reader runs only where lines stored before
// the reading marks wait for it: without, an entry is not read so, and
// nothing is built of it, however large it is; with, it is.
TEST(CamtFrueher, TheReadingBeforeTheXmlReaderRunsOnlyWhereLinesOfItsTimeWait)
{
    std::string kinder;
    for (int i = 0; i < 50000; ++i)
        kinder += "<a/>";
    const std::string xml = Bericht(Eintrag(1) + Eintrag(2, "<AddtlTxInf>" + kinder + "</AddtlTxInf>"));
    const std::vector<FinUmsatz> umsaetze = Umsaetze(xml);
    ASSERT_EQ(umsaetze.size(), 2u);
    std::vector<const FinUmsatz*> gesucht;
    for (const FinUmsatz& u : umsaetze)
        gesucht.push_back(&u);
    for (const bool vorMarken : {false, true}) {
        SCOPED_TRACE(vorMarken);
        std::vector<std::pair<size_t, CString>> gelesen;
        AllocationWatch watch;
        CamtFrueher::Lies(
            xml, gesucht,
            [&](size_t k, FinUmsatz u, CamtFrueher::Art art) {
                EXPECT_EQ(art, CamtFrueher::Art::VorMarken);
                gelesen.emplace_back(k, u.purpose);
            },
            nullptr, vorMarken);
        if (!vorMarken) {
            EXPECT_TRUE(gelesen.empty());
            EXPECT_LT(watch.Bytes(), 64 * 1024u);
            continue;
        }
        EXPECT_EQ(gelesen, (std::vector<std::pair<size_t, CString>>{{0, "SVWZ+Abschlag M rz 1"},
                                                                     {1, "SVWZ+Abschlag M rz 2"}}));
        EXPECT_GT(watch.Bytes(), 50000u * 16);   // the second one's children built
    }
}
