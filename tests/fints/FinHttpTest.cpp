// The transport of FinTS messages against a server on 127.0.0.1: a Base64
// reply of any shape decodes on its way to what the whole text decoded to,
// into the room of the stream the caller keeps, without a copy of the text
// or the message, and the stop flag ends a large reply while it comes.
#include "fints/FinHttp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "fints/FinApi.h"
#include "fints/FinApiConfig.h"
#include "fints/FinLog.h"
#include "fints/FinStream.h"
#include "fints/FinUmsatz.h"
#include "foundation/ByteArray.h"
#include "tests/fints/FakeFinBank.h"
#include "tests/fints/FinTestMessages.h"
#include "tests/foundation/AllocationWatch.h"
#include "tests/foundation/LocalHttpServer.h"
#include "tests/foundation/TestFolders.h"

namespace {

// The decode of a whole reply text as it was before replies were decoded
// on their way: up to the first zero byte, characters outside either
// alphabet skipped, a last lone character dropped.
std::string DecodedWhole(const std::string& raw)
{
    const auto value = [](unsigned char c) {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+' || c == '-')
            return 62;
        if (c == '/' || c == '_')
            return 63;
        return -1;
    };
    std::string out;
    uint32_t group = 0;
    int have = 0;
    for (const char* p = raw.c_str(); *p; ++p) {
        const int v = value(static_cast<unsigned char>(*p));
        if (v < 0)
            continue;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++have == 4) {
            out += static_cast<char>(group >> 16);
            out += static_cast<char>(group >> 8);
            out += static_cast<char>(group);
            group = 0;
            have = 0;
        }
    }
    if (have == 2)
        out += static_cast<char>(group >> 4);
    else if (have == 3) {
        out += static_cast<char>(group >> 10);
        out += static_cast<char>(group >> 2);
    }
    return out;
}

/// A FinTS message of \p size bytes: its head, then bytes of every value.
std::string MessageOfSize(size_t size)
{
    std::string bytes(4099, '\0');
    uint32_t x = 4711;
    for (char& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 24);
    }
    std::string m = "HNHBK:1:3+000000000123+300+0+1'";
    while (m.size() < size)
        m.append(bytes, 0, std::min(bytes.size(), size - m.size()));
    return m;
}

std::string Base64Of(const std::string& bytes)
{
    ByteArray b;
    b.Append(bytes.data(), static_cast<int>(bytes.size()));
    return b.ToBase64Text().str();
}

/// \p text with \p gap after every \p every characters.
std::string WithGaps(const std::string& text, size_t every, const std::string& gap)
{
    std::string out;
    for (size_t at = 0; at < text.size(); at += every)
        out += text.substr(at, every) + gap;
    return out;
}

/// \p body as an HTTP reply in chunks of 1000 bytes.
std::string Chunked(const std::string& body)
{
    std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += 1000) {
        const std::string piece = body.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

class FinHttpAgainstServer : public ::testing::Test {
protected:
    void SetUp() override { SetFinLogPath(m_folders.Path("protokoll.txt")); }
    void TearDown() override { SetFinLogPath(nullptr); }

    /// A transport connected to the server.
    void Connect(FinHttp& http)
    {
        ASSERT_TRUE(http.Open(false));
        ASSERT_TRUE(http.Connect(m_server.Url("/fints/pintan").c_str()));
    }

    TestFolders m_folders;
    HttpTestResponse m_answer;
    LocalHttpServer m_server{[this](const HttpTestRequest&) { return m_answer; }};
    FinStream m_request{std::string("HNHBK:1:3+000000000012+300+0+1'")};
};

}  // namespace

// Whatever shape the bank gives its Base64 text, the reply decoded as it
// comes is what the whole text decoded to.
TEST_F(FinHttpAgainstServer, ARepliesShapeDecodesAsTheWholeText)
{
    const std::string message = MessageOfSize(200000);
    const std::string text = Base64Of(message);
    std::string url = text;
    for (char& c : url)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    const struct {
        const char* name;
        std::string body;
        bool chunked;
    } cases[] = {
        {"lines of 76, CR LF", WithGaps(text, 76, "\r\n"), false},
        {"one line", text, false},
        {"lines of 64, LF", WithGaps(text, 64, "\n"), false},
        {"strays between the characters", WithGaps(text, 7, " *\t\xE4"), false},
        {"padding inside", Base64Of("HNHBK:1:3+00'") + text, false},
        {"a zero byte ends it", text.substr(0, text.size() / 3) + std::string(1, '\0') + text, false},
        {"base64url", url, false},
        {"a last lone character", text + "Q", false},
        {"in chunks, CR LF", WithGaps(text, 76, "\r\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_answer = HttpTestResponse();
        if (c.chunked)
            m_answer.raw = Chunked(c.body);
        else
            m_answer.body = c.body;
        FinHttp http;
        Connect(http);
        FinStream reply;
        ASSERT_TRUE(http.Send(m_request, reply)) << http.errorStage;
        EXPECT_EQ(reply.Bytes(), DecodedWhole(c.body));
        EXPECT_EQ(reply.GetPosition(), 0);
    }
}

namespace {

/// The bytes the stream \p reply took for its room when it grew past
/// \p room (the block of its content); 0 when it did not.
size_t RoomTaken(const FinStream& reply, size_t room)
{
    return reply.Bytes().capacity() > room ? reply.Bytes().capacity() + 1 : 0;
}

}  // namespace

// A reply is decoded straight into the stream the caller keeps, in pieces:
// no copy of its Base64 text, none of the message. The stream takes its
// room once (at the size announced), so the next replies of its size take
// no memory of their size at all.
TEST_F(FinHttpAgainstServer, AReplyIsDecodedIntoTheRoomOfTheCallersStream)
{
    const std::string message = MessageOfSize(300000);
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked);
        const std::string body = WithGaps(Base64Of(message), 76, "\r\n");
        m_answer = HttpTestResponse();
        if (chunked)
            m_answer.raw = Chunked(body);
        else
            m_answer.body = body;
        FinHttp http;
        Connect(http);
        FinStream reply;
        for (int page = 0; page < 3; ++page) {
            const size_t room = reply.Bytes().capacity();
            AllocationWatch watch;
            ASSERT_TRUE(http.Send(m_request, reply));
            EXPECT_EQ(reply.Bytes(), message);
            // Beside the stream's room, less than a tenth of the message;
            // in chunks its size is not announced, and the first reply's
            // room grows as it comes.
            if (page > 0 || !chunked) {
                EXPECT_LT(watch.Bytes() - RoomTaken(reply, room), message.size() / 10) << page;
            }
        }
    }
}

// The user cancels while a large reply comes: the exchange ends with what
// came so far unread and nothing of it handed on. What came before was
// decoded on its way into the caller's stream, never kept as text beside
// it. The next exchange, the flag cleared, reads its whole reply and
// nothing of the one cancelled.
TEST_F(FinHttpAgainstServer, StopFlagEndsALargeReplyOnItsWay)
{
    using namespace std::chrono;
    std::atomic<bool> stop{false};
    const std::string message = MessageOfSize(4 << 20);
    m_answer.body = Base64Of(message);
    // Half of it, then the rest once the user has cancelled.
    m_answer.holdAfter = m_answer.body.size() / 2;
    m_answer.holdUntil = &stop;
    FinHttp http;
    Connect(http);
    http.SetStopFlag(&stop);
    FinStream reply;
    bool ok = true;
    size_t kept = 0;
    {
        // The user cancels once the half has come and the transport has
        // begun to take it (and taken memory for it).
        AllocationWatch watch;
        std::thread user([&] {
            const auto deadline = steady_clock::now() + seconds(20);
            while ((m_server.Held() == 0 || watch.Bytes() < message.size() / 2) && steady_clock::now() < deadline)
                std::this_thread::sleep_for(milliseconds(2));
            stop = true;
        });
        ok = http.Send(m_request, reply);
        user.join();
        kept = watch.Bytes() - RoomTaken(reply, 0);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(http.errorStage, FINHTTP_STOPPED);
    EXPECT_TRUE(reply.Bytes().empty());
    EXPECT_GE(reply.Bytes().capacity(), message.size());   // the room it took at once for the whole
    EXPECT_LT(kept, message.size() / 10);

    stop = false;
    m_answer.holdUntil = nullptr;
    ASSERT_TRUE(http.Send(m_request, reply)) << http.errorStage;
    EXPECT_EQ(reply.Bytes(), message);
}

// A fetch cancelled while it reads back the records its pages brought (here
// the text of an entry of megabytes, at the block only that read makes:
// its purpose as the escapes of the records' JSON text write it) hears it
// there: the fetch ends, cancelled, and brings nothing.
TEST(FinApiWhileTheRecordsAreReadBack, ACancelIsHeardInsideTheRead)
{
    TestFolders folders;
    SetFinLogPath(folders.Path("protokoll.txt"));
    FinApiConfig config;
    config.produktId = "0123456789ABCDEF012345678";
    config.pinSecret = "00112233445566778899AABBCCDDEEFF";
    SetFinApiConfig(config);
    FakeFinBank bank;
    bank.tanJobs = {};
    bank.statementFormat = "camt";
    constexpr size_t kTeile = 160001;
    std::string zweck;
    for (size_t i = 0; i < kTeile; ++i)
        zweck += "\xE2\x82\xAC\xE2\x82\xAC ";   // two euro signs: "\u20AC\u20AC " in the JSON text
    bank.pages = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:"
                  "camt.052.001.08\"><BkToCstmrAcctRpt><GrpHdr><MsgId>1</MsgId></GrpHdr><Rpt><Id>1</Id><Acct><Id>"
                  "<IBAN>DE02100999010001234567</IBAN></Id></Acct>\n<Ntry><Amt Ccy=\"EUR\">2.00</Amt>"
                  "<CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2025-03-12</Dt></BookgDt><NtryDtls><TxDtls><RmtInf><Ustrd>" +
                  zweck + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n</Rpt></BkToCstmrAcctRpt></Document>\n"};
    for (const bool abbrechen : {false, true}) {
        SCOPED_TRACE(abbrechen);
        FinKontoDaten s = TestKonto(bank.Url().c_str());
        s.m_kundensystemId = bank.systemId.c_str();
        s.m_tanVerfahren = 999;
        bank.allowed = {999};
        bank.oneStepAllowed = true;
        s.m_sepaStatus = 1;
        s.m_umsatzFormat = "camt";
        s.m_umsatzVon = CDatum(1, 3, 2025);
        s.m_bpdVersion = 7;
        s.m_updVersion = 3;
        s.m_ohneSaldo = 1;
        CFinApi api;
        api.SetPlainHttpForLoopback(true);
        std::atomic<bool> stop{false}, gelesen{false};
        api.SetStopFlag(&stop);
        FinUmsatzArray u;
        bool ok = false;
        {
            AllocationWatch watch;
            // The text's room, made once as the read begins: 13 characters a part.
            watch.SetFlagAt(13 * kTeile + 1, abbrechen ? &stop : &gelesen);
            ok = api.FetchUmsaetze(s, u);
        }
        EXPECT_TRUE(abbrechen ? stop.load() : gelesen.load());   // the read came to the block
        EXPECT_EQ(ok, !abbrechen);
        EXPECT_EQ(u.count, abbrechen ? 0 : 1);
    }
    SetFinLogPath(nullptr);
    SetFinApiConfig(FinApiConfig());
}
