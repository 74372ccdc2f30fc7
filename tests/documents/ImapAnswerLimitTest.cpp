// Answers of an IMAP server past the limit of one answer, from a scripted
// server on loopback (tests/mail/ScriptedMailServer.h): a mail whose literal
// announces 10^12 bytes, answer lines without end, and with a small limit a
// mail of exactly the limit (taken) and of one byte more (refused). Each is
// cut off with the German message naming the server, nothing of it is used,
// and a mail that was unread is marked unread again.
#include <gtest/gtest.h>

#include "../mail/ScriptedMailServer.h"
#include "../store/MainStoreFixture.h"
#include "documents/ImapCache.h"
#include "documents/ImapKonto.h"
#include "foundation/HtmlMessage.h"
#include "foundation/ImapSession.h"
#include "foundation/MailKonto.h"

namespace {

constexpr long long kTerabyte = 1000000000000LL;

using ScriptedImap::LiteralOpening;
using ScriptedImap::OutlineOfMailSeven;
using ScriptedImap::StartsWith;

class ImapAnswerLimitTest : public MainStoreTest {
protected:
    void SetUp() override
    {
        MainStoreTest::SetUp();
        m_server.WriteCa(m_ca.c_str());
        SetMailCaFile(m_ca.Path());
    }
    void TearDown() override
    {
        SetMailCaFile("");
        MainStoreTest::TearDown();
    }
    ImapConnection Connection(int64_t limit = ReplyLimit::kImap) const
    {
        ImapConnection c;
        c.host = "127.0.0.1";
        c.port = m_server.Port();
        c.user = "buero";
        c.password = "Geheim-1";
        c.caFile = m_ca.Path();
        c.replyLimit = limit;
        return c;
    }
    static void ExpectTooLargeMessage(const CString& text, const char* size)
    {
        EXPECT_EQ(text.Find("<h1>Die Antwort des Servers ist zu gro\xDF</h1>"), 0) << text.GetString();
        EXPECT_GE(text.Find(CString("Die Antwort des Servers 127.0.0.1 ist gr\xF6\xDF" "er als ") + size), 0) << text.GetString();
    }

    /// What the server answers besides the usual: set by each test.
    std::function<std::optional<ScriptedMailServer::Answer>(const std::string&, const std::string&)> m_answer;
    CTempPath m_ca{"imapca"};
    ScriptedMailServer m_server{[this](const std::string& tag, const std::string& command) {
        return m_answer ? m_answer(tag, command) : std::nullopt;
    }};
};

// A mail announced as 10^12 bytes is refused before its bytes come: the
// fetch fails with the message, nothing of it is kept, the server got out
// little, and the mail is unread again as it was.
TEST_F(ImapAnswerLimitTest, AMailOfATerabyteIsRefused)
{
    m_answer = [](const std::string& tag, const std::string& command) -> std::optional<ScriptedMailServer::Answer> {
        if (command == "UID FETCH 7 (FLAGS)")
            return ScriptedMailServer::Answer{"* 1 FETCH (UID 7 FLAGS ())\r\n" + tag + " OK done\r\n"};
        if (StartsWith(command, "UID FETCH 7 BODY[]"))
            return ScriptedMailServer::Answer{LiteralOpening("BODY[]", kTerabyte), 256LL * 1024 * 1024};
        return std::nullopt;
    };
    CImapSession session;
    session.SetConnection(Connection());
    ASSERT_TRUE(session.SelectMailbox("INBOX")) << session.GetLastError().GetString();
    std::string raw = "left from before";
    EXPECT_FALSE(session.FetchMail(7, true, raw));
    EXPECT_TRUE(session.IsReplyTooLarge());
    ExpectTooLargeMessage(session.GetLastError(), "100 MB");
    EXPECT_TRUE(raw.empty());
    EXPECT_LT(m_server.Streamed(), 32LL * 1024 * 1024);
    EXPECT_TRUE(m_server.MarkedSevenUnread());
}

// With a limit of 64 KiB: a mail of exactly the limit comes whole, one byte
// more is refused, and answer lines without end (after a small mail, or
// folder names) end the request.
TEST_F(ImapAnswerLimitTest, TheLimitHoldsForMailsAndAnswerLines)
{
    constexpr int kLimit = 64 * 1024;
    struct Case {
        const char* name;
        long long announced;      // the literal's size; -1: the folder list without end
        long long sent;           // its bytes that follow
        bool ok;
    };
    const Case kCases[] = {
        {"exactly the limit", kLimit, kLimit, true},
        {"one byte more", kLimit + 1, kLimit + 1, false},
        {"announced small, lines without end", 100, 64LL * 1024 * 1024, false},
        {"folders without end", -1, 64LL * 1024 * 1024, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_answer = [&c](const std::string& tag, const std::string& command) -> std::optional<ScriptedMailServer::Answer> {
            if (StartsWith(command, "UID FETCH 7 BODY[]")) {
                ScriptedMailServer::Answer a{LiteralOpening("BODY[]", c.announced) + std::string(size_t(std::min(c.sent, c.announced)), 'm')};
                if (c.sent > c.announced) {   // then lines without end
                    a.streamUpTo = c.sent;
                    a.filler = "* OK " + std::string(200, 'x') + "\r\n";
                } else {
                    a.text += ")\r\n" + tag + " OK done\r\n";
                }
                return a;
            }
            if (StartsWith(command, "LIST"))
                return ScriptedMailServer::Answer{"", c.sent, "* LIST (\\HasNoChildren) \"/\" \"Ordner\"\r\n"};
            return std::nullopt;
        };
        CImapSession session;
        session.SetConnection(Connection(kLimit));
        std::string raw;
        CStringArray folders;
        bool ok = false;
        if (c.announced < 0) {
            ok = session.ListFolders(folders);
            EXPECT_EQ(folders.GetSize(), 0);
        } else {
            ASSERT_TRUE(session.SelectMailbox("INBOX")) << session.GetLastError().GetString();
            ok = session.FetchMail(7, false, raw);
            EXPECT_EQ(raw.size(), ok ? size_t(c.announced) : 0u);
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(session.IsReplyTooLarge(), !c.ok);
        if (!c.ok)
            ExpectTooLargeMessage(session.GetLastError(), "64 KB");
        EXPECT_LT(m_server.Streamed(), 32LL * 1024 * 1024);
    }
}

// The inbox looks at a mail whose PDF is announced as 10^12 bytes: no
// document comes of it, the mail is not noted as looked at (the next
// refresh tries again), it is unread again, and the user is told once.
TEST_F(ImapAnswerLimitTest, TheInboxTakesNothingOfAMailCutOff)
{
    m_answer = [](const std::string& tag, const std::string& command) -> std::optional<ScriptedMailServer::Answer> {
        if (command == "UID SEARCH ALL")
            return ScriptedMailServer::Answer{"* SEARCH 7\r\n" + tag + " OK done\r\n"};
        if (command == "UID FETCH 7 (UID FLAGS ENVELOPE BODYSTRUCTURE)")
            return ScriptedMailServer::Answer{OutlineOfMailSeven(tag)};
        if (StartsWith(command, "UID FETCH 7 BODY[2]"))
            return ScriptedMailServer::Answer{LiteralOpening("BODY[2]", kTerabyte), 256LL * 1024 * 1024};
        return std::nullopt;
    };
    CImapKonto konto;
    konto.m_name = "belege@example.de";
    konto.m_host = "127.0.0.1";
    konto.m_port = m_server.Port();
    konto.m_user = "buero";
    konto.m_password = "Geheim-1";
    std::vector<CString> told;
    const HtmlMessageHandler before = SetHtmlMessageHandler([&told](const CString& html, const CString&, UINT, int) {
        told.push_back(html);
        return IDOK;
    });
    ASSERT_TRUE(konto.SelectMailbox("INBOX"));
    ImapMailArray fresh;
    EXPECT_TRUE(konto.FetchNew(fresh, {}));
    SetHtmlMessageHandler(before);
    EXPECT_EQ(fresh.GetSize(), 0);
    EXPECT_TRUE(LoadImapSeenUids(konto.m_name, "INBOX").empty());
    EXPECT_TRUE(m_server.MarkedSevenUnread());
    ASSERT_EQ(told.size(), 1u);
    ExpectTooLargeMessage(told[0], "100 MB");
    EXPECT_LT(m_server.Streamed(), 32LL * 1024 * 1024);
}

}  // namespace
