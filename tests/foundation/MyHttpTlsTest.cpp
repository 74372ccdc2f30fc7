// The client's TLS checks against a local TLS server with a certificate made
// for the test: an unknown issuer and a wrong host name are refused.
#include "foundation/MyHttp.h"

#include "../shell/LocalHttpsServer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(MyHttpTls, PeerAndHostAreVerified)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    QTemporaryDir dir;
    struct Case { const char* altName; bool trusted; bool ok; };
    const Case cases[] = {
        {"IP:127.0.0.1", false, false},        // issuer unknown to the client
        {"IP:127.0.0.1", true, true},          // trusted and for this host
        {"DNS:bank.example", true, false},     // trusted, but for another host
    };
    for (const Case& c : cases) {
        LocalHttpsServer server([](const std::string&) { return HttpsTestReply{200, "secure"}; }, c.altName);
        MyHttp http;
        http.SetTimeouts(2000, 4000);
        if (c.trusted) {
            const std::string ca = dir.filePath("ca.pem").toStdString();
            server.WriteCa(ca);
            http.SetCaFile(ca.c_str());
        }
        ASSERT_TRUE(http.Open(true));
        EXPECT_EQ(http.Request((server.Base() + "tls").c_str(), "", "GET", "", ""), c.ok) << c.altName;
        if (c.ok) {
            EXPECT_EQ(http.GetReply(), "secure");
        } else {
            EXPECT_EQ(http.GetErrorStage(), MyHttp::STAGE_SEND) << http.GetErrorText().GetString();
        }
    }
}
