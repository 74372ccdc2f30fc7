// Outgoing messages: segment choice and numbering, templates, the envelope
// and the banking log's copy of each message.
#include "fints/FinApi.h"
#include "fints/FinLog.h"
#include "fints/FinMessageBuilder.h"
#include "fints/FinHttp.h"
#include "fints/FinVariableTable.h"
#include "foundation/ByteArray.h"
#include "foundation/HtmlMessage.h"
#include "foundation/UniStdioFile.h"
#include "tests/foundation/TestFolders.h"
#include "tests/fints/FinTestMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Builds outgoing messages from a table of variables and checks the segments, the envelope and the
// copy that goes into the log. SetUp fills the table from a test account and sends the log to a
// temporary folder; Segments() runs one build method, keeps the parsed and the raw message, and
// returns the inner segment names. Tests change variables and build again, so whatever a test or
// the builder left in the table carries over to the next build of that test. The tests without the
// fixture cover template tokens, the table itself, the Base64 request body and the masking.
class FinBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFinLogPath(m_folders.Path("protokoll.txt"));
        FinKontoDaten s = TestKonto("https://bank.example/fints");
        CFinApi().InitVariablen(s, t);
        // Set after InitVariablen so that messages carry a fixed day and time the tests can
        // compare with.
        t.SetText("datum", "20250314");
        t.SetText("uhrzeit", "101500");
    }
    void TearDown() override { SetFinLogPath(nullptr); }

    // Takes the build method as a member pointer, so one helper serves every message kind. A
    // failed build is reported but does not end the test, and last and lastBytes are overwritten
    // by each call.
    std::vector<std::string> Segments(bool (FinMessageBuilder::*build)(FinStream&, FinVariableTable&) const)
    {
        FinStream out;
        EXPECT_TRUE((FinMessageBuilder().*build)(out, t));
        last = ParseFinMessage(out.Bytes());
        lastBytes = out.Bytes();
        return last.Names();
    }
    std::string Log()
    {
        // Read as binary, so that line ends and odd bytes are compared just as they were written.
        std::ifstream f(GetFinLogPath().GetString(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    TestFolders m_folders;
    FinVariableTable t;
    FinParsed last;
    std::string lastBytes;
};

using V = std::vector<std::string>;

} // namespace

TEST_F(FinBuilder, DialogInitSegments)
{
    // FinTS 3.0, no system id, two-step procedure: HKTAN for HKIDN before HKSYN.
    t.SetInt("itan", 942);
    EXPECT_EQ(Segments(&FinMessageBuilder::BuildDialogInit),
              (V{"HNSHK:2", "HKIDN:3", "HKVVB:4", "HKTAN:5", "HKSYN:6", "HNSHA:7"}));
    EXPECT_EQ(t.GetInt("hktan"), 5);
    EXPECT_EQ(t.GetInt("hksyn"), 6);
    // The next free number once HNSHA has taken 7; the closing HNHBS outside the encrypted part
    // gets it.
    EXPECT_EQ(t.GetInt("segmentnr"), 8);
    EXPECT_EQ(last.outer->Find("HNHBS").number, 8);
    EXPECT_EQ(last.Inner("HKTAN").GetText(3), "HKIDN");

    // One-step procedure without the PSD2 exception: no HKTAN.
    t.SetInt("itan", 999);
    EXPECT_EQ(Segments(&FinMessageBuilder::BuildDialogInit),
              (V{"HNSHK:2", "HKIDN:3", "HKVVB:4", "HKSYN:5", "HNSHA:6"}));
    // The builder writes the numbers it gave back into the table: without HKTAN, HKSYN moves up
    // from 6 to 5.
    EXPECT_EQ(t.GetInt("hksyn"), 5);
    EXPECT_EQ(last.Inner("HKSYN").version, 3);

    // A known system id: no HKSYN.
    t.SetText("kundensystemid", "ABC123");
    EXPECT_EQ(Segments(&FinMessageBuilder::BuildDialogInit), (V{"HNSHK:2", "HKIDN:3", "HKVVB:4", "HNSHA:5"}));

    // HBCI 2.2: old versions, never an HKTAN.
    t.SetInt("hbciversion", 220);
    t.SetInt("itan", 942);
    // "0" stands for no system id yet, which brings HKSYN back. Procedure 942 would add an HKTAN
    // in FinTS 3.0, so its absence is due to the version.
    t.SetText("kundensystemid", "0");
    EXPECT_EQ(Segments(&FinMessageBuilder::BuildDialogInit),
              (V{"HNSHK:2", "HKIDN:3", "HKVVB:4", "HKSYN:5", "HNSHA:6"}));
    EXPECT_EQ(last.Inner("HNSHK").version, 3);
    EXPECT_EQ(last.Inner("HNSHA").version, 1);
    EXPECT_EQ(last.Inner("HKVVB").version, 2);
    EXPECT_EQ(last.outer->Find("HNVSK").version, 2);
    EXPECT_EQ(t.GetInt("nachrichtnr"), 1);
    EXPECT_EQ(t.GetText("dialogid"), "0");
}

TEST_F(FinBuilder, HktanVersionsAndMedium)
{
    struct Case { int itanversion, want; };
    // Versions are held within 4 to 7: 2 is raised to 4, 9 lowered to 7, 5 kept. 0 gives 6.
    for (Case c : {Case{0, 6}, Case{2, 4}, Case{9, 7}, Case{5, 5}}) {
        t.SetInt("itanversion", c.itanversion);
        t.SetText("referenz", "REF1");
        Segments(&FinMessageBuilder::BuildTanProcess2);
        EXPECT_EQ(last.Inner("HKTAN").version, c.want) << c.itanversion;
    }
    t.SetText("tanmedium", "");
    t.SetInt("itanversion", 6);
    EXPECT_EQ(FinMessageBuilder().BuildHktanSegment("HKIDN", 5, t), "HKTAN:5:6+4+HKIDN'");
    t.SetText("tanmedium", "Handy");
    // The result is still a template: the medium appears as its placeholder, not as "Handy". It is
    // element 12 in version 6 but 13 in version 5, hence one more plus sign below.
    EXPECT_EQ(FinMessageBuilder().BuildHktanSegment("HKIDN", 5, t), "HKTAN:5:6+4+HKIDN+++++++++<tanmedium>'");
    t.SetInt("itanversion", 5);
    EXPECT_EQ(FinMessageBuilder().BuildHktanSegment("HKIDN", 5, t), "HKTAN:5:5+4+HKIDN++++++++++<tanmedium>'");
}

TEST_F(FinBuilder, JobSegmentsByVersion)
{
    struct Case { int hitabs; const char* want; };
    // Versions above 5 fall back to 5, and 0 is sent as 4. Version 3 has no element for "A", which
    // the closing quote in the wanted text proves.
    const Case tabs[] = {{0, "HKTAB:3:4+0+A'"}, {4, "HKTAB:3:4+0+A'"}, {5, "HKTAB:3:5+0+A'"},
                         {6, "HKTAB:3:5+0+A'"}, {3, "HKTAB:3:3+0'"}};
    t.SetInt("hktan6", 0);
    for (const Case& c : tabs) {
        t.SetInt("hitabs", c.hitabs);
        Segments(&FinMessageBuilder::BuildTanMedienRequest);
        EXPECT_EQ(last.innerBytes.substr(last.innerBytes.find("HKTAB"), std::string(c.want).size()), c.want)
            << c.hitabs;
    }
    // A balance with an accompanying HKTAN (the bank lists HKSAL as TAN job).
    t.SetInt("hktan6", 1);
    t.SetInt("itan", 942);
    t.SetText("hipins", "HKSAL,HKKAZ");
    EXPECT_EQ(Segments(&FinMessageBuilder::BuildSaldoRequest), (V{"HNSHK:2", "HKSAL:3", "HKTAN:4", "HNSHA:5"}));
    EXPECT_EQ(t.GetInt("segmentnr"), 6);
    EXPECT_EQ(last.Inner("HKSAL").GetText(2, 1), "1234567");
    // An unknown balance version sends no job segment, the HKTAN stays.
    t.SetInt("hisals", 9);
    // The build still succeeds and the numbers close up: HKTAN moves from 4 to 3.
    EXPECT_EQ(Segments(&FinMessageBuilder::BuildSaldoRequest), (V{"HNSHK:2", "HKTAN:3", "HNSHA:4"}));
}

TEST_F(FinBuilder, TurnoverTails)
{
    struct Case { const char *von, *bis, *point, *want; };
    // Empty elements between filled ones keep their plus sign, those at the end are dropped. With
    // P2 alone, elements 4 to 6 are empty and the point is element 7, so four plus signs follow
    // the N.
    const Case cases[] = {
        {"20250301", "", "P1", "+N+20250301+++P1'"},  // from day and touch-down point, no last day
        {"20250301", "20250331", "", "+N+20250301+20250331'"},
        {"", "", "P2", "+N++++P2'"},
        {"", "", "", "+N'"},
    };
    t.SetInt("hikazs", 6);
    t.SetText("umsatzformat", "940");
    for (const Case& c : cases) {
        t.SetText("umsatzvon", c.von);
        t.SetText("umsatzbis", c.bis);
        t.SetText("aufsetzpunkt", c.point);
        Segments(&FinMessageBuilder::BuildUmsatzRequest);
        const std::string head = "HKKAZ:3:6+1234567::280:10099901";
        const size_t at = last.innerBytes.find(head);
        // Has to end the test here: with npos, the sum below would wrap round and compare some
        // unrelated place.
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(last.innerBytes.substr(at + head.size(), std::string(c.want).size()), c.want) << c.want;
    }
    // Capitals here, "camt" elsewhere: the format is recognised in either case, and HKCAZ takes
    // the place of HKKAZ.
    t.SetText("umsatzformat", "CAMT");
    t.SetText("aufsetzpunkt", "");
    t.SetText("umsatzvon", "");
    Segments(&FinMessageBuilder::BuildUmsatzRequest);
    EXPECT_EQ(last.Inner("HKCAZ").GetText(3), "urn:iso:std:iso:20022:tech:xsd:camt.052.001.08");
    EXPECT_EQ(t.GetInt("hkcaz"), 3);
}

TEST_F(FinBuilder, EnvelopeSizeEscapesAndLog)
{
    // The colon is a separator in FinTS, so the id must travel as S?:1.
    t.SetText("kundensystemid", "S:1");
    t.SetText("dialogid", "DLG-1");
    Segments(&FinMessageBuilder::BuildDialogEnd);
    // The size in the head is the length of the whole message.
    EXPECT_EQ(last.outer->GetSegment(0).GetInt(2), static_cast<int>(lastBytes.size()));
    // Twelve digits with leading zeros, so the width of the field does not depend on the size
    // written into it.
    EXPECT_EQ(last.outer->GetSegment(0).GetText(2).GetLength(), 12);
    EXPECT_NE(lastBytes.find(std::string("@8@") + std::string(8, '\0') + ":5:1+280:10099901:USER1:V:0:0+0'"),
              std::string::npos);
    EXPECT_NE(lastBytes.find("::S?:1+1:20250314:101500+2:2:13"), std::string::npos);
    // The PIN "pin+9:x" travels escaped in HNSHA and reads back whole.
    EXPECT_NE(last.innerBytes.find("HNSHA:4:2+1++pin?+9?:x'"), std::string::npos);
    EXPECT_EQ(last.Inner("HNSHA").GetText(4, 1), "pin+9:x");

    const std::string log = Log();
    EXPECT_NE(log.find("NACHRICHT AN BANK"), std::string::npos);
    EXPECT_EQ(log.find("pin"), std::string::npos);
    // The mask has the 7 characters of the PIN itself, not the 9 of its escaped form pin?+9?:x.
    // The log also starts a new line after each segment.
    EXPECT_NE(log.find("HNSHA:4:2+1++PPPPPPP'\n"), std::string::npos);
    EXPECT_NE(log.find("+2:2:13:@8@........:5:1"), std::string::npos);  // the zero key shown as dots
}

TEST_F(FinBuilder, BinaryAndMissingVariables)
{
    // Binary values go out with their length, as @3@, and unescaped: the quote inside them does
    // not end the segment.
    t.Find("dialogid").SetBinary(std::string("a'b", 3));
    FinStream out;
    ASSERT_TRUE(FinMessageBuilder().BuildDialogEnd(out, t));
    EXPECT_NE(ParseFinMessage(out.Bytes()).innerBytes.find("HKEND:3:1+@3@a'b'"), std::string::npos);

    CString shown;
    // The handler is global and writes to a local variable, so the old one must be back before
    // this test ends.
    HtmlMessageHandler old = SetHtmlMessageHandler([&](const CString& html, const CString&, UINT, int) {
        shown = html;
        return 1;
    });
    FinVariableTable empty;
    FinStream none;
    // The build stops at the first variable it cannot find, names it to the user and leaves the
    // stream empty.
    EXPECT_FALSE(FinMessageBuilder().BuildDialogEnd(none, empty));
    SetHtmlMessageHandler(old);
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(shown, "Variable nicht gefunden:\nitan");
}

TEST(FinTemplates, TokensAndTable)
{
    CString text = "A<x>b<y";
    CString token;
    // Each call takes its token off the front of the text, so the calls build on one another.
    EXPECT_TRUE(NextTemplateToken(text, token));
    EXPECT_EQ(token, "A");
    EXPECT_TRUE(NextTemplateToken(text, token));
    EXPECT_EQ(token, "<x>");
    EXPECT_TRUE(NextTemplateToken(text, token));
    EXPECT_EQ(token, "b");
    EXPECT_FALSE(NextTemplateToken(text, token));  // "<y" has no ">"

    FinVariableTable table;
    table.SetInt("HITANS", 6);
    EXPECT_EQ(table.GetInt("hitans"), 6);
    EXPECT_TRUE(table.Lookup("missing").IsAbsent());
    // A full table hands out the spare; what is written there does not stick.
    for (int i = 0; i < FinVariableTable::kSlots; ++i)
        table.SetInt(CString("v") + CString(std::to_string(i)), i);
    table.SetText("overflow", "x");
    EXPECT_TRUE(table.Lookup("overflow").IsAbsent());
    // The "x" written for "overflow" must not turn up under another name.
    EXPECT_EQ(table.GetText("another"), "");
    table.Clear();
    EXPECT_EQ(table.Lookup("v7").type, FIN_TEXT);  // names stay, values go
    EXPECT_EQ(table.GetText("v7"), "");
}

TEST(FinTransport, RequestBodyLines)
{
    struct Case { int bytes; std::string wantTail; int breaks; };
    // A break follows each 19 full groups of three bytes. 56 bytes give 76 characters, but the
    // last group is padded, so no break; 57 fill the line and get one; 58 put 4 more characters
    // after it, 82 in all.
    const Case cases[] = {{56, "", 0}, {57, "\r\n", 1}, {58, "", 1}};
    for (const Case& c : cases) {
        const CString body = EncodeRequestBody(FinStream(std::string(c.bytes, 'x')));
        int breaks = 0;
        for (int at = body.Find("\r\n"); at >= 0; at = body.Find("\r\n", at + 2))
            ++breaks;
        EXPECT_EQ(breaks, c.breaks) << c.bytes;
        EXPECT_EQ(body.Find("\r\n") < 0 ? body.GetLength() : body.Find("\r\n"), 76) << c.bytes;
        EXPECT_EQ(body.GetLength(), 76 + 2 * c.breaks + (c.bytes == 58 ? 4 : 0)) << c.bytes;
    }
    // Line breaks in a reply do not change what it decodes to.
    FinStream a(std::string("SE5IQks6MTozKw==")), b(std::string("SE5I\r\nQks6\nMTozKw==\r\n")), ra, rb;
    EXPECT_TRUE(FinHttp::DecodeReply(a, ra));
    EXPECT_TRUE(FinHttp::DecodeReply(b, rb));
    EXPECT_EQ(ra.Bytes(), "HNHBK:1:3+");
    EXPECT_EQ(ra.Bytes(), rb.Bytes());
}

TEST(FinBankingLog, Masking)
{
    struct Case { const char *message, *pin, *tan, *want; };
    // The masks are as long as the PIN and TAN given: ab?+cd takes 6 characters in the message but
    // becomes 5 P. Bytes outside printable ASCII become dots.
    const Case cases[] = {
        {"HNSHA:5:2+1++ab?+cd:987654'", "ab+cd", "987654", "HNSHA:5:2+1++PPPPP:TTTTTT'\n"},  // escaped PIN, any TAN
        {"X:1:1+ab+cd'", "ab+cd", "", "X:1:1+PPPPP'\n"},                                     // the plain form too
        {"X:1:1+M\xFC" "ller\x01'", "", "", "X:1:1+M.ller.'\n"},                             // nothing to mask
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskFinMessage(c.message, c.pin, c.tan), c.want) << c.want;
}

// A reply of megabytes goes into the log in pieces, as the same copy a small
// message gets: segment ends and other bytes at every place of a piece, and
// a message with the PIN and TAN masked too.
TEST_F(FinBuilder, AMessageOfMegabytesIsLoggedAsItsCopy)
{
    std::string bytes(2500000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 997 == 0 ? '\'' : static_cast<char>(i * 31 + i / 4099);
    // Puts the secrets across the 1 MiB mark at 1048576: the escaped PIN fills the six bytes
    // before it, the colon and the TAN follow. A log that masked each piece on its own could miss
    // such a run.
    bytes.replace(1048570, 12, "ab?+cd:98765");
    const struct {
        const char *pin, *tan;
    } cases[] = {{"", ""}, {"ab+cd", "98765"}};
    for (const auto& c : cases) {
        // Log() returns the whole file, so the copy from the round before has to go first.
        std::remove(GetFinLogPath().GetString());
        FinStream message(bytes);
        // The log must hold the whole message wherever the stream stands, and leave it at the
        // start for the next reader.
        message.SeekToEnd();
        LogFinMessage(message, c.pin, c.tan);
        EXPECT_EQ(message.GetPosition(), 0);
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes.
        EXPECT_TRUE(Log() == MaskFinMessage(bytes, c.pin, c.tan).str()) << c.pin;
    }
}
