/*
 * Runs FetchTrusted against HTTP servers on this machine, with the clock pinned so that results
 * are exact. A good answer is read as UTC and stored as local time, and the call returns true;
 * without a usable answer it returns false and stores the pinned local clock. Each test points the
 * time service at its own server and sets an empty service as its last step.
 */
#include "foundation/TrustedTime.h"

#include <gtest/gtest.h>

#include "LocalHttpServer.h"
#include "TestClock.h"
#include "foundation/DatumZeit.h"
#include "foundation/ProgramLog.h"

#include <QFile>

TEST(TrustedTime, FetchedOverHttpWithFallback)
{
    // Requests to the loopback address must not go through a proxy named in the environment.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    PinnedClock clock(2024, 5, 6, 8, 0, 0, "Europe/Berlin");
    std::string answer = "2024-05-06 10:11:12";
    LocalHttpServer fallback([&answer](const HttpTestRequest& req) {
        HttpTestResponse res;
        res.body = req.path == "/time/getutctime.php" && req.method == "GET" ? answer : "";
        return res;
    });
    int downPort;
    {
        // This server lives only inside the block, so its port has no listener later and the fetch
        // has to go on to the fallback address.
        LocalHttpServer gone([](const HttpTestRequest&) { return HttpTestResponse{}; });
        downPort = gone.Port();
    }
    UseHttpForTrustedTime(("http://127.0.0.1:" + std::to_string(downPort) + "/time/").c_str(),
                          fallback.Url("/time").c_str(), 500, 1000);
    CDatumZeit v;
    EXPECT_TRUE(v.FetchTrusted());
    EXPECT_EQ(v, (CDatumZeit{6, 5, 2024, 12, 11, 12}));  // UTC+2 in May

    // The handler holds answer by reference, so this changes the next reply.
    answer = "2024-13-45 99:99:99";  // looks like a time but is none
    EXPECT_FALSE(v.FetchTrusted());
    EXPECT_EQ(v, (CDatumZeit{6, 5, 2024, 10, 0, 0}));   // the local clock, not empty
    SetTrustedTimeService({});
}

// The time service answers one line: an answer past its limit is none (the
// local clock stands), and the program's log says why.
TEST(TrustedTime, AnAnswerPastItsLimitIsNone)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    PinnedClock clock(2024, 5, 6, 8, 0, 0, "Europe/Berlin");
    std::string answer;
    LocalHttpServer server([&answer](const HttpTestRequest&) {
        HttpTestResponse res;
        res.body = answer;
        return res;
    });
    UseHttpForTrustedTime(server.Url("/time").c_str(), "", 500, 5000);
    struct Case {
        size_t size;
        bool ok;
    };
    const Case kCases[] = {{4096, true}, {4097, false}};
    for (const Case& c : kCases) {
        answer = "2024-05-06 10:11:12";
        // Blanks pad the 19 characters of the time, so both replies start with the same valid time
        // and only the size decides.
        answer.resize(c.size, ' ');
        CDatumZeit v;
        EXPECT_EQ(v.FetchTrusted(), c.ok) << c.size;
        EXPECT_EQ(v, c.ok ? CDatumZeit(6, 5, 2024, 12, 11, 12) : CDatumZeit(6, 5, 2024, 10, 0, 0)) << c.size;
    }
    QFile log(QString::fromUtf8(GetProgramLogFile().GetString()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("HTTP 127.0.0.1: reply larger than 4096 bytes"));
    SetTrustedTimeService({});
}
